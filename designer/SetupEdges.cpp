// Position edits and font buttons of the dialogs that name their own
// controls (cross plot, bar-graph value, legend and note dialogs).
#include "designer/SetupPages.h"

#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "foundation/ui/ValidateEdit.h"

#include <QFormLayout>
#include <QPushButton>

double HorizontalEdgeMax()
{
    // As the body columns' edges: half a page beyond the page's right edge.
    return CurrentDesignSettings().pageWidth * 1.5 / UnitFactor();
}

TJvValidateEdit* EdgeEdit(TEntitySetupDlg& dlg, QFormLayout* form, const QString& name, const QString& key,
                          const QString& label, double inches, bool minimum, double maximum)
{
    TJvValidateEdit* e = TEntitySetupDlg::LengthEdit(4);
    e->SetHasMinValue(minimum);
    if (maximum > 0) {
        e->SetHasMaxValue(true);
        e->SetMaxValue(maximum);
    }
    e->SetValue(TEntitySetupDlg::ToDisplay(inches));
    dlg.AddControl(key, e);
    dlg.AddControl(name, e);
    form->addRow(label, e);
    return e;
}

void StoreEdges(TEntitySetupDlg& dlg, TJvValidateEdit* left, TJvValidateEdit* top, TJvValidateEdit* right,
                TJvValidateEdit* bottom)
{
    TldBase* entity = &dlg.entity();
    dlg.AddAfterStore([=] {
        TInchRect r = entity->location();
        for (auto [edit, value] : {std::pair{left, &r.left}, std::pair{top, &r.top}, std::pair{right, &r.right},
                                   std::pair{bottom, &r.bottom}})
            if (edit)
                *value = TEntitySetupDlg::FromDisplay(edit->Value());
        entity->setLocation(r);
        entity->SetBoundsFromRect(TldBase::InchesToPixels(r));
        entity->UpdateInches();
    });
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
