// Printing from the viewer: true size on the PDF stand-in printer, page
// ranges, black and white, and the messages without a printer or a log.
#include <gtest/gtest.h>

#include "support/PdfFilePrinter.h"

#include "ViewerTestUtil.h"
#include "platform/Printers.h"
#include "platform/SafeFile.h"
#include "support/PdfInfo.h"
#include "support/RecordingResponder.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace viewertest;
using testsupport::PdfInfo;
using testsupport::ReadPdfInfo;

namespace {

bool HasTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}


// The bounding box of the pixels that are not white.
QRect InkBox(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Red pixels between the rows (the depth labels of the body).
int RedPixels(const QImage& img, int fromRow = 0, int toRow = 1 << 30)
{
    int n = 0;
    for (int y = std::max(0, fromRow); y < std::min(img.height(), toRow); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            n += qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
        }
    return n;
}

QPageLayout Letter(double margin = 0)
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin),
                       QPageLayout::Inch);
}

class ViewerPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareViewerSettings();
        plat::SetResponder(&responder);
        plat::UseStandInPrinter(QStringLiteral("PDF"), Letter());
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        plat::CurrentPrinter()->setOutputFileName(pdf);
        log = dir.filePath(QStringLiteral("three.qnt"));
        ASSERT_TRUE(PagedLog(-2000).save(log));
    }
    void TearDown() override
    {
        delete viewer;
        RunDeferredDeletes();
        plat::SetResponder(nullptr);
        plat::ResetPrinters();
        gLogSettings.CorscopeBlackAndWhite = false;
    }
    // The PDF's pages rendered at 96 dpi.
    QList<QImage> Rasterize()
    {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), pdf, prefix});
        QList<QImage> pages;
        QDir d(dir.path());
        for (const QString& f : d.entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
            pages << QImage(d.filePath(f)).convertToFormat(QImage::Format_RGB32);
        return pages;
    }
    QTemporaryDir dir;
    QString pdf, log;
    test::RecordingResponder responder;
    ScriptedDialogs dialogs;
    QPointer<TCorscopeFrm> viewer;
};

} // namespace

TEST_F(ViewerPrint, ThreePagesAtTrueSizeShowTheRecords)
{
    if (!HasTool("pdfinfo") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo or pdftoppm is not installed";
    viewer = OpenViewer(log, &dialogs);
    // the screen pages, to compare with the paper
    QList<QImage> screen;
    for (int i = 0; i < 3; ++i) {
        viewer->CurrentPageIndex = i;
        viewer->PlotPage();
        screen << viewer->PageBitmap().convertToFormat(QImage::Format_RGB32);
    }
    viewer->CurrentPageIndex = 1;
    viewer->PlotPage();

    viewer->Print1Click(false); // a batch print: every page, no dialog
    EXPECT_TRUE(responder.messages.empty());
    const PdfInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 3);
    EXPECT_NEAR(info.widthPts, 8.5 * 72, 0.5);
    EXPECT_NEAR(info.heightPts, 11 * 72, 0.5);

    // one inch of the log is one inch of paper: at 96 dpi the printed pages
    // put the records where the screen pages have them
    const QList<QImage> paper = Rasterize();
    ASSERT_EQ(paper.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(paper[i].size(), QSize(816, 1056));
        const QRect printed = InkBox(paper[i]);
        const QRect shown = InkBox(screen[i]);
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_GT(RedPixels(paper[i]), 50); // the depth labels
        EXPECT_NEAR(printed.left(), shown.left(), 3);
        EXPECT_NEAR(printed.top(), shown.top(), 3);
        EXPECT_NEAR(printed.right(), shown.right(), 3);
        EXPECT_NEAR(printed.bottom(), shown.bottom(), 6);
    }
    // the viewer is given back to the screen, on its page
    EXPECT_EQ(viewer->CurrentPageIndex, 1);
    EXPECT_EQ(viewer->Renderer()->PixelsPerInch, 96);
    EXPECT_EQ(viewer->Renderer()->LastPageIndex, 2);
    EXPECT_EQ(viewer->Renderer()->Canvas != nullptr, true);
    EXPECT_TRUE(viewer->isEnabled());
}

// With the printer every run has (the PDF file printer) a print writes a
// PDF beside the log, one page per log page at the log's page size.
TEST_F(ViewerPrint, ThePdfFilePrinterWritesTheLogBesideItAtTrueSize)
{
    if (!HasTool("pdfinfo") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo or pdftoppm is not installed";
    testsupport::ScopedPdfFilePrinter printer;
    ASSERT_TRUE(plat::CurrentPrinterIsPdfFile());
    viewer = OpenViewer(log, &dialogs);
    const double width = viewer->Renderer()->header.PageWidth;
    const double height = viewer->Renderer()->header.PageHeight;
    viewer->Print1Click(false);
    EXPECT_TRUE(responder.messages.empty());
    pdf = dir.filePath(QStringLiteral("three.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const PdfInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 3);
    EXPECT_NEAR(info.widthPts, width * 72, 0.5);
    EXPECT_NEAR(info.heightPts, height * 72, 0.5);
    const QList<QImage> paper = Rasterize();
    ASSERT_EQ(paper.size(), 3);
    for (const QImage& page : paper)
        EXPECT_GT(RedPixels(page), 50); // the depth labels of every page
}

TEST_F(ViewerPrint, PageRangeAndBlackAndWhite)
{
    if (!HasTool("pdfinfo") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo or pdftoppm is not installed";
    viewer = OpenViewer(log, &dialogs);
    dialogs.printRange.reset(); // Cancel prints nothing
    viewer->Print1Click(true);
    EXPECT_FALSE(QFile::exists(pdf));

    gLogSettings.CorscopeBlackAndWhite = true;
    dialogs.printRange = TPrintRange{2, 3, true};
    viewer->Print1Click(true);
    EXPECT_EQ(ReadPdfInfo(pdf).pages, 2);
    const QList<QImage> paper = Rasterize();
    ASSERT_EQ(paper.size(), 2);
    for (const QImage& p : paper) {
        EXPECT_FALSE(InkBox(p).isEmpty());
        // the body's labels print black (rows between header 2 and the
        // last page's footer)
        EXPECT_EQ(RedPixels(p, 130, 1056 - 170), 0);
    }
}

TEST_F(ViewerPrint, MessagesWithoutPrinterLogOrRoom)
{
    // nothing loaded
    viewer = new TCorscopeFrm;
    viewer->setDialogs(&dialogs);
    viewer->Print1Click(false);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("There is nothing to print. Load or compile a log before selecting Print."));
    delete viewer;

    // opened but never counted: printing counts it itself
    viewer = new TCorscopeFrm;
    viewer->setDialogs(&dialogs);
    viewer->FileName = log;
    ASSERT_TRUE(viewer->OpenLog());
    responder.messages.clear();
    viewer->Print1Click(false);
    EXPECT_TRUE(responder.messages.empty());
    if (HasTool("pdfinfo"))
        EXPECT_EQ(ReadPdfInfo(pdf).pages, 3);
    delete viewer;

    // a printable page smaller than the log's: the clipping question
    plat::UseStandInPrinter(QStringLiteral("PDF"), Letter(0.25));
    QFile::remove(pdf);
    plat::CurrentPrinter()->setOutputFileName(pdf);
    viewer = OpenViewer(log, &dialogs);
    responder.messages.clear();
    responder.answer = plat::ansNo;
    viewer->Print1Click(false);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text,
              QStringLiteral("The output size (11.000000 x 8.500000) is larger than the printer page (10.500000 x "
                             "8.000000).\r\nThe printout will be clipped.\r\n\r\nDo you want to continue?"));
    EXPECT_FALSE(QFile::exists(pdf));

    // no printer at all
    plat::UseNoPrinter();
    responder.messages.clear();
    viewer->Print1Click(true);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("No printers are installed."));
    // without a printer the printable page is the settings' page
    viewer->ReadPrinterPage();
    EXPECT_EQ(viewer->PrintableWidth, 8.5);
    EXPECT_EQ(viewer->PrintableHeight, 11.0);
}

// The PDF file printer writes the log's PDF beside it; on a full disk (the
// safe-write helper's room for tests) the older PDF stays whole, no
// temporary file is left and one message names the file and says why. With
// room again the print replaces it.
TEST_F(ViewerPrint, AFullDiskKeepsTheOlderPdfAndSaysWhy)
{
    testsupport::ScopedPdfFilePrinter pdfPrinter;
    struct RoomReset {
        ~RoomReset() { plat::SetSafeWriteRoomForTests(-1); }
    } roomReset;
    const QString beside = dir.filePath(QStringLiteral("three.pdf"));
    const QByteArray old(3000, 'o');
    {
        QFile f(beside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    auto contents = [&] {
        QFile f(beside);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    auto others = [&] {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("three.qnt"));
        return names;
    };
    viewer = OpenViewer(log, &dialogs);
    for (const qint64 room : {qint64(0), qint64(4096)}) {
        SCOPED_TRACE(room);
        plat::SetSafeWriteRoomForTests(room);
        responder.messages.clear();
        viewer->Print1Click(false);
        plat::SetSafeWriteRoomForTests(-1);
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Warning);
        EXPECT_EQ(responder.messages[0].text, QStringLiteral("Unable to write file \"") + beside +
                                                  QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                                                  QStringLiteral(". The file was left as it was."));
        EXPECT_EQ(contents(), old);
        EXPECT_EQ(others(), QStringList{QStringLiteral("three.pdf")});
        EXPECT_EQ(plat::CurrentPrinter()->outputFileName(), beside);
        EXPECT_TRUE(viewer->isEnabled());
    }
    responder.messages.clear();
    viewer->Print1Click(false);
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_TRUE(contents().startsWith("%PDF-"));
    EXPECT_EQ(others(), QStringList{QStringLiteral("three.pdf")});
    if (HasTool("pdfinfo"))
        EXPECT_EQ(ReadPdfInfo(beside).pages, 3);
}
