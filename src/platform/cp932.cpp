/*
 * Converts text between UTF-8 and code page 932 and decides which of the two a file holds. The
 * strict conversions run iconv once and give nothing on the first failure; the lossy one restarts
 * behind each bad byte. DecodeFileText ties them together: the UTF-8 check first, then the strict
 * conversion, and the lossy one as the last resort. Each conversion opens its own descriptor, so
 * calls share no state.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace kx::platform {
namespace {

constexpr std::array<bool, 256> MakeLeadByteTable() {
    std::array<bool, 256> t{};
    for (int b = 0x81; b <= 0x9F; ++b) t[b] = true;
    for (int b = 0xE0; b <= 0xFC; ++b) t[b] = true;
    return t;
}
// Built at compile time, so a test is a single lookup and the byte needs no range check.
constexpr std::array<bool, 256> kLeadByteTable = MakeLeadByteTable();

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One iconv conversion descriptor for the length of a call (descriptors are not shared between
// threads).
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    // A copy would close the same descriptor a second time in its destructor.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false at the first byte it cannot convert, with
    // `consumed` telling how far the input got.
    bool Run(std::string_view in, std::string& out, std::size_t& consumed) {
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        char buffer[4096];
        bool good = true;
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r == static_cast<std::size_t>(-1)) {
                // The buffer was full. Its content is already appended, and iconv has moved src
                // and left forward, so the next pass goes on with an empty buffer.
                if (errno == E2BIG) continue;
                good = false;  // EILSEQ or EINVAL (cut short at the end)
                break;
            }
        }
        if (good) {
            // Flush any shift state.
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            iconv(cd_, nullptr, nullptr, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
        }
        // On failure iconv leaves src at the start of the bad sequence, so this counts only the
        // bytes converted before it.
        consumed = in.size() - left;
        return good;
    }

    void ResetState() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  private:
    iconv_t cd_;
};

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    Converter c(to, from);
    if (!c.ok()) return std::nullopt;
    std::string out;
    // A two-byte character usually becomes three bytes in UTF-8, hence the factor: 100 bytes
    // reserve 158. It is only an estimate; half-width katakana grow from one byte to three and the
    // string then enlarges itself.
    out.reserve(in.size() * 3 / 2 + 8);
    std::size_t consumed = 0;
    if (!c.Run(in, out, consumed)) return std::nullopt;
    return out;
}

}  // namespace

bool IsCp932LeadByte(unsigned char byte) {
    return kLeadByteTable[byte];
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
        // C0 and C1 are left out because they could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;  // no overlong forms
            if (c == 0xED) hi = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        // Must come before the second and third bytes are looked at, or a sequence cut short would
        // be read past the end.
        if (i + static_cast<std::size_t>(len) > n) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8);
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
    Converter c("UTF-8", "CP932");
    std::string out;
    if (!c.ok()) {
        // Without the converter keep ASCII and mark everything else.
        for (char ch : cp932) {
            if (static_cast<unsigned char>(ch) < 0x80)
                out.push_back(ch);
            else
                out.append(kReplacement);
        }
        return out;
    }
    std::string_view rest = cp932;
    while (!rest.empty()) {
        std::size_t consumed = 0;
        if (c.Run(rest, out, consumed)) break;
        out.append(kReplacement);
        // Only one byte is given up. If Run stopped after 4 good bytes, the fifth becomes U+FFFD
        // and decoding resumes at the sixth, so the second byte of a broken pair is decoded on its
        // own. At least one byte goes in each pass, which ends the loop.
        rest.remove_prefix(std::min(rest.size(), consumed + 1));
        c.ResetState();
    }
    return out;
}

std::size_t Cp932ByteCount(std::string_view utf8) {
    std::size_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++count;
            ++i;
            continue;
        }
        std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut short at the end is shortened to what is there. The half-width test below
        // asks for a length of 3 first, so it never reads beyond the text.
        if (i + len > n) len = n - i;
        // Half-width katakana U+FF61..U+FF9F are EF BD A1..EF BE 9F: one byte in code page 932.
        const bool halfWidth =
            len == 3 && c == 0xEF &&
            ((p[i + 1] == 0xBD && p[i + 2] >= 0xA1) || (p[i + 1] == 0xBE && p[i + 2] <= 0x9F));
        // A letter, a half-width katakana and a kanji take 7 bytes in UTF-8 and count as 1 + 1 + 2
        // = 4. A stray continuation byte counts as two.
        count += halfWidth ? 1 : 2;
        i += len;
    }
    return count;
}

FileText DecodeFileText(std::string_view bytes) {
    FileText result;
    // UTF-8 is tried first because its strict form seldom fits Japanese text in code page 932 by
    // chance. Pure ASCII passes here too, so fromCp932 stays false for it.
    if (IsValidUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        result.text.assign(bytes);
        return result;
    }
    result.fromCp932 = true;
    if (auto converted = Cp932ToUtf8(bytes)) {
        result.text = std::move(*converted);
        return result;
    }
    // Starts again from the first byte, since the failed strict conversion returned none of its
    // output. fromCp932 stays true beside lossy.
    result.text = Cp932ToUtf8Lossy(bytes);
    result.lossy = true;
    return result;
}

}  // namespace kx::platform
