/*
 * Lets the user choose a colour and one of eight fill styles, and shows the choice as a swatch.
 * TFillPicker holds the working fill; a left click goes through Click to SetupFillStyle, which
 * loads a TFillStyleFrm, runs it and copies the choice back on OK. In the dialog the row number is
 * the style byte. TPatternDelegate hands each row back to the dialog's PatternListDrawItem, which
 * reads the colour button at paint time, so a repaint is enough to show a new colour.
 */
#include "designer/FillStyleDlg.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/HelpPages.h"

#include "design/BodyPaint.h"
#include "designer/SetupDialog.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Canvas.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

std::function<bool(TFillStyleFrm&)> gFillStyleRunner;

namespace {

// The number of list rows, and the bound below which a style byte has a row of its own. The fixed
// list height in the constructor is written as 8 * 25 and has to change together with it.
constexpr int kFillStyles = 8;

// Only the low 24 bits are compared, so a white with something in its top byte still gets a black
// outline. Other colours come back unmasked.
plat::COLORREF FrameColour(plat::COLORREF colour)
{
    return (colour & 0xFFFFFF) == plat::clWhite ? plat::clBlack : colour;
}

// Paints the list's items through the dialog's item painter.
class TPatternDelegate : public QStyledItemDelegate {
public:
    // The dialog becomes the delegate's QObject parent and so deletes it; the const_cast is there
    // for that parent argument alone, painting goes through the const pointer.
    explicit TPatternDelegate(const TFillStyleFrm* frm) : QStyledItemDelegate(const_cast<TFillStyleFrm*>(frm)), m_frm(frm) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        painter->save();
        const int ppi = plat::Screen::pixelsPerInch();
        plat::QPainterCanvas canvas(painter, plat::Size{r.right() + 1, r.bottom() + 1}, ppi, ppi);
        // QRect's right() and bottom() name the last pixel inside, while plat::Rect ends one past
        // it: a row from 0 that is 97 wide has right() 96 and is passed on as 97.
        m_frm->PatternListDrawItem(canvas, index.row(), plat::Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1},
                                   option.state & QStyle::State_Selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // With the fixed list height of 200 a row gets 200 / 8 - 1 = 24 pixels. Eight rows then
        // take 192, which leaves room for the list's own frame, so all styles show without
        // scrolling.
        return QSize(m_frm->PatternList->viewport()->width(), m_frm->PatternList->height() / kFillStyles - 1);
    }

private:
    const TFillStyleFrm* m_frm;
};

} // namespace

void DrawFillSwatch(plat::Canvas& canvas, const plat::Rect& rect, plat::COLORREF colour, int style)
{
    canvas.fillRect(rect, plat::Brush::solid(plat::clWhite));
    const plat::Brush brush =
        style == 1 ? plat::Brush::solid(plat::clWhite) : BrushFromSpec(TBrushSpec{std::uint8_t(style), colour});
    // The previous brush, pen and background colour are kept and put back at the end, so the
    // caller's canvas state survives the call.
    const plat::Brush oldBrush = canvas.setBrush(brush);
    const plat::Pen oldPen = canvas.setPen(plat::Pen{plat::psSolid, 0, FrameColour(colour)});
    const plat::COLORREF oldBk = canvas.setBkColor(plat::clWhite);
    canvas.rectangle(rect);
    canvas.setBkColor(oldBk);
    canvas.setPen(oldPen);
    canvas.setBrush(oldBrush);
}

TFillStyleFrm::TFillStyleFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fill Style + Color"));
    auto* top = new QVBoxLayout(this);
    ColorBtn = new TColorBtn(this);
    ColorBtn->setObjectName(QStringLiteral("ColorBtn"));
    ColorBtn->setFixedSize(97, 33);
    top->addWidget(ColorBtn, 0, Qt::AlignHCenter);
    PatternList = new QListWidget(this);
    PatternList->setObjectName(QStringLiteral("PatternList"));
    PatternList->setFixedSize(97, 8 * 25);
    PatternList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PatternList->setUniformItemSizes(true);
    PatternList->setItemDelegate(new TPatternDelegate(this));
    // The items carry no text: the delegate needs just their row numbers, which it passes on as
    // style bytes 0 to 7.
    for (int i = 0; i < kFillStyles; ++i)
        PatternList->addItem(QString());
    top->addWidget(PatternList, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetDialogHelp(this, buttons, HelpTopic(7047));
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A new colour shows in the list at once.
    ColorBtn->OnChange = [this] { PatternList->viewport()->update(); };
}

// Draws the fill first and the selection frame second, with a clear brush so that the frame does
// not cover the fill. The pen is set twice, but only the one found on entry is kept and restored.
void TFillStyleFrm::PatternListDrawItem(plat::Canvas& canvas, int index, const plat::Rect& rect, bool selected) const
{
    const plat::COLORREF colour = ColorBtn->color();
    const plat::Brush oldBrush = canvas.setBrush(BrushFromSpec(TBrushSpec{std::uint8_t(index), colour}));
    const plat::Pen oldPen = canvas.setPen(plat::Pen{plat::psSolid, 0, FrameColour(colour)});
    canvas.rectangle(rect.left + 4, rect.top + 4, rect.right - 4, rect.bottom - 4);
    canvas.setBrush(plat::Brush::clear());
    // A COLORREF holds blue in its high byte, so 0xFF0000 is blue, not red. The white frame of an
    // unselected row wipes out an earlier blue one.
    canvas.setPen(plat::Pen{plat::psSolid, 4, selected ? plat::COLORREF(0xFF0000) : plat::clWhite});
    canvas.rectangle(rect);
    canvas.setPen(oldPen);
    canvas.setBrush(oldBrush);
}

bool SetupFillStyle(plat::COLORREF& colour, std::uint8_t& style, QWidget* parent)
{
    TFillStyleFrm frm(parent);
    frm.ColorBtn->setColor(colour);
    // A style of 8 or more has no row and selects none. As long as no row is current, currentRow()
    // stays -1 and the caller's style is left as it was, even on OK.
    if (style < kFillStyles)
        frm.PatternList->setCurrentRow(style);
    // Without a runner an empty function is passed, not a lambda around it: the lambda would count
    // as set and throw when it called the empty gFillStyleRunner.
    const bool ok = ExecDialog(
        frm, gFillStyleRunner ? std::function<bool()>([&frm] { return gFillStyleRunner(frm); }) : std::function<bool()>(),
        [&frm] { frm.accept(); });
    if (!ok)
        return false;
    colour = frm.ColorBtn->color();
    if (frm.PatternList->currentRow() >= 0)
        style = std::uint8_t(frm.PatternList->currentRow());
    return true;
}

TFillPicker::TFillPicker(int width, int height, QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLineWidth(2);
    setToolTip(QStringLiteral("Select a fill style and color."));
    // A click opens the fill choice: the hand shows it, as on the other pickers.
    setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    m_image = new QLabel(this);
    m_image->setFixedSize(width, height);
    l->addWidget(m_image);
    // The image and the label must both exist before redraw(), which paints into the one and shows
    // it in the other.
    m_picture = QImage(width, height, QImage::Format_RGB32);
    redraw();
}

// Does not raise OnChange, so an owner can load a fill from within its own change handler without
// a loop.
void TFillPicker::setFill(const TBrushSpec& f)
{
    m_fill = f;
    redraw();
}

void TFillPicker::redraw()
{
    {
        const int ppi = plat::Screen::pixelsPerInch();
        // The inner block ends the canvas, and its painting on m_picture, before the image is
        // turned into a pixmap.
        plat::QPainterCanvas canvas(&m_picture, ppi, ppi);
        DrawFillSwatch(canvas, plat::Rect{0, 0, m_picture.width(), m_picture.height()}, m_fill.color, m_fill.style);
    }
    m_image->setPixmap(QPixmap::fromImage(m_picture));
}

// Raises the panel first so that it does not look pressed while the dialog is open. OK counts as a
// change even if the same colour and style were picked: OnChange is raised and true returned.
bool TFillPicker::Click()
{
    setFrameShadow(QFrame::Raised);
    plat::COLORREF colour = m_fill.color;
    std::uint8_t style = m_fill.style;
    if (!SetupFillStyle(colour, style, this))
        return false;
    m_fill.color = colour;
    m_fill.style = style;
    redraw();
    if (OnChange)
        OnChange();
    return true;
}

void TFillPicker::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        setFrameShadow(QFrame::Sunken);
    QFrame::mousePressEvent(e);
}

void TFillPicker::mouseReleaseEvent(QMouseEvent* e)
{
    setFrameShadow(QFrame::Raised);
    // Letting go outside the picker cancels the click; the panel has been raised again by then in
    // either case.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Click();
    QFrame::mouseReleaseEvent(e);
}
