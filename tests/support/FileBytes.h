#pragma once
// Whole files as bytes for tests that check what was written on disk.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);
// Writes the bytes, making the folder first; a file that cannot be opened
// fails the test.
void WriteBytes(const QString& path, const QByteArray& bytes);
// The file's inode number, 0 when there is no such file.
ino_t InodeOf(const QString& path);
// The first bytes of a PDF file and some of its binary body: a file of a
// kind no reader of the programs takes.
QByteArray PdfBytes();

} // namespace testsupport
