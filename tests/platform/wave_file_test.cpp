// The wave reader against files that sox writes at test time: the figures it reads must be those
// soxi reports, and a damaged copy must be refused without a read past its block (the sanitizer
// builds catch one).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wave_file.h"
#include "support/test_support.h"

namespace kx::platform {
namespace {

// Runs a command through the shell and returns its standard output. The exit status is dropped, so
// callers judge by the text: an empty result means no output or a pipe that could not be opened.
// Error messages are included only if the command redirects them.
std::string Shell(const std::string& command) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    // A line longer than the buffer arrives in pieces, which the loop joins again.
    char buf[256];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
    return out;
}

// atol gives 0 for text that holds no number, so a failed soxi call shows up as a figure of 0.
long Soxi(const std::string& flag, const std::string& path) {
    return std::atol(Shell("soxi " + flag + " '" + path + "'").c_str());
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
    const std::string s = test::ReadFileBytes(path);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Overwrites four bytes in place, lowest byte first as RIFF stores its sizes: 0x7FFFFFF0 becomes
// F0 FF FF 7F. The vector must already reach to at + 4.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Where a chunk's header starts, found by walking the chunks; 0 when there is none.
std::size_t ChunkAt(const std::vector<std::uint8_t>& b, const char* tag) {
    // The first 12 bytes are "RIFF", the file's size field and "WAVE"; the chunks follow. No chunk
    // can start at 0, which leaves that value free to mean not found.
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        if (std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4) == tag)
            return at;
        // The top byte is widened before the shift, since a value of 0x80 or more shifted by 24
        // does not fit a signed int.
        const std::uint32_t size =
            b[at + 4] | (b[at + 5] << 8) | (b[at + 6] << 16) | (static_cast<std::uint32_t>(b[at + 7]) << 24);
        // A chunk of odd size is followed by a pad byte that its size does not count: size 3 moves
        // on by 8 + 3 + 1 = 12.
        at += 8 + size + (size & 1);
    }
    return 0;
}

class WaveFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The shell prints where it finds sox, or nothing. A fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_FALSE(Shell("command -v sox").empty()) << "sox is needed (scripts/setup installs it)";
    }
    std::string Make(const std::string& name, int rate, int bits, int channels, const char* length) {
        const std::string path = dir_.file(name);
        // sox's messages land in the result that is dropped here, so a failure shows only later,
        // as a file that is missing or empty.
        Shell("sox -n -r " + std::to_string(rate) + " -b " + std::to_string(bits) + " -c " +
              std::to_string(channels) + " '" + path + "' synth " + length + " sine 440 2>&1");
        return path;
    }
    test::TempDir dir_;
};

TEST_F(WaveFile, ReadsWhatSoxWroteWithTheFiguresSoxiGives) {
    struct Case {
        int rate, bits, channels;
        const char* length;
    };
    const Case cases[] = {{8000, 8, 1, "0.05"},
                          {11025, 8, 2, "0.03"},
                          {22050, 16, 1, "0.1"},
                          {44100, 16, 2, "0.02"},
                          {48000, 24, 2, "0.01"}};
    for (const Case& c : cases) {
        const std::string path =
            Make("c" + std::to_string(c.rate) + ".wav", c.rate, c.bits, c.channels, c.length);
        std::vector<std::uint8_t> block = Bytes(path);
        ASSERT_FALSE(block.empty()) << path;
        // The same sound with an extra chunk of odd size (and its pad byte) before the samples.
        std::vector<std::uint8_t> extra = block;
        const std::size_t data = ChunkAt(extra, "data");
        ASSERT_GT(data, 0u);
        // The size field says 3, yet the chunk takes 12 bytes with its pad. A reader that forgot
        // the pad would look for the data header one byte early.
        const std::vector<std::uint8_t> chunk = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
        extra.insert(extra.begin() + static_cast<long>(data), chunk.begin(), chunk.end());
        // The RIFF size leaves out its own tag and size field, hence the 8. It has to follow the
        // insertion, or the file would be longer than it claims.
        Put32(extra, 4, static_cast<std::uint32_t>(extra.size() - 8));
        const std::string extraPath =
            dir_.write("x" + std::to_string(c.rate) + ".wav", std::string(extra.begin(), extra.end()));

        for (const std::string& p : {path, extraPath}) {
            SCOPED_TRACE(p);
            // The clip points into this vector instead of holding a copy, as the last check of the
            // loop shows, so b must outlive clip.
            const std::vector<std::uint8_t> b = Bytes(p);
            WaveClip clip;
            std::string error;
            ASSERT_TRUE(ReadWave(b, clip, error)) << error;
            EXPECT_EQ(clip.format.rate, Soxi("-r", p));
            EXPECT_EQ(clip.format.channels, Soxi("-c", p));
            EXPECT_EQ(clip.format.bitsPerSample, Soxi("-b", p));
            EXPECT_EQ(static_cast<long>(clip.frames), Soxi("-s", p));
            // For 16 bits and two channels a frame has 2 * 16 / 8 = 4 bytes, so 0.02 s at 44100 Hz
            // is 882 frames or 3528 bytes.
            EXPECT_EQ(clip.bytes, clip.frames * static_cast<std::size_t>(c.channels * c.bits / 8));
            // The samples are the file's last bytes: sox writes nothing after them.
            EXPECT_EQ(clip.data + clip.bytes, b.data() + b.size());
        }
    }
}

TEST_F(WaveFile, RefusesDamagedAndLyingCopiesWithoutReadingPastThem) {
    const std::vector<std::uint8_t> good = Bytes(Make("g.wav", 8000, 16, 1, "0.01"));
    const std::size_t fmt = ChunkAt(good, "fmt ");
    const std::size_t data = ChunkAt(good, "data");
    ASSERT_GT(fmt, 0u);
    ASSERT_GT(data, 0u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Both helpers change a copy, so each case differs from the good file in one field only.
    auto lying = [&](std::size_t at, std::uint32_t v) {
        std::vector<std::uint8_t> b = good;
        Put32(b, at, v);
        return b;
    };
    auto poked = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // Offsets count from a chunk's tag: its size is at +4 and its content at +8. In fmt the
    // content opens with the format code, and the frame size follows 12 bytes later, 2 for this
    // mono 16-bit file. The data size is raised by 2, a single frame too many, and the RIFF size
    // by 8, so that near misses are tried as well as huge values.
    const std::vector<Case> cases = {
        {"truncated in the samples", {good.begin(), good.end() - 7}},
        {"truncated in the fmt chunk", {good.begin(), good.begin() + static_cast<long>(fmt) + 12}},
        {"only the RIFF header", {good.begin(), good.begin() + 12}},
        {"RIFF size past the end", lying(4, static_cast<std::uint32_t>(good.size()))},
        {"data size past the end", lying(data + 4, static_cast<std::uint32_t>(good.size() - data - 8 + 2))},
        {"data size of 4 GiB", lying(data + 4, 0xFFFFFFFFu)},
        {"fmt size past the end", lying(fmt + 4, 0x7FFFFFF0u)},
        {"fmt too short", lying(fmt + 4, 8)},
        {"not WAVE", poked(8, 'X')},
        {"not PCM (IEEE float)", poked(fmt + 8, 3)},
        {"frame size that does not fit the format", poked(fmt + 8 + 12, 5)},
    };
    for (const Case& c : cases) {
        // An exact-size heap copy: a read past it is a sanitizer error.
        const std::vector<std::uint8_t> block(c.bytes.begin(), c.bytes.end());
        WaveClip clip;
        std::string error;
        EXPECT_FALSE(ReadWave(block, clip, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A refusal must leave the clip without frames, so that a caller cannot play half-read
        // data.
        EXPECT_EQ(clip.frames, 0u) << c.what;
    }
}

}  // namespace
}  // namespace kx::platform
