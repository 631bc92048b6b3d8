#pragma once
// The metafile renderer: draws a whole compiled log - the chosen header, the
// whole body and the chosen footer - as one tall vector picture, a Windows
// metafile (WMF) or an enhanced metafile (EMF), in units of 1/96 inch. It is
// the screen renderer drawing onto a metafile canvas with the layout of a
// continuous log of one page, less what a metafile does not carry: raster
// strips, section hatches and the report section. Its own steps:
//  - x positions are truncated, not rounded; line widths are units at 96
//    per inch of the screen's pixels (a pen width record is taken as it is);
//  - vector symbols are drawn at twice the screen's scale;
//  - section texts take their size from the record (a WMF's a size larger,
//    with narrower spacing); labels in a WMF are a size smaller;
//  - texts kept inside the body are held within the margins around it;
//    descriptions are cut only to their own box (a boxed one outlined), with
//    lines as high as "Xy"; text boxes are set in by their inset on every log
//    and cut only at the body's top and the footer; interval texts are
//    written as text (a WMF's at a cell height of the point size);
//  - a hatched bar is a white box with the hatched box over it, outlined in
//    its colour when framed or clear;
//  - footer items lie at the footer's top plus their offset (text boxes and
//    colour ramps one unit higher);
//  - lines, arrows, polylines, curves, arcs and circles are drawn whole, cut
//    only at the picture's bottom (arcs and circles as the base device's
//    chains of one-degree chords); column lines run from the header's bottom
//    to the footer's top; section lines between their own ends;
//  - fills between curves take whole runs, cut to the picture below the
//    body's top (not at the body's bottom); their outlines are drawn whole
//    in the recorded width;
//  - fonts take their size in points at 96 units per inch and bold as a
//    plain bold (700); text boxes and header text boxes make their own font
//    at the canvas's resolution;
//  - a metafile picture in a header or footer is written as a placeable
//    metafile to TempMetafileName(), painted into a bitmap of its box's size,
//    stretched in and the file removed; header raster symbols set the pen
//    and brush to their colour;
//  - labels, depth texts, symbols, markers, tadpoles, filled rectangles,
//    polygon fills, colour ramps, pictures and raster symbols are not cut to
//    the body; raster symbols are scaled to their box pixel for pixel.
//
//   logmf_object mf(libraries);
//   mf.FileName = "well.qnt";
//   mf.loadFile();
//   mf.Enhanced = true;
//   mf.MetafileName = "well.emf";
//   if (mf.Prepare(1, 1, &error)) mf.WriteMetafile(&error);
//
// Metafile coordinates are 16-bit: a picture taller or wider than 32767
// units (341 inches) is refused by Prepare with its size in the message.

#include "compiledlog/CorvObject.h"

class logmf_object : public corv_object {
public:
    explicit logmf_object(std::unique_ptr<TDeviceLibraries> libraries = nullptr);
    ~logmf_object() override;

    static constexpr std::int32_t UnitsPerInch = 96;
    // The largest picture side in units.
    static constexpr std::int32_t MaxUnits = 32767;

    QString MetafileName;
    bool Enhanced = false;
    std::int32_t TotalWidth = 0;  // units
    std::int32_t TotalHeight = 0; // units

    // Sets up the one-page layout with the header and footer kinds (0 none,
    // 1, 2) and computes the picture size; false (with the reason) when the
    // picture cannot be held in a metafile.
    bool Prepare(int headerKind, int footerKind, QString* error);
    // Draws the log onto a metafile canvas and writes MetafileName safely;
    // false with the reason when drawing or writing failed (no file is left
    // under the name then).
    bool WriteMetafile(QString* error);
    // The picture's bytes (what WriteMetafile writes).
    QByteArray RenderMetafile(QString* error);

    // The file a header metafile picture passes through on its way into the
    // picture (in the process's temporary folder; removed after each use).
    static QString TempMetafileName();

    // Drawing steps that differ from the screen renderer's.
    void SetPenWidth(std::int32_t width) override;
    void SetTextFont(const QString& face, std::int32_t pointSize, std::uint8_t style, plat::COLORREF colour) override;
    void DrawArc(double cx, double cy, double radius, double firstAngle, double secondAngle) override;
    void DrawSectionPicture(std::int32_t byteCount, const QByteArray& bytes, double x1, double y1, double x2,
                            double y2, std::uint8_t kind, std::uint8_t section) override;
    void DrawSectionBitmap(std::uint8_t section, const QByteArray& bmp, double x1, double y1, double x2,
                           double y2) override;
    void DrawSectionRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x1, double y1, double x2,
                                 double y2, plat::COLORREF background, std::uint8_t section) override;
    void DrawLabel(std::int32_t angle, std::uint8_t justification, double x, double y, double z, double size,
                   const QString& text, bool draw) override;
    void DrawClampedText(std::uint8_t direction, std::int32_t align, double x, double y, const QString& text,
                         std::uint8_t keepInside) override;
    void DrawWrappedText(std::uint8_t insetA, std::uint8_t insetB, double x1, double y1, double x2, double y2,
                         const QString& text) override;
    void DrawTextBox(const QString& text, std::int32_t pointSize, double x1, double y1, double x2, double y2,
                     std::int32_t formatFlags, double margin, double verticalInset) override;
    void DrawSectionText(std::int32_t size, std::int32_t angle, double x, double y, const QString& text,
                         std::uint8_t section) override;
    void DrawIntervalText(std::uint8_t leaderFlags, std::uint8_t direction, double x1, double y1, double x2,
                          double y2, std::uint8_t opaque, plat::COLORREF background, const QString& text) override;
    void DrawVectorSymbol(std::uint16_t symbol, double x, double y, double ignored16, double width, double height,
                          double ignored42) override;
    void DrawSymbolInInterval(std::uint16_t symbol, double x, double topY, double ignored16, double bottomY,
                              double width) override;
    void DrawSectionSymbol(std::uint16_t symbol, std::uint8_t section, double x, double y, double ignored16,
                           double width, double height, double ignored42) override;

    void DrawSectionTextBox(std::uint8_t section, std::int32_t formatFlags, double x1, double y1, double x2,
                            double y2, std::uint8_t frame, std::uint8_t opaque, plat::COLORREF fillColour,
                            std::int32_t textLength, const QString& text, std::int32_t pointSize, double leftMargin,
                            double topMargin, double rightMargin, double bottomMargin) override;
    void FillSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                              std::uint8_t reversed, double leftX, double topY, double rightX,
                              double bottomY) override;
    void DrawDepthText(std::uint8_t vertical, std::uint8_t transparent, double x, double y, std::int32_t align,
                       std::uint8_t centre, const QString& text) override;
    void DrawMarker(std::uint8_t kind, plat::COLORREF colour, double x, double y, double size) override;
    void DrawTadpole(plat::COLORREF colour, std::uint8_t style, double x, double y, double diameter,
                     double azimuth) override;
    void FillSolidRect(plat::COLORREF colour, double x1, double y1, double x2, double y2) override;
    void FillPolygon(std::int32_t pattern, std::uint8_t outline, double unitX, double unitY) override;
    void FillPolygonColor(plat::COLORREF colour, std::uint8_t b20, double d4, double d12, std::int32_t i21) override;
    void FillPolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX, double rightX,
                              std::uint8_t reversed) override;
    void FillColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX, double bottomY,
                       double rightX, double endX, std::uint8_t reversed) override;
    void DrawPictureFile(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::uint8_t stretch) override;
    void DrawRasterImage(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::int64_t byteCount, std::uint8_t stretch, std::uint8_t embedded,
                         std::uint8_t keepWidth) override;
    void DrawRasterSymbol(const TSymbolImage& image, plat::COLORREF colour, double x, double topY, double bottomY,
                          double size, plat::COLORREF background, std::uint8_t frame) override;
    void FillBetweenCurves(const TCurveFill& fill) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void DrawArrow(double x1, double y1, double x2, double y2, double headSize) override;
    void DrawColumnLine(double x) override;
    void DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2) override;
    void DrawPolyline() override;
    void DrawLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle) override;
    void FillHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                   std::uint8_t frame) override;

    // Not drawn in metafiles.
    void DrawRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                         std::int32_t rowLimit) override;
    void FillSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour, std::uint8_t ignored,
                          double x1, double y1, double x2, double y2) override;

private:
    // Runs a screen step with the body clip widened to the whole picture.
    template <class Step>
    void withoutBodyClip(Step step);

    int m_headerKind = 0;
    int m_footerKind = 0;
};

// Libraries that read through to another device's libraries (the export
// renderers draw with the libraries of the renderer they export).
std::unique_ptr<TDeviceLibraries> BorrowedDeviceLibraries(TDeviceLibraries& libraries);
