// First, window-less version of the message routine and status reporting:
// everything goes through the platform responder and status sink.
#include "foundation/Messages.h"
#include "foundation/Status.h"

#include "platform/Responder.h"
#include "platform/Status.h"

// Each known kind goes straight to the responder, whatever the length of its text. The error
// number travels along in the message; no table is read for it here. An unknown kind returns true
// without asking.
bool ShowNotifier(int kind, const QString& text, int errorNumber)
{
    plat::Message m;
    switch (kind) {
    case nkInformation: m.kind = plat::MessageKind::Information; m.buttons = plat::ansOk; m.defaultAnswer = plat::ansOk; break;
    case nkError: m.kind = plat::MessageKind::Error; m.buttons = plat::ansOk | plat::ansCancel; m.defaultAnswer = plat::ansOk; break;
    case nkWarning: m.kind = plat::MessageKind::Warning; m.buttons = plat::ansOk; m.defaultAnswer = plat::ansOk; break;
    case nkConfirmation: m.kind = plat::MessageKind::Confirmation; m.buttons = plat::ansYes | plat::ansNo; m.defaultAnswer = plat::ansYes; break;
    default: return true;
    }
    m.text = text;
    m.errorNumber = errorNumber;
    plat::Answer a = plat::CurrentResponder().ask(m);
    // Cancel in an error box gives false, and what follows from that is left to the caller.
    return a == plat::ansOk || a == plat::ansYes;
}

void ShowError(const QString& text) { ShowNotifier(nkError, text, 0); }
void ShowErrorNumber(const QString& text, int number) { ShowNotifier(nkError, text, number); }
void ShowWarning(const QString& text) { ShowNotifier(nkWarning, text, 0); }
void ShowWarningNumber(const QString& text, int number) { ShowNotifier(nkWarning, text, number); }
void ShowInfo(const QString& text) { ShowNotifier(nkInformation, text, 0); }

// The sink is looked up at each call, so one installed later takes effect at once. With none
// installed the text is dropped.
void StatusMessage(const QString& text)
{
    if (auto* s = plat::CurrentStatusSink())
        s->statusMessage(text);
}

void ShowProgress(double fraction)
{
    // The sink gets a fraction from 0 to 1: a caller's 1.02 from rounding arrives as 1.
    if (fraction < 0)
        fraction = 0;
    if (fraction > 1)
        fraction = 1;
    if (auto* s = plat::CurrentStatusSink())
        s->showProgress(fraction);
}

bool CancelRequested()
{
    if (auto* s = plat::CurrentStatusSink())
        return s->cancelRequested();
    // Without a sink nobody can cancel, so work that polls this runs to its end.
    return false;
}

void HideStatus()
{
    if (auto* s = plat::CurrentStatusSink())
        s->hideStatus();
}

// Second names for StatusMessage and HideStatus, with the same effect.
void StatusMsgText(const QString& text) { StatusMessage(text); }
void StatusMsgHide() { HideStatus(); }
