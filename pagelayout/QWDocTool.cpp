/*
 * Turns a command line into work on one page document: load it, optionally run a script on it or
 * place a picture in it, then write the outputs asked for or print a text dump. Forms is the
 * single table behind the help text, the option check and the usage shown on refusal.
 * RunPageDocTool drives everything on a single TQWPage, so each step sees what the steps before it
 * did to the page. DumpPage describes the page as text, handing kind-specific fields to
 * DumpKindFields, which in turn replays scale bars on a recording canvas. RenderPage draws the
 * same page into an image for --png.
 */
#include "pagelayout/QWDocTool.h"
#include "platform/Numeric.h"

#include "pagelayout/QWDraw.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWScaleBar.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/QWRScripter.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWStartFile.h"
#include "pagelayout/RasterTools.h"
#include "platform/PictureCodecs.h"
#include "platform/Printers.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/FileRead.h"
#include "platform/SafeFile.h"
#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QFileInfo>
#include <QPrinter>
#include <cmath>
#include <optional>

namespace qw {

namespace {
// Pads to at least six digits, so 0xFFFF prints as 0x00FFFF. toUpper binds to the digits alone,
// which keeps the "0x" prefix in lower case.
QString Hex(plat::COLORREF c) { return QStringLiteral("0x") + QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper(); }

// Fifteen significant digits bring back a decimal as it was typed: 0.1 prints as 0.1, where
// seventeen digits would show 0.10000000000000001.
QString Number(double v) { return QString::number(v, 'g', 15); }

// A text in double quotes with '\\', '"', CR, LF and TAB escaped.
QString Quoted(const QString& text)
{
    // Backslashes must be doubled first. The later replacements insert backslashes of their own,
    // and doubling after them would turn a line feed's \n into \\n, which reads as a backslash
    // followed by the letter n.
    QString q = text;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('"'), QLatin1String("\\\""));
    q.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    q.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    q.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString FontText(const TQWFont& f)
{
    return QStringLiteral("font=(name=%1 size=%2 style=%3 color=%4)")
        .arg(Quoted(f.Name))
        .arg(f.Size)
        .arg(f.Style)
        .arg(Hex(f.Color));
}

// What a scale bar draws at the screen's 96 dpi: its frame and cells, its
// ticks and its labels, one line each.
void DumpScaleBarDrawing(QTextStream& o, const TQWScaleBar& bar)
{
    constexpr int kDpi = 96;
    // Drawing a scale bar on a picture changes nothing in it.
    TQWScaleBar& drawn = const_cast<TQWScaleBar&>(bar);
    // The canvas keeps the drawing calls as text lines instead of pixels. Its 1,048,576 units a
    // side leave ample room, since a 2550x3300 sheet at 300 dpi is only 816x1056 at 96 dpi.
    plat::RecordingCanvas canvas(kDpi, plat::Size{1 << 20, 1 << 20});
    canvas.setRecordState(false);
    TExportDraw draw(&canvas);
    draw.SetScale(100, kDpi, kDpi);
    // A refused drawing still leaves a line in the dump, so a bar that draws nothing can be told
    // from one whose drawing was not listed.
    if (!DrawObjectGuarded(drawn, draw)) {
        o << "\n      draws nothing at " << kDpi << " dpi";
        return;
    }
    // Each number given to mid() is the length of the prefix just matched, trailing space
    // included: 10 for "Rectangle ", 5 for "Line " and "Text ". Change the two together. Recorded
    // lines with another prefix are left out of the dump.
    for (const QString& line : canvas.lines()) {
        if (line.startsWith(QLatin1String("Rectangle ")))
            o << "\n      cell " << line.mid(10);
        else if (line.startsWith(QLatin1String("Line ")))
            o << "\n      tick " << line.mid(5);
        else if (line.startsWith(QLatin1String("Text ")))
            o << "\n      label " << line.mid(5);
    }
}

// The fields of the kinds that carry text, symbols, legends and scale bars.
void DumpKindFields(QTextStream& o, const TQWGObject* ob)
{
    // The first matching class wins, and an object of none of these kinds adds nothing to its
    // line.
    if (const auto* t = dynamic_cast<const TQWTextBlock*>(ob)) {
        o << " text=" << Quoted(t->Text) << " halign=" << t->HorzAlign << " valign=" << t->VertAlign << " "
          << FontText(t->Font);
        // The anchor point and angle belong to TQWText alone, so other text blocks stop after the
        // font.
        if (const auto* s = dynamic_cast<const TQWText*>(ob))
            o << " point=" << s->Origin.x << "," << s->Origin.y << " angle=" << s->Angle;
    } else if (const auto* s = dynamic_cast<const TQWSymbol*>(ob)) {
        // Of the bitmap only the byte count is printed, which keeps the dump readable as text.
        o << " symstyle=" << s->SymStyle << " symindex=" << s->SymIndex << " color=" << Hex(s->Color)
          << " fillcolor=" << Hex(s->FillColor) << " angle=" << s->Angle << " hmargin=" << s->HMargin
          << " vmargin=" << s->VMargin << " bitmap=" << s->Bitmap.size() << " bytes";
    } else if (const auto* b = dynamic_cast<const TQWScaleBar*>(ob)) {
        // Only a Units value of 1 prints as centimetre; whatever else the field holds prints as
        // inch.
        o << " scalestyle=" << b->ScaleStyle << " position=" << b->ScalePosition << " color=" << Hex(b->Color)
          << " scaler=" << Number(b->Scaler) << " units=" << (b->Units == 1 ? "centimetre" : "inch")
          << " major=" << Number(b->MajorInterval) << " minor=" << Number(b->MinorInterval)
          << " thickness=" << b->Thickness << " decimals=" << b->Decimals << " vmargin=" << b->VMargin
          << " hmargin=" << b->HMargin << " labels=" << (b->PlotLabels ? "yes" : "no") << " start=" << Number(b->Start)
          << " " << FontText(b->Font);
        DumpScaleBarDrawing(o, *b);
    } else if (const auto* l = dynamic_cast<const TQWLegend*>(ob)) {
        o << " table=" << Quoted(l->FileName) << " " << (l->Embedded ? "embedded" : "linked");
        if (l->Embedded)
            o << " (" << l->EmbeddedBytes.size() << " bytes)";
        o << " columns=" << l->Columns << " width=" << l->EntryWidth << " height=" << l->EntryHeight
          << " vmargin=" << l->VMargin << " hmargin=" << l->HMargin << " " << FontText(l->Font) << " entries="
          << l->Entries.size();
        // An entry has Pattern, Symbol and Colour members side by side and does not say which one
        // counts. The class of the legend decides that, so it is found once here, and a legend
        // that is neither of these two kinds falls through to the plain colour.
        const bool symbols = dynamic_cast<const TQWSymbolLegend*>(ob) != nullptr;
        const bool patterns = dynamic_cast<const TQWPatternLegend*>(ob) != nullptr;
        for (const TLegendEntry& e : l->Entries) {
            o << "\n      entry " << Quoted(e.Label);
            if (patterns)
                o << " pattern=" << e.Pattern.Index << " density=" << Number(e.Pattern.Density)
                  << " back=" << Hex(plat::COLORREF(e.Pattern.BackColor))
                  << " fore=" << Hex(plat::COLORREF(e.Pattern.ForeColor)) << " width=" << e.Pattern.LineWidth;
            else if (symbols)
                o << " symbol=" << e.Symbol.Index << " color=" << Hex(plat::COLORREF(e.Symbol.Color))
                  << " value=" << Number(e.Symbol.Value);
            else
                o << " color=" << Hex(plat::COLORREF(e.Colour.Color));
        }
    }
}

// The tool's arguments, form by form, as its --help lists them.
QList<plat::ToolForm> Forms()
{
    using namespace plat;
    const ToolArg doc = FileReadArg(QStringLiteral("FILE"), QStringLiteral("page document (.qw6)"));
    // The range 1 to 10000 and the default 96 appear again in RunPageDocTool, and the range once
    // more in RenderPage. A change here has to be made there too, or the help and the behaviour
    // part ways.
    const ToolArg dpi = Option(WholeArg(QStringLiteral("--dpi"), 1, 10000, 96), QStringLiteral("N"));
    const auto out = [](const QString& name, const QString& about) {
        return Option(FileWrittenArg(name, about), QStringLiteral("OUT"));
    };
    // The list comes from the export code itself, so a format added there shows up in the help
    // without a change here.
    QStringList exports;
    for (const QString& e : ExportKindExtensions())
        exports << QLatin1Char('.') + e;
    return {ToolForm{{doc}},
            ToolForm{{doc, out(QStringLiteral("--resave"), QStringLiteral("page document (.qw6) saved again"))}},
            ToolForm{{doc, out(QStringLiteral("--png"), QStringLiteral("picture of the page (.png)")), dpi}},
            ToolForm{{doc, out(QStringLiteral("--export"), QStringLiteral("the window's picture export (") +
                                                               exports.join(QStringLiteral(", ")) + QLatin1Char(')')),
                      dpi}},
            ToolForm{{doc, out(QStringLiteral("--print-pdf"), QStringLiteral("printed page (.pdf)"))}},
            ToolForm{{doc, out(QStringLiteral("--print"), QStringLiteral("printed page on the program's printer (.pdf)"))}},
            ToolForm{{FileReadArg(QStringLiteral("FILE"), QStringLiteral("page document (.qw6)"), true),
                      Option(FileReadArg(QStringLiteral("--script"), QStringLiteral("page script (.txt)")), QStringLiteral("SCRIPT")),
                      out(QStringLiteral("--save"), QStringLiteral("page document (.qw6)")),
                      Option(FileWrittenArg(QStringLiteral("--png"), QStringLiteral("picture of the page (.png)"), true),
                             QStringLiteral("OUT")),
                      dpi}},
            ToolForm{{Option(FileReadArg(QStringLiteral("--place"), QStringLiteral("picture (.bmp, .jpg, .png, .tif, .emf, .wmf)")),
                             QStringLiteral("PICTURE")),
                      out(QStringLiteral("--save"), QStringLiteral("page document (.qw6)"))}}};
}
// A command line refused by name, with the usage from the table.
QString Usage(const QString& why = QStringLiteral("the arguments make none of the tool's forms."))
{
    return plat::ToolRefusalText(QStringLiteral("pagenfold_doc"), Forms(), why);
}
} // namespace

// Builds one header, one line per layer and one entry per object, in list order. An object's entry
// starts with the fields common to all kinds, and the kind-specific ones are appended to it. Scale
// bars and legends continue on further indented lines, so an object may span several lines.
QString DumpPage(const TQWPage& page)
{
    QString s;
    QTextStream o(&s);
    // These figures are read from the process-wide defaults. With the built-in values the line
    // reads: page 300x300 dpi, sheet 2550x3300, printable (75,75,2475,3225).
    const TPageSettings& p = DrawDefaults().Page;
    o << "page " << p.XDpi << "x" << p.YDpi << " dpi, sheet " << p.Width << "x" << p.Height << ", printable ("
      << p.Left << "," << p.Top << "," << p.Right << "," << p.Bottom << ")\n";
    o << "layers " << page.Layers.Count() << "\n";
    for (int i = 0; i < page.Layers.Count(); ++i) {
        const TLayerNode& n = page.Layers.Nodes[std::size_t(i)];
        o << "  layer " << i << " id=" << n.Id << " name=\"" << n.Text << "\" " << (n.Checked ? "visible" : "hidden")
          << "\n";
    }
    o << "objects " << page.Objects.Count() << "\n";
    for (int i = 0; i < page.Objects.Count(); ++i) {
        const TQWGObject* ob = page.Objects.GetItem(i);
        const TRect& b = ob->Bounds;
        o << "  " << i << " type=" << ob->TypeId << " (" << TypeIdName(ob->TypeId) << ") layer=" << ob->LayerId
          << " bounds=(" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")"
          << " pen=(color=" << Hex(ob->Pen.color) << " width=" << ob->Pen.width << " style=" << ob->Pen.style << ")"
          << " fill=(type=" << ob->FillType << " brush=" << Hex(ob->BrushColor) << " style=" << ob->BrushStyle
          << " pattern=" << ob->Pattern.Index << " density=" << Number(ob->Pattern.Density)
          << " width=" << ob->Pattern.LineWidth << " fore=" << Hex(ob->Pattern.ForeColor)
          << " back=" << Hex(ob->Pattern.BackColor) << ")";
        // Vertices are parted by spaces and their coordinates by commas, so a line from 10,20 to
        // 30,40 gives points=2 [10,20 30,40].
        if (const auto* line = dynamic_cast<const TQWLine*>(ob)) {
            o << " points=" << line->VertexCount() << " [";
            for (int k = 0; k < line->VertexCount(); ++k)
                o << (k ? " " : "") << line->Vertex(k).x << "," << line->Vertex(k).y;
            o << "]";
        }
        DumpKindFields(o, ob);
        // The world raster is asked for first, so an object that answers to both classes gets its
        // world file and scale, and the picture name is printed just once.
        if (const auto* world = dynamic_cast<const TQWWorldRaster*>(ob))
            o << " picture=\"" << world->PictureName << "\" world=\"" << world->WorldName << "\" scale="
              << Number(world->Scale) << (world->WorldEmbedded ? " embedded" : " linked");
        else if (const auto* raster = dynamic_cast<const TQWRaster*>(ob))
            o << " picture=\"" << raster->PictureName << "\"" << (raster->Embedded ? " embedded" : " linked")
              << (raster->EqualScale ? " equal" : " stretch");
        if (dynamic_cast<const TQWPendingObject*>(ob))
            o << " (kept unchanged: kind not available yet)";
        o << "\n";
    }
    return s;
}

// Gives a null image when dpi is outside 1 to 10000, when the size in pixels is below one or above
// the limit, or when drawing was stopped. The caller has to tell these apart itself. `failures`
// may be null; it is filled only when the drawing runs to its end.
QImage RenderPage(const TQWPage& page, int dpi, QStringList* failures)
{
    if (dpi < 1 || dpi > 10000)
        return {};
    // Sheet pixels are rescaled from the page resolution to dpi: 2550 at 300 becomes 816 at 96,
    // and 3300 becomes 1056. Working in double keeps the product from overflowing an int.
    const double w = std::round(double(page.Sheet.width()) * dpi / page.PageXResolution);
    const double h = std::round(double(page.Sheet.height()) * dpi / page.PageYResolution);
    // The size is tested while still in double, before the conversion to int and before the canvas
    // is created for it.
    if (w < 1 || h < 1 || w * h > double(plat::kMaxPicturePixels))
        return {};
    plat::BitmapCanvas canvas(int(w), int(h), dpi);
    TExportDraw draw(&canvas);
    draw.SetScale(100, dpi, dpi);
    // The collector is handed to nothing, so it must exist before DrawObjects runs and must be
    // read before it goes out of scope. It is created only for a caller who wants the list.
    std::optional<TDrawFailures> collected;
    if (failures)
        collected.emplace();
    try {
        page.DrawObjects(draw);
    } catch (const EDrawStopped&) {
        return {}; // stopped within a picture: the caller says so
    }
    if (failures)
        *failures = collected->failures();
    // copy() makes a deep copy, so the picture does not depend on the canvas, which ends with this
    // function.
    return canvas.image().copy();
}

// Returns 0 on success or help, 2 when the command line is refused and 1 when the work itself
// fails. The steps run in a fixed order whatever the order of the arguments, and the first failure
// ends the run, leaving outputs already written in place.
int RunPageDocTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Help is answered before the arguments are checked, so it is given even beside arguments that
    // would be refused.
    if (plat::ArgumentsAskForHelp(args)) {
        out << plat::ToolHelpText(QStringLiteral("pagenfold_doc"), Forms());
        return 0;
    }
    if (QString why; !plat::CheckToolOptions(Forms(), args, why)) {
        err << Usage(why);
        return 2;
    }
    QString file, resave, png, exportFile, pdf, printed, script, place;
    int dpi = 96;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Guards each args[++i] below. An option that stands last without its value matches no
        // branch and ends in the usage refusal.
        const bool hasValue = i + 1 < args.size();
        // Both spellings fill the same variable; if both are given, the later one counts.
        if ((a == QLatin1String("--resave") || a == QLatin1String("--save")) && hasValue) {
            resave = args[++i];
        } else if (a == QLatin1String("--png") && hasValue) {
            png = args[++i];
        } else if (a == QLatin1String("--export") && hasValue) {
            exportFile = args[++i];
        } else if (a == QLatin1String("--print-pdf") && hasValue) {
            pdf = args[++i];
        } else if (a == QLatin1String("--print") && hasValue) {
            printed = args[++i];
        } else if (a == QLatin1String("--script") && hasValue) {
            script = args[++i];
        } else if (a == QLatin1String("--place") && hasValue) {
            place = args[++i];
        } else if (a == QLatin1String("--dpi") && hasValue) {
            if (QString why; !plat::ToolArgumentInt(QStringLiteral("--dpi"), args[++i], 1, 10000, dpi, why)) {
                err << Usage(why);
                return 2;
            }
        } else if (!a.startsWith(QLatin1String("--")) && file.isEmpty()) {
            // Only the first bare word is taken as the document; a second one falls through to the
            // refusal.
            file = a;
        } else {
            err << Usage();
            return 2;
        }
    }
    // A script or a picture is enough without a document, because the page then starts out empty.
    if (file.isEmpty() && script.isEmpty() && place.isEmpty()) {
        err << Usage();
        return 2;
    }

    // ExportKindOf sets the kind from the file name. Asking now refuses a wrong extension before
    // the page is loaded; the initial Png has no effect unless --export is given.
    TExportKind kind = TExportKind::Png;
    if (!exportFile.isEmpty() && !ExportKindOf(exportFile, kind)) {
        err << "pagenfold_doc: \"" << exportFile << "\": --export writes ." << ExportKindExtensions().join(QStringLiteral(", ."))
            << " files\n";
        return 2;
    }

    // The files the command line names are checked before anything opens
    // them: a device or a pipe would be read without end, and a target that
    // cannot be written is named before the work is done.
    {
        // Once ok is false the && skips the remaining checks, so `why` keeps the reason for the
        // first name that failed. Inputs are checked before outputs, and names not given are
        // passed over.
        QString why;
        bool ok = true;
        for (const QString& read : {file, script, place})
            ok = ok && (read.isEmpty() || plat::ToolInputFile(read, why));
        for (const QString& written : {resave, png, exportFile, pdf, printed})
            ok = ok && (written.isEmpty() || plat::ToolOutputFile(written, why));
        if (!ok) {
            err << "pagenfold_doc: " << why << "\n";
            return 1;
        }
    }

    TQWPage page;
    page.Clear();
    // The message routine writes refusals to standard error.
    if (!file.isEmpty() && !page.LoadFromFile(file, false)) {
        err.flush();
        return 1;
    }
    if (!script.isEmpty()) {
        if (!QFileInfo::exists(script)) {
            err << "pagenfold_doc: the script " << script << " does not exist\n";
            return 1;
        }
        if (QString why; !plat::IsRegularFile(script, &why)) {
            err << "pagenfold_doc: " << why << "\n";
            return 1;
        }
        // Only a negative result is a failure; zero and above let the run go on.
        if (RunPageScript(page, script) < 0)
            return 1;
    }
    if (!place.isEmpty()) {
        // The picture joins the page before its content is checked. A failed check returns before
        // the save below, so the page with the unreadable picture is not written.
        if (!PlacePicture(page, place))
            return 1;
        // A picture that cannot be read is refused here, with its reason,
        // rather than placed as an empty frame. It is read through the row
        // readers, as the window reads it, never decoded whole.
        try {
            CheckPictureFile(place);
        } catch (const std::exception& e) {
            // An ERasterError brings its text as a QString; for other exceptions the cast gives
            // null and what() is read as UTF-8.
            const auto* re = dynamic_cast<const ERasterError*>(&e);
            err << "pagenfold_doc: " << (re ? re->message() : QString::fromUtf8(e.what())) << ": loading [" << place
                << "].\n";
            return 1;
        }
    }
    // Saving comes after the script and the placed picture, so the file holds the results of both.
    if (!resave.isEmpty() && !page.SaveToFile(resave))
        return 1;
    if (!png.isEmpty()) {
        QStringList failures;
        const QImage picture = RenderPage(page, dpi, &failures);
        // Must come before the null test: a stopped drawing also gives a null image and would
        // otherwise be reported as a page too large.
        if (QString stopped; OutputStopped(png, &stopped)) {
            err << "pagenfold_doc: " << stopped << "\n";
            return 1;
        }
        if (picture.isNull()) {
            err << "pagenfold_doc: the page is too large for a picture at " << dpi << " dpi\n";
            return 1;
        }
        // A page without an object it holds is not written as if whole.
        if (!failures.isEmpty()) {
            err << "pagenfold_doc: " << failures.join(QLatin1Char('\n')) << "\n";
            return 1;
        }
        QString error;
        if (!plat::WriteFileSafely(png, plat::WritePng(picture, plat::PngOptions{}, dpi), &error)) {
            err << "pagenfold_doc: " << error << "\n";
            return 1;
        }
    }
    if (!exportFile.isEmpty()) {
        TExportOptions options;
        options.Resolution = dpi;
        QString error;
        if (!ExportPage(page, exportFile, kind, options, &error)) {
            err << "pagenfold_doc: " << error << "\n";
            return 1;
        }
    }
    if (!pdf.isEmpty()) {
        QString error;
        if (!PrintPageToPdf(page, pdf, &error)) {
            err << "pagenfold_doc: " << error << "\n";
            return 1;
        }
    }
    if (!printed.isEmpty()) {
        // The window's print on the program's printer (without print queues,
        // the PDF file printer) with the page at its true size.
        QPrinter* printer = plat::CurrentPrinter();
        if (!printer) {
            err << "pagenfold_doc: there is no printer\n";
            return 1;
        }
        // The paper size is passed in inches: 2550 / 300 gives 8.5 and 3300 / 300 gives 11.
        // Without the cast to double, a division of whole numbers would cut 8.5 to 8.
        plat::FitPdfPaperToPage(double(page.Sheet.width()) / page.PageXResolution,
                                double(page.Sheet.height()) / page.PageYResolution);
        printer->setOutputFileName(printed);
        QString error;
        if (!PrintPageOnPrinter(page, *printer, 100, &error)) {
            err << "pagenfold_doc: " << error << "\n";
            return 1;
        }
    }
    // The dump is what a run gives when no output file was named, so a script run without --save
    // or --png shows the page it produced.
    if (resave.isEmpty() && png.isEmpty() && exportFile.isEmpty() && pdf.isEmpty() && printed.isEmpty())
        out << DumpPage(page);
    // What the objects met that no drawing has said yet (a legend's table
    // that cannot be read, in a page dumped or saved without drawing).
    ReportDrawProblems();
    // Problems reported just above do not change the exit code.
    return 0;
}

} // namespace qw
