// The record file, the header versions and malformed logs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <vector>

#include "platform/SafeFile.h"

#include "QntTestUtil.h"
#include "compiledlog/FileObject.h"
#include "compiledlog/RecordingDevice.h"
#include "support/FullTmpfs.h"
#include "support/QntFixtureWriter.h"

using fixture::QntFixtureWriter;
using namespace qnttest;

// A record is a tag word, a length word and the payload. Both tags lie above 32767, so the test
// also shows that words come back unsigned.
TEST(QntRecordFile, RecordsWordsAndEnd)
{
    QTemporaryDir dir;
    file_object f;
    f.FileName = dir.filePath(QStringLiteral("r.bin"));
    // Before NewFile there is no stream, and an object in that state counts as being at its end.
    EXPECT_TRUE(f.AtEnd());
    f.NewFile();
    // A null payload is allowed with length 0; the record is then just its tag and length, 4
    // bytes.
    f.WriteRecord(40000, nullptr, 0);
    EXPECT_EQ(f.Size(), 4);
    const char payload[3] = {1, 2, 3};
    f.WriteRecord(65535, payload, 3);
    // Reading and writing share one position, so it has to go back to 0 before the written records
    // can be read.
    f.SeekTo(0);
    EXPECT_EQ(f.ReadWord(), 40000);
    EXPECT_EQ(f.ReadWord(), 0);
    EXPECT_EQ(f.ReadWord(), 65535);
    EXPECT_EQ(f.ReadWord(), 3);
    // Four words are read, 8 of the 11 bytes, so the 3 payload bytes still lie ahead.
    EXPECT_FALSE(f.AtEnd());
    char back[3];
    f.ReadBlock(back, 3);
    EXPECT_EQ(back[2], 3);
    EXPECT_TRUE(f.AtEnd());
    // a read past the end is refused with the file's name
    try {
        f.ReadWord();
        FAIL() << "read past the end";
    } catch (const plat::FormatError& e) {
        EXPECT_TRUE(e.message().contains(f.FileName)) << e.message().toStdString();
    }
    f.SaveIfChanged();
    // 4 bytes for the empty record and 4 + 3 for the second make 11.
    EXPECT_EQ(ReadAll(f.FileName).size(), 11);
}

// Records are written straight into the stream held in memory: at its end
// as it grows (a payload taken from the stream itself included, which the
// growth may move), and over records already written, each as its bytes.
TEST(QntRecordFile, RecordsWrittenIntoTheStreamKeepTheirBytes)
{
    QTemporaryDir dir;
    file_object f;
    f.FileName = dir.filePath(QStringLiteral("r.bin"));
    f.NewFile();
    for (const int size : {5, 600, 601, 4000}) {
        SCOPED_TRACE(size);
        // Starting anew empties the stream of the round before, so the sizes expected below count
        // this round's records alone.
        f.NewFile();
        std::vector<char> payload(static_cast<std::size_t>(size));
        // The step of 7 has no factor in common with 256, so the bytes repeat after 256 places and
        // no sooner; a payload shifted by a few bytes would not compare equal.
        for (int i = 0; i < size; ++i)
            payload[std::size_t(i)] = char(i * 7 + size);
        f.WriteRecord(9, payload.data(), std::uint16_t(size));
        // Each copy is taken from the stream's first record; the stream
        // grows many times over.
        constexpr int kCopies = 300;
        // The pointer is fetched again for each copy because the growth may have moved the buffer.
        // Within a call it still points into the buffer that the call itself may move, so the
        // payload has to survive that move. The 4 skips the first record's tag and length.
        for (int k = 0; k < kCopies; ++k)
            f.WriteRecord(std::uint16_t(10 + k), f.Stream().constData() + 4, std::uint16_t(size));
        // The first record and its 300 copies: for a size of 5 that is 301 * 9 = 2709 bytes.
        EXPECT_EQ(f.Size(), std::int64_t(kCopies + 1) * (4 + size));
        // The second record written over with other bytes: the size stays.
        std::vector<char> other(static_cast<std::size_t>(size), 'x');
        // The second record starts right behind the first, at 4 + size. The new record has the
        // same length, so the records behind it keep their places.
        f.SeekTo(4 + size);
        f.WriteRecord(77, other.data(), std::uint16_t(size));
        EXPECT_EQ(f.Size(), std::int64_t(kCopies + 1) * (4 + size));
        f.SeekTo(0);
        for (int k = 0; k <= kCopies; ++k) {
            SCOPED_TRACE(k);
            // Record k is copy k - 1, written with tag 10 + k - 1: record 2 carries 11. Record 0
            // is the original with tag 9, and record 1 was written over with 77.
            ASSERT_EQ(f.ReadWord(), k == 0 ? 9 : k == 1 ? 77 : 10 + k - 1);
            ASSERT_EQ(f.ReadWord(), size);
            std::vector<char> back(static_cast<std::size_t>(size));
            f.ReadBlock(back.data(), std::uint16_t(size));
            ASSERT_EQ(back, k == 1 ? other : payload);
        }
        EXPECT_TRUE(f.AtEnd());
    }
}

// NewFile alone counts as a change to be saved, even with no record written, so the save creates a
// file of no bytes and then clears the pending state.
TEST(QntRecordFile, NewFileSavesEmptyAndLoadingMarksNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.bin"));
    {
        file_object f;
        f.FileName = path;
        f.NewFile();
        f.SaveIfChanged();
        EXPECT_FALSE(f.SavePending());
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);

    // Loading a file that does not exist throws; it does not pass for an empty stream.
    file_object f;
    f.FileName = dir.filePath(QStringLiteral("missing.bin"));
    EXPECT_THROW(f.loadFile(), FileAccessError);
}

// There is no call to SaveIfChanged here: the destructor writes the file at the end of the inner
// block, which is why the file is read after that block.
TEST(QntRecordFile, DestroyingAWrittenObjectSavesItOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.bin"));
    {
        file_object f;
        f.FileName = path;
        f.NewFile();
        f.WriteRecord(7, "\0", 1);
    }
    // Tag 7 and length 1 are stored low byte first, followed by the one zero byte of payload. The
    // explicit length 5 is needed because the literal contains zero bytes.
    EXPECT_EQ(ReadAll(path), QByteArray("\x07\x00\x01\x00\x00", 5));
}

TEST(QntRecordFile, UnwritableFileGivesTheWarning)
{
    // Set up ahead of the save, so that the warning is collected here and can be counted.
    CapturingResponder responder;
    file_object f;
    f.FileName = QStringLiteral("/nonexistent-folder/x.qnt");
    f.NewFile();
    f.SaveIfChanged();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.endsWith(QStringLiteral(" - Unable to save file.")));
    // The pending state is cleared although nothing reached the disk; a failed save is reported
    // and then counts as done.
    EXPECT_FALSE(f.SavePending());
    EXPECT_EQ(f.Size(), 0); // the image survives
}

TEST(QntHeaderVersions, Version303And302AreReadAsTheyStand)
{
    QTemporaryDir dir;
    fixture::QntHeaderFields h;
    // Values that differ from each other and from 0, so that a field read from the wrong place
    // shows up.
    h.firstPage = 7;
    h.customPage = 1;
    h.customUnits = 333;
    h.reservedFill = 0;
    for (int tag : {303, 302}) {
        QntFixtureWriter w;
        tag == 303 ? w.header303(h) : w.header302(h);
        const QString path = dir.filePath(QStringLiteral("h%1.qnt").arg(tag));
        w.save(path);
        TRecordingDevice dev;
        dev.FileName = path;
        ASSERT_TRUE(dev.loadFile());
        // Loading stops behind the header record, 4 bytes of tag and length and 397 of payload,
        // where the first drawing record would start.
        EXPECT_EQ(dev.Position(), 401);
        EXPECT_EQ(dev.header.MinX, h.minX);
        EXPECT_EQ(dev.header.TopY, h.topY);
        EXPECT_EQ(dev.header.Header2Height, h.header2);
        EXPECT_EQ(dev.header.HeaderMiddle, h.headerMiddle);
        EXPECT_EQ(dev.header.FooterLast, h.footerLast);
        EXPECT_EQ(dev.header.PageWidth, h.pageWidth);
        EXPECT_EQ(dev.header.Elevation, h.elevation);
        EXPECT_EQ(dev.header.CustomPageLength, 1);
        EXPECT_EQ(dev.header.CustomPageUnits, 333);
        EXPECT_EQ(dev.header.FirstPage, 7);
    }
}

// Older headers hold less than the current one. Loading fills the current header from them and
// derives the flags for first, middle and last pages from the sections byte and two heights.
TEST(QntHeaderVersions, Version301And300AreConverted)
{
    QTemporaryDir dir;
    // Installed before any loading, because the conversion of a 300 header takes its custom page
    // units from these settings. The provider is shared by the whole program, so it is taken out
    // again at the end.
    SetDeviceSettingsProvider([] {
        TDeviceSettings s;
        s.unitsPerPage = 555;
        return s;
    });
    struct Case {
        int tag;
        std::uint8_t sections;
        double header2, footer1;
    };
    // Sections on and off, each with the two heights given and with both at 0 in at least one
    // case, since the flags depend on these three values.
    const Case cases[] = {{301, 1, 1, 1.5}, {301, 1, 0, 0}, {301, 0, 1, 1.5}, {300, 1, 1, 1.5}, {300, 0, 0, 0}};
    for (const Case& c : cases) {
        fixture::QntOldHeaderFields h;
        h.pageSections = c.sections;
        h.header2 = c.header2;
        h.footer1 = c.footer1;
        QntFixtureWriter w;
        c.tag == 301 ? w.header301(h) : w.header300(h);
        w.line(1, 2, 3, 4);
        const QString path = dir.filePath(QStringLiteral("old.qnt"));
        w.save(path);
        TRecordingDevice dev;
        dev.FileName = path;
        ASSERT_TRUE(dev.loadFile());
        const TQntHeader& r = dev.header;
        // Tag and sections byte in one number: 3011 is a 301 header with sections.
        SCOPED_TRACE(c.tag * 10 + c.sections);
        EXPECT_EQ(r.PageHeight, h.pageHeight);
        EXPECT_EQ(r.PageWidth, h.pageWidth);
        EXPECT_EQ(r.VerticalScale, h.verticalScale);
        EXPECT_EQ(r.Elevation, h.elevation);
        EXPECT_EQ(r.HeaderMargin, h.headerMargin);
        // These four do not come from the file's fields: they are 0, and the first page is 1, in
        // each case.
        EXPECT_EQ(r.Footer2Height, 0);
        EXPECT_EQ(r.ReportHeight, 0);
        EXPECT_EQ(r.Report, 0);
        EXPECT_EQ(r.FirstPage, 1);
        // With sections, a header2 above 0 turns the middle and last pages to header 2, otherwise
        // they repeat header 1. A footer1 of 1.5 gives footer 1 on the first and last page, a
        // footer1 of 0 gives none.
        if (c.sections) {
            EXPECT_EQ(r.Continuous, 0);
            EXPECT_EQ(r.HeaderFirst, 1);
            EXPECT_EQ(r.HeaderMiddle, c.header2 > 0 ? 2 : 1);
            EXPECT_EQ(r.HeaderLast, c.header2 > 0 ? 2 : 1);
            EXPECT_EQ(r.FooterFirst, c.footer1 > 0 ? 1 : 0);
            EXPECT_EQ(r.FooterLast, c.footer1 > 0 ? 1 : 0);
        } else {
            // Without sections the log is continuous: header 1 stands at the start and the middle
            // has none, even where header2 is 1. The footer comes at the end, if footer1 has a
            // height.
            EXPECT_EQ(r.Continuous, 1);
            EXPECT_EQ(r.HeaderFirst, 1);
            EXPECT_EQ(r.HeaderMiddle, 0);
            EXPECT_EQ(r.FooterFirst, 0);
            EXPECT_EQ(r.FooterLast, c.footer1 > 0 ? 1 : 0);
        }
        if (c.tag == 301) {
            // the file's flag stands, also where the sections byte clears it
            EXPECT_EQ(r.CustomPageLength, h.customPage);
            EXPECT_EQ(r.CustomPageUnits, h.customUnits);
        } else {
            // A 300 header supplies no custom page: the flag is 0 and the units are the 555 of the
            // settings above.
            EXPECT_EQ(r.CustomPageLength, 0);
            EXPECT_EQ(r.CustomPageUnits, 555);
        }
        // The shorter header must not shift the reading: the line right behind it is played whole.
        dev.PlayCommands();
        EXPECT_EQ(dev.callTexts(), QStringList{"DrawLine(1, 2, 3, 4)"});
    }
    SetDeviceSettingsProvider(nullptr);
}

// The header grows when it is rewritten, from 4 + 114 bytes (301) or 4 + 105 (300) to 401, so the
// records behind it have to move by 283 or 292 bytes instead of being written over.
TEST(QntHeaderVersions, RewritingAShortHeaderKeepsTheDrawingRecords)
{
    QTemporaryDir dir;
    for (int tag : {300, 301}) {
        fixture::QntOldHeaderFields h;
        QntFixtureWriter w;
        tag == 301 ? w.header301(h) : w.header300(h);
        w.line(1, 2, 3, 4).color(255);
        const QString path = dir.filePath(QStringLiteral("short.qnt"));
        w.save(path);
        TRecordingDevice dev;
        dev.FileName = path;
        ASSERT_TRUE(dev.loadFile());
        dev.header.CustomPageLength = 1;
        dev.header.CustomPageUnits = 42;
        dev.RewriteHeader();
        EXPECT_EQ(dev.Position(), 401);
        dev.SaveIfChanged();
        const QByteArray out = ReadAll(path);
        // What lay behind the short header in the original file, to be found unchanged from byte
        // 401 on.
        const QByteArray records = w.bytes().mid(4 + (tag == 301 ? 114 : 105));
        EXPECT_EQ(out.size(), 401 + records.size());
        EXPECT_EQ(out.mid(401), records);
        // A second object reads the saved file, so the values checked come from the disk and not
        // from the object that wrote them.
        TRecordingDevice again;
        again.FileName = path;
        again.PlayCommands();
        EXPECT_EQ(again.header.CustomPageUnits, 42);
        EXPECT_EQ(again.header.PageWidth, h.pageWidth);
        EXPECT_EQ(again.callTexts(), (QStringList{"DrawLine(1, 2, 3, 4)", "SetDrawColor(255)"}));
    }
}

TEST(QntHeaderVersions, RefusedVersions)
{
    QTemporaryDir dir;
    CapturingResponder responder;
    {
        QntFixtureWriter w;
        // A log that opens with a record of tag 9 is taken for one of an older version: nothing is
        // played and the fixed text is shown.
        w.record(9, QByteArray(20, '\0')).line(1, 2, 3, 4);
        EXPECT_TRUE(PlayFixture(dir, w, QStringLiteral("old9.qnt")).isEmpty());
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Warning);
        EXPECT_EQ(responder.messages[0].text,
                  QStringLiteral("Corvane7 can't read QNT files created by older versions of Corvane.\r\n\r\n"
                                 "Please recompile your log in Corvane7"));
    }
    // Emptied so that the count below covers the second file alone.
    responder.messages.clear();
    {
        QntFixtureWriter w;
        // No header at all: the first record is a line. This is refused too, with a warning that
        // names the file.
        w.line(1, 2, 3, 4);
        EXPECT_TRUE(PlayFixture(dir, w, QStringLiteral("other.qnt")).isEmpty());
        ASSERT_EQ(responder.messages.size(), 1u);
        // A warning with OK, not the plot files' error number.
        EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Warning);
        EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansOk));
        EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("other.qnt")))
            << responder.messages[0].text.toStdString();
    }
}

TEST(QntHeaderVersions, NewFileAndRewriteHeader)
{
    QTemporaryDir dir;
    SetDeviceSettingsProvider([] {
        TDeviceSettings s;
        s.unitsPerPage = 250;
        s.startingPage = 4;
        return s;
    });
    TRecordingDevice dev;
    dev.FileName = dir.filePath(QStringLiteral("new.qnt"));
    // A leftover value that NewFile has to reset.
    dev.header.PageHeight = 99;
    dev.NewFile();
    // NewFile already writes a header record of full size, so drawing records can follow at 401
    // and RewriteHeader can fill in the final values later without moving them.
    EXPECT_EQ(dev.Size(), 401);
    EXPECT_EQ(dev.header.PageHeight, 0);
    EXPECT_EQ(dev.header.CustomPageUnits, 250);
    EXPECT_EQ(dev.header.FirstPage, 4);
    dev.RewriteHeader();
    dev.SaveIfChanged();
    SetDeviceSettingsProvider(nullptr);

    // The provider is gone by now, so 250 and 4 can come from the file alone.
    TRecordingDevice back;
    back.FileName = dev.FileName;
    ASSERT_TRUE(back.loadFile());
    // Nothing was drawn, so the X range is still inverted, its minimum above its maximum, and is
    // stored that way.
    EXPECT_EQ(back.header.MinX, 1e27);
    EXPECT_EQ(back.header.MaxX, -1e27);
    EXPECT_EQ(back.header.BottomY, 0); // no range set: both stored as 0
    EXPECT_EQ(back.header.TopY, 0);
    EXPECT_EQ(back.header.FirstPage, 4);
    EXPECT_EQ(back.header.CustomPageUnits, 250);
}

// Malformed logs: each is refused with a message naming the file and the
// record, or skipped where the format says so, and never read out of bounds.
TEST(QntMalformed, TruncatedAndOverlongDataIsRefused)
{
    QTemporaryDir dir;
    QntFixtureWriter good;
    good.header303().line(1, 2, 3, 4).wrappedText(0, 0, 1, 1, 0, 0, "text").sectionPicture(0, 0, 1, 1, 1, 1,
                                                                                            QByteArray(40, 'p'));
    const QByteArray all = good.bytes();

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* record; // expected in the message; "" for the header
    };
    std::vector<Case> cases;
    // The cuts fall before and inside the first tag and length (0, 1, 3), in the header's payload
    // (100), in the line's tag and length (401 + 2), in its payload (401 + 30) and one byte before
    // the end of the last picture.
    for (int cut : {0, 1, 3, 100, 401 + 2, 401 + 30, int(all.size()) - 1})
        cases.push_back({"truncated", all.left(cut), ""});
    {
        QntFixtureWriter w;
        w.header303().record(4000, QByteArray(10, 'x'));
        QByteArray b = w.bytes();
        b.chop(5); // the unknown record's length runs past the end
        cases.push_back({"length past the end", b, "unknown"});
    }
    {
        QntFixtureWriter w;
        // The record claims 5000 bytes of picture, but 10 follow.
        w.header303().sectionPicture(0, 0, 1, 1, 1, 1, QByteArray(10, 'p'), 5000);
        cases.push_back({"embedded count past the end", w.bytes(), "SectionPicture"});
    }
    {
        QntFixtureWriter w;
        w.header303().sectionBitmap(0, 0, 1, 1, 1, QByteArray(), -1);
        cases.push_back({"negative bitmap count", w.bytes(), "SectionBitmap"});
    }
    {
        QntFixtureWriter w;
        w.header303().sectionPicture(0, 0, 1, 1, 1, 1, QByteArray(), -7);
        cases.push_back({"negative picture count", w.bytes(), "SectionPicture"});
    }
    {
        QntFixtureWriter w;
        // The count is 64 bits wide. Cut down to 32 bits, 1 << 40 would be 0 and look valid, so it
        // has to be compared in full width.
        w.header303().rasterImageEmbedded(0, 0, 1, 1, QByteArray(10, 'j'), 0, 0, 0, 1LL << 40);
        cases.push_back({"embedded picture count past the end", w.bytes(), "RasterImage"});
    }
    {
        QntFixtureWriter w;
        w.header303().rasterImageEmbedded(0, 0, 1, 1, QByteArray(), 0, 0, 0, -1);
        cases.push_back({"negative embedded picture count", w.bytes(), "RasterImage"});
    }
    {
        QntFixtureWriter w;
        // An embedded pattern takes 206 bytes and this one has 100. The error names the pattern
        // record it belongs to, not the 229 record.
        w.header303().patternColored(0, 0, 1, 1, 5, 1, 1, 0, 0, 0, 0, 1).record(229, QByteArray(100, 'q'));
        cases.push_back({"short embedded pattern", w.bytes(), "PatternColored"});
    }
    {
        QntFixtureWriter w;
        w.header303().record(1021, QByteArray(87, '\0'));
        QByteArray b = w.bytes();
        // Past the 401 bytes of header and the 4 of tag and length, byte 43 of the payload.
        b[401 + 4 + 43] = char(50); // a text length with no text record behind
        cases.push_back({"text box without its text", b, "SectionTextBox"});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("bad.qnt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TRecordingDevice dev;
        dev.FileName = path;
        try {
            // PlayCommands loads the file itself, so errors in the header and in the records both
            // surface here.
            dev.PlayCommands();
            ADD_FAILURE() << "played without an error";
        } catch (const plat::FormatError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            if (*c.record)
                EXPECT_TRUE(e.message().contains(QLatin1String(c.record))) << e.message().toStdString();
        }
        EXPECT_EQ(ReadAll(path), c.bytes); // never rewritten
    }
}

TEST(QntMalformed, UnknownTagsAreSkippedByTheirLength)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303().line(1, 1, 2, 2).record(999, QByteArray(7, 'z')).record(4000, QByteArray()).line(3, 3, 4, 4);
    EXPECT_EQ(PlayFixture(dir, w), (QStringList{"DrawLine(1, 1, 2, 2)", "DrawLine(3, 3, 4, 4)"}));
}

// The reader must step on by the record's length and not by the part it understands. Otherwise the
// surplus would be read as the next record: two bytes 'h' would make the tag 26728.
TEST(QntMalformed, OverlongHeaderAndTextBoxPayloadsAreReadToTheirArea)
{
    QTemporaryDir dir;
    QntFixtureWriter h;
    h.header303();
    // Tag and length are cut off because record() below writes them again, with the greater
    // length.
    QByteArray header = h.bytes().mid(4);
    header.append(QByteArray(20, 'h'));
    QntFixtureWriter box;
    box.sectionTextBox(0, 0, 1, 1, 1, 0, 0, 0, 0, "", 8, 0, 0, 0, 0);
    QByteArray boxPayload = box.bytes().mid(4);
    boxPayload.append(QByteArray(13, 'b'));
    QntFixtureWriter w;
    w.record(303, header).record(1021, boxPayload).line(1, 2, 3, 4);
    const QStringList calls = PlayFixture(dir, w);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith("DrawSectionTextBox(1, 0, 0, 0, 1, 1,"));
    EXPECT_EQ(calls[1], "DrawLine(1, 2, 3, 4)");
}

// The colour record closes the run after two points, so the polygon is drawn with these and the
// colour is set after it. The point and the end of run left behind it cause no call.
TEST(QntMalformed, ForeignRecordInsideAPointRunEndsTheRunAndIsPlayed)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303().polygonColor(255, 0, 0, 0, 0).point(0, 0).point(1, 1).color(7).point(2, 2).endOfRun().line(5, 5, 6,
                                                                                                                   6);
    EXPECT_EQ(PlayFixture(dir, w), (QStringList{"FillPolygonColor(255, 0, 0, 0, 0, points:[0 0; 1 1])",
                                                "SetDrawColor(7)", "DrawLine(5, 5, 6, 6)"}));
}

TEST(QntMalformed, PolygonOfMoreThan25PointsIsNotDrawn)
{
    QTemporaryDir dir;
    // The limit from both sides: 25 points are still drawn, 26 are not.
    for (int count : {25, 26, 400}) {
        QntFixtureWriter w;
        w.header303().polygonFill(2000, 1, 1, 1);
        for (int i = 0; i < count; ++i)
            w.point(std::cos(i * 2 * M_PI / count), std::sin(i * 2 * M_PI / count));
        // The colour behind the run shows that the points of a refused polygon are still read past
        // and that playing goes on.
        w.endOfRun().color(1);
        const QStringList calls = PlayFixture(dir, w, QStringLiteral("poly.qnt"), true);
        const int lines = int(calls.filter(QStringLiteral("DrawLine(")).size());
        // The outline is closed, so 25 points give 25 lines.
        EXPECT_EQ(lines, count <= 25 ? count : 0) << count; // the outline only (pattern 2000 draws none)
        EXPECT_EQ(calls.back(), "SetDrawColor(1)");
    }
}

TEST(QntRecordFile, SpooledStreamsSaveTheSameBytesAndReadBack)
{
    // A stream of about 20 MB written with and without spooling, its header
    // patched after the spool took the start: both files hold the same bytes,
    // the spooled object reads its whole stream back, and no temporary file
    // is left in the folder.
    QTemporaryDir dir;
    // Both objects are filled by the same code, so their files can differ through spooling alone.
    auto fill = [](file_object& f) {
        f.NewFile();
        char header[8] = {};
        f.WriteRecord(303, header, 8);
        char payload[48];
        // 400000 records of 52 bytes and the header of 12 make 20,800,012 bytes. Fill byte and tag
        // repeat together after 19200 records, so a block saved in the wrong place is likely to
        // show.
        for (int i = 0; i < 400000; ++i) {
            std::memset(payload, char(i), sizeof payload);
            f.WriteRecord(std::uint16_t(i % 300), payload, 48);
        }
        // Byte 4 is where the header's payload starts. After the seek AppendStream writes over
        // what is there, and HeadBytes must show the new bytes although the start has gone to the
        // spool.
        f.SeekTo(4);
        const char patched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        f.AppendStream(QByteArray(patched, 8));
        EXPECT_EQ(f.HeadBytes(12).right(8), QByteArray(patched, 8));
    };
    file_object plain;
    plain.FileName = dir.filePath("plain.qnt");
    fill(plain);
    plain.SaveIfChanged();
    file_object spooled;
    spooled.FileName = dir.filePath("spooled.qnt");
    spooled.SetSpooling(true);
    fill(spooled);
    EXPECT_EQ(spooled.Size(), plain.Size());
    spooled.SaveIfChanged();
    EXPECT_FALSE(spooled.SavePending());
    QFile a(plain.FileName), b(spooled.FileName);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    EXPECT_GT(bytes.size(), 16 << 20);
    EXPECT_TRUE(bytes == b.readAll());
    EXPECT_TRUE(spooled.Stream() == bytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no spool file is left";

    // The saved log mapped, its start let go after a walk, and read again.
    file_object mapped;
    mapped.FileName = spooled.FileName;
    mapped.loadFile();
    // Letting go of the whole mapping gives up no content and leaves the position at 0: the first
    // tag can still be read.
    mapped.ReleaseBefore(mapped.Size());
    EXPECT_EQ(mapped.ReadWord(), 303);
    EXPECT_TRUE(mapped.Stream() == bytes);

    // A spooled stream that is never saved leaves nothing behind.
    {
        file_object dropped;
        dropped.FileName = dir.filePath("dropped.qnt");
        dropped.SetSpooling(true);
        fill(dropped);
        // Starting anew drops the spooled records, so the save below leaves an empty file, the
        // third in the folder.
        dropped.NewFile();
        dropped.SaveIfChanged();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QFileInfo(dir.filePath("dropped.qnt")).size(), 0);
}

// A log another program replaced under an object that showed it is refused
// by name (its pages were laid out from the old log); the new content is
// read by an object that opens it afresh.
TEST(QntRecordFile, MappedLogsReplacedOnDiskAreRefusedAndReadAfresh)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m.qnt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x01\x00\x02\x00xy", 6));
    }
    file_object f;
    f.FileName = path;
    f.loadFile();
    EXPECT_EQ(f.Stream(), QByteArray("\x01\x00\x02\x00xy", 6));
    // Moved to the end so that the return to 0 by the next load can be seen.
    f.SeekTo(6);
    f.loadFile(); // unchanged: the same content, from the start
    EXPECT_EQ(f.Position(), 0);
    EXPECT_EQ(f.ReadWord(), 1);
    // Replaced on disk by another program: refused, naming the log.
    ASSERT_TRUE(plat::WriteFileSafely(path, QByteArray("\x07\x00\x00\x00", 4)));
    try {
        f.loadFile();
        ADD_FAILURE() << "a log replaced on disk was read under the old one";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
    }
    // Opened afresh, the new content is read.
    file_object g;
    g.FileName = path;
    g.loadFile();
    EXPECT_EQ(g.Size(), 4);
    EXPECT_EQ(g.ReadWord(), 7);
    // Writing into a loaded log changes the memory image only.
    g.SeekTo(0);
    g.WriteWord(9);
    QFile disk(path);
    ASSERT_TRUE(disk.open(QIODevice::ReadOnly));
    EXPECT_EQ(disk.readAll(), QByteArray("\x07\x00\x00\x00", 4));
    // The changed word must outlast the release: reading the start again gives the 9 from memory
    // and not the 7 on disk.
    g.ReleaseBefore(4);
    g.SeekTo(0);
    EXPECT_EQ(g.ReadWord(), 9);
}

// A log saved under a link to a file on another file system (a 64 MB tmpfs)
// is written through: its spool goes beside the file the link leads to, so
// the finished log takes that file's place in one rename, and the link stays.
TEST(QntRecordFile, ASpooledLogSavedThroughALinkToAnotherFileSystemIsWrittenThrough)
{
    QTemporaryDir dir;
    // Mounted inside the test folder, so the link and its target lie on two file systems, between
    // which a file cannot be renamed.
    const test::FullTmpfs other(dir.filePath("other"), "64m");
    if (!other.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << other.why().toStdString();
    const QString far = dir.filePath("other/far.qnt");
    const QString link = dir.filePath("link.qnt");
    {
        QFile f(far);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older log");
    }
    ASSERT_TRUE(QFile::link(far, link));
    file_object spooled;
    // The object is given the link's path and has to find the target by itself.
    spooled.FileName = link;
    spooled.SetSpooling(true);
    spooled.NewFile();
    char header[8] = {};
    spooled.WriteRecord(303, header, 8);
    char payload[48] = {};
    // 250000 records of 52 bytes and 12 of header make 13,000,012 bytes, above the 8 MB checked
    // below.
    for (int i = 0; i < 250000; ++i)
        spooled.WriteRecord(std::uint16_t(i % 300), payload, 48);
    QString failure;
    ASSERT_TRUE(spooled.SaveIfChanged(&failure)) << failure.toStdString();
    // Renaming the finished log onto the link's own path would have put a plain file in the link's
    // place.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(far).size(), spooled.Size());
    EXPECT_GT(spooled.Size(), 8 << 20);
    // Hidden and system entries are listed too, so that a leftover spool file would be seen in
    // either folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"link.qnt"});
    EXPECT_EQ(QDir(dir.filePath("other")).entryList(QDir::Files | QDir::Hidden), QStringList{"far.qnt"});
}
