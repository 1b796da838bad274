#pragma once
// Text encodings: the program works in UTF-8; the files it reads may be in code page 932
// (Japanese Windows). These helpers test lead bytes, validate UTF-8 and convert with glibc iconv
// ("CP932").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx::platform {

// True for a byte that starts a double-byte character in code page 932 (0x81-0x9F, 0xE0-0xFC).
bool IsCp932LeadByte(unsigned char byte);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, nothing cut short.
bool IsValidUtf8(std::string_view text);

// Conversions; nothing when the input is not valid in its encoding or a character has no form
// in the target.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// As Cp932ToUtf8, but a byte that cannot be decoded becomes U+FFFD and decoding goes on.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// The number of bytes a UTF-8 text takes in code page 932 (ASCII and half-width katakana one
// byte, every other character two), for layout limits counted in bytes.
std::size_t Cp932ByteCount(std::string_view utf8);

// The text of a file the program reads: taken as UTF-8 (without a leading byte-order mark)
// when it is valid UTF-8, else converted from code page 932.
struct FileText {
    std::string text;
    bool fromCp932 = false;  // converted from code page 932
    bool lossy = false;      // some bytes were neither: they became U+FFFD
};
FileText DecodeFileText(std::string_view bytes);

}  // namespace kx::platform
