// The entities the LAS import adds to the open design.
#include "design/BodyLines.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <cmath>

std::unique_ptr<TldBase> MakeLasEntity(TEntityType type, const QString& name, const QString& caption,
                                       bool logarithmic, double firstValue, double secondValue, double widthInches,
                                       double topInches, double leftInches)
{
    // Inches and pixels are converted at the screen's resolution throughout, so at 96 pixels per
    // inch a left of 0.5 inch becomes pixel 48.
    const int P = plat::Screen::pixelsPerInch();
    const bool header = type == etStaticText || type == etHeaderLegend;
    // Only four types can be made. This test also means the default branch below is reached by
    // etHeaderLegend alone.
    if (!header && type != etScaleBar && type != etCurve)
        return nullptr;
    const TDesignSection section = header ? dsHeader1 : dsBody;

    std::unique_ptr<TldBase> entity;
    try {
        switch (type) {
        case etStaticText: {
            auto e = std::make_unique<TldStaticText>(section);
            e->text = name;
            // Only the left and top are replaced; the item's other edges need no value here,
            // because setAnchorPoint below computes the box from the text.
            TInchRect loc = e->location();
            loc.left = leftInches;
            loc.top = topInches;
            e->setLocation(loc);
            // Comes after the text is set, since the box depends on it. The width and caption
            // arguments play no part for a text.
            e->setAnchorPoint(plat::Point{plat::RoundHalfEven(P * leftInches), plat::RoundHalfEven(P * topInches)});
            entity = std::move(e);
            break;
        }
        case etScaleBar: {
            // The order of the two depths does not matter here. Equal depths give 0, for which the
            // logarithm below has no finite value.
            const double span = std::abs(firstValue - secondValue);
            if (!(span > 0) || !std::isfinite(span))
                throw EDesignError(QStringLiteral("The scale bar needs two different depths."));
            // Depths 300 and 1500 span 1200, whose logarithm 3.08 rounds to 3: major ticks every
            // 100, minor ones every 10. A span of 4000 rounds up to 4 and gets 1000 and 100. A
            // span thus holds roughly 3 to 32 major ticks.
            const int k = plat::RoundHalfEven(std::log10(span));
            auto e = std::make_unique<TldScalebar>(section);
            e->majTick = std::pow(10.0, k - 1);
            e->minTick = e->majTick / 10;
            const int x = plat::RoundHalfEven(P * leftInches);
            e->SetBoundsFromRect(plat::Rect{x, 4, x + 1, 200});
            e->setBarX(x);
            entity = std::move(e);
            break;
        }
        case etCurve: {
            auto e = std::make_unique<TldCurve>(section);
            e->setEntityName(name);
            // The second value belongs to the left edge and the first to the right, so swapping
            // the arguments mirrors the curve's scale.
            e->leftValue = secondValue;
            e->rightValue = firstValue;
            e->linear = !logarithmic;
            // Rows 4 to 200 are the same as the scale bar's, written here in inches because the
            // location is kept in inches.
            const TInchRect loc{leftInches, 4.0 / P, leftInches + widthInches, 200.0 / P};
            e->setLocation(loc);
            e->SetBoundsFromRect(TldBase::InchesToPixels(loc));
            entity = std::move(e);
            break;
        }
        default: {
            auto e = std::make_unique<TldLegend>(section);
            e->setEntityName(name);
            e->text1 = name;
            e->text2 = caption;
            e->decimals = CurrentDesignSettings().lasImportDecimals;
            // A legend is one inch high whatever its texts; only its width comes from the caller.
            const TInchRect loc{leftInches, topInches, leftInches + widthInches, topInches + 1.0};
            e->setLocation(loc);
            e->SetBoundsFromRect(TldBase::InchesToPixels(loc));
            entity = std::move(e);
            break;
        }
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    return entity;
}

bool CreateLasEntity(TEntityTarget& target, TEntityType type, const QString& name, const QString& caption,
                     bool logarithmic, double firstValue, double secondValue, double widthInches, double topInches,
                     double leftInches)
{
    // The entity is finished before the target is touched, so a failure returns false and leaves
    // the target as it was. On success the target takes ownership.
    std::unique_ptr<TldBase> entity = MakeLasEntity(type, name, caption, logarithmic, firstValue, secondValue,
                                                    widthInches, topInches, leftInches);
    if (!entity)
        return false;
    target.Place(std::move(entity));
    return true;
}

bool TBaseList::CreateEntity(TEntityType type, const QString& name, const QString& caption, bool logarithmic,
                             double firstValue, double secondValue, double widthInches, double topInches,
                             double leftInches)
{
    // The list passes itself as the target, so the new entity is placed in this list.
    return CreateLasEntity(*this, type, name, caption, logarithmic, firstValue, secondValue, widthInches,
                           topInches, leftInches);
}
