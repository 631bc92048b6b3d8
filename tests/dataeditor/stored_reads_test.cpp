// Files that other programs wrote read as they did: every file of the
// bundled samples and of the shared example data (beside the checkout) is
// read by the readers of the data editor that take its kind (data files,
// workbooks, borehole files) and by the text decoder both programs use; what
// each reading gives is summed up in a digest that must equal the one
// recorded in data/stored_reads.txt.
//
// With CORVANE_RECORD_STORED_READS set, the digests are written to that file
// instead (run once on a tree whose reading is the one to keep).
#include <gtest/gtest.h>

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/ImportBH.h"
#include "dataeditor/XLExport.h"
#include "foundation/Settings.h"
#include "platform/TextCodec.h"
#include "support/RecordingResponder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace {

QString sharedData()
{
    for (const char* p : {CORVANE_SOURCE_DIR "/../shared/data", CORVANE_SOURCE_DIR "/../../shared/data"})
        if (QDir(QString::fromLatin1(p)).exists())
            return QDir(QString::fromLatin1(p)).canonicalPath();
    return QString();
}

void dumpDocument(QStringList& out, const TDataDocument& doc)
{
    out << QStringLiteral("comments ") + doc.Comments.join(QLatin1Char('|'));
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        out << QStringLiteral("page %1 %2 [%3] [%4] [%5]")
                   .arg(int(p->Role))
                   .arg(p->Type)
                   .arg(p->Caption, p->GridName, p->Titles().join(QLatin1Char('|')));
        QStringList widths;
        for (int c = 0; c < p->ColCount(); ++c)
            widths << QString::number(p->ColWidth(c));
        out << QStringLiteral("widths ") + widths.join(QLatin1Char(' '));
        for (int r = 1; r <= p->LastUsedRow(); ++r) {
            QStringList cells;
            for (int c = 0; c < p->ColCount(); ++c)
                cells << p->Cell(r, c);
            out << cells.join(QLatin1Char('\x1f'));
        }
    }
}

// What the readers make of the file, as text. Readers that name their file
// (a borehole import's comment, a workbook's documents) name it below "<root>",
// so a checkout or a copy of the data elsewhere reads the same.
QStringList reading(const QString& file, const QString& root)
{
    QStringList out;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly) && f.size() < (64 << 20))
        out << QStringLiteral("text ") +
                   QString::fromLatin1(QCryptographicHash::hash(plat::DecodeText(f.readAll()).toUtf8(),
                                                                QCryptographicHash::Sha1)
                                           .toHex());
    const QString ext = QFileInfo(file).suffix().toLower();
    try {
        if (ext == QLatin1String("dat")) {
            TDataDocument doc;
            const TDataFileReadResult r = ReadDataFile(doc, file);
            out << QStringLiteral("lost %1 ").arg(r.informationLost) + r.errorLines.join(QLatin1Char('|'));
            dumpDocument(out, doc);
        } else if (ext == QLatin1String("xlsx")) {
            TDataDocument first;
            std::vector<std::unique_ptr<TDataDocument>> more;
            TXLImport xl(file, &first);
            xl.NewDocument = [&](const QString&) {
                more.push_back(std::make_unique<TDataDocument>());
                return more.back().get();
            };
            out << QStringLiteral("imported %1 %2").arg(xl.ImportWorkbook()).arg(xl.OpenError);
            out << xl.DocumentNames.join(QLatin1Char('|'));
            dumpDocument(out, first);
            for (const auto& d : more)
                dumpDocument(out, *d);
        } else if (ext == QLatin1String("bh")) {
            TDataDocument doc;
            ImportBoreholeIntoDocument(doc, file, gLogSettings.CompileUnitInchs);
            dumpDocument(out, doc);
        }
    } catch (const std::exception& e) {
        out << QStringLiteral("refused ") + QString::fromLocal8Bit(e.what());
    }
    for (QString& l : out)
        l.replace(root, QStringLiteral("<root>"));
    return out;
}

} // namespace

TEST(StoredFiles, ReadAsTheyDid)
{
    const QString shared = sharedData();
    if (shared.isEmpty())
        GTEST_SKIP() << "no shared example data beside the checkout";
    gLogSettings.TextTerminator = QStringLiteral("^");
    const QString recorded = QStringLiteral(CORVANE_TEST_DATA "/stored_reads.txt");
    struct Root {
        QString label;
        QString path;
    };
    const Root roots[] = {{QStringLiteral("Samples"), QDir(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples")).canonicalPath()},
                          {QStringLiteral("shared"), shared}};
    QStringList lines;
    for (const Root& root : roots) {
        QStringList files;
        QDirIterator it(root.path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& file : files) {
            test::ScopedRecordingResponder quiet;
            const QByteArray digest =
                QCryptographicHash::hash(reading(file, root.path).join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex();
            lines << root.label + QLatin1Char('/') + QDir(root.path).relativeFilePath(file) + QLatin1Char('\t') +
                         QString::fromLatin1(digest);
        }
    }
    if (qEnvironmentVariableIsSet("CORVANE_RECORD_STORED_READS")) {
        QFile f(recorded);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        GTEST_SKIP() << "recorded " << lines.size() << " files";
    }
    QFile f(recorded);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Files added to the shared data later are not held to a recording.
    QHash<QString, QString> digests;
    for (const QString& l : want)
        digests.insert(l.section(QLatin1Char('\t'), 0, 0), l.section(QLatin1Char('\t'), 1));
    int compared = 0;
    for (const QString& l : lines) {
        const QString name = l.section(QLatin1Char('\t'), 0, 0);
        if (!digests.contains(name))
            continue;
        ++compared;
        EXPECT_EQ(l.section(QLatin1Char('\t'), 1), digests.value(name)) << name.toStdString() << " reads otherwise";
    }
    EXPECT_GE(compared, 60);
}
