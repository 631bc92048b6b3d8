/*
 * Turns lists of batch rows into bytes and back, and supplies a new row's starting values and a
 * data file's SETUP depths. Reading a list tells the form from the file's opening bytes, then
 * parses XML elements or fixed-size binary records. A row starts from the caller's settings, is
 * overlaid with what the file holds, and must pass checks on its numbers, scale and file names
 * before it joins the list. A list file is written as XML alone, while the single-record functions
 * convert a row to and from the 2005 binary layout. List failures found here are thrown as
 * EBatchFileError; the depth reader shows warnings instead.
 */
#include "shell/BatchList.h"

#include "foundation/DataFileSections.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "foundation/XmlNodes.h"
#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDomDocument>
#include <QFile>
#include <cmath>
#include <QFileInfo>

namespace {

// Bytes of a name field in the 2005 layout. Saving and loading a record share it, and changing it
// would shift the fields that follow in files already written.
constexpr int kNameField = 260;

// The fields of the older records, in their sizes.
struct OldLayout {
    int nameField;   // 261
    bool doubles;    // 8-byte numbers ("2003") or 4-byte ones
    bool hasPositive;
    // Bytes of one record without the file's signature. It must equal what loadOldRecord consumes,
    // or the next record would be read from the wrong byte.
    int size;
};

// Three names of 261 bytes, three 8-byte numbers and three flags: 783 + 24 + 3 = 810.
constexpr OldLayout k2003{261, true, true, 810};
// The same fields with 4-byte numbers: 783 + 12 + 3 = 798.
constexpr OldLayout k2001{261, false, true, 798};
// One flag fewer than the 2001 layout, so 797.
constexpr OldLayout kUnsigned{261, false, false, 797};

// Reads the fields strictly in stored order, since position alone identifies them, and then fills
// in the page choices that the record does not carry.
void loadOldRecord(TBatchObj& row, plat::ByteReader& r, const OldLayout& l)
{
    row.dataFile = r.fixedText(std::size_t(l.nameField));
    row.designFile = r.fixedText(std::size_t(l.nameField));
    if (l.doubles) {
        row.top = r.f64();
        row.bottom = r.f64();
        row.scale = r.f64();
    } else {
        row.top = double(r.f32());
        row.bottom = double(r.f32());
        row.scale = double(r.f32());
    }
    row.continuous = r.u8() != 0;
    row.print = r.u8() != 0;
    row.outputFile = r.fixedText(std::size_t(l.nameField));
    // Without the flag no byte may be read here; false then replaces the value NewBatchRow derived
    // from the settings.
    row.positiveDepth = l.hasPositive ? r.u8() != 0 : false;
    // The older forms knew only the first page's header and whether the log
    // was continuous.
    row.report = false;
    row.startPage = 1;
    row.header1 = 1;
    // A continuous log keeps just its first header. A paged one gets header/footer choices 1/1 for
    // the first page and 2/1 for both the second and the last.
    if (row.continuous) {
        row.footer1 = row.header2 = row.footer2 = row.headerLast = row.footerLast = 0;
    } else {
        row.footer1 = 1;
        row.header2 = 2;
        row.footer2 = 1;
        row.headerLast = 2;
        row.footerLast = 1;
    }
}

// An element with blank text counts as 0, unlike a missing element, which leaves the row's earlier
// value in place.
double xmlNumber(const QDomElement& e)
{
    const QString text = e.text();
    if (text.trimmed().isEmpty())
        return 0;
    double v = 0;
    try {
        v = XmlTextToFloat(text);
    } catch (const std::exception&) {
        // Conversion errors become EBatchFileError because the row loop in ReadBatchRows catches
        // that type alone to add the row number and the path.
        throw EBatchFileError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    // Depths and scales are finite: a list holding anything else could not
    // be compiled nor written back.
    if (!std::isfinite(v))
        throw EBatchFileError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

int xmlInt(const QDomElement& e)
{
    try {
        return XmlTextToInt(e.text());
    } catch (const std::exception&) {
        throw EBatchFileError(QStringLiteral("'%1' is not a valid integer value").arg(e.text()));
    }
}

// File names never hold control characters; a row whose names do is
// damaged (and could not be written back as it was read). A name of blanks
// only is no name, as the XML form reads it.
bool CleanNames(TBatchObj& row)
{
    // The names are handled in turn, so a false result can leave an earlier one already cleared;
    // callers must drop the row then.
    for (QString* name : {&row.dataFile, &row.designFile, &row.outputFile}) {
        for (QChar c : *name)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return false;
        // Blanks around a real name are kept as read.
        if (name->trimmed().isEmpty())
            name->clear();
    }
    return true;
}

bool xmlBool(const QDomElement& e)
{
    try {
        return XmlTextToBool(e.text());
    } catch (const std::exception&) {
        throw EBatchFileError(QStringLiteral("'%1' is not a valid boolean value").arg(e.text()));
    }
}

std::uint8_t xmlChoice(const QDomElement& e)
{
    const int v = xmlInt(e);
    // The range is tested on the int before narrowing: 257 cast straight to a byte would become 1,
    // a valid choice, whereas here it gives 0.
    return std::uint8_t(v >= 0 && v <= 2 ? v : 0);
}

} // namespace

// Writes one record without the "2005" signature that a list file needs in front. LoadBatchRecord
// reads the fields by position, so both functions must change together.
QByteArray SaveBatchRecord(const TBatchObj& row)
{
    plat::ByteWriter w;
    w.fixedText(row.dataFile, kNameField);
    w.fixedText(row.designFile, kNameField);
    w.f64(row.top);
    w.f64(row.bottom);
    w.f64(row.scale);
    w.u8(row.header1);
    w.u8(row.footer1);
    w.u8(row.header2);
    w.u8(row.footer2);
    w.u8(row.header2);
    w.u8(row.footer2);
    w.u8(row.report ? 1 : 0);
    w.u8(row.continuous ? 1 : 0);
    w.i32(row.startPage);
    w.u8(row.print ? 1 : 0);
    w.fixedText(row.outputFile, kNameField);
    w.u8(row.positiveDepth ? 1 : 0);
    return w.take();
}

void LoadBatchRecord(TBatchObj& row, const QByteArray& record)
{
    plat::ByteReader r(record, QStringLiteral("batch record"));
    // The length is checked before the first field is read, because nothing in the record marks
    // where a field begins.
    r.require(kBatchRecordSize, "batch record");
    row.dataFile = r.fixedText(kNameField);
    row.designFile = r.fixedText(kNameField);
    row.top = r.f64();
    row.bottom = r.f64();
    row.scale = r.f64();
    // A header or footer choice is 0, 1 or 2; anything else counts as 0,
    // as in the XML form.
    auto choice = [&r] {
        const std::uint8_t v = r.u8();
        return std::uint8_t(v <= 2 ? v : 0);
    };
    row.header1 = choice();
    row.footer1 = choice();
    // This layout gives the last page no choice of its own on reading: it takes that of page 2, as
    // does the footer below.
    row.header2 = row.headerLast = choice();
    row.footer2 = row.footerLast = choice();
    // Passes over the second copy of the page 2 pair that SaveBatchRecord writes; without the
    // skip, the report flag would be read from it.
    r.skip(2);
    row.report = r.u8() != 0;
    row.continuous = r.u8() != 0;
    row.startPage = r.i32();
    row.print = r.u8() != 0;
    row.outputFile = r.fixedText(kNameField);
    row.positiveDepth = r.u8() != 0;
}

// Numbers are compared exactly, with no tolerance, so the smallest change in a depth makes the
// rows differ. A field added to the row has to be added here too, or changes to it would go
// unnoticed.
bool SameBatchRow(const TBatchObj& a, const TBatchObj& b)
{
    return a.dataFile == b.dataFile && a.designFile == b.designFile && a.top == b.top && a.bottom == b.bottom
           && a.scale == b.scale && a.header1 == b.header1 && a.footer1 == b.footer1 && a.header2 == b.header2
           && a.footer2 == b.footer2 && a.headerLast == b.headerLast && a.footerLast == b.footerLast
           && a.report == b.report && a.continuous == b.continuous && a.startPage == b.startPage && a.print == b.print
           && a.outputFile == b.outputFile && a.positiveDepth == b.positiveDepth;
}

// Besides new rows, this gives the list readers their defaults: what a file leaves out keeps the
// value set here.
TBatchObj NewBatchRow(const TLogEdRecord& s)
{
    TBatchObj row;
    row.top = s.CompileTopDepth;
    row.bottom = s.CompileBottomDepth;
    row.scale = s.CompileScale;
    row.header1 = s.HeaderPage1;
    row.footer1 = s.FooterPage1;
    row.header2 = s.HeaderPage2;
    row.footer2 = s.FooterPage2;
    row.headerLast = s.HeaderPageLast;
    row.footerLast = s.FooterPageLast;
    row.report = s.Report;
    row.continuous = s.Continuous;
    row.startPage = 1;
    row.print = true;
    // Depths 0 to 100 give true, 0 to -100 give false, and equal depths give false.
    row.positiveDepth = s.CompileTopDepth < s.CompileBottomDepth;
    return row;
}

// Overlays the child elements on a row the caller has already filled. Their order does not matter,
// unknown ones are ignored, and the last of a repeated element wins. A bad value throws with the
// row partly changed.
bool ReadFromXml(TBatchObj& row, const QDomElement& element)
{
    // False means an element with no content at all, which ReadBatchRows passes over without
    // adding a row.
    if (!element.hasChildNodes())
        return false;
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto is = [&e](const char* name) { return XmlNameIs(e, QString::fromLatin1(name)); };
        if (is("DATA_FILE"))
            row.dataFile = e.text();
        else if (is("LD_FILE"))
            row.designFile = e.text();
        else if (is("TOP"))
            row.top = xmlNumber(e);
        else if (is("BOTTOM"))
            row.bottom = xmlNumber(e);
        else if (is("SCALE"))
            row.scale = xmlNumber(e);
        else if (is("P1_HEADER"))
            row.header1 = xmlChoice(e);
        else if (is("P1_FOOTER"))
            row.footer1 = xmlChoice(e);
        else if (is("P2_HEADER"))
            row.header2 = xmlChoice(e);
        else if (is("P2_FOOTER"))
            row.footer2 = xmlChoice(e);
        else if (is("PN_HEADER"))
            row.headerLast = xmlChoice(e);
        else if (is("PN_FOOTER"))
            row.footerLast = xmlChoice(e);
        else if (is("REPORT"))
            row.report = xmlBool(e);
        else if (is("CONTINUOUS"))
            row.continuous = xmlBool(e);
        else if (is("START_PAGE"))
            row.startPage = xmlInt(e);
        else if (is("PRINT"))
            row.print = xmlBool(e);
        else if (is("QNT_FILE"))
            row.outputFile = e.text();
        else if (is("POSTIVE_DEPTH"))
            row.positiveDepth = xmlBool(e);
    }
    return true;
}

// The element names are those ReadFromXml looks for; a name changed on one side only would make
// the value silently fall back to its default on reading.
void WriteBatchXml(const TBatchObj& row, QDomElement& parent)
{
    QDomElement e = XmlAddChild(parent, QStringLiteral("QN_BATCH"));
    XmlAddText(e, QStringLiteral("DATA_FILE"), row.dataFile);
    XmlAddText(e, QStringLiteral("LD_FILE"), row.designFile);
    XmlAddFloat(e, QStringLiteral("TOP"), row.top);
    XmlAddFloat(e, QStringLiteral("BOTTOM"), row.bottom);
    XmlAddFloat(e, QStringLiteral("SCALE"), row.scale);
    XmlAddInt(e, QStringLiteral("P1_HEADER"), row.header1);
    XmlAddInt(e, QStringLiteral("P1_FOOTER"), row.footer1);
    XmlAddInt(e, QStringLiteral("P2_HEADER"), row.header2);
    XmlAddInt(e, QStringLiteral("P2_FOOTER"), row.footer2);
    XmlAddInt(e, QStringLiteral("PN_HEADER"), row.headerLast);
    XmlAddInt(e, QStringLiteral("PN_FOOTER"), row.footerLast);
    XmlAddBool(e, QStringLiteral("REPORT"), row.report);
    XmlAddBool(e, QStringLiteral("CONTINUOUS"), row.continuous);
    XmlAddInt(e, QStringLiteral("START_PAGE"), row.startPage);
    XmlAddBool(e, QStringLiteral("PRINT"), row.print);
    XmlAddText(e, QStringLiteral("QNT_FILE"), row.outputFile);
    // The spelling is part of the file format and has to stay the same as in ReadFromXml.
    XmlAddBool(e, QStringLiteral("POSTIVE_DEPTH"), row.positiveDepth);
}

// Needs the first five bytes, the length of the longest signature, "<?xml". A shorter head is
// accepted and simply matches less.
TBatchFileForm BatchFileFormOf(const QByteArray& head)
{
    if (head.startsWith("<XBT"))
        return bfXml;
    QByteArray h = head;
    // A UTF-8 byte order mark is enough to choose XML; whether XML really follows is left to the
    // parser.
    if (h.startsWith("\xEF\xBB\xBF"))
        return bfXml;
    if (h.startsWith("<?xml"))
        return bfXml;
    if (h.startsWith("2005"))
        return bf2005;
    if (h.startsWith("2003"))
        return bf2003;
    if (h.startsWith("2001"))
        return bf2001;
    // The oldest form has no mark to test, so everything unrecognised lands here, an empty file
    // included. ReadBatchRows then refuses what is shorter than one record.
    return bfUnsigned;
}

namespace {
[[noreturn]] void NotABatchList(const QString& path, const QString& why)
{
    throw EBatchFileError(QStringLiteral("\"%1\" is not a batch list: %2").arg(path, why));
}

// Appends rows as they pass their checks, so an exception can leave `rows` partly filled.
// ReadBatchListFile therefore hands it a scratch list.
TBatchFileForm ReadBatchRows(const QString& path, TBatchList& rows, const TLogEdRecord& settings)
{
    ForceDotDecimalSeparator();
    // The destructor puts the separator back on every way out, including the many throws below.
    struct Restore {
        ~Restore() { RestoreDecimalSeparator(); }
    } restore;
    QFile f(path);
    // When the file is refused without a QFile error, errorString would not tell the reason, so
    // `why` is shown instead.
    if (QString why; !plat::OpenRegularFile(f, &why))
        throw EBatchFileError(QStringLiteral("Cannot open file \"%1\". %2")
                                  .arg(path, f.error() == QFileDevice::NoError ? why : f.errorString()));
    // Batch lists are small: a larger file, or one that reads on past its
    // size, is none.
    QByteArray data;
    if (QString why; !plat::ReadOpenedFile(f, path, data, plat::kBatchListRead, &why))
        throw EBatchFileError(f.error() == QFileDevice::NoError
                                  ? why
                                  : QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()));
    const TBatchFileForm form = BatchFileFormOf(data.left(5));
    if (form == bfXml) {
        QDomDocument doc;
        QString message;
        int line = 0;
        int column = 0;
        if (!doc.setContent(data, &message, &line, &column))
            throw EBatchFileError(
                QStringLiteral("%1 (line %2, column %3) in \"%4\"").arg(message).arg(line).arg(column).arg(path));
        const QDomElement root = doc.documentElement();
        // Another program's XML (a log design, say) is no list of rows.
        if (!XmlNameIs(root, u"XBTC"))
            NotABatchList(path, QStringLiteral("its XML holds <%1>, not a list of rows").arg(root.tagName()));
        int n = 0;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (!XmlNameIs(e, u"QN_BATCH"))
                continue;
            // Counted before the row is read, so empty elements count too: if the second is empty
            // and the third is bad, the message names row 3.
            ++n;
            TBatchObj row = NewBatchRow(settings);
            try {
                if (!ReadFromXml(row, e))
                    continue;
                // A SCALE element that is present but blank arrives here as 0 and is judged by the
                // same bounds as a written number.
                if (!ValueInBounds(row.scale, kMinScale, kMaxScale))
                    throw EBatchFileError(QStringLiteral("The scale %1 is no scale (it must be %2)")
                                              .arg(plat::FloatToG15(row.scale), BoundsText(kMinScale, kMaxScale)));
                if (!CleanNames(row))
                    throw EBatchFileError(QStringLiteral("A file name holds control characters"));
                rows.push_back(row);
            } catch (const EBatchFileError& err) {
                throw EBatchFileError(QStringLiteral("%1 in row %2 of \"%3\"").arg(err.message()).arg(n).arg(path));
            }
        }
        return form;
    }

    plat::ByteReader r(data, path);
    int size = 0;
    switch (form) {
    case bf2005: size = kBatchRecordSize; break;
    case bf2003: size = k2003.size; break;
    case bf2001: size = k2001.size; break;
    default: size = kUnsigned.size; break;
    }
    // The binary forms are a signature and whole records (bytes short of a
    // record after the last one are ignored). The unsigned form has no
    // signature, so it holds at least one record; a signed one holds its
    // signature alone (no rows) or at least one record.
    const qsizetype header = form == bfUnsigned ? 0 : 4;
    // Never negative: a signed form is recognised only when its four signature bytes are there.
    const qsizetype body = data.size() - header;
    // A "2003" file of 4 bytes is an empty list, one of 300 bytes is refused, and one of 1629
    // bytes (4 + 2 x 810 + 5) yields two rows with 5 bytes ignored.
    if (body < size && (form == bfUnsigned || body > 0))
        NotABatchList(path, QStringLiteral("it holds %1 bytes, less than one row of %2").arg(data.size()).arg(size));
    r.seek(std::size_t(header));
    int n = 0;
    while (r.remaining() >= std::size_t(size)) {
        ++n;
        r.setRecord(QStringLiteral("record %1").arg(n));
        TBatchObj row = NewBatchRow(settings);
        if (form == bf2005)
            LoadBatchRecord(row, r.bytes(std::size_t(size)));
        else
            loadOldRecord(row, r, form == bf2003 ? k2003 : form == bf2001 ? k2001 : kUnsigned);
        // The binary forms can hold infinities and NaN bit patterns; XML rows had this check in
        // xmlNumber.
        if (!std::isfinite(row.top) || !std::isfinite(row.bottom) || !std::isfinite(row.scale))
            throw EBatchFileError(
                QStringLiteral("The depths or the scale of record %1 in \"%2\" are not numbers").arg(n).arg(path));
        // The scale the batch dialog and the SCALE key take, and no other.
        if (!ValueInBounds(row.scale, kMinScale, kMaxScale))
            throw EBatchFileError(QStringLiteral("The scale %1 of record %2 in \"%3\" is no scale (it must be %4)")
                                      .arg(plat::FloatToG15(row.scale))
                                      .arg(n)
                                      .arg(path, BoundsText(kMinScale, kMaxScale)));
        if (!CleanNames(row))
            throw EBatchFileError(
                QStringLiteral("A file name of record %1 in \"%2\" holds control characters").arg(n).arg(path));
        rows.push_back(row);
    }
    return form;
}
} // namespace

TBatchFileForm ReadBatchListFile(const QString& path, TBatchList& rows, const TLogEdRecord& settings)
{
    // The rows are taken only once the whole file has read.
    TBatchList read;
    const TBatchFileForm form = ReadBatchRows(path, read, settings);
    // Reached only when nothing was thrown, so a failed load leaves the caller's list as it was.
    // On success the old rows are replaced, not added to.
    rows.swap(read);
    return form;
}

QByteArray BatchListXml(const TBatchList& rows)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("XBTC"));
    doc.appendChild(root);
    for (const TBatchObj& row : rows)
        WriteBatchXml(row, root);
    // No XML declaration is added, so the text begins with "<XBTC", which BatchFileFormOf
    // recognises. An empty list still yields the root element and reads back as no rows.
    return doc.toByteArray(2);
}

void WriteBatchListFile(const QString& path, const TBatchList& rows)
{
    ForceDotDecimalSeparator();
    QByteArray xml;
    try {
        xml = BatchListXml(rows);
    } catch (const std::exception& e) {
        // The separator is put back before the error leaves, and on the normal path before the
        // file is written; only building the text needs the dot.
        RestoreDecimalSeparator();
        throw EBatchFileError(QString::fromStdString(e.what()));
    }
    RestoreDecimalSeparator();
    QString why;
    if (!plat::WriteFileSafely(path, xml, &why))
        throw EBatchFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, why));
}

// False means the file could not be read and a warning was shown. True does not promise depths
// from the file: without a SETUP line the defaults set below stand, and a bad depth only brings a
// warning.
bool ReadSetupDepths(const QString& dataFile, double& top, double& bottom)
{
    top = 0;
    bottom = -100;
    QFile f(dataFile);
    // A file the user chose that cannot be read is refused with a warning
    // naming it: nothing about it can end the program.
    if (QString why; !plat::OpenRegularFile(f, &why)) {
        if (f.error() == QFileDevice::NoError)
            ShowWarningBox(why);
        else
            ShowWarningBox(
                QStringLiteral("I/0 Error %1: Unable to open the data file [%2].").arg(int(f.error())).arg(dataFile));
        return false;
    }
    // The opening served only to test the file and explain a refusal; ReadDataFileSetupFields is
    // given the name, not this handle.
    f.close();
    // The SETUP line as every reader of a data file finds and splits it.
    QStringList words;
    try {
        if (!ReadDataFileSetupFields(dataFile, words))
            return true;
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()));
        return false;
    }
    auto read = [](const QString& word, double& value, const char* which) {
        // By the rule of number cells, as the compile reads the line.
        if (!ReadNumberCell(word, value))
            ShowWarning(QStringLiteral("Invalid %1 depth [").arg(QLatin1String(which)) + word
                        + QStringLiteral("] in data file."));
    };
    // value() yields an empty string when the line has too few fields, where indexing would go out
    // of range. Each depth is read on its own, so a bad top does not stop the bottom.
    read(words.value(0), top, "top");
    read(words.value(1), bottom, "bottom");
    return true;
}
