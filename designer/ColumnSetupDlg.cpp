// The small body column dialogs: symbol and pattern percent columns (one
// dialog for both), the vertical body line, the fill bar and the bitmap
// column.
#include "designer/FillSwatchBox.h"
#include "designer/SetupPages.h"

#include "design/BodyLines.h"
#include "design/BodyPaint.h"
#include "design/SymbolColumns.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/QPainterCanvas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <cmath>

using namespace setupctl;

namespace {

// Pixels from the start of one swatch to the next. A swatch is painted 24 pixels wide, which
// leaves a gap of 4; eight steps and a margin of 4 make the box 228 pixels wide.
constexpr int kSwatchStep = 28;
constexpr int kSwatchCount = 8;

// The name edit and the left and right edges of a column dialog, checked
// in this order: a blank name, then (when given) `leftCheck`, then the
// order of the edges.
TColumnEdges NameAndEdges(TEntitySetupDlg& dlg, const QString& nameKey, const QString& nameHint, int decimals,
                          std::function<bool(TJvValidateEdit*)> leftCheck = {})
{
    // May be null, in which case the hint is skipped and the blank name check below passes.
    QLineEdit* name = ColumnNameEdit(dlg, nameKey);
    if (name)
        name->setToolTip(nameHint);
    // The edits have to exist before the checks are registered, because the checks capture their
    // pointers.
    const TColumnEdges edges = AddColumnEdges(dlg, dlg.Page(QStringLiteral("Main")), QStringLiteral("LeftEd"),
                                              QStringLiteral("RightEd"), decimals);
    AddBlankNameCheck(dlg, name);
    if (leftCheck)
        dlg.AddCheck([leftCheck, left = edges.left] { return leftCheck(left); });
    AddEdgeOrderCheck(dlg, edges);
    return edges;
}

} // namespace

// ---- fill swatches ----

TFillSwatchBox::TFillSwatchBox(QWidget* parent) : QWidget(parent)
{
    setToolTip(QStringLiteral("Fill pattern."));
    setFixedSize(kSwatchStep * kSwatchCount + 4, 32);
}

void TFillSwatchBox::setSwatch(int swatch)
{
    // Numbers outside 1 to 8 are ignored and the earlier mark stays. The fill bar dialog relies on
    // this when a stored style has no swatch.
    if (swatch < 1 || swatch > kSwatchCount)
        return;
    m_swatch = swatch;
    update();
}

int TFillSwatchBox::SwatchAt(int x)
{
    // Adding 0.999 before truncating rounds up, which gives swatch numbers starting at 1. At x =
    // 28 the sum is 1.999 and gives swatch 1, at x = 29 it is about 2.03 and gives swatch 2. At x
    // = 0 the result is 0, and in the last pixels of the box it is 9; the clamp brings these to 1
    // and 8.
    const int s = int(std::trunc(double(x) / kSwatchStep + 0.999));
    return std::clamp(s, 1, kSwatchCount);
}

void TFillSwatchBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    plat::QPainterCanvas canvas(&painter, plat::Size{width(), height()}, logicalDpiX(), logicalDpiY());
    // White with a black outline that runs beyond the box, so that only its
    // left and top edges show.
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    canvas.setBrush(plat::Brush::solid(plat::clWhite));
    canvas.rectangle(0, 0, width() + 2, height() + 2);
    for (int i = 1; i <= kSwatchCount; ++i) {
        // Swatch numbers and brush styles are separate numberings, so the style is looked up
        // rather than computed from the loop index.
        const int style = TBrushPicker::StyleOfSwatch(i);
        canvas.setBrush(BrushFromSpec(TBrushSpec{std::uint8_t(style), plat::clBlack}));
        const int x = kSwatchStep * (i - 1);
        canvas.rectangle(3 + x, 3, 27 + x, 27);
    }
    // The mark is drawn after the swatches so that none of them covers it, and with a clear brush
    // so that the pattern stays visible. For swatch 3, x is 56 and the frame runs from 57 to 86
    // around a swatch painted from 59 to 83.
    const int x = kSwatchStep * (m_swatch - 1);
    canvas.setPen(plat::Pen{plat::psSolid, 2, plat::clBlack});
    canvas.setBrush(plat::Brush::clear());
    canvas.rectangle(x + 1, 1, x + 30, 30);
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
}

void TFillSwatchBox::mousePressEvent(QMouseEvent* e)
{
    // A click in the gap between two swatches still selects one, as SwatchAt divides the whole
    // width. OnChange is called even when the marked swatch is clicked again.
    setSwatch(SwatchAt(int(e->position().x())));
    if (OnChange)
        OnChange();
}

// ---- symbol and pattern percent columns ----

namespace {

// Serves both column classes, which need nothing in common here but a `border` member that can be
// set from a bool. The store keeps a reference to the column, so the column must outlive the
// dialog's callbacks.
template <class T>
void AddSymPercPages(TEntitySetupDlg& dlg, T& column)
{
    // The edit's minimum keeps the left edge from going below 0; a left
    // edge of 0 is accepted.
    const TColumnEdges edges =
        NameAndEdges(dlg, QStringLiteral("EntNameEd"), QStringLiteral("ID for this entity."), 4, [](TJvValidateEdit* left) {
            return left->Value() >= 0 ||
                   TEntitySetupDlg::Refuse(left, QStringLiteral("The left edge must be greater than 0."));
        });
    edges.left->setToolTip(QStringLiteral("Left edge of the column."));
    edges.right->setToolTip(QStringLiteral("Right edge of the column."));
    QFormLayout* options = Group(dlg.Page(QStringLiteral("Main")), QStringLiteral("&Options"));
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame Column"), dlg);
    frame->setToolTip(QStringLiteral("Draw a frame around the column."));
    frame->setChecked(column.border);
    options->addRow(frame);
    dlg.AddStore([frame, &column] { column.border = frame->isChecked(); });
}

} // namespace

void AddPatternPercentPages(TEntitySetupDlg& dlg, TldPatternPercent& p)
{
    AddSymPercPages(dlg, p);
}

void AddSymbolColumnPages(TEntitySetupDlg& dlg, TldSymbolColumn& s)
{
    AddSymPercPages(dlg, s);
}

// ---- vertical body line ----

void AddVertLinePages(TEntitySetupDlg& dlg, TldVertLine& l)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QFormLayout* position = Group(main, QStringLiteral("&Position"));
    // A line has one horizontal position, so a single edit replaces the pair of edges and no edge
    // order check is needed.
    TJvValidateEdit* x = TEntitySetupDlg::LengthEdit(4);
    TEntitySetupDlg::BoundHorizontal(x);
    TEntitySetupDlg::ShowLength(x, l.location().left);
    dlg.AddControl(QStringLiteral("XEd"), x);
    position->addRow(QStringLiteral("X"), x);

    TPenPicker* pen = AddLinePicker(dlg, main, l.pen);

    QCheckBox* margin =
        Check(QStringLiteral("IgnoreHMrgnCb"), QStringLiteral("&Ignore Header/Footer Margin"), dlg);
    margin->setChecked(l.ignoreMargin);
    main->addRow(margin);

    // Only the pen and the margin setting are written here. The position waits for the callback
    // that runs after the stores, so that it has the last word on the location.
    dlg.AddStore([&l, pen, margin] {
        l.pen = pen->pen();
        l.ignoreMargin = margin->isChecked();
    });
    // The line stands at x: right equals left.
    dlg.AddAfterStore([&l, x] {
        // Starts from the present location so that top and bottom keep their values while both
        // horizontal edges are replaced.
        TInchRect r = l.location();
        r.left = TEntitySetupDlg::FromDisplay(x->Value());
        r.right = r.left;
        l.setLocation(r);
        // The pixel rectangle has to follow the inches. In the base class a location that
        // disagrees with the pixels is recomputed from them, so a line set from 1 to 2 inches
        // would fall back to 1 at the next UpdateInches if only the location were set.
        l.SetBoundsFromRect(TldBase::InchesToPixels(r));
    });
}

// ---- fill bar ----

void AddFillColumnPages(TEntitySetupDlg& dlg, TldFillColumn& f)
{
    // No check of the left edge is passed, so this dialog adds just the blank name and edge order
    // checks. The edges are edited with nine decimals, against four in the other columns here.
    NameAndEdges(dlg, QStringLiteral("NameEd"), QStringLiteral("ID for this entity."), 9);
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QFormLayout* fill = Group(main, QStringLiteral("&Fill Pattern + Color"));
    auto* swatches = new TFillSwatchBox;
    dlg.AddControl(QStringLiteral("PatternPB"), swatches);
    // A stored style outside 0 to 7 leaves the first swatch marked.
    swatches->setSwatch(TBrushPicker::SwatchOfStyle(f.brush.style));
    fill->addRow(swatches);
    auto* fillColor = new TColorBtn;
    fillColor->setColor(f.brush.color);
    dlg.AddControl(QStringLiteral("FillColorBtn"), fillColor);
    fill->addRow(QStringLiteral("Fill Color"), fillColor);
    auto* outline = new TColorBtn;
    // The outline has no field of its own: it is the entity's foreground color, and the store
    // writes it back there.
    outline->setColor(f.foreground());
    dlg.AddControl(QStringLiteral("OutlineColorBtn"), outline);
    fill->addRow(QStringLiteral("Outline Color"), outline);
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame"), dlg);
    frame->setChecked(f.border);
    main->addRow(frame);

    dlg.AddStore([&f, swatches, fillColor, outline, frame] {
        f.setForeground(outline->color());
        f.brush.color = fillColor->color();
        // The swatch number has to be turned back into a style before it is stored. A negative
        // result leaves the stored style as it is; cast to the 8-bit field, -1 would become 255.
        const int style = TBrushPicker::StyleOfSwatch(swatches->swatch());
        if (style >= 0)
            f.brush.style = std::uint8_t(style);
        f.border = frame->isChecked();
    });
}

// ---- bitmap column ----

void AddRasterColumnPages(TEntitySetupDlg& dlg, TldRasterColumn& r)
{
    NameAndEdges(dlg, QStringLiteral("NameEd"), QStringLiteral("ID for this Bitmap column."), 4);
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));

    QFormLayout* insert = Group(main, QStringLiteral("Insert Picture as"));
    QRadioButton* linked = Radio(QStringLiteral("LinkedRb"), QStringLiteral("Link to file"), dlg);
    linked->setToolTip(QStringLiteral("Creates smaller files but you must maintain the files position."));
    QRadioButton* imbed = Radio(QStringLiteral("ImbedRb"), QStringLiteral("Imbed in QNT"), dlg);
    imbed->setToolTip(QStringLiteral("Larger files but no additional files required."));
    // The buttons exclude each other, so the store needs to read only one of them.
    ExclusiveRow(dlg, insert, {linked, imbed});
    (r.imbed ? imbed : linked)->setChecked(true);

    QCheckBox* clip = Check(QStringLiteral("ClipCb"), QStringLiteral("Clip to column width"), dlg);
    clip->setToolTip(QStringLiteral("Clip bitmap to column width.\nOnly makes a difference if not\nset to stretch."));
    clip->setChecked(r.clip);
    main->addRow(clip);
    QCheckBox* stretch = Check(QStringLiteral("StretchCB"), QStringLiteral("&Stretch bitmaps"), dlg);
    stretch->setToolTip(
        QStringLiteral("Stretch or shrink the bitmaps to fill the column or display at actual resolution."));
    stretch->setChecked(r.stretch);
    main->addRow(stretch);

    QCheckBox* border = Check(QStringLiteral("BorderCB"), QStringLiteral("&Border around images"), dlg);
    border->setToolTip(QStringLiteral("Draw a border around the bitmaps."));
    // The captions and the fields cross over: the border around the images is `frame`, and the
    // frame around the column further down is `border`. The store has to keep the same crossing,
    // or the two settings would swap on Apply.
    border->setChecked(r.frame);
    TColorBtn* borderColor = AddCheckWithColor(dlg, main, border, QStringLiteral("BorderColorBtn"), r.foreground());
    // The border colour is offered only with a border; it keeps its colour
    // while disabled.
    auto enableColor = [border, borderColor] { borderColor->setEnabled(border->isChecked()); };
    QObject::connect(border, &QCheckBox::toggled, &dlg, enableColor);
    // The box was checked before the connection was made, so this call sets the color button's
    // first state.
    enableColor();

    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame around column"), dlg);
    frame->setToolTip(QStringLiteral("Draw a border around the bitmaps."));
    frame->setChecked(r.border);
    main->addRow(frame);

    // The border color is stored even while the border is off, so it is still there when the
    // border is switched on again. As with the fill bar's outline, it is the entity's foreground
    // color.
    dlg.AddStore([&r, imbed, clip, stretch, border, borderColor, frame] {
        r.imbed = imbed->isChecked();
        r.clip = clip->isChecked();
        r.stretch = stretch->isChecked();
        r.frame = border->isChecked();
        r.setForeground(borderColor->color());
        r.border = frame->isChecked();
    });
}
