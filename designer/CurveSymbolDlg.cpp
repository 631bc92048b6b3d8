/*
 * Lets the user pick a curve's symbol, colour and size, and draws the symbol wherever it is shown.
 * CurveSymbolPicture does the drawing for the list rows, the list icons and the panel's preview.
 * SetupCurveSymbol fills the dialog through Load, runs it and reads the three values back after
 * OK. Inside the dialog the number field holds the size, and the size buttons only set it or
 * follow it. The panel keeps the working symbol, hands copies to SetupCurveSymbol on a click and
 * takes them over when that returns true.
 */
#include "designer/CurveSymbolDlg.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "design/Painters.h"
#include "designer/SetupDialog.h"
#include "foundation/HelpPages.h"
#include "foundation/Messages.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A row of 18 pixels leaves 16 for the symbol, with one pixel free above and below; the combo
// box's icon size is set to the same 16.
constexpr int kItemHeight = 18;
constexpr int kPreviewSide = 20;
constexpr int kMaxSymbolSize = 255; // the stored size is one byte
constexpr int kCurveSymbolHelp = HelpTopic(130);

// Draws each list item: the highlight or white, the name and the symbol in
// the colour of the dialog's colour button.
class TSymbolItemDelegate : public QStyledItemDelegate {
public:
    explicit TSymbolItemDelegate(TCurveSymbolFrm* frm) : QStyledItemDelegate(frm), m_frm(frm) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const int h = r.height();
        // The symbol's square follows the row height: in a row 18 high that starts at 0 it spans 1
        // to 16. At 96 pixels per inch the text then begins at 16 + 1 + 24 = 41.
        const QRect box(r.left() + 1, r.top() + 1, h - 2, h - 2);
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(r, selected ? option.palette.highlight() : QBrush(Qt::white));
        p->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
        const int x = box.right() + 1 + plat::Screen::pixelsPerInch() / 4;
        p->drawText(QRect(x, r.top(), r.right() - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        const int kind = index.data(Qt::UserRole).value<int>();
        p->drawImage(box.topLeft(), CurveSymbolPicture(kind, m_frm->Colour(), box.width(), box.height()));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(kItemHeight);
        return s;
    }

private:
    TCurveSymbolFrm* m_frm;
};

} // namespace

// The position in this list is the kind number, so Circle is 2 and Horizontal Line is 12. Moving a
// name would make it select another symbol.
QStringList CurveSymbolNames()
{
    return {QStringLiteral("Square"),         QStringLiteral("Diamond"),        QStringLiteral("Circle"),
            QStringLiteral("Triangle"),       QStringLiteral("Square Clear"),   QStringLiteral("Diamond Clear"),
            QStringLiteral("Circle Clear"),   QStringLiteral("Triangle Clear"), QStringLiteral("Square Cross"),
            QStringLiteral("Diamond Cross"),  QStringLiteral("Circle Cross"),   QStringLiteral("Triangle Cross"),
            QStringLiteral("Horizontal Line")};
}

QImage CurveSymbolPicture(int kind, plat::COLORREF colour, int width, int height)
{
    // The canvas is at least 1 by 1, so a width or height of zero still gives an image.
    plat::BitmapCanvas canvas(std::max(1, width), std::max(1, height));
    DrawCurveSymbol(canvas, colour, plat::Rect{0, 0, width, height}, kind);
    return canvas.image();
}

// ---- the symbol dialog ----

TCurveSymbolFrm::TCurveSymbolFrm(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Curve Symbol"));
    auto* top = new QVBoxLayout(this);

    SymbolCmb = new QComboBox(this);
    SymbolCmb->setObjectName(QStringLiteral("SymbolCmb"));
    // The delegate paints through Colour(), which needs SymbolColorBtn; that button is created
    // further down, before anything is painted.
    SymbolCmb->setItemDelegate(new TSymbolItemDelegate(this));
    SymbolCmb->setIconSize(QSize(kItemHeight - 2, kItemHeight - 2));
    const QStringList names = CurveSymbolNames();
    // Each item carries its own index: the symbol kind.
    for (int i = 0; i < names.size(); ++i)
        SymbolCmb->addItem(names[i], i);
    top->addWidget(SymbolCmb);

    auto* row = new QHBoxLayout;
    auto* colorBox = new QGroupBox(QStringLiteral("C&olor"), this);
    auto* cl = new QVBoxLayout(colorBox);
    SymbolColorBtn = new TColorBtn(colorBox);
    SymbolColorBtn->setObjectName(QStringLiteral("SymbolColorBtn"));
    cl->addWidget(SymbolColorBtn);
    cl->addStretch();
    row->addWidget(colorBox);

    auto* sizeBox = new QGroupBox(QStringLiteral("Si&ze"), this);
    auto* sl = new QGridLayout(sizeBox);
    SmallRb = new QRadioButton(QStringLiteral("&Small"), sizeBox);
    MediumRb = new QRadioButton(QStringLiteral("&Medium"), sizeBox);
    LargeRb = new QRadioButton(QStringLiteral("&Large"), sizeBox);
    OtherRb = new QRadioButton(QStringLiteral("&Other"), sizeBox);
    SmallRb->setObjectName(QStringLiteral("SmallRb"));
    MediumRb->setObjectName(QStringLiteral("MediumRb"));
    LargeRb->setObjectName(QStringLiteral("LargeRb"));
    OtherRb->setObjectName(QStringLiteral("OtherRb"));
    auto* sizes = new QButtonGroup(this);
    // One exclusive group: ticking a button clears the others, which OtherEdChange relies on.
    for (QRadioButton* b : {SmallRb, MediumRb, LargeRb, OtherRb})
        sizes->addButton(b);
    OtherEd = new TIntSpinBox(sizeBox);
    OtherEd->setObjectName(QStringLiteral("OtherEd"));
    // The field clamps to this range, so a size of 300 becomes 255 and 0 becomes 1.
    OtherEd->setRange(1, kMaxSymbolSize);
    OtherEd->setValue(1);
    sl->addWidget(SmallRb, 0, 0);
    sl->addWidget(MediumRb, 1, 0);
    sl->addWidget(LargeRb, 2, 0);
    sl->addWidget(OtherRb, 3, 0);
    sl->addWidget(OtherEd, 3, 1);
    row->addWidget(sizeBox);
    top->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpContext(kCurveSymbolHelp); });

    connect(OtherEd, &QSpinBox::valueChanged, this, [this](int v) { OtherEdChange(v); });
    // The clicked signal comes from the user and not from setChecked, so OtherEdChange can tick a
    // button without setting the number again. OtherRb is not connected: choosing it leaves the
    // number as it is.
    for (QRadioButton* b : {SmallRb, MediumRb, LargeRb})
        connect(b, &QRadioButton::clicked, this, [this, b] { SizeRbClick(b); });
    // The list shows the new colour at once.
    SymbolColorBtn->OnChange = [this] { RedrawSymbols(); };
    OtherEdChange(OtherEd->value());
    RedrawSymbols();
}

// The colour is set first because RedrawSymbols reads it back from the button. A kind that is not
// in the list leaves the current row selected, which in a new dialog is row 0.
void TCurveSymbolFrm::Load(int kind, plat::COLORREF colour, int size)
{
    SymbolColorBtn->setColor(colour);
    const int item = SymbolCmb->findData(kind);
    if (item >= 0)
        SymbolCmb->setCurrentIndex(item);
    OtherEd->setValue(size);
    // setValue sends no signal when the number stays the same, so the matching size button is
    // ticked here in any case.
    OtherEdChange(OtherEd->value());
    RedrawSymbols();
}

int TCurveSymbolFrm::Kind() const
{
    return SymbolCmb->currentData().value<int>();
}

plat::COLORREF TCurveSymbolFrm::Colour() const
{
    return SymbolColorBtn->color();
}

int TCurveSymbolFrm::Size() const
{
    return OtherEd->value();
}

// Ticks the button that stands for the number: 10 ticks Medium, 11 ticks Other. It runs at every
// change of the field, so typing 15 while Other is ticked moves the mark to Large.
void TCurveSymbolFrm::OtherEdChange(int value)
{
    switch (value) {
    case 5:
        SmallRb->setChecked(true);
        break;
    case 10:
        MediumRb->setChecked(true);
        break;
    case 15:
        LargeRb->setChecked(true);
        break;
    default:
        OtherRb->setChecked(true);
        break;
    }
}

void TCurveSymbolFrm::SizeRbClick(QRadioButton* button)
{
    if (button == SmallRb)
        OtherEd->setValue(5);
    else if (button == MediumRb)
        OtherEd->setValue(10);
    else if (button == LargeRb)
        OtherEd->setValue(15);
}

// The closed combo box shows the item's icon, while the open list is painted by the delegate, so
// the icons have to be rebuilt for a new colour.
void TCurveSymbolFrm::RedrawSymbols()
{
    const QSize icon = SymbolCmb->iconSize();
    for (int i = 0; i < SymbolCmb->count(); ++i)
        SymbolCmb->setItemIcon(i, QPixmap::fromImage(CurveSymbolPicture(SymbolCmb->itemData(i).value<int>(), Colour(),
                                                                        icon.width(), icon.height())));
    SymbolCmb->update();
}

bool SetupCurveSymbol(QWidget* owner, std::uint8_t& kind, plat::COLORREF& colour, int& size)
{
    // Nothing may wait on a window nobody sees: without a user the values stay.
    if (!plat::CurrentResponder().interactive())
        return false;
    // The caller's variables are written only after OK, so an exception from building, loading or
    // running the dialog leaves them as they were.
    try {
        TCurveSymbolFrm frm(owner);
        frm.Load(kind, colour, size);
        if (ExecModal(frm) != QDialog::Accepted)
            return false;
        kind = std::uint8_t(frm.Kind());
        colour = frm.Colour();
        size = frm.Size();
        return true;
    } catch (...) {
        ShowError(QStringLiteral("Unable to create or display the Curve Symbol Dialog."));
        return false;
    }
}

// ---- the symbol panel of the curve dialog ----

TCurveSymbolPanel::TCurveSymbolPanel(QWidget* parent) : QFrame(parent)
{
    setToolTip(QStringLiteral("Click here to change the symbol settings."));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(6, 3, 6, 3);
    auto* caption = new QLabel(QStringLiteral("Symbol"), this);
    m_image = new QLabel(this);
    m_image->setFixedSize(kPreviewSide, kPreviewSide);
    // "Size = n%": a number shown as a label, changed only by the dialog.
    m_size = new TIntSpinBox(this);
    m_size->setRange(1, kMaxSymbolSize);
    m_size->setPrefix(QStringLiteral("Size = "));
    m_size->setSuffix(QStringLiteral("%"));
    m_size->setReadOnly(true);
    m_size->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_size->setFrame(false);
    m_size->setFocusPolicy(Qt::NoFocus);
    m_size->setStyleSheet(QStringLiteral("background: transparent;"));
    l->addWidget(caption);
    l->addWidget(m_image);
    l->addWidget(m_size);
    l->addStretch();
    // Mouse events go to the child under the pointer, so the children send theirs through
    // eventFilter. The line edit inside the spin box is a widget of its own and needs the filter
    // too.
    for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(m_image), static_cast<QWidget*>(m_size)})
        w->installEventFilter(this);
    if (auto* text = m_size->findChild<QLineEdit*>())
        text->installEventFilter(this);
    // A changed size redraws the preview. kind and colour are plain fields, so code that sets them
    // directly must call ShowSymbolPreview itself.
    connect(m_size, &QSpinBox::valueChanged, this, [this] { ShowSymbolPreview(); });
    ShowSymbolPreview();
}

void TCurveSymbolPanel::setSize(int size)
{
    // Zero is replaced before the spin box sees it, as its range would turn it into 1.
    m_size->setValue(size == 0 ? 2 : size);
}

int TCurveSymbolPanel::size() const
{
    return m_size->value();
}

void TCurveSymbolPanel::ShowSymbolPreview()
{
    m_image->setPixmap(QPixmap::fromImage(
        CurveSymbolPicture(kind, isEnabled() ? colour : plat::COLORREF(0x808080), kPreviewSide, kPreviewSide)));
}

void TCurveSymbolPanel::Click()
{
    std::uint8_t k = kind;
    plat::COLORREF c = colour;
    int s = size();
    if (!SetupCurveSymbol(window(), k, c, s))
        return;
    // kind and colour go first, because setSize may redraw through valueChanged and must find the
    // new ones. The final call covers an unchanged size, for which no signal comes.
    kind = k;
    colour = c;
    setSize(s);
    ShowSymbolPreview();
}

// A filter sees the event before Qt drops mouse input for a disabled widget, hence the isEnabled
// test. Returning true ends the release here; passed on, it could reach the panel's
// mouseReleaseEvent and open the dialog a second time.
bool TCurveSymbolPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        isEnabled()) {
        Click();
        return true;
    }
    return QFrame::eventFilter(watched, e);
}

// Handles releases on the panel's own surface. Qt sends the release to the widget that was pressed
// even when the pointer has left it, so the rect test lets the user back out by moving off the
// panel.
void TCurveSymbolPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Click();
    QFrame::mouseReleaseEvent(e);
}

// Qt also sends EnabledChange when a parent is enabled or disabled, so the preview follows that as
// well.
void TCurveSymbolPanel::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange)
        ShowSymbolPreview();
    QFrame::changeEvent(e);
}
