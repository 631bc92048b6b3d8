// The entity-name drop-down of the setup dialogs: filled from the design of
// the dialog's designer while the dialog is open, with the entity's own name
// added, typed names joining the list as it drops down, Apply storing the
// text.
#include <gtest/gtest.h>

#include "DesignerModel.h"
#include "design/CurveColumns.h"
#include "designer/SetupControls.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using designtest::DesignerModel;

TEST(SetupNameCombo, ListsTheDesignsEntitiesWhileTheDialogIsOpen)
{
    DesignerModel m;
    auto* gr = m.add<TldCurve>(dsBody, plat::Rect(10, 10, 100, 400));
    gr->setEntityName(QStringLiteral("GR"));
    auto* sp = m.add<TldCurve>(dsBody, plat::Rect(110, 10, 200, 400));
    sp->setEntityName(QStringLiteral("SP"));

    QString target = QStringLiteral("CALI");
    QStringList shown;
    QString stored;
    RegisterEntitySetup(etCurve, [&](TldBase& e) {
        TEntitySetupDlg dlg(e, QStringLiteral("t"), TSetupPlacement::BodyColumn, TNameMode::Required);
        QComboBox* cmb = setupctl::NameCombo(dlg, QStringLiteral("NameCmb"), {etCurve}, target);
        for (int i = 0; i < cmb->count(); ++i)
            shown << cmb->itemText(i);
        EXPECT_EQ(cmb->currentText(), QStringLiteral("CALI"));
        cmb->setCurrentText(QStringLiteral("RHOB"));
        cmb->showPopup(); // typed text joins the list
        EXPECT_GE(cmb->findText(QStringLiteral("RHOB")), 0);
        cmb->hidePopup();
        EXPECT_TRUE(dlg.Apply());
        stored = target;
        return true;
    });
    EXPECT_TRUE(m.controller->EditEntity(*gr));
    RegisterEntitySetup(etCurve, nullptr);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("GR"), QStringLiteral("SP"), QStringLiteral("CALI")}));
    EXPECT_EQ(stored, QStringLiteral("RHOB"));
    // Outside an open dialog there is no design to list.
    EXPECT_TRUE(setupctl::EntityNamesOfTypes(dsBody, {etCurve}).isEmpty());
}

} // namespace
