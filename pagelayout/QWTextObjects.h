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
#include <vector>

namespace qw {

// The canvas font for a page font on a drawing context: the em height in
// device pixels scaled by the context (its size scale), and the point size
// the formatter measures with (in floating point, not rounded).
struct TScaledFont {
    plat::Font Font;
    double PointSize = 0;
};
TScaledFont ScaleFont(const TQWFont& font, const TDraw& draw);

// Device coordinates of the kinds here are held within +-2^28 pixels (far
// off any page even on a printer), so that their arithmetic never overflows
// whatever a document holds.
constexpr int kDeviceLimit = 1 << 28;
int ClampDevice(long long v);
TRect ClampDeviceRect(const TRect& r);

// Reads an object's keyed values to the end of its list: every string is a
// key given to readKey; a value that is no string and follows a key no kind
// knows is passed over. Then atEnd, then the list end. False (the object is
// dropped) when the reader failed; a stream that ran out is thrown on.
// readKey returns false for a key the kind does not know; a key another kind
// knows then has its value passed over as that kind reads it.
bool ReadKeyedList(TQWReader& r, int typeId, const std::function<bool(const QString&)>& readKey,
                   const std::function<void()>& atEnd);

// The keyed values of an object as they were read, and the object's own
// writing of what it read. An object that has not changed since is written
// back with the bytes it was read from, so that a document is saved back
// byte for byte whatever order and keys its writer used. Neither holds the
// bytes of an embedded file: they are left out of both, and the file that
// holds them (the object's working copy) is named, so that they are written
// from it, or left to the writer's sink, where they belong.
struct TKeptFile {
    QString File;
    qint64 Size = 0;
    qsizetype At = 0; // where its bytes belong
    friend bool operator==(const TKeptFile& a, const TKeptFile& b) { return a.File == b.File && a.Size == b.Size; }
};
struct TKeptBytes {
    QByteArray Raw;
    std::vector<TKeptFile> RawFiles;
    QByteArray Serial;
    std::vector<TKeptFile> SerialFiles;
};
using TValueWriter = std::function<void(TQWWriter&)>;
bool ReadKeyedListKept(TQWGObject& o, TQWReader& r, const std::function<bool(const QString&)>& readKey,
                       const std::function<void()>& atEnd, TKeptBytes& kept, const TValueWriter& writeFresh);
void WriteKeptOrFresh(const TQWGObject& o, TQWWriter& w, const TKeptBytes& kept, const TValueWriter& writeFresh);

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
    // The object's values as this build writes them.
    virtual void WriteFresh(TQWWriter& w);
    TKeptBytes m_kept;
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
    bool ReadData(TQWReader& r) override;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;
    void WriteFresh(TQWWriter& w) override;

private:
    void placeBoundHandles(const TRect& r);
};

} // namespace qw
