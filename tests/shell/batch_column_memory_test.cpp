// A batch run of a data file of many short named sections keeps its columns
// in memory: the compile makes no temporary column file for them, only for a
// column above the bound, and the compiled log is the same, byte for byte,
// as when every column goes through a temporary file.
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include "compiler/BinaryData.h"
#include "foundation/Settings.h"
#include "platform/SafeFile.h"
#include "shell/BatchRun.h"
#include "shell/Commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The names of the files made in a folder while it is watched.
class CreatedFiles {
public:
    explicit CreatedFiles(const QString& folder)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~CreatedFiles()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CreatedFiles(const CreatedFiles&) = delete;
    CreatedFiles& operator=(const CreatedFiles&) = delete;
    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    // The names made since the last call.
    QStringList take()
    {
        QStringList names;
        alignas(inotify_event) char buf[1 << 16];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                if (e->len > 0)
                    names << QString::fromLocal8Bit(e->name);
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return names;
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

QStringList ColumnFiles(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        if (n.startsWith(QLatin1String("QND")) || n.startsWith(QLatin1String("QNT")))
            out << n;
    return out;
}

// A data file of the design's columns (a long GAMMA curve of `gammaRows`
// rows, the lithology, short curves and edit texts) and `named` more short
// named sections of three kinds.
QByteArray DataFile(int gammaRows, int named)
{
    QByteArray d = "SETUP:\t0\t-100\t452300.5\t6712840.25\t213.4\r\n"
                   "EDIT-TEXT:\tBOREHOLE\r\nBH-9\r\n\r\n"
                   "EDIT-TEXT:\tCLIENT\r\nWater Board\r\n\r\n"
                   "NOTE-TEXT:\tDRILLER\r\nMud rotary.\r\n\r\n"
                   "LITH:\tLITHOLOGY\r\n0\t-30\tsand\r\nFine sand.^0/1/0\r\n-30\t-100\tshale\r\nGrey shale.^0/1/0\r\n"
                   "END-DATA:\r\n"
                   "INTERBED:\tLITHOLOGY\r\n-50\t-52\tsandstone\t\r\nEND-DATA:\r\n";
    d += "CURVE:\tGAMMA\r\n";
    for (int i = 0; i < gammaRows; ++i)
        d += QByteArray::number(-100.0 * i / gammaRows, 'f', 4) + '\t' + QByteArray::number(40 + (i * 37) % 61) + "\r\n";
    d += "END-DATA:\r\nCURVE:\tRESISTIVITY\r\n0\t10\r\n-50\t200\r\n-100\t30\r\nEND-DATA:\r\n";
    for (int i = 0; i < named; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 3 == 0)
            d += "CURVE:\tC" + n + "\r\n0\t" + n + "\r\n-10\t12.5\r\n-20\t7\r\nEND-DATA:\r\n";
        else if (i % 3 == 1)
            d += "LITH:\tL" + n + "\r\n0\t-40\tsand\r\nSand " + n + ".^0/1/0\r\nEND-DATA:\r\n";
        else
            d += "INTERBED:\tI" + n + "\r\n-20\t-22\tshale\t\r\nEND-DATA:\r\n";
    }
    d += "END-LOG:\r\n";
    return d;
}

class BatchColumnMemoryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    test::ScopedRecordingResponder responder;

    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
        gLogSettings.CompilePositiveDepth = false;
        folder = dir.filePath("Site") + "/";
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        TBinaryData::ResetMemoryBounds();
        CloseSettingsFile();
        QFile::remove(SettingsFileName());
    }
    // Runs the batch file that compiles `data` into `log`, as the program's
    // batch entry does; the names of the files the run made in the
    // compiler's temporary folder go to `made`.
    void compile(const QString& data, const QString& log, QStringList& made)
    {
        const QString job = folder + QFileInfo(log).completeBaseName() + ".txt";
        WriteBytes(job, "DATAFILE=" + data.toLocal8Bit() + "\r\nSAVEFILE=" + log.toLocal8Bit() + "\r\n");
        TCommands c(QStringLiteral("BATCH=") + job, QStringLiteral("Corvane7 BATCH=") + job, 96);
        ASSERT_EQ(c.ClassifyParameter(), 0);
        const QString temp = plat::ProcessTempFolder();
        const QStringList before = QDir(temp).entryList(QDir::Files | QDir::Hidden);
        CreatedFiles created(temp);
        ASSERT_TRUE(created.watching());
        const TBatchOutcome out = RunBatchFile(c, TBatchHost{});
        EXPECT_EQ(out.exitStatus, 0) << out.reason.toStdString();
        made = created.take();
        // Nothing is left behind.
        EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  before.join(' ').toStdString());
    }
};

} // namespace

// Short columns make no file; a column above the bound makes its one file;
// with every column in files each makes its own. The three logs are one.
TEST_F(BatchColumnMemoryTest, ShortColumnsMakeNoFilesAndTheLogIsTheSameAsThroughFiles)
{
    const int named = 600;
    const QString data = folder + "Sections.dat";
    WriteBytes(data, DataFile(10000, named));

    QStringList made;
    TBinaryData::SetMemoryBounds(0, 0);
    compile(data, folder + "Files.qnt", made);
    const QByteArray throughFiles = ReadBytes(folder + "Files.qnt");
    ASSERT_GT(throughFiles.size(), 1000);
    // One binary file for each section at least, and text companions.
    EXPECT_GT(ColumnFiles(made).size(), named);
    EXPECT_FALSE(ColumnFiles(made).filter(QStringLiteral("QNT")).isEmpty());

    // The GAMMA curve (10,000 rows of 16 bytes) is above a bound of 64 KB:
    // it alone moves to a file.
    TBinaryData::SetMemoryBounds(64 << 10, TBinaryData::kStoreMemoryBound);
    compile(data, folder + "Mixed.qnt", made);
    EXPECT_EQ(ColumnFiles(made).size(), 1) << ColumnFiles(made).join(' ').toStdString();
    EXPECT_TRUE(ColumnFiles(made).value(0).startsWith(QLatin1String("QND")));
    EXPECT_EQ(ReadBytes(folder + "Mixed.qnt"), throughFiles);

    TBinaryData::ResetMemoryBounds();
    compile(data, folder + "Memory.qnt", made);
    EXPECT_EQ(ColumnFiles(made).join(' ').toStdString(), "");
    EXPECT_EQ(ReadBytes(folder + "Memory.qnt"), throughFiles);
}
