#pragma once
// Safe writing: a file is written to a temporary file in the same folder and
// renamed over the old one when complete, so a failure midway leaves the old
// file whole.

#include <QByteArray>
#include <QString>

namespace plat {

bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error = nullptr);
// Copies path to backupPath (replacing an older backup) before the file is
// overwritten; a missing original is not an error.
bool MakeBackup(const QString& path, const QString& backupPath, QString* error = nullptr);
// The per-process temporary folder under the system temp folder; created on
// first use and removed when the process ends normally.
QString ProcessTempFolder();

} // namespace plat
