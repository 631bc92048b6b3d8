#pragma once
// "Custom Page Length" and "Corvane: Page", the two small dialogs of the
// viewer's page commands.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QSpinBox;
class TJvValidateEdit;

// Empty when the values may be used; else the warning. A custom page length
// must hold some depth: with the box ticked the units must be above 0.
QString CheckUnitsPerPage(bool enabled, double unitsPerPage);

class TFPageBreakDlg : public QDialog {
    Q_OBJECT
public:
    TFPageBreakDlg(QWidget* parent, bool enabled, double unitsPerPage);
    QCheckBox* CustomEnableCb = nullptr;
    QGroupBox* UnitsPerPageGB = nullptr;
    TJvValidateEdit* UnitsPerPage = nullptr;
    void accept() override;
};

// Shows the dialog with the two values; true on OK with the new ones.
bool ExecutePageBreaks(QWidget* viewer, bool& enabled, double& unitsPerPage);

class TGotoDLG : public QDialog {
    Q_OBJECT
public:
    TGotoDLG(QWidget* parent, int maximum, int value);
    QSpinBox* PageSE = nullptr;
    // OK brings the typed value into 1 .. maximum first.
    void accept() override;
    int Value() const;
};

// The page a typed number goes to: within 1 .. maximum.
int ClampPageNumber(int typed, int maximum);
