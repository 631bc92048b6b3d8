/*
 * Writes plot files record by record and plays them back by walking the stream and handing each
 * decoded record to a Draw method. Play opens the file, which leaves the stream just behind the
 * version and dimensions records, then passes the others one at a time to PlayRecord. Trailing
 * items go into shared lists (Points, TriangleList and the like) that the Draw methods read and
 * that are emptied after each record. Meshes, grids, polylines and symbols are broken down here
 * into lines, triangles and texts. A broken record throws through Refuse, whose message uses the
 * record index, type and offset kept up to date during reading.
 */
#include "plotfile/PlotInterpreter.h"

#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/SymbolLibrary.h"
#include "pagelayout/QWTricks.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pfw {

// These three do nothing here: status and progress reports are dropped, and since StopRequested
// returns false, a play runs until the end of the stream or an exception.
void ShowStatusText(const QString&) {}
void ShowProgress(double) {}
bool StopRequested() { return false; }

// An empty file name means no library of that kind. Without m_symbols, DrawSymbol falls back to a
// zero-length line at the symbol's position.
g_primal_object::g_primal_object(const QString& patternFile, const QString& symbolFile)
{
    if (!patternFile.isEmpty())
        m_patterns = std::make_unique<pattern_object>(patternFile);
    if (!symbolFile.isEmpty())
        m_symbols = std::make_unique<symbol_object>(symbolFile);
}

// Defined here, where the library classes and the measuring canvas are complete types, as deleting
// them through a unique_ptr requires.
g_primal_object::~g_primal_object() = default;

// Keeps one buffer per record type, which grows but does not shrink. New bytes are zero, but
// nothing is cleared between calls, so a payload shorter than its layout leaves the tail of the
// previous record of that type in place. Play relies on the contents staying put when it fetches
// the buffer again for OnRecord.
char* g_primal_object::Buffer(std::uint16_t type, int size)
{
    QByteArray& b = m_buffers[type];
    if (b.size() < size)
        b.resize(size, '\0');
    return b.data();
}

// Does not return. During a play the exception passes through the catch block of Play, which
// resets the play state and throws it on to the caller.
void g_primal_object::Refuse(const QString& why) const { throw EPlotFileError(RefusalText(why)); }

// ---------------------------------------------------------------- writing

void g_primal_object::NewPlotFile(const QString& fileName)
{
    FileName = fileName;
    PlotDimensions = TDimensionsRecord{};
    // The box starts inside out, so the first coordinate merged in by minimum and maximum becomes
    // both limits.
    PlotDimensions.XMin = PlotDimensions.YMin = PlotDimensions.ZMin = 1e27;
    PlotDimensions.XMax = PlotDimensions.YMax = PlotDimensions.ZMax = -1e27;
    NewFile();
    TVersionRecord v;
    v.Text = CurrentVersion();
    // The order is fixed: OpenPlotFile accepts only a file whose second record is the dimensions
    // record, and FinishPlotFile later overwrites that record at its known offset. The limits
    // written now are placeholders until then.
    WritePlotRecord(prVersion, v);
    WritePlotRecord(prDimensions, PlotDimensions);
    WriteLayerRecord(QStringLiteral("Default"), 1, 0, 0);
    TextTableList.Clear();
}

// Writes a layer record and makes it the current layer. An id of -1 asks for a generated one.
void g_primal_object::WriteLayerRecord(const QString& name, std::uint8_t visible, std::int32_t id, std::uint8_t extra)
{
    if (id == -1) {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        // Nanoseconds since the first generated id, reduced to 0..2147483646. The result fits a
        // signed 32-bit id and cannot come out as -1, the value that asks for a new id.
        id = std::int32_t(clock.nsecsElapsed() % 2147483647);
    }
    TLayerRecord l;
    l.Id = id;
    l.Name = name;
    l.Visible = visible;
    l.Extra = extra;
    WritePlotRecord(prLayer, l);
    CurrentLayer = id;
}

// Appends the items of the record just written, so it must directly follow that record. The byte
// count stored in the record has to equal the size given here, because reading uses that count to
// find the next record header.
void g_primal_object::WriteTrailing(const QByteArray& bytes)
{
    Stream.Write(bytes.constData(), bytes.size());
    m_modified = true;
}

void g_primal_object::FinishPlotFile()
{
    // The version record takes 12 bytes, a header of 4 and a payload of 8, so the dimensions
    // record starts at offset 12. The new one has the same size and replaces the placeholder
    // without moving what follows.
    SeekTo(12);
    WritePlotRecord(prDimensions, PlotDimensions);
    SeekTo(Size());
    m_modified = true;
    SaveFile();
}

// ---------------------------------------------------------------- reading

namespace {

// Reads a little-endian word at any alignment. The casts to unsigned keep a byte of 0x80 or more
// from being sign-extended: the bytes 34 12 (hex) give 0x1234, and FF 00 gives 255.
std::uint16_t PeekWord(const char* p)
{
    return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8));
}

std::int64_t PeekInt64(const char* p)
{
    // Starts at the highest byte and shifts upward, so the result does not depend on the byte
    // order of the machine. Working unsigned keeps the shifts well defined for negative values.
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | std::uint8_t(p[i]);
    return std::int64_t(u);
}

} // namespace

// Returns false with Refusal set when the file does not begin with a version and a dimensions
// record, but throws when the dimensions record itself is cut short. On success the stream stands
// at the third record, where Play goes on. The scan ahead finds the first project dimensions
// record, so its values are known before anything is drawn.
bool g_primal_object::OpenPlotFile(const QString& fileName)
{
    FileName = fileName;
    Refusal.clear();
    LoadFile();
    ShowStatusText(QStringLiteral("Scanning ") + fileName + QStringLiteral(" for imbedded project dimensions ..."));
    ProjectDimensionsPresent = false;
    // The scan steps over the trailing data of the records that carry it, as
    // the play does, so it never reads items as record headers.
    const char* data = Stream.Data();
    const std::int64_t size = Size();
    std::int64_t pos = 0;
    while (size - pos >= 4) {
        const std::uint16_t type = PeekWord(data + pos);
        const std::uint16_t length = PeekWord(data + pos + 2);
        pos += 4;
        if (type == prProjectDimensions) {
            char buf[48] = {};
            // Copies no more than the record, the layout or the file holds; the rest of buf stays
            // zero. A cut record is tolerated in this scan, and the play refuses it when it gets
            // there.
            std::memcpy(buf, data + pos, std::size_t(std::min<std::int64_t>({length, 48, size - pos})));
            ProjectDimensions = DecodeRecord<TProjectDimensionsRecord>(buf, 48);
            ProjectDimensionsPresent = true;
            break;
        }
        const TRecordKind* kind = RecordKind(type);
        // The count is a 64-bit value inside the payload, so all 8 of its bytes must lie within
        // both the record and the file before it is read.
        if (kind && kind->CountOffset >= 0 && length >= kind->CountOffset + 8 && size - pos >= kind->CountOffset + 8) {
            const std::int64_t count = PeekInt64(data + pos + kind->CountOffset);
            pos += length;
            // The payload length may already have carried pos past the end, hence the min.
            // Comparing the count with what is left, instead of adding first, keeps a huge count
            // from overflowing pos.
            if (count < 0 || count > size - std::min(pos, size))
                break; // the play refuses this record
            pos += count;
        } else {
            // This may step past the end of the file; size - pos is then negative and the loop
            // ends.
            pos += length;
        }
    }
    SeekTo(0);
    // The version record: exactly 8 bytes are taken after its header,
    // whatever its length field says.
    m_recordIndex = 0;
    // Index, offset and type go into the text of a refusal, so they are set before each step that
    // can fail. The type stays 0 until it has been read.
    m_recordOffset = 0;
    m_recordType = 0;
    char head[12] = {};
    const std::int64_t headRead = Stream.Read(head, 12);
    m_recordType = PeekWord(head);
    if (headRead < 12) {
        SaveFile();
        Refusal = RefusalText(QStringLiteral("This is not a valid plot file; it ends within its version record."));
        return false;
    }
    if (OnRecord) {
        TRecordSeen seen;
        seen.Type = PeekWord(head);
        seen.Length = PeekWord(head + 2);
        seen.Payload = head + 4;
        seen.PayloadSize = 8;
        seen.Trailing = head + 12;
        OnRecord(seen);
    }
    m_recordIndex = 1;
    m_recordOffset = Position();
    m_recordType = 0;
    if (Size() - Position() >= 2) {
        m_recordType = std::uint16_t(ReadWord());
        if (m_recordType == prDimensions) {
            // Its length is checked like that of every other record: a cut
            // dimensions record refuses the file.
            if (Size() - Position() < 2)
                Refuse(QStringLiteral("the record header is cut short"));
            const std::uint16_t length = std::uint16_t(ReadWord());
            if (length > Size() - Position())
                Refuse(QStringLiteral("the payload of %1 bytes runs past the end of the file").arg(length));
            char* buf = Buffer(prDimensions, 52);
            // At most 52 bytes are kept and the rest is skipped: a length of 60 reads 52 and skips
            // 8, which leaves the stream at the next header.
            const std::int64_t n = Stream.Read(buf, std::min<int>(length, 52));
            Skip(std::uint16_t(length - n));
            PlotDimensions = DecodeRecord<TDimensionsRecord>(buf, 52);
            if (OnRecord) {
                TRecordSeen seen;
                seen.Index = 1;
                seen.Offset = m_recordOffset;
                seen.Type = prDimensions;
                seen.Length = length;
                seen.Payload = buf;
                seen.PayloadSize = 52;
                seen.Trailing = Stream.Data() + Position();
                OnRecord(seen);
            }
            return true;
        }
    }
    SaveFile();
    Refusal = RefusalText(QStringLiteral("This is not a valid plot file; its second record is not the dimensions record."));
    return false;
}

QString g_primal_object::RefusalText(const QString& why) const
{
    return QStringLiteral("Plot file \"%1\", record %2 (type %3) at offset %4: %5")
        .arg(FileName)
        .arg(m_recordIndex)
        .arg(m_recordType)
        .arg(m_recordOffset)
        .arg(why);
}

// Without a filter, or outside a play, each layer counts as visible. With one, only the layers
// that SetLayerState has put into the set do.
bool g_primal_object::IsLayerVisible(std::int32_t id) const
{
    if (!LayerFilter || !m_visibleLayers)
        return true;
    return m_visibleLayers->count(id) != 0;
}

void g_primal_object::SetLayerState(const QString&, std::uint8_t visible, std::int32_t id, std::uint8_t)
{
    if (!LayerFilter || !m_visibleLayers)
        return;
    // Odd values show the layer and 0 hides it. Other even values, such as 2, leave it as it was.
    if (visible & 1)
        m_visibleLayers->insert(id);
    else if (visible == 0)
        m_visibleLayers->erase(id);
}

// Returns false if OpenPlotFile does not accept the file, with the reason in Refusal, and throws
// if a later record is broken. What was drawn before the broken record remains drawn.
bool g_primal_object::Play()
{
    ShowStatusText(QStringLiteral("Processing ") + FileName + QStringLiteral(" ..."));
    // The set starts empty, so with the filter on a layer stays hidden until a layer record
    // switches it on. Records ahead of that layer record are not shown.
    if (LayerFilter)
        m_visibleLayers.emplace();
    double lastReported = 0;
    ShowProgress(0);
    m_recordIndex = 0;
    try {
        if (!OpenPlotFile(FileName)) {
            m_visibleLayers.reset();
            return false;
        }
        // Records 0 and 1, the version and the dimensions, were consumed by OpenPlotFile.
        m_recordIndex = 2;
        while (!AtEnd() && !StopRequested()) {
            m_recordOffset = Position();
            m_recordType = 0;
            if (Size() - Position() < 4)
                Refuse(QStringLiteral("the record header is cut short"));
            const std::uint16_t type = std::uint16_t(ReadWord());
            const std::uint16_t length = std::uint16_t(ReadWord());
            m_recordType = type;
            if (length > Size() - Position())
                Refuse(QStringLiteral("the payload of %1 bytes runs past the end of the file").arg(length));
            PlayRecord(type, length);
            if (OnRecord) {
                TRecordSeen seen;
                seen.Index = m_recordIndex;
                seen.Offset = m_recordOffset;
                seen.Type = type;
                seen.Length = length;
                const TRecordKind* kind = RecordKind(type);
                // PlayRecord skips unknown types and further version records without filling a
                // buffer, so the observer gets no payload for them.
                if (kind && type != prVersion) {
                    seen.Payload = Buffer(type, kind->PayloadSize);
                    seen.PayloadSize = kind->PayloadSize;
                }
                // PlayRecord has moved the stream past the trailing data, so the distance from the
                // end of the payload to the current position is its size, 0 for records that carry
                // none.
                const std::int64_t trailing = m_recordOffset + 4 + length;
                seen.Trailing = Stream.Data() + trailing;
                seen.TrailingSize = Position() - trailing;
                OnRecord(seen);
            }
            ++m_recordIndex;
            const double fraction = double(Position()) / double(std::max<std::int64_t>(Size(), 1));
            // Reports only after an advance of more than a tenth of the file, so a file of many
            // small records does not call ShowProgress for each of them.
            if (lastReported + 0.1 < fraction) {
                ShowProgress(fraction);
                lastReported = fraction;
            }
        }
    } catch (...) {
        // Puts the object back in a state from which it can play again. RasterBuffer matters most,
        // as it may still point into the stream's own bytes.
        m_visibleLayers.reset();
        IsOpen = false;
        Points.Clear();
        TriangleList.Clear();
        RasterBuffer.Clear();
        throw;
    }
    m_visibleLayers.reset();
    CheckFileUnchanged();
    SaveFile();
    return true;
}

// Has to run before the count is used for an allocation, a copy or a seek. A negative or oversized
// count from the file ends here as a refusal.
void g_primal_object::RequireTrailing(std::int64_t count)
{
    if (count < 0 || count > Size() - Position())
        Refuse(QStringLiteral("the trailing data of %1 bytes runs past the end of the file").arg(count));
}

// Replaces the contents of the list with the next count bytes of the stream and moves the stream
// past them. The check comes first, so a bogus count cannot cause a large allocation.
void g_primal_object::ReadTrailing(TQWMemoryStream& into, std::int64_t count, int itemSize)
{
    RequireTrailing(count);
    (void)itemSize;
    into.SetSize(count);
    into.Seek(0);
    if (count > 0)
        std::memcpy(const_cast<char*>(into.Data()), Stream.Data() + Position(), std::size_t(count));
    SeekTo(Position() + count);
}

// Decodes one record and draws it if it is visible. Trailing data is consumed even for a hidden
// record, because otherwise the next header would be read from the middle of its items. On return
// the stream must stand at the next record header.
void g_primal_object::PlayRecord(std::uint16_t type, std::uint16_t length)
{
    const TRecordKind* kind = RecordKind(type);
    if (!kind || type == prVersion) {
        Skip(length);
        return;
    }
    // A payload is read into a buffer of its layout size: a shorter one fills
    // only its first bytes, a longer one is cut at the layout size.
    const int size = kind->PayloadSize;
    char* buf = Buffer(type, size);
    const int n = std::min<int>(length, size);
    Stream.Read(buf, n);
    Skip(std::uint16_t(length - n));
    // Drawing must be on, the layer visible and the record's own flag set. Triangle and quad
    // records do not pass through this test; for them only DrawRecords counts here.
    auto visible = [&](std::int32_t layer, std::uint8_t flag) {
        return DrawRecords && IsLayerVisible(layer) && flag != 0;
    };
    switch (type) {
    case prDimensions: break; // later dimensions records change nothing
    case prTriangle: {
        const auto r = DecodeRecord<TTriangleRecord>(buf, size);
        if (DrawRecords)
            DrawTriangle(r.FillColor, r.Layer, {r.X1, r.Y1}, {r.X2, r.Y2}, {r.X3, r.Y3});
        break;
    }
    case prQuad:
        if (DrawRecords)
            DrawQuad(DecodeRecord<TQuadRecord>(buf, size));
        break;
    case prPolygon: {
        const auto r = DecodeRecord<TPolygonRecord>(buf, size);
        ReadTrailing(Points, r.PointBytes, 16);
        Points.RecomputeExtents();
        if (visible(r.Layer, r.Visible))
            DrawPolygon(r);
        Points.Clear();
        break;
    }
    case prPolyline: {
        const auto r = DecodeRecord<TPolylineRecord>(buf, size);
        ReadTrailing(Points, r.PointBytes, 16);
        Points.RecomputeExtents();
        if (visible(r.Layer, r.Visible))
            DrawPolyline(r);
        Points.Clear();
        break;
    }
    case prPatternLegend: {
        const auto r = DecodeRecord<TPatternLegendRecord>(buf, size);
        ReadTrailing(PatLegendList, r.EntryBytes, 296);
        if (visible(r.Layer, r.Visible))
            DrawPatternLegend(r);
        PatLegendList.Clear();
        break;
    }
    case prRaster: {
        const auto r = DecodeRecord<TRasterRecord>(buf, size);
        // The picture's bytes are not copied: the buffer is a view of them in
        // the stream while the record is drawn.
        RequireTrailing(r.PictureBytes);
        // The view is made before the seek, while Position still marks the first picture byte. It
        // is valid only as long as the stream's data stays unchanged, which is why it is dropped
        // right after drawing.
        RasterBuffer.SetBytes(QByteArray::fromRawData(Stream.Data() + Position(), qsizetype(r.PictureBytes)));
        SeekTo(Position() + r.PictureBytes);
        if (visible(r.Layer, r.Visible))
            DrawRaster(r);
        RasterBuffer.Clear();
        break;
    }
    case prTextTable: {
        const auto r = DecodeRecord<TTextTableRecord>(buf, size);
        ReadTrailing(TextTableList, r.RowBytes, 512);
        if (visible(r.Layer, r.Visible))
            DrawTextTable(r);
        TextTableList.Clear();
        break;
    }
    case prTriangleMesh:
    case prLimitedTriangleMesh: {
        TTriangleMeshRecord r;
        // One struct serves both mesh types. Limited follows from the record type and later picks
        // the drawing method: a plain mesh goes through the variant that clears the limit flags.
        r.Limited = type == prLimitedTriangleMesh;
        TFieldReader fr(buf, size);
        r.Fields(fr);
        ReadTrailing(TriangleList, r.TriangleBytes, 72);
        if (visible(r.Layer, r.Visible)) {
            if (r.Limited)
                DrawColorTriangles(r);
            else
                DrawColorTrianglesDefault(r);
        }
        TriangleList.Clear();
        break;
    }
    case prText: {
        const auto r = DecodeRecord<TTextRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawText(r);
        break;
    }
    case prCircle: {
        const auto r = DecodeRecord<TCircleRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawCircle(r);
        break;
    }
    case prAxis: {
        const auto r = DecodeRecord<TAxisRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawAnnotatedAxis(r);
        break;
    }
    case prSymbol: {
        const auto r = DecodeRecord<TSymbolRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawSymbol(r, true);
        break;
    }
    case prLine: {
        const auto r = DecodeRecord<TLineRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawLine(r.Layer, r.Pen, r.X1, r.Y1, r.X2, r.Y2);
        break;
    }
    case prGrid: {
        const auto r = DecodeRecord<TGridRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawGrid(r);
        break;
    }
    case prColorLegend: {
        const auto r = DecodeRecord<TColorLegendRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawColorLegend(r);
        break;
    }
    case prRectangle: {
        const auto r = DecodeRecord<TRectangleRecord>(buf, size);
        if (visible(r.Layer, r.Visible))
            DrawRectangle(r);
        break;
    }
    case prProjectDimensions:
        // The values are stored even when nothing is drawn; only the notification depends on
        // DrawRecords.
        ProjectDimensions = DecodeRecord<TProjectDimensionsRecord>(buf, size);
        ProjectDimensionsPresent = true;
        if (DrawRecords)
            SetProjectDimensions(ProjectDimensions);
        break;
    case prLayer: {
        const auto r = DecodeRecord<TLayerRecord>(buf, size);
        // Takes effect in file order: it changes the visibility of the records after it, not of
        // those already played.
        SetLayerState(r.Name, r.Visible, r.Id, r.Extra);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------- meshes

void g_primal_object::DrawColorTrianglesDefault(const TTriangleMeshRecord& r)
{
    TTriangleMeshRecord m = r;
    m.LowerFlag = 0;
    m.UpperFlag = 0;
    DrawColorTriangles(m);
}

// Paints the mesh band by band, clipping each triangle to the z range of the band. TriangleList
// must hold the triangles of the record and is empty after drawing.
void g_primal_object::DrawColorTriangles(const TTriangleMeshRecord& r)
{
    if (TriangleList.Count() == 0 || r.Interval == 0)
        return;
    double zMin = r.ZMin, zMax = r.ZMax, interval = r.Interval;
    // Mode 8 ignores the range of the record and uses levels at -0.5, 0.5 and 1.5, so the values 0
    // and 1 each fall in the middle of an interval.
    if (r.Mode == 8) {
        zMin = -0.5;
        zMax = 1.5;
        interval = 1.0;
    }
    colorfill_object table;
    table.Build(r.Mode, r.LowerFlag != 0, r.TableFile, r.Upper, r.UpperFlag != 0, r.Lower, interval, zMax, zMin);
    const int bands = int(table.Bands.size());
    const int n = TriangleList.Count();
    // The z range of each triangle (stored sorted by z), so that a band
    // passes over the triangles it does not reach; a mesh whose bands and
    // triangles would make more than kMaxBandChecks pairs is not drawn.
    if (double(bands) * n > double(kMaxBandChecks)) {
        ShowStatusText(QStringLiteral("Too many colour bands for the triangles of ") + FileName);
        TriangleList.Clear();
        return;
    }
    std::vector<std::pair<double, double>> range(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TTriangle t = TriangleList.Get(i);
        range[std::size_t(i)] = {std::min({t.V[0].Z, t.V[1].Z, t.V[2].Z}), std::max({t.V[0].Z, t.V[1].Z, t.V[2].Z})};
    }
    for (int b = 0; b < bands; ++b) {
        const TColorBand& band = table.Bands[std::size_t(b)];
        for (int i = 0; i < n; ++i) {
            const auto& [lo, hi] = range[std::size_t(i)];
            // For a band from 10 to 20, a triangle spanning 21 to 25 is passed over, while one
            // that starts exactly at 20 still goes to ClipTriangleToBand, which decides.
            if (hi < band.From || lo > band.To)
                continue; // no part of this triangle lies in the band
            ClipTriangleToBand(std::int32_t(band.Color), r.Layer, band.From, band.To, TriangleList.Get(i));
        }
        ShowProgress(double(b) / bands);
    }
    TriangleList.Clear();
    ShowStatusText(QStringLiteral("Done with triangles."));
}

// Draws the part of one triangle that lies between two z levels. A triangle wholly inside the band
// is drawn as it is; one that the levels cut becomes a polygon of three to five corners.
void g_primal_object::ClipTriangleToBand(std::int32_t color, std::int32_t layer, double from, double to,
                                         const TTriangle& t)
{
    TPlotVertex v[3] = {t.V[0], t.V[1], t.V[2]};
    std::sort(std::begin(v), std::end(v), [](const TPlotVertex& a, const TPlotVertex& b) { return a.Z < b.Z; });
    const double z1 = v[0].Z, z3 = v[2].Z;
    if (from <= z1 && z3 <= to) {
        DrawTriangle(color, layer, {v[0].X, v[0].Y}, {v[1].X, v[1].Y}, {v[2].X, v[2].Y});
        return;
    }
    // The first case means the lower level passes through the triangle, whether or not the upper
    // one does too. The second means that only the upper level cuts it.
    const bool above = from > z1 && from <= z3;
    const bool below = from <= z1 && z1 < to && to < z3;
    if (!above && !below)
        return;
    // The part of the triangle between the two levels, cut edge by edge with
    // x and y interpolated linearly along each edge, then drawn as a fan.
    std::vector<TPlotVertex> poly(std::begin(v), std::end(v));
    // Keeps the corners on one side of a level and adds a point where an edge crosses it. Corners
    // exactly on the level count as kept, so an edge leaving from such a corner adds the same
    // point again.
    auto cut = [](const std::vector<TPlotVertex>& in, double level, bool keepAbove) {
        std::vector<TPlotVertex> out;
        const std::size_t n = in.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TPlotVertex& a = in[i];
            const TPlotVertex& b = in[(i + 1) % n];
            const bool ina = keepAbove ? a.Z >= level : a.Z <= level;
            const bool inb = keepAbove ? b.Z >= level : b.Z <= level;
            if (ina)
                out.push_back(a);
            if (ina != inb && a.Z != b.Z) {
                // For an edge from z 2 to z 10 and a level of 4, f is (4 - 2) / (10 - 2) = 0.25, a
                // quarter of the way along. Equal z values were excluded above, so the divisor is
                // not 0.
                const double f = (level - a.Z) / (b.Z - a.Z);
                out.push_back({a.X + f * (b.X - a.X), a.Y + f * (b.Y - a.Y), level});
            }
        }
        return out;
    };
    if (above)
        poly = cut(poly, from, true);
    if (z3 > to)
        poly = cut(poly, to, false);
    // Drop repeated corners (a vertex on a level).
    std::vector<TPlotVertex> p;
    for (const TPlotVertex& q : poly)
        if (p.empty() || q.X != p.back().X || q.Y != p.back().Y)
            p.push_back(q);
    if (p.size() > 1 && p.front().X == p.back().X && p.front().Y == p.back().Y)
        p.pop_back();
    // Four corners give the triangles 0-1-2 and 0-2-3. If the band only touches the triangle,
    // fewer than three corners remain and nothing is drawn.
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
        DrawTriangle(color, layer, {p[0].X, p[0].Y}, {p[i].X, p[i].Y}, {p[i + 1].X, p[i + 1].Y});
}

// ---------------------------------------------------------------- grid

void g_primal_object::DrawGrid(const TGridRecord& g)
{
    double a = g.A, b = g.B, c = g.C, d = g.D;
    if (g.Compute) {
        qw::NiceIntervals(50, a, b, g.XMin, g.XMax);
        qw::NiceIntervals(50, c, d, g.YMin, g.YMax);
    }
    // One set of lines at the multiples of an interval from min to max. An
    // interval of 0 or less, or one that would make more than kMaxGridLines
    // lines, draws nothing of that set.
    auto set = [&](bool on, double interval, double min, double max, const TPlotPen& pen, bool vertical) {
        // Written as !(interval > 0) so that a NaN interval is rejected as well.
        if (!on || !(interval > 0) || !std::isfinite(interval) || !std::isfinite(min) || !std::isfinite(max))
            return;
        if ((max - min) / interval > kMaxGridLines)
            return;
        // Finds the first multiple not below min. Since trunc rounds toward 0, a negative min can
        // start too high: for min -25 and interval 10 it gives -20, the first loop goes back to
        // -30 and the second returns to -20. For min 25 it gives 20, which the second loop raises
        // to 30. The step limits keep rounding trouble from looping on.
        double v = std::trunc(min / interval) * interval;
        for (int i = 0; v > min && i < 64; ++i)
            v -= interval;
        for (int i = 0; v < min && i < 64; ++i)
            v += interval;
        int lines = 0;
        do {
            if (vertical)
                DrawLine(g.Layer, pen, v, g.YMin, v, g.YMax);
            else
                DrawLine(g.Layer, pen, g.XMin, v, g.XMax, v);
            const double next = v + interval;
            // When v is so large that adding the interval rounds back to v, the same line would be
            // drawn again and again.
            if (next == v)
                break;
            v = next;
        } while (v <= max && ++lines <= kMaxGridLines);
    };
    set(g.DrawA, a, g.XMin, g.XMax, g.PenA, true);
    set(g.DrawB, b, g.XMin, g.XMax, g.PenB, true);
    set(g.DrawC, c, g.YMin, g.YMax, g.PenC, false);
    set(g.DrawD, d, g.YMin, g.YMax, g.PenD, false);
}

// ---------------------------------------------------------------- polylines

namespace {

double Dist(const TPlotPoint& a, const TPlotPoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

double BearingOf(const TPlotPoint& a, const TPlotPoint& b)
{
    return qw::PointBearing(qw::MakePoint2D(a.X, a.Y), qw::MakePoint2D(b.X, b.Y));
}

TPlotPoint Polar(const TPlotPoint& from, double bearing, double radius)
{
    TPlotPoint p;
    qw::PolarToXY(p.X, p.Y, from.X, from.Y, bearing, radius);
    return p;
}

} // namespace

// Smooths the line, then strokes it whole or, if it has a label, in runs with gaps for the text.
// StrokePoints and DrawDecorations take indexes into Points, so the final points must be stored
// there before either is called.
void g_primal_object::DrawPolyline(const TPolylineRecord& r)
{
    const int count = Points.Count();
    if (count < 2)
        return;
    std::vector<TPlotPoint> pts(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        pts[std::size_t(i)] = Points.Get(i);
    // Smoothing; the passes are bounded so that a crafted count cannot hang
    // the drawing (the line has long converged by then).
    if (r.Smoothing > 0 && count > 2) {
        // The work is passes times points, so the cap falls as the line grows, but at least one
        // pass is made.
        const std::int64_t passes =
            std::min<std::int64_t>(r.Smoothing, std::max<std::int64_t>(1, kMaxSmoothingSteps / count));
        std::vector<TPlotPoint> prev = pts;
        for (std::int64_t p = 0; p < passes; ++p) {
            for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
                // Each inner point becomes the mean of itself and its neighbours from the previous
                // pass: y values 0, 3, 0 give 0, 1, 0. Reading from prev keeps points already
                // moved in this pass from affecting the next ones.
                pts[i].X = (prev[i - 1].X + prev[i].X + prev[i + 1].X) / 3;
                pts[i].Y = (prev[i - 1].Y + prev[i].Y + prev[i + 1].Y) / 3;
            }
            prev.swap(pts); // the ends stay the same in both
        }
        pts.swap(prev);
    }
    auto store = [this](const std::vector<TPlotPoint>& list) {
        Points.Clear();
        for (const TPlotPoint& p : list)
            Points.Add(p.X, p.Y);
    };
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        total += Dist(pts[i - 1], pts[i]);
    if (r.Label.isEmpty() || !(total > 0) || !std::isfinite(total)) {
        store(pts);
        StrokePoints(r.Pen, 0, count - 1);
        if (r.Decoration != 0)
            DrawDecorations(r, 0, count - 1);
        return;
    }
    // Densify.
    const double step = total / 2000;
    std::vector<TPlotPoint> dense{pts[0]};
    TPlotPoint start = pts[0];
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double len = Dist(start, pts[i]);
        if (len < 1e-7)
            continue;
        const double b = BearingOf(start, pts[i]);
        TPlotPoint last = pts[i];
        bool made = false;
        for (int k = 1; k * step <= len && k <= 4000; ++k) {
            last = Polar(start, b, k * step);
            dense.push_back(last);
            made = true;
        }
        // The remainder of a segment carries over: with a step of 0.05, a segment 0.12 long gives
        // points at 0.05 and 0.10, and the next segment is measured from the latter.
        start = made ? last : pts[i];
    }
    // The blanks are measured with the text, so the gap leaves some room at both ends of the
    // label.
    const QString label = QLatin1Char(' ') + r.Label + QLatin1Char(' ');
    double width = 0, cap = 0;
    MeasureText(label, r.LabelHeight, width, cap);
    const int m = int(dense.size());
    std::vector<std::pair<int, int>> runs;
    int s = 0;
    // Steps of the label search; a line that turns everywhere would
    // otherwise be searched point by point over its whole length again and
    // again. Past the budget the rest of the line is drawn without labels.
    std::int64_t budget = kMaxLabelSteps;
    while (m - 1 - s >= 2 && budget > 0) {
        double dist = 0;
        int q = s;
        // Walks at least LabelSpacing along the line from the end of the last label. If the line
        // ends before that, no further label is placed.
        while (q + 1 < m && dist < r.LabelSpacing) {
            dist += Dist(dense[std::size_t(q)], dense[std::size_t(q + 1)]);
            ++q;
        }
        if (dist < r.LabelSpacing)
            break;
        bool placed = false;
        int f = q;
        while (q + 1 < m) {
            double d2 = 0;
            f = q;
            // Extends the gap from q until it is as long as the label. The test f == q forces at
            // least one step, so q and f differ even for a label of width 0.
            while (f + 1 < m && (d2 < width || f == q)) {
                d2 += Dist(dense[std::size_t(f)], dense[std::size_t(f + 1)]);
                ++f;
            }
            budget -= f - q;
            if (budget <= 0)
                break;
            if (d2 < width)
                break;
            double lo = 1e300, hi = -1e300;
            for (int i = q; i < f; ++i) {
                double b = BearingOf(dense[std::size_t(i)], dense[std::size_t(i + 1)]);
                if (b < 180)
                    b += 360;
                lo = std::min(lo, b);
                hi = std::max(hi, b);
            }
            // Bearings that spread over more than 20 degrees mean the stretch is too bent for
            // straight text, so the search moves on by one point and measures again.
            if (hi - lo > 20) {
                ++q;
                continue;
            }
            const double C = BearingOf(dense[std::size_t(q)], dense[std::size_t(f)]);
            // The chord from q to f is rarely exactly as long as the text. Moving point f to the
            // label's width along that chord makes the next run start where the text ends.
            const TPlotPoint nf = Polar(dense[std::size_t(q)], C, width);
            dense[std::size_t(f)] = nf;
            TTextRecord t;
            t.Layer = r.Layer;
            t.Height = r.LabelHeight;
            t.HAlign = 0;
            t.VAlign = 1;
            t.Color = r.LabelColor;
            t.Opaque = r.LabelOpaque;
            t.Background = r.LabelBackground;
            t.Text = label;
            t.Visible = 1;
            // Text on a bearing of 180 or more would run backwards, so it is turned by 180 and
            // anchored at the far end of the gap: 270 becomes 90, over the same stretch of line.
            if (C < 180) {
                t.X = dense[std::size_t(q)].X;
                t.Y = dense[std::size_t(q)].Y;
                t.Angle = C;
            } else {
                t.X = nf.X;
                t.Y = nf.Y;
                t.Angle = C - 180;
            }
            DrawText(t);
            runs.push_back({s, q});
            placed = true;
            break;
        }
        if (!placed || f <= s)
            break;
        s = f;
    }
    // The last run goes from the final label to the end of the line. If no label was placed, it is
    // the whole line.
    runs.push_back({s, m - 1});
    store(dense);
    for (const auto& [first, last] : runs) {
        StrokePoints(r.Pen, first, last);
        if (r.Decoration != 0)
            DrawDecorations(r, first, last);
    }
}

// Places marks at points of the line, not between them. The distance restarts at 0 after each
// mark, without carrying over the excess: with points 4 apart and a spacing of 10, a mark falls on
// every third point.
void g_primal_object::DrawDecorations(const TPolylineRecord& r, int first, int last)
{
    if (!(r.DecorationSpacing > 0))
        return;
    const double size = r.DecorationSize;
    double acc = 0;
    for (int i = first + 1; i <= last; ++i) {
        const TPlotPoint a = Points.Get(i - 1), p = Points.Get(i);
        acc += Dist(a, p);
        if (acc < r.DecorationSpacing)
            continue;
        double b = BearingOf(a, p);
        qw::NormalizeAngle360(b);
        switch (r.Decoration) {
        case 1: {
            const TPlotPoint e = Polar(p, b - 90, size);
            DrawLine(r.Layer, r.Pen, p.X, p.Y, e.X, e.Y);
            break;
        }
        case 2: {
            const TPlotPoint e = Polar(p, b + 90, size);
            DrawLine(r.Layer, r.Pen, p.X, p.Y, e.X, e.Y);
            break;
        }
        case 3: {
            const TPlotPoint e1 = Polar(p, b - 90, size), e2 = Polar(p, b + 90, size);
            DrawLine(r.Layer, r.Pen, e1.X, e1.Y, e2.X, e2.Y);
            break;
        }
        case 4:
        case 5:
            // The base lies along the line, size / 2 to each side of the point, and the tip stands
            // out to one side by size; the two decorations differ only in that side.
            DrawTriangle(r.Pen.Color, r.Layer, Polar(p, b, size / 2), Polar(p, b - 180, size / 2),
                         Polar(p, r.Decoration == 4 ? b - 90 : b + 90, size));
            break;
        case 6:
        case 7: {
            const double ahead = r.Decoration == 6 ? b : b - 180;
            const double behind = r.Decoration == 6 ? b - 180 : b;
            // An arrowhead: the tip lies on the line size / 2 ahead of the point, and the base
            // crosses the line size / 2 behind it with a width of size. Decoration 7 swaps ahead
            // and behind, so it points back toward the start.
            const TPlotPoint moved = Polar(Polar(p, behind, size / 2), b - 90, size / 2);
            DrawTriangle(r.Pen.Color, r.Layer, Polar(p, ahead, size / 2), moved, Polar(moved, b + 90, size));
            break;
        }
        case 8: {
            TSymbolRecord sym;
            sym.Layer = r.Layer;
            sym.Pen = r.Pen;
            sym.X = p.X;
            sym.Y = p.Y;
            sym.Symbol = std::int16_t(r.DecorationSymbol);
            sym.Width = sym.Height = size;
            sym.Angle = b;
            sym.Visible = 1;
            DrawSymbol(sym, true);
            break;
        }
        default: break;
        }
        acc = 0;
    }
}

// ---------------------------------------------------------------- symbols

void g_primal_object::AdjustSymbolSizeForExaggeration(double& width, double& height, int angle) const
{
    const double e = VerticalExaggeration;
    if (e == 0)
        return;
    int a = angle;
    if (a < 0)
        a += 180;
    if (a > 180)
        a -= 180;
    if (a <= 30 || (a >= 150 && a <= 180))
        width /= e;
    else if (a >= 60 && a <= 120)
        height /= e;
    else {
        width = width / e / 0.707;
        height = height / e / 0.707;
    }
}

// Turns the strokes of a library symbol into lines around the record's position. A missing
// library, an index out of range, a failed read or a symbol without strokes gives a zero-length
// line there instead. With draw false nothing is drawn.
void g_primal_object::DrawSymbol(const TSymbolRecord& r, bool draw)
{
    double angle = 450 - r.Angle;
    if (angle >= 360)
        angle -= 360;
    double w = r.Width, h = r.Height;
    // Keeps the value within the range of an int for the rounding; an angle that is not finite
    // counts as 0 when the size is adjusted.
    const double roundedAngle = std::isfinite(angle) ? std::clamp(angle, -1e9, 1e9) : 0;
    AdjustSymbolSizeForExaggeration(w, h, plat::RoundHalfEven(roundedAngle));
    int strokes = 0;
    // The global type is the symbol as the library stores it, not the plot record of the same name
    // in this namespace.
    const ::TSymbolRecord* sym = nullptr;
    if (m_symbols && r.Symbol >= 0 && r.Symbol <= kMaxSymbolIndex) {
        try {
            m_symbols->ReadSymbol(r.Symbol);
            sym = &m_symbols->Symbol();
            strokes = sym->segmentCount();
        } catch (const ELibraryError&) {
            strokes = 0;
        }
    }
    if (strokes == 0) {
        if (draw)
            DrawLine(r.Layer, r.Pen, r.X, r.Y, r.X, r.Y);
        return;
    }
    // Strokes are turned counter-clockwise by angle', so a symbol at bearing
    // 90 (horizontal) is drawn as it stands in the library.
    const double t = angle * 0.017453292519943295769;
    const double c = std::cos(t), s = std::sin(t);
    for (int i = 0; i < strokes && draw; ++i) {
        const TSymbolSegment& seg = sym->segments[std::size_t(i)];
        // Library coordinates are in tenths of the symbol size: a coordinate of 5 in a symbol 2
        // wide lies 1 from its origin. Scaling comes before rotation, so width and height apply
        // along the symbol's own axes.
        const double x1 = seg.x1 / 10.0 * w, y1 = seg.y1 / 10.0 * h;
        const double x2 = seg.x2 / 10.0 * w, y2 = seg.y2 / 10.0 * h;
        DrawLine(r.Layer, r.Pen, r.X + x1 * c - y1 * s, r.Y + y1 * c + x1 * s, r.X + x2 * c - y2 * s,
                 r.Y + y2 * c + x2 * s);
    }
}

// ---------------------------------------------------------------- text

double g_primal_object::CompassToTextAngle(double bearing)
{
    const double a = 450 - bearing;
    return a < 360 ? a : 90 - bearing;
}

// Measures each text once in Arial at a height of 2048 and scales the result linearly, so the
// cache needs only the text as its key. A text 4096 wide at that size measures 0.5 at a height of
// 0.25. The large size keeps the effect of whole-pixel rounding small.
void g_primal_object::MeasureText(const QString& text, double height, double& width, double& capHeight)
{
    auto it = m_measured.find(text);
    if (it == m_measured.end()) {
        if (!m_measure)
            m_measure = std::make_unique<plat::BitmapCanvas>(50, 2000);
        plat::Font font;
        font.face = QStringLiteral("Arial");
        font.height = -2048;
        m_measure->setFont(font);
        const double w = m_measure->textExtent(text).cx;
        const plat::TextMetrics tm = m_measure->textMetrics();
        const double cap = tm.ascent - tm.externalLeading - tm.internalLeading;
        // The cache is emptied before the new entry goes in, so the iterator used below stays
        // valid.
        if (m_measured.size() > 10000)
            m_measured.clear();
        it = m_measured.insert(text, {w, cap});
    }
    width = (*it)[0] * height / 2048;
    capHeight = (*it)[1] * height / 2048;
}

// Shrinks the height by 5 percent at a time until the text is narrower than room. A text 10 wide
// at height 1 with room 9 measures 9.5, 9.03 and then 8.57, so the result is about 0.857. If the
// step limit is reached first, the last height is returned even though the text may still be too
// wide.
double g_primal_object::Fit(const QString& text, double height, double room, bool whileAbove0)
{
    double w = 0, cap = 0;
    for (int i = 0; i < kMaxFitSteps; ++i) {
        MeasureText(text, height, w, cap);
        if (!(w >= room))
            break;
        // A width of 0 cannot shrink further, so with a room of 0 or less the loop would only wear
        // the height down until the step limit.
        if (whileAbove0 && !(w > 0))
            break;
        height *= 0.95;
    }
    return height;
}

} // namespace pfw
