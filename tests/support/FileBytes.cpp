/*
 * Moves whole files between disk and memory in a single call, builds a fixed sample in memory and
 * looks up inode numbers; the functions share no state.
 */
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace testsupport {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion returns from this function only, so the caller runs on without the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray PdfBytes()
{
    QByteArray b("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    // The zeros come from the counted constructor because appending a literal would stop at its
    // first zero.
    b += QByteArray("stream\n") + QByteArray::fromHex("789c0300000000010000ff00fe") + QByteArray(40, '\0');
    b += "\nendstream\n%%EOF\n";
    return b;
}

ino_t InodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace testsupport
