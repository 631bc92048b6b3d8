#pragma once
// The size a raster picture's header states, for every kind the programs
// read: PNG, JPEG and TIFF (as the row readers find it), BMP, GIF (the
// logical screen), PCX and Targa. Nothing but the header is looked at, so
// a picture's size costs a few bytes whatever the picture's size.

#include <QByteArray>
#include <QSize>

namespace plat {

// The size the header states; an invalid size for a metafile, for data of
// no raster kind and for a header that cannot be read. A Targa file has no
// mark of its own: data that is none of the others is taken for one when
// its header's type, colour map and pixel size are those of a Targa
// picture.
QSize RasterHeaderSize(const QByteArray& data);

} // namespace plat
