#pragma once
// The keyword picker: one stay-on-top window for the whole program that lists
// the lithology keywords of the keyword file, shows the selected keyword's
// pattern and puts the chosen keyword into a data grid's keyword or material
// column, or into a list (the pattern percentage editor).

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class TKeyList;

// What Select fills: called with the keyword and the mode (0 list, 1 keyword
// column, 2 material column). A list target returns false when it is full.
using TKeywordTarget = std::function<bool(const QString& keyword, int mode)>;

class TKeySelectFrm : public QDialog {
    Q_OBJECT
public:
    explicit TKeySelectFrm(QWidget* parent = nullptr);
    ~TKeySelectFrm() override;

    // Remembers target and mode, shows the picker and selects the keyword
    // (offering to create it when the file lacks it).
    void PutKeyword(const QString& text, TKeywordTarget target, int mode);
    // The next show makes the picker application-modal, above a modal
    // dialog that aims it at its list (otherwise that dialog blocks it); it
    // is modeless again once hidden.
    void ShowModalOver();
    // Remembers target and mode without showing the picker.
    void SetTarget(TKeywordTarget target, int mode);
    void ClearTarget();
    bool LoadKeywords();
    void DrawPattern();

    QStringList Keywords() const;
    int SelectedIndex() const;
    void SetSelectedIndex(int index);
    int Mode() const { return m_mode; }
    bool HasTarget() const { return bool(m_target); }
    bool Loaded() const { return m_loaded; }

public slots:
    void SelectBtnClick();
    void CloseBtnClick();
    void KeyEditBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QListWidget* m_list;
    QLabel* m_picture;
    std::unique_ptr<TKeyList> m_keys;
    TKeywordTarget m_target;
    int m_mode = 1;
    bool m_loaded = false;
    void unload();
};

// The program's picker, created hidden at start-up (null before).
extern TKeySelectFrm* gKeySelectFrm;
// Creates gKeySelectFrm hidden when it does not exist yet.
TKeySelectFrm* CreateKeySelectForm();
// The keyword editor; when set, "Edit Keywords" and the creation of a missing
// keyword run it (keyword to add, or empty) and it returns the keyword chosen
// with OK, or an empty text. Unset, these say that the editor is not
// available.
std::function<QString(const QString& addKeyword)>& KeywordEditorRunner();
