/*
 * Runs the four-page wizard that chooses a LAS file, its curves, the import options and an
 * optional log design. Reading a header fills the curve grid; leaving the options page copies the
 * selected curves into the reader and into the design grid; Finish checks the design and then
 * hands the remaining options to the reader. Next and Finish both go through OKBtnClick, which
 * decides by the current page and sends the user back to the page where something is missing. The
 * data itself is not imported here: the caller gets the prepared reader, the names and the design
 * columns once the dialog is accepted.
 */
#include "dataeditor/LasImportDlg.h"
#include "foundation/ui/DialogHelp.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "dataeditor/ColumnTools.h"
#include "dataeditor/LasReader.h"
#include "dataeditor/ui/NumberFieldCheck.h"
#include "design/DesignGlobals.h"
#include "dataeditor/ui/WizardParts.h"
#include "dataeditor/ui/ModalRun.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/TextViewDialog.h"
#include "foundation/Utils.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"
#include "platform/UserLocale.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The order is that of the grid's header labels. FillCurveGrid also relies on units, API and
// description following the name directly.
enum CurveCol { ccSelect = 0, ccName, ccUnits, ccApi, ccDescription, ccMin, ccMax };
// Columns of the design grid, in the order of its header labels.
enum DesignCol { dcName = 0, dcMin, dcMax, dcLog, dcTitle2, dcWidth };

// Only an answer of Yes gives true; anything else counts as No.
bool yesNo(const QString& text)
{
    return plat::Ask(plat::MessageKind::Confirmation, QString(), text, plat::ansYes | plat::ansNo, plat::ansNo)
           == plat::ansYes;
}

// Stores the new line edit in the caller's member before the button is connected, so browse may
// use that member when it runs. The button's parent is the inner widget, not the dialog, which the
// focus test for LASNameEd depends on.
QWidget* fileEdit(QLineEdit*& edit, QWidget* parent, std::function<void()> browse)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(w);
    auto* b = new QPushButton(QStringLiteral("..."), w);
    b->setFixedWidth(28);
    h->addWidget(edit);
    h->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, w, browse);
    return w;
}

// Unreadable text yields 0, which looks like a typed 0 unless ok is passed. OKBtnClick therefore
// runs numberFieldsRead before it relies on these values.
double userNumber(const QLineEdit* e, bool* ok = nullptr)
{
    double v = 0;
    const bool good = TryTextToFloat(e->text(), v);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

} // namespace

// Adds the pages in the order of the indices 0 to 3 that ShowPage and OKBtnClick use. Settings are
// loaded last, because setting the check boxes already fires handlers that reach widgets on
// several pages.
TLASImportDlg::TLASImportDlg(TLASReader& reader, QStringList& wellList, QStringList& paramList, QWidget* parent)
    : QDialog(parent), m_reader(reader), m_well(wellList), m_params(paramList)
{
    setWindowTitle(QStringLiteral("LAS Import"));
    SetDialogHelp(this, nullptr, HelpTopic(7042));
    auto* root = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages, 1);

    // Page 0: the file.
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>1. Select a file</b>")));
        // The file dialog opens at the name already entered, or in the document's folder when
        // there is none. Cancelling keeps the present file.
        v->addWidget(fileEdit(LASNameEd, page, [this] {
            const QString f = AskOpenFileName(this, QStringLiteral("LAS Import"),
                                              LasFileName().isEmpty() ? DocumentFolder : LasFileName(),
                                              QStringLiteral("LAS Files (*.las);;All Files (*.*)"));
            if (!f.isEmpty())
                SetLasFile(f);
        }));
        LASNameEd->setObjectName(QStringLiteral("LASNameEd"));
        v->addWidget(new QLabel(QStringLiteral("Header Summary")));
        HeaderMem = new QPlainTextEdit(page);
        HeaderMem->setReadOnly(true);
        HeaderMem->setLineWrapMode(QPlainTextEdit::NoWrap);
        HeaderMem->setFont(QFont(QStringLiteral("Courier New"), 9));
        v->addWidget(HeaderMem, 1);
        m_pages->addWidget(page);
        // The typed name is read when the user leaves the field (or presses
        // Return, or Next), never a prefix of it while it is typed.
        connect(LASNameEd, &QLineEdit::textChanged, this, [this](const QString& t) { LASNameEd->setToolTip(t); });
        connect(LASNameEd, &QLineEdit::editingFinished, this, [this] {
            // Return (which presses Next) and a click on a button of the
            // wizard's row leave the name to that button: Next reads it.
            QWidget* to = QApplication::focusWidget();
            // Focus still in the field means Return was pressed. A push button whose parent is the
            // dialog itself belongs to the wizard's row; the "..." button has another parent, so
            // moving to it does read the name.
            if (to == LASNameEd || (qobject_cast<QPushButton*>(to) && to->parentWidget() == this))
                return;
            ReadLasHeader(false);
        });
    }
    // Page 1: the curves.
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>2. Select the data to import</b>")));
        CurveGrd = new QTableWidget(1, 7, page);
        CurveGrd->setHorizontalHeaderLabels({QStringLiteral("Select"), QStringLiteral("Name"), QStringLiteral("Units"),
                                             QStringLiteral("API"), QStringLiteral("Description"),
                                             QStringLiteral("Min"), QStringLiteral("Max")});
        CurveGrd->verticalHeader()->setDefaultSectionSize(20);
        CurveGrd->horizontalHeader()->setStretchLastSection(true);
        v->addWidget(CurveGrd, 1);
        auto* h = new QHBoxLayout;
        AllBtn = new QPushButton(QStringLiteral("&All"));
        NoneBtn = new QPushButton(QStringLiteral("&None"));
        ReportBtn = new QPushButton(QStringLiteral("&Report"));
        MinMaxBtn = new QPushButton(QStringLiteral("&Scan for Min/Max Values"));
        NullLbl = new QLabel;
        IgnoreNullCb = new QCheckBox(QStringLiteral("Ignore"));
        IgnoreNullCb->setChecked(true);
        for (QWidget* w : {static_cast<QWidget*>(AllBtn), static_cast<QWidget*>(NoneBtn),
                           static_cast<QWidget*>(ReportBtn), static_cast<QWidget*>(MinMaxBtn)})
            h->addWidget(w);
        h->addStretch();
        h->addWidget(NullLbl);
        h->addWidget(IgnoreNullCb);
        v->addLayout(h);
        m_pages->addWidget(page);
        connect(AllBtn, &QPushButton::clicked, this, [this] { SelectAll(true); });
        connect(NoneBtn, &QPushButton::clicked, this, [this] { SelectAll(false); });
        connect(ReportBtn, &QPushButton::clicked, this, [this] { ReportBtnClick(); });
        connect(MinMaxBtn, &QPushButton::clicked, this, [this] { MinMaxBtnClick(); });
        // Row 0 (the depth curve) stays selected.
        connect(CurveGrd, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
            // Checking the cell again fires itemChanged once more, but the state is then Checked
            // and the handler stops there.
            if (it->column() == ccSelect && it->row() == 0 && it->checkState() != Qt::Checked)
                it->setCheckState(Qt::Checked);
        });
    }
    // Page 2: options.
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>3. Select import options</b>")));
        auto* header = new QGroupBox(QStringLiteral("Header Information"));
        auto* hg = new QGridLayout(header);
        hg->addWidget(new QLabel(QStringLiteral("Include as Edit-Text:")), 0, 0, 1, 2);
        SetupCb = new QCheckBox(QStringLiteral("Update SETUP"));
        WellCb = new QCheckBox(QStringLiteral("Well Info"));
        ReversWellInfoCb = new QCheckBox(QStringLiteral("Reverse Fields"));
        ParamCb = new QCheckBox(QStringLiteral("Parameters"));
        hg->addWidget(SetupCb, 1, 0);
        hg->addWidget(WellCb, 2, 0);
        hg->addWidget(ReversWellInfoCb, 2, 1);
        hg->addWidget(ParamCb, 3, 0);
        v->addWidget(header);

        auto* data = new QGroupBox(QStringLiteral("Curve Data"));
        auto* dg = new QGridLayout(data);
        FilterCb = new QCheckBox(QStringLiteral("Filter Depth"));
        MaxEd = new QLineEdit;
        MaxEd->setObjectName(QStringLiteral("MaxEd"));
        TakeTypedNumbers(MaxEd);
        MinEd = new QLineEdit;
        TakeTypedNumbers(MinEd);
        dg->addWidget(FilterCb, 0, 0);
        dg->addWidget(new QLabel(QStringLiteral("Maximum")), 0, 1);
        dg->addWidget(MaxEd, 0, 2);
        dg->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 3);
        dg->addWidget(MinEd, 0, 4);
        ConvertCb = new QCheckBox(QStringLiteral("Convert Depth Units"));
        FtMetersRb = new QRadioButton(QStringLiteral("Feet to Meters"));
        MetersFtRb = new QRadioButton(QStringLiteral("Meters to Feet"));
        CustomRb = new QRadioButton(QStringLiteral("Custom"));
        CustomEd = new QLineEdit(QStringLiteral("1"));
        CustomEd->setObjectName(QStringLiteral("CustomEd"));
        TakeTypedNumbers(CustomEd);
        // Set before the toggled signals are connected, so UpdateControls does not run while the
        // wizard's buttons are still to be created.
        FtMetersRb->setChecked(true);
        dg->addWidget(ConvertCb, 1, 0);
        dg->addWidget(FtMetersRb, 1, 1);
        dg->addWidget(MetersFtRb, 1, 2);
        dg->addWidget(CustomRb, 1, 3);
        dg->addWidget(CustomEd, 1, 4);
        dg->addWidget(new QLabel(QStringLiteral("Decimal Places")), 2, 0);
        DecimalEd = new TIntSpinBox;
        // LoadSettings clamps the stored number of decimals to this same range.
        DecimalEd->setRange(0, 9);
        dg->addWidget(DecimalEd, 2, 1);
        NullValuesRb = new QCheckBox(QStringLiteral("Convert Null Values to:"));
        NullReplaceEd = new QLineEdit;
        NullReplaceEd->setMaxLength(31);
        dg->addWidget(NullValuesRb, 3, 0);
        dg->addWidget(NullReplaceEd, 3, 1, 1, 2);
        ResampleCb = new QCheckBox(QStringLiteral("Resample Data (sample every"));
        ResampleEd = new TIntSpinBox;
        ResampleEd->setRange(2, 999999);
        dg->addWidget(ResampleCb, 4, 0);
        dg->addWidget(ResampleEd, 4, 1);
        dg->addWidget(new QLabel(QStringLiteral("records)")), 4, 2);
        v->addWidget(data);
        v->addStretch();
        m_pages->addWidget(page);
        for (QCheckBox* cb : {FilterCb, ConvertCb, NullValuesRb, WellCb, ResampleCb})
            connect(cb, &QCheckBox::toggled, this, [this] { UpdateControls(); });
        for (QRadioButton* rb : {FtMetersRb, MetersFtRb, CustomRb})
            connect(rb, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    }
    // Page 3: the design.
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>4. Create Cordraft and finish</b>")));
        CreateLDFCb = new QCheckBox(QStringLiteral("&Create LDFX"));
        v->addWidget(CreateLDFCb);
        LDFGrp = new QGroupBox;
        auto* g = new QVBoxLayout(LDFGrp);
        // A refused target opens the file dialog again; only cancelling or an accepted name ends
        // the loop. The accepted name is remembered, so Finish does not check the same one twice.
        g->addWidget(fileEdit(LDFilenameEd, LDFGrp, [this] {
            for (;;) {
                const QString f = AskSaveFileName(this, QStringLiteral("Log Design"),
                                                  LDFilenameEd->text().isEmpty() ? DocumentFolder : DesignFileTyped(),
                                                  QStringLiteral("LDFX Files (*.ldfx);;All Files (*.*)"), false);
                if (f.isEmpty())
                    return;
                // The name is completed before the check, so what is accepted is exactly what is
                // stored and put into the field.
                const QString name = TypedFileName(f, QString(), QStringLiteral(".ldfx"));
                if (!SaveTargetAccepted(name))
                    continue;
                m_acceptedDesign = name;
                LDFilenameEd->setText(name);
                LDFilenameEd->setToolTip(name);
                return;
            }
        }));
        auto* curves = new QGroupBox(QStringLiteral("Curves"));
        auto* cv = new QVBoxLayout(curves);
        LDFGrd = new QTableWidget(0, 6);
        // A factor of 1 means widths are typed in inches. The same factor turns them into inches
        // in BuildDesignColumns, so label and conversion belong together.
        const QString unit = UnitFactor() == 1.0 ? QStringLiteral(" (in)") : QStringLiteral(" (cm)");
        LDFGrd->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Min"), QStringLiteral("Max"),
                                           QStringLiteral("LOG"), QStringLiteral("Title 2"),
                                           QStringLiteral("Width") + unit});
        LDFGrd->verticalHeader()->setDefaultSectionSize(20);
        cv->addWidget(LDFGrd, 1);
        auto* hm = new QHBoxLayout;
        hm->addWidget(new QLabel(QStringLiteral("Include Header Info As:")));
        HLegendRb = new QRadioButton(QStringLiteral("&Legend"));
        StaticTextRb = new QRadioButton(QStringLiteral("&Static Text"));
        NoHeaderRb = new QRadioButton(QStringLiteral("&Omit"));
        HLegendRb->setChecked(true);
        hm->addWidget(HLegendRb);
        hm->addWidget(StaticTextRb);
        hm->addWidget(NoHeaderRb);
        hm->addStretch();
        cv->addLayout(hm);
        g->addWidget(curves, 1);
        v->addWidget(LDFGrp, 1);
        m_pages->addWidget(page);
        for (QRadioButton* rb : {HLegendRb, StaticTextRb, NoHeaderRb})
            connect(rb, &QRadioButton::toggled, this, [this] { HLegendRbClick(); });
        // Connected to clicked, not toggled, so the question about missing Min/Max values follows
        // only the user's own click and not a change made by code.
        connect(CreateLDFCb, &QCheckBox::clicked, this, [this] { CreateLDFCbClick(); });
    }

    AddWizardButtons(this, root, m_back, m_next);
    connect(m_back, &QPushButton::clicked, this, [this] { ShowPage(std::max(0, CurrentPage() - 1)); });
    connect(m_next, &QPushButton::clicked, this, [this] { OKBtnClick(); });

    resize(760, 520);
    // Needs the Back and Next buttons to exist, since the check boxes it sets can call
    // UpdateControls, which uses both.
    LoadSettings();
    EnableGroupBoxAndChildren(LDFGrp, CreateLDFCb->isChecked());
    LDFGrp->setEnabled(CreateLDFCb->isChecked());
    ShowPage(0);
}

// Depth filter, unit conversion and design creation are not restored and start switched off; only
// the filter's limits come back. Resampling is taken from the reader instead of the stored
// settings.
void TLASImportDlg::LoadSettings()
{
    SetupCb->setChecked(gLogSettings.LasIncludeSetup);
    WellCb->setChecked(gLogSettings.LasIncludeHeader);
    ParamCb->setChecked(gLogSettings.LasIncludeParameters);
    ReversWellInfoCb->setChecked(gLogSettings.LasReverseInfo);
    // A stored value outside the spin box's range is brought to its nearest end.
    DecimalEd->setValue(std::clamp(gLogSettings.LasDecimals, 0, 9));
    // Numbers are written in the user's locale, the form in which userNumber reads the fields
    // again.
    MaxEd->setText(plat::UserLocale::current().format(gLogSettings.LasFilterTop));
    MinEd->setText(plat::UserLocale::current().format(gLogSettings.LasFilterBase));
    NullValuesRb->setChecked(gLogSettings.LasConvertNulls);
    NullReplaceEd->setText(gLogSettings.LasNullReplace);
    ResampleCb->setChecked(m_reader.Decimate);
    // Sampling starts at every second record, so a smaller value in the reader shows as 2.
    ResampleEd->setValue(std::max(2, m_reader.DecimateEvery));
}

// Runs only on Finish, so a cancelled wizard leaves the stored settings alone. A filter limit that
// cannot be read while the filter is off is stored as 0.
void TLASImportDlg::StoreSettings()
{
    gLogSettings.LasIncludeSetup = SetupCb->isChecked();
    gLogSettings.LasIncludeHeader = WellCb->isChecked();
    gLogSettings.LasReverseInfo = ReversWellInfoCb->isChecked();
    gLogSettings.LasIncludeParameters = ParamCb->isChecked();
    gLogSettings.LasDecimals = DecimalEd->value();
    gLogSettings.LasFilterTop = userNumber(MaxEd);
    gLogSettings.LasFilterBase = userNumber(MinEd);
    gLogSettings.LasConvertNulls = NullValuesRb->isChecked();
    // The null value comes from the file just read, not from a field of the wizard.
    gLogSettings.LasNullValue = m_reader.NullValue;
    gLogSettings.LasNullReplace = NullReplaceEd->text();
}

int TLASImportDlg::CurrentPage() const { return m_pages->currentIndex(); }

// An index outside 0 to 3 is clamped. The controls are updated after the switch because the button
// text and Back depend on the current page.
void TLASImportDlg::ShowPage(int index)
{
    m_pages->setCurrentIndex(std::clamp(index, 0, 3));
    UpdateControls();
}

// Sets each state afresh from the widgets instead of toggling it, so calling it more often than
// needed does no harm.
void TLASImportDlg::UpdateControls()
{
    const int page = CurrentPage();
    m_next->setText(page == 3 ? QStringLiteral("Finish") : QStringLiteral("&Next"));
    m_back->setEnabled(page >= 1);
    // Tells only that a name is entered, not that its header could be read.
    const bool hasFile = !LASNameEd->text().isEmpty();
    MinMaxBtn->setEnabled(hasFile);
    AllBtn->setEnabled(hasFile);
    NoneBtn->setEnabled(hasFile);
    NullLbl->setText(QStringLiteral("Null = ") + m_reader.NullText);
    MaxEd->setEnabled(FilterCb->isChecked());
    MinEd->setEnabled(FilterCb->isChecked());
    for (QRadioButton* rb : {FtMetersRb, MetersFtRb, CustomRb})
        rb->setEnabled(ConvertCb->isChecked());
    // The factor can be typed only while conversion is on and Custom is chosen; the other two
    // choices have fixed factors.
    CustomEd->setEnabled(ConvertCb->isChecked() && CustomRb->isChecked());
    NullReplaceEd->setEnabled(NullValuesRb->isChecked());
    ReversWellInfoCb->setEnabled(WellCb->isChecked());
}

// Setting the text from code does not emit editingFinished, so the header is read here explicitly.
void TLASImportDlg::SetLasFile(const QString& fileName)
{
    LASNameEd->setText(fileName);
    m_headerFile.clear(); // a file picked again is read again
    ReadLasHeader(true);
}

QString TLASImportDlg::LasFileName() const { return TypedFileName(LASNameEd->text(), DocumentFolder); }

QString TLASImportDlg::DesignFileTyped() const
{
    return TypedFileName(LDFilenameEd->text(), DocumentFolder, QStringLiteral(".ldfx"));
}

// Returns true when the lists and the curve grid belong to the named file. m_headerFile changes
// only after a successful read, so after a failure it never names the failing file, and OKBtnClick
// compares it with the field before going on. With goingOn false, a name that is no regular file
// is passed over in silence.
bool TLASImportDlg::ReadLasHeader(bool goingOn)
{
    const QString file = LasFileName();
    if (file.isEmpty())
        return false;
    // The same name is not read twice, so going back to the first page and on again keeps the
    // curve selection and the scanned values.
    if (file == m_headerFile)
        return true;
    // Leaving the field says nothing of a name that is no regular file (not
    // yet, or a folder, a pipe, a device); Next names it, and what is not a
    // regular file is refused by name without being opened.
    if (!goingOn && !QFileInfo(file).isFile())
        return false;
    if (!OpenSourceAccepted(file))
        return false;
    QString version;
    QStringList curves;
    QStringList well, params;
    double start = 0, stop = 0;
    int unit = 0;
    bool wrap = false;
    // Reads into local lists, so a failed read leaves the header summary and the grid of the
    // earlier file unchanged. Note that stop comes before start in this call.
    if (!m_reader.ReadHeader(file, version, curves, params, well, stop, start, unit, wrap))
        return false;
    m_headerFile = file;
    // WRAP is put in front first and VERS after it, so VERS ends up on top. LasHeaderEditTexts can
    // leave out both lines by these mnemonics.
    well.prepend(QStringLiteral("WRAP.   ") + (wrap ? QStringLiteral("YES") : QStringLiteral("NO")));
    well.prepend(QStringLiteral("VERS.   ") + version);
    m_well = well;
    m_params = params;
    m_curves = curves;
    HeaderMem->setPlainText(m_well.join(QLatin1Char('\n')));
    FillCurveGrid();
    UpdateControls();
    return true;
}

// m_curves is flat with four strings per curve: name, units, API and description. The units of
// curve 2 are at 4 * 2 + 1 = 9, and an incomplete group at the end is ignored.
void TLASImportDlg::FillCurveGrid()
{
    const int count = int(m_curves.size() / 4);
    const QStringList names = UniqueCurveNames([&] {
        QStringList n;
        for (int i = 0; i < count; ++i)
            n << m_curves[4 * i];
        return n;
    }());
    // Keeps the itemChanged handler from running for each cell while the grid is filled.
    QSignalBlocker block(CurveGrd);
    CurveGrd->clearContents();
    CurveGrd->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        // Only the depth curve in row 0 starts selected; the user picks the others.
        CurveGrd->setItem(i, ccSelect, NewCheckCell(i == 0));
        SetTableCellText(CurveGrd, i, ccName, names[i]);
        for (int k = 1; k < 4; ++k)
            SetTableCellText(CurveGrd, i, ccName + k, m_curves[4 * i + k]);
        // Values of an earlier file must not stay. An empty Min in the first row is also how
        // OKBtnClick recognises that no scan was made.
        SetTableCellText(CurveGrd, i, ccMin, QString());
        SetTableCellText(CurveGrd, i, ccMax, QString());
    }
    CurveGrd->resizeColumnsToContents();
    for (int c : {ccMin, ccMax})
        CurveGrd->setColumnWidth(c, std::max(CurveGrd->columnWidth(c), 90));
    // Row 0 cannot be deselected, so the cursor starts on the first curve that can be chosen.
    if (count > 1)
        CurveGrd->setCurrentCell(1, ccSelect);
}

// The depth row counts as selected whatever its cell says, and a row without a check cell as not
// selected.
bool TLASImportDlg::rowSelected(int row) const
{
    if (row == 0)
        return true;
    const QTableWidgetItem* it = CurveGrd->item(row, ccSelect);
    return it && it->checkState() == Qt::Checked;
}

void TLASImportDlg::SelectAll(bool selected)
{
    // Starts at row 1, which leaves the depth curve checked under None as well.
    for (int r = 1; r < CurveGrd->rowCount(); ++r)
        if (QTableWidgetItem* it = CurveGrd->item(r, ccSelect))
            it->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

void TLASImportDlg::MinMaxBtnClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TLasMinMax> mm;
    const bool ok = m_reader.ScanMinMax(mm, m_reader.CurveCount() - 1, IgnoreNullCb->isChecked());
    // Restored before the result is tested, so a failed scan does not leave the wait cursor
    // behind.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    // Stops at the shorter of grid and result, so rows without a scanned value keep their text.
    for (int r = 0; r < CurveGrd->rowCount() && size_t(r) < mm.size(); ++r) {
        // Written in the user's format, because these texts are later copied into the design grid
        // and read back as numbers there.
        SetTableCellText(CurveGrd, r, ccMin, plat::UserLocale::current().format(mm[size_t(r)].min));
        SetTableCellText(CurveGrd, r, ccMax, plat::UserLocale::current().format(mm[size_t(r)].max));
    }
    CurveGrd->resizeColumnToContents(ccMin);
}

void TLASImportDlg::ReportBtnClick()
{
    // Cuts or fills to exactly 18 characters, so the columns line up: "GR" gets 16 blanks, and a
    // name of 25 characters loses its last 7.
    auto pad = [](const QString& s) { return s.left(18).leftJustified(18, QLatin1Char(' ')); };
    QStringList lines;
    lines << LASNameEd->text() << QString();
    auto row = [&](const QString& a, const QString& b, const QString& c, const QString& d) {
        lines << pad(a) + QLatin1Char('\t') + pad(b) + QLatin1Char('\t') + pad(c) + QLatin1Char('\t') + pad(d);
    };
    row(QStringLiteral("Name"), QStringLiteral("Units"), QStringLiteral("Min"), QStringLiteral("Max"));
    const QString dash = QStringLiteral("------");
    row(dash, dash, dash, dash);
    for (int r = 0; r < CurveGrd->rowCount(); ++r)
        row(TableCellText(CurveGrd, r, ccName), TableCellText(CurveGrd, r, ccUnits), TableCellText(CurveGrd, r, ccMin),
            TableCellText(CurveGrd, r, ccMax));
    // The report goes to the System folder, never the current folder.
    const QString file = gSystemFolder + QStringLiteral("untitled.txt");
    QString error;
    // When the file cannot be written, the error is shown and no viewer opens, so an older report
    // is not mistaken for the new one.
    if (!plat::WriteTextLines(file, lines, &error)) {
        ShowWarningBox(error);
        return;
    }
    ShowTextView(QStringLiteral("LAS Report"), file, false);
}

// Carries the selection to three places: the flags in the reader, m_selectedNames and the rows of
// the design grid. Returns the number of selected curves with depth included, or 0 when depth is
// the only one; the reader then keeps its former selection.
int TLASImportDlg::BuildCurveSelection()
{
    std::vector<int> selection;
    m_selectedNames.clear();
    int count = 0;
    QSignalBlocker block(LDFGrd);
    // The design grid is rebuilt from nothing, so what was typed there is lost when the user goes
    // back and presses Next again.
    LDFGrd->setRowCount(0);
    for (int r = 0; r < CurveGrd->rowCount(); ++r) {
        const bool sel = rowSelected(r);
        // One flag per grid row, selected or not, so the index in the vector remains the curve's
        // number.
        selection.push_back(sel ? 1 : 0);
        if (!sel)
            continue;
        ++count;
        m_selectedNames << TableCellText(CurveGrd, r, ccName);
        // Depth is among the selected names but gets no design column. Design rows therefore
        // differ from curve rows: with curves 0, 1 and 3 selected, design row 1 is curve 3.
        if (r == 0)
            continue;
        const int d = LDFGrd->rowCount();
        LDFGrd->insertRow(d);
        SetTableCellText(LDFGrd, d, dcName, TableCellText(CurveGrd, r, ccName));
        SetTableCellText(LDFGrd, d, dcTitle2, TableCellText(CurveGrd, r, ccName));
        SetTableCellText(LDFGrd, d, dcMin, TableCellText(CurveGrd, r, ccMin));
        SetTableCellText(LDFGrd, d, dcMax, TableCellText(CurveGrd, r, ccMax));
        LDFGrd->setItem(d, dcLog, NewCheckCell(false));
    }
    // Data needs at least one curve besides depth.
    if (count < 2)
        return 0;
    m_reader.CurveSelection = selection;
    m_reader.SelectedCount = count;
    return count;
}

// Reads the design grid into a local array and sets m_columns only when each row is good, so after
// a refusal m_columns is empty. The cursor goes to the offending cell.
bool TLASImportDlg::BuildDesignColumns()
{
    m_columns.clear();
    TLDFArray cols;
    const double unitFactor = UnitFactor();
    for (int r = 0; r < LDFGrd->rowCount(); ++r) {
        TLDFRec rec;
        rec.Name = TableCellText(LDFGrd, r, dcName);
        bool ok1 = false, ok2 = false, ok3 = false;
        rec.MinValue = 0;
        ok1 = TryTextToFloat(TableCellText(LDFGrd, r, dcMin), rec.MinValue);
        ok2 = TryTextToFloat(TableCellText(LDFGrd, r, dcMax), rec.MaxValue);
        const QTableWidgetItem* log = LDFGrd->item(r, dcLog);
        rec.Logarithmic = log && log->checkState() == Qt::Checked;
        rec.Title2 = NoHeaderRb->isChecked() ? QString() : TableCellText(LDFGrd, r, dcTitle2);
        double width = 0;
        // Zero and negative widths are refused along with text that is no number.
        ok3 = TryTextToFloat(TableCellText(LDFGrd, r, dcWidth), width) && width > 0;
        // From display units to inches, the unit that the page check and the entities work in.
        rec.Width = width * unitFactor;
        // One message per attempt: the first bad cell in the order Min, Max, Width.
        const int badCol = !ok1 ? dcMin : !ok2 ? dcMax : !ok3 ? dcWidth : -1;
        if (badCol >= 0) {
            LDFGrd->setCurrentCell(r, badCol);
            ShowWarningBox(QStringLiteral("Invalid value in ")
                      + (badCol == dcMin ? QStringLiteral("Min") : badCol == dcMax ? QStringLiteral("Max") : QStringLiteral("Width"))
                      + QStringLiteral(" column."));
            return false;
        }
        // Only the record is widened. The grid keeps the typed numbers, and OKBtnClick checks
        // those with FindInvalidRange afterwards.
        if (rec.Logarithmic)
            SpanWholeDecades(rec.MinValue, rec.MaxValue);
        cols.push_back(rec);
    }
    // The design reader takes no edge beyond kMaxLocationInches.
    if (const int far = FirstLasColumnBeyondPage(cols); far >= 0) {
        LDFGrd->setCurrentCell(far, dcWidth);
        // The limit is rounded down to hundredths, so the suggested width fits when typed: room
        // for 3.456 is shown as 3.45, where 3.46 would be refused again.
        ShowWarningBox(QStringLiteral("The Width in row %1 puts the column beyond the farthest place a design takes. "
                                      "Type a width of at most %2.")
                           .arg(far + 1)
                           .arg(plat::UserLocale::current().format(std::floor(LasColumnWidthLeft(cols, far) / unitFactor * 100) / 100)));
        return false;
    }
    m_columns = cols;
    return true;
}

void TLASImportDlg::HLegendRbClick()
{
    const QString title = HLegendRb->isChecked()      ? QStringLiteral("Title 2")
                          : StaticTextRb->isChecked() ? QStringLiteral("Caption")
                                                      : QStringLiteral("Not Used");
    // The table takes ownership of the new header item and deletes the one it replaces.
    LDFGrd->setHorizontalHeaderItem(dcTitle2, new QTableWidgetItem(title));
}

// An empty Min in the first design row means no scan was made before the grid was built. After a
// scan on page 1, pressing Next on page 2 fills the grid again with the values found.
void TLASImportDlg::CreateLDFCbClick()
{
    EnableGroupBoxAndChildren(LDFGrp, CreateLDFCb->isChecked());
    LDFGrp->setEnabled(CreateLDFCb->isChecked());
    if (CreateLDFCb->isChecked() && CurrentPage() == 3 && LDFGrd->rowCount() > 0
        && TableCellText(LDFGrd, 0, dcMin).isEmpty()
        && yesNo(QStringLiteral("No Min/Max values have been set.\r\n\r\nDo you want to return to the data summary page?")))
        ShowPage(1);
}

// Each page has its own checks, and a failed one puts the focus on the field or page concerned and
// returns without moving on. The dialog is accepted only from page 3.
void TLASImportDlg::OKBtnClick()
{
    const int page = CurrentPage();
    // A name that cannot be read holds the user here, but an empty one lets the pages be looked
    // through; page 2 stops it.
    if (page == 0 && !LASNameEd->text().trimmed().isEmpty() && !ReadLasHeader(true)) {
        LASNameEd->setFocus();
        return;
    }
    if (page < 2) {
        ShowPage(page + 1);
        return;
    }
    if (page == 2) {
        // Catches both the empty name that page 0 lets pass and a name other than the one whose
        // header was read.
        if (LasFileName().isEmpty() || LasFileName() != m_headerFile) {
            ShowWarning(QStringLiteral("No valid LAS file has been selected."));
            ShowPage(0);
            LASNameEd->setFocus();
            return;
        }
        // Comes before the comparisons below, since userNumber would turn unreadable text into 0
        // and lead to a misleading message.
        if (!numberFieldsRead())
            return;
        // The limits must differ as well as be in order: a maximum of 1000 with a minimum of 1000
        // is refused.
        if (FilterCb->isChecked() && !(userNumber(MaxEd) > userNumber(MinEd))) {
            ShowWarning(QStringLiteral("The filter setting will remove all data."));
            FilterCb->setFocus();
            return;
        }
        if (ConvertCb->isChecked() && CustomRb->isChecked() && userNumber(CustomEd) == 0) {
            ShowWarning(QStringLiteral("The custom conversion setting cannot be 0."));
            CustomEd->setFocus();
            return;
        }
        // The check box is on the next page and starts unchecked, so this question comes up only
        // after the user has been there and returned.
        if (CreateLDFCb->isChecked() && CurveGrd->rowCount() > 0 && TableCellText(CurveGrd, 0, ccMin).isEmpty()
            && yesNo(QStringLiteral("No minimum or maximum values have been found for this LAS file.\r\n\r\n"
                                    "Go to the data selection page to find them?"))) {
            ShowPage(1);
            return;
        }
        // Runs each time page 2 is left, so the reader and the design grid follow the latest
        // selection.
        const int count = BuildCurveSelection();
        if (count < 2) {
            ShowWarning(QStringLiteral("No data columns have been selected."));
            ShowPage(1);
            return;
        }
        ShowPage(3);
        // The count includes depth although it has no design column: with 3 selected curves at
        // factor 1, each of the two columns gets 7 / 3, shown with one decimal as 2.3 in a locale
        // with a decimal point.
        const QString width = FormatUserFixed(DefaultDesignWidth(count, UnitFactor()), 1);
        for (int r = 0; r < LDFGrd->rowCount(); ++r)
            SetTableCellText(LDFGrd, r, dcWidth, width);
        return;
    }
    // Page 3.
    if (CreateLDFCb->isChecked()) {
        if (LDFilenameEd->text().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("You must specify a filename for the LDF file to be created."));
            LDFilenameEd->setFocus();
            return;
        }
        // A typed name is checked as one chosen with "..." is, once.
        if (DesignFileTyped() != m_acceptedDesign) {
            if (!SaveTargetAccepted(DesignFileTyped())) {
                LDFilenameEd->setFocus();
                LDFilenameEd->selectAll();
                return;
            }
            // Kept even if a later check on this page fails, so pressing Finish again does not ask
            // about the same file. DesignFileName returns this name.
            m_acceptedDesign = DesignFileTyped();
        }
        if (!BuildDesignColumns())
            return;
        // Ranges and logarithmic flags are gathered in row order and in equal number, so the index
        // returned is the grid row and also valid in logs.
        QList<QStringList> ranges;
        std::vector<bool> logs;
        for (int r = 0; r < LDFGrd->rowCount(); ++r) {
            ranges << QStringList{TableCellText(LDFGrd, r, dcMin), TableCellText(LDFGrd, r, dcMax)};
            const QTableWidgetItem* log = LDFGrd->item(r, dcLog);
            logs.push_back(log && log->checkState() == Qt::Checked);
        }
        const int bad = FindInvalidRange(ranges, logs);
        if (bad >= 0) {
            ShowWarning(QStringLiteral("Invald %1range on row %2")
                            .arg(logs[size_t(bad)] ? QStringLiteral("logarithmic ") : QString())
                            .arg(bad + 1));
            LDFGrd->setCurrentCell(bad, dcMin);
            LDFGrd->setFocus();
            return;
        }
    }
    if (!numberFieldsRead())
        return;
    // The refusals all lie above this point, so settings and the options below change only on a
    // completed Finish. The curve selection is the exception: the reader received it on leaving
    // page 2.
    StoreSettings();
    m_reader.FilterDepth = FilterCb->isChecked();
    m_reader.MaxDepth = userNumber(MaxEd);
    m_reader.MinDepth = userNumber(MinEd);
    m_reader.ConvertDepth = ConvertCb->isChecked();
    m_reader.Decimate = ResampleCb->isChecked();
    m_reader.DecimateEvery = ResampleEd->value();
    // 1000 feet are 304.8 metres, and 1000 metres are about 3280.84 feet. The factor is set even
    // with conversion off; ConvertDepth carries the switch.
    m_reader.DepthFactor = FtMetersRb->isChecked() ? 0.3048 : MetersFtRb->isChecked() ? 3.280839895 : userNumber(CustomEd);
    accept();
}

// Checks the depth limits and the custom factor together, giving a label only to fields whose
// option is in use. An empty message means they can be read.
bool TLASImportDlg::numberFieldsRead()
{
    QLineEdit* field = nullptr;
    const QString message = FirstUnreadableNumberField(
        {{MaxEd, FilterCb->isChecked() ? QStringLiteral("Filter Depth Maximum") : QString()},
         {MinEd, FilterCb->isChecked() ? QStringLiteral("Filter Depth Minimum") : QString()},
         {CustomEd, ConvertCb->isChecked() && CustomRb->isChecked() ? QStringLiteral("Custom conversion") : QString()}},
        &field);
    if (message.isEmpty())
        return true;
    // Finish calls this from page 3, so the page must change before the field is pointed out to
    // the user.
    ShowPage(2); // the page of the depth fields
    RefuseField(message, field);
    return false;
}

// The value returned is the header mode by which AddLasDesignEntities chooses legend, caption or
// neither.
int TLASImportDlg::HeaderMode() const
{
    return HLegendRb->isChecked() ? lhmLegend : StaticTextRb->isChecked() ? lhmStaticText : lhmOmit;
}

// An empty name tells the caller that no design is wanted.
QString TLASImportDlg::DesignFileName() const
{
    return CreateLDFCb->isChecked() ? m_acceptedDesign : QString();
}

QStringList TLASImportDlg::SelectedNames() const { return m_selectedNames; }

// The output arguments set below change only when the dialog is accepted. When no design is
// wanted, columns keeps what the caller had in it.
bool RunLASImportDialog(QWidget* owner, const QString& documentFolder, TLASReader& reader, QStringList& wellList, QStringList& paramList,
                        int& headerMode, QString& designFileName, TLDFArray& columns, QStringList& selectedNames)
{
    TLASImportDlg dlg(reader, wellList, paramList, owner);
    // Must be set before the dialog runs, because names typed without a folder and the file
    // dialogs use it.
    dlg.DocumentFolder = documentFolder;
    if (RunModalDialog(dlg) != QDialog::Accepted)
        return false;
    headerMode = dlg.HeaderMode();
    designFileName = dlg.DesignFileName();
    if (!designFileName.isEmpty())
        columns = dlg.DesignColumns();
    selectedNames = dlg.SelectedNames();
    return true;
}
