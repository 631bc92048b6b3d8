/*
 * Runs the design editor's tab: it turns mouse and key input on six section canvases into changes
 * of the design's entities, and reads and writes the design files. A press goes to the entity
 * under the pointer through the controller, or else to the form, whose rubber band ends as a new
 * entity or a selection. File name, saved flag and settings are globals shared with the rest of
 * the program, so code that borrows the file name for another save puts it back. Construction runs
 * from views to controller to widgets to settings, and loads the current design last.
 */
#include "designer/CordraftFrm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/NumberFields.h"

#include "design/DesignGlobals.h"
#include "design/EntityFactory.h"
#include "design/TldBase.h"
#include "designer/DesignerTools.h"
#include "designer/EntLstDlg.h"
#include "designer/EntitySetupDialogs.h"
#include "designer/LogSettingsFra.h"
#include "designer/ToolPictures.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "foundation/XmlNodes.h"
#include "foundation/ui/HistoryList.h"
#include "foundation/ui/Rulers.h"
#include "platform/Clipboard.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// The open designer window, or null. It is set as soon as construction starts and cleared when the
// window gives up its program state, so the free functions below test it before they use it.
TCordraftFrm* gCordraftFrm = nullptr;
// Path of the design on screen, empty when there is none, and a bare name without a folder for
// recovered work. SaveDesign takes its target from here rather than from a parameter.
QString gDesignFileName;
namespace {
// Follows gCordraftFrm: true from the start of construction, false again after a failed
// construction or once the tab gives up its state.
bool gDesignerOpen = false;
// The format id that FillDesignHeader writes. A design whose header holds another id makes
// SaveDesign ask before it overwrites the existing file.
const QString kCurrentId = QStringLiteral("2007.0");

int Ppi()
{
    return plat::Screen::pixelsPerInch();
}

// Sends the question to the current responder instead of opening a box itself, so the installed
// responder decides how it is answered. The buttons are answer values joined with a bitwise or,
// and def is the answer offered by default.
plat::Answer Ask(plat::MessageKind kind, const QString& text, unsigned buttons, plat::Answer def)
{
    plat::Message m;
    m.kind = kind;
    m.caption = ApplicationTitle();
    m.text = text;
    m.buttons = buttons;
    m.defaultAnswer = def;
    return plat::CurrentResponder().ask(m);
}

// Puts the edges in order, each axis on its own, so that a band dragged up or to the left becomes
// an ordinary rectangle: left 90 and right 40 become 40 and 90. The direction of the drag is lost,
// which is why line tools keep their raw rectangle.
plat::Rect Normalized(plat::Rect r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// Names the entity name list that is kept beside a design. Just the last extension is dropped, so
// "a.b.ldfx" gives "a.b.enm" in the same folder. Writing the list and deleting it with an undo
// snapshot both go through here and so agree on the name.
QString EnmFileName(const QString& design)
{
    const QFileInfo fi(design);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".enm"));
}

// How far from a horizontal body line a press still takes the line.
constexpr int kLineHitTolerance = 4;

// The section order of the views the controller is made with.
constexpr TDesignSection kViewOrder[kSectionCount] = {dsBody, dsHeader1, dsHeader2, dsFooter1, dsFooter2, dsReport};

} // namespace

namespace {
// Limits a page size for arithmetic in pixels. NaN and infinity become 0, because clamp cannot
// order a NaN and neither value can be rounded to a pixel count.
double BoundedPageInches(double inches)
{
    return std::isfinite(inches) ? std::clamp(inches, 0.0, kMaxPageInches) : 0.0;
}
} // namespace

bool IsDesignerOpen()
{
    return gDesignerOpen;
}

// Follows a change of the current design that was made outside the designer. OpenDesign returns
// false for a Cancel at the save question as well as for an unreadable file, and in both cases the
// settings go back to the design on screen.
void OpenSettingsDesignInDesigner()
{
    if (!gDesignerOpen || !gCordraftFrm)
        return;
    // Taken as a copy, because opening a design rewrites FilesFormat through UpdateDesignCaption
    // while the chosen name is still needed afterwards.
    const QString chosen = gLogSettings.FilesFormat;
    if (gCordraftFrm->IsOtherDesign(chosen) && QFileInfo::exists(chosen) && !gCordraftFrm->OpenDesign(chosen)) {
        // A refused design does not become current.
        gCordraftFrm->keepUsableDesign(chosen, gDesignFileName);
    }
}

// Offers no Cancel, unlike QuerySaveChanges: No keeps the edits on screen and the design marked as
// modified, and the caller simply goes on with the file as it is on disk.
void PromptSaveDesign()
{
    if (!gDesignerOpen || gDesignSaved || !gCordraftFrm)
        return;
    const QString text = QStringLiteral("The Log Design File [") + gDesignFileName +
                         QStringLiteral("] or Page Settings have been modified.\r\n\r\nDo you want to save before continuing?");
    if (Ask(plat::MessageKind::Warning, text, plat::ansYes | plat::ansNo, plat::ansNo) == plat::ansYes)
        gCordraftFrm->Save1Click();
}

// ===========================================================================
// Section canvas

TSectionCanvas::TSectionCanvas(TCordraftFrm* form, TDesignSectionView* view, QWidget* parent)
    : QWidget(parent), m_form(form), m_view(view)
{
    // Moves must arrive with no button held too, for the resize cursors over entities and for the
    // coordinate display.
    setMouseTracking(true);
    // paintEvent covers the exposed area itself, with grid tiles or with white, so Qt need not
    // erase the background beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setToolTip(SectionDisplayName(view->section()) == QStringLiteral("Log Body") ? QStringLiteral("Log Body")
                                                                                 : SectionDisplayName(view->section()));
    // The view reaches its widget through these three hooks. They capture this canvas, so the form
    // sets them to null before the views are cleared and destroyed.
    view->onRepaint = [this] { update(); };
    // The pressed entity is held only while it lives.
    view->onRemoving = [this](const TldBase* gone) {
        // A null argument names no single entity, so the held one has to be given up then too.
        if (!gone || gone == m_pressed)
            m_pressed = nullptr;
    };
    view->mapToScreen = [this](plat::Point p) {
        const QPoint g = mapToGlobal(QPoint(p.x, p.y));
        return plat::Point{g.x(), g.y()};
    };
}

// Walks the list from its end, because paintEvent draws in list order and the last entity lies on
// top. Right and bottom edges are exclusive: bounds from 10 to 20 take x 10 to 19. An unselected
// horizontal body line with top 90 and bottom 110 is hit from y 96 to 104. Null means empty
// canvas.
TldBase* TSectionCanvas::EntityAt(const QPoint& p) const
{
    const auto& all = m_view->entities();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const plat::Rect b = (*it)->Bounds();
        if (!(p.x() >= b.left && p.x() < b.right && p.y() >= b.top && p.y() < b.bottom))
            continue;
        // A horizontal body line spans the band across the columns: it is
        // taken at its line (or anywhere once selected), so a column below
        // it can still be pressed and double-clicked.
        if ((*it)->type() == etHorzLine && !m_form->Controller().IsSelected(*it) &&
            std::abs(p.y() - (b.top + b.bottom) / 2) > kLineHitTolerance)
            continue;
        return *it;
    }
    return nullptr;
}

namespace {
// A button that is neither right nor middle counts as left, extra mouse buttons included.
TMouseButton ToButton(Qt::MouseButton b)
{
    return b == Qt::RightButton ? TMouseButton::Right : b == Qt::MiddleButton ? TMouseButton::Middle : TMouseButton::Left;
}
TShiftState ToShift(Qt::KeyboardModifiers m)
{
    return TShiftState{bool(m & Qt::ControlModifier), bool(m & Qt::ShiftModifier)};
}
} // namespace

// Offers the press to the entity under the pointer first, in coordinates counted from that
// entity's top left corner. With no entity there, a left press starts the form's rubber band.
// m_pressed records which of the two gets the moves and the release that follow.
void TSectionCanvas::Press(const QPoint& p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    TldController& c = m_form->Controller();
    // Dropped before anything else, so that a press whose release never arrived cannot leave an
    // old entity holding the mouse.
    m_pressed = nullptr;
    if (TldBase* e = EntityAt(p)) {
        // An insert tool of the other kind passes through entities to the
        // canvas, like a press on the empty canvas.
        m_pressed = e;
        const plat::Rect b = e->Bounds();
        // The form knows whether a tool is still waiting to be placed, so the controller is told
        // again at each press on an entity.
        c.insertToolActive = m_form->Armed();
        // These three callbacks hold this canvas, so each press binds them again to the canvas it
        // happened on. Left alone, they would send the form the points of whichever canvas was
        // pressed before.
        c.OnInsertPress = [this](TDesignSectionView*, plat::Point q) { m_form->CanvasMouseDown(this, {q.x, q.y}); };
        c.OnInsertMove = [this](TDesignSectionView*, plat::Point q) { m_form->CanvasMouseMove(this, {q.x, q.y}); };
        c.OnInsertRelease = [this](TDesignSectionView*, plat::Point q) { m_form->CanvasMouseUp(this, {q.x, q.y}); };
        c.MouseDown(*e, ToButton(button), ToShift(mods), p.x() - b.left, p.y() - b.top);
        // A left press that starts no drag opened the entity's setup dialog:
        // its release went to the dialog, and the entity may be gone by the
        // next event. A right press has nothing to follow either.
        if (button == Qt::RightButton || (!c.dragging() && !c.insertToolActive))
            m_pressed = nullptr;
        m_form->UpdateStatus();
        return;
    }
    if (button == Qt::LeftButton)
        m_form->CanvasMouseDown(this, p);
}

// Sends a move to the pressed entity if there is one, then to an entity merely hovered over while
// no tool is armed, and otherwise to the form. A pressed entity gets moves outside its bounds as
// well: with its left edge at 50 and the pointer at 40, the controller receives x as -10.
void TSectionCanvas::Move(const QPoint& p, Qt::KeyboardModifiers mods)
{
    TldController& c = m_form->Controller();
    if (m_pressed) {
        const plat::Rect b = m_pressed->Bounds();
        c.MouseMove(*m_pressed, ToShift(mods), p.x() - b.left, p.y() - b.top);
        return;
    }
    TldBase* over = EntityAt(p);
    if (over && !m_form->Armed()) {
        const plat::Rect b = over->Bounds();
        // The same call as during a drag, but no press stands behind it here; its result serves to
        // pick the pointer shape.
        const TDesignCursor cur = c.MouseMove(*over, ToShift(mods), p.x() - b.left, p.y() - b.top);
        switch (cur) {
        case TDesignCursor::SizeWE: setCursor(Qt::SizeHorCursor); break;
        case TDesignCursor::SizeNS: setCursor(Qt::SizeVerCursor); break;
        case TDesignCursor::SizeNWSE: setCursor(Qt::SizeFDiagCursor); break;
        case TDesignCursor::SizeNESW: setCursor(Qt::SizeBDiagCursor); break;
        case TDesignCursor::Drag: setCursor(Qt::SizeAllCursor); break;
        default: unsetCursor(); break;
        }
        return;
    }
    // Removes a resize shape left over from an entity. With a tool armed, the pointer was set by
    // setCursors and has to stay.
    if (!m_form->Armed())
        unsetCursor();
    m_form->CanvasMouseMove(this, p);
}

void TSectionCanvas::Release(const QPoint& p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    TldController& c = m_form->Controller();
    if (m_pressed) {
        TldBase* e = m_pressed;
        // Cleared before the controller runs, so that nothing it sets off during the release finds
        // the entity still held.
        m_pressed = nullptr;
        const plat::Rect b = e->Bounds();
        c.MouseUp(*e, ToButton(button), ToShift(mods), p.x() - b.left, p.y() - b.top);
        // Can turn the saved flag off but not on: a saved design becomes modified when the
        // controller still reports a drag, and a modified one stays modified.
        if (!c.insertToolActive)
            gDesignSaved = gDesignSaved && !c.dragging();
        m_form->UpdateStatus();
        return;
    }
    if (button == Qt::LeftButton)
        m_form->CanvasMouseUp(this, p);
}

void TSectionCanvas::mousePressEvent(QMouseEvent* e)
{
    // The form's key filter handles keys sent to its child widgets, so the canvas takes the focus
    // to bring the designer's keys into effect.
    setFocus();
    // The controller learns the time of the press before the press is acted on.
    // mouseDoubleClickEvent later compares its own time with it to recognise an echo.
    m_form->Controller().InputPress(std::int64_t(e->timestamp()));
    Press(e->position().toPoint(), e->button(), e->modifiers());
}

void TSectionCanvas::mouseMoveEvent(QMouseEvent* e)
{
    Move(e->position().toPoint(), e->modifiers());
}

void TSectionCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    Release(e->position().toPoint(), e->button(), e->modifiers());
}

void TSectionCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of the double click has acted; a double-click event
    // without its press is the double click.
    TldController& c = m_form->Controller();
    if (c.IsEchoOfPress(std::int64_t(e->timestamp())))
        return;
    setFocus();
    c.InputPress(std::int64_t(e->timestamp()), true);
    Press(e->position().toPoint(), e->button(), e->modifiers());
}

// The menu exists for entities alone; on empty canvas nothing opens. The menu runs its own event
// loop, so the entity pointer is checked against the view again before it is used.
void TSectionCanvas::contextMenuEvent(QContextMenuEvent* e)
{
    TldBase* entity = EntityAt(e->pos());
    if (!entity)
        return;
    QMenu menu(this);
    QAction* edit = menu.addAction(QStringLiteral("&Edit Entity"));
    QAction* back = menu.addAction(QStringLiteral("&Send To Back"));
    QAction* del = menu.addAction(QStringLiteral("&Delete Entity"));
    QAction* chosen = menu.exec(e->globalPos());
    // The entity may have gone while the menu was open.
    if (!chosen || !m_view->owns(entity))
        return;
    if (chosen == edit)
        m_form->Controller().EditEntity(*entity);
    else if (chosen == back)
        m_form->Controller().SendToBack(entity);
    else if (chosen == del) {
        // DeleteSelection removes whatever is selected, so the selection is first narrowed to this
        // entity. Without that, other selected entities would go with it.
        m_form->Controller().ClearSelection();
        m_form->Controller().Select(entity);
        m_form->DeleteSelection();
    }
    m_form->UpdateStatus();
}

// Paints from back to front: grid or white, the entities in list order, the controller's bands,
// the page edge and last the form's own rubber band.
void TSectionCanvas::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const QRect clip = e->rect();
    const QImage& tile = m_form->GridImage();
    if (m_form->ShowGrid() && !tile.isNull()) {
        // Tiles are counted from the canvas origin and not from the exposed area, so the grid
        // stays in place whatever part is redrawn. QRect::bottom is inclusive, hence the added 1:
        // a clip at top 0 with height 100 has bottom 99.
        for (int y = 0; y < clip.bottom() + 1; y += tile.height())
            for (int x = 0; x < width(); x += tile.width())
                painter.drawImage(x, y, tile);
    } else {
        painter.fillRect(clip, Qt::white);
    }
    plat::QPainterCanvas canvas(&painter, plat::Size{width(), height()}, Ppi(), Ppi());
    for (TldBase* entity : m_view->entities())
        m_form->Controller().Paint(canvas, *entity);
    m_form->Controller().DrawRubberBands(canvas);
    // The right edge of the page.
    const int edge = plat::RoundHalfEven(Ppi() * BoundedPageInches(gLogSettings.PageWidth));
    // At 96 pixels per inch a page 8.5 inches wide puts the edge at x = 816.
    canvas.setPen(plat::Pen{plat::psSolid, 0, 0x0000FF});
    canvas.moveTo(edge, 0);
    canvas.lineTo(edge, clip.bottom() + 1);
    // The form keeps a single band for the six canvases, so just the canvas of the current view
    // draws it.
    if (m_form->RubberShown() && m_form->Controller().currentView() == m_view) {
        const plat::Rect r = m_form->RubberRect();
        // The product of height and width tells which way the line slopes. From (10,10) to (50,40)
        // it is 30 * 40, positive; from (10,40) to (50,10) it is -30 * 40, negative. A drag from
        // bottom right to top left gives two negative factors and counts like the first.
        if (m_form->RubberIsLine())
            TSelectionHandles::DrawRubberLine(canvas, r, (r.bottom - r.top) * (r.right - r.left) >= 0);
        else
            TSelectionHandles::DrawRubberRect(canvas, Normalized(r));
    }
}

// ===========================================================================
// The window

TCordraftFrm::TCordraftFrm(QWidget* parent) : QWidget(parent)
{
    LogLine(QStringLiteral("Start initializing Cordraft..."));
    // Both globals are set before create() runs and are taken back below if it throws.
    gDesignerOpen = true;
    gCordraftFrm = this;
    try {
        create();
    } catch (...) {
        // What the window took is given back; the designer is not open.
        qApp->removeEventFilter(this);
        // A constructor that throws never reaches its own destructor, so the clean-up is done here
        // by hand. The history list goes before the menu it fills, which Qt deletes together with
        // the window.
        delete m_history;
        m_history = nullptr;
        // create() may have stopped at any step, so a view or the controller may still be missing,
        // and both are tested. The hooks point at canvases that are about to go.
        for (const auto& v : m_views)
            if (v) {
                v->onRepaint = nullptr;
                v->onRemoving = nullptr;
                v->mapToScreen = nullptr;
                if (m_controller)
                    m_controller->ClearSection(v.get());
            }
        if (gDesignList == m_designList.get())
            gDesignList = nullptr;
        FreeItemBrushBitmaps();
        gDesignerOpen = false;
        gCordraftFrm = nullptr;
        throw;
    }
}

// Builds in the order in which the parts need one another: views, the controller over them,
// widgets and menus, then the stored settings, the dialogs, the tool lists, the key filter and the
// design. Moving a step forward would make it use parts that are still null.
void TCordraftFrm::create()
{
    setObjectName(QStringLiteral("CordraftFrm"));
    m_groups << QStringLiteral("Default");
    // The views own the entities: they adopt and destroy them. This list takes references to them,
    // and gDesignList publishes it to the rest of the program.
    m_designList = std::make_unique<TBaseList>(false);
    gDesignList = m_designList.get();
    std::array<TDesignSectionView*, kSectionCount> raw{};
    for (int i = 0; i < kSectionCount; ++i) {
        // The loop index doubles as the section value, and sections index the view, scroll and
        // canvas arrays throughout, so the enum must run from 0 without gaps.
        m_views[std::size_t(i)] = std::make_unique<TDesignSectionView>(TDesignSection(i));
        raw[std::size_t(i)] = m_views[std::size_t(i)].get();
    }
    m_controller = std::make_unique<TldController>(raw);
    m_controller->OnStatus = [this] { UpdateStatus(); };
    // A hook for the controller to announce a change, so that the undo snapshot is taken and the
    // design is marked as modified.
    m_controller->OnBeforeChange = [this] { DoBeforeChange(); };
    m_controller->OnPushUndoState = [this] { PushUndoState(); };
    // ShiftDialog is looked up when the hook is called and may therefore be assigned later, as
    // happens below. With none set, the answer is false.
    m_controller->OnShiftDialog = [this](TDesignSection s, TShiftRequest& r) {
        return ShiftDialog ? ShiftDialog(s, r) : false;
    };
    m_controller->doubleClickInterval = QApplication::doubleClickInterval();

    // Cleared before LoadCurrentDesign, which compares the design named in the settings with this
    // name. A name left over from an earlier window would make that design look as if it were
    // loaded already.
    gDesignFileName.clear();
    gDesignSaved = true;
    LoadItemBrushBitmaps();

    buildWindow();
    buildMenus();

    // The reopen history: number 1 ends on top.
    TLogEdRecord& s = gLogSettings;
    for (int i = 9; i >= 0; --i) {
        const QString f = s.CordraftHistory[std::size_t(i)];
        if (!f.isEmpty() && QFileInfo::exists(f))
            m_history->AddFile(f);
    }
    // Unlike the menu above, this keeps the names of missing files as well. OpenAsCurrentDesign
    // and New1Click look here before they add an entry to the history.
    for (const QString& f : s.CordraftHistory)
        if (!f.isEmpty())
            m_historyNames << f;
    // The status button and the menu item show one state and are set together. Their handlers
    // listen to clicked and triggered, which setChecked does not emit, so nothing is called back
    // here.
    m_gridBtn->setChecked(s.CordraftGridOn);
    m_snapBtn->setChecked(s.CordraftSnapOn);
    Action(QStringLiteral("ShowGrid1"))->setChecked(s.CordraftGridOn);
    Action(QStringLiteral("Snap1"))->setChecked(s.CordraftSnapOn);
    ApplyDisplayUnits();
    m_controller->OnCursorPosition = [this](int rulerX, const QString& text) {
        m_xyPnl->setText(text);
        m_ruler->SetPosition(rulerX - m_horzPos); // canvas x to the visible ruler
    };
    ResetPageView();
    // The dialogs are held as function objects and can be replaced. An empty name stands for a
    // cancelled dialog, here as in OpenDialog.
    SaveDialog = [this](const QString& start) {
        return AskSaveFileName(this, QStringLiteral("Save Log Design"), start,
                               QStringLiteral("Design Format Files (*.ldfx)"), true,
                               [](QFileDialog& dlg) { dlg.setDefaultSuffix(QStringLiteral("ldfx")); });
    };
    OpenDialog = [this] {
        return AskOpenFileName(this, QStringLiteral("Open Log Design"), gLogSettings.FilesLastFolder,
                                            QStringLiteral("Log Design (*.ldfx);;Old Log Design (*.ldf)"));
    };
    ShiftDialog = [this](TDesignSection s, TShiftRequest& r) { return ExecuteShiftDialog(s, r, this); };
    SnapMarginDialog = [this](double& m) { return EditSnapMargin(m, this); };
    EntityListDialog = [](TCordraftFrm& form) {
        // A failure is reported and ends here, so ViewEntityList1Click still clears the selection
        // and repaints afterwards.
        try {
            TEntLstDlg dlg(form.Controller(), &form);
            ExecModal(dlg);
        } catch (const std::exception& e) {
            ShowError(QString::fromLocal8Bit(e.what()) +
                      QStringLiteral(" - Unable to create or open the Entity List dialog."));
        }
    };
    fillToolLists();
    ResetTool();
    // Installed on the application, so that keys are seen before the focused child acts on them.
    // It comes after the controller and the tool lists are built, because the filter uses both.
    qApp->installEventFilter(this);
    // Comes last because it resizes canvases, fills the views, changes the caption and may show a
    // warning box.
    LoadCurrentDesign();
    LogLine(QStringLiteral("   Done creating Cordraft"));
}

TCordraftFrm::~TCordraftFrm()
{
    // Has no effect if TabClosed has already run.
    releaseProgramState();
    delete m_history; // before the menu it fills
    m_history = nullptr;
    // The canvases are child widgets, which the QWidget base deletes after this class's members,
    // the views and the controller among them, are gone. The links between the two are therefore
    // cut while both sides still exist.
    for (int i = 0; i < kSectionCount; ++i) {
        m_views[std::size_t(i)]->onRepaint = nullptr;
        m_views[std::size_t(i)]->onRemoving = nullptr;
        m_views[std::size_t(i)]->mapToScreen = nullptr;
        m_controller->ClearSection(m_views[std::size_t(i)].get());
    }
}

// Gives back what the window took from the program, once, whether TabClosed or the destructor gets
// here first. The settings are read from widgets, so this has to run while the widgets exist.
void TCordraftFrm::releaseProgramState()
{
    if (m_released)
        return;
    m_released = true;
    qApp->removeEventFilter(this);
    storeSettings();
    ClearUndoFiles();
    if (gDesignList == m_designList.get())
        gDesignList = nullptr;
    // Another designer may already be the program's: its state stays.
    if (gCordraftFrm != this && gCordraftFrm)
        return;
    // Reached when this window is the registered one or when none is registered; the return above
    // keeps the bitmaps and flags for a newer designer.
    FreeItemBrushBitmaps();
    gDesignerOpen = false;
    gCordraftFrm = nullptr;
}

// Lets go at once instead of waiting for the destructor: the factory at the end refuses to make a
// designer while gCordraftFrm is set.
void TCordraftFrm::TabClosed()
{
    // The settings and the undo files go with the program state.
    releaseProgramState();
}

// Copies the layout, the history and the grid and snap states into the settings, once per window.
// Page size and the current design are not handled here, because they are written to the settings
// as they change.
void TCordraftFrm::storeSettings()
{
    if (m_settingsStored)
        return;
    m_settingsStored = true;
    TLogEdRecord& s = gLogSettings;
    // The bands and the tool panel keep the sizes the user gave them; sizes
    // only laid out are not written back.
    const QList<int> v = m_vsplit->sizes();
    if (m_bandsMoved && v.size() >= 2) {
        s.CordraftHeaderHeight = v[0];
        s.CordraftBodyHeight = v[1];
    }
    if (m_toolPanelMoved)
        s.CordraftToolPanelWidth = m_toolPnl->width();
    // Ten slots are written in each case, and those past the end of the list become empty, so a
    // shorter history leaves no old names behind.
    for (int i = 0; i < 10; ++i)
        s.CordraftHistory[std::size_t(i)] = i < m_history->Count() ? (*m_history)[i] : QString();
    s.CordraftSnapOn = SnapOn();
    s.CordraftGridOn = ShowGrid();
    s.CordraftToolTextCentered = m_toolTextCentered;
}

// Finds an action by its object name with a linear search and returns null for an unknown name.
// Callers use the result unchecked, so a name changed in buildMenus has to change at its uses too.
QAction* TCordraftFrm::Action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TCordraftFrm::buildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The toolbar docks on any side of the window; the user drags it there.
    m_dockSite = new QMainWindow(this);
    // A main window serves here for its tool bar docking; the Widget flag makes it an ordinary
    // child instead of a window of its own.
    m_dockSite->setWindowFlags(Qt::Widget);
    m_dockSite->setObjectName(QStringLiteral("ProgramDock"));
    outer->addWidget(m_dockSite, 1);
    m_toolbar = new QToolBar(m_dockSite);
    m_toolbar->setObjectName(QStringLiteral("ProgramTB"));
    m_toolbar->setToolTip(QStringLiteral("Mouse down and drag to reposition the tool bar."));
    m_toolbar->setMovable(true);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(16, 16));
    m_dockSite->addToolBar(ToolBarAreaOfAlignment(gLogSettings.CordraftProgramMenu), m_toolbar);
    // The side is stored once the bar is docked again; while it floats under the pointer it has no
    // final side.
    connect(m_toolbar, &QToolBar::topLevelChanged, this, [this](bool floating) {
        if (!floating)
            EntityTBPosChanged();
    });
    connect(m_toolbar, &QToolBar::orientationChanged, this, [this] { EntityTBPosChanged(); });

    m_hsplit = new QSplitter(Qt::Horizontal, m_dockSite);
    m_hsplit->setHandleWidth(6);
    m_dockSite->setCentralWidget(m_hsplit);

    // The tool panel: the header/footer list and the body list.
    m_toolPnl = new QWidget(m_hsplit);
    m_toolPnl->setObjectName(QStringLiteral("ToolPnl"));
    m_toolPnl->setMinimumWidth(1);
    auto* tl = new QVBoxLayout(m_toolPnl);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    auto* headerBtn = new QPushButton(QStringLiteral("Header/Footer"), m_toolPnl);
    m_headerLv = new QListWidget(m_toolPnl);
    m_headerLv->setObjectName(QStringLiteral("HeaderLv"));
    auto* bodyBtn = new QPushButton(QStringLiteral("Log Body"), m_toolPnl);
    m_bodyLv = new QListWidget(m_toolPnl);
    m_bodyLv->setObjectName(QStringLiteral("LogBodyLv"));
    for (QListWidget* lv : {m_headerLv, m_bodyLv})
        lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tl->addWidget(headerBtn);
    tl->addWidget(m_headerLv, 1);
    tl->addWidget(bodyBtn);
    tl->addWidget(m_bodyLv, 1);
    m_bodyLv->setVisible(false);
    // One list open at a time.
    connect(headerBtn, &QPushButton::clicked, this, [this] {
        m_headerLv->setVisible(true);
        m_bodyLv->setVisible(false);
        ResetTool();
    });
    connect(bodyBtn, &QPushButton::clicked, this, [this] {
        m_headerLv->setVisible(false);
        m_bodyLv->setVisible(true);
        ResetTool();
    });
    // The tool lists' popup: text under the icons or beside them.
    auto* centered = new QAction(QStringLiteral("Text Centered"), this);
    auto* beside = new QAction(QStringLiteral("Text Right"), this);
    auto* placement = new QActionGroup(this);
    for (QAction* a : {centered, beside}) {
        a->setCheckable(true);
        placement->addAction(a);
    }
    centered->setObjectName(QStringLiteral("LargeIcons1"));
    beside->setObjectName(QStringLiteral("SmallIcons1"));
    m_actions << centered << beside;
    // One connection covers both choices: the exclusive group switches this action off when the
    // other is picked, and toggled reports either change.
    connect(centered, &QAction::toggled, this, [this](bool on) { SetToolTextCentered(on); });
    centered->setChecked(gLogSettings.CordraftToolTextCentered);
    beside->setChecked(!gLogSettings.CordraftToolTextCentered);
    // With the setting off, setChecked(false) on an unchecked action emits nothing, so the layout
    // has to be applied directly.
    SetToolTextCentered(gLogSettings.CordraftToolTextCentered);
    for (QListWidget* lv : {m_headerLv, m_bodyLv}) {
        lv->setContextMenuPolicy(Qt::ActionsContextMenu);
        lv->addAction(centered);
        lv->addAction(beside);
    }
    // The click is resolved by the tool code that fillToolLists stores with the item, not by the
    // row.
    for (QListWidget* lv : {m_headerLv, m_bodyLv})
        connect(lv, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { ToolButtonClick(item->data(Qt::UserRole).value<int>()); });

    // The right side: ruler, header notebook, body, footer notebook, status.
    auto* right = new QWidget(m_hsplit);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    m_ruler = new TScaledRuler(right);
    m_ruler->setObjectName(QStringLiteral("HRuler1"));
    m_ruler->setFixedHeight(32);
    m_ruler->SetDirection(smdHorizontalUp);
    m_ruler->SetMeasure(smmInch);
    m_ruler->SetColor(0x00FFFF);
    m_ruler->SetMarginColor(0x808080);
    m_ruler->SetPositionColor(plat::clBlack);
    m_ruler->SetPositionStep(1);
    rl->addWidget(m_ruler);

    m_vsplit = new QSplitter(Qt::Vertical, right);
    m_vsplit->setHandleWidth(8);
    m_vsplit->setChildrenCollapsible(false);
    rl->addWidget(m_vsplit, 1);
    m_headerNB = new QTabWidget(m_vsplit);
    m_headerNB->setObjectName(QStringLiteral("HeaderNB"));
    m_headerNB->setTabPosition(QTabWidget::South);
    // The notebooks draw no frame around their pages, so that their
    // sections share the body's x origin.
    m_headerNB->setDocumentMode(true);
    // Builds the scroll box and canvas of one section and files both under the section's index.
    // The Tag tells the shared scroll handlers which pane is calling. The order of the addTab
    // calls below fixes the page numbers HeaderCmbChange works with: 0 for Header 1, 1 for Header
    // 2, 2 for Report.
    auto makeSection = [this](TDesignSection s, QWidget* parent) {
        auto* box = new TScrollTrack(parent);
        box->Tag = s;
        // No frame: every section's canvas starts where the ruler starts.
        box->setFrameShape(QFrame::NoFrame);
        // The canvas keeps the size that the page settings give it and does not follow the
        // viewport, so the scroll range matches the page.
        box->setWidgetResizable(false);
        box->setBackgroundRole(QPalette::Base);
        auto* canvas = new TSectionCanvas(this, m_views[std::size_t(s)].get(), box);
        box->setWidget(canvas);
        box->OnHorizMove = [this](TScrollTrack* t) { scrollHorizMove(t); };
        // The vertical position belongs to the single pane, whereas the horizontal one is shared
        // through scrollHorizMove.
        box->OnVertMove = [this](TScrollTrack* t) {
            m_views[std::size_t(t->Tag)]->scrollPosition.y = t->VertPos();
        };
        m_scrolls[std::size_t(s)] = box;
        m_canvases[std::size_t(s)] = canvas;
        return box;
    };
    m_headerNB->addTab(makeSection(dsHeader1, m_headerNB), QStringLiteral("Header 1"));
    m_headerNB->addTab(makeSection(dsHeader2, m_headerNB), QStringLiteral("Header 2"));
    m_headerNB->addTab(makeSection(dsReport, m_headerNB), QStringLiteral("Report"));
    m_vsplit->addWidget(makeSection(dsBody, m_vsplit));
    m_footerNB = new QTabWidget(m_vsplit);
    m_footerNB->setObjectName(QStringLiteral("FooterNB"));
    m_footerNB->setTabPosition(QTabWidget::South);
    m_footerNB->setDocumentMode(true);
    // tabBarClicked comes from the user's click and not from setCurrentIndex, so HeaderCmbChange
    // can switch the page without being called again.
    connect(m_headerNB, &QTabWidget::tabBarClicked, this, [this](int i) { HeaderCmbChange(i); });
    connect(m_footerNB, &QTabWidget::tabBarClicked, this, [this](int i) { FooterCmbChange(i); });
    m_footerNB->addTab(makeSection(dsFooter1, m_footerNB), QStringLiteral("Footer 1"));
    m_footerNB->addTab(makeSection(dsFooter2, m_footerNB), QStringLiteral("Footer 2"));
    m_vsplit->addWidget(m_footerNB);

    // The status panel.
    auto* status = new QWidget(right);
    status->setObjectName(QStringLiteral("StatusPNL"));
    status->setFixedHeight(26);
    auto* sl = new QHBoxLayout(status);
    sl->setContentsMargins(2, 1, 2, 1);
    m_xyPnl = new QLabel(status);
    m_xyPnl->setObjectName(QStringLiteral("XYLocationPNL"));
    m_xyPnl->setToolTip(QStringLiteral("Coordinates."));
    m_xyPnl->setMinimumWidth(90);
    m_xyPnl->setFrameShape(QFrame::StyledPanel);
    m_gridBtn = new QToolButton(status);
    m_gridBtn->setText(QStringLiteral("Grid"));
    m_gridBtn->setToolTip(QStringLiteral("Show snap grid."));
    m_gridBtn->setCheckable(true);
    m_snapBtn = new QToolButton(status);
    m_snapBtn->setText(QStringLiteral("Snap"));
    m_snapBtn->setToolTip(QStringLiteral("Snap to grid."));
    m_snapBtn->setCheckable(true);
    m_gridResEd = new TRealSpinBox(status);
    m_gridResEd->setObjectName(QStringLiteral("GridResEd"));
    m_gridResEd->setDecimals(4);
    m_gridResEd->setSingleStep(0.1);
    m_gridResEd->setMaximum(2.0);
    m_gridResEd->setValue(0.25);
    m_headerCmb = new QComboBox(status);
    m_headerCmb->setObjectName(QStringLiteral("HeaderCmb"));
    m_headerCmb->addItems({QStringLiteral("Header 1"), QStringLiteral("Header 2"), QStringLiteral("Report")});
    m_footerCmb = new QComboBox(status);
    m_footerCmb->setObjectName(QStringLiteral("FooterCmb"));
    m_footerCmb->addItems({QStringLiteral("Footer 1"), QStringLiteral("Footer 2")});
    auto* prev = new QToolButton(status);
    prev->setText(QStringLiteral("<<"));
    prev->setToolTip(QStringLiteral("Previous entity."));
    auto* next = new QToolButton(status);
    next->setText(QStringLiteral(">>"));
    next->setToolTip(QStringLiteral("Next entity."));
    m_modifiedPnl = new QLabel(status);
    m_modifiedPnl->setObjectName(QStringLiteral("ModifiedPnl"));
    m_modifiedPnl->setMinimumWidth(70);
    m_modifiedPnl->setFrameShape(QFrame::StyledPanel);
    for (QWidget* w : std::initializer_list<QWidget*>{m_xyPnl, m_gridBtn, m_snapBtn, m_gridResEd, m_headerCmb,
                                                      m_footerCmb, prev, next, m_modifiedPnl})
        sl->addWidget(w);
    sl->addStretch(1);
    rl->addWidget(status);

    connect(m_gridBtn, &QToolButton::clicked, this, [this](bool on) { SetShowGrid(on); });
    connect(m_snapBtn, &QToolButton::clicked, this, [this](bool on) { SetSnap(on); });
    // Waits for the end of the entry, so a half-typed number does not rebuild the grid. A setValue
    // from ApplyDisplayUnits does not come back through this signal either.
    connect(m_gridResEd, &QDoubleSpinBox::editingFinished, this, [this] { GridResEdChange(); });
    // activated reports choices made by the user; setCurrentIndex does not emit it, which keeps
    // the combo and the tabs from calling each other in a loop.
    connect(m_headerCmb, &QComboBox::activated, this, [this](int i) { HeaderCmbChange(i); });
    connect(m_footerCmb, &QComboBox::activated, this, [this](int i) { FooterCmbChange(i); });
    connect(prev, &QToolButton::clicked, this, [this] { PrevNextEntBtnClick(false); });
    connect(next, &QToolButton::clicked, this, [this] { PrevNextEntBtnClick(true); });

    const TLogEdRecord& s = gLogSettings;
    // Default height of a band when none is stored: a program height of 800 gives 200, and
    // anything below 240 gives 60.
    const int quarter = std::max(60, s.ProgramHeight / 4);
    const int hh = s.CordraftHeaderHeight > 0 ? s.CordraftHeaderHeight : quarter;
    const int bh = s.CordraftBodyHeight > 0 ? s.CordraftBodyHeight : quarter;
    // The footer band starts with the header's height, as the settings hold no height for it.
    m_vsplit->setSizes({hh, bh, hh});
    m_hsplit->setSizes({s.CordraftToolPanelWidth > 0 ? s.CordraftToolPanelWidth : 120, 800});
    // Extra width goes to the drawing side when the window grows, and the tool panel keeps its
    // size.
    m_hsplit->setStretchFactor(1, 1);
    // These flags tell storeSettings that the user dragged a handle. Sizes that come from the
    // layout leave them false, and the stored sizes then remain as they were.
    connect(m_vsplit, &QSplitter::splitterMoved, this, [this] { m_bandsMoved = true; });
    connect(m_hsplit, &QSplitter::splitterMoved, this, [this] { m_toolPanelMoved = true; });
}

// Turns the stored number into a docking side: 2 is bottom, 3 left and 4 right. Other numbers, 0
// included, mean top. AlignmentOfToolBarArea is the inverse and writes top as 1, so a stored 0
// comes back as 1.
Qt::ToolBarArea ToolBarAreaOfAlignment(int alignment)
{
    switch (alignment) {
    case 2: return Qt::BottomToolBarArea;
    case 3: return Qt::LeftToolBarArea;
    case 4: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

int AlignmentOfToolBarArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::BottomToolBarArea: return 2;
    case Qt::LeftToolBarArea: return 3;
    case Qt::RightToolBarArea: return 4;
    default: return 1;
    }
}

void TCordraftFrm::SetToolbarArea(Qt::ToolBarArea area)
{
    // For a bar the main window already manages, addToolBar moves it and does not add a second
    // one.
    m_dockSite->addToolBar(area, m_toolbar);
    EntityTBPosChanged();
}

Qt::ToolBarArea TCordraftFrm::ToolbarArea() const
{
    return m_dockSite->toolBarArea(m_toolbar);
}

// Writes the side into the settings at once, so storeSettings has nothing to do for the tool bar.
void TCordraftFrm::EntityTBPosChanged()
{
    gLogSettings.CordraftProgramMenu = AlignmentOfToolBarArea(ToolbarArea());
}

void TCordraftFrm::buildMenus()
{
    // Makes one menu entry. The object name is the key for Action(). The entry is also added to
    // the form itself, because a shortcut limited to a widget and its children works for actions
    // that belong to that widget.
    auto act = [this](QMenu* menu, const QString& name, const QString& text, std::function<void()> fn,
                      const QKeySequence& key = {}, const QString& hint = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (!hint.isEmpty())
            a->setStatusTip(hint), a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [fn] { fn(); });
        addAction(a);
        m_actions << a;
        return a;
    };
    QMenu* file = new QMenu(QStringLiteral("&File"), this);
    QMenu* newMenu = file->addMenu(QStringLiteral("&New"));
    m_menus[QStringLiteral("New")] = newMenu;
    QAction* newAct = act(newMenu, QStringLiteral("New1"), QStringLiteral("Log&Design"), [this] { New1Click(); },
                          QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("Create a new Log Design file."));
    // Ctrl+O as in the program's other windows: the tab's Open is the program's.
    QAction* openAct = act(file, QStringLiteral("Open2"), QStringLiteral("&Open..."), [this] { Open2Click(); },
                           QKeySequence::Open, QStringLiteral("Open an existing Log Design file."));
    m_reopenMenu = file->addMenu(QStringLiteral("&Reopen"));
    // The limit of 10 matches the ten history slots that are read in create() and written in
    // storeSettings. It is created here because it fills the Reopen menu.
    m_history = new THistoryList(m_reopenMenu, [this](int i) { HistoryListLoad(i); }, 10);
    // An empty history hides the whole submenu; this is decided each time the File menu opens.
    connect(file, &QMenu::aboutToShow, this, [this] { m_reopenMenu->menuAction()->setVisible(m_history->Count() > 0); });
    QAction* saveAct = act(file, QStringLiteral("Save1"), QStringLiteral("&Save"), [this] { Save1Click(); }, {},
                           QStringLiteral("Save changes to the current Log Design file."));
    act(file, QStringLiteral("Saveas1"), QStringLiteral("Save &as..."), [this] { Saveas1Click(); });
    m_menus[QStringLiteral("File")] = file;

    QMenu* edit = new QMenu(QStringLiteral("&Edit"), this);
    // The key is part of the caption text here and not a shortcut. Ctrl+Z is handled in
    // DesignerKey, as are the keys for cut, copy and paste, whose entries have no shortcut either.
    act(edit, QStringLiteral("Undo1"), QStringLiteral("&Undo          Ctrl+Z"), [this] { UndoLastChange(); });
    edit->addSeparator();
    QAction* cut = act(edit, QStringLiteral("Cut1"), QStringLiteral("Cu&t"), [this] { Cut1Click(); }, {},
                       QStringLiteral("Place the selected entities in the clipboard."));
    QAction* copy = act(edit, QStringLiteral("Copy2"), QStringLiteral("&Copy"), [this] { Copy2Click(); }, {},
                        QStringLiteral("Copy the selected entities to the clipboard."));
    QAction* paste = act(edit, QStringLiteral("Paste1"), QStringLiteral("&Paste"), [this] { Paste1Click(); }, {},
                         QStringLiteral("Paste entities from the clipboard."));
    act(edit, QStringLiteral("Clear1"), QStringLiteral("&Delete"), [this] { DeleteSelection(); });
    act(edit, QStringLiteral("SelectAll1"), QStringLiteral("Select &All in Pane"), [this] { SelectAll1Click(); });
    edit->addSeparator();
    // The section is worked out when the entry is chosen, from the page then on top.
    act(edit, QStringLiteral("ShiftHeaderItems1"), QStringLiteral("Shift &Header/Report Items..."), [this] {
        const int page = m_headerNB->currentIndex();
        ShiftItems(page == 0 ? dsHeader1 : page == 1 ? dsHeader2 : dsReport);
    });
    act(edit, QStringLiteral("ShiftBodyItems1"), QStringLiteral("Shift &Body Items..."), [this] { ShiftItems(dsBody); });
    act(edit, QStringLiteral("ShiftFooterItems1"), QStringLiteral("Shift &Footer Items..."),
        [this] { ShiftItems(m_footerNB->currentIndex() != 0 ? dsFooter2 : dsFooter1); });
    QMenu* align = edit->addMenu(QStringLiteral("A&lign"));
    // The order is part of the code: the index becomes the operation number for AlignEnts and
    // AlignItemEnabled and the suffix of the action's name, so "Align6" is the horizontal snap. A
    // new entry in the middle would shift the operations after it.
    const char* alignNames[] = {"&Left", "&Top", "&Right", "&Bottom", "&Horizontal Spacing", "&Vertical Spacing",
                                "Hori&zontal Snap", "V&ertical Snap"};
    for (int i = 0; i < 8; ++i)
        act(align, QStringLiteral("Align%1").arg(i), QString::fromLatin1(alignNames[i]), [this, i] { AlignEnts(i); });
    align->addSeparator();
    act(align, QStringLiteral("SetSnapMargin1"), QStringLiteral("Set Snap &Margin..."), [this] { SetSnapMargin1Click(); });
    // Which operations apply depends on the selection, so the entries are enabled or greyed as the
    // submenu opens.
    connect(align, &QMenu::aboutToShow, this, [this] {
        for (int i = 0; i < 8; ++i)
            Action(QStringLiteral("Align%1").arg(i))->setEnabled(AlignItemEnabled(i));
    });
    // Acts on the first selected entity; further ones keep their place.
    act(edit, QStringLiteral("SendTB"), QStringLiteral("&Send To Back"), [this] {
        TldList* sel = m_controller->selection();
        if (sel->count() > 0)
            m_controller->SendToBack(sel->GetEntity(0));
    });
    edit->addSeparator();
    QAction* list = act(edit, QStringLiteral("ViewEntityList1"), QStringLiteral("&View Entity List"),
                        [this] { ViewEntityList1Click(); }, {}, QStringLiteral("View Entity List"));
    // Undo is hidden while the setting forbids it and greyed while no snapshot exists. Both are
    // checked as the menu opens, since nothing updates the entry in between.
    connect(edit, &QMenu::aboutToShow, this, [this] {
        QAction* undo = Action(QStringLiteral("Undo1"));
        undo->setVisible(gLogSettings.CordraftAllowUndo);
        undo->setEnabled(!m_undoList.isEmpty());
    });
    m_menus[QStringLiteral("Edit")] = edit;

    QMenu* tools = new QMenu(QStringLiteral("&Tools"), this);
    QMenu* headerTools = tools->addMenu(QStringLiteral("&Header/Footer Items"));
    QMenu* bodyTools = tools->addMenu(QStringLiteral("&Log Body Items"));
    // Entries with code 0 stand for no tool. They appear in the tool lists but are left out of
    // these menus.
    for (auto [menu, list] : {std::pair{headerTools, &HeaderTools()}, std::pair{bodyTools, &BodyTools()}})
        for (const TToolInfo& t : *list)
            if (t.code != 0) {
                QAction* a = act(menu, QStringLiteral("Tool%1").arg(t.code), QString::fromLatin1(t.menuCaption),
                                 [this, code = t.code] { ToolButtonClick(code); });
                a->setData(int(t.code));
                a->setIcon(ToolIcon(t.image));
            }
    m_menus[QStringLiteral("Tools")] = tools;

    QMenu* data = new QMenu(QStringLiteral("&Data"), this);
    act(data, QStringLiteral("CreateNewDataTemplate1"), QStringLiteral("&Create New Data Template"),
        [this] { CreateNewDataTemplate1Click(); });
    m_menus[QStringLiteral("Data")] = data;

    QMenu* options = new QMenu(QStringLiteral("&Options"), this);
    QAction* h1 = act(options, QStringLiteral("Header11"), QStringLiteral("Header &1"), [this] { HeaderCmbChange(0); });
    QAction* h2 = act(options, QStringLiteral("Header21"), QStringLiteral("Header &2"), [this] { HeaderCmbChange(1); });
    QAction* rp = act(options, QStringLiteral("Report1"), QStringLiteral("&Report"), [this] { HeaderCmbChange(2); });
    for (QAction* a : {h1, h2, rp})
        a->setCheckable(true);
    options->addSeparator();
    // Qt flips a checkable action before it emits triggered, so isChecked already gives the new
    // state here.
    QAction* grid = act(options, QStringLiteral("ShowGrid1"), QStringLiteral("Show &Grid"),
                        [this] { SetShowGrid(Action(QStringLiteral("ShowGrid1"))->isChecked()); },
                        QKeySequence(QStringLiteral("Ctrl+G")));
    grid->setCheckable(true);
    // Ctrl+S switches the snap and does not save, the same as in DesignerKey.
    QAction* snap = act(options, QStringLiteral("Snap1"), QStringLiteral("Sna&p"),
                        [this] { SetSnap(Action(QStringLiteral("Snap1"))->isChecked()); },
                        QKeySequence(QStringLiteral("Ctrl+S")));
    snap->setCheckable(true);
    m_menus[QStringLiteral("Options")] = options;

    // The toolbar sections.
    newAct->setIcon(CommandIcon(QStringLiteral("new")));
    openAct->setIcon(CommandIcon(QStringLiteral("open")));
    saveAct->setIcon(CommandIcon(QStringLiteral("save")));
    cut->setIcon(CommandIcon(QStringLiteral("cut")));
    copy->setIcon(CommandIcon(QStringLiteral("copy")));
    paste->setIcon(CommandIcon(QStringLiteral("paste")));
    list->setIcon(CommandIcon(QStringLiteral("list")));
    m_toolbar->addAction(newAct);
    m_toolbar->addAction(openAct);
    m_toolbar->addAction(saveAct);
    m_toolbar->addSeparator();
    m_toolbar->addAction(cut);
    m_toolbar->addAction(copy);
    m_toolbar->addAction(paste);
    m_toolbar->addSeparator();
    m_toolbar->addAction(list);
}

// Adds the entries that the surrounding program supplies. It may be called repeatedly: until the
// host has set its lookup function it does nothing, and after the first success the flag keeps a
// second set from being added.
void TCordraftFrm::attachHostActions()
{
    if (m_hostActionsAttached || !DesignerHost().action)
        return;
    m_hostActionsAttached = true;
    auto add = [](QMenu* menu, const char* name) {
        // A name for which the host returns no action is left out of the menu.
        if (QAction* a = DesignerHost().action(QString::fromLatin1(name)))
            menu->addAction(a);
    };
    // File > New: the data editor and the viewer beside the new design.
    QMenu* newMenu = m_menus.value(QStringLiteral("New"));
    add(newMenu, "NewDataEditorA");
    add(newMenu, "NewCorscopeA");
    QMenu* file = m_menus.value(QStringLiteral("File"));
    file->addSeparator();
    add(file, "PageSetupA");
    file->addSeparator();
    add(file, "FileExit1");
    QMenu* options = m_menus.value(QStringLiteral("Options"));
    options->addSeparator();
    add(options, "LogSettingsA");
    add(options, "SystemSettingsA");
    add(options, "ProgramFilesA");
    options->addSeparator();
    add(options, "RestoreA");
}

QList<TTabForm::MenuGroup> TCordraftFrm::TabMenus()
{
    // The host's entries have to be in place before the menus are handed over.
    attachHostActions();
    return {{0, m_menus.value(QStringLiteral("File"))},
            {1, m_menus.value(QStringLiteral("Edit"))},
            {4, m_menus.value(QStringLiteral("Tools"))},
            {3, m_menus.value(QStringLiteral("Data"))},
            {5, m_menus.value(QStringLiteral("Options"))}};
}

// Titles recovered work by the title the recovery copy carries, and other designs by their file
// name without the folder.
QString TCordraftFrm::TabCaption() const
{
    if (gDesignFileName.isEmpty())
        return QStringLiteral("Log Designer");
    QString name = RecoveredWithoutFile() ? m_recovered.Title() : QFileInfo(gDesignFileName).fileName();
    // A name of 40 characters becomes its first 36 followed by three dots, 39 in all.
    if (name.size() > 36)
        name = name.left(36) + QStringLiteral("...");
    return QStringLiteral("Design - ") + name;
}

// Climbs to the nearest tab widget, which is not the direct parent because Qt keeps the pages in a
// stacked widget inside it. If this form is not one of its pages the answer is null, and no tab
// widget further up is tried.
QTabWidget* TCordraftFrm::hostTabs() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs->indexOf(const_cast<TCordraftFrm*>(this)) >= 0 ? tabs : nullptr;
    return nullptr;
}

bool TCordraftFrm::CanCloseTab()
{
    // Only the question: the program's close asks every tab before any
    // goes, and a later Cancel keeps this tab as it is.
    return QuerySaveChanges();
}

int TCordraftFrm::HelpContext() const
{
    return kDesignerHelp;
}

void TCordraftFrm::TabActivated(bool active)
{
    if (!active)
        return;
    // A design made current elsewhere is loaded when the designer shows.
    const QString current = gLogSettings.FilesFormat;
    // The test for the file comes first, because LoadCurrentDesign would show its warning about a
    // missing design each time the tab is activated.
    if (IsOtherDesign(current) && QFileInfo::exists(current))
        LoadCurrentDesign();
    UpdateStatus();
}

bool TCordraftFrm::OpenFile(const QString& file, bool)
{
    return OpenAsCurrentDesign(file);
}

// Applies one layout to both tool lists. It is needed again after the lists are filled, since size
// and alignment belong to the items and new items lack them.
void TCordraftFrm::SetToolTextCentered(bool centered)
{
    m_toolTextCentered = centered;
    for (QListWidget* lv : {m_headerLv, m_bodyLv}) {
        lv->setViewMode(centered ? QListView::IconMode : QListView::ListMode);
        lv->setIconSize(centered ? QSize(32, 32) : QSize(16, 16));
        fitToolItems(lv);
        // By default Qt's icon mode flows from left to right, wraps and lets items be moved. These
        // lines keep one fixed column in both modes.
        lv->setFlow(QListView::TopToBottom);
        lv->setWrapping(false);
        lv->setMovement(QListView::Static);
        lv->setResizeMode(QListView::Adjust);
        lv->setSpacing(2);
        for (int i = 0; i < lv->count(); ++i)
            lv->item(i)->setTextAlignment(centered ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    }
}

// A viewport 120 pixels wide gives cells of 114 by 54, and the width does not fall below 64. For
// text beside the icons the size is an invalid QSize, which switches the grid off and leaves each
// item to its natural size.
void TCordraftFrm::fitToolItems(QListWidget* lv)
{
    // Text under the picture: each item as wide as the list, both centred.
    const QSize cell = m_toolTextCentered ? QSize(std::max(64, lv->viewport()->width() - 6), 54) : QSize();
    lv->setGridSize(cell);
    for (int i = 0; i < lv->count(); ++i)
        lv->item(i)->setSizeHint(cell);
}

void TCordraftFrm::fillToolLists()
{
    for (auto [lv, list] : {std::pair{m_headerLv, &HeaderTools()}, std::pair{m_bodyLv, &BodyTools()}}) {
        // Emptied first, so that filling the lists again does not double the entries.
        lv->clear();
        for (const TToolInfo& t : *list) {
            auto* item = new QListWidgetItem(ToolIcon(t.image), QString::fromLatin1(t.caption), lv);
            item->setData(Qt::UserRole, int(t.code));
            item->setToolTip(QString::fromLatin1(t.hint));
        }
    }
    SetToolTextCentered(m_toolTextCentered);
}

// Goes through the combo handlers so that the pages shown take the shared sideways position. The
// footer runs second, which makes a footer section the active one after the window is shown.
void TCordraftFrm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    HeaderCmbChange(m_headerCmb->currentIndex());
    FooterCmbChange(m_footerCmb->currentIndex());
}

// The tile is rebuilt when it has become too narrow and is left alone when the window shrinks.
// Just its height is a whole number of grid steps, so a seam between two tiles side by side would
// break the horizontal spacing.
void TCordraftFrm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int w = std::max(Scroll(dsHeader1)->viewport()->width(), Canvas(dsHeader1)->width());
    if (m_gridTile.isNull() || m_gridTile.width() < w) {
        rebuildGrid();
        RepaintSections();
    }
}

// ---------------------------------------------------------------------------
// Page, units and grid

void TCordraftFrm::ApplyDisplayUnits()
{
    // The unit affects what is shown: the ruler's scale and the number in the grid field. Stored
    // sizes stay as they are.
    const bool inches = gLogSettings.CordraftPageUnitsInchs;
    m_ruler->SetMeasure(inches ? smmInch : smmCentimetre);
    // Both limits describe about the same lengths: 0.0625 inch is 0.1587 cm and 2 inches are 5.08
    // cm. They are set before the value, because a spin box forces a value into the range it has
    // at that moment.
    m_gridResEd->setMinimum(inches ? 0.0625 : 0.1587);
    m_gridResEd->setMaximum(inches ? 2.0 : 5.08);
    // The setting is held times 10000: with a unit factor of 1, a stored 2500 shows as 0.25.
    // GridResEdChange does the reverse.
    m_gridResEd->setValue(EffectiveGridSize(gLogSettings.CordraftGridSize) / 10000.0 / UnitFactor());
}

void TCordraftFrm::UpdatePageWidth()
{
    // Sizes beyond the bound are refused where they are read (designs and
    // the settings); one that no screen can show raises a range error here.
    const int pageWidth = plat::RoundHalfEven(Ppi() * gLogSettings.PageWidth);
    gPageWidthPixels = pageWidth;
    // The canvases are half a page wider than the page, which leaves room beside its right edge:
    // 816 pixels of page give 1224 of canvas.
    const int range = plat::RoundHalfEven(pageWidth * 3.0 / 2.0);
    for (TSectionCanvas* c : m_canvases)
        c->resize(std::max(range, 1), c->height());
}

// Brings the view in line with the page settings, so code that changes the page size calls it
// afterwards. Canvas sizes come before the scroll reset and the grid, because rebuildGrid takes
// its width from a canvas.
void TCordraftFrm::ResetPageView()
{
    ApplyDisplayUnits();
    const int area = std::max(1, plat::RoundHalfEven(Ppi() * gLogSettings.PageHeight));
    gHeaderAreaPixels = gFooterAreaPixels = area;
    for (TDesignSection s : {dsHeader1, dsHeader2, dsReport, dsFooter1, dsFooter2})
        m_canvases[s]->resize(m_canvases[s]->width(), area);
    // The body is as tall as its band; its columns span it.
    m_canvases[dsBody]->resize(m_canvases[dsBody]->width(), 225);
    UpdatePageWidth();
    for (TScrollTrack* t : m_scrolls) {
        t->SetVertPos(0);
        t->SetHorizPos(0);
    }
    m_ruler->SetOffsetStart(0);
    m_horzPos = 0;
    // Assigned directly and not through SetGridSpacing, which returns early for an unchanged
    // spacing; the width may have changed, so the tile has to be rebuilt in any case.
    m_gridSpacing = GridSpacingPixels();
    rebuildGrid();
    RepaintSections();
    refreshHost(false);
}

void TCordraftFrm::rebuildGrid()
{
    // The tile repeats downwards: its height is a whole number of grid steps.
    const int step = std::max(1, GridSpacingPixels());
    const int w = std::max({64, m_canvases[dsHeader1]->width(), Scroll(dsHeader1)->viewport()->width()});
    // The height is the largest multiple of the step that fits in 256: a step of 24 gives 240. A
    // step above 256 gives one step's height.
    m_gridTile = BuildGridImage(w, step * std::max(1, 256 / step), EffectiveGridSize(gLogSettings.CordraftGridSize), Ppi());
}

int TCordraftFrm::GridSpacingPixels() const
{
    return ::GridSpacingPixels(EffectiveGridSize(gLogSettings.CordraftGridSize), Ppi());
}

// Returns without work when the spacing in pixels is the same, so callers need not compare first.
void TCordraftFrm::SetGridSpacing(int pixels)
{
    if (pixels == m_gridSpacing)
        return;
    m_gridSpacing = pixels;
    rebuildGrid();
    RepaintSections();
}

// Stores the typed step independent of the display unit, then recomputes the spacing from the
// setting. A value below 0.0625 is ignored and the stored step stays.
void TCordraftFrm::GridResEdChange()
{
    const double v = m_gridResEd->value();
    if (v < 0.0625)
        return;
    gLogSettings.CordraftGridSize = plat::RoundHalfEven(v * UnitFactor() * 10000);
    SetGridSpacing(GridSpacingPixels());
}

int TCordraftFrm::SnapToGrid(int v) const
{
    return ::SnapToGrid(v, EffectiveGridSize(gLogSettings.CordraftGridSize), Ppi());
}

void TCordraftFrm::RepaintSections()
{
    // A canvas that does not exist yet is skipped.
    for (TSectionCanvas* c : m_canvases)
        if (c)
            c->update();
}

// The status buttons themselves hold the grid and snap states. The settings receive them when the
// window closes, in storeSettings.
bool TCordraftFrm::ShowGrid() const
{
    return m_gridBtn->isChecked();
}

bool TCordraftFrm::SnapOn() const
{
    return m_snapBtn->isChecked();
}

// Common end of the button, the menu entry and the key, so that the button and the check mark
// cannot drift apart.
void TCordraftFrm::SetShowGrid(bool on)
{
    m_gridBtn->setChecked(on);
    Action(QStringLiteral("ShowGrid1"))->setChecked(on);
    RepaintSections();
}

void TCordraftFrm::SetSnap(bool on)
{
    m_snapBtn->setChecked(on);
    Action(QStringLiteral("Snap1"))->setChecked(on);
}

// Common end of the combo, the tab bar, the Options menu and showEvent, which keeps them showing
// the same page. Pages 0 and 1 become sections 1 and 2 by adding 1, so the enum values of the two
// headers matter here; the report has its own constant.
void TCordraftFrm::HeaderCmbChange(int index)
{
    // Keeps a number outside the pages from reaching the widgets, such as the -1 that Qt reports
    // for a click beside the tabs; it selects the first page.
    index = std::clamp(index, 0, 2);
    m_headerCmb->setCurrentIndex(index);
    m_headerNB->setCurrentIndex(index);
    m_currentSection = index == 2 ? dsReport : index + 1;
    Action(QStringLiteral("Header11"))->setChecked(index == 0);
    Action(QStringLiteral("Header21"))->setChecked(index == 1);
    Action(QStringLiteral("Report1"))->setChecked(index == 2);
    m_controller->SetActiveSectionIndex(m_currentSection);
    syncPane(TDesignSection(m_currentSection));
}

void TCordraftFrm::syncPane(TDesignSection s)
{
    // A notebook page shown again takes the panes' sideways position.
    m_scrollSync = true;
    // A pane may stop short of the wanted position if its range is smaller. The flag keeps
    // scrollHorizMove from taking that for a scroll by the user and dragging the other panes
    // along.
    m_scrolls[s]->SetHorizPos(m_horzPos);
    m_scrollSync = false;
}

void TCordraftFrm::FooterCmbChange(int index)
{
    index = std::clamp(index, 0, 1);
    m_footerCmb->setCurrentIndex(index);
    m_footerNB->setCurrentIndex(index);
    // Footer pages 0 and 1 are sections 3 and 4, so this depends on the order of the enum as well.
    m_currentSection = index + 3;
    m_controller->SetActiveSectionIndex(m_currentSection);
    syncPane(TDesignSection(m_currentSection));
}

// Passes one pane's sideways position on to the ruler, the other panes and the views, so that a
// given x means the same place in each of them.
void TCordraftFrm::scrollHorizMove(TScrollTrack* sender)
{
    const int pos = sender->HorizPos();
    // A pane that follows reports back; a hidden pane whose range is not
    // laid out yet must not pull the others back.
    if (pos == m_horzPos || m_scrollSync)
        return;
    m_horzPos = pos;
    // The ruler runs against the content: panes scrolled right by 120 pixels need an offset of
    // -120.
    m_ruler->SetOffsetStart(-pos);
    // Setting the other panes makes them call this function in turn, and the flag turns those
    // calls away.
    m_scrollSync = true;
    for (TScrollTrack* t : m_scrolls)
        if (t != sender)
            t->SetHorizPos(pos);
    m_scrollSync = false;
    for (int i = 0; i < kSectionCount; ++i)
        m_views[std::size_t(i)]->scrollPosition.x = pos;
}

// Brings the modified mark and the clipboard entries up to date. There is no signal behind them,
// so a routine that changes the selection, the saved flag or the clipboard calls this at its end.
void TCordraftFrm::UpdateStatus()
{
    m_modifiedPnl->setText(gDesignSaved ? QString() : QStringLiteral("Modified"));
    const bool paste = plat::ClipboardHasFormat(gEntityClipboardFormat);
    const bool any = m_controller->selection()->count() > 0;
    Action(QStringLiteral("Paste1"))->setEnabled(paste);
    Action(QStringLiteral("Cut1"))->setEnabled(any);
    Action(QStringLiteral("Copy2"))->setEnabled(any);
}

// Has to run before the design changes, since the snapshot is made from the entities as they are
// now.
void TCordraftFrm::DoBeforeChange()
{
    // The setup dialog of an entity being placed: the snapshot taken before
    // the placement stands for it.
    if (m_placing)
        return;
    if (gLogSettings.CordraftAllowUndo)
        PushUndoState();
    // Comes after the snapshot, because PushUndoState puts the flag back to what it was on entry.
    gDesignSaved = false;
}

// ---------------------------------------------------------------------------
// Tools and the canvases' mouse

void TCordraftFrm::SetTool(int code)
{
    if (code != m_tool) {
        m_tool = code;
    }
    // Code 0 is the plain pointer. m_tool keeps its code after m_armed has gone false, because the
    // release that creates the entity still needs to know the tool.
    m_controller->insertToolActive = m_tool != 0;
}

void TCordraftFrm::setCursors()
{
    // The armed tool's cursor on the panes of its kind (the five header and
    // footer panes, or the body); the others keep the default.
    const TToolInfo* t = ToolByCode(m_tool);
    const QString name = t ? QString::fromLatin1(t->cursor) : QString();
    for (int s = 0; s < kSectionCount; ++s) {
        TSectionCanvas* c = m_canvases[std::size_t(s)];
        const bool own = m_armed && t && !name.isEmpty() && ((s == dsBody) == IsBodyTool(m_tool));
        if (!own)
            c->unsetCursor();
        else if (name == QLatin1String("CROSS"))
            c->setCursor(Qt::CrossCursor);
        else
            c->setCursor(ToolCursor(name));
    }
}

// Returns to the first row of each list and to the pointer. Setting the row emits no itemClicked,
// so ToolButtonClick is not called from here.
void TCordraftFrm::ResetTool()
{
    for (QListWidget* lv : {m_headerLv, m_bodyLv}) {
        lv->setCurrentRow(0);
        lv->scrollToTop();
    }
    SetTool(0);
    m_armed = false;
    setCursors();
}

// Arms the tool with this code. Negative and unknown codes reset instead, which is how Escape,
// sending -1, drops a tool.
void TCordraftFrm::ToolButtonClick(int code)
{
    if (code < 0 || !ToolByCode(code)) {
        ResetTool();
        return;
    }
    SetTool(code);
    m_armed = code != 0;
    setCursors();
}

// Starts one of two drags that the move and release handlers then tell apart by flag: m_selecting
// without an armed tool, m_creating with one. A tool that does not belong to this pane starts
// neither.
void TCordraftFrm::CanvasMouseDown(TSectionCanvas* canvas, QPoint pt)
{
    // A click makes its pane the target for commands such as paste and select all, even if nothing
    // else comes of it.
    m_controller->SetActiveSection(canvas->view());
    int x = pt.x(), y = pt.y();
    m_rubber = plat::Rect{x, y, x, y};
    const bool body = canvas->section() == dsBody;
    if (!m_armed) {
        m_selecting = true;
        m_rubberShown = true;
        m_rubberLine = false;
        canvas->update();
        return;
    }
    if (body != IsBodyTool(m_tool)) {
        // A tool of the other kind: the selection is cleared, the tool stays.
        m_controller->ClearSelection();
        return;
    }
    if (body) {
        if (SnapOn())
            x = SnapToGrid(x);
        // In the body the vertical extent is fixed and just x follows the pointer, so y is not
        // snapped either.
        m_rubber = plat::Rect{x, 4, x, 200};
        // Tools 13 and 20 place a vertical line: CanvasMouseMove keeps left and right equal for
        // them, and a plain click does not widen them.
        m_rubberLine = m_tool == 13 || m_tool == 20;
        if (m_tool == 24) {
            // Tool 24 draws a flat line, so top and bottom are the same and the drag changes its
            // length.
            m_rubber.top = m_rubber.bottom = 98;
            m_rubberLine = true;
        }
    } else {
        if (SnapOn()) {
            x = SnapToGrid(x);
            y = SnapToGrid(y);
        }
        m_rubber = plat::Rect{x, y, x, y};
        m_rubberLine = m_tool == 3;
    }
    m_rubberShown = true;
    m_creating = true;
    // A tool is used up by one press. The release goes by m_creating and m_tool from here on.
    m_armed = false;
    canvas->update();
}

void TCordraftFrm::CanvasMouseMove(TSectionCanvas* canvas, QPoint pt)
{
    int x = pt.x(), y = pt.y();
    // Shows the true pointer position; snapping is applied to the band further down and not to the
    // display.
    m_controller->ShowCursorPosition(x, y);
    const bool body = canvas->section() == dsBody;
    if (m_creating) {
        if (SnapOn()) {
            x = SnapToGrid(x);
            y = SnapToGrid(y);
        }
        if (body) {
            if (m_tool == 13 || m_tool == 20)
                m_rubber.left = m_rubber.right = x;
            else
                m_rubber.right = x;
        } else {
            m_rubber.right = x;
            m_rubber.bottom = y;
        }
        canvas->update();
    } else if (m_selecting) {
        // The selection band follows the raw pointer even with snap on, so it can start and end
        // between grid points.
        m_rubber.right = pt.x();
        m_rubber.bottom = pt.y();
        canvas->update();
    }
}

// The release point is not used: the band as the last move left it is final.
void TCordraftFrm::CanvasMouseUp(TSectionCanvas* canvas, QPoint)
{
    const bool body = canvas->section() == dsBody;
    if (m_creating) {
        m_creating = false;
        m_rubberShown = false;
        setCursors();
        plat::Rect r = m_rubber;
        const int p = Ppi();
        if (body) {
            // A click without a drag still has to give an entity with a size. In the body that is
            // one inch of width; in the other sections, below, it is two inches by one, which is
            // 192 by 96 pixels at 96 pixels per inch.
            if (m_tool != 13 && m_tool != 20 && r.left == r.right)
                r.right += p;
        } else {
            if (r.left == r.right && r.top == r.bottom) {
                r.right += 2 * p;
                r.bottom += p;
            }
            // The inches just added may end between grid points, so the far corner is snapped once
            // more.
            if (SnapOn()) {
                r.right = SnapToGrid(r.right);
                r.bottom = SnapToGrid(r.bottom);
            }
            // Tool 3 is a line, and which corner it starts from decides its slope, so its
            // rectangle is left as drawn.
            if (m_tool != 3)
                r = Normalized(r);
        }
        CreateEntityFromTool(canvas->view(), r);
        gDesignSaved = m_designList->count() == 0 ? gDesignSaved : gDesignSaved;
    } else if (m_selecting) {
        m_selecting = false;
        m_rubberShown = false;
        m_controller->SelectInRect(Normalized(m_rubber));
    }
    canvas->update();
    UpdateStatus();
}

int TCordraftFrm::CountEntities() const
{
    int n = 0;
    for (const auto& v : m_views)
        n += int(v->entities().size());
    return n;
}

// Makes the entity, gives it to the view, names and places it, and then lets the user set it up.
// Once accepted it joins the design list and becomes the selection; if refused it is destroyed
// again.
void TCordraftFrm::CreateEntityFromTool(TDesignSectionView* view, const plat::Rect& rect)
{
    // Taken before the entity exists, so that an undo leads back to the design without it.
    DoBeforeChange();
    const TToolInfo* tool = ToolByCode(m_tool);
    const TEntityClassInfo* info = tool && tool->entityType >= 0 ? FindEntityClassByType(TEntityType(tool->entityType))
                                                                 : nullptr;
    if (!info)
        throw std::runtime_error("Undefined CreateNewEntity Error");
    // The view owns the entity from this line on, so the paths that give it up go through the
    // view's destroy.
    TldBase* entity = view->adopt(info->create(view->section()));
    entity->setSection(view->section());
    // The count includes the entity just adopted, so the first one in an empty design is numbered
    // from 1.
    const QString name = DefaultEntityName(m_tool, CountEntities());
    entity->setEntityName(name);
    if (m_tool == 22) {
        // Tool 22 makes an entity with two named parts, and the names are set by way of its stored
        // form: save it to a scratch document, replace two fields, load it back. With the name X
        // the parts become X_1 and X_2.
        QDomDocument doc;
        QDomElement sec = doc.createElement(QStringLiteral("BODY"));
        doc.appendChild(sec);
        entity->SaveToXML(sec);
        QDomElement el = sec.firstChildElement();
        auto setText = [&](const QString& key, const QString& value) {
            QDomElement c = el.firstChildElement(key);
            if (c.isNull()) {
                c = doc.createElement(key);
                el.appendChild(c);
            }
            // The old text is removed first; otherwise the new name would be appended to it.
            while (c.hasChildNodes())
                c.removeChild(c.firstChild());
            c.appendChild(doc.createTextNode(value));
        };
        setText(QStringLiteral("ENTNAME_1"), name + QStringLiteral("_1"));
        setText(QStringLiteral("ENTNAME_2"), name + QStringLiteral("_2"));
        entity->LoadFromXML(el);
    }
    // Set after the reload above, so that nothing read back can replace the rectangle the user
    // drew.
    entity->SetRect(rect);
    // Has to be cleared on the throwing path as well. If it stayed set, DoBeforeChange would
    // ignore later edits, taking no snapshot and leaving the design marked as saved.
    m_placing = true;
    bool accepted = false;
    try {
        // Tools 3 and 4 need no setup and are accepted at once; for the others the user's answer
        // in the dialog decides.
        accepted = m_tool == 3 || m_tool == 4 || m_controller->EditEntity(*entity);
    } catch (...) {
        m_placing = false;
        view->destroy(entity);
        throw;
    }
    m_placing = false;
    if (accepted) {
        // Added once the entity is certain to stay, so the list holds no pointer to a destroyed
        // one.
        m_designList->addRef(entity);
        m_controller->ClearSelection();
        m_controller->Select(entity);
        gDesignSaved = false;
        ResetTool();
    } else {
        view->destroy(entity);
        m_armed = false;
    }
    view->repaint();
    UpdateStatus();
}

void TCordraftFrm::NudgeSelection(int key)
{
    TDesignSectionView* v = m_controller->currentView();
    if (!v)
        return;
    // The body flag and the width of the section's canvas go along so that NudgeEntities can apply
    // the rules of that section. The design counts as modified when it reports a change.
    const std::vector<TldBase*> sel = m_controller->selection()->items();
    if (NudgeEntities(sel, key, v->section() == dsBody, m_canvases[v->section()]->width()))
        gDesignSaved = false;
    v->repaint();
    UpdateStatus();
}

void TCordraftFrm::PrevNextEntBtnClick(bool next)
{
    TDesignSectionView* v = m_controller->currentView();
    if (!v || v->entities().empty())
        return;
    const auto& all = v->entities();
    // -1 means that nothing is selected or that the selected entity is not in this view;
    // StepEntityIndex then has no starting point to step from.
    int selected = -1;
    if (m_controller->selection()->count() > 0) {
        auto it = std::find(all.begin(), all.end(), m_controller->selection()->GetEntity(0));
        selected = it == all.end() ? -1 : int(it - all.begin());
    }
    const int i = StepEntityIndex(int(all.size()), selected, next);
    m_controller->ClearSelection();
    m_controller->Select(all[std::size_t(i)]);
    v->repaint();
    UpdateStatus();
}

void TCordraftFrm::SelectAll1Click()
{
    TDesignSectionView* v = m_controller->currentView();
    if (!v) {
        ShowWarning(QStringLiteral("No target pane has been selected.\r\nClick in a pane to make it a target."));
        return;
    }
    m_controller->ClearSelection();
    for (TldBase* e : v->entities())
        m_controller->Select(e);
    v->repaint();
    UpdateStatus();
}

void TCordraftFrm::DeleteSelection()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_controller->DeleteSelection();
    gDesignSaved = false;
    QApplication::restoreOverrideCursor();
    UpdateStatus();
}

void TCordraftFrm::Copy2Click()
{
    if (!m_controller->currentView() || m_controller->selection()->count() == 0)
        return;
    m_controller->CopySelection(false);
    UpdateStatus();
}

void TCordraftFrm::Cut1Click()
{
    if (!m_controller->currentView() || m_controller->selection()->count() == 0)
        return;
    gDesignSaved = !m_controller->CutSelection();
    UpdateStatus();
}

void TCordraftFrm::Paste1Click()
{
    if (!m_controller->currentView())
        return;
    if (m_controller->PasteEntities()) {
        gDesignSaved = false;
        UpdateStatus();
        m_controller->currentView()->repaint();
    }
}

// The first selected entity decides whether the rules for the body apply. The count is tested
// before GetEntity(0), so an empty selection is passed on as count 0 outside the body.
bool TCordraftFrm::AlignItemEnabled(int op) const
{
    const TldList* sel = m_controller->selection();
    const bool body = sel->count() > 0 && sel->GetEntity(0)->section() == dsBody;
    return ::AlignItemEnabled(op, sel->count(), body);
}

void TCordraftFrm::AlignEnts(int op)
{
    const double margin = gLogSettings.CordraftAlignmentSnapMargin;
    // The margin is stored in inches: 0.1 at 96 pixels per inch is 9.6 and rounds to 10 pixels.
    if (AlignEntities(m_controller->selection()->items(), op, plat::RoundHalfEven(Ppi() * margin)))
        gDesignSaved = false;
    RepaintSections();
    UpdateStatus();
}

void TCordraftFrm::SetSnapMargin1Click()
{
    // The dialog works in the unit on display. Dividing by the factor before and multiplying after
    // keeps the stored margin in inches, and a cancelled dialog changes nothing.
    double v = gLogSettings.CordraftAlignmentSnapMargin / UnitFactor();
    if (SnapMarginDialog && SnapMarginDialog(v))
        gLogSettings.CordraftAlignmentSnapMargin = v * UnitFactor();
}

void TCordraftFrm::ShiftItems(TDesignSection section)
{
    // The controller's ShiftItems takes no section, so the one meant is made active first. Its
    // dialog comes back to the form through OnShiftDialog.
    m_controller->SetActiveSectionIndex(section);
    if (m_controller->ShiftItems()) {
        gDesignSaved = false;
        UpdateStatus();
    }
}

void TCordraftFrm::ViewEntityList1Click()
{
    if (EntityListDialog)
        EntityListDialog(*this);
    // Whatever was done in the dialog, the designer goes on with an empty selection and freshly
    // painted panes.
    m_controller->ClearSelection();
    RepaintSections();
    UpdateStatus();
}

// Carries out a designer key and returns true when the key is used up. The event filter and
// keyPressEvent both end here, and false lets the key travel on.
bool TCordraftFrm::DesignerKey(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    if (mods & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C: Copy2Click(); break;
        case Qt::Key_V: Paste1Click(); break;
        case Qt::Key_X: Cut1Click(); break;
        case Qt::Key_Z: UndoLastChange(); break;
        case Qt::Key_N: New1Click(); break;
        case Qt::Key_G: SetShowGrid(!ShowGrid()); break;
        case Qt::Key_S: SetSnap(!SnapOn()); break;
        default: break;
        }
        // Every other Ctrl key is taken too and does nothing (see
        // TakesEveryCtrlKey).
        return true;
    }
    switch (key) {
    case Qt::Key_Delete: DeleteSelection(); return true;
    case Qt::Key_Escape: ToolButtonClick(-1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_controller->selection()->count() > 0) {
            TldList* sel = m_controller->selection();
            // With several entities selected, Enter edits the last one in the selection. The key
            // is used up even when nothing is selected.
            m_controller->EditEntity(*sel->GetEntity(sel->count() - 1));
            UpdateStatus();
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: NudgeSelection(key); return true;
    default: break;
    }
    // Compared as text and not by key code, because these characters sit on different keys from
    // one keyboard layout to another.
    if (text == QStringLiteral(">") || text == QStringLiteral("]")) {
        PrevNextEntBtnClick(true);
        return true;
    }
    if (text == QStringLiteral("<") || text == QStringLiteral("[")) {
        PrevNextEntBtnClick(false);
        return true;
    }
    return false;
}

// Lists the keys that DesignerKey acts on, so a key added or removed there has to be changed here
// too.
QStringList TCordraftFrm::OwnKeys()
{
    return {QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+V"), QStringLiteral("Ctrl+X"), QStringLiteral("Ctrl+Z"),
            QStringLiteral("Ctrl+N"), QStringLiteral("Ctrl+G"), QStringLiteral("Ctrl+S"), QStringLiteral("Del"),
            QStringLiteral("Esc"),    QStringLiteral("Return"), QStringLiteral("Enter"),  QStringLiteral("Left"),
            QStringLiteral("Right"),  QStringLiteral("Up"),     QStringLiteral("Down"),   QStringLiteral(">"),
            QStringLiteral("]"),      QStringLiteral("<"),      QStringLiteral("[")};
}

QString TCordraftFrm::TakesEveryCtrlKey()
{
    return QStringLiteral("a Ctrl key pressed on the design is the design's: one it has no use for is dropped "
                          "there, not passed on to the window around it");
}

// Serves keys sent to the form itself. The event filter passes those by, as isAncestorOf is false
// for the widget's own pointer.
void TCordraftFrm::keyPressEvent(QKeyEvent* e)
{
    if (!DesignerKey(e->key(), e->modifiers(), e->text()))
        QWidget::keyPressEvent(e);
}

bool TCordraftFrm::eventFilter(QObject* o, QEvent* e)
{
    // The tool lists centre their pictures and texts in the list's width.
    if (e->type() == QEvent::Resize && m_toolTextCentered && m_headerLv &&
        (o == m_headerLv->viewport() || o == m_bodyLv->viewport())) {
        QListWidget* lv = o == m_headerLv->viewport() ? m_headerLv : m_bodyLv;
        fitToolItems(lv);
    }
    // The designer's keys act only while the designer has the focus, no
    // modal window is open and no setup dialog runs.
    if (e->type() != QEvent::KeyPress || m_controller->editing || QApplication::activeModalWidget())
        return QWidget::eventFilter(o, e);
    // Key events also pass through objects that are not widgets, such as the native window. Those
    // and widgets outside this form go on untouched.
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !isAncestorOf(w) || !isVisible())
        return QWidget::eventFilter(o, e);
    // Number fields and combos keep arrows, Delete and Enter for their own editing.
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w))
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // True ends the event here, so the focused child does not see the key as well.
    return DesignerKey(k->key(), k->modifiers(), k->text());
}

// ---------------------------------------------------------------------------
// Design files

bool TCordraftFrm::QuerySaveChanges()
{
    // True tells the caller that the design may be replaced or closed, and false that it must
    // stay.
    if (gDesignSaved)
        return true;
    // Every question before the design's edits would go offers Cancel, which
    // Escape and the box's close button answer too: the edits stay.
    const QString text = QStringLiteral("Save modifications to log design file [%1]?").arg(gDesignFileName);
    const plat::Answer a =
        Ask(plat::MessageKind::Confirmation, text, plat::ansYes | plat::ansNo | plat::ansCancel, plat::ansNo);
    if (a == plat::ansYes) {
        Save1Click();
        // Yes is not enough by itself: if the save fails or its file dialog is cancelled, the flag
        // is still false and the caller stops.
        return gDesignSaved;
    }
    if (a == plat::ansCancel)
        return false;
    // The user discards the changes: a recovery copy they came from goes too,
    // once what asked goes through.
    m_recovered.Discard();
    return true;
}

// Empties the design but leaves the file name, header and saved flag to the caller. An undo passes
// keepScroll so that the panes stay where the user was working.
void TCordraftFrm::ClearDesign(bool keepScroll)
{
    // The list and the selection point at entities that clearing the sections will take away, so
    // both are emptied first.
    m_designList->clear();
    m_controller->ClearSelection();
    for (TDesignSection s : kViewOrder)
        m_controller->ClearSection(m_views[s].get());
    m_groups = QStringList{QStringLiteral("Default")};
    if (!keepScroll)
        for (TScrollTrack* t : m_scrolls) {
            t->SetHorizPos(0);
            t->SetVertPos(0);
        }
    RepaintSections();
}

bool TCordraftFrm::openDesignFile(const QString& file)
{
    // The file is read in full before the open design is touched: a file
    // that cannot be read leaves the open design as it was.
    const QString ext = QFileInfo(file).suffix();
    if (ext.compare(QStringLiteral("ldfx"), Qt::CaseInsensitive) != 0 &&
        ext.compare(QStringLiteral("ldf"), Qt::CaseInsensitive) != 0) {
        ShowWarningBox(QLatin1Char('"') + ext + QStringLiteral("\" is not a valid Cordraft extension."));
        return false;
    }
    return readDesignFile(file, false);
}

// Reads into a list of its own, checks it, and replaces the open design after that. A null list
// means refusal, with the reason in error, and the return before ClearDesign is what keeps the old
// design on screen. Undo uses it too, with keepScroll set.
bool TCordraftFrm::readDesignFile(const QString& file, bool keepScroll)
{
    std::unique_ptr<TBaseList> list;
    TXLDFHeader header;
    QString error;
    try {
        if (QFileInfo(file).suffix().compare(QStringLiteral("ldf"), Qt::CaseInsensitive) == 0) {
            // The old format needs two reads, one for the entities and one for the header; if the
            // second fails, the first is thrown away.
            list = LoadDesignList(file, &error);
            QString name = file;
            if (list && !ReadDesignHeader(name, header))
                list.reset();
        } else {
            // Designs and undo snapshots are XML design documents.
            list = std::make_unique<TBaseList>(true);
            if (!list->LoadFromLDFX(XmlLoadFile(file), header, nullptr)) {
                error = list->GetLoadError();
                list.reset();
            } else if (!keepScroll) {
                // A design opened (an undo snapshot's pictures were named
                // when its design was).
                NameUnreadablePictures(file, list->items());
            }
        }
    } catch (const EXmlError& e) {
        error = e.message();
        list.reset();
    } catch (const EDesignError& e) {
        error = e.message();
        list.reset();
    } catch (const std::exception& e) {
        // A refused value anywhere (a style, the orientation, a page size)
        // refuses the whole file: nothing half read is shown.
        error = QString::fromLocal8Bit(e.what());
        list.reset();
    }
    // An old design's page that no screen can show (its reader takes the
    // header as stored) is refused here, before the page view is built.
    if (list) {
        for (auto [name, value] : {std::pair{"width", header.pageWidth}, std::pair{"height", header.pageHeight}})
            if (!PageSizeInBounds(value)) {
                error = QStringLiteral("The page %1 of %2 inches is no page size: %3.")
                            .arg(QLatin1String(name), plat::FloatToText(value), PageSizeBoundsText());
                list.reset();
                break;
            }
    }
    if (!list) {
        ShowWarningBox(QStringLiteral("[%1] %2").arg(file, error));
        return false;
    }
    // Both formats are turned into the same document here, so the controller needs a single way of
    // loading. This is done while the temporary list still holds the entities.
    const QDomDocument doc = BuildDesignDocument(header, *list);
    ClearDesign(keepScroll);
    QStringList groups{QStringLiteral("Default")};
    m_controller->LoadDesign(doc, DesignHeader, &groups);
    // The header as stored (the rebuilt document carries it too).
    DesignHeader = header;
    // Names that are exactly equal are merged and the rest sorted without regard to case, so
    // "Default" need not come first.
    groups.removeDuplicates();
    groups.sort(Qt::CaseInsensitive);
    m_groups = groups;
    return true;
}

// Replaces the design on screen after asking about unsaved edits. False covers both a Cancel and a
// file that could not be read; in either case name, page and undo snapshots stay with the old
// design.
bool TCordraftFrm::OpenDesign(const QString& file)
{
    // A design discarded by the question is let go once the file is read.
    programend::DiscardRound round;
    if (!QuerySaveChanges())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = openDesignFile(file);
    if (ok) {
        round.GoesThrough();
        gDesignSaved = true;
        // The page size goes from the header into the settings first, because the grid and
        // ResetPageView read it from there.
        gLogSettings.PageWidth = DesignHeader.pageWidth;
        gLogSettings.PageHeight = DesignHeader.pageHeight;
        SetGridSpacing(GridSpacingPixels());
        ResetPageView();
        gDesignFileName = file;
        // The snapshots belong to the design that has just been replaced; an undo would otherwise
        // bring its entities into the new one.
        ClearUndoFiles();
        AddToHistory(file);
        UpdateDesignCaption();
        UpdateStatus();
    }
    HideStatus();
    QApplication::restoreOverrideCursor();
    return ok;
}

// Loads a copy of unsaved work as a design without a file. It follows OpenDesign up to the read,
// but the result counts as modified and goes into neither the history nor the settings as the
// current design.
bool TCordraftFrm::TakeRecoveredCopy(const QString& copy)
{
    // A design the user discards stays until the copy has been read.
    programend::DiscardRound round;
    if (!QuerySaveChanges())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = readDesignFile(copy, false);
    QApplication::restoreOverrideCursor();
    if (!read)
        return false;
    round.GoesThrough();
    // IsOtherDesign needs this name: the settings go on naming the design from before the
    // recovery, and that one must not be loaded over the recovered work. A second recovery in a
    // row leaves it as it is.
    if (!RecoveredWithoutFile())
        m_currentBeforeRecovery = gLogSettings.FilesFormat;
    m_recovered.Take(copy);
    gLogSettings.PageWidth = DesignHeader.pageWidth;
    gLogSettings.PageHeight = DesignHeader.pageHeight;
    SetGridSpacing(GridSpacingPixels());
    ResetPageView();
    // No file yet: the design's own name, which no Save writes without
    // asking for a place.
    gDesignFileName = m_recovered.DocumentName();
    // The work exists in no file of its own yet, so closing or opening another design has to ask.
    gDesignSaved = false;
    ClearUndoFiles();
    UpdateDesignCaption();
    UpdateStatus();
    refreshHost(false);
    return true;
}

// Recovered work carries a bare name. Once Save As has given it an absolute path this turns false,
// even if a copy is still held.
bool TCordraftFrm::RecoveredWithoutFile() const
{
    return m_recovered.Held() && !QFileInfo(gDesignFileName).isAbsolute();
}

bool TCordraftFrm::IsOtherDesign(const QString& current) const
{
    if (current.isEmpty() || current.compare(gDesignFileName, Qt::CaseInsensitive) == 0)
        return false;
    return !RecoveredWithoutFile() || current.compare(m_currentBeforeRecovery, Qt::CaseInsensitive) != 0;
}

// Opens a design and also takes over the working options stored in its header, such as
// orientation, units and grid step. OpenDesign by itself takes just the page size from it.
bool TCordraftFrm::OpenAsCurrentDesign(const QString& file)
{
    if (!OpenDesign(file))
        return false;
    TLogEdRecord& s = gLogSettings;
    s.FilesFormat = file;
    s.FilesFormatReadOnly = IsReadOnlyFile(file);
    s.PageWidth = DesignHeader.pageWidth;
    s.PageHeight = DesignHeader.pageHeight;
    s.PageOrientation = DesignHeader.orientation;
    // A header without a grid step holds 0 here, and the user's own step is then kept.
    if (DesignHeader.snapGrid > 0)
        s.CordraftGridSize = DesignHeader.snapGrid;
    s.CordraftPageUnitsInchs = DesignHeader.unitsInches;
    ApplyDisplayUnits();
    SetGridSpacing(GridSpacingPixels());
    s.CordraftSnapOn = DesignHeader.snapOn;
    s.CordraftGridOn = DesignHeader.gridShown;
    gDesignFileName = file;
    if (!m_historyNames.contains(file, Qt::CaseInsensitive))
        AddToHistory(file);
    UpdateDesignCaption();
    UpdateStatus();
    s.FilesLastFolder = QFileInfo(file).absolutePath();
    refreshHost(true);
    return true;
}

void TCordraftFrm::LoadCurrentDesign()
{
    const QString current = gLogSettings.FilesFormat;
    // The design of the settings is on screen already, so neither a question nor a reload is
    // needed.
    if (!current.isEmpty() && !IsOtherDesign(current))
        return;
    const QString remembered = gDesignFileName;
    if (!current.isEmpty() && QFileInfo::exists(current)) {
        gDesignFileName = current;
    } else {
        if (!current.isEmpty())
            ShowWarningBox(QStringLiteral("The current Log Design file [") + current +
                           QStringLiteral("] doesn't exist.\r\n\r\nOpen another Cordraft File."));
        gDesignFileName.clear();
    }
    // A design the user discards stays until the other one is open.
    programend::DiscardRound round;
    if (!gDesignFileName.isEmpty() && QFileInfo::exists(gDesignFileName) && QuerySaveChanges()) {
        const QString target = gDesignFileName;
        // The old name returns before the load, because OpenDesign changes it only on success and
        // keepUsableDesign needs to know what is still shown.
        gDesignFileName = remembered;
        if (OpenDesign(target)) {
            round.GoesThrough();
            gDesignFileName = target;
        } else {
            // A design the designer refuses does not become current: the one
            // it shows stays current, so neither the tab nor a compile
            // meets the refused file again.
            keepUsableDesign(target, remembered);
        }
    } else if (!gDesignFileName.isEmpty()) {
        gDesignFileName = remembered;
    }
    UpdateDesignCaption();
    m_currentSection = -1;
    UpdateStatus();
}

// Settles which design is current after a refusal and writes the same answer to the settings and
// to gDesignFileName, so the two agree afterwards.
void TCordraftFrm::keepUsableDesign(const QString& refused, const QString& shown)
{
    // The design shown stays current; with none shown (the design of the
    // settings refused at start) the shipped default design takes its
    // place, and where that is refused or missing too no design is current.
    QString current = shown;
    if (current.isEmpty()) {
        const QString fallback = gSamplesFolder + QStringLiteral("lithology1.ldfx");
        // The default is not tried when it is itself the refused file, since it would just be
        // refused a second time.
        if (fallback.compare(refused, Qt::CaseInsensitive) != 0 && QFileInfo::exists(fallback)
            && OpenDesign(fallback))
            current = fallback;
    }
    TLogEdRecord& s = gLogSettings;
    s.FilesFormat = current;
    // With no design current there is no file to examine, and the read-only flag is false.
    s.FilesFormatReadOnly = !current.isEmpty() && IsReadOnlyFile(current);
    gDesignFileName = current;
    refreshHost(false);
}

// Writes one entity name per line, each ended by a carriage return and a line feed, the last one
// too. Undo snapshots get such a list as well, which is why it is deleted along with them.
void TCordraftFrm::writeNameList(const QString& designFile)
{
    QStringList names;
    m_controller->ListDataEntities(names);
    QByteArray bytes;
    for (const QString& n : names)
        bytes += n.toLatin1() + "\r\n";
    // The design is saved; a name list that cannot be written beside it is
    // named with the reason, never passed over.
    if (QString why; !plat::WriteFileSafely(EnmFileName(designFile), bytes, &why))
        ShowWarningBox(why);
}

// Fills the header from the settings and the buttons. The five heights come in as the lower edges
// of the sections in pixels and are stored in inches: 144 pixels at 96 per inch become 1.5.
// Negative values count as 0, and a report is recorded as present when its height is above 0.
void TCordraftFrm::FillDesignHeader(TXLDFHeader& hdr, int h1, int h2, int f1, int f2, int rp)
{
    const TLogEdRecord& s = gLogSettings;
    const int p = Ppi();
    hdr.id = kCurrentId;
    hdr.pageHeight = s.PageHeight;
    hdr.pageWidth = s.PageWidth;
    hdr.orientation = s.PageOrientation;
    hdr.header1Height = std::max(0, h1) / double(p);
    hdr.header2Height = std::max(0, h2) / double(p);
    hdr.footer1Height = std::max(0, f1) / double(p);
    hdr.footer2Height = std::max(0, f2) / double(p);
    hdr.report = rp > 0;
    hdr.reportHeight = std::max(0, rp) / double(p);
    hdr.snapGrid = s.CordraftGridSize;
    hdr.unitsInches = s.CordraftPageUnitsInchs;
    hdr.snapOn = SnapOn();
    hdr.gridShown = ShowGrid();
}

// Writes unsaved work to a recovery file while the design's own file stays as it is. A saved
// design needs no copy and also returns true; false means that the copy could not be named or
// written.
bool TCordraftFrm::KeepForRecovery(bool orderly, QStringList& kept)
{
    (void)orderly;
    if (gDesignSaved)
        return true;
    // The copy is written as a design document whatever the design was
    // read from (an old design file too): it is named so.
    const QString base = QFileInfo(gDesignFileName).completeBaseName();
    QString error;
    const QString copy = programend::RecoveryCopyName(
        (base.isEmpty() ? QStringLiteral("Untitled") : base) + QStringLiteral(".ldfx"), QStringLiteral(".ldfx"), &error);
    if (copy.isEmpty()) {
        ShowWarning(error);
        return false;
    }
    // Works on a copy of the header. Filling the real one would put the current id into it, and a
    // later Save of an old design would no longer ask about the format.
    TXLDFHeader hdr = DesignHeader;
    FillDesignHeader(hdr, m_controller->SectionBottom(m_views[dsHeader1].get()),
                     m_controller->SectionBottom(m_views[dsHeader2].get()),
                     m_controller->SectionBottom(m_views[dsFooter1].get()),
                     m_controller->SectionBottom(m_views[dsFooter2].get()),
                     m_controller->SectionBottom(m_views[dsReport].get()));
    try {
        const QDomDocument doc = BuildDesignDocument(hdr, m_controller->AllEntities());
        if (!SaveDesignDocument(copy, doc, &error))
            throw std::runtime_error(error.toStdString());
    } catch (const std::exception& e) {
        ShowWarning(QString::fromStdString(e.what()) + QStringLiteral(" saving ") + copy);
        return false;
    }
    // Recorded after the write has succeeded, so the caller's list names files that exist.
    kept << copy;
    m_recovered.KeptAgain(copy);
    return true;
}

// Writes the design to gDesignFileName and returns whether that worked. The undo code uses the
// same path with forUndo set, which leaves out the format and read-only questions, the preview
// image and the history.
bool TCordraftFrm::SaveDesign(bool forUndo)
{
    const QString file = gDesignFileName;
    // An existing file in another format is not overwritten. On OK the work moves to Save As under
    // the .ldfx name. The result is false for either answer, since this call has then written
    // nothing itself.
    if (!forUndo && DesignHeader.id.compare(kCurrentId, Qt::CaseInsensitive) != 0 && QFileInfo::exists(file)) {
        if (Ask(plat::MessageKind::Confirmation,
                QStringLiteral("This file will be saved as a Corvane 7 LDFX file\r\nand will not be readable in "
                               "versions older than version 7."),
                plat::ansOk | plat::ansCancel, plat::ansOk) == plat::ansOk) {
            const QFileInfo fi(file);
            gDesignFileName = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".ldfx"));
            // Set before Saveas1Click, which comes back into this function; with the old id in
            // place the question would be asked again.
            DesignHeader.id = kCurrentId;
            Saveas1Click();
        }
        return false;
    }
    if (!forUndo && IsReadOnlyFile(file)) {
        ShowWarning(file + QStringLiteral(" - is marked Read Only and cannot be saved.\r\nUse Save As to save any "
                                          "changes as a different file."));
        return false;
    }
    const int p = Ppi();
    const int h1 = m_controller->SectionBottom(m_views[dsHeader1].get());
    const int h2 = m_controller->SectionBottom(m_views[dsHeader2].get());
    const int f1 = m_controller->SectionBottom(m_views[dsFooter1].get());
    const int f2 = m_controller->SectionBottom(m_views[dsFooter2].get());
    const int rp = m_controller->SectionBottom(m_views[dsReport].get());
    // The sections have to fit the page height together; if the check fails, nothing is written
    // and the saved flag is not touched.
    if (!CheckHeaderFooterFit(h1, h2, f1, rp, f2, plat::RoundHalfEven(p * BoundedPageInches(gLogSettings.PageHeight))))
        return false;
    // A reference, so the open design's header takes on the saved values, the id included.
    // PushUndoState puts the id back for that reason.
    TXLDFHeader& hdr = DesignHeader;
    FillDesignHeader(hdr, h1, h2, f1, f2, rp);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool saved = false;
    try {
        const QDomDocument doc = BuildDesignDocument(hdr, m_controller->AllEntities());
        QString error;
        // A refused write is turned into an exception, so that it shares one warning with errors
        // thrown while the document is built.
        if (!SaveDesignDocument(file, doc, &error))
            throw std::runtime_error(error.toStdString());
        saved = true;
        writeNameList(file);
        if (!forUndo && gLogSettings.CordraftPreview)
            SavePreviewImage(file, *m_designList);
    } catch (const std::exception& e) {
        saved = false;
        ShowWarning(QString::fromStdString(e.what()) + QStringLiteral(" saving ") + file);
    }
    // A failed write marks the design as modified. For a snapshot the value does not last, because
    // PushUndoState restores the flag.
    gDesignSaved = saved;
    if (!forUndo && saved) {
        UpdateStatus();
        AddToHistory(file);
    }
    QApplication::restoreOverrideCursor();
    return saved;
}

void TCordraftFrm::Save1Click()
{
    // Recovered work has no file yet: its Save asks for a place.
    if (gDesignFileName.isEmpty() || RecoveredWithoutFile()) {
        Saveas1Click();
        return;
    }
    const QString remembered = gDesignFileName;
    // False may also mean that SaveDesign went through Save As and changed the name on the way, so
    // the name is then taken as it stands.
    if (SaveDesign(false)) {
        gDesignFileName = remembered;
    } else {
        gLogSettings.FilesFormat = gDesignFileName;
        gLogSettings.FilesFormatReadOnly = IsReadOnlyFile(gDesignFileName);
    }
    UpdateDesignCaption();
    refreshHost(true);
}

// Asks for a place and saves there. Cancelling the dialog leaves the name as it was on entry.
void TCordraftFrm::Saveas1Click()
{
    const QString remembered = gDesignFileName;
    // A name without the .ldfx extension is not offered as the starting point, and the dialog then
    // begins with an empty name.
    QString start = QFileInfo(gDesignFileName).suffix().compare(QStringLiteral("ldfx"), Qt::CaseInsensitive) == 0
                        ? gDesignFileName
                        : QString();
    // Recovered work starts in the folder the user last took files from,
    // never in the recovery folder.
    if (RecoveredWithoutFile())
        start = QDir(programend::FolderToSaveIn(gLogSettings.FilesLastFolder)).filePath(gDesignFileName);
    const QString chosen = chooseDesignFile(start);
    if (chosen.isEmpty())
        return;
    // SaveDesign reads its target from this global, so the new name goes in beforehand and the old
    // one returns if the save fails.
    gDesignFileName = chosen;
    if (SaveDesign(false))
        m_recovered.Release(); // the work is safe under its name: the copy goes
    else
        gDesignFileName = remembered;
    // A bare recovered name is no path that could be reopened, so it stays out of the history.
    if (QFileInfo(gDesignFileName).isAbsolute())
        AddToHistory(gDesignFileName);
    UpdateDesignCaption();
    refreshHost(true);
}

// Checks the chosen name and may complete it in place: both "well" and "well." become "well.ldfx".
// Another extension, as in "well.txt", needs the user's consent, with No as the default answer.
bool TCordraftFrm::LogDSaveDlgCanClose(QString& name)
{
    const QFileInfo fi(name);
    if (fi.suffix().isEmpty()) {
        if (!name.endsWith(QLatin1Char('.')))
            name += QLatin1Char('.');
        name += QStringLiteral("ldfx");
        return true;
    }
    if (fi.suffix().compare(QStringLiteral("ldfx"), Qt::CaseInsensitive) == 0)
        return true;
    return Ask(plat::MessageKind::Warning,
               fi.fileName() + QStringLiteral(" has an invalid file extension.\r\n\r\nDo you want to save anyway?"),
               plat::ansYes | plat::ansNo, plat::ansNo) == plat::ansYes;
}

QString TCordraftFrm::chooseDesignFile(QString start)
{
    // A name the check refuses brings the dialog back with that name.
    for (;;) {
        // A missing dialog function counts as a cancelled dialog, which also ends the loop.
        QString chosen = SaveDialog ? SaveDialog(start) : QString();
        if (chosen.isEmpty())
            return {};
        if (LogDSaveDlgCanClose(chosen))
            return chosen;
        start = chosen;
    }
}

// Tells the surrounding program that something changed; either function may be unset. The file
// tree is refreshed on request, when files or the current design may have changed, and the status
// bar on each call.
void TCordraftFrm::refreshHost(bool fileTree)
{
    if (DesignerHost().updateStatusBar)
        DesignerHost().updateStatusBar();
    if (fileTree && DesignerHost().refreshFileTree)
        DesignerHost().refreshFileTree();
}

TDesignerHost& DesignerHost()
{
    // Made on first use, so code elsewhere can fill it in without depending on the order in which
    // globals are initialised.
    static TDesignerHost host;
    return host;
}

// Asks about edits, asks for a file, and only then empties the design. A Cancel at either question
// leaves the old design in place.
void TCordraftFrm::New1Click()
{
    // A design discarded by the question stays until a new one is chosen.
    programend::DiscardRound round;
    if (!QuerySaveChanges())
        return;
    const QString chosen = chooseDesignFile(QString());
    if (chosen.isEmpty())
        return;
    round.GoesThrough();
    gDesignFileName = chosen;
    gDesignSaved = true;
    ClearDesign(false);
    // Snapshots of the previous design must not be undone into the new one.
    ClearUndoFiles();
    DesignHeader = TXLDFHeader();
    TPrinterPageSize page;
    GetPrinterPageSize(page);
    // Without a usable printer size, the page keeps the size from the settings.
    if (page.printableHeight > 0 && page.printableWidth > 0) {
        gLogSettings.PageHeight = page.printableHeight;
        gLogSettings.PageWidth = page.printableWidth;
    }
    ResetPageView();
    // Writes the empty design straight away, so that the settings and the history name a file on
    // disk.
    SaveDesign(false);
    gLogSettings.FilesFormat = gDesignFileName;
    gLogSettings.FilesFormatReadOnly = IsReadOnlyFile(gDesignFileName);
    if (!m_historyNames.contains(gDesignFileName, Qt::CaseInsensitive))
        AddToHistory(gDesignFileName);
    UpdateDesignCaption();
    UpdateStatus();
    refreshHost(true);
}

void TCordraftFrm::Open2Click()
{
    // File > Open of the designer's tab is the program's Open: designs, data
    // files and compiled logs, with the design preview.
    if (m_hostOpen) {
        m_hostOpen->trigger();
        return;
    }
    OpenDesignFile();
}

void TCordraftFrm::OpenDesignFile()
{
    const QString file = OpenDialog ? OpenDialog() : QString();
    if (!file.isEmpty())
        OpenAsCurrentDesign(file);
}

void TCordraftFrm::HistoryListLoad(int index)
{
    // Copied, because opening the file adds it to the history and so changes what stands at this
    // index.
    const QString file = (*m_history)[index];
    if (QFileInfo::exists(file)) {
        if (OpenDesign(file)) {
            AddToHistory(file);
            UpdateDesignCaption();
            refreshHost(true);
        }
    } else if (Ask(plat::MessageKind::Confirmation,
                   QStringLiteral("Format file [") + file +
                       QStringLiteral("] is missing. Select another Log Design file?"),
                   plat::ansOk | plat::ansCancel, plat::ansCancel) == plat::ansOk) {
        OpenDesignFile();
    }
}

// Does more than the caption: it also makes the design on screen the current one in the settings.
// Routines that change the file name therefore call it once the name is final.
void TCordraftFrm::UpdateDesignCaption()
{
    // Recovered work without a file is no design a compile can read: the
    // design current before it stays current.
    if (!RecoveredWithoutFile()) {
        gLogSettings.FilesFormat = gDesignFileName;
        gLogSettings.FilesFormatReadOnly = IsReadOnlyFile(gDesignFileName);
    }
    // A form that is not in a tab has no caption to set.
    if (QTabWidget* host = hostTabs()) {
        const int i = host->indexOf(this);
        host->setTabText(i, TabCaption());
        host->setTabToolTip(i, TabCaption());
    }
}

void TCordraftFrm::AddToHistory(const QString& file)
{
    if (!file.isEmpty())
        m_history->AddFile(file);
}

std::function<bool()>& DataTemplateMaker()
{
    // A slot like DesignerHost, made on first use. While it is empty, creating a data template
    // ends in the error message below.
    static std::function<bool()> maker;
    return maker;
}

void TCordraftFrm::CreateNewDataTemplate1Click()
{
    // Offers to save first, so that the design file on disk can match the screen before the
    // template is made.
    PromptSaveDesign();
    // The depth interval of the new data (the "Top - Bottom Settings").
    if (!ExecuteDepthDialog(HelpTopic(56)))
        return;
    if (!DataTemplateMaker() || !DataTemplateMaker()()) {
        ShowWarning(QStringLiteral("ERROR - Unable to create the new data template."));
        return;
    }
    const QString current = gLogSettings.FilesFormat;
    // If the settings name another design after the template was made, that design is shown.
    if (IsOtherDesign(current) && QFileInfo::exists(current))
        OpenDesign(current);
}

// ---------------------------------------------------------------------------
// Undo

void TCordraftFrm::PushUndoState()
{
    // A snapshot is an ordinary save under a temporary name. SaveDesign changes the header id and
    // the saved flag and takes its target from the file name, so all three are kept here and put
    // back at the end, whether or not the save worked.
    const QString remembered = gDesignFileName;
    const QString id = DesignHeader.id;
    const bool wasSaved = gDesignSaved;
    gDesignFileName = UniqueTempFileName(QStringLiteral("QN_UNDO"));
    if (SaveDesign(true)) {
        // The newest snapshot stands at the front, where UndoLastChange takes it.
        m_undoList.prepend(gDesignFileName);
        const int count = std::max(0, gLogSettings.CordraftUndoCount);
        // Drops the oldest ones beyond the limit: with a limit of 3 and four snapshots, index 3
        // goes. A limit of 0 removes the new snapshot again at once. The name list beside each
        // file goes with it.
        while (m_undoList.size() > count) {
            const QString old = m_undoList.takeAt(count);
            QFile::remove(old);
            QFile::remove(EnmFileName(old));
        }
    }
    gDesignFileName = remembered;
    DesignHeader.id = id;
    gDesignSaved = wasSaved;
}

void TCordraftFrm::UndoLastChange()
{
    if (m_undoList.isEmpty())
        return;
    const QString snapshot = m_undoList.front();
    // The snapshot is read like a design file; the open design's header and
    // file stay.
    const TXLDFHeader header = DesignHeader;
    ClearDesign(true);
    if (readDesignFile(snapshot, true)) {
        // The snapshot was saved with the current id. The design's own id returns, so that saving
        // over a file in an older format still asks.
        DesignHeader.id = header.id;
        // A snapshot serves once. The next undo then finds the one taken before it.
        QFile::remove(snapshot);
        QFile::remove(EnmFileName(snapshot));
        m_undoList.removeFirst();
        gDesignSaved = false;
        UpdateStatus();
        RepaintSections();
    }
}

// Deletes the snapshots together with their name lists. It is needed when another design comes in
// and when the window gives up its state, as the files lie in temporary names that nothing else
// refers to.
void TCordraftFrm::ClearUndoFiles()
{
    while (!m_undoList.isEmpty()) {
        const QString f = m_undoList.takeFirst();
        QFile::remove(f);
        QFile::remove(EnmFileName(f));
    }
}

void DesignerPageChanged()
{
    if (gCordraftFrm)
        gCordraftFrm->ResetPageView();
}

// Brings an open designer in line with changed settings. Units and panes are refreshed afterwards
// in any case, since the options may have changed while the design stayed the same.
void DesignerOptionsChanged()
{
    if (!gCordraftFrm)
        return;
    const QString current = gLogSettings.FilesFormat;
    if (gCordraftFrm->IsOtherDesign(current) && QFileInfo::exists(current))
        gCordraftFrm->OpenDesign(current);
    gCordraftFrm->ApplyDisplayUnits();
    gCordraftFrm->RepaintSections();
}

void RegisterDesignerForms()
{
    SetTabFormFactory(TTabKind::Designer, [](QWidget* parent) -> TTabForm* {
        // The designer keeps its state in globals, so a second one is refused with null while the
        // first is registered.
        if (gCordraftFrm)
            return nullptr;
        try {
            return new TCordraftFrm(parent);
        } catch (const std::exception& e) {
            // The window is gone: the designer counts as closed, and the
            // main window hears of the failure.
            LogLine(QStringLiteral("Cordraft - ") + QString::fromLocal8Bit(e.what()));
            // These match what the constructor does when create() fails, so doing it twice changes
            // nothing; the exception then goes on to the caller.
            gDesignerOpen = false;
            gCordraftFrm = nullptr;
            gDesignList = nullptr;
            throw;
        }
    });
    // Every entity kind is set up in its own dialog.
    RegisterBuiltInEntityClasses();
    RegisterEntitySetupDialogs();
}
