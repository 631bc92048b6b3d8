#pragma once
// The responder the programs install at start-up when a display exists:
// standard message boxes, and the program's message window for the messages
// the message routine sends there.

#include "platform/Responder.h"

class InteractiveResponder : public plat::Responder {
public:
    plat::Answer ask(const plat::Message& m) override;
    bool interactive() const override { return true; }
};

// Installs one interactive responder for the program's life, unless the run
// is unattended (CORVANE_UNATTENDED or no display). True when installed.
bool InstallInteractiveResponder();
