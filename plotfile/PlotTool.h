#pragma once
// The record listing of a plot file and the development tool around it:
//   pagenfold_plot FILE                      version, dimensions, one line per record
//   pagenfold_plot FILE --ops                the interpreter's drawing operations
//   pagenfold_plot FILE --png OUT [--dpi N] [--scale UNITS_PER_INCH]
//   [--patterns LIB] [--symbols LIB]         libraries (default: the program's)
// Exit status 0, or 1 with the message on the error stream when the file is
// refused.
#include <QString>
#include <QStringList>
#include <functional>

class QTextStream;
class QImage;

namespace pfw {

// One line per record: index, offset, type, name and every field as the
// program's reader reads it, and the trailing items. Throws EPlotFileError
// for a damaged file (the lines before the damage have been given).
void ListPlotRecords(const QString& fileName, const std::function<void(const QString&)>& line);
QStringList ListPlotRecords(const QString& fileName);

// Renders a plot at a resolution and a scale (plot units per inch) into a
// white picture of the plot's extent (at most 8388608 pixels; larger ones
// are rendered at half, quarter ... size). Throws EPlotFileError.
QImage RenderPlotFile(const QString& fileName, int dpi, double unitsPerInch, const QString& patternFile,
                      const QString& symbolFile);

int RunPlotTool(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace pfw
