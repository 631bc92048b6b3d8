// The cross plot column's dialog: a page per curve (name, scale, line and
// fill), the overplot fill and the frame on "Main", and the grids.
#include "designer/EntitySetupDialogs.h"
#include "designer/FillStyleDlg.h"
#include "designer/SetupPages.h"

#include "design/CurveColumns.h"
#include "foundation/ui/ValidateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>

using namespace setupctl;

namespace {

// The controls of one curve's page.
struct TCrossCurveControls {
    // Every pointer is set in AddCurvePage before the struct is first copied. The lambdas below
    // keep copies of it, and each copy still points to the same widgets.
    QLineEdit* name = nullptr;
    QCheckBox* log = nullptr;
    QRadioButton* manual = nullptr;
    QRadioButton* automatic = nullptr;
    TJvValidateEdit* min = nullptr;
    TJvValidateEdit* max = nullptr;
    // Holds both arrow buttons, so that showing or hiding this one widget treats them together.
    QWidget* cycles = nullptr;
    QRadioButton* lowHigh = nullptr;
    QRadioButton* highLow = nullptr;
    QCheckBox* line = nullptr;
    TPenPicker* pen = nullptr;
    TFillPicker* fill = nullptr;
    QToolButton* leftToRight = nullptr;
    QToolButton* rightToLeft = nullptr;
};

// In logarithmic mode the maximum is read only and whole decades above the
// minimum; a minimum not above 0 becomes 1.
void SetLogScale(const TCrossCurveControls& c, bool on)
{
    // Comes before the early return so that switching the mode off makes the maximum editable
    // again. The two values then stay as they were.
    c.max->setReadOnly(on);
    if (!on)
        return;
    // LogScaleRange adjusts the pair in place, so it works on locals and both ends are written
    // back, not the maximum alone.
    double mn = c.min->Value(), mx = c.max->Value();
    LogScaleRange(mn, mx);
    c.min->SetValue(mn);
    c.max->SetValue(mx);
}

// The button is checkable but knows nothing of its opposite. The caller has to put the pair into a
// button group to make them exclude each other.
QToolButton* FillDirection(TEntitySetupDlg& dlg, const QString& name, Qt::ArrowType arrow, const QString& hint)
{
    auto* b = new QToolButton;
    b->setArrowType(arrow);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setToolTip(hint);
    dlg.AddControl(name, b);
    return b;
}

// Builds the page, loads it from the curve, connects the signals and registers the store, in that
// order. The number n goes into the page title and the control names, so two curves in one dialog
// need different numbers. The store keeps a reference to the curve, which must therefore outlive
// the dialog's use of it. The returned controls let the caller tie the log mode to the grid page.
TCrossCurveControls AddCurvePage(TEntitySetupDlg& dlg, TCrossCurve& curve, int n)
{
    const QString k = QString::number(n);
    TCrossCurveControls c;
    QFormLayout* page = dlg.Page(QStringLiteral("Curve ") + k);

    QFormLayout* nameBox = Group(page, QStringLiteral("Entity Name"));
    c.name = new QLineEdit;
    SetTypingLimit(c.name, 20);
    c.name->setToolTip(QStringLiteral("ID for this entity."));
    c.name->setText(curve.name);
    dlg.AddControl(QStringLiteral("CrvName") + k, c.name);
    auto* limit = new QLabel(QStringLiteral("Note: *** 20 character limit ***"));
    limit->setStyleSheet(QStringLiteral("color: red; background-color: yellow;"));
    nameBox->addRow(c.name);
    nameBox->addRow(limit);

    QFormLayout* scaling = Group(page, QStringLiteral("Scaling Options"));
    c.log = Check(QStringLiteral("Log") + k + QStringLiteral("Cb"), QStringLiteral("Logarithmic"), dlg);
    c.manual = Radio(QStringLiteral("Manual") + k + QStringLiteral("Rb"), QStringLiteral("Manual"), dlg);
    c.automatic = Radio(QStringLiteral("Automatic") + k + QStringLiteral("Rb"), QStringLiteral("Automatic"), dlg);
    scaling->addRow(c.log);
    // This box holds two independent pairs of radio buttons, and Qt makes sibling radio buttons
    // exclusive by default. Each pair needs a group of its own, or choosing High to Low could
    // clear Manual.
    ExclusiveRow(dlg, scaling, {c.manual, c.automatic});
    c.min = TEntitySetupDlg::FloatEdit(9);
    c.max = TEntitySetupDlg::FloatEdit(9);
    dlg.AddControl(QStringLiteral("MinValueRE") + k, c.min);
    dlg.AddControl(QStringLiteral("MaxValueRe") + k, c.max);
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    c.cycles = new QWidget;
    c.cycles->setToolTip(QStringLiteral("Increase or decrease the number of logarithmic cycles."));
    auto* cl = new QHBoxLayout(c.cycles);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(up);
    cl->addWidget(down);
    dlg.AddControl(QStringLiteral("CyclesSb") + k, c.cycles);
    // A form row takes one field widget, so the maximum and its cycle arrows share a container.
    auto* maxRow = new QWidget;
    auto* ml = new QHBoxLayout(maxRow);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(c.max);
    ml->addWidget(c.cycles);
    scaling->addRow(QStringLiteral("Min Value"), c.min);
    scaling->addRow(QStringLiteral("Max. Value"), maxRow);
    c.lowHigh = Radio(QStringLiteral("Crv") + k + QStringLiteral("LoHiBtn"), QStringLiteral("Low to High"), dlg);
    c.lowHigh->setToolTip(QStringLiteral("Ascending, from left to right."));
    c.highLow = Radio(QStringLiteral("Crv") + k + QStringLiteral("HiLoBtn"), QStringLiteral("High to Low"), dlg);
    c.highLow->setToolTip(QStringLiteral("Descending, from left to right."));
    ExclusiveRow(dlg, scaling, {c.lowHigh, c.highLow});

    QFormLayout* look = Group(page, QStringLiteral("Appearance"));
    c.line = Check(QStringLiteral("LineCb") + k, QStringLiteral("Line"), dlg);
    c.line->setToolTip(QStringLiteral("Plot a line representing the data."));
    c.pen = new TPenPicker;
    dlg.AddControl(QStringLiteral("LineImg") + k, c.pen);
    look->addRow(c.line, c.pen);
    c.fill = new TFillPicker;
    dlg.AddControl(QStringLiteral("PatternImg") + k, c.fill);
    c.leftToRight = FillDirection(dlg, QStringLiteral("Crv") + k + QStringLiteral("LRBtn"), Qt::RightArrow,
                                  QStringLiteral("Fill the curve from left to right."));
    c.rightToLeft = FillDirection(dlg, QStringLiteral("Crv") + k + QStringLiteral("RLBtn"), Qt::LeftArrow,
                                  QStringLiteral("Fill the curve from right to left."));
    // A QButtonGroup is exclusive unless told otherwise, which turns the two checkable tool
    // buttons into an either-or choice. The dialog is its parent and deletes it.
    auto* direction = new QButtonGroup(&dlg);
    direction->addButton(c.leftToRight);
    direction->addButton(c.rightToLeft);
    auto* fillRow = new QWidget;
    auto* fl = new QHBoxLayout(fillRow);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(c.fill);
    fl->addWidget(c.leftToRight);
    fl->addWidget(c.rightToLeft);
    fl->addStretch();
    look->addRow(QStringLiteral("Fill"), fillRow);

    // Load: the "Min Value" edit shows the smaller end; equal ends read as
    // a descending scale.
    if (curve.leftValue >= curve.rightValue) {
        // A curve with 150 on the left and 0 on the right loads as High to Low with minimum 0 and
        // maximum 150. With 0 on the left and 150 on the right it loads as Low to High with the
        // same two numbers.
        c.highLow->setChecked(true);
        c.min->SetValue(curve.rightValue);
        c.max->SetValue(curve.leftValue);
    } else {
        c.lowHigh->setChecked(true);
        c.min->SetValue(curve.leftValue);
        c.max->SetValue(curve.rightValue);
    }
    // A mode other than 0 or 1 checks neither button. The store tests Manual alone, so it then
    // writes 1.
    if (curve.scaleMode == 0)
        c.manual->setChecked(true);
    else if (curve.scaleMode == 1)
        c.automatic->setChecked(true);
    (curve.fillLeftToRight ? c.leftToRight : c.rightToLeft)->setChecked(true);
    // Nothing is connected to this box yet, so loading it changes neither the range nor the
    // arrows. AddCrossFillPages applies the log mode once both curve pages exist.
    c.log->setChecked(!curve.linear);
    c.pen->setPen(curve.pen);
    c.line->setChecked(curve.line);
    c.fill->setFill(curve.brush);

    // One click moves the maximum by one decade: with a minimum of 1, going from 100 to 1000 makes
    // three cycles out of two. Read only stops typing but not SetValue, so the arrows work in
    // logarithmic mode.
    QObject::connect(up, &QToolButton::clicked, &dlg, [max = c.max] { max->SetValue(max->Value() * 10.0); });
    QObject::connect(down, &QToolButton::clicked, &dlg, [max = c.max] { max->SetValue(max->Value() / 10.0); });
    // While logarithmic, a changed minimum keeps the span whole decades; a
    // minimum left at 0 or below becomes 1.
    QObject::connect(c.min, &QLineEdit::textEdited, &dlg, [c] {
        const double mn = c.min->Value(), mx = c.max->Value();
        // A minimum of 0 is left alone while typing, because it may be the start of 0.5. Replacing
        // it with 1 here would make such a number impossible to enter.
        if (c.log->isChecked() && mn > 0 && mx > 0)
            SetLogScale(c, true);
    });
    // Runs when the user presses Enter or leaves the field, when the minimum is no longer half
    // typed and can be corrected.
    QObject::connect(c.min, &QLineEdit::editingFinished, &dlg, [c] {
        if (!c.log->isChecked())
            return;
        // Written as a negation so that a value that is not a number is replaced as well.
        if (!(c.min->Value() > 0))
            c.min->SetValue(1);
        // A maximum of 0 or below is not adjusted here. With a minimum of 1 it fails the range
        // check on Apply instead.
        if (c.max->Value() > 0)
            SetLogScale(c, true);
    });

    // The controls are captured by value because the local struct ends with this function, the
    // curve by reference because it receives the result.
    dlg.AddStore([c, &curve] {
        curve.name = c.name->text();
        // Reverses the loading step: minimum 0 and maximum 150 with High to Low give 150 on the
        // left and 0 on the right.
        if (c.lowHigh->isChecked())
            curve.leftValue = c.min->Value(), curve.rightValue = c.max->Value();
        else
            curve.leftValue = c.max->Value(), curve.rightValue = c.min->Value();
        curve.scaleMode = c.manual->isChecked() ? 0 : 1;
        curve.fillLeftToRight = c.leftToRight->isChecked();
        curve.linear = !c.log->isChecked();
        curve.line = c.line->isChecked();
        curve.pen = c.pen->pen();
        curve.brush = c.fill->fill();
    });
    return c;
}

} // namespace

// The curve pages have to be built before the grid page, which needs the first curve's Logarithmic
// box. The stores keep a reference to x, so it must stay alive as long as the dialog can apply.
void AddCrossFillPages(TEntitySetupDlg& dlg, TldCrossFill& x)
{
    // Main
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    // Kept for the edge order check registered further down.
    const TColumnEdges edges =
        AddColumnEdges(dlg, Group(main, QStringLiteral("&Position")), QStringLiteral("LeftIe"), QStringLiteral("RightIe"));
    QFormLayout* overplot = Group(main, QStringLiteral("Overplot Fill"));
    auto* overplotFill = new TFillPicker;
    overplotFill->setFill(x.overplotBrush);
    dlg.AddControl(QStringLiteral("FillMidImg"), overplotFill);
    overplot->addRow(overplotFill);
    QFormLayout* look = Group(main, QStringLiteral("Appearance"));
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Frame"), dlg);
    frame->setToolTip(QStringLiteral("Adds a border around the column"));
    frame->setChecked(x.border);
    look->addRow(frame);

    // One page per curve
    const TCrossCurveControls c1 = AddCurvePage(dlg, x.curve1, 1);
    const TCrossCurveControls c2 = AddCurvePage(dlg, x.curve2, 2);

    // Grid: the value grid follows the first curve's scale.
    QCheckBox* onTop = Check(QStringLiteral("GridOnTopCb"), QStringLiteral("Grids On Top"), dlg);
    onTop->setChecked(x.gridsOnTop);
    QFormLayout* grid = dlg.Page(QStringLiteral("Grid"));
    grid->addRow(onTop);
    dlg.AddValueGrid(x.valueGrid, c1.log);
    dlg.AddDepthGrid(x.depthGrid);
    // These boxes are created by the two calls above, so they can be looked up only after them.
    // The casts are unchecked: each name must belong to a QCheckBox.
    auto* valueGrid = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("ValueGridCb")));
    auto* depthGrid = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("DepthgridCB")));
    valueGrid->setToolTip(QStringLiteral("Display vertical grid lines."));
    depthGrid->setText(QStringLiteral("P&lot Depth Grid"));
    depthGrid->setToolTip(QStringLiteral("Display a horizontal line grid."));
    auto* majValue = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("MajValueCb")));
    auto* minValue = static_cast<QCheckBox*>(dlg.Control(QStringLiteral("MinValueCb")));

    // Every grid box: both curves' log mode, the value divisions on while
    // the first curve is logarithmic, "Grids On Top" with either grid.
    auto formUpdate = [=] {
        SetLogScale(c1, c1.log->isChecked());
        SetLogScale(c2, c2.log->isChecked());
        // Runs after each click on a grid box, so clearing a value division while the first curve
        // is logarithmic ticks it again at once. The second curve has no such effect.
        if (c1.log->isChecked()) {
            majValue->setChecked(true);
            minValue->setChecked(true);
        }
        // Disabling the box keeps its tick, and the store saves that tick even when both grids are
        // off.
        onTop->setEnabled(valueGrid->isChecked() || depthGrid->isChecked());
    };
    // Uses clicked rather than toggled because formUpdate itself checks two of these boxes. A
    // check made by code emits no clicked signal, so it does not call itself again.
    for (const char* box : {"ValueGridCb", "MajValueCb", "MinValueCb", "DepthgridCB", "MajDepthCb", "MinDepthCb"})
        QObject::connect(static_cast<QCheckBox*>(dlg.Control(QString::fromLatin1(box))), &QCheckBox::clicked, &dlg,
                         formUpdate);
    // A Logarithmic box acts at once: its curve's log mode and cycle
    // buttons, then the grid page.
    for (const TCrossCurveControls& c : {c1, c2}) {
        // Sets the starting visibility, since toggled is emitted only on a later change.
        c.cycles->setVisible(c.log->isChecked());
        // The capture copies the controls, not the loop's reference, which would dangle once the
        // temporary list is gone. The formUpdate closure is copied along with them.
        QObject::connect(c.log, &QCheckBox::toggled, &dlg, [=](bool on) {
            SetLogScale(c, on);
            c.cycles->setVisible(on);
            formUpdate();
        });
    }
    // The controls were loaded before their signals were connected, so the dependent states are
    // worked out once by hand.
    formUpdate();

    // Apply: names, edges, then each curve's range, each on its page.
    AddBlankNameCheck(dlg, c1.name);
    AddBlankNameCheck(dlg, c2.name);
    AddEdgeOrderCheck(dlg, edges);
    // One check per curve, so that a refusal is tied to the minimum field of the curve at fault.
    // The comparison is strict: 10 and 10 is refused.
    for (const TCrossCurveControls& c : {c1, c2})
        dlg.AddCheck([=] {
            return c.min->Value() < c.max->Value() ||
                   TEntitySetupDlg::Refuse(c.min, QStringLiteral("The maximum value must be greater than the minimum value."));
        });

    // Covers the frame, the overplot fill and the grid order. The values of each curve are written
    // by the store that AddCurvePage registered for it.
    dlg.AddStore([=, &x] {
        x.border = frame->isChecked();
        x.overplotBrush = overplotFill->fill();
        x.gridsOnTop = onTop->isChecked();
    });
}
