#include "compiledlog/FileObject.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "foundation/Messages.h"
#include "platform/SafeFile.h"

struct file_object::Mapping {
    QFile file;
    uchar* data = nullptr;
    qint64 size = 0;
    QDateTime modified;
    QDateTime changed;
    std::int64_t released = 0; // bytes from the start let go so far
};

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
}

void file_object::NewFile()
{
    m_stream.clear();
    m_pos = 0;
    m_reader.reset();
    m_savePending = true;
}

plat::ByteReader& file_object::reader()
{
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
    plat::ByteReader r(m_stream.constData(), std::size_t(m_stream.size()), FileName);
    r.setRecord(m_record);
    if (m_pos <= m_stream.size())
        r.seek(std::size_t(m_pos));
    r.fail(why);
}

void file_object::writeBytes(const char* data, std::int64_t count)
{
    if (count <= 0) {
        m_savePending = true;
        return;
    }
    const std::int64_t end = m_pos + count;
    if (end > m_stream.size())
        m_stream.resize(qsizetype(end));
    std::memcpy(m_stream.data() + m_pos, data, std::size_t(count));
    m_pos = end;
    m_reader.reset();
    m_savePending = true;
}

void file_object::WriteWord(std::uint16_t value)
{
    const char b[2] = {char(value & 0xFF), char(value >> 8)};
    writeBytes(b, m_wordWidth);
}

void file_object::WriteRecord(std::uint16_t tag, const void* buffer, std::uint16_t count)
{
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

void file_object::ReadBlock(void* buffer, std::uint16_t count)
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
    auto& r = reader();
    r.requireCount(count, 1, "embedded data");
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

void file_object::ReleaseBefore(std::int64_t position)
{
    constexpr std::int64_t kStep = 16 << 20;
    if (!m_map || m_stream.constData() != reinterpret_cast<const char*>(m_map->data))
        return;
    const std::int64_t page = std::max<std::int64_t>(4096, sysconf(_SC_PAGESIZE));
    const std::int64_t upTo = std::min<std::int64_t>(position, m_map->size) / page * page;
    if (upTo - m_map->released < kStep)
        return;
    madvise(m_map->data + m_map->released, std::size_t(upTo - m_map->released), MADV_DONTNEED);
    m_map->released = upTo;
}

void file_object::replaceStream(QByteArray bytes, bool changed)
{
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
        m_map->file.fileName() == FileName) {
        const QFileInfo info(FileName);
        if (info.exists() && info.size() == m_map->size && info.lastModified() == m_map->modified &&
            info.metadataChangeTime() == m_map->changed) {
            m_pos = 0;
            m_reader.reset();
            m_map->released = 0;
            m_counter1 = 0;
            m_counter2 = 0;
            return true;
        }
    }
    auto map = std::make_unique<Mapping>();
    map->file.setFileName(FileName);
    if (!map->file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Cannot open file \"%1\": %2").arg(FileName, map->file.errorString()));
    map->size = map->file.size();
    map->modified = QFileInfo(map->file).lastModified();
    map->changed = QFileInfo(map->file).metadataChangeTime();
    if (map->size > 0 && map->file.isSequential() == false)
        map->data = map->file.map(0, map->size);
    if (map->data) {
        replaceStream(QByteArray::fromRawData(reinterpret_cast<const char*>(map->data), qsizetype(map->size)), false);
        m_map = std::move(map);
    } else {
        QByteArray bytes = map->file.readAll();
        if (map->file.error() != QFileDevice::NoError)
            throw FileAccessError(QStringLiteral("Cannot read file \"%1\": %2").arg(FileName, map->file.errorString()));
        replaceStream(std::move(bytes), false);
        m_map.reset();
    }
    m_counter1 = 0;
    m_counter2 = 0;
    return true;
}

void file_object::SaveIfChanged()
{
    if (!m_savePending)
        return;
    m_savePending = false;
    QString error;
    bool ok = false;
    try {
        ok = plat::WriteFileSafely(FileName, m_stream, &error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!ok) {
        if (error.isEmpty())
            error = QStringLiteral("Cannot write file \"%1\"").arg(FileName);
        ShowWarning(error + QStringLiteral(" - Unable to save file."));
    }
}
