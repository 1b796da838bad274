/*
 * Copies a rectangle of a 32-bit surface into packed RGB rows and encodes them with libpng.
 * SaveViewAsPng builds the rows, WritePngFile checks them and holds the output file, and
 * WritePngStream makes the libpng calls. The file is committed only after the whole stream has
 * been encoded; an encoding error ends in Abandon instead.
 */
#include "display/view_png.h"

#include <png.h>

#include <csetjmp>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/files.h"

namespace kx {
namespace {

// Everything libpng touches lives in this function, which holds no object with a destructor,
// so that the error longjmp of libpng skips nothing that needs cleaning up.
bool WritePngStream(std::FILE* file, const std::uint8_t* const* rows, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error by jumping back here, so this must stand before the first call that
    // writes. Both pointers get their values before setjmp, which keeps them valid after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int WritePngFile(const std::string& path, std::span<const std::uint8_t* const> rows, int width, int height) {
    // More rows than the height are accepted and the surplus is ignored. The length of a row
    // cannot be checked here.
    if (width <= 0 || height <= 0 || rows.size() < static_cast<std::size_t>(height)) return 0;
    for (int y = 0; y < height; ++y) {
        if (rows[static_cast<std::size_t>(y)] == nullptr) return 0;
    }
    platform::SafeFileWriter writer;
    if (!writer.Open(path)) return 0;
    if (!WritePngStream(writer.stream(), rows.data(), width, height)) {
        writer.Abandon();
        return 0;
    }
    switch (writer.Commit()) {
        case platform::WriteStatus::ok:
            return 1;
        case platform::WriteStatus::noResources:
            return -9;
        default:
            return 0;
    }
}

int SaveViewAsPng(const std::string& path, const platform::Surface& surface, int left, int top, int width,
                  int height) {
    if (width <= 0 || height <= 0) return 0;
    std::vector<std::uint8_t> bytes;
    std::vector<const std::uint8_t*> rows;
    try {
        bytes.resize(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height));
        rows.resize(static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return -9;
    } catch (const std::length_error&) {
        // A size beyond what a vector can ever hold is thrown as length_error, and counts as lack
        // of memory too.
        return -9;
    }
    for (int y = 0; y < height; ++y) {
        // The cast comes first so that the product is formed in size_t and not in int. With width
        // 640, row 2 starts at byte 3840.
        std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * width * 3;
        rows[static_cast<std::size_t>(y)] = row;
        const int sy = top + y;
        const bool inRows = sy >= 0 && sy < surface.height();
        const std::uint32_t* src = inRows ? surface.row(sy) : nullptr;
        for (int x = 0; x < width; ++x) {
            const int sx = left + x;
            const std::uint32_t p = (src != nullptr && sx >= 0 && sx < surface.width()) ? src[sx] : 0;
            // Red sits in bits 16 to 23 and blue in the lowest byte: 0x00FF8000 becomes 255, 128,
            // 0.
            row[3 * x] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
            row[3 * x + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<std::uint8_t>(p & 0xFF);
        }
    }
    return WritePngFile(path, rows, width, height);
}

}  // namespace kx
