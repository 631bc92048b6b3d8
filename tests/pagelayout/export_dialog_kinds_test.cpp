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
#include "PageFixtures.h"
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

} // namespace
