/*
 * Keeps an entity's place in two forms, a pixel rectangle and a location in inches, and carries it
 * between XML, the designer and the setup dialogs. Loading reads the inches and derives the pixels
 * from them. Moving and resizing change the pixels alone, so the inches lag behind until
 * UpdateInches or a save brings them up through SavedLocation. Setup functions sit in one table
 * keyed by entity type, which Edit consults.
 */
#include "design/TldBase.h"

#include "design/DesignGlobals.h"
#include "design/FieldValues.h"
#include "design/PaintLog.h"
#include "foundation/XmlNodes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <map>

namespace {

// Zero or a negative resolution stands for the screen's own; the default argument of the
// conversions gets there this way.
int Ppi(int given)
{
    return given > 0 ? given : plat::Screen::pixelsPerInch();
}

std::map<TEntityType, TEntitySetupFn>& SetupTable()
{
    // Built on first use, so a registration made during the static initialisation of another
    // source still finds a live table.
    static std::map<TEntityType, TEntitySetupFn> table;
    return table;
}

QString Fixed(double v, int decimals)
{
    return plat::FloatToFixed(v, decimals);
}

} // namespace

// A later registration for the same type replaces the earlier one, and an empty function takes the
// entry out again.
void RegisterEntitySetup(TEntityType type, TEntitySetupFn fn)
{
    if (fn)
        SetupTable()[type] = std::move(fn);
    else
        SetupTable().erase(type);
}

// Hands out a copy, so a setup function stays alive while it runs even if the table changes under
// it.
TEntitySetupFn EntitySetupFor(TEntityType type)
{
    auto it = SetupTable().find(type);
    return it == SetupTable().end() ? TEntitySetupFn{} : it->second;
}

TldBase::TldBase(TDesignSection section)
    : m_section(section), m_locId(section)
{
}

TldBase::~TldBase() = default;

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
}

// With a grab size of 4, a rectangle from 10 to 50 gets bounds from 6 to 54.
plat::Rect TldBase::Bounds() const
{
    const int g = gGrabSize.size();
    return plat::Rect{m_rect.left - g, m_rect.top - g, m_rect.right + g, m_rect.bottom + g};
}

bool TldBase::SamePixel(double a, double b)
{
    const double p = Ppi(0);
    return RoundToPixel(a * p) == RoundToPixel(b * p);
}

bool TldBase::PlacedAsRead(const TInchRect& now) const
{
    return SamePixel(now.left, m_location.left) && SamePixel(now.top, m_location.top)
           && SamePixel(now.right, m_location.right) && SamePixel(now.bottom, m_location.bottom);
}

// Whole pixels cannot carry every length: 1.26 inches at 96 pixels per inch is 120.96 pixels, and
// no whole pixel converts back to 1.26. Keeping the figures as read while both forms agree stops
// repeated saves from shifting an untouched entity.
TInchRect TldBase::SavedLocation() const
{
    const TInchRect now = LocationToSave();
    return PlacedAsRead(now) ? m_location : now;
}

void TldBase::UpdateInches()
{
    m_location = SavedLocation();
}

void TldBase::MoveBy(int dx, int dy)
{
    m_rect.left += dx;
    m_rect.right += dx;
    m_rect.top += dy;
    m_rect.bottom += dy;
}

void TldBase::EndResize(const plat::Rect& rubber)
{
    // A corner dragged past the opposite one gives a rectangle with its edges reversed; left 80
    // and right 30 become 30 and 80.
    plat::Rect r = rubber;
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    SetBoundsFromRect(r);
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

void TldBase::Paint(plat::Canvas& canvas, const plat::Rect& rect) const noexcept
{
    // Paint is noexcept, so an exception that got out would terminate the program; the second
    // handler takes what does not derive from std::exception.
    try {
        Draw(canvas, rect);
    } catch (const std::exception& ex) {
        LogPaintProblem(ElementName() + QStringLiteral(" could not be drawn: ") + QString::fromStdString(ex.what()));
    } catch (...) {
        LogPaintProblem(ElementName() + QStringLiteral(" could not be drawn."));
    }
}

QString TldBase::Describe()
{
    // The pixels may have moved since the last update, so the inches are refreshed first. The text
    // is in display units with two decimals, while AddCoordinates gives inches with four.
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
    try {
        QDomElement e = XmlAddChild(sectionElement, name);
        // Storing the result as well as writing it leaves the object holding the same location as
        // the XML.
        m_location = SavedLocation();
        QDomElement loc = XmlAddChild(e, QStringLiteral("LOCATION"));
        WriteXmlLocation(m_location, m_locId, loc);
        if (WritesEntityName())
            XmlAddText(e, QStringLiteral("ENTNAME"), m_entityName);
        SaveChildren(e);
    } catch (const std::exception& ex) {
        throw EDesignError(QString::fromStdString(ex.what()) + QStringLiteral(": saving ") + name);
    }
}

bool TldBase::ReadLocation(const QDomElement& child, TInchRect& rect)
{
    // The LOCID goes into a local first and replaces the entity's own only after the rectangle was
    // read and XmlCheckLocation has returned.
    int id = m_locId;
    if (!ReadXmlLocation(child, rect, id))
        return false;
    XmlCheckLocation(child, rect);
    m_locId = id;
    return true;
}

bool TldBase::LoadLocation(const QDomElement& child)
{
    if (!ReadLocation(child, m_location))
        return false;
    SetBoundsFromRect(InchesToPixels(m_location));
    return true;
}

bool TldBase::LoadFromXML(const QDomElement& element)
{
    bool located = false;
    for (const QDomElement& c : XmlChildElements(element)) {
        // LoadLocation stands first in the condition so that a repeated LOCATION is still read,
        // and a later unreadable one does not undo an earlier success. In a class without a stored
        // name, ENTNAME goes to LoadChild.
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
    // The dialogs fill their position edits from location(), which would be out of date after a
    // move.
    UpdateInches();
    const TEntitySetupFn fn = EntitySetupFor(m_type);
    return fn ? fn(*this) : false;
}

QStringList TldBase::DataNames() const
{
    if (m_type == etCrossPlot) {
        QStringList names;
        for (const QString& n : CurveNames())
            if (!n.isEmpty())
                names << n;
        return names;
    }
    return m_entityName.isEmpty() ? QStringList() : QStringList{m_entityName};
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
