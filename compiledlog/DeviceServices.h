#pragma once
// What the compiled-log device takes from the rest of the program: the
// settings it reads (library files, embedding, scale, page numbering) and the
// pattern and symbol libraries it copies into logs and draws from.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The settings the device reads (FILES "Vector Symbols" and "Vector
// Patterns", COMPILE "Embed Pictures", "Scale" and "Starting Page", CORSCOPE
// "Units Per Page").
struct TDeviceSettings {
    QString symbolFile;
    QString patternFile;
    bool embedPictures = true;
    double scale = 1.0;
    double unitsPerPage = 100.0;
    std::int32_t startingPage = 1;
};

// The current values, from the program's settings record (gLogSettings).
TDeviceSettings CurrentDeviceSettings();
// Replaces where the values come from (nullptr: the settings record).
void SetDeviceSettingsProvider(std::function<TDeviceSettings()> provider);

// One segment of a vector symbol or pattern, in library units.
struct TLibrarySegment {
    std::int8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

using TPatternBytes = std::array<std::uint8_t, 206>;

// A 206-byte pattern record decoded.
struct TPatternCell {
    int cellWidth = 0;
    int cellHeight = 0;
    std::vector<TLibrarySegment> segments; // at most 50
    static TPatternCell fromRecord(const TPatternBytes& record);
};

// The pattern and symbol libraries as the device uses them.
class TDeviceLibraries {
public:
    virtual ~TDeviceLibraries() = default;
    // The 206-byte record of pattern `index` (0 to 1000), or nothing.
    virtual std::optional<TPatternBytes> readPattern(int index) = 0;
    // The segments of symbol `index` (0 to 1000), or nothing.
    virtual std::optional<std::vector<TLibrarySegment>> readSymbol(int index) = 0;
};

// Opens the libraries on the two files; a missing file throws
// FileAccessError with the library's message.
std::unique_ptr<TDeviceLibraries> OpenDeviceLibraries(const QString& patternFile, const QString& symbolFile);

// Libraries that hold nothing (devices that only write or only record).
std::unique_ptr<TDeviceLibraries> NoDeviceLibraries();

// The program name in messages.
QString DeviceProgramName();
