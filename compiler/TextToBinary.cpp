#include "compiler/TextToBinary.h"
#include "compiler/ColumnFiles.h"

#include "foundation/DataKeywords.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/StyledLines.h"

#include "foundation/RasterSymbols.h"
#include "foundation/Status.h"
#include "platform/FileBlocks.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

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
// The length of a text line that the data-file writer cut inside a word.
constexpr int kHardCutLength = 120;

bool isSpaceOrControl(QChar c) { return c.unicode() <= 32; }

// A line of a description the data-file writer cut inside a word (so it
// joins the next line without a blank): 120 characters, a character of two
// UTF-16 units at its end counted once.
bool isHardCutLine(const QString& line)
{
    return line.size() == kHardCutLength || (line.size() == kHardCutLength + 1 &&
                                             line[kHardCutLength - 1].isHighSurrogate() &&
                                             line[kHardCutLength].isLowSurrogate());
}

QString trimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isSpaceOrControl(s[b]))
        ++b;
    while (e > b && isSpaceOrControl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

const char* const kSectionKeywords[] = {
    "END-LOG:", "LITH:", "SETUP:", "EDIT-TEXT:", "CURVE:", "HISTOGRAM:", "FILLBAR:", "TEXT-COLUMN:", "PERCENT:",
    "SYMBOL-COLUMN:", "VERT-TEXT:", "HORZ-LINE:", "NOTE-TEXT:", "ORIENTATION:", "MULTICURVE:", "MULTIHISTOGRAM:",
    "BITMAP:", "WELL-COLUMN:", "INTERBED:", "TADPOLE:", "SCALE-TABLE",
};

} // namespace

struct SymbolParts {
    int index = 0;
    QString rasterName;
    int color = 0;
    int background = 0xFFFFFF;
    bool frame = false;
};

// ---------------------------------------------------------------- TTextReader

namespace {

constexpr std::size_t kBlock = 1 << 20;

// Where the first byte equal to `a` or `b` lies in p[0, n), or n: eight bytes
// at a time (the lowest flagged byte of a word is exact).
inline std::size_t firstOf(const char* p, std::size_t n, char a, char b)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    const std::uint64_t ma = kOnes * std::uint8_t(a), mb = kOnes * std::uint8_t(b);
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, p + i, 8);
            const std::uint64_t xa = v ^ ma, xb = v ^ mb;
            const std::uint64_t hit = ((xa - kOnes) & ~xa & kHigh) | ((xb - kOnes) & ~xb & kHigh);
            if (hit)
                return i + std::size_t(std::countr_zero(hit) / 8);
        }
    }
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b)
            return i;
    return n;
}

bool isNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

bool startsWithNoCase(const char* p, std::size_t n, const char* word)
{
    const std::size_t k = std::strlen(word);
    if (n < k)
        return false;
    for (std::size_t i = 0; i < k; ++i) {
        char c = p[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c != word[i])
            return false;
    }
    return true;
}

} // namespace

// Where the lines come from: the data file read block by block, or lines
// given in memory.
struct TTextReader::Source {
    enum class Coding { Unknown, Windows1252, Utf8 };

    QString path;
    // The file, read in blocks; a file that ends before the size it had when
    // opened, or whose size or time changed by the end, fails the read.
    std::unique_ptr<plat::FileBlockReader> blocks;
    qsizetype copied = 0; // bytes of the block reader's window already in buf
    std::vector<char> buf;
    std::size_t end = 0;  // valid bytes in buf
    std::size_t scan = 0; // where the next line starts
    bool eof = false;
    // The file's last line had no line end: its bytes.
    bool endsInMidLine = false;
    QByteArray lastLine;
    std::vector<QByteArray> lines; // in-memory lines (UTF-8)
    std::size_t nextLine = 0;
    bool fromLines = false;
    mutable Coding coding = Coding::Unknown;

    [[noreturn]] void refuse() const { throw std::runtime_error(blocks->errorString().toStdString()); }

    void fill()
    {
        for (;;) {
            const qsizetype avail = qsizetype(blocks->end() - blocks->begin()) - copied;
            if (avail > 0) {
                const std::size_t n = std::min<std::size_t>(std::size_t(avail), buf.size() - end);
                std::memcpy(buf.data() + end, blocks->begin() + copied, n);
                copied += qsizetype(n);
                end += n;
                return;
            }
            if (blocks->failed())
                refuse();
            if (blocks->atEnd()) {
                eof = true;
                return;
            }
            copied = 0;
            if (!blocks->readMore(blocks->end())) {
                if (blocks->failed())
                    refuse();
                eof = true;
                return;
            }
        }
    }

    // The next line's bytes; `keep` (a pointer into the buffer, or null)
    // stays readable: when the buffer moves, `moved` gets the distance to add
    // to pointers into it.
    bool fetch(const char* keep, const char*& p, std::size_t& n, std::ptrdiff_t& moved)
    {
        moved = 0;
        if (fromLines) {
            if (nextLine >= lines.size())
                return false;
            p = lines[nextLine].constData();
            n = std::size_t(lines[nextLine].size());
            ++nextLine;
            return true;
        }
        for (;;) {
            const char* s = buf.data() + scan;
            const std::size_t avail = end - scan;
            const char* nl = nullptr;
            const char* cr = nullptr;
            const std::size_t at = firstOf(s, avail, '\n', '\r');
            if (at < avail)
                (s[at] == '\n' ? nl : cr) = s + at;
            if (cr && (std::size_t(cr - s) + 1 < avail || eof)) {
                p = s;
                n = std::size_t(cr - s);
                scan += n + 1;
                if (scan < end && buf[scan] == '\n')
                    ++scan;
                return true;
            }
            if (!cr && nl) {
                p = s;
                n = std::size_t(nl - s);
                scan += n + 1;
                return true;
            }
            if (eof) {
                if (avail == 0)
                    return false;
                p = s;
                n = avail;
                scan = end;
                endsInMidLine = true;
                lastLine = QByteArray(s, qsizetype(avail));
                return true;
            }
            // More bytes are needed: drop what is behind `keep` (or behind the
            // scan), grow when a line fills the buffer, and read on.
            const char* oldBase = buf.data();
            const std::size_t from = keep ? std::size_t(keep - oldBase) : scan;
            if (from > 0) {
                std::memmove(buf.data(), buf.data() + from, end - from);
                end -= from;
                scan -= from;
            }
            if (end == buf.size())
                buf.resize(buf.size() * 2);
            moved += std::ptrdiff_t(reinterpret_cast<std::uintptr_t>(buf.data()) - reinterpret_cast<std::uintptr_t>(oldBase)) -
                     std::ptrdiff_t(from);
            keep = keep ? buf.data() : nullptr;
            fill();
        }
    }

    // The file's coding by the rule for text files: a byte-order mark, or
    // valid UTF-8 holding non-ASCII bytes, makes it UTF-8. Found by reading
    // the whole file the first time a field with non-ASCII bytes is decoded:
    // that second reading must find the file as the first one opened it.
    Coding fileCoding() const
    {
        if (coding != Coding::Unknown)
            return coding;
        plat::FileBlockReader f{qint64(kBlock)};
        if (!f.open(path, plat::kDataFileRead))
            throw std::runtime_error(f.errorString().toStdString());
        if (f.openedSize() != blocks->openedSize() || f.openedModifiedNs() != blocks->openedModifiedNs())
            throw std::runtime_error(QStringLiteral("The file \"%1\" changed while it was read (another program "
                                                    "shortened or rewrote it); nothing was taken from it.")
                                         .arg(path)
                                         .toStdString());
        bool first = true;
        const auto nextBlock = [&]() -> QByteArray {
            if (!first && !f.readMore(f.end())) {
                if (f.failed())
                    throw std::runtime_error(f.errorString().toStdString());
                return QByteArray();
            }
            first = false;
            return QByteArray(f.begin(), qsizetype(f.end() - f.begin()));
        };
        QByteArray carry;
        bool nonAscii = false;
        for (;;) {
            const QByteArray block = nextBlock();
            const bool last = block.isEmpty();
            QByteArray chunk = carry + block;
            // Cut before a sequence the block may have split.
            qsizetype cut = chunk.size();
            if (!last) {
                qsizetype back = 0;
                while (back < 4 && cut - back - 1 >= 0 && (std::uint8_t(chunk[cut - back - 1]) & 0xC0) == 0x80)
                    ++back;
                if (cut - back - 1 >= 0 && std::uint8_t(chunk[cut - back - 1]) >= 0xC0)
                    cut = cut - back - 1;
            }
            const QByteArray part = chunk.left(cut);
            carry = chunk.mid(cut);
            for (char c : part)
                if (std::uint8_t(c) >= 0x80) {
                    nonAscii = true;
                    break;
                }
            if (nonAscii) {
                QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString decoded = dec.decode(part);
                if (dec.hasError())
                    return coding = Coding::Windows1252;
            }
            if (last)
                break;
        }
        return coding = nonAscii ? Coding::Utf8 : Coding::Windows1252;
    }
};

TTextReader::TTextReader(const QString& fileName) : FileName(fileName), m_src(std::make_unique<Source>())
{
    m_src->path = fileName;
    m_src->blocks = std::make_unique<plat::FileBlockReader>(qint64(kBlock));
    // A pipe or a device named as a data file would block the compile for
    // good: only a regular file is read.
    if (!m_src->blocks->open(fileName, plat::kDataFileRead))
        m_src->refuse();
    m_src->buf.resize(kBlock);
    while (!m_src->eof && m_src->end < 3)
        m_src->fill();
    if (m_src->end >= 3 && std::memcmp(m_src->buf.data(), "\xEF\xBB\xBF", 3) == 0) {
        m_src->coding = Source::Coding::Utf8;
        m_src->scan = 3;
    }
    std::ptrdiff_t moved = 0;
    m_hasNext = m_src->fetch(nullptr, m_nextLine, m_nextLen, moved);
}

TTextReader::TTextReader(const QStringList& lines, const QString& fileName)
    : FileName(fileName), m_src(std::make_unique<Source>())
{
    m_src->fromLines = true;
    m_src->coding = Source::Coding::Utf8;
    for (const QString& l : lines)
        m_src->lines.push_back(l.toUtf8());
    std::ptrdiff_t moved = 0;
    m_hasNext = m_src->fetch(nullptr, m_nextLine, m_nextLen, moved);
}

TTextReader::~TTextReader() = default;

QString TTextReader::decode(const char* p, std::size_t n) const
{
    bool ascii = true;
    for (std::size_t i = 0; i < n; ++i)
        if (std::uint8_t(p[i]) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(p, qsizetype(n));
    // A field that begins with U+FEFF keeps it (the file's mark was passed
    // over when the file was opened).
    if (m_src->fileCoding() == Source::Coding::Utf8)
        return plat::TextFromUtf8(p, qsizetype(n));
    return plat::FromWindows1252(QByteArray::fromRawData(p, qsizetype(n)));
}

void TTextReader::advance()
{
    m_hasLine = m_hasNext;
    m_line = m_nextLine;
    m_len = m_nextLen;
    m_pos = 0;
    if (!m_hasLine) {
        m_line = nullptr;
        m_len = 0;
        return;
    }
    std::ptrdiff_t moved = 0;
    m_hasNext = m_src->fetch(m_line, m_nextLine, m_nextLen, moved);
    m_line += moved;
}

QString TTextReader::RestOfLine() const { return decode(m_line + m_pos, m_len - m_pos); }

QString TTextReader::PeekLine() const { return m_hasLine && m_hasNext ? decode(m_nextLine, m_nextLen) : QString(); }

QString TTextReader::CurrentLine() const
{
    std::size_t b = m_pos, e = m_len;
    while (b < e && std::uint8_t(m_line[b]) <= 32)
        ++b;
    while (e > b && std::uint8_t(m_line[e - 1]) <= 32)
        --e;
    return decode(m_line + b, e - b);
}

bool TTextReader::IsBlankLine() const
{
    for (std::size_t i = m_pos; i < m_len; ++i)
        if (m_line[i] != '\t')
            return false;
    return true;
}

void TTextReader::NextLine(bool skip)
{
    ++LineIndex;
    advance();
    if (!skip)
        return;
    while (m_hasLine) {
        bool onlyTabs = true;
        for (std::size_t i = 0; i < m_len; ++i)
            if (m_line[i] != '\t') {
                onlyTabs = false;
                break;
            }
        // Empty rows, comment lines and tag lines ("<COL_WIDTH>"), as the
        // editor passes them (the editor's writer starts a row whose first
        // cell starts with ':' or '<' with a blank).
        if (onlyTabs || m_line[0] == ':' || m_line[0] == '<') {
            if (m_len > 0 && m_line[0] != ':' && m_line[0] != '<')
                ++RowLines;
            ++LineIndex;
            advance();
            continue;
        }
        break;
    }
    if (m_hasLine)
        ++RowLines;
    if (m_hasLine && m_len > 0 && firstOf(m_line, m_len, '\t', '\t') == m_len) {
        // Every maximal run of characters 0 to 32 becomes one TAB.
        m_rewritten.clear();
        bool inRun = false;
        for (std::size_t i = 0; i < m_len; ++i) {
            const char c = m_line[i];
            if (std::uint8_t(c) <= 32) {
                if (!inRun)
                    m_rewritten.push_back('\t');
                inRun = true;
            } else {
                m_rewritten.push_back(c);
                inRun = false;
            }
        }
        m_line = m_rewritten.data();
        m_len = m_rewritten.size();
        m_pos = 0;
    }
}

std::pair<const char*, std::size_t> TTextReader::nextTokenBytes()
{
    const char* start = m_line + m_pos;
    const std::size_t left = m_len - m_pos;
    const std::size_t at = firstOf(start, left, '\t', '\t');
    const char* tab = at < left ? start + at : nullptr;
    if (!tab) {
        m_pos = m_len;
        return {start, left};
    }
    const std::size_t n = std::size_t(tab - start);
    m_pos += n + 1;
    return {start, n};
}

QString TTextReader::NextToken()
{
    const auto [p, n] = nextTokenBytes();
    return decode(p, n);
}

bool TTextReader::ReadFloat(double& value)
{
    auto [p, n] = nextTokenBytes();
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    return plat::BytesToFloat(p, p + n, value);
}

bool TTextReader::ReadFloat(double& value, QString& unread)
{
    unread.clear();
    auto [p, n] = nextTokenBytes();
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    if (plat::BytesToFloat(p, p + n, value))
        return true;
    while (n > 0 && static_cast<unsigned char>(p[n - 1]) <= ' ')
        --n;
    if (n > 0)
        unread = decode(p, n);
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
        return decode(m_line + after, m_len - after);
    }
    m_pos = std::size_t(q2 - m_line) + 1;
    return decode(m_line + after, std::size_t(q2 - m_line) - after);
}

namespace {

// ClassifyLine on bytes: a line of numbers (it starts with a digit, sign or
// point and holds no ':') is data without further looking; other ASCII lines
// are compared without case; a line with other bytes is decoded.
int classifyBytes(const char* p, std::size_t n, const std::function<QString()>& decoded)
{
    std::size_t b = 0;
    while (b < n && std::uint8_t(p[b]) <= 32)
        ++b;
    if (b < n && isNumberStart(p[b]) && firstOf(p + b, n - b, ':', ':') == n - b)
        return 0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::uint8_t(p[i]) >= 0x80)
            return TTextToBinary::ClassifyLine(decoded());
    for (std::size_t i = 0; i + 9 <= n; ++i)
        if (startsWithNoCase(p + i, n - i, "END-DATA:"))
            return 1;
    std::size_t e = n;
    while (e > b && std::uint8_t(p[e - 1]) <= 32)
        --e;
    for (const char* k : kSectionKeywords)
        if (startsWithNoCase(p + b, e - b, k))
            return 3;
    return 0;
}

} // namespace

QString TTextReader::NextTokenUpper() { return AsciiUpper(NextToken()); }

bool TTextReader::EndsInMidLine() const
{
    if (!m_src->endsInMidLine)
        return false;
    const QByteArray& line = m_src->lastLine;
    if (line.trimmed().isEmpty())
        return false;
    const int cls = classifyBytes(line.constData(), std::size_t(line.size()), [this, &line] {
        return decode(line.constData(), std::size_t(line.size()));
    });
    return cls != 1 && !StartsWithDataKeyword(QString::fromLatin1(line.trimmed()), QLatin1StringView("END-LOG:"));
}

int TTextReader::ClassifyRest() const
{
    return classifyBytes(m_line + m_pos, m_len - m_pos, [this] { return RestOfLine(); });
}

int TTextReader::ClassifyNext() const
{
    if (!m_hasLine || !m_hasNext)
        return TTextToBinary::ClassifyLine(QString());
    return classifyBytes(m_nextLine, m_nextLen, [this] { return PeekLine(); });
}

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
    // The reader starts before the first line so that the first NextLine
    // lands on line 0.
    m_reader.LineIndex = -1;
}

TTextToBinary::~TTextToBinary()
{
    StatusMessage(QStringLiteral("Closing data file."));
    HideStatus();
}

int TTextToBinary::ClassifyLine(const QString& text)
{
    const QString upper = AsciiUpper(text);
    if (upper.contains(QLatin1String("END-DATA:")))
        return 1;
    const QString head = trimControls(upper);
    for (const char* k : kSectionKeywords)
        if (head.startsWith(QLatin1String(k)))
            return 3;
    return 0;
}

QStringList TTextToBinary::ReadNames()
{
    QStringList names;
    // Names are read until nothing is left of the line.
    do {
        names.append(m_reader.ReadQuotedName().trimmed());
    } while (!m_reader.RestOfLine().isEmpty());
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
    for (;;) {
        nextProgress();
        if (PendingKeyword)
            PendingKeyword = false;
        else
            m_reader.NextLine(true);
        if (m_reader.AtEnd())
            break;
        SectionText = m_reader.CurrentLine();
        Keyword = m_reader.NextTokenUpper().trimmed();
        StatusMessage(QStringLiteral("  Processing: ") + Keyword);
        IgnoreSwapped = m_settings.ignoreSwapped;

        if (Keyword == QLatin1String("SETUP:"))
            parseSetup();
        else if (Keyword == QLatin1String("EDIT-TEXT:"))
            parseEditText();
        else if (Keyword == QLatin1String("NOTE-TEXT:"))
            parseNoteText();
        else if (Keyword == QLatin1String("BITMAP:"))
            parseRows(15);
        else if (Keyword == QLatin1String("CURVE:"))
            parseRows(8);
        else if (Keyword == QLatin1String("FILLBAR:"))
            parseRows(10);
        else if (Keyword == QLatin1String("HISTOGRAM:"))
            parseRows(9);
        else if (Keyword == QLatin1String("HORZ-LINE:"))
            parseRows(26);
        else if (Keyword == QLatin1String("LITH:"))
            parseRows(5);
        else if (Keyword == QLatin1String("INTERBED:"))
            parseRows(27);
        else if (Keyword == QLatin1String("MULTICURVE:"))
            parseRows(17);
        else if (Keyword == QLatin1String("MULTIHISTOGRAM:"))
            parseRows(18);
        else if (Keyword == QLatin1String("PERCENT:"))
            parseRows(12);
        else if (Keyword == QLatin1String("ORIENTATION:"))
            parseRows(7);
        else if (Keyword == QLatin1String("SYMBOL-COLUMN:"))
            parseRows(13);
        else if (Keyword == QLatin1String("TEXT-COLUMN:"))
            parseRows(11);
        else if (Keyword == QLatin1String("VERT-TEXT:"))
            parseRows(23);
        else if (Keyword == QLatin1String("WELL-COLUMN:"))
            parseRows(16);
        else if (Keyword == QLatin1String("TADPOLE:"))
            parseRows(32);
        else if (Keyword == QLatin1String("SCALE-TABLE") || Keyword == QLatin1String("SCALE-TABLE:"))
            parseRows(34);

        if (Keyword == QLatin1String("END-LOG:") || m_reader.AtEnd() || ErrorCode != 0)
            break;
    }
    if (!SetupSeen && ErrorCode == 0)
        ErrorCode = 41;
    // A file cut short is refused as such (an error in its cut line is the
    // cut's): what was read of it is not the borehole.
    if (Keyword != QLatin1String("END-LOG:") && m_reader.EndsInMidLine())
        throw std::runtime_error(QStringLiteral("The data file \"%1\" ends in the middle of a line, without END-DATA: "
                                                "or END-LOG: after it: it was cut short (or is still being written); "
                                                "nothing was compiled from it.")
                                     .arg(m_reader.FileName)
                                     .toStdString());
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
    m_reader.NextLine(false);
    int cls = m_reader.AtEnd() ? 0 : m_reader.ClassifyRest();
    if (!m_reader.AtEnd() && cls == 0) {
        rec.text = m_data->KeepText(m_reader.CurrentLine(), kMaxEditTextLength, SectionText.trimmed(), 0, 2,
                                    m_reader.LineIndex + 1);
        if (!rec.name.isEmpty() && !rec.text.isEmpty())
            m_data->AppendEditText(rec.encode());
    }
    ErrorLine = m_reader.LineIndex;
    PendingKeyword = !m_reader.AtEnd() && cls == 3;
}

void TTextToBinary::parseNoteText()
{
    colfile::NoteRecord rec;
    rec.name = m_data->KeepText(m_reader.CurrentLine(), kMaxEntityNameLength, SectionText.trimmed(), 0, 1,
                                m_reader.LineIndex + 1);
    const QString& term = m_settings.textTerminator;
    m_reader.NextLine(false);
    int cls = m_reader.AtEnd() ? 0 : m_reader.ClassifyRest();
    if (!m_reader.AtEnd() && cls == 0) {
        // The note's lines as they stand, blanks and all, as the editor
        // reads them.
        QString text = m_reader.RestOfLine();
        while (!text.contains(term) && !m_reader.AtLastLine() && m_reader.ClassifyNext() == 0) {
            m_reader.NextLine(false);
            text += QStringLiteral("/*") + m_reader.RestOfLine();
            if (text.size() > kMaxText)
                break;
        }
        qsizetype t = text.indexOf(term);
        if (t >= 0)
            text = text.left(t);
        if (text.size() > kMaxText) {
            ErrorCode = 21;
            ErrorColumn = 1;
        } else if (!rec.name.isEmpty() && !text.isEmpty()) {
            m_data->AppendNote(rec.encode(), text);
        }
        cls = 0;
    }
    ErrorLine = m_reader.LineIndex;
    PendingKeyword = !m_reader.AtEnd() && cls == 3;
}

bool TTextToBinary::readSymbolRef(const QString& token, SymbolParts& out)
{
    const QString t = token.trimmed();
    if (t.isEmpty())
        return false;
    if (t[0] == QLatin1Char('B') || t[0] == QLatin1Char('b')) {
        // A raster symbol of the program's raster-symbol library.
        RasterSymbolRef ref;
        const int index = gRasterSymbols ? gRasterSymbols->ParseSymbolRef(t, ref) : -1;
        if (index < 0)
            return false;
        out.index = index;
        out.rasterName = ref.name;
        out.color = int(ref.foreground);
        out.background = int(ref.background);
        out.frame = ref.border;
        return true;
    }
    const QStringList parts = t.split(QLatin1Char('\\'));
    bool ok = false;
    int index = parts[0].trimmed().toInt(&ok);
    if (!ok)
        return false;
    out.index = index;
    out.color = 0;
    if (parts.size() > 1) {
        bool cok = false;
        int c = parts[1].trimmed().toInt(&cok);
        if (cok)
            out.color = c;
    }
    return true;
}

void TTextToBinary::parseRows(int kind)
{
    QString name;
    QStringList names;
    const QString& term = m_settings.textTerminator;

    if (kind == 17 || kind == 18) {
        m_reader.NextLine(false);
        if (!m_reader.AtEnd())
            names = ReadNames();
        bool none = names.isEmpty() || (names.size() == 1 && names[0].isEmpty());
        if (none) {
            ErrorCode = kind == 17 ? 31 : 33;
            ErrorLine = m_reader.LineIndex;
            return;
        }
    } else {
        name = m_reader.CurrentLine();
    }

    std::unique_ptr<TColumnWriter> w = m_data->CreateColumnFiles(name, kind, names);
    if (!w) {
        ErrorCode = 46;
        ErrorLine = m_reader.LineIndex;
        return;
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
    if (kind == 12) {
        m_reader.NextLine(true);
        QStringList keywords;
        if (!m_reader.AtEnd())
            keywords = ReadNames();
        while (!keywords.isEmpty() && keywords.last().isEmpty())
            keywords.removeLast();
        if (keywords.isEmpty()) {
            ErrorCode = 23;
            ErrorLine = m_reader.LineIndex;
            w->close();
            return;
        }
        for (const QString& k : keywords)
            w->writeTextLine(k);
        width = int(keywords.size()) + 2;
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
    const int rowsBefore = m_reader.RowLines;
    int dataRow = 0;
    const auto optionalNumber = [&](double& v, int column) {
        QString unread;
        if (m_reader.ReadFloat(v, unread))
            return true;
        if (!unread.isEmpty())
            m_data->NoteUnreadValue(page, dataRow, column, unread, m_reader.LineIndex + 1);
        return false;
    };

    int endClass = 0;
    for (;;) {
        m_reader.NextLine(true);
        if (m_reader.AtEnd())
            break;
        endClass = m_reader.ClassifyRest();
        if (endClass != 0)
            break;
        const int rowLine = m_reader.LineIndex;
        dataRow = m_reader.RowLines - rowsBefore;
        m_rowPage = page;
        m_row = dataRow;
        m_rowLine = rowLine + 1;
        bool ok = true;
        switch (kind) {
        case 15: {
            colfile::BitmapRecord r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            // The picture is stored by its full path, so the log compiles the
            // same from any working folder.
            r.fileName = plat::FindNamedFile(m_reader.NextToken(), QFileInfo(m_reader.FileName).absolutePath());
            if (r.fileName.isEmpty() || r.fileName.size() > colfile::BitmapRecord::kMaxName) {
                ok = fail(40, 2);
                break;
            }
            int clip;
            r.headerBase = m_reader.ReadInt(clip) ? clip : -1;
            r.footerTop = m_reader.ReadInt(clip) ? clip : -1;
            w->writeRecord(r.encode());
            break;
        }
        case 8:
        case 17: {
            double depth;
            if (!readDepth(depth, 0)) {
                ok = false;
                break;
            }
            row[0] = depth;
            for (int i = 1; i < width; ++i) {
                double v;
                row[std::size_t(i)] = optionalNumber(v, i + 1) ? v : colfile::kNoValue;
            }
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
            double base;
            if (m_reader.ReadFloat(base))
                r.base = base * DepthSign;
            else
                r.base = colfile::kNoBase;
            if (!colfile::IsNoBase(r.base) && !swapCheck(r.top, r.base)) {
                ok = false;
                break;
            }
            QString k = m_reader.CurrentLine();
            while (k.endsWith(QLatin1Char('\t')))
                k.chop(1);
            r.keyword = keep(k, kMaxKeywordLength, 3);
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
                bw.f64(optionalNumber(v, i + 1) ? v : 0.0);
            }
            w->writeRecord(bw.data());
            break;
        }
        case 13: {
            colfile::SymbolRecord r;
            SymbolParts parts;
            ok = readDepth(r.depth, 0) && (readSymbolRef(m_reader.NextToken(), parts) || fail(25, 1)) &&
                 readNumber(r.size, 25, 2);
            if (!ok)
                break;
            double base;
            r.base = m_reader.ReadFloat(base) ? base * DepthSign : r.depth;
            r.index = parts.index;
            r.rasterName = parts.rasterName;
            r.color = parts.color;
            r.background = parts.background;
            r.frame = parts.frame ? 1 : 0;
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
            r.material = keep(m_reader.NextToken().trimmed(), kMaxKeywordLength, 5);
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
            r.azimuth = std::fmod(r.azimuth, 360.0);
            if (r.azimuth < 0)
                r.azimuth += 360.0;
            double c;
            if (m_reader.ReadFloat(c) && std::fabs(c) < 2147483647.0)
                r.color = plat::RoundHalfEven(c);
            else
                r.color = -1;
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
    PendingKeyword = !m_reader.AtEnd() && endClass == 3 && ErrorCode == 0;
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
    if (!readDepth(r.top, 0)) {
        failed = true;
        return;
    }
    // An empty base is missing; a base that is no number is error 32.
    const QString baseToken = m_reader.NextToken().trimmed();
    if (baseToken.isEmpty()) {
        r.base = colfile::kNoBase;
    } else {
        const QByteArray bytes = baseToken.toLatin1();
        double base = 0;
        if (!plat::BytesToFloat(bytes.constData(), bytes.constData() + bytes.size(), base)) {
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
    QString keyword = m_reader.CurrentLine();
    QString description;
    QString contactText;
    qsizetype t = term.isEmpty() ? -1 : keyword.indexOf(term);
    if (t >= 0) {
        contactText = keyword.mid(t + term.size());
        keyword = keyword.left(t);
    } else {
        QString lastLine;
        // A description that reaches END-DATA: without its terminator stops
        // there; the END-DATA: line still ends the section. A line of 120
        // characters was cut inside a word and joins the next without a blank.
        // The lines as they stand (a blank at a line's end is the text's);
        // empty lines are passed over, as the editor passes them.
        while (!description.contains(term) && !m_reader.AtLastLine() && m_reader.ClassifyNext() != 1) {
            m_reader.NextLine(false);
            const bool hardCut = isHardCutLine(lastLine);
            if (m_reader.IsEmptyLine())
                continue;
            lastLine = m_reader.RestOfLine();
            if (!description.isEmpty() && !hardCut)
                description += QLatin1Char(' ');
            description += lastLine;
            if (description.size() > kMaxText + term.size() + 120)
                break;
        }
        qsizetype d = description.indexOf(term);
        if (d >= 0) {
            description = description.left(d);
            qsizetype lt = lastLine.indexOf(term);
            if (lt >= 0)
                contactText = lastLine.mid(lt + term.size());
        }
        if (description.size() > kMaxText) {
            ErrorCode = 21;
            ErrorColumn = 3;
            failed = true;
            return;
        }
    }
    r.keyword = keep(keyword.trimmed(), kMaxKeywordLength, 3);
    int style = 0, widthPx = 1;
    plat::COLORREF color = 0;
    if (!ParseLineSpec(contactText.trimmed(), style, widthPx, color)) {
        style = 0;
        widthPx = 1;
        color = 0;
    }
    r.contactStyle = std::uint8_t(std::clamp(style, 0, 255));
    r.contactWidth = widthPx;
    r.contactColor = std::int32_t(color);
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
    // The text's lines as they stand, joined as the editor joins them.
    QString text = m_reader.RestOfLine();
    bool hardCut = isHardCutLine(text);
    while (!text.contains(term) && !m_reader.AtLastLine() && m_reader.ClassifyNext() != 1) {
        m_reader.NextLine(false);
        if (m_reader.IsEmptyLine())
            continue;
        const QString line = m_reader.RestOfLine();
        if (!text.isEmpty() && !hardCut)
            text += QLatin1Char(' ');
        text += line;
        hardCut = isHardCutLine(line);
        if (text.size() > kMaxText + term.size() + 120)
            break;
    }
    qsizetype t = text.indexOf(term);
    if (t >= 0)
        text = text.left(t);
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
