/*
 * Compiles small logs from designs built in memory and checks which drawing calls the header
 * items, legends and scale bars leave in the compiled log. The first two tests call the macro and
 * label formatters directly; the others use the HeaderCompile fixture. There a test adds items to
 * the list, sets their fields, and then compiles: the design and the data are written to a
 * temporary folder, compiled by CompileDataFile, and the result is played into a recorder that
 * gives each call as text. Items must be complete before the compile, and a test that compiles
 * several designs clears the list in between, which ends the life of the pointers it was given.
 */
#include <gtest/gtest.h>

#include "compiledlog/CorvObject.h"
#include "compiledlog/RecordingDevice.h"
#include "compiler/CompileDataFile.h"
#include "compiler/HeaderHandlers.h"
#include "design/ItemDrawing.h"
#include "design/BarGraphColumns.h"
#include "design/BodyLines.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "foundation/Settings.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

// ---- text macros and scale labels ------------------------------------------------

TEST(HeaderMacros, MacrosAreReplacedInOneLeftToRightScan)
{
    // Formatted with the system locale's short date, as the macro's result is expected to be, so
    // the test holds in any locale.
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    struct Case {
        const char* text;
        QString expected;
    };
    // A doubled # is used up as a pair and prints one #, so in "###X" the first two give "#" and
    // the remaining "#X" gives 10. A single # at the end of the text vanishes, while one before an
    // unknown letter stays with that letter.
    const Case cases[] = {
        {"Well #X/#Y, 100##", QStringLiteral("Well 10/2.5, 100#")},
        {"#x #y #z", QStringLiteral("10 2.5 213.4")},
        {"Printed #D.", QStringLiteral("Printed ") + today + QStringLiteral(".")},
        {"on #d", QStringLiteral("on ") + today},
        {"ends in #", QStringLiteral("ends in ")},
        {"#Q stays", QStringLiteral("#Q stays")},
        {"##X is not a macro", QStringLiteral("#X is not a macro")},
        {"###X", QStringLiteral("#10")},
        {"#", QString()},
        {"", QString()},
        {"no macros", QStringLiteral("no macros")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTextMacros(QString::fromUtf8(c.text), 10, 2.5, 213.4), c.expected) << c.text;
    // Large coordinates keep their digits ("%g" with 15 significant digits).
    EXPECT_EQ(ExpandTextMacros(QStringLiteral("#X"), 452300.5, 0, 0), QStringLiteral("452300.5"));
}

TEST(ScaleLabels, SignFollowsStyleAndAbsoluteAndDecimalsAreKept)
{
    struct Case {
        int style;
        bool absolute;
        int decimals;
        double value;
        const char* expected;
    };
    // Only style 0 heeds the absolute flag: -20 in style 3 keeps its sign even with the flag on.
    // Style 4 drops the sign with or without it. Trailing zeros are kept to the number of
    // decimals, so -12.5 with two gives -12.50.
    const Case cases[] = {
        {0, false, 0, -10, "-10"}, {0, true, 0, -10, "10"},  {0, true, 0, 0, "0"},
        {0, false, 2, -12.5, "-12.50"}, {1, true, 0, 90, "90"}, // absolute only turns depth labels
        {4, false, 1, -20, "20.0"}, {4, true, 1, -20, "20.0"}, {3, true, 0, -20, "-20"},
    };
    for (const Case& c : cases) {
        TldScalebar bar(dsBody);
        bar.style = std::uint8_t(c.style);
        bar.absolute = c.absolute;
        bar.decimals = c.decimals;
        EXPECT_EQ(FormatScaleLabel(bar, c.value), QString::fromLatin1(c.expected))
            << c.style << " " << c.absolute << " " << c.value;
    }
}

// ---- compiled items ------------------------------------------------------------------

namespace {

// Holds the design under construction and the folder for its files. Each test gets a new fixture,
// so the list, the header and the files start empty, but the log settings are global and are set
// again in SetUp.
struct HeaderCompile : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        // The tests rely on a scale of 50 and on signed depth labels, so both are fixed here
        // whatever the loaded settings say.
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
        // Page and band sizes in inches. Header 1 is 2 inches high and footer 1 half an inch, and
        // the items of the tests are placed inside these bands.
        header.pageHeight = 11;
        header.pageWidth = 8.5;
        header.header1Height = 2;
        header.header2Height = 0;
        header.footer1Height = 0.5;
        header.footer2Height = 0;
    }

    // Adds an item of the given type and returns a pointer for setting its fields. The list owns
    // the item, so the pointer is good only until the list is cleared. Without a rectangle, or
    // with an empty one, the item keeps the bounds it was made with.
    template <class T>
    T* add(TDesignSection section, TInchRect r = {})
    {
        auto e = std::make_unique<T>(section);
        T* p = e.get();
        if (r.right > r.left || r.bottom > r.top)
            p->SetBoundsFromRect(TldBase::InchesToPixels(r));
        list.add(std::move(e));
        return p;
    }
    // A text anchored at a point in inches (multiples of 1/96).
    template <class T>
    T* addText(TDesignSection section, double x, double y, const QString& text)
    {
        auto e = std::make_unique<T>(section);
        T* p = e.get();
        p->text = text;
        // The anchor goes through whole pixels, which is why positions should be multiples of 1/96
        // inch: 0.25 inch is pixel 24 and comes back exactly.
        const plat::Rect r = TldBase::InchesToPixels(TInchRect{x, y, x, y});
        p->setAnchorPoint(plat::Point{r.left, r.top});
        list.add(std::move(e));
        return p;
    }
    TldScalebar* addScaleBar(double x)
    {
        TldScalebar* bar = add<TldScalebar>(dsBody);
        bar->setBarX(TldBase::InchesToPixels(TInchRect{x, 0, x, 0}).left);
        return bar;
    }

    // Compiles the data with the design built so far.
    TCompileOutcome compileOutcome(const QByteArray& data)
    {
        // Saves the design as it stands now, writes the data beside it and compiles both. The file
        // names are the same on each call, so a second compile in one test works on the same
        // output path as the first.
        const QString design = dir.filePath("items.ldfx");
        QString error;
        EXPECT_TRUE(SaveDesignDocument(design, BuildDesignDocument(header, list), &error)) << error.toStdString();
        QFile f(dir.filePath("items.dat"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        out = dir.filePath("items.qnt");
        return CompileDataFile(f.fileName(), out, design);
    }
    // The same, and the log played back.
    QStringList compile(const QByteArray& data)
    {
        // A failed compile is recorded but does not stop the helper; the caller then works with
        // whatever the player could load.
        const TCompileOutcome r = compileOutcome(data);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        TRecordingDevice player;
        player.forwardToBase = false;
        player.FileName = out;
        EXPECT_TRUE(player.loadFile());
        player.PlayCommands();
        return player.callTexts();
    }

    // The opening bracket is part of the match, so asking for one call doesn't also return calls
    // whose names merely begin with it, as DrawSectionText would with DrawSectionTextBox.
    static QStringList starting(const QStringList& calls, const QString& op)
    {
        QStringList r;
        for (const QString& c : calls)
            if (c.startsWith(op + QLatin1Char('(')))
                r << c;
        return r;
    }
    // The y of every DrawLine from x1 to x2 (a horizontal tick).
    static std::vector<double> ticks(const QStringList& calls, double x1, double x2)
    {
        std::vector<double> ys;
        for (const QString& c : starting(calls, QStringLiteral("DrawLine"))) {
            // Cuts off "DrawLine(", 9 characters, and the closing bracket, which leaves the four
            // coordinates.
            const QStringList a = c.mid(9, c.size() - 10).split(QStringLiteral(", "));
            // The x values are compared as numbers within 1e-9, the two y values as text, since a
            // horizontal line prints the same y twice. A line drawn from x2 to x1 does not count.
            if (a.size() == 4 && std::fabs(a[0].toDouble() - x1) < 1e-9 && std::fabs(a[2].toDouble() - x2) < 1e-9 &&
                a[1] == a[3])
                ys.push_back(a[1].toDouble());
        }
        return ys;
    }
    // Formats a number as the recorder does, so expected call texts can be built from computed
    // values.
    static QString n(double v) { return TRecordingDevice::num(v); }
    // The arguments of a recorded call as numbers.
    static std::vector<double> numbers(const QString& call)
    {
        // Splits at each comma followed by a space. An argument that is not a number becomes 0 but
        // keeps its place, so positions hold as long as no text argument contains that separator
        // itself.
        std::vector<double> r;
        const qsizetype open = call.indexOf(QLatin1Char('('));
        for (const QString& a : call.mid(open + 1, call.size() - open - 2).split(QStringLiteral(", ")))
            r.push_back(a.toDouble());
        return r;
    }
    // Lists of different lengths are unequal; otherwise each pair may differ by at most 1e-9.
    static bool near(const std::vector<double>& a, const std::vector<double>& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-9)
                return false;
        return true;
    }

    QTemporaryDir dir;
    TXLDFHeader header;
    TBaseList list{true};
    // Path of the compiled log, set by compileOutcome. Tests that render the log or compare its
    // bytes read the file from here.
    QString out;
};

// A log from 0 to -35 with X 10, Y 2.5 and elevation 100, and no column data. The length is not a
// multiple of 10, so major ticks every 10 units end at -30, above the bottom.
const QByteArray kLog35 = "SETUP:\t0\t-35\t10\t2.5\t100\nEND-LOG:\n";

} // namespace

namespace {

// An 8-bit run-length compressed BMP of w x h pixels: bands of four
// colours 250 pixels wide, shifting every 100 rows.
QByteArray Rle8Bmp(int w, int h)
{
    QByteArray rows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += 250) {
            // A run is a count byte and a colour number. The count must fit one byte, hence bands
            // of 250 pixels: a row of 8000 takes 32 runs, 64 bytes and 2 for its end, so 8000 rows
            // come to 528,000 bytes.
            rows.append(char(std::min(250, w - x)));
            rows.append(char((x / 250 + y / 100) % 4));
        }
        // A zero count followed by 0 ends the row; followed by 1, as after the loop, it ends the
        // picture.
        rows.append('\0').append('\0');
    }
    rows.append('\0').append('\1');
    QByteArray b;
    // BMP numbers are stored with the low byte first, so u32 writes its low half before its high
    // half.
    const auto u16 = [&b](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); };
    // The pixel data follow the 14-byte file header, the 40-byte info header and the four palette
    // entries of 4 bytes: offset 70.
    const quint32 offset = 14 + 40 + 4 * 4;
    b.append("BM");
    u32(offset + quint32(rows.size()));
    u32(0);
    u32(offset);
    u32(40);
    u32(quint32(w));
    u32(quint32(h));
    u16(1);
    u16(8);
    u32(1); // RLE8
    u32(quint32(rows.size()));
    u32(2835);
    u32(2835);
    u32(4);
    u32(0);
    for (const quint32 c : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu})
        u32(c);
    return b + rows;
}

} // namespace

// A header picture of 8000 x 8000 pixels held in the design as a compressed
// 8-bit BMP of half a megabyte (a picture well inside the program's limit)
// is kept when the design is read and stored in the compiled log; the
// compile says nothing of resources.
TEST_F(HeaderCompile, ALargeHeaderPictureIsKeptAndCompiled)
{
    // Only a placeholder that makes the saved design contain a picture element; its contents are
    // exchanged for the large picture below.
    QImage small(4, 2, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    add<TldPicture>(dsHeader1, {0.5, 0.25, 1.5, 0.75})->SetPicture(small);
    const QString design = dir.filePath("large.ldfx");
    QString error;
    ASSERT_TRUE(SaveDesignDocument(design, BuildDesignDocument(header, list), &error)) << error.toStdString();
    QFile f(design);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    const QRegularExpression picture(QStringLiteral("(<PICTURE[^>]*>)[^<]*(</PICTURE>)"));
    ASSERT_TRUE(picture.match(text).hasMatch()) << "the design holds no picture element";
    // The groups keep the element's own tags and only the text between them changes. Base64 holds
    // neither a backslash nor an angle bracket, so the inserted data can't be taken for a group
    // reference or break the markup.
    text.replace(picture, QStringLiteral("\\1") + QString::fromLatin1(Rle8Bmp(8000, 8000).toBase64()) +
                              QStringLiteral("\\2"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    QFile data(dir.filePath("large.dat"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write(kLog35);
    data.close();
    out = dir.filePath("large.qnt");
    // Catches the messages shown during the compile, so they can be searched afterwards instead of
    // waiting for an answer.
    test::ScopedRecordingResponder messages;
    const TCompileOutcome r = CompileDataFile(data.fileName(), out, design);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    for (const auto& m : messages.messages)
        EXPECT_FALSE(m.text.contains(QStringLiteral("Resources"))) << m.text.toStdString();
    TRecordingDevice player;
    player.forwardToBase = false;
    player.FileName = out;
    ASSERT_TRUE(player.loadFile());
    player.PlayCommands();
    const QStringList calls = starting(player.callTexts(), QStringLiteral("DrawSectionBitmap"));
    ASSERT_EQ(calls.size(), 1) << "the header picture was left out";
    // Its rows at its own size: 8000 x 8000 pixels of at least 24 bits.
    const QRegularExpression bytes(QStringLiteral("bytes:(\\d+):"));
    const auto m = bytes.match(calls[0]);
    ASSERT_TRUE(m.hasMatch()) << calls[0].toStdString();
    // 8000 x 8000 x 3 is 192,000,000 bytes. A picture that had been scaled down on the way into
    // the log would fall short of this.
    EXPECT_GE(m.captured(1).toLongLong(), 8000LL * 8000 * 3) << calls[0].toStdString();
}

TEST_F(HeaderCompile, DepthScaleBarTicksAndLabels)
{
    struct Case {
        bool absolute;
        QStringList labels;
    };
    const Case cases[] = {{false, {"0", "-10", "-20", "-30"}}, {true, {"0", "10", "20", "30"}}};
    for (const Case& c : cases) {
        // Without this the bar of the previous case would be compiled too, and its ticks and
        // labels would be counted again.
        list.clear();
        TldScalebar* bar = addScaleBar(0.5);
        bar->majTick = 10;
        bar->minTick = 0;
        // Tick ends are hundredths of an inch from the bar, so 0 and 10 on a bar at 0.5 give ticks
        // from 0.5 to 0.6.
        bar->majLeft = 0;
        bar->majRight = 10;
        bar->labelLocation = 1;
        bar->absolute = c.absolute;
        const QStringList calls = compile(kLog35);
        // The bar itself, then a tick every 10 units from the top.
        EXPECT_TRUE(calls.contains(QStringLiteral("DrawLine(0.5, 0, 0.5, -35)")));
        EXPECT_EQ(ticks(calls, 0.5, 0.6), (std::vector<double>{0, -10, -20, -30}));
        const QStringList texts = starting(calls, QStringLiteral("DrawClampedText"));
        ASSERT_EQ(texts.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(texts[i], QStringLiteral("DrawClampedText(0, 0, 0.6, %1, \"%2\", 0)").arg(-10 * i).arg(c.labels[i]));
    }
}

TEST_F(HeaderCompile, ElevationScaleBarLabelsElevations)
{
    TldScalebar* bar = addScaleBar(0.5);
    // Style 1 prints the elevation at the tick, not its depth: 100 at depth 0 and 100 - 10 = 90 at
    // depth -10. The positions of the ticks stay those of the depths.
    bar->style = 1;
    bar->majTick = 10;
    bar->minTick = 0;
    const QStringList calls = compile(kLog35); // elevation 100
    EXPECT_TRUE(calls.contains(QStringLiteral("DrawClampedText(0, 0, 0.6, -10, \"90\", 0)")));
    EXPECT_TRUE(calls.contains(QStringLiteral("DrawClampedText(0, 0, 0.6, 0, \"100\", 0)")));
    EXPECT_EQ(starting(calls, QStringLiteral("DrawClampedText")).size(), 4);
}

TEST_F(HeaderCompile, FeetToMetresLabelsMetresAtFeetSpacing)
{
    TldScalebar* bar = addScaleBar(0.5);
    bar->majTick = 10;
    bar->minTick = 0;
    bar->convert = true;
    bar->index = 1;
    // This log is 100 units long, so that several converted ticks fit. Ten metres are 32.81 feet:
    // the third step lies at -98.43, inside the log, and a fourth at -131.2 would be outside.
    const QStringList calls = compile("SETUP:\t0\t-100\nEND-LOG:\n");
    const std::vector<double> ys = ticks(calls, 0.5, 0.6);
    ASSERT_EQ(ys.size(), 4u); // 0, 32.8, 65.6 and 98.4 feet
    const QStringList texts = starting(calls, QStringLiteral("DrawClampedText"));
    ASSERT_EQ(texts.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The ticks stand at depths in feet while the labels count metres: the second tick is at
        // -32.808 and reads -10.
        EXPECT_NEAR(ys[std::size_t(i)], -10 * i * 3.2808398950131235, 1e-9);
        EXPECT_TRUE(texts[i].endsWith(QStringLiteral(", \"%1\", 0)").arg(-10 * i))) << texts[i].toStdString();
    }
}

TEST_F(HeaderCompile, UnusableConversionFactorsDrawNoTicks)
{
    // A negative factor would walk up the log: the bar alone, no ticks.
    {
        test::ScopedRecordingResponder messages;
        TldScalebar* bar = addScaleBar(0.5);
        bar->setEntityName(QStringLiteral("DEPTH"));
        bar->majTick = 10;
        bar->minTick = 5;
        bar->convert = true;
        // Index 3 takes the factor from value instead of a built-in conversion.
        bar->index = 3;
        bar->value = -2.0;
        const QStringList calls = compile(kLog35);
        EXPECT_TRUE(calls.contains(QStringLiteral("DrawLine(0.5, 0, 0.5, -35)")));
        EXPECT_TRUE(starting(calls, QStringLiteral("DrawClampedText")).isEmpty());
        EXPECT_TRUE(ticks(calls, 0.5, 0.55).empty());
        // A negative factor is no error to the user: the compile succeeds in silence and the bar
        // simply has no ticks.
        EXPECT_TRUE(messages.messages.empty());
    }
    // A custom factor of 0 cannot be inverted: that ends the format pass and
    // the compile fails, leaving the log of the compile before as it was.
    list.clear();
    // The list was cleared, so this is a new bar; the one of the first half no longer exists.
    TldScalebar* bar = addScaleBar(0.5);
    bar->convert = true;
    bar->index = 3;
    bar->value = 0;
    const auto bytes = [](const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Read after the first half's successful compile and before the failing one, which writes to
    // the same path. Equal bytes afterwards show that the failure did not touch the finished log.
    const QByteArray before = bytes(out);
    const TCompileOutcome r = compileOutcome(kLog35);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorCode, 47);
    EXPECT_EQ(bytes(out), before);
}

TEST_F(HeaderCompile, MinorTicksOnlyWriteNoLabelsAndNoFont)
{
    TldScalebar* bar = addScaleBar(1);
    // A major tick of 0 turns major ticks and with them the labels off, and without labels the log
    // needs no font either. The minor ticks run from 0.95 to 1.05, and since 35 is a multiple of 5
    // there is one at the very bottom.
    bar->majTick = 0;
    bar->minTick = 5;
    bar->minLeft = -5;
    bar->minRight = 5;
    const QStringList calls = compile(kLog35);
    EXPECT_EQ(ticks(calls, 0.95, 1.05), (std::vector<double>{0, -5, -10, -15, -20, -25, -30, -35}));
    EXPECT_TRUE(starting(calls, QStringLiteral("DrawClampedText")).isEmpty());
    EXPECT_TRUE(starting(calls, QStringLiteral("SetTextFont")).isEmpty());
}

TEST_F(HeaderCompile, LabelsOnBothSidesFollowTheAngle)
{
    struct Case {
        int angle;
        int orientation, leftAlign, rightAlign;
    };
    // The expected orientation and the alignments left and right of the bar for each angle.
    // Turning the text the other way, from 90 to -90, exchanges the two alignments.
    for (const Case& c : {Case{0, 0, 2, 0}, Case{90, 2, 30, 6}, Case{-90, 1, 6, 30}}) {
        list.clear();
        TldScalebar* bar = addScaleBar(1);
        bar->majTick = 10;
        bar->minTick = 0;
        bar->majLeft = -10;
        bar->majRight = 10;
        bar->labelLocation = 2;
        bar->angle = c.angle;
        bar->adjust = true;
        const QStringList texts = starting(compile(kLog35), QStringLiteral("DrawClampedText"));
        // Four ticks with a label on each side. The labels come in pairs, left before right, so
        // entries 2 and 3 belong to the second tick, at -10.
        ASSERT_EQ(texts.size(), 8) << c.angle;
        EXPECT_EQ(texts[2], QStringLiteral("DrawClampedText(%1, %2, 0.9, -10, \"-10\", 1)").arg(c.orientation).arg(c.leftAlign));
        EXPECT_EQ(texts[3], QStringLiteral("DrawClampedText(%1, %2, 1.1, -10, \"-10\", 1)").arg(c.orientation).arg(c.rightAlign));
    }
}

TEST_F(HeaderCompile, SurveyScaleBarPlacesTicksAlongTheDeviatedHole)
{
    // A hole 30 degrees off the vertical (dips measured from the vertical):
    // each 10 units of vertical depth take 10 / cos 30 of measured depth.
    TldScalebar* bar = addScaleBar(1);
    bar->setEntityName(QStringLiteral("SURVEY"));
    bar->style = 4; // absolute depth
    // Tells the bar that the dips in the data are angles from the vertical, so 30 means a steep
    // hole.
    bar->vertDip = true;
    bar->majTick = 10;
    bar->minTick = 5;
    bar->majRight = 10;
    bar->minRight = 5;
    const QStringList calls =
        compile("SETUP:\t0\t-35\nORIENTATION:\tSURVEY\n0\t45\t30\n-35\t45\t30\nEND-DATA:\nEND-LOG:\n");
    const std::vector<double> ys = ticks(calls, 1, 1.1);
    const QStringList texts = starting(calls, QStringLiteral("DrawClampedText"));
    // Along the hole 10 vertical units take 11.547, so the vertical depth 30 lies at 34.64, just
    // inside the log of 35, and is the last major tick. The labels show 10, 20 and 30 although the
    // ticks stand at measured depths.
    ASSERT_EQ(ys.size(), 4u); // vertical 0, 10, 20, 30 within 35 measured
    ASSERT_EQ(texts.size(), 4);
    const double perUnit = 1 / std::cos(30 * 3.141592653589793 / 180);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ys[std::size_t(i)], -10 * i * perUnit, 0.1) << i;
        EXPECT_TRUE(texts[i].contains(QStringLiteral("\"%1\"").arg(10 * i))) << texts[i].toStdString();
    }
    // Minor ticks only between the major ones: vertical 5, 15 and 25.
    const std::vector<double> minors = ticks(calls, 1, 1.05);
    // Vertical 5, 15 and 25 lie at about 5.77, 17.32 and 28.87; the next, 35, would be at 40.4,
    // below the log. No minor tick is drawn where a major one stands.
    ASSERT_EQ(minors.size(), 3u);
    EXPECT_NEAR(minors[0], -5 * perUnit, 0.5); // within one step of the walk (MINTICK / 10)
}

TEST_F(HeaderCompile, SurveyScaleBarWithoutItsOrientationDataIsPlain)
{
    test::ScopedRecordingResponder messages;
    TldScalebar* bar = addScaleBar(1);
    // Nothing in the data bears this name, so there is no survey to follow: the ticks fall back to
    // every 10 units of depth, and no message is shown.
    bar->setEntityName(QStringLiteral("NOSUCH"));
    bar->style = 3;
    bar->majTick = 10;
    bar->minTick = 0;
    const QStringList calls = compile(kLog35);
    EXPECT_EQ(ticks(calls, 1, 1.1), (std::vector<double>{0, -10, -20, -30}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(HeaderCompile, HeaderItemsBecomeTheirSectionRecords)
{
    // Macros in a static text are expanded during the compile, so the log holds the finished text
    // "Well 10/2.5, 100#".
    addText<TldStaticText>(dsHeader1, 0.5, 0.25, QStringLiteral("Well #X/#Y, 100##"))->font.size = 12;
    auto* line = add<TldLine>(dsHeader1);
    line->SetEndPoints(0.25, 1.5, 8.25, 1.75);
    line->pen = MakePen(1, 0x0000FF, 2);
    auto* open = add<TldRectangle>(dsHeader1, {0.25, 0.125, 4, 1});
    open->setFillBackground(false);
    auto* filled = add<TldRectangle>(dsFooter1, {1, 0.125, 2, 0.25});
    filled->setFillBackground(true);
    filled->setBackground(0x00FF00);
    auto* symbol = add<TldSymbol>(dsHeader1, {5, 0.5, 7, 1.5});
    symbol->index = 3;
    symbol->setForeground(0x0000FF);
    auto* pattern = add<TldPattern>(dsHeader1, {7, 0.25, 8, 1});
    pattern->index = 2;
    pattern->density = 2;
    QImage core(4, 2, QImage::Format_RGB32);
    core.fill(Qt::darkGreen);
    add<TldPicture>(dsReport, {0.5, 0.25, 1.5, 0.75})->SetPicture(core);
    const QStringList calls = compile(kLog35);

    EXPECT_TRUE(calls.contains(QStringLiteral("SetTextFont(\"Arial\", 12, 0, 0)")));
    const QStringList texts = starting(calls, QStringLiteral("DrawSectionStaticText"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("DrawSectionStaticText(0, 12, 0.5, 0.25, 0, 0, ")));
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral(", \"Well 10/2.5, 100#\", 1)"))) << texts[0].toStdString();
    // The line: its pen, then one section line between its end points.
    const int lineAt = calls.indexOf(QStringLiteral("DrawSectionLine(1, 0.25, 1.5, 8.25, 1.75)"));
    // The three calls before the line are read below, so the line must exist and have at least
    // three calls ahead of it; a missing line would give -1.
    ASSERT_GE(lineAt, 3);
    EXPECT_EQ(calls[lineAt - 3], QStringLiteral("SetPenStyle(1)"));
    EXPECT_EQ(calls[lineAt - 2], QStringLiteral("SetDrawColor(255)"));
    EXPECT_EQ(calls[lineAt - 1], QStringLiteral("SetPenWidth(2)"));
    // An open rectangle: four edges and no fill.
    for (const char* edge : {"DrawSectionLine(1, 0.25, 0.125, 4, 0.125)", "DrawSectionLine(1, 4, 0.125, 4, 1)",
                             "DrawSectionLine(1, 4, 1, 0.25, 1)", "DrawSectionLine(1, 0.25, 1, 0.25, 0.125)"})
        EXPECT_TRUE(calls.contains(QString::fromLatin1(edge))) << edge;
    const QStringList fills = starting(calls, QStringLiteral("FillSectionRect"));
    ASSERT_EQ(fills.size(), 1);
    // The section number comes after the colour: 65280 is 0x00FF00 and 3 is the first footer. The
    // single fill also proves that the open rectangle in the header was not filled.
    EXPECT_EQ(fills[0], QStringLiteral("FillSectionRect(65280, 3, 1, 0.125, 2, 0.25)"));
    // The symbol centred in its 2 x 1 inch box, framed in its colour.
    // The symbol in its colour, centred in its 2 x 1 inch box, then its frame.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const QString& c : starting(calls, QStringLiteral("DrawSectionLine"))) {
        // "DrawSectionLine(" is 16 characters; with the closing bracket, 17 are cut away.
        const QStringList a = c.mid(16, c.size() - 17).split(QStringLiteral(", "));
        const double ax = a[1].toDouble(), ay = a[2].toDouble(), bx = a[3].toDouble(), by = a[4].toDouble();
        // Strictly inside the box, so the four frame lines, whose ends lie on its edges, are left
        // out. What remains are the symbol's own strokes, and the loop gathers their extent.
        if (a[0] == "1" && ax > 5 && ax < 7 && bx > 5 && bx < 7 && ay > 0.5 && ay < 1.5 && by > 0.5 && by < 1.5) {
            x0 = std::min({x0, ax, bx});
            x1 = std::max({x1, ax, bx});
            y0 = std::min({y0, ay, by});
            y1 = std::max({y1, ay, by});
        }
    }
    ASSERT_LT(x0, x1);
    // The box runs from 5 to 7 and from 0.5 to 1.5, so its centre is at 6, 1. The symbol must also
    // fit the shorter side, 1 inch, and not be stretched to the box's width.
    EXPECT_NEAR((x0 + x1) / 2, 6, 1e-9);
    EXPECT_NEAR((y0 + y1) / 2, 1, 1e-9);
    EXPECT_LE(y1 - y0, 1.0);
    EXPECT_TRUE(calls.contains(QStringLiteral("DrawSectionLine(1, 5, 0.5, 7, 0.5)")));
    // The picture in its rectangle of the report band.
    const QStringList pictures = starting(calls, QStringLiteral("DrawSectionBitmap"));
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(pictures[0].startsWith(QStringLiteral("DrawSectionBitmap(5, ")));
    EXPECT_TRUE(pictures[0].endsWith(QStringLiteral(", 0.5, 0.25, 1.5, 0.75)"))) << pictures[0].toStdString();
    // The pattern with its density times the compile's pattern density.
    const QStringList patterns = starting(calls, QStringLiteral("FillSectionPatternColored"));
    ASSERT_EQ(patterns.size(), 1);
    // Rounded to single precision as the log's value is, otherwise the printed digits would
    // differ.
    const double density = 2 * float(gLogSettings.CompilePatternDensity);
    EXPECT_TRUE(patterns[0].startsWith(QStringLiteral("FillSectionPatternColored(2, 1, 7, 0.25, 8, 1, %1, %1, ")
                                           .arg(n(double(float(density))))))
        << patterns[0].toStdString();
}

TEST_F(HeaderCompile, EditTextsAndNotesComeFromTheData)
{
    addText<TldEditText>(dsHeader1, 1, 0.5, QString())->setEntityName(QStringLiteral("borehole"));
    // No entry in the data matches, and such an edit text leaves no call at all, which the count
    // of one text below confirms.
    addText<TldEditText>(dsHeader1, 1, 0.75, QString())->setEntityName(QStringLiteral("NOT IN DATA"));
    auto* note = add<TldEditNote>(dsHeader1, {4, 0.25, 8, 1.5});
    note->setEntityName(QStringLiteral("Driller"));
    // Option 8 asks for the outline and 16 for the fill. In the recorded boxes they are the two
    // flags after the rectangle: 1, 1 for this note, 1, 0 for the framed one and 0, 1 for the
    // static one.
    note->options = 8 | 16;
    note->setForeground(0x0000FF);
    note->setBackground(0xC0C0C0);
    note->textAlign = 1;
    note->margins = TInchRect{0.25, 0.125, 0.25, 0.125};
    auto* quiet = add<TldEditNote>(dsHeader1, {4, 1.5, 8, 2});
    quiet->setEntityName(QStringLiteral("NOBODY"));
    quiet->options = 0;
    auto* framed = add<TldEditNote>(dsHeader1, {0.5, 1.5, 3, 2});
    framed->setEntityName(QStringLiteral("NOBODY"));
    framed->options = 8;
    auto* fixedNote = add<TldStaticNote>(dsFooter1, {0.5, 0, 3, 0.5});
    fixedNote->text = QStringLiteral("Easting #X");
    fixedNote->options = 16;
    // The caret ends the note and is not part of it. The #X in the edit text is there to show that
    // texts from the data are not searched for macros, while the static note's #X becomes 10.
    const QStringList calls = compile("SETUP:\t0\t-35\t10\t2.5\t100\n"
                                      "EDIT-TEXT:\tBOREHOLE\nBH-7 #X\n"
                                      "NOTE-TEXT:\tDRILLER\nTwo lines\nof notes^\n"
                                      "END-LOG:\n");
    // The edit text is found whatever its letter case, and drawn as it is.
    const QStringList texts = starting(calls, QStringLiteral("DrawSectionStaticText"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral(", 1, 0.5, 0, 0, ")) && texts[0].endsWith(QStringLiteral("\"BH-7 #X\", 1)")))
        << texts[0].toStdString();
    const QStringList boxes = starting(calls, QStringLiteral("DrawSectionTextBox"));
    // The static note, the matched note and the framed one. The quiet note has neither text nor
    // outline, so it leaves no box when the data hold notes for other names.
    ASSERT_EQ(boxes.size(), 3) << boxes.join('\n').toStdString();
    // The static note comes first (format pass) and expands its macros.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("DrawSectionTextBox(3, 0, 0.5, 0, 3, 0.5, 0, 1, ")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("\"Easting 10\"")));
    // The note of the data, its line breaks restored, in its outlined and
    // filled box with its margins.
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("DrawSectionTextBox(1, 1, 4, 0.25, 8, 1.5, 1, 1, 12632256, 19, ")));
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("\"Two lines\r\nof notes\""))) << boxes[1].toStdString();
    EXPECT_TRUE(boxes[1].endsWith(QStringLiteral(", 0.25, 0.125, 0.25, 0.125)")));
    // No match: only the note with an outline shows its (empty) box.
    EXPECT_TRUE(boxes[2].startsWith(QStringLiteral("DrawSectionTextBox(1, 0, 0.5, 1.5, 3, 2, 1, 0, ")));
    EXPECT_TRUE(boxes[2].contains(QStringLiteral(", 0, \"\", ")));
}

TEST_F(HeaderCompile, NotesWithoutAnyNoteDataStillDrawTheirBoxes)
{
    auto* quiet = add<TldEditNote>(dsHeader1, {4, 1.5, 8, 2});
    quiet->setEntityName(QStringLiteral("NOBODY"));
    // The same note as the quiet one above, which draws nothing there. Here the data hold no notes
    // at all, and then even a note without outline or fill leaves its empty box.
    quiet->options = 0;
    const QStringList boxes = starting(compile(kLog35), QStringLiteral("DrawSectionTextBox"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("DrawSectionTextBox(1, 0, 4, 1.5, 8, 2, 0, 0, ")));
}

// A note's font size and margins are held to what a page can draw, as the
// designer draws it: a size of -2e9 or margins of 1e300 reach the log as
// drawable values (the design keeps its own), and the compile succeeds.
TEST_F(HeaderCompile, NoteSizesAndMarginsReachTheLogDrawable)
{
    // Sizes are held between minus and plus kMaxDrawablePoints and margins between -1000 and 1000,
    // with the sign kept. The last row lies within both limits and must pass unchanged.
    const struct {
        int size;
        double margin;
        int wantSize;
        double wantMargin;
    } cases[] = {
        {-2000000000, 0.05, -kMaxDrawablePoints, 0.05},
        {2000000000, 0.05, kMaxDrawablePoints, 0.05},
        {12, 1e300, 12, 1000},
        {12, -1e300, 12, -1000},
        {1000, 1000, 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        list.clear();
        auto* note = add<TldStaticNote>(dsHeader1, {4, 0.25, 8, 1.5});
        // Has no comma, so splitting the recorded call at its commas gives one entry for each
        // argument.
        note->text = QStringLiteral("Argile grise");
        note->font.size = c.size;
        note->margins = TInchRect{c.margin, c.margin, c.margin, c.margin};
        const QStringList calls = compile(kLog35);
        const QStringList boxes = starting(calls, QStringLiteral("DrawSectionTextBox"));
        ASSERT_EQ(boxes.size(), 1);
        const std::vector<double> v = numbers(boxes[0]);
        // Sixteen arguments, with the font size at index 11 and the four margins at 12 to 15; the
        // count guards these positions.
        ASSERT_EQ(v.size(), 16u) << boxes[0].toStdString();
        EXPECT_EQ(v[11], c.wantSize) << boxes[0].toStdString();
        for (int k = 12; k < 16; ++k)
            EXPECT_EQ(v[std::size_t(k)], c.wantMargin) << boxes[0].toStdString();
        // The font call that goes with the box must be held to the same size, not only the box
        // itself.
        for (const QString& font : starting(calls, QStringLiteral("SetTextFont")))
            EXPECT_LE(std::abs(numbers(font)[1]), kMaxDrawablePoints) << font.toStdString();
    }
}

TEST_F(HeaderCompile, LegendNamesItsColumnAndShowsASample)
{
    auto* curve = add<TldCurve>(dsBody, {2, 0, 3.5, 1});
    curve->setEntityName(QStringLiteral("GAMMA"));
    curve->leftValue = 0;
    curve->rightValue = 150;
    curve->style = 1; // line and markers
    curve->symbolKind = 2;
    curve->symbolSize = 10;
    curve->pen = MakePen(0, 0x00FF00, 1);
    auto* legend = add<TldLegend>(dsHeader1, {2, 1, 3.5, 1.75});
    // Written in small letters while the curve is GAMMA: a legend finds its column whatever the
    // letter case.
    legend->setEntityName(QStringLiteral("gamma"));
    legend->text1 = QStringLiteral("Gamma");
    legend->text2 = QStringLiteral("API");
    legend->decimals = 1;
    legend->border = true;
    auto* orphan = add<TldLegend>(dsHeader1, {4, 1, 5.5, 1.75});
    orphan->setEntityName(QStringLiteral("NOSUCH"));
    orphan->text1 = QStringLiteral("Lost");
    orphan->text2 = QString();
    const QStringList calls = compile(kLog35);

    const QStringList boxes = starting(calls, QStringLiteral("DrawSectionTextBox"));
    // Four boxes for the matched legend, its two texts and its two scale ends, and one for the
    // unmatched one, whose second text is empty and which has no scale to show.
    ASSERT_EQ(boxes.size(), 5) << boxes.join('\n').toStdString();
    // The legend is 0.75 inch high; less an inset of 1/24 at top and bottom, it is shared by three
    // rows of 0.2222 inch: the name, the unit with the scale ends, and the sample.
    const double inset = 1.0 / 24, top = 1 + inset, row = (0.75 - 2 * inset) / 3;
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("DrawSectionTextBox(1, 257, 2, %1, 3.5, %2, 0, 0, ").arg(n(top), n(1.75 - inset))));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("\"Gamma\"")));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("DrawSectionTextBox(1, 257, 2, %1, ").arg(n(top + row))));
    EXPECT_TRUE(boxes[2].contains(QStringLiteral("\"0.0\"")) && boxes[2].startsWith(QStringLiteral("DrawSectionTextBox(1, 256, ")));
    EXPECT_TRUE(boxes[2].endsWith(QStringLiteral(", %1, 0, 0, 0)").arg(n(inset))));
    EXPECT_TRUE(boxes[3].contains(QStringLiteral("\"150.0\"")) && boxes[3].startsWith(QStringLiteral("DrawSectionTextBox(1, 258, ")));
    EXPECT_TRUE(boxes[3].endsWith(QStringLiteral(", 0, 0, %1, 0)").arg(n(inset))));
    // The unmatched legend: its frame and its first text only.
    EXPECT_TRUE(boxes[4].contains(QStringLiteral("\"Lost\"")));
    EXPECT_TRUE(calls.contains(QStringLiteral("DrawSectionLine(1, 4, 1, 5.5, 1)")));
    // Sample row: the curve's line and three markers across the third row.
    const double y = top + 2 * row + inset + 1.0 / 12;
    // The sample runs between the insets, from 2.0417 to 3.4583, at y 1.6111. The markers stand at
    // both ends and in the middle, at 2.75.
    const double left = 2 + inset, right = 3.5 - inset;
    bool sampleLine = false;
    for (const QString& c : starting(calls, QStringLiteral("DrawSectionLine"))) {
        const std::vector<double> a = numbers(c);
        sampleLine |= a.size() == 5 && near(a, {1, left, y, right, y});
    }
    EXPECT_TRUE(sampleLine);
    const QStringList markers = starting(calls, QStringLiteral("DrawSectionMarker"));
    ASSERT_EQ(markers.size(), 3);
    // The symbol size is relative to the curve's column: 1.5 inches times 10 / 200 gives markers
    // of 0.075 inch.
    const double size = 1.5 * 10 / 200.0; // column width times SIZE / 200
    EXPECT_TRUE(near(numbers(markers[0]), {1, 2, left, y, size, 0}));
    EXPECT_TRUE(near(numbers(markers[1]), {1, 2, 2.75, y, size, 0}));
    EXPECT_TRUE(near(numbers(markers[2]), {1, 2, right, y, size, 0}));
}

TEST_F(HeaderCompile, LegendOfAnAutomaticCurveTakesTheDataRange)
{
    auto* curve = add<TldCurve>(dsBody, {2, 0, 3.5, 1});
    curve->setEntityName(QStringLiteral("GAMMA"));
    // In this mode the curve's scale comes from its data, not from leftValue and rightValue. The
    // data run from 12 to 80, and the legend must show the rounded ends 10 and 100.
    curve->scaleMode = 1;
    auto* legend = add<TldLegend>(dsHeader1, {2, 1, 3.5, 1.75});
    legend->setEntityName(QStringLiteral("GAMMA"));
    legend->decimals = 0;
    legend->graphic = false;
    const QStringList boxes =
        starting(compile("SETUP:\t0\t-35\nCURVE:\tGAMMA\n0\t12\n-20\t80\nEND-DATA:\nEND-LOG:\n"),
                 QStringLiteral("DrawSectionTextBox"));
    // Takes what stands between the first pair of quotes in each call, which is the box's text.
    QStringList values;
    for (const QString& b : boxes)
        values << b.section(QLatin1Char('"'), 1, 1);
    EXPECT_TRUE(values.contains(QStringLiteral("10")) && values.contains(QStringLiteral("100")))
        << values.join(' ').toStdString();
}

TEST_F(HeaderCompile, BarGraphLegendRampIsOutlinedWithSectionLines)
{
    auto* bar = add<TldHistogram>(dsBody, {2, 0, 3.5, 1});
    bar->setEntityName(QStringLiteral("RECOVERY"));
    // With colours by value, the legend's sample is a colour ramp. Its outline has to be drawn
    // with section lines, so that it is placed within the header band like the rest of the legend.
    bar->valueColor = true;
    auto* hatched = add<TldHistogram>(dsBody, {4, 0, 5.5, 1});
    hatched->setEntityName(QStringLiteral("RQD"));
    // Brush style 4 in 0x00FFFF is expected back in the hatch call as 4, 65535, while the pen
    // colour set ahead of it is the bar's own, 255.
    hatched->barBrush = TBrushSpec{4, 0x00FFFF};
    hatched->barPen = MakePen(0, 0x0000FF, 0);
    add<TldLegend>(dsHeader1, {2, 1, 3.5, 1.75})->setEntityName(QStringLiteral("RECOVERY"));
    add<TldLegend>(dsHeader1, {4, 1, 5.5, 1.75})->setEntityName(QStringLiteral("RQD"));
    const QStringList calls = compile(kLog35);
    EXPECT_EQ(starting(calls, QStringLiteral("FillSectionColorRamp")).size(), 1);
    EXPECT_TRUE(starting(calls, QStringLiteral("DrawRectOutline")).isEmpty());
    // A hatched bar graph: the pen in the bar's pen colour, the hatch in its
    // brush style and colour.
    const QStringList hatches = starting(calls, QStringLiteral("FillSectionHatch"));
    ASSERT_EQ(hatches.size(), 1);
    EXPECT_TRUE(hatches[0].startsWith(QStringLiteral("FillSectionHatch(1, 4, 65535, 1, "))) << hatches[0].toStdString();
    const int at = calls.indexOf(hatches[0]);
    EXPECT_EQ(calls[at - 3], QStringLiteral("SetDrawColor(255)"));
}

TEST_F(HeaderCompile, PageWithHeaderItemsAndScaleBarRenders)
{
    addText<TldStaticText>(dsHeader1, 0.5, 0.25, QStringLiteral("BOREHOLE #X / #Y"))->font.size = 16;
    add<TldRectangle>(dsHeader1, {0.25, 0.125, 8.25, 1.875});
    addText<TldEditText>(dsHeader1, 0.5, 0.75, QString())->setEntityName(QStringLiteral("BOREHOLE"));
    auto* note = add<TldEditNote>(dsHeader1, {4.5, 0.25, 8, 1.25});
    note->setEntityName(QStringLiteral("DRILLER"));
    note->options = 8 | 16;
    note->setBackground(0xE0FFFF);
    auto* symbol = add<TldSymbol>(dsHeader1, {0.5, 1.125, 1, 1.625});
    symbol->index = 1;
    auto* pattern = add<TldPattern>(dsHeader1, {1.25, 1.125, 2.25, 1.625});
    pattern->index = 2;
    auto* curve = add<TldCurve>(dsBody, {2, 0, 3.5, 1});
    curve->setEntityName(QStringLiteral("GAMMA"));
    curve->style = 1;
    auto* legend = add<TldLegend>(dsHeader1, {2.5, 1.125, 4, 1.75});
    legend->setEntityName(QStringLiteral("GAMMA"));
    legend->text1 = QStringLiteral("Gamma ray");
    legend->text2 = QStringLiteral("API");
    TldScalebar* bar = addScaleBar(1);
    bar->majTick = 10;
    bar->minTick = 2;
    bar->labelLocation = 0;
    bar->majLeft = -10;
    bar->minLeft = -5;
    bar->majRight = 0;
    bar->minRight = 0;
    // The returned calls are not needed here. The compile is run for the file it leaves at the
    // output path, which is then rendered as a user would see it.
    compile("SETUP:\t0\t-100\t452300.5\t6712840.25\t213.4\n"
            "EDIT-TEXT:\tBOREHOLE\nBH-7\n"
            "NOTE-TEXT:\tDRILLER\nDrilled by A. Driller/*Rotary, 150 mm^\n"
            "CURVE:\tGAMMA\n0\t10\n-50\t80\n-100\t40\nEND-DATA:\nEND-LOG:\n");
    corv_object r;
    r.FileName = out;
    // The first page at 96 pixels per inch, so the pixel areas checked below are inches times 96.
    const QImage page = r.RenderPage(0, 96, false);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(r.LastError().isEmpty()) << r.LastError().toStdString();
    // With this environment variable naming a folder, the page is saved there to be looked at. It
    // has no effect on the result of the test.
    const QByteArray keep = qgetenv("CORVANE_RENDER_OUT");
    if (!keep.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(keep));
        page.save(QString::fromLocal8Bit(keep) + QStringLiteral("/header-items.png"));
    }
    // Something dark is drawn inside the header rectangle and beside the bar.
    auto darkIn = [&](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(page.pixel(x, y)) < 100)
                    return true;
        return false;
    };
    // Starts at 0.5 and 0.25 inch, where the title is anchored, and stays clear of the frame at
    // pixel 24 and of the edit text at pixel 72, so only the title can darken it.
    EXPECT_TRUE(darkIn(QRect(48, 24, 300, 24)));   // the title
    // Ends at pixel 95, just left of the bar at 1 inch, and begins below the header band, which
    // ends at pixel 192. The bar's own line therefore can't pass for a label.
    EXPECT_TRUE(darkIn(QRect(60, 300, 36, 400)));  // scale labels left of the bar
}

TEST_F(HeaderCompile, CrossPlotLegendMatchesEitherCurve)
{
    auto* cross = add<TldCrossFill>(dsBody, {2, 0, 3.5, 1});
    cross->curve1.name = QStringLiteral("NEUTRON");
    cross->curve1.leftValue = 0.45;
    cross->curve1.rightValue = -0.15;
    cross->curve2.name = QStringLiteral("DENSITY");
    cross->curve2.leftValue = 1.95;
    cross->curve2.rightValue = 2.95;
    cross->curve2.line = true;
    cross->curve2.pen = MakePen(2, 0x0000FF, 1);
    auto* legend = add<TldLegend>(dsHeader1, {2, 1, 3.5, 1.75});
    legend->setEntityName(QStringLiteral("Density"));
    legend->decimals = 2;
    // With both texts empty, the only text boxes left are the two scale ends, so the list of
    // values can be compared as a whole.
    legend->text1.clear();
    legend->text2.clear();
    legend->border = false;
    legend->setFillBackground(true);
    legend->setBackground(0x00FFFF);
    const QStringList calls = compile(kLog35);
    QStringList values;
    for (const QString& b : starting(calls, QStringLiteral("DrawSectionTextBox")))
        values << b.section(QLatin1Char('"'), 1, 1);
    // The name "Density" matches the second curve, so its 1.95 and 2.95 must appear and not the
    // first curve's 0.45 and -0.15.
    EXPECT_EQ(values, (QStringList{"1.95", "2.95"})) << values.join(' ').toStdString();
    // Without a border, the filled box with a pen of its own colour.
    EXPECT_EQ(starting(calls, QStringLiteral("FillSectionRect")),
              QStringList{QStringLiteral("FillSectionRect(65535, 1, 2, 1, 3.5, 1.75)")});
    // The sample: the matching curve's line across the middle of the third row.
    const double inset = 1.0 / 24, row = (0.75 - 2 * inset) / 3;
    // The third row less an inset at each side runs from 1.5278 to 1.6667, which puts the sample
    // line at y 1.5972.
    const double top = 1 + inset + 2 * row + inset, bottom = 1.75 - 2 * inset;
    // The line is searched by its start at 2.0417, the legend's left edge plus the inset. The
    // pattern has to match the whole call text, hence the .* at its end.
    const int at = calls.indexOf(QRegularExpression(QStringLiteral("DrawSectionLine\\(1, 2\\.04.*")));
    ASSERT_GE(at, 3);
    EXPECT_EQ(calls[at - 3], QStringLiteral("SetPenStyle(2)"));
    EXPECT_TRUE(near(numbers(calls[at]), {1, 2 + inset, (top + bottom) / 2, 3.5 - inset, (top + bottom) / 2}))
        << calls[at].toStdString();
}
