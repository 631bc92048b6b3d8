#pragma once
// What the page-layout program does with the path it is started with: a
// picture becomes an embedded raster on the page (the log program hands its
// pages over this way), a page document is read, a plot file would become a
// plot object, any other file runs as a page script, a folder becomes the
// current folder.

#include "pagelayout/QWPageOutput.h" // TStartFileKind, ClassifyStartFile

#include <QString>

namespace qw {

class TQWPage;

// The picture as an embedded raster (100, 100, 700, 700) on the active layer
// (a first layer is made when the page has none), selected. False, with a
// message naming the file, when the picture cannot be placed.
bool PlacePicture(TQWPage& page, const QString& pictureFile);

// Acts on a start path by its kind. False, after its messages, when nothing
// could be done with it.
bool OpenStartFile(TQWPage& page, const QString& path);

} // namespace qw
