#pragma once
// Plays Windows metafiles (WMF, placeable or not) and enhanced metafiles
// (EMF) onto any canvas, scaled into a destination rectangle. This is how WMF
// and EMF pictures are loaded: RenderMetafileToImage draws one over white.
//
// Reading is bounded: load() checks the framing of every record (a record of
// size 0, or one reaching past the end, or a missing end-of-file record makes
// the file refused), and every record's fields are read through a bounded
// reader, so a damaged file gives a message naming the record, never a crash
// or a hang. Records the player does not know are skipped.
//
//   plat::MetafilePlayer mf;
//   if (!mf.load(bytes, fileName, &error)) ...
//   mf.play(canvas, plat::Rect{0, 0, 400, 300}, &error);

#include "platform/Canvas.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

namespace plat {

enum class MetafileKind { Unknown, Wmf, PlaceableWmf, Emf };

// The kind of metafile the bytes hold, by their first bytes.
MetafileKind DetectMetafileKind(const QByteArray& data);

class MetafilePlayer {
public:
    MetafilePlayer();
    ~MetafilePlayer();

    // Reads the file's header and checks the framing of its records. Returns
    // false with a message naming the file (source) and the record when the
    // file is not a metafile or is truncated or damaged.
    bool load(const QByteArray& data, const QString& source = {}, QString* error = nullptr);
    // The same for a regular file of at most kMetafileRead (ReadLimits.h).
    bool loadFile(const QString& path, QString* error = nullptr);
    bool isLoaded() const { return m_kind != MetafileKind::Unknown; }
    MetafileKind kind() const { return m_kind; }
    std::size_t recordCount() const { return m_records.size(); }

    // The picture's own size in pixels at dpi: from the placeable header's
    // bounding box and units per inch, the enhanced metafile's frame, or (a
    // plain WMF) its window extent taken as pixels at 96 per inch.
    Size sizeAt(int dpi = 96) const;

    // Draws the picture so that its frame fills dest (logical units of the
    // canvas). The canvas's state is saved and restored around the playing;
    // clip regions of the picture are combined with the canvas's own clip.
    // Returns false with a message when a record is damaged (what was drawn
    // before it stays drawn).
    bool play(Canvas& canvas, const Rect& dest, QString* error = nullptr) const;

    struct RecordRef {
        std::uint32_t type = 0;
        std::size_t offset = 0; // of the record's parameters (after type and size)
        std::size_t size = 0;   // bytes of parameters
        std::size_t index = 0;
    };

private:
    friend class MetafilePlayback;
    QByteArray m_data;
    QString m_source;
    MetafileKind m_kind = MetafileKind::Unknown;
    std::vector<RecordRef> m_records;
    // Placeable WMF: bounding box and units per inch.
    Rect m_bbox;
    int m_inch = 0;
    // EMF header.
    Rect m_emfBounds, m_emfFrame;
    Size m_emfDevice, m_emfMillimeters;
    std::uint32_t m_handles = 0;
    // Plain WMF: the picture's extent found in its records.
    QRectF m_window;
    std::uint32_t m_wmfObjects = 0;
};

// Loads a WMF or EMF picture and draws it over white into a new 32-bit image
// of the given size (the picture's own size at 96 pixels per inch when size is
// empty). Returns a null image and a message when the bytes are not a
// readable metafile.
QImage RenderMetafileToImage(const QByteArray& bytes, Size size, QString* error = nullptr,
                             const QString& source = {});
// The same for a file; the message names the file.
QImage RenderMetafileFileToImage(const QString& path, Size size, QString* error = nullptr);
// The part (pixels from the top-left; the whole when null) of a loaded
// picture drawn at size over white: only the part is made, so a picture
// drawn large or zoomed far in costs no more than the part. A null image
// and a message when the part is too large or a record is damaged.
QImage RenderMetafilePart(const MetafilePlayer& mf, Size size, const QRect& part, QString* error = nullptr);

} // namespace plat
