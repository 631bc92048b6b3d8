// The registration list of the entity classes of the program: one
// RegisterEntityClassOf<Class>(element, type code) line per class.
#include "design/EntityFactory.h"
#include "design/TldBase.h"

// Body columns of data items
#include "design/LithologyColumns.h"

void RegisterBuiltInEntityClasses()
{
    // Body columns of data items
    RegisterEntityClassOf<TldLithology>(QStringLiteral("LITHOLOGY"), etLithology);
    RegisterEntityClassOf<TldDescription>(QStringLiteral("DESCRIPTION"), etDescription);
}
