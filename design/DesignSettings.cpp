/*
 * The source and the stored record are function-local statics, built on first use, so static
 * initialisers elsewhere can already call in here.
 */
#include "design/DesignSettings.h"

namespace {
std::function<TDesignSettings()>& Source()
{
    static std::function<TDesignSettings()> s;
    return s;
}
} // namespace

TDesignSettings& StoredDesignSettings()
{
    static TDesignSettings s;
    return s;
}

TDesignSettings CurrentDesignSettings()
{
    if (Source())
        return Source()();
    return StoredDesignSettings();
}

void SetDesignSettingsSource(std::function<TDesignSettings()> source)
{
    Source() = std::move(source);
}
