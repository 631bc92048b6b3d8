#pragma once
// The type codes of design entities and data items, the sections of a
// design, and the tables that go with them.

#include "foundation/DrawRecords.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

// One byte, 0 to 34. Readers mask the code with 0x7F before looking it up.
using TEntityType = std::uint8_t;

enum EntityTypeCode : TEntityType {
    etStaticText = 0,
    etEditText = 1,
    etHeaderLine = 2,
    etHeaderRectangle = 3,
    etHeaderPicture = 4,
    etLithology = 5,
    etDescription = 6,
    etScaleBar = 7,
    etCurve = 8,
    etHistogram = 9,
    etFillBar = 10,
    etTextColumn = 11,
    etPatternPercent = 12,
    etSymbolColumn = 13,
    etVertLine = 14,
    etRasterColumn = 15,
    etWellColumn = 16,
    etMultiCurve = 17,
    etIntervalData = 18,
    etHeaderSymbol = 19,
    etHeaderPattern = 20,
    etSetupPage = 21,
    etHistText = 22,
    etVerticalText = 23,
    etCrossPlot = 24,
    etFilteredCurve = 25,
    etHorzLine = 26,
    etInterbed = 27,
    etHeaderNote = 28,
    etHeaderStaticNote = 29,
    etCharacterData = 30,
    etHeaderLegend = 31,
    etTadpole = 32,
    etIntervalText = 33,
    etUserScaleTable = 34,
};

constexpr int kEntityTypeCount = 35;

// Three-letter prefixes of data pages, by type code.
extern const char* const gEntityPrefixes[kEntityTypeCount];
// Column layout kinds (0, 1 or 2) of the spreadsheet import, by type code.
extern const int gEntityDataKinds[kEntityTypeCount];

// Display name; "Unknown" for 27, 30 and codes above 34 (after masking).
QString EntityTypeName(int code);
// Data keyword with its trailing blank ("CURVE: "), empty for the others.
QString DataSectionKeyword(int code);
// XML element of the design entity class of the code; empty when the code
// names only a data item.
QString EntityElementName(int code);
// True for the freely placed header, footer and report items
// {0, 1, 2, 3, 4, 19, 20, 28, 29, 31}; codes above 39 are never members.
bool IsHeaderEntityType(int code);
// The first three characters of both names are equal, ignoring case.
bool SameTypePrefix(const QString& a, const QString& b);

// A set of type codes 0 to 39; larger codes are never in a set.
class TEntityTypeSet {
public:
    TEntityTypeSet() = default;
    TEntityTypeSet(std::initializer_list<int> codes)
    {
        for (int c : codes)
            add(c);
    }
    void add(int code)
    {
        if (code >= 0 && code <= 39)
            m_bits |= std::uint64_t(1) << code;
    }
    bool contains(int code) const { return code >= 0 && code <= 39 && (m_bits >> code) & 1u; }
    bool isEmpty() const { return m_bits == 0; }

private:
    std::uint64_t m_bits = 0;
};

// The sections of a design.
enum TDesignSection : std::uint8_t {
    dsBody = 0,
    dsHeader1 = 1,
    dsHeader2 = 2,
    dsFooter1 = 3,
    dsFooter2 = 4,
    dsReport = 5,
};
constexpr int kSectionCount = 6;

// "Log Body", "Header 1", ... "Report"; empty for other values.
QString SectionDisplayName(int section);
// BODY, HEADER_1, HEADER_2, FOOTER_1, FOOTER_2, REPORT; empty for others.
QString SectionElementName(int section);
// The section of an element name (any letter case); false when none.
bool SectionFromElementName(const QString& name, TDesignSection& section);

// The margin in pixels around an entity's rectangle that belongs to its
// control box (the designer draws the grab handles in it), and its square.
class TGrabSize {
public:
    explicit TGrabSize(int size) { SetSize(size); }
    void SetSize(int size)
    {
        if (size != m_size) {
            m_size = size;
            m_square = size * size;
        }
    }
    int size() const { return m_size; }
    int square() const { return m_square; }

private:
    int m_size = -1;
    int m_square = 0;
};
extern TGrabSize gGrabSize; // 5 pixels

// x truncated toward zero, rounded up when the fraction is above one half:
// 2.5 gives 2, 2.51 gives 3, -0.6 gives 0, -1.7 gives -1.
int RoundToPixel(double x);

// An error in a design document (e.g. "X is not a valid parent.").
class EDesignError : public std::runtime_error {
public:
    explicit EDesignError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
