// Registration of the bar-graph, symbol, bitmap, tadpole, horizontal line
// and well construction handlers.

#include "compiler/BarAndSymbolHandlers.h"
#include "compiler/CompLog.h"

#include "design/BarGraphColumns.h"
#include "design/BodyLines.h"
#include "design/SymbolColumns.h"

namespace {

// A handler for entities of one class; an entity of another class draws
// nothing.
template <class Entity>
TQNCompLog::THandler ForClass(void (*plot)(TQNCompLog&, const Entity&))
{
    return [plot](TQNCompLog& c, TldBase& e) {
        if (const Entity* entity = dynamic_cast<const Entity*>(&e))
            plot(c, *entity);
    };
}

} // namespace

void RegisterBarAndSymbolHandlers()
{
    TQNCompLog::RegisterHandler(QStringLiteral("PlotHistogram"), ForClass<TldHistogram>(&PlotHistogram));
    TQNCompLog::RegisterHandler(QStringLiteral("PlotHistogramValues"), ForClass<TldHistText>(&PlotHistogramValues));
    TQNCompLog::RegisterHandler(QStringLiteral("PlotSymbols"), ForClass<TldSymbolColumn>(&PlotSymbols));
    TQNCompLog::RegisterHandler(QStringLiteral("PlotRasterColumn"), ForClass<TldRasterColumn>(&PlotRasterColumn));
    TQNCompLog::RegisterHandler(QStringLiteral("PlotTadpole"), ForClass<TldTadpole>(&PlotTadpole));
    TQNCompLog::RegisterHandler(QStringLiteral("PlotHorzLine"), ForClass<TldHorzLine>(&PlotHorzLine));
    TQNCompLog::RegisterHandler(QStringLiteral("PlotWellColumn"), ForClass<TldWellColumn>(&PlotWellColumn));
}
