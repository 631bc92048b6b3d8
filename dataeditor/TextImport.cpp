#include "dataeditor/TextImport.h"

#include "dataeditor/DataFileText.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/XLExport.h"
#include "foundation/DataFileLines.h"
#include "foundation/NumberText.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>

bool ImportDelimiterFromText(const QString& text, TImportDelimiter& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0)
        out = TImportDelimiter::Tab;
    else if (t.compare(QLatin1String("Space"), Qt::CaseInsensitive) == 0)
        out = TImportDelimiter::Space;
    else if (t.compare(QLatin1String("Comma"), Qt::CaseInsensitive) == 0 ||
             t.compare(QLatin1String("Comma Seperated Values"), Qt::CaseInsensitive) == 0)
        out = TImportDelimiter::Comma;
    else
        return false;
    return true;
}

namespace {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimView(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The quoting rule of comma-separated values, the one rule of every reader
// of them (a record read whole, or gathered line by line from a file). A
// double quote opens a quoted field only where a field begins (blanks before
// it aside); inside, "" stands for one quote, a lone quote closes the field
// and a line end belongs to it; what follows the closing quote up to the
// next comma is added without its blanks. A quote anywhere else is an
// ordinary character. The state carries over from one piece of a record to
// the next (a file's lines), so a record may be scanned in pieces.
class TCsvQuoting {
public:
    // Scans from `p` up to a line end outside quotes (returned) or `end`.
    // `out` is given the bytes of the field as they go into it (text), the
    // opening quote of a field (openQuote: what the field held is dropped),
    // each line end inside quotes (lineEnd, after its bytes as text), and
    // the end of a field at a comma (fieldEnd, with whether it was quoted).
    template <class Out>
    const char* scan(const char* p, const char* end, Out& out)
    {
        while (p < end) {
            const char c = *p;
            if (m_quoted) {
                // The run up to the next quote or line end goes in as it is.
                const char* r = p;
                while (r < end && *r != '"' && *r != '\n' && *r != '\r')
                    ++r;
                if (r > p) {
                    out.text(p, size_t(r - p));
                    p = r;
                    continue;
                }
                if (c == '"') {
                    if (p + 1 < end && p[1] == '"') {
                        out.text(p, 1);
                        p += 2;
                    } else {
                        m_quoted = false;
                        ++p;
                    }
                    continue;
                }
                const size_t n = c == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
                out.text(p, n);
                out.lineEnd();
                p += n;
                continue;
            }
            if (c == '\n' || c == '\r')
                return p;
            if (c == ',') {
                out.fieldEnd(m_wasQuoted);
                m_wasQuoted = false;
                m_onlyBlanks = true;
                ++p;
                continue;
            }
            if (c == '"' && !m_wasQuoted && m_onlyBlanks) {
                out.openQuote();
                m_quoted = m_wasQuoted = true;
                ++p;
                continue;
            }
            if (!m_wasQuoted) {
                // The unquoted run up to the next separator, quote or line end.
                const char* r = p;
                while (r < end && *r != ',' && *r != '"' && *r != '\n' && *r != '\r') {
                    if (m_onlyBlanks && !isBlank(*r))
                        m_onlyBlanks = false;
                    ++r;
                }
                if (r == p) { // a quote inside the field
                    m_onlyBlanks = false;
                    ++r;
                }
                out.text(p, size_t(r - p));
                p = r;
                continue;
            }
            if (!isBlank(c))
                out.text(p, 1);
            ++p;
        }
        return end;
    }
    // A quoted field is open (the record goes on over the line end).
    bool quoted() const { return m_quoted; }
    // The field being read began with a quote.
    bool wasQuoted() const { return m_wasQuoted; }

private:
    bool m_quoted = false, m_wasQuoted = false, m_onlyBlanks = true;
};

// Reads the records of a text in UTF-8, one after the other, in one pass:
// a record is a physical line (CR LF, LF or a lone CR ends it), for comma-
// separated values the lines up to the end of the last quoted field. With a
// field list the record is split as it is read; without one it is only
// found. Nothing is copied but the fields asked for.
class TRecordReader {
public:
    TRecordReader(const char* begin, const char* end, TImportDelimiter delimiter, qint64 firstLine = 1)
        : m_p(begin), m_end(end), m_delimiter(delimiter), m_line(firstLine), m_recordLine(firstLine)
    {
    }

    // Drops `count` physical lines (quotes do not count there).
    void skipLines(qint64 count)
    {
        while (count-- > 0 && m_p < m_end) {
            while (m_p < m_end && *m_p != '\n' && *m_p != '\r')
                ++m_p;
            passLineEnd();
        }
    }

    // The next record; false at the end of the text. `fields` (when given)
    // receives the fields from index 0, `fieldCount` how many there are.
    bool next(std::vector<std::string>* fields, size_t& fieldCount)
    {
        if (m_p >= m_end)
            return false;
        m_recordBegin = m_p;
        m_recordLine = m_line;
        fieldCount = 0;
        if (m_delimiter == TImportDelimiter::Comma)
            readCsv(fields, fieldCount);
        else
            readLine(fields, fieldCount);
        return true;
    }

    // The raw text of the last record (line ends inside it included).
    std::string_view record() const { return {m_recordBegin, size_t(m_recordEnd - m_recordBegin)}; }
    bool recordIsEmpty() const { return m_recordEnd == m_recordBegin; }
    // The line (from 1) the last record began on.
    qint64 recordLine() const { return m_recordLine; }
    // Where the next record begins, and its line (from 1).
    const char* position() const { return m_p; }
    qint64 line() const { return m_line; }
    // The line of a double quote that the end of the text left open; 0 when
    // every quoted field was closed.
    qint64 openQuoteLine() const { return m_openQuoteLine; }

private:
    const char* m_p;
    const char* m_end;
    TImportDelimiter m_delimiter;
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
    const char* m_recordBegin = nullptr;
    const char* m_recordEnd = nullptr;
    qint64 m_openQuoteLine = 0;

    void passLineEnd()
    {
        if (m_p >= m_end)
            return;
        if (*m_p == '\r' && m_p + 1 < m_end && m_p[1] == '\n')
            m_p += 2;
        else
            ++m_p;
        ++m_line;
    }

    static std::string& field(std::vector<std::string>* fields, size_t index)
    {
        if (fields->size() <= index)
            fields->resize(index + 1);
        std::string& f = (*fields)[index];
        f.clear();
        return f;
    }

    // Tab and Space: the line split at TAB (and, for Space, at every run of
    // blanks of the trimmed line); every field but the last trimmed.
    void readLine(std::vector<std::string>* fields, size_t& count)
    {
        const char* b = m_p;
        while (m_p < m_end && *m_p != '\n' && *m_p != '\r')
            ++m_p;
        m_recordEnd = m_p;
        std::string_view line(b, size_t(m_p - b));
        passLineEnd();
        if (!fields)
            return;
        const bool space = m_delimiter == TImportDelimiter::Space;
        if (space)
            line = trimView(line);
        size_t start = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            const bool atEnd = i == line.size();
            if (!atEnd && line[i] != '\t' && !(space && line[i] == ' '))
                continue;
            const std::string_view piece = line.substr(start, i - start);
            field(fields, count++).assign(atEnd ? piece : trimView(piece));
            if (!atEnd && space && line[i] == ' ')
                while (i + 1 < line.size() && line[i + 1] == ' ')
                    ++i;
            start = i + 1;
        }
    }

    // Comma-separated values, by the quoting rule of TCsvQuoting; a record
    // ends at a line end outside quotes.
    void readCsv(std::vector<std::string>* fields, size_t& count)
    {
        struct Out {
            TRecordReader& r;
            std::vector<std::string>* fields;
            size_t& count;
            std::string* cur;
            qint64 quoteLine = 0;
            void text(const char* p, size_t n)
            {
                if (cur)
                    cur->append(p, n);
            }
            void openQuote()
            {
                if (cur)
                    cur->clear();
                quoteLine = r.m_line;
            }
            void lineEnd() { ++r.m_line; }
            // A field not quoted is trimmed.
            void finish(bool wasQuoted)
            {
                if (!cur)
                    return;
                if (!wasQuoted) {
                    const std::string_view t = trimView(*cur);
                    if (t.size() != cur->size())
                        *cur = std::string(t);
                }
                ++count;
            }
            void fieldEnd(bool wasQuoted)
            {
                finish(wasQuoted);
                if (cur)
                    cur = &field(fields, count);
            }
        } out{*this, fields, count, fields ? &field(fields, count) : nullptr};
        TCsvQuoting quoting;
        m_p = quoting.scan(m_p, m_end, out);
        m_recordEnd = m_p;
        if (m_p >= m_end && quoting.quoted())
            m_openQuoteLine = out.quoteLine;
        out.finish(quoting.wasQuoted());
        passLineEnd();
    }
};

// Puts an imported field into its cell: the single-line rule and the limit
// of the cell, then the user's decimal separator for numbers outside text
// columns. Most fields need none of these and go in as they are.
void putCell(TDataPage& page, int row, int col, const std::string& field, bool textColumn,
             TImportedCellRules& rules)
{
    const bool breaks = rules.NeedsSingleLine(field);
    const bool tooLong = rules.MayBeTooLong(col, field);
    const bool convert = !textColumn && rules.MayTakeLocaleSeparator(field);
    if (!breaks && !convert && !tooLong) {
        page.SetCellUtf8(row, col, field);
        return;
    }
    QString text = plat::TextFromUtf8(field.data(), qsizetype(field.size()));
    if (breaks)
        text = SingleLineCellText(text);
    if (tooLong)
        text = HoldToCellLimit(page, row, col, text, &rules.Cut);
    if (!textColumn)
        text = DotToLocaleNumber(text);
    page.SetCell(row, col, text);
}

std::vector<bool> textColumns(const TDataPage& page)
{
    std::vector<bool> text(size_t(page.ColCount()));
    for (int c = 0; c < page.ColCount(); ++c)
        text[size_t(c)] = IsTextColumn(page.Type, c);
    return text;
}

} // namespace

QStringList SplitImportLine(const QString& line, TImportDelimiter delimiter)
{
    const QByteArray utf8 = line.toUtf8();
    TRecordReader reader(utf8.constData(), utf8.constData() + utf8.size(), delimiter);
    std::vector<std::string> fields;
    size_t count = 0;
    QStringList out;
    if (!reader.next(&fields, count))
        return {QString()};
    for (size_t i = 0; i < count; ++i)
        out << plat::TextFromUtf8(fields[i].data(), qsizetype(fields[i].size()));
    return out;
}

QStringList JoinQuotedLines(const QStringList& lines)
{
    QByteArray utf8;
    for (const QString& l : lines) {
        utf8 += l.toUtf8();
        utf8 += "\r\n";
    }
    TRecordReader reader(utf8.constData(), utf8.constData() + utf8.size(), TImportDelimiter::Comma);
    QStringList records;
    size_t count = 0;
    while (reader.next(nullptr, count)) {
        std::string_view r = reader.record();
        // A record left open ran over the line end added after the last line.
        if (reader.openQuoteLine() > 0 && r.size() >= 2 && r.substr(r.size() - 2) == "\r\n")
            r.remove_suffix(2);
        records << plat::TextFromUtf8(r.data(), qsizetype(r.size()));
    }
    return records;
}

bool IsTextColumn(int pageType, int col)
{
    return !PageNumberColumn(pageType, col);
}

QString ImportedCellText(int pageType, int col, const QString& field)
{
    const QString text = HoldsLineBreaks(field) ? SingleLineCellText(field) : field;
    return IsTextColumn(pageType, col) ? text : DotToLocaleNumber(text);
}

std::vector<int> DefaultTextColumnMap(int columns)
{
    std::vector<int> map(size_t(std::max(columns, 0)));
    for (size_t c = 0; c < map.size(); ++c)
        map[c] = int(c) + 1;
    return map;
}

namespace {

// The text import reads its files through the data file's line reader: the
// same codings (UTF-8, Windows-1252, UTF-16 by its byte-order mark), line
// ends and refusals (a NUL byte, a line past the bound, broken UTF-16), each
// naming the file and its line.
TTextLineRules importLineRules() { return TTextLineRules{QStringLiteral("a delimited text file")}; }

// A line of the file as UTF-8: an ASCII line as it lies in the reader's
// block, any other decoded by the file's coding into `scratch`.
std::string_view utf8Line(const TDataLineSource& source, const char* p, std::size_t n, std::string& scratch)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (std::uint8_t(p[i]) >= 0x80) {
            scratch = source.decode(p, n).toStdString();
            return scratch;
        }
    }
    return {p, n};
}

// The fields a comma-separated record begins, counted by the quoting rule
// as its lines are read.
struct TCsvFieldCount {
    std::size_t fields = 1;
    void text(const char*, std::size_t) {}
    void openQuote() {}
    void lineEnd() {}
    void fieldEnd(bool) { ++fields; }
};

} // namespace

bool ReadImportText(const QString& fileName, QByteArray& utf8, QString& error)
{
    utf8.clear();
    try {
        TDataLineSource source(fileName, importLineRules());
        std::string scratch;
        const char* p = nullptr;
        std::size_t n = 0;
        std::ptrdiff_t moved = 0;
        while (source.next(nullptr, p, n, moved)) {
            const std::string_view line = utf8Line(source, p, n, scratch);
            utf8.append(line.data(), qsizetype(line.size()));
            utf8.append('\n');
        }
        return true;
    } catch (const std::exception& e) {
        utf8.clear();
        error = QString::fromUtf8(e.what());
        return false;
    }
}

namespace {

// The records of a text in memory (UTF-8), after the skipped lines.
class TMemoryRecords {
public:
    static constexpr bool kMayChange = false;
    TMemoryRecords(const char* begin, const char* end, TImportDelimiter delimiter, int skip)
        : m_begin(begin), m_end(end), m_delimiter(delimiter), m_skip(std::max(skip, 0))
    {
    }
    // Begins a pass over the records (the import makes two).
    bool start(QString&)
    {
        m_reader.emplace(m_begin, m_end, m_delimiter);
        m_reader->skipLines(m_skip);
        return true;
    }
    bool next(std::vector<std::string>* fields, size_t& count) { return m_reader->next(fields, count); }
    bool recordIsEmpty() const { return m_reader->recordIsEmpty(); }
    qint64 openQuoteLine() const { return m_reader->openQuoteLine(); }
    // Text in memory does not change under the reader.
    bool failed(QString&) const { return false; }

private:
    const char* m_begin;
    const char* m_end;
    TImportDelimiter m_delimiter;
    int m_skip;
    std::optional<TRecordReader> m_reader;
};

// The records of a text file, read line by line through the data file's
// line reader, after the skipped lines: one record a line, for comma-
// separated values the lines up to the end of the last quoted field. The
// import reads the file twice (a count, then the cells): the second reading
// must find the file as the first one opened it, so a file that another
// program shortens or rewrites between or during the readings ends the
// import with a message instead of mixing two texts. A last line without
// its line end that holds fewer fields than the record before it (TAB or
// comma delimited, where every row carries its separators) is the end of a
// file cut short: refused in the first reading, naming the line.
class TLineRecords {
public:
    static constexpr bool kMayChange = true;
    TLineRecords(const QString& fileName, TImportDelimiter delimiter, int skip)
        : m_fileName(fileName), m_delimiter(delimiter), m_skip(std::max(skip, 0))
    {
    }
    bool start(QString& error)
    {
        ++m_pass;
        m_source.reset();
        m_error.clear();
        m_openQuoteLine = 0;
        m_lastFields = 0;
        try {
            m_source = std::make_unique<TDataLineSource>(m_fileName, importLineRules());
            if (m_pass == 1) {
                m_size = m_source->openedSize();
                m_modifiedNs = m_source->openedModifiedNs();
            } else if (m_source->openedSize() != m_size || m_source->openedModifiedNs() != m_modifiedNs) {
                throw std::runtime_error(QStringLiteral("The file \"%1\" changed while it was read (another program "
                                                        "shortened or rewrote it); nothing was imported.")
                                             .arg(m_fileName)
                                             .toStdString());
            }
            const char* p = nullptr;
            std::size_t n = 0;
            std::ptrdiff_t moved = 0;
            for (int i = 0; i < m_skip && m_source->next(nullptr, p, n, moved); ++i) {
            }
        } catch (const std::exception& e) {
            m_source.reset();
            error = m_error = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }
    bool next(std::vector<std::string>* fields, size_t& count)
    {
        count = 0;
        if (!m_source || !m_error.isEmpty())
            return false;
        try {
            return read(fields, count);
        } catch (const std::exception& e) {
            m_source.reset();
            m_error = QString::fromUtf8(e.what());
            return false;
        }
    }
    bool recordIsEmpty() const { return m_empty; }
    qint64 openQuoteLine() const { return m_openQuoteLine; }
    bool failed(QString& error) const
    {
        if (m_error.isEmpty())
            return false;
        error = m_error;
        return true;
    }

private:
    bool read(std::vector<std::string>* fields, size_t& count)
    {
        const char* p = nullptr;
        std::size_t n = 0;
        std::ptrdiff_t moved = 0;
        if (!m_source->next(nullptr, p, n, moved))
            return false;
        const int first = m_source->lineNumber();
        std::string_view record = utf8Line(*m_source, p, n, m_scratch);
        m_empty = record.empty();
        std::size_t fieldCount = 0;
        if (m_delimiter == TImportDelimiter::Comma) {
            TCsvQuoting quoting;
            TCsvFieldCount state;
            quoting.scan(record.data(), record.data() + record.size(), state);
            if (quoting.quoted()) {
                // A quoted field goes on over the line end: the record is
                // gathered (its line ends as LF) up to the closing quote.
                m_record.assign(record);
                while (quoting.quoted()) {
                    if (!m_source->next(nullptr, p, n, moved)) {
                        m_openQuoteLine = first;
                        break;
                    }
                    const std::string_view line = utf8Line(*m_source, p, n, m_scratch);
                    m_record += '\n';
                    m_record.append(line);
                    quoting.scan(line.data(), line.data() + line.size(), state);
                }
                record = m_record;
            }
            fieldCount = state.fields;
        } else if (m_delimiter == TImportDelimiter::Tab) {
            fieldCount = 1 + std::size_t(std::count(record.begin(), record.end(), '\t'));
        }
        if (m_pass == 1 && m_source->endsWithoutLineEnd() && m_openQuoteLine == 0 && !m_empty &&
            fieldCount < m_lastFields)
            throw std::runtime_error(
                QStringLiteral("The text file \"%1\" ends in the middle of line %2: that line has no line end and "
                               "holds %3 field(s) where the record before it holds %4 (\"%5\"); the file was cut "
                               "short (or is still being written); nothing was imported.")
                    .arg(m_fileName)
                    .arg(m_source->lineNumber())
                    .arg(qulonglong(fieldCount))
                    .arg(qulonglong(m_lastFields))
                    .arg(QuoteLineStart(plat::TextFromUtf8(record.data(), qsizetype(std::min<std::size_t>(record.size(), 400)))))
                    .toStdString());
        if (!m_empty && fieldCount > 0)
            m_lastFields = fieldCount;
        if (fields) {
            TRecordReader reader(record.data(), record.data() + record.size(), m_delimiter, first);
            if (!reader.next(fields, count))
                count = 0;
        }
        return true;
    }

    QString m_fileName;
    TImportDelimiter m_delimiter;
    int m_skip;
    int m_pass = 0;
    std::unique_ptr<TDataLineSource> m_source;
    qint64 m_size = 0;
    qint64 m_modifiedNs = 0;
    std::string m_scratch;
    std::string m_record;
    bool m_empty = false;
    qint64 m_openQuoteLine = 0;
    std::size_t m_lastFields = 0;
    QString m_error;
};

// Imports the records of a source (text in memory, or a file read in
// blocks): a first pass counts them, which also finds a quote that is never
// closed, before anything of the page changes; the second fills the page.
template <class Records>
bool importRecords(TDataPage& page, Records& source, const QString& fileName, TImportDelimiter delimiter,
                   const std::vector<int>& columnMap, int startRow, const TRowCountQuestion& ask, int& imported,
                   QString& error)
{
    (void)delimiter;
    imported = 0;
    error.clear();
    qint64 count = 0;
    {
        if (!source.start(error))
            return false;
        size_t fields = 0;
        while (source.next(nullptr, fields))
            ++count;
        if (source.failed(error))
            return false;
        if (source.openQuoteLine() > 0) {
            error = QStringLiteral("[%1] - the double quote on line %2 opens a field that is never closed; nothing "
                                   "was imported.")
                        .arg(fileName)
                        .arg(source.openQuoteLine());
            return false;
        }
    }
    const int s = std::max(startRow, 1);
    const int cols = std::min(page.ColCount(), int(columnMap.size()));
    std::optional<TPageRestore> before;
    if constexpr (Records::kMayChange) {
        std::vector<int> filled;
        for (int c = 0; c < cols; ++c)
            if (columnMap[size_t(c)] >= 1)
                filled.push_back(c);
        before.emplace(page, s, count, std::move(filled));
    }
    if (double(page.RowCount()) < double(s) + double(count)) {
        const double rows = double(count) + 1 + s;
        switch (CheckImportRowCount(rows, ask)) {
        case TImportRowCheck::TooMany:
            error = TooManyImportRowsText(fileName, rows);
            return false;
        case TImportRowCheck::Declined:
            return false;
        case TImportRowCheck::Go:
            break;
        }
        page.SetRowCount(int(rows));
    }
    page.ReserveRows(int(std::min<qint64>(page.RowCount(), qint64(s) + count)));
    const std::vector<bool> text = textColumns(page);
    TImportedCellRules rules(page);
    if (!source.start(error)) {
        if (before)
            before->Restore(page, 0);
        return false;
    }
    std::vector<std::string> fields;
    size_t n = 0;
    int row = s;
    while (source.next(&fields, n)) {
        if (source.recordIsEmpty())
            continue;
        // More records than counted: the text is no longer the one counted,
        // which the source finds as it reads on.
        if (imported >= count)
            continue;
        for (int c = 0; c < cols; ++c) {
            const int k = columnMap[size_t(c)];
            if (k >= 1 && size_t(k) <= n)
                putCell(page, row, c, fields[size_t(k) - 1], text[size_t(c)], rules);
        }
        ++row;
        ++imported;
    }
    if (source.failed(error)) {
        if (before)
            before->Restore(page, imported);
        imported = 0;
        return false;
    }
    WarnCutCells(fileName, rules.Cut);
    return true;
}

} // namespace

bool ImportTextBytes(TDataPage& page, const QByteArray& utf8, const QString& fileName, int skip,
                     TImportDelimiter delimiter, const std::vector<int>& columnMap, int startRow,
                     const TRowCountQuestion& ask, int& imported, QString& error)
{
    TMemoryRecords records(utf8.constData(), utf8.constData() + utf8.size(), delimiter, skip);
    return importRecords(page, records, fileName, delimiter, columnMap, startRow, ask, imported, error);
}

int ImportTextLines(TDataPage& page, QStringList lines, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow, QString* error, const TRowCountQuestion& ask)
{
    QByteArray utf8;
    for (const QString& l : std::as_const(lines)) {
        utf8 += l.toUtf8();
        utf8 += '\n';
    }
    int imported = 0;
    QString why;
    if (!ImportTextBytes(page, utf8, QStringLiteral("lines"), skip, delimiter, columnMap, startRow, ask, imported,
                         why)) {
        if (error)
            *error = why;
        return 0;
    }
    return imported;
}

bool ImportTextFile(TDataPage& page, const QString& fileName, int skip, TImportDelimiter delimiter,
                    const std::vector<int>& columnMap, int startRow, int& imported, QString& error,
                    const TRowCountQuestion& ask)
{
    imported = 0;
    TLineRecords records(fileName, delimiter, skip);
    return importRecords(page, records, fileName, delimiter, columnMap, startRow, ask, imported, error);
}

QStringList PreviewTextLines(const QString& fileName, int skip, int count)
{
    skip = std::max(skip, 0);
    count = std::max(count, 0);
    // Only the lines shown are read (the line reader reads a block at a
    // time); a long line is shown cut: the preview is a look at the
    // columns, not the whole record.
    constexpr qsizetype kPreviewLineChars = 4096;
    constexpr std::size_t kPreviewLineBytes = 4 * std::size_t(kPreviewLineChars);
    QStringList lines;
    try {
        TDataLineSource source(fileName, importLineRules());
        const char* p = nullptr;
        std::size_t n = 0;
        std::ptrdiff_t moved = 0;
        for (int line = 0; lines.size() < count && source.next(nullptr, p, n, moved); ++line) {
            if (line < skip)
                continue;
            std::size_t take = n;
            if (take > kPreviewLineBytes) {
                // Cut before a character of several bytes the bound splits.
                take = kPreviewLineBytes;
                while (take > kPreviewLineBytes - 3 && (std::uint8_t(p[take]) & 0xC0) == 0x80)
                    --take;
            }
            QString text = source.decode(p, take);
            if (text.size() > kPreviewLineChars)
                text.truncate(kPreviewLineChars);
            lines << text;
        }
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what())};
    }
    return lines;
}
