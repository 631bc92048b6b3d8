/*
 * Holds the model behind editing a design: the entities of each section, the current section and
 * the selection. Views own their entities in back-to-front order, while the selection only refers
 * to them, so an entity has to leave the selection before its view frees it. Copying and saving
 * let the entities write themselves under a section element, and LoadEntities rebuilds them from
 * such an element, for a paste as well as for other callers. The callbacks are optional and are
 * tested before they are called.
 */
#include "design/Controller.h"

#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/EntityFactory.h"
#include "foundation/Messages.h"
#include "foundation/XmlNodes.h"
#include "platform/Clipboard.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <algorithm>

TGrabSize gGrabSize(5);
const QString gEntityClipboardFormat = QStringLiteral("CF_QN_ENTITY_XDATA");

// ---------------------------------------------------------------------------
// Section views

TDesignSectionView::~TDesignSectionView()
{
    clear();
}

bool TDesignSectionView::owns(const TldBase* e) const
{
    return std::find(m_entities.begin(), m_entities.end(), e) != m_entities.end();
}

TldBase* TDesignSectionView::adopt(std::unique_ptr<TldBase> entity)
{
    TldBase* e = entity.release();
    e->setContainer(this);
    m_entities.push_back(e);
    return e;
}

// Null or an entity of another view is ignored. The entry is erased first, so the vector holds no
// dangling pointer while the destructor runs.
void TDesignSectionView::destroy(TldBase* entity)
{
    auto it = std::find(m_entities.begin(), m_entities.end(), entity);
    if (it == m_entities.end())
        return;
    m_entities.erase(it);
    delete entity;
}

void TDesignSectionView::clear()
{
    std::vector<TldBase*> all;
    // The member is emptied before the first delete, so code reached from an entity's destructor
    // sees an empty view, not freed pointers.
    all.swap(m_entities);
    for (TldBase* e : all)
        delete e;
}

void TDesignSectionView::sendToBack(TldBase* entity)
{
    auto it = std::find(m_entities.begin(), m_entities.end(), entity);
    // The rotation keeps the order of the others: sending C back in A, B, C gives C, A, B.
    if (it != m_entities.end())
        std::rotate(m_entities.begin(), it, it + 1);
}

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

void TldList::add(TldBase* e)
{
    if (e && !contains(e))
        m_items.push_back(e);
}

void TldList::remove(TldBase* e)
{
    std::erase(m_items, e);
}

void TldList::Clear()
{
    // The list is emptied before the repaints, so a view that draws during the call finds nothing
    // selected. Old members are still dereferenced here, so they must be alive.
    std::vector<TldBase*> old;
    old.swap(m_items);
    for (TldBase* e : old)
        if (e->container())
            e->container()->repaint();
}

// ---------------------------------------------------------------------------
// Controller

TldController::TldController(const std::array<TDesignSectionView*, kSectionCount>& views)
    : m_views(views), m_selection(std::make_unique<TldList>())
{
}

std::unique_ptr<TldController> TldController::CreateBare()
{
    // The private constructor rules out make_unique. The null m_selection it leaves is what
    // isBare() tests.
    return std::unique_ptr<TldController>(new TldController());
}

TldController::~TldController()
{
    // The views must outlive the controller, because their entities are visited here to drop their
    // link to it. A bare controller has only null slots.
    for (TDesignSectionView* v : m_views)
        if (v)
            for (TldBase* e : v->entities())
                e->forgetController();
}

TDesignSectionView* TldController::view(int section) const
{
    return section >= 0 && section < kSectionCount ? m_views[std::size_t(section)] : nullptr;
}

void TldController::SetActiveSection(TDesignSectionView* v)
{
    // Setting the same section again keeps the selection; a real switch clears it.
    if (v == m_current)
        return;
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
    if (m_selection)
        m_selection->Clear();
}

void TldController::Select(TldBase* entity)
{
    if (m_selection && entity) {
        m_selection->add(entity);
        if (entity->container())
            entity->container()->repaint();
    }
}

void TldController::ClearSection(TDesignSectionView* v)
{
    if (!v)
        return;
    // References go before the entities are freed, otherwise the next TldList::Clear would read
    // deleted objects.
    if (m_selection)
        for (TldBase* e : v->entities())
            m_selection->remove(e);
    v->clear();
}

bool TldController::DeleteSelection()
{
    NotifyBeforeChange();
    if (!m_selection || m_selection->count() == 0)
        return false;
    // A copy is walked because remove() erases from the vector that items() refers to. An entity
    // without a container is unlinked but not freed.
    const std::vector<TldBase*> selected = m_selection->items();
    for (TldBase* e : selected) {
        if (gDesignList)
            gDesignList->remove(e);
        m_selection->remove(e);
        if (TDesignSectionView* v = e->container())
            v->destroy(e);
    }
    return true;
}

// PasteXml reads back both the root name and the CUT flag. Entities are written in selection
// order, not stacking order, so a paste stacks them as they were selected.
QByteArray TldController::SelectionXml(bool cut) const
{
    if (!m_current || !m_selection)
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
    if (!m_selection || m_selection->count() == 0 || !m_current)
        return false;
    plat::SetClipboardData(gEntityClipboardFormat, SelectionXml(cut));
    return true;
}

bool TldController::CutSelection()
{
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
    // Both sides must agree: a BODY root needs the body as current section, any other root needs a
    // different one, so header items may go into a footer.
    if (rootIsBody != (current == dsBody))
        return false;
    plat::Point offset;
    const bool cut = root.hasAttribute(QStringLiteral("CUT")) && XmlAttrBool(root, QStringLiteral("CUT"));
    const bool sameSection = XmlNameIs(root, SectionElementName(current));
    // A copy pasted into its own section would cover its source, so it moves by half an inch, 48
    // pixels at 96 per inch. Body columns move only sideways. A missing CUT counts as a copy.
    if (!cut && sameSection) {
        const int half = plat::Screen::pixelsPerInch() / 2;
        offset = current == dsBody ? plat::Point{half, 0} : plat::Point{half, half};
    }
    QStringList groups;
    return LoadEntities(root, m_current, &groups, gDesignList, offset, true, current);
}

// The editing flag spans the change notification and the Edit call, and is reset on both ways out,
// exceptions included.
bool TldController::EditEntity(TldBase& entity)
{
    editing = true;
    bool result = false;
    try {
        NotifyBeforeChange();
        result = entity.Edit();
    } catch (...) {
        editing = false;
        throw;
    }
    editing = false;
    if (result)
        gDesignSaved = false;
    return result;
}

int TldController::SelectInRect(const plat::Rect& rect)
{
    ClearSelection();
    if (!m_current || !m_selection)
        return 0;
    int n = 0;
    for (TldBase* e : m_current->entities()) {
        const plat::Rect b = e->Bounds();
        // Touching edges do not count: bounds from 10 to 20 and a rectangle from 20 to 30 give 20
        // < 20, which fails. A rectangle of zero width therefore selects nothing.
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
    if (!entity || !entity->container())
        return;
    SetActiveSection(entity->container());
    entity->container()->sendToBack(entity);
    entity->container()->repaint();
}

bool TldController::ShiftItems()
{
    if (!m_current || !OnShiftDialog)
        return false;
    const TDesignSection section = m_current->section();
    TShiftRequest req;
    if (!OnShiftDialog(section, req))
        return false;
    // Pushed after the dialog is accepted and before anything moves, so cancelling adds no undo
    // step.
    if (OnPushUndoState)
        OnPushUndoState();
    const double p = plat::Screen::pixelsPerInch();
    const double horz = req.x * UnitFactor();
    double vert = 0;
    // Distances are in inches until the rounding below. With the topmost entity at 48 and 96
    // pixels per inch, vert is -0.5 and dy is -48, which brings it to 0. An empty section keeps
    // the huge start value, but then nothing moves. Without deadSpace the body ignores y.
    if (req.deadSpace) {
        double top = 9999999.0;
        for (TldBase* e : m_current->entities())
            top = std::min(top, double(e->GetContainerRect().top));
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
    // Reverses the conversion in ShiftItems: with a factor of 1 and 96 pixels per inch, x 144 and
    // y 48 read 1.50/0.50. The ruler offset moves only the marker.
    OnCursorPosition(x + rulerOffset,
                     plat::FloatToFixed(x / p / f, 2) + QLatin1Char('/') + plat::FloatToFixed(y / p / f, 2));
}

bool TldController::IsDoubleClick()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // Zero in m_lastPress means no press yet. The clock starts near zero, so the added million
    // keeps a first press from being stored as zero.
    const std::int64_t now = clock.elapsed() + 1000000;
    int interval = 500;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool result = m_lastPress > 0 && now - m_lastPress <= interval;
    m_lastPress = now;
    return result;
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
    if (!v || v->entities().empty())
        return -g;
    const int scrollY = v->scrollPosition.y;
    // Starting at zero keeps the result from falling below scrollY - g. With scrollY 100 and g 5,
    // a bottom of 300 gives 200 + 100 - 5 = 295, and a bottom of 80 gives 95.
    int best = 0;
    for (const TldBase* e : v->entities())
        best = std::max(best, e->Bounds().bottom - scrollY);
    return best + scrollY - g;
}

namespace {

// Empty names are left out, so FindEntity never matches an empty name. A cross plot is found
// through either of its curves.
QStringList NamesOf(const TldBase* e)
{
    if (e->type() == etCrossPlot) {
        QStringList names;
        for (const QString& n : e->CurveNames())
            if (!n.isEmpty())
                names << n;
        return names;
    }
    return e->entityName().isEmpty() ? QStringList() : QStringList{e->entityName()};
}

} // namespace

QStringList TldController::EntityNamesOfTypes(const TDesignSectionView* v, const TEntityTypeSet& types) const
{
    QStringList names;
    if (!v)
        return names;
    for (const TldBase* e : v->entities())
        if (types.contains(e->type()))
            names << NamesOf(e);
    return names;
}

TldBase* TldController::FindEntity(const QString& name, const TDesignSectionView* v, const TEntityTypeSet& types) const
{
    if (!v)
        return nullptr;
    for (TldBase* e : v->entities())
        if (types.contains(e->type()) && NamesOf(e).contains(name, Qt::CaseInsensitive))
            return e;
    return nullptr;
}

void TldController::ListSectionDataEntities(QStringList& list, const TDesignSectionView* v) const
{
    if (!v)
        return;
    for (const TldBase* e : v->entities()) {
        const QString keyword = DataSectionKeyword(e->type());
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
        if (e->type() == etCrossPlot) {
            for (const QString& n : NamesOf(e))
                list << QStringLiteral("Curve: ") + n;
            continue;
        }
        const QString keyword = DataSectionKeyword(e->type());
        if (!e->entityName().isEmpty() && !keyword.isEmpty())
            list << keyword + e->entityName();
        // A lithology column with its profile switched on adds the profile curve as a further
        // line, even when its own name is empty.
        if (e->type() == etLithology && e->FieldValue(u"PROFILE").toBool()) {
            const QString profile = e->FieldValue(u"PROFILENAME").toString();
            if (!profile.isEmpty())
                list << DataSectionKeyword(etCurve) + profile;
        }
    }
}

void TldController::ListDataEntities(QStringList& list) const
{
    for (TDesignSection s : {dsReport, dsHeader1, dsHeader2, dsFooter1, dsFooter2})
        ListSectionDataEntities(list, view(s));
    ListBodyDataEntities(list);
}

bool TldController::LoadEntities(const QDomElement& sectionElement, TDesignSectionView* container,
                                 QStringList* groupNames, TBaseList* target, plat::Point offset, bool select,
                                 TDesignSection section)
{
    // Needed besides SetActiveSection, which returns early when the container is already current
    // and would then keep the old selection. A null container leaves no section current.
    ClearSelection();
    SetActiveSection(container);
    if (!sectionElement.hasChildNodes())
        return true;
    for (const QDomElement& child : XmlChildElements(sectionElement)) {
        const QString name = child.tagName();
        const TEntityClassInfo* info = FindEntityClass(name);
        if (!info) {
            const plat::Answer a = plat::Ask(plat::MessageKind::Warning, QString(),
                                             QStringLiteral("Unidentified item [") + name + QStringLiteral("] will be skipped."),
                                             plat::ansAbort | plat::ansIgnore, plat::ansIgnore);
            // Entities loaded before the abort stay where they are; only the rest is not read.
            if (a == plat::ansAbort)
                return false;
            continue;
        }
        std::unique_ptr<TldBase> entity = info->create(this, section);
        // The unique_ptr frees the failed entity and the loop goes on, so a true result does not
        // mean that every element was loaded.
        if (!entity->LoadFromXML(child)) {
            ShowWarning(QStringLiteral("Unable to load [") + name + QStringLiteral("]."));
            continue;
        }
        entity->MoveBy(offset.x, offset.y);
        if (groupNames && (entity->type() == etEditText || entity->type() == etHeaderNote))
            *groupNames << entity->FieldValue(u"GROUP").toString();
        TldBase* raw = nullptr;
        // With a container the view owns the entity and the target only refers to it; without one
        // the target owns it. With neither, it is freed at the end of this pass.
        if (container) {
            raw = container->adopt(std::move(entity));
            if (target)
                target->addRef(raw);
        } else if (target) {
            raw = entity.get();
            target->add(std::move(entity));
        }
        if (raw && select)
            Select(raw);
    }
    return true;
}

void TldController::SaveSection(QDomElement& root, const TDesignSectionView* v, const QString& elementName) const
{
    // The element is written even for a null view; LoadEntities accepts it without children.
    QDomElement sec = XmlAddChild(root, elementName);
    if (!v)
        return;
    for (TldBase* e : v->entities())
        e->SaveToXML(sec);
}
