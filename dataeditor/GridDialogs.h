#pragma once
// The small modal dialogs of the data editor's grids: rows (append, insert,
// delete, go to), entity name, multi-data column headers and pattern
// percentage headers, plus the file-name questions of the editor. Each can be
// answered by a hook (tests, batch runs) instead of a window.

#include <QString>
#include <QStringList>
#include <functional>

class TDataPage;
class QWidget;

enum TRowsDialogMode { rdAppend = 0, rdInsert = 1, rdDelete = 2, rdGoTo = 3 };

struct TDataEditorDialogHooks {
    std::function<bool(int mode, int& row, int& count)> rows;
    std::function<bool(QString& name, QString& group, const QStringList& names, const QString& caption,
                       const QStringList* groups)>
        entityName;
    // Edits the data-column titles of a multi-column page.
    std::function<bool(QStringList& titles, int pageType, const QStringList& designNames)> multiColumn;
    std::function<bool(QStringList& names)> percentHeaders;
    // save: a Save dialog, else an Open dialog; returns the chosen file or
    // empty for Cancel.
    std::function<QString(const QString& title, const QString& start, const QString& filter, bool save)> fileName;
    // An input box; false on Cancel.
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> inputText;
};
TDataEditorDialogHooks& DataEditorDialogHooks();

bool ExecuteRowsDialog(int mode, int& row, int& count);
bool ExecuteEntityNameDialog(QString& name, QString& group, const QStringList& names, const QString& caption,
                             const QStringList* groups);
// Edits the titles of the page's data columns (from column 1, or 2 for type
// 18); the page gets as many data columns as names.
bool ExecuteMultiColumnDialog(TDataPage& page, int pageType, const QStringList& designNames);
bool ExecutePercentHeadersDialog(QStringList& names);
QString AskFileName(const QString& title, const QString& start, const QString& filter, bool save);
bool AskInputText(const QString& caption, const QString& prompt, QString& value);

// A confirmation with Yes, No and Cancel (No when nobody answers): 1 Yes,
// 0 No, -1 Cancel.
int AskYesNoCancel(const QString& text);

// Before a command gives a page `rows` rows: above kMaxPageRows it is
// refused with a warning, above kAskPageRows the user is asked (No when
// nobody answers). True when the command may go on.
bool ConfirmRowCount(double rows);

// Adds the name unless the list holds it already.
void AddUniqueName(const QString& name, QStringList& list);
