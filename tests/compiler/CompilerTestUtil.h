#pragma once
// Helpers the compiler tests share.

#include "compiledlog/DeviceServices.h"
#include "compiledlog/RecordingDevice.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace compilertest {

// A recording device with a new file begun, pictures not embedded.
inline std::unique_ptr<TRecordingDevice> NewDevice(bool embedPictures = false)
{
    auto dev = std::make_unique<TRecordingDevice>();
    TDeviceSettings s = dev->settings();
    s.embedPictures = embedPictures;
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

// A data file with a section of every kind; `pictures` (a BITMAP: section,
// whose paths depend on the folder) goes after the orientation section.
inline QByteArray EverySectionData(const QByteArray& pictures = {})
{
    return "SETUP:\t0\t-100\t1\t2\t3\n"
           "EDIT-TEXT:\tBOREHOLE\nBH-7\n"
           "NOTE-TEXT:\tDRILLER\nTwo lines\nof notes^\n"
           "LITH:\tLITHOLOGY\n0\t-50\tsand^0/1/0\n-50\t-100\tshale\nGrey shale.^\nEND-DATA:\n"
           "INTERBED:\tLITHOLOGY\n-60\t-62\tlimestone\t\nEND-DATA:\n"
           "CURVE:\tGAMMA\n0\t10\n-100\t40\nEND-DATA:\n"
           "MULTICURVE:\n\"RESISTIVITY\" \"SP\"\n0\t5\t1\n-100\t50\t2\nEND-DATA:\n"
           "HISTOGRAM:\tRECOVERY\n0\t-50\t80\nEND-DATA:\n"
           "MULTIHISTOGRAM:\n\"RQD\" \"FRACTURES\"\n0\t-50\t60\t3\nEND-DATA:\n"
           "FILLBAR:\tFILL\n0\t-20\tclay\nEND-DATA:\n"
           "TEXT-COLUMN:\tCOMMENTS\n-10\tWater strike^\nEND-DATA:\n"
           "PERCENT:\tPERCENT\n\"sand\"\t\"clay\"\n0\t-50\t60\t40\nEND-DATA:\n"
           "SYMBOL-COLUMN:\tSAMPLES\n-12\t1\t0.15\nEND-DATA:\n"
           "VERT-TEXT:\tUNITS\n0\t-50\tGlacial deposits\nEND-DATA:\n"
           "HORZ-LINE:\tMARKERS\n-47.5\nEND-DATA:\n"
           "ORIENTATION:\tDEPTH\n0\t0\t90\n-100\t10\t85\nEND-DATA:\n" +
           pictures +
           "WELL-COLUMN:\tWELL\n0\t-40\t0.3\t0.2\tsteel\t0\tCasing\nEND-DATA:\n"
           "TADPOLE:\tDIPS\n-20\t45\t30\t255\t1\nEND-DATA:\n"
           "SCALE-TABLE\tSCALES\n0\t-50\t0\t100\nEND-DATA:\n"
           "END-LOG:\n";
}

} // namespace compilertest
