// The keyword editor's Find window and its "Pattern" button.
#include <gtest/gtest.h>

#include "compiler/KeyList.h"
#include "dataeditor/KeyEditDlg.h"
#include "foundation/PatternLibrary.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

struct KeywordEditorFind : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        QDir().mkpath(gSystemFolder);
    }
    void TearDown() override
    {
        FindWindowRunner() = nullptr;
        KeywordPatternPicker() = nullptr;
    }
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
};

} // namespace

TEST_F(KeywordEditorFind, NextSearchesOnFromTheCurrentRowWithoutWrapping)
{
    TKeyEditDlg dlg;
    const QStringList keys = dlg.Keywords();
    ASSERT_GT(keys.size(), 3);
    // The rows whose keyword holds the first keyword's first two letters,
    // in any case.
    const QString part = keys[0].left(2).toLower();
    QList<int> rows;
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].toUpper().contains(part.toUpper()))
            rows << i;
    ASSERT_FALSE(rows.isEmpty());
    QList<int> found;
    QStringList said;
    dlg.SetCurrentIndex(0);
    FindWindowRunner() = [&](TFindKeyDlg& find) {
        EXPECT_EQ(find.windowTitle(), "Search");
        EXPECT_TRUE(find.windowFlags() & Qt::WindowStaysOnTopHint);
        find.SrchEDIT->setText("  " + part + " ");
        // One press per match, then once more for "not found".
        for (int i = 0; i <= rows.size(); ++i) {
            responder.messages.clear();
            if (find.Next())
                found << dlg.CurrentIndex();
            else if (!responder.messages.empty())
                said << responder.messages.back().text;
        }
    };
    dlg.FindBTNClick();
    // The search starts at the current row itself.
    EXPECT_EQ(found, rows);
    EXPECT_EQ(said, QStringList{"The search string [" + part.toUpper() + "] was not found!"});
    EXPECT_EQ(dlg.CurrentIndex(), rows.back());
}

// Find tells keywords apart as the duplicate check does (simple case
// folding): a search finds the keywords the check would take for the same
// in any case, and none that only a full case mapping makes alike.
TEST_F(KeywordEditorFind, FindFoldsCaseAsTheDuplicateCheckDoes)
{
    TKeyEditDlg dlg;
    for (const QString k : {QStringLiteral("Stra\u00dfe sand"), QStringLiteral("STRASSE clay"),
                            QStringLiteral("\uFB01ne silt"), QStringLiteral("FINE gravel"), QStringLiteral("L\u0131MESTONE")})
        ASSERT_TRUE(dlg.AddUnique(k)) << k.toStdString();
    struct Case {
        QString search;
        QStringList found; // the keywords found, one press each
    };
    const Case cases[] = {
        {QStringLiteral("stra\u00dfe"), {QStringLiteral("Stra\u00dfe sand")}},
        {QStringLiteral("strasse"), {QStringLiteral("STRASSE clay")}},
        {QStringLiteral("\uFB01ne"), {QStringLiteral("\uFB01ne silt")}},
        {QStringLiteral("FINE g"), {QStringLiteral("FINE gravel")}},
        {QStringLiteral("l\u0131mestone"), {QStringLiteral("L\u0131MESTONE")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        // The duplicate check refuses what Find finds.
        for (const QString& k : c.found)
            EXPECT_FALSE(dlg.AddUnique(k.toLower()));
        dlg.SearchIndex = -1;
        QStringList found;
        while (dlg.FindNext(c.search))
            found << dlg.Keywords().value(dlg.CurrentIndex());
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(KeywordEditorFind, ThePatternButtonStoresTheChosenFill)
{
    TKeyEditDlg dlg;
    dlg.SetCurrentIndex(1);
    const TKeyPattern before = *dlg.CurrentPattern();
    EXPECT_FALSE(dlg.Modified());

    QString offeredLibrary;
    KeywordPatternPicker() = [&](QString& library, TPatternFill& fill) {
        offeredLibrary = library;
        fill.pattern = before.Pattern == 7 ? 8 : 7;
        fill.density = 2.5;
        return true;
    };
    dlg.PatternBTNClick();
    EXPECT_EQ(offeredLibrary, gLogSettings.FilesVectorPatterns);
    EXPECT_EQ(dlg.CurrentPattern()->Pattern, before.Pattern == 7 ? 8 : 7);
    EXPECT_DOUBLE_EQ(dlg.CurrentPattern()->Density, 2.5);
    EXPECT_TRUE(dlg.Modified());

    // Cancel in the dialog changes nothing.
    const int kept = dlg.CurrentPattern()->Pattern;
    KeywordPatternPicker() = [](QString&, TPatternFill& fill) {
        fill.pattern = 99;
        return false;
    };
    dlg.PatternBTNClick();
    EXPECT_EQ(dlg.CurrentPattern()->Pattern, kept);
}
