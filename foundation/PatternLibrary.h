#pragma once
// The pattern library (.pat) and the pattern fill.
//
// A library is a plain sequence of 206-byte records without a header; record
// n starts at n * 206. Pattern numbers 1 to 1000 address records 1 to 1000;
// record 0 exists but no fill draws it. A library that has been opened once
// holds at least 1001 records.
//
// A pattern is a unit cell of at most 50 line segments on a small integer
// grid (origin lower left, y upward); a fill tiles the cell over a rectangle
// in a foreground colour on a background colour.

#include "platform/Canvas.h"

#include <QFile>
#include <QString>
#include <array>
#include <cstdint>

constexpr int kPatternRecordSize = 206;
constexpr int kMaxPatternSegments = 50;
constexpr int kMaxPatternIndex = 1000;

struct TPatternSegment {
    std::int8_t x1 = 0;
    std::int8_t y1 = 0;
    std::int8_t x2 = 0;
    std::int8_t y2 = 0;
    friend bool operator==(const TPatternSegment&, const TPatternSegment&) = default;
};

// One 206-byte record.
struct TPatternRecord {
    std::uint16_t count = 0;      // segments in use, 0 to 50; 0 is an empty pattern
    std::uint16_t cellWidth = 0;  // horizontal repeat distance, pattern units
    std::uint16_t cellHeight = 0; // vertical repeat distance, pattern units
    std::array<TPatternSegment, kMaxPatternSegments> segments{};

    // The segments in use (a count above 50 is read as 50).
    int segmentCount() const { return count > kMaxPatternSegments ? kMaxPatternSegments : int(count); }
    QByteArray toBytes() const;
    // `bytes` must hold 206 bytes.
    static TPatternRecord fromBytes(const QByteArray& bytes, const QString& source = {});
    friend bool operator==(const TPatternRecord&, const TPatternRecord&) = default;
};

// The parameters of one fill. Stored in files as a packed 24-byte record in
// this order: pattern int32, density double, background int32, foreground
// int32, pen width int32.
struct TPatternFill {
    std::int32_t pattern = 0;        // 1 to 1000 for a drawable pattern
    double density = 3.0;            // one pattern unit is density * 0.02 inch
    plat::COLORREF background = plat::clWhite;
    plat::COLORREF foreground = plat::clBlack;
    std::int32_t penWidth = 0;       // device pixels; 0 draws one-pixel lines
    friend bool operator==(const TPatternFill&, const TPatternFill&) = default;
};
constexpr int kPatternFillRecordSize = 24;

TPatternFill MakePatternFill(int pattern, plat::COLORREF background, plat::COLORREF foreground,
                             double density, int penWidth);

// The open library: holds the file open for reading from construction to
// destruction and one current record that every read fills and every write
// stores. A write replaces the library through the safe writer
// (SaveLibraryRecords): a library that cannot be written is refused by name
// and left whole.
class pattern_object {
public:
    // Opens the library, expanding a short one to 1001 records (with an
    // information message). A short library that cannot be written is not
    // expanded; the records it lacks read as empty. Throws ELibraryError
    // "Error 1034, Loading Pattern File "name"" when the file does not
    // exist, and on I/O errors.
    explicit pattern_object(const QString& fileName);
    ~pattern_object();
    pattern_object(const pattern_object&) = delete;
    pattern_object& operator=(const pattern_object&) = delete;

    // Reads record `index` into the current record when 0 <= index <= 1000;
    // other indices leave the current record unchanged.
    void ReadPattern(int index);
    // Writes the current record as record `index` (0 to 1000) through
    // SaveLibraryRecords; throws ELibraryError, the file unchanged, when it
    // cannot.
    void WritePattern(int index);
    // Reads the record of the fill's pattern and tiles it over the rectangle
    // (device pixels). A pattern number outside 0 to 1000 draws nothing.
    void DrawPattern(plat::Canvas& canvas, const TPatternFill& fill, int left, int top, int right,
                     int bottom, bool outline, bool clip);

    TPatternRecord& Pattern() { return m_pattern; }
    const TPatternRecord& Pattern() const { return m_pattern; }
    const QString& FileName() const { return m_fileName; }
    // Records in the file.
    int RecordCount() const;

private:
    QFile m_file;
    TPatternRecord m_pattern;
    QString m_fileName;
    // A short library that could not be expanded: the records it lacks read
    // as empty patterns.
    bool m_short = false;
};

// The most strokes one fill draws. A fill that would need more (a fine
// pattern over a large area at printer resolution) is drawn as a hatch of
// its strokes' directions in the foreground colour on the background, and
// counted for a notice after the paint.
constexpr std::int64_t kMaxPatternFillStrokes = 200000;
// The fills drawn as a hatch since the last call; the count starts again.
int TakeSimplifiedPatternFills();
// Counts one fill drawn as a hatch by a painter of its own (the plot
// renderer's).
void NoteSimplifiedPatternFill();
// What the user is told of n fills drawn as a hatch.
QString SimplifiedPatternFillsNotice(int n);
// The hatch style (plat::hs*) that stands for a pattern's strokes.
int HatchOfPattern(const TPatternRecord& record);

// The most strokes the fills of one drawing job draw together: a page, a
// print or a plot file. Many fills each just under the bound of one fill
// would otherwise draw without end; once the job has drawn this many, each
// further fill is drawn as a hatch and counted for a notice of its own.
constexpr std::int64_t kMaxJobPatternStrokes = 2000000;
// Held while a job draws; the outermost starts the job's count afresh (a
// plot drawn on a page counts within the page). Fills drawn outside a job
// are held to the bound of one fill only.
class TPatternStrokeJob {
public:
    TPatternStrokeJob();
    ~TPatternStrokeJob();
    TPatternStrokeJob(const TPatternStrokeJob&) = delete;
    TPatternStrokeJob& operator=(const TPatternStrokeJob&) = delete;
};
// Takes `strokes` from the running job's room. False, and the fill counted
// for the job's notice, when they no longer fit: the fill is drawn as a
// hatch. True outside a job.
bool ReservePatternStrokes(double strokes);
// The fills drawn as a hatch because their job had drawn its strokes, since
// the last call; the count starts again.
int TakeJobHatchedPatternFills();
// What the user is told of n such fills.
QString JobHatchedPatternFillsNotice(int n);

// Tiles `record` over the rectangle as a fill paints it (the painter of
// pattern_object::DrawPattern without the read).
void PaintPatternRecord(plat::Canvas& canvas, const TPatternRecord& record, const TPatternFill& fill,
                        int left, int top, int right, int bottom, bool outline, bool clip);

// The whole cycle for one fill. A pattern number outside 1 to 1000 draws
// nothing. Throws ELibraryError "The Pattern File [name] is missing." when the
// file does not exist. The library stays open between calls (see below).
void DrawPatternFile(const QString& fileName, plat::Canvas& canvas, const TPatternFill& fill, int left,
                     int top, int right, int bottom, bool outline, bool clip);
void DrawPatternFileClipped(const QString& fileName, plat::Canvas& canvas, const TPatternFill& fill,
                            int left, int top, int right, int bottom, bool outline);
// True when there is nothing to draw: index outside 1 to 1000, no such file,
// or an empty record.
bool PatternIsEmpty(const QString& fileName, int index);

// Libraries that DrawPatternFile and PatternIsEmpty opened stay open, one per
// file name, with the records read so far; a library is reread when its file
// changes (size, time or identity) or is written through a pattern_object.
// ClosePatternLibraries closes them all (at the end of a drawing or the run).
void ClosePatternLibraries();

// One drawing pass (a page, a print, an export): while one exists, a
// library file's stamp is checked once, at its first fill in the pass, not
// at every fill. Passes nest; outside any, every fill checks.
class TPatternDrawingPass {
public:
    TPatternDrawingPass();
    ~TPatternDrawingPass();
    TPatternDrawingPass(const TPatternDrawingPass&) = delete;
    TPatternDrawingPass& operator=(const TPatternDrawingPass&) = delete;
};
