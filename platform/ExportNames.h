#pragma once
// What both programs' picture exports share: the name a picture is written
// under (a file's name never tells another kind than its bytes) and the
// largest resolution at which a picture that is too large would still fit.
//
//   plat::ExportFileName("x.bmp", plat::PictureFileKind::Jpeg)   -> "x.bmp.jpg"
//   plat::ExportFileName("x.JPEG", plat::PictureFileKind::Jpeg)  -> "x.JPEG"
//   plat::ExportFileName("x.png", plat::PictureFileKind::Bmp, true) -> "x.png"
//       (an export that writes the raster kind its name asks for)

#include <QString>
#include <functional>

namespace plat {

enum class PictureFileKind { None, Bmp, Jpeg, Png, Tiff, Wmf, Emf };

// The kind a name's extension tells, case ignored: .bmp, .jpg/.jpeg, .png,
// .tif/.tiff, .wmf, .emf; None for any other name.
PictureFileKind PictureFileKindOfName(const QString& name);
// The extension (without its dot) an export of the kind adds to a name.
QString PictureFileExtension(PictureFileKind kind);
// The name an export of `kind` writes under: the name as given when its
// extension tells that kind, or, for a bitmap export that writes whichever
// raster kind (BMP, JPEG, PNG, TIFF) its name asks for (`rasterByName`), any
// raster kind; otherwise the name with the kind's extension added.
QString ExportFileName(const QString& name, PictureFileKind kind, bool rasterByName = false);
// The kind an export of `kind` to `name` writes: for a bitmap export with
// `rasterByName`, the raster kind the name asks for; else `kind` itself.
PictureFileKind WrittenPictureKind(const QString& name, PictureFileKind kind, bool rasterByName);

// The name a writer derives from the name given for its output (an
// extension added, a page's number): `derived`, unless `given` names
// something that is there and is no file (a folder, a pipe, a device, a
// socket, or a link to one), when it is `given` as it is, so that the
// writer's checks refuse the output by the name the user gave instead of
// writing beside it.
QString DerivedOutputName(const QString& given, const QString& derived);

// The largest resolution (pixels per inch) below `below` at which `fits`
// holds, 0 when not even 1 does. `fits` must hold at every resolution below
// one it holds at.
int LargestFittingResolution(int below, const std::function<bool(int resolution)>& fits);
// The sentence a "too large" message ends with: the largest resolution that
// works for `what` ("this page", "this log"), or that none does.
QString LargestResolutionSentence(int largest, const QString& what);

} // namespace plat
