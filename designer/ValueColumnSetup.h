#pragma once
// Pieces the curve and bar graph dialogs share: the error box of a refused
// Apply, the "&Position" group, the value-based colours with their ramp
// preview, the eight fill swatches and the minimum edit of a logarithmic
// scale that keeps the maximum whole decades above it while the user types.

#include "designer/SetupPages.h"

#include <QLabel>
#include <QWidget>

class QRadioButton;
class TJvValidateEdit;

namespace valuecol {

// A refused Apply shown as an error box: the message, then the page that
// holds the control comes forward and the control takes the focus with its
// text selected. Returns false.
bool RefuseWithWarning(QWidget* control, const QString& text);

// The "&Position" group of a column on the "Main" page with its "Left"
// (LeftIe) and "Right" (RightIe) edits.
TColumnEdges PositionGroup(TEntitySetupDlg& dlg);

// While the scale is logarithmic, a minimum typed above 0 moves the maximum
// to the nearest whole number of decades above it. Readings that fail
// change nothing.
void TrackLogMinimum(TEntitySetupDlg& dlg, QCheckBox* logarithmic);

class TColorRampImage;

// A colour button registered under its control name.
TColorBtn* ColorButton(TEntitySetupDlg& dlg, const QString& key, plat::COLORREF colour);

// The fill colours of a column: one colour ("Single Color") or a ramp
// between a minimum and a maximum colour ("Value Based Color") with its
// preview. The caller lays them out and stores them.
struct TValueColorControls {
    QRadioButton* single = nullptr;   // SingleColorRb
    QRadioButton* byValue = nullptr;  // ValueColorRb
    TColorBtn* minColor = nullptr;    // MinColorBtn
    TColorBtn* maxColor = nullptr;    // MaxColorBtn
    TColorRampImage* ramp = nullptr;  // ColorImg
    // Enables the ramp's controls for value-based colour and redraws it.
    void Update() const;
};
TValueColorControls ValueColorControls(TEntitySetupDlg& dlg, bool valueColor, plat::COLORREF minColor,
                                       plat::COLORREF maxColor);

// The colour ramp of value-based colours: one vertical line per pixel
// column, from the minimum colour at the left to the maximum at the right.
class TColorRampImage : public QLabel {
public:
    explicit TColorRampImage(QWidget* parent = nullptr);
    void Draw(plat::COLORREF minColor, plat::COLORREF maxColor);
};

// The eight fill-style swatches side by side; a click selects one. The
// swatch number is 1 to 8 (TBrushPicker gives the stored style of each).
class TFillSwatchBox : public QWidget {
public:
    explicit TFillSwatchBox(QWidget* parent = nullptr);
    int swatch() const { return m_swatch; }
    void setSwatch(int swatch);
    // Loads a stored brush style; one outside 0 to 7 leaves the swatch.
    void setBrushStyle(int style);
    // The stored style of the swatch; `kept` when the swatch is not 1 to 8.
    std::uint8_t brushStyle(std::uint8_t kept) const;
    // The swatch under x: x / (width / 8) + 1.
    int SwatchAt(int x) const;
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int m_swatch = 1;
};

} // namespace valuecol
