// No box inside a drawing of the page window: a message met while the page
// is drawn (a library that had to be expanded) waits until the page has been
// drawn whole, and answering it leaves the window drawing as before.
#include "PageFixtures.h"
#include "foundation/NotifierForm.h"
#include "foundation/PatternLibrary.h"
#include "foundation/ui/InteractiveResponder.h"
#include "pagelayout/QWReportFrm.h"
#include "platform/Responder.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qw;

namespace {

TQWReportFrm* PageWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TQWReportFrm*>(w))
            return f;
    return nullptr;
}

// The pixels of the page window's picture in the fill's background colour.
int RedPixels(TQWReportFrm* window)
{
    if (!window)
        return -1;
    const QImage picture = window->PaintBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == qRgb(255, 0, 0))
                ++n;
    return n;
}

} // namespace

// Pagenfold14 started on a page script with a library pattern fill, its
// pattern library of 100 records: the growth message comes once the page is
// drawn, and OK leaves a window that draws and resizes as before.
TEST(PageDrawingBoxes, TheLibraryGrowthMessageComesAfterThePageIsDrawn)
{
    pagetest::ResetDefaults();
    pagetest::UseBuildLibraries();
    QTemporaryDir dir;
    QFile shipped(QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString library = dir.filePath(QStringLiteral("Short.Pat"));
    {
        QFile out(library);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(shipped.read(qint64(100) * kPatternRecordSize));
    }
    {
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
        reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"), library);
    }
    const QString script = dir.filePath(QStringLiteral("fill.txt"));
    {
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("BEGIN_QWR_SCRIPT\r\nBRUSH-DEF: 1\r\nBRUSH-QWPAT: 3, 100, 0, 0, 0, 0, 255, 0, 0\r\n"
                "RECTANGLE: 100, 100, 300, 200\r\n");
    }

    InteractiveResponder user;
    plat::SetResponder(&user);
    struct Restore {
        ~Restore()
        {
            plat::SetResponder(nullptr);
            test::DropPendingModalActions();
        }
    } restore;
    QString text;
    bool drawingWhenShown = true;
    int filledWhenShown = -1;
    // The message is long: the program's message window shows it.
    test::WhenModalOpens<QDialog>([&](QDialog* box) {
        drawingWhenShown = plat::DrawingInProgress();
        filledWhenShown = RedPixels(PageWindow());
        if (auto* form = dynamic_cast<TNotifierForm*>(box)) {
            text = form->memoLines().join(QLatin1Char('\n'));
            test::ClickButton(form->OkButton);
        } else if (auto* message = dynamic_cast<QMessageBox*>(box)) {
            text = message->text();
            test::ClickButton(message->button(QMessageBox::Ok));
        } else {
            text = QStringLiteral("another dialog: ") + box->windowTitle();
            box->reject();
        }
    });
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({script});
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::RunUntil([&] { return !text.isEmpty() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(text.contains(QStringLiteral("automatically expanded"))) << text.toStdString();
    EXPECT_FALSE(drawingWhenShown);
    EXPECT_GT(filledWhenShown, 0) << "the box came over a half-drawn page";
    // The window goes on drawing, at another size too.
    window->resize(window->width() + 120, window->height() + 90);
    window->RedrawPage();
    test::RunUntil([] { return false; }, 200);
    EXPECT_GT(RedPixels(window.get()), 0);
    window->close();
}
