// Runs the built Corvane7 (and Pagenfold14) as a user would start them, and
// ends them with SIGTERM, SIGINT or SIGHUP.
#include <gtest/gtest.h>

#include "support/ActionWalk.h"
#include "support/FileBytes.h"
#include "support/KeyMarks.h"
#include "support/ModalDriver.h"
#include "support/ProgramAtASite.h"
#include "support/QntFixtureWriter.h"
#include "support/RealInput.h"
#include "support/SettingsDefaults.h"
#include "support/ToolRun.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "dataeditor/PageTabs.h"
#include "designer/LogSettingsFra.h"
#include "pagelayout/QWSetupDlg.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractScrollArea>
#include <QTest>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <functional>
#include <iostream>

using testsupport::ReadBytes;

namespace {

const QString kProgram = QStringLiteral(CORVANE_BINARY_DIR "/bin/Corvane7");

struct RunResult {
    bool started = false;
    bool ready = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray errors;
};

// An X server of the test's own (Xvfb names its display number on a pipe);
// it ends with the object, or earlier with end().
class OwnDisplay {
public:
    bool start()
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/Xvfb")))
            return false;
        m_x.setProcessChannelMode(QProcess::SeparateChannels);
        m_x.start(QStringLiteral("/usr/bin/Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_x.waitForStarted(10000))
            return false;
        QByteArray number;
        QElapsedTimer t;
        t.start();
        while (!number.contains('\n') && t.elapsed() < 30000 && m_x.state() == QProcess::Running) {
            m_x.waitForReadyRead(100);
            number += m_x.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return false;
        name = ":" + QString::fromLatin1(number.trimmed());
        return true;
    }
    void end()
    {
        if (m_x.state() == QProcess::NotRunning)
            return;
        m_x.terminate();
        if (!m_x.waitForFinished(10000)) {
            m_x.kill();
            m_x.waitForFinished(10000);
        }
    }
    ~OwnDisplay() { end(); }
    QString name;

private:
    QProcess m_x;
};

// The program's environment: HOME at home, on the display given (else
// without one).
QProcessEnvironment ProgramEnvironment(const QString& home, const QString& display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_NUMERIC", "LANG",
                          "CORVANE_UNATTENDED"})
        env.remove(QString::fromLatin1(v));
    env.insert("HOME", home);
    env.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    env.insert("CORVANE_SCREEN", "1920x1080@96");
    env.insert("CORVANE_NO_PRINTER", "1");
    env.insert("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    return env;
}

// Sends `signal` to the started program while it runs. A program that has
// ended has no process id (0), and a signal to 0 would go to the test's
// own process group.
void SignalProgram(const QProcess& p, int signal)
{
    if (p.state() != QProcess::NotRunning && p.processId() > 0)
        ::kill(pid_t(p.processId()), signal);
}

// Starts the program with HOME at home, waits until its start-up has finished
// (the execution log's last start-up line), then sends the signal, after
// `delayMs` more; with `waitForStartUp` false, `delayMs` after the program
// began its start-up (the execution log's first line).
RunResult runOnce(const QString& home, const QStringList& extraEnv, int signal, const QStringList& arguments = {},
                  int delayMs = 0, bool waitForStartUp = true, const QString& display = {})
{
    QProcessEnvironment env = ProgramEnvironment(home, display);
    for (const QString& kv : extraEnv)
        env.insert(kv.section('=', 0, 0), kv.section('=', 1));

    // The log of an earlier run must not count as this run's.
    const QString log = home + "/Documents/Corvane 7/System/Corvane7.LOG";
    QFile::remove(log);

    RunResult r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(kProgram, arguments);
    r.started = p.waitForStarted(30000);
    if (!r.started)
        return r;
    QElapsedTimer t;
    t.start();
    const QByteArray marker = waitForStartUp ? "Setting Window Style" : "Execution Log";
    while (t.elapsed() < 120000 && p.state() == QProcess::Running) {
        if (ReadBytes(log).contains(marker)) {
            r.ready = true;
            break;
        }
        p.waitForFinished(50);
    }
    if (delayMs > 0)
        p.waitForFinished(delayMs);
    SignalProgram(p, signal);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.errors = p.readAllStandardError();
    return r;
}

bool haveCommaLocale()
{
    QProcess p;
    p.start("locale", {"-a"});
    if (!p.waitForFinished(10000))
        return false;
    return p.readAllStandardOutput().toLower().contains("de_de.utf8");
}

} // namespace

TEST(ProgramRun, FirstStartWritesTheSettingsAndTheLogAndASecondRunChangesNothing)
{
    ASSERT_TRUE(QFile::exists(kProgram)) << kProgram.toStdString();
    QTemporaryDir home;
    const RunResult first = runOnce(home.path(), {}, SIGTERM);
    ASSERT_TRUE(first.started);
    EXPECT_TRUE(first.ready) << first.errors.toStdString();
    EXPECT_EQ(first.status, QProcess::NormalExit) << first.errors.toStdString();
    EXPECT_EQ(first.exitCode, 0) << first.errors.toStdString();

    const QString user = home.path() + "/Documents/Corvane 7";
    const QString ini = user + "/System/Corvane 7.ini";
    const QByteArray bytes = ReadBytes(ini);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(ReadBytes(user + "/System/Corvane7.LOG").startsWith("Execution Log for Corvane7"));
    EXPECT_TRUE(QDir(user + "/Samples").exists());
    EXPECT_EQ(ReadBytes(home.path() + "/.config/Kelvane/Kelvane.ini"), "[Corvane7]\r\nDesignerVisible=1\r\n");

    // Every section and key with its default; the FILES replacements were
    // saved when the window closed.
    auto expected = testsupport::ExpectedSettingsDefaults(user + "/Samples/", user + "/System/", true);
    // The designer opened the current design, the sample: the page takes
    // the design's size, and the design heads the designer's history.
    for (auto& e : expected) {
        if (e.section == "PAGE" && e.key == "Height")
            e.value = "11";
        else if (e.section == "PAGE" && e.key == "Width")
            e.value = "8.5";
        else if (e.section == "CORDRAFT" && e.key == "History 1")
            e.value = user + "/Samples/lithology1.ldfx";
    }
    const auto actual = testsupport::ReadIniEntries(bytes);
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].section, expected[i].section) << i;
        EXPECT_EQ(actual[i].key, expected[i].key) << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << expected[i].section.toStdString() << " / " << expected[i].key.toStdString();
    }
    int sections = 0;
    for (const QByteArray& line : bytes.split('\n'))
        sections += line.startsWith('[') ? 1 : 0;
    EXPECT_EQ(sections, 11);

    // Under a ',' decimal locale the file stays byte for byte the same.
    if (!haveCommaLocale())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (tools/setup.sh generates it)";
    const RunResult second = runOnce(home.path(), {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"}, SIGINT);
    EXPECT_TRUE(second.ready);
    EXPECT_EQ(second.status, QProcess::NormalExit) << second.errors.toStdString();
    EXPECT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_EQ(QString::fromLatin1(ReadBytes(ini)), QString::fromLatin1(bytes));
}

TEST(ProgramRun, ADesignNamedOnTheCommandLineBecomesTheCurrentDesign)
{
    QTemporaryDir home;
    // Without the designer tab the design only becomes FILES "Format".
    QDir().mkpath(home.path() + "/.config/Kelvane");
    testsupport::WriteBytes(home.path() + "/.config/Kelvane/Kelvane.ini", "[Corvane7]\r\nDesignerVisible=0\r\n");
    const QString design = home.path() + "/site/deep.ldfx";
    QDir().mkpath(home.path() + "/site");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx"), design));
    const RunResult r = runOnce(home.path(), {}, SIGTERM, {design});
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.ready) << r.errors.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QString ini = QString::fromLatin1(ReadBytes(home.path() + "/Documents/Corvane 7/System/Corvane 7.ini"));
    EXPECT_TRUE(ini.contains("\r\nFormat=" + design + "\r\n")) << ini.toStdString();

    // An argument that names no file: the error, then a normal start.
    const RunResult bad = runOnce(home.path(), {}, SIGTERM, {home.path() + "/nothing.dat"});
    EXPECT_TRUE(bad.ready);
    EXPECT_EQ(bad.exitCode, 0);
    EXPECT_TRUE(bad.errors.contains("Invalid command or filename parameter: ")) << bad.errors.toStdString();
}

// SIGTERM ends the program as File > Exit does at any moment, on a display
// of the test's own: during the start-up (a log being opened, the status
// window letting events through), with a start-up error box open (a damaged
// log named on the command line), and once the window is up. The program
// ends by itself, without a crash, and with status 0.
TEST(ProgramRun, ATerminationSignalAtAnyMomentEndsTheProgramCleanly)
{
    OwnDisplay display;
    if (!display.start())
        GTEST_SKIP() << "no X server of the test's own (tools/setup.sh installs Xvfb)";
    QTemporaryDir home;
    const QString damaged = home.path() + "/damaged.qnt";
    testsupport::WriteBytes(damaged, QByteArray("This is no compiled log at all.\r\n").repeated(20));
    const QString log = home.path() + "/good.qnt";
    fixture::QntFixtureWriter w;
    w.header303().color(0xFF).line(1, -200, 6, -900).endOfRun();
    ASSERT_TRUE(w.save(log));

    struct Case {
        const char* what;
        QString argument;
        int delayMs;
        bool afterStartUp;
    };
    const Case cases[] = {
        {"during the start-up with a log", log, 100, false},
        {"during the start-up with a log", log, 700, false},
        {"with the error box of a damaged log", damaged, 0, true},
        {"with the error box of a damaged log", damaged, 2000, true},
        {"with a log shown", log, 2000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.delayMs) + " ms");
        const RunResult r = runOnce(home.path(), {}, SIGTERM, {c.argument}, c.delayMs, c.afterStartUp, display.name);
        ASSERT_TRUE(r.started);
        EXPECT_TRUE(r.ready) << r.errors.toStdString();
        EXPECT_EQ(r.status, QProcess::NormalExit) << r.errors.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_FALSE(r.errors.contains("Sanitizer")) << r.errors.toStdString();
    }
}

// The display goes away under the running program (the X server ends): the
// program ends without a crash; no window outlives the application.
TEST(ProgramRun, ALostDisplayEndsTheProgramWithoutACrash)
{
    QTemporaryDir home;
    for (int waitMs : {500, 3000}) {
        SCOPED_TRACE("display lost " + std::to_string(waitMs) + " ms after the start-up");
        OwnDisplay display;
        if (!display.start())
            GTEST_SKIP() << "no X server of the test's own (tools/setup.sh installs Xvfb)";
        const QString log = home.path() + "/Documents/Corvane 7/System/Corvane7.LOG";
        QFile::remove(log);
        QProcess p;
        p.setProcessEnvironment(ProgramEnvironment(home.path(), display.name));
        p.start(kProgram, {});
        ASSERT_TRUE(p.waitForStarted(30000));
        QElapsedTimer t;
        t.start();
        bool ready = false;
        while (!ready && t.elapsed() < 120000 && p.state() == QProcess::Running) {
            ready = ReadBytes(log).contains("Setting Window Style");
            p.waitForFinished(50);
        }
        ASSERT_TRUE(ready) << "the program did not finish its start-up within 120 s: "
                           << p.readAllStandardError().toStdString();
        // The window is up and drawn, then the display goes.
        p.waitForFinished(waitMs);
        display.end();
        const bool ended = p.waitForFinished(60000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "the program did not end within 60 s of losing its display";
        // The sanitizers turn a crash into an ordinary exit with their report.
        const QByteArray errors = p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("SEGV")) << errors.toStdString();
    }
}

namespace {

const QString kPageProgram = QStringLiteral(CORVANE_BINARY_DIR "/bin/Pagenfold14");

// How long an end may take after the signal: 5 s; the sanitizers make every
// start and end of the programs several times slower (a start that only
// prints the usage takes seconds under them on a busy machine).
#ifdef CORVANE_SANITIZE_BUILD
constexpr int kEndLimitMs = 30000;
#else
constexpr int kEndLimitMs = 5000;
#endif

// The temporary files a program may leave: the writer's hidden files beside
// their targets, the compile's "~Qn" files, and anything in its own
// temporary folder (TMPDIR).
QStringList TemporaryFilesUnder(const QString& folder, const QString& tmp)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if ((name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(".~"))) ||
            name.startsWith(QLatin1String("~temp")) || // (a picture the viewer hands to the page program)
            (name.startsWith(QLatin1String("~Qn")) && name.endsWith(QLatin1String(".TMP"), Qt::CaseInsensitive)) ||
            path.startsWith(tmp + QLatin1Char('/')))
            found << path;
    }
    return found;
}

// The total size of the files whose names match `glob` under `folders`
// (their subfolders included, hidden files too); -1 when there is none.
qint64 SizeOfMatchingFiles(const QStringList& folders, const QString& glob)
{
    qint64 total = -1;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {glob}, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            total = std::max<qint64>(total, 0) + it.fileInfo().size();
        }
    }
    return total;
}

// Whether a job of the program `p` is under way: the files it writes whose
// names match `glob` (under `folders`) are there and grow between two
// looks, within `limitMs`. A job refused before it began, or one already
// over, writes nothing more.
bool JobIsWriting(QProcess& p, const QStringList& folders, const QString& glob, int limitMs)
{
    QElapsedTimer t;
    t.start();
    qint64 first = -1;
    while (t.elapsed() < limitMs && p.state() == QProcess::Running) {
        const qint64 now = SizeOfMatchingFiles(folders, glob);
        if (first < 0)
            first = now;
        else if (now > first)
            return true;
        p.waitForFinished(20);
    }
    return false;
}

// A start after an end that kept recovery copies: the program started
// without a display, with HOME at home, in the folder `folder`, until its
// standard error names each of `copies` (the offer, unattended) or 120 s
// pass, then ended with SIGTERM.
struct NextStart {
    bool started = false;
    bool ended = false;
    QByteArray errors;
};
NextStart StartUntilTheCopiesAreNamed(const QString& program, const QString& home, const QString& folder,
                                      const QStringList& copies)
{
    NextStart r;
    QProcess p;
    p.setProcessEnvironment(ProgramEnvironment(home));
    p.setWorkingDirectory(folder);
    p.start(program, {});
    r.started = p.waitForStarted(30000);
    if (!r.started)
        return r;
    QElapsedTimer t;
    t.start();
    const auto allNamed = [&] {
        for (const QString& copy : copies)
            if (!r.errors.contains(QFile::encodeName(copy)))
                return false;
        return true;
    };
    while (!allNamed() && t.elapsed() < 120000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        r.errors += p.readAllStandardError();
    }
    SignalProgram(p, SIGTERM);
    r.ended = p.waitForFinished(kEndLimitMs);
    if (!r.ended) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.errors += p.readAllStandardError();
    return r;
}

// (Below: polls until `found` holds for the windows the display shows.)
bool WaitForWindows(QProcess& p, const QString& display, int limitMs,
                    const std::function<bool(const QList<QPair<QByteArray, QByteArray>>&)>& found);

} // namespace

// Each of SIGTERM, SIGINT and SIGHUP in each state of the list ends either
// program within 5 s of the signal (longer under the sanitizers), without a crash, with no temporary file
// left and the printed file either absent or whole: the log program idle,
// with a start-up error box open, and in a batch run printing a long log;
// the page program started on a document that is not there. A start with
// a recovery copy kept names it.
TEST(ProgramRun, EveryTerminationSignalEndsEitherProgramInEveryStateWithinFiveSeconds)
{
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_TRUE(QFile::exists(kPageProgram));
    OwnDisplay display;
    const bool onDisplay = display.start();
    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString site = root.filePath("site");
    const QString tmp = root.filePath("home/tmp");
    QDir().mkpath(site);
    QDir().mkpath(tmp);
    const QString data = site + "/Well-A.dat";
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"), data));
    const QString damaged = site + "/damaged.qnt";
    testsupport::WriteBytes(damaged, QByteArray("This is no compiled log at all.\r\n").repeated(20));
    const QString job = site + "/Job.txt";
    // A log of hundreds of pages (under the thousand a batch run prints),
    // printed to a PDF beside the data file.
    testsupport::WriteBytes(job, "DATAFILE=Well-A.dat\r\nTOP=0\r\nBOTTOM=-20000\r\nSCALE=3\r\nPRINT\r\n");
    const QString pdf = site + "/Well-A.pdf";
    const QString system = home + "/Documents/Corvane 7/System";
    const QString log = system + "/Corvane7.LOG";

    // When a state is reached: the log program's start-up noted in its log,
    // a batch run's temporary file there, or a window of the program shown
    // (a fixed time is no sign: a loaded machine may not even have reached
    // the program's first line by then, and a signal ends it unasked).
    enum class Ready { StartUp, Batch, Window };
    struct State {
        const char* what;
        QString program;
        QStringList arguments;
        Ready ready;
        int delayMs;
    };
    const State states[] = {
        {"the log program idle", kProgram, {}, Ready::StartUp, 300},
        {"the log program with a start-up error box", kProgram, {damaged}, Ready::StartUp, 1500},
        {"the log program in a batch run printing", kProgram, {"BATCH=" + job}, Ready::Batch, 0},
        {"the page program started on a missing document", kPageProgram, {site + "/missing.qw6"}, Ready::Window, 1000},
    };
    for (const State& state : states) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(state.what) + ", signal " + std::to_string(sig));
            QFile::remove(log);
            QFile::remove(pdf);
            QProcessEnvironment env = ProgramEnvironment(home, onDisplay ? display.name : QString());
            env.insert("TMPDIR", tmp);
            env.remove("CORVANE_NO_PRINTER");
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(site);
            p.start(state.program, state.arguments);
            ASSERT_TRUE(p.waitForStarted(30000));
            QElapsedTimer t;
            t.start();
            bool ready = false;
            if (state.ready == Ready::Window)
                ready = !onDisplay || WaitForWindows(p, display.name, 120000, [](const auto& windows) {
                            return !windows.isEmpty();
                        });
            while (!ready && state.ready != Ready::Window && t.elapsed() < 120000 && p.state() == QProcess::Running) {
                if (state.ready == Ready::StartUp)
                    ready = ReadBytes(log).contains("Setting Window Style");
                else
                    ready = !QDir(system).entryList({"~Qn*.TMP"}, QDir::Files).isEmpty();
                p.waitForFinished(20);
            }
            // The batch run prints: its PDF file grows beside the data file.
            if (ready && state.ready == Ready::Batch)
                ready = JobIsWriting(p, {site}, QStringLiteral(".Well-A.pdf.~*"), 120000);
            EXPECT_TRUE(ready) << p.readAllStandardError().toStdString();
            if (state.delayMs > 0)
                p.waitForFinished(state.delayMs);
            ASSERT_EQ(p.state(), QProcess::Running) << "the program ended before the signal: "
                                                    << p.readAllStandardError().toStdString();
            SignalProgram(p, sig);
            const bool ended = p.waitForFinished(kEndLimitMs);
            if (!ended) {
                p.kill();
                p.waitForFinished(10000);
            }
            const QByteArray errors = p.readAllStandardError();
            EXPECT_TRUE(ended) << "the program did not end within " << kEndLimitMs << " ms of the signal: "
                               << errors.toStdString();
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("SEGV")) << errors.toStdString();
            EXPECT_EQ(TemporaryFilesUnder(home, tmp) + TemporaryFilesUnder(site, tmp), QStringList());
            // A printed file is there whole, or not at all.
            if (QFileInfo::exists(pdf)) {
                const QByteArray bytes = ReadBytes(pdf);
                EXPECT_TRUE(bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF")) << bytes.size();
            }
            QDir(tmp).removeRecursively();
            QDir().mkpath(tmp);
        }
    }

    // The copies an earlier end kept: each start names the one of its
    // program, and keeps it while nobody answers.
    const struct {
        QString program;
        QString folder;
        QString name;
    } kept[] = {
        {kProgram, home + "/.local/share/Kelvane/Corvane7/Recovery", "Well-A.dat"},
        {kPageProgram, home + "/.local/share/Kelvane/Pagenfold14/Recovery", "Page.qw6"},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.name.toStdString());
        QDir().mkpath(k.folder);
        const QString copy = k.folder + "/" + k.name;
        ASSERT_TRUE(QFile::copy(data, copy));
        const NextStart next = StartUntilTheCopiesAreNamed(k.program, home, site, {copy});
        ASSERT_TRUE(next.started);
        EXPECT_TRUE(next.ended);
        EXPECT_TRUE(next.errors.contains(QFile::encodeName(copy))) << next.errors.toStdString();
        EXPECT_TRUE(QFileInfo::exists(copy));
    }
}

namespace {

// An X client (xdotool, xprop) run on the test's own display, within a
// limit of its own; what it printed.
QByteArray RunOnDisplay(const QString& display, const QString& client, const QStringList& arguments)
{
    QProcess x;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    x.setProcessEnvironment(env);
    x.start(client, arguments);
    if (!x.waitForStarted(10000))
        return {};
    if (!x.waitForFinished(10000)) {
        x.kill();
        x.waitForFinished(10000);
        return {};
    }
    return x.readAllStandardOutput();
}

// xdotool on the test's own display: real key and focus events into the
// started program.
QByteArray Xdo(const QString& display, const QStringList& arguments)
{
    return RunOnDisplay(display, QStringLiteral("/usr/bin/xdotool"), arguments);
}

// Gives `key` to the window `window` alone: the window focused and the key
// sent in one run of xdotool, which sends nothing once the window has gone
// (focus on a window no longer shown fails). A key meant for a box that
// took an earlier answer late so never answers the box shown after it.
void KeyToWindow(const QString& display, const QByteArray& window, const QString& key)
{
    Xdo(display, {"windowfocus", "--sync", QString::fromLatin1(window), "key", key});
}

// Whether the window `id` waits for the user's answer: a message box or a
// dialog the program runs modally. The program's own status and progress
// windows ("Processing", "Copying files ...") come and go by themselves
// around a start or a load; they are no box to answer, and a key sent to
// one of them answers nothing.
bool AsksTheUser(const QString& display, const QByteArray& id)
{
    return RunOnDisplay(display, QStringLiteral("/usr/bin/xprop"), {"-id", QString::fromLatin1(id), "_NET_WM_STATE"})
        .contains("_NET_WM_STATE_MODAL");
}

// The kind the window `id` says it is (_NET_WM_WINDOW_TYPE).
QByteArray WindowType(const QString& display, const QByteArray& id)
{
    return RunOnDisplay(display, QStringLiteral("/usr/bin/xprop"), {"-id", QString::fromLatin1(id), "_NET_WM_WINDOW_TYPE"});
}

bool IsAToolTip(const QString& display, const QByteArray& id)
{
    return WindowType(display, id).contains("_NET_WM_WINDOW_TYPE_TOOLTIP");
}

// Whether the window `id` is a menu: a menu bar's or a popup's says so; a
// button's menu says it is a normal window, and is known as a window
// placed by the program itself (override-redirect) that is no tool tip.
bool IsAMenu(const QString& display, const QByteArray& id)
{
    const QByteArray type = WindowType(display, id);
    if (type.contains("_NET_WM_WINDOW_TYPE_POPUP_MENU") || type.contains("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"))
        return true;
    return !type.contains("_NET_WM_WINDOW_TYPE_TOOLTIP") &&
           RunOnDisplay(display, QStringLiteral("/usr/bin/xwininfo"), {"-id", QString::fromLatin1(id)})
               .contains("Override Redirect State: yes");
}

// The visible windows of the display: id and title (a message box may
// have none).
QList<QPair<QByteArray, QByteArray>> VisibleWindows(const QString& display)
{
    QList<QPair<QByteArray, QByteArray>> windows;
    for (const QByteArray& id : Xdo(display, {"search", "--onlyvisible", "--classname", "."}).split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        const QByteArray title = Xdo(display, {"getwindowname", QString::fromLatin1(id.trimmed())}).trimmed();
        windows.append({id.trimmed(), title});
    }
    return windows;
}

// Polls until `found` holds for the windows shown, the program ends or
// `limitMs` passes.
bool WaitForWindows(QProcess& p, const QString& display, int limitMs,
                    const std::function<bool(const QList<QPair<QByteArray, QByteArray>>&)>& found)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs && p.state() == QProcess::Running) {
        if (found(VisibleWindows(display)))
            return true;
        p.waitForFinished(100);
    }
    return false;
}

// Answers the box `box` with `key` once it has settled on the screen; a key
// that came before the box took keys is given again, until the box has
// gone (at most three times), and only to the box itself. False when the
// box stayed.
bool AnswerBox(QProcess& p, const QString& display, const QByteArray& box, const QString& key)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        p.waitForFinished(attempt == 0 ? 2000 : 1000);
        KeyToWindow(display, box, key);
        if (WaitForWindows(p, display, 10000, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (w.first == box)
                        return false;
                return true;
            }))
            return true;
    }
    return false;
}

// A window of `windows` that asks the user (AsksTheUser) and is none of
// `known`; empty when none.
QByteArray NewAskingWindow(const QString& display, const QList<QPair<QByteArray, QByteArray>>& windows,
                           const QList<QByteArray>& known)
{
    for (const auto& w : windows)
        if (!known.contains(w.first) && !w.second.startsWith("Qt ") && AsksTheUser(display, w.first))
            return w.first;
    return {};
}

} // namespace

namespace {

// What a user does in a state of the end table, step by step, on the
// display: "focus" (the main window takes the keys), "key K..." (xdotool's
// key names), "menu" (waits until a menu not noted shows; it becomes the
// current window), "menukey K" (K for the menu shown, given again until
// it takes it), "type TEXT", "window TITLE" (waits until a window whose
// title starts with TITLE shows; it becomes the current window), "dialog"
// (waits until a window that asks the user shows, a modal dialog or box;
// "dialog TITLE": the window whose title starts with TITLE, for a dialog
// that is not modal; it becomes the current window; "asking": the same
// as "dialog", waiting as long as "window" does), "gone" (waits until
// only the main window shows), "click X Y" and "press X Y" (the left button
// clicked, or pressed and held, at X Y of the current window), "rightclick
// X Y" (the right button clicked there), "move DX DY"
// (the pointer moved by DX DY), "file NAME" (waits until a file whose name
// matches NAME is in the folder of the program's own files), "raise"
// (the current window takes the keys), "mark" (notes the windows shown)
// and "new" (waits until a window not noted shows; it becomes the current
// window; "new TITLE": one whose title starts with TITLE), "without TITLE" (waits until no window whose title starts with
// TITLE shows), "sitefile
// NAME" (the same in the folder of the user's files: a writer's hidden
// file beside its target), "wait MS" (the program runs on MS ms: a job
// started by the step before is under way), "writing NAME" (a job is
// under way: the files matching NAME, in the user's folders or the
// program's, grow) and "title TEXT" (a job is under way: the main window's
// title ends with TEXT, as the page program's does while it prints,
// exports or saves).
struct EndState {
    const char* what;
    QString program;
    QStringList arguments;
    QByteArray typed;   // what the recovery copy of the modified document holds; empty: nothing modified
    QStringList steps;
    bool mainShown = true; // the main window shows (a batch run keeps it minimized)
    int status = 0;        // the exit status after a signal: 1 for a batch run cut short (a failed run)
    // The user's file the state's own command saves: after the end it is the
    // old file or the new one whole, and the new one holding `typed` keeps
    // the work as well as a recovery copy does.
    QString saves;
};

// A file of the user's that a run of the end table starts from: written
// before each run, and as it was after it (unless the state saves it).
struct UserFile {
    QString path;
    QByteArray bytes;
};

struct EndTableFolders {
    QString home;
    QString site;
    QString tmp;
    QString system; // the log program's own files
};

// How long a step waits for a window: a program that reads a large
// document before its loop runs shows the window its keys open only then
// (the page of a picture of 150 MB takes 20 s in the sanitizer build, and
// over 100 s on a machine loaded three times over).
constexpr int kWindowLimitMs = 300000;

// Runs the steps of `state` in the started program `p` on `display`;
// false, with the step that failed in `failed`, when a step's window or
// file did not come within its limit.
bool RunSteps(QProcess& p, const QString& display, const QByteArray& main, const EndState& state,
              const EndTableFolders& f, QString& failed)
{
    QByteArray current = main;
    QSet<QByteArray> marked;
    for (const QString& step : state.steps) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = true;
        if (verb == QLatin1String("focus")) {
            Xdo(display, {"windowfocus", QString::fromLatin1(main)});
            current = main;
        } else if (verb == QLatin1String("raise")) {
            Xdo(display, {"windowfocus", QString::fromLatin1(current)});
        } else if (verb == QLatin1String("mark")) {
            marked.clear();
            for (const auto& w : VisibleWindows(display))
                marked << w.first;
        } else if (verb == QLatin1String("new")) {
            ok = WaitForWindows(p, display, kWindowLimitMs, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (!marked.contains(w.first) && !w.second.startsWith("Qt ") &&
                        (rest.isEmpty() || w.second.startsWith(rest.toUtf8()))) {
                        current = w.first;
                        return true;
                    }
                return false;
            });
        } else if (verb == QLatin1String("key")) {
            for (const QString& k : args)
                Xdo(display, {"key", k});
        } else if (verb == QLatin1String("menu")) {
            // A menu not noted shows (a tool tip that came meanwhile is no
            // menu); it becomes the current window.
            ok = WaitForWindows(p, display, kWindowLimitMs, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (!marked.contains(w.first) && IsAMenu(display, w.first)) {
                        current = w.first;
                        return true;
                    }
                return false;
            });
        } else if (verb == QLatin1String("menukey")) {
            // A key for the menu shown (the current window): a key that
            // came before the menu took keys is given again, at most three
            // times, until the menu has gone or a window not noted shows
            // (the dialog or the submenu the key opened). (The key goes to
            // the window that has the focus, which hands it to the menu:
            // the menu's own window focused takes no keys.)
            const QByteArray menu = current;
            ok = false;
            for (int attempt = 0; attempt < 3 && !ok && p.state() == QProcess::Running; ++attempt) {
                Xdo(display, {"key", rest});
                ok = WaitForWindows(p, display, 20000, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                    bool menuShows = false;
                    for (const auto& w : windows) {
                        if (w.first == menu)
                            menuShows = true;
                        else if (!marked.contains(w.first) && !w.second.startsWith("Qt ") && !IsAToolTip(display, w.first))
                            return true;
                    }
                    return !menuShows;
                });
            }
        } else if (verb == QLatin1String("type")) {
            Xdo(display, {"type", "--delay", "20", rest});
        } else if (verb == QLatin1String("window")) {
            ok = WaitForWindows(p, display, kWindowLimitMs, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (w.first != main && w.second.startsWith(rest.toUtf8())) {
                        current = w.first;
                        return true;
                    }
                return false;
            });
        } else if (verb == QLatin1String("dialog") || verb == QLatin1String("asking")) {
            // The dialog named by its title, or else one that waits for the
            // user's answer: a menu, a status or progress window shown
            // meanwhile is no dialog.
            // ("asking": as long as a window's limit, for the box a
            // command shows once its job has run, an export to the page
            // program writing the page first.)
            ok = WaitForWindows(p, display, verb == QLatin1String("asking") ? kWindowLimitMs : 30000,
                                [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (w.first != main && !w.second.startsWith("Qt ") &&
                        (rest.isEmpty() ? AsksTheUser(display, w.first) : w.second.startsWith(rest.toUtf8()))) {
                        current = w.first;
                        return true;
                    }
                return false;
            });
        } else if (verb == QLatin1String("gone")) {
            ok = WaitForWindows(p, display, 30000, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (w.first != main && !w.second.startsWith("Qt "))
                        return false;
                return true;
            });
            current = main;
        } else if (verb == QLatin1String("click") || verb == QLatin1String("press")) {
            Xdo(display, {"mousemove", "--window", QString::fromLatin1(current), args.value(0), args.value(1)});
            Xdo(display, {verb == QLatin1String("click") ? "click" : "mousedown", "1"});
        } else if (verb == QLatin1String("rightclick")) {
            Xdo(display, {"mousemove", "--window", QString::fromLatin1(current), args.value(0), args.value(1)});
            Xdo(display, {"click", "3"});
        } else if (verb == QLatin1String("move")) {
            Xdo(display, {"mousemove_relative", "--", args.value(0), args.value(1)});
        } else if (verb == QLatin1String("file") || verb == QLatin1String("sitefile")) {
            const QString folder = verb == QLatin1String("file") ? f.system : f.site;
            QElapsedTimer t;
            t.start();
            ok = false;
            while (!ok && t.elapsed() < 60000 && p.state() == QProcess::Running) {
                ok = !QDir(folder).entryList({rest}, QDir::Files | QDir::Hidden).isEmpty();
                if (!ok)
                    p.waitForFinished(5);
            }
        } else if (verb == QLatin1String("without")) {
            ok = WaitForWindows(p, display, 60000, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (w.second.startsWith(rest.toUtf8()))
                        return false;
                return true;
            });
        } else if (verb == QLatin1String("wait")) {
            p.waitForFinished(rest.toInt());
        } else if (verb == QLatin1String("writing")) {
            ok = JobIsWriting(p, {f.site, f.home}, rest, 120000);
        } else if (verb == QLatin1String("title")) {
            QElapsedTimer t;
            t.start();
            ok = false;
            while (!ok && t.elapsed() < 120000 && p.state() == QProcess::Running) {
                ok = Xdo(display, {"getwindowname", QString::fromLatin1(main)}).trimmed().endsWith(rest.toUtf8());
                if (!ok)
                    p.waitForFinished(20);
            }
        } else {
            ok = false;
        }
        if (!ok || p.state() != QProcess::Running) {
            failed = step;
            return false;
        }
    }
    return true;
}

// A page document the page program saved reads whole: the page tool lists
// it (within its own limit).
bool DocumentReads(const QString& document, const EndTableFolders& f)
{
    if (!document.endsWith(QLatin1String(".qw6"), Qt::CaseInsensitive))
        return !ReadBytes(document).isEmpty();
    const test::ToolRun r =
        test::RunTool(QStringLiteral("pagenfold_doc"), {document}, test::ToolEnvironment(f.tmp + "/doc-home"), 120000);
    QDir(f.tmp + "/doc-home").removeRecursively();
    return r.finished && r.exitCode == 0;
}

// What the state's job printed or exported into the user's folder: each
// file there whole (a PDF file to its end, a picture that reads, a table
// whose pictures are all there), then removed for the next run. The names
// found, for the outcome.
QStringList CheckOutputsWhole(const EndTableFolders& f)
{
    QStringList found;
    const QDir site(f.site);
    for (const QString& out : site.entryList({"*.pdf", "*.png", "*.jpg", "*.html"}, QDir::Files)) {
        const QString path = site.filePath(out);
        const QByteArray bytes = ReadBytes(path);
        if (out.endsWith(QLatin1String(".pdf"))) {
            EXPECT_TRUE(bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF")) << out.toStdString();
        } else if (out.endsWith(QLatin1String(".html"))) {
            // Every picture the table names is there.
            static const QRegularExpression src(QStringLiteral("SRC=\"([^\"]+)\""));
            for (auto m = src.globalMatch(QString::fromLatin1(bytes)); m.hasNext();) {
                const QString picture = QUrl::fromPercentEncoding(m.next().captured(1).toLatin1());
                EXPECT_TRUE(QFileInfo::exists(site.filePath(picture))) << out.toStdString() << " names " << picture.toStdString();
            }
        } else {
            EXPECT_FALSE(QImage::fromData(bytes).isNull()) << out.toStdString();
            // A page's picture of an HTML table is there with its table, or
            // not at all.
            static const QRegularExpression tablePage(QStringLiteral("^(.*)_page_\\d{4}\\.jpg$"));
            if (const auto m = tablePage.match(out); m.hasMatch())
                EXPECT_TRUE(site.exists(m.captured(1) + ".html")) << out.toStdString() << " is left without its table";
        }
        found << out;
    }
    for (const QString& out : found)
        QFile::remove(site.filePath(out));
    if (found.size() > 4)
        found = QStringList{found.front(), QStringLiteral("... %1 files").arg(found.size())};
    return found;
}

// A program started on a display of the test's own. On a busy machine a
// server just started has at times refused the program's connection (the
// program ends at its start, "could not connect to display"), however long
// its start took: it is started again on a new server, at most twice. The
// start is over once a window of it shows (with `windowShows`), else once
// it has run 1.5 s; any other end at the start is a failure.
bool StartOnOwnDisplay(QProcess& p, OwnDisplay& display, const QString& program, const QStringList& arguments,
                       const QString& home, const QString& site, const QString& tmp, bool windowShows = true)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            p.waitForFinished(10000);
            display.end();
        }
        if (!display.start())
            return false;
        QProcessEnvironment env = ProgramEnvironment(home, display.name);
        env.insert("TMPDIR", tmp);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(site);
        p.start(program, arguments);
        if (!p.waitForStarted(30000))
            return false;
        if (windowShows) {
            if (WaitForWindows(p, display.name, 120000,
                               [](const QList<QPair<QByteArray, QByteArray>>& windows) { return !windows.isEmpty(); }))
                return true;
        } else if (!p.waitForFinished(1500)) {
            return true;
        }
        if (p.state() != QProcess::NotRunning)
            return true; // (what it shows is judged by the caller)
        const QByteArray errors = p.readAllStandardError();
        if (!errors.contains("could not connect to display")) {
            ADD_FAILURE() << "the program ended at its start: " << errors.toStdString();
            return false;
        }
    }
    return false;
}

// Each state with each end: SIGTERM, SIGINT, SIGHUP or the display lost.
// The program ends within the limit without a crash, leaves no temporary
// file and the user's file as it was, keeps the modified document as a
// recovery copy in the user's folder for the program (with whatever else
// it held modified), and the next start names every copy. Each run starts
// the program on a display of its own; what it reports is a line of
// `outcomes`.
// The processes of `program` on the X display `display` (by its variable
// in their environment) other than `except`: a program that the state's
// program started there, as the viewer starts the page program on the
// page's picture.
QList<qint64> OthersOnDisplay(const QString& program, const QString& display, qint64 except)
{
    QList<qint64> found;
    const QString exe = QFileInfo(program).canonicalFilePath();
    const QByteArray variable = "DISPLAY=" + display.toUtf8();
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = e.toLongLong(&number);
        if (!number || pid == except || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != exe)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.read(1 << 20).split('\0').contains(variable))
            found << pid;
    }
    return found;
}

void RunEndTable(const std::vector<EndState>& states, const EndTableFolders& f, const QList<UserFile>& files,
                 QStringList& outcomes, const std::vector<int>& onlyEnds = {})
{
    const QString logRecovery = f.home + "/.local/share/Kelvane/Corvane7/Recovery";
    const QString pageRecovery = f.home + "/.local/share/Kelvane/Pagenfold14/Recovery";
    constexpr int kLostDisplay = 0;
    for (std::size_t s = 0; s < states.size(); ++s) {
        const EndState& state = states[s];
        // (CORVANE_END_TABLE_ONLY: only the states whose names hold it, to
        // run one again.)
        if (qEnvironmentVariableIsSet("CORVANE_END_TABLE_ONLY") &&
            !QString::fromUtf8(state.what).contains(qEnvironmentVariable("CORVANE_END_TABLE_ONLY")))
            continue;
        const QString recovery = state.program == kProgram ? logRecovery : pageRecovery;
        const std::vector<int> ends =
            s < onlyEnds.size() ? std::vector<int>{onlyEnds[s]} : std::vector<int>{SIGTERM, SIGINT, SIGHUP, kLostDisplay};
        for (int end : ends) {
            const std::string endName = end == kLostDisplay ? std::string("display lost") : "signal " + std::to_string(end);
            SCOPED_TRACE(QFileInfo(state.program).fileName().toStdString() + ", " + state.what + ", " + endName);
            OwnDisplay display;
            for (const UserFile& u : files)
                testsupport::WriteBytes(u.path, u.bytes);
            QDir(logRecovery).removeRecursively();
            QDir(pageRecovery).removeRecursively();
            QProcess p;
            ASSERT_TRUE(StartOnOwnDisplay(p, display, state.program, state.arguments, f.home, f.site, f.tmp,
                                          state.mainShown))
                << "the program did not start on an X server of the test's own";
            const QByteArray title = state.program == kProgram ? "Corvane 7" : "Pagenfold14";
            QByteArray main;
            if (state.mainShown) {
                ASSERT_TRUE(WaitForWindows(p, display.name, 120000,
                                           [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                                               for (const auto& w : windows)
                                                   if (w.second.startsWith(title))
                                                       main = w.first;
                                               return !main.isEmpty();
                                           }))
                    << "no main window: " << p.readAllStandardError().toStdString();
            }
            QString failed;
            const bool stepsDone = RunSteps(p, display.name, main, state, f, failed);
            ASSERT_TRUE(stepsDone) << "the step \"" << failed.toStdString()
                                   << "\" did not come about: " << p.readAllStandardError().toStdString();
            const qint64 pid = p.processId();
            if (end == kLostDisplay)
                display.end();
            else
                SignalProgram(p, end);
            QElapsedTimer endTime;
            endTime.start();
            const bool ended = p.waitForFinished(kEndLimitMs);
            const qint64 endMs = endTime.elapsed();
            if (!ended) {
                p.kill();
                p.waitForFinished(10000);
            }
            const QByteArray errors = p.readAllStandardError();
            // A page program the state's program started on the display
            // ends with the display lost, and by SIGTERM from the test
            // otherwise (it is the user's to end), within the limit too.
            const QList<qint64> others = OthersOnDisplay(kPageProgram, display.name, pid);
            if (end != kLostDisplay)
                for (qint64 other : others)
                    ::kill(pid_t(other), SIGTERM);
            QElapsedTimer othersTime;
            othersTime.start();
            while (!OthersOnDisplay(kPageProgram, display.name, pid).isEmpty() && othersTime.elapsed() < kEndLimitMs)
                QThread::msleep(50);
            const QList<qint64> othersLeft = OthersOnDisplay(kPageProgram, display.name, pid);
            for (qint64 other : othersLeft)
                ::kill(pid_t(other), SIGKILL);
            EXPECT_TRUE(othersLeft.isEmpty()) << "the page program the state started did not end within "
                                              << kEndLimitMs << " ms";
            EXPECT_TRUE(ended) << "the program did not end within " << kEndLimitMs << " ms: " << errors.toStdString();
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            if (end != kLostDisplay) {
                EXPECT_EQ(p.exitCode(), state.status) << errors.toStdString();
            }
            EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("SEGV")) << errors.toStdString();
            EXPECT_FALSE(QFile::exists(f.site + "/core"));
            const QStringList left = TemporaryFilesUnder(f.home, f.tmp) + TemporaryFilesUnder(f.site, f.tmp);
            EXPECT_TRUE(left.isEmpty()) << "temporary files left: " << left.join(", ").toStdString();
            for (const QString& l : left)
                QFile::remove(l);
            QDir(f.tmp).removeRecursively();
            QDir().mkpath(f.tmp);
            // The user's files as they were; the one the state saves is the
            // old file or the new one whole.
            bool savedWithTheWork = false;
            QString savedHow;
            for (const UserFile& u : files) {
                if (u.path != state.saves) {
                    EXPECT_TRUE(ReadBytes(u.path) == u.bytes) << "the user's file was written: " << u.path.toStdString();
                    continue;
                }
                const QByteArray now = ReadBytes(u.path);
                if (now == u.bytes) {
                    savedHow = QStringLiteral("old");
                    continue;
                }
                savedWithTheWork = now.contains(state.typed) && DocumentReads(u.path, f);
                savedHow = savedWithTheWork ? QStringLiteral("new") : QStringLiteral("neither old nor new whole");
                EXPECT_TRUE(savedWithTheWork) << u.path.toStdString() << " is neither the old file nor the new one whole";
            }
            const QStringList kept = QDir(recovery).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            if (state.typed.isEmpty()) {
                EXPECT_EQ(kept, QStringList()) << "copies kept of nothing modified";
            } else if (!savedWithTheWork) {
                QString holding;
                for (const QString& k : kept)
                    if (ReadBytes(recovery + "/" + k).contains(state.typed))
                        holding = recovery + "/" + k;
                EXPECT_FALSE(holding.isEmpty()) << "no recovery copy holds \"" << state.typed.toStdString() << "\": "
                                                << kept.join(", ").toStdString() << "\n" << errors.toStdString();
            }
            // A printed or exported file is there whole, or not at all.
            const QStringList outputs = CheckOutputsWhole(f);
            const QString how = !ended ? QStringLiteral("did not end within %1 ms").arg(kEndLimitMs)
                                : p.exitStatus() != QProcess::NormalExit
                                    ? QStringLiteral("crashed")
                                    : QStringLiteral("ended in %1 ms, status %2").arg(endMs).arg(p.exitCode());
            outcomes << QStringLiteral("%1 | %2 | %3 | %4 | kept: %5 | temporary files left: %6%7%8")
                            .arg(QFileInfo(state.program).fileName(), QLatin1String(state.what),
                                 QString::fromStdString(endName), how,
                                 kept.isEmpty() ? QStringLiteral("nothing") : kept.join(QStringLiteral(", ")))
                            .arg(left.size())
                            .arg(savedHow.isEmpty() ? QString() : QStringLiteral(" | saved file: ") + savedHow,
                                 outputs.isEmpty() ? QString() : QStringLiteral(" | written: ") + outputs.join(QStringLiteral(", ")));
            if (kept.isEmpty())
                continue;

            // The next start names every copy, and keeps each while nobody
            // answers.
            QStringList copies;
            for (const QString& k : kept)
                copies << recovery + "/" + k;
            const NextStart next = StartUntilTheCopiesAreNamed(state.program, f.home, f.site, copies);
            ASSERT_TRUE(next.started);
            EXPECT_TRUE(next.ended);
            for (const QString& copy : copies) {
                EXPECT_TRUE(next.errors.contains(QFile::encodeName(copy))) << next.errors.toStdString();
                EXPECT_TRUE(QFileInfo::exists(copy));
            }
        }
    }
}

// The folders of an end table: the user's home, the folder of the data
// file, and the programs' temporary folder.
EndTableFolders MakeEndTableFolders(const QTemporaryDir& root)
{
    EndTableFolders f;
    f.home = root.filePath("home");
    f.site = root.filePath("site");
    f.tmp = root.filePath("home/tmp");
    f.system = f.home + "/Documents/Corvane 7/System";
    QDir().mkpath(f.site);
    QDir().mkpath(f.tmp);
    return f;
}

bool EndTableToolsPresent()
{
    return QFile::exists(QStringLiteral("/usr/bin/xdotool")) && QFile::exists(QStringLiteral("/usr/bin/Xvfb")) &&
           QFile::exists(QStringLiteral("/usr/bin/xprop")) && QFile::exists(QStringLiteral("/usr/bin/xwininfo"));
}

void PrintOutcomes(const QStringList& outcomes)
{
    std::cout << "state x end outcomes:\n";
    for (const QString& o : outcomes)
        std::cout << "  " << o.toStdString() << "\n";
}

// The typing that modifies each program's document: the current cell of
// the data editor, or the current layer's name.
const QStringList kTypeIntoCell{"focus", "key F2", "type KeptData", "key Return", "focus"};
const QStringList kTypeIntoLayer{"focus", "key F2", "type KeptLayer", "key Return", "focus"};
// The data file compiled from the data editor (Log > Compile, OK), its log
// shown in the viewer once the compile's window has gone.
const QStringList kCompileAndShow{"key alt+l c", "window Top - Bottom", "key Return", "window Corscope",
                                  "without Processing", "wait 1000"};

} // namespace

// Each program holding a modified document, alone or with a dialog of each
// kind opened from its menus by keys (a setup dialog, a file dialog, a
// print dialog, a message box, a wizard, the library dialog with a raster
// symbol renamed), and then SIGTERM, SIGINT, SIGHUP or the display lost:
// the program ends within the limit without a crash, leaves no temporary
// file and the user's file as it was, keeps each modified document as a
// recovery copy in the user's folder for the program, and the next start
// names every copy. All input is real key and mouse events on a display of
// the test's own. The log program here, the page program below.
TEST(ProgramRun, EveryEndKeepsTheModifiedDocumentWhateverDialogIsOpen)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());

    const std::vector<EndState> states = {
        {"Tools > Keyword Editor closed", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key alt+t Return", "dialog Keyword/Attribute Editor", "key Escape", "gone"}},
        {"Tools > Keyword Editor open", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key alt+t Return", "dialog Keyword/Attribute Editor"}},
        {"File > Open (file dialog)", kProgram, {data}, "KeptData", kTypeIntoCell + QStringList{"key alt+f o", "dialog"}},
        {"File > Setup (setup dialog)", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key alt+f t", "window Page Setup"}},
        {"File > Print (print dialog)", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key ctrl+p", "window Print"}},
        {"File > Import > LAS (wizard)", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key alt+f i l", "window LAS Import"}},
        {"File > New > Data Editor (message box)", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key alt+f n Return", "dialog"}},
        // The library dialog's page of raster symbols: the first symbol
        // renamed by the Rename button and typing.
        {"Tools > SymbolEditor, a raster symbol renamed", kProgram, {}, "KeptRaster",
         {"focus", "key alt+t Down Down Return", "window Select Symbol", "key ctrl+Tab", "click 43 67", "click 552 103",
          "type KeptRaster", "key Return"}},
    };
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes);
    PrintOutcomes(outcomes);
}

// The table above for the page program, its page holding a renamed layer.
TEST(ProgramRun, EveryEndKeepsTheModifiedPageWhateverDialogIsOpen)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());

    const std::vector<EndState> states = {
        {"Help > About closed", kPageProgram, {}, "KeptLayer",
         kTypeIntoLayer + QStringList{"key alt+h a", "dialog", "key Escape", "gone"}},
        {"Help > About open", kPageProgram, {}, "KeptLayer", kTypeIntoLayer + QStringList{"key alt+h a", "dialog"}},
        {"File > Configuration (setup dialog)", kPageProgram, {}, "KeptLayer",
         kTypeIntoLayer + QStringList{"key alt+f c", "dialog"}},
        {"File > Open (file dialog)", kPageProgram, {}, "KeptLayer", kTypeIntoLayer + QStringList{"key alt+f o", "dialog"}},
        {"File > Page Setup", kPageProgram, {}, "KeptLayer", kTypeIntoLayer + QStringList{"key alt+f u", "dialog"}},
        {"File > Print (print dialog)", kPageProgram, {}, "KeptLayer",
         kTypeIntoLayer + QStringList{"key alt+f p", "window Print"}},
        {"File > New (message box)", kPageProgram, {}, "KeptLayer", kTypeIntoLayer + QStringList{"key alt+f n", "dialog"}},
        {"File > Export > PNG (export options)", kPageProgram, {}, "KeptLayer",
         kTypeIntoLayer + QStringList{"key alt+f e n", "dialog"}},
    };
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes);
    PrintOutcomes(outcomes);
}

// A cell of the data editor or a layer's name being typed, its editor still
// open (nothing confirms it), and then SIGTERM, SIGINT, SIGHUP or the
// display lost: the recovery copy holds what the editor holds, in both
// programs. The editor's own popup (the Menu key), shown and closed again,
// is the sign that the program has taken the keys typed before it; it
// leaves the editor open.
TEST(ProgramRun, EveryEndKeepsWhatAnOpenEditorHolds)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    const QStringList keysTaken{"mark", "key Menu", "new", "key Escape", "gone"};
    const std::vector<EndState> states = {
        {"a data cell being typed", kProgram, {data}, "KeptData",
         QStringList{"focus", "key F2", "type KeptData"} + keysTaken},
        {"a layer's name being typed", kPageProgram, {}, "KeptLayer",
         QStringList{"focus", "key F2", "type KeptLayer"} + keysTaken},
        // The cell left open while another window holding a document of
        // its own takes the keys: the keyword editor, opened by the menu's
        // keys over the open cell.
        {"a data cell being typed, the keyword editor open", kProgram, {data}, "KeptData",
         QStringList{"focus", "key F2", "type KeptData"} + keysTaken +
             QStringList{"key alt+t Return", "dialog Keyword/Attribute Editor"}},
        // ... and Log > Batch Compile with its Batch Editor (the tool bar's
        // Add, where the pointer's table finds it) open over the open cell.
        {"a data cell being typed, the batch editor open", kProgram, {data}, "KeptData",
         QStringList{"focus", "key F2", "type KeptData"} + keysTaken +
             QStringList{"raise", "mark", "key alt+l", "menu", "mark", "menukey b", "new Batch Compile", "raise", "mark",
                         "click 127 25", "new Batch Editor"}},
    };
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes);
    PrintOutcomes(outcomes);
}

// The viewer's File > Export menu chooses each of its items by the key its
// label marks, in the started program: P&NG opens the export's file dialog
// and To &Pagenfold its submenu (the two once shared P, which then only
// moved between them). Each state then ends as the tables above require.
TEST(ProgramRun, TheViewersExportMenuChoosesEachItemByItsKey)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    const QStringList toExport = kTypeIntoCell + kCompileAndShow +
                                 QStringList{"raise", "mark", "key alt+f", "menu", "mark", "menukey e", "mark"};
    const std::vector<EndState> states = {
        {"the viewer's Export > PNG by its key", kProgram, {data}, "KeptData", toExport + QStringList{"key n", "dialog"}},
        {"the viewer's Export > To Pagenfold by its key", kProgram, {data}, "KeptData", toExport + QStringList{"key p", "menu"}},
    };
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes, {SIGTERM, SIGTERM});
    PrintOutcomes(outcomes);
}

// The data editor's File menu chooses Print and Setup each by the key its
// label marks, in the started program: &Print prints (its dialog asks) and
// Se&tup opens the page setup (the two once shared P, which then only
// moved between them). Each state then ends as the tables above require.
TEST(ProgramRun, TheDataEditorsFileMenuChoosesPrintAndSetupByTheirKeys)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    const QStringList fileMenu = kTypeIntoCell + QStringList{"raise", "mark", "key alt+f", "menu", "mark"};
    const std::vector<EndState> states = {
        {"the data editor's File > Setup by its key", kProgram, {data}, "KeptData",
         fileMenu + QStringList{"key t", "dialog Page Setup"}},
        {"the data editor's File > Print by its key", kProgram, {data}, "KeptData", fileMenu + QStringList{"key p", "dialog"}},
    };
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes, {SIGTERM, SIGTERM});
    PrintOutcomes(outcomes);
}

// The end tables' "dialog" step waits for the dialog itself, not for any
// window that comes: in the page program, its File menu opened by the keys
// is no dialog (the step gives up after its limit), the file dialog the
// menu's Open then opens is one, and a window named by its title is taken
// though it is no dialog.
TEST(ProgramRun, TheEndTablesDialogStepTakesADialogOrTheWindowItNames)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    OwnDisplay display;
    QProcess p;
    ASSERT_TRUE(StartOnOwnDisplay(p, display, kPageProgram, {}, f.home, f.site, f.tmp));
    QByteArray main;
    ASSERT_TRUE(WaitForWindows(p, display.name, 120000, [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
        for (const auto& w : windows)
            if (w.second.startsWith("Pagenfold14"))
                main = w.first;
        return !main.isEmpty();
    }));
    // One after the other, each from where the one before left the program.
    const struct {
        QStringList steps;
        QString failed; // the step that does not come about; empty: all do
    } cases[] = {
        {{"focus", "mark", "key alt+f", "new", "dialog"}, "dialog"},
        {{"key o", "dialog"}, ""},
        {{"dialog", "raise", "key Escape", "gone", "focus", "mark", "key alt+f", "new", "dialog Pagenfold14"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.join(" ; ").toStdString());
        EndState state{"", kPageProgram, {}, "", c.steps};
        QString failed;
        const bool done = RunSteps(p, display.name, main, state, f, failed);
        EXPECT_EQ(done, c.failed.isEmpty());
        EXPECT_EQ(failed, c.failed);
    }
    SignalProgram(p, SIGTERM);
    if (!p.waitForFinished(kEndLimitMs)) {
        p.kill();
        p.waitForFinished(10000);
    }
}

// Each program holding a modified document while a long job runs or the
// mouse button is held, and then SIGTERM, SIGINT, SIGHUP or the display
// lost, as in the table above: a compile of a large data file (its
// progress window shown and its compile file growing), its log shown and
// not saved (kept as well, with no work file left), a batch run printing a
// log of hundreds of pages to a PDF file (the PDF file growing; nothing
// modified, so nothing kept),
// a drag across the data editor's cells and a drag across the page, the
// button held. A printed file is there whole or not at all.
TEST(ProgramRun, EveryEndKeepsTheModifiedDocumentWhateverJobRuns)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    // The sample with its depth range and its first curve drawn out to
    // 20 km: a compile of it lasts several seconds.
    QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    const qsizetype curve = dataBytes.indexOf("CURVE:\tGAMMA\r\n");
    const qsizetype curveEnd = dataBytes.indexOf("\r\nEND-DATA:", curve);
    ASSERT_TRUE(curve > 0 && curveEnd > curve);
    QByteArray points;
    for (int k = 0; k < 80000; ++k)
        points += "\r\n" + QByteArray::number(-100.25 - k * 0.25, 'f', 2) + "\t" +
                  QByteArray::number(40 + (k * 7919) % 13, 'f', 2);
    dataBytes.insert(curveEnd, points);
    ASSERT_TRUE(dataBytes.contains("SETUP:\t0\t-100\t"));
    dataBytes.replace("SETUP:\t0\t-100\t", "SETUP:\t0\t-20100\t");
    const QString job = f.site + "/Job.txt";
    testsupport::WriteBytes(job, "DATAFILE=Well-A.dat\r\nTOP=0\r\nBOTTOM=-20000\r\nSCALE=3\r\nPRINT\r\n");

    const std::vector<EndState> states = {
        {"a compile running", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key alt+l c", "window Top - Bottom", "key Return", "window Processing",
                                     "writing ~Qn*.TMP"}},
        {"a compiled log shown and not saved", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"key alt+l c", "window Top - Bottom", "key Return", "window Corscope"}},
        {"a batch run printing", kProgram, {"BATCH=" + job}, "", {"file ~Qn*.TMP", "writing .Well-A.pdf.~*"}, false, 1},
        {"a drag across the cells", kProgram, {data}, "KeptData",
         kTypeIntoCell + QStringList{"press 520 109", "move 60 0", "move 60 0"}},
        {"a drag across the page", kPageProgram, {}, "KeptLayer",
         kTypeIntoLayer + QStringList{"press 400 250", "move 30 20", "move 30 20"}},
    };
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes);
    PrintOutcomes(outcomes);
}

namespace {

void Put32(QByteArray& b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// An uncompressed 24-bit bitmap of `side` x `side` black pixels, made
// without writing the pixels (the file system keeps them as a hole).
bool MakeLargeBitmap(const QString& file, int side)
{
    const qint64 stride = (qint64(side) * 24 + 31) / 32 * 4;
    QByteArray b("BM");
    Put32(b, 54 + stride * side);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, side);
    Put32(b, side);
    b.append(char(1)).append(char(0)).append(char(24)).append(char(0));
    for (qint64 v : {qint64(0), stride * side, qint64(3780), qint64(3780), qint64(0), qint64(0)})
        Put32(b, v);
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size() && f.resize(54 + stride * side);
}

} // namespace

namespace {

// How many presses of Tab bring the keyboard's focus from where the dialog
// `d`, just opened in this process, puts it to `target` (or a widget inside
// it, as a spin box's own editor): -1, with the reason in `reason`, when the
// dialog takes no keys or Tab does not reach it (at most 80 presses).
int TabsFromOpeningFocus(QWidget* d, QWidget* target, QString& reason)
{
    d->activateWindow();
    if (!QTest::qWaitForWindowActive(d, 5000)) {
        reason = QStringLiteral("the dialog did not take the keys");
        return -1;
    }
    for (int k = 0; k <= 80; ++k) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == target || target->isAncestorOf(focus)))
            return k;
        if (!focus || focus->window() != d)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    reason = QStringLiteral("Tab does not bring the focus to it");
    return -1;
}

// Opens one of the programs' dialogs in this process with `open`, the
// handler given to test::WhenModalOpens doing its work; a dialog that never
// closes is closed after a limit of its own.
void OpenInProcess(const std::function<void()>& open)
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
    limit.start(20000);
    open();
    test::DropPendingModalActions();
}

// How many presses of Tab bring the focus of one of the page program's
// dialogs of its File menu (the export options, Page Setup, the program
// files), opened in this process by the program's own function and
// cancelled, from where it opens it to its button `button`; -1, with the
// reason, for another dialog or a button Tab does not reach.
int TabsToPageDialogButton(const QString& dialog, const QString& button, QString& reason)
{
    QString file = QDir::tempPath();
    int pixelFormat = 6, imageFormat = 5, compression = 0, resolution = 96, quality = 80;
    bool progressive = false, transparent = false;
    plat::COLORREF color = 0;
    int xRes = 300, yRes = 300, horzOffset = 0, vertOffset = 0, pageWidth = 2550, pageHeight = 3300,
        printWidth = 2400, printHeight = 3150, units = 0;
    std::function<void()> open;
    if (dialog.endsWith(QLatin1String("\"Page Setup\"")))
        open = [&] {
            qw::EditPageSetup(xRes, yRes, horzOffset, vertOffset, pageWidth, pageHeight, printWidth, printHeight, units);
        };
    else if (dialog.endsWith(QLatin1String("\"Terravex/Corvane Program Files\"")))
        open = [] { qw::EditProgramFiles(); };
    else if (dialog.endsWith(QLatin1String("\"Export Bitmap Options\"")))
        open = [&] { qw::ExportBitmapOptions(file, pixelFormat, resolution); };
    else if (dialog.endsWith(QLatin1String("\"Export JPEG Options\"")))
        open = [&] { qw::ExportJpegOptions(file, imageFormat, resolution, quality); };
    else if (dialog.endsWith(QLatin1String("\"Export PNG Options\"")))
        open = [&] { qw::ExportPngOptions(file, compression, progressive, transparent, color, resolution); };
    if (!open) {
        reason = QStringLiteral("only the page program's dialogs of its File menu are opened in this process (its "
                                "page window and its objects are not)");
        return -1;
    }
    int tabs = -1;
    reason = QStringLiteral("the dialog did not open");
    test::WhenModalOpens<QDialog>([&](QDialog* d) {
        QAbstractButton* target = nullptr;
        for (const test::NamedButton& b : test::DialogButtons(d))
            if (b.name == button)
                target = b.button;
        if (!target)
            reason = QStringLiteral("the dialog has no button \"%1\"").arg(button);
        else
            tabs = TabsFromOpeningFocus(d, target, reason);
        d->reject();
    });
    OpenInProcess(open);
    return tabs;
}

// The keys that bring the focus of the page program's PNG export options,
// from its file name where the dialog opens it, to the field labelled
// `label`: Tab as often as the program's own dialog, opened in this process
// and cancelled, takes. Empty, with the reason, when the dialog opens its
// focus elsewhere or Tab does not reach the field.
QString KeysToPngOptionsField(const QString& label, QString& reason)
{
    int tabs = -1;
    reason = QStringLiteral("the dialog did not open");
    bool opened = false;
    test::WhenModalOpens<QDialog>([&](QDialog* d) {
        opened = true;
        QWidget* field = nullptr;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == label)
                field = l->buddy();
        QWidget* opening = nullptr;
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
            if (e->accessibleName() == QLatin1String("File Name"))
                opening = e;
        if (!field || !opening) {
            reason = QStringLiteral("the dialog has no file name or no field \"%1\"").arg(label);
        } else if (TabsFromOpeningFocus(d, opening, reason) != 0) {
            reason = QStringLiteral("the dialog does not open with the focus in its file name");
        } else {
            tabs = TabsFromOpeningFocus(d, field, reason);
        }
        d->reject();
    });
    QString file = QDir::tempPath();
    int compression = 0, resolution = 96;
    bool progressive = false, transparent = false;
    plat::COLORREF color = 0;
    OpenInProcess([&] { qw::ExportPngOptions(file, compression, progressive, transparent, color, resolution); });
    if (!opened || tabs < 0)
        return {};
    return QStringList(tabs, QStringLiteral("Tab")).join(QLatin1Char(' '));
}

} // namespace

// Each program holding a modified document while a long job writes the
// user's files, and then SIGTERM, SIGINT, SIGHUP or the display lost, as in
// the tables above: the log's viewer exporting every page of a long log as
// pictures (an HTML table) and printing it to a PDF file; the page program,
// on a page that embeds a large picture, exporting it as a PNG picture and
// printing it to a PDF file (each seen under way by the page window's
// title). Each written file is there whole or not at all, and the work is
// kept as a recovery copy.
TEST(ProgramRun, EveryEndKeepsTheWorkWhateverOutputIsBeingWritten)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    // The sample's depths drawn out to 20 km: its log has about fifty pages.
    QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_TRUE(dataBytes.contains("SETUP:\t0\t-100\t"));
    dataBytes.replace("SETUP:\t0\t-100\t", "SETUP:\t0\t-20000\t");
    // A page that embeds a picture of 150 MB, made by the page tool.
    const QString picture = f.site + "/Large.bmp";
    ASSERT_TRUE(MakeLargeBitmap(picture, 7168));
    const QString page = f.site + "/Large.qw6";
    const test::ToolRun made = test::RunTool(QStringLiteral("pagenfold_doc"), {"--place", picture, "--save", page},
                                             test::ToolEnvironment(f.tmp + "/doc-home"), 300000);
    QDir(f.tmp + "/doc-home").removeRecursively();
    ASSERT_TRUE(made.finished && made.exitCode == 0) << made.errors.toStdString();
    const QByteArray pageBytes = ReadBytes(page);
    ASSERT_GT(pageBytes.size(), 100 << 20);

    // The log compiled and shown, the viewer's File menu open.
    const QStringList compiled = kTypeIntoCell + kCompileAndShow + QStringList{"raise", "key alt+f"};
    // The page program shows its window before it has read the page of the
    // large picture, and takes the keys typed meanwhile only once it has: its
    // File menu showing is the sign that it has read the page and taken the
    // layer's new name typed before. The menu's keys go on from there.
    const QStringList pageFileMenu{"mark", "key alt+f", "new"};
    // The PNG options open with the focus in the file name; the keys to the
    // resolution are those the program's own dialog takes (the "..." button
    // lies between, and a Return there opens Save As instead of exporting).
    QString why;
    const QString toResolution = KeysToPngOptionsField(QStringLiteral("Resolution (dpi)"), why);
    ASSERT_FALSE(toResolution.isEmpty()) << "the PNG options' resolution is not reached by keys: " << why.toStdString();
    const std::vector<EndState> states = {
        {"the viewer exporting every page as pictures", kProgram, {data}, "KeptData",
         compiled + QStringList{"key e h", "window JPEG Options", "key ctrl+a", "type " + f.site + "/Pictures.html", "key Return",
                                "window Processing", "writing *Pictures*"}},
        {"the viewer printing to a PDF file", kProgram, {data}, "KeptData",
         compiled + QStringList{"key p", "window Print", "key Return", "window Processing", "writing .*.pdf.~*"}},
        // The export writes its picture in one go at its end: it is seen
        // under way by the window's title naming it.
        {"the page program exporting a PNG picture", kPageProgram, {page}, "KeptLayer",
         kTypeIntoLayer + pageFileMenu +
             QStringList{"key e n", "window Export PNG Options", "raise", "type " + f.site + "/Large.png",
                         "key " + toResolution + " ctrl+a", "type 600", "key Return", "title - Exporting"}},
        // The print hands the picture over a few rows at a time and asks
        // between them whether to stop: a signal or the display lost (which
        // the print, coming back to no event, learns there) ends it there.
        // Its hidden PDF file beside the page takes the strips deflated, a
        // few kB each, through a buffer of 16 kB: it stays empty for tens of
        // seconds and then grows in rare steps, so the print too is seen
        // under way by the window's title naming it.
        {"the page program printing a PDF file", kPageProgram, {page}, "KeptLayer",
         kTypeIntoLayer + pageFileMenu +
             QStringList{"key p", "window Print", "raise", "key Return", "title - Printing"}},
    };
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}, {page, pageBytes}}, outcomes);
    // Saving this page (opened by File > Open, then File > Save) is not yet
    // a state.
    PrintOutcomes(outcomes);
}

// The page program saving a page that embeds a picture of 150 MB over its
// own file (File > Save As, the name typed), and SIGTERM, SIGINT, SIGHUP or
// the display lost while the writer's file beside it grows: the program
// ends within the limit without a crash, leaves no temporary file, the
// page's file is the old one or the new one whole, and the work is in the
// saved file or in a recovery copy that the next start names.
TEST(ProgramRun, EveryEndKeepsTheWorkWhileAPageOfALargePictureIsSaved)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString picture = f.site + "/Large.bmp";
    ASSERT_TRUE(MakeLargeBitmap(picture, 7168));
    const QString page = f.site + "/Large.qw6";
    const test::ToolRun made = test::RunTool(QStringLiteral("pagenfold_doc"), {"--place", picture, "--save", page},
                                             test::ToolEnvironment(f.tmp + "/doc-home"), 300000);
    QDir(f.tmp + "/doc-home").removeRecursively();
    ASSERT_TRUE(made.finished && made.exitCode == 0) << made.errors.toStdString();
    const QByteArray pageBytes = ReadBytes(page);
    ASSERT_GT(pageBytes.size(), 100 << 20);

    // The window shows before the program has read the page of the large
    // picture: its File menu showing, and gone again, is the sign that it
    // has, and that it takes the keys from there. The layer is renamed
    // then; the menu showing again is the sign that the name's keys are
    // taken. "a" steps to Save As past Append; the question whether to
    // replace the file is answered Yes. The save is under way while the
    // window's title names it (the writer's file beside the page is there
    // only while the page's bytes are written, at the save's end).
    const QStringList pageRead{"focus", "mark", "key alt+f", "new", "key Escape Escape", "gone"};
    EndState saving{"the page program saving a page of a large picture", kPageProgram, {page}, "KeptLayer",
                    pageRead + kTypeIntoLayer +
                        QStringList{"mark", "key alt+f", "new", "key a a Return", "window Save As", "raise",
                                    "key ctrl+a", "type " + page, "mark", "key Return", "new", "raise", "key alt+y",
                                    "title - Saving"}};
    saving.saves = page;
    QStringList outcomes;
    RunEndTable({saving}, f, {{page, pageBytes}}, outcomes);
    PrintOutcomes(outcomes);
}

namespace {

// The key of each menu item, read from the program's sources: the text of
// every literal that marks one key, a letter or a digit, with '&' (read as
// every check reads the mark, support/KeyMarks.h), by its plain title (as
// the command inventory names it). A title marked with two different keys
// has none here, unless the labels of buttons (a literal on a line that
// names a button) give all but one of them: a menu item and a dialog's
// button of one title may mark different keys.
QMap<QString, QChar> MenuKeys(const QStringList& folders)
{
    QMap<QString, QSet<QChar>> found;
    QMap<QString, QSet<QChar>> onButtons;
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    static const QRegularExpression button(QStringLiteral("button"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& folder : folders) {
        QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString text = QString::fromUtf8(ReadBytes(it.next()));
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                for (auto m = literal.globalMatch(line); m.hasNext();) {
                    const QString t = m.next().captured(1);
                    const QList<QChar> marks = test::KeyMarks(t);
                    if (marks.size() != 1 || !marks.first().isLetterOrNumber())
                        continue;
                    QString plain = test::UnmarkedLabel(t);
                    while (plain.endsWith(QLatin1Char('.')))
                        plain.chop(1);
                    (line.contains(button) ? onButtons : found)[plain.trimmed()] << marks.first().toLower();
                }
            }
        }
    }
    for (auto i = onButtons.cbegin(); i != onButtons.cend(); ++i)
        if (!found.contains(i.key()))
            found.insert(i.key(), i.value());
    QMap<QString, QChar> keys;
    for (auto i = found.cbegin(); i != found.cend(); ++i)
        if (i.value().size() == 1)
            keys.insert(i.key(), *i.value().cbegin());
    return keys;
}

// The lines of a kept command inventory with the keys of their menus'
// items: the items of each menu in their order ("<window> | <path to the
// menu>"), and each item's key read from the program's sources.
struct InventoryMenus {
    InventoryMenus(const QString& inventory, const QStringList& sourceFolders) : keys(MenuKeys(sourceFolders))
    {
        for (const QByteArray& l : ReadBytes(inventory).split('\n'))
            if (!l.trimmed().isEmpty())
                lines << QString::fromUtf8(l.trimmed());
        for (const QString& l : std::as_const(lines)) {
            const QStringList parts = l.split(QStringLiteral(" | "));
            if (parts.size() < 3)
                continue;
            const QStringList path = parts[1].split(QStringLiteral(" > "));
            for (int i = 0; i < path.size(); ++i) {
                QStringList& items = menus[parts[0] + " | " + QStringList(path.mid(0, i)).join(" > ")];
                if (!items.contains(path[i]))
                    items << path[i];
            }
        }
    }
    // The key that chooses the item path[i] once its menu (path[0 .. i-1])
    // is open; none, with the reason, when it has no key of its own or
    // another item of its menu shares it (the key then steps through them).
    QChar uniqueKey(const QString& window, const QStringList& path, int i, QString& reason) const
    {
        if (!keys.contains(path[i])) {
            reason = QStringLiteral("\"%1\" has no key of its own").arg(path[i]);
            return {};
        }
        const QChar key = keys.value(path[i]);
        if (i == 0)
            return key;
        const QStringList items = menus.value(window + " | " + QStringList(path.mid(0, i)).join(" > "));
        int same = 0;
        for (const QString& item : items)
            if (keys.value(item) == key)
                ++same;
        if (same != 1) {
            reason = QStringLiteral("\"%1\" shares its key with another item of its menu").arg(path[i]);
            return {};
        }
        return key;
    }
    QMap<QString, QChar> keys;
    QStringList lines;
    QMap<QString, QStringList> menus;
};

// A modal dialog of the kept command inventory as a state of the end
// table, or the reason it is none.
struct InventoryDialog {
    QString line;   // the inventory's line
    EndState state; // the steps that open it, when `reason` is empty
    QString reason;
};

// How many presses of Tab bring the keyboard's focus from where a dialog
// opens it to one of its buttons (the button then pressed by Space), found
// in the program's own dialog: -1, with the reason in `reason`, when the
// dialog was not reached or Tab does not reach the button.
using TabsToButton = std::function<int(const QString& top, const QString& path, const QString& dialog,
                                       const QString& button, QString& reason)>;

// The states of a program's kept inventory: every line whose command opens
// a modal dialog (a dialog, a file or print dialog, a message box) is a
// state, its menu command chosen by its keys from the window the line
// names (`starts`: the steps that bring that window up with the program's
// document modified, and what the copy then holds); a line no keys reach
// is kept with its reason. A line of a dialog opened by a button of a
// dialog that a menu command opened ("<window> // <path> // <dialog> |
// button <name>") is a state too when `tabsToButton` says how Tab reaches
// that button: the first dialog opened by its keys, then Tab as often and
// Space.
std::vector<InventoryDialog> DialogStatesOfInventory(const QString& inventory, const QString& program,
                                                     const QStringList& sourceFolders,
                                                     const QMap<QString, EndState>& starts,
                                                     const TabsToButton& tabsToButton = {})
{
    const InventoryMenus inv(inventory, sourceFolders);
    const QStringList& lines = inv.lines;
    // The keys that choose the menu command `route` of the window `window`;
    // empty, with the reason, when none do.
    const auto menuKeys = [&](const QString& window, const QString& route, QString& reason) {
        QStringList typed;
        if (!starts.contains(window)) {
            reason = QStringLiteral("its window (a page of the data editor in front, or a page object chosen) is "
                                    "brought up by the pointer on a place the walk chose, not by keys");
            return typed;
        }
        if (!route.contains(QLatin1String(" > ")) || route.startsWith(QLatin1String("popup ")) ||
            route.startsWith(QLatin1String("tool bar ")) || route.startsWith(QLatin1String("context menu "))) {
            reason = QStringLiteral("reached through a tool bar button, a popup menu or a point of a widget; no "
                                    "keys choose it (the pointer's table takes the tool bars and the popups of a "
                                    "right click)");
            return typed;
        }
        const QStringList path = route.split(QStringLiteral(" > "));
        for (int i = 0; i < path.size(); ++i) {
            const QChar key = inv.uniqueKey(window, path, i, reason);
            if (key.isNull())
                return QStringList();
            typed << (i == 0 ? QStringLiteral("alt+") + key : QString(key));
        }
        return typed;
    };
    static const QRegularExpression modal(QStringLiteral("^(dialog|file dialog|print dialog|message)"));
    std::vector<InventoryDialog> out;
    for (const QString& l : std::as_const(lines)) {
        const QStringList parts = l.split(QStringLiteral(" | "));
        if (parts.size() < 3 || !modal.match(parts.mid(2).join(" | ")).hasMatch())
            continue;
        InventoryDialog d;
        d.line = l;
        const QString window = parts[0];
        const QString route = parts[1];
        const QStringList levels = window.split(QStringLiteral(" // "));
        if (levels.size() == 1) {
            const QStringList typed = menuKeys(window, route, d.reason);
            if (d.reason.isEmpty()) {
                d.state = starts.value(window);
                d.state.program = program;
                d.state.steps += QStringList{"raise", "mark", "key " + typed.join(QLatin1Char(' ')), "new"};
            }
            out.push_back(d);
            continue;
        }
        // A dialog opened from another one.
        if (levels.size() > 3) {
            d.reason = QStringLiteral("opened from a dialog that is itself opened from a dialog; the table opens "
                                      "dialogs one button deep");
        } else if (!route.startsWith(QLatin1String("button ")) || route.contains(QLatin1String(" > "))) {
            d.reason = QStringLiteral("opened from inside another dialog or window by its popup, menu, tool bar, "
                                      "page or a point of a widget, not by one of its buttons");
        } else if (!levels[2].startsWith(QLatin1String("dialog "))) {
            d.reason = QStringLiteral("opened from a window that is no dialog");
        } else if (!tabsToButton) {
            d.reason = QStringLiteral("opened from another dialog's button: a state of the table of dialogs opened "
                                      "from dialogs");
        }
        QStringList typed;
        if (d.reason.isEmpty())
            typed = menuKeys(levels[0], levels[1], d.reason);
        int tabs = -1;
        if (d.reason.isEmpty()) {
            QString why;
            tabs = tabsToButton(levels[0], levels[1], levels[2], route.mid(int(qstrlen("button "))), why);
            if (tabs < 0)
                d.reason = QStringLiteral("its button is not reached by Tab: ") + why;
        }
        if (d.reason.isEmpty()) {
            // Each dialog by its title when the inventory names one (the
            // keys go to it, not to another window that came with it).
            static const QRegularExpression titled(QStringLiteral("\"([^\"]+)\"$"));
            const QRegularExpressionMatch first = titled.match(levels[2]);
            const QRegularExpressionMatch m = titled.match(parts.mid(2).join(" | "));
            d.state = starts.value(levels[0]);
            d.state.program = program;
            d.state.steps += QStringList{"raise", "mark", "key " + typed.join(QLatin1Char(' ')),
                                         first.hasMatch() ? "new " + first.captured(1) : QStringLiteral("new")};
            d.state.steps += QStringList{"raise", "mark", "key " + QStringList(tabs, QStringLiteral("Tab")).join(' ') + " space",
                                         m.hasMatch() ? "new " + m.captured(1) : QStringLiteral("new")};
        }
        out.push_back(d);
    }
    return out;
}

// Where the pointer goes for the step `level` of the menu route `route` of
// the window `window`, found in the program's own window (see
// ProgramRunDialogs::pointerPlace); false, with the reason, when it is not
// found.
using PointerPlace = std::function<bool(const QString& window, const QString& route, int level, QPointF& at,
                                        QString& reason)>;

// The kind of route a state of an end table takes to its dialog.
enum class RouteKind { MenuKeys, ToolBar, Popup, MenuByPointer, DialogButton, PageButton, None };

const char* RouteKindName(RouteKind k)
{
    switch (k) {
    case RouteKind::MenuKeys: return "menu command by its keys";
    case RouteKind::ToolBar: return "tool bar button by a click";
    case RouteKind::Popup: return "popup by a right click, or a dialog's button's menu by a click";
    case RouteKind::MenuByPointer: return "menu item by the pointer";
    case RouteKind::DialogButton: return "a dialog's button";
    case RouteKind::PageButton: return "a button of a dialog's page, the page's tab clicked first";
    case RouteKind::None: break;
    }
    return "not reached";
}

// The step that waits for what the route opens first: the window of the
// title the inventory gives it, else (a message box, a print dialog) a
// window that asks the user.
QString FirstOpenedStep(const QString& opened)
{
    static const QRegularExpression titled(QStringLiteral("^[^\">;]*\"([^\"]+)\""));
    const QRegularExpressionMatch m = titled.match(opened);
    if (!m.hasMatch())
        return QStringLiteral("asking");
    // (A title naming a folder of the walk's is known up to that folder.)
    QString title = m.captured(1);
    title = title.left(title.indexOf(QLatin1Char('<')));
    return QStringLiteral("new ") + title.trimmed();
}

// The states of a program's kept inventory that the pointer reaches: every
// line of a window of `starts` whose command opens a modal dialog (a
// dialog, a file or print dialog, a message box) on a route one of whose
// steps takes the pointer: a tool bar's button (clicked), a popup of a
// widget (opened by a right click on it), a menu a dialog's button shows
// (the button clicked, on a page not in front its tab first), a menu item
// that has no key of its own (clicked; the items before it chosen by their
// keys), or a dialog's button in a dialog two or more levels deep
// (clicked). Each dialog on the way is
// waited for by its title. The places are found by `place` in the
// program's own windows. Each state is kept with the kind of its last
// step in `kinds`; a line of such a route that is not reached is kept with
// its reason. Routes all of whose steps are keys (menu commands, and a
// dialog's button a menu's dialog shows) are left to the tables of keys.
std::vector<InventoryDialog> PointerStatesOfInventory(const QString& inventory, const QString& program,
                                                      const QStringList& sourceFolders,
                                                      const QMap<QString, EndState>& starts,
                                                      const PointerPlace& place, std::vector<RouteKind>& kinds)
{
    const InventoryMenus inv(inventory, sourceFolders);
    static const QRegularExpression modal(QStringLiteral("^(dialog|file dialog|print dialog|message)"));
    // The steps of the route `route` in the window `where` (as the
    // inventory names it: "<top>[ // <path> // <dialog> ...]"), that window
    // in front; its kind, and whether the pointer takes part. Empty, with
    // the reason, when it is not reached.
    const auto routeSteps = [&](const QString& where, const QString& route, RouteKind& kind, bool& pointer,
                                QString& reason) {
        QStringList steps;
        const QStringList path = route.split(QStringLiteral(" > "));
        const bool inDialog = where.contains(QLatin1String(" // "));
        const auto clickAt = [&](int level, const char* verb = "click") {
            pointer = true;
            QPointF at;
            if (!starts.contains(where.section(QStringLiteral(" // "), 0, 0))) {
                reason = QStringLiteral("its window is brought up by the pointer on a place the walk chose");
                return false;
            }
            if (!place(where, route, level, at, reason))
                return false;
            steps << QStringLiteral("%1 %2 %3").arg(QLatin1String(verb)).arg(qRound(at.x())).arg(qRound(at.y()));
            return true;
        };
        // The items of a menu from path[first] on, the menu open. (The
        // designer tab's Options menu shows its settings' items without the
        // keys their titles carry elsewhere: they are clicked.)
        const auto items = [&](int first) {
            for (int i = first; i < path.size() && reason.isEmpty(); ++i) {
                QString why;
                const bool shownWithoutKey = where == QLatin1String("main window, designer tab") && i == 1 &&
                                             path[0] == QLatin1String("Options") &&
                                             path[1].endsWith(QLatin1String(" Settings"));
                const QChar key = shownWithoutKey ? QChar() : inv.uniqueKey(where, path, i, why);
                if (!key.isNull())
                    steps << (i == 0 ? QStringLiteral("key alt+") + key : QStringLiteral("menukey ") + key);
                else if (!clickAt(i))
                    break;
                if (i + 1 < path.size())
                    steps << "menu" << "mark"; // (the menu it opened, the current window)
            }
        };
        if (route.startsWith(QLatin1String("tool bar ")) && path.size() == 2) {
            kind = RouteKind::ToolBar;
            clickAt(1);
        } else if (route.startsWith(QLatin1String("popup of ")) && path.size() >= 2 && !inDialog) {
            kind = RouteKind::Popup;
            // (The page it is shown on in front, then the right click; its
            // first item is checked as that popup shows it.)
            QPointF first;
            if (clickAt(-1) && clickAt(0, "rightclick") && place(where, route, 1, first, reason)) {
                steps << "menu" << "mark";
                items(1);
            }
        } else if ((route.startsWith(QLatin1String("popup ")) || path[0].endsWith(QLatin1String(" button"))) &&
                   path.size() >= 2 && inDialog) {
            kind = RouteKind::Popup; // (shown by a button of the dialog)
            // (A button on a page not in front: that page's tab first.)
            QPointF tab;
            QString inFront;
            if (starts.contains(where.section(QStringLiteral(" // "), 0, 0)) && place(where, route, -1, tab, inFront)) {
                pointer = true;
                steps << QStringLiteral("click %1 %2").arg(qRound(tab.x())).arg(qRound(tab.y()));
            }
            if (clickAt(0)) {
                steps << "menu" << "mark";
                items(1);
            }
        } else if (route.startsWith(QLatin1String("button ")) && path.size() == 1 && inDialog) {
            kind = RouteKind::DialogButton;
            clickAt(0);
        } else if (route.startsWith(QLatin1String("page ")) && path.size() == 2 &&
                   path[1].startsWith(QLatin1String("button ")) && inDialog) {
            kind = RouteKind::PageButton; // (the page's tab clicked, then its button)
            if (clickAt(0))
                clickAt(1);
        } else if (route.startsWith(QLatin1String("popup ")) || route.startsWith(QLatin1String("context menu ")) ||
                   route.startsWith(QLatin1String("double click ")) || route.startsWith(QLatin1String("key ")) ||
                   route.startsWith(QLatin1String("button ")) || route.startsWith(QLatin1String("tool bar ")) ||
                   route.startsWith(QLatin1String("panel ")) || route.startsWith(QLatin1String("page ")) ||
                   path.size() < 2) {
            kind = RouteKind::None;
            pointer = !route.startsWith(QLatin1String("key ")) && !route.startsWith(QLatin1String("button "));
            if (route.startsWith(QLatin1String("popup ")))
                reason = QStringLiteral("a popup menu of the window that no right click on a widget in view "
                                        "shows here (the file tree's needs a file of it chosen; the page "
                                        "program's, an object or a layer under the pointer)");
            else if (route.startsWith(QLatin1String("context menu ")))
                reason = QStringLiteral("a right click at a point of a widget the walk chose (a file of the "
                                        "tree, an entity of the design, a layer of the tree)");
            else if (route.startsWith(QLatin1String("double click ")))
                reason = QStringLiteral("a double click at a point of a widget the walk chose (a cell of a "
                                        "data page, a row of a list, an object of the page)");
            else
                reason = QStringLiteral("a step (\"%1\") the pointer's table does not take: a key on a widget, a "
                                        "panel's point, a page, a button of a page not in front")
                             .arg(path[0].section(QLatin1Char(' '), 0, 0));
        } else {
            kind = RouteKind::MenuKeys;
            items(0);
            if (pointer)
                kind = RouteKind::MenuByPointer;
        }
        if (!reason.isEmpty())
            steps.clear();
        return steps;
    };
    std::vector<InventoryDialog> out;
    for (const QString& l : std::as_const(inv.lines)) {
        const QStringList parts = l.split(QStringLiteral(" | "));
        if (parts.size() < 3 || !modal.match(parts.mid(2).join(" | ")).hasMatch())
            continue;
        const QStringList chain = parts[0].split(QStringLiteral(" // "));
        InventoryDialog d;
        d.line = l;
        RouteKind kind = RouteKind::None;
        bool pointer = false;
        QStringList steps;
        // The dialogs on the way, each opened by its route and waited for
        // by its title, then the line's own route.
        for (int k = 1; k + 1 < chain.size() && d.reason.isEmpty(); k += 2) {
            steps << "raise" << "mark" << routeSteps(QStringList(chain.mid(0, k)).join(" // "), chain[k], kind, pointer, d.reason);
            steps << FirstOpenedStep(chain[k + 1]);
        }
        const bool pointerBefore = pointer;
        // Commands that show another window in the started program than in
        // the walk's process, which the inventory was written in: the step
        // waits for the window the started program shows.
        static const struct {
            const char* part;
            const char* opens;
        } kOpensWhenStarted[] = {
            // The current column of the page, as the started program shows
            // it, is its depths: their statistics show in a window of their
            // own (the walk's column held no values, hence its warning).
            {"| popup of TLogEditFrm > Columns > Statistics |", "new Column Statistics"},
            // The page program lies beside the started program, which hands
            // the page's picture to it; the walk's process has none beside
            // it and says so in a message.
            {"| File > Export > To Pagenfold > ", "new Pagenfold14"},
        };
        if (d.reason.isEmpty()) {
            steps << "raise" << "mark" << routeSteps(parts[0], parts[1], kind, pointer, d.reason);
            QString opened = FirstOpenedStep(parts.mid(2).join(" | "));
            for (const auto& o : kOpensWhenStarted)
                if (l.contains(QLatin1String(o.part)))
                    opened = QLatin1String(o.opens);
            steps << opened;
        }
        // A route of keys alone, a menu's command or a dialog's button by
        // Tab in a dialog a menu's keys opened, is the tables of keys'.
        if (!pointer || (chain.size() == 3 && kind == RouteKind::DialogButton && !pointerBefore))
            continue;
        // Buttons and items greyed out where the table stands in the
        // started program, though not in this process (whose main window
        // holds the new data file it starts with besides the site's): the
        // data editor's Compile All takes two or more open data files, and
        // the program started on one data file has one.
        static const struct {
            const char* part;
            const char* why;
        } kGreyedWhenStarted[] = {
            {"| tool bar DataEditSb > Compile All |", "greyed out in the started program: Compile All takes two or "
                                                      "more open data files, and it is started on one"},
            {"| Log > Compile All |", "greyed out in the started program: Compile All takes two or more open data "
                                      "files, and it is started on one"},
        };
        for (const auto& n : kGreyedWhenStarted)
            if (d.reason.isEmpty() && l.contains(QLatin1String(n.part)))
                d.reason = QLatin1String(n.why);
        if (d.reason.isEmpty()) {
            d.state = starts.value(chain[0]);
            d.state.program = program;
            // The viewer's Page goes to another page: the started program's
            // log of the sample data fits one page at the scale it takes
            // (the Page button greyed out there), so this log is compiled at
            // 5 depth units an inch, three pages (the scale typed in the
            // depth dialog, two Tabs below the top's field).
            if (l.contains(QLatin1String("viewer with a log | tool bar ToolBar > Page |"))) {
                const qsizetype at = d.state.steps.indexOf(QStringLiteral("window Top - Bottom"));
                if (at >= 0)
                    d.state.steps.insert(at + 1, QStringLiteral("key Tab Tab ctrl+a 5"));
            }
            d.state.steps += steps;
        }
        out.push_back(d);
        kinds.push_back(d.reason.isEmpty() ? kind : RouteKind::None);
    }
    return out;
}

// Prints a table's counts: its states by the kind of route and by what
// the route opens, and what is not reached by its reason.
void PrintTableCounts(const char* table, const std::vector<InventoryDialog>& all, const std::vector<RouteKind>& kinds)
{
    QMap<QString, int> byRoute, byOpened, notReached;
    int reached = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const InventoryDialog& d = all[i];
        if (!d.reason.isEmpty()) {
            QString reason = d.reason;
            reason.replace(QRegularExpression(QStringLiteral("\"[^\"]*\"")), QStringLiteral("\"...\""));
            ++notReached[reason];
            continue;
        }
        ++reached;
        ++byRoute[QString::fromLatin1(RouteKindName(i < kinds.size() ? kinds[i] : RouteKind::None))];
        const QString opened = d.line.section(QStringLiteral(" | "), 2);
        static const QRegularExpression kind(QStringLiteral("^(file dialog|print dialog|message|dialog)"));
        ++byOpened[kind.match(opened).captured(1)];
    }
    std::cout << table << ": " << reached << " states reached, " << (all.size() - std::size_t(reached))
              << " not reached\n";
    for (auto i = byRoute.cbegin(); i != byRoute.cend(); ++i)
        std::cout << "  reached, " << i.key().toStdString() << ": " << i.value() << "\n";
    for (auto i = byOpened.cbegin(); i != byOpened.cend(); ++i)
        std::cout << "  reached, opening a " << i.key().toStdString() << ": " << i.value() << "\n";
    for (auto i = notReached.cbegin(); i != notReached.cend(); ++i)
        std::cout << "  not reached (" << i.value() << "): " << i.key().toStdString() << "\n";
}

} // namespace

// Every modal dialog the kept command inventories list (both programs'),
// opened by its menu command's keys from the window the inventory names,
// the program holding a modified document, is a state of the end table;
// what no keys reach is listed with its reason. A run of every state with
// every end takes hours under the sanitizers, so each run of the suite
// takes a sample: every state runs with one end, SIGTERM, SIGINT, SIGHUP or
// the display lost in turn, starting from a turn that changes each day
// (CORVANE_END_TABLE_TURN sets it; the turn taken is printed), and only
// the states of one part in CORVANE_END_TABLE_PARTS (6 unless set; 1 runs
// them all) starting from the turn. The ends' rules are those of the
// tables above.
TEST(ProgramRun, EveryEndKeepsTheWorkWhateverDialogOfTheInventoryIsOpen)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());

    const QMap<QString, EndState> logStarts = {
        {"main window, designer tab", {"", kProgram, {}, "", {"focus"}}},
        {"main window, data editor tab", {"", kProgram, {data}, "KeptData", kTypeIntoCell}},
        {"viewer with a log", {"", kProgram, {data}, "KeptData", kTypeIntoCell + kCompileAndShow}},
    };
    const QMap<QString, EndState> pageStarts = {
        {"page window, a rectangle chosen", {"", kPageProgram, {}, "KeptLayer", kTypeIntoLayer}},
    };
    std::vector<InventoryDialog> all = DialogStatesOfInventory(
        QStringLiteral(CORVANE_SOURCE_DIR "/tests/shell/data/command_inventory.txt"), kProgram,
        {"shell", "designer", "dataeditor", "compiledlog", "compiler", "foundation"}, logStarts);
    for (InventoryDialog& d : DialogStatesOfInventory(
             QStringLiteral(CORVANE_SOURCE_DIR "/tests/pagelayout/data/command_inventory.txt"), kPageProgram,
             {"pagelayout", "plotfile", "foundation"}, pageStarts))
        all.push_back(d);
    // The page program starts here with an empty page, where the walk had
    // a rectangle on the layer: Delete Layer asks only about a layer that
    // holds objects, and deletes an empty one without a question.
    for (InventoryDialog& d : all)
        if (d.reason.isEmpty() && d.line.startsWith(QLatin1String("page window, a rectangle chosen | Edit > Delete Layer |")))
            d.reason = QStringLiteral("its question is asked only about a layer that holds objects, and the page "
                                      "program starts here with an empty page");
    std::vector<EndState> states;
    std::vector<QByteArray> names; // the states' names live as long as the table
    names.reserve(all.size());
    QStringList exceptions;
    for (InventoryDialog& d : all) {
        if (!d.reason.isEmpty()) {
            exceptions << d.line + "  -- " + d.reason;
            continue;
        }
        names.push_back(d.line.toUtf8());
        d.state.what = names.back().constData();
        states.push_back(d.state);
    }
    PrintTableCounts("the table of menu keys", all, std::vector<RouteKind>(all.size(), RouteKind::MenuKeys));
    std::cout << states.size() << " dialog states of the inventories; not reached by keys:\n";
    for (const QString& e : std::as_const(exceptions))
        std::cout << "  " << e.toStdString() << "\n";
    ASSERT_GT(states.size(), 40u) << "the inventories' dialogs are no longer found";

    const int day = int(QDate::currentDate().toJulianDay() % 1000);
    const int turn = qEnvironmentVariableIsSet("CORVANE_END_TABLE_TURN") ? qEnvironmentVariableIntValue("CORVANE_END_TABLE_TURN") : day;
    const int parts = std::max(1, qEnvironmentVariableIsSet("CORVANE_END_TABLE_PARTS")
                                      ? qEnvironmentVariableIntValue("CORVANE_END_TABLE_PARTS")
                                      : 6);
    std::cout << "turn " << turn << ", one part in " << parts << "\n";
    std::vector<EndState> sample;
    std::vector<int> ends;
    constexpr int kEnds[] = {SIGTERM, SIGINT, SIGHUP, 0};
    for (std::size_t i = 0; i < states.size(); ++i)
        if (int((i + std::size_t(turn)) % std::size_t(parts)) == 0) {
            sample.push_back(states[i]);
            ends.push_back(kEnds[(i + std::size_t(turn)) / std::size_t(parts) % 4]);
        }
    QStringList outcomes;
    RunEndTable(sample, f, {{data, dataBytes}}, outcomes, ends);
    PrintOutcomes(outcomes);
}

namespace {

// The log program in this process at a site of its own, with a careful user
// at the window: where the end table looks into the program's dialogs for
// the way the keys take to a button.
class ProgramRunDialogs : public test::ProgramAtASite {
protected:
    std::unique_ptr<test::CarefulUser> user;
    test::ActionWalk walk;
    // The data page whose grid the popup's table right-clicks (a page of
    // curve values: the setup page's grid shows no popup), and the items
    // of the popup shown there: each one's place, none for an item hidden
    // or not enabled on that page.
    const QString kPopupPage = QStringLiteral("GAMMA");
    QMap<QString, QRect> m_popupItems;

    // The program's start-up and its main window at the size and place the
    // started program takes (the window of the settings, not the fixture's
    // 1200 x 900): the places found here are the started program's. In a
    // narrower window the data editor's page tabs take two rows, and its
    // grids lie a row lower.
    void start()
    {
        ASSERT_TRUE(RunStartupRoutine({}));
        RegisterDesignerForms();
        RegisterDataEditorForms();
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->Start();
        window->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(window->size(), QSize(gLogSettings.ProgramWidth, gLogSettings.ProgramHeight))
            << "the window here is not at the size the started program takes";
        user = std::make_unique<test::CarefulUser>();
        const QString temp = dir.path();
        walk.normalise = [temp](QString s) {
            s.replace(temp, QStringLiteral("<folder>"));
            s.replace(UserFolder(), QStringLiteral("<user>"));
            return s;
        };
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        user.reset();
        ProgramAtASite::TearDown();
    }

public:
    // The program in this process is done with (a table starts its own).
    void done()
    {
        test::DropPendingModalActions();
        user.reset();
    }
    // A table of the routes the pointer takes (RunPointerTable), run as each
    // such test runs it: skipped without the tools that drive a display of
    // its own, the program started here to find the places, then the
    // states `take` takes, at least `atLeast` of them.
    void runPointerTable(const std::function<bool(RouteKind, const QString& window)>& take, std::size_t atLeast);

protected:
    // The main window with the tab the inventory's window names in front:
    // the designer's, or the data editor's of the site's data file (opened
    // from the file tree).
    QWidget* bring(const QString& top)
    {
        if (top == QLatin1String("main window, designer tab")) {
            if (window->PageCtrl()->indexOf(gCordraftFrm) < 0)
                window->ShowDesignerTab();
            clickTab(gCordraftFrm);
            return window->PageCtrl()->currentWidget() == gCordraftFrm ? window.get() : nullptr;
        }
        if (top == QLatin1String("main window, data editor tab")) {
            const QString data = site + QStringLiteral("Borehole 1.dat");
            if (editorsOf(data).isEmpty()) {
                window->FolderEdChange();
                if (!window->FileTv()->isVisible())
                    window->FileTree1Click();
                doubleClickFileNode(0, QStringLiteral("Borehole 1.dat"));
                test::RunUntil([&] { return !editorsOf(data).isEmpty() && !QApplication::activeModalWidget(); }, 10000);
            }
            if (editorsOf(data).isEmpty())
                return nullptr;
            clickTab(editorsOf(data).front());
            return window->PageCtrl()->currentWidget() == editorsOf(data).front() ? window.get() : nullptr;
        }
        if (top == QLatin1String("viewer with a log")) {
            // The data file's log, compiled by Log > Compile and OK in the
            // depth dialog, in its viewer.
            if (window->Viewers().isEmpty()) {
                if (!bring(QStringLiteral("main window, data editor tab")))
                    return nullptr;
                test::WhenModalOpens<TDepthDLG>([](TDepthDLG* d) { test::ClickButton(d->OKBtn); });
                if (!test::ClickMenuItem(window.get(), QStringLiteral("Log"), QStringLiteral("Compile1")))
                    return nullptr;
                test::RunUntil([this] { return !window->Viewers().isEmpty() && !QApplication::activeModalWidget(); },
                               20000);
                test::DropPendingModalActions();
            }
            if (window->Viewers().isEmpty())
                return nullptr;
            QWidget* v = window->Viewers().front();
            v->show();
            v->raise();
            v->activateWindow();
            return v;
        }
        return nullptr;
    }
public:
    // The steps that bring the data page `page` of the data editor to the
    // front (a click on its tab) and right-click its grid, the places found
    // here; empty when they are not found.
    QStringList rightClickOnPage(const QString& page)
    {
        QWidget* w = bring(QStringLiteral("main window, data editor tab"));
        if (!w)
            return {};
        for (TPageTabBar* bar : w->findChildren<TPageTabBar*>()) {
            if (!bar->isVisible())
                continue;
            for (int t = 0; t < bar->count(); ++t) {
                if (bar->tabText(t) != page)
                    continue;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
                test::RunUntil([bar, t] { return bar->currentIndex() == t; }, 5000);
                const QPoint tab = bar->mapTo(w, bar->tabRect(t).center());
                for (auto* grid : w->findChildren<QAbstractScrollArea*>()) {
                    if (!grid->isVisible() || grid->contextMenuPolicy() != Qt::CustomContextMenu)
                        continue;
                    QWidget* v = grid->viewport();
                    const QPoint at = v->mapTo(w, QPoint(std::min(60, v->width() / 2), std::min(10, v->height() / 2)));
                    return {QStringLiteral("click %1 %2").arg(tab.x()).arg(tab.y()),
                            QStringLiteral("rightclick %1 %2").arg(at.x()).arg(at.y())};
                }
            }
        }
        return {};
    }
    // The designer's tab in the main window's row of tabs, in pixels of
    // the window (the program started without a document shows a new data
    // file's tab in front); empty when it is not found.
    QString designerTabClick()
    {
        if (!bring(QStringLiteral("main window, designer tab")))
            return {};
        QTabBar* bar = window->PageCtrl()->tabBar();
        const int index = window->PageCtrl()->indexOf(gCordraftFrm);
        if (!bar || index < 0)
            return {};
        const QPoint c = bar->mapTo(window.get(), bar->tabRect(index).center());
        return QStringLiteral("click %1 %2").arg(c.x()).arg(c.y());
    }

protected:
    // Where the pointer goes for the step `level` of the route `route` of
    // the window `top`, found in the program's own window here: a tool
    // bar's button (level 1), in pixels of its window; for a popup of a
    // widget (level 0), a point of the widget that shows it, in pixels of
    // its window; a menu's item (level 1
    // on), in pixels of its menu, shown as the user sees it (its own
    // additions made); a menu bar's title (level 0), in pixels of its
    // window. False, with the reason, when it is not found or not in view.
    bool pointerPlace(const QString& top, const QString& route, int level, QPointF& at, QString& reason)
    {
        const QStringList chain = top.split(QStringLiteral(" // "));
        QWidget* w = bring(chain[0]);
        if (!w) {
            reason = QStringLiteral("its window is not brought up here");
            return false;
        }
        if (chain.size() == 1)
            return placeIn(w, route, level, at, reason);
        // A dialog on the way: reached as the inventory's routes reach it.
        bool found = false;
        reason = QStringLiteral("the dialog on the way did not open here");
        walk.Reach(w, chain.mid(1), [&](QWidget* d) {
            reason.clear();
            found = placeIn(d, route, level, at, reason);
        });
        test::DropPendingModalActions();
        return found;
    }
    bool placeIn(QWidget* w, const QString& route, int level, QPointF& at, QString& reason)
    {
        QWidget* win = w->window();
        const QStringList path = route.split(QStringLiteral(" > "));
        // A dialog's button.
        if (route.startsWith(QLatin1String("button ")) && path.size() == 1) {
            for (const test::NamedButton& b : test::DialogButtons(win))
                if (b.name == route.mid(int(qstrlen("button "))) && b.button && b.button->isVisible()) {
                    at = b.button->mapTo(win, b.button->rect().center());
                    return true;
                }
            reason = QStringLiteral("the dialog has no button \"%1\" in view").arg(route.mid(int(qstrlen("button "))));
            return false;
        }
        // A button of a page of the dialog: the page's tab (level 0), then
        // the button with that page in front (level 1).
        if (route.startsWith(QLatin1String("page ")) && path.size() == 2 && path[1].startsWith(QLatin1String("button "))) {
            const QString page = path[0].mid(int(qstrlen("page ")));
            const QString button = path[1].mid(int(qstrlen("button ")));
            for (QTabBar* bar : win->findChildren<QTabBar*>()) {
                if (!bar->isVisible() || bar->window() != win)
                    continue;
                for (int t = 0; t < bar->count(); ++t) {
                    if (test::PlainMenuTitle(bar->tabText(t)) != page)
                        continue;
                    if (level == 0) {
                        at = bar->mapTo(win, bar->tabRect(t).center());
                        return true;
                    }
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
                    test::RunUntil([bar, t] { return bar->currentIndex() == t; }, 5000);
                    for (const test::NamedButton& b : test::DialogButtons(win))
                        if (b.name == button && b.button && b.button->isVisible()) {
                            at = b.button->mapTo(win, b.button->rect().center());
                            return true;
                        }
                    reason = QStringLiteral("the page %1 has no button \"%2\" in view").arg(page, button);
                    return false;
                }
            }
            reason = QStringLiteral("the dialog has no page %1 in view").arg(page);
            return false;
        }
        // A menu a dialog's button shows: the button ("FileBtn" for the
        // menu "FileMenu") whose click shows it here.
        if (((route.startsWith(QLatin1String("popup ")) && !route.startsWith(QLatin1String("popup of "))) ||
             path[0].endsWith(QLatin1String(" button"))) &&
            win != window.get()) {
            QString name = path[0].mid(int(qstrlen("popup ")));
            QMenu* menu = win->findChild<QMenu*>(name);
            QString buttonName = name;
            buttonName.replace(QLatin1String("Menu"), QLatin1String("Btn"));
            QAbstractButton* b = win->findChild<QPushButton*>(buttonName);
            const bool holdsItsMenu = path[0].endsWith(QLatin1String(" button"));
            if (holdsItsMenu) {
                // A button that holds its menu ("File button").
                name = path[0].chopped(int(qstrlen(" button")));
                b = nullptr;
                menu = nullptr;
                for (QPushButton* pb : win->findChildren<QPushButton*>())
                    if (!b && pb->menu() && pb->isVisible() && test::PlainMenuTitle(pb->text()) == name) {
                        b = pb;
                        menu = pb->menu();
                    }
                for (QToolButton* tb : win->findChildren<QToolButton*>())
                    if (!b && tb->menu() && tb->isVisible() && test::PlainMenuTitle(tb->text()) == name) {
                        b = tb;
                        menu = tb->menu();
                    }
            }
            // A button on a page of the dialog not in front (the symbol
            // editor's raster page): that page's tab (level -1), clicked
            // here before the button is looked at.
            QTabWidget* pages = nullptr;
            int page = -1;
            for (QTabWidget* t : win->findChildren<QTabWidget*>())
                for (int i = 0; b && i < t->count(); ++i)
                    if (t->isVisible() && t->widget(i)->isAncestorOf(b) && t->currentIndex() != i) {
                        pages = t;
                        page = i;
                    }
            if (level == -1) {
                if (!pages)
                    return false; // (its page is in front: no tab to click)
                at = pages->tabBar()->mapTo(win, pages->tabBar()->tabRect(page).center());
                return true;
            }
            if (pages) {
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(page).center());
                test::RunUntil([b] { return b->isVisible(); }, 5000);
            }
            if (!menu || !b || !b->isVisible()) {
                reason = QStringLiteral("no button in view shows the menu %1").arg(name);
                return false;
            }
            if (level == 0 && holdsItsMenu) {
                // (Its click shows the menu by the button's own rule.)
                at = b->mapTo(win, b->rect().center());
                return true;
            }
            if (level == 0) {
                QTest::mouseClick(b, Qt::LeftButton);
                const bool shows = test::RunUntil([menu] { return menu->isVisible(); }, 5000);
                menu->hide();
                if (!shows) {
                    reason = QStringLiteral("its button's click does not show the menu %1").arg(name);
                    return false;
                }
                at = b->mapTo(win, b->rect().center());
                return true;
            }
            QMenu* m = menu;
            for (int i = 1; m && i <= level; ++i) {
                QAction* item = nullptr;
                for (QAction* a : m->actions())
                    if (!item && !a->isSeparator() && test::PlainActionText(a) == path[i])
                        item = a;
                if (i == level) {
                    if (!item) {
                        reason = QStringLiteral("\"%1\" is not found in the menu here").arg(path[i]);
                        return false;
                    }
                    m->popup(QPoint(0, 0));
                    test::RunUntil([m] { return m->isVisible(); }, 5000);
                    const QRect g = m->actionGeometry(item);
                    const bool shown = item->isVisible() && g.isValid() && m->rect().contains(g.center());
                    m->hide();
                    if (!shown) {
                        reason = QStringLiteral("\"%1\" is not in view in its menu").arg(path[i]);
                        return false;
                    }
                    at = g.center();
                    return true;
                }
                m = item ? item->menu() : nullptr;
            }
            reason = QStringLiteral("the menu of \"%1\" is not found here").arg(path.value(level));
            return false;
        }
        const test::ActionRoute r = test::ActionWalk::Find(w, route, walk.normalise);
        if (!r.Found() || r.chain.isEmpty() || !r.chain.last()) {
            reason = QStringLiteral("the route is not found in the window here");
            return false;
        }
        // A menu's item as the menu shows it.
        const auto itemIn = [&](QMenu* menu, QAction* item) {
            if (!menu || !item) {
                reason = QStringLiteral("the menu of \"%1\" is not found here").arg(path.value(level));
                return false;
            }
            menu->popup(QPoint(0, 0));
            test::RunUntil([menu] { return menu->isVisible(); }, 5000);
            const QRect g = menu->actionGeometry(item);
            const bool shown = item->isVisible() && menu->actions().contains(item) && g.isValid() &&
                               menu->rect().contains(g.center());
            menu->hide();
            if (!shown) {
                reason = QStringLiteral("\"%1\" is not in view in its menu").arg(path.value(level));
                return false;
            }
            if (!item->isEnabled()) {
                reason = QStringLiteral("\"%1\" is greyed out in its menu where the table stands").arg(path.value(level));
                return false;
            }
            at = g.center();
            return true;
        };
        if (r.where == test::ActionRoute::Where::ToolBar) {
            auto* bar = qobject_cast<QToolBar*>(r.holder.data());
            QWidget* b = bar ? bar->widgetForAction(r.chain.last()) : nullptr;
            if (!b || !b->isVisible() || b->window() != win) {
                reason = QStringLiteral("its button is not in view");
                return false;
            }
            if (!b->isEnabled() || !r.chain.last()->isEnabled()) {
                reason = QStringLiteral("its button is greyed out where the table stands");
                return false;
            }
            at = b->mapTo(win, b->rect().center());
            return true;
        }
        if (r.where == test::ActionRoute::Where::Popup && level == -1) {
            // The data page the popup is shown on: its tab clicked.
            for (TPageTabBar* bar : win->findChildren<TPageTabBar*>()) {
                if (!bar->isVisible())
                    continue;
                for (int t = 0; t < bar->count(); ++t)
                    if (bar->tabText(t) == kPopupPage) {
                        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
                        test::RunUntil([bar, t] { return bar->currentIndex() == t; }, 5000);
                        at = bar->mapTo(win, bar->tabRect(t).center());
                        return bar->currentIndex() == t;
                    }
            }
            reason = QStringLiteral("the data page %1 is not found").arg(kPopupPage);
            return false;
        }
        if (r.where == test::ActionRoute::Where::Popup && level == 1 && m_popupItems.contains(path[1])) {
            // As the popup showed it on a right click.
            const QRect g = m_popupItems.value(path[1]);
            if (!g.isValid()) {
                reason = QStringLiteral("\"%1\" is not shown, or not enabled, in the popup on the page %2")
                             .arg(path[1], kPopupPage);
                return false;
            }
            at = g.center();
            return true;
        }
        if (r.where == test::ActionRoute::Where::Popup) {
            auto* popup = qobject_cast<QMenu*>(r.holder.data());
            if (level == 0) {
                // The widget of the popup's owner that shows it on a right
                // click.
                QWidget* owner = popup ? popup->parentWidget() : nullptr;
                QAbstractScrollArea* grid = nullptr;
                for (QAbstractScrollArea* a : owner ? owner->findChildren<QAbstractScrollArea*>() : QList<QAbstractScrollArea*>())
                    if (!grid && a->isVisible() && a->contextMenuPolicy() == Qt::CustomContextMenu && a->window() == win)
                        grid = a;
                if (!grid) {
                    reason = QStringLiteral("no widget in view shows the popup on a right click");
                    return false;
                }
                // A point near its top left corner: the window's parts
                // above and left of it keep their size whatever size the
                // window has.
                QWidget* v = grid->viewport();
                const QPoint p(std::min(60, v->width() / 2), std::min(30, v->height() / 2));
                at = v->mapTo(win, p);
                // The popup a right click there shows (its items as that
                // page shows them), read while it is open, then closed.
                m_popupItems.clear();
                QTimer read;
                read.setSingleShot(true);
                QObject::connect(&read, &QTimer::timeout, &read, [this] {
                    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    if (!shown)
                        return;
                    for (QAction* a : shown->actions())
                        if (!a->isSeparator())
                            m_popupItems.insert(test::PlainActionText(a), a->isVisible() && a->isEnabled()
                                                                              ? shown->actionGeometry(a)
                                                                              : QRect());
                    shown->hide();
                });
                read.start(200);
                QContextMenuEvent e(QContextMenuEvent::Mouse, p, v->mapToGlobal(p));
                QApplication::sendEvent(v, &e);
                read.stop();
                if (m_popupItems.isEmpty()) {
                    reason = QStringLiteral("a right click on the grid of the page %1 shows no popup").arg(kPopupPage);
                    return false;
                }
                return true;
            }
            QMenu* menu = popup;
            for (int i = 1; menu && i <= level; ++i) {
                QAction* item = nullptr;
                for (QAction* a : menu->actions())
                    if (!item && !a->isSeparator() && test::PlainActionText(a) == path[i])
                        item = a;
                if (i == level)
                    return itemIn(menu, item);
                menu = item ? item->menu() : nullptr;
            }
            reason = QStringLiteral("the popup's menu of \"%1\" is not found here").arg(path.value(level));
            return false;
        }
        if (r.where != test::ActionRoute::Where::MenuBar || level >= r.chain.size() || !r.chain[level]) {
            reason = QStringLiteral("reached neither by a tool bar, a popup nor a menu");
            return false;
        }
        if (level == 0) {
            auto* mw = qobject_cast<QMainWindow*>(win);
            QMenuBar* bar = mw ? mw->menuBar() : win->findChild<QMenuBar*>();
            if (!bar || !bar->actions().contains(r.chain[0].data())) {
                reason = QStringLiteral("its menu bar is not found here");
                return false;
            }
            at = bar->mapTo(win, bar->actionGeometry(r.chain[0]).center());
            return true;
        }
        return itemIn(r.chain[level - 1] ? r.chain[level - 1]->menu() : nullptr, r.chain[level]);
    }
    // Tab pressed in the dialog as it opened, one press at a time, until
    // the button has the focus (at most 80 presses).
    int tabsToButton(const QString& top, const QString& path, const QString& dialog, const QString& button,
                     QString& reason)
    {
        QWidget* w = bring(top);
        if (!w) {
            reason = QStringLiteral("its window is not brought up here");
            return -1;
        }
        int tabs = -1;
        reason = QStringLiteral("the dialog did not open");
        walk.Reach(w, {path, dialog}, [&](QWidget* d) {
            QAbstractButton* target = nullptr;
            for (const test::NamedButton& b : test::DialogButtons(d))
                if (b.name == button)
                    target = b.button;
            if (!target) {
                reason = QStringLiteral("the dialog has no button \"%1\"").arg(button);
                return;
            }
            tabs = TabsFromOpeningFocus(d, target, reason);
        });
        return tabs;
    }
};

} // namespace

// Every dialog the kept inventory lists as opened by a button of a dialog
// that a menu command of the log program opens (a file dialog from a "..."
// beside a field, the entity list's report): the first dialog opened by
// its menu keys, then its button pressed by the keys (Tab as often as the
// program's own dialog takes to bring the focus to it, found in this
// process, then Space), with the program's document modified. Each is a
// state of the end table with one end, SIGTERM, SIGINT, SIGHUP or the
// display lost in turn from a turn that changes each day
// (CORVANE_END_TABLE_TURN sets it); the ends' rules are those of the
// tables above. What is not reached is listed with its reason.
TEST_F(ProgramRunDialogs, EveryEndKeepsTheWorkWhateverDialogADialogOpenedIsOpen)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_NO_FATAL_FAILURE(start());
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    // The data editor's tab and the viewer of its log: in the program
    // started without a data file the designer's menu keys do not bring up
    // the first dialog under the title the inventory gives it (the walk's
    // site differs), and the keys after it would go astray. Not reached
    // here (each listed below with its reason) and taken by the pointer's
    // tables below: routes through popups and tool bars, menu items without
    // a key of their own (the Data menu's New Data Item shares its key
    // with Delete Note), dialogs two or more levels deep (the batch
    // editor, the imports of the symbol and pattern editors, the printable
    // indexes), which this table opens one button deep by keys; double
    // clicks and pages are in neither. Of Pagenfold14's dialogs opened from dialogs, those of
    // its File menu's dialogs are states (below); the object properties'
    // "..." are not: only the File menu's dialogs are opened in this
    // process to count the Tabs.
    const QMap<QString, EndState> logStarts = {
        {"main window, data editor tab", {"", kProgram, {data}, "KeptData", kTypeIntoCell}},
        {"viewer with a log", {"", kProgram, {data}, "KeptData", kTypeIntoCell + kCompileAndShow}},
    };
    std::vector<InventoryDialog> all = DialogStatesOfInventory(
        QStringLiteral(CORVANE_SOURCE_DIR "/tests/shell/data/command_inventory.txt"), kProgram,
        {"shell", "designer", "dataeditor", "compiledlog", "compiler", "foundation"}, logStarts,
        [this](const QString& top, const QString& path, const QString& dialog, const QString& button, QString& reason) {
            return tabsToButton(top, path, dialog, button, reason);
        });
    // The page program's: the buttons of its File menu's dialogs (the Tab
    // counts found in its own dialogs, opened in this process).
    const QMap<QString, EndState> pageStarts = {
        {"page window, a rectangle chosen", {"", kPageProgram, {}, "KeptLayer", kTypeIntoLayer}},
    };
    for (InventoryDialog& d : DialogStatesOfInventory(
             QStringLiteral(CORVANE_SOURCE_DIR "/tests/pagelayout/data/command_inventory.txt"), kPageProgram,
             {"pagelayout", "plotfile", "foundation"}, pageStarts,
             [](const QString&, const QString&, const QString& dialog, const QString& button, QString& reason) {
                 return TabsToPageDialogButton(dialog, button, reason);
             }))
        all.push_back(d);
    std::vector<EndState> states;
    std::vector<QByteArray> names; // the states' names live as long as the table
    names.reserve(all.size());
    QStringList exceptions;
    for (InventoryDialog& d : all) {
        if (!d.line.section(QStringLiteral(" | "), 0, 0).contains(QLatin1String(" // ")))
            continue; // (the menus' own dialogs: the table above)
        if (!d.reason.isEmpty()) {
            exceptions << d.line + "  -- " + d.reason;
            continue;
        }
        // (CORVANE_END_TABLE_ONLY: the states whose lines hold it, to run
        // one again.)
        if (qEnvironmentVariableIsSet("CORVANE_END_TABLE_ONLY") &&
            !d.line.contains(qEnvironmentVariable("CORVANE_END_TABLE_ONLY")))
            continue;
        names.push_back(d.line.toUtf8());
        d.state.what = names.back().constData();
        states.push_back(d.state);
    }
    {
        std::vector<InventoryDialog> fromDialogs;
        for (const InventoryDialog& d : all)
            if (d.line.section(QStringLiteral(" | "), 0, 0).contains(QLatin1String(" // ")))
                fromDialogs.push_back(d);
        PrintTableCounts("the table of dialogs opened from dialogs", fromDialogs,
                         std::vector<RouteKind>(fromDialogs.size(), RouteKind::DialogButton));
    }
    std::cout << states.size() << " states of dialogs opened from dialogs; not reached:\n";
    for (const QString& e : std::as_const(exceptions))
        std::cout << "  " << e.toStdString() << "\n";
    for (const EndState& st : states)
        std::cout << "  state: " << st.what << "\n    steps: " << st.steps.join(" ; ").toStdString() << "\n";
    if (!qEnvironmentVariableIsSet("CORVANE_END_TABLE_ONLY"))
        ASSERT_GE(states.size(), 15u) << "the dialogs' buttons are no longer reached";
    // The program in this process is done with: the table starts its own.
    test::DropPendingModalActions();
    user.reset();

    const int day = int(QDate::currentDate().toJulianDay() % 1000);
    const int turn = qEnvironmentVariableIsSet("CORVANE_END_TABLE_TURN") ? qEnvironmentVariableIntValue("CORVANE_END_TABLE_TURN") : day;
    std::cout << "turn " << turn << "\n";
    std::vector<int> ends;
    constexpr int kEnds[] = {SIGTERM, SIGINT, SIGHUP, 0};
    for (std::size_t i = 0; i < states.size(); ++i)
        ends.push_back(kEnds[(i + std::size_t(turn)) % 4]);
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes, ends);
    PrintOutcomes(outcomes);
}

namespace {

// The table of routes the pointer takes (PointerStatesOfInventory): the
// log program's tool bar buttons, its data editor's popup, and menu items
// without a key of their own, the places found in this process, each state
// with one end, SIGTERM, SIGINT, SIGHUP or the display lost in turn from a
// turn that changes each day (CORVANE_END_TABLE_TURN sets it). The states
// that `take` takes (by their kind and window) are run; the counts printed
// are the whole table's.
// The page program's routes of this kind are listed as not reached: its
// page window is not opened in this process, where the places are found.
void RunPointerTable(ProgramRunDialogs* self, const std::function<bool(RouteKind, const QString& window)>& take,
                     std::size_t atLeast, const PointerPlace& place)
{
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString data = f.site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    // The designer's tab brought to the front by a click on it (the
    // program started without a document shows a new data file in front).
    const QString toDesigner = self->designerTabClick();
    ASSERT_FALSE(toDesigner.isEmpty()) << "the designer's tab is not found";
    const QMap<QString, EndState> logStarts = {
        {"main window, designer tab", {"", kProgram, {}, "", {"focus", toDesigner, "focus"}}},
        {"main window, data editor tab", {"", kProgram, {data}, "KeptData", kTypeIntoCell}},
        {"viewer with a log", {"", kProgram, {data}, "KeptData", kTypeIntoCell + kCompileAndShow}},
    };
    std::vector<RouteKind> kinds;
    std::vector<InventoryDialog> all = PointerStatesOfInventory(
        QStringLiteral(CORVANE_SOURCE_DIR "/tests/shell/data/command_inventory.txt"), kProgram,
        {"shell", "designer", "dataeditor", "compiledlog", "compiler", "foundation"}, logStarts, place, kinds);
    const QMap<QString, EndState> pageStarts = {
        {"page window, a rectangle chosen", {"", kPageProgram, {}, "KeptLayer", kTypeIntoLayer}},
    };
    for (InventoryDialog& d : PointerStatesOfInventory(
             QStringLiteral(CORVANE_SOURCE_DIR "/tests/pagelayout/data/command_inventory.txt"), kPageProgram,
             {"pagelayout", "plotfile", "foundation"}, pageStarts,
             [](const QString&, const QString&, int, QPointF&, QString& reason) {
                 reason = QStringLiteral("the page program's window is not opened in this process, where the "
                                         "pointer's places are found");
                 return false;
             },
             kinds))
        all.push_back(d);
    PrintTableCounts("the pointer's table", all, kinds);
    std::vector<EndState> states;
    std::vector<QByteArray> names; // the states' names live as long as the table
    names.reserve(all.size());
    std::cout << "not reached:\n";
    for (std::size_t i = 0; i < all.size(); ++i) {
        InventoryDialog& d = all[i];
        if (!d.reason.isEmpty()) {
            std::cout << "  " << d.line.toStdString() << "  -- " << d.reason.toStdString() << "\n";
            continue;
        }
        if (!take(kinds[i], d.line.section(QStringLiteral(" | "), 0, 0)))
            continue;
        // (CORVANE_END_TABLE_ONLY: the states whose lines hold it, to run
        // one again.)
        if (qEnvironmentVariableIsSet("CORVANE_END_TABLE_ONLY") &&
            !d.line.contains(qEnvironmentVariable("CORVANE_END_TABLE_ONLY")))
            continue;
        names.push_back(d.line.toUtf8());
        d.state.what = names.back().constData();
        states.push_back(d.state);
    }
    std::cout << states.size() << " states run here:\n";
    for (const EndState& st : states)
        std::cout << "  state: " << st.what << "\n    steps: " << st.steps.join(" ; ").toStdString() << "\n";
    if (!qEnvironmentVariableIsSet("CORVANE_END_TABLE_ONLY"))
        EXPECT_GE(states.size(), atLeast) << "the routes are no longer reached";
    // The program in this process is done with: the table starts its own.
    self->done();

    const int day = int(QDate::currentDate().toJulianDay() % 1000);
    const int turn = qEnvironmentVariableIsSet("CORVANE_END_TABLE_TURN") ? qEnvironmentVariableIntValue("CORVANE_END_TABLE_TURN") : day;
    std::cout << "turn " << turn << "\n";
    std::vector<int> ends;
    constexpr int kEnds[] = {SIGTERM, SIGINT, SIGHUP, 0};
    for (std::size_t i = 0; i < states.size(); ++i)
        ends.push_back(kEnds[(i + std::size_t(turn)) % 4]);
    QStringList outcomes;
    RunEndTable(states, f, {{data, dataBytes}}, outcomes, ends);
    PrintOutcomes(outcomes);
}

} // namespace

void ProgramRunDialogs::runPointerTable(const std::function<bool(RouteKind, const QString& window)>& take,
                                        std::size_t atLeast)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_NO_FATAL_FAILURE(start());
    RunPointerTable(this, take, atLeast,
                    [this](const QString& top, const QString& route, int level, QPointF& at, QString& reason) {
                        return pointerPlace(top, route, level, at, reason);
                    });
}

// What the pointer's tables leave out (each line printed with its reason):
// double clicks, right clicks and keys at a point of a widget the walk
// chose (a cell of a data page, a row of a list, a file of the tree, an
// entity of the design, an object of the page), since the place depends on
// the walk's document; popups no right click on a widget in view shows
// (the file tree's needs a file of it checked, the designer's own File
// and Options popups are the menus' own); a wizard's later pages; a window the walk brought up by the pointer (a
// data page in front, an object of the page chosen); and all of the page
// program's pointer routes, since its window is not opened in this
// process, where the places are found. Items a popup hides or disables on
// the page of curve values it is right-clicked on are not reached either.

// Every dialog a button of a dialog's page opens (the page's tab clicked,
// then the button: the options' "..." beside their files), the program
// holding a modified document where its window allows, is a state of the
// end table; the rules are those of the tables above.
TEST_F(ProgramRunDialogs, EveryEndKeepsTheWorkWhateverDialogAButtonOfADialogsPageOpens)
{
    runPointerTable([](RouteKind k, const QString&) { return k == RouteKind::PageButton; }, 8);
}

// The data editor's window as the inventory names it.
const QString kDataEditorTab = QStringLiteral("main window, data editor tab");

// Every dialog a tool bar's button opens (clicked), the program holding a
// modified document (none in the designer's tab), is a state of the end
// table; the rules are those of the tables above.
TEST_F(ProgramRunDialogs, EveryEndKeepsTheWorkWhateverDialogAToolBarButtonOpens)
{
    runPointerTable([](RouteKind k, const QString&) { return k == RouteKind::ToolBar; }, 10);
}

// Every dialog a menu item without a key of its own opens (chosen by the
// pointer, the items before it by their keys: the designer's Tools >
// Keyword Editor ...), in the designer's tab and the viewer, is a state of the end
// table; the rules are those of the tables above.
TEST_F(ProgramRunDialogs, EveryEndKeepsTheWorkWhateverDialogAMenuItemWithoutAKeyOpens)
{
    runPointerTable(
        [](RouteKind k, const QString& window) { return k == RouteKind::MenuByPointer && window != kDataEditorTab; },
        8);
}

// The same in the data editor's tab, the data file modified: the items
// the table of menu keys finds no key of their own for (File > Save As,
// and New Data Item's Horizontal Line, Scale Table and Symbol). Since each
// item of a menu has a key of its own, the others are chosen by their
// keys in that table.
TEST_F(ProgramRunDialogs, EveryEndKeepsTheWorkWhateverDialogADataEditorMenuItemWithoutAKeyOpens)
{
    runPointerTable(
        [](RouteKind k, const QString& window) { return k == RouteKind::MenuByPointer && window == kDataEditorTab; },
        4);
}

// Every dialog the data editor's popup opens (a right click on its grid,
// the items chosen by their keys, or by the pointer where an item has
// none of its own), the data file modified, is a state of the end table;
// the rules are those of the tables above.
TEST_F(ProgramRunDialogs, EveryEndKeepsTheWorkWhateverDialogThePopupOfARightClickOpens)
{
    runPointerTable([](RouteKind k, const QString&) { return k == RouteKind::Popup; }, 6);
}

namespace {

// Ends the program by SIGTERM within the end's limit; what it said on
// standard error.
QByteArray EndByTerm(QProcess& p)
{
    SignalProgram(p, SIGTERM);
    if (!p.waitForFinished(kEndLimitMs)) {
        p.kill();
        p.waitForFinished(10000);
    }
    return p.readAllStandardError();
}

// The files under `folder`, its subfolders included.
QStringList FilesUnder(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// A document opened with Yes from a recovery copy is unsaved work: its
// window names it as recovered, another end by a signal keeps it again as
// a new copy, File > Save asks for a place outside the recovery folder, and
// once it is saved there the copy is gone, so the next start offers
// nothing. Each kind of document the programs keep (the page, the data
// file, the design, a compiled log not yet saved), by real key and mouse
// events on a display of the test's own.
TEST(ProgramRun, ARecoveredDocumentStaysUnsavedWorkUntilTheUserSavesIt)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    QTemporaryDir root;
    EndTableFolders f = MakeEndTableFolders(root);
    const QString home = f.home;
    const QString site = f.site;
    const QString tmp = f.tmp;
    QDir().mkpath(home + "/Documents");
    const QString data = site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    const QString design = site + "/Deep.ldfx";
    const QByteArray designBytes = ReadBytes(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx"));
    ASSERT_FALSE(designBytes.isEmpty());
    const QString logRecovery = home + "/.local/share/Kelvane/Corvane7/Recovery";
    struct Kind {
        const char* what;
        QString program;
        QStringList arguments; // the first start's
        QString recovery;
        QByteArray title;      // the main window's title starts so
        QByteArray recovered;  // the title of the window holding the work holds it (empty: no title shows it)
        QStringList work;      // the first start's steps that make the work (RunSteps)
        QByteArray typed;      // what the work holds; empty: the work is the first copy, byte for byte
        QStringList save;      // the keys of File > Save in the window holding the work
        QByteArray savedAs;    // the name typed into the save dialog
        QByteArray dialog;     // the save dialog's title starts so (empty: any titled window)
        QByteArray gone = {};  // what the user's file holds and the work no longer does
    };
    const Kind kinds[] = {
        {"page", kPageProgram, {}, home + "/.local/share/Kelvane/Pagenfold14/Recovery", "Pagenfold14",
         "Untitled.qw6 (recovered)", kTypeIntoLayer, "KeptLayer", {"ctrl+s"}, "KeptLayerSaved", ""},
        {"data file", kProgram, {data}, logRecovery, "Corvane 7", "", kTypeIntoCell, "KeptData", {"ctrl+s"},
         "KeptDataSaved", ""},
        // The design's tab chosen by a click, the title of its first header
        // pane clicked and deleted by Edit > Delete.
        {"design", kProgram, {design}, logRecovery, "Corvane 7", "",
         {"focus", "click 420 30", "click 632 100", "key alt+e d"}, "", {"alt+f", "s"}, "KeptDesignSaved",
         "Save Log Design", "BOREHOLE LOG"},
        // The data file compiled (Log > Compile) and its log shown, not saved.
        {"compiled log", kProgram, {data}, logRecovery, "Corvane 7", "(recovered)",
         {"focus", "key alt+l c", "window Top - Bottom", "key Return", "window Corscope"}, "", {"alt+f", "s"},
         "KeptLogSaved", "Save Compiled Log"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_TRUE(QFile::exists(kind.program));
        testsupport::WriteBytes(data, dataBytes);
        testsupport::WriteBytes(design, designBytes);
        QDir(kind.recovery).removeRecursively();
        QByteArray main;
        const auto mainShown = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
            for (const auto& w : windows)
                if (w.second.startsWith(kind.title))
                    main = w.first;
            return !main.isEmpty();
        };
        // The window holding the recovered work, where it has one of its own.
        const auto holdsWork = [&](const QByteArray& title) {
            return !kind.recovered.isEmpty() && title.contains(kind.recovered);
        };
        const auto otherShown = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
            for (const auto& w : windows)
                if (w.first != main && !w.second.startsWith(kind.title) && !w.second.startsWith("Qt ") &&
                    !holdsWork(w.second))
                    return true;
            return false;
        };
        // Starts the program with the kept copy and answers its offer Yes.
        // The log program's execution log names the copy once its document
        // holds it; the log of an earlier start must not count.
        const QString executionLog = home + "/Documents/Corvane 7/System/Corvane7.LOG";
        const auto startAndRecover = [&](QProcess& p, OwnDisplay& display) {
            main.clear();
            QFile::remove(executionLog);
            if (!StartOnOwnDisplay(p, display, kind.program, {}, home, site, tmp))
                return false;
            // The offer is the box that asks (a status window of the start
            // or of a load is none).
            QByteArray box;
            const auto offered = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                box = NewAskingWindow(display.name, windows, {});
                return !box.isEmpty();
            };
            if (!WaitForWindows(p, display.name, 120000, offered))
                return false;
            if (!AnswerBox(p, display.name, box, "alt+y"))
                return false;
            // The document holds the copy (a load may show windows of its
            // own after the box has gone), then the box gone and the window
            // of the work's own shown.
            if (kind.program == kProgram) {
                QElapsedTimer t;
                t.start();
                while (!ReadBytes(executionLog).contains("Recovery copy opened: ") && t.elapsed() < 120000 &&
                       p.state() == QProcess::Running)
                    p.waitForFinished(50);
                if (!ReadBytes(executionLog).contains("Recovery copy opened: "))
                    return false;
            }
            return WaitForWindows(p, display.name, 120000, [&](const auto& windows) {
                main.clear();
                bool workShown = kind.recovered.isEmpty();
                for (const auto& w : windows)
                    workShown = workShown || holdsWork(w.second);
                return mainShown(windows) && !otherShown(windows) && workShown;
            });
        };
        // The window holding the work: its own, else the main window.
        const auto workWindow = [&](const QString& displayName) {
            for (const auto& w : VisibleWindows(displayName))
                if (holdsWork(w.second))
                    return w;
            return QPair<QByteArray, QByteArray>();
        };

        // The work of a first start, kept by SIGTERM.
        QByteArray firstCopy;
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(StartOnOwnDisplay(p, display, kind.program, kind.arguments, home, site, tmp));
            ASSERT_TRUE(WaitForWindows(p, display.name, 120000, mainShown)) << p.readAllStandardError().toStdString();
            EndState state{kind.what, kind.program, kind.arguments, kind.typed, kind.work};
            QString failed;
            ASSERT_TRUE(RunSteps(p, display.name, main, state, f, failed))
                << "the step \"" << failed.toStdString() << "\" did not come about: "
                << p.readAllStandardError().toStdString();
            const QByteArray said = EndByTerm(p);
            const QStringList copies = FilesUnder(kind.recovery);
            ASSERT_EQ(copies.size(), 1) << copies.join(", ").toStdString() << "\n" << said.toStdString();
            firstCopy = ReadBytes(copies.front());
        }
        const QString first = FilesUnder(kind.recovery).value(0);
        // What the work holds, wherever it is written.
        const auto holdsTheWork = [&](const QByteArray& bytes) {
            return kind.typed.isEmpty() ? bytes == firstCopy : bytes.contains(kind.typed);
        };
        if (!kind.gone.isEmpty()) {
            // The work is the user's file changed.
            EXPECT_TRUE(designBytes.contains(kind.gone));
            EXPECT_FALSE(firstCopy.contains(kind.gone));
        }

        // Recovered, then ended again: the work is kept again, as a new copy.
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(startAndRecover(p, display)) << p.readAllStandardError().toStdString();
            if (!kind.recovered.isEmpty()) {
                QByteArray title;
                for (const auto& w : VisibleWindows(display.name))
                    if (w.second.contains(kind.recovered))
                        title = w.second;
                EXPECT_FALSE(title.isEmpty()) << "no window names the work as recovered";
            }
            p.waitForFinished(3000);
            const QByteArray said = EndByTerm(p);
            EXPECT_TRUE(said.contains("The open work was kept as recovery copies")) << said.toStdString();
            const QStringList copies = FilesUnder(kind.recovery);
            ASSERT_EQ(copies.size(), 1) << copies.join(", ").toStdString();
            EXPECT_TRUE(holdsTheWork(ReadBytes(copies.front())));
            EXPECT_NE(copies.front().toStdString(), first.toStdString()) << "no new copy was kept";
        }

        // Recovered, then File > Save: it asks for a place, which is not the
        // recovery folder; once saved there the copy is gone.
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(startAndRecover(p, display)) << p.readAllStandardError().toStdString();
            const QByteArray holder = kind.recovered.isEmpty() ? main : workWindow(display.name).first;
            ASSERT_FALSE(holder.isEmpty()) << "no window holds the recovered work";
            Xdo(display.name, {"windowfocus", QString::fromLatin1(holder)});
            for (const QString& k : kind.save)
                Xdo(display.name, {"key", k});
            QByteArray dialog;
            // A menu opened on the way has no title.
            const bool asked = WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
                for (const auto& w : windows)
                    if (w.first != main && !w.second.isEmpty() && w.second.startsWith(kind.dialog) &&
                        !w.second.startsWith(kind.title) && !w.second.startsWith("Qt ") && !holdsWork(w.second) &&
                        AsksTheUser(display.name, w.first))
                        dialog = w.first;
                return !dialog.isEmpty();
            });
            EXPECT_TRUE(asked) << "Save asked for no place";
            if (asked) {
                // The dialog takes keys once it has settled on the screen.
                p.waitForFinished(1000);
                Xdo(display.name, {"windowfocus", QString::fromLatin1(dialog)});
                Xdo(display.name, {"type", "--delay", "20", QString::fromLatin1(kind.savedAs)});
                Xdo(display.name, {"key", "Return"});
                WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
                    for (const auto& w : windows)
                        if (w.first == dialog)
                            return false;
                    return true;
                });
            }
            EndByTerm(p);
            QStringList saved;
            for (const QString& file : FilesUnder(root.path()))
                if (QFileInfo(file).completeBaseName() == QString::fromLatin1(kind.savedAs) &&
                    QFileInfo(file).suffix() == QFileInfo(first).suffix())
                    saved << file;
            ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
            EXPECT_FALSE(saved.front().startsWith(kind.recovery)) << saved.front().toStdString();
            EXPECT_TRUE(holdsTheWork(ReadBytes(saved.front())));
            // Nothing left to offer at the next start.
            EXPECT_EQ(FilesUnder(kind.recovery), QStringList());
        }
        EXPECT_EQ(ReadBytes(data), dataBytes) << "the user's file was written";
        EXPECT_EQ(ReadBytes(design), designBytes) << "the user's design was written";
        QDir(tmp).removeRecursively();
        QDir().mkpath(tmp);
    }
}

namespace {

// A window of `windows` that is none of `known` (nor one of Qt's own);
// empty when none.
QByteArray NewWindow(const QList<QPair<QByteArray, QByteArray>>& windows, const QList<QByteArray>& known)
{
    for (const auto& w : windows)
        if (!known.contains(w.first) && !w.second.startsWith("Qt "))
            return w.first;
    return {};
}

bool Shows(const QList<QPair<QByteArray, QByteArray>>& windows, const QByteArray& id)
{
    for (const auto& w : windows)
        if (w.first == id)
            return true;
    return false;
}

// Starts `program` on a display of the test's own, waits for its main
// window (its title starts with `mainTitle`) and the box that offers a kept
// copy, answers it Yes and waits for the window of the work (its title
// starts with `workTitle`); `main` and `work` name the two windows.
bool StartAndOpenTheKeptCopy(QProcess& p, OwnDisplay& display, const QString& program, const EndTableFolders& f,
                             const QByteArray& mainTitle, const QByteArray& workTitle, QByteArray& main,
                             QByteArray& work)
{
    main.clear();
    work.clear();
    if (!StartOnOwnDisplay(p, display, program, {}, f.home, f.site, f.tmp))
        return false;
    // The offer is the box that asks (a status window of the start is none).
    QByteArray box;
    if (!WaitForWindows(p, display.name, 120000, [&](const auto& windows) {
            for (const auto& w : windows)
                if (w.second.startsWith(mainTitle))
                    main = w.first;
            box = NewAskingWindow(display.name, windows, {main});
            return !main.isEmpty() && !box.isEmpty();
        }))
        return false;
    if (!AnswerBox(p, display.name, box, "alt+y"))
        return false;
    return WaitForWindows(p, display.name, 120000, [&](const auto& windows) {
        for (const auto& w : windows)
            if (w.second.startsWith(workTitle))
                work = w.first;
        return !work.isEmpty();
    });
}

// The log program's recovery folder under f.home.
QString LogRecoveryFolder(const EndTableFolders& f)
{
    return f.home + "/.local/share/Kelvane/Corvane7/Recovery";
}

// A keyword list an earlier end kept: the shipped list (its bytes in
// `keywords`) with the keyword "KeptKeyword" added, written as the log
// program's recovery copy; its path, empty when it could not be made.
QString KeptKeywordList(const EndTableFolders& f, QByteArray& keywords)
{
    keywords = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Corvane.Key"));
    if (!keywords.startsWith("<KEY99>\r\n") || !QDir().mkpath(LogRecoveryFolder(f)))
        return {};
    const QString copy = LogRecoveryFolder(f) + "/Corvane.Key";
    testsupport::WriteBytes(copy, QByteArray(keywords).insert(9, "KeptKeyword\t22/3.00/9170175/0/100/Y/0/1.00\r\n"));
    return copy;
}

} // namespace

// A keyword list, a batch list or a library (patterns, symbols, raster
// symbols) opened with Yes from a recovery copy is unsaved work in its own
// window: the window names it as recovered, another end by a signal keeps
// it again as a new copy (the older one goes), closing the window asks
// whether to save it, and Yes asks for a place, which is not the recovery
// folder; once it is saved there, or discarded by the user's No, the copy
// is gone, so the next start offers nothing. The copy of each kind is put
// in the recovery folder as the program writes it; all input is real key
// events on a display of the test's own.
TEST(ProgramRun, ARecoveredListOrLibraryStaysUnsavedWorkUntilTheUserSavesOrDiscardsIt)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString system = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/");
    const QByteArray keywords = ReadBytes(system + "Corvane.Key");
    ASSERT_TRUE(keywords.startsWith("<KEY99>\r\n"));
    const QByteArray patterns = ReadBytes(system + "Tarnwick.Pat");
    const QByteArray symbols = ReadBytes(system + "Tarnwick.Sym");
    QByteArray rasters = ReadBytes(system + "Tarnwick.Rsf");
    ASSERT_TRUE(!patterns.isEmpty() && !symbols.isEmpty() && rasters.contains("Pyrite"));
    // A raster symbol of its own name (of the same length).
    rasters.replace("Pyrite", "KeptRs");
    struct Kind {
        const char* what;
        QString program;      // the program started
        QByteArray mainTitle; // its main window's title starts so
        QString copyName;     // the copy the last end kept
        QByteArray bytes;     // what it holds
        QByteArray title;     // its window's title starts so
        QByteArray holds;     // what the kept and the saved work hold
        QString savedName;    // the name typed in the save dialog
        bool closesOnSave;    // the close question's Yes that saves closes the window
    };
    const Kind kinds[] = {
        {"keyword list", kProgram, "Corvane 7", "Corvane.Key",
         QByteArray(keywords).insert(9, "KeptKeyword\t22/3.00/9170175/0/100/Y/0/1.00\r\n"),
         "Keyword/Attribute Editor", "KeptKeyword", "KeptKeywordSaved", true},
        {"batch list", kProgram, "Corvane 7", "Wells.btc",
         "<XBTC><QN_BATCH><DATA_FILE>" + QFile::encodeName(f.site) + "/KeptBatch.dat</DATA_FILE></QN_BATCH></XBTC>",
         "Batch Compile", "KeptBatch", "KeptBatchSaved", false},
        {"pattern library", kProgram, "Corvane 7", "Tarnwick.Pat", patterns, "Select Pattern", patterns,
         "KeptPatternsSaved", true},
        {"symbol library", kProgram, "Corvane 7", "Tarnwick.Sym", symbols, "Select Symbol", symbols,
         "KeptSymbolsSaved", true},
        {"raster symbol library", kProgram, "Corvane 7", "Tarnwick.Rsf", rasters, "Select Symbol", "KeptRs",
         "KeptRastersSaved", true},
        // A library window opened from the page program keeps its library in
        // that program's recovery folder; its next start offers it there.
        {"symbol library of the page program", kPageProgram, "Pagenfold14", "Tarnwick.Sym", symbols,
         "Select Symbol", symbols, "KeptPageSymbolsSaved", true},
        {"pattern library of the page program", kPageProgram, "Pagenfold14", "Tarnwick.Pat", patterns,
         "Select Pattern", patterns, "KeptPagePatternsSaved", true},
    };
    // Each kind in a function of its own: a kind that fails leaves the
    // others to be tried.
    const auto tryKind = [&](const Kind& kind) {
        const QString recovery = f.home + "/.local/share/Kelvane/" +
                                 (kind.program == kPageProgram ? "Pagenfold14" : "Corvane7") + "/Recovery";
        ASSERT_TRUE(QFile::exists(kind.program));
        QDir(recovery).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(recovery));
        const QString first = recovery + "/" + kind.copyName;
        testsupport::WriteBytes(first, kind.bytes);
        QByteArray main, window;
        // Starts the program, answers the offer of the copy Yes and waits
        // for the list's window.
        const auto startAndRecover = [&](QProcess& p, OwnDisplay& display) {
            return StartAndOpenTheKeptCopy(p, display, kind.program, f, kind.mainTitle, kind.title, main, window);
        };
        // Only the main window is left.
        const auto windowGone = [&](QProcess& p, const QString& display) {
            return WaitForWindows(p, display, 30000, [&](const auto& windows) { return NewWindow(windows, {main}).isEmpty(); });
        };

        // Recovered, then ended again: the work is kept again, as a new copy.
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(startAndRecover(p, display)) << p.readAllStandardError().toStdString();
            const QByteArray title = Xdo(display.name, {"getwindowname", QString::fromLatin1(window)}).trimmed();
            EXPECT_TRUE(title.contains(kind.copyName.toLatin1() + " (recovered)")) << title.toStdString();
            p.waitForFinished(2000);
            const QByteArray said = EndByTerm(p);
            EXPECT_TRUE(said.contains("The open work was kept as recovery copies")) << said.toStdString();
            const QStringList copies = FilesUnder(recovery);
            ASSERT_EQ(copies.size(), 1) << copies.join(", ").toStdString();
            EXPECT_NE(copies.front(), first) << "no new copy was kept";
            EXPECT_TRUE(ReadBytes(copies.front()).contains(kind.holds));
        }

        // Recovered, then closed and the question answered Yes: it asks for
        // a place, which is not the recovery folder; once saved there the
        // copy is gone.
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(startAndRecover(p, display)) << p.readAllStandardError().toStdString();
            p.waitForFinished(2000);
            Xdo(display.name, {"windowfocus", QString::fromLatin1(window)});
            Xdo(display.name, {"key", "Escape"});
            QByteArray question;
            WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
                question = NewAskingWindow(display.name, windows, {main, window});
                return !question.isEmpty();
            });
            ASSERT_FALSE(question.isEmpty()) << "closing asked nothing";
            // Yes, by its key, until the question goes: a box just shown
            // on a loaded machine may not take the first key yet.
            for (int tries = 0; tries < 3; ++tries) {
                p.waitForFinished(1000);
                KeyToWindow(display.name, question, "alt+y");
                bool gone = false;
                WaitForWindows(p, display.name, 15000, [&](const auto& windows) {
                    gone = !Shows(windows, question);
                    return gone;
                });
                if (gone)
                    break;
            }
            // A file dialog, or the list's window gone without one.
            QByteArray dialog;
            WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
                dialog = NewAskingWindow(display.name, windows, {main, window, question});
                return !dialog.isEmpty() || !Shows(windows, window);
            });
            EXPECT_FALSE(dialog.isEmpty()) << "Save asked for no place";
            if (!dialog.isEmpty()) {
                p.waitForFinished(1000);
                Xdo(display.name, {"windowfocus", QString::fromLatin1(dialog)});
                Xdo(display.name, {"type", "--delay", "20", kind.savedName});
                Xdo(display.name, {"key", "Return"});
                WaitForWindows(p, display.name, 30000,
                               [&](const auto& windows) { return NewWindow(windows, {main, window}).isEmpty(); });
                if (!kind.closesOnSave) {
                    Xdo(display.name, {"windowfocus", QString::fromLatin1(window)});
                    Xdo(display.name, {"key", "Escape"});
                }
                EXPECT_TRUE(windowGone(p, display.name)) << "the list's window stayed";
            }
            EndByTerm(p);
            QStringList saved;
            for (const QString& file : FilesUnder(root.path()))
                if (QFileInfo(file).completeBaseName() == kind.savedName)
                    saved << file;
            ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
            EXPECT_FALSE(saved.front().startsWith(recovery)) << saved.front().toStdString();
            EXPECT_TRUE(ReadBytes(saved.front()).contains(kind.holds));
            // Nothing left to offer at the next start.
            EXPECT_EQ(FilesUnder(recovery), QStringList());
        }

        // Recovered, then closed and the question answered No: the user
        // discards the work, and the copy goes with it.
        {
            testsupport::WriteBytes(first, kind.bytes);
            for (const QString& copy : FilesUnder(recovery))
                if (copy != first)
                    QFile::remove(copy);
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(startAndRecover(p, display)) << p.readAllStandardError().toStdString();
            p.waitForFinished(2000);
            Xdo(display.name, {"windowfocus", QString::fromLatin1(window)});
            Xdo(display.name, {"key", "Escape"});
            QByteArray question;
            WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
                question = NewAskingWindow(display.name, windows, {main, window});
                return !question.isEmpty();
            });
            ASSERT_FALSE(question.isEmpty()) << "closing asked nothing";
            p.waitForFinished(1000);
            KeyToWindow(display.name, question, "alt+n");
            EXPECT_TRUE(windowGone(p, display.name)) << "the list's window stayed";
            EndByTerm(p);
            EXPECT_EQ(FilesUnder(recovery), QStringList());
        }
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        tryKind(kind);
        QDir(f.tmp).removeRecursively();
        QDir().mkpath(f.tmp);
    }
}

// The keyword editor's File > Save writes the list and so ends it being
// unsaved work: a recovered list saved under a name of the user's, changed
// again and saved again over that file, is kept by no further end, and the
// next start has nothing to offer. All input is real key events.
TEST(ProgramRun, AKeywordListSavedFromItsEditorIsNoLongerUnsavedWork)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString recovery = LogRecoveryFolder(f);
    QByteArray keywords;
    ASSERT_FALSE(KeptKeywordList(f, keywords).isEmpty());
    OwnDisplay display;
    QProcess p;
    QByteArray main, editor;
    ASSERT_TRUE(StartAndOpenTheKeptCopy(p, display, kProgram, f, "Corvane 7", "Keyword/Attribute Editor", main, editor))
        << p.readAllStandardError().toStdString();
    p.waitForFinished(2000);
    // "Plot Border" changes the list; from it the File button is six tabs on.
    const auto changeAndSave = [&] {
        Xdo(display.name, {"windowfocus", QString::fromLatin1(editor)});
        Xdo(display.name, {"key", "alt+b"});
        p.waitForFinished(300);
        for (int i = 0; i < 6; ++i)
            Xdo(display.name, {"key", "Tab"});
        Xdo(display.name, {"key", "space"});
        p.waitForFinished(500);
        Xdo(display.name, {"key", "s"});
    };
    // The recovered list's Save asks for a place.
    changeAndSave();
    QByteArray dialog;
    WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
        dialog = NewAskingWindow(display.name, windows, {main, editor});
        return !dialog.isEmpty();
    });
    ASSERT_FALSE(dialog.isEmpty()) << "Save asked for no place";
    p.waitForFinished(1000);
    Xdo(display.name, {"windowfocus", QString::fromLatin1(dialog)});
    Xdo(display.name, {"type", "--delay", "20", "KeptKeywordSaved"});
    Xdo(display.name, {"key", "Return"});
    EXPECT_TRUE(WaitForWindows(p, display.name, 30000,
                               [&](const auto& windows) { return NewWindow(windows, {main, editor}).isEmpty(); }));
    // Changed again and saved over the file it now has: no dialog.
    changeAndSave();
    p.waitForFinished(2000);
    EXPECT_TRUE(NewWindow(VisibleWindows(display.name), {main, editor}).isEmpty());
    const QByteArray said = EndByTerm(p);
    // Nothing was unsaved: no copy is kept for the next start.
    EXPECT_EQ(FilesUnder(recovery), QStringList()) << said.toStdString();
    QStringList saved;
    for (const QString& file : FilesUnder(root.path()))
        if (QFileInfo(file).completeBaseName() == "KeptKeywordSaved")
            saved << file;
    ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
    EXPECT_TRUE(ReadBytes(saved.front()).contains("KeptKeyword"));
}

// A recovered document whose save question the user answers No keeps its
// recovery copy until what asked goes through: the log program's close
// asking two recovered data files in turn (No on the first, Cancel on the
// second), and the page program's File > Open (No on the question, then
// Cancel in the file dialog). Called off, it has discarded nothing: every
// copy is still there, the work stays open as recovered work, and an end
// by a signal afterwards keeps each document again. By real key events on
// a display of the test's own.
TEST(ProgramRun, AStepCalledOffAfterANoDiscardsNoRecoveredWork)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    struct Case {
        const char* what;
        QString program;
        QByteArray mainTitle;        // the main window's title starts so
        QString recovery;            // the program's recovery folder
        QStringList written;         // copies written there before the start (data files)
        QStringList made;            // else the steps of a first start whose work a signal keeps
        QStringList keys;            // what asks: the keys that start it in the main window
        QStringList answers;         // each question's answer in turn; the last calls the step off
        QByteArray recoveredTitle;   // the main window's title holds it afterwards (empty: not shown there)
    };
    const QString logRecovery = f.home + "/.local/share/Kelvane/Corvane7/Recovery";
    const Case cases[] = {
        {"the log program's close: No, then Cancel", kProgram, "Corvane 7", logRecovery, {"Well-A.dat", "Well-B.dat"},
         {}, {"alt+f", "Up", "Return"}, {"alt+n", "Escape"}, ""},
        {"the page program's File > Open: No, then Cancel in the file dialog", kPageProgram, "Pagenfold14",
         f.home + "/.local/share/Kelvane/Pagenfold14/Recovery", {}, kTypeIntoLayer, {"alt+f", "o"},
         {"alt+n", "Escape"}, "(recovered)"},
    };
    const auto tryCase = [&](const Case& c) {
        ASSERT_TRUE(QFile::exists(c.program));
        QDir(c.recovery).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(c.recovery));
        for (const QString& name : c.written)
            testsupport::WriteBytes(c.recovery + "/" + name, dataBytes);
        QByteArray main;
        const auto mainShown = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
            for (const auto& w : windows)
                if (w.second.startsWith(c.mainTitle))
                    main = w.first;
            return !main.isEmpty();
        };
        if (!c.made.isEmpty()) {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(StartOnOwnDisplay(p, display, c.program, {}, f.home, f.site, f.tmp));
            ASSERT_TRUE(WaitForWindows(p, display.name, 120000, mainShown)) << p.readAllStandardError().toStdString();
            EndState first{};
            first.what = c.what;
            first.program = c.program;
            first.steps = c.made;
            QString failed;
            ASSERT_TRUE(RunSteps(p, display.name, main, first, f, failed))
                << "the step \"" << failed.toStdString() << "\" did not come about";
            const QByteArray said = EndByTerm(p);
            ASSERT_EQ(FilesUnder(c.recovery).size(), 1) << said.toStdString();
        }
        const QStringList copies = FilesUnder(c.recovery);
        ASSERT_FALSE(copies.isEmpty());

        // The main window of this start is found again: the first start's
        // was on a server of its own, whose window names mean nothing here.
        main.clear();
        OwnDisplay display;
        QProcess p;
        ASSERT_TRUE(StartOnOwnDisplay(p, display, c.program, {}, f.home, f.site, f.tmp));
        // A box or dialog that shows now, asks the user and is none of
        // `known` (a menu opened on the way, the main window and a status
        // window of the start or of a load ask nothing).
        const auto nextWindow = [&](const QList<QByteArray>& known) {
            QByteArray found;
            WaitForWindows(p, display.name, 120000, [&](const auto& windows) {
                found = NewAskingWindow(display.name, windows, known);
                return !found.isEmpty();
            });
            return found;
        };
        // Each copy is offered: Yes opens it.
        QList<QByteArray> known;
        for (int i = 0; i < copies.size(); ++i) {
            const QByteArray box = nextWindow(known);
            ASSERT_FALSE(box.isEmpty()) << "copy " << i + 1 << " was not offered: " << p.readAllStandardError().toStdString();
            known << box;
            ASSERT_TRUE(AnswerBox(p, display.name, box, "alt+y")) << "the offer of copy " << i + 1 << " took no answer";
        }
        ASSERT_TRUE(WaitForWindows(p, display.name, 120000, [&](const auto& windows) {
            main.clear();
            for (const auto& w : windows)
                if (known.contains(w.first))
                    return false;
            return mainShown(windows);
        })) << p.readAllStandardError().toStdString();
        p.waitForFinished(2000);
        // The step asks; each question is answered in turn, the last calls
        // it off.
        Xdo(display.name, {"windowfocus", QString::fromLatin1(main)});
        for (const QString& k : c.keys)
            Xdo(display.name, {"key", k});
        for (const QString& key : c.answers) {
            const QByteArray asked = nextWindow(known);
            ASSERT_FALSE(asked.isEmpty()) << "no question came for " << key.toStdString();
            known << asked;
            ASSERT_TRUE(AnswerBox(p, display.name, asked, key)) << "the question took no " << key.toStdString();
        }
        // Back at the main window alone, the program running on.
        EXPECT_TRUE(WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
            for (const auto& w : windows)
                if (w.first != main && !w.second.isEmpty() && !w.second.startsWith("Qt "))
                    return false;
            return true;
        }));
        ASSERT_EQ(p.state(), QProcess::Running) << "the step was not called off";
        // Nothing was discarded: every copy is there as it was, and the work
        // is still recovered work.
        for (const QString& copy : copies)
            EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString() << " went with a step called off";
        if (!c.recoveredTitle.isEmpty()) {
            QByteArray title;
            for (const auto& w : VisibleWindows(display.name))
                if (w.first == main)
                    title = w.second;
            EXPECT_TRUE(title.contains(c.recoveredTitle)) << title.toStdString();
        }
        // An end by a signal keeps each document again.
        const QByteArray said = EndByTerm(p);
        EXPECT_EQ(FilesUnder(c.recovery).size(), copies.size()) << said.toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tryCase(c);
    }
}

// The keyword editor's import of an older keyword table replaces a
// recovered list: the user answers No to saving the list, and the name the
// imported list is to be written under is refused (a read-only file), so
// nothing was imported. The recovered list is still the work: its copy
// stays, and an end by a signal keeps it again. By real key events on a
// display of the test's own.
TEST(ProgramRun, AKeywordImportThatWritesNothingDiscardsNoRecoveredList)
{
    if (!EndTableToolsPresent())
        GTEST_SKIP() << "xdotool, xprop and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    QTemporaryDir root;
    const EndTableFolders f = MakeEndTableFolders(root);
    const QString recovery = LogRecoveryFolder(f);
    QByteArray keywords;
    const QString copy = KeptKeywordList(f, keywords);
    ASSERT_FALSE(copy.isEmpty());
    // The older table to import, and the read-only file typed as the name
    // of the imported list.
    const QString table = f.site + "/Old.tab";
    testsupport::WriteBytes(table, "sand\t3\r\nclay\t7\r\n");
    const QString target = f.site + "/ReadOnly.key";
    testsupport::WriteBytes(target, keywords);
    ASSERT_TRUE(QFile(target).setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    OwnDisplay display;
    QProcess p;
    QByteArray main, editor;
    ASSERT_TRUE(StartAndOpenTheKeptCopy(p, display, kProgram, f, "Corvane 7", "Keyword/Attribute Editor", main, editor))
        << p.readAllStandardError().toStdString();
    p.waitForFinished(2000);
    QList<QByteArray> known{main, editor};
    // The next window that shows and asks the user (a menu asks nothing).
    const auto next = [&] {
        QByteArray found;
        WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
            found = NewAskingWindow(display.name, windows, known);
            return !found.isEmpty();
        });
        known << found;
        return found;
    };
    // File > Import > Terravex 99: the File button is six tabs on from
    // "Plot Border"; Import is the menu's fifth item, Terravex 99 the
    // fourth of its own.
    Xdo(display.name, {"windowfocus", QString::fromLatin1(editor)});
    Xdo(display.name, {"key", "alt+b"});
    p.waitForFinished(300);
    for (int i = 0; i < 6; ++i)
        Xdo(display.name, {"key", "Tab"});
    Xdo(display.name, {"key", "space"});
    p.waitForFinished(500);
    for (const char* k : {"Down", "Down", "Down", "Down", "Down", "Right"})
        Xdo(display.name, {"key", k});
    p.waitForFinished(300);
    Xdo(display.name, {"key", "9"});
    // Each window in turn, and what the user gives it: the table's name,
    // No to saving the recovered list, the read-only file as the imported
    // list's name, and OK to its refusal.
    const struct {
        const char* what;
        QString typed;
        const char* key;
    } answers[] = {
        {"file dialog for the table", table, "Return"},
        {"question whether to save the recovered list", {}, "alt+n"},
        {"file dialog for the imported list", target, "Return"},
        {"refusal of the read-only file", {}, "Return"},
    };
    QByteArray importDialog;
    for (const auto& a : answers) {
        const QByteArray window = next();
        ASSERT_FALSE(window.isEmpty()) << "no " << a.what;
        if (&a == &answers[2])
            importDialog = window;
        p.waitForFinished(1000);
        Xdo(display.name, {"windowfocus", QString::fromLatin1(window)});
        if (!a.typed.isEmpty())
            Xdo(display.name, {"type", "--delay", "20", a.typed});
        Xdo(display.name, {"key", a.key});
    }
    // The file dialog stays open after its refusal, for another name: the
    // user gives up there.
    p.waitForFinished(1000);
    if (Shows(VisibleWindows(display.name), importDialog)) {
        Xdo(display.name, {"windowfocus", QString::fromLatin1(importDialog)});
        Xdo(display.name, {"key", "Escape"});
    }
    EXPECT_TRUE(WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
        for (const auto& w : windows)
            if (w.first != main && w.first != editor && !w.second.isEmpty() && !w.second.startsWith("Qt "))
                return false;
        return true;
    }));
    ASSERT_EQ(p.state(), QProcess::Running);
    // Nothing was imported: the recovered list's copy is still there, and
    // an end keeps the list again.
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the copy went with an import that wrote nothing";
    const QByteArray said = EndByTerm(p);
    const QStringList copies = FilesUnder(recovery);
    ASSERT_EQ(copies.size(), 1) << copies.join(", ").toStdString() << "\n" << said.toStdString();
    EXPECT_TRUE(ReadBytes(copies.front()).contains("KeptKeyword"));
    EXPECT_EQ(ReadBytes(target), keywords);
}
