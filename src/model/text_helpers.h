#pragma once
// Case-insensitive prefix and suffix tests of names, keywords and file endings. Only the ASCII
// letters fold: a byte of a multi-byte character (UTF-8 or code page 932) never matches another
// byte, whatever the locale.

#include <cstddef>
#include <string_view>

namespace kx {

constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when text, from pos on, begins with word; false when pos lies beyond the text.
constexpr bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
    if (pos > text.size() || text.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (AsciiUpper(text[pos + i]) != AsciiUpper(word[i])) return false;
    return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view word) {
    return StartsWithNoCase(text, 0, word);
}

constexpr bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    return ending.size() <= text.size() && StartsWithNoCase(text, text.size() - ending.size(), ending);
}

}  // namespace kx
