#pragma once
// The symbol and pattern pickers of the item dialogs are the library
// dialogs: "Select Symbol" (SelectSymbol) and "Select Pattern"
// (SelectPattern), with their grids, previews and colour buttons.

#include "foundation/PatternDlg.h"
#include "foundation/SymbolDialog.h"
#include "foundation/ui/ColorButton.h"
#include "foundation/ui/LibraryGrid.h"
