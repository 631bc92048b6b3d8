/*
 * Holds the data editor's tab: grids over the pages of one document, with the menus and commands
 * that edit, load, save and compile it. A typed cell goes from the in-cell editor through the page
 * model into its page, and the model's change callback marks the document modified. Tab i shows
 * page i of the document, SETUP being 0, so tabs and pages have to be added, moved and removed
 * together. Grids point into pages and must be deleted before them. Commands that read the
 * document call EndEdit first, so that text still in an open cell editor is counted.
 */
#include "dataeditor/LogEditFrm.h"

#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/OpenItemEditor.h"
#include "foundation/ui/ChooserDialogs.h"
#include "foundation/ui/InteractiveResponder.h"
#include "dataeditor/ColumnToolsDlg.h"
#include "dataeditor/ImportCommands.h"
#include "dataeditor/LasEditorCommands.h"

#include "foundation/ui/LineTypeDialog.h"
#include "foundation/StyledLines.h"
#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileErrors.h"
#include "dataeditor/BatchCompile.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPageModel.h"
#include "dataeditor/DataReports.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/LogCalForm.h"
#include "dataeditor/PageTabs.h"
#include "platform/Numeric.h"
#include "dataeditor/KeySelectFrm.h"
#include "design/DesignList.h"
#include "design/TldBase.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/HelpPages.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "platform/Folders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/RasterSymbols.h"
#include "foundation/SymbolDialog.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/NumberText.h"
#include "foundation/Utils.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/UserLocale.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Group numbers that TabMenus pairs with the editor's menus. Number 4 is left out here: no menu of
// the editor goes under it.
constexpr int kMenuFile = 0, kMenuEdit = 1, kMenuData = 2, kMenuLog = 3, kMenuOptions = 5;

// The line edit of the in-cell editor. A paste of a text with TAB, CR or LF
// does not go into the cell: it runs the editor's Paste, which closes the
// in-cell editor and spreads the text over the grid.
class TGridLineEdit : public QLineEdit {
public:
    // Takes the grid's paste command as a callback, so the line edit needs no knowledge of the
    // grid or the editor. An empty callback leaves paste to the plain line edit.
    TGridLineEdit(QWidget* parent, std::function<void()> gridPaste) : QLineEdit(parent), m_gridPaste(std::move(gridPaste))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // A clipboard text "12.5" stays with the line edit, while "12.5", TAB, "13" goes to the
        // grid. The return matters: the callback closes this very editor, and going on to the base
        // class would put the same text into the line edit as well.
        if (e->matches(QKeySequence::Paste) && m_gridPaste) {
            const QString text = QApplication::clipboard()->text();
            if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
                e->accept();
                m_gridPaste();
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    std::function<void()> m_gridPaste;
};

// The in-cell editor: a borderless pale-yellow line edit limited by column.
class TGridEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Both callbacks may be empty. Without a limit function an editor takes 255 characters, and
    // without a paste callback a paste of several cells is handled as plain text.
    std::function<int(int col)> limit;
    std::function<void()> gridPaste;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* e = new TGridLineEdit(parent, gridPaste);
        e->setFrame(false);
        e->setStyleSheet(QStringLiteral("background-color: #ffff80;"));
        // A limit of zero or less means the column has none of its own. The line edit still needs
        // a number, so it gets 32767 * 32 = 1048544 characters.
        const int l = limit ? limit(index.column()) : 255;
        e->setMaxLength(l > 0 ? l : 32767 * 32);
        (void)option;
        return e;
    }
    // Cells that show a picture of what they hold: a contact line, a colour,
    // a symbol.
    QString prefix;
    // The stock drawing comes first and the picture goes over the right half of the cell, so
    // number or line text stays readable at the left. Symbol cells skip the stock drawing, since
    // the symbol fills the whole cell. Empty cells leave before the painter is saved, which keeps
    // save and restore in pairs.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString().trimmed();
        const QRect r = option.rect;
        const bool symbol = prefix == QLatin1String("SYM") && index.column() == 2 && !text.isEmpty();
        if (!symbol)
            QStyledItemDelegate::paint(painter, option, index);
        if (text.isEmpty())
            return;
        painter->save();
        try {
            // QRect's right() and bottom() name the last pixel inside, while the canvas rectangle
            // ends one past it. A cell at left 10 with width 50 has right() 59 and so ends at 60
            // here.
            plat::QPainterCanvas canvas(painter, plat::Size{r.right() + 1, r.bottom() + 1}, 96, 96);
            const plat::Rect cell{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            if (prefix == QLatin1String("LTH") && index.column() == 3) {
                int style = 0, width = 0;
                plat::COLORREF colour = 0;
                if (ParseLineSpec(text, style, width, colour))
                    DrawLineStyleBox(style, width, colour, canvas, plat::Rect{cell.left + r.width() / 2, cell.top, cell.right, cell.bottom});
            } else if (prefix == QLatin1String("TAD") && index.column() == 3) {
                int v = 0;
                if (TryTextToInt(text, v)) {
                    // The cell's number holds red in its lowest byte, then green, then blue: 255
                    // paints pure red, 65280 pure green. EditCellByDialog writes the number in the
                    // same order. A text that is no number leaves the cell with its text alone.
                    const QColor c(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
                    painter->fillRect(r.adjusted(r.width() / 2, 2, -2, -2), c);
                }
            } else if (symbol) {
                // The white ground is needed because the stock drawing was skipped for this cell.
                // When the symbol library's file does not exist the cell stays blank white.
                painter->fillRect(r, Qt::white);
                if (QFileInfo::exists(gLogSettings.FilesVectorSymbols))
                    DrawSymbolRef(gLogSettings.FilesVectorSymbols, canvas, cell, text, false);
            }
        } catch (...) {
            // A reference that cannot be drawn leaves the cell as it is.
        }
        // Reached after an exception too, since the handler above swallows it. Without it,
        // whatever the drawing had changed in the painter would carry over into the cells painted
        // next.
        painter->restore();
    }
};

// The first three letters of the grid's name tell what kind of table a page is, and the cell
// dialogs are chosen by them. A null page gives an empty text, which equals none of the prefixes.
QString prefixOf(const TDataPage* p) { return p ? p->GridName.left(3) : QString(); }

// The cells whose value is chosen in their dialog, not typed: a contact's
// line, a symbol of the library, a picture's file (read, checked and
// calibrated as it is chosen). A character typed into one opens the dialog
// the cell's double click opens.
bool TypingOpensCellDialog(const TDataPage& page, int col)
{
    const QString prefix = prefixOf(&page);
    return (prefix == QLatin1String("LTH") && col == 3) || (prefix == QLatin1String("SYM") && col == 2) ||
           (prefix == QLatin1String("BMP") && col == 4);
}

void notAvailable(const QString& what) { ShowInfo(what + QStringLiteral(" is not available yet.")); }

} // namespace

// The hook is a static inside the function, so it exists from the first call whatever the order in
// which other static objects are built. It comes back by reference so that a caller can assign it.
std::function<TLogEditFrm*()>& DataEditorTabCreator()
{
    static std::function<TLogEditFrm*()> creator;
    return creator;
}

// Open1Click uses this hook to have a file opened elsewhere when its own tab is not free for
// reuse. It tests whether the hook is set, and without one the file is loaded into the tab itself.
std::function<bool(const QString&, bool)>& DataFileOpener()
{
    static std::function<bool(const QString&, bool)> opener;
    return opener;
}

// ------------------------------------------------------------ TDataGrid

TDataGrid::TDataGrid(TLogEditFrm* editor, TDataPage* page, QWidget* parent)
    : QTableView(parent), m_editor(editor), m_page(page)
{
    // Sets up the chain from a cell to its page: model, delegate and header work on the one page
    // given here for the grid's whole life. The page must outlive the grid, since only the pointer
    // is kept.
    setObjectName(page->GridName);
    m_model = new TDataPageModel(page, this);
    setModel(m_model);
    auto* delegate = new TGridEditDelegate(this);
    const int type = page->Type;
    // The page's type is copied into the function, so the limits do not depend on the page
    // pointer. The model is given the same function below, so editor and model work from one rule.
    delegate->limit = [type](int col) { return CellLengthLimit(type, col); };
    m_model->lengthLimit = delegate->limit;
    delegate->prefix = page->GridName.left(3);
    delegate->gridPaste = [editor] { editor->Paste1Click(); };
    setItemDelegate(delegate);
    // Double click is left out of the triggers on purpose of the handler below:
    // mouseDoubleClickEvent sends it to the cell's dialog, which falls back to plain editing. F2
    // and typed characters also pass through keyPressEvent first.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(true);
    m_model->onChanged = [editor] { editor->SetModified(true); };
    // A reset of the page (rows added, a page rebuilt) keeps what an open
    // cell editor holds: it goes to its cell first.
    connect(m_model, &TDataPageModel::aboutToReload, this, &TDataGrid::commitOpenEdit);
    applyColumnWidths();
    // Connected after the first widths are set, so that pass does not write its clamped values
    // back into the page. Later changes, by the user or by another applyColumnWidths, are stored
    // in the page.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int size) { m_page->SetColWidth(col, size); });
}

// A stored width of -5 becomes 0 and one of 9000 becomes 4000, whatever the file says.
void TDataGrid::applyColumnWidths()
{
    // Widths come from files: the grid shows them within sensible bounds.
    for (int c = 0; c < m_page->ColCount(); ++c)
        setColumnWidth(c, std::clamp(m_page->ColWidth(c), 0, 4000));
}

// Page rows and view rows differ by one: row 0 of a page holds the column headers, so the view's
// first row is page row 1. With no current cell this answers 1, the first data row. Code that uses
// a QModelIndex has to add the 1 itself, code that calls setCurrentCell must not take it off.
int TDataGrid::currentPageRow() const { return currentIndex().isValid() ? currentIndex().row() + 1 : 1; }
int TDataGrid::currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

// Takes a page row and turns it into a view row. Page row 0, the header, has no view row and lands
// on the first data row like page row 1; a negative column becomes column 0.
void TDataGrid::setCurrentCell(int pageRow, int col)
{
    const QModelIndex i = m_model->index(std::max(0, pageRow - 1), std::max(0, col));
    setCurrentIndex(i);
    scrollTo(i);
}

// Has to follow keyPressEvent: a key handled there belongs in this list. Return and Enter are two
// keys to Qt, the second being the one on the keypad, so both are named.
QStringList TDataGrid::OwnKeys()
{
    return {QStringLiteral("A"), QStringLiteral("Return"), QStringLiteral("Enter"), QStringLiteral("F2"),
            QStringLiteral("Del")};
}

void TDataGrid::keyPressEvent(QKeyEvent* e)
{
    // While a cell is being edited the keys belong to its editor. Without this test Delete would
    // empty the selected cells and Return would open a dialog in the middle of typing.
    if (isEditing()) {
        QTableView::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Delete:
        m_editor->DeleteSelectedCells();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_editor->EditCellByDialog();
        return;
    case Qt::Key_F2:
        m_editor->StartCellEdit();
        return;
    default:
        break;
    }
    const QString t = e->text();
    // Code 32 and up leaves out control characters such as Backspace (8), Tab (9) and Escape (27),
    // and the modifier test lets Ctrl and Alt shortcuts through. The typed character only opens
    // the dialog, it is not handed to it. In other columns the base class starts the in-cell
    // editor with it.
    if (!t.isEmpty() && t[0].unicode() >= 32 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        TypingOpensCellDialog(*m_page, currentColumn())) {
        m_editor->EditCellByDialog();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The clicked cell is made current first because EditCellByDialog works on the current cell. A
    // double click beside the cells leaves the current cell as it was and opens that one.
    const QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid())
        setCurrentIndex(i);
    m_editor->EditCellByDialog();
}

// Shows the row in the status bar and lets data pages grow ahead of the user. With RowCount 51 the
// rows are 0 (header) to 50; arriving on row 50 makes the count 52, so there is again an empty row
// below.
void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    const int row = current.row() + 1;
    if (QLabel* p = m_editor->StatusPanel(0))
        p->setText(QStringLiteral("Row = %1").arg(row));
    // On data pages the grid grows by a row when its last row is reached.
    if (m_page->Role == TPageRole::Data && row == m_page->RowCount() - 1) {
        // The model's old row count is the place of the new row, so it is read before the page
        // grows. Qt wants the insert announced before the data changes and closed after it; with
        // SetRowCount outside the pair the view's idea of its rows would not match the page.
        const int r = m_model->rowCount();
        m_model->beginInsertRowsPublic(r, r);
        m_page->SetRowCount(m_page->RowCount() + 1);
        m_model->endInsertRowsPublic();
    }
}

// Writes the open editor's text to its cell and closes it, with no effect when none is open. The
// commit must come before the close, which gives the editor up. NoHint keeps the current cell
// where it is.
void TDataGrid::commitOpenEdit()
{
    programend::OpenItemEdit open;
    if (!programend::OpenItemEditor(this, open))
        return;
    commitData(open.editor);
    closeEditor(open.editor, QAbstractItemDelegate::NoHint);
}

// The counterpart of commitOpenEdit for KeepForRecovery when the windows are gone: the text goes
// through the model into the page and the editor widget is neither committed nor closed. True only
// when an editor was open, its text was accepted and it differed from the cell.
bool TDataGrid::putOpenEditIntoPage()
{
    programend::OpenItemEdit open;
    bool changed = false;
    return programend::OpenItemEditor(this, open) && m_model->putTypedText(open.index, open.text, changed) && changed;
}

void TDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // TAB commits, hides the editor and moves one column right, from the
        // last column to the first column that is not fixed in the next row;
        // Shift+TAB one column left, from the first column that is not fixed
        // to the last column of the row above. Never above row 1.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        // On a page of 4 columns with none fixed, TAB in row 2, column 3 goes to row 3, column 0,
        // and Shift+TAB from there goes back. In the last column of the last row TAB stays put.
        // Row 0 is the header, so the smallest row is 1.
        const int lastCol = std::max(m_page->FixedCols, m_model->columnCount() - 1);
        const int lastRow = std::max(1, m_page->RowCount() - 1);
        int row = currentPageRow(), col = currentColumn();
        if (hint == QAbstractItemDelegate::EditNextItem) {
            if (col < lastCol) {
                ++col;
            } else if (row < lastRow) {
                ++row;
                col = m_page->FixedCols;
            }
        } else {
            if (col > m_page->FixedCols) {
                --col;
            } else if (row > 1) {
                --row;
                col = lastCol;
            }
        }
        setCurrentCell(row, col);
        setFocus();
        return;
    }
    // Qt's stock delegate sends SubmitModelCache for Enter. The other hints, such as the one for
    // Escape, go to the base class as they came and do not move the cell.
    if (hint != QAbstractItemDelegate::SubmitModelCache) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Enter commits and moves one row down, from the last row back to row 1.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int row = currentPageRow();
    const int col = currentColumn();
    // With RowCount 51, Enter in row 49 goes to row 50, and in row 50 it goes to row 1, since 51
    // is not below 51. On a data page reaching the last row has already added another, so there
    // the cursor goes on downwards.
    setCurrentCell(row + 1 < m_page->RowCount() ? row + 1 : 1, col);
}

// ------------------------------------------------------------ TLogEditFrm

TLogEditFrm::TLogEditFrm(QWidget* parent) : QWidget(parent)
{
    LogLine(QStringLiteral("Start initializing LogEditor...."));
    setObjectName(QStringLiteral("LogEditFrm"));
    setWindowTitle(QStringLiteral("Data Editor"));
    auto* lay = new QBoxLayout(QBoxLayout::TopToBottom, this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // The menus come before the tool bar because buildToolBar picks its actions out of the ones
    // buildMenus registers. The empty set handed to buildToolBar stands for the main window's
    // actions, which PlaceHostActions brings later.
    buildMenus();
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("DataEditSb"));
    buildToolBar({});

    m_tabs = new TPageTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabPC"));
    m_tabs->setDocumentMode(true);
    m_tabs->setMovable(gLogSettings.DragTabs);
    // The tool bar and the pages share a row or a column of their own, so
    // the status bar stays along the bottom wherever the tool bar stands.
    m_barLayout = new QBoxLayout(QBoxLayout::TopToBottom);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    m_barLayout->setSpacing(0);
    lay->addLayout(m_barLayout, 1);
    PlaceToolBar(gLogSettings.Toolbar);

    // The SETUP page: the depth range and location, and the comments.
    m_setupSheet = new QWidget(m_tabs);
    m_setupSheet->setObjectName(QStringLiteral("SETupTs"));
    auto* sl = new QVBoxLayout(m_setupSheet);
    // SETUP gets its grid at once, unlike the other pages, whose grids are made when first wanted.
    // Its height is the header, a single row and a small margin, since the table has one data row.
    TDataGrid* setupGrid = takeGrid(new TDataGrid(this, m_doc.Setup(), m_setupSheet));
    setupGrid->setFixedHeight(setupGrid->horizontalHeader()->height() + setupGrid->verticalHeader()->defaultSectionSize() + 6);
    sl->addWidget(setupGrid);
    sl->addWidget(new QLabel(QStringLiteral("Comments"), m_setupSheet));
    m_comments = new QPlainTextEdit(m_setupSheet);
    m_comments->setObjectName(QStringLiteral("CommentsMem"));
    sl->addWidget(m_comments, 1);
    // Carries the comment text into the document on each change. While m_loading is set the text
    // comes from the document itself, so writing it back and marking the document modified would
    // be wrong.
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        // Splitting an empty text gives a list with one empty line, not an empty list. The test
        // that follows turns it into no comment lines at all, so a cleared box equals a document
        // without comments.
        m_doc.Comments = m_comments->toPlainText().split(QLatin1Char('\n'));
        if (m_doc.Comments == QStringList{QString()})
            m_doc.Comments.clear();
        fitCommentWrap();
        SetModified(true);
    });
    m_tabs->addTab(m_setupSheet, QStringLiteral("SETUP"));
    // Connected after the SETUP tab is in. Adding the first tab changes the current tab, and
    // TabPCChange needs the row panel, which is only made further down.
    connect(m_tabs, &TPageTabWidget::currentChanged, this, [this] { TabPCChange(); });
    connect(m_tabs, &TPageTabWidget::tabMoved, this, [this](int from, int to) {
        // SETUP stays first: SETUP itself goes back, and a page dropped on
        // the SETUP tab lands just after it.
        if (from == 0) {
            // The signals are blocked because moving the tab back would come into this same
            // handler again. SETUP dragged from 0 to 2 is put back with moveTab(2, 0), and the
            // document was never changed.
            QSignalBlocker block(m_tabs);
            m_tabs->moveTab(to, from);
            return;
        }
        // A page dragged from 3 to 0 first pushes SETUP to 1. Swapping tabs 1 and 0 puts SETUP
        // first and the page second, and the document is told of a move from 3 to 1. A page
        // dragged from 1 to 0 ends at 1 again, so the document needs no move.
        if (to == 0) {
            QSignalBlocker block(m_tabs);
            m_tabs->moveTab(1, 0);
            to = 1;
        }
        if (to != from)
            m_doc.MovePage(from, to);
    });

    auto* status = new QStatusBar(this);
    m_rowPanel = new QLabel(status);
    m_modifiedPanel = new QLabel(status);
    m_modifiedPanel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMODIFIEDM")));
    status->addWidget(m_rowPanel);
    status->addWidget(m_modifiedPanel);
    lay->addWidget(status);

    // The document's column widths are worked out from these measures, taken from the editor's own
    // font and screen. The label's width gets a fifth on top: 100 pixels become 120. LoadDataFile
    // has to carry the measures over to the document it reads into.
    m_doc.Metrics.charWidthN = fontMetrics().horizontalAdvance(QLatin1Char('N'));
    m_doc.Metrics.leftDepthWidth =
        int(std::lround(fontMetrics().horizontalAdvance(QStringLiteral("Left Depth (Default)")) * 1.2));
    m_doc.Metrics.pixelsPerInch = logicalDpiX();
    UpdateCaptionAndMenus();
    LogLine(QStringLiteral("   Done initializing LogEditor."));
}

TLogEditFrm::~TLogEditFrm()
{
    // The grids go before the document whose pages they show.
    m_tabs->blockSignals(true);
    // Deleting the tabs would otherwise send change signals into handlers that use members already
    // on their way out.
    m_comments->blockSignals(true);
    // This takes the SETUP sheet, the comment box, the holders and the page grids with it, all
    // being children of the tab widget. The document is a member and is destroyed after this body,
    // so its pages are still there while the grids go.
    delete m_tabs;
    m_tabs = nullptr;
    m_grids.clear();
    m_gridHolders.clear();
    // The borrowed reopen menu goes back to the main window.
    if (m_borrowedReopen)
        m_menus.value(QStringLiteral("File"))->removeAction(m_borrowedReopen->menuAction());
    if (gKeySelectFrm)
        gKeySelectFrm->ClearTarget();
}

// Makes a menu entry, ties it to a method of the editor and registers it under its name, by which
// updateMenuStates, the tool bar and the grid menu find it again. A null slot gives an entry that
// does nothing by itself.
QAction* TLogEditFrm::addAction(QMenu* menu, const QString& name, const QString& text, void (TLogEditFrm::*slot)(),
                                const QKeySequence& key)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    if (slot)
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    if (!key.isEmpty()) {
        if (text.contains(QLatin1String("Ctrl+"))) {
            // The caption names its key already: the key works through a
            // hidden action of the editor, so the menu shows it once.
            QString shortText = text.left(text.indexOf(QLatin1Char(' ')));
            // The text before the first blank, without its "&", becomes the short text: from the
            // caption of Cut1 that is "Cut". The tool bar shows this instead of the caption with
            // its key.
            a->setIconText(shortText.remove(QLatin1Char('&')));
            auto* keyAction = new QAction(this);
            // The key works only while the focus is in this editor or a child of it, so several
            // open editors can hold the same keys without Qt finding them ambiguous. The hidden
            // action fires the visible one, so a disabled menu entry keeps its key from working
            // too.
            keyAction->setShortcut(key);
            keyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(keyAction, &QAction::triggered, a, &QAction::trigger);
            QWidget::addAction(keyAction);
        } else {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // An action with a widget shortcut has to be attached to that widget, its place in a
            // menu is not enough. The class name is needed because the editor's own addAction
            // hides QWidget's.
            QWidget::addAction(a);
        }
    }
    m_actions.insert(name, a);
    return a;
}

// Builds the menu bar's menus, the submenus and the grid's context menu, and fills m_actions and
// m_menus. It runs once, from the constructor. The names given here are looked up as texts
// elsewhere, and a lookup that finds nothing is silently skipped, so renaming one means changing
// its users as well.
void TLogEditFrm::buildMenus()
{
    auto* file = new QMenu(QStringLiteral("&File"), this);
    m_menus.insert(QStringLiteral("File"), file);
    QMenu* newMenu = file->addMenu(QStringLiteral("&New"));
    m_menus.insert(QStringLiteral("New"), newMenu);
    // Until the main window hands over its actions (PlaceHostActions).
    newMenu->addAction(QStringLiteral("Corscope..."), this, [] { MainWindowServices().NewCorscope(true); });
    addAction(file, QStringLiteral("Open1"), QStringLiteral("&Open"), &TLogEditFrm::Open1Click, QKeySequence::Open);
    addAction(file, QStringLiteral("Save1"), QStringLiteral("&Save"), &TLogEditFrm::Save1Click, QKeySequence::Save);
    addAction(file, QStringLiteral("SaveAs1"), QStringLiteral("Save &As"), &TLogEditFrm::SaveAs1Click);
    file->addSeparator();
    QMenu* imp = file->addMenu(QStringLiteral("&Import"));
    m_menus.insert(QStringLiteral("Import"), imp);
    QAction* textImport = imp->addAction(QStringLiteral("&Text (ASCII)..."), this, [this] { TextASCII1Click(*this); });
    m_actions.insert(QStringLiteral("TextASCII1"), textImport);
    QAction* dbfImport = imp->addAction(QStringLiteral("&DBF..."), this, [this] { DBF1Click(*this); });
    m_actions.insert(QStringLiteral("DBF1"), dbfImport);
    m_actions.insert(QStringLiteral("LASImport1"), imp->addAction(QStringLiteral("&LAS..."), this, [this] { LASImportClick(*this); }));
    m_actions.insert(QStringLiteral("TerravexBoreholes1"),
                     imp->addAction(QStringLiteral("Te&rravex Boreholes..."), this, [this] { TerravexBoreholes1Click(*this); }));
    m_actions.insert(QStringLiteral("ImportExcel"), imp->addAction(QStringLiteral("&Excel..."), this, [this] { ImportExcelClick(*this); }));
    // Whether a page can take an import depends on the page shown at that moment, so it is asked
    // each time the submenu opens.
    connect(imp, &QMenu::aboutToShow, this, [this, textImport, dbfImport] {
        const bool target = HasImportTargetPage(*this);
        textImport->setEnabled(target);
        dbfImport->setEnabled(target);
    });
    QMenu* exp = file->addMenu(QStringLiteral("&Export"));
    m_menus.insert(QStringLiteral("Export"), exp);
    QAction* lasExport = exp->addAction(QStringLiteral("&LAS"), this, [this] { LASExportClick(*this); });
    m_actions.insert(QStringLiteral("LASExport1"), lasExport);
    m_actions.insert(QStringLiteral("ExportExcel"), exp->addAction(QStringLiteral("&Excel..."), this, [this] { ExportExcelClick(*this); }));
    connect(exp, &QMenu::aboutToShow, this, [this, lasExport] {
        if (HasLasExportablePage(*this))
            lasExport->setEnabled(true);
    });
    file->addSeparator();
    addAction(file, QStringLiteral("PrinterFont1"), QStringLiteral("Printer &Font"), &TLogEditFrm::PrinterFont1Click);
    addAction(file, QStringLiteral("Print1"), QStringLiteral("&Print"), &TLogEditFrm::Print1Click, QKeySequence::Print);
    file->addSeparator();
    addAction(file, QStringLiteral("Exit1"), QStringLiteral("&Close DataEditor"), &TLogEditFrm::Exit1Click);
    connect(file, &QMenu::aboutToShow, this, [this, file] {
        // The main window's reopen history joins this File menu.
        QMenu* reopen = MainWindowServices().ReopenMenu();
        // Checked each time the File menu opens, since the history may be empty at first; the
        // contains test keeps it from going in twice. The third entry at that point is Save, so
        // the history lands just after Open. The menu is remembered because the destructor has to
        // take it out again.
        if (reopen && !reopen->isEmpty() && !file->actions().contains(reopen->menuAction())) {
            const QList<QAction*> acts = file->actions();
            file->insertMenu(acts.value(2), reopen);
            m_borrowedReopen = reopen;
        }
    });

    auto* edit = new QMenu(QStringLiteral("&Edit"), this);
    m_menus.insert(QStringLiteral("Edit"), edit);
    addAction(edit, QStringLiteral("Cut1"), QStringLiteral("Cu&t             Ctrl+X"), &TLogEditFrm::Cut1Click, QKeySequence::Cut);
    addAction(edit, QStringLiteral("Copy1"), QStringLiteral("&Copy          Ctrl+C"), &TLogEditFrm::Copy1Click, QKeySequence::Copy);
    addAction(edit, QStringLiteral("Paste1"), QStringLiteral("&Paste         Ctrl+V"), &TLogEditFrm::Paste1Click, QKeySequence::Paste);
    addAction(edit, QStringLiteral("SelectAll1"), QStringLiteral("&Select All    Ctrl+A"), &TLogEditFrm::SelectAll1Click, QKeySequence::SelectAll);
    QMenu* rows = edit->addMenu(QStringLiteral("&Rows"));
    m_menus.insert(QStringLiteral("Rows"), rows);
    addAction(rows, QStringLiteral("AppendRows1"), QStringLiteral("&Append..."), &TLogEditFrm::AppendRows1Click);
    addAction(rows, QStringLiteral("Insert1"), QStringLiteral("&Insert..."), &TLogEditFrm::Insert1Click, QKeySequence(Qt::CTRL | Qt::Key_R));
    addAction(rows, QStringLiteral("Delete1"), QStringLiteral("&Delete..."), &TLogEditFrm::Delete1Click, QKeySequence(Qt::CTRL | Qt::Key_D));
    addAction(rows, QStringLiteral("Goto1"), QStringLiteral("&Go to..."), &TLogEditFrm::Goto1Click);
    QMenu* cols = edit->addMenu(QStringLiteral("Co&lumns"));
    m_menus.insert(QStringLiteral("Columns"), cols);
    QMenu* math = cols->addMenu(QStringLiteral("&Math"));
    m_menus.insert(QStringLiteral("Math"), math);
    m_actions.insert(QStringLiteral("MathConstant1"),
                     math->addAction(QStringLiteral("&Constant..."), this, [this] { ColumnToolClick(*this, ctMathConstant); }));
    QAction* mathCol = math->addAction(QStringLiteral("C&olumn..."), this, [this] { ColumnToolClick(*this, ctMathColumn); });
    m_actions.insert(QStringLiteral("MathColumn1"), mathCol);
    const std::pair<const char*, TColumnTool> tools[] = {{"&Resample...", ctResample}, {"&Smooth...", ctSmooth}, {"&Filter...", ctFilter}};
    // The name is made from the caption: "&Resample..." loses its "&" and its dots and gets a 1,
    // giving "Resample1", which updateMenuStates uses. A changed caption therefore changes the
    // name.
    for (const auto& [t, tool] : tools) {
        QAction* a = cols->addAction(QString::fromLatin1(t), this, [this, tool = tool] { ColumnToolClick(*this, tool); });
        m_actions.insert(QString::fromLatin1(t).remove(QLatin1Char('&')).remove(QStringLiteral("...")) + QStringLiteral("1"), a);
    }
    addAction(cols, QStringLiteral("Statistics1"), QStringLiteral("S&tatistics"), &TLogEditFrm::Statistics1Click);
    edit->addSeparator();
    addAction(edit, QStringLiteral("FillDepthColumn1"), QStringLiteral("Fill &Depth Column..."), &TLogEditFrm::FillDepthColumn1Click);
    addAction(edit, QStringLiteral("FillIntervalColumn1"), QStringLiteral("Fill &Interval Column..."), &TLogEditFrm::FillIntervalColumn1Click);
    addAction(edit, QStringLiteral("EditPercentageHeaders1"), QStringLiteral("Edit Percentage &Headers..."), &TLogEditFrm::EditPercentageHeaders1Click);

    auto* data = new QMenu(QStringLiteral("&Data"), this);
    m_menus.insert(QStringLiteral("Data"), data);
    addAction(data, QStringLiteral("UpdateDataTabs"), QStringLiteral("&Update Data Template From Cordraft..."), &TLogEditFrm::UpdateDataTabs);
    QMenu* newItem = data->addMenu(QStringLiteral("&New Data Item..."));
    m_menus.insert(QStringLiteral("NewDataItem"), newItem);
    const auto& kinds = NewDataItemKinds();
    // Type and word are copied into the click handler, because it runs long after the loop's entry
    // is out of reach. The action is registered under the type's number, the object name uses the
    // kind's word.
    auto addKind = [&](const TPageKindEntry& k) {
        QAction* a = newItem->addAction(QString::fromLatin1(k.menuText));
        a->setObjectName(QStringLiteral("NewItem_") + QString::fromLatin1(k.kindWord));
        const int type = k.type;
        const QString word = QString::fromLatin1(k.kindWord);
        connect(a, &QAction::triggered, this, [this, type, word] { InsertANewpage(type, word); });
        m_actions.insert(QStringLiteral("NewItem_") + QString::number(type), a);
    };
    // Notes and edit-texts have commands of their own and are not in the table of kinds, so they
    // are slipped in right after the entry whose word is "Curve". Without such an entry the two
    // actions would not exist and the grid menu would lack them.
    for (const auto& k : kinds) {
        addKind(k);
        if (QLatin1String(k.kindWord) == QLatin1String("Curve")) {
            addAction(newItem, QStringLiteral("Note1"), QStringLiteral("Edit-&Note"), &TLogEditFrm::Note1Click);
            addAction(newItem, QStringLiteral("AddanEditText1"), QStringLiteral("&Edit-Text"), &TLogEditFrm::AddanEditText1Click);
        }
    }
    data->addSeparator();
    addAction(data, QStringLiteral("ShowDiffs1"), QStringLiteral("&Check Data against Cordraft..."), &TLogEditFrm::ShowDiffs1Click);
    data->addSeparator();
    addAction(data, QStringLiteral("EditEntityName1"), QStringLiteral("Edit Entit&y Name..."), &TLogEditFrm::EditEntityNameClick);
    addAction(data, QStringLiteral("EditGroupName1"), QStringLiteral("Edit &Group Name..."), &TLogEditFrm::EditGroupName1Click);
    addAction(data, QStringLiteral("DeleteDataPage1"), QStringLiteral("Delete D&ata Page"), &TLogEditFrm::DeleteCurrPage);
    addAction(data, QStringLiteral("DeleteEditText1"), QStringLiteral("Delete Edit-Te&xt"), &TLogEditFrm::DeleteEditText2Click);
    addAction(data, QStringLiteral("DeleteNote1"), QStringLiteral("Delete N&ote"), &TLogEditFrm::DeleteEditText2Click);
    connect(data, &QMenu::aboutToShow, this, [this] { updateMenuStates(); });

    auto* log = new QMenu(QStringLiteral("&Log"), this);
    m_menus.insert(QStringLiteral("Log"), log);
    addAction(log, QStringLiteral("Compile1"), QStringLiteral("&Compile a Log..."), &TLogEditFrm::Compile1Click,
              QKeySequence(Qt::CTRL | Qt::Key_L));
    addAction(log, QStringLiteral("BatchCompile1"), QStringLiteral("&Batch Compile..."), &TLogEditFrm::BatchCompile1Click);

    auto* options = new QMenu(QStringLiteral("&Options"), this);
    m_menus.insert(QStringLiteral("Options"), options);
    QAction* scroll = addAction(options, QStringLiteral("ScrollingTabs1"), QStringLiteral("Scrolling &Tabs"), &TLogEditFrm::ScrollingTabs1Click);
    scroll->setCheckable(true);

    // The grid menu repeats the cell, row, column and page commands.
    m_gridMenu = new QMenu(this);
    // These are the very same action objects as in the menu bar, not copies. Enabling, disabling
    // or hiding one shows in both places, which is why gridMenuPopup has to undo what it hides.
    m_gridMenu->addAction(m_actions.value(QStringLiteral("Cut1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("Copy1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("Paste1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("SelectAll1")));
    m_gridMenu->addSeparator();
    m_gridMenu->addMenu(rows);
    m_gridMenu->addMenu(cols);
    m_gridMenu->addSeparator();
    m_gridMenu->addAction(m_actions.value(QStringLiteral("AddanEditText1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("Note1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("DeleteEditText1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("DeleteNote1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("EditGroupName1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("FillIntervalColumn1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("FillDepthColumn1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("EditPercentageHeaders1")));
    m_gridMenu->addAction(m_actions.value(QStringLiteral("EditEntityName1")));
    QAction* multi = m_gridMenu->addAction(QStringLiteral("Edit &Multi-Column Headers..."), this,
                                           &TLogEditFrm::EditMultiColumnHeaders1Click);
    m_actions.insert(QStringLiteral("EditMultiColumnHeaders1"), multi);
    m_gridMenu->addAction(m_actions.value(QStringLiteral("DeleteDataPage1")));
    m_gridMenu->addSeparator();
    QAction* left = m_gridMenu->addAction(QStringLiteral("Move Le&ft"), this, &TLogEditFrm::MoveLeft1Click);
    QAction* right = m_gridMenu->addAction(QStringLiteral("Mo&ve Right"), this, &TLogEditFrm::MoveRight1Click);
    m_actions.insert(QStringLiteral("MoveLeft1"), left);
    m_actions.insert(QStringLiteral("MoveRight1"), right);
}

// The folder of the document's file, when it has one with a full path. A new document, or one that
// carries only a name, falls back on the folder last used.
QString TLogEditFrm::DocumentFolder() const
{
    if (m_fileName != QLatin1String("Untitled") && QFileInfo(m_fileName).isAbsolute())
        return QFileInfo(m_fileName).absolutePath();
    return gLogSettings.FilesLastFolder;
}

QString TLogEditFrm::TabCaption() const
{
    // Recovered work without a file shows the title of its recovery; other documents show their
    // bare file name, or "Untitled".
    QString name = m_recovered.Held() && !QFileInfo(m_fileName).isAbsolute() ? m_recovered.Title()
                   : m_fileName == QLatin1String("Untitled")                  ? m_fileName
                                                                               : QFileInfo(m_fileName).fileName();
    if (m_fileName != QLatin1String("Untitled") && QFileInfo::exists(m_fileName) && IsReadOnlyFile(m_fileName))
        name += QStringLiteral(" (Read Only)");
    QString caption = QStringLiteral("Data - ") + name;
    // "Data - " takes 7 of the 36 characters, so a file name keeps 29 before it is cut and gets
    // its dots. The read-only mark is part of the name by then and may be cut off with it.
    if (caption.size() > 36)
        caption = caption.left(36) + QStringLiteral("...");
    return caption;
}

QList<TTabForm::MenuGroup> TLogEditFrm::TabMenus()
{
    return {{kMenuFile, m_menus.value(QStringLiteral("File"))},
            {kMenuEdit, m_menus.value(QStringLiteral("Edit"))},
            {kMenuData, m_menus.value(QStringLiteral("Data"))},
            {kMenuLog, m_menus.value(QStringLiteral("Log"))},
            {kMenuOptions, m_menus.value(QStringLiteral("Options"))}};
}

namespace {

// The help context of a page by its type (edit texts 1, notes 28; SETUP and
// unknown types have none of their own).
int PageHelpContext(int type)
{
    // Types missing here give 0, and CurrentHelpContext turns that into the data editor's own help
    // page.
    static const QHash<int, int> contexts{
        {5, HelpTopic(157)},  {7, HelpTopic(195)},  {8, HelpTopic(59)},   {9, HelpTopic(153)},  {33, HelpTopic(153)},
        {10, HelpTopic(114)}, {11, HelpTopic(251)}, {12, HelpTopic(199)}, {13, HelpTopic(246)}, {15, HelpTopic(39)},
        {16, HelpTopic(279)}, {17, HelpTopic(185)}, {18, HelpTopic(186)}, {23, HelpTopic(273)}, {24, HelpTopic(57)},
        {26, HelpTopic(128)}, {27, HelpTopic(152)}, {32, HelpTopic(250)}, {34, HelpTopic(127)}, {1, HelpTopic(77)},
        {28, HelpTopic(75)}};
    return contexts.value(type, 0);
}

} // namespace

void TLogEditFrm::PlaceToolBar(int alignment)
{
    // 1 top, 2 bottom, 3 left, 4 right; any other value the top.
    if (alignment < 1 || alignment > 4)
        alignment = 1;
    const bool vertical = alignment == 3 || alignment == 4;
    const bool after = alignment == 2 || alignment == 4;
    // Both widgets are taken out and put back, because their order in the layout decides the side.
    // Value 4 gives a left-to-right layout with the tabs first, so the bar stands at the right.
    // The stretch of 1 goes to the tabs, so the bar keeps its own size. In the constructor's first
    // call there is nothing to take out, which does no harm.
    m_barLayout->removeWidget(m_toolBar);
    m_barLayout->removeWidget(m_tabs);
    m_toolBar->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    m_barLayout->setDirection(vertical ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (after) {
        m_barLayout->addWidget(m_tabs, 1);
        m_barLayout->addWidget(m_toolBar);
    } else {
        m_barLayout->addWidget(m_toolBar);
        m_barLayout->addWidget(m_tabs, 1);
    }
    m_toolBarAlignment = alignment;
}

void TLogEditFrm::buildToolBar(const QHash<QString, QAction*>& host)
{
    // Sections File, Edit, Tools, Compile and System: new data editor, open,
    // save, new viewer | cut, copy, paste | log settings, keyword editor |
    // compile, compile all | help. Buttons of the main window's actions come
    // when it hands them over.
    m_toolBar->clear();
    auto add = [this](QAction* a) {
        if (a)
            m_toolBar->addAction(a);
    };
    add(host.value(QStringLiteral("NewDataEditorA")));
    add(m_actions.value(QStringLiteral("Open1")));
    add(m_actions.value(QStringLiteral("Save1")));
    add(host.value(QStringLiteral("NewCorscopeA")));
    m_toolBar->addSeparator();
    add(m_actions.value(QStringLiteral("Cut1")));
    add(m_actions.value(QStringLiteral("Copy1")));
    add(m_actions.value(QStringLiteral("Paste1")));
    m_toolBar->addSeparator();
    add(host.value(QStringLiteral("LogSettingsA")));
    add(host.value(QStringLiteral("KeywordEditorA")));
    m_toolBar->addSeparator();
    add(m_actions.value(QStringLiteral("Compile1")));
    add(host.value(QStringLiteral("ACompileAll")));
    m_toolBar->addSeparator();
    // Made once and kept, as the bar is filled a second time when the main window hands over its
    // actions.
    if (!m_helpAction) {
        m_helpAction = new QAction(QStringLiteral("Help"), this);
        m_helpAction->setObjectName(QStringLiteral("HelpBtn"));
        m_helpAction->setToolTip(QStringLiteral("Help"));
        connect(m_helpAction, &QAction::triggered, this, [this] { ShowHelpContext(CurrentHelpContext()); });
    }
    add(m_helpAction);
}

int TLogEditFrm::CurrentHelpContext() const
{
    // The SETUP page and the pages without a topic of their own show the
    // data editor's page.
    const int context = PageHelpContext(CurrentPageType());
    return context > 0 ? context : kDataEditorHelp;
}

void TLogEditFrm::PlaceHostActions(const QHash<QString, QAction*>& host)
{
    // Once set, the editor's own Open hands over to this action and its own file dialog is no
    // longer used.
    m_hostOpen = host.value(QStringLiteral("Open1"));
    // File: "&New" holds the new data editor and new viewer; page setup
    // before "&Close DataEditor", exit last.
    QMenu* file = m_menus.value(QStringLiteral("File"));
    QMenu* newMenu = m_menus.value(QStringLiteral("New"));
    QAction* newEditor = host.value(QStringLiteral("NewDataEditorA"));
    QAction* newViewer = host.value(QStringLiteral("NewCorscopeA"));
    if (newMenu && newEditor && newViewer) {
        newMenu->clear();
        newMenu->addAction(newEditor);
        newMenu->addAction(newViewer);
    }
    if (QAction* setup = host.value(QStringLiteral("PageSetupA")))
        file->insertAction(m_actions.value(QStringLiteral("Exit1")), setup);
    if (QAction* exit = host.value(QStringLiteral("FileExit1"))) {
        file->addSeparator();
        file->addAction(exit);
    }
    // Log: compile all after the editor's own compile.
    if (QAction* all = host.value(QStringLiteral("ACompileAll")))
        m_menus.value(QStringLiteral("Log"))->insertAction(m_actions.value(QStringLiteral("BatchCompile1")), all);
    // Options: after "Scrolling Tabs" the settings commands.
    QMenu* options = m_menus.value(QStringLiteral("Options"));
    bool first = true;
    // With the four actions present the menu gets a line, three commands, a line and RestoreA. The
    // first flag gives the line to whichever command comes first, so a missing LogSettingsA does
    // not lose it, and RestoreA alone gets one line and not two.
    for (const char* name : {"LogSettingsA", "SystemSettingsA", "ProgramFilesA", "RestoreA"}) {
        QAction* a = host.value(QString::fromLatin1(name));
        if (!a)
            continue;
        if (first || QLatin1String(name) == QLatin1String("RestoreA"))
            options->addSeparator();
        first = false;
        options->addAction(a);
    }
    buildToolBar(host);
}

void TLogEditFrm::TabClosed()
{
    // The keyword picker no longer writes into this editor.
    if (gKeySelectFrm)
        gKeySelectFrm->ClearTarget();
}

// Answers whether the tab may go. The open cell is committed before the modified mark is read,
// otherwise a value just typed would be lost without a question. The answer is below 0 for cancel,
// above 0 for yes and 0 for no.
bool TLogEditFrm::CanCloseTab()
{
    EndEdit();
    if (!m_modified)
        return true;
    const int a = AskYesNoCancel(QStringLiteral("Save modifications to Corvane data file [%1]?").arg(m_fileName));
    if (a < 0)
        return false;
    if (a > 0) {
        // A cancelled Save As or a refused save keeps the editor open.
        Save1Click();
        // Save reports nothing itself, but it clears the modified mark only when the file was
        // written. The mark still standing therefore means that the save was cancelled or failed.
        return !m_modified;
    }
    // The user discards the changes: a recovery copy they came from goes too,
    // once the close goes through.
    m_recovered.Discard();
    return true;
}

// Writes unsaved work to a recovery copy and adds its name to the list. True also when nothing was
// modified and no copy was needed, so the caller learns from the list what was kept. False means
// that the work could not be stored.
bool TLogEditFrm::KeepForRecovery(bool orderly, QStringList& kept)
{
    // A cell being edited counts as typed. With the windows gone only the
    // page takes it: no widget is touched.
    if (orderly) {
        EndEdit();
    } else {
        for (TDataGrid* g : std::as_const(m_grids))
            if (g && g->putOpenEditIntoPage())
                m_modified = true;
    }
    if (!m_modified)
        return true;
    QString error;
    // A document with a full path is named after its file, others by the name their recovery
    // holds. The last argument of the write below leaves the date stamp out of the copy.
    const QString copy = programend::RecoveryCopyName(QFileInfo(m_fileName).isAbsolute() ? m_fileName
                                                      : m_recovered.DocumentName(),
                                                      QStringLiteral(".dat"), &error);
    if (copy.isEmpty()) {
        ShowWarning(error);
        return false;
    }
    if (!WriteDataFile(m_doc, copy, false))
        return false;
    kept << copy;
    m_recovered.KeptAgain(copy);
    return true;
}

// Turns an editor that shows a recovery copy into one with unsaved work. It is marked modified, so
// closing asks, and no longer reusable, so opening a file does not take its place.
void TLogEditFrm::TakeRecoveredCopy(const QString& copy)
{
    m_recovered.Take(copy);
    // No file yet: the document's own name, which no Save writes without
    // asking for a place.
    m_fileName = m_recovered.DocumentName();
    m_reusable = false;
    m_modified = true;
    UpdateCaptionAndMenus();
}

void TLogEditFrm::TabActivated(bool active)
{
    if (active)
        UpdateCaptionAndMenus();
}

bool TLogEditFrm::OpenFile(const QString& fileName, bool blankSeparated)
{
    // The tab change is run by hand: loading moves to SETUP while the tab signals are blocked, so
    // the later switch to tab 0 changes nothing and sends no signal. Without it the row panel, the
    // focus and the keyword picker would still be those of the old page.
    const bool ok = LoadDataFile(fileName, blankSeparated);
    if (ok)
        TabPCChange();
    return ok;
}

QTabWidget* TLogEditFrm::hostTabs() const
{
    // The main window's page control holds the editor in one of its tabs.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs->indexOf(const_cast<TLogEditFrm*>(this)) >= 0 ? tabs : nullptr;
    // No tab widget above means that the editor stands alone. The callers test for null and then
    // leave out the tab's text or the close request.
    return nullptr;
}

// ------------------------------------------------------------ pages and tabs

TDataGrid* TLogEditFrm::GridOf(const TDataPage* page) const
{
    // Looks const but may create the grid, which is why the const is cast away below. Code that
    // only wants the grids already there, such as EndEdit, goes through m_grids instead and so
    // does not build one for each page. Null for a page that has neither grid nor holder.
    if (TDataGrid* g = m_grids.value(page))
        return g;
    // A page's grid is made the first time it is wanted (shown, edited,
    // searched): a file of a thousand sections opens without a thousand grids.
    if (QWidget* holder = m_gridHolders.value(page))
        return const_cast<TLogEditFrm*>(this)->makeGrid(const_cast<TDataPage*>(page), holder);
    return nullptr;
}

// Puts the page's grid into the empty holder made by addTabFor, whose layout must already be set.
// The holder stays as the tab's widget, only its entry in the waiting list goes, so a page is in
// one of the two maps and not in both.
TDataGrid* TLogEditFrm::makeGrid(TDataPage* page, QWidget* holder)
{
    auto* grid = takeGrid(new TDataGrid(this, page, holder));
    holder->layout()->addWidget(grid);
    m_gridHolders.remove(page);
    return grid;
}

TDataGrid* TLogEditFrm::takeGrid(TDataGrid* grid)
{
    m_grids.insert(grid->page(), grid);
    // The view reports the click relative to its viewport, below the column headers, so the
    // viewport does the mapping. The grid itself would place the menu too high by the height of
    // the header.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& p) {
        gridMenuPopup(grid->viewport()->mapToGlobal(p));
    });
    return grid;
}

void TLogEditFrm::addTabFor(TDataPage* page)
{
    // The layout is set up before it is given to the holder: a change to a
    // holder's layout posts it a second layout request, and a second posted
    // event for one receiver is looked for among all the posted events.
    auto* lay = new QVBoxLayout;
    lay->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(m_tabs);
    holder->setLayout(lay);
    m_gridHolders.insert(page, holder);
    QString caption = page->Caption;
    if (caption.isEmpty()) {
        // Multi-column pages have no entity name: the tab shows their kind.
        caption = page->Type == 18 ? QStringLiteral("Multi-Interval-Data") : QStringLiteral("Multi-Curve");
    }
    // Appending is right only because the document has put the page last too. CurrentPage and
    // refreshGrid take the tab's index for the page's index and would show or rename the wrong
    // page if the two ever differed.
    const int i = m_tabs->addTab(holder, caption);
    m_tabs->setTabToolTip(i, page->Hint);
}

void TLogEditFrm::dropPageTabs()
{
    // The grids go: what an open cell editor holds goes to its cell first.
    EndEdit();
    QSignalBlocker block(m_tabs);
    // From the last, so that each removal is short.
    m_tabs->setCurrentIndex(0);
    // Tab 0, SETUP, stays. Removing a tab does not delete its widget, so that is done here, and
    // the grid inside the holder goes with it. This has to happen while the pages still exist.
    while (m_tabs->count() > 1) {
        QWidget* w = m_tabs->widget(m_tabs->count() - 1);
        m_tabs->removeTab(m_tabs->count() - 1);
        delete w;
    }
    // The maps are emptied in one go, and the SETUP grid, which survives, is entered again. The
    // other keys are addresses of pages that may soon be gone.
    TDataGrid* setup = m_grids.value(m_doc.Setup());
    m_grids.clear();
    m_gridHolders.clear();
    m_grids.insert(m_doc.Setup(), setup);
}

void TLogEditFrm::rebuildTabs()
{
    // Adding a tab only appends it: the tab row is laid out once, when it
    // is next shown or asked for a tab's place.
    dropPageTabs();
    QSignalBlocker block(m_tabs);
    // The SETUP grid is used without a test, so the document's SETUP page must be the one the grid
    // was built on. Any change of the document that gave it another SETUP page would need a new
    // grid first.
    TDataGrid* setup = m_grids.value(m_doc.Setup());
    setup->pageModel()->reload();
    setup->applyColumnWidths();
    for (int i = 1; i < m_doc.PageCount(); ++i)
        addTabFor(m_doc.Page(i));
}

// Shows a page again after its rows, columns or names have changed. A reload loses the current
// cell, so it is noted first and put back within the new size: with the cursor in row 60 and the
// page cut to a RowCount of 41, it lands in row 40.
void TLogEditFrm::refreshGrid(const TDataPage* page)
{
    if (TDataGrid* g = GridOf(page)) {
        const QModelIndex cur = g->currentIndex();
        g->pageModel()->reload();
        g->applyColumnWidths();
        if (cur.isValid())
            g->setCurrentCell(std::min(cur.row() + 1, page->RowCount() - 1), std::min(cur.column(), page->ColCount() - 1));
    }
    const int i = m_doc.IndexOf(page);
    if (i > 0 && i < m_tabs->count()) {
        m_tabs->setTabToolTip(i, page->Hint);
        if (!page->Caption.isEmpty())
            m_tabs->setTabText(i, page->Caption);
    }
}

void TLogEditFrm::pageAdded(TDataPage* page)
{
    // The document may have put a text or a note on a page that is already there. Such a page has
    // a grid or a holder and only needs refreshing; a second tab for it would break the match
    // between tabs and pages.
    if (!GridOf(page))
        addTabFor(page);
    else
        refreshGrid(page);
}

int TLogEditFrm::PageIndexOnTab(const TDataPage* page) const { return m_doc.IndexOf(page); }

void TLogEditFrm::ActivatePage(const TDataPage* page)
{
    const int i = m_doc.IndexOf(page);
    if (i >= 0)
        m_tabs->setCurrentIndex(i);
}

TDataPage* TLogEditFrm::CurrentPage() const
{
    const int i = m_tabs->currentIndex();
    return m_doc.Page(i < 0 ? 0 : i);
}

TDataGrid* TLogEditFrm::CurrentGrid() const { return GridOf(CurrentPage()); }

// The type the menus and commands decide by. SETUP, and the case of no page at all, answer 21, so
// a test for 21 covers both.
int TLogEditFrm::CurrentPageType() const
{
    const TDataPage* p = CurrentPage();
    if (!p || p->Role == TPageRole::Setup)
        return 21;
    int type = 0;
    QString group;
    m_doc.GetGridPageInfo(p, type, group);
    return type;
}

// Returns the page for a type and name, new or already there, and brings it to the front. Only a
// new one gets a tab and marks the document modified. Null when the document does not make one, so
// callers have to test it.
TDataPage* TLogEditFrm::CreateDataPage(int type, const QString& name)
{
    bool created = false;
    TDataPage* page = m_doc.CreateDataPage(type, name, &created);
    if (!page)
        return nullptr;
    if (created) {
        addTabFor(page);
        SetModified(true);
    }
    ActivatePage(page);
    UpdateCaptionAndMenus();
    return page;
}

TDataPage* TLogEditFrm::AddEditText(const QString& nameAndText, const QString& group)
{
    TDataPage* page = m_doc.AddEditText(nameAndText, group);
    pageAdded(page);
    ActivatePage(page);
    SetModified(true);
    return page;
}

TDataPage* TLogEditFrm::AddNote(const QString& nameAndText)
{
    TDataPage* page = m_doc.AddNote(nameAndText);
    pageAdded(page);
    ActivatePage(page);
    SetModified(true);
    return page;
}

// Empties the document while the editor stays open. The tabs go before the pages they show. The
// loading flag keeps the clearing of the comment box from being taken for typing, and the last
// call stands in for the tab signal that was blocked meanwhile.
void TLogEditFrm::ClearPages()
{
    EndEdit();
    dropPageTabs();
    m_doc.ClearPages();
    m_loading = true;
    m_comments->clear();
    m_loading = false;
    rebuildTabs();
    TabPCChange();
}

// For commands that change the document directly, such as an import: the comment box and the tabs
// are made anew from it. The loading flag has to be off again before SetModified, which does
// nothing while it is set.
void TLogEditFrm::DocumentChanged()
{
    EndEdit();
    m_loading = true;
    m_comments->setPlainText(m_doc.Comments.join(QLatin1Char('\n')));
    m_loading = false;
    rebuildTabs();
    SetModified(true);
}

void TLogEditFrm::SetDocumentName(const QString& name)
{
    m_fileName = name;
    UpdateCaptionAndMenus();
    emit captionChanged(TabCaption());
}

// Goes over the grids that exist, as a page without a grid cannot have an open editor. A null
// entry is skipped.
void TLogEditFrm::EndEdit()
{
    for (TDataGrid* g : std::as_const(m_grids))
        if (g)
            g->commitOpenEdit();
}

// Ignored while a document is being loaded, when changes come from the program and not from the
// user. The first real change also ends the tab's reusable state, and clearing the mark does not
// bring that back.
void TLogEditFrm::SetModified(bool value)
{
    if (m_loading)
        return;
    m_modified = value;
    if (value)
        m_reusable = false;
    UpdateCaptionAndMenus();
}

// Brings what depends on the document's name and state up to date: the status panel, the menus,
// and the tab of the main window when the editor sits in one. It needs the status panels and the
// tabs, so the constructor calls it last.
void TLogEditFrm::UpdateCaptionAndMenus()
{
    m_modifiedPanel->setText(m_modified ? QStringLiteral("MODIFIED") : QString());
    m_tabs->setUsesScrollButtons(gLogSettings.ScrollTabs);
    if (QAction* a = Action(QStringLiteral("ScrollingTabs1")))
        a->setChecked(gLogSettings.ScrollTabs);
    updateMenuStates();
    if (QTabWidget* host = hostTabs()) {
        const int i = host->indexOf(this);
        host->setTabText(i, TabCaption());
        host->setTabToolTip(i, m_fileName);
    }
    emit captionChanged(TabCaption());
}

// Enables the commands by the type of the current page: 21 is SETUP, 1 the edit-texts, 28 the
// notes. It touches the enabled state only, while hiding entries is left to gridMenuPopup.
void TLogEditFrm::updateMenuStates()
{
    const int t = CurrentPageType();
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    if (QMenu* m = Menu(QStringLiteral("Math")))
        m->setEnabled(t != 1 && t != 28);
    enable("Statistics1", t != 1 && t != 21 && t != 28);
    const bool tools = t == 8 || t == 9 || t == 17 || t == 18;
    enable("Resample1", tools);
    enable("Filter1", tools);
    enable("Smooth1", tools);
    if (QMenu* m = Menu(QStringLiteral("Rows")))
        m->setEnabled(t != 1 && t != 21);
    enable("MathColumn1", t != 1);
    enable("EditEntityName1", t != 17 && t != 18 && t != 21);
    enable("DeleteDataPage1", t != 21);
    enable("DeleteEditText1", t == 1);
    enable("EditGroupName1", t == 1);
    enable("DeleteNote1", t == 28);
    enable("AppendRows1", t != 21 && t != 1);
    static const int intervalTypes[] = {5, 6, 9, 10, 12, 15, 16, 18, 23};
    static const int depthTypes[] = {7, 8, 11, 13, 17, 24, 26, 32};
    enable("FillIntervalColumn1", std::find(std::begin(intervalTypes), std::end(intervalTypes), t) != std::end(intervalTypes));
    enable("FillDepthColumn1", std::find(std::begin(depthTypes), std::end(depthTypes), t) != std::end(depthTypes));
    enable("EditPercentageHeaders1", t == 12);
    enable("EditMultiColumnHeaders1", t == 17 || t == 18 || t == 24);
    const int idx = m_tabs ? m_tabs->currentIndex() : 0;
    const int last = m_tabs ? m_tabs->count() - 1 : 0;
    // Places beside SETUP cannot be traded with it. With SETUP, A and B the last index is 2: A at
    // 1 can only go right, B at 2 only left. With one page beside SETUP there is nowhere to go and
    // both commands are off.
    const bool noMove = t == 21 || last <= 1;
    enable("MoveLeft1", !noMove && idx > 1);
    enable("MoveRight1", !noMove && idx < last);
}

void TLogEditFrm::gridMenuPopup(const QPoint& pos)
{
    updateMenuStates();
    const int t = CurrentPageType();
    auto show = [this](const char* name, bool on) {
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setVisible(on);
    };
    show("AddanEditText1", t == 1);
    show("Note1", t == 28);
    show("DeleteNote1", t == 28);
    show("DeleteEditText1", t == 1);
    show("EditGroupName1", t == 1);
    show("EditEntityName1", t != 17 && t != 18 && t != 21 && t != 24);
    show("DeleteDataPage1", t != 21);
    // The call returns when the menu has closed. The entries hidden for this page type are then
    // shown again, as the Data menu holds the same actions and would lack them too.
    m_gridMenu->exec(pos);
    for (const char* n : {"AddanEditText1", "Note1", "DeleteNote1", "DeleteEditText1", "EditGroupName1", "EditEntityName1",
                          "DeleteDataPage1"})
        show(n, true);
}

void TLogEditFrm::TabPCChange()
{
    // Asking for the current grid is what builds it when a tab is shown for the first time. The
    // focus goes to it, so keys work without a click.
    TDataGrid* g = CurrentGrid();
    if (g) {
        if (gLogSettings.ResetGridPosition)
            g->setCurrentCell(1, g->page()->FixedCols);
        g->setFocus();
        m_rowPanel->setText(QStringLiteral("Row = %1").arg(g->currentPageRow()));
    }
    pointKeywordPicker();
    UpdateCaptionAndMenus();
}

// Receives a keyword from the picker. Mode 1 writes column 2 and moves on: to column 3, or on a
// page of fewer than 4 columns to the next row, stopping at the last. Mode 2 writes column 4 and
// stays. It answers true even when there is no grid to write to.
bool TLogEditFrm::keywordTarget(const QString& keyword, int mode)
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return true;
    const int row = g->currentPageRow();
    TDataPage* p = g->page();
    if (mode == 1) {
        p->SetCell(row, 2, SingleLineCellText(keyword));
        g->pageModel()->cellChanged(row, 2);
        if (p->ColCount() < 4) {
            if (row < p->RowCount() - 1)
                g->setCurrentCell(row + 1, 2);
        } else {
            g->setCurrentCell(row, 3);
        }
    } else if (mode == 2) {
        p->SetCell(row, 4, SingleLineCellText(keyword));
        g->pageModel()->cellChanged(row, 4);
    }
    SetModified(true);
    g->setFocus();
    return true;
}

// Points the picker at the column the current page type takes keywords in, and closes it on other
// pages. The target holds this editor's address, so TabClosed and the destructor have to clear it.
void TLogEditFrm::pointKeywordPicker()
{
    if (!gKeySelectFrm)
        return;
    const int t = CurrentPageType();
    auto target = [this](const QString& k, int mode) { return keywordTarget(k, mode); };
    if (t == 5 || t == 10 || t == 27)
        gKeySelectFrm->SetTarget(target, 1);
    else if (t == 16)
        gKeySelectFrm->SetTarget(target, 2);
    else if (gKeySelectFrm->isVisible())
        gKeySelectFrm->close();
}

// ------------------------------------------------------------ files

bool TLogEditFrm::LoadDataFile(const QString& fileName, bool blankSeparated, std::vector<TPassedLine>* passed)
{
    // Emptied before anything can fail, so after a refused file the caller does not see lines of
    // an earlier one.
    if (passed)
        passed->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A file ending in "~da" is a backup. Its folder is not remembered, and the document later
    // takes only the bare name: "well.~da" becomes "well". Having no full path, it cannot be
    // written over by Save, which asks for a place instead.
    const bool backup = QFileInfo(fileName).suffix().compare(QLatin1String("~da"), Qt::CaseInsensitive) == 0;
    if (!backup)
        gLogSettings.FilesLastFolder = QFileInfo(fileName).absolutePath();
    EndEdit();
    // The file is read into a document of its own; the open one, its pages
    // on the tabs, its name and its modified mark stay until the file has
    // been read whole, so a refused file costs nothing.
    TDataDocument read;
    read.Metrics = m_doc.Metrics;
    TDataFileReadResult result;
    try {
        result = ReadDataFile(read, fileName, blankSeparated);
    } catch (const std::exception& e) {
        // The wait cursor is a stack in Qt, so each way out has to take off the one put on above.
        // It goes before the warning, so the message box does not show the wait cursor.
        QApplication::restoreOverrideCursor();
        HideStatus();
        ShowWarningBox(QString::fromStdString(e.what()) + QStringLiteral(" - opening '") + fileName + QLatin1Char('\''));
        return false;
    }
    m_loading = true;
    // The grids go before their pages do.
    dropPageTabs();
    // The old pages move into the local document and are destroyed when this method ends. By then
    // the grids that showed them are gone.
    m_doc.Swap(read);
    // The wrap mode is chosen from the new comments before the box gets the text, so a very long
    // word is not first laid out in the slow mode.
    fitCommentWrap();
    m_comments->setPlainText(m_doc.Comments.join(QLatin1Char('\n')));
    m_loading = false;
    rebuildTabs();
#ifdef __GLIBC__
    // The file's text is gone once its cells are stored: give the memory back.
    malloc_trim(0);
#endif
    QApplication::restoreOverrideCursor();
    HideStatus();
    if (result.informationLost)
        WarnNamingItems(QStringLiteral("Corvane was unable to load some of the information from your data file.\r\n"
                                       "If you save your file this information will be lost:"),
                        result.errorLines);
    if (passed)
        *passed = result.passedLines;
    if (backup) {
        m_fileName = QFileInfo(fileName).completeBaseName();
    } else {
        m_fileName = QFileInfo(fileName).absoluteFilePath();
        MainWindowServices().AddToHistory(m_fileName);
    }
    // Set directly, since the document now equals its file and the menus are updated once, just
    // below.
    m_modified = false;
    m_reusable = false;
    m_tabs->setCurrentIndex(0);
    UpdateCaptionAndMenus();
    return true;
}

bool TLogEditFrm::SaveDataFile(const QString& fileName, bool dateStamp)
{
    EndEdit();
    return WriteDataFile(m_doc, fileName, dateStamp);
}

// Finds another editor of the program that holds the same file, or null. Canonical paths are
// compared, so a link and its target count as one file. A file that does not exist yet cannot be
// held by anyone.
TLogEditFrm* TLogEditFrm::OtherEditorOf(const QString& fileName) const
{
    const QFileInfo wanted(fileName);
    if (!wanted.exists())
        return nullptr;
    const QString path = wanted.canonicalFilePath();
    for (QWidget* w : QApplication::allWidgets()) {
        auto* ed = qobject_cast<TLogEditFrm*>(w);
        // Only a document read from or saved as a file names one.
        if (!ed || ed == this || !QFileInfo(ed->m_fileName).isAbsolute())
            continue;
        const QFileInfo held(ed->m_fileName);
        if (held.exists() && held.canonicalFilePath() == path)
            return ed;
    }
    return nullptr;
}

void TLogEditFrm::Open1Click()
{
    // File > Open of the data editor's tab is the program's Open: designs,
    // data files and compiled logs, with the design preview.
    if (m_hostOpen) {
        m_hostOpen->trigger();
        return;
    }
    const QString file = AskFileName(QStringLiteral("Open"), gLogSettings.FilesLastFolder,
                                     QStringLiteral("Data Files (*.dat);;Space Delimited Data (*.dat);;All Files (*)"), false);
    if (file.isEmpty())
        return;
    // A file another tab holds is not read a second time: two editors of
    // one file would overwrite each other's saves. Its tab comes forward.
    if (TLogEditFrm* holder = OtherEditorOf(file)) {
        if (QTabWidget* host = holder->hostTabs())
            host->setCurrentWidget(holder);
        return;
    }
    // A reusable tab, an untouched new template, takes the file itself. Otherwise the hook opens
    // it elsewhere, and only without a hook does this tab ask about its changes and load the file
    // over its document.
    if (!m_reusable && DataFileOpener()) {
        DataFileOpener()(file, false);
        return;
    }
    // The document shown is discarded only once the file has taken its place.
    programend::DiscardRound round;
    if (!m_reusable && !CanCloseTab())
        return;
    if (LoadDataFile(file, false))
        round.GoesThrough();
    TabPCChange();
}

void TLogEditFrm::Save1Click()
{
    // Only a file this document was read from or saved as is written without
    // asking: a document named by an import (a borehole's name) is no file,
    // even when a file of that name lies in the current folder.
    if (m_fileName != QLatin1String("Untitled") && QFileInfo(m_fileName).isAbsolute() && QFileInfo::exists(m_fileName)) {
        // A failed save leaves the modified mark on. CanCloseTab reads that mark to decide whether
        // the tab may close.
        if (SaveDataFile(m_fileName, true)) {
            m_modified = false;
            UpdateCaptionAndMenus();
        }
        return;
    }
    SaveAs1Click();
}

void TLogEditFrm::SaveAs1Click()
{
    QString start = m_fileName == QLatin1String("Untitled") ? QString() : m_fileName;
    // Recovered work starts in the folder the user last took files from,
    // never in the recovery folder, else in the documents folder.
    if (m_recovered.Held() && !QFileInfo(m_fileName).isAbsolute())
        start = m_recovered.SaveProposal(gLogSettings.FilesLastFolder);
    QString file = AskFileName(QStringLiteral("Save As"), start,
                               QStringLiteral("Data Files (*.dat);;Space Delimited Data (*.dat);;All Files (*)"), true,
                               false);
    if (file.isEmpty())
        return;
    const QString suffix = QFileInfo(file).suffix();
    // The name gets its final form before the tests that follow, so they look at the file really
    // written. "well" becomes "well.dat", "well.DAT" passes as it is, and "well.txt" is asked
    // about with No as the default answer.
    if (suffix.isEmpty()) {
        file += QStringLiteral(".dat");
    } else if (suffix.compare(QLatin1String("dat"), Qt::CaseInsensitive) != 0) {
        plat::Message m;
        m.kind = plat::MessageKind::Warning;
        m.text = file + QStringLiteral(" has an invalid file extension.\r\n\r\nDo you want to save anyway?");
        m.buttons = plat::ansYes | plat::ansNo;
        m.defaultAnswer = plat::ansNo;
        if (plat::CurrentResponder().ask(m) != plat::ansYes)
            return;
    }
    // The file of another tab is not written over: that editor's next Save
    // would undo this one.
    if (OtherEditorOf(file)) {
        ShowWarning(file + QStringLiteral(" is open in another data editor tab.\r\n\r\n"
                                          "Close it there, or save this document under another name."));
        return;
    }
    // Asked once the name is settled (with its extension) and known to be
    // no other tab's file; a hook standing in for the dialog answers it.
    if (!DataEditorDialogHooks().fileName && !ConfirmReplaceFile(file))
        return;
    if (SaveDataFile(file, true)) {
        m_fileName = QFileInfo(file).absoluteFilePath();
        MainWindowServices().AddToHistory(m_fileName);
        m_modified = false;
        // The work is safe under its name: the recovery copy goes.
        m_recovered.Release();
        UpdateCaptionAndMenus();
        MainWindowServices().FolderEdChange();
    }
}

void TLogEditFrm::Exit1Click()
{
    // Two ways of asking for the same thing: the editor's own signal, and the close request of the
    // page control, as if the tab's close button had been pressed. The editor does not close
    // itself.
    emit closeRequested();
    // The main window closes its tab on the page control's close request.
    if (QTabWidget* host = hostTabs())
        emit host->tabCloseRequested(host->indexOf(this));
}

// ------------------------------------------------------------ templates

bool TLogEditFrm::BuildTemplateFromDesign(const QString& designFile)
{
    if (designFile.trimmed().isEmpty()) {
        // No design is current (the remembered one and the shipped one were
        // both refused): there is nothing to build the tables from.
        ShowWarningBox(QStringLiteral("No design is current: open or create a log design first, then build the data "
                                      "template from it."));
        return false;
    }
    // The extension is compared in capitals, so "ldf" and "LDF" both pass.
    const QString ext = QFileInfo(designFile).suffix().toUpper();
    if (ext != QLatin1String("LDFX") && ext != QLatin1String("LDF")) {
        ShowWarningBox(QLatin1Char('"') + QFileInfo(designFile).suffix() + QStringLiteral("\" is not a valid Cordraft extension."));
        return false;
    }
    StatusMessage(QStringLiteral("Opening ") + designFile + QStringLiteral(" ..."));
    std::unique_ptr<TBaseList> design;
    QString loadError;
    // A failed load may come as a null design, with or without a text, or as an exception. The
    // handler turns the exception into a text, so one test below serves the three cases.
    try {
        design = LoadDesignList(designFile, &loadError);
    } catch (const std::exception& e) {
        loadError = QString::fromStdString(e.what());
    }
    if (!design) {
        HideStatus();
        ShowWarningBox(loadError.isEmpty() ? QStringLiteral("Unable to read [") + designFile + QStringLiteral("].") : loadError);
        return false;
    }
    StatusMessage(QStringLiteral("Creating tables..."));
    QStringList lith, curves, intervals;
    // An element whose SCALE is 2 also gets a page of type 34 under the same name, unless the
    // document has one.
    auto scaleTable = [this](const TldBase* e) {
        if (e->FieldValue(u"SCALE").value<int>() == 2 && !m_doc.HasDataEntity(e->entityName(), 34))
            CreateDataPage(34, e->entityName());
    };
    for (const TldBase* e : design->items()) {
        const int type = e->type();
        const QString name = e->entityName();
        // Elements without a name, or with a page already there, are passed over, so running this
        // on a filled document adds what it lacks and keeps the rest. Types 8 and 24 go on to
        // tests of their own: a type 8 element may still need its scale table, and one of type 24
        // goes by the names of its curves.
        if (type != 8 && type != 24 && (name.isEmpty() || m_doc.HasDataEntity(name, type)))
            continue;
        switch (type) {
        case 1:
            // Name and text travel as one string with a line break between them. A note's text has
            // its own line breaks encoded first, so that the first break still marks the end of
            // the name.
            AddEditText(name + QLatin1Char('\n') + e->FieldValue(u"TEXT").toString(), e->FieldValue(u"GROUP").toString());
            break;
        case 28:
            AddNote(name + QLatin1Char('\n') + EncodeLineBreaks(e->FieldValue(u"TEXT").toString()));
            break;
        case 5:
            AddUniqueName(name, lith);
            if (e->FieldValue(u"PROFILE").toBool() && !e->FieldValue(u"PROFILENAME").toString().isEmpty())
                AddUniqueName(e->FieldValue(u"PROFILENAME").toString(), curves);
            break;
        case 6:
            AddUniqueName(name, lith);
            break;
        case 7:
            if (const int style = e->FieldValue(u"STYLE").value<int>(); style >= 2 && style <= 4)
                CreateDataPage(7, name);
            break;
        case 8:
            if (name.isEmpty())
                break;
            // An element with TRUEDEPTH set gets a page of type 7 at once. The others are only
            // noted in the list of curves, together with the profile names taken from type 5.
            if (e->FieldValue(u"TRUEDEPTH").toBool())
                CreateDataPage(7, name);
            else if (!m_doc.HasDataEntity(name, 8))
                AddUniqueName(name, curves);
            scaleTable(e);
            break;
        case 9:
        case 22:
        case 33:
            AddUniqueName(name, intervals);
            if (type == 9)
                scaleTable(e);
            break;
        case 10: case 11: case 12: case 13: case 15: case 16: case 23: case 26: case 32:
            CreateDataPage(type, name);
            break;
        case 24: {
            const QStringList names = e->CurveNames();
            // At least two names are needed, and the first stands for the page when looking for an
            // existing one. The page is created under both names, joined by a TAB.
            if (names.size() >= 2 && !m_doc.HasDataEntity(names[0], 24)) {
                TDataPage* p = CreateDataPage(24, names[0] + QLatin1Char('\t') + names[1]);
                if (p)
                    p->Hint = QStringLiteral("Multi-Curve: \r\n") + names[0] + QStringLiteral("\r\n") + names[1];
            }
            break;
        }
        default:
            break;
        }
    }
    gLogSettings.FilesFormat = designFile;
    // The design's page becomes the page of the settings, for the status bar
    // and the next compile.
    {
        TXLDFHeader header;
        QString headerFile = designFile;
        bool haveHeader = false;
        try {
            // The template is built by now, so a header that cannot be read costs only the page
            // settings, which then keep their old values, and a warning.
            haveHeader = ReadDesignHeader(headerFile, header);
        } catch (const std::exception& e) {
            ShowWarningBox(QString::fromStdString(e.what()));
        }
        if (haveHeader) {
            gLogSettings.PageWidth = header.pageWidth;
            gLogSettings.PageHeight = header.pageHeight;
            gLogSettings.PageOrientation = header.orientation;
        }
    }
    StatusMessage(QStringLiteral("   Processing lists..."));
    // The collected names become pages after the loop, which places their tabs behind the pages
    // made directly: first the curves, then the intervals, then the names gathered in the lith
    // list.
    for (const QString& c : curves)
        CreateDataPage(8, c);
    for (const QString& i : intervals)
        CreateDataPage(9, i);
    for (const QString& l : lith)
        CreateDataPage(5, l);
    SetModified(true);
    HideStatus();
    m_tabs->setCurrentIndex(m_tabs->count() > 1 ? 1 : 0);
    TabPCChange();
    return true;
}

bool TLogEditFrm::NewFromDesignTemplate()
{
    // Refused designs end here with the message already shown, and the document's name and state
    // stay as they were.
    if (!BuildTemplateFromDesign(gLogSettings.FilesFormat))
        return false;
    m_fileName = QStringLiteral("Untitled");
    m_tabs->setCurrentIndex(0);
    // With CompilePositiveDepth on, the stored depths change their sign on the way into SETUP: a
    // stored -100 is shown as 100. With it off they are copied as they are.
    const double sign = gLogSettings.CompilePositiveDepth ? -1.0 : 1.0;
    TDataPage* setup = m_doc.Setup();
    setup->SetCell(1, 0, FloatToSignificantText(gLogSettings.CompileTopDepth * sign));
    setup->SetCell(1, 1, FloatToSignificantText(gLogSettings.CompileBottomDepth * sign));
    for (int c = 2; c < 5; ++c)
        setup->SetCell(1, c, QStringLiteral("0"));
    refreshGrid(setup);
    GridOf(setup)->setCurrentCell(1, 0);
    // Building the template has marked the document modified, so the mark is taken back after the
    // last change. Reusable then lets the next opened file take this tab, and it lasts until the
    // first real edit.
    m_modified = false;
    m_reusable = true;
    UpdateCaptionAndMenus();
    return true;
}

void TLogEditFrm::UpdateDataTabs()
{
    if (DesignSavePrompt())
        DesignSavePrompt()();
    BuildTemplateFromDesign(gLogSettings.FilesFormat);
}

// ------------------------------------------------------------ cells

QString TLogEditFrm::SelectionText() const
{
    const TDataGrid* g = CurrentGrid();
    if (!g)
        return {};
    const QItemSelection sel = g->selectionModel()->selection();
    // Without a selection the current cell's text is taken. Otherwise the first range is enough,
    // because the grid allows only one contiguous block. A block of two by two gives "a", TAB,
    // "b", CR LF, "c", TAB, "d" with no line end after the last row.
    if (sel.isEmpty()) {
        const QModelIndex i = g->currentIndex();
        return i.isValid() ? g->page()->Cell(i.row() + 1, i.column()) : QString();
    }
    const QItemSelectionRange r = sel.first();
    QStringList rows;
    for (int row = r.top(); row <= r.bottom(); ++row) {
        QStringList cells;
        for (int col = r.left(); col <= r.right(); ++col)
            cells.append(g->page()->Cell(row + 1, col));
        rows.append(cells.join(QLatin1Char('\t')));
    }
    return rows.join(QStringLiteral("\r\n"));
}

void TLogEditFrm::Copy1Click()
{
    // The focus decides what is copied: the comment box, then any line edit, which includes an
    // open cell editor, and only then the grid's selection.
    if (m_comments->hasFocus()) {
        m_comments->copy();
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        line->copy();
        return;
    }
    if (!OpenClipboardWithRetry())
        return;
    QApplication::clipboard()->setText(SelectionText());
}

namespace {

// The editor keeps no undo: every command that removes what the user
// entered (a data page, an edit-text or a note, the contents of cells) asks
// here first, naming what goes, and No keeps it all. The rows' Delete asks
// through its own dialog, which names the rows and has Cancel; Cut keeps
// what it takes on the clipboard.
bool AskBeforeDeleting(const QString& what)
{
    return ShowNotifier(nkConfirmation, QStringLiteral("Do you really want to delete ") + what + QLatin1Char('?'));
}

// Empties the selected cells that hold something, after the question when
// `ask`.
void ClearSelectedCells(TLogEditFrm& editor, bool ask)
{
    TDataGrid* g = editor.CurrentGrid();
    if (!g)
        return;
    // The cells that really hold something are gathered first, leaving out the fixed columns. The
    // question can then name the true number, and an empty selection neither asks nor marks the
    // document modified.
    const QModelIndexList sel = g->selectionModel()->selectedIndexes();
    QModelIndexList filled;
    for (const QModelIndex& i : sel)
        if (i.column() >= g->page()->FixedCols && !g->page()->Cell(i.row() + 1, i.column()).isEmpty())
            filled << i;
    if (filled.isEmpty())
        return;
    if (ask && !AskBeforeDeleting(filled.size() == 1 ? QStringLiteral("the contents of the cell")
                                                     : QStringLiteral("the contents of %1 cells").arg(filled.size())))
        return;
    for (const QModelIndex& i : filled)
        g->page()->SetCell(i.row() + 1, i.column(), QString());
    g->pageModel()->reload();
    editor.SetModified(true);
}

} // namespace

void TLogEditFrm::DeleteSelectedCells()
{
    ClearSelectedCells(*this, true);
}

void TLogEditFrm::Cut1Click()
{
    if (m_comments->hasFocus()) {
        m_comments->cut();
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        line->cut();
        return;
    }
    // The text is read before the cells are emptied. Clearing reloads the model, which loses the
    // current cell, so that is kept and set again afterwards. Fixed columns are copied but not
    // emptied.
    const QString text = SelectionText();
    TDataGrid* g = CurrentGrid();
    const QModelIndex cur = g ? g->currentIndex() : QModelIndex();
    ClearSelectedCells(*this, false);
    if (g && cur.isValid())
        g->setCurrentIndex(cur);
    QApplication::clipboard()->setText(text);
}

// One value pasted onto several selected cells fills each of them. In other cases the text is
// spread from the current cell, TAB going one column right and a line end one row down. Texts are
// cut to the column's limit.
void TLogEditFrm::PasteText(const QString& text)
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return;
    TDataPage* p = g->page();
    const QModelIndexList sel = g->selectionModel()->selectedIndexes();
    // A block of rows may come with CR LF, LF (the Linux clipboard) or CR
    // line ends.
    const bool multi = text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\r')) ||
                       text.contains(QLatin1Char('\n'));
    if (sel.size() > 1 && !multi) {
        const QString cell = SingleLineCellText(text);
        for (const QModelIndex& i : sel)
            p->SetCell(i.row() + 1, i.column(), cell.left(CellLengthLimit(p->Type, i.column())));
    } else {
        const int startRow = g->currentPageRow();
        const int startCol = g->currentColumn();
        const bool fixedSize = p->Role == TPageRole::Setup || p->Role == TPageRole::DefaultEditText;
        if (!fixedSize) {
            // The rows the text needs, checked before the grid grows.
            qsizetype lines = 1;
            // Counts a CR LF pair once, at its LF, and does not look at the last character, so a
            // line end closing the text adds no row. "a", CR LF, "b", CR LF gives 2 lines;
            // starting in row 1 that needs 1 + 2 + 1 = 4 rows with the header. Doubles keep the
            // sum from overflowing.
            for (qsizetype i = 0; i + 1 < text.size(); ++i)
                if (text[i] == QLatin1Char('\n') || (text[i] == QLatin1Char('\r') && text[i + 1] != QLatin1Char('\n')))
                    ++lines;
            const double needed = double(startRow) + double(lines) + 1;
            if (needed > double(p->RowCount()) && !ConfirmRowCount(needed))
                return;
        }
        int row = startRow, col = startCol;
        QString cell;
        bool warned = false;
        auto store = [&] {
            if (row >= p->RowCount() && !fixedSize) {
                // Rows are added 50 at a time, so a long paste does not resize the page for each
                // line.
                while (row >= p->RowCount())
                    p->SetRowCount(p->RowCount() + 50);
            }
            const int limit = CellLengthLimit(p->Type, col);
            // Descriptions are refused whole and not cut, and the cell keeps what it had. The
            // warning comes once per paste, however many are too long. In the other columns the
            // text is cut to the limit without a message.
            if (cell.size() > limit && limit == kMaxDescriptionLength) {
                // A description longer than the editor takes is refused.
                if (!warned)
                    ShowWarning(DescriptionTooLongMessage());
                warned = true;
            } else {
                p->SetCell(row, col, SingleLineCellText(cell.left(limit)));
            }
            cell.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\t')) {
                // A TAB just before the line end ends the row.
                if (i + 1 < text.size() && (text[i + 1] == QLatin1Char('\r') || text[i + 1] == QLatin1Char('\n')))
                    continue;
                store();
                ++col;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                store();
                if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                    ++i;
                ++row;
                col = startCol;
                // A line end that closes the text stops here. Going on would store an empty cell
                // over the first column of the row below.
                if (i + 1 >= text.size())
                    break;
            } else {
                cell += c;
            }
            // The last cell has no TAB or line end after it, so it is stored here. A text ending
            // in a TAB needs nothing more, as that TAB has stored its cell already.
            if (i + 1 == text.size() && c != QLatin1Char('\t'))
                store();
        }
    }
    refreshGrid(p);
    SetModified(true);
}

void TLogEditFrm::Paste1Click()
{
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty()) {
        ShowWarning(QStringLiteral("There is no copyable text in the clipboard."));
        return;
    }
    if (m_comments->hasFocus()) {
        m_comments->paste();
        return;
    }
    // A single value goes into the line edit that has the focus. Text with a TAB or a line end is
    // meant for the grid, even while a cell editor is open.
    if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        line && !text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\r')) &&
        !text.contains(QLatin1Char('\n'))) {
        line->paste();
        SetModified(true);
        return;
    }
    // The cell editor is closed before the paste. Left open, it would later write its old text
    // over the cell just pasted.
    EndEdit();
    PasteText(text);
}

void TLogEditFrm::SelectAll1Click()
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return;
    TDataPage* p = g->page();
    const int lastRow = p->LastUsedRow();
    if (lastRow < 1)
        return;
    int lastCol = -1;
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 0; c < p->ColCount(); ++c)
            if (!p->Cell(r, c).isEmpty())
                lastCol = std::max(lastCol, c);
    lastCol = std::max(lastCol, p->ColCount() - 1);
    // The selection runs from the first column that is not fixed to the last, down to the last
    // used row. The 1 is taken off because the model's rows start at 0 where the page's start at
    // 1. A page with nothing in it selects nothing.
    const QItemSelection s(g->model()->index(0, p->FixedCols), g->model()->index(lastRow - 1, lastCol));
    g->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
}

void TLogEditFrm::StartCellEdit()
{
    TDataGrid* g = CurrentGrid();
    // Fixed columns are not for typing. The selection is reduced to the one cell, so it shows what
    // is being edited.
    if (!g || g->currentColumn() < g->page()->FixedCols)
        return;
    g->selectionModel()->select(g->currentIndex(), QItemSelectionModel::ClearAndSelect);
    g->edit(g->currentIndex());
}

// Opens the dialog that fits the cell, chosen by the grid's prefix or the page's role and the
// column; a cell without one gets the in-cell editor. It is reached by double click, Enter and, in
// some columns, by typing. A cancelled dialog leaves the cell alone.
void TLogEditFrm::EditCellByDialog()
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return;
    TDataPage* p = g->page();
    const int row = g->currentPageRow();
    const int col = g->currentColumn();
    const QString prefix = prefixOf(p);
    const QString cell = p->Cell(row, col);
    // What a dialog gives goes into the cell by the single-line rule, as
    // typed text does: a "^" typed into the Description Editor must not end
    // the description in the saved file.
    auto set = [&](const QString& text) {
        p->SetCell(row, col, SingleLineCellText(text));
        g->pageModel()->cellChanged(row, col);
        SetModified(true);
    };
    if (prefix == QLatin1String("SYM") && col == 2) {
        QString file = gLogSettings.FilesVectorSymbols;
        QString reference = cell;
        // File and reference are handed over as copies and taken back only on OK, so a cancelled
        // choice does not switch the library the other cells are drawn from.
        if (SelectSymbol(file, reference, true, false)) {
            gLogSettings.FilesVectorSymbols = file;
            set(reference);
        }
        if (gRasterSymbols)
            gLogSettings.FilesRasterSymbols = gRasterSymbols->FileName();
    } else if (prefix == QLatin1String("BMP") && col == 4) {
        const QString file = AskFileName(QStringLiteral("Open Picture"), cell,
                                         QStringLiteral("All Raster Images (*.bmp *.jpg *.jpeg *.tif *.tiff *.png *.emf *.wmf *.tga *.pcx);;"
                                                        "Bitmap (*.bmp);;JPEG (*.jpeg *.jpg);;Metafiles (*.wmf *.emf);;ZSoft PCX (*.pcx);;"
                                                        "PNG (*.png);;Targa (*.tga);;Tiff (*.tiff *.tif);;All Files (*)"),
                                         false);
        if (!file.isEmpty())
            CalibrateBitmapRow(row, file);
    } else if (prefix == QLatin1String("WCN") && col == 4) {
        // The keyword arrives later through keywordTarget, not as a result here. The mode has to
        // fit the cell: 2 writes column 4, the column tested above, and 1 in the next branch
        // writes column 2.
        if (TKeySelectFrm* k = CreateKeySelectForm())
            k->PutKeyword(cell, [this](const QString& kw, int mode) { return keywordTarget(kw, mode); }, 2);
    } else if ((prefix == QLatin1String("INB") || prefix == QLatin1String("FIL") || prefix == QLatin1String("LTH")) && col == 2) {
        if (TKeySelectFrm* k = CreateKeySelectForm())
            k->PutKeyword(cell, [this](const QString& kw, int mode) { return keywordTarget(kw, mode); }, 1);
    } else if (prefix == QLatin1String("LTH") && col == 3) {
        QString text = cell;
        if (FormatLineSpec(text))
            set(text);
    } else if ((prefix == QLatin1String("LTH") && col == 4) || (p->Role == TPageRole::Notes && col == 1) ||
               (prefix == QLatin1String("TXT") && col == 1)) {
        QString text = cell;
        if (EditDescription(text))
            set(text);
    } else if ((p->Role == TPageRole::DefaultEditText || p->Role == TPageRole::EditTextGroup || p->Role == TPageRole::Notes) &&
               col == 0) {
        // The entity name is changed through "Edit Entity Name".
    } else if (prefix == QLatin1String("TAD") && col == 3) {
        int v = 0;
        // A cell that holds no number starts the dialog at black.
        const bool ok = TryTextToInt(cell, v);
        const QColor start = ok ? QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF) : QColor(Qt::black);
        const QColor c = AskColor(start, this);
        // Packs the colour in the order paint reads it: red 255, green 128 and blue 0 give 255 +
        // 128 * 256 = 33023. An invalid colour means that the dialog was cancelled.
        if (c.isValid())
            set(QString::number(c.red() | (c.green() << 8) | (c.blue() << 16)));
    } else {
        StartCellEdit();
    }
    UpdateCaptionAndMenus();
}

void TLogEditFrm::CalibrateBitmapRow(int row, const QString& file)
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return;
    TDataPage* p = g->page();
    // A depth cell that is empty or holds no number starts the calibrator at 0.
    auto number = [p, row](int col) {
        double v = 0;
        return ReadNumberCell(p->Cell(row, col), v) ? v : 0.0;
    };
    double top = number(0);
    double base = number(1);
    int baseRow = 0;
    int topRow = 0;
    bool read = false;
    // Two results have to be told apart. A picture that was read but not calibrated still puts its
    // file name into the row, while the depths and picture rows in columns 0 to 3 are written only
    // after a completed calibration.
    const bool calibrated = ExecuteLogCalibrator(file, top, base, 50, 16, baseRow, topRow, &read);
    // A picture that cannot be read leaves the row as it was (the message
    // named the file).
    if (!read)
        return;
    auto set = [&](int col, const QString& text) {
        p->SetCell(row, col, text);
        g->pageModel()->cellChanged(row, col);
    };
    set(4, file);
    if (calibrated) {
        set(0, plat::FloatToText(top));
        set(1, plat::FloatToText(base));
        set(2, QString::number(topRow));
        set(3, QString::number(baseRow));
    }
    SetModified(true);
}

// ------------------------------------------------------------ rows

void TLogEditFrm::AppendRows1Click()
{
    TDataGrid* g = CurrentGrid();
    if (!g || CurrentPageType() == 21)
        return;
    int row = g->currentPageRow(), count = 100;
    // The row count is confirmed as a double, before the rows are made, so a huge number typed by
    // the user cannot overflow the sum. The row asked for plays no part when appending.
    if (!ExecuteRowsDialog(rdAppend, row, count) || !ConfirmRowCount(double(g->page()->RowCount()) + count))
        return;
    g->page()->SetRowCount(g->page()->RowCount() + count);
    refreshGrid(g->page());
    SetModified(true);
}

void TLogEditFrm::Insert1Click()
{
    TDataGrid* g = CurrentGrid();
    const int t = CurrentPageType();
    if (!g || t == 1 || t == 21)
        return;
    int row = g->currentPageRow(), count = 1;
    if (!ExecuteRowsDialog(rdInsert, row, count) || !ConfirmRowCount(double(g->page()->RowCount()) + count))
        return;
    // Never before row 1, which keeps the headers in row 0 in place. A row at the page's count
    // puts the new rows at the end.
    g->page()->InsertRows(std::clamp(row, 1, g->page()->RowCount()), count);
    refreshGrid(g->page());
    SetModified(true);
}

void TLogEditFrm::Delete1Click()
{
    TDataGrid* g = CurrentGrid();
    const int t = CurrentPageType();
    if (!g || t == 1 || t == 21)
        return;
    const QModelIndexList sel = g->selectionModel()->selectedIndexes();
    int top = g->currentPageRow(), bottom = top;
    // The dialog is offered the rows from the first to the last selected one: rows 3 to 5 give row
    // 3 and count 3. Without a selection it is the current row alone.
    for (const QModelIndex& i : sel) {
        top = std::min(top, i.row() + 1);
        bottom = std::max(bottom, i.row() + 1);
    }
    int row = top, count = bottom - top + 1;
    if (!ExecuteRowsDialog(rdDelete, row, count))
        return;
    // The row count stays: the rows below move up and empty rows fill the end.
    TDataPage* p = g->page();
    const int rows = p->RowCount();
    p->RemoveRows(row, count);
    p->SetRowCount(rows);
    refreshGrid(p);
    SetModified(true);
}

void TLogEditFrm::Goto1Click()
{
    TDataGrid* g = CurrentGrid();
    const int t = CurrentPageType();
    if (!g || t == 1 || t == 21)
        return;
    int row = g->currentPageRow(), count = 1;
    if (!ExecuteRowsDialog(rdGoTo, row, count))
        return;
    // A row beyond the end goes to the last row, and one below 1 to the first.
    row = std::min(row, g->page()->RowCount() - 1);
    if (row <= 0)
        row = 1;
    g->setCurrentCell(row, g->currentColumn());
}

// Fills column 0 with depths from start to end, beginning at the current row. For intervals column
// 1 gets the next depth, so each row ends where the following one begins. The proposed range is
// that of SETUP, with 100 or -100 as its end when the base depth cannot be read.
void TLogEditFrm::fillColumn(bool interval)
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return;
    const bool positive = gLogSettings.CompilePositiveDepth;
    double start = m_doc.SetupValue(0);
    double end = 0;
    double v = 0;
    if (ReadNumberCell(m_doc.Setup()->Cell(1, 1), v))
        end = v;
    else
        end = positive ? 100 : -100;
    double step = 0;
    int decimals = 0;
    if (!ExecuteFillDialog(start, end, step, interval ? QStringLiteral("Interval") : QStringLiteral("Depth"), decimals, this))
        return;
    TDataPage* p = g->page();
    const int first = g->currentPageRow();
    const double q = std::fabs(start - end) / step;
    // The rows the fill needs, checked before any is made.
    if (!ConfirmRowCount(double(first) + std::ceil(q - 1e-7) + 1))
        return;
    // The number of steps is rounded up, except for a remainder that is only rounding error. From
    // 0 to 100 by 30 gives 3.33 and so 4 steps, the last depth being 120. For 0.3 by 0.1 the
    // division gives just under 3, the cast 2, and the remainder lifts it to 3.
    int n = int(q);
    if (q - n > 1e-7)
        ++n;
    // The loop below subtracts the step, so turning its sign makes positive depths grow downwards:
    // 0, 10, 20. Without the turn they fall: 0, -10, -20. The setting decides the direction, not
    // the order of start and end.
    if (positive)
        step = -step;
    if (p->RowCount() < first + n + 1)
        p->SetRowCount(first + n + 1);
    double value = start;
    for (int i = 0; i <= n; ++i) {
        // The numbers are made with a point and then given the user's decimal separator, the form
        // in which the user types them.
        const QChar dec = plat::UserLocale::current().decimalSeparator;
        p->SetCell(first + i, 0, QString::number(value, 'f', decimals).replace(QLatin1Char('.'), dec));
        if (interval)
            p->SetCell(first + i, 1, QString::number(value - step, 'f', decimals).replace(QLatin1Char('.'), dec));
        value -= step;
    }
    refreshGrid(p);
    SetModified(true);
}

void TLogEditFrm::FillDepthColumn1Click() { fillColumn(false); }
void TLogEditFrm::FillIntervalColumn1Click() { fillColumn(true); }

void TLogEditFrm::EditPercentageHeaders1Click()
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return;
    if (gKeySelectFrm)
        gKeySelectFrm->close();
    TDataPage* p = g->page();
    QStringList names;
    // The first two columns are not percentages, so the names start at column 2, and the new
    // column count is the number of names plus 2. The names live in the page's header row, row 0.
    for (int c = 2; c < p->ColCount(); ++c)
        names.append(p->Cell(0, c));
    if (!ExecutePercentHeadersDialog(names))
        return;
    p->SetColCount(int(names.size()) + 2);
    for (int i = 0; i < names.size(); ++i)
        p->SetCell(0, i + 2, names[i]);
    refreshGrid(p);
    SetModified(true);
}

// ------------------------------------------------------------ pages

void TLogEditFrm::InsertANewpage(int type, const QString& kindWord)
{
    EndEdit();
    // These kinds have no entity name of their own to ask for. The page is made first and its
    // column headers are asked for right after; cancelling that dialog leaves the page in place.
    if (type == 17 || type == 18 || type == 24) {
        TDataPage* page = CreateDataPage(type, kindWord);
        if (page)
            EditMultiColumnHeaders1Click();
        return;
    }
    QStringList groups;
    const QStringList names = GetDesignEntityNames(gLogSettings.FilesFormat, type, &groups);
    QString name = kindWord, group;
    if (!ExecuteEntityNameDialog(name, group, names, QStringLiteral("New %1 Name").arg(kindWord), &groups))
        return;
    // An existing page of that name is shown instead of a second one.
    if (TDataPage* existing = m_doc.FindDataPage(type, name)) {
        ActivatePage(existing);
        ShowWarning(QStringLiteral("A data entity already named [") + existing->Caption + QStringLiteral("] already exists."));
        return;
    }
    CreateDataPage(type, name);
}

void TLogEditFrm::AddanEditText1Click()
{
    QStringList groups;
    const QStringList names = GetDesignEntityNames(gLogSettings.FilesFormat, 1, &groups);
    QString group;
    if (TDataGrid* g = CurrentGrid()) {
        // The group is the second part of the grid's name when that has at least three parts:
        // "A_B_C" proposes "B". Other pages propose no group.
        const QStringList parts = g->page()->GridName.split(QLatin1Char('_'));
        if (parts.size() > 2)
            group = parts[1];
    }
    QString name;
    if (!ExecuteEntityNameDialog(name, group, names, QStringLiteral("EDIT-TEXT: Entity Name"), &groups))
        return;
    AddEditText(name + QLatin1Char('\n'), group);
    SetModified(true);
}

void TLogEditFrm::Note1Click()
{
    QStringList groups;
    const QStringList names = GetDesignEntityNames(gLogSettings.FilesFormat, 28, &groups);
    QString name, group;
    if (!ExecuteEntityNameDialog(name, group, names, QStringLiteral("NOTE-TEXT: Entity Name"), nullptr))
        return;
    AddNote(name + QLatin1Char('\n'));
    SetModified(true);
}

void TLogEditFrm::EditEntityNameClick()
{
    TDataGrid* g = CurrentGrid();
    const int t = CurrentPageType();
    if (!g || t == 21 || t == 17 || t == 18)
        return;
    TDataPage* p = g->page();
    const QStringList names = GetDesignEntityNames(gLogSettings.FilesFormat, t);
    QString group;
    // Edit-texts and notes share a page, one per row, so their name is the cell in column 0 of the
    // current row. On other pages the name belongs to the page and stands in its caption.
    if (t == 1 || t == 28) {
        const int row = g->currentPageRow();
        QString name = p->Cell(row, 0);
        if (!ExecuteEntityNameDialog(name, group, names,
                                     t == 1 ? QStringLiteral("EDIT-TEXT: Entity Name") : QStringLiteral("NOTE: Entity Name"),
                                     nullptr))
            return;
        p->SetCell(row, 0, name);
        g->pageModel()->cellChanged(row, 0);
    } else {
        const QString cap = p->Caption;
        // Only what follows the colon is edited: "Curve: GR" renamed to "SP" becomes "Curve: SP".
        // A caption without a colon is replaced whole, and the trim takes off the blank put before
        // the name. The hint follows the same rule, but without a blank after its colon.
        const qsizetype colon = cap.indexOf(QLatin1Char(':'));
        const QString prefix = colon >= 0 ? cap.left(colon + 1) : QString();
        QString name = (colon >= 0 ? cap.mid(colon + 1) : cap).trimmed();
        if (!ExecuteEntityNameDialog(name, group, names, QStringLiteral("Edit the Entity Name"), nullptr))
            return;
        m_doc.SetPageCaption(p, (prefix + QLatin1Char(' ') + name).trimmed());
        const qsizetype hc = p->Hint.indexOf(QLatin1Char(':'));
        p->Hint = (hc >= 0 ? p->Hint.left(hc + 1) : QString()) + name;
        refreshGrid(p);
    }
    SetModified(true);
}

void TLogEditFrm::EditGroupName1Click()
{
    TDataPage* p = CurrentPage();
    if (!p || p->Type != 1)
        return;
    QString value = p->Caption;
    if (!AskInputText(QStringLiteral("Edit Group Name"), QStringLiteral("Enter a new name"), value, HelpTopic(78)))
        return;
    m_doc.SetPageCaption(p, value);
    // The tab is set directly, as the grid's content does not change with the group's name.
    m_tabs->setTabText(m_tabs->currentIndex(), value);
    SetModified(true);
}

void TLogEditFrm::DeleteCurrPage()
{
    EndEdit();
    TDataPage* p = CurrentPage();
    if (!p || p->Role == TPageRole::Setup)
        return;
    const QString caption = m_tabs->tabText(m_tabs->currentIndex());
    if (!AskBeforeDeleting(QStringLiteral("the [") + caption + QStringLiteral("] spreadsheet and data")))
        return;
    const int i = m_doc.IndexOf(p);
    // Tabs and pages do not match until both removals are done, so the tab change handler must not
    // run in between. It is called by hand once the signals are back.
    QSignalBlocker block(m_tabs);
    // Another tab is made current before the removal: the one to the left, or the last one when
    // the page is the first after SETUP.
    m_tabs->setCurrentIndex(i > 1 ? i - 1 : m_tabs->count() - 1);
    QWidget* w = m_tabs->widget(i);
    m_tabs->removeTab(i);
    m_grids.remove(p);
    m_gridHolders.remove(p);
    // The grid goes before RemovePage, since it points at the page. Its entries in both maps are
    // gone by then, as the page's address must not be looked up any more.
    delete w;
    m_doc.RemovePage(p);
    block.unblock();
    TabPCChange();
    SetModified(true);
}

void TLogEditFrm::DeleteEditText2Click()
{
    EndEdit();
    TDataGrid* g = CurrentGrid();
    const int t = CurrentPageType();
    if (!g || (t != 1 && t != 28))
        return;
    TDataPage* p = g->page();
    // A count of 2 is the header and a single row. Deleting that row would leave an empty page, so
    // the whole page goes instead, with the question DeleteCurrPage asks.
    if (p->RowCount() == 2) {
        DeleteCurrPage();
        return;
    }
    const int row = std::clamp(g->currentPageRow(), 1, p->RowCount() - 1);
    if (!AskBeforeDeleting((t == 1 ? QStringLiteral("the edit-text [") : QStringLiteral("the note [")) +
                           p->Cell(row, 0) + QLatin1Char(']')))
        return;
    p->RemoveRows(row, 1);
    refreshGrid(p);
    SetModified(true);
}

void TLogEditFrm::EditMultiColumnHeaders1Click()
{
    TDataGrid* g = CurrentGrid();
    const TDataPage* cp = CurrentPage();
    if (!g || !cp)
        return;
    const int t = cp->Type;
    if (t != 17 && t != 18 && t != 24)
        return;
    TDataPage* p = g->page();
    const QStringList design = GetDesignEntityNames(gLogSettings.FilesFormat, t == 18 ? 9 : 8);
    if (!ExecuteMultiColumnDialog(*p, t, design))
        return;
    // The tab's hint lists the headers again. Pages of type 18 have two depth columns before the
    // data and start at column 2, the others start at column 1.
    if (t == 18) {
        p->Hint = QStringLiteral("Multi-Interval-Data\r\nBargraph/Text: ");
        for (int c = 2; c < p->ColCount(); ++c)
            p->Hint += QStringLiteral("\r\n") + p->Cell(0, c);
    } else {
        p->Hint = QStringLiteral("Multi-Curve: ");
        for (int c = 1; c < p->ColCount(); ++c)
            p->Hint += QStringLiteral("\r\n") + p->Cell(0, c);
    }
    refreshGrid(p);
    SetModified(true);
}

void TLogEditFrm::moveCurrentPage(int delta)
{
    const int i = m_tabs->currentIndex();
    const int to = i + delta;
    // Neither SETUP nor the place before it can be part of a move, and the target must be an
    // existing tab. Outside that range nothing happens.
    if (i < 1 || to < 1 || to >= m_tabs->count())
        return;
    m_tabs->moveTab(i, to); // the tab-moved handler keeps the document in step
    m_tabs->setCurrentIndex(to);
    UpdateCaptionAndMenus();
}

void TLogEditFrm::MoveLeft1Click() { moveCurrentPage(-1); }
void TLogEditFrm::MoveRight1Click() { moveCurrentPage(1); }

void TLogEditFrm::ScrollingTabs1Click()
{
    gLogSettings.ScrollTabs = !gLogSettings.ScrollTabs;
    UpdateCaptionAndMenus();
}

// ------------------------------------------------------------ compile

void TLogEditFrm::showFailingCell(int pageIndex, int row, int col)
{
    // Used after a failed compile to bring the page and cell at fault to the front. The row is at
    // least 1, as the header row has no cell in the view.
    const TDataPage* p = m_doc.Page(pageIndex);
    if (!p)
        return;
    ActivatePage(p);
    if (TDataGrid* g = GridOf(p)) {
        g->setCurrentCell(std::max(1, row), col);
        g->setFocus();
    }
}

void TLogEditFrm::Compile1Click()
{
    if (DesignSavePrompt())
        DesignSavePrompt()();
    CompileData(true);
}

// Compiles the document into a temporary log and shows it in a new viewer. The steps depend on
// each other: SETUP goes into the settings, the dialogs may change these, and only then are the
// depths read back for the store.
void TLogEditFrm::CompileData(bool askInterval)
{
    EndEdit();
    TSetupValues v = ApplySetupToSettings(m_doc);
    // The interval and the log settings may change in the depth dialog.
    const TCompileDialogs& dialogs = CompileDialogs();
    if (askInterval && dialogs.interval) {
        if (!dialogs.interval(hcCompileInterval))
            return;
        if (dialogs.designChosen)
            dialogs.designChosen();
    }
    // Asks for the options until the design file exists, since the user may choose a missing one
    // again. Cancelling, or having no options dialog, ends the compile.
    while (!QFileInfo::exists(gLogSettings.FilesFormat)) {
        ShowWarningBox(QStringLiteral("Could not find default design format file."));
        if (!dialogs.options || !dialogs.options(0))
            return;
        if (dialogs.designChosen)
            dialogs.designChosen();
    }
    v.top = gLogSettings.CompileTopDepth;
    v.bottom = gLogSettings.CompileBottomDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Takes the wait cursor off on whichever of the many returns is used, and after an exception.
    struct CursorGuard {
        ~CursorGuard() { QApplication::restoreOverrideCursor(); }
    } guard;
    QString out;
    QString unread; // the values left out of the log, named once it shows
    // A storage failure (temporary files, a full disk) is reported; the
    // document and its edits stay as they are.
    try {
        TBinaryData store(false, v.top, v.bottom, v.elevation, v.easting, v.northing);
        // The folder of the data file, against which the store can resolve file names found in the
        // data. An untitled document has none.
        const QString base =
            m_fileName == QLatin1String("Untitled") ? QString() : QFileInfo(m_fileName).absolutePath();
        const TStoreFillResult fill = FillStoreFromDocument(store, m_doc, base);
        if (!fill.ok) {
            HideStatus();
            // Page 0 is SETUP and is not jumped to. Error code 40 shows no message box here, the
            // others do.
            if (fill.pageIndex > 0)
                showFailingCell(fill.pageIndex, fill.row, fill.col);
            if (fill.errorCode != 40)
                ShowWarningBox(CompileErrorText(fill.errorCode));
            return;
        }
        out = MakeTempFileName();
        // A compile that fails or is cancelled leaves no half-written file behind.
        if (!CompileToQntFile(store, out)) {
            QFile::remove(out);
            return;
        }
        unread = store.UnreadValuesMessage(m_fileName);
    } catch (const std::exception& e) {
        HideStatus();
        // The name is still empty when the failure came before the file was named, and then there
        // is nothing to remove.
        if (!out.isEmpty())
            QFile::remove(out);
        ShowWarningBox(QString::fromStdString(e.what()) + QStringLiteral(" - compiling [") + m_fileName +
                  QStringLiteral("]"));
        return;
    }
    // Without a viewer to own it the compiled log is not kept.
    TCorscopeFrm* viewer = MainWindowServices().NewCorscope(true) ? MainWindowServices().ActiveViewer() : nullptr;
    if (!viewer) {
        QFile::remove(out);
        return;
    }
    m_lastCompiled = out;
    // From here on the file belongs to the viewer, which is told that it is temporary and unsaved.
    // The returns above have to remove it themselves.
    TCorscopeFrm::MarkTemporaryLog(out);
    viewer->FileName = out;
    viewer->Saved = false;
    // The log lives in the System folder until it is saved: a print to a
    // file goes beside the data file under its name.
    if (!m_fileName.isEmpty() && QFileInfo(m_fileName).isAbsolute())
        viewer->PdfFileName = QFileInfo(m_fileName).absolutePath() + QLatin1Char('/') +
                              QFileInfo(m_fileName).completeBaseName() + QStringLiteral(".pdf");
    // The order matters: the log is opened first, then the canvas made, the pages counted and the
    // current one drawn. The message about values left out follows last, so the user sees the log
    // it speaks of.
    viewer->OpenLog();
    viewer->CreateCanvas(false, false);
    viewer->CountPages();
    viewer->PlotPage();
    if (!unread.isEmpty())
        ShowWarningBox(unread);
}

void TLogEditFrm::BatchCompile1Click()
{
    // The batch dialog comes in through a hook. Without one the user is told so, and a cancelled
    // dialog runs nothing.
    if (!BatchDialogRunner()) {
        notAvailable(QStringLiteral("The batch list dialog"));
        return;
    }
    std::vector<TBatchRow> rows;
    if (!BatchDialogRunner()(rows))
        return;
    RunBatchCompile(rows);
}

// ------------------------------------------------------------ reports

void TLogEditFrm::ShowDiffs1Click()
{
    if (DesignSavePrompt())
        DesignSavePrompt()();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList report = CheckDataAgainstDesign(m_doc, gLogSettings.FilesFormat);
    QApplication::restoreOverrideCursor();
    if (report.isEmpty())
        ShowInfo(QStringLiteral("The Data and Cordraft match."));
    else
        ShowStringListView(report);
}

void TLogEditFrm::Statistics1Click()
{
    TDataGrid* g = CurrentGrid();
    if (!g)
        return;
    WriteColumnStatistics(*g->page(), g->currentColumn());
}

void TLogEditFrm::Print1Click()
{
    // Text still in an open cell editor is not in the document yet, and the print is made from the
    // document.
    EndEdit();
    PrintDataDocument(m_doc, this, nullptr, m_fileName);
}

void TLogEditFrm::PrinterFont1Click()
{
    // Without stored values the dialog starts at Courier New, 10 points. The settings change only
    // on OK.
    QFont start(gLogSettings.PointerFontName.isEmpty() ? QStringLiteral("Courier New") : gLogSettings.PointerFontName,
                gLogSettings.PointerFontSize > 0 ? gLogSettings.PointerFontSize : 10);
    QFont f = start;
    if (AskFont(f, this)) {
        gLogSettings.PointerFontName = f.family();
        gLogSettings.PointerFontSize = f.pointSize();
    }
}

// ------------------------------------------------------------ registration

std::function<void()>& DesignSavePrompt()
{
    static std::function<void()> prompt;
    return prompt;
}

void RegisterDataEditorForms()
{
    // Makes the editor known to the rest of the program: the factory for its tabs, the keyword
    // editor's runner and the keyword picker. The runner gives back an empty text when its dialog
    // is not accepted.
    SetTabFormFactory(TTabKind::DataEditor, [](QWidget* parent) -> TTabForm* { return new TLogEditFrm(parent); });
    KeywordEditorRunner() = [](const QString& add) {
        TKeyEditDlg dlg;
        if (!add.isEmpty())
            dlg.AddKeyword(add);
        return ExecModal(dlg) == QDialog::Accepted ? dlg.SelectedKeyword() : QString();
    };
    // The picker is created here, hidden, so that pointKeywordPicker finds it and can set its
    // target before it has ever been shown.
    CreateKeySelectForm()->hide();
    // The picker has no owner window: it goes when the program's loop ends.
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { delete gKeySelectFrm; });
}

// Tells whether a line holds more than `limit` characters in a row without white space. The count
// starts again at each space and on each line: with a limit of 5, "abcde" is fine and "abcdef" is
// too long. It stops at the first such run.
bool HasLongUnbrokenRun(const QStringList& lines, int limit)
{
    for (const QString& line : lines) {
        int run = 0;
        for (const QChar c : line) {
            run = c.isSpace() ? 0 : run + 1;
            if (run > limit)
                return true;
        }
    }
    return false;
}

void TLogEditFrm::fitCommentWrap()
{
    // Laying out a word of hundreds of kilobytes at word boundaries takes the
    // text box minutes; such a comment wraps anywhere instead. The text
    // itself is kept as it is.
    const QTextOption::WrapMode mode = HasLongUnbrokenRun(m_doc.Comments, kLongCommentWord)
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    // Setting the mode makes the box lay its text out again, and this runs at each change of the
    // comments, so an unchanged mode is left alone.
    if (m_comments->wordWrapMode() != mode)
        m_comments->setWordWrapMode(mode);
}
