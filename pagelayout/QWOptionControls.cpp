/*
 * Builds, fills and reads back the control sets that the options dialogs share. Build creates a
 * set's widgets in a form and has to run before Load or Store, which use the stored pointers
 * unchecked except for the two optional line boxes. Load copies an object's fields into the
 * widgets and Store copies them back; the pen and fill sets pass both steps on to the window's
 * frame functions. The structs delete nothing, because Qt frees the widgets with the form's
 * parent.
 */
#include "pagelayout/QWOptionControls.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/Utils.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/HelpPages.h"

#include "pagelayout/FitFormDlg.h"
#include "pagelayout/QWBase.h"
#include "pagelayout/QWTricks.h"

#include <QDialog>
#include <QKeySequence>
#include <QPushButton>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qw {

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumWidth(60);
    // The chosen colour goes through SetColor so that the stored value and the button's face
    // change together.
    connect(this, &QPushButton::clicked, this, [this] { SetColor(PickColor(m_color)); });
    SetColor(0);
}

void TColorButton::SetColor(plat::COLORREF c)
{
    // The value is kept as given and only the style sheet uses the resolved RGB, so Color()
    // returns exactly what was set.
    m_color = c;
    const plat::COLORREF r = plat::ResolveColor(c);
    setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)")
                      .arg(plat::GetRValue(r))
                      .arg(plat::GetGValue(r))
                      .arg(plat::GetBValue(r)));
}

void TFontControls::Build(QFormLayout* form, bool withLines)
{
    Name = new QFontComboBox;
    Name->setFontFilters(QFontComboBox::ScalableFonts);
    Size = new TIntComboBox(kMinFontSize, kMaxFontSize);
    for (int s : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        Size->addItem(QString::number(s));
    Color = new TColorButton;
    Style = new QComboBox;
    // The order is fixed: Load sets these indexes by number and Store looks them up in its styles
    // table, so entries must not be moved or inserted alone.
    Style->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                     QStringLiteral("Bold Italic")});
    form->addRow(QStringLiteral("Font"), Name);
    form->addRow(QStringLiteral("Size"), Size);
    form->addRow(QStringLiteral("Color"), Color);
    form->addRow(QStringLiteral("Style"), Style);
    if (withLines) {
        Underline = new QCheckBox(QStringLiteral("Underline"));
        Strikeout = new QCheckBox(QStringLiteral("Strikeout"));
        form->addRow(Underline);
        form->addRow(Strikeout);
    }
}

void TFontControls::Load(const TQWFont& font)
{
    Name->setCurrentFont(QFont(font.Name));
    // Store reads this text back, so the name of a font that is not installed here survives a Load
    // and Store.
    Name->setEditText(font.Name);
    Size->SetValue(font.Size);
    Color->SetColor(font.Color);
    const bool bold = font.Style & fsBold, italic = font.Style & fsItalic;
    Style->setCurrentIndex(bold && italic ? 3 : bold ? 2 : italic ? 1 : 0);
    if (Underline)
        Underline->setChecked(font.Style & fsUnderline);
    if (Strikeout)
        Strikeout->setChecked(font.Style & fsStrikeOut);
}

void TFontControls::Store(TQWFont& font) const
{
    font.Name = Name->currentText();
    int size = font.Size;
    if (Size->Value(size))
        font.Size = size;
    font.Color = Color->Color();
    static const std::uint8_t styles[4] = {0, fsItalic, fsBold, std::uint8_t(fsBold | fsItalic)};
    // With nothing selected the index is -1, which the clamp turns into 0, regular.
    std::uint8_t s = styles[std::clamp(Style->currentIndex(), 0, 3)];
    // A missing box means the dialog does not offer that line, so the font's old bit is carried
    // over. Without boxes, an underlined bold font set to Italic becomes underlined italic. This
    // reads font.Style, which is therefore overwritten only at the end.
    if (Underline && Underline->isChecked())
        s |= fsUnderline;
    else if (!Underline)
        s |= font.Style & fsUnderline;
    if (Strikeout && Strikeout->isChecked())
        s |= fsStrikeOut;
    else if (!Strikeout)
        s |= font.Style & fsStrikeOut;
    font.Style = s;
}

void TPenControls::Build(QFormLayout* form)
{
    Frame = new TPenOptions;
    form->addRow(Frame);
}

void TPenControls::Load(const TQWPen& pen) { LoadPenFrame(*Frame, pen); }

void TPenControls::Store(TQWPen& pen) const { StorePenFrame(*Frame, pen); }

void TFillControls::Build(QFormLayout* form)
{
    Frame = new TBrushOptions;
    form->addRow(Frame);
}

void TFillControls::Load(const TQWGObject& o) { LoadFillFrame(*Frame, o); }

void TFillControls::Store(TQWGObject& o) const { StoreFillFrame(*Frame, o); }

void TLayerControls::Build(QFormLayout* form)
{
    Combo = new QComboBox;
    form->addRow(QStringLiteral("Layer"), Combo);
}

void TLayerControls::Load(const TLayerTree* tree, int layerId)
{
    Combo->clear();
    int selected = -1;
    if (tree)
        for (const TLayerNode& n : tree->Nodes) {
            // The count before addItem is the index the new entry will get.
            if (n.Id == layerId)
                selected = Combo->count();
            Combo->addItem(n.Text, n.Id);
        }
    Combo->setCurrentIndex(selected);
}

int TLayerControls::SelectedId() const
{
    return Combo->currentIndex() < 0 ? -1 : Combo->currentData().value<int>();
}


void BuildApplyCloseRow(QDialog* dialog, QTabWidget* pages, QPushButton*& applyBtn, QPushButton*& closeBtn,
                        const std::function<void()>& apply, int helpContext)
{
    applyBtn = new QPushButton(QStringLiteral("Apply"));
    applyBtn->setDefault(true);
    closeBtn = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyBtn);
    buttons->addWidget(closeBtn);
    if (helpContext > 0) {
        auto* help = new QPushButton(QStringLiteral("Help"));
        help->setObjectName(QStringLiteral("HelpBtn"));
        // Enter pressed while Help has the focus then still goes to the default button, Apply.
        help->setAutoDefault(false);
        buttons->addWidget(help);
        QObject::connect(help, &QPushButton::clicked, dialog, [dialog, helpContext] {
            ShowHelpContext(helpContext);
            dialog->reject();
        });
        // F1 shows the same page and leaves the dialog open.
        SetDialogHelp(dialog, nullptr, helpContext);
    }
    auto* main = new QVBoxLayout(dialog);
    main->addWidget(pages);
    main->addLayout(buttons);
    // The function is captured by copy, because the reference may be gone when the button is
    // clicked. Whatever it captured itself must outlive the dialog.
    QObject::connect(applyBtn, &QPushButton::clicked, dialog, [apply] { apply(); });
    QObject::connect(closeBtn, &QPushButton::clicked, dialog, &QDialog::reject);
}

bool ExecOptionsAt(QDialog& dialog, const TPoint& screenPoint)
{
    dialog.move(screenPoint.x, screenPoint.y);
    FitFormToWorkArea(&dialog);
    return ExecModal(dialog) == QDialog::Accepted;
}

} // namespace qw
