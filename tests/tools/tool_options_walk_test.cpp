// Every argument of every command-line tool, walked as a user reaches it. The
// tools are those the build files make; each tool's arguments come from its
// own --help, form by form. A form's run with good values must end well;
// then each file, folder and number it takes gets what a user may give by
// mistake:
//   a file read:     missing, a pipe, a folder, /dev/zero, an empty file, a
//                    link to a file of the system without end, a file the
//                    user may not read;
//   a file written:  a pipe, a folder, /dev/zero, a read-only file (kept),
//                    an older output when the run fails (kept whole); and,
//                    where the file has an extension, a pipe, a folder and
//                    a link to /dev/zero named without it (nothing written
//                    under the name with the extension added);
//   a folder written: a file, a pipe, /dev/zero, a read-only folder (nothing
//                    written into it), older outputs when the run fails;
//   a number:        empty, one that does not read ("1,5"), a word, one
//                    beyond each bound;
//   a word:          empty, a word that is not one of its words;
//   a text:          empty;
//   a flag:          given a value.
// A refused value of an option also names the tool's usage.
// A file read or a number that several forms of a tool share is walked in
// the first; a file or folder written, in each.
// Every such run must end by itself within its limit, with a status that is
// not 0, naming the file or the argument. What the walk finds but cannot
// walk is a fault, or one of the exceptions below with its reason.
#include <gtest/gtest.h>

#include "support/EndlessFiles.h"
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>

#include <sys/stat.h>

namespace {

using plat::ToolArg;
using plat::ToolArgKind;
using plat::ToolForm;

// The limit for each single run of a tool: its help, the derived samples, the runs with good
// values and the cases. A tool that waits on a pipe or reads without end is found by running into
// it.
constexpr int kLimitMs = 60000;

// What the walk does not reach, by tool, by "tool | form" or by
// "tool | form | argument", and why.
const QMap<QString, QString> kNotWalked = {
    {"Pagenfold14 [FILE]", "opens the page document in the program's window, which runs until it is closed; the "
                           "window's Open is walked by the window tests"},
    {"Corvane7 [FILE]", "opens the file in the program's window, which runs until it is closed; the window's Open "
                        "is walked by the window tests"},
    {"corvane_mdb FILE --borehole NAME --dat OUT.dat",
     "takes a project database (a Location table of boreholes); the samples hold only databases of other "
     "programs, and this form's file checks are those of the other forms"},
    {"corvane_mdb FILE --keywords OUT.key",
     "takes a project database (LithType and StratType tables); the samples hold only databases of other "
     "programs, and this form's file checks are those of the other forms"},
};

// One run with one mistake in it. AddCases fills it and prepares the files it needs, Walk runs the
// job, and Check holds the result against the fields here; a field left empty is not checked,
// except `named`.
struct Case {
    QString label;      // "tool | form | argument | case"
    test::ToolJob job;
    QString named;      // what the refusal must name
    bool mustEndWell = false;
    // By path, with the bytes from before the run. These files are also the ones allowed to be
    // found in an untouched folder.
    std::map<QString, QByteArray> kept; // files that must stay as they were
    QStringList untouchedFolders;       // folders nothing may be written into
    QStringList absent;                 // names nothing may be written under
    QString usage;                      // the usage the refusal must name
    // A flag has no value that could be replaced, so the mistake is put into the finished
    // arguments instead.
    bool flagGivenAValue = false;
};

// Both folders must be defined by the build as string literals, since they are joined to the rest
// at compile time.
QString Src(const QString& rel) { return QStringLiteral(CORVANE_SOURCE_DIR "/") + rel; }
QString Bin(const QString& rel) { return QStringLiteral(CORVANE_BINARY_DIR "/bin/") + rel; }

// The tools the build makes: every executable of tools/ and apps/.
QStringList BuiltTools()
{
    QStringList tools;
    // The name may follow on the next line. A target named through a variable begins with $ and is
    // not taken.
    static const QRegularExpression made(QStringLiteral("add_executable\\(\\s*([A-Za-z0-9_]+)"));
    for (const QString& top : {QStringLiteral("tools"), QStringLiteral("apps")}) {
        QDirIterator it(Src(top), {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            auto m = made.globalMatch(QString::fromUtf8(f.readAll()));
            while (m.hasNext())
                tools << m.next().captured(1);
        }
    }
    tools.sort();
    return tools;
}

// The same list as std::string, the type the test parameters have.
std::vector<std::string> BuiltToolList()
{
    std::vector<std::string> tools;
    for (const QString& t : BuiltTools())
        tools.push_back(t.toStdString());
    return tools;
}

// The kind of file an argument names ("data file"), and its first extension.
QString KindOf(const ToolArg& a) { return a.about.section(QLatin1String(" ("), 0, 0); }
// "data file (.dat)" gives .dat; where several are listed the first is taken, and without one in
// parentheses the result is empty.
QString ExtensionOf(const ToolArg& a)
{
    static const QRegularExpression ext(QStringLiteral("\\((\\.[A-Za-z0-9]+)"));
    const auto m = ext.match(a.about);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Writes a form as "tool FILE [--kind=K] [--out PATH]": brackets for an optional argument, = for a
// joined value, a space otherwise. The text labels the faults and is also looked up among the
// exceptions, so a change of its layout means changing the keys there.
QString FormKey(const QString& tool, const ToolForm& f)
{
    QStringList parts{tool};
    for (const ToolArg& a : f.args) {
        QString c = a.name + (a.value.isEmpty() ? QString() : (a.joined ? QStringLiteral("=") : QStringLiteral(" ")) + a.value);
        parts << (a.optional ? QLatin1Char('[') + c + QLatin1Char(']') : c);
    }
    return parts.join(QLatin1Char(' '));
}

QString Written(double v)
{
    // A whole number is written without a fraction or an exponent, 2401 as "2401". From 1e15 up,
    // and for fractions, 17 significant digits are written, enough to read back the same double;
    // the limit also keeps the conversion to qint64 within range.
    return v == std::floor(v) && std::fabs(v) < 1e15 ? QString::number(qint64(v)) : QString::number(v, 'g', 17);
}

// The values a number argument must refuse.
QStringList BadNumbers(const ToolArg& a)
{
    QStringList bad;
    // An empty value is a mistake only where the argument gives it no meaning of its own.
    if (a.emptyMeans.isEmpty())
        bad << QString();
    bad << QStringLiteral("1,5") << QStringLiteral("many");
    const double kMax = std::numeric_limits<double>::max();
    // A number with a fixed set of values gets one above the largest: for 0, 2 and 4 that is 5.
    if (!a.choices.isEmpty()) {
        int above = 0;
        for (const QString& c : a.choices)
            above = std::max(above, c.toInt() + 1);
        bad << QString::number(above);
        return bad;
    }
    // An end of the range that is not at the limit of double is a real bound. An included bound is
    // passed by at least 1, so 1 to 2400 gives 0 and 4800; an excluded bound is itself the bad
    // value. The step grows with the bound, because 1 added to something like 1e17 is lost in
    // rounding.
    if (a.lo > -kMax)
        bad << Written(a.loIncluded ? a.lo - std::max(1.0, std::fabs(a.lo)) : a.lo);
    if (a.hi < kMax)
        bad << Written(a.hiIncluded ? a.hi + std::max(1.0, std::fabs(a.hi)) : a.hi);
    return bad;
}

QByteArray Bytes(const QString& path) { return testsupport::ReadBytes(path); }

// Only files are listed, and their folders are made as needed, so an empty folder is not carried
// over. QFile::copy does not overwrite, so the target should be new.
void CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(f));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(f, target);
    }
}

// Taken before a run and again after it. The paths begin with `folder` as it was given, so the two
// can be compared only when both calls use the same spelling.
std::map<QString, QByteArray> FilesIn(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files[f] = Bytes(f);
    }
    return files;
}

// Walks the tools given to ReadTools within one temporary folder. The calls have an order:
// MakeSamples, ReadTools, MakeDerivedSamples (which looks at the forms just read), then Walk.
// Nothing stops at the first problem; each is added to m_faults, which the test reads at the end.
class ToolWalk {
public:
    ToolWalk()
    {
        m_root = m_dir.path();
        m_samples = m_root + QStringLiteral("/samples");
        QDir().mkpath(m_samples);
        // The tools get a home inside the temporary folder, so a run neither reads nor changes the
        // settings of whoever runs the tests.
        m_env = test::ToolEnvironment(m_root + QStringLiteral("/home"));
        m_env.insert(QStringLiteral("CORVANE_NO_PRINTER"), QStringLiteral("1"));
    }

    // The samples of each kind of file the tools read, by kind.
    void MakeSamples()
    {
        const QString corpus = Src(QStringLiteral("tests/fuzz/corpus/"));
        // The key must be the words before the parenthesis in an argument's description, as KindOf
        // cuts them. The tools get copies, so the files in the source tree are not at risk from a
        // run.
        const auto take = [&](const QString& kind, const QString& from, const QString& name) {
            const QString to = m_samples + QLatin1Char('/') + name;
            QFile::copy(from, to);
            m_sample[kind] = to;
        };
        take(QStringLiteral("data file"), Src(QStringLiteral("resources/Samples/Borehole 1.dat")), QStringLiteral("Borehole 1.dat"));
        take(QStringLiteral("log design"), Src(QStringLiteral("resources/Samples/lithology1.ldfx")), QStringLiteral("lithology1.ldfx"));
        take(QStringLiteral("LAS file"), corpus + QStringLiteral("las_file/unwrapped.las"), QStringLiteral("unwrapped.las"));
        take(QStringLiteral("keyword file"), corpus + QStringLiteral("keyword_file/Corvane.Key"), QStringLiteral("Corvane.Key"));
        take(QStringLiteral("Jet database"), corpus + QStringLiteral("database_listing/nwind.mdb"), QStringLiteral("nwind.mdb"));
        take(QStringLiteral("page document"), corpus + QStringLiteral("page_document/four_shapes.qw6"), QStringLiteral("four_shapes.qw6"));
        take(QStringLiteral("page script"), corpus + QStringLiteral("page_script/shapes.txt"), QStringLiteral("shapes.txt"));
        take(QStringLiteral("picture"), corpus + QStringLiteral("page_pictures/small8.bmp"), QStringLiteral("small8.bmp"));
        take(QStringLiteral("plot file"), corpus + QStringLiteral("plot_file/lines.gm6"), QStringLiteral("lines.gm6"));
        // The two libraries come from the build's output, not from the source tree, so they must
        // be in place there before the walk starts.
        take(QStringLiteral("pattern library"), Bin(QStringLiteral("System/Tarnwick.Pat")), QStringLiteral("Tarnwick.Pat"));
        take(QStringLiteral("symbol library"), Bin(QStringLiteral("System/Tarnwick.Sym")), QStringLiteral("Tarnwick.Sym"));
        const QString csv = m_samples + QStringLiteral("/table.csv");
        testsupport::WriteBytes(csv, "1,2,Sand\r\n2,3,Clay\r\n");
        m_sample[QStringLiteral("delimited text")] = csv;
        // The batch file names the data file's copy by its full path, so this must come after that
        // sample has been taken.
        const QString batch = m_samples + QStringLiteral("/job.txt");
        testsupport::WriteBytes(batch, "DATAFILE=" + m_sample[QStringLiteral("data file")].toUtf8() + "\r\nSAVEFILE=" +
                                           m_samples.toUtf8() + "/batch.qnt\r\n");
        m_sample[QStringLiteral("batch command file")] = batch;
    }

    // The samples the tools make themselves from the ones above, when a form
    // of the walked tool reads one.
    void MakeDerivedSamples()
    {
        // Each is made only if a form that was read asks for it, so the walk of a tool that needs
        // neither does not depend on the two tools that make them.
        bool log = false, table = false;
        for (const auto& [tool, f] : m_forms)
            for (const ToolArg& a : f.args) {
                log = log || (a.kind == ToolArgKind::FileRead && KindOf(a) == QLatin1String("compiled log"));
                table = table || (a.kind == ToolArgKind::FileRead && KindOf(a) == QLatin1String("keyword table"));
            }
        const QString qntFolder = m_samples + QStringLiteral("/compiled");
        const QString tab = m_samples + QStringLiteral("/keywords.tab");
        std::vector<test::ToolJob> jobs;
        if (log)
            jobs.push_back({QStringLiteral("corvane_logrender"), {m_sample[QStringLiteral("data file")], qntFolder, QString(), QStringLiteral("20")}, m_env, kLimitMs});
        if (table)
            jobs.push_back({QStringLiteral("corvane_import"), {m_sample[QStringLiteral("keyword file")], QStringLiteral("--tab2004"), tab}, m_env, kLimitMs});
        // The log's job is pushed first and the table's last, so front() and back() are the right
        // runs even when there is only one. `log` and `table` are tested before them because the
        // list may be empty.
        const auto made = test::RunTools(jobs);
        // The name follows from the data file's sample, "Borehole 1.dat". If the run failed, the
        // kind stays without a sample and Walk reports it for each form that needs one.
        if (log && made.front().exitCode == 0)
            m_sample[QStringLiteral("compiled log")] = qntFolder + QStringLiteral("/Borehole 1.qnt");
        if (table && made.back().exitCode == 0)
            m_sample[QStringLiteral("keyword table")] = tab;
    }

    // Each tool's forms, from its help.
    void ReadTools(const QStringList& tools)
    {
        for (const QString& tool : tools) {
            m_tools << tool;
            const test::ToolRun help = test::RunTool(tool, {QStringLiteral("--help")}, m_env, kLimitMs);
            if (!help.finished)
                m_faults << tool + QStringLiteral(": its --help did not end within %1 ms").arg(kLimitMs);
            QString why;
            // Both streams are read, so it does not matter on which of them a tool prints its
            // help.
            const QList<ToolForm> forms = plat::ReadToolHelp(tool, help.out + help.errors, &why);
            if (!why.isEmpty())
                m_faults << tool + QStringLiteral(": its help does not read: ") + why;
            // A tool without forms would drop out of the walk unnoticed, so that is a fault unless
            // the bare tool name is among the exceptions.
            if (forms.isEmpty()) {
                if (!Excused(tool))
                    m_faults << tool + QStringLiteral(": its --help lists no arguments (status %1)").arg(help.exitCode);
                continue;
            }
            for (const ToolForm& f : forms)
                m_forms.push_back({tool, f});
        }
    }

    // Asking also marks the exception as used, which is what the check for stale exceptions and
    // the note rely on. So it should be asked only where the thing would really be left out.
    bool Excused(const QString& key)
    {
        if (!kNotWalked.contains(key))
            return false;
        if (!m_usedExceptions.contains(key))
            m_usedExceptions << key;
        return true;
    }

    // The good value of each argument of a form, in `folder`.
    QStringList GoodValues(const ToolForm& f, const QString& folder, QString* missingKind)
    {
        // One value for each argument, in the order of f.args, optional ones included; Job and the
        // cases rely on the matching positions.
        QStringList v;
        for (int i = 0; i < f.args.size(); ++i) {
            const ToolArg& a = f.args[i];
            switch (a.kind) {
            case ToolArgKind::FileRead:
                // Where no sample fits, the value is empty and the kind is handed back. The cases
                // pass no pointer, as their forms have already run with these samples.
                if (!m_sample.contains(KindOf(a)) && missingKind)
                    *missingKind = KindOf(a);
                v << m_sample.value(KindOf(a));
                break;
            // The position keeps several outputs of one form apart: a .png argument at position 1
            // becomes out1.png. The name depends only on the folder, the position and the
            // extension, so AddCases can work out again where the good run wrote.
            case ToolArgKind::FileWritten: v << folder + QStringLiteral("/out%1%2").arg(i).arg(ExtensionOf(a)); break;
            case ToolArgKind::FolderWritten: v << folder + QStringLiteral("/folder%1").arg(i); break;
            case ToolArgKind::Choice: v << a.choices.value(0); break;
            case ToolArgKind::Flag: v << QString(); break;
            default: v << a.example; break;
            }
        }
        return v;
    }

    // `values` must hold one entry per argument. The last field runs the tool as an ordinary user;
    // without it the unreadable and read-only cases would mean nothing when the tests run as root.
    test::ToolJob Job(const QString& tool, const ToolForm& f, const QStringList& values) const
    {
        QStringList args;
        for (int i = 0; i < f.args.size(); ++i)
            args << f.args[i].written(values[i]);
        return test::ToolJob{tool, args, m_env, kLimitMs, QString(), true};
    }

    void Walk()
    {
        // The runs with good values first: a case means something only
        // where its form works.
        std::vector<test::ToolJob> baseJobs;
        // The number in m_forms of each job, since excused forms and those without a sample leave
        // gaps. With form 1 of 0, 1 and 2 excused it holds 0 and 2, so the second run belongs to
        // form 2. The number also names the form's folder.
        std::vector<std::size_t> baseForms;
        for (std::size_t n = 0; n < m_forms.size(); ++n) {
            const auto& [tool, f] = m_forms[n];
            const QString key = FormKey(tool, f);
            if (Excused(key))
                continue;
            QString missingKind;
            const QString folder = m_root + QStringLiteral("/form%1").arg(n);
            QDir().mkpath(folder);
            const QStringList values = GoodValues(f, folder, &missingKind);
            if (!missingKind.isEmpty()) {
                m_faults << key + QStringLiteral(": no sample of the kind \"%1\" to walk it with").arg(missingKind);
                continue;
            }
            baseJobs.push_back(Job(tool, f, values));
            baseForms.push_back(n);
        }
        const std::vector<test::ToolRun> bases = test::RunTools(baseJobs, 3);
        std::vector<Case> cases;
        for (std::size_t b = 0; b < bases.size(); ++b) {
            const auto& [tool, f] = m_forms[baseForms[b]];
            const QString key = FormKey(tool, f);
            // Covers a crash and a run killed at the limit too, both of which have -1. Such a form
            // gets no cases: a refusal would prove nothing where good values fail as well.
            if (bases[b].exitCode != 0) {
                m_faults << key + QStringLiteral(": the run with good values (%1) ended with %2: %3")
                                      .arg(baseJobs[b].args.join(QLatin1Char(' ')))
                                      .arg(bases[b].exitCode)
                                      .arg(bases[b].errors.trimmed().right(600));
                continue;
            }
            ++m_formsWalked;
            // Prepares the files at once, but the tools run only after the cases of all forms are
            // collected. The outputs of the good runs are there by now and serve as older outputs.
            AddCases(tool, f, baseForms[b], cases);
        }
        std::vector<test::ToolJob> jobs;
        for (const Case& c : cases)
            jobs.push_back(c.job);
        const std::vector<test::ToolRun> runs = test::RunTools(jobs, 3);
        // The runs come back in the order of the jobs, so the same index fits both. The checks
        // start after the last run has ended, so the permissions they change cannot affect a tool
        // still at work.
        for (std::size_t i = 0; i < cases.size(); ++i)
            Check(cases[i], runs[i]);
        m_cases = int(cases.size());
    }

    // Adds the cases of one form. In each case one argument is wrong and the others have their
    // good values, so a refusal can be laid to that argument; only the case of the older outputs
    // spoils a second one.
    void AddCases(const QString& tool, const ToolForm& f, std::size_t n, std::vector<Case>& cases)
    {
        const QString key = FormKey(tool, f);
        const QString baseFolder = m_root + QStringLiteral("/form%1").arg(n);
        // The first required file the form reads, or -1 when there is none. Damaging it is how a
        // run is made to fail while its output is in order.
        int damagedFrom = -1;
        for (int i = 0; i < f.args.size() && damagedFrom < 0; ++i)
            if (f.args[i].kind == ToolArgKind::FileRead && !f.args[i].optional)
                damagedFrom = i;
        for (int i = 0; i < f.args.size(); ++i) {
            const ToolArg& a = f.args[i];
            const QString argKey = key + QStringLiteral(" | ") + a.name;
            // Arguments count as the same only if tool, name, description, kind and bounds agree;
            // a --dpi with another range in a second form is walked again.
            const QString shared = tool + QStringLiteral(" | ") + a.name + QStringLiteral(" | ") + a.about +
                                   QString::number(int(a.kind)) + QString::number(a.lo) + QString::number(a.hi);
            // A file read and a number are read alike in every form; what a
            // form writes is walked in each.
            const bool readAlike = a.kind != ToolArgKind::FileWritten && a.kind != ToolArgKind::FolderWritten;
            // Flags, choices and texts fall under this as well as files read and numbers.
            if (readAlike && m_walked.contains(shared))
                continue;
            m_walked << shared;
            int k = 0;
            // Builds one case: `make` puts the mistake into the values, creates what it needs in
            // `folder` and sets what Check is to look for. It is called before add returns, so the
            // lambdas may capture locals by reference. An excused case leaves before anything is
            // created.
            const auto add = [&](const QString& what, const std::function<void(const QString& folder, QStringList& values, Case& c)>& make) {
                const QString label = argKey + QStringLiteral(" | ") + what;
                if (Excused(label))
                    return;
                // Form, argument and a running number make the folder unique, which the runs need
                // as they go side by side.
                const QString folder = m_root + QStringLiteral("/case%1_%2_%3").arg(n).arg(i).arg(k++);
                QDir().mkpath(folder);
                QStringList values = GoodValues(f, folder, nullptr);
                Case c;
                c.label = label;
                make(folder, values, c);
                // Comes after `make`, which has changed the values by then.
                c.job = Job(tool, f, values);
                // Only an argument that is exactly the flag's name is changed, --all into
                // --all=yes; the anchors and the escaping keep a path that contains the name as it
                // is.
                if (c.flagGivenAValue)
                    c.job.args.replaceInStrings(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(a.name) +
                                                                   QStringLiteral("$")),
                                                a.name + QStringLiteral("=yes"));
                cases.push_back(std::move(c));
            };
            switch (a.kind) {
            case ToolArgKind::FileRead:
            case ToolArgKind::FileWritten:
            case ToolArgKind::FolderWritten: {
                ++m_argsWalked;
                const bool reads = a.kind == ToolArgKind::FileRead;
                const bool folderKind = a.kind == ToolArgKind::FolderWritten;
                const QString ext = ExtensionOf(a);
                // Nothing is created under this name; the refusal must repeat the path as it was
                // given.
                if (reads)
                    add(QStringLiteral("missing"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/missing") + ext;
                    });
                // Opening a pipe waits for someone at its other end, and here nobody is. A tool
                // that opens it without looking first hangs and is killed at the limit.
                add(QStringLiteral("a pipe"), [&](const QString& folder, QStringList& v, Case& c) {
                    v[i] = c.named = folder + QStringLiteral("/pipe") + ext;
                    ::mkfifo(QFile::encodeName(v[i]).constData(), 0666);
                });
                if (!folderKind)
                    add(QStringLiteral("a folder"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/folder") + ext;
                        QDir().mkpath(v[i]);
                        // The folder is empty and not in `kept`, so a file found in it afterwards
                        // is a fault.
                        c.untouchedFolders << v[i];
                    });
                else
                    add(QStringLiteral("a file"), [&](const QString& folder, QStringList& v, Case& c) {
                        // The opposite mistake for an argument that wants a folder: a plain file
                        // stands there, and its bytes must be the same after the run.
                        v[i] = c.named = folder + QStringLiteral("/plain");
                        testsupport::WriteBytes(v[i], "a file, not a folder\n");
                        c.kept[v[i]] = Bytes(v[i]);
                    });
                // A file written under a name without its extension gets it,
                // so the device is named through a link that has one.
                add(QStringLiteral("/dev/zero"), [&](const QString& folder, QStringList& v, Case& c) {
                    v[i] = c.named = QStringLiteral("/dev/zero");
                    // With an extension of .png the output is named zero.png, a link to the
                    // device, so the tool has no extension to add and really meets the device.
                    // Files read and names without an extension use /dev/zero directly.
                    if (!reads && !ext.isEmpty()) {
                        v[i] = c.named = folder + QStringLiteral("/zero") + ext;
                        QFile::link(QStringLiteral("/dev/zero"), v[i]);
                    }
                });
                // A name given without the extension is the output's own
                // name: a pipe, a folder or a device under it is refused by
                // it, never written beside under the name with the extension.
                if (!reads && !folderKind && !ext.isEmpty()) {
                    add(QStringLiteral("a pipe named without the extension"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/pipe");
                        ::mkfifo(QFile::encodeName(v[i]).constData(), 0666);
                        // For a .png output the tool is given "pipe", and "pipe.png" must not
                        // exist afterwards. The refusal has to name the path without the
                        // extension, as the user typed it.
                        c.absent << v[i] + ext;
                    });
                    add(QStringLiteral("a folder named without the extension"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/folder");
                        QDir().mkpath(v[i]);
                        c.untouchedFolders << v[i];
                        c.absent << v[i] + ext;
                    });
                    add(QStringLiteral("/dev/zero named without the extension"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/zero");
                        QFile::link(QStringLiteral("/dev/zero"), v[i]);
                        // The link is named without the extension here, so a tool that adds one
                        // before it looks would miss the device and write an ordinary file beside
                        // it.
                        c.absent << v[i] + ext;
                    });
                }
                if (reads) {
                    add(QStringLiteral("an empty file"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/empty") + ext;
                        // The file exists and can be read but holds nothing, so the refusal has to
                        // come from reading its contents.
                        testsupport::WriteBytes(v[i], QByteArray());
                    });
                    add(QStringLiteral("a link to a file without end"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/endless") + ext;
                        testsupport::MakeEndlessLink(v[i]);
                    });
                    add(QStringLiteral("unreadable"), [&](const QString& folder, QStringList& v, Case& c) {
                        v[i] = c.named = folder + QStringLiteral("/unreadable") + ext;
                        // A copy of the good sample, so nothing but the missing read permission
                        // can be the reason for the refusal.
                        QFile::copy(m_sample.value(KindOf(a)), v[i]);
                        QFile::setPermissions(v[i], QFileDevice::WriteOwner);
                    });
                    // The cases below are about what a run leaves of an output, so a file that is
                    // only read ends here.
                    break;
                }
                // Where the good run of this form wrote this argument, found by asking for the
                // same values in the same folder again.
                const QString baseOutput = GoodValues(f, baseFolder, nullptr)[i];
                add(QStringLiteral("read-only"), [&](const QString& folder, QStringList& v, Case& c) {
                    v[i] = c.named = folder + (folderKind ? QStringLiteral("/readonly") : QStringLiteral("/readonly") + ext);
                    // The older file is written and recorded before the write permission is taken
                    // away; afterwards it could not be put there. Check gives the permission back.
                    if (folderKind) {
                        QDir().mkpath(v[i]);
                        testsupport::WriteBytes(v[i] + QStringLiteral("/older"), "older\n");
                        c.kept = FilesIn(v[i]);
                        c.untouchedFolders << v[i];
                        ::chmod(QFile::encodeName(v[i]).constData(), 0555);
                    } else {
                        // Not what the run writes: a run that finds nothing to
                        // change would leave it alone anyway.
                        testsupport::WriteBytes(v[i], "an older output\n");
                        // The folder around the file stays writable, so a tool could still replace
                        // the file by a rename although the file itself is read-only. The bytes in
                        // `kept` would show that.
                        QFile::setPermissions(v[i], QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
                        c.kept[v[i]] = Bytes(v[i]);
                    }
                });
                if (damagedFrom >= 0)
                    add(QStringLiteral("older outputs kept"), [&](const QString& folder, QStringList& v, Case& c) {
                        // A real output of the good run is put where the failing run is to write,
                        // so the tool meets what a user would have from an earlier run. A file cut
                        // short, emptied or removed by the failure differs from the bytes kept.
                        v[i] = folder + QStringLiteral("/older") + (folderKind ? QString() : ext);
                        if (folderKind) {
                            CopyTree(baseOutput, v[i]);
                            c.kept = FilesIn(v[i]);
                        } else {
                            QFile::copy(baseOutput, v[i]);
                            c.kept[v[i]] = Bytes(v[i]);
                        }
                        // The run fails on a damaged file where it reads one.
                        const QString damaged = folder + QStringLiteral("/damaged") + ExtensionOf(f.args[damagedFrom]);
                        // The length is given because the data begins with zero bytes; without it
                        // the array would end at the first of them and be empty.
                        testsupport::WriteBytes(damaged, QByteArray("\0\0\0\1\xff\xfe not a file of its kind\r\n\0", 28));
                        // The refusal must name the damaged input, not the output, which has
                        // nothing wrong with it.
                        v[damagedFrom] = c.named = damaged;
                    });
                break;
            }
            case ToolArgKind::Whole:
            case ToolArgKind::Real:
                ++m_argsWalked;
                for (const QString& bad : BadNumbers(a))
                    add(QStringLiteral("\"%1\"").arg(bad), [&](const QString&, QStringList& v, Case& c) {
                        v[i] = bad;
                        // The argument's name is asked for, not the value: the value may be empty,
                        // and any message contains an empty text.
                        c.named = a.name;
                        c.usage = QStringLiteral("usage: ") + tool;
                    });
                break;
            case ToolArgKind::Choice:
            case ToolArgKind::Text: {
                ++m_argsWalked;
                QStringList bad;
                if (a.emptyMeans.isEmpty())
                    bad << QString();
                // A first choice of bmp gives "no-such-bmp". A text takes any word, so only the
                // empty one is tried, and none at all where empty has a meaning.
                if (a.kind == ToolArgKind::Choice)
                    bad << QStringLiteral("no-such-") + a.choices.value(0, QStringLiteral("word"));
                for (const QString& word : bad)
                    add(QStringLiteral("\"%1\"").arg(word), [&](const QString&, QStringList& v, Case& c) {
                        v[i] = word;
                        c.named = a.name;
                        c.usage = QStringLiteral("usage: ") + tool;
                    });
                break;
            }
            case ToolArgKind::Flag:
                ++m_argsWalked;
                add(QStringLiteral("given a value"), [&](const QString&, QStringList&, Case& c) {
                    // The values stay the good ones; `add` changes the argument itself once the
                    // job is made.
                    c.flagGivenAValue = true;
                    c.named = a.name;
                    c.usage = QStringLiteral("usage: ") + tool;
                });
                break;
            }
        }
    }

    // Collects all that is wrong with one run into a single fault, so a tool that both ends with 0
    // and spoils a file shows both.
    void Check(const Case& c, const test::ToolRun& r)
    {
        QStringList wrong;
        if (!r.finished)
            wrong << QStringLiteral("it did not end within %1 ms").arg(kLimitMs);
        else if (r.exitCode == 0)
            wrong << QStringLiteral("it ended with status 0");
        else if (r.exitCode < 0)
            wrong << QStringLiteral("it crashed");
        // Only standard error counts; a name printed on standard output is not enough. A run that
        // was killed is not blamed for its message as well.
        if (r.finished && !r.errors.contains(c.named))
            wrong << QStringLiteral("its message does not name \"%1\"").arg(c.named);
        if (r.finished && !c.usage.isEmpty() && !r.errors.contains(c.usage))
            wrong << QStringLiteral("its message does not name the usage \"%1\"").arg(c.usage);
        // exists() follows a link and says no when its target is gone, so a link left behind is
        // asked for separately.
        for (const QString& path : c.absent)
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                wrong << QStringLiteral("\"%1\" was written").arg(path);
        // The folder gets its write permission back, which the temporary folder also needs to be
        // removed at the end. A file that is gone is caught here too if it had any bytes, since
        // what is read then differs.
        for (const auto& [path, bytes] : c.kept) {
            ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755);
            if (Bytes(path) != bytes)
                wrong << QStringLiteral("\"%1\" was changed").arg(path);
        }
        for (const QString& folder : c.untouchedFolders) {
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            // Files recorded beforehand may be there; the loop above has already compared their
            // bytes.
            for (const auto& [path, bytes] : FilesIn(folder))
                if (!c.kept.count(path))
                    wrong << QStringLiteral("\"%1\" was written into the folder").arg(path);
        }
        // The arguments go into the fault so the run can be repeated by hand, with the last 400
        // characters of the tool's message indented below.
        if (!wrong.isEmpty())
            m_faults << c.label + QStringLiteral(": ") + wrong.join(QStringLiteral("; ")) + QStringLiteral("\n    ") +
                            c.job.args.join(QLatin1Char(' ')) + QStringLiteral("\n    ") +
                            r.errors.trimmed().right(400).replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    }

    // Printed whether or not the test passes, so a walk that suddenly covers fewer forms or cases
    // can be noticed.
    QString Note() const
    {
        QString s = QStringLiteral("tools %1, forms %2 (%3 walked), arguments walked %4, cases %5, exceptions %6\n")
                        .arg(m_tools.size())
                        .arg(m_forms.size())
                        .arg(m_formsWalked)
                        .arg(m_argsWalked)
                        .arg(m_cases)
                        .arg(m_usedExceptions.size());
        // Both texts are put in by one call of arg, so a percent sign with a digit in the first is
        // not taken for a place to fill.
        for (const QString& e : m_usedExceptions)
            s += QStringLiteral("  not walked: %1 (%2)\n").arg(e, kNotWalked.value(e));
        return s;
    }

    // An empty list is the success of the walk. The test itself adds to it, for exceptions nobody
    // used.
    QStringList m_faults;
    QStringList m_tools;
    QStringList m_usedExceptions;
    // The arguments already walked, under the key AddCases builds; it is what keeps one shared by
    // several forms from being walked again.
    QSet<QString> m_walked;
    // A form's position here names its folder and is kept in baseForms, so the list must not
    // change once Walk has begun.
    std::vector<std::pair<QString, ToolForm>> m_forms;
    int m_formsWalked = 0, m_argsWalked = 0, m_cases = 0;
    // The path of the good file for each kind, where the kind is the text KindOf returns.
    QMap<QString, QString> m_sample;

private:
    // Removed with all it holds when the walk goes out of scope, so the paths in a fault no longer
    // exist once the test is over.
    QTemporaryDir m_dir;
    QString m_root, m_samples;
    QProcessEnvironment m_env;
};

} // namespace

// The help of every tool reads back as it was declared: the table a user
// reads is the table the walk uses.
TEST(ToolOptions, TheHelpReadsBackAsDeclared)
{
    using namespace plat;
    // The largest double stands for no upper bound, as BadNumbers takes it, so it has to come back
    // from the help exactly.
    ToolArg scale = RealArg(QStringLiteral("SCALE"), 1e-6, std::numeric_limits<double>::max(), 100, true, false);
    scale.emptyMeans = QStringLiteral("the settings' scale");
    // Between them the two forms use required and optional arguments, joined and separate values,
    // codes, choices, a flag and texts. The commas in "a name, or two" and "x, y" are there to
    // trip a reader that splits the line at each comma.
    const QList<ToolForm> forms{
        ToolForm{{FileReadArg(QStringLiteral("FILE"), QStringLiteral("data file (.dat)")), scale,
                  Option(FileWrittenArg(QStringLiteral("--out"), QStringLiteral("picture (.png)"), true), QStringLiteral("PATH"), true),
                  Option(CodeArg(QStringLiteral("--code"), {0, 2, 4}, 2), QStringLiteral("C")),
                  FlagArg(QStringLiteral("--all"), QStringLiteral("every page"))}},
        ToolForm{{Option(ChoiceArg(QStringLiteral("--kind"), {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("the kind"), false),
                         QStringLiteral("K")),
                  Option(TextArg(QStringLiteral("--name"), QStringLiteral("a name, or two"), QStringLiteral("x, y")), QStringLiteral("N"))}}};
    QString why;
    const QList<ToolForm> read = ReadToolHelp(QStringLiteral("tool"), ToolHelpText(QStringLiteral("tool"), forms), &why);
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    // Ends the test when the counts differ, since the loops index both lists by the same number.
    ASSERT_EQ(read.size(), forms.size());
    for (int f = 0; f < forms.size(); ++f) {
        ASSERT_EQ(read[f].args.size(), forms[f].args.size());
        for (int i = 0; i < forms[f].args.size(); ++i) {
            const ToolArg& a = forms[f].args[i];
            const ToolArg& b = read[f].args[i];
            const std::string at = a.name.toStdString();
            EXPECT_EQ(b.name, a.name) << at;
            EXPECT_EQ(b.value, a.value) << at;
            EXPECT_EQ(b.kind, a.kind) << at;
            EXPECT_EQ(b.about, a.about) << at;
            EXPECT_EQ(b.optional, a.optional) << at;
            EXPECT_EQ(b.joined, a.joined) << at;
            // Compared exactly, not nearly: a bound that lost digits on its way through the text
            // would shift what the walk takes as just outside.
            EXPECT_EQ(b.lo, a.lo) << at;
            EXPECT_EQ(b.hi, a.hi) << at;
            EXPECT_EQ(b.loIncluded, a.loIncluded) << at;
            EXPECT_EQ(b.hiIncluded, a.hiIncluded) << at;
            EXPECT_EQ(b.choices, a.choices) << at;
            EXPECT_EQ(b.example, a.example) << at;
            EXPECT_EQ(b.emptyMeans, a.emptyMeans) << at;
        }
    }
}

// The options of a command line are read by the tool's own table: each
// refusal names the option; the tool's usage comes with it.
TEST(ToolOptions, TheTableRefusesWhatItsOptionsDoNotTake)
{
    using namespace plat;
    // The bounds leave out 0, so "--scale 0" is among the refusals below, while an empty value is
    // accepted for the meaning it is given here.
    ToolArg scale = Option(RealArg(QStringLiteral("--scale"), 0, 1000, 100, true, false), QStringLiteral("S"));
    scale.emptyMeans = QStringLiteral("the settings' scale");
    const QList<ToolForm> forms{
        ToolForm{{FileReadArg(QStringLiteral("FILE"), QStringLiteral("data file (.dat)")),
                  Option(ChoiceArg(QStringLiteral("--kind"), {QStringLiteral("bmp"), QStringLiteral("png")}, QStringLiteral("the kind")),
                         QStringLiteral("K"), true),
                  Option(TextArg(QStringLiteral("--name"), QStringLiteral("a name"), QStringLiteral("B1")), QStringLiteral("N")),
                  Option(WholeArg(QStringLiteral("--dpi"), 1, 2400, 96), QStringLiteral("N")), scale,
                  FlagArg(QStringLiteral("--all"), QStringLiteral("every page"))}}};
    // The first entry must be read: it shows that PNG matches the choice png and that the empty
    // scale passes. Each of the others has one mistake, among them a value missing at the end of
    // the line and an option the table does not know.
    const struct {
        QStringList args;
        const char* named; // empty when the arguments read
    } cases[] = {
        {{"in.dat", "--kind=PNG", "--name", "B 2", "--dpi", "300", "--scale", "", "--all"}, ""},
        {{"in.dat", "--kind=gif"}, "--kind"},
        {{"in.dat", "--kind="}, "--kind"},
        {{"in.dat", "--kind"}, "--kind"},
        {{"in.dat", "--name", ""}, "--name"},
        {{"in.dat", "--name"}, "--name"},
        {{"in.dat", "--dpi", "many"}, "--dpi"},
        {{"in.dat", "--dpi", "0"}, "--dpi"},
        {{"in.dat", "--scale", "0"}, "--scale"},
        {{"in.dat", "--all=yes"}, "--all"},
        {{"in.dat", "--colour", "red"}, "--colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QString why;
        const bool reads = CheckToolOptions(forms, c.args, why);
        // An empty `named` begins with the terminating zero, so the right side is true exactly for
        // the entry that must be read.
        EXPECT_EQ(reads, *c.named == 0) << why.toStdString();
        if (*c.named) {
            EXPECT_TRUE(why.contains(QString::fromLatin1(c.named))) << why.toStdString();
            // The refusal starts with the tool's name and the reason; the usage has to show the
            // joined option with = and in brackets.
            const QString text = ToolRefusalText(QStringLiteral("tool"), forms, why);
            EXPECT_TRUE(text.startsWith(QStringLiteral("tool: ") + why)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("usage: tool FILE [--kind=K]"))) << text.toStdString();
        }
    }
}

// The walk runs tool by tool, each tool a test of its own.
class ToolArguments : public ::testing::TestWithParam<std::string> {};

// Each tool gets a ToolWalk of its own, so the tests share no files and one tool can be walked
// alone by its name.
TEST_P(ToolArguments, EveryFileFolderAndNumberIsRefusedByName)
{
    const QString tool = QString::fromStdString(GetParam());
    ToolWalk walk;
    walk.MakeSamples();
    walk.ReadTools({tool});
    walk.MakeDerivedSamples();
    walk.Walk();
    // An exception for this tool that was never asked for is a fault. The space after the name
    // keeps a tool from answering for another whose name merely begins with its own.
    for (auto it = kNotWalked.cbegin(); it != kNotWalked.cend(); ++it)
        if ((it.key() == tool || it.key().startsWith(tool + QLatin1Char(' '))) && !walk.m_usedExceptions.contains(it.key()))
            walk.m_faults << QStringLiteral("the exception \"%1\" excuses nothing the walk found").arg(it.key());
    std::printf("%s: %s", qPrintable(tool), qPrintable(walk.Note()));
    EXPECT_TRUE(walk.m_faults.isEmpty()) << walk.m_faults.size() << " faults:\n"
                                         << walk.m_faults.join(QLatin1Char('\n')).toStdString();
}

// The list is read from the source tree when the test program starts, so that tree must be there
// at run time. The tool's name becomes part of the test's name, which may hold only letters,
// digits and underscores; the pattern in BuiltTools takes no others.
INSTANTIATE_TEST_SUITE_P(EveryTool, ToolArguments, ::testing::ValuesIn(BuiltToolList()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The build makes the tools the walk goes over, and every exception names
// one of them.
TEST(ToolOptions, TheWalkFindsTheToolsTheBuildMakes)
{
    const QStringList tools = BuiltTools();
    // A name found in the build files must also be a program that can be run, otherwise its walk
    // would fail for a reason that has nothing to do with its arguments.
    for (const QString& t : tools)
        EXPECT_TRUE(QFileInfo(test::ToolPath(t)).isExecutable()) << t.toStdString() << " is not built";
    // Guards the search itself: if it stopped finding the tools, the walk would shrink with
    // nothing else to show it.
    EXPECT_GE(tools.size(), 9);
    // The first word of a key is the tool's name. Without this check an exception for a tool that
    // is gone would stay, as no walk of that name would run to report it.
    for (auto it = kNotWalked.cbegin(); it != kNotWalked.cend(); ++it)
        EXPECT_TRUE(tools.contains(it.key().section(QLatin1Char(' '), 0, 0))) << it.key().toStdString();
}
