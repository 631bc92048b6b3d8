#include "design/TldBase.h"

#include "design/Controller.h"
#include "design/DesignGlobals.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <map>

namespace {

int Ppi(int given)
{
    return given > 0 ? given : plat::Screen::pixelsPerInch();
}

std::map<TEntityType, TEntitySetupFn>& SetupTable()
{
    static std::map<TEntityType, TEntitySetupFn> table;
    return table;
}

QString Fixed(double v, int decimals)
{
    return plat::FloatToFixed(v, decimals);
}

} // namespace

void RegisterEntitySetup(TEntityType type, TEntitySetupFn fn)
{
    if (fn)
        SetupTable()[type] = std::move(fn);
    else
        SetupTable().erase(type);
}

TEntitySetupFn EntitySetupFor(TEntityType type)
{
    auto it = SetupTable().find(type);
    return it == SetupTable().end() ? TEntitySetupFn{} : it->second;
}

TldBase::TldBase(TldController* controller, TDesignSection section)
    : m_section(section)
{
    if (controller && controller->currentView()) {
        m_controller = controller;
        m_container = controller->currentView();
    }
}

TldBase::~TldBase()
{
    if (m_controller && m_controller->selection())
        m_controller->selection()->remove(this);
}

plat::Rect TldBase::InchesToPixels(const TInchRect& r, int pixelsPerInch)
{
    const double p = Ppi(pixelsPerInch);
    return plat::Rect{RoundToPixel(r.left * p), RoundToPixel(r.top * p), RoundToPixel(r.right * p),
                      RoundToPixel(r.bottom * p)};
}

TInchRect TldBase::PixelsToInches(const plat::Rect& r, int pixelsPerInch)
{
    const double p = Ppi(pixelsPerInch);
    return TInchRect{r.left / p, r.top / p, r.right / p, r.bottom / p};
}

void TldBase::SetBoundsFromRect(const plat::Rect& r)
{
    m_rect = r;
    if (m_container)
        m_container->repaint();
}

plat::Rect TldBase::Bounds() const
{
    const int g = gGrabSize.size();
    return plat::Rect{m_rect.left - g, m_rect.top - g, m_rect.right + g, m_rect.bottom + g};
}

void TldBase::UpdateInches()
{
    m_location = PixelsToInches(GetContainerRect());
}

void TldBase::MoveBy(int dx, int dy)
{
    m_rect.left += dx;
    m_rect.right += dx;
    m_rect.top += dy;
    m_rect.bottom += dy;
}

void TldBase::EndResize()
{
    if (!m_container || !m_controller)
        return;
    plat::Rect r = m_controller->rubberRect;
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    SetBoundsFromRect(r);
}

THandleKind TldBase::HitTest(int x, int y)
{
    const int g = gGrabSize.size();
    const int L = g, T = g;
    const int R = g + m_rect.width(), B = g + m_rect.height();
    const int mx = (L + R) / 2, my = (T + B) / 2;
    const struct {
        int cx, cy;
        THandleKind kind;
    } candidates[] = {
        {L, T, hkTopLeft}, {R, T, hkTopRight}, {R, B, hkBottomRight}, {L, B, hkBottomLeft},
        {L, my, hkLeft},   {mx, T, hkTop},     {R, my, hkRight},      {mx, B, hkBottom},
    };
    m_handleKind = hkMove;
    for (const auto& c : candidates) {
        const std::int64_t dx = x - c.cx, dy = y - c.cy;
        if (dx * dx + dy * dy <= gGrabSize.square()) {
            m_handleKind = c.kind;
            break;
        }
    }
    return m_handleKind;
}

bool TldBase::IsSelected() const
{
    return m_controller && m_controller->selection() && m_controller->selection()->contains(this);
}

void TldBase::DrawGrabHandle(plat::Canvas& canvas, int x, int y)
{
    const int g = gGrabSize.size();
    canvas.setBrush(plat::Brush::solid(0xFF0000));
    canvas.setPen(plat::Pen{plat::psSolid, 0, 0xFF0000});
    canvas.ellipse(x - g, y - g, x + g, y + g);
    canvas.setPen(plat::Pen{plat::psSolid, 0, 0xFFFF00});
    canvas.moveTo(x - 4, y - 2);
    canvas.lineTo(x - 1, y - 2);
    canvas.moveTo(x - 2, y - 4);
    canvas.lineTo(x - 2, y - 1);
}

void TldBase::DrawSelection(plat::Canvas& canvas, const plat::Rect& inner) const
{
    if (!IsSelected())
        return;
    const int L = inner.left, T = inner.top, R = inner.right, B = inner.bottom;
    const int mx = (L + R) / 2, my = (T + B) / 2;
    const plat::Point points[] = {{L, T}, {mx, T}, {R, T}, {R, my}, {R, B}, {mx, B}, {L, B}, {L, my}};
    for (const plat::Point& p : points)
        DrawGrabHandle(canvas, p.x, p.y);
}

void TldBase::Paint(plat::Canvas& canvas) const
{
    const plat::Rect inner = GetContainerRect();
    Draw(canvas, inner);
    DrawSelection(canvas, inner);
}

void TldBase::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    canvas.setPen(plat::Pen{plat::psSolid, 0, m_foreground});
    canvas.setBrush(m_fillBackground ? plat::Brush::solid(m_background) : plat::Brush::clear());
    canvas.rectangle(rect);
    canvas.setBkMode(plat::bkTransparent);
    canvas.setTextColor(m_foreground);
    plat::Rect r = rect;
    canvas.drawText(EntityTypeName(m_type), r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
}

QString TldBase::Describe()
{
    UpdateInches();
    const double f = UnitFactor();
    return QStringLiteral("[%1, %2, %3, %4]")
        .arg(Fixed(m_location.left / f, 2), Fixed(m_location.top / f, 2), Fixed(m_location.right / f, 2),
             Fixed(m_location.bottom / f, 2));
}

void TldBase::AddCoordinates(QStringList& list)
{
    UpdateInches();
    list << Fixed(m_location.left, 4) << Fixed(m_location.top, 4) << Fixed(m_location.right, 4)
         << Fixed(m_location.bottom, 4);
}

QStringList TldBase::GetInfoList()
{
    QStringList list;
    list << m_entityName << EntityTypeName(m_type) << SectionDisplayName(m_section);
    AddCoordinates(list);
    return list;
}

void TldBase::SaveToXML(QDomElement& sectionElement)
{
    const QString name = ElementName();
    // Header, footer and report items take the section of the view they lie on.
    if (m_container && IsHeaderEntityType(m_type))
        m_section = m_container->section();
    try {
        QDomElement e = XmlAddChild(sectionElement, name);
        m_location = LocationToSave();
        QDomElement loc = XmlAddChild(e, QStringLiteral("LOCATION"));
        WriteXmlLocation(m_location, m_section, loc);
        if (WritesEntityName())
            XmlAddText(e, QStringLiteral("ENTNAME"), m_entityName);
        SaveChildren(e);
    } catch (const std::exception& ex) {
        throw EDesignError(QString::fromStdString(ex.what()) + QStringLiteral(": saving ") + name);
    }
}

bool TldBase::LoadLocation(const QDomElement& child)
{
    std::uint8_t section = m_section;
    if (!ReadXmlLocation(child, m_location, section))
        return false;
    m_section = TDesignSection(section);
    SetBoundsFromRect(InchesToPixels(m_location));
    return true;
}

bool TldBase::LoadFromXML(const QDomElement& element)
{
    bool located = false;
    for (const QDomElement& c : XmlChildElements(element)) {
        if (XmlNameIs(c, u"LOCATION"))
            located = LoadLocation(c) || located;
        else if (WritesEntityName() && XmlNameIs(c, u"ENTNAME"))
            m_entityName = c.text();
        else
            LoadChild(c);
    }
    return located;
}

bool TldBase::Edit()
{
    UpdateInches();
    const TEntitySetupFn fn = EntitySetupFor(m_type);
    return fn ? fn(*this) : false;
}

QVariant TldBase::FieldValue(QStringView key) const
{
    if (key.compare(u"ENTNAME", Qt::CaseInsensitive) == 0)
        return m_entityName;
    if (key.compare(u"FOREGROUND", Qt::CaseInsensitive) == 0)
        return QVariant::fromValue<quint32>(m_foreground);
    if (key.compare(u"BACKGROUND", Qt::CaseInsensitive) == 0)
        return QVariant::fromValue<quint32>(m_background);
    if (key.compare(u"FILLBG", Qt::CaseInsensitive) == 0)
        return m_fillBackground;
    return {};
}
