#include "compiler/CompileDataFile.h"

#include "compiledlog/CorvObject.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileErrors.h"
#include "compiler/LogCompToQnt.h"
#include "compiler/TextToBinary.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include "foundation/Messages.h"
#include "compiler/CompileSettings.h"

#include <QFile>
#include <cmath>
#include <exception>

QString CheckLogDepthRange(double top, double bottom, double unitsPerInch)
{
    const auto number = [](double v) { return QString::number(v, 'g', 15); };
    if (!std::isfinite(top) || !std::isfinite(bottom) || std::fabs(top) > kMaxLogDepth ||
        std::fabs(bottom) > kMaxLogDepth)
        return QStringLiteral("The SETUP depths %1 to %2 lie beyond %3 depth units, the deepest log that can be "
                              "compiled.")
            .arg(number(top), number(bottom), number(kMaxLogDepth));
    if (unitsPerInch > 0 && std::fabs(top - bottom) / unitsPerInch > kMaxLogInches)
        return QStringLiteral("The SETUP depths %1 to %2 make a log %3 inches long at %4 depth units per inch; "
                              "the longest log that can be compiled is %5 inches.")
            .arg(number(top), number(bottom), number(std::fabs(top - bottom) / unitsPerInch), number(unitsPerInch),
                 number(kMaxLogInches));
    return {};
}

TCompileOutcome CompileStoreToLog(TBinaryData& store, const QString& dataFile, const QString& outputFile,
                                  const QString& designFile, const QString& keyFile)
{
    TCompileOutcome out;
    try {
        if (const QString refused = CheckLogDepthRange(store.TopDepth, store.BottomDepth, CurrentCompileSettings().scale);
            !refused.isEmpty()) {
            out.errorCode = 42;
            out.section = QStringLiteral("SETUP:");
            out.message = FormatCompileError(out.errorCode, dataFile, out.section) + QStringLiteral("\r\n") + refused;
            ShowWarning(refused + QStringLiteral(" - compiling [") + dataFile + QStringLiteral("]"));
            return out;
        }
        corv_object device;
        device.FileName = outputFile;
        // However the compile ends, the device saves nothing when it goes:
        // the log is on disk only by the save below, and a compile that
        // fails (or throws) leaves an older log of that name as it was.
        struct SaveOnlyByCall {
            corv_object& device;
            ~SaveOnlyByCall() { device.FileName.clear(); }
        } saveOnlyByCall{device};
        device.SetSpooling(true); // the log goes to disk as it is written
        device.NewFile();
        device.SetResolution(plat::Screen::pixelsPerInch());
        plat::BitmapCanvas work(50, 50, plat::Screen::pixelsPerInch());
        TQNLogCompToQNT compiler(&store, outputFile, &work, &device);
        if (!designFile.isEmpty())
            compiler.DesignFile = designFile;
        if (!keyFile.isEmpty())
            compiler.KeyFile = keyFile;
        if (!compiler.CompileLog()) {
            out.errorCode = compiler.ErrorCode;
            out.message = out.errorCode != 0
                              ? FormatCompileError(out.errorCode, dataFile, QString())
                              : QStringLiteral("Unable to compile [") + dataFile + QStringLiteral("].");
            // The partly written log is dropped, not saved when the device
            // goes; an older log of that name stays as it was.
            device.FileName.clear();
            return out;
        }
        device.RewriteHeader();
        QString unsaved;
        if (!device.SaveIfChanged(&unsaved)) {
            // The compile is not done while its log is not on disk; an older
            // log of that name stays as it was and is not taken for this one.
            device.FileName.clear();
            out.message = QStringLiteral("Unable to save the compiled log ") + outputFile + QStringLiteral(" of [") +
                          dataFile + QStringLiteral("]: ") + unsaved;
            return out;
        }
        out.ok = true;
        out.notes = store.UnreadValuesMessage(dataFile);
        out.lettersOutside = int(store.OutsideLetters.size());
        out.unreadValues = int(store.UnreadValues.size());
        out.lostAnything = store.LostAnything();
    } catch (const std::exception& e) {
        out.ok = false;
        out.message = QString::fromStdString(e.what()) + QStringLiteral(" - compiling [") + dataFile +
                      QStringLiteral("]");
    }
    return out;
}

TCompileOutcome ParseDataFile(TBinaryData& store, const QString& dataFile)
{
    TCompileOutcome out;
    TTextToBinary parser(dataFile, &store);
    parser.Convert();
    out.passedLines = int(parser.PassedLines().size());
    out.notes = PassedLinesMessage(dataFile, parser.PassedLines());
    if (parser.ErrorCode != 0) {
        out.errorCode = parser.ErrorCode;
        out.line = parser.ErrorLine;
        out.column = parser.ErrorColumn;
        out.row = parser.ErrorRow;
        out.section = parser.SectionText;
        out.message = FormatCompileError(out.errorCode, dataFile, out.section, true, out.line, out.column, out.row);
        return out;
    }
    out.ok = true;
    return out;
}

TCompileOutcome CompileDataFile(const QString& dataFile, const QString& outputFile, const QString& designFile,
                                const QString& keyFile)
{
    try {
        TBinaryData store(true, 0, 0, 0, 0, 0);
        TCompileOutcome parsed = ParseDataFile(store, dataFile);
        if (!parsed.ok)
            return parsed;
        TCompileOutcome compiled = CompileStoreToLog(store, dataFile, outputFile, designFile, keyFile);
        // The lines the parse passed over are named beside what the compile
        // left out.
        compiled.passedLines = parsed.passedLines;
        if (!parsed.notes.isEmpty())
            compiled.notes = compiled.notes.isEmpty() ? parsed.notes : parsed.notes + QStringLiteral("\r\n") + compiled.notes;
        return compiled;
    } catch (const std::exception& e) {
        TCompileOutcome out;
        out.message = QString::fromStdString(e.what()) + QStringLiteral(" - compiling [") + dataFile +
                      QStringLiteral("]");
        return out;
    }
}
