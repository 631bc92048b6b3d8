// The picture export options dialogs.
#include "compiledlog/viewer/ExportDialogs.h"
#include "foundation/ui/ChooserDialogs.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/Settings.h"
#include "foundation/HelpPages.h"

#include "compiledlog/LogExport.h"
#include "foundation/ui/NumberFields.h"
#include "platform/UserLocale.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row of fixed text per export mode. The strings point at literals, so a returned copy stays
// valid. They are read with fromLatin1, so they must stay within Latin-1. The extension has no dot
// because it is handed to the file dialog as a default suffix.
struct ModeInfo {
    const char* caption;
    int help;
    const char* filter;
    const char* extension;
};

// Html shares the JPEG caption because its pictures use the same JPEG options, but it has its own
// help topic, filter and extension. A new mode needs a case here, or it gets the empty row with
// help context 0.
ModeInfo InfoOf(TBmpOpsMode m)
{
    switch (m) {
    case TBmpOpsMode::Bmp: return {"BMP Options", HelpTopic(103), "Bitmap (*.bmp);;All Files (*)", "bmp"};
    case TBmpOpsMode::Jpeg: return {"JPEG Options", HelpTopic(105), "JPEG (*.jpeg *.jpg);;All Files (*)", "jpg"};
    case TBmpOpsMode::Html: return {"JPEG Options", HelpTopic(104), "HTML (*.htm *.html);;All Files (*)", "html"};
    case TBmpOpsMode::Png: return {"PNG Options", HelpTopic(106), "PNG (*.png);;All Files (*)", "png"};
    case TBmpOpsMode::Tiff: return {"TIFF Options", HelpTopic(107), "Tiff (*.tiff *.tif);;All Files (*)", "tif"};
    }
    return {"", 0, "", ""};
}

// The position in these lists is the value stored in headerKind and footerKind: 0 is none, 1 and 2
// are the two kinds. Both dialogs write currentIndex back directly, so reordering the items would
// change what a stored option means.
QStringList HeaderItems() { return {QStringLiteral("No Header"), QStringLiteral("Header 1"), QStringLiteral("Header 2")}; }
QStringList FooterItems() { return {QStringLiteral("No Footer"), QStringLiteral("Footer 1"), QStringLiteral("Footer 2")}; }

// The scale: up to nine decimals, shown without trailing zeros.
// The scale as typed (a decimal comma is the decimal point), shown without
// trailing zeros.
class ScaleSpinBox : public TRealSpinBox {
public:
    using TRealSpinBox::TRealSpinBox;
    QString textFromValue(double v) const override
    {
        QString t = TRealSpinBox::textFromValue(v);
        const QChar point = plat::UserLocale::current().decimalSeparator;
        // Zeros are stripped only when there is a decimal point, so "2.500000000" becomes "2.5"
        // and "3.000000000" becomes "3", while a plain "100" is left alone instead of shrinking to
        // "1".
        if (t.contains(point)) {
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(point))
                t.chop(1);
        }
        return t;
    }
};

// The parent owns the box. Filling an empty combo selects its first item, so a non-empty list
// starts at index 0 before setValues picks another.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// A COLORREF holds red in its lowest byte, then green, then blue: 0xFF8000 gives red 0, green 128,
// blue 255. ToColorRef packs the same order again and drops the alpha of the QColor.
QColor ToQColor(plat::COLORREF c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
plat::COLORREF ToColorRef(const QColor& c) { return plat::RGB(c.red(), c.green(), c.blue()); }

// A file edit with a browse button; the hint shows the whole name.
QLineEdit* FileRow(QWidget* parent, QBoxLayout* into, const std::function<void()>& browse)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("FileEd"));
    // The edit is also the context object, so the captured pointer is used only while the edit
    // exists.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& t) { edit->setToolTip(t); });
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    // The parent is the context of this connection, so a callback that captures the dialog is
    // disconnected when the dialog is destroyed. The callback may read the caller's edit member
    // although FileRow has not returned yet, because it runs only on a click.
    QObject::connect(button, &QToolButton::clicked, parent, browse);
    row->addWidget(new QLabel(QStringLiteral("File:"), parent));
    row->addWidget(edit, 1);
    row->addWidget(button);
    into->addLayout(row);
    return edit;
}

QDialogButtonBox* Buttons(QDialog* dlg, const QString& okHint, const QString& cancelHint, const QString& helpHint,
                          int helpContext)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, dlg);
    box->button(QDialogButtonBox::Ok)->setToolTip(okHint);
    box->button(QDialogButtonBox::Cancel)->setToolTip(cancelHint);
    box->button(QDialogButtonBox::Help)->setToolTip(helpHint);
    // accept is virtual, so OK reaches the dialog's own override, which may refuse and keep the
    // dialog open. Cancel goes straight to QDialog::reject and skips those checks.
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    // The help context is captured by value because this function has returned long before the
    // button is pressed.
    QObject::connect(box, &QDialogButtonBox::helpRequested, dlg,
                     [helpContext] { MainWindowServices().HelpTopicSearch(helpContext); });
    return box;
}

// The save dialog behind a file edit's browse button.
void BrowseSave(QWidget* parent, QLineEdit* edit, const QString& title, const QString& filter, const QString& suffix)
{
    // The name is checked, and a file there asked about, when OK writes it.
    const QString file = AskSaveFileName(parent, title, edit->text(), filter, false,
                                         [suffix](QFileDialog& dlg) { dlg.setDefaultSuffix(suffix); });
    // An empty answer means no name was chosen, and the edit then keeps its text.
    if (!file.isEmpty())
        edit->setText(file);
}

// The OK test of an output file: not empty, and replaced only when the user
// agrees; false leaves the dialog open with the edit focused.
bool OutputFileAccepted(QLineEdit* edit, const QString& folder, const QString& emptyMessage, TPictureFormat format)
{
    // A name typed without a folder is the file beside the log.
    const QString file = TypedFileName(edit->text(), folder);
    // The file the export writes: the name with its kind's extension.
    const QString written = LogExportFileName(format, file);
    // The empty test comes before the question about an existing file, so the user never gets that
    // question for a blank name.
    if (file.isEmpty()) {
        ShowWarning(emptyMessage);
        edit->setFocus();
        return false;
    }
    // The question concerns the name with its extension, since that is the file at risk. values()
    // resolves the edit against the same folder, so the name accepted here and the one handed to
    // the export agree.
    if (!SaveTargetAccepted(written)) {
        edit->setFocus();
        return false;
    }
    return true;
}

} // namespace

// ---- TBMPOpsFrm --------------------------------------------------------------------

QStringList TBMPOpsFrm::colorItems(TBmpOpsMode mode, QList<int>* codes)
{
    // The captions and the codes are parallel lists: entry n of one belongs to entry n of the
    // other. The combo shows the captions, and setValues and values() translate between its index
    // and the code, so both lists must be changed together.
    QStringList items;
    QList<int> c;
    switch (mode) {
    case TBmpOpsMode::Bmp:
        items = {QStringLiteral("Black/White (1 b/p)"), QStringLiteral("16 Colors (4 b/p)"),
                 QStringLiteral("256 Colors (8 b/p)"),  QStringLiteral("High Color (16 b/p)"),
                 QStringLiteral("True Color (24 b/p)"), QStringLiteral("True Color (32 b/p)")};
        // Code 4 is skipped, so index and code drift apart: index 3, High Color, is code 5.
        // UpdateSizeEstimate has its own table of bits in this same item order.
        c = {1, 2, 3, 5, 6, 7};
        break;
    case TBmpOpsMode::Jpeg:
    case TBmpOpsMode::Html:
        items = {QStringLiteral("Color (24 b/p)"), QStringLiteral("Gray Scale (8 b/p)")};
        // These codes belong to the dialog and are not jpegImageFormat values. setValues maps a
        // stored 2 to code 1 and everything else to code 6; values() maps them back to 2 and 5.
        c = {6, 1};
        break;
    case TBmpOpsMode::Png:
        items = {QStringLiteral("Color (24 b/p)")};
        c = {6};
        break;
    case TBmpOpsMode::Tiff:
        items = {QStringLiteral("Black/White (1 b/p)"), QStringLiteral("Gray Scale 16 (4 b/p)"),
                 QStringLiteral("Gray Scale 256 (8 b/p)"), QStringLiteral("16 Colors (4 b/p)"),
                 QStringLiteral("256 Colors (8 b/p)"), QStringLiteral("True Color (24 b/p)")};
        c = {0, 1, 2, 3, 4, 5};
        break;
    }
    if (codes)
        *codes = c;
    return items;
}

// Builds only the controls the mode needs. The other methods test the control pointers for null
// instead of asking for the mode again, so a control created here has to be covered by both
// setValues and values(). The dialog shows real options only after setValues has been called.
TBMPOpsFrm::TBMPOpsFrm(TBmpOpsMode mode, int pageWidthPx, int pageHeightPx, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_pageWidthPx(pageWidthPx), m_pageHeightPx(pageHeightPx)
{
    setObjectName(QStringLiteral("BMPOpsFrm"));
    const ModeInfo info = InfoOf(mode);
    setWindowTitle(QString::fromLatin1(info.caption));
    auto* layout = new QVBoxLayout(this);
    m_file = FileRow(this, layout, [this] { browse(); });
    m_file->setObjectName(QStringLiteral("FileEd"));

    auto* form = new QFormLayout;
    m_ppi = new TIntSpinBox(this);
    m_ppi->setObjectName(QStringLiteral("PixPerInchIe"));
    m_ppi->setRange(kMinExportDpi, kMaxExportDpi);
    m_ppi->setToolTip(QStringLiteral("Bitmap resolution in Pixels per inch. The values can range from %1 to %2.")
                          .arg(kMinExportDpi)
                          .arg(kMaxExportDpi));
    form->addRow(QStringLiteral("Pixels Per Inch"), m_ppi);
    // Filling m_codes in the same call that supplies the captions keeps the combo index and the
    // code list in step.
    m_pixelFormat = Combo(this, "PixelFormatCmb", colorItems(mode, &m_codes));
    form->addRow(QStringLiteral("Colors (bits per pixel)"), m_pixelFormat);
    layout->addLayout(form);

    if (mode == TBmpOpsMode::Jpeg || mode == TBmpOpsMode::Html) {
        auto* panel = new QGroupBox(this);
        panel->setObjectName(QStringLiteral("JPEGPnl"));
        auto* pl = new QVBoxLayout(panel);
        m_qualityLabel = new QLabel(panel);
        m_qualityLabel->setObjectName(QStringLiteral("CompQualLbl"));
        m_quality = new QScrollBar(Qt::Horizontal, panel);
        m_quality->setObjectName(QStringLiteral("QualitySb"));
        // The range is set before the signal is connected, so moving the bar from 0 to its new
        // minimum of 1 does not write the label. setValues fills the label itself.
        m_quality->setRange(1, 100);
        m_quality->setToolTip(QStringLiteral("Larger numbers provide higher quality output and bigger graphics files."));
        connect(m_quality, &QScrollBar::valueChanged, this,
                [this](int v) { m_qualityLabel->setText(QString::asprintf("Compression Quality = %d", v)); });
        auto* ends = new QHBoxLayout;
        ends->addWidget(new QLabel(QStringLiteral("High compression\nLow quality"), panel));
        ends->addStretch();
        ends->addWidget(new QLabel(QStringLiteral("Low compression\nHigh quality"), panel));
        pl->addWidget(m_qualityLabel);
        pl->addWidget(m_quality);
        pl->addLayout(ends);
        layout->addWidget(panel);
    }
    if (mode == TBmpOpsMode::Bmp) {
        m_sizeEstimate = new QLabel(this);
        m_sizeEstimate->setObjectName(QStringLiteral("BMPpnl"));
        m_sizeEstimate->setFrameShape(QFrame::Panel);
        m_sizeEstimate->setFrameShadow(QFrame::Sunken);
        layout->addWidget(m_sizeEstimate);
    }
    if (mode == TBmpOpsMode::Png) {
        auto* panel = new QGroupBox(this);
        panel->setObjectName(QStringLiteral("PNGPnl"));
        auto* pl = new QFormLayout(panel);
        m_pngCompression = Combo(panel, "PngCompressRg", {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")});
        pl->addRow(QStringLiteral("Compression"), m_pngCompression);
        m_transparent = new QCheckBox(QStringLiteral("Transparent"), panel);
        m_transparent->setObjectName(QStringLiteral("TranspCb"));
        m_progressive = new QCheckBox(QStringLiteral("Save Progressive"), panel);
        m_progressive->setObjectName(QStringLiteral("ProgressiveCb"));
        m_transparentColor = new QPushButton(panel);
        m_transparentColor->setObjectName(QStringLiteral("TranspColorBtn"));
        // The chosen colour goes straight into m_values, and the button only displays its name.
        // values() starts from a copy of m_values, so it returns the colour without reading the
        // button. A cancelled colour dialog gives an invalid colour and changes nothing.
        connect(m_transparentColor, &QPushButton::clicked, this, [this] {
            const QColor c = AskColor(ToQColor(m_values.pngTransparentColor), this);
            if (c.isValid()) {
                m_values.pngTransparentColor = ToColorRef(c);
                m_transparentColor->setText(c.name());
            }
        });
        pl->addRow(m_transparent, m_transparentColor);
        pl->addRow(m_progressive);
        layout->addWidget(panel);
    }
    if (mode == TBmpOpsMode::Tiff) {
        auto* panel = new QGroupBox(QStringLiteral("Tiff Compression"), this);
        panel->setObjectName(QStringLiteral("TiffPnl"));
        auto* pl = new QVBoxLayout(panel);
        // The names run parallel to gTiffCompressionCodes, which setValues and values() index from
        // 0 to 4. Adding a compression means extending both lists and those bounds.
        m_tiffCompression = Combo(panel, "TiffCompressionCmb", gTiffCompressionNames);
        pl->addWidget(m_tiffCompression);
        layout->addWidget(panel);
    }
    // An HTML export has no entire log choice. Its header, footer and scale controls stay null,
    // and values() passes those options through as they came in.
    if (mode != TBmpOpsMode::Html) {
        m_entireLog = new QCheckBox(QStringLiteral("&Entire Log"), this);
        m_entireLog->setObjectName(QStringLiteral("EntireLogCb"));
        m_entireLogGroup = new QGroupBox(this);
        m_entireLogGroup->setObjectName(QStringLiteral("EntireLogGb"));
        auto* gl = new QFormLayout(m_entireLogGroup);
        m_header = Combo(m_entireLogGroup, "HdrCmb", HeaderItems());
        m_footer = Combo(m_entireLogGroup, "FtrCmb", FooterItems());
        m_scale = new ScaleSpinBox(m_entireLogGroup);
        m_scale->setObjectName(QStringLiteral("ScaleEd"));
        // Nine decimals are what lets the lower bound of 0.000000001 exist; with fewer it would
        // round to 0. The bound keeps the scale above zero.
        m_scale->setDecimals(9);
        m_scale->setRange(0.000000001, 1e12);
        gl->addRow(m_header);
        gl->addRow(m_footer);
        gl->addRow(QStringLiteral("Scale"), m_scale);
        layout->addWidget(m_entireLog);
        layout->addWidget(m_entireLogGroup);
        connect(m_entireLog, &QCheckBox::toggled, this, [this] { updateEntireLog(); });
    }
    // Connected last, so no estimate is worked out while the dialog is half built.
    connect(m_ppi, &QSpinBox::valueChanged, this, [this] { UpdateSizeEstimate(); });
    connect(m_pixelFormat, &QComboBox::currentIndexChanged, this, [this] { UpdateSizeEstimate(); });
    layout->addWidget(Buttons(this, QStringLiteral("Accept the settrings and continue."),
                              QStringLiteral("Discard the settings and quit."), QString(), info.help));
}

// Keeps the whole option set, then shows the part this mode has controls for. Values outside a
// control's range are pulled to the nearest end, so values() may return something different from
// what was passed in even if the user changes nothing.
void TBMPOpsFrm::setValues(const TLogExportOptions& v)
{
    m_values = v;
    m_file->setText(v.fileName);
    m_ppi->setValue(std::clamp(v.resolution, kMinExportDpi, kMaxExportDpi));
    // 6 is the 24-bit colour code. PNG keeps it, as its list has no other entry.
    int code = 6;
    if (m_mode == TBmpOpsMode::Bmp)
        code = v.bmpPixelFormat;
    else if (m_mode == TBmpOpsMode::Jpeg || m_mode == TBmpOpsMode::Html)
        code = v.jpegImageFormat == 2 ? 1 : 6;
    else if (m_mode == TBmpOpsMode::Tiff)
        code = v.tiffImageFormat;
    // A code missing from the list gives indexOf -1, which becomes index 0. A BMP code of 4, for
    // example, shows as Black/White.
    m_pixelFormat->setCurrentIndex(std::max(0, int(m_codes.indexOf(code))));
    if (m_quality) {
        m_quality->setValue(std::clamp(v.jpegQuality, 1, 100));
        // Set explicitly because the scroll bar signals only a change. It already stands at 1
        // after construction, so a stored quality of 1 would otherwise leave the label blank.
        m_qualityLabel->setText(QString::asprintf("Compression Quality = %d", m_quality->value()));
    }
    if (m_pngCompression) {
        m_pngCompression->setCurrentIndex(std::clamp(v.pngCompression, 0, 2));
        m_transparent->setChecked(v.pngTransparent);
        m_progressive->setChecked(v.pngProgressive);
        m_transparentColor->setText(ToQColor(v.pngTransparentColor).name());
    }
    if (m_tiffCompression) {
        // An unknown compression code falls back to the first entry.
        int at = 0;
        for (int i = 0; i < 5; ++i)
            if (gTiffCompressionCodes[i] == v.tiffCompression)
                at = i;
        m_tiffCompression->setCurrentIndex(at);
    }
    if (m_entireLog) {
        m_entireLog->setChecked(v.entireLog);
        m_header->setCurrentIndex(std::clamp(v.headerKind, 0, 2));
        m_footer->setCurrentIndex(std::clamp(v.footerKind, 0, 2));
        m_scale->setValue(v.scale);
    }
    // Called directly because toggled is not sent when the check box already has the wanted state.
    // Without it a new dialog with an unchecked box would leave the group enabled.
    updateEntireLog();
}

// Starts from the options given to setValues, so fields without a control in this mode come back
// unchanged. The dialog's controls then overwrite their own fields.
TLogExportOptions TBMPOpsFrm::values() const
{
    TLogExportOptions v = m_values;
    v.fileName = TypedFileName(m_file->text(), m_values.folder);
    v.resolution = m_ppi->value();
    // The default of 6 covers an index outside the list, such as -1 when nothing is selected.
    const int code = m_codes.value(m_pixelFormat->currentIndex(), 6);
    if (m_mode == TBmpOpsMode::Bmp)
        v.bmpPixelFormat = code;
    else if (m_mode == TBmpOpsMode::Jpeg || m_mode == TBmpOpsMode::Html)
        v.jpegImageFormat = code == 1 ? 2 : 5;
    else if (m_mode == TBmpOpsMode::Tiff)
        v.tiffImageFormat = code;
    if (m_quality)
        v.jpegQuality = m_quality->value();
    if (m_pngCompression) {
        v.pngCompression = m_pngCompression->currentIndex();
        v.pngTransparent = m_transparent->isChecked();
        v.pngProgressive = m_progressive->isChecked();
    }
    if (m_tiffCompression)
        v.tiffCompression = gTiffCompressionCodes[std::clamp(m_tiffCompression->currentIndex(), 0, 4)];
    if (m_entireLog) {
        v.entireLog = m_entireLog->isChecked();
        v.headerKind = m_header->currentIndex();
        v.footerKind = m_footer->currentIndex();
        v.scale = m_scale->value();
    }
    return v;
}

QString TBMPOpsFrm::sizeEstimateText() const
{
    return m_sizeEstimate ? m_sizeEstimate->text() : QString();
}

// Estimates the uncompressed size of one page and colours it as a warning. It runs after each
// change of resolution, colours or the entire log choice, and does nothing in modes without the
// label.
void TBMPOpsFrm::UpdateSizeEstimate()
{
    if (!m_sizeEstimate)
        return;
    // The page size held here describes a single page, so it says nothing about the length of an
    // entire log.
    if (m_entireLog && m_entireLog->isChecked()) {
        m_sizeEstimate->setText(QStringLiteral("n/a"));
        m_sizeEstimate->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128)"));
        return;
    }
    // Bits per pixel in the order of the BMP colour items. The clamp keeps an index of -1 inside
    // the table.
    static const int bits[] = {1, 4, 8, 16, 24, 32};
    const int b = bits[std::clamp(m_pixelFormat->currentIndex(), 0, 5)];
    // The page size is in pixels at screen resolution, so this is the enlargement per axis. It
    // enters the size twice, for width and height. The lower limit of 1 prevents a division by
    // zero.
    const double a = double(m_ppi->value()) / std::max(1, plat::Screen::pixelsPerInch());
    // Dividing by 8192 turns bits into kilobytes (8 bits times 1024 bytes). A page of 800 x 1000
    // pixels on a 96 ppi screen, exported at 192 ppi in 24 bits, gives 24 * 2 * 2 * 800000 / 8192
    // = 9375 KB, shown as 9.16 MB.
    const double kb = b * a * a * double(m_pageWidthPx) * double(m_pageHeightPx) / 8192.0;
    m_sizeEstimate->setText(QString::asprintf("File Size = %.2f MB", kb / 1024.0));
    // Red starts at 3072 KB, which is 3 MB.
    m_sizeEstimate->setStyleSheet(kb >= 3072 ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
}

void TBMPOpsFrm::updateEntireLog()
{
    // The group and the check box are created together, so testing one pointer covers both.
    if (m_entireLogGroup)
        m_entireLogGroup->setEnabled(m_entireLog->isChecked());
    UpdateSizeEstimate();
}

void TBMPOpsFrm::browse()
{
    const ModeInfo info = InfoOf(m_mode);
    BrowseSave(this, m_file, windowTitle(), QString::fromLatin1(info.filter), QString::fromLatin1(info.extension));
}

// The dialog closes only when both the file and the resolution pass; each early return leaves it
// open for correction.
void TBMPOpsFrm::accept()
{
    // The format decides the extension of the file that is checked for replacement. Html is the
    // remaining case at the end of the chain.
    const TPictureFormat format = m_mode == TBmpOpsMode::Bmp    ? TPictureFormat::Bmp
                                  : m_mode == TBmpOpsMode::Jpeg ? TPictureFormat::Jpeg
                                  : m_mode == TBmpOpsMode::Png  ? TPictureFormat::Png
                                  : m_mode == TBmpOpsMode::Tiff ? TPictureFormat::Tiff
                                                                : TPictureFormat::Html;
    if (!OutputFileAccepted(m_file, m_values.folder, QStringLiteral("You must enter the name of the output file."), format))
        return;
    if (m_ppi->value() <= 0) {
        ShowWarning(QStringLiteral("The resolution must be greater than 0."));
        m_ppi->selectAll();
        return;
    }
    QDialog::accept();
}

// ---- TWMFDlg ------------------------------------------------------------------------

TWMFDlg::TWMFDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WMFDlg"));
    setWindowTitle(QStringLiteral("Metafile Output Options"));
    auto* layout = new QVBoxLayout(this);
    // The edit gets its own object name afterwards, replacing the one FileRow gives it.
    m_file = FileRow(this, layout, [this] { browse(); });
    m_file->setObjectName(QStringLiteral("FilenameEd"));
    m_wmf = new QRadioButton(QStringLiteral("&Windows Metafile (*.wmf)"), this);
    m_wmf->setObjectName(QStringLiteral("WMFRb"));
    m_emf = new QRadioButton(QStringLiteral("&Enhanced Metafile (*.emf)"), this);
    m_emf->setObjectName(QStringLiteral("EMFRb"));
    layout->addWidget(m_wmf);
    layout->addWidget(m_emf);
    m_header = Combo(this, "HeaderCmb", HeaderItems());
    m_footer = Combo(this, "FooterCmb", FooterItems());
    layout->addWidget(m_header);
    layout->addWidget(m_footer);
    // The two radio buttons share a parent and exclude each other, so a switch in either direction
    // toggles this one. A single connection therefore catches both, and a second would rewrite the
    // file name twice.
    connect(m_wmf, &QRadioButton::toggled, this, [this] { formatChanged(); });
    layout->addWidget(Buttons(this, QStringLiteral("Start the export."), QStringLiteral("Cancel the export."),
                              QStringLiteral("Get help on the WMF options."), HelpTopic(102)));
}

// Formats other than Emf select the Windows Metafile button, so one of the two is checked from
// here on.
void TWMFDlg::setValues(const TLogExportOptions& v)
{
    m_values = v;
    (v.format == TPictureFormat::Emf ? m_emf : m_wmf)->setChecked(true);
    // Set after the radio button, because checking it can run formatChanged, which rewrites the
    // extension of whatever name is in the edit. In this order the given name is shown as it is.
    m_file->setText(v.fileName);
    m_header->setCurrentIndex(std::clamp(v.headerKind, 0, 2));
    m_footer->setCurrentIndex(std::clamp(v.footerKind, 0, 2));
}

TLogExportOptions TWMFDlg::values() const
{
    TLogExportOptions v = m_values;
    v.fileName = TypedFileName(m_file->text(), m_values.folder);
    v.format = m_emf->isChecked() ? TPictureFormat::Emf : TPictureFormat::Wmf;
    v.headerKind = m_header->currentIndex();
    v.footerKind = m_footer->currentIndex();
    // This dialog has no page choice: a metafile export is returned as the entire log whatever
    // setValues received.
    v.entireLog = true;
    return v;
}

// Makes the extension in the edit follow the chosen format. An empty edit stays empty, so no name
// consisting of an extension alone appears.
void TWMFDlg::formatChanged()
{
    const QString file = m_file->text().trimmed();
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // Cuts the suffix and its dot: "well.wmf" has 8 characters and a suffix of 3, so the first 4
    // remain and ".Emf" makes "well.Emf". A name without a suffix is only extended.
    const QString base = info.suffix().isEmpty() ? file : file.left(file.size() - info.suffix().size() - 1);
    m_file->setText(base + (m_emf->isChecked() ? QStringLiteral(".Emf") : QStringLiteral(".Wmf")));
}

void TWMFDlg::browse()
{
    // The filter and the default suffix follow the radio button, and the suffix uses the same
    // spelling as formatChanged.
    const bool emf = m_emf->isChecked();
    BrowseSave(this, m_file, QStringLiteral("Save Metafile"),
               emf ? QStringLiteral("Enhanced Metafile (*.emf);;All Files (*)")
                   : QStringLiteral("Windows Metafile (*.wmf);;All Files (*)"),
               emf ? QStringLiteral("Emf") : QStringLiteral("Wmf"));
}

// The format passed is the one values() will report, so the file checked for replacement carries
// the extension of the selected kind. A refused name leaves the dialog open.
void TWMFDlg::accept()
{
    if (OutputFileAccepted(m_file, m_values.folder, QStringLiteral("You must enter an output file."),
                           m_emf->isChecked() ? TPictureFormat::Emf : TPictureFormat::Wmf))
        QDialog::accept();
}
