#include "foundation/ui/InteractiveResponder.h"
#include "foundation/Messages.h"

#include "foundation/NotifierForm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/QtSettingsLoan.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/FileRead.h"
#include "platform/Printers.h"
#include "platform/SafeFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct ButtonMap {
    plat::Answer answer;
    QMessageBox::StandardButton button;
};
constexpr ButtonMap kButtons[] = {
    {plat::ansOk, QMessageBox::Ok},         {plat::ansCancel, QMessageBox::Cancel},
    {plat::ansYes, QMessageBox::Yes},       {plat::ansNo, QMessageBox::No},
    {plat::ansAbort, QMessageBox::Abort},   {plat::ansRetry, QMessageBox::Retry},
    {plat::ansIgnore, QMessageBox::Ignore}, {plat::ansYesToAll, QMessageBox::YesToAll},
};

QMessageBox::Icon IconFor(plat::MessageKind k)
{
    switch (k) {
    case plat::MessageKind::Information: return QMessageBox::Information;
    case plat::MessageKind::Error: return QMessageBox::Critical;
    case plat::MessageKind::Warning: return QMessageBox::Warning;
    case plat::MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

plat::Answer InteractiveResponder::ask(const plat::Message& m)
{
    if (m.ownWindow) {
        TNotifierForm form(int(m.kind), m.windowLines);
        ExecModal(form);
        // A window the program's end closed was not answered by anyone.
        if (plat::AnsweringUnattended())
            return plat::AnswerOfABoxTheEndClosed(m);
        return plat::Answer(form.answer());
    }
    QMessageBox box(IconFor(m.kind), m.caption.isEmpty() ? ApplicationTitle() : m.caption, m.text);
    unsigned buttons = m.buttons ? m.buttons : unsigned(plat::ansOk);
    for (const ButtonMap& b : kButtons) {
        if (buttons & b.answer) {
            box.addButton(b.button);
            if (b.answer == m.defaultAnswer)
                box.setDefaultButton(b.button);
        }
    }
    RestoreDefaultCursor();
    const int r = ExecModal(box);
    if (plat::AnsweringUnattended())
        return plat::AnswerOfABoxTheEndClosed(m);
    for (const ButtonMap& b : kButtons)
        if (r == b.button)
            return b.answer;
    return plat::ansNone;
}

bool InstallInteractiveResponder()
{
    if (plat::RunningUnattended() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    static InteractiveResponder responder;
    plat::SetResponder(&responder);
    return true;
}

int ExecModal(QDialog& dialog)
{
    if (plat::DrawingInProgress()) {
        plat::ReportModalDuringDrawing(QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(dialog.metaObject()->className()),
                                                                       dialog.windowTitle()));
        return QDialog::Rejected;
    }
    return dialog.exec();
}

bool AskUserText(QWidget* parent, const QString& caption, const QString& prompt, QString& value, int helpContext)
{
    QInputDialog box(parent);
    if (helpContext > 0)
        SetDialogHelp(&box, nullptr, helpContext);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(value);
    if (ExecModal(box) != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

namespace {

// A file dialog of the layer, run through ExecModal: its chosen files, or
// none on Cancel.
QStringList RunFileDialog(QFileDialog& dlg, const std::function<void(QFileDialog&)>& prepare)
{
    if (prepare)
        prepare(dlg);
    if (ExecModal(dlg) != QDialog::Accepted)
        return {};
    return dlg.selectedFiles();
}

// Whether the program, as it runs now, may write `path` (its permission
// bits and owner, as the program's own rights see them).
bool Writable(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// The file dialog for a file to write. Its Save takes a typed name only
// after the layer's checks, the dialog staying open on a refusal or on No
// to the replace question, so that the user names another file there: with
// `checkTarget` every check of SaveTargetAccepted; without it (the caller
// checks the name it settles) only the refusal of a device or a pipe,
// which the dialog would otherwise open. A typed folder is entered.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, const QString& title, const QString& start, const QString& filter, bool checkTarget)
        : QFileDialog(parent, title, start, filter), m_checkTarget(checkTarget)
    {
    }
    // The name Save took after the checks.
    QString taken() const { return m_taken; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = field ? field->text().trimmed() : QString();
        // A folder picked in the list (nothing typed) is entered, as is
        // "..": that is the dialog's own way about.
        if (files.size() != 1 || typed.isEmpty() || typed == QLatin1String("..")) {
            QFileDialog::accept();
            return;
        }
        const QString file = files.first();
        struct stat st {};
        const bool exists = ::stat(QFile::encodeName(file).constData(), &st) == 0;
        // A typed folder is entered, as in every file dialog: nothing is
        // written, and the user names the file inside it, in a field made
        // empty for it.
        if (exists && S_ISDIR(st.st_mode)) {
            QFileDialog::accept();
            if (field && isVisible())
                field->clear();
            return;
        }
        if (m_checkTarget || (exists && !S_ISREG(st.st_mode))) {
            if (!SaveTargetAccepted(file)) {
                if (field)
                    field->setFocus();
                return;
            }
            m_taken = file;
        }
        QFileDialog::accept();
    }

private:
    bool m_checkTarget;
    QString m_taken;
};

} // namespace

QStringList AskOpenFileNames(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                             bool multiple, const std::function<void(QFileDialog&)>& prepare)
{
    // The dialog reads Qt's settings when it is made and writes them when
    // it goes: the loan outlives it.
    const QtSettingsLoan loan;
    QFileDialog dlg(parent, title, start, filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    return RunFileDialog(dlg, prepare);
}

QString AskOpenFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        const std::function<void(QFileDialog&)>& prepare)
{
    return AskOpenFileNames(parent, title, start, filter, false, prepare).value(0);
}

QString AskFolderName(QWidget* parent, const QString& title, const QString& start)
{
    // The dialog reads Qt's settings when it is made and writes them when
    // it goes: the loan outlives it.
    const QtSettingsLoan loan;
    QFileDialog dlg(parent, title, start);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    return RunFileDialog(dlg, {}).value(0);
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                        bool checkTarget, const std::function<void(QFileDialog&)>& prepare)
{
    // The dialog reads Qt's settings when it is made and writes them when
    // it goes: the loan outlives it.
    const QtSettingsLoan loan;
    SaveFileDialog dlg(parent, title, start, filter, checkTarget);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // The question before a file is replaced is the layer's own.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QString file = RunFileDialog(dlg, prepare).value(0);
    // (A dialog of the system's own was not checked on its Save.)
    if (file.isEmpty() || (checkTarget && file != dlg.taken() && !SaveTargetAccepted(file)))
        return QString();
    return file;
}

bool SaveTargetAccepted(const QString& file, const QString& ownFile)
{
    const QString shown = QDir::toNativeSeparators(file);
    const auto refuse = [&shown](const QString& why) {
        ShowWarning(shown + why + QStringLiteral("\r\nNothing was written."));
        return false;
    };
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
        // A new file: its folder must be there and take it.
        const QString folder = QFileInfo(file).absolutePath();
        if (!QFileInfo(folder).isDir())
            return refuse(QStringLiteral(" cannot be made: its folder does not exist."));
        if (!Writable(folder))
            return refuse(QStringLiteral(" cannot be made: the folder may not be written."));
        return true;
    }
    if (S_ISDIR(st.st_mode))
        return refuse(QStringLiteral(" is a folder, not a file."));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral(" is not a file (a device or a pipe)."));
    // The writer's own rule, before any question: a file marked read-only
    // is refused also where the system would let the user write it, and a
    // file of the system that reads on without end is no document.
    if (QString why; !plat::CheckWritableTarget(file, nullptr, &why)) {
        ShowWarning(why);
        return false;
    }
    if (!ownFile.isEmpty() && QFileInfo(file) == QFileInfo(ownFile))
        return true;
    return AskReplaceFile(shown);
}

int ExecPrintDialog(QPrintDialog& dialog, const QString& defaultFile)
{
    // The dialog's own parts: the output file's field, its "..." button,
    // the printer list (the file entry is its last item) and the buttons.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    QDialogButtonBox* buttons = nullptr;
    for (QDialogButtonBox* b : dialog.findChildren<QDialogButtonBox*>())
        if (b->parent() == &dialog)
            buttons = b;
    const QString folder = defaultFile.isEmpty() ? UserFolder() : QFileInfo(defaultFile).absolutePath();
    QPrinter* printer = dialog.printer();
    if (field && !defaultFile.isEmpty() && printer && printer->outputFileName().isEmpty())
        field->setText(QDir::toNativeSeparators(defaultFile));

    // Print: the file is checked here, before the dialog's own checks,
    // which would open it (and wait on a pipe for good) and ask their own
    // question before replacing it.
    if (field && buttons &&
        QObject::disconnect(buttons, SIGNAL(accepted()), &dialog, SLOT(_q_checkFields()))) {
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, field, folder] {
            if (field->isEnabled()) {
                const QString typed = field->text().trimmed();
                if (typed.isEmpty()) {
                    ShowWarning(QStringLiteral("Enter the name of the PDF file to print to."));
                    field->setFocus();
                    return;
                }
                const QString file = QDir::cleanPath(QDir(folder).absoluteFilePath(QDir::fromNativeSeparators(typed)));
                if (!SaveTargetAccepted(file)) {
                    field->setFocus();
                    return;
                }
                field->setText(file);
                // The dialog's other checks without its file check.
                field->setEnabled(false);
                if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields"))
                    dialog.accept();
                field->setEnabled(true);
                return;
            }
            if (!QMetaObject::invokeMethod(&dialog, "_q_checkFields"))
                dialog.accept();
        });
    }
    // "...": the file is named in the program's own file dialog; the check
    // follows on Print.
    if (field && browse && printers && QObject::disconnect(browse, SIGNAL(clicked()), nullptr, nullptr)) {
        QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, field, printers, folder] {
            const QString typed = field->text().trimmed();
            const QString start = typed.isEmpty() ? folder : QDir(folder).absoluteFilePath(QDir::fromNativeSeparators(typed));
            const QString file = AskSaveFileName(&dialog, QStringLiteral("Print To File ..."), start,
                                                 QStringLiteral("PDF Files (*.pdf);;All Files (*)"), false);
            if (file.isEmpty())
                return;
            field->setText(QDir::toNativeSeparators(file));
            printers->setCurrentIndex(printers->count() - 1);
        });
    }
    return ExecModal(dialog);
}

bool ExecPrinterSetup(QWidget* parent)
{
    QPrinter* printer = plat::CurrentPrinter();
    if (!printer) {
        ShowWarning(QStringLiteral("No printer is installed, so there is no printer to set up."));
        return false;
    }
    // Qt's page setup takes the PDF file printer's paper as it takes a
    // queue's (it only warns that the printer is not the system's own).
    QPageSetupDialog setup(printer, parent);
    if (plat::CurrentPrinterIsPdfFile())
        setup.setWindowTitle(
            QStringLiteral("Page Setup - %1 (printing goes to a PDF file)").arg(plat::PdfFilePrinterName()));
    return ExecModal(setup) == QDialog::Accepted;
}

QString DefaultPrintFile(const QString& document)
{
    const QFileInfo info(document);
    if (document.isEmpty() ||
        QDir::cleanPath(QFileInfo(gSystemFolder).absoluteFilePath()) == QDir::cleanPath(info.absolutePath()))
        return UserFolder() + QStringLiteral("/Untitled.pdf");
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".pdf");
}

QString TypedFileName(const QString& typed, const QString& documentFolder, const QString& suffix)
{
    QString name = typed.trimmed();
    if (name.isEmpty())
        return name;
    const bool folderNamed = name.endsWith(QLatin1Char('/'));
    if (!QDir::isAbsolutePath(name) && !documentFolder.isEmpty())
        name = QDir(documentFolder).filePath(name);
    name = QDir::cleanPath(name);
    // A folder keeps its name, so that the check names it as a folder.
    if (!suffix.isEmpty() && !folderNamed && QFileInfo(name).suffix().isEmpty() && !QFileInfo(name).isDir())
        name += suffix;
    return name;
}

bool OpenSourceAccepted(const QString& file)
{
    QString why;
    if (plat::IsRegularFile(file, &why))
        return true;
    ShowWarning(QDir::toNativeSeparators(why) + QStringLiteral("\r\nNothing was read."));
    return false;
}
