/*
 * Runs the LAS export as a wizard of four pages: output file and line ends, depth range and number
 * formats, curves to write, and well information. The constructor builds all the pages at once and
 * fills them from gLogSettings and the caller's items; after that one button drives OKBtnClick,
 * which steps forward and, on the last page, checks the fields, stores the settings and hands a
 * TLasExportOptions to ExportLas. Row r of the curve grid stands for m_items[r] throughout, and
 * m_acceptedOutput carries the file name the user has agreed to from the first page to the write.
 * A refused field brings its page back to the front, and the dialog closes as accepted only once
 * ExportLas has succeeded.
 */
#include "dataeditor/LasExportFrm.h"
#include "foundation/ui/DialogHelp.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "dataeditor/ui/WizardParts.h"
#include "dataeditor/ui/ModalRun.h"
#include "dataeditor/ui/NumberFieldCheck.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "platform/UserLocale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Column numbers of CurveGrd. Their order has to match the header labels set in the constructor,
// and their number the 6 columns the table is created with.
enum { cgSelect = 0, cgName, cgUnits, cgApi, cgDescription, cgWidth };

// Mnemonic and description of the rows the well table starts with. The DATA column between them
// starts empty for the user to fill in.
const char* const kWellRows[][2] = {
    {"COMP", "COMPANY NAME"}, {"WELL", "WELL NAME"},       {"FLD", "FIELD NAME"},      {"LOC", "LOCATION / LEASE"},
    {"CNTY", "COUNTY"},       {"STAT", "STATE NAME"},      {"CTRY", "COUNTRY NAME"},   {"SRVC", "SERVICE COMPANY"},
    {"DATE", "DATE"},         {"UWI", "UNIQUE WELL ID"},   {"API", "API SERIAL NUMBER"},
};

} // namespace

TLASExportFrm::TLASExportFrm(const QString& startText, const QString& stopText, std::vector<TDataRec>& items,
                             std::function<QStringList(int, int)> columnTexts, QWidget* parent)
    : QDialog(parent), m_items(items), m_columnTexts(std::move(columnTexts))
{
    setWindowTitle(QStringLiteral("LAS Export"));
    SetDialogHelp(this, nullptr, HelpTopic(7043));
    auto* root = new QVBoxLayout(this);
    // A page's index is the order in which it is added below: 0 file, 1 depths and formats, 2
    // curves, 3 well information. ShowPage and OKBtnClick use these numbers directly, so moving or
    // inserting a page means changing them too.
    m_pages = new QStackedWidget;
    root->addWidget(m_pages, 1);

    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>1. Enter an output file and format</b>")));
        auto* h = new QHBoxLayout;
        LASNameEd = new QLineEdit;
        LASNameEd->setAccessibleName(QStringLiteral("Output File"));
        auto* browse = new QPushButton(QStringLiteral("..."));
        h->addWidget(LASNameEd);
        h->addWidget(browse);
        v->addLayout(h);
        connect(browse, &QPushButton::clicked, this, [this] {
            // The name checked is the one written, with its suffix; a refused
            // name leaves the field as it was.
            const QString f = AskSaveFileName(this, QStringLiteral("LAS Export"), OutputFileName(),
                                              QStringLiteral("LAS Files (*.las);;All Files (*.*)"), false);
            if (f.isEmpty())
                return;
            const QString name = TypedFileName(f, QString(), QStringLiteral(".Las"));
            if (!SaveTargetAccepted(name))
                return;
            // Remembered so that OutputFileAccepted does not ask about the same name again on Next
            // or OK. Editing the field afterwards makes the two names differ, and the question
            // comes back.
            m_acceptedOutput = name;
            LASNameEd->setText(name);
            // Puts the end of the text in view, so that a long path shows its file name rather
            // than its first folders.
            LASNameEd->setCursorPosition(int(name.size()));
        });
        // The tooltip follows the text and shows a name that is longer than the field.
        connect(LASNameEd, &QLineEdit::textChanged, this, [this](const QString& t) { LASNameEd->setToolTip(t); });
        AsciiRb = new QRadioButton(QStringLiteral("ASCII (CR + LF)"));
        UnixRb = new QRadioButton(QStringLiteral("Unix + Mac (LF)"));
        v->addWidget(AsciiRb);
        v->addWidget(UnixRb);
        v->addStretch();
        m_pages->addWidget(page);
    }
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>2. Enter depth units</b>")));
        auto* units = new QHBoxLayout;
        FeetRb = new QRadioButton(QStringLiteral("&Feet (FT)"));
        MetersRb = new QRadioButton(QStringLiteral("&Meters (M)"));
        OtherUnitsRb = new QRadioButton(QStringLiteral("Other Units"));
        OtherUnitsEd = new QLineEdit;
        for (QWidget* w : {static_cast<QWidget*>(FeetRb), static_cast<QWidget*>(MetersRb),
                           static_cast<QWidget*>(OtherUnitsRb), static_cast<QWidget*>(OtherUnitsEd)})
            units->addWidget(w);
        v->addLayout(units);
        auto* form = new QFormLayout;
        // The two depths come from the caller each time the dialog opens; the other fields of this
        // page are filled by LoadExportSettings.
        StartDepthEd = new QLineEdit(startText);
        TakeTypedNumbers(StartDepthEd);
        StopDepthEd = new QLineEdit(stopText);
        TakeTypedNumbers(StopDepthEd);
        StepDepthEd = new QLineEdit;
        TakeTypedNumbers(StepDepthEd);
        NullEd = new QLineEdit;
        TakeTypedNumbers(NullEd);
        DepthDecEd = new TIntSpinBox;
        DepthDecEd->setRange(0, 9);
        DataDecEd = new TIntSpinBox;
        DataDecEd->setRange(0, 9);
        PositiveDepthCB = new QCheckBox(QStringLiteral("Positive Depth"));
        FixedColumnWidthCb = new QCheckBox(QStringLiteral("Use Fixed Column Widths"));
        DefColWidthEd = new TIntSpinBox;
        // The lower limit of 1 keeps a width of 0 from being entered; LoadExportSettings raises a
        // stored 0 to the same limit.
        DefColWidthEd->setRange(1, 999999);
        form->addRow(QStringLiteral("Starting Depth"), StartDepthEd);
        form->addRow(QStringLiteral("Ending Depth"), StopDepthEd);
        form->addRow(QStringLiteral("Step (Interval) "), StepDepthEd);
        form->addRow(QStringLiteral("Null Value"), NullEd);
        form->addRow(QStringLiteral("Depth Decimals"), DepthDecEd);
        form->addRow(QStringLiteral("Data Decimals"), DataDecEd);
        form->addRow(PositiveDepthCB);
        form->addRow(FixedColumnWidthCb);
        form->addRow(QStringLiteral("Depth + Default Column Width"), DefColWidthEd);
        v->addLayout(form);
        // The group box is also the parent of the two method buttons. Qt makes radio buttons
        // exclusive among those with one parent, so placed directly on the page they would join
        // the unit buttons, and choosing a method would clear the units.
        auto* method = new QGroupBox(QStringLiteral("Resampling Method"));
        auto* mh = new QHBoxLayout(method);
        ClosestRb = new QRadioButton(QStringLiteral("Closest Point"));
        WeiftedRb = new QRadioButton(QStringLiteral("Weighted Average"));
        mh->addWidget(ClosestRb);
        mh->addWidget(WeiftedRb);
        v->addWidget(method);
        m_pages->addWidget(page);
        // One change of units toggles two buttons, so the handler runs twice. It only reads the
        // present state and sets the field's enabling from it, so repeated calls do no harm.
        for (QRadioButton* rb : {FeetRb, MetersRb, OtherUnitsRb})
            connect(rb, &QRadioButton::toggled, this, [this] { DepthUnitsClick(); });
        connect(OtherUnitsEd, &QLineEdit::textChanged, this, [this] { DepthUnitsClick(); });
        connect(FixedColumnWidthCb, &QCheckBox::toggled, DefColWidthEd, &QWidget::setEnabled);
    }
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>3. Select the data to export</b>")));
        // One row per item, in the order of m_items. OKBtnClick copies the rows back by index, so
        // sorting or removing rows here would give a curve the name and width of another.
        CurveGrd = new QTableWidget(int(m_items.size()), 6);
        CurveGrd->setHorizontalHeaderLabels({QStringLiteral("Select"), QStringLiteral("Name"), QStringLiteral("Units"),
                                             QStringLiteral("API"), QStringLiteral("Description"),
                                             QStringLiteral("Fixed Column Width")});
        CurveGrd->horizontalHeader()->setStretchLastSection(true);
        CurveGrd->verticalHeader()->setDefaultSectionSize(20);
        for (int r = 0; r < int(m_items.size()); ++r) {
            // Each row gets its check cell here. The select buttons and OKBtnClick use item(r,
            // cgSelect) without testing it for null, so a row added later needs one as well.
            CurveGrd->setItem(r, cgSelect, NewCheckCell(m_items[size_t(r)].Selected));
            SetTableCellText(CurveGrd, r, cgName, m_items[size_t(r)].ColumnName);
        }
        v->addWidget(CurveGrd, 1);
        auto* h = new QHBoxLayout;
        auto* all = new QPushButton(QStringLiteral("&Select All"));
        auto* none = new QPushButton(QStringLiteral("&Unselect All"));
        h->addWidget(all);
        h->addWidget(none);
        h->addStretch();
        v->addLayout(h);
        auto setAll = [this](bool on) {
            for (int r = 0; r < CurveGrd->rowCount(); ++r)
                CurveGrd->item(r, cgSelect)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        };
        // The lambda takes a copy of setAll, which is local to this block and gone by the time the
        // button is clicked.
        connect(all, &QPushButton::clicked, this, [setAll] { setAll(true); });
        connect(none, &QPushButton::clicked, this, [setAll] { setAll(false); });
        m_pages->addWidget(page);
    }
    {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(QStringLiteral("<b>4. Fill in the Well Information</b>")));
        WellInfoGrd = new QTableWidget(100, 3);
        WellInfoGrd->setHorizontalHeaderLabels(
            {QStringLiteral("LAS MNEM"), QStringLiteral("DATA"), QStringLiteral("DESCRIPTION")});
        WellInfoGrd->horizontalHeader()->setStretchLastSection(true);
        WellInfoGrd->verticalHeader()->setDefaultSectionSize(20);
        for (int r = 0; r < int(std::size(kWellRows)); ++r) {
            SetTableCellText(WellInfoGrd, r, 0, QString::fromLatin1(kWellRows[r][0]));
            SetTableCellText(WellInfoGrd, r, 2, QString::fromLatin1(kWellRows[r][1]));
        }
        v->addWidget(WellInfoGrd, 1);
        auto* h = new QHBoxLayout;
        auto* open = new QPushButton(QStringLiteral("&Open"));
        auto* save = new QPushButton(QStringLiteral("&Save"));
        h->addWidget(open);
        h->addWidget(save);
        h->addStretch();
        v->addLayout(h);
        const QString filter = QStringLiteral("LAS Mnemonic File (*.csv);;All Files (*)");
        connect(save, &QPushButton::clicked, this, [this, filter] {
            QString f = AskSaveFileName(this, QStringLiteral("Save"), DocumentFolder, filter, false);
            if (f.isEmpty())
                return;
            // The suffix is added before the check, so that the name asked about is the one
            // written: "wells" becomes "wells.csv", while "wells.txt" stays as it is.
            if (QFileInfo(f).suffix().isEmpty())
                f += QStringLiteral(".csv");
            if (!SaveTargetAccepted(f))
                return;
            QString error;
            if (!SaveMnemonicFile(f, wellRows(), &error))
                ShowWarningBox(error);
        });
        connect(open, &QPushButton::clicked, this, [this, filter] {
            const QString f = AskOpenFileName(this, QStringLiteral("Open"), DocumentFolder, filter);
            if (f.isEmpty() || !OpenSourceAccepted(f))
                return;
            QList<QStringList> rows;
            QString error;
            // The file is read into a local list first, so a failed load leaves the table as the
            // user had it.
            if (!LoadMnemonicFile(f, rows, &error)) {
                ShowWarningBox(error);
                return;
            }
            // The table grows in tens and does not shrink: a file of 123 rows takes it from 100 to
            // 130.
            while (WellInfoGrd->rowCount() < rows.size())
                WellInfoGrd->setRowCount(WellInfoGrd->rowCount() + 10);
            // Goes over all rows of the table, not just those of the file, so that text left from
            // before is cleared below the last loaded row. value(c) gives an empty text for a line
            // with fewer than three fields, where an index would be out of range.
            for (int r = 0; r < WellInfoGrd->rowCount(); ++r)
                for (int c = 0; c < 3; ++c)
                    SetTableCellText(WellInfoGrd, r, c, r < rows.size() ? rows[r].value(c) : QString());
        });
        m_pages->addWidget(page);
    }

    AddWizardButtons(this, root, m_back, m_next);
    connect(m_back, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage() - 1); });
    // The same button is Next on the first three pages and OK on the last; OKBtnClick tells them
    // apart by the current page. Back goes straight to ShowPage and checks nothing.
    connect(m_next, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    resize(720, 480);
    // Has to come after all pages are built, since it sets widgets on the first two of them.
    // ShowPage in turn needs both wizard buttons.
    LoadExportSettings();
    ShowPage(0);
}

// Fills the first two pages from gLogSettings, bringing stored values into the range of their
// fields. StoreExportSettings is its counterpart and runs on OK.
void TLASExportFrm::LoadExportSettings()
{
    (gLogSettings.CompileUnitInchs ? FeetRb : MetersRb)->setChecked(true);
    (gLogSettings.LasASCIIFormat ? AsciiRb : UnixRb)->setChecked(true);
    (gLogSettings.LasClosestPoint ? ClosestRb : WeiftedRb)->setChecked(true);
    StepDepthEd->setText(plat::UserLocale::current().format(gLogSettings.LasStep));
    FixedColumnWidthCb->setChecked(gLogSettings.LasFixedColumnWidth);
    // Takes the size of the stored width and at least 1: -8 gives 8, and 0 gives 1.
    DefColWidthEd->setValue(std::max(1, std::abs(gLogSettings.LasColumnWidth)));
    // Set here as well because toggled is not emitted when setChecked leaves the box as it was: a
    // box that starts unchecked and is set to unchecked would leave the width field enabled.
    DefColWidthEd->setEnabled(FixedColumnWidthCb->isChecked());
    // An empty setting is replaced, since OKBtnClick refuses an empty Null Value. The text is the
    // default of TLasExportOptions too.
    NullEd->setText(gLogSettings.LasNullExport.isEmpty() ? QStringLiteral("-999.25") : gLogSettings.LasNullExport);
    // A stored value outside the range goes to the nearer end, so 12 becomes 9 and -1 becomes 0.
    DepthDecEd->setValue(std::clamp(gLogSettings.LasDepthDecimals, 0, 9));
    DataDecEd->setValue(std::clamp(gLogSettings.LasDecimals, 0, 9));
    PositiveDepthCB->setChecked(gLogSettings.CompilePositiveDepth);
    DepthUnitsClick();
}

// Called by OKBtnClick once all checks have passed and before the file is written, so the choices
// are kept even when the export then fails. The starting and ending depths are not stored, as they
// belong to the data being exported.
void TLASExportFrm::StoreExportSettings()
{
    gLogSettings.CompileUnitInchs = FeetRb->isChecked();
    gLogSettings.LasASCIIFormat = AsciiRb->isChecked();
    gLogSettings.LasClosestPoint = ClosestRb->isChecked();
    gLogSettings.LasColumnWidth = DefColWidthEd->value();
    gLogSettings.LasFixedColumnWidth = FixedColumnWidthCb->isChecked();
    gLogSettings.LasNullExport = NullEd->text();
    gLogSettings.LasDepthDecimals = DepthDecEd->value();
    gLogSettings.LasDecimals = DataDecEd->value();
    // The step is parsed into a local first, so an unreadable text leaves the stored step alone.
    double step = 0;
    if (TryTextToFloat(StepDepthEd->text(), step))
        gLogSettings.LasStep = step;
}

// The units text for the depth column. Other units are returned just as typed; OKBtnClick has
// refused an empty text before this is called.
QString TLASExportFrm::depthUnits() const
{
    return FeetRb->isChecked() ? QStringLiteral("FT") : MetersRb->isChecked() ? QStringLiteral("M") : OtherUnitsEd->text();
}

void TLASExportFrm::DepthUnitsClick()
{
    // The depth curve takes its units from these buttons; the curve grid's
    // rows are the exported columns, each with units of its own.
    OtherUnitsEd->setEnabled(OtherUnitsRb->isChecked());
}

// Returns each table row, blank ones included, as mnemonic, data and description. Both the Save
// button and the export use it, and the LAS writer leaves out rows without a mnemonic.
QList<QStringList> TLASExportFrm::wellRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < WellInfoGrd->rowCount(); ++r)
        rows << QStringList{TableCellText(WellInfoGrd, r, 0), TableCellText(WellInfoGrd, r, 1), TableCellText(WellInfoGrd, r, 2)};
    return rows;
}

int TLASExportFrm::CurrentPage() const { return m_pages->currentIndex(); }

void TLASExportFrm::ShowPage(int index)
{
    // The clamp makes a step past either end stay on the first or last page, so callers may pass
    // the current page plus or minus one.
    m_pages->setCurrentIndex(std::clamp(index, 0, 3));
    m_back->setEnabled(CurrentPage() > 0);
    m_next->setText(CurrentPage() == 3 ? QStringLiteral("OK") : QStringLiteral("&Next"));
}

// The one place where the typed text becomes a full file name. The browse dialog starts from it
// and OutputFileAccepted checks it, so both work on the same name.
QString TLASExportFrm::OutputFileName() const
{
    return TypedFileName(LASNameEd->text(), DocumentFolder, QStringLiteral(".Las"));
}

bool TLASExportFrm::OutputFileAccepted()
{
    // A typed name is checked as a name chosen with "..." is: a folder, a
    // device, a pipe or a file that may not be written is refused by name,
    // and a file there (the data file open in the editor too) is replaced
    // only after Yes. Each name is asked about once.
    const QString name = OutputFileName();
    // Only the last accepted name is held. Going back and forth with one name asks nothing more,
    // but accepting a second name and then returning to the first asks about the first again.
    if (name == m_acceptedOutput)
        return true;
    // On a refusal m_acceptedOutput keeps its old value, which no longer equals the field's name,
    // so the next attempt is checked again.
    if (!SaveTargetAccepted(name)) {
        ShowPage(0);
        LASNameEd->setFocus();
        LASNameEd->selectAll();
        return false;
    }
    m_acceptedOutput = name;
    return true;
}

// Next on the first three pages, OK on the last. The checks run from the cheapest to the one that
// may ask a question, and nothing is stored or changed in m_items until all of them have passed.
void TLASExportFrm::OKBtnClick()
{
    // A typed name is checked on leaving the first page, before the user fills in the rest. An
    // empty one is let through here and refused at OK.
    if (CurrentPage() == 0 && !LASNameEd->text().trimmed().isEmpty() && !OutputFileAccepted())
        return;
    if (CurrentPage() < 3) {
        ShowPage(CurrentPage() + 1);
        return;
    }
    // Every number field is read by the one rule before anything is
    // written: an empty or unreadable one is refused by name (an empty Step
    // is no step, and a Null Value the LAS reader cannot read makes a file
    // nobody can open).
    QLineEdit* field = nullptr;
    const QString unread = FirstUnreadableNumberField({{StartDepthEd, QStringLiteral("Starting Depth")},
                                                       {StopDepthEd, QStringLiteral("Ending Depth")},
                                                       {StepDepthEd, QStringLiteral("Step (Interval)")},
                                                       {NullEd, QStringLiteral("Null Value")}},
                                                      &field);
    if (!unread.isEmpty()) {
        // All four fields are on this page, so it has to be shown before one of them is pointed
        // out.
        ShowPage(1);
        RefuseField(unread, field);
        return;
    }
    double start = 0, stop = 0, step = 0;
    // The results are not tested because the check above has already refused unreadable texts.
    TryTextToFloat(StartDepthEd->text(), start);
    TryTextToFloat(StopDepthEd->text(), stop);
    TryTextToFloat(StepDepthEd->text(), step);
    if (LASNameEd->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Enter a name for your LAS file."));
        ShowPage(0);
        return;
    }
    if (OtherUnitsRb->isChecked() && OtherUnitsEd->text().isEmpty()) {
        ShowWarning(QStringLiteral("Enter your depth units."));
        ShowPage(1);
        return;
    }
    // Written as "not greater" so that NaN is refused too: a comparison with NaN is false, and the
    // negation turns that into a refusal. The step is judged by its size, so -0.5 passes here.
    if (!(std::fabs(start - stop) > 1e-7) || !(std::fabs(step) > 1e-7)) {
        ShowWarning(QStringLiteral("Enter a valid starting and stopping depth and step interval."));
        ShowPage(1);
        StartDepthEd->setFocus();
        return;
    }
    // The file writes every depth on one side of 0 (below it, or above it
    // with Positive Depth): across 0 a depth and its mirror would both be
    // written as one depth, and the rows would run back up.
    if ((start > 0 && stop < 0) || (start < 0 && stop > 0)) {
        // A depth of exactly 0 counts as being on either side: 0 to 500 passes the test, while -20
        // to 500 ends up here.
        const plat::UserLocale& loc = plat::UserLocale::current();
        ShowPage(1);
        RefuseField(QStringLiteral("The Starting Depth (%1) and the Ending Depth (%2) lie on both sides of 0, and the "
                                   "file writes every depth %3, so its rows would repeat depths. Type a Starting and "
                                   "an Ending Depth on one side of 0.")
                        .arg(loc.format(start), loc.format(stop),
                             PositiveDepthCB->isChecked() ? QStringLiteral("above 0") : QStringLiteral("below 0")),
                    StartDepthEd);
        return;
    }
    // A curve's Fixed Column Width is empty (the default width) or a whole
    // number of characters; any other text is refused by name, never
    // dropped for the default.
    for (int r = 0; r < CurveGrd->rowCount(); ++r) {
        const QString typed = TableCellText(CurveGrd, r, cgWidth).trimmed();
        int width = 0;
        // Empty and "12" pass; "0", "-3" and "abc" are refused. Rows that are not selected are
        // checked as well, and so are widths typed while fixed widths are switched off.
        if (typed.isEmpty() || (TryTextToInt(typed, width) && width > 0))
            continue;
        ShowPage(2);
        CurveGrd->setCurrentCell(r, cgWidth);
        ShowWarning(QStringLiteral("The Fixed Column Width of %1 (row %2) is \"%3\". Type a whole number of characters "
                                   "greater than 0, or leave it empty for the default width.")
                        .arg(TableCellText(CurveGrd, r, cgName))
                        .arg(r + 1)
                        .arg(typed));
        CurveGrd->setFocus();
        return;
    }
    // Usually returns at once, as the name was accepted on the first page. It guarantees that
    // m_acceptedOutput is the name now in the field, which is what the export below writes to.
    if (!OutputFileAccepted())
        return;
    StoreExportSettings();

    for (int r = 0; r < CurveGrd->rowCount() && size_t(r) < m_items.size(); ++r) {
        TDataRec& item = m_items[size_t(r)];
        item.Selected = CurveGrd->item(r, cgSelect)->checkState() == Qt::Checked;
        // Emptied first because the dialog stays open after a failed export: a second OK would
        // otherwise add the same change lines again.
        item.CurveLineChanges.clear();
        // Built from the texts in the grid, so a name edited there goes into the file while the
        // item's ColumnName stays as it was.
        item.CurveLine = TLASExport::FormatHeaderLine(TableCellText(CurveGrd, r, cgName), TableCellText(CurveGrd, r, cgUnits),
                                                      TableCellText(CurveGrd, r, cgApi), TableCellText(CurveGrd, r, cgDescription),
                                                      &item.CurveLineChanges);
        int width = 0;
        const bool ok = TryTextToInt(TableCellText(CurveGrd, r, cgWidth), width);
        // -1 marks a curve without a width of its own, which is what an empty cell gives; "12"
        // gives 12.
        item.ColumnWidth = ok && width > 0 ? width : -1;
    }
    TLasExportOptions o;
    o.fileName = m_acceptedOutput;
    o.depthUnits = depthUnits();
    o.start = start;
    o.stop = stop;
    o.step = step;
    // Handed over as typed and not as a number, so that the digits the user chose are kept.
    o.nullText = NullEd->text();
    o.depthDecimals = DepthDecEd->value();
    o.valueDecimals = DataDecEd->value();
    o.positiveDepth = PositiveDepthCB->isChecked();
    o.crlf = AsciiRb->isChecked();
    o.closest = ClosestRb->isChecked();
    o.fixedWidths = FixedColumnWidthCb->isChecked();
    o.defaultWidth = DefColWidthEd->value();
    o.wellRows = wellRows();
    // ExportLas takes the items by value, so putting the depth first there leaves m_items in the
    // order of the grid rows, as another OK needs it. On failure it has shown its message, and the
    // dialog stays open with all entries for another try.
    if (ExportLas(o, m_items, m_columnTexts))
        accept();
}

// Runs the dialog modally and returns true only when a file was written; closing or cancelling it
// gives false.
bool RunLASExportDialog(QWidget* owner, const QString& documentFolder, const QString& startText,
                        const QString& stopText, std::vector<TDataRec>& items,
                        std::function<QStringList(int page, int column)> columnTexts)
{
    TLASExportFrm dlg(startText, stopText, items, std::move(columnTexts), owner);
    // Set after construction, which works because the constructor itself does not read it: the
    // button handlers and OutputFileName do so once the dialog is running. Code added to the
    // constructor would still find it unset.
    dlg.DocumentFolder = documentFolder;
    return RunModalDialog(dlg) == QDialog::Accepted;
}
