/*
 * Writes bytes to a file in a temporary directory and reads a file back whole.
 */
#pragma once
// Files the .ldf tests write and read back.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ldftest {

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // A file that can't be opened reads as an empty array, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace ldftest
