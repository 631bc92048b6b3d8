/*
 * Computes ruler ticks, paints them, and scrolls a box that reports its position. The two tick
 * functions choose a step and a cycle for the measure and hand them to one walker; painting takes
 * its ticks and divisor through virtual calls, so the scaled ruler changes the scale without a
 * paint routine of its own. In the scroll box, scroll bar moves, keys and direct calls all end in
 * the same pair of methods, which store the position and then call the owner's function.
 */
#include "foundation/ui/Rulers.h"

#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

// The distance in pixels between ticks, the number of ticks in a cycle, and what each further
// cycle adds to the label.
struct TScaleCycle {
    double step;
    int ticks;
    int labelValue;
};

// The scaler divides, so a larger one packs the ticks closer. At 96 pixels per inch and a scaler
// of 2, inches give 96 / 16 = 6 pixels a tick and 48 pixels a labelled inch.
TScaleCycle ScaledCycle(TSMMeasure measure, int ppi, double s)
{
    switch (measure) {
    case smmInch: return {ppi / (s * 8.0), 8, 1};
    case smmPixels: return {50.0 / (s * 2.0), 2, 50};
    case smmCentimetre:
    default: return {ppi / (2.54 * s * 2.0), 2, 1};
    }
}

std::vector<TRulerTick> WalkTicks(const TScaleCycle& c, bool halfInchLong, double origin, int end)
{
    std::vector<TRulerTick> ticks;
    // A step of 0 would never reach the end; the plain inch ruler gets one when ppi / 3 is cut to
    // 0.
    if (c.step <= 0)
        return ticks;
    double t = origin;
    int e = 1, n = 0;
    while (t < end) {
        TRulerTick tick;
        tick.position = t;
        // With 8 ticks to the inch the second long tick is e == 5, four steps after the first and
        // so at the half inch.
        tick.longTick = e == 1 || (halfInchLong && e == c.ticks / 2 + 1);
        // The first cycle starts at zero and gets no label, since 0 means none. With a labelValue
        // of 50 the next ones read 50, 100, 150.
        if (e == 1) {
            if (n > 0)
                tick.label = n * c.labelValue;
            ++n;
        }
        ticks.push_back(tick);
        e = e >= c.ticks ? 1 : e + 1;
        t += c.step;
    }
    return ticks;
}

} // namespace

std::vector<TRulerTick> ScaledRulerTicks(TSMMeasure measure, int ppi, double scaler, int offsetStart, int offsetEnd,
                                         int length)
{
    const TScaleCycle c = ScaledCycle(measure, ppi, scaler);
    return WalkTicks(c, measure == smmInch, offsetStart / scaler, length - offsetEnd);
}

std::vector<TRulerTick> PlainRulerTicks(TSMMeasure measure, int ppi, int offsetStart, int offsetEnd, int length)
{
    // Steps are cut to whole pixels: at 96 pixels per inch an inch has 3 ticks of 32, and a
    // centimetre 2 ticks of int(18.9) = 18, so 36 pixels in all.
    TScaleCycle c{};
    switch (measure) {
    case smmInch: c = {double(ppi / 3), 3, 1}; break;
    case smmPixels: c = {25.0, 2, 50}; break;
    case smmCentimetre:
    default: c = {double(int(ppi / (2 * 2.54))), 2, 1}; break;
    }
    return WalkTicks(c, false, offsetStart, length - offsetEnd);
}

// ---------------------------------------------------------------------------

TSMRuler::TSMRuler(QWidget* parent) : QWidget(parent)
{
    // Painting covers the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TSMRuler::sizeHint() const
{
    return isHorizontal() ? QSize(200, 32) : QSize(32, 200);
}

void TSMRuler::SetDirection(TSMDirection d) { setAndRepaint(m_direction, d); }
void TSMRuler::SetMeasure(TSMMeasure m) { setAndRepaint(m_measure, m); }
void TSMRuler::SetMarginStart(int v) { setAndRepaint(m_marginStart, v); }
void TSMRuler::SetMarginEnd(int v) { setAndRepaint(m_marginEnd, v); }
void TSMRuler::SetMarginColor(plat::COLORREF c) { setAndRepaint(m_marginColor, c); }
void TSMRuler::SetOffsetStart(int v) { setAndRepaint(m_offsetStart, v); }
void TSMRuler::SetOffsetEnd(int v) { setAndRepaint(m_offsetEnd, v); }
void TSMRuler::SetPositionColor(plat::COLORREF c) { setAndRepaint(m_positionColor, c); }
void TSMRuler::SetPositionStep(int s) { setAndRepaint(m_positionStep, s); }
void TSMRuler::SetColor(plat::COLORREF c) { setAndRepaint(m_color, c); }

void TSMRuler::SetPosition(int p)
{
    // Small moves add up, because m_position stays put until the step is reached: with a step of 5
    // and the line at 10, 12 and 14 are ignored and 15 is taken.
    if (std::abs(p - m_position) < m_positionStep)
        return;
    // Only the old and the new one-pixel strips are repainted.
    if (isHorizontal()) {
        update(m_position, 0, 1, height());
        update(p, 0, 1, height());
    } else {
        update(0, m_position, width(), 1);
        update(0, p, width(), 1);
    }
    // update() only queues the repaint; by the time it runs the line is at the new place, and the
    // old strip is drawn without it.
    m_position = p;
}

std::vector<TRulerTick> TSMRuler::Ticks() const
{
    return PlainRulerTicks(m_measure, plat::Screen::pixelsPerInch(), m_offsetStart, m_offsetEnd,
                           isHorizontal() ? width() : height());
}

// The order matters: background, margins, ticks and labels, then the position line, each over the
// one before.
void TSMRuler::PaintTo(plat::Canvas& canvas)
{
    const int w = width(), h = height();
    const double s = ScaleDivisor();
    const bool horz = isHorizontal();
    const int len = horz ? w : h;
    auto band = [&](int a, int b) {
        const plat::Rect r = horz ? plat::Rect{a, 0, b, h} : plat::Rect{0, a, w, b};
        canvas.fillRect(r, plat::Brush::solid(m_marginColor));
    };
    canvas.fillRect(plat::Rect{0, 0, w, h}, plat::Brush::solid(m_color));
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    // A margin that rounds to nothing gets no band. With an offset of 10, a margin of 40 and a
    // divisor of 2 the band runs from 5 to 25.
    if (plat::RoundHalfEven(m_marginStart / s) > 0)
        band(plat::RoundHalfEven(m_offsetStart / s), plat::RoundHalfEven((m_offsetStart + m_marginStart) / s));
    if (plat::RoundHalfEven(m_marginEnd / s) > 0)
        band(plat::RoundHalfEven((len - m_marginEnd - m_offsetEnd) / s), plat::RoundHalfEven((len - m_offsetEnd) / s));
    plat::Font f;
    f.face = QStringLiteral("Arial");
    f.height = -11;
    canvas.setFont(f);
    canvas.setBkMode(plat::bkTransparent);
    canvas.setTextColor(plat::clBlack);
    // Three digits reserve the room for labels, so tick lengths do not vary with the label. In a
    // ruler 32 high with text 14 high, pointing down, long ticks end at 16 and short ones at 8.
    const plat::Size t999 = canvas.textExtent(QStringLiteral("999"));
    const int th = t999.cy, tw = t999.cx;
    for (const TRulerTick& tick : Ticks()) {
        // Rounding is left until here so that its error does not build up: ten steps of 18.9 end
        // at 189, not at 190.
        const int p = plat::RoundHalfEven(tick.position);
        switch (m_direction) {
        case smdHorizontalDown:
            canvas.moveTo(p, 0);
            canvas.lineTo(p, tick.longTick ? h - th - 2 : (h - th - 2) / 2);
            break;
        case smdHorizontalUp:
            canvas.moveTo(p, tick.longTick ? th + 2 : (th + 2 + h) / 2);
            canvas.lineTo(p, h);
            break;
        case smdVerticalLeft:
            canvas.moveTo(tick.longTick ? tw + 2 : (tw + 2 + w) / 2, p);
            canvas.lineTo(w, p);
            break;
        case smdVerticalRight:
            canvas.moveTo(0, p);
            canvas.lineTo(tick.longTick ? w - tw - 2 : (w - tw - 2) / 2, p);
            break;
        }
        if (tick.label > 0) {
            const QString text = QString::number(tick.label);
            const plat::Size e = canvas.textExtent(text);
            switch (m_direction) {
            case smdHorizontalDown: canvas.textOut(p - e.cx / 2, h - th, text); break;
            case smdHorizontalUp: canvas.textOut(p - e.cx / 2, 0, text); break;
            case smdVerticalLeft: canvas.textOut(0, p - e.cy / 2, text); break;
            case smdVerticalRight: canvas.textOut(w - tw, p - e.cy / 2, text); break;
            }
        }
    }
    canvas.setPen(plat::Pen{plat::psSolid, 1, m_positionColor});
    if (horz) {
        canvas.moveTo(m_position, 0);
        canvas.lineTo(m_position, h);
    } else {
        canvas.moveTo(0, m_position);
        canvas.lineTo(w, m_position);
    }
}

void TSMRuler::paintEvent(QPaintEvent*)
{
    // Drawn off-screen and copied in one operation: no flicker on scrolling.
    plat::BitmapCanvas bitmap(std::max(1, width()), std::max(1, height()), plat::Screen::pixelsPerInch());
    PaintTo(bitmap);
    QPainter painter(this);
    painter.drawImage(0, 0, bitmap.image());
}

bool TScaledRuler::SetScaler(double s)
{
    // Written as a negation so that NaN is refused as well; the scaler is used as a divisor.
    if (!(s > 0))
        return false;
    if (s != m_scaler) {
        m_scaler = s;
        update();
    }
    return true;
}

std::vector<TRulerTick> TScaledRuler::Ticks() const
{
    return ScaledRulerTicks(Measure(), plat::Screen::pixelsPerInch(), m_scaler, OffsetStart(), OffsetEnd(),
                            isHorizontal() ? width() : height());
}

// ---------------------------------------------------------------------------

TScrollTrack::TScrollTrack(QWidget* parent) : QScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

// The full width of the content, not the scroll bar's maximum, which is smaller by the width of
// the viewport.
int TScrollTrack::HorizRange() const
{
    return widget() ? widget()->width() : 0;
}

int TScrollTrack::VertRange() const
{
    return widget() ? widget()->height() : 0;
}

bool TScrollTrack::CanScrollHoriz() const
{
    return viewport()->width() < HorizRange();
}

bool TScrollTrack::CanScrollVert() const
{
    return viewport()->height() < VertRange();
}

// When the value changes, setValue already reports through scrollContentsBy, so the owner's
// function can run twice for one move. The call here covers the case where the bar did not move.
void TScrollTrack::SetHorizPos(int p)
{
    horizontalScrollBar()->setValue(p);
    HorizMoved();
}

void TScrollTrack::SetVertPos(int p)
{
    verticalScrollBar()->setValue(p);
    VertMoved();
}

void TScrollTrack::HorizMoved()
{
    // Stored before the call, so that the owner's function reads the new position.
    m_horizPos = horizontalScrollBar()->value();
    if (OnHorizMove)
        OnHorizMove(this);
}

void TScrollTrack::VertMoved()
{
    m_vertPos = verticalScrollBar()->value();
    if (OnVertMove)
        OnVertMove(this);
}

void TScrollTrack::scrollContentsBy(int dx, int dy)
{
    // The base class moves the content first; the owner's function then finds it in its new place.
    QScrollArea::scrollContentsBy(dx, dy);
    if (dx != 0)
        HorizMoved();
    if (dy != 0)
        VertMoved();
}

// Targets past the end rely on the scroll bar to limit them. With content 1000 high and a viewport
// of 300, Page Down from 500 asks for 800 and stops at 700. A handled key counts as taken even
// when nothing could move.
bool TScrollTrack::HandleKey(int key)
{
    const int cw = viewport()->width(), ch = viewport()->height();
    QScrollBar* hb = horizontalScrollBar();
    QScrollBar* vb = verticalScrollBar();
    const int hp = hb->value(), vp = vb->value();
    switch (key) {
    case Qt::Key_PageUp: SetVertPos(vp >= ch ? vp - ch : 0); return true;
    case Qt::Key_PageDown: SetVertPos(vp < VertRange() - ch ? vp + ch : VertRange()); return true;
    case Qt::Key_End:
        // One axis a press: the first End goes to the right edge, and the next, once there, to the
        // bottom. Home does the same towards the left and the top.
        if (hp < HorizRange() - cw)
            SetHorizPos(HorizRange());
        else if (vp < VertRange() - ch)
            SetVertPos(VertRange());
        return true;
    case Qt::Key_Home:
        if (hp > 0)
            SetHorizPos(0);
        else if (vp > 0)
            SetVertPos(0);
        return true;
    case Qt::Key_Left: SetHorizPos(std::max(0, hp - hb->singleStep())); return true;
    case Qt::Key_Right: SetHorizPos(std::min(HorizRange(), hp + hb->singleStep())); return true;
    case Qt::Key_Up: SetVertPos(std::max(0, vp - vb->singleStep())); return true;
    case Qt::Key_Down: SetVertPos(std::min(VertRange(), vp + vb->singleStep())); return true;
    default: return false;
    }
}

// Has to list the same keys as the switch in HandleKey; a key added to one belongs in the other.
QStringList TScrollTrack::OwnKeys()
{
    return {QStringLiteral("PgUp"), QStringLiteral("PgDown"), QStringLiteral("Home"), QStringLiteral("End"),
            QStringLiteral("Left"), QStringLiteral("Right"),  QStringLiteral("Up"),   QStringLiteral("Down")};
}

void TScrollTrack::keyPressEvent(QKeyEvent* e)
{
    if (!HandleKey(e->key()))
        QScrollArea::keyPressEvent(e);
}
