#pragma once
// The program's settings as the design model sees them. The running program
// installs the source once its settings file is open; the source reads the
// settings record each time it is asked, so a change made by the options,
// the page setup or the units reaches the model's coordinates, grid, shift
// distances and fit checks at once.

#include "design/DesignSettings.h"

struct TLogEdRecord;

// The design model's view of a settings record.
TDesignSettings DesignSettingsFrom(const TLogEdRecord& s);
// Installs the program's settings record (gLogSettings) as the design
// model's settings source.
void InstallDesignSettingsSource();
