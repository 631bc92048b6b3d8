// The buttons that offer the printer's set-up, as a user meets them in the
// started log program: File > Setup's "Printers" and the printable indexes'
// "Printer Setup". On a machine without print queues (the PDF file printer)
// they open the page setup over the program's printer, saying that printing
// goes to a PDF file, and what is chosen there is what the dialog then
// shows; without any printer the user is told there is none to set up.
#include <gtest/gtest.h>

#include "foundation/PatIndexFrm.h"
#include "foundation/PatternDlg.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Printers.h"
#include "shell/PageSetupDlg.h"
#include "support/HangGuard.h"
#include "support/ModalDriver.h"
#include "support/PdfFilePrinter.h"
#include "support/ProgramAtASite.h"
#include "support/RealInput.h"
#include "support/UserScript.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

template <class D> D* ModalOf()
{
    return dynamic_cast<D*>(QApplication::activeModalWidget());
}

class PrinterSetupAsUser : public test::ProgramAtASiteAsUser {
protected:
    testsupport::ScopedPdfFilePrinter noQueues;

    void TearDown() override
    {
        ProgramAtASiteAsUser::TearDown();
        plat::SetPrinterOrientation(0);
    }
};

// Clicks the Cancel button of a dialog's button box.
void ClickCancel(QDialog* d)
{
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) {
            test::ClickButton(cancel);
            return;
        }
    d->reject();
}

} // namespace

// Each route: the menu command, the steps to the dialog that holds the
// button, the button, and what the dialog shows of the printer's page (read
// before the set-up and after it). In the page setup the user turns the
// paper to landscape and clicks OK: the dialog then shows the paper turned.
// Then each route again without any printer: a warning says so, and nothing
// else opens.
TEST_F(PrinterSetupAsUser, TheSetupButtonsOpenThePageSetupOfTheProgramsPrinterOrSayThereIsNone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto pageText = [](QDialog* d) { return static_cast<TPageSetupFrm*>(d)->Page->text(); };
    const auto indexWidth = [](QDialog* d) {
        return QString::number(static_cast<TPatIndexFrm*>(d)->PageWidth->Value(), 'f', 2);
    };
    const struct {
        const char* route;
        const char* menu;
        const char* item;
        // The steps from the menu command to the dialog with the button.
        std::function<void(test::UserScript&)> reach;
        std::function<bool()> atDialog;
        std::function<QAbstractButton*(QDialog*)> button;
        std::function<QString(QDialog*)> shown;
    } routes[] = {
        {"File > Setup > Printers", "File", "PageSetupA", [](test::UserScript&) {},
            [] { return ModalOf<TPageSetupFrm>() != nullptr; },
            [](QDialog* d) -> QAbstractButton* { return static_cast<TPageSetupFrm*>(d)->PrintersBtn; }, pageText},
        {"Tools > Pattern Editor > Create Printable Index > Printer Setup", "Tools", "PatternEditorA",
            [](test::UserScript& s) {
                s.then([] { return ModalOf<TPatternDlg>() != nullptr; },
                    [] {
                        test::ClickButton(
                            ModalOf<TPatternDlg>()->findChild<QPushButton*>(QStringLiteral("IndexButton")));
                    });
            },
            [] { return ModalOf<TPatIndexFrm>() != nullptr; },
            [](QDialog* d) -> QAbstractButton* { return static_cast<TPatIndexFrm*>(d)->PrintSetupBtn; }, indexWidth},
    };
    for (const bool withPrinter : {true, false}) {
        if (!withPrinter)
            plat::UseNoPrinter();
        ASSERT_EQ(plat::CurrentPrinterIsPdfFile(), withPrinter);
        for (const auto& r : routes) {
            SCOPED_TRACE(std::string(r.route) + (withPrinter ? " (the PDF file printer)" : " (no printer)"));
            plat::SetPrinterOrientation(0);
            std::size_t messagesBefore = user->messages.size();
            QPointer<QDialog> holder;
            QString before, after;
            bool setupOpened = false, turned = false;
            QString setupTitle;
            // Every answer is queued before the first click: the clicks that
            // open a dialog stay in its loop until it closes.
            test::UserScript script;
            r.reach(script);
            script.then(r.atDialog, [&] {
                holder = static_cast<QDialog*>(QApplication::activeModalWidget());
                before = r.shown(holder);
                // (What opening the dialog said is not the button's.)
                messagesBefore = user->messages.size();
                test::ClickButton(r.button(holder));
            });
            // The page setup, or whatever else the click brought (or nothing).
            script.then(
                [&] {
                    QWidget* m = QApplication::activeModalWidget();
                    return (m && m != holder) || user->messages.size() > messagesBefore;
                },
                [&] {
                    auto* setup = ModalOf<QPageSetupDialog>();
                    setupOpened = setup != nullptr;
                    if (setup)
                        setupTitle = setup->windowTitle();
                    if (!setup) {
                        if (QWidget* m = QApplication::activeModalWidget(); m && m != holder)
                            m->close();
                        return;
                    }
                    if (auto* landscape = setup->findChild<QRadioButton*>(QStringLiteral("landscape"))) {
                        test::ClickButton(landscape);
                        turned = landscape->isChecked();
                    }
                    test::ClickButton(setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
                });
            script.then([&] { return holder && QApplication::activeModalWidget() == holder.data(); },
                [&] {
                    after = r.shown(holder);
                    ClickCancel(holder);
                });
            // (The pattern editor behind the index dialog.)
            script.then([] { return ModalOf<TPatternDlg>() != nullptr || !QApplication::activeModalWidget(); },
                [] {
                    if (auto* d = ModalOf<TPatternDlg>())
                        d->reject();
                });
            {
                const test::HangGuard guard(90, "a printer set-up button and the dialogs it opens");
                ASSERT_TRUE(
                    test::ClickMenuItem(window.get(), QString::fromLatin1(r.menu), QString::fromLatin1(r.item)));
                const bool finished =
                    test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 30000);
                if (!finished)
                    while (QWidget* m = QApplication::activeModalWidget()) {
                        m->close();
                        QCoreApplication::processEvents();
                    }
                EXPECT_TRUE(finished) << "the steps did not all run";
            }
            QStringList said;
            for (std::size_t i = messagesBefore; i < user->messages.size(); ++i)
                said << user->messages[i].text;
            if (!withPrinter) {
                EXPECT_FALSE(setupOpened);
                ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
                EXPECT_EQ(user->messages[messagesBefore].kind, plat::MessageKind::Warning);
                EXPECT_TRUE(said[0].contains(QStringLiteral("No printer is installed"))) << said[0].toStdString();
                EXPECT_EQ(before, after);
                continue;
            }
            EXPECT_TRUE(setupOpened) << "no page setup after the click; messages: " << said.join(" | ").toStdString();
            EXPECT_TRUE(setupTitle.contains(QStringLiteral("PDF file"))) << setupTitle.toStdString();
            EXPECT_TRUE(turned) << "the page setup offers no landscape";
            EXPECT_FALSE(before.isEmpty());
            EXPECT_NE(before, after) << "the dialog still shows " << before.toStdString();
            EXPECT_EQ(plat::PrinterOrientation(), 1);
        }
    }
}
