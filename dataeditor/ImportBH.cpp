/*
 * Turns a file of tagged text blocks into pages, edit texts and SETUP cells of a data document.
 * TImportBHFile loads all lines when constructed and NextBlock then walks them with LineIndex as
 * its cursor, while ImportBoreholeIntoDocument calls it until atEnd and collects the blocks it
 * knows. The kTags table turns a tag into a page type, and that type later picks the row splitter
 * and the page in a switch. Reading is finished before the first change to the document, so code
 * that can throw EBoreholeFileError belongs in the reading half.
 */
#include "dataeditor/ImportBH.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/TextImport.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Status.h"
#include "platform/UserLocale.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

struct TagEntry {
    const char* name;
    int pageType;
};

// A tag's page type decides its case in ImportBoreholeIntoDocument. Type 30 entries are recognised
// but place nothing, which differs from leaving a tag out: the lines of an unlisted tag are
// reported as passed over.
const TagEntry kTags[] = {
    {"ENABLED", 30},    {"ID", 1},          {"RANGE", 1},        {"TOWNSHIP", 1},     {"SECTION", 1},
    {"LEGAL", 1},       {"LONGITUDE", 1},   {"LATITUDE", 1},     {"EASTING", 21},     {"NORTHING", 21},
    {"ELEVATION", 21},  {"TD", 21},         {"SYMBOL", 30},      {"COMMENTS", 21},    {"SURVEY", 7},
    {"LITHOLOGY", 5},   {"STRATIGRAPHY", 5}, {"GEOCHEMISTRY", 18}, {"ELOGS", 17},      {"WATER", 23},
    {"FRACTURES", 32},  {"SYMBOLS", 13},    {"PATTERNS", 16},    {"BITMAPS", 15},     {"VECTORS", 32},
};

// Fields count from 1. A row with too few fields gives an empty string, because QStringList::value
// accepts an index out of range.
QString field(const QStringList& f, int n) { return f.value(n - 1); }

QString madeUpNumber(double v) { return plat::UserLocale::current().format(v); }

} // namespace

namespace {

// The lines of a text file of the borehole import (the borehole file, its
// column-title files), by the data file's line rules; throws
// EBoreholeFileError with the line reader's refusal. `cut` is set when the
// last line has no line end.
QStringList readLines(const QString& fileName, const QString& kind, bool& cut, QByteArray& lastLine)
{
    QStringList lines;
    try {
        TDataLineSource source(fileName, TTextLineRules{kind});
        QString line;
        while (source.nextLine(line))
            lines << line;
        // Asked only after the loop, when the last line has been read.
        cut = source.endsWithoutLineEnd();
        lastLine = source.lastLine();
    } catch (const std::exception& e) {
        // Callers have one exception type to catch, whatever the reader threw. The lines read so
        // far are dropped.
        throw EBoreholeFileError(QString::fromUtf8(e.what()));
    }
    return lines;
}

const QString kBoreholeKind = QStringLiteral("a Terravex borehole file");

} // namespace

TImportBHFile::TImportBHFile(const QString& fileName, bool unitInches)
    : FileName(fileName), LengthUnitFactor(unitInches ? 1.0 : 2.54)
{
    // The separator at the end matters: readColumnTitleLines appends a file name directly to
    // Folder.
    Folder = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    bool cut = false;
    QByteArray lastLine;
    Lines = readLines(fileName, kBoreholeKind, cut, lastLine);
    if (Lines.isEmpty())
        throw EBoreholeFileError(fileName + QStringLiteral("\r\n\r\nEmpty file, nothing to import."));
    // Nor is an XML document (a log design, a batch list): its elements
    // would be taken for blocks, a line of one for the lines of another.
    for (const QString& line : std::as_const(Lines)) {
        // Blank lines and plain text before the first tag do not end this check, so an XML head is
        // found below them too. Lines after the first one with a '<' are not looked at, so block
        // contents may hold such text.
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("<!")))
            throw EBoreholeFileError(fileName + QStringLiteral(" is not a Terravex borehole file: it is an XML document."));
        if (t.contains(QLatin1Char('<')))
            break;
    }
    // A last line without its line end is the end of a file cut short,
    // unless it is a block's closing line (the writer may leave out the
    // last line end).
    if (cut && !lastLine.trimmed().isEmpty() && !lastLine.contains("</"))
        throw EBoreholeFileError(
            QStringLiteral("The borehole file \"%1\" ends in the middle of line %2, without the closing line of "
                           "its block: it was cut short (or is still being written); nothing was imported.")
                .arg(fileName)
                .arg(Lines.size()));
}

// Finds the next line with a '<', takes the tag name from it and gathers lines up to one
// containing "</". For the three lines "<TD>", "120", "</TD>" it returns {"120"} with tagName TD,
// BlockFirstLine 2 and LineIndex 3. atEnd is then already true, so a caller must use the returned
// block before it heeds atEnd.
std::optional<QStringList> TImportBHFile::NextBlock(QString& tagName, bool& atEnd)
{
    tagName.clear();
    // Reset on each call, so the flag speaks of this call's block alone.
    LastBlockOpen = false;
    const int n = int(Lines.size());
    while (LineIndex < n && !Lines[LineIndex].contains(QLatin1Char('<'))) {
        if (!Lines[LineIndex].trimmed().isEmpty())
            Passed.push_back({LineIndex + 1, QString(), QuoteLineStart(Lines[LineIndex])});
        ++LineIndex;
    }
    if (LineIndex >= n) {
        atEnd = true;
        return std::nullopt;
    }
    const QString& head = Lines[LineIndex];
    const qsizetype open = head.indexOf(QLatin1Char('<'));
    const qsizetype close = head.indexOf(QLatin1Char('>'), open + 1);
    // Without a '>' the rest of the line is the name: "<TD" and "<TD>" both give TD.
    tagName = (close < 0 ? head.mid(open + 1) : head.mid(open + 1, close - open - 1)).trimmed();
    const int tagLine = LineIndex;
    ++LineIndex;
    // LineIndex counts from 0 and now stands on the line after the tag; line numbers count from 1.
    BlockFirstLine = LineIndex + 1;
    QStringList block;
    // The name in the closing line is not compared with tagName. Blank lines inside the block are
    // kept, so later lines keep their distance from BlockFirstLine.
    while (LineIndex < n && !Lines[LineIndex].contains(QLatin1String("</")))
        block << Lines[LineIndex++];
    if (LineIndex < n)
        ++LineIndex; // the closing line
    else
        LastBlockOpen = true;
    atEnd = LineIndex >= n;
    if (!IsKnownTag(tagName)) {
        // A block the import does not know: its tag line and its lines are
        // passed over, by name.
        for (int i = tagLine; i < tagLine + 1 + int(block.size()); ++i)
            Passed.push_back({i + 1, tagName, QuoteLineStart(Lines[i])});
        return std::nullopt;
    }
    return block;
}

// Returns 30 both for an unknown tag and for the tags listed with 30. Only index tells them apart
// (-1 for unknown), which is why IsKnownTag tests index and not the type.
int TImportBHFile::TagPageType(const QString& tagName, int& index)
{
    const QString t = tagName.trimmed();
    for (int i = 0; i < int(std::size(kTags)); ++i) {
        if (t.compare(QLatin1String(kTags[i].name), Qt::CaseInsensitive) == 0) {
            index = i;
            return kTags[i].pageType;
        }
    }
    index = -1;
    return 30;
}

bool TImportBHFile::IsKnownTag(const QString& tagName)
{
    int index = -1;
    TagPageType(tagName, index);
    return index >= 0;
}

int TImportBHFile::ColumnTitles(int pageType, QStringList& titles) const
{
    auto read = m_titleLines.find(pageType);
    // The lines are stored only after a successful read; when readColumnTitleLines throws, the map
    // stays as it was.
    if (read == m_titleLines.end())
        read = m_titleLines.emplace(pageType, readColumnTitleLines(pageType)).first;
    // The depth columns are not in the title file, so they are put in front. A file of three lines
    // gives four titles for type 17 and five for type 18.
    titles = pageType == 18 ? QStringList{QStringLiteral("Top"), QStringLiteral("Base")} : QStringList{QStringLiteral("Depth")};
    for (const QString& l : std::as_const(read->second))
        titles << l.trimmed();
    return int(titles.size());
}

QStringList TImportBHFile::readColumnTitleLines(int pageType) const
{
    const QString name = pageType == 18 ? QStringLiteral("Idata_Column_Titles.txt") : QStringLiteral("Pdata_Column_Titles.txt");
    // The title file is found whatever the case of its name.
    QString path = Folder + name;
    if (!QFileInfo::exists(path)) {
        // Reached only when the exact name does not exist. If no entry matches either, path keeps
        // the standard name and the error below shows it.
        const QStringList entries = QDir(Folder).entryList(QDir::Files);
        for (const QString& e : entries)
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                path = Folder + e;
    }
    QStringList lines;
    bool cut = false;
    QByteArray lastLine;
    try {
        // Unlike in the constructor, cut is not tested: a title file may end without a line end.
        lines = readLines(path, QStringLiteral("a column-title file"), cut, lastLine);
    } catch (const EBoreholeFileError& e) {
        throw EBoreholeFileError(QStringLiteral("Cannot open file [") + path + QStringLiteral("] - ") + e.message());
    }
    return lines;
}

// Empty fields are kept, so columns do not shift: "10", TAB, TAB, "20" gives three cells with the
// middle one empty. An empty line gives one empty cell.
QStringList TImportBHFile::SplitAllFields(const QString& line)
{
    QStringList f = line.split(QLatin1Char('\t'));
    for (QString& s : f)
        s = s.trimmed();
    return f;
}

// Builds four cells: the first field, an empty cell, the symbol and a made-up size. The symbol
// "A/12" becomes "A\12", and "A" without a slash becomes "A\0", a backslash and the digit zero.
// Only the first slash is changed.
QStringList TImportBHFile::SplitSymbolRow(const QString& line) const
{
    const QStringList f = SplitAllFields(line);
    QString symbol = field(f, 2);
    const qsizetype slash = symbol.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        symbol[slash] = QLatin1Char('\\');
    else
        symbol += QStringLiteral("\\0");
    // 0.25 for inches, 0.25 * 2.54 = 0.635 for centimetres.
    return {field(f, 1), QString(), symbol, madeUpNumber(0.25 * LengthUnitFactor)};
}

QStringList TImportBHFile::SplitBitmapRow(const QString& line)
{
    const QStringList f = SplitAllFields(line);
    return {field(f, 1), field(f, 2), field(f, 5)};
}

// Cells three and four are made up, not read: 8 and 0 for inches, 20.32 and 0 for centimetres. The
// line's fourth field lands in the fifth cell.
QStringList TImportBHFile::SplitPatternWellRow(const QString& line) const
{
    const QStringList f = SplitAllFields(line);
    return {field(f, 1), field(f, 2), madeUpNumber(8 * LengthUnitFactor), madeUpNumber(0 * LengthUnitFactor), field(f, 4)};
}

// Takes the same lines as SplitPatternWellRow, but without the made-up cells, for the second page
// of a PATTERNS block.
QStringList TImportBHFile::SplitPatternBarRow(const QString& line)
{
    const QStringList f = SplitAllFields(line);
    return {field(f, 1), field(f, 2), field(f, 4)};
}

// Moves the first field to the end: "A", "10", "20" becomes "10", "20", "A".
QStringList TImportBHFile::SplitWaterRow(const QString& line)
{
    const QStringList f = SplitAllFields(line);
    return {field(f, 2), field(f, 3), field(f, 1)};
}

QStringList TImportBHFile::SplitFirstFive(const QString& line) { return SplitAllFields(line).mid(0, 5); }

// ------------------------------------------------------------ placement

namespace {

// Holds all that placing a block needs, so nothing is read from disk once the document starts to
// change.
struct TBlock {
    QString tag;
    int pageType = 30;
    int firstLine = 0; // the line number of its first line
    QStringList lines;
    QStringList titles; // types 17 and 18
};

// Writes line i to row i + 1, so row 0 is left alone. Each line goes through split, then each cell
// through ImportedCellText and the page's cell limit; shortened cells are noted in cut for one
// warning at the end. A null page is passed over quietly.
void putRows(TDataPage* page, const QStringList& lines, const std::function<QStringList(const QString&)>& split,
             bool lithology, QStringList& cut)
{
    if (!page)
        return;
    // Row numbers run up to lines.size(), so the page needs one row more than there are lines. Ten
    // lines on a page of ten rows would miss the last; the page is set to 15.
    if (int(lines.size()) >= page->RowCount())
        page->SetRowCount(int(lines.size()) + 5);
    for (int i = 0; i < int(lines.size()); ++i) {
        QStringList cells = split(lines[i]);
        // A row of four fields gets its last one moved to the fifth cell and the fourth left
        // blank: a, b, c, d becomes a, b, c, empty, d. Rows of another length stay as they are.
        if (lithology && cells.size() == 4) {
            cells << cells[3];
            cells[3].clear();
        }
        for (int c = 0; c < int(cells.size()); ++c)
            page->SetCell(i + 1, c, HoldToCellLimit(*page, i + 1, c, ImportedCellText(page->Type, c, cells[c]), &cut));
    }
}

} // namespace

TBoreholeImportResult ImportBoreholeIntoDocument(TDataDocument& doc, const QString& fileName, bool unitInches)
{
    TImportBHFile reader(fileName, unitInches);
    TBoreholeImportResult result;
    // Every block is read (and every title file found) before the document
    // changes, so a refused file leaves it as it was.
    std::vector<TBlock> blocks;
    bool atEnd = false;
    while (!atEnd) {
        QString tag;
        std::optional<QStringList> lines = reader.NextBlock(tag, atEnd);
        // A block that runs to the end of the file without its closing line
        // was cut short: nothing is imported from the file.
        if (reader.LastBlockOpen)
            throw EBoreholeFileError(QStringLiteral("The borehole file \"%1\" ends inside the block <%2>, without "
                                                    "its closing line: it was cut short (or is still being written); "
                                                    "nothing was imported.")
                                         .arg(fileName, tag));
        // Two cases meet here: no value (unknown tag or no block left) and a known tag with no
        // lines. An empty tag adds nothing to skipped.
        if (!lines || lines->isEmpty()) {
            if (!tag.isEmpty() && !(atEnd && !lines)) {
                StatusMessage(QStringLiteral("Invalid or empty data block - ") + tag);
                result.skipped << tag;
            }
            continue;
        }
        TBlock b;
        b.tag = tag;
        b.firstLine = reader.BlockFirstLine;
        int index = -1;
        b.pageType = TImportBHFile::TagPageType(tag, index);
        b.lines = *lines;
        // Fetched now and not when the page is made, because a missing title file throws and the
        // document must still be untouched then.
        if (b.pageType == 17 || b.pageType == 18)
            reader.ColumnTitles(b.pageType, b.titles);
        blocks.push_back(std::move(b));
    }

    // A file without one block the import knows is no borehole file: the
    // document is not touched for it.
    if (blocks.empty())
        throw EBoreholeFileError(fileName + QStringLiteral(" holds no Terravex borehole data blocks: it is not a "
                                                           "Terravex borehole file, or its blocks are all empty."));
    result.passed = reader.Passed;
    // A block of one value takes its first line: the lines after it are
    // passed over. A location value is a number by the rule of number cells.
    const auto oneValue = [&](const TBlock& b) {
        for (int i = 1; i < int(b.lines.size()); ++i)
            if (!b.lines[i].trimmed().isEmpty())
                result.passed.push_back({b.firstLine + i, b.tag, QuoteLineStart(b.lines[i])});
    };
    for (const TBlock& b : blocks) {
        // COMMENTS shares type 21 with the location values but keeps all its lines.
        if (b.pageType == 1 || (b.pageType == 21 && b.tag.compare(QLatin1String("COMMENTS"), Qt::CaseInsensitive) != 0))
            oneValue(b);
    }
    TDataPage* setup = doc.Setup();
    // The SETUP values go to row 1, which exists only from two rows up.
    if (setup->RowCount() < 2)
        setup->SetRowCount(2);
    setup->SetCell(1, 0, QStringLiteral("0"));
    QStringList cut;
    // Each block is a page of its own, as each page keyword of a data file
    // is: a second <LITHOLOGY> block makes a second page, its rows not
    // written over the first's.
    for (const TBlock& b : blocks) {
        const QString tag = b.tag.toUpper();
        StatusMessage(QStringLiteral("Processing ") + b.tag + QStringLiteral("..."));
        switch (b.pageType) {
        case 30:
            break;
        case 1:
            doc.AddEditText(b.tag + QStringLiteral("\r\n") + b.lines.first(), QStringLiteral("Default"));
            break;
        case 21:
            if (tag == QLatin1String("COMMENTS")) {
                doc.Comments = b.lines;
            } else {
                // The edit text is added even if the value below turns out not to be a number.
                doc.AddEditText(b.tag + QStringLiteral("\r\n") + b.lines.first(), QStringLiteral("Default"));
                // COMMENTS is handled above, so the last branch is TD. Another tag given type 21
                // in kTags would also write to column 1.
                const int col = tag == QLatin1String("EASTING")    ? 2
                                : tag == QLatin1String("NORTHING") ? 3
                                : tag == QLatin1String("ELEVATION") ? 4
                                                                    : 1;
                const QString value = b.lines.first().trimmed();
                double v = 0;
                // v serves only as the test; the cell gets text derived from value.
                if (ReadNumberCell(value, v))
                    setup->SetCell(1, col, ImportedCellText(setup->Type, col, NumberCellDotText(value)));
                else if (!value.isEmpty())
                    result.passed.push_back({b.firstLine, b.tag, QuoteLineStart(value)});
            }
            break;
        case 13:
            putRows(doc.AddDataPage(13, b.tag), b.lines, [&](const QString& l) { return reader.SplitSymbolRow(l); }, false, cut);
            break;
        case 15:
            putRows(doc.AddDataPage(15, b.tag), b.lines, &TImportBHFile::SplitBitmapRow, false, cut);
            break;
        case 16:
            // One block fills two pages, types 16 and 9, from the same lines with different
            // splitters.
            putRows(doc.AddDataPage(16, b.tag), b.lines, [&](const QString& l) { return reader.SplitPatternWellRow(l); }, false, cut);
            putRows(doc.AddDataPage(9, b.tag), b.lines, &TImportBHFile::SplitPatternBarRow, false, cut);
            break;
        case 17:
        case 18: {
            TDataPage* page = doc.AddDataPage(b.pageType, QString());
            if (page)
                page->SetTitles(b.titles);
            putRows(page, b.lines, &TImportBHFile::SplitAllFields, false, cut);
            break;
        }
        case 23:
            putRows(doc.AddDataPage(23, b.tag), b.lines, &TImportBHFile::SplitWaterRow, false, cut);
            break;
        case 32:
            putRows(doc.AddDataPage(32, b.tag), b.lines, &TImportBHFile::SplitFirstFive, false, cut);
            break;
        default:
            // The lithology shift depends on the type, so STRATIGRAPHY rows, also type 5, get it
            // as well.
            putRows(doc.AddDataPage(b.pageType, b.tag), b.lines, &TImportBHFile::SplitAllFields, b.pageType == 5, cut);
            break;
        }
        // Blocks of type 30 count too, although they place nothing.
        ++result.blocks;
    }
    // Appended after the loop, because a COMMENTS block assigns the whole list and would drop the
    // name.
    doc.Comments << fileName;
    HideStatus();
    WarnCutCells(fileName, cut);
    if (!result.passed.empty()) {
        // The entries were gathered in separate passes (reading, one-value blocks, values that are
        // not numbers), so they are not in file order yet.
        std::sort(result.passed.begin(), result.passed.end(),
                  [](const TPassedLine& a, const TPassedLine& b) { return a.line < b.line; });
        ShowWarningBox(PassedLinesMessage(fileName, result.passed));
    }
    return result;
}
