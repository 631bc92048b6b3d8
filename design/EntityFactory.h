#pragma once
// The entity factory: each entity class registers itself by its XML element
// name and type code. Design readers, paste and the LAS import create
// entities through it.

#include "design/DesignTypes.h"

#include <QString>
#include <functional>
#include <memory>

class TldBase;
class TldController;

using TEntityCreateFn = std::function<std::unique_ptr<TldBase>(TldController*, TDesignSection)>;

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
    RegisterEntityClass(elementName, type, [](TldController* c, TDesignSection s) -> std::unique_ptr<TldBase> {
        return std::make_unique<T>(c, s);
    });
}

// The entity classes of the program register themselves here (defined in
// EntityClassList.cpp); the factory calls it once before its first lookup.
void RegisterBuiltInEntityClasses();
