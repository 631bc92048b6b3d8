/*
 * Holds one pen's style, width and colour and shows them as a line painted into a bitmap that a
 * child label carries. Callers put values in with setPen and take them out with pen(); between the
 * two, a left click on the frame hands the three fields to EditLineStyle. Both routes that change
 * them end in DrawSample, so the picture matches what pen() returns.
 */
#include "designer/LineStylePanel.h"

#include "compiledlog/LineTypeDialog.h"
#include "foundation/StyledLines.h"
#include "platform/QPainterCanvas.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int kSampleWidth = 96;
constexpr int kSampleHeight = 17;
} // namespace

TLineStylePanel::TLineStylePanel(const QString& caption, QWidget* parent) : QFrame(parent)
{
    setToolTip(QStringLiteral("Select a line style and color."));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(4, 3, 4, 3);
    if (!caption.isEmpty()) {
        auto* text = new QLabel(caption, this);
        // Lets clicks on the caption reach the frame, whose mouse handlers do the work.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(text);
    }
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("LineImg"));
    m_image->setFixedSize(kSampleWidth, kSampleHeight);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(m_image);
    l->addStretch();
    DrawSample();
}

TPenRecord TLineStylePanel::pen() const
{
    return MakePen(m_style, m_colour, m_width);
}

void TLineStylePanel::setPen(const TPenRecord& p)
{
    // A style above 4 falls back to 0, and the colour keeps just its low 24 bits.
    m_style = p.style <= 4 ? p.style : 0;
    m_width = std::max(1, int(p.width));
    m_colour = p.color & 0xFFFFFF;
    DrawSample();
}

void TLineStylePanel::Click()
{
    setFrameShadow(QFrame::Raised);
    EditLineStyle(m_style, m_width, m_colour);
    if (m_width < 1)
        m_width = 1;
    DrawSample();
}

void TLineStylePanel::DrawSample()
{
    plat::BitmapCanvas canvas(kSampleWidth, kSampleHeight);
    // Disabled, the sample is drawn in grey like the caption beside it.
    DrawLineSample(m_style, m_width, isEnabled() ? m_colour : plat::COLORREF(0x808080), canvas);
    m_image->setPixmap(QPixmap::fromImage(canvas.image()));
}

void TLineStylePanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        setFrameShadow(QFrame::Sunken);
    QFrame::mousePressEvent(e);
}

void TLineStylePanel::mouseReleaseEvent(QMouseEvent* e)
{
    setFrameShadow(QFrame::Raised);
    // Letting go outside the frame cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Click();
    QFrame::mouseReleaseEvent(e);
}

void TLineStylePanel::changeEvent(QEvent* e)
{
    // The sample's colour depends on isEnabled(), so the bitmap is painted anew.
    if (e->type() == QEvent::EnabledChange)
        DrawSample();
    QFrame::changeEvent(e);
}
