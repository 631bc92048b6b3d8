#pragma once
// The metafile renderer: draws a whole compiled log - the chosen header, the
// whole body and the chosen footer - as one tall vector picture, a Windows
// metafile (WMF) or an enhanced metafile (EMF), in units of 1/96 inch. It is
// the screen renderer drawing onto a metafile canvas with the layout of a
// continuous log of one page, less what a metafile does not carry: raster
// strips, section hatches and the report section.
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

    // Not drawn in metafiles.
    void DrawRasterStrip(const QString& fileName, std::uint8_t frame, double x1, double y1, double x2, double y2,
                         std::uint8_t stretch, std::uint8_t keepWidth, std::int32_t firstRow,
                         std::int32_t rowLimit) override;
    void FillSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour, std::uint8_t ignored,
                          double x1, double y1, double x2, double y2) override;

private:
    int m_headerKind = 0;
    int m_footerKind = 0;
};

// Libraries that read through to another device's libraries (the export
// renderers draw with the libraries of the renderer they export).
std::unique_ptr<TDeviceLibraries> BorrowedDeviceLibraries(TDeviceLibraries& libraries);
