#pragma once
// The column store: the data of one borehole for one compile. Each data item
// becomes a column of binary records (with a text companion for kinds
// carrying long texts); an index maps each item's title and entity type to
// its column. A column is held in memory while it is small; a large one (and
// every column once the store's columns together are large) moves to
// temporary files in the process's temporary folder, so that a data file of
// tens of thousands of short sections makes no files and a long log keeps its
// memory bounded. Freeing the store deletes every file it made.

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <bit>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// One column's bytes: the binary records and the text companion's lines
// (CR LF). While the column is in memory both are here; once it has moved
// to files, the files hold them and the arrays are empty.
struct TColumnBytes {
    QByteArray binary;
    QByteArray text;
    bool hasText = false;
    QString binaryFile; // full paths once the column is in files, else empty
    QString textFile;
    bool inFiles() const { return !binaryFile.isEmpty(); }
};

// How much of a store's columns may stay in memory: a column of more than
// perColumn bytes (binary and text together), or one that takes the store's
// columns past total, moves to files. perColumn 0 puts every column in files
// from the start.
struct TColumnMemory {
    qint64 perColumn = 0;
    qint64 total = 0;
    qint64 used = 0; // bytes of the columns in memory
};

struct TIndex {
    int Kind = 0;
    std::shared_ptr<TColumnBytes> Data;
    int Column = -1;
};

// Writes one column (binary records and text lines, CR LF): into memory
// while the store's bounds allow, then into the column's temporary files,
// where records are gathered in a large buffer and written in big blocks.
class TColumnWriter {
public:
    // title names the column in messages; folder is where its files go.
    TColumnWriter(std::shared_ptr<TColumnBytes> bytes, std::shared_ptr<TColumnMemory> memory, const QString& folder,
                  const QString& title);
    ~TColumnWriter();
    TColumnWriter(const TColumnWriter&) = delete;
    TColumnWriter& operator=(const TColumnWriter&) = delete;
    void writeWidth(int width);
    void writeRecord(const QByteArray& record);
    void writeRecord(const void* data, std::size_t size)
    {
        // A record that fits the block of a column in files is copied there
        // in place; the rest takes the general way.
        if (m_bin && m_buf.size() - m_used >= size) {
            std::memcpy(m_buf.data() + m_used, data, size);
            m_used += size;
            m_written += qint64(size);
            return;
        }
        writeRecordSlow(data, size);
    }
    // Doubles in the file's little-endian order.
    void writeDoubles(const double* values, std::size_t count)
    {
        if constexpr (std::endian::native == std::endian::little) {
            const std::size_t size = count * sizeof(double);
            if (m_bin && m_buf.size() - m_used >= size) {
                // A row of a curve: a few doubles, copied word by word.
                char* to = m_buf.data() + m_used;
                for (std::size_t i = 0; i < count; ++i)
                    std::memcpy(to + i * sizeof(double), values + i, sizeof(double));
                m_used += size;
                m_written += qint64(size);
                return;
            }
        }
        writeDoublesSlow(values, count);
    }
    void writeTextLine(const QString& line);
    void close();
    bool hasText() const { return m_bytes->hasText; }
    // Whether the column has moved to its files.
    bool inFiles() const { return m_bytes->inFiles(); }
    // Bytes of binary records written so far.
    qint64 bytesWritten() const { return m_written; }
    // Drops what was written after `size` bytes.
    void truncate(qint64 size);
    // Turns over the order of the records of `recordSize` bytes written
    // after `start` bytes, a block at a time.
    void reverseRecords(qint64 start, std::size_t recordSize);

private:
    void writeRecordSlow(const void* data, std::size_t size);
    void writeDoublesSlow(const double* values, std::size_t count);
    void flush();
    // Counts `added` more bytes in memory and moves the column to its files
    // when a bound is passed.
    void grew(qint64 added);
    // Creates the column's files and writes what memory held into them.
    void moveToFiles();
    std::shared_ptr<TColumnBytes> m_bytes;
    std::shared_ptr<TColumnMemory> m_memory;
    QString m_folder;
    QString m_title;
    std::unique_ptr<QFile> m_bin;
    std::unique_ptr<QFile> m_text;
    std::vector<char> m_buf; // a block; the first m_used bytes wait to be written
    std::size_t m_used = 0;
    qint64 m_written = 0;
};

// Reads one column: records of a given size until the end, and the
// companion's lines, through block buffers (of a column in files only the
// block at hand is in memory). A record that ends early is a format error
// naming the column (and its file).
class TColumnReader {
public:
    TColumnReader(const TColumnBytes& bytes, const QString& title);
    ~TColumnReader();
    int Width = 0;   // width header of kinds 8, 9 and 12
    int Column = -1; // column of a multi-column file, -1 for a single item
    bool atEnd() const;
    // Reads the next record; false at the end of the file.
    bool readRecord(int size, QByteArray& out);
    // The next record's bytes in the reader's own buffer (valid until the
    // next read); null at the end of the file.
    const char* nextRecord(int size)
    {
        // A record the buffer holds whole is given where it stands.
        if (size > 0 && m_end - m_pos >= std::size_t(size)) {
            const char* p = m_buf.data() + m_pos;
            m_pos += std::size_t(size);
            ++m_records;
            return p;
        }
        return nextRecordFilled(size);
    }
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
    // nextRecord once the buffer is filled from the file.
    const char* nextRecordFilled(int size);
    // "column "X"" and, for a column in files, "in file "path"".
    QString where() const;
    std::unique_ptr<QIODevice> m_file;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
    qint64 m_dataStart = 0; // bytes of the width header
    std::unique_ptr<QIODevice> m_textFile;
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
    bool Quiet = false;
    QString TempFolder;
    // How much of the columns stays in memory (see TColumnMemory).
    static constexpr qint64 kColumnMemoryBound = qint64(1) << 20;
    static constexpr qint64 kStoreMemoryBound = qint64(64) << 20;
    // The bound of one column in memory for stores made from now on, total
    // the bound of a store's columns together; (0, 0) puts every column in
    // files, as for a comparison of the two ways.
    static void SetMemoryBounds(qint64 perColumn, qint64 total);
    static void ResetMemoryBounds() { SetMemoryBounds(kColumnMemoryBound, kStoreMemoryBound); }
    const TColumnMemory& Memory() const { return *m_memory; }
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
        // A row left out for a cell it lacks: what it lacks ("no file
        // name"), named instead of the text; empty otherwise.
        QString lacking;
    };
    std::vector<UnreadValue> UnreadValues;
    void NoteUnreadValue(const QString& page, int row, int column, const QString& text, int line = 0);
    // A row the log leaves out although it holds something: the cells a row
    // needs first (its depth or interval, a lithology's keyword) are empty,
    // others are not (a description without its interval). Named afterwards
    // by page and row (and line), with the first column that holds something
    // and the start of its text. Or a row that has its depths but lacks the
    // cell it cannot be drawn without (a picture's file name): named by that
    // cell's column and what it lacks (NoteRowLacking).
    std::vector<UnreadValue> PassedRows;
    void NotePassedRow(const QString& page, int row, int column, const QString& text, int line = 0);
    void NoteRowLacking(const QString& page, int row, int column, const QString& lacking, int line = 0);
    // The rows whose cell names a pattern of the keyword file (a
    // lithology's or an interbed's keyword, a well's material). The keyword
    // file is read only when the log is drawn: a keyword it lacks leaves
    // those rows' patterns out, and NoteKeywordMissing then names them with
    // the rows left out. column counts from 1, line as above.
    struct KeywordRow {
        QString page;
        int row = 0;
        int column = 0;
        int line = 0;
    };
    void NoteKeywordRow(const QString& page, const QString& keyword, int row, int column, int line = 0);
    // Names every row of the page whose keyword is `keyword` (once, however
    // often the log draws the page) as left out for a keyword the keyword
    // file lacks.
    void NoteKeywordMissing(const QString& page, const QString& keyword);
    // A text longer than a compiled log keeps (a keyword 60 characters, an
    // edit text 120, a name 64 ...): the log keeps its start, and the compile
    // names it afterwards, with the unread values. row counts as above (0:
    // an edit text or a note, named by its name).
    struct CutText {
        QString page;
        int row = 0;
        int column = 0;
        int length = 0;
        int kept = 0;
        int line = 0;
    };
    std::vector<CutText> CutTexts;
    // The text cut to `limit` characters, the cut noted.
    QString KeepText(const QString& text, int limit, const QString& page, int row, int column, int line = 0);
    // A text holding letters without a Windows-1252 code: a compiled log
    // keeps Windows-1252 text only and draws them as "?", so the compile
    // names them afterwards. From a data file: the line and the page it
    // stands in (row and column 0); from the editor's page: its row and
    // column (row 0: the page's name, column 0, or a column's title).
    struct LettersOutside {
        QString page;
        int row = 0;
        int column = 0;
        int line = 0;
        QString letters;
    };
    std::vector<LettersOutside> OutsideLetters;
    // Notes the text's letters without a Windows-1252 code, if any (a place
    // noted already gets the letters it lacks).
    void NoteLettersOutside(const QString& page, int row, int column, const QString& text, int line = 0);
    // One message naming the page, row and column of every unread value,
    // every row left out, every cut text and every text with letters a log cannot keep (the
    // first 100 of each, then their number); empty when there is none.
    QString UnreadValuesMessage(const QString& dataName) const;
    // True when the log lost anything of the data: an unread value, a row
    // left out, a cut text or letters it cannot keep (what the message above names).
    bool LostAnything() const
    {
        return !UnreadValues.empty() || !PassedRows.empty() || !CutTexts.empty() || !OutsideLetters.empty();
    }

    // The folder of the column files: the system's temporary folder (this
    // process's own folder in it), or the user's application folder when
    // there is none; throws "Unable to create a path for temporary files."
    // when neither exists.
    static QString ChooseTempFolder(const QString& systemTemp, const QString& appData);

    // Creates and registers a column. names: the column names of kinds 17
    // (multi-curve) and 18 (multi-interval). A column file that cannot be
    // created is reported and the error is thrown on.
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
    // Opens the column of one entry of the index (of two pages of one name,
    // each has its own).
    std::unique_ptr<TColumnReader> OpenColumnData(const Entry& entry);
    // The index's entries in order (a multi-column item has one per column).
    std::vector<Entry> Index() const;
    // Full paths of every file the store made (for tests and clean-up checks).
    QStringList Files() const;
    // The columns held in memory.
    int ColumnsInMemory() const;

private:
    // The first entry with the title and kind, or null. exactStop: stop at
    // the first entry whose title is spelt otherwise (the min/max lookup).
    const TIndex* lookup(const QString& title, int kind, bool exactStop) const;
    std::unique_ptr<TColumnReader> openColumn(const TIndex& idx, const QString& title);
    // Registers a column under the key of `title`; `spelling` is the title
    // the exact-spelling stop of the look-up compares.
    void addEntry(const QString& title, const QString& spelling, const TIndex& idx);
    // The columns' bytes, each once, in address order.
    std::vector<const TColumnBytes*> columns() const;
    // A new, unique file name in `folder` made by creating the file.
    static QString newFileName(const QString& folder, const QString& prefix);
    friend class TColumnWriter;

    // By the title's page-name key (PageNameKey, as the data editor tells
    // pages apart); the entries of one title in the order made.
    std::multimap<QString, Entry> m_index;
    std::shared_ptr<TColumnMemory> m_memory;
    std::unique_ptr<TColumnWriter> m_editText;
    std::unique_ptr<TColumnWriter> m_notes;
    // By the page's key and the keyword (as the row holds it), the rows
    // NoteKeywordRow noted.
    std::map<std::pair<QString, QString>, std::vector<KeywordRow>> m_keywordRows;
};
