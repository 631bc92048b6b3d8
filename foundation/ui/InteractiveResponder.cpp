#include "foundation/ui/InteractiveResponder.h"
#include "foundation/Messages.h"

#include "foundation/NotifierForm.h"
#include "foundation/ui/WindowUtils.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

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

bool AskUserText(QWidget* parent, const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog box(parent);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(value);
    if (ExecModal(box) != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

QString ChooseOpenFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    if (!plat::CurrentResponder().interactive())
        return QString();
    QFileDialog dlg(parent, title, start, filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().front();
}

QString ChooseSaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
                           const QString& defaultSuffix, const QString& own)
{
    if (!plat::CurrentResponder().interactive())
        return QString();
    QFileDialog dlg(parent, title, start, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setDefaultSuffix(defaultSuffix);
    if (ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    QString file = dlg.selectedFiles().front();
    if (!defaultSuffix.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + defaultSuffix;
    const bool ownFile = !own.isEmpty() && QFileInfo(file) == QFileInfo(own);
    if (!ownFile && !AskReplaceFile(file))
        return QString();
    return file;
}
