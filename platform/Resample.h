#pragma once
// Resampling of 32-bit pictures with a filter kernel, for symbols and pictures
// drawn at another size. The cosine filter weighs a source pixel at distance d
// (in source pixels, widened by the reduction factor when reducing) with
// (1 + cos(pi * d)) / 2 for |d| < 1, so enlarged pictures get smooth edges and
// reduced ones blend the pixels they cover. The Mitchell filter (a cubic
// with B = C = 1/3 over two source pixels each way) keeps pictures sharper
// when they are scaled to the page: the renderers use it for pictures and
// raster symbols. Nearest takes the source pixel under each target pixel's
// centre; Linear is the triangle over one source pixel each way, Spline the
// cubic B-spline over two and Lanczos the three-lobed windowed sinc. Every
// kernel is widened by the reduction factor when reducing.

#include <QImage>

namespace plat {

enum class ResampleFilter { Cosine, Mitchell, Nearest, Linear, Spline, Lanczos };

// Returns `src` resampled to width x height as Format_ARGB32 (a null image
// when a size is not positive or src is null). Colours are blended with
// their alpha (premultiplied).
QImage Resample(const QImage& src, int width, int height, ResampleFilter filter = ResampleFilter::Cosine);

} // namespace plat
