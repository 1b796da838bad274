#pragma once
// Reads a PNG back with libpng's simplified reader (tests only).

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kx::test {

struct PngPixels {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * 3 bytes per row, top row first
};

inline PngPixels ReadPngPixels(const std::string& path) {
    PngPixels r;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return r;
    image.format = PNG_FORMAT_RGB;
    r.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, r.rgb.data(), 0, nullptr)) return r;
    r.ok = true;
    r.width = static_cast<int>(image.width);
    r.height = static_cast<int>(image.height);
    return r;
}

}  // namespace kx::test
