#pragma once
// "Raster Options": the options dialog of a raster object (scaling, margins,
// the picture file linked or embedded, the layer) with an "Outline" page for
// its pen. Apply writes the fields into the object; closing gives OK when the
// object has its picture.

#include "pagelayout/QWGeometry.h"

#include <QDialog>
#include <functional>

class QBoxLayout;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TRealSpinBox;

namespace qw {

class TLayerTree;
class TPenOptions;
class TQWGObject;
class TQWRaster;
class TQWWorldRaster;

// Fills a layer list with the page's layers (each with its id) and selects
// the one with layerId; none when it is not there.
void FillLayerList(QComboBox* list, const TLayerTree& layers, int layerId);
// A "Bitmap|*.bmp|..." filter as the file dialog's filter list.
QString DialogFilter(const char* pipeFilter);

// What both raster dialogs show alike: the margin group, the Embed and Link
// choice as a row, the layer group, and under the tabs (after the Outline page, the window's
// pen frame) a row of Apply (default), `second` and Help; the Help button is
// returned.
QGroupBox* BuildMarginsGroup(QWidget* parent, TRealSpinBox*& horizontal, TRealSpinBox*& vertical);
QHBoxLayout* BuildEmbedLinkRow(QWidget* parent, QRadioButton*& embed, QRadioButton*& link);
QGroupBox* BuildLayerGroup(QWidget* parent, QComboBox*& list);
QPushButton* BuildOutlineAndButtons(QDialog* dialog, QTabWidget* pages, QBoxLayout* top, TPenOptions*& outline,
                                    QPushButton*& apply, QPushButton*& second, const QString& secondCaption);
// The pen of the Outline page and the chosen layer into the object.
void StoreOutlineAndLayer(TQWGObject& object, const TPenOptions* outline, const QComboBox* layers);

class TRasterOptionsFrm : public QDialog {
public:
    // pageUnits: 0 inches, 1 centimetres (the margins are shown in them).
    TRasterOptionsFrm(TQWRaster& object, const TLayerTree& layers, int pageUnits, QWidget* parent = nullptr);

    QTabWidget* Pages = nullptr;
    QRadioButton* BestFit = nullptr;
    QRadioButton* Stretch = nullptr;
    TRealSpinBox* HorzEdit = nullptr;
    TRealSpinBox* VertEdit = nullptr;
    QLineEdit* FileEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QRadioButton* Embed = nullptr;
    QRadioButton* Link = nullptr;
    QComboBox* LayerList = nullptr;
    TPenOptions* Outline = nullptr; // the window's pen frame
    QPushButton* ApplyButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // Called after every apply (the window redraws the page and the object).
    std::function<void()> OnApplied;

    // Writes the fields into the object; false (after the warning) when a
    // linked picture does not exist.
    bool Apply();

protected:
    void done(int result) override;

private:
    void updateEnabled();
    TQWRaster& m_object;
    double m_factor = 1.0;
    bool m_loading = true;
};

// The dialog at a screen point, fitted into the work area; true on OK. When
// OK, the object's settings become the defaults (the caller does that).
bool EditRasterOptions(const QString& caption, const TPoint& screenPoint, TQWRaster& object,
                       const TLayerTree& layers, int pageUnits,
                       std::function<void()> onApplied = {});

} // namespace qw
