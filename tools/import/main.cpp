// corvane_import: runs the data editor's imports and exports from a shell.
//
//   corvane_import FILE --dat OUT.dat [--page [KIND:]NAME] [--start-row N]
//                  [--map FIELD=COLUMN,...] [--delimiter tab|space|comma] [--skip N]
//     imports a dBASE table (.dbf), a delimited text file (.csv, .tsv, .txt),
//     a borehole file (.bh) or a workbook (.xlsx) into a new data document
//     and saves it. Tables and text go into one page: KIND is the data-file
//     keyword of its kind (LITH, CURVE, ...; LITH when left out) and NAME
//     its name ("Lithology" when --page is left out). FIELD is a table field
//     name or a text field number (from 1); COLUMN a column title of the page
//     or its number (from 1), or "none". With --map only the listed fields
//     are imported. The delimiter of .csv files is comma, else tab. Further
//     boreholes of a workbook are saved beside OUT.dat as <borehole>.dat
//     (the borehole's name without folder parts and the characters a file
//     name cannot hold; 00, 01, ... added when that file is taken).
//
//   corvane_import DATA.dat --xlsx OUT.xlsx [--elevation] [--template]
//     exports a data file as a workbook (depths as they are, or as
//     elevations from the SETUP elevation).
//
//   corvane_import KEYFILE --tab2002 OUT.tab | --tab2004 OUT.tab
//   corvane_import TABLE.tab --key OUT.key [--edition 99|2002|2004]
//     converts keyword tables (the edition is recognised from the table's
//     first line when not given).
//
// A refused file ends the run with its message on standard error and exit
// status 1; a wrong command line with exit status 2. A borehole file some of
// whose lines were passed over (named on standard error) is saved without
// them, and the run ends with exit status 1.

#include "compiler/KeyList.h"
#include "dataeditor/DBFImport.h"
#include "dataeditor/DBFTable.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ImportBH.h"
#include "dataeditor/KeywordTables.h"
#include "dataeditor/TextImport.h"
#include "dataeditor/XLExport.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/FileRead.h"
#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

int refuse(const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return 1;
}

QList<plat::ToolForm> Forms();

// An argument refused by name, with the tool's usage.
int badArgument(const QString& why)
{
    std::fputs(plat::ToolRefusalText(QStringLiteral("corvane_import"), Forms(), why).toLocal8Bit().constData(), stderr);
    return 2;
}

// A number option that does not read or lies beyond its bounds, by name.
int badNumber(const QString& why) { return badArgument(why); }

int usage() { return badArgument(QStringLiteral("the arguments make none of the tool's forms.")); }

// The page type of a kind word: a data-file keyword ("LITH") or a page prefix.
int pageTypeOfKind(const QString& kind)
{
    for (int t = 0; t < 40; ++t) {
        QString kw = SectionKeyword(t);
        kw.chop(kw.endsWith(QLatin1Char(':')) ? 1 : 0);
        if (!kw.isEmpty() && kw.compare(kind, Qt::CaseInsensitive) == 0)
            return t;
    }
    for (int t = 0; t < 40; ++t)
        if (!PagePrefix(t).isEmpty() && PagePrefix(t).compare(kind, Qt::CaseInsensitive) == 0)
            return t;
    return -1;
}

// The column of a page by its title or number (from 1); -1 for "none", -2
// when the page has no such column.
int pageColumn(const TDataPage& page, const QString& text)
{
    if (text.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return -1;
    for (int c = 0; c < page.ColCount(); ++c)
        if (page.Titles().value(c).compare(text, Qt::CaseInsensitive) == 0)
            return c;
    int n = 0;
    QString why;
    return plat::ToolArgumentInt(QString(), text, 1, page.ColCount(), n, why) ? n - 1 : -2;
}

// The tool's arguments, form by form, as its --help lists them.
QList<plat::ToolForm> Forms()
{
    using namespace plat;
    const auto out = [](const QString& name, const QString& value, const QString& about) {
        return Option(FileWrittenArg(name, about), value);
    };
    const ToolArg keyFile = FileReadArg(QStringLiteral("KEYFILE"), QStringLiteral("keyword file (.key)"));
    return {
        ToolForm{{FileReadArg(QStringLiteral("FILE"), QStringLiteral("delimited text (.csv, .tsv, .txt), dBASE table (.dbf), "
                                                                     "borehole file (.bh) or workbook (.xlsx)")),
                  out(QStringLiteral("--dat"), QStringLiteral("OUT.dat"), QStringLiteral("the new data file")),
                  Option(TextArg(QStringLiteral("--page"), QStringLiteral("the page's kind and name"), QStringLiteral("LITH:Lithology")),
                         QStringLiteral("[KIND:]NAME")),
                  Option(WholeArg(QStringLiteral("--start-row"), 1, std::numeric_limits<int>::max(), 1), QStringLiteral("N")),
                  Option(TextArg(QStringLiteral("--map"), QStringLiteral("fields and the columns they go to"), QStringLiteral("1=1")),
                         QStringLiteral("FIELD=COLUMN,...")),
                  Option(ChoiceArg(QStringLiteral("--delimiter"), {QStringLiteral("tab"), QStringLiteral("space"), QStringLiteral("comma")},
                                   QStringLiteral("the delimiter of a text file")),
                         QStringLiteral("D")),
                  Option(WholeArg(QStringLiteral("--skip"), 0, std::numeric_limits<int>::max(), 0), QStringLiteral("N"))}},
        ToolForm{{FileReadArg(QStringLiteral("DATA.dat"), QStringLiteral("data file (.dat)")),
                  out(QStringLiteral("--xlsx"), QStringLiteral("OUT.xlsx"), QStringLiteral("the workbook")),
                  FlagArg(QStringLiteral("--elevation"), QStringLiteral("depths as elevations from the SETUP elevation")),
                  FlagArg(QStringLiteral("--template"), QStringLiteral("a template workbook"))}},
        ToolForm{{keyFile, out(QStringLiteral("--tab2002"), QStringLiteral("OUT.tab"), QStringLiteral("the keyword table"))}},
        ToolForm{{keyFile, out(QStringLiteral("--tab2004"), QStringLiteral("OUT.tab"), QStringLiteral("the keyword table"))}},
        ToolForm{{FileReadArg(QStringLiteral("TABLE.tab"), QStringLiteral("keyword table (.tab)")),
                  out(QStringLiteral("--key"), QStringLiteral("OUT.key"), QStringLiteral("the keyword file")),
                  Option(ChoiceArg(QStringLiteral("--edition"), {QStringLiteral("2004"), QStringLiteral("2002"), QStringLiteral("99")},
                                   QStringLiteral("the table's edition (from its first line when left out)")),
                         QStringLiteral("E"))}}};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (plat::ArgumentsAskForHelp(args.mid(1))) {
        std::fputs(qPrintable(plat::ToolHelpText(QStringLiteral("corvane_import"), Forms())), stdout);
        return 0;
    }
    if (QString why; !plat::CheckToolOptions(Forms(), args.mid(1), why))
        return badArgument(why);
    if (args.size() < 4)
        return usage();
    const QString file = args[1];
    QHash<QString, QString> opt;
    QStringList flags;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--elevation") || a == QLatin1String("--template")) {
            flags << a;
        } else if (a.startsWith(QLatin1String("--")) && i + 1 < args.size()) {
            opt.insert(a, args[++i]);
        } else {
            return usage();
        }
    }
    // The files the command line names are checked before anything opens
    // them: a device or a pipe would be read without end, and a target that
    // cannot be written is named before the input is read.
    {
        QString why;
        bool ok = plat::ToolInputFile(file, why);
        for (const char* written : {"--dat", "--xlsx", "--tab2002", "--tab2004", "--key"})
            if (const QString out = opt.value(QLatin1String(written)); ok && opt.contains(QLatin1String(written)))
                ok = plat::ToolOutputFile(out, why);
        if (!ok)
            return refuse(why);
    }
    InitProgramFolders();
    OpenSettingsFile();
    LoadSettings();

    try {
        // Keyword tables.
        if (opt.contains(QStringLiteral("--tab2002")))
            return ExportQW2002File(opt.value(QStringLiteral("--tab2002")), file) ? 0 : 1;
        if (opt.contains(QStringLiteral("--tab2004")))
            return ExportQW2004File(opt.value(QStringLiteral("--tab2004")), file) ? 0 : 1;
        if (opt.contains(QStringLiteral("--key"))) {
            const QString out = opt.value(QStringLiteral("--key"));
            // The table's first line, read as the import reads the table;
            // a table the line reader refuses ends the run by name.
            const QString ed = opt.contains(QStringLiteral("--edition")) ? opt.value(QStringLiteral("--edition"))
                                                                         : KeywordTableEdition(file);
            if (ed == QLatin1String("2004"))
                return ImportQW2004File(file, out) ? 0 : 1;
            if (ed == QLatin1String("2002"))
                return ImportQW2002File(file, out) ? 0 : 1;
            if (ed != QLatin1String("99"))
                return usage();
            TKeyList list;
            list.ImportOldTextFile(file);
            list.SaveKeyFile(out, true);
            return 0;
        }

        // Workbook export.
        if (opt.contains(QStringLiteral("--xlsx"))) {
            TDataDocument doc;
            // A file of lines the reader does not understand would be
            // exported without them: refused, naming them.
            const TDataFileReadResult read = ReadDataFile(doc, file);
            if (read.informationLost)
                return refuse(QStringLiteral("[") + file +
                              QStringLiteral("] - some lines of the data file could not be read; nothing was "
                                             "exported:\n  ") +
                              read.errorLines.join(QStringLiteral("\n  ")));
            QString error;
            if (!ExportDocumentsToWorkbook({{BoreholeNameOfFile(file), &doc}}, flags.contains(QStringLiteral("--template")),
                                           false, !flags.contains(QStringLiteral("--elevation")),
                                           gLogSettings.CompilePositiveDepth, opt.value(QStringLiteral("--xlsx")), error))
                return refuse(error);
            return 0;
        }

        const QString out = opt.value(QStringLiteral("--dat"));
        if (out.isEmpty())
            return usage();
        const QString ext = QFileInfo(file).suffix().toLower();
        TDataDocument doc;

        if (ext == QLatin1String("bh")) {
            const TBoreholeImportResult imported = ImportBoreholeIntoDocument(doc, file, gLogSettings.CompileUnitInchs);
            if (!WriteDataFile(doc, out, true))
                return refuse(QStringLiteral("Unable to write [") + out + QLatin1Char(']'));
            // The lines passed over were named on standard error: the data
            // file lacks them.
            return imported.passed.empty() ? 0 : 1;
        }

        if (ext == QLatin1String("xlsx")) {
            std::vector<std::unique_ptr<TDataDocument>> more;
            QStringList names;
            TXLImport xl(file, &doc);
            xl.NewDocument = [&](const QString&) {
                more.push_back(std::make_unique<TDataDocument>());
                return more.back().get();
            };
            if (!xl.ImportWorkbook())
                return refuse(xl.OpenError);
            QStringList cut;
            HoldDocumentToCellLimits(doc, &cut);
            for (const auto& d : more)
                HoldDocumentToCellLimits(*d, &cut);
            WarnCutCells(file, cut);
            if (!WriteDataFile(doc, out, true))
                return refuse(QStringLiteral("Unable to write [") + out + QLatin1Char(']'));
            // The further boreholes go beside OUT.dat under their document
            // names (file names without folder parts), never over OUT.dat or
            // over each other.
            const QDir folder = QFileInfo(out).absoluteDir();
            QSet<QString> written{QFileInfo(out).absoluteFilePath().toCaseFolded()};
            for (size_t i = 0; i < more.size(); ++i) {
                const QString base = xl.DocumentNames.value(int(i) + 1);
                QString name = folder.filePath(base + QStringLiteral(".dat"));
                for (int n = 0; written.contains(name.toCaseFolded()); ++n)
                    name = folder.filePath(base + QStringLiteral("%1.dat").arg(n, 2, 10, QLatin1Char('0')));
                written.insert(name.toCaseFolded());
                if (!WriteDataFile(*more[i], name, true))
                    return refuse(QStringLiteral("Unable to write [") + name + QLatin1Char(']'));
            }
            return 0;
        }

        // One page of a table or a text file.
        QString pageSpec = opt.value(QStringLiteral("--page"), QStringLiteral("LITH:Lithology"));
        int type = 5;
        QString pageName = pageSpec;
        const qsizetype colon = pageSpec.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            type = pageTypeOfKind(pageSpec.left(colon));
            pageName = pageSpec.mid(colon + 1);
            if (type < 0)
                return refuse(QStringLiteral("Unknown page kind ") + pageSpec.left(colon));
        }
        TDataPage* page = doc.CreateDataPage(type, pageName);
        if (!page)
            return refuse(QStringLiteral("No page can be made of the kind ") + pageSpec);
        const TRowCountQuestion acceptRows = [](double) { return true; };
        int startRow = 1;
        if (QString why; opt.contains(QStringLiteral("--start-row")) &&
                         !plat::ToolArgumentInt(QStringLiteral("--start-row"), opt.value(QStringLiteral("--start-row")), 1,
                                                std::numeric_limits<int>::max(), startRow, why))
            return badNumber(why);
        const QStringList mapItems = opt.value(QStringLiteral("--map")).split(QLatin1Char(','), Qt::SkipEmptyParts);

        if (ext == QLatin1String("dbf")) {
            std::unique_ptr<std::vector<int>> map;
            if (!mapItems.isEmpty()) {
                TDBFTable table;
                table.ReadOnly = true;
                try {
                    table.Open(file);
                } catch (const EDBFError& e) {
                    return refuse(DBFErrorText(file, 0, e.Message()));
                }
                map = std::make_unique<std::vector<int>>(size_t(table.FieldCount()), -1);
                for (const QString& item : mapItems) {
                    const QString field = item.section(QLatin1Char('='), 0, 0).trimmed();
                    const int col = pageColumn(*page, item.section(QLatin1Char('='), 1).trimmed());
                    int index = -1;
                    for (int i = 0; i < table.FieldCount(); ++i)
                        if (table.Structure().Get(i).GetName().compare(field, Qt::CaseInsensitive) == 0)
                            index = i;
                    if (index < 0 || col == -2)
                        return refuse(QStringLiteral("The map entry ") + item + QStringLiteral(" names no field or column."));
                    (*map)[size_t(index)] = col;
                }
            }
            int imported = 0;
            QString error;
            if (!ImportDBFFile(file, *page, map.get(), startRow, imported, error, acceptRows))
                return refuse(error);
        } else {
            TImportDelimiter delimiter = ext == QLatin1String("csv") ? TImportDelimiter::Comma : TImportDelimiter::Tab;
            if (opt.contains(QStringLiteral("--delimiter")) &&
                !ImportDelimiterFromText(opt.value(QStringLiteral("--delimiter")), delimiter))
                return usage();
            int skip = 0;
            if (QString why; opt.contains(QStringLiteral("--skip")) &&
                             !plat::ToolArgumentInt(QStringLiteral("--skip"), opt.value(QStringLiteral("--skip")), 0,
                                                    std::numeric_limits<int>::max(), skip, why))
                return badNumber(why);
            std::vector<int> map = DefaultTextColumnMap(page->ColCount());
            if (!mapItems.isEmpty()) {
                std::fill(map.begin(), map.end(), 0);
                for (const QString& item : mapItems) {
                    int field = 0;
                    QString why;
                    const bool ok = plat::ToolArgumentInt(QStringLiteral("The field of the map entry ") + item,
                                                          item.section(QLatin1Char('='), 0, 0), 1,
                                                          std::numeric_limits<int>::max(), field, why);
                    const int col = pageColumn(*page, item.section(QLatin1Char('='), 1).trimmed());
                    if (!ok)
                        return refuse(why);
                    if (col == -2)
                        return refuse(QStringLiteral("The map entry ") + item + QStringLiteral(" names no field or column."));
                    if (col >= 0)
                        map[size_t(col)] = field;
                }
            }
            int imported = 0;
            QString error;
            // The user named the file on the command line: rows up to the
            // page's bound are made without a question.
            if (!ImportTextFile(*page, file, skip, delimiter, map, startRow, imported, error, acceptRows))
                return refuse(error);
            if (imported == 0)
                return refuse(file + QStringLiteral(": no line to import."));
        }
        if (!WriteDataFile(doc, out, true))
            return refuse(QStringLiteral("Unable to write [") + out + QLatin1Char(']'));
        return 0;
    } catch (const EBoreholeFileError& e) {
        return refuse(e.message());
    } catch (const EDBFError& e) {
        return refuse(DBFErrorText(file, 0, e.Message()));
    } catch (const std::exception& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
}
