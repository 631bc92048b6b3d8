#pragma once
// The range import of patterns: copies a range of records of another
// pattern library into the target library.

#include <QDialog>

class QLineEdit;
class QPushButton;
class TJvValidateEdit;

class TImportPatternsFrm : public QDialog {
public:
    explicit TImportPatternsFrm(const QString& targetFile, QWidget* parent = nullptr);

    QLineEdit* ImportFileNameEd = nullptr;
    TJvValidateEdit* ImportFromEd = nullptr;
    TJvValidateEdit* ImportToEd = nullptr;
    TJvValidateEdit* InsertToEd = nullptr;
    QPushButton* OKBtn = nullptr;

    // Sets the source library (as the file dialog does).
    void SetSource(const QString& file);
    // Checks the ranges, asks when the range runs past 1000, copies and
    // closes; a refusal keeps the dialog open.
    void OkClick();

private:
    void BrowseClick();
    QString m_target;
};

// The range import into `targetFile`; true when records were copied.
bool ShowImportPatterns(const QString& targetFile, QWidget* parent = nullptr);
