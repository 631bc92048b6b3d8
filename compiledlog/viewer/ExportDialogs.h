#pragma once
// The options dialogs of the picture exports: TBMPOpsFrm serves the raster
// formats (BMP, JPEG, PNG, TIFF) and the HTML table in five modes, TWMFDlg
// the metafiles. Both only fill a TLogExportOptions; the export functions
// (compiledlog/LogExport.h) do the work.

#include "compiledlog/LogExport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QPushButton;
class TRealSpinBox;

enum class TBmpOpsMode { Bmp, Jpeg, Html, Png, Tiff };

class TBMPOpsFrm : public QDialog {
    Q_OBJECT
public:
    // pageWidthPx and pageHeightPx: the viewer's page bitmap (size estimate).
    TBMPOpsFrm(TBmpOpsMode mode, int pageWidthPx, int pageHeightPx, QWidget* parent = nullptr);

    // Fills the controls from the values and reads them back.
    void setValues(const TLogExportOptions& values);
    TLogExportOptions values() const;
    TBmpOpsMode mode() const { return m_mode; }

    // The size estimate panel's text ("File Size = %.2f MB" or "n/a").
    QString sizeEstimateText() const;
    // The colour items of a mode and the code each returns.
    static QStringList colorItems(TBmpOpsMode mode, QList<int>* codes = nullptr);

    void accept() override;

private:
    void UpdateSizeEstimate();
    void updateEntireLog();
    void browse();

    TBmpOpsMode m_mode;
    int m_pageWidthPx, m_pageHeightPx;
    TLogExportOptions m_values;
    QList<int> m_codes;
    QLineEdit* m_file = nullptr;
    QSpinBox* m_ppi = nullptr;
    QComboBox* m_pixelFormat = nullptr;
    QScrollBar* m_quality = nullptr;
    QLabel* m_qualityLabel = nullptr;
    QLabel* m_sizeEstimate = nullptr;
    QComboBox* m_pngCompression = nullptr;
    QCheckBox* m_transparent = nullptr;
    QCheckBox* m_progressive = nullptr;
    QPushButton* m_transparentColor = nullptr;
    QComboBox* m_tiffCompression = nullptr;
    QCheckBox* m_entireLog = nullptr;
    QGroupBox* m_entireLogGroup = nullptr;
    QComboBox* m_header = nullptr;
    QComboBox* m_footer = nullptr;
    TRealSpinBox* m_scale = nullptr;
};

class TWMFDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWMFDlg(QWidget* parent = nullptr);
    void setValues(const TLogExportOptions& values);
    TLogExportOptions values() const;
    void accept() override;

private:
    void formatChanged();
    void browse();

    TLogExportOptions m_values;
    QLineEdit* m_file = nullptr;
    QRadioButton* m_wmf = nullptr;
    QRadioButton* m_emf = nullptr;
    QComboBox* m_header = nullptr;
    QComboBox* m_footer = nullptr;
};

