#include "compiler/CompileSettings.h"

namespace {
std::optional<TCompileSettings> g_override;
}

TCompileSettings CurrentCompileSettings()
{
    if (g_override)
        return *g_override;
    return TCompileSettings{};
}

void SetCompileSettingsOverride(std::optional<TCompileSettings> s) { g_override = std::move(s); }
