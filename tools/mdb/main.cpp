// corvane_mdb: reads a Jet database (".mdb") through the programs' database
// layer and prints what it holds.
//
//   corvane_mdb FILE
//     one line per user table: its name, TAB, its row count; then one line
//     per column: TAB, the column name, TAB, its type
//   corvane_mdb FILE TABLE
//     the column names and then every row, TAB-separated; texts as stored
//     (line breaks included), numbers with '.', dates "yyyy-MM-dd hh:mm:ss",
//     Booleans "True"/"False", null as nothing
//   corvane_mdb FILE --borehole NAME --dat OUT.dat
//     writes the borehole of that Name of a project database as a data file
//     (depth sign and text terminator from the user's settings file)
//   corvane_mdb FILE --keywords OUT.key
//     writes the project's lithology and stratigraphy types as a keyword file
//
// When the file is refused the message goes to standard error and the exit
// status is 1; wrong arguments give the usage and status 2.

#include "compiler/KeyList.h"
#include "dataeditor/MDBKeyWordReader.h"
#include "dataeditor/QnDatWriter.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/JetDatabase.h"
#include "platform/TextCodec.h"
#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

const char* typeName(int type)
{
    switch (type) {
    case 1: return "Boolean";
    case 2: return "Byte";
    case 3: return "Integer";
    case 4: return "Long Integer";
    case 5: return "Currency";
    case 6: return "Single";
    case 7: return "Double";
    case 8: return "DateTime";
    case 9: return "Binary";
    case 10: return "Text";
    case 11: return "OLE";
    case 12: return "Memo/Hyperlink";
    case 15: return "Replication ID";
    case 16: return "Numeric";
    default: return "Unknown";
    }
}

QString cellText(const plat::JetValue& v)
{
    if (v.type() == plat::JetType::DateTime)
        return plat::JetDateIsoText(v.raw());
    return v.asText();
}

void out(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// The tool's arguments, form by form, as its --help lists them.
QList<plat::ToolForm> Forms()
{
    using namespace plat;
    const ToolArg db = FileReadArg(QStringLiteral("FILE"), QStringLiteral("Jet database (.mdb)"));
    return {ToolForm{{db}},
            ToolForm{{db, TextArg(QStringLiteral("TABLE"), QStringLiteral("a table's name"), QStringLiteral("Customers"), false)}},
            ToolForm{{db,
                      Option(TextArg(QStringLiteral("--borehole"), QStringLiteral("the borehole's Name"), QStringLiteral("B1"), false),
                             QStringLiteral("NAME")),
                      Option(FileWrittenArg(QStringLiteral("--dat"), QStringLiteral("the borehole's data file")),
                             QStringLiteral("OUT.dat"))}},
            ToolForm{{db, Option(FileWrittenArg(QStringLiteral("--keywords"), QStringLiteral("the keyword file")),
                                 QStringLiteral("OUT.key"))}}};
}

// An argument refused by name, with the tool's usage.
int badArgument(const QString& why)
{
    std::fputs(qPrintable(plat::ToolRefusalText(QStringLiteral("corvane_mdb"), Forms(), why)), stderr);
    return 2;
}

int usage() { return badArgument(QStringLiteral("the arguments make none of the tool's forms.")); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (plat::ArgumentsAskForHelp(args.mid(1))) {
        std::fputs(qPrintable(plat::ToolHelpText(QStringLiteral("corvane_mdb"), Forms())), stdout);
        return 0;
    }
    if (QString why; !plat::CheckToolOptions(Forms(), args.mid(1), why))
        return badArgument(why);
    if (args.size() < 2)
        return usage();
    // A table's name is never empty: an empty one is named, not looked up.
    if (args.size() == 3 && args[2].trimmed().isEmpty())
        return badArgument(QStringLiteral("TABLE is given no text: it takes a table's name, e.g. Customers."));
    const QString file = args[1];
    // The files the command line names are checked before anything opens
    // them: a device or a pipe would be read without end.
    {
        const QString out = args.size() == 6 && args[4] == QLatin1String("--dat")          ? args[5]
                            : args.size() == 4 && args[2] == QLatin1String("--keywords") ? args[3]
                                                                                         : QString();
        // (A file that is not there is named by the database layer.)
        if (QString why; (QFileInfo::exists(file) && !plat::ToolInputFile(file, why)) ||
                         (!out.isEmpty() && !plat::ToolOutputFile(out, why))) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
    }
    try {
        if (args.size() == 2) {
            auto db = plat::JetDatabase::Open(file);
            for (const QString& t : db->tableNames()) {
                const plat::JetTable& table = db->table(t);
                out(t + QLatin1Char('\t') + QString::number(table.rows.size()));
                for (const plat::JetColumn& c : table.columns)
                    out(QLatin1Char('\t') + c.name + QLatin1Char('\t') + QString::fromLatin1(typeName(c.type)));
            }
            return 0;
        }
        if (args.size() == 3) {
            auto db = plat::JetDatabase::Open(file);
            const plat::JetTable& table = db->table(args[2]);
            QStringList names;
            for (const plat::JetColumn& c : table.columns)
                names << c.name;
            out(names.join(QLatin1Char('\t')));
            for (const auto& row : table.rows) {
                QStringList cells;
                for (const plat::JetValue& v : row)
                    cells << cellText(v);
                out(cells.join(QLatin1Char('\t')));
            }
            return 0;
        }
        if (args.size() == 6 && args[2] == QLatin1String("--borehole") && args[4] == QLatin1String("--dat")) {
            InitProgramFolders();
            OpenSettingsFile();
            LoadSettings();
            const QString target = QFileInfo(args[5]).absoluteFilePath();
            TQnDatWriter writer(QFileInfo(target).absolutePath(), file);
            SetDbDepthSign(gLogSettings.ProgramQWDBPositive);
            const QString terminator = gLogSettings.TextTerminator;
            writer.TextTerminator = terminator.isEmpty() ? QStringLiteral("^") : terminator;
            writer.CopyBitmaps = false;
            for (const auto& [id, name] : writer.Boreholes()) {
                if (name.compare(args[3], Qt::CaseInsensitive) != 0)
                    continue;
                if (!writer.WriteBorehole(id, target)) {
                    std::fprintf(stderr, "%s: nothing written to %s\n", qPrintable(file), qPrintable(target));
                    return 1;
                }
                return 0;
            }
            std::fprintf(stderr, "%s: no borehole %s in the table Location\n", qPrintable(file), qPrintable(args[3]));
            return 1;
        }
        if (args.size() == 4 && args[2] == QLatin1String("--keywords")) {
            TMDBKeyWordReader reader(file);
            reader.ReadTypeTable(QStringLiteral("LithType"));
            reader.ReadTypeTable(QStringLiteral("StratType"));
            if (reader.Lines.size() <= 1) {
                std::fprintf(stderr, "No keywords found in [%s]\n", qPrintable(file));
                return 1;
            }
            QString error;
            if (!plat::WriteTextLines(args[3], reader.Lines, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            WarnChangedKeywords(args[3], reader.ChangedKeywords);
            return 0;
        }
    } catch (const plat::JetError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return usage();
}
