// Playing compiled logs written by the fixture writer: every record kind
// reaches its drawing operation with its fields in the operation's order, and
// the log loads and saves back byte for byte.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QThread>

#include <functional>

#include "QntTestUtil.h"
#include "compiledlog/RecordingDevice.h"
#include "foundation/Status.h"
#include "platform/TerminationSignals.h"
#include "support/QntFixtureWriter.h"

using fixture::QntFixtureWriter;
using namespace qnttest;

namespace {

// The factor 7 is odd, so 256 consecutive bytes all differ before the pattern repeats, and a
// shifted or swapped image gives other bytes. The cast wraps modulo 256: index 36 gives 255, and
// index 37 gives 262, stored as 6.
QntFixtureWriter::Image TestImage()
{
    QntFixtureWriter::Image im{};
    for (std::size_t i = 0; i < im.size(); ++i)
        im[i] = std::uint8_t(i * 7 + 3);
    return im;
}

// The picture is reduced to a checksum of its first 512 bytes, so an Image must hold at least that
// many. The text has to match, character for character, what the recording device writes for an
// image argument.
QString ImageArg(const QntFixtureWriter::Image& im)
{
    return QStringLiteral("image:") +
           QString::number(qChecksum(QByteArrayView(reinterpret_cast<const char*>(im.data()), 512)));
}

// Size and checksum together stand for the blob, so a cut or altered one fails the comparison
// while the expected line stays short.
QString BytesArg(const QByteArray& b)
{
    return QStringLiteral("bytes:%1:%2").arg(b.size()).arg(qChecksum(QByteArrayView(b)));
}

// A log with every record kind the player knows, and the calls it must make.
struct EveryKind {
    // Filled side by side with the expected list in MakeEveryKind; a record added here without its
    // call, or the reverse, breaks the count check before any text is compared.
    QntFixtureWriter w;
    QStringList expected;
};

// Each writer call is paired with the text of the call or calls it must cause. The writer takes
// values in the record's order and the text lists them in the operation's order, so arguments that
// differ between the two sides are intended. Neighbouring values mostly differ, which lets a
// swapped pair show up.
EveryKind MakeEveryKind()
{
    EveryKind e;
    auto& w = e.w;
    auto& x = e.expected;
    const auto im = TestImage();
    // The length is given explicitly and must equal the literal's bytes without the terminator: 1
    // for the escape, 3 for PNG and 19 for the rest make 23. The same 23 appears as the byte count
    // in the expected picture calls below.
    const QByteArray pic("\x89PNG fake picture bytes", 23);
    const QByteArray bmp("BM fake bitmap", 14);
    const QByteArray pat = QntFixtureWriter::patternBytes(4, 4, {{0, 0, 4, 0}});

    w.header303();
    // Colours are written in hex but recorded in decimal: 0x123456 is 18 * 65536 + 52 * 256 + 86 =
    // 1193046.
    w.color(0x123456);                          x << "SetDrawColor(1193046)";
    w.legacySymbolScale(0.05);                  // stored, no call
    w.penStyle(2);                              x << "SetPenStyle(2)";
    w.penWidth(3);                              x << "SetPenWidth(3)";
    // The older font record carries no fourth value, so the player passes 0 for it; the newer
    // record below supplies its own 255.
    w.legacyFont("Arial", 10, 1);               x << "SetTextFont(\"Arial\", 10, 1, 0)";
    w.font("Courier New", 12, 6, 255);          x << "SetTextFont(\"Courier New\", 12, 6, 255)";
    w.line(1, 2, 3, 4);                         x << "DrawLine(1, 2, 3, 4)";
    w.arrow(1.5, 2.5, 3.5, 4.5, 0.125);         x << "DrawArrow(1.5, 2.5, 3.5, 4.5, 0.125)";
    // One record becomes four separate lines, in a fixed order: the edge at x = 1, the one at y =
    // 4, the one at x = 3, then the one at y = 2. Reordering them in the player changes the log of
    // calls and fails here.
    w.rectLines(1, 2, 3, 4);
    x << "DrawLine(1, 2, 1, 4)" << "DrawLine(1, 4, 3, 4)" << "DrawLine(3, 2, 3, 4)" << "DrawLine(1, 2, 3, 2)";
    w.rectOutline(5, 6, 7, 8);                  x << "DrawRectOutline(5, 6, 7, 8)";
    w.columnLine(2.25);                         x << "DrawColumnLine(2.25)";
    w.filledRect(1, 2, 3, 4, 0xFF00);           x << "FillSolidRect(65280, 1, 2, 3, 4)";
    w.hatch(1, 2, 3, 4, 6, 0xFF, 9);            x << "FillHatch(6, 255, 1, 2, 3, 4, 9)";
    w.arc(1, 2, 0.5, 10, 20);                   x << "DrawArc(1, 2, 0.5, 10, 20)";
    w.circle(3, 4, 0.25);                       x << "DrawCircle(3, 4, 0.25)";
    w.marker(9, 1.25, -20, 0.05, 0xFF);         x << "DrawMarker(9, 255, 1.25, -20, 0.05)";
    w.tadpole(2, -30, 0.1, 45, 0xFF0000, 2);    x << "DrawTadpole(16711680, 2, 2, -30, 0.1, 45)";
    w.patternFill(1, 2, 3, 4, 7, 0.5, 0.25, 1); x << "FillPattern(7, 1, 1, 2, 3, 4, 0.5, 0.25)";
    // The pattern bytes are a record of their own that follows the fill, yet they arrive as the
    // last argument of the same call. The next fill has no such record, and its call simply ends
    // one argument earlier.
    w.patternColored(1, 2, 3, 4, 8, 3, 2, 1, 0xFFFFFF, 0, 1, 1).patternRecord(pat);
    x << "FillPatternColored(8, 1, 1, 2, 3, 4, 3, 2, 16777215, 0, 1, 1, " + BytesArg(pat) + ")";
    w.patternColored(1, 2, 3, 4, 9, 3, 2, 1, 0xFFFFFF, 0, 0, 0);
    x << "FillPatternColored(9, 1, 1, 2, 3, 4, 3, 2, 16777215, 0, 0, 0)";
    // The older record has one value fewer than patternColored, and the player fills the gap with
    // a trailing 0.
    w.legacyPatternColored(1, 2, 3, 4, 10, 1, 1, 0, 255, 65280, 1);
    x << "FillPatternColored(10, 0, 1, 2, 3, 4, 1, 1, 255, 65280, 1, 0)";
    w.colorRamp(100, 200, -10, 1, -20, 2, 1.5, 1);
    x << "FillColorRamp(100, 200, -10, 1, -20, 2, 1.5, 1)";
    // The points are separate records up to the end of the run. The player gathers them and makes
    // a single call, so nothing is recorded until the run is closed.
    w.polygonFill(3, 0.5, 0.5, 1).point(0, 0).point(1, 0).point(1, 1).endOfRun();
    x << "FillPolygon(3, 1, 0.5, 0.5, points:[0 0; 1 0; 1 1])";
    w.polygonColor(0xABCDEF, 1.5, 2.5, 1, 77).point(0, 0).point(2, 0).point(2, 2).endOfRun();
    x << "FillPolygonColor(11259375, 1, 1.5, 2.5, 77, points:[0 0; 2 0; 2 2])";
    w.polygonColorRamp(1, 2, 10, 20, 1).point(1, -1).point(2, -2).endOfRun();
    x << "FillPolygonColorRamp(10, 20, 1, 2, 1, points:[1 -1; 2 -2])";
    w.polyline().point(0, 1).point(2, 3).endOfRun();
    x << "DrawPolyline(points:[0 1; 2 3])";
    // This kind is followed by two runs, each closed by its own end. The second holds only one
    // point, which shows that the runs may differ in length and that a single point is still
    // passed on.
    w.curveFill(1, 2, 3, 4, 5, 6, 0, 7, 8, 1, 9, 0).point(0, 0).point(1, 1).endOfRun().point(2, 2).endOfRun();
    x << "FillBetweenCurves(1, 2, 3, 4, 5, 6, 0, 7, 8, 1, 9, 0, points:[0 0; 1 1], points:[2 2])";
    // Unlike the point runs, a line run is not gathered: its opening record makes a call at once,
    // and each line in it then makes a DrawLine of its own.
    w.lineRun(2, 0xFF, 1).line(0, 0, 1, 1).line(1, 1, 2, 0).endOfRun();
    x << "DrawLineRun(2, 255, 1)" << "DrawLine(0, 0, 1, 1)" << "DrawLine(1, 1, 2, 0)";
    w.depthText(1, -5, 1, 1, 24, 1, "Depth text");
    x << "DrawDepthText(1, 1, 1, -5, 24, 1, \"Depth text\")";
    // The pair 2, 6 goes ahead of the position 2, -6 in the call, the reverse of the record.
    w.clampedText(2, -6, 2, 6, "Clamped", 1);
    x << "DrawClampedText(2, 6, 2, -6, \"Clamped\", 1)";
    w.label(3, -7, 0, 10, 45, 4, "Label");
    x << "DrawLabel(45, 4, 3, -7, 0, 10, \"Label\", 1)";
    w.wrappedText(1, -1, 3, -9, 1, 0, "Wrapped text\r\nsecond line");
    x << "DrawWrappedText(1, 0, 1, -1, 3, -9, \"Wrapped text\r\nsecond line\")";
    w.textBox(1, -1, 3, -9, 9, 16, 0.1, 0.5, QString::fromUtf8("Box text \xC3\xA9"));
    x << QString::fromUtf8("DrawTextBox(\"Box text \xC3\xA9\", 9, 1, -1, 3, -9, 16, 0.1, 0.5)");
    w.intervalText(1, -10, 2, -20, 5, 1, 1, 0xFFFF, "Interval");
    x << "DrawIntervalText(5, 1, 1, -10, 2, -20, 1, 65535, \"Interval\")";
    // The older interval record has no colour: the call gets 0 and 16777215 (0xFFFFFF) where the
    // newer one above passes 1 and 65535 from its record.
    w.legacyIntervalText(1, -10, 2, -20, 2, 7, "Old interval");
    x << "DrawIntervalText(2, 1, 1, -10, 2, -20, 0, 16777215, \"Old interval\")";
    w.symbolString(1, 2, 0, 0.1, 0.2, 90, "AB");
    x << "DrawSymbolString(90, \"AB\", 1, 2, 0, 0.1, 0.2, 1)";
    w.legacy22(1.5, 2.5, "nothing");            x << "LegacyNoOp(\"nothing\", 1.5, 2.5)";
    w.vectorSymbol(1, -2, 0, 12, 0.2, 0.3, 0);  x << "DrawVectorSymbol(12, 1, -2, 0, 0.2, 0.3, 0)";
    w.symbolInInterval(1, -2, 0, 13, 0.25, -4); x << "DrawSymbolInInterval(13, 1, -2, 0, -4, 0.25)";
    w.rasterSymbol(1, -2, -3, 0.5, 0xFF, 0xFFFFFF, 1, im);
    x << "DrawRasterSymbol(" + ImageArg(im) + ", 255, 1, -2, -3, 0.5, 16777215, 1)";
    w.pictureFile(1, -2, 3, -4, "C:\\pics\\core.bmp", 1, 0);
    x << "DrawPictureFile(\"C:\\pics\\core.bmp\", 1, 1, -2, 3, -4, 0)";
    // A linked image passes its name and -1 where the embedded one below passes its byte count;
    // the embedded one has an empty name and brings its bytes as an extra last argument.
    w.rasterImageLinked(1, -2, 3, -4, "core.png", 1, 1, 0);
    x << "DrawRasterImage(\"core.png\", 1, 1, -2, 3, -4, -1, 1, 0, 0)";
    w.rasterImageEmbedded(1, -2, 3, -4, pic, 0, 1, 1);
    x << "DrawRasterImage(\"\", 0, 1, -2, 3, -4, 23, 1, 1, 1, " + BytesArg(pic) + ")";
    w.rasterStrip(1, -2, 3, -4, "strip.png", 1, 0, 1, 10, 20);
    x << "DrawRasterStrip(\"strip.png\", 1, 1, -2, 3, -4, 0, 1, 10, 20)";
    w.sectionLine(0.5, 0.25, 4, 0.25, 1);       x << "DrawSectionLine(1, 0.5, 0.25, 4, 0.25)";
    w.sectionRect(0.5, 0.25, 4, 1, 0xFF, 2);    x << "FillSectionRect(255, 2, 0.5, 0.25, 4, 1)";
    w.sectionText(1, 0.5, 99, 30, "Page #p of #t", 3);
    x << "DrawSectionText(99, 30, 1, 0.5, \"Page #p of #t\", 3)";
    // A text of 120 characters has its own record kind but ends in the same operation as the short
    // one, and must arrive uncut.
    w.sectionLongText(1, 0.5, 98, 0, QString(120, QLatin1Char('L')), 4);
    x << "DrawSectionText(98, 0, 1, 0.5, \"" + QString(120, QLatin1Char('L')) + "\", 4)";
    w.sectionStaticText(1, 0.5, 9, 97, 90, 1, 0xFF00, "Static", 5);
    x << "DrawSectionStaticText(9, 97, 1, 0.5, 90, 1, 65280, \"Static\", 5)";
    // The 3 before the text is its length, which the test does not hand to the writer. The empty
    // box that follows has 0 there and must still be drawn.
    w.sectionTextBox(0.5, 0.5, 3, 1.5, 1, 17, 1, 1, 0xCCCCCC, "Box", 11, 0.1, 0.2, 0.3, 0.4);
    x << "DrawSectionTextBox(1, 17, 0.5, 0.5, 3, 1.5, 1, 1, 13421772, 3, \"Box\", 11, 0.1, 0.2, 0.3, 0.4)";
    w.sectionTextBox(0.5, 0.5, 3, 1.5, 2, 0, 0, 0, 0, "", 8, 0, 0, 0, 0);
    x << "DrawSectionTextBox(2, 0, 0.5, 0.5, 3, 1.5, 0, 0, 0, 0, \"\", 8, 0, 0, 0, 0)";
    w.sectionPicture(0, 0, 1, 1, 0, 1, pic);
    x << "DrawSectionPicture(23, " + BytesArg(pic) + ", 0, 0, 1, 1, 0, 1)";
    w.sectionBitmap(0, 0, 2, 1, 2, bmp);
    x << "DrawSectionBitmap(2, " + BytesArg(bmp) + ", 0, 0, 2, 1)";
    w.sectionSymbol(1, 0.5, 0, 14, 0.5, 1, 0, 3);
    x << "DrawSectionSymbol(14, 3, 1, 0.5, 0, 0.5, 1, 0)";
    w.sectionRasterSymbol(0, 0, 1, 1, im, 0xFF, 0xFFFFFF, 4);
    x << "DrawSectionRasterSymbol(" + ImageArg(im) + ", 255, 0, 0, 1, 1, 16777215, 4)";
    w.sectionPattern(0, 0, 1, 1, 15, 2, 3, 1, 5);
    x << "FillSectionPattern(15, 1, 0, 0, 1, 1, 2, 3, 5)";
    w.sectionPatternColored(0, 0, 1, 1, 16, 2, 3, 1, 0xFF, 0, 1, 2, 1).patternRecord(pat);
    x << "FillSectionPatternColored(16, 1, 0, 0, 1, 1, 2, 3, 255, 0, 1, 2, 1, " + BytesArg(pat) + ")";
    w.legacySectionPatternColored(0, 0, 1, 1, 17, 2, 3, 1, 0xFF, 0, 0, 3);
    x << "FillSectionPatternColored(17, 1, 0, 0, 1, 1, 2, 3, 255, 0, 0, 3, 0)";
    // The pairs change places on the way: 0.5 and 1 arrive as 1, 0.5, and 1.5 and 2 as 2, 1.5.
    w.sectionColorRamp(1, 10, 20, 0.5, 1, 1.5, 2, 1);
    x << "FillSectionColorRamp(1, 10, 20, 1, 1, 0.5, 2, 1.5)";
    w.sectionHatch(2, 0, 0.5, 1, 1.5, 4, 0xFF, 3);
    x << "FillSectionHatch(2, 4, 255, 3, 0, 0.5, 1, 1.5)";
    w.sectionMarker(3, 5, 1, 0.5, 0.1, 0xFF);
    x << "DrawSectionMarker(3, 5, 1, 0.5, 0.1, 255)";
    // Angles count from the positive y axis towards positive x, so 90 degrees with radius 2 ends
    // at (2, 0), where 0 degrees would end at (0, 2).
    w.legacyRadialLine(0, 0, 2, 90);            x << "DrawLine(0, 0, 2, 0)";
    return e;
}

// A device that asks for a stop (`stop`) while it draws the 10th line.
struct StopAtTenthLine : TRecordingDevice {
    explicit StopAtTenthLine(std::function<void()> stop) : m_stop(std::move(stop)) {}
    // The base class records the line before the count is tested, so the tenth line itself is
    // kept. The test is for equality and the list only grows, so the stop is asked for once. It
    // counts calls of all kinds, so the log played must hold nothing but lines.
    void DrawLine(double x1, double y1, double x2, double y2) override
    {
        TRecordingDevice::DrawLine(x1, y1, x2, y2);
        if (calls.size() == 10)
            m_stop();
    }
    std::function<void()> m_stop;
};

} // namespace

TEST(QntPlay, EveryRecordKindReachesItsOperationInOrder)
{
    QTemporaryDir dir;
    const EveryKind e = MakeEveryKind();
    const QStringList calls = PlayFixture(dir, e.w);
    // The counts must agree before the loop indexes both lists; on a mismatch the whole call log
    // is printed, since one missing call would shift all those after it.
    ASSERT_EQ(calls.size(), e.expected.size()) << calls.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].toStdString(), e.expected[i].toStdString()) << "call " << i;
}

TEST(QntPlay, LoadingAndPlayingLeaveTheFileUntouchedAndRewritingSavesItByteForByte)
{
    QTemporaryDir dir;
    const EveryKind e = MakeEveryKind();
    const QString path = dir.filePath(QStringLiteral("log.qnt"));
    ASSERT_TRUE(e.w.save(path));
    const QDateTime written = QFileInfo(path).lastModified();
    // The pause lets the clock move on, so that an unwanted write would get a later time than the
    // one just read; without it a rewrite could go unnoticed.
    QThread::msleep(20);
    {
        TRecordingDevice dev;
        dev.FileName = path;
        ASSERT_TRUE(dev.loadFile());
        EXPECT_FALSE(dev.SavePending());
        dev.PlayCommands();
        dev.SaveIfChanged();
    } // the destructor has nothing to write either
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_EQ(ReadAll(path), e.w.bytes());

    // A header rewrite of an unchanged header writes the same bytes back.
    TRecordingDevice dev;
    dev.FileName = path;
    ASSERT_TRUE(dev.loadFile());
    // Asking for a rewrite marks the file as changed even though no header field was touched, so
    // the save below really writes.
    dev.RewriteHeader();
    EXPECT_TRUE(dev.SavePending());
    dev.SaveIfChanged();
    EXPECT_FALSE(dev.SavePending());
    EXPECT_EQ(ReadAll(path), e.w.bytes());
}

TEST(QntPlay, StatusLineProgressAndCancel)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303();
    for (int i = 0; i < 100; ++i)
        w.line(i, 0, i, 1);
    const QString path = dir.filePath(QStringLiteral("status.qnt"));
    w.save(path);

    // Nothing hands this object to the device; it collects through shared state and therefore has
    // to exist before the play starts.
    RecordingStatus status;
    TRecordingDevice dev;
    dev.FileName = path;
    // There is no loadFile call first: playing reads the file named in FileName by itself.
    dev.PlayCommands();
    ASSERT_FALSE(status.lines.isEmpty());
    EXPECT_EQ(status.lines.front(), QStringLiteral("Processing graphic commands within ") + path + " ...");
    EXPECT_EQ(dev.calls.size(), 100u);
    ASSERT_FALSE(status.progress.empty());
    EXPECT_EQ(status.progress.front(), 0.0);
    // at most about ten reports, rising
    EXPECT_LE(status.progress.size(), 11u);
    for (std::size_t i = 1; i < status.progress.size(); ++i)
        EXPECT_GT(status.progress[i], status.progress[i - 1]);

    // Cancel pressed while the 10th line is drawn (the unattended responder
    // confirms): no later record is drawn, the flag is cleared, and the file
    // is left as it was.
    StopAtTenthLine dev2([] { gCancelPressed = true; });
    dev2.FileName = path;
    dev2.PlayCommands();
    EXPECT_EQ(dev2.calls.size(), 10u);
    EXPECT_FALSE(gCancelPressed);
    EXPECT_EQ(ReadAll(path), w.bytes());
}

// An end asked for without the user (a termination signal, a lost display)
// while a record is drawn stops the play a few records later at most, as a
// cancel does: the rest of a long log is not drawn and no line index is kept.
TEST(QntPlay, EndWithoutTheUserStopsThePlaySoon)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303();
    for (int i = 0; i < 200; ++i)
        w.line(i, 0, i, 1);
    const QString path = dir.filePath(QStringLiteral("ending.qnt"));
    w.save(path);
    StopAtTenthLine dev([] { plat::SetEndRequested(true); });
    // The end request is process-wide, so it is withdrawn on every way out of the test; left set,
    // it would cut short the plays of later tests.
    struct Withdraw {
        ~Withdraw() { plat::SetEndRequested(false); }
    } withdraw;
    dev.FileName = path;
    dev.PlayCommands();
    EXPECT_GE(dev.calls.size(), 10u);
    // The end request need not be noticed after each record, unlike the cancel above, which stops
    // at exactly 10; up to 16 more lines are accepted.
    EXPECT_LE(dev.calls.size(), 10u + 16u);
    EXPECT_FALSE(dev.LineIndexReady());
    EXPECT_EQ(ReadAll(path), w.bytes());

    // Asked for before the play: the first record is the last drawn.
    TRecordingDevice early;
    early.FileName = path;
    plat::SetEndRequested(true);
    early.PlayCommands();
    plat::SetEndRequested(false);
    EXPECT_EQ(early.calls.size(), 1u);
}

// Texts of many lengths one after another (the player reuses one text's room
// from record to record): each is drawn whole and alone, the Windows-1252
// characters above 0x7F read as theirs, and a polyline after a longer one
// takes only its own points.
TEST(QntPlay, TextsAndPointRunsOfManyLengthsInARow)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303();
    // Lengths run 30, 2, 0, 7, 1, so each shorter text would show leftovers of the one before it.
    // The euro sign is the byte 0x80 in Windows-1252 and the accented letter is 0xE9.
    const QStringList texts{QStringLiteral("A rather long depth text first"), QStringLiteral("ab"), QString(),
                            QStringLiteral("\u20ac 5 \u00e9t\u00e9"), QStringLiteral("x")};
    QStringList expected;
    for (const QString& t : texts) {
        w.depthText(1, -5, 0, 1, 24, 0, t);
        expected << QStringLiteral("DrawDepthText(0, 1, 1, -5, 24, 0, \"") + t + QStringLiteral("\")");
    }
    w.polyline().point(0, 0).point(1, 1).point(2, 2).endOfRun();
    w.polyline().point(5, 5).point(6, 6).endOfRun();
    w.clampedText(2, -6, 0, 0, QStringLiteral("last"), 1);
    const QStringList calls = PlayFixture(dir, w);
    ASSERT_GE(calls.size(), expected.size() + 3);
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(calls[i], expected[i]);
    // The closing bracket is part of the prefix, so it also proves that the run ends there; a
    // third point left over in the next polyline would fail the same way.
    EXPECT_TRUE(calls[expected.size()].startsWith(QStringLiteral("DrawPolyline(points:[0 0; 1 1; 2 2]")))
        << calls[expected.size()].toStdString();
    EXPECT_TRUE(calls[expected.size() + 1].startsWith(QStringLiteral("DrawPolyline(points:[5 5; 6 6]")))
        << calls[expected.size() + 1].toStdString();
    EXPECT_TRUE(calls.back().contains(QStringLiteral("\"last\""))) << calls.back().toStdString();
}

TEST(QntPlay, HeaderOnlyLogDrawsNothing)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303();
    RecordingStatus status;
    EXPECT_TRUE(PlayFixture(dir, w).isEmpty());
    // Progress is reported once, at zero, even when there are no records to count.
    ASSERT_EQ(status.progress.size(), 1u);
    EXPECT_EQ(status.progress[0], 0.0);
}

TEST(QntPlay, VerticalRangeSetBeforePlayingSurvivesTheReload)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303();
    const QString path = dir.filePath(QStringLiteral("range.qnt"));
    w.save(path);
    TRecordingDevice dev;
    dev.FileName = path;
    // Set before the play, which reads the file's header again; these two fields must win over the
    // stored ones.
    dev.header.TopY = -250;
    dev.header.BottomY = -300;
    dev.PlayCommands();
    EXPECT_EQ(dev.header.TopY, -250);
    EXPECT_EQ(dev.header.BottomY, -300);
    EXPECT_EQ(dev.header.PageHeight, 11); // the rest comes from the file
}

TEST(QntPlay, BaseDrawingOfLegacyRecords)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    w.header303().legacySector(0, 0, 1, 0, 2.5).legacyGrid(0, 0, 2.5, 1, 1, 1);
    TRecordingDevice dev;
    const QString path = dir.filePath(QStringLiteral("legacy.qnt"));
    w.save(path);
    dev.FileName = path;
    dev.PlayCommands();
    QStringList c = dev.callTexts();
    // sector: radial line at 0 (north), arc with chords at 1 and 2 degrees and
    // the last to 2.5, radial line at 2.5
    ASSERT_GE(c.size(), 6);
    EXPECT_TRUE(c[0].startsWith("DrawLine(0, 0, ") && c[0].endsWith(", 1)")) << c[0].toStdString();
    EXPECT_EQ(c[1], "DrawArc(0, 0, 1, 0, 2.5)");
    // 2 radial lines + 3 chords, then 5 grid lines
    EXPECT_EQ(c.filter(QStringLiteral("DrawLine")).size(), 10);
    // grid: x end lowered to 2, three vertical and two horizontal lines
    const QStringList grid = c.mid(c.size() - 5);
    // With a step of 1, the extent 2.5 holds whole steps at 0, 1 and 2, and the horizontal lines
    // stop at 2 so that they do not stick out past the last vertical.
    EXPECT_EQ(grid, (QStringList{"DrawLine(0, 0, 0, 1)", "DrawLine(1, 0, 1, 1)", "DrawLine(2, 0, 2, 1)",
                                 "DrawLine(0, 0, 2, 0)", "DrawLine(0, 1, 2, 1)"}));
}

TEST(QntPlay, StepsOfZeroOrLessDrawNothingInsteadOfLooping)
{
    QTemporaryDir dir;
    QntFixtureWriter w;
    // A step of 0 would never advance and a negative one would move away from the end. 1e-300 is
    // positive but would need about 1e301 steps to reach 10, so a plain test for greater than zero
    // is not enough.
    w.header303()
        .legacyGrid(0, 0, 10, 10, 0, 1)
        .legacyGrid(0, 0, 10, 10, 1, -1)
        .legacyGrid(0, 0, 10, 10, 1e-300, 1)
        .legacyAxis(0, 0, 4, 2, 0, 0, 100, 50, 0, 0, 0, -5);
    TRecordingDevice dev;
    const QString path = dir.filePath(QStringLiteral("zero.qnt"));
    w.save(path);
    dev.FileName = path;
    dev.PlayCommands();
    // the grids draw nothing; the axis draws its four edges without ticks
    EXPECT_EQ(dev.callTexts(), (QStringList{"DrawLine(0, 0, 0, 2)", "DrawLine(4, 0, 4, 2)", "DrawLine(0, 0, 4, 0)",
                                            "DrawLine(0, 2, 4, 2)"}));
}

TEST(QntPlay, PageMacros)
{
    TRecordingDevice dev;
    dev.header.FirstPage = 1;
    struct Case {
        const char* in;
        const char* out;
    };
    // The text is read from left to right and a doubled sign is used up first: in "###p" the first
    // two give "#" and the remaining "#p" gives 3. An unknown letter keeps its sign, while a lone
    // sign at the end is dropped.
    const Case cases[] = {
        {"Page #p of #t", "Page 3 of 5"}, {"#P/#T", "3/5"}, {"##", "#"},      {"#x", "#x"},
        {"ends in #", "ends in "},        {"#", ""},        {"###p", "#3"},   {"", ""},
    };
    // Page arguments count from zero and FirstPage is added to both: 2 + 1 = 3 and 4 + 1 = 5.
    for (const Case& c : cases)
        EXPECT_EQ(dev.ExpandPageMacros(QString::fromLatin1(c.in), 2, 4), QString::fromLatin1(c.out)) << c.in;
    // The total is the number of the last page, not a count of pages: a single page starting at 10
    // gives 10 for both macros.
    dev.header.FirstPage = 10;
    EXPECT_EQ(dev.ExpandPageMacros(QStringLiteral("#p-#t"), 0, 0), QStringLiteral("10-10"));
}
