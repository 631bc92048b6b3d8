// The page program's File > Print to a file, as a user fills in the print
// dialog: a pipe typed as the file is refused by name at once (nothing
// waits on it) and the dialog stays; an existing file is replaced only
// after the program's own question, and then holds the printed page.
#include "PageFixtures.h"
#include "pagelayout/QWReportFrm.h"
#include "platform/Responder.h"
#include "support/FileBytes.h"
#include "support/HangGuard.h"
#include "support/OwnFileKinds.h"
#include "support/PdfFilePrinter.h"
#include "support/PermissionsApply.h"
#include "support/PrintDialogInput.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"
#include "support/UserScript.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <optional>

using namespace qw;

namespace {

struct UserAtTheWindow : test::RecordingResponder {
    bool interactive() const override { return true; }
};

} // namespace

TEST(PagePrintToFile, APipeIsRefusedByNameAndAnExistingFileIsReplacedAfterTheProgramsQuestion)
{
    testsupport::ScopedPdfFilePrinter noQueues;
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString existing = dir.filePath(QStringLiteral("older.pdf"));
    testsupport::WriteBytes(existing, QByteArray("older"));

    std::unique_ptr<TQWReportFrm> window = StartPagenfold({});
    ASSERT_TRUE(window);
    UserAtTheWindow user;
    user.answer = plat::ansYes; // Yes to the question before the file is replaced
    plat::SetResponder(&user);
    window->activateWindow();
    QApplication::processEvents();

    const auto dialog = [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); };
    const auto typeAndPrint = [dialog](const QString& file) {
        QPrintDialog* d = dialog();
        EXPECT_TRUE(test::TypePrintFile(d, file)) << file.toStdString();
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape); // the name's completion list
        test::ClickButton(test::PrintDialogButton(d, QDialogButtonBox::Ok));
    };
    bool stayed = false;
    std::size_t afterPipe = 0;
    test::UserScript script;
    script.then([dialog] { return dialog() != nullptr; }, [typeAndPrint, fifo] { typeAndPrint(fifo); });
    script.then([&] { return !user.messages.empty() && dialog() != nullptr; },
                [&] {
                    stayed = dialog()->isVisible();
                    afterPipe = user.messages.size();
                    typeAndPrint(existing);
                });
    {
        const test::HangGuard guard(60, "the page program's print to a file that is a pipe");
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Print1")));
        EXPECT_TRUE(test::RunUntil(
            [&] { return script.done() && !QApplication::activeModalWidget() && window->isEnabled() &&
                         testsupport::ReadBytes(existing).startsWith("%PDF"); },
            20000));
    }
    QStringList said;
    for (const plat::Message& m : user.messages)
        said << m.text;
    EXPECT_TRUE(stayed) << "the dialog closed on the pipe";
    ASSERT_EQ(afterPipe, 1u) << said.join("\n---\n").toStdString();
    EXPECT_TRUE(said[0].contains(fifo)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("pipe"))) << said[0].toStdString();
    ASSERT_EQ(said.size(), 2) << said.join("\n---\n").toStdString();
    EXPECT_TRUE(said[1].contains(QDir::toNativeSeparators(existing))) << said[1].toStdString();
    EXPECT_TRUE(testsupport::ReadBytes(existing).startsWith("%PDF"));
    EXPECT_TRUE(QFileInfo::exists(fifo) && !QFileInfo(fifo).isFile()) << "the pipe stays a pipe";

    user.answer = plat::ansNo;
    window->close();
    window.reset();
    plat::SetResponder(nullptr);
}

// File > Print to a file that is no file the program can write (a pipe, a
// link to a file without end, a folder, a read-only file, a file the user
// may not read), the user saying Yes to every question: the program names
// the file and the true reason once, before asking to replace it, nothing
// waits on it, no temporary file is left beside it, and it stays as it was.
TEST(PagePrintToFile, AFileThatCannotBeWrittenIsNamedAndKept)
{
    testsupport::ScopedPdfFilePrinter noQueues;
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    for (const test::OwnFileKind kind : test::OwnFileKinds()) {
        SCOPED_TRACE(test::OwnFileKindName(kind));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("printed.pdf"));
        ASSERT_TRUE(test::MakeOwnFileKind(kind, target)) << target.toStdString();

        std::unique_ptr<TQWReportFrm> window = StartPagenfold({});
        ASSERT_TRUE(window);
        UserAtTheWindow user;
        user.answer = plat::ansYes;
        plat::SetResponder(&user);
        window->activateWindow();
        QApplication::processEvents();

        const auto dialog = [] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); };
        test::UserScript script;
        script.then([dialog] { return dialog() != nullptr; },
                    [dialog, target] {
                        QPrintDialog* d = dialog();
                        EXPECT_TRUE(test::TypePrintFile(d, target)) << target.toStdString();
                        if (QWidget* popup = QApplication::activePopupWidget())
                            QTest::keyClick(popup, Qt::Key_Escape); // the name's completion list
                        test::ClickButton(test::PrintDialogButton(d, QDialogButtonBox::Ok));
                    });
        // A dialog that stays after the refusal is left with Cancel.
        script.then([&] { return !user.messages.empty() || !dialog(); },
                    [dialog] {
                        if (QPrintDialog* d = dialog())
                            test::ClickButton(test::PrintDialogButton(d, QDialogButtonBox::Cancel));
                    });
        {
            std::optional<test::PermissionsApply> asAUser;
            if (kind == test::OwnFileKind::Unreadable)
                asAUser.emplace();
            const test::HangGuard guard(60, "the page program's print to a file it cannot write");
            ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Print1")));
            EXPECT_TRUE(test::RunUntil(
                [&] { return script.done() && !QApplication::activeModalWidget() && window->isEnabled(); }, 20000));
        }
        // Named once, with the reason, before any question.
        const QStringList naming = user.Naming(target);
        ASSERT_EQ(naming.size(), 1) << user.All().toStdString();
        EXPECT_EQ(user.messages.size(), 1u) << user.All().toStdString();
        EXPECT_FALSE(naming.front().contains(QStringLiteral("already exists"))) << naming.front().toStdString();
        if (kind == test::OwnFileKind::EndlessLink)
            EXPECT_TRUE(naming.front().contains(QStringLiteral("without end"))) << naming.front().toStdString();
        EXPECT_TRUE(test::StillOwnFileKind(kind, target)) << user.All().toStdString();
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral("printed.pdf"));
        EXPECT_EQ(left, QStringList());

        user.answer = plat::ansNo;
        window->close();
        window.reset();
        plat::SetResponder(nullptr);
        test::RemoveOwnFileKind(target);
    }
}
