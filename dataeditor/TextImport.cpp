#include "dataeditor/TextImport.h"

#include "dataeditor/DataFileText.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/XLExport.h"
#include "foundation/NumberText.h"
#include "platform/FileBlocks.h"
#include "platform/FileRead.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

    // Comma-separated values. A double quote opens a quoted field only where
    // a field begins (blanks before it aside); inside, "" stands for one
    // quote and a lone quote closes the field; what follows the closing quote
    // up to the next comma is added without its blanks. A quote anywhere
    // else is an ordinary character.
    void readCsv(std::vector<std::string>* fields, size_t& count)
    {
        std::string* cur = fields ? &field(fields, count) : nullptr;
        bool quoted = false, wasQuoted = false, onlyBlanks = true;
        qint64 quoteLine = 0;
        auto finish = [&] {
            if (cur) {
                if (!wasQuoted) {
                    const std::string_view t = trimView(*cur);
                    if (t.size() != cur->size())
                        *cur = std::string(t);
                }
                ++count;
            }
        };
        for (;;) {
            if (m_p >= m_end) {
                if (quoted)
                    m_openQuoteLine = quoteLine;
                m_recordEnd = m_p;
                finish();
                return;
            }
            const char c = *m_p;
            if (quoted) {
                // The run up to the next quote or line end goes in as it is.
                const char* r = m_p;
                while (r < m_end && *r != '"' && *r != '\n' && *r != '\r')
                    ++r;
                if (r > m_p) {
                    if (cur)
                        cur->append(m_p, size_t(r - m_p));
                    m_p = r;
                    continue;
                }
                if (c == '"') {
                    if (m_p + 1 < m_end && m_p[1] == '"') {
                        if (cur)
                            cur->push_back('"');
                        m_p += 2;
                    } else {
                        quoted = false;
                        ++m_p;
                    }
                    continue;
                }
                // A line end inside the quotes belongs to the field.
                const char* b = m_p;
                passLineEnd();
                if (cur)
                    cur->append(b, size_t(m_p - b));
                continue;
            }
            if (c == '\n' || c == '\r') {
                m_recordEnd = m_p;
                finish();
                passLineEnd();
                return;
            }
            if (c == ',') {
                finish();
                if (fields)
                    cur = &field(fields, count);
                wasQuoted = false;
                onlyBlanks = true;
                ++m_p;
                continue;
            }
            if (c == '"' && !wasQuoted && onlyBlanks) {
                if (cur)
                    cur->clear();
                quoted = wasQuoted = true;
                quoteLine = m_line;
                ++m_p;
                continue;
            }
            if (!wasQuoted) {
                // The unquoted run up to the next separator, quote or line end.
                const char* r = m_p;
                while (r < m_end && *r != ',' && *r != '"' && *r != '\n' && *r != '\r') {
                    if (onlyBlanks && !isBlank(*r))
                        onlyBlanks = false;
                    ++r;
                }
                if (r == m_p) { // a quote inside the field
                    onlyBlanks = false;
                    ++r;
                }
                if (cur)
                    cur->append(m_p, size_t(r - m_p));
                m_p = r;
                continue;
            }
            if (cur && !isBlank(c))
                cur->push_back(c);
            ++m_p;
        }
    }
};

bool validUtf8(const char* begin, const char* stop)
{
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* end = reinterpret_cast<const unsigned char*>(stop);
    while (p < end) {
        // Eight ASCII bytes at a time.
        if (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned int cp = 0;
        if ((*p & 0xE0) == 0xC0) {
            more = 1;
            cp = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            more = 2;
            cp = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            more = 3;
            cp = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const unsigned int least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        p += more + 1;
    }
    return true;
}

bool validUtf8(const QByteArray& bytes) { return validUtf8(bytes.constData(), bytes.constData() + bytes.size()); }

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

QString unableToRead(const QString& fileName, const QFile& f)
{
    return QStringLiteral("Unable to read [") + fileName + QStringLiteral("] - ") + f.errorString();
}

} // namespace

bool ReadImportText(const QString& fileName, QByteArray& utf8, QString& error)
{
    utf8.clear();
    QFile f(fileName);
    if (QString why; !plat::OpenRegularFile(f, &why)) {
        error = f.error() == QFileDevice::NoError ? why : unableToRead(fileName, f);
        return false;
    }
    QByteArray bytes;
    if (QString why; !plat::ReadOpenedFile(f, fileName, bytes, plat::kDataFileRead, &why)) {
        error = f.error() == QFileDevice::NoError ? why : unableToRead(fileName, f);
        return false;
    }
    f.close();
    return DecodeImportText(fileName, std::move(bytes), utf8, error);
}

bool DecodeImportText(const QString& fileName, QByteArray bytes, QByteArray& utf8, QString& error)
{
    utf8.clear();
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    if (le || be) {
        // An odd byte at the end is half a character: the file is cut or not
        // UTF-16 at all.
        if (bytes.size() % 2 != 0) {
            error = QStringLiteral("[") + fileName +
                    QStringLiteral("] - the file begins as UTF-16 text but ends in half a character (an odd number "
                                   "of bytes); nothing was imported.");
            return false;
        }
        // The platform's decoder marks a lone surrogate (half of a pair,
        // which would come out as "?") as a problem.
        QString problem;
        const QString text = plat::DecodeText(bytes, &problem);
        if (!problem.isEmpty() || text.contains(QChar(0))) {
            error = QStringLiteral("[") + fileName +
                    QStringLiteral("] - the file begins as UTF-16 text but does not decode as such; nothing was "
                                   "imported.");
            return false;
        }
        bytes.clear();
        utf8 = text.toUtf8();
        return true;
    }
    if (bytes.contains('\0')) {
        error = QStringLiteral("[") + fileName +
                QStringLiteral("] - the file holds NUL characters: it is not a text file, or UTF-16 text without a "
                               "byte-order mark (save it as UTF-8 or ANSI text); nothing was imported.");
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        if (validUtf8(bytes)) {
            utf8 = std::move(bytes);
            return true;
        }
        // Damaged UTF-8: decoded with replacement characters (the file's
        // mark is gone; a U+FEFF after it is the text's).
        utf8 = plat::TextFromUtf8(bytes.constData(), bytes.size()).toUtf8();
        return true;
    }
    if (validUtf8(bytes))
        utf8 = std::move(bytes);
    else
        utf8 = plat::FromWindows1252(bytes).toUtf8();
    return true;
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

// The records of a plain UTF-8 text file (ASCII included) read in blocks,
// after the skipped lines. The first pass also checks that the text is
// plain (no byte-order mark, no NUL, valid UTF-8) and notes a fingerprint of
// every block; the second pass must read the same blocks again, so a file
// that another program shortens or rewrites between or during the passes
// ends the import with a message instead of mixing two texts.
class TFileRecords {
public:
    // Another program may change the file between the two passes.
    static constexpr bool kMayChange = true;
    TFileRecords(const QString& fileName, TImportDelimiter delimiter, int skip)
        : m_fileName(fileName), m_delimiter(delimiter), m_skip(std::max(skip, 0))
    {
    }
    bool start(QString& error)
    {
        ++m_pass;
        m_reader.reset();
        m_error.clear();
        const bool first = m_pass == 1;
        if (first)
            m_prints.clear();
        if (!m_file.open(m_fileName, plat::kDataFileRead, first ? &m_prints : nullptr, first ? nullptr : &m_prints)) {
            error = m_error = m_file.errorString();
            return false;
        }
        if (first) {
            const QByteArrayView head(m_file.begin(), std::min<qsizetype>(m_file.end() - m_file.begin(), 3));
            if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") || head.startsWith("\xEF\xBB\xBF")) {
                m_notPlain = true;
                return false;
            }
        }
        m_checked = 0;
        m_skipLeft = m_skip;
        m_reader.emplace(m_file.begin(), m_file.end(), m_delimiter);
        return true;
    }
    bool next(std::vector<std::string>* fields, size_t& count)
    {
        if (!m_error.isEmpty() || m_notPlain || !m_reader)
            return false;
        for (;;) {
            const char* end = m_file.end();
            // The skipped lines, each whole in the window before it is passed.
            bool refilled = false;
            while (m_skipLeft > 0 && !refilled) {
                const char* at = m_reader->position();
                const qint64 line = m_reader->line();
                if (at >= end && m_file.atEnd()) {
                    m_skipLeft = 0;
                    break;
                }
                m_reader->skipLines(1);
                if (m_reader->position() >= end && !m_file.atEnd()) {
                    if (!refill(at, line))
                        return false;
                    refilled = true;
                } else {
                    --m_skipLeft;
                }
            }
            if (refilled)
                continue;
            const char* at = m_reader->position();
            const qint64 line = m_reader->line();
            const bool got = m_reader->next(fields, count);
            // A record is whole when something follows it in the window, or
            // the window holds the end of the file.
            if (m_file.atEnd()) {
                if (!got)
                    return finish();
                return true;
            }
            if (got && m_reader->position() < end)
                return true;
            if (!refill(at, line))
                return false;
        }
    }
    bool recordIsEmpty() const { return m_reader->recordIsEmpty(); }
    qint64 openQuoteLine() const { return m_reader ? m_reader->openQuoteLine() : 0; }
    bool failed(QString& error) const
    {
        if (m_error.isEmpty())
            return m_notPlain;
        error = m_error;
        return true;
    }
    // The first pass found a text that is not plain UTF-8: it is to be
    // decoded whole instead.
    bool notPlain() const { return m_notPlain; }

private:
    // Checks (first pass) the bytes that are about to be let go of, then
    // keeps the window from `at` on (a record that began on `line`) and
    // reads on.
    bool refill(const char* at, qint64 line)
    {
        if (!checkPlain(at))
            return false;
        if (!m_file.readMore(at) && m_file.failed()) {
            m_error = m_file.errorString();
            return false;
        }
        // The window now begins at `at`, checked up to there.
        m_checked = 0;
        m_reader.emplace(m_file.begin(), m_file.end(), m_delimiter, line);
        return true;
    }
    // At the end of the file: the rest of the window is checked too.
    bool finish()
    {
        checkPlain(m_file.end());
        return false;
    }
    // The window from the last checked byte up to `upTo` (a line start, or
    // the end of the file), in the first pass.
    bool checkPlain(const char* upTo)
    {
        if (m_pass != 1 || m_notPlain)
            return !m_notPlain;
        const char* from = m_file.begin() + m_checked;
        if (upTo > from && (std::memchr(from, '\0', size_t(upTo - from)) || !validUtf8(from, upTo)))
            m_notPlain = true;
        m_checked = upTo - m_file.begin();
        return !m_notPlain;
    }

    QString m_fileName;
    TImportDelimiter m_delimiter;
    int m_skip;
    int m_pass = 0;
    // A megabyte at a time: the window costs little beside the page.
    plat::FileBlockReader m_file{qint64(1) << 20};
    std::vector<quint64> m_prints;
    std::optional<TRecordReader> m_reader;
    qsizetype m_checked = 0; // bytes of the window checked (first pass)
    int m_skipLeft = 0;
    bool m_notPlain = false;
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
    {
        // Plain UTF-8 (ASCII included) is read in blocks, twice (a count,
        // then the cells), holding a few megabytes of the file at a time;
        // every other file is decoded whole first. A file that cannot be
        // opened is reported by the whole read.
        QFile probe(fileName);
        if (plat::OpenRegularFile(probe)) {
            probe.close();
            TFileRecords records(fileName, delimiter, skip);
            if (importRecords(page, records, fileName, delimiter, columnMap, startRow, ask, imported, error))
                return true;
            if (!records.notPlain())
                return false;
            error.clear();
        }
    }
    QByteArray utf8;
    if (!ReadImportText(fileName, utf8, error))
        return false;
    return ImportTextBytes(page, utf8, fileName, skip, delimiter, columnMap, startRow, ask, imported, error);
}

QStringList PreviewTextLines(const QString& fileName, int skip, int count)
{
    skip = std::max(skip, 0);
    count = std::max(count, 0);
    QFile f(fileName);
    if (QString why; !plat::OpenRegularFile(f, &why))
        return {f.error() == QFileDevice::NoError ? why : unableToRead(fileName, f)};
    // Only as much of the file is read as the preview shows: blocks of
    // doubling size until the lines after the skipped ones are complete,
    // never more than the preview's bound. A part read is decoded up to its
    // last whole line (8-bit text) or code unit (UTF-16), so a character
    // split by the block's end is not shown as two.
    constexpr qint64 kPreviewBytes = 4 * 1024 * 1024;
    QByteArray head;
    for (qint64 block = 64 * 1024;; block = std::min<qint64>(block * 2, kPreviewBytes - head.size())) {
        const QByteArray more = f.read(block);
        if (f.error() != QFileDevice::NoError)
            return {unableToRead(fileName, f)};
        head += more;
        const bool whole = more.isEmpty() || f.atEnd();
        // At the bound the lines read so far are all the preview shows.
        const bool bounded = !whole && head.size() >= kPreviewBytes;
        QByteArray part = head;
        if (!whole) {
            if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
                part.truncate(part.size() & ~qsizetype(1));
                // A lone high surrogate at the end waits for the next block.
                const uchar hi = uchar(head.startsWith("\xFF\xFE") ? part.at(part.size() - 1) : part.at(part.size() - 2));
                if (part.size() >= 4 && hi >= 0xD8 && hi <= 0xDB)
                    part.chop(2);
            } else {
                const qsizetype lf = part.lastIndexOf('\n'), cr = part.lastIndexOf('\r');
                if (std::max(lf, cr) >= 0 || !bounded) {
                    part.truncate(std::max(lf, cr) + 1);
                } else {
                    // One line longer than the bound: cut before a character
                    // the bound may have split.
                    qsizetype cut = part.size();
                    while (cut > 0 && (uchar(part.at(cut - 1)) & 0xC0) == 0x80 && part.size() - cut < 3)
                        --cut;
                    if (cut > 0 && uchar(part.at(cut - 1)) >= 0xC0)
                        --cut;
                    part.truncate(cut);
                }
            }
        }
        QByteArray utf8;
        QString error;
        if (!DecodeImportText(fileName, std::move(part), utf8, error))
            return {error};
        QStringList lines = plat::SplitLines(plat::TextFromUtf8(utf8.constData(), utf8.size()));
        // One line more than shown: the last one read may be cut.
        if (whole || bounded || lines.size() > qsizetype(skip) + count) {
            lines = lines.mid(std::min<qsizetype>(skip, lines.size()), count);
            // A line without end (a file with no line breaks) is shown cut:
            // the preview is a look at the columns, not the whole record.
            constexpr qsizetype kPreviewLineChars = 4096;
            for (QString& line : lines)
                if (line.size() > kPreviewLineChars)
                    line.truncate(kPreviewLineChars);
            return lines;
        }
    }
}
