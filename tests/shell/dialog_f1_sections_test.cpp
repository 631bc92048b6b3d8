// F1 pressed in the dialogs that open from the drawing, calibrating and
// compiling commands (the line properties, the fill style, the calibrator's
// depth box and clipping choice, Compiler Errors and the viewer's page size)
// opens the shipped help section about that dialog, each its own; the
// dialogs are opened through the functions the commands call.
#include <gtest/gtest.h>

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/LogCalForm.h"
#include "designer/FillStyleDlg.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/LineTypeDialog.h"
#include "shell/CompileErrorsFrm.h"
#include "support/DialogChecks.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <QApplication>
#include <QDialog>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

struct Route {
    const char* dialog;
    std::function<void()> open; // returns once the dialog is closed
    const char* section;        // page#anchor
};

} // namespace

TEST(DialogF1Sections, EachDialogOpensItsOwnSection)
{
    test::ScopedInteractiveResponder user;
    const QString keep = gHelpFolder;
    gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    QList<QUrl> opened;
    SetHelpOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    TDefaultMainWindowServices services;
    const std::vector<Route> routes = {
        {"Select Line Properties ...",
         [] {
             int style = 0, width = 1;
             plat::COLORREF colour = 0;
             EditLineStyle(style, width, colour);
         },
         "choosers.html#line-properties"},
        {"Fill Style + Color",
         [] {
             plat::COLORREF colour = 0;
             std::uint8_t style = 0;
             SetupFillStyle(colour, style);
         },
         "choosers.html#fill-style"},
        {"Calibration Depth",
         [] {
             double depth = 10;
             ExecuteDepthPrompt(100, 100, false, depth);
         },
         "data-editor.html#calibration-depth"},
        {"Log Clipping Options", [] { ExecuteClipChoice(nullptr); }, "data-editor.html#clipping-options"},
        {"Compiler Errors", [] { ShowCompileErrors({QStringLiteral("Compile Error# 32")}, nullptr); },
         "compile.html#compiler-errors"},
        {"Page Setup",
         [&services] {
             TPageSizeEdit values;
             values.pageHeight = 11;
             values.pageWidth = 8.5;
             services.EditPageSize(values);
         },
         "viewer.html#page-setup"},
    };
    QSet<QString> sections;
    for (const Route& r : routes) {
        SCOPED_TRACE(r.dialog);
        opened.clear();
        QString title;
        bool pressed = false;
        auto* timer = new QTimer(&test::PendingModalActions());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d || !d->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            title = d->windowTitle();
            d->activateWindow();
            test::RunUntil([d] { return QApplication::activeWindow() == d; }, 2000);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == d ? focus : d, Qt::Key_F1);
            pressed = true;
            static_cast<QDialog*>(d)->reject();
        });
        timer->start();
        r.open();
        test::DropPendingModalActions();
        EXPECT_TRUE(pressed);
        EXPECT_EQ(title, QString::fromLatin1(r.dialog));
        ASSERT_EQ(opened.size(), 1);
        const QString section = opened.front().fileName() + QLatin1Char('#') + opened.front().fragment();
        EXPECT_EQ(section, QString::fromLatin1(r.section));
        EXPECT_TRUE(test::SectionNamesDialog(opened.front(), title)) << test::HelpSectionHeading(opened.front()).toStdString();
        sections << section;
    }
    EXPECT_EQ(sections.size(), int(routes.size()));
    // The data editor's compile asks the interval with a context of its
    // own, whose section is the interval dialog's.
    const QUrl interval = HelpPageUrl(hcCompileInterval, gHelpFolder);
    EXPECT_EQ(interval.fileName() + QLatin1Char('#') + interval.fragment(), QStringLiteral("options.html#compile-interval"));
    EXPECT_TRUE(test::SectionNamesDialog(interval, QStringLiteral("Top - Bottom Settings")));
    SetHelpOpener(nullptr);
    gHelpFolder = keep;
}
