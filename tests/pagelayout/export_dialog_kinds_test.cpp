// Every kind of picture the page program reads, embedded in a page and
// exported as a user exports it: the page opened in the program as it
// starts, each File > Export item chosen with the mouse, its dialog filled
// in with the keys (the name, 300 pixels an inch) and accepted with the
// mouse. The picture, 2048 pixels a side, is drawn 7 inches wide, larger than
// it is at 300 an inch: each export reads it a few rows at a time (its reader
// never holds more than a quarter of its file, beside the block the system
// maps at a time) and shows each quarter of it
// in its colour where the picture lies, decoded by a reader that is not ours
// (Qt's, or ImageMagick's for a TIFF); the metafile exports are played by
// the program's own metafile player, the only one there is for them here.
//
// The kinds are the program's own list of picture kinds (TPictureKind, each
// named by the extension the program knows it by; the open dialog's list of
// pictures is checked to hold no kind beside them), the exports the
// program's export kinds (ExportKindExtensions) and the TIFF the bitmap
// export writes when its name asks for one.
//
// The same pages, each kind, through the window's zoom, undo, save and a
// start from another folder, compared pixel by pixel: the pixel table
// through the window, below.
#include "PageFixtures.h"
#include "PageWindowRun.h"
#include "PictureFixtures.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/RasterTools.h"
#include "platform/MetafilePlayer.h"
#include "platform/Registry.h"
#include "support/FileDialogInput.h"
#include "support/HeldPages.h"
#include "support/ImageMagickDecode.h"
#include "support/ModalDriver.h"
#include "support/PictureKinds.h"
#include "support/PaintBoxInput.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QSpinBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QDir>

#include <cmath>
#include <cstdio>

using namespace qw;

namespace {

constexpr int kSide = 2048;
// Where the picture is placed, in hundredths of an inch: 7 inches a side,
// 2100 pixels at 300 an inch.
const TRect kBox{50, 50, 750, 750};
constexpr int kResolution = 300;

// Four quarters of four colours, each pixel up to 32 levels lighter or
// darker (a texture no coder packs much, so that each kind's file is a few
// megabytes and the bound on what its reader holds tells something). The
// mean of a few hundred pixels is the quarter's colour.
const QRgb kQuarters[4] = {qRgb(190, 60, 70), qRgb(60, 170, 80), qRgb(70, 90, 190), qRgb(190, 180, 60)};

QRgb QuarterAt(double fx, double fy) { return kQuarters[(fx < 0.5 ? 0 : 1) + (fy < 0.5 ? 0 : 2)]; }

// With `everyChannel` each colour channel varies on its own (more for a
// coder to keep; then the picture has more than 256 colours).
QImage Quarters(bool everyChannel)
{
    QImage img(kSide, kSide, QImage::Format_RGB32);
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return int(seed >> 26) - 32; // -32 .. 31
    };
    for (int y = 0; y < kSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kSide; ++x) {
            const QRgb c = QuarterAt(double(x) / kSide, double(y) / kSide);
            const int d = next();
            line[x] = everyChannel ? qRgb(qRed(c) + d, qGreen(c) + next(), qBlue(c) + next())
                                   : qRgb(qRed(c) + d, qGreen(c) + d, qBlue(c) + d);
        }
    }
    return img;
}

// What the system maps of a file in `folder` at the first read of one of
// its bytes: the page cache may hold a file in blocks larger than a page
// and map a block whole. A reader that lets go of what it passed still
// holds that much at a time.
qint64 MappedAtOnce(const QString& folder)
{
    const QString file = folder + QStringLiteral("/unit.bin");
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || f.write(QByteArray(8 << 20, 'x')) != (8 << 20) || !f.flush())
        return -1;
    uchar* p = f.map(0, 8 << 20);
    if (!p)
        return -1;
    volatile uchar c = p[(3 << 20) + 100];
    (void)c;
    const qint64 held = heldpages::HeldBytes(p, 8 << 20);
    f.unmap(p);
    f.close();
    QFile::remove(file);
    return held;
}

// The quarters drawn as four filled rectangles: a metafile is a drawing.
template <class MetafileCanvas>
QByteArray QuartersDrawn(MetafileCanvas& canvas)
{
    canvas.setPen(plat::Pen{plat::psClear, 0, 0});
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2) * kSide / 2, y = (q / 2) * kSide / 2;
        canvas.fillRect(plat::Rect{x, y, x + kSide / 2, y + kSide / 2},
                        plat::Brush::solid(plat::RGB(qRed(kQuarters[q]), qGreen(kQuarters[q]), qBlue(kQuarters[q]))));
    }
    return canvas.finish();
}

// A picture of each kind, of the quarters, and the extension it is named by.
struct Written {
    QString extension;
    QByteArray bytes;
    bool rows = true; // read through the row readers (a metafile is read whole: it is small)
};

Written WriteKind(TPictureKind kind, const QImage& src, const QString& scratch)
{
    using namespace picturekinds;
    switch (kind) {
    case pkBMP: return {QStringLiteral("bmp"), plat::WriteBmp(src, 6)};
    case pkGIF: return {QStringLiteral("gif"), GifOf(src, false, -1)};
    // At the best quality: the texture kept, a file of a few megabytes.
    case pkJPEG: return {QStringLiteral("jpg"), plat::WriteJpeg(src, 100, 5)};
    case pkPCX: return {QStringLiteral("pcx"), PcxOf(src, 1)};
    case pkPNG: return {QStringLiteral("png"), PngOf(src, PNG_COLOR_TYPE_RGB, 8, false)};
    case pkTGA: return {QStringLiteral("tga"), TgaOf(src, 2, 24, false, false)};
    case pkTIFF: return {QStringLiteral("tif"), TiffOf(scratch, src, {})};
    case pkEMF: {
        plat::EmfCanvas emf(plat::Size{kSide, kSide}, 96);
        return {QStringLiteral("emf"), QuartersDrawn(emf), false};
    }
    case pkWMF: {
        plat::WmfCanvas wmf(plat::Size{kSide, kSide}, 96, true);
        return {QStringLiteral("wmf"), QuartersDrawn(wmf), false};
    }
    case pkUnknown: break;
    }
    return {};
}

// The program's picture kinds, first to last.
std::vector<int> PictureKinds()
{
    std::vector<int> kinds;
    for (int k = pkBMP; k <= pkWMF; ++k)
        kinds.push_back(k);
    return kinds;
}

// The extensions of the open dialog's "All Raster Images".
QStringList OfferedExtensions()
{
    const QString all = QString::fromLatin1(kRasterFilter).section(QLatin1Char('|'), 1, 1);
    QStringList out;
    for (const QString& p : all.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << p.mid(p.indexOf(QLatin1Char('.')) + 1).toLower();
    return out;
}

// An export as the menus offer it: the extension typed, the menu item, and
// the file dialog's type for a metafile.
struct Export {
    QString extension;
    const char* item;
    QString fileType;
};

std::vector<Export> Exports(QStringList* unknown)
{
    std::vector<Export> out;
    for (const QString& ext : ExportKindExtensions()) {
        TExportKind kind{};
        if (!ExportKindOf(QStringLiteral("page.") + ext, kind)) {
            *unknown << ext;
            continue;
        }
        switch (kind) {
        case TExportKind::Emf: out.push_back({ext, "WindowsMetafile1", QStringLiteral("Enhanced (*.emf)")}); break;
        case TExportKind::Wmf: out.push_back({ext, "WindowsMetafile1", QStringLiteral("Windows (*.wmf)")}); break;
        case TExportKind::Bmp: out.push_back({ext, "Bitmap1", {}}); break;
        case TExportKind::Jpeg: out.push_back({ext, "JPEG1", {}}); break;
        case TExportKind::Png: out.push_back({ext, "PNG1", {}}); break;
        }
    }
    // The bitmap export writes the kind its name asks for: the one kind no
    // other export writes.
    out.push_back({QStringLiteral("tif"), "Bitmap1", {}});
    return out;
}

// The exported page as a reader not ours decodes it (Qt's, else
// ImageMagick's); a metafile as the program's player draws it at its own
// size.
QImage DecodeExport(const QString& file, QString* why)
{
    if (IsMetafileFile(file)) {
        try {
            plat::MetafilePlayer player;
            const QSize own = LoadMetafileFile(file, player);
            return DrawMetafilePart(player, own, QRect());
        } catch (const ERasterError& e) {
            *why = e.message();
            return {};
        }
    }
    QImageReader reader(file);
    reader.setAllocationLimit(0);
    if (reader.canRead())
        return reader.read();
    return imagemagick::Decode(file, why);
}

// The mean colour of the square of `half` pixels either side of a point.
QRgb MeanAround(const QImage& img, int cx, int cy, int half)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x)
            if (img.valid(x, y)) {
                const QRgb c = img.pixel(x, y);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                ++n;
            }
    return n ? qRgb(int(r / n), int(g / n), int(b / n)) : 0;
}

struct ExportThroughTheDialogs : ::testing::TestWithParam<int> {
    void TearDown() override
    {
        if (window) {
            window->SetModified(false);
            window->close();
        }
        window.reset();
        test::DropPendingModalActions();
    }
    std::unique_ptr<TQWReportFrm> window;
};

// Types `text` into a field with the keys, over what it holds.
void TypeInto(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

QPushButton* OkOf(QWidget* dialog)
{
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* b = box->button(QDialogButtonBox::Ok))
            return b;
    return nullptr;
}

// Fills in the export's dialog as a user does: the metafile's file dialog
// with its type and the name, an options dialog with the name and the
// resolution; OK with the mouse.
void FillIn(QDialog* d, const Export& e, const QString& file, QString* filled)
{
    if (auto* files = dynamic_cast<QFileDialog*>(d)) {
        if (test::ChooseInFileDialog(files, e.fileType, file))
            *filled = file;
        return;
    }
    QLineEdit* name = nullptr;
    QAbstractSpinBox* resolution = nullptr;
    if (auto* b = dynamic_cast<TBitmapOptionsFrm*>(d)) {
        name = b->FileName;
        resolution = b->Resolution;
    } else {
        for (QLineEdit* f : d->findChildren<QLineEdit*>())
            if (f->accessibleName() == QStringLiteral("File Name"))
                name = f;
        const QList<QAbstractSpinBox*> spins = d->findChildren<QAbstractSpinBox*>();
        if (spins.size() == 1)
            resolution = spins.front();
    }
    QPushButton* ok = OkOf(d);
    if (!name || !resolution || !ok) {
        ADD_FAILURE() << "the dialog " << d->windowTitle().toStdString() << " has no name, resolution or OK";
        d->reject();
        return;
    }
    TypeInto(name, file);
    TypeInto(resolution, QString::number(kResolution));
    QTest::keyClick(resolution, Qt::Key_Tab);
    *filled = name->text() + QLatin1Char('@') + resolution->text();
    test::ClickButton(ok);
    if (d->isVisible()) {
        ADD_FAILURE() << "the dialog " << d->windowTitle().toStdString() << " refused " << filled->toStdString();
        d->reject();
    }
}

TEST(ExportThroughTheDialogsKinds, TheKindsTestedAreEveryKindTheProgramReads)
{
    // Each kind has a picture written here, named by an extension the
    // program gives that kind.
    QTemporaryDir dir;
    const QImage small = picturekinds::Blocks();
    QStringList kindsNamed;
    for (int k : PictureKinds()) {
        const Written w = WriteKind(TPictureKind(k), small, dir.filePath(QStringLiteral("scratch.tif")));
        ASSERT_FALSE(w.bytes.isEmpty()) << "no picture written of kind " << k;
        EXPECT_EQ(PictureKindOfFile(QStringLiteral("p.") + w.extension), TPictureKind(k)) << w.extension.toStdString();
        EXPECT_EQ(PictureKindOfStream(w.bytes.left(64)), TPictureKind(k)) << w.extension.toStdString();
        kindsNamed << w.extension;
    }
    // Every picture the open dialog offers is of one of them.
    const QStringList offered = OfferedExtensions();
    EXPECT_GE(offered.size(), 8) << offered.join(QLatin1Char(' ')).toStdString();
    for (const QString& ext : offered)
        EXPECT_NE(PictureKindOfFile(QStringLiteral("p.") + ext), pkUnknown) << ext.toStdString();
    // Every export kind has its menu item here.
    QStringList unknown;
    const std::vector<Export> exports = Exports(&unknown);
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(exports.size(), size_t(ExportKindExtensions().size()));
}

TEST_P(ExportThroughTheDialogs, EachExportReadsThePictureAFewRowsAtATimeAndShowsIt)
{
    const TPictureKind kind = TPictureKind(GetParam());
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    {
        // The user's settings ask for the metafile export (File > Export >
        // Windows Metafile shows only then), as a settings file holds it.
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
        reg.WriteString(QStringLiteral("Main Window"), QStringLiteral("MetafileOption"), QStringLiteral("1"));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A kind of 256 colours at most holds the picture whose channels vary
    // together.
    const Written w = WriteKind(kind, Quarters(kind != pkGIF), dir.filePath(QStringLiteral("scratch.tif")));
    ASSERT_FALSE(w.bytes.isEmpty());
    const QString picture = dir.filePath(QStringLiteral("quarters.") + w.extension);
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(w.bytes) == w.bytes.size());
    }
    const qint64 size = w.bytes.size();
    // The bound must be able to tell a picture held whole.
    const qint64 unit = MappedAtOnce(dir.path());
    ASSERT_GT(unit, 0);
    if (w.rows)
        EXPECT_LT(size / 4 + unit, size) << "mapped " << unit << " at a time, the " << w.extension.toStdString() << " picture is too small ("
                                         << size << " bytes) for what the reader holds to tell anything";

    // The page embedding the picture, saved.
    const QString doc = dir.filePath(QStringLiteral("quarters.qw6"));
    {
        test::ScopedRecordingResponder quiet;
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        std::unique_ptr<TQWRaster> raster = CreateRasterObject(picture, 1, kBox.left, kBox.top, kBox.right, kBox.bottom, true);
        ASSERT_TRUE(raster && raster->Embedded) << quiet.All().toStdString();
        raster->HMargin = raster->VMargin = 0;
        raster->EqualScale = false;
        page.Objects.Add(raster.release());
        ASSERT_TRUE(page.SaveToFile(doc)) << page.LastError().toStdString();
    }
    ASSERT_TRUE(QFile::remove(picture)) << "the page must draw from its own bytes";

    // The program started on it, a user at the window.
    test::ScopedInteractiveResponder user;
    window = StartPagenfold({doc});
    ASSERT_TRUE(window);
    window->resize(1200, 900);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(window->Page().Objects.Count(), 1) << user.All().toStdString();

    QStringList unknown;
    int exported = 0;
    for (const Export& e : Exports(&unknown)) {
        const QString file = dir.filePath(QStringLiteral("page-%1-%2.%3")
                                              .arg(w.extension, QString::fromLatin1(e.item))
                                              .arg(e.extension));
        SCOPED_TRACE((w.extension + QStringLiteral(" exported by ") + QString::fromLatin1(e.item) +
                      QStringLiteral(" as ") + e.extension)
                         .toStdString());
        user.messages.clear();
        QString filled;
        heldpages::HeldCounter held;
        ASSERT_TRUE(test::InDialogOfMenu(window.get(), {QStringLiteral("File"), QStringLiteral("Export"),
                                                        QString::fromLatin1(e.item)},
                                         [&](QDialog* d) { FillIn(d, e, file, &filled); }, 120000));
        ASSERT_FALSE(filled.isEmpty());
        ASSERT_TRUE(QFileInfo(file).isFile()) << filled.toStdString() << ": " << user.All().toStdString();
        EXPECT_TRUE(user.messages.empty()) << user.All().toStdString();
        if (w.rows) {
            EXPECT_GT(held.calls, 0) << "the picture was not read through its bytes";
            EXPECT_LT(held.most, size / 4 + unit)
                << "the picture (" << size << " bytes, mapped " << unit << " at a time) was held whole to draw it";
        }

        QString why;
        const QImage page = DecodeExport(file, &why);
        ASSERT_FALSE(page.isNull()) << why.toStdString();
        const bool metafile = IsMetafileFile(file);
        // The whole sheet, 8.5 x 11 inches, at the resolution asked (a
        // metafile at its own).
        const double r = double(page.width()) / 8.5;
        if (!metafile)
            EXPECT_EQ(page.size(), QSize(85 * kResolution / 10, 11 * kResolution));
        EXPECT_NEAR(page.height() / r, 11.0, 0.05);
        for (double fy : {0.25, 0.75})
            for (double fx : {0.25, 0.75}) {
                const int x = int(r * (kBox.left + fx * (kBox.right - kBox.left)) / 100);
                const int y = int(r * (kBox.top + fy * (kBox.bottom - kBox.top)) / 100);
                const QRgb got = MeanAround(page, x, y, std::max(2, int(r / 30)));
                EXPECT_TRUE(pagetest::Near(got, QuarterAt(fx, fy), 12))
                    << "the quarter " << fx << "," << fy << " shows " << std::hex << (got & 0xFFFFFF) << " for "
                    << (QuarterAt(fx, fy) & 0xFFFFFF);
            }
        // Beside the picture the page is white.
        const QRgb beside = MeanAround(page, int(r * (kBox.left - 25) / 100), int(r * (kBox.top - 25) / 100), 2);
        EXPECT_TRUE(pagetest::Near(beside, qRgb(255, 255, 255), 8)) << std::hex << beside;
        ++exported;
    }
    EXPECT_TRUE(unknown.isEmpty()) << "export kinds with no menu item here: "
                                   << unknown.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(exported, 5);
}

std::string KindName(const ::testing::TestParamInfo<int>& info)
{
    for (const QString& ext : OfferedExtensions() + QStringList{QStringLiteral("gif")})
        if (PictureKindOfFile(QStringLiteral("p.") + ext) == TPictureKind(info.param))
            return ext.toUpper().toStdString();
    return "Kind" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExportThroughTheDialogs, ::testing::ValuesIn(PictureKinds()), KindName);

// The pixel table through the window. For every kind of the program's
// list, a page embedding the picture (its file then deleted) is started in
// the program as a user starts it; the zoom tool is dragged over the
// picture's middle with the mouse, and what the window shows is compared,
// pixel by pixel, with the source picture as ImageMagick decodes it (a
// metafile, which ImageMagick does not read here, with the quarters it
// draws): first as zoomed, then after the picture was dragged aside with
// the select tool and Edit > Undo clicked, then after File > Save clicked
// and the page started again from another current folder that holds a
// file of the picture's name (not the picture): the page's own bytes are
// drawn. A page linking the picture, its file gone, names the file.
//
// A window pixel is compared where the zoom makes a picture pixel at least
// four window pixels a side, at the middle of its picture pixel (a window
// pixel a picture pixel's edge passes near is left out): within kWindowTolerance
// of the reference's pixel in each channel. The window smooths a picture
// it enlarges: a middle pixel takes a little of its neighbours, whose noise
// differs by up to 64 levels; the picture drawn one column off differs by
// more than that in half the pixels compared or more (seen for every kind
// but the metafiles, whose reference is four flat quarters), and another
// picture in all of them.
constexpr int kWindowTolerance = 16;
constexpr int kWindowZoom = 1600; // % as the zoom box asks for it

// The reference a kind's drawn pixels are compared with.
QImage ReferenceOf(TPictureKind kind, const QString& picture, QString* why)
{
    if (kind == pkEMF || kind == pkWMF) {
        QImage quarters(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                quarters.setPixel(x, y, QuarterAt(double(x) / kSide, double(y) / kSide));
        return quarters;
    }
    return imagemagick::Decode(picture, why).convertToFormat(QImage::Format_RGB32);
}

// What the window shows of its paint box, and where that part starts in
// the paint box.
QImage ShownPart(TQWReportFrm& w, QPoint* origin)
{
    QApplication::processEvents();
    const QSize view = w.Scroller()->viewport()->size();
    *origin = QPoint(w.Scroller()->HorizPos(), w.Scroller()->VertPos());
    return w.PaintBox()->grab(QRect(*origin, view)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The paint box's pixel of a page point at the window's zoom.
QPointF PaintBoxOf(TQWReportFrm& w, double x, double y)
{
    TDraw map(nullptr);
    map.SetScale(w.Page().Zoom, w.Page().ScreenXResolution, w.Page().ScreenYResolution);
    const TPoint a = map.PointToDevice(TPoint{0, 0}), b = map.PointToDevice(TPoint{10000, 10000});
    return QPointF(a.x + (b.x - a.x) * x / 10000.0, a.y + (b.y - a.y) * y / 10000.0);
}

struct Compared {
    int compared = 0, wrong = 0;
    std::string first; // the first pixel that differs
};

// The window's pixels over the picture against the reference.
Compared CompareShown(TQWReportFrm& w, const QImage& reference)
{
    Compared out;
    QPoint origin;
    const QImage shown = ShownPart(w, &origin);
    const TRect box = w.Page().Objects.GetItem(0)->Bounds;
    const QPointF tl = PaintBoxOf(w, box.left, box.top), br = PaintBoxOf(w, box.right, box.bottom);
    const double sx = (br.x() - tl.x()) / reference.width(), sy = (br.y() - tl.y()) / reference.height();
    if (sx < 4 || sy < 4) {
        out.first = "a picture pixel is " + std::to_string(sx) + " window pixels wide: not zoomed in";
        out.wrong = 1;
        return out;
    }
    for (int y = 1; y + 1 < shown.height(); y += 3)
        for (int x = 1; x + 1 < shown.width(); x += 3) {
            const double u = (origin.x() + x + 0.5 - tl.x()) / sx, v = (origin.y() + y + 0.5 - tl.y()) / sy;
            if (u < 0 || v < 0 || u >= reference.width() || v >= reference.height())
                continue;
            // Near the middle of its picture pixel only.
            const double fu = u - std::floor(u), fv = v - std::floor(v);
            if (std::abs(fu - 0.5) * sx > sx / 2 - 1.5 || std::abs(fv - 0.5) * sy > sy / 2 - 1.5)
                continue;
            const QRgb got = shown.pixel(x, y), want = reference.pixel(int(u), int(v));
            ++out.compared;
            if (!pagetest::Near(got, want, kWindowTolerance)) {
                if (out.first.empty()) {
                    char text[160];
                    std::snprintf(text, sizeof text, "window pixel %d,%d (picture %d,%d) shows %06x for %06x", x, y,
                                  int(u), int(v), unsigned(got & 0xFFFFFF), unsigned(want & 0xFFFFFF));
                    out.first = text;
                }
                ++out.wrong;
            }
        }
    return out;
}

// The zoom tool chosen with its button and dragged over the page's point
// (x, y) with the mouse, a box that asks for kWindowZoom %.
void ZoomOn(TQWReportFrm& w, int x, int y)
{
    QToolButton* zoom = w.ToolButton(taZoom);
    QTest::mouseClick(zoom, Qt::LeftButton, {}, zoom->rect().center());
    const QSize view = w.Scroller()->viewport()->size();
    const int side = std::max(3, view.width() * w.Page().Zoom / kWindowZoom);
    const QPointF mid = PaintBoxOf(w, x, y);
    test::PaintBoxDrag(w, int(mid.x()) - side / 2, int(mid.y()) - side / 2, int(mid.x()) + side / 2,
                       int(mid.y()) + side / 2);
    QApplication::processEvents();
}

struct PixelTableThroughTheWindow : ::testing::TestWithParam<int> {};

TEST_P(PixelTableThroughTheWindow, ZoomUndoSaveAndReopenDrawThePicturesOwnPixels)
{
    const TPictureKind kind = TPictureKind(GetParam());
    if (kind != pkEMF && kind != pkWMF && !imagemagick::Available())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the picture has no reference";
    pagetest::ResetDefaults();
    QTemporaryDir dir, elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    const QImage source = Quarters(kind != pkGIF);
    const Written w = WriteKind(kind, source, dir.filePath(QStringLiteral("scratch.tif")));
    ASSERT_FALSE(w.bytes.isEmpty());
    const QString name = QStringLiteral("quarters.") + w.extension;
    const QString picture = dir.filePath(name);
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(w.bytes) == w.bytes.size());
    }
    QString why;
    const QImage reference = ReferenceOf(kind, picture, &why);
    ASSERT_EQ(reference.size(), QSize(kSide, kSide)) << why.toStdString();

    // The page embedding it, and a page linking it.
    const QString doc = dir.filePath(QStringLiteral("quarters.qw6"));
    const QString linked = dir.filePath(QStringLiteral("linked.qw6"));
    const QString saved = dir.filePath(QStringLiteral("saved.qw6"));
    for (const bool embed : {true, false}) {
        test::ScopedRecordingResponder quiet;
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        std::unique_ptr<TQWRaster> raster = CreateRasterObject(picture, 1, kBox.left, kBox.top, kBox.right, kBox.bottom, embed);
        ASSERT_TRUE(raster && raster->Embedded == embed) << quiet.All().toStdString();
        raster->HMargin = raster->VMargin = 0;
        raster->EqualScale = false;
        raster->Pen.style = plat::psClear;
        page.Objects.Add(raster.release());
        ASSERT_TRUE(page.SaveToFile(embed ? doc : linked)) << page.LastError().toStdString();
    }
    ASSERT_TRUE(QFile::remove(picture)) << "the page must draw from its own bytes";
    const int midX = (kBox.left + kBox.right) / 2 - 30, midY = (kBox.top + kBox.bottom) / 2 - 30;

    {
        pagetest::PageWindowRun run(doc);
        ASSERT_TRUE(run.window);
        TQWReportFrm& window = *run.window;
        ASSERT_EQ(window.Page().Objects.Count(), 1) << run.user.All().toStdString();
        // Dragged aside with the select tool, and Edit > Undo clicked.
        const TRect before = window.Page().Objects.GetItem(0)->Bounds;
        run.selectToolAt(TPoint{midX, midY});
        test::PaintBoxPause(); // past the double-click time
        const QPointF grip = PaintBoxOf(window, midX, midY);
        test::PaintBoxDrag(window, int(grip.x()), int(grip.y()), int(grip.x()) + 40, int(grip.y()) + 40);
        QApplication::processEvents();
        ASSERT_NE(window.Page().Objects.GetItem(0)->Bounds.left, before.left) << "the drag did not move the picture";
        ASSERT_TRUE(test::ClickMenuItem(run.window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1")));
        QApplication::processEvents();
        ASSERT_EQ(window.Page().Objects.Count(), 1);
        ASSERT_EQ(window.Page().Objects.GetItem(0)->Bounds.left, before.left);
        // Dragged again, kept: the page to save is changed.
        test::PaintBoxPause();
        test::PaintBoxDrag(window, int(grip.x()), int(grip.y()), int(grip.x()) + 40, int(grip.y()) + 40);
        QApplication::processEvents();
        const TRect moved = window.Page().Objects.GetItem(0)->Bounds;
        ASSERT_NE(moved.left, before.left) << "the second drag did not move the picture";
        ZoomOn(window, midX + moved.left - before.left, midY + moved.top - before.top);
        EXPECT_GE(window.Page().Zoom, kWindowZoom / 2);
        Compared zoomed = CompareShown(window, reference);
        EXPECT_GT(zoomed.compared, 1000) << zoomed.first;
        EXPECT_EQ(zoomed.wrong, 0) << "undone and zoomed: " << zoomed.wrong << " of " << zoomed.compared << ", " << zoomed.first;


        // File > Save clicked: the page started from a file is unnamed, so
        // Save asks for a name in the file dialog, typed there.
        test::ScopedInteractiveResponder user;
        QString chosen;
        ASSERT_TRUE(test::InDialogOfMenu(run.window.get(), {QStringLiteral("File"), QStringLiteral("Save1")},
                                         [&](QDialog* d) {
                                             if (auto* files = dynamic_cast<QFileDialog*>(d);
                                                 files && test::ChooseInFileDialog(files, {}, saved))
                                                 chosen = saved;
                                         },
                                         120000));
        ASSERT_EQ(chosen, saved);
        ASSERT_TRUE(QFileInfo(saved).isFile()) << user.All().toStdString();
        EXPECT_TRUE(user.messages.empty()) << user.All().toStdString();
        EXPECT_TRUE(run.user.messages.empty()) << run.user.All().toStdString();
    }
    test::DropPendingModalActions();

    // Started again from another folder holding a file of the picture's
    // name: another picture, all of one colour.
    {
        QImage decoy(kSide, kSide, QImage::Format_RGB32);
        decoy.fill(qRgb(255, 0, 255));
        Written other = WriteKind(kind, decoy, elsewhere.filePath(QStringLiteral("scratch.tif")));
        if (kind == pkEMF || kind == pkWMF) {
            // A drawing of one colour: the kind's writer here draws the quarters.
            const plat::Brush magenta = plat::Brush::solid(plat::RGB(255, 0, 255));
            if (kind == pkEMF) {
                plat::EmfCanvas emf(plat::Size{kSide, kSide}, 96);
                emf.fillRect(plat::Rect{0, 0, kSide, kSide}, magenta);
                other.bytes = emf.finish();
            } else {
                plat::WmfCanvas wmf(plat::Size{kSide, kSide}, 96, true);
                wmf.fillRect(plat::Rect{0, 0, kSide, kSide}, magenta);
                other.bytes = wmf.finish();
            }
        }
        ASSERT_NE(other.bytes, w.bytes);
        QFile f(elsewhere.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(other.bytes) == other.bytes.size());
    }
    const QString keep = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    {
        pagetest::PageWindowRun run(saved);
        ASSERT_TRUE(run.window);
        TQWReportFrm& window = *run.window;
        ASSERT_EQ(window.Page().Objects.Count(), 1) << run.user.All().toStdString();
        auto* raster = dynamic_cast<TQWRaster*>(window.Page().Objects.GetItem(0));
        ASSERT_TRUE(raster && raster->Embedded);
        EXPECT_NE(raster->Bounds.left, kBox.left) << "the page saved is not the page changed";
        ZoomOn(window, midX + raster->Bounds.left - kBox.left, midY + raster->Bounds.top - kBox.top);
        Compared reopened = CompareShown(window, reference);
        EXPECT_GT(reopened.compared, 1000) << reopened.first;
        EXPECT_EQ(reopened.wrong, 0) << "reopened from another folder: " << reopened.wrong << " of "
                                     << reopened.compared << ", " << reopened.first;
        EXPECT_TRUE(run.user.messages.empty()) << run.user.All().toStdString();
    }
    // The page linking the picture, its file gone: the window names it.
    {
        pagetest::PageWindowRun run(linked);
        ASSERT_TRUE(run.window);
        EXPECT_FALSE(run.user.Naming(name).isEmpty()) << "the missing picture was not named: " << run.user.All().toStdString();
    }
    QDir::setCurrent(keep);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PixelTableThroughTheWindow, ::testing::ValuesIn(PictureKinds()), KindName);

} // namespace
