// The number options of the command-line tools: a number that does not read
// by the rule of the files ('.' as the decimal point) or lies beyond what the
// option takes is refused by name, with the text given and a non-zero exit,
// before anything is compiled, drawn or written.
#include "platform/ToolArguments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the tools as child processes, one bad number per run, and judges each run from outside by
// its exit code, its error stream and the files it leaves. A table of cases drives the first test:
// placeholders in a row's arguments become real paths, the tool runs in a prepared environment,
// and the row's option and text are then sought in what it printed. The second test calls the two
// parsing functions directly, to pin the exact wording and what happens to the output variable.
struct BadNumber {
    const char* tool;
    QStringList args; // DATA stands for a sample data file, OUT for an empty folder
    const char* option;
    const char* given;
};

} // namespace

TEST(ToolNumberArguments, EveryToolRefusesABadNumberByName)
{
    // Rows fail either by form ("1,5", "abc", or "1e3" where a whole value of 1000 might be
    // expected) or by range (0, -2, 500). The DPI row stops before SCALE, so the bad DPI is the
    // sole number given.
    const std::vector<BadNumber> cases = {
        {"corvane_logrender", {"DATA", "OUT", "", "96", "1,5"}, "SCALE", "1,5"},
        {"corvane_logrender", {"DATA", "OUT", "", "96", "abc"}, "SCALE", "abc"},
        {"corvane_logrender", {"DATA", "OUT", "", "96", "-2"}, "SCALE", "-2"},
        {"corvane_logrender", {"DATA", "OUT", "", "96", "0"}, "SCALE", "0"},
        {"corvane_logrender", {"DATA", "OUT", "", "1,5"}, "DPI", "1,5"},
        {"corvane_logrender", {"DATA", "OUT", "--export=jpeg", "--quality=500"}, "--quality", "500"},
        {"corvane_logrender", {"DATA", "OUT", "--export=jpeg", "--quality=-3"}, "--quality", "-3"},
        {"corvane_logrender", {"DATA", "OUT", "--export=png", "--export-dpi=0"}, "--export-dpi", "0"},
        {"corvane_logrender", {"DATA", "OUT", "--export=png", "--page=0"}, "--page", "0"},
        {"corvane_logrender", {"DATA", "OUT", "--export=png", "--entire-log", "--header=3"}, "--header", "3"},
        {"corvane_logrender", {"DATA", "OUT", "--export=tiff", "--tiff-compression=3"}, "--tiff-compression", "3"},
        {"corvane_logrender", {"DATA", "OUT", "--export=bmp", "--bmp-format=8"}, "--bmp-format", "8"},
        {"corvane_import", {"DATA", "--dat", "OUT/x.dat", "--skip", "-1"}, "--skip", "-1"},
        {"corvane_import", {"DATA", "--dat", "OUT/x.dat", "--start-row", "1.5"}, "--start-row", "1.5"},
        {"pagenfold_plot", {"DATA", "--png", "OUT/x.png", "--dpi", "0"}, "--dpi", "0"},
        {"pagenfold_plot", {"DATA", "--png", "OUT/x.png", "--scale", "1,5"}, "--scale", "1,5"},
        {"pagenfold_doc", {"DATA", "--png", "OUT/x.png", "--dpi", "1e3"}, "--dpi", "1e3"},
    };
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Well.dat"));
    // The tools read a copy, so the source tree stays out of their reach, and the new name has no
    // space in it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), data));
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // Where it is set, XDG_CONFIG_HOME takes precedence over HOME for settings, so it has to go
    // for the temporary home to count.
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANE_SCREEN"), QStringLiteral("1920x1080@96"));
    int n = 0;
    for (const BadNumber& c : cases) {
        // A folder per case keeps one tool's leftovers from failing the next check.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(out));
        QStringList args = c.args;
        args.replaceInStrings(QStringLiteral("DATA"), data);
        // Replaces inside an argument too: in the thirteenth case "OUT/x.dat" becomes the path of
        // out13 followed by "/x.dat".
        args.replaceInStrings(QStringLiteral("OUT"), out);
        SCOPED_TRACE(std::string(c.tool) + " " + args.join(QLatin1Char(' ')).toStdString());
        const QString program = QStringLiteral(CORVANE_BINARY_DIR "/bin/") + QString::fromLatin1(c.tool);
        ASSERT_TRUE(QFile::exists(program)) << c.tool << " is not built";
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted(30000));
        if (!p.waitForFinished(180000)) {
            p.kill();
            p.waitForFinished(30000);
            ADD_FAILURE() << "still running after three minutes";
            // A killed process has no exit code worth checking, so the remaining cases go on
            // without it.
            continue;
        }
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // The exit code means something only after a normal exit; a crash is caught here.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.option))) << err.toStdString();
        // The quotes matter for short values: a bare 0 could match a digit elsewhere in the
        // message.
        EXPECT_TRUE(err.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.given)))) << err.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
            << QDir(out).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    }
}

// The refusal writes the bounds as a person writes them, never with the
// digits of the binary value.
TEST(ToolNumberArguments, TheRefusalWritesItsBoundsShort)
{
    // Starts at a value no call here yields, so the later check shows that a refusal leaves it
    // untouched.
    double v = 7;
    QString why;
    EXPECT_FALSE(plat::ToolArgumentReal(QStringLiteral("SCALE"), QStringLiteral("4e38"), {1e-6, 3e38}, v, why));
    EXPECT_EQ(why.toStdString(), "SCALE cannot be \"4e38\": it takes a number from 1E-6 to 3E38, written with '.' as "
                                 "the decimal point.");
    EXPECT_EQ(v, 7);
    // Spaces around the number are accepted.
    EXPECT_TRUE(plat::ToolArgumentReal(QStringLiteral("SCALE"), QStringLiteral(" 1.5 "), {1e-6, 3e38}, v, why));
    EXPECT_EQ(v, 1.5);
    int w = 0;
    // Read as hexadecimal this would be 16, inside 1 to 2400, so it is refused for its form; the
    // next one does not fit a 32-bit int.
    EXPECT_FALSE(plat::ToolArgumentInt(QStringLiteral("--dpi"), QStringLiteral("0x10"), 1, 2400, w, why));
    EXPECT_FALSE(plat::ToolArgumentInt(QStringLiteral("--dpi"), QStringLiteral("99999999999"), 1, 2400, w, why));
    EXPECT_TRUE(plat::ToolArgumentInt(QStringLiteral("--dpi"), QStringLiteral("+300"), 1, 2400, w, why));
    EXPECT_EQ(w, 300);
}
