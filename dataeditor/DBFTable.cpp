#include "dataeditor/DBFTable.h"

#include "platform/FileRead.h"
#include "platform/OemCodePages.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

std::uint16_t u16At(const QByteArray& b, int at)
{
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

std::int32_t i32At(const QByteArray& b, int at)
{
    return std::int32_t(std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8) |
                        (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24));
}

// The file in the folder whose name matches ignoring case (the exact name
// first); empty when there is none.
QString findIgnoringCase(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo fi(path);
    const QDir dir = fi.absoluteDir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

} // namespace

// ------------------------------------------------------------ field definitions

TDBFFieldDef::TDBFFieldDef(const QString& name, char type, int length, int decimals)
{
    m_name = name.trimmed().left(10).toUpper();
    if (type >= 'a' && type <= 'z')
        type = char(type - 'a' + 'A');
    switch (type) {
    case 'D': m_type = 'D'; m_length = 8; break;
    case 'L': m_type = 'L'; m_length = 1; break;
    case 'M': m_type = 'M'; m_length = 10; break;
    case 'N':
        m_type = 'N';
        m_length = length <= 0 ? 1 : std::min(length, 19);
        m_decimals = std::clamp(decimals, 0, 18);
        break;
    default:
        m_type = 'C';
        m_length = length <= 0 ? 1 : (length >= 255 ? 254 : length);
        break;
    }
}

void TDBFStructure::SetFieldList(const TDBFStructure& other)
{
    m_fields.clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(other.Get(i));
}

QString TDBFField::AsString() const { return m_table->fieldText(*this); }

// ------------------------------------------------------------ table

TDBFTable::TDBFTable() = default;

TDBFTable::~TDBFTable() { Close(); }

void TDBFTable::Close()
{
    if (m_file.isOpen())
        m_file.close();
}

void TDBFTable::reset()
{
    Close();
    m_record.clear();
    m_block.clear();
    m_blockFirst = m_blockCount = 0;
    m_structure.Clear();
    m_fields.clear();
    m_current = 0;
    m_version = 0x03;
    m_recordCount = 0;
    m_headerSize = 33;
    m_recordSize = 1;
    m_nextMemoBlock = 0;
    m_codePage = 1252;
    m_tableName.clear();
    m_memoName.clear();
}

void TDBFTable::Open(const QString& fileName)
{
    reset();
    m_fileName = fileName.left(255);
    m_file.setFileName(m_fileName);
    // Opened for reading only: the import never changes the table. A file
    // that is refused is refused for its true reason (missing, a folder, a
    // pipe or a device, a link that loops, a file without end).
    QString why;
    if (!plat::OpenRegularFile(m_file, &why))
        throwCannotOpen(why);
    const QByteArray header = m_file.read(32);
    if (header.size() != 32) {
        Close();
        throw EDBFError02();
    }
    const int version = std::uint8_t(header[0]);
    if (version != 0x03 && version != 0x83) {
        Close();
        throw EDBFError03();
    }
    const std::int32_t records = i32At(header, 4);
    const int headerSize = u16At(header, 8);
    const int recordSize = u16At(header, 10);
    const int languageDriver = std::uint8_t(header[29]);
    // The lengths of the file are checked before they are used.
    const qint64 fileSize = m_file.size();
    if (records < 0 || headerSize < 33 || recordSize < 1) {
        Close();
        throw EDBFError05();
    }
    // A header that the file does not hold whole: the descriptors cannot be
    // read.
    if (headerSize > fileSize) {
        Close();
        throw EDBFError02();
    }
    m_version = version;
    m_recordCount = records;
    m_headerSize = headerSize;
    m_recordSize = recordSize;
    if (languageDriver == 0x01)
        m_codePage = 437;
    else if (languageDriver == 0x02)
        m_codePage = 850;
    else if (OEMConvert)
        m_codePage = 437;

    // The descriptors and their terminator.
    const int descriptorBytes = headerSize - 32;
    const QByteArray descriptors = m_file.read(descriptorBytes);
    if (descriptors.size() != descriptorBytes) {
        Close();
        throw EDBFError02();
    }
    // The descriptors end at the byte 0x0D. A header too small for one
    // field descriptor: the descriptors the file holds lie beyond the
    // header, where the records begin. A table of no fields is not read as
    // an empty table.
    if ((descriptorBytes - 1) / 32 < 1) {
        Close();
        throw EDBFError02();
    }
    int count = 0;
    while (count * 32 < descriptorBytes && std::uint8_t(descriptors[count * 32]) != 0x0D)
        ++count;
    if (count * 32 >= descriptorBytes) {
        // No terminator after the descriptors the header has room for: it
        // holds some but not all of them (the rest would be read as rows).
        Close();
        if (count < 1)
            throw EDBFError02();
        throw EDBFError05();
    }
    if (count < 1) {
        Close();
        throw EDBFError02();
    }
    checkRecordStart(descriptors, count, fileSize);
    m_fields.reserve(size_t(count));
    int offset = 1;
    for (int i = 0; i < count; ++i) {
        const int at = i * 32;
        QByteArray name = descriptors.mid(at, 11);
        const qsizetype nul = name.indexOf('\0');
        if (nul >= 0)
            name.truncate(nul);
        const char type = descriptors[at + 11];
        const int length = std::uint8_t(descriptors[at + 16]);
        const int decimals = std::uint8_t(descriptors[at + 17]);
        // A field that reaches past the record would read beyond the record
        // buffer: the table's structure is broken.
        if (offset + length > recordSize) {
            Close();
            m_fields.clear();
            m_structure.Clear();
            throw EDBFError05();
        }
        m_structure.Add(TDBFFieldDef(plat::FromWindows1252(name), type, length, decimals));
        offset += length;
    }
    // The definitions normalise lengths; the field keeps the length in the
    // file, which is what the record holds.
    offset = 1;
    for (int i = 0; i < count; ++i) {
        const int length = std::uint8_t(descriptors[i * 32 + 16]);
        m_fields.emplace_back(this, &m_structure.Get(i), offset, length);
        offset += length;
    }
    m_record.fill(' ', recordSize);
    m_tableName = m_fileName.toUpper();
    if (IsMemoTable()) {
        QString memo = m_fileName;
        const qsizetype dot = memo.lastIndexOf(QLatin1Char('.'));
        const qsizetype slash = std::max(memo.lastIndexOf(QLatin1Char('/')), memo.lastIndexOf(QLatin1Char('\\')));
        if (dot > slash)
            memo.truncate(dot);
        memo += QStringLiteral(".DBT");
        const QString found = findIgnoringCase(memo);
        QFile mf(found);
        if (found.isEmpty())
            throwCannotOpen(QStringLiteral("The memo file \"%1\" does not exist.").arg(memo));
        QString why;
        if (!plat::OpenRegularFile(mf, &why))
            throwCannotOpen(why);
        const QByteArray block = mf.read(4);
        if (block.size() != 4)
            throw EDBFError02();
        m_nextMemoBlock = i32At(block, 0);
        m_memoName = found.toUpper();
    }
}

void TDBFTable::checkRecordStart(const QByteArray& descriptors, int count, qint64 fileSize)
{
    auto refuse = [&](const QString& why) {
        Close();
        throw EDBFError(5, (QStringLiteral("Error in structure: ") + why).toUtf8().constData());
    };
    // The header ends after the descriptors' terminator; bytes the header
    // says it holds beyond it are padding (zeros). Anything else there is
    // the first record, which would be read one or more bytes late.
    const int ends = 32 + count * 32 + 1;
    for (int i = count * 32 + 1; i < descriptors.size(); ++i)
        if (descriptors[i] != '\0')
            refuse(QStringLiteral("the header says it holds %1 bytes, but its %2 field descriptors end at byte %3 "
                                  "and the records begin there")
                       .arg(m_headerSize)
                       .arg(count)
                       .arg(ends));
    // Every record begins with its deletion flag, a blank or '*': a record
    // that does not is not where the header and the record size put it. A
    // file cut inside its records is named record by record as they are
    // read.
    const qint64 whole = std::min<qint64>(m_recordCount, std::max<qint64>(0, fileSize - m_headerSize) / m_recordSize);
    const qint64 perRead = std::max<qint64>(1, (1 << 20) / m_recordSize);
    QByteArray block;
    for (qint64 first = 0; first < whole; first += perRead) {
        const qint64 n = std::min<qint64>(perRead, whole - first);
        if (!m_file.seek(qint64(m_headerSize) + first * m_recordSize)) {
            Close();
            throw EDBFError02();
        }
        block = m_file.read(n * m_recordSize);
        if (block.size() != n * m_recordSize) {
            Close();
            throw EDBFError02();
        }
        for (qint64 i = 0; i < n; ++i) {
            const char flag = block[qsizetype(i * m_recordSize)];
            if (flag != ' ' && flag != '*')
                refuse(QStringLiteral("record %1 does not begin with a deletion flag (a blank or '*'); the header "
                                      "size or the record size does not fit the records")
                           .arg(first + i + 1));
        }
    }
}

void TDBFTable::GoTo(std::int64_t record)
{
    m_current = 0;
    if (record < 1 || record > m_recordCount)
        throw EDBFError07();
    if (!m_file.isOpen() || m_record.size() != m_recordSize)
        throw EDBFError11();
    if (record < m_blockFirst || record >= m_blockFirst + m_blockCount) {
        // A block of records from this one on, about a megabyte: a table
        // read record after record costs one read a block.
        m_blockFirst = m_blockCount = 0;
        const std::int64_t perRead = std::max<std::int64_t>(1, (1 << 20) / m_recordSize);
        const std::int64_t count = std::min<std::int64_t>(perRead, m_recordCount - record + 1);
        if (!m_file.seek(qint64(m_headerSize) + (record - 1) * qint64(m_recordSize)))
            throw EDBFError02();
        m_block.resize(qsizetype(count * m_recordSize));
        const qint64 got = m_file.read(m_block.data(), m_block.size());
        if (got < m_recordSize) {
            // A file cut short fails at the first record it does not hold
            // whole, whichever record was asked for.
            EDBFError02 e;
            const qint64 held = std::max<qint64>(0, m_file.size() - m_headerSize) / m_recordSize;
            e.Record = std::min<qint64>(record, held + 1);
            throw e;
        }
        m_blockFirst = record;
        m_blockCount = got / m_recordSize;
    }
    std::memcpy(m_record.data(), m_block.constData() + (record - m_blockFirst) * m_recordSize, size_t(m_recordSize));
    m_current = record;
}

void TDBFTable::throwCannotOpen(const QString& why)
{
    const QString text = QString::fromLatin1(EDBFError01().what()) + QStringLiteral(": ") + why;
    throw EDBFError(1, text.toUtf8().constData());
}

char TDBFTable::DeletionFlag() const { return m_current > 0 && !m_record.isEmpty() ? m_record[0] : ' '; }

const TDBFField& TDBFTable::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDBFError12();
    return m_fields[size_t(index)];
}

const TDBFField& TDBFTable::fieldByName(const QString& name, bool last) const
{
    const TDBFField* found = nullptr;
    for (const TDBFField& f : m_fields) {
        if (f.m_def->GetName().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            found = &f;
            if (!last)
                break;
        }
    }
    if (!found)
        throw EDBFError08();
    return *found;
}

QByteArray TDBFTable::FieldBytes(const QString& name) const
{
    if (m_record.isEmpty())
        throw EDBFError11();
    if (m_current == 0)
        throw EDBFError07();
    const TDBFField& f = fieldByName(name, true);
    return m_record.mid(f.m_offset, f.m_length);
}

std::string_view TDBFTable::FieldTextBytes(const TDBFField& field) const
{
    if (m_current == 0)
        throw EDBFError07();
    if (m_structure.Count() == 0)
        throw EDBFError06();
    std::string_view bytes(m_record.constData() + field.m_offset, size_t(field.m_length));
    const size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    while (!bytes.empty() && bytes.back() == ' ')
        bytes.remove_suffix(1);
    return bytes;
}

bool TDBFTable::IsPlainText(std::string_view bytes)
{
    for (const char c : bytes)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

QString TDBFTable::fieldText(const TDBFField& field) const
{
    if (m_current == 0)
        throw EDBFError07();
    if (m_structure.Count() == 0)
        throw EDBFError06();
    // The field's own length: bytes after the last field (a record size
    // larger than the fields need) are padding.
    QByteArray bytes = m_record.mid(field.m_offset, field.m_length);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    if (field.m_def->Type() == 'C' && m_codePage != 1252)
        return plat::FromOemCodePage(bytes, m_codePage);
    return plat::FromWindows1252(bytes);
}

bool TDBFTable::GetFieldText(const QString& name, QString& text) const
{
    if (m_current == 0)
        throw EDBFError07();
    if (m_structure.Count() == 0)
        throw EDBFError06();
    text = fieldText(fieldByName(name, false));
    return !text.isEmpty();
}
