#pragma once
// Reading STL files: the kind detection and one facet reader for ASCII and binary files of
// either byte order. The reader hands each vertex and each complete facet to a visitor, so the
// extents scan, the rasteriser and the outline drawing share one parser and never keep triangles.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum StlKind : int {
    STL_NONE = 0,
    STL_ASCII = 2,
    STL_BINARY = 3,
    STL_BINARY_SWAPPED = 4,  // binary STL whose 32-bit words are stored big-endian
};

constexpr std::size_t STL_BINARY_HEADER_SIZE = 84;  // 80 bytes of text and the uint32 facet count
constexpr std::size_t STL_BINARY_RECORD_SIZE = 50;
constexpr std::size_t STL_DETECT_BYTES = 256;
constexpr std::size_t STL_ASCII_LINE_MAX = 255;  // a longer line is read as several lines
// An ASCII loop may describe a polygon; more vertices than this make the loop damaged.
constexpr std::size_t STL_LOOP_VERTEX_LIMIT = 1000;

// The kind of a file from its first bytes (up to 256) and its size. A file shorter than the
// binary header is never binary.
int DetectStlKindOfBytes(std::span<const std::uint8_t> head, std::uint64_t fileSize);
// The kind of a file on disk; STL_NONE when it cannot be opened or is empty.
int DetectStlKind(const std::string& path);

// Reverses the byte order of n consecutive 32-bit words in place.
void SwapWordBytes(void* words, std::size_t n);

// 1 when two of the three vertices are equal in all three coordinates.
int IsDegenerateFacet(const float v1[3], const float v2[3], const float v3[3]);
int IsDegenerateTriangle(const double v1[3], const double v2[3], const double v3[3]);

// One line of an ASCII file as the readers see it.
enum class StlKeyword { none, facet, outer, vertex, endLoop, endFacet, endSolid };
struct StlAsciiLine {
    StlKeyword keyword = StlKeyword::none;
    double numbers[3] = {0, 0, 0};
    int count = 0;       // numbers read (at most 3)
    bool valid = true;   // false when a number could not be read as a finite value
};
StlAsciiLine ParseStlAsciiLine(std::string_view line);

struct StlFacet {
    double normal[3] = {0, 0, 0};
    double v[3][3] = {};
    bool binary = false;
};

// What a reader reports while it goes through a file.
class StlVisitor {
public:
    virtual ~StlVisitor() = default;
    // Bytes consumed (a line, the binary header, a record): the progress display counts them.
    virtual void OnBytes(std::size_t) {}
    // Every vertex read: each "vertex" line with three numbers, each vertex of a binary record.
    virtual void OnVertex(const double[3]) {}
    // Every complete facet: each ASCII loop of three vertices (a longer loop as a fan of
    // triangles, a shorter one is dropped), each binary record.
    virtual void OnFacet(const StlFacet&) {}
    // After each ASCII line with a keyword and each binary record: where long reads let the
    // window breathe.
    virtual void OnStep() {}
};

// Reads an open stream of the given kind to its end (ASCII: the end of the solid or of the file;
// binary: exactly the counted records). 1 when it was read to the end, 0 when a read failed or a
// binary file holds fewer records than it counts.
int ReadStlStream(int kind, std::FILE* file, StlVisitor& visitor);
// The same for a file on disk; 0 as well when it cannot be opened.
int ReadStlFile(int kind, const std::string& path, StlVisitor& visitor);

}  // namespace kx
