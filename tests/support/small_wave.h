#pragma once
// A tiny wave file for the sound tests: 8-bit mono PCM at 8000 Hz, every frame the same value.

#include <cstdint>
#include <string>

namespace kx::test {

inline std::string SmallWave(int frames, std::uint8_t value = 0x80) {
    auto u32 = [](std::uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        return s;
    };
    const std::string fmt = std::string("fmt ") + u32(16) + std::string("\x01\x00\x01\x00", 4) + u32(8000) +
                            u32(8000) + std::string("\x01\x00\x08\x00", 4);
    const std::string data = std::string("data") + u32(static_cast<std::uint32_t>(frames)) +
                             std::string(static_cast<std::size_t>(frames), static_cast<char>(value));
    return std::string("RIFF") + u32(static_cast<std::uint32_t>(4 + fmt.size() + data.size())) + "WAVE" + fmt + data;
}

}  // namespace kx::test
