/*
 * Maps a picture file for reading and keeps, for each thread, a chain of the pictures being read,
 * so that the row readers can drop pages without being handed the file. open() and openPart() put
 * a PictureFile at the head of the chain, linked to the one before it, and close() unlinks it
 * wherever it stands. LetGoOfPictureFilePages acts on the head alone. The chain is made of plain
 * pointers in thread-local storage, so a PictureFile must be closed on the thread that opened it.
 */
#include "platform/PictureFile.h"

#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/PictureCodecs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

thread_local PictureFile* t_reading = nullptr;
std::function<void(const QString&, const void*, qint64)> g_hook;

qint64 ModifiedNs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

} // namespace

MappedFile::~MappedFile() { close(); }

bool MappedFile::open(const QString& path, QString* error, qint64 maxBytes)
{
    close();
    const int fd = OpenRegularDescriptor(path, O_RDONLY, error);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("Unable to read file \"%1\"").arg(path);
        return false;
    }
    if (maxBytes >= 0 && qint64(st.st_size) > maxBytes) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("The file \"%1\" is too large (%2 bytes)").arg(path).arg(qint64(st.st_size));
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_size = qint64(st.st_size);
    m_modifiedNs = ModifiedNs(st);
    // An empty file opens successfully with nothing mapped and an empty byte array.
    if (m_size > 0) {
        if (!m_map.map(fd, m_size)) {
            // The members are already set, so close() also gives the descriptor back here.
            close();
            if (error)
                *error = QStringLiteral("Unable to read file \"%1\": the system refused to map it").arg(path);
            return false;
        }
        // The array borrows the mapping and copies nothing, so close() must drop it before
        // unmapping.
        m_bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(m_map.data()), qsizetype(m_size));
    }
    return true;
}

void MappedFile::close()
{
    if (m_fd < 0)
        return;
    m_bytes = QByteArray();
    m_map.unmap();
    ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

bool MappedFile::changed() const
{
    if (m_fd < 0)
        return false;
    if (m_map.readPastEnd())
        return true;
    struct stat st {};
    // A failing fstat counts as a change, and times are compared to the nanosecond.
    return ::fstat(m_fd, &st) != 0 || qint64(st.st_size) != m_size || ModifiedNs(st) != m_modifiedNs;
}

PictureFile::~PictureFile() { close(); }

bool PictureFile::open(const QString& path, QString* error, qint64 maxBytes)
{
    close();
    if (!m_file.open(path, error, maxBytes))
        return false;
    m_path = path;
    m_bytes = m_file.bytes();
    startReading();
    return true;
}

void PictureFile::openPart(const QByteArray& part, const QString& name)
{
    close();
    m_path = name;
    m_bytes = QByteArray::fromRawData(part.constData(), part.size());
    startReading();
}

void PictureFile::startReading()
{
    m_reading = true;
    m_outer = t_reading;
    t_reading = this;
}

void PictureFile::close()
{
    if (!m_reading)
        return;
    // Out of the files being read on this thread, wherever it is among them
    // (files are mostly closed in the order opened backwards, not always).
    if (t_reading == this) {
        t_reading = m_outer;
    } else {
        PictureFile* p = t_reading;
        // With A, B and C opened in that order, the chain runs C, B, A. Closing B stops at C and
        // links C straight to A, so no pointer to B is left.
        while (p && p->m_outer != this)
            p = p->m_outer;
        if (p)
            p->m_outer = m_outer;
    }
    m_outer = nullptr;
    m_reading = false;
    m_bytes = QByteArray();
    m_file.close();
}

void PictureFile::checkUnchanged() const
{
    if (g_hook && !m_bytes.isEmpty())
        g_hook(m_path, m_bytes.constData(), m_bytes.size());
    if (changed())
        FailPicture(m_path, QStringLiteral("The picture file changed on disk while it was read"));
}

void PictureFile::letGo() const
{
    if (m_bytes.isEmpty())
        return;
    if (g_hook)
        g_hook(m_path, m_bytes.constData(), m_bytes.size());
    ForgetMappedPages(m_bytes.constData(), m_bytes.constData() + m_bytes.size());
}

void LetGoOfPictureFilePages()
{
    if (t_reading)
        t_reading->letGo();
}

void SetPictureFileHookForTests(std::function<void(const QString& path, const void* begin, qint64 size)> hook)
{
    g_hook = std::move(hook);
}

} // namespace plat
