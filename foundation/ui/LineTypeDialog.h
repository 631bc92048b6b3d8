#pragma once
// The line-type dialog: style, width and colour of a line, each style and
// width beside a sample picture.

#include "platform/Gdi.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QRadioButton;
class QToolButton;
class QPushButton;

// No signals or slots of its own (no meta-object needed).
class TLineTypeDialog : public QDialog {
public:
    explicit TLineTypeDialog(QWidget* parent = nullptr);

    int Style = 0;
    int Width = 1;
    plat::COLORREF Colour = plat::clBlack;

    // Checks the buttons of the current values and draws the samples.
    void FormShow();
    // Redraws the samples in the chosen colour.
    void update_form();
    // Reads the checked style and width and the colour back.
    void FormClose();
    void SetColour(plat::COLORREF c);

    QRadioButton* StyleButtons[5] = {};  // Solid, Dash, Dot, DashDot, DashDotDot
    QLabel* StyleImages[5] = {};         // SolidImage ... DashDotDotImage
    QRadioButton* WidthButtons[5] = {};  // OnePixel ... FivePixels
    QLabel* WidthImages[5] = {};         // OnePixelImage ... FivePixelImage
    QToolButton* ColorButton = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void done(int r) override;

private:
    void showEvent(QShowEvent* e) override;
};

// Runs the line-type dialog on the three values; true (and the values
// changed, a width of 0 or less raised to 1) on OK.
bool EditLineStyle(int& style, int& width, plat::COLORREF& colour);
// Edits a line-style text with the dialog; on OK the text becomes
// "%d/%d/%d" of style, width and colour and the result is true.
bool FormatLineSpec(QString& text);
