#include <gtest/gtest.h>

#include "platform/Bytes.h"
#include "platform/Numeric.h"
#include "platform/PlainDecimal.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

using namespace plat;

TEST(Numeric, RoundingRules)
{
    struct Case { double v; int even; int away; int trunc; };
    const Case cases[] = {
        {0.5, 0, 1, 0}, {1.5, 2, 2, 1}, {2.5, 2, 3, 2}, {-0.5, 0, -1, 0}, {-1.5, -2, -2, -1}, {-2.7, -3, -3, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.v), c.even) << c.v;
        EXPECT_EQ(RoundHalfAway(c.v), c.away) << c.v;
        EXPECT_EQ(Trunc(c.v), c.trunc) << c.v;
    }
    EXPECT_THROW(RoundHalfEven(3e9), RangeError);
    EXPECT_THROW(Trunc(std::nan("")), RangeError);
    EXPECT_EQ(MulDiv(3, 5, 2), 8);   // 7.5 away from zero
    EXPECT_EQ(MulDiv(-3, 5, 2), -8);
    EXPECT_EQ(MulDiv(1 << 30, 8, 16), 1 << 29); // 64-bit product
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

TEST(Numeric, NumberTexts)
{
    EXPECT_EQ(FloatToText(1.5), "1.5");
    EXPECT_EQ(FloatToText(10), "10");
    EXPECT_EQ(FloatToText(0.1), "0.1");
    EXPECT_EQ(FloatToText(1e-5), "1E-5");
    EXPECT_EQ(FloatToText(-2.25), "-2.25");
    EXPECT_EQ(FloatToText(1.5e20), "1.5E20");
    EXPECT_EQ(FloatToText(123456.789), "123456.789");
    EXPECT_EQ(FloatToText(0.00012), "0.00012");
    EXPECT_EQ(FloatToFixed(1.0), "1.00");
    EXPECT_EQ(FloatToFixed(2.345, 1), "2.3");
    // At least the decimals asked for, and as many more as the value holds:
    // the text reads back as the value, never one rounded to fewer places.
    struct AtLeast {
        double v;
        int decimals;
        const char* text;
    } atLeast[] = {
        {1.5, 2, "1.50"},          {0.126, 2, "0.126"},   {-327.47397, 4, "-327.47397"}, {0.1 + 0.2, 2, "0.30"},
        {12.7000000000000011, 1, "12.7"}, {-0.001, 2, "-0.001"}, {3, 0, "3"},            {1e-30, 2, "0.00"},
        {123456789012345678.0, 1, "123456789012345680.0"},
    };
    for (const AtLeast& c : atLeast) {
        EXPECT_EQ(FloatToFixedAtLeast(c.v, c.decimals), c.text) << c.v;
        double back = 0;
        if (c.v > 1e-20 || c.v < -1e-20)
            EXPECT_TRUE(TextToFloat(FloatToFixedAtLeast(c.v, c.decimals), back) &&
                        std::abs(back - c.v) <= 1e-14 * std::abs(c.v)) << c.v;
    }
    EXPECT_EQ(IntToThousandsText(1085), "1,085");
    EXPECT_EQ(IntToThousandsText(-1234567), "-1,234,567");
    double v = 0;
    EXPECT_TRUE(TextToFloat(" 1E-5 ", v));
    EXPECT_DOUBLE_EQ(v, 1e-5);
    EXPECT_TRUE(TextToFloat("1e-05", v));
    EXPECT_FALSE(TextToFloat("1,5", v));
    EXPECT_FALSE(TextToFloat("", v));
}

TEST(Bytes, BoundedReadsNameTheFile)
{
    QByteArray d("\x01\x02\x03", 3);
    ByteReader r(d, "x.pat");
    EXPECT_EQ(r.u16(), 0x0201);
    try {
        r.u32();
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().contains("x.pat"));
    }
    ByteReader r2(d);
    EXPECT_THROW(r2.requireCount(2, 2), FormatError);
    EXPECT_THROW(r2.requireCount(-1, 1), FormatError);
}

TEST(Bytes, Real48RoundTrip)
{
    for (double v : {0.0, 1.0, -1.0, 0.5, 3.25, 123456.75, -0.001, 1e10}) {
        ByteWriter w;
        w.real48(v);
        ByteReader r(w.data());
        EXPECT_NEAR(r.real48(), v, std::abs(v) * 1e-11) << v;
    }
}

TEST(TextCodec, Windows1252AndUtf8Rule)
{
    QByteArray cp("Caf\xE9 \x80", 6);
    EXPECT_EQ(DecodeText(cp), QString::fromUtf8("Café €"));
    EXPECT_EQ(DecodeText(QByteArray("Caf\xC3\xA9")), QString::fromUtf8("Café"));
    EXPECT_EQ(EncodeText(QString::fromUtf8("Café €")), cp);
    EXPECT_TRUE(EncodeText(QString::fromUtf8("Ω")).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(SplitLines("a\r\nb\nc\r"), QStringList({"a", "b", "c"}));
}

TEST(NumberText, BytesToFloatGivesTheGeneralConversionsValue)
{
    // The common decimal form is converted on its own; every result must
    // be the correctly rounded value from_chars gives, bit for bit.
    const char* same[] = {"0", "-0", "1.", ".5", "-.5", "0.1", "123.456", "-1000.25", "4503599627370495.5",
                          "9007199254740992", "9007199254740993", "12345678901234567890", "0.30000000000000004",
                          "1.0000000000000000000000001", "0.000000000000000000000123", "3.14159265358979323846"};
    for (const char* t : same) {
        double fast = 0, general = 0;
        ASSERT_TRUE(plat::BytesToFloat(t, t + std::strlen(t), fast)) << t;
        ASSERT_EQ(std::from_chars(t, t + std::strlen(t), general).ec, std::errc()) << t;
        EXPECT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << t;
    }
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"+1.5", true, 1.5}, {"1e5", true, 1e5}, {"-2.5E-3", true, -2.5e-3}, {"+-1", false, 0}, {"", false, 0},
        {".", false, 0},     {"-", false, 0},    {"1.2.3", false, 0},       {"1e400", false, 0}, {"1,5", false, 0},
        {"12a", false, 0},   {" 1", false, 0},
    };
    for (const Case& c : cases) {
        double v = -7;
        EXPECT_EQ(plat::BytesToFloat(c.text, c.text + std::strlen(c.text), v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
}

// UTF-16 by its byte-order mark, in the one decoder both programs read text
// files with; broken UTF-16 is named, and ReadTextFile refuses it by name.
TEST(TextCodec, Utf16ByItsMark)
{
    const QString text = QStringLiteral("Caf\u00e9 \u03bc \U0001F600\r\n");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QString problem = "x";
    EXPECT_EQ(DecodeText(le, &problem), text);
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_EQ(DecodeText(be), text);
    EXPECT_EQ(DecodeText(QByteArray("\xFF\xFE", 2)), QString());
    DecodeText(le + "x", &problem);
    EXPECT_TRUE(problem.contains("half a character")) << problem.toStdString();
    DecodeText(le + QByteArray("\x00\xDC", 2), &problem);
    EXPECT_TRUE(problem.contains("broken character")) << problem.toStdString();
    // Every writer's text comes back: Windows-1252 bytes that would read as
    // UTF-8 are written as UTF-8 with its mark.
    for (const QString& t : {QStringLiteral("caf\u00e9"), QStringLiteral("\u00c3\u00a9 and \u00c3\u00bc"),
                             QStringLiteral("plain"), QStringLiteral("\u03bc m")})
        EXPECT_EQ(DecodeText(EncodeText(t)), t) << t.toStdString();
    EXPECT_EQ(EncodeText(QStringLiteral("caf\u00e9")), QByteArray("caf\xE9"));
    // Every lone surrogate is replaced, not only the first.
    const QString twice = DecodeText(QByteArray("\xFF\xFE\x00\xDC" "a\x00" "\x00\xD8", 8));
    EXPECT_EQ(twice, QStringLiteral("\uFFFDa\uFFFD"));

    QTemporaryDir dir;
    const QString file = dir.filePath("broken.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(le + "x");
    f.close();
    QString read, error;
    EXPECT_FALSE(ReadTextFile(file, read, plat::kTextRead, &error));
    EXPECT_TRUE(error.contains("broken.txt")) << error.toStdString();
    EXPECT_TRUE(error.contains("UTF-16")) << error.toStdString();
}

// The plain form is read a word at a time where its line allows: wherever a
// number stands in its line and whatever follows it, the scan takes the same
// bytes as of the text alone, and its value is the general conversion's.
TEST(NumberText, ThePlainFormReadsTheSameWhereverItStandsInItsLine)
{
    struct Case {
        const char* text;
        bool plain; // read whole by the scan
    } cases[] = {
        {"0", true},
        {"-0", true},
        {"7", true},
        {"-7.", true},
        {".5", true},
        {"-.25", true},
        {"2.5", true},
        {"-1234.56", true},
        {"1234567", true},
        {"123456.7", true},
        {"1234567.8", true},
        {"12345678", true},
        {"0.1234567", true},
        {"123456789012345", true},      // 15 digits
        {"0.000000000000001", true},    // 15 after the point
        {"1234567890123456", true},     // 16 digits
        {"0.1234567890123456", true},   // 16, all but one after the point
        {"12345678901234567", false},   // 17 digits: beyond 2^53
        {"1234567890.1234567", false},  // 17 again
        {"9007199254740992", true},     // 2^53
        {"9007199254740993", false},    // 2^53 + 1
        {"900719925474099.2", true},
        {"0000000000000000001", true},  // 19 digits
        {"00000000000000000001", false}, // 20
        {"0.000000000000000001", true},       // 19 digits, 18 after the point
        {".0000000000000000001", true},       // 19 after the point
        {"0.0000000000000000001", false},     // 20 digits
        {"0.0000000000000000000001", false},  // 22 after the point
        {"1.0000000000000000000000001", false},
        {"0.30000000000000004", false},
        {".", false},
        {"-", false},
        {"--1", false},
        {"-.", false},
        {"", false},
    };
    const char* const before[] = {"", "1\t", "-12.5\t", "123456789\t"};
    const char* const after[] = {"", "\t", "\t3", "\r\n", "e5", ".5", "x", "\t123456789", "-"};
    for (const Case& c : cases) {
        const std::size_t n = std::strlen(c.text);
        const char* stop = nullptr;
        double alone = 0;
        const bool read = plat::ScanPlainDecimal(c.text, c.text + n, stop, alone);
        EXPECT_EQ(read && stop == c.text + n, c.plain) << c.text;
        if (c.plain) {
            double general = 0;
            ASSERT_EQ(std::from_chars(c.text, c.text + n, general).ec, std::errc()) << c.text;
            EXPECT_EQ(std::memcmp(&alone, &general, sizeof alone), 0) << c.text;
        }
        const std::ptrdiff_t taken = read ? stop - c.text : -1;
        for (const char* b : before) {
            for (const char* a : after) {
                const std::string line = std::string(b) + c.text + a;
                const char* first = line.data() + std::strlen(b);
                const char* last = line.data() + line.size();
                for (const char* floor : {static_cast<const char*>(nullptr), line.data()}) {
                    SCOPED_TRACE(line + (floor ? " (from the line's start)" : ""));
                    // The number stops where the text alone stops, or goes on
                    // into what follows (digits, a point).
                    const char* at = nullptr;
                    double v = 0;
                    const bool again = plat::ScanPlainDecimal(first, last, at, v, floor);
                    const std::string_view rest(a);
                    const bool joins = !rest.empty() && (rest[0] == '.' || (rest[0] >= '0' && rest[0] <= '9'));
                    if (joins)
                        continue;
                    ASSERT_EQ(again, read);
                    if (read) {
                        EXPECT_EQ(at - first, taken);
                        EXPECT_EQ(std::memcmp(&v, &alone, sizeof v), 0);
                    }
                }
            }
        }
    }
}

// Every shape a number within one word may have: one to eight digits with
// the point before, among or after them (or none), with and without a sign,
// each ended by the ends a line gives it (a TAB, a line end, another
// character, the end of the line) and read from its own bytes and from a
// line around it. The digits are drawn so that every digit stands at every
// place. The scan stops where the general conversion's text ends and gives
// its value bit for bit. Not reached here: the longer forms (the cases
// above take them).
TEST(NumberText, EveryShortPlainFormReadsAsTheGeneralConversion)
{
    const char* const ends[] = {"", "\t", "\r\n", "x", "e", "-", " "};
    std::uint32_t seed = 12345;
    auto drawnDigit = [&] {
        seed = seed * 1103515245u + 12345u;
        return char('0' + (seed >> 16) % 10);
    };
    constexpr int kDraws = 40;
    long checked = 0, expected = 0;
    for (int digits = 1; digits <= 8; ++digits)
        for (int point = -1; point <= digits; ++point) // -1: no point
            for (int draw = 0; draw < kDraws; ++draw)
                for (const bool negative : {false, true}) {
                    std::string number = negative ? "-" : "";
                    for (int d = 0; d < digits; ++d) {
                        if (d == point)
                            number += '.';
                        // The first draws are one digit throughout: 0...0 to 9...9.
                        number += draw < 10 ? char('0' + draw) : drawnDigit();
                    }
                    if (point == digits)
                        number += '.';
                    double general = 0;
                    const auto r = std::from_chars(number.data(), number.data() + number.size(), general);
                    ASSERT_EQ(r.ec, std::errc()) << number;
                    ASSERT_EQ(r.ptr, number.data() + number.size()) << number;
                    for (const char* end : ends) {
                        const std::string line = "12.5\t" + number + end;
                        const char* const first = line.data() + 5;
                        const char* const last = line.data() + line.size();
                        for (const char* floor : {static_cast<const char*>(nullptr), line.data()}) {
                            SCOPED_TRACE(line + (floor ? " (from the line's start)" : ""));
                            const char* stop = nullptr;
                            double v = 0;
                            ASSERT_TRUE(ScanPlainDecimal(first, last, stop, v, floor));
                            EXPECT_EQ(stop - first, std::ptrdiff_t(number.size()));
                            EXPECT_EQ(std::memcmp(&v, &general, sizeof v), 0) << v << " against " << general;
                            ++checked;
                        }
                        expected += 2;
                    }
                }
    EXPECT_EQ(checked, expected);
    EXPECT_GT(checked, 10000);
}

// Every byte of Windows-1252 reads as one character and writes back as the
// byte it was read from; the five bytes the code page leaves undefined read
// as their own code points and write back as '?'.
TEST(TextCodec, EveryWindows1252ByteReadsAsOneCharacterAndWritesBack)
{
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = FromWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x41], QChar(u'A'));
    EXPECT_EQ(text[0x80], QChar(u'\u20AC'));
    EXPECT_EQ(text[0x9F], QChar(u'\u0178'));
    EXPECT_EQ(text[0xE9], QChar(u'\u00E9'));
    const QByteArray back = ToWindows1252(text);
    ASSERT_EQ(back.size(), 256);
    for (int b = 0; b < 256; ++b) {
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(text[b].unicode() == b, b < 0x80 || b > 0x9F || undefined) << b;
        EXPECT_EQ(back[b], undefined ? '?' : char(b)) << b;
    }
    EXPECT_TRUE(FromWindows1252(QByteArray()).isEmpty());
}
