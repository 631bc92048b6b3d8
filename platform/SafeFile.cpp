#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace plat {

bool WriteFileSafely(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Unable to create file \"") + path + QStringLiteral("\": ") + f.errorString();
        return false;
    }
    if (f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Unable to write file \"") + path + QStringLiteral("\": ") + f.errorString();
        return false;
    }
    return true;
}

bool MakeBackup(const QString& path, const QString& backupPath, QString* error)
{
    if (!QFileInfo::exists(path))
        return true;
    QFile src(path);
    if (!src.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unable to read file \"") + path + QStringLiteral("\" for its backup");
        return false;
    }
    return WriteFileSafely(backupPath, src.readAll(), error);
}

QString ProcessTempFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-XXXXXX"));
    }
    return dir->path();
}

} // namespace plat
