#pragma once
// Plot files (.gm6, older .pfw): a flat little-endian stream of records, each
// a type word, a length word, the payload and, for a few types, trailing
// items whose byte count is an int64 inside the payload.
//
// TQWMemoryStream is the named in-memory stream every plot-file buffer is
// built on; file_object holds a whole record file in one such stream. Every
// length and count taken from a file is checked against what is left before
// it is used: a damaged file raises EPlotFileError naming the file and the
// record, never reads past its buffer.
#include "platform/Bytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class MappedFile;
}

namespace pfw {

// A plot file that cannot be read as one: the message names the file and
// the record. Derived from the byte readers' error, so callers that refuse
// damaged binary files catch it too.
class EPlotFileError : public plat::FormatError {
public:
    using plat::FormatError::FormatError;
};

// The names of the memory streams alive in the process, each added when its
// stream is created and its first equal entry removed when it is destroyed.
QStringList& MemoryStreamRegistry();

// A growable byte stream with a read/write position and an owner name.
class TQWMemoryStream {
public:
    TQWMemoryStream(const QString& owner, const QString& purpose);
    virtual ~TQWMemoryStream();
    TQWMemoryStream(const TQWMemoryStream&) = delete;
    TQWMemoryStream& operator=(const TQWMemoryStream&) = delete;

    const QString& Name() const { return m_name; }
    std::int64_t Size() const { return m_data.size(); }
    std::int64_t Position() const { return m_pos; }
    // Positions beyond the end are held at the end.
    void Seek(std::int64_t pos);
    // Grows (with zeros) or shrinks; the position is held inside.
    void SetSize(std::int64_t size);
    // Reads up to count bytes; returns how many were read.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Writes at the position, growing the stream.
    void Write(const void* buffer, std::int64_t count);
    // The whole content.
    const QByteArray& Bytes() const { return m_data; }
    void SetBytes(QByteArray bytes);
    const char* Data() const { return m_data.constData(); }
    void Clear();

private:
    QString m_name;
    QByteArray m_data;
    std::int64_t m_pos = 0;
};

// The record file: the whole file as one stream, a loaded file mapped for
// reading (never read into memory whole: a plot file may hold a picture as
// large as the file) where the system maps it, else read. A reader never
// changes the bytes, so closing a played file writes nothing; a file being
// written is saved through a temporary file and a rename.
class file_object {
public:
    file_object();
    virtual ~file_object();
    file_object(const file_object&) = delete;
    file_object& operator=(const file_object&) = delete;

    std::int16_t LongSize = 4;
    std::int16_t DoubleSize = 8;
    std::int16_t WordSize = 2;
    QString FileName;
    bool IsOpen = false;
    TQWMemoryStream Stream{QStringLiteral("bin_file"), QStringLiteral("create")};

    virtual void NewFile();
    virtual void WriteWord(std::int16_t value);
    virtual std::int16_t ReadWord();
    virtual std::int32_t ReadLong();
    virtual void Skip(std::uint16_t count);
    // Loads FileName; throws EPlotFileError when it cannot be read.
    virtual void LoadFile();
    // The loaded file is mapped: the stream's bytes are its pages, which a
    // reader of a picture stored in it may let go as it passes them.
    bool StreamIsMapped() const;
    // Throws EPlotFileError naming the file when the mapped file was
    // shortened or rewritten on disk since it was loaded.
    void CheckFileUnchanged() const;
    // Closes the file; writes the stream to FileName only when it was
    // written to since it was loaded or begun (throws when that fails).
    virtual void SaveFile();

    void WriteRecord(std::int16_t type, const void* buffer, std::int32_t count);
    // Reads up to count bytes (fewer at the end of the stream); returns the
    // number read. The part not read keeps its previous content.
    std::int64_t ReadBlock(void* buffer, std::uint16_t count);
    void SeekTo(std::int64_t pos) { Stream.Seek(pos); }
    bool AtEnd() const { return Stream.Position() >= Stream.Size(); }
    std::int64_t Position() const { return Stream.Position(); }
    std::int64_t Size() const { return Stream.Size(); }
    bool Modified() const { return m_modified; }

protected:
    bool m_modified = false;

private:
    void dropMapping();
    std::unique_ptr<plat::MappedFile> m_mapped; // the loaded file, when mapped
};

// Record types.
enum TPlotRecordType : std::uint16_t {
    prVersion = 0,
    prDimensions = 11,
    prTriangle = 34,
    prQuad = 35,
    prPolygon = 36,
    prText = 37,
    prCircle = 38,
    prPatternLegend = 39,
    prAxis = 40,
    prSymbol = 41,
    prRaster = 42,
    prLine = 43,
    prPolyline = 44,
    prTextTable = 45,
    prGrid = 46,
    prTriangleMesh = 47,
    prColorLegend = 48,
    prRectangle = 49,
    prProjectDimensions = 50,
    prLayer = 400,
    prLimitedTriangleMesh = 500,
};

// What the record table says of a type: its name, payload size, and for
// types with trailing items the offset of the int64 byte count in the
// payload and the item size (1 for a picture's bytes).
struct TRecordKind {
    std::uint16_t Type = 0;
    const char* Name = "";
    int PayloadSize = 0;
    int CountOffset = -1;
    int ItemSize = 0;
};
// The kind of a type; nullptr for a type this program steps over.
const TRecordKind* RecordKind(std::uint16_t type);
// Every known type, in the order of the record table.
const std::vector<TRecordKind>& RecordKinds();

// The accepted version texts, each 8 characters with the NULs.
QByteArray CurrentVersion(); // "QW32F" and three NULs
bool IsAcceptedVersion(const QByteArray& eight);
// The version text of a file (8 characters); 8 NULs for an unreadable file
// or an unknown version.
QByteArray PlotFileVersion(const QString& fileName);
// The text shown for a version: the printable part of the 8 bytes.
QString VersionText(const QByteArray& eight);

} // namespace pfw
