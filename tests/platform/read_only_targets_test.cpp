// Every program that writes a file named on its command line goes through
// the one writer: a read-only file (mode 0444, in a folder the user may
// write) or a link to one is refused by name and left as it was, with no
// other file beside it (no backup, no temporary file), whoever runs the
// program (root included); a link to a file on another file system is
// written through, the link staying a link. (Pipes and loops of links as
// targets: device_and_pipe_inputs_test.)
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/FullTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

const QString kCorpus = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/");
const QString kSamples = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/");
const QByteArray kOld = "an older file that must stay as it is\r\n";

struct Writer {
    const char* program;
    QStringList args; // OUT: the target's path; DIR: its folder
    const char* target; // the file name the program writes in DIR
};

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

Ran RunTool(const Writer& w, const QString& dir, const QString& home)
{
    QStringList args = w.args;
    args.replaceInStrings(QStringLiteral("OUT"), QDir(dir).filePath(QString::fromLatin1(w.target)));
    args.replaceInStrings(QStringLiteral("DIR"), dir);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_NO_PRINTER"), QStringLiteral("1"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/") + QString::fromLatin1(w.program), args);
    Ran r;
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(120000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

ino_t Inode(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

unsigned Mode(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

bool IsLink(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Files a writer left behind: its temporary files (hidden names) and, with
// `backups`, backups ("name.~ext") too.
QStringList Leftovers(const QString& dir, bool backups = true)
{
    QStringList left;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('~')) ||
            (backups && name.contains(QLatin1String(".~"))))
            left << name;
    return left;
}

std::vector<Writer> Writers(const QString& in)
{
    const QString page = kCorpus + QStringLiteral("page_print/four_shapes.qw6");
    const QString data = kCorpus + QStringLiteral("data_file/borehole1.dat");
    return {
        {"corvane_import", {data, "--xlsx", "OUT"}, "out.xlsx"},
        {"corvane_import", {kCorpus + "keyword_file/Corvane.Key", "--tab2004", "OUT"}, "out.tab"},
        {"corvane_import", {in + "/old.txt", "--key", "OUT", "--edition", "99"}, "out.key"},
        {"corvane_design", {kSamples + "lithology1.ldfx", "OUT"}, "out.ldfx"},
        {"corvane_logrender", {data, "DIR"}, "borehole1.qnt"},
        {"corvane_logrender", {data, "DIR"}, "borehole1 page 1.png"},
        {"corvane_logrender", {data, "DIR", "--export=emf", "--export-file=OUT"}, "out.emf"},
        {"corvane_logrender", {data, "DIR", "--export=png", "--export-file=OUT"}, "out.png"},
        {"corvane_logrender", {data, "DIR", "--export=html", "--export-file=OUT"}, "out.html"},
        {"pagenfold_doc", {page, "--resave", "OUT"}, "out.qw6"},
        {"pagenfold_doc", {page, "--png", "OUT"}, "out.png"},
        {"pagenfold_doc", {page, "--export", "OUT"}, "out.emf"},
        {"pagenfold_doc", {page, "--print-pdf", "OUT"}, "out.pdf"},
        {"pagenfold_doc", {"--script", kCorpus + "page_script/shapes.txt", "--save", "OUT"}, "out.qw6"},
        {"pagenfold_plot", {kCorpus + "plot_file/lines.gm6", "--png", "OUT"}, "out.png"},
    };
}

} // namespace

TEST(ReadOnlyTargets, EveryWritingProgramRefusesAReadOnlyFileAndWritesThroughALinkToAnotherFileSystem)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString in = root.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(in));
    QByteArray table;
    for (int i = 1; i <= 20; ++i)
        table += QStringLiteral("KEYWORD%1\t%2/3.0/16777215/0\t100\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(i % 30 + 1).toLatin1();
    WriteBytes(in + QStringLiteral("/old.txt"), table);
    const test::FullTmpfs other(root.filePath(QStringLiteral("other")), "64m");

    int n = 0;
    for (const Writer& w : Writers(in)) {
        const QString program = QStringLiteral(CORVANE_BINARY_DIR "/bin/") + QString::fromLatin1(w.program);
        if (!QFile::exists(program)) {
            ADD_FAILURE() << w.program << " is not built";
            continue;
        }
        // The target as a read-only file, and as a link to one elsewhere.
        for (const bool viaLink : {false, true}) {
            const QString dir = root.filePath(QStringLiteral("case%1").arg(++n));
            ASSERT_TRUE(QDir().mkpath(dir));
            const QString target = QDir(dir).filePath(QString::fromLatin1(w.target));
            const QString file = viaLink ? root.filePath(QStringLiteral("kept%1").arg(n)) : target;
            WriteBytes(file, kOld);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
            if (viaLink)
                ASSERT_TRUE(QFile::link(file, target));
            const ino_t inode = Inode(file);
            SCOPED_TRACE(std::string(w.program) + " " + w.args.join(' ').toStdString() + " onto " +
                         (viaLink ? "a link to " : "") + "a read-only " + w.target);
            const Ran r = RunTool(w, dir, home);
            ASSERT_TRUE(r.finished) << "still writing after two minutes";
            EXPECT_NE(r.exitCode, 0) << r.errors.toStdString();
            EXPECT_TRUE(r.errors.contains(target)) << r.errors.toStdString();
            EXPECT_TRUE(r.errors.contains(QLatin1String("read-only"))) << r.errors.toStdString();
            EXPECT_EQ(ReadBytes(file), kOld);
            EXPECT_EQ(Inode(file), inode) << "the read-only file was replaced";
            EXPECT_EQ(Mode(file), 0444u);
            EXPECT_EQ(viaLink, IsLink(target));
            EXPECT_EQ(Leftovers(dir), QStringList()) << "a backup or a temporary file was written";
        }
        // A link to a file on another file system: written through.
        if (!other.mounted())
            continue;
        const QString dir = root.filePath(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString target = QDir(dir).filePath(QString::fromLatin1(w.target));
        const QString far = root.filePath(QStringLiteral("other/far%1").arg(n));
        WriteBytes(far, kOld);
        ASSERT_TRUE(QFile::link(far, target));
        SCOPED_TRACE(std::string(w.program) + " " + w.args.join(' ').toStdString() + " onto a link to another file system");
        const Ran r = RunTool(w, dir, home);
        ASSERT_TRUE(r.finished) << "still writing after two minutes";
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        EXPECT_TRUE(IsLink(target));
        EXPECT_NE(ReadBytes(far), kOld);
        EXPECT_GT(ReadBytes(far).size(), 0);
        // (The design's backup of the file it replaced may stand beside the link.)
        EXPECT_EQ(Leftovers(dir, false), QStringList());
        EXPECT_EQ(Leftovers(root.filePath(QStringLiteral("other"))), QStringList());
    }
    if (!other.mounted())
        GTEST_SKIP() << "links to another file system not tried: no tmpfs can be mounted here (" << other.why().toStdString()
                     << ")";
}
