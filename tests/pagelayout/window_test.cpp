// The page window as a user works it: started as the program starts it,
// driven with mouse events on the paint box, the menus' actions and the keys.
#include "PageFixtures.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/RasterOptionsFrm.h"
#include "pagelayout/RasterTools.h"
#include "pagelayout/WorldOptionsFrm.h"
#include "support/ModalDriver.h"
#include "support/PaintBoxInput.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "pagelayout/QWTricks.h"
#include "foundation/ui/Rulers.h"
#include "platform/Registry.h"
#include "platform/Printers.h"
#include "support/FileBytes.h"
#include "support/PdfInfo.h"
#include "support/RecordingResponder.h"
#include "foundation/ui/NumberFields.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QThread>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace qw;

namespace {

// A user at the window: mouse events on the paint box, clicks on actions.
struct WindowTest : ::testing::Test {
    void SetUp() override
    {
        // The defaults, libraries and responder are in place before the window starts, because the
        // start already reads settings and may give messages, which the tests expect to find in
        // rec.
        pagetest::ResetDefaults();
        pagetest::UseBuildLibraries();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(40);
        plat::SetResponder(&rec);
        window = StartPagenfold({});
        ASSERT_TRUE(window);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes while rec is still installed, so a message it gives on the way out has a
        // receiver. The responder is then taken out before rec dies with the fixture, and the
        // clipboard, which is shared by the whole process, is emptied for the next test.
        window.reset();
        plat::SetResponder(nullptr);
        ClearObjectsClipboard();
    }

    // Sends one bare event at paint-box pixels, not page units, and without any wait. Tests use it
    // where two presses must come close enough to count as a double click.
    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        test::PaintBoxMouse(*window, type, x, y, b, mods);
    }
    // A press, moves in a few steps and a release, as a hand drags; later
    // presses wait out the double-click time.
    void drag(int x0, int y0, int x1, int y1, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        test::PaintBoxDrag(*window, x0, y0, x1, y1, mods);
    }
    // A drag of no length, so it shares the drag's spacing from earlier presses; two calls in a
    // row are two single clicks.
    void click(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier) { drag(x, y, x, y, mods); }
    void trigger(const char* name)
    {
        // A failed ASSERT leaves just this helper: the null action is not triggered, the failure
        // is recorded, and the calling test goes on.
        QAction* a = window->ActionNamed(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    // Clicks the real button, so the state matters: a click on the tool that is already active
    // returns to selection instead of choosing it again.
    void tool(int action) { window->ToolButton(action)->click(); }
    void key(int k, bool press = true)
    {
        // The event is delivered directly to the paint box, so no keyboard focus is needed and its
        // effect is there on return. One call sends a press or a release, not both.
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(window->PaintBox(), &e);
    }
    // Page units of a paint-box pixel at the current zoom (96 ppi).
    int L(int p) const { return window->ScreenDraw().ToLogical(p); }
    // Looks the page up through the current window, so it is right after a restart too. Pointers
    // to objects are another matter: the tests fetch them again after an Undo or a restart.
    TQWPage& page() { return window->Page(); }
    QTemporaryDir dir;
    test::RecordingResponder rec;
    std::unique_ptr<TQWReportFrm> window;
};

// Joins the recorded texts into a list, both for comparing whole message sequences and for showing
// what was said when a check fails.
QStringList Texts(const std::vector<plat::Message>& ms)
{
    QStringList t;
    for (const plat::Message& m : ms)
        t << m.text;
    return t;
}

} // namespace

TEST_F(WindowTest, StartsWithItsMenusToolsRulersLayerAndStatusBar)
{
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pagenfold14 ") + gVersionText());
    for (const char* m : {"File1", "Edit1", "View1", "Tools1", "Help1"})
        EXPECT_TRUE(window->MenuNamed(QString::fromLatin1(m))) << m;
    struct Hint {
        int action;
        const char* hint;
    };
    // The loop ties each action to its button by the tool tip, so two buttons wired to each
    // other's action would be noticed.
    for (const Hint& h : {Hint{taSelect, "Selection Tool"}, Hint{taZoom, "Zoom Tool"}, Hint{taSymbol, "Point Tool"},
                          Hint{taLine, "Line Tool"}, Hint{taPolyline, "Polyline Tool"},
                          Hint{taPolygon, "Polygon Tool"}, Hint{taRectangle, "Rectangle Tool"},
                          Hint{taText, "Simple Text Tool"}, Hint{taTextBlock, "Multiline Text Tool"},
                          Hint{taGeomira, "Geomira (GM6) Tool"}, Hint{taRaster, "Raster (Bitmap) Tool"},
                          Hint{taPatternLegend, "Pattern Legend"}, Hint{taSymbolLegend, "Symbol Legend"},
                          Hint{taColorLegend, "Color Legend"}, Hint{taScaleBar, "Scalebar Tool"}}) {
        QToolButton* b = window->ToolButton(h.action);
        ASSERT_TRUE(b) << h.hint;
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(h.hint));
    }
    EXPECT_TRUE(window->ToolButton(taSelect)->isChecked());
    ASSERT_EQ(window->LayerList()->topLevelItemCount(), 1);
    EXPECT_EQ(window->LayerList()->topLevelItem(0)->text(0), QStringLiteral("Layer 1"));
    EXPECT_EQ(window->LayerList()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(window->ActiveLayer(), 0);
    EXPECT_TRUE(window->TopRuler()->isVisible());
    EXPECT_TRUE(window->LeftRuler()->isVisible());
    // The status fields are told by index: 2 is the zoom, 3 the snap state and 4 the modified
    // mark, which is empty for an unchanged page. Fields 0 and 1 show the pointer's place in
    // pixels and in the page's units.
    EXPECT_EQ(window->StatusText(2), QStringLiteral("100%"));
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Snap OFF"));
    EXPECT_EQ(window->StatusText(4), QString());
    // The Letter sheet at 96 screen pixels per inch.
    EXPECT_EQ(window->PaintBox()->size(), QSize(816, 1056));
    // A first start shows no message.
    EXPECT_TRUE(rec.messages.empty()) << Texts(rec.messages).join(QLatin1Char('|')).toStdString();
    // The item is hidden from the menu, but its action exists and can be triggered by name, as the
    // export test does.
    EXPECT_FALSE(window->ActionNamed(QStringLiteral("WindowsMetafile1"))->isVisible());
}

TEST_F(WindowTest, UserDrawsMovesUndoesAndSavesThreeShapes)
{
    tool(taRectangle);
    drag(100, 100, 200, 150);
    tool(taLine);
    drag(100, 250, 300, 250);
    tool(taPolygon);
    drag(300, 100, 400, 100);
    // A polygon is drawn one side per drag, each starting at the end of the last, which gives the
    // corners (300, 100), (400, 100) and (350, 200) in pixels.
    drag(400, 100, 350, 200);
    // A double click ends the polygon.
    test::PaintBoxPause();
    click(350, 200);
    // This press is sent bare, without the wait of a drag, so that it pairs with the click before
    // it as a double click.
    mouse(QEvent::MouseButtonPress, 350, 200);
    mouse(QEvent::MouseButtonRelease, 350, 200);
    EXPECT_EQ(window->Tool().GetAction(), taSelect);
    ASSERT_EQ(page().Objects.Count(), 3);
    EXPECT_EQ(window->StatusText(4), QStringLiteral("MODIFIED"));

    // Select the rectangle by its frame and move it by (48, 24) pixels.
    drag(100, 125, 148, 149);
    const TQWGObject* rect = page().Objects.GetItem(0);
    // Each edge is the drawn pixel plus the drag: 100 + 48 = 148 and 200 + 48 = 248 across, 100 +
    // 24 = 124 and 150 + 24 = 174 down, then turned into page units.
    EXPECT_EQ(rect->Bounds, (TRect{L(148), L(124), L(248), L(174)}));
    trigger("Undo1");
    // Three objects are still there, so one Undo took back just the move and not the drawing of
    // the polygon before it.
    ASSERT_EQ(page().Objects.Count(), 3);
    EXPECT_EQ(page().Objects.GetItem(0)->Bounds, (TRect{L(100), L(100), L(200), L(150)}));

    const QString file = dir.filePath(QStringLiteral("drawn.qw6"));
    // The page has no name yet, so this first Save asks the dialog, and the path it returns
    // becomes the document's name.
    window->Dialogs.SaveDocument = [file](QWidget*) { return file; };
    trigger("Save1");
    EXPECT_EQ(window->DocumentName(), file);
    EXPECT_EQ(window->StatusText(4), QString());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pagenfold14 ") + gVersionText() + QStringLiteral(" - ") + file);
    // Later saves write to the document without asking for a name.
    int asked = 0;
    window->Dialogs.SaveDocument = [&asked](QWidget*) {
        ++asked;
        return QString();
    };
    // Marked as changed by hand, so the second Save has a reason to write; the counter shows
    // whether the dialog was asked again.
    window->SetModified(true);
    trigger("Save1");
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(window->Modified());

    // The saved file read back by the page-document tool.
    QProcess tool;
    // A separate program reads the file, so the check does not depend on anything this process
    // still holds in memory.
    tool.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc"), {file});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("objects 3\n"))) << out.toStdString();
    // The tool prints the layer by its Id, not by its position in the list, so the expected text
    // takes the Id from the page.
    EXPECT_TRUE(out.contains(QStringLiteral("type=4 (rectangle) layer=%1 bounds=(%2,%3,%4,%5)")
                                 .arg(page().Layers.Nodes[0].Id)
                                 .arg(L(100))
                                 .arg(L(100))
                                 .arg(L(200))
                                 .arg(L(150))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("type=1 (line)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("points=2 [%1,%2 %3,%4]").arg(L(100)).arg(L(250)).arg(L(300)).arg(L(250))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("type=3 (polygon)"))) << out.toStdString();
    // Three points and not four or five: the double click that ended the polygon at its last
    // corner added none of its own.
    EXPECT_TRUE(out.contains(
        QStringLiteral("points=3 [%1,%2 %3,%4 %5,%6]").arg(L(300)).arg(L(100)).arg(L(400)).arg(L(100)).arg(L(350)).arg(L(200))))
        << out.toStdString();
}

TEST_F(WindowTest, MissingLibrariesAreNamedAtStart)
{
    // The window from SetUp goes first and its messages are cleared, so that what is counted below
    // comes from the second start alone.
    window.reset();
    rec.messages.clear();
    plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
    const QString gone = dir.filePath(QStringLiteral("gone.pat"));
    // The path lies in the test's temporary folder, where no such file was ever written, so the
    // start finds a named library that does not exist.
    reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"), gone);
    window = StartPagenfold({});
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("The following program files cannot be found\r\n\r\n'") + gone +
                                         QStringLiteral("'"));
}

TEST_F(WindowTest, CreationToolsWithoutDragging)
{
    // A click with the rectangle tool makes a 96 x 96 rectangle at the click;
    // a click with the line tool a line 50 page units either side.
    tool(taRectangle);
    click(200, 200);
    ASSERT_EQ(page().Objects.Count(), 1);
    const TRect r = page().Objects.GetItem(0)->Bounds;
    // The size is 96 page units whatever the pixel scale, while the corner is the clicked pixel
    // turned into page units: L(200), not 200.
    EXPECT_EQ(r.width(), 96);
    EXPECT_EQ(r.height(), 96);
    EXPECT_EQ(r.left, L(200));
    tool(taLine);
    click(300, 300);
    ASSERT_EQ(page().Objects.Count(), 2);
    auto* line = dynamic_cast<TQWLine*>(page().Objects.GetItem(1));
    ASSERT_TRUE(line);
    // The clicked point is the middle of the line, which runs diagonally from 50 units left and
    // above to 50 units right and below.
    EXPECT_EQ(line->Vertex(0), (TPoint{L(300) - 50, L(300) - 50}));
    EXPECT_EQ(line->Vertex(1), (TPoint{L(300) + 50, L(300) + 50}));
    // Each creation returns to the selection tool.
    EXPECT_EQ(window->Tool().GetAction(), taSelect);
    EXPECT_TRUE(window->ToolButton(taSelect)->isChecked());
    EXPECT_FALSE(window->ToolButton(taLine)->isChecked());
}

TEST_F(WindowTest, SelectionByClickShiftAndRubberBand)
{
    pagetest::AddRect(page(), page().Layers.Nodes[0].Id, TRect{100, 100, 200, 200});
    pagetest::AddRect(page(), page().Layers.Nodes[0].Id, TRect{400, 100, 500, 200});
    pagetest::AddRect(page(), page().Layers.Nodes[0].Id, TRect{100, 400, 200, 500});
    window->RedrawPage();
    // Page units to pixels at 100% zoom: 100 units and 96 pixels are both an inch. The integer
    // division cuts off the rest, so 420 gives 403 and not 403.2.
    auto px = [](int v) { return v * 96 / 100; };
    // The point lies on the first rectangle's top edge, x 150 between 100 and 200 and y 100.
    click(px(150), px(100));
    EXPECT_EQ(page().Selection.Count(), 1);
    // With Shift the second rectangle joins the selection; the plain click on it that follows must
    // not reduce the selection to one.
    click(px(420), px(100), Qt::ShiftModifier);
    EXPECT_EQ(page().Selection.Count(), 2);
    click(px(420), px(100));
    EXPECT_EQ(page().Selection.Count(), 2) << "a click on a selected object keeps the selection";
    click(px(150), px(400));
    EXPECT_EQ(page().Selection.Count(), 1);
    EXPECT_EQ(page().Selection.GetItem(0), page().Objects.GetItem(2));
    // Rubber bands either way round select the same two objects.
    for (bool reverse : {false, true}) {
        click(700, 700); // empty place: nothing selected
        ASSERT_EQ(page().Selection.Count(), 0);
        // The band spans (50, 50) to (520, 220) in page units. It encloses the two upper
        // rectangles, which end at y 200, and stays clear of the third, which starts at 400.
        if (reverse)
            drag(px(520), px(220), px(50), px(50));
        else
            drag(px(50), px(50), px(520), px(220));
        EXPECT_EQ(page().Selection.Count(), 2) << reverse;
    }
}

TEST_F(WindowTest, ZoomKeepsTheModifiedMarkAndArrowsMoveOnePageUnitAtFourHundred)
{
    tool(taZoom);
    // The zoom tool doubles the scale at each click, from 100 to 200 here and to 400 below.
    click(100, 50);
    EXPECT_EQ(page().Zoom, 200);
    EXPECT_EQ(window->StatusText(2), QStringLiteral("200%"));
    EXPECT_EQ(window->StatusText(4), QString()) << "a zoom is no change";
    // The clicked pixel 100 lies at 200 once the scale has doubled, and the view scrolls to bring
    // it to the middle. A wide viewport would make the position negative, which is held at 0.
    EXPECT_EQ(window->Scroller()->HorizPos(), std::max(0, 200 - window->Scroller()->viewport()->width() / 2));

    TQWRectangle* r = pagetest::AddRect(page(), page().Layers.Nodes[0].Id, TRect{100, 100, 200, 200});
    r->SetSelected(true);
    page().Selection.Add(r);
    // The mark was clear at the first zoom and is set before the second, so the test sees both
    // that a zoom does not set it and that it does not clear it.
    window->SetModified(true);
    tool(taZoom);
    click(10, 10);
    EXPECT_EQ(page().Zoom, 400);
    EXPECT_EQ(window->StatusText(4), QStringLiteral("MODIFIED")) << "an earlier mark stays";
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    // At 400% one screen pixel is about a quarter of a page unit (100 / 384), yet each key press
    // moves the rectangle by one whole unit.
    EXPECT_EQ(r->Bounds, (TRect{101, 101, 201, 201}));
    key(Qt::Key_Left);
    key(Qt::Key_Up);
    EXPECT_EQ(r->Bounds, (TRect{100, 100, 200, 200}));
}

TEST_F(WindowTest, SnapStartsALineOnANearbyVertex)
{
    // Added straight to the page, past the window's tools, so the window has to be told to redraw
    // before it shows the line.
    auto* l = pagetest::AddShape<TQWLine>(page(), page().Layers.Nodes[0].Id, {{200, 200}, {400, 200}});
    Q_UNUSED(l);
    window->RedrawPage();
    // F2 switches the snap on; it is off at the start.
    key(Qt::Key_F2);
    EXPECT_TRUE(window->SnapOn());
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Snap ON"));
    tool(taLine);
    // 200 page units is 192 pixels; the press lands 5 pixels off.
    mouse(QEvent::MouseMove, 197, 195, Qt::NoButton);
    drag(197, 195, 300, 400);
    ASSERT_EQ(page().Objects.Count(), 2);
    auto* line = dynamic_cast<TQWLine*>(page().Objects.GetItem(1));
    ASSERT_TRUE(line);
    // Without the snap the line would start at the pressed pixel, (197, 195), which is about (205,
    // 203) in page units. It starts exactly on the other line's vertex instead.
    EXPECT_EQ(line->Vertex(0), (TPoint{200, 200}));
}

TEST_F(WindowTest, PolylineEndsOnDoubleClickNotOnRightButton)
{
    tool(taPolyline);
    drag(100, 100, 200, 100);
    drag(200, 100, 200, 200);
    mouse(QEvent::MouseButtonPress, 250, 250, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 250, 250, Qt::RightButton);
    // The action after taPolyline stands for a line being drawn. It is still current after the
    // right button, so the next drag goes on with the same line.
    EXPECT_EQ(window->Tool().GetAction(), taPolyline + 1);
    drag(200, 200, 300, 200);
    test::PaintBoxPause();
    // The pause before this parts the press from the last drag; the two bare press and release
    // pairs then follow without a wait and make the double click.
    mouse(QEvent::MouseButtonPress, 300, 200);
    mouse(QEvent::MouseButtonRelease, 300, 200);
    mouse(QEvent::MouseButtonPress, 300, 200);
    mouse(QEvent::MouseButtonRelease, 300, 200);
    EXPECT_EQ(window->Tool().GetAction(), taSelect);
    ASSERT_EQ(page().Objects.Count(), 1);
    // Polylines are held by the same class as plain lines and are told apart by TypeId.
    auto* pl = dynamic_cast<TQWLine*>(page().Objects.GetItem(0));
    ASSERT_TRUE(pl);
    EXPECT_EQ(pl->TypeId, qwPolyline);
    // The fourth vertex, index 3, is the end of the last drag. The count is checked as at least
    // four, so points added by the ending double click are allowed.
    EXPECT_GE(pl->VertexCount(), 4);
    EXPECT_EQ(pl->Vertex(3), (TPoint{L(300), L(200)}));
}

TEST_F(WindowTest, ToolsOfKindsNotYetAvailableSaySo)
{
    // Plot objects come with the plot library, which this window is started
    // without.
    for (int action : {taGeomira}) {
        rec.messages.clear();
        tool(action);
        // The click reports the missing kind and leaves the selection tool active, with the button
        // not pressed in, so a later drag on the page draws nothing of that kind.
        EXPECT_EQ(window->Tool().GetAction(), taSelect) << action;
        EXPECT_FALSE(window->ToolButton(action)->isChecked()) << action;
        ASSERT_EQ(rec.messages.size(), 1u) << action;
        EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("not available yet"))) << action;
    }
}

// The raster tools: a drag, then the kind's dialog, where the picture is
// chosen; Apply and Close keep the object on the active layer, selected.
// Closing without a picture frees it.
TEST_F(WindowTest, RasterToolsMakePicturesThroughTheirDialogs)
{
    const QString pic = dir.filePath(QStringLiteral("core.png"));
    ASSERT_TRUE(QImage(20, 10, QImage::Format_RGB32).save(pic));
    const QString world = dir.filePath(QStringLiteral("core.pgw"));
    // The six lines of a world file: a pixel is 2 map units wide, two rotation terms of 0, a pixel
    // height of -2 as rows run downwards, and the map position (1000, 5000) of the first pixel.
    testsupport::WriteBytes(world, "2\n0\n0\n-2\n1000\n5000\n");
    const int activeId = page().Layers.Nodes[0].Id;

    QString caption;
    // Set up before the drag, because the dialog is modal: the drag does not return until the
    // dialog closes, so nothing after it could operate the dialog.
    test::WhenModalOpens<TRasterOptionsFrm>([&caption, pic](TRasterOptionsFrm* d) {
        caption = d->windowTitle();
        d->Link->setChecked(true);
        d->Stretch->setChecked(true);
        d->FileEdit->setText(pic);
        // Apply takes the settings over into the object and Close ends the dialog. The order
        // matters, as the next case shows with Close alone.
        d->ApplyButton->click();
        d->CloseButton->click();
    });
    tool(taRaster);
    drag(100, 100, 300, 250);
    EXPECT_EQ(caption, QStringLiteral("Raster Options"));
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* r = dynamic_cast<TQWRaster*>(page().Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->TypeId, qwRaster);
    EXPECT_EQ(r->PictureName, pic);
    // Link chosen means the picture is not embedded and keeps its own path, and Stretch chosen
    // means its proportions are not kept, so EqualScale is false.
    EXPECT_FALSE(r->Embedded);
    EXPECT_FALSE(r->EqualScale);
    EXPECT_EQ(r->LayerId, activeId);
    EXPECT_EQ(r->Bounds, (TRect{L(100), L(100), L(300), L(250)}));
    EXPECT_TRUE(r->Selected);
    EXPECT_EQ(window->Tool().GetAction(), taSelect);
    // OK made the settings the defaults of the next raster.
    EXPECT_FALSE(DrawDefaults().RasterEqualScale);

    // Closed without a picture: nothing is added.
    test::WhenModalOpens<TRasterOptionsFrm>([](TRasterOptionsFrm* d) { d->CloseButton->click(); });
    tool(taRaster);
    drag(400, 100, 500, 200);
    // The count stays at one: the object made by the drag did not outlive a dialog closed before
    // Apply.
    EXPECT_EQ(page().Objects.Count(), 1);

    test::WhenModalOpens<TWorldOptionsFrm>([&caption, pic, world](TWorldOptionsFrm* d) {
        caption = d->windowTitle();
        d->Link->setChecked(true);
        d->PictureEdit->setText(pic);
        d->WorldEdit->setText(world);
        d->ScaleEdit->setValue(500);
        d->ApplyButton->click();
        // The Cancel button closes the dialog here after Apply, and the object with its applied
        // settings stays on the page.
        d->CancelButton->click();
    });
    tool(taWorldRaster);
    drag(100, 300, 200, 400);
    EXPECT_EQ(caption, QStringLiteral("World Options"));
    ASSERT_EQ(page().Objects.Count(), 2);
    auto* w = dynamic_cast<TQWWorldRaster*>(page().Objects.GetItem(1));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TypeId, qwWorldRaster);
    EXPECT_EQ(w->PictureName, pic);
    EXPECT_EQ(w->WorldName, world);
    EXPECT_DOUBLE_EQ(w->Scale, 500);
    EXPECT_EQ(w->LayerId, activeId);

    // Properties on the selected raster opens its dialog again; the margins
    // typed there are applied.
    page().Selection.UnselectAll();
    // The first raster is made the one selected object, since Properties works on the selection
    // and the world raster was the last one made.
    r->SetSelected(true);
    page().Selection.Add(r);
    test::WhenModalOpens<TRasterOptionsFrm>([&caption](TRasterOptionsFrm* d) {
        // The file field is read before anything is typed, which shows that the dialog was filled
        // from the object.
        caption = d->windowTitle() + QLatin1Char('|') + d->FileEdit->text();
        d->HorzEdit->setValue(0.5);
        d->Pages->setCurrentIndex(1); // "Outline": the window's pen frame
        d->Outline->LineStyleCmb->setCurrentIndex(plat::psDash);
        d->ApplyButton->click();
        d->CloseButton->click();
    });
    window->Properties1Click();
    EXPECT_EQ(caption, QStringLiteral("Raster Options|") + pic);
    // Read through the pointer held since the drag: the dialog changes the same object in place
    // and does not put a new one on the page.
    EXPECT_DOUBLE_EQ(r->HMargin, 0.5);
    EXPECT_EQ(r->Pen.style, plat::psDash);
    EXPECT_TRUE(rec.messages.empty()) << Texts(rec.messages).join(QLatin1Char('|')).toStdString();

    // Escape and a second click on the active tool return to selection.
    tool(taLine);
    // The first click chose the line tool, and the second click on the same button gives it up
    // again.
    EXPECT_EQ(window->Tool().GetAction(), taLine);
    tool(taLine);
    EXPECT_EQ(window->Tool().GetAction(), taSelect);
    tool(taRectangle);
    // The false sends a key release: that is the half of the Escape key that ends the tool.
    key(Qt::Key_Escape, false);
    EXPECT_EQ(window->Tool().GetAction(), taSelect);
}

TEST_F(WindowTest, DeletingALayerAsksWithItsNameAndCountThenClosingAsksToSave)
{
    const int id = page().Layers.Nodes[0].Id;
    pagetest::AddRect(page(), id, TRect{100, 100, 200, 200});
    pagetest::AddRect(page(), id, TRect{300, 100, 400, 200});
    // The first answer is No, to show that declining leaves objects, layer and modified mark as
    // they were; only then is the same command confirmed.
    rec.answer = plat::ansNo;
    trigger("DeleteLayer1");
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text,
              QStringLiteral("Deleting layer Layer 1 will also delete 2 item(s) in this layer.\r\n\r\nDo you want to continue?"));
    EXPECT_EQ(page().Objects.Count(), 2) << "declined: nothing changes";
    EXPECT_FALSE(window->Modified());

    rec.answer = plat::ansYes;
    trigger("DeleteLayer1");
    EXPECT_EQ(page().Objects.Count(), 0);
    EXPECT_EQ(page().Layers.Count(), 0);
    // -1 is the active layer's index when the page has no layers left.
    EXPECT_EQ(window->ActiveLayer(), -1);
    EXPECT_TRUE(window->Modified());

    rec.messages.clear();
    rec.answer = plat::ansCancel;
    // Cancel keeps the window open, and close returns false. The window is still needed for the
    // empty layer below.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("Do you want to save the current changes?"));

    // An empty layer goes without a question.
    window->NewLayer();
    // Cleared so that an empty list after the command really means that it asked nothing.
    rec.messages.clear();
    trigger("DeleteLayer1");
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(page().Layers.Count(), 0);
}

TEST_F(WindowTest, LayerCommands)
{
    const int a = page().Layers.Nodes[0].Id;
    window->NewLayer();
    const int b = page().Layers.Nodes[1].Id;
    EXPECT_NE(a, b);
    EXPECT_EQ(window->LayerList()->topLevelItem(1)->text(0), QStringLiteral("Layer 2"));
    EXPECT_EQ(window->ActiveLayer(), 1);
    // The layers' objects are put in alternately, a, b, b, a, so a command that took a run of
    // neighbours instead of looking at the layer would be noticed.
    TQWRectangle* a1 = pagetest::AddRect(page(), a, TRect{100, 100, 200, 200});
    TQWRectangle* b1 = pagetest::AddRect(page(), b, TRect{300, 100, 400, 200});
    TQWRectangle* b2 = pagetest::AddRect(page(), b, TRect{500, 100, 600, 200});
    TQWRectangle* a2 = pagetest::AddRect(page(), a, TRect{700, 100, 800, 200});

    // Hiding a layer drops its objects from the selection; Select All skips
    // them, Select Layer Items takes them.
    trigger("SelectAll1");
    EXPECT_EQ(page().Selection.Count(), 4);
    window->LayerList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Of the four selected objects the two on layer b remain. The flag of a1 is checked as well,
    // as the list and the flag must agree.
    EXPECT_EQ(page().Selection.Count(), 2);
    EXPECT_FALSE(a1->Selected);
    window->LayerList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(page().Selection.Count(), 2) << "showing it again selects nothing";
    window->LayerList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    trigger("SelectAll1");
    EXPECT_EQ(page().Selection.Count(), 2);
    window->ActivateLayer(0);
    // Layer 0 is hidden at this moment, yet the command takes its two objects, unlike Select All
    // just before.
    trigger("SelectlayerItems1");
    EXPECT_EQ(page().Selection.Count(), 2);
    EXPECT_TRUE(a1->Selected && a2->Selected);

    // Delete removes only selected objects of visible layers.
    window->LayerList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    trigger("SelectAll1");
    window->LayerList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    // The flag alone is set, without an entry in the Selection list: Delete must go by the layer's
    // visibility even when an object on it claims to be selected.
    b1->Selected = true; // still marked, but on a hidden layer
    trigger("Delete1");
    EXPECT_EQ(page().Objects.Count(), 2);
    // What is left is b1 and b2 in their old order; a1 and a2 were selected on the visible layer
    // and are gone.
    EXPECT_EQ(page().Objects.GetItem(0), b1);
    EXPECT_EQ(page().Objects.GetItem(1), b2);
    EXPECT_TRUE(window->Modified());
}

TEST_F(WindowTest, BringToFrontFromTheLayerPopupKeepsTheOrder)
{
    const int id = page().Layers.Nodes[0].Id;
    TQWRectangle* o[4];
    for (int i = 0; i < 4; ++i)
        o[i] = pagetest::AddRect(page(), id, TRect{100 * i, 0, 100 * i + 50, 50});
    for (int i : {1, 2}) {
        // Objects 1 and 2 of the four are selected, neither at an end, so both commands below have
        // to move them.
        o[i]->Selected = true;
        page().Selection.Add(o[i]);
    }
    trigger("BringtoFront3");
    // The end of the list is the front. The selected pair goes behind 3 in the list but stays in
    // the order 1, 2, and 0 and 3 keep theirs.
    const std::vector<TQWGObject*> want{o[0], o[3], o[1], o[2]};
    EXPECT_EQ(page().Objects.Items(), want);
    trigger("SendtoBack3");
    // Sent to the back, the pair stands at the start, still as 1, 2 and not reversed, as it would
    // be if each were put first in turn.
    const std::vector<TQWGObject*> back{o[1], o[2], o[0], o[3]};
    EXPECT_EQ(page().Objects.Items(), back);
}

TEST_F(WindowTest, ChangeLayerPreselectsTheSharedLayerOnly)
{
    const int a = page().Layers.Nodes[0].Id;
    window->NewLayer();
    const int b = page().Layers.Nodes[1].Id;
    TQWRectangle* r1 = pagetest::AddRect(page(), a, TRect{0, 0, 50, 50});
    TQWRectangle* r2 = pagetest::AddRect(page(), b, TRect{100, 0, 150, 50});
    // -2 is neither a layer index nor the -1 for no common layer, so it would show that the dialog
    // was not asked at all.
    int pre = -2;
    QStringList shown;
    window->Dialogs.SelectLayer = [&](const QStringList& names, int p) {
        shown = names;
        // Records the layer offered and always chooses index 0, the first layer.
        pre = p;
        return 0;
    };
    for (TQWRectangle* r : {r1, r2}) {
        r->Selected = true;
        page().Selection.Add(r);
    }
    window->Edit1Click(); // the Edit menu opens
    trigger("ChangeLayer1");
    // The two objects are on different layers, so no layer is preselected.
    EXPECT_EQ(pre, -1);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Layer 1"), QStringLiteral("Layer 2")}));
    EXPECT_EQ(r2->LayerId, a);
    EXPECT_TRUE(window->Modified()) << "moving objects between layers is a change";
    // Both objects are on the first layer after the change, so opening the menu and asking again
    // offers index 0.
    window->Edit1Click();
    trigger("ChangeLayer1");
    EXPECT_EQ(pre, 0);
}

TEST_F(WindowTest, EditMenuEnablingAndClipboard)
{
    trigger("Undo1"); // nothing to undo: no harm
    // Opening the menu is what brings the items' enabled state up to date, so the test does it
    // again after every change of selection or clipboard that it checks.
    window->Edit1Click();
    for (const char* n : {"Cut1", "Copy1", "Delete1", "ChangeLayer1", "SendtoBack1", "BringtoFront1", "Paste1"})
        EXPECT_FALSE(window->ActionNamed(QString::fromLatin1(n))->isEnabled()) << n;
    const int id = page().Layers.Nodes[0].Id;
    TQWRectangle* r = pagetest::AddRect(page(), id, TRect{100, 100, 200, 200});
    pagetest::AddRect(page(), id, TRect{300, 100, 400, 200});
    r->Selected = true;
    page().Selection.Add(r);
    window->Edit1Click();
    for (const char* n : {"Cut1", "Copy1", "Delete1", "ChangeLayer1", "SendtoBack1", "BringtoFront1"})
        EXPECT_TRUE(window->ActionNamed(QString::fromLatin1(n))->isEnabled()) << n;
    trigger("SelectAll1");
    window->Edit1Click();
    // With every object selected there is nothing to bring them in front of. With one of two
    // selected the item was enabled.
    EXPECT_FALSE(window->ActionNamed(QStringLiteral("BringtoFront1"))->isEnabled());
    trigger("Copy1");
    window->Edit1Click();
    EXPECT_TRUE(window->ActionNamed(QStringLiteral("Paste1"))->isEnabled());
    EXPECT_FALSE(window->Modified());
    trigger("Paste1");
    // Two objects were copied and two are pasted: 2 + 2 = 4. Index 2 is the copy of the first
    // rectangle, which went from 100 to 120.
    EXPECT_EQ(page().Objects.Count(), 4);
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(page().Objects.GetItem(2)->Bounds, (TRect{120, 120, 220, 220})) << "pasted on its original moves by 20";
    trigger("Undo1");
    // One Undo takes back the whole paste, both objects at once.
    EXPECT_EQ(page().Objects.Count(), 2);
    trigger("SelectAll1");
    trigger("Cut1");
    EXPECT_EQ(page().Objects.Count(), 0);
    // Closing empties the clipboard.
    rec.answer = plat::ansNo;
    // No discards the changes, so the window closes without saving. The clipboard held the two cut
    // objects until then.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(ClipboardHasObjects());
}

TEST_F(WindowTest, OpenNewAndAppend)
{
    TQWPage other;
    pagetest::BuildFourShapes(other, true);
    const QString file = dir.filePath(QStringLiteral("four.qw6"));
    ASSERT_TRUE(other.SaveToFile(file));
    const QString bad = dir.filePath(QStringLiteral("bad.qw6"));
    // Bytes that no page document starts with, for the case of a file that exists but cannot be
    // read as a page.
    testsupport::WriteBytes(bad, QByteArray("not a page at all"));

    pagetest::AddRect(page(), page().Layers.Nodes[0].Id, TRect{0, 0, 10, 10});
    window->Dialogs.OpenDocument = [bad](QWidget*) { return bad; };
    rec.messages.clear();
    trigger("Open1");
    // The rectangle added above is still there, so the page is not emptied before the file has
    // proved readable.
    EXPECT_EQ(page().Objects.Count(), 1) << "a document that cannot be read leaves the page as it was";
    EXPECT_EQ(page().Layers.Count(), 1);
    ASSERT_EQ(rec.messages.size(), 1u) << "one message names the file and the reason";
    EXPECT_TRUE(rec.messages[0].text.startsWith(bad + QStringLiteral(" is not a valid Pagenfold file."))) << rec.messages[0].text.toStdString();
    rec.messages.clear();

    window->Dialogs.OpenDocument = [file](QWidget*) { return file; };
    trigger("Open1");
    EXPECT_EQ(page().Objects.Count(), 4);
    EXPECT_EQ(page().Layers.Count(), 2);
    // After an open the last layer is active: index 1 of the two.
    EXPECT_EQ(window->ActiveLayer(), 1);
    EXPECT_EQ(window->DocumentName(), file);
    // A newly opened document starts without snapshots, so Undo cannot lead back into the page
    // before it.
    EXPECT_EQ(window->Undo().Count(), 0);
    trigger("Append1");
    // Append asks the same dialog and gets the same file, so its four shapes come on top of the
    // four already there. The document keeps its name.
    EXPECT_EQ(page().Objects.Count(), 8);
    EXPECT_EQ(window->DocumentName(), file);

    window->SetModified(true);
    rec.answer = plat::ansNo;
    // The page is marked as changed and the answer is No, so New drops it and starts over with one
    // empty layer and the name UNKNOWN.
    trigger("New1");
    EXPECT_EQ(page().Objects.Count(), 0);
    EXPECT_EQ(page().Layers.Count(), 1);
    EXPECT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN"));
    EXPECT_FALSE(window->Modified());
}

TEST_F(WindowTest, ExportsThroughTheMenus)
{
    pagetest::BuildFourShapes(page(), true);
    window->RedrawPage();
    const QString emf = dir.filePath(QStringLiteral("page.emf"));
    window->Dialogs.SaveMetafile = [emf](QWidget*, const QString&, QString& file, bool& enhanced) {
        file = emf;
        enhanced = true;
        return true;
    };
    trigger("WindowsMetafile1");
    EXPECT_TRUE(QFile::exists(emf));
    const QString bmp = dir.filePath(QStringLiteral("page.bmp"));
    int askedFormat = 0, askedRes = 0;
    window->Dialogs.BitmapOptions = [&](QString& file, int& format, int& res) {
        // The values passed in are the ones the dialog would offer, so they are noted before being
        // overwritten: format 5 at 96 dots per inch.
        askedFormat = format;
        askedRes = res;
        file = bmp;
        res = 50;
        format = 6;
        return true;
    };
    trigger("Bitmap1");
    EXPECT_EQ(askedFormat, 5);
    EXPECT_EQ(askedRes, 96);
    const QImage picture(bmp);
    EXPECT_EQ(picture.size(), QSize(425, 550)); // 8.5 x 11 inches at 50 dpi

    // An export that cannot be made leaves an older file whole and says so.
    const QString png = dir.filePath(QStringLiteral("page.png"));
    testsupport::WriteBytes(png, QByteArray("older"));
    window->Dialogs.PngOptions = [&](QString& file, int&, bool&, bool&, plat::COLORREF&, int& res) {
        file = png;
        // At 100000 dots per inch the Letter sheet would need 850000 x 1100000 pixels, far more
        // than an image can hold, so the export has to fail.
        res = 100000;
        return true;
    };
    rec.messages.clear();
    // (The options dialog asks before the older file is replaced; its
    // answer here is the Yes.)
    trigger("PNG1");
    EXPECT_EQ(testsupport::ReadBytes(png), QByteArray("older"));
    ASSERT_EQ(rec.messages.size(), 1u); // why nothing was written
    EXPECT_EQ(rec.messages[0].kind, plat::MessageKind::Warning);
}

// The bitmap export writes the kind its file name asks for; a name of no
// picture kind gets the bitmap's extension.
TEST_F(WindowTest, BitmapExportWritesTheKindItsNameAsks)
{
    pagetest::BuildFourShapes(page(), true);
    window->RedrawPage();
    QString name;
    window->Dialogs.BitmapOptions = [&](QString& file, int& format, int& res) {
        file = name;
        res = 20;
        format = 6;
        return true;
    };
    // Each case gives the name typed, the name expected on disk and the first bytes of the kind of
    // file. Lengths are passed where a signature is not plain text; the TIFF one ends in a zero
    // byte, which would otherwise be cut off.
    const struct {
        const char* typed;
        const char* written;
        QByteArray magic;
    } cases[] = {
        {"page.png", "page.png", QByteArray("\x89PNG", 4)},
        {"page.JPG", "page.JPG", QByteArray("\xFF\xD8\xFF", 3)},
        {"page.tif", "page.tif", QByteArray("II*\0", 4)},
        {"page.bmp", "page.bmp", QByteArray("BM")},
        {"page.gif", "page.gif.bmp", QByteArray("BM")},
        {"page", "page.bmp", QByteArray("BM")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        name = dir.filePath(QLatin1String(c.typed));
        trigger("Bitmap1");
        const QString written = dir.filePath(QLatin1String(c.written));
        ASSERT_TRUE(QFile::exists(written));
        EXPECT_TRUE(testsupport::ReadBytes(written).startsWith(c.magic));
        EXPECT_EQ(ReadPictureFile(written).size(), QSize(170, 220)); // 8.5 x 11 inches at 20 dpi
    }
    // The name without a known picture kind is extended, not replaced: page.gif becomes
    // page.gif.bmp, and no file with the typed name is left.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("page.gif"))));
}

TEST_F(WindowTest, StartPathsOfTheCommandLine)
{
    window.reset();
    rec.messages.clear();
    const QString missing = dir.filePath(QStringLiteral("nothing.qw6"));
    window = StartPagenfold({missing});
    // The whole list is compared, so the order counts too: first the reason, then the remark on
    // the parameter.
    EXPECT_EQ(Texts(rec.messages),
              (QStringList{QStringLiteral("Error opening ") + missing + QStringLiteral("\r\nThe file doesn't exist."),
                           missing + QStringLiteral(" is not a valid command line parameter.")}));

    // A picture handed over by the log program is placed without a word.
    window.reset();
    rec.messages.clear();
    const QString bmp = dir.filePath(QStringLiteral("log page.bmp"));
    QImage(10, 10, QImage::Format_RGB32).save(bmp);
    window = StartPagenfold({bmp});
    EXPECT_TRUE(rec.messages.empty()) << Texts(rec.messages).join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(window->Page().Objects.Count(), 1);
    EXPECT_EQ(window->Page().Objects.GetItem(0)->TypeId, qwRaster);

    // A document opens but stays unnamed.
    window.reset();
    TQWPage other;
    pagetest::BuildFourShapes(other, true);
    const QString doc = dir.filePath(QStringLiteral("start.qw6"));
    ASSERT_TRUE(other.SaveToFile(doc));
    window = StartPagenfold({doc});
    EXPECT_EQ(window->Page().Objects.Count(), 4);
    // Compare this with Open from the menu, which takes over the file's name. A Save after such a
    // start would have to ask for one.
    EXPECT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN"));

    // A folder only becomes the current folder.
    window.reset();
    // The current folder belongs to the whole process. It is noted here and set back at the end,
    // so later tests do not run inside a temporary folder that is about to be removed.
    const QString before = QDir::currentPath();
    window = StartPagenfold({dir.path()});
    // Compared with the canonical path, because the system reports the current folder with
    // symbolic links resolved and the temporary folder may lie behind one.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(window->Page().Objects.Count(), 0);
    QDir::setCurrent(before);
}

TEST_F(WindowTest, WindowPlaceAndUnitsSurviveARestart)
{
    window->SetUnits(1);
    window->resize(700, 500);
    window->move(40, 30);
    rec.answer = plat::ansNo;
    // Place and units are kept when the window closes, so it must really close and not just be
    // destroyed; No answers the question about saving the page.
    ASSERT_TRUE(window->close());
    window.reset();
    // The defaults in memory are reset between the two windows, so the units found after the
    // restart must come from what was stored.
    pagetest::ResetDefaults();
    window = StartPagenfold({});
    EXPECT_EQ(window->Page().Units, 1);
    EXPECT_TRUE(window->ActionNamed(QStringLiteral("Centimeters1"))->isChecked());
    EXPECT_EQ(window->size(), QSize(700, 500));
    mouse(QEvent::MouseMove, 96, 192, Qt::NoButton);
    // Pixels (96, 192) are 1 and 2 inches at 96 pixels per inch, which is 2.54 and 5.08 in
    // centimetres.
    EXPECT_EQ(window->StatusText(0), QStringLiteral("96; 192"));
    EXPECT_EQ(window->StatusText(1), QStringLiteral("2.54; 5.08"));
}

TEST_F(WindowTest, PrintsAtTrueSizeOrAsksToRescaleALargerPage)
{
    pagetest::BuildFourShapes(page(), true);
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    // The printing goes into a PDF file, so the result can be read back without a printer.
    window->Dialogs.Print = [pdf](QWidget*, QPrinter& printer) {
        printer.setOutputFileName(pdf);
        return true;
    };
    // A Letter printer without margins: the 8 x 10.5 inch printable area fits.
    plat::UseStandInPrinter(QStringLiteral("Stand-in"),
                            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    trigger("Print1");
    EXPECT_TRUE(rec.messages.empty()) << Texts(rec.messages).join(QLatin1Char('|')).toStdString();
    const testsupport::PdfInfo info = testsupport::ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    // An A6 printer page is smaller: the user is asked, and Cancel prints
    // nothing.
    QFile::remove(pdf);
    // The first PDF was removed just before, so finding no file at the end proves that the
    // cancelled run wrote none.
    plat::UseStandInPrinter(QStringLiteral("Stand-in"),
                            QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    rec.answer = plat::ansCancel;
    trigger("Print1");
    plat::ResetPrinters();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("The design page is larger than the printer page.\r\n\r\nDo you want "
                                                   "to rescale to fit the page?"));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(WindowTest, PageSetupResizesThePage)
{
    int shownWidth = 0;
    const int sheetWidth = page().Sheet.width();
    window->Dialogs.PageSetup = [&](int& xRes, int& yRes, int& left, int& top, int& width, int& height, int& pw,
                                    int& ph, int& units) {
        shownWidth = width;
        // At 300 dots per inch the sheet of 1200 x 900 is 4 x 3 inches. On the screen that makes 4
        // x 96 = 384 by 3 x 96 = 288 pixels, the paint-box size checked at the end.
        xRes = yRes = 300;
        left = top = 30;
        width = 1200;
        height = 900;
        pw = 1140;
        ph = 840;
        units = 1;
        return true;
    };
    trigger("PrintSetup1");
    EXPECT_EQ(shownWidth, sheetWidth);
    EXPECT_EQ(page().Sheet, (TRect{0, 0, 1200, 900}));
    // The dialog gives the printable area as an origin and a size, while the page keeps its edges:
    // 30 + 1140 = 1170 and 30 + 840 = 870.
    EXPECT_EQ(page().Printable, (TRect{30, 30, 1170, 870}));
    EXPECT_EQ(page().Units, 1);
    EXPECT_EQ(window->PaintBox()->size(), QSize(384, 288));
}

TEST_F(WindowTest, ObjectsOfKindsNotYetAvailableShowTheirFrame)
{
    // CreateObject gives a TQWPendingObject for a kind that has no class of its own in this
    // program, so the object can still be kept and drawn.
    std::unique_ptr<TQWGObject> pending = CreateObject(page().Layers.Nodes[0].Id, qwGeomira);
    ASSERT_TRUE(dynamic_cast<TQWPendingObject*>(pending.get()));
    pending->Bounds = TRect{100, 100, 300, 200};
    // release hands the object over to the page, which owns it from here on.
    page().Objects.Add(pending.release());
    window->RedrawPage();
    QApplication::processEvents();
    const QImage shown = window->PaintBox()->grab().toImage();
    int grey = 0;
    // Row 96 and columns 96 to 288 are the top edge from 100 to 300 in page units. The frame is
    // dotted, so only part of these 193 pixels is grey, and more than 40 are asked for.
    for (int x = 96; x <= 288; ++x)
        grey += shown.pixel(x, 96) == qRgb(128, 128, 128);
    EXPECT_GT(grey, 40) << "a dotted frame along the top edge";
    // Selected with a click inside it.
    click(150, 150);
    EXPECT_EQ(page().Selection.Count(), 1);
}

// Records whether each message came while the test had the window draw or
// paint its page (the test marks those calls), as a user at the window
// would see boxes; the fixture's responder is back when it goes.
struct PaintWatchingResponder : test::RecordingResponder {
    // Installs itself and remembers the responder to put back. As a local of the test it goes
    // before TearDown runs, so the fixture's own order there still holds.
    explicit PaintWatchingResponder(plat::Responder* after) : after(after) { plat::SetResponder(this); }
    ~PaintWatchingResponder() override { plat::SetResponder(after); }
    plat::Answer ask(const plat::Message& m) override
    {
        (painting ? duringPaint : afterPaint) << m.text;
        // Recording and answering stay with the base class; only the moment of the message is
        // added here.
        return RecordingResponder::ask(m);
    }
    // Says that a user is at the window, which is the situation in which a message box could open
    // in the middle of a paint.
    bool interactive() const override { return true; }
    plat::Responder* after;
    // Set by the test around its drawing calls. The class cannot tell by itself that a paint is
    // going on.
    bool painting = false;
    QStringList duringPaint, afterPaint;
};

// A picture whose file is missing keeps its place with a red frame. The
// window draws it when it draws the page for a new size and paints it: no
// box opens meanwhile; the reason comes from the event loop after the
// paint, once however often the page is drawn again. Opened from the
// command line, the window draws the page before the program's event loop
// runs; the reason waits for the loop there too.
TEST_F(WindowTest, AMissingPictureIsNamedAfterThePaintOnce)
{
    const auto notFound = [](const QString& f) {
        return QStringLiteral("Error: The file \"") + f + QStringLiteral("\" cannot be found.");
    };
    const QString gone = dir.filePath(QStringLiteral("gone.png"));
    PaintWatchingResponder watch(&rec);
    watch.answer = plat::ansNo; // no search for the file
    auto* picture = new TQWRaster(page().Layers.Nodes[0].Id);
    picture->PictureName = picture->WorkingFile = gone;
    picture->SetBounds(TRect{100, 100, 300, 300});
    page().Objects.Add(picture); // not drawn yet
    const auto redInFrame = [&](const QImage& shown) {
        // The count covers the first four pixel columns of the picture's box, over its whole
        // height of about 192 pixels. One solid red column is enough for the 100 asked for, and
        // the valid test leaves out places beyond the grabbed image.
        const TRect r = window->ScreenDraw().RectToDevice(picture->Bounds);
        int red = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.left + 4; ++x)
                red += shown.valid(x, y) && shown.pixel(x, y) == qRgb(255, 0, 0);
        return red;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        watch.painting = true;
        // Each round changes the size, so the page is really drawn anew and not just copied to the
        // screen.
        window->resize(window->width() + 40, window->height() + 30);
        window->repaint();
        const QImage shown = window->PaintBox()->grab().toImage();
        watch.painting = false;
        EXPECT_GT(redInFrame(shown), 100) << "the missing picture's frame is drawn in this paint";
        EXPECT_TRUE(watch.duringPaint.isEmpty()) << watch.duringPaint.join(QLatin1Char('|')).toStdString();
        QApplication::processEvents();
        // afterPaint is not emptied between the rounds, so one entry after the third means that
        // the later drawings added none.
        EXPECT_EQ(watch.afterPaint, QStringList{notFound(gone)});
    }

    const QString alsoGone = dir.filePath(QStringLiteral("also gone.png"));
    {
        TQWPage other;
        other.Layers.Add(QStringLiteral("Base"), 1, true);
        auto* linked = new TQWRaster(1);
        linked->PictureName = linked->WorkingFile = alsoGone;
        linked->SetBounds(TRect{100, 100, 300, 300});
        // The picture is linked and its file never existed, so the page can be saved with the path
        // and meets the gap when it is read.
        other.Objects.Add(linked);
        ASSERT_TRUE(other.SaveToFile(dir.filePath(QStringLiteral("gone.qw6"))));
    }
    // The old window takes its page along, and with it the object behind picture; neither it nor
    // redInFrame is used after this.
    window.reset();
    watch.afterPaint.clear();
    window = StartPagenfold({dir.filePath(QStringLiteral("gone.qw6"))});
    ASSERT_EQ(page().Objects.Count(), 1);
    // Reading asks for the file; the drawing at start says nothing itself.
    ASSERT_EQ(watch.afterPaint.size(), 1);
    EXPECT_TRUE(watch.afterPaint[0].startsWith(QStringLiteral("The file [") + alsoGone + QStringLiteral("] can't be found.")))
        << watch.afterPaint[0].toStdString();
    QApplication::processEvents();
    // The first entry is compared with itself and was checked above, so this line is about the
    // second: the reason comes once the event loop runs, and just once.
    EXPECT_EQ(watch.afterPaint, (QStringList{watch.afterPaint.value(0), notFound(alsoGone)}));
    window->RedrawPage();
    QApplication::processEvents();
    EXPECT_EQ(watch.afterPaint.size(), 2);
}

TEST_F(WindowTest, UndoSnapshotsLiveInTheLocalDataFolderUntilClosing)
{
    EXPECT_TRUE(window->Undo().Folder.endsWith(QStringLiteral("/Kelvane/Pagenfold14/")));
    // The folder follows XDG_DATA_HOME, so the snapshots land wherever the test run points that
    // variable.
    EXPECT_TRUE(window->Undo().Folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    tool(taRectangle);
    drag(100, 100, 150, 150);
    // Drawing one shape takes one snapshot, from before the shape was there.
    ASSERT_EQ(window->Undo().Count(), 1);
    // Names holds file names without a path, and Folder ends with a slash, so the two can simply
    // be joined.
    const QString snapshot = window->Undo().Folder + window->Undo().Names.front();
    EXPECT_TRUE(QFile::exists(snapshot));
    rec.answer = plat::ansNo;
    ASSERT_TRUE(window->close());
    EXPECT_FALSE(QFile::exists(snapshot));
}

TEST_F(WindowTest, HandleDragResizesAndThePopupActsOnTheObjectHit)
{
    const int id = page().Layers.Nodes[0].Id;
    TQWRectangle* a = pagetest::AddRect(page(), id, TRect{100, 100, 200, 200});
    TQWRectangle* b = pagetest::AddRect(page(), id, TRect{400, 100, 500, 200});
    window->RedrawPage();
    // Pixel (144, 120) is (150, 125) in page units, in the middle of the rectangle's width. A
    // press on a handle would start a resize instead of a selection.
    click(144, 120); // inside a, away from its handles (96..192 pixels)
    ASSERT_TRUE(a->Selected);
    // The bottom-right handle at (192, 192) pixels dragged by (48, 24).
    drag(192, 192, 240, 216);
    EXPECT_EQ(window->Tool().GetAction(), taSelect);
    // 48 x 24 pixels are 50 x 25 page units, so the dragged corner goes from (200, 200) to (250,
    // 225) while the opposite corner stays.
    EXPECT_EQ(a->Bounds, (TRect{100, 100, 250, 225}));
    // A right click selects the object under it; Send To Back of the pop-up
    // moves that one.
    mouse(QEvent::MouseButtonPress, 430, 120, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, 430, 120, Qt::RightButton);
    EXPECT_TRUE(b->Selected);
    // The right click replaces the selection: a, selected and resized just before, is dropped, so
    // the pop-up's command cannot move it as well.
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(window->ActionNamed(QStringLiteral("SendToBack2"))->isEnabled());
    trigger("SendToBack2");
    // Index 0 is the back of the page, where b now lies below a.
    EXPECT_EQ(page().Objects.GetItem(0), b);
    EXPECT_TRUE(window->Modified());
}

TEST_F(WindowTest, FitToPageAndScrollingMoveTheRulers)
{
    trigger("FittoPage1");
    QApplication::processEvents(); // the scroll bars go
    const QSize v = window->Scroller()->viewport()->size();
    // The viewport is measured after the events have run, since the scroll bars take room from it
    // until they are gone.
    EXPECT_LE(window->PaintBox()->width(), v.width());
    EXPECT_LE(window->PaintBox()->height(), v.height());
    EXPECT_EQ(window->StatusText(2), QStringLiteral("%1%").arg(page().Zoom));
    // The ruler's factor is the inverse of the zoom: at 50% each pixel stands for twice as much,
    // so it would be 2.
    EXPECT_NEAR(window->TopRuler()->Scaler(), 100.0 / page().Zoom, 1e-9);
    trigger("ActualSize1");
    EXPECT_EQ(page().Zoom, 100);
    // The wheel scrolls 8 pixels and the rulers follow.
    window->resize(400, 300);
    // The scroll range follows from the new size only after the resize has been handled. At 400 x
    // 300 the page is much larger than the view, so there is something to scroll.
    QApplication::processEvents();
    ASSERT_TRUE(window->Scroller()->CanScrollVert());
    window->FormMouseWheel(true);
    EXPECT_EQ(window->Scroller()->VertPos(), 8);
    // The ruler starts as far before its edge as the page is scrolled, hence the same 8 pixels
    // with a minus sign.
    EXPECT_EQ(window->LeftRuler()->OffsetStart(), -8);
    window->FormMouseWheel(false);
    EXPECT_EQ(window->Scroller()->VertPos(), 0);
}

TEST_F(WindowTest, UndoTakesBackDeleteAndPropertyChanges)
{
    const int id = page().Layers.Nodes[0].Id;
    TQWRectangle* r = pagetest::AddRect(page(), id, TRect{100, 100, 200, 200});
    r->SetSelected(true);
    page().Selection.Add(r);
    window->RedrawPage();
    trigger("Delete1");
    EXPECT_EQ(page().Objects.Count(), 0);
    trigger("Undo1");
    ASSERT_EQ(page().Objects.Count(), 1) << "the deleted rectangle comes back";
    // An options dialog that changes the pen: Undo restores the old pen.
    SetOptionsEditor([](TQWGObject& o, const TPoint&) {
        // The colour is a COLORREF, which holds red in its lowest byte, so this is pure red.
        // Returning true tells the window that the object was changed.
        o.Pen.color = 0x0000FF;
        return true;
    });
    // Fetched again from the page: the pointer r belongs to the time before the delete and must
    // not be used after the Undo.
    TQWGObject* back = page().Objects.GetItem(0);
    back->SetSelected(true);
    page().Selection.Add(back);
    const plat::COLORREF before = back->Pen.color;
    window->Properties1Click();
    EXPECT_EQ(page().Objects.GetItem(0)->Pen.color, 0x0000FFu);
    trigger("Undo1");
    InstallShapeOptionsEditor();
    ASSERT_EQ(page().Objects.Count(), 1);
    EXPECT_EQ(page().Objects.GetItem(0)->Pen.color, before);
}

TEST_F(WindowTest, OpeningADocumentOfKindsNotYetAvailableWarnsOnce)
{
    TQWPage other;
    other.Layers.Add(QStringLiteral("L"), 5, true);
    std::unique_ptr<TQWGObject> pending = CreateObject(5, qwGeomira);
    // Without a class for the kind the object is a pending one, which is what makes the saved
    // document one of unavailable kinds.
    ASSERT_TRUE(dynamic_cast<TQWPendingObject*>(pending.get()));
    other.Objects.Add(pending.release());
    const QString file = dir.filePath(QStringLiteral("pending.qw6"));
    ASSERT_TRUE(other.SaveToFile(file));
    rec.messages.clear();
    window->OpenDocument(file, false);
    EXPECT_EQ(page().Objects.Count(), 1);
    // One message at most, however many places notice the unavailable kind while the file is read
    // and drawn.
    EXPECT_LE(rec.messages.size(), 1u) << Texts(rec.messages).join(QLatin1Char('|')).toStdString();
}

TEST_F(WindowTest, RegisteredKindsTakeStartFilesAndOpenTheirDialogs)
{
    // A stand-in raster kind: a rectangle that remembers its picture.
    QString seenPath;
    // Registered before the window starts, because the start is what hands the file over. The
    // callback gets the path and the active layer's Id and returns the object to be placed.
    RegisterStartFileKind(sfPicture, [&seenPath](const QString& path, int layerId) {
        seenPath = path;
        return std::unique_ptr<TQWGObject>(new TQWRectangle(layerId, qwRaster));
    });
    int dialogs = 0;
    RegisterOptionsDialog(qwRaster, [&dialogs](TQWGObject&, const QPoint&) {
        ++dialogs;
        return true;
    });
    window.reset();
    const QString bmp = dir.filePath(QStringLiteral("page 1.bmp"));
    QImage(8, 8, QImage::Format_RGB32).save(bmp);
    window = StartPagenfold({bmp});
    // The callback refers to a local variable of this test and the registration outlives the
    // window, so it is taken out at once. The options dialog below is withdrawn for the same
    // reason.
    RegisterStartFileKind(sfPicture, nullptr);
    EXPECT_EQ(seenPath, bmp);
    ASSERT_EQ(page().Objects.Count(), 1);
    const TQWGObject* o = page().Objects.GetItem(0);
    // The object came back without bounds of its own; the window put it into its standard box for
    // start files, 600 units on each side, and selected it.
    EXPECT_EQ(o->Bounds, (TRect{100, 100, 700, 700}));
    EXPECT_TRUE(o->Selected);
    EXPECT_EQ(o->LayerId, page().Layers.Nodes[0].Id);
    window->Properties1Click();
    RegisterOptionsDialog(qwRaster, nullptr);
    EXPECT_EQ(dialogs, 1);
}

// Started with a picture (as the log program hands a page over), the window
// shows it as an embedded raster; started with any other file, it runs the
// file as a page script onto the active layer.
TEST_F(WindowTest, StartingWithAPictureOrAScriptPutsItOnThePage)
{
    const QString bmp = dir.filePath(QStringLiteral("~temp0.bmp"));
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(img.save(bmp));
    window.reset();
    window = StartPagenfold({bmp});
    QApplication::processEvents();
    ASSERT_EQ(page().Objects.Count(), 1);
    auto* r = dynamic_cast<TQWRaster*>(page().Objects.GetItem(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Bounds, (TRect{100, 100, 700, 700}));
    // A picture from the command line is embedded, not linked, so the page does not depend on the
    // handed-over file.
    EXPECT_TRUE(r->Embedded);
    EXPECT_TRUE(r->Selected);
    EXPECT_EQ(r->LayerId, page().Layers.Nodes[0].Id);
    // The page draws from its own copy: the handed-over file may go.
    EXPECT_NE(r->WorkingFile, bmp);
    // The working copy is the same byte for byte, so the picture is not decoded and written anew.
    EXPECT_EQ(testsupport::ReadBytes(r->WorkingFile), testsupport::ReadBytes(bmp));
    // With the original removed, the redraw shows that the page can do without it: a picture it
    // could not find would bring a message.
    ASSERT_TRUE(QFile::remove(bmp));
    window->RedrawPage();
    EXPECT_TRUE(rec.messages.empty()) << Texts(rec.messages).join(QLatin1Char('|')).toStdString();

    const QString script = dir.filePath(QStringLiteral("page.scr"));
    testsupport::WriteBytes(script, "BEGIN_QWR_SCRIPT\r\n"
                                    "RECTANGLE: 100, 100, 300, 200\r\n"
                                    "TEXT: 100, 400, 0, 0, 0, Well 7\r\n"
                                    "SYMBOL: 500, 100, 50, 50, 1, 1, 0, 0, 0, 255, 255, 255, T\r\n"
                                    "VERTEX: 1, 1\r\n");
    window.reset();
    rec.messages.clear();
    window = StartPagenfold({script});
    QApplication::processEvents();
    // The refused line does not undo the ones before it: rectangle, text and symbol are on the
    // page in the script's order.
    ASSERT_EQ(page().Objects.Count(), 3);
    EXPECT_EQ(page().Objects.GetItem(0)->TypeId, qwRectangle);
    EXPECT_EQ(page().Objects.GetItem(1)->TypeId, qwText);
    EXPECT_EQ(page().Objects.GetItem(2)->TypeId, qwSymbol);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(page().Objects.GetItem(i)->LayerId, page().Layers.Nodes[0].Id);
        // Unlike a picture given at the start, objects made by a script are left unselected.
        EXPECT_FALSE(page().Objects.GetItem(i)->Selected);
    }
    ASSERT_EQ(rec.messages.size(), 1u) << Texts(rec.messages).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("Invalid VERTEX on line 5 ")));
}

TEST_F(WindowTest, ObjectsOfKindsNotYetAvailableMoveAndSaveTheirPlace)
{
    // A plot object as a later build writes it: the base keys and RECTANGLE.
    TQWPage other;
    other.Layers.Add(QStringLiteral("L"), 5, true);
    // A rectangle whose TypeId is changed before saving writes the common keys under the other
    // kind's number, which gives a file that this program can read only as a pending object.
    auto* block = new TQWRectangle(5);
    block->SetBounds(TRect{100, 100, 300, 200});
    block->TypeId = qwGeomira;
    block->Pen = TQWPen{2, 0, 0x123456};
    other.Objects.Add(block);
    const QString file = dir.filePath(QStringLiteral("block.qw6"));
    ASSERT_TRUE(other.SaveToFile(file));
    // The file is read a second time into a page of its own, which keeps the values as they were
    // before the move for the comparison at the end.
    TQWPage before;
    before.Clear();
    ASSERT_TRUE(before.LoadFromFile(file, false));
    const auto* was = dynamic_cast<const TQWPendingObject*>(before.Objects.GetItem(0));
    ASSERT_TRUE(was);
    // The rectangle's place in the stored values must have been found; without it the move could
    // not be written back.
    ASSERT_GE(was->RectStart, 0);

    window->OpenDocument(file, false);
    ASSERT_EQ(page().Objects.Count(), 1);
    ASSERT_TRUE(dynamic_cast<TQWPendingObject*>(page().Objects.GetItem(0)));
    click(150, 150);
    ASSERT_EQ(page().Selection.Count(), 1);
    // 48 x 24 pixels at 96 pixels per inch are 50 x 25 page units, so 100 becomes 150 across and
    // 125 down.
    drag(150, 150, 198, 174); // (50, 25) page units
    EXPECT_EQ(page().Objects.GetItem(0)->Bounds, (TRect{150, 125, 350, 225}));
    // OpenDocument gave the page its name, so Save writes back to the same file without a dialog.
    trigger("Save1");

    TQWPage back;
    back.Clear();
    ASSERT_TRUE(back.LoadFromFile(file, false));
    ASSERT_EQ(back.Objects.Count(), 1);
    const auto* o = dynamic_cast<const TQWPendingObject*>(back.Objects.GetItem(0));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->TypeId, qwGeomira);
    EXPECT_EQ(o->Bounds, (TRect{150, 125, 350, 225}));
    // Every other value is written back as it was read.
    EXPECT_EQ(o->RectStart, was->RectStart);
    // RectStart and RectEnd mark the rectangle's part of the values. What stands before and after
    // must be unchanged, while the whole must differ, since otherwise the move was not saved at
    // all.
    EXPECT_EQ(o->Values.left(o->RectStart), was->Values.left(was->RectStart));
    EXPECT_EQ(o->Values.mid(o->RectEnd), was->Values.mid(was->RectEnd));
    EXPECT_NE(o->Values, was->Values);
}

TEST_F(WindowTest, HelpOpensTheContentsPageOrNamesTheMissingFile)
{
    QUrl opened;
    // Catches the address instead of opening a browser, and returns true as if the page had been
    // shown.
    SetHelpOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    // The help folder is a global of the program, so it is noted here and put back before the last
    // checks.
    const QString keep = gHelpFolder;
    gHelpFolder = QStringLiteral(CORVANE_BINARY_DIR "/Help/");
    trigger("Contents1");
    EXPECT_TRUE(opened.toLocalFile().endsWith(QStringLiteral("/Help/pagenfold.html"))) << opened.toString().toStdString();
    // This folder exists but holds no help page. It also has no slash at its end, and the message
    // checked below shows that one is put in.
    gHelpFolder = dir.path();
    opened.clear();
    trigger("Contents1");
    gHelpFolder = keep;
    SetHelpOpener(nullptr);
    // For a page that does not exist the opener is not called at all; the address was cleared
    // before the second try to show this.
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("The Application Help File [") + dir.path() +
                                         QStringLiteral("/pagenfold.html] is missing."));
}

TEST_F(WindowTest, ArrowKeyMovesAreChangesThatUndoTakesBack)
{
    TQWRectangle* r = pagetest::AddRect(page(), page().Layers.Nodes[0].Id, TRect{100, 100, 200, 200});
    trigger("SelectAll1");
    // Selecting is not a change, so the mark seen after the key press comes from the move.
    EXPECT_FALSE(window->Modified());
    key(Qt::Key_Right);
    EXPECT_EQ(r->Bounds.left, 101);
    EXPECT_TRUE(window->Modified());
    trigger("Undo1");
    // Read from the page and not through r, which was taken before the Undo.
    EXPECT_EQ(page().Objects.GetItem(0)->Bounds.left, 100);
    // The Undo does not clear the modified mark, so closing still asks, and Cancel keeps the
    // window open.
    rec.answer = plat::ansCancel;
    EXPECT_FALSE(window->close()) << "closing asks to save";
}
