// The viewer of a compiled log as a user drives it in the started program,
// with real clicks and keys on its menus, its dialogs and the message boxes:
// a custom page length that gives no pages is refused before it reaches the
// log, which keeps its pages and every command; Save As onto the log's own
// name on a full disk leaves the log whole; a log in a folder whose name
// holds "~QN" is the user's and stays when the viewer closes.
#include <gtest/gtest.h>

#include "compiledlog/CorvObject.h"
#include "compiledlog/DeviceServices.h"
#include "compiledlog/RecordingDevice.h"
#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/ExportDialogs.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiledlog/viewer/PageBreakDlg.h"
#include "compiler/CompileDataFile.h"
#include "designer/LogSettingsFra.h"
#include "foundation/HelpPages.h"
#include "foundation/Messages.h"
#include "foundation/NotifierForm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Registry.h"
#include "platform/Responder.h"
#include "platform/TerminationSignals.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/FileBytes.h"
#include "support/FullTmpfs.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/PdfFilePrinter.h"
#include "support/QntFixtureWriter.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <csignal>
#include <unistd.h>

using testsupport::ReadBytes;

namespace {

// Answers every message box that opens while it lives, as a user reads and
// confirms it: Yes where the box asks (replace a file), else OK. The texts
// are kept in order, and the boxes of the error kind are counted: the
// message window that offers to end the program, or a box with the error
// icon.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                if (box->icon() == QMessageBox::Critical)
                    ++errorBoxes;
                QAbstractButton* yes = box->button(QMessageBox::Yes);
                test::ClickButton(yes ? yes : box->button(QMessageBox::Ok));
            }
            if (auto* form = dynamic_cast<TNotifierForm*>(modal)) {
                texts << form->memoLines().join(QLatin1Char('\n'));
                if (form->CancelButton->isVisible() || form->windowTitle() == NotifierCaption(nkError))
                    ++errorBoxes;
                test::ClickButton(form->OkButton);
            }
        });
        m_timer.start();
    }
    QStringList texts;
    int errorBoxes = 0;

private:
    QTimer m_timer;
};

class ViewerAsUser : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    test::RecordingResponder recorder;
    InteractiveResponder interactive;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(site,
                                                        "[PAGE]\r\nWidth=8.5\r\nHeight=11\r\nOrientation=0\r\n"
                                                        "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n",
                                                        {QStringLiteral("Samples/Borehole 1.dat")}));
        plat::SetResponder(&recorder);
        ASSERT_TRUE(RunStartupRoutine({}));
        window = test::OpenMainWindow();
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        plat::SetResponder(&recorder);
        recorder.answer = plat::ansNo;
        test::CloseMainWindow(window);
        plat::SetResponder(nullptr);
        test::ForgetSiteSettings();
    }

    // The sample data file compiled with the site's design into `log`.
    void compileSample(const QString& log)
    {
        QDir().mkpath(QFileInfo(log).absolutePath());
        const TCompileOutcome r = CompileDataFile(site + QStringLiteral("Borehole 1.dat"), log);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }
    // The log opened in a viewer as the file tree opens it.
    TCorscopeFrm* openLog(const QString& log)
    {
        const QList<TCorscopeFrm*> viewers = OpenLogFiles({log});
        if (viewers.size() != 1)
            return nullptr;
        TCorscopeFrm* v = viewers.front();
        v->BringToView();
        test::RunUntil([v] { return v->isVisible() && v->windowHandle() && v->windowHandle()->isExposed(); });
        return v;
    }
    // The next file dialog: `file` chosen, then its Save button clicked.
    static void answerSaveAs(const QString& file, bool& dialogSeen)
    {
        test::WhenModalOpens<QFileDialog>([&dialogSeen, file](QFileDialog* d) {
            dialogSeen = true;
            d->selectFile(file);
            auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            ASSERT_NE(buttons, nullptr);
            QPushButton* save = buttons->button(QDialogButtonBox::Save);
            if (!save)
                save = buttons->button(QDialogButtonBox::Open);
            ASSERT_NE(save, nullptr);
            QTimer::singleShot(0, save, [save] { test::ClickButton(save); });
        });
    }
    // The next picture export's dialog: its File field cleared and `typed`
    // typed, as a user does, then OK.
    static void answerExport(const QString& typed, bool& dialogSeen)
    {
        test::WhenModalOpens<TBMPOpsFrm>([&dialogSeen, typed](TBMPOpsFrm* d) {
            dialogSeen = true;
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("FileEd"));
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, typed);
            test::ClickButton(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
    }
    // View > Custom Page Length, the box ticked, `units` typed, OK.
    static void setPageLength(TCorscopeFrm* v, const QString& units, bool& dialogSeen)
    {
        test::WhenModalOpens<TFPageBreakDlg>([&dialogSeen, units](TFPageBreakDlg* d) {
            dialogSeen = true;
            if (!d->CustomEnableCb->isChecked())
                test::ClickButton(d->CustomEnableCb);
            TJvValidateEdit* edit = d->UnitsPerPage;
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
            // The old value goes key by key, as a user clears the box.
            QTest::keyClick(edit, Qt::Key_End);
            for (int n = int(edit->text().size()); n > 0; --n)
                QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, units);
            auto* buttons = d->findChild<QDialogButtonBox*>();
            test::ClickButton(buttons->button(QDialogButtonBox::Ok));
        });
        ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("View"), QStringLiteral("CustomPageBreaks1")));
    }
};

void ExpectEveryCommand(TCorscopeFrm* v)
{
    const TCorscopeFrm::CommandState c = v->Commands();
    EXPECT_TRUE(c.print);
    EXPECT_TRUE(c.exportItems);
    EXPECT_TRUE(c.saveAs);
    EXPECT_TRUE(c.copyPage);
    EXPECT_TRUE(c.pageLength);
    EXPECT_TRUE(c.interval);
    EXPECT_TRUE(c.magnify);
    EXPECT_FALSE(v->NoPages);
}

} // namespace

// A page length of 0.001 depth units holds no depth at the log's scale: the
// box says so naming the log, the log's file is not touched, the viewer
// keeps its pages and every command, and the log opens again as before. A
// usable length afterwards is taken and stored.
TEST_F(ViewerAsUser, ATooSmallCustomPageLengthIsRefusedAndTheLogKeepsItsPages)
{
    const QString log = site + QStringLiteral("Logs/well.qnt");
    ASSERT_NO_FATAL_FAILURE(compileSample(log));
    const QByteArray before = ReadBytes(log);
    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    const QString pagesBefore = v->PagePanelText();
    ASSERT_FALSE(pagesBefore.isEmpty());
    ASSERT_FALSE(v->NoPages);

    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    bool dialogSeen = false;
    ASSERT_NO_FATAL_FAILURE(setPageLength(v, QStringLiteral("0.001"), dialogSeen));
    ASSERT_TRUE(test::RunUntil([&] { return dialogSeen && !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }))
        << dialogSeen << " boxes: " << boxes.texts.join("|").toStdString() << " recorded: " << recorder.messages.size()
        << " panel: " << v->PagePanelText().toStdString()
        << " units: " << v->Renderer()->header.CustomPageUnits << " custom " << int(v->Renderer()->header.CustomPageLength);
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join("\n---\n").toStdString();
    const QString box = boxes.texts.front();
    EXPECT_TRUE(box.contains(log)) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("holds no depth"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("more than"))) << box.toStdString();
    EXPECT_EQ(ReadBytes(log), before);
    EXPECT_EQ(v->PagePanelText(), pagesBefore);
    ExpectEveryCommand(v);
    EXPECT_EQ(v->Renderer()->header.CustomPageLength, 0);

    // Opened again, the log has its pages.
    v->close();
    test::RunUntil([&] { return window->Viewers().isEmpty(); });
    plat::SetResponder(&recorder);
    TCorscopeFrm* again = openLog(log);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->PagePanelText(), pagesBefore);
    ExpectEveryCommand(again);

    // A length that holds depth is counted, taken and written into the log.
    plat::SetResponder(&interactive);
    dialogSeen = false;
    boxes.texts.clear();
    ASSERT_NO_FATAL_FAILURE(setPageLength(again, QStringLiteral("20"), dialogSeen));
    ASSERT_TRUE(test::RunUntil([&] { return dialogSeen && !QApplication::activeModalWidget(); }));
    test::RunUntil([&] { return again->PagePanelText() != pagesBefore; }, 2000);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
    EXPECT_NE(again->PagePanelText(), pagesBefore);
    EXPECT_NE(ReadBytes(log), before);
    ExpectEveryCommand(again);
    corv_object reread;
    reread.FileName = log;
    ASSERT_TRUE(reread.loadFile());
    EXPECT_EQ(reread.header.CustomPageLength, 1);
    EXPECT_DOUBLE_EQ(reread.header.CustomPageUnits, 20.0);
    plat::SetResponder(&recorder);
}

// The log lives in "Surveys~QNorth" on a full disk. File > Save As onto its
// own name fails with a box naming it, and the log stays whole under its
// name, with nothing moved aside; closing the viewer keeps it: a folder's
// name does not make a log temporary.
TEST_F(ViewerAsUser, SaveAsOntoItsOwnNameOnAFullDiskKeepsTheLog)
{
    const QString folder = site + QStringLiteral("Surveys~QNorth");
    const test::FullTmpfs tmpfs(folder);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << tmpfs.why().toStdString();
    const QString built = site + QStringLiteral("Build/well.qnt");
    ASSERT_NO_FATAL_FAILURE(compileSample(built));
    const QByteArray bytes = ReadBytes(built);
    ASSERT_LT(bytes.size(), 600 * 1024) << "the sample log no longer fits the 1 MB file system";
    const QString log = folder + QStringLiteral("/well.qnt");
    ASSERT_TRUE(QFile::copy(built, log));
    tmpfs.Fill();

    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    ASSERT_FALSE(v->NoPages);
    QPointer<TCorscopeFrm> viewer(v);

    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    bool dialogSeen = false;
    // The log's own name chosen in the dialog.
    answerSaveAs(log, dialogSeen);
    ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("SaveAs1")));
    ASSERT_TRUE(test::RunUntil(
        [&] {
            return dialogSeen && !QApplication::activeModalWidget() &&
                   std::any_of(boxes.texts.begin(), boxes.texts.end(),
                               [](const QString& t) { return t.contains(QStringLiteral("Unable to save")); });
        },
        10000))
        << boxes.texts.join("\n---\n").toStdString();
    const QString failure = boxes.texts.last();
    EXPECT_TRUE(failure.contains(log)) << failure.toStdString();
    EXPECT_EQ(ReadBytes(log), bytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"FILL", "well.qnt"}));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(v->FileName, log);

    // File > Close: the user's log stays.
    plat::SetResponder(&recorder);
    ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("Exit1")));
    ASSERT_TRUE(test::RunUntil([&] { return viewer.isNull(); }));
    EXPECT_EQ(ReadBytes(log), bytes);
}

// The log is removed from disk behind the viewer's back; File > Save As to
// another name cannot copy it. The box names the chosen file and the log
// and is a warning with OK: nothing about a user's file offers to end the program.
// The viewer keeps its log's name and no file is made.
TEST_F(ViewerAsUser, SaveAsOfALogGoneFromDiskWarnsWithoutOfferingToEndTheProgram)
{
    const QString log = site + QStringLiteral("Logs/well.qnt");
    ASSERT_NO_FATAL_FAILURE(compileSample(log));
    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(QFile::remove(log));
    const QString target = site + QStringLiteral("Copies/well copy.qnt");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));

    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    bool dialogSeen = false;
    answerSaveAs(target, dialogSeen);
    ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("SaveAs1")));
    ASSERT_TRUE(test::RunUntil(
        [&] { return dialogSeen && !QApplication::activeModalWidget() && !boxes.texts.isEmpty(); }, 10000))
        << "the Save As dialog or the box after it did not come: " << dialogSeen;
    plat::SetResponder(&recorder);
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join("\n---\n").toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Unable to save"))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(target)) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QLatin1Char('"') + log + QLatin1Char('"'))) << boxes.texts[0].toStdString();
    EXPECT_EQ(boxes.errorBoxes, 0) << boxes.texts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(v->FileName, log);
}

// F1 in the viewer's Save As dialog opens the shipped section about saving a
// compiled log.
TEST_F(ViewerAsUser, F1InSaveAsOpensItsOwnHelpSection)
{
    const QString log = site + QStringLiteral("Build/well.qnt");
    ASSERT_NO_FATAL_FAILURE(compileSample(log));
    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    const QString keptHelp = gHelpFolder;
    gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    QList<QUrl> opened;
    SetHelpOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    plat::SetResponder(&interactive);
    bool dialogSeen = false;
    test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) {
        dialogSeen = true;
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QWidget* target = name ? static_cast<QWidget*>(name) : d;
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F1);
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("SaveAs1")));
    ASSERT_TRUE(test::RunUntil([&] { return dialogSeen && !QApplication::activeModalWidget(); }, 10000));
    plat::SetResponder(&recorder);
    SetHelpOpener({});
    gHelpFolder = keptHelp;
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.front().toLocalFile()).fileName(), QStringLiteral("viewer.html"));
    EXPECT_EQ(opened.front().fragment(), QStringLiteral("save-log-as"));
}

// A one-page log printed on a machine without print queues: the print
// dialog offers its PDF entry, Print writes the PDF beside the log without
// a word, and the next print does the same.
TEST_F(ViewerAsUser, AOnePageLogPrintsToAPdfWithoutPrintQueuesEveryTime)
{
    testsupport::ScopedPdfFilePrinter noQueues;
    fixture::QntHeaderFields h;
    h.bottomY = -300;
    fixture::QntFixtureWriter w;
    w.header303(h);
    w.font(QStringLiteral("Arial"), 14, 0, 0x0000FF);
    w.depthText(1.0, -200, 0, 1, 0, 0, QStringLiteral("depth -200"));
    const QString log = dir.filePath(QStringLiteral("one.qnt"));
    ASSERT_TRUE(w.save(log));
    TCorscopeFrm* v = openLog(log);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->Renderer()->LastPageIndex, 0) << "one page";
    const QString pdf = dir.filePath(QStringLiteral("one.pdf"));
    plat::SetResponder(&interactive);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(pdf);
        QStringList entries;
        bool printed = false;
        test::WhenModalOpens<QPrintDialog>([&](QPrintDialog* d) {
            for (QComboBox* combo : d->findChildren<QComboBox*>())
                for (int i = 0; i < combo->count(); ++i)
                    entries << combo->itemText(i);
            for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
                if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                    test::ClickButton(ok);
                    printed = true;
                }
        });
        BoxAnswerer boxes;
        ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("Print1")));
        ASSERT_TRUE(test::RunUntil([&] { return printed && !QApplication::activeModalWidget() && v->isEnabled(); }));
        EXPECT_TRUE(entries.join(QLatin1Char('|')).contains(QStringLiteral("PDF"))) << entries.join('|').toStdString();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        EXPECT_TRUE(QFileInfo::exists(pdf));
    }
}

// A log whose linked picture has been moved away: the viewer shows the
// page without it and a box names the picture once the page is drawn (the
// message layer fails the test on a box while it draws); File > Print to a
// PDF names it again once the printout is done.
TEST_F(ViewerAsUser, ALinkedPictureMovedAwayIsNamedWhenShownAndPrinted)
{
    testsupport::ScopedPdfFilePrinter noQueues;
    const QString picture = dir.filePath(QStringLiteral("core 7.png"));
    {
        QImage core(40, 40, QImage::Format_RGB32);
        core.fill(qRgb(0, 90, 200));
        ASSERT_TRUE(core.save(picture, "PNG"));
    }
    fixture::QntHeaderFields h;
    h.bottomY = -300;
    h.verticalScale = 100;
    QByteArray records;
    {
        TRecordingDevice dev;
        TDeviceSettings settings = dev.settings();
        settings.embedPictures = false;
        SetDeviceSettingsProvider([settings] { return settings; });
        dev.NewFile();
        SetDeviceSettingsProvider(nullptr);
        dev.WriteRasterImage(picture, 0, 1, -100, 3, -200, 1, -1, -1, 1);
        records = dev.Stream().mid(401);
    }
    fixture::QntFixtureWriter w;
    w.header303(h).rawBytes(records);
    const QString log = dir.filePath(QStringLiteral("cores.qnt"));
    ASSERT_TRUE(w.save(log));
    ASSERT_TRUE(QFile::rename(picture, dir.filePath(QStringLiteral("moved.png"))));

    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    TCorscopeFrm* v = openLog(log);
    ASSERT_TRUE(v);
    ASSERT_TRUE(test::RunUntil([&] { return !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }))
        << "the viewer said nothing of the picture";
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('|').toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(picture)) << boxes.texts[0].toStdString();
    EXPECT_EQ(boxes.errorBoxes, 0);

    const QString pdf = dir.filePath(QStringLiteral("cores.pdf"));
    bool printed = false;
    test::WhenModalOpens<QPrintDialog>([&](QPrintDialog* d) {
        for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                test::ClickButton(ok);
                printed = true;
            }
    });
    boxes.texts.clear();
    ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("Print1")));
    ASSERT_TRUE(test::RunUntil([&] { return printed && !boxes.texts.isEmpty() && !QApplication::activeModalWidget(); }))
        << "the print said nothing of the picture";
    EXPECT_TRUE(boxes.texts.join('|').contains(picture)) << boxes.texts.join('|').toStdString();
}

// File > Export > JPEG (and BMP, PNG, TIFF) with a name that tells another
// kind: the picture is written under the name with its kind's extension
// added, so the name never tells another kind than the bytes, and nothing is
// written under the name typed.
TEST_F(ViewerAsUser, ExportsAreNamedByTheKindTheyWrite)
{
    const QString log = site + QStringLiteral("Logs/well.qnt");
    ASSERT_NO_FATAL_FAILURE(compileSample(log));
    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    const struct {
        const char* item;
        const char* typed;
        const char* written;
        QByteArray magic;
    } cases[] = {{"JPEG1", "x.bmp", "x.bmp.jpg", QByteArray("\xFF\xD8")},
                 {"BMP1", "b.png", "b.png.bmp", QByteArray("BM")},
                 {"PNG1", "p.jpg", "p.jpg.png", QByteArray("\x89PNG")},
                 {"IFF1", "t.png", "t.png.tif", QByteArray("II*")},
                 {"JPEG1", "kept.JPEG", "kept.JPEG", QByteArray("\xFF\xD8")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const QString typed = site + QStringLiteral("Logs/") + QString::fromLatin1(c.typed);
        bool dialogSeen = false;
        answerExport(typed, dialogSeen);
        ASSERT_TRUE(test::ClickSubMenuItem(v, QStringLiteral("File"), QStringLiteral("Export"), QString::fromLatin1(c.item)));
        const QString written = site + QStringLiteral("Logs/") + QString::fromLatin1(c.written);
        ASSERT_TRUE(test::RunUntil([&] { return dialogSeen && !QApplication::activeModalWidget() && QFileInfo::exists(written); },
                                   15000))
            << dialogSeen << " boxes: " << boxes.texts.join("|").toStdString();
        EXPECT_TRUE(ReadBytes(written).startsWith(c.magic));
        if (QString::fromLatin1(c.typed) != QString::fromLatin1(c.written))
            EXPECT_FALSE(QFileInfo::exists(typed));
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
    plat::SetResponder(&recorder);
}

// A log compiled in the data editor lies in the System folder until it is
// saved; an export named without a folder goes where its print to a file
// goes, beside the data file, never among the program's own files.
TEST_F(ViewerAsUser, AnExportOfACompiledLogNamedWithoutAFolderLiesBesideTheDataFile)
{
    const QString data = site + QStringLiteral("Borehole 1.dat");
    window->OpenDataFiles({data}, false);
    plat::SetResponder(&interactive);
    BoxAnswerer boxes;
    test::WhenModalOpens<TDepthDLG>([](TDepthDLG* d) { test::ClickButton(d->OKBtn); });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), "Log", "Compile1"));
    QPointer<TCorscopeFrm> v;
    ASSERT_TRUE(test::RunUntil([&] {
        for (TCorscopeFrm* each : window->Viewers())
            if (each->HasPlotToSave())
                v = each;
        return v && !QApplication::activeModalWidget();
    }, 20000)) << "no compiled log was shown; boxes: " << boxes.texts.join('|').toStdString();
    test::DropPendingModalActions();
    ASSERT_TRUE(TCorscopeFrm::IsTemporaryLog(v->FileName));
    const QString logFolder = QFileInfo(v->FileName).absolutePath();
    ASSERT_NE(QDir(logFolder).canonicalPath(), QDir(site).canonicalPath());

    bool dialogSeen = false;
    answerExport(QStringLiteral("bare.png"), dialogSeen);
    ASSERT_TRUE(test::ClickSubMenuItem(v, QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("PNG1")));
    ASSERT_TRUE(test::RunUntil([&] { return dialogSeen && !QApplication::activeModalWidget() &&
                                            (QFileInfo::exists(site + QStringLiteral("bare.png")) ||
                                             QFileInfo::exists(logFolder + QStringLiteral("/bare.png"))); },
                               15000))
        << dialogSeen << " boxes: " << boxes.texts.join('|').toStdString();
    EXPECT_TRUE(ReadBytes(site + QStringLiteral("bare.png")).startsWith(QByteArray("\x89PNG")));
    EXPECT_FALSE(QFileInfo::exists(logFolder + QStringLiteral("/bare.png")));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    plat::SetResponder(&recorder);
}

// The hand-over to the page-layout program: the current page and the whole
// log are written into the System folder and handed to the program, which
// takes its own copy as it starts. The pictures stay while the viewer that
// handed them over is open and are removed when it closes, by File > Close
// or with the program.
TEST_F(ViewerAsUser, HandedOverPicturesAreRemovedWhenTheViewerCloses)
{
    const QString log = site + QStringLiteral("Logs/well.qnt");
    ASSERT_NO_FATAL_FAILURE(compileSample(log));
    // A page-layout program that keeps a copy of the picture it is given,
    // named by its order, as the real one embeds it.
    const QString copies = dir.filePath(QStringLiteral("copies"));
    ASSERT_TRUE(QDir().mkpath(copies));
    const QString program = dir.filePath(QStringLiteral("page program.sh"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nn=$(ls '%1' | wc -l)\ncp \"$1\" '%1/'$n.part && mv '%1/'$n.part '%1/'$n\n")
                    .arg(copies)
                    .toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    const auto setProgram = [](const QString& path) {
        plat::RegistryIniFile reg(plat::RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Kelvane"));
        return reg.WriteString(QStringLiteral("Pagenfold14"), QStringLiteral("FilePath"), path);
    };
    ASSERT_TRUE(setProgram(program));
    struct ProgramReset {
        std::function<bool(const QString&)> set;
        ~ProgramReset() { set(QString()); }
    } reset{setProgram};
    const auto copiesMade = [&] { return QDir(copies).entryList(QDir::Files).filter(QRegularExpression("^\\d+$")).size(); };
    const QString bmp = gSystemFolder + QStringLiteral("~temp0.bmp");
    const QString emf = gSystemFolder + QStringLiteral("~temp0.emf");

    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    QPointer<TCorscopeFrm> viewer(v);
    ASSERT_TRUE(test::ClickMenuPath(v, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("Pagenfold1"),
                                        QStringLiteral("CurrentPage1")}));
    ASSERT_TRUE(test::RunUntil([&] { return copiesMade() == 1; }, 15000));
    ASSERT_TRUE(test::ClickMenuPath(v, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("Pagenfold1"),
                                        QStringLiteral("EntireLog1")}));
    ASSERT_TRUE(test::RunUntil([&] { return copiesMade() == 2; }, 15000));
    // While the viewer is open the pictures are there, as handed over.
    EXPECT_EQ(ReadBytes(bmp), ReadBytes(copies + QStringLiteral("/0")));
    EXPECT_EQ(ReadBytes(emf), ReadBytes(copies + QStringLiteral("/1")));
    EXPECT_TRUE(ReadBytes(bmp).startsWith("BM"));

    ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("File"), QStringLiteral("Exit1")));
    ASSERT_TRUE(test::RunUntil([&] { return viewer.isNull(); }));
    EXPECT_FALSE(QFileInfo::exists(bmp));
    EXPECT_FALSE(QFileInfo::exists(emf));
    EXPECT_EQ(copiesMade(), 2) << "the page program's copies are its own";

    // A viewer still open when the program ends.
    v = openLog(log);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(test::ClickMenuPath(v, {QStringLiteral("File"), QStringLiteral("Export"), QStringLiteral("Pagenfold1"),
                                        QStringLiteral("CurrentPage1")}));
    ASSERT_TRUE(test::RunUntil([&] { return copiesMade() == 3; }, 15000));
    EXPECT_TRUE(QFileInfo::exists(bmp));
    recorder.answer = plat::ansNo;
    test::CloseMainWindow(window);
    EXPECT_FALSE(QFileInfo::exists(bmp));
}

// A termination signal (a real SIGTERM) while one of the viewer's dialogs is
// open: the dialog is cancelled, its command returns, and only then does the
// program end as File > Exit ends it, closing the viewer and the main window.
// No window goes while its own code is on the stack.
TEST_F(ViewerAsUser, ATerminationSignalWithADialogOpenCancelsItAndEndsAsExitDoes)
{
    const QString log = site + QStringLiteral("Logs/well.qnt");
    ASSERT_NO_FATAL_FAILURE(compileSample(log));
    TCorscopeFrm* v = openLog(log);
    ASSERT_NE(v, nullptr);
    QPointer<TCorscopeFrm> viewer(v);
    plat::SetResponder(&interactive);
    ASSERT_TRUE(programend::InstallTerminationHandling());

    QString dialogSeen;
    bool closedWhileOpen = false;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !dialogSeen.isEmpty())
            return;
        dialogSeen = QString::fromLatin1(modal->metaObject()->className());
        ::kill(::getpid(), SIGTERM);
        // The signal is delivered through the event loop this dialog runs;
        // neither the viewer nor the main window may go while it is open.
        test::RunUntil([modal = QPointer<QWidget>(modal)] { return !modal || !modal->isVisible(); }, 10000);
        closedWhileOpen = !viewer || window->isHidden();
    });
    watcher.start();
    ASSERT_TRUE(test::ClickMenuItem(v, QStringLiteral("View"), QStringLiteral("SelectInterval1")));
    const bool ended = test::RunUntil([&] { return !viewer && window->isHidden(); }, 20000);
    watcher.stop();
    plat::OnTerminationSignal({});
    plat::SetAnswerUnattended(false);
    EXPECT_FALSE(dialogSeen.isEmpty()) << "Select Interval opened no dialog";
    EXPECT_FALSE(closedWhileOpen);
    EXPECT_TRUE(ended) << "the program did not end within 20 s of the signal";
}
