/*
 * Hands out compile settings, read afresh from gLogSettings on each call unless an override is
 * set, which replaces them as a whole.
 */
#include "compiler/CompileSettings.h"

#include "foundation/Settings.h"

namespace {
std::optional<TCompileSettings> g_override;
}

TCompileSettings CurrentCompileSettings()
{
    if (g_override)
        return *g_override;
    TCompileSettings s;
    s.positiveDepth = gLogSettings.CompilePositiveDepth;
    s.ignoreSwapped = gLogSettings.CompileIgnoreSwappedDepth;
    // An empty terminator or a scale of zero or less keeps the struct's default.
    if (!gLogSettings.TextTerminator.isEmpty())
        s.textTerminator = gLogSettings.TextTerminator;
    s.keyFile = gLogSettings.FilesKeyWords;
    s.designFile = gLogSettings.FilesFormat;
    if (gLogSettings.CompileScale > 0)
        s.scale = gLogSettings.CompileScale;
    return s;
}

void SetCompileSettingsOverride(std::optional<TCompileSettings> s) { g_override = std::move(s); }
