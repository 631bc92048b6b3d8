/*
 * Drives the batch compile dialog without a user and checks how depths are read from a data file's
 * SETUP line. The RunEditor and ChooseSaveFile hooks take the place of the row editor and the file
 * dialog, and the recording responder answers questions and collects messages. TBatchFrm works
 * directly on the list it is given, so the tests compare list, grid and messages after each
 * action. The steps within a test build on one another: a later click relies on the rows,
 * selection and answer left by earlier ones.
 */
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include "foundation/Settings.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Bytes.h"
#include "shell/BatchCompileDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using testsupport::WriteBytes;

namespace {

// Presets the global settings that new rows start from. They outlive a test, so the former values
// are put back in TearDown.
class BatchDialogTest : public ::testing::Test {
protected:
    TLogEdRecord saved;
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
    // As a fixture member the list outlives the TBatchFrm that each test body creates on it.
    TBatchList list;
    QString data, design;

    void SetUp() override
    {
        saved = gLogSettings;
        data = dir.filePath(QStringLiteral("Well.dat"));
        design = dir.filePath(QStringLiteral("Design.ldfx"));
        // The first line holds SETUP: in mid-line, so a plain text search would stop there; the
        // depths 10 and 250 are in the second.
        WriteBytes(data, ":comment SETUP: not this one\r\nSETUP:\t10\t250\t1\t2\t3\t\r\n");
        WriteBytes(design, "<LDFX/>");
        TLogEdRecord& s = gLogSettings;
        s.FilesFormat = design;
        // These depths differ from the data file's 10 and 250, so a check can tell which source a
        // value came from.
        s.CompileTopDepth = -5;
        s.CompileBottomDepth = -300;
        s.CompileScale = 80;
        s.Continuous = true;
    }
    void TearDown() override { gLogSettings = saved; }
    QStringList texts() const { return responder.Texts(); }
};

} // namespace

TEST(BatchSetupDepths, ReadFromTheSetupLine)
{
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
    const QString f = dir.filePath(QStringLiteral("a.dat"));
    // The line's fields as every reader of a data file splits them: at TABs
    // in a line that holds one.
    WriteBytes(f, ":x\nSETUP:  12.5 \t abc 7\n");
    // Neither start value is an expected result, so a depth left unset fails the checks.
    double top = 1, bottom = 1;
    ReadSetupDepths(f, top, bottom);
    EXPECT_EQ(top, 12.5);
    // The line is split at TABs only, so "abc 7" is one field and its 7 is not picked out; the
    // bottom falls back to -100.
    EXPECT_EQ(bottom, -100);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, QStringLiteral("Invalid bottom depth [abc 7] in data file."));
    // A file that does not exist resets top to 0 instead of keeping the 12.5 read before.
    ReadSetupDepths(dir.filePath(QStringLiteral("none.dat")), top, bottom);
    EXPECT_EQ(top, 0);
    EXPECT_TRUE(responder.messages.back().text.startsWith(QStringLiteral("I/0 Error ")));
}

// The SETUP line is found as the compiler and the data editor find it: the
// keyword in any case, the first word of its line; a file the reader refuses
// is refused, naming it.
TEST(BatchSetupDepths, TheSetupLineIsFoundAsEveryReaderFindsIt)
{
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
    struct Case {
        const char* what;
        QByteArray bytes;
        double top, bottom;
        const char* message; // empty: none
    };
    // Cases with NUL bytes state their length, since a C string would end at the first one: 26 is
    // a 2-byte mark plus 12 characters of 2 bytes. That literal is split before the 7 because \07
    // would be one octal escape. In the last case the SETUP line itself is well formed, yet the
    // whole file is refused and 0 and -100 result.
    const std::vector<Case> cases = {
        {"small letters", ":x\nsetup:\t5\t-50\nEND-LOG:\n", 5, -50, ""},
        {"UTF-16", QByteArray("\xFF\xFES\0E\0T\0U\0P\0:\0\t\0" "7\0\t\0-\0" "9\0\n\0", 26), 7, -9, ""},
        {"a word that holds SETUP:", ":x\nNOSETUP:\t1\t-2\nSETUP:\t3\t-4\n", 3, -4, ""},
        {"a NUL byte", QByteArray("SETUP:\t1\t-2\n\0\n", 14), 0, -100, "NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString f = dir.filePath(QStringLiteral("s.dat"));
        WriteBytes(f, c.bytes);
        // One responder serves all the cases; without this the count would include earlier
        // messages.
        responder.messages.clear();
        double top = 1, bottom = 1;
        ReadSetupDepths(f, top, bottom);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
        if (*c.message) {
            ASSERT_EQ(responder.messages.size(), 1u);
            EXPECT_TRUE(responder.messages[0].text.contains(QLatin1String(c.message)))
                << responder.messages[0].text.toStdString();
        } else {
            // The text after << is evaluated only when the check fails, so there is a message to
            // index.
            EXPECT_TRUE(responder.messages.empty()) << responder.messages[0].text.toStdString();
        }
    }
}

TEST_F(BatchDialogTest, AddEditAndDeleteRows)
{
    TBatchFrm dlg(list);
    std::vector<QString> shownDesign;
    dlg.RunEditor = [&](TBatEditFrm& e) {
        shownDesign.push_back(e.LdfxEd->text());
        EXPECT_EQ(e.ScaleRE->Value(), shownDesign.size() == 1 ? 80 : 80);
        e.DataFileChosen(data);
        EXPECT_EQ(e.TopDepthRE->Value(), 10);
        EXPECT_EQ(e.BottomDepthRe->Value(), 250);
        e.OKBtnClick(); // positive depth is off: refused
        EXPECT_NE(e.result(), QDialog::Accepted);
        // Positive depths grow downwards, which puts 10 above 250; without the box the same
        // numbers put the top below the bottom.
        e.PosDepthCb->setChecked(true);
        e.OKBtnClick();
        return e.result() == QDialog::Accepted;
    };
    // Edit on an empty list adds.
    dlg.EditClick();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(shownDesign[0], design);
    // The depths come from the data file and 80 from CompileScale; + marks positive depth, and the
    // last cell is the output file.
    EXPECT_EQ(dlg.RowTexts(0), (QStringList{data, design, "10", "250", "80", "True", "False", "1", "True", "+", ""}));
    EXPECT_TRUE(dlg.Modified);
    EXPECT_TRUE(texts().contains(QStringLiteral("The Top depth must be above the bottom depth.")));

    // A second Add starts from what the editor showed last.
    dlg.RunEditor = [&](TBatEditFrm& e) {
        EXPECT_EQ(e.DataEd->text(), data);
        EXPECT_TRUE(e.PosDepthCb->isChecked());
        e.PrintCb->setChecked(false);
        e.OutputCb->setChecked(false);
        e.OKBtnClick();
        EXPECT_NE(e.result(), QDialog::Accepted);
        e.OutputCb->setChecked(true);
        e.QntEd->setText(QStringLiteral("/out/b.qnt"));
        e.OKBtnClick();
        return e.result() == QDialog::Accepted;
    };
    dlg.AddClick();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].outputFile, QStringLiteral("/out/b.qnt"));
    EXPECT_FALSE(list[1].print);
    EXPECT_TRUE(texts().contains(QStringLiteral("No output has been selected. Nothing will be printed or saved.")));
    EXPECT_EQ(dlg.BatchGrd->rowCount(), 2);

    // Dragging the second row up moves it in the list: Edit and Delete
    // address the row shown.
    dlg.BatchGrd->verticalHeader()->moveSection(1, 0);
    EXPECT_EQ(list[0].outputFile, QStringLiteral("/out/b.qnt"));
    EXPECT_EQ(dlg.RowTexts(0).last(), QStringLiteral("/out/b.qnt"));

    responder.answer = plat::ansYes;
    // Row 0 is now the b.qnt job, so the row that survives is the one without an output file.
    dlg.BatchGrd->selectRow(0);
    dlg.DeleteClick();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].outputFile.isEmpty());
    dlg.DeleteClick();
    EXPECT_TRUE(list.empty());
    // An empty list still shows one blank row, so the row count is not the number of jobs.
    EXPECT_EQ(dlg.BatchGrd->rowCount(), 1);
    EXPECT_EQ(dlg.RowTexts(0).join(QString()), QString());
    dlg.DeleteClick();
    EXPECT_EQ(texts().last(), QStringLiteral("Nothing to delete."));
}

TEST_F(BatchDialogTest, OlderFilesAskBeforeSavingAndGoAsksAboutChanges)
{
    // A 2003 file: the signature, then one 810-byte record of three 261-byte names, three doubles
    // and the flags for continuous, print and positive depth.
    plat::ByteWriter w;
    w.bytes("2003");
    w.fixedText(data, 261);
    w.fixedText(design, 261);
    w.f64(10);
    w.f64(250);
    w.f64(40);
    w.u8(0);
    w.u8(1);
    w.fixedText(QString(), 261);
    w.u8(1);
    const QString old = dir.filePath(QStringLiteral("old.btc"));
    WriteBytes(old, w.data());

    TBatchFrm dlg(list);
    ASSERT_TRUE(dlg.LoadFile(old));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Batch Compile - ") + old);
    EXPECT_EQ(dlg.Form, bf2003);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].scale, 40);

    // Hides the fixture member of the same name; TearDown still restores the member.
    const QString saved = dir.filePath(QStringLiteral("new.btc"));
    QString offered;
    dlg.ChooseSaveFile = [&](const QString& current) {
        offered = current;
        return saved;
    };
    responder.answer = plat::ansNo;
    dlg.SaveClick(); // No to the older-format question
    EXPECT_FALSE(QFileInfo::exists(saved));
    responder.answer = plat::ansYes;
    dlg.SaveClick();
    EXPECT_EQ(offered, old);
    EXPECT_TRUE(testsupport::ReadBytes(saved).startsWith("<XBT"));
    const auto asked = responder.messages.size();
    dlg.SaveClick(); // now XML: no question
    EXPECT_EQ(responder.messages.size(), asked);

    // Go on a modified list: Yes saves and keeps the dialog open.
    dlg.Modified = true;
    // Sets a known result first, so the check below shows that done() did not accept.
    dlg.setResult(QDialog::Rejected);
    // The responder still answers Yes here: the list is saved and Modified cleared, which lets the
    // second done() through.
    dlg.done(QDialog::Accepted);
    EXPECT_FALSE(dlg.Modified);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(texts().contains(QStringLiteral("Do you want to save changes to the current batch settings?")), true);
    dlg.done(QDialog::Accepted);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // A file that cannot be read is reported with the dialog's words.
    WriteBytes(old, "<XBTC><QN_BATCH><TOP>x</TOP></QN_BATCH></XBTC>");
    EXPECT_FALSE(dlg.LoadFile(old));
    EXPECT_TRUE(texts().last().endsWith(QStringLiteral(" - Unable to open or read from the batch file.")));
}

// Go stands at the right edge, Cancel left of it and Help left of Cancel,
// 8 pixels apart, also when the dialog is resized.
TEST_F(BatchDialogTest, GoCancelAndHelpStandFromTheRight)
{
    TBatchFrm dlg(list);
    auto* go = dlg.findChild<QPushButton*>(QStringLiteral("GoBtn"));
    auto* cancel = dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn"));
    auto* help = dlg.findChild<QPushButton*>(QStringLiteral("HelpBtn"));
    // findChild gives null for an unknown object name, and the pointers are used below.
    ASSERT_TRUE(go && cancel && help);
    for (int width : {600, 900}) {
        SCOPED_TRACE(width);
        dlg.resize(width, 400);
        dlg.show();
        // The new geometry is dependable only after the pending show and resize events have been
        // handled.
        QCoreApplication::processEvents();
        // Measured in dialog coordinates, whatever widget holds the button: with a width of 600
        // and Go ending at 592 this is 8.
        const int right = dlg.width() - go->mapTo(&dlg, QPoint(go->width(), 0)).x();
        EXPECT_LE(right, 12);
        EXPECT_EQ(go->x() - (cancel->x() + cancel->width()), 8);
        EXPECT_EQ(cancel->x() - (help->x() + help->width()), 8);
        EXPECT_EQ(go->y(), cancel->y());
        EXPECT_EQ(help->y(), cancel->y());
    }
    dlg.hide();
}
