/*
 * Runs source scans for tests and turns what they find into test failures, either over the
 * program's own tree or over a few files written to a temporary one. For the real tree, the
 * findings are judged against the scan's list of exceptions. For a fixture, the expected lines are
 * read from marks in its own text and compared with the lines reported. The fixture functions take
 * the scan as a function of its folders, so the same rules can be pointed at the temporary tree.
 */
#include "support/FileScanChecks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace testsupport {

QStringList ProgramSourceFolders()
{
    return {QStringLiteral("apps"),       QStringLiteral("compiledlog"), QStringLiteral("compiler"),
            QStringLiteral("dataeditor"), QStringLiteral("design"),      QStringLiteral("designer"),
            QStringLiteral("foundation"), QStringLiteral("pagelayout"),  QStringLiteral("platform"),
            QStringLiteral("plotfile"),   QStringLiteral("shell"),       QStringLiteral("tools")};
}

void ExpectEverySiteExcused(const sourcescan::Scan& scan, const char* advice, bool oneSiteEach)
{
    const auto found = sourcescan::FindAll(sourcescan::SourceRoot(), scan);
    // The scan sees the sources at all: the excused sites are there.
    ASSERT_FALSE(found.empty()) << "no site found at all: is the source folder right?";
    const auto verdict = sourcescan::Judge(found, scan.exceptions, oneSiteEach);
    EXPECT_TRUE(verdict.unexcused.empty()) << advice << ":\n" << sourcescan::Describe(verdict.unexcused).toStdString();
    for (const sourcescan::Exception& e : verdict.unused)
        ADD_FAILURE() << "The exception " << e.file.toStdString() << " \"" << e.lineContains.toStdString()
                      << "\" matches no site any more: remove it from the list.";
    for (const sourcescan::Exception& e : verdict.broad)
        ADD_FAILURE() << "The exception " << e.file.toStdString() << " \"" << e.lineContains.toStdString()
                      << "\" excuses more than one site: an exception names one line.";
}

// An unreadable fixture gives an empty string, which ExpectMarkedLinesFound reports as a failure
// when it is the first file's text.
QString ReadScanFixture(const QString& folder, const QString& name)
{
    QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::vector<sourcescan::Finding> FindInTree(const std::function<sourcescan::Scan(const QStringList&)>& scanOf,
                                            const std::vector<std::pair<QString, QString>>& files)
{
    // The folder is deleted on return, so the findings outlast the files they name.
    QTemporaryDir root;
    if (!root.isValid() || !QDir(root.path()).mkpath(QStringLiteral("src"))) {
        ADD_FAILURE() << "no fixture tree could be made";
        return {};
    }
    for (const auto& [name, text] : files) {
        // Only src itself is made, so a name with a subfolder fails to open. Each file is closed,
        // and so flushed, at the end of its turn, before the scan reads it.
        QFile f(root.filePath(QStringLiteral("src/") + name));
        // Sizes are compared in UTF-8 bytes, since one accented letter is one QChar but two bytes.
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) != text.toUtf8().size()) {
            ADD_FAILURE() << "the fixture file " << name.toStdString() << " could not be written";
            return {};
        }
    }
    return sourcescan::FindAll(root.path(), scanOf({QStringLiteral("src")}));
}

std::vector<sourcescan::Finding> ExpectMarkedLinesFound(
    const std::function<sourcescan::Scan(const QStringList&)>& scanOf,
    const std::vector<std::pair<QString, QString>>& files, std::size_t marks)
{
    if (files.empty() || files.front().second.isEmpty()) {
        ADD_FAILURE() << "the fixture is empty";
        return {};
    }
    std::set<int> marked;
    const QStringList lines = files.front().second.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1String("// flagged")))
            marked.insert(i + 1);
    EXPECT_EQ(marked.size(), marks);
    const auto found = FindInTree(scanOf, files);
    std::set<int> reported;
    for (const auto& d : found) {
        reported.insert(d.line);
        // Findings may come from the first file only; the others just accompany it.
        EXPECT_EQ(d.file, QStringLiteral("src/") + files.front().first);
        // value() gives an empty string for a line number out of range, so a wrong number fails
        // the comparison instead of reading past the list.
        EXPECT_EQ(d.text, lines.value(d.line - 1).trimmed());
    }
    EXPECT_EQ(reported, marked) << sourcescan::Describe(found).toStdString();
    return found;
}

} // namespace testsupport
