// Picture exports of compiled logs: picture sizes at a resolution, the whole
// log as one strip, refusals of pictures a format cannot hold, the HTML
// table, the metafile renderer, the viewer's commands and the hand-over to
// the page-layout program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <sys/types.h>

#include "CorvTestUtil.h"
#include "ViewerTestUtil.h"
#include "compiledlog/LogExport.h"
#include "compiledlog/LogMfObject.h"
#include "compiledlog/viewer/ExportDialogs.h"
#include "foundation/Pictures.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "platform/MetafilePlayer.h"
#include "platform/RecordingCanvas.h"
#include "platform/WmfCanvas.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"
#include "support/RecordingResponder.h"

namespace {

using fixture::QntFixtureWriter;
using fixture::QntHeaderFields;

// A COLORREF keeps red in its low byte and blue in its third, the reverse of QRgb, so the bytes
// are swapped here. 0x00FFE0C0 becomes red 0xC0, green 0xE0, blue 0xFF.
QRgb Rgb(plat::COLORREF c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// The colours the tests look for to tell which part of the log lies where in a picture: a light
// blue for header 1 and, below, a light yellow for the footer.
constexpr plat::COLORREF kHeaderOne = 0x00FFE0C0;
constexpr plat::COLORREF kFooter = 0x00C0FFFF;

// True when at least one pixel of the rectangle has exactly this colour. The alpha byte is masked
// off on both sides, since an image may carry another alpha than the one qRgb sets. An exact match
// needs a lossless picture, which is why the JPEG strip below is checked by its size alone.
bool HasColour(const QImage& img, const QRect& r, plat::COLORREF c)
{
    return corvtest::AnyIn(img, r, [c](QRgb p) { return (p & 0xFFFFFF) == (Rgb(c) & 0xFFFFFF); });
}

// The compression tag (259) of a little-endian TIFF file.
int TiffCompressionTag(const QString& file)
{
    // The answer is -1 for a file that cannot be opened, is too short, is not little-endian or has
    // no such tag, so a failed read cannot pass for a real compression value.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    // Both readers index without a check of their own, so each caller first makes sure the bytes
    // are there. The casts to an unsigned byte keep values from 0x80 up from turning negative:
    // 32773 is read as 32773.
    auto u16 = [&](qsizetype at) { return int(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8)); };
    auto u32 = [&](qsizetype at) { return std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16); };
    // Eight bytes hold the byte-order mark and the offset of the first directory, which is read
    // next.
    if (b.size() < 8 || b[0] != 'I')
        return -1;
    // The offset comes from the file, so it is checked against the file's size before the entry
    // count is read through it.
    const qsizetype ifd = qsizetype(u32(4));
    if (ifd + 2 > b.size())
        return -1;
    const int n = u16(ifd);
    // The directory is a two-byte count followed by entries of 12 bytes. With the directory at 8,
    // entry 0 covers bytes 10 to 21. The second condition ends the loop at the last entry that
    // lies wholly in the file, even when the count claims more.
    for (int i = 0; i < n && ifd + 2 + 12 * (i + 1) <= b.size(); ++i) {
        const qsizetype e = ifd + 2 + 12 * i;
        // The value field starts 8 bytes into the entry. A 16-bit value sits in its first two
        // bytes in a little-endian file, so reading two of the four is enough.
        if (u16(e) == 259)
            return u16(e + 8);
    }
    return -1;
}

// A file that is missing or cannot be read gives the same empty result as a file with nothing in
// it. The hand-over tests rely on that: they poll with this function until a started program has
// written something.
QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test its own temporary folder, prepared viewer settings and a recorder for the
// messages the program would show. Tests write a log with save(), hand the path to open() and
// export into the same folder, so a listing of the folder shows what an export left behind.
class LogExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test's body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        viewertest::PrepareViewerSettings();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the log into the test's folder and returns its full path, ready for open() or the
    // viewer.
    QString save(const QntFixtureWriter& w, const QString& name)
    {
        const QString p = path(name);
        w.save(p);
        return p;
    }
    // A renderer as the viewer keeps it: opened and counted at 96 ppi.
    std::unique_ptr<corv_object> open(const QString& log)
    {
        // The steps build on each other: the name is set before the log is opened, and the
        // resolution before the pages are counted, since the count is made at that resolution.
        auto r = std::make_unique<corv_object>(corvtest::StandardLibraries());
        r->FileName = log;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return a renderer.
        EXPECT_TRUE(r->OpenCompiledLog());
        r->SetResolution(96);
        r->CountPages();
        return r;
    }
    // Members are destroyed in reverse order, so the message recorder goes first and the folder
    // with its files last.
    QTemporaryDir dir;
    test::ScopedRecordingResponder messages;
};

// A short log, top 0 and base -100, no header, footer or report kinds used
// unless asked.
QntFixtureWriter ShortLog(QntHeaderFields h = {})
{
    // The two depths are set here whatever the caller put in them; the other fields of h pass
    // through. At a scale of 50 the 100 units of depth make 2 inches of body, the figure the strip
    // tests count with.
    h.topY = 0;
    h.bottomY = -100;
    return viewertest::PagedLog(-100, h);
}

} // namespace

// Exports the same page in each raster format and checks the pixel size, that something is drawn,
// and either the stated TIFF compression or the stored resolution.
TEST_F(LogExport, PagePicturesHaveThePageSizeAtTheResolution)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    ASSERT_EQ(log->PageCount(), 3);
    // The option's compression code and the tag in the file are two numberings: 7 is written as 5,
    // 0 as 1 and 1 as 32773, while 4 stays 4. A tag of 0 in this table marks a format that is not
    // TIFF.
    const struct {
        const char* name;
        TPictureFormat format;
        int tiffCompression;
        int tiffTag; // the compression the TIFF file states
    } cases[] = {{"page.png", TPictureFormat::Png, 0, 0},     {"page.jpg", TPictureFormat::Jpeg, 0, 0},
                 {"page.bmp", TPictureFormat::Bmp, 0, 0},     {"lzw.tif", TPictureFormat::Tiff, 7, 5},
                 {"g4.tif", TPictureFormat::Tiff, 4, 4},      {"none.tif", TPictureFormat::Tiff, 0, 1},
                 {"packbits.tif", TPictureFormat::Tiff, 1, 32773}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh options for each case, so no setting of one format carries over to the next.
        TLogExportOptions o;
        o.format = c.format;
        o.fileName = path(QString::fromLatin1(c.name));
        o.resolution = 150;
        // Pages are numbered from 0 in the options, so this is the second of the three.
        o.page = 1;
        o.tiffCompression = c.tiffCompression;
        const TExportOutcome r = ExportLogPicture(*log, o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const QImage img = LoadBitmap32(o.fileName);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(1275, 1650)); // 8.5 x 11 inches at 150
        // The second page shows header 2's box at its top.
        EXPECT_TRUE(corvtest::DarkIn(img, QRect(0, 0, 1275, 300)));
        // TIFF files are checked for their compression, the other formats for their resolution.
        if (c.tiffTag) {
            EXPECT_EQ(TiffCompressionTag(o.fileName), c.tiffTag);
        } else {
            // The file carries the resolution it was drawn at, so that other
            // programs place it at its true size.
            const QImage own(o.fileName);
            // 150 / 0.0254 is 5905.5 dots per metre, while QImage reports a whole number, hence
            // the tolerance of 1.
            EXPECT_NEAR(own.dotsPerMeterX(), 150 / 0.0254, 1);
            EXPECT_NEAR(own.dotsPerMeterY(), 150 / 0.0254, 1);
        }
    }
    // Group 4 forces a black-and-white picture.
    const QImage g4 = LoadBitmap32(path(QStringLiteral("g4.tif")));
    // No pixel may be anything but pure black or pure white, so a grey left by smoothing would
    // fail. The file is the one the loop above wrote.
    EXPECT_FALSE(corvtest::AnyIn(g4, g4.rect(), [](QRgb p) {
        return (p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF;
    }));
}

TEST_F(LogExport, APageTheCallerCountedIsDrawnEvenWhenRoundingLosesIt)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    ASSERT_EQ(log->PageCount(), 3);
    // Counting at 96 gave indexes 0 to 2. Raising the last index by hand stands for a caller whose
    // own count came to one page more.
    log->LastPageIndex = 3; // the caller counted a fourth page at its resolution
    TLogExportOptions o;
    o.fileName = path(QStringLiteral("last.png"));
    o.page = 3;
    ASSERT_TRUE(ExportLogPicture(*log, o).ok);
    const QImage fourth = LoadBitmap32(o.fileName);
    o.fileName = path(QStringLiteral("third.png"));
    o.page = 2;
    ASSERT_TRUE(ExportLogPicture(*log, o).ok);
    // The page lost to rounding is drawn as the last page there is: index 3 gives the same pixels
    // as index 2.
    EXPECT_EQ(fourth, LoadBitmap32(o.fileName));
    // A page nobody counted is refused.
    o.fileName = path(QStringLiteral("none.png"));
    // Index 5 lies past the last index of 3. The message counts from 1 for the reader and so
    // speaks of page 6.
    o.page = 5;
    const TExportOutcome r = ExportLogPicture(*log, o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("has no page 6"))) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(o.fileName));
}

// The strip's height is the depth range divided by the scale, plus the header and footer asked
// for. It is checked first for the bare body and then with both.
TEST_F(LogExport, WholeLogIsOneStripOfTheDepthRangeAtTheScale)
{
    auto log = open(save(ShortLog(), QStringLiteral("short.qnt")));
    TLogExportOptions o;
    o.format = TPictureFormat::Jpeg;
    o.fileName = path(QStringLiteral("strip.jpg"));
    o.entireLog = true;
    // Kind 0 leaves the header and the footer out together with their margins, so the height is
    // the body's 200 pixels and nothing more.
    o.headerKind = o.footerKind = 0;
    o.scale = 50;
    o.resolution = 100;
    EXPECT_EQ(ExportPictureSize(*log, o).height, 200); // Ceil(100 / 50 x 100)
    ASSERT_TRUE(ExportLogPicture(*log, o).ok);
    // 8.5 inches at 100 pixels per inch make the 850 pixels of width.
    EXPECT_EQ(LoadBitmap32(o.fileName).size(), QSize(850, 200));

    // Header 1 (2 in) and footer 1 (1.5 in), each with the 0.25 in margin.
    o.format = TPictureFormat::Png;
    o.fileName = path(QStringLiteral("strip.png"));
    o.headerKind = o.footerKind = 1;
    ASSERT_TRUE(ExportLogPicture(*log, o).ok);
    const QImage img = LoadBitmap32(o.fileName);
    // 2.25 inches of header, 2 of body and 1.75 of footer make 6 inches, which is 600 pixels at
    // 100 per inch.
    ASSERT_EQ(img.size(), QSize(850, 600));
    // The header ends at 225 and the body at 425. The first rectangle lies inside the header; the
    // other two start at 430 and 440, below the body, where the footer's colour must be found and
    // the header's must not.
    EXPECT_TRUE(HasColour(img, QRect(60, 30, 700, 150), kHeaderOne));
    EXPECT_FALSE(HasColour(img, QRect(0, 430, 850, 170), kHeaderOne));
    EXPECT_TRUE(HasColour(img, QRect(60, 440, 700, 150), kFooter));
}

// The same strip with a report above it. Everything else has to move down by the report's 125
// pixels and keep its size.
TEST_F(LogExport, WholeLogCarriesTheReportAtItsTop)
{
    QntHeaderFields h;
    h.reportFlag = 1;
    h.report = 1;
    QntFixtureWriter w = ShortLog(h);
    // Red 0xFF with green and blue 0xD0, a colour different from the header's and the footer's, so
    // the three boxes cannot be mistaken for each other.
    constexpr plat::COLORREF kReport = 0x00D0D0FF;
    // The box reaches from 0.1 to 0.9 inch, rows 10 to 90 at 100 per inch. The check below looks
    // at rows 15 to 84, inside it.
    w.sectionTextBox(0.5, 0.1, 8.0, 0.9, 5, 0, 1, 1, kReport, QStringLiteral("REPORT"), 18, 0.1, 0.1, 0.1, 0.1);
    auto log = open(save(w, QStringLiteral("report.qnt")));
    TLogExportOptions o;
    o.format = TPictureFormat::Png;
    o.fileName = path(QStringLiteral("report.png"));
    o.entireLog = true;
    // Header and footer kinds are left at their defaults, and the checks below expect both parts
    // in the picture.
    o.scale = 50;
    o.resolution = 100;
    ASSERT_TRUE(ExportLogPicture(*log, o).ok);
    const QImage img = LoadBitmap32(o.fileName);
    // 1.25 in of report, then 2.25 + 2 + 1.75 in as without it.
    ASSERT_EQ(img.size(), QSize(850, 725));
    // The report takes rows 0 to 124, the header 125 to 349, the body 350 to 549 and the footer
    // 550 to 724. Each rectangle stays inside its part, and the header's colour must not reach up
    // into the report.
    EXPECT_TRUE(HasColour(img, QRect(60, 15, 700, 70), kReport));
    EXPECT_FALSE(HasColour(img, QRect(0, 0, 850, 125), kHeaderOne));
    EXPECT_TRUE(HasColour(img, QRect(60, 150, 700, 150), kHeaderOne));
    EXPECT_TRUE(HasColour(img, QRect(60, 565, 700, 150), kFooter));
}

// An export borrows the viewer's own renderer and sets it to another resolution and scale.
// Afterwards all the listed fields must hold their former values, or the viewer would go on
// drawing with the export's.
TEST_F(LogExport, TheRendererIsLeftAsTheViewerHadIt)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    // The page and the depth are moved away from what opening the log gave, so an export that
    // merely put back the file's values would be noticed.
    log->CurrentPage = 1;
    log->header.TopY = -300; // a depth interval chosen in the viewer
    const corv_object& r = *log;
    // make_tuple copies the values, so this snapshot stays as it is while r goes on showing the
    // live renderer. Canvas is among them, so a drawing target left over from the export counts as
    // a difference too.
    const auto before = std::make_tuple(r.PixelsPerInch, r.XScale, r.YScale, r.PageHeightPx, r.PageWidthPx,
                                        r.LastPageIndex, r.CurrentPage, r.LastBodyPage, r.header.TopY,
                                        r.header.Continuous, r.header.VerticalScale, r.Canvas);
    // Both kinds of export run on the same renderer and are compared with the one snapshot taken
    // before the first.
    for (bool whole : {false, true}) {
        TLogExportOptions o;
        o.fileName = path(QStringLiteral("p.png"));
        o.resolution = 150;
        o.entireLog = whole;
        o.scale = 200;
        ASSERT_TRUE(ExportLogPicture(*log, o).ok);
        const auto after = std::make_tuple(r.PixelsPerInch, r.XScale, r.YScale, r.PageHeightPx, r.PageWidthPx,
                                           r.LastPageIndex, r.CurrentPage, r.LastBodyPage, r.header.TopY,
                                           r.header.Continuous, r.header.VerticalScale, r.Canvas);
        EXPECT_TRUE(before == after);
    }
}

// Three steps on one deep log: a JPEG with too many rows, a bitmap with too many bytes, and one
// page of the same log, which fits. A refusal must come with the size in its message and leave the
// folder untouched.
TEST_F(LogExport, PictureTooLargeForItsFormatIsRefusedWithItsSizeAndNoFile)
{
    QntHeaderFields h;
    auto log = open(save(viewertest::PagedLog(-100000, h), QStringLiteral("deep.qnt")));
    TLogExportOptions o;
    o.entireLog = true;
    o.scale = 100;
    o.resolution = 96;

    // 1003 inches at 96: past what a JPEG picture holds.
    o.format = TPictureFormat::Jpeg;
    o.fileName = path(QStringLiteral("deep.jpg"));
    TExportOutcome r = ExportLogPicture(*log, o);
    EXPECT_FALSE(r.ok);
    // The width is 8.5 x 96 = 816 and the height 1003 x 96 = 96288, made up of 2.25 inches of
    // header, 999 of body and 1.75 of footer.
    EXPECT_TRUE(r.message.contains(QStringLiteral("816x96288"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("JPEG"))) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(o.fileName));
    ASSERT_FALSE(messages.messages.empty());
    // The refusal is shown as a warning besides being returned in the outcome.
    EXPECT_EQ(messages.messages.back().kind, plat::MessageKind::Warning);

    // A bitmap of several gigabytes: refused, and an older file of the name
    // stays as it was.
    o.format = TPictureFormat::Bmp;
    o.fileName = path(QStringLiteral("deep.bmp"));
    o.resolution = 2400;
    {
        // The block closes the file before the export starts, so the old bytes are on disk and no
        // handle is open on it.
        QFile old(o.fileName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older picture");
    }
    r = ExportLogPicture(*log, o);
    EXPECT_FALSE(r.ok);
    // At 2400 per inch the same 8.5 by 1003 inches come to 20400 by 2407200 pixels.
    EXPECT_TRUE(r.message.contains(QStringLiteral("20400x2407200"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("MB"))) << r.message.toStdString();
    EXPECT_EQ(FileBytes(o.fileName), QByteArray("older picture"));
    // Counting the files also catches a partly written temporary file, under whatever name, from
    // either refusal.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // the log and the older picture

    // The same log exported a page at a time fits.
    o.entireLog = false;
    // One page at 96 per inch is 816 by 1056 pixels, far below the limit the strip ran into under
    // the same name.
    o.resolution = 96;
    o.format = TPictureFormat::Jpeg;
    o.fileName = path(QStringLiteral("deep.jpg"));
    EXPECT_TRUE(ExportLogPicture(*log, o).ok);
}

// A picture too large at the resolution asked for names that resolution and
// the largest one that works for the log, and that one does work while one
// more pixel per inch does not.
TEST_F(LogExport, TooLargeNamesTheLargestResolutionThatWorks)
{
    QntHeaderFields h;
    auto log = open(save(viewertest::PagedLog(-100000, h), QStringLiteral("deep.qnt")));
    // The two formats meet different limits: a bitmap its size in bytes, a JPEG its 65500 rows.
    for (TPictureFormat format : {TPictureFormat::Bmp, TPictureFormat::Jpeg}) {
        SCOPED_TRACE(int(format));
        TLogExportOptions o;
        o.entireLog = true;
        o.scale = 100;
        o.resolution = 2400;
        o.format = format;
        o.fileName = path(format == TPictureFormat::Bmp ? QStringLiteral("deep.bmp") : QStringLiteral("deep.jpg"));
        const TExportOutcome r = ExportLogPicture(*log, o);
        ASSERT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(QStringLiteral("at 2400 pixels per inch"))) << r.message.toStdString();
        const QRegularExpression largest(QStringLiteral("The largest resolution that works for this log is (\\d+) pixels per inch"));
        const QRegularExpressionMatch m = largest.match(r.message);
        ASSERT_TRUE(m.hasMatch()) << r.message.toStdString();
        // The number is taken from the message itself, so the test holds the advice given to the
        // user against the real limit. For JPEG it comes to 65: 1003 inches x 65 are 65195 rows,
        // while x 66 are 66198, past 65500.
        const int works = m.captured(1).toInt();
        // 0 would mean that no resolution works, and 2400 is the one just refused, so a useful
        // answer lies strictly between them.
        ASSERT_GT(works, 0);
        ASSERT_LT(works, 2400);
        // The size is worked out and judged without drawing, so the pictures just at the limit are
        // not made for this check.
        o.resolution = works + 1;
        EXPECT_FALSE(RasterSizeRefusal(format, ExportPictureSize(*log, o)).isEmpty());
        o.resolution = works;
        EXPECT_TRUE(RasterSizeRefusal(format, ExportPictureSize(*log, o)).isEmpty());
    }
}

// The picture exports write under the name with the kind's extension when
// the name tells another kind; the outcome names the file written.
TEST_F(LogExport, EachExportIsNamedByItsKind)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    // An ending that belongs to the format is kept as typed, as with t.TIFF. One of another kind,
    // or none, gets the format's own ending added behind it: j.bmp becomes j.bmp.jpg and w becomes
    // w.wmf.
    const struct {
        TPictureFormat format;
        const char* asked;
        const char* written;
        QByteArray magic;
    } cases[] = {{TPictureFormat::Jpeg, "j.bmp", "j.bmp.jpg", QByteArray("\xFF\xD8")},
                 {TPictureFormat::Png, "p.jpg", "p.jpg.png", QByteArray("\x89PNG")},
                 {TPictureFormat::Bmp, "b.png", "b.png.bmp", QByteArray("BM")},
                 {TPictureFormat::Tiff, "t.png", "t.png.tif", QByteArray("II*")},
                 {TPictureFormat::Tiff, "t.TIFF", "t.TIFF", QByteArray("II*")},
                 {TPictureFormat::Emf, "m.wmf", "m.wmf.emf", QByteArray()},
                 {TPictureFormat::Wmf, "w", "w.wmf", QByteArray("\xD7\xCD\xC6\x9A")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TLogExportOptions o;
        o.format = c.format;
        o.resolution = 48;
        o.fileName = path(QString::fromLatin1(c.asked));
        const TExportOutcome r = ExportLogPicture(*log, o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        // The outcome lists exactly one file, under the name really written and not the one asked
        // for.
        ASSERT_EQ(r.files, QStringList{path(QString::fromLatin1(c.written))});
        EXPECT_TRUE(FileBytes(r.files.front()).startsWith(c.magic));
        // Where the name was changed, nothing may lie under the name asked for. Where it was kept
        // the two are the same file, so the check would be wrong there.
        if (QString::fromLatin1(c.asked) != QString::fromLatin1(c.written))
            EXPECT_FALSE(QFileInfo::exists(o.fileName));
    }
}

// The target's folder does not exist, and the export must not create it. A raster picture, a
// metafile and an HTML table are tried in turn.
TEST_F(LogExport, UnwritableTargetFailsWithItsNameAndLeavesNothing)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    for (TPictureFormat f : {TPictureFormat::Png, TPictureFormat::Emf, TPictureFormat::Html}) {
        TLogExportOptions o;
        o.format = f;
        o.fileName = path(QStringLiteral("missing folder/out.pic"));
        const TExportOutcome r = ExportLogPicture(*log, o);
        EXPECT_FALSE(r.ok);
        // The text looked for stops before the ending, because the export may add its format's own
        // ending to a name such as out.pic.
        EXPECT_TRUE(r.message.contains(path(QStringLiteral("missing folder/out")))) << r.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing folder"))));
    }
    // Folders are listed as well as files, so a folder made on the way would show up beside the
    // log.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("well.qnt")});
}

// Checks the size rule alone, without a log or a picture. 65500 rows is the last height a JPEG
// takes, and PNG accepts 65501, so that limit belongs to JPEG. For TIFF the limit lies between
// 20000 x 13000, 260 million pixels, and 20000 x 14000, 280 million. A width of 0 is refused as
// well.
TEST_F(LogExport, RefusalsFollowTheFormatLimits)
{
    const struct {
        TPictureFormat format;
        std::int64_t width, height;
        bool refused;
    } cases[] = {{TPictureFormat::Jpeg, 816, 65500, false}, {TPictureFormat::Jpeg, 816, 65501, true},
                 {TPictureFormat::Png, 816, 65501, false},  {TPictureFormat::Tiff, 20000, 13000, false},
                 {TPictureFormat::Tiff, 20000, 14000, true}, {TPictureFormat::Bmp, 0, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // An empty text from RasterSizeRefusal means the size fits, so the test for emptiness is
        // turned round to compare it with refused.
        EXPECT_EQ(!RasterSizeRefusal(c.format, TRasterSize{c.width, c.height}).isEmpty(), c.refused);
    }
}

// The table's picture addresses lead to the pictures whatever the export
// was named: a '#', '%', blank, '&' or quote in the name is written so that
// a browser reading the attribute and the address finds the file.
TEST_F(LogExport, HtmlTableAddressesFindPicturesOfEveryName)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    // A raw '#' would start a fragment, a '?' a query, and a '%' an escape, so each would cut or
    // change the address. The '&' and the quotes matter one step earlier, in the HTML attribute.
    for (const QString base : {QStringLiteral("well #1"), QStringLiteral("core 100%"),
                               QStringLiteral("a&b \"q\" ?x")}) {
        SCOPED_TRACE(base.toStdString());
        TLogExportOptions o;
        o.format = TPictureFormat::Html;
        o.fileName = path(base + QStringLiteral(".html"));
        o.resolution = 96;
        o.quiet = true;
        const TExportOutcome r = ExportLogPicture(*log, o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const QString html = QString::fromLatin1(FileBytes(o.fileName));
        const QRegularExpression src(QStringLiteral("SRC=\"([^\"]*)\""));
        int found = 0;
        // Goes the way a browser goes: it takes the attribute's text, undoes the HTML escapes,
        // resolves the address against the table's own address and looks for the file.
        for (auto it = src.globalMatch(html); it.hasNext(); ++found) {
            QString value = it.next().captured(1);
            // &amp; is undone last. Done first, a text such as &amp;quot; would turn into &quot;
            // and then wrongly into a quote.
            value.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            // StrictMode makes Qt reject an address with characters that should have been escaped
            // instead of mending it, and toLocalFile below undoes the percent escapes.
            const QUrl address = QUrl::fromLocalFile(o.fileName).resolved(QUrl(value, QUrl::StrictMode));
            EXPECT_TRUE(address.isValid()) << value.toStdString();
            EXPECT_TRUE(QFileInfo(address.toLocalFile()).isFile())
                << value.toStdString() << " -> " << address.toLocalFile().toStdString();
        }
        // One address for each page. Without this count a table with no pictures would pass, since
        // the loop would check nothing.
        EXPECT_EQ(found, 3);
    }
}

TEST_F(LogExport, HtmlTableNamesEveryPagePicture)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    // The export draws the pages in its own order. The viewer's page must be back at 2 when it is
    // done, which is checked further down.
    log->CurrentPage = 2;
    TLogExportOptions o;
    o.format = TPictureFormat::Html;
    o.fileName = path(QStringLiteral("well.html"));
    o.resolution = 96;
    o.jpegQuality = 70;
    const TExportOutcome r = ExportLogPicture(*log, o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The table itself and one picture for each of the three pages.
    EXPECT_EQ(r.files.size(), 4);
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
        const QString picture = path(QStringLiteral("well_page_000%1.jpg").arg(i));
        // Letter size at 96 per inch: 8.5 x 96 = 816 and 11 x 96 = 1056.
        EXPECT_EQ(LoadBitmap32(picture).size(), QSize(816, 1056));
        names << QFileInfo(picture).fileName();
    }
    const QByteArray html = FileBytes(o.fileName);
    EXPECT_TRUE(html.startsWith("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>\r\n  <TR>\r\n"
                                "    <TD><IMG BORDER=0 SRC=\"well_page_0001.jpg\"></TD>\r\n  </TR>\r\n"));
    // The file is the lines of HtmlTableLines joined by CR LF with one more at the end. The names
    // in it carry no folder, so the table and its pictures can be moved together.
    EXPECT_EQ(QString::fromLatin1(html), HtmlTableLines(names).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(log->CurrentPage, 2);
    // The closing message names the file and the page count.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_TRUE(messages.messages.back().text.endsWith(QStringLiteral(" with 3 pages was successfully created.")));
    // Page numbers are padded to four digits and grow past that without being cut: 1 gives 0001,
    // 10000 stays 10000.
    EXPECT_TRUE(HtmlPagePictureName(o.fileName, 10000).endsWith(QStringLiteral("/well_page_10000.jpg")));
}

// An HTML table asked for under a picture's name is written as a page named
// by its kind; its pictures are named after it.
TEST_F(LogExport, HtmlTableAskedUnderAPicturesNameIsNamedAsHtml)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    // Both .html and .htm count as the right ending, in any case of letters as s.HTM shows. Other
    // names get .html added.
    const struct {
        const char* asked;
        const char* written;
    } cases[] = {{"p.jpg", "p.jpg.html"}, {"q.png", "q.png.html"}, {"r", "r.html"}, {"s.HTM", "s.HTM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TLogExportOptions o;
        o.format = TPictureFormat::Html;
        o.fileName = path(QString::fromLatin1(c.asked));
        o.resolution = 48;
        o.quiet = true;
        const TExportOutcome r = ExportLogPicture(*log, o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        ASSERT_FALSE(r.files.isEmpty());
        EXPECT_EQ(r.files.front(), path(QString::fromLatin1(c.written)));
        // The function that tells the name beforehand must agree with the name the export used, or
        // a caller asking about an existing file would ask about the wrong one.
        EXPECT_EQ(LogExportFileName(TPictureFormat::Html, o.fileName), r.files.front());
        EXPECT_TRUE(FileBytes(r.files.front()).startsWith("<TABLE"));
        if (QString::fromLatin1(c.asked) != QString::fromLatin1(c.written))
            EXPECT_FALSE(QFileInfo::exists(o.fileName));
        // The table comes first in the list. The files after it are the page pictures, which stay
        // JPEG whatever ending was asked for.
        for (const QString& f : r.files.mid(1))
            EXPECT_TRUE(f.endsWith(QStringLiteral(".jpg")) && FileBytes(f).startsWith("\xFF\xD8")) << f.toStdString();
    }
}

// Writes the log as WMF and as EMF, reads each back and checks its size in units and the places of
// header, footer and body.
TEST_F(LogExport, MetafilesHoldTheWholeLogAtNinetySixUnitsPerInch)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    for (TPictureFormat f : {TPictureFormat::Wmf, TPictureFormat::Emf}) {
        SCOPED_TRACE(f == TPictureFormat::Wmf ? "WMF" : "EMF");
        TLogExportOptions o;
        o.format = f;
        o.fileName = path(f == TPictureFormat::Wmf ? QStringLiteral("well.wmf") : QStringLiteral("well.emf"));
        o.headerKind = 1;
        o.footerKind = 1;
        const TExportOutcome r = ExportLogPicture(*log, o);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        plat::MetafilePlayer mf;
        QString error;
        ASSERT_TRUE(mf.loadFile(o.fileName, &error)) << error.toStdString();
        // 2.25 + 19 + 1.75 inches, and a quarter inch below.
        const plat::Size size = mf.sizeAt(96);
        EXPECT_EQ(size.cx, 816);
        EXPECT_NEAR(size.cy, 2208 + 24, 1);
        // Drawn at one pixel for each unit, so the rectangles below can be given in the metafile's
        // own units.
        const QImage img = plat::RenderMetafileFileToImage(o.fileName, plat::Size{816, 2232}, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_TRUE(HasColour(img, QRect(60, 30, 700, 150), kHeaderOne));
        // The footer starts 1.75 inches, 168 units, above 2208, that is at 2040. The rectangle
        // covers rows 2058 to 2187 and so lies inside it.
        EXPECT_TRUE(HasColour(img, QRect(60, 2208 - 150, 700, 130), kFooter));
        EXPECT_TRUE(corvtest::DarkIn(img, QRect(0, 300, 816, 1800))); // the depth labels
    }
}

TEST_F(LogExport, MetafileLayoutFollowsTheHeaderAndFooterKinds)
{
    QntHeaderFields h;
    // Gives the log a second footer, which the second block below asks for.
    h.footer2 = 1;
    const QString logFile = save(viewertest::PagedLog(-2000, h), QStringLiteral("well.qnt"));
    // Each layout gets a fresh object, as Prepare and WriteMetafile leave their results in its
    // fields. The order is name, load, output name, then Prepare and WriteMetafile.
    auto make = [&] {
        auto mf = std::make_unique<logmf_object>(corvtest::StandardLibraries());
        mf->FileName = logFile;
        EXPECT_TRUE(mf->loadFile());
        mf->MetafileName = path(QStringLiteral("out.wmf"));
        return mf;
    };
    QString error;
    {
        auto mf = make();
        ASSERT_TRUE(mf->Prepare(0, 0, &error)) << error.toStdString();
        ASSERT_TRUE(mf->WriteMetafile(&error)) << error.toStdString();
        EXPECT_EQ(mf->BodyTop, 12); // an eighth of an inch
        // The body is 1900 units of depth at 100 to the inch, 19 inches or 1824 units. The other
        // 48 are half an inch of margin, 12 of them above the body.
        EXPECT_EQ(mf->TotalHeight, 1824 + 48);
    }
    {
        auto mf = make();
        ASSERT_TRUE(mf->Prepare(2, 2, &error)) << error.toStdString();
        ASSERT_TRUE(mf->WriteMetafile(&error)) << error.toStdString();
        // Headers and footers share one numbering of sections: header 2 is section 2 and footer 2
        // is section 4.
        EXPECT_EQ(mf->HeaderSection, 2);
        EXPECT_EQ(mf->FooterSection, 4);
        EXPECT_EQ(mf->BodyTop, 120); // header 2 (1 in) and the margin
        // 120 for the header with its margin, 1824 for the body and 120 for the footer with its
        // margin make 2064.
        EXPECT_EQ(mf->TotalHeight, 120 + 1824 + 120);
    }
}

// 1003 inches x 96 are 96288 units, past the 32767 a signed 16-bit coordinate can hold. The limit
// applies to an EMF too, which is the format asked for here.
TEST_F(LogExport, MetafileTallerThanSixteenBitsIsRefusedWithItsSize)
{
    auto log = open(save(viewertest::PagedLog(-100000), QStringLiteral("deep.qnt")));
    TLogExportOptions o;
    o.format = TPictureFormat::Emf;
    o.fileName = path(QStringLiteral("deep.emf"));
    const TExportOutcome r = ExportLogPicture(*log, o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("816 x 96288 units"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("32767"))) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(o.fileName));
}

// ---- the viewer --------------------------------------------------------------------

namespace {

// Plays the user in the export dialogs. It keeps the values the viewer offered and then either
// cancels or changes them through answer and accepts, so a test sees both the defaults and the
// effect of a choice.
class ExportDialogs : public viewertest::ScriptedDialogs {
public:
    std::optional<TLogExportOptions> offered;
    std::optional<TBmpOpsMode> mode;
    std::function<void(TLogExportOptions&)> answer; // unset: Cancel
    bool PictureOptions(QWidget*, TBmpOpsMode m, int, int, TLogExportOptions& v) override
    {
        mode = m;
        // Copied before answer runs, so offered holds the viewer's defaults and not the test's
        // changes.
        offered = v;
        // With no answer set, the options go back unchanged and false stands for Cancel.
        if (!answer)
            return false;
        answer(v);
        return true;
    }
    // Works like PictureOptions but has no mode to note, so mode keeps the value of the last
    // picture dialog.
    bool MetafileOptions(QWidget*, TLogExportOptions& v) override
    {
        offered = v;
        if (!answer)
            return false;
        answer(v);
        return true;
    }
};

} // namespace

// Runs the viewer's commands for BMP, WMF and TIFF in turn: first cancelled, to see the defaults
// and that nothing is written, then accepted with one value changed.
TEST_F(LogExport, ViewerCommandsOfferTheirDefaultsAndExport)
{
    // Set before the viewer opens, so that the 120 offered below can be traced to the settings.
    gLogSettings.ExportResolution = 120;
    ExportDialogs dialogs;
    const QString logFile = save(viewertest::PagedLog(), QStringLiteral("well.qnt"));
    QPointer<TCorscopeFrm> v = viewertest::OpenViewer(logFile, &dialogs);
    ASSERT_FALSE(v->NoPages);

    v->BMP1Click();
    ASSERT_TRUE(dialogs.offered);
    EXPECT_EQ(dialogs.mode, TBmpOpsMode::Bmp);
    EXPECT_EQ(dialogs.offered->fileName, path(QStringLiteral("well.bmp")));
    EXPECT_EQ(dialogs.offered->bmpPixelFormat, 2);
    EXPECT_EQ(dialogs.offered->resolution, 120);
    EXPECT_EQ(dialogs.offered->headerKind, 1);
    EXPECT_DOUBLE_EQ(dialogs.offered->scale, 100);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("well.bmp")))); // cancelled

    // The file name is left as offered, so the picture goes to well.bmp beside the log.
    dialogs.answer = [](TLogExportOptions& o) { o.resolution = 48; };
    v->BMP1Click();
    const QImage bmp = LoadPicture(path(QStringLiteral("well.bmp")));
    // 8.5 x 48 = 408 and 11 x 48 = 528.
    EXPECT_EQ(bmp.size(), QSize(408, 528));
    // An accepted resolution is stored as the next default; the cancelled dialog before it had no
    // such effect to show.
    EXPECT_EQ(gLogSettings.ExportResolution, 48);

    v->WMF1Click();
    ASSERT_TRUE(dialogs.offered);
    EXPECT_EQ(dialogs.offered->fileName, path(QStringLiteral("well.wmf")));
    EXPECT_EQ(dialogs.offered->headerKind, 1); // the log's first-page header
    EXPECT_EQ(dialogs.offered->footerKind, 0); // a paged log: its first-page footer
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("well.wmf"))));

    dialogs.answer = [](TLogExportOptions& o) { o.tiffCompression = 7; };
    v->IFF1Click();
    EXPECT_EQ(dialogs.offered->tiffCompression, 1);
    EXPECT_EQ(dialogs.offered->tiffImageFormat, 5);
    // The dialog offered 1 and the answer chose 7, which is written as tag 5. The tag proves that
    // the answer and not the default was used.
    EXPECT_EQ(TiffCompressionTag(path(QStringLiteral("well.tiff"))), 5);
    v->close();
    // Closing leaves the window's deletion for later. Running it here ends the viewer before the
    // test's folder and dialogs go.
    viewertest::RunDeferredDeletes();
}

// Puts one of each special case into a log, exports it as WMF through the viewer, plays the file
// into a canvas that records its calls as text, and counts the lines that show how each was drawn.
TEST_F(LogExport, TheViewersMetafileExportDrawsHeaderPicturesAsBitmapsAndCirclesAsChords)
{
    // A header metafile picture filled red and a blue circle in the body.
    QByteArray red;
    {
        plat::WmfCanvas wmf(plat::Size{40, 20}, 96, false);
        // With no pen the fill has no outline, so the picture is the red area alone. COLORREF red
        // is 0x000000FF.
        wmf.setPen(plat::Pen{plat::psClear, 0, 0});
        wmf.fillRect(plat::Rect{0, 0, 40, 20}, plat::Brush::solid(0x000000FF));
        red = wmf.finish();
    }
    QntFixtureWriter w = viewertest::PagedLog();
    // The picture covers 1 by 0.5 inch from (1, 0.25), which at 96 per inch is the rectangle 96,24
    // to 192,72 expected below.
    w.sectionPicture(1.0, 0.25, 2.0, 0.75, 0, 1, red);
    // Blue is used for the circle alone, so blue lines can be counted as its chords.
    w.color(0x00FF0000);
    w.circle(3.0, -500, 0.5);
    // A bold 11-point font (bold 700 in a metafile, 900 on the screen), and a
    // header raster symbol whose colour the next line takes.
    w.font(QStringLiteral("Arial"), 11, 1, 0);
    w.depthText(1.0, -300, 0, 1, 0, 0, QStringLiteral("BOLD"));
    QntFixtureWriter::Image ink{};
    w.sectionRasterSymbol(3.0, 0.25, 3.5, 0.75, ink, 0x00008000, 0x00FFFFFF, 1);
    // No colour is set before this line. It must come out in the symbol's green, 0x00008000, which
    // is what symbolLines counts.
    w.line(1.0, -600, 3.0, -600);
    const QString logFile = save(w, QStringLiteral("pictures.qnt"));
    ExportDialogs dialogs;
    // Changes nothing but still counts as OK, so the export runs with the values offered.
    dialogs.answer = [](TLogExportOptions&) {};
    QPointer<TCorscopeFrm> v = viewertest::OpenViewer(logFile, &dialogs);
    ASSERT_FALSE(v->NoPages);
    v->WMF1Click();
    v->close();
    viewertest::RunDeferredDeletes();

    const QString wmfFile = path(QStringLiteral("pictures.wmf"));
    plat::MetafilePlayer player;
    QString error;
    ASSERT_TRUE(player.loadFile(wmfFile, &error)) << error.toStdString();
    const plat::Size size = player.sizeAt(96);
    plat::RecordingCanvas canvas(96, size);
    ASSERT_TRUE(player.play(canvas, plat::Rect{0, 0, size.cx, size.cy}, &error)) << error.toStdString();
    int pictures = 0, chords = 0, bold = 0, symbolLines = 0;
    for (const QString& l : canvas.lines()) {
        // The header's metafile must arrive as a bitmap of 96 by 48 pixels, one pixel for each
        // unit of its rectangle.
        if (l.startsWith(QStringLiteral("StretchDraw 96,24,192,72 src=0,0,96,48 picture=96x48")))
            ++pictures;
        if (l.startsWith(QStringLiteral("Line ")) && l.endsWith(QStringLiteral("/FF0000")))
            ++chords;
        if (l.startsWith(QStringLiteral("Text ")) && l.contains(QStringLiteral("\"BOLD\""))) {
            ++bold;
            // The height of -14 comes from 11 points x 96 / 72 = 14.67, and 700 is the weight a
            // metafile is given for bold.
            EXPECT_TRUE(l.contains(QStringLiteral(" font=Arial/-14/0/0/700/"))) << l.toStdString();
        }
        if (l.startsWith(QStringLiteral("Line ")) && l.endsWith(QStringLiteral("/008000")))
            ++symbolLines;
        // Had the red metafile been replayed record by record, its solid red fill would appear
        // here.
        EXPECT_FALSE(l.contains(QStringLiteral("brush=solid/0000FF"))) << l.toStdString();
    }
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(symbolLines, 1);
    EXPECT_EQ(pictures, 1) << canvas.lines().size();
    // The circle is drawn as 361 straight blue lines and not as an ellipse record.
    EXPECT_EQ(chords, 361);
    // The temporary metafile used on the way has to be removed once the export is done.
    EXPECT_FALSE(QFileInfo::exists(logmf_object::TempMetafileName()));
}

// Hands pictures over without the page-layout program and then with a shell script in its place,
// which writes down how it was called.
TEST_F(LogExport, HandOverWritesNumberedPicturesAndStartsThePageLayoutProgram)
{
    // The system folder is a global setting. It is kept here and put back at the end, so later
    // tests do not write into a folder that is gone.
    const QString keepSystem = gSystemFolder;
    gSystemFolder = path(QStringLiteral("System/"));
    ExportDialogs dialogs;
    QPointer<TCorscopeFrm> v = viewertest::OpenViewer(save(viewertest::PagedLog(), QStringLiteral("well.qnt")), &dialogs);
    ASSERT_FALSE(v->NoPages);

    // Without the program: the pictures stay and a message says where.
    v->PagenfoldPath.clear();
    // Each hand-over takes the next number, so a picture another program may still have open is
    // not replaced. Bitmaps and metafiles count apart: after two bitmaps the first metafile is
    // ~temp0.emf.
    EXPECT_EQ(v->CurrentPage1Click(), path(QStringLiteral("System/~temp0.bmp")));
    EXPECT_TRUE(messages.messages.back().text.contains(path(QStringLiteral("System/~temp0.bmp"))));
    EXPECT_EQ(v->CurrentPage1Click(), path(QStringLiteral("System/~temp1.bmp")));
    const QImage page = LoadPicture(path(QStringLiteral("System/~temp1.bmp")));
    EXPECT_EQ(page.size(), QSize(816, 1056));
    EXPECT_EQ(v->EntireLog1Click(), path(QStringLiteral("System/~temp0.emf")));

    // With the program: it gets the picture as its one argument.
    const QString program = path(QStringLiteral("pagenfold.sh"));
    const QString received = path(QStringLiteral("received.txt"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its argument count and first argument, as in 1|/folder/~temp2.bmp. A
        // path split at a blank or an extra switch would change the count.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1'\n").arg(received).toUtf8());
        // Closed before it is started: the system may refuse to run a file that is still open for
        // writing, and the text has to be on disk.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    v->PagenfoldPath = program;
    const QString picture = v->CurrentPage1Click();
    EXPECT_EQ(picture, path(QStringLiteral("System/~temp2.bmp")));
    // The program runs on its own after the click returns, so the test looks for its output every
    // 20 ms, for 10 seconds at most.
    QElapsedTimer t;
    t.start();
    while (FileBytes(received).isEmpty() && t.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(FileBytes(received)), QStringLiteral("1|") + picture);
    v->close();
    viewertest::RunDeferredDeletes();
    gSystemFolder = keepSystem;
}

// Runs the whole chain with the real program: finding it, letting the registry entry win over it,
// starting it through a wrapper script, and seeing the picture arrive in its window. The steps at
// the end undo what outlives the test.
TEST_F(LogExport, TheHandOverFindsThePageLayoutProgramBesideItAndStartsItWithThePicture)
{
    // The built programs lie side by side; no install step tells one where
    // the other is.
    const QString bin = QStringLiteral(CORVANE_BINARY_DIR "/bin");
    const QString real = QFileInfo(bin + QStringLiteral("/Pagenfold14")).absoluteFilePath();
    ASSERT_TRUE(QFileInfo(real).isExecutable()) << real.toStdString();
    EXPECT_EQ(FindPagenfoldProgram(bin), real);
    // A folder without the program gives an empty path, not a guess.
    EXPECT_EQ(FindPagenfoldProgram(path(QStringLiteral("nowhere"))), QString());

    // A program that runs the real one with the handed-over argument and
    // keeps what it said and its exit status.
    const QString wrapper = path(QStringLiteral("run pagenfold.sh"));
    const QString said = path(QStringLiteral("said.txt"));
    const QString status = path(QStringLiteral("status.txt"));
    // The page window's temporary folder, where an embedded picture's
    // working copy lives.
    const QString temp = path(QStringLiteral("temp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    {
        // exec keeps the process number that echo wrote, so the status file names the process to
        // be ended. timeout stops the window after 60 seconds should the test fail first. The arg
        // call with four texts fills %1 to %4 in one pass, so a percent sign inside a path is not
        // taken for a place to fill.
        QFile f(wrapper);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The page window stays open, so the wrapper notes its process and
        // the test ends it once the window has taken the picture.
        f.write(QStringLiteral("#!/bin/sh\necho $$ > '%3'\nTMPDIR='%4' QT_QPA_PLATFORM=offscreen exec timeout 60 '%1' "
                               "\"$1\" > /dev/null 2> '%2'\n")
                    .arg(real, said, status, temp)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // The registry stand-in names the program: it wins while its file exists.
    {
        // The entry is stored outside this test's folder, so it has to be cleared again at the
        // end.
        plat::RegistryIniFile reg(plat::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Kelvane"));
        ASSERT_TRUE(reg.WriteString(QStringLiteral("Pagenfold14"), QStringLiteral("FilePath"), wrapper));
    }
    // The same call gave the real program a moment ago, so the difference is the registry entry
    // alone.
    EXPECT_EQ(FindPagenfoldProgram(bin), wrapper);

    const QString keepSystem = gSystemFolder;
    gSystemFolder = path(QStringLiteral("System/"));
    ExportDialogs dialogs;
    QPointer<TCorscopeFrm> v = viewertest::OpenViewer(save(viewertest::PagedLog(), QStringLiteral("well.qnt")), &dialogs);
    ASSERT_FALSE(v->NoPages);
    // The viewer looks up the program when it opens, starting from the folder of the running
    // program, which here is the test's own. The next line then names the wrapper outright.
    EXPECT_EQ(v->PagenfoldPath, FindPagenfoldProgram(QCoreApplication::applicationDirPath()));
    v->PagenfoldPath = wrapper;
    const QString picture = v->CurrentPage1Click();
    ASSERT_TRUE(QFileInfo(picture).isFile());
    // The page window places the picture as an embedded raster: its working
    // copy, the picture's bytes, appears in the window's temporary folder.
    const QByteArray pictureBytes = FileBytes(picture);
    ASSERT_FALSE(pictureBytes.isEmpty());
    // Searches the window's temporary folder, hidden files and subfolders included. Comparing the
    // bytes as well as the start of the name means a copy still being written does not match yet
    // and is looked at again on the next round.
    const auto placedCopy = [&] {
        QDirIterator it(temp, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (QFileInfo(f).fileName().startsWith(QLatin1String("~QWK")) && FileBytes(f) == pictureBytes)
                return f;
        }
        return QString();
    };
    QElapsedTimer t;
    t.start();
    // 30 seconds leave room for a full program start and stay below the wrapper's 60, so the
    // window is still running while the test waits.
    while (placedCopy().isEmpty() && t.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_FALSE(placedCopy().isEmpty()) << FileBytes(said).toStdString();
    // Placing a picture is no error: nothing was said.
    EXPECT_FALSE(QString::fromUtf8(FileBytes(said)).contains(picture)) << FileBytes(said).toStdString();
    // The script wrote the number with a line end, which trimmed takes off. A missing or
    // unreadable file gives 0.
    const qint64 pid = QString::fromUtf8(FileBytes(status)).trimmed().toLongLong();
    // This must hold before the kill: a process number of 0 would send the signal to the test's
    // own process group.
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGTERM);
    // The window's process ends.
    t.restart();
    // Signal 0 sends nothing and just asks whether the process is still there. Waiting for its end
    // keeps it from using the temporary folder while that is being removed.
    while (::kill(pid_t(pid), 0) == 0 && t.elapsed() < 10000)
        QThread::msleep(20);
    {
        plat::RegistryIniFile reg(plat::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Kelvane"));
        // Left in place, the entry would lead later lookups to a wrapper that goes away with the
        // test's folder.
        reg.WriteString(QStringLiteral("Pagenfold14"), QStringLiteral("FilePath"), QString());
    }
    v->close();
    viewertest::RunDeferredDeletes();
    gSystemFolder = keepSystem;
}

// A relative name must be taken from the log's folder and not from the current one. The test
// checks this first on the path alone, then with a PNG and with an HTML table.
TEST_F(LogExport, ANameWithoutAFolderIsWrittenBesideTheLogAndAnUnopenedPageIsNamed)
{
    ExportDialogs dialogs;
    QPointer<TCorscopeFrm> v = viewertest::OpenViewer(save(viewertest::PagedLog(), QStringLiteral("well.qnt")), &dialogs);
    ASSERT_FALSE(v->NoPages);
    // Whatever folder the program was started from.
    const QString startedIn = QDir::currentPath();
    // A folder other than the log's, so a file written relative to the current folder would be
    // found in the wrong place.
    QDir().mkpath(path(QStringLiteral("elsewhere")));
    QDir::setCurrent(path(QStringLiteral("elsewhere")));
    struct Case {
        const char* given;
        QString expected;
    };
    // The second name is also tidied: sub/../page2.png becomes page2.png beside the log, although
    // no folder sub exists.
    const Case cases[] = {
        {"page.png", path(QStringLiteral("page.png"))},
        {"sub/../page2.png", path(QStringLiteral("page2.png"))},
        {"", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v->ExportPath(QString::fromLatin1(c.given)), c.expected) << c.given;
    // A full path is kept as given, even though its folder does not exist.
    EXPECT_EQ(v->ExportPath(path(QStringLiteral("abs/x.png"))), path(QStringLiteral("abs/x.png")));

    dialogs.answer = [](TLogExportOptions& o) { o.fileName = QStringLiteral("page.png"); };
    v->PNG1Click();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("page.png"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("elsewhere/page.png"))));

    // The HTML page: no browser opens it, and the message names the file.
    gLogSettings.ExportAutoHTML = true;
    // Stands in for a desktop that cannot open the page, so no browser starts during the test. It
    // is taken out again right after the export.
    SetShellOpener([](const QString&) { return false; });
    // Emptied so that the last message checked below can come from the HTML export alone.
    messages.messages.clear();
    dialogs.answer = [](TLogExportOptions& o) { o.fileName = QStringLiteral("pages.html"); };
    v->HTMLTable1Click();
    SetShellOpener({});
    QDir::setCurrent(startedIn);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("pages.html"))));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_TRUE(messages.messages.back().text.startsWith(QStringLiteral("Unable to find a default HTML browser")));
    EXPECT_TRUE(messages.messages.back().text.contains(path(QStringLiteral("pages.html"))))
        << messages.messages.back().text.toStdString();
    // A plain box with OK: the page was written, nothing is to be ended.
    EXPECT_EQ(messages.messages.back().buttons, unsigned(plat::ansOk));
    EXPECT_FALSE(messages.messages.back().ownWindow);
    v->close();
    viewertest::RunDeferredDeletes();
}

// Works on the dialogs themselves without showing them: values go in with setValues and must come
// back from values unchanged, apart from what the user's choice alters.
TEST(ExportDialogsTest, BmpSizeEstimateAndTiffCompressionPositions)
{
    TBMPOpsFrm bmp(TBmpOpsMode::Bmp, 816, 1056);
    TLogExportOptions o;
    o.resolution = 192;
    o.bmpPixelFormat = 6;
    bmp.setValues(o);
    // 816 x 1056 is the page at 96 per inch, so 192 doubles both sides to 1632 x 2112, or 3446784
    // pixels. At 3 bytes each that is 10340352 bytes, which divided by 1048576 gives 9.86.
    EXPECT_EQ(bmp.sizeEstimateText(), QStringLiteral("File Size = 9.86 MB"));
    o.entireLog = true;
    bmp.setValues(o);
    // The dialog knows the size of a page but not that of the whole log, so it gives no estimate.
    EXPECT_EQ(bmp.sizeEstimateText(), QStringLiteral("n/a"));
    EXPECT_EQ(bmp.values().bmpPixelFormat, 6);

    TBMPOpsFrm tiff(TBmpOpsMode::Tiff, 816, 1056);
    // The codes are not in the order of their numbers, so a dialog that mixed up list position and
    // code would return a wrong one. The same dialog is filled again each time, which also shows
    // that nothing of the last value stays.
    for (int code : {2, 4, 0, 1, 7}) {
        o.tiffCompression = code;
        o.tiffImageFormat = 3;
        tiff.setValues(o);
        EXPECT_EQ(tiff.values().tiffCompression, code);
        EXPECT_EQ(tiff.values().tiffImageFormat, 3);
    }
    // The metafile dialog: choosing a format changes the extension of the
    // name entered.
    TWMFDlg wmf;
    o.fileName = QStringLiteral("/logs/well.wmf");
    o.format = TPictureFormat::Wmf;
    wmf.setValues(o);
    EXPECT_EQ(wmf.values().fileName, QStringLiteral("/logs/well.wmf"));
    // Checking the button in code sends the same toggled signal as a click, and the name is
    // changed in answer to it. The new ending is spelled Emf.
    wmf.findChild<QRadioButton*>(QStringLiteral("EMFRb"))->setChecked(true);
    EXPECT_EQ(wmf.values().fileName, QStringLiteral("/logs/well.Emf"));
    EXPECT_EQ(wmf.values().format, TPictureFormat::Emf);
    // Without a display every dialog answers Cancel.
    EXPECT_FALSE(DefaultViewerDialogs().PictureOptions(nullptr, TBmpOpsMode::Png, 816, 1056, o));
    EXPECT_FALSE(DefaultViewerDialogs().MetafileOptions(nullptr, o));
}

// Calls accept() as the OK button would, in three states: no name, an existing file with the
// answer No, and the same file with Yes. Just the last may close the dialog as accepted.
TEST(ExportDialogsTest, OkNeedsAFileAndAsksBeforeReplacingOne)
{
    test::ScopedRecordingResponder messages;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBMPOpsFrm dlg(TBmpOpsMode::Png, 816, 1056);
    TLogExportOptions o;
    // Fresh options carry no file name, which is the first case to be turned down.
    dlg.setValues(o);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("You must enter the name of the output file."));

    o.fileName = dir.filePath(QStringLiteral("old.png"));
    // Creates an empty file; the unnamed QFile closes it again at the end of the statement.
    QFile(o.fileName).open(QIODevice::WriteOnly);
    dlg.setValues(o);
    messages.answer = plat::ansNo;
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // The path is shown with the system's own separators, so the expected text converts it in the
    // same way.
    EXPECT_EQ(messages.messages.back().text,
              QDir::toNativeSeparators(o.fileName) + QStringLiteral(" already exists.\r\nDo you want to replace it?"));
    messages.answer = plat::ansYes;
    // The dialog stayed open after No, so the same object is asked again and now gets Yes.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// An HTML table that cannot be written takes back the pictures it made, and
// only those: a page picture of that name that was there before the export
// is the user's file and stays.
TEST_F(LogExport, AFailedHtmlTableNeverRemovesAPictureItDidNotMake)
{
    auto log = open(save(viewertest::PagedLog(), QStringLiteral("well.qnt")));
    TLogExportOptions o;
    o.format = TPictureFormat::Html;
    o.fileName = path(QStringLiteral("well.html"));
    o.resolution = 96;
    o.jpegQuality = 70;
    // A folder where the table would go: the table cannot be written.
    ASSERT_TRUE(QDir().mkpath(o.fileName));
    // Bears the name the export would give to the picture of page 2, so the export meets it in the
    // middle of its work.
    const QString older = path(QStringLiteral("well_page_0002.jpg"));
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own picture");
    }
    const TExportOutcome r = ExportLogPicture(*log, o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(QFileInfo(older).isFile()) << "the export removed a picture it did not make";
    // The message names the table, the file that could not be written, and not one of the
    // pictures.
    EXPECT_TRUE(r.message.contains(o.fileName)) << r.message.toStdString();
    // Pages 1 and 3 had no file before, so their pictures were the export's own and must be gone
    // again.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("well_page_0001.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("well_page_0003.jpg"))));
}

// An export of every kind the program offers stops when the program is asked
// to end without its user: it fails with the reason and writes nothing (the
// old file under the name stays as it was, no other file is left); once the
// end is called off, the same export is written whole. Before, a drawing
// stopped at its first record was encoded and written as the log's picture.
TEST_F(LogExport, AnExportOfEveryKindStopsWhenTheProgramIsEnding)
{
    const QString qnt = save(viewertest::PagedLog(), QStringLiteral("well.qnt"));
    auto log = open(qnt);
    const QByteArray old("the user's own file");
    // The kinds come from the program's own list, so one added later is tested without a change
    // here. The lower bound keeps a short or empty list from passing.
    const QStringList formats = PictureFormatNames();
    ASSERT_GE(formats.size(), 7);
    for (const QString& name : formats) {
        SCOPED_TRACE(name.toStdString());
        TPictureFormat format{};
        ASSERT_TRUE(PictureFormatFromName(name, format));
        TLogExportOptions o;
        o.format = format;
        o.resolution = 48;
        o.quiet = true;
        // The kind's name serves as the ending, so the export keeps the file name as it is and the
        // old file really lies in its way.
        o.fileName = path(QStringLiteral("out.") + name);
        {
            QFile f(o.fileName);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // The request holds for the whole process. It is withdrawn straight after the export and
        // before the first check, so a failed check cannot leave it standing for later tests.
        plat::SetEndRequested(true);
        const TExportOutcome stopped = ExportLogPicture(*log, o);
        plat::SetEndRequested(false);
        EXPECT_FALSE(stopped.ok);
        EXPECT_TRUE(stopped.message.contains(QLatin1String(plat::kStoppedForTheEnd))) << stopped.message.toStdString();
        EXPECT_EQ(FileBytes(o.fileName), old);
        // entryList sorts by name, so out.* comes before well.qnt. A leftover page picture or
        // temporary file would make the list longer.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                  (QStringList{o.fileName.section(QLatin1Char('/'), -1), QStringLiteral("well.qnt")}));
        // The same renderer and options are used again, which also shows that the stopped export
        // left the renderer fit for use.
        const TExportOutcome whole = ExportLogPicture(*log, o);
        ASSERT_TRUE(whole.ok) << whole.message.toStdString();
        EXPECT_NE(FileBytes(o.fileName), old);
        // An HTML export also leaves page pictures. They are removed, as is the file itself, so
        // that the next kind's listing starts with the log alone.
        for (const QString& f : whole.files)
            if (f != o.fileName)
                QFile::remove(f);
        QFile::remove(o.fileName);
    }
}
