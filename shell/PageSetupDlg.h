#pragma once
// "Page Setup": the page length and width of the logs against what the
// current printer can print. In its usual form the page size belongs to the
// current design: it is read from and written back into the design file
// named by the settings, and copied into the settings. The viewer's form
// edits a page size handed to it and touches no design file.

#include <QDialog>
#include "foundation/HelpPages.h"
#include <cstdint>
#include <functional>

#include "design/DesignList.h"

class QLabel;
class QPushButton;
class QRadioButton;
class TJvValidateEdit;
struct TPageSizeEdit;

// The help page of the dialog.
constexpr int kPageSetupHelpContext = HelpTopic(203);

class TPageSetupFrm : public QDialog {
    Q_OBJECT
public:
    // viewerMode: the viewer's form (no design file).
    explicit TPageSetupFrm(bool viewerMode, QWidget* parent = nullptr);

    double ToDisplayUnit(double inches) const;
    // Fills the dialog as showing it does (units, orientation, printer, the
    // page size from the header or the design file).
    void FormShow();
    void UpdatePrinterInfo();
    void UnitClick(bool inches);
    void DefaultClick();
    void OKBtnClick();

    TXLDFHeader Header;
    // Length and width in the unit shown, limited to the readers' page
    // bounds (kMinPageInches to kMaxPageInches).
    TJvValidateEdit* PageLengthRe = nullptr;
    TJvValidateEdit* PageWidthRe = nullptr;
    QRadioButton* InchCb = nullptr;
    QRadioButton* CMCb = nullptr;
    QLabel* PrinterLbl = nullptr;
    QLabel* Page = nullptr;
    QLabel* PrintLength = nullptr;
    QLabel* PrintWidth = nullptr;
    QPushButton* PrintersBtn = nullptr;
    QPushButton* HelpBtn = nullptr;
    double PrintableLength = 0; // in the shown unit
    double PrintableWidthShown = 0;

private:
    void recolour();
    void ApplyPageLimits();
    bool m_viewerMode;
    bool m_shown = false;
};

// The design-file form; true when it was closed with OK.
bool ShowPageSetup();
// The viewer's form over the values (inches); true on OK.
bool EditPageSize(TPageSizeEdit& values);
// Tests drive the dialog through this instead of showing it modally.
std::function<bool(TPageSetupFrm&)>& PageSetupDialogRunner();
