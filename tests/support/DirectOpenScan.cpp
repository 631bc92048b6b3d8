#include "support/DirectOpenScan.h"

#include <QRegularExpression>
#include <QSet>

namespace testsupport {

namespace {

constexpr sourcescan::Blank kBlank = sourcescan::Blank::CommentsAndLiterals;

QSet<QString> Captures(const QString& text, const QRegularExpression& re, int group = 1)
{
    QSet<QString> names;
    for (auto it = re.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(group));
    return names;
}

bool IsWriteOnlyMode(const QString& args)
{
    const bool writes = args.contains(QLatin1String("WriteOnly")) || args.contains(QLatin1String("Append"));
    const bool reads = args.contains(QLatin1String("ReadOnly")) || args.contains(QLatin1String("ReadWrite"));
    return writes && !reads;
}

} // namespace

QSet<QString> FileVariables(const QString& declared)
{
    // QFile f(...), QFile m_file;, QFile* f = ..., std::unique_ptr<QFile> f,
    // f = std::make_unique<QFile>(...), f = new QFile.
    QSet<QString> files = Captures(declared, QRegularExpression(QStringLiteral(R"(\bQFile\s*[*&]?\s*(\w+)\s*[;({=,)\[])")));
    files += Captures(declared, QRegularExpression(QStringLiteral(R"(<\s*QFile\s*>\s*(\w+))")));
    files += Captures(declared, QRegularExpression(QStringLiteral(R"((\w+)\s*=\s*(?:std::make_unique\s*<\s*QFile\s*>|new\s+QFile\b))")));
    return files;
}

QSet<QString> PictureVariables(const QString& declared)
{
    return Captures(declared, QRegularExpression(QStringLiteral(R"(\b(?:QImage|QPixmap)\s*[*&]?\s*(\w+)\s*[;({=])")));
}

std::vector<sourcescan::Finding> DirectOpensIn(const sourcescan::SourceFile& file, const QString& header)
{
    const QString& code = file.code;
    const QString declared = code + QLatin1Char('\n') + sourcescan::BlankSource(header, kBlank);
    const QSet<QString> files = FileVariables(declared);
    const QSet<QString> images = PictureVariables(declared);
    // Files opened through the platform's regular-file check.
    const QSet<QString> checked = Captures(
        code, QRegularExpression(QStringLiteral(R"(OpenRegularFile\s*\(\s*\*?\s*(?:\w+\s*(?:\.|->)\s*)*(\w+))")));

    static const QRegularExpression openCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*open\s*\(([^)]*))"));
    static const QRegularExpression readCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*(readAll|map)\s*\()"));
    static const QRegularExpression loadCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*load\s*\()"));
    static const QRegularExpression posixOpen(QStringLiteral(R"((?:^|[^\w.>])(?:::)?open\s*\(([^;]*))"));
    struct Always {
        QRegularExpression re;
        const char* what;
    };
    static const std::vector<Always> always = {
        {QRegularExpression(QStringLiteral(R"(\bstd::(?:i|)fstream\b|\bifstream\b)")), "std::ifstream"},
        {QRegularExpression(QStringLiteral(R"(\b(?:fopen|freopen|fdopen)\s*\()")), "fopen"},
        // On a path; a reader of a device (&buffer) reads what was read.
        {QRegularExpression(QStringLiteral(R"(\bQImageReader\b(?:\s+\w+)?\s*[({]\s*[^&)}\s])")), "QImageReader"},
        {QRegularExpression(QStringLiteral(R"(\bTIFFOpen\s*\()")), "TIFFOpen"},
        {QRegularExpression(QStringLiteral(R"(\bQFile::copy\s*\()")), "QFile::copy"},
        {QRegularExpression(QStringLiteral(R"(\bmmap\s*\()")), "mmap"},
    };

    std::vector<sourcescan::Finding> found;
    for (qsizetype i = 0; i < file.codeLines.size(); ++i) {
        const QString& l = file.codeLines[i];
        QStringList whats;
        for (auto it = openCall.globalMatch(l); it.hasNext();) {
            const auto m = it.next();
            if (files.contains(m.captured(1)) && !IsWriteOnlyMode(m.captured(2)))
                whats << QStringLiteral("QFile::open");
        }
        for (auto it = readCall.globalMatch(l); it.hasNext();) {
            const auto m = it.next();
            // A mapping is never safe on a user's file, checked or not: a file
            // shortened while it is read ends the program on the next page.
            const bool map = m.captured(2) == QLatin1String("map");
            if (files.contains(m.captured(1)) && (map || !checked.contains(m.captured(1))))
                whats << (map ? QStringLiteral("QFile::map") : QStringLiteral("QFile::readAll"));
        }
        for (auto it = loadCall.globalMatch(l); it.hasNext();)
            if (images.contains(it.next().captured(1)))
                whats << QStringLiteral("QImage::load");
        for (auto it = posixOpen.globalMatch(l); it.hasNext();) {
            const QString args = it.next().captured(1);
            if (args.contains(QLatin1String("O_")) && !args.contains(QLatin1String("O_WRONLY")))
                whats << QStringLiteral("::open");
        }
        for (const Always& a : always)
            if (a.re.match(l).hasMatch())
                whats << QString::fromLatin1(a.what);
        if (!whats.isEmpty())
            found.push_back({file.rel, int(i + 1), file.lines.value(i).trimmed(), whats.join(QStringLiteral(", "))});
    }
    return found;
}

std::vector<sourcescan::Finding> ScanSourceText(const QString& file, const QString& source, const QString& header)
{
    return DirectOpensIn(sourcescan::MakeSourceFile(file, source, kBlank), header);
}

sourcescan::Scan DirectOpenScan(const QStringList& folders, const std::vector<sourcescan::Exception>& exceptions)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.blank = kBlank;
    scan.finder = [](const sourcescan::SourceFile& file) {
        return DirectOpensIn(file, file.rel.endsWith(QLatin1String(".cpp")) ? file.Sibling(QStringLiteral(".h"))
                                                                             : QString());
    };
    scan.exceptions = exceptions;
    return scan;
}

} // namespace testsupport
