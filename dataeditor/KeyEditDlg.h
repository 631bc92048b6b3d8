#pragma once
// The keyword editor: the lithology keywords of the program's keyword file
// with the look of each (pattern, density, colours, fill width, border).
// Keywords are added, renamed, deleted and found here; the list is saved to
// the keyword file named in the settings.

#include "foundation/ui/ProgramEnd.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TJvValidateEdit;
class TFindKeyDlg;
class TKeyPattern;
struct TPatternFill;

class TKeyEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TKeyEditDlg(QWidget* parent = nullptr);
    ~TKeyEditDlg() override;

    // Adds a row of default attributes and makes it current (no duplicate
    // test: the picker calls it for a keyword it found missing).
    void AddKeyword(const QString& keyword);
    QString SelectedKeyword() const { return m_selected; }
    bool Modified() const { return m_modified; }
    int CurrentIndex() const { return m_current; }
    void SetCurrentIndex(int index);
    QStringList Keywords() const;
    const TKeyPattern* CurrentPattern() const;

    bool LoadKeywords();
    // The list kept as a recovery copy when the program last ended without
    // its user: its keywords become the list, modified and tied to no file
    // (the copy stays the list's kept copy until the list is saved or the
    // user discards it). Save, OK and the Yes of the close question ask
    // where to write it, starting with the copy's own name in the folder of
    // the settings' keyword file, so that a keyword file is replaced only
    // once the user has chosen it. False (with the reason shown) when the
    // copy is refused.
    bool TakeRecoveredKeywords(const QString& copy);
    bool Recovered() const { return m_recovered.Held(); }
    // Writes the modified list as a recovery copy (an end without the user)
    // and adds the copy's name to `kept`; false when it could not be
    // written. A recovered list's older copy goes.
    bool KeepForRecovery(QStringList& kept);
    bool SaveKeywords(const QString& file);
    // False when the user cancelled.
    bool ConfirmSave();
    // Adds a keyword unless one equal ignoring case exists (warning then).
    bool AddUnique(const QString& keyword);
    bool RenameCurrent(const QString& keyword);
    void DeleteCurrent();
    // The search of the Find window: from the row after SearchIndex.
    bool FindNext(const QString& text);
    int SearchIndex = -1;
    // The width edit's text as typed: 1 to 100 stored as is; a digit that
    // makes it more than 100 is refused (the field shows the stored width
    // again); an empty text or 0 waits for the field's limits.
    void SetFillWidthText(const QString& text);
    void StepFillWidth(int delta);
    // Stores a width of 1 to 100 in the current keyword (modified when it changes).
    void StoreFillWidth(int v);
    // The listing of "View as text...".
    QStringList TextListing() const;
    // The caption names the settings' keyword file.
    void UpdateCaption();

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBTNClick();
    void FindBTNClick();
    void PatternBTNClick();
    void OKBtnClick();
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Append1Click();
    void ImportLegacyClick();
    // Import > "Terravex 2006": keywords from a project database's type tables.
    void Terravex20061Click();
    // The import after the dialog: appends the lines to the list (the list
    // saved first) or writes them as the new keyword file and loads it.
    bool ImportProjectKeywords(const QString& database, bool lithology, bool stratigraphy, bool append,
                               const QString& output);
    void ExportBtnClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Item {
        QString keyword;
        std::unique_ptr<TKeyPattern> pattern;
    };
    std::vector<Item> m_items;
    int m_current = -1;
    bool m_modified = false;
    bool m_showing = false;
    QString m_selected;
    QListWidget* m_list;
    QLabel* m_picture;
    QLabel* m_attributes;
    TJvValidateEdit* m_width;
    QCheckBox* m_border;
    TFindKeyDlg* m_find = nullptr;
    programend::RecoveredWork m_recovered;

    // Save As: true when the list was written under the name chosen.
    bool saveAsChosen();

    void refill();
    void ShowCurrentKeyword();
    void DrawCurrentPattern();
    void sortItems();
    // Reads a keyword file into `items`; false, with the reason shown, when
    // it is refused (nothing of it is kept then).
    bool readKeywordFile(const QString& file, std::vector<Item>& items);
    // The list becomes `items`, sorted, unmodified.
    void takeKeywords(std::vector<Item> items);
    // Sorts the rows and makes the row of `item` current.
    void sortKeeping(const TKeyPattern* item);
};

// "Search": the keyword editor's stay-on-top Find window. "Next" searches on
// from the row after the last one found; it is not case sensitive.
class TFindKeyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFindKeyDlg(TKeyEditDlg* editor);
    // Searches for the edit's text; true when a row was found.
    bool Next();
    QLineEdit* SrchEDIT = nullptr;
    QPushButton* NextBtn = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    TKeyEditDlg* m_editor;
};

// The pattern selection of the editor's "Pattern" button (the pattern
// library file and the fill, changed on OK); set by the program, which has
// the library dialogs. Unset, the button says it is not available.
std::function<bool(QString& library, TPatternFill& fill)>& KeywordPatternPicker();
// Shows the keyword editor on the list of a recovery copy (see
// TKeyEditDlg::TakeRecoveredKeywords).
void EditRecoveredKeywords(const QString& copy);
// Tests run the Find window through this instead of exec().
std::function<void(TFindKeyDlg&)>& FindWindowRunner();
