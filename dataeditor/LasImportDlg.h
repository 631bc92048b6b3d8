#pragma once
// The "LAS Import" wizard: pick a LAS file, choose its curves, the import
// options and, optionally, a new log design with one curve column per curve.

#include "dataeditor/LasImport.h"

#include <QDialog>
#include <QStringList>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class TLASReader;

// Header modes of the new design's curve columns.
enum TLasHeaderMode : int { lhmOmit = 0, lhmLegend = 1, lhmStaticText = 2 };

class TLASImportDlg : public QDialog {
    Q_OBJECT
public:
    TLASImportDlg(TLASReader& reader, QStringList& wellList, QStringList& paramList, QWidget* parent = nullptr);

    // Shows the page (0 to 3) and brings the controls up to date.
    void ShowPage(int index);
    int CurrentPage() const;
    // Picks a file as if chosen with the file edit's "..." button.
    void SetLasFile(const QString& fileName);
    // The LAS file named in the file field: a typed name without a folder
    // lies beside the document, in DocumentFolder.
    QString LasFileName() const;
    QString DocumentFolder;
    // The Next / Finish button.
    void OKBtnClick();

    // Results after OK.
    int HeaderMode() const;
    QString DesignFileName() const;
    const TLDFArray& DesignColumns() const { return m_columns; }
    // The names the selected curves get in the editor, depth first.
    QStringList SelectedNames() const;

    QTableWidget* CurveGrid() const { return CurveGrd; }
    QTableWidget* DesignGrid() const { return LDFGrd; }

private:
    // False, with the field named and focused, when a depth field in use is
    // empty or holds no number.
    bool numberFieldsRead();
    void UpdateControls();
    void FillCurveGrid();
    // Reads the header of the named file into the memo and the curve grid
    // (once per name); false when it could not be read. `goingOn`: the
    // user asked for the next step, so a name that is no file is named.
    bool ReadLasHeader(bool goingOn);
    QString DesignFileTyped() const;
    void MinMaxBtnClick();
    void ReportBtnClick();
    void SelectAll(bool selected);
    int BuildCurveSelection();
    bool BuildDesignColumns();
    void LoadSettings();
    void StoreSettings();
    void HLegendRbClick();
    void CreateLDFCbClick();
    bool rowSelected(int row) const;

    TLASReader& m_reader;
    QStringList& m_well;
    QStringList& m_params;
    QStringList m_curves;
    TLDFArray m_columns;
    QStringList m_selectedNames;
    QString m_headerFile;     // the LAS file whose header was read
    QString m_acceptedDesign; // the design file name checked for writing

    QStackedWidget* m_pages = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QLineEdit* LASNameEd = nullptr;
    QPlainTextEdit* HeaderMem = nullptr;
    QTableWidget* CurveGrd = nullptr;
    QPushButton* AllBtn = nullptr;
    QPushButton* NoneBtn = nullptr;
    QPushButton* ReportBtn = nullptr;
    QPushButton* MinMaxBtn = nullptr;
    QLabel* NullLbl = nullptr;
    QCheckBox* IgnoreNullCb = nullptr;
    QCheckBox* SetupCb = nullptr;
    QCheckBox* WellCb = nullptr;
    QCheckBox* ReversWellInfoCb = nullptr;
    QCheckBox* ParamCb = nullptr;
    QCheckBox* FilterCb = nullptr;
    QLineEdit* MaxEd = nullptr;
    QLineEdit* MinEd = nullptr;
    QCheckBox* ConvertCb = nullptr;
    QRadioButton* FtMetersRb = nullptr;
    QRadioButton* MetersFtRb = nullptr;
    QRadioButton* CustomRb = nullptr;
    QLineEdit* CustomEd = nullptr;
    QSpinBox* DecimalEd = nullptr;
    QCheckBox* NullValuesRb = nullptr;
    QLineEdit* NullReplaceEd = nullptr;
    QCheckBox* ResampleCb = nullptr;
    QSpinBox* ResampleEd = nullptr;
    QCheckBox* CreateLDFCb = nullptr;
    QGroupBox* LDFGrp = nullptr;
    QLineEdit* LDFilenameEd = nullptr;
    QTableWidget* LDFGrd = nullptr;
    QRadioButton* HLegendRb = nullptr;
    QRadioButton* StaticTextRb = nullptr;
    QRadioButton* NoHeaderRb = nullptr;
};

// Runs the wizard modally. On OK writes back the settings, sets the reader's
// selection, filter, conversion and decimation, and hands out the header
// mode, the design file name (empty without "Create LDFX"), the design
// columns and the names of the selected curves; returns true. Cancel: false.
// Typed file names without a folder lie in `documentFolder`.
bool RunLASImportDialog(QWidget* owner, const QString& documentFolder, TLASReader& reader, QStringList& wellList, QStringList& paramList,
                        int& headerMode, QString& designFileName, TLDFArray& columns, QStringList& selectedNames);
