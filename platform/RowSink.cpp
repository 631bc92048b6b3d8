#include "platform/RowSink.h"

#include "platform/PictureFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat {

RowSink::RowSink(int srcWidth, int srcHeight, int width, int height, const QRect& part, SourceRows rows,
                 bool bottomUp, bool rightToLeft, const QString& source)
    : m_width(srcWidth), m_bottomUp(bottomUp), m_rightToLeft(rightToLeft)
{
    if (srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0 || !PictureRows(rows, srcHeight))
        return;
    // Rows stored bottom first make the picture upside down: resampled as
    // that, into the part turned upside down, and turned upright at the end
    // (the filter is the same both ways).
    QRect into = part;
    if (bottomUp) {
        m_from = srcHeight - rows.first - rows.count;
        if (!part.isNull())
            into = QRect(part.x(), height - part.y() - part.height(), part.width(), part.height());
    } else {
        m_from = rows.first;
    }
    m_to = m_from + rows.count;
    const RowBands* bands = rows.bands;
    if (bands)
        m_between = bands->between;
    if (bands && bands->rows > 0 && bands->take && bottomUp) {
        // Bands made upside down are handed on upright, in the file's order.
        const int made = part.isNull() ? height : (part & QRect(0, 0, width, height)).height();
        m_upright.rows = bands->rows;
        m_upright.between = bands->between;
        // Turned into one band's memory used again for each: a new band's
        // memory would be taken from the system (and its pages faulted in)
        // for every band.
        m_upright.take = [this, bands, made](const QImage& band, int first) {
            if (m_uprightBand.size() != band.size() || m_uprightBand.format() != band.format())
                m_uprightBand = QImage(band.size(), band.format());
            if (m_uprightBand.isNull())
                FailPicture(QString(), QStringLiteral("Out of memory for a band of %1 x %2 pixels")
                                           .arg(band.width())
                                           .arg(band.height()));
            const std::size_t bytes = std::size_t(std::min(band.bytesPerLine(), m_uprightBand.bytesPerLine()));
            for (int y = 0; y < band.height(); ++y)
                std::memcpy(m_uprightBand.scanLine(band.height() - 1 - y), band.constScanLine(y), bytes);
            bands->take(m_uprightBand, made - first - band.height());
        };
        bands = &m_upright;
    }
    m_into = std::make_unique<RowResampler>(srcWidth, rows.count, width, height, ResampleFilter::Mitchell, into, bands);
    if (!m_into->ok())
        FailPicture(source, QStringLiteral("Out of memory for %1 x %2 pixels").arg(width).arg(height));
}

int RowSink::passRow()
{
    RowPassed(m_next);
    if (m_between && !takesNext() && !done())
        m_between();
    return m_next++;
}

void RowSink::addRow(const unsigned char* samples, int channels)
{
    const int row = passRow();
    if (row < m_from || row >= m_to || !m_into)
        return;
    if (m_rightToLeft) {
        m_flipped.resize(std::size_t(m_width) * std::size_t(channels));
        for (int x = 0; x < m_width; ++x)
            std::memcpy(&m_flipped[std::size_t(m_width - 1 - x) * std::size_t(channels)],
                        samples + std::size_t(x) * std::size_t(channels), std::size_t(channels));
        samples = m_flipped.data();
    }
    m_into->addRow(samples, channels);
}

void RowSink::addRow32(const QRgb* pixels)
{
    const int row = passRow();
    if (row < m_from || row >= m_to || !m_into)
        return;
    if (m_rightToLeft) {
        m_flipped.resize(std::size_t(m_width) * 4);
        auto* out = reinterpret_cast<QRgb*>(m_flipped.data());
        std::reverse_copy(pixels, pixels + m_width, out);
        pixels = out;
    }
    m_into->addRow32(pixels);
}

QImage RowSink::result()
{
    if (!m_into)
        return {};
    QImage img = m_into->result();
    // Turned upright in place: the picture is held once.
    if (m_bottomUp && !img.isNull())
        img = std::move(img).mirrored(false, true);
    return img;
}

} // namespace plat
