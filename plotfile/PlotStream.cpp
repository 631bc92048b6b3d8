/*
 * Holds a plot file in memory as one byte stream and gives typed, little-endian access to it.
 * LoadFile puts the mapped or read bytes into Stream, NewFile starts an empty one, and the word,
 * long and block methods all move Stream's single position. m_modified decides whether SaveFile
 * writes anything, and dropMapping keeps the stream from showing pages that are gone. The second
 * half is the record table and the version texts, which readers use to interpret the bytes.
 */
#include "plotfile/PlotStream.h"

#include "platform/FileRead.h"
#include "platform/PictureFile.h"
#include "platform/ReadLimits.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

namespace pfw {

QStringList& MemoryStreamRegistry()
{
    static QStringList registry;
    return registry;
}

TQWMemoryStream::TQWMemoryStream(const QString& owner, const QString& purpose)
    : m_name(owner + QLatin1Char(':') + purpose)
{
    // The two parts join with a colon, so the stream of a file_object is listed as
    // bin_file:create.
    MemoryStreamRegistry().append(m_name);
}

// Names repeat when several files are open. Removing one equal entry per stream keeps the number
// of entries right: of two bin_file:create entries, one stays when the first stream goes.
TQWMemoryStream::~TQWMemoryStream() { MemoryStreamRegistry().removeOne(m_name); }

void TQWMemoryStream::Seek(std::int64_t pos) { m_pos = std::clamp<std::int64_t>(pos, 0, m_data.size()); }

void TQWMemoryStream::SetSize(std::int64_t size)
{
    if (size < 0)
        size = 0;
    m_data.resize(qsizetype(size), '\0');
    // Shrinking below the position pulls it back: at position 25, SetSize(10) leaves it at 10.
    m_pos = std::min<std::int64_t>(m_pos, size);
}

std::int64_t TQWMemoryStream::Read(void* buffer, std::int64_t count)
{
    // Near the end the read is cut short: at position 90 of 100 bytes, a count of 20 gives 10. A
    // negative count gives 0 and moves nothing.
    const std::int64_t n = std::clamp<std::int64_t>(m_data.size() - m_pos, 0, std::max<std::int64_t>(count, 0));
    if (n > 0)
        std::memcpy(buffer, m_data.constData() + m_pos, std::size_t(n));
    m_pos += n;
    return n;
}

void TQWMemoryStream::Write(const void* buffer, std::int64_t count)
{
    if (count <= 0)
        return;
    // Writing inside the stream overwrites and grows it only by what passes the end: 4 bytes at
    // position 6 of 8 give a size of 10. The resize may move the storage, so buffer must not point
    // into this stream.
    if (m_pos + count > m_data.size())
        m_data.resize(qsizetype(m_pos + count));
    std::memcpy(m_data.data() + m_pos, buffer, std::size_t(count));
    m_pos += count;
}

void TQWMemoryStream::SetBytes(QByteArray bytes)
{
    m_data = std::move(bytes);
    m_pos = 0;
}

void TQWMemoryStream::Clear()
{
    m_data.clear();
    m_pos = 0;
}

file_object::file_object() = default;

file_object::~file_object()
{
    // Virtual calls in a destructor do not reach a derived class, so this runs file_object's own
    // SaveFile. A file already closed by SaveFile is not written again here.
    if (IsOpen) {
        try {
            SaveFile();
        } catch (...) {
            // A destructor cannot report; the writer saw the error at Finish.
        }
    }
    dropMapping();
}

void file_object::NewFile()
{
    dropMapping();
    Stream.Clear();
    IsOpen = true;
    // Set from the start, so a new file is written by SaveFile even when no record was added.
    m_modified = true;
}

void file_object::WriteWord(std::int16_t value)
{
    // The conversion to unsigned comes first, so the shift works on plain bits: 400 is 0x0190 and
    // is stored as 0x90, 0x01.
    const std::uint8_t b[2] = {std::uint8_t(std::uint16_t(value) & 0xFF), std::uint8_t(std::uint16_t(value) >> 8)};
    Stream.Write(b, WordSize);
    m_modified = true;
}

std::int16_t file_object::ReadWord()
{
    // Bytes that are not there read as zero: with the single byte 0x0B left the result is 11, and
    // at the end it is 0. A caller must use AtEnd to tell a stored 0 from the end.
    std::uint8_t b[2] = {0, 0};
    Stream.Read(b, 2);
    return std::int16_t(std::uint16_t(b[0] | (b[1] << 8)));
}

std::int32_t file_object::ReadLong()
{
    std::uint8_t b[4] = {0, 0, 0, 0};
    Stream.Read(b, 4);
    // Each byte is widened to 32 unsigned bits before its shift; a top byte of 0x80 or more would
    // not fit a signed int after a shift by 24.
    return std::int32_t(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                        (std::uint32_t(b[3]) << 24));
}

void file_object::Skip(std::uint16_t count) { Stream.Seek(Stream.Position() + count); }

void file_object::LoadFile()
{
    dropMapping();
    {
        // Mapped where the system maps it; a file it does not is read.
        auto mapped = std::make_unique<plat::MappedFile>();
        QString why;
        // A failed mapping is no error yet: its reason is dropped and the ordinary read below
        // decides.
        if (mapped->open(FileName, &why, -1)) {
            if (mapped->bytes().size() > plat::kDocumentRead.bytes)
                throw EPlotFileError(plat::LargerThanReadLimit(FileName, plat::kDocumentRead));
            // The array shares the mapping's bytes instead of copying them. The mapping therefore
            // has to be kept in m_mapped for as long as the stream shows it.
            Stream.SetBytes(mapped->bytes());
            m_mapped = std::move(mapped);
            IsOpen = true;
            m_modified = false;
            return;
        }
    }
    QFile f(FileName);
    if (QString why; !plat::OpenRegularFile(f, &why))
        throw EPlotFileError(QStringLiteral("Cannot open file \"%1\". %2")
                                 .arg(FileName, f.error() == QFileDevice::NoError ? why : f.errorString()));
    QByteArray bytes;
    if (QString why; !plat::ReadOpenedFile(f, FileName, bytes, plat::kDocumentRead, &why))
        throw EPlotFileError(f.error() == QFileDevice::NoError
                                 ? why
                                 : QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, f.errorString()));
    Stream.SetBytes(std::move(bytes));
    IsOpen = true;
    m_modified = false;
}

bool file_object::StreamIsMapped() const
{
    // Equal addresses mean that the stream still shows the mapping. A write through Stream
    // detaches its array to a copy of its own, after which this is false. The size test is needed
    // because empty arrays may share one address.
    return m_mapped && m_mapped->bytes().size() > 0 && Stream.Data() == m_mapped->bytes().constData();
}

void file_object::CheckFileUnchanged() const
{
    if (StreamIsMapped() && m_mapped->changed())
        throw EPlotFileError(QStringLiteral("The plot file \"%1\" changed on disk while it was read (another program "
                                            "shortened or rewrote it); what was drawn from it may be incomplete.")
                                 .arg(FileName));
}

void file_object::dropMapping()
{
    // The stream never outlives the mapping it shows.
    if (StreamIsMapped())
        Stream.Clear();
    // Released after the stream was cleared; in the other order Stream would for a moment point at
    // unmapped memory.
    m_mapped.reset();
}

void file_object::SaveFile()
{
    // Cleared before the write, so when the write throws the destructor does not try again.
    // m_modified then stays set, and another call to SaveFile still writes.
    IsOpen = false;
    if (!m_modified)
        return;
    QString error;
    if (!plat::WriteFileSafely(FileName, Stream.Bytes(), &error))
        throw EPlotFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, error));
    m_modified = false;
}

void file_object::WriteRecord(std::int16_t type, const void* buffer, std::int32_t count)
{
    WriteWord(type);
    // The length word holds 16 bits, so count must lie in 0 to 65535. 40000 goes through the
    // signed type as -25536 but keeps its bits 0x9C40, and reads back as 40000 when taken as
    // unsigned.
    WriteWord(std::int16_t(count));
    Stream.Write(buffer, std::uint16_t(count));
    m_modified = true;
}

std::int64_t file_object::ReadBlock(void* buffer, std::uint16_t count) { return Stream.Read(buffer, count); }

const std::vector<TRecordKind>& RecordKinds()
{
    // The columns are type, name, payload size, count offset and item size; -1 means no trailing
    // items. The offsets are bytes in a packed payload and may be odd, such as 39 for Polygon.
    static const std::vector<TRecordKind> kinds = {
        {prVersion, "Version", 8, -1, 0},
        {prDimensions, "Dimensions", 52, -1, 0},
        {prTriangle, "Triangle", 56, -1, 0},
        {prQuad, "Quad", 72, -1, 0},
        {prPolygon, "Polygon", 96, 39, 16},
        {prText, "Text", 358, -1, 0},
        {prCircle, "Circle", 92, -1, 0},
        {prPatternLegend, "PatternLegend", 419, 362, 296},
        {prAxis, "Axis", 703, -1, 0},
        {prSymbol, "Symbol", 104, -1, 0},
        {prRaster, "Raster", 377, 292, 1},
        {prLine, "Line", 94, -1, 0},
        {prPolyline, "Polyline", 387, 330, 16},
        {prTextTable, "TextTable", 400, 343, 512},
        {prGrid, "Grid", 158, -1, 0},
        {prTriangleMesh, "TriangleMesh", 353, 296, 72},
        {prColorLegend, "ColorLegend", 725, -1, 0},
        {prRectangle, "Rectangle", 121, -1, 0},
        {prProjectDimensions, "ProjectDimensions", 48, -1, 0},
        {prLayer, "Layer", 262, -1, 0},
        {prLimitedTriangleMesh, "LimitedTriangleMesh", 371, 296, 72},
    };
    return kinds;
}

const TRecordKind* RecordKind(std::uint16_t type)
{
    // Looked up for every record of a play: a table by type.
    static const std::vector<const TRecordKind*> byType = [] {
        // One slot for each number from 0 to 500, the highest type; a higher type added to the
        // table needs this size raised, or the loop writes past the end. The pointers stay valid
        // because the table is a static that does not change.
        std::vector<const TRecordKind*> t(prLimitedTriangleMesh + 1, nullptr);
        for (const TRecordKind& k : RecordKinds())
            t[k.Type] = &k;
        return t;
    }();
    // A number in a gap, such as 12, finds an empty slot, and 501 or more fails the bound; both
    // give nullptr.
    return type < byType.size() ? byType[type] : nullptr;
}

// The length is given because a QByteArray made from the bare text would stop at the first NUL and
// not equal the 8 bytes of a file.
QByteArray CurrentVersion() { return QByteArray("QW32F\0\0\0", 8); }

bool IsAcceptedVersion(const QByteArray& eight)
{
    static const QByteArray accepted[] = {QByteArray("QW32\0\0\0\0", 8), QByteArray("QW32D\0\0\0", 8),
                                          QByteArray("QW32E\0\0\0", 8), QByteArray("QW32F\0\0\0", 8)};
    return std::find(std::begin(accepted), std::end(accepted), eight) != std::end(accepted);
}

QByteArray PlotFileVersion(const QString& fileName)
{
    const QByteArray none(8, '\0');
    QFile f(fileName);
    // Opening a pipe waits for a writer: only a regular file has a version.
    if (!plat::OpenRegularFile(f))
        return none;
    // Two bytes of type, two of length and eight of version text make 12; the text starts at
    // offset 4.
    const QByteArray head = f.read(12);
    if (head.size() < 12)
        return none;
    const QByteArray v = head.mid(4, 8);
    return IsAcceptedVersion(v) ? v : none;
}

QString VersionText(const QByteArray& eight)
{
    QString s;
    for (char c : eight) {
        if (c == '\0')
            break;
        // Bytes outside printable ASCII show as a question mark, so a damaged version cannot put
        // control characters into a message.
        s += (c >= 32 && c < 127) ? QChar::fromLatin1(c) : QLatin1Char('?');
    }
    return s;
}

} // namespace pfw
