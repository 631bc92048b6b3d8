// The page window driven as a user drives it, in the started program: the
// shape dialogs' Help and Close, Help > Contents, opening a file that is no
// page document, the polyline and polygon tools, and renaming and moving
// layers in the layer tree, with mouse and key events on the menus, the
// dialogs, the message boxes, the paint box and the tree.
#include "PageFixtures.h"
#include "foundation/HelpPages.h"
#include "foundation/NotifierForm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/InteractiveResponder.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWSetupDlg.h"
#include "support/DoubleClickCases.h"
#include "support/FileBytes.h"
#include "support/HelpTopics.h"
#include "support/ModalDriver.h"
#include "support/PaintBoxInput.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace qw;

namespace {

// The message boxes a user sees, answered with OK (or No, for the question
// that closing asks) by a mouse click, and their texts recorded.
struct MessageBoxes {
    MessageBoxes()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* form = dynamic_cast<TNotifierForm*>(w)) {
                if (w == last)
                    return;
                last = w;
                texts << form->memoLines().join(QLatin1Char(' '));
                test::ClickButton(form->OkButton && form->OkButton->isVisible() ? form->OkButton : form->NoButton);
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                if (w == last)
                    return;
                last = w;
                texts << box->text();
                QAbstractButton* b = box->button(QMessageBox::Ok);
                if (!b)
                    b = box->button(QMessageBox::No);
                test::ClickButton(b);
            }
        });
        timer.start();
    }
    QTimer timer;
    QPointer<QWidget> last;
    QStringList texts;
};

struct PageWindowInputTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        pagetest::UseBuildLibraries();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(300);
        window = StartPagenfold({});
        ASSERT_TRUE(window);
        plat::SetResponder(&user);
        window->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        if (window) {
            MessageBoxes boxes; // "save the changes?" is answered No
            window->close();
        }
        window.reset();
        plat::SetResponder(nullptr);
        TNotifierForm::setProgramExit({});
        SetLegendFileSearch(nullptr);
        SetPictureSearch(nullptr);
        ClearObjectsClipboard();
    }
    TQWPage& page() { return window->Page(); }
    int L(int p) const { return window->ScreenDraw().ToLogical(p); }
    void mouse(QEvent::Type type, int x, int y) { test::PaintBoxMouse(*window, type, x, y); }
    // A double click as the window system gives it.
    void doubleClick(int x, int y)
    {
        test::PaintBoxDoubleClick(*window, x, y);
        QApplication::processEvents();
    }
    // A click that is no double click of an earlier one.
    void click(int x, int y)
    {
        test::PaintBoxPause();
        mouse(QEvent::MouseButtonPress, x, y);
        mouse(QEvent::MouseButtonRelease, x, y);
        QApplication::processEvents();
    }
    void drag(int x0, int y0, int x1, int y1) { test::PaintBoxDrag(*window, x0, y0, x1, y1); }

    // The four shapes, one of each kind, on the first layer at known places
    // of the paint box.
    struct Shapes {
        TQWGObject* rect;
        TQWGObject* polygon;
        TQWGObject* line;
        TQWGObject* polyline;
    };
    Shapes AddShapes()
    {
        const int layer = page().Layers.Nodes[0].Id;
        Shapes s;
        s.rect = pagetest::AddRect(page(), layer, TRect{L(40), L(40), L(140), L(120)});
        s.polygon = pagetest::AddShape<TQWPolygon>(page(), layer, {{L(200), L(40)}, {L(300), L(40)}, {L(250), L(120)}});
        s.line = pagetest::AddShape<TQWLine>(page(), layer, {{L(40), L(200)}, {L(140), L(200)}});
        s.polyline =
            pagetest::AddShape<TQWPolyline>(page(), layer, {{L(200), L(200)}, {L(250), L(200)}, {L(300), L(200)}});
        window->RedrawPage();
        return s;
    }

    InteractiveResponder user;
    std::unique_ptr<TQWReportFrm> window;
    QTemporaryDir dir;
};

} // namespace

// Help in each shape dialog shows the topic of the dialog's kind, then ends
// the dialog as Close does; neither stores what was changed in the dialog.
TEST_F(PageWindowInputTest, ShapeDialogsHelpShowsTheKindsTopicThenCloses)
{
    test::HelpTopics help({kRectangleOptionsHelp, kPolygonOptionsHelp, kLineOptionsHelp, kPolylineOptionsHelp});
    const Shapes s = AddShapes();
    struct Case {
        TQWGObject* object;
        QPoint at;
        const char* caption;
        int context;
    };
    const Case cases[] = {
        {s.rect, {90, 40}, "Rectangle Options", kRectangleOptionsHelp},
        {s.polygon, {250, 40}, "Polygon Options", kPolygonOptionsHelp},
        {s.line, {90, 200}, "Line Options", kLineOptionsHelp},
        {s.polyline, {225, 200}, "Polyline Options", kPolylineOptionsHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const int styleBefore = c.object->Pen.style;
        QString caption;
        bool closed = false;
        test::WhenModalOpens<TRectOptnsDlg>([&](TRectOptnsDlg* d) {
            caption = d->windowTitle();
            // A changed pen style, then Help.
            d->Pen->LineStyleCmb->setFocus();
            QTest::keyClick(d->Pen->LineStyleCmb, Qt::Key_Down);
            auto* helpBtn = d->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
            ASSERT_TRUE(helpBtn);
            help.opened.clear();
            test::ClickButton(helpBtn);
            closed = !d->isVisible();
        });
        click(c.at.x(), c.at.y());
        doubleClick(c.at.x(), c.at.y());
        ASSERT_TRUE(test::RunUntil([&] { return !caption.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
        ASSERT_EQ(help.opened.size(), 1);
        EXPECT_EQ(help.opened[0].toLocalFile(), help.page(c.context));
        EXPECT_TRUE(closed);
        EXPECT_EQ(c.object->Pen.style, styleBefore) << "Help stores nothing";
    }
}

// Close stores nothing: only Apply changes the object.
TEST_F(PageWindowInputTest, ShapeDialogsCloseKeepsWhatWasNotApplied)
{
    const Shapes s = AddShapes();
    auto* rect = static_cast<TQWRectangle*>(s.rect);
    ASSERT_EQ(rect->BrushStyle, 1) << "a new rectangle is not filled";
    // Fill "Solid", then Close.
    auto chooseSolidFill = [](TRectOptnsDlg* d) {
        ASSERT_TRUE(d->Fill);
        d->Fill->BrushStyleCmb->setFocus();
        QTest::keyClick(d->Fill->BrushStyleCmb, Qt::Key_Home);
        ASSERT_EQ(d->Fill->BrushStyleCmb->currentText(), QStringLiteral("Solid"));
    };
    bool shown = false;
    test::WhenModalOpens<TRectOptnsDlg>([&](TRectOptnsDlg* d) {
        chooseSolidFill(d);
        test::ClickButton(d->CloseBtn);
        shown = true;
    });
    click(90, 40);
    doubleClick(90, 40);
    ASSERT_TRUE(test::RunUntil([&] { return shown && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(rect->BrushStyle, 1) << "Close stored the fill";

    // The same with the line dialog: a dashed pen, then Close.
    const int lineStyle = s.line->Pen.style;
    shown = false;
    test::WhenModalOpens<TRectOptnsDlg>([&](TRectOptnsDlg* d) {
        d->Pen->LineStyleCmb->setFocus();
        QTest::keyClick(d->Pen->LineStyleCmb, Qt::Key_Down);
        test::ClickButton(d->CloseBtn);
        shown = true;
    });
    click(90, 200);
    doubleClick(90, 200);
    ASSERT_TRUE(test::RunUntil([&] { return shown && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(s.line->Pen.style, lineStyle) << "Close stored the pen";

    // Apply stores, and Close after it keeps what was applied.
    shown = false;
    test::WhenModalOpens<TRectOptnsDlg>([&](TRectOptnsDlg* d) {
        chooseSolidFill(d);
        test::ClickButton(d->ApplyBtn);
        test::ClickButton(d->CloseBtn);
        shown = true;
    });
    click(90, 40);
    doubleClick(90, 40);
    ASSERT_TRUE(test::RunUntil([&] { return shown && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(rect->BrushStyle, 0);
}

// A double click on the selected rectangle opens its options once: decided
// by the events' timestamps, however late the presses are handled, and the
// double-click event that follows the second press does not act again.
TEST_F(PageWindowInputTest, ADoubleClickIsTheInputsTimeNotWhenItIsHandled)
{
    const Shapes s = AddShapes();
    QWidget* box = window->PaintBox();
    const QPoint at(90, 40); // the rectangle's top side
    const auto send = [&](QEvent::Type type, quint64 time) {
        test::PaintBoxMouse(*window, type, at.x(), at.y(), Qt::LeftButton, Qt::NoModifier, time);
    };
    // Each options dialog that opens is counted and closed.
    int opened = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<TRectOptnsDlg*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("counted").toBool())
            return;
        d->setProperty("counted", true);
        ++opened;
        test::ClickButton(d->CloseBtn);
    });
    closer.start();
    // Before each case, the rectangle selected by a click of its own.
    const auto selected = [&] {
        test::PaintBoxPause();
        mouse(QEvent::MouseButtonPress, at.x(), at.y());
        mouse(QEvent::MouseButtonRelease, at.x(), at.y());
        test::PaintBoxPause();
        ASSERT_EQ(page().Selection.Count(), 1);
        ASSERT_EQ(page().Selection.GetItem(0), s.rect);
    };
    test::ExpectDoubleClicksAct(test::DoubleClickCases(box, at, test::PaintBoxTime(), send), selected, opened);
}

// Help > Contents opens the page program's own contents page from the Help
// folder the program ships.
TEST_F(PageWindowInputTest, HelpContentsOpensThePageProgramsContents)
{
    const QString keep = gHelpFolder;
    gHelpFolder = QStringLiteral(CORVANE_BINARY_DIR "/Help/");
    QList<QUrl> opened;
    SetHelpOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Help"), QStringLiteral("Contents1")));
    test::RunUntil([&] { return !opened.isEmpty(); }, 2000);
    SetHelpOpener({});
    gHelpFolder = keep;
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).fileName(), QString::fromLatin1(kPageContentsPage));
}

// Every help context the page program opens has a page of its own in the
// shipped Help folder, not the contents page of the log program.
TEST(PageHelpTopics, EveryContextHasItsShippedPage)
{
    const QString folder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    const QList<int> contexts = PageProgramHelpContexts();
    for (int c : {9514, 9515, 9516, 9517, 9518, 9524, kPageContentsHelp})
        EXPECT_TRUE(contexts.contains(c)) << c;
    for (int c : contexts) {
        const QString page = HelpPageUrl(c, folder).toLocalFile();
        EXPECT_NE(QFileInfo(page).fileName(), QStringLiteral("index.html")) << c;
        EXPECT_TRUE(QFileInfo(page).isFile()) << c;
        const QByteArray html = testsupport::ReadBytes(page);
        EXPECT_TRUE(html.contains("Pagenfold14")) << c << " " << page.toStdString();
    }
    EXPECT_EQ(QFileInfo(HelpPageUrl(kPageContentsHelp, folder).toLocalFile()).fileName(),
              QString::fromLatin1(kPageContentsPage));
}

// A file that is no page document gives one message, naming the file and
// the reason, and the page stays as it was.
TEST_F(PageWindowInputTest, OpeningAWrongFileGivesOneMessage)
{
    const QString bad = dir.filePath(QStringLiteral("notes.qw6"));
    testsupport::WriteBytes(bad, QByteArray("These are notes, not a page.\r\n").repeated(40));
    const QString damaged = dir.filePath(QStringLiteral("damaged.qw6"));
    {
        TQWPage p;
        p.Clear();
        p.Layers.Add(QStringLiteral("Layer 1"), 7, true);
        pagetest::AddRect(p, 7, TRect{100, 100, 200, 200});
        ASSERT_TRUE(p.SaveToFile(damaged));
        QByteArray bytes = testsupport::ReadBytes(damaged);
        bytes.truncate(bytes.size() - 12);
        testsupport::WriteBytes(damaged, bytes);
    }
    pagetest::AddRect(page(), page().Layers.Nodes[0].Id, TRect{0, 0, 10, 10});
    for (const QString& file : {bad, damaged}) {
        SCOPED_TRACE(file.toStdString());
        test::WhenModalOpens<QFileDialog>([file](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(edit);
            // The name as a whole (typing it would open the completer's list).
            edit->setFocus();
            edit->setText(file);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        MessageBoxes boxes;
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Open1")));
        ASSERT_TRUE(test::RunUntil([&] { return !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }));
        // Time for a second box, had there been one.
        test::RunUntil([] { return false; }, 300);
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(file)) << boxes.texts[0].toStdString();
        EXPECT_EQ(page().Objects.Count(), 1);
        EXPECT_EQ(window->DocumentName(), QStringLiteral("UNKNOWN"));
    }
}

// A plain click with the polyline or polygon tool leaves nothing; a polygon
// of two points is no polygon, a polyline of two points is a polyline.
TEST_F(PageWindowInputTest, PolyToolsDropShapesTooShortToSee)
{
    struct Case {
        int tool;
        bool drag;
        int kept;
    };
    const Case cases[] = {
        {taPolyline, false, 0},
        {taPolygon, false, 0},
        {taPolygon, true, 0},
        {taPolyline, true, 1},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.drag);
        const bool wasModified = window->Modified();
        const int snapshots = window->Undo().Count();
        test::ClickButton(window->ToolButton(c.tool));
        if (c.drag) {
            drag(100, 100, 200, 150);
            click(200, 150); // a click where the last point is ends the shape
        } else {
            click(100, 100);
        }
        expected += c.kept;
        EXPECT_EQ(page().Objects.Count(), expected);
        EXPECT_EQ(page().Selection.Count(), c.kept);
        if (!c.kept) {
            EXPECT_EQ(window->Modified(), wasModified) << "nothing was drawn";
            EXPECT_EQ(window->Undo().Count(), snapshots) << "nothing to undo";
        }
        for (TQWGObject* o : page().Objects.Items())
            EXPECT_GE(static_cast<TQWLine*>(o)->VertexCount(), o->TypeId == qwPolygon ? 3 : 2);
    }
    // A polygon of three points stays.
    test::ClickButton(window->ToolButton(taPolygon));
    drag(300, 100, 400, 100);
    drag(400, 100, 350, 200);
    click(350, 200);
    EXPECT_EQ(page().Objects.Count(), expected + 1);
}

// Layers are renamed in the tree by a double click, by F2 and by a second,
// slow click on the active layer, and reordered by dragging a layer onto
// another; each is a change Undo takes back. A click on the empty part of
// the tree leaves the active layer shown.
TEST_F(PageWindowInputTest, LayersAreRenamedAndMovedInTheTree)
{
    window->NewLayer();
    window->NewLayer();
    window->RedrawPage();
    auto* tree = window->LayerList();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const int id1 = page().Layers.Nodes[0].Id, id3 = page().Layers.Nodes[2].Id;
    TQWGObject* onFirst = pagetest::AddRect(page(), id1, TRect{100, 100, 200, 200});
    QWidget* vp = tree->viewport();
    auto centre = [tree](int node) { return tree->visualItemRect(tree->topLevelItem(node)).center() + QPoint(20, 0); };
    auto editor = [vp]() { return vp->findChild<QLineEdit*>(); };
    auto typeName = [&](const QString& name) {
        EXPECT_TRUE(test::RunUntil([&] { return editor() && editor()->isVisible(); }, 3000)) << "no editor";
        if (!editor())
            return;
        QLineEdit* e = editor();
        e->selectAll();
        QTest::keyClicks(e, name);
        QTest::keyClick(e, Qt::Key_Return);
        test::RunUntil([&] { return !editor() || !editor()->isVisible(); }, 2000);
        QApplication::processEvents();
    };
    auto names = [this] {
        QStringList n;
        for (const TLayerNode& node : page().Layers.Nodes)
            n << node.Text;
        return n;
    };
    window->activateWindow();

    // Double click on the first layer.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, centre(0));
    typeName(QStringLiteral("Wells"));
    test::RunUntil([&] { return names()[0] == QStringLiteral("Wells"); }, 2000);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Wells"), QStringLiteral("Layer 2"), QStringLiteral("Layer 3")}));
    EXPECT_TRUE(window->Modified());
    EXPECT_EQ(onFirst->LayerId, id1);

    // F2 on the active layer.
    QThread::msleep(400);
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(window->ActiveLayer(), 1);
    QTest::keyClick(tree, Qt::Key_F2);
    typeName(QStringLiteral("Faults"));
    test::RunUntil([&] { return names()[1] == QStringLiteral("Faults"); }, 2000);
    EXPECT_EQ(names()[1], QStringLiteral("Faults"));

    // A slow second click on the active layer.
    QThread::msleep(400);
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(2));
    QThread::msleep(400);
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(2));
    typeName(QStringLiteral("Roads"));
    test::RunUntil([&] { return names()[2] == QStringLiteral("Roads"); }, 2000);
    EXPECT_EQ(names()[2], QStringLiteral("Roads"));

    // An empty name is refused: the old one stays.
    QTest::keyClick(tree, Qt::Key_F2);
    typeName(QStringLiteral("   "));
    test::RunUntil([] { return false; }, 100);
    EXPECT_EQ(names()[2], QStringLiteral("Roads"));

    // Dragging "Roads" (active) onto "Wells" moves it to the top.
    QThread::msleep(400);
    const QPoint from = centre(2), to = centre(0);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    for (int k = 1; k <= 5; ++k) {
        const QPointF p = QPointF(from) + QPointF(to - from) * (k / 5.0);
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Roads"), QStringLiteral("Wells"), QStringLiteral("Faults")}));
    EXPECT_EQ(page().Layers.Nodes[0].Id, id3);
    EXPECT_EQ(window->ActiveLayer(), 0) << "the moved layer stays active";
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Roads"));
    EXPECT_EQ(onFirst->LayerId, id1) << "objects keep their layer";

    // A click below the layers: the active layer stays shown as selected.
    QThread::msleep(400);
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(20, vp->height() - 5));
    QApplication::processEvents();
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems()[0], tree->topLevelItem(window->ActiveLayer()));
    EXPECT_EQ(window->ActiveLayer(), 0);

    // Undo takes the move back, then the renames.
    EXPECT_EQ(window->Undo().Count(), 4) << "three renames and a move, one snapshot each";
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1")));
    test::RunUntil([&] { return names()[0] == QStringLiteral("Wells"); }, 2000);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Wells"), QStringLiteral("Faults"), QStringLiteral("Roads")}));
    EXPECT_EQ(tree->topLevelItemCount(), 3);
}

// A key typed in the layer tree or its name editor is theirs: F2 pressed
// while a layer's name is edited (the editor leaves it, and it passes on to
// the windows around it) does not switch the snap, nor does F2 on the tree.
TEST_F(PageWindowInputTest, AKeyTypedInTheLayerTreeIsNotTheWindowsToo)
{
    window->RedrawPage();
    auto* tree = window->LayerList();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QWidget* vp = tree->viewport();
    window->activateWindow();
    const bool snap = window->SnapOn();
    QTest::mouseClick(vp, Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center() + QPoint(20, 0));
    QTest::keyClick(tree, Qt::Key_F2);
    auto editor = [vp]() { return vp->findChild<QLineEdit*>(); };
    ASSERT_TRUE(test::RunUntil([&] { return editor() && editor()->isVisible(); }, 3000));
    EXPECT_EQ(window->SnapOn(), snap) << "F2 on the layer tree";
    QTest::keyClick(editor(), Qt::Key_F2);
    EXPECT_EQ(window->SnapOn(), snap) << "F2 in the layer's name editor";
    QTest::keyClick(editor(), Qt::Key_Escape);
    test::RunUntil([&] { return !editor() || !editor()->isVisible(); }, 2000);
    // The window's own F2 still switches the snap where the page has the
    // focus.
    window->PaintBox()->setFocus();
    QTest::keyClick(window->PaintBox(), Qt::Key_F2);
    EXPECT_NE(window->SnapOn(), snap) << "F2 on the page";
}

// A layer name pasted with a TAB and a line break (F2, Ctrl+V, Return) is
// kept as one line, in the tree and in the saved document.
TEST_F(PageWindowInputTest, APastedLayerNameIsOneLine)
{
    window->RedrawPage();
    auto* tree = window->LayerList();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    const QString before = page().Layers.Nodes[0].Text;
    QWidget* vp = tree->viewport();
    window->activateWindow();
    QTest::mouseClick(vp, Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center() + QPoint(20, 0));
    QTest::keyClick(tree, Qt::Key_F2);
    auto editor = [vp]() { return vp->findChild<QLineEdit*>(); };
    ASSERT_TRUE(test::RunUntil([&] { return editor() && editor()->isVisible(); }, 3000));
    QApplication::clipboard()->setText(QStringLiteral("Roads\tNorth\r\nSouth\n"));
    editor()->selectAll();
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Return);
    test::RunUntil([&] { return page().Layers.Nodes[0].Text != before; }, 2000);
    EXPECT_EQ(page().Layers.Nodes[0].Text, QStringLiteral("Roads North South"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Roads North South"));
    QTemporaryDir folder;
    ASSERT_TRUE(page().SaveToFile(folder.filePath("layers.qw6")));
    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(folder.filePath("layers.qw6"), false));
    ASSERT_EQ(back.Layers.Count(), 1);
    EXPECT_EQ(back.Layers.Nodes[0].Text, QStringLiteral("Roads North South"));
}

// The layer tree rebuilt while a layer's name is being edited: by the New
// Layer button clicked (a tool button takes no focus, so the editor stays
// open), by a page appended, or by a new layer made after Return but
// before the editor's commit has come (as a loaded program meets it). The
// rebuild waits for the editor: the name confirmed with Return is the
// layer's, the page is modified, and the tree then shows every layer.
TEST_F(PageWindowInputTest, ALayerNameConfirmedWhileTheTreeIsRebuiltIsKept)
{
    window->RedrawPage();
    auto* tree = window->LayerList();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTemporaryDir folder;
    const QString appended = folder.filePath("appended.qw6");
    ASSERT_TRUE(page().SaveToFile(appended));
    auto* newLayerButton = window->findChild<QToolButton*>(QStringLiteral("NewLayerBtn"));
    ASSERT_TRUE(newLayerButton);
    const struct {
        const char* what;
        bool afterReturn; // the rebuild comes after Return, before its commit
        std::function<void()> rebuild;
    } cases[] = {
        {"the New Layer button clicked", false, [&] { QTest::mouseClick(newLayerButton, Qt::LeftButton); }},
        {"a page appended", false, [&] { window->OpenDocument(appended, true); }},
        {"a new layer after Return", true, [&] { window->NewLayer(); }},
    };
    QWidget* vp = tree->viewport();
    auto editor = [vp]() { return vp->findChild<QLineEdit*>(); };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Kept%1").arg(++n);
        window->activateWindow();
        QThread::msleep(350); // no double click of the click before
        QTest::mouseClick(vp, Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center() + QPoint(20, 0));
        QApplication::processEvents();
        QTest::keyClick(tree, Qt::Key_F2);
        ASSERT_TRUE(test::RunUntil([&] { return editor() && editor()->isVisible(); }, 3000));
        QLineEdit* const edit = editor();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        const int layers = page().Layers.Count();
        if (c.afterReturn) {
            QTest::keyClick(edit, Qt::Key_Return);
            c.rebuild();
        } else {
            c.rebuild();
            QApplication::processEvents();
            ASSERT_GT(page().Layers.Count(), layers);
            const bool open = editor() && editor()->isVisible();
            EXPECT_TRUE(open) << "the rebuild closed the name editor";
            QTest::keyClick(open ? editor() : edit, Qt::Key_Return);
        }
        test::RunUntil([&] { return page().Layers.Nodes[0].Text == name && !tree->isPersistentEditorOpen(tree->topLevelItem(0)) &&
                                    !(editor() && editor()->isVisible()) && tree->topLevelItemCount() == page().Layers.Count(); },
                       3000);
        EXPECT_EQ(page().Layers.Nodes[0].Text, name);
        EXPECT_TRUE(window->Modified());
        ASSERT_EQ(tree->topLevelItemCount(), page().Layers.Count());
        for (int i = 0; i < page().Layers.Count(); ++i)
            EXPECT_EQ(tree->topLevelItem(i)->text(0), page().Layers.Nodes[std::size_t(i)].Text) << "node " << i;
    }
}
