#pragma once
// The entity registry: each entity class registers itself by its XML element
// name and type code. Design readers, paste and the LAS import create
// entities through it, and LoadEntities reads a section element with it.

#include "design/DesignTypes.h"

#include "platform/Gdi.h"

#include <QDomElement>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TldBase;

using TEntityCreateFn = std::function<std::unique_ptr<TldBase>(TDesignSection)>;

struct TEntityClassInfo {
    QString elementName;
    TEntityType type = 0;
    TEntityCreateFn create;
};

// Registers (or replaces) the class of an element name.
void RegisterEntityClass(const QString& elementName, TEntityType type, TEntityCreateFn create);
// Removes a registration (tests).
void UnregisterEntityClass(const QString& elementName);
// The class of an element name, compared without regard to case; nullptr
// when none is registered.
const TEntityClassInfo* FindEntityClass(const QString& elementName);
const TEntityClassInfo* FindEntityClassByType(TEntityType type);

template <class T>
void RegisterEntityClassOf(const QString& elementName, TEntityType type)
{
    RegisterEntityClass(elementName, type, [](TDesignSection s) -> std::unique_ptr<TldBase> {
        return std::make_unique<T>(s);
    });
}

// Where the entities read go: an owning design list, or the designer's
// section views (which own them) with its design list indexing them.
class TEntityTarget {
public:
    virtual ~TEntityTarget() = default;
    // Takes the entity over.
    virtual void Place(std::unique_ptr<TldBase> entity) = 0;
};

// The entity factory: reads every child of a section element in document
// order into a new entity of its registered class, in that section, moves
// it by the offset and hands it to the target. For edit texts and edit
// notes the group name is added to groupNames. An entity without a readable
// LOCATION is dropped with the warning "Unable to load [name]."; an unknown
// element asks "Unidentified item [name] will be skipped." with Abort and
// Ignore: Ignore goes on with the next child, Abort ends this section with
// false (the caller goes on with the next section). A value a field refuses
// (EDesignError, EConvertError) propagates.
bool LoadEntities(const QDomElement& sectionElement, TDesignSection section, TEntityTarget& target,
                  QStringList* groupNames = nullptr, plat::Point offset = {});

// The entity classes of the program register themselves here (defined in
// EntityClassList.cpp); the factory calls it once before its first lookup.
void RegisterBuiltInEntityClasses();
