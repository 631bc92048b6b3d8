/*
 * Turns mouse input and commands into changes on the entities of a design's section views. Each
 * view owns its entities and frees them, while the selection and the rubber bands hold bare
 * pointers, so an entity has to leave both before its view destroys it. A press picks the entity
 * and the handle, moves redraw the bands from the press point, and the release applies the move or
 * resize to the entities. Loading, pasting and creating all hand new entities to one target, which
 * puts them into the view of their section. Changing the current section empties the selection.
 */
#include "designer/Controller.h"

#include "design/BodyColumn.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "foundation/Messages.h"
#include "foundation/XmlNodes.h"
#include "platform/Clipboard.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"

#include <algorithm>

const QString gEntityClipboardFormat = QStringLiteral("CF_QN_ENTITY_XDATA");

// ---------------------------------------------------------------------------
// Section views

TDesignSectionView::~TDesignSectionView()
{
    // Goes through clear() so that onRemoving still fires when a view dies with entities in it.
    clear();
}

bool TDesignSectionView::owns(const TldBase* e) const
{
    return std::find(m_entities.begin(), m_entities.end(), e) != m_entities.end();
}

// The pointer goes to the end of the vector, which is the front of the drawing order. The returned
// pointer is a plain reference; the view keeps ownership until destroy() or clear().
TldBase* TDesignSectionView::adopt(std::unique_ptr<TldBase> entity)
{
    TldBase* e = entity.release();
    m_entities.push_back(e);
    return e;
}

void TDesignSectionView::destroy(TldBase* entity)
{
    // An entity of another view, or nullptr, isn't found here and is left alone rather than freed.
    auto it = std::find(m_entities.begin(), m_entities.end(), entity);
    if (it == m_entities.end())
        return;
    // Listeners run while the entity is still alive and still in the list, so they can read it and
    // look up its view.
    if (onRemoving)
        onRemoving(entity);
    m_entities.erase(it);
    delete entity;
}

void TDesignSectionView::clear()
{
    // One call with nullptr stands for all entities; an empty view sends nothing.
    if (onRemoving && !m_entities.empty())
        onRemoving(nullptr);
    // The list is emptied before the first delete, so code that looks at entities() while they are
    // being freed finds no dangling pointers.
    std::vector<TldBase*> all;
    all.swap(m_entities);
    for (TldBase* e : all)
        delete e;
}

// Rotates the one entity to index 0 and keeps the order of the others: sending C back in A B C D
// gives C A B D.
void TDesignSectionView::sendToBack(TldBase* entity)
{
    auto it = std::find(m_entities.begin(), m_entities.end(), entity);
    if (it != m_entities.end())
        std::rotate(m_entities.begin(), it, it + 1);
}

// The mirror of sendToBack: bringing B forward in A B C D gives A C D B. It changes the order
// during iteration of entities(), so don't call it from such a loop.
void TDesignSectionView::bringToFront(TldBase* entity)
{
    auto it = std::find(m_entities.begin(), m_entities.end(), entity);
    if (it != m_entities.end())
        std::rotate(it, it + 1, m_entities.end());
}

// ---------------------------------------------------------------------------
// Selection list

bool TldList::contains(const TldBase* e) const
{
    return std::find(m_items.begin(), m_items.end(), e) != m_items.end();
}

// Ignores nullptr and duplicates, so the selection count equals the number of distinct entities
// and a group move shifts each one once.
void TldList::add(TldBase* e)
{
    if (e && !contains(e))
        m_items.push_back(e);
}

void TldList::remove(TldBase* e)
{
    std::erase(m_items, e);
}

void TldList::Clear(const std::function<void(TldBase*)>& repaint)
{
    // The members are swapped out first, because Paint asks IsSelected: a repaint that runs at
    // once must already find the entity unselected, or it would draw the handles again.
    std::vector<TldBase*> old;
    old.swap(m_items);
    if (repaint)
        for (TldBase* e : old)
            repaint(e);
}

// ---------------------------------------------------------------------------
// Controller

TldController::TldController(const std::array<TDesignSectionView*, kSectionCount>& views)
    : m_views(views), m_selection(std::make_unique<TldList>())
{
}

TldController::~TldController() = default;

// Any index outside 0 to kSectionCount - 1 yields nullptr, as does a slot without a view, so
// callers have to check the result.
TDesignSectionView* TldController::view(int section) const
{
    return section >= 0 && section < kSectionCount ? m_views[std::size_t(section)] : nullptr;
}

// Searches by pointer value and never reads the entity. The cost is linear in the entities of all
// views.
TDesignSectionView* TldController::ViewOf(const TldBase* entity) const
{
    for (TDesignSectionView* v : m_views)
        if (v && v->owns(entity))
            return v;
    return nullptr;
}

void TldController::RepaintView(const TldBase* entity) const
{
    if (TDesignSectionView* v = ViewOf(entity))
        v->repaint();
}

void TldController::SetActiveSection(TDesignSectionView* v)
{
    // Setting the same section again keeps the selection. Callers that need an empty one call
    // ClearSelection themselves, as LoadEntities does.
    if (v == m_current)
        return;
    // The old section's entities are deselected before m_current changes, so the selection doesn't
    // carry over into the new section.
    ClearSelection();
    if (m_current)
        m_current->repaint();
    m_current = v;
}

void TldController::SetActiveSectionIndex(int section)
{
    SetActiveSection(view(section));
}

void TldController::ClearSelection()
{
    m_selection->Clear([this](TldBase* e) { RepaintView(e); });
}

void TldController::Select(TldBase* entity)
{
    if (entity) {
        m_selection->add(entity);
        RepaintView(entity);
    }
}

void TldController::ClearSection(TDesignSectionView* v)
{
    if (!v)
        return;
    // Drops the selection entries and rubber bands that point into this view before clear() frees
    // the entities. Entities selected in other views stay selected.
    for (TldBase* e : v->entities()) {
        m_selection->remove(e);
        std::erase_if(m_rubberBands, [e](const auto& band) { return band.first == e; });
    }
    v->clear();
}

bool TldController::DeleteSelection()
{
    // Fires before the check for an empty selection, so OnBeforeChange also runs when nothing gets
    // deleted.
    NotifyBeforeChange();
    if (m_selection->count() == 0)
        return false;
    HideRubberBands();
    // A copy is needed: DeleteEntity removes each entity from the selection, which would
    // invalidate an iteration over the live list.
    const std::vector<TldBase*> selected = m_selection->items();
    for (TldBase* e : selected)
        DeleteEntity(e);
    return true;
}

void TldController::DeleteEntity(TldBase* entity)
{
    // All references go first and the view's destroy comes last, since it frees the entity. The
    // pointer is dead for the caller afterwards.
    if (gDesignList)
        gDesignList->remove(entity);
    m_selection->remove(entity);
    std::erase_if(m_rubberBands, [entity](const auto& band) { return band.first == entity; });
    if (TDesignSectionView* v = ViewOf(entity)) {
        v->destroy(entity);
        v->repaint();
    }
}

// The root element is named after the current section and carries the CUT flag. PasteXml reads
// both to decide whether the entities may be pasted and by how much they are offset.
QByteArray TldController::SelectionXml(bool cut) const
{
    if (!m_current)
        return {};
    QDomDocument doc;
    QDomElement root = doc.createElement(SectionElementName(m_current->section()));
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("CUT"), XmlBoolText(cut));
    for (TldBase* e : m_selection->items())
        e->SaveToXML(root);
    return XmlDocumentBytes(doc);
}

bool TldController::CopySelection(bool cut)
{
    if (m_selection->count() == 0 || !m_current)
        return false;
    plat::SetClipboardData(gEntityClipboardFormat, SelectionXml(cut));
    return true;
}

bool TldController::CutSelection()
{
    // The entities are deleted only after the copy was made; with no selection or no current
    // section nothing is deleted.
    if (!CopySelection(true))
        return false;
    return DeleteSelection();
}

bool TldController::PasteEntities()
{
    if (!plat::ClipboardHasFormat(gEntityClipboardFormat))
        return false;
    return PasteXml(plat::ClipboardData(gEntityClipboardFormat));
}

bool TldController::PasteXml(const QByteArray& xml)
{
    // The change notice and the clearing of the selection happen before the XML is checked, so a
    // refused paste still has both effects.
    NotifyBeforeChange();
    ClearSelection();
    if (!m_current)
        return false;
    const QDomDocument doc = XmlParse(xml, gEntityClipboardFormat);
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        return false;
    const TDesignSection current = m_current->section();
    // Body columns paste only into the body, header and footer items never.
    const bool rootIsBody = XmlNameIs(root, u"BODY");
    // Both must be the body or neither. Header items can therefore go into a footer, but not into
    // the body.
    if (rootIsBody != (current == dsBody))
        return false;
    plat::Point offset;
    const bool cut = root.hasAttribute(QStringLiteral("CUT")) && XmlAttrBool(root, QStringLiteral("CUT"));
    const bool sameSection = XmlNameIs(root, SectionElementName(current));
    // A copy pasted into its own section would cover the original exactly, so it is moved by half
    // an inch: at 96 pixels per inch by 48 pixels right and 48 down, in the body by 48 right only.
    // Cut entities, and those from another section, get no offset.
    if (!cut && sameSection) {
        const int half = plat::Screen::pixelsPerInch() / 2;
        offset = current == dsBody ? plat::Point{half, 0} : plat::Point{half, half};
    }
    QStringList groups;
    return LoadEntities(root, current, &groups, offset, true);
}

namespace {
TldController* gEditingController = nullptr;
} // namespace

TldController* TldController::Editing()
{
    return gEditingController;
}

bool TldController::EditEntity(TldBase& entity)
{
    editing = true;
    // Restores the previous controller on every way out, exceptions included, so an edit started
    // inside another one gives Editing() back its outer value.
    struct TEditingScope {
        TldController* prev;
        explicit TEditingScope(TldController* c) : prev(gEditingController) { gEditingController = c; }
        ~TEditingScope() { gEditingController = prev; }
    } scope(this);
    bool result = false;
    // A dialog closed without a change leaves the saved flag as it was.
    const bool wasSaved = gDesignSaved;
    try {
        NotifyBeforeChange();
        result = entity.Edit();
    } catch (...) {
        editing = false;
        throw;
    }
    editing = false;
    // An accepted edit marks the design unsaved; otherwise the earlier value is put back over
    // whatever happened in between.
    gDesignSaved = result ? false : wasSaved;
    return result;
}

int TldController::SelectInRect(const plat::Rect& rect)
{
    ClearSelection();
    if (!m_current)
        return 0;
    int n = 0;
    for (TldBase* e : m_current->entities()) {
        const plat::Rect b = e->Bounds();
        // Strict comparisons demand a real overlap. An entity spanning 0 to 100 and a rectangle
        // from 100 to 200 give max 100 and min 100, so touching edges don't select. The rectangle
        // must have left below right and top below bottom; an empty or reversed one selects
        // nothing.
        if (std::max(b.left, rect.left) < std::min(b.right, rect.right)
            && std::max(b.top, rect.top) < std::min(b.bottom, rect.bottom)) {
            Select(e);
            ++n;
        }
    }
    return n;
}

void TldController::SendToBack(TldBase* entity)
{
    TDesignSectionView* v = entity ? ViewOf(entity) : nullptr;
    if (!v)
        return;
    // If the entity lies in another section, that section becomes current and the selection is
    // cleared.
    SetActiveSection(v);
    v->sendToBack(entity);
    v->repaint();
}

bool TldController::ShiftItems()
{
    if (!m_current || !OnShiftDialog)
        return false;
    const TDesignSection section = m_current->section();
    TShiftRequest req;
    if (!OnShiftDialog(section, req))
        return false;
    // The undo state is pushed after the dialog is confirmed and before anything moves, so a
    // cancelled dialog leaves no undo step.
    if (OnPushUndoState)
        OnPushUndoState();
    // Distances are kept in inches until the rounding: UnitFactor turns display units into inches,
    // and p turns inches into pixels.
    const double p = plat::Screen::pixelsPerInch();
    const double horz = req.x * UnitFactor();
    double vert = 0;
    if (req.deadSpace) {
        // The starting value lies above any real position, so the minimum becomes the topmost
        // edge. At 96 pixels per inch a top of 48 gives vert -0.5 and dy -48, which brings that
        // entity to 0. In an empty section the start value remains, but there is nothing to move.
        double top = 9999999.0;
        for (TldBase* e : m_current->entities())
            top = std::min(top, double(e->GetContainerRect().top));
        // In the body a vertical shift comes from dead space alone; req.y is ignored there.
        vert = -top / p;
    } else if (section != dsBody) {
        vert = req.y * UnitFactor();
    }
    const int dx = plat::RoundHalfEven(p * horz);
    const int dy = plat::RoundHalfEven(p * vert);
    for (TldBase* e : m_current->entities())
        e->MoveBy(dx, dy);
    m_current->repaint();
    return true;
}

void TldController::ShowCursorPosition(int x, int y, int rulerOffset)
{
    if (!OnCursorPosition)
        return;
    const double p = plat::Screen::pixelsPerInch();
    const double f = UnitFactor();
    // The offset moves the ruler marker and not the text. At 96 pixels per inch and a unit factor
    // of 1, the point 144, 48 reads 1.50/0.50.
    OnCursorPosition(x + rulerOffset,
                     plat::FloatToFixed(x / p / f, 2) + QLatin1Char('/') + plat::FloatToFixed(y / p / f, 2));
}

bool TldController::IsDoubleClick(std::int64_t nowMs)
{
    return m_clicks.Press(nowMs, doubleClickInterval);
}

void TldController::InputPress(std::int64_t ms, bool doubleClickEvent)
{
    m_inputTime = ms;
    m_inputDoubleClick = doubleClickEvent;
    // A negative time means the press has no timestamp and isn't noted.
    if (ms >= 0)
        m_clicks.NotePress(ms);
}

bool TldController::IsDoubleClick()
{
    // A set pressClock takes precedence, and the stored input time is then neither read nor reset.
    if (pressClock)
        return IsDoubleClick(pressClock());
    const std::int64_t ms = m_inputTime;
    const bool doubleClickEvent = m_inputDoubleClick;
    // The stored time is used up here, so it serves one press. A further call without a new
    // InputPress sees -1 and counts as untimed.
    m_inputTime = -1;
    m_inputDoubleClick = false;
    if (ms < 0) {
        m_clicks.UntimedPress();
        return false;
    }
    return m_clicks.Press(ms, doubleClickInterval, doubleClickEvent);
}

void TldController::NotifyBeforeChange() const
{
    if (OnBeforeChange)
        OnBeforeChange();
}

void TldController::NotifyStatus() const
{
    if (OnStatus)
        OnStatus();
}

int TldController::SectionBottom(const TDesignSectionView* v) const
{
    const int g = gGrabSize.size();
    // Without entities the result is the same as for a bottom edge at 0.
    if (!v || v->entities().empty())
        return -g;
    const int scrollY = v->scrollPosition.y;
    int best = 0;
    for (const TldBase* e : v->entities())
        best = std::max(best, e->Bounds().bottom - scrollY);
    // Amounts to the larger of the scroll position and the lowest bottom edge, minus the grab
    // size. With scroll 100 and grab size 5, a lowest bottom of 300 gives 200 + 100 - 5 = 295,
    // while one of 80 gives 0 + 100 - 5 = 95.
    return best + scrollY - g;
}

namespace {

} // namespace

// One entity can contribute several names. They come in child order, back to front, and duplicates
// are kept.
QStringList TldController::EntityNamesOfTypes(const TDesignSectionView* v, const TEntityTypeSet& types) const
{
    QStringList names;
    if (!v)
        return names;
    for (const TldBase* e : v->entities())
        if (types.contains(e->type()))
            names << e->DataNames();
    return names;
}

TldBase* TldController::FindEntity(const QString& name, const TDesignSectionView* v, const TEntityTypeSet& types) const
{
    if (!v)
        return nullptr;
    // With several matches the backmost entity wins, as the list runs from back to front.
    for (TldBase* e : v->entities())
        if (types.contains(e->type()) && e->DataNames().contains(name, Qt::CaseInsensitive))
            return e;
    return nullptr;
}

void TldController::ListSectionDataEntities(QStringList& list, const TDesignSectionView* v) const
{
    if (!v)
        return;
    for (const TldBase* e : v->entities()) {
        const QString keyword = DataSectionKeyword(e->type());
        // An entity needs both a name and a keyword for its type; others are skipped without a
        // trace in the list.
        if (!e->entityName().isEmpty() && !keyword.isEmpty())
            list << keyword + e->entityName();
    }
}

void TldController::ListBodyDataEntities(QStringList& list) const
{
    const TDesignSectionView* body = view(dsBody);
    if (!body)
        return;
    for (const TldBase* e : body->entities()) {
        // A cross plot is listed by the curves it uses, one entry for each data name, and not by
        // its own name.
        if (e->type() == etCrossPlot) {
            for (const QString& n : e->DataNames())
                list << QStringLiteral("Curve: ") + n;
            continue;
        }
        const QString keyword = DataSectionKeyword(e->type());
        if (!e->entityName().isEmpty() && !keyword.isEmpty())
            list << keyword + e->entityName();
        // A lithology with its profile switched on also depends on a curve, so it can add a second
        // entry, which is made even if the entity itself has no name.
        if (e->type() == etLithology && e->FieldValue(u"PROFILE").toBool()) {
            const QString profile = e->FieldValue(u"PROFILENAME").toString();
            if (!profile.isEmpty())
                list << DataSectionKeyword(etCurve) + profile;
        }
    }
}

// Appends to the caller's list without clearing it. The order is fixed, with the body after the
// headers and footers.
void TldController::ListDataEntities(QStringList& list) const
{
    for (TDesignSection s : {dsReport, dsHeader1, dsHeader2, dsFooter1, dsFooter2})
        ListSectionDataEntities(list, view(s));
    ListBodyDataEntities(list);
}

namespace {

// The factory target of the designer: the view of the entity's section owns
// it, the design list indexes it, and pasted entities are selected.
class TViewTarget : public TEntityTarget {
public:
    TViewTarget(TldController& c, bool select, bool makeCurrent = false)
        : m_c(c), m_select(select), m_makeCurrent(makeCurrent)
    {
    }
    void Place(std::unique_ptr<TldBase> entity) override
    {
        if (m_makeCurrent)
            m_c.SetActiveSectionIndex(entity->section());
        TDesignSectionView* v = m_c.view(entity->section());
        // Without a view for the section the entity is freed on return, as the unique_ptr still
        // owns it.
        if (!v)
            return;
        // Adoption has to come before Select, which finds the view to repaint through ownership.
        TldBase* raw = v->adopt(std::move(entity));
        if (gDesignList)
            gDesignList->addRef(raw);
        if (m_select)
            m_c.Select(raw);
    }

private:
    TldController& m_c;
    bool m_select;
    bool m_makeCurrent;
};

} // namespace

bool TldController::LoadEntities(const QDomElement& sectionElement, TDesignSection section, QStringList* groupNames,
                                 plat::Point offset, bool select)
{
    // Needed besides the section change, which does nothing when the section is already current.
    // With select set, exactly the newly placed entities end up selected.
    ClearSelection();
    SetActiveSectionIndex(section);
    TViewTarget target(*this, select);
    // The leading :: picks the free factory function; without it the name would resolve to this
    // method.
    const bool result = ::LoadEntities(sectionElement, section, target, groupNames, offset);
    if (TDesignSectionView* v = view(section))
        v->repaint();
    return result;
}

bool TldController::CreateEntity(TEntityType type, const QString& name, const QString& caption, bool logarithmic,
                                 double firstValue, double secondValue, double widthInches, double topInches,
                                 double leftInches)
{
    // Header items go to header 1, which becomes current; the rest to the body.
    TViewTarget target(*this, false, true);
    return CreateLasEntity(target, type, name, caption, logarithmic, firstValue, secondValue, widthInches,
                           topInches, leftInches);
}

bool TldController::LoadDesign(const QDomDocument& doc, TXLDFHeader& header, QStringList* groupNames)
{
    TBaseList reader(false);
    TViewTarget target(*this, false);
    const bool ok = reader.LoadFromLDFX(doc, header, groupNames, &target);
    // Place doesn't repaint when it isn't selecting, so the views are refreshed here in one go,
    // whatever the result, to show entities that were placed.
    for (TDesignSectionView* v : m_views)
        if (v)
            v->repaint();
    return ok;
}

void TldController::SaveSection(QDomElement& root, const TDesignSectionView* v, const QString& elementName) const
{
    // The section element is written even for a missing view, so the document still contains it,
    // only empty.
    QDomElement sec = XmlAddChild(root, elementName);
    if (!v)
        return;
    for (TldBase* e : v->entities())
        e->SaveToXML(sec);
}

// Gathers plain pointers, which stay valid until one of the views frees its entities.
std::vector<TldBase*> TldController::AllEntities() const
{
    std::vector<TldBase*> all;
    for (TDesignSection s : kDesignFileOrder)
        if (const TDesignSectionView* v = view(s))
            all.insert(all.end(), v->entities().begin(), v->entities().end());
    return all;
}

// ---------------------------------------------------------------------------
// The mouse on entities

void TldController::DrawRubberBand(TldBase* entity, const plat::Rect& r)
{
    // Works as a toggle: the same entity with the same rectangle removes the band, while a
    // different rectangle adds another one. That is why the mouse handlers hide the old bands
    // before drawing new ones.
    auto it = std::find_if(m_rubberBands.begin(), m_rubberBands.end(),
                           [&](const auto& band) { return band.first == entity && band.second == r; });
    if (it != m_rubberBands.end())
        m_rubberBands.erase(it);
    else
        m_rubberBands.emplace_back(entity, r);
    rubberRect = r;
    RepaintView(entity);
}

void TldController::HideRubberBands()
{
    // Emptied before the repaints, so a view that paints immediately no longer finds the bands.
    std::vector<std::pair<TldBase*, plat::Rect>> shown;
    shown.swap(m_rubberBands);
    for (const auto& band : shown)
        RepaintView(band.first);
}

void TldController::DrawRubberBands(plat::Canvas& canvas) const
{
    for (const auto& [entity, r] : m_rubberBands)
        TSelectionHandles::DrawRubberBand(canvas, *entity, r);
}

void TldController::Paint(plat::Canvas& canvas, const TldBase& entity) const
{
    const plat::Rect inner = entity.GetContainerRect();
    entity.Paint(canvas, inner);
    // Handles are drawn after the entity so that they lie on top of it.
    if (IsSelected(&entity))
        TSelectionHandles::DrawSelection(canvas, entity, inner);
}

void TldController::MouseDown(TldBase& entity, TMouseButton button, TShiftState shift, int x, int y)
{
    // Pressing an entity in another section switches to it and so drops the old selection before
    // the selection logic below runs.
    SetActiveSection(ViewOf(&entity));
    m_dragging = button == TMouseButton::Left;
    const int g = gGrabSize.size();
    const plat::Rect inner = entity.GetContainerRect();
    if (insertToolActive) {
        insertDragCaptured = true;
        // Converts from the control box, which begins one grab size before the inner rectangle, to
        // container coordinates. With inner.left 200 and grab size 5, an x of 5 becomes 200.
        const plat::Point p{x + inner.left - g, y + inner.top - g};
        rubberRect = plat::Rect{p.x, p.y, p.x, p.y};
        if (OnInsertPress)
            OnInsertPress(m_current, p);
        return;
    }
    // Right presses are tested first and so never reach the double-click record. A middle press
    // does.
    if (button != TMouseButton::Right && IsDoubleClick()) {
        // The next press starts a new click.
        m_clicks.Forget();
        // Ended before the dialog opens, so mouse moves or a release arriving afterwards don't
        // drag the entity.
        m_dragging = false;
        EditEntity(entity);
        return;
    }
    if (!m_dragging)
        return;
    m_press = plat::Point{x, y};
    m_handleKind = TSelectionHandles::HitTest(entity, x, y);
    // Ctrl adds an unselected entity or takes a selected one out, but the last selected entity
    // stays.
    if (shift.ctrl) {
        if (!IsSelected(&entity))
            Select(&entity);
        else if (m_selection->count() > 1) {
            m_selection->remove(&entity);
            RepaintView(&entity);
        }
    } else if (!IsSelected(&entity) || m_handleKind != hkMove) {
        // A press on the move area of a selected entity skips this and keeps the whole group for
        // dragging. An unselected entity, or any other handle, narrows the selection to this
        // entity, since a resize applies to one.
        ClearSelection();
        Select(&entity);
        if (m_current)
            m_current->bringToFront(&entity);
    }
    // Bands left from before must go first: DrawRubberBand would remove one with an equal
    // rectangle instead of showing it.
    HideRubberBands();
    for (TldBase* e : m_selection->items())
        DrawRubberBand(e, e->GetContainerRect());
}

TDesignCursor TldController::MouseMove(TldBase& entity, TShiftState, int x, int y)
{
    const int g = gGrabSize.size();
    const plat::Rect inner = entity.GetContainerRect();
    const plat::Point p{x + inner.left - g, y + inner.top - g};
    ShowCursorPosition(p.x, p.y);
    // The cursor of the handle under the point; the kind the press stored
    // stays.
    const THandleKind under = TSelectionHandles::HitTest(entity, x, y);
    // During a drag the cursor follows the handle that was pressed, even when the pointer has left
    // it.
    const TDesignCursor cursor =
        TSelectionHandles::CursorAt(entity, m_dragging ? m_handleKind : under, insertToolActive, TDesignCursor::Default);
    if (!m_dragging)
        return cursor;
    if (insertToolActive) {
        if (insertDragCaptured && OnInsertMove)
            OnInsertMove(m_current, p);
        return cursor;
    }
    // Measured from the press and not from the last move. The entities stay in place until the
    // release, so each band is computed afresh and no rounding adds up.
    const int dx = x - m_press.x, dy = y - m_press.y;
    if (dx == 0 && dy == 0)
        return cursor;
    HideRubberBands();
    if (m_handleKind == hkMove) {
        for (TldBase* e : m_selection->items())
            DrawRubberBand(e, TSelectionHandles::DragRubberRect(*e, hkMove, dx, dy));
    } else {
        // Resizing affects the pressed entity alone, whatever else is selected.
        DrawRubberBand(&entity, TSelectionHandles::DragRubberRect(entity, m_handleKind, dx, dy));
    }
    return cursor;
}

void TldController::MouseUp(TldBase& entity, TMouseButton, TShiftState, int x, int y)
{
    if (m_dragging) {
        m_dragging = false;
        if (!insertToolActive) {
            const int dx = x - m_press.x, dy = y - m_press.y;
            // A click without movement changes nothing and so sends no change notice.
            if (dx != 0 || dy != 0) {
                NotifyBeforeChange();
                if (m_handleKind == hkMove) {
                    for (TldBase* e : m_selection->items()) {
                        // Body columns move sideways only: a drag of 30, 12 shifts a column by 30,
                        // 0 and any other entity by 30, 12.
                        const int mdx = dx, mdy = IsBodyColumn(e) ? 0 : dy;
                        e->MoveBy(mdx, mdy);
                    }
                } else {
                    // Uses the same rectangle function as the preview in MouseMove, so the entity
                    // is given the size the band showed for this point.
                    entity.EndResize(TSelectionHandles::DragRubberRect(entity, m_handleKind, dx, dy));
                }
            }
            HideRubberBands();
            if (m_current)
                m_current->repaint();
        } else if (insertDragCaptured) {
            insertDragCaptured = false;
            const int g = gGrabSize.size();
            const plat::Rect inner = entity.GetContainerRect();
            if (OnInsertRelease)
                OnInsertRelease(m_current, plat::Point{x + inner.left - g, y + inner.top - g});
        }
    }
    // Sent on every release, including those that ended no drag.
    NotifyStatus();
}
