#pragma once
// The setup dialogs of the entity kinds and their registration with the
// design model's setup hook (TldBase::Edit).

#include "designer/SetupDialog.h"

#include <memory>

// The setup dialog of an entity, loaded from it; nullptr for a kind without
// a dialog.
std::unique_ptr<TEntitySetupDlg> CreateEntitySetupDialog(TldBase& entity, QWidget* parent = nullptr);
// Shows the entity's dialog modally; true when an Apply succeeded.
bool SetupEntity(TldBase& entity);
// Registers SetupEntity for every kind that has a dialog (replacing what was
// registered for those kinds before).
void RegisterEntitySetupDialogs();
// The type codes that have a setup dialog.
std::vector<TEntityType> EntityTypesWithSetupDialog();

// Reads a picture file for a header or footer picture item and, when it
// could be read, gives it to the item and applies the dialog; false (the
// item keeps its picture) when it could not.
class TldPicture;
bool SelectPicture(TEntitySetupDlg& dlg, TldPicture& picture, const QString& file);

// The logarithmic range of the curve and bar graph dialogs: a minimum not
// above 0 becomes 1, a maximum not above 0 counts as 1; the maximum becomes
// the minimum times ten to the whole number of decades between them
// (rounded half to even, at least one).
void LogScaleRange(double& min, double& max);
