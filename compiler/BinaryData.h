#pragma once
// The column store: the data of one borehole for one compile. Each data item
// becomes a temporary binary file (with a text companion for kinds carrying
// long texts) in the process's temporary folder; an index maps each item's
// title and entity type to its files. Freeing the store deletes every file.

#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <vector>

struct TIndex {
    int Kind = 0;
    QString BinaryFile; // name inside TempFolder
    QString TextFile;   // name inside TempFolder, or empty
    int Column = -1;
};

// Writes one column's files (binary records and text lines, CR LF). Records
// are gathered in a large buffer and written in big blocks.
class TColumnWriter {
public:
    TColumnWriter(const QString& binaryPath, const QString& textPath);
    ~TColumnWriter();
    void writeWidth(int width);
    void writeRecord(const QByteArray& record);
    void writeRecord(const void* data, std::size_t size);
    // Doubles in the file's little-endian order.
    void writeDoubles(const double* values, std::size_t count);
    void writeTextLine(const QString& line);
    void close();
    bool hasText() const { return m_text != nullptr; }
    // Bytes written to the binary file so far.
    qint64 bytesWritten() const { return m_written; }
    // Drops what was written after `size` bytes.
    void truncate(qint64 size);
    // Turns over the order of the records of `recordSize` bytes written
    // after `start` bytes, a block at a time.
    void reverseRecords(qint64 start, std::size_t recordSize);

private:
    void flush();
    std::unique_ptr<QFile> m_bin;
    std::unique_ptr<QFile> m_text;
    std::vector<char> m_buf; // a block; the first m_used bytes wait to be written
    std::size_t m_used = 0;
    qint64 m_written = 0;
};

// Reads one column's files: records of a given size until the end, and the
// companion's lines, through block buffers (only the block at hand is in
// memory). A record that ends early is a format error naming the file and
// the record.
class TColumnReader {
public:
    TColumnReader(const QString& binaryPath, const QString& textPath, const QString& title);
    ~TColumnReader();
    int Width = 0;   // width header of kinds 8, 9 and 12
    int Column = -1; // column of a multi-column file, -1 for a single item
    bool atEnd() const;
    // Reads the next record; false at the end of the file.
    bool readRecord(int size, QByteArray& out);
    // The next record's bytes in the reader's own buffer (valid until the
    // next read); null at the end of the file.
    const char* nextRecord(int size);
    // Reads the next companion line; false at its end.
    bool readTextLine(QString& line);
    qint64 recordIndex() const { return m_records; }
    // Complete records of `size` bytes in the file (after the width
    // header); a file that ends inside a record is a format error naming the
    // file and that record.
    qint64 recordCount(int size) const;
    // Moves to record `index` of `size` bytes for the next read.
    void seekRecord(qint64 index, int size);

private:
    friend class TBinaryData;
    // Makes `size` bytes available at m_pos when the file has them.
    bool fillBuffer(std::size_t size);
    std::unique_ptr<QFile> m_file;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    qint64 m_dataStart = 0; // bytes of the width header
    std::unique_ptr<QFile> m_textFile;
    QByteArray m_textPending; // companion bytes read but not yet cut into lines
    qsizetype m_textPos = 0;  // where the next line starts in it
    bool m_textEof = false;
    qint64 m_records = 0;
    QString m_title;
    QString m_path;
};

class TBinaryData {
public:
    TBinaryData(bool quiet, double topDepth, double bottomDepth, double elevation, double easting, double northing);
    ~TBinaryData();
    TBinaryData(const TBinaryData&) = delete;
    TBinaryData& operator=(const TBinaryData&) = delete;

    bool IgnoreSwapped = false;
    int DepthSign = 1;
    QString EditTextFile;
    QString NoteTextFile;
    QString NoteFile;
    bool Quiet = false;
    QString TempFolder;
    double TopDepth = 0;
    double BottomDepth = 0;
    double Elevation = 0;
    double Easting = 0;
    double Northing = 0;
    int ErrorCode = 0;
    int ErrorRow = 0;
    int ErrorCol = 0;

    // A value of a number column that is not a number: the log leaves it out
    // (a missing value) and the compile names it afterwards. row and column
    // count from 1 (row 1: the page's first data row); line: the data file's
    // line, 0 when the value came from the editor.
    struct UnreadValue {
        QString page;
        int row = 0;
        int column = 0;
        QString text;
        int line = 0;
    };
    std::vector<UnreadValue> UnreadValues;
    void NoteUnreadValue(const QString& page, int row, int column, const QString& text, int line = 0);
    // One message naming the page, row and column of every unread value
    // (the first 100 of them, then their number); empty when there is none.
    QString UnreadValuesMessage(const QString& dataName) const;

    // The folder of the column files: the system's temporary folder (this
    // process's own folder in it), or the user's application folder when
    // there is none; throws "Unable to create a path for temporary files."
    // when neither exists.
    static QString ChooseTempFolder(const QString& systemTemp, const QString& appData);

    // Creates and registers a column's files. names: the column names of
    // kinds 17 (multi-curve) and 18 (multi-interval). Returns null when
    // registering failed; a file that cannot be created is reported and the
    // error is thrown on.
    std::unique_ptr<TColumnWriter> CreateColumnFiles(const QString& title, int kind, const QStringList& names = {});
    void AppendEditText(const QByteArray& record);
    void AppendNote(const QByteArray& record, const QString& text);

    // Opens a column for reading; null when there is no such column.
    std::unique_ptr<TColumnReader> OpenColumnData(const QString& title, int kind);
    bool ColumnMinMax(const QString& title, int kind, double& max, double& min, bool swap, bool linear);
    static bool NiceRange(double& min, double& max, bool swap, bool linear);

    struct Entry {
        QString title;
        TIndex index;
    };
    const std::vector<Entry>& Index() const { return m_index; }
    // Full paths of every file the store made (for tests and clean-up checks).
    QStringList Files() const;

private:
    // Index of the first entry with the title and kind, or -1. exactOnly:
    // stop at the first entry with another title (the min/max lookup).
    int lookup(const QString& title, int kind, bool exactStop) const;
    void addEntry(const QString& title, const TIndex& idx);
    QString newFileName(const QString& prefix);

    std::vector<Entry> m_index; // sorted by upper-cased title, stable
    std::unique_ptr<TColumnWriter> m_editText;
    std::unique_ptr<TColumnWriter> m_notes;
};
