/*
 * Builds the Main page of a horizontal body line's setup dialog: it adds the controls, fills them
 * from the TldHorzLine and registers the checks and one store step with the dialog. The line is
 * written only inside that store step, through a captured reference, so it must live as long as
 * the dialog can call it.
 */
#include "designer/EntitySetupDialogs.h"
#include "designer/SetupPages.h"
#include "designer/TextSetupParts.h"

#include "design/BodyLines.h"
#include "foundation/ui/ValidateEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <cmath>

using namespace setupctl;

// ---- horizontal body line ----

void AddHorzLinePages(TEntitySetupDlg& dlg, TldHorzLine& l)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    if (QLineEdit* name = ColumnNameEdit(dlg, QStringLiteral("NameEd")))
        name->setToolTip(QStringLiteral("Id for this entity."));
    const TColumnEdges edges = AddColumnEdges(dlg, main, QStringLiteral("LeftIe"), QStringLiteral("RightIe"));

    auto* pen = new TPenPicker;
    dlg.AddControl(QStringLiteral("PEN"), pen);
    // One picker is registered under two control names, so both lead to the same pen.
    dlg.AddControl(QStringLiteral("LineBtn"), pen);
    main->addRow(QStringLiteral("Line"), pen);
    pen->setPen(l.pen);

    QCheckBox* autoCb = Check(QStringLiteral("AutoIntervalCb"), QStringLiteral("&Automatic intervals."), dlg);
    autoCb->setToolTip(QStringLiteral("Place lines at regular depth intervals."));
    main->addRow(autoCb);
    TJvValidateEdit* interval = TEntitySetupDlg::FloatEdit(9);
    dlg.AddControl(QStringLiteral("IntervalEd"), interval);
    main->addRow(QStringLiteral("Interval"), interval);
    autoCb->setChecked(l.autoIntervals);
    interval->SetValue(l.interval);
    // The interval counts only while lines are placed at regular intervals.
    auto update = [autoCb, interval] { interval->setEnabled(autoCb->isChecked()); };
    QObject::connect(autoCb, &QCheckBox::toggled, &dlg, update);
    // The box was set before the signal was connected, so the interval's first enabled state needs
    // this direct call.
    update();

    // Zero is refused only in automatic mode. A negative interval passes here and loses its sign
    // in the store step: -2.5 is saved as 2.5.
    dlg.AddCheck([autoCb, interval] {
        return !autoCb->isChecked() || interval->Value() != 0 ||
               TEntitySetupDlg::Refuse(interval, QStringLiteral("The interval must be greater than 0."));
    });
    AddEdgeOrderCheck(dlg, edges);
    dlg.AddStore([=, &l] {
        l.autoIntervals = autoCb->isChecked();
        l.interval = std::fabs(interval->Value());
        l.pen = pen->pen();
    });
}
