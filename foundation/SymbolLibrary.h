#pragma once
// The vector symbol library (.sym) and symbol references.
//
// A library is a plain sequence of 202-byte records without a header; record
// n starts at n * 202; symbol numbers 0 to 1000 are valid. A symbol is at
// most 50 segments on a grid centred on the symbol (x right, y up, -10 to
// +10), drawn once into a square, not tiled.
//
// A symbol reference names a symbol in data and designs: a vector symbol as
// its number, optionally followed by a backslash and a colour ("7\255"); a
// raster symbol as "B\name\fg\bg\B" (or N at the end for no border).

#include "platform/Canvas.h"

#include <QFile>
#include <QString>
#include <array>
#include <cstdint>

#include "foundation/PatternLibrary.h" // TPatternSegment

constexpr int kSymbolRecordSize = 202;
constexpr int kMaxSymbolSegments = 50;
constexpr int kMaxSymbolIndex = 1000;
constexpr int kSymbolGrid = 20;

using TSymbolSegment = TPatternSegment;

struct TSymbolRecord {
    std::uint16_t count = 0; // segments in use, 0 to 50; 0 is an empty symbol
    std::array<TSymbolSegment, kMaxSymbolSegments> segments{};

    int segmentCount() const { return count > kMaxSymbolSegments ? kMaxSymbolSegments : int(count); }
    QByteArray toBytes() const;
    static TSymbolRecord fromBytes(const QByteArray& bytes, const QString& source = {});
    friend bool operator==(const TSymbolRecord&, const TSymbolRecord&) = default;
};

// Why an existing file is no symbol library (not a regular file, or not a
// whole number of records), naming it; empty when it is one. Nothing is read
// or written.
QString SymbolLibraryProblem(const QString& fileName);

class symbol_object {
public:
    // Opens the library and expands a short one to 1001 records (with an
    // information message). A missing file shows error 1035 "Loading Symbol
    // File "name"" and throws ESilentAbort.
    explicit symbol_object(const QString& fileName);
    ~symbol_object();
    symbol_object(const symbol_object&) = delete;
    symbol_object& operator=(const symbol_object&) = delete;

    // Reads record `index` when 0 <= index <= 1000; other indices leave the
    // current record unchanged. A record beyond the end of the file throws
    // ELibraryError "Error 1037, Loading Symbol = index".
    void ReadSymbol(int index);
    // Writes the current record as record `index` (0 to 1000) through
    // SaveLibraryRecords (the file is held open for reading only); throws
    // ELibraryError, the file unchanged, when it cannot.
    void WriteSymbol(int index);

    TSymbolRecord& Symbol() { return m_symbol; }
    const TSymbolRecord& Symbol() const { return m_symbol; }
    const QString& FileName() const { return m_fileName; }
    int RecordCount() const;

private:
    QString m_fileName;
    QFile m_file;
    TSymbolRecord m_symbol;
    // A short library that could not be expanded: the records it lacks
    // read as empty symbols.
    bool m_short = false;
};

// Draws `record` centred and scaled into the rectangle: `grid` symbol units
// span the smaller side. With `erase` the rectangle is first filled in the
// window colour.
void PaintSymbolRecord(plat::Canvas& canvas, const TSymbolRecord& record, plat::COLORREF color, bool erase,
                       int left, int top, int right, int bottom, int grid);

// Draws one symbol of the library into the rectangle (device pixels). A
// number outside 0 to 1000 or an empty symbol draws nothing.
void DrawSymbol(const QString& fileName, int symbol, plat::COLORREF color, bool erase, plat::Canvas& canvas,
                int left, int top, int right, int bottom, int grid = kSymbolGrid);
// True when the index is outside 0 to 1000 or the record is empty. A missing
// file shows error 1035 and throws ESilentAbort.
bool SymbolIsEmpty(const QString& fileName, int index);
// Draws a vector or raster symbol reference into the rectangle. `stretch`
// lets a raster symbol fill a rectangle that is not square.
void DrawSymbolRef(const QString& vectorFileName, plat::Canvas& canvas, const plat::Rect& rect,
                   const QString& reference, bool stretch);

// Libraries opened by DrawSymbol and SymbolIsEmpty stay open, one per file
// name, and are reread when the file changes; this closes them.
void CloseSymbolLibraries();
