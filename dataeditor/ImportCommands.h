#pragma once
// The data editor's import and export commands besides LAS: delimited text,
// dBASE tables, borehole files and workbooks.

#include <QString>
#include <QStringList>

class TLogEditFrm;

// "&Text (ASCII)..." and "&DBF..." are enabled when the document has a page
// besides SETUP.
bool HasImportTargetPage(TLogEditFrm& editor);

void TextASCII1Click(TLogEditFrm& editor);
void DBF1Click(TLogEditFrm& editor);
// Asks for borehole files (several at once): the first goes into this editor
// when its document is new and untouched, every other into a new tab.
void TerravexBoreholes1Click(TLogEditFrm& editor);
// Imports one borehole file into the editor's document; false (the document
// unchanged, the message shown) when the file is refused.
bool ImportBoreholeFile(TLogEditFrm& editor, const QString& fileName);
void ImportExcelClick(TLogEditFrm& editor);
void ExportExcelClick(TLogEditFrm& editor);

// The open dialog with multiple selection (the dialog hook answers with the
// names separated by line breaks).
QStringList AskFileNames(const QString& title, const QString& filter);
