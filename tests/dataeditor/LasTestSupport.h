#pragma once
// The LAS reader's header pass with all its results in one value, for tests.

#include <QString>
#include <QStringList>

#include "dataeditor/LasReader.h"

struct LasHeader {
    bool ok = false;
    QString version;
    QStringList curves, parameters, well;
    double start = 0, stop = 0;
    int depthUnit = -1;
    bool wrap = false;
};

inline LasHeader ReadLasHeader(TLASReader& r, const QString& file)
{
    LasHeader h;
    h.ok = r.ReadHeader(file, h.version, h.curves, h.parameters, h.well, h.stop, h.start, h.depthUnit, h.wrap);
    return h;
}
