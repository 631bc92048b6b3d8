#pragma once
// "Corvane Options": the log settings, the system settings (program
// behaviour) and the program files (keyword, pattern, symbol and
// raster-symbol libraries). With a value of 3 or more it is the single-tab
// "Compile All Open Logs" dialog. The program-files frame also forms the
// small "System Files" dialog.

#include <QDialog>
#include "foundation/HelpPages.h"
#include <QWidget>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TLogSettingsFra;

class TSysFilesFra : public QWidget {
    Q_OBJECT
public:
    explicit TSysFilesFra(QWidget* parent = nullptr);
    void LoadFileNames();
    void SaveFileNames();
    // The edit's hint is its file name, navy when the file exists, else red.
    static void FileEdChange(QLineEdit* edit);

    QLineEdit* KeywordEd = nullptr;
    QLineEdit* PatternEd = nullptr;
    QLineEdit* SymbolEd = nullptr;
    QLineEdit* RasterSymEd = nullptr;
};

class TOptionsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsFrm(QWidget* parent = nullptr);

    // Settings into the controls (step 4 of showing the dialog).
    void LoadControls();
    // The controls into the settings (OK).
    void StoreControls();
    // The checks of OK; false (with the warning, the tab and the edit shown)
    // when a value cannot be used.
    bool ValidateOptions();
    // Why a file named in the library field `edit` is no library (or
    // keyword file) of the field's kind; empty when it is one.
    QString LibraryFileProblem(const QLineEdit* edit, const QString& file) const;
    void OKBtnClick();

    QTabWidget* OptionsPC = nullptr;
    TLogSettingsFra* LogSettings = nullptr;
    TSysFilesFra* SysFilesFra = nullptr;
    QCheckBox* TutorialCb = nullptr;
    QCheckBox* PromptSaveCb = nullptr;
    QCheckBox* PreviewCb = nullptr;
    QCheckBox* ShowHintsCb = nullptr;
    QCheckBox* TabDragCB = nullptr;
    QCheckBox* LDFPreviewCb = nullptr;
    QCheckBox* AutoDataTemplateCb = nullptr;
    QCheckBox* CheckUpdatesCb = nullptr;
    QCheckBox* AllowUndoCb = nullptr;
    QSpinBox* UndoCountEd = nullptr;
    QCheckBox* ResetCellPosCb = nullptr;
    QCheckBox* SwapDepthCb = nullptr;
    QCheckBox* DBPosDepthCb = nullptr;
    QCheckBox* BreakCb = nullptr;
    QPushButton* SetupBtn = nullptr;
    int HelpContext = HelpTopic(169);
};

// Shows the options dialog on tab V (0 to 2) or, for V of 3 or more, the
// single-tab "Compile All Open Logs" dialog with help context V. True when
// it was closed with OK and the settings were stored.
bool ShowOptions(int tabOrHelpContext);
// The "System Files" dialog.
void ShowSystemFiles();
// Tests drive the dialogs through these instead of showing them modally.
std::function<bool(TOptionsFrm&)>& OptionsDialogRunner();
std::function<bool(QDialog&, TSysFilesFra&)>& SystemFilesDialogRunner();
