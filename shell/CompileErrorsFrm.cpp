/*
 * Presents the compile errors of one run, either in a modal dialog with a read-only text box or as
 * plain output when the current responder is not interactive. That choice comes before anything
 * else, so no widget is built on the second path. On the first, the memo gets its text before the
 * dialog runs.
 */
#include "shell/CompileErrorsFrm.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/ProgramFolders.h"
#include "platform/Responder.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cstdio>

TCompileErrors::TCompileErrors(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CompileErrors"));
    setWindowTitle(QStringLiteral("Compiler Errors"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(591, 446);
    auto* layout = new QVBoxLayout(this);
    ErrorMem = new QPlainTextEdit(this);
    ErrorMem->setObjectName(QStringLiteral("ErrorMem"));
    ErrorMem->setReadOnly(true);
    ErrorMem->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(ErrorMem, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetDialogHelp(this, buttons, HelpTopic(7050));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void ShowCompileErrors(const QStringList& lines, QWidget* centreOn)
{
    if (!plat::CurrentResponder().interactive()) {
        for (const QString& line : lines) {
            std::fprintf(stderr, "Compiler Errors: %s\n", qPrintable(line));
            // A log that throws must not end the loop: this line is already on standard error, and
            // the following ones still have to get there.
            try {
                LogLine(QStringLiteral("Compiler Errors: ") + line);
            } catch (...) {
            }
        }
        return;
    }
    TCompileErrors form(centreOn);
    form.ErrorMem->setPlainText(lines.join(QLatin1Char('\n')));
    ExecModal(form);
}
