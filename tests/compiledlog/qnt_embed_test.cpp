// Embedding of symbols, patterns and pictures, and the base-class drawing
// from the libraries.
#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include "QntTestUtil.h"
#include "compiledlog/RecordingDevice.h"
#include "platform/PictureCodecs.h"
#include "support/QntFixtureWriter.h"
#include "support/RecordingResponder.h"

using fixture::QntFixtureWriter;
using namespace qnttest;

namespace {

// Library files of 1001 records with a few entries set.
struct Libraries {
    QTemporaryDir dir;
    QString patterns, symbols;
    QByteArray pattern5, pattern6;
    Libraries()
    {
        patterns = dir.filePath(QStringLiteral("test.pat"));
        symbols = dir.filePath(QStringLiteral("test.sym"));
        QByteArray pat(1001 * 206, '\0');
        pattern5 = QntFixtureWriter::patternBytes(4, 4, {{0, 0, 4, 0}, {2, 1, 2, 3}});
        pattern6 = QntFixtureWriter::patternBytes(0, 4, {{0, 0, 4, 0}}); // a cell of no width
        pat.replace(5 * 206, 206, pattern5);
        pat.replace(6 * 206, 206, pattern6);
        QByteArray sym(1001 * 202, '\0');
        std::vector<std::array<int, 4>> twelve;
        for (int i = 0; i < 12; ++i)
            twelve.push_back({-10 + i, -5, -9 + i, 5});
        sym.replace(12 * 202, 202, QntFixtureWriter::symbolBytes(twelve));
        sym.replace(13 * 202, 202, QntFixtureWriter::symbolBytes({{-10, -10, 10, 0}, {10, 0, 0, 10}}));
        sym.replace(14 * 202, 202, QntFixtureWriter::symbolBytes({{-10, 3, 10, 3}, {0, 3, 5, 3}}));
        // stroke characters '1', '0' and '2'
        sym.replace('1' * 202, 202, QntFixtureWriter::symbolBytes({{2, 0, 2, 13}}));
        sym.replace('0' * 202, 202, QntFixtureWriter::symbolBytes({{0, 0, 5, 13}}));
        sym.replace('2' * 202, 202, QntFixtureWriter::symbolBytes({{0, 0, 5, 0}}));
        QFile p(patterns), s(symbols);
        p.open(QIODevice::WriteOnly);
        p.write(pat);
        s.open(QIODevice::WriteOnly);
        s.write(sym);
    }
    std::unique_ptr<TRecordingDevice> device(bool embed, double scale = 100)
    {
        TDeviceSettings st;
        st.patternFile = patterns;
        st.symbolFile = symbols;
        st.embedPictures = embed;
        st.scale = scale;
        SetDeviceSettingsProvider([st] { return st; });
        auto dev = std::make_unique<TRecordingDevice>(OpenDeviceLibraries(patterns, symbols));
        dev->FileName = dir.filePath(QStringLiteral("out.qnt"));
        dev->NewFile();
        SetDeviceSettingsProvider(nullptr);
        return dev;
    }
};

struct Rec {
    int tag;
    QByteArray payload;
};

// The records behind the header (raw data behind records is not split off:
// only logs without it are listed here).
std::vector<Rec> Records(const QByteArray& s)
{
    std::vector<Rec> out;
    int pos = 401;
    while (pos + 4 <= s.size()) {
        const int tag = qFromLittleEndian<std::uint16_t>(s.constData() + pos);
        const int len = qFromLittleEndian<std::uint16_t>(s.constData() + pos + 2);
        out.push_back({tag, s.mid(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

double D(const QByteArray& p, int off)
{
    double d;
    std::memcpy(&d, p.constData() + off, 8);
    return d;
}

QByteArray Encode(const QImage& im, const char* format)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    w.write(im);
    return b;
}

QImage Stripes(int w, int h)
{
    QImage im(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.setPixel(x, y, y < h / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return im;
}

} // namespace

TEST(QntEmbed, VectorSymbolsBecomeLines)
{
    Libraries libs;
    auto dev = libs.device(true, 100);
    dev->WriteVectorSymbol(12, 1, -50, 0, 0.4, 0.2, 0);
    auto recs = Records(dev->Stream());
    ASSERT_EQ(recs.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(recs[std::size_t(i)].tag, 10);
        const QByteArray& p = recs[std::size_t(i)].payload;
        EXPECT_DOUBLE_EQ(D(p, 0), 1 + (-10 + i) * 0.4 / 20);
        EXPECT_DOUBLE_EQ(D(p, 8), -50 + (-5) * 0.2 * 100 / 20);
        EXPECT_DOUBLE_EQ(D(p, 24), 1 + (-9 + i) * 0.4 / 20);
        EXPECT_DOUBLE_EQ(D(p, 32), -50 + 5 * 0.2 * 100 / 20);
    }

    // fitted into an interval: the symbol's height -10..10 spans -20..-40
    auto dev2 = libs.device(true);
    dev2->WriteSymbolInInterval(13, 2, -20, 0, -40, 0.4);
    recs = Records(dev2->Stream());
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_DOUBLE_EQ(D(recs[0].payload, 0), 2 - 10 * 0.4 / 20);
    EXPECT_DOUBLE_EQ(D(recs[0].payload, 8), -30 + (-10) * (20.0 / 20));
    EXPECT_DOUBLE_EQ(D(recs[1].payload, 32), -30 + 10 * (20.0 / 20));
    dev2->WriteSymbolInInterval(14, 2, -20, 0, -40, 0.4); // all at one height
    dev2->WriteSymbolInInterval(13, 2, -20, 0, -20, 0.4); // no interval
    dev2->WriteSymbolInInterval(1, 2, -20, 0, -40, 0.4);  // no segments
    EXPECT_EQ(Records(dev2->Stream()).size(), 2u);

    // in a section: unit max(w, h) / 20, y downward
    auto dev3 = libs.device(true);
    dev3->WriteSectionSymbol(13, 2, 1, 0.5, 0, 0.5, 1, 0);
    recs = Records(dev3->Stream());
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].tag, 101);
    EXPECT_DOUBLE_EQ(D(recs[0].payload, 0), 1 - 10 * 0.05);
    EXPECT_DOUBLE_EQ(D(recs[0].payload, 8), 0.5 + 10 * 0.05);
    EXPECT_EQ(std::uint8_t(recs[0].payload[32]), 2);

    // not embedding: the symbol records
    auto dev4 = libs.device(false);
    dev4->WriteVectorSymbol(12, 1, -50, 0, 0.4, 0.2, 0);
    dev4->WriteSymbolInInterval(13, 2, -20, 0, -40, 0.4);
    dev4->WriteSectionSymbol(13, 2, 1, 0.5, 0, 0.5, 1, 0);
    recs = Records(dev4->Stream());
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].tag, 20);
    EXPECT_EQ(recs[1].tag, 221);
    EXPECT_EQ(recs[2].tag, 104);
}

TEST(QntEmbed, PatternRecordsFollowColouredPatterns)
{
    Libraries libs;
    auto dev = libs.device(true);
    dev->WritePatternColored(5, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0);
    dev->WritePatternColored(0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0);
    dev->WritePatternColored(1001, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0);
    dev->WriteSectionPatternColored(5, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1);
    auto recs = Records(dev->Stream());
    ASSERT_EQ(recs.size(), 6u);
    EXPECT_EQ(recs[0].tag, 231);
    EXPECT_EQ(std::uint8_t(recs[0].payload[65]), 1);
    EXPECT_EQ(recs[1].tag, 229);
    EXPECT_EQ(recs[1].payload, libs.pattern5);
    EXPECT_EQ(std::uint8_t(recs[2].payload[65]), 0);
    EXPECT_EQ(std::uint8_t(recs[3].payload[65]), 0);
    EXPECT_EQ(recs[4].tag, 230);
    EXPECT_EQ(std::uint8_t(recs[4].payload[66]), 1);
    EXPECT_EQ(recs[5].payload, libs.pattern5);

    // and the log plays: each embedded record is read by its owner
    dev->RewriteHeader();
    dev->SaveIfChanged();
    TRecordingDevice player;
    player.FileName = dev->FileName;
    player.PlayCommands();
    const QStringList calls = player.callTexts();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_TRUE(calls[0].endsWith(", 1, bytes:206:" + QString::number(qChecksum(QByteArrayView(libs.pattern5))) + ")"));
    EXPECT_TRUE(calls[3].startsWith("FillSectionPatternColored(5,"));
}

TEST(QntEmbed, PicturesAreStoredBehindTheRecord)
{
    Libraries libs;
    const QString png = libs.dir.filePath(QStringLiteral("p.png"));
    Stripes(8, 10).save(png, "PNG");
    const QString missing = libs.dir.filePath(QStringLiteral("none.png"));

    auto dev = libs.device(true);
    dev->WriteRasterImage(png, 1, 0, -1, 2, -3, 1, 0, 10, 0); // whole picture
    dev->WriteRasterImage(png, 1, 0, -1, 2, -3, 1, 5, 10, 0); // rows 5..9
    {
        // A picture that is not there fails the writing, naming it: the log
        // would otherwise lack it without a word.
        test::ScopedRecordingResponder messages;
        EXPECT_THROW(dev->WriteRasterImage(missing, 1, 0, -1, 2, -3, 1, 0, 10, 0), std::exception);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].text.contains(missing)) << messages.messages[0].text.toStdString();
    }
    dev->WriteRasterStrip(png, 0, 0, -1, 2, -3, 0, 1, 2, -1); // rows 2..9 as PNG
    dev->WriteRasterImage(png, 1, 0, -1, 2, -3, 1, -1, -1, 0); // no clips given: the whole picture
    dev->RewriteHeader();
    dev->SaveIfChanged();

    TRecordingDevice player;
    player.FileName = dev->FileName;
    player.PlayCommands();
    const QStringList calls = player.callTexts();
    ASSERT_EQ(calls.size(), 4) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls[0].startsWith("DrawRasterImage(\"\", 1, 0, -1, 2, -3, "));

    // decode what was stored
    const QByteArray s = dev->Stream();
    std::vector<QImage> stored;
    int pos = 401;
    while (pos < s.size()) {
        const int tag = qFromLittleEndian<std::uint16_t>(s.constData() + pos);
        const int len = qFromLittleEndian<std::uint16_t>(s.constData() + pos + 2);
        const char* p = s.constData() + pos + 4;
        pos += 4 + len;
        if (tag == 220 && p[298]) {
            const std::int64_t n = qFromLittleEndian<std::int64_t>(p + 288);
            stored.push_back(QImage::fromData(s.mid(pos, n)));
            pos += int(n);
        }
    }
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].size(), QSize(8, 10));
    EXPECT_EQ(stored[3].size(), QSize(8, 10));
    EXPECT_EQ(stored[1].size(), QSize(8, 5));
    EXPECT_EQ(stored[1].pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(stored[2].size(), QSize(8, 8));
    EXPECT_EQ(stored[2].pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(stored[2].pixel(0, 7), qRgb(0, 0, 255));
}

TEST(QntEmbed, UncroppedJpegKeepsItsOriginalBytes)
{
    if (!QImageWriter::supportedImageFormats().contains("jpeg"))
        GTEST_SKIP() << "no JPEG writer";
    Libraries libs;
    const QByteArray jpeg = Encode(Stripes(16, 16), "JPEG");
    const QString path = libs.dir.filePath(QStringLiteral("p.jpg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(jpeg);
    f.close();
    auto dev = libs.device(true);
    dev->WriteRasterImage(path, 0, 0, 0, 1, 1, 0, 0, 16, 0);
    const QByteArray s = dev->Stream();
    EXPECT_EQ(qFromLittleEndian<std::int64_t>(s.constData() + 401 + 4 + 288), jpeg.size());
    EXPECT_EQ(s.mid(401 + 4 + 300), jpeg);
}

// A picture of a format of the log's own stored whole, as a picture or as a
// strip of all its rows, is stored as its file holds it: never decoded and
// encoded again, which made a compile of many core photos take minutes.
TEST(QntEmbed, PicturesStoredWholeKeepTheirOwnBytes)
{
    Libraries libs;
    const QImage picture = Stripes(40, 30);
    const struct {
        const char* name;
        QByteArray bytes;
    } kinds[] = {{"p.png", plat::WritePng(picture, plat::PngOptions{2})},
                 {"p.bmp", plat::WriteBmp(picture, 6)},
                 {"p.tif", plat::WriteTiff(picture, 7, 5)},
                 {"p.jpg", plat::WriteJpeg(picture, 90)}};
    for (const auto& k : kinds) {
        const QString path = libs.dir.filePath(QString::fromLatin1(k.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(k.bytes);
        f.close();
        for (bool strip : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (strip ? " strip" : " picture"));
            auto dev = libs.device(true);
            if (strip)
                dev->WriteRasterStrip(path, 0, 0, -1, 2, -3, 0, 1, -1, -1);
            else
                dev->WriteRasterImage(path, 0, 0, -1, 2, -3, 1, -1, -1, 0);
            const QByteArray s = dev->Stream();
            EXPECT_EQ(qFromLittleEndian<std::int64_t>(s.constData() + 401 + 4 + 288), k.bytes.size());
            EXPECT_TRUE(s.mid(401 + 4 + 300) == k.bytes);
        }
    }
}

// A picture larger than the renderer decodes whole is stored as it is when
// it is stored whole, never decoded and encoded again; a strip of some of
// its rows is decoded and stored as a PNG of those rows.
TEST(QntEmbed, LargePicturesStoredWholeKeepTheirOriginalBytes)
{
    Libraries libs;
    QImage picture(4100, 4100, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    for (int y = 2050; y < 4100; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), 4100, qRgb(0, 0, 255));
    const QByteArray png = Encode(picture, "PNG");
    const QString path = libs.dir.filePath(QStringLiteral("scan.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    for (bool strip : {false, true}) {
        SCOPED_TRACE(strip);
        auto dev = libs.device(true);
        if (strip)
            dev->WriteRasterStrip(path, 0, 0, -1, 2, -3, 0, 1, 0, -1);
        else
            dev->WriteRasterImage(path, 0, 0, -1, 2, -3, 1, -1, -1, 0);
        const QByteArray s = dev->Stream();
        EXPECT_EQ(qFromLittleEndian<std::int64_t>(s.constData() + 401 + 4 + 288), png.size());
        EXPECT_TRUE(s.mid(401 + 4 + 300) == png);
    }
    auto dev = libs.device(true);
    dev->WriteRasterStrip(path, 0, 0, -1, 2, -3, 0, 1, 4000, -1); // the last 100 rows
    const QByteArray s = dev->Stream();
    const std::int64_t n = qFromLittleEndian<std::int64_t>(s.constData() + 401 + 4 + 288);
    const QImage rows = QImage::fromData(s.mid(401 + 4 + 300, int(n)));
    EXPECT_EQ(rows.size(), QSize(4100, 100));
    EXPECT_EQ(rows.pixel(0, 0), qRgb(0, 0, 255));
}

// A damaged picture larger than the renderer decodes whole is read through
// the row reader at the compile: stored whole, as rows of an embedded
// picture or as a strip, it is not stored at all and the compile fails with
// one message naming the picture (a missing picture stays linked).
TEST(QntEmbed, ADamagedLargePictureFailsTheCompileNamingIt)
{
    Libraries libs;
    QImage picture(4100, 4100, QImage::Format_RGB32);
    picture.fill(qRgb(0, 128, 0));
    const QByteArray png = Encode(picture, "PNG");
    picture = QImage();
    const QString path = libs.dir.filePath(QStringLiteral("cut scan.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png.left(png.size() / 2));
    f.close();
    struct Case {
        const char* what;
        std::function<void(TRecordingDevice&)> write;
    } cases[] = {
        {"whole", [&](TRecordingDevice& d) { d.WriteRasterImage(path, 0, 0, -1, 2, -3, 1, -1, -1, 0); }},
        {"rows", [&](TRecordingDevice& d) { d.WriteRasterImage(path, 0, 0, -1, 2, -3, 1, 100, 4000, 0); }},
        {"strip", [&](TRecordingDevice& d) { d.WriteRasterStrip(path, 0, 0, -1, 2, -3, 0, 1, 0, -1); }},
        // Rows the cut file no longer holds (rows it still holds are read
        // and stored: only what the strip shows is read).
        {"strip of rows", [&](TRecordingDevice& d) { d.WriteRasterStrip(path, 0, 0, -1, 2, -3, 0, 1, 4000, 4090); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dev = libs.device(true);
        test::ScopedRecordingResponder rec;
        try {
            c.write(*dev);
            ADD_FAILURE() << "stored";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("[") + path + QStringLiteral("]")))
                << e.what();
        }
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("[") + path + QStringLiteral("]")))
            << rec.messages[0].text.toStdString();
        for (const Rec& r : Records(dev->Stream()))
            EXPECT_NE(r.tag, 220);
    }
}

TEST(QntEmbed, BaseDrawingFromTheLibraries)
{
    Libraries libs;
    TRecordingDevice dev(OpenDeviceLibraries(libs.patterns, libs.symbols));
    dev.forwardToBase = true;

    // the vector pattern tiled over 0..2 x 0..1 with unit 0.5: cells of 2,
    // at x 0 and at x 2 (the right edge is included); a segment crossing the
    // border is cut there
    dev.FillPattern(5, 0, 0, 0, 2, 1, 0.5, 0.5);
    QStringList c = dev.callTexts();
    ASSERT_EQ(c.size(), 4);
    EXPECT_TRUE(c[3].startsWith("DrawLine(2, 0, 2")) << c[3].toStdString();
    EXPECT_EQ(c[1], "DrawLine(0, 0, 2, 0)");
    EXPECT_TRUE(c[2].startsWith("DrawLine(1, 0.5, 1, ")) << c[2].toStdString();
    EXPECT_NEAR(c[2].section(", ", 3, 3).chopped(1).toDouble(), 1.0, 1e-5);

    // a cell of no width draws only the outline; pattern 1001 likewise
    for (int pattern : {6, 1001}) {
        dev.clear();
        dev.FillPattern(pattern, 1, 0, 0, 1, 1, 0.5, 0.5);
        EXPECT_EQ(dev.calls.size(), 5u) << pattern;
    }
    dev.clear();
    dev.FillPattern(5, 0, 0, 0, 1, 1, 0, 0.5); // a unit of 0
    dev.FillPattern(5, 0, 0, 0, 1, 1, 0.5, -1);
    EXPECT_EQ(dev.calls.size(), 2u);

    // vector symbol: width x s / 10
    dev.clear();
    dev.DrawVectorSymbol(13, 1, 1, 0, 0.5, 0.5, 0);
    c = dev.callTexts();
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[1], "DrawLine(0.5, 0.5, 1.5, 1)");

    // stroke text "10`2": the grave accent raises the 2 and advances nothing
    dev.clear();
    dev.forwardToBase = true;
    dev.DrawSymbolString(90, QStringLiteral("10`2"), 0, 0, 0, 1, 1, true);
    c = dev.callTexts();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[1], "DrawLine(0.4, 0, 0.4, 1)");
    EXPECT_EQ(c[2], "DrawLine(1.2, 0, 2.2, 1)");
    EXPECT_EQ(c[3], "DrawLine(2.4, 0.5, 3.4, 0.5)");
    double w = 0, h = 0;
    dev.MeasureSymbolString(90, QStringLiteral("10`2"), 1, 1, w, h);
    EXPECT_DOUBLE_EQ(w, 3.0);
    EXPECT_DOUBLE_EQ(h, 1.0);
}

TEST(QntEmbed, MissingLibraryFailsConstruction)
{
    Libraries libs;
    EXPECT_ANY_THROW(OpenDeviceLibraries(libs.dir.filePath(QStringLiteral("nope.pat")), libs.symbols));
}
