#pragma once
// The options dialog of the plot page object: scaling (best fit, stretch or
// custom scales), clipping, black and white, margins, fixed pattern scaling,
// the plot file (linked or embedded) and the layer.
#include "pagelayout/QWGeometry.h"

#include <QDialog>
#include <QString>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QLabel;

namespace qw {

class TQWGeomira;
class TLayerTree;
class TPenOptions;
class TBrushOptions;

class TGeomiraFrm : public QDialog {
public:
    // `layers` may be null (no layer list); `pageUnits` 1 shows the margins
    // in centimetres.
    TGeomiraFrm(TQWGeomira& object, const TLayerTree* layers, int pageUnits, QWidget* parent = nullptr);

    QTabWidget* Pages = nullptr;
    QRadioButton* BestFitRb = nullptr;
    QRadioButton* StretchRb = nullptr;
    QRadioButton* CustomRb = nullptr;
    QLineEdit* XScaleEd = nullptr;
    QLineEdit* YScaleEd = nullptr;
    QLineEdit* ExagEd = nullptr;
    QComboBox* UnitsCb = nullptr;
    QPlainTextEdit* CurrentViewMemo = nullptr;
    QCheckBox* ClipCb = nullptr;
    QCheckBox* MonoCb = nullptr;
    QLineEdit* HMarginEd = nullptr;
    QLineEdit* VMarginEd = nullptr;
    QCheckBox* FixedPatternCb = nullptr;
    QLineEdit* PatternXEd = nullptr;
    QLineEdit* PatternYEd = nullptr;
    QLineEdit* PfwFilenameEd = nullptr;
    QRadioButton* EmbedRb = nullptr;
    QRadioButton* LinkRb = nullptr;
    QListWidget* LayerList = nullptr;
    TPenOptions* Pen = nullptr;    // "Outline"
    TBrushOptions* Fill = nullptr; // "&Fill (Background)"
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The checks of Apply and Close; on a failure the field concerned gets
    // the focus and the warning is shown.
    bool CheckFields(bool checkVersion);
    // Stores the dialog into the object; false when a check failed.
    bool Apply();
    void FillCurrentView();
    // Whether closing makes the result OK.
    bool CloseAccepted();
    // Called after each Apply that stored the dialog (the window redraws
    // the page).
    std::function<void()> Redraw;
    void reject() override;

private:
    void UpdateEnabled();
    // The file Apply draws: the named one when linked, the embedded copy
    // when there is one.
    QString DrawnFile() const;
    // Whether the field names another plot file than the object has (one
    // to be read).
    bool NamesAnotherPlot() const;
    void ScaleEdited(QLineEdit* which);
    TQWGeomira& m_object;
    const TLayerTree* m_layers;
    double m_marginFactor = 1;
    double m_unitFactor = 1;
    QString m_unitName;
    bool m_loading = true;
    bool m_linking = false;
    QList<QLabel*> m_scaleLabels;
};

// The dialog's entry: shown at the screen point; true when it closes with OK.
bool EditGeomiraOptions(const QString& caption, const TPoint& screenPoint, TQWGeomira& object,
                        const TLayerTree* layers, int pageUnits);

} // namespace qw
