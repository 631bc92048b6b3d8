/*
 * Edits one pattern as a list of segments in tenfold units and writes it back to its library
 * record on OK. Mouse strokes, Undo, Clear and Import change that list, set the modified flag and
 * end in Changed, which redraws the cell and the preview. The cell size is never entered: it
 * follows from the list, the list as last read and the stored size, which loading and clearing
 * reset together. EditedRecord converts the list back to pattern units, both for OK and for the
 * recovery copy.
 */
#include "foundation/PatternEditorForm.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/UnitCellImage.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Ten pixels a point: 16 columns make 160, 15 rows make 150. Each point sits in the middle of its
// square, so point (0, 0) is at pixel (5, 145) and point (15, 14) at (155, 5). The mouse
// conversion and the origin used in DrawCell depend on these sizes.
constexpr int kCellWidth = 160;
constexpr int kCellHeight = 150;

using unit_cell::Line;
using unit_cell::RoundTen;

} // namespace

// The widgets are built before the record is loaded, because Changed writes to the labels and
// images. A library that cannot be opened or read throws out of here; ShowPatternEditor reports
// it.
TPatternEditorForm::TPatternEditorForm(const QString& fileName, int number, QWidget* parent)
    : QDialog(parent), m_fileName(fileName), m_number(number)
{
    setObjectName(QStringLiteral("PatternEditorForm"));
    SetDialogHelp(this, nullptr, HelpTopic(7034));
    setWindowTitle(QString::asprintf("Pattern #%d", number));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body);
    auto* left = new QVBoxLayout;
    body->addLayout(left);
    m_cell = new TUnitCellImage(kCellWidth, kCellHeight);
    m_cell->setObjectName(QStringLiteral("UnitCellImage"));
    left->addWidget(m_cell);
    left->addWidget(new QLabel(QStringLiteral("Start patterns in the lower left corner.")));
    m_segmentsLbl = new QLabel;
    m_segmentsLbl->setObjectName(QStringLiteral("Segments"));
    left->addWidget(m_segmentsLbl);

    auto* right = new QVBoxLayout;
    body->addLayout(right);
    m_preview = new TPreviewImage;
    m_preview->setObjectName(QStringLiteral("PreviewImage"));
    m_preview->setFixedSize(90, 150);
    right->addWidget(m_preview);
    auto* sizeRow = new QHBoxLayout;
    m_sizeLbl = new QLabel;
    m_sizeLbl->setObjectName(QStringLiteral("Label9"));
    auto* down = new QToolButton;
    down->setObjectName(QStringLiteral("SizeDownBtn"));
    down->setArrowType(Qt::DownArrow);
    auto* up = new QToolButton;
    up->setObjectName(QStringLiteral("SizeUpBtn"));
    up->setArrowType(Qt::UpArrow);
    sizeRow->addWidget(new QLabel(QStringLiteral("Size")));
    sizeRow->addWidget(m_sizeLbl);
    sizeRow->addWidget(down);
    sizeRow->addWidget(up);
    right->addLayout(sizeRow);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    auto button = [&](const QString& text, const char* name) { return unit_cell::AddButton(buttons, text, name); };
    connect(button(QStringLiteral("&Undo"), "UndoBtn"), &QPushButton::clicked, this, &TPatternEditorForm::UndoClick);
    connect(button(QStringLiteral("&Clear"), "ClearBtn"), &QPushButton::clicked, this, &TPatternEditorForm::ClearClick);
    connect(button(QStringLiteral("&Import"), "ImportBtn"), &QPushButton::clicked, this,
            &TPatternEditorForm::ImportClick);
    connect(button(QStringLiteral("Ok"), "OKBtn"), &QPushButton::clicked, this, &TPatternEditorForm::OkClick);
    connect(button(QStringLiteral("Cancel"), "CancelBtn"), &QPushButton::clicked, this, &QDialog::reject);
    connect(up, &QToolButton::clicked, this, &TPatternEditorForm::SizeUpClick);
    connect(down, &QToolButton::clicked, this, &TPatternEditorForm::SizeDownClick);

    m_cell->OnPress = [this] {
        if (int(m_segments.size()) >= kMaxPatternSegments) {
            ShowWarningBox(QString::asprintf("The maximum number (%d) of segments has been reached.", kMaxPatternSegments));
            return false;
        }
        return true;
    };
    m_cell->OnSegment = [this](QPoint a, QPoint b) {
        // The limit is tested again where the list grows: EditedRecord fills one slot of a
        // fixed-size record per segment, so a longer list must never arise.
        if (int(m_segments.size()) >= kMaxPatternSegments) {
            ShowWarningBox(QStringLiteral("The maximum number of pattern segments [") + QString::number(kMaxPatternSegments) +
                        QStringLiteral("] has been reached."));
            return;
        }
        // Snaps a pixel to the nearest point and turns y upward, in list units. Pixel (35, 115)
        // gives x = 3 * 10 = 30 and y = 140 - 11 * 10 = 30, which is pattern point (3, 3).
        auto px = [](int x) { return RoundTen(x - 5) * 10; };
        auto py = [](int y) { return 140 - RoundTen(y - 5) * 10; };
        m_segments.push_back({px(a.x()), py(a.y()), px(b.x()), py(b.y())});
        m_modified = true;
        Changed();
    };
    m_preview->OnDraw = [this](plat::Canvas& canvas, const plat::Rect& rect) { DrawPreview(canvas, rect); };

    // The library must exist; its record is the starting point.
    LoadRecord(m_number);
    m_sizeLbl->setText(QString::asprintf("%.1f", m_size));
    Changed();
    // An end without the user keeps the edited pattern in a recovery copy
    // of the library.
    KeepLibraryEditsAtTheEnd(this, [this]() -> std::optional<TPendingLibraryEdit> {
        // The flag, not a comparison of segments, decides: an import leaves the list equal to the
        // one just read, yet it is unsaved work.
        if (!m_modified)
            return std::nullopt;
        return TPendingLibraryEdit{m_fileName, QStringLiteral("Pat"), kPatternRecordSize, m_number,
                                   EditedRecord().toBytes()};
    });
}

TPatternEditorForm::~TPatternEditorForm() = default;

// Opens the library only for the length of the call. The members are assigned after the read has
// succeeded, so a failed import leaves the edited pattern as it was.
void TPatternEditorForm::LoadRecord(int number)
{
    pattern_object library(m_fileName);
    library.ReadPattern(number);
    const TPatternRecord& rec = library.Pattern();
    m_segments = unit_cell::SegmentsOf(rec.segments.data(), rec.segmentCount());
    m_readSegments = m_segments;
    m_storedWidth = rec.cellWidth;
    m_storedHeight = rec.cellHeight;
}

int TPatternEditorForm::LargestCoordinate(bool horizontal) const
{
    // Starting at 0 keeps negative coordinates from counting and gives an empty list the size 0.
    int largest = 0;
    for (const Segment& s : m_segments)
        largest = horizontal ? std::max({largest, RoundTen(s[0]), RoundTen(s[2])})
                             : std::max({largest, RoundTen(s[1]), RoundTen(s[3])});
    return largest;
}

int TPatternEditorForm::CellWidth() const
{
    // A stored cell may be smaller than its strokes. With a stored width of 10 and a stroke
    // reaching x = 12, the pattern as read keeps 10; adding a segment makes it 12, and undoing
    // that segment brings back 10.
    if (m_segments == m_readSegments)
        return m_storedWidth;
    return std::max(m_storedWidth, LargestCoordinate(true));
}

int TPatternEditorForm::CellHeight() const
{
    if (m_segments == m_readSegments)
        return m_storedHeight;
    return std::max(m_storedHeight, LargestCoordinate(false));
}

void TPatternEditorForm::Changed()
{
    m_segmentsLbl->setText(QStringLiteral("Segments: ") + QString::number(m_segments.size()));
    DrawCell();
    m_preview->Redraw();
}

void TPatternEditorForm::DrawCell()
{
    QImage& img = m_cell->image();
    img.fill(Qt::white);
    plat::QPainterCanvas canvas(&img);
    unit_cell::DrawGrid(canvas, kCellWidth, kCellHeight, 16, 15);
    unit_cell::DrawSegments(canvas, m_segments, 5, 145);
    m_cell->update();
}

void TPatternEditorForm::DrawPreview(plat::Canvas& canvas, const plat::Rect& rect)
{
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    canvas.setBrush(plat::Brush::solid(plat::clWhite));
    canvas.rectangle(rect);
    if (m_segments.empty())
        return;
    // Pixels per pattern unit, by the formula the painter applies to a fill's density: size 3.0 on
    // a 96 dpi screen gives 5.76, so a cell 10 wide repeats every 58 pixels.
    const double scale = m_size * 0.02 * plat::Screen::pixelsPerInch();
    // The preview tiles the cell that OK stores.
    int hStep = int(std::nearbyint(scale * CellWidth()));
    int vStep = int(std::nearbyint(scale * CellHeight()));
    // A step of 0 would keep the loops below from ever ending; a record read with a cell of no
    // width gets here.
    if (hStep == 0)
        hStep = 10;
    if (vStep == 0)
        vStep = 10;
    const int w = rect.width(), h = rect.height();
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    for (int ox = 0; ox <= w; ox += hStep)
        for (int oy = 0; oy <= h; oy += vStep)
            for (const Segment& s : m_segments) {
                const int x1 = rect.left + ox + int(std::nearbyint(s[0] / 10.0 * scale));
                const int y1 = rect.bottom - oy - int(std::nearbyint(s[1] / 10.0 * scale));
                const int x2 = rect.left + ox + int(std::nearbyint(s[2] / 10.0 * scale));
                const int y2 = rect.bottom - oy - int(std::nearbyint(s[3] / 10.0 * scale));
                // At a small size both ends can round to the same pixel; the stroke is then set as
                // a dot, as a segment of no length is.
                if (x1 == x2 && y1 == y2)
                    canvas.setPixel(x1, y1, plat::clBlack);
                else
                    Line(canvas, x1, y1, x2, y2);
            }
}

// Takes back the last segment of the list, whether drawn or loaded. It does not reverse a Clear or
// an Import.
void TPatternEditorForm::UndoClick()
{
    if (m_segments.empty()) {
        QApplication::beep();
        return;
    }
    m_segments.pop_back();
    m_modified = true;
    Changed();
}

void TPatternEditorForm::ClearClick()
{
    // A pattern drawn afresh takes the cell its segments span.
    m_segments.clear();
    // The list as read has to go too: if the same segments were drawn again they would match it,
    // and the cell would be taken as the stored size, now 0.
    m_readSegments.clear();
    m_storedWidth = 0;
    m_storedHeight = 0;
    m_modified = true;
    Changed();
}

void TPatternEditorForm::SizeUpClick()
{
    // Sizes move in halves, which a double holds exactly, so the limits 0.5 and 10 are met
    // precisely. The size affects the preview alone and does not count as an edit.
    if (m_size >= 10) {
        QApplication::beep();
        return;
    }
    m_size += 0.5;
    m_sizeLbl->setText(QString::asprintf("%.1f", m_size));
    m_preview->Redraw();
}

void TPatternEditorForm::SizeDownClick()
{
    if (m_size <= 0.5) {
        QApplication::beep();
        return;
    }
    m_size -= 0.5;
    m_sizeLbl->setText(QString::asprintf("%.1f", m_size));
    m_preview->Redraw();
}

void TPatternEditorForm::ImportClick()
{
    // The pattern's own number is offered first; accepting it reads the stored record again and
    // drops the edits made since.
    QString text = QString::number(m_number);
    if (!LibraryWindowHooks().inputText(
            this, QStringLiteral("Import Existing Symbol"),
            QString::asprintf("Index number for pattern to be imported (1..%d)", kMaxPatternIndex), text,
            hcImportExistingSymbol))
        return;
    int number = 0;
    try {
        number = StrToIntStrict(text.trimmed());
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return;
    }
    // A number outside the library has no record to import: the edited
    // segments stay.
    if (number < 0 || number > kMaxPatternIndex) {
        ShowWarningBox(text.trimmed() + QStringLiteral(" is not a valid Pattern index."));
        return;
    }
    try {
        LoadRecord(number);
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return;
    }
    // m_number stays as it is, so OK writes the imported pattern under the number being edited.
    m_modified = true;
    Changed();
}

void TPatternEditorForm::OkClick()
{
    const int cellWidth = CellWidth();
    const int cellHeight = CellHeight();
    // An empty pattern may have a cell of 0 by 0, since the painter stops before using it. With
    // segments, a zero side would paint only the background: after Clear, a single line along y =
    // 0 has height 0 and is refused.
    if (!m_segments.empty()) {
        if (cellWidth == 0) {
            ShowWarningBox(QStringLiteral("The pattern width is too small."));
            return;
        }
        if (cellHeight == 0) {
            ShowWarningBox(QStringLiteral("The pattern height is too small."));
            return;
        }
    }
    try {
        // The record is built first, and its reading handle is closed before the write begins. If
        // either step fails, the window stays open with the edits intact.
        SavePatternRecord(m_fileName, m_number, EditedRecord());
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return;
    }
    // Cleared once the write has succeeded, so that an end during the repaint or the closing finds
    // nothing to keep.
    m_modified = false;
    RepaintLibraryViews();
    accept();
}

TPatternRecord TPatternEditorForm::EditedRecord() const
{
    TPatternRecord rec;
    {
        pattern_object library(m_fileName);
        library.ReadPattern(m_number);
        rec = library.Pattern();
    }
    // Slots past the new count keep what the library holds. Cutting five segments to three leaves
    // the last two in the record, hidden by the count.
    rec.count = std::uint16_t(m_segments.size());
    rec.cellWidth = std::uint16_t(CellWidth());
    rec.cellHeight = std::uint16_t(CellHeight());
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        rec.segments[i] = TPatternSegment{std::int8_t(RoundTen(s[0])), std::int8_t(RoundTen(s[1])),
                                          std::int8_t(RoundTen(s[2])), std::int8_t(RoundTen(s[3]))};
    }
    return rec;
}

bool ShowPatternEditor(int number, const QString& fileName, QWidget* parent)
{
    // A folder also exists as a path, so whatever is not a file is passed as an empty name, which
    // the constructor rejects as a missing library.
    const QString file = QFileInfo(fileName).isFile() ? fileName : QString();
    try {
        TPatternEditorForm form(file, number, parent);
        return ExecModal(form) == QDialog::Accepted;
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return false;
    }
}
