/*
 * Reads and writes the document's binary values: a type byte, then the data with its low byte
 * first. Pens, fonts, bitmaps and the like are built on these as a key string followed by a value
 * or a list, and their readers expect the caller to have read that key already. The reader checks
 * each length against the bytes left before it moves, and bad input ends in an EFilerError.
 * Embedded files can stay out of the stream: the writer's sink notes where each belongs and the
 * bytes are put in when the document is saved, while a reader can find them in files of their own
 * through its Held list.
 */
#include "pagelayout/QWFiler.h"

#include "pagelayout/QWTempFiles.h"

#include "platform/PictureFile.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qw {

// A read past the end of the data gives the first text; a type byte or value that does not fit
// gives kInvalidPropertyValue.
const char* const kStreamReadError = "Stream read error";
const char* const kDamagedKeyError = "A damaged key (its length runs past the values after it)";
const char* const kInvalidPropertyValue = "Invalid property value";
// MakeHeader counts on exactly seven characters, both for the length byte and for the copy.
const char* const kCurrentIdentifier = "QWR2006";
const char* const kOlderIdentifier = "QWR2004";

namespace {

[[noreturn]] void invalidValue() { throw EFilerError(QString::fromLatin1(kInvalidPropertyValue)); }
[[noreturn]] void readError() { throw EFilerError(QString::fromLatin1(kStreamReadError)); }

// Shifts make the order independent of the machine: 300 in two bytes is 2C 01. Bits above the
// asked bytes are dropped.
void putLE(QByteArray& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// The cast to unsigned char keeps bytes from 0x80 up from spreading their sign over the higher
// bits. Callers cast the result to the signed type of the stored width to get the sign back.
std::uint64_t getLE(const char* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

} // namespace

// Builds the 80-bit extended format: a 64-bit mantissa with its leading 1 stored, then 15 exponent
// bits biased by 16383 and the sign. For 1.0 the mantissa is 2^63 and the exponent 16383, so the
// bytes are seven 00, then 80 FF 3F. Zero keeps only its sign bit. NaN and infinity throw a
// RangeError, not an EFilerError.
void DoubleToExtended(double v, unsigned char out[10])
{
    std::memset(out, 0, 10);
    if (!std::isfinite(v))
        throw plat::RangeError("a floating value that is not a number cannot be stored");
    std::uint16_t signExp = std::signbit(v) ? 0x8000 : 0;
    if (v != 0) {
        int e = 0;
        const double m = std::frexp(std::fabs(v), &e); // m in [0.5, 1)
        // m * 2^64 holds the 53 bits of the double exactly.
        const std::uint64_t mant = std::uint64_t(std::ldexp(m, 64));
        // frexp gives a mantissa from 0.5 up to 1 where the format counts from 1 up to 2, hence
        // the e - 1: 1.0 comes back as 0.5 with e = 1 and is stored as 16383.
        signExp |= std::uint16_t(e - 1 + 16383);
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<unsigned char>((mant >> (8 * i)) & 0xFF);
    }
    out[8] = static_cast<unsigned char>(signExp & 0xFF);
    out[9] = static_cast<unsigned char>(signExp >> 8);
}

// The way back from DoubleToExtended: for 1.0 the shift is 16383 - 16383 - 63 = -63, and 2^63 *
// 2^-63 is 1. A mantissa with more than 53 significant bits is rounded to a double.
double ExtendedToDouble(const unsigned char in[10])
{
    std::uint64_t mant = 0;
    for (int i = 0; i < 8; ++i)
        mant |= std::uint64_t(in[i]) << (8 * i);
    const int signExp = in[8] | (in[9] << 8);
    const bool negative = (signExp & 0x8000) != 0;
    const int exp = signExp & 0x7FFF;
    // This exponent marks infinity and NaN, which the writer does not store either.
    if (exp == 0x7FFF)
        invalidValue();
    if (mant == 0)
        return negative ? -0.0 : 0.0;
    // value = mant * 2^(exp - 16383 - 63); exponents far outside the double
    // range are refused before ldexp sees them.
    const int shift = (exp == 0 ? 1 : exp) - 16383 - 63;
    // The mantissa is at least 1 here, so such a value is above 2^1100 and no double can hold it.
    if (shift > 1100)
        invalidValue();
    // Below -1200 even a full 64-bit mantissa stays under 2^-1136, less than the smallest double,
    // so the value becomes zero. Shifts between the two limits can still overflow to infinity,
    // which the next test refuses.
    const double v = shift < -1200 ? 0.0 : std::ldexp(double(mant), shift);
    if (!std::isfinite(v))
        invalidValue();
    return negative ? -v : v;
}

// Length byte, identifier, then the number 2006 with its low byte first (D6 07); the rest stays
// zero.
QByteArray MakeHeader()
{
    QByteArray h(kHeaderSize, '\0');
    h[0] = 7;
    std::memcpy(h.data() + 1, kCurrentIdentifier, 7);
    h[8] = char(2006 & 0xFF);
    h[9] = char(2006 >> 8);
    return h;
}

// Believes the length byte but takes no more than the header holds, so a short header gives a
// short string, not an error. Comparing it with the known identifiers is left to the caller.
QString HeaderIdentifier(const QByteArray& header)
{
    if (header.isEmpty())
        return {};
    const int n = static_cast<unsigned char>(header[0]);
    return QString::fromLatin1(header.mid(1, n));
}

// ---------------------------------------------------------------------------
// Writer

void TQWWriter::WriteInteger(std::int32_t v)
{
    // Takes the narrowest signed form that holds the value: 127 needs one data byte, 200 already
    // needs two (C8 00). ReadInteger accepts all three widths, so the choice affects only the
    // size.
    if (v >= -128 && v <= 127) {
        tag(vaInt8);
        putLE(m_out, std::uint8_t(v), 1);
    } else if (v >= -32768 && v <= 32767) {
        tag(vaInt16);
        putLE(m_out, std::uint16_t(v), 2);
    } else {
        tag(vaInt32);
        putLE(m_out, std::uint32_t(v), 4);
    }
}

void TQWWriter::WriteInt64(std::int64_t v)
{
    // Values that fit 32 bits use the shorter forms; ReadInt64 falls back to ReadInteger for them.
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        WriteInteger(std::int32_t(v));
        return;
    }
    tag(vaInt64);
    putLE(m_out, std::uint64_t(v), 8);
}

// Plain ASCII up to 255 characters gets a one-byte length, longer ASCII a four-byte one. Other
// text goes out as UTF-8, because ReadString takes the two short forms as Windows-1252. The count
// there is in bytes, not characters: a single é is stored with length 2.
void TQWWriter::WriteString(const QString& s)
{
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() >= 128) {
            ascii = false;
            break;
        }
    if (ascii) {
        const QByteArray b = s.toLatin1();
        if (b.size() <= 255) {
            tag(vaString);
            m_out.append(char(b.size()));
        } else {
            tag(vaLString);
            putLE(m_out, std::uint32_t(b.size()), 4);
        }
        m_out.append(b);
        return;
    }
    const QByteArray u = s.toUtf8();
    tag(vaUTF8String);
    putLE(m_out, std::uint32_t(u.size()), 4);
    m_out.append(u);
}

void TQWWriter::WriteFloat(double v)
{
    unsigned char ext[10];
    // Converted before the tag is written, so a value that is refused leaves nothing half written
    // in the stream.
    DoubleToExtended(v, ext);
    tag(vaExtended);
    m_out.append(reinterpret_cast<const char*>(ext), 10);
}

// Has no type byte, so the reader must call ReadRawInt32 at exactly this place; nothing in the
// stream would reveal a mismatch.
void TQWWriter::WriteRawInt32(std::int32_t v) { putLE(m_out, std::uint32_t(v), 4); }

void TQWWriter::WritePageSize(const TPageSizeRecord& p)
{
    // ReadPageSize takes the fields in this same order. A swap on one side only would go
    // unnoticed, as the values carry neither tag nor key.
    for (std::int32_t v : {p.xDpi, p.yDpi, p.width, p.height, p.left, p.top})
        WriteRawInt32(v);
}

// ---------------------------------------------------------------------------
// Reader

TQWReader::TQWReader(const QByteArray& data, qsizetype start) : m_data(data), m_pos(start)
{
    // A start at the very end is allowed; the first read then fails.
    if (m_pos < 0 || m_pos > m_data.size())
        readError();
}

QString LinkedFileName(const QString& name, const QString& documentFolder)
{
    return plat::NamedFileIn(name, documentFolder);
}

void TQWReader::SetPosition(qsizetype pos)
{
    if (pos < 0 || pos > m_data.size())
        readError();
    m_pos = pos;
}

void TQWReader::require(qint64 n) const
{
    // Compares with what is left and does not add n to the position, so a huge length cannot
    // overflow. Lengths that come out negative from a damaged stream are refused here too.
    if (n < 0 || n > qint64(m_data.size() - m_pos))
        readError();
}

// Gives a pointer into the stream, not a copy, and moves on only after the check, so a failed read
// leaves the position where it was.
const char* TQWReader::take(qint64 n)
{
    require(n);
    const char* p = m_data.constData() + m_pos;
    m_pos += qsizetype(n);
    return p;
}

std::uint8_t TQWReader::readTag() { return static_cast<std::uint8_t>(*take(1)); }

// Only looks at the type byte, so that the caller can choose a reader which then consumes it.
TValueTag TQWReader::NextValue() const
{
    require(1);
    return TValueTag(static_cast<std::uint8_t>(m_data[m_pos]));
}

void TQWReader::ReadListBegin()
{
    if (readTag() != vaList)
        invalidValue();
}

void TQWReader::ReadListEnd()
{
    if (readTag() != vaNull)
        invalidValue();
}

std::int32_t TQWReader::ReadInteger()
{
    // The casts to the stored width bring the sign back: a one-byte FF becomes -1, not 255.
    switch (readTag()) {
    case vaInt8: return std::int8_t(getLE(take(1), 1));
    case vaInt16: return std::int16_t(getLE(take(2), 2));
    case vaInt32: return std::int32_t(getLE(take(4), 4));
    default: invalidValue();
    }
}

std::int64_t TQWReader::ReadInt64()
{
    // Looks before reading, since ReadInteger has to find the type byte itself.
    if (NextValue() == vaInt64) {
        readTag();
        return std::int64_t(getLE(take(8), 8));
    }
    return ReadInteger();
}

// A key whose length is too large swallows the type and length bytes of the values behind it, and
// these show up as control characters. Reporting it here names the cause, where reading on would
// fail later at some unrelated value.
QString TQWReader::ReadKeyString()
{
    const QString key = ReadString();
    for (const QChar c : key)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
            throw EFilerError(QString::fromLatin1(kDamagedKeyError));
    return key;
}

// Accepts more forms than WriteString produces, the 16-bit one among them. The four-byte lengths
// are read as signed, so a damaged one may turn out negative and is then refused.
QString TQWReader::ReadString()
{
    switch (readTag()) {
    case vaString: {
        const int n = static_cast<unsigned char>(*take(1));
        const char* p = take(n);
        return plat::FromWindows1252(QByteArray(p, n));
    }
    case vaLString: {
        const qint64 n = std::int32_t(getLE(take(4), 4));
        const char* p = take(n);
        return plat::FromWindows1252(QByteArray(p, qsizetype(n)));
    }
    case vaWString: {
        const qint64 n = std::int32_t(getLE(take(4), 4));
        if (n < 0)
            readError();
        // The count is in 16-bit units, so twice as many bytes follow; the product is formed in 64
        // bits and cannot overflow.
        const char* p = take(n * 2);
        QString s(qsizetype(n), Qt::Uninitialized);
        for (qint64 i = 0; i < n; ++i)
            s[qsizetype(i)] = QChar(char16_t(getLE(p + 2 * i, 2)));
        return s;
    }
    case vaUTF8String: {
        const qint64 n = std::int32_t(getLE(take(4), 4));
        const char* p = take(n);
        return plat::TextFromUtf8(p, qsizetype(n));
    }
    default: invalidValue();
    }
}

bool TQWReader::ReadBoolean() { return readTag() == vaTrue; }

// Integers are accepted as well, so a 3 stored in one byte reads as 3.0. Infinity and NaN are
// refused in both floating forms.
double TQWReader::ReadFloat()
{
    switch (NextValue()) {
    case vaExtended: {
        readTag();
        unsigned char ext[10];
        std::memcpy(ext, take(10), 10);
        return ExtendedToDouble(ext);
    }
    case vaDouble: {
        readTag();
        const std::uint64_t bits = getLE(take(8), 8);
        double d;
        std::memcpy(&d, &bits, 8);
        if (!std::isfinite(d))
            invalidValue();
        return d;
    }
    default: return double(ReadInt64());
    }
}

QByteArray TQWReader::ReadRaw(qint64 count)
{
    const char* p = take(count);
    return QByteArray(p, qsizetype(count));
}

std::int32_t TQWReader::ReadRawInt32() { return std::int32_t(getLE(take(4), 4)); }

TPageSizeRecord TQWReader::ReadPageSize()
{
    // Checks the whole record at once, so a stream that is too short throws before any field is
    // taken.
    require(kPageSizeBytes);
    TPageSizeRecord p;
    p.xDpi = ReadRawInt32();
    p.yDpi = ReadRawInt32();
    p.width = ReadRawInt32();
    p.height = ReadRawInt32();
    p.left = ReadRawInt32();
    p.top = ReadRawInt32();
    return p;
}

void TQWReader::NoteEmbedded(const TEmbeddedRange& range)
{
    // Kept in the order of the stream, each once (a part read again adds
    // nothing).
    auto at = std::lower_bound(m_embedded.begin(), m_embedded.end(), range.At,
                               [](const TEmbeddedRange& e, qsizetype pos) { return e.At < pos; });
    if (at == m_embedded.end() || at->At != range.At)
        m_embedded.insert(at, range);
}

void TQWReader::SkipValue() { skipValue(0); }

// Steps over one tagged value by reading it, so a damaged value throws here as it would elsewhere.
// Untagged data, such as the bytes after a BITMAP key, cannot be skipped this way.
void TQWReader::skipValue(int depth)
{
    switch (NextValue()) {
    case vaList:
        // Bounds the recursion, so that a damaged stream of nested list tags cannot exhaust the
        // stack: 64 lists inside each other pass, the next one is refused.
        if (depth >= 64)
            invalidValue();
        readTag();
        while (!EndOfList())
            skipValue(depth + 1);
        // The loop stops in front of the closing null without consuming it.
        readTag();
        return;
    case vaString: case vaLString: case vaWString: case vaUTF8String: ReadString(); return;
    case vaInt8: case vaInt16: case vaInt32: ReadInteger(); return;
    case vaInt64: ReadInt64(); return;
    case vaExtended: case vaDouble: ReadFloat(); return;
    case vaFalse: case vaTrue: readTag(); return;
    default: invalidValue();
    }
}

} // namespace qw

// ---------------------------------------------------------------------------
// Keyed values

namespace qw {

// The list lets ReadPenValue find the fields by key, in any order.
void WritePenValue(TQWWriter& w, const TQWPen& pen)
{
    w.WriteString(QStringLiteral("PEN"));
    w.WriteListBegin();
    w.WriteString(QStringLiteral("COLOR"));
    w.WriteColor(pen.color);
    w.WriteString(QStringLiteral("WIDTH"));
    w.WriteInteger(pen.width);
    w.WriteString(QStringLiteral("STYLE"));
    w.WriteInteger(pen.style);
    w.WriteListEnd();
}

// Fields without a key in the list keep the values the caller passed in, so defaults are set
// before the call. The width is held to kMaxDocumentPenWidth either way, the sign being kept.
void ReadPenValue(TQWReader& r, TQWPen& pen)
{
    r.ReadListBegin();
    while (!r.EndOfList()) {
        const QString key = r.ReadKeyString();
        if (key == QLatin1String("COLOR"))
            pen.color = r.ReadColor();
        else if (key == QLatin1String("WIDTH"))
            pen.width = std::clamp(r.ReadInteger(), -kMaxDocumentPenWidth, kMaxDocumentPenWidth);
        else if (key == QLatin1String("STYLE"))
            pen.style = r.ReadInteger();
    }
    r.ReadListEnd();
}

void WriteBrushValue(TQWWriter& w, plat::COLORREF color, std::uint8_t style)
{
    w.WriteString(QStringLiteral("BRUSH"));
    w.WriteListBegin();
    w.WriteString(QStringLiteral("COLOR"));
    w.WriteColor(color);
    w.WriteString(QStringLiteral("STYLE"));
    w.WriteInteger(style);
    w.WriteListEnd();
}

// Stores each field as it is read, so an error midway leaves the earlier ones changed. The style
// is cut down to one byte.
void ReadBrushValue(TQWReader& r, plat::COLORREF& color, std::uint8_t& style)
{
    r.ReadListBegin();
    while (!r.EndOfList()) {
        const QString key = r.ReadKeyString();
        if (key == QLatin1String("COLOR"))
            color = r.ReadColor();
        else if (key == QLatin1String("STYLE"))
            style = std::uint8_t(r.ReadInteger());
    }
    r.ReadListEnd();
}

void WriteColorValue(TQWWriter& w, plat::COLORREF color)
{
    w.WriteString(QStringLiteral("COLOR"));
    w.WriteColor(color);
}

void WriteFontValue(TQWWriter& w, const TQWFont& font)
{
    w.WriteString(QStringLiteral("FONT"));
    w.WriteListBegin();
    w.WriteString(QStringLiteral("NAME"));
    w.WriteString(font.Name);
    w.WriteString(QStringLiteral("SIZE"));
    w.WriteInteger(font.Size);
    w.WriteString(QStringLiteral("STYLE"));
    w.WriteInteger(font.Style);
    w.WriteString(QStringLiteral("COLOR"));
    w.WriteColor(font.Color);
    w.WriteListEnd();
}

// Like the pen, absent keys leave the font's own values. Only the low four bits of the style are
// kept: 0x13 becomes 0x03.
void ReadFontValue(TQWReader& r, TQWFont& font)
{
    r.ReadListBegin();
    while (!r.EndOfList()) {
        const QString key = r.ReadKeyString();
        if (key == QLatin1String("NAME"))
            font.Name = r.ReadString();
        else if (key == QLatin1String("SIZE"))
            font.Size = r.ReadInteger();
        else if (key == QLatin1String("STYLE"))
            font.Style = std::uint8_t(r.ReadInteger() & 0x0F);
        else if (key == QLatin1String("COLOR"))
            font.Color = r.ReadColor();
    }
    r.ReadListEnd();
}

// Only bold or not survives of the weight: 600 is stored as bold and ByteToFontStyle returns 700,
// while 500 returns as 400.
std::uint8_t FontStyleToByte(const plat::Font& font)
{
    return std::uint8_t((font.weight >= 600 ? fsBold : 0) | (font.italic ? fsItalic : 0) |
                        (font.underline ? fsUnderline : 0) | (font.strikeOut ? fsStrikeOut : 0));
}

void ByteToFontStyle(std::uint8_t style, plat::Font& font)
{
    font.weight = (style & fsBold) ? 700 : 400;
    font.italic = (style & fsItalic) != 0;
    font.underline = (style & fsUnderline) != 0;
    font.strikeOut = (style & fsStrikeOut) != 0;
}

// Writes neither key nor list, so the caller writes the key and the order of the four numbers is
// the format.
void WriteRectValue(TQWWriter& w, const plat::Rect& rect)
{
    w.WriteInteger(rect.left);
    w.WriteInteger(rect.top);
    w.WriteInteger(rect.right);
    w.WriteInteger(rect.bottom);
}

void ReadRectValue(TQWReader& r, plat::Rect& rect)
{
    // Filled in a local first, so a stream that fails midway leaves the caller's rectangle
    // untouched. The point and pattern readers do the same.
    plat::Rect out;
    out.left = r.ReadInteger();
    out.top = r.ReadInteger();
    out.right = r.ReadInteger();
    out.bottom = r.ReadInteger();
    rect = out;
}

void WritePointValue(TQWWriter& w, const plat::Point& p)
{
    w.WriteInteger(p.x);
    w.WriteInteger(p.y);
}

void ReadPointValue(TQWReader& r, plat::Point& p)
{
    plat::Point out;
    out.x = r.ReadInteger();
    out.y = r.ReadInteger();
    p = out;
}

// Writes its own key but no list around the five values, so a field cannot be added or left out
// without breaking ReadPatternValue.
void WritePatternValue(TQWWriter& w, const TQWPatternFields& p)
{
    w.WriteString(QStringLiteral("QWPATTERN"));
    w.WriteInteger(p.Index);
    w.WriteFloat(p.Density);
    w.WriteInteger(p.LineWidth);
    w.WriteColor(p.ForeColor);
    w.WriteColor(p.BackColor);
}

void ReadPatternValue(TQWReader& r, TQWPatternFields& p)
{
    TQWPatternFields out;
    out.Index = r.ReadInteger();
    out.Density = r.ReadFloat();
    out.LineWidth = r.ReadInteger();
    out.ForeColor = r.ReadColor();
    out.BackColor = r.ReadColor();
    p = out;
}

void WriteBitmapValue(TQWWriter& w, const QImage& picture)
{
    // Nothing is written for a null picture, not even the key, so a reader simply does not meet
    // it.
    if (picture.isNull())
        return;
    w.WriteString(QStringLiteral("BITMAP"));
    w.WriteRaw(plat::WriteBmp(picture, picture.hasAlphaChannel() ? 7 : 6));
}

// No count stands before a bitmap, so its length comes from its own 14-byte file header: the
// letters BM, then the file size in four bytes, low byte first. That size includes the header,
// hence the step back before the whole is read.
QByteArray ReadBitmapBytes(TQWReader& r)
{
    if (r.Remaining() < 14)
        throw EFilerError(QString::fromLatin1(kStreamReadError));
    const qsizetype at = r.Position();
    const QByteArray head = r.ReadRaw(14);
    if (head[0] != 'B' || head[1] != 'M')
        throw EFilerError(QString::fromLatin1(kInvalidPropertyValue));
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= std::uint32_t(static_cast<unsigned char>(head[2 + i])) << (8 * i);
    // A size smaller than the header itself cannot be right. One that runs past the stream is
    // refused by ReadRaw.
    if (size < 14)
        throw EFilerError(QString::fromLatin1(kInvalidPropertyValue));
    r.SetPosition(at);
    return r.ReadRaw(qint64(size));
}

QImage ReadBitmapValue(TQWReader& r)
{
    const QByteArray bytes = ReadBitmapBytes(r);
    // Whatever the decoder throws becomes an EFilerError, so callers of the reader have one type
    // to catch.
    try {
        return plat::ReadBmp(bytes);
    } catch (const std::exception&) {
        throw EFilerError(QString::fromLatin1(kInvalidPropertyValue));
    }
}

// Tries the sink first, which leaves only the key and the size in the stream. If the sink refuses,
// the bytes are copied in. A file that cannot be opened leaves no trace, as key and size are
// written only after it has been opened.
void WriteEmbeddedFile(TQWWriter& w, const QString& fileName)
{
    if (w.Sink && !fileName.isEmpty()) {
        qint64 size = 0;
        if (w.Sink->Keep(fileName, size) && size >= 0 && size <= std::numeric_limits<std::int32_t>::max()) {
            w.WriteString(QStringLiteral("EMBEDDED"));
            w.WriteInteger(std::int32_t(size));
            // Must follow the size: the noted place is where the bytes would start, and it is the
            // position SkipEmbeddedBytes looks up after reading the count.
            w.Sink->KeptAt(w.Size());
            return;
        }
    }
    // Only a regular file whose size fits the length field is embedded,
    // copied from its mapping: the document holds it once, never a second
    // copy read beside it.
    plat::PictureFile picture;
    if (fileName.isEmpty() || !picture.open(fileName, nullptr, std::numeric_limits<std::int32_t>::max()))
        return;
    w.WriteString(QStringLiteral("EMBEDDED"));
    w.WriteInteger(std::int32_t(picture.bytes().size()));
    w.WriteRaw(picture.bytes());
    // Comes after the copy, so that a file altered while it was being copied is noticed.
    picture.checkUnchanged();
}

// Writes the bytes alone, with no key or count. The sink's file stands in for them only if its
// size matches; otherwise the pending file is not placed, and the next Keep drops it.
void WriteEmbeddedPayload(TQWWriter& w, const QString& fileName, const QByteArray& bytes)
{
    qint64 size = 0;
    if (w.Sink && !fileName.isEmpty() && w.Sink->Keep(fileName, size) && size == bytes.size()) {
        w.Sink->KeptAt(w.Size());
        return;
    }
    w.WriteRaw(bytes);
}

QByteArray ReadEmbeddedBytes(TQWReader& r) { return EmbeddedRangeBytes(r, SkipEmbeddedBytes(r)); }

// Bytes inside the stream are saved to a temporary file; bytes already in a file of their own are
// shared under a new name. An empty name tells the caller that the file did not have the size the
// stream states.
QString EmbeddedWorkingFile(const QByteArray& stream, const TEmbeddedRange& range, const QString& extension)
{
    if (range.File.isEmpty())
        return SaveRangeToTempFile(stream, range.At, range.Size, extension);
    const QString name = ShareTempFile(range.File, QStringLiteral("~QWK"), extension);
    if (!name.isEmpty() && QFileInfo(name).size() != range.Size) {
        QFile::remove(name); // not the bytes the stream counts
        return {};
    }
    return name;
}

QByteArray EmbeddedRangeBytes(const TQWReader& r, const TEmbeddedRange& range)
{
    if (range.File.isEmpty())
        return r.Data().mid(range.At, qsizetype(range.Size));
    QByteArray bytes;
    QString why;
    // The size is both the limit for the read and the length demanded afterwards, so a longer and
    // a shorter file are both refused.
    if (!plat::ReadRegularFile(range.File, bytes, range.Size, &why) || bytes.size() != range.Size)
        throw EFilerError(QStringLiteral("The embedded file \"%1\" cannot be read. %2").arg(range.File, why));
    return bytes;
}

// Reads the count and records where the bytes are without copying them. The search needs Held
// sorted by At, the position just after the count.
TEmbeddedRange SkipEmbeddedBytes(TQWReader& r)
{
    const std::int32_t n = r.ReadInteger();
    const auto held = std::lower_bound(r.Held.begin(), r.Held.end(), r.Position(),
                                       [](const THeldBytes& h, qsizetype at) { return h.At < at; });
    if (held != r.Held.end() && held->At == r.Position()) {
        // Left out of the stream: its bytes are in a file of their own.
        if (n != held->Size)
            throw EFilerError(QString::fromLatin1(kStreamReadError));
        // The position stays where it is, since the bytes are not in the stream and the next value
        // follows the count directly.
        const TEmbeddedRange range{r.Position(), n, held->File};
        r.NoteEmbedded(range);
        return range;
    }
    if (n < 0 || n > r.Remaining())
        throw EFilerError(QString::fromLatin1(kStreamReadError));
    const TEmbeddedRange range{r.Position(), n, {}};
    r.SetPosition(r.Position() + n);
    r.NoteEmbedded(range);
    return range;
}

// ---------------------------------------------------------------------------
// Streamed embedded files

TStreamedEmbeddedFiles::TStreamedEmbeddedFiles() = default;
TStreamedEmbeddedFiles::~TStreamedEmbeddedFiles() = default;

bool TStreamedEmbeddedFiles::Keep(const QString& fileName, qint64& size)
{
    // Cleared first, so that after a failed Keep a call to KeptAt finds nothing to record.
    m_pending = TKept{};
    auto file = std::make_shared<QFile>(fileName);
    if (!plat::OpenRegularFile(*file))
        return false;
    const qint64 n = file->size();
    if (n < 0 || n > std::numeric_limits<std::int32_t>::max())
        return false;
    // The file stays open until WriteStream has copied it, and the size taken now is the one the
    // document will state.
    m_pending = TKept{fileName, std::move(file), n, 0};
    size = n;
    return true;
}

// Completes the preceding Keep, and does nothing without one. Calls must come in the order of the
// stream, because WriteStream goes through the places front to back.
void TStreamedEmbeddedFiles::KeptAt(qsizetype at)
{
    if (!m_pending.File)
        return;
    m_pending.At = at;
    m_kept.push_back(std::move(m_pending));
    m_pending = TKept{};
}

// Weaves the kept files into the stream: with 100 bytes of stream and a 5000-byte file kept at 40,
// it writes 40 bytes, the file, then the other 60. It sets why only for trouble with an embedded
// file; a failed write to out returns false and leaves it as it was.
bool TStreamedEmbeddedFiles::WriteStream(const QByteArray& stream, plat::SafeFileWriter& out, QString& why)
{
    QByteArray block;
    qsizetype from = 0;
    for (TKept& k : m_kept) {
        if (k.At < from || k.At > stream.size()) {
            why = QStringLiteral("The embedded file \"%1\" has no place in the document.").arg(k.FileName);
            return false;
        }
        if (!out.write(stream.constData() + from, k.At - from))
            return false;
        from = k.At;
        // One buffer serves all files and grows only for a larger one, up to kBlockBytes. The
        // minimum of 1 keeps it from being empty after an empty file.
        if (block.isEmpty())
            block.resize(qsizetype(std::min(kBlockBytes, std::max<qint64>(k.Size, 1))));
        else if (block.size() < std::min(kBlockBytes, k.Size))
            block.resize(qsizetype(std::min(kBlockBytes, k.Size)));
        const QString changed =
            QStringLiteral("The embedded file \"%1\" changed while the document was written.").arg(k.FileName);
        qint64 left = k.Size;
        while (left > 0) {
            const qint64 got = k.File->read(block.data(), std::min<qint64>(left, block.size()));
            if (got < 0) {
                why = QStringLiteral("The embedded file \"%1\" cannot be read: %2").arg(k.FileName, k.File->errorString());
                return false;
            }
            if (got == 0) {
                why = changed; // shortened since it was opened
                return false;
            }
            if (!out.write(block.constData(), got))
                return false;
            left -= got;
        }
        // The count is already in the stream, so one byte more would put everything after it out
        // of step. A read error at this point is reported as a change as well.
        char more = 0;
        if (k.File->read(&more, 1) != 0) {
            why = changed; // longer than when it was opened
            return false;
        }
        // Closes each file once it is copied, so that they do not all stay open to the end. The
        // entries have no file afterwards, so this method can run only once.
        k.File.reset();
    }
    // The rest after the last file, or the whole stream when none was kept.
    return out.write(stream.constData() + from, stream.size() - from);
}

} // namespace qw
