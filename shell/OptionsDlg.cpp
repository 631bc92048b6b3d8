/*
 * Lets the user edit the program's settings in a tabbed dialog, or just the program file names in
 * a smaller one that uses the same file frame. Both copy the global settings into their controls
 * first, run through a common dialog helper, and copy the controls back only after a positive
 * result. The options dialog puts a validation step before acceptance, which checks numbers and
 * files and leads the user to the first field at fault. A replaceable runner function for each
 * dialog can take over from the user. Tab positions carry meaning throughout: help topics, error
 * jumps and hidden tabs all rely on them.
 */
#include "shell/OptionsDlg.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "designer/LogSettingsFra.h"
#include "foundation/Messages.h"
#include "foundation/RasterSymbols.h"
#include "foundation/RecordLibraryFile.h"
#include "compiler/KeyList.h"
#include "platform/FileRead.h"
#include "platform/TextCodec.h"
#include "foundation/Settings.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Responder.h"
#include "foundation/HelpPages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTabCount = 3;
// Indexed by tab position, so the order must match the addTab calls in the TOptionsFrm
// constructor. The last entry also serves the separate System Files dialog.
const int kTabHelp[kTabCount] = {HelpTopic(169), HelpTopic(248), HelpTopic(205)};

// A check box with its caption and hint (lines joined by line breaks).
QCheckBox* box(QWidget* parent, const QString& caption, const QStringList& hint = {})
{
    auto* b = new QCheckBox(caption, parent);
    if (!hint.isEmpty())
        b->setToolTip(hint.join(QLatin1Char('\n')));
    return b;
}

// Platform filter "Desc|mask|Desc|mask" as a Qt filter.
QString qtFilter(const QString& filter)
{
    // Descriptions and masks are taken in pairs, and a last piece without a partner is dropped. Qt
    // separates masks by spaces, not semicolons: "Images|*.a;*.b" becomes "Images (*.a *.b)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                   + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

} // namespace

std::function<bool(TOptionsFrm&)>& OptionsDialogRunner()
{
    // One function object for the whole program, handed out by reference so that a caller can
    // assign it. It starts empty, and ShowOptions tests for that before each run.
    static std::function<bool(TOptionsFrm&)> runner;
    return runner;
}

std::function<bool(QDialog&, TSysFilesFra&)>& SystemFilesDialogRunner()
{
    // Works like the runner above, but also receives the file frame, because a plain QDialog gives
    // no typed access to its fields.
    static std::function<bool(QDialog&, TSysFilesFra&)> runner;
    return runner;
}

// ---- program files ------------------------------------------------------------------

TSysFilesFra::TSysFilesFra(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // Builds one captioned row with a path field and a browse button and returns the field, so the
    // four members below differ only in caption and filter. The parents own the widgets; the
    // members are plain pointers to them.
    auto fileRow = [this, layout](const QString& caption, const QString& filter) {
        auto* group = new QGroupBox(caption, this);
        auto* row = new QHBoxLayout(group);
        auto* edit = new QLineEdit(group);
        auto* browse = new QToolButton(group);
        browse->setText(QStringLiteral("..."));
        row->addWidget(edit);
        row->addWidget(browse);
        layout->addWidget(group);
        connect(edit, &QLineEdit::textChanged, this, [edit] { FileEdChange(edit); });
        // Caption and filter are captured by value, because the click comes long after this helper
        // has returned.
        connect(browse, &QToolButton::clicked, this, [this, edit, filter, caption] {
            // The ampersand marks the shortcut letter in the group caption and would show up as a
            // character in the dialog title, so it is removed.
            const QString f = AskOpenFileName(this, QString(caption).remove(QLatin1Char('&')), edit->text(),
                                                           qtFilter(filter));
            if (f.isEmpty())
                return;
            // Changing the text emits textChanged, which refreshes the tooltip and the colour
            // through FileEdChange.
            edit->setText(f);
            // The caret goes to the end of the chosen name.
            edit->setCursorPosition(int(f.size()));
        });
        return edit;
    };
    KeywordEd = fileRow(QStringLiteral("&Keyword File"), QStringLiteral("Keyword Files (*.key)|*.key|All files (*.*)|*.*"));
    PatternEd = fileRow(QStringLiteral("&Pattern File"), QStringLiteral("Pattern Files (*.pat)|*.pat|All files (*.*)|*.*"));
    SymbolEd = fileRow(QStringLiteral("&Vector Symbol File"), QStringLiteral("Symbol File (*.sym)|*.sym|All files (*.*)|*.*"));
    RasterSymEd = fileRow(QStringLiteral("&Raster Symbol File"), QStringLiteral("Raster Symbol File (*.rsf)|*.rsf"));
}

void TSysFilesFra::FileEdChange(QLineEdit* edit)
{
    edit->setToolTip(edit->text());
    QPalette p = edit->palette();
    // Dark blue for an existing file, red for anything else, which includes an empty field and a
    // folder. This is a display only; refusing a name is left to ValidateOptions.
    p.setColor(QPalette::Text, QFileInfo(edit->text()).isFile() ? QColor(0, 0, 128) : QColor(255, 0, 0));
    edit->setPalette(p);
}

void TSysFilesFra::LoadFileNames()
{
    const TLogEdRecord& s = gLogSettings;
    KeywordEd->setText(s.FilesKeyWords);
    PatternEd->setText(s.FilesVectorPatterns);
    SymbolEd->setText(s.FilesVectorSymbols);
    RasterSymEd->setText(s.FilesRasterSymbols);
    // Setting a text that is already there emits no signal. An empty setting in a fresh field
    // would therefore keep the default colour without this explicit pass.
    for (QLineEdit* e : {KeywordEd, PatternEd, SymbolEd, RasterSymEd})
        FileEdChange(e);
}

void TSysFilesFra::SaveFileNames()
{
    TLogEdRecord& s = gLogSettings;
    s.FilesKeyWords = KeywordEd->text();
    s.FilesVectorPatterns = PatternEd->text();
    s.FilesVectorSymbols = SymbolEd->text();
    // The symbols are loaded again only when the name has changed, because the other three names
    // are merely stored while this one has a loaded list behind it. The setting is updated first,
    // since the load takes the name from there.
    if (RasterSymEd->text().compare(s.FilesRasterSymbols, Qt::CaseInsensitive) != 0) {
        s.FilesRasterSymbols = RasterSymEd->text();
        // The list may not have been created, in which case just the name is kept.
        if (gRasterSymbols)
            gRasterSymbols->LoadFromFile(s.FilesRasterSymbols);
    }
}

// ---- the options dialog ---------------------------------------------------------------

TOptionsFrm::TOptionsFrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Corvane Options"));
    auto* layout = new QVBoxLayout(this);
    OptionsPC = new QTabWidget(this);
    layout->addWidget(OptionsPC);

    // This tab must stay at position 0, with system settings at 1 and program files at 2.
    // ValidateOptions, ShowOptions and the help table address them by number.
    LogSettings = new TLogSettingsFra(OptionsPC);
    OptionsPC->addTab(LogSettings, QStringLiteral("&Log Settings"));

    auto* sys = new QWidget(OptionsPC);
    auto* grid = new QGridLayout(sys);
    TutorialCb = box(sys, QStringLiteral("Show &tutorial on program start."),
                     {QStringLiteral("Show the tutorial file whenever Corvane is started.")});
    PromptSaveCb = box(sys, QStringLiteral("&Prompt to save modified QNT files."),
                       {QStringLiteral("Prompt to save changes to a data or Log Design file"),
                        QStringLiteral("before closing or opening a file.")});
    PreviewCb = box(sys, QStringLiteral("&Create a Log Designer preview."),
                    {QStringLiteral("Cordraft creates a preview image in a JPEG format. "),
                     QStringLiteral("Uncheck this option to save disk space, speed up file"),
                     QStringLiteral("saves or to avoid the Windows resource error "),
                     QStringLiteral("('Parameter is Incorrect\")."),});
    ShowHintsCb = box(sys, QStringLiteral("Show &Hints"), {QStringLiteral("Show hints for items under the cursor.")});
    TabDragCB = box(sys, QStringLiteral("&Allow data tabs to be dragged."),
                    {QStringLiteral("User can change the order of data tabs by dragging.")});
    LDFPreviewCb = box(sys, QStringLiteral("&Show Cordraft Preview"),
                       {QStringLiteral("Creates a preview that can be shown before opening an LDF.")});
    AutoDataTemplateCb = box(sys, QStringLiteral("&Data Auto-Template"),
                             {QStringLiteral("Automatically create a data template on start up.")});
    CheckUpdatesCb = box(sys, QStringLiteral("C&heck for Updates"),
                         {QStringLiteral("Check for a new "), QStringLiteral("version on startup.")});
    AllowUndoCb = box(sys, QStringLiteral("Allow Cordraft Undo"));
    // The number of undo levels is limited to 1 through 50. Switching undo off is the job of the
    // check box, so zero is not needed here.
    UndoCountEd = new TIntSpinBox(sys);
    UndoCountEd->setRange(1, 50);
    UndoCountEd->setValue(10);
    UndoCountEd->setToolTip(QStringLiteral("The number of undo levels."));
    ResetCellPosCb = box(sys, QStringLiteral("Reset Editor Grid Position"),
                         {QStringLiteral("Resets the LogEditors selected cell when a tab page is selected.")});
    SwapDepthCb = box(sys, QStringLiteral("Accept &reversed lithology depth intervals."),
                      {QStringLiteral("Allow depth intervals to be entered form"),
                       QStringLiteral("bottom to top. This is helpful when entering"), QStringLiteral("stratigraphic sections.")});
    DBPosDepthCb = box(sys, QStringLiteral("Open TerravexBoreholes with Positive Depth"),
                       {QStringLiteral("Open Terravex DB data with positive depth.")});
    auto* textGroup = new QGroupBox(QStringLiteral("Text Description Options"), sys);
    auto* textLayout = new QVBoxLayout(textGroup);
    BreakCb = box(textGroup, QStringLiteral("&Break descriptions on space."),
                  {QStringLiteral("Break text and description only between words."),
                   QStringLiteral("Can be used with foreign languages to break"), QStringLiteral("text in the middle of words.")});
    textLayout->addWidget(BreakCb);
    int row = 0;
    for (QCheckBox* b : {TutorialCb, PromptSaveCb, PreviewCb, ShowHintsCb, TabDragCB, LDFPreviewCb, AutoDataTemplateCb,
                         CheckUpdatesCb, ResetCellPosCb, SwapDepthCb, DBPosDepthCb})
        grid->addWidget(b, row++, 0, 1, 2);
    // The eleven boxes above fill rows 0 to 10. The undo box and its count share row 11, so the
    // row number moves on only after the second of them, and the text group lands in row 12.
    grid->addWidget(AllowUndoCb, row, 0);
    grid->addWidget(UndoCountEd, row++, 1);
    grid->addWidget(textGroup, row++, 0, 1, 2);
    // The initial states until the settings are copied in.
    for (QCheckBox* b : {TutorialCb, PromptSaveCb, ShowHintsCb, TabDragCB, LDFPreviewCb, AutoDataTemplateCb, CheckUpdatesCb,
                         AllowUndoCb})
        b->setChecked(true);
    OptionsPC->addTab(sys, QStringLiteral("&System Settings"));

    SysFilesFra = new TSysFilesFra(OptionsPC);
    OptionsPC->addTab(SysFilesFra, QStringLiteral("&Program Files"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    SetupBtn = buttons->addButton(QStringLiteral("Setu&p..."), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // Goes through the validating handler instead of straight to accept, so a refused value leaves
    // the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The topic is read at the moment of the click, so it follows the tab shown then.
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContext); });
    connect(SetupBtn, &QPushButton::clicked, this, [] {
        // The page setup service is optional; without one the button does nothing.
        if (LogSettingsServices().pageSetup)
            LogSettingsServices().pageSetup();
    });
    // Connected after the tabs were added, so adding them does not set a topic.
    connect(OptionsPC, &QTabWidget::currentChanged, this, [this](int index) {
        // In the compile variant tab 1 is hidden and ShowOptions has chosen its own topic, which
        // must not be replaced by that of a tab. The index is checked because Qt reports -1 when
        // no tab is current.
        if (index >= 0 && index < kTabCount && OptionsPC->isTabVisible(1))
            HelpContext = kTabHelp[index];
    });
    // The undo count follows its box.
    connect(AllowUndoCb, &QCheckBox::toggled, UndoCountEd, &QWidget::setEnabled);
}

void TOptionsFrm::LoadControls()
{
    // Counterpart of StoreControls: a new option needs a line in both, or it is either shown
    // wrongly or lost on OK. It has to run before the dialog does, as the constructor sets just
    // provisional states.
    const TLogEdRecord& s = gLogSettings;
    SysFilesFra->LoadFileNames();
    LogSettings->LoadSettings();
    TutorialCb->setChecked(s.ProgramShowTutorial);
    PromptSaveCb->setChecked(s.ProgramSavePrompt);
    PreviewCb->setChecked(s.CordraftPreview);
    ShowHintsCb->setChecked(s.ProgramShowHints);
    TabDragCB->setChecked(s.DragTabs);
    LDFPreviewCb->setChecked(s.CordraftPreviewEnabled);
    AutoDataTemplateCb->setChecked(s.AutoDataTemplate);
    CheckUpdatesCb->setChecked(s.ProgramUpdates);
    AllowUndoCb->setChecked(s.CordraftAllowUndo);
    UndoCountEd->setValue(s.CordraftUndoCount);
    // The toggled signal comes only when the box changes its state, so the count field is set here
    // directly and does not depend on what the box showed before.
    UndoCountEd->setEnabled(s.CordraftAllowUndo);
    ResetCellPosCb->setChecked(s.ResetGridPosition);
    SwapDepthCb->setChecked(s.CompileIgnoreSwappedDepth);
    DBPosDepthCb->setChecked(s.ProgramQWDBPositive);
    BreakCb->setChecked(s.CompileBreakOnSpaces);
}

void TOptionsFrm::StoreControls()
{
    // ShowOptions calls this only after a positive dialog result, so on Cancel the values below
    // remain as they were. The file frame comes first and may load the raster symbols again.
    SysFilesFra->SaveFileNames();
    LogSettings->StoreSettings();
    TLogEdRecord& s = gLogSettings;
    s.ProgramShowTutorial = TutorialCb->isChecked();
    s.ProgramSavePrompt = PromptSaveCb->isChecked();
    s.CordraftPreview = PreviewCb->isChecked();
    s.ProgramShowHints = ShowHintsCb->isChecked();
    s.DragTabs = TabDragCB->isChecked();
    s.CordraftPreviewEnabled = LDFPreviewCb->isChecked();
    s.AutoDataTemplate = AutoDataTemplateCb->isChecked();
    s.ProgramUpdates = CheckUpdatesCb->isChecked();
    s.CordraftAllowUndo = AllowUndoCb->isChecked();
    s.CordraftUndoCount = UndoCountEd->value();
    s.ResetGridPosition = ResetCellPosCb->isChecked();
    s.CompileIgnoreSwappedDepth = SwapDepthCb->isChecked();
    s.ProgramQWDBPositive = DBPosDepthCb->isChecked();
    s.CompileBreakOnSpaces = BreakCb->isChecked();
}

QString TOptionsFrm::LibraryFileProblem(const QLineEdit* edit, const QString& file) const
{
    // Picks the reader by the field the name came from and returns the reason for refusing the
    // file; an empty string means it is accepted. A field that is not one of the three library
    // fields tested below is treated as the keyword file.
    QString why;
    if (edit == SysFilesFra->PatternEd || edit == SysFilesFra->SymbolEd) {
        // Both libraries go through the same check and differ only in the format passed. The
        // answer is the text left in why, not the call's result.
        CheckRecordLibrary(file, edit == SysFilesFra->PatternEd ? kPatternLibraryFormat : kSymbolLibraryFormat, &why);
        return why;
    }
    if (edit == SysFilesFra->RasterSymEd) {
        QByteArray bytes;
        if (!plat::ReadRegularFile(file, bytes, plat::kTableRead, &why))
            return why;
        try {
            // Loaded into a local list that is thrown away, so the symbols in use stay untouched
            // while a candidate is tried out. A failure to parse arrives as an exception, and its
            // message becomes the reason.
            TBMPList list;
            list.LoadFromStream(bytes, file);
        } catch (const std::exception& e) {
            return QString::fromLocal8Bit(e.what());
        }
        return QString();
    }
    QStringList lines;
    if (!plat::ReadTextLines(file, lines, plat::kTableRead, &why))
        return why;
    // One line recognised as a keyword record is enough, so other lines in the file do not matter.
    // A file without any such line, an empty one included, is refused with the text below.
    for (const QString& line : std::as_const(lines))
        if (KeywordRecordLine(line))
            return QString();
    return NoKeywordRecordText(file);
}

bool TOptionsFrm::ValidateOptions()
{
    // Warns, brings the tab to the front and then selects the field, since a field on a tab in the
    // back could not take the focus. It returns false so that each check can end with a single
    // return. Checking stops at the first problem.
    auto refuse = [this](int tab, QLineEdit* edit, const QString& text) {
        ShowWarning(text);
        OptionsPC->setCurrentIndex(tab);
        SelectAllAndFocus(edit);
        return false;
    };
    // The scale has to be above zero: 0 and negative numbers are refused, 0.1 passes.
    if (LogSettings->ScaleRe->Value() <= 0)
        return refuse(0, LogSettings->ScaleRe, QStringLiteral("The Scale must be greater than 0."));
    if (LogSettings->PatDensityRe->Value() <= 0)
        return refuse(0, LogSettings->PatDensityRe, QStringLiteral("The Pattern Density Factor must be greater than 0."));
    // The library files only where the dialog shows them.
    if (OptionsPC->isTabVisible(2)) {
        const std::pair<QLineEdit*, const char*> files[] = {{SysFilesFra->KeywordEd, "The Keyword File ["},
                                                            {SysFilesFra->PatternEd, "The Pattern File ["},
                                                            {SysFilesFra->SymbolEd, "The Symbol File ["}};
        // These three must exist even when their names were not changed. The raster file is not in
        // this list, so its field may be left empty.
        for (const auto& [edit, label] : files)
            if (!QFileInfo(edit->text()).isFile())
                return refuse(2, edit, QString::fromLatin1(label) + edit->text()
                                           + QStringLiteral("] is missing or doesn't exist."));
        // A library or keyword file named anew is taken only when it reads
        // as one of its kind: a file of another kind, a pipe or a file that
        // cannot be read is refused by name and the settings stay.
        const std::pair<QLineEdit*, const QString*> named[] = {{SysFilesFra->KeywordEd, &gLogSettings.FilesKeyWords},
                                                               {SysFilesFra->PatternEd, &gLogSettings.FilesVectorPatterns},
                                                               {SysFilesFra->SymbolEd, &gLogSettings.FilesVectorSymbols},
                                                               {SysFilesFra->RasterSymEd, &gLogSettings.FilesRasterSymbols}};
        for (const auto& [edit, current] : named) {
            const QString file = edit->text();
            // A name that still refers to the file in the settings is not read again. File infos
            // are compared rather than texts, so two spellings of one path count as the same file.
            if (file.isEmpty() || QFileInfo(file) == QFileInfo(*current))
                continue;
            if (const QString why = LibraryFileProblem(edit, file); !why.isEmpty())
                return refuse(2, edit, why);
        }
    }
    // Stands outside the tab condition, so the design file is required in the compile variant as
    // well.
    if (!QFileInfo(LogSettings->OpenLDFEd->text()).isFile())
        return refuse(0, LogSettings->OpenLDFEd, QStringLiteral("The Log Design File [") + LogSettings->OpenLDFEd->text()
                                                     + QStringLiteral("] is missing or doesn't exist."));
    return true;
}

void TOptionsFrm::OKBtnClick()
{
    // If validation fails, nothing more happens: the user has been warned and the dialog stays
    // open for a correction.
    if (ValidateOptions())
        accept();
}

bool ShowOptions(int v)
{
    TOptionsFrm dlg(QApplication::activeWindow());
    // Values 0 to 2 open the full dialog on that tab. Any other number selects the compile variant
    // and is itself the help topic, so a call with 500 shows just the log settings, with topic 500
    // behind the Help button.
    if (v >= 0 && v < kTabCount) {
        dlg.OptionsPC->setCurrentIndex(v);
        dlg.HelpContext = kTabHelp[v];
    } else {
        dlg.setWindowTitle(QStringLiteral("Compile All Open Logs"));
        // The first tab is made current before the others are hidden, so hiding them does not move
        // the selection.
        dlg.OptionsPC->setCurrentIndex(0);
        for (int i = 1; i < kTabCount; ++i)
            dlg.OptionsPC->setTabVisible(i, false);
        dlg.HelpContext = v;
    }
    // Comes after the tabs are arranged and before the dialog runs, so a runner too finds the
    // current settings in the controls.
    dlg.LoadControls();
    // Stays empty unless a runner was installed, and ExecDialog receives it either way. The lambda
    // may refer to the dialog because both live until this function returns.
    std::function<bool()> runner;
    if (OptionsDialogRunner())
        runner = [&dlg] { return OptionsDialogRunner()(dlg); };
    // Nobody to ask: OK on the settings as they are.
    if (!ExecDialog(dlg, runner, [&dlg] { dlg.OKBtnClick(); }))
        return false;
    // The dialog is closed but still exists here, so its controls can be read.
    dlg.StoreControls();
    return true;
}

void ShowSystemFiles()
{
    // Covers building, running and storing alike, so an exception from loading the raster symbols
    // in SaveFileNames is also reported here and does not reach the caller.
    try {
        QDialog dlg(QApplication::activeWindow());
        dlg.setWindowTitle(QStringLiteral("System Files"));
        auto* layout = new QVBoxLayout(&dlg);
        auto* frame = new TSysFilesFra(&dlg);
        layout->addWidget(frame);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dlg);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dlg, [] { ShowHelpContext(kTabHelp[2]); });
        frame->LoadFileNames();
        std::function<bool()> runner;
        if (SystemFilesDialogRunner())
            runner = [&dlg, frame] { return SystemFilesDialogRunner()(dlg, *frame); };
        // Unlike ShowOptions, no action is given for the case that there is nobody to ask.
        const bool ok = ExecDialog(dlg, runner, nullptr);
        if (ok)
            frame->SaveFileNames();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error in the System Files Dialog - ") + QString::fromStdString(e.what()));
    }
}
