// Prints to a file are saved as every other file: the printer writes a
// hidden temporary file beside the target, which replaces the target only
// when the whole document was written. A full disk is made by the process's
// file size limit (as `ulimit -f` does; always available), by a small tmpfs
// filled to the brim (where this process may mount one) and by the
// safe-write helper's room for tests.
#include "platform/Printers.h"
#include "platform/SafeFile.h"

#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/FullTmpfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Everything in the folder but the names given.
QStringList Others(const QString& folder, const QStringList& known)
{
    QStringList out;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : all)
        if (!known.contains(n))
            out << n;
    return out;
}

QString SystemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// What a print job draws: a few pages of text and lines (a document of some
// tens of kilobytes).
struct PrintOutcome {
    bool ready = false;
    bool begun = false;
    bool saved = false;
    QString error;
    QString nameWhilePrinting; // the printer's output file between begin and end
    QString nameAfter;         // and after finish()
};

PrintOutcome PrintDocument(QPrinter& printer, int pages = 3, bool abort = false)
{
    PrintOutcome out;
    plat::PrintFileGuard guard(printer);
    out.ready = guard.ready();
    if (!out.ready) {
        out.error = guard.errorString();
        out.nameAfter = printer.outputFileName();
        return out;
    }
    QPainter painter;
    out.begun = painter.begin(&printer);
    out.nameWhilePrinting = printer.outputFileName();
    if (out.begun) {
        for (int page = 0; page < pages; ++page) {
            for (int i = 0; i < 200; ++i) {
                painter.drawText(100, 100 + i * 40, QStringLiteral("Page %1, line %2: sandstone, siltstone, clay").arg(page).arg(i));
                painter.drawLine(50, 100 + i * 40, 3000 + (i * 37) % 500, 120 + i * 40);
            }
            if (page + 1 < pages)
                printer.newPage();
        }
    }
    const bool ended = out.begun && painter.end();
    out.saved = guard.finish(ended, abort);
    out.error = guard.errorString();
    out.nameAfter = printer.outputFileName();
    return out;
}

// The process's file size limit for a while (SIGXFSZ ignored, so a write past
// it fails with EFBIG as under `ulimit -f` in a shell that ignores it).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool set() const { return m_set; }

private:
    struct rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

std::unique_ptr<QPrinter> PdfPrinter(const QString& file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

class PrintFile : public ::testing::Test {
protected:
    void TearDown() override { plat::SetSafeWriteRoomForTests(-1); }
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(PrintFile, AWholePrintReplacesTheFileAndKeepsItsPermissions)
{
    const QString target = path("log.pdf");
    WriteBytes(target, QByteArray(3000, 'o'));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    auto printer = PdfPrinter(target);
    const PrintOutcome r = PrintDocument(*printer);
    EXPECT_TRUE(r.saved) << r.error.toStdString();
    // The printer wrote a hidden file beside the target, and names the target
    // again afterwards.
    EXPECT_NE(r.nameWhilePrinting, target);
    EXPECT_EQ(QFileInfo(r.nameWhilePrinting).absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_TRUE(QFileInfo(r.nameWhilePrinting).fileName().startsWith(QStringLiteral(".log.pdf")));
    EXPECT_EQ(r.nameAfter, target);
    const QByteArray bytes = ReadBytes(target);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_GT(bytes.size(), 5000);
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(Others(dir.path(), {"log.pdf"}), QStringList());

    // A new file is made as well.
    printer->setOutputFileName(path("new.pdf"));
    EXPECT_TRUE(PrintDocument(*printer, 1).saved);
    EXPECT_TRUE(ReadBytes(path("new.pdf")).startsWith("%PDF-"));
    EXPECT_EQ(Others(dir.path(), {"log.pdf", "new.pdf"}), QStringList());
}

// The file size limit cuts the document at several places: at its start,
// within, and a few bytes before its end (the trailer cut short).
TEST_F(PrintFile, AFileSizeLimitKeepsTheOldFileAndSaysWhy)
{
    // The size of the whole document, printed without a limit.
    auto probe = PdfPrinter(path("probe.pdf"));
    ASSERT_TRUE(PrintDocument(*probe).saved);
    const qint64 whole = QFileInfo(path("probe.pdf")).size();
    ASSERT_GT(whole, 5000);
    QFile::remove(path("probe.pdf"));

    const QString target = path("log.pdf");
    const QByteArray old(3000, 'o');
    for (const qint64 limit : {qint64(1), qint64(1024), whole / 2, whole - 20, whole - 3}) {
        SCOPED_TRACE(limit);
        WriteBytes(target, old);
        auto printer = PdfPrinter(target);
        PrintOutcome r;
        {
            FileSizeLimit cap{rlim_t(limit)};
            ASSERT_TRUE(cap.set());
            r = PrintDocument(*printer);
        }
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_TRUE(r.error.contains(QStringLiteral("\"") + target + QStringLiteral("\""))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(SystemError(EFBIG))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("The file was left as it was."))) << r.error.toStdString();
        EXPECT_EQ(r.nameAfter, target);
        EXPECT_EQ(Others(dir.path(), {"log.pdf"}), QStringList());
    }
}

TEST_F(PrintFile, TheHelpersRoomForTestsCutsThePrintedFileToo)
{
    const QString target = path("index.pdf");
    const QByteArray old(2000, 'x');
    WriteBytes(target, old);
    plat::SetSafeWriteRoomForTests(4096);
    auto printer = PdfPrinter(target);
    const PrintOutcome r = PrintDocument(*printer);
    plat::SetSafeWriteRoomForTests(-1);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_TRUE(r.error.contains(target)) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(SystemError(ENOSPC))) << r.error.toStdString();
    EXPECT_EQ(Others(dir.path(), {"index.pdf"}), QStringList());
}

TEST_F(PrintFile, AnAbortedPrintOrAMissingFolderLeavesEverythingAsItWas)
{
    const QString target = path("log.pdf");
    const QByteArray old(3000, 'o');
    WriteBytes(target, old);
    auto printer = PdfPrinter(target);
    const PrintOutcome aborted = PrintDocument(*printer, 2, true);
    EXPECT_FALSE(aborted.saved);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_TRUE(aborted.error.contains(target)) << aborted.error.toStdString();
    EXPECT_TRUE(aborted.error.contains(QStringLiteral("aborted"))) << aborted.error.toStdString();
    EXPECT_EQ(aborted.nameAfter, target);
    EXPECT_EQ(Others(dir.path(), {"log.pdf"}), QStringList());

    // A folder that does not exist: nothing is printed, and the reason names
    // the file.
    const QString missing = path("no such folder/log.pdf");
    printer->setOutputFileName(missing);
    const PrintOutcome r = PrintDocument(*printer);
    EXPECT_FALSE(r.ready);
    EXPECT_TRUE(r.error.contains(missing)) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(SystemError(ENOENT))) << r.error.toStdString();
    EXPECT_EQ(r.nameAfter, missing);
    EXPECT_FALSE(QFileInfo::exists(path("no such folder")));

    // A dropped guard (a print that ended by an exception) leaves nothing.
    printer->setOutputFileName(target);
    {
        plat::PrintFileGuard guard(*printer);
        ASSERT_TRUE(guard.ready());
        QPainter painter(printer.get());
        painter.drawText(100, 100, QStringLiteral("unfinished"));
        painter.end();
    }
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(printer->outputFileName(), target);
    EXPECT_EQ(Others(dir.path(), {"log.pdf"}), QStringList());
}

TEST_F(PrintFile, APrinterWithoutAFilePassesThrough)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    plat::PrintFileGuard guard(printer);
    EXPECT_TRUE(guard.ready());
    EXPECT_FALSE(guard.toFile());
    EXPECT_TRUE(printer.outputFileName().isEmpty());
    EXPECT_TRUE(guard.finish(true));
    EXPECT_FALSE(guard.finish(true, true));
    EXPECT_EQ(Others(dir.path(), {}), QStringList());
}

// A real full file system: a 1 MB tmpfs filled up.
class PrintFileOnTmpfs : public test::FullTmpfsTest {};

TEST_F(PrintFileOnTmpfs, AFullDiskKeepsTheOldFile)
{
    const QString target = mountPoint + QStringLiteral("/log.pdf");
    const QByteArray old(3000, 'o');
    WriteBytes(target, old);
    Fill();
    for (int pages : {1, 4}) {
        SCOPED_TRACE(pages);
        auto printer = PdfPrinter(target);
        const PrintOutcome r = PrintDocument(*printer, pages);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_TRUE(r.error.contains(target)) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(SystemError(ENOSPC))) << r.error.toStdString();
        EXPECT_EQ(Others(mountPoint, {"log.pdf", "FILL"}), QStringList());
    }
    // With room again the print replaces the file.
    QFile::remove(mountPoint + QStringLiteral("/FILL"));
    auto printer = PdfPrinter(target);
    const PrintOutcome r = PrintDocument(*printer);
    EXPECT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_TRUE(ReadBytes(target).startsWith("%PDF-"));
    EXPECT_EQ(Others(mountPoint, {"log.pdf"}), QStringList());
}

} // namespace
