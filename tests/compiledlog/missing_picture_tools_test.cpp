// Every drawing output of the tools, over every state of a linked picture
// that cannot be drawn: a compiled log through corvane_logrender (its pages
// and every export format), a page through pagenfold_doc (its picture, every
// export kind, the print to PDF and the print), each with its picture gone,
// damaged or a pipe in its place. Each run ends with a status that is not 0
// and names the picture on standard error. The outputs are read from each
// tool's own usage, so an output a tool offers later is in the table too.
#include <gtest/gtest.h>

#include "CorvTestUtil.h"
#include "compiledlog/RecordingDevice.h"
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

QString UsageOf(const QString& tool, const QString& home)
{
    const test::ToolRun run = test::RunTool(tool, {}, test::ToolEnvironment(home), 60000);
    EXPECT_TRUE(run.finished) << tool.toStdString();
    EXPECT_EQ(run.exitCode, 2) << tool.toStdString() << " without arguments: " << run.errors.toStdString();
    return run.errors;
}

// The log tool's outputs: the pages, and an export in each format its usage
// names ("FORMAT: bmp, jpeg, ...").
std::vector<ToolOutput> LogToolOutputs(const QString& home)
{
    const QString tool = QStringLiteral("corvane_logrender");
    std::vector<ToolOutput> outputs{{tool, {QStringLiteral("%IN"), QStringLiteral("%OUT")}}};
    const QRegularExpressionMatch formats =
        QRegularExpression(QStringLiteral("^FORMAT: (.+)$"), QRegularExpression::MultilineOption).match(UsageOf(tool, home));
    EXPECT_TRUE(formats.hasMatch()) << "the log tool's usage names no export format";
    for (const QString& f : formats.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        outputs.push_back({tool, {QStringLiteral("%IN"), QStringLiteral("%OUT"), QStringLiteral("--export=") + f.trimmed()}});
    return outputs;
}

// The page tool's outputs that draw the page: every option of its usage that
// writes OUT, one run a file kind ("--export OUT.{emf,...}"). The page's own
// file (--resave, --save) is written, not drawn: a linked picture is kept by
// its name there.
std::vector<ToolOutput> PageToolOutputs(const QString& home)
{
    const QString tool = QStringLiteral("pagenfold_doc");
    std::vector<ToolOutput> outputs;
    const QRegularExpression option(QStringLiteral("--([a-z-]+) OUT(?:\\.\\{([a-z,]+)\\}|\\.([a-z]+))?"));
    QStringList seen;
    for (auto it = option.globalMatch(UsageOf(tool, home)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        if (seen.contains(name) || name == QLatin1String("resave") || name == QLatin1String("save"))
            continue;
        seen << name;
        QStringList kinds = m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (kinds.isEmpty())
            kinds << (m.captured(3).isEmpty() ? QStringLiteral("png") : m.captured(3));
        for (const QString& kind : kinds)
            outputs.push_back({tool, {QStringLiteral("%IN"), QStringLiteral("--") + name,
                                      QStringLiteral("%OUT/") + name + QLatin1Char('.') + kind}});
    }
    EXPECT_GE(seen.size(), 3) << "the page tool's usage names " << seen.join(' ').toStdString();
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
