// Files the log program writes or patches itself, as a user meets them in
// the started program with real clicks and keys: the print dialog's "Print
// to File" name obeys the program's save rule (a pipe refused by name
// without waiting on it, an existing file replaced after the program's own
// question), the viewer's print to a PDF file has the log's page, the page
// dimensions a user gives to a log are drawn from the patched log, and the
// Text View's Save As onto a full disk says why nothing was saved.
#include <gtest/gtest.h>

#include "compiledlog/CorvObject.h"
#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiler/CompileDataFile.h"
#include "dataeditor/DataReports.h"
#include "foundation/NotifierForm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/SafeFile.h"
#include "shell/PageSetupDlg.h"
#include "support/FileBytes.h"
#include "support/FullTmpfs.h"
#include "support/HangGuard.h"
#include "support/PdfFilePrinter.h"
#include "support/PrintDialogInput.h"
#include "support/ProgramAtASite.h"
#include "support/QntFixtureWriter.h"
#include "support/RealInput.h"
#include "support/UserScript.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <cstring>
#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// The page size of a PDF's first page in points, from its media box.
QSizeF PdfPageSize(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"))
                       .match(QString::fromLatin1(ReadBytes(pdf)));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Answers every message box while it lives as a user who reads it: Yes
// where it asks (No to a question `no` picks out), else OK; the texts are
// kept in order.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<bool(const QString&)> no = {})
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, no] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                if (yes && no && no(box->text()))
                    yes = box->button(QMessageBox::No);
                test::ClickButton(yes ? yes : box->button(QMessageBox::Ok));
            }
            if (auto* form = dynamic_cast<TNotifierForm*>(modal)) {
                texts << form->memoLines().join(QLatin1Char('\n'));
                test::ClickButton(form->OkButton);
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

class OwnFilesAsUser : public test::ProgramAtASite {
protected:
    InteractiveResponder interactive;
    testsupport::ScopedPdfFilePrinter noQueues;

    void TearDown() override
    {
        plat::SetSafeWriteRoomForTests(-1);
        ProgramAtASite::TearDown();
    }
    // The log opened in a viewer as the file tree opens it.
    TCorscopeFrm* openLog(const QString& log)
    {
        const QList<TCorscopeFrm*> viewers = window->OpenLogFiles({log});
        if (viewers.size() != 1)
            return nullptr;
        TCorscopeFrm* v = viewers.front();
        v->BringToView();
        test::RunUntil([v] { return v->isVisible() && v->windowHandle() && v->windowHandle()->isExposed(); });
        return v;
    }
    QString compiledSample(const QString& log)
    {
        QDir().mkpath(QFileInfo(log).absolutePath());
        const TCompileOutcome r = CompileDataFile(site + QStringLiteral("Borehole 1.dat"), log);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return log;
    }
    // The print dialog that opens next: `first` typed as its file and Print
    // clicked; once the program has answered (`answered` holds and the
    // dialog is in front again), `second` the same way, or Cancel when it is
    // empty. `stayed`: the dialog was still open after the answer.
    static void printTo(const QString& first, const QString& second, const std::function<bool()>& answered,
                        test::UserScript& script, bool& stayed)
    {
        const auto dialog = [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); };
        const auto typeAndPrint = [dialog](const QString& file) {
            QPrintDialog* d = dialog();
            EXPECT_TRUE(test::TypePrintFile(d, file)) << file.toStdString();
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape); // the name's completion list
            test::ClickButton(test::PrintDialogButton(d, QDialogButtonBox::Ok));
        };
        script.then([dialog] { return dialog() != nullptr; }, [typeAndPrint, first] { typeAndPrint(first); });
        script.then([dialog, answered] { return answered() && dialog() != nullptr; },
                    [dialog, typeAndPrint, second, &stayed] {
                        stayed = dialog()->isVisible();
                        if (second.isEmpty())
                            test::ClickButton(test::PrintDialogButton(dialog(), QDialogButtonBox::Cancel));
                        else
                            typeAndPrint(second);
                    });
    }
};

} // namespace

// A log 10.25 in wide printed from the viewer's File > Print to a file:
// a pipe typed as the file is refused by name at once and the dialog stays;
// an existing file is replaced after the program's own question (not the
// dialog's), and the PDF has the log's page, as a print without the dialog
// has, so its right-hand column is on the paper.
TEST_F(OwnFilesAsUser, TheViewersPrintToAFileRefusesAPipeAsksItsOwnQuestionAndFitsTheLog)
{
    ASSERT_NO_FATAL_FAILURE(start());
    fixture::QntHeaderFields h;
    h.pageWidth = 10.25;
    h.maxX = 10;
    h.bottomY = -300;
    fixture::QntFixtureWriter w;
    w.header303(h);
    w.font(QStringLiteral("Arial"), 14, 0, 0x0000FF);
    w.depthText(9.5, -200, 0, 1, 0, 0, QStringLiteral("right"));
    const QString log = site + QStringLiteral("Logs/wide.qnt");
    QDir().mkpath(QFileInfo(log).absolutePath());
    ASSERT_TRUE(w.save(log));
    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    ASSERT_FALSE(v->NoPages);
    const QString fifo = site + QStringLiteral("Logs/pipe.pdf");
    ASSERT_TRUE(MakeFifo(fifo));
    const QString existing = site + QStringLiteral("Logs/older.pdf");
    WriteBytes(existing, QByteArray("older"));

    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    test::UserScript script;
    bool stayed = false;
    printTo(fifo, existing, [&] { return !boxes.texts.isEmpty(); }, script, stayed);
    {
        const test::HangGuard guard(60, "the viewer's print to a file that is a pipe");
        ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("Print1")));
        ASSERT_TRUE(test::RunUntil(
            [&] { return script.done() && !QApplication::activeModalWidget() && v->isEnabled() &&
                         ReadBytes(existing).startsWith("%PDF"); },
            20000))
            << boxes.texts.join("\n---\n").toStdString();
    }
    plat::SetResponder(&recorder);
    EXPECT_TRUE(stayed) << "the dialog closed on the pipe";
    ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join("\n---\n").toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(fifo)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("pipe"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[1].contains(existing)) << boxes.texts[1].toStdString();
    EXPECT_FALSE(boxes.texts[1].contains(QStringLiteral("Do you want to overwrite it"))) << boxes.texts[1].toStdString();
    const QSizeF page = PdfPageSize(existing);
    EXPECT_NEAR(page.width(), 10.25 * 72, 0.5);
    EXPECT_NEAR(page.height(), 11 * 72, 0.5);
    EXPECT_TRUE(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo)) << "the pipe stays a pipe";
}

// The data editor's File > Print to a file named as a pipe: refused by name
// at once, the dialog stays, and Cancel leaves the program as it was.
TEST_F(OwnFilesAsUser, TheDataEditorsPrintToAPipeIsRefusedByName)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(0, QStringLiteral("Borehole 1.dat")));
    ASSERT_EQ(editorsOf(site + QStringLiteral("Borehole 1.dat")).size(), 1);
    const QString fifo = site + QStringLiteral("pipe.pdf");
    ASSERT_TRUE(MakeFifo(fifo));

    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    test::UserScript script;
    bool stayed = false;
    printTo(fifo, QString(), [&] { return !boxes.texts.isEmpty(); }, script, stayed);
    {
        const test::HangGuard guard(60, "the data editor's print to a file that is a pipe");
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Print1")));
        ASSERT_TRUE(test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 20000))
            << boxes.texts.join("\n---\n").toStdString();
    }
    plat::SetResponder(&recorder);
    EXPECT_TRUE(stayed) << "the dialog closed on the pipe";
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join("\n---\n").toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(fifo)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("pipe"))) << boxes.texts[0].toStdString();
}

// The page dimensions a user gives a log, by either route (File > Open with
// Page Dimensions, or Yes to "adjust the Log Page Size" after File > Open):
// the log's header on disk gets them, and the viewer draws the patched log
// at the new size instead of refusing it as changed by another program. A
// page of 200 x 200 inches (No to fitting it to the printer's page) is drawn
// into a bounded bitmap, at 20 pixels per inch.
TEST_F(OwnFilesAsUser, PageDimensionsGivenToALogAreDrawnFromThePatchedLog)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString shown = compiledSample(site + QStringLiteral("Logs/shown.qnt"));
    const struct {
        const char* route;
        const char* item;
        const char* file;
        const char* length;
        const char* width;
        QSize bitmap;
        int boxes; // the questions asked on the way
    } routes[] = {
        {"File > Open with Page Dimensions", "OpenwithPageDimensions1", "dimensions.qnt", "10", "7.5", {720, 960}, 0},
        {"File > Open, Yes to adjust the Log Page Size", "Open1", "adjusted.qnt", "10", "7.5", {720, 960}, 1},
        {"File > Open with Page Dimensions, 200 x 200 in", "OpenwithPageDimensions1", "huge.qnt", "200", "200",
         {4000, 4000}, 1},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        const QString log = compiledSample(site + QStringLiteral("Logs/") + QString::fromLatin1(r.file));
        plat::SetResponder(&recorder);
        TCorscopeFrm* v = openLog(shown);
        ASSERT_NE(v, nullptr);
        QPointer<TCorscopeFrm> viewer(v);

        plat::SetResponder(&interactive);
        // No to fitting the page to the printer's: the size typed is meant.
        BoxAnswerer boxes([](const QString& text) { return text.contains(QStringLiteral("Do you want to fix")); });
        test::UserScript script;
        script.chooseInFileDialog(log);
        bool sized = false;
        script.then([] { return dynamic_cast<TPageSetupFrm*>(QApplication::activeModalWidget()) != nullptr; },
                    [&sized, &r] {
                        auto* d = dynamic_cast<TPageSetupFrm*>(QApplication::activeModalWidget());
                        if (!d->InchCb->isChecked())
                            test::ClickButton(d->InchCb);
                        for (auto [edit, text] : {std::pair{d->PageLengthRe, r.length}, std::pair{d->PageWidthRe, r.width}}) {
                            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
                            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                            QTest::keyClick(edit, Qt::Key_Delete);
                            QTest::keyClicks(edit, QString::fromLatin1(text));
                        }
                        auto* buttons = d->findChild<QDialogButtonBox*>();
                        test::ClickButton(buttons->button(QDialogButtonBox::Ok));
                        sized = true;
                    });
        ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QString::fromLatin1(r.item)));
        ASSERT_TRUE(test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 60000))
            << boxes.texts.join("\n---\n").toStdString();
        plat::SetResponder(&recorder);
        ASSERT_TRUE(sized) << "the page dimensions dialog did not open";
        ASSERT_TRUE(viewer);
        for (const QString& t : boxes.texts)
            EXPECT_FALSE(t.contains(QStringLiteral("another program"))) << t.toStdString();
        EXPECT_EQ(boxes.texts.size(), r.boxes) << boxes.texts.join("\n---\n").toStdString();
        EXPECT_EQ(v->FileName, log);
        EXPECT_FALSE(v->NoPages);
        EXPECT_EQ(v->PageBitmap().size(), r.bitmap);
        int ink = 0;
        const QImage page = v->PageBitmap().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                ink += (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(ink, 100) << "the page is blank";
        corv_object reread;
        reread.FileName = log;
        ASSERT_TRUE(reread.loadFile());
        EXPECT_DOUBLE_EQ(reread.header.PageHeight, QByteArray(r.length).toDouble());
        EXPECT_DOUBLE_EQ(reread.header.PageWidth, QByteArray(r.width).toDouble());

        v->close();
        test::RunUntil([&] { return viewer.isNull() || !viewer->isVisible(); });
    }
}

// Data > Check Data against Cordraft shows its report in the Text View;
// File > Save As onto a full disk writes no file and says why, naming it.
TEST_F(OwnFilesAsUser, TheTextViewsSaveAsOntoAFullDiskSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(0, QStringLiteral("Borehole 1.dat")));
    ASSERT_EQ(editorsOf(site + QStringLiteral("Borehole 1.dat")).size(), 1);
    const test::FullTmpfs tmpfs(dir.filePath(QStringLiteral("Full")));
    QString folder = tmpfs.path();
    if (tmpfs.mounted()) {
        tmpfs.Fill();
    } else {
        // Without the right to mount, the safe writer's room for tests
        // stands for the full disk.
        QDir().mkpath(folder);
        plat::SetSafeWriteRoomForTests(0);
    }
    const QString target = folder + QStringLiteral("/report.txt");

    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    QPointer<TStringListViewFrm> view;
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Data"), QStringLiteral("ShowDiffs1")));
    ASSERT_TRUE(test::RunUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = dynamic_cast<TStringListViewFrm*>(w); t && t->isVisible())
                    view = t;
            return !view.isNull();
        },
        10000))
        << boxes.texts.join("\n---\n").toStdString();
    test::RunUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); });
    test::UserScript script;
    script.chooseInFileDialog(target);
    ASSERT_TRUE(test::ClickMenuItem(view.data(), QStringLiteral("File"), QStringLiteral("SaveAs1")));
    ASSERT_TRUE(test::RunUntil(
        [&] { return script.done() && !QApplication::activeModalWidget() && !boxes.texts.isEmpty(); }, 20000))
        << "no word after the Save As: " << boxes.texts.join("\n---\n").toStdString();
    plat::SetResponder(&recorder);
    EXPECT_FALSE(script.dialogStayed());
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join("\n---\n").toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(target)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << boxes.texts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    if (view)
        view->close();
}
