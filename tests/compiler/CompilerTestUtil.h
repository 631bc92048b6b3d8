#pragma once
// Helpers the compiler tests share.

#include "compiledlog/DeviceServices.h"
#include "compiledlog/RecordingDevice.h"

#include <memory>

namespace compilertest {

// A recording device with a new file begun, pictures not embedded.
inline std::unique_ptr<TRecordingDevice> NewDevice()
{
    auto dev = std::make_unique<TRecordingDevice>();
    TDeviceSettings s = dev->settings();
    s.embedPictures = false;
    SetDeviceSettingsProvider([s] { return s; });
    dev->NewFile();
    SetDeviceSettingsProvider(nullptr);
    return dev;
}

} // namespace compilertest
