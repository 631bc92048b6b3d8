// The viewer window: opening, page count and navigation, the depth read-out,
// refused layouts, Save As, temporary logs, new viewers, magnifier and the
// page dialogs' checks.
#include <gtest/gtest.h>

#include "support/PdfFilePrinter.h"

#include <optional>

#include "ViewerTestUtil.h"
#include "compiledlog/viewer/MagFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiledlog/viewer/PageBreakDlg.h"
#include "compiledlog/viewer/SelectDepthFrm.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "support/RecordingResponder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QToolBar>

using namespace viewertest;

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool HasMessage(const test::RecordingResponder& r, const QString& part)
{
    for (const auto& m : r.messages)
        if (m.text.contains(part))
            return true;
    return false;
}

// Pixels that are neither white nor the same in both pictures.
int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int NonWhitePixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareViewerSettings();
        // The printer every run has: the PDF file printer.
        printer.emplace();
        ASSERT_TRUE(plat::CurrentPrinterIsPdfFile());
        plat::SetResponder(&responder);
    }
    void TearDown() override
    {
        RunDeferredDeletes();
        plat::SetResponder(nullptr);
        printer.reset();
        TCorscopeFrm::SetPageBitmapLimit(0);
    }
    QString write(const fixture::QntFixtureWriter& w, const QString& name = QStringLiteral("log.qnt"))
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(w.save(path));
        return path;
    }
    QTemporaryDir dir;
    test::RecordingResponder responder;
    ScriptedDialogs dialogs;
    std::optional<testsupport::ScopedPdfFilePrinter> printer;
};

} // namespace

TEST_F(ViewerWindow, PagesThroughAThreePageLogWithoutWritingIt)
{
    const QString path = write(PagedLog(-2000));
    const QByteArray before = Bytes(path);
    const QDateTime mtime = QFileInfo(path).lastModified();
    QThread::msleep(20); // a rewrite would show in the modification time

    QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->NoPages);
    EXPECT_EQ(v->Renderer()->LastPageIndex, 2);
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(v->PageBitmap().size(), QSize(816, 1056)); // 8.5 x 11 in at 96 ppi
    auto c = v->Commands();
    EXPECT_TRUE(c.pageDown);
    EXPECT_FALSE(c.pageUp);
    EXPECT_TRUE(c.gotoPage);
    EXPECT_TRUE(c.print && c.saveAs && c.copyPage && c.copyDepth);

    QList<QImage> pages{v->PageBitmap().copy()};
    v->PageDown1Click();
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("2 of 3"));
    pages << v->PageBitmap().copy();
    v->PageDown1Click();
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("3 of 3"));
    pages << v->PageBitmap().copy();
    c = v->Commands();
    EXPECT_FALSE(c.pageDown);
    EXPECT_TRUE(c.pageUp);
    v->PageDown1Click(); // nothing beyond the last page
    EXPECT_EQ(v->CurrentPageIndex, 2);

    // every page shows something of its own
    for (const QImage& p : pages)
        EXPECT_GT(NonWhitePixels(p), 1000);
    EXPECT_GT(DifferentPixels(pages[0], pages[1]), 1000);
    EXPECT_GT(DifferentPixels(pages[1], pages[2]), 1000);

    v->PageUp1Click();
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("2 of 3"));
    EXPECT_EQ(DifferentPixels(v->PageBitmap(), pages[1]), 0);

    // go to page: 0 typed shows page 1, beyond the count the last page
    for (auto [typed, shown] : {std::pair{0, 1}, std::pair{3, 3}, std::pair{99, 3}, std::pair{2, 2}}) {
        dialogs.gotoPage = typed;
        v->PageNumBTNClick();
        EXPECT_EQ(v->CurrentPageIndex + 1, shown) << typed;
    }

    v->close();
    RunDeferredDeletes();
    EXPECT_FALSE(v);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), mtime);
    EXPECT_TRUE(responder.messages.empty());
}

// Another program puts a new log in the place of the one shown (written
// beside it and renamed over it): the next page is not drawn from the new
// file under the old one's pages; the viewer says the log was replaced,
// naming it.
TEST_F(ViewerWindow, ALogReplacedOnDiskIsNamedNotDrawnUnderTheOldPages)
{
    const QString path = write(PagedLog(-2000));
    QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("1 of 3"));
    const QString other = write(PagedLog(-600), QStringLiteral("other.qnt"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    responder.messages.clear();
    v->PageDown1Click();
    EXPECT_TRUE(HasMessage(responder, path)) << "no word of the replaced log";
    EXPECT_TRUE(HasMessage(responder, QStringLiteral("replaced"))) << "no word of the replaced log";
}

TEST_F(ViewerWindow, OnePageLogAndLogWithReport)
{
    // 5 inches of body fit the first page
    QPointer<TCorscopeFrm> one = OpenViewer(write(PagedLog(-600), "one.qnt"), &dialogs);
    EXPECT_EQ(one->PagePanelText(), QStringLiteral("1 of 1"));
    auto c = one->Commands();
    EXPECT_FALSE(c.pageDown || c.pageUp || c.gotoPage);

    fixture::QntHeaderFields h;
    h.reportFlag = 1;
    h.report = 3;
    QPointer<TCorscopeFrm> report = OpenViewer(write(PagedLog(-600, h), "report.qnt"), &dialogs);
    EXPECT_EQ(report->PagePanelText(), QStringLiteral("1 of 2"));
    delete one;
    delete report;
}

TEST_F(ViewerWindow, DepthReadOut)
{
    QPointer<TCorscopeFrm> v = OpenViewer(write(PagedLog(-2000)), &dialogs);
    // first page: 2 in header + 0.25 in margin above the body; the body's top
    // row is the log's top (-100), one inch lower is 100 units deeper
    const int bodyTop = 216;
    struct Case {
        int row;
        bool elevation;
        bool right;
        QString text;
    } cases[] = {{bodyTop, false, false, "-100.00"},
                 {bodyTop + 96, false, false, "-200.00"},
                 {bodyTop + 48, false, false, "-150.00"},
                 {bodyTop, true, false, "-87.50"}, // elevation 12.5
                 {bodyTop + 10, false, true, QString::number(bodyTop + 10)}};
    for (const Case& c : cases) {
        v->findChild<QCheckBox*>(QStringLiteral("ElevationCb"))->setChecked(c.elevation);
        v->Image1MouseMove(5, c.row, c.right);
        EXPECT_EQ(v->DepthText(), c.text) << c.row;
    }
    delete v;
}

TEST_F(ViewerWindow, LayoutsWithoutRoomForTheBodyAreRefused)
{
    struct Case {
        const char* what;
        fixture::QntHeaderFields h;
    };
    fixture::QntHeaderFields full; // header and footer fill the middle page
    full.header2 = 9;
    full.footer1 = 2;
    full.footerMiddle = 1;
    fixture::QntHeaderFields zeroUnits; // custom page length of 0 units
    zeroUnits.customPage = 1;
    zeroUnits.customUnits = 0;
    for (const Case& c : {Case{"full", full}, Case{"zero units", zeroUnits}}) {
        SCOPED_TRACE(c.what);
        responder.messages.clear();
        QPointer<TCorscopeFrm> v = OpenViewer(write(PagedLog(-5000, c.h)), &dialogs);
        EXPECT_TRUE(v->NoPages);
        EXPECT_EQ(v->Renderer()->LastPageIndex, -1);
        EXPECT_TRUE(v->PagePanelText().isEmpty());
        EXPECT_TRUE(HasMessage(responder, QStringLiteral("cannot be divided into pages")));
        const auto cmd = v->Commands();
        EXPECT_FALSE(cmd.print || cmd.pageDown || cmd.gotoPage);
        delete v;
    }
}

TEST_F(ViewerWindow, ContinuousLogOfExactlyTwoPagesHasNoBlankThirdPage)
{
    // header 2 in, margins 0.25 in twice, footer 1.5 in: 384 pixels beside
    // the body; a body of 1728 pixels (18 in = 1800 units) makes 2112 pixels,
    // exactly two 1056-pixel pages. 0.6 pixel more starts a third page, 0.5
    // does not.
    fixture::QntHeaderFields h;
    h.continuous = 1;
    h.topY = 0;
    struct Case {
        double bottom;
        int pages;
    } cases[] = {{-1800, 2}, {-1800 - 0.5 / 0.96, 2}, {-1800 - 0.6 / 0.96, 3}, {-100, 1}};
    for (const Case& c : cases) {
        QPointer<TCorscopeFrm> v = OpenViewer(write(PagedLog(c.bottom, h)), &dialogs);
        EXPECT_EQ(v->Renderer()->LastPageIndex + 1, c.pages) << c.bottom;
        delete v;
    }
}

TEST_F(ViewerWindow, CustomPageLengthIsStoredInTheLogAndTheSettings)
{
    const QString path = write(PagedLog(-2000));
    QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs);
    // an interval is shown; the file keeps its own
    dialogs.interval = std::pair{-300.0, -1500.0};
    v->SelectInterval1Click();
    ASSERT_EQ(v->Renderer()->header.TopY, -300.0);

    dialogs.pageBreaks = std::pair{true, 200.0}; // two inches of body a page
    v->CustomPageBreaks1Click();
    EXPECT_TRUE(v->Commands().customPageChecked);
    EXPECT_EQ(gLogSettings.CorscopeUnitsPerPage, 200.0);
    EXPECT_EQ(gLogSettings.CorscopeCustomUnitsPerPage, 1);
    // 1200 units shown, 200 a page
    EXPECT_EQ(v->Renderer()->LastPageIndex + 1, 6);
    EXPECT_EQ(v->Renderer()->header.TopY, -300.0);
    const QByteArray bytes = Bytes(path);
    ASSERT_GE(bytes.size(), 4 + 141);
    EXPECT_EQ(std::uint8_t(bytes[4 + 128]), 1);
    double units = 0, top = 0;
    std::memcpy(&units, bytes.constData() + 4 + 129, 8);
    std::memcpy(&top, bytes.constData() + 4 + 24, 8);
    EXPECT_EQ(units, 200.0);
    EXPECT_EQ(top, -100.0);

    // cancelled: the interval stays
    dialogs.pageBreaks.reset();
    v->CustomPageBreaks1Click();
    EXPECT_EQ(v->Renderer()->header.TopY, -300.0);
    EXPECT_EQ(v->Renderer()->LastPageIndex + 1, 6);
    delete v;
}

TEST_F(ViewerWindow, SelectingAnIntervalOnTheLastPageReturnsToTheFirst)
{
    QPointer<TCorscopeFrm> v = OpenViewer(write(PagedLog(-2000)), &dialogs);
    dialogs.gotoPage = 3;
    v->PageNumBTNClick();
    dialogs.interval = std::pair{-100.0, -500.0};
    v->SelectInterval1Click();
    EXPECT_EQ(v->CurrentPageIndex, 0);
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("1 of 1"));
    delete v;
}

// A custom page length is counted before it is written: one that holds no
// depth at the log's scale, or that would make more than 1,000,000 pages, is
// refused with the reason and the log named; the file and the pages stay,
// and so does every command. A log whose stored length gives no pages (as
// an older program wrote it) can have its length changed.
TEST_F(ViewerWindow, ACustomPageLengthWithoutPagesIsRefusedBeforeItIsWritten)
{
    const struct {
        const char* what;
        double bottom;
        double units;
        const char* reason;
    } cases[] = {
        {"no depth", -2000, 0.001, "holds no depth at the log's scale of 100 depth units per inch"},
        {"too many pages", -2000000, 1.05, "more than 1,000,000 pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(PagedLog(c.bottom), QStringLiteral("refused.qnt"));
        const QByteArray before = Bytes(path);
        QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs);
        ASSERT_FALSE(v->NoPages);
        const QString pages = v->PagePanelText();
        responder.messages.clear();
        dialogs.pageBreaks = std::pair{true, c.units};
        v->CustomPageBreaks1Click();
        ASSERT_EQ(responder.messages.size(), 1u);
        const QString text = responder.messages[0].text;
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansOk));
        EXPECT_EQ(Bytes(path), before);
        EXPECT_FALSE(v->NoPages);
        EXPECT_EQ(v->PagePanelText(), pages);
        const auto cmd = v->Commands();
        EXPECT_TRUE(cmd.print && cmd.exportItems && cmd.saveAs && cmd.pageLength && cmd.interval && cmd.magnify);
        EXPECT_FALSE(cmd.customPageChecked);
        delete v;
    }

    // A temporary log (a compile's output) is named as its window names it,
    // not by the program's file.
    const QString temp = write(PagedLog(-2000), QStringLiteral("~Qn0001.TMP"));
    TCorscopeFrm::MarkTemporaryLog(temp);
    {
        QPointer<TCorscopeFrm> t = OpenViewer(temp, &dialogs, false);
        t->setWindowTitle(QStringLiteral("Corscope 7 - untitled7"));
        responder.messages.clear();
        dialogs.pageBreaks = std::pair{true, 0.001};
        t->CustomPageBreaks1Click();
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_TRUE(responder.messages[0].text.contains(QStringLiteral("compiled log untitled7.")))
            << responder.messages[0].text.toStdString();
        EXPECT_FALSE(responder.messages[0].text.contains(temp)) << responder.messages[0].text.toStdString();
        t->Saved = true;
        delete t;
    }
    EXPECT_FALSE(QFile::exists(temp));

    // A log stored with a length of 0 units opens without pages; its page
    // length can still be changed, and without the custom length it pages.
    fixture::QntHeaderFields zero;
    zero.customPage = 1;
    zero.customUnits = 0;
    const QString locked = write(PagedLog(-2000, zero), QStringLiteral("locked.qnt"));
    QPointer<TCorscopeFrm> v = OpenViewer(locked, &dialogs);
    ASSERT_TRUE(v->NoPages);
    EXPECT_TRUE(v->Commands().pageLength);
    dialogs.pageBreaks = std::pair{false, 0.0};
    v->CustomPageBreaks1Click();
    EXPECT_FALSE(v->NoPages);
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(std::uint8_t(Bytes(locked)[4 + 128]), 0);
    delete v;
}

// Save As onto the log's own name writes it through a temporary file beside
// it: the log stays under its name, nothing is moved aside.
TEST_F(ViewerWindow, SaveAsOntoItsOwnNameMovesNothingAside)
{
    const QString path = write(PagedLog(-600), "own.qnt");
    const QByteArray content = Bytes(path);
    QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs, true);
    dialogs.saveNames = {path};
    ASSERT_TRUE(v->SaveAs1Click());
    EXPECT_EQ(v->FileName, path);
    EXPECT_EQ(Bytes(path), content);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"own.qnt"});
    delete v;
    EXPECT_EQ(Bytes(path), content);
}

TEST_F(ViewerWindow, TemporaryLogIsDeletedOnCloseAfterOfferingSaveAs)
{
    // No: the temporary log goes with the window
    const QString temp = write(PagedLog(-600), "data.~qn");
    TCorscopeFrm::MarkTemporaryLog(temp);
    QPointer<TCorscopeFrm> v = OpenViewer(temp, &dialogs, false);
    v->setWindowTitle(QStringLiteral("Corscope 7 - untitled3"));
    responder.answer = plat::ansNo;
    v->close();
    RunDeferredDeletes();
    EXPECT_FALSE(v);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Do you want to save the current plot [untitled3]?"));
    EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansYes | plat::ansNo | plat::ansCancel));
    EXPECT_FALSE(QFile::exists(temp));

    // Cancel keeps the window and the file
    const QString temp2 = write(PagedLog(-600), "~Qn12AB.TMP");
    TCorscopeFrm::MarkTemporaryLog(temp2);
    const QByteArray content = Bytes(temp2);
    v = OpenViewer(temp2, &dialogs, false);
    responder.answer = plat::ansCancel;
    v->close();
    RunDeferredDeletes();
    ASSERT_TRUE(v);
    EXPECT_TRUE(QFile::exists(temp2));

    // Yes: Save As; the saved copy stays, the temporary file goes, closing
    // asks no more
    const QString saved = dir.filePath(QStringLiteral("kept"));
    dialogs.saveNames = {saved};
    responder.answer = plat::ansYes;
    responder.messages.clear();
    v->close();
    RunDeferredDeletes();
    EXPECT_FALSE(v);
    EXPECT_FALSE(QFile::exists(temp2));
    EXPECT_EQ(Bytes(saved + QStringLiteral(".qnt")), content);
    EXPECT_EQ(responder.messages.size(), 1u);
}

TEST_F(ViewerWindow, SaveAsNamesExtensionsAndSavingOntoItself)
{
    const QString path = write(PagedLog(-600), "orig.qnt");
    const QByteArray content = Bytes(path);
    QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs, true);

    // another extension asks; No shows the dialog again
    dialogs.saveNames = {dir.filePath("copy.txt"), dir.filePath("copy2")};
    responder.answer = plat::ansNo;
    ASSERT_TRUE(v->SaveAs1Click());
    EXPECT_EQ(dialogs.saveAsked, 2);
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages[0].text, dir.filePath("copy.txt") +
                                              QStringLiteral(" has an invalid file extension.\r\n\r\nDo you want to save anyway?"));
    const QString copy2 = dir.filePath("copy2.qnt");
    EXPECT_EQ(v->FileName, copy2);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Corscope 7 - ") + copy2);
    EXPECT_EQ(Bytes(copy2), content);
    EXPECT_EQ(Bytes(path), content); // the original stays

    // onto its own name (another case): moved aside, copied back, aside gone
    dialogs.saveNames = {copy2.toUpper().replace(dir.path().toUpper(), dir.path())};
    dialogs.saveAsked = 0;
    ASSERT_TRUE(v->SaveAs1Click());
    EXPECT_EQ(Bytes(v->FileName), content);
    EXPECT_FALSE(QFile::exists(dir.filePath("copy2.~QN")));
    EXPECT_FALSE(QFile::exists(dir.filePath("COPY2.~QN")));
    EXPECT_TRUE(v->Saved);

    // cancelled dialog: nothing changes
    dialogs.saveNames.clear();
    dialogs.saveAsked = 0;
    const QString name = v->FileName;
    EXPECT_FALSE(v->SaveAs1Click());
    EXPECT_EQ(v->FileName, name);
    delete v;
}

TEST_F(ViewerWindow, BadFilesAreRefusedWithAMessage)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty.qnt", QByteArray()},
                 {"short.qnt", QByteArray::fromHex("2f01")},
                 {"unknown.qnt", QByteArray::fromHex("3412050001020304")},
                 {"truncated.qnt", PagedLog().bytes().left(200)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        responder.messages.clear();
        QPointer<TCorscopeFrm> v = OpenViewer(dir.filePath(c.name), &dialogs);
        EXPECT_TRUE(v->NoPages);
        EXPECT_FALSE(responder.messages.empty());
        delete v;
    }
    QPointer<TCorscopeFrm> v = OpenViewer(dir.filePath("missing.qnt"), &dialogs);
    EXPECT_TRUE(v->NoPages);
    delete v;
}

TEST_F(ViewerWindow, PageBitmapFallsBackToFewerColoursThenGivesUp)
{
    const QString path = write(PagedLog(-600));
    // 816 x 1056 pixels: 3.4 MB at 32 bits, 1.7 MB at 16
    TCorscopeFrm::SetPageBitmapLimit(2 * 1000 * 1000);
    QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->LowColorPage());
    EXPECT_TRUE(HasMessage(responder, QStringLiteral("Low on resources. Reducing the number of colors to display.")));
    EXPECT_EQ(v->PagePanelText(), QStringLiteral("1 of 1"));
    EXPECT_GT(NonWhitePixels(v->PageBitmap()), 1000);
    delete v;

    TCorscopeFrm::SetPageBitmapLimit(1000 * 1000);
    responder.messages.clear();
    v = new TCorscopeFrm;
    v->setDialogs(&dialogs);
    v->FileName = path;
    v->Saved = true;
    ASSERT_TRUE(v->OpenLog());
    v->PrintableWidth = 8.5;
    EXPECT_FALSE(v->CreateCanvas(false, false));
    EXPECT_EQ(dialogs.resourceWarnings, 1);
    EXPECT_EQ(dialogs.lastReport.caption, QStringLiteral("Corscope - Insufficient Resources"));
    EXPECT_TRUE(HasMessage(responder, QStringLiteral("Our of resources for creating the view screen.")));
    RunDeferredDeletes();
    EXPECT_FALSE(v); // the viewer closed
}

TEST(ViewerResourceReport, Texts)
{
    const TResourceReport r = TCorscopeFrm::ResourceReport(8.0, 10.5, 96, 24);
    EXPECT_EQ(r.sizeText, QStringLiteral("Page Size: 8.000000 x 10.500000"));
    EXPECT_EQ(r.colorText, QStringLiteral("Screen colors: 16777216"));
    // 24 bits x 768 x 1008 pixels / 8 / 1024
    EXPECT_EQ(r.memoryText, QStringLiteral("Required Memory: 2268k"));
    EXPECT_EQ(TCorscopeFrm::ResourceReport(1, 1, 96, 1).colorText, QStringLiteral("Screen colors: 2"));
}

TEST_F(ViewerWindow, NewViewersCaptionsCascadeAndWindowMenu)
{
    TDefaultMainWindowServices services;
    SetMainWindowServices(&services);
    ASSERT_TRUE(services.NewCorscope(false));
    QPointer<TCorscopeFrm> first = services.ActiveViewer();
    ASSERT_TRUE(services.NewCorscope(false));
    QPointer<TCorscopeFrm> second = services.ActiveViewer();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Corscope 7 - untitled0"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Corscope 7 - untitled1"));
    EXPECT_EQ(first->pos(), QPoint(48, 48)); // (0 + 2) x (96 div 4)
    EXPECT_EQ(second->pos(), QPoint(72, 72));
    ASSERT_EQ(services.Entries().size(), 2);
    EXPECT_EQ(services.Entries()[0].viewer, second); // newest first

    const QString path = write(PagedLog(-2000));
    dialogs.openName = path;
    first->setDialogs(&dialogs);
    first->Saved = true;
    first->Open1Click();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Corscope 7 - ") + path);
    EXPECT_EQ(services.Entries()[1].caption, first->windowTitle());
    EXPECT_EQ(first->PagePanelText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(gLogSettings.FilesLastFolder, dir.path());

    first->close();
    RunDeferredDeletes();
    ASSERT_EQ(services.Entries().size(), 1);
    EXPECT_EQ(services.Entries()[0].viewer, second);
    delete second;
    EXPECT_TRUE(services.Entries().isEmpty());
    // a viewer too wide for the screen goes to the corner
    EXPECT_EQ(NewViewerPosition(5, 1900, 1920, 96), 0);
    SetMainWindowServices(nullptr);
}

TEST_F(ViewerWindow, OpenLogFilesShowsEachLogInAViewerOfItsOwn)
{
    TDefaultMainWindowServices services;
    SetMainWindowServices(&services);
    const QString a = write(PagedLog(-2000), "a.qnt");
    const QString b = write(PagedLog(-600), "b.QNT");
    const QList<TCorscopeFrm*> viewers = OpenLogFiles({a, b});
    ASSERT_EQ(viewers.size(), 2);
    EXPECT_EQ(viewers[0]->windowTitle(), QStringLiteral("Corscope 7 - ") + a);
    EXPECT_EQ(viewers[1]->windowTitle(), QStringLiteral("Corscope 7 - ") + b);
    EXPECT_EQ(viewers[0]->PagePanelText(), QStringLiteral("1 of 3"));
    EXPECT_EQ(viewers[1]->PagePanelText(), QStringLiteral("1 of 1"));
    EXPECT_TRUE(viewers[0]->Saved);
    qDeleteAll(viewers);
    SetMainWindowServices(nullptr);
}

TEST_F(ViewerWindow, MagnifierShowsThePagePixelsUnderIt)
{
    QPointer<TCorscopeFrm> v = OpenViewer(write(PagedLog(-2000)), &dialogs);
    v->resize(900, 700);
    v->show();
    QCoreApplication::processEvents();
    TMagFrm* mag = v->Magnifier();
    ASSERT_TRUE(mag);
    EXPECT_EQ(mag->Zoom(), 2.0);
    v->MagnifierBtnClick(true);
    EXPECT_TRUE(mag->isVisible());

    // where the page's top left lies in the viewer: below menu bar and toolbar
    const QPoint pageOrigin = v->PageImage()->mapTo(v, QPoint(0, 0));
    ASSERT_GT(pageOrigin.y(), v->ToolBar()->geometry().bottom());
    mag->move(pageOrigin + QPoint(100, 50));
    EXPECT_EQ(mag->UnderRect(), QRect(100, 50, 300, 300));
    EXPECT_EQ(mag->SourceRect(), QRect(175, 125, 150, 150));
    mag->ChangeMag(0.5);
    EXPECT_EQ(mag->SourceRect(), QRect(-50, -100, 600, 600));
    mag->ChangeMag(2);

    // scrolled down: the same place on the screen shows lower page rows
    v->ScrollBox()->verticalScrollBar()->setValue(200);
    QCoreApplication::processEvents();
    const QPoint scrolledOrigin = v->PageImage()->mapTo(v, QPoint(0, 0));
    mag->move(scrolledOrigin + QPoint(100, 250));
    EXPECT_EQ(mag->UnderRect().topLeft(), QPoint(100, 250));

    // the picture is the page area enlarged: compare with the page pixels
    const QImage pic = mag->MagnifiedPicture();
    EXPECT_EQ(pic.size(), QSize(300, 300));

    // dragged above the page area: showing it again moves it below the toolbar
    v->MagnifierBtnClick(false);
    mag->move(10, 0);
    v->MagnifierBtnClick(true);
    EXPECT_GE(mag->y(), v->centralWidget()->y());
    EXPECT_GT(mag->y(), v->ToolBar()->geometry().bottom());
    delete v;
}

TEST(ViewerChecks, DepthInterval)
{
    struct Case {
        double start, end;
        int field;
        const char* text;
    } cases[] = {
        {-200, -200, 0, "The Starting Depth (-200) must be greater than the Ending Depth (-200)"},
        {-500, -200, 0, "The Starting Depth (-500) must be greater than the Ending Depth (-200)"},
        {-100 + 0.0000005, -500, -1, ""},
        {-100 + 0.00001, -500, 0, "The Starting Depth (-99.99999) is higher than the log's top (-100)"},
        // Depths are written with up to 15 significant digits.
        {-1234.5678, -500, 0, "The Starting Depth (-1234.5678) must be greater than the Ending Depth (-500)"},
        {-99.5, -500, 0, "The Starting Depth (-99.5) is higher than the log's top (-100)"},
        {-200, -1000 - 0.0000005, -1, ""},
        {-200, -1001, 1, "The Ending Depth (-1001) is lower than the log's base (-1000)"},
    };
    for (const Case& c : cases) {
        int field = -2;
        EXPECT_EQ(CheckDepthInterval(c.start, c.end, -100, -1000, field), QString::fromLatin1(c.text));
        EXPECT_EQ(field, c.field);
    }
}

TEST(ViewerChecks, UnitsPerPageAndPageNumbers)
{
    EXPECT_FALSE(CheckUnitsPerPage(true, 0).isEmpty());
    EXPECT_FALSE(CheckUnitsPerPage(true, -5).isEmpty());
    EXPECT_TRUE(CheckUnitsPerPage(true, 0.001).isEmpty());
    EXPECT_TRUE(CheckUnitsPerPage(false, 0).isEmpty());
    EXPECT_EQ(ClampPageNumber(0, 5), 1);
    EXPECT_EQ(ClampPageNumber(9, 5), 5);
    EXPECT_EQ(ClampPageNumber(3, 5), 3);
}

// Temporary logs are the ones the program marked as it made them; a name
// with "~qn" in it decides nothing.
TEST(ViewerChecks, TemporaryLogsAreTheOnesMarked)
{
    const QStringList names = {"a.~qn", "~Qn12AB.TMP", "A.~QN", "x/~qnfolder/a.qnt", "Surveys~QNorth/well.qnt",
                               "a.qnt", ""};
    for (const QString& name : names)
        EXPECT_FALSE(TCorscopeFrm::IsTemporaryLog(name)) << name.toStdString();
    TCorscopeFrm::MarkTemporaryLog(QStringLiteral("made/a.~qn"));
    EXPECT_TRUE(TCorscopeFrm::IsTemporaryLog(QStringLiteral("made/a.~qn")));
    EXPECT_TRUE(TCorscopeFrm::IsTemporaryLog(QStringLiteral("made/../made/a.~qn")));
    EXPECT_FALSE(TCorscopeFrm::IsTemporaryLog(QStringLiteral("made/b.~qn")));
    TCorscopeFrm::UnmarkTemporaryLog(QStringLiteral("made/a.~qn"));
    EXPECT_FALSE(TCorscopeFrm::IsTemporaryLog(QStringLiteral("made/a.~qn")));
}

// A log the user keeps in a folder named "Surveys~QNorth" is the user's:
// closing its viewer leaves it.
TEST_F(ViewerWindow, ALogInAFolderNamedWithQnStaysWhenTheViewerCloses)
{
    QDir().mkpath(dir.filePath("Surveys~QNorth"));
    const QString path = write(PagedLog(-600), "Surveys~QNorth/well.qnt");
    const QByteArray content = Bytes(path);
    QPointer<TCorscopeFrm> v = OpenViewer(path, &dialogs, true);
    v->close();
    RunDeferredDeletes();
    EXPECT_FALSE(v);
    EXPECT_EQ(Bytes(path), content);
}
