// Fuzz harness: the settings file, read as the programs read it at start-up.
#include "FuzzSupport.h"

#include "foundation/Settings.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = fuzz::WriteInput("Corvane.ini", data, size);
    gIniFile = std::make_unique<plat::IniFile>(file);
    LoadSettings();
    SaveSettings();
    CloseSettingsFile();
    return 0;
}
