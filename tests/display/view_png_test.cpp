/*
 * Writes small pictures through the view's PNG writers and checks the files on disk, both as
 * pixels decoded by libpng and as raw bytes. The pixel checks go from a surface through
 * SaveViewAsPng to a file in a temporary folder and back through ReadBack. The chunk walk looks at
 * the file's structure, which decoding alone would not show. The failure cases call WritePngFile
 * directly with row pointers, so that sizes and rows can be chosen freely.
 */
#include "display/view_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "support/test_support.h"

namespace kx {
namespace {

using platform::MakeColour;

// The other fields count only when ok is true; after a failed decode rgb may already be sized but
// hold no picture.
struct ReadPng {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

ReadPng ReadBack(const std::string& path) {
    ReadPng r;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return r;
    // The format has to be set before the size is taken, because PNG_IMAGE_SIZE works from it: 3
    // bytes per pixel here, so 6 x 4 pixels need 72 bytes.
    image.format = PNG_FORMAT_RGB;
    r.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, r.rgb.data(), 0, nullptr)) return r;
    r.ok = true;
    r.width = static_cast<int>(image.width);
    r.height = static_cast<int>(image.height);
    return r;
}

// The chunk names of a PNG file in order.
std::vector<std::string> ChunkNames(const std::string& bytes) {
    std::vector<std::string> names;
    // Chunks begin after the 8-byte PNG signature.
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const auto b = [&](std::size_t i) {
            // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into
            // the length.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
        };
        const std::uint32_t len = (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
        names.push_back(bytes.substr(at + 4, 4));
        // Length, name and checksum take 4 bytes each around the data: IHDR with 13 data bytes
        // moves from 8 to 33.
        at += 12 + len;
    }
    return names;
}

TEST(ViewPngTest, ReadBackEqualsTheSurfaceBytes) {
    test::TempDir dir;
    platform::Surface s(7, 5, MakeColour(255, 255, 255));
    s.SetPixel(0, 0, MakeColour(255, 0, 0));
    s.SetPixel(6, 4, MakeColour(1, 2, 3));
    s.SetPixel(3, 2, MakeColour(0, 200, 100));
    // A rectangle that starts one pixel in, so the offsets matter.
    const std::string path = dir.file("view.png");
    // The rectangle ends on the surface's last pixel, so the mark at (6, 4) lands at (5, 3) in the
    // picture, byte 69 of rgb.
    ASSERT_EQ(SaveViewAsPng(path, s, 1, 1, 6, 4), 1);
    const ReadPng r = ReadBack(path);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.width, 6);
    ASSERT_EQ(r.height, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const platform::Colour c = s.GetPixel(x + 1, y + 1);
            const std::size_t at = (static_cast<std::size_t>(y) * 6 + x) * 3;
            EXPECT_EQ(r.rgb[at], platform::ColourRed(c));
            EXPECT_EQ(r.rgb[at + 1], platform::ColourGreen(c));
            EXPECT_EQ(r.rgb[at + 2], platform::ColourBlue(c));
        }
    }
    const std::string bytes = test::ReadFileBytes(path);
    // IHDR: width, height, depth 8, colour type 2 (RGB), compression, filter, interlace 0.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\x06\0\0\0\x04", 8));
    EXPECT_EQ(bytes.substr(24, 5), std::string("\x08\x02\0\0\0", 5));
    const auto names = ChunkNames(bytes);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "IHDR");
    EXPECT_EQ(names.back(), "IEND");
    for (std::size_t i = 1; i + 1 < names.size(); ++i) EXPECT_EQ(names[i], "IDAT");
}

TEST(ViewPngTest, OnePixelAndRedStoredAsRgb) {
    test::TempDir dir;
    platform::Surface s(1, 1, MakeColour(255, 0, 0));
    const std::string path = dir.file("one.png");
    ASSERT_EQ(SaveViewAsPng(path, s, 0, 0, 1, 1), 1);
    const ReadPng r = ReadBack(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, 1);
    // Pure red shows a swap of red and blue, which a grey or white pixel would hide.
    EXPECT_EQ(r.rgb, (std::vector<std::uint8_t>{255, 0, 0}));
}

TEST(ViewPngTest, FailuresLeaveNoPartialFileAndKeepTheOldOne) {
    test::TempDir dir;
    // Cannot be created: the folder does not exist.
    const std::string missing = dir.file("no/such/folder/x.png");
    std::vector<std::uint8_t> row(3 * 4, 0);
    const std::uint8_t* rows[1] = {row.data()};
    EXPECT_EQ(WritePngFile(missing, rows, 4, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A libpng error in the middle of the write (a width beyond libpng's limit): the old file
    // stays as it was and no temporary file is left in the folder.
    const std::string path = dir.write("old.png", "old picture");
    const int wide = 2000000;
    std::vector<std::uint8_t> wideRow(static_cast<std::size_t>(wide) * 3, 7);
    const std::uint8_t* wideRows[1] = {wideRow.data()};
    EXPECT_EQ(WritePngFile(path, wideRows, wide, 1), 0);
    EXPECT_EQ(test::ReadFileBytes(path), "old picture");
    int files = 0;
    // Counting every regular file finds a leftover under any name; the one expected is old.png.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // Bad sizes and missing rows are refused before anything is opened.
    EXPECT_EQ(WritePngFile(path, rows, 0, 1), 0);
    EXPECT_EQ(WritePngFile(path, rows, 4, 2), 0);
    const std::uint8_t* nullRows[1] = {nullptr};
    EXPECT_EQ(WritePngFile(path, nullRows, 4, 1), 0);
    EXPECT_EQ(test::ReadFileBytes(path), "old picture");
}

}  // namespace
}  // namespace kx
