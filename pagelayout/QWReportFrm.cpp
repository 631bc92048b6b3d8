/*
 * Runs the main window of a page layout editor: it shows a page of layered drawing objects, turns
 * mouse and key input into changes of that page, and loads, saves, prints and exports it. Drawing
 * goes into an off-screen image of the visible part, prepared by EnsureScreenPicture and closed by
 * FinishScreenDrawing, and the paint box merely copies that image. A mouse press, its moves and
 * its release are steered by the current tool action, whose odd numbers mark the second step of a
 * drawing tool. Code that changes the page takes an undo snapshot before the change, sets the
 * modified mark and then redraws. The layer tree mirrors the page's layer list, with a guard flag
 * that keeps changes made by code from being taken for the user's. At the end stand the functions
 * that install the shared dialogs, start the window and run the program.
 */
#include "pagelayout/QWReportFrm.h"

#include "pagelayout/QWRScripter.h"
#include "pagelayout/QWRaster.h"

#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/HelpPages.h"
#include "foundation/Messages.h"
#include "foundation/NotifierForm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SymbolDialog.h"
#include "platform/Folders.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/Rulers.h"
#include "foundation/ui/WindowUtils.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/LegendDlg.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWKindDialogs.h"
#include "pagelayout/QWScaleBar.h"
#include "pagelayout/QWRScripter.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWLayerTree.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/QWTricks.h"
#include "pagelayout/RasterOptionsFrm.h"
#include "platform/QPainterCanvas.h"
#include "platform/Printers.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <utility>
#include <map>
#include <unordered_set>

namespace qw {

namespace {

// The bytes run blue, green, red from the top, as in a Windows COLORREF, so this is a half-bright
// blue and not a red.
constexpr plat::COLORREF kNavy = 0x800000;

// One row ties a tool's action number to the object names of its tool button and menu item. Those
// names are lookup keys for findChild, so a name changed here changes what ToolChanged and
// ToolButton find.
struct TToolInfo {
    int action;
    const char* button;
    const char* hint;
    const char* item;
    const char* caption;
    int typeId; // the object kind the tool creates, -1 for none
};

// The tool bar shows the tools in this order, and the Tools menu does too, except for Zoom, whose
// item sits in the View menu. Selector and Zoom create nothing and carry -1, which skips the check
// for an available object kind.
const TToolInfo kTools[] = {
    {taSelect, "SelectBtn", "Selection Tool", "Selector1", "&Selector", -1},
    {taZoom, "ZoomBtn", "Zoom Tool", "Zoom1", "&Zoom", -1},
    {taSymbol, "PointBtn", "Point Tool", "Symbol1", "S&ymbol", qwSymbol},
    {taLine, "LineBtn", "Line Tool", "Line1", "&Line", qwLine},
    {taPolyline, "PolylineBtn", "Polyline Tool", "Polyline1", "&Polyline", qwPolyline},
    {taPolygon, "PolygonBtn", "Polygon Tool", "Polygon1", "Polygo&n", qwPolygon},
    {taRectangle, "RectBtn", "Rectangle Tool", "Rectangle1", "&Rectangle", qwRectangle},
    {taText, "TextBtn", "Simple Text Tool", "Text1", "&Text", qwText},
    {taTextBlock, "TextBlockBtn", "Multiline Text Tool", "BlockText1", "Bl&ock Text", qwTextBlock},
    {taGeomira, "GeomiraBtn", "Geomira (GM6) Tool", "Geomira1", "Geomira (GM6)", qwGeomira},
    {taRaster, "RasterBtn", "Raster (Bitmap) Tool", "Raster1", "R&aster (BMP,JPG,TIFF)", qwRaster},
    {taWorldRaster, "WorldBtn", "GeoRaster Tool", "GeoRaster1", "&GeoRaster", qwWorldRaster},
    {taPatternLegend, "PatLegendBtn", "Pattern Legend", "LegendPattern1", "Pattern L&egend", qwPatternLegend},
    {taSymbolLegend, "SymLegendBtn", "Symbol Legend", "LegendSymbol1", "Sy&mbol Legend", qwSymbolLegend},
    {taColorLegend, "ColorLegendBtn", "Color Legend", "ColorLegend1", "&Color Legend", qwColorLegend},
    {taScaleBar, "ScaleBarBtn", "Scalebar Tool", "Scalebar1", "Scale&bar", qwScaleBar},
};

// Finds the row for either step of a tool. The result is nullptr for a number without a row, so
// callers test it before use.
const TToolInfo* ToolOf(int action)
{
    // From 4 on the actions go in pairs, the even number for the chosen tool and the odd one for
    // the tool at work: 5 becomes 4 and 31 becomes 30. Numbers below 4 stand alone and are looked
    // up as they are.
    const int n = action >= 4 ? action & ~1 : action;
    for (const TToolInfo& t : kTools)
        if (t.action == n)
            return &t;
    return nullptr;
}

// The four tool cursors (screen cursors 1 to 4): zoom, text, rectangle and
// text box, drawn at start-up.
QCursor MakeCursor(int which)
{
    // The background must be transparent, as what is not drawn here would otherwise cover the page
    // under the cursor.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    switch (which) {
    case 1: // zoom: a magnifier
        p.setBrush(Qt::white);
        p.drawEllipse(2, 2, 16, 16);
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(16, 16, 28, 28);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(6, 10, 14, 10);
        p.drawLine(10, 6, 10, 14);
        // The painter has to let go of the pixmap before a cursor is made from it; the other
        // branches end it at the same point.
        p.end();
        // The hot spot is the middle of the lens: the circle starts at 2 and is 16 wide, so its
        // centre lies at 10. In the other cursors it is 6, 6, where the two lines of the cross
        // meet.
        return QCursor(pm, 10, 10);
    case 2: // text: a cross with a T
        p.drawLine(0, 6, 12, 6);
        p.drawLine(6, 0, 6, 12);
        p.drawLine(14, 14, 26, 14);
        p.drawLine(20, 14, 20, 28);
        p.end();
        return QCursor(pm, 6, 6);
    case 3: // rectangle: a cross with a box
        p.drawLine(0, 6, 12, 6);
        p.drawLine(6, 0, 6, 12);
        p.drawRect(14, 14, 14, 10);
        p.end();
        return QCursor(pm, 6, 6);
    default: // text box: a cross with a box holding lines
        p.drawLine(0, 6, 12, 6);
        p.drawLine(6, 0, 6, 12);
        p.drawRect(14, 14, 16, 14);
        p.drawLine(17, 18, 27, 18);
        p.drawLine(17, 22, 27, 22);
        p.end();
        return QCursor(pm, 6, 6);
    }
}

QCursor CursorOfAction(int action)
{
    // Built at the first call, when the application object exists as pixmaps need it, and kept for
    // the run. The arrow fills place 0 so that the index equals the number given to MakeCursor.
    static QCursor cursors[5] = {QCursor(Qt::ArrowCursor), MakeCursor(1), MakeCursor(2), MakeCursor(3),
                                 MakeCursor(4)};
    if (action == taSelect)
        return QCursor(Qt::ArrowCursor);
    if (action == taZoom)
        return cursors[1];
    // Moving and handle dragging are tested before the mask below, because they are no pair of a
    // drawing tool and clearing their lowest bit could turn one into another action.
    if (action == taMove || action == taHandleDrag)
        return cursors[3];
    // Both steps of a tool share a cursor, so the odd step is brought back to its even number
    // first.
    const int n = action & ~1;
    switch (n) {
    case taSymbol:
    case taLine:
    case taPolyline:
    case taPolygon:
        return QCursor(Qt::CrossCursor);
    case taText:
        return cursors[2];
    case taTextBlock:
        return cursors[4];
    // The tools that span a box without a cursor of their own, such as rasters, legends and the
    // scale bar, end up here with the box cursor.
    default:
        return cursors[3];
    }
}

// Translates what an object answers for the point under the mouse into a Qt cursor. A value
// without a case gives the plain arrow, so a new hover kind still shows a usable cursor.
Qt::CursorShape HoverShape(THoverCursor c)
{
    switch (c) {
    case THoverCursor::SizeNWSE:
        return Qt::SizeFDiagCursor;
    case THoverCursor::SizeNS:
        return Qt::SizeVerCursor;
    case THoverCursor::SizeNESW:
        return Qt::SizeBDiagCursor;
    case THoverCursor::SizeWE:
        return Qt::SizeHorCursor;
    case THoverCursor::SizeAll:
        return Qt::SizeAllCursor;
    case THoverCursor::Drag:
        return Qt::DragMoveCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Tool-bar pictures, drawn at start-up.
QIcon ToolIcon(int action)
{
    QPixmap pm(22, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    // Tools without a drawing of their own are shown by one or two letters centred in the 22 pixel
    // square.
    auto letters = [&](const char* s) { p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, QString::fromLatin1(s)); };
    switch (action) {
    case taSelect: {
        const QPoint arrow[] = {{6, 3}, {6, 18}, {10, 14}, {13, 20}, {15, 19}, {12, 13}, {17, 13}};
        p.setBrush(Qt::black);
        p.drawPolygon(arrow, 7);
        break;
    }
    case taZoom:
        p.drawEllipse(3, 3, 11, 11);
        // The handle of the magnifier takes a wider pen, set only after the thin lens has been
        // drawn.
        p.setPen(QPen(QColor(0, 0, 128), 3));
        p.drawLine(13, 13, 19, 19);
        break;
    case taLine:
        p.drawLine(3, 18, 18, 3);
        break;
    case taPolyline: {
        const QPoint pts[] = {{2, 18}, {8, 5}, {13, 15}, {19, 3}};
        p.drawPolyline(pts, 4);
        break;
    }
    case taPolygon: {
        const QPoint pts[] = {{3, 17}, {8, 4}, {18, 7}, {15, 18}};
        p.setBrush(QColor(255, 255, 0));
        p.drawPolygon(pts, 4);
        break;
    }
    case taRectangle:
        p.setBrush(QColor(255, 255, 0));
        p.drawRect(3, 5, 15, 11);
        break;
    case taSymbol:
        p.setBrush(Qt::black);
        p.drawEllipse(7, 7, 7, 7);
        break;
    case taText:
        letters("T");
        break;
    case taTextBlock:
        letters("Tb");
        break;
    case taGeomira:
        letters("GM");
        break;
    case taRaster:
        letters("R");
        break;
    case taWorldRaster:
        letters("GR");
        break;
    case taPatternLegend:
        letters("PL");
        break;
    case taSymbolLegend:
        letters("SL");
        break;
    case taColorLegend:
        letters("CL");
        break;
    case taScaleBar:
        p.drawRect(2, 9, 18, 4);
        // The bar is 18 pixels wide from 2 on, cut in three parts of 6: the parts at 2 and 14 are
        // filled black, the one at 8 stays open.
        p.fillRect(2, 9, 6, 4, Qt::black);
        p.fillRect(14, 9, 6, 4, Qt::black);
        break;
    default:
        break;
    }
    p.end();
    return QIcon(pm);
}

// Dialogs open only for a user; unattended runs (tests, no display) take
// the answer "cancelled".
bool UserPresent() { return plat::CurrentResponder().interactive(); }

// Used for the position panel; a value of 1.5 is shown as 1.50, so the text keeps its two decimals
// while the mouse moves.
QString Format2(double v) { return QString::asprintf("%.2f", v); }

// Each caller picks the default that fits its question: cancel for saving changes, no for deleting
// a filled layer, yes for scaling a page down to the paper.
plat::Answer AskQuestion(const QString& text, unsigned buttons, plat::Answer defaultAnswer)
{
    return plat::Ask(plat::MessageKind::Confirmation, NotifierCaption(nkConfirmation), text, buttons, defaultAnswer);
}

} // namespace

// The name UNKNOWN stands for a page without a file throughout this window; here it leaves the
// document part out of the title.
QString ReportTitle(const QString& documentName)
{
    QString t = QStringLiteral("Pagenfold14 ") + gVersionText();
    if (documentName != QLatin1String("UNKNOWN"))
        t += QStringLiteral(" - ") + documentName;
    return t;
}

// ---------------------------------------------------------------------------
// Paint box

TQWPaintBox::TQWPaintBox(TQWReportFrm* owner) : QWidget(nullptr), m_owner(owner)
{
    setObjectName(QStringLiteral("PaintBox"));
    // Move events must arrive without a pressed button too: the ruler marks, the position panels,
    // the hover cursor and the snap marker all follow them.
    setMouseTracking(true);
    // Qt does not clear the background for such a widget, so PaintScreen has to cover the whole
    // area it is given. In return scrolling and XOR drawing do not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click on the page takes the keyboard focus away from the layer list, so that F2 pressed
    // afterwards switches snapping and does not rename a layer.
    setFocusPolicy(Qt::ClickFocus);
}

// Copies the ready picture and draws no object itself, so covering and uncovering the window costs
// little and cannot change the page.
void TQWPaintBox::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    m_owner->PaintScreen(p, e->rect());
}

void TQWPaintBox::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // The event's time goes along because the window tells double clicks from the times of the
    // presses, and the double-click event is recognised by the same time as an echo.
    m_owner->PaintBoxMouseDown(e->button(), e->modifiers(), p.x(), p.y(), qint64(e->timestamp()));
}

void TQWPaintBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of the double click has acted; a double-click event
    // without its press is the double click.
    if (m_owner->IsEchoOfPress(qint64(e->timestamp())))
        return;
    const QPoint p = e->position().toPoint();
    m_owner->PaintBoxMouseDown(e->button(), e->modifiers(), p.x(), p.y(), qint64(e->timestamp()), true);
}

void TQWPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    m_owner->PaintBoxMouseMove(e->modifiers(), p.x(), p.y());
}

void TQWPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    m_owner->PaintBoxMouseUp(e->button(), e->modifiers(), p.x(), p.y());
}

// ---------------------------------------------------------------------------
// Window

TQWReportFrm::TQWReportFrm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QWReportFrm"));
    // The page comes first: the handlers, the options host and the status bar set up below reach
    // into it.
    m_page = std::make_unique<TQWPage>();
    // Hooked up before any tool is chosen, so that buttons, menu marks and cursor follow a tool
    // change made anywhere in this window.
    m_tool.OnChange = [this](TMouseEvent*) { ToolChanged(); };
    m_deferTimer = new QTimer(this);
    m_deferTimer->setSingleShot(true);
    // Starting a running timer begins its interval anew, so a burst of redraws, as in scrolling,
    // leads to one round of the postponed work, 150 ms after the last request.
    m_deferTimer->setInterval(150);
    connect(m_deferTimer, &QTimer::timeout, this, [this] {
        // The object's call stands left of the || in the loop, so it is made for each object even
        // after one has reported work done. The other way round, the first success would skip the
        // rest.
        bool any = false;
        for (TQWGObject* o : m_page->Objects.Items())
            any = o->FinishDeferredDrawing() || any;
        if (any)
            RedrawPage();
    });

    // Default dialogs.
    // Open and Append start in the folder of the document in hand.
    Dialogs.OpenDocument = [this](QWidget* parent) {
        // These default dialogs give the cancelled answer when nobody can reply. For a file name
        // that is the empty string, which the callers check before going on.
        if (!UserPresent())
            return QString();
        return AskOpenFileName(parent, QString(), DocumentFolder(),
                                            QStringLiteral("Terravex Report (*.qw6* *.qwr);;All Files (*)"));
    };
    // Another file than the document's own is replaced only when the user
    // says so, through the program's question.
    Dialogs.SaveDocument = [this](QWidget* parent) {
        if (!UserPresent())
            return QString();
        // A start folder is passed only while a recovered page is held, as that page carries no
        // file name that could lead to the user's folder.
        const QString file =
            AskSaveFileName(parent, QString(), m_recovered.Held() ? DocumentFolder() : QString(),
                            QStringLiteral("Terravex Report (*.qw6);;All Files (*)"),
                            false, [](QFileDialog& dlg) { dlg.setDefaultSuffix(QStringLiteral("qw6")); });
        // The document's own path is handed over so that saving onto itself raises no question.
        // UNKNOWN is no absolute path, so an unnamed page passes an empty string and any existing
        // target is asked about.
        if (file.isEmpty() || !SaveTargetAccepted(file, QFileInfo(m_documentName).isAbsolute() ? m_documentName : QString()))
            return QString();
        return file;
    };
    Dialogs.SaveMetafile = [](QWidget* parent, const QString& folder, QString& file, bool& enhanced) {
        if (!UserPresent())
            return false;
        const QStringList filters{QStringLiteral("Enhanced (*.emf)"), QStringLiteral("Windows (*.wmf)")};
        // The signal below comes only when the user changes the filter, so the first filter has to
        // be preset for a dialog accepted without touching it.
        QString chosenFilter = filters[0];
        // The export checks the name it writes and asks before it replaces
        // a file there, once.
        file = AskSaveFileName(parent, QStringLiteral("Save Windows Metafile"), folder,
                               filters.join(QStringLiteral(";;")), false, [&chosenFilter, filters](QFileDialog& dlg) {
                                   dlg.setDefaultSuffix(QStringLiteral("emf"));
                                   QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                                                    [&dlg, &chosenFilter, filters](const QString& f) {
                                                        chosenFilter = f;
                                                        // The suffix follows the filter, so a name typed
                                                        // without one gets .wmf under the second filter and
                                                        // .emf under the first.
                                                        dlg.setDefaultSuffix(f == filters[1] ? QStringLiteral("wmf")
                                                                                             : QStringLiteral("emf"));
                                                    });
                               });
        if (file.isEmpty())
            return false;
        // The filter decides the format, not the ending the user typed.
        enhanced = chosenFilter != filters[1];
        return true;
    };
    Dialogs.BitmapOptions = [](QString& file, int& format, int& res) {
        return UserPresent() && ExportBitmapOptions(file, format, res);
    };
    Dialogs.JpegOptions = [](QString& file, int& format, int& res, int& quality) {
        return UserPresent() && ExportJpegOptions(file, format, res, quality);
    };
    Dialogs.PngOptions = [](QString& file, int& compression, bool& progressive, bool& transparent,
                            plat::COLORREF& color, int& res) {
        return UserPresent() && ExportPngOptions(file, compression, progressive, transparent, color, res);
    };
    Dialogs.Print = [](QWidget* parent, QPrinter& printer) {
        if (!UserPresent())
            return false;
        QPrintDialog dlg(&printer, parent);
        dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
        // When the parent is this window, the dialog proposes the file name derived from the
        // document; any other parent leaves the name already set on the printer.
        const auto* frame = dynamic_cast<const TQWReportFrm*>(parent);
        return ExecPrintDialog(dlg, frame ? frame->PrintFileName() : printer.outputFileName()) == QDialog::Accepted;
    };
    // The nine numbers are passed on in the order PrintSetup1Click gives them: the two
    // resolutions, left, top, width, height, the width and height of the area inside the margins,
    // and the units. They are both input and result.
    Dialogs.PageSetup = [](int& a, int& b, int& c, int& d, int& e, int& f, int& g, int& h, int& u) {
        return UserPresent() && EditPageSetup(a, b, c, d, e, f, g, h, u);
    };
    Dialogs.ProgramFiles = [] { return UserPresent() && EditProgramFiles(); };
    Dialogs.Configuration = [] { return UserPresent() && EditConfiguration(); };
    Dialogs.About = [] {
        if (UserPresent())
            ShowAbout();
    };
    // The answer is the index in the list of names, which is in page order, so it serves directly
    // as a layer node; -1 means cancelled.
    Dialogs.SelectLayer = [](const QStringList& names, int pre) { return UserPresent() ? SelectLayer(names, pre) : -1; };

    // The page view: rulers around the scroll box.
    auto* view = new QWidget;
    auto* grid = new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_topRuler = new TScaledRuler;
    m_topRuler->setObjectName(QStringLiteral("TopRuler"));
    m_topRuler->SetDirection(smdHorizontalUp);
    m_topRuler->SetMeasure(smmInch);
    m_topRuler->setFixedHeight(24);
    m_leftRuler = new TScaledRuler;
    m_leftRuler->setObjectName(QStringLiteral("LeftRuler"));
    m_leftRuler->SetDirection(smdVerticalLeft);
    m_leftRuler->SetMeasure(smmInch);
    m_leftRuler->setFixedWidth(24);
    m_scroller = new TScrollTrack;
    m_scroller->setObjectName(QStringLiteral("ScrollBox"));
    m_scroller->setBackgroundRole(QPalette::Dark);
    m_paintBox = new TQWPaintBox(this);
    m_scroller->setWidget(m_paintBox);
    // The picture holds just the visible part of the page, so a scroll in either direction needs a
    // new drawing and not only a shifted widget.
    m_scroller->OnHorizMove = [this](TScrollTrack*) { OnScroll(); };
    m_scroller->OnVertMove = [this](TScrollTrack*) { OnScroll(); };
    auto* corner = new QWidget;
    // Fills the crossing of the two rulers, both 24 pixels thick, so that each ruler starts
    // exactly where the scroll box starts.
    corner->setFixedSize(24, 24);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(m_topRuler, 0, 1);
    grid->addWidget(m_leftRuler, 1, 0);
    grid->addWidget(m_scroller, 1, 1);

    m_layerList = new TLayerTreeView;
    m_layerList->setObjectName(QStringLiteral("LayerList"));
    m_layerList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The page's list is reordered by MoveLayer and the tree is then rebuilt from it, so the page
    // stays the one place that decides the order.
    m_layerList->OnMove = [this](int from, int to) { MoveLayer(from, to); };
    connect(m_layerList, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int) {
        // Set while code fills the tree or moves its current item; without this test such changes
        // would come back here as if the user had made them.
        if (m_syncingTree)
            return;
        ActivateLayer(LayerNodeOf(item));
    });
    connect(m_layerList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_syncingTree)
            return;
        // The node's layer is the one the node was made for: the page's
        // layers may have changed since (a rebuild waits while the name is
        // edited).
        const int node = LayerNodeOf(item);
        // The layer may be gone from the page while its old item still stands in the tree; then
        // there is nothing to change.
        if (node < 0)
            return;
        const TLayerNode& n = m_page->Layers.Nodes[std::size_t(node)];
        // The signal reports name and check mark alike without telling which it was, so both are
        // compared with the page and only a difference is acted on.
        if (item->text(0) != n.Text) {
            // The page takes the name at once, so that whatever comes next
            // (a save, an end that keeps the work) has it; the tree's
            // rebuild waits until the editor that changed the item has
            // closed.
            RenameLayer(node, item->text(0));
            return;
        }
        if ((item->checkState(0) == Qt::Checked) != n.Checked)
            SetLayerVisible(node, item->checkState(0) == Qt::Checked);
    });
    connect(m_layerList, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click beside the items keeps the active layer as it is, and the menu then works
        // on that one.
        if (QTreeWidgetItem* item = m_layerList->itemAt(p))
            ActivateLayer(LayerNodeOf(item));
        // Run by hand before the menu opens, as this menu has no aboutToShow connection of its
        // own.
        LayerPopupPopup();
        m_layerPopup->popup(m_layerList->viewport()->mapToGlobal(p));
    });

    auto* split = new QSplitter;
    split->addWidget(m_layerList);
    split->addWidget(view);
    // Extra width goes to the page view; the layer list keeps its width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({150, 600});
    setCentralWidget(split);

    // Gives the options dialogs their way back to this window without knowing its class. The
    // functions capture this, so the destructor has to take them out again.
    TOptionsHost host;
    host.LayerNames = [this] {
        QStringList names;
        for (const TLayerNode& n : m_page->Layers.Nodes)
            names << n.Text;
        return names;
    };
    // Runs over the same nodes in the same order as LayerNames, so the name and the id at one
    // index belong to the same layer.
    host.LayerIds = [this] {
        QList<int> ids;
        for (const TLayerNode& n : m_page->Layers.Nodes)
            ids << n.Id;
        return ids;
    };
    host.DrawObject = [this](TQWGObject& o) { DrawObject(o); };
    host.RedrawPage = [this] { RedrawPage(); };
    host.Page = [this] { return m_page.get(); };
    host.PageUnits = [this] { return m_page->Units; };
    host.DocumentFolder = [this] { return DocumentFolder(); };
    SetOptionsHost(host);

    // The builders come before ToolChanged and UpdateTitle: the first looks up buttons and actions
    // by name, the second writes into the status panels, which are plain pointers filled by
    // BuildStatusBar.
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    ToolChanged();
    UpdateTitle();
    setProperty("ownKeys", OwnKeys());
    // Installed on the application, so keys and the wheel are seen before the focused child widget
    // uses them. eventFilter sorts out what belongs to other windows.
    qApp->installEventFilter(this);
}

// Names the keys that eventFilter hands to FormKeyDown and FormKeyUp; a key added there belongs in
// this list too.
QStringList TQWReportFrm::OwnKeys()
{
    return {QStringLiteral("F2"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"),
            QStringLiteral("Down"), QStringLiteral("Esc")};
}

TQWReportFrm::~TQWReportFrm()
{
    // The filter goes first, so that no event reaches a window that is half taken apart.
    qApp->removeEventFilter(this);
    // An empty host replaces the functions that captured this window; an options dialog asking
    // later finds nothing to call instead of a dead window.
    SetOptionsHost(TOptionsHost{});
    // The file searches start-up installed open their dialogs over this
    // window; they go with it.
    SetLegendFileSearch(nullptr);
    SetPictureSearch(nullptr);
    // Taken down in the order of use: the drawing object works through the canvas, and the canvas
    // paints on the image, which as a member lives until after this body.
    m_draw.reset();
    m_canvas.reset();
}

// Finds an action by the object name given in BuildMenus, or gives nullptr. Edit1Click and its two
// siblings use the result untested, so those names must stay as they are.
QAction* TQWReportFrm::ActionNamed(const QString& name) const { return findChild<QAction*>(name); }
QMenu* TQWReportFrm::MenuNamed(const QString& name) const { return findChild<QMenu*>(name); }

// Takes either step of a tool, so the button is found while its tool is in the middle of a drawing
// too.
QToolButton* TQWReportFrm::ToolButton(int action) const
{
    const TToolInfo* t = ToolOf(action);
    return t ? findChild<QToolButton*>(QString::fromLatin1(t->button)) : nullptr;
}

void TQWReportFrm::BuildMenus()
{
    // Makes an action owned by the window, names it for ActionNamed and puts it in the menu. The
    // name must be unique, as findChild gives one match: Cut in the Edit menu is Cut1 and in the
    // object menu Cut2.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> f,
                      QKeySequence key = QKeySequence()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [f] { f(); });
        menu->addAction(a);
        return a;
    };
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* file = menu("File1", QStringLiteral("&File"));
    add(file, "New1", QStringLiteral("&New"), [this] { New1Click(); }, QKeySequence::New);
    add(file, "Open1", QStringLiteral("&Open..."), [this] { Open1Click(false); }, QKeySequence::Open);
    add(file, "Append1", QStringLiteral("Appen&d..."), [this] { Open1Click(true); });
    add(file, "Save1", QStringLiteral("&Save"), [this] { Save1Click(); }, QKeySequence::Save);
    add(file, "SaveAs1", QStringLiteral("Save &As..."), [this] { SaveAs1Click(); });
    file->addSeparator();
    add(file, "PrintSetup1", QStringLiteral("Page Set&up"), [this] { PrintSetup1Click(); });
    add(file, "Print1", QStringLiteral("&Print"), [this] { Print1Click(); }, QKeySequence::Print);
    QMenu* exp = file->addMenu(QStringLiteral("&Export"));
    exp->setObjectName(QStringLiteral("Export1"));
    add(exp, "WindowsMetafile1", QStringLiteral("Windows Metafile "), [this] { WindowsMetafile1Click(); });
    add(exp, "Bitmap1", QStringLiteral("&Bitmap..."), [this] { Bitmap1Click(); });
    add(exp, "JPEG1", QStringLiteral("&JPEG..."), [this] { JPEG1Click(); });
    add(exp, "PNG1", QStringLiteral("P&NG..."), [this] { PNG1Click(); });
    file->addSeparator();
    add(file, "ProgramFiles1", QStringLiteral("&Terravex Program Files..."), [this] { ProgramFiles1Click(); });
    add(file, "Configuration1", QStringLiteral("&Configuration..."), [this] { Configuration1Click(); });
    file->addSeparator();
    add(file, "Exit1", QStringLiteral("E&xit"), [this] { close(); });

    QMenu* edit = menu("Edit1", QStringLiteral("&Edit"));
    // Redraws already refresh these commands, but another program can change the clipboard in
    // between, so they are looked at again when the menu opens.
    connect(edit, &QMenu::aboutToShow, this, [this] { Edit1Click(); });
    add(edit, "Undo1", QStringLiteral("Undo"), [this] { Undo1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    add(edit, "Cut1", QStringLiteral("Cut"), [this] { Cut1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_X));
    add(edit, "Copy1", QStringLiteral("Copy"), [this] { Copy1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_C));
    add(edit, "Paste1", QStringLiteral("Paste"), [this] { Paste1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_V));
    add(edit, "Delete1", QStringLiteral("Delete"), [this] { Delete1Click(); }, QKeySequence(Qt::Key_Delete));
    edit->addSeparator();
    add(edit, "DeleteLayer1", QStringLiteral("Delete &Layer"), [this] { DeleteLayerClick(); });
    add(edit, "ChangeLayer1", QStringLiteral("&Change Layer"), [this] { ChangeLayer1Click(); });
    edit->addSeparator();
    add(edit, "SelectAll1", QStringLiteral("Select &All"), [this] { SelectAll1Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_A));
    // The second argument tells where the command came from: here the selected object is moved,
    // while the pop-up's commands move the object under the right click.
    add(edit, "SendtoBack1", QStringLiteral("&Send to Back"), [this] { MoveObjectPosition(false, false); });
    add(edit, "BringtoFront1", QStringLiteral("&Bring to Front"), [this] { MoveObjectPosition(true, false); });

    QMenu* viewMenu = menu("View1", QStringLiteral("&View"));
    // This item bears the name in the Zoom row of kTools, so ToolChanged sets its check mark like
    // those in the Tools menu.
    add(viewMenu, "Zoom1", QStringLiteral("&Zoom"), [this] { ActionClick(taZoom); })->setCheckable(true);
    add(viewMenu, "ActualSize1", QStringLiteral("&Actual Size"), [this] { ActualSize1Click(); });
    add(viewMenu, "FittoPage1", QStringLiteral("&Fit to Page"), [this] { FittoPage1Click(); });
    QMenu* units = viewMenu->addMenu(QStringLiteral("&Units"));
    units->setObjectName(QStringLiteral("Units1"));
    // An action group is exclusive by default, so checking one unit in SetUnits clears the other.
    auto* unitGroup = new QActionGroup(this);
    QAction* inches = add(units, "Inchs1", QStringLiteral("&Inches"), [this] { SetUnits(0); });
    QAction* cms = add(units, "Centimeters1", QStringLiteral("&Centimeters"), [this] { SetUnits(1); });
    inches->setCheckable(true);
    cms->setCheckable(true);
    unitGroup->addAction(inches);
    unitGroup->addAction(cms);
    inches->setChecked(true);

    QMenu* tools = menu("Tools1", QStringLiteral("&Tools"));
    for (const TToolInfo& t : kTools) {
        if (t.action == taZoom)
            continue;
        // The number is copied for the click handler, which runs long after the loop variable has
        // gone.
        const int n = t.action;
        add(tools, t.item, QString::fromLatin1(t.caption), [this, n] { ActionClick(n); })->setCheckable(true);
        if (n == taSelect)
            tools->addSeparator();
    }
    tools->addSeparator();
    // NewLayer adds the layer and updates the tree but does not draw, as it is also used in the
    // middle of larger steps; each command therefore redraws by itself.
    add(tools, "NewLayer1", QStringLiteral("Ne&w Layer"), [this] { NewLayer(); RedrawPage(); });

    QMenu* help = menu("Help1", QStringLiteral("&Help"));
    // Help opens the page program's own contents page in the Help folder (no
    // page search exists).
    auto showHelp = [] {
        // The file is looked for first, so that a help folder without its contents page gives a
        // message naming the path.
        const QString contents = plat::WithSlash(gHelpFolder) + QString::fromLatin1(kPageContentsPage);
        if (!QFileInfo::exists(contents))
            qw::ShowWarning(QStringLiteral("The Application Help File [") + contents + QStringLiteral("] is missing."));
        else
            ShowHelpContext(kPageContentsHelp);
    };
    add(help, "Contents1", QStringLiteral("&Contents"), showHelp);
    add(help, "Search1", QStringLiteral("&Search"), showHelp);
    // The function is fetched from Dialogs at the click, so one assigned after the menus were
    // built is used.
    add(help, "About1", QStringLiteral("&About..."), [this] { Dialogs.About(); });

    // The object pop-up.
    m_objectPopup = new QMenu(this);
    m_objectPopup->setObjectName(QStringLiteral("GObjPopmenu"));
    connect(m_objectPopup, &QMenu::aboutToShow, this, [this] { GObjPopmenuPopup(); });
    add(m_objectPopup, "Cut2", QStringLiteral("Cut"), [this] { Cut1Click(); });
    add(m_objectPopup, "Copy2", QStringLiteral("Copy"), [this] { Copy1Click(); });
    add(m_objectPopup, "Paste2", QStringLiteral("Paste"), [this] { Paste1Click(); });
    add(m_objectPopup, "Delete2", QStringLiteral("Delete"), [this] { Delete1Click(); });
    m_objectPopup->addSeparator();
    add(m_objectPopup, "Properties1", QStringLiteral("Properties"), [this] { Properties1Click(); });
    m_objectPopup->addSeparator();
    // Here the second argument is true: the object remembered in m_popupHit is moved.
    add(m_objectPopup, "SendToBack2", QStringLiteral("Send To Back"), [this] { MoveObjectPosition(false, true); });
    add(m_objectPopup, "BringToFront2", QStringLiteral("Bring To Front"), [this] { MoveObjectPosition(true, true); });

    // The layer pop-up.
    m_layerPopup = new QMenu(this);
    m_layerPopup->setObjectName(QStringLiteral("LayerPopup"));
    add(m_layerPopup, "DeleteLayer2", QStringLiteral("Delete Layer"), [this] { DeleteLayerClick(); });
    add(m_layerPopup, "NewLayer2", QStringLiteral("New Layer"), [this] { NewLayer(); RedrawPage(); });
    add(m_layerPopup, "SelectlayerItems1", QStringLiteral("Select Layer Items"), [this] { SelectlayerItems1Click(); });
    add(m_layerPopup, "SendtoBack3", QStringLiteral("Send to Back"), [this] { SendtoBack3Click(false); });
    add(m_layerPopup, "BringtoFront3", QStringLiteral("Bring to Front"), [this] { SendtoBack3Click(true); });
}

void TQWReportFrm::BuildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setIconSize(QSize(22, 22));
    // Like add in BuildMenus: names the button for findChild, connects it and returns it so that
    // the caller can add a property or text.
    auto button = [this, bar](const char* name, const QString& hint, const QIcon& icon, std::function<void()> f,
                              bool checkable) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(icon);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [f] { f(); });
        bar->addWidget(b);
        return b;
    };
    auto iconText = [](const char* s) {
        QPixmap pm(22, 22);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, QString::fromLatin1(s));
        p.end();
        return QIcon(pm);
    };
    button("NewLayerBtn", QStringLiteral("New Layer"), iconText("+L"), [this] { NewLayer(); RedrawPage(); }, false);
    bar->addSeparator();
    for (const TToolInfo& t : kTools) {
        const int n = t.action;
        button(t.button, QString::fromLatin1(t.hint), ToolIcon(n), [this, n] { ActionClick(n); }, true)
            ->setProperty("tag", n);
        // The two zoom commands stand next to the Zoom tool. They act at once, so they are not
        // checkable and have no row in the table.
        if (n == taZoom) {
            button("ActualBtn", QStringLiteral("Actual Size"), iconText("1:1"), [this] { ActualSize1Click(); }, false);
            button("FitBtn", QStringLiteral("Full Screen"), iconText("Fit"), [this] { FittoPage1Click(); }, false);
            bar->addSeparator();
        }
    }
    bar->addSeparator();
    // The checked state of this button is the snap switch itself: SnapOn reads it here and no
    // other copy is kept, so F2 and SetSnapOn change the button.
    QToolButton* snap = button("SnapOnBtn", QStringLiteral("Snap (F2)"), QIcon(), [this] { SnapOnBtnClick(); }, true);
    snap->setText(QStringLiteral("SNAP"));
    snap->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TQWReportFrm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The panels show, from left to right, the mouse position in pixels, the position in page
    // units, the zoom, the snap state, the modified mark and the notice that undo is off.
    // SetStatus is called with these places as numbers.
    const int widths[6] = {90, 110, 60, 70, 80, 70};
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(m_panels[i]);
    }
    ShowZoomPanel();
}

// A panel number outside 0 to 5 is ignored, and StatusText answers it with an empty string.
void TQWReportFrm::SetStatus(int panel, const QString& text)
{
    if (panel >= 0 && panel < 6)
        m_panels[panel]->setText(text);
}

QString TQWReportFrm::StatusText(int panel) const
{
    return panel >= 0 && panel < 6 ? m_panels[panel]->text() : QString();
}

bool TQWReportFrm::SnapOn() const
{
    auto* b = findChild<QToolButton*>(QStringLiteral("SnapOnBtn"));
    return b && b->isChecked();
}

// Setting the check mark from code raises no clicked signal, so the handler is called here to
// update marker and status text.
void TQWReportFrm::SetSnapOn(bool on)
{
    if (auto* b = findChild<QToolButton*>(QStringLiteral("SnapOnBtn")))
        b->setChecked(on);
    SnapOnBtnClick();
}

// Only the %1 is a placeholder; the second percent sign stays, so a zoom of 150 is shown as 150%.
void TQWReportFrm::ShowZoomPanel() { SetStatus(2, QStringLiteral("%1%").arg(m_page->Zoom)); }

// ---------------------------------------------------------------------------
// Start-up

void TQWReportFrm::FormShow(const QString& startPath)
{
    // A settings file that cannot be read is named once; the run takes the
    // defaults and leaves the file as it is.
    QString unread;
    // The settings are read first, as the menu, the window place, the undo levels and the units
    // below all take their values from them.
    LoadDrawDefaults(&unread);
    if (!unread.isEmpty() && FirstTimeAbout(DrawDefaultsFile()))
        qw::ShowWarning(unread + QStringLiteral(" The program runs with its default settings, which are not saved over it."));
    // A reference to the shared settings, not a copy: what SetUnits or a dialog changes during
    // start-up is seen here too.
    TDrawDefaults& d = DrawDefaults();
    if (QAction* mf = ActionNamed(QStringLiteral("WindowsMetafile1")))
        mf->setVisible(d.MetafileOption);
    // The stored place and size are fitted to the screen before they are
    // used: one from a larger screen, or a tampered one, never makes a window
    // larger than the screen.
    FitWindowToItsScreen(this, QRect(d.WindowLeft, d.WindowTop, std::max(200, d.WindowWidth),
                                     std::max(150, d.WindowHeight)));
    // Maximized only after the normal place has been set, so that restoring the window brings back
    // the stored size.
    if (d.FullScreen)
        showMaximized();
    // The undo levels come from the settings just loaded, so this has to wait until then.
    m_undo.ResetLevels();
    m_page->ApplyPageSize();
    NewLayer();
    // The zoom is set on the page before the widgets are sized by it; ApplyZoomToWidgets reads the
    // result.
    m_page->ZoomActualSize();
    ApplyZoomToWidgets();
    SetUnits(d.Units);
    // Until this point RedrawPage returns at once, including the call inside SetUnits. The page,
    // its layer, the zoom and the units are now in place and the first drawing can be made.
    m_shown = true;
    RedrawPage();

    // Library check.
    QStringList missing;
    if (!QFileInfo::exists(d.PatternFile))
        missing << d.PatternFile;
    if (!QFileInfo::exists(d.SymbolFile))
        missing << d.SymbolFile;
    if (!missing.isEmpty()) {
        QString text = QStringLiteral("The following program files cannot be found\r\n");
        for (const QString& f : missing)
            text += QStringLiteral("\r\n'") + f + QStringLiteral("'");
        qw::ShowWarning(text);
        // The dialog opens directly after the warning, so the user can name the right files before
        // the first document needs them.
        ProgramFiles1Click();
    }
    // Done last, because the file is read into a page that already has its size, layer and zoom.
    if (!startPath.isEmpty())
        StartWithFile(startPath);
}

void TQWReportFrm::StartWithFile(const QString& path)
{
    switch (ClassifyStartFile(path)) {
    case sfFolder:
        // A folder opens nothing; it becomes the current folder of the process and the place where
        // file dialogs for an unnamed page start.
        QDir::setCurrent(path);
        m_lastFolder = QFileInfo(path).absoluteFilePath();
        break;
    case sfMissing:
        qw::ShowWarning(QStringLiteral("Error opening ") + path + QStringLiteral("\r\nThe file doesn't exist."));
        qw::ShowWarning(path + QStringLiteral(" is not a valid command line parameter."));
        break;
    case sfDocument:
        // Read in place of the first, empty layer, as Open reads it, but
        // left unnamed: the first Save asks for a file name.
        if (ReadDocument(path, false))
            m_lastFolder = QFileInfo(path).absolutePath();
        // A link the user replaced while the file was read is a change that only a save keeps, so
        // the page starts out modified.
        if (TakeReplacedLinks()) {
            m_modified = true;
            UpdateTitle();
        }
        RedrawPage();
        break;
    case sfPicture:
    case sfPlotFile: {
        // A picture (as the log program hands over a page) or a plot file
        // becomes an object on the active layer covering one to seven inches.
        const int layerId = m_activeLayer >= 0 && m_activeLayer < m_page->Layers.Count()
                                ? m_page->Layers.Nodes[std::size_t(m_activeLayer)].Id
                                : -1;
        // The kind is needed as a value below, both to create the object and to choose between the
        // two messages.
        const TStartFileKind kind = ClassifyStartFile(path);
        std::unique_ptr<TQWGObject> o = CreateStartFileObject(kind, path, layerId);
        if (!o && StartFileKindAvailable(kind))
            break; // the kind has said why it could not place the file
        if (!o) {
            qw::ShowWarning(kind == sfPicture
                              ? QStringLiteral("The picture [%1] cannot be placed on the page.").arg(path)
                              : QStringLiteral("Error opening %1\r\nPlot files cannot be placed on a page yet: the "
                                               "plot object is not available in this version.")
                                    .arg(path));
            break;
        }
        // Page coordinates are hundredths of an inch, so 100 and 700 are the one and seven inches
        // named above.
        o->SetBounds(TRect{100, 100, 700, 700});
        m_page->Selection.UnselectAll();
        o->SetSelected(true);
        // The selection holds a plain pointer. Ownership passes to the page's object list with
        // release() on the next line.
        m_page->Selection.Add(o.get());
        m_page->Objects.Add(o.release());
        RedrawPage();
        break;
    }
    case sfScript:
        // The script's objects go onto the active layer, unselected.
        RunPageScript(*m_page, path);
        RedrawPage();
        break;
    }
}

// ---------------------------------------------------------------------------
// Screen drawing

void TQWReportFrm::EnsureScreenPicture()
{
    // The picture is as large as the smaller of page view and viewport, and at least 1 by 1. A
    // page view of 1200 by 400 in a viewport of 800 by 600 gives 800 by 400.
    const QSize box = m_paintBox->size();
    QSize view = m_scroller->viewport()->size();
    const QSize size(std::max(1, std::min(box.width(), view.width())), std::max(1, std::min(box.height(), view.height())));
    const QPoint origin(m_scroller->horizontalScrollBar()->value(), m_scroller->verticalScrollBar()->value());
    if (m_screenDrawings > 0 && m_canvas) {
        // A drawing is using the picture: it is neither replaced nor moved
        // under it; the page is drawn again once that drawing has ended.
        m_redrawWanted = true;
        return;
    }
    // The image and its canvas are kept while the size stays the same, so scrolling and mouse
    // moves do not allocate. A TDraw reference taken before this point is invalid after a new
    // size.
    if (m_screen.size() != size || !m_canvas) {
        // Both are released before the image is replaced, as the canvas paints on the memory of
        // the old one.
        m_draw.reset();
        m_canvas.reset();
        m_screen = QImage(size, QImage::Format_RGB32);
        m_screen.fill(Qt::white);
        const int r = m_page->ScreenXResolution;
        m_canvas = std::make_unique<plat::QPainterCanvas>(&m_screen, r, r);
        m_draw = std::make_unique<TDraw>(m_canvas.get());
        // An object that puts off costly work starts the timer through this hook; at its timeout
        // the work is finished and the page drawn again.
        m_draw->DeferWork = [this] { m_deferTimer->start(); };
    }
    // Remembered for PaintScreen, which has to put the image at the scroll position it was drawn
    // for.
    m_screenOrigin = origin;
    // The picture shows the paint box from the scroll position on: the
    // device is the whole paint box, so drawing, clip regions and brush
    // patterns keep paint-box coordinates whatever the scroll.
    m_canvas->setDeviceOrigin(origin.x(), origin.y());
    // Set at each call, not only with a new picture, because the zoom can change while the picture
    // keeps its size.
    m_draw->SetScale(m_page->Zoom, m_page->ScreenXResolution, m_page->ScreenYResolution);
    // Names the visible part in paint-box coordinates: scrolled to 300, 200 with a picture of 800
    // by 600 it runs from 300, 200 to 1100, 800.
    m_draw->ShownArea = TRect{origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height()};
}

// Ends the painting on the image so that it can be read, and asks for a repaint. The copy to the
// screen comes later with the paint event, so drawings made in a row are shown together.
void TQWReportFrm::FinishScreenDrawing()
{
    if (m_canvas)
        m_canvas->end();
    m_paintBox->update();
}

void TQWReportFrm::PaintScreen(QPainter& painter, const QRect& area)
{
    // A paint event can arrive before the first drawing has made an image; plain white is shown
    // until then.
    if (m_screen.isNull()) {
        painter.fillRect(area, Qt::white);
        return;
    }
    // Covers the part of the paint box the image does not reach, which the widget's opaque setting
    // leaves to this code.
    painter.fillRect(area, palette().color(QPalette::Dark));
    painter.drawImage(m_screenOrigin, m_screen);
}

// Counts a drawing of the screen picture for its scope; the last one to end
// makes the redraw asked for meanwhile, from the event loop.
struct TQWReportFrm::TScreenDrawing {
    TQWReportFrm& frm;
    explicit TScreenDrawing(TQWReportFrm& f) : frm(f) { ++frm.m_screenDrawings; }
    ~TScreenDrawing()
    {
        // With nested drawings only the outermost one brings the count to zero. The request is
        // cleared before the timer is set, so many requests made meanwhile lead to a single
        // redraw.
        if (--frm.m_screenDrawings == 0 && frm.m_redrawWanted) {
            frm.m_redrawWanted = false;
            QTimer::singleShot(0, &frm, [f = QPointer<TQWReportFrm>(&frm)] {
                // The window can be closed before the event loop gets here; the guarded pointer is
                // null then.
                if (f)
                    f->RedrawPage();
            });
        }
    }
};

void TQWReportFrm::RedrawPage()
{
    // The page is not ready before FormShow has set it up, so early calls from setters do nothing.
    if (!m_shown)
        return;
    if (m_screenDrawings > 0) {
        // Asked for from inside a drawing: drawn again once it has ended.
        m_redrawWanted = true;
        return;
    }
    const TWindowDrawing drawing; // what the drawing meets is shown after it
    // Has to run before the counter below goes up: with a drawing counted it would keep the old
    // picture and ask for another redraw instead, and each redraw would then ask for the next.
    EnsureScreenPicture();
    // From here the picture is in use: it is neither replaced nor moved
    // until this drawing ends.
    const TScreenDrawing screen(*this);
    m_screen.fill(palette().color(QPalette::Dark).rgb());
    // The visible part in paint-box coordinates, handed over so that background and grid need not
    // be drawn for the whole page.
    const TRect shown{m_screenOrigin.x(), m_screenOrigin.y(), m_screenOrigin.x() + m_screen.width(),
                      m_screenOrigin.y() + m_screen.height()};
    m_page->DrawBackground(*m_draw, DrawDefaults().ShowGrid, &shown);
    m_page->DrawObjects(*m_draw);
    // Drawn after the objects, so the placeholder frames lie on top and remain visible.
    DrawPendingFrames();
    m_snap.x = -999; // the picture no longer shows a marker
    // The XOR outlines were wiped out with the old picture. If these flags stayed set, the next
    // mouse move would try to erase an outline that is not there and so leave a stray one.
    m_rubberShown = m_moveOutlineShown = false;
    FinishScreenDrawing();
    // The Edit commands follow the selection at once, so their shortcuts
    // work without the menu being opened first.
    Edit1Click();
    // The object menu gets the same refresh as the Edit menu, as both depend on the selection just
    // drawn.
    GObjPopmenuPopup();
}

void TQWReportFrm::DrawPendingFrames()
{
    // Objects of kinds this version cannot draw show where they lie.
    plat::Canvas& c = *m_canvas;
    bool any = false;
    for (TQWGObject* o : m_page->Objects.Items()) {
        if (!dynamic_cast<TQWPendingObject*>(o) || !LayerVisible(m_page->Layers, o->LayerId))
            continue;
        // Pen and brush are changed at the first frame only, so a page without such objects leaves
        // the canvas state alone; the restore at the end is tied to the same flag.
        if (!any) {
            c.saveDC();
            c.setPen(plat::Pen{plat::psDot, 0, 0x808080});
            c.setBrush(plat::Brush::clear());
            any = true;
        }
        TRect r;
        // Bounds can have left and right or top and bottom exchanged after scaling or dragging;
        // the frame needs them in order.
        NormalizeRect(m_draw->RectToDevice(o->Bounds), r);
        c.rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
    }
    if (any)
        c.restoreDC();
}

// Draws one object onto the picture as it stands, without clearing or redrawing what lies around
// it. Like RedrawPage it only notes a request when another drawing is under way.
void TQWReportFrm::DrawObject(TQWGObject& object)
{
    if (!m_shown)
        return;
    if (m_screenDrawings > 0) {
        m_redrawWanted = true;
        return;
    }
    const TWindowDrawing drawing;
    EnsureScreenPicture();
    const TScreenDrawing screen(*this);
    DrawObjectGuarded(object, *m_draw);
    FinishScreenDrawing();
    // Messages wait until the picture is finished, as a message window makes the paint box repaint
    // while it is open.
    ReportDrawProblems();
}

void TQWReportFrm::ApplyZoomToWidgets()
{
    // Works out the view size from the zoom, so it has to come before the paint box is sized by
    // it.
    m_page->ApplyZoom();
    // The rulers take the inverse of the zoom: 200 percent gives 0.5 and 50 percent gives 2.0.
    m_topRuler->SetScaler(100.0 / m_page->Zoom);
    m_leftRuler->SetScaler(100.0 / m_page->Zoom);
    // A new size of the paint box changes how far the view can be scrolled; callers that set a
    // scroll position do so after this.
    m_paintBox->resize(std::max(1, m_page->ViewWidth), std::max(1, m_page->ViewHeight));
    ShowZoomPanel();
}

void TQWReportFrm::OnScroll()
{
    // Keeps the division below from meeting a zoom of zero.
    const int zoom = std::max(1, m_page->Zoom);
    // Turns the scroll distance in pixels into ruler units at 100 percent: 300 pixels at a zoom of
    // 200 become an offset of -150.
    m_topRuler->SetOffsetStart(MulDivClamped(100, -m_scroller->HorizPos(), zoom));
    m_leftRuler->SetOffsetStart(MulDivClamped(100, -m_scroller->VertPos(), zoom));
    RedrawPage();
}

void TQWReportFrm::ActualSize1Click()
{
    m_page->ZoomActualSize();
    ApplyZoomToWidgets();
    RedrawPage();
}

void TQWReportFrm::FittoPage1Click()
{
    // The client area without scroll bars, which a fitted page no longer needs.
    const QSize v = m_scroller->contentsRect().size();
    m_page->ZoomToFit(v.width(), v.height());
    ApplyZoomToWidgets();
    m_scroller->SetHorizPos(0);
    m_scroller->SetVertPos(0);
    // Called even though the two lines above may have scrolled already: when the position was zero
    // before, they move nothing, and rulers and picture still need the new zoom.
    OnScroll();
}

void TQWReportFrm::SetUnits(int units)
{
    // Any number other than 1 counts as inches, so the code below has two cases and no more.
    units = units == 1 ? 1 : 0;
    // The page is told only when its units differ, while rulers, menu mark and factor are set each
    // time, as another page may have brought its own units along.
    if (m_page->Units != units) {
        m_page->SetUnits(std::uint8_t(units));
    }
    m_topRuler->SetMeasure(units == 1 ? smmCentimetre : smmInch);
    m_leftRuler->SetMeasure(units == 1 ? smmCentimetre : smmInch);
    if (QAction* a = ActionNamed(units == 1 ? QStringLiteral("Centimeters1") : QStringLiteral("Inchs1")))
        a->setChecked(true);
    // Positions are kept in hundredths of an inch whatever the unit; the factor serves the display
    // alone. A position of 250 reads 2.50 in inches and 6.35 in centimetres.
    m_unitFactor = units == 1 ? 2.54 : 1.0;
    DrawDefaults().Units = std::uint8_t(units);
    RedrawPage();
}

// ---------------------------------------------------------------------------
// Tools and the mouse

bool TQWReportFrm::EndDrawnShape()
{
    // The pointer is taken and cleared at once, so a second call for the same shape, as through
    // ToolChanged after a tool change, finds nothing to do.
    TQWGObject* o = m_drawnShape;
    m_drawnShape = nullptr;
    // The shape being drawn is the one selected object; one that left the
    // page meanwhile (deleted, undone) is not looked at.
    const int at = o && m_page->Selection.IndexOf(o) >= 0 ? m_page->Objects.IndexOf(o) : -1;
    // The lookup compares addresses only and does not follow the pointer, so it may point to an
    // object that no longer exists.
    if (at < 0)
        return false;
    auto* shape = dynamic_cast<TQWLine*>(o);
    // A polygon needs three points to enclose an area, a polyline two to show a line. A shape that
    // has them stays on the page and the result is false.
    const int needed = o->TypeId == qwPolygon ? 3 : 2;
    if (!shape || shape->VertexCount() >= needed)
        return false;
    // A click without a second point leaves nothing one could see or select.
    const int selected = m_page->Selection.IndexOf(o);
    // Selection and page both let go of the shape before it is deleted, so neither list keeps a
    // dead pointer.
    if (selected >= 0)
        m_page->Selection.Delete(selected);
    m_page->Objects.Delete(at);
    delete o;
    // The remembered hit is a place in the object list, which has just become shorter, so a place
    // past its end is dropped.
    if (m_hitIndex >= m_page->Objects.Count())
        m_hitIndex = -1;
    // A shape too short to keep was no change of the page: the snapshots
    // taken while it was drawn would give it back.
    if (m_snapshotBeforeShape.isEmpty() || m_undo.Names.contains(m_snapshotBeforeShape))
        while (m_undo.Count() > 0 && m_undo.Names.value(0) != m_snapshotBeforeShape)
            m_undo.Delete(0);
    // The modified mark goes back only if the page had none before the first point; earlier
    // changes that are still unsaved keep it.
    if (!m_modifiedBeforeShape && m_modified) {
        m_modified = false;
        UpdateTitle();
    }
    return true;
}

void TQWReportFrm::ToolChanged()
{
    const int action = m_tool.GetAction();
    // The second steps of polyline and polygon are the only states in which a shape keeps growing,
    // so any other tool or state ends it here, whether by Escape, a button or a double click.
    if (m_drawnShape && action != taPolyline + 1 && action != taPolygon + 1)
        EndDrawnShape();
    // A tool without snapping shows no snap marker.
    if (m_shown && !SnapApplies(action) && m_snap.x != -999 && !m_mouseDown) {
        EnsureScreenPicture();
        EraseSnapMarker();
        FinishScreenDrawing();
    }
    for (const TToolInfo& t : kTools) {
        // A button stays down through both steps of its tool: with base number 6 it is down for 6
        // and 7. Below 4 each action counts for itself.
        const bool down = t.action < 4 ? action == t.action : (action == t.action || action == t.action + 1);
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(t.button)))
            b->setChecked(down);
        if (QAction* a = ActionNamed(QString::fromLatin1(t.item)))
            a->setChecked(down);
    }
    m_paintBox->setCursor(CursorOfAction(action));
}

void TQWReportFrm::NotAvailableYet(int action)
{
    const TToolInfo* t = ToolOf(action);
    // The caption holds an ampersand for the menu's access key; Polygo&n is shown as Polygon.
    const QString name = t ? QString::fromLatin1(t->caption).remove(QLatin1Char('&')) : QString::number(action);
    qw::ShowInfo(QStringLiteral("The %1 tool is not available yet: %2 objects cannot be created in this version.")
                 .arg(name, t ? TypeIdName(t->typeId) : QString()));
}

void TQWReportFrm::ActionClick(int action)
{
    // Choosing the active tool a second time puts it away and returns to selecting.
    if (m_tool.GetAction() == action) {
        m_tool.SetAction(taSelect);
        // Qt has already switched the clicked button's own check mark. This puts it right even
        // when the action did not change, as after a click on Selector while selecting.
        ToolChanged();
        return;
    }
    const TToolInfo* t = ToolOf(action);
    if (action >= 4 && t && t->typeId >= 0 && !ObjectKindAvailable(t->typeId)) {
        NotAvailableYet(action);
        ToolChanged(); // the button pops back up
        return;
    }
    m_tool.SetActionNumber(action);
    // Drawing tools begin with a layer that can take the object and without a selection, so that
    // what is drawn next becomes the selection.
    if (action >= 4) {
        if (m_page->Layers.Count() == 0)
            NewLayer();
        m_page->Selection.UnselectAll();
        RedrawPage();
    }
    ToolChanged();
}

QPoint TQWReportFrm::ScreenPoint(int x, int y) const { return m_paintBox->mapToGlobal(QPoint(x, y)); }

// XOR drawing is undone by drawing the same thing again at the same place, so position, size and
// colour must be those it was drawn with. An x of -999 means that no marker is shown, and a second
// call then does nothing.
void TQWReportFrm::EraseSnapMarker()
{
    if (m_snap.x == -999)
        return;
    const int s = DrawDefaults().SnapSize;
    m_draw->DrawXorRect(TRect{m_snap.x - s, m_snap.y - s, m_snap.x + s, m_snap.y + s}, DrawDefaults().SnapColor);
    m_snap.x = -999;
}

// m_snap must hold the new position already, and the old marker must have been erased before that
// was set.
void TQWReportFrm::DrawSnapMarker()
{
    const int s = DrawDefaults().SnapSize;
    m_draw->DrawXorRect(TRect{m_snap.x - s, m_snap.y - s, m_snap.x + s, m_snap.y + s}, DrawDefaults().SnapColor);
}

// The stored place can be outdated after objects were deleted, so the range is checked at each use
// and nullptr means no object.
TQWGObject* TQWReportFrm::HitObject() const
{
    return m_hitIndex >= 0 && m_hitIndex < m_page->Objects.Count() ? m_page->Objects.GetItem(m_hitIndex) : nullptr;
}

void TQWReportFrm::PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y, qint64 time,
                                     bool doubleClickEvent)
{
    bool doubleClick = false;
    // A press without a time, given as a negative number, cannot be paired with an earlier one and
    // so is no double click. The counter is told of presses even before the window is ready.
    if (time < 0)
        m_clicks.UntimedPress();
    else
        doubleClick = m_clicks.Press(time, QApplication::doubleClickInterval(), doubleClickEvent);
    if (!m_shown)
        return;
    EnsureScreenPicture();
    // Holds for the picture as it is now. RedrawPage and EnsureScreenPicture may build a new
    // TDraw, so branches that redraw go back to m_draw afterwards.
    TDraw& draw = *m_draw;
    const bool shift = mods & Qt::ShiftModifier;
    m_mouseDown = true;
    const int action = m_tool.GetAction();

    if (doubleClick && button == Qt::LeftButton) {
        if (action == taSelect && m_page->Selection.Count() == 1) {
            // The dialog takes over the mouse; without clearing this, the release that follows
            // would be handled as the end of a drag.
            m_mouseDown = false;
            m_current = TPoint{x, y};
            TQWGObject* o = m_page->Selection.GetItem(0);
            const QPoint sp = ScreenPoint(x, y);
            // A dialog closed with nothing applied leaves the page as it
            // was: unmodified, and without the snapshot taken for it.
            const QByteArray before = m_page->DocumentSignature();
            // Remembered because the snapshot may have been impossible: deleting the newest one is
            // right only when it was taken here, else an older undo step would be lost.
            const bool saved = SaveUndoSnapshot();
            o->EditOptions(TPoint{sp.x(), sp.y()});
            if (m_page->DocumentSignature() != before) {
                o->Changed = true;
                if (!m_modified) {
                    m_modified = true;
                    UpdateTitle();
                }
            } else if (saved) {
                m_undo.Delete(0); // nothing changed
            }
            RedrawPage();
            // The dialog lies between this press and the next, so the next one must not be counted
            // together with it.
            m_clicks.Forget();
            return;
        }
        // The first press of the double click has already had its release and added its point.
        // Leaving the tool makes ToolChanged end the shape, which keeps it or drops it by its
        // number of points.
        if (action == taPolyline + 1 || action == taPolygon + 1) {
            m_mouseDown = false;
            m_tool.SetAction(taSelect);
            m_clicks.Forget();
            RedrawPage();
            return;
        }
    }

    if (button == Qt::RightButton) {
        m_hitIndex = m_page->Objects.ObjectAt(x, y, draw);
        if (TQWGObject* o = HitObject()) {
            // A right click narrows the selection to the object under it, so the menu's commands
            // act on what was clicked. On an empty place the selection stays as it is.
            m_page->Selection.UnselectAll();
            o->SetSelected(true);
            m_page->Selection.AddUnique(o);
            RedrawPage();
        }
        // Kept apart from m_hitIndex, so that the menu's order commands have the object of this
        // click to work on.
        m_popupHit = m_hitIndex;
        m_anchor = TPoint{x, y};
        const QPoint sp = ScreenPoint(x, y);
        m_current = TPoint{sp.x(), sp.y()};
        m_popupPoint = sp;
        m_mouseDown = false;
        // Called directly as well, so the commands are in the right state when no menu is shown in
        // an unattended run.
        GObjPopmenuPopup();
        if (!plat::RunningUnattended())
            m_objectPopup->popup(sp);
        return;
    }
    if (button != Qt::LeftButton)
        return;

    // While a marker is shown the press counts at the marker and not at the mouse, so the object
    // starts exactly on the point it snapped to.
    if (SnapOn() && SnapApplies(action) && m_snap.x != -999) {
        x = m_snap.x;
        y = m_snap.y;
    }
    switch (action) {
    case taSelect: {
        m_hitIndex = m_page->Objects.ObjectAt(x, y, draw);
        if (TQWGObject* o = HitObject()) {
            m_anchor = m_current = TPoint{x, y};
            // Handles count only on an object that is already selected. The selection is cut down
            // to this object, as a handle drag works on a selection of one.
            if (o->Selected && o->HandleHit(x, y, draw)) {
                m_page->Selection.UnselectAll();
                o->SetSelected(true);
                m_page->Selection.AddUnique(o);
                RedrawPage();
                m_tool.SetAction(taHandleDrag);
                m_anchor = TPoint{x, y};
                // The redraw has closed the picture; it is opened again before the outline is
                // drawn on it, and the TDraw is taken fresh from the member.
                EnsureScreenPicture();
                o->BeginHandleDrag(*m_draw);
                FinishScreenDrawing();
                return;
            }
            // An unselected object replaces the selection, or joins it with Shift. A click on an
            // object already selected leaves the selection whole, so that several objects can be
            // moved together.
            if (!o->Selected) {
                if (!shift)
                    m_page->Selection.UnselectAll();
                o->SetSelected(true);
                m_page->Selection.AddUnique(o);
                RedrawPage();
                EnsureScreenPicture();
            }
            m_tool.SetAction(taMove);
            // The outlines are drawn at distance zero, so that the first mouse move has something
            // to erase at the old place.
            m_page->Selection.DrawMoveOutlines(*m_draw, 0, 0);
            m_moveOutlineShown = true;
            FinishScreenDrawing();
            return;
        }
        // A press on an empty place drops the selection, unless Shift is held to add to it with
        // the band that starts here.
        if (!shift) {
            m_page->Selection.UnselectAll();
            RedrawPage();
            EnsureScreenPicture();
        }
        m_anchor = m_current = TPoint{x, y};
        // The band starts as an empty rectangle, matching the position the first move will erase.
        m_draw->DrawXorRect(TRect{m_anchor.x, m_anchor.y, m_current.x, m_current.y}, kNavy);
        m_rubberShown = true;
        break;
    }
    case taZoom:
        m_anchor = m_current = TPoint{x, y};
        draw.DrawXorRect(TRect{x, y, x, y}, kNavy);
        m_rubberShown = true;
        break;
    case taSymbol:
    case taRectangle:
    case taTextBlock:
    case taGeomira:
    case taRaster:
    case taWorldRaster:
    case taPatternLegend:
    case taSymbolLegend:
    case taColorLegend:
    case taScaleBar:
        if (m_page->Selection.Count() > 0) {
            m_page->Selection.UnselectAll();
            RedrawPage();
            EnsureScreenPicture();
        }
        m_anchor = m_current = TPoint{x, y};
        m_draw->DrawXorRect(TRect{x, y, x, y}, kNavy);
        m_rubberShown = true;
        // Goes from the even to the odd number of the tool, which is what the move and release
        // handlers look for.
        m_tool.NextStep();
        break;
    case taLine:
        if (m_page->Selection.Count() > 0) {
            m_page->Selection.UnselectAll();
            RedrawPage();
            EnsureScreenPicture();
        }
        m_anchor = m_current = TPoint{x, y};
        m_draw->DrawXorLine(m_anchor, m_current);
        m_tool.SetAction(taLine + 1);
        break;
    case taPolyline:
    case taPolygon: {
        m_page->Selection.UnselectAll();
        // Without an active layer there is nowhere to put the shape; the tool falls back to
        // selecting before a snapshot is taken.
        if (m_activeLayer < 0 || m_activeLayer >= m_page->Layers.Count()) {
            m_tool.SetAction(taSelect);
            RedrawPage();
            break;
        }
        m_anchor = m_current = TPoint{x, y};
        // The whole shape is one change: the page before its first point is
        // what Undo gives back, and its points take no snapshots.
        m_modifiedBeforeShape = m_modified;
        // The newest snapshot stands first in Names, and an empty text means there was none.
        // EndDrawnShape deletes down to this one when the shape is dropped, or leaves the list
        // alone when this one is no longer in it.
        m_snapshotBeforeShape = m_undo.Names.value(0);
        SaveUndoSnapshot();
        const int layerId = m_page->Layers.Nodes[std::size_t(m_activeLayer)].Id;
        TQWLine* shape = action == taPolyline ? static_cast<TQWLine*>(new TQWPolyline(layerId))
                                              : static_cast<TQWLine*>(new TQWPolygon(layerId));
        // Vertices are stored in page coordinates, so the shape does not depend on the zoom it was
        // drawn at.
        shape->AddVertex(draw.ToLogical(x), draw.ToLogical(y));
        shape->SetSelected(true);
        m_page->Objects.Add(shape);
        m_page->Selection.Add(shape);
        // Marks the shape as under way and owns nothing; the object belongs to the page since it
        // was added above.
        m_drawnShape = shape;
        RedrawPage();
        EnsureScreenPicture();
        m_draw->DrawXorLine(m_anchor, m_current);
        // Set after m_drawnShape: ToolChanged leaves the shape alone in this state and would end
        // it in another.
        m_tool.SetAction(std::uint8_t(action + 1));
        break;
    }
    case taPolyline + 1:
    case taPolygon + 1:
        // The next side begins at the last recorded position and not where the button went down,
        // so the sides join.
        m_anchor = m_current;
        draw.DrawXorLine(m_anchor, m_current);
        break;
    case taText:
        m_page->Selection.UnselectAll();
        RedrawPage();
        EnsureScreenPicture();
        m_tool.SetAction(taText + 1);
        m_anchor = TPoint{x, y};
        // The text tool shows a marker instead of a band; it follows the mouse until the release
        // fixes the text's origin.
        m_draw->DrawXorMarker(m_anchor);
        break;
    default:
        break;
    }
    FinishScreenDrawing();
}

// Handles moves with and without a pressed button: rulers, position panels, hover cursor and snap
// marker first, then the outline of the action under way.
void TQWReportFrm::PaintBoxMouseMove(Qt::KeyboardModifiers mods, int x, int y)
{
    if (!m_shown)
        return;
    EnsureScreenPicture();
    TDraw& draw = *m_draw;
    const bool shift = mods & Qt::ShiftModifier;
    // The event counts from the paint box's corner, the ruler from the edge of the visible part,
    // so the scroll position is taken off.
    m_topRuler->SetPosition(x - m_scroller->HorizPos());
    m_leftRuler->SetPosition(y - m_scroller->VertPos());
    SetStatus(0, QStringLiteral("%1; %2").arg(x).arg(y));
    // Divides the hundredths of an inch by 100 and applies the unit factor, so a position of 250
    // shows as 2.50 or, in centimetres, as 6.35.
    SetStatus(1, Format2(draw.ToLogical(x) * m_unitFactor / 100) + QStringLiteral("; ") +
                     Format2(draw.ToLogical(y) * m_unitFactor / 100));
    const int action = m_tool.GetAction();
    // The cursor changes over selected objects only, as only they offer handles and can be dragged
    // in this state.
    if (!m_mouseDown && action == taSelect) {
        const int i = m_page->Selection.ObjectAt(x, y, draw);
        if (i >= 0)
            m_paintBox->setCursor(HoverShape(m_page->Selection.GetItem(i)->HandleCursor(x, y, draw)));
        else
            m_paintBox->setCursor(Qt::ArrowCursor);
    }
    if (SnapApplies(action) && SnapOn()) {
        int sx = 0, sy = 0;
        // Snapping is sought in page coordinates and the point found is turned back into pixels,
        // so the rest of this move works with the snapped position.
        if (m_page->Objects.FindSnapPoint(draw.ToLogical(x), draw.ToLogical(y), sx, sy)) {
            x = draw.XToDevice(sx);
            y = draw.YToDevice(sy);
            // The old marker has to go before m_snap changes, since erasing means drawing once
            // more at the old place.
            EraseSnapMarker();
            m_snap = TPoint{x, y};
            DrawSnapMarker();
        } else {
            EraseSnapMarker();
        }
    }
    if (m_mouseDown) {
        // The outline on the screen still ends here. Each case below draws it once more at the old
        // place to erase it and then draws it at the new one.
        const TPoint old = m_current;
        switch (action) {
        case taSelect:
            // The same test stands in the release handler, so a band is drawn just when the
            // release will use it.
            if (shift || m_page->Selection.Count() == 0) {
                // After a redraw no band is on the screen; drawing the old one would then add it
                // instead of removing it.
                if (m_rubberShown)
                    draw.DrawXorRect(TRect{m_anchor.x, m_anchor.y, old.x, old.y}, kNavy);
                m_current = TPoint{x, y};
                draw.DrawXorRect(TRect{m_anchor.x, m_anchor.y, x, y}, kNavy);
                m_rubberShown = true;
            }
            break;
        case taMove:
            // The outlines are placed by their whole distance from the press, as the objects
            // themselves stay put until the release.
            if (m_moveOutlineShown)
                m_page->Selection.DrawMoveOutlines(draw, old.x - m_anchor.x, old.y - m_anchor.y);
            m_current = TPoint{x, y};
            m_page->Selection.DrawMoveOutlines(draw, x - m_anchor.x, y - m_anchor.y);
            m_moveOutlineShown = true;
            break;
        case taHandleDrag:
            if (m_page->Selection.Count() == 1) {
                // Passes on the step since the last move and then advances the anchor: a mouse
                // going from 100 to 103 to 107 gives steps of 3 and 4.
                m_page->Selection.GetItem(0)->DragHandle(x - m_anchor.x, y - m_anchor.y, draw);
                m_anchor = TPoint{x, y};
            }
            m_current = TPoint{x, y};
            break;
        case taLine + 1:
        case taPolyline + 1:
        case taPolygon + 1:
            draw.DrawXorLine(m_anchor, old);
            m_current = TPoint{x, y};
            draw.DrawXorLine(m_anchor, m_current);
            break;
        case taText + 1:
            // The marker is drawn over itself at the old anchor, which erases it, before the
            // anchor moves along.
            draw.DrawXorMarker(m_anchor);
            m_anchor = TPoint{x, y};
            draw.DrawXorMarker(m_anchor);
            m_current = TPoint{x, y};
            break;
        default:
            // The odd numbers from 5 to 31 are drawing tools in their second step; line, polyline,
            // polygon and text have been dealt with above, and what is left spans a rectangle.
            if (action == taZoom || (action % 2 == 1 && action >= 5 && action <= 31)) {
                if (m_rubberShown)
                    draw.DrawXorRect(TRect{m_anchor.x, m_anchor.y, old.x, old.y}, kNavy);
                m_current = TPoint{x, y};
                draw.DrawXorRect(TRect{m_anchor.x, m_anchor.y, x, y}, kNavy);
                m_rubberShown = true;
            }
            break;
        }
    }
    FinishScreenDrawing();
}

void TQWReportFrm::PaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y)
{
    // A release whose press opened a dialog or menu finds the flag cleared and does nothing.
    if (!m_shown || !m_mouseDown)
        return;
    EnsureScreenPicture();
    TDraw& draw = *m_draw;
    const bool shift = mods & Qt::ShiftModifier;
    m_mouseDown = false;
    Q_UNUSED(button);
    const bool wasModified = m_modified;
    EnsureScreenPicture();
    // The end point snaps as the start point did, so an object can run from one snap point to
    // another.
    if (SnapOn() && SnapApplies(m_tool.GetAction()) && m_snap.x != -999) {
        x = m_snap.x;
        y = m_snap.y;
    }
    const int action = m_tool.GetAction();
    // Selecting and zooming change nothing on the page, nor does a move or a
    // handle drag that ends where it began: they take no undo snapshot (a
    // page holding a large picture would write it out at every click) and
    // leave the modified mark as it was.
    const bool unchanged = action == taSelect || action == taZoom ||
                           ((action == taMove || action == taHandleDrag) && x == m_anchor.x && y == m_anchor.y);
    // A point of a polyline or polygon under way: its snapshot was taken
    // before its first point.
    const bool shapeUnderWay = action == taPolyline + 1 || action == taPolygon + 1;
    // The modified mark is set directly here, as SetModified(true) would also take a snapshot for
    // every point.
    if (shapeUnderWay) {
        if (!m_modified) {
            m_modified = true;
            UpdateTitle();
        }
    } else if (!unchanged) {
        // Takes the snapshot, so it has to stand before the switch below, where the page is
        // changed.
        SetModified(true);
    }
    const bool hasLayer = m_activeLayer >= 0 && m_activeLayer < m_page->Layers.Count();
    const int layerId = hasLayer ? m_page->Layers.Nodes[std::size_t(m_activeLayer)].Id : -1;
    switch (action) {
    case taSelect:
        if (shift || m_page->Selection.Count() == 0) {
            TRect r;
            NormalizeRect(TRect{m_anchor.x, m_anchor.y, m_current.x, m_current.y}, r);
            // Objects already selected are looked up in a set, not in the
            // list, so a band over many objects takes time in proportion.
            std::unordered_set<const TQWGObject*> selected(m_page->Selection.Items().begin(),
                                                          m_page->Selection.Items().end());
            for (TQWGObject* o : m_page->Objects.Items())
                if (LayerVisible(m_page->Layers, o->LayerId) && o->IntersectsRect(r, draw)) {
                    o->SetSelected(true);
                    // The insert reports whether the object was new to the set, so one that Shift
                    // kept selected is not listed twice.
                    if (selected.insert(o).second)
                        m_page->Selection.Add(o);
                }
        }
        break;
    case taZoom: {
        // Zooming is done once and then returns to selecting; a further zoom needs the tool again.
        m_tool.SetAction(taSelect);
        int sx = 0, sy = 0;
        const QSize v = m_scroller->viewport()->size();
        m_page->ZoomToRect(m_anchor.x, m_anchor.y, m_current.x, m_current.y, v.width(), v.height(), sx, sy);
        // The paint box must have its new size before the scroll position is set, otherwise the
        // old scroll range would cut the position off.
        ApplyZoomToWidgets();
        m_scroller->SetHorizPos(sx);
        m_scroller->SetVertPos(sy);
        // A zoom is no change of the page.
        if (!wasModified) {
            m_modified = false;
            UpdateTitle();
        }
        break;
    }
    case taMove:
        // The real move is made once, by the whole distance from press to release; until now only
        // outlines moved.
        m_page->Selection.MoveAll(draw, x - m_anchor.x, y - m_anchor.y);
        m_tool.SetAction(taSelect);
        break;
    case taHandleDrag:
        if (m_page->Selection.Count() == 1)
            m_page->Selection.GetItem(0)->EndHandleDrag(draw);
        m_tool.SetAction(taSelect);
        break;
    case taLine + 1: {
        m_tool.SetAction(taSelect);
        // A line without a layer is dropped; the tool has gone back to selecting already.
        if (!hasLayer)
            break;
        auto* line = new TQWLine(layerId);
        TRect r = draw.RectToLogical(TRect{m_anchor.x, m_anchor.y, m_current.x, m_current.y});
        // A click without a drag would give a line of no length. It gets a diagonal around the
        // point instead: a click at 300, 200 makes a line from 250, 150 to 350, 250, one inch each
        // way.
        if (r.left == r.right && r.top == r.bottom) {
            line->AddVertex(r.left - 50, r.top - 50);
            line->AddVertex(r.left + 50, r.top + 50);
        } else {
            line->AddVertex(r.left, r.top);
            line->AddVertex(r.right, r.bottom);
        }
        line->SetSelected(true);
        m_page->Objects.Add(line);
        m_page->Selection.Add(line);
        break;
    }
    case taPolyline + 1:
    case taPolygon + 1:
        // A release exactly where this side began adds no point and ends the shape. One plain
        // click with the polyline tool takes this path: with one point of the two needed,
        // EndDrawnShape deletes it and drops its snapshot.
        if (x == m_anchor.x && y == m_anchor.y) {
            EndDrawnShape();
            m_tool.SetAction(taSelect);
        } else if (m_page->Selection.Count() > 0) {
            if (auto* shape = dynamic_cast<TQWLine*>(m_page->Selection.GetItem(0)))
                shape->AddVertex(draw.ToLogical(m_current.x), draw.ToLogical(m_current.y));
        }
        break;
    default:
        if (action >= 5 && action <= 31 && action % 2 == 1)
            CreateObjectAt(action, x, y);
        break;
    }
    if (action != taZoom)
        UpdateTitle();
    // Replaces the whole picture, which also removes the bands and outlines left from the drag.
    RedrawPage();
}

void TQWReportFrm::CreateObjectAt(int action, int x, int y)
{
    // Done before the checks, so each early return leaves the window selecting.
    m_tool.SetAction(taSelect);
    if (m_activeLayer < 0 || m_activeLayer >= m_page->Layers.Count())
        return;
    const int layerId = m_page->Layers.Nodes[std::size_t(m_activeLayer)].Id;
    const TToolInfo* t = ToolOf(action);
    if (!t || t->typeId < 0 || !ObjectKindAvailable(t->typeId))
        return;
    std::unique_ptr<TQWGObject> o = CreateObject(layerId, t->typeId);
    if (!o)
        return;
    TDraw& draw = *m_draw;
    // The band is held in pixels from press to last move; the object takes it in page coordinates.
    const TRect rubber = draw.RectToLogical(TRect{m_anchor.x, m_anchor.y, m_current.x, m_current.y});
    // A text has no band: its place is the point of the release, and its box is left to the text
    // itself.
    if (action == taText + 1) {
        if (auto* text = dynamic_cast<TQWText*>(o.get()))
            text->Origin = TPoint{draw.ToLogical(x), draw.ToLogical(y)};
    } else {
        o->SetBounds(rubber);
    }
    // The orientation is taken from the shape of the box, so the bounds must have been set first.
    if (action == taScaleBar + 1) {
        if (auto* bar = dynamic_cast<TQWScaleBar*>(o.get()))
            bar->OrientFromShape();
    }
    // These kinds are usable with their defaults and go straight onto the page. The others below
    // are added only after their options dialog.
    if (action == taSymbol + 1 || action == taRectangle + 1 || action == taScaleBar + 1) {
        o->SetSelected(true);
        m_page->Selection.Add(o.get());
        m_page->Objects.Add(o.release());
        return;
    }
    // The dialog opens 24 pixels off the release point, so the place of the new object stays in
    // view; a text block opens right on it.
    QPoint sp = ScreenPoint(x + 24, y + 24);
    if (action == taTextBlock + 1)
        sp = ScreenPoint(x, y);
    if (action == taText + 1 || action >= taPatternLegend + 1)
        o->SetSelected(true);
    // When the dialog is cancelled the object is in neither list yet, and the unique_ptr deletes
    // it at the end of the function.
    if (o->EditOptions(TPoint{sp.x(), sp.y()})) {
        o->SetSelected(true);
        m_page->Selection.Add(o.get());
        m_page->Objects.Add(o.release());
    }
}

void TQWReportFrm::FormKeyDown(int key, bool autoRepeat)
{
    // F2 is handled before the test for a selection, as snapping can be switched at any time.
    if (key == Qt::Key_F2) {
        if (auto* b = findChild<QToolButton*>(QStringLiteral("SnapOnBtn")))
            b->setChecked(!b->isChecked());
        SnapOnBtnClick();
        return;
    }
    if (m_page->Selection.Count() == 0 || !m_shown)
        return;
    // One pixel up to a zoom of 199, then one more for each full 100 percent: 250 gives 2. A key
    // press thus moves by a similar distance on the page at high zooms.
    const int step = std::max(1, m_page->Zoom / 100);
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        return;
    }
    // Moving objects is a change: a snapshot before a key is pressed (not for
    // each repeat while it is held) and the modified mark, so closing asks to
    // save.
    if (!autoRepeat)
        SaveUndoSnapshot();
    if (!m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    // MoveAll turns the pixel step into page units with the scale of this TDraw, so the scale has
    // to be current.
    EnsureScreenPicture();
    m_page->Selection.MoveAll(*m_draw, dx, dy);
    RedrawPage();
}

// Choosing the selector while a shape is being drawn also ends that shape, through ToolChanged.
void TQWReportFrm::FormKeyUp(int key)
{
    if (key == Qt::Key_Escape)
        ActionClick(taSelect);
}

// Scrolls by 8 pixels for each wheel event, upright if the page is taller than the view, otherwise
// sideways.
void TQWReportFrm::FormMouseWheel(bool down)
{
    const int d = down ? 8 : -8;
    if (m_scroller->CanScrollVert())
        m_scroller->SetVertPos(m_scroller->VertPos() + d);
    else if (m_scroller->CanScrollHoriz())
        m_scroller->SetHorizPos(m_scroller->HorizPos() + d);
}

void TQWReportFrm::SnapOnBtnClick()
{
    // The snap switch is changed by key or button while the mouse rests, so a move is played at
    // its present place and a marker can appear without waiting for a real one.
    const QPoint p = m_paintBox->mapFromGlobal(QCursor::pos());
    if (m_shown && m_paintBox->rect().contains(p))
        PaintBoxMouseMove(Qt::NoModifier, p.x(), p.y());
    else if (m_shown) {
        EnsureScreenPicture();
        EraseSnapMarker();
        FinishScreenDrawing();
    }
    UpdateTitle();
}

bool TQWReportFrm::eventFilter(QObject* watched, QEvent* e)
{
    // A resized scroll box shows more or less of the page: its picture is
    // drawn again for the new size (FormResize).
    if (e->type() == QEvent::Resize && m_scroller && watched == m_scroller->viewport()) {
        // The picture has the size of the visible part, so a new viewport size needs a new
        // picture; OnScroll sets the rulers along with it.
        if (m_shown && isVisible())
            OnScroll();
        return QMainWindow::eventFilter(watched, e);
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease && e->type() != QEvent::Wheel)
        return QMainWindow::eventFilter(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    // Events of other windows, and those arriving while a dialog or menu is open, keep their usual
    // course.
    if (!w || w->window() != this || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return QMainWindow::eventFilter(watched, e);
    if (e->type() == QEvent::Wheel) {
        if (w == m_paintBox || m_scroller->isAncestorOf(w)) {
            // A negative turn is the wheel drawn towards the user, which moves the view down. The
            // event is consumed, so the scroll box does not scroll a second time by its own step.
            FormMouseWheel(static_cast<QWheelEvent*>(e)->angleDelta().y() < 0);
            return true;
        }
        return false;
    }
    auto* k = static_cast<QKeyEvent*>(e);
    // In the layer tree F2 renames the active layer, and an open name
    // editor takes every key. A key is judged where it was typed (the
    // widget with the focus, which a typed key reaches first), not at each
    // parent a key the editor or the tree leaves passes on to: F2 pressed
    // in the name editor, which the editor leaves, is no snap.
    QWidget* const focus = QApplication::focusWidget();
    QWidget* const typedIn = focus && (focus == w || w->isAncestorOf(focus)) ? focus : w;
    if ((typedIn == m_layerList || m_layerList->isAncestorOf(typedIn)) &&
        (k->key() == Qt::Key_F2 || m_layerList->Editing()))
        return QMainWindow::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        const int key = k->key();
        const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
        // Arrow keys are taken only with a selection and without a modifier; otherwise they go on
        // to the focused widget, for example to walk through the layer list.
        if (key == Qt::Key_F2 || (arrow && m_page->Selection.Count() > 0 && k->modifiers() == Qt::NoModifier)) {
            FormKeyDown(key, k->isAutoRepeat());
            return true;
        }
    } else if (k->key() == Qt::Key_Escape && !k->isAutoRepeat()) {
        // Escape acts when it is let go and is not consumed, so the focused widget gets the key as
        // well.
        FormKeyUp(k->key());
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Modified mark and title

bool TQWReportFrm::SaveUndoSnapshot()
{
    // The result tells whether a snapshot was really added. Callers that may have to take it back
    // keep the answer and delete only on true.
    if (m_undo.Off)
        return false;
    if (m_undo.Save(*m_page))
        return true;
    // Said once; the window goes on without snapshots and shows so.
    SetStatus(5, QStringLiteral("Undo OFF"));
    qw::ShowWarning(QStringLiteral("Undo snapshots cannot be written to the folder \"%1\" (%2).\r\n\r\nThe program goes "
                                   "on without Undo until the configuration is changed or the program is started again.")
                        .arg(QDir::toNativeSeparators(m_undo.Folder), m_undo.LastError));
    return false;
}

// With true it also takes a snapshot, so it must be called before the page changes and once per
// step. With false it only clears the mark, as after a save.
void TQWReportFrm::SetModified(bool m)
{
    if (m)
        SaveUndoSnapshot();
    if (m != m_modified) {
        m_modified = m;
        UpdateTitle();
    }
}

void TQWReportFrm::UpdateTitle()
{
    // A recovered page has no file yet: it is shown by the name it had.
    QString title = m_recovered.Held() && m_documentName == QLatin1String("UNKNOWN")
                        ? ReportTitle(QStringLiteral("UNKNOWN")) + QStringLiteral(" - ") + m_recovered.Title()
                        : ReportTitle(m_documentName);
    // The name of a running job is the last part of the title and vanishes when JobUnderWay clears
    // it.
    if (!m_jobUnderWay.isEmpty())
        title += QStringLiteral(" - ") + m_jobUnderWay;
    setWindowTitle(title);
    SetStatus(4, m_modified ? QStringLiteral("MODIFIED") : QString());
    SetStatus(3, SnapOn() ? QStringLiteral("Snap ON") : QStringLiteral("Snap OFF"));
}

// Shows a long job in title and cursor for the life of the object. Being tied to a scope, the
// display is undone on each way out of it, early returns included.
TQWReportFrm::JobUnderWay::JobUnderWay(TQWReportFrm& window, const QString& doing) : m_window(window)
{
    m_window.m_jobUnderWay = doing;
    m_window.UpdateTitle();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TQWReportFrm::JobUnderWay::~JobUnderWay()
{
    // Qt keeps override cursors on a stack, so this takes off exactly the one the constructor put
    // on.
    QApplication::restoreOverrideCursor();
    m_window.m_jobUnderWay.clear();
    m_window.UpdateTitle();
}

// The answer true means the caller may go on and replace or close the page; false means it must
// leave everything as it is.
bool TQWReportFrm::QuerySave()
{
    if (!m_modified)
        return true;
    const plat::Answer a = AskQuestion(QStringLiteral("Do you want to save the current changes?"),
                                       plat::ansYes | plat::ansNo | plat::ansCancel, plat::ansCancel);
    // Yes passes on the outcome of the save, so a failed save or a cancelled file dialog also
    // stops what was asked for.
    if (a == plat::ansYes)
        return Save1Click();
    // Anything but a clear No, closing the question included, counts as Cancel.
    if (a != plat::ansNo)
        return false;
    // The user discards the changes: a recovery copy they came from goes too,
    // once what asked goes through.
    m_recovered.Discard();
    return true;
}

bool TQWReportFrm::KeepForRecovery(bool orderly, QStringList& kept)
{
    // A layer's name being typed counts as typed (the end's commit gives it
    // to the page while the windows can be used). With the windows gone
    // only the page takes it: no snapshot, no widget.
    QTreeWidgetItem* item = nullptr;
    QString typed;
    if (!orderly && m_layerList->OpenEdit(item, typed)) {
        const int node = LayerNodeOf(item);
        const QString text = TypedLayerName(node, typed);
        if (!text.isEmpty()) {
            m_page->Layers.Nodes[std::size_t(node)].Text = text;
            m_modified = true;
        }
    }
    // A page without changes needs no copy, and that is a success, not a failure to keep it.
    if (!m_modified)
        return true;
    QString error;
    // A page that was itself recovered has no file name, so the name it had before names the new
    // copy.
    const QString copy = programend::RecoveryCopyName(
        m_documentName == QLatin1String("UNKNOWN") ? m_recovered.DocumentName() : m_documentName, QStringLiteral(".qw6"),
        &error);
    if (copy.isEmpty() || !m_page->WriteDocument(copy)) {
        qw::ShowWarning(copy.isEmpty() ? error : m_page->LastError());
        return false;
    }
    kept << copy;
    // The window now holds this copy as its recovery copy, in the same object that releases or
    // discards it later.
    m_recovered.KeptAgain(copy);
    return true;
}

// ---------------------------------------------------------------------------
// Layers

void TQWReportFrm::SyncLayerTree()
{
    // Made once a name being edited in the tree has been committed.
    m_layerList->Rebuild([this] {
        // Clearing and filling the tree raises item signals; the flag makes the handlers ignore
        // them, else a check mark being set would change the page.
        m_syncingTree = true;
        m_layerList->clear();
        // Each item carries its layer's id, so LayerNodeOf can find the layer again after the
        // page's order has changed.
        for (const TLayerNode& n : m_page->Layers.Nodes)
            m_layerList->addTopLevelItem(TLayerTreeView::MakeNode(n.Text, n.Checked, n.Id));
        const int sel = m_page->Layers.Selected;
        // With no layer the selected number is -1 and no item is made current.
        if (sel >= 0 && sel < m_layerList->topLevelItemCount())
            m_layerList->setCurrentItem(m_layerList->topLevelItem(sel));
        m_syncingTree = false;
    });
}

int TQWReportFrm::LayerNodeOf(QTreeWidgetItem* item) const
{
    return LayerNodeOf(TLayerTreeView::LayerIdOf(item), m_layerList->indexOfTopLevelItem(item));
}

// Looks first at the place the item has in the tree, then for the id anywhere in the page. Where
// two layers share an id, the place decides; -1 means the layer is gone.
int TQWReportFrm::LayerNodeOf(int id, int at) const
{
    const std::vector<TLayerNode>& nodes = m_page->Layers.Nodes;
    if (at >= 0 && at < int(nodes.size()) && nodes[std::size_t(at)].Id == id)
        return at;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].Id == id)
            return int(i);
    return -1;
}

void TQWReportFrm::NewLayer()
{
    // Ids stay unique even for layers made within one millisecond.
    const int id = UnusedLayerId(m_page->Layers, NewLayerId());
    // The name comes from the number of layers, so the third one is Layer 3. Names may repeat
    // after a deletion; it is the id that tells layers apart. The new layer becomes the active
    // one.
    m_activeLayer = m_page->Layers.Add(QStringLiteral("Layer %1").arg(m_page->Layers.Count() + 1), id, true);
    SyncLayerTree();
}

void TQWReportFrm::ActivateLayer(int node)
{
    if (node < 0 || node >= m_page->Layers.Count())
        return;
    // The page's own selected layer and the window's active layer are kept equal; commands read
    // one or the other.
    m_page->Layers.Selected = node;
    m_activeLayer = node;
    if (m_layerList->currentItem() != m_layerList->topLevelItem(node)) {
        // Making an item current by code must not come back as a user's click, so the tree
        // handlers are held off for this one call.
        m_syncingTree = true;
        m_layerList->setCurrentItem(m_layerList->topLevelItem(node));
        m_syncingTree = false;
    }
    RedrawPage();
}

// An empty result means there is nothing to rename: the node does not exist, the name is
// unchanged, or nothing is left of it once it is brought to a single line.
QString TQWReportFrm::TypedLayerName(int node, const QString& typed) const
{
    if (node < 0 || node >= m_page->Layers.Count())
        return QString();
    const QString text = SingleLineLayerName(typed);
    return text == m_page->Layers.Nodes[std::size_t(node)].Text ? QString() : text;
}

void TQWReportFrm::RenameLayer(int node, const QString& typed)
{
    const QString text = TypedLayerName(node, typed);
    if (!text.isEmpty()) {
        SetModified(true); // the snapshot holds the old name
        m_page->Layers.Nodes[std::size_t(node)].Text = text;
        UpdateTitle();
    }
    // Runs for a refused name too, so the tree returns to the name the page holds.
    SyncLayerTree();
}

void TQWReportFrm::MoveLayer(int from, int to)
{
    const int count = m_page->Layers.Count();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    SetModified(true); // the snapshot holds the old order
    std::vector<TLayerNode>& nodes = m_page->Layers.Nodes;
    // A copy, as the erase below destroys the element and shifts those behind it.
    const TLayerNode moved = nodes[std::size_t(from)];
    nodes.erase(nodes.begin() + from);
    // The target counts in the list without the moved layer, so it is the final place: in A B C D
    // E, moving 1 to 3 gives A C D B E. An active layer at 2, which is C, slides to 1 and stays C.
    nodes.insert(nodes.begin() + to, moved);
    // The active layer keeps its node wherever that goes.
    if (m_activeLayer == from)
        m_activeLayer = to;
    else if (from < m_activeLayer && m_activeLayer <= to)
        --m_activeLayer;
    else if (to <= m_activeLayer && m_activeLayer < from)
        ++m_activeLayer;
    m_page->Layers.Selected = m_activeLayer;
    UpdateTitle();
    SyncLayerTree();
    RedrawPage();
}

// Changes the page and then the tree's check mark if needed, so it serves a click in the tree and
// a call from code alike. Neither undo nor the modified mark is involved.
void TQWReportFrm::SetLayerVisible(int node, bool visible)
{
    if (node < 0 || node >= m_page->Layers.Count())
        return;
    m_page->Layers.Nodes[std::size_t(node)].Checked = visible;
    // Objects of a hidden layer must not stay selected, or delete and move would reach things the
    // user cannot see.
    m_page->UnselectLayer(node);
    QTreeWidgetItem* item = m_layerList->topLevelItem(node);
    // The tree may lag behind the page while a name is being edited, so the item at this place is
    // used only when it still stands for the same layer.
    if (item && TLayerTreeView::LayerIdOf(item) == m_page->Layers.Nodes[std::size_t(node)].Id) {
        if ((item->checkState(0) == Qt::Checked) != visible) {
            m_syncingTree = true;
            item->setCheckState(0, visible ? Qt::Checked : Qt::Unchecked);
            m_syncingTree = false;
        }
    }
    RedrawPage();
}

void TQWReportFrm::ClearPage()
{
    // The pointer is dropped before the objects it may point to are cleared. Afterwards the page
    // has no layer, so callers add or read some.
    m_drawnShape = nullptr;
    m_page->Clear();
    m_activeLayer = -1;
    SyncLayerTree();
}

int TQWReportFrm::CountLayerObjects(int node) const
{
    if (node < 0 || node >= m_page->Layers.Count())
        return 0;
    const int id = m_page->Layers.Nodes[std::size_t(node)].Id;
    return int(std::count_if(m_page->Objects.Items().begin(), m_page->Objects.Items().end(),
                             [id](const TQWGObject* o) { return o->LayerId == id; }));
}

void TQWReportFrm::DeleteLayerClick()
{
    if (m_activeLayer < 0 || m_activeLayer >= m_page->Layers.Count())
        return;
    const int n = CountLayerObjects(m_activeLayer);
    // An empty layer goes without a question, as no drawing is lost with it.
    if (n > 0) {
        const QString text =
            QStringLiteral("Deleting layer %1 will also delete %2 item(s) in this layer.\r\n\r\nDo you want to continue?")
                .arg(m_page->Layers.Nodes[std::size_t(m_activeLayer)].Text)
                .arg(n);
        if (AskQuestion(text, plat::ansYes | plat::ansNo, plat::ansNo) != plat::ansYes)
            return;
    }
    // The deletion is a change of the document: a snapshot first, then the
    // modified mark, so closing asks to save.
    SaveUndoSnapshot();
    DeleteLayerAt(m_activeLayer);
    if (!m_modified) {
        m_modified = true;
        UpdateTitle();
    }
}

void TQWReportFrm::DeleteLayerAt(int node)
{
    if (node < 0 || node >= m_page->Layers.Count())
        return;
    const int id = m_page->Layers.Nodes[std::size_t(node)].Id;
    // The selection lets go of the objects before they are deleted. Both loops run from the end,
    // because a removal shifts the places behind it.
    for (int i = m_page->Selection.Count() - 1; i >= 0; --i)
        if (m_page->Selection.GetItem(i)->LayerId == id)
            m_page->Selection.Delete(i);
    for (int i = m_page->Objects.Count() - 1; i >= 0; --i) {
        TQWGObject* o = m_page->Objects.GetItem(i);
        if (o->LayerId == id) {
            // Removing the entry does not free the object, so it is deleted separately.
            m_page->Objects.Delete(i);
            delete o;
        }
    }
    // The layer itself goes last, since its id was needed to find its objects.
    m_page->Layers.Nodes.erase(m_page->Layers.Nodes.begin() + node);
    // The tree selects a neighbour of the deleted node, as a tree view does.
    if (m_page->Layers.Count() == 0)
        m_page->Layers.Selected = -1;
    else
        m_page->Layers.Selected = std::min(node, m_page->Layers.Count() - 1);
    // The neighbour is the layer that moved up to the same place, or the new last one: deleting 2
    // of three layers, counted from 0, selects 1.
    m_activeLayer = m_page->Layers.Selected;
    SyncLayerTree();
    RedrawPage();
}

void TQWReportFrm::SelectlayerItems1Click()
{
    const int node = m_page->Layers.Selected;
    if (node < 0 || node >= m_page->Layers.Count())
        return;
    const int id = m_page->Layers.Nodes[std::size_t(node)].Id;
    // Starting from an empty selection, the objects can be added below without a check for
    // doubles.
    m_page->Selection.UnselectAll();
    for (TQWGObject* o : m_page->Objects.Items())
        if (o->LayerId == id) {
            o->SetSelected(true);
            m_page->Selection.Add(o);
        }
    RedrawPage();
}

void TQWReportFrm::SendtoBack3Click(bool toFront)
{
    const int node = m_page->Layers.Selected;
    if (node < 0 || node >= m_page->Layers.Count())
        return;
    const int id = m_page->Layers.Nodes[std::size_t(node)].Id;
    // Collected first, because ChangeOrder alters the very list this loop runs over. Only the
    // selected objects of a visible layer are moved.
    std::vector<TQWGObject*> moving;
    for (TQWGObject* o : m_page->Objects.Items())
        if (o->LayerId == id && o->Selected && LayerVisible(m_page->Layers, id))
            moving.push_back(o);
    if (moving.empty())
        return;
    SaveUndoSnapshot();
    if (toFront) {
        // Taken from back to front, each object lands before the one moved just earlier, so the
        // group keeps its inner order; for sending back, the loop runs the other way for the same
        // reason. Places are looked up anew, as each move shifts them.
        for (TQWGObject* o : moving)
            m_page->ChangeOrder(m_page->Objects.IndexOf(o), true);
    } else {
        for (auto it = moving.rbegin(); it != moving.rend(); ++it)
            m_page->ChangeOrder(m_page->Objects.IndexOf(*it), false);
    }
    if (!m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    RedrawPage();
}

void TQWReportFrm::ChangeLayer1Click()
{
    if (m_page->Selection.Count() == 0)
        return;
    const int first = m_page->Selection.GetItem(0)->LayerId;
    bool same = true;
    // The dialog gets a preselected layer only when the whole selection lies in one; with mixed
    // layers it starts with none.
    for (TQWGObject* o : m_page->Selection.Items())
        same = same && o->LayerId == first;
    int pre = -1;
    QStringList names;
    for (int i = 0; i < m_page->Layers.Count(); ++i) {
        names << m_page->Layers.Nodes[std::size_t(i)].Text;
        if (same && pre < 0 && m_page->Layers.Nodes[std::size_t(i)].Id == first)
            pre = i;
    }
    const int chosen = Dialogs.SelectLayer(names, pre);
    // Covers the cancelled dialog, which gives -1, as well as an index past the list, before a
    // snapshot is taken.
    if (chosen < 0 || chosen >= m_page->Layers.Count())
        return;
    SaveUndoSnapshot();
    for (TQWGObject* o : m_page->Selection.Items())
        o->LayerId = m_page->Layers.Nodes[std::size_t(chosen)].Id;
    if (!m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    RedrawPage();
}

// ---------------------------------------------------------------------------
// Edit

void TQWReportFrm::Undo1Click()
{
    // A shape under way ends first: kept when it has its points, else it
    // goes with the snapshots taken while it was drawn.
    if (m_drawnShape) {
        // If the shape is too short it goes together with its snapshot, and the undo below then
        // works on the step before it.
        EndDrawnShape();
        m_tool.SetAction(taSelect);
    }
    if (m_undo.Count() == 0) {
        RedrawPage();
        return;
    }
    // The snapshot is read into a page of its own first: one that cannot be
    // read leaves the page as it is (the reader has said why).
    m_page->Selection.Clear();
    if (!m_undo.Restore(*m_page)) {
        // The selection list was emptied without touching the objects, so on failure their marks
        // are cleared here; otherwise they would look selected without being in the list.
        for (TQWGObject* o : m_page->Objects.Items())
            o->Selected = false;
        RedrawPage();
        return;
    }
    // Layers may have come or gone with the restored page, so the old number may mean nothing; the
    // last layer becomes the active one.
    m_activeLayer = m_page->Layers.Count() - 1;
    m_page->Layers.Selected = m_activeLayer;
    SyncLayerTree();
    // The restored page can have another size, so the paint box and rulers are fitted again.
    ApplyZoomToWidgets();
    if (!m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    RedrawPage();
}

void TQWReportFrm::Cut1Click()
{
    if (m_page->Selection.Count() == 0)
        return;
    // Taken before the objects leave the page, as Undo has to bring them back.
    SaveUndoSnapshot();
    if (CutSelection(*m_page) && !m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    RedrawPage();
}

void TQWReportFrm::Copy1Click()
{
    CopySelection(*m_page);
    // The clipboard has just changed and no redraw follows, so both Paste commands are refreshed
    // here.
    Edit1Click();
    GObjPopmenuPopup();
}

void TQWReportFrm::Paste1Click()
{
    const int layerId =
        m_activeLayer >= 0 && m_activeLayer < m_page->Layers.Count() ? m_page->Layers.Nodes[std::size_t(m_activeLayer)].Id : -1;
    SaveUndoSnapshot();
    // The page counts as modified only if objects really arrived.
    if (PasteFromClipboard(*m_page, layerId) > 0 && !m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    RedrawPage();
}

void TQWReportFrm::Delete1Click()
{
    // Takes the snapshot, so it has to come before the deletion.
    SetModified(true);
    m_page->DeleteSelected();
    UpdateTitle();
    RedrawPage();
}

void TQWReportFrm::SelectAll1Click()
{
    // Only objects of visible layers are taken, as a command on the selection would otherwise
    // change hidden ones.
    m_page->Selection.UnselectAll();
    for (TQWGObject* o : m_page->Objects.Items())
        if (LayerVisible(m_page->Layers, o->LayerId)) {
            o->SetSelected(true);
            m_page->Selection.Add(o);
        }
    RedrawPage();
}

void TQWReportFrm::MoveObjectPosition(bool toFront, bool fromPopup)
{
    // The pop-up names the object that was right-clicked, the Edit menu the first selected one;
    // either can be out of range when there is none.
    const int index = fromPopup ? m_popupHit : m_page->SelectedIndex(0);
    if (index < 0 || index >= m_page->Objects.Count())
        return;
    SaveUndoSnapshot();
    const TQWGObject* o = m_page->Objects.GetItem(index);
    m_page->ChangeOrder(index, toFront);
    // An object that already lies at the end it was sent to keeps its place, and then the page is
    // not marked as modified.
    if (m_page->Objects.IndexOf(o) != index && !m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    RedrawPage();
}

void TQWReportFrm::Properties1Click()
{
    if (m_page->Selection.Count() != 1)
        return;
    TQWGObject* o = m_page->Selection.GetItem(0);
    // The snapshot is taken before the dialog changes the object, so Undo
    // takes the change back; a dialog closed with nothing applied leaves the
    // page unmodified and drops the snapshot.
    const QByteArray before = m_page->DocumentSignature();
    // As with the double click, the result tells whether there is a snapshot of this call to
    // delete when nothing was changed.
    const bool saved = SaveUndoSnapshot();
    o->EditOptions(TPoint{m_popupPoint.x(), m_popupPoint.y()});
    if (m_page->DocumentSignature() != before) {
        o->Changed = true;
        if (!m_modified) {
            m_modified = true;
            UpdateTitle();
        }
    } else if (saved) {
        m_undo.Delete(0);
    }
    RedrawPage();
}

void TQWReportFrm::Edit1Click()
{
    const int sel = m_page->Selection.Count();
    // Disabled actions do not answer to their shortcuts either, so these settings also govern
    // Ctrl+Z and the other keys.
    ActionNamed(QStringLiteral("Undo1"))->setEnabled(m_undo.Count() > 0);
    for (const char* n : {"Cut1", "Copy1", "Delete1", "ChangeLayer1"})
        ActionNamed(QString::fromLatin1(n))->setEnabled(sel > 0);
    ActionNamed(QStringLiteral("Paste1"))->setEnabled(ClipboardHasObjects());
    // Changing the order takes exactly one selected object, as MoveObjectPosition works with a
    // single place.
    ActionNamed(QStringLiteral("SendtoBack1"))->setEnabled(sel == 1);
    ActionNamed(QStringLiteral("BringtoFront1"))->setEnabled(sel == 1);
}

void TQWReportFrm::GObjPopmenuPopup()
{
    const int sel = m_page->Selection.Count();
    for (const char* n : {"Properties1", "SendToBack2", "BringToFront2"})
        ActionNamed(QString::fromLatin1(n))->setEnabled(sel == 1);
    for (const char* n : {"Cut2", "Copy2", "Delete2"})
        ActionNamed(QString::fromLatin1(n))->setEnabled(sel > 0);
    ActionNamed(QStringLiteral("Paste2"))->setEnabled(ClipboardHasObjects());
}

void TQWReportFrm::LayerPopupPopup()
{
    ActionNamed(QStringLiteral("DeleteLayer2"))
        ->setEnabled(m_page->Layers.Count() > 0 && m_activeLayer >= 0 && m_activeLayer < m_page->Layers.Count());
}

// ---------------------------------------------------------------------------
// Files

void TQWReportFrm::New1Click()
{
    if (!QuerySave())
        return;
    ClearPage();
    NewLayer();
    // Back to the marker for an unnamed page, so the next Save asks for a file name.
    m_documentName = QStringLiteral("UNKNOWN");
    SetModified(false);
    UpdateTitle();
    RedrawPage();
}

bool TQWReportFrm::ReadDocument(const QString& file, bool append)
{
    // The document is read into a page of its own, so one that cannot be
    // read leaves the open page as it was; what was read then joins it.
    TQWPage read;
    read.Clear();
    // What the page held before the Append (its size too, which reading the
    // appended document sets) is what Undo gives back: the snapshot comes
    // before the read, and goes again when nothing was appended.
    const QString newestBefore = m_undo.Names.value(0);
    // Only an Append needs a snapshot; opening another document clears the undo list in
    // OpenDocument.
    const bool snapshot = append && SaveUndoSnapshot();
    if (!read.LoadFromFile(file, false)) {
        // The newest name is compared as well, so that only the snapshot made for this Append is
        // removed and an older one stays.
        if (snapshot && m_undo.Count() > 0 && m_undo.Names.value(0) != newestBefore)
            m_undo.Delete(0);
        return false;
    }
    if (!append) {
        ClearPage();
        // The header belongs to the document that is opened; an Append keeps the one of the page
        // in hand.
        m_page->Header = read.Header;
    }
    // An appended layer whose id the page already uses (a copy of the page
    // appended to itself) gets an id of its own, and its objects go with it:
    // twins would be hidden and deleted together.
    std::map<int, int> renamed;
    for (TLayerNode n : read.Layers.Nodes) {
        if (append) {
            // Layers that share an id inside the appended document keep sharing one, since the
            // first of them has already settled the new id.
            const auto again = renamed.find(n.Id);
            if (again != renamed.end()) {
                n.Id = again->second;
            } else {
                // Checked against the page as it grows, so two appended layers cannot be given the
                // same free id either.
                const int id = UnusedLayerId(m_page->Layers, n.Id);
                renamed[n.Id] = id;
                n.Id = id;
            }
        }
        m_page->Layers.Nodes.push_back(n);
    }
    for (TQWGObject* o : read.Objects.Items()) {
        o->Selected = false;
        // An object follows its layer: if the appended layer 7 became 12, its objects change from
        // 7 to 12. When opening, the map is empty and ids stay as read.
        if (const auto moved = renamed.find(o->LayerId); moved != renamed.end())
            o->LayerId = moved->second;
        m_page->Objects.Add(o);
    }
    read.Selection.Clear();
    // The objects now belong to the page in the window, so the temporary page must give them up
    // before it is destroyed at the end of this function.
    read.Objects.Clear();
    // The size may have changed with the header or through the read, so the page and then the
    // widgets are fitted before anything is drawn.
    m_page->ApplyPageSize();
    ApplyZoomToWidgets();
    m_activeLayer = m_page->Layers.Count() - 1;
    m_page->Layers.Selected = m_activeLayer;
    SyncLayerTree();
    return true;
}

void TQWReportFrm::OpenDocument(const QString& file, bool append)
{
    if (!ReadDocument(file, append)) {
        // The reader has said which file it could not read and why: one
        // message, as Save As gives.
        RedrawPage();
        return;
    }
    m_lastFolder = QFileInfo(file).absolutePath();
    if (append) {
        // The merged page is a change of the document: it exists nowhere
        // until saved, and Undo takes it back.
        m_modified = true;
        TakeReplacedLinks();
    } else {
        // The snapshots show the earlier document and would bring it back under the new one's
        // name.
        m_undo.Clear();
        // A file the user chose for a missing one is a change, kept only
        // by a save (the page as read has it: no Undo step).
        m_modified = TakeReplacedLinks();
        // Set only when a document was really opened, not appended; Open1Click and
        // OpenRecoveredDocument compare this name to learn whether it worked.
        m_documentName = file;
    }
    UpdateTitle();
    RedrawPage();
}

bool TQWReportFrm::OpenRecoveredDocument(const QString& copy)
{
    const QString lastFolder = m_lastFolder;
    OpenDocument(copy, false);
    // OpenDocument gives no result; a name other than the copy's means it was not read, and the
    // page is as before.
    if (m_documentName != copy)
        return false;
    // The copy's folder is no place for the user's files.
    m_lastFolder = lastFolder;
    // The copy must not become the document's file, so the page is unnamed and modified: the next
    // Save asks where it should go.
    m_documentName = QStringLiteral("UNKNOWN");
    m_recovered.Take(copy);
    m_modified = true;
    UpdateTitle();
    return true;
}

bool TQWReportFrm::TakeReplacedLinks()
{
    bool replaced = false;
    // The exchange reads and clears each object's mark and stands left of the ||, so it happens
    // for each object, also after the first hit. A second call therefore reports false.
    for (TQWGObject* o : m_page->Objects.Items())
        replaced = std::exchange(o->LinkReplaced, false) || replaced;
    return replaced;
}

void TQWReportFrm::Open1Click(bool append)
{
    // A page discarded by the question stays until another has taken its
    // place: a Cancel in the file dialog leaves it as it was.
    programend::DiscardRound round;
    if (!QuerySave())
        return;
    const QString file = Dialogs.OpenDocument(this);
    if (file.isEmpty())
        return;
    OpenDocument(file, append);
    // An Append leaves the document's name as it was, so a discarded recovery copy is given up
    // only when another document took the page's place.
    if (m_documentName == file)
        round.GoesThrough();
}

// The result tells QuerySave whether closing or opening may go on, so true is returned only after
// the file has been written.
bool TQWReportFrm::Save1Click()
{
    if (m_documentName == QLatin1String("UNKNOWN"))
        return SaveAs1Click();
    if (SavePage(m_documentName)) {
        SetModified(false);
        UpdateTitle();
        return true;
    }
    // A file that could not be written has been named already.
    if (!m_page->LastErrorShown())
        qw::ShowWarning(QStringLiteral("Error - unable to save file [") + m_documentName + QStringLiteral("]."));
    return false;
}

bool TQWReportFrm::SavePage(const QString& file)
{
    // Lives until the return, so the title shows the job and the wait cursor stands while the file
    // is written.
    const JobUnderWay saving(*this, QStringLiteral("Saving"));
    return m_page->SaveToFile(file);
}

bool TQWReportFrm::SaveAs1Click()
{
    const QString file = Dialogs.SaveDocument(this);
    if (file.isEmpty())
        return false;
    if (!SavePage(file)) {
        // A file that could not be written has been named already.
        if (!m_page->LastErrorShown())
            qw::ShowWarning(QStringLiteral("Error - unable to save file [") + file + QStringLiteral("]."));
        return false;
    }
    SetModified(false);
    // The new name is taken over only after the write worked; a failed Save As leaves the page
    // under its old one.
    m_documentName = file;
    m_lastFolder = QFileInfo(file).absolutePath();
    // The work is safe under its name: the recovery copy goes.
    m_recovered.Release();
    UpdateTitle();
    return true;
}

QString TQWReportFrm::DocumentFolder() const
{
    if (m_documentName != QLatin1String("UNKNOWN") && QFileInfo(m_documentName).isAbsolute() &&
        QFileInfo(QFileInfo(m_documentName).absolutePath()).isDir())
        return QFileInfo(m_documentName).absolutePath();
    // An untitled page: the folder the user last took a page from or saved
    // one in, else the user's documents folder (or home). Never the folder
    // the process happens to run in, which may be the program's own.
    return programend::FolderToSaveIn(m_lastFolder);
}

void TQWReportFrm::PrintSetup1Click()
{
    TDrawDefaults& d = DrawDefaults();
    // The dialog should show the units of the page in hand, which may differ from those last
    // stored in the settings.
    d.Units = m_page->Units;
    TPageSettings& p = d.Page;
    int xRes = p.XDpi, yRes = p.YDpi, left = p.Left, top = p.Top, width = p.Width, height = p.Height;
    // The dialog works with the width and height between the margins, while the settings store the
    // right and bottom edges. With Left 50 and Right 800 it gets 750; if Left becomes 100, Right
    // is stored as 850.
    int pw = p.Right - p.Left, ph = p.Bottom - p.Top, units = d.Units;
    if (!Dialogs.PageSetup(xRes, yRes, left, top, width, height, pw, ph, units))
        return;
    // The page must be one a document can hold; the dialog refuses others,
    // and so does the window whatever the dialog returned.
    const QString problem = PageSizeProblem(TPageSizeRecord{xRes, yRes, width, height, left, top}, units);
    if (!problem.isEmpty()) {
        qw::ShowWarning(QStringLiteral("The page setup is not used: ") + problem);
        return;
    }
    // Compared before the settings are overwritten below, so accepting the dialog untouched adds
    // no undo step.
    const bool changed = xRes != p.XDpi || yRes != p.YDpi || left != p.Left || top != p.Top || width != p.Width ||
                         height != p.Height || left + pw != p.Right || top + ph != p.Bottom;
    // A changed page is a change of the document: the snapshot holds the
    // page as it was, and closing asks to save.
    if (changed)
        SaveUndoSnapshot();
    p.XDpi = xRes;
    p.YDpi = yRes;
    p.Left = left;
    p.Top = top;
    p.Width = width;
    p.Height = height;
    p.Right = left + pw;
    p.Bottom = top + ph;
    // Also stores the units in the settings and sets rulers and menu mark, which is why they are
    // not assigned here with the rest.
    SetUnits(units);
    m_page->ApplyPageSize();
    ApplyZoomToWidgets();
    if (changed && !m_modified) {
        m_modified = true;
        UpdateTitle();
    }
    RedrawPage();
}

// Only the last suffix is exchanged: Plan.v2.qw6 gives Plan.v2.pdf in the same folder. An unnamed
// page gives Untitled.pdf in the folder DocumentFolder chooses.
QString TQWReportFrm::PrintFileName() const
{
    const QString base = m_documentName != QLatin1String("UNKNOWN")
                             ? QFileInfo(m_documentName).absolutePath() + QLatin1Char('/') +
                                   QFileInfo(m_documentName).completeBaseName()
                             : DocumentFolder() + QStringLiteral("/Untitled");
    return base + QStringLiteral(".pdf");
}

void TQWReportFrm::Print1Click()
{
    if (!plat::HasPrinter()) {
        qw::ShowWarning(QStringLiteral("No printer drivers are installed on this computer.\r\n\r\nGo to the Windows Start "
                                   "and select Printers to add a printer driver."));
        return;
    }
    QPrinter* printer = plat::CurrentPrinter();
    if (!printer)
        return;
    printer->setDocName(QStringLiteral("Pagenfold14"));
    if (plat::CurrentPrinterIsPdfFile()) {
        // Pixels divided by the resolution give inches: a sheet 850 pixels wide at 100 per inch
        // makes paper 8.5 inches wide. The division is done in double so that the fraction is
        // kept.
        plat::FitPdfPaperToPage(double(m_page->Sheet.width()) / m_page->PageXResolution,
                                double(m_page->Sheet.height()) / m_page->PageYResolution);
        // The PDF file printer writes beside the document under its name (the
        // print dialog may change it).
        printer->setOutputFileName(PrintFileName());
    }
    if (!Dialogs.Print(this, *printer))
        return;
    // The print dialog puts its own paper on the printer when it closes with
    // OK; the PDF file printer prints the page at its true size, so its paper
    // is fitted again (when the dialog left it writing a PDF file).
    if (plat::CurrentPrinterIsPdfFile() && printer->outputFormat() == QPrinter::PdfFormat)
        plat::FitPdfPaperToPage(double(m_page->Sheet.width()) / m_page->PageXResolution,
                                double(m_page->Sheet.height()) / m_page->PageYResolution);
    int w = 100, h = 100;
    PrinterPercentages(*m_page, *printer, w, h);
    // The function passed in puts the question in numbers: 1 to scale the page down, 0 to print it
    // at full size, -1 to stop.
    const int percentage = PrintPercentage(w, h, [] {
        const plat::Answer a = AskQuestion(
            QStringLiteral("The design page is larger than the printer page.\r\n\r\nDo you want to rescale to fit the page?"),
            plat::ansYes | plat::ansNo | plat::ansCancel, plat::ansYes);
        return a == plat::ansYes ? 1 : a == plat::ansNo ? 0 : -1;
    });
    // A negative percentage stands for the cancelled question; nothing has been sent to the
    // printer yet.
    if (percentage < 0)
        return;
    // The window takes no input while the page is being printed, so the page cannot change under
    // the job.
    setEnabled(false);
    QString error;
    bool ok = false;
    {
        // The inner block ends before the window is enabled and a warning appears, so title and
        // cursor are back to normal by then.
        const JobUnderWay printing(*this, QStringLiteral("Printing"));
        // A print to a file leaves the old file as it was when it fails.
        ok = PrintPageOnPrinter(*m_page, *printer, percentage, &error);
    }
    setEnabled(true);
    if (!ok)
        qw::ShowWarning(error);
}

bool TQWReportFrm::ExportPicture(TExportKind kind, const QString& typed, const TExportOptions& options,
                                 bool nameAccepted)
{
    // A name typed without a folder lies beside the document.
    const QString file = TypedFileName(typed, DocumentFolder());
    // The name written: a folder, a device, a pipe or a read-only file there
    // is refused by name, another file replaced only after the question
    // (asked here when the dialog that gave the name did not ask it).
    if (nameAccepted ? file.isEmpty() : !ExportTargetAccepted(typed, DocumentFolder(), kind))
        return false;
    // As in printing, input is shut off for the length of the job and switched on again before any
    // message.
    setEnabled(false);
    QString error;
    bool ok = false;
    {
        const JobUnderWay exporting(*this, QStringLiteral("Exporting"));
        ok = ExportPage(*m_page, file, kind, options, &error);
    }
    setEnabled(true);
    // A failed export leaves no file behind and any older file whole; the
    // user is told (a warning with OK: the program goes on), so the failure
    // is not taken for success.
    if (!ok)
        qw::ShowWarning(error);
    return ok;
}

void TQWReportFrm::WindowsMetafile1Click()
{
    QString file;
    bool enhanced = true;
    // An accepted dialog can still return an empty name, which counts as cancelled too.
    if (!Dialogs.SaveMetafile(this, DocumentFolder(), file, enhanced) || file.isEmpty())
        return;
    ExportPicture(enhanced ? TExportKind::Emf : TExportKind::Wmf, file, TExportOptions{});
}

void TQWReportFrm::Bitmap1Click()
{
    // Goes in as the folder to start from and comes back as the chosen file name.
    QString file = DocumentFolder();
    int format = 5;
    int res = plat::Screen::pixelsPerInch();
    if (!Dialogs.BitmapOptions(file, format, res))
        return;
    TExportOptions o;
    o.Resolution = res;
    o.PixelFormat = format;
    o.JpegQuality = 80;
    // The last argument says that the dialog has settled the name, so ExportPicture does not ask
    // about replacing the file again.
    ExportPicture(TExportKind::Bmp, file, o, true);
}

void TQWReportFrm::JPEG1Click()
{
    QString file = DocumentFolder();
    int format = 5;
    int res = plat::Screen::pixelsPerInch();
    int quality = 80;
    if (!Dialogs.JpegOptions(file, format, res, quality))
        return;
    TExportOptions o;
    o.Resolution = res;
    // The pixel format goes into a field of its own for JPEG, apart from the one Bitmap1Click
    // fills.
    o.JpegFormat = format;
    o.JpegQuality = quality;
    ExportPicture(TExportKind::Jpeg, file, o, true);
}

void TQWReportFrm::PNG1Click()
{
    QString file = DocumentFolder();
    // Made only to read the default settings, which are what the dialog shows first.
    plat::PngOptions png;
    int compression = png.compression;
    bool progressive = png.interlaced, transparent = png.transparent;
    plat::COLORREF color = png.transparentColor;
    int res = plat::Screen::pixelsPerInch();
    if (!Dialogs.PngOptions(file, compression, progressive, transparent, color, res))
        return;
    TExportOptions o;
    o.Resolution = res;
    o.Png.compression = compression;
    o.Png.interlaced = progressive;
    o.Png.transparent = transparent;
    o.Png.transparentColor = color;
    ExportPicture(TExportKind::Png, file, o, true);
}

void TQWReportFrm::ProgramFiles1Click()
{
    if (!Dialogs.ProgramFiles())
        return;
    // The objects may hold drawings made with the previous library files, so they are marked to be
    // prepared again before the redraw.
    m_page->Objects.InvalidateAll();
    RedrawPage();
}

void TQWReportFrm::Configuration1Click()
{
    if (!Dialogs.Configuration())
        return;
    // The configuration can change the undo settings, so the levels are set up anew and the notice
    // in the last panel is cleared. If snapshots still fail, SaveUndoSnapshot will say so again.
    m_undo.ResetLevels();
    SetStatus(5, QString());
    RedrawPage();
}

// ---------------------------------------------------------------------------
// Closing

void TQWReportFrm::SaveWindowState()
{
    TDrawDefaults& d = DrawDefaults();
    d.FullScreen = isMaximized();
    // For a maximized window the size it returns to is stored, not the size of the screen;
    // otherwise restoring it in the next run would change nothing.
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    d.WindowWidth = g.width();
    d.WindowHeight = g.height();
    d.WindowLeft = g.x();
    d.WindowTop = g.y();
    d.Units = m_page->Units;
}

void TQWReportFrm::closeEvent(QCloseEvent* e)
{
    programend::DiscardRound round;
    if (!QuerySave()) {
        // An ignored close event leaves the window open with the page as it was.
        e->ignore();
        return;
    }
    // From here the close is certain, so a recovery copy discarded in the question may really go.
    round.GoesThrough();
    ClearObjectsClipboard();
    // A window closed before FormShow finished has no settings of its own to store, and writing
    // then would replace the user's with defaults.
    if (m_shown) {
        SaveWindowState();
        // A settings file the run could not write is named, once a run.
        if (QString why; !SaveDrawDefaults(&why) && FirstTimeAbout(DrawDefaultsFile()))
            qw::ShowWarning(why);
    }
    // Nothing can be undone after the window has closed, so the snapshots are dropped.
    m_undo.Clear();
    e->accept();
}

// ---------------------------------------------------------------------------
// The program

// The options dialogs of texts, symbols, legends and scale bars, with the
// window's layers.
void InstallKindOptionsDialogs()
{
    const TOptionsDialog show = [](TQWGObject& o, const QPoint& at) {
        // Nobody to answer a dialog in an unattended run: cancelled.
        if (!plat::CurrentResponder().interactive())
            return false;
        // Asked for at each call through the host that the window's constructor installed; without
        // a window there is no page, and the dialog gets no layers.
        TQWPage* page = OptionsHostPage();
        // No result at all means the kind has no dialog here; that is taken as cancelled, like a
        // plain false.
        return ShowKindOptions(o, TPoint{at.x(), at.y()}, page ? &page->Layers : nullptr,
                               QApplication::activeWindow())
            .value_or(false);
    };
    // One function serves these kinds, as ShowKindOptions picks the dialog from the object itself.
    for (int kind : {qwText, qwTextBlock, qwSymbol, qwPatternLegend, qwSymbolLegend, qwColorLegend, qwScaleBar})
        RegisterOptionsDialog(kind, show);
}

// Sets up the program and hands the finished window to the caller, who owns it. Names, version and
// shared dialogs come before the window, since its title and its first messages already use them.
std::unique_ptr<TQWReportFrm> StartPagenfold(const QStringList& arguments)
{
    QApplication::setApplicationName(QStringLiteral("Pagenfold14"));
    SetApplicationTitle(QStringLiteral("Pagenfold14"));
    InitVersionText();
    // A help folder set before the start is kept.
    if (gHelpFolder.isEmpty())
        gHelpFolder = plat::HelpFolderOf(plat::ProgramFolder());
    // Installed before any window, because UserPresent asks the current responder; until then the
    // dialogs would be answered as cancelled.
    InstallInteractiveResponder();
    InstallShapeOptionsEditor();
    InstallKindOptionsDialogs();
    InstallLegendFileSearchDialog(nullptr);
    // A picture or world file that a document names and that cannot be found
    // is searched for with an open dialog on its name.
    SetPictureSearch([](const QString& name, bool worldFile) {
        if (!UserPresent())
            return QString();
        return AskOpenFileName(QApplication::activeWindow(),
                                            worldFile ? QStringLiteral("Open World File")
                                                      : QStringLiteral("Open Picture"),
                                            name, DialogFilter(worldFile ? kWorldFilter : kRasterFilter));
    });
    auto window = std::make_unique<TQWReportFrm>();
    // Shown before FormShow, so the messages FormShow may bring up have a visible window behind
    // them.
    window->show();
    // Only the first argument is used as the file or folder to start with.
    window->FormShow(arguments.isEmpty() ? QString() : arguments.front());
    // From here on "Cancel (Terminate Program)" in a message window closes
    // the page window as File > Exit does: a modified page asks to be saved
    // first.
    TNotifierForm::setProgramExit([w = QPointer<TQWReportFrm>(window.get())] {
        // The handler can outlive the window; the guarded pointer is null then and nothing is
        // closed.
        if (w)
            w->close();
    });
    // An end without the user keeps the page as a recovery copy; the copies
    // an earlier such end kept are offered now.
    programend::SetWorkKeeper(window.get(), [w = window.get()](bool orderly, QStringList& kept) {
        // A plain pointer is enough here because the window itself is passed to SetWorkKeeper as
        // the owner of this function.
        return w->KeepForRecovery(orderly, kept);
    });
    // A library kept by a library window opened from here comes back in
    // that window as unsaved work; any other copy is a page.
    programend::OfferKeptWork([w = QPointer<TQWReportFrm>(window.get())](const QString& copy) {
        if (w && OpenRecoveredLibraryLater(copy, w))
            return true;
        // A page the user discards stays until the copy is open.
        programend::DiscardRound round;
        // The page in hand is asked about first, and a Cancel or an unreadable copy gives false,
        // so the copy is not taken as opened.
        if (!w || !w->QuerySave() || !w->OpenRecoveredDocument(copy))
            return false;
        round.GoesThrough();
        return true;
    });
    return window;
}

int RunPagenfold(const QStringList& arguments)
{
    int code = 0;
    {
        // The window lives in its own block, so its destructor has run before the temporary files
        // below are deleted.
        std::unique_ptr<TQWReportFrm> window = StartPagenfold(arguments);
        code = programend::RunMainLoop();
        // Taken out while the window still exists, so a message shown during its end cannot call
        // for another close.
        TNotifierForm::setProgramExit({});
    }
    // Comes after the window and its page are gone, as objects on the page may still use such
    // files until then.
    DeleteTempFiles();
    return code;
}

} // namespace qw
