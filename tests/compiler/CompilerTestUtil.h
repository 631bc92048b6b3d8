#pragma once
// Helpers the compiler tests share.

#include "compiledlog/DeviceServices.h"
#include "compiledlog/RecordingDevice.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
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

// A compiled log file played on a recording device that only records.
inline std::unique_ptr<TRecordingDevice> PlayFile(const QString& path)
{
    auto player = std::make_unique<TRecordingDevice>();
    player->forwardToBase = false;
    player->FileName = path;
    EXPECT_TRUE(player->loadFile()) << path.toStdString();
    player->PlayCommands();
    return player;
}

// The records a device wrote, saved at `path` and played back.
inline std::unique_ptr<TRecordingDevice> PlayStream(const TRecordingDevice& device, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(device.Stream());
    f.close();
    return PlayFile(path);
}

} // namespace compilertest
