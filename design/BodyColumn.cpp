#include "design/BodyColumn.h"

#include "design/Controller.h"
#include "design/DesignGlobals.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"

TldBody::TldBody(TldController* controller, TDesignSection section)
    : TldBase(controller, section)
{
    setType(etLithology);
    const int g = gGrabSize.size();
    m_rect = plat::Rect{0, g, 0, kBodyColumnHeight - g};
}

void TldBody::SetBoundsFromRect(const plat::Rect& r)
{
    // The control's top lies at 0 of the scroll box, which is the scroll
    // position in container coordinates; the inner rectangle lies inside the
    // grab margin.
    const int g = gGrabSize.size();
    const int top = container() ? container()->scrollPosition.y : 0;
    TldBase::SetBoundsFromRect(plat::Rect{r.left, top + g, r.right, top + kBodyColumnHeight - g});
}

THandleKind TldBody::HitTest(int x, int y)
{
    const int g = gGrabSize.size();
    const int L = g, T = g;
    const int R = g + m_rect.width(), B = g + m_rect.height();
    const int my = (T + B) / 2;
    const struct {
        int cx, cy;
        THandleKind kind;
    } candidates[] = {
        {L, T, hkTopLeft}, {R, T, hkTopRight}, {R, B, hkBottomRight}, {L, B, hkBottomLeft},
        {L, my, hkLeft},   {R, my, hkRight},
    };
    THandleKind kind = hkMove;
    for (const auto& c : candidates) {
        const std::int64_t dx = x - c.cx, dy = y - c.cy;
        if (dx * dx + dy * dy <= gGrabSize.square()) {
            kind = c.kind;
            break;
        }
    }
    storeHandleKind(kind);
    return kind;
}

std::array<plat::Point, 6> TldBody::HandlePoints(const plat::Rect& inner)
{
    const int L = inner.left, T = inner.top, R = inner.right, B = inner.bottom;
    const int my = (T + B) / 2;
    return {plat::Point{L, T}, plat::Point{R, T}, plat::Point{R, my}, plat::Point{R, B}, plat::Point{L, B},
            plat::Point{L, my}};
}

void TldBody::DrawSelection(plat::Canvas& canvas, const plat::Rect& inner) const
{
    if (!IsSelected())
        return;
    for (const plat::Point& p : HandlePoints(inner))
        DrawGrabHandle(canvas, p.x, p.y);
}

QString TldBody::Describe()
{
    const double f = UnitFactor();
    return QStringLiteral("%1 [%2, %3]")
        .arg(m_entityName, plat::FloatToFixed(m_location.left / f, 2), plat::FloatToFixed(m_location.right / f, 2));
}

void TldBody::AddCoordinates(QStringList& list)
{
    UpdateInches();
    list << plat::FloatToFixed(m_location.left, 4) << QString() << plat::FloatToFixed(m_location.right, 4);
}

TldBody::TBodyCursor TldBody::CursorForHandle(THandleKind kind)
{
    switch (kind) {
    case hkMove:
        return TBodyCursor::Drag;
    case hkLeft:
    case hkRight:
    case hkTopLeft:
    case hkTopRight:
    case hkBottomRight:
    case hkBottomLeft:
        return TBodyCursor::SizeWE;
    default:
        return TBodyCursor::Default;
    }
}

plat::Rect TldBody::DragRubberRect(THandleKind kind, int dx) const
{
    plat::Rect r = GetContainerRect();
    switch (kind) {
    case hkMove:
        r.left += dx;
        r.right += dx;
        break;
    case hkLeft:
    case hkTopLeft:
    case hkBottomLeft:
        r.left += dx;
        break;
    case hkRight:
    case hkTopRight:
    case hkBottomRight:
        r.right += dx;
        break;
    default:
        break;
    }
    return r;
}

void TldBody::DrawBorder(plat::Canvas& canvas, const plat::Rect& rect)
{
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setBrush(plat::Brush::clear());
    canvas.rectangle(rect);
}
