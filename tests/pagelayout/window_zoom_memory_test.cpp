// A zoom step in the page window with a large picture on the page: the zoom
// tool dragged over the paint box draws only what the window shows, so the
// memory a step takes stays bounded whatever the zoom, on the picture or
// beside it, for a placed picture, an embedded one, a metafile whose frame
// is far larger than its box and a world raster with rotation terms. Each
// case runs in a process of its own, so its peak memory is its own.
#include "PageFixtures.h"
#include "pagelayout/QWRaster.h"
#include "foundation/ui/Rulers.h"
#include "pagelayout/QWReportFrm.h"
#include "platform/Responder.h"
#include "support/FileBytes.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>

#include <png.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace qw;

namespace {

constexpr int kSide = 16384;
const QRgb kLeft = qRgb(230, 20, 20), kRight = qRgb(20, 20, 230);

// A PNG of kSide x kSide pixels, its left half red and its right half blue,
// written a row at a time (never held whole).
bool WriteLargePng(const QString& file)
{
    FILE* fp = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!fp)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(std::size_t(kSide) * 3);
    for (int x = 0; x < kSide; ++x) {
        const QRgb c = x < kSide / 2 ? kLeft : kRight;
        row[std::size_t(x) * 3] = png_byte(qRed(c));
        row[std::size_t(x) * 3 + 1] = png_byte(qGreen(c));
        row[std::size_t(x) * 3 + 2] = png_byte(qBlue(c));
    }
    for (int y = 0; y < kSide; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

// A placeable metafile of 82 bytes whose frame is 32000 units a side at 200
// units an inch (160 inches, 15360 pixels at 96 ppi), filled red.
QByteArray LargeFrameWmf()
{
    QByteArray b;
    const auto u16 = [&](int v) {
        char c[2];
        qToLittleEndian<quint16>(quint16(v), c);
        b.append(c, 2);
    };
    const auto u32 = [&](quint32 v) {
        char c[4];
        qToLittleEndian<quint32>(v, c);
        b.append(c, 4);
    };
    u32(0x9AC6CDD7u);
    u16(0);
    for (int v : {0, 0, 32000, 32000})
        u16(v);
    u16(200);
    u32(0);
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(b.constData() + 2 * i);
    u16(sum);
    // The header, then a red brush selected, the frame filled, the end.
    u16(1);
    u16(9);
    u16(0x0300);
    u32(quint32(9 + 7 + 4 + 7 + 3));
    u16(1);
    u32(7);
    u16(0);
    u32(7), u16(0x02FC), u16(0), u32(0x000000FF), u16(0);
    u32(4), u16(0x012D), u16(0);
    u32(7), u16(0x041B), u16(32000), u16(32000), u16(0), u16(0);
    u32(3), u16(0);
    return b;
}

// Sets this process's peak resident memory back to what it holds now, so
// that the peak read later (VmHWM) is that of what came after; false when
// the kernel does not let it.
bool ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}
// A figure of this process's status in kilobytes (-1 when it is not there).
long StatusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

enum class Kind { Linked, Embedded, Metafile, World };

struct ZoomCase {
    const char* name;
    Kind kind;
    // The middle of the zoom box (page units, 1/100 inch) and its side in
    // window pixels (0: the side that zooms to `zoom` %).
    int x, y, side;
    int zoom;
    // The colour the window then shows, or 0 where it shows none of the
    // picture.
    QRgb shows;
};

const ZoomCase kCases[] = {
    {"placed PNG, a box of 3 pixels on it", Kind::Linked, 380, 420, 3, 0, kLeft},
    {"placed PNG, a box of 3 pixels beside it", Kind::Linked, 700, 420, 3, 0, 0},
    {"embedded PNG, zoomed to 3692 %", Kind::Embedded, 520, 420, 0, 3692, kRight},
    {"metafile of a 160-inch frame, a box of 3 pixels", Kind::Metafile, 450, 450, 3, 0, qRgb(255, 0, 0)},
    {"world raster with rotation terms, a box of 40 pixels", Kind::World, 365, 330, 40, 0, kLeft},
    {"world raster with rotation terms, zoomed to 1700 %", Kind::World, 365, 330, 0, 1700, kLeft},
};

// The page document of a case in `folder` (the large picture made once).
QString CaseDocument(const ZoomCase& c, const QString& folder, const QString& png)
{
    TQWPage page;
    page.Clear();
    page.Layers.Add(QStringLiteral("Layer 1"), 7, true);
    if (c.kind == Kind::World) {
        auto o = std::make_unique<TQWWorldRaster>(7);
        const QString world = folder + QStringLiteral("/turned.pgw");
        // Each row half a pixel right of the one above: 24576 x 16384
        // world units, 3 x 2 inches at 8192 units an inch.
        testsupport::WriteBytes(world, "1\n0.5\n0\n-1\n0\n16384\n");
        o->SetPictureFile(png);
        o->SetWorldFile(world);
        o->Scale = 8192;
        o->HMargin = o->VMargin = 0;
        o->Bounds = TRect{300, 300, 600, 500};
        page.Objects.Add(o.release());
    } else {
        QString picture = png;
        if (c.kind == Kind::Metafile) {
            picture = folder + QStringLiteral("/frame.wmf");
            testsupport::WriteBytes(picture, LargeFrameWmf());
        }
        auto o = CreateRasterObject(picture, 7, 300, 300, 600, 600, c.kind == Kind::Embedded);
        if (!o)
            return {};
        o->HMargin = o->VMargin = 0;
        o->Pen.style = plat::psClear;
        page.Objects.Add(o.release());
    }
    const QString doc = folder + QStringLiteral("/zoom.qw6");
    return page.SaveToFile(doc) ? doc : QString();
}

void Mouse(QWidget* box, QEvent::Type type, QPoint at)
{
    const QPointF local(at);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, box->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    // The input's time: each event a second after the one before, never
    // a double click.
    static quint64 time = 1000000;
    e.setTimestamp(time += 1000);
    QApplication::sendEvent(box, &e);
}

// The part of the paint box the window shows, as the user sees it.
QImage Shown(TQWReportFrm& w)
{
    QApplication::processEvents();
    const QSize view = w.Scroller()->viewport()->size();
    const QRect part(w.Scroller()->HorizPos(), w.Scroller()->VertPos(), view.width(), view.height());
    return w.PaintBox()->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
}

double ShareOf(const QImage& img, QRgb want)
{
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += std::abs(qRed(p) - qRed(want)) < 40 && std::abs(qGreen(p) - qGreen(want)) < 40 &&
                 std::abs(qBlue(p) - qBlue(want)) < 40;
        }
    return img.isNull() ? 0 : double(n) / (qint64(img.width()) * img.height());
}

// In the child: the window started on the case's page, the zoom tool chosen
// with its button and dragged over the paint box; the peak memory the step
// took beyond what the window held before it.
void RunCase(const ZoomCase& c, const QString& doc)
{
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    test::RecordingResponder user;
    plat::SetResponder(&user);
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({doc});
    ASSERT_TRUE(window);
    window->activateWindow();
    window->resize(1000, 800);
    ASSERT_TRUE(test::RunUntil([&] { return window->Page().Objects.Count() == 1; }));
    window->RedrawPage();
    QApplication::processEvents();
    ASSERT_TRUE(user.messages.empty()) << user.messages[0].text.toStdString();

    QWidget* box = window->PaintBox();
    const QSize view = window->Scroller()->viewport()->size();
    TDraw map(nullptr);
    map.SetScale(window->Page().Zoom, window->Page().ScreenXResolution, window->Page().ScreenYResolution);
    const TPoint mid = map.PointToDevice(TPoint{c.x, c.y});
    const int side = c.side > 0 ? c.side : view.width() * window->Page().Zoom / c.zoom;
    ASSERT_TRUE(box->visibleRegion().contains(QPoint(mid.x, mid.y))) << mid.x << "," << mid.y;

    const bool peakKept = ResetPeak();
    const long before = peakKept ? StatusKb("VmRSS:") : 0;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const long startPeak = u.ru_maxrss;

    test::ClickButton(window->ToolButton(taZoom));
    const QPoint from(mid.x - side / 2, mid.y - side / 2), to(from.x() + side, from.y() + side);
    Mouse(box, QEvent::MouseButtonPress, from);
    for (int k = 1; k <= 4; ++k)
        Mouse(box, QEvent::MouseMove, from + (to - from) * k / 4);
    Mouse(box, QEvent::MouseButtonRelease, to);
    const QImage shown = Shown(*window);

    getrusage(RUSAGE_SELF, &u);
    const long grown = peakKept ? StatusKb("VmHWM:") - before : u.ru_maxrss - startPeak;
    std::printf("zoom step to %d %%: %ld MB of peak memory beyond what the window held\n", window->Page().Zoom,
                grown / 1024);
    EXPECT_GT(window->Page().Zoom, 1000);
    EXPECT_LT(grown, 320L * 1024) << "the zoom step took " << grown / 1024 << " MB";
    if (c.shows)
        EXPECT_GT(ShareOf(shown, c.shows), 0.9) << "the window does not show the picture's part";
    else
        EXPECT_LT(ShareOf(shown, kLeft) + ShareOf(shown, kRight), 0.01) << "the window shows a picture beside it";
    for (const auto& m : user.messages)
        ADD_FAILURE() << m.text.toStdString();
    user.answer = plat::ansNo;
    window->close();
    window.reset();
    plat::SetResponder(nullptr);
}

} // namespace

struct WindowZoomStep : ::testing::TestWithParam<int> {};

TEST_P(WindowZoomStep, DrawsOnlyWhatIsShownWithinBoundedMemory)
{
    const ZoomCase& c = kCases[GetParam()];
    if (qEnvironmentVariableIsSet("CORVANE_ZOOM_STEP_DOC")) {
        RunCase(c, qEnvironmentVariable("CORVANE_ZOOM_STEP_DOC"));
        return;
    }
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(WriteLargePng(png));
    const QString doc = CaseDocument(c, dir.path(), png);
    ASSERT_FALSE(doc.isEmpty());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVANE_ZOOM_STEP_DOC"), doc);
    env.insert(QStringLiteral("HOME"), dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(dir.path());
    const QString self = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                         QLatin1Char('.') +
                         QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + self});
    // A step that hangs is ended, not waited for.
    if (!child.waitForFinished(500000)) {
        child.kill();
        child.waitForFinished(10000);
        FAIL() << "the zoom step did not end";
    }
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("zoom step")))
            std::printf("%s: %s\n", c.name, qPrintable(line));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowZoomStep, ::testing::Range(0, int(std::size(kCases))));
