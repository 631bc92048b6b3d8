// Runs the built Corvane7 (and Pagenfold14) as a user would start them, and
// ends them with SIGTERM, SIGINT or SIGHUP.
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/QntFixtureWriter.h"
#include "support/SettingsDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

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
    ::kill(pid_t(p.processId()), signal);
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
            (name.startsWith(QLatin1String("~Qn")) && name.endsWith(QLatin1String(".TMP"), Qt::CaseInsensitive)) ||
            path.startsWith(tmp + QLatin1Char('/')))
            found << path;
    }
    return found;
}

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
    // A log of hundreds of pages, printed to a PDF beside the data file.
    testsupport::WriteBytes(job, "DATAFILE=Well-A.dat\r\nTOP=0\r\nBOTTOM=-20000\r\nSCALE=1\r\nPRINT\r\n");
    const QString pdf = site + "/Well-A.pdf";
    const QString system = home + "/Documents/Corvane 7/System";
    const QString log = system + "/Corvane7.LOG";

    enum class Ready { StartUp, Batch, Delay };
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
        {"the page program started on a missing document", kPageProgram, {site + "/missing.qw6"}, Ready::Delay, 4000},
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
            bool ready = state.ready == Ready::Delay;
            while (!ready && t.elapsed() < 120000 && p.state() == QProcess::Running) {
                if (state.ready == Ready::StartUp)
                    ready = ReadBytes(log).contains("Setting Window Style");
                else
                    ready = !QDir(system).entryList({"~Qn*.TMP"}, QDir::Files).isEmpty();
                p.waitForFinished(20);
            }
            EXPECT_TRUE(ready) << p.readAllStandardError().toStdString();
            if (state.delayMs > 0)
                p.waitForFinished(state.delayMs);
            ASSERT_EQ(p.state(), QProcess::Running) << "the program ended before the signal: "
                                                    << p.readAllStandardError().toStdString();
            ::kill(pid_t(p.processId()), sig);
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
        QProcess p;
        p.setProcessEnvironment(ProgramEnvironment(home));
        p.start(k.program, {});
        ASSERT_TRUE(p.waitForStarted(30000));
        QByteArray errors;
        QElapsedTimer t;
        t.start();
        while (!errors.contains(QFile::encodeName(copy)) && t.elapsed() < 120000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            errors += p.readAllStandardError();
        }
        ::kill(pid_t(p.processId()), SIGTERM);
        const bool ended = p.waitForFinished(kEndLimitMs);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        errors += p.readAllStandardError();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(errors.contains(QFile::encodeName(copy))) << errors.toStdString();
        EXPECT_TRUE(QFileInfo::exists(copy));
    }
}

namespace {

// xdotool on the test's own display: real key and focus events into the
// started program. Each call has a limit of its own.
QByteArray Xdo(const QString& display, const QStringList& arguments)
{
    QProcess x;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    x.setProcessEnvironment(env);
    x.start(QStringLiteral("/usr/bin/xdotool"), arguments);
    if (!x.waitForStarted(10000))
        return {};
    if (!x.waitForFinished(10000)) {
        x.kill();
        x.waitForFinished(10000);
        return {};
    }
    return x.readAllStandardOutput();
}

// The visible windows of the display with a title: id and title.
QList<QPair<QByteArray, QByteArray>> VisibleWindows(const QString& display)
{
    QList<QPair<QByteArray, QByteArray>> windows;
    for (const QByteArray& id : Xdo(display, {"search", "--onlyvisible", "--name", "."}).split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        const QByteArray title = Xdo(display, {"getwindowname", QString::fromLatin1(id.trimmed())}).trimmed();
        if (!title.isEmpty())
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

} // namespace

// Each program holding a modified document, alone or with a dialog opened
// from its menus by keys, and then SIGTERM, SIGINT, SIGHUP or the display
// lost: the program ends within the limit without a crash, leaves no
// temporary file and the user's file as it was, keeps the modified
// document as a recovery copy in the user's folder for the program, and
// the next start names that copy. All input is real key events on a
// display of the test's own.
TEST(ProgramRun, EveryEndKeepsTheModifiedDocumentWhateverDialogIsOpen)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/xdotool")) || !QFile::exists(QStringLiteral("/usr/bin/Xvfb")))
        GTEST_SKIP() << "xdotool and Xvfb are needed (tools/setup.sh installs them)";
    ASSERT_TRUE(QFile::exists(kProgram));
    ASSERT_TRUE(QFile::exists(kPageProgram));
    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString site = root.filePath("site");
    const QString tmp = root.filePath("home/tmp");
    QDir().mkpath(site);
    QDir().mkpath(tmp);
    const QString data = site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());

    // The keys that open a dialog from the main window's menus.
    struct Route {
        const char* what;
        QStringList keys;
    };
    const Route keywordEditor{"Tools > Keyword Editor", {"alt+t", "Return"}};
    const Route logOpen{"File > Open", {"alt+f", "o"}};
    const Route pageAbout{"Help > About", {"alt+h", "a"}};
    const Route pageConfiguration{"File > Configuration", {"alt+f", "c"}};
    const Route pageOpen{"File > Open", {"alt+f", "o"}};
    const Route pageSetup{"File > Page Setup", {"alt+f", "u"}};
    struct State {
        QString program;
        QStringList arguments;
        QString recovery;        // the program's recovery folder
        QByteArray typed;        // typed into the document (F2, the text, Return)
        Route route;             // a dialog of the menus
        bool leaveOpen;          // the dialog stays open for the end
    };
    const QString logRecovery = home + "/.local/share/Kelvane/Corvane7/Recovery";
    const QString pageRecovery = home + "/.local/share/Kelvane/Pagenfold14/Recovery";
    const State states[] = {
        {kProgram, {data}, logRecovery, "KeptData", keywordEditor, false},
        {kProgram, {data}, logRecovery, "KeptData", keywordEditor, true},
        {kProgram, {data}, logRecovery, "KeptData", logOpen, true},
        {kPageProgram, {}, pageRecovery, "KeptLayer", pageAbout, false},
        {kPageProgram, {}, pageRecovery, "KeptLayer", pageAbout, true},
        {kPageProgram, {}, pageRecovery, "KeptLayer", pageConfiguration, true},
        {kPageProgram, {}, pageRecovery, "KeptLayer", pageOpen, true},
        {kPageProgram, {}, pageRecovery, "KeptLayer", pageSetup, true},
    };
    constexpr int kLostDisplay = 0;
    for (const State& state : states) {
        for (int end : {SIGTERM, SIGINT, SIGHUP, kLostDisplay}) {
            SCOPED_TRACE(QFileInfo(state.program).fileName().toStdString() + ", " + state.route.what +
                         (state.leaveOpen ? " open" : " closed") + ", " +
                         (end == kLostDisplay ? std::string("display lost") : "signal " + std::to_string(end)));
            OwnDisplay display;
            testsupport::WriteBytes(data, dataBytes);
            QDir(logRecovery).removeRecursively();
            QDir(pageRecovery).removeRecursively();
            QProcess p;
            // On a busy machine a server just started has refused the
            // program's connection (the program ends at once, "could not
            // connect to display"): it is started again on a new server, at
            // most twice; any other end at the start fails.
            for (int attempt = 0; attempt < 3; ++attempt) {
                if (attempt > 0) {
                    p.waitForFinished(10000);
                    display.end();
                }
                ASSERT_TRUE(display.start()) << "no X server of the test's own";
                QProcessEnvironment env = ProgramEnvironment(home, display.name);
                env.insert("TMPDIR", tmp);
                p.setProcessEnvironment(env);
                p.setWorkingDirectory(site);
                p.start(state.program, state.arguments);
                ASSERT_TRUE(p.waitForStarted(30000));
                if (!p.waitForFinished(1500))
                    break;
                const QByteArray errors = p.readAllStandardError();
                ASSERT_TRUE(errors.contains("could not connect to display"))
                    << "the program ended at its start: " << errors.toStdString();
            }
            const QByteArray title = state.program == kProgram ? "Corvane 7" : "Pagenfold14";
            QByteArray main;
            const auto mainShown = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (w.second.startsWith(title))
                        main = w.first;
                return !main.isEmpty();
            };
            const auto dialogShown = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (w.first != main && !w.second.startsWith("Qt "))
                        return true;
                return false;
            };
            ASSERT_TRUE(WaitForWindows(p, display.name, 120000, mainShown))
                << "no main window: " << p.readAllStandardError().toStdString();
            // The current cell or layer takes the typed name.
            Xdo(display.name, {"windowfocus", QString::fromLatin1(main)});
            Xdo(display.name, {"key", "F2"});
            Xdo(display.name, {"type", "--delay", "20", QString::fromLatin1(state.typed)});
            Xdo(display.name, {"key", "Return"});
            // The dialog opens after the typing is done with.
            Xdo(display.name, {"windowfocus", QString::fromLatin1(main)});
            for (const QString& k : state.route.keys)
                Xdo(display.name, {"key", k});
            ASSERT_TRUE(WaitForWindows(p, display.name, 30000, dialogShown))
                << "no dialog opened: " << p.readAllStandardError().toStdString();
            if (!state.leaveOpen) {
                Xdo(display.name, {"key", "Escape"});
                ASSERT_TRUE(WaitForWindows(p, display.name, 30000,
                                           [&](const auto& windows) { return !dialogShown(windows); }))
                    << "the dialog did not close";
            }
            ASSERT_EQ(p.state(), QProcess::Running);
            if (end == kLostDisplay)
                display.end();
            else
                ::kill(pid_t(p.processId()), end);
            const bool ended = p.waitForFinished(kEndLimitMs);
            if (!ended) {
                p.kill();
                p.waitForFinished(10000);
            }
            const QByteArray errors = p.readAllStandardError();
            EXPECT_TRUE(ended) << "the program did not end within " << kEndLimitMs << " ms: " << errors.toStdString();
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            if (end != kLostDisplay)
                EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
            EXPECT_FALSE(errors.contains("Sanitizer") || errors.contains("SEGV")) << errors.toStdString();
            QFile core(site + "/core");
            EXPECT_FALSE(core.exists());
            EXPECT_EQ(TemporaryFilesUnder(home, tmp) + TemporaryFilesUnder(site, tmp), QStringList());
            EXPECT_EQ(ReadBytes(data), dataBytes) << "the user's file was written";
            const QStringList kept = QDir(state.recovery).entryList(QDir::Files | QDir::Hidden);
            ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString() << "\n" << errors.toStdString();
            const QString copy = state.recovery + "/" + kept.front();
            EXPECT_TRUE(ReadBytes(copy).contains(state.typed)) << copy.toStdString();

            // The next start names the copy, and keeps it while nobody
            // answers.
            QProcess next;
            next.setProcessEnvironment(ProgramEnvironment(home));
            next.setWorkingDirectory(site);
            next.start(state.program, {});
            ASSERT_TRUE(next.waitForStarted(30000));
            QByteArray said;
            QElapsedTimer t;
            t.start();
            while (!said.contains(QFile::encodeName(copy)) && t.elapsed() < 120000 && next.state() == QProcess::Running) {
                next.waitForReadyRead(100);
                said += next.readAllStandardError();
            }
            ::kill(pid_t(next.processId()), SIGTERM);
            if (!next.waitForFinished(kEndLimitMs)) {
                next.kill();
                next.waitForFinished(10000);
            }
            said += next.readAllStandardError();
            EXPECT_TRUE(said.contains(QFile::encodeName(copy))) << said.toStdString();
            EXPECT_TRUE(QFileInfo::exists(copy));
            QDir(tmp).removeRecursively();
            QDir().mkpath(tmp);
        }
    }
}

namespace {

// A program started on a display of the test's own, as the state table
// above starts it: a server that refused the connection is replaced, at
// most twice.
bool StartOnOwnDisplay(QProcess& p, OwnDisplay& display, const QString& program, const QStringList& arguments,
                       const QString& home, const QString& site, const QString& tmp)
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
        if (!p.waitForFinished(1500))
            return true;
        if (!p.readAllStandardError().contains("could not connect to display"))
            return false;
    }
    return false;
}

// Ends the program by SIGTERM within the end's limit; what it said on
// standard error.
QByteArray EndByTerm(QProcess& p)
{
    ::kill(pid_t(p.processId()), SIGTERM);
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
// nothing. Each program's kind of document, by real key events on a display
// of the test's own.
TEST(ProgramRun, ARecoveredDocumentStaysUnsavedWorkUntilTheUserSavesIt)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/xdotool")) || !QFile::exists(QStringLiteral("/usr/bin/Xvfb")))
        GTEST_SKIP() << "xdotool and Xvfb are needed (tools/setup.sh installs them)";
    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString site = root.filePath("site");
    const QString tmp = root.filePath("home/tmp");
    QDir().mkpath(site);
    QDir().mkpath(tmp);
    QDir().mkpath(home + "/Documents");
    const QString data = site + "/Well-A.dat";
    const QByteArray dataBytes = ReadBytes(QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat"));
    ASSERT_FALSE(dataBytes.isEmpty());
    struct Kind {
        const char* what;
        QString program;
        QStringList arguments;   // the first start's
        QString recovery;
        QByteArray title;        // the main window's title starts so
        QByteArray recovered;    // the main window's title holds it once recovered (empty: not shown there)
        QByteArray typed;
    };
    const Kind kinds[] = {
        {"page", kPageProgram, {}, home + "/.local/share/Kelvane/Pagenfold14/Recovery", "Pagenfold14",
         "Untitled.qw6 (recovered)", "KeptLayer"},
        {"data file", kProgram, {data}, home + "/.local/share/Kelvane/Corvane7/Recovery", "Corvane 7", "",
         "KeptData"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_TRUE(QFile::exists(kind.program));
        testsupport::WriteBytes(data, dataBytes);
        QDir(kind.recovery).removeRecursively();
        QByteArray main;
        const auto mainShown = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
            for (const auto& w : windows)
                if (w.second.startsWith(kind.title))
                    main = w.first;
            return !main.isEmpty();
        };
        const auto otherShown = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
            for (const auto& w : windows)
                if (w.first != main && !w.second.startsWith(kind.title) && !w.second.startsWith("Qt "))
                    return true;
            return false;
        };
        // Starts the program with the kept copy and answers its offer Yes.
        const auto startAndRecover = [&](QProcess& p, OwnDisplay& display) {
            main.clear();
            if (!StartOnOwnDisplay(p, display, kind.program, {}, home, site, tmp))
                return false;
            QByteArray box;
            const auto offered = [&](const QList<QPair<QByteArray, QByteArray>>& windows) {
                for (const auto& w : windows)
                    if (!w.second.startsWith(kind.title) && !w.second.startsWith("Qt "))
                        box = w.first;
                return !box.isEmpty();
            };
            if (!WaitForWindows(p, display.name, 120000, offered))
                return false;
            // The box takes keys once it has settled on the screen.
            p.waitForFinished(2000);
            Xdo(display.name, {"windowfocus", QString::fromLatin1(box)});
            Xdo(display.name, {"key", "alt+y"});
            return WaitForWindows(p, display.name, 120000, [&](const auto& windows) {
                main.clear();
                return mainShown(windows) && !otherShown(windows);
            });
        };

        // The work of a first start, kept by SIGTERM.
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(StartOnOwnDisplay(p, display, kind.program, kind.arguments, home, site, tmp));
            ASSERT_TRUE(WaitForWindows(p, display.name, 120000, mainShown)) << p.readAllStandardError().toStdString();
            Xdo(display.name, {"windowfocus", QString::fromLatin1(main)});
            Xdo(display.name, {"key", "F2"});
            Xdo(display.name, {"type", "--delay", "20", QString::fromLatin1(kind.typed)});
            Xdo(display.name, {"key", "Return"});
            const QByteArray said = EndByTerm(p);
            ASSERT_EQ(QDir(kind.recovery).entryList(QDir::Files).size(), 1) << said.toStdString();
        }
        const QString first = FilesUnder(kind.recovery).value(0);

        // Recovered, then ended again: the work is kept again, as a new copy.
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(startAndRecover(p, display)) << p.readAllStandardError().toStdString();
            if (!kind.recovered.isEmpty()) {
                QByteArray title;
                for (const auto& w : VisibleWindows(display.name))
                    if (w.first == main)
                        title = w.second;
                EXPECT_TRUE(title.contains(kind.recovered)) << title.toStdString();
            }
            p.waitForFinished(3000);
            const QByteArray said = EndByTerm(p);
            EXPECT_TRUE(said.contains("The open work was kept as recovery copies")) << said.toStdString();
            const QStringList copies = FilesUnder(kind.recovery);
            ASSERT_EQ(copies.size(), 1) << copies.join(", ").toStdString();
            EXPECT_TRUE(ReadBytes(copies.front()).contains(kind.typed));
            EXPECT_NE(copies.front(), first) << "no new copy was kept";
        }

        // Recovered, then File > Save: it asks for a place, which is not the
        // recovery folder; once saved there the copy is gone.
        {
            OwnDisplay display;
            QProcess p;
            ASSERT_TRUE(startAndRecover(p, display)) << p.readAllStandardError().toStdString();
            Xdo(display.name, {"windowfocus", QString::fromLatin1(main)});
            Xdo(display.name, {"key", "ctrl+s"});
            QByteArray dialog;
            const bool asked = WaitForWindows(p, display.name, 30000, [&](const auto& windows) {
                for (const auto& w : windows)
                    if (w.first != main && !w.second.startsWith(kind.title) && !w.second.startsWith("Qt "))
                        dialog = w.first;
                return !dialog.isEmpty();
            });
            EXPECT_TRUE(asked) << "Save asked for no place";
            if (asked) {
                Xdo(display.name, {"windowfocus", QString::fromLatin1(dialog)});
                Xdo(display.name, {"type", "--delay", "20", QString::fromLatin1(kind.typed) + "Saved"});
                Xdo(display.name, {"key", "Return"});
                WaitForWindows(p, display.name, 30000, [&](const auto& windows) { return !otherShown(windows); });
            }
            EndByTerm(p);
            QStringList saved;
            for (const QString& f : FilesUnder(root.path()))
                if (QFileInfo(f).completeBaseName() == QString::fromLatin1(kind.typed) + "Saved")
                    saved << f;
            ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
            EXPECT_FALSE(saved.front().startsWith(kind.recovery)) << saved.front().toStdString();
            EXPECT_TRUE(ReadBytes(saved.front()).contains(kind.typed));
            // Nothing left to offer at the next start.
            EXPECT_EQ(FilesUnder(kind.recovery), QStringList());
        }
        EXPECT_EQ(ReadBytes(data), dataBytes) << "the user's file was written";
        QDir(tmp).removeRecursively();
        QDir().mkpath(tmp);
    }
}
