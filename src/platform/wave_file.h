#pragma once
// Reading a wave file that is held whole in memory. The files come from the user's folders, so
// every chunk size is checked against the block before anything is read through it: a damaged,
// truncated or unsupported file is refused with a reason and nothing past the block is touched.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kx::platform {

// Linear PCM as a sound device takes it: little-endian, interleaved frames.
struct PcmFormat {
    int channels = 0;
    int rate = 0;           // frames per second
    int bitsPerSample = 0;  // 8 (unsigned), 16, 24 or 32 (signed)
    bool operator==(const PcmFormat&) const = default;
};

// The sound of a wave file: its format and its samples, pointing into the caller's block.
struct WaveClip {
    PcmFormat format;
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;  // whole frames only
    std::size_t frames = 0;
};

// Parses the RIFF/WAVE block. Answers true with the clip, or false with a short reason in error
// ("not a RIFF file", "the fmt chunk runs past the end of the file", ...).
bool ReadWave(std::span<const std::uint8_t> block, WaveClip& clip, std::string& error);

}  // namespace kx::platform
