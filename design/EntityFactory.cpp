/*
 * Keeps one table of entity classes, filled with the built-in ones on first use, and turns the XML
 * children of a section into entities with it. LoadEntities finds each child's class, creates and
 * loads the entity, moves it and passes ownership to the target. A child that is unknown or fails
 * to load is reported and costs only itself, unless the user aborts.
 */
#include "design/EntityFactory.h"

#include "design/TldBase.h"
#include "foundation/Messages.h"
#include "foundation/XmlNodes.h"
#include "platform/Responder.h"

#include <vector>

namespace {

std::vector<TEntityClassInfo>& Table()
{
    static std::vector<TEntityClassInfo> table;
    return table;
}

void EnsureBuiltIns()
{
    static bool done = false;
    if (!done) {
        // Set before the call, because each built-in registration comes back into this function
        // through RegisterEntityClass and would otherwise recurse without end.
        done = true;
        RegisterBuiltInEntityClasses();
    }
}

} // namespace

void RegisterEntityClass(const QString& elementName, TEntityType type, TEntityCreateFn create)
{
    // Built-ins go in first, so a caller's class replaces the built-in of that name instead of
    // being overwritten later.
    EnsureBuiltIns();
    for (TEntityClassInfo& info : Table())
        if (info.elementName.compare(elementName, Qt::CaseInsensitive) == 0) {
            info.type = type;
            info.create = std::move(create);
            return;
        }
    Table().push_back(TEntityClassInfo{elementName, type, std::move(create)});
}

void UnregisterEntityClass(const QString& elementName)
{
    auto& t = Table();
    std::erase_if(t, [&](const TEntityClassInfo& i) { return i.elementName.compare(elementName, Qt::CaseInsensitive) == 0; });
}

// The result points into the table's vector, so a later registration or removal can invalidate it.
const TEntityClassInfo* FindEntityClass(const QString& elementName)
{
    EnsureBuiltIns();
    for (const TEntityClassInfo& info : Table())
        if (info.elementName.compare(elementName, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

const TEntityClassInfo* FindEntityClassByType(TEntityType type)
{
    EnsureBuiltIns();
    for (const TEntityClassInfo& info : Table())
        if (info.type == type)
            return &info;
    return nullptr;
}

bool LoadEntities(const QDomElement& sectionElement, TDesignSection section, TEntityTarget& target,
                  QStringList* groupNames, plat::Point offset)
{
    for (const QDomElement& child : XmlChildElements(sectionElement)) {
        const QString name = child.tagName();
        const TEntityClassInfo* info = FindEntityClass(name);
        if (!info) {
            const plat::Answer a = plat::Ask(plat::MessageKind::Warning, QString(),
                                             QStringLiteral("Unidentified item [") + name + QStringLiteral("] will be skipped."),
                                             plat::ansAbort | plat::ansIgnore, plat::ansIgnore);
            // Entities placed before the abort stay with the target.
            if (a == plat::ansAbort)
                return false;
            continue;
        }
        std::unique_ptr<TldBase> entity = info->create(section);
        if (!entity->LoadFromXML(child)) {
            ShowWarning(QStringLiteral("Unable to load [") + name + QStringLiteral("]."));
            continue;
        }
        entity->MoveBy(offset.x, offset.y);
        // Must come before Place, since the move there leaves entity empty. Repeated group names
        // are kept.
        if (groupNames && (entity->type() == etEditText || entity->type() == etHeaderNote))
            *groupNames << entity->FieldValue(u"GROUP").toString();
        target.Place(std::move(entity));
    }
    return true;
}
