#pragma once
// The pages each entity kind adds to its setup dialog.

#include "designer/SetupControls.h"

class TldCurve;
class TldHistogram;
class TldScalebar;
class TldLine;
class TldStaticText;
class TldLithology;
class TldPicture;

void AddCurvePages(TEntitySetupDlg& dlg, TldCurve& c);
void AddHistogramPages(TEntitySetupDlg& dlg, TldHistogram& h);
void AddScalebarPages(TEntitySetupDlg& dlg, TldScalebar& s);
void AddLinePages(TEntitySetupDlg& dlg, TldLine& l);
void AddTextPages(TEntitySetupDlg& dlg, TldStaticText& t);
void AddLithologyPages(TEntitySetupDlg& dlg, TldLithology& l);
void AddPicturePages(TEntitySetupDlg& dlg, TldPicture& p);

// ---- cross plot, bar-graph value, legend and note dialogs ----
#include <memory>

class QGroupBox;
class TldCrossFill;
class TJvValidateEdit;

void AddCrossFillPages(TEntitySetupDlg& dlg, TldCrossFill& c);
// The dialogs that build their own name controls (a drop-down, a name edit
// only some notes have).
std::unique_ptr<TEntitySetupDlg> CreateHistValueDlg(TldBase& e, QWidget* parent);
std::unique_ptr<TEntitySetupDlg> CreateLegendDlg(TldBase& e, QWidget* parent);
std::unique_ptr<TEntitySetupDlg> CreateNoteDlg(TldBase& e, QWidget* parent);

// The largest horizontal position in display units: one and a half page
// widths.
double HorizontalEdgeMax();
// A position edit in display units (4 decimals) on a form, loaded with a
// length in inches; registered under its own name and under the location
// key ("LEFT", "TOP", "RIGHT", "BOTTOM"). minimum: whether it is at least
// 0; maximum: the upper bound, none when not above 0.
TJvValidateEdit* EdgeEdit(TEntitySetupDlg& dlg, QFormLayout* form, const QString& name, const QString& key,
                          const QString& label, double inches, bool minimum, double maximum);
// After the stores of Apply: the entity's location from the edits (those
// given) and its bounds from the location.
void StoreEdges(TEntitySetupDlg& dlg, TJvValidateEdit* left, TJvValidateEdit* top, TJvValidateEdit* right,
                TJvValidateEdit* bottom);
// The "&Font" button with its colour button, registered under the given
// names, with the button's hint.
TFontPicker* NamedFontPicker(TEntitySetupDlg& dlg, const QString& buttonName, const QString& colorName,
                             const QString& hint, const TItemFont& font);
