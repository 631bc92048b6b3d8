// The registration list of the entity classes of the program: one
// RegisterEntityClassOf<Class>(element, type code) line per class.
#include "design/EntityFactory.h"
#include "design/TldBase.h"

void RegisterBuiltInEntityClasses()
{
}
