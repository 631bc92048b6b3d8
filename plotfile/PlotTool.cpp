/*
 * Lists the records of a plot file, prints its drawing operations or renders it to a picture, from
 * code or from a command line. RunPlotTool checks the arguments, the named files and the version
 * before it picks one of the three modes. Each mode hands the file to a player object whose Play
 * walks the records: a plain reader with drawing off, an operation recorder, or a player with a
 * bitmap canvas. A Play that returns false leaves its reason in Refusal; the listing and rendering
 * functions turn that into EPlotFileError, which RunPlotTool reports with status 1. Refused
 * arguments give status 2.
 */
#include "plotfile/PlotTool.h"

#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/RecordLibraryFile.h"
#include "pagelayout/QWDefaults.h"
#include "plotfile/PlotCanvas.h"
#include "plotfile/PlotOps.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <cmath>
#include <cstring>
#include <limits>

namespace pfw {

namespace {

// The trailing items of a record, listed after its fields.
QString ListItems(std::uint16_t type, const char* data, std::int64_t bytes)
{
    // RecordLine calls this only for a kind with a count offset, so the lookup below finds an
    // entry.
    QStringList items;
    constexpr int kMostListed = 50;
    const TRecordKind* kind = RecordKind(type);
    // Only whole items count: 80 bytes of a Polyline at 16 bytes each are 5 points. The lower
    // bound of 1 keeps the division defined for a kind without an item size.
    const std::int64_t count = bytes / std::max(1, kind->ItemSize);
    // A raster's item is a single byte, so its size is given in place of a list.
    if (type == prRaster)
        return QStringLiteral(" picture=%1 bytes").arg(bytes);
    for (std::int64_t i = 0; i < std::min<std::int64_t>(count, kMostListed); ++i) {
        const char* p = data + i * kind->ItemSize;
        switch (type) {
        case prPolygon:
        case prPolyline: {
            double xy[2];
            // Copied out because an item can start at any address in the file's bytes, while a
            // double read in place would need an aligned one.
            std::memcpy(xy, p, 16);
            items << QStringLiteral("(%1,%2)").arg(plat::FloatToText(xy[0]), plat::FloatToText(xy[1]));
            break;
        }
        case prTriangleMesh:
        case prLimitedTriangleMesh: {
            double v[9];
            // The 72 bytes are nine doubles, shown as three groups of three; the group for k = 1
            // takes v[3], v[4] and v[5].
            std::memcpy(v, p, 72);
            QStringList t;
            for (int k = 0; k < 3; ++k)
                t << QStringLiteral("%1,%2,%3")
                         .arg(plat::FloatToText(v[3 * k]), plat::FloatToText(v[3 * k + 1]),
                              plat::FloatToText(v[3 * k + 2]));
            items << QLatin1Char('(') + t.join(QLatin1Char(' ')) + QLatin1Char(')');
            break;
        }
        // The sizes 296 here and 512 below repeat the item sizes of the record table, which also
        // set the step of p; they have to change together.
        case prPatternLegend: items << QLatin1Char('{') + ListRecord(DecodeRecord<TPatternLegendEntry>(p, 296)) + QLatin1Char('}'); break;
        case prTextTable: items << QLatin1Char('{') + ListRecord(DecodeRecord<TTextTableRow>(p, 512)) + QLatin1Char('}'); break;
        default: break;
        }
    }
    // The full count is given even when the list is cut: 120 items show items=120, the first 50
    // and then the dots.
    QString s = QStringLiteral(" items=%1").arg(count);
    if (!items.isEmpty())
        s += QLatin1Char(' ') + items.join(QLatin1Char(' '));
    if (count > kMostListed)
        s += QStringLiteral(" ...");
    return s;
}

} // namespace

namespace {

// One line of the listing: index, offset, framing, the payload's fields as
// the play read them and the trailing items.
QString RecordLine(const TRecordSeen& r)
{
    // The type is shown as stored in the file, before the first record is taken as the version
    // record below.
    QString line = QStringLiteral("%1 @%2 type=%3 length=%4").arg(r.Index).arg(r.Offset).arg(r.Type).arg(r.Length);
    // The first record is always read as the version record.
    const std::uint16_t type = r.Index == 0 ? std::uint16_t(prVersion) : r.Type;
    const TRecordKind* kind = RecordKind(type);
    // A type outside the table, or a record handed over without a payload, still gets its framing
    // listed, so the offsets can be followed through the whole file.
    if (!kind || !r.Payload) {
        line += QStringLiteral(" (stepped over)");
        return line;
    }
    line += QLatin1Char(' ') + QString::fromLatin1(kind->Name) + QLatin1Char(' ') +
            ListPayload(type, r.Payload, r.PayloadSize);
    if (kind->CountOffset >= 0)
        line += ListItems(type, r.Trailing, r.TrailingSize);
    return line;
}

} // namespace

void ListPlotRecords(const QString& fileName, const std::function<void(const QString&)>& line)
{
    // The program's own reader: every record is framed, checked and read as
    // a play reads it, and nothing is drawn.
    g_primal_object reader{QString(), QString()};
    reader.FileName = fileName;
    // With drawing off no pattern or symbol is needed, which is why the reader was given empty
    // library names.
    reader.DrawRecords = false;
    // Called from inside Play, once for each record reported, so the caller has the lines before a
    // damaged place by the time the exception below is thrown.
    reader.OnRecord = [&line](const TRecordSeen& r) { line(RecordLine(r)); };
    if (!reader.Play())
        throw EPlotFileError(reader.Refusal);
}

// Collects the lines in memory. When the file is damaged the exception discards those gathered so
// far; a caller who wants them uses the other overload.
QStringList ListPlotRecords(const QString& fileName)
{
    QStringList lines;
    ListPlotRecords(fileName, [&lines](const QString& l) { lines << l; });
    return lines;
}

// Works in two passes with one player: the first opening gives the dimensions, from which the
// picture size and the reduction follow, and Play then draws the file onto a canvas of that size.
QImage RenderPlotFile(const QString& fileName, int dpi, double unitsPerInch, const QString& patternFile,
                      const QString& symbolFile)
{
    pfw2can_object plot(patternFile, symbolFile);
    if (!plot.OpenPlotFile(fileName))
        throw EPlotFileError(plot.Refusal);
    // Only the dimensions are needed from the first opening. The stream is emptied, and the file
    // is named again through PlotFileName before Play.
    plot.IsOpen = false;
    plot.Stream.Clear();
    // A copy, so the size worked out here does not depend on what the same player does with its
    // record while it plays.
    const TDimensionsRecord d = plot.PlotDimensions;
    const double dx = d.XMax - d.XMin, dy = d.YMax - d.YMin;
    // Offset 12 follows from the version record before it: 4 bytes of framing and 8 of text.
    const QString record = QStringLiteral("Plot file \"%1\", record 1 (type 11) at offset 12: ").arg(fileName);
    // The comparisons are written negated so that NaN fails them too. An extent of zero passes,
    // since a plot may be a single horizontal or vertical line.
    if (!(dx >= 0) || !(dy >= 0) || !std::isfinite(dx) || !std::isfinite(dy) || !(unitsPerInch > 0))
        throw EPlotFileError(record + QStringLiteral("the dimensions record gives no extent to draw."));
    // The picture holds at most kMostPixels pixels; a larger plot is drawn
    // at half, quarter ... size, down to 1/kMostReduction. A plot that would
    // need more is refused (each side is then held below 2^23 pixels, so
    // every size below fits an int).
    constexpr double kMostPixels = 8388608.0;
    constexpr int kMostReduction = 4096;
    // Units to inches to pixels, with 2 pixels to spare: 1000 units at 100 per inch and 96 dpi
    // give 962. The values stay doubles until the size is known to fit.
    double w = dx / unitsPerInch * dpi + 2, h = dy / unitsPerInch * dpi + 2;
    int factor = 1;
    const auto tooLarge = [&] {
        return EPlotFileError(record + QStringLiteral("the plot's extent of %1 x %2 plot units is too large for a "
                                                      "picture at %3 dpi and %4 units per inch; give a larger "
                                                      "--scale.")
                                           .arg(plat::FloatToText(dx), plat::FloatToText(dy))
                                           .arg(dpi)
                                           .arg(plat::FloatToText(unitsPerInch)));
    };
    // A finite extent can still overflow to infinity when it is divided by a very small scale.
    if (!std::isfinite(w) || !std::isfinite(h))
        throw tooLarge();
    // Halves both sides until the area fits: 10000 x 5000 goes to 5000 x 2500 and then to 2500 x
    // 1250, with factor 4. The lower bound of 1 matters for a thin plot: a side halved to 0 would
    // make the product 0 and end the loop with the other side still too long.
    while (std::max(w, 1.0) * std::max(h, 1.0) > kMostPixels) {
        // Tested before halving, so 12 halvings are allowed and a picture that fits at exactly
        // 1/4096 is still drawn.
        if (factor >= kMostReduction)
            throw tooLarge();
        w = std::floor(w / 2);
        h = std::floor(h / 2);
        factor *= 2;
    }
    const int width = int(std::max(w, 1.0)), height = int(std::max(h, 1.0));
    plat::BitmapCanvas canvas(width, height, dpi);
    plot.Canvas = &canvas;
    plot.PlotFileName = fileName;
    plot.PixelsPerInchX = plot.PixelsPerInchY = dpi;
    // More units per inch draw the plot smaller, which fits it to the reduced picture: at 100
    // units per inch and factor 4 the scale is 400, while the resolution stays as asked.
    plot.ScaleX = plot.ScaleY = unitsPerInch * factor;
    plot.ClipRect = plat::Rect{0, 0, width, height};
    plot.Landscape = dx >= dy;
    plot.LayerFilter = true;
    if (!plot.Play())
        throw EPlotFileError(plot.Refusal);
    // A picture the plot holds but that cannot be drawn fails the render by
    // name, as any other picture path does.
    if (!plot.PictureFailures.isEmpty())
        throw EPlotFileError(plot.PictureFailures.join(QLatin1Char('\n')));
    return canvas.image();
}

namespace {
// The tool's arguments, form by form, as its --help lists them.
QList<plat::ToolForm> Forms()
{
    using namespace plat;
    // The same forms serve the help text, the refusal text and the option check. The ranges and
    // defaults given here are repeated in RunPlotTool's parsing and have to agree with it.
    const ToolArg plot = FileReadArg(QStringLiteral("FILE"), QStringLiteral("plot file (.gm6)"));
    return {ToolForm{{plot, FlagArg(QStringLiteral("--ops"), QStringLiteral("the interpreter's drawing operations"))}},
            ToolForm{{plot, Option(FileWrittenArg(QStringLiteral("--png"), QStringLiteral("picture of the plot (.png)")), QStringLiteral("OUT")),
                      Option(WholeArg(QStringLiteral("--dpi"), 1, 2400, 96), QStringLiteral("N")),
                      Option(RealArg(QStringLiteral("--scale"), 0, std::numeric_limits<double>::max(), 100, true, false),
                             QStringLiteral("UNITS_PER_INCH")),
                      Option(FileReadArg(QStringLiteral("--patterns"), QStringLiteral("pattern library (.pat)"), true), QStringLiteral("LIB")),
                      Option(FileReadArg(QStringLiteral("--symbols"), QStringLiteral("symbol library (.sym)"), true), QStringLiteral("LIB"))}}};
}
} // namespace

int RunPlotTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (plat::ArgumentsAskForHelp(args)) {
        out << plat::ToolHelpText(QStringLiteral("pagenfold_plot"), Forms());
        return 0;
    }
    // Returns the exit status, so each refusal of the arguments can be written as one return
    // statement.
    const auto refuse = [&err](const QString& why) {
        err << plat::ToolRefusalText(QStringLiteral("pagenfold_plot"), Forms(), why);
        return 2;
    };
    if (QString why; !plat::CheckToolOptions(Forms(), args, why))
        return refuse(why);
    QString file, png, patterns, symbols;
    // The flags record that an option was given, not that its value is non-empty. A named library
    // is checked and refused on failure, while a default one that is absent is dropped quietly.
    bool ops = false, patternsGiven = false, symbolsGiven = false;
    int dpi = 96;
    double scale = 100;
    // The first word that is no option becomes the plot file; a second one, or an unknown option,
    // is refused.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Steps i past the value, so the loop does not read it again as an argument. An option at
        // the very end gets an empty string.
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--ops"))
            ops = true;
        else if (a == QLatin1String("--png"))
            png = next();
        else if (a == QLatin1String("--dpi") || a == QLatin1String("--scale")) {
            QString why;
            // The bounds are those of Forms. When a value is refused, why holds the reason and
            // nothing has been opened yet.
            const bool ok = a == QLatin1String("--dpi")
                                ? plat::ToolArgumentInt(a, next(), 1, 2400, dpi, why)
                                : plat::ToolArgumentReal(a, next(), {0, std::numeric_limits<double>::max(), false}, scale, why);
            if (!ok)
                return refuse(why);
        }
        else if (a == QLatin1String("--patterns"))
            patterns = next(), patternsGiven = true;
        else if (a == QLatin1String("--symbols"))
            symbols = next(), symbolsGiven = true;
        else if (file.isEmpty() && !a.startsWith(QLatin1String("--")))
            file = a;
        else
            return refuse(QStringLiteral("%1 is no argument of this tool.").arg(a));
    }
    if (file.isEmpty() || dpi <= 0 || dpi > 2400 || !(scale > 0))
        return refuse(QStringLiteral("no plot file was named."));
    // The files the command line names are checked before anything opens
    // them: a library named but not there is refused, never passed over.
    {
        QString why;
        // The checks form a chain through ok: the first that fails leaves its reason in why, and
        // the later ones are skipped.
        bool ok = plat::ToolInputFile(file, why);
        // A named library must read as one with records: the tool only
        // draws from it and never grows it.
        if (ok && patternsGiven)
            ok = plat::ToolInputFile(patterns, why) && CheckRecordLibraryToDrawFrom(patterns, kPatternLibraryFormat, &why) >= 0;
        if (ok && symbolsGiven)
            ok = plat::ToolInputFile(symbols, why) && CheckRecordLibraryToDrawFrom(symbols, kSymbolLibraryFormat, &why) >= 0;
        // The output is checked before the plot is rendered, so a bad path is reported without
        // that work.
        if (ok && !png.isEmpty())
            ok = plat::ToolOutputFile(png, why);
        if (!ok) {
            err << "pagenfold_plot: " << why << "\n";
            return 1;
        }
    }
    if (!patternsGiven)
        patterns = qw::LoadDefaultPatternFile();
    if (!symbolsGiven)
        symbols = qw::LoadDefaultSymbolFile();
    // This mainly concerns the defaults: an installation without the library file passes an empty
    // name on instead of a path that leads nowhere.
    if (!QFileInfo::exists(patterns))
        patterns.clear();
    if (!QFileInfo::exists(symbols))
        symbols.clear();
    if (QString why; QFileInfo::exists(file) && !plat::IsRegularFile(file, &why)) {
        err << "pagenfold_plot: " << why << "\n";
        return 1;
    }
    try {
        // An unreadable file and one with an unknown version both come back as eight NULs, so this
        // one message covers both. All the accepted versions pass here, whereas a plot object on a
        // page is drawn only for the current version.
        const QByteArray version = PlotFileVersion(file);
        if (!IsAcceptedVersion(version)) {
            err << "pagenfold_plot: Plot file \"" << file
                << "\", record 0 (type 0) at offset 0: the version record does not name a known version; this "
                   "is not a plot file of a known version.\n";
            return 1;
        }
        // Every mode reads the file once, through the program's own reader,
        // and writes what it finds as it goes: nothing grows with the file
        // but the file's own bytes.
        if (ops) {
            TPlotOpRecorder rec(patterns, symbols);
            rec.FileName = file;
            rec.LayerFilter = true;
            // Each operation is written as soon as it is recorded, so those before a damaged place
            // are already out when Play fails.
            rec.Sink = [&out](const TPlotOp& op) { out << op.ToText() << '\n'; };
            if (!rec.Play()) {
                err << "pagenfold_plot: " << rec.Refusal << "\n";
                return 1;
            }
        } else if (!png.isEmpty()) {
            const QImage image = RenderPlotFile(file, dpi, scale, patterns, symbols);
            // Written beside the old picture and renamed over it: a full
            // disk leaves the old one whole and says why.
            QString error;
            // The picture is encoded in memory first; a plot that fails to render has thrown
            // before this line and leaves an existing picture untouched.
            if (!plat::WriteFileSafely(png, plat::WritePng(image, plat::PngOptions{}), &error)) {
                err << "pagenfold_plot: cannot write \"" << png << "\": " << error << "\n";
                return 1;
            }
            // Gives the real size, which is smaller than the one asked for when the plot had to be
            // reduced.
            out << "wrote " << png << " " << image.width() << "x" << image.height() << "\n";
            // These notices go to the error stream but leave the status at 0, because the picture
            // has been written.
            if (const int n = TakeSimplifiedPatternFills(); n > 0)
                err << "pagenfold_plot: " << SimplifiedPatternFillsNotice(n) << "\n";
            if (const int n = TakeJobHatchedPatternFills(); n > 0)
                err << "pagenfold_plot: " << JobHatchedPatternFillsNotice(n) << "\n";
        } else {
            // The header lines need the dimensions first, so the file is opened once for them;
            // ListPlotRecords then goes through it with a reader of its own.
            g_primal_object reader{QString(), QString()};
            if (!reader.OpenPlotFile(file)) {
                err << "pagenfold_plot: " << reader.Refusal << "\n";
                return 1;
            }
            reader.IsOpen = false;
            // Emptied before the listing starts, so this reader does not hold the file's bytes
            // while the second one works. The dimensions are a member of the reader and stay
            // valid.
            reader.Stream.Clear();
            const TDimensionsRecord& d = reader.PlotDimensions;
            out << "version " << VersionText(version) << "\n";
            out << "dimensions " << ListRecord(d) << "\n";
            if (reader.ProjectDimensionsPresent)
                out << "project " << ListRecord(reader.ProjectDimensions) << "\n";
            ListPlotRecords(file, [&out](const QString& l) { out << l << '\n'; });
        }
    } catch (const EPlotFileError& e) {
        // The lines already listed are pushed out before the message, so on a shared terminal the
        // error follows the last good record.
        out.flush();
        err << "pagenfold_plot: " << e.message() << "\n";
        return 1;
    } catch (const ELibraryError& e) {
        // A library can still fail after the checks above, while the plot is being drawn; it ends
        // the run in the same way as a damaged plot.
        out.flush();
        err << "pagenfold_plot: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

} // namespace pfw
