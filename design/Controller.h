#pragma once
// The selection controller's model side: the six section views, the current
// section, the selection, copy/cut/paste through the entity clipboard format,
// delete, shift, send to back, the name and data-entity queries and the
// section bottoms. The designer window drives it and adds the mouse, rubber
// bands and keys; the design readers use a bare controller without views.

#include "design/DesignTypes.h"
#include "design/TldBase.h"

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TBaseList;

// The grab-handle size in pixels and its square.
class TGrabSize {
public:
    explicit TGrabSize(int size) { SetSize(size); }
    void SetSize(int size)
    {
        if (size != m_size) {
            m_size = size;
            m_square = size * size;
        }
    }
    int size() const { return m_size; }
    int square() const { return m_square; }

private:
    int m_size = -1;
    int m_square = 0;
};
extern TGrabSize gGrabSize; // 5 pixels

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
    void Clear();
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

class TldController {
public:
    // The designer's controller: its six section views keyed by section.
    explicit TldController(const std::array<TDesignSectionView*, kSectionCount>& views);
    // A controller without views and selection: the factory context of the
    // design readers.
    static std::unique_ptr<TldController> CreateBare();
    ~TldController();

    bool isBare() const { return !m_selection; }

    // Events the designer assigns.
    std::function<void()> OnStatus;
    std::function<void()> OnBeforeChange;
    std::function<void()> OnPushUndoState;
    // Shows the shift dialog for a section; true on OK.
    std::function<bool(TDesignSection, TShiftRequest&)> OnShiftDialog;
    // The cursor position text "%.2f/%.2f" and the x of the ruler marker.
    std::function<void(int rulerX, const QString& text)> OnCursorPosition;

    bool insertToolActive = false;
    bool insertDragCaptured = false;
    bool editing = false;
    plat::Rect rubberRect;

    TDesignSectionView* view(int section) const;
    TDesignSectionView* currentView() const { return m_current; }
    TldList* selection() const { return m_selection.get(); }

    void SetActiveSection(TDesignSectionView* view);
    void SetActiveSectionIndex(int section);
    void ClearSelection();
    // Adds to the selection (designer mouse handling and tests).
    void Select(TldBase* entity);

    void ClearSection(TDesignSectionView* view);
    bool DeleteSelection();
    bool CopySelection(bool cut);
    bool CutSelection();
    bool PasteEntities();
    bool EditEntity(TldBase& entity);
    int SelectInRect(const plat::Rect& rect);
    void SendToBack(TldBase* entity);
    bool ShiftItems();
    void ShowCursorPosition(int x, int y, int rulerOffset = 0);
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

    // The entity factory: creates the entities of a section element. The
    // container (when given) owns them; otherwise the target list must own.
    bool LoadEntities(const QDomElement& sectionElement, TDesignSectionView* container, QStringList* groupNames,
                      TBaseList* target, plat::Point offset, bool select, TDesignSection section);
    // Appends the section element and the element of every entity of the view.
    void SaveSection(QDomElement& root, const TDesignSectionView* view, const QString& elementName) const;

private:
    TldController() = default;
    std::array<TDesignSectionView*, kSectionCount> m_views{};
    TDesignSectionView* m_current = nullptr;
    std::unique_ptr<TldList> m_selection;
    std::int64_t m_lastPress = 0;
};
