#pragma once
// Fonts: the Windows face names the stored files use mapped to the free,
// metric-compatible faces we draw with, the QFont for a logical font, and the
// one text measurer every canvas back end uses, so text is laid out the same
// on bitmaps, printers, metafiles and in tests.
//
// Face mapping: Arial, MS Sans Serif, Microsoft Sans Serif, Helvetica, Tahoma,
// Verdana -> Liberation Sans; Arial Narrow -> Liberation Sans Narrow; Times New
// Roman, Times, MS Serif -> Liberation Serif; Courier New, Courier -> Liberation
// Mono. Any other face is used as it is when the system has it, and becomes
// Liberation Sans otherwise.
//
// Heights follow the logical-font convention: a negative height is the
// character (em) height in pixels, a positive height the cell height (ascent
// plus descent), and 0 a default of 10 points at the device resolution. The
// em size is a whole number of pixels. Widths are the average character width
// (0: the face's own). Hinting and kerning are off so measurements do not
// depend on the machine.

#include "platform/Gdi.h"

#include <QFont>
#include <QString>
#include <memory>
#include <vector>

namespace plat {

// The face we draw with for a face name.
QString MapFontFace(const QString& face);

// The QFont for a logical font on a device of dpiY pixels per inch (dpiY only
// matters for the default height). Escapement is not applied: the canvas
// rotates the text. `antialias` false gives monochrome glyphs.
QFont MakeQFont(const Font& f, int dpiY, bool antialias = false);

// Measures text for a logical font, in pixels (logical units). Every
// character advances by its own whole-pixel width, so the width of a text is
// the sum of its characters' widths and drawing lays characters out at exactly
// the measured positions.
class TextMeasurer {
public:
    TextMeasurer(const Font& f, int dpiY);

    const QFont& qfont() const;
    const TextMetrics& metrics() const;
    // Whole-pixel advance of each UTF-16 unit of text (the second unit of a
    // surrogate pair advances 0).
    std::vector<int> advances(const QString& text) const;
    int advance(QChar c) const;
    // Width (sum of advances) and height (cell height) of a text.
    Size extent(const QString& text) const;
    // Underline and strike-out lines: offsets from the baseline (positive is
    // below it) of the top of the line, and the line thickness (>= 1).
    int underlineOffset() const;
    int strikeOutOffset() const;
    int lineThickness() const;
    // The em size in pixels the font is drawn at.
    int emPixels() const;

    struct Data;

private:
    std::shared_ptr<const Data> m_d;
};

} // namespace plat
