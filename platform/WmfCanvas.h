#pragma once
// A canvas that writes a Windows metafile (WMF), optionally with the 22-byte
// placeable header in front. The picture is size.cx x size.cy logical units,
// one unit being one pixel at `dpi` pixels per inch (the placeable header's
// units per inch).
//
// Windows metafiles hold 16-bit coordinates. Drawing is clipped to the range
// -32768..32767 after the world transform (lines, polygons and rectangles are
// cut at the edge of that range); text, pixels and pictures whose place lies
// outside it are left out and counted by droppedCount(). There is no world
// transform in a WMF: the writer applies it to the coordinates itself.
//
// A polyline longer than a record holds (16000 points) is written as several
// records; a longer polygon as one PolyPolygon record of shorter polygons
// that fill the same area, and its outline as polylines.
//
// Clip regions become a saved device state with an intersecting and excluded
// rectangles, restored when the clip changes.

#include "platform/Canvas.h"
#include "platform/MetafileCommon.h"
#include "platform/Bytes.h"

#include <QByteArray>
#include <QPointF>

namespace plat {

// The message of a metafile export whose texts held letters it could not
// write (WmfCanvas::unwrittenLetters).
QString UnwrittenLettersNotice(const QString& file, const QString& letters);

class WmfCanvas : public Canvas {
public:
    explicit WmfCanvas(Size size, int dpi = 96, bool placeable = true);
    ~WmfCanvas() override;

    // The placeable header's bounding box (default: 0, 0, size).
    void setBoundingBox(const Rect& bbox) { m_bbox = bbox; }

    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }
    Size deviceSize() const override { return m_size; }

    QByteArray finish();
    bool finished() const { return m_finished; }
    bool save(const QString& path, QString* error = nullptr);
    // Drawing operations left out because they lay outside the 16-bit range.
    int droppedCount() const { return m_dropped; }
    // The letters of texts that no code page of a font character set holds
    // together with the rest of their text, written as '?' (each once, in
    // the order met). Other texts are written in the code page that holds
    // them, the font's character set set to match.
    const QString& unwrittenLetters() const { return m_unwritten; }

protected:
    void doLine(Point from, Point to) override;
    void doPolyline(const std::vector<Point>& pts) override;
    void doPolygons(const std::vector<std::vector<Point>>& polys) override;
    void doRectangle(const Rect& r) override;
    void doEllipse(const Rect& r) override;
    void doFillRect(const Rect& r, const Brush& b) override;
    void doFillRegion(const Region& rgn, const Brush& b) override;
    void doSetPixel(int x, int y, COLORREF c) override;
    void doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                   const std::vector<int>& dx) override;
    void doStretchDraw(const Rect& dest, const QImage& picture, const Rect& src) override;
    Size doTextExtent(const QString& text) const override;
    TextMetrics doTextMetrics() const override;

private:
    struct Emitted {
        std::optional<Pen> pen;
        int penSlot = -1;
        std::optional<mf::BrushKey> brush;
        int brushSlot = -1;
        std::optional<Font> font;
        int fontSlot = -1;
        std::optional<COLORREF> textColor, bkColor;
        std::optional<int> bkMode, polyFill;
        std::optional<unsigned> textAlign;
    };

    void record(std::uint16_t func, const std::vector<std::int16_t>& params, const QByteArray& tail = {});
    int newSlot();
    void releaseSlot(int slot);
    void syncCommon();
    // The selected clip is more than one rectangle (a polygon's, say).
    bool shapedClip() const;
    // A polyline cut to the selected clip when that has a shape.
    void emitClippedPolyline(const std::vector<QPointF>& pts);
    void syncPen(const Pen& p);
    void syncBrush(const Brush& b);
    // charSet, when not negative, is written in place of the font's.
    void syncFont(int charSet = -1);
    void syncText();
    void syncClip();

    QPointF map(Point p) const;
    bool axisAligned() const;
    // Polylines and polygons in device units, cut to the 16-bit range.
    void emitPolyline(const std::vector<QPointF>& pts);
    // Polygons longer than a record holds are filled as fans of shorter
    // polygons and outlined as polylines.
    void emitPolygons(const std::vector<std::vector<QPointF>>& polys);
    void emitPolygonRecord(const std::vector<std::vector<QPointF>>& polys);
    std::vector<QPointF> mapAll(const std::vector<Point>& pts) const;

    Size m_size;
    int m_dpi;
    bool m_placeable;
    Rect m_bbox;
    ByteWriter m_out;
    std::uint32_t m_maxRecord = 0;
    bool m_finished = false;
    QByteArray m_result;
    int m_dropped = 0;
    QString m_unwritten;

    std::vector<bool> m_slots;
    std::size_t m_maxSlots = 0;
    Emitted m_em;
    bool m_clipActive = false;
    Emitted m_saved;
    std::optional<Region> m_clip;
    std::shared_ptr<const QImage> m_patternKeep, m_savedPatternKeep;
};

// The XOR of the first ten 16-bit words of a 22-byte placeable header.
std::uint16_t PlaceableChecksum(const QByteArray& header);
// A plain Windows metafile made placeable: its size field (in words, at
// offset 6) is set from the data, and the placeable header with the bounding
// box and units per inch is put in front.
QByteArray AddPlaceableHeader(const QByteArray& wmf, const Rect& bbox, int unitsPerInch);

} // namespace plat
