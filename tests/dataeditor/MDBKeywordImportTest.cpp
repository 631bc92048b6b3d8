// The keyword import from a project database: the lines of the type tables,
// the dialog's checks and the keyword editor's Append and New file, over a
// database built in memory.
#include <gtest/gtest.h>

#include "ProjectDatabaseSupport.h"

#include "compiler/KeyList.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/KeySelectFrm.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/ui/TabForm.h"
#include "dataeditor/MDBKeyWordReader.h"
#include "dataeditor/QWMDBImportDlg.h"
#include "foundation/ProgramFolders.h"
#include "platform/Folders.h"
#include "foundation/Settings.h"
#include "platform/TextCodec.h"
#include "support/ModalDriver.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace projectdb;

namespace {

class KeywordImport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString dbFile;
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
        QDir().mkpath(gSystemFolder);
        QDir().mkpath(dir.filePath("Alpha"));
        dbFile = dir.filePath("Alpha/Alpha.mdb");
        QFile f(dbFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        plat::JetDatabase::Register(dbFile, Build(dbFile));
    }
    void TearDown() override { plat::JetDatabase::Register(dbFile, nullptr); }
};

} // namespace

TEST_F(KeywordImport, TypeRowsBecomeKeywordLinesLithologyFirst)
{
    TMDBKeyWordReader reader(dbFile);
    reader.ReadTypeTable("LithType");
    reader.ReadTypeTable("StratType");
    // Each table sorted by Name; nulls give empty values; the border is "Y".
    EXPECT_EQ(reader.Lines, QStringList({"<KEY99>", "clay\t7//65535/128/50/Y/2/", "sand\t3/2.5/255/0/100/Y/1/2.1",
                                         "Lower\t12/4/3/4/90/Y//", "Upper\t11/0.05/1/2/80/Y/1/1.5"}));

    // Read as a keyword file: defaults for the empty values, density at
    // least 0.1, borders on.
    QString keyFile = dir.filePath("k.key");
    ASSERT_TRUE(plat::WriteTextLines(keyFile, reader.Lines));
    TKeyList list;
    ASSERT_TRUE(list.LoadKeyFile(keyFile, true));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Keyword(0), "clay");
    EXPECT_EQ(list.Pattern(0)->Density, 3.0);
    EXPECT_EQ(list.Pattern(3)->Density, 0.1);
    EXPECT_EQ(list.Pattern(1)->Background, 255);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(list.Pattern(i)->Border) << i;

    // A missing table is the database layer's error.
    EXPECT_THROW(reader.ReadTypeTable("NoSuchType"), plat::JetError);
}

TEST_F(KeywordImport, DialogChecksAndTheProjectNameCheck)
{
    test::ScopedRecordingResponder responder;
    TImportQW2006KeyDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Import Terravex Keywords");
    EXPECT_TRUE(dlg.LithCb->isChecked());
    EXPECT_TRUE(dlg.StratCb->isChecked());
    EXPECT_TRUE(dlg.NewRb->isChecked());
    EXPECT_TRUE(dlg.SrcEd->isReadOnly());

    struct Step {
        std::function<void()> set;
        const char* warning; // null: the dialog closes with OK
    };
    const Step steps[] = {
        {[] {}, "No Terravex's projects have been found."},
        {[&] {
             dlg.SrcEdAfterDialog(dbFile);
             dlg.LithCb->setChecked(false);
             dlg.StratCb->setChecked(false);
         },
         "At least one table must be selected."},
        {[&] {
             dlg.StratCb->setChecked(true);
             dlg.KeyFileEd->clear();
         },
         "Select an output file name."},
        // Append never needs an output file name.
        {[&] { dlg.AppendRb->setChecked(true); }, nullptr},
    };
    for (const Step& s : steps) {
        responder.messages.clear();
        s.set();
        dlg.setResult(QDialog::Rejected);
        dlg.BitBtn1Click();
        if (s.warning) {
            ASSERT_EQ(responder.messages.size(), 1u) << s.warning;
            EXPECT_EQ(responder.messages[0].text, QString::fromLatin1(s.warning));
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(responder.messages.empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        }
    }
    EXPECT_FALSE(dlg.KeyFileEd->isEnabled()); // only with New Keyword File

    // Alpha.mdb in Alpha passes silently; Beta.mdb in Alpha asks, and No keeps it.
    responder.messages.clear();
    dlg.SrcEdAfterDialog(dir.filePath("Alpha/Beta.mdb"));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.startsWith("Terravex's Project files have the same name as the folder"));
    EXPECT_EQ(dlg.SrcEd->text(), dir.filePath("Alpha/Beta.mdb"));
    EXPECT_EQ(dlg.SrcEd->toolTip(), dir.filePath("Alpha/Beta.mdb"));
}

TEST_F(KeywordImport, EditorAppendsOrWritesANewKeywordFileFromItsMenu)
{
    test::ScopedInteractiveResponder responder;
    TKeyEditDlg editor;
    const QStringList before = editor.Keywords();
    ASSERT_FALSE(before.isEmpty());
    const QString keywordFile = gLogSettings.FilesKeyWords;

    // Append, driven through the File menu's Import > "Terravex 2006".
    QAction* item = nullptr;
    for (QMenu* m : editor.findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->text() == "Terravex 200&6")
                item = a;
    ASSERT_NE(item, nullptr);
    test::WhenModalOpens<TImportQW2006KeyDlg>([&](TImportQW2006KeyDlg* d) {
        d->SrcEdAfterDialog(dbFile);
        d->AppendRb->setChecked(true);
        d->BitBtn1Click();
    });
    item->trigger();
    const QStringList appended = editor.Keywords();
    ASSERT_EQ(appended.size(), before.size() + 4);
    EXPECT_EQ(appended.mid(before.size()), QStringList({"clay", "sand", "Lower", "Upper"}));
    EXPECT_TRUE(editor.Modified()); // appended keywords are a change Cancel asks about
    EXPECT_EQ(editor.CurrentIndex(), 0);
    EXPECT_EQ(gLogSettings.FilesKeyWords, keywordFile); // the list is not yet written there
    EXPECT_TRUE(QDir(gSystemFolder).entryList({"Key7*"}).isEmpty()); // the temporary file is gone

    // New file, only stratigraphy: the appended keywords are not saved
    // first (No to the question).
    const QString target = dir.filePath("strat.key");
    responder.answer = plat::ansNo;
    ASSERT_TRUE(editor.ImportProjectKeywords(dbFile, false, true, false, target));
    responder.answer.reset();
    EXPECT_EQ(gLogSettings.FilesKeyWords, target);
    EXPECT_EQ(editor.Keywords(), QStringList({"Lower", "Upper"}));
    QStringList lines;
    ASSERT_TRUE(plat::ReadTextLines(target, lines, plat::kTextRead));
    EXPECT_EQ(lines.value(0), "<KEY99>");

    // A database without the type tables: the warning, nothing changes.
    auto empty = plat::JetDatabase::Create(dbFile);
    empty->addTable(Table("LithType", {"Name", "PatternTypeId", "PatternSize", "Background", "Foreground",
                                       "FillPercent", "PatternThick", "Density"}));
    plat::JetDatabase::Register(dbFile, empty);
    responder.messages.clear();
    EXPECT_FALSE(editor.ImportProjectKeywords(dbFile, true, false, true, QString()));
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "No keywords found in [" + dbFile + "]");
    EXPECT_EQ(editor.Keywords(), QStringList({"Lower", "Upper"}));
}

// Appended to the open list, the project's keywords that the keyword files'
// rule changes (longer than a compiled log looks up, blanks at their ends)
// are named once, as the import to a new keyword file names them.
TEST_F(KeywordImport, AppendNamesTheKeywordsTheRuleChanged)
{
    const QString longName = QStringLiteral("Sandstone, fine to medium grained, well sorted, with clay laminae");
    ASSERT_GT(longName.size(), 60);
    auto db = Build(dbFile);
    JetTable types = Table("LithType", {"Name", "PatternTypeId", "PatternSize", "Background", "Foreground",
                                        "FillPercent", "PatternThick", "Density"});
    types.addRow({JetValue::text(longName), I(4), F(2), I(1), I(2), I(100), I(1), F(1)});
    types.addRow({T(" chalk "), I(5), F(2), I(1), I(2), I(100), I(1), F(1)});
    types.addRow({T("marl"), I(6), F(2), I(1), I(2), I(100), I(1), F(1)});
    db->addTable(types);
    plat::JetDatabase::Register(dbFile, db);
    test::ScopedRecordingResponder said;
    TKeyEditDlg editor;
    const QStringList before = editor.Keywords();
    said.messages.clear();
    ASSERT_TRUE(editor.ImportProjectKeywords(dbFile, true, false, true, QString()));
    QStringList appended = editor.Keywords().mid(before.size());
    appended.sort();
    QStringList want = {longName.left(60).trimmed(), "chalk", "marl"};
    want.sort();
    EXPECT_EQ(appended, want);
    int naming = 0;
    for (const plat::Message& m : said.messages)
        if (m.text.contains(dbFile)) {
            ++naming;
            EXPECT_TRUE(m.text.contains(longName.left(60).trimmed())) << m.text.toStdString();
            EXPECT_TRUE(m.text.contains("\"chalk\"")) << m.text.toStdString();
            EXPECT_FALSE(m.text.contains("marl")) << m.text.toStdString();
        }
    EXPECT_EQ(naming, 1);
}

TEST_F(KeywordImport, ThroughTheKeywordPickerAsTheProgramWiresIt)
{
    // The program's registration gives the picker its keyword editor; the
    // editor's Import > "Terravex 2006" appends the project's types and OK
    // writes them to the keyword file.
    auto db = Build(dbFile);
    JetTable types = Table("LithType", {"Name", "PatternTypeId", "PatternSize", "Background", "Foreground",
                                        "FillPercent", "PatternThick", "Density"});
    types.addRow({T("project marl"), I(4), F(2), I(1), I(2), I(100), I(1), F(1)});
    types.addRow({T("project chalk"), I(5), F(2), I(1), I(2), I(100), I(1), F(1)});
    db->addTable(types);
    plat::JetDatabase::Register(dbFile, db);
    test::ScopedInteractiveResponder responder;
    RegisterDataEditorForms();
    ASSERT_NE(gKeySelectFrm, nullptr);
    test::WhenModalOpens<TKeyEditDlg>([&](TKeyEditDlg* editor) {
        QAction* item = nullptr;
        for (QMenu* m : editor->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->text() == "Terravex 200&6")
                    item = a;
        if (!item) {
            editor->done(QDialog::Rejected);
            return;
        }
        test::WhenModalOpens<TImportQW2006KeyDlg>([&](TImportQW2006KeyDlg* d) {
            d->SrcEdAfterDialog(dbFile);
            d->StratCb->setChecked(false);
            d->AppendRb->setChecked(true);
            d->BitBtn1Click();
        });
        item->trigger();
        editor->OKBtnClick();
    });
    gKeySelectFrm->KeyEditBtnClick();
    SetTabFormFactory(TTabKind::DataEditor, {});
    TKeyList list;
    ASSERT_TRUE(list.LoadKeyFile(gLogSettings.FilesKeyWords, true));
    QStringList keywords;
    for (int i = 0; i < list.Count(); ++i)
        keywords << list.Keyword(i);
    EXPECT_TRUE(keywords.contains("project marl"));
    EXPECT_TRUE(keywords.contains("project chalk"));
    EXPECT_FALSE(keywords.contains("Upper")); // stratigraphy was not chosen
}

// A recovered list the user answers No for while importing to a new keyword
// file stays the work, with its recovery copy, when the new file cannot be
// written (a read-only file there): nothing was imported.
TEST_F(KeywordImport, ANewKeywordFileNotWrittenDiscardsNoRecoveredList)
{
    test::ScopedInteractiveResponder responder;
    QDir().mkpath(plat::RecoveryFolder());
    const QString copy = QDir(plat::RecoveryFolder()).filePath("Corvane.Key");
    ASSERT_TRUE(plat::WriteTextLines(copy, {"<KEY99>", "KeptKeyword\t22/3.00/9170175/0/100/Y/0/1.00"}));
    TKeyEditDlg editor;
    ASSERT_TRUE(editor.TakeRecoveredKeywords(copy));
    ASSERT_TRUE(editor.Recovered());
    const QString target = dir.filePath("ReadOnly.key");
    ASSERT_TRUE(plat::WriteTextLines(target, {"<KEY99>"}));
    ASSERT_TRUE(QFile(target).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray targetBytes = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    responder.answer = plat::ansNo;
    EXPECT_FALSE(editor.ImportProjectKeywords(dbFile, true, true, false, target));
    responder.answer.reset();
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the copy went with an import that wrote nothing";
    EXPECT_TRUE(editor.Recovered());
    EXPECT_TRUE(editor.Keywords().contains("KeptKeyword"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), targetBytes);
    QFile::remove(copy);
}
