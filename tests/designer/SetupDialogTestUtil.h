#pragma once
// Helpers of the setup dialog tests: a dialog's control by name, and a
// design saved and read back.

#include "DesignRoundTrip.h"
#include "designer/SetupDialog.h"

#include <gtest/gtest.h>

namespace setuptest {

// The control registered under a name, as the asked widget type (nullptr
// when there is none or it is of another type).
template <class W>
W* Ctl(TEntitySetupDlg& d, const char* name)
{
    return dynamic_cast<W*>(d.Control(QString::fromLatin1(name)));
}

using designtest::SaveAndLoad;

} // namespace setuptest
