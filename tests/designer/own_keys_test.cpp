// The keys the designer takes itself (DesignerKey) are the keys it lists in
// its "ownKeys" property, which the walk of everything a user reaches
// presses: found by offering it every key a user presses.
#include <gtest/gtest.h>

#include "design/DesignList.h"
#include "design/TldBase.h"
#include "designer/CordraftFrm.h"
#include "designer/DesignerTools.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "support/KeysTaken.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

TEST(DesignerOwnKeys, TheDesignerListsTheKeysItTakes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath(QStringLiteral("files"))));
    QDir().mkpath(gSystemFolder);
    gLogSettings.FilesFormat.clear();
    test::ScopedRecordingResponder responder;
    RegisterDesignerForms();
    for (int t = 0; t < kEntityTypeCount; ++t)
        RegisterEntitySetup(TEntityType(t), [](TldBase&) { return false; });
    auto form = std::make_unique<TCordraftFrm>();
    form->resize(1000, 700);
    // Ctrl+N asks where the new design goes: the user cancels.
    form->SaveDialog = [](const QString&) { return QString(); };
    form->OpenDialog = [] { return QString(); };
    // A key without Ctrl it does not act on is left to the widgets under
    // it; every Ctrl key is the designer's, also one it does nothing with,
    // which it declares with its reason ("ownKeys" lists the keys that act).
    EXPECT_FALSE(testsupport::TakesEveryCtrlKey(form.get()).isEmpty());
    const QStringList taken = testsupport::KeysTaken(
        [&](const testsupport::OfferedKey& k) { return form->DesignerKey(k.key, k.mods, k.text); });
    EXPECT_EQ(taken, testsupport::KeysDeclared(form.get()));
    // The keys that act are the Ctrl keys it lists, not every one it takes.
    const QStringList listed = testsupport::Portable(form->property("ownKeys").toStringList());
    EXPECT_FALSE(listed.contains(QStringLiteral("Ctrl+Q")));
    EXPECT_LT(listed.size(), taken.size());
    form.reset();
}
