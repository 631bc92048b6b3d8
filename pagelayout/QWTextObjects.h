#pragma once
// The page objects that carry text: the text block (type id 6), a box of
// wrapped text whose height follows its text, and the single text (type id
// 5), one line at an anchor point turned by an angle, with a frame that turns
// with it. Both lay out their text through TTextFormat, so it breaks and
// measures the same on the screen, the printer and in pictures. The helpers
// here are shared by every kind that prints text.

#include "pagelayout/QWBase.h"
#include "pagelayout/TextFormat.h"

#include <array>
#include <functional>

namespace qw {

// The canvas font for a page font on a drawing context: the em height in
// device pixels scaled by the context (its size scale), and the point size
// the formatter measures with (in floating point, not rounded).
struct TScaledFont {
    plat::Font Font;
    double PointSize = 0;
};
TScaledFont ScaleFont(const TQWFont& font, const TDraw& draw);

// Reads an object's keyed values to the end of its list: every string is a
// key given to readKey; a value that is no string and follows a key no kind
// knows is passed over. Then atEnd, then the list end. False (the object is
// dropped) when the reader failed; a stream that ran out is thrown on.
bool ReadKeyedList(TQWReader& r, const std::function<void(const QString&)>& readKey,
                   const std::function<void()>& atEnd);

class TQWTextBlock : public TQWRectangle {
public:
    TQWTextBlock(int layerId, int typeId = qwTextBlock);

    TQWFont Font;
    QString Text;
    int HorzAlign = 0; // 0 left, 1 centre, 2 right
    int VertAlign = 0; // 0 top, 1 centre, 2 baseline (single text only)

    bool HasText() const { return !Text.isEmpty(); }
    void Draw(TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;
    // Fill and frame over a device outline (the box, or the turned box).
    void SelectPatternOrBrush(TDraw& draw, const TRect& box);
};

class TQWText : public TQWTextBlock {
public:
    TQWText(int layerId, int typeId = qwText);

    // Corners 0..3 of the turned box and the turned anchor (4), in device
    // pixels, as computed by the last drawing.
    std::array<TPoint, 5> Corners{};
    TPoint Origin{0, 0}; // the anchor, page units

    void SetAngle(int degrees) { Angle = degrees; }
    void UpdateGeometry() override;
    void SetBounds(const TRect& r) override;
    void Draw(TDraw& draw) override;
    void DrawDragOutline(TDraw& draw, int dx, int dy) override;
    void MoveBy(int dx, int dy) override;
    bool ContainsPoint(int x, int y, TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;

private:
    void placeBoundHandles(const TRect& r);
};

} // namespace qw
