// A page that embeds a large picture is saved, opened and saved again by the
// built page tool, each step a process of its own whose peak resident size
// is read when it ends. A save copies the picture's bytes from where they
// are held into the file a block at a time, and an open writes them to the
// picture's working copy the same way: no step holds the picture whole, so
// a save adds little to what placing the picture costs, and an open little
// to what opening a page of a small picture costs. The documents are checked byte for
// byte: the picture's bytes are in them as the picture file holds them, and
// a document saved again (also over itself) is the one it was.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void Put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray& b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A file of `head` followed by zeros up to `size` bytes, made without
// writing the zeros (the file system keeps them as a hole).
bool MakeSparse(const QString& file, const QByteArray& head, qint64 size)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(head) != head.size())
        return false;
    return f.resize(size);
}

// An uncompressed bottom-up bitmap of w x h pixels, 24 or 8 bits a pixel
// (then a grey palette); its pixels are zeros.
bool MakeBmp(const QString& file, int w, int h, int bits)
{
    const qint64 stride = ((qint64(w) * bits + 31) / 32) * 4;
    const int colours = bits == 8 ? 256 : 0;
    const qint64 offset = 14 + 40 + 4 * colours;
    const qint64 size = offset + stride * h;
    QByteArray b("BM");
    Put32(b, size);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    Put32(b, stride * h);
    Put32(b, 3780);
    Put32(b, 3780);
    Put32(b, colours);
    Put32(b, 0);
    for (int i = 0; i < colours; ++i)
        Put32(b, qint64(i) * 0x010101);
    return MakeSparse(file, b, size);
}

// An uncompressed RGB TIFF of w x h pixels in strips of 64 rows; its pixels
// are zeros.
bool MakeTiff(const QString& file, int w, int h)
{
    const int rowsPerStrip = 64;
    const int strips = (h + rowsPerStrip - 1) / rowsPerStrip;
    const qint64 stride = qint64(w) * 3;
    const int entries = 10;
    const qint64 bitsAt = 8 + 2 + 12 * entries + 4 + 2;
    const qint64 offsetsAt = bitsAt + 8;
    const qint64 countsAt = offsetsAt + 4 * strips;
    const qint64 dataAt = ((countsAt + 4 * strips) / 4096 + 1) * 4096;
    QByteArray b("II");
    Put16(b, 42);
    Put32(b, 8);
    Put16(b, entries);
    const auto entry = [&](int tag, int type, qint64 count, qint64 value) {
        Put16(b, tag);
        Put16(b, type);
        Put32(b, count);
        Put32(b, value);
    };
    entry(256, 4, 1, w);
    entry(257, 4, 1, h);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, strips, offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, rowsPerStrip);
    entry(279, 4, strips, countsAt);
    entry(284, 3, 1, 1);
    Put32(b, 0);
    while (b.size() < bitsAt)
        b.append('\0');
    for (int i = 0; i < 3; ++i)
        Put16(b, 8);
    while (b.size() < offsetsAt)
        b.append('\0');
    for (int s = 0; s < strips; ++s)
        Put32(b, dataAt + qint64(s) * rowsPerStrip * stride);
    for (int s = 0; s < strips; ++s)
        Put32(b, qint64(std::min(rowsPerStrip, h - s * rowsPerStrip)) * stride);
    while (b.size() < dataAt)
        b.append('\0');
    return MakeSparse(file, b, dataAt + stride * h);
}

struct ToolRun {
    int status = -1;
    double peakMB = 0;
    QByteArray errors;
};

// The launcher of a measured run: a small process that starts the tool as
// its own child (its output dropped) and prints the child's peak resident
// size and exit status (from wait4). The peak a process reports includes the memory of the
// process it was started from (a fork's copy, or the whole of a vfork's
// parent at exec), so the tool is started from this small one, never from
// the test.
const char kLauncher[] = "import os, sys\n"
                         "pid = os.fork()\n"
                         "if pid == 0:\n"
                         "    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)\n"
                         "    os.execv(sys.argv[1], sys.argv[1:])\n"
                         "_, status, usage = os.wait4(pid, 0)\n"
                         "print(usage.ru_maxrss, os.waitstatus_to_exitcode(status))\n";

// Runs the built tool in a process of its own, in an empty folder of `folder`
// (no file there has a picture's name), and gives its exit status and peak
// resident size. The wait is bounded: a run still going after ten minutes
// is ended (the process group this test started, by its id) and fails.
ToolRun RunTool(const QStringList& args, const QString& folder)
{
    ToolRun run;
    const QByteArray exe = QByteArrayLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc");
    const QByteArray errFile = QFile::encodeName(folder + QStringLiteral("/tool-errors.txt"));
    const QByteArray outFile = QFile::encodeName(folder + QStringLiteral("/tool-peak.txt"));
    const QString runFolder = folder + QStringLiteral("/run");
    QDir().mkpath(runFolder);
    const QByteArray runIn = QFile::encodeName(runFolder);
    std::vector<QByteArray> held{"python3", "-c", kLauncher, exe};
    for (const QString& a : args)
        held.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : held)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, runIn.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "python3", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        run.errors = QByteArray("cannot start python3: ") + std::strerror(spawned);
        return run;
    }
    int status = 0;
    bool ended = false;
    for (int tick = 0; tick < 600 * 20 && !ended; ++tick) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid)
            ended = true;
        else if (got < 0 && errno != EINTR)
            break;
        else
            ::usleep(50000);
    }
    if (!ended) {
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        run.errors = "the tool did not end within ten minutes";
        return run;
    }
    QFile e(QFile::decodeName(errFile));
    if (e.open(QIODevice::ReadOnly))
        run.errors = e.readAll();
    QFile o(QFile::decodeName(outFile));
    const QList<QByteArray> figures = o.open(QIODevice::ReadOnly) ? o.readAll().simplified().split(' ') : QList<QByteArray>();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || figures.size() != 2) {
        run.errors += "\nthe launcher failed";
        return run;
    }
    run.peakMB = figures[0].toDouble() / 1024.0;
    run.status = figures[1].toInt();
    return run;
}

// Whether file `a` from `at` holds the bytes of file `b` (all of them), read
// a block at a time.
bool HoldsFileAt(const QString& a, qint64 at, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || !fa.seek(at) ||
        fa.size() - at < fb.size())
        return false;
    while (!fb.atEnd()) {
        const QByteArray x = fb.read(4 << 20);
        if (x.isEmpty() || fa.read(x.size()) != x)
            return false;
    }
    return true;
}

bool SameFiles(const QString& a, const QString& b)
{
    return QFileInfo(a).size() == QFileInfo(b).size() && HoldsFileAt(a, 0, b);
}

// Where the bytes of the first embedded file begin in a document: after the
// key "EMBEDDED" and its count (a 32-bit integer for a large file).
qint64 EmbeddedBytesAt(const QString& document)
{
    QFile f(document);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(64 << 10);
    const qsizetype key = head.indexOf(QByteArray("\x06\x08" "EMBEDDED"));
    if (key < 0)
        return -1;
    const qsizetype count = key + 10;
    const int tag = count < head.size() ? static_cast<unsigned char>(head[count]) : -1;
    return count + (tag == 4 ? 5 : tag == 3 ? 3 : 2);
}

struct PictureCase {
    const char* name;
    const char* file;
    std::function<bool(const QString&, int side)> make;
    int side; // pixels a side of the large picture
};

class EmbeddedPictureMemory : public ::testing::TestWithParam<PictureCase> {};

} // namespace

TEST_P(EmbeddedPictureMemory, SaveOpenAndSaveAgainStayFarBelowThePicturesSize)
{
    const PictureCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Steps {
        ToolRun placeOnly, place, open, resaveOver;
        QString picture, saved, opened;
    };
    // The steps on a picture: placed alone (it is read through to check
    // it); placed and saved; opened and saved under another name; that one
    // opened and saved over itself.
    const auto runSteps = [&](const QString& tag, int side) {
        Steps s;
        s.picture = dir.filePath(tag + QLatin1String(c.file));
        s.saved = dir.filePath(tag + QStringLiteral("-placed.qw6"));
        s.opened = dir.filePath(tag + QStringLiteral("-opened.qw6"));
        if (!c.make(s.picture, side))
            return s;
        s.placeOnly = RunTool({QStringLiteral("--place"), s.picture}, dir.path());
        s.place = RunTool({QStringLiteral("--place"), s.picture, QStringLiteral("--save"), s.saved}, dir.path());
        s.open = RunTool({s.saved, QStringLiteral("--resave"), s.opened}, dir.path());
        s.resaveOver = RunTool({s.opened, QStringLiteral("--resave"), s.opened}, dir.path());
        return s;
    };
    const Steps small = runSteps(QStringLiteral("small"), 64);
    const Steps large = runSteps(QStringLiteral("large"), c.side);
    const double pictureMB = double(QFileInfo(large.picture).size()) / (1024.0 * 1024.0);
    ASSERT_GT(pictureMB, 100.0);
    for (const Steps* s : {&small, &large}) {
        ASSERT_EQ(s->placeOnly.status, 0) << s->placeOnly.errors.toStdString();
        ASSERT_EQ(s->place.status, 0) << s->place.errors.toStdString();
        ASSERT_EQ(s->open.status, 0) << s->open.errors.toStdString();
        ASSERT_EQ(s->resaveOver.status, 0) << s->resaveOver.errors.toStdString();
    }
    // A save adds less than half the picture's size to what placing it
    // costs, and an open (which does not read the picture through) less
    // than that above opening a page of a small picture: a step that held
    // the picture whole once (or, as a whole document in memory beside its
    // mapping, twice) is past it.
    const double bound = pictureMB / 2;
    std::printf("%s, %.0f MB: placed %.0f MB, placed and saved %.0f MB, opened and saved %.0f MB (a small "
                "picture's %.0f MB), saved over itself %.0f MB (%.0f MB)\n",
                c.name, pictureMB, large.placeOnly.peakMB, large.place.peakMB, large.open.peakMB, small.open.peakMB,
                large.resaveOver.peakMB, small.resaveOver.peakMB);
    EXPECT_LT(large.place.peakMB, large.placeOnly.peakMB + bound)
        << c.name << ": placed and saved, " << pictureMB << " MB picture";
    EXPECT_LT(large.open.peakMB, small.open.peakMB + bound)
        << c.name << ": opened and saved, " << pictureMB << " MB picture";
    EXPECT_LT(large.resaveOver.peakMB, small.resaveOver.peakMB + bound)
        << c.name << ": opened and saved over itself, " << pictureMB << " MB picture";
    // The document holds the picture's bytes as its file does, and saving it
    // again (under another name, then over itself) writes the same document.
    const qint64 at = EmbeddedBytesAt(large.saved);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(HoldsFileAt(large.saved, at, large.picture));
    EXPECT_TRUE(SameFiles(large.saved, large.opened));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EmbeddedPictureMemory,
    ::testing::Values(PictureCase{"24-bit bitmap", ".bmp", [](const QString& f, int s) { return MakeBmp(f, s, s, 24); }, 7168},
                      PictureCase{"8-bit bitmap", ".bmp", [](const QString& f, int s) { return MakeBmp(f, s, s, 8); }, 12288},
                      PictureCase{"uncompressed TIFF", ".tif", [](const QString& f, int s) { return MakeTiff(f, s, s); }, 7168}),
    [](const ::testing::TestParamInfo<PictureCase>& i) {
        return std::string(i.param.name[0] == '2' ? "Bmp24" : i.param.name[0] == '8' ? "Bmp8" : "Tiff");
    });
