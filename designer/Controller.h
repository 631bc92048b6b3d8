#pragma once
// The selection controller: the six section views, the current section, the
// selection, the mouse on entities (press, drag with rubber bands, release),
// copy/cut/paste through the entity clipboard format, delete, shift, send to
// back, the name and data-entity queries and the section bottoms. The
// designer window drives it; the design model never sees it.

#include "design/DesignTypes.h"
#include "design/DesignList.h"
#include "design/EntityFactory.h"
#include "design/TldBase.h"
#include "designer/SelectionHandles.h"
#include "platform/DoubleClicks.h"

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TBaseList;

// The registered clipboard format of design entities.
extern const QString gEntityClipboardFormat; // "CF_QN_ENTITY_XDATA"

// The model of one section's paint box: it owns the entities of its section
// in child order (back to front) and knows the scroll position of the view
// that shows it.
class TDesignSectionView {
public:
    explicit TDesignSectionView(TDesignSection section) : m_section(section) {}
    ~TDesignSectionView();
    TDesignSectionView(const TDesignSectionView&) = delete;
    TDesignSectionView& operator=(const TDesignSectionView&) = delete;

    TDesignSection section() const { return m_section; }
    const std::vector<TldBase*>& entities() const { return m_entities; }
    bool owns(const TldBase* e) const;
    // Takes ownership and puts the entity in front of the others.
    TldBase* adopt(std::unique_ptr<TldBase> entity);
    // Frees an entity of this view.
    void destroy(TldBase* entity);
    // Frees every entity.
    void clear();
    void sendToBack(TldBase* entity);
    void bringToFront(TldBase* entity);

    plat::Point scrollPosition;       // of the scroll box that holds the view
    std::function<void()> onRepaint;  // the designer repaints the view
    // Told of every entity about to be freed (destroy), or with nullptr
    // when all of them are (clear): whoever keeps an entity of the view
    // across events lets go of it here.
    std::function<void(const TldBase*)> onRemoving;
    // Maps a point of the view to the screen (the designer's canvas sets
    // it); empty while no window shows the view.
    std::function<plat::Point(plat::Point)> mapToScreen;
    void repaint() const
    {
        if (onRepaint)
            onRepaint();
    }

private:
    TDesignSection m_section;
    std::vector<TldBase*> m_entities;
};

// The selection: refers to entities, never owns them.
class TldList {
public:
    int count() const { return int(m_items.size()); }
    TldBase* GetEntity(int i) const { return m_items.at(std::size_t(i)); }
    bool contains(const TldBase* e) const;
    void add(TldBase* e);
    void remove(TldBase* e);
    // Repaints every member (so it loses its handles), then empties the list.
    void Clear(const std::function<void(TldBase*)>& repaint = {});
    const std::vector<TldBase*>& items() const { return m_items; }

private:
    std::vector<TldBase*> m_items;
};

// The values of the shift dialog.
struct TShiftRequest {
    double x = 0;            // display units
    double y = 0;            // display units
    bool deadSpace = false;  // move the topmost entity to the top
};

// Mouse buttons and shift state of the entity mouse handlers.
enum class TMouseButton : std::uint8_t { Left, Right, Middle };
struct TShiftState {
    bool ctrl = false;
    bool shift = false;
};

class TldController {
public:
    // The designer's controller: its six section views keyed by section.
    explicit TldController(const std::array<TDesignSectionView*, kSectionCount>& views);
    ~TldController();

    // Events the designer assigns.
    std::function<void()> OnStatus;
    std::function<void()> OnBeforeChange;
    std::function<void()> OnPushUndoState;
    // Shows the shift dialog for a section; true on OK.
    std::function<bool(TDesignSection, TShiftRequest&)> OnShiftDialog;
    // The cursor position text "%.2f/%.2f" and the x of the ruler marker.
    std::function<void(int rulerX, const QString& text)> OnCursorPosition;
    // A press, move or release on an entity while an insert tool is active
    // goes on to the section view (container coordinates).
    std::function<void(TDesignSectionView*, plat::Point)> OnInsertPress;
    std::function<void(TDesignSectionView*, plat::Point)> OnInsertMove;
    std::function<void(TDesignSectionView*, plat::Point)> OnInsertRelease;
    // The system's double-click time in milliseconds (the designer sets it
    // from the platform), and a clock tests may time presses with instead of
    // the input's own time (InputPress).
    int doubleClickInterval = 500;
    std::function<std::int64_t()> pressClock;
    // The input's time (ms, the event's timestamp) of the press the next
    // MouseDown handles; `doubleClickEvent`: the window system's double-click
    // event that came without its press, which is the double click. A press
    // without a time is never part of a double click.
    void InputPress(std::int64_t ms, bool doubleClickEvent = false);
    // Whether a double-click event at `ms` follows the press of its time,
    // which has acted already.
    bool IsEchoOfPress(std::int64_t ms) const { return m_clicks.IsEchoOfPress(ms); }

    bool insertToolActive = false;
    bool insertDragCaptured = false;
    bool editing = false;
    plat::Rect rubberRect;

    // The controller whose entity's setup dialog is open (set by
    // EditEntity while the dialog runs); nullptr otherwise.
    static TldController* Editing();

    TDesignSectionView* view(int section) const;
    // The view that owns an entity; nullptr when none does.
    TDesignSectionView* ViewOf(const TldBase* entity) const;
    bool IsSelected(const TldBase* entity) const { return m_selection->contains(entity); }
    TDesignSectionView* currentView() const { return m_current; }
    TldList* selection() const { return m_selection.get(); }

    void SetActiveSection(TDesignSectionView* view);
    void SetActiveSectionIndex(int section);
    void ClearSelection();
    // Adds to the selection (designer mouse handling and tests).
    void Select(TldBase* entity);

    void ClearSection(TDesignSectionView* view);
    bool DeleteSelection();
    // Frees one entity of a view: out of the selection and gDesignList, then
    // out of its view (the entity list dialog deletes this way).
    void DeleteEntity(TldBase* entity);
    bool CopySelection(bool cut);
    bool CutSelection();
    bool PasteEntities();
    bool EditEntity(TldBase& entity);
    int SelectInRect(const plat::Rect& rect);
    void SendToBack(TldBase* entity);
    bool ShiftItems();
    void ShowCursorPosition(int x, int y, int rulerOffset = 0);
    // Double click: the time since the previous press is at most
    // doubleClickInterval; every call records the time. Without an argument
    // the time is pressClock's, else the input's (InputPress).
    bool IsDoubleClick(std::int64_t nowMs);
    bool IsDoubleClick();
    void NotifyBeforeChange() const;
    void NotifyStatus() const;

    // The XML text CopySelection puts on the clipboard.
    QByteArray SelectionXml(bool cut) const;
    // Pastes entity XML of the clipboard format into the current section.
    bool PasteXml(const QByteArray& xml);

    int SectionBottom(const TDesignSectionView* view) const;
    QStringList EntityNamesOfTypes(const TDesignSectionView* view, const TEntityTypeSet& types) const;
    TldBase* FindEntity(const QString& name, const TDesignSectionView* view, const TEntityTypeSet& types) const;
    void ListSectionDataEntities(QStringList& list, const TDesignSectionView* view) const;
    void ListBodyDataEntities(QStringList& list) const;
    void ListDataEntities(QStringList& list) const;

    // The entity factory into the designer: the entities of a section
    // element go to the view of the section (which owns them), are indexed
    // by gDesignList when there is one, and are selected when asked.
    bool LoadEntities(const QDomElement& sectionElement, TDesignSection section, QStringList* groupNames,
                      plat::Point offset, bool select);
    // The LAS import's entity (MakeLasEntity) into the view of its section,
    // which becomes current, indexed by gDesignList when there is one.
    bool CreateEntity(TEntityType type, const QString& name, const QString& caption, bool logarithmic,
                      double firstValue, double secondValue, double widthInches, double topInches,
                      double leftInches);
    // Reads a design document into the views (and gDesignList).
    bool LoadDesign(const QDomDocument& doc, TXLDFHeader& header, QStringList* groupNames);
    // Appends the section element and the element of every entity of the view.
    void SaveSection(QDomElement& root, const TDesignSectionView* view, const QString& elementName) const;
    // The entities of every view, each view in child order, views in file order.
    std::vector<TldBase*> AllEntities() const;

    // ---- the mouse on an entity (client coordinates of its control box,
    // the inner rectangle starting at the grab size) ----
    void MouseDown(TldBase& entity, TMouseButton button, TShiftState shift, int x, int y);
    // The cursor to show over the entity.
    TDesignCursor MouseMove(TldBase& entity, TShiftState shift, int x, int y);
    void MouseUp(TldBase& entity, TMouseButton button, TShiftState shift, int x, int y);
    bool dragging() const { return m_dragging; }
    THandleKind handleKind() const { return m_handleKind; }
    // The rubber bands shown while entities are dragged (container
    // coordinates); the view draws them with DrawRubberBands.
    const std::vector<std::pair<TldBase*, plat::Rect>>& rubberBands() const { return m_rubberBands; }
    void DrawRubberBands(plat::Canvas& canvas) const;
    // Paints an entity of a view: its placeholder, then its handles when it
    // is selected.
    void Paint(plat::Canvas& canvas, const TldBase& entity) const;

private:
    // Shows or hides an entity's rubber band (showing it twice hides it).
    void DrawRubberBand(TldBase* entity, const plat::Rect& r);
    void HideRubberBands();
    void RepaintView(const TldBase* entity) const;

    std::array<TDesignSectionView*, kSectionCount> m_views{};
    TDesignSectionView* m_current = nullptr;
    std::unique_ptr<TldList> m_selection;
    plat::DoubleClicks m_clicks;
    std::int64_t m_inputTime = -1;
    bool m_inputDoubleClick = false;
    bool m_dragging = false;
    plat::Point m_press;
    THandleKind m_handleKind = hkNone;
    std::vector<std::pair<TldBase*, plat::Rect>> m_rubberBands;
};
