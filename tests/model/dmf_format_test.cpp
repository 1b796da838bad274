/*
 * Checks the fixed-size DMF header, the file size that follows from it, the origin read from its
 * transform, and the conversion of values to scaled 32-bit integers. GoodHeader supplies a valid
 * header for the byte, size and check tests, so a bad case can spoil just the field it is about.
 * Nothing is read from disk: headers are encoded into a byte array, and file sizes are passed in
 * as plain numbers.
 */
#include "model/dmf_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace kx {
namespace {

// Unit and transform keep DmfHeader's defaults, so tests that expect DMF_HEADER_OK also need those
// defaults to pass. nx and ny count grid nodes, not steps: 101 nodes span 100 pitches.
DmfHeader GoodHeader(int nx, int ny, int extra, int layout) {
    DmfHeader h;
    h.nx = nx;
    h.ny = ny;
    h.pitch = h.pitch2 = 1.0;
    h.extraSize = extra;
    h.layout = layout;
    return h;
}

TEST(DmfFormatTest, HeaderBytesRoundTripAtTheirOffsets) {
    DmfHeader h = GoodHeader(101, 51, 5, 0);
    h.transform[9] = -12.5;
    h.transform[10] = 3.25;
    h.transform[11] = -7.0;
    // The two pitches differ so that swapping their offsets would show.
    h.pitch = 0.5;
    h.pitch2 = 0.25;
    h.unit = 0.001;
    std::array<std::uint8_t, DMF_HEADER_SIZE> bytes{};
    EncodeDmfHeader(h, bytes);
    // The tag is padded with blanks to 16 bytes. Twelve transform doubles follow, so nx starts at
    // 16 + 12 * 8 = 112.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 16), "KIRVEX          ");
    EXPECT_EQ(LoadLeInt32(bytes.data() + 112), 101);
    EXPECT_EQ(LoadLeInt32(bytes.data() + 116), 51);
    // Neither GoodHeader nor this test sets this 2; a default or the encoder has to supply it.
    EXPECT_EQ(LoadLeInt32(bytes.data() + 120), 2);
    EXPECT_EQ(LoadLeDouble(bytes.data() + 124), 0.5);
    EXPECT_EQ(LoadLeDouble(bytes.data() + 132), 0.25);
    EXPECT_EQ(LoadLeDouble(bytes.data() + 140), 0.001);
    EXPECT_EQ(LoadLeInt32(bytes.data() + 148), 5);
    EXPECT_EQ(LoadLeInt32(bytes.data() + 152), 0);
    EXPECT_EQ(LoadLeDouble(bytes.data() + 16 + 9 * 8), -12.5);
    EXPECT_EQ(bytes[16], 0x00);  // T0 = 1.0 is 3FF0000000000000, little-endian
    EXPECT_EQ(bytes[23], 0x3F);

    const DmfHeader back = DecodeDmfHeader(bytes);
    EXPECT_EQ(back.nx, 101);
    EXPECT_EQ(back.ny, 51);
    EXPECT_EQ(back.pitch2, 0.25);
    EXPECT_EQ(back.extraSize, 5);
    EXPECT_EQ(back.transform[10], 3.25);
}

TEST(DmfFormatTest, OriginFromTransformByTheTwoRules) {
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 4, -2};
    double x = 0, y = 0;
    DmfOriginFromTransform(identity, x, y);
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
    // Here the shift ends each row of four, so elements 3 and 7 give 5 and 7. Reading elements 9
    // and 10, as for the first array, would give 0 and 1.
    const double rows[12] = {1, 0, 0, 5, 0, 1, 0, 7, 0, 0, 1, -2};
    DmfOriginFromTransform(rows, x, y);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 7.0);
}

TEST(DmfFormatTest, FileSizesOfNewAndCutBlocks) {
    // A new 100 x 100 block at pitch 1 is uniform: one value.
    EXPECT_EQ(DmfFileSize(GoodHeader(101, 101, 0, DMF_LAYOUT_UNIFORM)), 172u);
    // A uniform file is 156 header bytes, one 4-byte value, the extra bytes once, and 12 closing
    // bytes: 156 + 4 + 1 + 12 = 173. The node count plays no part.
    EXPECT_EQ(DmfFileSize(GoodHeader(101, 101, 1, DMF_LAYOUT_UNIFORM)), 173u);
    EXPECT_EQ(DmfFileSize(GoodHeader(101, 101, 5, DMF_LAYOUT_UNIFORM)), 177u);
    // After a cut: the full grid, plus attributes, plus line words.
    EXPECT_EQ(DmfFileSize(GoodHeader(101, 101, 0, DMF_LAYOUT_GRID)), 156u + 40804u + 12u);
    // 101 * 101 = 10201 nodes, with 4 bytes of height each. Extra size 1 adds a byte per node, and
    // 5 adds that byte plus a 4-byte line word.
    EXPECT_EQ(DmfFileSize(GoodHeader(101, 101, 1, DMF_LAYOUT_GRID)), 156u + 40804u + 10201u + 12u);
    EXPECT_EQ(DmfFileSize(GoodHeader(101, 101, 5, DMF_LAYOUT_GRID)), 156u + 40804u + 10201u + 40804u + 12u);
}

TEST(DmfFormatTest, ExtraSizeBySaveLevel) {
    EXPECT_EQ(DmfExtraSizeForLevel(1, true), 0);
    EXPECT_EQ(DmfExtraSizeForLevel(2, true), 1);
    EXPECT_EQ(DmfExtraSizeForLevel(3, true), 5);
    EXPECT_EQ(DmfExtraSizeForLevel(3, false), 1);
}

TEST(DmfFormatTest, HeaderChecksRefuseWhatCannotBeTrusted) {
    struct Case {
        const char* what;
        DmfHeader header;
        std::uint64_t fileSize;
        DmfHeaderCheck expected;
    };
    // Each call builds a fresh header, so one case's change cannot leak into the next.
    auto with = [](auto change) {
        DmfHeader h = GoodHeader(10, 20, 0, DMF_LAYOUT_GRID);
        change(h);
        return h;
    };
    // Far above the 156 + 800 + 12 = 968 bytes the base header needs, so a refusal comes from the
    // changed field and not from a short file.
    const std::uint64_t enough = 1u << 20;
    // 46341 squared is 2147488281, just past the 32-bit limit of 2147483647, while 46340 squared
    // would still fit. NaN compares false with everything, so a plain "pitch <= 0" test would let
    // it through. The "no trailer" size holds 200 nodes at 4 + 5 bytes and lacks just the last 12.
    const Case cases[] = {
        {"sound", GoodHeader(10, 20, 0, 0), 156 + 800 + 12, DMF_HEADER_OK},
        {"negative nx", with([](DmfHeader& h) { h.nx = -5; }), enough, DMF_HEADER_BAD_SIZE},
        {"nx of 1", with([](DmfHeader& h) { h.nx = 1; }), enough, DMF_HEADER_OK},
        {"nx and ny of 1", with([](DmfHeader& h) { h.nx = h.ny = 1; }), 156 + 4 + 12, DMF_HEADER_OK},
        {"nx of 0", with([](DmfHeader& h) { h.nx = 0; }), enough, DMF_HEADER_BAD_SIZE},
        {"ny of 0", with([](DmfHeader& h) { h.ny = 0; }), enough, DMF_HEADER_BAD_SIZE},
        {"cells overflow", with([](DmfHeader& h) { h.nx = h.ny = 46341; }), enough, DMF_HEADER_BAD_SIZE},
        {"huge sizes", with([](DmfHeader& h) { h.nx = h.ny = 0x7FFFFFFF; }), enough, DMF_HEADER_BAD_SIZE},
        {"pitch 0", with([](DmfHeader& h) { h.pitch2 = 0.0; }), enough, DMF_HEADER_BAD_PITCH},
        {"pitch negative", with([](DmfHeader& h) { h.pitch2 = -1.0; }), enough, DMF_HEADER_BAD_PITCH},
        {"pitch NaN", with([](DmfHeader& h) { h.pitch2 = std::nan(""); }), enough, DMF_HEADER_BAD_PITCH},
        {"unit lost in float", with([](DmfHeader& h) { h.unit = 1e-50; }), enough, DMF_HEADER_BAD_UNIT},
        {"unit too big", with([](DmfHeader& h) { h.unit = 1e300; }), enough, DMF_HEADER_BAD_UNIT},
        {"extra 2", with([](DmfHeader& h) { h.extraSize = 2; }), enough, DMF_HEADER_BAD_EXTRA},
        {"extra -1", with([](DmfHeader& h) { h.extraSize = -1; }), enough, DMF_HEADER_BAD_EXTRA},
        {"layout 2", with([](DmfHeader& h) { h.layout = 2; }), enough, DMF_HEADER_BAD_LAYOUT},
        {"origin inf", with([](DmfHeader& h) { h.transform[9] = INFINITY; }), enough, DMF_HEADER_BAD_ORIGIN},
        // The far edge of the grid is origin + (n - 1) * pitch: it must be a number too.
        {"grid beyond the doubles", with([](DmfHeader& h) { h.pitch2 = 1e308; }), enough, DMF_HEADER_BAD_PITCH},
        {"far edge beyond the doubles", with([](DmfHeader& h) {
             h.transform[10] = 1.79e308;
             h.pitch2 = 1e307;
         }),
         enough, DMF_HEADER_BAD_PITCH},
        {"one byte short", GoodHeader(10, 20, 0, 0), 156 + 800 + 11, DMF_HEADER_SHORT_FILE},
        {"no trailer", GoodHeader(10, 20, 5, 0), 156 + 9 * 200, DMF_HEADER_SHORT_FILE},
        {"header only", GoodHeader(2, 2, 0, 1), 156, DMF_HEADER_SHORT_FILE},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckDmfHeader(c.header, c.fileSize), c.expected) << c.what;
    // The largest cell count that fits 32 bits is still a sound header.
    EXPECT_EQ(CheckDmfHeader(with([](DmfHeader& h) { h.nx = 2; h.ny = 0x7FFFFFFF / 2; h.layout = 1; }), enough),
              DMF_HEADER_OK);
}

TEST(DmfFormatTest, IntValuesRoundHalfAwayInTheUnit) {
    const float unit = 0.001f;
    // The inverse is taken from the float unit widened to double, so encoding scales by the same
    // unit that decoding multiplies by. 12.3456 becomes about 12345.6 and rounds to 12346.
    const double inverse = 1.0 / static_cast<double>(unit);
    std::int32_t v = 0;
    ASSERT_TRUE(DmfEncodeInt(12.3456f, inverse, v));
    EXPECT_EQ(v, 12346);
    EXPECT_FLOAT_EQ(DmfDecodeInt(v, unit), 12.346f);
    ASSERT_TRUE(DmfEncodeInt(-2.5006f, inverse, v));
    EXPECT_EQ(v, -2501);
    EXPECT_FLOAT_EQ(DmfDecodeInt(v, unit), -2.501f);
    ASSERT_TRUE(DmfEncodeInt(2.5, 1.0, v));
    EXPECT_EQ(v, 3);
    // Adding 0.5 and truncating would give -2 here; rounding away from zero has to follow the
    // sign.
    ASSERT_TRUE(DmfEncodeInt(-2.5, 1.0, v));
    EXPECT_EQ(v, -3);
    ASSERT_TRUE(DmfEncodeInt(-0.4, 1.0, v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(DmfEncodeInt(2147483647.0, 1.0, v));
    EXPECT_EQ(v, 2147483647);
    ASSERT_TRUE(DmfEncodeInt(-2147483648.0, 1.0, v));
    EXPECT_EQ(v, std::numeric_limits<std::int32_t>::min());
}

TEST(DmfFormatTest, IntValuesThatDoNotFitAreRefused) {
    // A marker value: a refused conversion must leave the output as it was.
    std::int32_t v = 77;
    EXPECT_FALSE(DmfEncodeInt(3.0e6, 1000.0, v));  // 3 km in micrometres
    EXPECT_FALSE(DmfEncodeInt(-3.0e6, 1000.0, v));
    // This would round to 2147483648, one past the largest value, so the range check has to allow
    // for rounding.
    EXPECT_FALSE(DmfEncodeInt(2147483647.5, 1.0, v));
    EXPECT_FALSE(DmfEncodeInt(std::nan(""), 1.0, v));
    EXPECT_FALSE(DmfEncodeInt(INFINITY, 1.0, v));
    EXPECT_EQ(v, 77);
}

}  // namespace
}  // namespace kx
