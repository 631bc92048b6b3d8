#pragma once
// A canvas that writes an enhanced metafile (EMF). Every drawing operation
// becomes EMF records; pens, brushes and fonts become metafile objects that
// are created when first needed, selected, and deleted when replaced. The
// picture is size.cx x size.cy logical units, one unit being one pixel of a
// reference device of `dpi` pixels per inch; the frame (the picture's size in
// hundredths of a millimetre) follows from that unless set.
//
//   plat::EmfCanvas emf(plat::Size{800, 600});
//   emf.rectangle(10, 10, 100, 50);
//   emf.save(path, &error);            // or QByteArray bytes = emf.finish();

#include "platform/Canvas.h"
#include "platform/MetafileCommon.h"
#include "platform/Bytes.h"

#include <QByteArray>
#include <map>

namespace plat {

class EmfCanvas : public Canvas {
public:
    explicit EmfCanvas(Size size, int dpi = 96);
    ~EmfCanvas() override;

    // The frame in hundredths of a millimetre (default: the size at dpi).
    void setFrame(const Rect& frame) { m_frame = frame; }
    Rect frame() const { return m_frame; }
    void setDescription(const QString& text) { m_description = text; }

    int dpiX() const override { return m_dpi; }
    int dpiY() const override { return m_dpi; }
    Size deviceSize() const override { return m_size; }

    // Ends the picture (end-of-file record, header) and returns its bytes.
    // Drawing after finish() is ignored.
    QByteArray finish();
    bool finished() const { return m_finished; }
    // finish() and write the file safely (temporary file and rename).
    bool save(const QString& path, QString* error = nullptr);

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
    std::size_t begin(std::uint32_t type);
    void end(std::size_t at);
    void bounds(std::size_t at, const Rect& deviceBounds);
    Rect deviceBoundsOf(const std::vector<Point>& pts, int grow) const;
    std::uint32_t newHandle();
    void deleteHandle(std::uint32_t h);
    void selectHandle(std::uint32_t h);

    // Bring the metafile's selected objects and modes in line with the canvas.
    void syncCommon();
    void syncPen(const Pen& p);
    void syncBrush(const Brush& b);
    void syncFont();
    void syncText();
    void syncClip();
    void syncTransform();
    void writeU32Record(std::uint32_t type, std::uint32_t v);
    void writePoints(std::uint32_t type16, std::uint32_t type32, const std::vector<Point>& pts);
    void writeCoordinates(const std::vector<Point>& pts, bool small);
    void writePolygons(const std::vector<std::vector<Point>>& polys, int grow);
    void putRect(const Rect& r);
    void drawBoxShape(std::uint32_t type, const Rect& r);

    Size m_size;
    int m_dpi;
    Rect m_frame;
    QString m_description;
    ByteWriter m_out;
    std::uint32_t m_records = 0;
    bool m_finished = false;
    QByteArray m_result;

    std::vector<bool> m_used; // handle slots, index 0 is the metafile itself
    std::uint32_t m_penHandle = 0, m_brushHandle = 0, m_fontHandle = 0; // 0: a stock object
    std::optional<Pen> m_pen;
    std::optional<mf::BrushKey> m_brush;
    std::shared_ptr<const QImage> m_patternKeep;
    std::optional<Font> m_font;
    std::optional<COLORREF> m_textColor, m_bkColor;
    std::optional<int> m_bkMode, m_polyFill;
    std::optional<unsigned> m_textAlign;
    std::optional<std::optional<Region>> m_clip;
    std::optional<XForm> m_xform;
};

} // namespace plat
