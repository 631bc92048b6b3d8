/*
 * Turns the program's first argument and the lines of a batch file into checked values, then
 * writes those values and their problems as a text report. ClassifyParameter must come first
 * because it strips the prefix from the text that ReadBatchFile opens. ReadBatchFile then fixes
 * the batch folder and hands the lines one by one to readLine, whose helpers fill the value
 * fields. A problem is added to Errors and also shown, and the growth of that list is how a failed
 * reading is recognised. Code that uses a value has to look at its valid flag, since a refused
 * file name can leave its path filled in. The report functions work from the same fields, so they
 * belong after the reading.
 */
#include "shell/Commands.h"
#include "platform/UserLocale.h"

#include "compiledlog/LogExport.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

QChar yn(bool b) { return b ? QLatin1Char('Y') : QLatin1Char('N'); }

// The general number text of a single-precision value.
QString general(float v) { return plat::FloatToText(double(v)); }
QString general(double v) { return plat::FloatToText(v); }

// The rule that sets off each problem or later entry in the report; WriteDebugReport and
// AppendDebugEntry share it so both kinds look alike.
const QString kRule83 = QString(83, QLatin1Char('='));

// An integer value; `ok` false when the text is no decimal integer.
int parseInt(const QString& text, bool& ok)
{
    // The result is forced to 0 on failure, so whatever the conversion left behind never reaches a
    // caller that forgets `ok`.
    int v = 0;
    ok = plat::TextToInt(text, v);
    return ok ? v : 0;
}

// Folder separators of either kind become '/'.
QString slashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

bool isAbsolute(const QString& path)
{
    // A letter followed by a colon counts as absolute on every platform, with or without a
    // separator after it: "D:logs/a.dat" is taken as it is and not joined to the batch folder.
    // Callers turn '\' into '/' first, so a path starting with a backslash passes the first test.
    return path.startsWith(QLatin1Char('/'))
           || (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter());
}

} // namespace

QString BmpFormatText(int code)
{
    // The codes start at 1, hence the shift by one: the default 6 gives names[5], "24 bit".
    static const char* const names[] = {"1 bit (B/W)", "4 bit", "8 bit", "15 bit", "16 bit", "24 bit", "32 bit"};
    return code >= 1 && code <= 7 ? QString::fromLatin1(names[code - 1]) : QStringLiteral("error");
}

QString PngCompressionText(int code)
{
    // Here the codes start at 0, so the default 1 reads "Medium". readLine keeps the value between
    // 0 and 2; the fallback serves other callers.
    static const char* const names[] = {"Low", "Medium", "High"};
    return code >= 0 && code <= 2 ? QString::fromLatin1(names[code]) : QStringLiteral("Unknown (%1)").arg(code);
}

QString TiffCompressionText(int code)
{
    // Code 3 has no text of its own. The batch reader turns it into 7, so a report made from a
    // batch file shows "LZW" for it.
    switch (code) {
    case 0: return QStringLiteral("None");
    case 1: return QStringLiteral("Packbits");
    case 2: return QStringLiteral("Group 3 - 1d");
    case 4: return QStringLiteral("Group 4");
    case 5: return QStringLiteral("ZLib");
    case 6: return QStringLiteral("JPEG");
    case 7: return QStringLiteral("LZW");
    default: return QStringLiteral("Unknown (%1)").arg(code);
    }
}

QString TiffFormatText(int code)
{
    static const char* const names[] = {"B/W", "Gray 16", "Gray 236", "Color 16", "Color 256", "True Color"};
    return code >= 0 && code <= 5 ? QString::fromLatin1(names[code]) : QStringLiteral("Unknown (%1)").arg(code);
}

QString JoinCommandLine(const QStringList& arguments)
{
    QStringList parts;
    // Only a blank causes quoting, and quotes already inside an argument are not escaped. The
    // result is meant to be read in the report, not to be split into arguments again.
    for (const QString& a : arguments)
        parts << (a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    return parts.join(QLatin1Char(' '));
}

TCommands::TCommands(const QString& parameter, const QString& commandLine, int resolution)
    : Parameter(parameter), CommandLine(commandLine), Dpi(resolution)
{
}

// Changes Parameter as well as reading it, so call it once: after "BATCH=run.txt" has given 0,
// Parameter is "run.txt", and a second call would judge that bare name as a file to open.
int TCommands::ClassifyParameter()
{
    if (Parameter.isEmpty())
        return -1;
    // Prefixes are matched on an upper-case copy while the removal works on the original, so
    // "batch=Jobs/Run.txt" leaves "Jobs/Run.txt" with its case intact.
    const QString upper = Parameter.toUpper();
    try {
        LogLine(QStringLiteral("Command line parameter = ") + upper);
    } catch (const TIOError&) {
        // A full disk must not stop the classification.
    }
    if (upper.startsWith(QLatin1String("BATCH="))) {
        Parameter.remove(0, 6);
        return 0;
    }
    if (upper.startsWith(QLatin1String("TERRAVEX="))) {
        Parameter.remove(0, 9);
        return 2;
    }
    // A folder or a name that doesn't exist counts as no usable argument; only a regular file
    // gives 1.
    return QFileInfo(Parameter).isFile() ? 1 : -1;
}

void TCommands::error(const QString& text)
{
    // The list entry matters as much as the message: floatInRange and ReadBatchFile compare the
    // size of Errors before and after to learn whether something failed.
    Errors << text;
    ShowWarning(text);
}

QString TCommands::MakeAbsolute(const QString& value) const
{
    // Needs BatchFolder to be set, with its closing '/', because the two texts are simply joined.
    // With "/jobs/a/" the value "..\out\log.png" becomes "/jobs/a/../out/log.png" and is cleaned
    // to "/jobs/out/log.png". An absolute path gets its separators changed but is not cleaned.
    const QString path = slashes(value);
    if (isAbsolute(path))
        return path;
    return QDir::cleanPath(BatchFolder + path);
}

QString TCommands::StripQuotes(const QString& value)
{
    // The two quotes are removed independently, so one missing its partner is dropped too. Blanks
    // inside the quotes stay, because trimming happens before the quotes go. A lone quote becomes
    // an empty text, which startFileValue then refuses.
    QString v = value.trimmed();
    if (v.startsWith(QLatin1Char('"')))
        v.remove(0, 1);
    if (v.endsWith(QLatin1Char('"')))
        v.chop(1);
    return v;
}

bool TCommands::CanCreateFile(const QString& path, QString* refused)
{
    // The writer's checks: a regular file the user may write, or a new one
    // in a folder where a file can be made (tried with an empty file of a
    // name of its own beside the target, removed again).
    QString target;
    if (path.isEmpty() || !plat::CheckWritableTarget(path, &target, refused))
        return false;
    // An existing target has already passed the writer's checks and is left untouched; trying it
    // by opening for writing could cost its contents.
    if (QFileInfo::exists(target))
        return true;
    const QString probe = plat::CreateTemporaryFileFor(path);
    if (probe.isEmpty())
        return false;
    // The probe has to go again, or each output keyword would leave an empty file beside its
    // target.
    QFile::remove(probe);
    return true;
}

bool TCommands::startFileValue(FileValue& v, const QString& keyword, const QString& value, const QString& name)
{
    // The old value is cleared before anything is checked, so when a keyword appears twice the
    // last line counts, even if that line is refused. On success only the path is set; the caller
    // sets valid once its own checks have passed.
    v.valid = false;
    v.path.clear();
    if (name.isEmpty()) {
        // An empty file name is an invalid line.
        error(QStringLiteral("Invalid command: ") + keyword + value);
        return false;
    }
    v.path = MakeAbsolute(name);
    return true;
}

void TCommands::inputFile(FileValue& v, const QString& keyword, const QString& value, const QString& missingText,
                          bool mustExist)
{
    // Only the outer quotes go here, whereas outputFile removes every quote in the name.
    const QString name = StripQuotes(value);
    if (!startFileValue(v, keyword, value, name))
        return;
    // Used for DEBUG, whose file is created by the run and so need not be there yet.
    if (!mustExist) {
        v.valid = true;
        return;
    }
    // A file named in another case is found as a case-insensitive match.
    const QString found = plat::FindNamedFile(name, BatchFolder);
    if (found.isEmpty()) {
        error(missingText + v.path);
        return;
    }
    // The name as found on disk replaces the typed one, so a later opening works on a
    // case-sensitive file system. Until here v.path held the resolved typed name, which the error
    // message shows.
    v.path = found;
    v.valid = true;
}

void TCommands::outputFile(FileValue& v, const QString& keyword, const QString& value)
{
    QString name = value.trimmed();
    name.remove(QLatin1Char('"'));
    if (!startFileValue(v, keyword, value, name))
        return;
    // The reason is added only when something exists at the path. For a new file the message ends
    // after the path, for example when its folder can't be written to.
    if (QString refused; !CanCreateFile(v.path, &refused)) {
        // What is there and may not be replaced is said, and why.
        error(QStringLiteral("Can't create the output file: ") + v.path +
              (refused.isEmpty() || !QFileInfo(v.path).exists() ? QString() : QStringLiteral(". ") + refused));
        return;
    }
    v.valid = true;
}

void TCommands::floatValue(FloatValue& v, const QString& value)
{
    double d = 0;
    // A batch file is typed by its user: its numbers are read as number
    // fields read them (a lone '.' or ',' is the decimal point, nothing
    // groups digits).
    if (plat::UserLocale::current().parseTyped(value, d)) {
        // The limit lies just below the largest float, about 3.4e38, so the narrowing on the next
        // line can't overflow to infinity. A number such as 1e39 is a proper double but is refused
        // here.
        if (std::isfinite(d) && std::fabs(d) <= 3.0e38) {
            v.value = float(d);
            v.valid = true;
            return;
        }
    }
    // Only the flag is cleared; the number keeps its earlier content, so it means nothing without
    // a look at valid.
    v.valid = false;
    error(QStringLiteral("Invalid floating point value: ") + value);
}

void TCommands::boolValue(BoolValue& v, const QString& value)
{
    // Only the first character decides, so "Yes", "y" and "TRUE" are all true and "No" is false.
    // An empty value gives a null character, which matches neither pair and is refused. The value
    // is not trimmed, so a blank after the '=' is refused as well.
    const QChar c = value.isEmpty() ? QChar() : value.at(0).toUpper();
    if (c == QLatin1Char('T') || c == QLatin1Char('Y')) {
        v = {true, true};
        return;
    }
    if (c == QLatin1Char('F') || c == QLatin1Char('N')) {
        v = {false, true};
        return;
    }
    v.valid = false;
    error(QStringLiteral("Invalid boolean value: ") + value);
}

// Matches one line against the keywords in their order; false for an
// invalid command.
bool TCommands::readLine(const QString& line)
{
    // A keyword matches as the start of the line, and leading blanks are not skipped. The '='
    // inside the keyword keeps "PNG=" apart from "PNG_COMPRESSION=" and "JPEG=" from
    // "JPEGQUALITY=". Keywords without '=' accept whatever follows, so a new keyword beginning
    // with "PRINT" or "DISPLAY" has to be tested before them.
    auto starts = [&line](const char* keyword) { return line.startsWith(QLatin1String(keyword), Qt::CaseInsensitive); };
    auto rest = [&line](const char* keyword) { return line.mid(int(qstrlen(keyword))); };
    auto keyName = [](const char* keyword) {
        QString key = QString::fromLatin1(keyword);
        // Drops the '=' so that messages name the bare key, "DPI" for "DPI=". A keyword passed
        // here must therefore end in '='.
        key.chop(1);
        return key;
    };
    // A whole number, or false when the text is none: that is refused
    // naming the key, and the run keeps the value it had.
    auto intValue = [this, &rest, &keyName](const char* keyword, int& v) {
        bool ok = false;
        const QString text = rest(keyword).trimmed();
        // v is overwritten even on failure, then with 0. Callers pass a local variable and copy it
        // to the field only after a true result.
        v = parseInt(text, ok);
        if (!ok)
            error(QStringLiteral("Invalid %1 value: %2").arg(keyName(keyword), text));
        return ok;
    };
    // The values the options dialogs hold a user to: a number outside the
    // range, or a text that is no number, is refused naming the key, and the
    // run keeps its value.
    auto intInRange = [this, &rest, &keyName](const char* keyword, int low, int high, auto&& store) {
        bool ok = false;
        const QString text = rest(keyword).trimmed();
        const int v = parseInt(text, ok);
        if (!ok || v < low || v > high) {
            error(QStringLiteral("Invalid %1 value (%2 to %3): %4").arg(keyName(keyword)).arg(low).arg(high).arg(text));
            return;
        }
        // The field is written through a callback because the targets differ in type: some are a
        // single byte, and the range check above makes that narrowing lossless. "JPEGQUALITY=101"
        // never gets here, so the quality stays at 80 unless an earlier line changed it.
        store(v);
    };
    auto floatInRange = [this, &rest, &keyName](FloatValue& v, const char* keyword, double low, bool lowIncluded, double high) {
        // floatValue returns nothing, so a longer error list tells that it has already reported
        // the text; a second message for the same line is avoided that way.
        const int before = int(Errors.size());
        const FloatValue keep = v;
        floatValue(v, rest(keyword));
        if (int(Errors.size()) != before || !v.valid)
            return;
        // The key holds a float: a limit typed as the key's value reads back
        // as the limit's own float.
        const double d = double(v.value);
        // Both limits are rounded to float before comparing. A limit of 0.1 becomes about
        // 0.1000000015 as a float, which is above the double 0.1, so without the rounding a user
        // typing exactly that upper limit would be refused.
        const double lowF = double(float(low)), highF = double(float(high));
        if ((lowIncluded ? d >= lowF : d > lowF) && d <= highF)
            return;
        v = keep; // the run keeps what it had
        // With the flag cleared, the report lists the key among the default settings, just as it
        // does for a text that is no number.
        v.valid = false;
        const QString key = keyName(keyword);
        const QString range = lowIncluded ? QStringLiteral("%1 to %2").arg(low).arg(high)
                                          : QStringLiteral("above %1, up to %2").arg(low).arg(high);
        error(QStringLiteral("Invalid %1 value (%2): %3").arg(key, range, rest(keyword).trimmed()));
    };

    if (starts("DATAFILE="))
        inputFile(DataFile, QStringLiteral("DATAFILE="), rest("DATAFILE="), QStringLiteral("Data file doesn't exist: "), true);
    else if (starts("FORMATFILE="))
        inputFile(FormatFile, QStringLiteral("FORMATFILE="), rest("FORMATFILE="), QStringLiteral("Format file doesn't exist: "), true);
    else if (starts("DEBUG=")) {
        inputFile(DebugFile, QStringLiteral("DEBUG="), rest("DEBUG="), QStringLiteral("Debug file "), false);
        // Follows the latest DEBUG line, so an empty "DEBUG=" further down turns the report off
        // again.
        DebugGiven = DebugFile.valid;
    } else if (starts("SCALE="))
        floatInRange(Scale, "SCALE=", kMinScale, true, kMaxScale);
    else if (starts("PATTERN="))
        floatInRange(Pattern, "PATTERN=", kMinPatternDensity, true, kMaxPatternDensity);
    else if (starts("INCHES="))
        boolValue(Inches, rest("INCHES="));
    else if (starts("HEADER=") || starts("CONTINUOUS="))
        boolValue(Header, line.mid(line.indexOf(QLatin1Char('=')) + 1));
    else if (starts("MARGIN="))
        floatInRange(Margin, "MARGIN=", kMinMarginInches, true, kMaxMarginInches);
    else if (starts("TOP="))
        floatValue(Top, rest("TOP="));
    else if (starts("BOTTOM="))
        floatValue(Bottom, rest("BOTTOM="));
    else if (starts("DISPLAY"))
        Display = true;
    else if (starts("SAVEFILE="))
        outputFile(SaveFile, QStringLiteral("SAVEFILE="), rest("SAVEFILE="));
    else if (starts("HTMLFILE="))
        outputFile(HtmlFile, QStringLiteral("HTMLFILE="), rest("HTMLFILE="));
    else if (starts("HTMLDISPLAY"))
        HtmlDisplay = true;
    else if (starts("HTMLQUALITY="))
        intInRange("HTMLQUALITY=", 1, 100, [this](int v) { HtmlQuality = v; });
    else if (starts("HTMLFORMAT="))
        intInRange("HTMLFORMAT=", 0, 1, [this](int v) { HtmlFormat = std::uint8_t(v); });
    else if (starts("DEPTH=")) {
        // A '+' anywhere in the value makes the depth positive; any other text, even none, leaves
        // it not positive but still counts as given.
        DepthGiven = true;
        PositiveDepth = rest("DEPTH=").contains(QLatin1Char('+'));
    } else if (starts("PRINT"))
        Print = true;
    else if (starts("WMF="))
        outputFile(WmfFile, QStringLiteral("WMF="), rest("WMF="));
    else if (starts("EMF="))
        outputFile(EmfFile, QStringLiteral("EMF="), rest("EMF="));
    else if (starts("ONE_PAGE"))
        OnePage = true;
    else if (starts("DPI="))
        // The export's own range; a text that is no whole number is refused
        // as a number outside it is, and the run keeps the settings' value.
        intInRange("DPI=", kMinExportDpi, kMaxExportDpi, [this](int v) { Dpi = v; });
    else if (starts("BITMAP="))
        outputFile(BitmapFile, QStringLiteral("BITMAP="), rest("BITMAP="));
    else if (starts("BMPFORMAT="))
        intInRange("BMPFORMAT=", 1, 7, [this](int v) { BmpFormat = std::uint8_t(v); });
    else if (starts("NO_METAFILE_HDR"))
        MetafileHeader = false;
    else if (starts("NO_METAFILE_FTR"))
        MetafileFooter = false;
    else if (starts("JPEG="))
        outputFile(JpegFile, QStringLiteral("JPEG="), rest("JPEG="));
    else if (starts("JPEGQUALITY="))
        intInRange("JPEGQUALITY=", 1, 100, [this](int v) { JpegQuality = v; });
    else if (starts("JPEGFORMAT="))
        intInRange("JPEGFORMAT=", 0, 1, [this](int v) { JpegFormat = std::uint8_t(v); });
    else if (starts("PNG="))
        outputFile(PngFile, QStringLiteral("PNG="), rest("PNG="));
    else if (starts("PNG_COMPRESSION=")) {
        // Above the range is the highest compression; below it is refused.
        int v = 0;
        // The line was a known command, so the result is true although its value was refused; the
        // failure is already in Errors.
        if (!intValue("PNG_COMPRESSION=", v))
            return true;
        if (v < 0)
            error(QStringLiteral("Invalid PNG_COMPRESSION value (0 to 2): ") + rest("PNG_COMPRESSION=").trimmed());
        else
            PngCompression = v > 2 ? 2 : v;
    } else if (starts("TIFF="))
        outputFile(TiffFile, QStringLiteral("TIFF="), rest("TIFF="));
    else if (starts("TIFF_COMPRESSION=")) {
        // Unlike the PNG key, a whole number without a compression of its own is replaced without
        // a message: 3, 8 and -1 all become 7. Only a text that is no number is reported.
        int v = 0;
        if (intValue("TIFF_COMPRESSION=", v))
            TiffCompression = (v == 3 || v > 7 || v < 0) ? 7 : v;
    } else if (starts("TIFF_FORMAT=")) {
        // Numbers outside 0 to 5 become 5, "True Color", without a message.
        int v = 0;
        if (intValue("TIFF_FORMAT=", v))
            TiffFormat = (v < 0 || v > 5) ? 5 : v;
    } else if (line.isEmpty() || line.startsWith(QLatin1Char(':')))
        return true;
    else {
        // Empty lines and lines starting with ':' have been passed over just above. A line of
        // blanks only is not empty and ends up here.
        error(QStringLiteral("Invalid command: ") + line);
        return false;
    }
    return true;
}

bool TCommands::ReadBatchFile()
{
    const QString file = slashes(Parameter);
    const QFileInfo info(file);
    QString text;
    QString why;
    if (!info.isFile() || !plat::ReadTextFile(file, text, plat::kBatchListRead, &why)) {
        // The number in the message tells the cases apart: 2 when nothing exists at the path, 3
        // when it is something other than a file, such as a folder, and 5 when the file is there
        // but couldn't be read.
        const int code = !info.exists() ? 2 : (info.isFile() ? 5 : 3);
        error(QStringLiteral("I/O Error %1: Unable to find or open [%2].").arg(code).arg(Parameter));
        return false;
    }
    // Must come before the loop, since relative names in the lines are resolved against this
    // folder as they are read.
    BatchFolder = plat::WithSlash(info.absolutePath());
    const int before = int(Errors.size());
    for (QString line : plat::SplitLines(text)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The result is not needed: it is false only for an unknown command, while the error count
        // also covers refused values. Reading goes on after a bad line, so one run reports every
        // problem in the file.
        readLine(line);
    }
    // Showing the page needs a page that can be written. This waits until all lines are read,
    // because HTMLDISPLAY may stand before HTMLFILE.
    if (!HtmlFile.valid)
        HtmlDisplay = false;
    return int(Errors.size()) == before;
}

bool TCommands::AnyViewerOutput() const
{
    // File outputs count only when their target passed the check, so a batch file whose single
    // output was refused asks for nothing. HtmlDisplay is left out because it can't be set without
    // a valid HtmlFile after reading.
    return HtmlFile.valid || Print || Display || BitmapFile.valid || JpegFile.valid || PngFile.valid || TiffFile.valid
           || WmfFile.valid || EmfFile.valid;
}

bool TCommands::AnyOutput() const { return SaveFile.valid || AnyViewerOutput(); }

QStringList TCommands::DebugReportLines(const TLogEdRecord& s) const
{
    QStringList out;
    out << QStringLiteral("Batch File = ") + CommandLine;
    // "Batch File = " is 13 characters long, so the dashes run exactly under the line above: a
    // command line of 20 characters gets 33.
    out << QString(13 + CommandLine.size(), QLatin1Char('-'));
    // Written without a look at valid, so a data file that wasn't found still shows the path that
    // was tried.
    out << QStringLiteral("Data Filename   =  ") + DataFile.path;
    if (FormatFile.valid)
        out << QStringLiteral("Format Filename =  ") + FormatFile.path;
    if (Top.valid)
        out << QStringLiteral("Top Depth       =  ") + general(Top.value);
    if (Bottom.valid)
        out << QStringLiteral("Bottom Depth    =  ") + general(Bottom.value);
    if (Scale.valid)
        out << QStringLiteral("Scale           =  ") + general(Scale.value);
    if (Inches.valid)
        out << QStringLiteral("Inches          =  ") + yn(Inches.value);
    if (Header.valid)
        out << QStringLiteral("Header          =  ") + yn(Header.value);
    if (Margin.valid)
        out << QStringLiteral("Header Margin   =  ") + plat::FloatToFixed(double(Margin.value), 2);
    if (Pattern.valid)
        out << QStringLiteral("Pattern Density =  ") + general(Pattern.value);
    if (SaveFile.valid)
        out << QStringLiteral("QNT Name        =  ") + SaveFile.path;
    if (HtmlFile.valid) {
        // Picture and page names go through LogExportFileName, so the report shows the name that
        // function gives for the format and not simply the typed path.
        out << QStringLiteral("HTML Name       =  ") + LogExportFileName(TPictureFormat::Html, HtmlFile.path);
        out << QStringLiteral("HTML Quality    =  ") + QString::number(HtmlQuality);
        if (HtmlFormat == 0)
            out << QStringLiteral("HTML Format     =  Color - 24 bit");
        else if (HtmlFormat == 1)
            out << QStringLiteral("HTML Format     =  Gray Scale - 8 bit");
    }
    if (DepthGiven)
        out << QStringLiteral("DEPTH           =  ") + yn(PositiveDepth);
    if (Display)
        out << QStringLiteral("DISPLAY");
    if (Print)
        out << QStringLiteral("PRINT");
    if (WmfFile.valid)
        out << QStringLiteral("WMF Name        =  ") + LogExportFileName(TPictureFormat::Wmf, WmfFile.path);
    if (EmfFile.valid)
        out << QStringLiteral("EMF Name        =  ") + LogExportFileName(TPictureFormat::Emf, EmfFile.path);
    // The header and footer switches are shared by both metafile kinds, so they appear once even
    // when both are made.
    if (WmfFile.valid || EmfFile.valid) {
        out << (MetafileHeader ? QStringLiteral("  Metafile - Plot Header") : QStringLiteral("  Metafile - Don't Plot Header"));
        out << (MetafileFooter ? QStringLiteral("  Metafile - Plot Footer") : QStringLiteral("  Metafile - Don't Plot Footer"));
    }
    if (OnePage)
        out << QStringLiteral("Entire log exported");
    if (BitmapFile.valid) {
        out << QStringLiteral("BMP Name        =  ") + LogExportFileName(TPictureFormat::Bmp, BitmapFile.path);
        out << QStringLiteral("  Format = ") + BmpFormatText(BmpFormat);
    }
    if (JpegFile.valid) {
        out << QStringLiteral("JPG Name        =  ") + LogExportFileName(TPictureFormat::Jpeg, JpegFile.path);
        out << QStringLiteral("  Quality       =  ") + QString::number(JpegQuality);
        if (JpegFormat == 0)
            out << QStringLiteral("  Format        =  Color - 24 bit");
        else if (JpegFormat == 1)
            out << QStringLiteral("  Format        =  Gray Scale - 8 bit");
    }
    if (PngFile.valid) {
        out << QStringLiteral("PNG Name        =  ") + LogExportFileName(TPictureFormat::Png, PngFile.path);
        out << QStringLiteral("  Compression   =  ") + PngCompressionText(PngCompression);
    }
    if (TiffFile.valid) {
        out << QStringLiteral("Tiff Name        =  ") + LogExportFileName(TPictureFormat::Tiff, TiffFile.path);
        out << QStringLiteral("  Compression   =  ") + TiffCompressionText(TiffCompression);
        out << QStringLiteral("  Pixel Format  =  ") + TiffFormatText(TiffFormat);
    }
    // From here on the report shows the program's settings for keys without a valid value, so a
    // refused SCALE appears here as well as among the errors. The 29 dashes match the length of
    // the heading. TOP and BOTTOM have no counterpart in this part.
    out << QString() << QStringLiteral("Corvane Default Settings Used") << QString(29, QLatin1Char('-'));
    if (!FormatFile.valid)
        out << QStringLiteral("Format File     - ") + s.FilesFormat;
    if (!Scale.valid)
        out << QStringLiteral("Scale           - ") + general(s.CompileScale);
    if (!Header.valid)
        out << QStringLiteral("Header          - ") + yn(s.Continuous);
    if (!Margin.valid)
        out << QStringLiteral("Header Margin   - ") + general(s.CompileHeaderMargin);
    if (!Inches.valid)
        out << (s.CompileUnitInchs ? QStringLiteral("Units           - Inches") : QStringLiteral("Units           - Centimeters"));
    if (!Pattern.valid)
        out << QStringLiteral("Pattern Density - ") + general(s.CompilePatternDensity);
    return out;
}

bool TCommands::WriteDebugReport(const TLogEdRecord& settings, QString* why)
{
    // No report asked for is a success, so callers can treat false as a real failure to write.
    if (!DebugGiven)
        return true;
    // Takes the errors known at this moment, so call it after ReadBatchFile and before the first
    // AppendDebugEntry: the file is made anew, and entries appended earlier would be lost.
    QStringList lines = DebugReportLines(settings);
    // Problems of the batch file itself close the report.
    for (const QString& e : Errors)
        lines << QString() << kRule83 << e;
    return plat::WriteTextLines(DebugFile.path, lines, why);
}

void TCommands::AppendDebugEntry(const QString& line)
{
    if (!DebugGiven)
        return;
    // The closing line end matters for the next entry, whose leading one then produces the empty
    // line between them.
    const QString text = QStringLiteral("\r\n") + kRule83 + QStringLiteral("\r\n") + line + QStringLiteral("\r\n");
    plat::AppendToFile(DebugFile.path, plat::EncodeText(text));
}
