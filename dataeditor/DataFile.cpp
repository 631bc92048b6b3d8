#include "dataeditor/DataFile.h"
#include "foundation/DataFileFields.h"
#include "compiler/GridPage.h"
#include "platform/Numeric.h"

#include "foundation/DataFileLines.h"
#include "foundation/DataFileSections.h"
#include "foundation/DataFileWalk.h"
#include "foundation/DataKeywords.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

QString terminator() { return TextTerminatorSetting(); }

} // namespace

namespace {

// Reads the fields of one line: TAB-separated (trimmed) or blank-separated.
class TFieldReader {
public:
    TFieldReader(const QString& line, bool blank) : m_line(line), m_blank(blank) {}

    // A line of fields (a row, the SETUP values) by the data file's rule
    // (DataFileFields.h): one that holds no TAB is read in its TAB form, a
    // rest of it as written.
    static TFieldReader Fields(const QString& line, bool blank)
    {
        TFieldReader f(line, blank);
        const auto* p = reinterpret_cast<const char16_t*>(line.utf16());
        if (!blank && DataFieldsAreSpaced(p, std::size_t(line.size()))) {
            f.m_written = line;
            SpacedFieldsToTabs(p, std::size_t(line.size()), f.m_line, f.m_origin);
        }
        return f;
    }

    QString raw()
    {
        const qsizetype n = m_line.size();
        if (m_blank) {
            while (m_pos < n && m_line[m_pos].unicode() <= 32)
                ++m_pos;
            const qsizetype start = m_pos;
            while (m_pos < n && m_line[m_pos].unicode() >= 34)
                ++m_pos;
            const QString f = m_line.mid(start, m_pos - start);
            if (m_pos < n)
                ++m_pos;
            return f;
        }
        qsizetype end = m_line.indexOf(QLatin1Char('\t'), m_pos);
        if (end < 0)
            end = n;
        const QString f = m_line.mid(m_pos, end - m_pos).trimmed();
        m_pos = end < n ? end + 1 : n;
        return f;
    }
    QString field() { return DotToLocaleNumber(raw()); }
    QString rest() const
    {
        return m_origin.empty() ? m_line.mid(m_pos) : m_written.mid(qsizetype(m_origin[std::size_t(m_pos)]));
    }
    bool atEnd() const { return m_pos >= m_line.size(); }

private:
    QString m_line;
    bool m_blank;
    qsizetype m_pos = 0;
    // A line read in its TAB form: the line as written, and where each
    // character of the TAB form stands in it.
    QString m_written;
    std::vector<std::uint32_t> m_origin;
};

QStringList quotedNames(const QString& line)
{
    QStringList names;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype a = line.indexOf(QLatin1Char('"'), pos);
        if (a < 0)
            break;
        const qsizetype b = line.indexOf(QLatin1Char('"'), a + 1);
        if (b < 0)
            break;
        names.append(line.mid(a + 1, b - a - 1));
        pos = b + 1;
    }
    return names;
}

// Builds a document's pages from the steps of the data file's one walk over
// its sections (TDataSectionWalk): what a line is, where a page starts and
// its rows end, which lines are passed over and named, the walk decides.
class TDataFileReader {
public:
    TDataFileReader(TDataDocument& doc, const QStringList& lines, bool blank, bool cutInLine = false)
        : m_doc(doc), m_walk(lines, cutInLine), m_blank(blank), m_term(terminator())
    {
    }

    // Reads the lines; `fileName` names the file in the refusal of a file
    // cut short.
    TDataFileReadResult run(const QString& fileName = QString());

private:
    TDataDocument& m_doc;
    TDataSectionWalk m_walk;
    bool m_blank;
    QString m_term;
    // The grid a column-width line applies to: the one just read.
    TDataPage* m_grid = nullptr;
    TDataFileReadResult m_result;
    // The page whose rows are read: its kind, its next row, its columns,
    // and whether its first row gives its titles (a multi-column page's
    // quoted names; after an empty line the page may have none).
    enum class Titles { None, Pending, PendingAfterEmpty };
    TDataPage* m_page = nullptr;
    int m_type = 0;
    int m_row = 0;
    int m_cols = 0;
    Titles m_titles = Titles::None;

    // The line the walk passed over: named by its number and page.
    void passOver()
    {
        m_result.informationLost = true;
        const QString err = PassedLineEntry(m_walk.Sections().Passed().back());
        m_result.errorLines.append(err);
        StatusMessage(err);
    }
    void readLines();
    void applyWidths(const QString& line);
    void startPage(int type, const QString& header, const TDataKeywordMatch& keyword);
    void setTitles(const QString& line);
    // The page's rows ended before a titles line: a page written without
    // data columns (an empty line after its keyword) gets none.
    void settleTitles(bool atEnd);
    void readRow(const QString& line);
    // Collects a text that ends at the terminator, from `first` on; the part
    // after the terminator goes to `after`. Stops at END-DATA: (left unread).
    QString collectText(const QString& first, QString& after);
};

void TDataFileReader::applyWidths(const QString& line)
{
    if (!m_grid)
        return;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return;
    const QString text = line.mid(tab + 1);
    TFieldReader f(text, false);
    for (int col = 0; !f.atEnd(); ++col) {
        const QString field = f.raw();
        if (field.contains(QLatin1String("</COL_WIDTH>")) || f.atEnd() || col >= m_grid->ColCount())
            break;
        int w = 0;
        if (plat::TextToInt(field, w))
            m_grid->SetColWidth(col, w);
    }
}

QString TDataFileReader::collectText(const QString& first, QString& after)
{
    TDataTextJoin text(m_term);
    // The text's lines by the join of TDataTextJoin; empty lines are
    // skipped, and a line that starts with ':' belongs to the text.
    for (bool more = !text.Add(first); more;) {
        more = false;
        while (m_walk.HasNextLine() && m_walk.NextTextLine() != TDataTextLine::EndData) {
            m_walk.TakeLine();
            if (m_walk.Size() == 0)
                continue;
            more = !text.Add(m_walk.Text());
            break;
        }
    }
    after = text.After();
    return text.Text();
}

void TDataFileReader::startPage(int type, const QString& header, const TDataKeywordMatch& keyword)
{
    const QString name = header.mid(qsizetype(keyword.restStart)).trimmed();
    // Each page keyword starts a page of its own, also a second of one
    // name: its rows are the second page's, as the compile reads them.
    m_page = m_doc.AddDataPage(type, (type == 17 || type == 18) ? QString() : name);
    m_titles = Titles::None;
    if (!m_page)
        return;
    m_grid = m_page;
    m_type = type;
    m_row = m_page->LastUsedRow() + 1;
    m_cols = m_page->ColCount();
    // A page without data columns is written with an empty titles line;
    // the row after it is a row, not titles (else every save and open would
    // lose the first row), and the page has no data columns.
    if (type == 17 || type == 18 || type == 12)
        m_titles = m_walk.NextIsEmpty() ? Titles::PendingAfterEmpty : Titles::Pending;
}

void TDataFileReader::setTitles(const QString& line)
{
    QStringList titles = m_type == 17 ? QStringList{QStringLiteral("Depth")}
                                      : QStringList{QStringLiteral("Top"), QStringLiteral("Base")};
    QStringList names = quotedNames(line);
    if (names.size() > kMaxDataColumns) {
        // A titles line beyond any real page is cut; what is cut is lost.
        names = names.mid(0, kMaxDataColumns);
        m_result.informationLost = true;
        m_result.errorLines.append(QStringLiteral("ERROR: Line ") + QString::number(m_walk.LineNumber()) +
                                   QStringLiteral(" - more than %1 columns").arg(kMaxDataColumns));
    }
    titles += names;
    m_page->SetTitles(titles);
    m_cols = m_page->ColCount();
}

void TDataFileReader::settleTitles(bool atEnd)
{
    if (m_page && m_titles == Titles::PendingAfterEmpty && !atEnd)
        setTitles(QString());
    m_titles = Titles::None;
}

void TDataFileReader::readRow(const QString& line)
{
    TDataPage* page = m_page;
    if (!page)
        return;
    if (m_titles != Titles::None) {
        const bool afterEmpty = m_titles == Titles::PendingAfterEmpty;
        // A titles line of TABs alone is one left empty (DataRowHoldsTitles).
        if (!afterEmpty && m_walk.RowIsEmpty()) {
            m_titles = Titles::PendingAfterEmpty;
            return;
        }
        m_titles = Titles::None;
        if (!afterEmpty || DataRowHoldsTitles(reinterpret_cast<const char16_t*>(line.utf16()), std::size_t(line.size()))) {
            setTitles(line);
            return;
        }
        // No titles: the line is the page's first row.
        setTitles(QString());
    }
    const int row = m_row;
    const int type = m_type;
    if (row >= page->RowCount())
        page->SetRowCount(page->RowCount() + 100);
    TFieldReader f = TFieldReader::Fields(line, m_blank);
    auto put = [&](int col, const QString& text) { page->SetCell(row, col, text); };
    switch (type) {
    case 5: {
        put(0, f.field());
        put(1, f.field());
        const QString rest = f.rest();
        const qsizetype t = rest.indexOf(m_term);
        QString after;
        if (t >= 0) {
            put(2, rest.left(t));
            after = rest.mid(t + m_term.size());
        } else {
            put(2, rest);
            QString first;
            // The description starts on the next line that is not empty;
            // it may start with ':' like any line of the text.
            while (m_walk.HasNextLine() && m_walk.NextTextLine() != TDataTextLine::EndData) {
                m_walk.TakeLine();
                if (m_walk.Size() == 0)
                    continue;
                first = m_walk.Text();
                break;
            }
            put(4, collectText(first, after));
        }
        TFieldReader c(after, m_blank);
        put(3, c.field());
        break;
    }
    case 11: {
        put(0, f.field());
        QString after;
        put(1, collectText(f.rest(), after));
        break;
    }
    case 23:
        put(0, f.field());
        put(1, f.field());
        put(2, f.rest().trimmed());
        break;
    case 32:
        for (int c = 0; c < 4; ++c)
            put(c, f.field());
        put(4, DotToLocaleNumber(f.rest().trimmed()));
        break;
    case 13:
        put(0, f.field());
        put(2, f.field());
        put(3, f.field());
        put(1, f.field());
        break;
    case 15:
        put(0, f.field());
        put(1, f.field());
        put(4, f.raw());
        put(2, f.field());
        put(3, f.field());
        break;
    default:
        for (int c = 0; c < m_cols; ++c)
            put(c, f.field());
        break;
    }
    ++m_row;
}

TDataFileReadResult TDataFileReader::run(const QString& fileName)
{
    readLines();
    m_result.passedLines = m_walk.Sections().Passed();
    m_result.cutInPage = m_walk.Sections().CutInPage();
    m_result.cutRefusal = m_walk.Sections().CutRefusal(fileName);
    return m_result;
}

void TDataFileReader::readLines()
{
    QString group = QStringLiteral("Default");
    for (;;) {
        const TDataWalkStep step = m_walk.Next();
        switch (step) {
        case TDataWalkStep::Row:
            readRow(m_walk.Text());
            continue;
        case TDataWalkStep::Passed:
            // Between sections a line not understood (text, an END-DATA:
            // outside a page) ends what a column-width line applies to.
            if (!m_walk.InPage())
                m_grid = nullptr;
            passOver();
            continue;
        case TDataWalkStep::Comment:
            m_doc.Comments.append(m_walk.Text().mid(1));
            continue;
        case TDataWalkStep::ColumnWidths:
            applyWidths(m_walk.Text());
            continue;
        case TDataWalkStep::Blank:
            m_grid = nullptr;
            continue;
        case TDataWalkStep::RowsEnd:
            settleTitles(false);
            m_page = nullptr;
            continue;
        case TDataWalkStep::End:
            settleTitles(true);
            return;
        case TDataWalkStep::Section:
            settleTitles(false);
            m_page = nullptr;
            break;
        }
        const TDataKeywordMatch key = m_walk.Key();
        const QString line = m_walk.Text();
        const QString rest = line.mid(qsizetype(key.restStart));
        switch (key.kind) {
        case kKeySetup: {
            // The values as fields; written with blanks (no TAB in the
            // line), from the first after the keyword.
            TFieldReader f = line.contains(QLatin1Char('\t'))
                                 ? TFieldReader(rest, m_blank)
                                 : TFieldReader::Fields(QStringView(rest).trimmed().toString(), m_blank);
            TDataPage* setup = m_doc.Setup();
            for (int c = 0; c < 5 && !f.atEnd(); ++c)
                setup->SetCell(1, c, f.field());
            m_grid = setup;
            continue;
        }
        case kKeyGroupEnd:
            group = QStringLiteral("Default");
            continue;
        case kKeyGroup:
            group = rest.trimmed();
            if (group.compare(QLatin1String("E-TEXT"), Qt::CaseInsensitive) == 0)
                group = QStringLiteral("Default");
            continue;
        case kKeyEditText: {
            const QString name = rest.trimmed();
            QString text;
            // The text is the next line, unless that is a keyword line.
            if (m_walk.HasNextLine()) {
                const TDataTextLine next = m_walk.NextTextLine();
                if (next == TDataTextLine::Text) {
                    m_walk.TakeLine();
                    text = m_walk.Text();
                } else if (next == TDataTextLine::EndData) {
                    m_walk.TakeLine();
                }
            }
            m_grid = m_doc.AddEditText(name + QLatin1Char('\n') + text.trimmed(), group);
            continue;
        }
        case kKeyNoteText: {
            const QString name = rest.trimmed();
            // The note's lines by the join of TDataNoteJoin; a note without
            // its terminator ends before the next keyword line, which is
            // read as usual.
            TDataNoteJoin note(m_term);
            while (m_walk.HasNextLine() && !m_walk.NextEndsANote()) {
                m_walk.TakeLine();
                if (note.Add(m_walk.Text()))
                    break;
            }
            m_grid = m_doc.AddNote(name + QLatin1Char('\n') + note.Text());
            continue;
        }
        case kKeyEndLog:
            // The walk ends here: the file ends at END-LOG:, whatever follows.
            continue;
        default:
            StatusMessage(QStringLiteral("   Reading ") + QuoteLineStart(line) + QStringLiteral("..."));
            startPage(key.kind, line, key);
            continue;
        }
    }
}

// ------------------------------------------------------------ writing

// A cell as the file holds it (the rule of DataFileText): numbers with '.'.
QString num(const TDataPage* p, int row, int col)
{
    return DataFileText(TFileTextKind::Field, LocaleToDotNumber(p->Cell(row, col)));
}
// A text cell by its kind's rule (a keyword held to what the log keeps).
QString txt(const TDataPage* p, int row, int col)
{
    return DataFileText(DataFileCellKind(*p, row, col), p->Cell(row, col));
}
QString kept(const TDataPage* p, int row, int col, TFileTextKind kind)
{
    return DataFileText(kind, p->Cell(row, col));
}

// A row line: one that the readers would pass over among rows (an empty
// line, one that starts with ':' or '<') starts with a blank, which the
// field reader drops: a depth typed as "<5" stays a row, and the compile
// refuses it.
QString rowLine(const QString& line)
{
    const TDataLineRole role = ClassifyDataFileLine(line, true).role;
    if (role == TDataLineRole::Quiet || role == TDataLineRole::Passed)
        return QLatin1Char(' ') + line;
    return RowLineText(line);
}

QString widthLine(const TDataPage* p)
{
    QString s = QStringLiteral("<COL_WIDTH>");
    for (int c = 0; c < p->ColCount(); ++c)
        s += QLatin1Char('\t') + QString::number(p->ColWidth(c));
    s += QStringLiteral("\t</COL_WIDTH>");
    return s;
}

// Where the lines of a data file go, one after another: a list, or a file
// written as they come (a data file of a million rows is never held whole as
// text beside its pages).
class TLineSink {
public:
    virtual ~TLineSink() = default;
    virtual void append(const QString& line) = 0;
    // A line of ASCII characters only.
    virtual void appendAscii(std::string_view line) { append(QString::fromLatin1(line.data(), qsizetype(line.size()))); }
    // Lines of ASCII characters only, each ended by CR LF.
    virtual void appendAsciiLines(std::string_view lines)
    {
        for (size_t at = 0, end = 0; at < lines.size(); at = end + 2) {
            end = lines.find("\r\n", at);
            appendAscii(lines.substr(at, end - at));
        }
    }
};

class TListSink : public TLineSink {
public:
    QStringList lines;
    void append(const QString& line) override { lines.append(line); }
};

// Encodes lines as Windows-1252, or as UTF-8 once a line held a character
// without a Windows-1252 code (`outside` then says so and the file is written
// again from its start as UTF-8), into a safely written file in blocks.
class TFileSink : public TLineSink {
public:
    TFileSink(plat::SafeFileWriter& file, bool utf8) : m_file(file), m_utf8(utf8)
    {
        if (utf8)
            m_buffer = "\xEF\xBB\xBF";
        // One block for the whole file: written out, it is filled again.
        m_buffer.reserve(kBlock + (kBlock >> 4));
    }
    bool outside = false;
    // True when the Windows-1252 bytes so far hold bytes above 127 and are
    // all valid UTF-8: a reader would take such a file for UTF-8 ("Ã©" read
    // back as "é"), so it is written as UTF-8 instead.
    bool readsAsUtf8() const { return !m_utf8 && m_high && !m_notUtf8; }
    void append(const QString& line) override
    {
        if (outside || m_failed)
            return;
        if (!m_utf8 && !plat::HasWindows1252(line)) {
            outside = true;
            return;
        }
        if (m_utf8) {
            m_buffer += line.toUtf8();
        } else {
            const QByteArray bytes = plat::ToWindows1252(line);
            // Line by line, as the reader takes the whole file (the line
            // ends are plain ASCII).
            if (!m_notUtf8 && plat::HasBytesAbove127(bytes)) {
                m_high = true;
                m_notUtf8 = !plat::ReadsAsUtf8(bytes);
            }
            m_buffer += bytes;
        }
        m_buffer += "\r\n";
        if (m_buffer.size() >= kBlock)
            flush();
    }
    void appendAscii(std::string_view line) override
    {
        if (outside || m_failed)
            return;
        // The same bytes in Windows-1252 and in UTF-8.
        m_buffer.append(line.data(), qsizetype(line.size()));
        m_buffer += "\r\n";
        if (m_buffer.size() >= kBlock)
            flush();
    }
    void appendAsciiLines(std::string_view lines) override
    {
        if (outside || m_failed)
            return;
        m_buffer.append(lines.data(), qsizetype(lines.size()));
        if (m_buffer.size() >= kBlock)
            flush();
    }
    bool flush()
    {
        if (!m_failed && !m_buffer.isEmpty() && !m_file.write(m_buffer))
            m_failed = true;
        m_buffer.resize(0); // keeps the block
        return !m_failed;
    }

private:
    static constexpr qsizetype kBlock = qsizetype(1) << 20;
    plat::SafeFileWriter& m_file;
    bool m_utf8;
    bool m_failed = false;
    bool m_high = false;
    bool m_notUtf8 = false;
    QByteArray m_buffer;
};

void writeLongText(TLineSink& out, QString head, const QString& text, const QString& term, const QString& tail)
{
    // The lines drop a blank at the end of the text, which the file keeps.
    QStringList parts = SplitDescriptionLines(text);
    if (text.endsWith(QLatin1Char(' ')))
        parts.last() += QLatin1Char(' ');
    for (int i = 0; i < parts.size(); ++i) {
        head += parts[i];
        if (i == parts.size() - 1)
            head += term + tail;
        out.append(head);
        head.clear();
    }
}

void writeSection(TLineSink& out, const TDataPage* p, int type, const QString& term, TWrittenCellChecks* checks)
{
    // Pages of types that share a prefix are written with one keyword.
    type = GridNameToPageType(p->GridName);
    const QString keyword = SectionKeyword(type);
    const int cols = p->ColCount();
    const QLatin1Char tab('\t');
    if (type == 17 || type == 18) {
        out.append(keyword);
        QStringList titles;
        for (int c = type == 17 ? 1 : 2; c < cols; ++c)
            titles.append(QLatin1Char('"') + kept(p, 0, c, TFileTextKind::Title) + QLatin1Char('"'));
        out.append(titles.join(QLatin1Char(' ')));
    } else {
        out.append(keyword + tab + DataFileText(TFileTextKind::Caption, p->Caption));
        if (type == 12) {
            QStringList titles;
            for (int c = 2; c < cols; ++c)
                titles.append(QLatin1Char('"') + kept(p, 0, c, TFileTextKind::Title) + QLatin1Char('"'));
            out.append(titles.join(tab));
        }
    }
    const int last = p->LastUsedRow();
    // Rows of plain numbers waiting to be written, each ended by CR LF.
    std::string plainRows;
    const bool plainTerm = PlainFieldTerminator(term);
    TWrittenCellChecks::Found* found = nullptr;
    std::vector<TFileTextKind> kinds;
    std::vector<bool> readsNumbers;
    for (int r = 1; r <= last; ++r) {
        switch (type) {
        case 5:
        case 6: {
            const QString head = rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + kept(p, r, 2, TFileTextKind::Keyword));
            const QString desc = kept(p, r, 4, TFileTextKind::Text);
            if (desc.isEmpty()) {
                out.append(head + term + txt(p, r, 3));
            } else {
                out.append(head);
                writeLongText(out, QString(), desc, term, txt(p, r, 3));
            }
            break;
        }
        case 27:
            out.append(rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + txt(p, r, 2) + tab));
            break;
        case 7:
            out.append(rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + num(p, r, 2) + tab));
            break;
        case 34:
            out.append(rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + num(p, r, 2) + tab + num(p, r, 3) + tab));
            break;
        case 11:
            writeLongText(out, rowLine(num(p, r, 0) + tab), kept(p, r, 1, TFileTextKind::Text), term, QString());
            break;
        case 23:
            out.append(rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + txt(p, r, 2)));
            break;
        case 16:
            out.append(rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + num(p, r, 2) + tab + num(p, r, 3) + tab +
                               txt(p, r, 4) + tab + num(p, r, 5) + tab + txt(p, r, 6)));
            break;
        case 10:
            out.append(rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + txt(p, r, 2)));
            break;
        case 13:
            out.append(rowLine(num(p, r, 0) + tab + txt(p, r, 2) + tab + num(p, r, 3) + tab + num(p, r, 1)));
            break;
        case 15:
            out.append(rowLine(num(p, r, 0) + tab + num(p, r, 1) + tab + txt(p, r, 4) + tab + num(p, r, 2) + tab +
                               num(p, r, 3) + tab));
            break;
        default: {
            // Curves, intervals, multi-column pages, tadpoles, percentages:
            // every column a number. A row of plain numbers (most rows) is
            // written from the cells' bytes as they are. Each cell is
            // checked for the save's lists where it is written.
            if (checks && !found) {
                found = &checks->pages[p];
                for (int c = 0; c < cols; ++c) {
                    kinds.push_back(DataFileCellKind(*p, 1, c));
                    readsNumbers.push_back(GridColumnReadsNumbers(type, c));
                }
            }
            bool plain = plainTerm;
            const size_t rowStart = plainRows.size();
            const TCellText* const cells = p->RowCells(r);
            for (int c = 0; c < cols; ++c) {
                const std::string_view bytes = cells ? cells[c].view() : std::string_view();
                std::string_view written;
                const bool cellPlain = plainTerm && PlainFieldBytes(bytes, written);
                if (found && !bytes.empty()) {
                    // A plain field is one the rule leaves as it is.
                    const TFileTextKind kind = kinds[std::size_t(c)];
                    if ((!cellPlain || kind != TFileTextKind::Field) &&
                        DataFileCellChanged(*p, r, c, kind, bytes, term))
                        found->changed << CellPlace(*p, r, c);
                    if (readsNumbers[std::size_t(c)] && !GridCellReads(type, c, bytes))
                        found->unreadable << CellPlace(*p, r, c);
                }
                if (!plain)
                    continue;
                plain = cellPlain;
                if (c)
                    plainRows += '\t';
                plainRows.append(written);
            }
            // A row line is never empty (see rowLine); a number's characters
            // and TABs make no keyword.
            if (plain && plainRows.size() > rowStart) {
                plainRows += "\r\n";
                if (plainRows.size() >= (size_t(1) << 16)) {
                    out.appendAsciiLines(plainRows);
                    plainRows.clear();
                }
                break;
            }
            // The rows before go first.
            plainRows.resize(rowStart);
            if (!plainRows.empty()) {
                out.appendAsciiLines(plainRows);
                plainRows.clear();
            }
            QString s;
            for (int c = 0; c < cols; ++c) {
                if (c)
                    s += tab;
                s += num(p, r, c);
            }
            out.append(rowLine(s));
            break;
        }
        }
    }
    if (!plainRows.empty())
        out.appendAsciiLines(plainRows);
}

} // namespace

TDataFileReadResult ReadDataLines(TDataDocument& doc, const QStringList& lines, bool blankSeparated)
{
    doc.ClearPages();
    return TDataFileReader(doc, lines, blankSeparated).run();
}

QString DataFileKindProblem(const QString& fileName, const QStringList& lines)
{
    // A file of another kind (a PDF, a picture, a workbook) is refused
    // before a line of it is parsed: read as data it gives one unreadable
    // line after another, and a later Save would replace it.
    bool blank = true;
    for (const QString& line : lines) {
        if (line.contains(QChar(u'\0')))
            return QStringLiteral("%1 is not a Corvane data file: it holds NUL bytes (binary data).").arg(fileName);
        if (blank && !line.trimmed().isEmpty())
            blank = false;
    }
    // A file of no lines, or of blank ones only, holds no SETUP and no page:
    // it was cut before its start, or is no data file. Refused as the
    // compile refuses it; a saved document always holds its SETUP line.
    if (blank)
        return DataFileEmpty(fileName);
    for (const QString& line : lines)
        if (IsDataFileMarkLine(line))
            return QString();
    return QStringLiteral("%1 is not a Corvane data file: it holds no data-file keyword (SETUP:, LITH:, CURVE:, "
                          "EDIT-TEXT: ...).")
        .arg(fileName);
}

TDataFileReadResult ReadDataFile(TDataDocument& doc, const QString& fileName, bool blankSeparated)
{
    StatusMessage(QStringLiteral("Loading file ") + fileName + QStringLiteral(" ..."));
    QStringList lines;
    QString error;
    bool cutInLine = false;
    if (!ReadDataFileLines(fileName, lines, cutInLine, &error))
        throw std::runtime_error((error.isEmpty() ? QStringLiteral("Unable to read ") + fileName : error).toStdString());
    if (const QString refused = DataFileKindProblem(fileName, lines); !refused.isEmpty())
        throw std::runtime_error(refused.toStdString());
    // The file is read into a document of its own, which takes the place of
    // the given one only once it is read whole: a refusal at any point
    // leaves the given document as it was. A file cut short is refused as
    // the compiler refuses it: opened as if whole, a Save would make the cut
    // permanent.
    TDataDocument read;
    read.Metrics = doc.Metrics;
    const TDataFileReadResult result = TDataFileReader(read, lines, blankSeparated, cutInLine).run(fileName);
    if (!result.cutRefusal.isEmpty())
        throw std::runtime_error(result.cutRefusal.toStdString());
    doc.Swap(read);
    return result;
}

namespace {

// `checks`, when given, gets the places found in the cells of the pages
// whose cells are checked as they are written.
void writeDataFileLines(TLineSink& out, const TDataDocument& doc, bool dateStamp, TWrittenCellChecks* checks)
{
    const QString term = terminator();
    const QLatin1Char tab('\t');
    if (dateStamp)
        out.append(QStringLiteral(":Last Modified - ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    for (int i = 0; i < doc.Comments.size(); ++i) {
        if (i == 0 && dateStamp && doc.Comments[0].contains(QLatin1String("Last Modified - ")))
            continue;
        out.append(QLatin1Char(':') + DataFileText(TFileTextKind::Comment, doc.Comments[i]));
    }
    out.append(QString());
    const TDataPage* setup = doc.Setup();
    QString s = QStringLiteral("SETUP:") + tab;
    for (int c = 0; c < 5; ++c)
        s += num(setup, 1, c) + tab;
    out.append(s);
    out.append(widthLine(setup));
    out.append(QString());

    if (const TDataPage* notes = doc.NotesPage()) {
        bool written = false;
        for (int r = 1; r < notes->RowCount(); ++r) {
            const QString name = kept(notes, r, 0, TFileTextKind::Name);
            // A note without a name is left out; the notes after it are kept.
            if (name.isEmpty())
                continue;
            out.append(QStringLiteral("NOTE-TEXT:") + tab + name);
            const QStringList lines = kept(notes, r, 1, TFileTextKind::Note).split(QStringLiteral("/*"));
            for (int i = 0; i < lines.size(); ++i)
                out.append(i == lines.size() - 1 ? lines[i] + term : lines[i]);
            out.append(QString());
            written = true;
        }
        // Without a note the widths would go to the SETUP page.
        if (written)
            out.append(widthLine(notes));
    }

    for (int i = 1; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        if (p->Role == TPageRole::Notes || p->Role == TPageRole::Setup)
            continue;
        if (p->Role == TPageRole::DefaultEditText || p->Role == TPageRole::EditTextGroup) {
            // A group without an entry makes no page when read, and its
            // widths would go to the page before it: it is left out.
            bool any = false;
            for (int r = 1; r < p->RowCount() && !any; ++r)
                any = !kept(p, r, 0, TFileTextKind::Name).isEmpty();
            if (!any)
                continue;
            out.append(QStringLiteral("GROUP:") + tab + DataFileText(TFileTextKind::Caption, p->Caption));
            out.append(QString());
            for (int r = 1; r < p->RowCount(); ++r) {
                const QString name = kept(p, r, 0, TFileTextKind::Name);
                if (name.isEmpty())
                    continue;
                out.append(QStringLiteral("EDIT-TEXT:") + tab + name);
                out.append(kept(p, r, 1, TFileTextKind::EditText));
                out.append(QString());
            }
            if (p->Role == TPageRole::EditTextGroup)
                out.append(QStringLiteral("GROUP-END:"));
        } else {
            writeSection(out, p, p->Type, term, checks);
            out.append(QStringLiteral("END-DATA:"));
        }
        out.append(widthLine(p));
        out.append(QString());
    }
    out.append(QStringLiteral("END-LOG:"));
}

} // namespace

QStringList DataFileLines(const TDataDocument& doc, bool dateStamp)
{
    TListSink out;
    writeDataFileLines(out, doc, dateStamp, nullptr);
    return out.lines;
}

bool WriteDataFile(const TDataDocument& doc, const QString& fileName, bool dateStamp)
{
    const QFileInfo info(fileName);
    if (info.exists() && IsReadOnlyFile(fileName)) {
        ShowWarning(fileName + QStringLiteral(" - is marked as Read Only and cannot be saved.\r\n") +
                    QStringLiteral("Use Save As to save any changes as a different file."));
        return false;
    }
    if (info.exists()) {
        const QString backup = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".~da");
        QString error;
        if (!plat::MakeBackup(fileName, backup, plat::kDataFileRead, &error))
            ShowWarning(error + QStringLiteral("\r\n\r\nUnable to save a backup copy of [") + info.fileName() +
                        QStringLiteral("]."));
    }
    // Written as Windows-1252 while every character has a code there; a file
    // that holds one without is written again from its start as UTF-8.
    bool utf8 = false;
    TWrittenCellChecks checks;
    for (;;) {
        plat::SafeFileWriter file(fileName);
        TFileSink sink(file, utf8);
        const bool opened = file.open();
        checks.pages.clear();
        if (opened)
            writeDataFileLines(sink, doc, dateStamp, &checks);
        if (opened && (sink.outside || sink.readsAsUtf8()) && !utf8) {
            utf8 = true;
            continue; // the writer drops its temporary file
        }
        if (!opened || !sink.flush() || !file.commit()) {
            ShowWarningBox(QStringLiteral("Unable to save [") + fileName + QStringLiteral("]: ") + file.errorString());
            return false;
        }
        break;
    }
    // Texts the file could not hold as they are (see DataFileText): said
    // once a save, naming them.
    WarnNamingItems(QStringLiteral("[") + fileName +
                        QStringLiteral("] was saved, but these texts hold characters that a data file reads as the "
                                       "end of a line, a field, a text or a section (TAB, a line break, the text "
                                       "terminator, \"END-DATA:\", a keyword at the start of a note line, a double "
                                       "quote in a column title); they were saved with a blank in their place "
                                       "(\"END-DATA :\", \"Curve : noisy\", two single quotes for a double quote), "
                                       "or are longer than a compiled log keeps (an edit text 120 characters, a "
                                       "name 64, a keyword 60, a description or a note 2,048, the blanks counted) "
                                       "and were cut at their end:"),
                    DataFileChangedTexts(doc, &checks));
    // Cells the compile reads as numbers that hold none: said once a save.
    WarnNamingItems(QStringLiteral("[") + fileName +
                        QStringLiteral("] was saved, but these cells of number columns hold no number (a number "
                                       "is written with '.' or ',' as its decimal point, without grouping; a "
                                       "picture's clips are whole numbers): the compile leaves such a value out "
                                       "of the log, or stops at such a depth:"),
                    CellsTheCompileCannotRead(doc, &checks));
    // The data file keeps every character (it is then written as UTF-8), but
    // a compiled log holds Windows-1252 text only: said once a save.
    if (utf8)
        WarnNamingItems(QStringLiteral("[") + fileName +
                            QStringLiteral("] was saved, but these cells hold characters that a compiled log "
                                           "cannot keep (they have no Windows-1252 code) and are drawn as \"?\":"),
                        CellsOutsideWindows1252(doc));
    return true;
}

QStringList CellsTheCompileCannotRead(const TDataDocument& doc, const TWrittenCellChecks* written)
{
    QStringList out;
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        if (p->Role != TPageRole::Data)
            continue;
        if (const TWrittenCellChecks::Found* found = written ? written->find(p) : nullptr) {
            out << found->unreadable;
            continue;
        }
        const int kind = GridNameToPageType(p->GridName);
        std::vector<int> columns;
        for (int c = 0; c < p->ColCount(); ++c)
            if (GridColumnReadsNumbers(kind, c))
                columns.push_back(c);
        if (columns.empty())
            continue;
        const int last = p->LastUsedRow();
        for (int r = 1; r <= last; ++r)
            for (const int c : columns) {
                if (p->CellIsEmpty(r, c))
                    continue;
                if (!GridCellReads(kind, c, p->CellUtf8(r, c)))
                    out << CellPlace(*p, r, c);
            }
    }
    return out;
}

QStringList CellsOutsideWindows1252(const TDataDocument& doc)
{
    QStringList out;
    for (int i = 0; i < doc.Comments.size(); ++i)
        if (!plat::HasWindows1252(doc.Comments[i]))
            out << QStringLiteral("comment line %1").arg(i + 1);
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        if (!plat::HasWindows1252(p->Caption))
            out << PagePlace(*p) + QStringLiteral(" (its name)");
        for (int c = 0; c < p->ColCount(); ++c)
            if (!plat::HasWindows1252(p->Cell(0, c)))
                out << PagePlace(*p) + QStringLiteral(" title of column %1").arg(c + 1);
        const int last = p->RowCount() - 1;
        for (int r = 1; r <= last; ++r)
            for (int c = 0; c < p->ColCount(); ++c)
                if (!p->CellIsEmpty(r, c) && !plat::HasWindows1252(p->Cell(r, c)))
                    out << CellPlace(*p, r, c);
    }
    return out;
}

