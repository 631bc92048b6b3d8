#pragma once
// The program settings that the design model reads. The settings record
// fills them through SetDesignSettingsSource; until one is installed the
// defaults of the settings file apply.

#include <QString>
#include <cstdint>
#include <functional>

struct TDesignSettings {
    // PAGE
    double pageHeight = 10.5; // inches
    double pageWidth = 8.0;
    std::uint8_t orientation = 0;
    // CORDRAFT
    int gridSize = 10; // 1/10000 inch
    bool gridOn = true;
    bool snapOn = false;
    bool pageUnitsInchs = true;
    bool preview = true;
    bool allowUndo = true;
    // COMPILE
    bool unitInchs = true;
    double headerMargin = 0.25; // inches
    // HEADER + FOOTER
    bool continuous = false;
    bool report = false;
    std::uint8_t headerPage1 = 1;
    std::uint8_t headerPage2 = 1;
    std::uint8_t headerPageLast = 1;
    std::uint8_t footerPage1 = 1;
    std::uint8_t footerPage2 = 1;
    std::uint8_t footerPageLast = 1;
    // LAS IMPORT
    int lasImportDecimals = 2;
};

// The settings in force: from the installed source, else the stored values.
TDesignSettings CurrentDesignSettings();
// Installs the source the settings record provides (nullptr removes it).
void SetDesignSettingsSource(std::function<TDesignSettings()> source);
// The stored values used while no source is installed (tests change them).
TDesignSettings& StoredDesignSettings();
