// The metafile renderer: the whole log on a WMF or EMF canvas.
#include "compiledlog/LogMfObject.h"

#include "foundation/Status.h"
#include "platform/EmfCanvas.h"
#include "platform/Numeric.h"
#include "platform/SafeFile.h"
#include "platform/WmfCanvas.h"

#include <QFileInfo>
#include <cmath>

namespace {

class BorrowedLibraries : public TDeviceLibraries {
public:
    explicit BorrowedLibraries(TDeviceLibraries& source) : m_source(source) {}
    std::optional<TPatternBytes> readPattern(int index) override { return m_source.readPattern(index); }
    std::optional<std::vector<TLibrarySegment>> readSymbol(int index) override { return m_source.readSymbol(index); }

private:
    TDeviceLibraries& m_source;
};

} // namespace

std::unique_ptr<TDeviceLibraries> BorrowedDeviceLibraries(TDeviceLibraries& libraries)
{
    return std::make_unique<BorrowedLibraries>(libraries);
}

logmf_object::logmf_object(std::unique_ptr<TDeviceLibraries> libraries) : corv_object(std::move(libraries)) {}

logmf_object::~logmf_object() = default;

bool logmf_object::Prepare(int headerKind, int footerKind, QString* error)
{
    m_headerKind = headerKind == 1 || headerKind == 2 ? headerKind : 0;
    m_footerKind = footerKind == 1 || footerKind == 2 ? footerKind : 0;
    try {
        SetResolution(UnitsPerInch);
        const double scale = header.VerticalScale;
        // A missing header or footer still takes its margin: the body starts
        // an eighth of an inch down and ends a margin above the bottom.
        const double margin = header.HeaderMargin;
        const double inches = WholeLogHeight(m_headerKind, m_footerKind, scale, false) +
                              (m_headerKind == 0 ? margin : 0.0) + (m_footerKind == 0 ? margin : 0.0);
        const double width = std::round(UnitsPerInch * header.PageWidth);
        const double height = std::round(UnitsPerInch * inches);
        if (!(width > 0) || !(height > 0) || width > MaxUnits || height + UnitsPerInch / 4 > MaxUnits) {
            if (error)
                *error = QStringLiteral("The metafile of %1 would be %2 x %3 units (%4 x %5 inches at %6 units per "
                                        "inch); a metafile holds at most %7 units in each direction. Export a "
                                        "raster picture, or shorten the depth range or enlarge the scale.")
                             .arg(FileName)
                             .arg(width, 0, 'f', 0)
                             .arg(height, 0, 'f', 0)
                             .arg(header.PageWidth, 0, 'f', 2)
                             .arg(inches, 0, 'f', 2)
                             .arg(UnitsPerInch)
                             .arg(MaxUnits);
            return false;
        }
        TotalWidth = std::int32_t(width);
        TotalHeight = std::int32_t(height);
        BodyTopWithoutHeader = UnitsPerInch / 8;
        LayOutWholeLog(m_headerKind, m_footerKind, scale, false, TotalWidth, TotalHeight);
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("The metafile of %1 cannot be laid out: %2").arg(FileName, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QByteArray logmf_object::RenderMetafile(QString* error)
{
    const plat::Size size{TotalWidth, TotalHeight + UnitsPerInch / 4};
    std::unique_ptr<plat::Canvas> canvas;
    plat::WmfCanvas* wmf = nullptr;
    plat::EmfCanvas* emf = nullptr;
    if (Enhanced) {
        auto c = std::make_unique<plat::EmfCanvas>(size, UnitsPerInch);
        c->setDescription(QStringLiteral("Corvane7 - ") + QFileInfo(FileName).fileName());
        emf = c.get();
        canvas = std::move(c);
    } else {
        auto c = std::make_unique<plat::WmfCanvas>(size, UnitsPerInch, true);
        wmf = c.get();
        canvas = std::move(c);
    }
    canvas->fillRect(plat::Rect{0, 0, size.cx, size.cy}, plat::Brush::solid(plat::clWhite));
    Canvas = canvas.get();
    PrinterCanvas = false;
    struct Release {
        logmf_object& o;
        ~Release() { o.Canvas = nullptr; }
    } release{*this};
    PlayCommands();
    if (!LastError().isEmpty()) {
        if (error)
            *error = LastError();
        return QByteArray();
    }
    return emf ? emf->finish() : wmf->finish();
}

bool logmf_object::WriteMetafile(QString* error)
{
    QString why;
    const QByteArray bytes = RenderMetafile(&why);
    if (bytes.isEmpty()) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("Nothing was drawn for ") + MetafileName : why;
        return false;
    }
    StatusMessage(QStringLiteral("Closing ") + MetafileName + QStringLiteral(" ..."));
    if (!plat::WriteFileSafely(MetafileName, bytes, &why)) {
        if (error)
            *error = QStringLiteral("Unable to write the metafile ") + MetafileName + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

void logmf_object::DrawRasterStrip(const QString&, std::uint8_t, double, double, double, double, std::uint8_t,
                                   std::uint8_t, std::int32_t, std::int32_t)
{
}

void logmf_object::FillSectionHatch(std::uint8_t, std::uint8_t, plat::COLORREF, std::uint8_t, double, double, double,
                                    double)
{
}
