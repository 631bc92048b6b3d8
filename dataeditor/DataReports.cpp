/*
 * Turns a data document into text for the user: a comparison of its entity names with those of a
 * design, the statistics of one column, and a printout of the data file's lines. Each is first
 * gathered as plain lines, which then go to the caller, a file, the printer or a read-only window.
 * Printing passes each line through WrapPrintLine to fit the page width. The current responder
 * decides whether print dialog and text view appear, so unattended runs get their files without
 * them.
 */
#include "dataeditor/DataReports.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/HelpPages.h"

#include "dataeditor/DataFile.h"
#include "dataeditor/GridDialogs.h"
#include "design/DesignList.h"
#include "design/DesignTypes.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/TextViewDialog.h"
#include "platform/Printers.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "foundation/NumberText.h"
#include "foundation/Utils.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <exception>

namespace {

struct NamePair {
    QString name;
    int type;
};

// Names are compared without regard to case. Types have to be equal, except that 9 and 33 count as
// one: a 9 in the data is matched by a 33 of the same name in the design.
bool pairsMatch(const NamePair& a, const NamePair& b)
{
    if (a.name.compare(b.name, Qt::CaseInsensitive) != 0)
        return false;
    auto interval = [](int t) { return t == 9 || t == 33; };
    return a.type == b.type || (interval(a.type) && interval(b.type));
}

// The scan ignores case, so an entity named on many rows is reported once, in the spelling met
// first.
void addUnique(QStringList& report, const QString& line)
{
    for (const QString& l : report)
        if (l.compare(line, Qt::CaseInsensitive) == 0)
            return;
    report.append(line);
}

} // namespace

// Both sides are reduced to pairs of name and type, with related type codes folded into one, and
// are then compared in both directions. Problems found in the data's own pages come first in the
// report.
QStringList CheckDataAgainstDesign(const TDataDocument& doc, const QString& designFile)
{
    StatusMessage(QStringLiteral("Preparing to load the Data and Cordraft info..."));
    QStringList errors;
    std::vector<NamePair> data;
    StatusMessage(QStringLiteral("  Reading the data..."));
    const int n = doc.PageCount();
    // Page 0 is not compared. This loop takes the first half of the progress: with 5 pages its
    // last step shows 4 / 5 / 2 = 0.4.
    for (int i = 1; i < n; ++i) {
        ShowProgress(double(i) / n / 2);
        const TDataPage* p = doc.Page(i);
        int type = 0;
        QString group;
        doc.GetGridPageInfo(p, type, group);
        const QString tab = p->Caption.isEmpty() ? p->Hint.section(QLatin1Char('\r'), 0, 0) : p->Caption;
        // 21 is also what GridNameToPageType gives for a name it cannot match, so a page here with
        // that type has no entity kind to compare; it is reported and skipped.
        if (type == 21) {
            addUnique(errors, QStringLiteral("ERROR: Unidentified data type in data file: \"") + tab + QLatin1Char('"'));
            continue;
        }
        const QStringList names = doc.GetPageEntityNames(p);
        bool any = false;
        for (const QString& name : names) {
            if (name.isEmpty())
                continue;
            any = true;
            // 17, 18 and 6 are folded into 8, 9 and 5, because pairsMatch compares codes and the
            // design's list below is folded to the same ones.
            data.push_back({name, type == 17 ? 8 : type == 18 ? 9 : type == 6 ? 5 : type});
        }
        if (!any)
            addUnique(errors, QStringLiteral("ERROR: Missing entity names in data file: \"") + tab + QLatin1Char('"'));
    }
    StatusMessage(QStringLiteral("  Reading the format..."));
    std::vector<TDataEntity> entities;
    // A design that cannot be read counts as one without entities: whatever was gathered before
    // the exception is dropped, and the data's names are then listed as not in Cordraft.
    try {
        GetDesignDataEntities(designFile, entities);
    } catch (const std::exception&) {
        entities.clear();
    }
    std::vector<NamePair> design;
    for (const auto& [name, t] : entities) {
        // The design has codes of its own for the same kinds: an entry of type 24 becomes 8 and so
        // matches a data page of type 17, folded to 8 above.
        int type = t;
        if (type == 24 || type == 25)
            type = 8;
        else if (type == 22)
            type = 9;
        else if (type == 6)
            type = 5;
        design.push_back({name, type});
    }
    QStringList report = errors;
    if (!errors.isEmpty())
        report.append(QString());
    const QString rule(37, QLatin1Char('='));
    bool differences = false;
    // Lists the entries of `from` that have no match in `other`, or "None". It also sets
    // `differences`, which the return below depends on, so both calls have to come before it.
    auto section = [&](const QString& title, const std::vector<NamePair>& from, const std::vector<NamePair>& other) {
        report.append(rule);
        report.append(title);
        report.append(rule);
        bool none = true;
        for (const NamePair& a : from) {
            const bool found = std::any_of(other.begin(), other.end(), [&](const NamePair& b) { return pairsMatch(a, b); });
            if (!found) {
                none = false;
                differences = true;
                addUnique(report, a.name + QStringLiteral(" - ") + EntityTypeName(a.type));
            }
        }
        if (none)
            report.append(QStringLiteral("None"));
    };
    ShowProgress(0.8);
    StatusMessage(QStringLiteral("  Looking for items not in Cordraft..."));
    section(QStringLiteral("Entities in Data but not in Cordraft"), data, design);
    report.append(QString());
    ShowProgress(0.9);
    StatusMessage(QStringLiteral("  Looking for items not in Data..."));
    section(QStringLiteral("Entities in Cordraft but not in Data"), design, data);
    ShowProgress(1);
    StatusMessage(QStringLiteral(" Done"));
    HideStatus();
    // The report holds headings and "None" lines even when all is well, so agreement is told from
    // the two flags, and the caller sees it as an empty list.
    if (errors.isEmpty() && !differences)
        return {};
    return report;
}

// A cell that ReadNumberCell refuses is left out, not taken as zero: 2, a refused cell and 4 give
// 2 samples with the sum 6, hence an average of 3.
TColumnStatistics ColumnStatistics(const TDataPage& page, int col)
{
    TColumnStatistics s;
    for (int r = 1; r < page.RowCount(); ++r) {
        double v = 0;
        const QString t = page.Cell(r, col).trimmed();
        if (!ReadNumberCell(t, v))
            continue;
        ++s.samples;
        s.sum += v;
        s.minimum = std::min(s.minimum, v);
        s.maximum = std::max(s.maximum, v);
    }
    return s;
}

QStringList ColumnStatisticsLines(const TColumnStatistics& s)
{
    auto f = [](double v) { return QString::number(v, 'f', 4); };
    // Without samples the average is given as 0, which avoids a division by zero.
    return {QStringLiteral("Samples = ") + QString::number(s.samples), QStringLiteral("Minimum = ") + f(s.minimum),
            QStringLiteral("Maximum = ") + f(s.maximum), QStringLiteral("Sum     = ") + f(s.sum),
            QStringLiteral("Average = ") + f(s.samples ? s.sum / s.samples : 0)};
}

QString WriteColumnStatistics(const TDataPage& page, int col)
{
    const TColumnStatistics s = ColumnStatistics(page, col);
    if (s.samples == 0) {
        ShowWarning(QStringLiteral("There were no values found."));
        return {};
    }
    // The file goes to the System folder, never to whatever folder is current.
    const QString file = gSystemFolder + QStringLiteral("untitled.txt");
    QString error;
    if (!plat::WriteTextLines(file, ColumnStatisticsLines(s), &error)) {
        ShowWarningBox(error);
        return {};
    }
    if (plat::CurrentResponder().interactive())
        ShowTextView(QStringLiteral("Column Statistics"), file, true);
    return file;
}

// Cuts from the right: while `current` is too wide, its tail from the last separator moves to the
// front of `carry`, which becomes the next line to fit. At a width of 4 characters "ab, cd" gives
// "ab," and " cd". A stretch without a separator goes out whole, even if wider than the page.
QStringList WrapPrintLine(const QString& line, const std::function<int(const QString&)>& width, int pageWidth)
{
    QStringList out;
    QString current = line;
    QString carry;
    for (;;) {
        while (width(current) > pageWidth) {
            int p = -1;
            // Index 0 is not tried: a cut there would leave an empty piece and carry the same text
            // on without end.
            for (int i = int(current.size()) - 1; i >= 1; --i) {
                const QChar c = current[i];
                if (c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('.') ||
                    c == QLatin1Char(':') || c == QLatin1Char(';')) {
                    p = i;
                    break;
                }
            }
            if (p < 0)
                break;
            const QChar c = current[p];
            // Punctuation stays with the text before it, while a blank or tab moves to the next
            // line. Near the end the mark itself moves on, so that the cut always shortens
            // `current`: "aa,b" becomes "aa" and ",b".
            if (p < current.size() - 2 &&
                (c == QLatin1Char(',') || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char(';')))
                ++p;
            carry = current.mid(p) + carry;
            current.truncate(p);
        }
        out.append(current);
        if (carry.isEmpty())
            break;
        current = carry;
        carry.clear();
    }
    return out;
}

bool PrintDataDocument(const TDataDocument& doc, QWidget* parent, QString* pdfFile, const QString& dataFile)
{
    QPrinter printer;
    if (plat::CurrentResponder().interactive()) {
        QPrintDialog dlg(&printer, parent);
        if (ExecPrintDialog(dlg, DefaultPrintFile(dataFile)) != QDialog::Accepted)
            return false;
    } else {
        // Unattended runs print to a PDF file of the process's temporary folder.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(plat::ProcessTempFolder() + QStringLiteral("/Qnpr.pdf"));
    }
    // The name is handed out before anything is printed, so it is set even if the print fails
    // later; a cancelled dialog leaves it untouched.
    if (pdfFile)
        *pdfFile = printer.outputFileName();
    const QStringList lines = DataFileLines(doc, false);
    // A print to a file (the dialog's PDF file) replaces the file only when
    // the whole document was written.
    plat::PrintFileGuard output(printer);
    if (!output.ready()) {
        ShowWarning(output.errorString());
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font(gLogSettings.PointerFontName.isEmpty() ? QStringLiteral("Courier New") : gLogSettings.PointerFontName,
               gLogSettings.PointerFontSize > 0 ? gLogSettings.PointerFontSize : 10);
    painter.setFont(font);
    // Metrics are taken for the printer, so text widths are in the same device pixels as the page
    // rectangle.
    const QFontMetrics fm(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int pageWidth = page.width();
    int y = fm.ascent();
    for (const QString& line : lines) {
        for (const QString& piece :
             WrapPrintLine(line, [&](const QString& t) { return fm.horizontalAdvance(t); }, pageWidth)) {
            // The check comes before the drawing, so a new page starts only when there is a piece
            // to put on it.
            if (y > page.height()) {
                printer.newPage();
                y = fm.ascent();
            }
            QString shown = piece;
            shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
            painter.drawText(0, y, shown);
            y += fm.lineSpacing();
        }
    }
    const bool ended = painter.end();
    if (!output.finish(ended)) {
        if (output.toFile())
            ShowWarning(output.errorString());
        return false;
    }
    return true;
}

// ------------------------------------------------------------ report window

TStringListViewFrm::TStringListViewFrm(const QStringList& lines, QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Text View"));
    SetDialogHelp(this, nullptr, HelpTopic(5521));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_memo = new QPlainTextEdit(this);
    m_memo->setReadOnly(true);
    m_memo->setPlainText(lines.join(QLatin1Char('\n')));
    setCentralWidget(m_memo);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Save As..."), this, [this] { SaveAs(); })->setObjectName(QStringLiteral("SaveAs1"));
    file->addAction(QStringLiteral("&Close"), this, &QWidget::close)->setObjectName(QStringLiteral("Close1"));
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* copy = edit->addAction(QStringLiteral("&Copy"), m_memo, &QPlainTextEdit::copy, QKeySequence::Copy);
    connect(edit, &QMenu::aboutToShow, this, [this, copy] { copy->setEnabled(m_memo->textCursor().hasSelection()); });
    resize(520, 420);
}

QStringList TStringListViewFrm::Lines() const { return m_memo->toPlainText().split(QLatin1Char('\n')); }

bool TStringListViewFrm::SaveAs()
{
    const QString file = AskFileName(QStringLiteral("Save As"), QString(), QStringLiteral("Text File (*.txt)"), true);
    if (file.isEmpty()) {
        // Cancelling clears the flag even after an earlier successful save: m_saved tells how the
        // last SaveAs ended.
        m_saved = false;
        return false;
    }
    // A write that fails (a full disk, a folder that refuses it) leaves any
    // older file whole and says why, naming the file.
    QString error;
    m_saved = plat::WriteTextLines(file, Lines(), &error);
    if (!m_saved)
        ShowWarningBox(error);
    return m_saved;
}

void TStringListViewFrm::closeEvent(QCloseEvent* e)
{
    // The text is the program's report in a read-only view: no one typed it,
    // so there is nothing to lose and closing asks nothing. Save As keeps it
    // for those who want it.
    e->accept();
}

// The window has no parent and deletes itself when closed, so the returned pointer must not be
// deleted by the caller or used after that.
TStringListViewFrm* ShowStringListView(const QStringList& lines)
{
    auto* w = new TStringListViewFrm(lines);
    w->show();
    return w;
}
