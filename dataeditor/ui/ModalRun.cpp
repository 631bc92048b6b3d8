#include "dataeditor/ui/ModalRun.h"
#include "foundation/ui/InteractiveResponder.h"

#include "platform/Responder.h"

namespace {
TDialogRunner g_runner;
}

void SetDialogRunner(TDialogRunner runner) { g_runner = std::move(runner); }

int RunModalDialog(QDialog& dialog)
{
    if (g_runner)
        return g_runner(dialog);
    if (plat::RunningUnattended())
        return QDialog::Rejected;
    return ExecModal(dialog);
}
