#include "foundation/TextViewDialog.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/Messages.h"
#include "foundation/Status.h"
#include "platform/Printers.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

TTextViewDialog::TTextViewDialog(const QString& caption, const QString& fileName, bool wordWrap, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_fileName(fileName)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Text View") : caption);
    setSizeGripEnabled(true);
    resize(640, 480);

    auto* layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo->setHorizontalScrollBarPolicy(wordWrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    layout->addWidget(Memo, 1);

    auto* panel = new QHBoxLayout();
    OkButton = new QPushButton(QStringLiteral("&Ok"), this);
    CopyButton = new QPushButton(QStringLiteral("&Copy"), this);
    SaveAsButton = new QPushButton(QStringLiteral("Save &As"), this);
    PrintButton = new QPushButton(QStringLiteral("&Print"), this);
    panel->addStretch(1);
    for (QPushButton* b : {OkButton, CopyButton, SaveAsButton, PrintButton})
        panel->addWidget(b);
    layout->addLayout(panel);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CopyButton, &QPushButton::clicked, this, &TTextViewDialog::CopyButtonClick);
    connect(SaveAsButton, &QPushButton::clicked, this, &TTextViewDialog::SaveAsButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TTextViewDialog::PrintButtonClick);
}

bool TTextViewDialog::event(QEvent* e)
{
    // The file is read as the window shows (a window the window system
    // does not make active, as without a window manager or where one keeps
    // the focus where it was, shows the file all the same), and again when
    // the user comes back to the window and the file changed since it was
    // read (the activation that follows the show at once reads nothing);
    // not while a dialog of its own (the print dialog, the file dialog) is
    // in front of it, where an activation that comes late would put a box
    // over the dialog the user is filling in.
    const bool show = e->type() == QEvent::Show;
    if (show || (e->type() == QEvent::WindowActivate && changedSinceRead())) {
        const QWidget* front = QApplication::activeModalWidget();
        if (!front || front == this)
            reload();
    }
    return QDialog::event(e);
}

bool TTextViewDialog::changedSinceRead() const
{
    // A file not read yet, or read with a refusal, is read again.
    // The file's identity, size and time of change, as the library caches
    // see a change (without opening it).
    return !m_read || !m_stamp.exists || LibraryFileStampOf(LibraryFileKey(m_fileName)) != m_stamp;
}

bool TTextViewDialog::reload()
{
    QString text;
    QString error;
    // Taken before the read: a change while it reads is read next time.
    const TLibraryFileStamp stamp = LibraryFileStampOf(LibraryFileKey(m_fileName));
    ++m_reads;
    m_read = false;
    if (!plat::ReadTextFile(m_fileName, text, plat::kTextRead, &error)) {
        // Reported once: the message box would otherwise re-activate this
        // window and report it again, for ever.
        const QString message = QStringLiteral("Unable to read \"") + m_fileName + QStringLiteral("\": ") + error;
        if (message != m_lastError) {
            m_lastError = message;
            ShowWarningBox(message);
        }
        return false;
    }
    m_lastError.clear();
    m_read = true;
    m_stamp = stamp;
    Memo->setPlainText(plat::SplitLines(text).join(QLatin1Char('\n')));
    return true;
}

QStringList TTextViewDialog::memoLines() const
{
    const QString t = Memo->toPlainText();
    if (t.isEmpty())
        return {};
    return t.split(QLatin1Char('\n'));
}

bool TTextViewDialog::saveLinesTo(const QString& path, QString* error) const
{
    return plat::WriteTextLines(path, memoLines(), error);
}

void TTextViewDialog::CopyButtonClick()
{
    Memo->selectAll();
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(Memo->toPlainText());
}

void TTextViewDialog::SaveAsButtonClick()
{
    const QString path = AskSaveFileName(this, QStringLiteral("Save As ..."), QString(),
                                         QStringLiteral("Text File (*.TXT *.txt);;All Files (*)"), true,
                                         [](QFileDialog& dlg) {
                                             dlg.setDefaultSuffix(QStringLiteral("TXT"));
                                             dlg.selectFile(QStringLiteral("*.TXT"));
                                         });
    if (path.isEmpty())
        return;
    QString error;
    if (!saveLinesTo(path, &error))
        ShowWarning(QStringLiteral("Unable to save ") + path + QStringLiteral(": ") + error);
}

void TTextViewDialog::PrintButtonClick()
{
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    if (ExecPrintDialog(dlg, DefaultPrintFile(m_fileName)) != QDialog::Accepted)
        return;
    StatusMessage(QStringLiteral("Initializing printer ..."));
    // The printer as a plain text device: each line indented by ten spaces
    // in a fixed-pitch font.
    const QStringList lines = memoLines();
    QTextDocument doc;
    doc.setDefaultFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QTextCursor c(&doc);
    const QString indent(10, QLatin1Char(' '));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(indent + lines[i]);
        ShowProgress(lines.isEmpty() ? 1.0 : double(i) / double(lines.size()));
    }
    // A print to a file (the dialog's PDF file) replaces the file only when
    // the whole document was written.
    plat::PrintFileGuard output(printer);
    if (!output.ready()) {
        HideStatus();
        ShowWarning(output.errorString());
        return;
    }
    doc.print(&printer);
    HideStatus();
    if (!output.finish(true) && output.toFile())
        ShowWarning(output.errorString());
}

TTextViewDialog* ShowTextView(const QString& caption, const QString& fileName, bool wordWrap)
{
    auto* dlg = new TTextViewDialog(caption, fileName, wordWrap);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(false);
    dlg->show();
    return dlg;
}
