#include "compiler/BinaryData.h"
#include "compiler/CompileSettings.h"

#include "foundation/Messages.h"
#include "platform/Bytes.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"
#include "platform/Numeric.h"
#include "compiler/ColumnFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <stdexcept>

namespace {

class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

void writeAll(QFile& f, const QByteArray& b)
{
    if (f.write(b) != b.size())
        throw StoreError(QStringLiteral("Unable to write file \"") + f.fileName() + QStringLiteral("\": ") + f.errorString());
}

} // namespace

namespace {

constexpr std::size_t kColumnBlock = 1 << 18;

} // namespace

TColumnWriter::TColumnWriter(const QString& binaryPath, const QString& textPath)
{
    m_bin = std::make_unique<QFile>(binaryPath);
    if (!m_bin->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        throw StoreError(m_bin->errorString());
    if (!textPath.isEmpty()) {
        m_text = std::make_unique<QFile>(textPath);
        if (!m_text->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw StoreError(m_text->errorString());
    }
    // The block grows with what is written: a store of thousands of short
    // columns does not clear a full block for each.
}

TColumnWriter::~TColumnWriter()
{
    try {
        close();
    } catch (...) {
    }
}

void TColumnWriter::flush()
{
    if (m_used == 0 || !m_bin || !m_bin->isOpen())
        return;
    const qint64 n = qint64(m_used);
    const qint64 put = m_bin->write(m_buf.data(), n);
    m_used = 0;
    if (put != n)
        throw StoreError(QStringLiteral("Unable to write file \"") + m_bin->fileName() + QStringLiteral("\": ") +
                         m_bin->errorString());
}

void TColumnWriter::writeRecord(const void* data, std::size_t size)
{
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
    if (m_used + size > m_buf.size())
        m_buf.resize(std::min(kColumnBlock, std::max({m_used + size, 2 * m_buf.size(), std::size_t(4096)})));
    std::memcpy(m_buf.data() + m_used, data, size);
    m_used += size;
    m_written += qint64(size);
}

void TColumnWriter::writeDoubles(const double* values, std::size_t count)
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

void TColumnWriter::writeWidth(int width)
{
    plat::ByteWriter w;
    w.i32(width);
    writeRecord(w.data());
}

void TColumnWriter::writeRecord(const QByteArray& record) { writeRecord(record.constData(), std::size_t(record.size())); }

void TColumnWriter::writeTextLine(const QString& line)
{
    if (!m_text)
        return;
    writeAll(*m_text, plat::ToWindows1252(line) + "\r\n");
}

void TColumnWriter::truncate(qint64 size)
{
    flush();
    if (size < 0 || size > m_written)
        return;
    if (!m_bin->resize(size) || !m_bin->seek(size))
        throw StoreError(QStringLiteral("Unable to write file \"") + m_bin->fileName() + QStringLiteral("\": ") +
                         m_bin->errorString());
    m_written = size;
}

void TColumnWriter::reverseRecords(qint64 start, std::size_t recordSize)
{
    flush();
    if (recordSize == 0 || start < 0 || start > m_written)
        return;
    const qint64 count = (m_written - start) / qint64(recordSize);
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
    auto reverseInPlace = [&](std::vector<char>& b) {
        const std::size_t n = b.size() / recordSize;
        std::vector<char> tmp(recordSize);
        for (std::size_t i = 0, j = n ? n - 1 : 0; i < j; ++i, --j) {
            std::memcpy(tmp.data(), b.data() + i * recordSize, recordSize);
            std::memcpy(b.data() + i * recordSize, b.data() + j * recordSize, recordSize);
            std::memcpy(b.data() + j * recordSize, tmp.data(), recordSize);
        }
    };
    qint64 lo = 0, hi = count;
    while (hi - lo >= 2) {
        const qint64 k = std::min(perBlock, (hi - lo) / 2);
        readAt(lo, k, front);
        readAt(hi - k, k, back);
        reverseInPlace(front);
        reverseInPlace(back);
        writeAt(lo, back);
        writeAt(hi - k, front);
        lo += k;
        hi -= k;
    }
    if (!m_bin->seek(m_written))
        fail();
}

void TColumnWriter::close()
{
    if (m_bin && m_bin->isOpen()) {
        flush();
        m_bin->close();
    }
    if (m_text)
        m_text->close();
}

TColumnReader::TColumnReader(const QString& binaryPath, const QString& textPath, const QString& title)
    : m_title(title), m_path(binaryPath)
{
    m_file = std::make_unique<QFile>(binaryPath);
    if (!m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw StoreError(QStringLiteral("Unable to open the column file \"") + binaryPath + QStringLiteral("\": ") +
                         m_file->errorString());
    // A block, or the whole file when it is shorter.
    m_buf.resize(std::size_t(std::clamp<qint64>(m_file->size(), 64, qint64(kColumnBlock))));
    if (!textPath.isEmpty()) {
        m_textFile = std::make_unique<QFile>(textPath);
        if (!m_textFile->open(QIODevice::ReadOnly))
            throw StoreError(QStringLiteral("Unable to open the column file \"") + textPath + QStringLiteral("\": ") +
                             m_textFile->errorString());
    }
}

TColumnReader::~TColumnReader() = default;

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
            throw StoreError(QStringLiteral("Unable to read the column file \"") + m_path + QStringLiteral("\": ") +
                             m_file->errorString());
        if (got == 0)
            m_eof = true;
        m_end += std::size_t(got);
    }
    return m_end - m_pos >= size;
}

bool TColumnReader::atEnd() const { return m_pos >= m_end && (m_eof || m_file->atEnd()); }

const char* TColumnReader::nextRecord(int size)
{
    if (size <= 0)
        return nullptr;
    if (!fillBuffer(std::size_t(size))) {
        if (m_pos >= m_end)
            return nullptr;
        throw plat::FormatError(QStringLiteral("Record %1 of the column \"%2\" ends early in file \"%3\"")
                                    .arg(m_records).arg(m_title, m_path));
    }
    const char* p = m_buf.data() + m_pos;
    m_pos += std::size_t(size);
    ++m_records;
    return p;
}

qint64 TColumnReader::recordCount(int size) const
{
    if (size <= 0)
        return 0;
    const qint64 bytes = std::max<qint64>(0, m_file->size() - m_dataStart);
    const qint64 count = bytes / size;
    if (bytes % size != 0)
        throw plat::FormatError(QStringLiteral("Record %1 of the column \"%2\" ends early in file \"%3\"")
                                    .arg(count).arg(m_title, m_path));
    return count;
}

void TColumnReader::seekRecord(qint64 index, int size)
{
    if (!m_file->seek(m_dataStart + index * size))
        throw StoreError(QStringLiteral("Unable to read the column file \"") + m_path + QStringLiteral("\": ") +
                         m_file->errorString());
    m_pos = m_end = 0;
    m_eof = false;
    m_records = index;
}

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
        if (i < n && (t[i] == '\n' || i + 1 < n || m_textEof)) {
            line = plat::FromWindows1252(m_textPending.mid(m_textPos, i - m_textPos));
            qsizetype next = i + 1;
            if (t[i] == '\r' && next < n && t[next] == '\n')
                ++next;
            m_textPos = next;
            return true;
        }
        if (m_textEof) {
            if (m_textPos >= n)
                return false;
            line = plat::FromWindows1252(m_textPending.mid(m_textPos));
            m_textPos = n;
            return true;
        }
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
}

QString TBinaryData::ChooseTempFolder(const QString& systemTemp, const QString& appData)
{
    for (const QString& folder : {systemTemp, appData})
        if (!folder.isEmpty() && QDir(folder).exists())
            return QDir(folder).absolutePath() + QLatin1Char('/');
    throw std::runtime_error("Unable to create a path for temporary files.");
}

TBinaryData::~TBinaryData()
{
    if (m_editText)
        m_editText->close();
    if (m_notes)
        m_notes->close();
    for (const Entry& e : m_index) {
        if (!e.index.BinaryFile.isEmpty())
            QFile::remove(TempFolder + e.index.BinaryFile);
        if (!e.index.TextFile.isEmpty())
            QFile::remove(TempFolder + e.index.TextFile);
    }
}

void TBinaryData::NoteUnreadValue(const QString& page, int row, int column, const QString& text, int line)
{
    UnreadValues.push_back({page, row, column, text.trimmed().left(40), line});
}

QString TBinaryData::UnreadValuesMessage(const QString& dataName) const
{
    if (UnreadValues.empty())
        return QString();
    constexpr std::size_t kListed = 100;
    QString out = QStringLiteral("%1 value(s) of number columns in [%2] are not numbers and were left out of the log:")
                      .arg(UnreadValues.size())
                      .arg(dataName);
    for (std::size_t i = 0; i < UnreadValues.size() && i < kListed; ++i) {
        const UnreadValue& u = UnreadValues[i];
        out += QStringLiteral("\r\n  Page [%1], row %2, column %3").arg(u.page).arg(u.row).arg(u.column);
        if (u.line > 0)
            out += QStringLiteral(" (line %1)").arg(u.line);
        out += QStringLiteral(": \"%1\"").arg(u.text);
    }
    if (UnreadValues.size() > kListed)
        out += QStringLiteral("\r\n  ... and %1 more.").arg(UnreadValues.size() - kListed);
    return out;
}

QStringList TBinaryData::Files() const
{
    QStringList out;
    for (const Entry& e : m_index) {
        if (!e.index.BinaryFile.isEmpty() && !out.contains(TempFolder + e.index.BinaryFile))
            out.append(TempFolder + e.index.BinaryFile);
        if (!e.index.TextFile.isEmpty() && !out.contains(TempFolder + e.index.TextFile))
            out.append(TempFolder + e.index.TextFile);
    }
    return out;
}

QString TBinaryData::newFileName(const QString& prefix)
{
    // A new, unique name made by creating the file exclusively.
    for (int attempt = 0; attempt < 65536; ++attempt) {
        QString name = prefix + QString::number(QRandomGenerator::global()->bounded(0x10000), 16).toUpper().rightJustified(4, QLatin1Char('0')) + QStringLiteral(".tmp");
        QFile f(TempFolder + name);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
    }
    throw StoreError(QStringLiteral("No free temporary file name in ") + TempFolder);
}

void TBinaryData::addEntry(const QString& title, const TIndex& idx)
{
    const QString key = title.toUpper();
    auto it = std::upper_bound(m_index.begin(), m_index.end(), key,
                               [](const QString& k, const Entry& e) { return k < e.title.toUpper(); });
    m_index.insert(it, Entry{title, idx});
}

std::unique_ptr<TColumnWriter> TBinaryData::CreateColumnFiles(const QString& title, int kind, const QStringList& names)
{
    QString binName, textName;
    try {
        binName = newFileName(QStringLiteral("QND"));
    } catch (const std::exception& e) {
        ShowError(QString::fromStdString(e.what()) + QStringLiteral(" - Unable to create a temporary binary file [") +
                  binName + QStringLiteral("] for the data: ") + title);
        throw;
    }
    if (colfile::HasTextCompanion(kind)) {
        try {
            textName = newFileName(QStringLiteral("QNT"));
        } catch (const std::exception& e) {
            QFile::remove(TempFolder + binName);
            ShowError(QString::fromStdString(e.what()) + QStringLiteral(" - Unable to create a temporary text file [") +
                      textName + QStringLiteral("] for the data: ") + title);
            throw;
        }
    }
    std::unique_ptr<TColumnWriter> writer;
    try {
        writer = std::make_unique<TColumnWriter>(TempFolder + binName, textName.isEmpty() ? QString() : TempFolder + textName);
    } catch (const std::exception& e) {
        // Register the names anyway so the files are deleted with the store.
        addEntry(title.toUpper(), TIndex{kind, binName, textName, -1});
        ShowError(QString::fromStdString(e.what()) + QStringLiteral(" - Unable to create a temporary binary file [") +
                  binName + QStringLiteral("] for the data: ") + title);
        throw;
    }
    if (kind == 17) {
        for (int i = 0; i < names.size(); ++i)
            addEntry(names[i], TIndex{8, binName, QString(), i + 1});
        if (names.isEmpty())
            addEntry(title.toUpper(), TIndex{8, binName, QString(), -1});
    } else if (kind == 18) {
        for (int i = 0; i < names.size(); ++i)
            addEntry(names[i], TIndex{9, binName, QString(), i + 2});
        if (names.isEmpty())
            addEntry(title.toUpper(), TIndex{9, binName, QString(), -1});
    } else {
        addEntry(title.toUpper(), TIndex{kind, binName, textName, -1});
        if (kind == 28) {
            NoteFile = TempFolder + binName;
            NoteTextFile = TempFolder + textName;
        } else if (kind == 1) {
            EditTextFile = TempFolder + binName;
        }
    }
    return writer;
}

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

int TBinaryData::lookup(const QString& title, int kind, bool exactStop) const
{
    const QString key = title.toUpper();
    auto it = std::lower_bound(m_index.begin(), m_index.end(), key,
                               [](const Entry& e, const QString& k) { return e.title.toUpper() < k; });
    if (it == m_index.end() || it->title.toUpper() != key)
        return -1;
    if (it->index.Kind == kind)
        return int(it - m_index.begin());
    for (auto j = it + 1; j != m_index.end(); ++j) {
        if (exactStop) {
            if (j->title != it->title)
                return -1;
        } else if (j->title.toUpper() != key) {
            continue;
        }
        if (j->index.Kind == kind)
            return int(j - m_index.begin());
    }
    return -1;
}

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
    int i = lookup(title, kind, false);
    if (i < 0)
        return nullptr;
    const TIndex& idx = m_index[std::size_t(i)].index;
    try {
        auto reader = std::make_unique<TColumnReader>(
            TempFolder + idx.BinaryFile, idx.TextFile.isEmpty() ? QString() : TempFolder + idx.TextFile, title);
        if (colfile::HasWidthHeader(kind)) {
            QByteArray w;
            if (!reader->readRecord(4, w))
                throw plat::FormatError(QStringLiteral("The column \"") + title + QStringLiteral("\" has no width header"));
            plat::ByteReader r(w);
            reader->Width = r.i32();
            reader->m_records = 0;
            reader->m_dataStart = 4;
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

bool TBinaryData::ColumnMinMax(const QString& title, int kind, double& max, double& min, bool swap, bool linear)
{
    if (kind != 8 && kind != 9 && kind != 24)
        return false;
    int i = lookup(title, kind, true);
    if (i < 0)
        return false;
    const TIndex& idx = m_index[std::size_t(i)].index;
    min = 1e27;
    max = -1e27;
    try {
        TColumnReader reader(TempFolder + idx.BinaryFile, QString(), title);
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
                r.seek(16 + std::size_t(col - 2) * 256);
                int len = r.u8();
                QString text = plat::FromWindows1252(r.bytes(255).left(std::min(len, 255)));
                double v;
                if (!plat::UserLocale::current().parse(text, v) && !plat::TextToFloat(text, v))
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
        if (!linear && !(mn > 0)) {
            mn = mx / 1000000.0;
        } else if (std::fabs(mn) <= 1e-7) {
            mn = 0;
        } else if (mn > 0) {
            mn = std::pow(10.0, std::floor(std::log10(mn)));
            if (linear && mn <= 1)
                mn = 0;
        } else {
            mn = -std::pow(10.0, std::ceil(std::log10(std::fabs(mn))));
        }
        if (linear) {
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
    if (result && swap)
        std::swap(min, max);
    return result;
}
