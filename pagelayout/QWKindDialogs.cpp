/*
 * Picks the options dialog by the object's runtime type and passes on its answer.
 */
#include "pagelayout/QWKindDialogs.h"

#include "pagelayout/LegendDlg.h"
#include "pagelayout/ScaleBarFrm.h"
#include "pagelayout/SymbolFrm.h"
#include "pagelayout/TextOptionsFrm.h"

namespace qw {

std::optional<bool> ShowKindOptions(TQWGObject& object, const TPoint& screenPoint, const TLayerTree* layers,
                                    QWidget* owner)
{
    // A failed pointer cast gives null, so control falls to the next kind.
    if (auto* text = dynamic_cast<TQWTextBlock*>(&object))
        return ShowTextOptions(screenPoint, *text, layers, owner);
    if (auto* symbol = dynamic_cast<TQWSymbol*>(&object))
        return ShowSymbolOptions(QStringLiteral("Symbol Options"), *symbol, screenPoint, layers, owner);
    if (auto* legend = dynamic_cast<TQWLegend*>(&object))
        return ShowLegendOptions(legend->KindWord(), screenPoint, *legend, layers, owner);
    if (auto* bar = dynamic_cast<TQWScaleBar*>(&object))
        return ShowScaleBarOptions(screenPoint, *bar, layers, owner);
    // An empty result differs from false, which a dialog returned: callers must test for a value
    // before reading it.
    return std::nullopt;
}

} // namespace qw
