#include "design/EntityFactory.h"

#include "design/TldBase.h"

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
        done = true;
        RegisterBuiltInEntityClasses();
    }
}

} // namespace

void RegisterEntityClass(const QString& elementName, TEntityType type, TEntityCreateFn create)
{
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
