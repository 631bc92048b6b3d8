#pragma once
// The tests' side of the ImageMagick reference (ImageMagickReference.h,
// which the benchmark shares): the set-up script installs ImageMagick;
// where it is missing a test skips, except in CI (CI set), where that is a
// failure.

#include "support/ImageMagickReference.h"

#include <gtest/gtest.h>

namespace imagemagick {

// Whether a missing convert must fail the test (CI, where the set-up
// script has installed it) rather than skip it.
inline bool Required() { return qEnvironmentVariableIsSet("CI"); }

// Whether convert is there to decode with; where it is not, a failure in
// CI (the caller then skips its test elsewhere).
inline bool Available()
{
    if (!ConvertProgram().isEmpty())
        return true;
    if (Required())
        ADD_FAILURE() << "ImageMagick's convert is not installed (tools/setup.sh installs it)";
    return false;
}

inline ::testing::AssertionResult Within(const QImage& drawn, const QImage& reference, int tolerance)
{
    const Difference d = Compare(drawn, reference);
    if (d.most < 0)
        return ::testing::AssertionFailure() << "drawn " << drawn.width() << " x " << drawn.height()
                                             << ", ImageMagick's " << reference.width() << " x "
                                             << reference.height();
    if (d.most > tolerance)
        return ::testing::AssertionFailure() << "pixel " << d.x << "," << d.y << " drawn " << std::hex
                                             << (d.a & 0xFFFFFF) << ", ImageMagick's " << (d.b & 0xFFFFFF) << std::dec
                                             << " (" << d.most << " apart, " << tolerance << " allowed)";
    return ::testing::AssertionSuccess();
}

} // namespace imagemagick
