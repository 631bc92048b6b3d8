#include "compiler/TextToBinary.h"
#include "compiler/ColumnFiles.h"
#include "compiler/GridPage.h"
#include "compiler/RowRecords.h"

#include "foundation/DataFileFields.h"
#include "foundation/DataFileLines.h"
#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/NumberText.h"
#include "foundation/StyledLines.h"

#include "foundation/RasterSymbols.h"
#include "foundation/Status.h"
#include "platform/FileBlocks.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/PlainDecimal.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"

#include <QFile>
#include <QStringDecoder>
#include <bit>
#include <charconv>
#include <cstring>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kMaxText = 2048;

} // namespace


// ---------------------------------------------------------------- TTextReader

TTextReader::TTextReader(const QString& fileName) : FileName(fileName), m_walk(fileName) {}

TTextReader::TTextReader(const QStringList& lines, const QString& fileName) : FileName(fileName), m_walk(lines) {}

TTextReader::~TTextReader() = default;

inline void TTextReader::land()
{
    m_hasLine = true;
    m_line = m_walk.Bytes();
    m_len = m_walk.Size();
    m_pos = 0;
    m_field = 0;
    m_written = nullptr;
    LineIndex = m_walk.LineNumber() - 1;
}

void TTextReader::ReadAsFields()
{
    if (m_written || !DataFieldsAreSpaced(m_line, m_len))
        return;
    const std::size_t pos = m_pos;
    m_written = m_line;
    m_writtenLen = m_len;
    SpacedFieldsToTabs(m_line, m_len, m_rewritten, m_origin);
    m_line = m_rewritten.data();
    m_len = m_rewritten.size();
    // The position that stood in the line as written, in its TAB form.
    std::size_t j = 0;
    while (j < m_len && m_origin[j] < pos)
        ++j;
    m_pos = j;
}

std::pair<const char*, std::size_t> TTextReader::restAsWritten() const
{
    if (!m_written)
        return {m_line + m_pos, m_len - m_pos};
    const std::size_t at = m_origin[m_pos];
    return {m_written + at, m_writtenLen - at};
}

TDataWalkStep TTextReader::Next(bool cells)
{
    const TDataWalkStep step = m_walk.Next();
    if (step == TDataWalkStep::End) {
        // One past the last line read.
        m_hasLine = false;
        m_line = nullptr;
        m_len = m_pos = 0;
        m_written = nullptr;
        LineIndex = m_walk.LineNumber();
        return step;
    }
    land();
    if (step == TDataWalkStep::Section) {
        // The rest after the keyword: a page's name as written, the SETUP
        // line's values as fields.
        m_pos = std::min(m_len, m_walk.Key().restStart);
        if (cells && m_walk.Key().kind == kKeySetup)
            ReadAsFields();
    } else if (step == TDataWalkStep::Row && cells) {
        ReadAsFields();
    }
    return step;
}

bool TTextReader::TakeLine()
{
    if (!m_walk.TakeLine()) {
        m_hasLine = false;
        m_line = nullptr;
        m_len = m_pos = 0;
        LineIndex = m_walk.LineNumber();
        return false;
    }
    land();
    return true;
}

QString TTextReader::take(const char* p, std::size_t n, int field) const
{
    QString text = m_walk.Decode(p, n);
    if (!m_store)
        return text;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::uint8_t(p[i]) < 0x80)
            continue;
        int column = 0;
        if (m_textColumn >= 0)
            column = m_textColumn + 1;
        else if (field >= 0 && (m_placeRow > 0 || m_placeKind == kKeySetup))
            column = GridColumnOfField(m_placeKind, field) + 1;
        m_store->NoteLettersOutside(m_placePage, m_placeRow, column, text, LineIndex + 1);
        break;
    }
    return text;
}

QString TTextReader::RestOfLine() const
{
    const auto [p, n] = restAsWritten();
    return take(p, n, m_placeRow > 0 ? m_field : -1);
}

QString TTextReader::WholeLine() const
{
    const char* const p = m_written ? m_written : m_line;
    std::size_t b = 0, e = m_written ? m_writtenLen : m_len;
    while (b < e && std::uint8_t(p[b]) <= 32)
        ++b;
    while (e > b && std::uint8_t(p[e - 1]) <= 32)
        --e;
    return take(p + b, e - b, m_placeRow > 0 ? m_field : -1);
}

QString TTextReader::CurrentLine() const
{
    const auto [p, n] = restAsWritten();
    std::size_t b = 0, e = n;
    while (b < e && std::uint8_t(p[b]) <= 32)
        ++b;
    while (e > b && std::uint8_t(p[e - 1]) <= 32)
        --e;
    return take(p + b, e - b, m_placeRow > 0 ? m_field : -1);
}

bool TTextReader::IsBlankLine() const
{
    for (std::size_t i = m_pos; i < m_len; ++i)
        if (m_line[i] != '\t')
            return false;
    return true;
}

std::pair<const char*, std::size_t> TTextReader::nextTokenBytes()
{
    const char* start = m_line + m_pos;
    const std::size_t left = m_len - m_pos;
    const char* tab = left ? static_cast<const char*>(std::memchr(start, '\t', left)) : nullptr;
    if (!tab) {
        m_pos = m_len;
        ++m_field;
        return {start, left};
    }
    const std::size_t n = std::size_t(tab - start);
    m_pos += n + 1;
    ++m_field;
    return {start, n};
}

QString TTextReader::NextToken()
{
    const int field = m_field;
    const auto [p, n] = nextTokenBytes();
    return take(p, n, field);
}

inline bool TTextReader::readPlainCell(double& value)
{
    const char* const line = m_line + m_pos;
    const char* const end = m_line + m_len;
    const char* stop = nullptr;
    double v = 0;
    if (!plat::ScanPlainDecimal(line, end, stop, v, m_line) || (stop != end && *stop != '\t'))
        return false;
    m_pos = stop == end ? m_len : std::size_t(stop - m_line) + 1;
    ++m_field;
    value = v;
    return true;
}

bool TTextReader::ReadFloat(double& value)
{
    if (readPlainCell(value))
        return true;
    auto [p, n] = nextTokenBytes();
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    return plat::BytesToFloat(p, p + n, value) || readCell(p, n, value);
}

bool TTextReader::readCell(const char* p, std::size_t n, double& value) const
{
    // A number cell reads by the one rule of number cells, as the data
    // editor reads and saves it: blanks around it, a lone ',' as the decimal
    // point. Longer than any number (its blanks aside), a cell is text.
    while (n > 0 && std::uint8_t(p[n - 1]) <= 32)
        --n;
    if (n == 0 || n > 64)
        return false;
    return ReadNumberCell(m_walk.Decode(p, n), value);
}

bool TTextReader::ReadFloat(double& value, QString& unread)
{
    unread.clear();
    if (readPlainCell(value))
        return true;
    auto [p, n] = nextTokenBytes();
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    if (plat::BytesToFloat(p, p + n, value) || readCell(p, n, value))
        return true;
    while (n > 0 && static_cast<unsigned char>(p[n - 1]) <= ' ')
        --n;
    if (n > 0)
        unread = m_walk.Decode(p, n);
    return false;
}

bool TTextReader::ReadInt(int& value)
{
    QString t = NextToken().trimmed();
    bool ok = false;
    int v = t.toInt(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

QString TTextReader::ReadQuotedName()
{
    const char* rest = m_line + m_pos;
    const std::size_t left = m_len - m_pos;
    const char* q1 = left ? static_cast<const char*>(std::memchr(rest, '"', left)) : nullptr;
    if (!q1) {
        m_pos = m_len;
        return QString();
    }
    const std::size_t after = std::size_t(q1 - m_line) + 1;
    const char* q2 = after < m_len ? static_cast<const char*>(std::memchr(m_line + after, '"', m_len - after)) : nullptr;
    if (!q2) {
        m_pos = m_len;
        return take(m_line + after, m_len - after, 0);
    }
    m_pos = std::size_t(q2 - m_line) + 1;
    return take(m_line + after, std::size_t(q2 - m_line) - after, 0);
}

QString TTextReader::NextTokenUpper() { return AsciiUpper(NextToken()); }

// -------------------------------------------------------------- TTextToBinary

TTextToBinary::TTextToBinary(const QString& fileName, TBinaryData* data) : m_reader(fileName), m_data(data)
{
    StatusMessage(QStringLiteral("Opening data file [") + fileName + QStringLiteral("]..."));
    init();
}

TTextToBinary::TTextToBinary(const QStringList& lines, const QString& fileName, TBinaryData* data)
    : m_reader(lines, fileName), m_data(data)
{
    StatusMessage(QStringLiteral("Opening data file [") + fileName + QStringLiteral("]..."));
    init();
}

void TTextToBinary::init()
{
    m_settings = CurrentCompileSettings();
    DepthSign = m_settings.depthSign();
    m_reader.NoteLettersIn(m_data);
}

TTextToBinary::~TTextToBinary()
{
    StatusMessage(QStringLiteral("Closing data file."));
    HideStatus();
}

QStringList TTextToBinary::ReadNames(int firstColumn)
{
    QStringList names;
    // Names are read until nothing is left of the line.
    do {
        m_reader.SetTextColumn(firstColumn + int(names.size()));
        names.append(m_reader.ReadQuotedName().trimmed());
    } while (!m_reader.IsEmptyLine());
    m_reader.SetTextColumn(-1);
    return names;
}

void TTextToBinary::nextProgress()
{
    m_progress += 0.01;
    if (m_progress >= 1.0)
        m_progress = 0.01;
    ShowProgress(m_progress);
}

bool TTextToBinary::fail(int code, int col)
{
    ErrorCode = code;
    ErrorColumn = col;
    return false;
}

bool TTextToBinary::readDepth(double& v, int col)
{
    if (!m_reader.ReadFloat(v))
        return fail(32, col);
    v *= DepthSign;
    return true;
}

bool TTextToBinary::readNumber(double& v, int code, int col)
{
    return m_reader.ReadFloat(v) || fail(code, col);
}

bool TTextToBinary::readInterval(double& top, double& base)
{
    return readDepth(top, 0) && readDepth(base, 1) && swapCheck(top, base);
}

bool TTextToBinary::swapCheck(double& top, double& base)
{
    if (top < base) {
        if (IgnoreSwapped)
            std::swap(top, base);
        else
            return fail(32, 0);
    }
    return true;
}

void TTextToBinary::Convert()
{
    m_progress = 0;
    ShowProgress(0);
    bool endLog = false;
    // The step that ended a page's rows, when it is the next keyword line.
    bool pending = false;
    for (;;) {
        if (!pending) {
            const TDataWalkStep step = m_reader.Next();
            if (step == TDataWalkStep::End)
                break;
            // Between sections the walk names what it passes over; only a
            // keyword line starts a section.
            if (step != TDataWalkStep::Section) {
                if (step == TDataWalkStep::Passed)
                    Keyword.clear();
                continue;
            }
        }
        pending = false;
        nextProgress();
        const TDataKeywordMatch key = m_reader.Key();
        m_reader.SetPlace(m_reader.Page(), key.kind, 0);
        SectionText = m_reader.WholeLine();
        Keyword = QLatin1String(key.word);
        StatusMessage(QStringLiteral("  Processing: ") + Keyword);
        IgnoreSwapped = m_settings.ignoreSwapped;

        switch (key.kind) {
        case kKeySetup:
            parseSetup();
            break;
        case kKeyEditText:
            parseEditText();
            break;
        case kKeyNoteText:
            parseNoteText();
            break;
        case kKeyGroup:
        case kKeyGroupEnd:
        case kKeyEndLog:
            break;
        default:
            pending = parseRows(key.kind) == TDataWalkStep::Section && ErrorCode == 0;
            break;
        }

        endLog = key.kind == kKeyEndLog;
        if (endLog || m_reader.AtEnd() || ErrorCode != 0)
            break;
    }
    // A file of no lines, or of blank ones only, is no data file (however
    // it came to be empty: a failed copy, a save cut off at its start).
    if (m_reader.AtEnd() && m_reader.HoldsOnlyBlankLines())
        throw std::runtime_error(DataFileEmpty(m_reader.FileName).toStdString());
    if (!SetupSeen && ErrorCode == 0)
        ErrorCode = 41;
    // A file cut short is refused as such, as every reader of it refuses it
    // (an error before its cut is the cut's): what was read of it is not the
    // borehole. After an error the rest of the file is only read to its end.
    if (ErrorCode != 0 && !endLog)
        m_reader.SkipToEnd();
    if (const QString cut = m_reader.Sections().CutRefusal(m_reader.FileName, ErrorCode == 0); !cut.isEmpty())
        throw std::runtime_error(cut.toStdString());
}

void TTextToBinary::parseSetup()
{
    SetupSeen = true;
    double top, bottom;
    if (!m_reader.ReadFloat(top) || !m_reader.ReadFloat(bottom)) {
        ErrorCode = 42;
        ErrorLine = m_reader.LineIndex;
        return;
    }
    m_data->TopDepth = top * DepthSign;
    m_data->BottomDepth = bottom * DepthSign;
    double v;
    m_data->Easting = m_reader.ReadFloat(v) ? v : 0;
    m_data->Northing = m_reader.ReadFloat(v) ? v : 0;
    m_data->Elevation = m_reader.ReadFloat(v) ? v : 0;
}

void TTextToBinary::parseEditText()
{
    colfile::EditTextRecord rec;
    rec.name = m_data->KeepText(m_reader.CurrentLine(), kMaxEntityNameLength, SectionText.trimmed(), 0, 1,
                                m_reader.LineIndex + 1);
    // The text is the next line, unless that is a keyword line (read as
    // such); an END-DATA: there is taken and ends the text.
    const TDataTextLine next = m_reader.HasNextLine() ? m_reader.NextTextLine() : TDataTextLine::Keyword;
    if (next == TDataTextLine::Keyword) {
        ErrorLine = m_reader.LineIndex + 1;
        return;
    }
    m_reader.TakeLine();
    if (next == TDataTextLine::Text) {
        rec.text = m_data->KeepText(m_reader.CurrentLine(), kMaxEditTextLength, SectionText.trimmed(), 0, 2,
                                    m_reader.LineIndex + 1);
        if (!rec.name.isEmpty() && !rec.text.isEmpty())
            m_data->AppendEditText(rec.encode());
    }
    ErrorLine = m_reader.LineIndex;
}

void TTextToBinary::parseNoteText()
{
    colfile::NoteRecord rec;
    rec.name = m_data->KeepText(m_reader.CurrentLine(), kMaxEntityNameLength, SectionText.trimmed(), 0, 1,
                                m_reader.LineIndex + 1);
    const QString& term = m_settings.textTerminator;
    // The note's lines as they stand, blanks and all, joined by the data
    // file's rule (TDataNoteJoin), as the editor reads them. A note ends
    // before a line that ends a note (EndsANote), which is read as usual.
    if (!m_reader.HasNextLine() || m_reader.NextEndsANote()) {
        ErrorLine = m_reader.LineIndex + 1;
        return;
    }
    TDataNoteJoin note(term);
    while (!note.Ended() && m_reader.HasNextLine() && !m_reader.NextEndsANote()) {
        m_reader.TakeLine();
        note.Add(m_reader.RestOfLine());
        if (note.Text().size() > kMaxText)
            break;
    }
    const QString& text = note.Text();
    if (text.size() > kMaxText) {
        ErrorCode = 21;
        ErrorColumn = 1;
    } else if (!rec.name.isEmpty() && !text.isEmpty()) {
        m_data->AppendNote(rec.encode(), text);
    }
    ErrorLine = m_reader.LineIndex;
}

TDataWalkStep TTextToBinary::parseRows(int kind)
{
    QString name;
    QStringList names, titles;
    if (kind != 17 && kind != 18)
        name = m_reader.CurrentLine();
    // A multi-column page's titles: its first row, after any comment or
    // passed line, as the editor reads them. A titles line left empty (an
    // empty line right after the keyword line, or TABs alone) is a page
    // without data columns, unless the row after it holds the titles
    // (DataRowHoldsTitles); without them that row is the page's first row.
    // The step read past the titles, when it is no titles line: the rows'
    // loop starts with it.
    bool stepPending = false;
    TDataWalkStep titlesStep = TDataWalkStep::Row;
    bool noColumns = false;
    if (kind == 17 || kind == 18 || kind == 12) {
        bool afterEmpty = m_reader.NextIsEmpty();
        const auto nextRow = [&] {
            TDataWalkStep step;
            do
                step = m_reader.Next(false);
            while (step == TDataWalkStep::Passed);
            return step;
        };
        titlesStep = nextRow();
        if (titlesStep == TDataWalkStep::Row && !afterEmpty && m_reader.IsEmptyRow()) {
            afterEmpty = true;
            titlesStep = nextRow();
        }
        if (afterEmpty && (titlesStep != TDataWalkStep::Row || !m_reader.HoldsTitles())) {
            noColumns = true;
            stepPending = true;
            if (titlesStep == TDataWalkStep::Row)
                m_reader.ReadAsFields();
        } else if (titlesStep == TDataWalkStep::Row) {
            // The titles fill the columns after the depth or the interval.
            m_reader.SetPlace(name.isEmpty() ? SectionText.trimmed() : name, kind, 0);
            titles = ReadNames(kind == 17 ? 1 : 2);
        }
    }
    if (kind == 17 || kind == 18) {
        names = titles;
        if (!noColumns && (names.isEmpty() || (names.size() == 1 && names[0].isEmpty()))) {
            ErrorCode = kind == 17 ? 31 : 33;
            ErrorLine = m_reader.LineIndex;
            return titlesStep;
        }
    }

    std::unique_ptr<TColumnWriter> w = m_data->CreateColumnFiles(name, kind, names);
    if (!w) {
        ErrorCode = 46;
        ErrorLine = m_reader.LineIndex;
        return TDataWalkStep::Section;
    }
    int width = 0;
    if (kind == 8)
        width = 2;
    else if (kind == 17)
        width = int(names.size()) + 1;
    else if (kind == 9)
        width = 3;
    else if (kind == 18)
        width = int(names.size()) + 2;
    // A PERCENT page's heading: the keyword of each percentage column.
    QStringList keywords;
    std::vector<bool> headingNamed;
    if (kind == 12) {
        // The heading: the titles read above.
        keywords = titles;
        while (!keywords.isEmpty() && keywords.last().isEmpty())
            keywords.removeLast();
        if (keywords.isEmpty() && !noColumns) {
            ErrorCode = 23;
            ErrorLine = m_reader.LineIndex;
            w->close();
            return titlesStep;
        }
        // Each heading keyword the keyword file lacks is named when the log
        // is drawn, by the heading's line.
        const QString heading = name.isEmpty() ? SectionText.trimmed() : name;
        for (qsizetype i = 0; i < keywords.size(); ++i) {
            w->writeTextLine(keywords[i]);
            m_data->NoteKeywordRow(heading, keywords[i].trimmed(), 0, int(i) + 3, m_reader.LineIndex + 1);
        }
        width = int(keywords.size()) + 2;
        headingNamed.assign(std::size_t(keywords.size()), false);
    }
    if (width > 0)
        w->writeWidth(width);

    // Curve rows go to the column file as they are read; a curve given from
    // the bottom up is turned over in the file when its section ends.
    const bool curve = kind == 8 || kind == 17;
    const qint64 curveStart = w->bytesWritten();
    qint64 curveCount = 0;
    double firstDepth = 0, lastDepth = 0;
    std::vector<double> row(curve ? std::size_t(width) : 0);

    // A value of a number column that is text is left out and named, by the
    // row the data editor shows it in.
    const QString page = name.isEmpty() ? SectionText.trimmed() : name;
    // The page's rows, counted as the data editor shows them (an empty row
    // among them).
    int pageRows = 0;
    int dataRow = 0;
    const auto optionalNumber = [&](double& v, int column) {
        QString unread;
        if (m_reader.ReadFloat(v, unread))
            return true;
        if (!unread.isEmpty())
            m_data->NoteUnreadValue(page, dataRow, column, unread, m_reader.LineIndex + 1);
        return false;
    };

    // The page every row of the section names in its messages.
    m_rowPage = page;
    TDataWalkStep endStep = TDataWalkStep::Row;
    const int keyColumns = GridRowKeyColumns(kind);
    for (;;) {
        endStep = stepPending ? titlesStep : m_reader.Next();
        stepPending = false;
        if (endStep == TDataWalkStep::Passed)
            continue;
        if (endStep != TDataWalkStep::Row)
            break;
        ++pageRows;
        m_reader.SetPlace(page, kind, pageRows);
        // An empty row (TABs alone) the editor shows and the compile passes
        // over; in a lithology page it is a row without top, base and
        // keyword, whose description follows on the next lines.
        if (kind != 5 && m_reader.IsEmptyRow())
            continue;
        // An empty row of a page whose rows end their text with the
        // terminator (a TEXT-COLUMN or lithology page writes it as "\t^" or
        // "\t\t^"): a row the editor shows empty and its compile passes over.
        if ((kind == 5 || kind == 6 || kind == 11) && m_reader.StartsBlank()) {
            const QString rest = m_reader.RestOfLine();
            const qsizetype end = m_settings.textTerminator.isEmpty() ? -1 : rest.indexOf(m_settings.textTerminator);
            if (end >= 0 && QStringView(rest).left(end).trimmed().isEmpty()) {
                // A contact without its row is named, as the compile of the
                // editor's page names it.
                if (kind == 5)
                    NotePassedRow(*m_data, page, pageRows,
                                  {{3, rest.mid(end + m_settings.textTerminator.size())}}, m_reader.LineIndex + 1);
                continue;
            }
        }
        const int rowLine = m_reader.LineIndex;
        dataRow = pageRows;
        m_row = dataRow;
        m_rowLine = rowLine + 1;
        // A row whose key fields (its depth or interval ...) are empty is
        // left out, and what else it holds named, as the compile of the
        // editor's page leaves it out.
        if (const int keys = keyColumns; keys > 0 && kind != 5 && m_reader.StartsBlank()) {
            const std::size_t lettersBefore = m_data->OutsideLetters.size();
            const QStringList fields = m_reader.RestOfLine().split(QLatin1Char('\t'));
            m_data->OutsideLetters.resize(lettersBefore);
            bool blank = true;
            for (int f = 0; f < keys && blank; ++f)
                blank = f >= fields.size() || fields[f].trimmed().isEmpty();
            if (blank) {
                std::vector<std::pair<int, QString>> cells;
                for (int f = keys; f < int(fields.size()); ++f)
                    cells.emplace_back(GridColumnOfField(kind, f), fields[f]);
                NotePassedRow(*m_data, page, dataRow, cells, rowLine + 1);
                continue;
            }
        }
        bool ok = true;
        switch (kind) {
        case 15: {
            colfile::BitmapRecord r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            // The picture is stored by its full path, so the log compiles the
            // same from any working folder. A row without a file name is
            // left out and named.
            const QString file = m_reader.NextToken();
            if (PassRowLacking(*m_data, page, dataRow, kind, GridColumnOfField(kind, 2), file, rowLine + 1))
                break;
            r.fileName = plat::FindNamedFile(file, QFileInfo(m_reader.FileName).absolutePath());
            if (r.fileName.isEmpty() || r.fileName.size() > colfile::BitmapRecord::kMaxName) {
                ok = fail(40, 2);
                break;
            }
            // A clip that is no whole number is no clip, and named.
            for (int i = 0; i < 2; ++i) {
                const QString clip = m_reader.NextToken();
                if (!rowrec::ReadClip(clip, i == 0 ? r.headerBase : r.footerTop))
                    m_data->NoteUnreadValue(page, dataRow, 3 + i, clip, m_reader.LineIndex + 1);
            }
            w->writeRecord(r.encode());
            break;
        }
        case 8:
        case 17: {
            double depth;
            if (m_reader.ReadPlainRow(row.data(), row.size())) {
                depth = row[0] * DepthSign;
            } else {
                if (!readDepth(depth, 0)) {
                    ok = false;
                    break;
                }
                for (int i = 1; i < width; ++i) {
                    double v;
                    row[std::size_t(i)] = optionalNumber(v, i + 1) ? v : colfile::kNoValue;
                }
            }
            row[0] = depth;
            if (curveCount == 0)
                firstDepth = depth;
            lastDepth = depth;
            ++curveCount;
            w->writeDoubles(row.data(), row.size());
            break;
        }
        case 26: {
            colfile::HorzLineRecord r;
            if (!readDepth(r.left, 0)) {
                ok = false;
                break;
            }
            double v;
            r.right = optionalNumber(v, 2) ? v * DepthSign : r.left;
            w->writeRecord(r.encode());
            break;
        }
        case 7: {
            colfile::OrientationRecord r;
            double b, i;
            ok = readDepth(r.depth, 0) && readNumber(b, 15, 1) && readNumber(i, 15, 2);
            if (!ok)
                break;
            r.bearing = b * colfile::kDegToRad;
            r.inclination = i * colfile::kDegToRad;
            w->writeRecord(r.encode());
            break;
        }
        case 10: {
            colfile::FillBarRecord r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            r.keyword = keep(m_reader.CurrentLine(), kMaxKeywordLength, 3);
            w->writeRecord(r.encode());
            break;
        }
        case 9:
        case 18: {
            colfile::IntervalRow r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            for (int i = 2; i < width; ++i)
                r.values.append(m_reader.NextToken().trimmed().left(255));
            w->writeRecord(r.encode(width));
            break;
        }
        case 5:
            parseLithRow(*w, ok);
            ok = !ok;
            break;
        case 27: {
            colfile::LithRecord r;
            ok = readDepth(r.top, 0);
            if (!ok)
                break;
            // An empty base is missing; a base that is no number is error
            // 32, as in a lithology row and in the compile of the editor's
            // page.
            const QString baseToken = m_reader.NextToken();
            double base = 0;
            if (baseToken.trimmed().isEmpty()) {
                r.base = colfile::kNoBase;
            } else if (ReadNumberCell(baseToken, base)) {
                r.base = base * DepthSign;
            } else {
                ok = fail(32, 1);
                break;
            }
            if (!colfile::IsNoBase(r.base) && !swapCheck(r.top, r.base)) {
                ok = false;
                break;
            }
            QString k = m_reader.CurrentLine();
            while (k.endsWith(QLatin1Char('\t')))
                k.chop(1);
            r.keyword = keep(k, kMaxKeywordLength, 3);
            m_data->NoteKeywordRow(m_rowPage, r.keyword, m_row, 3, m_rowLine);
            w->writeRecord(r.encode());
            break;
        }
        case 12: {
            double top, base;
            ok = readInterval(top, base);
            if (!ok)
                break;
            plat::ByteWriter bw;
            bw.f64(top);
            bw.f64(base);
            for (int i = 2; i < width; ++i) {
                double v;
                const bool number = optionalNumber(v, i + 1);
                bw.f64(number ? v : 0.0);
                // A share under a column whose heading has no keyword is
                // drawn as a gap: named (at its first row), not passed over.
                const std::size_t k = std::size_t(i - 2);
                if (number && v > 0.5 && keywords[qsizetype(k)].trimmed().isEmpty() && !headingNamed[k]) {
                    headingNamed[k] = true;
                    m_data->NoteRowLacking(page, dataRow, i + 1, QStringLiteral("no keyword in its column's heading"),
                                           m_rowLine);
                }
            }
            w->writeRecord(bw.data());
            break;
        }
        case 13: {
            colfile::SymbolRecord r;
            ok = readDepth(r.depth, 0) && (rowrec::ReadSymbolRef(m_reader.NextToken(), r) || fail(25, 1)) &&
                 readNumber(r.size, 25, 2);
            if (!ok)
                break;
            // A base that is no number is the depth, and named by the
            // column the editor shows it in.
            double base;
            r.base = optionalNumber(base, 2) ? base * DepthSign : r.depth;
            w->writeRecord(r.encode());
            break;
        }
        case 11:
            parseTextColumnRow(*w, ok);
            ok = !ok;
            break;
        case 23: {
            colfile::VertTextRecord r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            r.text = m_reader.CurrentLine().left(255);
            w->writeRecord(r.encode());
            break;
        }
        case 16: {
            colfile::WellRecord r;
            ok = readInterval(r.top, r.base) && readNumber(r.outer, 34, 2) && readNumber(r.inner, 34, 3);
            if (!ok)
                break;
            // The larger diameter is the outer one, as in the compile of the
            // editor's page.
            if (r.inner > r.outer)
                std::swap(r.inner, r.outer);
            // A row without its material is not drawn: left out and named.
            const QString material = m_reader.NextToken();
            if (PassRowLacking(*m_data, page, dataRow, kind, GridColumnOfField(kind, 4), material, rowLine + 1))
                break;
            r.material = keep(material.trimmed(), kMaxKeywordLength, 5);
            m_data->NoteKeywordRow(m_rowPage, r.material, m_row, 5, m_rowLine);
            double off;
            r.offset = optionalNumber(off, 6) ? off : 0.0;
            r.caption = m_reader.NextToken().trimmed().left(255);
            w->writeRecord(r.encode());
            break;
        }
        case 32: {
            colfile::TadpoleRecord r;
            ok = readDepth(r.depth, 0) && readNumber(r.azimuth, 15, 1) && readNumber(r.dip, 15, 2);
            if (!ok)
                break;
            rowrec::SettleTadpole(r);
            double c = 0;
            const bool colour = optionalNumber(c, 4);
            r.color = rowrec::TadpoleColour(colour, c);
            double v;
            r.value = optionalNumber(v, 5) ? v : colfile::kNoValue;
            w->writeRecord(r.encode());
            break;
        }
        case 34: {
            colfile::ScaleTableRecord r;
            ok = readDepth(r.top, 0) && readDepth(r.base, 1) && readNumber(r.left, 15, 2) &&
                 readNumber(r.right, 15, 3);
            if (!ok)
                break;
            w->writeRecord(r.encode());
            break;
        }
        default:
            break;
        }
        if (kind == 5 || kind == 11)
            ErrorLine = rowLine;
        if (!ok || ErrorCode != 0) {
            if (kind == 5 || kind == 11)
                ErrorLine = rowLine;
            ErrorRow = dataRow;
            break;
        }
    }

    if (kind == 8 && ErrorCode != 0)
        w->truncate(curveStart); // a curve with a bad row keeps none
    else if (curve && curveCount >= 2 && lastDepth > firstDepth)
        w->reverseRecords(curveStart, std::size_t(width) * 8);
    w->close();
    if (kind != 5 && kind != 11)
        ErrorLine = m_reader.LineIndex;
    else if (ErrorCode == 0)
        ErrorLine = m_reader.LineIndex;
    return endStep;
}

QString TTextToBinary::keep(const QString& text, int limit, int column)
{
    return m_data->KeepText(text, limit, m_rowPage, m_row, column, m_rowLine);
}

void TTextToBinary::parseLithRow(TColumnWriter& w, bool& failed)
{
    failed = false;
    const QString& term = m_settings.textTerminator;
    colfile::LithRecord r;
    // A line of TABs alone: a row without top, base and keyword, whose
    // description (if any) follows on the next lines. It is read as any row
    // and left out of the log, what it holds named.
    const bool noInterval = m_reader.IsBlankLine();
    const std::size_t lettersBefore = m_data->OutsideLetters.size();
    if (!noInterval) {
        if (!readDepth(r.top, 0)) {
            failed = true;
            return;
        }
        // An empty base is missing; a base that is no number is error 32.
        const QString baseToken = m_reader.NextToken().trimmed();
        if (baseToken.isEmpty()) {
            r.base = colfile::kNoBase;
        } else {
            double base = 0;
            if (!ReadNumberCell(baseToken, base)) {
                fail(32, 1);
                failed = true;
                return;
            }
            r.base = base * DepthSign;
        }
        if (!colfile::IsNoBase(r.base) && !swapCheck(r.top, r.base)) {
            failed = true;
            return;
        }
    }
    QString keyword = m_reader.CurrentLine();
    QString description;
    QString contactText;
    qsizetype t = term.isEmpty() ? -1 : keyword.indexOf(term);
    if (t >= 0) {
        contactText = keyword.mid(t + term.size());
        keyword = keyword.left(t);
    } else {
        // A description that reaches END-DATA: without its terminator stops
        // there; the END-DATA: line still ends the section. The lines as
        // they stand (a blank at a line's end is the text's), joined by the
        // data file's rule (TDataTextJoin); empty lines are passed over, as
        // the editor passes them.
        TDataTextJoin text(term);
        // The description's lines fill its column.
        m_reader.SetTextColumn(4);
        while (!text.Ended() && m_reader.HasNextLine() && m_reader.NextTextLine() != TDataTextLine::EndData) {
            m_reader.TakeLine();
            if (m_reader.IsEmptyLine())
                continue;
            text.Add(m_reader.RestOfLine());
            if (text.Text().size() > kMaxText + term.size() + 120)
                break;
        }
        description = text.Text();
        contactText = text.After();
        if (description.size() > kMaxText) {
            ErrorCode = 21;
            ErrorColumn = 3;
            failed = true;
            return;
        }
    }
    if (noInterval) {
        // Nothing of the row goes into the log, its letters neither.
        m_data->OutsideLetters.resize(lettersBefore);
        NotePassedRow(*m_data, m_rowPage, m_row, {{3, contactText}, {4, description}}, m_rowLine);
        return;
    }
    r.keyword = keep(keyword.trimmed(), kMaxKeywordLength, 3);
    m_data->NoteKeywordRow(m_rowPage, r.keyword, m_row, 3, m_rowLine);
    rowrec::SetContact(r, contactText);
    w.writeRecord(r.encode());
    w.writeTextLine(description);
}

void TTextToBinary::parseTextColumnRow(TColumnWriter& w, bool& failed)
{
    failed = false;
    const QString& term = m_settings.textTerminator;
    double depth;
    if (!readDepth(depth, 0)) {
        failed = true;
        return;
    }
    // The text's lines as they stand, joined by the data file's rule
    // (TDataTextJoin), as the editor joins them.
    TDataTextJoin join(term);
    join.Add(m_reader.RestOfLine());
    // The text's further lines fill its column.
    m_reader.SetTextColumn(1);
    while (!join.Ended() && m_reader.HasNextLine() && m_reader.NextTextLine() != TDataTextLine::EndData) {
        m_reader.TakeLine();
        if (m_reader.IsEmptyLine())
            continue;
        join.Add(m_reader.RestOfLine());
        if (join.Text().size() > kMaxText + term.size() + 120)
            break;
    }
    const QString& text = join.Text();
    if (text.size() > kMaxText) {
        ErrorCode = 21;
        ErrorColumn = 2;
        failed = true;
        return;
    }
    plat::ByteWriter bw;
    bw.f64(depth);
    w.writeRecord(bw.data());
    w.writeTextLine(text);
}
