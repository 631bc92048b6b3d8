/*
 * Lets the user pick a symbol or a fill pattern from a library in a modal dialog. SelectSymbol and
 * SelectPattern run the two pickers and change the caller's reference or fill only after OK. Both
 * pickers are built from a scrolling grid, which draws and reports cells through callbacks, and a
 * preview that keeps its picture in an image. Cells count from 0 and library numbers from 1, so
 * the callbacks convert between them. Selecting a cell from code does not fire OnSelect, so the
 * constructors fill the labels themselves.
 */
#include "designer/LibraryPickers.h"

#include "designer/SetupDialog.h"
#include "foundation/Messages.h"
#include "foundation/RasterSymbols.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/Utils.h"
#include "platform/QPainterCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A directory of that name does not count as a file.
bool FileExists(const QString& file)
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// Draws with a library that may be damaged: a failure leaves the picture as
// it is (the library has already said why once).
template <class F>
void Guarded(F&& draw)
{
    // Whatever was drawn before the failure stays. Exceptions not derived from std::exception
    // still pass through.
    try {
        draw();
    } catch (const std::exception&) {
    }
}

// The scroll area takes ownership of the widget. Because the widget is resizable, a grid follows
// the viewport's width and refits its columns, while its minimum height brings up the vertical
// scroll bar.
QScrollArea* Scrolled(QWidget* w)
{
    auto* area = new QScrollArea;
    area->setWidget(w);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumSize(360, 220);
    return area;
}

} // namespace

// ---- preview ----

TPreviewImage::TPreviewImage(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(64, 64);
}

// Renders the picture into m_image through OnDraw; painting then just copies the image. Anything
// that changes what OnDraw would show must call this, since update() alone repeats the old
// picture.
void TPreviewImage::Redraw()
{
    // A widget without any size still gets a 1 by 1 image, so the canvas has something valid to
    // draw on.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    if (OnDraw) {
        plat::QPainterCanvas canvas(&m_image);
        OnDraw(canvas, plat::Rect{0, 0, m_image.width(), m_image.height()});
    }
    update();
}

void TPreviewImage::paintEvent(QPaintEvent*)
{
    // Catches a paint that arrives before the image has been made at the present size.
    if (m_image.size() != size())
        Redraw();
    QPainter(this).drawImage(0, 0, m_image);
}

void TPreviewImage::resizeEvent(QResizeEvent*)
{
    Redraw();
}

void TPreviewImage::mouseReleaseEvent(QMouseEvent* e)
{
    // Counts as a click only if the left button is released inside the widget, so dragging off the
    // picture cancels it.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
}

// ---- cell grid ----

TLibraryGrid::TLibraryGrid(int cellSize, int count, QWidget* parent)
    : QWidget(parent), m_cell(cellSize), m_count(count)
{
    // Without tracking, Qt sends move events only while a button is down, and OnHover would stay
    // silent.
    setMouseTracking(true);
    // One cell plus one pixel is the narrowest width at which columns() reaches 1 by division.
    setMinimumWidth(cellSize + 1);
    updateHeight();
}

// Fits the columns to the present width. With 34-pixel cells a width of 350 gives 350 / 35 = 10
// columns. The lower bound of 1 protects the divisions by columns() elsewhere.
int TLibraryGrid::columns() const
{
    return std::max(1, width() / (m_cell + 1));
}

QSize TLibraryGrid::sizeHint() const
{
    return QSize(10 * (m_cell + 1), 4 * m_cell);
}

// A selection beyond the new end is dropped without calling OnSelect, so an owner that tracks the
// selection must update itself.
void TLibraryGrid::setCount(int count)
{
    m_count = std::max(0, count);
    if (m_selected >= m_count)
        m_selected = -1;
    updateHeight();
    update();
}

void TLibraryGrid::updateHeight()
{
    // Rounds up to whole rows: 1000 cells in 10 columns need 1009 / 10 = 100 rows, or 3400 pixels
    // with 34-pixel cells. The result depends on the width, which is why resizeEvent computes it
    // again.
    const int rows = (m_count + columns() - 1) / columns();
    setMinimumHeight(std::max(1, rows) * m_cell);
}

void TLibraryGrid::resizeEvent(QResizeEvent*)
{
    updateHeight();
}

// Returns the cell at a point, or -1 when there is none there.
int TLibraryGrid::cellAt(const QPoint& p) const
{
    if (p.x() < 0 || p.y() < 0)
        return -1;
    // Cells are drawn m_cell apart, so a strip may remain to the right of the last column. At
    // width 350 with ten 34-pixel cells, x = 345 gives column 10 and is rejected; otherwise it
    // would count as the first cell of the next row.
    const int c = p.x() / m_cell;
    if (c >= columns())
        return -1;
    const int index = c + (p.y() / m_cell) * columns();
    return index < m_count ? index : -1;
}

// Selects a cell and scrolls it into view in the nearest enclosing scroll area. OnSelect is not
// called, which lets owners call this from their own change handlers.
void TLibraryGrid::setSelected(int index)
{
    // An index out of range keeps the old selection; passing -1 does not clear it.
    if (index < 0 || index >= m_count)
        return;
    m_selected = index;
    update();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const int c = columns();
            // Aims at the cell's centre with a margin of one cell. Index 25 with 10 columns and
            // 34-pixel cells is column 5, row 2, so the point is (187, 85).
            area->ensureVisible((index % c) * m_cell + m_cell / 2, (index / c) * m_cell + m_cell / 2, m_cell, m_cell);
            break;
        }
}

void TLibraryGrid::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::white);
    plat::QPainterCanvas canvas(&painter, plat::Size{width(), height()}, logicalDpiX(), logicalDpiY());
    const int c = columns();
    // Only the rows touched by the exposed area are drawn, so scrolling a long library does not
    // draw every symbol again.
    const int firstRow = e->rect().top() / m_cell;
    const int lastRow = e->rect().bottom() / m_cell;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < c; ++col) {
            const int index = col + row * c;
            // Indexes rise from left to right and downwards, so nothing is left to draw after the
            // first one past the end.
            if (index >= m_count)
                return;
            const plat::Rect cell{col * m_cell, row * m_cell, (col + 1) * m_cell, (row + 1) * m_cell};
            if (OnDrawCell)
                OnDrawCell(canvas, cell, index, index == m_selected);
        }
}

void TLibraryGrid::mousePressEvent(QMouseEvent* e)
{
    const int index = cellAt(e->position().toPoint());
    // A press on the selected cell is ignored, so OnSelect reports changes only.
    if (index < 0 || index == m_selected)
        return;
    // The selection is set before OnSelect runs, so the handler already finds the grid in its new
    // state.
    setSelected(index);
    if (OnSelect)
        OnSelect(index);
}

void TLibraryGrid::mouseMoveEvent(QMouseEvent* e)
{
    const int index = cellAt(e->position().toPoint());
    if (index >= 0 && OnHover)
        OnHover(index);
}

// ---- Select Symbol ----

namespace {

// Has one page for vector symbols and one for raster symbols. The page showing when the dialog
// closes decides which kind of reference is returned, whatever was picked on the other page.
class TSymbolPicker : public QDialog {
public:
    TSymbolPicker(const QString& vectorFile, const QString& reference, bool showColor, bool noCancel);
    QString Reference() const;

private:
    void UpdateCaption();
    // Relies on the Bitmap page being the second tab added.
    bool RasterPage() const { return m_pages->currentIndex() == 1; }

    QString m_vectorFile;
    bool m_vectorOpen = false;
    // Stays -1 until a reference or a click supplies a number.
    int m_number = -1; // the selected vector symbol
    QTabWidget* m_pages = nullptr;
    TLibraryGrid* m_grid = nullptr;
    TPreviewImage* m_preview = nullptr;
    QLabel* m_numberLbl = nullptr;
    TColorBtn* m_color = nullptr;
    QComboBox* m_names = nullptr;
    TLibraryGrid* m_thumbs = nullptr;
    TColorBtn* m_fg = nullptr;
    TColorBtn* m_bg = nullptr;
    QCheckBox* m_border = nullptr;
    TPreviewImage* m_pb = nullptr;
};

TSymbolPicker::TSymbolPicker(const QString& vectorFile, const QString& reference, bool showColor, bool noCancel)
    : m_vectorFile(vectorFile)
{
    setObjectName(QStringLiteral("SymbolDlg"));
    auto* top = new QVBoxLayout(this);
    m_pages = new QTabWidget;
    top->addWidget(m_pages);

    // Vector symbols: a grid of the library's numbers 1 to 1000.
    auto* vector = new QWidget;
    auto* vl = new QHBoxLayout(vector);
    m_grid = new TLibraryGrid(34, kMaxSymbolIndex);
    m_grid->setObjectName(QStringLiteral("Grid"));
    vl->addWidget(Scrolled(m_grid), 1);
    auto* side = new QFormLayout;
    vl->addLayout(side);
    m_preview = new TPreviewImage;
    m_preview->setObjectName(QStringLiteral("PreviewImage"));
    m_preview->setFixedSize(96, 96);
    side->addRow(m_preview);
    m_numberLbl = new QLabel;
    m_numberLbl->setObjectName(QStringLiteral("SymbolNumber"));
    m_numberLbl->setAlignment(Qt::AlignCenter);
    side->addRow(QStringLiteral("Symbol #"), m_numberLbl);
    auto* hover = new QLabel;
    hover->setObjectName(QStringLiteral("DefaultSymbol"));
    side->addRow(QString(), hover);
    m_color = new TColorBtn;
    m_color->setObjectName(QStringLiteral("SymbolColor"));
    auto* colorLbl = new QLabel(QStringLiteral("Color"));
    side->addRow(colorLbl, m_color);
    // Hiding the button does not drop its colour: the colour read from the reference still draws
    // the symbols and goes back into the result.
    m_color->setVisible(showColor);
    colorLbl->setVisible(showColor);
    m_pages->addTab(vector, QStringLiteral("Vector"));

    // Raster symbols: the thumbnails of the program's raster library.
    auto* raster = new QWidget;
    auto* rl = new QHBoxLayout(raster);
    m_thumbs = new TLibraryGrid(40, gRasterSymbols ? gRasterSymbols->Count() : 0);
    m_thumbs->setObjectName(QStringLiteral("SymImg"));
    rl->addWidget(Scrolled(m_thumbs), 1);
    auto* rside = new QFormLayout;
    rl->addLayout(rside);
    m_names = new QComboBox;
    m_names->setObjectName(QStringLiteral("SymNameCmb"));
    if (gRasterSymbols)
        for (int i = 0; i < gRasterSymbols->Count(); ++i)
            m_names->addItem(gRasterSymbols->Name(i));
    rside->addRow(m_names);
    m_pb = new TPreviewImage;
    m_pb->setObjectName(QStringLiteral("pb"));
    m_pb->setFixedSize(96, 96);
    rside->addRow(m_pb);
    m_fg = new TColorBtn;
    m_fg->setObjectName(QStringLiteral("BmpFGBtn"));
    m_bg = new TColorBtn;
    m_bg->setObjectName(QStringLiteral("BmpBGBtn"));
    m_bg->setColor(plat::clWhite);
    rside->addRow(QStringLiteral("Foreground"), m_fg);
    rside->addRow(QStringLiteral("Background"), m_bg);
    m_border = new QCheckBox(QStringLiteral("Border"));
    m_border->setObjectName(QStringLiteral("BorderCb"));
    rside->addRow(m_border);
    m_pages->addTab(raster, QStringLiteral("Bitmap"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setEnabled(!noCancel);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The reference decides the page and the selection.
    if (reference.startsWith(QLatin1String("B\\"))) {
        // The handlers are not connected yet, so the combo box and the thumbnails are set one by
        // one here. Without a raster library the index is -1, which leaves the combo box without a
        // current item and the grid without a selection.
        m_pages->setCurrentIndex(1);
        RasterSymbolRef ref;
        const int index = gRasterSymbols ? gRasterSymbols->ParseSymbolRef(reference, ref) : -1;
        m_names->setCurrentIndex(index);
        m_thumbs->setSelected(index);
        m_fg->setColor(ref.foreground);
        m_bg->setColor(ref.background);
        m_border->setChecked(ref.border);
    } else {
        m_pages->setCurrentIndex(0);
        plat::COLORREF color = 0;
        if (ParseSymbolRef(reference, m_number, color))
            m_color->setColor(color);
    }
    // A missing file is reported once, here. The dialog still opens, and the drawing callbacks
    // test m_vectorOpen and leave out the symbols.
    m_vectorOpen = FileExists(m_vectorFile);
    if (!m_vectorOpen)
        ShowError(QStringLiteral("Kelvane symbol file [%1] doesn't exist.").arg(m_vectorFile));
    // A number outside the library has no cell but still appears in the label. Symbol 12 selects
    // cell 11.
    if (m_number >= 1 && m_number <= kMaxSymbolIndex)
        m_grid->setSelected(m_number - 1);
    m_numberLbl->setText(QString::number(m_number));

    // The frame is drawn even when the file is missing, so the cells and the selection remain
    // visible.
    m_grid->OnDrawCell = [this](plat::Canvas& canvas, const plat::Rect& cell, int index, bool selected) {
        canvas.setPen(plat::Pen{plat::psSolid, 1, selected ? plat::COLORREF(0x0000FF) : plat::COLORREF(0xC0C0C0)});
        canvas.setBrush(plat::Brush::solid(plat::clWhite));
        canvas.rectangle(cell);
        if (m_vectorOpen)
            Guarded([&] {
                // The inset of 2 pixels on each side keeps the symbol off the frame, leaving 30 of
                // the 34 pixels.
                DrawSymbol(m_vectorFile, index + 1, m_color->color(), false, canvas, cell.left + 2, cell.top + 2,
                           cell.right - 2, cell.bottom - 2);
            });
    };
    m_grid->OnSelect = [this](int index) {
        m_number = index + 1;
        m_numberLbl->setText(QString::number(m_number));
        m_preview->Redraw();
    };
    m_grid->OnHover = [hover](int index) { hover->setText(QString::number(index + 1)); };
    m_preview->OnDraw = [this](plat::Canvas& canvas, const plat::Rect& clip) {
        if (m_vectorOpen)
            Guarded([&] {
                DrawSymbol(m_vectorFile, m_number, m_color->color(), false, canvas, clip.left, clip.top, clip.right,
                           clip.bottom);
            });
    };
    // Both the grid and the preview draw in this colour, so both need refreshing.
    m_color->OnChange = [this] {
        m_grid->update();
        m_preview->Redraw();
    };

    m_thumbs->OnDrawCell = [](plat::Canvas& canvas, const plat::Rect& cell, int index, bool selected) {
        if (!gRasterSymbols)
            return;
        // Centres a 32-pixel thumbnail in the 40-pixel cell, 4 pixels from each edge.
        const plat::Rect square{cell.left + 4, cell.top + 4, cell.left + 36, cell.top + 36};
        gRasterSymbols->Draw(canvas, square, index, plat::clBlack, plat::clWhite, true);
        // The frame comes after the thumbnail and uses a clear brush, so it lies on top without
        // covering the picture.
        if (selected) {
            canvas.setPen(plat::Pen{plat::psSolid, 2, 0x0000FF});
            canvas.setBrush(plat::Brush::clear());
            canvas.rectangle(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
        }
    };
    // Goes through the combo box, which holds the raster choice. Its change signal marks the
    // thumbnail and redraws the preview. The exchange ends there, since setSelected does not call
    // OnSelect.
    m_thumbs->OnSelect = [this](int index) { m_names->setCurrentIndex(index); };
    connect(m_names, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_thumbs->setSelected(index);
        m_pb->Redraw();
    });
    m_pb->OnDraw = [this](plat::Canvas& canvas, const plat::Rect& clip) {
        // With no current name the preview stays white.
        if (gRasterSymbols && m_names->currentIndex() >= 0)
            gRasterSymbols->Draw(canvas, clip, m_names->currentIndex(), m_fg->color(), m_bg->color(),
                                 m_border->isChecked());
    };
    m_fg->OnChange = [this] { m_pb->Redraw(); };
    m_bg->OnChange = [this] { m_pb->Redraw(); };
    connect(m_border, &QCheckBox::toggled, this, [this] { m_pb->Redraw(); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { UpdateCaption(); });
    // The starting page was chosen before the signal was connected, so the first caption is set
    // directly.
    UpdateCaption();
    resize(560, 360);
}

// Shows the file behind the current page: its bare name in the title and the full path in the
// tooltip.
void TSymbolPicker::UpdateCaption()
{
    const QString file = RasterPage() ? (gRasterSymbols ? gRasterSymbols->FileName() : QString()) : m_vectorFile;
    setWindowTitle(QStringLiteral("Select Symbol - ") + QFileInfo(file).fileName());
    setToolTip(file);
}

QString TSymbolPicker::Reference() const
{
    if (RasterPage())
        return TBMPList::MakeSymbolRef(
            RasterSymbolRef{m_names->currentText(), m_fg->color(), m_bg->color(), m_border->isChecked()});
    // Joins number and colour with one backslash: symbol 12 in colour 255 gives 12\255. The colour
    // is written as a signed 32-bit number.
    return QStringLiteral("%1\\%2").arg(m_number).arg(qint32(m_color->color()));
}

// ---- Select Pattern ----

class TPatternPicker : public QDialog {
public:
    TPatternPicker(const QString& file, const TPatternFill& fill);
    TPatternFill Fill() const;
    void done(int r) override;

private:
    TPatternFill PreviewFill() const;

    QString m_file;
    bool m_open = false;
    // Stays within 1 to kMaxPatternIndex: the constructor checks the incoming number, and later
    // ones come from grid cells.
    int m_number = 1;
    TLibraryGrid* m_grid = nullptr;
    QDoubleSpinBox* m_density = nullptr;
    QSpinBox* m_width = nullptr;
    TColorBtn* m_fore = nullptr;
    TColorBtn* m_back = nullptr;
    QLabel* m_numberLbl = nullptr;
    TPreviewImage* m_preview = nullptr;
};

TPatternPicker::TPatternPicker(const QString& file, const TPatternFill& fill) : m_file(file)
{
    setObjectName(QStringLiteral("PatternDlg"));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);
    m_grid = new TLibraryGrid(50, kMaxPatternIndex);
    m_grid->setObjectName(QStringLiteral("Grid"));
    body->addWidget(Scrolled(m_grid), 1);
    auto* side = new QVBoxLayout;
    body->addLayout(side);
    auto group = [side](const QString& title) {
        auto* g = new QGroupBox(title);
        auto* f = new QFormLayout(g);
        side->addWidget(g);
        return f;
    };
    m_numberLbl = new QLabel;
    m_numberLbl->setObjectName(QStringLiteral("PatternNumber"));
    group(QStringLiteral("Pattern #"))->addRow(m_numberLbl);
    m_density = new QDoubleSpinBox;
    m_density->setObjectName(QStringLiteral("DensityEd"));
    m_density->setRange(0.01, 9.0);
    m_density->setSingleStep(0.25);
    m_density->setDecimals(2);
    group(QStringLiteral("Density"))->addRow(m_density);
    m_width = new QSpinBox;
    m_width->setObjectName(QStringLiteral("LineWidthEd"));
    m_width->setRange(1, 10);
    group(QStringLiteral("Line Width"))->addRow(m_width);
    QFormLayout* colors = group(QStringLiteral("Colors"));
    m_fore = new TColorBtn;
    m_fore->setObjectName(QStringLiteral("ForegroundColor"));
    m_back = new TColorBtn;
    m_back->setObjectName(QStringLiteral("BackgroundColor"));
    colors->addRow(QStringLiteral("Fore"), m_fore);
    colors->addRow(QStringLiteral("Back"), m_back);
    m_preview = new TPreviewImage;
    m_preview->setObjectName(QStringLiteral("PreviewImage"));
    m_preview->setFixedSize(120, 90);
    group(QStringLiteral("Preview"))->addRow(m_preview);
    side->addStretch();
    // The number of the cell under the mouse.
    auto* hover = new QLabel;
    hover->setObjectName(QStringLiteral("Panel2"));
    hover->setFrameShape(QFrame::StyledPanel);
    side->addWidget(hover);
    m_grid->OnHover = [hover](int index) { hover->setText(QString::number(index + 1)); };

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The fill's values; numbers outside the library keep the first one.
    if (fill.pattern >= 1 && fill.pattern <= kMaxPatternIndex)
        m_number = fill.pattern;
    // The boxes limit what they are given: a density of 12 is shown as 9.0, and a pen width of 0
    // becomes 1. Pressing OK returns these adjusted values even if nothing was edited.
    m_density->setValue(fill.density);
    m_width->setValue(std::max(1, int(fill.penWidth)));
    m_fore->setColor(fill.foreground);
    m_back->setColor(fill.background);
    // The grid has no OnSelect handler yet, and setSelected would not call it anyway, so the label
    // is filled in next.
    m_grid->setSelected(m_number - 1);
    m_numberLbl->setText(QString::number(m_number));

    m_open = FileExists(m_file);
    if (m_open)
        setWindowTitle(QStringLiteral("Select Pattern - ") + m_file);
    else {
        setWindowTitle(QStringLiteral("Select Pattern"));
        ShowError(QStringLiteral("Pattern File [%1] is missing.").arg(m_file));
    }

    m_grid->OnDrawCell = [this](plat::Canvas& canvas, const plat::Rect& cell, int index, bool selected) {
        if (!m_open)
            return;
        // Cells use fixed colours and a fixed density, so patterns can be compared and the grid
        // needs no redraw when the fill's settings change.
        Guarded([&] {
            DrawPatternFile(m_file, canvas, MakePatternFill(index + 1, plat::clWhite, plat::clBlack, 3.0, 0),
                            cell.left, cell.top, cell.right, cell.bottom, true, true);
        });
        // Marks the selection with a dot over the pattern. In a 50-pixel cell the radius is 5, so
        // the dot spans 20 to 30 both ways.
        if (selected) {
            const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
            const int r = cell.width() / 10;
            canvas.setPen(plat::Pen{plat::psSolid, 1, 0x0000FF});
            canvas.setBrush(plat::Brush::solid(0x0000FF));
            canvas.ellipse(cx - r, cy - r, cx + r, cy + r);
        }
    };
    m_grid->OnSelect = [this](int index) {
        m_number = index + 1;
        m_numberLbl->setText(QString::number(m_number));
        m_preview->Redraw();
    };
    m_preview->OnDraw = [this](plat::Canvas& canvas, const plat::Rect& clip) {
        if (m_open)
            Guarded([&] {
                DrawPatternFile(m_file, canvas, PreviewFill(), clip.left, clip.top, clip.right, clip.bottom, true,
                                true);
            });
    };
    // Shared by all four fill settings; it redraws the preview alone because the cells ignore
    // them.
    auto redraw = [this] { m_preview->Redraw(); };
    connect(m_density, &QDoubleSpinBox::valueChanged, this, redraw);
    connect(m_width, &QSpinBox::valueChanged, this, redraw);
    m_fore->OnChange = redraw;
    m_back->OnChange = redraw;
    resize(620, 420);
}

// Builds the fill from the controls' present values. The preview and the returned result both come
// from here, so the dialog returns what it shows.
TPatternFill TPatternPicker::PreviewFill() const
{
    return MakePatternFill(m_number, m_back->color(), m_fore->color(), m_density->value(),
                           std::clamp(m_width->value(), 1, 10));
}

TPatternFill TPatternPicker::Fill() const
{
    return PreviewFill();
}

// Both OK and Cancel end up here through accept() and reject(). Returning without calling the base
// class keeps the dialog open with the density selected for correction; Cancel is not held back by
// the density.
void TPatternPicker::done(int r)
{
    // OK needs a density from 0.1 to 10.
    if (r == QDialog::Accepted && (m_density->value() < 0.1 || m_density->value() > 10)) {
        QApplication::beep();
        m_density->selectAll();
        m_density->setFocus();
        return;
    }
    QDialog::done(r);
}

} // namespace

// Returns false and leaves the reference as it was when the dialog is cancelled. The file name is
// read but not changed.
bool SelectSymbol(QString& vectorFile, QString& reference, bool showColor, bool noCancel)
{
    TSymbolPicker dlg(vectorFile, reference, showColor, noCancel);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    reference = dlg.Reference();
    return true;
}

// Returns true once a fill has been accepted, even if drawing it then fails. With a canvas, the
// new fill is also drawn into the given rectangle; a null canvas or a missing file skips that
// step.
bool SelectPattern(QString& file, TPatternFill& fill, plat::Canvas* canvas, int left, int top, int right, int bottom)
{
    TPatternPicker dlg(file, fill);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    fill = dlg.Fill();
    if (canvas && FileExists(file))
        Guarded([&] { DrawPatternFile(file, *canvas, fill, left, top, right, bottom, false, true); });
    return true;
}
