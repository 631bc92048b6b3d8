/*
 * Answers questions about type codes and sections from constant tables in which the row position
 * is the code or section number. The name, keyword and element lookups go through Row, which masks
 * and checks the code, so a bad code gives a fallback text instead of a read past the table. The
 * section lookups check their own range.
 */
#include "design/DesignTypes.h"

#include "platform/Numeric.h"

#include <cmath>

namespace {

struct TypeRow {
    const char* prefix;
    const char* name;
    const char* element;
    const char* keyword;
    int kind;
};

// Rows must stay in the order of the type codes: a dropped row still compiles and shifts every
// later code by one. Keywords are not unique, since "HISTOGRAM: " serves 9, 22 and 33, so a
// keyword alone does not lead back to one code.
const TypeRow kTypes[kEntityTypeCount] = {
    {"STA", "Static-Text", "HEADER_STATIC_TEXT", "", 0},
    {"EDT", "Edit-Text", "HEADER_EDIT_TEXT", "EDIT-TEXT: ", 0},
    {"HDL", "Header Line", "HEADER_LINE", "", 0},
    {"HDR", "Header Rectangle", "HEADER_RECTANGLE", "", 0},
    {"HDP", "Header Picture", "HEADER_PICTURE", "", 0},
    {"LTH", "Lithology Pattern", "LITHOLOGY", "LITH: ", 2},
    {"LTH", "Lithology Description", "DESCRIPTION", "LITH: ", 0},
    {"SCB", "Scale Bar", "SCALEBAR", "ORIENTATION: ", 1},
    {"CRV", "Curve", "CURVE", "CURVE: ", 1},
    {"HST", "Bar Graph", "HISTOGRAM", "HISTOGRAM: ", 2},
    {"FIL", "Fill Bar", "FILL", "FILLBAR : ", 2},
    {"TXT", "Text-Column", "TEXT", "TEXT-COLUMN: ", 1},
    {"PPP", "Pattern Percent", "PATTERN", "PERCENT: ", 2},
    {"SYM", "Symbol-Column", "SYMBOL", "SYMBOL-COLUMN: ", 2},
    {"BDL", "Vertical Line", "VERTLINE", "", 0},
    {"BMP", "Bitmap-Column", "RASTER", "BITMAP: ", 2},
    {"WCN", "Well-Column", "WELL", "WELL-COLUMN: ", 2},
    {"MCR", "Multi-Curve", "", "", 2},
    {"MHS", "Interval Data", "", "", 2},
    {"HSM", "Header Symbol", "HEADER_SYMBOL", "", 0},
    {"HPT", "Header Pattern", "HEADER_PATTERN", "", 0},
    {"SZS", "None", "", "", 0},
    {"HVL", "Bar Graph Values", "HISTOGRAMVALUE", "HISTOGRAM: ", 0},
    {"VTX", "Vertical Text", "VERTTEXT", "VERT-TEXT: ", 2},
    {"MCR", "Cross Plot", "CROSSPLOT", "CURVE: ", 2},
    {"CCF", "Filtered Curve", "", "", 0},
    {"HZL", "Horizontal Line", "HORZLINE", "HORZ-LINE: ", 2},
    {"INB", "Unknown", "", "", 2},
    {"NOT", "Header Note", "HEADER_EDIT_NOTE", "NOTE-TEXT: ", 0},
    {"SNO", "Header Static Note", "HEADER_STATIC_NOTE", "", 0},
    {"CHR", "Unknown", "", "", 0},
    {"LEG", "Header Legend", "HEADER_LEGEND", "", 0},
    {"TAD", "Tadpole", "TADPOLE", "TADPOLE: ", 1},
    {"INT", "Interval Text", "INTERVALTEXT", "HISTOGRAM: ", 2},
    {"SCA", "User Scale Table", "", "", 2},
};

// Code 136 (0x88) masks to 8 and finds the Curve row; 35 to 127 stay past the table and give
// nullptr, which callers must test for.
const TypeRow* Row(int code)
{
    code &= 0x7F;
    return code < kEntityTypeCount ? &kTypes[code] : nullptr;
}

const char* const kSectionNames[kSectionCount] = {"Log Body", "Header 1", "Header 2", "Footer 1", "Footer 2", "Report"};
const char* const kSectionElements[kSectionCount] = {"BODY", "HEADER_1", "HEADER_2", "FOOTER_1", "FOOTER_2", "REPORT"};

} // namespace

// Plain array with no masking or range check, so the index must already lie in 0 to 34.
const char* const gEntityPrefixes[kEntityTypeCount] = {
    "STA", "EDT", "HDL", "HDR", "HDP", "LTH", "LTH", "SCB", "CRV", "HST", "FIL", "TXT",
    "PPP", "SYM", "BDL", "BMP", "WCN", "MCR", "MHS", "HSM", "HPT", "SZS", "HVL", "VTX",
    "MCR", "CCF", "HZL", "INB", "NOT", "SNO", "CHR", "LEG", "TAD", "INT", "SCA",
};

const int gEntityDataKinds[kEntityTypeCount] = {
    0, 0, 0, 0, 0, 2, 0, 1, 1, 2, 2, 1, 2, 2, 0, 2, 2, 2, 2, 0, 0, 0, 2, 2, 2, 0, 2, 2, 0, 0, 0, 0, 1, 2, 2,
};

QString EntityTypeName(int code)
{
    const TypeRow* r = Row(code);
    return QString::fromLatin1(r ? r->name : "Unknown");
}

QString DataSectionKeyword(int code)
{
    const TypeRow* r = Row(code);
    return r ? QString::fromLatin1(r->keyword) : QString();
}

QString EntityElementName(int code)
{
    const TypeRow* r = Row(code);
    return r ? QString::fromLatin1(r->element) : QString();
}

bool IsHeaderEntityType(int code)
{
    // The code is tested unmasked here: 129 is not a member although it masks to 1, which is.
    static const TEntityTypeSet header{0, 1, 2, 3, 4, 19, 20, 28, 29, 31};
    return header.contains(code);
}

bool SameTypePrefix(const QString& a, const QString& b)
{
    // Shorter names are compared whole, so two empty names match while "AB" and "ABC" differ.
    return a.left(3).compare(b.left(3), Qt::CaseInsensitive) == 0;
}

QString SectionDisplayName(int section)
{
    return section >= 0 && section < kSectionCount ? QString::fromLatin1(kSectionNames[section]) : QString();
}

QString SectionElementName(int section)
{
    return section >= 0 && section < kSectionCount ? QString::fromLatin1(kSectionElements[section]) : QString();
}

// The table index doubles as the enum value; section keeps its old value when nothing matches.
bool SectionFromElementName(const QString& name, TDesignSection& section)
{
    for (int i = 0; i < kSectionCount; ++i)
        if (name.compare(QLatin1String(kSectionElements[i]), Qt::CaseInsensitive) == 0) {
            section = TDesignSection(i);
            return true;
        }
    return false;
}

int RoundToPixel(double x)
{
    const int t = plat::Trunc(x);
    // For a negative x the difference is zero or below, so only positive values can round up.
    if (x - t > 0.5)
        return plat::Ceil(x);
    return t;
}

TGrabSize gGrabSize(5);
