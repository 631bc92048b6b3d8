// The record stream of plot files: versions, framing, every record layout
// read as written, and damaged files refused with a message naming the file
// and the record.
#include <gtest/gtest.h>

#include "EveryRecord.h"
#include "PlotFixture.h"
#include "plotfile/PlotOps.h"
#include "plotfile/PlotCanvas.h"
#include "plotfile/PlotTool.h"
#include "platform/QPainterCanvas.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

using namespace plotfixture;

namespace {

// Returns the full path, since the readers take a path and the refusal messages are matched
// against it. A failed save is only noted with EXPECT: gtest's ASSERT macros need a function that
// returns void.
QString Save(const QTemporaryDir& dir, const QString& name, const PlotFile& f)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(f.save(path));
    return path;
}

// Gives the raw bytes on disk, so that tests can check framing and changes without going through
// the record reader.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(PlotRecordLayouts, EveryTypeIsListedWithEveryFieldAsWritten)
{
    QTemporaryDir dir;
    const EveryRecordFile every = MakeEveryRecordFile();
    const QString path = Save(dir, "every.gm6", every.file);
    const QStringList lines = pfw::ListPlotRecords(path);
    // The two extra lines are the version and dimensions records, which open the file and are not
    // in `records`. Record i is therefore found on line i + 2.
    ASSERT_EQ(lines.size(), int(every.records.size()) + 2);
    EXPECT_TRUE(lines[0].contains("Version version=\"QW32F\""));
    EXPECT_TRUE(lines[1].contains("Dimensions xmin=0 xmax=50 ymin=0 ymax=40"));
    for (std::size_t i = 0; i < every.records.size(); ++i) {
        const QString& line = lines[int(i) + 2];
        const WrittenRecord& rec = every.records[i];
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(QStringLiteral(" type=%1 ").arg(rec.type)));
        // Each field once, in the order of the table.
        qsizetype at = 0;
        // `at` only moves forward, so a field printed out of table order is not found, even if it
        // stands earlier in the line.
        for (const QString& field : rec.fields) {
            // The blanks on both sides make the match exact: "x=1" is not found inside "xx=1" or
            // "x=10".
            const qsizetype found = line.indexOf(QLatin1Char(' ') + field + QLatin1Char(' '), at);
            // The last field of a line has no blank after it, so the search above misses it and
            // the end of the line is compared instead.
            const bool last = line.endsWith(QLatin1Char(' ') + field);
            EXPECT_TRUE(found >= 0 || last) << field.toStdString();
            // A match starts at the blank before the field, so the next search begins one
            // character later. The blank after the field stays in reach, because it is also the
            // blank before the next field.
            if (found >= 0)
                at = found + 1;
        }
        // Trailing items are only looked for anywhere in the line; their order is not checked.
        for (const QString& item : rec.items)
            EXPECT_TRUE(line.contains(item)) << item.toStdString();
    }
}

TEST(PlotRecordLayouts, LayoutSizesAreThoseOfTheRecordTable)
{
    struct Case {
        std::uint16_t type;
        int size;
        QByteArray bytes;
    };
    // Types 47 and 500 share this struct. With Limited set the encoder writes a longer layout, 371
    // bytes where the plain mesh has 353, so both forms are in the table.
    pfw::TTriangleMeshRecord limited;
    limited.Limited = true;
    const Case cases[] = {
        {34, 56, pfw::EncodeRecord(pfw::TTriangleRecord{})},
        {35, 72, pfw::EncodeRecord(pfw::TQuadRecord{})},
        {36, 96, pfw::EncodeRecord(pfw::TPolygonRecord{})},
        {37, 358, pfw::EncodeRecord(pfw::TTextRecord{})},
        {38, 92, pfw::EncodeRecord(pfw::TCircleRecord{})},
        {39, 419, pfw::EncodeRecord(pfw::TPatternLegendRecord{})},
        {40, 703, pfw::EncodeRecord(pfw::TAxisRecord{})},
        {41, 104, pfw::EncodeRecord(pfw::TSymbolRecord{})},
        {42, 377, pfw::EncodeRecord(pfw::TRasterRecord{})},
        {43, 94, pfw::EncodeRecord(pfw::TLineRecord{})},
        {44, 387, pfw::EncodeRecord(pfw::TPolylineRecord{})},
        {45, 400, pfw::EncodeRecord(pfw::TTextTableRecord{})},
        {46, 158, pfw::EncodeRecord(pfw::TGridRecord{})},
        {47, 353, pfw::EncodeRecord(pfw::TTriangleMeshRecord{})},
        {48, 725, pfw::EncodeRecord(pfw::TColorLegendRecord{})},
        {49, 121, pfw::EncodeRecord(pfw::TRectangleRecord{})},
        {50, 48, pfw::EncodeRecord(pfw::TProjectDimensionsRecord{})},
        {400, 262, pfw::EncodeRecord(pfw::TLayerRecord{})},
        {500, 371, pfw::EncodeRecord(limited)},
        {0, 8, pfw::EncodeRecord(pfw::TVersionRecord{})},
        {11, 52, pfw::EncodeRecord(pfw::TDimensionsRecord{})},
    };
    // Each size is checked twice, against what the encoder writes and against the size the
    // reader's table gives for the type. A layout changed on one side only fails here.
    for (const Case& c : cases) {
        EXPECT_EQ(c.bytes.size(), c.size) << "type " << c.type;
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(pfw::RecordKind(c.type), nullptr);
        EXPECT_EQ(pfw::RecordKind(c.type)->PayloadSize, c.size) << "type " << c.type;
    }
    // Item sizes: a legend entry and a table row.
    EXPECT_EQ(pfw::EncodeRecord(pfw::TPatternLegendEntry{}).size(), 296);
    EXPECT_EQ(pfw::EncodeRecord(pfw::TTextTableRow{}).size(), 512);
}

TEST(PlotRecordLayouts, WrittenRecordsReadBackFieldForField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("written.gm6");
    {
        // The inner scope destroys the writer before the file is read back.
        pfw::g_primal_object w{QString(), QString()};
        w.NewPlotFile(path);
        // The limits are set after NewPlotFile, when the file has already been started. They must
        // still reach it, as the reader below expects -5 and 52.
        w.PlotDimensions.XMin = -5;
        w.PlotDimensions.XMax = 95;
        w.PlotDimensions.YMin = 2;
        w.PlotDimensions.YMax = 52;
        pfw::TTextRecord t;
        // The test writes no layer record of its own. The text is on layer 0 and has to pass the
        // reader's layer filter, so the layer record that the writer adds must make layer 0
        // visible.
        t.Layer = 0;
        t.X = 12.5;
        t.Y = -3;
        t.Height = 4;
        t.Angle = 45;
        t.HAlign = 2;
        t.Color = 0x123456;
        t.Text = QString(255, QLatin1Char('w')); // the full short string
        t.Visible = 1;
        w.WritePlotRecord(pfw::prText, t);
        w.FinishPlotFile();
    }
    const QByteArray bytes = ReadAll(path);
    // Version, dimensions rewritten in place, the default layer, the text.
    EXPECT_EQ(bytes.mid(4, 8), QByteArray("QW32F\0\0\0", 8));
    // Each record is a header of 4 bytes and its payload: 4 + 8, 4 + 52, 4 + 262 and 4 + 358,
    // together 696. A second dimensions record would add another 56.
    EXPECT_EQ(bytes.size(), 12 + 56 + 266 + 362);
    pfw::TPlotOpRecorder r{QString(), QString()};
    r.FileName = path;
    r.LayerFilter = true;
    ASSERT_TRUE(r.Play());
    EXPECT_EQ(r.PlotDimensions.XMin, -5);
    EXPECT_EQ(r.PlotDimensions.YMax, 52);
    // Only the text gives an operation; the version, dimensions and layer records give none.
    ASSERT_EQ(r.Ops.size(), 1u);
    EXPECT_EQ(r.Ops[0].Text.size(), 255);
    EXPECT_EQ(r.Ops[0].Angle, 45);
    EXPECT_EQ(r.Ops[0].HAlign, 2);
    EXPECT_EQ(r.Ops[0].Color, 0x123456);
}

TEST(PlotRecordStream, AReadOnlyCopyPlaysAndStaysUnchanged)
{
    QTemporaryDir dir;
    const QString path = Save(dir, "every.gm6", MakeEveryRecordFile().file);
    const QByteArray before = ReadAll(path);
    // An open for writing now fails for an ordinary user. Root is not held back by permissions, so
    // the bytes and the time of change are compared at the end as well.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QDateTime stamp = QFileInfo(path).lastModified();
    {
        pfw::TPlotOpRecorder rec{QString(), QString()};
        rec.FileName = path;
        EXPECT_TRUE(rec.Play());
        EXPECT_FALSE(rec.Ops.empty());
        EXPECT_FALSE(rec.IsOpen);
    }
    {
        plat::BitmapCanvas canvas(300, 300);
        pfw::pfw2can_object plot{QString(), QString()};
        plot.Canvas = &canvas;
        plot.PlotFileName = path;
        plot.PixelsPerInchX = plot.PixelsPerInchY = 96;
        // 20 plot units an inch at 96 pixels an inch: the plot of 50 x 40 units takes 240 x 192
        // pixels and fits the bitmap.
        plot.ScaleX = plot.ScaleY = 20;
        plot.ClipRect = plat::Rect{0, 0, 300, 300};
        EXPECT_TRUE(plot.Play());
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
}

TEST(PlotRecordStream, VersionTexts)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray expected;
    };
    // Eight zero bytes are the answer expected for every file without a known version text, and
    // for one that is missing.
    const QByteArray none(8, '\0');
    // The text counts in all its eight bytes, so a blank where a zero belongs makes it unknown.
    // Eleven bytes are one short of the header and the version text, 4 + 8.
    const Case cases[] = {
        {"current", PlotFile().bytes(), QByteArray("QW32F\0\0\0", 8)},
        {"older E", PlotFile(0, 1, 0, 1, QByteArray("QW32E\0\0\0", 8)).bytes(), QByteArray("QW32E\0\0\0", 8)},
        {"older", PlotFile(0, 1, 0, 1, QByteArray("QW32\0\0\0\0", 8)).bytes(), QByteArray("QW32\0\0\0\0", 8)},
        {"blank after", PlotFile(0, 1, 0, 1, QByteArray("QW32F \0\0", 8)).bytes(), none},
        {"unknown", PlotFile(0, 1, 0, 1, QByteArray("QW33F\0\0\0", 8)).bytes(), none},
        {"eleven bytes", PlotFile().bytes().left(11), none},
        {"empty", QByteArray(), none},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".gm6");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // QFile buffers what it writes; closing it puts the bytes on disk before PlotFileVersion
        // opens the same path.
        f.close();
        EXPECT_EQ(pfw::PlotFileVersion(path), c.expected) << c.name;
    }
    EXPECT_EQ(pfw::PlotFileVersion(dir.filePath("missing.gm6")), none);
}

TEST(PlotRecordStream, FramingEdgeCases)
{
    QTemporaryDir dir;
    // An unknown type of length 0 is four bytes; a later dimensions record
    // changes nothing; a project-dimensions record before a record with
    // trailing data is found by the opening scan.
    Payload dims(52);
    // Limits unlike those of the file, -100 to 100 against 0 to 10, so that the checks after Play
    // show which record was used.
    dims.f64(0, -100).f64(8, 100);
    Payload project(48);
    // Six doubles at offsets 0 to 40; the last one, 6, is read back as ZMax.
    project.f64(0, 1).f64(8, 2).f64(16, 3).f64(24, 4).f64(32, 5).f64(40, 6);
    PlotFile f(0, 10, 0, 10);
    f.rawRecord(77, 0, {})
        .record(50, project)
        .record(44, Polyline(0, 32), Points({{0, 0}, {10, 0}}))
        .record(11, dims)
        .record(43, Line(0, 1, 1, 2, 2));
    const QString path = Save(dir, "framing.gm6", f);
    pfw::TPlotOpRecorder r{QString(), QString()};
    // Opening alone must find the project dimensions, before Play has read any record.
    ASSERT_TRUE(r.OpenPlotFile(path));
    EXPECT_TRUE(r.ProjectDimensionsPresent);
    EXPECT_EQ(r.ProjectDimensions.ZMax, 6);
    r.FileName = path;
    ASSERT_TRUE(r.Play());
    EXPECT_EQ(r.PlotDimensions.XMin, 0);
    EXPECT_EQ(r.PlotDimensions.XMax, 10);
    QStringList kinds;
    for (const auto& op : r.Ops)
        kinds << op.Kind;
    // The unknown record and the second dimensions record leave no operation, the project
    // dimensions leave one of their own, and the polyline is recorded as "points". That the line
    // comes last shows that the records before it were stepped over by their right lengths.
    EXPECT_EQ(kinds, (QStringList{"projectdimensions", "points", "line"}));

    // Without a type-50 record the flag stays clear.
    const QString plain = Save(dir, "plain.gm6", PlotFile().record(43, Line(0, 1, 1, 2, 2)));
    pfw::TPlotOpRecorder p{QString(), QString()};
    ASSERT_TRUE(p.OpenPlotFile(plain));
    EXPECT_FALSE(p.ProjectDimensionsPresent);
}

TEST(PlotRecordStream, ShortPayloadsKeepThePreviousRecordsFields)
{
    QTemporaryDir dir;
    // The second line gives only its layer and pen: the rest comes from the
    // first line.
    const QByteArray full = Line(0, 1, 2, 3, 4, 0, 1, 255).bytes();
    // 13 bytes are the layer (4) and the pen (9). The zero coordinates given here are cut off and
    // never reach the file.
    const QByteArray head = Line(0, 0, 0, 0, 0, 0, 1, 65280).bytes().left(13);
    const QString path = Save(dir, "short.gm6", PlotFile().record(43, full).record(43, head));
    pfw::TPlotOpRecorder r{QString(), QString()};
    r.FileName = path;
    ASSERT_TRUE(r.Play());
    ASSERT_EQ(r.Ops.size(), 2u);
    // The colour is the second record's own, while the coordinates below, 1 and 4, are left from
    // the first.
    EXPECT_EQ(r.Ops[1].Color, 65280);
    EXPECT_EQ(r.Ops[1].Points[0].X, 1);
    EXPECT_EQ(r.Ops[1].Points[1].Y, 4);
}

TEST(PlotRecordStream, HiddenRecordsStillReadTheirTrailingData)
{
    QTemporaryDir dir;
    // The count is in bytes, 16 a point: 48 for three points and 16 for one. If the reader skipped
    // a hidden record without its points, it would take the next header from the middle of them.
    const QString path = Save(dir, "hidden.gm6",
                              PlotFile()
                                  .record(44, Polyline(0, 48, 0, 0), Points({{0, 0}, {1, 1}, {2, 0}}))
                                  .record(44, Polyline(0, 16), Points({{5, 5}}))
                                  .record(43, Line(0, 7, 7, 8, 8)));
    pfw::TPlotOpRecorder r{QString(), QString()};
    r.FileName = path;
    ASSERT_TRUE(r.Play());
    // The hidden polyline draws nothing, the one-point polyline nothing; the
    // line is found after both.
    ASSERT_EQ(r.Ops.size(), 1u);
    EXPECT_EQ(r.Ops[0].Kind, "line");
    EXPECT_EQ(r.Ops[0].Points[0].X, 7);
}

TEST(PlotRecordStream, DamagedFilesAreRefusedNamingFileAndRecord)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        PlotFile file;
        // Records are counted from 0, with the version as 0 and the dimensions as 1, so the first
        // record a case adds to PlotFile() is number 2.
        const char* record; // "record N (type T)"
        const char* why;
    };
    std::vector<Case> cases;
    // The counts are wrong in three ways: more bytes than the file holds, below zero, and 2^62,
    // near the top of the 64-bit range. In the last case a whole line comes first, so the number
    // named must be 3.
    cases.push_back({"count beyond end", PlotFile().record(44, Polyline(0, 1'000'000'000), Points({{0, 0}})),
                     "record 2 (type 44)", "trailing data"});
    cases.push_back({"negative count", PlotFile().record(36, Payload(96).i64(39, -16).u8(47, 1)),
                     "record 2 (type 36)", "trailing data"});
    cases.push_back({"huge count", PlotFile().record(43, Line(0, 0, 0, 1, 1)).record(47, Payload(353).i64(296, std::int64_t(1) << 62)),
                     "record 3 (type 47)", "trailing data"});
    cases.push_back({"payload beyond end", PlotFile().rawRecord(43, 94, QByteArray(20, '\0')), "record 2 (type 43)",
                     "payload"});
    // Half a header. Its two bytes would read as type 43, but the message gives type 0, as no type
    // is taken from a header that is cut.
    cases.push_back({"cut header", PlotFile().raw(QByteArray("\x2b\x00", 2)), "record 2 (type 0)", "header"});
    // The dimensions record's length is checked like every other: cut
    // inside it, or longer than what is left of the file.
    cases.push_back({"cut dimensions",
                     PlotFile::empty().record(0, QByteArray("QW32F\0\0\0", 8)).rawRecord(11, 52, QByteArray(30, '\0')),
                     "record 1 (type 11)", "payload"});
    cases.push_back({"overlong dimensions",
                     PlotFile::empty().record(0, QByteArray("QW32F\0\0\0", 8)).rawRecord(11, 60, QByteArray(52, '\0')),
                     "record 1 (type 11)", "payload"});
    for (const Case& c : cases) {
        const QString path = Save(dir, QString::fromLatin1(c.name) + ".gm6", c.file);
        SCOPED_TRACE(c.name);
        // Playing and listing are separate ways through a file, and both must refuse it with the
        // same record and reason.
        for (int reader = 0; reader < 2; ++reader) {
            try {
                if (reader == 0) {
                    pfw::TPlotOpRecorder r{QString(), QString()};
                    r.FileName = path;
                    r.Play();
                } else {
                    pfw::ListPlotRecords(path);
                }
                // Reached only if the reader returned without throwing. An exception of another
                // type is not caught below and fails the test too.
                ADD_FAILURE() << "not refused";
            } catch (const pfw::EPlotFileError& e) {
                EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.record))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.why))) << e.message().toStdString();
            }
        }
    }
}

TEST(PlotRecordStream, ASecondRecordOtherThanDimensionsIsNotAPlotFile)
{
    QTemporaryDir dir;
    PlotFile f = PlotFile::empty();
    f.record(0, QByteArray("QW32F\0\0\0", 8)).record(43, Line(0, 0, 0, 1, 1));
    const QString path = Save(dir, "nodims.gm6", f);
    pfw::TPlotOpRecorder r{QString(), QString()};
    r.FileName = path;
    // Here Play returns false and does not throw, unlike for the damaged files above, and the file
    // is closed again.
    EXPECT_FALSE(r.Play());
    EXPECT_TRUE(r.Ops.empty());
    EXPECT_FALSE(r.IsOpen);
}

TEST(PlotMemoryStreams, NamesAreRegisteredWhileTheStreamsLive)
{
    // The count is compared with its value before the object was made, so names registered by
    // others do not matter.
    const qsizetype before = pfw::MemoryStreamRegistry().size();
    {
        pfw::g_primal_object o{QString(), QString()};
        // A reference to the registry itself, read while `o` is alive; the inner scope then ends
        // `o`, and its names must be gone.
        const QStringList& reg = pfw::MemoryStreamRegistry();
        for (const char* name : {"bin_file:create", "VecPrima:Create.PatLegendList", "VecPrima:Create.TextList",
                                 "VecPrima:Create.TextTableList", "VecPrima:Create.TriangleList",
                                 "VecProma:Create", "MetaLst:TxyList.Create"})
            EXPECT_TRUE(reg.contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(pfw::MemoryStreamRegistry().size(), before);
}

// Layer records by the thousand, as a plot with a layer per contour level
// has them: each id is added by a record with bit 0 set, removed by one
// with 0, left by any other value, and looked up for every drawing record.
TEST(PlotLayers, ManyLayersAreSwitchedAndLookedUpById)
{
    QTemporaryDir dir;
    PlotFile f;
    constexpr int kLayers = 3000;
    // Ids run from -5000 to 15993 in steps of 7, so they are neither dense nor all positive. The
    // values 1 and 3 both have bit 0 set and add the layer; 2 does not.
    for (int id = 0; id < kLayers; ++id)
        f.layer(id * 7 - 5000, id % 3 == 0 ? 1 : (id % 3 == 1 ? 3 : 2));
    // Hidden again: every ninth of the visible ones; 2 leaves a layer as it is.
    for (int id = 0; id < kLayers; id += 9)
        f.layer(id * 7 - 5000, 0);
    // These ids lie between the ones used, -4999 for example, so the value 2 must not add a layer
    // that is not there.
    for (int id = 0; id < kLayers; id += 9)
        f.layer(id * 7 - 5000 + 1, 2);
    // The x of each line is its index, so a recorded operation tells which layer it came from.
    for (int id = 0; id < kLayers; ++id)
        f.record(43, Line(id * 7 - 5000, id, 0, id, 1));
    const QString path = Save(dir, "layers.gm6", f);
    pfw::TPlotOpRecorder r{QString(), QString()};
    r.FileName = path;
    // Needed here: with the filter off, lines are recorded even when no layer record makes their
    // layer visible, as in the tests above.
    r.LayerFilter = true;
    ASSERT_TRUE(r.Play());
    std::vector<int> drawn;
    for (const auto& op : r.Ops)
        drawn.push_back(int(op.Points[0].X));
    // Of 3000 layers, the 1000 with value 2 were never added and 334 were removed again, which
    // leaves 1666 lines. The vectors are compared whole, so the order of the file counts too.
    std::vector<int> wanted;
    for (int id = 0; id < kLayers; ++id)
        if (id % 3 != 2 && id % 9 != 0)
            wanted.push_back(id);
    EXPECT_EQ(drawn, wanted);
}
