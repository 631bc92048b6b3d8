#include "platform/Workbook.h"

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

// One part of the zip as a stream: the bytes are inflated as the XML reader
// asks for them and counted against the workbook's unpacked bytes.
class PartDevice : public QIODevice {
public:
    PartDevice(unzFile f, Budget& budget) : m_f(f), m_budget(budget) {}
    bool overBudget = false;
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

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (overBudget || damaged)
            return 0;
        const int n = unzReadCurrentFile(m_f, data, unsigned(std::min<qint64>(max, 1 << 20)));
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
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_f;
    Budget& m_budget;
    std::int64_t m_read = 0;
    std::int64_t m_allowed = 0;
};

QString megabytes(std::int64_t bytes)
{
    if (bytes >= 1024 * 1024)
        return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB");
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

struct Zip {
    unzFile f = nullptr;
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
        std::int64_t size = 0;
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
        unz64_file_pos pos = p->pos;
        if (unzGoToFilePos64(f, &pos) != UNZ_OK || unzOpenCurrentFile(f) != UNZ_OK) {
            why = part + QStringLiteral(" cannot be read");
            return false;
        }
        PartDevice dev(f, *budget);
        dev.open(QIODevice::ReadOnly);
        QString parseWhy;
        const bool parsed = parse(dev, parseWhy);
        const int closed = unzCloseCurrentFile(f);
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
        // A part cut short or failing its check sum.
        if (closed != UNZ_OK) {
            why = part + QStringLiteral(" is damaged");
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

bool readSheet(PartDevice& dev, const SharedStrings& shared, const CellStyles& styles, WorkbookSheet& sheet,
               Budget& budget, QString& why)
{
    const WorkbookLimits& lim = budget.limits;
    QXmlStreamReader x(&dev);
    int row = -1;
    int nextCol = 0;
    std::int64_t sheetCells = 0;
    // Rows count as cells: every row up to the last one becomes a row.
    auto count = [&](std::int64_t n) {
        sheetCells += n;
        budget.cells += n;
        if (sheetCells > lim.sheetCells) {
            why = QStringLiteral("it holds more than %1 cells").arg(lim.sheetCells);
            return false;
        }
        if (budget.cells > lim.bookCells) {
            why = QStringLiteral("the workbook holds more than %1 cells").arg(lim.bookCells);
            return false;
        }
        return true;
    };
    auto put = [&](int r, int c, WorkbookText v, bool number) {
        if (v.empty())
            return true;
        if (int(sheet.rows.size()) <= r) {
            if (!count(std::int64_t(r) + 1 - std::int64_t(sheet.rows.size())))
                return false;
            sheet.rows.resize(size_t(r) + 1);
        }
        budget.text += std::int64_t(v.size());
        if (budget.text > lim.textBytes) {
            why = QStringLiteral("the cells hold more than ") + megabytes(lim.textBytes) + QStringLiteral(" of text");
            return false;
        }
        if (!count(1))
            return false;
        sheet.rows[size_t(r)].setText(c, std::move(v), number);
        return true;
    };
    while (!x.atEnd()) {
        x.readNext();
        dev.took(x);
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
            if (row >= kMaxRows) {
                why = QStringLiteral("too many rows");
                return false;
            }
            nextCol = 0;
        } else if (x.name() == QLatin1String("c")) {
            int r = std::max(row, 0);
            int c = nextCol;
            const QXmlStreamAttributes attributes = x.attributes();
            const QStringView ref = attributes.value(QLatin1String("r"));
            if (!ref.isEmpty() && !parseCellRef(ref, r, c)) {
                why = QStringLiteral("the cell reference ") + ref.toString() + QStringLiteral(" is malformed");
                return false;
            }
            if (c >= kMaxCols) {
                why = QStringLiteral("a row has more than %1 columns").arg(kMaxCols);
                return false;
            }
            nextCol = c + 1;
            const QString type = attributes.value(QLatin1String("t")).toString();
            const QString format = styles.formatOf(attributes.value(QLatin1String("s")));
            bool number = false;
            QString value;
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                dev.took(x);
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    dev.tookText(value);
                } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
                    value += unescapeXString(x.readElementText());
                    dev.tookText(value);
                }
                if (value.size() > lim.cellChars)
                    break;
            }
            WorkbookText text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || size_t(i) >= shared.text.size()) {
                    why = QStringLiteral("the shared string ") + value.left(40) + QStringLiteral(" does not exist");
                    return false;
                }
                if (shared.tooLong[size_t(i)]) {
                    why = QStringLiteral("cell ") + cellName(r, c) +
                          QStringLiteral(" holds more than %1 characters").arg(lim.cellChars);
                    return false;
                }
                text = shared.text[size_t(i)];
            } else if (type == QLatin1String("b")) {
                text = WorkbookText(value == QLatin1String("1") ? "TRUE" : "FALSE");
            } else {
                // A number cell holds the binary number written out with up to
                // 17 digits ("-8.1999999999999993"): it reads as its number
                // format shows it ("52.80" by "0.00") where that is the same
                // number, else as its shortest form of at most 15
                // significant digits ("-8.2"; a format that rounds, "0.0",
                // loses nothing).
                double d = 0;
                if ((type.isEmpty() || type == QLatin1String("n")) && TextToFloat(value, d) && std::isfinite(d)) {
                    value = WorkbookNumberText(d, format);
                    number = true;
                }
                const QByteArray utf8 = value.toUtf8();
                text = WorkbookText(std::string_view(utf8.constData(), size_t(utf8.size())));
            }
            if (value.size() > lim.cellChars) {
                why = QStringLiteral("cell ") + cellName(r, c) + QStringLiteral(" holds more than %1 characters").arg(lim.cellChars);
                return false;
            }
            if (!put(r, c, std::move(text), number))
                return false;
        }
    }
    if (x.hasError()) {
        why = x.errorString();
        return false;
    }
    // Trailing empty rows are not part of the used range.
    while (!sheet.rows.empty() && sheet.rows.back().isEmpty())
        sheet.rows.pop_back();
    return true;
}

} // namespace

bool ReadWorkbook(const QString& fileName, Workbook& book, QString* error, const WorkbookLimits& limits)
{
    book.sheets.clear();
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Unable to open [") + fileName + QStringLiteral("] - ") + why;
        book.sheets.clear();
        book.sheets.shrink_to_fit();
        return false;
    };
    if (!QFileInfo::exists(fileName))
        return fail(QStringLiteral("the file does not exist"));
    if (QString why; !IsRegularFile(fileName, &why)) {
        if (error)
            *error = why;
        book.sheets.clear();
        return false;
    }
    // The archive is opened by a name of its own: the descriptor that was
    // checked, so what is read is the regular file looked at, whatever has
    // taken its name since.
    QFile checked(fileName);
    if (QString why; !OpenRegularFile(checked, &why)) {
        if (error)
            *error = why;
        book.sheets.clear();
        return false;
    }
    Budget budget;
    budget.limits = limits;
    Zip zip;
    zip.budget = &budget;
    zip.f = unzOpen64(QByteArray("/proc/self/fd/" + QByteArray::number(checked.handle())).constData());
    checked.close();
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
    for (const Entry& e : entries) {
        WorkbookSheet sheet;
        sheet.name = e.name;
        if (!zip.read(e.part, why, [&](PartDevice& dev, QString& w) { return readSheet(dev, shared, styles, sheet, budget, w); }))
            return fail(QStringLiteral("sheet ") + e.name + QStringLiteral(": ") + why);
        book.sheets.push_back(std::move(sheet));
    }
    return true;
}

} // namespace plat
