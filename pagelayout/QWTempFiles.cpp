/*
 * Hands out names in one temporary folder of the process and fills them with whole files, byte
 * ranges or second names of existing files. The folder path is shared state: it is set on first
 * use, and emptied by the clean-up so that the next request sets it up again. Finding a name does
 * not create the file, so a caller has to create it before asking for another with the same prefix
 * and extension.
 */
#include "pagelayout/QWTempFiles.h"

#include "platform/FileRead.h"
#include "platform/PictureFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {
// An empty string means that no folder has been set up yet.
QString& Folder()
{
    static QString folder;
    return folder;
}
} // namespace

void InitTempFolder()
{
    const QString folder = plat::ProcessTempFolder() + QStringLiteral("/Pagenfold14");
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("The folder cannot be created - Unable to find or create a temp directory \"%1\"")
                                     .arg(folder)
                                     .toStdString());
    // Stored only once the folder exists, and with the slash, so that names can be appended
    // directly.
    Folder() = folder + QLatin1Char('/');
}

QString TempFolder()
{
    // A folder removed from outside while the program runs is made again.
    if (Folder().isEmpty() || !QFileInfo::exists(Folder()))
        InitTempFolder();
    return Folder();
}

void DeleteTempFiles()
{
    if (Folder().isEmpty())
        return;
    QDir dir(Folder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    Folder().clear();
}

QString UniqueTempName(const QString& prefix, const QString& extension)
{
    const QString folder = TempFolder();
    QString name = folder + prefix + QStringLiteral("0000") + extension;
    // The names run from 0000 over 0001 up to FFFF; n = 26 gives 001A. Only the number is put in
    // upper case, while prefix and extension stay as passed.
    for (int n = 1; QFileInfo::exists(name); ++n) {
        if (n > 0xFFFF)
            throw std::runtime_error(QStringLiteral("No free temporary file name in \"%1\"").arg(folder).toStdString());
        name = folder + prefix + QStringLiteral("%1").arg(n, 4, 16, QLatin1Char('0')).toUpper() + extension;
    }
    return name;
}

QString CopyToTempFile(const QString& fileName, QString* error)
{
    const QString suffix = QFileInfo(fileName).suffix();
    const QString name = UniqueTempName(QStringLiteral("~QWK"), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    // QFileInfo::exists is false for a link whose target is gone, so such a leftover could still
    // occupy the name.
    QFile::remove(name);
    // Copied in blocks from a regular file only, at most the limit of a copy:
    // a device or a pipe named as a picture would be copied without end or
    // wait for a writer, and so would a file that reads on past its size. A
    // refused copy leaves nothing in the folder.
    QString why;
    if (!plat::CopyRegularFile(fileName, name, plat::kTempCopyRead, &why)) {
        if (error)
            *error = why;
        return {};
    }
    return name;
}

namespace {
// Counts only after a file is complete. CopyToTempFile does not add to it, and ShareTempFile does
// so only when it has to copy.
qint64 g_streamBytesWritten = 0;
} // namespace

QString SaveStreamToTempFile(const QByteArray& bytes, const QString& extension)
{
    const QString name = UniqueTempName(QStringLiteral("~QWK"), extension);
    if (!plat::WriteFileSafely(name, bytes))
        return QString();
    g_streamBytesWritten += bytes.size();
    return name;
}

QString SaveRangeToTempFile(const QByteArray& data, qsizetype at, qint64 size, const QString& extension)
{
    // Subtracting at avoids the overflow that at + size could cause. With 100 bytes and at = 90, a
    // size of 20 exceeds the 10 left and is refused.
    if (at < 0 || size < 0 || size > data.size() - at)
        return QString();
    const QString name = UniqueTempName(QStringLiteral("~QWK"), extension);
    plat::SafeFileWriter out(name);
    if (!out.open())
        return QString();
    constexpr qint64 kBlock = qint64(16) << 20;
    // A range of 40 MiB is written as 16, 16 and 8 MiB, and the source pages are let go after each
    // block.
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min(kBlock, size - done);
        if (!out.write(data.constData() + at + done, n))
            return QString();
        done += n;
        plat::LetGoOfPictureFilePages();
    }
    if (!out.commit())
        return QString();
    g_streamBytesWritten += size;
    return name;
}

QString CopyRangeToTempFile(const QString& fileName, qint64 at, qint64 size, const QString& extension)
{
    QFile in(fileName);
    // The order matters: size and seek are meaningful only after the file has been opened.
    if (at < 0 || size < 0 || !plat::OpenRegularFile(in) || in.size() - at < size || !in.seek(at))
        return QString();
    const QString name = UniqueTempName(QStringLiteral("~QWK"), extension);
    plat::SafeFileWriter out(name);
    if (!out.open())
        return QString();
    constexpr qint64 kBlock = qint64(4) << 20;
    // The buffer is no larger than the range needs, but at least one byte. For a size of 0 the
    // loop is skipped and an empty file results.
    QByteArray block(qsizetype(std::min(kBlock, std::max<qint64>(size, 1))), Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 got = in.read(block.data(), std::min<qint64>(block.size(), size - done));
        // A read of 0 bytes means the source ended early; without this check the loop would never
        // finish.
        if (got <= 0 || !out.write(block.constData(), got))
            return QString();
        done += got;
    }
    if (!out.commit())
        return QString();
    g_streamBytesWritten += size;
    return name;
}

QString ShareTempFile(const QString& fileName, const QString& prefix, const QString& extension, QString* error)
{
    const QString name = UniqueTempName(prefix, extension);
    // Only a regular file is shared: a link to anything else is refused
    // where it would be read, so it is copied (and refused) as before.
    struct stat st {};
    const QByteArray from = QFile::encodeName(fileName);
    // lstat looks at the name itself and does not follow a symbolic link. A hard link cannot cross
    // file systems, and in that case the copy below takes over.
    if (::lstat(from.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::link(from.constData(), QFile::encodeName(name).constData()) == 0)
        return name;
    QString why;
    if (!plat::CopyRegularFile(fileName, name, plat::kTempCopyRead, &why)) {
        if (error)
            *error = why;
        return {};
    }
    g_streamBytesWritten += QFileInfo(name).size();
    return name;
}

qint64 TempStreamBytesWritten() { return g_streamBytesWritten; }

} // namespace qw
