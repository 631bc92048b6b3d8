/*
 * Keeps the columns of a log's data while it is compiled, each as a run of binary records with
 * text lines beside them for some kinds. CreateColumnFiles enters a column in the index and
 * returns its writer; the index and the writer share the same bytes, which start in memory and
 * move to temporary files when a bound is passed. OpenColumnData looks the column up and returns a
 * reader that works alike on both. A writer must be closed before its column is read, since its
 * last block may not be in the file yet. The store also collects notes on cells it could not use,
 * and deletes its files when destroyed.
 */
#include "compiler/BinaryData.h"
#include "compiler/CompileSettings.h"

#include "foundation/DataKeywords.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"
#include "platform/Numeric.h"
#include "compiler/ColumnFiles.h"

#include <climits>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// Keeps the message as a QString beside the UTF-8 copy that what() returns, so that a handler for
// std::exception and one for this class both get the full text.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

// QFile::write returns -1 on an error and may also write less than asked; comparing with the full
// size catches both.
void writeAll(QFile& f, const QByteArray& b)
{
    if (f.write(b) != b.size())
        throw StoreError(QStringLiteral("Unable to write file \"") + f.fileName() + QStringLiteral("\": ") + f.errorString());
}

} // namespace

namespace {

// 262144 bytes: the most the writer gathers before it writes to its file, the reader's usual
// block, and the measure for the blocks reverseRecords swaps.
constexpr std::size_t kColumnBlock = 1 << 18;

// The bounds new stores take.
TColumnMemory gMemoryBounds{TBinaryData::kColumnMemoryBound, TBinaryData::kStoreMemoryBound, 0};

} // namespace

TColumnWriter::TColumnWriter(std::shared_ptr<TColumnBytes> bytes, std::shared_ptr<TColumnMemory> memory,
                             const QString& folder, const QString& title)
    : m_bytes(std::move(bytes)), m_memory(std::move(memory)), m_folder(folder), m_title(title)
{
    // A bound of 0 for one column means that memory is not used at all: the files are made before
    // the first byte arrives.
    if (m_memory->perColumn <= 0)
        moveToFiles();
    // The block grows with what is written: a store of thousands of short
    // columns does not clear a full block for each.
}

TColumnWriter::~TColumnWriter()
{
    // close() can throw when the last block does not fit on the disk, and an exception leaving a
    // destructor ends the program. An owner that has to know of such a failure must call close()
    // itself first.
    try {
        close();
    } catch (...) {
    }
}

// Moves the column out of memory into new temporary files, once; a later call returns at once. The
// order matters: names first, then their entry in the shared bytes, then opening, then the bytes
// held so far, so that later records follow them in the file.
void TColumnWriter::moveToFiles()
{
    TColumnBytes& b = *m_bytes;
    if (b.inFiles())
        return;
    QString binName, textName;
    // Returns the error for the caller to throw. The binary file is removed here only while the
    // shared bytes do not name it yet, which is the case when no name for the text file could be
    // made; after that the store's destructor removes it.
    auto failed = [&](const QString& reason, const QString& what, const QString& name) {
        if (!binName.isEmpty() && b.binaryFile.isEmpty())
            QFile::remove(m_folder + binName);
        return StoreError(reason + QStringLiteral(" - Unable to create a temporary ") + what + QStringLiteral(" file [") +
                          name + QStringLiteral("] for the data: ") + m_title);
    };
    try {
        binName = TBinaryData::newFileName(m_folder, QStringLiteral("QND"));
    } catch (const std::exception& e) {
        throw failed(QString::fromStdString(e.what()), QStringLiteral("binary"), binName);
    }
    if (b.hasText) {
        try {
            textName = TBinaryData::newFileName(m_folder, QStringLiteral("QNT"));
        } catch (const std::exception& e) {
            throw failed(QString::fromStdString(e.what()), QStringLiteral("text"), textName);
        }
    }
    // From here on the store deletes the files with the column.
    b.binaryFile = m_folder + binName;
    if (!textName.isEmpty())
        b.textFile = m_folder + textName;
    // Unbuffered because the writer gathers its own blocks, and open for reading too because
    // reverseRecords reads the records back.
    m_bin = std::make_unique<QFile>(b.binaryFile);
    if (!m_bin->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        throw failed(m_bin->errorString(), QStringLiteral("binary"), binName);
    if (!textName.isEmpty()) {
        m_text = std::make_unique<QFile>(b.textFile);
        if (!m_text->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw failed(m_text->errorString(), QStringLiteral("text"), textName);
    }
    // What memory held goes first; the memory is given back.
    const QByteArray binary = std::exchange(b.binary, QByteArray());
    const QByteArray text = std::exchange(b.text, QByteArray());
    // The count is shared by the columns of the store, so giving back this column's bytes leaves
    // room for the others to stay in memory.
    m_memory->used -= binary.size() + text.size();
    if (!binary.isEmpty() && m_bin->write(binary) != binary.size())
        throw StoreError(QStringLiteral("Unable to write file \"") + m_bin->fileName() + QStringLiteral("\": ") +
                         m_bin->errorString());
    if (m_text && !text.isEmpty())
        writeAll(*m_text, text);
}

// Called after bytes were appended in memory. A column exactly at its bound stays; with a bound of
// 1000, one that grows from 900 to 1100 bytes moves. When the store's total is passed, the column
// that grew last is the one that moves, however short it is.
void TColumnWriter::grew(qint64 added)
{
    m_memory->used += added;
    if (m_bytes->binary.size() + m_bytes->text.size() > m_memory->perColumn || m_memory->used > m_memory->total)
        moveToFiles();
}

void TColumnWriter::flush()
{
    if (m_used == 0 || !m_bin || !m_bin->isOpen())
        return;
    const qint64 n = qint64(m_used);
    const qint64 put = m_bin->write(m_buf.data(), n);
    // The block counts as gone before the result is checked, so that a close() after a failed
    // write does not write the same block a second time.
    m_used = 0;
    if (put != n)
        throw StoreError(QStringLiteral("Unable to write file \"") + m_bin->fileName() + QStringLiteral("\": ") +
                         m_bin->errorString());
}

// Takes a record in one of three ways: appended to the array in memory, gathered in the block
// buffer, or written straight to the file when it is larger than a block. In each case m_written
// grows by its size, which truncate and reverseRecords rely on as the column's length.
void TColumnWriter::writeRecordSlow(const void* data, std::size_t size)
{
    if (!m_bin) {
        // Appended in place, the room doubled when it runs out: a row costs
        // a copy of its bytes.
        QByteArray& binary = m_bytes->binary;
        const qsizetype at = binary.size();
        // Reserving also detaches the array when a reader still shares it, so that reader keeps
        // the bytes it was opened on. A full array of 100 bytes that gets 24 more reserves
        // max(124, 200) = 200.
        if (binary.capacity() - at < qsizetype(size) || !binary.isDetached())
            binary.reserve(std::max(at + qsizetype(size), 2 * at));
        binary.resize(at + qsizetype(size));
        std::memcpy(binary.data() + at, data, size);
        m_written += qint64(size);
        // Must come last: it may move the column to files, which empties the array that `binary`
        // refers to. The new record is already in the array by then and goes into the file with
        // the rest.
        grew(qint64(size));
        return;
    }
    // The gathered bytes go out before a record that does not fit behind them; otherwise an
    // oversized record written directly would land ahead of earlier ones.
    if (m_used + size > kColumnBlock) {
        flush();
        if (size > kColumnBlock) {
            if (m_bin->write(static_cast<const char*>(data), qint64(size)) != qint64(size))
                throw StoreError(QStringLiteral("Unable to write file \"") + m_bin->fileName() +
                                 QStringLiteral("\": ") + m_bin->errorString());
            m_written += qint64(size);
            return;
        }
    }
    // Starts at 4096 bytes and doubles up to a full block: with 4080 bytes used, a record of 40
    // makes it 8192. The limit never cuts off needed room, because the step above has made sure
    // that m_used + size is at most kColumnBlock.
    if (m_used + size > m_buf.size())
        m_buf.resize(std::min(kColumnBlock, std::max({m_used + size, 2 * m_buf.size(), std::size_t(4096)})));
    std::memcpy(m_buf.data() + m_used, data, size);
    m_used += size;
    m_written += qint64(size);
}

// Records hold their numbers in little-endian order. Where the machine does too, the array is
// already in that form and goes out as one piece; elsewhere each value is turned first.
void TColumnWriter::writeDoublesSlow(const double* values, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        writeRecord(values, count * sizeof(double));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const double le = qToLittleEndian(values[i]);
            writeRecord(&le, sizeof le);
        }
    }
}

// Writes the 4-byte header that openColumn expects at the very start of the kinds that have one,
// so it has to come before the first record.
void TColumnWriter::writeWidth(int width)
{
    plat::ByteWriter w;
    w.i32(width);
    writeRecord(w.data());
}

void TColumnWriter::writeRecord(const QByteArray& record) { writeRecord(record.constData(), std::size_t(record.size())); }

// For a kind without a text companion the line is dropped. m_text exists only once the column has
// moved to files; until then the lines count towards the memory bounds like the records do.
void TColumnWriter::writeTextLine(const QString& line)
{
    if (!m_bytes->hasText)
        return;
    const QByteArray bytes = plat::ToWindows1252(line) + "\r\n";
    if (m_text) {
        writeAll(*m_text, bytes);
        return;
    }
    m_bytes->text += bytes;
    grew(bytes.size());
}

// Cuts the records back to `size` bytes; the text lines stay as they are. A size below 0 or beyond
// what was written is ignored, so this cannot lengthen a column.
void TColumnWriter::truncate(qint64 size)
{
    if (size < 0 || size > m_written)
        return;
    if (!m_bin) {
        m_memory->used -= m_written - size;
        m_bytes->binary.truncate(qsizetype(size));
        m_written = size;
        return;
    }
    // The gathered block must be in the file before it is cut, or its bytes would be added after
    // the cut. The seek then sets the write position to the new end, so that the next block
    // follows without a gap.
    flush();
    if (!m_bin->resize(size) || !m_bin->seek(size))
        throw StoreError(QStringLiteral("Unable to write file \"") + m_bin->fileName() + QStringLiteral("\": ") +
                         m_bin->errorString());
    m_written = size;
}

namespace {

// Turns over the order of the records of `recordSize` bytes in `b`.
void ReverseInPlace(char* b, std::size_t bytes, std::size_t recordSize, std::vector<char>& tmp)
{
    const std::size_t n = bytes / recordSize;
    tmp.resize(recordSize);
    // n - 1 is unsigned and would wrap round for n = 0, so an empty run starts with j = 0 and the
    // loop does not run. With an odd count the middle record stays in place.
    for (std::size_t i = 0, j = n ? n - 1 : 0; i < j; ++i, --j) {
        std::memcpy(tmp.data(), b + i * recordSize, recordSize);
        std::memcpy(b + i * recordSize, b + j * recordSize, recordSize);
        std::memcpy(b + j * recordSize, tmp.data(), recordSize);
    }
}

} // namespace

// Turns over the order of the records from byte `start` to the end, keeping the bytes within each
// record as they are. `start` lets a header stay in front. Bytes at the end that make no whole
// record are not moved, and the text lines keep their order.
void TColumnWriter::reverseRecords(qint64 start, std::size_t recordSize)
{
    if (recordSize == 0 || start < 0 || start > m_written)
        return;
    const qint64 count = (m_written - start) / qint64(recordSize);
    std::vector<char> tmp;
    if (!m_bin) {
        ReverseInPlace(m_bytes->binary.data() + start, std::size_t(count) * recordSize, recordSize, tmp);
        return;
    }
    flush();
    // Whole records per block: 262144 / 24 = 10922 for records of 24 bytes. A record larger than a
    // block is still handled, one at a time.
    const qint64 perBlock = std::max<qint64>(1, qint64(kColumnBlock / recordSize));
    std::vector<char> front, back;
    auto fail = [&] {
        throw StoreError(QStringLiteral("Unable to write file \"") + m_bin->fileName() + QStringLiteral("\": ") +
                         m_bin->errorString());
    };
    auto readAt = [&](qint64 record, qint64 n, std::vector<char>& into) {
        into.resize(std::size_t(n) * recordSize);
        if (!m_bin->seek(start + record * qint64(recordSize)) || m_bin->read(into.data(), qint64(into.size())) != qint64(into.size()))
            fail();
    };
    auto writeAt = [&](qint64 record, const std::vector<char>& from) {
        if (!m_bin->seek(start + record * qint64(recordSize)) || m_bin->write(from.data(), qint64(from.size())) != qint64(from.size()))
            fail();
    };
    qint64 lo = 0, hi = count;
    // Swaps blocks from the two ends inwards, each reversed in memory first. Five records 0 1 2 3
    // 4 with two per block: the front 0 1 and the back 3 4 become 4 3 and 1 0, and record 2 stays
    // in the middle. Halving the distance keeps the two blocks from overlapping.
    while (hi - lo >= 2) {
        const qint64 k = std::min(perBlock, (hi - lo) / 2);
        readAt(lo, k, front);
        readAt(hi - k, k, back);
        ReverseInPlace(front.data(), front.size(), recordSize, tmp);
        ReverseInPlace(back.data(), back.size(), recordSize, tmp);
        writeAt(lo, back);
        writeAt(hi - k, front);
        lo += k;
        hi -= k;
    }
    // The swaps left the file position somewhere inside the column; records written afterwards
    // must go to its end.
    if (!m_bin->seek(m_written))
        fail();
}

// Brings the last block into the file, which a reader needs to see the whole column. A second call
// does no harm to the data: a closed binary file is passed over, and the arrays have nothing more
// to give back.
void TColumnWriter::close()
{
    if (!m_bin) {
        // A short column gives back the room its array grew into.
        m_bytes->binary.squeeze();
        m_bytes->text.squeeze();
        return;
    }
    if (m_bin->isOpen()) {
        flush();
        m_bin->close();
    }
    if (m_text)
        m_text->close();
}

// Opens the column's bytes as they are now, from memory or from files, behind the same QIODevice
// interface, so the reading methods need not know which it is. Throws when a file cannot be
// opened; openColumn turns that into a message.
TColumnReader::TColumnReader(const TColumnBytes& bytes, const QString& title)
    : m_title(title), m_path(bytes.binaryFile)
{
    if (!bytes.inFiles()) {
        // The reader shares the column's arrays; nothing is copied.
        auto binary = std::make_unique<QBuffer>();
        binary->setData(bytes.binary);
        binary->open(QIODevice::ReadOnly);
        m_file = std::move(binary);
        if (bytes.hasText) {
            auto text = std::make_unique<QBuffer>();
            text->setData(bytes.text);
            text->open(QIODevice::ReadOnly);
            m_textFile = std::move(text);
        }
    } else {
        QString why;
        auto file = std::make_unique<QFile>(bytes.binaryFile);
        if (!plat::OpenRegularFile(*file, &why, QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw StoreError(QStringLiteral("Unable to open the column file \"") + bytes.binaryFile +
                             QStringLiteral("\": ") + why);
        m_file = std::move(file);
        if (!bytes.textFile.isEmpty()) {
            auto textFile = std::make_unique<QFile>(bytes.textFile);
            if (!plat::OpenRegularFile(*textFile, &why))
                throw StoreError(QStringLiteral("Unable to open the column file \"") + bytes.textFile +
                                 QStringLiteral("\": ") + why);
            m_textFile = std::move(textFile);
        }
    }
    // A block, or the whole column when it is shorter.
    m_buf.resize(std::size_t(std::clamp<qint64>(m_file->size(), 64, qint64(kColumnBlock))));
}

QString TColumnReader::where() const
{
    QString w = QStringLiteral("the column \"%1\"").arg(m_title);
    if (!m_path.isEmpty())
        w += QStringLiteral(" in file \"%1\"").arg(m_path);
    return w;
}

TColumnReader::~TColumnReader() = default;

// Brings at least `size` unread bytes together in the buffer and returns false when the column
// ends before that. The unread rest moves to the front so that a record lying across two blocks is
// in one piece: after 10922 records of 24 bytes, 16 bytes of a full block are left and the next
// read goes behind them. Pointers handed out earlier are no longer valid afterwards.
bool TColumnReader::fillBuffer(std::size_t size)
{
    while (m_end - m_pos < size && !m_eof) {
        if (m_pos > 0) {
            std::memmove(m_buf.data(), m_buf.data() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
        }
        if (m_buf.size() < size)
            m_buf.resize(size);
        const qint64 got = m_file->read(m_buf.data() + m_end, qint64(m_buf.size() - m_end));
        if (got < 0)
            throw StoreError(QStringLiteral("Unable to read ") + where() + QStringLiteral(": ") + m_file->errorString());
        if (got == 0)
            m_eof = true;
        m_end += std::size_t(got);
    }
    return m_end - m_pos >= size;
}

// m_eof is set only after a read that brought nothing, so the file itself is asked as well once
// the buffer is used up.
bool TColumnReader::atEnd() const { return m_pos >= m_end && (m_eof || m_file->atEnd()); }

// Returns a pointer into the buffer, good only until the next read or seek. Null means the column
// ended between two records. Left-over bytes that make no whole record throw instead: in a column
// of 100 bytes, the third record of 48 finds 4 bytes and is reported as record 2, counted from 0.
const char* TColumnReader::nextRecordFilled(int size)
{
    if (size <= 0)
        return nullptr;
    if (!fillBuffer(std::size_t(size))) {
        if (m_pos >= m_end)
            return nullptr;
        throw plat::FormatError(QStringLiteral("Record %1 of %2 ends early").arg(m_records).arg(where()));
    }
    const char* p = m_buf.data() + m_pos;
    m_pos += std::size_t(size);
    ++m_records;
    return p;
}

// Counts from the end of the width header without moving the read position: 484 bytes with a
// header of 4 hold 10 records of 48. A remainder throws, as it does in nextRecordFilled.
qint64 TColumnReader::recordCount(int size) const
{
    if (size <= 0)
        return 0;
    const qint64 bytes = std::max<qint64>(0, m_file->size() - m_dataStart);
    const qint64 count = bytes / size;
    if (bytes % size != 0)
        throw plat::FormatError(QStringLiteral("Record %1 of %2 ends early").arg(count).arg(where()));
    return count;
}

void TColumnReader::seekRecord(qint64 index, int size)
{
    if (!m_file->seek(m_dataStart + index * size))
        throw StoreError(QStringLiteral("Unable to read ") + where() + QStringLiteral(": ") + m_file->errorString());
    // The buffer still holds bytes of the old position, so it is emptied, and the end mark is
    // cleared to allow reading back from the end. The text lines are not repositioned.
    m_pos = m_end = 0;
    m_eof = false;
    m_records = index;
}

// Copies the record, so the bytes outlast the next read, unlike the pointer from nextRecord. At
// the end of the column `out` keeps what it had.
bool TColumnReader::readRecord(int size, QByteArray& out)
{
    const char* p = nextRecord(size);
    if (!p)
        return false;
    out.resize(size);
    std::memcpy(out.data(), p, std::size_t(size));
    return true;
}

bool TColumnReader::readTextLine(QString& line)
{
    if (!m_textFile)
        return false;
    // Lines end at CR LF, LF or a lone CR; a final line end makes no empty
    // last line.
    for (;;) {
        const qsizetype n = m_textPending.size();
        const char* t = m_textPending.constData();
        qsizetype i = m_textPos;
        while (i < n && t[i] != '\r' && t[i] != '\n')
            ++i;
        // A CR that is the last byte read so far may be the first half of a CR LF split between
        // two blocks. It ends the line only when the byte after it is there or the file has ended;
        // otherwise more is read first.
        if (i < n && (t[i] == '\n' || i + 1 < n || m_textEof)) {
            line = plat::FromWindows1252(m_textPending.mid(m_textPos, i - m_textPos));
            qsizetype next = i + 1;
            if (t[i] == '\r' && next < n && t[next] == '\n')
                ++next;
            m_textPos = next;
            return true;
        }
        // At the end of the file, bytes without a line end still make a last line; when none are
        // left, there are no more lines.
        if (m_textEof) {
            if (m_textPos >= n)
                return false;
            line = plat::FromWindows1252(m_textPending.mid(m_textPos));
            m_textPos = n;
            return true;
        }
        // Drops the lines already returned, so the pending text stays at about one block plus an
        // unfinished line.
        m_textPending.remove(0, m_textPos);
        m_textPos = 0;
        const QByteArray more = m_textFile->read(qint64(kColumnBlock));
        if (more.isEmpty())
            m_textEof = true;
        m_textPending += more;
    }
}

TBinaryData::TBinaryData(bool quiet, double topDepth, double bottomDepth, double elevation, double easting,
                         double northing)
    : Quiet(quiet), TopDepth(topDepth), BottomDepth(bottomDepth), Elevation(elevation), Easting(easting),
      Northing(northing)
{
    TempFolder = ChooseTempFolder(plat::ProcessTempFolder(), plat::UserConfigFolder());
    DepthSign = CurrentCompileSettings().depthSign();
    // The store gets its own copy of the bounds, with its own count of used bytes, so a later
    // SetMemoryBounds affects only stores made after it.
    m_memory = std::make_shared<TColumnMemory>(gMemoryBounds);
}

void TBinaryData::SetMemoryBounds(qint64 perColumn, qint64 total)
{
    gMemoryBounds.perColumn = std::max<qint64>(0, perColumn);
    gMemoryBounds.total = std::max<qint64>(0, total);
}

// The first of the two folders that exists is taken. The slash at the end is needed because file
// names are appended to the folder directly.
QString TBinaryData::ChooseTempFolder(const QString& systemTemp, const QString& appData)
{
    for (const QString& folder : {systemTemp, appData})
        if (!folder.isEmpty() && QDir(folder).exists())
            return QDir(folder).absolutePath() + QLatin1Char('/');
    throw std::runtime_error("Unable to create a path for temporary files.");
}

TBinaryData::~TBinaryData()
{
    // The store's own writers are closed before the files are deleted, since Windows does not
    // delete a file that is open.
    if (m_editText)
        m_editText->close();
    if (m_notes)
        m_notes->close();
    for (const QString& file : Files())
        QFile::remove(file);
}

void TBinaryData::NoteUnreadValue(const QString& page, int row, int column, const QString& text, int line)
{
    UnreadValues.push_back({page, row, column, text.trimmed().left(40), line, {}});
}

void TBinaryData::NotePassedRow(const QString& page, int row, int column, const QString& text, int line)
{
    PassedRows.push_back({page, row, column, text.trimmed().left(40), line, {}});
}

void TBinaryData::NoteRowLacking(const QString& page, int row, int column, const QString& lacking, int line)
{
    PassedRows.push_back({page, row, column, {}, line, lacking});
}

// Only remembers where a keyword was used; whether it is known turns out when the page is drawn.
// NoteKeywordMissing then moves the remembered rows to PassedRows, and rows whose keyword is found
// are never reported.
void TBinaryData::NoteKeywordRow(const QString& page, const QString& keyword, int row, int column, int line)
{
    if (keyword.isEmpty())
        return;
    m_keywordRows[{PageNameKey(page), keyword}].push_back({page, row, column, line});
}

void TBinaryData::NoteKeywordMissing(const QString& page, const QString& keyword)
{
    const auto it = m_keywordRows.find({PageNameKey(page), keyword});
    if (it == m_keywordRows.end())
        return;
    const QString lacking = QStringLiteral("\"%1\" is not in the keyword file").arg(keyword.left(40));
    for (const KeywordRow& k : it->second)
        PassedRows.push_back({k.page, k.row, k.column, {}, k.line, lacking});
    // Named once, however often the page is drawn.
    m_keywordRows.erase(it);
}

// Cuts a text to at most `limit` UTF-16 units and notes the place with the old and the new length.
// A cut must not split a surrogate pair: with a limit of 255 and a high surrogate at index 254,
// 254 units are kept.
QString TBinaryData::KeepText(const QString& text, int limit, const QString& page, int row, int column, int line)
{
    if (text.size() <= limit)
        return text;
    qsizetype n = limit;
    if (n > 0 && text[n - 1].isHighSurrogate())
        --n;
    CutTexts.push_back({page, row, column, int(std::min<qsizetype>(text.size(), INT_MAX)), int(n), line});
    return text.left(n);
}

void TBinaryData::NoteLettersOutside(const QString& page, int row, int column, const QString& text, int line)
{
    const QString letters = plat::CharactersWithoutWindows1252(text);
    if (letters.isEmpty())
        return;
    // A cell read twice, or a line of several fields, is one place.
    for (auto it = OutsideLetters.rbegin(); it != OutsideLetters.rend() && it - OutsideLetters.rbegin() < 8; ++it) {
        // Looks back over the last eight entries at most, so the cost does not grow with the list.
        // A place found there gets the letters it lacks instead of a second entry.
        if (it->page == page && it->row == row && it->column == column && it->line == line) {
            for (const QChar c : letters)
                if (!it->letters.contains(c))
                    it->letters += c;
            return;
        }
    }
    OutsideLetters.push_back({page, row, column, line, letters});
}

// Joins up to four sections, one for each kind of note that has entries, and returns an empty text
// when there are none. Every section gives its full count but lists at most 100 places: 250 unread
// values show 100 of them and then "... and 150 more."
QString TBinaryData::UnreadValuesMessage(const QString& dataName) const
{
    constexpr std::size_t kListed = 100;
    QString out;
    // A row or line of 0 means that it is not known and is left out of the place.
    const auto place = [&out](const QString& page, int row, int column, int line) {
        out += QStringLiteral("\r\n  Page [%1], ").arg(page);
        if (row > 0)
            out += QStringLiteral("row %1, ").arg(row);
        out += QStringLiteral("column %1").arg(column);
        if (line > 0)
            out += QStringLiteral(" (line %1)").arg(line);
    };
    if (!UnreadValues.empty()) {
        out = QStringLiteral("%1 value(s) of number columns in [%2] are not numbers and were left out of the log:")
                  .arg(UnreadValues.size())
                  .arg(dataName);
        for (std::size_t i = 0; i < UnreadValues.size() && i < kListed; ++i) {
            const UnreadValue& u = UnreadValues[i];
            place(u.page, u.row, u.column, u.line);
            out += QStringLiteral(": \"%1\"").arg(u.text);
        }
        if (UnreadValues.size() > kListed)
            out += QStringLiteral("\r\n  ... and %1 more.").arg(UnreadValues.size() - kListed);
    }
    if (!PassedRows.empty()) {
        if (!out.isEmpty())
            out += QStringLiteral("\r\n");
        out += QStringLiteral("%1 row(s) in [%2] lack a cell the row cannot be drawn without (its depth or interval, "
                              "a picture's file name, a well's material, a keyword the keyword file has), and were "
                              "left out of the log:")
                   .arg(PassedRows.size())
                   .arg(dataName);
        for (std::size_t i = 0; i < PassedRows.size() && i < kListed; ++i) {
            const UnreadValue& u = PassedRows[i];
            place(u.page, u.row, u.column, u.line);
            if (!u.lacking.isEmpty())
                out += QStringLiteral(": ") + u.lacking;
            else
                out += QStringLiteral(": \"%1\"").arg(u.text);
        }
        if (PassedRows.size() > kListed)
            out += QStringLiteral("\r\n  ... and %1 more.").arg(PassedRows.size() - kListed);
    }
    if (!CutTexts.empty()) {
        if (!out.isEmpty())
            out += QStringLiteral("\r\n");
        out += QStringLiteral("%1 text(s) in [%2] are longer than a compiled log keeps and were cut at their end:")
                   .arg(CutTexts.size())
                   .arg(dataName);
        for (std::size_t i = 0; i < CutTexts.size() && i < kListed; ++i) {
            const CutText& c = CutTexts[i];
            place(c.page, c.row, c.column, c.line);
            out += QStringLiteral(": %1 characters, %2 kept").arg(c.length).arg(c.kept);
        }
        if (CutTexts.size() > kListed)
            out += QStringLiteral("\r\n  ... and %1 more.").arg(CutTexts.size() - kListed);
    }
    if (!OutsideLetters.empty()) {
        if (!out.isEmpty())
            out += QStringLiteral("\r\n");
        out += QStringLiteral("%1 text(s) in [%2] hold letters that a compiled log cannot keep (they have no "
                              "Windows-1252 code) and are drawn as \"?\":")
                   .arg(OutsideLetters.size())
                   .arg(dataName);
        for (std::size_t i = 0; i < OutsideLetters.size() && i < kListed; ++i) {
            const LettersOutside& l = OutsideLetters[i];
            // Which numbers are set tells what held the letters: row and column a cell, a column
            // alone its title, a line alone a line of the data, and none of them the page's name.
            if (l.column > 0 && l.row > 0) {
                place(l.page, l.row, l.column, l.line);
            } else if (l.column > 0) {
                out += QStringLiteral("\r\n  Page [%1], title of column %2").arg(l.page).arg(l.column);
            } else if (l.line > 0) {
                out += QStringLiteral("\r\n  Line %1").arg(l.line);
                if (!l.page.isEmpty())
                    out += QStringLiteral(" (page [%1])").arg(l.page);
            } else {
                out += QStringLiteral("\r\n  Page [%1], its name").arg(l.page);
            }
            out += QStringLiteral(": \"%1\"").arg(l.letters);
        }
        if (OutsideLetters.size() > kListed)
            out += QStringLiteral("\r\n  ... and %1 more.").arg(OutsideLetters.size() - kListed);
    }
    return out;
}

QStringList TBinaryData::Files() const
{
    QStringList out;
    for (const TColumnBytes* b : columns()) {
        if (!b->binaryFile.isEmpty())
            out.append(b->binaryFile);
        if (!b->textFile.isEmpty())
            out.append(b->textFile);
    }
    return out;
}

int TBinaryData::ColumnsInMemory() const
{
    const std::vector<const TColumnBytes*> all = columns();
    return int(std::count_if(all.begin(), all.end(), [](const TColumnBytes* b) { return !b->inFiles(); }));
}

std::vector<TBinaryData::Entry> TBinaryData::Index() const
{
    std::vector<Entry> out;
    out.reserve(m_index.size());
    for (const auto& [key, e] : m_index)
        out.push_back(e);
    return out;
}

// Lists each column's bytes once, though several index entries may share them; otherwise a column
// with three names would count three times and its files would be listed three times. The pointers
// belong to the index and are valid only as long as its entries.
std::vector<const TColumnBytes*> TBinaryData::columns() const
{
    std::vector<const TColumnBytes*> out;
    out.reserve(m_index.size());
    for (const auto& [key, e] : m_index)
        if (e.index.Data)
            out.push_back(e.index.Data.get());
    // The columns of a multi-column item share their bytes.
    std::sort(out.begin(), out.end(), std::less<const TColumnBytes*>());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QString TBinaryData::newFileName(const QString& folder, const QString& prefix)
{
    // A new, unique name made by creating the file exclusively.
    for (int attempt = 0; attempt < 65536; ++attempt) {
        // Four hexadecimal digits with leading zeros: the number 419 with the prefix QND gives
        // QND01A3.tmp.
        QString name = prefix + QString::number(QRandomGenerator::global()->bounded(0x10000), 16).toUpper().rightJustified(4, QLatin1Char('0')) + QStringLiteral(".tmp");
        QFile f(folder + name);
        // NewOnly makes opening fail when the name exists, so checking the name and taking it are
        // one step. The empty file stays behind to hold the name until the writer opens it again.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
    }
    throw StoreError(QStringLiteral("No free temporary file name in ") + folder);
}

void TBinaryData::addEntry(const QString& title, const QString& spelling, const TIndex& idx)
{
    // A new entry goes after those of the same title.
    m_index.emplace(PageNameKey(title), Entry{spelling, idx});
}

// Makes a column and enters it in the index. Kinds 17 and 18 hold several named columns in one set
// of records and are entered once per name, as kinds 8 and 9: the names A and B become columns 1
// and 2 for kind 17, but 2 and 3 for kind 18. A Column of -1 means that none was chosen. A failure
// is shown and then thrown on.
std::unique_ptr<TColumnWriter> TBinaryData::CreateColumnFiles(const QString& title, int kind, const QStringList& names)
{
    auto bytes = std::make_shared<TColumnBytes>();
    bytes->hasText = colfile::HasTextCompanion(kind);
    // Registered first, so that files made for the column go with the store
    // even when making them fails.
    if (kind == 17) {
        for (int i = 0; i < names.size(); ++i)
            addEntry(names[i], names[i], TIndex{8, bytes, i + 1});
        if (names.isEmpty())
            addEntry(title, title.toUpper(), TIndex{8, bytes, -1});
    } else if (kind == 18) {
        for (int i = 0; i < names.size(); ++i)
            addEntry(names[i], names[i], TIndex{9, bytes, i + 2});
        if (names.isEmpty())
            addEntry(title, title.toUpper(), TIndex{9, bytes, -1});
    } else {
        addEntry(title, title.toUpper(), TIndex{kind, bytes, -1});
    }
    try {
        return std::make_unique<TColumnWriter>(bytes, m_memory, TempFolder, title);
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        throw;
    }
}

// The writer is made with the first record and stays open between calls until OpenColumnData reads
// this kind. All edit texts have to be added before that: a later one would start a second column
// under the same title, and lookup finds the first.
void TBinaryData::AppendEditText(const QByteArray& record)
{
    if (!m_editText)
        m_editText = CreateColumnFiles(QString(), 1);
    m_editText->writeRecord(record);
}

void TBinaryData::AppendNote(const QByteArray& record, const QString& text)
{
    if (!m_notes)
        m_notes = CreateColumnFiles(QStringLiteral("N-TEXT:"), 28);
    m_notes->writeRecord(record);
    m_notes->writeTextLine(text);
}

// Returns the first entry of the wanted kind among those whose titles give the same key. With
// exactStop the search ends at the first entry spelled differently from the first one, even if an
// entry of that kind follows.
const TIndex* TBinaryData::lookup(const QString& title, int kind, bool exactStop) const
{
    const QString key = PageNameKey(title);
    const auto first = m_index.lower_bound(key);
    if (first == m_index.end() || first->first != key)
        return nullptr;
    for (auto j = first; j != m_index.end() && j->first == key; ++j) {
        if (exactStop && j->second.title != first->second.title)
            return nullptr;
        if (j->second.index.Kind == kind)
            return &j->second.index;
    }
    return nullptr;
}

// Null means either that there is no such column or that it could not be opened; in the second
// case openColumn has already shown the error.
std::unique_ptr<TColumnReader> TBinaryData::OpenColumnData(const QString& title, int kind)
{
    // Writers still open (edit texts, notes) are flushed before reading.
    if (m_editText && kind == 1) {
        m_editText->close();
        m_editText.reset();
    }
    if (m_notes && kind == 28) {
        m_notes->close();
        m_notes.reset();
    }
    const TIndex* found = lookup(title, kind, false);
    if (!found)
        return nullptr;
    return openColumn(*found, title);
}

std::unique_ptr<TColumnReader> TBinaryData::OpenColumnData(const Entry& entry)
{
    return openColumn(entry.index, entry.title);
}

std::unique_ptr<TColumnReader> TBinaryData::openColumn(const TIndex& idx, const QString& title)
{
    const int kind = idx.Kind;
    try {
        auto reader = std::make_unique<TColumnReader>(*idx.Data, title);
        if (colfile::HasWidthHeader(kind)) {
            QByteArray w;
            if (!reader->readRecord(4, w))
                throw plat::FormatError(QStringLiteral("The column \"") + title + QStringLiteral("\" has no width header"));
            plat::ByteReader r(w);
            reader->Width = r.i32();
            // The header was read as if it were a record. Setting the count back and the data
            // start to 4 makes record numbers, recordCount and seekRecord start at the first real
            // record.
            reader->m_records = 0;
            reader->m_dataStart = 4;
            // Record sizes are worked out from this width, so a damaged header is refused before a
            // size is taken from it.
            if (reader->Width < 1 || reader->Width > 100000)
                throw plat::FormatError(QStringLiteral("The column \"") + title + QStringLiteral("\" has an invalid width"));
        }
        reader->Column = idx.Column;
        return reader;
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()));
        return nullptr;
    }
}

// Finds the smallest and largest value of a column and rounds them to scale ends through
// NiceRange. `max` and `min` may be overwritten even when the result is false, so callers should
// pass variables of their own, as PlotHistogram does.
bool TBinaryData::ColumnMinMax(const QString& title, int kind, double& max, double& min, bool swap, bool linear)
{
    if (kind != 8 && kind != 9 && kind != 24)
        return false;
    const TIndex* found = lookup(title, kind, true);
    if (!found)
        return false;
    const TIndex& idx = *found;
    // Start values turned the wrong way round, so the first value replaces both. A column without
    // a single usable value leaves max below min, and NiceRange then returns false.
    min = 1e27;
    max = -1e27;
    try {
        TColumnReader reader(*idx.Data, title);
        QByteArray rec;
        if (!reader.readRecord(4, rec))
            return false;
        plat::ByteReader hr(rec);
        const int n = hr.i32();
        if (n < 2 || n > 100000)
            return false;
        ErrorCol = idx.Column;
        if (kind == 8 || kind == 24) {
            const int col = idx.Column < 0 ? 1 : idx.Column;
            if (col >= n)
                return false;
            while (reader.readRecord(8 * n, rec)) {
                plat::ByteReader r(rec);
                // Values are 8 bytes each, so column 3 starts at byte 24. Numbers above 1e300
                // stand for a missing value and must not stretch the scale.
                r.seek(std::size_t(col) * 8);
                double v = r.f64();
                if (v > 1e300 || std::isnan(v))
                    continue;
                min = std::min(min, v);
                max = std::max(max, v);
            }
        } else {
            const int col = idx.Column < 0 ? 2 : idx.Column;
            if (col < 2 || col >= n)
                return false;
            while (reader.readRecord(16 + 256 * (n - 2), rec)) {
                plat::ByteReader r(rec);
                // The row starts with 16 bytes, followed by text cells of 256 bytes, each a length
                // byte and up to 255 characters. Column 2 is the first cell; column 3 starts at 16
                // + 256 = 272. Cells that do not read as numbers are labels and are passed over.
                r.seek(16 + std::size_t(col - 2) * 256);
                int len = r.u8();
                QString text = plat::FromWindows1252(r.bytes(255).left(std::min(len, 255)));
                double v;
                if (!ReadNumberCell(text, v))
                    continue;
                min = std::min(min, v);
                max = std::max(max, v);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return NiceRange(min, max, swap, linear);
}

// Widens the range to powers of ten and, on a linear scale, narrows it again by factors of two
// while the data still fits. For 12 to 180 the top goes 1000, 500, 250 and the bottom stays at 10,
// giving 10 to 250; on a logarithmic scale it is 10 to 1000. Returns false when the range is
// empty, and for a logarithmic scale whose maximum is not above 0.
bool TBinaryData::NiceRange(double& min, double& max, bool swap, bool linear)
{
    const double origMin = min, origMax = max;
    if (max > min) {
        if (!linear && !(max > 0))
            return false;
        double mx = max, mn = min;
        if (std::fabs(mx) <= 1e-7)
            mx = 0;
        else if (mx >= 0)
            mx = std::pow(10.0, std::ceil(std::log10(mx)));
        else
            mx = -std::pow(10.0, std::floor(std::log10(std::fabs(mx))));
        // A logarithmic scale cannot reach 0 or below, so the bottom is put six decades under the
        // top: 0.001 for a top of 1000.
        if (!linear && !(mn > 0)) {
            mn = mx / 1000000.0;
        } else if (std::fabs(mn) <= 1e-7) {
            mn = 0;
        } else if (mn > 0) {
            mn = std::pow(10.0, std::floor(std::log10(mn)));
            // A linear scale starts at 0 when the bottom rounds to 1 or less: a smallest value of
            // 3 gives 1 and therefore 0.
            if (linear && mn <= 1)
                mn = 0;
        } else {
            mn = -std::pow(10.0, std::ceil(std::log10(std::fabs(mn))));
        }
        if (linear) {
            // At most two halvings, each made only if the largest value stays below the new top. A
            // negative top is doubled instead, which also moves it towards the data: -30 gives
            // -10, then -20.
            for (int k = 0; k < 2; ++k) {
                double f = mx > 0 ? 0.5 : 2.0;
                if (origMax / f < mx)
                    mx *= f;
                else
                    break;
            }
            for (int k = 0; k < 2; ++k) {
                double g = mn > 0 ? 2.0 : 0.5;
                if (origMin / g > mn)
                    mn *= g;
                else
                    break;
            }
        }
        max = mx;
        min = mn;
    }
    bool result = max > min;
    // For a scale that runs backwards the ends are exchanged after the check, so the caller gets
    // min above max on purpose.
    if (result && swap)
        std::swap(min, max);
    return result;
}
