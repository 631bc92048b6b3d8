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

// ---- text items, text, description and interval text columns, horizontal line ----
class TldTextColumn;
class TldDescription;
class TldHorzLine;
class TldIntervalText;

void AddTextColumnPages(TEntitySetupDlg& dlg, TldTextColumn& c);
void AddDescriptionPages(TEntitySetupDlg& dlg, TldDescription& d);
void AddHorzLinePages(TEntitySetupDlg& dlg, TldHorzLine& l);
void AddIntervalTextPages(TEntitySetupDlg& dlg, TldIntervalText& t);
