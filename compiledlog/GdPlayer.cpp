// The compiled-log player: reads the records one by one and hands each to its
// drawing operation; the base-class drawing of arcs, vector patterns,
// polygons, polylines, vector symbols, stroke text and the legacy records;
// page macros and marker shapes.
#include "compiledlog/GdObject.h"

#include "compiledlog/Payload.h"
#include "compiledlog/RecordCatalog.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "platform/Canvas.h"
#include "platform/TerminationSignals.h"

#include <exception>
#include <algorithm>
#include <cmath>
#include <cstring>

using qnt::PayloadIn;

namespace {

// Needed only by DrawMarkerShape, which turns its degree angles into radians; the arc code hands
// its bearings on to PolarToXY as they are.
constexpr double kPi = 3.14159265358979323846;
// The most cells, lines or chords one record may draw; a record that asks for
// more (a step too small to advance) draws nothing.
constexpr double kMaxSteps = 4.0e6;

// Returns the two out values of PolarToXY as one point, so that DrawArc can keep the last point
// and chain its chords.
TPointD Polar(double cx, double cy, double bearing, double radius)
{
    TPointD p;
    PolarToXY(cx, cy, bearing, radius, p.x, p.y);
    return p;
}

// How many steps of `step` from a to b (inclusive); -1 when the step does not
// advance or the count is out of reason.
double StepCount(double a, double b, double step)
{
    // Written as !(step > 0) rather than step <= 0, so that a NaN step is refused too.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(a) || !std::isfinite(b))
        return -1;
    // The start counts as a position: from 0 to 10 by 3 gives floor(3.33) + 1 = 4, for 0, 3, 6 and
    // 9.
    const double n = std::floor((b - a) / step) + 1;
    // The second test catches a step lost in rounding: at 1e17 neighbouring doubles lie 16 apart,
    // so adding 1 changes nothing and a loop would stand still.
    if (n > kMaxSteps || a + step == a)
        return -1;
    // An end more than one step below the start gives a negative count. It becomes 0, which
    // callers can tell from the refusal, -1.
    return std::max(n, 0.0);
}

} // namespace

// ---- the player ------------------------------------------------------------

void gd_object::PlayCommands()
{
    // Cleared first, so that a reason found after this call belongs to this play; it is set again
    // only when the play is cancelled below.
    m_playStopReason.clear();
    StatusMessage(QStringLiteral("Processing graphic commands within ") + FileName + QStringLiteral(" ..."));
    // A play that fails takes down the status window it put up: the file's
    // refusal is the last the user hears of it.
    struct HideOnFailure {
        // The number of exceptions in flight is taken at entry and compared in the destructor. A
        // play started while another exception unwinds is thus not mistaken for a failed one.
        const int unwinding = std::uncaught_exceptions();
        bool failed = false;
        ~HideOnFailure()
        {
            if (failed || std::uncaught_exceptions() > unwinding)
                HideStatus();
        }
    } hideOnFailure;
    double lastFraction = 0;
    ShowProgress(0);

    // The two Y bounds of the header are carried across loadFile and put back whether it succeeds
    // or not, so the play works with the range that was set before the call.
    const double keepBottom = header.BottomY;
    const double keepTop = header.TopY;
    const bool opened = loadFile();
    header.BottomY = keepBottom;
    header.TopY = keepTop;
    if (!opened) {
        // This way out throws nothing, so the guard has to be told that the play failed.
        hideOnFailure.failed = true;
        return;
    }

    m_playing = true;
    // Resets both flags on every way out from here, exceptions included. ReadLineRun reads them to
    // decide whether to build or use the line index, so a flag left set would mislead a read made
    // outside a play.
    struct Done {
        bool& flag;
        bool& building;
        ~Done()
        {
            flag = false;
            building = false;
        }
    } done{m_playing, m_buildingLineIndex};
    // The first full play of this content notes the line stretches; a play
    // that ends early leaves the index unbuilt.
    m_lineCursor = 0;
    m_stretchesPassedOver = 0;
    // Either the index is complete and this play may pass over stretches with it, or it is emptied
    // and built anew; one play never does both.
    if (!LineIndexReady()) {
        m_lineIndex.clear();
        m_lineIndexReady = false;
        m_buildingLineIndex = true;
    }
    bool cancelled = false;
    constexpr int kRecordsPerEndQuestion = 16;
    // The first record asks: an end requested before the play stops it there.
    int recordsSinceAsked = kRecordsPerEndQuestion - 1;

    while (!AtEnd()) {
        // The start of the record serves the error message below and marks how far the stream may
        // be released.
        const std::int64_t start = Position();
        // Declared outside the try so that the handler can name the record; it stays 0 when the
        // head itself cannot be read.
        std::uint16_t tag = 0;
        try {
            std::uint16_t length = 0;
            ReadRecordHead(tag, length);
            playRecord(tag, length, start);
        } catch (const plat::FormatError& e) {
            // A log shortened or rewritten while it is drawn says so, not
            // that a record is damaged.
            CheckFileUnchanged();
            const qnt::RecordKind* kind = qnt::FindRecordKind(tag);
            const QString name = kind ? QString::fromLatin1(kind->name) : QStringLiteral("unknown");
            throw plat::FormatError(e.message() + QStringLiteral(" (record %1, tag %2, starting at offset %3)")
                                                     .arg(name)
                                                     .arg(tag)
                                                     .arg(start));
        }
        // Given the start of the record just played, not the position after it, so this record's
        // own bytes stay outside the released range.
        ReleaseBefore(start);
        const double fraction = double(Position()) / double(std::max<std::int64_t>(Size(), 1));
        // Progress is shown only after more than a tenth has been gained since the last report,
        // which keeps a log of many small records from updating the window at each one.
        if (fraction - lastFraction > 0.1) {
            ShowProgress(fraction);
            lastFraction = fraction;
        }
        // Cancel is a flag the status window sets, read at every record;
        // an end without the user (a signal, a lost display) costs a look at
        // the window system and is asked every few records, so that it
        // still stops a play at once.
        if (gCancelPressed || ++recordsSinceAsked >= kRecordsPerEndQuestion) {
            // The count starts over whether or not the answer is yes, so without a cancel flag the
            // next question comes 16 records later.
            recordsSinceAsked = 0;
            if (CancelRequested()) {
                cancelled = true;
                // Both kinds of stop come through CancelRequested; EndRequested tells an end of
                // the program from the user's own cancel.
                m_playStopReason = plat::EndRequested() ? QString::fromLatin1(plat::kStoppedForTheEnd)
                                                        : QStringLiteral("stopped by its user");
                break;
            }
        }
    }
    // Asked once more after the loop, cancelled or not, because a file can change without any
    // record failing to read.
    CheckFileUnchanged();
    if (m_buildingLineIndex) {
        // Only a play that reached the end has seen every line, so a cancelled one drops what it
        // gathered. After an exception this point is not reached, and the flag stays false from
        // the start of the play.
        m_lineIndexReady = !cancelled;
        // Notes which state of the stream the offsets in the index were taken from.
        m_lineIndexGeneration = StreamGeneration();
        if (cancelled)
            m_lineIndex.clear();
        m_lineIndex.shrink_to_fit();
    }
    SaveIfChanged();
}

// Grows the last stretch when the line starts exactly where that stretch ends and it holds fewer
// than kLineStretch lines; otherwise opens a new one. A stretch is therefore an unbroken row of
// Line records: one at 1000 opens 1000 to 1052, and the next at 1052 extends it to 1104.
void gd_object::noteLine(std::int64_t at, const TLineD& l)
{
    // Two bytes of tag, two of length and six doubles: 52 bytes. ReadLineRun steps by the same
    // sum, and the two must agree or stretches would never join.
    constexpr std::int64_t kLineRecord = 4 + 48;
    // Only the Y values matter, since the index answers one question: whether a stretch lies
    // wholly outside the page's Y range.
    const bool finite = std::isfinite(l.y1) && std::isfinite(l.y2);
    const double low = finite ? std::min(l.y1, l.y2) : std::nan("");
    const double high = finite ? std::max(l.y1, l.y2) : std::nan("");
    if (!m_lineIndex.empty()) {
        TLineStretch& s = m_lineIndex.back();
        if (s.end == at && s.count < kLineStretch) {
            s.end = at + kLineRecord;
            ++s.count;
            // A NaN anywhere stays: the stretch is never passed over.
            if (!finite || std::isnan(s.lowY)) {
                s.lowY = s.highY = std::nan("");
            } else {
                s.lowY = std::min(s.lowY, low);
                s.highY = std::max(s.highY, high);
            }
            return;
        }
    }
    // A first line with a non-finite Y opens the stretch with NaN bounds, which later lines keep
    // and which make the reader play it in full.
    m_lineIndex.push_back({at, at + kLineRecord, low, high, 1});
}

// Reads the fixed payload of one record and calls the operation for its tag. Where more data
// follows (a run, a text, a picture, an embedded pattern), it is read here or by the operation, so
// that the stream stands at a record head when the next one is read.
void gd_object::playRecord(std::uint16_t tag, std::uint16_t length, std::int64_t recordStart)
{
    const qnt::RecordKind* kind = qnt::FindRecordKind(tag);
    // A tag without a catalogue entry, or one whose entry has a negative length, is passed over by
    // the length in its own head.
    if (!kind || kind->length < 0) {
        SkipBytes(length);
        return;
    }
    // The reads below do not check against the size of this buffer, so no length in the catalogue
    // may exceed kMaxFixedPayload.
    char buf[qnt::kMaxFixedPayload];
    // Except for the section text box, the catalogue's length and not the one in the record head
    // decides how many bytes are read.
    int len = kind->length;
    if (tag == qnt::tagSectionTextBox) {
        // Read with the record's own length: a shorter payload leaves zeros,
        // a longer one is skipped past.
        std::memset(buf, 0, std::size_t(len));
        // If len were 80, a record of 100 bytes would read 80 and skip 20, while one of 60 would
        // read 60, skip none and leave the last 20 bytes zero.
        const int n = std::min<int>(length, len);
        ReadBlock(buf, std::uint16_t(n));
        SkipBytes(length - n);
    } else {
        // Copied: a device may write to its own stream while it draws a
        // record (a recording device), which can move the bytes played.
        ReadBlock(buf, std::uint16_t(len));
    }
    const PayloadIn p(buf, len);
    auto image = [&p](int off) {
        TSymbolImage img;
        // Asks the payload for the whole kRasterImageBytes but copies img.size() bytes, so the
        // image type must not be larger than that constant.
        std::memcpy(img.data(), p.at(off, qnt::kRasterImageBytes), img.size());
        return img;
    };
    // A text field, read into the text kept from record to record (a log of
    // many depth texts allocates none of them).
    auto text = [this, &p](int off, int room) -> const QString& {
        // The result refers to m_recordText, so a second call would overwrite the first; each case
        // below calls this at most once.
        p.str(off, room, m_recordText);
        return m_recordText;
    };
    // The text record behind WrappedText and TextBox.
    auto readTextRecord = [this]() {
        // The first word is the tag of the following record and is dropped; the second is its byte
        // count, which sizes the buffer.
        ReadWord();
        const std::uint16_t n = ReadWord();
        QByteArray b(n, '\0');
        ReadBlock(b.data(), n);
        return qnt::TextFromZeroTerminated(b.constData(), int(b.size()));
    };

    switch (tag) {
    case qnt::tagColor: SetDrawColor(p.u32(0)); break;
    case qnt::tagLegacySymbolScale: legacySymbolScale = p.f64(0); break;
    // Met outside a run these carry nothing to draw. Their payload has already been read, so
    // ignoring them keeps the stream in step.
    case qnt::tagEndOfRun:
    case qnt::tagPoint:
    case qnt::tagPatternRecord: break;
    // No arguments: the points are the records that follow, and DrawPolyline reads them from the
    // stream itself.
    case qnt::tagPolyline: DrawPolyline(); break;
    case qnt::tagPenStyle: SetPenStyle(p.u8(0)); break;
    case qnt::tagPenWidth: SetPenWidth(p.i32(0)); break;
    // A text field with room for n characters takes n + 1 bytes, so the field of 40 at offset 0
    // puts the next value at 41. This older record holds no colour, hence black.
    case qnt::tagLegacyFont: SetTextFont(p.str(0, 40), p.i32(41), p.u8(45), plat::clBlack); break;
    case qnt::tagFont: SetTextFont(p.str(0, 40), p.i32(41), p.u8(45), p.u32(46)); break;
    case qnt::tagLineRun: DrawLineRun(p.i32(0), p.u32(4), p.u8(8)); break;

    // The payload is two groups of three doubles; the third of each group, at 16 and 40, is not
    // used for drawing.
    case qnt::tagLine: DrawLine(p.f64(0), p.f64(8), p.f64(24), p.f64(32)); break;
    case qnt::tagArrow: DrawArrow(p.f64(0), p.f64(8), p.f64(24), p.f64(32), p.f64(48)); break;
    case qnt::tagRectLines: {
        const double x1 = p.f64(0), y1 = p.f64(8), x2 = p.f64(16), y2 = p.f64(24);
        DrawLine(x1, y1, x1, y2);
        DrawLine(x1, y2, x2, y2);
        DrawLine(x2, y1, x2, y2);
        DrawLine(x1, y1, x2, y1);
        break;
    }
    case qnt::tagRectOutline: DrawRectOutline(p.f64(0), p.f64(8), p.f64(16), p.f64(24)); break;
    case qnt::tagColumnLine: DrawColumnLine(p.f64(0)); break;
    case qnt::tagFilledRect: FillSolidRect(p.u32(32), p.f64(0), p.f64(8), p.f64(16), p.f64(24)); break;
    case qnt::tagHatch: FillHatch(p.u8(32), p.u32(33), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u8(37)); break;
    case qnt::tagArc: DrawArc(p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(32)); break;
    case qnt::tagCircle: DrawCircle(p.f64(0), p.f64(8), p.f64(16)); break;
    // Fields are packed without alignment gaps: one byte of kind and three doubles put the colour
    // at 1 + 24 = 25. Offsets must be counted, not taken from a struct.
    case qnt::tagMarker: DrawMarker(p.u8(0), p.u32(25), p.f64(1), p.f64(9), p.f64(17)); break;
    case qnt::tagTadpole: DrawTadpole(p.u32(32), p.u8(36), p.f64(0), p.f64(8), p.f64(16), p.f64(24)); break;

    case qnt::tagPatternFill:
        FillPattern(p.i32(32), p.u8(52), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(36), p.f64(44));
        break;
    // The two records share their layout up to offset 64. Only the newer one has the byte at 65
    // that announces an embedded pattern, so the legacy one passes 0 instead of reading it.
    case qnt::tagPatternColored:
    case qnt::tagLegacyPatternColored:
        FillPatternColored(p.i32(32), p.i32(52), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(36), p.f64(44),
                           p.u32(56), p.u32(60), p.u8(64), tag == qnt::tagPatternColored ? p.u8(65) : 0);
        break;
    case qnt::tagColorRamp:
        FillColorRamp(p.i32(0), p.i32(4), p.f64(8), p.f64(16), p.f64(24), p.f64(32), p.f64(40), p.u8(48));
        break;
    case qnt::tagPolygonFill: FillPolygon(p.i32(0), p.u8(20), p.f64(4), p.f64(12)); break;
    case qnt::tagPolygonColor: FillPolygonColor(p.u32(0), p.u8(20), p.f64(4), p.f64(12), p.i32(21)); break;
    case qnt::tagPolygonColorRamp: FillPolygonColorRamp(p.i32(16), p.i32(20), p.f64(0), p.f64(8), p.u8(24)); break;
    case qnt::tagCurveFill: {
        TCurveFill f;
        f.line1Color = p.u32(0);
        f.line1Style = p.u8(4);
        f.line1Width = p.i32(5);
        f.area1Color = p.u32(9);
        f.area1Kind = p.u8(13);
        f.line2Color = p.u32(14);
        f.line2Style = p.u8(18);
        f.line2Width = p.i32(19);
        f.area2Color = p.u32(23);
        f.area2Kind = p.u8(27);
        f.overlapColor = p.u32(28);
        f.overlapKind = p.u8(32);
        FillBetweenCurves(f);
        break;
    }

    case qnt::tagDepthText:
        DrawDepthText(p.u8(16), p.u8(17), p.f64(0), p.f64(8), p.i32(18), p.u8(22), text(23, 255));
        break;
    case qnt::tagClampedText:
        DrawClampedText(p.u8(16), p.i32(17), p.f64(0), p.f64(8), text(21, 255), p.u8(277));
        break;
    case qnt::tagLabel:
        DrawLabel(p.i32(32), p.u8(36), p.f64(0), p.f64(8), p.f64(16), p.f64(24), text(37, 60), true);
        break;
    // The text comes from the record behind this one and has to be read before drawing; the local
    // name hides the text lambda on purpose of scope only within this case.
    case qnt::tagWrappedText: {
        const QString text = readTextRecord();
        DrawWrappedText(p.u8(36), p.u8(37), p.f64(0), p.f64(8), p.f64(16), p.f64(24), text);
        break;
    }
    case qnt::tagTextBox: {
        const QString text = readTextRecord();
        DrawTextBox(text, p.i32(36), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.i32(40), p.f64(44), p.f64(52));
        break;
    }
    case qnt::tagIntervalText:
        DrawIntervalText(p.u8(32), p.u8(33), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u8(34), p.u32(35),
                         text(39, 255));
        break;
    // Lacks the byte and the colour that the newer record keeps at 34 to 38, so its text starts at
    // 34 instead of 39. The missing values become 0 and white, and its flag byte is reduced to 0
    // or 1.
    case qnt::tagLegacyIntervalText:
        DrawIntervalText(p.u8(32), p.u8(33) != 0 ? 1 : 0, p.f64(0), p.f64(8), p.f64(16), p.f64(24), 0,
                         plat::clWhite, text(34, 255));
        break;
    case qnt::tagSymbolString:
        DrawSymbolString(p.i32(40), text(44, 60), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(32), true);
        break;
    case qnt::tagLegacy22: LegacyNoOp(p.str(16, 60), p.f64(0), p.f64(8)); break;

    case qnt::tagVectorSymbol:
        DrawVectorSymbol(p.u16(24), p.f64(0), p.f64(8), p.f64(16), p.f64(26), p.f64(34), p.f64(42));
        break;
    // The last two doubles are passed in the reverse of their stored order, 34 before 26, unlike
    // the vector symbol above.
    case qnt::tagSymbolInInterval:
        DrawSymbolInInterval(p.u16(24), p.f64(0), p.f64(8), p.f64(16), p.f64(34), p.f64(26));
        break;
    case qnt::tagRasterSymbol:
        DrawRasterSymbol(image(41), p.u32(32), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u32(36), p.u8(40));
        break;
    case qnt::tagPictureFile:
        DrawPictureFile(p.str(32, 255), p.u8(288), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u8(289));
        break;
    // The value at 288 is the byte count of the picture and the byte at 298 says whether it is
    // embedded. DrawRasterImage has to read those bytes itself, or the next record head would be
    // looked for inside the picture.
    case qnt::tagRasterImage:
        DrawRasterImage(p.str(32, 255), p.u8(296), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.i64(288), p.u8(297),
                        p.u8(298), p.u8(299));
        break;
    case qnt::tagRasterStrip:
        DrawRasterStrip(p.str(32, 255), p.u8(288), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u8(289), p.u8(290),
                        p.i32(291), p.i32(295));
        break;

    case qnt::tagSectionLine: DrawSectionLine(p.u8(32), p.f64(0), p.f64(8), p.f64(16), p.f64(24)); break;
    case qnt::tagSectionRect: FillSectionRect(p.u32(32), p.u8(36), p.f64(0), p.f64(8), p.f64(16), p.f64(24)); break;
    case qnt::tagSectionText:
        DrawSectionText(p.i32(16), p.i32(20), p.f64(0), p.f64(8), text(24, 60), p.u8(85));
        break;
    case qnt::tagSectionLongText:
        DrawSectionText(p.i32(16), p.i32(20), p.f64(0), p.f64(8), text(24, 120), p.u8(145));
        break;
    case qnt::tagSectionStaticText:
        DrawSectionStaticText(p.i32(16), p.i32(20), p.f64(0), p.f64(8), p.i32(24), p.u8(28), p.u32(29),
                              text(33, 255), p.u8(289));
        break;
    case qnt::tagSectionTextBox: {
        const std::int32_t textLength = p.i32(43);
        QString text;
        // A text record follows only when the stored length is positive. How much is read depends
        // on that record's own count n; textLength is merely handed on.
        if (textLength > 0) {
            ReadWord();
            const std::uint16_t n = ReadWord();
            // One byte more than is read, so that the text ends in a zero even when the record
            // holds none.
            QByteArray b(qsizetype(n) + 1, '\0');
            ReadBlock(b.data(), n);
            text = qnt::TextFromZeroTerminated(b.constData(), int(b.size()));
        }
        DrawSectionTextBox(p.u8(32), p.i32(33), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u8(37), p.u8(38),
                           p.u32(39), textLength, text, p.i32(51), p.f64(55), p.f64(63), p.f64(71), p.f64(79));
        break;
    }
    case qnt::tagSectionPicture: {
        // A picture has a wider head than other records: the tag is dropped, then a 32-bit byte
        // count follows where the others have a 16-bit length.
        ReadWord();
        const std::int32_t n = ReadLong();
        if (n < 0)
            failRead(QStringLiteral("Negative picture byte count %1").arg(n));
        const QByteArray bytes = ReadEmbeddedPicture(n); // a view of the mapped log, not a copy
        DrawSectionPicture(n, bytes, p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u8(36), p.u8(37));
        break;
    }
    case qnt::tagSectionBitmap: {
        // Framed like the section picture above; here the count is used for reading only and not
        // passed on.
        ReadWord();
        const std::int32_t n = ReadLong();
        if (n < 0)
            failRead(QStringLiteral("Negative bitmap byte count %1").arg(n));
        const QByteArray bytes = ReadEmbeddedPicture(n);
        DrawSectionBitmap(p.u8(32), bytes, p.f64(0), p.f64(8), p.f64(16), p.f64(24));
        break;
    }
    case qnt::tagSectionSymbol:
        DrawSectionSymbol(p.u16(24), p.u8(50), p.f64(0), p.f64(8), p.f64(16), p.f64(26), p.f64(34), p.f64(42));
        break;
    case qnt::tagSectionRasterSymbol:
        DrawSectionRasterSymbol(image(32), p.u32(544), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.u32(548),
                                p.u8(553));
        break;
    case qnt::tagSectionPattern:
        FillSectionPattern(p.i32(32), p.u8(52), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(36), p.f64(44),
                           p.u8(53));
        break;
    // As with the coloured pattern fill, only the newer record has the last byte, here at 66, that
    // announces an embedded pattern.
    case qnt::tagSectionPatternColored:
    case qnt::tagLegacySectionPatternColored:
        FillSectionPatternColored(p.i32(32), p.i32(52), p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(36),
                                  p.f64(44), p.u32(56), p.u32(60), p.u8(64), p.u8(65),
                                  tag == qnt::tagSectionPatternColored ? p.u8(66) : 0);
        break;
    // Each pair of doubles is passed second first: 17 before 9 and 33 before 25.
    case qnt::tagSectionColorRamp:
        FillSectionColorRamp(p.u8(0), p.i32(1), p.i32(5), p.u8(41), p.f64(17), p.f64(9), p.f64(33), p.f64(25));
        break;
    case qnt::tagSectionHatch:
        FillSectionHatch(p.u8(0), p.u8(33), p.u32(34), p.u8(38), p.f64(1), p.f64(9), p.f64(17), p.f64(25));
        break;
    case qnt::tagSectionMarker: DrawSectionMarker(p.u8(0), p.u8(1), p.f64(2), p.f64(10), p.f64(18), p.u32(26)); break;

    case qnt::tagLegacyAxis: PlayLegacyAxis(buf); break;
    case qnt::tagLegacyOrientation: PlayLegacyOrientation(p.f64(0), p.f64(8), p.f64(16), p.f64(24)); break;
    case qnt::tagLegacyGrid: PlayLegacyGrid(p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(32), p.f64(40)); break;
    case qnt::tagLegacyRadialLine: PlayLegacyRadialLine(p.f64(0), p.f64(8), p.f64(16), p.f64(24)); break;
    case qnt::tagLegacySector: PlayLegacySector(p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(32)); break;
    // A record with a catalogue entry but no case here has had its payload read and is left
    // undrawn.
    default: break;
    }
    (void)recordStart;
}

// ---- reading behind a record ----------------------------------------------

void gd_object::ReadEmbeddedPattern(TPatternBytes& record)
{
    // Drops the tag and the length of the pattern record. The number of bytes read is the size of
    // TPatternBytes, whatever the length says.
    ReadWord();
    ReadWord();
    ReadBlock(record.data(), std::uint16_t(record.size()));
}

// The bytes returned may be a view into the mapped log, so a caller that keeps them beyond the
// record should ask through mapped whether they are a view.
QByteArray gd_object::ReadEmbeddedPicture(std::int64_t byteCount, bool* mapped)
{
    if (byteCount < 0)
        failRead(QStringLiteral("Negative embedded picture byte count %1").arg(byteCount));
    bool inMapping = false;
    QByteArray bytes = ReadStreamInPlace(byteCount, inMapping);
    if (mapped)
        *mapped = inMapping;
    return bytes;
}

// Collects points until an end-of-run record, another kind of record or the end of the stream. The
// end-of-run is consumed, a foreign record is not. Earlier contents of the vector are dropped.
void gd_object::ReadPointRun(std::vector<TPointD>& points)
{
    points.clear();
    constexpr std::int64_t kPointRecord = 4 + 16;
    while (!AtEnd()) {
        // A point record held in memory is read where it stands.
        if (const char* r = PeekInPlace(kPointRecord);
            r && std::uint16_t(std::uint8_t(r[0]) | (std::uint8_t(r[1]) << 8)) == qnt::tagPoint) {
            // The tag was put together byte by byte, low byte first, so the record may stand at
            // any address; its payload starts after the 4 bytes of head.
            const PayloadIn p(r + 4, 16);
            points.push_back({p.f64(0), p.f64(8)});
            // Peeking does not move the stream, so the 20 bytes are stepped over only now that the
            // point is stored.
            SkipPeeked(kPointRecord);
            continue;
        }
        // Kept before the tag is read, as the way back if the record turns out not to belong to
        // the run.
        const std::int64_t at = Position();
        const std::uint16_t tag = ReadWord();
        if (tag == qnt::tagPoint) {
            ReadWord();
            char b[16];
            ReadBlock(b, 16);
            const PayloadIn p(b, 16);
            points.push_back({p.f64(0), p.f64(8)});
        } else if (tag == qnt::tagEndOfRun) {
            // The rest of the end-of-run record: its length word and one byte of payload.
            ReadWord();
            Skip(1);
            return;
        } else {
            SeekTo(at); // a foreign record ends the run; it stays to be played
            return;
        }
    }
}

void gd_object::ReadLineRun(std::vector<TLineD>& lines)
{
    lines.clear();
    ReadLineRun([&lines](const TLineD& l) { lines.push_back(l); });
}

// Without a page test no stretch is passed over, so the callback gets every line of the run.
void gd_object::ReadLineRun(const std::function<void(const TLineD&)>& each)
{
    ReadLineRun(each, nullptr);
}

// The reader behind the other overloads. missesPage receives the lowest and highest Y of a stretch
// and returns true to leave it out; the callback then never sees those lines, so it must not
// depend on counting them.
void gd_object::ReadLineRun(const std::function<void(const TLineD&)>& each,
                            const std::function<bool(double, double)>& missesPage)
{
    // Fetched once for the whole run, so the callback must not move or shorten the stream's bytes
    // while the run is read.
    const char* const base = Stream().constData();
    const std::int64_t size = Size();
    // Lines are noted only during a play; a run read at another time leaves the index alone.
    const bool building = m_buildingLineIndex && m_playing;
    // Passing over needs a page test, a running play, the switch UseLineIndex and a complete
    // index. While the index is being built every line has to be read.
    const bool skipping = missesPage && m_playing && UseLineIndex && !building && LineIndexReady();
    while (!AtEnd()) {
        const std::int64_t at = Position();
        if (skipping) {
            // Stretches start only where a Line record of a run starts, in
            // stream order; the cursor only moves forward within a play.
            while (m_lineCursor < m_lineIndex.size() && m_lineIndex[m_lineCursor].start < at)
                ++m_lineCursor;
            // The cursor now stands at the first stretch that does not start before this record.
            // Only an exact match counts; with stretches at 4000 and 5000, a record at 4052 is
            // read normally.
            if (m_lineCursor < m_lineIndex.size() && m_lineIndex[m_lineCursor].start == at) {
                const TLineStretch& s = m_lineIndex[m_lineCursor];
                // NaN bounds mean that the Y range is unknown, so such a stretch is read. The end
                // is checked against the stream before seeking there.
                if (!std::isnan(s.lowY) && s.end <= size && missesPage(s.lowY, s.highY)) {
                    // Jumps over the whole stretch and loops, so that a row of stretches off the
                    // page costs one test each.
                    SeekTo(s.end);
                    ReleaseBefore(at);
                    ++m_lineCursor;
                    ++m_stretchesPassedOver;
                    continue;
                }
            }
        }
        // A whole Line record in the stream is read in place, its bounds
        // checked once; anything else goes through the checked readers.
        if (size - at >= 4 + 48 && std::uint8_t(base[at]) == (qnt::tagLine & 0xFF) &&
            std::uint8_t(base[at + 1]) == (qnt::tagLine >> 8)) {
            const PayloadIn p(base + at + 4, 48);
            // The stream is moved to the next record before the callback runs, so nothing has to
            // be advanced afterwards.
            SeekTo(at + 4 + 48);
            ReleaseBefore(at);
            const TLineD l{p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(32), p.f64(40)};
            if (building)
                noteLine(at, l);
            each(l);
            continue;
        }
        const std::uint16_t tag = ReadWord();
        if (tag == qnt::tagLine) {
            ReadWord();
            char b[48];
            ReadBlock(b, 48);
            const PayloadIn p(b, 48);
            // Whole Line records were taken above, so one gets here only when fewer than 52 bytes
            // remain. It is not noted in the index.
            each({p.f64(0), p.f64(8), p.f64(16), p.f64(24), p.f64(32), p.f64(40)});
        } else if (tag == qnt::tagEndOfRun) {
            ReadWord();
            Skip(1);
            return;
        } else {
            // Goes back to the head of the foreign record, so that the main loop plays it as the
            // next one.
            SeekTo(at);
            return;
        }
    }
}

// ---- base-class drawing operations ------------------------------------------

void gd_object::DrawArc(double cx, double cy, double radius, double firstAngle, double secondAngle)
{
    // An unset or negative arcStep falls back to chords of one degree.
    const double step = arcStep > 0 ? arcStep : 1.0;
    TPointD p = Polar(cx, cy, firstAngle, radius);
    // Counts the chord ends after the first point. From 0 to 10 by 4 these are 4 and 8, and the
    // line after the loop closes the gap to 10. If StepCount refuses or the second angle is not
    // above the first, only that closing chord is drawn.
    const double n = StepCount(firstAngle + step, secondAngle, step);
    for (double i = 0; i < n; ++i) {
        // Each angle is computed from the first one instead of being added up, so rounding errors
        // do not grow along the arc.
        const TPointD q = Polar(cx, cy, firstAngle + step * (i + 1), radius);
        DrawLine(p.x, p.y, q.x, q.y);
        p = q;
    }
    const TPointD e = Polar(cx, cy, secondAngle, radius);
    DrawLine(p.x, p.y, e.x, e.y);
}

void gd_object::DrawCircle(double cx, double cy, double radius)
{
    // With a step of 1 this gives 360 chords and a closing one of practically no length.
    DrawArc(cx, cy, radius, 0, 360);
}

// Repeats the cell from (x1, y1) over the box and draws the part of each segment that the inside
// test accepts: whole when both ends are in, cut when one is, nothing when neither is. Callers
// must pass x1 <= x2 and y1 <= y2, since a reversed box gives no cells.
template <class Inside>
void gd_object::tilePattern(const TPatternCell& cell, double x1, double y1, double x2, double y2, double unitX,
                            double unitY, Inside inside)
{
    if (cell.segments.empty())
        return;
    const double stepX = cell.cellWidth * unitX;
    const double stepY = cell.cellHeight * unitY;
    const double nx = StepCount(x1, x2, stepX);
    const double ny = StepCount(y1, y2, stepY);
    // Each count may be within the limit while the product is not: 3000 by 3000 cells is 9
    // million, above the 4 million allowed.
    if (nx < 0 || ny < 0 || nx * ny > kMaxSteps)
        return; // a cell or unit of 0 or less never advances: no tiling
    // The counts include cells that start inside the box but reach beyond it; the inside test
    // trims them.
    for (double j = 0; j < ny; ++j) {
        const double cy = y1 + j * stepY;
        for (double i = 0; i < nx; ++i) {
            const double cx = x1 + i * stepX;
            for (const auto& s : cell.segments) {
                TPointD a{cx + s.x1 * unitX, cy + s.y1 * unitY};
                TPointD b{cx + s.x2 * unitX, cy + s.y2 * unitY};
                const bool ina = inside(a.x, a.y);
                const bool inb = inside(b.x, b.y);
                if (ina && inb) {
                    DrawLine(a.x, a.y, b.x, b.y);
                } else if (ina || inb) {
                    TPointD in = ina ? a : b;
                    TPointD out = ina ? b : a;
                    // The inner end is saved because the search below moves it towards the edge.
                    const TPointD from = in;
                    // Halves the segment until the edge is known to 1e-6; a length of 1 takes 20
                    // halvings. The limit of 100 ends the search where coordinates are so large
                    // that neighbouring values lie farther apart than that.
                    for (int k = 0; k < 100 && std::hypot(out.x - in.x, out.y - in.y) >= 1e-6; ++k) {
                        const TPointD mid{(in.x + out.x) / 2, (in.y + out.y) / 2};
                        if (inside(mid.x, mid.y))
                            in = mid;
                        else
                            out = mid;
                    }
                    // Ends at the last point known to be inside, so the line does not stick out.
                    DrawLine(from.x, from.y, in.x, in.y);
                }
            }
        }
    }
}

void gd_object::FillPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                            double unitX, double unitY)
{
    // Puts the corners in rising order, which both the cell counts and the inside test below rely
    // on.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // A number outside this range is not looked up, and a pattern that cannot be read is not
    // tiled; the outline is drawn in either case.
    if (pattern >= 0 && pattern <= 1000) {
        if (auto rec = m_libraries->readPattern(pattern)) {
            const TPatternCell cell = TPatternCell::fromRecord(*rec);
            tilePattern(cell, x1, y1, x2, y2, unitX, unitY,
                        [=](double x, double y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; });
        }
    }
    if (outline) {
        DrawLine(x1, y1, x1, y2);
        DrawLine(x1, y2, x2, y2);
        DrawLine(x2, y1, x2, y2);
        DrawLine(x1, y1, x2, y1);
    }
}

void gd_object::FillPolygon(std::int32_t pattern, std::uint8_t outline, double unitX, double unitY)
{
    PointRoom room(*this);
    // The run is read before anything can be refused, so a polygon that is not drawn still leaves
    // the stream behind its points.
    ReadPointRun(room.pts);
    fillPolygonPoints(room.pts, pattern, outline, unitX, unitY);
}

// Tiles the bounding box and keeps what falls into a fan of triangles, one for each edge, that
// meet at the mean of the corners. For a convex polygon this fan is the polygon itself.
void gd_object::fillPolygonPoints(const std::vector<TPointD>& pts, std::int32_t pattern, std::uint8_t outline,
                                  double unitX, double unitY)
{
    // The point table holds 25 corners; a longer run is not drawn.
    if (pts.size() < 3 || pts.size() > 25)
        return;
    double cx = 0, cy = 0;
    double minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const auto& p : pts) {
        cx += p.x;
        cy += p.y;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // The plain mean of the corners, not the centre of the area: (0,0), (6,0) and (0,6) give
    // (2,2).
    cx /= double(pts.size());
    cy /= double(pts.size());
    auto inside = [&](double x, double y) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const TPointD& a = pts[i];
            // The modulo joins the last corner to the first; with 4 corners, corner 3 pairs with
            // corner 0.
            const TPointD& b = pts[(i + 1) % pts.size()];
            if (PointInTriangle(cx, cy, a.x, a.y, b.x, b.y, x, y))
                return true;
        }
        return false;
    };
    if (pattern >= 0 && pattern <= 1000) {
        if (auto rec = m_libraries->readPattern(pattern))
            tilePattern(TPatternCell::fromRecord(*rec), minX, minY, maxX, maxY, unitX, unitY, inside);
    }
    if (outline) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const TPointD& a = pts[i];
            const TPointD& b = pts[(i + 1) % pts.size()];
            DrawLine(a.x, a.y, b.x, b.y);
        }
    }
}

void gd_object::DrawPolyline()
{
    PointRoom room(*this);
    ReadPointRun(room.pts);
    drawPolylinePoints(room.pts);
}

void gd_object::drawPolylinePoints(const std::vector<TPointD>& pts)
{
    // Starts at the second point, so an empty run or a single point draws nothing. The line is not
    // closed: four points give three lines.
    for (std::size_t i = 1; i < pts.size(); ++i)
        DrawLine(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
}

void gd_object::DrawVectorSymbol(std::uint16_t symbol, double x, double y, double, double width, double height,
                                 double)
{
    auto segs = m_libraries->readSymbol(symbol);
    if (!segs)
        return;
    // Symbol coordinates are tenths of the given size: with a width of 4, a stored x of 5 lands at
    // x + 2. A symbol the libraries do not have draws nothing.
    for (const auto& s : *segs)
        DrawLine(x + width * s.x1 / 10, y + height * s.y1 / 10, x + width * s.x2 / 10, y + height * s.y2 / 10);
}

// Draws or, with draw false, only measures the text; in both cases textMinX to textMaxY receive
// its extent. Returns the last character looked at, raise and lower marks included, or a null
// character for an empty text.
QChar gd_object::DrawSymbolString(std::int32_t angle, const QString& text, double x, double y, double,
                                  double charWidth, double charHeight, bool draw)
{
    const QString t = text.left(60);
    // Starts with the minimum above the maximum, so the first segment sets all four. They stay
    // this way when no segment is found, as with a text of spaces.
    textMinX = textMinY = 1e27;
    textMaxX = textMaxY = -1e27;
    if (t.isEmpty())
        return QChar();
    double pen = 0;
    double shift = 0;
    QChar last;
    for (QChar c : t) {
        last = c;
        if (c.unicode() == 96) { // grave accent: the next character is raised
            // The mark takes no room and holds for one character only, as the shift is reset after
            // the next one.
            shift = charHeight / 2;
            continue;
        }
        if (c.unicode() == 124) { // vertical bar: the next character is lowered
            shift = -charHeight / 2;
            continue;
        }
        // A space is not looked up but still moves the pen.
        if (c != QLatin1Char(' ')) {
            if (auto segs = m_libraries->readSymbol(c.unicode())) {
                for (const auto& s : *segs) {
                    // Characters are stored in a box 5 wide and 13 high, so a stored x of 5 is a
                    // full charWidth and a stored y of 13 a full charHeight.
                    double ax = s.x1 / 5.0 * charWidth + pen, ay = s.y1 / 13.0 * charHeight + shift;
                    double bx = s.x2 / 5.0 * charWidth + pen, by = s.y2 / 13.0 * charHeight + shift;
                    // Turned before x and y are added, so the string rotates about its own start
                    // and not about the page origin.
                    RotatePointPair(ax, ay, bx, by, angle);
                    const double rax = ax + x, ray = ay + y, rbx = bx + x, rby = by + y;
                    if (draw)
                        DrawLine(rax, ray, rbx, rby);
                    textMinX = std::min({textMinX, rax, rbx});
                    textMaxX = std::max({textMaxX, rax, rbx});
                    textMinY = std::min({textMinY, ray, rby});
                    textMaxY = std::max({textMaxY, ray, rby});
                }
            }
        }
        shift = 0;
        // Each character takes its width and a gap of a fifth: at a width of 10 the second starts
        // at 12. One without a symbol takes the same room.
        pen += 1.2 * charWidth;
    }
    return last;
}

// Operations that only a renderer draws: nothing here, except reading the
// data behind a record so that the stream stays in step.
void gd_object::DrawPictureFile(const QString&, std::uint8_t, double, double, double, double, std::uint8_t) {}
void gd_object::DrawRasterStrip(const QString&, std::uint8_t, double, double, double, double, std::uint8_t,
                                std::uint8_t, std::int32_t, std::int32_t) {}
void gd_object::DrawRasterImage(const QString&, std::uint8_t, double, double, double, double, std::int64_t byteCount,
                                std::uint8_t, std::uint8_t embedded, std::uint8_t)
{
    // Read and dropped, only to move the stream past the picture. An implementation that draws
    // must read these bytes as well.
    if (embedded)
        ReadEmbeddedPicture(byteCount);
}
void gd_object::DrawColumnLine(double) {}
void gd_object::SetDrawColor(plat::COLORREF) {}
void gd_object::FillBetweenCurves(const TCurveFill&) {}
void gd_object::DrawWrappedText(std::uint8_t, std::uint8_t, double, double, double, double, const QString&) {}
void gd_object::DrawTextBox(const QString&, std::int32_t, double, double, double, double, std::int32_t, double,
                            double) {}
void gd_object::DrawLabel(std::int32_t, std::uint8_t, double, double, double, double, const QString&, bool) {}
void gd_object::SetTextFont(const QString&, std::int32_t, std::uint8_t, plat::COLORREF) {}
void gd_object::DrawSectionLine(std::uint8_t, double, double, double, double) {}
void gd_object::DrawSectionTextBox(std::uint8_t, std::int32_t, double, double, double, double, std::uint8_t,
                                   std::uint8_t, plat::COLORREF, std::int32_t, const QString&, std::int32_t, double,
                                   double, double, double) {}
void gd_object::DrawSectionText(std::int32_t, std::int32_t, double, double, const QString&, std::uint8_t) {}
void gd_object::DrawSectionStaticText(std::int32_t, std::int32_t, double, double, std::int32_t, std::uint8_t,
                                      plat::COLORREF, const QString&, std::uint8_t) {}
void gd_object::DrawSectionPicture(std::int32_t, const QByteArray&, double, double, double, double, std::uint8_t,
                                   std::uint8_t) {}
void gd_object::DrawSectionBitmap(std::uint8_t, const QByteArray&, double, double, double, double) {}
void gd_object::DrawSectionRasterSymbol(const TSymbolImage&, plat::COLORREF, double, double, double, double,
                                        plat::COLORREF, std::uint8_t) {}
void gd_object::DrawMarker(std::uint8_t, plat::COLORREF, double, double, double) {}
void gd_object::DrawTadpole(plat::COLORREF, std::uint8_t, double, double, double, double) {}
void gd_object::DrawSectionMarker(std::uint8_t, std::uint8_t, double, double, double, plat::COLORREF) {}
// The arcs, patterns, polylines and symbols above all end in this call, so a renderer that
// supplies DrawLine gets them drawn without supplying those operations too.
void gd_object::DrawLine(double, double, double, double) {}
void gd_object::DrawArrow(double, double, double, double, double) {}
void gd_object::FillPatternColored(std::int32_t, std::int32_t, double, double, double, double, double, double,
                                   plat::COLORREF, plat::COLORREF, std::uint8_t, std::uint8_t embedded)
{
    if (embedded) {
        // The pattern is read into a local and dropped, since its record lies between this one and
        // the next to be played.
        TPatternBytes rec;
        ReadEmbeddedPattern(rec);
    }
}
void gd_object::FillColorRamp(std::int32_t, std::int32_t, double, double, double, double, double, std::uint8_t) {}
void gd_object::FillSectionPattern(std::int32_t, std::uint8_t, double, double, double, double, double, double,
                                   std::uint8_t) {}
void gd_object::FillSectionColorRamp(std::uint8_t, std::int32_t, std::int32_t, std::uint8_t, double, double, double,
                                     double) {}
void gd_object::FillSectionHatch(std::uint8_t, std::uint8_t, plat::COLORREF, std::uint8_t, double, double, double,
                                 double) {}
void gd_object::FillSectionPatternColored(std::int32_t, std::int32_t, double, double, double, double, double, double,
                                          plat::COLORREF, plat::COLORREF, std::uint8_t, std::uint8_t,
                                          std::uint8_t embedded)
{
    if (embedded) {
        // Same step over the embedded pattern as in FillPatternColored.
        TPatternBytes rec;
        ReadEmbeddedPattern(rec);
    }
}
void gd_object::FillSectionRect(plat::COLORREF, std::uint8_t, double, double, double, double) {}
// Leaves its points in the stream; the main loop then meets them as single point records, which
// playRecord ignores.
void gd_object::FillPolygonColor(plat::COLORREF, std::uint8_t, double, double, std::int32_t) {}
void gd_object::FillPolygonColorRamp(std::int32_t, std::int32_t, double, double, std::uint8_t) {}
// Leaves the run in the stream, so its Line records reach playRecord one by one and are drawn as
// single lines.
void gd_object::DrawLineRun(std::int32_t, plat::COLORREF, std::uint8_t) {}
void gd_object::FillSolidRect(plat::COLORREF, double, double, double, double) {}
void gd_object::DrawRectOutline(double, double, double, double) {}
void gd_object::SetPenStyle(std::uint8_t) {}
void gd_object::DrawRasterSymbol(const TSymbolImage&, plat::COLORREF, double, double, double, double, plat::COLORREF,
                                 std::uint8_t) {}
void gd_object::DrawSymbolInInterval(std::uint16_t, double, double, double, double, double) {}
void gd_object::DrawSectionSymbol(std::uint16_t, std::uint8_t, double, double, double, double, double, double) {}
void gd_object::FillHatch(std::uint8_t, plat::COLORREF, double, double, double, double, std::uint8_t) {}
void gd_object::LegacyNoOp(const QString&, double, double) {}
void gd_object::DrawIntervalText(std::uint8_t, std::uint8_t, double, double, double, double, std::uint8_t,
                                 plat::COLORREF, const QString&) {}
void gd_object::SetPenWidth(std::int32_t) {}

// ---- legacy records ---------------------------------------------------------

void gd_object::PlayLegacyOrientation(double x, double y, double strike, double dip)
{
    // The symbol's size is a share of the log's width, so it scales with the page.
    const double s = (header.MaxX - header.MinX) * legacySymbolScale;
    // A dip this small has no direction to show: a cross inside a circle of half the size is
    // drawn, without a number.
    if (dip < 0.1) {
        const double h = s / 2;
        DrawLine(x - h, y, x + h, y);
        DrawLine(x, y - h, x, y + h);
        DrawCircle(x, y, h);
        return;
    }
    // Keeps the opposite bearing within one turn: 30 gives 210 and 200 gives 20.
    const double opposite = strike <= 180 ? strike + 180 : strike - 180;
    // The dip points 90 to the higher side of the strike and wraps past 360: a strike of 300 gives
    // 390, thus 30.
    double dipBearing = strike + 90;
    if (dipBearing > 360)
        dipBearing -= 360;
    const TPointD a = Polar(x, y, strike, s);
    const TPointD b = Polar(x, y, opposite, s);
    const TPointD d = Polar(x, y, dipBearing, s);
    DrawLine(a.x, a.y, b.x, b.y);
    DrawLine(x, y, d.x, d.y);
    // From 1 up the dip is shown as a whole number, below that with one decimal: 45.3 becomes 45
    // and 0.5 stays 0.5.
    const QString text = dip >= 1 ? QString::number(dip, 'f', 0) : QString::number(dip, 'f', 1);
    // The number is placed around the centre of the triangle between the symbol's middle, one
    // strike end and the dip end, a spot between the two lines.
    const double cx = (x + a.x + d.x) / 3;
    const double cy = (y + a.y + d.y) / 3;
    const double ch = s / 3;
    // This also overwrites the text extent held in textMinX to textMaxY.
    DrawSymbolString(90, text, cx - 0.6 * ch, cy - 0.45 * ch, 0, ch, ch, true);
}

void gd_object::PlayLegacyGrid(double xs, double ys, double xe, double ye, double dx, double dy)
{
    // A step of 0 or less would never advance: nothing is drawn.
    const double nx = StepCount(xs, xe, dx);
    const double ny = StepCount(ys, ye, dy);
    // The sum is limited here, not the product as for pattern cells, because a grid draws one line
    // per column and one per row.
    if (nx < 0 || ny < 0 || nx + ny > kMaxSteps)
        return;
    // The largest k with start + k * step not above the end.
    auto lastK = [](double start, double end, double step, double guess) {
        // Starts from StepCount's result and corrects it by comparing real positions, since the
        // division there can round to the wrong side. From 0 to 10 by 3 the guess 3 stays: 9 fits
        // and 12 does not.
        double k = std::max(guess, 0.0);
        while (start + (k + 1) * step <= end)
            ++k;
        while (k > 0 && start + k * step > end)
            --k;
        return k;
    };
    // StepCount includes the start itself, so the last index is one less; an end below the start
    // gives -1, which lastK raises to 0.
    const double kx = lastK(xs, xe, dx, nx - 1);
    const double ky = lastK(ys, ye, dy, ny - 1);
    // Lines stop at the last grid line, not at the given end, so the grid closes on itself: 0 to
    // 10 by 3 ends at 9.
    const double xEnd = kx >= 1 ? xs + kx * dx : xs;
    const double yEnd = ky >= 1 ? ys + ky * dy : ys;
    // Index 0 is the start line, so kx + 1 lines are drawn: for kx = 3 at 0, 3, 6 and 9.
    for (double i = 0; i <= kx; ++i)
        DrawLine(xs + i * dx, ys, xs + i * dx, yEnd);
    for (double j = 0; j <= ky; ++j)
        DrawLine(xs, ys + j * dy, xEnd, ys + j * dy);
}

void gd_object::PlayLegacyRadialLine(double x, double y, double radius, double bearing)
{
    const TPointD e = Polar(x, y, bearing, radius);
    DrawLine(x, y, e.x, e.y);
}

// Draws the outline of a slice without filling it: out along the first bearing, the arc, and the
// second bearing.
void gd_object::PlayLegacySector(double x, double y, double radius, double a1, double a2)
{
    PlayLegacyRadialLine(x, y, radius, a1);
    DrawArc(x, y, radius, a1, a2);
    PlayLegacyRadialLine(x, y, radius, a2);
}

// ---- page macros and marker shapes ----------------------------------------

QString gd_object::ExpandPageMacros(const QString& text, int pageIndex, int lastPageIndex) const
{
    // One pass from left to right, so inserted text is not searched again. With FirstPage 1, page
    // index 2 and last index 9, "Page #p of #t" becomes "Page 3 of 10".
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('#')) {
            out.append(c);
            continue;
        }
        if (i + 1 >= text.size())
            break; // a trailing "#" is dropped
        // The character after the sign is consumed with it, so "##p" gives "#p" and not a page
        // number. An unknown pair is kept as written.
        const QChar m = text[++i];
        if (m == QLatin1Char('#'))
            out.append(QLatin1Char('#'));
        else if (m == QLatin1Char('p') || m == QLatin1Char('P'))
            out.append(QString::number(qint64(header.FirstPage) + pageIndex));
        else if (m == QLatin1Char('t') || m == QLatin1Char('T'))
            out.append(QString::number(qint64(header.FirstPage) + lastPageIndex));
        else {
            out.append(QLatin1Char('#'));
            out.append(m);
        }
    }
    return out;
}

// For kinds 0 to 11 the remainder by 4 picks the shape (square, diamond, circle, triangle) and the
// group of four its look: filled with the colour, filled white, or white with a small cross. Kind
// 12 is a single horizontal line, and others draw nothing and leave pen and brush alone.
void gd_object::DrawMarkerShape(plat::Canvas& canvas, int kind, int cx, int cy, int s, plat::COLORREF colour)
{
    std::vector<plat::Point> pts;
    switch (kind) {
    case 1: case 5: case 9:
        pts = {{cx, cy + s}, {cx - s, cy}, {cx, cy - s}, {cx + s, cy}};
        break;
    case 2: case 6: case 10:
        // The circle is a polygon of 12 corners, 30 degrees apart and rounded to whole pixels: for
        // s = 10 the second corner lies at (9, 5) from the centre.
        for (int i = 0; i < 12; ++i) {
            const double a = i * 30.0 * kPi / 180.0;
            pts.push_back({cx + int(std::nearbyint(s * std::cos(a))), cy + int(std::nearbyint(s * std::sin(a)))});
        }
        break;
    case 3: case 7: case 11:
        for (double deg : {30.0, 150.0, 270.0}) {
            const double a = deg * kPi / 180.0;
            pts.push_back({cx + int(std::nearbyint(s * std::cos(a))), cy + int(std::nearbyint(s * std::sin(a)))});
        }
        break;
    // Leaves the points empty, as this kind is drawn as a line further down.
    case 12:
        break;
    case 0: case 4: case 8:
        pts = {{cx - s, cy + s}, {cx - s, cy - s}, {cx + s, cy - s}, {cx + s, cy + s}};
        break;
    default:
        return; // other kinds give no points
    }
    canvas.setPen(plat::Pen{plat::psSolid, 0, colour});
    canvas.setBrush(plat::Brush::solid(kind >= 0 && kind <= 3 ? colour : plat::clWhite));
    if (kind == 12) {
        canvas.moveTo(cx - s, cy);
        canvas.lineTo(cx + s, cy);
    } else {
        canvas.polygon(pts);
    }
    if (kind >= 8 && kind <= 11) {
        // The arms of the cross are a fifth of the size but at least 1, so that a small marker
        // still shows it: 20 gives 4, while 3 gives 0 and is raised to 1.
        const int c = std::max(s / 5, 1);
        canvas.moveTo(cx - c, cy);
        canvas.lineTo(cx + c + 1, cy);
        canvas.moveTo(cx, cy + c);
        canvas.lineTo(cx, cy - c - 1);
    }
}
