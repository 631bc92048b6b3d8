// "Cancel (Terminate Program)" in the message window of the page program
// closes the page window as File > Exit does: a modified page asks to be
// saved, and Cancel on that question keeps the program and the page.
#include "PageFixtures.h"
#include "foundation/Messages.h"
#include "foundation/NotifierForm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace qw;

TEST(PagenfoldClosing, CancelTerminateAsksToSaveThePageAndCancelKeepsIt)
{
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({});
    InteractiveResponder interactive;
    plat::SetResponder(&interactive);
    pagetest::AddRect(window->Page(), window->Page().Layers.Nodes[0].Id, TRect{100, 100, 300, 300});
    window->SetModified(true);
    const QString refusal = QStringLiteral("The page could not be written to [/nowhere/page.qwf]: no such folder.");
    ASSERT_GE(refusal.size(), kNotifierShortText);

    for (int round = 0; round < 2; ++round) {
        QString question;
        bool confirmed = true;
        test::WhenModalOpens<TNotifierForm>([](TNotifierForm* box) { test::ClickButton(box->CancelButton); });
        test::WhenModalOpens<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            test::ClickButton(box->button(round == 0 ? QMessageBox::Cancel : QMessageBox::No));
        });
        QTimer::singleShot(0, window.get(), [&] { confirmed = ShowNotifier(nkError, refusal); });
        ASSERT_TRUE(test::RunUntil([&] { return !question.isEmpty() && !QApplication::activeModalWidget(); }));
        EXPECT_FALSE(confirmed);
        EXPECT_EQ(question, QStringLiteral("Do you want to save the current changes?"));
        if (round == 0) {
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(window->Modified());
        }
    }
    // No on the question: the window closed as File > Exit closes it.
    EXPECT_FALSE(window->isVisible());
    plat::SetResponder(nullptr);
    TNotifierForm::setProgramExit({});
    // The hooks the program's start installs go with it.
    SetLegendFileSearch(nullptr);
    SetPictureSearch(nullptr);
}
