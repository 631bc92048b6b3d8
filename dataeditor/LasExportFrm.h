#pragma once
// The "LAS Export" wizard: output file and format, depth units and grid,
// the curves to export, and the well information (with its mnemonic file).

#include "dataeditor/LasExport.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

class TLASExportFrm : public QDialog {
    Q_OBJECT
public:
    TLASExportFrm(const QString& startText, const QString& stopText, std::vector<TDataRec>& items,
                  std::function<QStringList(int page, int column)> columnTexts, QWidget* parent = nullptr);

    int CurrentPage() const;
    void ShowPage(int index);
    // Next / OK.
    void OKBtnClick();

    QTableWidget* CurveGrid() const { return CurveGrd; }
    // The output file as the export writes it: a typed name without a
    // folder lies beside the document, in this folder.
    QString OutputFileName() const;

    QString DocumentFolder;
    QTableWidget* WellInfoGrid() const { return WellInfoGrd; }

    QLineEdit* LASNameEd = nullptr;
    QRadioButton* AsciiRb = nullptr;
    QRadioButton* UnixRb = nullptr;
    QRadioButton* FeetRb = nullptr;
    QRadioButton* MetersRb = nullptr;
    QRadioButton* OtherUnitsRb = nullptr;
    QLineEdit* OtherUnitsEd = nullptr;
    QLineEdit* StartDepthEd = nullptr;
    QLineEdit* StopDepthEd = nullptr;
    QLineEdit* StepDepthEd = nullptr;
    QLineEdit* NullEd = nullptr;
    QSpinBox* DepthDecEd = nullptr;
    QSpinBox* DataDecEd = nullptr;
    QCheckBox* PositiveDepthCB = nullptr;
    QCheckBox* FixedColumnWidthCb = nullptr;
    QSpinBox* DefColWidthEd = nullptr;
    QRadioButton* ClosestRb = nullptr;
    QRadioButton* WeiftedRb = nullptr;

private:
    void DepthUnitsClick();
    void LoadExportSettings();
    void StoreExportSettings();
    QString depthUnits() const;
    QList<QStringList> wellRows() const;
    // Whether the output file may be written (checked once per name).
    bool OutputFileAccepted();

    std::vector<TDataRec>& m_items;
    std::function<QStringList(int, int)> m_columnTexts;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QTableWidget* CurveGrd = nullptr;
    QTableWidget* WellInfoGrd = nullptr;
    QString m_acceptedOutput;
};

// Runs the wizard modally; true when the file was written. A typed file
// name without a folder lies in `documentFolder`.
bool RunLASExportDialog(QWidget* owner, const QString& documentFolder, const QString& startText,
                        const QString& stopText, std::vector<TDataRec>& items,
                        std::function<QStringList(int page, int column)> columnTexts);
