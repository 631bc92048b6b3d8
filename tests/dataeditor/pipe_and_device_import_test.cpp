// File > Import > Text (ASCII) of the data editor as a user works it in the
// started program: the file's name typed into the dialog's File field shows
// the preview, OK imports. A pipe nobody writes to or a device that never
// ends (a link to /dev/zero) is named in the preview and refused by OK in one
// message naming it, within seconds; a file of one endless line previews a
// cut line from a bounded head. The editor keeps its page and its unsaved
// work and takes the next import.
#include <gtest/gtest.h>

#include "dataeditor/DataPage.h"
#include "dataeditor/ImportFrm.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "platform/Responder.h"
#include "shell/Startup.h"
#include "support/HangGuard.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

class TextImportOfSpecialFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString site;
    test::RecordingResponder recorder;
    std::unique_ptr<TQN2007MainFrm> window;
    TLogEditFrm* editor = nullptr;
    TDataPage* page = nullptr;

    void SetUp() override
    {
        site = dir.filePath(QStringLiteral("Site")) + QLatin1Char('/');
        ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(site, "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n"));
        plat::SetResponder(&recorder);
        ASSERT_TRUE(RunStartupRoutine({}));
        // The new editor starts empty: no data template.
        gLogSettings.AutoDataTemplate = false;
        window = test::OpenMainWindow();
        // File > New > Data Editor, with the mouse.
        ASSERT_TRUE(test::ClickSubMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("New"),
                                           QStringLiteral("NewDataEditorA")));
        ASSERT_TRUE(test::RunUntil([this] {
            return qobject_cast<TLogEditFrm*>(window->PageCtrl()->currentWidget()) != nullptr;
        }));
        editor = qobject_cast<TLogEditFrm*>(window->PageCtrl()->currentWidget());
        page = editor->CreateDataPage(5, "Lithology");
        ASSERT_NE(page, nullptr);
        editor->ActivatePage(page);
        // Unsaved work that a refused import leaves as it is.
        page->SetCell(1, 2, QStringLiteral("kept"));
        editor->SetModified(true);
    }
    void TearDown() override
    {
        SetDialogRunner({});
        test::DropPendingModalActions();
        plat::SetResponder(&recorder);
        recorder.answer = plat::ansNo;
        test::CloseMainWindow(window);
        plat::SetResponder(nullptr);
        test::ForgetSiteSettings();
    }

    // File > Import > Text (ASCII) with the mouse; the dialog shown, the
    // file's name typed into its File field, then OK clicked. The preview as
    // it stood when the name was typed.
    QString importThroughTheDialog(const QString& file)
    {
        QString preview;
        bool seen = false;
        SetDialogRunner([&](QDialog& d) {
            auto* f = qobject_cast<TImportFrm*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            seen = true;
            d.show();
            test::RunUntil([&d] { return d.windowHandle() && d.windowHandle()->isExposed(); }, 2000);
            QTest::mouseClick(f->ImportEd, Qt::LeftButton, {}, f->ImportEd->rect().center());
            QTest::keyClicks(f->ImportEd, file);
            QTest::keyClick(f->ImportEd, Qt::Key_Tab);
            preview = f->PreviewMem->toPlainText();
            auto* buttons = d.findChild<QDialogButtonBox*>();
            test::ClickButton(buttons->button(QDialogButtonBox::Ok));
            test::RunUntil([&d] { return d.result() != 0 || !d.isVisible(); }, 2000);
            return d.result();
        });
        EXPECT_TRUE(test::ClickSubMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Import"),
                                           QStringLiteral("Text (ASCII)")));
        EXPECT_TRUE(test::RunUntil([&seen] { return seen; }));
        SetDialogRunner({});
        return preview;
    }
    QStringList messages() const { return recorder.Texts(); }
};

} // namespace

TEST_F(TextImportOfSpecialFiles, APipeOrADeviceIsNamedInThePreviewAndRefusedByOk)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.csv"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& file : {fifo, zero}) {
        SCOPED_TRACE(file.toStdString());
        recorder.messages.clear();
        QString preview;
        {
            const test::HangGuard guard(60, "the text import of a pipe or a device");
            preview = importThroughTheDialog(file);
        }
        EXPECT_TRUE(preview.contains(file)) << preview.toStdString();
        EXPECT_TRUE(preview.contains(QStringLiteral("not a regular file"))) << preview.toStdString();
        // One message, naming the file; nothing imported.
        ASSERT_EQ(recorder.messages.size(), 1u) << messages().join('\n').toStdString();
        EXPECT_TRUE(recorder.messages.front().text.contains(file)) << messages().join('\n').toStdString();
        EXPECT_EQ(page->Cell(1, 2), QStringLiteral("kept"));
        EXPECT_TRUE(page->Cell(2, 2).isEmpty());
        EXPECT_TRUE(editor->Modified());
    }
    // The editor takes the next import.
    const QString csv = dir.filePath(QStringLiteral("holes.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0\t1.5\tSand\r\n1.5\t3\tClay\r\n");
    }
    recorder.messages.clear();
    const QString preview = importThroughTheDialog(csv);
    EXPECT_TRUE(preview.contains(QStringLiteral("Clay"))) << preview.toStdString();
    EXPECT_EQ(page->Cell(1, 2), QStringLiteral("Sand"));
    EXPECT_EQ(page->Cell(2, 2), QStringLiteral("Clay"));
}

// A file of one line longer than the preview ever reads: the preview shows
// the line cut, from a bounded head, at once; the import then ends too.
TEST_F(TextImportOfSpecialFiles, AFileWithoutLineBreaksPreviewsACutLine)
{
    const QString file = dir.filePath(QStringLiteral("one line.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ(f.write(block), block.size());
    }
    QString preview;
    recorder.messages.clear();
    {
        const test::HangGuard guard(120, "the text import of a file without line breaks");
        preview = importThroughTheDialog(file);
    }
    EXPECT_FALSE(preview.isEmpty());
    EXPECT_LE(preview.size(), 4096) << "the preview shows " << preview.size() << " characters";
    EXPECT_TRUE(preview.startsWith(QStringLiteral("xxxx")));
    // Whatever the import made of the line, what it said names the file, and
    // the unsaved work is there.
    for (const auto& m : recorder.messages)
        EXPECT_TRUE(m.text.contains(file)) << m.text.toStdString();
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(page->Cell(1, 2), QStringLiteral("kept"));
}
