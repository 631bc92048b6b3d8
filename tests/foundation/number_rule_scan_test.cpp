// Every number the user types is read by one rule (a lone '.' or ',' is the
// decimal point, nothing is a group separator): the number fields of
// foundation/ui/NumberFields and the validating edit, and TryTextToFloat /
// TryTextToInt for texts taken from fields and cells. The program's own files
// are read with plat::TextToFloat / plat::TextToInt. This scan lists every
// other reading of text as a number outside the platform layer.
#include <gtest/gtest.h>

#include "support/SourceScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

sourcescan::Scan NumberScan()
{
    sourcescan::Scan s;
    s.folders = {QStringLiteral("apps"),       QStringLiteral("compiledlog"), QStringLiteral("compiler"),
                 QStringLiteral("dataeditor"), QStringLiteral("design"),      QStringLiteral("designer"),
                 QStringLiteral("foundation"), QStringLiteral("pagelayout"),  QStringLiteral("plotfile"),
                 QStringLiteral("shell"),      QStringLiteral("tools")};
    s.skip = {
        // The number fields themselves: the one place that reads typed text.
        QStringLiteral("foundation/ui/NumberFields.cpp"),
        QStringLiteral("foundation/ui/NumberFields.h"),
        // Design files and the data files a compile reads: the program's own
        // files, whose numbers are written with '.' (what the editors hold
        // reaches them through the rule above when it is typed).
        QStringLiteral("design"),
        QStringLiteral("compiler"),
    };
    s.patterns = {
        QRegularExpression(QStringLiteral(R"(\.to(Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort|Double|Float)\s*\()")),
        QRegularExpression(QStringLiteral(R"(\b(strto(d|f|ld|l|ul|ll|ull)|ato(f|i|l|ll)|sscanf|std::sto(i|l|ll|ul|ull|f|d|ld))\s*\()")),
        QRegularExpression(QStringLiteral(R"(\bnew\s+Q(Double)?SpinBox\b)")),
        QRegularExpression(QStringLiteral(R"(\bpublic\s+Q(Double)?SpinBox\b)")),
        QRegularExpression(QStringLiteral(R"(\bQ(Int|Double)Validator\b)")),
        // The locale's own reading takes only the system's decimal point.
        QRegularExpression(QStringLiteral(R"(\bUserLocale::current\(\)\s*\.\s*parse\s*\()")),
    };
    s.exceptions = {
        {QStringLiteral("pagelayout/QWRaster.cpp"), QStringLiteral("UserLocale::current().parse(lines[i]"),
         QStringLiteral("a world file another program wrote, with '.' or the writer's decimal point")},
    };
    return s;
}

void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(NumberRuleScan, FindsEveryReadingOfTextAsANumberOutsideTheRule)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Write(root.filePath(QStringLiteral("shell/Dlg.cpp")),
          "int a = edit->text().toInt(&ok);\n"
          "// int b = text.toInt(); a comment is no call\n"
          "double c = std::stod(s); /* std::stod(t) */\n"
          "auto* s = new QSpinBox(this);\n"
          "int f = w.toDouble();\n"
          "plat::UserLocale::current().parse(cell, v);\n");
    Write(root.filePath(QStringLiteral("foundation/ui/NumberFields.cpp")), "int x = t.toInt();\n");
    sourcescan::Scan scan = NumberScan();
    scan.exceptions.clear();
    std::vector<sourcescan::Finding> found = sourcescan::Run(root.path(), scan);
    ASSERT_EQ(found.size(), 5u) << sourcescan::Describe(found).toStdString();
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[1].line, 3); // the call, not the one in the comment after it
    EXPECT_EQ(found[2].line, 4);
    EXPECT_EQ(found[3].line, 5);
    EXPECT_EQ(found[4].line, 6);
    EXPECT_TRUE(sourcescan::Describe(found).startsWith(QStringLiteral("shell/Dlg.cpp:1: int a")));

    scan.exceptions = {{QStringLiteral("shell/Dlg.cpp"), QStringLiteral("w.toDouble()"), QStringLiteral("fixture")},
                       {QStringLiteral("shell/Dlg.cpp"), QStringLiteral("never there"), QStringLiteral("fixture")}};
    EXPECT_EQ(sourcescan::Run(root.path(), scan).size(), 4u);
    EXPECT_EQ(sourcescan::UnusedExceptions(root.path(), scan), QStringList{QStringLiteral("shell/Dlg.cpp: never there")});
}

TEST(NumberRuleScan, NoTextIsReadAsANumberOutsideTheOneRule)
{
    const sourcescan::Scan scan = NumberScan();
    const sourcescan::Verdict verdict =
        sourcescan::Judge(sourcescan::FindAll(sourcescan::SourceRoot(), scan), scan.exceptions);
    EXPECT_TRUE(verdict.unexcused.empty()) << "Read typed text with TryTextToFloat/TryTextToInt or a field of "
                                              "foundation/ui/NumberFields, files with plat::TextToFloat/TextToInt, "
                                              "and QVariants with value<T>():\n"
                                           << sourcescan::Describe(verdict.unexcused).toStdString();
    EXPECT_TRUE(verdict.unused.empty()) << sourcescan::DescribeExceptions(verdict.unused).join(QLatin1Char('\n')).toStdString();
}
