#pragma once
// The fill style dialog "Fill Style + Color" (a colour and one of the eight
// fill style bytes: 0 solid, 1 none, 2 horizontal, 3 vertical, 4 forward
// diagonal, 5 backward diagonal, 6 cross, 7 diagonal cross), the swatch
// painter of the fill previews, and the fill picker that opens the dialog
// from a swatch.

#include "foundation/DrawRecords.h"
#include "platform/Gdi.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <cstdint>
#include <functional>

class QLabel;
class QListWidget;
class TColorBtn;

namespace plat {
class Canvas;
}

// A fill sample over the rectangle: white ground, then the rectangle filled
// with the fill (style 1, no fill, as white) and outlined in the colour, in
// black when the colour is white.
void DrawFillSwatch(plat::Canvas& canvas, const plat::Rect& rect, plat::COLORREF colour, int style);

class TFillStyleFrm : public QDialog {
public:
    explicit TFillStyleFrm(QWidget* parent = nullptr);

    TColorBtn* ColorBtn = nullptr;
    // Eight items, one per fill style byte, each drawn as its fill.
    QListWidget* PatternList = nullptr;

    // Draws list item i into a rectangle of a canvas: the fill inset by 4
    // pixels, framed 4 pixels wide in blue when selected, else in white.
    void PatternListDrawItem(plat::Canvas& canvas, int index, const plat::Rect& rect, bool selected) const;
};

// Drives the fill style dialog instead of showing it (tests): returns true
// for OK. Unset, the dialog runs modally.
extern std::function<bool(TFillStyleFrm&)> gFillStyleRunner;

// Shows the dialog on a colour and a style; on OK writes both back and
// returns true, otherwise leaves them and returns false.
bool SetupFillStyle(plat::COLORREF& colour, std::uint8_t& style, QWidget* parent = nullptr);

// A fill picker: the swatch of a working fill in a raised panel that looks
// pressed while the mouse is down; a click runs SetupFillStyle on the fill.
class TFillPicker : public QFrame {
public:
    explicit TFillPicker(int width = 71, int height = 31, QWidget* parent = nullptr);
    TBrushSpec fill() const { return m_fill; }
    void setFill(const TBrushSpec& f);
    // The swatch as drawn.
    const QImage& picture() const { return m_picture; }
    // What a click does: the fill style dialog; true when the fill changed.
    bool Click();
    // Raised after a click changed the fill.
    std::function<void()> OnChange;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void redraw();
    TBrushSpec m_fill;
    QImage m_picture;
    QLabel* m_image = nullptr;
};
