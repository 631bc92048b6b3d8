// Status entry points over the installed status sink (the status window in
// the programs, nothing in unattended runs).
#include "foundation/Status.h"

#include "platform/Numeric.h"
#include "platform/Responder.h"
#include "platform/Status.h"
#include "platform/TerminationSignals.h"

#include <cmath>

bool gCancelPressed = false;

int ProgressPercent(double fraction)
{
    if (!(fraction > 0)) // also NaN
        return 0;
    if (fraction >= 1)
        return 100;
    return plat::RoundHalfEven(fraction * 100);
}

void StatusMessage(const QString& text)
{
    if (!plat::CurrentStatusSink())
        EnsureStatusWindow();
    if (auto* s = plat::CurrentStatusSink())
        s->statusMessage(text);
}

void ShowProgress(double fraction)
{
    if (auto* s = plat::CurrentStatusSink())
        s->showProgress(ProgressPercent(fraction) / 100.0);
}

bool CancelRequested()
{
    // The program is ending without its user: the operation stops here, as
    // after a confirmed Cancel, and nobody is asked.
    if (plat::EndRequested()) {
        gCancelPressed = false;
        HideStatus();
        return true;
    }
    if (!gCancelPressed)
        return false;
    const plat::Answer a = plat::Ask(plat::MessageKind::Error, QStringLiteral("Cancellation Confirmation"),
                                     QStringLiteral("Are you sure that you want to cancel the current operation?"),
                                     plat::ansYes | plat::ansNo, plat::ansYes);
    gCancelPressed = false;
    if (a == plat::ansYes) {
        HideStatus();
        return true;
    }
    return false;
}

void HideStatus()
{
    if (auto* s = plat::CurrentStatusSink())
        s->hideStatus();
}

void StatusMsgText(const QString& text) { StatusMessage(text); }
void StatusMsgHide() { HideStatus(); }
