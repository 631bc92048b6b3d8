#pragma once
// The printed index of the pattern or the symbol library: a numbered table
// of every non-empty entry, printed or saved as a black-and-white bitmap.

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class TJvValidateEdit;

class TPatIndexFrm : public QDialog {
public:
    explicit TPatIndexFrm(bool symbols, QWidget* parent = nullptr);

    TJvValidateEdit* PatsPerRow = nullptr;
    QRadioButton* PrinterRb = nullptr;
    QRadioButton* MetafileRb = nullptr;
    TJvValidateEdit* PageWidth = nullptr;
    QPushButton* PrintSetupBtn = nullptr;
    QLabel* PerRowLabel = nullptr;

    void OkClick();

private:
    void ReadPrinterWidth();
    void UpdateEnabled();
    bool m_symbols;
};

// The index of the library named in the settings (FILES "Vector Patterns"
// or "Vector Symbols"); `fileName` is the library the caller shows.
void ShowPatternIndex(const QString& fileName, bool symbols, QWidget* parent = nullptr);
