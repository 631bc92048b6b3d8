#pragma once
// The curve symbol: the "Curve Symbol" dialog that picks one of the 13 point
// symbols of a curve, its colour and its size, and the symbol panel of the
// curve dialog that previews the working symbol and opens the dialog.

#include "platform/Gdi.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <cstdint>

class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TColorBtn;

// The 13 symbols in the order of their kind numbers.
QStringList CurveSymbolNames();
// A symbol drawn into a white picture of the given size (DrawCurveSymbol
// over the whole picture).
QImage CurveSymbolPicture(int kind, plat::COLORREF colour, int width, int height);

class TCurveSymbolFrm : public QDialog {
public:
    explicit TCurveSymbolFrm(QWidget* owner = nullptr);

    // Selects the list item of the kind, the colour and the size.
    void Load(int kind, plat::COLORREF colour, int size);
    int Kind() const;
    plat::COLORREF Colour() const;
    int Size() const;

    QComboBox* SymbolCmb = nullptr;
    TColorBtn* SymbolColorBtn = nullptr;
    QRadioButton* SmallRb = nullptr;
    QRadioButton* MediumRb = nullptr;
    QRadioButton* LargeRb = nullptr;
    QRadioButton* OtherRb = nullptr;
    QSpinBox* OtherEd = nullptr;

private:
    void OtherEdChange(int value);
    void SizeRbClick(QRadioButton* button);
    void RedrawSymbols();
};

// Runs the symbol dialog on the three values; on OK writes them back and
// returns true. On Cancel, without a user to answer it, or when the dialog
// cannot be shown (said in an error message), the values stay and the
// result is false.
bool SetupCurveSymbol(QWidget* owner, std::uint8_t& kind, plat::COLORREF& colour, int& size);

// The symbol panel of the curve dialog: "Symbol", a 20 x 20 preview of the
// working symbol and "Size = n%". A click anywhere on it opens the symbol
// dialog; the working symbol changes only when that ends with OK. The size
// is one byte, 1 to 255; a stored 0 reads as 2.
class TCurveSymbolPanel : public QFrame {
public:
    explicit TCurveSymbolPanel(QWidget* parent = nullptr);

    std::uint8_t kind = 0;
    plat::COLORREF colour = 0;
    void setSize(int size);
    int size() const;

    // The preview picture (SymbolImg) and the size (SymSizeLbl).
    QLabel* image() const { return m_image; }
    QSpinBox* sizeLabel() const { return m_size; }

    // Shows the size and draws the working symbol (grey when disabled).
    void ShowSymbolPreview();
    // The click: the symbol dialog on the working symbol.
    void Click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QLabel* m_image = nullptr;
    QSpinBox* m_size = nullptr;
};
