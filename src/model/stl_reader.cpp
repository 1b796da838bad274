#include "model/stl_reader.h"

#include <sys/stat.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "model/text_helpers.h"
#include "platform/files.h"

namespace kx {

namespace {

std::uint32_t ByteSwapped(std::uint32_t v) { return __builtin_bswap32(v); }

bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

std::uint64_t StreamSize(std::FILE* file) {
    struct stat st {};
    if (::fstat(::fileno(file), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

void SwapWordBytes(void* words, std::size_t n) {
    auto* p = static_cast<std::uint8_t*>(words);
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        w = ByteSwapped(w);
        std::memcpy(p, &w, 4);
    }
}

int DetectStlKindOfBytes(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    if (fileSize == 0) return STL_NONE;
    // The count at offset 80 only exists in a file that holds the whole binary header.
    const bool hasCount = fileSize >= STL_BINARY_HEADER_SIZE && head.size() >= STL_BINARY_HEADER_SIZE;
    std::uint64_t bySize = 0;
    std::uint32_t count = 0;
    if (hasCount) {
        bySize = (fileSize - STL_BINARY_HEADER_SIZE) / STL_BINARY_RECORD_SIZE;
        std::memcpy(&count, head.data() + 80, 4);
        if (bySize == count) return STL_BINARY;
        if (bySize == ByteSwapped(count)) return STL_BINARY_SWAPPED;
    }
    const std::size_t limit = head.size() < STL_DETECT_BYTES ? head.size() : STL_DETECT_BYTES;
    const std::string_view text(reinterpret_cast<const char*>(head.data()), limit);
    for (std::size_t pos = 0; pos < 250 && pos + 5 <= text.size(); ++pos) {
        if (StartsWithNoCase(text.substr(pos), "facet")) return STL_ASCII;
    }
    if (hasCount && count != 0 && bySize != 0 && count <= bySize) return STL_BINARY;
    return STL_NONE;
}

int DetectStlKind(const std::string& path) {
    std::FILE* f = platform::OpenForRead(path);
    if (f == nullptr) return STL_NONE;
    std::uint8_t head[STL_DETECT_BYTES];
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    const bool readOk = std::ferror(f) == 0;
    const std::uint64_t size = StreamSize(f);
    std::fclose(f);
    if (!readOk) return STL_NONE;
    return DetectStlKindOfBytes(std::span<const std::uint8_t>(head, got), size);
}

int IsDegenerateFacet(const float v1[3], const float v2[3], const float v3[3]) {
    auto same = [](const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
    return same(v1, v2) || same(v2, v3) || same(v3, v1) ? 1 : 0;
}

int IsDegenerateTriangle(const double v1[3], const double v2[3], const double v3[3]) {
    auto same = [](const double* a, const double* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
    return same(v1, v2) || same(v2, v3) || same(v3, v1) ? 1 : 0;
}

StlAsciiLine ParseStlAsciiLine(std::string_view line) {
    StlAsciiLine out;
    const std::size_t pos = line.find_first_of("efsovEFSOV");
    if (pos == std::string_view::npos) return out;
    const std::string_view rest = line.substr(pos);
    std::size_t wordLength = 0;
    if (StartsWithNoCase(rest, "facet")) {
        out.keyword = StlKeyword::facet;
        wordLength = 5;
    } else if (StartsWithNoCase(rest, "outer")) {
        out.keyword = StlKeyword::outer;
    } else if (StartsWithNoCase(rest, "vertex")) {
        out.keyword = StlKeyword::vertex;
        wordLength = 6;
    } else if (StartsWithNoCase(rest, "endloop") || StartsWithNoCase(rest, "end loop")) {
        out.keyword = StlKeyword::endLoop;
    } else if (StartsWithNoCase(rest, "endfacet") || StartsWithNoCase(rest, "end facet")) {
        out.keyword = StlKeyword::endFacet;
    } else if (StartsWithNoCase(rest, "endsolid") || StartsWithNoCase(rest, "end solid")) {
        out.keyword = StlKeyword::endSolid;
    }
    if (wordLength == 0) return out;

    // The first number starts at the first digit, "-" or "."; each further one at the first such
    // character after the next blank or tab.
    std::size_t p = wordLength;
    for (int n = 0; n < 3; ++n) {
        if (n > 0) {
            const std::size_t blank = rest.find_first_of(" \t", p);
            if (blank == std::string_view::npos) break;
            p = blank;
        }
        while (p < rest.size() && !IsNumberStart(rest[p])) ++p;
        if (p >= rest.size()) break;
        double value = 0.0;
        const auto [end, ec] = std::from_chars(rest.data() + p, rest.data() + rest.size(), value);
        (void)end;
        if (ec != std::errc() || !std::isfinite(value)) out.valid = false;
        out.numbers[n] = ec == std::errc() ? value : 0.0;
        out.count = n + 1;
    }
    return out;
}

namespace {

int ReadAscii(std::FILE* file, StlVisitor& visitor) {
    char buf[STL_ASCII_LINE_MAX + 1];
    std::vector<std::array<double, 3>> loop;
    bool loopDamaged = false;
    StlFacet facet;
    while (std::fgets(buf, sizeof buf, file) != nullptr) {
        const std::size_t length = std::strlen(buf);
        visitor.OnBytes(length);
        const StlAsciiLine line = ParseStlAsciiLine(std::string_view(buf, length));
        switch (line.keyword) {
            case StlKeyword::none:
                continue;
            case StlKeyword::facet:
                for (int k = 0; k < 3; ++k) facet.normal[k] = line.count == 3 && line.valid ? line.numbers[k] : 0.0;
                break;
            case StlKeyword::outer:
                loop.clear();
                loopDamaged = false;
                break;
            case StlKeyword::vertex:
                if (line.count == 3 && line.valid) {
                    visitor.OnVertex(line.numbers);
                    if (loop.size() < STL_LOOP_VERTEX_LIMIT)
                        loop.push_back({line.numbers[0], line.numbers[1], line.numbers[2]});
                    else
                        loopDamaged = true;
                } else {
                    loopDamaged = true;
                }
                break;
            case StlKeyword::endLoop:
                // A loop of more than three vertices is taken as a convex polygon, cut into a
                // fan; a loop of fewer, or with a damaged vertex, describes no facet.
                if (!loopDamaged && loop.size() >= 3) {
                    for (std::size_t k = 1; k + 1 < loop.size(); ++k) {
                        for (int c = 0; c < 3; ++c) {
                            facet.v[0][c] = loop[0][c];
                            facet.v[1][c] = loop[k][c];
                            facet.v[2][c] = loop[k + 1][c];
                        }
                        visitor.OnFacet(facet);
                    }
                }
                loop.clear();
                loopDamaged = false;
                break;
            case StlKeyword::endFacet:
                break;
            case StlKeyword::endSolid:
                visitor.OnStep();
                return 1;
        }
        visitor.OnStep();
    }
    return std::ferror(file) == 0 ? 1 : 0;
}

int ReadBinary(std::FILE* file, bool swapped, StlVisitor& visitor) {
    std::uint8_t header[STL_BINARY_HEADER_SIZE];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) return 0;
    std::uint32_t count = 0;
    std::memcpy(&count, header + 80, 4);
    if (swapped) count = ByteSwapped(count);
    visitor.OnBytes(STL_BINARY_HEADER_SIZE);
    StlFacet facet;
    facet.binary = true;
    for (std::uint32_t r = 0; r < count; ++r) {
        std::uint8_t record[STL_BINARY_RECORD_SIZE];
        if (std::fread(record, 1, sizeof record, file) != sizeof record) return 0;
        float w[12];
        std::memcpy(w, record, sizeof w);
        if (swapped) SwapWordBytes(w, 12);
        visitor.OnBytes(STL_BINARY_RECORD_SIZE);
        bool normalFinite = true;
        for (int k = 0; k < 3; ++k) {
            facet.normal[k] = w[k];
            normalFinite = normalFinite && std::isfinite(w[k]);
        }
        if (!normalFinite) facet.normal[0] = facet.normal[1] = facet.normal[2] = 0.0;
        bool verticesFinite = true;
        for (int p = 0; p < 3; ++p) {
            bool finite = true;
            for (int k = 0; k < 3; ++k) {
                facet.v[p][k] = w[3 + 3 * p + k];
                finite = finite && std::isfinite(w[3 + 3 * p + k]);
            }
            if (finite) visitor.OnVertex(facet.v[p]);
            verticesFinite = verticesFinite && finite;
        }
        if (verticesFinite) visitor.OnFacet(facet);
        visitor.OnStep();
    }
    return 1;
}

}  // namespace

int ReadStlStream(int kind, std::FILE* file, StlVisitor& visitor) {
    if (file == nullptr) return 0;
    switch (kind) {
        case STL_ASCII:
            return ReadAscii(file, visitor);
        case STL_BINARY:
            return ReadBinary(file, false, visitor);
        case STL_BINARY_SWAPPED:
            return ReadBinary(file, true, visitor);
        default:
            return 0;
    }
}

int ReadStlFile(int kind, const std::string& path, StlVisitor& visitor) {
    std::FILE* f = platform::OpenForRead(path);
    if (f == nullptr) return 0;
    const int result = ReadStlStream(kind, f, visitor);
    std::fclose(f);
    return result;
}

}  // namespace kx
