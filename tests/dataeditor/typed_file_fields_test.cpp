// File names typed into the data editor's wizards, as a user types them in
// the started program: the LAS export's Output File and the LAS import's
// file field take a typed name by the same checks as a name chosen in the
// file dialog, only when the user goes on (Next, OK, leaving the field),
// and a name without a folder lies beside the document. The export's well
// information table is read only when it is text.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"

#include "dataeditor/LasExportFrm.h"
#include "dataeditor/LasImportDlg.h"
#include "dataeditor/LogEditFrm.h"
#include "support/FileBytes.h"
#include "support/FileDialogInput.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <sys/stat.h>

#include <functional>

namespace {

const QByteArray kWell = "~VERSION INFORMATION\r\n VERS. 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                         " WRAP. NO : ONE LINE PER DEPTH STEP\r\n"
                         "~WELL INFORMATION\r\nSTRT.M 100.0 : START DEPTH\r\nSTOP.M 101.0 : STOP DEPTH\r\n"
                         "STEP.M 0.5 : STEP\r\nNULL. -999.25 : NULL VALUE\r\n"
                         "~CURVE INFORMATION\r\nDEPT.M : DEPTH\r\nGR.GAPI : GAMMA RAY\r\n"
                         "~A\r\n100.0 45.25\r\n100.5 50\r\n101.0 61.125\r\n";

void ClickTexted(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) {
            test::ClickButton(b);
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString() << " is shown";
}

// The field emptied with Ctrl+A and Delete, then the text typed key by key.
void TypeInto(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

class TypedFileFields : public test::EditorInTheProgram {
protected:
    test::ScopedInteractiveResponder* user = nullptr;
    QTemporaryDir startFolder; // the folder the program runs in: no document lies there
    QString keptCurrent;

    void SetUp() override
    {
        EditorInTheProgram::SetUp();
        if (HasFatalFailure())
            return;
        keptCurrent = QDir::currentPath();
        QDir::setCurrent(startFolder.path());
        user = new test::ScopedInteractiveResponder;
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        delete user;
        user = nullptr;
        plat::SetResponder(&responder);
        if (!keptCurrent.isEmpty())
            QDir::setCurrent(keptCurrent);
        EditorInTheProgram::TearDown();
    }
    // Runs `action` on the dialog the menu path opens; false when none
    // opened or it stayed open (named in the failure).
    QString allMessages() const { return user->All(); }
    // A named pipe in the test's folder.
    QString makePipe(const char* name)
    {
        const QString pipe = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        return pipe;
    }
};

} // namespace

// File > Export > LAS, a name typed into Output File, then Next: the open
// data file's own name is replaced only after Yes to the program's question
// (No keeps it byte for byte and the wizard on its first page); a named
// pipe is refused by name before anything opens it; a name without a
// folder is written beside the document, with the LAS suffix, and nothing
// in the folder the program runs in.
TEST_F(TypedFileFields, TheLasExportTakesATypedOutputFileByTheSaveChecks)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    const QByteArray dataBytes = testsupport::ReadBytes(file);
    const QString pipe = makePipe("pipe.las");
    struct Case {
        QString typed;
        plat::Answer answer;
        QString named;   // the file the message names; empty: no message
        QString said;    // what the message says of it
        QString written; // empty: the wizard stays on its first page
    } cases[] = {
        {file, plat::ansNo, QDir::toNativeSeparators(file), QStringLiteral("Do you want to replace it?"), QString()},
        {pipe, plat::ansNo, QDir::toNativeSeparators(pipe), QStringLiteral("is not a file (a device or a pipe)"),
         QString()},
        {QStringLiteral("typed"), plat::ansNo, QString(), QString(), folder + QStringLiteral("typed.Las")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        user->messages.clear();
        user->answer = c.answer;
        int pageAfterNext = -1;
        bool stayedOpen = true;
        ASSERT_TRUE(inDialog({"File", "Export", "LAS"}, [&](QDialog* d) {
            auto* w = dynamic_cast<TLASExportFrm*>(d);
            ASSERT_NE(w, nullptr);
            TypeInto(w->LASNameEd, c.typed);
            ClickTexted(w, QStringLiteral("&Next"));
            pageAfterNext = w->CurrentPage();
            if (!c.written.isEmpty()) {
                for (int page = 1; page < 3 && w->CurrentPage() == page; ++page)
                    ClickTexted(w, QStringLiteral("&Next"));
                if (w->CurrentPage() == 3)
                    ClickTexted(w, QStringLiteral("OK"));
            }
            stayedOpen = w->isVisible();
            if (stayedOpen)
                ClickTexted(w, QStringLiteral("Cancel"));
        }));
        if (c.written.isEmpty()) {
            EXPECT_EQ(pageAfterNext, 0) << allMessages().toStdString();
            ASSERT_EQ(user->messages.size(), 1u) << allMessages().toStdString();
            EXPECT_TRUE(user->messages[0].text.contains(c.named)) << user->messages[0].text.toStdString();
            EXPECT_TRUE(user->messages[0].text.contains(c.said)) << user->messages[0].text.toStdString();
        } else {
            EXPECT_TRUE(user->messages.empty()) << allMessages().toStdString();
            EXPECT_FALSE(stayedOpen);
            EXPECT_TRUE(QFileInfo(c.written).isFile()) << "nothing beside the document";
            EXPECT_TRUE(testsupport::ReadBytes(c.written).contains("~VERSION INFORMATION")) << "not a LAS file";
        }
        EXPECT_EQ(testsupport::ReadBytes(file), dataBytes) << "the open data file was written";
        EXPECT_TRUE(QDir(startFolder.path()).isEmpty()) << "a file in the folder the program runs in";
    }
}

// File > Export > LAS, its last page's Open given a PDF and a file of
// random bytes (chosen in the file dialog under All Files): each is refused
// with a warning naming it, and the well information stays as it was.
TEST_F(TypedFileFields, TheLasExportRefusesAWellTableThatIsNotText)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    QByteArray noise(4000, '\0');
    quint32 x = 2463534242u;
    for (char& b : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x & 0xFF);
    }
    const QString pdf = dir.filePath(QStringLiteral("manual.csv"));
    const QString random = dir.filePath(QStringLiteral("noise.csv"));
    testsupport::WriteBytes(pdf, testsupport::PdfBytes());
    testsupport::WriteBytes(random, noise);
    for (const QString& table : {pdf, random}) {
        SCOPED_TRACE(table.toStdString());
        user->messages.clear();
        QStringList firstRow;
        ASSERT_TRUE(inDialog({"File", "Export", "LAS"}, [&](QDialog* d) {
            auto* w = dynamic_cast<TLASExportFrm*>(d);
            ASSERT_NE(w, nullptr);
            TypeInto(w->LASNameEd, dir.filePath(QStringLiteral("out.las")));
            for (int page = 0; page < 3 && w->CurrentPage() == page; ++page)
                ClickTexted(w, QStringLiteral("&Next"));
            ASSERT_EQ(w->CurrentPage(), 3);
            test::WhenModalOpens<QFileDialog>([&](QFileDialog* f) {
                test::ChooseInFileDialog(f, QStringLiteral("All Files (*)"), table);
            });
            ClickTexted(w, QStringLiteral("&Open"));
            test::RunUntil([w] { return QApplication::activeModalWidget() == w; }, 10000);
            QTableWidget* grid = w->WellInfoGrid();
            for (int c = 0; c < 3; ++c)
                firstRow << (grid->item(0, c) ? grid->item(0, c)->text() : QString());
            ClickTexted(w, QStringLiteral("Cancel"));
        }));
        ASSERT_EQ(user->messages.size(), 1u) << allMessages().toStdString();
        EXPECT_EQ(user->messages[0].kind, plat::MessageKind::Warning);
        EXPECT_TRUE(user->messages[0].text.contains(QDir::toNativeSeparators(table))) << user->messages[0].text.toStdString();
        EXPECT_TRUE(user->messages[0].text.contains(QStringLiteral("not a well-information table")))
            << user->messages[0].text.toStdString();
        EXPECT_EQ(firstRow, (QStringList{QStringLiteral("COMP"), QString(), QStringLiteral("COMPANY NAME")}));
    }
}

// File > Import > LAS, the file's name typed key by key: no prefix of it is
// read while it is typed (no message, however many of its prefixes are
// folders); leaving the field with Tab reads the file's curves. A name
// without a folder is the file beside the document. A named pipe typed
// there is refused by name on Next, unopened, and the wizard stays.
TEST_F(TypedFileFields, TheLasImportReadsTheTypedNameOnlyWhenTheFieldIsLeft)
{
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    testsupport::WriteBytes(dir.filePath(QStringLiteral("well.las")), kWell);
    const QString pipe = makePipe("pipe.las");
    struct Case {
        QString typed;
        int curves; // after Tab; -1: refused on Next
    } cases[] = {
        {dir.filePath(QStringLiteral("well.las")), 2},
        {QStringLiteral("well.las"), 2},
        {pipe, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        user->messages.clear();
        std::size_t whileTyping = 0;
        int rowsAfterTab = -1, pageAfterNext = -1;
        ASSERT_TRUE(inDialog({"File", "Import", "LAS"}, [&](QDialog* d) {
            auto* w = dynamic_cast<TLASImportDlg*>(d);
            ASSERT_NE(w, nullptr);
            auto* field = w->findChild<QLineEdit*>(QStringLiteral("LASNameEd"));
            ASSERT_NE(field, nullptr);
            TypeInto(field, c.typed);
            whileTyping = user->messages.size();
            EXPECT_EQ(field->text(), c.typed) << "the typing was interrupted";
            QTest::keyClick(field, Qt::Key_Tab);
            rowsAfterTab = w->CurveGrid()->rowCount();
            ClickTexted(w, QStringLiteral("&Next"));
            pageAfterNext = w->CurrentPage();
            ClickTexted(w, QStringLiteral("Cancel"));
        }));
        EXPECT_EQ(whileTyping, 0u) << allMessages().toStdString();
        if (c.curves >= 0) {
            EXPECT_EQ(rowsAfterTab, c.curves);
            EXPECT_EQ(pageAfterNext, 1);
            EXPECT_TRUE(user->messages.empty()) << allMessages().toStdString();
        } else {
            EXPECT_EQ(pageAfterNext, 0);
            ASSERT_EQ(user->messages.size(), 1u) << allMessages().toStdString();
            EXPECT_TRUE(user->messages[0].text.contains(pipe)) << user->messages[0].text.toStdString();
            EXPECT_TRUE(user->messages[0].text.contains(QStringLiteral("not a regular file")))
                << user->messages[0].text.toStdString();
        }
    }
}
