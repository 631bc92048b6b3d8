#pragma once
// Body columns that print text from the data: the text column (one text
// hanging down from each depth), the vertical text column (a text turned
// along each interval, with arrows to its ends) and the interval text column
// (a value text inside each interval, with a box around it). Also the text
// measurement these columns and the description column share.

#include "foundation/Utils.h"

#include <QString>
#include <memory>

class TQNCompLog;
class TldBase;
class TTextFormat;
namespace plat {
class Canvas;
class BitmapCanvas;
}

// The entity's FONT (the item font defaults when it has none).
TItemFont EntityFont(const TldBase& entity);

// Measures text as the compiled log's player lays it out: the font at the
// given resolution on the compiler's work canvas (or a small bitmap of its
// own when there is none), without margins.
class TColumnTextMeasure {
public:
    TColumnTextMeasure(TQNCompLog& c, const TItemFont& font, int resolution);
    ~TColumnTextMeasure();
    TColumnTextMeasure(const TColumnTextMeasure&) = delete;
    TColumnTextMeasure& operator=(const TColumnTextMeasure&) = delete;

    // The height of one line, measured on "O", in pixels.
    double LineHeight() const;
    // The height in pixels of the text wrapped into a width of pixels.
    double WrappedHeight(const QString& text, int width, int flags);

private:
    std::unique_ptr<plat::BitmapCanvas> m_own;
    std::unique_ptr<TTextFormat> m_format;
};

// The text column's line clean-up: trailing blanks and control characters
// go from every line before the first empty line; lines end in CR LF.
QString TrimLineEnds(const QString& text);

// The column handlers (entities: TldTextColumn, TldVerticalText,
// TldIntervalText).
void PlotTextColumn(TQNCompLog& c, TldBase& entity);
void PlotVerticalText(TQNCompLog& c, TldBase& entity);
void PlotIntervalText(TQNCompLog& c, TldBase& entity);
