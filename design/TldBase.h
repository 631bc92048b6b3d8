#pragma once
// The base of every design entity: a plain data object holding the entity's
// settings, its section and its location, which reads and writes its XML
// element and paints a placeholder of itself on a canvas. The designer
// window adds the selection, the grab handles and the mouse on top of it.
//
// Geometry: the entity's rectangle in section pixels (container
// coordinates) is the pixel form of its location in inches; the margin of
// gGrabSize pixels around it belongs to the entity's control box.

#include "design/DesignTypes.h"
#include "foundation/DrawRecords.h"
#include "platform/Gdi.h"

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace plat {
class Canvas;
}
class THorzGrid;
class TVertGrid;

class TldBase {
public:
    explicit TldBase(TDesignSection section = dsBody);
    virtual ~TldBase();
    TldBase(const TldBase&) = delete;
    TldBase& operator=(const TldBase&) = delete;

    TEntityType type() const { return m_type; }
    // The section the entity lies in: the section element it was read from
    // or the section it was placed in. It is saved there.
    TDesignSection section() const { return m_section; }
    // Places the entity in a section; its LOCID follows.
    void setSection(TDesignSection s)
    {
        m_section = s;
        m_locId = s;
    }
    // The LOCID of the entity's LOCATION, written as it was read.
    int locId() const { return m_locId; }
    const TInchRect& location() const { return m_location; }
    void setLocation(const TInchRect& r) { m_location = r; }
    const QString& entityName() const { return m_entityName; }
    void setEntityName(const QString& n) { m_entityName = n; }
    plat::COLORREF foreground() const { return m_foreground; }
    void setForeground(plat::COLORREF c) { m_foreground = c; }
    plat::COLORREF background() const { return m_background; }
    void setBackground(plat::COLORREF c) { m_background = c; }
    bool fillBackground() const { return m_fillBackground; }
    void setFillBackground(bool f) { m_fillBackground = f; }

    // ---- conversions (screen pixels per inch unless given) ----
    static plat::Rect InchesToPixels(const TInchRect& r, int pixelsPerInch = 0);
    static TInchRect PixelsToInches(const plat::Rect& r, int pixelsPerInch = 0);

    // ---- geometry ----
    // The entity's rectangle in container coordinates.
    virtual plat::Rect GetContainerRect() const { return m_rect; }
    // Places the entity from a rectangle in container coordinates.
    virtual void SetBoundsFromRect(const plat::Rect& r);
    // Sets the entity from a rectangle the designer drew; most entities are
    // placed on it, a text takes its corner as the anchor.
    virtual void SetRect(const plat::Rect& r) { SetBoundsFromRect(plat::Rect(r)); }
    // The control bounds in container coordinates: the rectangle inflated by
    // the grab size.
    plat::Rect Bounds() const;
    // Recomputes the location from the pixel rectangle.
    virtual void UpdateInches();
    virtual void MoveBy(int dx, int dy);
    // Applies a rubber rectangle the designer's resize ended with: the base
    // normalises it and places the entity on it.
    virtual void EndResize(const plat::Rect& rubber);

    // ---- texts ----
    virtual QString Describe();
    virtual void AddCoordinates(QStringList& list);
    QStringList GetInfoList();

    // ---- XML ----
    // The element this entity is stored under (from its type code).
    virtual QString ElementName() const { return EntityElementName(m_type); }
    // Appends the entity's element to the section element: LOCATION first,
    // ENTNAME when WritesEntityName, then SaveChildren. An exception while
    // writing is raised again with ": saving " and the element name appended.
    virtual void SaveToXML(QDomElement& sectionElement);
    // Walks the children in document order (names in any letter case):
    // LOCATION through LoadLocation, ENTNAME (only in classes that write
    // it), and the rest through
    // LoadChild; unknown children are ignored. True when LOCATION was read.
    virtual bool LoadFromXML(const QDomElement& element);

    // ---- drawing and editing ----
    // Draws the placeholder into a pixel rectangle. The base draws a frame
    // with the type name. Drawing never throws and never asks: values that
    // cannot be drawn are held to drawable ones for the picture only.
    virtual void Draw(plat::Canvas& canvas, const plat::Rect& rect) const;
    // Draw for whoever shows the design: an exception from drawing is caught
    // and goes to the execution log with the element named, so a picture is
    // never lost to one entity.
    void Paint(plat::Canvas& canvas, const plat::Rect& rect) const noexcept;
    // Runs the setup dialog the designer registered for this type; false
    // until one is registered or when the user only closed it.
    virtual bool Edit();
    virtual plat::Point GetAnchor() const { return {}; }
    virtual void SetAnchor(const plat::Point&) {}

    // ---- fields by XML key (what the compiler, the data editor and the
    // design queries read): ENTNAME, FOREGROUND, BACKGROUND, FILLBG here;
    // the entity classes add theirs. An invalid variant when unknown. ----
    virtual QVariant FieldValue(QStringView key) const;
    // Field keys match whatever their case.
    static bool KeyIs(QStringView key, QStringView name) { return key.compare(name, Qt::CaseInsensitive) == 0; }
    // The names of the data items the entity reads: its entity name, or for
    // a cross plot its two curve names.
    virtual QStringList CurveNames() const { return {}; }
    // The names that tie the entity to data: a cross plot's non-empty curve
    // names, any other entity's entity name when it has one.
    QStringList DataNames() const;
    // The depth grid (VERTGRID) and division grid (HORZGRID) of the columns
    // that have them; the compiler draws them.
    virtual const TVertGrid* VerticalGrid() const { return nullptr; }
    virtual const THorzGrid* HorizontalGrid() const { return nullptr; }

protected:
    void setType(TEntityType t) { m_type = t; }
    virtual bool WritesEntityName() const { return true; }
    virtual void SaveChildren(QDomElement& element) const {}
    virtual void LoadChild(const QDomElement& child) {}
    // Reads a LOCATION child into the location and LOCID and places the
    // entity; false when it cannot be read.
    virtual bool LoadLocation(const QDomElement& child);
    // Reads a LOCATION child's rectangle and keeps its LOCID; false when it
    // cannot be read.
    bool ReadLocation(const QDomElement& child, TInchRect& rect);
    // Keeps a LOCID read from elsewhere (the rectangle's own LOCID child).
    void setLocId(int id) { m_locId = id; }
    // The location written as LOCATION: the pixel rectangle in inches. A line
    // writes its two end points, a text its anchor, a scale bar its bar.
    virtual TInchRect LocationToSave() const { return PixelsToInches(GetContainerRect()); }
    // The location as read while the entity still stands where it was read
    // (PlacedAsRead), else LocationToSave: a design saves what it loaded
    // unless its entities were moved or resized.
    TInchRect SavedLocation() const;
    // True when LocationToSave falls on the pixels of the location as read
    // in every coordinate the entity is placed by (all four here).
    virtual bool PlacedAsRead(const TInchRect& now) const;
    // True when two lengths in inches fall on the same screen pixel.
    static bool SamePixel(double a, double b);

    plat::Rect m_rect;           // container pixels
    TInchRect m_location;
    plat::COLORREF m_foreground = 0;
    plat::COLORREF m_background = 0xFFFFFF;
    bool m_fillBackground = false;
    QString m_entityName;

private:
    TDesignSection m_section = dsBody;
    int m_locId = dsBody;
    TEntityType m_type = 0;
};

// Setup dialogs of the entity types, registered by the designer. A setup
// function returns true when the user applied a change.
using TEntitySetupFn = std::function<bool(TldBase&)>;
void RegisterEntitySetup(TEntityType type, TEntitySetupFn fn);
TEntitySetupFn EntitySetupFor(TEntityType type);
