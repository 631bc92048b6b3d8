#pragma once
// Opens the options dialog of a text, text block, symbol, legend or scale
// bar: the page window's options editor hands these kinds here.

#include "pagelayout/QWBase.h"
#include "pagelayout/QWPage.h"

#include <optional>

class QWidget;

namespace qw {

// True when the dialog closed with OK; nothing for an object of another
// kind.
std::optional<bool> ShowKindOptions(TQWGObject& object, const TPoint& screenPoint, const TLayerTree* layers,
                                    QWidget* owner = nullptr);

} // namespace qw
