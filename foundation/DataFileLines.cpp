#include "foundation/DataFileLines.h"

#include "foundation/DataKeywords.h"
#include "platform/FileBlocks.h"
#include "platform/TextCodec.h"

#include <QStringDecoder>

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct KeywordEntry {
    const char* word;
    int kind;
};

const KeywordEntry kKeywords[] = {
    {"SETUP:", kKeySetup},       {"EDIT-TEXT:", kKeyEditText}, {"NOTE-TEXT:", kKeyNoteText},
    {"GROUP:", kKeyGroup},       {"GROUP-END:", kKeyGroupEnd}, {"END-DATA:", kKeyEndData},
    {"END-LOG:", kKeyEndLog},    {"LITH:", 5},                 {"INTERBED:", 27},
    {"ORIENTATION:", 7},         {"SCALE-TABLE", 34},          {"TEXT-COLUMN:", 11},
    {"VERT-TEXT:", 23},          {"CURVE:", 8},                {"HORZ-LINE:", 26},
    {"MULTICURVE:", 17},         {"MULTIHISTOGRAM:", 18},      {"HISTOGRAM:", 9},
    {"WELL-COLUMN:", 16},        {"FILLBAR:", 10},             {"SYMBOL-COLUMN:", 13},
    {"BITMAP:", 15},             {"TADPOLE:", 32},             {"PERCENT:", 12},
};

constexpr std::size_t kLongestKeyword = 16;

bool sameWordNoCase(const char* p, std::size_t n, const char* word)
{
    if (std::strlen(word) != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c != word[i])
            return false;
    }
    return true;
}

constexpr std::size_t kBlock = kDataLineBlockBytes;

// Where the first byte equal to `a` or `b` lies in p[0, n), or n: sixteen
// bytes at a time where the processor compares them at once, then eight at
// a time (the lowest flagged byte of a word is exact).
inline std::size_t firstOf(const char* p, std::size_t n, char a, char b)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    const std::uint64_t ma = kOnes * std::uint8_t(a), mb = kOnes * std::uint8_t(b);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned hit = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb))));
        if (hit)
            return i + std::size_t(std::countr_zero(hit));
    }
#endif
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

} // namespace

TDataKeywordMatch MatchDataKeyword(const char* p, std::size_t n)
{
    TDataKeywordMatch m;
    // A keyword stands at the line's first character (a line that starts
    // with a blank or a TAB starts with a field).
    const std::size_t b = 0;
    if (b == n || !CanStartDataKeyword(p[b]))
        return m;
    std::size_t e = b;
    while (e < n && std::uint8_t(p[e]) > 32 && e - b <= kLongestKeyword)
        ++e;
    const std::size_t len = e - b;
    if (len == 0 || len > kLongestKeyword)
        return m;
    for (const KeywordEntry& k : kKeywords) {
        bool hit = sameWordNoCase(p + b, len, k.word);
        if (!hit && k.kind == 34)
            hit = len == 12 && p[b + 11] == ':' && sameWordNoCase(p + b, 11, k.word);
        if (hit) {
            m.kind = k.kind;
            m.word = k.word;
            m.keywordStart = b;
            m.restStart = e < n ? e + 1 : e;
            return m;
        }
    }
    return m;
}

TDataKeywordMatch MatchDataKeyword(QStringView line)
{
    const qsizetype b = 0;
    // The keyword and the character after it, in bytes (a character outside
    // ASCII is in no keyword).
    char bytes[kLongestKeyword + 2];
    const std::size_t n = std::size_t(std::min<qsizetype>(line.size() - b, qsizetype(sizeof bytes)));
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = line[b + qsizetype(i)].unicode();
        bytes[i] = c < 0x80 ? char(c) : char(0x7F);
    }
    TDataKeywordMatch m = MatchDataKeyword(bytes, n);
    return m;
}

const char* DataKeywordWord(int kind)
{
    for (const KeywordEntry& k : kKeywords)
        if (k.kind == kind)
            return k.word;
    return "";
}

int ClassifyDataLine(const char* p, std::size_t n)
{
    const int kind = MatchDataKeyword(p, n).kind;
    return kind == kKeyEndData ? 1 : kind != kNotAKeyword ? 3 : 0;
}

int ClassifyDataLine(QStringView line)
{
    const int kind = MatchDataKeyword(line).kind;
    return kind == kKeyEndData ? 1 : kind != kNotAKeyword ? 3 : 0;
}

bool IsCommentLine(QStringView line) { return line.startsWith(QLatin1Char(':')); }

bool IsColumnWidthLine(QStringView line) { return StartsWithDataKeyword(line, QLatin1StringView("<COL_WIDTH>")); }

bool IsColumnWidthLine(const char* p, std::size_t n)
{
    constexpr std::size_t k = 11;
    return n >= k && IsColumnWidthLine(QString::fromLatin1(p, qsizetype(k)));
}

bool EndsANote(QStringView line)
{
    if (IsColumnWidthLine(line))
        return true;
    const TDataKeywordMatch m = MatchDataKeyword(line);
    if (m.kind == kNotAKeyword)
        return false;
    if (m.kind == kKeySetup)
        return true;
    const QStringView rest = line.mid(qsizetype(m.keywordStart + std::strlen(m.word)));
    return rest.contains(QLatin1Char('\t')) || !rest.trimmed().contains(QLatin1Char(' '));
}

QString QuoteLineStart(QStringView line)
{
    constexpr qsizetype kQuoted = 80;
    QStringView t = line.trimmed();
    if (t.size() <= kQuoted)
        return t.toString();
    qsizetype n = kQuoted;
    if (t[n - 1].isHighSurrogate())
        --n;
    return t.left(n).toString() + QStringLiteral("... (%1 characters)").arg(t.size());
}

QString PassedLineEntry(const TPassedLine& l)
{
    return QStringLiteral("ERROR: Line ") + QString::number(l.line) + QStringLiteral(" - ") + l.text;
}

QString PassedLinesMessage(const QString& dataName, const std::vector<TPassedLine>& lines)
{
    if (lines.empty())
        return QString();
    constexpr std::size_t kListed = 100;
    QString out = QStringLiteral("%1 line(s) of [%2] are no rows, keywords or comments and were passed over:")
                      .arg(lines.size())
                      .arg(dataName);
    for (std::size_t i = 0; i < lines.size() && i < kListed; ++i) {
        const TPassedLine& l = lines[i];
        out += QStringLiteral("\r\n  Line %1").arg(l.line);
        if (!l.page.isEmpty())
            out += QStringLiteral(" (page [%1])").arg(l.page);
        out += QStringLiteral(": \"%1\"").arg(l.text);
    }
    if (lines.size() > kListed)
        out += QStringLiteral("\r\n  ... and %1 more.").arg(lines.size() - kListed);
    return out;
}

QString DataFileCutInLine(const QString& path)
{
    return QStringLiteral("The data file \"%1\" ends in the middle of a line, without END-DATA: or END-LOG: after "
                          "it: it was cut short (or is still being written); nothing was read from it.")
        .arg(path);
}

QString DataFileCutInPage(const QString& path, const QString& page)
{
    return QStringLiteral("The data file \"%1\" ends inside the page [%2], without END-DATA: or END-LOG: after its "
                          "rows: it was cut short (or is still being written); nothing was read from it.")
        .arg(path, page);
}

QString DataFileEmpty(const QString& path)
{
    return QStringLiteral("The data file \"%1\" is empty: it holds no lines, or blank ones only (no SETUP and no "
                          "page); it was cut short or is no data file, and there is nothing in it to read.")
        .arg(path);
}

bool LastLineIsCut(const QByteArray& lastLine)
{
    if (lastLine.trimmed().isEmpty())
        return false;
    const int kind = MatchDataKeyword(lastLine.constData(), std::size_t(lastLine.size())).kind;
    return kind != kKeyEndData && kind != kKeyEndLog;
}

// ------------------------------------------------------------ the source

struct TDataLineSource::Impl {
    enum class Coding { Unknown, Windows1252, Utf8 };

    QString path;
    TTextLineRules rules;
    std::unique_ptr<plat::FileBlockReader> blocks;
    // The chunk of the file the lines are cut from: the block reader's
    // window (a UTF-16 file's block as UTF-8 bytes). A line that lies whole
    // in it is given in place; one that goes on into the next chunk is
    // gathered in a carry, with the line the caller keeps.
    const char* wpos = nullptr; // where the next line starts
    const char* wend = nullptr;
    std::vector<char> carry[2];
    int cur = 0;                 // the carry that may hold the last line given
    bool lastInCarry = false;    // the last line given lies in carry[cur]
    const char* lastEnd = nullptr; // the end of the last line given
    bool skipLf = false;         // a CR ended the chunk: a LF next belongs to it
    bool endsInMidLine = false;
    QByteArray lastLine;
    // In-memory lines, each given as UTF-8 when it is fetched (two buffers
    // in turn: the line the caller keeps stays readable).
    QStringList lines;
    QByteArray utf8[2];
    int utf8Next = 0;
    std::size_t nextLine = 0;
    bool fromLines = false;
    // UTF-16: the file's units become UTF-8 bytes, a block at a time.
    bool utf16 = false;
    bool bigEndian = false;
    QByteArray converted;
    QByteArray oddByte;       // a unit's first byte, its second in the next block
    char16_t highSurrogate = 0;
    mutable Coding coding = Coding::Unknown;

    [[noreturn]] void refuse() const { throw std::runtime_error(blocks->errorString().toStdString()); }
    // The number of the line a chunk starts in (the line being read when the
    // chunk was fetched), so a NUL byte is named by its line.
    int chunkLine = 1;
    [[noreturn]] void refuseNul(qint64 offset, int line) const
    {
        throw std::runtime_error(QStringLiteral("%1 is not %2: it holds NUL bytes (binary data, the first on line %4, "
                                                "at byte %3); nothing was read from it.")
                                     .arg(path, rules.fileKind)
                                     .arg(offset)
                                     .arg(line)
                                     .toStdString());
    }
    // The line of the character at `upTo` in a chunk: chunkLine plus the
    // line ends before it (CR LF counts once, also when the chunk begins
    // with the LF of a CR that ended the chunk before).
    static char16_t codeOf(char c) { return char16_t(std::uint8_t(c)); }
    static char16_t codeOf(QChar c) { return c.unicode(); }
    template <class Char>
    int lineWithin(const Char* from, const Char* upTo) const
    {
        int line = chunkLine;
        bool afterCr = skipLf;
        for (const Char* c = from; c < upTo; ++c) {
            const char16_t u = codeOf(*c);
            if (u == u'\n') {
                if (!afterCr)
                    ++line;
                afterCr = false;
            } else {
                afterCr = u == u'\r';
                if (afterCr)
                    ++line;
            }
        }
        return line;
    }
    [[noreturn]] void refuseUtf16(const char* why) const
    {
        throw std::runtime_error(QStringLiteral("Unable to read \"%1\": it is marked as UTF-16 text but %2; nothing "
                                                "was read from it.")
                                     .arg(path, QLatin1String(why))
                                     .toStdString());
    }

    void convert(const char* p, qsizetype n, qint64 offset)
    {
        QByteArray units = oddByte + QByteArray::fromRawData(p, n);
        const qsizetype count = units.size() / 2;
        oddByte = units.size() % 2 ? units.right(1) : QByteArray();
        QString text;
        text.reserve(count + 1);
        if (highSurrogate)
            text.append(QChar(highSurrogate));
        highSurrogate = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const auto a = std::uint8_t(units[2 * i]), b = std::uint8_t(units[2 * i + 1]);
            const char16_t c = char16_t(bigEndian ? ((a << 8) | b) : (a | (b << 8)));
            if (c == 0)
                refuseNul(offset + 2 * i, lineWithin(text.constData(), text.constData() + text.size()));
            text.append(QChar(c));
        }
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            highSurrogate = text.back().unicode();
            text.chop(1);
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                refuseUtf16("holds a broken character");
        }
        converted = text.toUtf8();
    }

    // The block reader's window, from `skip` bytes into it, becomes the
    // chunk; false when that gives no bytes.
    bool takeBlock(qsizetype skip)
    {
        const char* from = blocks->begin() + skip;
        const qsizetype n = qsizetype(blocks->end() - from);
        if (utf16) {
            convert(from, n, blocks->offsetOf(from));
            wpos = converted.constData();
            wend = wpos + converted.size();
        } else {
            if (const void* nul = n > 0 ? std::memchr(from, 0, std::size_t(n)) : nullptr)
                refuseNul(blocks->offsetOf(static_cast<const char*>(nul)), lineWithin(from, static_cast<const char*>(nul)));
            wpos = from;
            wend = blocks->end();
        }
        return wend > wpos;
    }

    // Reads the next chunk in place of the one held (whose bytes are then
    // gone); false at the end of the file.
    bool nextChunk()
    {
        for (;;) {
            if (blocks->failed())
                refuse();
            if (blocks->atEnd()) {
                finish();
                return false;
            }
            if (!blocks->readMore(blocks->end())) {
                if (blocks->failed())
                    refuse();
                finish();
                return false;
            }
            if (takeBlock(0))
                return true;
        }
    }

    void finish()
    {
        if (utf16 && !oddByte.isEmpty())
            refuseUtf16("ends in half a character");
        if (utf16 && highSurrogate)
            refuseUtf16("holds a broken character");
    }

    [[noreturn]] void refuseLong(int lineNumber) const
    {
        throw std::runtime_error(QStringLiteral("Line %1 of \"%2\" is longer than %3 bytes, more than any line of %4; "
                                                "nothing was read from it.")
                                     .arg(lineNumber)
                                     .arg(path)
                                     .arg(qulonglong(rules.maxLineBytes))
                                     .arg(rules.fileKind)
                                     .toStdString());
    }

    // Past the line end at `end` (LF, CR LF or CR): a CR that ends the
    // chunk leaves whether a LF follows for the next chunk to tell.
    void passLineEnd(const char* end)
    {
        wpos = end + 1;
        if (*end == '\r') {
            if (wpos < wend) {
                if (*wpos == '\n')
                    ++wpos;
            } else {
                skipLf = true;
            }
        }
    }

    // The next line: in place when it ends inside the chunk (the common
    // case, kept small so that it is taken inline), else gathered across
    // chunks by fetchOnward. The line ends at LF, CR LF or CR; a CR that
    // ends the chunk leaves a LF at the next chunk's start to be passed.
    bool fetch(const char* keep, const char*& p, std::size_t& n, std::ptrdiff_t& moved, int lineNumber)
    {
        if (!fromLines && !skipLf) {
            const char* const s = wpos;
            const std::size_t avail = std::size_t(wend - s);
            const std::size_t at = firstOf(s, avail, '\n', '\r');
            if (at >= avail)
                return fetchOnward(keep, p, n, moved, lineNumber, true);
            passLineEnd(s + at);
            chunkLine = lineNumber;
            moved = 0;
            p = s;
            n = at;
            lastInCarry = false;
            lastEnd = s + at;
            return true;
        }
        moved = 0;
        chunkLine = lineNumber;
        if (!fromLines)
            return fetchOnward(keep, p, n, moved, lineNumber, false);
        if (nextLine >= std::size_t(lines.size()))
            return false;
        QByteArray& bytes = utf8[utf8Next];
        utf8Next ^= 1;
        bytes = lines[qsizetype(nextLine)].toUtf8();
        p = bytes.constData();
        n = std::size_t(bytes.size());
        ++nextLine;
        return true;
    }

    // The line from wpos, when it goes on past the chunk (`searched`: fetch
    // searched the chunk and found no line end) or a LF of a CR that ended
    // the chunk before may come first: its bytes, and the line the caller
    // keeps when it lies in this chunk, are gathered before the chunk is let
    // go. Each byte of a line is searched once, however many chunks the line
    // takes.
#if defined(__GNUC__)
    [[gnu::noinline]]
#endif
    bool fetchOnward(const char* keep, const char*& p, std::size_t& n, std::ptrdiff_t& moved, int lineNumber,
                     bool searched)
    {
        moved = 0;
        chunkLine = lineNumber;
        std::vector<char>* gather = nullptr;
        std::size_t lineAt = 0;
        bool keepMoved = false;
        const auto given = [&](const char* lp, std::size_t ln, bool inCarry) {
            if (keepMoved)
                moved = std::ptrdiff_t(reinterpret_cast<std::uintptr_t>(gather->data()) -
                                       reinterpret_cast<std::uintptr_t>(keep));
            if (gather)
                cur = gather == &carry[0] ? 0 : 1;
            lastInCarry = inCarry;
            lastEnd = lp ? lp + ln : nullptr;
        };
        for (;; searched = false) {
            if (!searched && skipLf && wpos < wend) {
                skipLf = false;
                if (*wpos == '\n')
                    ++wpos;
            }
            const char* s = wpos;
            const std::size_t avail = std::size_t(wend - s);
            const std::size_t at = searched ? avail : firstOf(s, avail, '\n', '\r');
            if (at < avail) {
                passLineEnd(s + at);
                if (!gather || gather->size() == lineAt) {
                    p = s;
                    n = at;
                    given(p, n, false);
                    return true;
                }
                gather->insert(gather->end(), s, s + at);
                // The line's last piece counts toward its bound as well.
                if (gather->size() - lineAt > rules.maxLineBytes)
                    refuseLong(lineNumber);
                p = gather->data() + lineAt;
                n = gather->size() - lineAt;
                given(p, n, true);
                return true;
            }
            if (!gather && (avail > 0 || (keep && !lastInCarry))) {
                gather = &carry[1 - cur];
                gather->clear();
                if (keep && !lastInCarry && lastEnd) {
                    gather->insert(gather->end(), keep, lastEnd);
                    keepMoved = true;
                }
                lineAt = gather->size();
            }
            if (avail > 0) {
                gather->insert(gather->end(), s, wend);
                if (gather->size() - lineAt > rules.maxLineBytes)
                    refuseLong(lineNumber);
            }
            wpos = wend;
            if (!nextChunk()) {
                if (!gather || gather->size() == lineAt) {
                    given(nullptr, 0, false);
                    return false;
                }
                p = gather->data() + lineAt;
                n = gather->size() - lineAt;
                endsInMidLine = true;
                lastLine = QByteArray(p, qsizetype(std::min<std::size_t>(n, 4096)));
                given(p, n, true);
                return true;
            }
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

TDataLineSource::TDataLineSource(const QString& path) : TDataLineSource(path, TTextLineRules{}) {}

TDataLineSource::TDataLineSource(const QString& path, const TTextLineRules& rules) : m(std::make_unique<Impl>())
{
    m->path = path;
    m->rules = rules;
    m->blocks = std::make_unique<plat::FileBlockReader>(qint64(kBlock));
    // A pipe or a device named as a data file would block the read for good:
    // only a regular file is read.
    if (!m->blocks->open(path, plat::kDataFileRead))
        m->refuse();
    const char* b = m->blocks->begin();
    const qsizetype held = qsizetype(m->blocks->end() - b);
    qsizetype skip = 0;
    if (held >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF'))) {
        m->utf16 = true;
        m->bigEndian = b[0] == '\xFE';
        m->coding = Impl::Coding::Utf8;
        skip = 2;
    } else if (held >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0) {
        m->coding = Impl::Coding::Utf8;
        skip = 3;
    }
    m->takeBlock(skip);
}

TDataLineSource::TDataLineSource(const QStringList& lines) : m(std::make_unique<Impl>())
{
    m->fromLines = true;
    m->coding = Impl::Coding::Utf8;
    m->lines = lines;
}

TDataLineSource::~TDataLineSource() = default;

bool TDataLineSource::next(const char* keep, const char*& p, std::size_t& n, std::ptrdiff_t& moved)
{
    if (!m->fetch(keep, p, n, moved, m_lineNumber + 1))
        return false;
    ++m_lineNumber;
    if (m_onlyBlank)
        for (std::size_t i = 0; i < n; ++i)
            if (std::uint8_t(p[i]) > 32) {
                m_onlyBlank = false;
                break;
            }
    return true;
}

bool TDataLineSource::nextLine(QString& line)
{
    const char* p = nullptr;
    std::size_t n = 0;
    std::ptrdiff_t moved = 0;
    if (!next(nullptr, p, n, moved))
        return false;
    line = decode(p, n);
    return true;
}

QString TDataLineSource::decode(const char* p, std::size_t n) const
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
    if (m->fileCoding() == Impl::Coding::Utf8)
        return plat::TextFromUtf8(p, qsizetype(n));
    return plat::FromWindows1252(QByteArray::fromRawData(p, qsizetype(n)));
}

bool TDataLineSource::endsWithoutLineEnd() const { return m->endsInMidLine; }

QByteArray TDataLineSource::lastLine() const { return m->lastLine; }

QString TDataLineSource::path() const { return m->path; }

qint64 TDataLineSource::openedSize() const { return m->blocks ? m->blocks->openedSize() : 0; }

qint64 TDataLineSource::openedModifiedNs() const { return m->blocks ? m->blocks->openedModifiedNs() : 0; }

bool ReadDataFileLines(const QString& path, QStringList& lines, bool& endsWithoutLineEnd, QString* error)
{
    lines.clear();
    endsWithoutLineEnd = false;
    try {
        TDataLineSource source(path);
        QString line;
        while (source.nextLine(line))
            lines.append(line);
        endsWithoutLineEnd = source.endsWithoutLineEnd() && LastLineIsCut(source.lastLine());
        return true;
    } catch (const std::exception& e) {
        lines.clear();
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
}

bool DataFileHoldsOnlyBlankLines(const QString& path)
{
    TDataLineSource source(path);
    const char* p = nullptr;
    std::size_t n = 0;
    std::ptrdiff_t moved = 0;
    while (source.holdsOnlyBlankLines() && source.next(nullptr, p, n, moved)) {
    }
    return source.holdsOnlyBlankLines();
}
