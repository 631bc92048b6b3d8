// Pipes met by the page program as a user starts it: "Pagenfold14 fifo.qw6"
// finishes starting with one message naming the pipe (the built program and
// the window as the program opens it), and a page whose world picture names
// a world file that is a pipe draws without it, naming it, instead of
// hanging the drawing with dead menus. The window then draws what it is
// asked to.
#include "PageFixtures.h"
#include "pagelayout/QWMouseAction.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "platform/Responder.h"
#include "support/HangGuard.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

#include <sys/stat.h>

using namespace qw;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

void Mouse(QWidget* box, QEvent::Type type, int x, int y)
{
    const QPointF local(x, y);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, local, box->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    // The input's time: each event a second after the one before, never
    // a double click.
    static quint64 time = 1000000;
    e.setTimestamp(time += 1000);
    QApplication::sendEvent(box, &e);
}

bool MakeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

struct UserAtTheWindow : test::RecordingResponder {
    bool interactive() const override { return true; }
};

struct SpecialFilesWindowTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        pagetest::UseBuildLibraries();
        plat::SetResponder(&user);
        keepFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        if (window) {
            user.answer = plat::ansNo;
            window->close();
        }
        window.reset();
        plat::SetResponder(nullptr);
        QDir::setCurrent(keepFolder);
    }
    // The window usable: the rectangle tool and a drag on the page add a
    // rectangle.
    void ExpectARectangleCanBeDrawn()
    {
        const int before = window->Page().Objects.Count();
        QToolButton* tool = window->ToolButton(taRectangle);
        ASSERT_NE(tool, nullptr);
        tool->click();
        QWidget* box = window->PaintBox();
        QThread::msleep(60);
        Mouse(box, QEvent::MouseButtonPress, 100, 100);
        for (int k = 1; k <= 4; ++k)
            Mouse(box, QEvent::MouseMove, 100 + 50 * k, 100 + 40 * k);
        Mouse(box, QEvent::MouseButtonRelease, 300, 260);
        QApplication::processEvents();
        EXPECT_EQ(window->Page().Objects.Count(), before + 1);
    }
    QStringList Naming(const QString& file) const { return user.Naming(file); }
    QString All() const { return user.All(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QString keepFolder;
    UserAtTheWindow user;
    std::unique_ptr<TQWReportFrm> window;
};

} // namespace

TEST_F(SpecialFilesWindowTest, StartedOnAPipeTheWindowNamesItOnceAndWorks)
{
    const QString fifo = path("fifo.qw6");
    ASSERT_TRUE(MakeFifo(fifo));
    {
        const test::HangGuard guard(60, "Pagenfold14 started on a pipe");
        window = StartPagenfold({fifo});
        ASSERT_TRUE(window);
        WaitFor([] { return false; }, 300);
    }
    ASSERT_EQ(Naming(fifo).size(), 1) << All().toStdString();
    EXPECT_TRUE(Naming(fifo).front().contains(QStringLiteral("not a regular file"))) << All().toStdString();
    EXPECT_EQ(window->Page().Objects.Count(), 0);
    ExpectARectangleCanBeDrawn();
}

// A page naming a picture and a world file; the world file is a pipe.
TEST_F(SpecialFilesWindowTest, AWorldFileThatIsAPipeIsNamedAndThePageDrawsOn)
{
    const QString pic = path("core.png");
    ASSERT_TRUE(QImage(200, 100, QImage::Format_RGB32).save(pic));
    const QString world = path("core.pgw");
    {
        QFile f(world);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n0\n0\n-1\n1000\n5000\n");
    }
    const QString doc = path("world.qw6");
    {
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Base"), 5, true);
        auto* o = new TQWWorldRaster(5);
        o->PictureName = o->WorkingFile = pic;
        o->WorldName = o->WorkingWorld = world;
        o->Bounds = TRect{100, 100, 600, 600};
        o->UpdateGeometry();
        o->Scale = 100;
        page.Objects.Add(o);
        ASSERT_TRUE(page.SaveToFile(doc));
    }
    // The world file is replaced by a pipe nobody writes to.
    ASSERT_TRUE(QFile::remove(world));
    ASSERT_TRUE(MakeFifo(world));
    {
        const test::HangGuard guard(60, "drawing a page whose world file is a pipe");
        window = StartPagenfold({doc});
        ASSERT_TRUE(window);
        ASSERT_TRUE(WaitFor([&] { return !Naming(world).isEmpty(); }, 20000)) << All().toStdString();
        EXPECT_EQ(window->Page().Objects.Count(), 1);
        ExpectARectangleCanBeDrawn();
        WaitFor([] { return false; }, 300);
    }
    EXPECT_TRUE(Naming(world).front().contains(QStringLiteral("not a regular file"))) << All().toStdString();
}

// The program as a user runs it, with messages on standard error: it is
// still running (its window open) once it has named the pipe.
TEST(SpecialFilesProgram, Pagenfold14StartedOnAPipeNamesItAndKeepsRunning)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.qw6"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString program = QStringLiteral(CORVANE_BINARY_DIR "/bin/Pagenfold14");
    ASSERT_TRUE(QFile::exists(program));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_UNATTENDED"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(program, {fifo});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    // Generous for a busy machine.
    while (!err.contains(QFile::encodeName(fifo)) && clock.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(500);
        err += p.readAllStandardError();
    }
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    err += p.readAllStandardError();
    EXPECT_TRUE(err.contains(QFile::encodeName(fifo))) << err.toStdString();
    EXPECT_TRUE(err.contains("not a regular file")) << err.toStdString();
    EXPECT_TRUE(running) << "the program ended: " << err.toStdString();
}
