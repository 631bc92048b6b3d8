#pragma once
// dBASE III tables (.dbf, with an optional .dbt memo companion), read record
// by record; field values come out as text. The table is only ever read: the
// field offsets live in memory, never in the file.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <stdexcept>
#include <vector>

// The table's failures. what() is the message the user sees ("Not a DBF
// file", ...); Code is its number (1 to 14).
// Record, when not 0, is the record the failure lies at (the first record
// a shortened file does not hold whole).
class EDBFError : public std::runtime_error {
public:
    EDBFError(int code, const char* message) : std::runtime_error(message), Code(code) {}
    int Code;
    std::int64_t Record = 0;
    QString Message() const { return QString::fromUtf8(what()); }
};

#define CORVANE_DBF_ERROR(n, text)                                                                                     \
    class EDBFError##n : public EDBFError {                                                                            \
    public:                                                                                                            \
        EDBFError##n() : EDBFError(1##n - 100, text) {}                                                                \
    };
CORVANE_DBF_ERROR(01, "Cannot open file")
CORVANE_DBF_ERROR(02, "Error reading from file")
CORVANE_DBF_ERROR(03, "Not a DBF file")
CORVANE_DBF_ERROR(04, "Error writing to file")
CORVANE_DBF_ERROR(05, "Error in structure")
CORVANE_DBF_ERROR(06, "Empty structure")
CORVANE_DBF_ERROR(07, "Record out of range")
CORVANE_DBF_ERROR(08, "Unknown field name")
CORVANE_DBF_ERROR(11, "Memory error")
CORVANE_DBF_ERROR(12, "Field index out of range")
#undef CORVANE_DBF_ERROR

// One field definition. The constructor normalises name, type, length and
// decimals the way dBASE III stores them.
class TDBFFieldDef {
public:
    TDBFFieldDef(const QString& name, char type, int length, int decimals);
    const QString& GetName() const { return m_name; }
    char Type() const { return m_type; }
    int Length() const { return m_length; }
    int Decimals() const { return m_decimals; }
    std::int32_t Spare = -1;

private:
    QString m_name;
    char m_type = 'C';
    int m_length = 1;
    int m_decimals = 0;
};

// The list of field definitions of a table.
class TDBFStructure {
public:
    void Clear() { m_fields.clear(); }
    int Count() const { return int(m_fields.size()); }
    const TDBFFieldDef& Get(int index) const { return *m_fields.at(size_t(index)); }
    void Add(const TDBFFieldDef& def) { m_fields.push_back(std::make_unique<TDBFFieldDef>(def)); }
    // Replaces the list by copies of the given definitions.
    void SetFieldList(const TDBFStructure& other);

private:
    std::vector<std::unique_ptr<TDBFFieldDef>> m_fields;
};

class TDBFTable;

// One field of the open table, bound to its definition.
class TDBFField {
public:
    TDBFField(const TDBFTable* table, const TDBFFieldDef* def, int offset, int length)
        : m_table(table), m_def(def), m_offset(offset), m_length(length)
    {
    }
    const TDBFFieldDef& Def() const { return *m_def; }
    // The field's text in the current record (see TDBFTable::GetFieldText).
    QString AsString() const;

private:
    friend class TDBFTable;
    const TDBFTable* m_table;
    const TDBFFieldDef* m_def;
    int m_offset; // inside the record, from 1 behind the deletion flag
    int m_length; // the length in the file's descriptor: the bytes it has in a record
};

class TDBFTable {
public:
    TDBFTable();
    ~TDBFTable();
    TDBFTable(const TDBFTable&) = delete;
    TDBFTable& operator=(const TDBFTable&) = delete;

    bool ReadOnly = false; // the table is never written either way
    bool OEMConvert = false;
    bool AutoUpdate = true;

    // Opens the table; throws an EDBFError. A file that ends inside its
    // header (the field descriptors cut) gives "Error reading from file"; a
    // table whose field lengths do not fit its record size is refused with
    // "Error in structure". A record longer than its fields (padding after
    // the last field) is read field by field: the padding belongs to none.
    void Open(const QString& fileName);
    void Close();
    bool IsOpen() const { return m_file.isOpen(); }

    void GoTo(std::int64_t record);
    void GoLast() { GoTo(RecordCount()); }
    std::int64_t CurrentRecord() const { return m_current; }

    std::int64_t RecordCount() const { return m_recordCount; }
    int FieldCount() const { return int(m_fields.size()); }
    bool IsMemoTable() const { return m_version == 0x83; }
    int Version() const { return m_version; }
    int HeaderSize() const { return m_headerSize; }
    int RecordSize() const { return m_recordSize; }
    std::int32_t NextMemoBlock() const { return m_nextMemoBlock; }
    const QString& TableName() const { return m_tableName; }
    const QString& FileName() const { return m_fileName; }
    const QString& MemoName() const { return m_memoName; }
    const TDBFStructure& Structure() const { return m_structure; }
    // The deletion flag of the current record ('*' for deleted).
    char DeletionFlag() const;

    const TDBFField& Fields(int index) const;
    // The field's bytes in the current record.
    QByteArray FieldBytes(const QString& name) const;
    // The field's bytes in the current record as its text is made of them:
    // up to a NUL, trailing blanks removed (leading blanks kept). Valid until
    // the next GoTo.
    std::string_view FieldTextBytes(const TDBFField& field) const;
    // The field's text is these bytes as they are (printable ASCII, the same
    // in every code page a table's texts are read in).
    static bool IsPlainText(std::string_view bytes);
    // The text of the named field in the current record: at most its length,
    // up to a NUL, trailing blanks removed (leading blanks kept); true when
    // not empty.
    bool GetFieldText(const QString& name, QString& text) const;

private:
    // Refuses a header whose size does not fit its descriptors or records
    // that do not begin with a deletion flag (they would be read late).
    void checkRecordStart(const QByteArray& descriptors, int count, qint64 fileSize);
    [[noreturn]] static void throwCannotOpen(const QString& why);
    friend class TDBFField;
    QFile m_file;
    QString m_fileName;
    QString m_tableName;
    QString m_memoName;
    int m_version = 0x03;
    std::int64_t m_recordCount = 0;
    int m_headerSize = 33;
    int m_recordSize = 1;
    std::int32_t m_nextMemoBlock = 0;
    std::int64_t m_current = 0;
    int m_codePage = 1252; // of the character fields
    QByteArray m_record;
    // Records are read a block at a time: the records from m_blockFirst on.
    QByteArray m_block;
    std::int64_t m_blockFirst = 0;
    std::int64_t m_blockCount = 0;
    TDBFStructure m_structure;
    std::vector<TDBFField> m_fields;

    void reset();
    const TDBFField& fieldByName(const QString& name, bool last) const;
    QString fieldText(const TDBFField& field) const;
};
