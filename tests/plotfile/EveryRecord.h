#pragma once
// A plot file with one record of every type, each field written at the
// offset the record tables give it with a value of its own, and the
// "name=value" text a listing of that field must show.
#include "PlotFixture.h"

#include <QStringList>
#include <vector>

namespace plotfixture {

struct WrittenRecord {
    std::uint16_t type = 0;
    QStringList fields;   // "name=value" of every field
    QStringList items;    // the listed trailing items
};

struct EveryRecordFile {
    PlotFile file;
    std::vector<WrittenRecord> records; // after the version and dimensions records
};

EveryRecordFile MakeEveryRecordFile();

} // namespace plotfixture
