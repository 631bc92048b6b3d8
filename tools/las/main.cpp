// corvane_las: reads a LAS file the way the data editor's LAS import does and
// prints what it found, one item a line:
//
//   corvane_las FILE
//     version <text>
//     wrap <YES|NO>
//     null <value>
//     curve <mnemonic>\t<units>\t<description>     (one line per curve)
//     records <count>
//     first <values>                                (blank-separated)
//     last <values>
//
//   corvane_las FILE --dat OUT.dat
//     writes what the data editor's LAS import would put into a new data
//     file: every curve on one Multi-Curve page, and the SETUP depths, well
//     information and parameters as the "LAS IMPORT" settings of the user's
//     settings file ask.
//
// Numbers are printed in their shortest round-trip form. Every curve is read.
// Questions of the reader are answered No; when the reader refuses the file
// the message goes to standard error and the exit status is 1.

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/LasDocumentImport.h"
#include "dataeditor/LasReader.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/FileRead.h"
#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string shortest(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string joinValues(const double* values, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            s += ' ';
        s += shortest(values[i]);
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    using namespace plat;
    const ToolArg las = FileReadArg(QStringLiteral("FILE"), QStringLiteral("LAS file (.las)"));
    const QList<ToolForm> forms{ToolForm{{las}},
                                ToolForm{{las, Option(FileWrittenArg(QStringLiteral("--dat"), QStringLiteral("the new data file")),
                                                      QStringLiteral("OUT.dat"))}}};
    const QString tool = QStringLiteral("corvane_las");
    if (plat::ArgumentsAskForHelp(args.mid(1))) {
        std::fputs(qPrintable(ToolHelpText(tool, forms)), stdout);
        return 0;
    }
    const bool dat = args.size() == 4 && args[2] == QLatin1String("--dat");
    QString refused;
    if (plat::CheckToolOptions(forms, args.mid(1), refused) && (args.size() != 2 && !dat))
        refused = QStringLiteral("the arguments make none of the tool's forms.");
    if (!refused.isEmpty()) {
        std::fputs(qPrintable(ToolRefusalText(tool, forms, refused)), stderr);
        return 2;
    }
    const QString file = args[1];
    // The files the command line names are checked before anything opens
    // them: a device or a pipe would be read without end, and a data file
    // that cannot be written is named before the LAS file is read.
    if (QString why; !plat::ToolInputFile(file, why) || (dat && !plat::ToolOutputFile(args[3], why))) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    if (dat) {
        InitProgramFolders();
        OpenSettingsFile();
        LoadSettings();
        TDataDocument doc;
        std::int64_t passedOver = 0;
        if (!ImportLasFile(doc, file, &passedOver) || !WriteDataFile(doc, args[3], true)) {
            std::fprintf(stderr, "%s: nothing written to %s\n", qPrintable(file), qPrintable(args[3]));
            return 1;
        }
        // Values read as null without the file saying so have been named.
        return passedOver > 0 ? 1 : 0;
    }

    TLASReader reader;
    QString version;
    QStringList curves, parameters, well;
    double start = 0, stop = 0;
    int depthUnit = 0;
    bool wrap = false;
    if (!reader.ReadHeader(file, version, curves, parameters, well, stop, start, depthUnit, wrap)) {
        // A read that failed on its own (the file changed, a limit) says why;
        // the LAS error codes cover what the header itself held.
        if (!reader.ReadError.isEmpty())
            std::fprintf(stderr, "%s: refused: %s\n", qPrintable(file), qPrintable(reader.ReadError));
        else
            std::fprintf(stderr, "%s: refused: error %d: %s\n", qPrintable(file), reader.ErrorCode,
                         qPrintable(TLASReader::ErrorText(reader.ErrorCode)));
        return 1;
    }
    const int count = reader.CurveCount();
    reader.CurveSelection.assign(size_t(count), 1);
    reader.SelectedCount = count;
    // The summary names the first and the last record: only those are kept.
    class Ends : public TLasRecordSink {
    public:
        explicit Ends(int count) : first(size_t(std::max(count, 0))), last(first.size()) {}
        void Take(const double* record) override
        {
            std::copy(record, record + last.size(), (taken++ == 0 ? first : last).begin());
            if (taken == 1)
                last = first;
        }
        std::vector<double> first, last;
        std::int64_t taken = 0;
    } ends(count);
    const std::int64_t records = count >= 2 ? reader.ReadData(ends) : 0;
    if (!reader.ReadError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(reader.ReadError));
        return 1;
    }

    std::printf("version %s\n", version.toUtf8().constData());
    std::printf("wrap %s\n", wrap ? "YES" : "NO");
    std::printf("null %s\n", shortest(reader.NullValue).c_str());
    for (int i = 0; i < count; ++i)
        std::printf("curve %s\t%s\t%s\n", curves[4 * i].toUtf8().constData(), curves[4 * i + 1].toUtf8().constData(),
                    curves[4 * i + 3].toUtf8().constData());
    std::printf("records %lld\n", static_cast<long long>(records));
    if (records > 0) {
        std::printf("first %s\n", joinValues(ends.first.data(), size_t(count)).c_str());
        std::printf("last %s\n", joinValues(ends.last.data(), size_t(count)).c_str());
    }
    return reader.DataProblemCount > 0 ? 1 : 0;
}
