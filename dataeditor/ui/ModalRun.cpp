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
    // Without a user (a batch run, no display) nothing would answer the
    // dialog; a test that stands in for the user opens it for real.
    if (plat::RunningUnattended() && !plat::CurrentResponder().interactive())
        return QDialog::Rejected;
    return ExecModal(dialog);
}
