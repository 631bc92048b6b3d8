// XML node helpers, base64 and number text.
#include <gtest/gtest.h>

#include "foundation/Base64.h"
#include "foundation/NumberText.h"
#include "foundation/XmlNodes.h"
#include "platform/UserLocale.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRandomGenerator>

namespace {

// The seed fixes the bytes, so a length that fails once fails again with the same data.
// bounded(256) gives 0 to 255, and n = 0 gives an empty array.
QByteArray RandomBytes(int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(rng.bounded(256));
    return b;
}

// Decodes with the coreutils decoder (strict: only the alphabet and line feeds).
QByteArray CoreutilsDecode(const QByteArray& text)
{
    QProcess p;
    p.start(QStringLiteral("base64"), {QStringLiteral("-d")});
    // Failures return a marker text instead of nothing: for the empty input the expected result is
    // empty, and a decoder that did not start would otherwise pass as correct.
    if (!p.waitForStarted())
        return QByteArray("<base64 not started>");
    p.write(text);
    // Ends the decoder's input. Without it base64 would wait for more text and waitForFinished
    // would run into its time-out.
    p.closeWriteChannel();
    p.waitForFinished();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray("<base64 failed: ") + p.readAllStandardError() + ">";
    return p.readAllStandardOutput();
}

// Checks the line layout: lines of 76 characters ended by CR LF, a last line
// of at most 76 characters without a line end unless the input filled whole
// chunks of 10944 bytes.
void ExpectLayout(const QByteArray& text, int inputSize)
{
    // A chunk is 192 lines of 57 bytes, and 57 bytes make 76 characters. For 10945 bytes this
    // gives one full chunk and one further byte, hence 193 lines. A failed ASSERT leaves only this
    // helper; the calling test goes on to its decoder checks.
    const int fullChunks = inputSize / 10944;
    const bool endsOnChunk = inputSize % 10944 == 0;
    // Zero also divides evenly by 10944, so the empty input has to leave here, before endsOnChunk
    // demands a closing line end.
    if (inputSize == 0) {
        EXPECT_TRUE(text.isEmpty());
        return;
    }
    QList<QByteArray> lines = text.split('\n');
    if (endsOnChunk) {
        ASSERT_TRUE(text.endsWith("\r\n"));
        lines.removeLast(); // after the final LF
    } else {
        ASSERT_FALSE(text.endsWith('\n'));
        ASSERT_FALSE(text.endsWith('\r'));
    }
    for (int i = 0; i < lines.size(); ++i) {
        const bool last = i == lines.size() - 1;
        QByteArray l = lines[i];
        // The CR stays on each piece because the split is at LF alone. The last line is excused
        // from it only when the input stopped inside a chunk.
        if (!last || endsOnChunk) {
            ASSERT_TRUE(l.endsWith('\r')) << "line " << i;
            l.chop(1);
            EXPECT_EQ(l.size(), 76) << "line " << i;
        } else {
            EXPECT_LE(l.size(), 76);
            EXPECT_GT(l.size(), 0);
        }
        EXPECT_FALSE(l.contains('\r'));
    }
    EXPECT_GE(lines.size(), fullChunks * 192);
}

// Fixture for tests that change the number separators. Use sets them for the whole process, and
// TearDown resets them even after a failed assertion, so the next test does not inherit a decimal
// comma.
class LocaleGuard : public ::testing::Test {
protected:
    void TearDown() override { plat::UserLocale::reset(); }
    static void Use(char dec, char thousands)
    {
        plat::UserLocale l;
        l.decimalSeparator = QLatin1Char(dec);
        l.thousandsSeparator = QLatin1Char(thousands);
        plat::UserLocale::set(l);
    }
};

} // namespace

TEST(Base64, MatchesCoreutilsDecoderOnManyLengths)
{
    // The fixed lengths sit on and beside the places where the layout changes: 57, 114 and 171
    // bytes fill one, two and three lines, 10944 and 21888 fill one and two chunks.
    QList<int> lengths = {0, 1, 2, 3, 4, 55, 56, 57, 58, 59, 113, 114, 115, 171, 10943, 10944, 10945,
                          10944 + 57, 21888, 21889, 3 * 10944 - 1};
    QRandomGenerator rng(7);
    for (int i = 0; i < 25; ++i)
        lengths.append(int(rng.bounded(40000)));
    for (int n : lengths) {
        SCOPED_TRACE(n);
        const QByteArray data = RandomBytes(n, quint32(n) * 31u + 1u);
        const QByteArray text = Base64Encode(data);
        ExpectLayout(text, n);
        // The layout check and our own decoder get the text with CR LF; only the copy for
        // coreutils loses its CRs, which that decoder would reject.
        QByteArray lf = text;
        lf.replace("\r", "");
        EXPECT_EQ(CoreutilsDecode(lf), data);
        EXPECT_EQ(Base64Decode(text), data);
    }
}

TEST(Base64, LineBreaksAtGroupAndChunkBoundaries)
{
    const QByteArray t57 = Base64Encode(RandomBytes(57, 1));
    EXPECT_EQ(t57.size(), 76);
    EXPECT_FALSE(t57.contains('\n'));

    const QByteArray t58 = Base64Encode(RandomBytes(58, 2));
    // Byte 58 starts a second line: 76 characters, the two of CR LF, then a group of four in which
    // one byte takes two characters and "==" fills the rest, 82 in all.
    ASSERT_EQ(t58.size(), 76 + 2 + 4);
    EXPECT_EQ(t58.mid(76, 2), QByteArray("\r\n"));
    EXPECT_TRUE(t58.endsWith("=="));

    const QByteArray chunk = Base64Encode(RandomBytes(10944, 3));
    // 10944 / 57 = 192 lines, each 76 characters plus CR LF. The line end after the last one
    // counts too, because the input filled the chunk.
    EXPECT_EQ(chunk.count("\r\n"), 192);
    EXPECT_EQ(chunk.size(), 192 * 78);
    EXPECT_TRUE(chunk.endsWith("\r\n"));
}

TEST(Base64, DecoderSkipsForeignCharactersAndMissingPadding)
{
    // Lengths 1, 2 and 3 end in "==", "=" and no padding. 100 bytes give 136 characters and so
    // also cross a line break.
    for (int n : {1, 2, 3, 4, 5, 100}) {
        const QByteArray data = RandomBytes(n, quint32(n));
        QByteArray text = Base64Encode(data);
        QByteArray unpadded = text;
        unpadded.replace("=", "");
        EXPECT_EQ(Base64Decode(unpadded), data) << n;
        QByteArray noisy = text;
        // The noise goes in after the first character, inside a group of four, so the decoder has
        // to keep the bits it has collected while it skips.
        noisy.insert(1, " \t\r\n*");
        EXPECT_EQ(Base64Decode(noisy), data) << n;
    }
    // One lone character gives nothing more.
    EXPECT_EQ(Base64Decode("QUJD" "Q"), QByteArray("ABC"));
}

TEST(XmlBitmap, RoundTripsA32BitPicturePixelForPixel)
{
    // ARGB32 stores colours not multiplied by alpha, so any random 32-bit value reads back as it
    // was set. The random alpha matters as well: a picture with zero in every fourth byte would
    // come back opaque and differ.
    QImage pic(37, 23, QImage::Format_ARGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, rng.generate());

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ROOT"));
    doc.appendChild(root);
    QDomElement node = XmlAddChild(root, QStringLiteral("PICTURE"));
    WriteXmlBitmap(pic, node);
    EXPECT_EQ(node.attribute(QStringLiteral("encoding")), QStringLiteral("base64"));

    // Through the file text and back.
    const QDomDocument again = XmlParse(XmlDocumentBytes(doc), QStringLiteral("memory"));
    // The node was written as PICTURE and is looked up as picture, so this also relies on a search
    // that ignores letter case.
    const QImage back = ReadXmlBitmap(XmlFindChild(again.documentElement(), u"picture"));
    ASSERT_EQ(back.size(), pic.size());
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            ASSERT_EQ(back.pixel(x, y), pic.pixel(x, y)) << x << "," << y;
}

TEST(XmlBitmap, BmpImageIsAStandardBitmapFile)
{
    QImage pic(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            pic.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    const QByteArray bmp = BmpFromPicture32(pic);
    // The two standard headers take 14 + 40 = 54 bytes and the pixels 60. A row is 5 * 4 = 20
    // bytes, already a multiple of four, so no row padding is added.
    ASSERT_EQ(bmp.size(), 54 + 5 * 3 * 4);
    QImage viaQt;
    ASSERT_TRUE(viaQt.loadFromData(bmp, "BMP"));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(viaQt.pixel(x, y) & 0xFFFFFF, pic.pixel(x, y) & 0xFFFFFF);
    // A bitmap whose fourth bytes are all zero is opaque.
    QByteArray noAlpha = bmp;
    // Pixels are stored as blue, green, red and a fourth byte; the first fourth byte is at 57, the
    // last of the fifteen at 113.
    for (int i = 54 + 3; i < noAlpha.size(); i += 4)
        noAlpha[i] = 0;
    EXPECT_EQ(qAlpha(PictureFromBmp(noAlpha).pixel(0, 0)), 255);
}

TEST(XmlBitmap, TextThatIsNoPictureGivesNone)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("PICTURE"));
    doc.appendChild(e);
    e.appendChild(doc.createTextNode(QStringLiteral("bm90IGEgcGljdHVyZQ==")));
    EXPECT_TRUE(ReadXmlBitmap(e).isNull());
    // A header that claims more pixels than the text holds.
    QImage pic(40, 40, QImage::Format_ARGB32);
    pic.fill(0xFF112233);
    QByteArray cut = BmpFromPicture32(pic).left(200);
    // The whole bitmap is 54 + 40 * 40 * 4 = 6454 bytes. The cut leaves 146 bytes of pixels behind
    // a header that still says 40 by 40, and the result is a null image, not a partly filled one.
    EXPECT_TRUE(PictureFromBmp(cut).isNull());
}

TEST(XmlNodes, ColoursKeepThreeBytesAndCutEachToOne)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("COLOR"));
    // The top byte has no attribute to go to, so 0x80000005 comes back as 5.
    WriteXmlColor(0x80000005u, e);
    EXPECT_EQ(ReadXmlColor(e), 0x000005u);
    WriteXmlColor(0x00123456u, e);
    // Red is the lowest byte of the value: 0x56 is 86.
    EXPECT_EQ(e.attribute("RED"), "86");
    EXPECT_EQ(ReadXmlColor(e), 0x00123456u);
    QDomElement f = doc.createElement(QStringLiteral("COLOR"));
    f.setAttribute(QStringLiteral("RED"), QStringLiteral("300"));
    // 300 is cut to its low byte, 300 - 256 = 44. The missing green and blue count as 0.
    EXPECT_EQ(ReadXmlColor(f), 44u);
}

TEST(XmlNodes, LocationFailsOnMissingOrCommaValues)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("LOCATION"));
    e.setAttribute("LEFT", "1.5");
    e.setAttribute("TOP", "2");
    e.setAttribute("RIGHT", "3.25");
    TInchRect r;
    // A value no LOCID here produces, so the check after the failed read can tell that section was
    // left alone.
    std::uint8_t section = 9;
    // BOTTOM is missing, which makes the read fail, yet the three sides that are present have been
    // stored. A caller must not take false to mean that r is unchanged.
    EXPECT_FALSE(ReadXmlLocation(e, r, section));
    EXPECT_EQ(r.left, 1.5);
    EXPECT_EQ(r.top, 2.0);
    EXPECT_EQ(r.right, 3.25);
    EXPECT_EQ(section, 9);

    e.setAttribute("BOTTOM", "1E-5");
    e.setAttribute("LOCID", "261");
    EXPECT_TRUE(ReadXmlLocation(e, r, section));
    EXPECT_EQ(r.bottom, 1e-5);
    // The section is one byte: 261 - 256 = 5.
    EXPECT_EQ(section, 5);

    e.setAttribute("LEFT", "1,5");
    EXPECT_FALSE(ReadXmlLocation(e, r, section));

    QDomElement w = doc.createElement(QStringLiteral("LOCATION"));
    WriteXmlLocation(TInchRect{0.1, 2, 1.0 / 3.0, 1e20}, 3, w);
    EXPECT_EQ(w.attribute("LEFT"), "0.1");
    EXPECT_EQ(w.attribute("TOP"), "2");
    EXPECT_EQ(w.attribute("LOCID"), "3");
    EXPECT_TRUE(ReadXmlLocation(w, r, section));
    // The value read is exactly what the text says, but the text may round 1/3, so the comparison
    // with the original number needs a tolerance.
    EXPECT_EQ(r.right, StrToFloatStrict(w.attribute("RIGHT")));
    EXPECT_NEAR(r.right, 1.0 / 3.0, 1e-14);
}

TEST(XmlNodes, BooleansReadInAnyCaseOrAsNumbers)
{
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"1", true}, {"-2", true},
                 {"false", false}, {"FALSE", false}, {"0", false}};
    QDomDocument doc;
    QDomElement e = doc.createElement(QStringLiteral("E"));
    // A missing attribute reads as false without an error, unlike an unreadable one such as "yes"
    // below, which throws.
    EXPECT_FALSE(XmlAttrBool(e, "Bold"));
    for (const Case& c : cases) {
        e.setAttribute("Bold", c.text);
        EXPECT_EQ(XmlAttrBool(e, "Bold"), c.value) << c.text;
    }
    e.setAttribute("Bold", "yes");
    EXPECT_THROW(XmlAttrBool(e, "Bold"), EConvertError);
}

TEST(XmlNodes, FontsPensBrushesAndTextOptions)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ROOT"));
    doc.appendChild(root);

    TFontSpec font{QStringLiteral("Times New Roman"), 12, fsBold | fsStrikeOut, 0x00FF0080u};
    QDomElement fe = XmlAddChild(root, "FONT");
    WriteXmlFont(font, fe);
    TFontSpec back;
    ReadXmlFont(fe, back);
    EXPECT_EQ(back, font);

    // Children found whatever their letter case; missing parts keep values.
    QDomDocument hand = XmlParse("<FONT NAME=\"Courier New\"><color RED=\"1\"/><FontStyle italic=\"true\" Italic=\"TRUE\"/></FONT>", "hand");
    // Size is set beforehand and absent from the XML, so 17 must survive. The colour has RED
    // alone, which gives 1. XML names are case-sensitive, so italic and Italic are two attributes
    // and the tag is well formed.
    TFontSpec partial;
    partial.size = 17;
    ReadXmlFont(hand.documentElement(), partial);
    EXPECT_EQ(partial.name, "Courier New");
    EXPECT_EQ(partial.size, 17);
    EXPECT_EQ(partial.color, 1u);
    EXPECT_EQ(partial.style, fsItalic);

    QDomElement pe = XmlAddChild(root, "PEN");
    WriteXmlPen(MakePen(3, 0x00ABCDEFu, 4), pe);
    TPenRecord pen;
    ReadXmlPen(pe, pen);
    EXPECT_EQ(pen, MakePen(3, 0x00ABCDEFu, 4));
    QDomElement empty = XmlAddChild(root, "PEN");
    // The pen still holds the values read before. An empty PEN replaces them with the defaults,
    // whereas a font keeps what its element does not mention.
    ReadXmlPen(empty, pen);
    EXPECT_EQ(pen, TPenRecord{});

    TBrushSpec brush{2, 0x000080u};
    QDomElement be = XmlAddChild(root, "BRUSH");
    WriteXmlBrush(brush, be);
    TBrushSpec bback;
    ReadXmlBrush(be, bback);
    EXPECT_EQ(bback, brush);
    // Brushes are reset like pens: style 2 and its colour give way to style 1 and colour 0.
    ReadXmlBrush(XmlAddChild(root, "BRUSH"), bback);
    EXPECT_EQ(bback.style, 1);
    EXPECT_EQ(bback.color, 0u);

    QDomElement oe = XmlAddChild(root, "OPTIONS");
    WriteXmlTextOptions(tbAutoWrap | tbClip | tbOpaque, oe);
    EXPECT_EQ(oe.attribute("AutoWarp"), "true");
    // Options that are off are written out as "false", not left out.
    EXPECT_EQ(oe.attribute("AutoSize"), "false");
    EXPECT_EQ(ReadXmlTextOptions(oe), tbAutoWrap | tbClip | tbOpaque);
}

TEST(XmlNodes, DocumentTextIsStableAndOrdered)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("LDFX"));
    doc.appendChild(root);
    QDomElement loc = XmlAddChild(root, "LOCATION");
    WriteXmlLocation(TInchRect{1, 2, 3, 4}, 1, loc);
    XmlAddText(root, "TEXT", QStringLiteral("a < b & \"c\""));
    // The sum is 0.30000000000000004 as a double; the writer rounds to fewer digits, so the file
    // gets 0.3.
    XmlAddFloat(root, "MIN", 0.1 + 0.2);
    const QByteArray bytes = XmlDocumentBytes(doc);
    // The element is compared as one string, so a change in the order of its attributes fails here
    // too.
    EXPECT_TRUE(bytes.contains("<LOCATION LEFT=\"1\" TOP=\"2\" RIGHT=\"3\" BOTTOM=\"4\" LOCID=\"1\"/>"));
    // Only < and & need escaping in element text; the quotes stay as they are.
    EXPECT_TRUE(bytes.contains("<TEXT>a &lt; b &amp; \"c\"</TEXT>"));
    EXPECT_TRUE(bytes.contains("<MIN>0.3</MIN>"));
    // Reading and writing again gives the same bytes.
    EXPECT_EQ(XmlDocumentBytes(XmlParse(bytes, "memory")), bytes);
    EXPECT_THROW(XmlParse("<LDFX><A></LDFX>", "broken"), EXmlError);
}

TEST_F(LocaleGuard, NumberTextInADotLocaleIsUnchanged)
{
    Use('.', ',');
    // None of these is a plain number with a single decimal comma, the one form that is converted
    // in this locale. 1,234.5 has a grouping comma and keeps it.
    for (const char* t : {"1,234.5", "1.5", "Sand, silty.", "12", "abc"}) {
        EXPECT_EQ(LocaleToDotNumber(t), QString(t));
        EXPECT_EQ(DotToLocaleNumber(t), QString(t));
    }
    // A number typed with a decimal comma is written as it reads: with '.',
    // the blanks around it kept where they were.
    EXPECT_EQ(LocaleToDotNumber("-50,5"), QStringLiteral("-50.5"));
    EXPECT_EQ(LocaleToDotNumber(" 0,5 "), QStringLiteral(" 0.5 "));
    EXPECT_EQ(LocaleToDotNumber(" 1.5"), QStringLiteral(" 1.5"));
}

TEST_F(LocaleGuard, NumberTextInACommaLocaleConvertsOnlyNumbers)
{
    Use(',', '.');
    struct Case {
        const char* in;
        const char* out;
    };
    const Case toDot[] = {
        // Nothing groups digits: a grouped text is not a number and is kept.
        {"1.234,5", "1.234,5"}, {"0,25", "0.25"}, {"-3", "-3"}, {"1.234.567", "1.234.567"},
        {"Sand, silty.", "Sand, silty."}, {"abc", "abc"}, {"", ""},
        {"1.5", "1.5"},       // a lone '.' is the decimal point
        {"0.25", "0.25"},
        {"0.125", "0.125"},   // a leading 0 has no grouping: never 125
    };
    for (const Case& c : toDot)
        EXPECT_EQ(LocaleToDotNumber(c.in), QString(c.out)) << c.in;
    // Grouping commas are dropped, not replaced by the locale's separator: 1,234.5 becomes 1234,5.
    // The two commas of 1,234,567 cannot both be decimal, so they are grouping; 0,125,000 is kept
    // because no grouped number starts with a lone 0.
    const Case toLocale[] = {
        {"1,234.5", "1234,5"}, {"1234.5", "1234,5"}, {"-0.25", "-0,25"}, {"1E-5", "1E-5"}, {"2.5e+3", "2,5e+3"},
        {"Sand, silty.", "Sand, silty."}, {"LITH: Shale.", "LITH: Shale."}, {"1,5", "1,5"}, {"", ""},
        // A decimal comma is a decimal: not the thousands groups 125 and 12500.
        {"0,125", "0,125"}, {"12,500", "12,500"}, {"1,234,567", "1234567"}, {"0,125,000", "0,125,000"},
    };
    for (const Case& c : toLocale)
        EXPECT_EQ(DotToLocaleNumber(c.in), QString(c.out)) << c.in;
    // A grouped text passes this check although LocaleToDotNumber leaves it as typed, so a true
    // here does not promise that the text will be converted.
    EXPECT_TRUE(IsLocaleNumber("1.234,5"));
    EXPECT_FALSE(IsLocaleNumber("1,2,3"));
    EXPECT_TRUE(IsDotNumber(" 1e-05 "));
    EXPECT_FALSE(IsDotNumber("1,5"));
}

TEST(NumberText, StrictParseNamesTheText)
{
    EXPECT_EQ(StrToFloatStrict("1e-05"), 1e-5);
    EXPECT_EQ(StrToFloatStrict(" -2.5"), -2.5);
    try {
        StrToFloatStrict("1,5");
        // Without this, a parser that accepted the comma would skip the catch block and the test
        // would pass unchecked.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "1,5 is not a valid number");
    }
}

// Deep nesting is refused before the parser sees it, with the line named;
// comments, CDATA, quoted '>' and self-closing tags do not count as levels.
TEST(XmlBounds, DepthLimitRefusesDeepDocumentsOnly)
{
    auto nested = [](int depth) {
        QByteArray b = "<?xml version=\"1.0\"?>\n<!-- <a><b><c> -->\n";
        for (int i = 0; i < depth; ++i)
            b += "<E A=\"x>y\"><![CDATA[<z>]]><S/>";
        for (int i = 0; i < depth; ++i)
            b += "</E>";
        return b;
    };
    EXPECT_NO_THROW(XmlParse(nested(kXmlMaxDepth), "ok"));
    try {
        XmlParse(nested(kXmlMaxDepth + 1), "deep.ldfx");
        FAIL() << "a document nested past the limit was parsed";
    } catch (const EXmlError& e) {
        EXPECT_TRUE(e.message().startsWith("deep.ldfx: elements are nested more than")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("(line 3)")) << e.message().toStdString();
    }
    // 100,000 levels are refused at once rather than parsed for minutes.
    EXPECT_THROW(XmlParse(nested(100000), "huge"), EXmlError);
}

namespace {
// An endless document arriving through a pipe: no size, and it counts what
// it hands out.
class EndlessDevice : public QIODevice {
public:
    // Counts bytes handed to Qt, including what its buffer reads ahead, not only those the caller
    // received.
    qint64 given = 0;
    bool isSequential() const override { return true; }
    // Claims 2^40 bytes waiting, far above the limit in use, plus what Qt has buffered, which an
    // override has to add.
    qint64 bytesAvailable() const override { return (qint64(1) << 40) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        for (qint64 i = 0; i < max; ++i)
            data[i] = "<a>"[(given + i) % 3];
        given += max;
        return max;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};
} // namespace

TEST(XmlBounds, SizeLimitIsCheckedBeforeTheDocumentIsRead)
{
    // A device that tells its size: at the limit it is read whole, one byte
    // more is refused by its size.
    for (const int size : {10, 11}) {
        QByteArray bytes(size, 'x');
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        if (size == 10) {
            EXPECT_EQ(XmlReadBounded(buffer, "small", 10), bytes);
        } else {
            try {
                XmlReadBounded(buffer, "big.ldfx", 10);
                FAIL() << "an 11-byte document passed a 10-byte limit";
            } catch (const EXmlError& e) {
                EXPECT_EQ(e.message(),
                          "big.ldfx: the document is 11 bytes long; documents of more than 10 bytes are not read");
                // The position shows that the refusal came from the size alone; reading first and
                // counting afterwards would have moved it.
                EXPECT_EQ(buffer.pos(), 0) << "the refused document was read";
            }
        }
    }
    // A pipe is read one byte past the limit and no further.
    EndlessDevice endless;
    ASSERT_TRUE(endless.open(QIODevice::ReadOnly));
    try {
        XmlReadBounded(endless, "pipe", 1000);
        FAIL() << "an endless document was accepted";
    } catch (const EXmlError& e) {
        EXPECT_TRUE(e.message().startsWith("pipe: the document is more than 1000 bytes long")) << e.message().toStdString();
    }
    EXPECT_LE(endless.given, 1001 + 16384); // what Qt's own buffer may ask for at once
}

TEST(XmlBounds, AFileOverTheLimitIsRefusedWithoutReadingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.ldfx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><LDFX>");
    // A sparse file: its size costs no disk, reading it would cost memory.
    ASSERT_TRUE(f.resize(qint64(kXmlMaxBytes) + 1));
    f.close();
    try {
        XmlLoadFile(path);
        FAIL() << "a document over the limit was parsed";
    } catch (const EXmlError& e) {
        // The numbers come from the constant, so the test follows a changed limit. arg works on
        // the literal before the path is put in front, so a percent sign in the path is not taken
        // for a placeholder.
        EXPECT_EQ(e.message(), path + QStringLiteral(": the document is %1 bytes long; documents of more than %2 bytes "
                                                     "are not read")
                                          .arg(qint64(kXmlMaxBytes) + 1)
                                          .arg(kXmlMaxBytes));
    }
}
