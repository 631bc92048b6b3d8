/*
 * Converts between bytes and text for text files and for font character sets. Reading runs from
 * ReadTextLines through ReadTextFile to DecodeText, which goes by a byte-order mark first, then
 * tries UTF-8, and falls back on Windows-1252. Writing runs through EncodeText, which has to
 * foresee that choice, so a change to the order of tests in one must be matched in the other. The
 * character set functions use Windows-1252 for a set without a page in the table.
 */
#include "platform/TextCodec.h"

#include "platform/FileRead.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace plat {

namespace {
// Code points of bytes 0x80..0x9F; 0 where the code page has none.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Gives the byte 0..255, or -1 when there is none. U+0080..U+009F pass the first test by and are
// not in the table either, so they give -1.
int encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == c)
            return 0x80 + i;
    return -1;
}
} // namespace

void FromWindows1252(const char* bytes, qsizetype n, QString& out)
{
    // One byte makes exactly one UTF-16 unit, so the final size is known and the loop can write
    // through a bare pointer.
    out.resize(n);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        // A byte without a table entry keeps its own value: 0x81 becomes U+0081, which encodeChar
        // then refuses.
        const auto b = std::uint8_t(bytes[i]);
        *to++ = b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(b);
    }
}

QString FromWindows1252(const QByteArray& bytes)
{
    QString s;
    FromWindows1252(bytes.constData(), bytes.size(), s);
    return s;
}

QByteArray ToWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Works by UTF-16 unit, so a character stored as a surrogate pair becomes two question marks.
    // Callers that must not lose text ask HasWindows1252 first.
    for (QChar c : text) {
        int e = encodeChar(c.unicode());
        out.append(e < 0 ? '?' : char(e));
    }
    return out;
}

bool HasWindows1252(const QString& text)
{
    for (QChar c : text)
        if (encodeChar(c.unicode()) < 0)
            return false;
    return true;
}

QString CharactersWithoutWindows1252(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (encodeChar(text[i].unicode()) >= 0)
            continue;
        // A surrogate pair is taken whole, as one character of two units; a lone surrogate counts
        // by itself. The loop's own step covers one unit, so n - 1 is added below.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView c = QStringView(text).mid(i, n);
        if (!out.contains(c))
            out += c;
        i += n - 1;
    }
    return out;
}

namespace {

// The font character sets with an eight-bit code page of their own.
struct CharSetPage {
    int charSet;
    const char* page;
};
constexpr CharSetPage kCharSetPages[] = {
    {204, "windows-1251"}, // Russian
    {238, "windows-1250"}, // Eastern European
    {161, "windows-1253"}, // Greek
    {162, "windows-1254"}, // Turkish
    {186, "windows-1257"}, // Baltic
    {177, "windows-1255"}, // Hebrew
    {178, "windows-1256"}, // Arabic
    {163, "windows-1258"}, // Vietnamese
};

const char* CodePageOf(int charSet)
{
    for (const CharSetPage& c : kCharSetPages)
        if (c.charSet == charSet)
            return c.page;
    return nullptr;
}

} // namespace

// False leaves `out` empty, either because the text does not fit the character set or because Qt
// has no converter for the page.
bool EncodeForCharSet(const QString& text, int charSet, QByteArray& out)
{
    out.clear();
    const char* page = CodePageOf(charSet);
    if (!page) {
        if (!HasWindows1252(text))
            return false;
        out = ToWindows1252(text);
        return true;
    }
    QStringEncoder encode(page);
    QStringDecoder decode(page);
    if (!encode.isValid() || !decode.isValid())
        return false;
    // The encoder converts only when its result is turned into a QByteArray, so hasError() below
    // is meaningful only after this line.
    QByteArray bytes = encode.encode(text);
    // A character without a code comes back as another: the text must
    // return whole.
    if (encode.hasError() || QString(decode.decode(bytes)) != text || decode.hasError())
        return false;
    out = std::move(bytes);
    return true;
}

// Unlike EncodeForCharSet, this does not fail: without a converter for the page the bytes are read
// as Windows-1252.
QString DecodeForCharSet(const QByteArray& bytes, int charSet)
{
    if (const char* page = CodePageOf(charSet)) {
        QStringDecoder decode(page);
        if (decode.isValid())
            return decode.decode(bytes);
    }
    return FromWindows1252(bytes);
}

int CharSetHolding(const QString& text)
{
    if (HasWindows1252(text))
        return 0;
    QByteArray bytes;
    // The first page that holds the whole text wins, so the table's order decides where several
    // would do. Text mixing Russian and Greek letters fits none and gives -1.
    for (const CharSetPage& c : kCharSetPages)
        if (EncodeForCharSet(text, c.charSet, bytes))
            return c.charSet;
    return -1;
}

QString DecodeText(const QByteArray& bytes) { return DecodeText(bytes, nullptr); }

// `problem` is filled only for text marked as UTF-16, and the text is returned even then; the
// caller decides whether to drop it.
QString DecodeText(const QByteArray& bytes, QString* problem)
{
    if (problem)
        problem->clear();
    // UTF-16 by its byte-order mark (what a "Unicode" save writes).
    const bool little = bytes.startsWith("\xFF\xFE"), big = bytes.startsWith("\xFE\xFF");
    if (little || big) {
        // The division drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 units, and the
        // leftover is reported below.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString s(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i) {
            const auto a = std::uint8_t(bytes[2 + 2 * i]), b = std::uint8_t(bytes[3 + 2 * i]);
            s[i] = QChar(char16_t(little ? (a | (b << 8)) : ((a << 8) | b)));
        }
        // Every lone surrogate becomes U+FFFD; the first is named.
        qsizetype broken = -1;
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                // Steps over the low half of a valid pair, which the next round would otherwise
                // take for a lone surrogate.
                ++i;
            } else if (s[i].isSurrogate()) {
                if (broken < 0)
                    broken = i;
                s[i] = QChar(QChar::ReplacementCharacter);
            }
        }
        if (problem) {
            // The byte position counts from 0 at the start of the file, mark included: a broken
            // unit 3 is reported as byte 2 + 2 * 3 = 8.
            if ((bytes.size() - 2) % 2 != 0)
                *problem = QStringLiteral("it is marked as UTF-16 text but ends in half a character");
            else if (broken >= 0)
                *problem = QStringLiteral("it is marked as UTF-16 text but holds a broken character (byte %1)")
                               .arg(2 + 2 * broken);
        }
        return s;
    }
    // The file's mark is passed over; a U+FEFF after it starts the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextFromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (!HasBytesAbove127(bytes))
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // block. "café" in Windows-1252 ends in the byte E9, which opens a longer UTF-8 sequence, so
    // it fails here and is read as Windows-1252.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    if (!dec.hasError())
        return s;
    return FromWindows1252(bytes);
}

QString TextFromUtf8(const char* p, qsizetype n)
{
    if (n < 3 || std::uint8_t(p[0]) != 0xEF || std::uint8_t(p[1]) != 0xBB || std::uint8_t(p[2]) != 0xBF)
        return QString::fromUtf8(p, n);
    // fromUtf8() would drop a leading U+FEFF. ConvertInitialBom keeps it, so of two marks in a
    // file DecodeText skips the first and the second stays as text.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(QByteArrayView(p, n));
}

bool HasBytesAbove127(const QByteArray& bytes)
{
    for (char ch : bytes)
        if (std::uint8_t(ch) >= 0x80)
            return true;
    return false;
}

// Plain ASCII gives false although it is valid UTF-8: it reads the same either way, so EncodeText
// can write it without a mark.
bool ReadsAsUtf8(const QByteArray& bytes)
{
    if (!HasBytesAbove127(bytes))
        return false;
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = dec(bytes); // the decoding runs when the text is made
    return !dec.hasError();
}

QByteArray EncodeText(const QString& text)
{
    // Windows-1252 unless the text has no such code, or its Windows-1252
    // bytes would read back as UTF-8 ("Ã©" as "é"): then UTF-8 with its mark.
    if (HasWindows1252(text)) {
        QByteArray bytes = ToWindows1252(text);
        // "é" gives the single byte E9, which is incomplete as UTF-8, so it is written as
        // Windows-1252.
        if (!ReadsAsUtf8(bytes))
            return bytes;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// CR, LF and CR LF each end a line: "a\r\n\nb" gives "a", "" and "b". A break at the very end adds
// no empty line, so what WriteTextLines wrote comes back with the same count.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool ReadTextFile(const QString& path, QString& text, const ReadLimit& limit, QString* error)
{
    // A device, a pipe or an endless file named as a text file would be
    // read without end: read through the door, bounded by the limit of what
    // the text is.
    QByteArray bytes;
    if (!ReadRegularFile(path, bytes, limit, error))
        return false;
    QString problem;
    text = DecodeText(bytes, &problem);
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("Unable to read \"") + path + QStringLiteral("\": ") + problem + QLatin1Char('.');
        // DecodeText returns its text even with a problem, so it is cleared here to keep a damaged
        // text from the caller.
        text.clear();
        return false;
    }
    return true;
}

bool ReadTextLines(const QString& path, QStringList& lines, const ReadLimit& limit, QString* error)
{
    QString text;
    if (!ReadTextFile(path, text, limit, error))
        return false;
    lines = SplitLines(text);
    return true;
}

// The encoding is chosen for the file as a whole: one character outside Windows-1252 turns every
// line into UTF-8. An empty list writes an empty file.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* error)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    return WriteFileSafely(path, EncodeText(text), error);
}

} // namespace plat
