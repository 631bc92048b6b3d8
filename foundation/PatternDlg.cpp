/*
 * Shows a pattern library as a grid in which the user picks a pattern and sets its density, line
 * width and colours, with commands to open, save, import, edit and index the library. m_number
 * holds the choice counted from 1, while the grid counts from 0. After construction the library
 * changes through OpenLibrary(), which sets m_fileName, m_open and the title and repaints; while
 * m_open is false nothing is drawn and editing, copying and importing do nothing. A recovered
 * library stays in m_recovered until it is saved or let go, which OpenClick() and done() settle
 * before they leave it.
 */
#include "foundation/PatternDlg.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "foundation/ImportPatternsFrm.h"
#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/RecordLibraryFile.h"
#include "foundation/PatIndexFrm.h"
#include "foundation/PatternEditorForm.h"
#include "foundation/Settings.h"
#include "foundation/ui/ColorButton.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kPatternFilter = QStringLiteral("Pattern File (*.pat);;All Files (*)");

} // namespace

TPatternDlg::TPatternDlg(const QString& fileName, bool noCancel, QWidget* parent)
    : QDialog(parent), m_fileName(fileName)
{
    setObjectName(QStringLiteral("PatternDlg"));
    SetDialogHelp(this, nullptr, HelpTopic(7032));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);
    Grid = new TLibraryGrid(50, kMaxPatternIndex);
    Grid->setObjectName(QStringLiteral("Grid"));
    body->addWidget(LibraryScrollArea(Grid), 1);
    auto* side = new QVBoxLayout;
    body->addLayout(side);
    // Adds a titled box to the side column and returns its form layout, so that each field below
    // only has to add its row.
    auto group = [side](const QString& title) {
        auto* g = new QGroupBox(title);
        auto* f = new QFormLayout(g);
        side->addWidget(g);
        return f;
    };
    PatternNumber = new QLabel;
    PatternNumber->setObjectName(QStringLiteral("PatternNumber"));
    group(QStringLiteral("Pattern #"))->addRow(PatternNumber);
    DensityEd = new TRealSpinBox;
    DensityEd->setObjectName(QStringLiteral("DensityEd"));
    DensityEd->setRange(0.01, 9.0);
    DensityEd->setSingleStep(0.25);
    DensityEd->setDecimals(2);
    DensityEd->setValue(3.0);
    group(QStringLiteral("Density"))->addRow(DensityEd);
    LineWidthEd = new TIntSpinBox;
    LineWidthEd->setObjectName(QStringLiteral("LineWidthEd"));
    LineWidthEd->setRange(1, 10);
    group(QStringLiteral("Line Width"))->addRow(LineWidthEd);
    QFormLayout* colors = group(QStringLiteral("Colors"));
    ForegroundColor = new TColorBtn;
    ForegroundColor->setObjectName(QStringLiteral("ForegroundColor"));
    ForegroundColor->setColor(plat::clBlack);
    BackgroundColor = new TColorBtn;
    BackgroundColor->setObjectName(QStringLiteral("BackgroundColor"));
    BackgroundColor->setColor(plat::clWhite);
    colors->addRow(QStringLiteral("Fore"), ForegroundColor);
    colors->addRow(QStringLiteral("Back"), BackgroundColor);
    PreviewImage = new TPreviewImage;
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    PreviewImage->setFixedSize(120, 90);
    group(QStringLiteral("Preview"))->addRow(PreviewImage);
    side->addStretch();
    // The number of the cell under the mouse.
    auto* hover = new QLabel;
    hover->setObjectName(QStringLiteral("Panel2"));
    hover->setFrameShape(QFrame::StyledPanel);
    side->addWidget(hover);
    // Both widths are read each time the grid asks, so the column count follows a resized dialog.
    Grid->ColumnRule = [this](int width) { return GridColumns(width, this->width()); };
    // The index counts from 0 and the label from 1; an index past the last entry shows the last
    // number.
    Grid->OnHover = [hover](int index) { hover->setText(QString::number(std::min(index + 1, kMaxPatternIndex))); };

    // The library commands.
    auto* tools = new QHBoxLayout;
    top->addLayout(tools);
    auto* editBtn = new QPushButton(QStringLiteral("&Edit"));
    editBtn->setObjectName(QStringLiteral("EditBtn"));
    auto* fileBtn = new QPushButton(QStringLiteral("&File"));
    fileBtn->setObjectName(QStringLiteral("FileBtn"));
    auto* indexBtn = new QPushButton(QStringLiteral("Create &Printable Index"));
    indexBtn->setObjectName(QStringLiteral("IndexButton"));
    for (QPushButton* b : {editBtn, fileBtn, indexBtn}) {
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addStretch();
    FileMenu = new QMenu(this);
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FileMenu->addAction(QStringLiteral("&Open"), this, &TPatternDlg::OpenClick);
    FileMenu->addAction(QStringLiteral("&Save"), this, &TPatternDlg::SaveClick);
    FileMenu->addAction(QStringLiteral("Save &As"), this, &TPatternDlg::SaveAsClick);
    FileMenu->addAction(QStringLiteral("&Import Patterns..."), this, &TPatternDlg::ImportClick);
    PopupMenuBelow(fileBtn, FileMenu);
    connect(editBtn, &QPushButton::clicked, this, &TPatternDlg::EditClick);
    connect(indexBtn, &QPushButton::clicked, this, &TPatternDlg::IndexClick);

    tools->addWidget(LibraryOkCancel(this, noCancel));

    // Cells use a fixed white and black fill with density 3.0, not the fields at the side, so a
    // change of those fields needs only the preview redrawn.
    Grid->OnDrawCell = [this](plat::Canvas& canvas, const plat::Rect& cell, int index, bool selected) {
        if (!m_open)
            return;
        DrawGuarded([&] {
            DrawPatternFile(m_fileName, canvas, MakePatternFill(index + 1, plat::clWhite, plat::clBlack, 3.0, 0),
                            cell.left, cell.top, cell.right, cell.bottom, true, true);
        });
        // The mark is drawn after the pattern so that it lies on top. Its radius is a tenth of the
        // cell's width: 5 pixels in a cell 50 wide.
        if (selected) {
            const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
            const int r = cell.width() / 10;
            canvas.setPen(plat::Pen{plat::psSolid, 1, 0x0000FF});
            canvas.setBrush(plat::Brush::solid(0x0000FF));
            canvas.ellipse(cx - r, cy - r, cx + r, cy + r);
        }
    };
    // The path for a choice made in the grid; SelectNumber() is the one for a choice made by code.
    Grid->OnSelect = [this](int index) {
        m_number = std::min(index + 1, kMaxPatternIndex);
        PatternNumber->setText(QString::number(m_number));
        PreviewImage->Redraw();
    };
    // Fill() is read at each drawing, so the preview shows the current fields as long as every
    // change of them asks for a redraw, which the connections below do.
    PreviewImage->OnDraw = [this](plat::Canvas& canvas, const plat::Rect& clip) {
        if (m_open)
            DrawGuarded([&] {
                DrawPatternFile(m_fileName, canvas, Fill(), clip.left, clip.top, clip.right, clip.bottom, true, true);
            });
    };
    auto redraw = [this] { PreviewImage->Redraw(); };
    connect(DensityEd, &QDoubleSpinBox::valueChanged, this, redraw);
    connect(LineWidthEd, &QSpinBox::valueChanged, this, redraw);
    ForegroundColor->OnChange = redraw;
    BackgroundColor->OnChange = redraw;

    SelectNumber(1);
    // A missing file does not stop the dialog: it opens with m_open false, and the user can still
    // open another library from the menu.
    if (QFileInfo(m_fileName).isFile()) {
        m_open = true;
        setWindowTitle(QStringLiteral("Select Pattern - ") + m_fileName);
    } else {
        setWindowTitle(QStringLiteral("Select Pattern"));
        ShowWarningBox(QStringLiteral("Pattern File [%1] is missing.").arg(m_fileName));
    }
    resize(660, 460);
}

// Columns are counted at 51 pixels each, then one is dropped if they would not fit the form at 50
// each plus 10. A grid of 520 gives 10 columns; in a form of 500 their 510 pixels are too wide, so
// 9 remain. A grid narrower than one cell still gets one column.
int TPatternDlg::GridColumns(int gridWidth, int formWidth)
{
    int columns = gridWidth / 51;
    if (columns * 50 + 10 > formWidth)
        --columns;
    return std::max(1, columns);
}

int TPatternDlg::GridRows(int columns)
{
    columns = std::max(1, columns);
    // Rounds up so that a partly filled last row counts: 100 entries in 9 columns would give (100
    // + 8) / 9 = 12 rows. The bound above keeps the divisor from being 0.
    return (kMaxPatternIndex + columns - 1) / columns;
}

// Sets the label and the preview itself, so the result does not depend on whether setSelected()
// calls OnSelect. Numbers out of range go to the nearest end.
void TPatternDlg::SelectNumber(int number)
{
    m_number = std::clamp(number, 1, kMaxPatternIndex);
    Grid->setSelected(m_number - 1);
    PatternNumber->setText(QString::number(m_number));
    PreviewImage->Redraw();
}

void TPatternDlg::SetFill(const TPatternFill& fill)
{
    DensityEd->setValue(fill.density);
    // A fill may carry a pen width of 0, as the grid's own cells do, but the field starts at 1;
    // such a fill therefore comes back from Fill() with width 1.
    LineWidthEd->setValue(std::max(1, int(fill.penWidth)));
    ForegroundColor->setColor(fill.foreground);
    BackgroundColor->setColor(fill.background);
    // Numbers outside the library keep the first one.
    SelectNumber(fill.pattern >= 1 && fill.pattern <= kMaxPatternIndex ? fill.pattern : 1);
}

TPatternFill TPatternDlg::Fill() const
{
    return MakePatternFill(m_number, BackgroundColor->color(), ForegroundColor->color(), DensityEd->value(),
                           std::clamp(LineWidthEd->value(), 1, 10));
}

void TPatternDlg::Repaint()
{
    Grid->update();
    PreviewImage->Redraw();
}

// Tests only that the file exists; a caller with a file of unknown content checks its format
// first, as OpenClick() does.
void TPatternDlg::OpenLibrary(const QString& fileName)
{
    m_fileName = fileName;
    m_open = QFileInfo(fileName).isFile();
    // The recovered library's working file is shown by its title instead of its path. Once the
    // dialog moves to another file the names differ, and the path is shown even while the recovery
    // is still held.
    const bool recovered = m_recovered.Held() && fileName == m_recovered.WorkFile();
    setWindowTitle(QStringLiteral("Select Pattern - ") + (recovered ? m_recovered.Title() : m_fileName));
    Repaint();
}

bool TPatternDlg::TakeRecoveredLibrary(const QString& copy)
{
    QString why;
    if (!m_recovered.Take(copy, kPatternRecordSize, &why)) {
        ShowWarningBox(why);
        return false;
    }
    // Must follow Take(), since only then does OpenLibrary() recognise the working file and choose
    // the recovered title.
    OpenLibrary(m_recovered.WorkFile());
    // An end without the user keeps the library again, edits included.
    programend::SetWorkKeeper(this, [this](bool, QStringList& kept) {
        return m_recovered.Keep(QStringLiteral("Pat"), kept);
    });
    return true;
}

void TPatternDlg::EditClick()
{
    if (!m_open)
        return;
    // The editor's OK writes the library: say at once when it cannot.
    const QString problem = LibraryWriteProblem(m_fileName);
    if (!problem.isEmpty()) {
        ShowWarningBox(problem);
        return;
    }
    ShowPatternEditor(m_number, m_fileName, this);
    // Cells and preview are drawn from the library file, which the editor may have changed.
    Repaint();
}

void TPatternDlg::OpenClick()
{
    const QStringList files =
        LibraryWindowHooks().openFiles(this, QStringLiteral("Open a Pattern File"), kPatternFilter, m_fileName, false);
    if (files.isEmpty())
        return;
    const QString file = files.front();
    if (!QFileInfo(file).isFile()) {
        ShowWarningBox(QStringLiteral("Can't find the Pattern file [") + file + QStringLiteral("]"));
        return;
    }
    // A file that is no pattern library (another kind, cut short) is
    // refused before it becomes the dialog's library, which stays.
    if (QString why; CheckRecordLibrary(file, kPatternLibraryFormat, &why) < 0) {
        ShowWarningBox(why);
        return;
    }
    // A recovered library is saved or let go first; Cancel keeps it.
    if (!m_recovered.Settle(QStringLiteral("pattern library"), [this] { return saveAsChosen(); }))
        return;
    // Release() comes after the switch, so the dialog never refers to a working file that has been
    // let go. If the user chose to save in Settle(), saveAsChosen() has already opened the saved
    // copy, and the chosen file now replaces it.
    OpenLibrary(file);
    m_recovered.Release();
}

void TPatternDlg::SaveClick()
{
    // A recovered library has no file of its own yet.
    if (m_recovered.Held()) {
        saveAsChosen();
        return;
    }
    // Records are written as they are edited: the library is only read again.
    OpenLibrary(m_fileName);
}

void TPatternDlg::SaveAsClick()
{
    saveAsChosen();
}

// True only when the copy was written and the dialog has moved to it. Cancel and failure both give
// false, which IndexClick() takes as a reason to stop.
bool TPatternDlg::saveAsChosen()
{
    if (!m_open)
        return false;
    // A recovered library lives in a working file whose name is no use to the user, so a name is
    // proposed from the system library instead.
    const QString preset =
        m_recovered.Held() ? m_recovered.SaveProposal(gLogSettings.FilesVectorPatterns) : m_fileName;
    const QString file = LibraryWindowHooks().saveFile(this, QStringLiteral("Save Pattern File"), kPatternFilter,
                                                       QStringLiteral("pat"), preset);
    if (file.isEmpty())
        return false;
    // An empty text means success; on a problem the dialog stays with its present library and
    // keeps any recovery.
    const QString problem = CopyLibraryFile(m_fileName, file);
    if (!problem.isEmpty()) {
        ShowWarningBox(problem);
        return false;
    }
    OpenLibrary(file);
    // The library is safe under its name: a recovery copy it came from goes.
    m_recovered.Release();
    return true;
}

void TPatternDlg::ImportClick()
{
    if (!m_open)
        return;
    if (ShowImportPatterns(m_fileName, this))
        RepaintLibraryViews();
    // Runs even when nothing was imported, and so also brings m_open up to date with the file.
    OpenLibrary(m_fileName);
}

void TPatternDlg::IndexClick()
{
    if (plat::Ask(plat::MessageKind::Confirmation, QString(),
                  QStringLiteral("The preview function will save changes and make the current file the system "
                                 "pattern file.\r\nDo you want to continue?"),
                  plat::ansOk | plat::ansCancel, plat::ansOk) == plat::ansCancel)
        return;
    // The index makes the dialog's file the system pattern file: a
    // recovered library gets a file of its own first.
    if (m_recovered.Held() && !saveAsChosen())
        return;
    // As the question says: the index prints the system pattern file, which
    // the dialog's file now is.
    if (m_open)
        gLogSettings.FilesVectorPatterns = m_fileName;
    // The index dialog takes its library from gLogSettings and ignores the name passed here, so
    // the assignment above has to come first. With no library open, the setting keeps its value
    // and the index is made from that one.
    ShowPatternIndex(m_fileName, false, this);
}

// OK, Cancel and the close box all arrive here, so the checks cover each way of closing. Returning
// without calling QDialog::done() keeps the window open.
void TPatternDlg::done(int r)
{
    // OK needs a density from 0.1 to 10.
    if (r == QDialog::Accepted && (DensityEd->value() < 0.1 || DensityEd->value() > 10)) {
        // The field accepts values from 0.01, so 0.05 can be entered but not confirmed. The text
        // is selected for retyping; Cancel skips this test.
        QApplication::beep();
        DensityEd->selectAll();
        DensityEd->setFocus();
        return;
    }
    // A recovered library is saved or let go by the user's answer; Cancel
    // keeps the window open.
    if (!m_recovered.Settle(QStringLiteral("pattern library"), [this] { return saveAsChosen(); }))
        return;
    m_recovered.Release();
    QDialog::done(r);
}

// fileName changes only on OK: a library opened in the dialog and then cancelled is not reported
// to the caller.
bool ShowPatternLibrary(QString& fileName, bool noCancel, QWidget* parent)
{
    TPatternDlg dlg(fileName, noCancel, parent);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    fileName = dlg.FileName();
    return true;
}

void ShowRecoveredPatternLibrary(const QString& copy)
{
    TPatternDlg dlg(copy, false, QApplication::activeWindow());
    // The dialog is built on the copy and then moves to the working file; when the copy cannot be
    // taken, the warning has been shown and the window never opens.
    if (dlg.TakeRecoveredLibrary(copy))
        ExecModal(dlg);
}

// fill and fileName are both input and result, and keep their values on Cancel. The canvas may be
// null when only the choice is wanted; otherwise the chosen fill is drawn at once into the given
// rectangle, provided the library file exists.
bool SelectPattern(QString& fileName, TPatternFill& fill, plat::Canvas* canvas, int left, int top, int right,
                   int bottom)
{
    TPatternDlg dlg(fileName, false, QApplication::activeWindow());
    dlg.SetFill(fill);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    fill = dlg.Fill();
    fileName = dlg.FileName();
    if (canvas && QFileInfo(fileName).isFile())
        DrawGuarded([&] { DrawPatternFile(fileName, *canvas, fill, left, top, right, bottom, false, true); });
    return true;
}
