#include "support/DirectOpenScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace testsupport {

QString BlankCommentsAndLiterals(const QString& source)
{
    QString out = source;
    const qsizetype n = out.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            qsizetype end = source.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') &&
                   (i == 0 || !(source[i - 1].isLetterOrNumber() || source[i - 1] == QLatin1Char('_')))) {
            // A raw string: R"delim( ... )delim"
            const qsizetype open = source.indexOf(QLatin1Char('('), i + 2);
            if (open < 0) {
                ++i;
                continue;
            }
            const QString close = QLatin1Char(')') + source.mid(i + 2, open - i - 2) + QLatin1Char('"');
            qsizetype end = source.indexOf(close, open + 1);
            end = end < 0 ? n : end + close.size();
            blank(i + 1, end);
            i = end;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') &&
                                               !(i > 0 && source[i - 1].isDigit()))) { // 1'000 is a number
            qsizetype k = i + 1;
            while (k < n && source[k] != c && source[k] != QLatin1Char('\n')) {
                if (source[k] == QLatin1Char('\\'))
                    ++k;
                ++k;
            }
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

namespace {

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

std::vector<DirectOpen> ScanSourceText(const QString& file, const QString& source, const QString& header)
{
    const QString code = BlankCommentsAndLiterals(source);
    const QString declared = code + QLatin1Char('\n') + BlankCommentsAndLiterals(header);

    // Variables that are files: QFile f(...), QFile m_file;, QFile* f = ...,
    // std::unique_ptr<QFile> f, f = std::make_unique<QFile>(...), f = new QFile.
    QSet<QString> files = Captures(declared, QRegularExpression(QStringLiteral(R"(\bQFile\s*[*&]?\s*(\w+)\s*[;({=,)\[])")));
    files += Captures(declared, QRegularExpression(QStringLiteral(R"(<\s*QFile\s*>\s*(\w+))")));
    files += Captures(declared, QRegularExpression(QStringLiteral(R"((\w+)\s*=\s*(?:std::make_unique\s*<\s*QFile\s*>|new\s+QFile\b))")));
    // Pictures that may load themselves from a path.
    const QSet<QString> images =
        Captures(declared, QRegularExpression(QStringLiteral(R"(\b(?:QImage|QPixmap)\s*[*&]?\s*(\w+)\s*[;({=])")));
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

    std::vector<DirectOpen> found;
    const QStringList lines = code.split(QLatin1Char('\n'));
    const QStringList written = source.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        QStringList whats;
        for (auto it = openCall.globalMatch(l); it.hasNext();) {
            const auto m = it.next();
            if (files.contains(m.captured(1)) && !IsWriteOnlyMode(m.captured(2)))
                whats << QStringLiteral("QFile::open");
        }
        for (auto it = readCall.globalMatch(l); it.hasNext();) {
            const auto m = it.next();
            if (files.contains(m.captured(1)) && !checked.contains(m.captured(1)))
                whats << (m.captured(2) == QLatin1String("map") ? QStringLiteral("QFile::map")
                                                                 : QStringLiteral("QFile::readAll"));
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
            found.push_back({file, i + 1, written.value(i).trimmed(), whats.join(QStringLiteral(", "))});
    }
    return found;
}

std::vector<DirectOpen> ScanSourceFolders(const QString& root, const QStringList& folders)
{
    std::vector<DirectOpen> found;
    const QDir base(root);
    QStringList paths;
    for (const QString& folder : folders) {
        QDirIterator it(base.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
    }
    std::sort(paths.begin(), paths.end());
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    for (const QString& path : paths) {
        QString header;
        if (path.endsWith(QLatin1String(".cpp"))) {
            const QString h = path.chopped(4) + QStringLiteral(".h");
            if (QFileInfo::exists(h))
                header = read(h);
        }
        const auto here = ScanSourceText(base.relativeFilePath(path), read(path), header);
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}

DirectOpenVerdict JudgeDirectOpens(const std::vector<DirectOpen>& found,
                                   const std::vector<DirectOpenException>& exceptions)
{
    DirectOpenVerdict verdict;
    std::vector<bool> used(exceptions.size(), false);
    for (const DirectOpen& d : found) {
        bool excused = false;
        for (std::size_t k = 0; k < exceptions.size(); ++k) {
            if (d.file == QLatin1String(exceptions[k].file) &&
                d.code.contains(QLatin1String(exceptions[k].fragment))) {
                used[k] = true;
                excused = true;
            }
        }
        if (!excused)
            verdict.unexcused.push_back(d);
    }
    for (std::size_t k = 0; k < exceptions.size(); ++k)
        if (!used[k])
            verdict.unused.push_back(exceptions[k]);
    return verdict;
}

QString DescribeDirectOpens(const std::vector<DirectOpen>& found)
{
    QString out;
    for (const DirectOpen& d : found)
        out += QStringLiteral("%1:%2: %3: %4\n").arg(d.file).arg(d.line).arg(d.what, d.code);
    return out;
}

} // namespace testsupport
