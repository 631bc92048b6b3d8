/*
 * Holds the page program's setup, export, library, configuration, layer and shape option dialogs,
 * with the plain functions that run them. These functions fill a dialog from their arguments or
 * from the shared drawing defaults, run it modally and write results back after it was accepted.
 * Shape dialogs differ: Apply stores to the object while the dialog is open, and the redraw goes
 * through callbacks of the options host. The host, the pattern picker and the registered dialogs
 * are static objects that start empty, so callers test them before use. InstallShapeOptionsEditor
 * ties it together by choosing a dialog from an object's type id.
 */
#include "pagelayout/QWSetupDlg.h"
#include "foundation/ui/ChosenFileField.h"
#include "foundation/ui/DialogFields.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"

#include "foundation/SymbolDialog.h"

#include "foundation/PatternLibrary.h"
#include "foundation/RecordLibraryFile.h"
#include "pagelayout/FitFormDlg.h"
#include "pagelayout/QWBase.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWTricks.h"
#include "pagelayout/RasterOptionsFrm.h"
#include "pagelayout/ScaleBarFrm.h"
#include "pagelayout/SymbolFrm.h"
#include "pagelayout/WorldOptionsFrm.h"
#include "platform/Folders.h"
#include "platform/Printers.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <map>

namespace qw {

namespace {

// Made on first use, so it can be set from other static setup code without depending on the order
// of initialization. It is empty until SetPatternPicker is called, and the buttons that need it
// test for that.
TPatternPicker& Picker()
{
    static TPatternPicker picker;
    return picker;
}

// One host serves the whole program. Its members are callbacks that may be empty one by one, so
// each is tested before it is called.
TOptionsHost& Host()
{
    static TOptionsHost host;
    return host;
}

// A COLORREF keeps red in its low byte, the reverse of Qt's order, so the parts are taken out one
// by one: 0x800000 is a dark blue, not a dark red. The value is resolved before it is split.
QColor ToQColor(plat::COLORREF c)
{
    const plat::COLORREF r = plat::ResolveColor(c);
    return QColor(plat::GetRValue(r), plat::GetGValue(r), plat::GetBValue(r));
}

void PaintColorButton(QPushButton* b, plat::COLORREF c)
{
    // The button shows its colour as an icon and not as a background, so it keeps the look and
    // text of the current style.
    QPixmap pm(32, 14);
    pm.fill(ToQColor(c));
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
}

// OK, Cancel and (for a help context of 0 or more) Help, which opens the
// dialog's topic and leaves the dialog open.
QDialogButtonBox* OkCancelHelp(QDialog* d, int helpContext)
{
    const bool help = helpContext >= 0;
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                     (help ? QDialogButtonBox::Help : QDialogButtonBox::NoButton));
    // accept is virtual, so this connection reaches the override of a dialog that has one, and its
    // checks run before the dialog may close.
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    if (help)
        QObject::connect(box, &QDialogButtonBox::helpRequested, d, [helpContext] { ShowHelpContext(helpContext); });
    // The box has no parent yet; the caller's layout takes ownership when the box is added to it.
    return box;
}

const char* const kNoPrinter = "No printer drivers are installed on this computer.\r\n\r\nGo to the Windows Start and "
                               "select Printers to add a printer driver.";

// The position in this list is the pen style number: TPenOptions uses it directly as the combo
// index and as pen.style. Reordering the names would change the meaning of stored pens.
const char* const kPenStyles[] = {"Solid", "Dashed", "Dotted", "Dash - Dot", "Dash - Dot - Dot", "None"};
// The position is the brush style number kept in objects, and the swatch table in
// TBrushStyleDelegate follows the same order. Index 1, None, is also tested by number in
// BrushStyleCmbChange.
const char* const kBrushStyles[] = {"Solid",      "None",       "Horizontal", "Vertical",
                                    "Diagonal 1", "Diagonal 2", "Cross",      "Cross Diagonal"};

// The brush style list draws a swatch of each style beside its name.
class TBrushStyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints the text and the selection first; the swatch then goes over the
        // right end of the row. It is one and a half times as wide as high, so a height of 16
        // gives a width of 24.
        QStyledItemDelegate::paint(p, option, index);
        const QRect r = option.rect.adjusted(1, 1, -1, -1);
        const int w = r.height() * 3 / 2;
        const QRect swatch(r.right() - w, r.top(), w, r.height());
        static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,        Qt::HorPattern,
                                                Qt::VerPattern,   Qt::BDiagPattern,   Qt::FDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
        // The row selects the table entry, and the clamp keeps an invalid index, whose row is -1,
        // inside the table.
        const int i = std::clamp(index.row(), 0, 7);
        // The painter is shared with the rest of the list, so the pen and brush set here must not
        // leak into the next row.
        p->save();
        p->setPen(Qt::black);
        // Hatch brushes paint just their lines, so the white ground has to be laid down first or
        // the selection colour would show between them.
        p->fillRect(swatch, Qt::white);
        p->setBrush(QBrush(i == 1 ? Qt::white : Qt::black, styles[i]));
        p->drawRect(swatch);
        p->restore();
    }
};

} // namespace

void SetPatternPicker(TPatternPicker picker) { Picker() = std::move(picker); }
void SetOptionsHost(TOptionsHost host) { Host() = std::move(host); }
const TOptionsHost& OptionsHost() { return Host(); }
// Gives null when no host is set or the host has no page callback, so callers need one test for
// both cases.
TQWPage* OptionsHostPage() { return Host().Page ? Host().Page() : nullptr; }

QString TypedBesideDocument(const QString& typed)
{
    // The rule of a file a document names: the name the field gives is the
    // link the document keeps.
    const QString name = typed.trimmed();
    // A blank field stays blank. Without this return it would be joined to the document's folder
    // and come back as if a file had been named.
    if (name.isEmpty())
        return name;
    // cleanPath removes detours, so pictures/../map.bmp becomes map.bmp in the resulting path.
    return QDir::cleanPath(plat::NamedFileIn(name, Host().DocumentFolder ? Host().DocumentFolder() : QString()));
}

// An empty field starts the file dialog in the document's folder, if the host knows one; otherwise
// the dialog starts at the file the field stands for.
QString FileDialogStart(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return Host().DocumentFolder ? Host().DocumentFolder() : QString();
    return TypedBesideDocument(typed);
}

// The returned function keeps a reference to the object and must not outlive it. It looks up the
// host when called, not when made, so a host set in between is used.
std::function<void()> RedrawPageAndObject(TQWGObject& object)
{
    return [&object] {
        const TOptionsHost& host = Host();
        // The page goes first so that the object is drawn on top of the fresh page and not covered
        // by it.
        if (host.RedrawPage)
            host.RedrawPage();
        if (host.DrawObject)
            host.DrawObject(object);
    };
}

// Maps a pixel format number to the row of the bitmap colour list. The numbers skip 4, so row and
// number drift apart. A number without its own case, 4 included, selects the last row.
int BitmapListIndex(int pixelFormat)
{
    switch (pixelFormat) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return 5;
    }
}

// The inverse of BitmapListIndex for the six listed formats: row 3 gives 5, which maps back to row
// 3. A combo with no selection reports -1, which the clamp turns into the first format.
int BitmapPixelFormat(int listIndex)
{
    static const int formats[] = {1, 2, 3, 5, 6, 7};
    return formats[std::clamp(listIndex, 0, 5)];
}

// ---------------------------------------------------------------------------
// Page setup

TPageSetupDlg::TPageSetupDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Page Setup"));
    auto* top = new QVBoxLayout(this);
    // One recipe for the four measures. The wide range is provisional, as ShowValues sets the real
    // upper bounds for the unit shown.
    auto spin = [] {
        auto* s = new TRealSpinBox;
        s->setDecimals(6);
        s->setRange(0, 100000);
        // Without keyboard tracking a half typed number is not reported as a value while the user
        // is still typing.
        s->setKeyboardTracking(false);
        return s;
    };
    auto* margins = new QGroupBox(QStringLiteral("Margins"));
    auto* mf = new QFormLayout(margins);
    Horizontal = spin();
    Vertical = spin();
    mf->addRow(QStringLiteral("Horizontal"), Horizontal);
    mf->addRow(QStringLiteral("Vertical"), Vertical);
    auto* size = new QGroupBox(QStringLiteral("Page Size"));
    auto* sf = new QFormLayout(size);
    Width = spin();
    Height = spin();
    // Width and height start above zero, unlike the margins, for which 0 is a valid entry.
    Width->setMinimum(0.1);
    Height->setMinimum(0.1);
    PrintableWidth = new QLineEdit;
    PrintableHeight = new QLineEdit;
    // The printable size is derived from the other fields in ShowValues and is not read back, so
    // it cannot be typed over.
    PrintableWidth->setReadOnly(true);
    PrintableHeight->setReadOnly(true);
    sf->addRow(QStringLiteral("Width"), Width);
    sf->addRow(QStringLiteral("Height"), Height);
    sf->addRow(QStringLiteral("Printable Width"), PrintableWidth);
    sf->addRow(QStringLiteral("Printable Height"), PrintableHeight);
    auto* units = new QGroupBox(QStringLiteral("Units"));
    auto* ul = new QHBoxLayout(units);
    // Being in one group box makes the two buttons exclusive. Switching fires toggled on both,
    // which is why the handlers act just for the one that was turned on.
    Inches = new QRadioButton(QStringLiteral("Inchs"));
    Centimetres = new QRadioButton(QStringLiteral("Centimeters"));
    ul->addWidget(Inches);
    ul->addWidget(Centimetres);
    auto* printer = new QGroupBox(QStringLiteral("Printer"));
    auto* pl = new QHBoxLayout(printer);
    SelectPrinter = new QPushButton(QStringLiteral("&Select + Set"));
    pl->addWidget(SelectPrinter);
    top->addWidget(margins);
    top->addWidget(size);
    top->addWidget(units);
    top->addWidget(printer);
    top->addWidget(OkCancelHelp(this, kPageSetupHelp));

    // A field left with a text it cannot take (empty, not a number, beyond
    // its bounds) stays as typed, red, for OK to refuse by name: the values
    // are not taken and shown again over it.
    for (TRealSpinBox* s : {Horizontal, Vertical, Width, Height})
        connect(s, &QDoubleSpinBox::editingFinished, this, [this] {
            // m_filling keeps ShowValues from setting itself off again. When the fields are good,
            // taking and showing them rounds the typed measure to whole dots and updates the
            // printable size.
            if (!m_filling && !FirstRefusedNumberField(this)) {
                TakeFields();
                ShowValues();
            }
        });
    connect(Inches, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling) {
            // Only the unit changes. The sizes are held in dots, so ShowValues can write them in
            // the new unit; calling TakeFields after this line would read the old numbers as if
            // they were in the new unit.
            Units = 0;
            ShowValues();
        }
    });
    connect(Centimetres, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling) {
            Units = 1;
            ShowValues();
        }
    });
    connect(SelectPrinter, &QPushButton::clicked, this, [this] {
        if (!plat::HasPrinter()) {
            qw::ShowWarning(QString::fromLatin1(kNoPrinter));
            return;
        }
        QPrinter* p = plat::CurrentPrinter();
        QPrintDialog dlg(p, this);
        // A cancelled print dialog leaves the page values as they are.
        if (ExecPrintDialog(dlg, p->outputFileName()) != QDialog::Accepted)
            return;
        // Resolution and sizes are taken together, since a number of dots means nothing without
        // its resolution.
        XRes = p->logicalDpiX();
        YRes = p->logicalDpiY();
        const QRect paper = p->paperRect(QPrinter::DevicePixel).toRect();
        const QRect page = p->pageRect(QPrinter::DevicePixel).toRect();
        PageWidth = paper.width();
        PageHeight = paper.height();
        // The offsets are the distance from the paper's edge to the printable area: a page
        // starting 75 dots in from the paper gives a margin of 75, or 0.25 inch at 300 dots per
        // inch.
        HorzOffset = page.left() - paper.left();
        VertOffset = page.top() - paper.top();
        ShowValues();
    });
}

// Tries 0, 1, 2 and more decimals until the rounded value converts back to the same dots. For 100
// dots at 300 per inch, 0.3 gives 90 and 0.33 gives 99, but 0.333 gives 99.9, which rounds to 100,
// so 0.333 is shown.
double UnitValueOfDots(int dots, int resolution, int units, int maxDecimals)
{
    // The value with the fewest decimals that comes back to the same number
    // of dots: 15 cm typed at 300 dots per inch is 1772 dots, shown again as
    // 15, not as 15.0029.
    const double f = units == 1 ? 2.54 : 1.0;
    // A resolution of 0 or less is treated as 1, which keeps the divisions defined.
    const double r = std::max(1, resolution);
    const double exact = dots * f / r;
    for (int d = 0; d <= maxDecimals; ++d) {
        const double scale = std::pow(10.0, d);
        const double v = std::round(exact * scale) / scale;
        // This is the same rounding that TakeFields uses. If the two differed, showing a page and
        // taking it again could shift it by a dot.
        if (std::lround(v * r / f) == dots)
            return v;
    }
    // Reached when no value within the allowed decimals gives the dots back; the spin box then
    // rounds it to what it can show.
    return exact;
}

// Writes the dot values into the fields in the current unit. It must run after Units, the
// resolutions or the sizes change from outside the fields, and it overwrites what was typed there.
void TPageSetupDlg::ShowValues()
{
    // Setting the radio buttons below fires their toggled handlers, which would call this method
    // again.
    m_filling = true;
    const double f = Units == 1 ? 2.54 : 1.0;
    const double xr = std::max(1, XRes), yr = std::max(1, YRes);
    // The fields end where the reader's page ends, in the units shown: a
    // sheet of kMaxSheetInches, a margin of less than half of it.
    for (TRealSpinBox* side : {Width, Height})
        side->setMaximum(kMaxSheetInches * f);
    for (TRealSpinBox* margin : {Horizontal, Vertical})
        margin->setMaximum(kMaxSheetInches * f / 2);
    // The bounds are set before the values because a spin box cuts a value to its range. Going
    // from inches to centimetres makes the numbers 2.54 times larger, and the old maximum could
    // cut them.
    Horizontal->setValue(UnitValueOfDots(HorzOffset, XRes, Units, Horizontal->decimals()));
    Vertical->setValue(UnitValueOfDots(VertOffset, YRes, Units, Vertical->decimals()));
    Width->setValue(UnitValueOfDots(PageWidth, XRes, Units, Width->decimals()));
    Height->setValue(UnitValueOfDots(PageHeight, YRes, Units, Height->decimals()));
    const QLocale loc;
    // The margin is counted on both sides: 2550 dots less twice 75 leaves 2400, which is 8 inches
    // at 300 dots per inch.
    PrintableWidth->setText(loc.toString((PageWidth - 2 * HorzOffset) * f / xr, 'f', 6));
    PrintableHeight->setText(loc.toString((PageHeight - 2 * VertOffset) * f / yr, 'f', 6));
    // Any unit other than 1 is shown as inches, in line with the factor of 1.0 chosen above.
    Inches->setChecked(Units != 1);
    Centimetres->setChecked(Units == 1);
    m_filling = false;
}

// Turns the shown measures into whole dots: 8.5 inches at 300 dots per inch is 2550. It reads the
// fields in the current unit, so Units and the numbers shown must belong together when it is
// called.
void TPageSetupDlg::TakeFields()
{
    const double f = Units == 1 ? 2.54 : 1.0;
    HorzOffset = int(std::lround(Horizontal->value() * XRes / f));
    VertOffset = int(std::lround(Vertical->value() * YRes / f));
    PageWidth = int(std::lround(Width->value() * XRes / f));
    PageHeight = int(std::lround(Height->value() * YRes / f));
}

void TPageSetupDlg::accept()
{
    // Fields that cannot be read as numbers stop OK before TakeFields, so their old values are not
    // mistaken for what was typed.
    if (!NumberFieldsApplicable(this))
        return;
    TakeFields();
    // The page is judged in dots, as it will be handed back, and Units serves to word the message.
    const QString problem =
        PageSizeProblem(TPageSizeRecord{XRes, YRes, PageWidth, PageHeight, HorzOffset, VertOffset}, Units);
    if (!problem.isEmpty()) {
        // A refusal of what was typed: a warning with OK, in the page's units.
        ShowValues();
        qw::ShowWarning(problem);
        Horizontal->setFocus();
        return;
    }
    QDialog::accept();
}

// All parameters but printWidth and printHeight are both input and output; those two are results
// only. On Cancel none of them is touched.
bool EditPageSetup(int& xRes, int& yRes, int& horzOffset, int& vertOffset, int& pageWidth, int& pageHeight,
                   int& printWidth, int& printHeight, int& units)
{
    TPageSetupDlg dlg(QApplication::activeWindow());
    dlg.XRes = xRes;
    dlg.YRes = yRes;
    dlg.HorzOffset = horzOffset;
    dlg.VertOffset = vertOffset;
    dlg.PageWidth = pageWidth;
    dlg.PageHeight = pageHeight;
    dlg.Units = units;
    // The fields are filled only after the members are set. The constructor knows neither size nor
    // unit, so without this call the dialog would open with empty measures.
    dlg.ShowValues();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    // accept has already taken the fields, and taking the same values again gives the same dots.
    dlg.TakeFields();
    xRes = dlg.XRes;
    yRes = dlg.YRes;
    horzOffset = dlg.HorzOffset;
    vertOffset = dlg.VertOffset;
    pageWidth = dlg.PageWidth;
    pageHeight = dlg.PageHeight;
    // The printable size handed back follows the same rule as the read-only fields: the page less
    // its margin on both sides.
    printWidth = dlg.PageWidth - 2 * dlg.HorzOffset;
    printHeight = dlg.PageHeight - 2 * dlg.VertOffset;
    units = dlg.Units;
    return true;
}

// ---------------------------------------------------------------------------
// Bitmap and JPEG options

TBitmapOptionsFrm::TBitmapOptionsFrm(bool jpeg, QWidget* parent) : QDialog(parent), m_jpeg(jpeg)
{
    setWindowTitle(jpeg ? QStringLiteral("Export JPEG Options") : QStringLiteral("Export Bitmap Options"));
    auto* form = new QFormLayout(this);
    // The name may be typed or chosen with "..."; a name without a folder
    // lies beside the document.
    FileName = new QLineEdit;
    FileName->setAccessibleName(QStringLiteral("File Name"));
    Browse = new QPushButton(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(FileName, 1);
    row->addWidget(Browse);
    form->addRow(QStringLiteral("File Name"), row);
    // The rows are known by position. The two JPEG rows are decoded in ExportJpegOptions and the
    // six bitmap rows in BitmapListIndex and BitmapPixelFormat, so adding a row means changing
    // those too.
    ColorDepth = new QComboBox;
    if (jpeg)
        ColorDepth->addItems({QStringLiteral("GreyScale (8 bit)"), QStringLiteral("True Color (24 bit) ")});
    else
        ColorDepth->addItems({QStringLiteral("B/W (1 bit) "), QStringLiteral("16 Colors (4 bit)"),
                              QStringLiteral("256 Colors (8 bit)"), QStringLiteral("64k Colors (16 bit)"),
                              QStringLiteral("True Color (24 bit) "), QStringLiteral("True Color (32 bit)")});
    form->addRow(QStringLiteral("Color Depth"), ColorDepth);
    Resolution = new TIntSpinBox;
    // The range lets 0 be typed so that accept can refuse it with a message of its own.
    Resolution->setRange(0, 10000);
    Resolution->setValue(96);
    form->addRow(QStringLiteral("Resolution (dpi)"), Resolution);
    // The slider and its label are made for JPEG alone; code shared with the bitmap dialog must
    // not use them.
    if (jpeg) {
        Quality = new QSlider(Qt::Horizontal);
        Quality->setRange(0, 100);
        Quality->setTickInterval(5);
        Quality->setTickPosition(QSlider::TicksBelow);
        QualityLabel = new QLabel(QStringLiteral("Compression/Quality"));
        auto* q = new QHBoxLayout;
        q->addWidget(new QLabel(QStringLiteral("0 Low Quality/High Compression ")));
        q->addWidget(Quality, 1);
        q->addWidget(new QLabel(QStringLiteral("Hi Quality/Low Compression 100")));
        form->addRow(QualityLabel);
        form->addRow(q);
        connect(Quality, &QSlider::valueChanged, this,
                [this](int v) { QualityLabel->setText(QStringLiteral("Compression/Quality %1").arg(v)); });
    }
    form->addRow(OkCancelHelp(this, jpeg ? kJpegOptionsHelp : kBitmapOptionsHelp));
    connect(Browse, &QPushButton::clicked, this, [this] {
        // The name is checked, and a file there asked about, when OK writes it.
        const QString file =
            AskSaveFileName(this, QString(), Folder,
                            m_jpeg ? QStringLiteral("JPEG (*.jpg *.jpeg)") : QStringLiteral("Windows Bitmap (*.bmp)"), false,
                            [this](QFileDialog& dlg) { dlg.setDefaultSuffix(m_jpeg ? QStringLiteral("jpg") : QStringLiteral("bmp")); });
        // An empty name means the file dialog was cancelled, and what was typed before stays.
        if (!file.isEmpty())
            FileName->setText(file);
    });
}

namespace {
// Whether OK may take the File Name typed into an export's options: a
// name is given, and the export may write the file it names (asked only
// when the field has one). The focus goes back to the field when not.
bool ExportFieldAccepted(QLineEdit* field, const QString& folder, TExportKind kind)
{
    // A field of blanks counts as empty. Testing it here keeps the message about a missing name
    // apart from the checks of the target.
    if (field->text().trimmed().isEmpty()) {
        qw::ShowWarning(QStringLiteral("Enter a valid file name."));
        field->setFocus();
        return false;
    }
    // ExportTargetAccepted tells the user the reason itself, so this branch adds no second message
    // and just returns the focus.
    if (!ExportTargetAccepted(field->text(), folder, kind)) {
        field->setFocus();
        return false;
    }
    return true;
}
} // namespace

// Joins the typed name to the folder first, then checks the name that will be written. Checking
// the raw text could ask about one file while the export replaces another.
bool ExportTargetAccepted(const QString& typed, const QString& folder, TExportKind kind)
{
    const QString file = TypedFileName(typed, folder);
    if (file.isEmpty()) {
        qw::ShowWarning(QStringLiteral("No file name was given: nothing was exported."));
        return false;
    }
    // The name written (a name of no picture kind gets the kind's
    // extension; one of a folder, a device or a pipe is refused as given).
    return SaveTargetAccepted(ExportedFileName(file, kind));
}

void TBitmapOptionsFrm::accept()
{
    // The resolution first: the question about a file there comes last,
    // when nothing else stops the export.
    if (Resolution->value() <= 0) {
        qw::ShowWarning(QStringLiteral("The resolution must be greater than 0."));
        Resolution->selectAll();
        Resolution->setFocus();
        return;
    }
    // A refusal returns without calling QDialog::accept, so the dialog stays open with its entries
    // kept.
    if (!ExportFieldAccepted(FileName, Folder, m_jpeg ? TExportKind::Jpeg : TExportKind::Bmp))
        return;
    QDialog::accept();
}

// fileName has two meanings: on entry it is the folder that names are resolved against, and after
// OK it is the text of the field as typed, not joined to that folder.
bool ExportBitmapOptions(QString& fileName, int& pixelFormat, int& resolution)
{
    TBitmapOptionsFrm dlg(false, QApplication::activeWindow());
    // The name field stays empty on purpose of the contract above: accept insists on a name, so
    // one must be typed or chosen each time.
    dlg.Folder = fileName;
    dlg.ColorDepth->setCurrentIndex(BitmapListIndex(pixelFormat));
    dlg.Resolution->setValue(resolution);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    fileName = dlg.FileName->text();
    pixelFormat = BitmapPixelFormat(dlg.ColorDepth->currentIndex());
    resolution = dlg.Resolution->value();
    return true;
}

// Works like ExportBitmapOptions, but with two image formats: 2 is greyscale and 5 is true colour.
// Any other number on entry is shown as true colour and comes back as 5.
bool ExportJpegOptions(QString& fileName, int& imageFormat, int& resolution, int& quality)
{
    TBitmapOptionsFrm dlg(true, QApplication::activeWindow());
    dlg.Folder = fileName;
    dlg.ColorDepth->setCurrentIndex(imageFormat == 2 ? 0 : 1);
    dlg.Resolution->setValue(resolution);
    dlg.Quality->setValue(quality);
    // The label is written here as well because the slider sends valueChanged only for a real
    // change; a quality equal to its starting value of 0 would leave the label without a number.
    dlg.QualityLabel->setText(QStringLiteral("Compression/Quality %1").arg(quality));
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    fileName = dlg.FileName->text();
    imageFormat = dlg.ColorDepth->currentIndex() == 0 ? 2 : 5;
    resolution = dlg.Resolution->value();
    quality = dlg.Quality->value();
    return true;
}

// ---------------------------------------------------------------------------
// PNG options

bool ExportPngOptions(QString& fileName, int& compression, bool& progressive, bool& transparent,
                      plat::COLORREF& transparentColor, int& resolution)
{
    // A plain dialog built on the spot. The handlers below refer to local variables, which is
    // sound because ExecModal returns before they go out of scope.
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("ExportPngFrm"));
    dlg.setWindowTitle(QStringLiteral("Export PNG Options"));
    auto* form = new QFormLayout(&dlg);
    // A folder given is where the file dialog starts, not a file name.
    const bool folderGiven = QFileInfo(fileName).isDir();
    // Typed names are resolved against this folder: the one given, or the one that holds the given
    // file.
    const QString folder = folderGiven ? fileName : QFileInfo(fileName).absolutePath();
    auto* file = new QLineEdit(folderGiven ? QString() : fileName);
    file->setAccessibleName(QStringLiteral("File Name"));
    auto* browse = new QPushButton(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(file, 1);
    row->addWidget(browse);
    form->addRow(QStringLiteral("File Name"), row);
    auto* res = new TIntSpinBox;
    // The range starts at 1, so a resolution of 0 passed in appears as 1 and needs no refusal on
    // OK.
    res->setRange(1, 10000);
    res->setValue(resolution);
    form->addRow(QStringLiteral("Resolution (dpi)"), res);
    auto* comp = new QComboBox;
    comp->addItems({QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
    // Compression is the row number, 0 to 2, both ways. A setting outside that range is moved to
    // the nearest row.
    comp->setCurrentIndex(std::clamp(compression, 0, 2));
    form->addRow(QStringLiteral("Compression"), comp);
    auto* prog = new QCheckBox(QStringLiteral("Progressive"));
    prog->setChecked(progressive);
    auto* trans = new QCheckBox(QStringLiteral("Transparent"));
    trans->setChecked(transparent);
    auto* color = new QPushButton;
    // The colour button works on this copy, so Cancel leaves the caller's colour alone.
    plat::COLORREF c = transparentColor;
    PaintColorButton(color, c);
    form->addRow(prog);
    auto* tr = new QHBoxLayout;
    tr->addWidget(trans);
    tr->addWidget(color);
    form->addRow(tr);
    QDialogButtonBox* buttons = OkCancelHelp(&dlg, kPngOptionsHelp);
    form->addRow(buttons);
    // OK needs a file name, as the other picture exports do.
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    // A plain QDialog has no accept override to hold the check, so it hangs on the button. Were
    // the standard connection still in place, the dialog would close even after a refusal.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&dlg, file, folder] {
        if (ExportFieldAccepted(file, folder, TExportKind::Png))
            dlg.accept();
    });
    QObject::connect(color, &QPushButton::clicked, &dlg, [&c, color] {
        c = PickColor(c);
        PaintColorButton(color, c);
    });
    // The file dialog opens at the typed name if there is one, otherwise at the folder. The
    // overwrite question is left to the check on OK.
    QObject::connect(browse, &QPushButton::clicked, &dlg, [&dlg, file, folder] {
        const QString chosen =
            AskSaveFileName(&dlg, QString(), file->text().isEmpty() ? folder : file->text(),
                            QStringLiteral("Portable network Graphics (*.png)"), false,
                            [](QFileDialog& fd) { fd.setDefaultSuffix(QStringLiteral("png")); });
        if (!chosen.isEmpty())
            file->setText(chosen);
    });
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    // The name is trimmed but not joined to the folder, so a bare name comes back bare.
    fileName = file->text().trimmed();
    compression = comp->currentIndex();
    progressive = prog->isChecked();
    transparent = trans->isChecked();
    transparentColor = c;
    resolution = res->value();
    return true;
}

// ---------------------------------------------------------------------------
// Library files

TQWPgmFilesFrm::TQWPgmFilesFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Terravex/Corvane Program Files"));
    auto* form = new QFormLayout(this);
    // Builds one row and stores the new widgets through the reference parameters into the dialog's
    // members. Those members are null until this has run, so the handlers that use them are
    // connected afterwards.
    auto fileRow = [this, form](const QString& label, QLineEdit*& edit, QPushButton*& show, const QString& filter) {
        edit = new QLineEdit;
        MakeChosenFileField(edit);
        auto* browse = new QPushButton(QStringLiteral("..."));
        show = new QPushButton(QStringLiteral("Show"));
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        row->addWidget(show);
        form->addRow(label, row);
        // The handler keeps a copy of the pointer, since the reference parameter ends with this
        // call while the click comes later.
        QLineEdit* e = edit;
        connect(browse, &QPushButton::clicked, this, [this, e, filter] {
            const QString f = AskOpenFileName(this, QString(), e->text(), filter);
            if (!f.isEmpty())
                e->setText(f);
        });
    };
    fileRow(QStringLiteral("Patterns"), Patterns, ShowPatterns, QStringLiteral("Pattern Files (*.pat);;All Files (*)"));
    fileRow(QStringLiteral("Symbols"), Symbols, ShowSymbols, QStringLiteral("Symbol Files (*.sym);;All Files (*)"));
    form->addRow(OkCancelHelp(this, kProgramFilesHelp));
    connect(ShowPatterns, &QPushButton::clicked, this, [this] {
        // The picker is tested at the click and not when the dialog is built, so one installed
        // later still works.
        if (!Picker()) {
            qw::ShowInfo(QStringLiteral("The pattern library picker is not available in this version."));
            return;
        }
        QString file = Patterns->text();
        // The picker needs a fill to start from. This one is a throwaway: the file name alone is
        // taken over here.
        TPatternFill fill = MakePatternFill(1, 0x00FFFF, 0x800000, 3.0, 1);
        if (Picker()(file, fill))
            Patterns->setText(file);
    });
    connect(ShowSymbols, &QPushButton::clicked, this, [this] {
        QString file = Symbols->text();
        // The name travels by reference and replaces the field's text only on a true result.
        if (ShowSymbolLibrary(file, false))
            Symbols->setText(file);
    });
}

void TQWPgmFilesFrm::accept()
{
    // A file named anew is a library only when it reads as one: a file of
    // another kind, a pipe or a file that cannot be read is refused by name
    // and the dialog stays, so the page never draws from it.
    const struct {
        // The rows hold references to the given names and formats, so nothing is copied; they are
        // used before this method returns.
        QLineEdit* edit;
        const QString& given;
        const TRecordLibraryFormat& format;
    } rows[] = {{Patterns, GivenPatterns, kPatternLibraryFormat}, {Symbols, GivenSymbols, kSymbolLibraryFormat}};
    for (const auto& r : rows) {
        const QString file = r.edit->text().trimmed();
        QString why;
        // An empty name passes, meaning no library. An unchanged name passes unread, so a library
        // that is out of reach at the moment does not stop the user from changing the other one.
        if (!file.isEmpty() && file != r.given && CheckRecordLibrary(file, r.format, &why) < 0) {
            qw::ShowWarning(why);
            r.edit->setFocus();
            return;
        }
    }
    QDialog::accept();
}

// Edits the two library names in the shared defaults. Both stay as they were unless the dialog is
// accepted.
bool EditProgramFiles()
{
    TQWPgmFilesFrm dlg(QApplication::activeWindow());
    TDrawDefaults& d = DrawDefaults();
    dlg.Patterns->setText(d.PatternFile);
    dlg.Symbols->setText(d.SymbolFile);
    // The given names must be set along with the fields, as accept compares against them to decide
    // which file is new and has to be read.
    dlg.GivenPatterns = d.PatternFile;
    dlg.GivenSymbols = d.SymbolFile;
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    d.PatternFile = dlg.Patterns->text();
    d.SymbolFile = dlg.Symbols->text();
    return true;
}

// ---------------------------------------------------------------------------
// Configuration

TConfigFrm::TConfigFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configuration"));
    auto* top = new QVBoxLayout(this);
    auto* undo = new QGroupBox(QStringLiteral("Undo"));
    auto* ul = new QFormLayout(undo);
    UndoEnabled = new QCheckBox(QStringLiteral("&Undo Enabled"));
    UndoEnabled->setToolTip(QStringLiteral("Disable if disk space is limited."));
    Levels = new TIntSpinBox;
    Levels->setRange(1, 100);
    Levels->setToolTip(QStringLiteral("Increasing the number of levels uses more disk space."));
    ul->addRow(UndoEnabled);
    ul->addRow(QStringLiteral("Number of Levels:"), Levels);
    auto* grid = new QGroupBox(QStringLiteral("Background Grid"));
    auto* gl = new QVBoxLayout(grid);
    GridEnabled = new QCheckBox(QStringLiteral("&Enabled"));
    gl->addWidget(GridEnabled);
    top->addWidget(undo);
    top->addWidget(grid);
    top->addWidget(OkCancelHelp(this, kConfigurationHelp));
    // Disabling undo greys the number of levels but keeps it, so it is stored and found again when
    // undo is turned back on.
    connect(UndoEnabled, &QCheckBox::toggled, Levels, &QSpinBox::setEnabled);
}

// Copies the settings into the dialog and, after OK, back into the shared defaults. The clamp on
// the levels brings a stored 0 up to 1 and 500 down to 100.
bool EditConfiguration()
{
    TConfigFrm dlg(QApplication::activeWindow());
    TDrawDefaults& d = DrawDefaults();
    dlg.UndoEnabled->setChecked(d.UndoEnabled);
    dlg.Levels->setValue(std::clamp(d.UndoLevels, 1, 100));
    // Set directly because a new check box is already off: setChecked(false) sends no toggled
    // signal and would leave the levels enabled.
    dlg.Levels->setEnabled(d.UndoEnabled);
    dlg.GridEnabled->setChecked(d.ShowGrid);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    d.UndoEnabled = dlg.UndoEnabled->isChecked();
    d.UndoLevels = dlg.Levels->value();
    d.ShowGrid = dlg.GridEnabled->isChecked();
    return true;
}

// ---------------------------------------------------------------------------
// About

void ShowAbout()
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("AboutFrm"));
    dlg.setWindowTitle(QStringLiteral("About Geomira3D"));
    // The help context is attached to the dialog itself, as it has a Close button and no Help
    // button.
    SetDialogHelp(&dlg, nullptr, kAboutHelp);
    auto* l = new QVBoxLayout(&dlg);
    auto* name = new QLabel(QStringLiteral("Pagenfold14"));
    QFont f = name->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    name->setFont(f);
    l->addWidget(name);
    // The date shown is the modification date of the program file, so it follows the installed
    // file and needs no constant to maintain.
    const QDate built = QFileInfo(QApplication::applicationFilePath()).lastModified().date();
    // The English locale fixes the month name, whatever language the system uses.
    l->addWidget(new QLabel(QStringLiteral("Last Revised: ") + QLocale(QLocale::English).toString(built, QStringLiteral("MMMM dd, yyyy"))));
    l->addWidget(new QLabel(QStringLiteral("Version: ") + gVersionText()));
    l->addWidget(new QLabel(QStringLiteral("Kelvane\nBorehole and page software\nsupport@kelvane.example")));
    auto* close = new QPushButton(QStringLiteral("Close"));
    QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    l->addWidget(close, 0, Qt::AlignRight);
    ExecModal(dlg);
}

// ---------------------------------------------------------------------------
// Layer choice

TSelectLayerFrm::TSelectLayerFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select a Layer"));
    SetDialogHelp(this, nullptr, kSelectLayerHelp);
    auto* l = new QVBoxLayout(this);
    LayerCmb = new QComboBox;
    l->addWidget(LayerCmb);
    // A negative context leaves the Help button out; the dialog's topic is set by SetDialogHelp
    // above.
    l->addWidget(OkCancelHelp(this, -1));
}

// Returns a position in names, not a layer id, which the caller has to look up. The result is -1
// on Cancel and also on OK with nothing selected.
int SelectLayer(const QStringList& names, int preselected)
{
    TSelectLayerFrm dlg(QApplication::activeWindow());
    dlg.LayerCmb->addItems(names);
    // Adding items to an empty combo box selects the first one by itself. The explicit -1 undoes
    // that, so an invalid preselection does not quietly become the first layer.
    dlg.LayerCmb->setCurrentIndex(preselected >= 0 && preselected < names.size() ? preselected : -1);
    if (ExecModal(dlg) != QDialog::Accepted)
        return -1;
    return dlg.LayerCmb->currentIndex();
}

// ---------------------------------------------------------------------------
// Pen frame

TPenOptions::TPenOptions(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    ColorBtn = new QPushButton(QStringLiteral("Color"));
    LineStyleCmb = new QComboBox;
    for (const char* s : kPenStyles)
        LineStyleCmb->addItem(QString::fromLatin1(s));
    WidthEdit = new TIntSpinBox;
    WidthEdit->setRange(0, 1000);
    WidthLabel = new QLabel(QStringLiteral("Width"));
    form->addRow(QStringLiteral("Color"), ColorBtn);
    form->addRow(QStringLiteral("Style"), LineStyleCmb);
    form->addRow(WidthLabel, WidthEdit);
    // Connected after the list is filled, because adding the first item changes the index and
    // would call the handler while WidthEdit does not exist yet.
    connect(LineStyleCmb, &QComboBox::currentIndexChanged, this, [this] { LineStyleCmbChange(); });
    connect(ColorBtn, &QPushButton::clicked, this, [this] {
        Color = PickColor(Color);
        PaintColorButton(ColorBtn, Color);
    });
}

// A style outside 0 to 5 moves to the nearest entry. For a style other than Solid the width passed
// in is dropped: style 2 with width 5 is shown with width 0.
void TPenOptions::SetPen(plat::COLORREF color, int style, int width)
{
    Color = color;
    PaintColorButton(ColorBtn, color);
    LineStyleCmb->setCurrentIndex(std::clamp(style, 0, 5));
    WidthEdit->setValue(width);
    // Called directly because setCurrentIndex sends no signal when the index stays the same, and
    // the width field would keep the state of the previous pen.
    LineStyleCmbChange();
}

// Reads back what SetPen showed. The combo index is the style number, so no translation is needed.
void TPenOptions::GetPen(plat::Pen& pen) const
{
    pen.color = Color;
    pen.style = LineStyleCmb->currentIndex();
    pen.width = WidthEdit->value();
}

void TPenOptions::LineStyleCmbChange()
{
    const bool solid = LineStyleCmb->currentIndex() == 0;
    // The width is really set to 0, not just greyed, so GetPen returns 0 for a broken line. Going
    // back to Solid does not bring the earlier width back.
    if (!solid)
        WidthEdit->setValue(0);
    WidthEdit->setEnabled(solid);
    WidthLabel->setEnabled(solid);
}

// ---------------------------------------------------------------------------
// Fill frame

TBrushOptions::TBrushOptions(QWidget* parent) : QWidget(parent)
{
    auto* l = new QFormLayout(this);
    StockRb = new QRadioButton(QStringLiteral("Stock Fills"));
    QWPatternRb = new QRadioButton(QStringLiteral("Kelvane Patterns"));
    auto* rbs = new QHBoxLayout;
    rbs->addWidget(StockRb);
    rbs->addWidget(QWPatternRb);
    l->addRow(rbs);
    ColorBtn = new QPushButton;
    ColorLabel = new QLabel(QStringLiteral("Color"));
    l->addRow(ColorLabel, ColorBtn);
    BrushStyleCmb = new QComboBox;
    // The combo box does not take ownership of a delegate, so the delegate gets the combo as its
    // parent and is deleted with it.
    BrushStyleCmb->setItemDelegate(new TBrushStyleDelegate(BrushStyleCmb));
    for (const char* s : kBrushStyles)
        BrushStyleCmb->addItem(QString::fromLatin1(s));
    l->addRow(QStringLiteral("Style"), BrushStyleCmb);
    Preview = new QLabel;
    // The fixed size matters to ShowPatternPreview, which makes its picture as large as this label
    // and may run before the dialog has been laid out.
    Preview->setFixedSize(96, 64);
    Preview->setFrameShape(QFrame::Box);
    SelectQWPatBtn = new QPushButton(QStringLiteral("Select"));
    auto* pr = new QHBoxLayout;
    pr->addWidget(Preview);
    pr->addWidget(SelectQWPatBtn);
    l->addRow(pr);
    connect(BrushStyleCmb, &QComboBox::currentIndexChanged, this, [this] { BrushStyleCmbChange(); });
    connect(ColorBtn, &QPushButton::clicked, this, [this] {
        BrushColor = PickColor(BrushColor);
        PaintColorButton(ColorBtn, BrushColor);
    });
    connect(SelectQWPatBtn, &QPushButton::clicked, this, [this] { SelectQWPatBtnClick(); });
}

// Loads both kinds of fill, whichever is active, so that switching the radio button finds sensible
// values. The pattern values have no fields of their own; they wait in members until GetFill or
// the picker needs them.
void TBrushOptions::SetFill(int fillType, plat::COLORREF brushColor, plat::COLORREF backColor,
                            plat::COLORREF foreColor, int lineWidth, double density, int patternIndex, int brushStyle)
{
    // Any fill type other than 0 counts as a pattern, and GetFill returns it as 1.
    StockRb->setChecked(fillType == 0);
    QWPatternRb->setChecked(fillType != 0);
    BrushColor = brushColor;
    PaintColorButton(ColorBtn, brushColor);
    BrushStyleCmb->setCurrentIndex(std::clamp(brushStyle, 0, 7));
    // Pattern numbers run from 1 to 1000; anything outside, such as 0 or 1001, becomes 1. The same
    // rule is applied to the picker's answer.
    PatternIndex = patternIndex >= 1 && patternIndex <= 1000 ? patternIndex : 1;
    BackColor = backColor;
    ForeColor = foreColor;
    Density = density;
    LineWidth = lineWidth;
    // Both are called directly: the combo is silent if its index did not change, and no signal
    // announces new pattern values.
    BrushStyleCmbChange();
    ShowPatternPreview();
}

void TBrushOptions::GetFill(int& fillType, plat::COLORREF& brushColor, plat::COLORREF& backColor,
                            plat::COLORREF& foreColor, int& lineWidth, double& density, int& patternIndex,
                            int& brushStyle) const
{
    fillType = StockRb->isChecked() ? 0 : 1;
    brushColor = BrushColor;
    brushStyle = BrushStyleCmb->currentIndex();
    patternIndex = PatternIndex;
    backColor = BackColor;
    foreColor = ForeColor;
    density = Density;
    lineWidth = LineWidth;
}

void TBrushOptions::BrushStyleCmbChange()
{
    // Style None has no colour to choose. BrushColor is kept, so the colour returns with the next
    // style.
    const bool none = BrushStyleCmb->currentIndex() == 1;
    ColorLabel->setEnabled(!none);
    ColorBtn->setEnabled(!none);
}

void TBrushOptions::ShowPatternPreview()
{
    // A new QImage holds undefined pixels, so it is filled with white before anything else. That
    // also serves as the picture shown when there is no library file.
    QImage picture(Preview->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString file = DrawDefaults().PatternFile;
    if (QFileInfo::exists(file)) {
        try {
            // The canvas paints into the picture and has to be finished before the picture is
            // turned into a pixmap; end does this, and the scope of the try block removes the
            // canvas in either case.
            plat::QPainterCanvas canvas(&picture);
            const TPatternFill fill = MakePatternFill(PatternIndex, BackColor, ForeColor, Density, LineWidth);
            DrawPatternFileClipped(file, canvas, fill, 0, 0, picture.width(), picture.height(), false);
            canvas.end();
        } catch (const std::exception&) {
            // A library that cannot be read shows an empty preview.
        }
    }
    Preview->setPixmap(QPixmap::fromImage(picture));
}

// Lets the user pick a pattern, starting from the current fill. The picker works on copies, so a
// cancelled choice changes nothing here.
void TBrushOptions::SelectQWPatBtnClick()
{
    if (!Picker()) {
        qw::ShowInfo(QStringLiteral("The pattern picker is not available in this version."));
        return;
    }
    QString file = DrawDefaults().PatternFile;
    TPatternFill fill = MakePatternFill(PatternIndex, BackColor, ForeColor, Density, LineWidth);
    if (!Picker()(file, fill))
        return;
    // The library is a shared default and changes at once, because the preview below reads the
    // file name from there. The fill values stay in this frame until StoreFillFrame writes them to
    // an object.
    DrawDefaults().PatternFile = file;
    PatternIndex = fill.pattern >= 1 && fill.pattern <= 1000 ? fill.pattern : 1;
    Density = fill.density;
    BackColor = fill.background;
    ForeColor = fill.foreground;
    LineWidth = fill.penWidth;
    ShowPatternPreview();
}

QList<int> PageProgramHelpContexts()
{
    // Contains the contexts used by the dialogs here together with those of option dialogs defined
    // elsewhere. A dialog with a new topic needs its entry added to this list.
    return {kPageContentsHelp,
            kBitmapOptionsHelp,
            kJpegOptionsHelp,
            kPngOptionsHelp,
            kLineOptionsHelp,
            TSymbolFrm::HelpContext,
            kPolylineOptionsHelp,
            kPolygonOptionsHelp,
            kRectangleOptionsHelp,
            HelpTopic(9519), // text options
            HelpTopic(9520), // text block options
            HelpTopic(9521), // plot options
            HelpTopic(9522), // raster options
            HelpTopic(9523), // world options
            TScaleBarFrm::HelpContext,
            kPageSetupHelp,
            kConfigurationHelp,
            kProgramFilesHelp,
            kSelectLayerHelp,
            kAboutHelp,
            kLegendOptionsHelp};
}

// ---------------------------------------------------------------------------
// Rectangle and line dialogs

TRectOptnsDlg::TRectOptnsDlg(TQWGObject& object, bool withFill, QWidget* parent)
    : QDialog(parent), m_object(object)
{
    auto* l = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    // Fill is made only on request; loading and storing test the pointer, so a dialog without the
    // tab leaves the object's fill alone.
    if (withFill) {
        Fill = new TBrushOptions;
        tabs->addTab(Fill, QStringLiteral("Fill"));
    }
    Pen = new TPenOptions;
    tabs->addTab(Pen, QStringLiteral("Outline"));
    auto* layerPage = new QWidget;
    auto* ll = new QVBoxLayout(layerPage);
    LayerList = new QComboBox;
    ll->addWidget(LayerList);
    ll->addStretch();
    tabs->addTab(layerPage, QStringLiteral("Layer"));
    l->addWidget(tabs);
    auto* buttons = new QHBoxLayout;
    ApplyBtn = new QPushButton(QStringLiteral("Apply"));
    CloseBtn = new QPushButton(QStringLiteral("Close"));
    auto* help = new QPushButton(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("HelpBtn"));
    // Push buttons in a dialog can answer the Enter key; this keeps Help from being one of them.
    help->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CloseBtn);
    buttons->addWidget(help);
    l->addLayout(buttons);
    // The object is stored first because the redraw callbacks draw it from its fields. The full
    // page is redrawn only for the dialog without a fill tab, and then before the object.
    connect(ApplyBtn, &QPushButton::clicked, this, [this, withFill] {
        StoreToObject();
        if (!withFill && Host().RedrawPage)
            Host().RedrawPage();
        if (Host().DrawObject)
            Host().DrawObject(m_object);
    });
    // Close ends the dialog with OK and stores nothing: only Apply changes
    // the object. Help shows the kind's topic first, then ends it as Close.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] {
        ShowHelpContext(HelpContext());
        accept();
    });
    // F1 shows the same section and leaves the dialog open.
    SetDialogHelp(this, nullptr, HelpContext());
}

// Chooses the topic from the object's type. The constructor already calls it, which works because
// m_object is bound in the initializer list. Types without a case get the rectangle topic.
int TRectOptnsDlg::HelpContext() const
{
    switch (m_object.TypeId) {
    case qwPolygon:
        return kPolygonOptionsHelp;
    case qwLine:
        return kLineOptionsHelp;
    case qwPolyline:
        return kPolylineOptionsHelp;
    default:
        return kRectangleOptionsHelp;
    }
}

void LoadPenFrame(TPenOptions& frame, const plat::Pen& pen) { frame.SetPen(pen.color, pen.style, pen.width); }

void StorePenFrame(const TPenOptions& frame, plat::Pen& pen) { frame.GetPen(pen); }

void LoadFillFrame(TBrushOptions& frame, const TQWGObject& o)
{
    // SetFill takes back colour before fore colour, while the pattern record in StoreFillFrame is
    // filled fore before back. Both have the same type, so a swap would compile without a word.
    frame.SetFill(o.FillType, o.BrushColor, o.Pattern.BackColor, o.Pattern.ForeColor, o.Pattern.LineWidth,
                  o.Pattern.Density, o.Pattern.Index, o.BrushStyle);
}

void StoreFillFrame(const TBrushOptions& frame, TQWGObject& o)
{
    // These are only places for GetFill to write to; it assigns each of them, so the start values
    // do not reach the object.
    int fillType = 0, lineWidth = 0, index = 1, style = 0;
    plat::COLORREF brush = 0, back = 0, fore = 0;
    double density = 3.0;
    frame.GetFill(fillType, brush, back, fore, lineWidth, density, index, style);
    o.FillType = std::uint8_t(fillType);
    o.BrushColor = brush;
    o.BrushStyle = std::uint8_t(style);
    // The record is replaced as a whole and by position, so its order must match the declaration
    // of TQWPatternFields.
    o.Pattern = TQWPatternFields{index, density, lineWidth, fore, back};
}

void TRectOptnsDlg::LoadFromObject()
{
    if (Fill)
        LoadFillFrame(*Fill, m_object);
    LoadPenFrame(*Pen, m_object.Pen);
    // Cleared first so that loading a second time does not list the layers twice.
    LayerList->clear();
    const QStringList names = Host().LayerNames ? Host().LayerNames() : QStringList();
    const QList<int> ids = Host().LayerIds ? Host().LayerIds() : QList<int>();
    LayerList->addItems(names);
    // Names and ids are parallel lists, so the position of the id is the row to select. An id not
    // in the list gives -1 and no selection, which StoreToObject takes as leave the layer alone.
    LayerList->setCurrentIndex(int(ids.indexOf(m_object.LayerId)));
}

// Writes the frames and the layer into the object and marks it as changed, even if the values are
// the same as before. The ids are fetched again rather than remembered from loading.
void TRectOptnsDlg::StoreToObject()
{
    if (Fill)
        StoreFillFrame(*Fill, m_object);
    StorePenFrame(*Pen, m_object.Pen);
    const QList<int> ids = Host().LayerIds ? Host().LayerIds() : QList<int>();
    const int i = LayerList->currentIndex();
    // The row must exist in the id list: nothing selected, or a host without ids, keeps the object
    // on its layer.
    if (i >= 0 && i < ids.size())
        m_object.LayerId = ids[i];
    m_object.Changed = true;
}

namespace {
bool ShowOptions(TRectOptnsDlg& dlg, const QString& caption, const QPoint& point)
{
    // Nobody to answer a dialog in an unattended run: cancelled.
    if (!plat::CurrentResponder().interactive())
        return false;
    dlg.setWindowTitle(caption);
    dlg.LoadFromObject();
    // The size is settled before the move, and the fit to the work area comes last because it
    // needs both the final size and the position.
    dlg.adjustSize();
    dlg.move(point);
    FitFormToWorkArea(&dlg);
    // Close counts as accepted, so true does not prove that anything was applied. Leaving with
    // Escape gives false, but what Apply stored before that stays in the object.
    return ExecModal(dlg) == QDialog::Accepted;
}
} // namespace

bool ShowRectOptions(const QString& caption, const QPoint& screenPoint, TQWGObject& object)
{
    TRectOptnsDlg dlg(object, QApplication::activeWindow());
    return ShowOptions(dlg, caption, screenPoint);
}

bool ShowLineOptions(const QString& caption, const QPoint& screenPoint, TQWGObject& line)
{
    TPenOptnsFrm dlg(line, QApplication::activeWindow());
    return ShowOptions(dlg, caption, screenPoint);
}

namespace {
std::map<int, TOptionsDialog>& OptionsDialogs()
{
    static std::map<int, TOptionsDialog> dialogs;
    return dialogs;
}
} // namespace

// A second registration for a type replaces the first. An empty dialog removes the entry, so the
// lookup finds nothing and the built-in choice applies again.
void RegisterOptionsDialog(int typeId, TOptionsDialog dialog)
{
    if (dialog)
        OptionsDialogs()[typeId] = std::move(dialog);
    else
        OptionsDialogs().erase(typeId);
}

namespace {
// The raster dialogs list the window's layers and show margins in its units;
// each Apply redraws the page and then the object.
bool ShowRasterOptions(const TPoint& at, TQWGObject& o)
{
    TLayerTree layers;
    const QStringList names = Host().LayerNames ? Host().LayerNames() : QStringList();
    const QList<int> ids = Host().LayerIds ? Host().LayerIds() : QList<int>();
    // Names and ids come from separate callbacks, so pairing stops at the shorter list: three
    // names with two ids give two layers.
    for (int i = 0; i < names.size() && i < ids.size(); ++i)
        layers.Add(names[i], ids[i], true);
    const int units = Host().PageUnits ? Host().PageUnits() : 0;
    // Holds a reference to the object, which is valid while the modal dialog runs inside this
    // call.
    const auto applied = [&o] {
        if (Host().RedrawPage)
            Host().RedrawPage();
        if (Host().DrawObject)
            Host().DrawObject(o);
    };
    // The world raster is tried first, so an object that is both kinds gets the world dialog. The
    // cast decides, not the type id, and an object of neither class ends with false.
    if (auto* world = dynamic_cast<TQWWorldRaster*>(&o))
        return EditWorldOptions(QStringLiteral("World Options"), at, *world, layers, units, applied);
    if (auto* raster = dynamic_cast<TQWRaster*>(&o))
        return EditRasterOptions(QStringLiteral("Raster Options"), at, *raster, layers, units, applied);
    return false;
}
} // namespace

// Installs the one function that opens options for an object. It must be called before objects are
// edited through that hook, whereas dialogs may be registered earlier or later, as they are looked
// up at each call.
void InstallShapeOptionsEditor()
{
    SetOptionsEditor([](TQWGObject& o, const TPoint& p) {
        const QPoint at(p.x, p.y);
        // A registered dialog comes before the built-in cases, so it can also replace the one for
        // a rectangle or a line.
        const auto registered = OptionsDialogs().find(o.TypeId);
        if (registered != OptionsDialogs().end())
            return registered->second(o, at);
        switch (o.TypeId) {
        case qwRectangle:
            return ShowRectOptions(QStringLiteral("Rectangle Options"), at, o);
        case qwPolygon:
            return ShowRectOptions(QStringLiteral("Polygon Options"), at, o);
        case qwLine:
            return ShowLineOptions(QStringLiteral("Line Options"), at, o);
        case qwPolyline:
            return ShowLineOptions(QStringLiteral("Polyline Options"), at, o);
        case qwRaster:
        // Both raster kinds share one function, which tells them apart by class. It takes the
        // original point, not the Qt copy used by the other dialogs.
        case qwWorldRaster:
            return ShowRasterOptions(p, o);
        default:
            // A type with no dialog tells the user so and returns false, which the caller sees as
            // a cancelled edit.
            qw::ShowInfo(QStringLiteral("The options of %1 objects are not available yet.").arg(TypeIdName(o.TypeId)));
            return false;
        }
    });
}

} // namespace qw
