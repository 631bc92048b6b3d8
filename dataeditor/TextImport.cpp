#include "dataeditor/TextImport.h"

#include "dataeditor/DataPage.h"
#include "dataeditor/XLExport.h"
#include "foundation/NumberText.h"
#include "platform/FileRead.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    TRecordReader(const char* begin, const char* end, TImportDelimiter delimiter)
        : m_p(begin), m_end(end), m_delimiter(delimiter)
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
    // Where the next record begins.
    const char* position() const { return m_p; }
    // The line of a double quote that the end of the text left open; 0 when
    // every quoted field was closed.
    qint64 openQuoteLine() const { return m_openQuoteLine; }

private:
    const char* m_p;
    const char* m_end;
    TImportDelimiter m_delimiter;
    const char* m_recordBegin = nullptr;
    const char* m_recordEnd = nullptr;
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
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

bool validUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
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

// What an imported field needs before it goes into its cell: the
// single-line rule (TAB, CR, LF or the text terminator) or the length limit
// of its cell (a field of no more bytes than the limit has no more
// characters either).
struct TCellRules {
    explicit TCellRules(const TDataPage& page) : terminator(TextTerminatorSetting().toStdString())
    {
        if (terminator == " ")
            terminator.clear(); // a blank cannot be kept out of texts
        stops = "\t\r\n";
        if (!terminator.empty())
            stops += terminator[0];
        for (int c = 0; c < page.ColCount(); ++c)
            limits.push_back(CellLengthLimit(page.Type, c));
    }
    std::string terminator; // UTF-8
    std::string stops;      // TAB, CR, LF and the terminator's first byte
    std::vector<int> limits;
    QStringList cut;
    // One pass over the field for most fields.
    bool needsRule(const std::string& s) const
    {
        if (s.find_first_of(stops) == std::string::npos)
            return false;
        return terminator.size() <= 1 || s.find_first_of("\t\r\n") != std::string::npos ||
               s.find(terminator) != std::string::npos;
    }
};

// Puts an imported field into its cell: the single-line rule and the limit
// of the cell, then the user's decimal separator for numbers outside text
// columns. Most fields need none of these and go in as they are.
void putCell(TDataPage& page, int row, int col, const std::string& field, bool textColumn, bool localeUsesDot,
             TCellRules& rules)
{
    const bool breaks = rules.needsRule(field);
    const bool tooLong = field.size() > size_t(rules.limits[size_t(col)]);
    const bool convert = !textColumn && !localeUsesDot && field.find_first_of(".,") != std::string::npos;
    if (!breaks && !convert && !tooLong) {
        page.SetCellUtf8(row, col, field);
        return;
    }
    QString text = QString::fromUtf8(field.data(), qsizetype(field.size()));
    if (breaks)
        text = SingleLineCellText(text);
    if (tooLong)
        text = HoldToCellLimit(page, row, col, text, &rules.cut);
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
        out << QString::fromUtf8(fields[i].data(), qsizetype(fields[i].size()));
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
        records << QString::fromUtf8(r.data(), qsizetype(r.size()));
    }
    return records;
}

bool IsTextColumn(int pageType, int col)
{
    const QString prefix = PagePrefix(pageType);
    // The keyword of a lithology row is text as well as its contact and
    // description; the multi-interval values are numbers.
    if (prefix == QLatin1String("LTH"))
        return col >= 2 && col <= 4;
    if (prefix == QLatin1String("MHS"))
        return false;
    const std::vector<int> cols = SheetTextColumns(prefix, col + 1);
    return std::find(cols.begin(), cols.end(), col + 1) != cols.end();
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
    if (!f.open(QIODevice::ReadOnly)) {
        error = unableToRead(fileName, f);
        return false;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        error = unableToRead(fileName, f);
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
        QStringDecoder dec(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
        const QString text = dec.decode(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
        // A lone surrogate (half of a pair) is no character either: it would
        // come out as "?".
        bool loneSurrogate = false;
        for (qsizetype i = 0; i < text.size() && !loneSurrogate; ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate()) {
                if (i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    ++i;
                else
                    loneSurrogate = true;
            } else if (c.isLowSurrogate()) {
                loneSurrogate = true;
            }
        }
        if (dec.hasError() || loneSurrogate || text.contains(QChar(0))) {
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
        // Damaged UTF-8: decoded with replacement characters.
        utf8 = QString::fromUtf8(bytes).toUtf8();
        return true;
    }
    if (validUtf8(bytes))
        utf8 = std::move(bytes);
    else
        utf8 = plat::FromWindows1252(bytes).toUtf8();
    return true;
}

namespace {

// Imports the records of [begin, end). A text mapped from its file is let go
// of behind the reader as it goes: the file's pages are not all held while
// the page fills.
bool importRecords(TDataPage& page, const char* begin, const char* end, bool mappedFile, const QString& fileName,
                   int skip, TImportDelimiter delimiter, const std::vector<int>& columnMap, int startRow,
                   const TRowCountQuestion& ask, int& imported, QString& error)
{
    imported = 0;
    error.clear();
    constexpr qint64 kForgetStep = 4 << 20;
    const char* kept = begin;
    const auto forgetPassed = [&](const TRecordReader& reader) {
        if (mappedFile && reader.position() - kept >= kForgetStep) {
            plat::ForgetMappedPages(begin, reader.position());
            kept = reader.position();
        }
    };
    // First the records are only counted, which also finds a quote that is
    // never closed, before anything of the page changes.
    qint64 count = 0;
    {
        TRecordReader reader(begin, end, delimiter);
        reader.skipLines(std::max(skip, 0));
        size_t fields = 0;
        while (reader.next(nullptr, fields)) {
            ++count;
            forgetPassed(reader);
        }
        if (reader.openQuoteLine() > 0) {
            error = QStringLiteral("[%1] - the double quote on line %2 opens a field that is never closed; nothing "
                                   "was imported.")
                        .arg(fileName)
                        .arg(reader.openQuoteLine());
            return false;
        }
    }
    const int s = std::max(startRow, 1);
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
    const std::vector<bool> text = textColumns(page);
    const bool dot = LocaleUsesDot();
    const int cols = std::min(page.ColCount(), int(columnMap.size()));
    TCellRules rules(page);
    kept = begin;
    TRecordReader reader(begin, end, delimiter);
    reader.skipLines(std::max(skip, 0));
    std::vector<std::string> fields;
    size_t n = 0;
    int row = s;
    while (reader.next(&fields, n)) {
        if (reader.recordIsEmpty())
            continue;
        for (int c = 0; c < cols; ++c) {
            const int k = columnMap[size_t(c)];
            if (k >= 1 && size_t(k) <= n)
                putCell(page, row, c, fields[size_t(k) - 1], text[size_t(c)], dot, rules);
        }
        ++row;
        ++imported;
        forgetPassed(reader);
    }
    WarnCutCells(fileName, rules.cut);
    return true;
}

} // namespace

bool ImportTextBytes(TDataPage& page, const QByteArray& utf8, const QString& fileName, int skip,
                     TImportDelimiter delimiter, const std::vector<int>& columnMap, int startRow,
                     const TRowCountQuestion& ask, int& imported, QString& error)
{
    return importRecords(page, utf8.constData(), utf8.constData() + utf8.size(), false, fileName, skip, delimiter,
                         columnMap, startRow, ask, imported, error);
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
        // Plain UTF-8 (ASCII included) is read where the system maps the
        // file, without a copy; every other file is decoded first.
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly) && f.size() > 0) {
            const qint64 size = f.size();
            if (const uchar* p = f.map(0, size)) {
                const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(p), qsizetype(size));
                const bool plain = !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF") &&
                                   !bytes.startsWith("\xEF\xBB\xBF") && !bytes.contains('\0') && validUtf8(bytes);
                // The check read every page; the reader brings back what it
                // reads.
                plat::ForgetMappedPages(p, p + size);
                if (plain) {
                    const bool ok = importRecords(page, bytes.constData(), bytes.constData() + bytes.size(), true,
                                                  fileName, skip, delimiter, columnMap, startRow, ask, imported,
                                                  error);
                    f.unmap(const_cast<uchar*>(p));
                    return ok;
                }
                f.unmap(const_cast<uchar*>(p));
            }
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
    if (!f.open(QIODevice::ReadOnly))
        return {unableToRead(fileName, f)};
    // Only as much of the file is read as the preview shows: blocks of
    // doubling size until the lines after the skipped ones are complete. A
    // part read is decoded up to its last whole line (8-bit text) or code
    // unit (UTF-16), so a character split by the block's end is not shown
    // as two.
    QByteArray head;
    for (qint64 block = 64 * 1024;; block = std::min<qint64>(block * 2, 64 * 1024 * 1024)) {
        const QByteArray more = f.read(block);
        if (f.error() != QFileDevice::NoError)
            return {unableToRead(fileName, f)};
        head += more;
        const bool whole = more.isEmpty() || f.atEnd();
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
                part.truncate(std::max(lf, cr) + 1);
            }
        }
        QByteArray utf8;
        QString error;
        if (!DecodeImportText(fileName, std::move(part), utf8, error))
            return {error};
        const QStringList lines = plat::SplitLines(QString::fromUtf8(utf8));
        // One line more than shown: the last one read may be cut.
        if (whole || lines.size() > qsizetype(skip) + count)
            return lines.mid(std::min<qsizetype>(skip, lines.size()), count);
    }
}
