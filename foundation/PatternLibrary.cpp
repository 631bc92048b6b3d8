#include "foundation/PatternLibrary.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/LibraryFileStamp.h"
#include "foundation/Messages.h"
#include "foundation/RecordLibraryFile.h"

#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QFileInfo>
#include <atomic>
#include <cstdlib>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using plat::Brush;
using plat::Canvas;
using plat::Pen;

QByteArray TPatternRecord::toBytes() const
{
    plat::ByteWriter w;
    w.u16(count);
    w.u16(cellWidth);
    w.u16(cellHeight);
    for (const TPatternSegment& s : segments) {
        w.i8(s.x1);
        w.i8(s.y1);
        w.i8(s.x2);
        w.i8(s.y2);
    }
    return w.take();
}

TPatternRecord TPatternRecord::fromBytes(const QByteArray& bytes, const QString& source)
{
    plat::ByteReader r(bytes, source);
    r.require(kPatternRecordSize, "pattern record");
    TPatternRecord p;
    p.count = r.u16();
    p.cellWidth = r.u16();
    p.cellHeight = r.u16();
    for (TPatternSegment& s : p.segments) {
        s.x1 = r.i8();
        s.y1 = r.i8();
        s.x2 = r.i8();
        s.y2 = r.i8();
    }
    return p;
}

TPatternFill MakePatternFill(int pattern, plat::COLORREF background, plat::COLORREF foreground,
                             double density, int penWidth)
{
    TPatternFill f;
    f.pattern = pattern;
    f.density = density;
    f.background = background;
    f.foreground = foreground;
    f.penWidth = penWidth;
    return f;
}

// ---------------------------------------------------------------------------
// pattern_object

pattern_object::pattern_object(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        throw ELibraryError(QStringLiteral("Error 1034, Loading Pattern File \"%1\"").arg(fileName));
    m_fileName = fileName;
    m_file.setFileName(fileName);
    // Only a regular file of whole library records is a library; any other
    // file (a picture chosen under "All Files", a text) is refused by name
    // and never written.
    QString why;
    const qint64 n = CheckRecordLibrary(fileName, kPatternLibraryFormat, &why);
    if (n < 0)
        throw ELibraryError(why);
    // Painting only reads: a short library that cannot be written (a
    // shipped read-only copy) is not expanded; the records it lacks read as
    // empty patterns.
    const bool writable = plat::CheckWritableTarget(fileName);
    // Expand a short library so that records 0 to 1000 exist. A library of
    // exactly 1000 records (0 to 999) is expanded too: record 1000 would
    // otherwise be out of reach. The grown library is written beside the
    // old one and renamed over it, so a failure midway leaves it whole.
    // One that cannot grow (a folder the user cannot write) is read as it
    // is, as a read-only one is.
    bool whole = n >= kMaxPatternIndex + 1;
    if (!whole && writable) {
        whole = GrowRecordLibraryOrWarn(fileName, kPatternLibraryFormat, n, kMaxPatternIndex + 1);
        if (whole) {
            NoteLibraryFileWritten(LibraryFileKey(fileName));
            ShowInfo(QStringLiteral("Your pattern library size has been automatically expanded from ") +
                     QString::number(n) + QStringLiteral(" maximum records to the new maximum of ") +
                     QStringLiteral("1000") + QStringLiteral(" records.  File Name = ") + fileName);
        }
    }
    // Held open for reading; a record is written through the safe writer.
    if (!plat::OpenRegularFile(m_file, &why))
        throw ELibraryError(why.contains(fileName) ? why : QStringLiteral("%1: %2").arg(fileName, why));
    m_short = !whole;
}

pattern_object::~pattern_object()
{
    m_file.close(); // an error while closing is ignored
}

int pattern_object::RecordCount() const
{
    return int(m_file.size() / kPatternRecordSize);
}

void pattern_object::ReadPattern(int index)
{
    if (index < 0 || index > kMaxPatternIndex)
        return;
    // A short library that could not be expanded lacks its last records.
    if (m_short && qint64(index + 1) * kPatternRecordSize > m_file.size()) {
        m_pattern = TPatternRecord{};
        return;
    }
    try {
        if (!m_file.seek(qint64(index) * kPatternRecordSize))
            throw ELibraryError(m_file.errorString());
        const QByteArray bytes = m_file.read(kPatternRecordSize);
        if (bytes.size() != kPatternRecordSize)
            throw ELibraryError(bytes.isEmpty() && m_file.error() != QFileDevice::NoError
                                    ? m_file.errorString()
                                    : QStringLiteral("Read beyond end of file"));
        m_pattern = TPatternRecord::fromBytes(bytes, m_fileName);
    } catch (const std::exception& e) {
        throw ELibraryError(QStringLiteral("%1, Loading Pattern %2").arg(ExceptionMessage(e)).arg(index));
    }
}

void pattern_object::WritePattern(int index)
{
    try {
        WriteRecordOfOpenLibrary(m_file, m_fileName, kPatternRecordSize, index, m_pattern.toBytes());
    } catch (const std::exception& e) {
        throw ELibraryError(QStringLiteral("%1, Saving Pattern %2").arg(ExceptionMessage(e)).arg(index));
    }
}

void pattern_object::DrawPattern(Canvas& canvas, const TPatternFill& fill, int left, int top, int right,
                                 int bottom, bool outline, bool clip)
{
    // A number outside the library draws nothing (it must not repaint the
    // record read before).
    if (fill.pattern < 0 || fill.pattern > kMaxPatternIndex)
        return;
    ReadPattern(fill.pattern);
    PaintPatternRecord(canvas, m_pattern, fill, left, top, right, bottom, outline, clip);
}

// ---------------------------------------------------------------------------
// The painter

namespace {
// Puts the clip region back and leaves a clear brush, also when painting fails.
class FillCleanup {
public:
    FillCleanup(Canvas& c, bool clip) : m_canvas(c), m_clip(clip)
    {
        if (clip)
            m_saved = c.clipRegion();
    }
    ~FillCleanup()
    {
        if (m_clip)
            m_canvas.selectClipRgn(m_saved ? &*m_saved : nullptr);
        m_canvas.setBrush(Brush::clear());
    }

private:
    Canvas& m_canvas;
    bool m_clip;
    std::optional<plat::Region> m_saved;
};
} // namespace

namespace {
std::atomic<int>& simplifiedFills()
{
    static std::atomic<int> count{0};
    return count;
}
} // namespace

int TakeSimplifiedPatternFills() { return simplifiedFills().exchange(0); }
void NoteSimplifiedPatternFill() { ++simplifiedFills(); }

QString SimplifiedPatternFillsNotice(int n)
{
    return QStringLiteral("%1 pattern fill(s) would need more than %2 strokes at this resolution "
                          "and were drawn as a hatch.")
        .arg(n)
        .arg(kMaxPatternFillStrokes);
}

namespace {
struct TStrokeJobState {
    int depth = 0;
    double used = 0;
    std::atomic<int> hatched{0};
};
TStrokeJobState& strokeJob()
{
    static TStrokeJobState state;
    return state;
}
} // namespace

TPatternStrokeJob::TPatternStrokeJob()
{
    if (strokeJob().depth++ == 0)
        strokeJob().used = 0;
}

TPatternStrokeJob::~TPatternStrokeJob() { --strokeJob().depth; }

bool ReservePatternStrokes(double strokes)
{
    TStrokeJobState& job = strokeJob();
    if (job.depth == 0)
        return true;
    if (!(job.used + strokes <= double(kMaxJobPatternStrokes))) {
        ++job.hatched;
        return false;
    }
    job.used += strokes;
    return true;
}

int TakeJobHatchedPatternFills() { return strokeJob().hatched.exchange(0); }

QString JobHatchedPatternFillsNotice(int n)
{
    return QStringLiteral("%1 pattern fill(s) were drawn as a hatch: together the fills would need more than %2 "
                          "strokes at this resolution.")
        .arg(n)
        .arg(kMaxJobPatternStrokes);
}

int HatchOfPattern(const TPatternRecord& record)
{
    // Pattern y grows upward, device y downward: a stroke rising to the
    // right is a forward slash on the device.
    bool horizontal = false, vertical = false, slash = false, backslash = false;
    for (int i = 0; i < record.segmentCount(); ++i) {
        const TPatternSegment& s = record.segments[std::size_t(i)];
        const int dx = int(s.x2) - s.x1, dy = int(s.y2) - s.y1;
        if (dx == 0 && dy == 0)
            continue;
        if (std::abs(dy) * 2 < std::abs(dx))
            horizontal = true;
        else if (std::abs(dx) * 2 < std::abs(dy))
            vertical = true;
        else if ((dx > 0) == (dy > 0))
            slash = true;
        else
            backslash = true;
    }
    const bool straight = horizontal || vertical, diagonal = slash || backslash;
    if (straight && !diagonal)
        return horizontal && vertical ? plat::hsCross : horizontal ? plat::hsHorizontal : plat::hsVertical;
    if (diagonal && !straight)
        return slash && backslash ? plat::hsDiagCross : slash ? plat::hsBDiagonal : plat::hsFDiagonal;
    return plat::hsDiagCross; // mixed directions, or dots only
}

void PaintPatternRecord(Canvas& canvas, const TPatternRecord& record, const TPatternFill& fill, int left,
                        int top, int right, int bottom, bool outline, bool clip)
{
    FillCleanup cleanup(canvas, clip);
    const plat::Rect rect{left, top, right, bottom};
    if (clip)
        canvas.intersectClipRect(rect);

    canvas.setBrush(Brush::solid(fill.background));
    canvas.fillRect(rect, canvas.brush());

    if (outline) {
        canvas.setBrush(Brush::clear());
        Pen p = canvas.pen();
        p.color = fill.foreground;
        canvas.setPen(p);
        canvas.rectangle(left, top, right, bottom);
    }

    const int count = record.segmentCount();
    if (count == 0)
        return;

    const int penWidth = fill.penWidth < 0 ? 0 : fill.penWidth;
    const Pen linePen{plat::psSolid, penWidth, fill.foreground};
    Pen dotPen = linePen;
    dotPen.width = 0;
    canvas.setPen(linePen);
    canvas.setBrush(Brush::solid(fill.foreground)); // dots are filled discs
    const int half = penWidth / 2;
    const int extra = penWidth % 2;

    // Pixels per pattern unit, from the screen whatever the canvas is.
    double scale = plat::Screen::pixelsPerInch() * fill.density * 0.02;
    if (!(scale >= 1.0)) // also NaN
        scale = 1.0;
    const double stepX = record.cellWidth * scale;
    const double stepY = record.cellHeight * scale;
    // A cell of no width or height would never advance: only the background.
    if (!(stepX > 0) || !(stepY > 0) || !std::isfinite(stepX) || !std::isfinite(stepY))
        return;

    // Only the cells over the device can show: without a world transform
    // the loops start at the first of them and stop after the last, one
    // cell more on each side for strokes that reach past their cell. The
    // cells keep their places, so the pattern does not move.
    double firstCol = 0, firstRow = 0;
    double xStop = double(right), yStop = double(bottom);
    const plat::XForm& xf = canvas.worldTransform();
    if (xf.isIdentity()) {
        const plat::Size device = canvas.deviceSize();
        const double visibleLeft = std::max(double(left), 0.0), visibleRight = std::min(double(right), double(device.cx));
        const double visibleTop = std::max(double(top), 0.0), visibleBottom = std::min(double(bottom), double(device.cy));
        if (!(visibleLeft < visibleRight) || !(visibleTop < visibleBottom))
            return;
        firstCol = std::max(0.0, std::floor((visibleLeft - left) / stepX) - 1);
        firstRow = std::max(0.0, std::floor((visibleTop - top) / stepY) - 1);
        xStop = std::min(xStop, left + (std::ceil((visibleRight - left) / stepX) + 1) * stepX);
        yStop = std::min(yStop, top + (std::ceil((visibleBottom - top) / stepY) + 1) * stepY);
    }
    const double startX = left + firstCol * stepX, startY = top + firstRow * stepY;

    // The strokes are counted before any is drawn: the rows and columns of
    // the loops below times the strokes of a cell.
    const double columns = std::max(1.0, std::ceil((xStop - startX) / stepX));
    const double rows = std::max(1.0, std::ceil((yStop - startY) / stepY));
    // Beyond the bound of one fill, or of the job the fill is part of: a
    // hatch of the pattern's directions.
    const double strokes = columns * rows * count;
    const bool tooFine = strokes > double(kMaxPatternFillStrokes);
    if (tooFine || !ReservePatternStrokes(strokes)) {
        const int mode = canvas.setBkMode(plat::bkTransparent);
        canvas.fillRect(rect, Brush::hatched(HatchOfPattern(record), fill.foreground));
        canvas.setBkMode(mode);
        if (tooFine)
            NoteSimplifiedPatternFill();
        return;
    }

    // Lines (with their end point) and single-pixel dots go to the canvas in
    // batches; a wide dot is a disc drawn in its place.
    std::vector<plat::Point> batch;
    batch.reserve(std::size_t(std::min(count, 64)) * 2 * 64);
    auto flush = [&] {
        if (!batch.empty())
            canvas.lineSegments(batch, fill.foreground);
        batch.clear();
    };
    double y = startY;
    do {
        y += stepY; // the baseline of this row of cells
        double x = startX;
        do {
            for (int i = 0; i < count; ++i) {
                const TPatternSegment& s = record.segments[std::size_t(i)];
                const int X1 = plat::RoundHalfEven(x + s.x1 * scale);
                const int Y1 = plat::RoundHalfEven(y - s.y1 * scale);
                const int X2 = plat::RoundHalfEven(x + s.x2 * scale);
                const int Y2 = plat::RoundHalfEven(y - s.y2 * scale);
                if (X1 != X2 || Y1 != Y2 || half == 0) {
                    batch.push_back({X1, Y1});
                    batch.push_back({X2, Y2});
                } else {
                    flush();
                    canvas.setPen(dotPen);
                    canvas.ellipse(X1 - half, Y1 - half, X1 + half + extra, Y1 + half + extra);
                    canvas.setPen(linePen);
                }
            }
            if (batch.size() >= 8192)
                flush();
            x += stepX;
        } while (x < xStop);
    } while (y < yStop);
    flush();
}

// ---------------------------------------------------------------------------
// Open libraries kept between fills

namespace {
struct OpenPatternLibrary {
    TLibraryFileStamp stamp;
    std::unique_ptr<pattern_object> library;
    std::vector<std::optional<TPatternRecord>> records;
};

std::map<QString, OpenPatternLibrary>& openLibraries()
{
    static std::map<QString, OpenPatternLibrary> libs;
    return libs;
}

// The drawing passes open, and the library the current pass last used.
struct PassState {
    int depth = 0;
    QString fileName;
    OpenPatternLibrary* library = nullptr;
};

PassState& pass()
{
    static PassState p;
    return p;
}

OpenPatternLibrary* checkedLibraryFor(const QString& fileName);

// The open library of a file, opened (and expanded) on first use and reopened
// when the file changed. Null when the file does not exist. Within a drawing
// pass the file is looked at once.
OpenPatternLibrary* libraryFor(const QString& fileName)
{
    PassState& p = pass();
    if (p.depth > 0 && p.library && p.fileName == fileName)
        return p.library;
    OpenPatternLibrary* lib = checkedLibraryFor(fileName);
    if (p.depth > 0) {
        p.fileName = fileName;
        p.library = lib;
    }
    return lib;
}

OpenPatternLibrary* checkedLibraryFor(const QString& fileName)
{
    pass().library = nullptr; // the map may change below
    const QString key = LibraryFileKey(fileName);
    TLibraryFileStamp stamp = LibraryFileStampOf(key);
    auto& libs = openLibraries();
    auto it = libs.find(key);
    if (!stamp.exists) {
        if (it != libs.end())
            libs.erase(it);
        return nullptr;
    }
    if (it != libs.end() && it->second.stamp == stamp)
        return &it->second;
    if (it != libs.end())
        libs.erase(it);
    auto lib = std::make_unique<pattern_object>(fileName);
    OpenPatternLibrary entry;
    entry.stamp = LibraryFileStampOf(key); // after a possible expansion
    entry.library = std::move(lib);
    entry.records.resize(kMaxPatternIndex + 1);
    return &(libs[key] = std::move(entry));
}

const TPatternRecord& recordOf(OpenPatternLibrary& lib, int index)
{
    auto& slot = lib.records[std::size_t(index)];
    if (!slot) {
        lib.library->ReadPattern(index);
        slot = lib.library->Pattern();
    }
    return *slot;
}
} // namespace

void ClosePatternLibraries()
{
    pass().library = nullptr;
    openLibraries().clear();
}

TPatternDrawingPass::TPatternDrawingPass()
{
    ++pass().depth;
}

TPatternDrawingPass::~TPatternDrawingPass()
{
    PassState& p = pass();
    if (--p.depth == 0) {
        p.library = nullptr;
        p.fileName.clear();
    }
}

void DrawPatternFile(const QString& fileName, Canvas& canvas, const TPatternFill& fill, int left, int top,
                     int right, int bottom, bool outline, bool clip)
{
    if (fill.pattern <= 0 || fill.pattern > kMaxPatternIndex)
        return;
    OpenPatternLibrary* lib = libraryFor(fileName);
    if (!lib)
        throw ELibraryError(QStringLiteral("The Pattern File [") + fileName + QStringLiteral("] is missing."));
    try {
        const TPatternRecord& rec = recordOf(*lib, fill.pattern);
        PaintPatternRecord(canvas, rec, fill, left, top, right, bottom, outline, clip);
    } catch (const ESilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw ELibraryError(QStringLiteral("%1, Error Drawing Pattern: index=%2, density=%3, dimensions=%4x%5")
                                .arg(ExceptionMessage(e))
                                .arg(fill.pattern)
                                .arg(plat::FloatToFixed(fill.density, 1))
                                .arg(qint64(right) - left)
                                .arg(qint64(bottom) - top));
    }
}

void DrawPatternFileClipped(const QString& fileName, Canvas& canvas, const TPatternFill& fill, int left,
                            int top, int right, int bottom, bool outline)
{
    DrawPatternFile(fileName, canvas, fill, left, top, right, bottom, outline, true);
}

bool PatternIsEmpty(const QString& fileName, int index)
{
    if (index < 1 || index > kMaxPatternIndex)
        return true;
    OpenPatternLibrary* lib = libraryFor(fileName);
    if (!lib)
        return true;
    return recordOf(*lib, index).segmentCount() == 0;
}
