// The target of a save a user names in a file dialog: what may not be
// written (a folder, a device, a pipe, a read-only file, a file in a folder
// that is not there) is refused with a warning naming it, and another file
// is replaced only after Yes to a question naming it; the document's own
// file is written without a question.
#include <gtest/gtest.h>

#include "foundation/ui/InteractiveResponder.h"
#include "support/FileBytes.h"
#include "support/PermissionsApply.h"
#include "support/RecordingResponder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

TEST(SaveTarget, RefusesWhatMayNotBeWrittenAndAsksBeforeReplacingAnotherFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("existing.txt"));
    testsupport::WriteBytes(existing, "kept");
    const QString readOnly = dir.filePath(QStringLiteral("readonly.txt"));
    testsupport::WriteBytes(readOnly, "kept");
    QFile(readOnly).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    QDir().mkpath(folder);
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const struct {
        const char* what;
        QString file;
        QString own;
        plat::Answer answer;
        bool accepted;
        bool asked; // a Yes/No question, else a warning, naming the file
        bool told;
    } cases[] = {
        {"a new file", dir.filePath(QStringLiteral("new.txt")), {}, plat::ansYes, true, false, false},
        {"a file in a folder that is not there", dir.filePath(QStringLiteral("none/new.txt")), {}, plat::ansYes, false, false, true},
        {"another file, No", existing, {}, plat::ansNo, false, true, true},
        {"another file, Yes", existing, {}, plat::ansYes, true, true, true},
        {"the document's own file", existing, existing, plat::ansNo, true, false, false},
        {"a read-only file", readOnly, {}, plat::ansYes, false, false, true},
        {"a folder", folder, {}, plat::ansYes, false, false, true},
        {"a pipe", pipe, {}, plat::ansYes, false, false, true},
        {"a device", QStringLiteral("/dev/null"), {}, plat::ansYes, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedRecordingResponder user;
        user.answer = c.answer;
        // The permission bits stop the tests as they stop a user.
        test::PermissionsApply bits;
        EXPECT_EQ(SaveTargetAccepted(c.file, c.own), c.accepted);
        ASSERT_EQ(user.messages.size(), c.told ? 1u : 0u);
        if (c.told) {
            const plat::Message& m = user.messages.front();
            EXPECT_TRUE(m.text.contains(QDir::toNativeSeparators(c.file))) << m.text.toStdString();
            EXPECT_EQ(m.kind, c.asked ? plat::MessageKind::Confirmation : plat::MessageKind::Warning);
            EXPECT_EQ(m.buttons, c.asked ? unsigned(plat::ansYes | plat::ansNo) : unsigned(plat::ansOk));
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(existing), "kept");
    EXPECT_EQ(testsupport::ReadBytes(readOnly), "kept");
}

} // namespace
