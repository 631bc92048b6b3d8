// The filer stream: value tags, strings, 80-bit floats and bounded reads.
#include "pagelayout/QWFiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qw;

namespace {
// Writes values with TQWWriter into a byte array, compares the bytes with literal ones, then reads
// them back with TQWReader. Expected bytes are spelled as ints and narrowed to char, so values
// from 0x80 up need no cast at each use. Where several values share one stream, one reader takes
// them in the order they were written, so a value that consumed too much or too little would spoil
// the next read. Malformed streams are built by hand and must raise EFilerError.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}
} // namespace

TEST(Filer, IntegersTakeTheSmallestTag)
{
    struct Case { std::int32_t v; QByteArray bytes; };
    // The values sit on both sides of each width limit. 127 fits a signed byte under tag 2, but
    // 128 would read back as -128 there, so it takes tag 3 and two bytes, low byte first: 0x80, 0.
    const Case cases[] = {
        {5, Bytes({2, 5})},
        {-128, Bytes({2, 0x80})},
        {127, Bytes({2, 0x7F})},
        {128, Bytes({3, 0x80, 0})},
        {-32768, Bytes({3, 0, 0x80})},
        {32768, Bytes({4, 0, 0x80, 0, 0})},
        {-2147483647 - 1, Bytes({4, 0, 0, 0, 0x80})},
    };
    for (const Case& c : cases) {
        QByteArray out;
        TQWWriter w(out);
        w.WriteInteger(c.v);
        EXPECT_EQ(out, c.bytes) << c.v;
        TQWReader r(out);
        EXPECT_EQ(r.ReadInteger(), c.v);
        // Nothing may be left over, which shows that the reader took the payload width that the
        // tag stands for.
        EXPECT_EQ(r.Remaining(), 0);
    }
}

TEST(Filer, SixtyFourBitIntegersUseTag19OnlyWhenNeeded)
{
    QByteArray out;
    TQWWriter w(out);
    w.WriteInt64(100);
    w.WriteInt64(std::int64_t(1) << 40);
    EXPECT_EQ(out.left(2), Bytes({2, 100}));
    // 100 took two bytes, so the second value's tag is at index 2. 2^40 does not fit the 32 bits
    // of tag 4.
    EXPECT_EQ(out[2], char(19));
    TQWReader r(out);
    EXPECT_EQ(r.ReadInt64(), 100);
    EXPECT_EQ(r.ReadInt64(), std::int64_t(1) << 40);
}

TEST(Filer, StringTags)
{
    QByteArray out;
    TQWWriter w(out);
    w.WriteString(QStringLiteral("PAGESIZE"));
    // The ten bytes are tag 6, a one-byte length of 8 and the eight letters.
    EXPECT_EQ(out, QByteArray("\x06\x08PAGESIZE", 10));

    out.clear();
    const QString longText(300, QLatin1Char('x'));
    w.WriteString(longText);
    // 300 is too long for a one-byte length, so tag 12 carries a four-byte one: 300 = 0x012C,
    // stored as 2C 01 00 00. The total is 1 + 4 + 300 = 305.
    EXPECT_EQ(out.left(5), Bytes({12, 0x2C, 0x01, 0, 0}));
    EXPECT_EQ(out.size(), 305);

    out.clear();
    const QString accented = QStringLiteral("Sch\u00e4cht");
    w.WriteString(accented);
    // One character outside ASCII is enough to leave tag 6, though the text has only seven
    // characters.
    EXPECT_EQ(out[0], char(20));
    TQWReader r(out);
    EXPECT_EQ(r.ReadString(), accented);
}

TEST(Filer, ReadsSingleByteWideAndUtf8Strings)
{
    const QByteArray single = Bytes({6, 2, 0xE9, 'a'});
    TQWReader r1(single);
    EXPECT_EQ(r1.ReadString(), QStringLiteral("\u00e9a"));
    // The count after tag 18 is in characters, not bytes: 2 stands for four bytes, and AC 20 is
    // U+20AC with its low byte first.
    const QByteArray wide = Bytes({18, 2, 0, 0, 0, 'O', 0, 0xAC, 0x20});
    TQWReader r2(wide);
    EXPECT_EQ(r2.ReadString(), QStringLiteral("O\u20ac"));
}

TEST(Filer, ExtendedFloatsRoundTripExactly)
{
    // The list holds the smallest denormal and the largest finite double, where a wrong exponent
    // conversion would show first.
    const double values[] = {0.0, -0.0, 3.0, 2.345, -1e-300, 4.9e-324, 1.7976931348623157e308, 0.1};
    for (double v : values) {
        QByteArray out;
        TQWWriter w(out);
        w.WriteFloat(v);
        ASSERT_EQ(out.size(), 11);
        EXPECT_EQ(out[0], char(5));
        TQWReader r(out);
        const double back = r.ReadFloat();
        EXPECT_EQ(back, v);
        // -0.0 compares equal to 0.0, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    // 3.0 is 1.5 * 2^1: mantissa 0xC000000000000000, exponent 16384.
    QByteArray out;
    TQWWriter w(out);
    w.WriteFloat(3.0);
    // The mantissa comes first, low byte first, so its 0xC0 is the eighth byte after the tag. The
    // exponent is 16383 + 1 = 0x4000, stored as 00 40.
    EXPECT_EQ(out, Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}));
}

TEST(Filer, FloatReaderAcceptsDoublesAndIntegers)
{
    // Tag 21 holds a plain eight-byte double: 1.5 is 0x3FF8000000000000, low byte first. The
    // integer 7 follows it directly.
    const QByteArray data = Bytes({21, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 2, 7});
    TQWReader r(data);
    EXPECT_EQ(r.ReadFloat(), 1.5);
    EXPECT_EQ(r.ReadFloat(), 7.0);
}

TEST(Filer, NotANumberNeverReachesOrLeavesAStream)
{
    QByteArray out;
    TQWWriter w(out);
    EXPECT_THROW(w.WriteFloat(std::numeric_limits<double>::quiet_NaN()), std::exception);
    // An exponent of 0x7FFF with only the top mantissa bit set is infinity in the 80-bit format.
    const QByteArray inf = Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F});
    TQWReader r(inf);
    EXPECT_THROW(r.ReadFloat(), EFilerError);
}

TEST(Filer, ErrorsCarryTheirTexts)
{
    struct Case { QByteArray data; int op; const char* message; };
    // The lengths must be checked before any arithmetic on them: 2^30 wide characters need 2^31
    // bytes, one more than a signed 32-bit integer can hold.
    const Case cases[] = {
        {Bytes({6, 1, 'A'}), 0, "Invalid property value"},       // integer expected
        {Bytes({2}), 0, "Stream read error"},                      // truncated
        {Bytes({2, 1}), 1, "Invalid property value"},              // string expected
        {Bytes({12, 0, 0, 0, 0x80}), 1, "Stream read error"},      // length -2^31
        {Bytes({12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), 1, "Stream read error"}, // past the end
        {Bytes({18, 0, 0, 0, 0x40, 'a', 0}), 1, "Stream read error"},       // 2^30 wide chars
        {Bytes({20, 5, 0, 0, 0, 'a'}), 1, "Stream read error"},
        {Bytes({0}), 2, "Invalid property value"},                 // list begin expected
        {Bytes({}), 3, "Stream read error"},                       // look-ahead at the end
    };
    for (const Case& c : cases) {
        TQWReader r(c.data);
        try {
            switch (c.op) {
            case 0: r.ReadInteger(); break;
            case 1: r.ReadString(); break;
            case 2: r.ReadListBegin(); break;
            case 3: r.EndOfList(); break;
            }
            ADD_FAILURE() << "no error for case with message " << c.message;
        } catch (const EFilerError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

TEST(Filer, BooleanIsTrueOnlyForTag9)
{
    // Tag 2 belongs to an integer, yet ReadBoolean answers false for it and does not raise an
    // error.
    const QByteArray data = Bytes({9, 8, 2});
    TQWReader r(data);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_FALSE(r.ReadBoolean());
}

TEST(Filer, PenListWithOnlyColourChangesOnlyTheColour)
{
    QByteArray data;
    TQWWriter w(data);
    w.WriteListBegin();
    w.WriteString(QStringLiteral("COLOR"));
    w.WriteInteger(255);
    // No value follows this name, so the list end must still be found right after it.
    w.WriteString(QStringLiteral("UNKNOWN"));
    w.WriteListEnd();
    TQWReader r(data);
    TQWPen pen{3, 7, 0x123456};
    ReadPenValue(r, pen);
    EXPECT_EQ(pen.color, 255u);
    EXPECT_EQ(pen.width, 7);
    EXPECT_EQ(pen.style, 3);
}

TEST(Filer, EmbeddedCountsAreCheckedBeforeUse)
{
    QByteArray data;
    TQWWriter w(data);
    w.WriteInteger(-2147483647 - 1);
    TQWReader r(data);
    EXPECT_THROW(ReadEmbeddedBytes(r), EFilerError);
    QByteArray big;
    TQWWriter w2(big);
    // The count claims 40000 bytes where only 10 follow.
    w2.WriteInteger(40000);
    big.append(QByteArray(10, 'x'));
    TQWReader r2(big);
    EXPECT_THROW(ReadEmbeddedBytes(r2), EFilerError);
}

TEST(Filer, HeaderLayout)
{
    const QByteArray h = MakeHeader();
    ASSERT_EQ(h.size(), 524);
    // 0x07D6 is 2006. The parts add up to 1 + 7 + 4 + 512 = 524 bytes.
    EXPECT_EQ(h.left(12), QByteArray("\x07QWR2006\xD6\x07\x00\x00", 12));
    EXPECT_EQ(h.mid(12), QByteArray(512, '\0'));
    EXPECT_EQ(HeaderIdentifier(h), QStringLiteral("QWR2006"));
}

TEST(Filer, FontListAndStyleBits)
{
    QByteArray data;
    TQWWriter w(data);
    const TQWFont font{QStringLiteral("Times New Roman"), 14, fsBold | fsUnderline, 0x0000FF};
    WriteFontValue(w, font);
    TQWReader r(data);
    // WriteFontValue puts the name FONT before the value, but ReadFontValue starts at the value,
    // so the caller must read the name first.
    ASSERT_EQ(r.ReadString(), QStringLiteral("FONT"));
    TQWFont back;
    ReadFontValue(r, back);
    EXPECT_EQ(back, font);
    plat::Font f;
    ByteToFontStyle(fsBold | fsItalic | fsStrikeOut, f);
    EXPECT_EQ(f.weight, 700);
    EXPECT_TRUE(f.italic);
    EXPECT_FALSE(f.underline);
    EXPECT_EQ(FontStyleToByte(f), fsBold | fsItalic | fsStrikeOut);
}

TEST(Filer, BitmapValueCarriesABmpImageInSequence)
{
    QImage pic(5, 3, QImage::Format_RGB32);
    pic.fill(qRgb(10, 200, 30));
    pic.setPixel(4, 2, qRgb(255, 0, 0));
    QByteArray data;
    TQWWriter w(data);
    WriteBitmapValue(w, pic);
    WriteBitmapValue(w, QImage()); // nothing for no picture
    // This value follows the picture directly. Had the null image left even a name behind,
    // ReadInteger would meet a string tag and fail.
    w.WriteInteger(77);
    TQWReader r(data);
    ASSERT_EQ(r.ReadString(), QStringLiteral("BITMAP"));
    const QImage back = ReadBitmapValue(r);
    ASSERT_EQ(back.size(), pic.size());
    EXPECT_EQ(back.pixel(4, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_EQ(r.ReadInteger(), 77);
    // A header that is not a BMP is a wrong value.
    QByteArray bad = Bytes({'X', 'M', 20, 0, 0, 0});
    bad.append(QByteArray(20, '\0'));
    TQWReader rb(bad);
    EXPECT_THROW(ReadBitmapValue(rb), EFilerError);
}
