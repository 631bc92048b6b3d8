// Utility routines and the legend text fields.
#include "pagelayout/QWTextFields.h"
#include "pagelayout/QWTricks.h"
#include "platform/UserLocale.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace qw;

// Pins down the utility routines by fixed inputs and results: angles, axis intervals, number text,
// tab and slash fields, and custom colours. Many of them return results through reference
// parameters, so the variables are declared first and read after the call. The cutting and cursor
// routines also move their source forward, so the order of successive calls matters.
TEST(Tricks, Angles)
{
    // A whole turn is given as 360, not 0: 720 comes down to 360, and 360 itself stays.
    for (auto [in, out] : {std::pair{-30.0, 330.0}, {720.0, 360.0}, {360.0, 360.0}}) {
        double a = in;
        NormalizeAngle360(a);
        EXPECT_DOUBLE_EQ(a, out);
    }
    // Bearings run clockwise from north with y pointing up, so (-1, 1) is north-west, 315. The
    // zero vector has no direction and gives 0.
    EXPECT_NEAR(Bearing(-1, 1), 315, 1e-9);
    EXPECT_DOUBLE_EQ(Bearing(0, -1), 180);
    EXPECT_DOUBLE_EQ(Bearing(0, 0), 0);
    EXPECT_DOUBLE_EQ(Bearing(5, 0), 90);
    double x = 0, y = 0;
    PolarToXY(x, y, 10, 20, 90, 5); // east of the centre
    EXPECT_NEAR(x, 15, 1e-9);
    EXPECT_NEAR(y, 20, 1e-9);
    double X = 0, Y = 0;
    // The result is the foot of the perpendicular from the last point to the line: (3, 4) falls on
    // the vertical line at (0, 4).
    EXPECT_TRUE(LineIntersection(X, Y, 0, 0, 0, 10, 3, 4));
    EXPECT_DOUBLE_EQ(X, 0);
    EXPECT_DOUBLE_EQ(Y, 4);
    // The foot would be (12, 0), beyond the end at (10, 0), so the call reports false.
    EXPECT_FALSE(LineIntersection(X, Y, 0, 0, 10, 0, 12, 4));
    EXPECT_TRUE(LineIntersection(X, Y, 0, 0, 10, 10, 0, 10));
    EXPECT_NEAR(X, 5, 1e-3);
}

TEST(Tricks, Intervals)
{
    double minor = 0, major = 0;
    NiceIntervals(1, minor, major, 0, 60000);
    EXPECT_EQ(minor, 100000);
    EXPECT_EQ(major, 500000);
    // The ratio of major to minor depends on the first argument: 5 for 1 above, but 4 for 2 here.
    NiceIntervals(2, minor, major, 0, 60000);
    EXPECT_EQ(minor, 50000);
    EXPECT_EQ(major, 200000);
    NiceIntervals(1, minor, major, 0, 3);
    EXPECT_EQ(minor, 5);
    EXPECT_EQ(major, 25);
    NiceIntervals(1, minor, major, 0, 0.00005);
    EXPECT_DOUBLE_EQ(minor, 0.00005);
    EXPECT_DOUBLE_EQ(major, 0.00025);
    // An empty span gives 6 decimals; otherwise the number falls as the span grows.
    EXPECT_EQ(DecimalsForSpan(0, 0), 6);
    EXPECT_EQ(DecimalsForSpan(0, 5000), 0);
    EXPECT_EQ(DecimalsForSpan(0, 500), 1);
    EXPECT_EQ(DecimalsForSpan(0, 5), 3);
}

TEST(Tricks, NumberText)
{
    // The locale is shared state, here with a decimal comma and a dot between thousands. It has to
    // be reset at the end, or later tests would format with it.
    plat::UserLocale::set(plat::UserLocale{QLatin1Char(','), QLatin1Char('.')});
    QString t;
    FormatNumber(2, t, 2);
    EXPECT_EQ(t, QStringLiteral("2,0"));
    FormatNumber(2, t, 1234567.126);
    EXPECT_EQ(t, QStringLiteral("1.234.567,13"));
    FormatNumber(19, t, 12345.678);
    EXPECT_EQ(t, QStringLiteral("1,234568E+004"));
    FormatNumber(0, t, -1234);
    EXPECT_EQ(t, QStringLiteral("-1.234"));
    EXPECT_EQ(TextToIntDef(QStringLiteral(" 1.234 567 "), 0), 1234567);
    EXPECT_EQ(TextToIntDef(QString(), 9), 9);
    EXPECT_EQ(IntToThousands(1234567), QStringLiteral("1.234.567"));
    // Negative values come back without grouping here, whereas FormatNumber above groups -1234.
    EXPECT_EQ(IntToThousands(-1234567), QStringLiteral("-1234567"));
    double v = 0;
    // Typed numbers group no digits: a lone ',' or '.' is the decimal point.
    EXPECT_FALSE(TryTextToFloat(QStringLiteral("1.234,5"), v));
    EXPECT_TRUE(TryTextToFloat(QStringLiteral("1234,5"), v));
    EXPECT_DOUBLE_EQ(v, 1234.5);
    EXPECT_FALSE(TryTextToFloat(QStringLiteral("x"), v));
    // A failed conversion overwrites v with kFloatFailure, so the 1234.5 from the previous call
    // does not survive.
    EXPECT_EQ(v, kFloatFailure);
    plat::UserLocale::reset();
}

TEST(Tricks, TabFieldsOfATextFile)
{
    TTextFileCursor file(QByteArray("a\tb\r\nlast"));
    QString f;
    bool eol = false, eof = false;
    ReadTabField(file, f, eol, eof);
    EXPECT_EQ(f, QStringLiteral("a"));
    EXPECT_FALSE(eol);
    ReadTabField(file, f, eol, eof);
    EXPECT_EQ(f, QStringLiteral("b"));
    // The CR LF pair counts as one line end, reported together with the field before it.
    EXPECT_TRUE(eol);
    EXPECT_FALSE(eof);
    ReadTabField(file, f, eol, eof);
    EXPECT_EQ(f, QStringLiteral("las")); // the last character is not added
    EXPECT_TRUE(eof);

    TTextFileCursor lines(QByteArray("one\r\ntwo"));
    bool atEnd = false;
    SkipToNextLine(lines, atEnd);
    EXPECT_FALSE(atEnd);
    SkipToNextLine(lines, atEnd);
    // The call that reaches the end still reports false, as it did skip a line; only the next
    // call, with nothing left, sets atEnd.
    EXPECT_FALSE(atEnd);
    EXPECT_TRUE(lines.AtEnd());
    SkipToNextLine(lines, atEnd);
    EXPECT_TRUE(atEnd);
}

TEST(Tricks, SlashAndTabFields)
{
    QString t = QStringLiteral(" 12 / 7/x");
    EXPECT_EQ(CutSlashField(t), QStringLiteral("12"));
    // The cut field is trimmed but the remainder is not: it keeps its leading space.
    EXPECT_EQ(t, QStringLiteral(" 7/x"));
    EXPECT_EQ(CountSlashes(QStringLiteral("a/b/c")), 2);
    QString line = QStringLiteral("one\ttwo\tthree");
    EXPECT_EQ(CountTabFields(line), 3);
    EXPECT_EQ(CountTabFields(QString()), 0);
    EXPECT_EQ(CutTabField(line), QStringLiteral("one"));
    QString last = QStringLiteral(" tail ");
    // A text without a tab is returned whole, spaces included, and the source is left empty.
    EXPECT_EQ(CutTabField(last), QStringLiteral(" tail "));
    EXPECT_TRUE(last.isEmpty());
    int a = 0, b = 0;
    EXPECT_TRUE(ParseSlashPair(QStringLiteral("3/4"), a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_FALSE(ParseSlashPair(QStringLiteral("3/x"), a, b));
    a = b = 99;
    EXPECT_FALSE(ParseSlashPair(QStringLiteral("34"), a, b));
    // Without a slash neither output is touched, so both keep their 99.
    EXPECT_EQ(a, 99);
}

TEST(Tricks, CustomColoursAndVersion)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("CustColor.Txt"));
    TCustomColors c;
    c.fill(0xFFFFFF);
    c[0] = 0x0000FF;
    c[15] = 0x123456;
    ASSERT_TRUE(WriteCustomColors(file, c));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The slots are lettered in order, c[0] as ColorA to c[15] as ColorP, each with six lower-case
    // hex digits.
    EXPECT_TRUE(text.startsWith("ColorA=0000ff\r\n"));
    EXPECT_TRUE(text.contains("ColorP=123456"));
    EXPECT_EQ(ReadCustomColors(file), c);
    EXPECT_EQ(DateToVersionText(QDate(2026, 3, 7)), QStringLiteral("2026.3.7"));
    const auto pen = MakePlotPen(0x00FF0000, 2, 1);
    EXPECT_EQ(pen[0], 1);
    EXPECT_EQ(pen[1], 2);
    EXPECT_EQ(pen[7], 0xFF);
}
