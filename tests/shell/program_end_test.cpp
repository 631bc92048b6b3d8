// The log program's end without its user: a termination signal while the
// data editor holds typed, unsaved cells keeps them as a recovery copy
// (never over the user's file), the program ends as File > Exit ends it,
// and the next start offers the copy.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"
#include "support/FileBytes.h"
#include "support/RealInput.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/PageTabs.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/TerminationSignals.h"
#include "shell/QN2007MainFrm.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

class ProgramEndInTheEditor : public test::EditorInTheProgram {
protected:
    // Types `text` into a cell as a user does: F2, the keys, Return.
    static void typeInto(TDataGrid* grid, int row, int col, const QString& text)
    {
        grid->setFocus();
        grid->setCurrentCell(row, col);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->isEditing());
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_TRUE(test::RunUntil([grid] { return !grid->isEditing(); }, 2000));
    }
    TLogEditFrm* editorOf(const QString& name)
    {
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                if (QFileInfo(ed->FileName()) == QFileInfo(name))
                    return ed;
        return nullptr;
    }
};

QStringList KeptCopies()
{
    return QDir(plat::RecoveryFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST_F(ProgramEndInTheEditor, ATerminationSignalKeepsTheTypedCellsAndTheNextStartOffersThem)
{
    QCoreApplication::setApplicationName(QStringLiteral("Corvane7"));
    const struct {
        int signal;
        const char* typed;
    } cases[] = {{SIGTERM, "KeptAfterTerm"}, {SIGINT, "KeptAfterInt"}, {SIGHUP, "KeptAfterHangup"}};
    const QByteArray original = testsupport::ReadBytes(file);
    ASSERT_FALSE(original.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QDir(plat::RecoveryFolder()).removeRecursively();
        TLogEditFrm* ed = openEditor();
        ASSERT_NE(ed, nullptr);
        ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, 1, QString::fromLatin1(c.typed)));
        ASSERT_TRUE(ed->Modified());
        responder.messages.clear();

        ASSERT_TRUE(programend::InstallTerminationHandling());
        ::kill(::getpid(), c.signal);
        const bool ended = test::RunUntil([&] { return window->isHidden(); }, 5000);
        plat::OnTerminationSignal({});
        EXPECT_TRUE(ended) << "the program did not end within 5 s of the signal";
        EXPECT_FALSE(plat::AnsweringUnattended());
        EXPECT_FALSE(plat::EndRequested());
        // Nothing was asked of the user, and the user's file is as it was.
        for (const plat::Message& m : responder.messages)
            EXPECT_NE(m.kind, plat::MessageKind::Confirmation) << m.text.toStdString();
        EXPECT_EQ(testsupport::ReadBytes(file), original);
        const QStringList kept = KeptCopies();
        ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
        const QString copy = plat::RecoveryFolder() + kept.front();
        EXPECT_TRUE(testsupport::ReadBytes(copy).contains(c.typed));

        // The next start names the copy; Yes opens it in a data editor.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        responder.messages.clear();
        responder.answer = plat::ansYes;
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->Start();
        responder.answer.reset();
        int offers = 0;
        for (const plat::Message& m : responder.messages)
            offers += m.text.contains(QDir::toNativeSeparators(copy)) ? 1 : 0;
        EXPECT_EQ(offers, 1);
        TLogEditFrm* reopened = editorOf(copy);
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(reopened->Document().Page(1) != nullptr);
        // A fresh main window for the next signal.
        responder.answer = plat::ansNo;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        responder.answer.reset();
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        QDir(plat::RecoveryFolder()).removeRecursively();
        window->Start();
    }
    QDir(plat::RecoveryFolder()).removeRecursively();
}
