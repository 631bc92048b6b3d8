#pragma once
// The settings a compile reads (depth sign, swapped intervals, text
// terminator, files). They come from the program settings record; tests and
// batch runs may override them for one run.

#include <QString>
#include <optional>

struct TCompileSettings {
    bool positiveDepth = false;   // COMPILE "Positive Depth"
    bool ignoreSwapped = false;   // COMPILE "Ignore Swapped Depth"
    QString textTerminator = QStringLiteral("^"); // LOGEDIT "Text Terminator"
    QString keyFile;              // FILES "Key Words"
    QString designFile;           // FILES "Format"
    double scale = 100.0;         // COMPILE "Scale"
    int depthSign() const { return positiveDepth ? -1 : 1; }
};

// The current values: the override when one is set, else the settings record.
TCompileSettings CurrentCompileSettings();
void SetCompileSettingsOverride(std::optional<TCompileSettings> s);
