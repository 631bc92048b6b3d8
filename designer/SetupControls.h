#pragma once
// Small builders shared by the entity setup dialogs: named radio buttons
// and check boxes, exclusive rows, group boxes laid out as forms, radio
// choices and the value-scale controls of the curve and bar graph dialogs.

#include "designer/SetupDialog.h"

#include <initializer_list>
#include <utility>

#include "design/DesignTypes.h"

#include <optional>

class QButtonGroup;
class QGroupBox;
class QRadioButton;

namespace setupctl {

QRadioButton* Radio(const QString& key, const QString& text, TEntitySetupDlg& dlg);
QCheckBox* Check(const QString& key, const QString& text, TEntitySetupDlg& dlg);
// Exclusive buttons side by side in one row of a form; ids 0, 1, ...
QButtonGroup* ExclusiveRow(TEntitySetupDlg& dlg, QFormLayout* form, std::initializer_list<QRadioButton*> buttons);
// A group box laid out as a form, added as a row of a page.
QFormLayout* Group(QFormLayout* page, const QString& title, QGroupBox** box = nullptr);
// Radio buttons of one choice in a group box, with ids 0, 1, ...; the
// button of `current` is checked (none when it is out of range).
QButtonGroup* Choice(TEntitySetupDlg& dlg, QFormLayout* page, const QString& title,
                     std::initializer_list<std::pair<const char*, const char*>> buttons, int current);
// The "&Scaling" controls of a value scale: "&Logarithmic", the smaller
// and the larger value, the cycle buttons and the direction. In logarithmic
// mode the maximum is read only and kept whole decades above the minimum.
// Apply stores left and right edge values by the direction and the linear
// flag. Returns the logarithmic check box.
QCheckBox* AddScaling(TEntitySetupDlg& dlg, QFormLayout* g, double& left, double& right, bool& linear,
                      const QString& lowHighHint, const QString& highLowHint);

// The names of the design's entities of the given types on a section's
// canvas, from the controller whose setup dialog is open (none without one).
QStringList EntityNamesOfTypes(TDesignSection canvas, const TEntityTypeSet& types);

// An entity-name drop-down: filled with EntityNamesOfTypes for the canvas
// (the edited entity's own section unless given), with `name` added when
// missing and shown; when the list drops down, typed text that is not in
// it yet joins it. Apply stores the shown text into `name`. Registered as
// the control `key`.
QComboBox* NameCombo(TEntitySetupDlg& dlg, const QString& key, const TEntityTypeSet& types, QString& name,
                     std::optional<TDesignSection> canvas = {});

} // namespace setupctl
