#pragma once
// The data editor's LAS and column-tool commands: the LAS import and export
// and the column tools on the current grid.

class TLogEditFrm;

void LASImportClick(TLogEditFrm& editor);
void LASExportClick(TLogEditFrm& editor);
// True when some data page can be exported to LAS (types 7, 8, 9, 12, 17, 18, 32).
bool HasLasExportablePage(TLogEditFrm& editor);

enum TColumnTool { ctMathConstant, ctMathColumn, ctFilter, ctSmooth, ctResample };
void ColumnToolClick(TLogEditFrm& editor, TColumnTool tool);
