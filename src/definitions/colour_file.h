#pragma once
// Colour files: "KEY value" lines that set any of the 24 user colours at once. They are read into
// the edit copy of the colour table (g_editColours); the caller makes it live afterwards.

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// "BLACK", "WHITE" (whole value, any case) or three numbers, each truncated and kept within
// 0..255; a missing number gives 0.
void ParseColourValue(std::string_view text, std::uint32_t& colour);

// Reads a colour file into g_editColours, starting from the live colours so that colours the file
// does not name keep their values. 1 when the file was opened, 0 when it cannot be (the edit copy
// is then unchanged).
int ReadColourFile(const std::string& path);

}  // namespace kx
