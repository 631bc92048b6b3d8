// Every writer goes through the one writer: each program's save and export
// of a file named on its command line, each output of a batch run and the
// program's own files (its settings, its execution log). Pointed at a
// read-only file (mode 0444, in a folder the user may write), a link to one
// or a pipe, each refuses it by name, within a limit of the test's own (a
// writer that waits on the pipe is ended and named), and leaves it as it
// was, with no other file beside it (no backup, no temporary file), whoever
// runs the program (root included: a writer called in the test's own process
// runs with the permission bits applied); pointed at a link to a file on another
// file system, each writes through it, the link staying a link. (Devices
// and loops of links as targets: device_and_pipe_inputs_test.)
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/FullTmpfs.h"
#include "support/PermissionsApply.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/SymbolLibrary.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <sys/stat.h>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

const QString kCorpus = QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/");
const QString kSamples = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/");
const QString kBatchSample = QStringLiteral(CORVANE_BINARY_DIR "/bin/Samples/Borehole 1.dat");
const QByteArray kOld = "an older file that must stay as it is\r\n";
// How long one writer may take before it is taken to wait on its target.
constexpr int kLimitMs = 90000;

struct Writer {
    QString program;
    QStringList args; // OUT: the target's path; DIR: its folder
    QString target;   // the target's path: DIR/..., or HOME/... for the program's own files
    QByteArray batch{}; // Corvane7: the batch file (OUT and IN replaced), run as DIR/Job.txt
    bool ownFile = false; // the program's own file: the run goes on without it
    // A writer called in this process instead of a program: true when it
    // wrote, else false with its message in `errors`.
    std::function<bool(const QString& target, QString& errors)> write{};
    // What the target holds before the writer runs (a library for the
    // library writers, which refuse any other file for what it is).
    QByteArray old = kOld;
};

enum class Target { ReadOnly, LinkToReadOnly, Pipe, LinkToAnotherFileSystem };

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

QString Expand(QString s, const QString& dir, const QString& home, const QString& in)
{
    s.replace(QStringLiteral("DIR"), dir);
    s.replace(QStringLiteral("HOME"), home);
    s.replace(QStringLiteral("IN/"), in + QLatin1Char('/'));
    return s;
}

Ran RunWriter(const Writer& w, const QString& dir, const QString& home, const QString& in, const QString& target)
{
    QStringList args;
    for (const QString& a : w.args)
        args << Expand(QString(a).replace(QStringLiteral("OUT"), target), dir, home, in);
    if (!w.batch.isEmpty()) {
        QByteArray batch = w.batch;
        batch.replace("OUT", QFile::encodeName(target)).replace("IN/", QFile::encodeName(in) + '/');
        batch.replace("DIR/", QFile::encodeName(dir) + '/');
        WriteBytes(dir + QStringLiteral("/Job.txt"), batch);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "DISPLAY", "WAYLAND_DISPLAY", "CORVANE_UNATTENDED"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_SCREEN"), QStringLiteral("1920x1080@96"));
    env.insert(QStringLiteral("CORVANE_NO_PRINTER"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/") + w.program, args);
    Ran r;
    if (!p.waitForStarted(10000))
        return r;
    r.finished = p.waitForFinished(kLimitMs);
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

bool IsPipe(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

dev_t Device(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

// Files a writer left beside `name` in `dir`: its temporary files (hidden
// names) and, with `backups`, backups ("name.~ext", "~name").
QStringList Leftovers(const QString& dir, bool backups = true)
{
    QStringList left;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('~')) ||
            (backups && name.contains(QLatin1String(".~"))))
            left << name;
    return left;
}

// The writer's temporary files of the one target: ".<name>.~..." beside it.
QStringList TemporariesOf(const QString& target)
{
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
}

const QString kSystem = QStringLiteral("HOME/Documents/Corvane 7/System/");

// A library of records 0 to 1000, record `marked` holding one segment.
QByteArray Library(int recordSize, int marked)
{
    QByteArray bytes(1001 * recordSize, '\0');
    QByteArray record;
    if (recordSize == kPatternRecordSize) {
        TPatternRecord p;
        p.count = 1;
        p.cellWidth = p.cellHeight = 4;
        p.segments[0] = TPatternSegment{0, 0, 4, 4};
        record = p.toBytes();
    } else {
        TSymbolRecord s;
        s.count = 1;
        s.segments[0] = TSymbolSegment{-5, -5, 5, 5};
        record = s.toBytes();
    }
    return bytes.replace(qsizetype(marked) * recordSize, recordSize, record);
}

// A library writer called here: false with its message when it threw.
Writer LibraryWriter(const char* name, const QString& target, int recordSize, std::function<void(const QString&)> write)
{
    Writer w{QString::fromLatin1(name), {}, target};
    w.old = Library(recordSize, 3);
    w.write = [write](const QString& t, QString& errors) {
        try {
            write(t);
            return true;
        } catch (const std::exception& e) {
            errors = ExceptionMessage(e);
            return false;
        }
    };
    return w;
}

// Another library beside the target, for the writers that take records from one.
QString SourceLibraryBeside(const QString& target, int recordSize)
{
    const QString source = QFileInfo(target).absolutePath() + (recordSize == kPatternRecordSize
                                                                   ? QStringLiteral("/source.pat")
                                                                   : QStringLiteral("/source.sym"));
    WriteBytes(source, Library(recordSize, 7));
    return source;
}

// Every way the library windows and the library objects write a library.
std::vector<Writer> LibraryWriters()
{
    const QString sym = QStringLiteral("DIR/lib.sym"), pat = QStringLiteral("DIR/lib.pat");
    constexpr int kSym = kSymbolRecordSize, kPat = kPatternRecordSize;
    const auto edited = [](const QString& target) {
        // Edit says at once when the library cannot be written; OK saves.
        if (const QString problem = LibraryWriteProblem(target); !problem.isEmpty())
            throw ELibraryError(problem);
    };
    return {
        LibraryWriter("the symbol editor", sym, kSym,
                      [edited](const QString& t) {
                          edited(t);
                          SaveSymbolRecord(t, 5, TSymbolRecord::fromBytes(Library(kSym, 3).mid(3 * kSym, kSym)));
                      }),
        LibraryWriter("the pattern editor", pat, kPat,
                      [edited](const QString& t) {
                          edited(t);
                          SavePatternRecord(t, 5, TPatternRecord::fromBytes(Library(kPat, 3).mid(3 * kPat, kPat)));
                      }),
        LibraryWriter("symbol_object::WriteSymbol", sym, kSym,
                      [](const QString& t) {
                          symbol_object lib(t);
                          lib.ReadSymbol(3);
                          lib.WriteSymbol(5);
                      }),
        LibraryWriter("pattern_object::WritePattern", pat, kPat,
                      [](const QString& t) {
                          pattern_object lib(t);
                          lib.ReadPattern(3);
                          lib.WritePattern(5);
                      }),
        LibraryWriter("MoveSymbolRange", sym, kSym, [](const QString& t) { MoveSymbolRange(t, 3, 3, 9); }),
        LibraryWriter("ImportSymbolRange", sym, kSym,
                      [](const QString& t) { ImportSymbolRange(SourceLibraryBeside(t, kSym), t, 7, 7, 9); }),
        LibraryWriter("ImportPatternRange", pat, kPat,
                      [](const QString& t) { ImportPatternRange(SourceLibraryBeside(t, kPat), t, 7, 7, 9); }),
        LibraryWriter("CopyLibraryFile (Save As)", sym, kSym,
                      [](const QString& t) {
                          if (const QString problem = CopyLibraryFile(SourceLibraryBeside(t, kSym), t); !problem.isEmpty())
                              throw ELibraryError(problem);
                      }),
    };
}

std::vector<Writer> Writers()
{
    const QString page = kCorpus + QStringLiteral("page_print/four_shapes.qw6");
    const QString data = kCorpus + QStringLiteral("data_file/borehole1.dat");
    const QString renderer = QStringLiteral("corvane_logrender");
    std::vector<Writer> rows = {
        {"corvane_import", {data, "--xlsx", "OUT"}, "DIR/out.xlsx"},
        {"corvane_import", {kCorpus + "keyword_file/Corvane.Key", "--tab2004", "OUT"}, "DIR/out.tab"},
        {"corvane_import", {"IN/old.txt", "--key", "OUT", "--edition", "99"}, "DIR/out.key"},
        {"corvane_design", {kSamples + "lithology1.ldfx", "OUT"}, "DIR/out.ldfx"},
        {renderer, {data, "DIR"}, "DIR/borehole1.qnt"},
        {renderer, {data, "DIR"}, "DIR/borehole1 page 1.png"},
        {"pagenfold_doc", {page, "--resave", "OUT"}, "DIR/out.qw6"},
        {"pagenfold_doc", {page, "--png", "OUT"}, "DIR/out.png"},
        {"pagenfold_doc", {page, "--export", "OUT"}, "DIR/out.emf"},
        {"pagenfold_doc", {page, "--print-pdf", "OUT"}, "DIR/out.pdf"},
        {"pagenfold_doc", {"--script", kCorpus + "page_script/shapes.txt", "--save", "OUT"}, "DIR/out.qw6"},
        {"pagenfold_plot", {kCorpus + "plot_file/lines.gm6", "--png", "OUT"}, "DIR/out.png"},
    };
    // The log renderer's exports, one for each kind it writes.
    for (const char* kind : {"bmp", "jpeg", "png", "tiff", "wmf", "emf", "html"})
        rows.push_back({renderer, {data, "DIR", QStringLiteral("--export=") + kind, "--export-file=OUT"},
                        QStringLiteral("DIR/out.") + kind});
    // A batch run's outputs, each alone in its run.
    const QByteArray dataLine = "DATAFILE=IN/Well-A.dat\r\n";
    for (const auto& [key, name] : std::vector<std::pair<QByteArray, QString>>{
             {"SAVEFILE", "Well-A.qnt"}, {"PNG", "Well-A.png"}, {"TIFF", "Well-A.tif"}, {"JPEG", "Well-A.jpg"},
             {"BITMAP", "Well-A.bmp"}, {"EMF", "Well-A.emf"}, {"WMF", "Well-A.wmf"}, {"HTMLFILE", "Well-A.html"},
             {"DEBUG", "Report.txt"}})
        rows.push_back({"Corvane7", {"BATCH=DIR/Job.txt"}, "DIR/" + name, dataLine + key + "=OUT\r\n"});
    // The program's own files: the execution log, written by every run, and
    // the settings files, written by the one settings writer (a batch run
    // keeps its settings to itself, so the writer is called here).
    const QByteArray run = dataLine + "SAVEFILE=DIR/Well-A.qnt\r\n";
    rows.push_back({"Corvane7", {"BATCH=DIR/Job.txt"}, kSystem + "Corvane7.LOG", run, true});
    Writer settings{"IniFile::save", {}, kSystem + "Corvane 7.ini"};
    settings.write = [](const QString& target, QString& errors) {
        plat::IniFile ini(target);
        const bool written = ini.WriteString(QStringLiteral("Compile"), QStringLiteral("Top Depth"), QStringLiteral("12.5"));
        errors = ini.lastError();
        return written;
    };
    rows.push_back(settings);
    for (Writer& w : LibraryWriters())
        rows.push_back(std::move(w));
    return rows;
}

const char* Describe(Target t)
{
    switch (t) {
    case Target::ReadOnly: return "a read-only file";
    case Target::LinkToReadOnly: return "a link to a read-only file";
    case Target::Pipe: return "a pipe";
    case Target::LinkToAnotherFileSystem: return "a link to a file on another file system";
    }
    return "";
}

// A folder on another file system than `here` that this process may write:
// one the machine has (a tmpfs such as /dev/shm), else a tmpfs mounted for
// the test. Empty, with the reason, when there is none.
class OtherFileSystem {
public:
    explicit OtherFileSystem(const QString& here, const QString& mountPoint)
    {
        const dev_t own = Device(here);
        for (const QString& base : {QStringLiteral("/dev/shm"), QStringLiteral("/run/shm"), QStringLiteral("/var/tmp"),
                                    QStringLiteral("/tmp"), QDir::homePath()}) {
            if (!QFileInfo(base).isDir() || Device(base) == own)
                continue;
            auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/corvane-far-XXXXXX"));
            if (dir->isValid() && Device(dir->path()) != own) {
                m_dir = std::move(dir);
                m_path = m_dir->path();
                return;
            }
        }
        m_tmpfs = std::make_unique<test::FullTmpfs>(mountPoint, "64m");
        if (m_tmpfs->mounted())
            m_path = mountPoint;
        else
            m_why = QStringLiteral("no folder of this machine lies on another file system than %1 and may be written, "
                                   "and no tmpfs can be mounted (%2)")
                        .arg(here, m_tmpfs->why());
    }
    QString path() const { return m_path; }
    QString why() const { return m_why; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::FullTmpfs> m_tmpfs;
    QString m_path;
    QString m_why;
};

class WritersTable : public ::testing::TestWithParam<Target> {};

} // namespace

TEST_P(WritersTable, EveryWriterRefusesWhatItMayNotReplaceAndWritesThroughALinkToAnotherFileSystem)
{
    const Target kind = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString in = root.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(in));
    QByteArray table;
    for (int i = 1; i <= 20; ++i)
        table += QStringLiteral("KEYWORD%1\t%2/3.0/16777215/0\t100\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(i % 30 + 1).toLatin1();
    WriteBytes(in + QStringLiteral("/old.txt"), table);
    ASSERT_TRUE(QFile::copy(kBatchSample, in + QStringLiteral("/Well-A.dat")));
    std::unique_ptr<OtherFileSystem> other;
    if (kind == Target::LinkToAnotherFileSystem) {
        other = std::make_unique<OtherFileSystem>(root.path(), root.filePath(QStringLiteral("mounted")));
        if (other->path().isEmpty())
            GTEST_SKIP() << "links to another file system not tried: " << other->why().toStdString();
    }

    int n = 0;
    for (const Writer& w : Writers()) {
        if (!w.write && !QFile::exists(QStringLiteral(CORVANE_BINARY_DIR "/bin/") + w.program)) {
            ADD_FAILURE() << w.program.toStdString() << " is not built";
            continue;
        }
        // A case of its own: its folder and the home the program runs with.
        const QString dir = root.filePath(QStringLiteral("case%1").arg(++n));
        const QString home = dir + QStringLiteral("/home");
        const QString target = Expand(w.target, dir, home, in);
        ASSERT_TRUE(QDir().mkpath(dir) && QDir().mkpath(home));
        if (w.write) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        }
        SCOPED_TRACE(w.program.toStdString() + " " + w.args.join(' ').toStdString() + " " + w.batch.simplified().toStdString() +
                     " onto " + Describe(kind) + " as " + target.toStdString());
        if (w.ownFile) {
            // The program's folders and files as its first run leaves them.
            const Ran first = RunWriter(w, dir, home, in, target);
            ASSERT_TRUE(first.finished && first.exitCode == 0) << "the first run failed: " << first.errors.toStdString();
            ASSERT_TRUE(QFile::remove(target));
        }
        // What the target is, and the file that must stay (or change) behind it.
        QString file = target;
        if (kind == Target::Pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        } else {
            if (kind == Target::LinkToReadOnly)
                file = root.filePath(QStringLiteral("kept%1").arg(n));
            else if (kind == Target::LinkToAnotherFileSystem)
                file = other->path() + QStringLiteral("/far%1").arg(n);
            WriteBytes(file, w.old);
            if (kind != Target::LinkToAnotherFileSystem) {
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
            }
            if (file != target) {
                ASSERT_TRUE(QFile::link(file, target));
            }
        }
        const ino_t inode = Inode(file);
        Ran r;
        if (w.write) {
            // As any user: the permission bits hold for root too.
            const test::PermissionsApply asAnyUser;
            r.exitCode = w.write(target, r.errors) ? 0 : 1;
            r.finished = true;
        } else {
            r = RunWriter(w, dir, home, in, target);
        }
        ASSERT_TRUE(r.finished) << w.program.toStdString() << " was still running after " << kLimitMs / 1000
                                << " s: it waits on its target " << target.toStdString();
        if (kind == Target::LinkToAnotherFileSystem) {
            // Written through: the link stays, the file behind it holds the new content.
            EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
            EXPECT_TRUE(IsLink(target));
            EXPECT_NE(ReadBytes(file), w.old);
            EXPECT_GT(ReadBytes(file).size(), 0);
            EXPECT_EQ(TemporariesOf(target), QStringList());
            // (The design's backup of the file it replaced may stand beside the link.)
            if (!w.ownFile) {
                EXPECT_EQ(Leftovers(dir, false), QStringList());
            }
            EXPECT_EQ(Leftovers(other->path()), QStringList());
            continue;
        }
        if (!w.ownFile) {
            EXPECT_NE(r.exitCode, 0) << "the writer says it wrote: " << r.errors.toStdString();
        }
        EXPECT_TRUE(r.errors.contains(target)) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(QLatin1String(kind == Target::Pipe ? "not a regular file" : "read-only")))
            << r.errors.toStdString();
        if (kind == Target::Pipe) {
            EXPECT_TRUE(IsPipe(target)) << "the pipe was replaced";
        } else {
            EXPECT_EQ(ReadBytes(file), w.old);
            EXPECT_EQ(Inode(file), inode) << "the read-only file was replaced";
            EXPECT_EQ(Mode(file), 0444u);
            EXPECT_EQ(kind == Target::LinkToReadOnly, IsLink(target));
        }
        EXPECT_EQ(TemporariesOf(target), QStringList());
        if (!w.ownFile) {
            EXPECT_EQ(Leftovers(dir), QStringList()) << "a backup or a temporary file was written";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, WritersTable,
                         ::testing::Values(Target::ReadOnly, Target::LinkToReadOnly, Target::Pipe,
                                           Target::LinkToAnotherFileSystem),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             switch (info.param) {
                             case Target::ReadOnly: return std::string("ReadOnlyFile");
                             case Target::LinkToReadOnly: return std::string("LinkToAReadOnlyFile");
                             case Target::Pipe: return std::string("Pipe");
                             case Target::LinkToAnotherFileSystem: return std::string("LinkToAnotherFileSystem");
                             }
                             return std::string();
                         });
