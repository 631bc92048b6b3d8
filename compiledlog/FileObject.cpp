#include "compiledlog/FileObject.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "foundation/Messages.h"
#include "platform/FileRead.h"
#include "platform/GuardedMapping.h"
#include "platform/SafeFile.h"

struct file_object::Mapping {
    QFile file;
    QString name; // the file's name (the opened QFile does not keep it)
    // Guarded: a log that another program shortens while it is read gives
    // zeros past its new end and a message, not SIGBUS.
    plat::GuardedMapping guard;
    uchar* data = nullptr;
    qint64 size = 0;
    QDateTime modified;
    QDateTime changed;
    std::int64_t released = 0; // bytes from the start let go so far
    std::int64_t touched = 0;  // bytes from the start mapped in ahead of the walk
};

namespace {
// A walk through a mapped log lets go of the pages behind it, and has those
// ahead of it mapped in, a step at a time.
constexpr std::int64_t kMappedStep = 2 << 20;

// The pages of the step after the one at `position` are mapped in, once.
void TouchAhead(plat::GuardedMapping& guard, std::int64_t& touched, std::int64_t position)
{
    const std::int64_t to = position + 2 * kMappedStep;
    if (touched >= to)
        return;
    const std::int64_t from = std::max(touched, position);
    guard.touchAhead(from, to - from);
    touched = to;
}
} // namespace

// The spool: a temporary file in the log's folder holding the stream's
// first m_base bytes.
struct file_object::Spool {
    std::unique_ptr<QFile> file; // the temporary file; the log once committed
    bool committed = false;
    QString error; // a failed write; the spool then stops growing
};

namespace {
constexpr std::int64_t kSpoolChunk = 1 << 20;
}

file_object::file_object() = default;

file_object::~file_object()
{
    // An image that was never bound to a file has nowhere to go.
    if (m_savePending && !FileName.isEmpty()) {
        try {
            SaveIfChanged();
        } catch (...) {
        }
    }
    m_stream = QByteArray();
    m_reader.reset();
    dropSpool();
}

void file_object::dropSpool() const
{
    m_spool.reset(); // the temporary file is removed with it
    m_base = 0;
}

void file_object::spill()
{
    if (m_spool && (!m_spool->error.isEmpty() || m_spool->committed))
        return;
    if (!m_spool) {
        m_spool = std::make_unique<Spool>();
        // Beside the file the name leads to (a link's target, which may be
        // on another file system), after the writer's checks of that file.
        QString target, why;
        if (!plat::CheckWritableTarget(FileName, &target, &why)) {
            m_spool->error = why;
            return;
        }
        auto temp = std::make_unique<QTemporaryFile>(target + QStringLiteral(".XXXXXX"));
        const bool opened = temp->open();
        m_spool->file = std::move(temp);
        if (!opened) {
            m_spool->error = m_spool->file->errorString();
            return;
        }
    }
    QFile& f = *m_spool->file;
    if (!f.seek(m_base) || f.write(m_stream) != m_stream.size()) {
        m_spool->error = f.errorString();
        // What was spooled is brought back; the rest stays in memory.
        m_spool->error.prepend(QStringLiteral("spool: "));
        const QString keep = m_spool->error;
        unspool();
        m_spool = std::make_unique<Spool>();
        m_spool->error = keep;
        return;
    }
    m_base += m_stream.size();
    m_stream.resize(0);
    m_reader.reset();
}

void file_object::unspool() const
{
    if (m_base == 0)
        return;
    QFile& f = *m_spool->file;
    QByteArray whole;
    if (f.flush() && f.seek(0))
        whole = f.read(m_base);
    if (whole.size() != m_base)
        throw FileAccessError(QStringLiteral("Cannot read back the temporary file of \"%1\": %2")
                                  .arg(FileName, f.errorString()));
    whole.append(m_stream);
    m_stream = std::move(whole);
    m_reader.reset();
    const QString error = m_spool->error;
    dropSpool();
    if (!error.isEmpty()) {
        m_spool = std::make_unique<Spool>();
        m_spool->error = error;
    }
}

QByteArray file_object::HeadBytes(int count) const
{
    if (m_base == 0)
        return m_stream.left(count);
    QFile& f = *m_spool->file;
    QByteArray head;
    if (f.flush() && f.seek(0))
        head = f.read(std::min<std::int64_t>(count, m_base));
    if (head.size() < count)
        head.append(m_stream.left(count - head.size()));
    return head;
}

void file_object::NewFile()
{
    ++m_generation;
    dropSpool();
    m_stream.clear();
    m_pos = 0;
    m_reader.reset();
    m_savePending = true;
}

plat::ByteReader& file_object::reader()
{
    unspool();
    if (!m_reader) {
        m_reader.emplace(m_stream.constData(), std::size_t(m_stream.size()), FileName);
        m_reader->setRecord(m_record);
    }
    m_reader->seek(std::size_t(m_pos));
    return *m_reader;
}

void file_object::setRecordContext(const QString& record)
{
    m_record = record;
    if (m_reader)
        m_reader->setRecord(m_record);
}

void file_object::failRead(const QString& why) const
{
    unspool();
    plat::ByteReader r(m_stream.constData(), std::size_t(m_stream.size()), FileName);
    r.setRecord(m_record);
    if (m_pos <= m_stream.size())
        r.seek(std::size_t(m_pos));
    r.fail(why);
}

bool file_object::inImage(const void* data) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const auto image = reinterpret_cast<std::uintptr_t>(m_stream.constData());
    return at >= image && at < image + std::uintptr_t(std::max<qsizetype>(m_stream.capacity(), m_stream.size()));
}

void file_object::writeBytes(const char* data, std::int64_t count)
{
    if (count > 0 && inImage(data)) {
        // Bytes taken from the stream itself: copied first, as growing the
        // stream may move them.
        const QByteArray copy(data, qsizetype(count));
        writeBytes(copy.constData(), count);
        return;
    }
    ++m_generation;
    if (count <= 0) {
        m_savePending = true;
        return;
    }
    if (m_pos < m_base && m_spool->committed)
        unspool(); // a log already saved is changed in memory
    if (m_pos < m_base) {
        // A patch of spooled bytes (the header) goes to the spool file.
        const std::int64_t n = std::min(count, m_base - m_pos);
        QFile& f = *m_spool->file;
        if (!f.seek(m_pos) || f.write(data, n) != n)
            m_spool->error = f.errorString();
        data += n;
        count -= n;
        m_pos += n;
        m_savePending = true;
        if (count == 0)
            return;
    }
    std::memcpy(roomAtPosition(count), data, std::size_t(count));
    wroteAtPosition(count);
}

char* file_object::roomAtPosition(std::int64_t count)
{
    const std::int64_t end = m_pos - m_base + count;
    if (end > m_stream.size()) {
        // A spooled stream holds a block at most: its room is taken once.
        if (m_spoolWanted && end > m_stream.capacity() && end < kSpoolChunk)
            m_stream.reserve(qsizetype(kSpoolChunk + (64 << 10)));
        m_stream.resize(qsizetype(end));
    }
    return m_stream.data() + (m_pos - m_base);
}

void file_object::wroteAtPosition(std::int64_t count)
{
    m_pos += count;
    m_reader.reset();
    m_savePending = true;
    if (m_spoolWanted && m_stream.size() >= kSpoolChunk && m_pos == Size())
        spill();
}

void file_object::WriteWord(std::uint16_t value)
{
    const char b[2] = {char(value & 0xFF), char(value >> 8)};
    writeBytes(b, m_wordWidth);
}

namespace {
// A record as the stream holds it: its tag and its count, low byte first,
// then its payload.
void putRecord(char* to, std::uint16_t tag, const void* payload, std::uint16_t count)
{
    to[0] = char(tag & 0xFF);
    to[1] = char(tag >> 8);
    to[2] = char(count & 0xFF);
    to[3] = char(count >> 8);
    if (count > 0)
        std::memcpy(to + 4, payload, count);
}
} // namespace

void file_object::WriteRecord(std::uint16_t tag, const void* buffer, std::uint16_t count)
{
    // A record of fixed payload goes into the stream in one write: its tag,
    // its count and its payload.
    constexpr std::uint16_t kOneWrite = 600;
    if (count > 0 && inImage(buffer)) {
        // A payload taken from the stream itself: copied first, as growing
        // the stream may move it.
        const QByteArray copy(static_cast<const char*>(buffer), count);
        WriteRecord(tag, copy.constData(), count);
        return;
    }
    if (m_wordWidth == 2 && m_pos >= m_base) {
        // In the memory image: written where it goes, without a copy between.
        ++m_generation;
        putRecord(roomAtPosition(4 + count), tag, buffer, count);
        wroteAtPosition(4 + count);
        return;
    }
    if (count <= kOneWrite && m_wordWidth == 2) {
        char b[4 + kOneWrite];
        putRecord(b, tag, buffer, count);
        writeBytes(b, 4 + count);
        return;
    }
    WriteWord(tag);
    WriteWord(count);
    writeBytes(static_cast<const char*>(buffer), count);
}

void file_object::AppendStream(const QByteArray& bytes)
{
    writeBytes(bytes.constData(), bytes.size());
}

std::uint16_t file_object::ReadWord()
{
    // In the stream with room to spare: read in place (the checked reader
    // below gives the error otherwise).
    if (m_base == 0 && m_pos >= 0 && m_pos + 2 <= std::int64_t(m_stream.size())) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(m_stream.constData() + m_pos);
        m_pos += 2;
        return std::uint16_t(b[0] | (b[1] << 8));
    }
    auto& r = reader();
    std::uint16_t v = r.u16();
    m_pos = std::int64_t(r.pos());
    return v;
}

std::int32_t file_object::ReadLong()
{
    auto& r = reader();
    std::int32_t v = r.i32();
    m_pos = std::int64_t(r.pos());
    return v;
}

void file_object::readBlockChecked(void* buffer, std::uint16_t count)
{
    auto& r = reader();
    r.require(count, "payload");
    std::memcpy(buffer, m_stream.constData() + m_pos, count);
    m_pos += count;
}

void file_object::ReadToHandle(QByteArray& target, std::int32_t count)
{
    target = ReadStream(count);
}

QByteArray file_object::ReadStream(std::int64_t count)
{
    bool mapped = false;
    const QByteArray bytes = ReadStreamInPlace(count, mapped);
    return mapped ? QByteArray(bytes.constData(), bytes.size()) : bytes;
}

QByteArray file_object::ReadStreamInPlace(std::int64_t count, bool& mapped)
{
    mapped = false;
    auto& r = reader();
    r.requireCount(count, 1, "embedded data");
    if (m_map && m_base == 0 && m_stream.constData() == reinterpret_cast<const char*>(m_map->data)) {
        mapped = true;
        QByteArray view = QByteArray::fromRawData(m_stream.constData() + m_pos, qsizetype(count));
        m_pos += count;
        return view;
    }
    QByteArray out(m_stream.constData() + m_pos, qsizetype(count));
    m_pos += count;
    return out;
}

void file_object::Skip(std::uint16_t count)
{
    SkipBytes(count);
}

void file_object::SkipBytes(std::int64_t count)
{
    auto& r = reader();
    r.requireCount(count, 1, "record");
    m_pos += count;
}

void file_object::SeekTo(std::int64_t position)
{
    if (position < 0)
        position = 0;
    m_pos = position;
}

void file_object::releaseMapped(std::int64_t position)
{
    constexpr std::int64_t kStep = kMappedStep;
    m_releaseAt = std::int64_t(1) << 62;
    if (!m_map || m_stream.constData() != reinterpret_cast<const char*>(m_map->data))
        return;
    static const std::int64_t page = std::max<std::int64_t>(4096, sysconf(_SC_PAGESIZE));
    const std::int64_t upTo = std::min<std::int64_t>(position, m_map->size) / page * page;
    if (upTo - m_map->released >= kStep) {
        madvise(m_map->data + m_map->released, std::size_t(upTo - m_map->released), MADV_DONTNEED);
        m_map->released = upTo;
    }
    TouchAhead(m_map->guard, m_map->touched, position);
    m_releaseAt = m_map->released + kStep;
}

void file_object::replaceStream(QByteArray bytes, bool changed)
{
    ++m_generation;
    dropSpool();
    m_reader.reset();
    m_stream = std::move(bytes);
    m_pos = 0;
    m_savePending = changed;
    // A mapping the stream no longer shows is let go.
    if (m_map && m_stream.constData() != reinterpret_cast<const char*>(m_map->data))
        m_map.reset();
}

bool file_object::loadFile()
{
    // The same file, unchanged since it was mapped and not written since:
    // the stream is already its content.
    if (m_map && !m_savePending && m_stream.constData() == reinterpret_cast<const char*>(m_map->data) &&
        m_map->name == FileName) {
        const QFileInfo info(FileName);
        if (info.exists() && info.size() == m_map->size && info.lastModified() == m_map->modified &&
            info.metadataChangeTime() == m_map->changed) {
            m_pos = 0;
            m_reader.reset();
            m_map->released = 0;
            m_map->touched = 0;
            TouchAhead(m_map->guard, m_map->touched, 0);
            m_releaseAt = kMappedStep;
            m_counter1 = 0;
            m_counter2 = 0;
            return true;
        }
        // Another program replaced or rewrote the log this object has shown:
        // its pages were counted and laid out from the log as it was, so the
        // new one is not drawn under them.
        throw FileAccessError(QStringLiteral("The compiled log \"%1\" was replaced or changed on disk by another "
                                             "program since it was opened; it is not drawn from the new file. "
                                             "Open the log again.")
                                  .arg(FileName));
    }
    auto map = std::make_unique<Mapping>();
    map->file.setFileName(FileName);
    map->name = FileName;
    if (QString why; !plat::OpenRegularFile(map->file, &why))
        throw FileAccessError(why);
    map->size = map->file.size();
    if (map->size > plat::kCompiledLogRead.bytes)
        throw FileAccessError(plat::LargerThanReadLimit(FileName, plat::kCompiledLogRead));
    const QFileInfo info(map->name);
    map->modified = info.lastModified();
    map->changed = info.metadataChangeTime();
    if (map->size > 0 && map->file.isSequential() == false && map->guard.map(map->file.handle(), map->size))
        map->data = const_cast<uchar*>(map->guard.data());
    if (map->data) {
        replaceStream(QByteArray::fromRawData(reinterpret_cast<const char*>(map->data), qsizetype(map->size)), false);
        m_map = std::move(map);
        TouchAhead(m_map->guard, m_map->touched, 0);
        m_releaseAt = kMappedStep;
    } else {
        QByteArray bytes;
        if (QString why; !plat::ReadOpenedFile(map->file, FileName, bytes, plat::kCompiledLogRead, &why))
            throw FileAccessError(map->file.error() == QFileDevice::NoError
                                      ? why
                                      : QStringLiteral("Cannot read file \"%1\": %2").arg(FileName, map->file.errorString()));
        replaceStream(std::move(bytes), false);
        m_map.reset();
    }
    m_counter1 = 0;
    m_counter2 = 0;
    return true;
}

void file_object::AdoptRewrittenFile()
{
    if (m_savePending)
        return; // the memory image is newer than any file: it stays
    replaceStream(QByteArray(), false);
    m_map.reset();
    file_object::loadFile();
}

void file_object::CheckFileUnchanged() const
{
    if (!m_map || m_stream.constData() != reinterpret_cast<const char*>(m_map->data))
        return;
    bool changed = m_map->guard.readPastEnd();
    if (!changed) {
        const QFileInfo info(m_map->name);
        changed = !info.exists() || info.size() != m_map->size || info.lastModified() != m_map->modified ||
                  info.metadataChangeTime() != m_map->changed;
    }
    if (changed)
        throw FileAccessError(QStringLiteral("The compiled log \"%1\" changed on disk while it was read (another "
                                             "program shortened or rewrote it); what was drawn from it may be "
                                             "incomplete. Open the log again.")
                                  .arg(FileName));
}

bool file_object::commitSpool(QString& error)
{
    // The spool file gets the rest of the stream and takes the log's place
    // in one rename, with the permissions the log had (or a new file's).
    QFile& f = *m_spool->file;
    if (m_spool->committed)
        return false;
    if (m_spool->error.isEmpty() && (!f.seek(m_base) || f.write(m_stream) != m_stream.size() || !f.flush()))
        m_spool->error = f.errorString();
    if (!m_spool->error.isEmpty()) {
        error = QStringLiteral("Cannot write file \"%1\": %2").arg(FileName, m_spool->error);
        return false;
    }
    // The spool is synced, its size checked and given the log's permissions
    // (or a new document's) before it replaces the log.
    const QString temp = f.fileName();
    const qint64 size = m_base + m_stream.size();
    static_cast<QTemporaryFile&>(f).setAutoRemove(false);
    f.close();
    QString why;
    if (!plat::ReplaceWithWrittenFile(temp, FileName, size, &why)) {
        error = why;
        ++m_generation;
        m_stream.clear();
        dropSpool();
        return false;
    }
    // The log is on disk; its spooled part is read back from there when
    // the stream is read.
    auto done = std::make_unique<QFile>(FileName);
    if (QString why; !plat::OpenRegularFile(*done, &why)) {
        error = QStringLiteral("Cannot read back file \"%1\": %2").arg(FileName, why);
        return false;
    }
    m_spool->file = std::move(done);
    m_spool->committed = true;
    return true;
}

bool file_object::SaveIfChanged(QString* failure)
{
    if (!m_savePending)
        return true;
    m_savePending = false;
    QString error;
    bool ok = false;
    try {
        if (m_base > 0)
            ok = commitSpool(error);
        else
            ok = plat::WriteFileSafely(FileName, m_stream, &error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!ok) {
        if (error.isEmpty())
            error = QStringLiteral("Cannot write file \"%1\"").arg(FileName);
        if (!error.contains(FileName))
            error = QStringLiteral("\"%1\": ").arg(FileName) + error;
        if (failure)
            *failure = error + QStringLiteral(" - Unable to save file.");
        else
            ShowWarning(error + QStringLiteral(" - Unable to save file."));
        return false;
    }
    return true;
}
