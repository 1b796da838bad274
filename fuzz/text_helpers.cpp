// Outside text through the text helpers: file text decoding (UTF-8 or code page 932), the
// double-byte character search and number formats taken from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/common.h"
#include "platform/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const kx::platform::FileText t = kx::platform::DecodeFileText(bytes);
    // Whatever came in, the program works on valid UTF-8 afterwards.
    if (!kx::platform::IsValidUtf8(t.text)) std::abort();
    if (!t.fromCp932 && t.text.size() + 3 < bytes.size()) std::abort();
    (void)kx::platform::Cp932ByteCount(t.text);
    if (auto back = kx::platform::Utf8ToCp932(t.text)) (void)kx::platform::Cp932ToUtf8(*back);

    const std::string z = bytes.substr(0, bytes.find('\0'));
    const char* hit = kx::FindLastCharDbcs(z.c_str(), '\\');
    if (hit != nullptr && (hit < z.c_str() || hit >= z.c_str() + z.size() || *hit != '\\')) std::abort();

    // The input as a number format: anything accepted must format safely within the buffer.
    char buffer[64];
    const int n = kx::FormatDouble(buffer, static_cast<int>(sizeof buffer), z.c_str(), 1234.5678);
    if (n < 0 || n >= static_cast<int>(sizeof buffer) || buffer[n] != '\0') std::abort();
    return 0;
}
