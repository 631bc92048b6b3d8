/*
 * Declares a dialog that edits one scale bar, and the function that opens it at a screen point.
 * The dialog keeps a reference to the bar and a plain pointer to the layer tree, so both have to
 * outlive it. The control pointers are null until they are given widgets.
 */
#pragma once
// "Scalebar Options": the scale bar's dialog with the pages "&Scale Bar",
// "&Position", "&Labels" and "&Outline".

#include "pagelayout/QWOptionControls.h"
#include "foundation/HelpPages.h"
#include "pagelayout/QWScaleBar.h"

#include <QDialog>
#include "foundation/ui/NumberFields.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>

namespace qw {

class TScaleBarFrm : public QDialog {
public:
    TScaleBarFrm(TQWScaleBar& bar, const TLayerTree* layers, QWidget* parent = nullptr);

    void LoadFromObject();
    bool Validate();
    bool StoreToObject();
    // Empty until a caller assigns it. Calling an empty std::function throws, so test it before
    // each call.
    std::function<void()> Redraw;

    // A length of 1.5 inches is shown as 3.81 when this is 2.54.
    double Factor = 1.0; // 2.54 while the lengths are shown in centimetres
    QTabWidget* Pages = nullptr;
    QRadioButton* FilledBars = nullptr;
    QRadioButton* LineTicks = nullptr;
    QRadioButton* Positions[4] = {};
    TColorButton* Color = nullptr;
    TRealSpinBox* Scale = nullptr;
    QComboBox* Units = nullptr; // "Inch", "Centimeter"
    TRealSpinBox* Major = nullptr;
    TRealSpinBox* Minor = nullptr;
    TRealSpinBox* Thickness = nullptr; // "Width/Height"
    TRealSpinBox* Start = nullptr;
    QSpinBox* Decimals = nullptr;
    TRealSpinBox* VMargin = nullptr;
    TRealSpinBox* HMargin = nullptr;
    QCheckBox* PlotLabels = nullptr;
    QGroupBox* FontGroup = nullptr;
    TFontControls Font;
    TPenControls Pen;
    TLayerControls Layer;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    static constexpr int HelpContext = HelpTopic(9524);

    void reject() override;

private:
    // Being const, this check cannot reassign Factor or the control pointers, which Validate
    // could.
    bool valid() const;
    TQWScaleBar& m_bar;
    const TLayerTree* m_layers;
};

bool ShowScaleBarOptions(const TPoint& screenPoint, TQWScaleBar& bar, const TLayerTree* layers,
                         QWidget* owner = nullptr);

} // namespace qw
