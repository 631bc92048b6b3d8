#pragma once
// "Excel Export": what the spreadsheet export writes (a template, the current
// document or every open one) and whether depths stay depths.

#include <QDialog>

class QRadioButton;

class TExcelExportFrm : public QDialog {
    Q_OBJECT
public:
    explicit TExcelExportFrm(QWidget* parent = nullptr);
    QRadioButton* Choice[4] = {}; // template, multiple template, current, all
    QRadioButton* DepthRb = nullptr;
    QRadioButton* ElevationRb = nullptr;
    void ExportGrbClick();
};

// Preselects from the values, shows the dialog; on OK sets them and returns
// true.
bool ExecuteExcelExportFrm(bool& templateOnly, bool& multipleLogs, bool& depth, QWidget* parent = nullptr);
