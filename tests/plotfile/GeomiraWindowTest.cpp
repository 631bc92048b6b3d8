// The plot object in the page window as the program starts it: a plot file
// named on the command line, the plot tool and its dialog, and documents
// holding embedded and linked plots read back after the plot file is gone.
#include <gtest/gtest.h>

#include "PlotFixture.h"
#include "pagelayout/QWBase.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "plotfile/GeomiraFrm.h"
#include "plotfile/QWGeomira.h"
#include "platform/Registry.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

using namespace plotfixture;

namespace {

// A plot whose whole extent is one filled red rectangle.
PlotFile RedPlot(double width, double height)
{
    Payload rect(121);
    rect.pen(4, 0, 1, 255).f64(13, 0).f64(21, 0).f64(29, width).f64(37, height).u8(45, 1).i32(46, 255).u8(72, 1);
    return PlotFile(0, width, 0, height).layer(0, 1).record(49, rect);
}

int CountRgb(const QImage& img, QRgb rgb, QRect area)
{
    area &= img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

struct PlotWindowTest : ::testing::Test {
    void SetUp() override
    {
        qw::DrawDefaults() = qw::TDrawDefaults{};
        QFile::remove(plat::RegistryFileName(QString::fromLatin1(qw::kRegistryKey)));
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(qw::kRegistryKey));
        reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"),
                        QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat"));
        reg.WriteString(QStringLiteral("Files"), QStringLiteral("Symbol File"),
                        QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Sym"));
        // As the program's start-up does.
        qw::RegisterGeomiraKind();
        plot = dir.filePath(QStringLiteral("red.gm6"));
        ASSERT_TRUE(RedPlot(300, 300).save(plot));
    }
    void TearDown() override
    {
        window.reset();
        qw::ClearObjectsClipboard();
    }
    void start(const QStringList& args)
    {
        window.reset();
        window = qw::StartPagenfold(args);
        // Room for the whole sheet at actual size.
        window->resize(1100, 1250);
        QApplication::processEvents();
        window->RedrawPage();
    }
    void mouse(QEvent::Type type, int x, int y)
    {
        const QPointF local(x, y);
        const QPointF global = window->PaintBox()->mapToGlobal(local);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(window->PaintBox(), &e);
    }
    void drag(int x0, int y0, int x1, int y1)
    {
        QThread::msleep(60);
        mouse(QEvent::MouseButtonPress, x0, y0);
        for (int k = 1; k <= 4; ++k)
            mouse(QEvent::MouseMove, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
        mouse(QEvent::MouseButtonRelease, x1, y1);
    }
    // The object's box on the paint box as the user sees it.
    QRect deviceBox(const qw::TQWGObject& o) const
    {
        const qw::TRect r = window->ScreenDraw().RectToDevice(o.Bounds);
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    QImage shown() { return window->PaintBox()->grab().toImage(); }
    qw::TQWPage& page() { return window->Page(); }
    QTemporaryDir dir;
    QString plot;
    std::unique_ptr<qw::TQWReportFrm> window;
};

} // namespace

TEST_F(PlotWindowTest, APlotFileOnTheCommandLineIsDrawnInsideItsBox)
{
    test::ScopedRecordingResponder rec;
    start({plot});
    EXPECT_TRUE(rec.messages.empty()) << rec.messages.front().text.toStdString();
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Bounds, (qw::TRect{100, 100, 700, 700}));
    EXPECT_EQ(o->LayerId, page().Layers.Nodes[std::size_t(window->ActiveLayer())].Id);
    EXPECT_TRUE(o->Selected);
    EXPECT_EQ(page().Selection.Count(), 1);
    // Best fit of a square plot in a square box fills it with red; nothing
    // red outside the box.
    const QRect box = deviceBox(*o);
    const QImage img = shown();
    const QRect inner = box.adjusted(8, 8, -8, -8);
    EXPECT_GT(CountRgb(img, qRgb(255, 0, 0), inner), inner.width() * inner.height() * 9 / 10);
    const QRect below(box.left(), box.bottom() + 12, box.width(), 30);
    const QRect right(box.right() + 12, box.top(), 30, box.height());
    EXPECT_EQ(CountRgb(img, qRgb(255, 0, 0), below), 0);
    EXPECT_EQ(CountRgb(img, qRgb(255, 0, 0), right), 0);
}

// View > Fit to Page shows the plot's picture stretched to the new zoom at
// once and renders it at that zoom when the window has been idle a moment.
TEST_F(PlotWindowTest, AZoomChangeShowsThePlotAtOnceAndRendersItWhenIdle)
{
    start({plot});
    auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->CacheZoom, 100);
    QAction* fit = window->findChild<QAction*>(QStringLiteral("FittoPage1"));
    ASSERT_NE(fit, nullptr);
    window->resize(500, 600);
    QApplication::processEvents();
    fit->trigger();
    const int zoom = page().Zoom;
    ASSERT_NE(zoom, 100);
    EXPECT_EQ(o->CacheZoom, 100);
    const auto redInside = [&] {
        const QRect inner = deviceBox(*o).adjusted(6, 6, -6, -6);
        return CountRgb(shown(), qRgb(255, 0, 0), inner) > inner.width() * inner.height() * 9 / 10;
    };
    EXPECT_TRUE(redInside());
    for (int i = 0; i < 50 && o->CacheZoom != zoom; ++i) {
        QThread::msleep(20);
        QApplication::processEvents();
    }
    EXPECT_EQ(o->CacheZoom, zoom);
    EXPECT_TRUE(redInside());
}

TEST_F(PlotWindowTest, ANotPlotFileOnTheCommandLineIsNamedOnceAndPlacesNothing)
{
    test::ScopedRecordingResponder rec;
    const QString bad = dir.filePath(QStringLiteral("text.gm6"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text, no records");
    f.close();
    start({bad});
    EXPECT_EQ(page().Objects.Count(), 0);
    // The plot library's own error names the file; the window adds no
    // refusal of its own.
    int naming = 0;
    for (const plat::Message& m : rec.messages) {
        naming += m.text.contains(bad);
        EXPECT_FALSE(m.text.contains(QStringLiteral("not available"))) << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(QStringLiteral("cannot be placed"))) << m.text.toStdString();
    }
    EXPECT_EQ(naming, 1);
}

TEST_F(PlotWindowTest, TheToolsDialogPlacesAnEmbeddedPlotThatOutlivesItsFile)
{
    test::ScopedInteractiveResponder rec;
    start({});
    window->ToolButton(qw::taGeomira)->click();
    ASSERT_EQ(window->Tool().GetAction(), qw::taGeomira);
    bool framesShown = false;
    test::WhenModalOpens<qw::TGeomiraFrm>([&](qw::TGeomiraFrm* d) {
        // The outline and fill pages are the window's pen and fill frames.
        framesShown = d->Pages->count() == 3 && d->Pages->widget(1) == d->Pen && d->Pages->widget(2) == d->Fill &&
                      d->Pages->tabText(1) == QStringLiteral("Outline") &&
                      d->Pages->tabText(2) == QStringLiteral("&Fill (Background)");
        d->PfwFilenameEd->setText(plot);
        d->EmbedRb->setChecked(true);
        d->ApplyBtn->click();
        d->CloseBtn->click();
    });
    drag(100, 100, 300, 300);
    QApplication::processEvents();
    EXPECT_TRUE(rec.messages.empty()) << rec.messages.front().text.toStdString();
    EXPECT_TRUE(framesShown);
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    const qw::TRect expected = window->ScreenDraw().RectToLogical(qw::TRect{100, 100, 300, 300});
    EXPECT_EQ(o->Bounds, expected);
    EXPECT_TRUE(o->Embedded);
    EXPECT_TRUE(o->Selected);
    EXPECT_EQ(window->Tool().GetAction(), qw::taSelect);

    const QString doc = dir.filePath(QStringLiteral("embedded.qw6"));
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    window.reset();
    ASSERT_TRUE(QFile::remove(plot));

    start({});
    window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
    window->Open1Click(false);
    ASSERT_EQ(page().Objects.Count(), 1);
    const QRect inner = deviceBox(*page().Objects.GetItem(0)).adjusted(8, 8, -8, -8);
    EXPECT_GT(CountRgb(shown(), qRgb(255, 0, 0), inner), inner.width() * inner.height() * 9 / 10);
}

TEST_F(PlotWindowTest, AMissingLinkedPlotShowsTheMissingFileFrame)
{
    test::ScopedRecordingResponder rec;
    start({plot});
    ASSERT_EQ(page().Objects.Count(), 1);
    const QString doc = dir.filePath(QStringLiteral("linked.qw6"));
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    window.reset();
    ASSERT_TRUE(QFile::remove(plot));

    rec.messages.clear();
    start({});
    window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
    window->Open1Click(false);
    // Asked whether to search (answered No): the object stays with its name.
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->PlotName, plot);
    page().Selection.UnselectAll();
    o->SetSelected(false);
    window->RedrawPage();
    const QRect box = deviceBox(*o);
    const QImage img = shown();
    // The red frame just inside the box, nothing red in the middle.
    EXPECT_GT(CountRgb(img, qRgb(255, 0, 0), QRect(box.left(), box.top() + 10, 5, box.height() - 20)),
              box.height() - 20);
    EXPECT_EQ(CountRgb(img, qRgb(255, 0, 0), box.adjusted(10, 10, -10, -10)), 0);
}
