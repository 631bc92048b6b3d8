#pragma once
// The line-type dialog lives with the other shared dialogs in foundation/ui.
#include "foundation/ui/LineTypeDialog.h"
