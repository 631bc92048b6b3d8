// The registration list of the entity classes of the program: one
// RegisterEntityClassOf<Class>(element, type code) line per class.
#include "design/EntityFactory.h"
#include "design/TldBase.h"

// Body columns of data items
#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"

void RegisterBuiltInEntityClasses()
{
    // Body columns of data items
    RegisterEntityClassOf<TldLithology>(QStringLiteral("LITHOLOGY"), etLithology);
    RegisterEntityClassOf<TldDescription>(QStringLiteral("DESCRIPTION"), etDescription);
    RegisterEntityClassOf<TldCurve>(QStringLiteral("CURVE"), etCurve);
    RegisterEntityClassOf<TldCrossFill>(QStringLiteral("CROSSPLOT"), etCrossPlot);
    RegisterEntityClassOf<TldHistogram>(QStringLiteral("HISTOGRAM"), etHistogram);
    RegisterEntityClassOf<TldHistText>(QStringLiteral("HISTOGRAMVALUE"), etHistText);
    RegisterEntityClassOf<TldPatternPercent>(QStringLiteral("PATTERN"), etPatternPercent);
    RegisterEntityClassOf<TldSymbolColumn>(QStringLiteral("SYMBOL"), etSymbolColumn);
    RegisterEntityClassOf<TldFillColumn>(QStringLiteral("FILL"), etFillBar);
    RegisterEntityClassOf<TldRasterColumn>(QStringLiteral("RASTER"), etRasterColumn);
    RegisterEntityClassOf<TldWellColumn>(QStringLiteral("WELL"), etWellColumn);
    RegisterEntityClassOf<TldTadpole>(QStringLiteral("TADPOLE"), etTadpole);
}
