#pragma once
// Controls the options dialogs of texts, symbols, legends and scale bars
// share: a colour button, the font controls, the outline (pen) and fill
// pages with the window's pen and fill frames, and the layer list. Each
// loads from and stores into the fields of a page object; none of them knows
// the object's kind.

#include "foundation/ui/NumberFields.h"
#include "pagelayout/QWFiler.h"
#include "pagelayout/QWGeometry.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QFormLayout>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>

class QDialog;

namespace qw {

class TQWGObject;

// A button showing a colour; clicking it opens the colour dialog.
class TColorButton : public QPushButton {
public:
    explicit TColorButton(QWidget* parent = nullptr);
    plat::COLORREF Color() const { return m_color; }
    void SetColor(plat::COLORREF c);

private:
    plat::COLORREF m_color = 0;
};

// The font sizes, in points, the dialogs take.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 1638;

struct TFontControls {
    QFontComboBox* Name = nullptr;
    TIntComboBox* Size = nullptr;
    TColorButton* Color = nullptr;
    QComboBox* Style = nullptr; // "Regular", "Italic", "Bold", "Bold Italic"
    QCheckBox* Underline = nullptr;
    QCheckBox* Strikeout = nullptr;

    // Adds the controls to a form; underline and strikeout only when asked.
    void Build(QFormLayout* form, bool withLines = true);
    void Load(const TQWFont& font);
    // A size the box refuses (its Refusal) keeps the font's size; the
    // dialogs' OK refuses it before anything is stored.
    void Store(TQWFont& font) const;
};

// The outline page: the window's pen frame.
struct TPenControls {
    TPenOptions* Frame = nullptr;

    void Build(QFormLayout* form);
    void Load(const TQWPen& pen);
    void Store(TQWPen& pen) const;
};

// The fill page: the window's fill frame (stock brush or library pattern,
// whose "Select" opens the installed pattern picker).
struct TFillControls {
    TBrushOptions* Frame = nullptr;

    void Build(QFormLayout* form);
    void Load(const TQWGObject& o);
    void Store(TQWGObject& o) const;
};

struct TLayerControls {
    QComboBox* Combo = nullptr;

    void Build(QFormLayout* form);
    // Every node of the tree with its id; the node of layerId selected (none
    // when absent).
    void Load(const TLayerTree* tree, int layerId);
    // The selected layer's id, or -1 when none is selected.
    int SelectedId() const;
};

// A tab holding one set of controls in a form of its own.
template <class Controls>
void AddControlsPage(QTabWidget* pages, Controls& controls, const QString& caption)
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    controls.Build(form);
    pages->addTab(page, caption);
}

// Lays out the tabs over an Apply (default) and Close row: Apply calls apply,
// Close rejects the dialog. With a help context the row also has Help, which
// shows that topic and then closes the dialog as Close does.
void BuildApplyCloseRow(QDialog* dialog, QTabWidget* pages, QPushButton*& applyBtn, QPushButton*& closeBtn,
                        const std::function<void()>& apply, int helpContext = 0);

// Runs an options dialog from a screen point, kept inside the work area;
// true when it closed with OK.
bool ExecOptionsAt(QDialog& dialog, const TPoint& screenPoint);

} // namespace qw
