// Undo gives back the page it took: for every command of the page window
// that takes an undo snapshot, the page saved after the command and an Undo
// is the page saved before the command, byte for byte.
#include "PageFixtures.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWReportFrm.h"
#include "support/PaintBoxInput.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

using namespace qw;

namespace {

// Fixture for the commands below. SetUp writes base.qw6, the page each command starts from, and
// wide.qw6 for the append, then starts the window. The helpers take page units and turn them into
// paint-box pixels through Device, so a command's coordinates can be compared directly with the
// bounds of the shapes.
struct UndoCommandsTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        pagetest::UseBuildLibraries();
        plat::SetResponder(&user);
        // Yes is given to every question a command asks, such as the one before a layer holding
        // objects is deleted; a No there would leave the page unchanged.
        user.answer = plat::ansYes;
        // The page every command starts from: four shapes on two layers.
        TQWPage p;
        p.Clear();
        pagetest::BuildFourShapes(p, true);
        ASSERT_TRUE(p.SaveToFile(path("base.qw6")));
        // A landscape page to append.
        TQWPage other;
        other.Clear();
        other.Layers.Add(QStringLiteral("Other"), 3, true);
        pagetest::AddRect(other, 3, TRect{50, 50, 250, 150});
        // The sheet's measures come from the shared DrawDefaults, so they are swapped for this one
        // save and put back before the window starts, which would otherwise begin with landscape
        // defaults.
        const TPageSettings keep = DrawDefaults().Page;
        DrawDefaults().Page = TPageSettings{300, 300, 3300, 2550, 75, 75, 3225, 2475};
        ASSERT_TRUE(other.SaveToFile(path("wide.qw6")));
        DrawDefaults().Page = keep;
        window = StartPagenfold({});
        ASSERT_TRUE(window);
        window->resize(900, 700);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (window) {
            // Closing a modified page asks whether to save it, so the mark is cleared first.
            window->SetModified(false);
            window->close();
        }
        window.reset();
        ClearObjectsClipboard();
        plat::SetResponder(nullptr);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    TQWPage& page() { return window->Page(); }
    QByteArray Saved(const char* name)
    {
        const QString file = path(name);
        // The names are used again for each command; with the old file gone, a save that fails
        // gives empty bytes here and not those of the command before.
        QFile::remove(file);
        EXPECT_TRUE(page().SaveToFile(file));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Selects the page's object `index` alone (the commands that order
    // objects work on the active layer's: objects 2 and 3, after an open).
    void Select(int index)
    {
        page().Selection.UnselectAll();
        TQWGObject* o = page().Objects.GetItem(index);
        // The object's own flag and the page's Selection list both record a selection, and the two
        // must be set together.
        o->SetSelected(true);
        page().Selection.Add(o);
        window->RedrawPage();
    }
    QPoint Device(TPoint p) { return QPoint(window->ScreenDraw().XToDevice(p.x), window->ScreenDraw().YToDevice(p.y)); }
    // A click (press and release) at a page point, after the double-click
    // time of an earlier one unless `quick`.
    void ClickAt(TPoint p, bool quick = false)
    {
        if (!quick)
            test::PaintBoxPause();
        const QPoint d = Device(p);
        test::PaintBoxMouse(*window, QEvent::MouseButtonPress, d.x(), d.y());
        test::PaintBoxMouse(*window, QEvent::MouseButtonRelease, d.x(), d.y());
    }
    void DragFrom(TPoint a, TPoint b)
    {
        const QPoint p = Device(a), q = Device(b);
        test::PaintBoxDrag(*window, p.x(), p.y(), q.x(), q.y());
    }
    void Tool(int action) { window->ActionClick(action); }
    void DrawPoly(int tool)
    {
        // Each side is dragged; a click where the last point is ends it.
        Tool(tool);
        // The second side starts where the first ended, so the shape has the points (1000, 1000),
        // (1300, 1050) and (1200, 1400) when the click ends it.
        DragFrom({1000, 1000}, {1300, 1050});
        DragFrom({1300, 1050}, {1200, 1400});
        ClickAt({1200, 1400});
    }

    QTemporaryDir dir;
    test::RecordingResponder user;
    std::unique_ptr<TQWReportFrm> window;
};

} // namespace

TEST_F(UndoCommandsTest, EveryCommandThatTakesASnapshotIsUndoneToTheSameFile)
{
    // The pauses between clicks wait out this interval, so a short one keeps the many mouse steps
    // quick. It must be set before the first click.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(40);
    struct Command {
        const char* name;
        std::function<void(UndoCommandsTest&)> run;
    };
    // A command belongs here if it takes a snapshot and also changes the saved file, so each picks
    // an object it can really alter: object 3 goes back behind 2, and object 2 comes forward over
    // 3. The lambdas capture nothing and get the fixture as their argument.
    const Command commands[] = {
        {"draw a rectangle", [](UndoCommandsTest& t) { t.Tool(taRectangle); t.DragFrom({1000, 1000}, {1400, 1300}); }},
        {"draw a line", [](UndoCommandsTest& t) { t.Tool(taLine); t.DragFrom({1000, 1000}, {1400, 1300}); }},
        {"draw a polyline", [](UndoCommandsTest& t) { t.DrawPoly(taPolyline); }},
        {"draw a polygon", [](UndoCommandsTest& t) { t.DrawPoly(taPolygon); }},
        {"move by dragging",
         [](UndoCommandsTest& t) {
             t.Select(0);
             t.Tool(taSelect);
             t.DragFrom({200, 200}, {500, 400});
         }},
        {"move with an arrow key",
         [](UndoCommandsTest& t) {
             t.Select(0);
             t.window->FormKeyDown(Qt::Key_Right);
         }},
        {"rename a layer", [](UndoCommandsTest& t) { t.window->RenameLayer(0, QStringLiteral("Renamed")); }},
        {"move a layer", [](UndoCommandsTest& t) { t.window->MoveLayer(0, 1); }},
        {"delete a layer",
         [](UndoCommandsTest& t) {
             t.window->ActivateLayer(1);
             t.window->DeleteLayerClick();
         }},
        {"send to back",
         [](UndoCommandsTest& t) {
             t.Select(3);
             t.window->SendtoBack3Click(false);
         }},
        {"bring to front",
         [](UndoCommandsTest& t) {
             t.Select(2);
             t.window->SendtoBack3Click(true);
         }},
        {"change layer",
         [](UndoCommandsTest& t) {
             t.window->Dialogs.SelectLayer = [](const QStringList&, int) { return 1; };
             t.Select(0);
             t.window->ChangeLayer1Click();
         }},
        {"cut",
         [](UndoCommandsTest& t) {
             t.Select(1);
             t.window->Cut1Click();
         }},
        {"paste",
         [](UndoCommandsTest& t) {
             t.Select(1);
             // Copying first fills the clipboard within this entry, so the paste does not depend
             // on what the cut above left there.
             t.window->Copy1Click();
             t.window->Paste1Click();
         }},
        {"delete",
         [](UndoCommandsTest& t) {
             t.Select(1);
             t.window->Delete1Click();
         }},
        {"one step forward",
         [](UndoCommandsTest& t) {
             t.Select(2);
             t.window->MoveObjectPosition(true, false);
         }},
        {"one step back",
         [](UndoCommandsTest& t) {
             t.Select(3);
             t.window->MoveObjectPosition(false, false);
         }},
        {"page setup",
         [](UndoCommandsTest& t) {
             t.window->Dialogs.PageSetup = [](int& xRes, int& yRes, int& left, int& top, int& width, int& height,
                                              int& printWidth, int& printHeight, int&) {
                 // Swapping both pairs turns the sheet and its printable area on their side; the
                 // other values go back as they were offered.
                 std::swap(width, height);
                 std::swap(printWidth, printHeight);
                 (void)xRes, (void)yRes, (void)left, (void)top;
                 return true;
             };
             t.window->PrintSetup1Click();
         }},
        {"append a landscape page", [](UndoCommandsTest& t) { t.window->ReadDocument(t.path("wide.qw6"), true); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        window->Dialogs = TQWReportDialogs{};
        pagetest::ResetDefaults();
        ASSERT_TRUE(window->ReadDocument(path("base.qw6"), false));
        window->Undo().Clear();
        window->ActionClick(taSelect);
        window->RedrawPage();
        // The reference is a fresh save by this window and not base.qw6 itself, so that both sides
        // of the comparison are written the same way.
        const QByteArray before = Saved("before.qw6");
        const int snapshots = window->Undo().Count();
        c.run(*this);
        QApplication::processEvents();
        // These two checks keep the last one meaningful: a command that did nothing would also end
        // with a file equal to the first. A failure here ends the whole test, while a difference
        // after Undo lets the later commands still run.
        ASSERT_GT(window->Undo().Count(), snapshots) << "the command took no snapshot";
        ASSERT_NE(Saved("changed.qw6"), before) << "the command changed nothing";
        // Undo as often as the command took snapshots.
        while (window->Undo().Count() > snapshots)
            window->Undo1Click();
        EXPECT_EQ(Saved("after.qw6"), before);
    }
}
