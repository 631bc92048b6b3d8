// "Well Construction Setup": the diagram's scale (the boring diameter that
// spans it), its margin, and the captions beside it with their font, leader
// lines, arrows and the split of the column between diagram and captions.

#include "designer/SetupPages.h"

#include "design/SymbolColumns.h"
#include "foundation/Utils.h"
#include "foundation/ui/ValidateEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace setupctl;

// Loads w into the controls and writes it back only in the store step, which holds w by reference;
// w has to outlive that step.
void AddWellPages(TEntitySetupDlg& dlg, TldWellColumn& w)
{
    dlg.pages()->setTabText(0, QStringLiteral("&Main"));
    QFormLayout* main = dlg.Page(QStringLiteral("&Main"));
    QLineEdit* name = ColumnNameEdit(dlg, QStringLiteral("ColNameEd"));
    const TColumnEdges edges = AddColumnEdges(dlg, main, QStringLiteral("LeftEd"), QStringLiteral("RightEd"), 9);
    edges.left->SetDisplayFormat(dfFloatGeneral);
    edges.right->SetDisplayFormat(dfFloatGeneral);

    QFormLayout* options = Group(main, QStringLiteral("Options"));
    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("&Border around column"), dlg);
    frame->setToolTip(QStringLiteral("Displays a border around the column in the compiled log."));
    frame->setChecked(w.border);
    options->addRow(frame);
    // The diameter is in the data's units: no display-unit conversion.
    TJvValidateEdit* width = TEntitySetupDlg::LengthEdit(2);
    width->SetValue(w.diameter);
    dlg.AddControl(QStringLiteral("WidthEd"), width);
    Group(options, QStringLiteral("Max &Boring Diameter"))->addRow(width);
    TJvValidateEdit* margin = TEntitySetupDlg::LengthEdit(4);
    // The margin is shown in display units and turned back by FromDisplay in the store step. The
    // two calls have to stay a pair, or storing would change a margin nobody edited.
    margin->SetValue(TEntitySetupDlg::ToDisplay(w.margin));
    dlg.AddControl(QStringLiteral("MarginEd"), margin);
    Group(options, QStringLiteral("Margin"))->addRow(margin);

    // Captions
    QFormLayout* captions = dlg.Page(QStringLiteral("&Captions"));
    QCheckBox* labels = Check(QStringLiteral("LabelsCb"), QStringLiteral("Plot Labels"), dlg);
    labels->setChecked(w.captions);
    captions->addRow(labels);
    // One parent for the font, leader, split and arrow controls: disabling a Qt widget disables
    // its children, so a single setEnabled call covers them.
    auto* labelsPnl = new QWidget;
    dlg.AddControl(QStringLiteral("LabelsPnl"), labelsPnl);
    auto* pnl = new QFormLayout(labelsPnl);
    captions->addRow(labelsPnl);
    auto* font = new TFontPicker;
    font->setFont(w.font);
    dlg.AddControl(QStringLiteral("FontBtn"), font);
    dlg.AddControl(QStringLiteral("FontColorBtn"), font->colorButton());
    pnl->addRow(font);
    QCheckBox* leaders = Check(QStringLiteral("LeaderLinesCb"), QStringLiteral("Plot Leader Lines"), dlg);
    leaders->setChecked(w.leaders);
    auto* linePnl = new TPenPicker;
    linePnl->setPen(w.leaderPen);
    dlg.AddControl(QStringLiteral("LinePnl"), linePnl);
    pnl->addRow(leaders, linePnl);

    QGroupBox* splitBox = nullptr;
    QFormLayout* split = Group(pnl, QStringLiteral("Diagram/Caption Split"), &splitBox);
    auto* scale = new QWidget;
    auto* sl = new QGridLayout(scale);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("0% 100%")), 0, 0, Qt::AlignLeft);
    sl->addWidget(new QLabel(QStringLiteral("Diagram Caption")), 0, 1, Qt::AlignHCenter);
    sl->addWidget(new QLabel(QStringLiteral("100% 0%")), 0, 2, Qt::AlignRight);
    auto* splitTb = new QSlider(Qt::Horizontal);
    // The position is the diagram's share in percent. The range keeps the caption's share, 100
    // minus the position, within 0 to 100 as well.
    splitTb->setRange(0, 100);
    splitTb->setSingleStep(5);
    splitTb->setPageStep(1);
    splitTb->setTickInterval(10);
    splitTb->setTickPosition(QSlider::TicksBelow);
    splitTb->setValue(50);
    dlg.AddControl(QStringLiteral("SplitTb"), splitTb);
    sl->addWidget(splitTb, 1, 0, 1, 3);
    split->addRow(scale);
    // Position 30 gives "Diagram (30)/Caption (70)". The box is the connection's context object,
    // so the handler is dropped together with the box it writes to.
    QObject::connect(splitTb, &QSlider::valueChanged, splitBox, [splitBox](int pos) {
        splitBox->setTitle(QStringLiteral(" Diagram (%1)/Caption (%2)").arg(pos).arg(100 - pos));
    });
    // A split outside the range goes to the nearer end, and the store step saves the slider's
    // position: 120 is shown as 100 and saved as 100.
    splitTb->setValue(std::clamp(w.split, 0, 100));
    QCheckBox* arrows = Check(QStringLiteral("ArrowCb"), QStringLiteral("&Arrows"), dlg);
    arrows->setChecked(w.arrows);
    pnl->addRow(arrows);

    // The captions panel follows "Plot Labels"; the leader line inside it
    // also needs "Plot Leader Lines".
    auto enable = [=] {
        labelsPnl->setEnabled(labels->isChecked());
        // The pen picker lies inside labelsPnl, and Qt keeps a child disabled while its parent is.
        // With Plot Labels off and Plot Leader Lines on it stays disabled, and it becomes usable
        // once the labels are switched on.
        linePnl->setEnabled(leaders->isChecked());
    };
    QObject::connect(labels, &QCheckBox::toggled, &dlg, enable);
    QObject::connect(leaders, &QCheckBox::toggled, &dlg, enable);
    // The boxes were set before their signals were connected, so the first state has to be applied
    // by hand.
    enable();

    AddBlankNameCheck(dlg, name, false);
    AddEdgeOrderCheck(dlg, edges);
    dlg.AddCheck([edges] {
        return edges.left->Value() >= 0 || TEntitySetupDlg::Refuse(edges.left, QStringLiteral("The left edge must be greater than 0."));
    });
    dlg.AddCheck([width] {
        // Refuse is reached only when the width is zero or negative, and its result then becomes
        // the result of the check.
        return width->Value() > 0 || TEntitySetupDlg::Refuse(width, QStringLiteral("The diagram width must be greater than 0."));
    });
    // Writes the controls' values even when they are disabled, so the leader pen, font and split
    // are kept while the captions are switched off. The column's name and edges are not written
    // here.
    dlg.AddStore([=, &w] {
        w.diameter = width->Value();
        w.margin = TEntitySetupDlg::FromDisplay(margin->Value());
        w.border = frame->isChecked();
        w.captions = labels->isChecked();
        w.split = splitTb->value();
        w.leaders = leaders->isChecked();
        w.font = font->font();
        w.leaderPen = linePnl->pen();
        w.arrows = arrows->isChecked();
    });
    // The caption font becomes the font of the next new item.
    dlg.AddAfterStore([font] { StoreItemFont(font->font()); });
}
