// corvane_design: loads a log design (.ldfx, or an older .ldf of any
// edition) through the design list without a window.
//
//   corvane_design FILE            prints the design header and one line per
//                                  entity: section, type code, entity name
//                                  and location in inches
//   corvane_design FILE OUT.ldfx   loads FILE and saves it to OUT.ldfx (an
//                                  .ldf name is saved as .ldfx beside it)
//
// Messages that would ask go to standard error and take their default. A
// header picture the design stores but that cannot be read is named, kept
// as stored, and makes the status 1.

#include "design/DesignList.h"
#include "design/HeaderItems.h"
#include "design/LdfFile.h"
#include "design/TldBase.h"
#include "foundation/XmlNodes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/ToolArguments.h"
#include "platform/ToolHelp.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

QString Inches(double v)
{
    return plat::FloatToFixed(v, 4);
}

void PrintHeader(QTextStream& out, const TXLDFHeader& h)
{
    out << "header id=" << h.id << " page=" << Inches(h.pageWidth) << "x" << Inches(h.pageHeight)
        << " hdr1=" << Inches(h.header1Height) << " hdr2=" << Inches(h.header2Height)
        << " ftr1=" << Inches(h.footer1Height) << " ftr2=" << Inches(h.footer2Height)
        << " report=" << (h.report ? "true" : "false") << " rpt=" << Inches(h.reportHeight)
        << " orientation=" << h.orientation << " snapgrid=" << h.snapGrid
        << " units=" << (h.unitsInches ? "inches" : "centimetres") << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CORVANE_UNATTENDED", "1");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QList<plat::ToolForm> forms{plat::ToolForm{
        {plat::FileReadArg(QStringLiteral("FILE"), QStringLiteral("log design (.ldfx)")),
         plat::FileWrittenArg(QStringLiteral("OUT.ldfx"), QStringLiteral("log design (.ldfx) saved again; an .ldf name is saved as .ldfx"), true)}}};
    const QString tool = QStringLiteral("corvane_design");
    if (plat::ArgumentsAskForHelp(args.mid(1))) {
        std::fputs(qPrintable(plat::ToolHelpText(tool, forms)), stdout);
        return 0;
    }
    QString refused;
    if (plat::CheckToolOptions(forms, args.mid(1), refused) && (args.size() < 2 || args.size() > 3))
        refused = QStringLiteral("the arguments make none of the tool's forms.");
    if (!refused.isEmpty()) {
        std::fputs(qPrintable(plat::ToolRefusalText(tool, forms, refused)), stderr);
        return 2;
    }
    const QString file = args[1];
    // The files the command line names are checked before anything opens
    // them: a device or a pipe would be read without end, and a design that
    // cannot be saved where it is asked for is named before the work.
    if (QString why; !plat::ToolInputFile(file, why) ||
                     (args.size() == 3 && !plat::ToolOutputFile(DesignSaveName(args[2]), why))) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        TBaseList list(true);
        TXLDFHeader header;
        QStringList groups;
        if (file.endsWith(QLatin1String(".ldf"), Qt::CaseInsensitive)) {
            // Naming an older design here asks for it to be read, so a file
            // of the layout before 2001 is converted (in place, with its
            // "~ld" backup) without a question.
            QString error;
            if (!LoadFromLDF(list, file, header, &groups, TLdfConvertAnswer::Yes, &error)) {
                err << file << ": " << (error.isEmpty() ? QStringLiteral("not read") : error) << "\n";
                return 1;
            }
        } else if (!list.LoadFromLDFX(XmlLoadFile(file), header, &groups)) {
            err << file << " " << list.GetLoadError() << "\n";
            return 1;
        } else {
            NameUnreadablePictures(file, list.items());
        }
        // A header picture that cannot be read is kept as stored, and the
        // status says it was named.
        const int status = UnreadableHeaderPictures(list.items()).isEmpty() ? 0 : 1;
        if (args.size() == 3) {
            QString error;
            const QString out = DesignSaveName(args[2]);
            if (!SaveDesignDocument(out, BuildDesignDocument(header, list), &error)) {
                err << out << ": " << error << "\n";
                return 1;
            }
            return status;
        }
        PrintHeader(out, header);
        for (TldBase* e : list.items()) {
            const TInchRect& r = e->location();
            out << SectionElementName(e->section()) << "\t" << int(e->type()) << "\t" << e->entityName() << "\t"
                << Inches(r.left) << " " << Inches(r.top) << " " << Inches(r.right) << " " << Inches(r.bottom)
                << "\n";
        }
        return status;
    } catch (const std::exception& ex) {
        err << file << ": " << QString::fromStdString(ex.what()) << "\n";
        return 1;
    }
    return 0;
}
