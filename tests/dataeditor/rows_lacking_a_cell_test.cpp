// A row that has its depths but lacks the cell it cannot be drawn without (a
// picture's file name, a well's material), or whose keyword the keyword file
// lacks (a lithology's, a well's material), is left out of the log and named,
// by its page, row and that cell's column, by the editor's Log > Compile a
// Log as by the compile of the saved file.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"
#include "support/FileBytes.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "compiler/CompileDataFile.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/LogEditFrm.h"
#include "designer/LogSettingsFra.h"

#include <QApplication>
#include <QPushButton>
#include <QFile>

namespace {

class RowsLackingACell : public test::EditorInTheProgram {};

int lineOf(const QByteArray& data, const char* text)
{
    return int(data.left(data.indexOf(text)).count('\n')) + 1;
}

} // namespace

TEST_F(RowsLackingACell, AreNamedByTheEditorsCompileAndTheCompileOfTheFile)
{
    QByteArray data = testsupport::ReadBytes(file);
    ASSERT_FALSE(data.isEmpty());
    // The second well row without its material; a picture page whose rows
    // have no file name (one empty, one of blanks).
    data.replace("-36\t-40\t10\t6\tseal\t0\t", "-36\t-40\t10\t6\t\t0\t");
    data.replace("END-LOG:", "BITMAP:\tCORE\r\n-10\t-20\r\n-20\t-30\t \t0\t0\r\nEND-DATA:\r\nEND-LOG:");
    // A lithology keyword and a well material the keyword file lacks: the
    // rows' patterns are not drawn.
    data.replace("-63\t-70\tdolomite", "-63\t-70\tdolomitx");
    data.replace("\tsand pack\t", "\tsand pakc\t");
    ASSERT_TRUE(data.contains("\t6\t\t0\t") && data.contains("BITMAP:") && data.contains("dolomitx") &&
                data.contains("sand pakc"));
    testsupport::WriteBytes(file, data);
    const struct {
        const char* place;
        int line; // the row's line in the file
        const char* lacking;
    } rows[] = {
        {"Page [WELL], row 2, column 5", lineOf(data, "-36\t-40\t10\t6"), "no material"},
        {"Page [CORE], row 1, column 5", lineOf(data, "BITMAP:") + 1, "no file name"},
        {"Page [CORE], row 2, column 5", lineOf(data, "BITMAP:") + 2, "no file name"},
        {"Page [LITHOLOGY], row 9, column 3", lineOf(data, "-63\t-70\tdolomitx"),
         "\"dolomitx\" is not in the keyword file"},
        {"Page [WELL], row 3, column 5", lineOf(data, "\tsand pakc\t"), "\"sand pakc\" is not in the keyword file"},
    };

    // The compile of the file (the file tree's, the tool's): each row by its
    // line too.
    const TCompileOutcome fromFile = CompileDataFile(file, dir.filePath(QStringLiteral("file.qnt")));
    ASSERT_TRUE(fromFile.ok) << fromFile.message.toStdString();
    EXPECT_TRUE(fromFile.lostAnything);
    for (const auto& r : rows)
        EXPECT_TRUE(fromFile.notes.contains(QStringLiteral("%1 (line %2): %3")
                                                .arg(QLatin1String(r.place))
                                                .arg(r.line)
                                                .arg(QLatin1String(r.lacking))))
            << r.place << "\n" << fromFile.notes.toStdString();

    // Log > Compile a Log in the editor, OK in the interval dialog.
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    // A user is there: the dialogs open. At the end the fixture's responder
    // is put back for the window's close.
    struct PutBack {
        test::RecordingResponder& responder;
        ~PutBack()
        {
            test::DropPendingModalActions();
            plat::SetResponder(&responder);
        }
    } putBack{responder};
    test::ScopedInteractiveResponder user;
    bool asked = false;
    test::WhenModalOpens<TDepthDLG>([&](TDepthDLG* d) {
        asked = true;
        test::ClickButton(d->OKBtn);
    });
    ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Log"), QStringLiteral("Compile1")}));
    QString named;
    ASSERT_TRUE(test::RunUntil(
        [&] {
            for (const plat::Message& m : user.messages)
                if (m.text.contains(QLatin1String("left out of the log")))
                    named = m.text;
            return asked && !named.isEmpty();
        },
        60000))
        << "the compile named no row it left out: " << user.All().toStdString();
    test::DropPendingModalActions();
    EXPECT_TRUE(named.contains(QStringLiteral("5 row(s) in [%1] lack a cell").arg(ed->FileName()))) << named.toStdString();
    for (const auto& r : rows)
        EXPECT_TRUE(named.contains(QStringLiteral("%1: %2").arg(QLatin1String(r.place), QLatin1String(r.lacking))))
            << r.place << "\n" << named.toStdString();
}
