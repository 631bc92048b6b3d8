/*
 * Turns bytes into Base64 text and back, a chunk at a time, so that a long stream never has to be
 * held whole. Both directions fetch their input through ReadChunk; the encoder takes a chunk
 * shorter than the full size as the last one, while the decoder carries an unfinished group from
 * one chunk to the next. The byte array functions wrap their data in buffers and run the same
 * stream code.
 */
#include "foundation/Base64.h"

#include <QBuffer>
#include <QIODevice>

namespace {

// 57 bytes are 19 groups of 3, and 19 times 4 characters make 76. As a multiple of 3 it also keeps
// '=' padding out of full lines.
constexpr int kGroupBytes = 57;           // one line of 76 characters
constexpr int kChunkBytes = 192 * kGroupBytes; // 10944
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes len bytes (1 to 3) into 4 characters with '=' padding.
void EncodeGroup(const unsigned char* p, int len, QByteArray& out)
{
    // The bytes fill 24 bits from the top, and missing ones count as zero. The single byte 0x4D
    // gives 0x4D0000, whose first two sextets are 19 and 16: "TQ==".
    unsigned v = unsigned(p[0]) << 16;
    if (len > 1)
        v |= unsigned(p[1]) << 8;
    if (len > 2)
        v |= unsigned(p[2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += len > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += len > 2 ? kAlphabet[v & 63] : '=';
}

void EncodeBytes(const unsigned char* p, int len, QByteArray& out)
{
    for (int i = 0; i < len; i += 3)
        EncodeGroup(p + i, std::min(3, len - i), out);
}

int DecodeValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Reads up to n bytes; stops early only at the end of the input.
QByteArray ReadChunk(QIODevice& in, qint64 n)
{
    QByteArray chunk;
    // A device may return less than was asked for. Without the loop the encoder would take such a
    // short read for the last chunk and stop early.
    while (chunk.size() < n) {
        QByteArray part = in.read(n - chunk.size());
        if (part.isEmpty())
            break;
        chunk += part;
    }
    return chunk;
}

} // namespace

void Base64EncodeStream(QIODevice& input, QIODevice& output)
{
    for (;;) {
        QByteArray chunk = ReadChunk(input, kChunkBytes);
        if (chunk.isEmpty())
            return;
        const auto* p = reinterpret_cast<const unsigned char*>(chunk.constData());
        QByteArray out;
        if (chunk.size() == kChunkBytes) {
            // 78 is a line's 76 characters plus CR LF.
            out.reserve(192 * 78);
            for (int g = 0; g < 192; ++g) {
                EncodeBytes(p + g * kGroupBytes, kGroupBytes, out);
                out += "\r\n";
            }
            output.write(out);
            continue;
        }
        // The last chunk: complete lines separated by CR LF, then the rest.
        const int full = int(chunk.size()) / kGroupBytes;
        const int rest = int(chunk.size()) % kGroupBytes;
        // The separator goes before each line but the first, so no line break ends the text. 120
        // bytes give two full lines and a third of 8 characters for the remaining 6 bytes.
        for (int g = 0; g < full; ++g) {
            if (g > 0)
                out += "\r\n";
            EncodeBytes(p + g * kGroupBytes, kGroupBytes, out);
        }
        if (rest > 0) {
            if (full > 0)
                out += "\r\n";
            EncodeBytes(p + full * kGroupBytes, rest, out);
        }
        output.write(out);
        return;
    }
}

void Base64DecodeStream(QIODevice& input, QIODevice& output)
{
    // Kept outside the loop because line breaks and other skipped characters let a group of four
    // straddle two chunks.
    unsigned bits = 0;
    int count = 0;
    for (;;) {
        QByteArray chunk = ReadChunk(input, kChunkBytes);
        if (chunk.isEmpty())
            break;
        QByteArray out;
        out.reserve(chunk.size() / 4 * 3 + 3);
        for (char c : chunk) {
            int v = DecodeValue(c);
            if (v < 0)
                continue;
            bits = (bits << 6) | unsigned(v);
            if (++count == 4) {
                out += char((bits >> 16) & 0xFF);
                out += char((bits >> 8) & 0xFF);
                out += char(bits & 0xFF);
                bits = 0;
                count = 0;
            }
        }
        output.write(out);
    }
    // Three characters left over hold 18 bits and give two bytes; two hold 12 bits and give one,
    // so "TQ" becomes 0x4D again. The shifts line the bits up as in a full group. A single
    // leftover character holds too few bits for a byte and is dropped.
    if (count == 3) {
        bits <<= 6;
        char tail[2] = {char((bits >> 16) & 0xFF), char((bits >> 8) & 0xFF)};
        output.write(tail, 2);
    } else if (count == 2) {
        bits <<= 12;
        char tail = char((bits >> 16) & 0xFF);
        output.write(&tail, 1);
    }
}

QByteArray Base64Encode(const QByteArray& data)
{
    // QBuffer takes a pointer to a non-const array, hence the local copy.
    QByteArray in = data;
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer dst(&result);
    dst.open(QIODevice::WriteOnly);
    Base64EncodeStream(src, dst);
    return result;
}

QByteArray Base64Decode(const QByteArray& text)
{
    QByteArray in = text;
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer dst(&result);
    dst.open(QIODevice::WriteOnly);
    Base64DecodeStream(src, dst);
    return result;
}
