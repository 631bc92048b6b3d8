#pragma once
// Resampling of 32-bit pictures with a filter kernel, for symbols and pictures
// drawn at another size. The cosine filter weighs a source pixel at distance d
// (in source pixels, widened by the reduction factor when reducing) with
// (1 + cos(pi * d)) / 2 for |d| < 1, so enlarged pictures get smooth edges and
// reduced ones blend the pixels they cover.

#include <QImage>

namespace plat {

enum class ResampleFilter { Cosine };

// Returns `src` resampled to width x height as Format_ARGB32 (a null image
// when a size is not positive or src is null). Colours are blended with
// their alpha (premultiplied).
QImage Resample(const QImage& src, int width, int height, ResampleFilter filter = ResampleFilter::Cosine);

} // namespace plat
