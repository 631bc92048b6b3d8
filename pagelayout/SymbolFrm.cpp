/*
 * Edits one page symbol and keeps a live preview of it. LoadFromObject copies the symbol into the
 * controls, and changes of style, index or colour run through UpdateFrm, which redraws the preview
 * from the controls alone. The symbol itself changes only in StoreToObject, which then calls
 * Redraw. The symbol library is different: it lives in the shared drawing defaults, where the
 * picker's choice is written at once.
 */
#include "pagelayout/SymbolFrm.h"
#include "foundation/ui/NumberFields.h"

#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWDefaults.h"
#include "foundation/Messages.h"
#include "platform/QPainterCanvas.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qw {

namespace {
// The static inside the function is built on first use, so a picker can be installed even during
// the start-up of other static objects. It is returned by reference because SetSymbolPicker
// assigns to it.
TSymbolPicker& Picker()
{
    static TSymbolPicker picker;
    return picker;
}
} // namespace

void SetSymbolPicker(TSymbolPicker picker) { Picker() = std::move(picker); }

TSymbolFrm::TSymbolFrm(TQWSymbol& symbol, const TLayerTree* layers, QWidget* parent)
    : QDialog(parent), m_symbol(symbol), m_layers(layers)
{
    setWindowTitle(QStringLiteral("Symbol Options"));
    Pages = new QTabWidget;

    auto* symPage = new QWidget;
    auto* row = new QHBoxLayout(symPage);
    auto* form = new QFormLayout;
    Style = new QComboBox;
    Style->addItems(SymbolStyleNames());
    form->addRow(QStringLiteral("Style"), Style);
    LineColor = new TColorButton;
    form->addRow(QStringLiteral("Color"), LineColor);
    IndexGroup = new QGroupBox(QStringLiteral("Index"));
    auto* indexForm = new QFormLayout(IndexGroup);
    Index = new TIntSpinBox;
    Index->setRange(0, kMaxPageSymbol);
    indexForm->addRow(QStringLiteral("Index"), Index);
    TableBtn = new QPushButton(QStringLiteral("Table"));
    indexForm->addRow(TableBtn);
    EqualScales = new QCheckBox(QStringLiteral("Equal Scales"));
    indexForm->addRow(EqualScales);
    form->addRow(IndexGroup);
    FillGroup = new QGroupBox(QStringLiteral("Fill"));
    auto* fillForm = new QFormLayout(FillGroup);
    FillColor = new TColorButton;
    fillForm->addRow(QStringLiteral("Color"), FillColor);
    form->addRow(FillGroup);
    Layer.Build(form);
    row->addLayout(form);
    Preview = new QLabel;
    Preview->setFixedSize(96, 96);
    row->addWidget(Preview);
    Pages->addTab(symPage, QStringLiteral("Symbol"));

    AddControlsPage(Pages, Fill, QStringLiteral("&Fill"));
    AddControlsPage(Pages, Pen, QStringLiteral("Outline"));

    BuildApplyCloseRow(this, Pages, ApplyBtn, CloseBtn, [this] { StoreToObject(); }, HelpContext);
    connect(Style, &QComboBox::currentIndexChanged, this, [this] { UpdateFrm(); });
    connect(Index, &QSpinBox::valueChanged, this, [this] { UpdateFrm(); });
    connect(LineColor, &QPushButton::clicked, this, [this] { UpdateFrm(); });
    connect(FillColor, &QPushButton::clicked, this, [this] { UpdateFrm(); });
    connect(TableBtn, &QPushButton::clicked, this, [this] { QWSymTableBtnClick(); });
    Pages->setCurrentIndex(0);
    LoadFromObject();
    // The signals connected above already fire while LoadFromObject fills the controls. UpdateFrm
    // returns early until this is set, so the preview is first drawn when all values are in place.
    m_shown = true;
    UpdateFrm();
}

void TSymbolFrm::LoadFromObject()
{
    // Style 8 is the last one DrawPreview knows. A stored 20 is shown as 8, and a later store
    // writes 8 to the symbol.
    Style->setCurrentIndex(std::min<int>(m_symbol.SymStyle, 8));
    LineColor->SetColor(m_symbol.Color);
    Index->setValue(std::clamp(m_symbol.SymIndex, 0, kMaxPageSymbol));
    FillColor->SetColor(m_symbol.FillColor);
    Fill.Load(m_symbol);
    Pen.Load(m_symbol.Pen);
    EqualScales->setChecked(m_symbol.EqualScale);
    Layer.Load(m_layers, m_symbol.LayerId);
}

void TSymbolFrm::QWSymTableBtnClick()
{
    if (!Picker())
        return;
    // The picker changes its arguments in place, so it works on copies. When it returns false, the
    // defaults and the controls keep their values.
    QString file = DrawDefaults().SymbolFile;
    int index = Index->value();
    plat::COLORREF color = LineColor->Color();
    if (!Picker()(file, index, color))
        return;
    // Stored in the shared defaults and not in the symbol, so it takes effect without Apply.
    // DrawPreview reads the library from here, hence the assignment has to come before the
    // refresh.
    DrawDefaults().SymbolFile = file;
    Index->setValue(std::clamp(index, 0, kMaxPageSymbol));
    LineColor->SetColor(color);
    // setValue signals only when the number changes. Picking another library or colour under the
    // same index would leave the old preview without this call.
    UpdateFrm();
}

void TSymbolFrm::UpdateFrm()
{
    if (!m_shown)
        return;
    const int s = Style->currentIndex();
    // Styles 6 to 8 are the filled shapes and style 0 is a library symbol; the others need neither
    // group.
    FillGroup->setVisible(s >= 6 && s <= 8);
    IndexGroup->setVisible(s == 0);
    EqualScales->setEnabled(s == 0);
    Preview->setPixmap(QPixmap::fromImage(DrawPreview(Preview->width(), Preview->height())));
}

QImage TSymbolFrm::DrawPreview(int width, int height) const
{
    // A width or height of 0 still gives a bitmap of at least one pixel.
    plat::BitmapCanvas c(std::max(1, width), std::max(1, height), 96);
    c.fillRect(plat::Rect{0, 0, width, height}, plat::Brush::solid(plat::clWhite));
    const int s = Style->currentIndex();
    const bool filled = s >= 6 && s <= 8;
    // Styles 3 to 5 and 6 to 8 share their shapes and differ only in this brush: 4 is an open
    // rectangle, 7 the same rectangle filled.
    c.setBrush(filled ? plat::Brush::solid(FillColor->Color()) : plat::Brush::clear());
    c.setPen(plat::Pen{plat::psSolid, 0, LineColor->Color()});
    // In the 96 by 96 preview the shapes run from 3 to 93 with their middle at 48.
    const int l = 3, t = 3, r = width - 3, b = height - 3, mx = width / 2, my = height / 2;
    switch (s) {
    case 0:
        try {
            DrawLibrarySymbolFilled(DrawDefaults().SymbolFile, Index->value(), LineColor->Color(), kSymbolGrid, 0, 0, width,
                                    height, c);
        } catch (const std::exception&) {
            // A missing library shows an empty preview; drawing the page
            // reports it.
        }
        break;
    case 1:
        c.moveTo(l, my);
        c.lineTo(r, my);
        c.moveTo(mx, t);
        c.lineTo(mx, b);
        break;
    case 2:
        c.moveTo(l, t);
        c.lineTo(r, b);
        c.moveTo(r, t);
        c.lineTo(l, b);
        break;
    case 3:
    case 6: c.ellipse(l, t, r, b); break;
    case 4:
    case 7: c.rectangle(l, t, r, b); break;
    case 5:
    case 8: c.polygon({{mx, t}, {l, b}, {r, b}}); break;
    default: break;
    }
    // The deep copy keeps the picture independent of the canvas, which ends with this function.
    return c.image().copy();
}

void TSymbolFrm::StoreToObject()
{
    m_symbol.SymStyle = std::uint8_t(Style->currentIndex());
    m_symbol.Color = LineColor->Color();
    m_symbol.SymIndex = Index->value();
    m_symbol.FillColor = FillColor->Color();
    Fill.Store(m_symbol);
    Pen.Store(m_symbol.Pen);
    m_symbol.EqualScale = EqualScales->isChecked();
    // With no layer selected the index is -1, and the symbol keeps the layer it had.
    if (Layer.Combo->currentIndex() >= 0)
        m_symbol.LayerId = Layer.SelectedId();
    if (Redraw)
        Redraw();
}

bool ShowSymbolOptions(const QString& caption, TQWSymbol& symbol, const TPoint& screenPoint, const TLayerTree* layers,
                       QWidget* owner)
{
    TSymbolFrm form(symbol, layers, owner);
    form.Redraw = RedrawPageAndObject(symbol);
    form.setWindowTitle(caption);
    // The constructor has already hidden the groups the style does not use, so the size fits the
    // visible ones.
    form.adjustSize();
    return ExecOptionsAt(form, screenPoint);
}

} // namespace qw
