// Fuzz harness: pictures (BMP, PNG, JPEG, TIFF, WMF, EMF), recognised by
// their first bytes and loaded as a picture and as a 32-bit bitmap; the
// metafiles are played by the project's metafile player.
#include "FuzzSupport.h"

#include "foundation/Pictures.h"

#include <QByteArray>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)PictureTypeFromStream(bytes);
    (void)PictureFromStream(bytes);
    (void)Bitmap32FromStream(bytes);
    return 0;
}
