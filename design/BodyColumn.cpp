/*
 * Places the boxes of body columns and reports their position. The vertical extent always comes
 * from gGrabSize and kBodyColumnHeight, so only left and right carry information: as pixels in
 * m_rect, as inches in m_location.
 */
#include "design/BodyColumn.h"

#include "design/DesignGlobals.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"

TldBody::TldBody(TDesignSection section)
    : TldBase(section)
{
    setType(etLithology);
    const int g = gGrabSize.size();
    m_rect = plat::Rect{0, g, 0, kBodyColumnHeight - g};
}

void TldBody::SetBoundsFromRect(const plat::Rect& r)
{
    // The control's top lies at the top of the section; the inner rectangle
    // lies inside the grab margin.
    const int g = gGrabSize.size();
    // With a grab size of 4 the inner box runs from 4 to 196, whatever top and bottom r has.
    TldBase::SetBoundsFromRect(plat::Rect{r.left, g, r.right, kBodyColumnHeight - g});
}

bool TldBody::PlacedAsRead(const TInchRect& now) const
{
    return SamePixel(now.left, m_location.left) && SamePixel(now.right, m_location.right);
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

void TldBody::DrawBorder(plat::Canvas& canvas, const plat::Rect& rect)
{
    // The pen and the clear brush stay set on the canvas afterwards.
    canvas.setPen(plat::Pen{plat::psSolid, 0, plat::clBlack});
    canvas.setBrush(plat::Brush::clear());
    canvas.rectangle(rect);
}
