#pragma once
// "Pattern Legend Options" (and "Symbol ..." / "Color ..."): the legends'
// dialog with the pages "Settings", "Font" and "Outline".

#include "pagelayout/QWLegend.h"
#include "pagelayout/QWOptionControls.h"

#include <QDialog>
#include "foundation/ui/NumberFields.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>

namespace qw {

class TLegendDlg : public QDialog {
public:
    // kind: "Pattern", "Symbol" or "Color".
    TLegendDlg(const QString& kind, TQWLegend& legend, const TLayerTree* layers, QWidget* parent = nullptr);

    void LoadFromObject();
    bool Validate();
    bool StoreToObject();
    std::function<void()> Redraw;
    // The file dialog of the "..." button (the window installs it; tests
    // answer it).
    std::function<QString(const QString& current)> ChooseFile;

    double Factor = 1.0;
    QTabWidget* Pages = nullptr;
    QGroupBox* FileGroup = nullptr;
    QLineEdit* FileEdit = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QRadioButton* Embed = nullptr;
    QRadioButton* Link = nullptr;
    QSpinBox* Columns = nullptr; // "Columns per row"
    QLabel* HeightLabel = nullptr;
    QLabel* WidthLabel = nullptr;
    TRealSpinBox* EntryHeight = nullptr;
    TRealSpinBox* EntryWidth = nullptr;
    TRealSpinBox* VMargin = nullptr;
    TRealSpinBox* HMargin = nullptr;
    TFontControls Font;
    TPenControls Pen;
    TLayerControls Layer;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    void reject() override;

private:
    bool valid() const;
    TQWLegend& m_legend;
    const TLayerTree* m_layers;
    bool m_loading = false;
};

bool ShowLegendOptions(const QString& kind, const TPoint& screenPoint, TQWLegend& legend, const TLayerTree* layers,
                       QWidget* owner = nullptr);

// Installs the file dialog that answers the search question for a legend
// table that cannot be found (default extension "tab", files that exist
// only); the dialog's parent is `owner`.
void InstallLegendFileSearchDialog(QWidget* owner = nullptr);

// The filter of the table file dialog.
extern const char* const kLegendTableFilter;

} // namespace qw
