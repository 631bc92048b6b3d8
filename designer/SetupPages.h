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

// ---- tadpole, vertical text, lithology and well construction columns ----
class TldTadpole;
class TldVerticalText;
class TldWellColumn;
class QLineEdit;
class QWidget;

void AddTadpolePages(TEntitySetupDlg& dlg, TldTadpole& t);
void AddVerticalTextPages(TEntitySetupDlg& dlg, TldVerticalText& v);
void AddWellPages(TEntitySetupDlg& dlg, TldWellColumn& w);

// The left and right edge edits of a body column whose dialog checks its
// edges itself: registered as "LEFT" and "RIGHT" and under the dialog's own
// names, at most one and a half page widths, and Apply moves the column to
// them once every check passed.
struct TColumnEdges {
    TJvValidateEdit* left = nullptr;
    TJvValidateEdit* right = nullptr;
};
TColumnEdges AddColumnEdges(TEntitySetupDlg& dlg, QFormLayout* form, const QString& leftName,
                            const QString& rightName, int decimals = 4);
// The check that the name edit is not blank ("The Entity Name can't be
// blank."), added at this point of the dialog's order.
void AddBlankNameCheck(TEntitySetupDlg& dlg, QLineEdit* name, bool selectText = true);
// The check that the left edge lies left of the right edge (equal edges are
// refused), added at this point of the dialog's order.
void AddEdgeOrderCheck(TEntitySetupDlg& dlg, const TColumnEdges& edges);
// The name edit the dialog was built with, registered under the dialog's
// own name as well.
QLineEdit* ColumnNameEdit(TEntitySetupDlg& dlg, const QString& name);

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

// A position edit in display units (4 decimals) on a form, loaded with a
// length in inches; registered under its own name and under the location
// key ("LEFT", "TOP", "RIGHT", "BOTTOM"). minimum: whether it is at least
// 0; maximum: the upper bound. Without either, the edge is held to the
// farthest location the design reader takes (kMaxLocationInches).
TJvValidateEdit* EdgeEdit(TEntitySetupDlg& dlg, QFormLayout* form, const QString& name, const QString& key,
                          const QString& label, double inches, bool minimum, double maximum, int decimals = 4);
// The "&Font" button with its colour button, registered under the given
// names, with the button's hint.
TFontPicker* NamedFontPicker(TEntitySetupDlg& dlg, const QString& buttonName, const QString& colorName,
                             const QString& hint, const TItemFont& font);

// ---- text items, text, description and interval text columns, horizontal line ----
class TldTextColumn;
class TldDescription;
class TldHorzLine;
class TldIntervalText;

void AddTextColumnPages(TEntitySetupDlg& dlg, TldTextColumn& c);
void AddDescriptionPages(TEntitySetupDlg& dlg, TldDescription& d);
void AddHorzLinePages(TEntitySetupDlg& dlg, TldHorzLine& l);
void AddIntervalTextPages(TEntitySetupDlg& dlg, TldIntervalText& t);

// Header and footer items, simple body columns
class TldRectangle;
class TldSymbol;
class TldPattern;
class TldPatternPercent;
class TldSymbolColumn;
class TldVertLine;
class TldFillColumn;
class TldRasterColumn;

void AddRectanglePages(TEntitySetupDlg& dlg, TldRectangle& r);
void AddSymbolPages(TEntitySetupDlg& dlg, TldSymbol& s);
void AddPatternPages(TEntitySetupDlg& dlg, TldPattern& p);
void AddPatternPercentPages(TEntitySetupDlg& dlg, TldPatternPercent& p);
void AddSymbolColumnPages(TEntitySetupDlg& dlg, TldSymbolColumn& s);
void AddVertLinePages(TEntitySetupDlg& dlg, TldVertLine& l);
void AddFillColumnPages(TEntitySetupDlg& dlg, TldFillColumn& f);
void AddRasterColumnPages(TEntitySetupDlg& dlg, TldRasterColumn& r);
// The line-style picker of the line, rectangle and body line dialogs
// ("LineImg", also found as "PEN"), added to the form as "Line".
TPenPicker* AddLinePicker(TEntitySetupDlg& dlg, QFormLayout* form, const TPenRecord& pen);
// A check box with a colour button (registered as `key`) beside it, as one
// row of the form.
TColorBtn* AddCheckWithColor(TEntitySetupDlg& dlg, QFormLayout* form, QCheckBox* check, const QString& key,
                             plat::COLORREF color);
