#pragma once
// The ranges of a symbol move (mode 0) or of a symbol import from another
// library (mode 1).

#include <QDialog>

class QGroupBox;
class QLineEdit;
class TJvValidateEdit;

class TMoveRangeFrm : public QDialog {
public:
    TMoveRangeFrm(int mode, QWidget* parent = nullptr);

    TJvValidateEdit* FromStartEd = nullptr;
    TJvValidateEdit* FromEndEd = nullptr;
    TJvValidateEdit* ToStartEd = nullptr;
    QLineEdit* SrcNameEd = nullptr;
    QGroupBox* SourceFileGroup = nullptr;

    void SetSource(const QString& file);

private:
    void BrowseClick();
};

// True on OK; the values are read back into the arguments.
bool ShowMoveRange(int mode, QString& sourceFile, int& sourceStart, int& sourceEnd, int& destStart,
                   QWidget* parent = nullptr);
