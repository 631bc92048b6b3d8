#pragma once
// Controls shared by the text and column setup dialogs: a titled radio
// group with an item index, the entity-name drop-down in the name row, a
// column's frame check with its font, and a step run when the dialog is
// shown.

#include "designer/SetupPages.h"

#include <QGroupBox>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// Radio buttons in a titled box, laid out in the given number of columns;
// the item index is -1 when no button is checked.
class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr);
    int itemIndex() const;
    // An index outside the items leaves every button unchecked.
    void setItemIndex(int index);
    QRadioButton* button(int index) const;
    int count() const;

private:
    QButtonGroup* m_group = nullptr;
};

// A radio group registered under `key` and added as a row of a form.
TRadioGroup* AddRadioGroup(TEntitySetupDlg& dlg, QFormLayout* form, const QString& key, const QString& title,
                           const QStringList& items, int columns, int index);

// The entity-name drop-down (NameCmb) in the row of the dialog's name edit:
// the name edit becomes the drop-down's editor, so trimming and storing the
// name stay with it. Filled with the names of the given types on the
// entity's canvas, the entity's own name added when missing.
QComboBox* NameComboInNameRow(TEntitySetupDlg& dlg, const TEntityTypeSet& types);

// "F&rame Column" (FrameCb) and the "&Font" button (Button1) with its
// colour button (FontColorBtn) of a text column, loaded from the column.
struct TFrameAndFont {
    QCheckBox* frame = nullptr;
    TFontPicker* font = nullptr;
};
TFrameAndFont AddFrameAndFont(TEntitySetupDlg& dlg, QFormLayout* form, bool border, const TItemFont& font);

// Runs `step` each time the dialog is shown.
void OnDialogShow(QDialog& dlg, std::function<void()> step);
