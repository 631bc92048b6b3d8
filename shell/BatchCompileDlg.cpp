#include "shell/BatchCompileDlg.h"
#include "foundation/ui/ChosenFileField.h"

#include "platform/FileRead.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/ProgramEnd.h"

#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "foundation/HelpPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

constexpr int kHelpContext = HelpTopic(46);
const QString kBatchFilter = QStringLiteral("Corvane Batch File (*.btc);;All Files (*)");
const QStringList kHeadings = {QStringLiteral("Data File"), QStringLiteral("Cordraft File"), QStringLiteral("Top"),
                               QStringLiteral("Bottom"), QStringLiteral("Scale"), QStringLiteral("Continuous"),
                               QStringLiteral("Report"), QStringLiteral("Page"), QStringLiteral("Print"),
                               QStringLiteral("+/-"), QStringLiteral("Log Qnt Name")};

QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

bool askYesNo(const QString& text)
{
    return plat::Ask(plat::MessageKind::Confirmation, QString(), text, plat::ansYes | plat::ansNo, plat::ansNo)
           == plat::ansYes;
}

// The hint is the whole name; data and design names are navy when the file
// exists, red when it does not.
void fileEdChange(QLineEdit* edit, bool colour)
{
    edit->setToolTip(edit->text());
    if (!colour)
        return;
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, QFileInfo(edit->text()).isFile() ? QColor(0, 0, 128) : QColor(255, 0, 0));
    edit->setPalette(p);
}

} // namespace

std::function<bool(TBatchFrm&)>& BatchFrmRunner()
{
    static std::function<bool(TBatchFrm&)> runner;
    return runner;
}

// ---- the row editor --------------------------------------------------------------------

TBatEditFrm::TBatEditFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Batch Editor"));
    auto* grid = new QGridLayout(this);
    auto number = [this](int decimals) {
        auto* e = new TJvValidateEdit(this);
        e->SetLoading(true);
        e->SetDisplayFormat(dfFloat);
        e->SetDecimalPlaces(decimals);
        e->SetLoading(false);
        return e;
    };
    // File names come only from the file dialogs, and the fields look so.
    auto fileEdit = [this](const QString& title, const QString& filter, const QString& suffix, bool save,
                           bool colour) {
        auto* edit = new QLineEdit(this);
        MakeChosenFileField(edit);
        auto* browse = new QToolButton(this);
        browse->setText(QStringLiteral("..."));
        connect(edit, &QLineEdit::textChanged, this, [edit, colour] { fileEdChange(edit, colour); });
        connect(browse, &QToolButton::clicked, this, [this, edit, title, filter, suffix, save] {
            const auto withSuffix = [suffix](QFileDialog& dlg) { dlg.setDefaultSuffix(suffix); };
            const QString f = save ? AskSaveFileName(this, title, edit->text(), filter, true, withSuffix)
                                   : AskOpenFileName(this, title, edit->text(), filter, withSuffix);
            if (f.isEmpty())
                return;
            if (edit == DataEd) {
                DataFileChosen(f);
            } else {
                // A design that cannot be read is refused by name when it is
                // chosen, not when the batch runs.
                QFile file(f);
                if (QString why; !save && !plat::OpenRegularFile(file, &why)) {
                    ShowWarningBox(why);
                    return;
                }
                edit->setText(f);
            }
            edit->setCursorPosition(int(edit->text().size()));
        });
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(browse);
        return std::pair{edit, row};
    };
    auto [data, dataRow] = fileEdit(QStringLiteral("Select"), QStringLiteral("Data (*.dat);;All Files (*)"),
                                    QStringLiteral("dat"), false, true);
    DataEd = data;
    auto [ldfx, ldfxRow] = fileEdit(QStringLiteral("Select"),
                                    QStringLiteral("Design Format Files (*.ldfx);;Older Design Format Files (*.ldf)"),
                                    QStringLiteral("ldfx"), false, true);
    LdfxEd = ldfx;
    auto [qnt, qntRow] = fileEdit(QStringLiteral("Save"), QStringLiteral("Corvane (*.qnt);;All Files (*)"),
                                  QStringLiteral("qnt"), true, false);
    QntEd = qnt;
    TopDepthRE = number(9);
    BottomDepthRe = number(9);
    ScaleRE = number(9);
    // The scale's bounds, the ones the settings reader and the SCALE key take.
    ScaleRE->SetHasMinValue(true);
    ScaleRE->SetHasMaxValue(true);
    ScaleRE->SetMinValue(kMinScale);
    ScaleRE->SetMaxValue(kMaxScale);
    ContinuousCb = new QCheckBox(QStringLiteral("&Continuous"), this);
    ReportCb = new QCheckBox(QStringLiteral("&Report"), this);
    auto combo = [this](const QStringList& items) {
        auto* c = new QComboBox(this);
        c->addItems(items);
        return c;
    };
    const QStringList headers = {QStringLiteral("No Header"), QStringLiteral("Header 1"), QStringLiteral("Header 2")};
    const QStringList footers = {QStringLiteral("No Footer"), QStringLiteral("Footer 1"), QStringLiteral("Footer 2")};
    HdrP1Cmb = combo(headers);
    FtrP1Cmb = combo(footers);
    HdrP2Cmb = combo(headers);
    FtrP2Cmb = combo(footers);
    HdrLastCmb = combo(headers);
    FtrLastCMb = combo(footers);
    StartPageEd = new TIntSpinBox(this);
    StartPageEd->setRange(INT_MIN, INT_MAX);
    StartPageEd->setValue(1);
    StartPageEd->setToolTip(QStringLiteral("Used by static text page macros for page numbering."));
    PrintCb = new QCheckBox(QStringLiteral("Print"), this);
    PrintCb->setToolTip(QStringLiteral("Print the compiled log."));
    OutputCb = new QCheckBox(QStringLiteral("Save as QNT file"), this);
    OutputCb->setToolTip(QStringLiteral("Save compiled file as a.QNT file for later viewing."));
    PosDepthCb = new QCheckBox(QStringLiteral("&Positive Depth"), this);
    connect(OutputCb, &QCheckBox::toggled, QntEd, &QWidget::setEnabled);

    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Data File"), this), r, 0);
    grid->addLayout(dataRow, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Top Depth"), this), r, 0);
    grid->addWidget(TopDepthRE, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("Bottom Depth"), this), r, 2);
    grid->addWidget(BottomDepthRe, r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cordraft File"), this), r, 0);
    grid->addLayout(ldfxRow, r++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Scale"), this), r, 0);
    grid->addWidget(ScaleRE, r, 1);
    grid->addWidget(ContinuousCb, r, 2);
    grid->addWidget(ReportCb, r++, 3);
    auto pageGroup = [this](const QString& title, QComboBox* h, QComboBox* f) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(g);
        l->addWidget(h);
        l->addWidget(f);
        return g;
    };
    grid->addWidget(pageGroup(QStringLiteral("First Page"), HdrP1Cmb, FtrP1Cmb), r, 0, 1, 1);
    grid->addWidget(pageGroup(QStringLiteral("Middle Pages"), HdrP2Cmb, FtrP2Cmb), r, 1, 1, 1);
    grid->addWidget(pageGroup(QStringLiteral("Last Page"), HdrLastCmb, FtrLastCMb), r++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Starting Page Number"), this), r, 0);
    grid->addWidget(StartPageEd, r, 1);
    grid->addWidget(PrintCb, r, 2);
    grid->addWidget(PosDepthCb, r++, 3);
    grid->addWidget(OutputCb, r, 0);
    grid->addLayout(qntRow, r++, 1, 1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    grid->addWidget(buttons, r, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKBtnClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpContext(kHelpContext); });
}

void TBatEditFrm::LoadFromBatch(const TBatchObj& row)
{
    DataEd->setText(row.dataFile);
    TopDepthRE->SetValue(row.top);
    BottomDepthRe->SetValue(row.bottom);
    LdfxEd->setText(row.designFile);
    ScaleRE->SetValue(row.scale);
    ContinuousCb->setChecked(row.continuous);
    ReportCb->setChecked(row.report);
    HdrP1Cmb->setCurrentIndex(row.header1);
    FtrP1Cmb->setCurrentIndex(row.footer1);
    HdrP2Cmb->setCurrentIndex(row.header2);
    FtrP2Cmb->setCurrentIndex(row.footer2);
    HdrLastCmb->setCurrentIndex(row.headerLast);
    FtrLastCMb->setCurrentIndex(row.footerLast);
    StartPageEd->setValue(row.startPage);
    PrintCb->setChecked(row.print);
    OutputCb->setChecked(true);
    PosDepthCb->setChecked(row.positiveDepth);
    QntEd->setText(row.outputFile);
    QntEd->setEnabled(OutputCb->isChecked());
}

void TBatEditFrm::StoreToBatch(TBatchObj& row) const
{
    row.dataFile = DataEd->text();
    row.top = TopDepthRE->Value();
    row.bottom = BottomDepthRe->Value();
    row.designFile = LdfxEd->text();
    row.scale = ScaleRE->Value();
    row.continuous = ContinuousCb->isChecked();
    row.report = ReportCb->isChecked();
    auto choice = [](const QComboBox* c) { return std::uint8_t(std::max(0, c->currentIndex())); };
    row.header1 = choice(HdrP1Cmb);
    row.footer1 = choice(FtrP1Cmb);
    row.header2 = choice(HdrP2Cmb);
    row.footer2 = choice(FtrP2Cmb);
    row.headerLast = choice(HdrLastCmb);
    row.footerLast = choice(FtrLastCMb);
    row.startPage = StartPageEd->value();
    row.print = PrintCb->isChecked();
    row.outputFile = OutputCb->isChecked() ? QntEd->text() : QString();
    row.positiveDepth = PosDepthCb->isChecked();
}

void TBatEditFrm::DataFileChosen(const QString& file)
{
    // A data file that cannot be read is refused by name: the row keeps
    // the file it had.
    double top = 0, bottom = -100;
    if (!ReadSetupDepths(file, top, bottom))
        return;
    DataEd->setText(file);
    TopDepthRE->SetValue(top);
    BottomDepthRe->SetValue(bottom);
}

void TBatEditFrm::OKBtnClick()
{
    auto refuse = [](QLineEdit* edit) { SelectAllAndFocus(edit); };
    if (!ValueInBounds(ScaleRE->Value(), kMinScale, kMaxScale)) {
        QApplication::beep();
        refuse(ScaleRE);
        return;
    }
    if (!QFileInfo(DataEd->text()).isFile()) {
        ShowWarning(QStringLiteral("The data file [") + DataEd->text() + QStringLiteral("] doesn't exist."));
        refuse(DataEd);
        return;
    }
    if (!QFileInfo(LdfxEd->text()).isFile()) {
        ShowWarning(QStringLiteral("The format file [") + LdfxEd->text() + QStringLiteral("] doesn't exist."));
        refuse(LdfxEd);
        return;
    }
    const double top = TopDepthRE->Value();
    const double bottom = BottomDepthRe->Value();
    if (PosDepthCb->isChecked() ? !(top < bottom) : !(top > bottom)) {
        ShowWarning(QStringLiteral("The Top depth must be above the bottom depth."));
        refuse(TopDepthRE);
        return;
    }
    if (!PrintCb->isChecked() && !OutputCb->isChecked()) {
        ShowWarning(QStringLiteral("No output has been selected. Nothing will be printed or saved."));
        PrintCb->setFocus();
        return;
    }
    accept();
}

// ---- the batch dialog ------------------------------------------------------------------

TBatchFrm::TBatchFrm(TBatchList& list, QWidget* parent) : QDialog(parent), List(list)
{
    setWindowTitle(QStringLiteral("Batch Compile"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    auto add = [this, tools](const QString& caption, const QString& hint, void (TBatchFrm::*slot)()) {
        QAction* a = tools->addAction(caption);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
    };
    add(QStringLiteral("&Load"), QStringLiteral("Load a created batch file."), &TBatchFrm::LoadClick);
    add(QStringLiteral("&Save"), QStringLiteral("Save the current batch operations to a file."), &TBatchFrm::SaveClick);
    add(QStringLiteral("&Add"), QStringLiteral("Add a new batch action."), &TBatchFrm::AddClick);
    add(QStringLiteral("&Edit"), QStringLiteral("Edit the selected batch operation."), &TBatchFrm::EditClick);
    add(QStringLiteral("&Delete"), QStringLiteral("Delete the selected batch operation."), &TBatchFrm::DeleteClick);
    layout->addWidget(tools);

    BatchGrd = new QTableWidget(1, int(kHeadings.size()), this);
    BatchGrd->setHorizontalHeaderLabels(kHeadings);
    BatchGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    BatchGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    BatchGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BatchGrd->verticalHeader()->setSectionsMovable(true);
    const QFontMetrics fm(BatchGrd->horizontalHeader()->font());
    for (int c = 0; c < int(kHeadings.size()); ++c)
        BatchGrd->setColumnWidth(c, fm.horizontalAdvance(kHeadings[c]) + 10);
    BatchGrd->horizontalHeader()->setStretchLastSection(true);
    connect(BatchGrd->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { rowsMoved(from, to); });
    connect(BatchGrd, &QTableWidget::cellDoubleClicked, this, [this] { EditClick(); });
    layout->addWidget(BatchGrd);

    // Go at the right edge, Cancel left of Go, Help left of Cancel, 8
    // pixels apart, whatever order the desktop style gives dialog buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* go = new QPushButton(QStringLiteral("Go"), this);
    go->setObjectName(QStringLiteral("GoBtn"));
    go->setToolTip(QStringLiteral("Start running the batch operations."));
    go->setDefault(true);
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    buttons->addWidget(go);
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    layout->addLayout(buttons);

    Editor = new TBatEditFrm(this);
    refreshGrid();
    // An end without the user keeps the edited list as a recovery copy.
    programend::SetWorkKeeper(this, [this](bool, QStringList& kept) { return KeepForRecovery(kept); });
}

bool TBatchFrm::KeepForRecovery(QStringList& kept)
{
    if (!Modified)
        return true;
    QString error;
    const QString name = !FileName.isEmpty()    ? FileName
                         : m_recovered.Held() ? m_recovered.DocumentName()
                                              : QStringLiteral("Batch list");
    const QString copy = programend::RecoveryCopyName(name, QStringLiteral(".btc"), &error);
    if (copy.isEmpty()) {
        ShowWarning(error);
        return false;
    }
    try {
        WriteBatchListFile(copy, List);
    } catch (const std::exception& e) {
        ShowWarning(QString::fromStdString(e.what()) + QStringLiteral(" - Unable to create or write to the batch file."));
        return false;
    }
    kept << copy;
    m_recovered.KeptAgain(copy);
    return true;
}

bool TBatchFrm::TakeRecoveredList(const QString& copy)
{
    if (!LoadFile(copy))
        return false;
    // The list comes back as it was left: edited, and saved under a name
    // the user gives.
    FileName.clear();
    m_recovered.Take(copy);
    setWindowTitle(QStringLiteral("Batch Compile - ") + m_recovered.Title());
    Modified = true;
    return true;
}

QStringList TBatchFrm::RowTexts(int r) const
{
    QStringList out;
    for (int c = 0; c < BatchGrd->columnCount(); ++c) {
        const QTableWidgetItem* item = BatchGrd->item(r, c);
        out << (item ? item->text() : QString());
    }
    return out;
}

void TBatchFrm::ShowRow(int r)
{
    if (r < 0 || r >= int(List.size()))
        return;
    const TBatchObj& b = List[std::size_t(r)];
    const QStringList texts = {b.dataFile,
                               b.designFile,
                               plat::FloatToG15(b.top),
                               plat::FloatToG15(b.bottom),
                               plat::FloatToG15(b.scale),
                               trueFalse(b.continuous),
                               trueFalse(b.report),
                               QString::number(b.startPage),
                               trueFalse(b.print),
                               b.positiveDepth ? QStringLiteral("+") : QStringLiteral("-"),
                               b.outputFile};
    for (int c = 0; c < int(texts.size()); ++c)
        BatchGrd->setItem(r, c, new QTableWidgetItem(texts[c]));
}

void TBatchFrm::refreshGrid()
{
    BatchGrd->clearContents();
    BatchGrd->setRowCount(std::max(1, int(List.size())));
    for (int r = 0; r < int(List.size()); ++r)
        ShowRow(r);
}

// A dragged row moves in the list too, so every command keeps addressing the
// row the user sees.
void TBatchFrm::rowsMoved(int from, int to)
{
    QHeaderView* header = BatchGrd->verticalHeader();
    {
        const QSignalBlocker block(header);
        header->moveSection(to, from);
    }
    if (from < 0 || to < 0 || from >= int(List.size()) || to >= int(List.size()) || from == to)
        return;
    TBatchObj row = List[std::size_t(from)];
    List.erase(List.begin() + from);
    List.insert(List.begin() + to, row);
    Modified = true;
    refreshGrid();
    BatchGrd->selectRow(to);
}

bool TBatchFrm::runEditor()
{
    Editor->setResult(QDialog::Rejected);
    std::function<bool()> runner;
    if (RunEditor)
        runner = [this] { return RunEditor(*Editor); };
    return ExecDialog(*Editor, runner, nullptr);
}

void TBatchFrm::AddClick()
{
    TBatchObj row = NewBatchRow(gLogSettings);
    if (!EditorFilled) {
        const TLogEdRecord& s = gLogSettings;
        row.dataFile.clear();
        row.designFile = s.FilesFormat;
        row.startPage = 1;
        row.print = true;
        row.outputFile.clear();
        Editor->LoadFromBatch(row);
        EditorFilled = true;
    }
    if (!runEditor())
        return;
    Editor->StoreToBatch(row);
    List.push_back(row);
    const int r = int(List.size()) - 1;
    if (BatchGrd->rowCount() < int(List.size()))
        BatchGrd->setRowCount(int(List.size()));
    ShowRow(r);
    BatchGrd->selectRow(r);
    Modified = true;
}

void TBatchFrm::EditClick()
{
    if (List.empty()) {
        AddClick();
        return;
    }
    const int r = BatchGrd->currentRow();
    if (r < 0 || r >= int(List.size()))
        return;
    Editor->LoadFromBatch(List[std::size_t(r)]);
    EditorFilled = true;
    if (!runEditor())
        return;
    Editor->StoreToBatch(List[std::size_t(r)]);
    ShowRow(r);
    Modified = true;
}

void TBatchFrm::DeleteClick()
{
    if (List.empty()) {
        ShowWarning(QStringLiteral("Nothing to delete."));
        return;
    }
    if (plat::Ask(plat::MessageKind::Confirmation, QString(), QStringLiteral("Are you sure you want to delete the selected row?"),
                  plat::ansYes | plat::ansNo, plat::ansYes)
        == plat::ansNo)
        return;
    const int r = std::clamp(BatchGrd->currentRow(), 0, int(List.size()) - 1);
    Modified = true;
    List.erase(List.begin() + r);
    refreshGrid();
}

bool TBatchFrm::LoadFile(const QString& file)
{
    // A cancelled file dialog keeps the list and its name.
    if (file.isEmpty())
        return false;
    try {
        // The list changes only once the whole file has read as a list.
        Form = ReadBatchListFile(file, List, gLogSettings);
    } catch (const std::exception& e) {
        // The user's file is refused; the program goes on.
        ShowWarningBox(QString::fromStdString(e.what()) + QStringLiteral(" - Unable to open or read from the batch file."));
        return false;
    }
    refreshGrid();
    FileName = file;
    setWindowTitle(QStringLiteral("Batch Compile - ") + file);
    Modified = false;
    // Another list in place of a recovered one (saved, or discarded by the
    // user's answer before the load): its copy goes.
    m_recovered.Release();
    return true;
}

bool TBatchFrm::SaveFile(const QString& file)
{
    if (file.isEmpty())
        return false;
    try {
        WriteBatchListFile(file, List);
        Form = bfXml;
        FileName = file;
        Modified = false;
        setWindowTitle(QStringLiteral("Batch Compile - ") + file);
        // The list is safe under its name: a recovered list's copy goes.
        m_recovered.Release();
        return true;
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()) + QStringLiteral(" - Unable to create or write to the batch file."));
        return false;
    }
}

void TBatchFrm::LoadClick()
{
    // A load replaces the list: changes not saved are offered for saving
    // first, and Cancel keeps them.
    if (Modified && !ChangesSettledBeforeLoad(QStringLiteral("Do you want to save changes to the current batch settings "
                                                             "before another batch file is loaded?"),
                                              [this] {
                                                  SaveClick();
                                                  return !Modified;
                                              }))
        return;
    const QString file = ChooseLoadFile ? ChooseLoadFile() : AskOpenFileName(this, QString(), FileName, kBatchFilter);
    LoadFile(file);
}

void TBatchFrm::SaveClick()
{
    if (Form != bfXml
        && !askYesNo(QStringLiteral("This file is in an older format and if\r\nsaved will not be readable by older\r\n"
                                    "versions of Corvane.\r\n\r\nDo you want to continue?")))
        return;
    const QString current = FileName;
    // A recovered list starts with its own name, outside the recovery folder.
    const QString start =
        current.isEmpty() && m_recovered.Held() ? m_recovered.SaveProposal(gLogSettings.FilesLastFolder) : current;
    QString file = ChooseSaveFile ? ChooseSaveFile(start) : AskSaveFileName(this, QString(), start, kBatchFilter, false);
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".btc");
    // The name written: a file other than the list's own is replaced only
    // after a question, and a target that cannot take it is refused.
    if (file.isEmpty() || !SaveTargetAccepted(file, current))
        return;
    SaveFile(file);
}

void TBatchFrm::done(int result)
{
    if (Modified) {
        const plat::Answer a =
            plat::Ask(plat::MessageKind::Confirmation, QString(),
                      QStringLiteral("Do you want to save changes to the current batch settings?"),
                      plat::ansYes | plat::ansNo | plat::ansCancel, plat::ansNo);
        if (a == plat::ansYes) {
            SaveClick();
            return;
        }
        if (a == plat::ansCancel)
            return;
        // The user discards the changes: a recovered list's copy goes.
        m_recovered.Release();
    }
    QDialog::done(result);
}

bool ShowBatchDialog(TBatchList& list, const QString& recovered)
{
    try {
        TBatchFrm dlg(list, QApplication::activeWindow());
        if (!recovered.isEmpty() && !dlg.TakeRecoveredList(recovered))
            return false;
        std::function<bool()> runner;
        if (BatchFrmRunner())
            runner = [&dlg] { return BatchFrmRunner()(dlg); };
        return ExecDialog(dlg, runner, nullptr);
    } catch (const std::exception&) {
        ShowError(QStringLiteral("Unable to create or show the Batch dialog box."));
        return false;
    }
}
