/*
 * Checks a RIFF/WAVE block held in memory and describes its samples without copying them. ReadWave
 * walks the chunks once, passes the fmt chunk to ReadFormat and notes where the data chunk lies.
 * Other chunks are stepped over. The resulting clip points into the caller's block, which must
 * outlive it. The first violation ends the parse with a reason in error.
 */
#include "platform/wave_file.h"

#include <cstring>

namespace kx::platform {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 768000;

// Bytes are combined one by one, so neither alignment nor the machine's byte order matters.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool Tag(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

bool ReadFormat(const std::uint8_t* p, std::size_t size, PcmFormat& format, std::string& error) {
    if (size < 16) return Fail(error, "the fmt chunk is too short");
    std::uint16_t tag = U16(p);
    const int channels = U16(p + 2);
    const std::uint32_t rate = U32(p + 4);
    const int blockAlign = U16(p + 12);
    const int bits = U16(p + 14);
    if (tag == kFormatExtensible) {
        // The sub-format's first two bytes carry the plain format code.
        if (size < 40) return Fail(error, "the extensible fmt chunk is too short");
        tag = U16(p + 24);
    }
    if (tag != kFormatPcm) return Fail(error, "not linear PCM");
    if (channels < 1 || channels > kMaxChannels) return Fail(error, "unsupported channel count");
    if (rate < 1 || rate > kMaxRate) return Fail(error, "unsupported sample rate");
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail(error, "unsupported sample size");
    // A frame is one sample for each channel: 2 channels of 16 bits need a block alignment of 4.
    if (blockAlign != channels * bits / 8) return Fail(error, "the frame size does not match the format");
    format = PcmFormat{channels, static_cast<int>(rate), bits};
    return true;
}

}  // namespace

bool ReadWave(std::span<const std::uint8_t> block, WaveClip& clip, std::string& error) {
    // The clip is reset first and filled only at the end, so a refused file leaves it empty.
    clip = WaveClip{};
    if (block.size() < 12 || !Tag(block.data(), "RIFF")) return Fail(error, "not a RIFF file");
    if (!Tag(block.data() + 8, "WAVE")) return Fail(error, "not a WAVE file");
    const std::uint64_t riffSize = U32(block.data() + 4);
    // The RIFF size counts from byte 8 and includes the 4 bytes of "WAVE", hence the minimum of 4.
    // The block has at least 12 bytes here, so the subtraction cannot wrap.
    if (riffSize < 4 || riffSize > block.size() - 8)
        return Fail(error, "the RIFF size runs past the end of the file");
    // Bytes after the RIFF chunk are not part of the sound.
    const std::size_t end = static_cast<std::size_t>(8 + riffSize);

    bool haveFormat = false;
    PcmFormat format;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (at < end) {
        // The loop condition keeps at below end, so end - at cannot wrap. The size check below
        // compares with the bytes left for the same reason.
        if (end - at < 8) return Fail(error, "a chunk header runs past the end of the file");
        const std::uint8_t* head = block.data() + at;
        const std::uint64_t size = U32(head + 4);
        const std::size_t body = at + 8;
        if (size > end - body) return Fail(error, "a chunk runs past the end of the file");
        if (Tag(head, "fmt ")) {
            if (haveFormat) return Fail(error, "a second fmt chunk");
            if (!ReadFormat(block.data() + body, static_cast<std::size_t>(size), format, error)) return false;
            haveFormat = true;
        } else if (Tag(head, "data")) {
            if (data != nullptr) return Fail(error, "a second data chunk");
            if (!haveFormat) return Fail(error, "the data chunk comes before the fmt chunk");
            data = block.data() + body;
            dataSize = static_cast<std::size_t>(size);
        }
        // Chunks are padded to an even size; a last chunk may end without its pad byte.
        at = body + static_cast<std::size_t>(size) + (size & 1);
    }
    if (!haveFormat) return Fail(error, "no fmt chunk");
    if (data == nullptr) return Fail(error, "no data chunk");
    const std::size_t frameBytes = static_cast<std::size_t>(format.channels) * (format.bitsPerSample / 8);
    clip.format = format;
    clip.data = data;
    // The division drops a trailing partial frame: 10 data bytes with 4-byte frames give 2 frames
    // and 8 bytes. ReadFormat's limits keep frameBytes above 0. An empty data chunk is accepted
    // and gives 0 frames.
    clip.frames = dataSize / frameBytes;
    clip.bytes = clip.frames * frameBytes;
    error.clear();
    return true;
}

}  // namespace kx::platform
