// The registration list of the entity classes of the program: one
// RegisterEntityClassOf<Class>(element, type code) line per class.
#include "design/EntityFactory.h"
#include "design/TldBase.h"

// Header and footer items, body lines and scale bar, text columns
#include "design/BodyLines.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/TextColumns.h"

// Body columns of data items
#include "design/BarGraphColumns.h"
#include "design/CurveColumns.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"

void RegisterBuiltInEntityClasses()
{
    // Header and footer items, body lines and scale bar, text columns.
    RegisterEntityClassOf<TldLine>(QStringLiteral("HEADER_LINE"), etHeaderLine);
    RegisterEntityClassOf<TldRectangle>(QStringLiteral("HEADER_RECTANGLE"), etHeaderRectangle);
    RegisterEntityClassOf<TldPattern>(QStringLiteral("HEADER_PATTERN"), etHeaderPattern);
    RegisterEntityClassOf<TldSymbol>(QStringLiteral("HEADER_SYMBOL"), etHeaderSymbol);
    RegisterEntityClassOf<TldPicture>(QStringLiteral("HEADER_PICTURE"), etHeaderPicture);
    RegisterEntityClassOf<TldLegend>(QStringLiteral("HEADER_LEGEND"), etHeaderLegend);
    RegisterEntityClassOf<TldStaticNote>(QStringLiteral("HEADER_STATIC_NOTE"), etHeaderStaticNote);
    RegisterEntityClassOf<TldEditNote>(QStringLiteral("HEADER_EDIT_NOTE"), etHeaderNote);
    RegisterEntityClassOf<TldStaticText>(QStringLiteral("HEADER_STATIC_TEXT"), etStaticText);
    RegisterEntityClassOf<TldEditText>(QStringLiteral("HEADER_EDIT_TEXT"), etEditText);
    RegisterEntityClassOf<TldHorzLine>(QStringLiteral("HORZLINE"), etHorzLine);
    RegisterEntityClassOf<TldScalebar>(QStringLiteral("SCALEBAR"), etScaleBar);
    RegisterEntityClassOf<TldVertLine>(QStringLiteral("VERTLINE"), etVertLine);
    RegisterEntityClassOf<TldTextColumn>(QStringLiteral("TEXT"), etTextColumn);
    RegisterEntityClassOf<TldVerticalText>(QStringLiteral("VERTTEXT"), etVerticalText);
    RegisterEntityClassOf<TldIntervalText>(QStringLiteral("INTERVALTEXT"), etIntervalText);
    // End of header and footer items, body lines and scale bar, text columns.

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
