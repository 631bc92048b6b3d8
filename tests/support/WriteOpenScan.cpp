#include "support/WriteOpenScan.h"

#include "support/DirectOpenScan.h"

#include <QRegularExpression>
#include <QSet>

namespace testsupport {

namespace {

constexpr sourcescan::Blank kBlank = sourcescan::Blank::CommentsAndLiterals;

bool WritingMode(const QString& args)
{
    static const QRegularExpression writes(QStringLiteral(R"(\b(?:WriteOnly|Append|ReadWrite)\b)"));
    return writes.match(args).hasMatch();
}

// The mode of a fopen call, from the line as written (the scan's code has
// its literals blanked): "w", "a" and any "+" write.
bool FopenWrites(const QString& text, qsizetype from)
{
    static const QRegularExpression mode(QStringLiteral(R"(\G\s*\([^;]*?,\s*"([^"]*)\")"));
    const auto m = mode.match(text, from);
    if (!m.hasMatch())
        return true; // a mode that is not a literal may write
    const QString s = m.captured(1);
    return s.contains(QLatin1Char('w')) || s.contains(QLatin1Char('a')) || s.contains(QLatin1Char('+'));
}

} // namespace

std::vector<sourcescan::Finding> DirectWritesIn(const sourcescan::SourceFile& file, const QString& header)
{
    const QString declared = file.code + QLatin1Char('\n') + sourcescan::BlankSource(header, kBlank);
    const QSet<QString> files = FileVariables(declared);
    const QSet<QString> images = PictureVariables(declared);

    static const QRegularExpression openCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*open\s*\(([^)]*))"));
    static const QRegularExpression temporaryOpen(QStringLiteral(R"(\bQFile\s*\([^;]*?\)\s*\.\s*open\s*\(([^)]*))"));
    static const QRegularExpression posixOpen(QStringLiteral(R"((?:^|[^\w.>])(?:::)?open(?:at)?\s*\(([^;]*))"));
    static const QRegularExpression fopenCall(QStringLiteral(R"(\b(?:fopen|freopen|fdopen)\b)"));
    static const QRegularExpression copyCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*copy\s*\()"));
    static const QRegularExpression saveCall(QStringLiteral(R"((\w+)\s*(?:\.|->)\s*save\s*\(\s*([^&)\s]))"));
    struct Always {
        QRegularExpression re;
        const char* what;
    };
    static const std::vector<Always> always = {
        {QRegularExpression(QStringLiteral(R"(\b(?:std::)?o?fstream\b)")), "std::ofstream"},
        {QRegularExpression(QStringLiteral(R"(\bQSaveFile\b)")), "QSaveFile"},
        {QRegularExpression(QStringLiteral(R"(\bQFile::copy\s*\()")), "QFile::copy"},
        {QRegularExpression(QStringLiteral(R"(\brename\s*\()")), "rename"},
        {QRegularExpression(QStringLiteral(R"(\bcreat\s*\()")), "creat"},
    };

    std::vector<sourcescan::Finding> found;
    for (qsizetype i = 0; i < file.codeLines.size(); ++i) {
        const QString& l = file.codeLines[i];
        if (l.trimmed().startsWith(QLatin1Char('#')))
            continue; // an include names a class, it writes nothing
        QStringList whats;
        for (auto it = openCall.globalMatch(l); it.hasNext();) {
            const auto m = it.next();
            if (files.contains(m.captured(1)) && WritingMode(m.captured(2)))
                whats << QStringLiteral("QFile::open for writing");
        }
        if (const auto m = temporaryOpen.match(l); m.hasMatch() && WritingMode(m.captured(1)))
            whats << QStringLiteral("QFile::open for writing");
        for (auto it = posixOpen.globalMatch(l); it.hasNext();) {
            const QString args = it.next().captured(1);
            if (args.contains(QLatin1String("O_WRONLY")) || args.contains(QLatin1String("O_RDWR")))
                whats << QStringLiteral("::open for writing");
        }
        for (auto it = fopenCall.globalMatch(l); it.hasNext();) {
            const auto m = it.next();
            if (FopenWrites(file.lines.value(i), m.capturedEnd()))
                whats << QStringLiteral("fopen for writing");
        }
        for (auto it = copyCall.globalMatch(l); it.hasNext();)
            if (files.contains(it.next().captured(1)))
                whats << QStringLiteral("QFile::copy");
        for (auto it = saveCall.globalMatch(l); it.hasNext();)
            if (images.contains(it.next().captured(1)))
                whats << QStringLiteral("QImage::save");
        for (const Always& a : always)
            if (a.re.match(l).hasMatch())
                whats << QString::fromLatin1(a.what);
        whats.removeDuplicates();
        if (!whats.isEmpty())
            found.push_back({file.rel, int(i + 1), file.lines.value(i).trimmed(), whats.join(QStringLiteral(", "))});
    }
    return found;
}

std::vector<sourcescan::Finding> ScanSourceTextForWrites(const QString& file, const QString& source, const QString& header)
{
    return DirectWritesIn(sourcescan::MakeSourceFile(file, source, kBlank), header);
}

sourcescan::Scan DirectWriteScan(const QStringList& folders, const std::vector<sourcescan::Exception>& exceptions)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.blank = kBlank;
    scan.finder = [](const sourcescan::SourceFile& file) {
        return DirectWritesIn(file, file.rel.endsWith(QLatin1String(".cpp")) ? file.Sibling(QStringLiteral(".h"))
                                                                              : QString());
    };
    scan.exceptions = exceptions;
    return scan;
}

} // namespace testsupport
