/*
 * Gathers small services for the rest of the model code: number formatting, file opening, path
 * handling, message pumping and the volume between two height buffers. Most of them stand alone
 * and signal failure by a null, empty or zero result instead of a message. The state kept from
 * call to call is the time of the last pump, the last volume and the open limit file.
 */
#include "model/common.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/message_pump.h"

namespace kx {

int g_imeVersionNew = 1;
std::int64_t g_lastPumpTime = 0;
double g_removedVolume = 0.0;

namespace {

// True when the format holds exactly one floating-point conversion that takes a double.
bool IsSingleDoubleFormat(const char* format) {
    // Steps through flags, width, precision, an optional l and the letter. "%8.3f" and "100%% %g"
    // pass; "%d", "%*f" and "%f %f" are refused.
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            ++p;
            // Three digits limit width and precision to 999 each, so a format cannot ask for
            // enormous padding.
            if (++digits > 3) return false;
        }
        if (*p == '.') {
            ++p;
            digits = 0;
            while (*p >= '0' && *p <= '9') {
                ++p;
                if (++digits > 3) return false;
            }
        }
        if (*p == 'l') ++p;  // "%lf" is a double too
        // The end of the text needs its own test, because strchr also finds the terminating zero
        // of its string and would accept a lone % at the end.
        if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

}  // namespace

int FormatDouble(char* buffer, int size, const char* format, double value) {
    if (buffer == nullptr || size <= 0) return 0;
    buffer[0] = '\0';
    // snprintf trusts its format and would read arguments that were never passed, so the format is
    // checked first. A refused one leaves an empty string.
    if (format == nullptr || !IsSingleDoubleFormat(format)) return 0;
    const int n = std::snprintf(buffer, static_cast<std::size_t>(size), format, value);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf returns the length the whole text needs. If 12 characters are needed and size is 8,
    // the buffer holds 7 and 7 is returned.
    return n < size ? n : size - 1;
}

std::string FormatDouble(const char* format, double value) {
    char buffer[512];
    const int n = FormatDouble(buffer, static_cast<int>(sizeof buffer), format, value);
    // n counts the characters really in the buffer, so a text longer than 511 characters is cut
    // and not read past its end.
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The mode must start with r, w or a; b, + and x may follow, t is dropped, and another letter
// gives null. Only writing and appending use the rebuilt string, while a read consults it just for
// the + and is opened in binary.
std::FILE* OpenStream(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr || *path == '\0') return nullptr;
    if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return nullptr;
    std::string m(1, mode[0]);
    for (const char* p = mode + 1; *p != '\0'; ++p) {
        if (*p == 't') continue;  // text mode is the only mode here
        if (*p != 'b' && *p != '+' && *p != 'x') return nullptr;
        m.push_back(*p);
    }
    m.push_back('e');  // close on exec
    std::string p = platform::NormalizeSeparators(path);
    if (mode[0] == 'r') {
        if (auto found = platform::ResolveCaseInsensitive(p)) p = std::move(*found);
        // Only a regular file is read: a pipe would block the open, a device never end.
        return platform::OpenRegularFile(p, nullptr, platform::kNoReadLimit,
                                         m.find('+') != std::string::npos ? "r+b" : "rb");
    }
    return std::fopen(p.c_str(), m.c_str());
}

bool IsNotAFileOfItsKind(platform::ReadRefusal why) {
    return why == platform::ReadRefusal::notRegular || why == platform::ReadRefusal::tooLarge;
}

std::string ReadRefusalText(platform::ReadRefusal why) {
    switch (why) {
        case platform::ReadRefusal::none:
            return std::string();
        case platform::ReadRefusal::missing:
            return Tr("The file does not exist.", "ファイルが存在しません");
        case platform::ReadRefusal::notRegular:
            return Tr("The file is not a regular file.", "通常のファイルではありません");
        case platform::ReadRefusal::tooLarge:
            return Tr("The file is too large.", "ファイルが大きすぎます");
        case platform::ReadRefusal::unreadable:
            // Leaves the switch, so this case and a value outside the enumeration share the text
            // below.
            break;
    }
    return Tr("The file cannot be read.", "ファイルを読み込めません");
}

void ReportRefusedFile(const std::string& path, platform::ReadRefusal why) {
    if (why == platform::ReadRefusal::none) return;
    ShowMessageBox(ReadRefusalText(why).c_str(), path.c_str(), MB_OK_ONLY | MB_WARNING);
}

const char* FindLastCharDbcs(const char* text, char ch) {
    if (text == nullptr) return nullptr;
    const std::string_view s(text);
    if (platform::IsValidUtf8(s)) {
        // No byte of a UTF-8 multibyte character is below 0x80.
        const std::size_t pos = s.rfind(ch);
        return pos == std::string_view::npos ? nullptr : text + pos;
    }
    const char* last = nullptr;
    for (const char* p = text; *p != '\0'; ++p) {
        // A CP932 trail byte can have the value of an ASCII character, for example 0x5C, the
        // backslash. Only a walk from the start can tell the two apart, so the text is not
        // searched backwards.
        if (platform::IsCp932LeadByte(static_cast<unsigned char>(*p))) {
            // A lead byte at the very end has no trail byte, and stepping over one would carry p
            // past the terminator.
            if (p[1] == '\0') break;
            ++p;  // the trail byte never counts
            continue;
        }
        if (*p == ch) last = p;
    }
    return last;
}

// Rebuilds the path part by part, looking up each part behind the prefix already corrected, so the
// result carries the names as they are on disk. If a part is not found, 0 is returned and out is
// left as it was.
int ExpandLongPathName(const char* path, char* out, unsigned size) {
    if (path == nullptr || out == nullptr || *path == '\0') return 0;
    const std::string p = platform::NormalizeSeparators(path);
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= p.size();) {
        const std::size_t slash = p.find('/', start);
        const std::size_t end = slash == std::string::npos ? p.size() : slash;
        if (end > start) parts.emplace_back(p.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string result = p[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string candidate = result + parts[i];
        const auto found = platform::ResolveCaseInsensitive(candidate);
        if (!found) return 0;
        result = *found;
        if (i + 1 < parts.size()) result.push_back('/');
    }
    if (parts.empty()) {
        if (!platform::IsDirectory(result)) return 0;
    }
    // Equality is refused too, because the terminating zero needs a byte: 10 characters need a
    // size of 11.
    if (result.size() >= size) return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 1;
}

void PumpMessagesThrottled() {
    const std::int64_t now = platform::NowMs();
    const std::int64_t elapsed = now - g_lastPumpTime;
    // A negative difference means the clock was set back; pumping then goes on at once instead of
    // waiting for the clock to catch up.
    if (elapsed >= 0 && elapsed <= kPumpIntervalMs) return;
    // A message that is taken is dispatched: when dispatching is not allowed nothing is taken,
    // so paint, command and quit messages are never lost.
    if (g_osBuild >= kPumpMinOsBuild && g_imeVersionNew) platform::DispatchOnePendingMessage();
    g_lastPumpTime = now;
}

int ComputeRemovedVolume() {
    g_removedVolume = 0.0;
    if (g_workZ == nullptr || g_workZBuffer == nullptr || g_workZUndo == nullptr) return 0;
    // g_workZ is expected to point at one of the two buffers, and the other one supplies the
    // heights subtracted from it.
    const float* other = g_workZ == g_workZBuffer ? g_workZUndo : g_workZBuffer;
    const std::int32_t nx = g_gridNx, ny = g_gridNy;
    if (nx < 1 || ny < 1 || static_cast<std::int64_t>(nx) * ny > WorkBufferCells()) return 0;
    double sum = 0.0;
    for (std::int32_t j = 0; j < ny; ++j) {
        // Heights sit on lattice nodes, so an edge node stands for half a cell and a corner node
        // for a quarter. On a 3 x 3 grid with cell area 1 the weights add up to 4 * 0.25 + 4 * 0.5
        // + 1 = 4, the area of its 2 x 2 squares.
        const double rowWeight = (j == 0 || j == ny - 1) ? g_cellArea * 0.5 : g_cellArea;
        const std::int64_t row = static_cast<std::int64_t>(j) * nx;
        for (std::int32_t i = 0; i < nx; ++i) {
            const double w = (i == 0 || i == nx - 1) ? rowWeight * 0.5 : rowWeight;
            sum += (static_cast<double>(g_workZ[row + i]) - static_cast<double>(other[row + i])) * w;
        }
    }
    g_removedVolume = sum;
    return 1;
}

void OpenLimitPointFileForKind(int limitKind) {
    const char* name = nullptr;
    int mode = 0;
    if (limitKind == LIMIT_KIND_LOG_VOLUME) {
        name = "limitp.txt";
        mode = 1;
    } else if (limitKind == LIMIT_KIND_LOG_RATE) {
        name = "limitsp.txt";
        mode = 2;
    } else {
        // Another kind returns before the close below, so a file that is already open stays open
        // with its mode and line count.
        return;
    }
    if (g_limitFile != nullptr) std::fclose(g_limitFile);  // never leak one left open
    g_limitFileMode = mode;
    g_limitFileLines = 0;
    // The open can fail and leave null although the mode is already set, so a writer has to test
    // the pointer and not the mode.
    g_limitFile = OpenStream(name, "w");
}

void EmptyHook() {}

void ResetCommon() {
    g_imeVersionNew = 1;
    g_lastPumpTime = 0;
    g_removedVolume = 0.0;
}

}  // namespace kx
