#pragma once
// Legends: a box listing the entries of a legend table file in rows and
// columns, each a swatch (a library pattern, a library symbol or a colour)
// followed by its label. The table is linked (read from its file) or
// embedded (its bytes travel inside the page document). Pattern tables are
// keyword tables ("label<TAB>index/density/back/fore/width") and keyword
// files (first line "<KEY99>", no line width); the legends read them here,
// without the compiler's keyword tables.

#include "pagelayout/QWBase.h"
#include "pagelayout/QWTextObjects.h"

#include <QByteArray>
#include <QMultiHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qw {

struct TPatEntry {
    std::int32_t Index = 1;
    double Density = 3.0;
    std::int32_t BackColor = 0xFFFFFF;
    std::int32_t ForeColor = 0;
    std::int32_t LineWidth = 0;
};
struct TSymEntry {
    std::int32_t Index = 0;
    std::int32_t Color = 0;
    double Value = 1.0;
};
struct TColorEntry {
    std::int32_t Color = 0;
};

// One legend entry: its label and the swatch of its kind.
struct TLegendEntry {
    QString Label;
    TPatEntry Pattern;
    TSymEntry Symbol;
    TColorEntry Colour;
};

// A legend's entries as its table gave them: made whole when the table is
// parsed and never changed after, so that the legends of the same table
// bytes share them (an undo gives a restored legend those of the legend the
// page shows, never parsing the table again).
class TLegendEntries {
public:
    TLegendEntries() = default;
    explicit TLegendEntries(std::vector<TLegendEntry> entries);
    std::size_t size() const { return m_entries ? m_entries->size() : 0; }
    bool empty() const { return size() == 0; }
    const TLegendEntry& operator[](std::size_t k) const { return (*m_entries)[k]; }
    const TLegendEntry& front() const { return m_entries->front(); }
    const TLegendEntry& back() const { return m_entries->back(); }
    std::vector<TLegendEntry>::const_iterator begin() const { return entries().begin(); }
    std::vector<TLegendEntry>::const_iterator end() const { return entries().end(); }
    void clear() { m_entries.reset(); }
    // Whether both hold the very same entries (not merely equal ones).
    bool SharedWith(const TLegendEntries& other) const { return m_entries && m_entries == other.m_entries; }

private:
    const std::vector<TLegendEntry>& entries() const;
    std::shared_ptr<const std::vector<TLegendEntry>> m_entries;
};

// The question for a legend table that cannot be found: the window installs
// a file dialog; it returns the chosen file or an empty name when cancelled.
using TLegendFileSearch = std::function<QString(const QString& missingName)>;
void SetLegendFileSearch(TLegendFileSearch search);

class TQWLegend : public TQWRectangle {
public:
    TQWLegend(int layerId, int typeId);
    ~TQWLegend() override;

    QString FileName;
    QString WorkFile;
    TLegendEntries Entries;
    bool Embedded = false;
    int Columns = 3;
    TQWFont Font;
    int EntryWidth = 40;
    int EntryHeight = 40;
    int VMargin = 12;
    int HMargin = 12;
    // The embedded table's bytes as read or embedded, written back unchanged.
    QByteArray EmbeddedBytes;

    void SetFileName(const QString& name);
    void SetEmbedded(bool embedded);
    // The dialog's Apply: the table `name`, linked or embedded. The table is
    // read whole and checked first; when it is refused, why names it and the
    // legend (its name, entries and embedded bytes) stays as it was.
    bool ApplyTable(const QString& name, bool embedded, QString& why);
    void ClearEntries() { Entries.clear(); }
    bool TableAvailable() const { return !Entries.empty(); }
    // Reads the table into Entries; true when at least one entry remains.
    // Throws std::runtime_error naming the file when it cannot be read.
    virtual bool LoadLegendTable(const QString& file) = 0;
    // Takes the entries (and what the kind draws from them) of a legend of
    // the same kind read from the same table bytes.
    virtual void TakeTableOf(const TQWLegend& same);
    // Lays the entries out in rows; the swatch rectangles in device pixels,
    // one per entry, and the label points.
    void Draw(TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override;
    // The kind word of the dialog: "Pattern", "Symbol" or "Color".
    virtual QString KindWord() const = 0;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;
    virtual void DrawSwatch(TDraw& draw, const TLegendEntry& e, const TRect& box) = 0;
    virtual unsigned LabelAlignment() const { return plat::TA_BASELINE; }
    // Tables are small text files; anything beyond 64 MB is not one.
    static constexpr qint64 kMaxLegendTableBytes = qint64(64) << 20;
    // The table's lines (throws naming the file when it cannot be read).
    // The working copy of a table whose bytes were just read with the
    // document is not read again: its lines are those bytes'.
    QStringList TableLines(const QString& file) const;
    // Loads the table, and on a failure keeps the legend without entries and
    // reports the failure with the file named.
    void LoadTableReporting();
    // Lines whose numbers cannot be read, noted while a table loads and named
    // (the first, and how many more) once it is loaded.
    void beginTable();
    void noteUnreadableLine(int number, const QString& line);
    void reportUnreadableLines(const QString& file);

    // The table's entries (Entries) are made of `entries` once loaded.
    void SetEntries(std::vector<TLegendEntry> entries) { Entries = TLegendEntries(std::move(entries)); }

private:
    void writeFresh(TQWWriter& w);
    // Read while a TSharedLegendTables lives: the legend whose bytes and
    // entries this one takes; null when it reads its own.
    const TQWLegend* m_readSame = nullptr;
    TKeptBytes m_kept;
    QString m_readName;
    QString m_readFolder;
    bool m_readEmbedded = false;
    TEmbeddedRange m_readRange;
    // Set while a read legend loads its table: EmbeddedBytes are the bytes
    // its working copy holds.
    bool m_bytesAreWorkFile = false;
    QString m_tableName; // the table as the user knows it, for messages
    int m_unreadLines = 0;
    QString m_firstUnread;
    // The temporary copy of an embedded table (it holds EmbeddedBytes);
    // empty without one.
    QString workCopy() const;
    void deleteWorkCopy();
};

// While one lives, a legend read whose embedded table is held in a file of
// its own (THeldBytes: an undo payload) takes the bytes and the entries of a
// legend named for that file instead of reading the file and parsing the
// table again. The undo names, for each payload whose file status says it is
// as it was kept, the legends the page shows of the same bytes. Only a legend
// of the same kind with entries is taken; any other reads its table.
class TSharedLegendTables {
public:
    TSharedLegendTables();
    ~TSharedLegendTables();
    TSharedLegendTables(const TSharedLegendTables&) = delete;
    TSharedLegendTables& operator=(const TSharedLegendTables&) = delete;
    // `legend` holds the bytes of `heldFile` and must outlive this object.
    void Add(const QString& heldFile, const TQWLegend& legend);
    // The legend named for that file that a legend `reader` of `size` bytes
    // may take its table from; null when there is none.
    static const TQWLegend* Find(const QString& heldFile, qint64 size, const TQWLegend& reader);

private:
    QMultiHash<QString, const TQWLegend*> m_legends;
    TSharedLegendTables* m_outer = nullptr;
};

class TQWPatternLegend : public TQWLegend {
public:
    TQWPatternLegend(int layerId, int typeId = qwPatternLegend) : TQWLegend(layerId, typeId) {}
    bool LoadLegendTable(const QString& file) override;
    QString KindWord() const override { return QStringLiteral("Pattern"); }

protected:
    void DrawSwatch(TDraw& draw, const TLegendEntry& e, const TRect& box) override;
};

class TQWSymbolLegend : public TQWLegend {
public:
    TQWSymbolLegend(int layerId, int typeId = qwSymbolLegend) : TQWLegend(layerId, typeId) {}
    double MinValue = 1e27;
    double MaxValue = -1e27;
    double ValueRange = 0;
    bool LoadLegendTable(const QString& file) override;
    void TakeTableOf(const TQWLegend& same) override;
    QString KindWord() const override { return QStringLiteral("Symbol"); }

protected:
    void DrawSwatch(TDraw& draw, const TLegendEntry& e, const TRect& box) override;
    unsigned LabelAlignment() const override { return plat::TA_LEFT | plat::TA_TOP; }
};

class TQWColorLegend : public TQWLegend {
public:
    TQWColorLegend(int layerId, int typeId = qwColorLegend) : TQWLegend(layerId, typeId) {}
    bool LoadLegendTable(const QString& file) override;
    QString KindWord() const override { return QStringLiteral("Color"); }

protected:
    void DrawSwatch(TDraw& draw, const TLegendEntry& e, const TRect& box) override;
};

// The first `count` TAB fields of a line, each cut at its TAB and trimmed;
// the fields after them are ignored.
QStringList LegendFields(const QString& line, int count);

} // namespace qw
