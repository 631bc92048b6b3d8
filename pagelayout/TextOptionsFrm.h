#pragma once
// "Text Options": the options dialog of the single text and the text block,
// with its pages "&Text", "&Font", "&Outline" and "&Fill".

#include "pagelayout/QWOptionControls.h"
#include "pagelayout/QWTextObjects.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <functional>

namespace qw {

class TTextOptionsFrm : public QDialog {
public:
    TTextOptionsFrm(TQWTextBlock& object, const TLayerTree* layers, QWidget* parent = nullptr);

    void LoadFromObject();
    // Shows the warning and the page of the first problem; false then.
    bool Validate();
    bool StoreToObject();
    // Called after each store (the window redraws the page).
    std::function<void()> Redraw;

    QTabWidget* Pages = nullptr;
    QLineEdit* TextEdit = nullptr;     // the single text
    QPlainTextEdit* Memo = nullptr;    // the text block
    QSpinBox* AngleEdit = nullptr;     // "Angle (-90..90)"
    QComboBox* HorzAlign = nullptr;    // "Horizontal Alignment"
    QComboBox* VertAlign = nullptr;    // "Vertical Alignment"
    TFontControls Font;
    TPenControls Pen;
    TFillControls Fill;
    TLayerControls Layer;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    int HelpContext = 0;
    bool EditsNewObject = false;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isText() const { return m_single; }
    QString editorText() const;
    bool valid() const;
    TQWTextBlock& m_object;
    const TLayerTree* m_layers;
    bool m_single = false;
};

// Opens the dialog at a screen point; true when it closes with OK.
bool ShowTextOptions(const TPoint& screenPoint, TQWTextBlock& object, const TLayerTree* layers,
                     QWidget* owner = nullptr);

} // namespace qw
