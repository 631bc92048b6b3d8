#pragma once
// Raster page objects: TQWRaster (type 8) places a picture file inside its
// rectangle's margins, stretched or at the picture's proportions;
// TQWWorldRaster (type 10) places a georeferenced picture whose size on the
// page follows from its world file and a scale. The picture is linked by
// name or embedded in the document (then it is read from a temporary working
// copy). Each keeps the picture resampled to the screen's device size in a
// cache, so a redraw at the same zoom is a single copy.

#include "pagelayout/QWBase.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

namespace qw {

// Offers an open-picture dialog on a name that cannot be found; gives the
// chosen file, or an empty text. Installed by the page window; without one
// the name is kept.
using TPictureSearch = std::function<QString(const QString& name, bool worldFile)>;
void SetPictureSearch(TPictureSearch search);

// The open-dialog filters of the picture and world-file fields.
extern const char* const kRasterFilter;
extern const char* const kWorldFilter;

// While one lives, an embedded picture read into a raster object is not
// written to a working file at once: the object keeps its bytes until
// WritePendingPicture. The undo reads a snapshot so, and gives each restored
// picture whose bytes the page already holds in a file that file instead.
class TDeferEmbeddedPictures {
public:
    TDeferEmbeddedPictures();
    ~TDeferEmbeddedPictures();
    TDeferEmbeddedPictures(const TDeferEmbeddedPictures&) = delete;
    TDeferEmbeddedPictures& operator=(const TDeferEmbeddedPictures&) = delete;
    static bool Active();
};

class TQWRaster : public TQWRectangle {
public:
    TQWRaster(int layerId, int typeId = qwRaster);
    ~TQWRaster() override;

    QImage Cache;
    int CacheZoom = -999;
    // On screen, a picture too large to make whole at its zoom keeps only
    // the part around what the window shows: CachePart is that part in
    // device pixels from the picture's top-left (CacheIsPart set). Zoomed
    // in beyond the picture's own size, Cache holds the picture's own
    // pixels under that part and is stretched over it.
    QRect CachePart;
    bool CacheIsPart = false;
    QSize CacheFullSize; // the whole picture's size on the device
    // The box inside the margins on the device the cache was made for: a
    // picture moved keeps its cache, one drawn into a box of another size
    // is made anew.
    QSize CacheBox;

    bool EqualScale = true;
    double HMargin = 0.12; // inches
    double VMargin = 0.12;
    QString PictureName;
    bool Embedded = false;
    QString WorkingFile;

    // Embedded bytes read while pictures were deferred, not yet in a file
    // (WorkingFile is then a name of its own that names no file).
    bool HasPendingPicture() const { return m_hasPending; }
    // Writes them to the working file; false when they could not be written
    // (the object then has no working file, as after a failed read).
    bool WritePendingPicture();
    // The object took a file holding the same bytes: they are dropped.
    void DropPendingPicture();

    void Draw(TDraw& draw) override;
    void EndHandleDrag(TDraw& draw) override;
    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override;

    // The picture at its size on the context's device into target; false
    // (target untouched) when the picture cannot be loaded. Throws
    // ERasterError "Error: The file "name" cannot be found." when the
    // working picture is missing. With drawnSize, the picture is made at
    // the smaller of its own pixels and the device's each way, and
    // drawnSize receives its size on the device: the device scales it (a
    // printer, whose PDF then holds no more pixels than the picture has).
    virtual bool RenderBitmap(TDraw& draw, QImage& target, QSize* drawnSize = nullptr);
    // As RenderBitmap; on a screen context whose picture is larger than the
    // screen cache holds, only the part around shown (device pixels) is made
    // and part says where it lies from the picture's top-left (else part is
    // empty and isPart false). Nothing is refused for its size on screen.
    bool RenderShownBitmap(TDraw& draw, const TRect& shown, QImage& target, QRect& part, bool& isPart,
                           QSize& full);
    // What the screen shows of a picture drawn larger than its cache holds:
    // partOf gives the part (pixels from the picture's top-left, null for
    // the whole, a pixel when none of it is shown) of a picture drawn
    // width x height; made receives the part
    // the picture was read as (null when it was read whole).
    struct TShownPart {
        std::function<QRect(long long width, long long height)> partOf;
        QRect made;
        // Set when the part was read at the picture's own pixels (drawn
        // larger than it is): the drawn rectangle the picture spans.
        QRect covered;
    };
    // The picture loaded for its size on the context's device (width x
    // height pixels, not above 0 for no picture); atSize when the picture is
    // already of that size (or of shown->made, when that is set). False
    // when there is nothing to draw.
    virtual bool LoadForDevice(TDraw& draw, QImage& picture, long long& width, long long& height, bool& atSize,
                               TShownPart* shown = nullptr);
    // On a device that takes a large picture in bands (a printer), the
    // picture read in one pass at the smaller of its own pixels and the
    // device's, each band handed to the device as it is read, which scales
    // it: true when drawn so; false to draw it whole (a small picture, a
    // kind the row readers leave to the whole reader, one read before
    // without success). Throws ERasterError with the reason.
    virtual bool DrawInBands(TDraw& draw);
    // On an export, a picture of `own` pixels drawn at W x H that is drawn
    // at or above its own pixels, or lies partly off the device: the part
    // on the device made at the drawn size a band at a time (true), never
    // the picture read whole; false to draw it as a whole reading does (a
    // reduction wholly on the device, a kind the row readers leave to the
    // whole reader, one read before without success).
    bool DrawPartOnDevice(TDraw& draw, QSize own, long long W, long long H);
    // The largest picture (pixels) the screen's cache keeps whole; of a
    // larger one it keeps the part around what is shown.
    virtual long long ScreenWholePixels() const;
    // A metafile printed or exported is played onto the device as the
    // drawing it is (no picture of it is made); false when the picture is
    // no metafile. Throws ERasterError with the reason.
    bool PlayMetafile(TDraw& draw);

    virtual void SetPictureFile(const QString& name);
    virtual void SetEmbedded(bool embedded);
    virtual bool HasFile() const;
    // The device point of the picture's top-left corner (inside the margins).
    TPoint PicturePoint(const TDraw& draw) const;
    // The box inside the margins in device pixels of a context.
    QSize InnerBox(const TDraw& draw) const;
    // The margins in device pixels of a context.
    int MarginX(const TDraw& draw) const;
    int MarginY(const TDraw& draw) const;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;
    void EndOfRead() override;
    // Reads to the list end; false when a value was wrong.
    bool ReadKeys(TQWReader& r);
    // Asks to search for a missing file; gives the name to use. `chosen`
    // (when given) is set when the user chose another file.
    static QString FindFile(const QString& name, bool worldFile, bool* chosen = nullptr);
    // A linked file's name as a raster takes it: the file is looked for
    // (FindFile) and taken when it exists and is another than `current`, or
    // when no name is set yet. True when another existing file was taken;
    // a file the user chose in place of a missing one is a LinkReplaced.
    bool TakeLinkedName(QString& current, const QString& name, bool worldFile);
    void WriteRasterKeys(TQWWriter& w, bool fullName);
    // A linked file's name as read, taken from the folder of the document
    // it was read from (LinkedFileName).
    QString LinkedReadName(const QString& name) const;

    // A picture that could not be read is not read again (nor reported
    // again) at the next zoom or export: only once its file has changed.
    bool FailedBefore(const QString& file) const;
    void NoteLoad(const QString& file, bool loaded);
    // The size on the device of a picture of `own` pixels inside the
    // margins, at its own proportions when EqualScale is set.
    void FittedSize(const TDraw& draw, QSize own, long long& width, long long& height) const;
        // Whether the cache holds all of the picture that is shown.
    bool CacheShows(const TDraw& draw, const TRect& shown) const;
    // The red frame of a linked picture that cannot be found.
    void DrawMissing(TDraw& draw) const;

    QString m_readName;
    QString m_readFolder;
    bool m_readEmbedded = false;
    // An embedded file read is written to its working file straight from
    // the document, a block at a time, never held whole (while pictures are
    // deferred its bytes are kept instead). Read: its bytes, the file
    // written (removed with an object that is not read to its end) and
    // whether that failed.
    // While pictures are deferred, the bytes stay where they are: in the
    // document file being read (Source, from SourceAt), in a file that holds
    // them whole (SourceWhole: the working file is then a second name of
    // it), or, for a document read from memory, copied.
    struct TReadEmbedded {
        QByteArray Bytes;
        QString Source;
        qint64 SourceAt = 0;
        bool SourceWhole = false;
        qint64 Size = 0;
        QString Written;
        bool Failed = false;
        ~TReadEmbedded();
        void Take(TQWReader& r, const QString& extension);
        // Takes what another holds, leaving it empty.
        void TakeFrom(TReadEmbedded& other);
        // The working file: the one written (named with the extension known
        // now), or one written from where the bytes are held, a block at a
        // time; empty when none could be.
        QString WorkingFile(const QString& extension);
        void Clear();
    };
    TReadEmbedded m_readPictureFile;

private:
    TReadEmbedded m_pending;
    QString m_pendingExtension;
    bool m_hasPending = false;
    QString m_failedFile;
    qint64 m_failedSize = -1;
    qint64 m_failedTime = 0;
};

// The six terms of a world file: pixel width A, rotation terms D and B,
// pixel height E, and the world position C, F of the top-left pixel.
struct TWorldParams {
    double A = 1, D = 0, B = 0, E = 1, C = 0, F = 0;
};
// Reads a world file: numbers with '.' in every locale (as world files are
// written), and with the user's decimal separator only when a line does not
// read so; false (the fallback A = E = 1, the rest 0, in params) for a
// missing file, fewer than six lines, a line that is no number or a zero
// pixel size.
bool ReadWorldFile(const QString& fileName, TWorldParams& params);

// A picture sheared by its world file's rotation terms onto a bitmap
// cleared to the outer colour. The object made from two files reads the
// picture at its own size; a world raster reads its picture at the size it
// is drawn and shears that (TQWWorldRaster::LoadForDevice).
class TWorldBitmap {
public:
    // shownName is the picture's name in a message (the working copy's when
    // empty).
    TWorldBitmap(const QString& pictureFile, const QString& worldFile, plat::COLORREF outerColor,
                 const QString& shownName = {});

    QImage Bitmap; // null when the picture could not be loaded
    TWorldParams Params;
    bool WorldFileRead = false;
    int OffsetX = 0;
    int OffsetY = 0;
    plat::COLORREF OuterColor = plat::clWhite;

    // The shear of a picture: every pixel (x, y) moves to
    // (x + y * D, y - x * B), written with sub-pixel weights. Throws
    // ERasterError when the sheared picture is past the picture limit.
    static QImage Shear(const QImage& picture, double d, double b, plat::COLORREF outer, int& offsetX,
                        int& offsetY);
    // The size of the sheared picture of a picture of that size, as Shear
    // makes it.
    static QSize ShearedSize(QSize picture, double d, double b);
};

// The world rectangle of a picture and its world file: left = C, top = F,
// right = C + w * A, bottom = F + h * E, ordered so that left < right and
// top > bottom. False when a file does not exist; throws ERasterError
// "Error line N : invalid World File [file]" for a line that is missing, no
// number ('.' only) or a zero pixel size, and "<reason> - Opening Image File
// [file]" for a picture that cannot be read.
bool ReadWorldExtent(const QString& pictureFile, const QString& worldFile, double& left, double& top, double& right,
                     double& bottom);
// World units per page inch that fit the world rectangle inside an object of
// widthInches x heightInches less its margins (the larger of the two
// directions' scales); 0 when the inner size is not above 0.
double WorldAutoScale(double left, double top, double right, double bottom, double widthInches,
                      double heightInches, double hMarginInches, double vMarginInches);

class TQWWorldRaster : public TQWRaster {
public:
    TQWWorldRaster(int layerId, int typeId = qwWorldRaster);
    ~TQWWorldRaster() override;

    QString WorldName;
    double Scale = 100.0;      // world units per page inch
    std::uint8_t Units = 0;    // the dialog's scale unit: 0 inch, 1 centimetre
    QString WorkingWorld;
    bool WorldEmbedded = false;

    void WriteData(TQWWriter& w) override;
    bool ReadData(TQWReader& r) override;
    bool EditOptions(const TPoint& screenPoint) override;
    // The sheared picture and its size at world scale. Throws ERasterError
    // for a missing working picture, and "Error line N : invalid World File
    // [file]" when the world file cannot be read (the cache keeps the
    // previous picture).
    bool LoadForDevice(TDraw& draw, QImage& picture, long long& width, long long& height, bool& atSize,
                       TShownPart* shown = nullptr) override;
    // A printer takes the sheared picture in bands of the part on its page
    // (inside its clip), each read at most at the picture's own pixels and
    // sheared alone, as the screen makes the part it shows.
    bool DrawInBands(TDraw& draw) override;
    // A sheared picture takes five times its pixels while it is made (the
    // shear's running sums): kept whole to a quarter of a plain picture's
    // size.
    long long ScreenWholePixels() const override;
    // On screen, the part of the sheared picture shown: the picture's pixels
    // under it read (at the drawn size, at most the picture's own) and
    // sheared alone. 1 made (covered: the drawn rectangle it spans), 0 when
    // the picture is to be made whole, -1 when it cannot be read.
    // `between`, when given, is asked before each row of the file is read
    // (it throws to stop the reading).
    int ShearShownPart(const TWorldParams& p, QSize own, QSize read, QSize drawn, const QRect& part, QImage& picture,
                       QRect& covered, const QString& shownName, const std::function<void()>& between = {});

    void SetPictureFile(const QString& name) override;
    void SetWorldFile(const QString& name);
    void SetEmbedded(bool embedded) override;
    bool HasFile() const override { return HasFiles(); }
    bool HasFiles() const;
    bool GetWorldExtent(const QString& picture, const QString& world, double& left, double& top, double& right,
                        double& bottom) const;

protected:
    bool ReadKey(TQWReader& r, const QString& key) override;
    void EndOfRead() override;
    // The world file's terms, the picture's own size, the size it is read
    // at (the sheared picture as large as it is drawn) and its size on the
    // device; false when there is nothing to draw. Throws as LoadForDevice.
    bool Geometry(TDraw& draw, TWorldParams& p, QSize& own, QSize& read, long long& width, long long& height);

private:
    QString m_readWorldName;
    TReadEmbedded m_readWorldFile;
};

// A new raster of type 8 on the layer with those bounds (page units);
// nullptr when the picture does not exist or its working copy cannot be
// made. An embedded raster reads its own temporary copy, never the file
// named here.
std::unique_ptr<TQWRaster> CreateRasterObject(const QString& pictureFile, int layerId, int left, int top, int right,
                                              int bottom, bool embedded);

} // namespace qw
