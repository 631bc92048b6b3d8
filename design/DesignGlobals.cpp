/*
 * Defines the state shared with the designer window and supplies the item brushes as 1-bit
 * pictures. LoadItemBrushBitmaps fills one slot per brush from a picture file or, failing that,
 * from the built-in rows; ItemBrushBitmap hands out the slot, or the built-in pattern while the
 * slot is empty. One index ties the names, the built-in rows and the slots together, so their
 * order must stay the same.
 */
#include "design/DesignGlobals.h"

#include "design/DesignSettings.h"
#include "platform/FileRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <array>

TBaseList* gDesignList = nullptr;
bool gDesignSaved = true;
int gPageWidthPixels = 0;
int gHeaderAreaPixels = 0;
int gFooterAreaPixels = 0;

double UnitFactor()
{
    return CurrentDesignSettings().pageUnitsInchs ? 1.0 : 0.3937007874015748;
}

const char* const kItemBrushNames[kItemBrushCount] = {
    "PSHADE1", "PSHADE2", "PSHADE3", "PSHADE4", "PSHADE5", "SLANT", "LIMESTONE", "GRANITE",
};

namespace {

std::array<std::shared_ptr<const QImage>, kItemBrushCount> g_loaded;

// Rows of the built-in patterns; a set bit is ink (drawn in the text colour).
const std::uint8_t kBuiltIn[kItemBrushCount][8] = {
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}, // PSHADE1: two dots
    {0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00}, // PSHADE2
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, // PSHADE3
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}, // PSHADE4: a quarter
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, // PSHADE5: half
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // SLANT
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}, // LIMESTONE: bricks
    {0x82, 0x10, 0x01, 0x48, 0x04, 0x21, 0x80, 0x14}, // GRANITE: specks
};

// The highest bit of a row is its leftmost pixel: 0x88 puts ink at x = 0 and x = 4. Pixels of a
// mono image are set by colour table index, hence 0 for ink and 1 for ground.
QImage MonoFromRows(const std::uint8_t rows[8])
{
    QImage img(8, 8, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img.setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? 0u : 1u);
    return img;
}

// Dark pixels become ink (bit 0), light ones ground (bit 1).
QImage ToMonoPattern(const QImage& src)
{
    const QImage rgb = src.convertToFormat(QImage::Format_RGB32);
    QImage img(rgb.width(), rgb.height(), QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            img.setPixel(x, y, qGray(rgb.pixel(x, y)) < 128 ? 0u : 1u);
    return img;
}

// Folder order outranks the extension: a .png in the first folder wins over a .bmp in the second.
// Names are compared against the listing so that letter case is ignored on case-sensitive file
// systems too.
QString FindBrushFile(const QStringList& folders, const QString& name)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QStringList entries = dir.entryList(QDir::Files);
        for (const QString& ext : {QStringLiteral(".bmp"), QStringLiteral(".png")})
            for (const QString& e : entries)
                if (e.compare(name + ext, Qt::CaseInsensitive) == 0)
                    return dir.filePath(e);
    }
    return {};
}

} // namespace

std::shared_ptr<const QImage> BuiltInBrushBitmap(int index)
{
    static std::array<std::shared_ptr<const QImage>, kItemBrushCount> builtIn;
    if (index < 0 || index >= kItemBrushCount)
        return nullptr;
    // Built at the first request and shared from then on.
    if (!builtIn[std::size_t(index)])
        builtIn[std::size_t(index)] = std::make_shared<const QImage>(MonoFromRows(kBuiltIn[index]));
    return builtIn[std::size_t(index)];
}

void LoadItemBrushBitmaps(const QStringList& folders)
{
    QStringList search = folders;
    // The application folder is known only once the application object exists; without it the
    // search list stays empty and each brush gets its built-in pattern.
    if (search.isEmpty() && QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        search << app + QStringLiteral("/System") << app + QStringLiteral("/System/Brushes");
    }
    for (int i = 0; i < kItemBrushCount; ++i) {
        const QString file = FindBrushFile(search, QString::fromLatin1(kItemBrushNames[i]));
        QByteArray bytes;
        QImage img;
        // A file that is missing, unreadable or not decodable ends in the same fallback, so each
        // slot is filled after this loop.
        if (!file.isEmpty() && plat::ReadRegularFile(file, bytes, plat::kPictureRead) && img.loadFromData(bytes) && !img.isNull())
            g_loaded[std::size_t(i)] = std::make_shared<const QImage>(ToMonoPattern(img));
        else
            g_loaded[std::size_t(i)] = BuiltInBrushBitmap(i);
    }
}

void FreeItemBrushBitmaps()
{
    // Drops only the slots' share; a picture still held by a caller lives on.
    for (auto& b : g_loaded)
        b.reset();
}

std::shared_ptr<const QImage> ItemBrushBitmap(int index)
{
    if (index < 0 || index >= kItemBrushCount)
        return nullptr;
    if (g_loaded[std::size_t(index)])
        return g_loaded[std::size_t(index)];
    return BuiltInBrushBitmap(index);
}
