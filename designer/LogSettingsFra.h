#pragma once
// The log settings frame: the current design file, the vertical scale and
// its unit, the depth sign, the starting page number, the header and footer
// of each page, the margin between them and the log body, the report page
// and the pattern options. The options dialog holds it on its first tab; the
// "Top - Bottom Settings" dialog adds the depth interval and a tool that fits
// the scale to the page.
//
// The settings hold depths negative downwards; with positive depths on, the
// depth dialog shows and takes them positive.

#include <QDialog>
#include "foundation/HelpPages.h"
#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TJvValidateEdit;

class TLogSettingsFra : public QWidget {
    Q_OBJECT
public:
    explicit TLogSettingsFra(QWidget* parent = nullptr);

    void LoadSettings();
    void StoreSettings();
    double PageHeight() const { return m_pageHeight; }
    // The browse button: another design, whose page size the frame takes.
    void OpenLDFEdButtonClick();
    void ContinuousCbClick();
    void ScaleCmbChange();
    // The limits of the scale, margin and pattern density fields, in the
    // unit shown, from the bounds the settings reader holds them to.
    void ApplyUnitLimits();

    QTabWidget* Tabs = nullptr;
    QLineEdit* OpenLDFEd = nullptr;
    QPushButton* OpenLDFBtn = nullptr;
    TJvValidateEdit* ScaleRe = nullptr;
    QRadioButton* InchRb = nullptr;
    QRadioButton* CMRb = nullptr;
    QCheckBox* PosDepthCb = nullptr;
    QSpinBox* StartPageEd = nullptr;
    TJvValidateEdit* MarginRe = nullptr;
    QCheckBox* ContinuousCb = nullptr;
    QComboBox* HdrP1Cmb = nullptr;
    QComboBox* FtrP1Cmb = nullptr;
    QGroupBox* MiddlePagesGrp = nullptr;
    QComboBox* HdrP2Cmb = nullptr;
    QComboBox* FtrP2Cmb = nullptr;
    QComboBox* HdrLastCmb = nullptr;
    QComboBox* FtrLastCMb = nullptr;
    QCheckBox* ReportCb = nullptr;
    TJvValidateEdit* PatDensityRe = nullptr;
    QCheckBox* NoSolidFillCb = nullptr;
    QCheckBox* EmbedCb = nullptr;
    QGroupBox* FitGrp = nullptr;
    QPushButton* FitBtn = nullptr;
    QComboBox* ScaleCmb = nullptr;
    TJvValidateEdit* Page1Ed = nullptr;

    double m_pageWidth = 0;
    double m_pageHeight = 0;
    std::uint8_t m_orientation = 0;
};

class TDepthDLG : public QDialog {
    Q_OBJECT
public:
    explicit TDepthDLG(QWidget* parent = nullptr);

    // OK: closes only when every check passes.
    void OKBtnClick();
    void LogSettingsFitBtnClick();
    void PrintSetupBtnClick();

    TJvValidateEdit* TopRe = nullptr;
    TJvValidateEdit* BottomRe = nullptr;
    TLogSettingsFra* LogSettings = nullptr;
    QPushButton* OKBtn = nullptr;
    int HelpContext = HelpTopic(248);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// The modal depth dialog; true when it was confirmed and stored. Tests set
// the runner to drive the dialog instead of showing it modally.
bool ExecuteDepthDialog(int helpContext);
std::function<bool(TDepthDLG&)>& DepthDialogRunner();

// What the frame needs of the program: the status bar refresh after storing,
// the design open dialog and the page setup dialog.
struct TLogSettingsServices {
    std::function<void()> updateStatusBar;
    std::function<bool(QString& fileName, int helpContext)> openDesign;
    std::function<bool()> pageSetup;
};
TLogSettingsServices& LogSettingsServices();

// The fit tool's scale (depth units per inch): range / (page height - header
// part - footer part), plus 5e-7 and rounded to six decimals, divided by
// 2.54 for centimetres.
double FitScaleToPage(double range, double pageHeight, double headerPart, double footerPart, bool centimetres);
