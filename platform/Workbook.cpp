#include "platform/Workbook.h"

#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <xlsxwriter.h>
#include <minizip/unzip.h>
#include <zlib.h>

namespace plat {

// ------------------------------------------------------------ cell texts

WorkbookText::WorkbookText(std::string_view s)
{
    if (s.size() <= 15) {
        std::memcpy(m_b, s.data(), s.size());
        m_b[15] = char(s.size());
        return;
    }
    void* mem = std::malloc(sizeof(Block) + s.size());
    if (!mem)
        throw std::bad_alloc();
    Block* b = new (mem) Block{{1}, std::uint32_t(s.size())};
    std::memcpy(b->data(), s.data(), s.size());
    std::memcpy(m_b, &b, sizeof b);
    m_b[15] = char(kOnHeap);
}

WorkbookText::WorkbookText(const WorkbookText& o) noexcept
{
    std::memcpy(m_b, o.m_b, sizeof m_b);
    if (onHeap())
        block()->refs.fetch_add(1, std::memory_order_relaxed);
}

WorkbookText::WorkbookText(WorkbookText&& o) noexcept
{
    std::memcpy(m_b, o.m_b, sizeof m_b);
    o.m_b[15] = 0;
}

WorkbookText& WorkbookText::operator=(const WorkbookText& o) noexcept
{
    if (this != &o) {
        WorkbookText copy(o);
        *this = std::move(copy);
    }
    return *this;
}

WorkbookText& WorkbookText::operator=(WorkbookText&& o) noexcept
{
    if (this != &o) {
        release();
        std::memcpy(m_b, o.m_b, sizeof m_b);
        o.m_b[15] = 0;
    }
    return *this;
}

WorkbookText::Block* WorkbookText::block() const noexcept
{
    Block* b = nullptr;
    std::memcpy(&b, m_b, sizeof b);
    return b;
}

void WorkbookText::release() noexcept
{
    if (onHeap()) {
        Block* b = block();
        if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            b->~Block();
            std::free(b);
        }
    }
    m_b[15] = 0;
}

std::string_view WorkbookText::view() const noexcept
{
    if (!onHeap())
        return {m_b, size_t(static_cast<unsigned char>(m_b[15]))};
    Block* b = block();
    return {b->data(), b->size};
}

QString WorkbookText::toQString() const
{
    const std::string_view v = view();
    // A cell's text: a U+FEFF at its start is the text's, not a mark.
    return TextFromUtf8(v.data(), qsizetype(v.size()));
}

// ------------------------------------------------------------ rows

WorkbookRow::WorkbookRow(std::initializer_list<QString> texts)
{
    int c = 0;
    for (const QString& t : texts)
        set(c++, t);
}

WorkbookRow::WorkbookRow(const QStringList& texts)
{
    for (int c = 0; c < int(texts.size()); ++c)
        set(c, texts[c]);
}

namespace {

std::vector<WorkbookRow::Cell>::const_iterator findCell(const std::vector<WorkbookRow::Cell>& cells, int col)
{
    return std::lower_bound(cells.begin(), cells.end(), col,
                            [](const WorkbookRow::Cell& a, int c) { return a.col < c; });
}

} // namespace

QString WorkbookRow::value(int col) const
{
    const auto it = findCell(m_cells, col);
    if (it == m_cells.end() || it->col != col)
        return QString();
    return it->text.toQString();
}

void WorkbookRow::set(int col, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    setUtf8(col, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void WorkbookRow::setText(int col, WorkbookText text, bool number)
{
    if (col < 0)
        return;
    if (m_cells.empty() || m_cells.back().col < col) {
        if (!text.empty())
            m_cells.push_back({col, std::move(text), number});
        return;
    }
    const auto at = m_cells.begin() + (findCell(m_cells, col) - m_cells.cbegin());
    if (at != m_cells.end() && at->col == col) {
        if (text.empty()) {
            m_cells.erase(at);
        } else {
            at->text = std::move(text);
            at->number = number;
        }
    } else if (!text.empty()) {
        m_cells.insert(at, {col, std::move(text), number});
    }
}

bool WorkbookRow::isNumber(int col) const
{
    const auto it = findCell(m_cells, col);
    return it != m_cells.end() && it->col == col && it->number;
}

WorkbookRow WorkbookRow::dropColumns(int count) const
{
    WorkbookRow out;
    for (auto it = findCell(m_cells, count); it != m_cells.end(); ++it)
        out.m_cells.push_back({it->col - count, it->text, it->number});
    return out;
}

int WorkbookSheet::columnCount() const
{
    int n = 0;
    for (const WorkbookRow& r : rows)
        n = std::max(n, r.size());
    return n;
}

std::int64_t WorkbookSheet::cellCount() const
{
    std::int64_t n = 0;
    for (const WorkbookRow& r : rows)
        n += std::int64_t(r.cells().size());
    return n;
}

// ------------------------------------------------------------ cell names

namespace {

// "B7" for row 6 and column 1 (from 0).
QString cellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

// ------------------------------------------------------------ number formats

namespace {

// One section of a number format of the kind the writer gives.
struct NumberSection {
    QString prefix;        // a literal '+' or '-'
    bool hashInt = false;  // '#': an integer part of 0 is left out
    int intDigits = 1;     // zeros: at least this many integer digits
    bool point = false;
    int decimals = 0;
    bool exponent = false;
    QChar e;               // 'E' or 'e'
    bool expPlus = false;  // "E+": the sign always; "E-": only a '-'
    int expDigits = 0;
};

bool parseSection(QStringView code, NumberSection& s)
{
    qsizetype i = 0;
    auto zeros = [&]() {
        int n = 0;
        while (i < code.size() && code[i] == u'0') {
            ++n;
            ++i;
        }
        return n;
    };
    if (i < code.size() && (code[i] == u'+' || code[i] == u'-'))
        s.prefix = code[i++];
    if (i < code.size() && code[i] == u'#') {
        s.hashInt = true;
        s.intDigits = 0;
        ++i;
    } else {
        s.intDigits = zeros();
        if (s.intDigits == 0)
            return false;
    }
    if (i < code.size() && code[i] == u'.') {
        s.point = true;
        ++i;
        s.decimals = zeros();
    }
    if (i + 1 < code.size() && (code[i] == u'E' || code[i] == u'e') && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
        s.exponent = true;
        s.e = code[i];
        s.expPlus = code[i + 1] == u'+';
        i += 2;
        s.expDigits = zeros();
        if (s.expDigits == 0 || s.hashInt || s.intDigits != 1)
            return false;
    }
    return i == code.size() && s.decimals <= 300 && s.intDigits <= 300 && s.expDigits <= 10;
}

// A value of 0 or more as the section shows it.
QString showSection(double a, const NumberSection& s)
{
    QString out = s.prefix;
    if (!s.exponent) {
        const QString fixed = QString::number(a, 'f', s.decimals);
        const qsizetype dot = fixed.indexOf(u'.');
        QString whole = dot < 0 ? fixed : fixed.left(dot);
        if (s.hashInt && whole == QLatin1String("0"))
            whole.clear();
        if (whole.size() < s.intDigits)
            whole.prepend(QString(s.intDigits - whole.size(), u'0'));
        out += whole;
        if (s.point)
            out += u'.' + (dot < 0 ? QString() : fixed.mid(dot + 1));
        return out;
    }
    const QString sci = QString::number(a, 'e', s.decimals); // "1.50e+03"
    const qsizetype e = sci.indexOf(u'e');
    const QString mantissa = sci.left(e);
    const int exp = sci.mid(e + 1).toInt();
    const qsizetype dot = mantissa.indexOf(u'.');
    out += dot < 0 ? mantissa : mantissa.left(dot);
    if (s.point)
        out += u'.' + (dot < 0 ? QString() : mantissa.mid(dot + 1));
    out += s.e;
    if (exp < 0)
        out += u'-';
    else if (s.expPlus)
        out += u'+';
    const QString digits = QString::number(std::abs(exp));
    out += QString(std::max<qsizetype>(0, s.expDigits - digits.size()), u'0') + digits;
    return out;
}

} // namespace

bool FormatWorkbookNumber(double value, const QString& format, QString& text)
{
    if (!std::isfinite(value) || format.size() > 1000)
        return false;
    const QList<QStringView> codes = QStringView(format).split(u';');
    if (codes.size() > 3)
        return false;
    std::vector<NumberSection> sections(size_t(codes.size()));
    for (qsizetype i = 0; i < codes.size(); ++i)
        if (!parseSection(codes[i], sections[size_t(i)]))
            return false;
    if (sections.size() == 1) {
        text = (value < 0 ? QStringLiteral("-") : QString()) + showSection(std::fabs(value), sections[0]);
        return true;
    }
    if (value < 0)
        text = showSection(-value, sections[1]);
    else if (value == 0 && sections.size() == 3)
        text = showSection(0, sections[2]);
    else
        text = showSection(value, sections[0]);
    return true;
}

QString WorkbookNumberText(double value, const QString& format)
{
    QString shown;
    double back = 0;
    if (!format.isEmpty() && FormatWorkbookNumber(value, format, shown) && TextToFloat(shown, back) && back == value)
        return shown;
    return FloatToText(value);
}

QString WorkbookNumberFormat(const QString& text, double value)
{
    if (FloatToText(value) == text)
        return QString();
    qsizetype i = 0;
    QChar sign;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        sign = text[i++];
    const qsizetype intStart = i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    const qsizetype intDigits = i - intStart;
    const bool leadingZeros = intDigits > 1 && text[intStart] == u'0';
    QString code = intDigits == 0 ? QStringLiteral("#") : QString(leadingZeros ? intDigits : 1, u'0');
    if (i < text.size() && text[i] == u'.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < text.size() && text[i].isDigit())
            ++i;
        code += u'.' + QString(i - fracStart, u'0');
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        const QChar e = text[i++];
        bool plus = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            plus = text[i++] == u'+';
        const qsizetype expStart = i;
        while (i < text.size() && text[i].isDigit())
            ++i;
        // The exponent shows one integer digit before the point.
        if (code.startsWith(u'#'))
            code[0] = u'0';
        else if (leadingZeros)
            code.remove(0, intDigits - 1);
        code += e + QString(plus ? QStringLiteral("+") : QStringLiteral("-")) +
                QString(std::max<qsizetype>(1, i - expStart), u'0');
    }
    if (sign == u'+')
        return u'+' + code;
    // A negative zero keeps its sign in a section of its own.
    if (sign == u'-' && value == 0)
        return code + u';' + u'-' + code + u';' + u'-' + code;
    return code;
}

// ------------------------------------------------------------ writer

namespace {

// A text as a string item holds it: a literal "_xHHHH_" would read as the
// character it names, so its '_' is written as "_x005F_".
std::string escapeXString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
            std::all_of(text.begin() + std::ptrdiff_t(i) + 2, text.begin() + std::ptrdiff_t(i) + 6,
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
            out += "_x005F_";
            continue;
        }
        out += text[i];
    }
    return out;
}

// The number a workbook file holds for a value: the writer writes 16
// significant digits ("%.16G"), so 0.30000000000000004 is kept as 0.3.
double writtenWorkbookNumber(double value)
{
    char buf[40];
    const auto out = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 16);
    double back = value;
    if (out.ec == std::errc())
        std::from_chars(buf, out.ptr, back);
    return back;
}

bool isNumber(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t != text)
        return false;
    for (const QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    return TextToFloat(t, value) && std::isfinite(value);
}

} // namespace

bool WriteWorkbook(const QString& fileName, const Workbook& book, QString* error, QStringList* changes)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Unable to write [") + fileName + QStringLiteral("] - ") + why;
        return false;
    };
    // A sheet beyond the rows or columns a sheet holds is refused before
    // anything is written: its cells would be lost.
    for (const WorkbookSheet& s : book.sheets) {
        if (s.rows.size() > size_t(kWorkbookMaxRows))
            return fail(QStringLiteral("the sheet %1 would hold %2 rows; a sheet holds at most %3 rows")
                            .arg(s.name)
                            .arg(qulonglong(s.rows.size()))
                            .arg(kWorkbookMaxRows));
        if (s.columnCount() > kWorkbookMaxColumns)
            return fail(QStringLiteral("the sheet %1 would hold %2 columns; a sheet holds at most %3 columns")
                            .arg(s.name)
                            .arg(s.columnCount())
                            .arg(kWorkbookMaxColumns));
    }
    const QFileInfo fi(fileName);
    // The workbook goes to a temporary file beside the file the name leads
    // to (a link's target) first, after the writer's checks of that file.
    QString tmpName;
    {
        QString why;
        tmpName = CreateTemporaryFileFor(fileName, &why);
        if (tmpName.isEmpty()) {
            if (error)
                *error = why;
            return false;
        }
    }
    const QByteArray path = QFile::encodeName(tmpName);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        QFile::remove(tmpName);
        return fail(QStringLiteral("the workbook could not be created"));
    }
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    // One format for each number form the cells need.
    std::map<QString, lxw_format*> numberFormats;
    auto numberFormat = [&](const QString& code) -> lxw_format* {
        if (code.isEmpty())
            return nullptr;
        auto it = numberFormats.find(code);
        if (it == numberFormats.end()) {
            lxw_format* f = workbook_add_format(wb);
            format_set_num_format(f, code.toLatin1().constData());
            it = numberFormats.emplace(code, f).first;
        }
        return it->second;
    };
    QStringList changed;
    bool ok = true;
    QString why;
    for (const WorkbookSheet& s : book.sheets) {
        const QByteArray name = s.name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            ok = false;
            why = QStringLiteral("the sheet name \"") + s.name + QStringLiteral("\" is refused");
            break;
        }
        std::vector<int> textCols;
        for (int c : s.textColumns) {
            if (c < 0 || c >= LXW_COL_MAX)
                continue;
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), LXW_DEF_COL_WIDTH, text);
            textCols.push_back(c);
        }
        std::sort(textCols.begin(), textCols.end());
        static_assert(kWorkbookMaxRows == LXW_ROW_MAX && kWorkbookMaxColumns == LXW_COL_MAX);
        std::string cellText;
        for (int r = 0; r < int(s.rows.size()); ++r) {
            for (const WorkbookRow::Cell& cell : s.rows[size_t(r)].cells()) {
                const int c = cell.col;
                const QString v = cell.text.toQString();
                double d = 0;
                const bool textCol = std::binary_search(textCols.begin(), textCols.end(), c);
                // Every number of a number column is a number cell, shown
                // as typed by its number format ("10.50" by "0.00"); one no
                // format shows so is named.
                if (!textCol && r > 0 && isNumber(v, d)) {
                    // The file keeps the number the writer writes out, so
                    // what is named is what a reader gets back.
                    const double stored = writtenWorkbookNumber(d);
                    const QString code = WorkbookNumberFormat(v, stored);
                    const QString back = WorkbookNumberText(stored, code);
                    if (back != v)
                        changed << QStringLiteral("sheet %1 cell %2: \"%3\" reads back as %4")
                                       .arg(s.name, cellName(r, c), v, back);
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), stored, numberFormat(code));
                } else {
                    cellText = escapeXString(cell.text.view());
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cellText.c_str(), textCol ? text : nullptr);
                }
            }
        }
    }
    const lxw_error err = workbook_close(wb);
    if (ok && err != LXW_NO_ERROR) {
        ok = false;
        why = QString::fromUtf8(lxw_strerror(err));
    }
    if (!ok) {
        QFile::remove(tmpName);
        return fail(why);
    }
    // The workbook is synced and replaces the old file in one rename, with
    // the old file's permissions (or a new document's).
    QString replaceError;
    if (!ReplaceWithWrittenFile(tmpName, fi.absoluteFilePath(), -1, &replaceError))
        return fail(replaceError);
    if (changes)
        *changes = changed;
    return true;
}

// ------------------------------------------------------------ reader

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

// What is left of the limits while one workbook is read.
struct Budget {
    WorkbookLimits limits;
    std::int64_t unpacked = 0;
    std::int64_t cells = 0; // cells and rows over the workbook
    std::int64_t text = 0;
};

// One part of the zip as a stream: its packed bytes are read from the file
// and inflated as the XML reader asks for them (at most a chunk of each at a
// time), counted against the workbook's unpacked bytes, and checked against
// the part's check sum once the size the zip gives for it is reached.
class PartDevice : public QIODevice {
public:
    // The part's packed bytes stand at `at` in `file`, `packed` of them,
    // stored (method 0) or deflated; they unpack to `size` bytes whose
    // CRC-32 is `crc`.
    PartDevice(QFile& file, std::int64_t at, std::int64_t packed, std::int64_t size, int method, std::uint32_t crc,
               Budget& budget)
        : m_file(file), m_at(at), m_packed(packed), m_size(size), m_method(method), m_crc(crc), m_budget(budget)
    {
    }
    ~PartDevice() override
    {
        if (m_inflating)
            inflateEnd(&m_z);
    }
    // False when the part is packed by a method not read here.
    bool start()
    {
        if (m_method == 0)
            return true;
        if (m_method != Z_DEFLATED)
            return false;
        m_z = z_stream{};
        m_inflating = inflateInit2(&m_z, -MAX_WBITS) == Z_OK;
        return m_inflating;
    }
    bool overBudget = false;
    // Cut short, not inflating, or failing the check sum.
    bool damaged = false;
    // More bytes unpacked than the parser has taken (a part of blanks).
    bool idle = false;
    bool isSequential() const override { return true; }
    // What the parser takes from the part pays for the bytes unpacked:
    // every token up to 512 bytes of markup, every character of text up to
    // 8 (escaped, as UTF-8). Past the limits' idle bytes, the part must
    // keep paying, so a part of blanks is refused early, before the parser
    // has gathered them into one text.
    void took(const QXmlStreamReader& x) { m_allowed += 512 + (x.isCharacters() ? 8 * std::int64_t(x.text().size()) : 0); }
    void tookText(const QString& text) { m_allowed += 8 * std::int64_t(text.size()); }
    // The same for a parser of the part's bytes: `bytes` of what it has
    // taken pay for `bytes` more unpacked.
    void allow(std::int64_t bytes) { m_allowed += bytes; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (overBudget || damaged)
            return 0;
        const qint64 n = unpack(data, std::min<qint64>(max, 1 << 20));
        if (n < 0) {
            damaged = true;
            return 0;
        }
        if (m_budget.unpacked + n > m_budget.limits.unpackedBytes) {
            overBudget = true;
            return 0;
        }
        m_read += n;
        if (m_read > m_budget.limits.idleBytes + m_allowed) {
            idle = true;
            return 0;
        }
        m_budget.unpacked += n;
        m_sum = Crc32(m_sum, data, std::size_t(n));
        // The whole part given: its bytes must be the ones the zip summed.
        if (m_read == m_size && m_sum != m_crc)
            damaged = true;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_file;
    const std::int64_t m_at, m_packed, m_size;
    const int m_method;
    const std::uint32_t m_crc;
    Budget& m_budget;
    std::int64_t m_read = 0;
    std::int64_t m_allowed = 0;
    std::uint32_t m_sum = 0;
    // Packed bytes taken from the file, and the chunk being inflated.
    std::int64_t m_taken = 0;
    std::vector<unsigned char> m_in;
    z_stream m_z{};
    bool m_inflating = false, m_streamEnd = false;

    // Up to `max` packed bytes from the file; -1 when it ends before them.
    qint64 packedBytes(char* into, qint64 max)
    {
        const qint64 n = std::min<qint64>(max, m_packed - m_taken);
        if (n <= 0)
            return 0;
        if (!m_file.seek(m_at + m_taken) || m_file.read(into, n) != n)
            return -1;
        m_taken += n;
        return n;
    }
    // Up to `max` bytes of the part (none past the size the zip gives for
    // it); 0 at its end, -1 when it is cut short or does not inflate.
    qint64 unpack(char* out, qint64 max)
    {
        max = std::min<qint64>(max, m_size - m_read);
        if (max <= 0)
            return 0;
        if (m_method == 0) {
            const qint64 n = packedBytes(out, max);
            return n == 0 ? -1 : n;
        }
        m_z.next_out = reinterpret_cast<Bytef*>(out);
        m_z.avail_out = uInt(max);
        while (m_z.avail_out == uInt(max)) {
            if (m_streamEnd)
                return -1;
            if (m_z.avail_in == 0) {
                m_in.resize(std::size_t(1) << 16);
                const qint64 n = packedBytes(reinterpret_cast<char*>(m_in.data()), qint64(m_in.size()));
                if (n < 0)
                    return -1;
                m_z.next_in = m_in.data();
                m_z.avail_in = uInt(n);
            }
            const int r = inflate(&m_z, Z_NO_FLUSH);
            if (r == Z_STREAM_END)
                m_streamEnd = true;
            else if (r != Z_OK)
                return -1;
        }
        return qint64(max) - qint64(m_z.avail_out);
    }
};

QString megabytes(std::int64_t bytes)
{
    if (bytes >= 1024 * 1024)
        return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB");
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

struct Zip {
    unzFile f = nullptr;
    // The file the zip is read from, open for the parts' packed bytes.
    QFile* file = nullptr;
    Budget* budget = nullptr;
    ~Zip()
    {
        if (f)
            unzClose(f);
    }
    // The zip's directory, read once: where each part starts and what it
    // says it unpacks to, by its name and by its name without regard to
    // case (part names compare so; the exact name wins).
    struct Part {
        unz64_file_pos pos{};
        std::int64_t size = 0, packed = 0;
        std::uint32_t crc = 0;
    };
    std::unordered_map<std::string, Part> parts;
    QHash<QString, Part> foldedParts;

    // False with `why` when the directory is damaged or holds more entries
    // than a workbook may.
    bool index(QString& why)
    {
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(f, &global) != UNZ_OK) {
            why = QStringLiteral("its directory is damaged");
            return false;
        }
        if (std::int64_t(std::min<quint64>(global.number_entry, quint64(INT64_MAX))) > budget->limits.zipEntries) {
            why = QStringLiteral("it holds more than %1 parts").arg(budget->limits.zipEntries);
            return false;
        }
        parts.reserve(size_t(global.number_entry));
        char name[1024];
        std::int64_t seen = 0;
        int err = unzGoToFirstFile(f);
        for (; err == UNZ_OK; err = unzGoToNextFile(f)) {
            if (++seen > budget->limits.zipEntries) {
                why = QStringLiteral("it holds more than %1 parts").arg(budget->limits.zipEntries);
                return false;
            }
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(f, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
                why = QStringLiteral("its directory is damaged");
                return false;
            }
            // No part of a workbook has a name this long.
            if (info.size_filename >= sizeof name)
                continue;
            Part part;
            if (unzGetFilePos64(f, &part.pos) != UNZ_OK) {
                why = QStringLiteral("its directory is damaged");
                return false;
            }
            part.size = info.uncompressed_size > quint64(INT64_MAX) ? INT64_MAX : std::int64_t(info.uncompressed_size);
            part.packed = info.compressed_size > quint64(INT64_MAX) ? INT64_MAX : std::int64_t(info.compressed_size);
            part.crc = std::uint32_t(info.crc);
            const std::string key(name, info.size_filename);
            parts.emplace(key, part);
            const QString folded = QString::fromUtf8(key.data(), qsizetype(key.size())).toCaseFolded();
            if (!foldedParts.contains(folded))
                foldedParts.insert(folded, part);
        }
        if (err != UNZ_END_OF_LIST_OF_FILE) {
            why = QStringLiteral("its directory is damaged");
            return false;
        }
        return true;
    }
    const Part* find(const QString& part) const
    {
        const QByteArray name = part.toUtf8();
        const auto it = parts.find(std::string(name.constData(), size_t(name.size())));
        if (it != parts.end())
            return &it->second;
        const auto folded = foldedParts.constFind(part.toCaseFolded());
        return folded == foldedParts.constEnd() ? nullptr : &folded.value();
    }
    // The uncompressed size the zip declares for the part; -1 when it is
    // missing.
    std::int64_t declaredSize(const QString& part) const
    {
        const Part* p = find(part);
        return p ? p->size : -1;
    }
    // Streams the part through `parse`, which reads it from the device;
    // false with `why` when the part is missing, damaged, larger than what
    // is left to unpack, or refused by `parse`.
    template <class Parse> bool read(const QString& part, QString& why, Parse parse)
    {
        const Part* p = find(part);
        if (!p) {
            why = part + QStringLiteral(" is missing");
            return false;
        }
        const std::int64_t left = budget->limits.unpackedBytes - budget->unpacked;
        if (p->size > left) {
            why = tooLarge(part);
            return false;
        }
        // The part's own header is checked against the directory, and
        // where its packed bytes begin found; they are read from there.
        unz64_file_pos pos = p->pos;
        int method = -1, level = 0;
        if (unzGoToFilePos64(f, &pos) != UNZ_OK || unzOpenCurrentFile2(f, &method, &level, 1) != UNZ_OK) {
            why = part + QStringLiteral(" cannot be read");
            return false;
        }
        const ZPOS64_T at = unzGetCurrentFileZStreamPos64(f);
        unzCloseCurrentFile(f);
        PartDevice dev(*file, std::int64_t(std::min<ZPOS64_T>(at, ZPOS64_T(INT64_MAX))), p->packed, p->size, method,
                       p->crc, *budget);
        if (!dev.start()) {
            why = part + QStringLiteral(" cannot be read");
            return false;
        }
        dev.open(QIODevice::ReadOnly);
        QString parseWhy;
        const bool parsed = parse(dev, parseWhy);
        if (dev.overBudget) {
            why = tooLarge(part);
            return false;
        }
        if (dev.idle) {
            why = part + QStringLiteral(" unpacks to more than a workbook may hold for what it gives");
            return false;
        }
        if (dev.damaged) {
            why = part + QStringLiteral(" is damaged");
            return false;
        }
        if (!parsed) {
            why = parseWhy.isEmpty() ? part + QStringLiteral(" is damaged") : parseWhy;
            return false;
        }
        return true;
    }
    QString tooLarge(const QString& part) const
    {
        return part + QStringLiteral(" unpacks to more than the ") + megabytes(budget->limits.unpackedBytes) +
               QStringLiteral(" a workbook may hold");
    }
};

// "AB12" -> column 27 (from 0) and row 11 (from 0); false when malformed.
bool parseCellRef(QStringView ref, int& row, int& col)
{
    qsizetype i = 0;
    long long c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        const char16_t u = ref[i].toUpper().unicode();
        if (u < 'A' || u > 'Z')
            return false;
        c = c * 26 + (u - 'A' + 1);
        if (c > kMaxCols)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    long long r = 0;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit())
            return false;
        r = r * 10 + ref[i].digitValue();
        if (r > kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

QString resolveTarget(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// The shared strings of a workbook; a string longer than a cell may hold is
// kept short and marked, so that a cell using it is refused.
struct SharedStrings {
    std::vector<WorkbookText> text;
    std::vector<bool> tooLong;
};

// A text of a string item with its "_xHHHH_" escapes undone: the format
// writes characters XML cannot carry (a CR, control characters) so, and a
// literal "_x" as "_x005F_x".
QString unescapeXString(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool readSharedStrings(PartDevice& dev, SharedStrings& out, const WorkbookLimits& limits, QString& why)
{
    QXmlStreamReader x(&dev);
    QString current;
    bool inSi = false;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        dev.took(x);
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (x.name() == QLatin1String("t") && inSi && phonetic == 0) {
                current += unescapeXString(x.readElementText());
                dev.tookText(current);
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("si")) {
                const bool tooLong = current.size() > limits.cellChars;
                const QByteArray utf8 = tooLong ? QByteArray() : current.toUtf8();
                out.text.emplace_back(std::string_view(utf8.constData(), size_t(utf8.size())));
                out.tooLong.push_back(tooLong);
                inSi = false;
            } else if (x.name() == QLatin1String("rPh")) {
                --phonetic;
            }
        }
    }
    if (x.hasError()) {
        why = x.errorString();
        return false;
    }
    return true;
}

// The number format code of each cell style (cellXfs, by index); empty for
// General and for formats that show no number as typed.
struct CellStyles {
    std::vector<QString> formats;
    QString formatOf(const QStringView styleIndex) const
    {
        bool ok = false;
        const int i = styleIndex.toInt(&ok);
        return ok && i >= 0 && size_t(i) < formats.size() ? formats[size_t(i)] : QString();
    }
};

bool readStyles(PartDevice& dev, CellStyles& out, QString& why)
{
    // The built-in formats a number may have been given by their ids.
    std::map<int, QString> codes = {{1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}, {11, QStringLiteral("0.00E+00")}};
    QXmlStreamReader x(&dev);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        dev.took(x);
        if (x.isStartElement()) {
            const auto a = x.attributes();
            if (x.name() == QLatin1String("numFmt")) {
                bool ok = false;
                const int id = a.value(QLatin1String("numFmtId")).toInt(&ok);
                if (ok)
                    codes[id] = a.value(QLatin1String("formatCode")).left(1000).toString();
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                if (out.formats.size() >= 65536) {
                    why = QStringLiteral("it holds more than 65536 cell styles");
                    return false;
                }
                bool ok = false;
                const int id = a.value(QLatin1String("numFmtId")).toInt(&ok);
                const auto it = ok ? codes.find(id) : codes.end();
                out.formats.push_back(it == codes.end() ? QString() : it->second);
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (x.hasError()) {
        why = x.errorString();
        return false;
    }
    return true;
}

// ------------------------------------------------------------ sheet data

// A sheet's cells are read straight from the part's bytes as they are
// unpacked: rows (<row r=..>), cells (<c r= t= s=>), their values (<v>) and
// inline strings (<is><t>), with XML's entities, character references,
// character data sections, comments and instructions; a part that is no
// well-formed XML is refused. Only the XML the cell is in is held, never the
// part.

// Bytes unpacked at a time (the window grows only for a longer tag).
constexpr std::size_t kSheetChunk = std::size_t(1) << 18;

// The longest tag read (a cell's tag is a few dozen bytes).
constexpr std::size_t kMaxTagBytes = std::size_t(16) << 20;

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `a` is the literal: compared in place, a name or a type at a time.
template <std::size_t N>
bool is(std::string_view a, const char (&literal)[N])
{
    if (a.size() != N - 1)
        return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (a[i] != literal[i])
            return false;
    return true;
}

// A column letter's value, 'A' or 'a' 1 to 'Z' 26; 0 for any other byte.
int columnLetter(char ch)
{
    const unsigned folded = static_cast<unsigned char>(ch) | 0x20u;
    return folded >= 'a' && folded <= 'z' ? int(folded - 'a') + 1 : 0;
}

// Bytes by what the cell reader makes of them: a letter or digit of an
// attribute's value, and a byte that ends a cell's value in its usual form
// ('<', or '&', CR and ']', which the parts read).
struct ByteTable {
    bool at[256] = {};
    constexpr bool operator[](unsigned char c) const { return at[c]; }
};

constexpr ByteTable makeLetterOrDigit()
{
    ByteTable t;
    for (int c = 0; c < 256; ++c)
        t.at[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return t;
}

constexpr ByteTable makeValueStops()
{
    ByteTable t;
    t.at[static_cast<unsigned char>('<')] = true;
    t.at[static_cast<unsigned char>('&')] = true;
    t.at[static_cast<unsigned char>('\r')] = true;
    t.at[static_cast<unsigned char>(']')] = true;
    return t;
}

constexpr ByteTable kLetterOrDigit = makeLetterOrDigit();
constexpr ByteTable kValueStops = makeValueStops();

bool same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool isXmlChar(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Checks that [p, e) is UTF-8 of characters XML allows. Returns where it
// stopped: e, or the start of a character that e cuts; nullptr at the first
// byte that is no such character.
const char* checkXmlBytes(const char* p, const char* e)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ull, kBlank = 0x2020202020202020ull;
    while (p < e) {
        // Eight bytes of printable ASCII at a time.
        while (e - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w | ((w - kBlank) & ~w)) & kHigh)
                break;
            p += 8;
        }
        if (p == e)
            break;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return nullptr;
            ++p;
            continue;
        }
        int n = 0;
        std::uint32_t cp = 0, least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4, cp = c & 0x07, least = 0x10000;
        } else {
            return nullptr;
        }
        const int have = int(std::min<std::ptrdiff_t>(n, e - p));
        for (int k = 1; k < have; ++k) {
            const unsigned char d = static_cast<unsigned char>(p[k]);
            if ((d & 0xC0) != 0x80)
                return nullptr;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (have < n)
            return p;
        if (cp < least || !isXmlChar(cp))
            return nullptr;
        p += n;
    }
    return p;
}

// The characters a UTF-8 text has as UTF-16 (a cell's length is counted so).
std::int64_t utf16Units(const char* p, std::size_t n)
{
    std::int64_t units = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
    }
    return units;
}

// A number attribute as the cell's style and shared-string index are read:
// blanks around and a '+' allowed; false for anything else or beyond an int.
bool attributeInt(std::string_view s, int& out)
{
    if (!s.empty() && s.size() <= 9 &&
        std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        int v = 0;
        for (const char c : s)
            v = v * 10 + (c - '0');
        out = v;
        return true;
    }
    bool ok = false;
    out = QString::fromUtf8(s.data(), qsizetype(s.size())).toInt(&ok);
    return ok;
}

// The number format of each cell style as a number cell is shown by it,
// worked out once a style.
struct CellNumberFormat {
    bool known = false;
    QString code;         // empty: General
    bool oneFixed = false; // one section without an exponent: shown here
    NumberSection section;
};

// `value` as a one-section format without an exponent shows it (the text
// FormatWorkbookNumber gives), where the text reads back as the value and
// no other rounding could give another text; false where that is not
// certain.
// The text of a fixed format for a number's sign, whole digits and
// decimals (no more than the format shows): its prefix, the whole part
// padded to the format's digits, and the decimals padded with zeros.
void ComposeFixed(bool negative, std::string_view whole, std::string_view fraction, const NumberSection& s,
                  std::string& out)
{
    out.clear();
    if (negative)
        out += '-';
    for (const QChar c : s.prefix)
        out += char(c.unicode());
    if (s.hashInt && whole == "0")
        whole = {};
    if (int(whole.size()) < s.intDigits)
        out.append(std::size_t(s.intDigits) - whole.size(), '0');
    out += whole;
    if (s.point) {
        out += '.';
        out += fraction;
        if (int(fraction.size()) < s.decimals)
            out.append(std::size_t(s.decimals) - fraction.size(), '0');
    }
}

bool showFixedNumber(double value, const NumberSection& s, std::string& out)
{
    const double a = std::fabs(value);
    if (!(a < 1e15) || s.decimals > 22)
        return false;
    // Texts that differ by how a half is rounded both read back as the value
    // only where the value's last bit is worth a unit of the last decimal.
    int exp = 0;
    std::frexp(a, &exp);
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (std::ldexp(1.0, exp - 53) * kPow10[s.decimals] >= 1.0)
        return false;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, s.decimals);
    if (r.ec != std::errc())
        return false;
    const std::string_view fixed(buf, std::size_t(r.ptr - buf));
    const std::size_t dot = fixed.find('.');
    ComposeFixed(value < 0, fixed.substr(0, dot),
                 dot == std::string_view::npos ? std::string_view() : fixed.substr(dot + 1), s, out);
    double back = 0;
    return BytesToFloat(out.data(), out.data() + out.size(), back) && back == value;
}

// True when the bytes are the text FloatToTextBytes gives for the number
// BytesToFloat reads from them: a plain decimal ("-12.5", "0.001", "300")
// without exponent, '+', leading zeros (but the one before a point),
// trailing zeros after a point or a "-0", of at most 15 digits and with at
// most three zeros after "0.". At most 15 significant digits read into the
// nearest double and written back at 15 digits give the same digits (no
// other decimal of 15 digits or fewer reads as that double, so none is
// shorter); with the exponent between -4 and 14 FloatToTextBytes writes
// them in this plain form. Such a number cell of the General format keeps
// its text as it is.
bool isFloatText(std::string_view v)
{
    const char* p = v.data();
    const char* const first = p;
    const char* const last = p + v.size();
    if (p != last && *p == '-')
        ++p;
    const char* whole = p;
    while (p != last && *p >= '0' && *p <= '9')
        ++p;
    const std::ptrdiff_t wholeDigits = p - whole;
    if (wholeDigits == 0 || wholeDigits > 15 || (wholeDigits > 1 && *whole == '0'))
        return false;
    if (p == last)
        return *whole != '0' || (wholeDigits == 1 && whole == first); // "0", never "-0"
    if (*p != '.')
        return false;
    const char* fraction = ++p;
    while (p != last && *p >= '0' && *p <= '9')
        ++p;
    const std::ptrdiff_t fractionDigits = p - fraction;
    if (p != last || fractionDigits == 0 || p[-1] == '0')
        return false;
    if (*whole != '0')
        return wholeDigits + fractionDigits <= 15;
    const char* firstDigit = fraction;
    while (*firstDigit == '0')
        ++firstDigit;
    return firstDigit - fraction <= 3 && p - firstDigit <= 15;
}

// The same where the number is the text `v`, a plain decimal
// (isFloatText) of no more decimals than the format shows: `v` with
// the format's zeros, found without converting the number to text. False
// where the format or the number asks for showFixedNumber.
bool showFixedText(std::string_view v, const NumberSection& s, std::string& out)
{
    if (!s.prefix.isEmpty() || (!s.point && s.decimals != 0))
        return false;
    const bool negative = !v.empty() && v.front() == '-';
    if (negative)
        v.remove_prefix(1);
    const std::size_t dot = v.find('.');
    std::string_view whole = v.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : v.substr(dot + 1);
    // Up to 15 digits, the number is within a unit of its last decimal of
    // itself as its double (showFixedNumber's text is these digits).
    if (int(fraction.size()) > s.decimals || int(whole.size()) + s.decimals > 15)
        return false;
    ComposeFixed(negative, whole, fraction, s, out);
    // The number's own text (a plain decimal, which reads as a number) reads
    // back as the number.
    if (out.size() == v.size() + (negative ? 1 : 0) &&
        std::memcmp(out.data() + (negative ? 1 : 0), v.data(), v.size()) == 0)
        return true;
    // The same whole digits, then the decimals with zeros after them: the
    // same decimal, which reads back as the same number.
    if (!(s.hashInt && whole == "0") && int(whole.size()) >= s.intDigits && s.point && s.decimals > 0)
        return true;
    // As showFixedNumber: the text reads back as the number.
    double value = 0, back = 0;
    return BytesToFloat(v.data() - (negative ? 1 : 0), v.data() + v.size(), value) &&
           BytesToFloat(out.data(), out.data() + out.size(), back) && back == value;
}

class SheetReader {
public:
    // The cells go into `sheet` (the sheet taken whole), to `receiver`
    // (taken cell by cell), or nowhere (both null).
    SheetReader(PartDevice& dev, const SharedStrings& shared, const CellStyles& styles, WorkbookSheet* sheet,
                WorkbookReceiver* receiver, Budget& budget)
        : m_dev(dev), m_shared(shared), m_styles(styles), m_sheet(sheet), m_receiver(receiver), m_budget(budget),
          m_buf(kSheetChunk), m_formats(styles.formats.size() + 1)
    {
        m_textCap = 3 * std::size_t(std::max(budget.limits.cellChars, 0)) + 3;
    }

    // Reads the part; false with `why`.
    bool read(QString& why)
    {
        bool ok = parse() && m_why.isEmpty();
        if (ok && m_receiver && !m_receiver->endSheet(int(m_usedRows)))
            ok = refuse();
        if (!ok) {
            why = m_why.isEmpty() ? QStringLiteral("the part is damaged") : m_why;
            return false;
        }
        // Trailing empty rows are not part of the used range.
        while (m_sheet && !m_sheet->rows.empty() && m_sheet->rows.back().isEmpty())
            m_sheet->rows.pop_back();
        return true;
    }
    // The receiver refused the workbook (the reason is its refusal).
    bool refused() const { return m_refused; }

private:
    enum class Capture { None, Value, Text };

    PartDevice& m_dev;
    const SharedStrings& m_shared;
    const CellStyles& m_styles;
    WorkbookSheet* m_sheet;
    WorkbookReceiver* m_receiver;
    Budget& m_budget;
    QString m_why;
    bool m_refused = false;
    // Rows up to the last one that holds text.
    std::int64_t m_usedRows = 0;

    // The window [m_pos, m_end) of what is unpacked and not yet taken; the
    // bytes up to m_checked are known to be characters XML allows.
    std::vector<char> m_buf;
    std::size_t m_pos = 0, m_end = 0, m_checked = 0;
    bool m_atEnd = false;

    // The open elements' names, one after another.
    std::string m_names;
    std::vector<std::uint32_t> m_nameStarts;
    bool m_rootSeen = false;

    // The attributes of the tag being read that a row or a cell needs.
    std::string m_attrR, m_attrT, m_attrS, m_scratch;
    bool m_hasR = false, m_hasS = false;
    std::vector<std::string_view> m_attrNames;

    // The row and the cell being read; the row's number as its text.
    int m_row = -1;
    char m_rowText[12] = {};
    std::size_t m_rowDigits = 0;
    int m_nextCol = 0;
    std::int64_t m_sheetCells = 0;
    bool m_inCell = false;
    int m_cellRow = 0, m_cellCol = 0;
    std::string m_type, m_style;
    bool m_hasStyle = false;
    // The number format of the cell's style, once asked (cells mostly keep
    // the style of the cell before); none when the style changed.
    const CellNumberFormat* m_styleFormat = nullptr;
    std::string m_value, m_text;
    // The UTF-16 units of the value's first m_unitsCounted bytes (none are
    // counted while the value is short).
    std::int64_t m_valueUnits = 0;
    std::size_t m_unitsCounted = 0;
    Capture m_capture = Capture::None;
    std::size_t m_captureDepth = 0;
    std::size_t m_textCap = 0;
    std::vector<CellNumberFormat> m_formats;
    std::string m_number;

    bool fail(const QString& why)
    {
        if (m_why.isEmpty())
            m_why = why;
        return false;
    }
    bool refuse()
    {
        if (!m_why.isEmpty())
            return false;
        m_refused = true;
        return fail(m_receiver->refusal.isEmpty() ? QStringLiteral("the workbook was refused") : m_receiver->refusal);
    }
    std::size_t depth() const { return m_nameStarts.size(); }

    // Unpacks more behind the window; false at the end of the part (or on
    // bytes that are no characters XML allows, with the reason kept).
    bool more()
    {
        if (m_atEnd)
            return false;
        if (m_pos > 0) {
            std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_checked -= m_pos;
            m_pos = 0;
        }
        if (m_end == m_buf.size())
            m_buf.resize(m_buf.size() * 2);
        const qint64 n = m_dev.read(m_buf.data() + m_end, qint64(m_buf.size() - m_end));
        if (n <= 0) {
            m_atEnd = true;
            if (m_checked != m_end)
                fail(QStringLiteral("Encountered incorrectly encoded content."));
            return false;
        }
        m_end += std::size_t(n);
        const char* stop = checkXmlBytes(m_buf.data() + m_checked, m_buf.data() + m_end);
        if (!stop) {
            m_atEnd = true;
            fail(QStringLiteral("Encountered incorrectly encoded content or a character XML does not allow."));
            return false;
        }
        m_checked = std::size_t(stop - m_buf.data());
        return true;
    }
    bool need(std::size_t n)
    {
        while (m_end - m_pos < n)
            if (!more())
                return false;
        return true;
    }
    template <std::size_t N>
    bool startsWith(const char (&s)[N])
    {
        constexpr std::size_t n = N - 1;
        return need(n) && std::memcmp(m_buf.data() + m_pos, s, n) == 0;
    }

    // Takes bytes up to `end` (a text that cannot hold '<' or '&') into
    // `into` (nullptr: passed over), or fails at the end of the part.
    bool until(const char* end, std::string* into)
    {
        const std::size_t n = std::strlen(end);
        for (;;) {
            const char* b = m_buf.data() + m_pos;
            const char* e = m_buf.data() + m_end;
            const auto hit = std::search(b, e, end, end + n);
            if (hit != e) {
                if (into && into->size() <= m_textCap)
                    into->append(b, hit);
                m_pos += std::size_t(hit - b) + n;
                return true;
            }
            // Keep what could begin the end marker.
            const std::size_t keep = std::min<std::size_t>(n - 1, std::size_t(e - b));
            if (into && into->size() <= m_textCap)
                into->append(b, e - keep);
            m_pos = m_end - keep;
            if (!more())
                return fail(QStringLiteral("Premature end of document."));
        }
    }

    // An entity or character reference at m_pos ('&'), appended as its
    // character.
    bool reference(std::string* into)
    {
        std::size_t semi = 0;
        for (std::size_t i = 1;; ++i) {
            if (i > 40 || !need(i + 1))
                return fail(QStringLiteral("Expected ';' to end a reference."));
            if (m_buf[m_pos + i] == ';') {
                semi = i;
                break;
            }
        }
        const std::string_view name(m_buf.data() + m_pos + 1, semi - 1);
        m_pos += semi + 1;
        std::uint32_t c = 0;
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty() || digits.size() > 8)
                return fail(QStringLiteral("Invalid character reference."));
            for (const char d : digits) {
                int v = -1;
                if (d >= '0' && d <= '9')
                    v = d - '0';
                else if (hex && d >= 'a' && d <= 'f')
                    v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F')
                    v = d - 'A' + 10;
                if (v < 0)
                    return fail(QStringLiteral("Invalid character reference."));
                c = c * (hex ? 16 : 10) + std::uint32_t(v);
            }
            if (!isXmlChar(c))
                return fail(QStringLiteral("Invalid character reference."));
        } else if (name == "lt") {
            c = '<';
        } else if (name == "gt") {
            c = '>';
        } else if (name == "amp") {
            c = '&';
        } else if (name == "apos") {
            c = '\'';
        } else if (name == "quot") {
            c = '"';
        } else {
            return fail(QStringLiteral("Entity '") + QString::fromUtf8(name.data(), qsizetype(name.size())) +
                        QStringLiteral("' not declared."));
        }
        if (into)
            appendUtf8(*into, c);
        return true;
    }

    // Character data up to the next '<' (or the end of the part), with its
    // references and line ends read, into `into` (nullptr: passed over). A
    // text beyond what a cell may hold stops early.
    bool text(std::string* into)
    {
        std::int64_t taken = 0;
        for (;;) {
            if (m_pos == m_end && !more())
                break;
            const char* b = m_buf.data() + m_pos;
            const char* e = m_buf.data() + m_end;
            const char* p = b;
            while (p < e && *p != '<' && *p != '&' && *p != '\r' && *p != ']')
                ++p;
            if (into)
                into->append(b, p);
            taken += p - b;
            m_pos += std::size_t(p - b);
            if (into && into->size() > m_textCap)
                break;
            if (p == e)
                continue;
            ++taken;
            if (*p == '<') {
                break;
            } else if (*p == '\r') {
                // CR LF and a lone CR are a line end, LF.
                const bool crlf = need(2) && m_buf[m_pos + 1] == '\n';
                m_pos += crlf ? 2 : 1;
                if (into)
                    *into += '\n';
            } else if (*p == ']') {
                if (startsWith("]]>"))
                    return fail(QStringLiteral("Sequence ']]>' not allowed in content."));
                ++m_pos;
                if (into)
                    *into += ']';
            } else if (!reference(into)) {
                return false;
            }
        }
        m_dev.allow(8 * taken);
        return true;
    }

    // The tag from m_pos ('<') to its '>', whole in the window; its length.
    bool wholeTag(std::size_t& length)
    {
        std::size_t i = m_pos + 1;
        char quote = 0;
        for (;;) {
            for (; i < m_end; ++i) {
                const char c = m_buf[i];
                // Names and values: letters, digits and most marks pass at
                // one test.
                if (static_cast<unsigned char>(c) > '>')
                    continue;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    length = i + 1 - m_pos;
                    return true;
                }
            }
            const std::size_t at = i - m_pos;
            if (at > kMaxTagBytes)
                return fail(QStringLiteral("a tag is longer than %1 MB").arg(kMaxTagBytes >> 20));
            if (!more())
                return fail(QStringLiteral("Premature end of document."));
            i = m_pos + at;
        }
    }

    // An attribute's value with its references read and its blanks made
    // spaces.
    bool attributeValue(const char* b, const char* e, std::string& out)
    {
        // Most values ("A12", "1:4", "s") are taken as they are.
        const char* plain = b;
        while (plain < e && *plain != '<' && *plain != '&' && *plain != '\r' && *plain != '\t' && *plain != '\n')
            ++plain;
        out.assign(b, plain);
        for (const char* p = plain; p < e; ++p) {
            const char c = *p;
            if (c == '<')
                return fail(QStringLiteral("Unexpected '<'."));
            if (c == '\r') {
                out += ' ';
                if (p + 1 < e && p[1] == '\n')
                    ++p;
            } else if (c == '\t' || c == '\n') {
                out += ' ';
            } else if (c == '&') {
                const char* semi = std::find(p, e, ';');
                if (semi == e)
                    return fail(QStringLiteral("Expected ';' to end a reference."));
                // The reference reader reads from the window: the value is
                // in it.
                const std::size_t saved = m_pos;
                m_pos = std::size_t(p - m_buf.data());
                const bool ok = reference(&out);
                m_pos = saved;
                if (!ok)
                    return false;
                p = semi;
            } else {
                out += c;
            }
        }
        return true;
    }

    static std::string_view localName(std::string_view name)
    {
        // Names are short: a plain look beats a call of the library's search.
        for (std::size_t i = 0; i < name.size(); ++i)
            if (name[i] == ':')
                return name.substr(i + 1);
        return name;
    }

    // A start tag of `length` bytes at m_pos.
    bool startTag(std::size_t length)
    {
        const char* b = m_buf.data() + m_pos;
        const char* e = b + length - 1; // the '>'
        const char* p = b + 1;
        while (p < e && !isXmlBlank(*p) && *p != '/')
            ++p;
        const std::string_view name(b + 1, std::size_t(p - b - 1));
        if (name.empty() || std::any_of(name.begin(), name.end(), [](char ch) {
                return ch == '"' || ch == '\'' || ch == '=' || ch == '<' || ch == '&';
            }))
            return fail(QStringLiteral("Invalid XML name."));
        const std::string_view local = localName(name);
        const bool row = !m_inCell && is(local, "row");
        const bool cell = !m_inCell && is(local, "c");
        const bool dimension = m_receiver && !m_inCell && depth() == 1 && is(local, "dimension");
        m_hasR = m_hasS = false;
        m_attrT.clear();
        m_attrNames.clear();
        bool selfClosing = false;
        for (;;) {
            const char* before = p;
            while (p < e && isXmlBlank(*p))
                ++p;
            if (p == e)
                break;
            if (*p == '/') {
                if (p + 1 != e)
                    return fail(QStringLiteral("Expected '>' after '/'."));
                selfClosing = true;
                break;
            }
            if (p == before)
                return fail(QStringLiteral("Expected whitespace between attributes."));
            const char* nameStart = p;
            while (p < e && !isXmlBlank(*p) && *p != '=' && *p != '/')
                ++p;
            const std::string_view attr(nameStart, std::size_t(p - nameStart));
            while (p < e && isXmlBlank(*p))
                ++p;
            if (attr.empty() || p == e || *p != '=')
                return fail(QStringLiteral("Expected '=' after an attribute's name."));
            ++p;
            while (p < e && isXmlBlank(*p))
                ++p;
            if (p == e || (*p != '"' && *p != '\''))
                return fail(QStringLiteral("Expected ''' or '\"' around an attribute's value."));
            const char quote = *p++;
            const char* valueStart = p;
            while (p < e && *p != quote)
                ++p;
            if (p == e)
                return fail(QStringLiteral("Expected the end of an attribute's value."));
            const char* valueEnd = p++;
            for (const std::string_view seen : m_attrNames)
                if (same(seen, attr))
                    return fail(QStringLiteral("Attribute '") + QString::fromUtf8(attr.data(), qsizetype(attr.size())) +
                                QStringLiteral("' redefined."));
            m_attrNames.push_back(attr);
            std::string* into = &m_scratch;
            if (((row || cell) && is(attr, "r")) || (dimension && is(attr, "ref"))) {
                into = &m_attrR;
                m_hasR = true;
            } else if (cell && is(attr, "t")) {
                into = &m_attrT;
            } else if (cell && is(attr, "s")) {
                into = &m_attrS;
                m_hasS = true;
            }
            if (!attributeValue(valueStart, valueEnd, *into))
                return false;
        }
        if (depth() == 0) {
            if (m_rootSeen)
                return fail(QStringLiteral("Extra content at end of document."));
            m_rootSeen = true;
        }
        m_dev.allow(512);
        if (m_capture != Capture::None)
            return fail(QStringLiteral("Expected character data."));
        const std::size_t tagDepth = depth() + 1;
        if (m_inCell) {
            if (is(local, "v")) {
                m_value.clear();
                m_valueUnits = 0;
                m_unitsCounted = 0;
                if (!selfClosing)
                    m_capture = Capture::Value;
            } else if (is(local, "t") && !selfClosing) {
                m_text.clear();
                m_capture = Capture::Text;
            }
            m_captureDepth = tagDepth;
        } else if (dimension) {
            if (m_hasR)
                expectRange(m_attrR);
        } else if (row) {
            if (!startRow(m_hasR, m_attrR))
                return false;
        } else if (cell) {
            if (!startCell(m_hasR ? std::string_view(m_attrR) : std::string_view(), m_attrT, m_hasS, m_attrS))
                return false;
        }
        m_pos += length;
        if (!selfClosing) {
            m_nameStarts.push_back(std::uint32_t(m_names.size()));
            m_names.append(name);
        } else if (cell) {
            return endCell();
        }
        return true;
    }

    bool endTag(std::size_t length)
    {
        const char* b = m_buf.data() + m_pos;
        const char* e = b + length - 1;
        const char* p = b + 2;
        while (p < e && !isXmlBlank(*p))
            ++p;
        const std::string_view name(b + 2, std::size_t(p - b - 2));
        while (p < e && isXmlBlank(*p))
            ++p;
        if (p != e)
            return fail(QStringLiteral("Expected '>' to end a closing tag."));
        if (depth() == 0 || !same(std::string_view(m_names).substr(m_nameStarts.back()), name))
            return fail(QStringLiteral("Opening and ending tag mismatch."));
        const std::string_view local = localName(name);
        const bool endsCell = m_inCell && is(local, "c");
        m_names.resize(m_nameStarts.back());
        m_nameStarts.pop_back();
        m_pos += length;
        m_dev.allow(512);
        if (m_capture != Capture::None && depth() < m_captureDepth) {
            if (m_capture == Capture::Text && !takeText())
                return false;
            m_capture = Capture::None;
        }
        return endsCell ? endCell() : true;
    }

    // The text of a <t> appended to the cell's value, its "_xHHHH_" escapes
    // undone.
    bool takeText()
    {
        if (m_text.find("_x") == std::string::npos) {
            m_value += m_text;
        } else {
            const QByteArray utf8 =
                unescapeXString(QString::fromUtf8(m_text.data(), qsizetype(m_text.size()))).toUtf8();
            m_value.append(utf8.constData(), std::size_t(utf8.size()));
        }
        return grewValue();
    }

    // The value grew: refused once it is longer than a cell may be. A value
    // of no more bytes than a cell's characters is within it (no UTF-8
    // character is fewer bytes than its UTF-16 units), so most values are
    // never counted.
    bool grewValue()
    {
        if (m_unitsCounted == 0 && m_value.size() <= std::size_t(std::max(m_budget.limits.cellChars, 0)))
            return true;
        m_valueUnits += utf16Units(m_value.data() + m_unitsCounted, m_value.size() - m_unitsCounted);
        m_unitsCounted = m_value.size();
        if (m_valueUnits <= m_budget.limits.cellChars)
            return true;
        if (is(m_type, "s"))
            return fail(QStringLiteral("the shared string ") +
                        QString::fromUtf8(m_value.data(), qsizetype(std::min<std::size_t>(m_value.size(), 40))) +
                        QStringLiteral(" does not exist"));
        return fail(QStringLiteral("cell ") + cellName(m_cellRow, m_cellCol) +
                    QStringLiteral(" holds more than %1 characters").arg(m_budget.limits.cellChars));
    }

    // A row's start: its number as its tag gives it (hasR: it gives one).
    bool startRow(bool hasR, std::string_view s)
    {
        // Most rows are the next one: its number is the text of the row
        // before counted up by one, known by a compare.
        if (hasR && m_rowDigits > 0 && m_row + 1 < kMaxRows && s.size() - m_rowDigits <= 1) {
            char next[sizeof m_rowText];
            std::memcpy(next, m_rowText, sizeof next);
            std::size_t n = m_rowDigits, i = n;
            while (i > 0 && next[i - 1] == '9')
                next[--i] = '0';
            if (i > 0) {
                ++next[i - 1];
            } else {
                std::memmove(next + 1, next, n++);
                next[0] = '1';
            }
            if (s.size() == n && std::memcmp(s.data(), next, n) == 0) {
                ++m_row;
                m_nextCol = 0;
                std::memcpy(m_rowText, next, n);
                m_rowDigits = n;
                return true;
            }
        }
        if (hasR) {
            const bool digits = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
            long long r = 0;
            bool ok = false;
            if (digits) {
                for (const char c : s) {
                    r = std::min<long long>(r * 10 + (c - '0'), kMaxRows + 1ll);
                }
                ok = true;
            } else {
                int v = 0;
                ok = attributeInt(s, v);
                r = v;
            }
            if (ok && r > kMaxRows)
                return fail(QStringLiteral("row ") + QString::fromUtf8(s.data(), qsizetype(std::min<std::size_t>(s.size(), 40))) +
                            QStringLiteral(" is past the last row a sheet holds (%1)").arg(kMaxRows));
            m_row = ok && r >= 1 ? int(r) - 1 : m_row + 1;
        } else {
            ++m_row;
        }
        if (m_row >= kMaxRows)
            return fail(QStringLiteral("too many rows"));
        m_nextCol = 0;
        m_rowDigits = std::size_t(std::to_chars(m_rowText, m_rowText + sizeof m_rowText, m_row + 1).ptr - m_rowText);
        return true;
    }

    // A cell's start: its reference (empty: the next cell of the row), its
    // type and its style, as its tag gives them.
    bool startCell(std::string_view ref, std::string_view type, bool hasStyle, std::string_view style)
    {
        int r = std::max(m_row, 0);
        int c = m_nextCol;
        // Most references name the next cell of the row ("C12"), and are
        // known by a compare with it.
        const bool next = m_rowDigits > 0 && m_nextCol < 26 && ref.size() == m_rowDigits + 1 &&
                          ref[0] == char('A' + m_nextCol) && std::memcmp(ref.data() + 1, m_rowText, m_rowDigits) == 0;
        if (!ref.empty() && !next && !cellReference(ref, r, c))
            return false;
        if (c >= kMaxCols)
            return fail(QStringLiteral("a row has more than %1 columns").arg(kMaxCols));
        m_nextCol = c + 1;
        m_cellRow = r;
        m_cellCol = c;
        // Most cells repeat the type and style of the cell before.
        if (!same(m_type, type))
            m_type.assign(type);
        if (hasStyle != m_hasStyle || (hasStyle && !same(m_style, style))) {
            m_styleFormat = nullptr;
            if (hasStyle)
                m_style.assign(style);
        }
        m_hasStyle = hasStyle;
        m_value.clear();
        m_valueUnits = 0;
        m_unitsCounted = 0;
        m_inCell = true;
        return true;
    }

    // "AB12" -> row 11 and column 27 (from 0); refused when malformed or
    // beyond a sheet's rows or columns, before anything is made of it.
    bool cellReference(std::string_view ref, int& row, int& col)
    {
        {
            // The usual reference: one to three letters, then one to seven
            // digits, within a sheet's columns and rows.
            std::size_t i = 0;
            unsigned c = 0, r = 0;
            for (; i < ref.size() && i < 3 && columnLetter(ref[i]); ++i)
                c = c * 26 + unsigned(columnLetter(ref[i]));
            const std::size_t letters = i;
            for (; i < ref.size() && i - letters < 7 && unsigned(ref[i] - '0') < 10u; ++i)
                r = r * 10 + unsigned(ref[i] - '0');
            if (letters > 0 && i > letters && i == ref.size() && c <= unsigned(kMaxCols) && r >= 1 &&
                r <= unsigned(kMaxRows)) {
                row = int(r - 1);
                col = int(c - 1);
                return true;
            }
        }
        const auto shown = [&] {
            return QString::fromUtf8(ref.data(), qsizetype(std::min<std::size_t>(ref.size(), 40)));
        };
        if (std::any_of(ref.begin(), ref.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
            if (parseCellRef(QString::fromUtf8(ref.data(), qsizetype(ref.size())), row, col))
                return true;
            return fail(QStringLiteral("the cell reference ") + shown() + QStringLiteral(" is malformed"));
        }
        std::size_t i = 0;
        long long c = 0;
        for (; i < ref.size() && columnLetter(ref[i]); ++i) {
            c = c * 26 + columnLetter(ref[i]);
            if (c > kMaxCols)
                return fail(QStringLiteral("the cell reference ") + shown() +
                            QStringLiteral(" is past the last column a sheet holds (XFD)"));
        }
        if (i == 0 || i == ref.size())
            return fail(QStringLiteral("the cell reference ") + shown() + QStringLiteral(" is malformed"));
        long long r = 0;
        for (; i < ref.size(); ++i) {
            if (ref[i] < '0' || ref[i] > '9')
                return fail(QStringLiteral("the cell reference ") + shown() + QStringLiteral(" is malformed"));
            r = r * 10 + (ref[i] - '0');
            if (r > kMaxRows)
                return fail(QStringLiteral("the cell reference ") + shown() +
                            QStringLiteral(" is past the last row a sheet holds (%1)").arg(kMaxRows));
        }
        if (r < 1)
            return fail(QStringLiteral("the cell reference ") + shown() + QStringLiteral(" is malformed"));
        row = int(r - 1);
        col = int(c - 1);
        return true;
    }

    // The used range the sheet names ("A1:D1000"), told to the receiver as
    // its last row and column; passed over when it is no range.
    void expectRange(std::string_view ref)
    {
        const std::size_t colon = ref.find(':');
        if (colon != std::string_view::npos)
            ref.remove_prefix(colon + 1);
        std::size_t i = 0;
        long long c = 0, r = 0;
        for (; i < ref.size() && c <= kMaxCols && columnLetter(ref[i]); ++i)
            c = c * 26 + columnLetter(ref[i]);
        if (i == 0 || i == ref.size() || c > kMaxCols)
            return;
        for (; i < ref.size() && r <= kMaxRows; ++i) {
            if (ref[i] < '0' || ref[i] > '9')
                return;
            r = r * 10 + (ref[i] - '0');
        }
        if (r >= 1 && r <= kMaxRows)
            m_receiver->expect(int(r), int(c));
    }

    const CellNumberFormat& formatOfCell()
    {
        if (m_styleFormat)
            return *m_styleFormat;
        int i = -1;
        if (!m_hasStyle || !attributeInt(m_style, i) || i < 0 || std::size_t(i) >= m_styles.formats.size())
            i = int(m_styles.formats.size());
        CellNumberFormat& f = m_formats[std::size_t(i)];
        if (!f.known) {
            f.known = true;
            if (std::size_t(i) < m_styles.formats.size())
                f.code = m_styles.formats[std::size_t(i)];
            f.oneFixed = !f.code.isEmpty() && !f.code.contains(u';') && parseSection(f.code, f.section) &&
                         !f.section.exponent;
        }
        m_styleFormat = &f;
        return f;
    }

    bool endCell() { return endCell(m_value); }

    // The cell ends with `value`, the text of its <v> or <t> as read (it may
    // lie in the window or be m_value).
    bool endCell(std::string_view value)
    {
        m_inCell = false;
        m_capture = Capture::None;
        const int r = m_cellRow, c = m_cellCol;
        const WorkbookText* sharedText = nullptr;
        std::string_view text;
        bool number = false;
        if (is(m_type, "s")) {
            int i = -1;
            if (!attributeInt(value, i) || i < 0 || std::size_t(i) >= m_shared.text.size())
                return fail(QStringLiteral("the shared string ") +
                            QString::fromUtf8(value.data(), qsizetype(std::min<std::size_t>(value.size(), 40))) +
                            QStringLiteral(" does not exist"));
            if (m_shared.tooLong[std::size_t(i)])
                return fail(QStringLiteral("cell ") + cellName(r, c) +
                            QStringLiteral(" holds more than %1 characters").arg(m_budget.limits.cellChars));
            sharedText = &m_shared.text[std::size_t(i)];
            text = sharedText->view();
        } else if (is(m_type, "b")) {
            text = is(value, "1") ? "TRUE" : "FALSE";
        } else {
            // A number cell holds the binary number written out with up to
            // 17 digits ("-8.1999999999999993"): it reads as its number
            // format shows it ("52.80" by "0.00") where that is the same
            // number, else as its shortest form of at most 15 significant
            // digits ("-8.2"; a format that rounds, "0.0", loses nothing).
            // Any other cell's text is its value as it is.
            text = value;
            if (m_type.empty() || is(m_type, "n")) {
                std::string_view v = value;
                // The value without blanks around it; a plain decimal there
                // (most values) is ASCII, so the value need not be scanned
                // for other bytes.
                std::string_view trimmed = value;
                while (!trimmed.empty() &&
                       (trimmed.front() == ' ' || (trimmed.front() >= '\t' && trimmed.front() <= '\r')))
                    trimmed.remove_prefix(1);
                while (!trimmed.empty() &&
                       (trimmed.back() == ' ' || (trimmed.back() >= '\t' && trimmed.back() <= '\r')))
                    trimmed.remove_suffix(1);
                // Most numbers are written as their shortest text, which is
                // what a General format shows.
                const bool plain = isFloatText(trimmed);
                const bool ascii = plain || std::none_of(v.begin(), v.end(), [](char ch) {
                                       return static_cast<unsigned char>(ch) >= 0x80;
                                   });
                double d = 0;
                if (ascii) {
                    v = trimmed;
                    const CellNumberFormat* f = plain ? &formatOfCell() : nullptr;
                    if (f && (f->code.isEmpty() || (f->oneFixed && showFixedText(v, f->section, m_number)))) {
                        text = f->code.isEmpty() ? v : std::string_view(m_number);
                        number = true;
                    } else if (!v.empty() && BytesToFloat(v.data(), v.data() + v.size(), d) && std::isfinite(d)) {
                        const CellNumberFormat& f = formatOfCell();
                        if (f.code.isEmpty() || !(f.oneFixed && showFixedNumber(d, f.section, m_number))) {
                            if (f.code.isEmpty()) {
                                m_number = FloatToTextBytes(d);
                            } else {
                                const QByteArray shown = WorkbookNumberText(d, f.code).toUtf8();
                                m_number.assign(shown.constData(), std::size_t(shown.size()));
                            }
                        }
                        text = m_number;
                        number = true;
                    }
                } else if (TextToFloat(QString::fromUtf8(v.data(), qsizetype(v.size())), d) && std::isfinite(d)) {
                    const QByteArray shown = WorkbookNumberText(d, formatOfCell().code).toUtf8();
                    m_number.assign(shown.constData(), std::size_t(shown.size()));
                    text = m_number;
                    number = true;
                }
                // The number as shown is within what a cell may hold.
                if (number && text.size() > std::size_t(std::max(m_budget.limits.cellChars, 0)) &&
                    utf16Units(text.data(), text.size()) > m_budget.limits.cellChars)
                    return fail(QStringLiteral("cell ") + cellName(m_cellRow, m_cellCol) +
                                QStringLiteral(" holds more than %1 characters").arg(m_budget.limits.cellChars));
            }
        }
        return put(r, c, text, sharedText, number);
    }

    // Rows count as cells: every row up to the last one becomes a row.
    bool count(std::int64_t n)
    {
        const WorkbookLimits& lim = m_budget.limits;
        m_sheetCells += n;
        m_budget.cells += n;
        return (m_sheetCells <= lim.sheetCells && m_budget.cells <= lim.bookCells) || tooManyCells();
    }

    // The refusal of a count past the sheet's or the book's cells.
    [[gnu::noinline, gnu::cold]] bool tooManyCells()
    {
        const WorkbookLimits& lim = m_budget.limits;
        if (m_sheetCells > lim.sheetCells)
            return fail(QStringLiteral("it holds more than %1 cells").arg(lim.sheetCells));
        return fail(QStringLiteral("the workbook holds more than %1 cells").arg(lim.bookCells));
    }

    // A cell's text (`shared`: the shared string it is, kept so by a sheet
    // taken whole).
    bool put(int r, int c, std::string_view v, const WorkbookText* shared, bool number)
    {
        const WorkbookLimits& lim = m_budget.limits;
        if (v.empty())
            return true;
        if (m_usedRows <= r) {
            if (!count(std::int64_t(r) + 1 - m_usedRows))
                return false;
            m_usedRows = std::int64_t(r) + 1;
            if (m_sheet) {
                // A sheet's rows mostly hold as many cells as the row above:
                // the new row takes that room at once instead of growing
                // cell by cell. The room is at most the cells of another
                // row, so a sheet never reserves more than twice the cells
                // it counts.
                const std::size_t room = m_sheet->rows.empty() ? 0 : m_sheet->rows.back().cells().size();
                m_sheet->rows.resize(std::size_t(r) + 1);
                m_sheet->rows.back().reserve(room);
            }
        }
        m_budget.text += std::int64_t(v.size());
        if (m_budget.text > lim.textBytes)
            return fail(QStringLiteral("the cells hold more than ") + megabytes(lim.textBytes) +
                        QStringLiteral(" of text"));
        if (!count(1))
            return false;
        if (m_sheet)
            m_sheet->rows[std::size_t(r)].setText(c, shared ? *shared : WorkbookText(v), number);
        else if (m_receiver && !m_receiver->cell(r, c, v, number))
            return refuse();
        return true;
    }

    // The part's XML declaration names no encoding but UTF-8 (or ASCII).
    bool declaration(std::size_t length)
    {
        const std::string_view decl(m_buf.data() + m_pos, length);
        const std::size_t at = decl.find("encoding");
        if (at == std::string_view::npos)
            return true;
        std::size_t p = at + 8;
        while (p < decl.size() && (isXmlBlank(decl[p]) || decl[p] == '='))
            ++p;
        if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
            return fail(QStringLiteral("The XML declaration is malformed."));
        const std::size_t end = decl.find(decl[p], p + 1);
        if (end == std::string_view::npos)
            return fail(QStringLiteral("The XML declaration is malformed."));
        const QString encoding = QString::fromUtf8(decl.data() + p + 1, qsizetype(end - p - 1));
        for (const char* known : {"UTF-8", "UTF8", "US-ASCII", "ASCII"})
            if (encoding.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
                return true;
        return fail(QStringLiteral("its encoding ") + encoding.left(40) +
                    QStringLiteral(" is not read: a sheet is read as UTF-8"));
    }

    bool parse()
    {
        more();
        if (startsWith("\xEF\xBB\xBF"))
            m_pos += 3;
        bool first = true;
        for (;;) {
            if (m_pos == m_end && !more())
                break;
            if (m_buf[m_pos] != '<') {
                if (depth() == 0) {
                    // Only blanks stand outside the sheet's element.
                    while (m_pos < m_end && isXmlBlank(m_buf[m_pos]))
                        ++m_pos;
                    if (m_pos < m_end && m_buf[m_pos] != '<')
                        return fail(m_rootSeen ? QStringLiteral("Extra content at end of document.")
                                               : QStringLiteral("Start tag expected."));
                } else {
                    std::string* into = m_capture == Capture::Value ? &m_value
                                        : m_capture == Capture::Text ? &m_text
                                                                     : nullptr;
                    if (!text(into))
                        return false;
                    if (m_capture == Capture::Value && !grewValue())
                        return false;
                    if (m_capture == Capture::Text && m_text.size() > m_textCap && !grewText())
                        return false;
                }
                first = false;
                continue;
            }
            if (!need(2))
                return fail(QStringLiteral("Premature end of document."));
            const char next = m_buf[m_pos + 1];
            if (next == '?') {
                if (startsWith("<?xml") && need(6) && (isXmlBlank(m_buf[m_pos + 5]) || m_buf[m_pos + 5] == '?')) {
                    if (!first)
                        return fail(QStringLiteral("XML declaration not at start of document."));
                    std::size_t length = 0;
                    if (!wholeTag(length) || !declaration(length))
                        return false;
                    m_pos += length;
                } else {
                    m_pos += 2;
                    if (!until("?>", nullptr))
                        return false;
                }
                m_dev.allow(512);
            } else if (next == '!') {
                if (startsWith("<!--")) {
                    m_pos += 4;
                    m_scratch.clear();
                    if (!until("--", nullptr))
                        return false;
                    if (!need(1) || m_buf[m_pos] != '>')
                        return fail(QStringLiteral("Expected '>' after '--' in a comment."));
                    ++m_pos;
                } else if (startsWith("<![CDATA[")) {
                    if (depth() == 0)
                        return fail(QStringLiteral("Start tag expected."));
                    m_pos += 9;
                    std::string* into = m_capture == Capture::Value ? &m_value
                                        : m_capture == Capture::Text ? &m_text
                                                                     : nullptr;
                    m_scratch.clear();
                    if (!until("]]>", &m_scratch))
                        return false;
                    // Line ends inside are line ends, LF.
                    if (into) {
                        for (std::size_t i = 0; i < m_scratch.size(); ++i) {
                            if (m_scratch[i] == '\r') {
                                *into += '\n';
                                if (i + 1 < m_scratch.size() && m_scratch[i + 1] == '\n')
                                    ++i;
                            } else {
                                *into += m_scratch[i];
                            }
                        }
                        if (m_capture == Capture::Value && !grewValue())
                            return false;
                        if (into->size() > m_textCap && m_capture == Capture::Text && !grewText())
                            return false;
                    }
                    m_dev.allow(8 * std::int64_t(m_scratch.size()));
                } else if (startsWith("<!DOCTYPE")) {
                    return fail(QStringLiteral("a document type declaration is not read in a sheet"));
                } else {
                    return fail(QStringLiteral("Unexpected '<!'."));
                }
                m_dev.allow(512);
            } else if (m_inCell && depth() > 0 && m_capture == Capture::None && startsWith("<v>")) {
                // A cell's value, the tag most cells hold, taken as startTag
                // takes it.
                m_dev.allow(512);
                m_value.clear();
                m_valueUnits = 0;
                m_unitsCounted = 0;
                m_capture = Capture::Value;
                m_captureDepth = depth() + 1;
                m_pos += 3;
                m_nameStarts.push_back(std::uint32_t(m_names.size()));
                m_names += 'v';
            } else if (const int taken = next == 'c' || next == 'r' ? cellTag() : -1; taken >= 0) {
                if (taken == 0)
                    return false;
            } else {
                // The ends of a value, a cell and a row are whole at once.
                std::size_t length = 0;
                if (next == '/' && (startsWith("</v>") || startsWith("</c>")))
                    length = 4;
                else if (next == '/' && m_end - m_pos >= 6 && std::memcmp(m_buf.data() + m_pos, "</row>", 6) == 0)
                    length = 6;
                else if (!wholeTag(length))
                    return false;
                if (next == '/' ? !endTag(length) : !startTag(length))
                    return false;
            }
            first = false;
        }
        if (!m_why.isEmpty())
            return false;
        if (!m_rootSeen || depth() != 0)
            return fail(QStringLiteral("Premature end of document."));
        return true;
    }

    // A cell's or a row's start tag in its usual form, read in one pass over
    // its bytes: "<c" then attributes r, s and t, or "<row" then r and spans
    // (each at most once, after one blank, in double quotes, of letters and
    // digits, a span of digits and ':'), then ">" or "/>", whole in the
    // window. 1 when taken, 0 when refused (the reason kept), -1 when the tag
    // is of another form (or not whole yet): startTag reads it then.
    int cellTag()
    {
        if (m_inCell || depth() == 0 || m_capture != Capture::None)
            return -1;
        const char* const b = m_buf.data() + m_pos;
        const char* const e = m_buf.data() + m_end;
        const bool row = e - b > 4 && std::memcmp(b, "<row", 4) == 0;
        if (!row && b[1] != 'c')
            return -1;
        const char* p = b + (row ? 4 : 2);
        std::string_view ref, type, style;
        bool hasR = false, hasS = false, hasT = false, selfClosing = false;
        for (;;) {
            if (p == e)
                return -1;
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (e - p < 2 || p[1] != '>')
                    return -1;
                p += 2;
                selfClosing = true;
                break;
            }
            if (*p != ' ')
                return -1;
            // A row's span ("1:4") is passed over as startTag passes it.
            if (row && e - p > 8 && std::memcmp(p, " spans=\"", 8) == 0 && !hasS) {
                p += 8;
                while (p < e && ((*p >= '0' && *p <= '9') || *p == ':'))
                    ++p;
                if (p == e || *p != '"')
                    return -1;
                ++p;
                hasS = true;
                continue;
            }
            if (e - p < 4 || p[2] != '=' || p[3] != '"')
                return -1;
            const char attr = p[1];
            p += 4;
            const char* const value = p;
            while (p < e && kLetterOrDigit[static_cast<unsigned char>(*p)])
                ++p;
            if (p == e || *p != '"')
                return -1;
            const std::string_view v(value, std::size_t(p - value));
            ++p;
            if (row) {
                if (attr != 'r' || hasR)
                    return -1;
                hasR = true;
                ref = v;
            } else if (attr == 'r' && !hasR) {
                hasR = true;
                ref = v;
            } else if (attr == 's' && !hasS) {
                hasS = true;
                style = v;
            } else if (attr == 't' && !hasT) {
                hasT = true;
                type = v;
            } else {
                return -1;
            }
        }
        m_dev.allow(512);
        if (row ? !startRow(hasR, ref) : !startCell(ref, type, hasS, style))
            return 0;
        m_pos += std::size_t(p - b);
        if (selfClosing)
            return row || endCell() ? 1 : 0;
        if (!row) {
            // The cell most sheets hold, "<v>" a value "</v></c>", whole in
            // the window: the value is taken where it stands, as the tags
            // and the text one by one would take it. A value with a
            // reference, a CR or a ']' in it, or longer than a cell may
            // hold, is read by the parts.
            const char* const v = p + 3;
            if (e - p > 3 && p[0] == '<' && p[1] == 'v' && p[2] == '>') {
                // One pass to the '<' after the value, stopping at a byte
                // the parts read.
                const char* lt = v;
                while (lt != e && !kValueStops[static_cast<unsigned char>(*lt)])
                    ++lt;
                if (lt != e && *lt == '<' && e - lt >= 8 && std::memcmp(lt, "</v></c>", 8) == 0 &&
                    std::size_t(lt - v) <= std::size_t(std::max(m_budget.limits.cellChars, 0))) {
                    // "<v>", its text and the '<' after it, "</v>" and "</c>".
                    m_dev.allow(3 * 512 + (lt > v ? 8 * (std::int64_t(lt - v) + 1) : 0));
                    m_pos += std::size_t(lt + 8 - p);
                    return endCell(std::string_view(v, std::size_t(lt - v))) ? 1 : 0;
                }
            }
        }
        m_nameStarts.push_back(std::uint32_t(m_names.size()));
        if (row)
            m_names.append("row", 3);
        else
            m_names.push_back('c');
        return 1;
    }

    // A <t> text beyond what a cell may hold.
    bool grewText()
    {
        m_value += m_text;
        m_text.clear();
        return grewValue();
    }
};

} // namespace

bool ReadWorkbook(const QString& fileName, Workbook& book, QString* error, const WorkbookLimits& limits)
{
    class Whole : public WorkbookReceiver {
    public:
        explicit Whole(Workbook& book) : m_book(book) {}
        Take beginSheet(int, const QString&) override { return Take::Whole; }
        bool sheet(WorkbookSheet&& sheet) override
        {
            m_book.sheets.push_back(std::move(sheet));
            return true;
        }
        bool cell(int, int, std::string_view, bool) override { return true; }
        bool endSheet(int) override { return true; }

    private:
        Workbook& m_book;
    } whole(book);
    book.sheets.clear();
    if (ReadWorkbook(fileName, whole, error, limits))
        return true;
    book.sheets.clear();
    book.sheets.shrink_to_fit();
    return false;
}

bool ReadWorkbook(const QString& fileName, WorkbookReceiver& receiver, QString* error, const WorkbookLimits& limits)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Unable to open [") + fileName + QStringLiteral("] - ") + why;
        return false;
    };
    auto refused = [&] {
        if (error)
            *error = receiver.refusal;
        return false;
    };
    if (!QFileInfo::exists(fileName))
        return fail(QStringLiteral("the file does not exist"));
    if (QString why; !IsRegularFile(fileName, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // The archive is opened by a name of its own: the descriptor that was
    // checked, so what is read is the regular file looked at, whatever has
    // taken its name since.
    QFile checked(fileName);
    if (QString why; !OpenRegularFile(checked, &why)) {
        if (error)
            *error = why;
        return false;
    }
    Budget budget;
    budget.limits = limits;
    Zip zip;
    zip.budget = &budget;
    zip.f = unzOpen64(QByteArray("/proc/self/fd/" + QByteArray::number(checked.handle())).constData());
    zip.file = &checked;
    if (!zip.f)
        return fail(QStringLiteral("the file is not a workbook"));
    QString why;
    if (!zip.index(why))
        return fail(why);
    // The workbook part: the sheets in order, with their relation ids.
    struct Entry {
        QString name, id, part;
    };
    std::vector<Entry> entries;
    const bool wbOk = zip.read(QStringLiteral("xl/workbook.xml"), why, [&](PartDevice& dev, QString& w) {
        QXmlStreamReader x(&dev);
        while (!x.atEnd()) {
            x.readNext();
            dev.took(x);
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                const auto a = x.attributes();
                Entry e;
                e.name = a.value(QLatin1String("name")).toString();
                for (const QXmlStreamAttribute& at : a)
                    if (at.name() == QLatin1String("id"))
                        e.id = at.value().toString();
                entries.push_back(std::move(e));
            }
        }
        if (x.hasError())
            w = QStringLiteral("xl/workbook.xml: ") + x.errorString();
        return !x.hasError();
    });
    if (!wbOk)
        return fail(why);
    std::map<QString, QString> targets;
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    QString stylesPart = QStringLiteral("xl/styles.xml");
    const bool relsOk = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), why, [&](PartDevice& dev, QString& w) {
        QXmlStreamReader x(&dev);
        while (!x.atEnd()) {
            x.readNext();
            dev.took(x);
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                const auto a = x.attributes();
                const QString target = resolveTarget(a.value(QLatin1String("Target")).toString());
                targets[a.value(QLatin1String("Id")).toString()] = target;
                if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                    sharedPart = target;
                else if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/styles")))
                    stylesPart = target;
            }
        }
        if (x.hasError())
            w = QStringLiteral("xl/_rels/workbook.xml.rels: ") + x.errorString();
        return !x.hasError();
    });
    if (!relsOk)
        return fail(why);
    // Every sheet has a part of its own: a part named by two sheets would be
    // unpacked and held twice.
    if (std::int64_t(entries.size()) > limits.sheets)
        return fail(QStringLiteral("it has more than %1 sheets").arg(limits.sheets));
    std::map<QString, QString> partOwner;
    std::int64_t declared = 0;
    for (Entry& e : entries) {
        const auto it = targets.find(e.id);
        if (it == targets.end())
            return fail(QStringLiteral("the sheet ") + e.name + QStringLiteral(" has no part"));
        e.part = it->second;
        const QString key = e.part.toCaseFolded();
        const auto owner = partOwner.find(key);
        if (owner != partOwner.end())
            return fail(QStringLiteral("the sheets ") + owner->second + QStringLiteral(" and ") + e.name +
                        QStringLiteral(" name the same part ") + e.part);
        partOwner[key] = e.name;
        const std::int64_t size = zip.declaredSize(e.part);
        if (size > 0)
            declared += size;
    }
    const std::int64_t sharedSize = zip.declaredSize(sharedPart);
    if (sharedSize > 0)
        declared += sharedSize;
    const std::int64_t stylesSize = zip.declaredSize(stylesPart);
    if (stylesSize > 0)
        declared += stylesSize;
    // What the parts say they hold is checked before anything is unpacked;
    // what they really hold is counted while they are read.
    if (budget.unpacked + declared > limits.unpackedBytes)
        return fail(QStringLiteral("its parts unpack to more than the ") + megabytes(limits.unpackedBytes) +
                    QStringLiteral(" a workbook may hold"));
    SharedStrings shared;
    if (sharedSize >= 0) {
        if (!zip.read(sharedPart, why, [&](PartDevice& dev, QString& w) {
                if (readSharedStrings(dev, shared, limits, w))
                    return true;
                w = sharedPart + QStringLiteral(": ") + w;
                return false;
            }))
            return fail(why);
    }
    CellStyles styles;
    if (stylesSize >= 0) {
        if (!zip.read(stylesPart, why, [&](PartDevice& dev, QString& w) {
                if (readStyles(dev, styles, w))
                    return true;
                w = stylesPart + QStringLiteral(": ") + w;
                return false;
            }))
            return fail(why);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const WorkbookReceiver::Take take = receiver.beginSheet(int(i), e.name);
        WorkbookSheet sheet;
        sheet.name = e.name;
        bool refusedSheet = false;
        if (!zip.read(e.part, why, [&](PartDevice& dev, QString& w) {
                SheetReader reader(dev, shared, styles, take == WorkbookReceiver::Take::Whole ? &sheet : nullptr,
                                   take == WorkbookReceiver::Take::Cells ? &receiver : nullptr, budget);
                const bool ok = reader.read(w);
                refusedSheet = reader.refused();
                return ok;
            }))
            return refusedSheet ? refused() : fail(QStringLiteral("sheet ") + e.name + QStringLiteral(": ") + why);
        if (take == WorkbookReceiver::Take::Whole && !receiver.sheet(std::move(sheet)))
            return refused();
    }
    return true;
}

} // namespace plat
