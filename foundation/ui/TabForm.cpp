/*
 * Holds one factory per tab kind in a function-local map, built on first use; registering a kind
 * again replaces its earlier factory.
 */
#include "foundation/ui/TabForm.h"

#include <map>

namespace {

std::map<TTabKind, TTabFormFactory>& Factories()
{
    static std::map<TTabKind, TTabFormFactory> factories;
    return factories;
}

} // namespace

void SetTabFormFactory(TTabKind kind, TTabFormFactory factory)
{
    Factories()[kind] = std::move(factory);
}

TTabFormFactory TabFormFactory(TTabKind kind)
{
    const auto it = Factories().find(kind);
    return it == Factories().end() ? TTabFormFactory() : it->second;
}
