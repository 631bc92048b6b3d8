#pragma once
// Program settings for tests that run whole operations (compiles, renders):
// the settings file's defaults in the test's temporary home, with the
// library, keyword and design files pointing at copies of the shipped ones.

#include <QString>

namespace testsupport {

// Loads the defaults and copies the shipped System and Samples files into
// `folder`; FILES "Vector Patterns", "Vector Symbols", "Raster Symbols",
// "Key Words" and "Format" name the copies. Returns false when a shipped
// file is missing.
bool LoadTestSettings(const QString& folder);

} // namespace testsupport
