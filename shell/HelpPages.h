#pragma once
// Help pages by context id are shared by every window: see foundation.
#include "foundation/HelpPages.h"
