/*
 * The dialog gathers a source database, the type tables wanted and an output keyword file, and
 * closes with OK only when the checks in BitBtn1Click pass. Browsed and typed names meet in the
 * two line edits, and SourceFileName and KeyFileName turn their text into the names that are
 * checked and handed back. An output name that was agreed to once is remembered, so OK asks about
 * it again only if it changed. ExecuteImportQW2006KeyDlg fills the dialog before it runs and
 * touches the caller's variables only after OK.
 */
#include "dataeditor/QWMDBImportDlg.h"
#include "foundation/ui/ChosenFileField.h"

#include "platform/FileRead.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/HelpPages.h"
#include "foundation/Messages.h"
#include "platform/Responder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const int hcImportTerravexKeywords = HelpTopic(133);

// Hands the button back through `browse`, since the two rows get different click handlers from the
// constructor.
QLineEdit* fileField(QWidget* parent, QVBoxLayout* into, QPushButton*& browse)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(parent);
    MakeChosenFileField(edit);
    browse = new QPushButton(QStringLiteral("..."), parent);
    browse->setFixedWidth(28);
    row->addWidget(edit);
    row->addWidget(browse);
    into->addLayout(row);
    // The edit is also the connection's context, so the captured pointer cannot outlive the
    // connection.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& t) { edit->setToolTip(t); });
    return edit;
}

} // namespace

TImportQW2006KeyDlg::TImportQW2006KeyDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Import Terravex Keywords"));
    // Both browse handlers call through this member, so a replacement set after construction takes
    // effect at the next click.
    Browse = [this](const QString& title, const QString& start, const QString& filter, bool save) {
        // The name a save dialog gives is checked with its suffix, below.
        return save ? AskSaveFileName(this, title, start, filter, false)
                    : AskOpenFileName(this, title, start, filter);
    };
    auto* lay = new QVBoxLayout(this);
    auto* source = new QGroupBox(QStringLiteral("Source (Terravex Project)"), this);
    auto* sl = new QVBoxLayout(source);
    QPushButton* srcBrowse = nullptr;
    SrcEd = fileField(source, sl, srcBrowse);
    SrcEd->setObjectName(QStringLiteral("SrcEd"));
    LithCb = new QCheckBox(QStringLiteral("&Lithology"), source);
    StratCb = new QCheckBox(QStringLiteral("&Stratigraphy"), source);
    LithCb->setChecked(true);
    StratCb->setChecked(true);
    sl->addWidget(LithCb);
    sl->addWidget(StratCb);
    lay->addWidget(source);

    auto* dest = new QGroupBox(QStringLiteral("Destination"), this);
    auto* dl = new QVBoxLayout(dest);
    AppendRb = new QRadioButton(QStringLiteral("&Append to current Keyword File"), dest);
    NewRb = new QRadioButton(QStringLiteral("&New Keyword File"), dest);
    NewRb->setChecked(true);
    dl->addWidget(AppendRb);
    dl->addWidget(NewRb);
    QPushButton* keyBrowse = nullptr;
    KeyFileEd = fileField(dest, dl, keyBrowse);
    KeyFileEd->setObjectName(QStringLiteral("KeyFileEd"));
    lay->addWidget(dest);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(QDialogButtonBox::Help);
    lay->addWidget(buttons);
    // OK goes to the checks and not straight to accept(); connecting the box's accepted signal to
    // accept() would close the dialog before they ran.
    connect(ok, &QPushButton::clicked, this, &TImportQW2006KeyDlg::BitBtn1Click);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpContext(hcImportTerravexKeywords); });
    connect(srcBrowse, &QPushButton::clicked, this, &TImportQW2006KeyDlg::browseSource);
    connect(keyBrowse, &QPushButton::clicked, this, &TImportQW2006KeyDlg::browseKeyFile);
    // The two radio buttons share a parent and exclude each other, so this signal also fires when
    // AppendRb is chosen.
    connect(NewRb, &QRadioButton::toggled, this, [this] { NewRbClick(); });
    // NewRb was checked before its signal was connected, so the field's first state is set by
    // hand.
    NewRbClick();
    // Wide enough for a project's path.
    setMinimumWidth(440);
}

void TImportQW2006KeyDlg::NewRbClick()
{
    // Disabling keeps the text: KeyFileName still returns it when appending.
    KeyFileEd->setEnabled(NewRb->isChecked());
}

void TImportQW2006KeyDlg::browseSource()
{
    const QString file = Browse(QStringLiteral("Select"), SourceFolder, QStringLiteral("Terravex (*.mdb)"), false);
    if (!file.isEmpty())
        SrcEdAfterDialog(file);
}

void TImportQW2006KeyDlg::browseKeyFile()
{
    const QString file = Browse(QString(), KeyFileName(), QStringLiteral("Corvane Keyword (*.key)"), true);
    if (file.isEmpty())
        return;
    // The suffix is settled before the check, so the question concerns the name that will be
    // handed back.
    const QString name = TypedFileName(file, QString(), QStringLiteral(".key"));
    if (!SaveTargetAccepted(name, KeyFile))
        return;
    // BitBtn1Click compares KeyFileName() with this and does not ask a second time.
    m_acceptedKeyFile = name;
    KeyFileEdAfterDialog(name);
}

void TImportQW2006KeyDlg::KeyFileEdAfterDialog(const QString& file)
{
    KeyFileEd->setText(file);
    // With the cursor at the end, a path longer than the field shows its file name.
    KeyFileEd->setCursorPosition(int(file.size()));
    KeyFileEd->deselect();
}

void TImportQW2006KeyDlg::SrcEdAfterDialog(const QString& file)
{
    SrcEd->setText(file);
    SrcEd->setCursorPosition(int(file.size()));
    SrcEd->deselect();
    // Set before the question below, so that a Yes reopens the browse dialog in the folder just
    // visited.
    SourceFolder = QFileInfo(file).absolutePath();
    // A project database is named after the folder that holds it.
    const QFileInfo fi(file);
    // For /data/Site7/site7.mdb the base name is "site7" and the folder "Site7", which match
    // without regard to case, so nothing is asked.
    const QString base = fi.completeBaseName();
    const QString folder = QDir(fi.absolutePath()).dirName();
    if (base.compare(folder, Qt::CaseInsensitive) == 0)
        return;
    const plat::Answer a =
        plat::Ask(plat::MessageKind::Warning, ApplicationTitle(),
                  QStringLiteral("Terravex's Project files have the same name as the folder they are in.\r\n\r\n"
                                 "Do you want to select a different file?"),
                  plat::ansYes | plat::ansNo, plat::ansNo);
    // browseSource comes back here with the next pick, so that one is checked too. After No, or a
    // cancelled second dialog, the field keeps the file already set.
    if (a == plat::ansYes)
        browseSource();
}

QString TImportQW2006KeyDlg::SourceFileName() const { return TypedFileName(SrcEd->text(), SourceFolder); }

QString TImportQW2006KeyDlg::KeyFileName() const
{
    // An empty or relative KeyFile gives no folder: absolutePath would otherwise slip in the
    // program's current directory.
    return TypedFileName(KeyFileEd->text(), QFileInfo(KeyFile).isAbsolute() ? QFileInfo(KeyFile).absolutePath() : QString(),
                         QStringLiteral(".key"));
}

void TImportQW2006KeyDlg::BitBtn1Click()
{
    if (!QFileInfo::exists(SourceFileName())) {
        ShowWarning(QStringLiteral("No Terravex's projects have been found."));
        return;
    }
    // A project that is there but cannot be read as a file (a pipe, a
    // folder, a file without read permission) is refused by name.
    QFile project(SourceFileName());
    if (QString why; !plat::OpenRegularFile(project, &why)) {
        ShowWarningBox(why);
        return;
    }
    // The open was only a test; nothing is read here.
    project.close();
    if (!LithCb->isChecked() && !StratCb->isChecked()) {
        ShowWarning(QStringLiteral("At least one table must be selected."));
        LithCb->setFocus();
        return;
    }
    // When appending, neither this check nor the one on the output name applies.
    if (NewRb->isChecked() && KeyFileEd->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Select an output file name."));
        return;
    }
    // A typed output name is checked as one chosen with the browse button
    // is (once): another file than the keyword file is replaced only after
    // Yes, and what cannot take the file is refused by name.
    if (NewRb->isChecked() && KeyFileName() != m_acceptedKeyFile) {
        if (!SaveTargetAccepted(KeyFileName(), KeyFile)) {
            KeyFileEd->setFocus();
            return;
        }
        m_acceptedKeyFile = KeyFileName();
    }
    accept();
}

// On Cancel the reference arguments stay as they were. `databaseFile` goes in as a starting place
// and comes out as the chosen file's name.
bool ExecuteImportQW2006KeyDlg(QWidget* owner, QString& databaseFile, bool& lithology, QString& outputFile,
                               bool& append, bool& stratigraphy)
{
    TImportQW2006KeyDlg dlg(owner);
    dlg.SourceFolder = databaseFile;
    // KeyFileName takes its folder from KeyFile, so this has to be set before the dialog runs.
    dlg.KeyFile = outputFile;
    dlg.KeyFileEd->setText(outputFile);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    databaseFile = dlg.SourceFileName();
    lithology = dlg.LithCb->isChecked();
    stratigraphy = dlg.StratCb->isChecked();
    append = dlg.AppendRb->isChecked();
    outputFile = dlg.KeyFileName();
    return true;
}
