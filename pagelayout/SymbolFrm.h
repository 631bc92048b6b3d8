#pragma once
// "Symbol Options": the symbol object's dialog with the pages "Symbol",
// "&Fill" and "Outline" and a preview of the symbol or shape.

#include "pagelayout/QWOptionControls.h"
#include "foundation/HelpPages.h"
#include "pagelayout/QWSymbol.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <functional>

namespace qw {

class TSymbolFrm : public QDialog {
public:
    TSymbolFrm(TQWSymbol& symbol, const TLayerTree* layers, QWidget* parent = nullptr);

    void LoadFromObject();
    void StoreToObject();
    // Shows or hides the groups of the chosen style and redraws the preview.
    void UpdateFrm();
    // The preview picture for the dialog's current values.
    QImage DrawPreview(int width, int height) const;
    std::function<void()> Redraw;

    QTabWidget* Pages = nullptr;
    QComboBox* Style = nullptr;
    TColorButton* LineColor = nullptr;
    QGroupBox* IndexGroup = nullptr; // "Index"
    QSpinBox* Index = nullptr;
    QCheckBox* EqualScales = nullptr;
    QGroupBox* FillGroup = nullptr; // "Fill"
    TColorButton* FillColor = nullptr;
    QLabel* Preview = nullptr;
    QPushButton* TableBtn = nullptr; // "Table"
    TFillControls Fill;
    TPenControls Pen;
    TLayerControls Layer;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    static constexpr int HelpContext = HelpTopic(9515);

    void reject() override { accept(); }
    // "Table": the installed symbol picker on the symbol library, the index
    // and the line colour; takes the index and colour back.
    void QWSymTableBtnClick();

private:
    TQWSymbol& m_symbol;
    const TLayerTree* m_layers;
    bool m_shown = false;
};

// The symbol picker the program installs: the library file, the symbol index
// and its colour, each changed on OK; true on OK.
using TSymbolPicker = std::function<bool(QString& libraryFile, int& index, plat::COLORREF& color)>;
void SetSymbolPicker(TSymbolPicker picker);

bool ShowSymbolOptions(const QString& caption, TQWSymbol& symbol, const TPoint& screenPoint, const TLayerTree* layers,
                       QWidget* owner = nullptr);

} // namespace qw
