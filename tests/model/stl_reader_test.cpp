/*
 * Tests the STL reader from its lowest step to its highest: telling the kind of a file from its
 * first bytes and its size, parsing one ASCII line, and reading whole files through a visitor.
 * BinaryStl builds binary input in memory, in either byte order and with a count that may differ
 * from the records present. Recorder keeps what the reader reports, so the tests can compare
 * facets, vertices and bytes. The kind is passed to ReadStlFile by the caller, so detection and
 * reading are tested apart.
 */
#include "model/stl_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kx {
namespace {

// Lays out 80 header bytes, a 4-byte count and 50 bytes a record, so three records give 84 + 150 =
// 234 bytes. storedCount is separate from records so that a test can write a count that does not
// match the data.
std::string BinaryStl(std::uint32_t storedCount, int records, bool bigEndian = false) {
    std::string s(80, ' ');
    std::uint32_t c = storedCount;
    // The swap gives big-endian data only on a little-endian host, which the tests take for
    // granted.
    if (bigEndian) c = __builtin_bswap32(c);
    s.append(reinterpret_cast<const char*>(&c), 4);
    for (int r = 0; r < records; ++r) {
        // The normal (0, 0, 1) comes first, then the corners (0, 0), (1, 0) and (0, 1), all at
        // height r. The height therefore tells which record a facet came from.
        float w[12] = {0, 0, 1, 0, 0, float(r), 1, 0, float(r), 0, 1, float(r)};
        if (bigEndian) SwapWordBytes(w, 12);
        s.append(reinterpret_cast<const char*>(w), 48);
        // The two attribute bytes that end a record are zero, so they need no swapping.
        s.append(2, '\0');
    }
    return s;
}

// Hands over at most the first 256 bytes but the full size, so the kind must follow from the start
// of the file and its length alone.
int KindOf(const std::string& bytes) {
    return DetectStlKindOfBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size() < 256 ? bytes.size() : 256),
        bytes.size());
}

TEST(StlDetectTest, KindTable) {
    const std::string ascii = "solid part\n  facet normal 0 0 1\n    outer loop\n";
    // The 8 characters of the first line and 72 blanks fill the 80 header bytes; the four zeros
    // hold the place of the count written below.
    std::string asciiLooksBinary = "solid x\n" + std::string(72, ' ') + std::string(4, '\0');
    asciiLooksBinary += std::string(50, 'f');  // 134 bytes: (134 - 84) / 50 = 1 ...
    const std::uint32_t one = 1;
    std::memcpy(asciiLooksBinary.data() + 80, &one, 4);  // ... and the word at 80 says 1
    std::string lateFacet(300, ' ');
    // The word takes up bytes 251 to 255, the last five that KindOf passes on. It is in view and
    // must still be ignored.
    lateFacet.replace(251, 5, "facet");
    struct Case {
        const char* what;
        std::string bytes;
        int expected;
    };
    // The rows with extra bytes show that the two byte orders differ. With 60 bytes more, (294 -
    // 84) / 50 gives 4 and not the stored 3: the native order is still accepted, the swapped one
    // is not. The row of 83 zero bytes is one short of a header with its count.
    const Case cases[] = {
        {"binary, exact size", BinaryStl(3, 3), STL_BINARY},
        {"binary with 7 bytes more", BinaryStl(3, 3) + std::string(7, 'x'), STL_BINARY},
        {"binary with 60 bytes after the last facet", BinaryStl(3, 3) + std::string(60, 'x'), STL_BINARY},
        {"binary with no facets", BinaryStl(0, 0), STL_BINARY},
        {"big-endian, exact size", BinaryStl(3, 3, true), STL_BINARY_SWAPPED},
        {"big-endian with 60 bytes more", BinaryStl(3, 3, true) + std::string(60, 'x'), STL_NONE},
        {"ascii", ascii, STL_ASCII},
        {"ascii in capitals", "SOLID\n FACET NORMAL 0 0 1\n", STL_ASCII},
        {"ascii shorter than a binary header", "facet", STL_ASCII},
        {"ascii whose word at 80 fits its size", asciiLooksBinary, STL_BINARY},
        {"facet too late to count", lateFacet, STL_NONE},
        {"short text", "hello", STL_NONE},
        {"83 zero bytes", std::string(83, '\0'), STL_NONE},
        {"empty", "", STL_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOf(c.bytes), c.expected) << c.what;
}

TEST(StlDetectTest, FilesOnDisk) {
    test::TempDir dir;
    EXPECT_EQ(DetectStlKind(dir.write("a.stl", BinaryStl(2, 2))), STL_BINARY);
    EXPECT_EQ(DetectStlKind(dir.write("e.stl", "")), STL_NONE);
    // A file that cannot be opened gives the same answer as an empty one.
    EXPECT_EQ(DetectStlKind(dir.file("missing.stl")), STL_NONE);
}

TEST(StlAsciiLineTest, KeywordsAndNumbers) {
    StlAsciiLine l = ParseStlAsciiLine("   FACET NORMAL 0 -0.5 1e-1\n");
    EXPECT_EQ(l.keyword, StlKeyword::facet);
    ASSERT_EQ(l.count, 3);
    EXPECT_EQ(l.numbers[1], -0.5);
    // The exact comparison holds only if the number is kept as a double; 0.1 rounded to a float
    // would differ.
    EXPECT_EQ(l.numbers[2], 0.1);
    // Covers tabs as separators, a leading plus, an exponent in capitals, a number without a digit
    // before its point, and a CR LF ending.
    l = ParseStlAsciiLine("\tvertex +1.5\t-2E1 .5\r\n");
    EXPECT_EQ(l.keyword, StlKeyword::vertex);
    ASSERT_EQ(l.count, 3);
    EXPECT_TRUE(l.valid);
    EXPECT_EQ(l.numbers[0], 1.5);
    EXPECT_EQ(l.numbers[1], -20.0);
    EXPECT_EQ(l.numbers[2], 0.5);
    EXPECT_EQ(ParseStlAsciiLine("outer loop").keyword, StlKeyword::outer);
    EXPECT_EQ(ParseStlAsciiLine("  EndLoop").keyword, StlKeyword::endLoop);
    EXPECT_EQ(ParseStlAsciiLine("end loop").keyword, StlKeyword::endLoop);
    EXPECT_EQ(ParseStlAsciiLine("endfacet").keyword, StlKeyword::endFacet);
    EXPECT_EQ(ParseStlAsciiLine("end facet").keyword, StlKeyword::endFacet);
    EXPECT_EQ(ParseStlAsciiLine("endsolid part").keyword, StlKeyword::endSolid);
    EXPECT_EQ(ParseStlAsciiLine("end solid").keyword, StlKeyword::endSolid);
    EXPECT_EQ(ParseStlAsciiLine("solid part").keyword, StlKeyword::none);
    EXPECT_EQ(ParseStlAsciiLine("12 34").keyword, StlKeyword::none);
    // Numbers not separated by blanks: only the first is found.
    EXPECT_EQ(ParseStlAsciiLine("vertex 1,2,3").count, 1);
    // 1e400 is beyond the range of a double, and the lone minus below has no digits. Both must
    // clear valid and not pass as some number.
    EXPECT_FALSE(ParseStlAsciiLine("vertex 1e400 0 0").valid);
    EXPECT_FALSE(ParseStlAsciiLine("vertex - 1 2").valid);
}

// Vertices are counted apart from facets because a loop can report vertices and still give no
// facet.
struct Recorder : StlVisitor {
    std::vector<StlFacet> facets;
    int vertices = 0;
    std::size_t bytes = 0;
    void OnBytes(std::size_t n) override { bytes += n; }
    void OnVertex(const double[3]) override { ++vertices; }
    void OnFacet(const StlFacet& f) override { facets.push_back(f); }
};

TEST(StlReaderTest, AsciiLoopsOfAnyLength) {
    // The loops stand at heights 0, 1, 2 and 9, so the Z of a facet names its loop.
    const std::string text =
        "solid t\n"
        " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n  endloop\n endfacet\n"
        " facet normal 0 0 1\n  outer loop\n   vertex 0 0 1\n   vertex 1 0 1\n   vertex 1 1 1\n"
        "   vertex 0 1 1\n  endloop\n endfacet\n"
        " facet normal 0 0 1\n  outer loop\n   vertex 0 0 2\n   vertex 1 0 2\n   vertex 1 1\n"
        "  endloop\n endfacet\n"
        "endsolid t\n"
        " facet normal 0 0 1\n  outer loop\n   vertex 0 0 9\n   vertex 1 0 9\n   vertex 1 1 9\n  endloop\n";
    test::TempDir dir;
    Recorder r;
    ASSERT_EQ(ReadStlFile(STL_ASCII, dir.write("a.stl", text), r), 1);
    // Two vertices make no facet, four make a fan of two, a vertex without Z spoils its loop,
    // and nothing after the end of the solid is read.
    ASSERT_EQ(r.facets.size(), 2u);
    // The square is split from its first corner: corners 0, 1, 2 and then 0, 2, 3. So the middle
    // vertex of the second facet is (1, 1) and its last is (0, 1).
    EXPECT_EQ(r.facets[0].v[0][2], 1.0);
    EXPECT_EQ(r.facets[0].v[2][0], 1.0);
    EXPECT_EQ(r.facets[0].v[2][1], 1.0);
    EXPECT_EQ(r.facets[1].v[1][1], 1.0);
    EXPECT_EQ(r.facets[1].v[2][0], 0.0);
    EXPECT_EQ(r.facets[1].v[2][1], 1.0);
    // The third loop adds two, since its vertex without Z is not reported; the loop at height 9
    // adds none.
    EXPECT_EQ(r.vertices, 2 + 4 + 2);
}

TEST(StlReaderTest, LongLinesAreReadAsSeveralLines) {
    std::string text = "solid\n" + std::string(600, ' ') + "vertex 1 2 3\n";
    test::TempDir dir;
    Recorder r;
    ASSERT_EQ(ReadStlFile(STL_ASCII, dir.write("a.stl", text), r), 1);
    EXPECT_EQ(r.vertices, 1);
    // The pieces must add up to the whole file, 6 + 600 + 13 = 619 bytes, or progress would fall
    // short on long lines.
    EXPECT_EQ(r.bytes, text.size());
}

TEST(StlReaderTest, BinaryBothOrdersAndShortFiles) {
    test::TempDir dir;
    Recorder little, big, shorter;
    ASSERT_EQ(ReadStlFile(STL_BINARY, dir.write("l.stl", BinaryStl(3, 3)), little), 1);
    ASSERT_EQ(ReadStlFile(STL_BINARY_SWAPPED, dir.write("b.stl", BinaryStl(3, 3, true)), big), 1);
    ASSERT_EQ(little.facets.size(), 3u);
    ASSERT_EQ(big.facets.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(little.facets[f].normal[2], 1.0);
        EXPECT_EQ(big.facets[f].normal[2], 1.0);
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(little.facets[f].v[p][k], big.facets[f].v[p][k]);
    }
    EXPECT_EQ(little.facets[2].v[1][2], 2.0);
    EXPECT_EQ(little.bytes, 84u + 150u);
    // A file that counts more records than it holds is read up to its end and reported.
    EXPECT_EQ(ReadStlFile(STL_BINARY, dir.write("s.stl", BinaryStl(5, 3)), shorter), 0);
    // The three whole records reach the visitor before the failure is known, so a caller must
    // expect facets even when the result is 0.
    EXPECT_EQ(shorter.facets.size(), 3u);
    Recorder none;
    // 40 bytes do not even hold the header.
    EXPECT_EQ(ReadStlFile(STL_BINARY, dir.write("h.stl", std::string(40, ' ')), none), 0);
}

}  // namespace
}  // namespace kx
