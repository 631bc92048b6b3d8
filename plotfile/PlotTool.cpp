#include "plotfile/PlotTool.h"

#include "foundation/LibraryError.h"
#include "pagelayout/QWDefaults.h"
#include "plotfile/PlotCanvas.h"
#include "plotfile/PlotOps.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <cmath>
#include <cstring>

namespace pfw {

namespace {

std::uint16_t Word(const char* p) { return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8)); }

std::int64_t Int64(const char* p)
{
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | std::uint8_t(p[i]);
    return std::int64_t(u);
}

// The trailing items of a record, listed after its fields.
QString ListItems(std::uint16_t type, const char* data, std::int64_t bytes)
{
    QStringList items;
    constexpr int kMostListed = 50;
    const TRecordKind* kind = RecordKind(type);
    const std::int64_t count = bytes / std::max(1, kind->ItemSize);
    if (type == prRaster)
        return QStringLiteral(" picture=%1 bytes").arg(bytes);
    for (std::int64_t i = 0; i < std::min<std::int64_t>(count, kMostListed); ++i) {
        const char* p = data + i * kind->ItemSize;
        switch (type) {
        case prPolygon:
        case prPolyline: {
            double xy[2];
            std::memcpy(xy, p, 16);
            items << QStringLiteral("(%1,%2)").arg(plat::FloatToText(xy[0]), plat::FloatToText(xy[1]));
            break;
        }
        case prTriangleMesh:
        case prLimitedTriangleMesh: {
            double v[9];
            std::memcpy(v, p, 72);
            QStringList t;
            for (int k = 0; k < 3; ++k)
                t << QStringLiteral("%1,%2,%3")
                         .arg(plat::FloatToText(v[3 * k]), plat::FloatToText(v[3 * k + 1]),
                              plat::FloatToText(v[3 * k + 2]));
            items << QLatin1Char('(') + t.join(QLatin1Char(' ')) + QLatin1Char(')');
            break;
        }
        case prPatternLegend: items << QLatin1Char('{') + ListRecord(DecodeRecord<TPatternLegendEntry>(p, 296)) + QLatin1Char('}'); break;
        case prTextTable: items << QLatin1Char('{') + ListRecord(DecodeRecord<TTextTableRow>(p, 512)) + QLatin1Char('}'); break;
        default: break;
        }
    }
    QString s = QStringLiteral(" items=%1").arg(count);
    if (!items.isEmpty())
        s += QLatin1Char(' ') + items.join(QLatin1Char(' '));
    if (count > kMostListed)
        s += QStringLiteral(" ...");
    return s;
}

} // namespace

QStringList ListPlotRecords(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EPlotFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    const char* data = bytes.constData();
    const std::int64_t size = bytes.size();
    QStringList lines;
    std::int64_t pos = 0;
    int index = 0;
    auto refuse = [&](std::int64_t at, int type, const QString& why) {
        throw EPlotFileError(QStringLiteral("Plot file \"%1\", record %2 (type %3) at offset %4: %5")
                                 .arg(fileName)
                                 .arg(index)
                                 .arg(type)
                                 .arg(at)
                                 .arg(why));
    };
    QByteArray scratch;
    while (pos < size) {
        const std::int64_t at = pos;
        if (size - pos < 4)
            refuse(at, 0, QStringLiteral("the record header is cut short"));
        const std::uint16_t type = Word(data + pos);
        const std::uint16_t length = Word(data + pos + 2);
        pos += 4;
        if (length > size - pos)
            refuse(at, type, QStringLiteral("the payload of %1 bytes runs past the end of the file").arg(length));
        const TRecordKind* kind = RecordKind(type);
        QString line = QStringLiteral("%1 @%2 type=%3 length=%4").arg(index).arg(at).arg(type).arg(length);
        if (index == 0 && type != prVersion)
            refuse(at, type, QStringLiteral("the first record is not the version record"));
        if (kind) {
            scratch = QByteArray(data + pos, std::min<int>(length, kind->PayloadSize));
            scratch.resize(kind->PayloadSize, '\0');
            line += QLatin1Char(' ') + QString::fromLatin1(kind->Name) + QLatin1Char(' ') +
                    ListPayload(type, scratch.constData(), kind->PayloadSize);
            pos += length;
            if (kind->CountOffset >= 0) {
                const std::int64_t count = Int64(scratch.constData() + kind->CountOffset);
                if (count < 0 || count > size - pos)
                    refuse(at, type,
                           QStringLiteral("the trailing data of %1 bytes runs past the end of the file").arg(count));
                line += ListItems(type, data + pos, count);
                pos += count;
            }
        } else {
            line += QStringLiteral(" (stepped over)");
            pos += length;
        }
        lines << line;
        ++index;
    }
    return lines;
}

QImage RenderPlotFile(const QString& fileName, int dpi, double unitsPerInch, const QString& patternFile,
                      const QString& symbolFile)
{
    pfw2can_object plot(patternFile, symbolFile);
    if (!plot.OpenPlotFile(fileName))
        throw EPlotFileError(QStringLiteral("Plot file \"%1\": the second record is not the dimensions record.")
                                 .arg(fileName));
    plot.IsOpen = false;
    const TDimensionsRecord d = plot.PlotDimensions;
    const double dx = d.XMax - d.XMin, dy = d.YMax - d.YMin;
    if (!(dx >= 0) || !(dy >= 0) || !std::isfinite(dx) || !std::isfinite(dy) || !(unitsPerInch > 0))
        throw EPlotFileError(QStringLiteral("Plot file \"%1\": the dimensions record gives no extent to draw.")
                                 .arg(fileName));
    double w = dx / unitsPerInch * dpi + 2, h = dy / unitsPerInch * dpi + 2;
    int factor = 1;
    while (w * h > 8388608.0) {
        w = std::floor(w / 2);
        h = std::floor(h / 2);
        factor *= 2;
    }
    plat::BitmapCanvas canvas(std::max(1, int(w)), std::max(1, int(h)), dpi);
    plot.Canvas = &canvas;
    plot.PlotFileName = fileName;
    plot.PixelsPerInchX = plot.PixelsPerInchY = dpi;
    plot.ScaleX = plot.ScaleY = unitsPerInch * factor;
    plot.ClipRect = plat::Rect{0, 0, int(w), int(h)};
    plot.Landscape = dx >= dy;
    plot.LayerFilter = true;
    plot.Play();
    return canvas.image();
}

int RunPlotTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString file, png, patterns, symbols;
    bool ops = false, patternsGiven = false, symbolsGiven = false;
    int dpi = 96;
    double scale = 100;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--ops"))
            ops = true;
        else if (a == QLatin1String("--png"))
            png = next();
        else if (a == QLatin1String("--dpi"))
            dpi = next().toInt();
        else if (a == QLatin1String("--scale"))
            scale = next().toDouble();
        else if (a == QLatin1String("--patterns"))
            patterns = next(), patternsGiven = true;
        else if (a == QLatin1String("--symbols"))
            symbols = next(), symbolsGiven = true;
        else if (file.isEmpty() && !a.startsWith(QLatin1String("--")))
            file = a;
        else {
            err << "pagenfold_plot: unknown argument " << a << "\n";
            return 2;
        }
    }
    if (file.isEmpty() || dpi <= 0 || dpi > 2400 || !(scale > 0)) {
        err << "usage: pagenfold_plot FILE [--ops] [--png OUT [--dpi N] [--scale UNITS_PER_INCH]] "
               "[--patterns LIB] [--symbols LIB]\n";
        return 2;
    }
    if (!patternsGiven)
        patterns = qw::LoadDefaultPatternFile();
    if (!symbolsGiven)
        symbols = qw::LoadDefaultSymbolFile();
    if (!QFileInfo::exists(patterns))
        patterns.clear();
    if (!QFileInfo::exists(symbols))
        symbols.clear();
    try {
        const QByteArray version = PlotFileVersion(file);
        if (!IsAcceptedVersion(version)) {
            err << "pagenfold_plot: \"" << file << "\" is not a plot file of a known version.\n";
            return 1;
        }
        const QStringList records = ListPlotRecords(file);
        if (ops) {
            TPlotOpRecorder rec(patterns, symbols);
            rec.FileName = file;
            rec.LayerFilter = true;
            if (!rec.Play()) {
                err << "pagenfold_plot: \"" << file << "\" is not a valid plot file.\n";
                return 1;
            }
            for (const QString& l : rec.Lines())
                out << l << "\n";
        } else if (!png.isEmpty()) {
            const QImage image = RenderPlotFile(file, dpi, scale, patterns, symbols);
            if (!image.save(png, "PNG")) {
                err << "pagenfold_plot: cannot write \"" << png << "\".\n";
                return 1;
            }
            out << "wrote " << png << " " << image.width() << "x" << image.height() << "\n";
        } else {
            g_primal_object reader{QString(), QString()};
            if (!reader.OpenPlotFile(file)) {
                err << "pagenfold_plot: \"" << file << "\" is not a valid plot file.\n";
                return 1;
            }
            reader.IsOpen = false;
            const TDimensionsRecord& d = reader.PlotDimensions;
            out << "version " << VersionText(version) << "\n";
            out << "dimensions " << ListRecord(d) << "\n";
            if (reader.ProjectDimensionsPresent)
                out << "project " << ListRecord(reader.ProjectDimensions) << "\n";
            for (const QString& l : records)
                out << l << "\n";
        }
    } catch (const EPlotFileError& e) {
        err << "pagenfold_plot: " << e.message() << "\n";
        return 1;
    } catch (const ELibraryError& e) {
        err << "pagenfold_plot: " << e.message() << "\n";
        return 1;
    }
    return 0;
}

} // namespace pfw
