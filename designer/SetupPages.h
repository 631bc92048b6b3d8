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
