/*
 * Keeps a sorted list of named 64 x 64 one-bit pictures, moves it to and from a flat byte stream,
 * and draws entries in two colours. Names are looked up by binary search, so adding and renaming
 * both put an entry at its sorted place. Loading feeds each decoded entry through the same adding
 * path as a caller's own bitmap. A failed load records the file's name, and that record blocks
 * saving over an existing file until the list is cleared or saved elsewhere. Drawing colours a
 * copy of the stored picture, then scales it to the target. The program-wide list is owned here
 * and reached through a plain pointer.
 */
#include "foundation/RasterSymbols.h"

#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"

#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/Resample.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <memory>

// Does not own the list; it is null until CreateProgramRasterSymbols runs and again after
// FreeProgramRasterSymbols when it still points at the program's list.
TBMPList* gRasterSymbols = nullptr;

namespace {
std::unique_ptr<TBMPList> g_programRasterSymbols;

// A warning with one OK button: a damaged library is no reason to
// offer ending the program.
void ShowLoadError(const QString& text)
{
    plat::Ask(plat::MessageKind::Warning, QString(), text, plat::ansOk, plat::ansOk);
}

// The one ordering of the list: sorting, searching and duplicate checks all use it, so "Arrow" and
// "arrow" are the same name. Changing it in one place only would break the binary searches.
int compareNames(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool isRasterSymbolBitmap(const QImage& img)
{
    return !img.isNull() && img.width() == kRasterSymbolSize && img.height() == kRasterSymbolSize;
}

// A one-bit 64 x 64 picture with colour 0 black and 1 white.
QImage newSymbolBitmap()
{
    // Format_Mono packs the leftmost pixel into the highest bit, as the file does, so rows can be
    // copied between the two without shifting bits.
    QImage img(kRasterSymbolSize, kRasterSymbolSize, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(1);
    return img;
}

// Any picture of the right size as our one-bit form: dark pixels are ink.
QImage toSymbolBitmap(const QImage& src)
{
    // Already in stored form, so the image is returned as it is, sharing its pixels. The colour
    // table's order matters: with white first, the bits saved to a file would come out inverted.
    if (src.format() == QImage::Format_Mono && src.colorCount() == 2 && src.color(0) == qRgb(0, 0, 0) &&
        src.color(1) == qRgb(255, 255, 255))
        return src;
    QImage out = newSymbolBitmap();
    const QImage rgb = src.convertToFormat(QImage::Format_ARGB32);
    // qGray weighs red, green and blue 11:16:5, so pure red gives 87 and becomes ink, while yellow
    // gives 215 and becomes background. Alpha plays no part.
    for (int y = 0; y < kRasterSymbolSize; ++y)
        for (int x = 0; x < kRasterSymbolSize; ++x)
            out.setPixel(x, y, qGray(rgb.pixel(x, y)) < 128 ? 0 : 1);
    return out;
}

QRgb opaque(plat::COLORREF c)
{
    const plat::COLORREF r = plat::ResolveColor(c);
    return qRgb(plat::GetRValue(r), plat::GetGValue(r), plat::GetBValue(r));
}

// The next backslash-separated field of `rest`, removed from it.
QString takeField(QString& rest)
{
    // Without a backslash the whole remainder is the field and `rest` becomes empty, so further
    // calls give empty fields instead of failing.
    const qsizetype bs = rest.indexOf(QLatin1Char('\\'));
    QString field;
    if (bs < 0) {
        field = rest;
        rest.clear();
    } else {
        field = rest.left(bs);
        rest.remove(0, bs + 1);
    }
    return field;
}
} // namespace

QString TBMPList::Name(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return m_items[std::size_t(index)].name;
}

int TBMPList::IndexOf(const QString& name) const
{
    // lower_bound finds the first entry not below the name, which may be a different, later name;
    // hence the equality test that follows.
    auto it = std::lower_bound(m_items.begin(), m_items.end(), name,
                               [](const Item& item, const QString& n) { return compareNames(item.name, n) < 0; });
    if (it != m_items.end() && compareNames(it->name, name) == 0)
        return int(it - m_items.begin());
    return -1;
}

void TBMPList::Assign(const TBMPList& other)
{
    if (&other == this)
        return;
    m_items = other.m_items;
    m_fileName = other.m_fileName;
    m_failedFile = other.m_failedFile;
}

QString TBMPList::StoreProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A raster symbol needs a name.");
    if (!plat::HasWindows1252(name))
        return QStringLiteral("The name [%1] has characters that a raster symbol file cannot hold.").arg(name);
    // The limit counts encoded bytes, the same number that SaveToStream writes as the length and
    // LoadFromStream checks.
    if (plat::ToWindows1252(name).size() > kMaxRasterSymbolNameLength)
        return QStringLiteral("The name [%1...] is longer than %2 characters.")
            .arg(name.left(20))
            .arg(kMaxRasterSymbolNameLength);
    return QString();
}

QString TBMPList::NameProblem(const QString& name)
{
    const QString problem = StoreProblem(name);
    if (!problem.isEmpty())
        return problem;
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("The name [%1] holds a backslash, which symbol references use to separate their parts.")
            .arg(name);
    return QString();
}

int TBMPList::AddBitmap(const QString& name, const QImage& bitmap)
{
    // Refusing a present name here is what keeps names unique, and it makes the lower_bound below
    // an exact insertion point.
    if (!StoreProblem(name).isEmpty() || !isRasterSymbolBitmap(bitmap) || IndexOf(name) >= 0)
        return -1;
    auto it = std::lower_bound(m_items.begin(), m_items.end(), name,
                               [](const Item& item, const QString& n) { return compareNames(item.name, n) < 0; });
    it = m_items.insert(it, Item{name, toSymbolBitmap(bitmap)});
    return int(it - m_items.begin());
}

int TBMPList::RenameBitmap(int index, const QString& name)
{
    if (index < 0 || index >= Count() || !StoreProblem(name).isEmpty())
        return -1;
    const int other = IndexOf(name);
    // Finding the entry itself is allowed, so "arrow" can be renamed to "Arrow".
    if (other >= 0 && other != index)
        return -1;
    // The entry is taken out before the search, so the new place is counted without it. In the
    // list A, B, C, renaming index 0 to D leaves B, C and returns 2. Indexes a caller held before
    // the call may now mean other entries.
    Item item = std::move(m_items[std::size_t(index)]);
    m_items.erase(m_items.begin() + index);
    item.name = name;
    auto it = std::lower_bound(m_items.begin(), m_items.end(), name,
                               [](const Item& i, const QString& n) { return compareNames(i.name, n) < 0; });
    it = m_items.insert(it, std::move(item));
    return int(it - m_items.begin());
}

void TBMPList::DeleteBitmap(int index)
{
    if (index < 0 || index >= Count()) {
        QApplication::beep();
        return;
    }
    m_items.erase(m_items.begin() + index);
}

QImage TBMPList::GetBitmap(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    return m_items[std::size_t(index)].bitmap;
}

void TBMPList::Clear()
{
    // The file name is kept; dropping the failure record lets the list be saved over an existing
    // file again.
    m_items.clear();
    m_failedFile.clear();
}

bool TBMPList::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!QFileInfo::exists(fileName)) {
        // A missing library becomes an empty one.
        QString error;
        // Zero bytes are a valid library, since LoadFromStream then finds no entries.
        if (!plat::WriteFileSafely(fileName, QByteArray(), &error)) {
            ShowLoadError(error + QStringLiteral(" - loading [") + fileName + QStringLiteral("]"));
            m_failedFile = fileName;
            return false;
        }
        SetFileName(fileName);
        return true;
    }
    try {
        // The file's own error text is preferred; `why` serves when QFile reports none, as when
        // the target is refused for another reason.
        if (QString why; !plat::OpenRegularFile(f, &why))
            throw ELibraryError(f.error() == QFileDevice::NoError ? why : f.errorString());
        QByteArray data;
        if (QString why; !plat::ReadOpenedFile(f, fileName, data, plat::kPictureRead, &why))
            throw ELibraryError(f.error() == QFileDevice::NoError ? why : f.errorString());
        // Entries go straight into this list, not a temporary one, so an exception leaves those
        // already added. The file name is set only after the whole stream was read.
        LoadFromStream(data, fileName);
        SetFileName(fileName);
    } catch (const std::exception& e) {
        m_failedFile = fileName;
        ShowLoadError(ExceptionMessage(e) + QStringLiteral(" - loading [") + fileName + QStringLiteral("]"));
        return false;
    }
    return true;
}

void TBMPList::LoadFromStream(const QByteArray& data, const QString& source)
{
    plat::ByteReader r(data, source);
    int entry = 0;
    while (!r.atEnd()) {
        r.setRecord(QStringLiteral("symbol %1").arg(entry + 1));
        const std::int32_t len = r.i32();
        // The name length is checked before anything is allocated or read.
        if (len < 1 || len > kMaxRasterSymbolNameLength)
            r.fail(QStringLiteral("Range check error: name length %1").arg(len));
        // Asks for the rest of the entry at once: a 5-byte name needs 5 + 512 = 517 bytes, so a
        // truncated entry is never added in part.
        r.require(std::size_t(len) + kRasterSymbolBytes, "symbol name and picture");
        const QString name = plat::FromWindows1252(r.bytes(std::size_t(len)));
        const QByteArray bits = r.bytes(kRasterSymbolBytes);
        QImage bmp = newSymbolBitmap();
        if (!bmp.isNull()) {
            // 64 pixels fill exactly 8 bytes, so row 63 starts at byte 504 and ends at the 512th.
            for (int y = 0; y < kRasterSymbolSize; ++y)
                std::memcpy(bmp.scanLine(y), bits.constData() + y * 8, 8);
            AddBitmap(name, bmp); // a name already present is discarded
        }
        ++entry;
    }
}

QByteArray TBMPList::SaveToStream() const
{
    plat::ByteWriter w;
    for (const Item& item : m_items) {
        // AddBitmap and RenameBitmap accept only names that pass StoreProblem, so this encoding
        // loses nothing and its length is one the loader accepts.
        const QByteArray name = plat::ToWindows1252(item.name);
        w.i32(std::int32_t(name.size()));
        w.bytes(name);
        for (int y = 0; y < kRasterSymbolSize; ++y)
            w.bytes(QByteArray(reinterpret_cast<const char*>(item.bitmap.constScanLine(y)), 8));
    }
    return w.take();
}

void TBMPList::SaveToFile(const QString& fileName)
{
    // Tests for any existing target, not just the file that failed. A partial list can still go to
    // a new file, and that save ends the incomplete state.
    if (Incomplete() && QFileInfo::exists(fileName))
        throw ELibraryError(QStringLiteral("The raster symbols were not all read from [%1]; they are not saved over [%2].")
                                .arg(m_failedFile, fileName));
    QString error;
    if (!plat::WriteFileSafely(fileName, SaveToStream(), &error))
        throw ELibraryError(error);
    SetFileName(fileName);
    m_failedFile.clear(); // the list is now what that file holds
}

void TBMPList::SetFileName(const QString& fileName)
{
    // A name differing only in case is treated as the same file, and the earlier spelling stays.
    if (QString::compare(fileName, m_fileName, Qt::CaseInsensitive) != 0)
        m_fileName = fileName;
}

QString TBMPList::MakeSymbolRef(const RasterSymbolRef& ref)
{
    // Colours are written as signed 32-bit numbers, so a value with the top bit set appears
    // negative; ParseSymbolRef restores it through uint32. Name "Star", colours 255 and 0 and no
    // border give B\Star\255\0\N.
    return QStringLiteral("B\\%1\\%2\\%3\\%4")
        .arg(ref.name)
        .arg(std::int32_t(ref.foreground))
        .arg(std::int32_t(ref.background))
        .arg(ref.border ? QStringLiteral("B") : QStringLiteral("N"));
}

int TBMPList::ParseSymbolRef(const QString& reference, RasterSymbolRef& ref) const
{
    // Drops the leading "B\" without checking it, so the caller must already know the text is a
    // raster symbol reference.
    QString rest = reference.mid(2);
    ref.name = takeField(rest);
    int v = 0;
    // A missing or unreadable colour falls back to its default, so "B\Star" parses as black on
    // white without a border.
    ref.foreground = plat::TextToInt(takeField(rest), v) ? plat::COLORREF(std::uint32_t(v)) : plat::clBlack;
    ref.background = plat::TextToInt(takeField(rest), v) ? plat::COLORREF(std::uint32_t(v)) : plat::clWhite;
    ref.border = rest.startsWith(QLatin1Char('B'), Qt::CaseInsensitive);
    return IndexOf(ref.name);
}

QImage TBMPList::ColoredBitmap(int index, plat::COLORREF foreground, plat::COLORREF background) const
{
    if (index < 0 || index >= Count())
        return QImage();
    QImage img = m_items[std::size_t(index)].bitmap.convertToFormat(QImage::Format_ARGB32);
    // The converted picture is already black on white, so that pair needs no recolouring.
    if (!(foreground == plat::clBlack && background == plat::clWhite)) {
        const QRgb fg = opaque(foreground);
        const QRgb bg = opaque(background);
        for (int y = 0; y < img.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Each pixel is tested against its original colour and changed at most once, so
                // white on black swaps correctly. Two separate passes would recolour the new white
                // pixels again.
                if (row[x] == qRgb(0, 0, 0))
                    row[x] = fg;
                else if (row[x] == qRgb(255, 255, 255))
                    row[x] = bg;
            }
        }
    }
    return img;
}

void TBMPList::Draw(plat::Canvas& canvas, const plat::Rect& rect, int index, plat::COLORREF foreground,
                    plat::COLORREF background, bool border) const
{
    const QImage img = ColoredBitmap(index, foreground, background);
    if (img.isNull() || rect.isEmpty())
        return;
    // Resample to the target size unless it is enormous (a deep zoom): then
    // the canvas stretches the picture itself.
    const qint64 area = qint64(rect.width()) * rect.height();
    // The area is computed in 64 bits because a 65536 x 65536 target would overflow an int. The
    // limit is 16,777,216 pixels: 4096 x 4096 is still resampled, 5000 x 4000 is not.
    if (area <= 4096LL * 4096LL) {
        const QImage sized = plat::Resample(img, rect.width(), rect.height());
        canvas.stretchDraw(rect, sized);
    } else {
        canvas.stretchDraw(rect, img);
    }
    if (border) {
        // With a clear brush the rectangle adds only its outline and leaves the picture just drawn
        // visible.
        canvas.setBrush(plat::Brush::clear());
        canvas.setPen(plat::Pen{plat::psSolid, 0, foreground});
        canvas.rectangle(rect);
    }
}

void CreateProgramRasterSymbols()
{
    // A repeated call reuses the same object, so pointers to it stay valid while its entries are
    // reloaded.
    if (!g_programRasterSymbols)
        g_programRasterSymbols = std::make_unique<TBMPList>();
    gRasterSymbols = g_programRasterSymbols.get();
    // LoadFromFile adds to what is there, so without this a reload would keep old entries and
    // discard same-named ones from the file.
    gRasterSymbols->Clear();
    gRasterSymbols->LoadFromFile(gLogSettings.FilesRasterSymbols);
}

void FreeProgramRasterSymbols()
{
    // Compared before the reset, while the owner still holds the address; a pointer set to some
    // other list is left alone.
    if (gRasterSymbols == g_programRasterSymbols.get())
        gRasterSymbols = nullptr;
    g_programRasterSymbols.reset();
}
