// Fuzz harness: pictures (BMP, PNG, JPEG, TIFF, WMF, EMF), recognised by
// their first bytes and loaded as a picture and as a 32-bit bitmap; the
// metafiles are played by the project's metafile player. PNG, JPEG and TIFF
// are also read a few rows at a time into a smaller and a larger size, whole
// and in part.
#include "FuzzSupport.h"

#include "foundation/Pictures.h"
#include "platform/Bytes.h"
#include "platform/PictureCodecs.h"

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
    try {
        if (plat::PictureHeaderSize(bytes).isValid()) {
            (void)plat::ReadResampled(bytes, 7, 5);
            (void)plat::ReadResampled(bytes, 300, 200, QStringLiteral("fuzz"), QRect(250, 10, 40, 30), {3, 20});
        }
    } catch (const plat::FormatError&) {
    }
    return 0;
}
