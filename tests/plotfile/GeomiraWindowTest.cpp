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
#include "foundation/NotifierForm.h"
#include "foundation/ui/Rulers.h"
#include "foundation/ui/InteractiveResponder.h"
#include "platform/Registry.h"
#include "support/FileDialogInput.h"
#include "support/ModalDriver.h"
#include "support/PaintBoxInput.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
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
        qw::SetPlotFileSearch({});
        plat::SetResponder(nullptr);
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
    void mouse(QEvent::Type type, int x, int y) { test::PaintBoxMouse(*window, type, x, y); }
    void drag(int x0, int y0, int x1, int y1) { test::PaintBoxDrag(*window, x0, y0, x1, y1); }
    // The object's box on the paint box as the user sees it.
    QRect deviceBox(const qw::TQWGObject& o) const
    {
        const qw::TRect r = window->ScreenDraw().RectToDevice(o.Bounds);
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    QImage shown() { return window->PaintBox()->grab().toImage(); }
    // The object drawn unselected shows the red frame of a missing plot just
    // inside its box; with `emptyInside`, nothing red in the middle.
    void expectMissingFrame(qw::TQWGeomira& o, bool emptyInside)
    {
        page().Selection.UnselectAll();
        o.SetSelected(false);
        window->RedrawPage();
        const QRect box = deviceBox(o);
        const QImage img = shown();
        EXPECT_GT(CountRgb(img, qRgb(255, 0, 0), QRect(box.left(), box.top() + 10, 5, box.height() - 20)),
                  box.height() - 20);
        if (emptyInside)
            EXPECT_EQ(CountRgb(img, qRgb(255, 0, 0), box.adjusted(10, 10, -10, -10)), 0);
    }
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
    // The red frame just inside the box, nothing red in the middle.
    expectMissingFrame(*o, true);
}

namespace {

// A click of the left mouse button in the middle of a widget, and a key
// press, as the window system delivers them.
void Click(QWidget* w)
{
    if (!w)
        return;
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// The boxes a user sees, answered as a user answers them: each message box
// or message window that opens is read and its first button (OK, Yes) is
// clicked with the mouse.
struct BoxClicker {
    explicit BoxClicker(bool yes = true) : m_yes(yes)
    {
        timer.setInterval(15);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        if (auto* form = qobject_cast<TNotifierForm*>(modal)) {
            m_last = modal;
            texts << form->memoLines().join(QLatin1Char('\n'));
            QPushButton* b = form->OkButton && form->OkButton->isVisible() ? form->OkButton
                             : m_yes ? form->YesButton : form->NoButton;
            Click(b);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_last = modal;
            texts << box->text();
            QAbstractButton* b = box->button(QMessageBox::Ok);
            if (!b)
                b = box->button(m_yes ? QMessageBox::Yes : QMessageBox::No);
            Click(b);
        }
    }
    // Lets the event loop run for a while (boxes open and are answered).
    static void settle(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    QTimer timer;
    QStringList texts;
    QWidget* m_last = nullptr;
    bool m_yes;
};

// A plot cut inside a raster record: the red rectangle, then a raster
// whose picture runs past the end of the file (record 4).
PlotFile DamagedPlot()
{
    Payload raster(377);
    raster.f64(260, 0).f64(268, 0).f64(276, 100).f64(284, 100).i64(292, 5000).u8(328, 1);
    return RedPlot(300, 300).record(42, raster, QByteArray(100, 'x'));
}

} // namespace

// The program started on a damaged plot, with the message boxes a user
// sees: the reason is shown once, after the page has been drawn, and
// scrolling and redrawing the page go on with the missing-file frame (a box
// opened while drawing repainted the window from its own event loop and
// freed the picture the drawing was still using).
TEST_F(PlotWindowTest, ADamagedPlotIsReportedOnceAfterDrawingAndTheWindowGoesOn)
{
    InteractiveResponder user;
    plat::SetResponder(&user);
    const QString damaged = dir.filePath(QStringLiteral("damaged.gm6"));
    ASSERT_TRUE(DamagedPlot().save(damaged));
    BoxClicker boxes;
    start({damaged});
    BoxClicker::settle(300);
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    // Scrolled with the keyboard and the mouse wheel in a smaller window.
    window->resize(500, 450);
    BoxClicker::settle(100);
    QScrollBar* bar = window->Scroller()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int i = 0; i < 4; ++i) {
        Key(bar, Qt::Key_PageDown);
        BoxClicker::settle(40);
    }
    for (int i = 0; i < 4; ++i) {
        Key(bar, Qt::Key_PageUp);
        BoxClicker::settle(40);
    }
    window->RedrawPage();
    BoxClicker::settle(200);
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(damaged)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("record 4 (type 42)"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(o->ShowsMissing);
    // The frame in the box, nothing of the plot inside.
    window->resize(1100, 1250);
    BoxClicker::settle(100);
    bar->setValue(0);
    window->Scroller()->horizontalScrollBar()->setValue(0);
    expectMissingFrame(*o, true);
}

// A document linking a damaged plot opens with the object kept; the reason
// is shown once.
TEST_F(PlotWindowTest, ADocumentLinkingADamagedPlotOpensAndReportsOnce)
{
    start({plot});
    const QString doc = dir.filePath(QStringLiteral("linked.qw6"));
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    window.reset();
    ASSERT_TRUE(QFile::remove(plot));
    ASSERT_TRUE(DamagedPlot().save(plot));

    InteractiveResponder user;
    plat::SetResponder(&user);
    BoxClicker boxes;
    start({});
    window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
    window->Open1Click(false);
    BoxClicker::settle(300);
    window->RedrawPage();
    BoxClicker::settle(200);
    ASSERT_EQ(page().Objects.Count(), 1);
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(plot));
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("record 4 (type 42)"))) << boxes.texts[0].toStdString();
}

// A file whose second record is not the dimensions record, named on the
// command line: one message, naming the file and the record.
TEST_F(PlotWindowTest, AFileWithoutDimensionsIsRefusedWithOneMessageNamingTheRecord)
{
    test::ScopedRecordingResponder rec;
    const QString bad = dir.filePath(QStringLiteral("nodims.gm6"));
    ASSERT_TRUE(PlotFile::empty().record(0, QByteArray("QW32F\0\0\0", 8)).record(43, Line(0, 0, 0, 1, 1)).save(bad));
    start({bad});
    EXPECT_EQ(page().Objects.Count(), 0);
    // The refusal, once: no second message of the error table's own.
    std::vector<plat::Message> refusals;
    for (const plat::Message& m : rec.messages)
        if (m.errorNumber == 1033 || m.text.contains(bad) || m.text.contains(QStringLiteral("not a valid plot file")))
            refusals.push_back(m);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(refusals[0].text.contains(bad)) << refusals[0].text.toStdString();
    EXPECT_TRUE(refusals[0].text.contains(QStringLiteral("record 1 (type 43)"))) << refusals[0].text.toStdString();
    EXPECT_TRUE(refusals[0].text.contains(QStringLiteral("not a valid plot file"))) << refusals[0].text.toStdString();
}

// A cut dimensions record: the plot object of a document draws the
// missing-file frame and says why, naming the file and the record.
TEST_F(PlotWindowTest, ACutDimensionsRecordDrawsTheFrameAndSaysWhy)
{
    start({plot});
    const QString doc = dir.filePath(QStringLiteral("cut.qw6"));
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    window.reset();
    for (const QByteArray& tail : {QByteArray(30, '\0'), QByteArray()}) {
        // Cut inside the dimensions record; and a dimensions record whose
        // length runs past the end of the file.
        PlotFile cut = PlotFile::empty().record(0, QByteArray("QW32F\0\0\0", 8));
        if (tail.isEmpty())
            cut.rawRecord(11, 60, QByteArray(52, '\0'));
        else
            cut.rawRecord(11, 52, tail);
        ASSERT_TRUE(QFile::remove(plot));
        ASSERT_TRUE(cut.save(plot));
        test::ScopedRecordingResponder rec;
        start({});
        window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
        window->Open1Click(false);
        QApplication::processEvents();
        ASSERT_EQ(page().Objects.Count(), 1);
        auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
        expectMissingFrame(*o, false);
        EXPECT_TRUE(o->ShowsMissing);
        int naming = 0;
        for (const plat::Message& m : rec.messages)
            naming += m.text.contains(plot) && m.text.contains(QStringLiteral("record 1 (type 11)"));
        EXPECT_EQ(naming, 1);
        window.reset();
    }
}

// Opening a document whose linked plot is gone asks whether to search;
// the file chosen is drawn.
TEST_F(PlotWindowTest, AMissingLinkedPlotAsksToSearchAndTakesTheFileChosen)
{
    start({plot});
    const QString doc = dir.filePath(QStringLiteral("search.qw6"));
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    window.reset();
    const QString moved = dir.filePath(QStringLiteral("moved.gm6"));
    ASSERT_TRUE(QFile::rename(plot, moved));
    QStringList asked;
    qw::SetPlotFileSearch([&](const QString& missing) {
        asked << missing;
        return moved;
    });
    InteractiveResponder user;
    plat::SetResponder(&user);
    BoxClicker boxes(true);
    start({});
    window->Dialogs.OpenDocument = [&](QWidget*) { return doc; };
    window->Open1Click(false);
    BoxClicker::settle(200);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("The file [") + plot + QStringLiteral("] can't be found.")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Do you want to search?"))) << boxes.texts[0].toStdString();
    EXPECT_EQ(asked, QStringList{plot});
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
    EXPECT_EQ(o->PlotName, moved);
    page().Selection.UnselectAll();
    o->SetSelected(false);
    window->RedrawPage();
    const QRect inner = deviceBox(*o).adjusted(8, 8, -8, -8);
    EXPECT_GT(CountRgb(shown(), qRgb(255, 0, 0), inner), inner.width() * inner.height() * 9 / 10);
}

// The plot tool on a page in centimetres: the new object's dialog shows the
// scales in centimetres, and Apply draws the plot in its box at once, with
// the dialog still open.
TEST_F(PlotWindowTest, TheToolsDialogStartsInThePagesUnitsAndApplyDrawsAtOnce)
{
    test::ScopedInteractiveResponder rec;
    start({});
    page().SetUnits(1);
    window->ToolButton(qw::taGeomira)->click();
    int unitIndex = -1;
    QString view;
    int redWhileOpen = -1;
    QRect area;
    test::WhenModalOpens<qw::TGeomiraFrm>([&](qw::TGeomiraFrm* d) {
        unitIndex = d->UnitsCb->currentIndex();
        d->PfwFilenameEd->setText(plot);
        d->LinkRb->setChecked(true);
        Click(d->ApplyBtn);
        QApplication::processEvents();
        view = d->CurrentViewMemo->toPlainText();
        area = QRect(QPoint(100, 100), QPoint(299, 299)).adjusted(8, 8, -8, -8);
        redWhileOpen = CountRgb(shown(), qRgb(255, 0, 0), area);
        Click(d->CloseBtn);
    });
    drag(100, 100, 300, 300);
    QApplication::processEvents();
    EXPECT_EQ(unitIndex, 1);
    EXPECT_TRUE(view.contains(QStringLiteral("Scale in Units/CM's"))) << view.toStdString();
    EXPECT_GT(redWhileOpen, area.width() * area.height() * 8 / 10);
    ASSERT_EQ(page().Objects.Count(), 1);
    EXPECT_EQ(dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0))->Units, 1);
}

// Geomira Options with a margin emptied with the keys: Apply is refused with
// a message naming the margin, as every number field refuses an empty text,
// and nothing is placed; the old margin is never kept without a word.
TEST_F(PlotWindowTest, AnEmptiedMarginIsRefusedByName)
{
    test::ScopedInteractiveResponder rec;
    start({});
    const struct {
        QLineEdit* qw::TGeomiraFrm::*field;
        const char* caption;
    } fields[] = {{&qw::TGeomiraFrm::HMarginEd, "Left Margin/Offset"}, {&qw::TGeomiraFrm::VMarginEd, "Bottom Margin/Offset"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.caption);
        rec.messages.clear();
        QTest::mouseClick(window->ToolButton(qw::taGeomira), Qt::LeftButton);
        bool stayedOpen = false;
        test::WhenModalOpens<qw::TGeomiraFrm>([&](qw::TGeomiraFrm* d) {
            d->PfwFilenameEd->setText(plot);
            d->LinkRb->setChecked(true);
            QLineEdit* margin = d->*f.field;
            QTest::mouseClick(margin, Qt::LeftButton, {}, margin->rect().center());
            QTest::keyClick(margin, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(margin, Qt::Key_Delete);
            Click(d->ApplyBtn);
            stayedOpen = d->isVisible();
            Click(d->CloseBtn);
        });
        drag(100, 100, 300, 300);
        QApplication::processEvents();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(rec.messages.size(), 1u);
        const QString m = rec.messages.front().text;
        EXPECT_TRUE(m.startsWith(QString::fromLatin1(f.caption) + QStringLiteral(": The field is empty"))) << m.toStdString();
        EXPECT_EQ(page().Objects.Count(), 0);
    }
}

// The plot tool's dialog with a file name typed with the keys into the link
// field and taken by Apply: a name without a folder is the file beside the
// page's document, never one in the folder the program runs in, and a folder
// so named is refused by name before anything opens it, as a name the "..."
// button's dialog gives would be.
TEST_F(PlotWindowTest, ATypedPlotNameIsReadBesideTheDocumentAndAFolderIsRefusedByName)
{
    test::ScopedInteractiveResponder rec;
    start({});
    const QString docs = dir.filePath(QStringLiteral("docs"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(docs + QStringLiteral("/folder.gm6")));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::copy(plot, docs + QStringLiteral("/blue.gm6")));
    const QString doc = docs + QStringLiteral("/page.qw6");
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    const QString keepFolder = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    struct Case {
        const char* typed;
        bool placed;
    };
    const Case cases[] = {{"blue.gm6", true}, {"folder.gm6", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        rec.messages.clear();
        const int before = page().Objects.Count();
        QTest::mouseClick(window->ToolButton(qw::taGeomira), Qt::LeftButton);
        QString shownAfter;
        test::WhenModalOpens<qw::TGeomiraFrm>([&](qw::TGeomiraFrm* d) {
            QTest::mouseClick(d->LinkRb, Qt::LeftButton, {}, QPoint(4, d->LinkRb->height() / 2));
            QLineEdit* field = d->PfwFilenameEd;
            QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            Click(d->ApplyBtn);
            shownAfter = field->text();
            Click(d->CloseBtn);
        });
        drag(100, 100, 300, 300);
        QApplication::processEvents();
        const QString full = docs + QLatin1Char('/') + QString::fromLatin1(c.typed);
        if (c.placed) {
            EXPECT_TRUE(rec.messages.empty()) << rec.messages.front().text.toStdString();
            ASSERT_EQ(page().Objects.Count(), before + 1);
            auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(before));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->PlotName, full);
            EXPECT_FALSE(o->Embedded);
        } else {
            ASSERT_EQ(rec.messages.size(), 1u);
            const QString m = rec.messages.front().text;
            EXPECT_TRUE(m.contains(QDir::toNativeSeparators(full))) << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("Nothing was read."))) << m.toStdString();
            EXPECT_EQ(page().Objects.Count(), before);
        }
        EXPECT_EQ(shownAfter, full);
    }
    QDir::setCurrent(keepFolder);
}

// The "..." button of the plot tool's dialog opens its file dialog beside
// the page's document, where a name typed into the field lies: a plot file
// chosen there by its name alone is the document's, never one of the same
// name in the folder the program runs in.
TEST_F(PlotWindowTest, TheFileDialogOfThePlotToolStartsBesideTheDocument)
{
    test::ScopedInteractiveResponder rec;
    start({});
    const QString docs = dir.filePath(QStringLiteral("docs"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(docs));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::copy(plot, docs + QStringLiteral("/blue.gm6")));
    ASSERT_TRUE(RedPlot(100, 50).save(elsewhere + QStringLiteral("/blue.gm6"))); // the decoy
    const QString doc = docs + QStringLiteral("/page.qw6");
    window->Dialogs.SaveDocument = [&](QWidget*) { return doc; };
    ASSERT_TRUE(window->SaveAs1Click());
    const QString keepFolder = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    QString startedIn;
    bool chosen = false;
    QTest::mouseClick(window->ToolButton(qw::taGeomira), Qt::LeftButton);
    test::WhenModalOpens<qw::TGeomiraFrm>([&](qw::TGeomiraFrm* d) {
        QTest::mouseClick(d->LinkRb, Qt::LeftButton, {}, QPoint(4, d->LinkRb->height() / 2));
        QToolButton* browse = nullptr;
        for (QToolButton* b : d->findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("..."))
                browse = b;
        ASSERT_NE(browse, nullptr);
        test::WhenModalOpens<QFileDialog>([&](QFileDialog* f) {
            startedIn = f->directory().absolutePath();
            chosen = test::ChooseInFileDialog(f, QString(), QStringLiteral("blue.gm6"));
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        Click(d->CloseBtn);
    });
    drag(100, 100, 300, 300);
    QApplication::processEvents();
    test::DropPendingModalActions();
    QDir::setCurrent(keepFolder);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(startedIn.toStdString(), QDir(docs).absolutePath().toStdString());
    EXPECT_TRUE(rec.messages.empty()) << rec.messages.front().text.toStdString();
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* o = dynamic_cast<qw::TQWGeomira*>(page().Objects.GetItem(0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->PlotName.toStdString(), (docs + QStringLiteral("/blue.gm6")).toStdString());
}
