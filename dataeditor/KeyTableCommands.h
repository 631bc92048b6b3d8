#pragma once
// The keyword editor's imports and exports of the modelling product's
// keyword tables.

class TKeyEditDlg;

enum class TKeywordTableEdition { QW99, QW2002, QW2004 };

// Asks for the table (after offering to save unsaved changes) and the
// keyword file to write; the written file becomes the settings' keyword file
// and the editor's list.
void ImportKeywordTable(TKeyEditDlg& dlg, TKeywordTableEdition edition);
// Writes the settings' keyword file, as it stands on disk, as a table.
void ExportKeywordTable(TKeyEditDlg& dlg, TKeywordTableEdition edition);
