#pragma once
// A picture against a small PNG in tests/fixtures, pixel for pixel (the rasteriser is ours, so
// the pixels are exact). KX_UPDATE_GOLDEN=1 rewrites the file from the picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/view_png.h"
#include "png_read.h"
#include "platform/surface.h"
#include "support/test_support.h"

namespace kx::test {

inline void ExpectGoldenPicture(const platform::Surface& picture, int width, int height, const std::string& name) {
    TempDir dir;
    const std::string out = dir.file(name);
    ASSERT_EQ(SaveViewAsPng(out, picture, 0, 0, width, height), 1);
    const std::string golden = FixturePath(name);
    if (std::getenv("KX_UPDATE_GOLDEN") != nullptr) {
        ASSERT_EQ(SaveViewAsPng(golden, picture, 0, 0, width, height), 1);
    }
    const PngPixels want = ReadPngPixels(golden);
    const PngPixels got = ReadPngPixels(out);
    ASSERT_TRUE(want.ok) << golden;
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    int differ = 0;
    for (std::size_t i = 0; i < want.rgb.size(); i += 3)
        differ += want.rgb[i] != got.rgb[i] || want.rgb[i + 1] != got.rgb[i + 1] || want.rgb[i + 2] != got.rgb[i + 2];
    EXPECT_EQ(differ, 0) << name;
}

}  // namespace kx::test
