// Every drawing output of the tools, over every state of a linked picture
// that cannot be drawn: a compiled log through corvane_logrender (its pages
// and every export format), a page through pagenfold_doc (its picture, every
// export kind, the print to PDF and the print), each with its picture gone,
// damaged or a pipe in its place. Each run ends with a status that is not 0
// and names the picture on standard error. The outputs are read from each
// tool's own help, so an output a tool offers later is in the table too.
#include <gtest/gtest.h>

#include "CorvTestUtil.h"
#include "compiledlog/LogExport.h"
#include "compiledlog/RecordingDevice.h"
#include "platform/ToolHelp.h"
#include "support/PictureKinds.h"
#include "support/RecordingResponder.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using fixture::QntFixtureWriter;
using fixture::OnePageHeader;
using fixture::QntHeaderFields;

namespace {

// One run of a tool: its arguments, the input's name standing as "%IN" and
// the output folder as "%OUT".
struct ToolOutput {
    QString tool;
    QStringList args;
    QString Name() const { return tool + QLatin1Char(' ') + args.join(QLatin1Char(' ')); }
};

// The forms of a tool, read from its own --help.
QList<plat::ToolForm> FormsOf(const QString& tool, const QString& home)
{
    const test::ToolRun run = test::RunTool(tool, {QStringLiteral("--help")}, test::ToolEnvironment(home), 60000);
    EXPECT_TRUE(run.finished) << tool.toStdString();
    EXPECT_EQ(run.exitCode, 0) << tool.toStdString() << " --help: " << run.errors.toStdString();
    QString why;
    const QList<plat::ToolForm> forms = plat::ReadToolHelp(tool, run.out, &why);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    return forms;
}

// The log tool's outputs: the pages, and an export in each format its
// --export option takes (one run a format, whatever its names).
std::vector<ToolOutput> LogToolOutputs(const QString& home)
{
    const QString tool = QStringLiteral("corvane_logrender");
    std::vector<ToolOutput> outputs{{tool, {QStringLiteral("%IN"), QStringLiteral("%OUT")}}};
    QList<TPictureFormat> formats;
    for (const plat::ToolForm& f : FormsOf(tool, home))
        for (const plat::ToolArg& a : f.args) {
            if (a.name != QLatin1String("--export"))
                continue;
            for (const QString& word : a.choices) {
                TPictureFormat format{};
                if (!PictureFormatFromName(word, format) || formats.contains(format))
                    continue;
                formats << format;
                outputs.push_back({tool, {QStringLiteral("%IN"), QStringLiteral("%OUT"), QStringLiteral("--export=") + word}});
            }
        }
    EXPECT_FALSE(formats.isEmpty()) << "the log tool names no export format";
    return outputs;
}

// The page tool's outputs that draw the page: every option of its help that
// writes a file, one run a file kind its help names ("(.emf, .wmf, ...)").
// The page's own file (--resave, --save) is written, not drawn: a linked
// picture is kept by its name there.
std::vector<ToolOutput> PageToolOutputs(const QString& home)
{
    const QString tool = QStringLiteral("pagenfold_doc");
    std::vector<ToolOutput> outputs;
    static const QRegularExpression extension(QStringLiteral("\\.([a-z0-9]+)"));
    QStringList seen;
    for (const plat::ToolForm& f : FormsOf(tool, home))
        for (const plat::ToolArg& a : f.args) {
            const QString name = a.name.mid(2);
            if (a.kind != plat::ToolArgKind::FileWritten || !a.name.startsWith(QLatin1String("--")) || seen.contains(name) ||
                name == QLatin1String("resave") || name == QLatin1String("save"))
                continue;
            seen << name;
            const QString listed = a.about.section(QLatin1Char('('), 1);
            QStringList kinds;
            for (auto it = extension.globalMatch(listed); it.hasNext();)
                kinds << it.next().captured(1);
            if (kinds.isEmpty())
                kinds << QStringLiteral("png");
            for (const QString& kind : kinds)
                outputs.push_back({tool, {QStringLiteral("%IN"), QStringLiteral("--") + name,
                                          QStringLiteral("%OUT/") + name + QLatin1Char('.') + kind}});
        }
    EXPECT_GE(seen.size(), 3) << "the page tool's help names " << seen.join(' ').toStdString();
    return outputs;
}

// A compiled log whose one page links `picture` at 1 .. 3 inches across.
void WriteLogLinking(const QString& picture, const QString& log)
{
    test::ScopedRecordingResponder quiet;
    auto dev = std::make_unique<TRecordingDevice>();
    TDeviceSettings s = dev->settings();
    s.embedPictures = false;
    SetDeviceSettingsProvider([s] { return s; });
    dev->NewFile();
    SetDeviceSettingsProvider(nullptr);
    dev->WriteRasterImage(picture, 0, 1, -100, 3, -300, 1, -1, -1, 1);
    QntFixtureWriter w;
    w.header303(OnePageHeader()).rawBytes(dev->Stream().mid(401));
    ASSERT_TRUE(w.save(log));
}

} // namespace

TEST(MissingPictureTools, EveryDrawingOutputOfEveryToolFailsByThePicturesName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString picture = dir.filePath(QStringLiteral("core 7.png"));
    const QByteArray png = plat::WritePng(picturekinds::Blocks(40), plat::PngOptions{});
    const auto writePicture = [&](const QByteArray& bytes) {
        QFile::remove(picture);
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    ASSERT_NO_FATAL_FAILURE(writePicture(png));

    // The inputs, each linking the picture: a compiled log and a page.
    const QString log = dir.filePath(QStringLiteral("well.qnt"));
    ASSERT_NO_FATAL_FAILURE(WriteLogLinking(picture, log));
    const QString page = dir.filePath(QStringLiteral("plan.qw6"));
    {
        const QString script = dir.filePath(QStringLiteral("place.txt"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BEGIN_QWR_SCRIPT\r\nRASTER: " + QFile::encodeName(picture) + ", 100, 100, 200, 150, F\r\n");
        f.close();
        const test::ToolRun made = test::RunTool(QStringLiteral("pagenfold_doc"),
                                                 {QStringLiteral("--script"), script, QStringLiteral("--save"), page},
                                                 test::ToolEnvironment(home));
        ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    }

    std::vector<ToolOutput> outputs = LogToolOutputs(home);
    const std::size_t logOutputs = outputs.size();
    for (ToolOutput& o : PageToolOutputs(home))
        outputs.push_back(std::move(o));
    ASSERT_GT(logOutputs, 1u);
    ASSERT_GT(outputs.size(), logOutputs);

    // Every output draws the whole input while the picture is there.
    const auto run = [&](const ToolOutput& o, const QString& out) {
        QDir().mkpath(out);
        QStringList args = o.args;
        for (QString& a : args) {
            a.replace(QLatin1String("%IN"), o.tool == QLatin1String("pagenfold_doc") ? page : log);
            a.replace(QLatin1String("%OUT"), out);
        }
        return test::RunTool(o.tool, args, test::ToolEnvironment(home));
    };
    for (const ToolOutput& o : outputs) {
        const test::ToolRun whole = run(o, dir.filePath(QStringLiteral("whole")));
        EXPECT_TRUE(whole.finished) << o.Name().toStdString();
        EXPECT_EQ(whole.exitCode, 0) << o.Name().toStdString() << ": " << whole.errors.toStdString();
    }

    const struct {
        const char* name;
        std::function<void()> make;
    } states[] = {
        {"gone", [&] { ASSERT_TRUE(QFile::remove(picture)); }},
        {"damaged", [&] { writePicture(png.left(png.size() / 2)); }},
        {"a pipe", [&] {
             QFile::remove(picture);
             ASSERT_EQ(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        ASSERT_NO_FATAL_FAILURE(state.make());
        for (const ToolOutput& o : outputs) {
            SCOPED_TRACE(o.Name().toStdString());
            const test::ToolRun r = run(o, dir.filePath(QStringLiteral("out ") + QLatin1String(state.name)));
            ASSERT_TRUE(r.finished) << r.errors.toStdString();
            EXPECT_EQ(r.status, QProcess::NormalExit);
            EXPECT_NE(r.exitCode, 0) << r.errors.toStdString();
            EXPECT_TRUE(r.errors.contains(picture)) << r.errors.toStdString();
        }
    }
}
