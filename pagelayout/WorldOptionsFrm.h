#pragma once
// "World Options": the options dialog of a world raster (scale and its unit,
// Auto Scale from the world file, margins, the picture and world files
// linked or embedded, the layer) with an "Outline" page for its pen.

#include "pagelayout/QWGeometry.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TRealSpinBox;

namespace qw {

class TLayerTree;
class TPenOptions;
class TQWWorldRaster;

class TWorldOptionsFrm : public QDialog {
public:
    TWorldOptionsFrm(TQWWorldRaster& object, const TLayerTree& layers, int pageUnits, QWidget* parent = nullptr);

    QTabWidget* Pages = nullptr;
    TRealSpinBox* ScaleEdit = nullptr;
    QComboBox* UnitList = nullptr; // "Inch", "Centimeter"
    QPushButton* AutoScaleButton = nullptr;
    TRealSpinBox* HorzEdit = nullptr;
    TRealSpinBox* VertEdit = nullptr;
    QLineEdit* PictureEdit = nullptr;
    QLineEdit* WorldEdit = nullptr;
    QRadioButton* Embed = nullptr;
    QRadioButton* Link = nullptr;
    QComboBox* LayerList = nullptr;
    TPenOptions* Outline = nullptr; // the window's pen frame
    QPushButton* ApplyButton = nullptr;
    QPushButton* CancelButton = nullptr;

    std::function<void()> OnApplied;

    // Checks the fields (a warning and false for a missing linked picture or
    // world file or a scale not above 0) and writes them into the object.
    bool Apply();
    // The scale that fits the world rectangle inside the object's margins;
    // errors of the world file or the picture reach the caller.
    void AutoScale();
    // AutoScale, with why it failed as text (empty when it did not).
    QString TryAutoScale();

protected:
    void done(int result) override;

private:
    bool check();
    void filesChanged();
    void updateEnabled();
    QString workingPicture() const;
    QString workingWorld() const;

    TQWWorldRaster& m_object;
    double m_marginFactor = 1.0;
    double m_unitFactor = 1.0;
    bool m_loading = true;
};

bool EditWorldOptions(const QString& caption, const TPoint& screenPoint, TQWWorldRaster& object,
                      const TLayerTree& layers, int pageUnits,
                       std::function<void()> onApplied = {});

} // namespace qw
