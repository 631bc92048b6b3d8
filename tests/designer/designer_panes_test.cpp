// The designer window shown offscreen: undo keeps where each pane was
// scrolled, every tool has its picture and its cursor, the toolbar docks on
// any side, a setup dialog's Apply repaints every pane (a header legend shows
// its column's new scale), and a horizontal body line lets the columns below
// it be pressed. Also the setup dialogs' details a user meets: long stored
// texts, one-pixel pens, logarithmic grids, the note editor and the Help
// buttons.
#include <gtest/gtest.h>

#include "SetupDialogTestUtil.h"

#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/LithologyColumns.h"
#include "design/TldBase.h"
#include "designer/CordraftFrm.h"
#include "designer/DesignerTools.h"
#include "designer/EntLstDlg.h"
#include "designer/EntitySetupDialogs.h"
#include "designer/LogSettingsFra.h"
#include "designer/NoteEditDlg.h"
#include "designer/ToolPictures.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/Rulers.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"
#include "support/CallLogCanvas.h"
#include "support/HelpTopics.h"
#include "support/ModalDriver.h"
#include "support/TestSettings.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QTextCursor>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// Registers one callback as the setup of each entity type, from 0 up to kEntityTypeCount - 1, in
// place of the real modal dialogs. The registry is global, so whoever calls this has to put the
// real dialogs back with RegisterEntitySetupDialogs.
void StubSetups(const std::function<bool(TldBase&)>& setup)
{
    for (int t = 0; t < kEntityTypeCount; ++t)
        RegisterEntitySetup(TEntityType(t), setup);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Qt calls the filter ahead of the widget's own handler and drops it by itself when the
    // counter is destroyed, so a counter on the stack may go before its widget.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        // False passes the event on. Returning true would swallow the paint and leave the widget
        // undrawn.
        return false;
    }
};

// Fixture that builds and shows a designer window from known settings, with an 8 by 10.5 inch
// page. The setup dialogs are stubbed: asking for an entity's setup just appends the entity to
// edited and reports success. Tests that need the real dialogs register them again.
class DesignerPanes : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TCordraftFrm> form;
    std::vector<TldBase*> edited;
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("files"))));
        QDir().mkpath(gSystemFolder);
        gLogSettings.FilesFormat.clear();
        // The settings are filled in before the form is built, because its constructor reads them;
        // the toolbar side, for one, comes from CordraftProgramMenu.
        gLogSettings.PageWidth = 8.0;
        gLogSettings.PageHeight = 10.5;
        gLogSettings.CordraftAllowUndo = true;
        gLogSettings.CordraftUndoCount = 10;
        gLogSettings.CordraftProgramMenu = 3;
        RegisterDesignerForms();
        // The callback captures this, so it must not stay registered once the fixture is gone;
        // TearDown replaces it.
        StubSetups([this](TldBase& e) {
            edited.push_back(&e);
            return true;
        });
        form = std::make_unique<TCordraftFrm>();
        form->resize(1000, 700);
        form->show();
        // Lets the pending show and layout events run, so that sizes and scroll ranges are settled
        // before a test reads them.
        QCoreApplication::processEvents();
    }
    // The form goes first, while the callbacks it may use are still in place. Then the global help
    // opener and the entity setups are put back for the tests that follow.
    void TearDown() override
    {
        form.reset();
        SetHelpOpener({});
        RegisterEntitySetupDialogs();
    }
    // Arms a tool by its code and presses and releases at one point of the pane, in canvas
    // coordinates. With no movement between the two, the tool places its item as a plain click
    // does.
    void Click(int tool, TDesignSection s, QPoint p)
    {
        form->ToolButtonClick(tool);
        form->Canvas(s)->Press(p);
        form->Canvas(s)->Release(p);
    }
    // The entity placed last, at the back of the section's list. The section must not be empty, as
    // back() on an empty list is undefined. Call it again after an undo rather than keeping the
    // old pointer.
    TldBase* Last(TDesignSection s) const { return form->Controller().view(s)->entities().back(); }
};

} // namespace

TEST_F(DesignerPanes, UndoKeepsTheScrollPositionOfEveryPane)
{
    Click(4, dsHeader1, {400, 600});
    Click(4, dsFooter1, {400, 500});
    Click(14, dsBody, {500, 50});
    TScrollTrack* header = form->Scroll(dsHeader1);
    TScrollTrack* footer = form->Scroll(dsFooter1);
    TScrollTrack* body = form->Scroll(dsBody);
    // The positions set below, 300, 250 and 200, have to lie inside the scroll ranges. A scroll
    // bar clamps larger values, and the final checks would then fail for the wrong reason.
    ASSERT_GT(header->verticalScrollBar()->maximum(), 300);
    ASSERT_GT(footer->verticalScrollBar()->maximum(), 300);
    ASSERT_GT(body->horizontalScrollBar()->maximum(), 200);
    header->SetVertPos(300);
    footer->SetVertPos(250);
    body->SetHorizPos(200); // all panes follow sideways
    QCoreApplication::processEvents();
    // Only the body was scrolled sideways, so this shows that the header followed before the undo
    // is tried.
    ASSERT_EQ(header->HorizPos(), 200);

    // Move the header rectangle by dragging it, then undo the move.
    TldBase* box = Last(dsHeader1);
    // Copied by value for the comparison after the undo, where the rectangle is looked up afresh
    // through Last instead of through box.
    const plat::Rect before = box->GetContainerRect();
    const QPoint at(before.left + 20, before.top + 20);
    form->Canvas(dsHeader1)->Press(at);
    form->Canvas(dsHeader1)->Move(at + QPoint(30, 10));
    form->Canvas(dsHeader1)->Release(at + QPoint(30, 10));
    // Proves that the drag changed something. Otherwise an undo that does nothing would pass the
    // next check.
    ASSERT_NE(Last(dsHeader1)->GetContainerRect(), before);
    form->UndoLastChange();
    EXPECT_EQ(Last(dsHeader1)->GetContainerRect(), before);

    QCoreApplication::processEvents();
    EXPECT_EQ(header->VertPos(), 300);
    // The pane's position and its bar's value are checked apart, so a pane that still reports 300
    // while its bar has jumped back to 0 is caught.
    EXPECT_EQ(header->verticalScrollBar()->value(), 300);
    EXPECT_EQ(footer->VertPos(), 250);
    EXPECT_EQ(footer->verticalScrollBar()->value(), 250);
    for (TScrollTrack* t : {header, footer, body}) {
        EXPECT_EQ(t->HorizPos(), 200);
        EXPECT_EQ(t->horizontalScrollBar()->value(), 200);
    }
    // The ruler's zero moves left as the panes scroll right, hence the negative sign: 200 pixels
    // scrolled give -200.
    EXPECT_EQ(form->Ruler()->OffsetStart(), -200);
}

TEST_F(DesignerPanes, EveryToolHasItsPictureAndArmsItsCursorOnThePanesOfItsKind)
{
    // The cursor of each armed tool, from the tool table.
    const std::map<int, const char*> cursors = {
        {3, "cross"},     {4, "cross"},      {5, "PICTCURS"},  {7, "LITHCURS"},   {6, "SYMCURS"},
        {1, "STCURS"},    {2, "ETCURS"},     {9, "NOTECURS"},  {8, "NOTECURS"},   {10, "LEGEND"},
        {11, "LITHCURS"}, {12, "DESCCURS"},  {13, "SCALCURS"}, {14, "CURVCURS"},  {22, "CROSSFILL"},
        {17, "PATPCURS"}, {15, "HISTCURS"},  {25, "HISTVAL"},  {16, "TCOLCURS"},  {23, "VERTTEXT"},
        {18, "SYMCURS"},  {19, "FILCCURS"},  {21, "PICTCURS"}, {26, "WELLCURS"},  {24, "cross"},
        {20, "cross"},    {27, "TADPOLE"},   {28, "INT_TXT"},
    };
    for (const auto& [code, name] : cursors) {
        SCOPED_TRACE(code);
        form->ToolButtonClick(code);
        // Decides which panes should carry the cursor: the body alone for a body tool, the other
        // sections for a header tool.
        const bool body = IsBodyTool(code);
        for (int s = 0; s < kSectionCount; ++s) {
            TSectionCanvas* c = form->Canvas(s);
            // True where the pane is not of the tool's kind. For the curve tool, 14, body is true:
            // a header pane gives false != true and must have no cursor, while the body gives true
            // != true and goes on to the cursor checks.
            if ((s == dsBody) != body) {
                // Qt sets this attribute when a widget is given a cursor of its own and clears it
                // on unsetCursor, so it tells a default cursor from an explicit arrow.
                EXPECT_FALSE(c->testAttribute(Qt::WA_SetCursor)) << "pane " << s;
            } else if (QLatin1String(name) == QLatin1String("cross")) {
                EXPECT_EQ(c->cursor().shape(), Qt::CrossCursor) << "pane " << s;
            } else {
                // Fatal on failure, because a cursor of another shape has no pixmap to compare.
                ASSERT_EQ(c->cursor().shape(), Qt::BitmapCursor) << "pane " << s;
                // Two QImages of different formats compare as unequal even when they look the
                // same, so both sides are brought to one format first.
                EXPECT_EQ(c->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                          ToolCursorImage(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32))
                    << "pane " << s;
                EXPECT_EQ(c->cursor().hotSpot(), QPoint(7, 7));
            }
        }
    }
    // Escape: the select tool, default cursors everywhere.
    form->ToolButtonClick(-1);
    for (int s = 0; s < kSectionCount; ++s)
        EXPECT_FALSE(form->Canvas(s)->testAttribute(Qt::WA_SetCursor)) << s;

    // The 23 cursors are drawn, and no two alike.
    const QStringList names = ToolCursorNames();
    // More names than the 20 different bitmap cursors in the table above, so the checks below also
    // reach cursors that no entry there uses.
    ASSERT_EQ(names.size(), 23);
    for (int i = 0; i < names.size(); ++i) {
        const QImage a = ToolCursorImage(names[i]);
        EXPECT_NE(a.pixelColor(7, 3).alpha(), 0) << names[i].toStdString(); // the cross-hair
        // Starting at i + 1 compares each pair once and no image with itself: 23 names make 253
        // comparisons.
        for (int j = i + 1; j < names.size(); ++j)
            EXPECT_NE(a, ToolCursorImage(names[j])) << names[i].toStdString() << " " << names[j].toStdString();
    }

    // Both lists and the Tools menu show each tool's picture.
    for (bool bodyList : {false, true}) {
        QListWidget* lv = form->ToolList(bodyList);
        const auto& tools = bodyList ? BodyTools() : HeaderTools();
        ASSERT_EQ(lv->count(), int(tools.size()));
        // Items and table entries are matched by index, so this also holds the list to the order
        // of its tool table.
        for (int i = 0; i < lv->count(); ++i) {
            EXPECT_FALSE(lv->item(i)->icon().isNull()) << lv->item(i)->text().toStdString();
            EXPECT_EQ(lv->item(i)->icon().pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
                      ToolImage(tools[std::size_t(i)].image, 32).convertToFormat(QImage::Format_ARGB32));
        }
    }
    // Menu actions are found by name, "Tool" followed by the code, such as Tool14 for the curve.
    // Entries with code 0 are passed over.
    for (const auto* list : {&HeaderTools(), &BodyTools()})
        for (const TToolInfo& t : *list)
            if (t.code != 0)
                EXPECT_FALSE(form->Action(QStringLiteral("Tool%1").arg(t.code))->icon().isNull()) << int(t.code);
    for (QAction* a : form->Toolbar()->actions())
        if (!a->isSeparator())
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
}

TEST_F(DesignerPanes, TheToolbarDocksOnEverySideAndTheSettingRemembersIt)
{
    // "Program Menu" 3 (the default): the left side.
    EXPECT_EQ(form->ToolbarArea(), Qt::LeftToolBarArea);
    EXPECT_EQ(form->Toolbar()->orientation(), Qt::Vertical);
    // Each side with the number the setting stores for it. The form starts on the left and the
    // left comes last here, so each step really moves the bar.
    const struct {
        Qt::ToolBarArea area;
        int alignment;
        Qt::Orientation orientation;
    } sides[] = {{Qt::TopToolBarArea, 1, Qt::Horizontal},
                 {Qt::BottomToolBarArea, 2, Qt::Horizontal},
                 {Qt::RightToolBarArea, 4, Qt::Vertical},
                 {Qt::LeftToolBarArea, 3, Qt::Vertical}};
    for (const auto& s : sides) {
        form->SetToolbarArea(s.area);
        EXPECT_EQ(form->ToolbarArea(), s.area);
        EXPECT_EQ(form->Toolbar()->orientation(), s.orientation);
        EXPECT_EQ(gLogSettings.CordraftProgramMenu, s.alignment);
    }
    EXPECT_TRUE(form->Toolbar()->isMovable());
    // The next designer starts with the toolbar where the setting says.
    gLogSettings.CordraftProgramMenu = 2;
    // Without this reset the second form would be built while the first still exists, because
    // assigning to a unique_ptr destroys the old object after the new one is made.
    form.reset();
    form = std::make_unique<TCordraftFrm>();
    EXPECT_EQ(form->ToolbarArea(), Qt::BottomToolBarArea);
}

TEST_F(DesignerPanes, ApplyOnACurveRepaintsTheHeaderLegendWithTheNewScale)
{
    Click(14, dsBody, {100, 50});
    TldBase* curve = Last(dsBody);
    ASSERT_EQ(curve->entityName(), QStringLiteral("Curve1"));
    Click(10, dsHeader1, {300, 20});
    TldBase* legend = Last(dsHeader1);
    // A legend finds its column by entity name, so giving it the curve's name ties the two
    // together.
    legend->setEntityName(QStringLiteral("Curve1"));
    // Replaces the fixture's stubs, since EditEntity has to open the real curve dialog here.
    RegisterEntitySetupDialogs();
    QCoreApplication::processEvents();

    // The legend's texts hold a value (shown with or without decimals).
    auto holds = [](const QStringList& texts, const QString& value) {
        // The added point keeps longer numbers out: for 250 both "250" and "250.00" match, but
        // "2500" does not.
        for (const QString& t : texts)
            if (t == value || t.startsWith(value + QLatin1Char('.')))
                return true;
        return false;
    };
    // Paints the legend onto a canvas that records its calls, which gives the texts as the legend
    // would draw them now, whatever is on the screen.
    auto legendTexts = [&] {
        testsupport::CallLogCanvas canvas;
        form->Controller().Paint(canvas, *legend);
        QStringList texts;
        for (const auto& t : canvas.texts)
            texts << t.text;
        return texts;
    };
    // The old scale must show 100 beforehand, so that finding 250 later can be put down to Apply.
    ASSERT_TRUE(holds(legendTexts(), QStringLiteral("100"))) << legendTexts().join(',').toStdString();

    PaintCounter painted(form->Canvas(dsHeader1));
    int paintsAfterApply = -1;
    QStringList shownAfterApply;
    // Arranged before EditEntity, because that call does not return until the dialog closes; this
    // callback works the dialog from inside it.
    test::WhenModalOpens<TEntitySetupDlg>([&](TEntitySetupDlg* d) {
        auto* max = dynamic_cast<TJvValidateEdit*>(d->Control(QStringLiteral("MaxValueRe")));
        ASSERT_TRUE(max);
        max->SetValue(250);
        // Paints left over from opening the dialog and entering the value are delivered first and
        // then wiped from the count, so what is counted afterwards comes from Apply.
        QCoreApplication::processEvents();
        painted.count = 0;
        ASSERT_TRUE(d->Apply());
        // Qt delivers repaints requested with update() through the event loop, so without this the
        // count could still be 0.
        QCoreApplication::processEvents();
        paintsAfterApply = painted.count;
        shownAfterApply = legendTexts();
        // Closes the dialog the way Cancel does, after Apply has already written the new scale.
        // EditEntity still reports true.
        d->reject();
    });
    EXPECT_TRUE(form->Controller().EditEntity(*curve));
    EXPECT_GT(paintsAfterApply, 0);
    EXPECT_TRUE(holds(shownAfterApply, QStringLiteral("250"))) << shownAfterApply.join(',').toStdString();
}

TEST_F(DesignerPanes, AHorizontalBodyLineIsTakenAtItsLineAndLetsTheColumnBelowBeDoubleClicked)
{
    Click(14, dsBody, {100, 50});
    TldBase* curve = Last(dsBody);
    form->ToolButtonClick(24);
    form->Canvas(dsBody)->Press({20, 50});
    form->Canvas(dsBody)->Move({700, 50});
    form->Canvas(dsBody)->Release({700, 50});
    TldBase* line = Last(dsBody);
    ASSERT_EQ(line->type(), etHorzLine);
    form->Controller().ClearSelection();
    const plat::Rect lb = line->Bounds();
    // The line is drawn halfway down its bounds, not at their top or bottom edge, so the hit tests
    // are measured from the middle.
    const int lineY = (lb.top + lb.bottom) / 2;
    const plat::Rect cb = curve->Bounds();
    const QPoint inColumn((cb.left + cb.right) / 2, lineY + 40);
    TSectionCanvas* canvas = form->Canvas(dsBody);
    EXPECT_EQ(canvas->EntityAt(inColumn), curve);
    EXPECT_EQ(canvas->EntityAt(QPoint(inColumn.x(), lineY)), line);
    // Three pixels off still takes the line, whereas 40 pixels below it the curve is hit.
    EXPECT_EQ(canvas->EntityAt(QPoint(inColumn.x(), lineY + 3)), line);

    // A double-click on the column opens the column's setup.
    edited.clear();
    std::int64_t now = 5000;
    // A clock under the test's control replaces real time. The two presses come 100 apart, close
    // enough for a double-click however slowly the test runs.
    form->Controller().pressClock = [&now] { return now; };
    for (int i = 0; i < 2; ++i) {
        canvas->Press(inColumn);
        canvas->Release(inColumn);
        now += 100;
    }
    // Exactly one entry: the first press must not open the setup, and the second must open it
    // once.
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited.front(), curve);
}

// ---- setup dialogs ----

class SetupDetails : public setuptest::SetupDialogTest {};
using setuptest::Must;

TEST_F(SetupDetails, ALongStoredStaticTextSurvivesAnApplyThatChangesOnlyItsColour)
{
    TldStaticText t(dsHeader1);
    // 149 letters and a closing exclamation mark, 150 characters in all and so over the box's
    // limit of 120. A text cut short would lose the mark.
    const QString text = QString(150, QLatin1Char('s')).replace(149, 1, QLatin1Char('!'));
    t.text = text;
    t.font.color = 0x000000;
    auto dlg = CreateEntitySetupDialog(t);
    ASSERT_TRUE(dlg);
    auto* edit = Must<QLineEdit>(*dlg, "StaticText");
    EXPECT_EQ(edit->text(), text);
    // The text box is left alone, so Apply has to write back the long text as it was loaded, not a
    // version trimmed to the limit.
    Must<TColorBtn>(*dlg, "ColorBtn")->setColor(0x0000FF);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(t.text, text);
    EXPECT_EQ(t.font.color, 0x0000FFu);
    // Typing is held to the box's limit of 120 characters.
    EXPECT_EQ(setuptest::TypedLength(edit, 130), 120);
}

TEST_F(SetupDetails, ANewLinesOnePixelPenStaysThroughApply)
{
    TldLine line(dsHeader1);
    // Width 0 is how a one-pixel pen is stored. Apply must hand back 0 and not round it up to 1.
    line.pen.width = 0;
    line.pen.color = 0x00FF00;
    auto dlg = CreateEntitySetupDialog(line);
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(dlg->Apply());
    EXPECT_EQ(line.pen.width, 0);
    EXPECT_EQ(line.pen.color, 0x00FF00u);
}

TEST_F(SetupDetails, ALogarithmicValueGridWithBothCountsAtZeroIsKept)
{
    // One kind of column with a logarithmic scale: make builds it and grid reaches its value grid.
    // The cast in grid is valid only for an entity from the same case's make.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TldBase>()> make;
        std::function<THorzGrid&(TldBase&)> grid;
    };
    const Case cases[] = {
        {"curve",
         [] {
             auto c = std::make_unique<TldCurve>(dsBody);
             c->linear = false;
             // A logarithmic scale needs both ends above zero; 1 to 1000 spans three decades.
             c->leftValue = 1;
             c->rightValue = 1000;
             return std::unique_ptr<TldBase>(std::move(c));
         },
         [](TldBase& e) -> THorzGrid& { return static_cast<TldCurve&>(e).valueGrid; }},
        {"bar graph",
         [] {
             auto h = std::make_unique<TldHistogram>(dsBody);
             h->linear = false;
             h->leftValue = 1;
             h->rightValue = 100;
             return std::unique_ptr<TldBase>(std::move(h));
         },
         [](TldBase& e) -> THorzGrid& { return static_cast<TldHistogram&>(e).valueGrid; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TldBase> e = c.make();
        e->setEntityName(QStringLiteral("GR"));
        e->SetRect(plat::Rect(96, 0, 288, 200));
        // A reference into the entity, so the checks after Apply read what the dialog wrote. The
        // accessors name THorzGrid& as their return type because a deduced one would yield a copy.
        THorzGrid& g = c.grid(*e);
        g.linear = false;
        g.plot = true;
        // Zero for both counts is the value under test: Apply must neither refuse it, nor replace
        // it, nor switch the grid off.
        g.majorCount = 0;
        g.minorCount = 0;
        auto dlg = CreateEntitySetupDialog(*e);
        ASSERT_TRUE(dlg);
        ASSERT_TRUE(dlg->Apply()) << LastMessage().toStdString();
        EXPECT_TRUE(g.plot);
        EXPECT_FALSE(g.linear);
        EXPECT_EQ(g.majorCount, 0);
        EXPECT_EQ(g.minorCount, 0);
    }
}

TEST_F(SetupDetails, TheNoteEditorOpensCentredOnTheMainWindowAndADoubleClickAddsTheMacro)
{
    QMainWindow main;
    // Placed away from the screen's corner and given a fixed size, so its centre is a distinct
    // point to compare with.
    main.setGeometry(200, 150, 900, 700);
    main.show();
    QCoreApplication::processEvents();
    QPoint centre;
    // Stands in for running the editor modally: it gets the finished form, acts as the user would
    // and returns true for OK. The form's centre is noted here, as the form is not at hand after
    // EditNoteText returns.
    gNoteEditRunner = [&centre](TNoteEditFrm& f) {
        centre = f.frameGeometry().center();
        f.MacroCmb->setCurrentIndex(5); // "#d = Today's date."
        // The macro goes in at the cursor, so moving to the end gives "Logged #d" and not
        // "#dLogged ".
        f.NoteMem->moveCursor(QTextCursor::End);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(f.MacroCmb, &dbl);
        return true;
    };
    QString text = QStringLiteral("Logged ");
    TItemFont font;
    ASSERT_TRUE(EditNoteText(text, plat::Rect(0, 0, 300, 100), true, font, nullptr));
    // The runner refers to the local variable centre, so the global is emptied before that
    // variable goes out of scope.
    gNoteEditRunner = nullptr;
    EXPECT_EQ(text, QStringLiteral("Logged #d"));
    const QPoint want = main.frameGeometry().center();
    // Two pixels of slack, since centres are whole numbers and halving odd and even sizes rounds
    // differently.
    EXPECT_LE(std::abs(centre.x() - want.x()), 2);
    EXPECT_LE(std::abs(centre.y() - want.y()), 2);
}

// The ruler, the header, the body and the footer share one x origin: the
// page's right edge is drawn in the same screen column in every pane, and
// each pane's x 0 lies under the ruler's 0.
TEST_F(DesignerPanes, RulerAndEveryPaneShareOneXOrigin)
{
    // Wide enough to show the whole page at once, so the right edge is visible without scrolling.
    form->resize(1600, 900);
    QCoreApplication::processEvents();
    // OffsetStart is where the ruler's 0 lies in the ruler's own coordinates. Mapping it and the
    // canvas origins to the form makes them comparable.
    const int rulerZero = form->Ruler()->mapTo(form.get(), QPoint(form->Ruler()->OffsetStart(), 0)).x();
    for (int s : {int(dsBody), int(dsHeader1), int(dsFooter1)})
        EXPECT_EQ(form->Canvas(s)->mapTo(form.get(), QPoint(0, 0)).x(), rulerZero) << s;
    const QImage shot = form->grab().toImage();
    // The page width in pixels: 8 inches at 96 to the inch are 768.
    const int edge = plat::RoundHalfEven(plat::Screen::pixelsPerInch() * gLogSettings.PageWidth);
    // The red edge line in a row through each pane.
    auto edgeColumn = [&shot](int y) {
        // Scans from the left and returns the first pure red pixel. A row without one gives -1,
        // which cannot match the expected column.
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == qRgb(255, 0, 0))
                return x;
        return -1;
    };
    for (int s : {int(dsBody), int(dsHeader1), int(dsFooter1)}) {
        const QPoint mid = form->Canvas(s)->mapTo(form.get(), QPoint(0, 0));
        // Ten pixels below the canvas top, or two above the viewport's bottom if the pane is lower
        // than that. With both tops at 100 and a viewport 8 high, min(110, 106) picks 106; row 110
        // would lie outside the pane.
        const int y = std::min(mid.y() + 10, form->Scroll(s)->mapTo(form.get(), QPoint(0, 0)).y()
                                                 + form->Scroll(s)->viewport()->height() - 2);
        EXPECT_EQ(edgeColumn(y), rulerZero + edge) << s;
    }
}

TEST_F(DesignerPanes, HelpButtonsOfTheDesignerDialogsOpenTheirTopics)
{
    // A help folder with a page of its own for each topic.
    test::HelpTopics help({11, 56, 156, 180, 181, kAlignmentHelp});
    // Finds the button by its object name, so it works for any dialog that has a HelpBtn, shown or
    // not.
    auto clickHelp = [](QWidget* d) {
        auto* button = d->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
        ASSERT_TRUE(button) << d->windowTitle().toStdString();
        button->click();
    };
    struct Case {
        const char* what;
        int context;
        std::function<void()> run;
    };
    TldDescription description(dsBody);
    const Case cases[] = {
        {"shift body", 181,
         [&] {
             // The comma runs both calls in order: help is clicked while the dialog is open, then
             // reject ends it, which is why the shift dialog returns false below.
             test::WhenModalOpens<QDialog>([&](QDialog* d) { clickHelp(d), d->reject(); });
             TShiftRequest r;
             EXPECT_FALSE(ExecuteShiftDialog(dsBody, r));
         }},
        {"shift footer", 180,
         [&] {
             test::WhenModalOpens<QDialog>([&](QDialog* d) { clickHelp(d), d->reject(); });
             TShiftRequest r;
             EXPECT_FALSE(ExecuteShiftDialog(dsFooter1, r));
         }},
        {"alignment tool", kAlignmentHelp,
         [&] {
             test::WhenModalOpens<QDialog>([&](QDialog* d) { clickHelp(d), d->reject(); });
             double margin = 0.1;
             EXPECT_FALSE(EditSnapMargin(margin));
         }},
        {"entity list", 156,
         [&] {
             // The list is built but never run, as its button can be clicked without a modal loop.
             TEntLstDlg dlg(form->Controller());
             clickHelp(&dlg);
         }},
        {"depth interval", 56,
         [&] {
             // The depth dialog goes through its own runner; returning false plays the part of
             // Cancel.
             DepthDialogRunner() = [&](TDepthDLG& d) {
                 clickHelp(&d);
                 return false;
             };
             // The number passed in is also the help topic the button must open.
             EXPECT_FALSE(ExecuteDepthDialog(56));
             DepthDialogRunner() = nullptr;
         }},
        {"description column", 11,
         [&] {
             auto dlg = CreateEntitySetupDialog(description);
             ASSERT_TRUE(dlg);
             clickHelp(dlg.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the comparison with a one-entry list fails if a button opens
        // nothing, the wrong page or a page twice.
        help.opened.clear();
        c.run();
        EXPECT_EQ(help.opened, QList<QUrl>{QUrl::fromLocalFile(help.page(c.context))});
    }
}

TEST_F(SetupDetails, ColourButtonsListTheNamedColoursAndTheFontDialogChoosesTheFontColour)
{
    TColorBtn button;
    button.setColor(0x000000);
    ASSERT_TRUE(button.menu());
    QStringList names;
    for (QAction* a : button.menu()->actions())
        if (!a->isSeparator())
            names << a->text();
    // The order counts as well: 20 named colours, then the entry for choosing another.
    EXPECT_EQ(names, (QStringList{"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver",
                                  "Red", "Lime", "Yellow", "Blue", "Fuchsia", "Aqua", "White", "Money Green",
                                  "Sky Blue", "Cream", "Medium Gray", "&Other..."}));
    for (QAction* a : button.menu()->actions())
        if (a->text() == QLatin1String("Teal"))
            a->trigger();
    EXPECT_EQ(button.color(), plat::RGB(0, 128, 128));

    // The font dialog starts from the colour button's colour and gives it
    // the colour chosen with the font.
    test::ScopedInteractiveResponder user;
    TFontPicker picker;
    TItemFont f;
    f.name = QStringLiteral("Liberation Sans");
    f.size = 10;
    // The same value as the list's Navy, so the dialog should open with that name showing.
    f.color = plat::RGB(0, 0, 128);
    picker.setFont(f);
    QString shownColour;
    test::WhenModalOpens<TFontColorDialog>([&](TFontColorDialog* d) {
        // Read before the choice is changed, to catch the colour the dialog started with.
        shownColour = d->ColorCmb->currentText();
        d->ColorCmb->setCurrentIndex(d->ColorCmb->findText(QStringLiteral("Red")));
        QFont chosen(QStringLiteral("Liberation Serif"));
        chosen.setPointSize(14);
        chosen.setBold(true);
        d->FontPanel->setCurrentFont(chosen);
        d->accept();
    });
    ASSERT_TRUE(picker.chooseFont());
    EXPECT_EQ(shownColour, QStringLiteral("Navy"));
    EXPECT_EQ(picker.font().color, plat::RGB(255, 0, 0));
    // The chosen colour has to reach the button as well as the font, or the two would disagree.
    EXPECT_EQ(picker.colorButton()->color(), plat::RGB(255, 0, 0));
    EXPECT_EQ(picker.font().name, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(picker.font().size, 14);
    EXPECT_TRUE(picker.font().style & fsBold);

    // A colour without a name is offered as it is; Cancel changes nothing.
    picker.colorButton()->setColor(plat::RGB(18, 52, 86));
    test::WhenModalOpens<TFontColorDialog>([&](TFontColorDialog* d) {
        shownColour = d->ColorCmb->currentText();
        EXPECT_EQ(d->selectedColor(), plat::RGB(18, 52, 86));
        d->reject();
    });
    EXPECT_FALSE(picker.chooseFont());
    EXPECT_EQ(shownColour, QStringLiteral("Custom"));
    EXPECT_EQ(picker.font().color, plat::RGB(18, 52, 86));
    // Still the typeface accepted the first time: the cancelled dialog left it alone.
    EXPECT_EQ(picker.font().name, QStringLiteral("Liberation Serif"));
}
