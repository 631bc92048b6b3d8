// Position edits and font buttons of the dialogs that name their own
// controls (cross plot, bar-graph value, legend and note dialogs).
#include "designer/SetupPages.h"

#include "design/FieldValues.h"
#include "foundation/ui/ValidateEdit.h"

#include <QFormLayout>
#include <QPushButton>

TJvValidateEdit* EdgeEdit(TEntitySetupDlg& dlg, QFormLayout* form, const QString& name, const QString& key,
                          const QString& label, double inches, bool minimum, double maximum, int decimals)
{
    TJvValidateEdit* e = TEntitySetupDlg::LengthEdit(decimals);
    // An edge without bounds of its own keeps the design reader's.
    const double farthest = TEntitySetupDlg::ToDisplay(kMaxLocationInches);
    e->SetHasMinValue(true);
    e->SetMinValue(minimum ? 0.0 : -farthest);
    TEntitySetupDlg::SetEdgeMaximum(e, maximum);
    TEntitySetupDlg::ShowLength(e, inches);
    dlg.AddControl(key, e);
    dlg.AddControl(name, e);
    form->addRow(label, e);
    return e;
}

TFontPicker* NamedFontPicker(TEntitySetupDlg& dlg, const QString& buttonName, const QString& colorName,
                             const QString& hint, const TItemFont& font)
{
    auto* picker = new TFontPicker;
    picker->setFont(font);
    dlg.AddControl(buttonName, picker);
    dlg.AddControl(colorName, picker->colorButton());
    for (QPushButton* b : picker->findChildren<QPushButton*>())
        if (b != picker->colorButton())
            b->setToolTip(hint);
    return picker;
}
