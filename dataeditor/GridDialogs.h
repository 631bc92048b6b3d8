#pragma once
// The small modal dialogs of the data editor's grids: rows (append, insert,
// delete, go to), entity name, multi-data column headers and pattern
// percentage headers, plus the file-name questions of the editor. Each can be
// answered by a hook (tests, batch runs) instead of a window.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class TDataPage;
class QComboBox;
class QListWidget;
class QPushButton;
class QTableWidget;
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

// "Multi-Data Column Editor": the titles of a Multi-Curve or
// Multi-Interval-Data page in 40 numbered rows ("Order"); a name list floats
// over the current name cell with the design's names of that kind and every
// title; names longer than 64 characters are refused.
class TMultiColF : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 40;
    static constexpr int kMaxNameLength = 64;
    TMultiColF(const QStringList& titles, int pageType, const QStringList& designNames, QWidget* parent = nullptr);
    // The names up to the last row that has one.
    QStringList Titles() const;
    void accept() override;

    QTableWidget* HeaderGrd = nullptr;
    QComboBox* NameCmb = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void addName(const QString& name);
    void placeCombo(int row);
    void commitName(int row);
    int m_comboRow = -1;
};

// "Pattern Percentage Editor": the keyword list of a Percent page, ordered by
// dragging; Delete (key or button) removes the selected keyword, "Add
// Keywords" opens the keyword picker aimed at the list (at most 120). The
// dialog opens where it was last closed.
class TPatPercFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPercentKeywords = 120;
    explicit TPatPercFrm(const QStringList& names, QWidget* parent = nullptr);
    ~TPatPercFrm() override;
    QStringList Names() const;
    // Appends a keyword; false (after the warning) when the list is full.
    bool AddKeyword(const QString& keyword);
    void DeleteSelected();
    void AddKeywordsClick();
    void done(int result) override;

    QListWidget* PercentLb = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
// A file name chosen in a file dialog. A name to save to that names a file
// already there is asked about through the message layer (the file
// dialog's own box is not used), unless `confirmReplace` is false: then
// the caller asks with ConfirmReplaceFile once it has settled the name.
// F1 in the file dialog opens the section of `helpContext` when one is given.
QString AskFileName(const QString& title, const QString& start, const QString& filter, bool save,
                    bool confirmReplace = true, int helpContext = 0);
// Whether an existing file may be written over (No when nobody answers);
// true at once for a name no file has.
bool ConfirmReplaceFile(const QString& file);
// F1 in the box opens the section of `helpContext` when one is given.
bool AskInputText(const QString& caption, const QString& prompt, QString& value, int helpContext = 0);

// A confirmation with Yes, No and Cancel (No when nobody answers): 1 Yes,
// 0 No, -1 Cancel.
int AskYesNoCancel(const QString& text);

// Before a command gives a page `rows` rows: above kMaxPageRows it is
// refused with a warning, above kAskPageRows the user is asked (No when
// nobody answers). True when the command may go on.
bool ConfirmRowCount(double rows);

// Adds the name unless the list holds it already.
void AddUniqueName(const QString& name, QStringList& list);
