#pragma once
// The record file under every compiled log: the whole file as a byte stream,
// read and written as tagged records (uint16 tag, uint16 payload length,
// payload; little-endian, no padding). A loaded file is mapped, not copied,
// and stays mapped while it is unchanged on disk, so loading it again for
// the next page costs nothing; where a file cannot be mapped it is read.
//
// The memory image is written back to FileName only when it changed: NewFile
// and every write mark it; loading clears the mark, so opening or playing a log
// never rewrites the user's file.
//
// Every read is bounded: a read past the end of the stream throws
// plat::FormatError naming the file and the record being read (see
// setRecordContext).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/Bytes.h"

// A file that cannot be opened or read.
class FileAccessError : public std::runtime_error {
public:
    explicit FileAccessError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class file_object {
public:
    file_object();
    virtual ~file_object();
    file_object(const file_object&) = delete;
    file_object& operator=(const file_object&) = delete;

    // The file that loadFile reads and SaveIfChanged writes.
    QString FileName;

    // Empties the stream (size 0, position 0) and marks it to be written.
    virtual void NewFile();
    // Writes the low two bytes of the value.
    virtual void WriteWord(std::uint16_t value);
    // Reads count bytes into target (resized to count).
    void ReadToHandle(QByteArray& target, std::int32_t count);
    virtual std::uint16_t ReadWord();
    virtual std::int32_t ReadLong();
    // Moves the position count bytes forward.
    virtual void Skip(std::uint16_t count);
    // Replaces the stream with the whole file FileName, position 0. Throws
    // FileAccessError when the file cannot be read. The object's own
    // override checks the content and reports whether it was accepted.
    virtual bool loadFile();
    // Writes the whole stream to FileName when it changed since it was
    // loaded or started. True when nothing needed writing or the file was
    // written; false when the write failed, with the reason (naming the
    // file) in `error` when given, else shown as a warning. The mark is
    // cleared either way; a failed write leaves the older file whole.
    virtual bool SaveIfChanged(QString* error = nullptr);

    // The only way records are written: tag, count, then count bytes.
    void WriteRecord(std::uint16_t tag, const void* buffer, std::uint16_t count);
    // Writes raw bytes at the position (bulk data behind a record).
    void AppendStream(const QByteArray& bytes);
    // Reads count raw bytes; a negative count or one past the end throws.
    QByteArray ReadStream(std::int64_t count);
    // The same without a copy where the stream is the mapped file: the
    // bytes are then a view of the mapping, valid while the file stays
    // loaded, and `mapped` is set (a large picture stored in the log is read
    // from the file's pages, which its reader lets go as it passes them).
    QByteArray ReadStreamInPlace(std::int64_t count, bool& mapped);
    // Reads count bytes into buffer (a fixed payload).
    void ReadBlock(void* buffer, std::uint16_t count)
    {
        if (m_base == 0 && m_pos >= 0 && m_pos + count <= std::int64_t(m_stream.size())) {
            std::memcpy(buffer, m_stream.constData() + m_pos, count);
            m_pos += count;
            return;
        }
        readBlockChecked(buffer, count);
    }
    // The `count` bytes at the position where the stream holds them in
    // memory, or null (fewer left, or a spooled stream); nothing moves.
    const char* PeekInPlace(std::int64_t count) const
    {
        if (m_base == 0 && m_pos >= 0 && count <= std::int64_t(m_stream.size()) - m_pos)
            return m_stream.constData() + m_pos;
        return nullptr;
    }
    // Moves past bytes that PeekInPlace has just shown.
    void SkipPeeked(std::int64_t count) { m_pos += count; }
    // The two words that start a record: its tag and its payload's count
    // (read as two ReadWord calls read them).
    void ReadRecordHead(std::uint16_t& tag, std::uint16_t& count)
    {
        if (m_base == 0 && m_pos >= 0 && m_pos + 4 <= std::int64_t(m_stream.size())) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(m_stream.constData() + m_pos);
            tag = std::uint16_t(b[0] | (b[1] << 8));
            count = std::uint16_t(b[2] | (b[3] << 8));
            m_pos += 4;
            return;
        }
        tag = ReadWord();
        count = ReadWord();
    }
    // Moves forward count bytes (counts wider than a payload).
    void SkipBytes(std::int64_t count);
    void SeekTo(std::int64_t position);
    bool AtEnd() const { return m_pos >= Size(); }
    std::int64_t Position() const { return m_pos; }
    std::int64_t Size() const { return m_base + std::int64_t(m_stream.size()); }
    // True when SaveIfChanged would write.
    bool SavePending() const { return m_savePending; }
    // Changes whenever the stream's content may have changed (written,
    // emptied, or replaced by a load); a reload of the unchanged mapped file
    // keeps it. What is derived from the content is valid while it stays.
    std::uint64_t StreamGeneration() const { return m_generation; }
    // The memory image (a spooled stream is brought back into memory).
    const QByteArray& Stream() const
    {
        unspool();
        return m_stream;
    }
    // Spooling: while writing, all but the last few megabytes of a new
    // stream go to a temporary file beside FileName, which SaveIfChanged
    // renames over FileName; a compile then holds no more than a block of
    // its log. Reading the stream brings it back into memory first.
    void SetSpooling(bool on) { m_spoolWanted = on; }
    // The first `count` bytes of the stream (fewer when it is shorter).
    QByteArray HeadBytes(int count) const;

    // A mapped file's pages before `position` may be let go from memory (a
    // later read maps them in again): a walk through a large log holds only
    // the part it is at. Called as the walk moves on; no effect otherwise.
    void ReleaseBefore(std::int64_t position)
    {
        if (position >= m_releaseAt)
            releaseMapped(position);
    }

    // Throws FileAccessError naming the file when the file behind a mapped
    // stream was shortened or rewritten since it was mapped (the bytes past
    // a new end read as zeros): what was read from it cannot be trusted.
    // Nothing happens for a stream that is not a mapped file.
    void CheckFileUnchanged() const;
    // The program itself has just rewritten FileName through the safe
    // writer (the same records, a field of the header changed): the file as
    // it is now is this object's own, so the stream is loaded from it again
    // and it is not taken for a file another program changed. Throws
    // FileAccessError when the new file cannot be read.
    void AdoptRewrittenFile();

    // Names the record in read errors ("" for none).
    void setRecordContext(const QString& record);
    // Throws plat::FormatError naming the file and the current record.
    [[noreturn]] void failRead(const QString& why) const;

protected:
    // Replaces the stream (position 0); marks it changed when `changed`.
    void replaceStream(QByteArray bytes, bool changed);
    void markChanged() { m_savePending = true; }
    void clearChanged() { m_savePending = false; }

    std::int16_t m_longWidth = 4;
    std::int16_t m_realWidth = 8;
    std::uint16_t m_wordWidth = 2;
    std::int32_t m_counter1 = 0;
    std::int32_t m_counter2 = 0;

private:
    plat::ByteReader& reader();
    void readBlockChecked(void* buffer, std::uint16_t count);
    void writeBytes(const char* data, std::int64_t count);
    // Room for `count` bytes at the position, in the memory image (the
    // position is not in the spool file), the stream grown to hold them;
    // then the position moved past the bytes written there.
    char* roomAtPosition(std::int64_t count);
    // Whether `data` points into the stream's memory image.
    bool inImage(const void* data) const;
    void wroteAtPosition(std::int64_t count);

    mutable QByteArray m_stream;
    std::uint64_t m_generation = 0;
    std::int64_t m_pos = 0;
    bool m_savePending = false;
    QString m_record;
    mutable std::optional<plat::ByteReader> m_reader;
    // Moves the memory image to the spool file; brings it back.
    void spill();
    bool commitSpool(QString& error);
    void releaseMapped(std::int64_t position);
    std::int64_t m_releaseAt = std::int64_t(1) << 62; // ReleaseBefore looks from here
    void unspool() const;
    void dropSpool() const;
    bool m_spoolWanted = false;
    mutable std::int64_t m_base = 0; // stream bytes before this are in the spool file
    struct Spool;
    mutable std::unique_ptr<Spool> m_spool;
    // The mapped file behind m_stream, and what it was when mapped.
    struct Mapping;
    std::unique_ptr<Mapping> m_map;
};
