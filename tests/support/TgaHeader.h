#pragma once
// The 18-byte header of a Targa picture, as the test pictures and the
// benchmark's pictures write it: a colour-mapped type (1 or 9) has a map of
// 256 colours of 24 bits right after it.

#include <QByteArray>

namespace picturekinds {

inline QByteArray TgaHeader(int type, int width, int height, int bitsPerPixel, int descriptor)
{
    const bool mapped = (type & 7) == 1;
    const auto le16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    QByteArray b;
    b.append(char(0)); // no image id
    b.append(char(mapped ? 1 : 0));
    b.append(char(type));
    le16(b, 0); // the map's first entry
    le16(b, mapped ? 256 : 0);
    b.append(char(mapped ? 24 : 0));
    le16(b, 0); // the origin
    le16(b, 0);
    le16(b, width);
    le16(b, height);
    b.append(char(bitsPerPixel));
    b.append(char(descriptor));
    return b;
}

} // namespace picturekinds
