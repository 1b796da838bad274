#pragma once
// The label a benchmark prints beside its rate: a hash of the heights it produced, so that faster
// never means different.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace kx::bench {

inline std::string Hash(const float* z, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t w;
        std::memcpy(&w, &z[i], 4);
        h = (h ^ w) * 1099511628211ull;
    }
    char text[32];
    std::snprintf(text, sizeof text, "grid %016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace kx::bench
