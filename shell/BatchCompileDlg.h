#pragma once
// The "Batch Compile" dialog: a grid of the batch list's rows with commands
// to add, edit, delete, load and save them, and the "Batch Editor" dialog
// that edits one row. The data editor's batch compile shows them on a list
// it owns and runs the rows when the user chooses "Go".

#include "foundation/ui/ProgramEnd.h"
#include "shell/BatchList.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TJvValidateEdit;

class TBatEditFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBatEditFrm(QWidget* parent = nullptr);

    void LoadFromBatch(const TBatchObj& row);
    void StoreToBatch(TBatchObj& row) const;
    // A data file was chosen: its SETUP depths fill the depth edits.
    void DataFileChosen(const QString& file);
    // OK: closes only when every check passes.
    void OKBtnClick();

    QLineEdit* DataEd = nullptr;
    TJvValidateEdit* TopDepthRE = nullptr;
    TJvValidateEdit* BottomDepthRe = nullptr;
    QLineEdit* LdfxEd = nullptr;
    TJvValidateEdit* ScaleRE = nullptr;
    QCheckBox* ContinuousCb = nullptr;
    QCheckBox* ReportCb = nullptr;
    QComboBox* HdrP1Cmb = nullptr;
    QComboBox* FtrP1Cmb = nullptr;
    QComboBox* HdrP2Cmb = nullptr;
    QComboBox* FtrP2Cmb = nullptr;
    QComboBox* HdrLastCmb = nullptr;
    QComboBox* FtrLastCMb = nullptr;
    QSpinBox* StartPageEd = nullptr;
    QCheckBox* PrintCb = nullptr;
    QCheckBox* OutputCb = nullptr;
    QLineEdit* QntEd = nullptr;
    QCheckBox* PosDepthCb = nullptr;
};

class TBatchFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBatchFrm(TBatchList& list, QWidget* parent = nullptr);

    void AddClick();
    void EditClick();
    void DeleteClick();
    // Load and Save with a file name (the commands ask for one first).
    bool LoadFile(const QString& file);
    bool SaveFile(const QString& file);
    // The list kept as a recovery copy when the program last ended without
    // its user becomes the list, modified and without a file name: Save
    // asks for a place, starting with the copy's own name outside the
    // recovery folder. The copy stays the list's kept copy until the list
    // is saved under a name, replaced by a loaded one or discarded by the
    // user. False (with the reason shown) when the copy is refused.
    bool TakeRecoveredList(const QString& copy);
    bool Recovered() const { return m_recovered.Held(); }
    // Writes the modified list as a recovery copy (an end without the user)
    // and adds the copy's name to `kept`; false when it could not be
    // written. A recovered list's older copy goes.
    bool KeepForRecovery(QStringList& kept);
    void LoadClick();
    void SaveClick();
    // Go, Cancel and the close box: asks about unsaved changes first.
    void done(int result) override;

    // Shows the row in grid row r.
    void ShowRow(int r);
    QStringList RowTexts(int r) const;

    TBatchList& List;
    TBatEditFrm* Editor = nullptr;
    QTableWidget* BatchGrd = nullptr;
    TBatchFileForm Form = bfXml;
    // The batch list file last loaded or saved (empty: none), which Save
    // proposes and replaces without asking.
    QString FileName;
    bool Modified = false;
    bool EditorFilled = false;
    // Runs the row editor (exec unless set); true on OK.
    std::function<bool(TBatEditFrm&)> RunEditor;
    // The file dialogs (the platform's unless set); empty: cancelled.
    std::function<QString()> ChooseLoadFile;
    std::function<QString(const QString& current)> ChooseSaveFile;

private:
    programend::RecoveredWork m_recovered;

    void refreshGrid();
    void rowsMoved(int from, int to);
    bool runEditor();
};

// Shows the batch dialog on the caller's list (with `recovered`, on the
// list of that recovery copy); true when it closed with Go.
bool ShowBatchDialog(TBatchList& list, const QString& recovered = QString());
// Tests drive the dialog through this instead of showing it modally.
std::function<bool(TBatchFrm&)>& BatchFrmRunner();
