// The page's metafile exports in another program: LibreOffice converts the
// EMF and WMF exports of a page of four shapes to PNG pictures, which must
// show each shape in its colour and place. Runs when CORVANE_SOFFICE names
// the program (tests/pagelayout/office_check.sh sets it).
#include "PageFixtures.h"
#include "pagelayout/QWPageOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace qw;

namespace {

bool Near(QRgb p, QRgb want)
{
    return std::abs(qRed(p) - qRed(want)) < 60 && std::abs(qGreen(p) - qGreen(want)) < 60 &&
           std::abs(qBlue(p) - qBlue(want)) < 60;
}

// The box of the pixels close to a colour.
QRect BoxOf(const QImage& img, QRgb want)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Near(img.pixel(x, y), want))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The share of a region's pixels close to a colour.
double Share(const QImage& img, const QRect& r, QRgb want)
{
    int hit = 0, all = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
            ++all;
            hit += Near(img.pixel(x, y), want);
        }
    return all ? double(hit) / all : 0;
}

} // namespace

TEST(OfficeView, MetafileExportsShowTheFourShapes)
{
    const QString soffice = qEnvironmentVariable("CORVANE_SOFFICE");
    if (soffice.isEmpty())
        GTEST_SKIP() << "CORVANE_SOFFICE is not set (run tests/pagelayout/office_check.sh)";
    pagetest::ResetDefaults();
    // A square sheet of 10 x 10 inches, so the picture's scale is the same
    // whatever page the other program puts it on.
    DrawDefaults().Page = TPageSettings{100, 100, 1000, 1000, 0, 0, 1000, 1000};
    TQWPage page;
    page.Clear();
    pagetest::BuildFourShapes(page, true);
    QTemporaryDir work;
    for (const char* ext : {"emf", "wmf"}) {
        const QString file = work.filePath(QStringLiteral("four.") + QString::fromLatin1(ext));
        TExportKind kind;
        ASSERT_TRUE(ExportKindOf(file, kind));
        ASSERT_TRUE(ExportPage(page, file, kind, TExportOptions{}));
        const QString out = work.filePath(QString::fromLatin1(ext));
        QProcess p;
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                          QStringLiteral("--outdir"), out, file});
        ASSERT_TRUE(p.waitForFinished(180000)) << ext;
        QImage shown(out + QStringLiteral("/four.png"));
        ASSERT_FALSE(shown.isNull()) << ext << ": " << p.readAllStandardError().toStdString();
        shown = shown.convertToFormat(QImage::Format_RGB32);
        const QString keep = qEnvironmentVariable("CORVANE_KEEP_PICTURES");
        if (!keep.isEmpty())
            shown.save(keep + QStringLiteral("/office-") + QString::fromLatin1(ext) + QStringLiteral(".png"));
        // The other program places the picture on a page of its own at a
        // scale of its own: the red rectangle, 1 to 4 inches across and 1 to
        // 3 down, gives both, and the other shapes must lie where they belong.
        const QRect red = BoxOf(shown, qRgb(255, 0, 0));
        ASSERT_FALSE(red.isEmpty()) << ext;
        const double inch = red.width() / 3.0;
        EXPECT_NEAR(red.height(), 2 * inch, inch * 0.05) << ext;
        const double x0 = red.left() - inch, y0 = red.top() - inch;
        auto at = [&](double l, double t, double r, double b) {
            return QRect(int(x0 + l * inch), int(y0 + t * inch), int((r - l) * inch), int((b - t) * inch));
        };
        // The green triangle (3, 6), (5, 6), (4, 8): its upper middle is full.
        EXPECT_GT(Share(shown, at(3.7, 6.2, 4.3, 6.6), qRgb(0, 255, 0)), 0.9) << ext;
        // The blue line at 5 inches from 1 to 7 inches across.
        EXPECT_GT(Share(shown, at(1.2, 4.95, 6.8, 5.05), qRgb(0, 0, 255)), 0.2) << ext;
        // The thin green polyline between 5 and 8 inches across, 1 to 2.5 down.
        EXPECT_GT(Share(shown, at(5, 0.9, 8, 2.6), qRgb(0, 255, 0)), 0.001) << ext;
        // Nothing red outside the rectangle.
        EXPECT_LT(Share(shown, at(5, 3.5, 9, 9), qRgb(255, 0, 0)), 0.001) << ext;
    }
}
