#pragma once
// The base of every design entity. In the designer an entity lies on the
// view of its section, paints a placeholder of itself, shows grab handles
// while selected and is moved and resized with the mouse (the designer window
// adds that); everywhere else it is a plain data object holding the entity's
// settings.
//
// Geometry: the entity's rectangle in section pixels (container
// coordinates) is the pixel form of its location in inches; the grab margin
// of gGrabSize pixels around it holds the handles.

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
class TldController;
class TDesignSectionView;
class THorzGrid;
class TVertGrid;

// Handle kinds of HitTest.
enum THandleKind : std::uint8_t {
    hkNone = 0,
    hkMove = 1,
    hkLeft = 2,
    hkTop = 3,
    hkRight = 4,
    hkBottom = 5,
    hkTopLeft = 6,
    hkTopRight = 7,
    hkBottomRight = 8,
    hkBottomLeft = 9,
};

class TldBase {
public:
    // The controller's current section view (when it has one) becomes the
    // container; a bare controller or none gives an entity without one.
    TldBase(TldController* controller, TDesignSection section);
    virtual ~TldBase();
    TldBase(const TldBase&) = delete;
    TldBase& operator=(const TldBase&) = delete;

    TEntityType type() const { return m_type; }
    TDesignSection section() const { return m_section; }
    void setSection(TDesignSection s) { m_section = s; }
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
    TldController* controller() const { return m_controller; }
    TDesignSectionView* container() const { return m_container; }
    // The controller is going away (the designer closes).
    void forgetController() { m_controller = nullptr; }
    void setContainer(TDesignSectionView* v) { m_container = v; }
    THandleKind handleKind() const { return m_handleKind; }
    const plat::Rect& rubberRect() const { return m_rubberRect; }
    void setRubberRect(const plat::Rect& r) { m_rubberRect = r; }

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
    // Applies the controller's normalised rubber rectangle.
    virtual void EndResize();

    // ---- hit test and handles; points in client coordinates (the inner
    // rectangle starts at the grab size) ----
    virtual THandleKind HitTest(int x, int y);
    bool IsSelected() const;
    virtual void DrawSelection(plat::Canvas& canvas, const plat::Rect& inner) const;
    static void DrawGrabHandle(plat::Canvas& canvas, int x, int y);
    // Draw, then the grab handles when selected, into the container rectangle.
    void Paint(plat::Canvas& canvas) const;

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
    // with the type name.
    virtual void Draw(plat::Canvas& canvas, const plat::Rect& rect) const;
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
    // The depth grid (VERTGRID) and division grid (HORZGRID) of the columns
    // that have them; the compiler draws them.
    virtual const TVertGrid* VerticalGrid() const { return nullptr; }
    virtual const THorzGrid* HorizontalGrid() const { return nullptr; }

protected:
    void setType(TEntityType t) { m_type = t; }
    // Stores the handle kind of a hit test (classes with their own handles).
    void storeHandleKind(THandleKind kind) { m_handleKind = kind; }
    virtual bool WritesEntityName() const { return true; }
    virtual void SaveChildren(QDomElement& element) const {}
    virtual void LoadChild(const QDomElement& child) {}
    // Reads a LOCATION child into the location and section and places the
    // entity; false when it cannot be read.
    virtual bool LoadLocation(const QDomElement& child);
    // The location written as LOCATION: the pixel rectangle in inches. A line
    // writes its two end points, a text its anchor, a scale bar its bar.
    virtual TInchRect LocationToSave() const { return PixelsToInches(GetContainerRect()); }

    plat::Rect m_rect;           // container pixels
    TInchRect m_location;
    plat::COLORREF m_foreground = 0;
    plat::COLORREF m_background = 0xFFFFFF;
    bool m_fillBackground = false;
    QString m_entityName;

private:
    TldController* m_controller = nullptr;
    TDesignSectionView* m_container = nullptr;
    TDesignSection m_section = dsBody;
    TEntityType m_type = 0;
    THandleKind m_handleKind = hkNone;
    plat::Rect m_rubberRect;
};

// Setup dialogs of the entity types, registered by the designer. A setup
// function returns true when the user applied a change.
using TEntitySetupFn = std::function<bool(TldBase&)>;
void RegisterEntitySetup(TEntityType type, TEntitySetupFn fn);
TEntitySetupFn EntitySetupFor(TEntityType type);
