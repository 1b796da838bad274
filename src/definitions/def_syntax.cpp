/*
 * Finds definition files, decodes them into UTF-8 lines and picks numbers and quoted texts out of
 * those lines. A path from LocateDefinitionFile goes to ReadDefinitionLines, whose lines are then
 * walked by the field readers with a column that the caller keeps. The number readers leave that
 * column on the first character of the number they read, not behind it, so the next field is
 * reached by looking for its comma or semicolon. A missing number reads as 0, which a caller
 * cannot tell from a written 0.
 */
#include "definitions/def_syntax.h"

#include "definitions/definition_reload.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "model/text_helpers.h"
#include "platform/cp932.h"
#include "platform/files.h"

namespace kx {

DefinitionFiles g_defFiles;
std::string g_programDir;
std::string g_startDir;

void ResetDefinitionFiles() {
    g_defFiles = DefinitionFiles{};
    g_programDir.clear();
    g_startDir.clear();
    ResetDefinitionReload();
}

// ---- paths ---------------------------------------------------------------------------------------

std::string JoinPath(std::string_view dir, std::string_view name) {
    // Without a folder the name comes back as written, its separators not normalized.
    if (dir.empty()) return std::string(name);
    std::string out(dir);
    if (out.back() != '/' && out.back() != '\\') out += '/';
    out.append(name);
    return platform::NormalizeSeparators(out);
}

bool HasPathSeparator(std::string_view name) {
    return name.find_first_of("\\/") != std::string_view::npos;
}

namespace {

// The name as a full path: absolute names as they are, others below the current folder.
std::string FullPathOf(std::string_view name) {
    std::string n = platform::NormalizeSeparators(name);
    if (!n.empty() && n.front() == '/') return n;
    // The folder and the name are joined without adding a separator, so CurrentFolder has to end
    // with one.
    return platform::CurrentFolder() + n;
}

bool CanOpenForRead(const std::string& path) {
    // Regular files only: a pipe would block the open, a device such as /dev/zero never ends.
    return platform::ProbeRegularFile(ResolveDefinitionPath(path)) == platform::ReadRefusal::none;
}

}  // namespace

// A name with a separator is taken as a path and not searched for. A bare name is tried in dir,
// then in the current folder, and otherwise placed in the program folder without a probe. A result
// of 1 therefore means that a path was formed, not that the file exists.
int LocateDefinitionFile(std::string_view dir, std::string_view name, std::string& out) {
    std::string path;
    if (HasPathSeparator(name)) {
        path = FullPathOf(name);
    } else {
        std::string joined = JoinPath(dir, name);
        if (!dir.empty() && joined.size() <= kMaxDefinitionPath && CanOpenForRead(joined)) {
            path = std::move(joined);
        } else {
            std::string here = FullPathOf(name);
            if (here.size() <= kMaxDefinitionPath && CanOpenForRead(here)) {
                path = std::move(here);
            } else {
                path = JoinPath(g_programDir, name);
            }
        }
    }
    // Covers the two branches that did not check the length: the name with a separator and the
    // program folder.
    if (path.size() > kMaxDefinitionPath) {
        out.clear();
        return 0;
    }
    out = std::move(path);
    return 1;
}

std::string ResolveDefinitionPath(const std::string& path) {
    if (auto found = platform::ResolveCaseInsensitive(path)) return *found;
    // With no match on disk the normalized path is still returned, so callers need their own check
    // for a file that is not there.
    return platform::NormalizeSeparators(path);
}

std::optional<std::int64_t> DefinitionFileTime(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return platform::LastWriteTime(ResolveDefinitionPath(path));
}

// When the time cannot be read, timeField keeps its earlier value.
void TakeDefinitionFileTime(const std::string& path, std::int64_t& timeField) {
    if (auto t = DefinitionFileTime(path)) timeField = *t;
}

// ---- text -------------------------------------------------------------------------------------

std::string DefinitionTextToUtf8(std::string_view bytes) { return platform::DecodeFileText(bytes).text; }

// Each line keeps its line feed, and only a last line without one ends bare. Carriage returns are
// dropped wherever they stand. No piece is longer than kMaxPiece bytes, so an overlong line
// becomes several entries.
std::vector<std::string> SplitDefinitionLines(std::string_view bytes) {
    const std::string text = DefinitionTextToUtf8(bytes);
    std::vector<std::string> lines;
    std::string line;
    constexpr std::size_t kMaxPiece = kDefinitionLineBuffer - 1;
    auto flushPiece = [&]() {
        // Cut before a UTF-8 continuation so that no character is split between pieces.
        std::size_t cut = kMaxPiece;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        // Only continuation bytes were found. Cutting at 0 would remove nothing and leave the line
        // to grow, so the full piece is cut.
        if (cut == 0) cut = kMaxPiece;
        lines.emplace_back(line, 0, cut);
        line.erase(0, cut);
    };
    for (char ch : text) {
        if (ch == '\r') continue;
        if (ch == '\n') {
            // The line feed belongs to the line only when it fits into the buffer with it.
            if (line.size() + 1 > kMaxPiece) flushPiece();
            line += '\n';
            lines.push_back(std::move(line));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // line.
            line.clear();
            continue;
        }
        line += ch;
        if (line.size() > kMaxPiece) flushPiece();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool ReadDefinitionLines(const std::string& path, std::vector<std::string>& lines) {
    if (path.empty()) return false;
    const std::string resolved = ResolveDefinitionPath(path);
    std::string bytes;
    // On failure lines keeps what it held before.
    if (!platform::ReadWholeFile(resolved, bytes)) return false;
    lines = SplitDefinitionLines(bytes);
    return true;
}

// ---- field readers ------------------------------------------------------------------------------

namespace {

int LineSize(std::string_view line) {
    return line.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(line.size());
}

// The column clamped into [0, size].
int Clamp(int pos, std::string_view line) {
    if (pos < 0) return 0;
    return pos > LineSize(line) ? LineSize(line) : pos;
}

// The line feed is in the set so that a search stops at the line's end, where the conversion gives
// 0. A plus sign is not, so "+5" is entered at the 5.
constexpr std::string_view kNumberStart = "1234567890-.\n";

int FindFrom(std::string_view line, int pos, std::string_view set) {
    const std::size_t at = line.find_first_of(set, static_cast<std::size_t>(Clamp(pos, line)));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int FindChar(std::string_view line, int pos, char ch) {
    const std::size_t at = line.find(ch, static_cast<std::size_t>(Clamp(pos, line)));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Clamped first, because converting a double beyond the float range is undefined.
float ToFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::max();
    if (v < -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool MatchKeyword(std::string_view line, int pos, std::string_view keyword) {
    return pos >= 0 && StartsWithNoCase(line, static_cast<std::size_t>(pos), keyword);
}

// Tabs stop this one, unlike SkipFieldSeparators.
void SkipBlanksAndEquals(int& pos, std::string_view line) {
    int p = pos < 0 ? 0 : pos;
    const int n = LineSize(line);
    while (p < n && (line[p] == ' ' || line[p] == '=')) ++p;
    pos = p;
}

void SkipFieldSeparators(int& pos, std::string_view line) {
    int p = pos < 0 ? 0 : pos;
    const int n = LineSize(line);
    while (p < n) {
        const char c = line[p];
        if (c == ' ' || c == '=' || c == '\t') {
            ++p;
        } else if (line.substr(static_cast<std::size_t>(p), 3) == "\xE3\x80\x80") {
            p += 3;  // the full-width blank
        } else {
            break;
        }
    }
    pos = p;
}

// The extent of the number is scanned by hand because from_chars takes neither leading blanks nor
// a plus sign. Text behind the number is ignored: "2E" gives 2 and "1.5.2" gives 1.5.
double ConvertNumberText(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    // A lone "-" or "." counts as 0.
    if (digits == 0) return 0.0;
    std::size_t end = i;
    bool negativeExponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j])) ++j;
            end = j;
        } else {
            negativeExponent = false;
        }
    }
    double value = 0.0;
    const char* first = text.data() + mantissa;
    const char* last = text.data() + end;
    const auto res = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars leaves value unchanged here, so the exponent's sign decides: "1E-999" becomes 0,
    // "1E999" the largest double.
    if (res.ec == std::errc::result_out_of_range) {
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::max();
    } else if (res.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

// Rounds towards zero, -2.7 to -2. The limits are tested first because casting NaN or an outside
// value is undefined.
int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int ConvertIntegerText(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long v = 0;
    while (i < n && IsDigit(text[i])) {
        v = v * 10 + (text[i] - '0');
        // One above the largest int, so that "-2147483648" is still reached exactly; the positive
        // case is cut to 2147483647 below.
        if (v > 2147483648LL) v = 2147483648LL;  // saturate, keep scanning the digits
        ++i;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Reads exactly at pos without searching ahead, so a letter there gives 0, and "12.7" gives 12.
int ReadIntegerAt(std::string_view line, int pos) {
    if (pos < 0) pos = 0;
    if (static_cast<std::size_t>(pos) >= line.size()) return 0;
    return ConvertIntegerText(line.substr(static_cast<std::size_t>(pos)));
}

// Skips anything up to the first number character, commas included. In "A-B 5" it stops at the
// minus and returns 0.
double ReadDoubleField(int& pos, std::string_view line) {
    const int at = FindFrom(line, pos, kNumberStart);
    if (at < 0) return 0.0;
    pos = at;
    return ConvertNumberText(line.substr(static_cast<std::size_t>(at)));
}

float ReadFloatField(int& pos, std::string_view line) {
    return ToFloat(ReadDoubleField(pos, line));
}

// From column 0 of "10.5,-3" the comma is found at 4, pos ends at 5 and the result is -3.
double ReadDoubleAfterComma(int& pos, std::string_view line) {
    const int comma = FindChar(line, pos, ',');
    if (comma < 0) return 0.0;
    pos = comma;
    return ReadDoubleField(pos, line);
}

float ReadFloatAfterComma(int& pos, std::string_view line) {
    return ToFloat(ReadDoubleAfterComma(pos, line));
}

// The value counts only if no comma lies between pos and the number. From column 0, "5;7,3" gives
// 7 with pos at 2, while "5,3;7" gives 0 and leaves pos alone, since that semicolon belongs to a
// later field.
float ReadFloatAfterSemicolon(int& pos, std::string_view line) {
    const int semi = FindChar(line, pos, ';');
    if (semi < 0) return 0.0f;
    const int at = FindFrom(line, semi + 1, kNumberStart);
    if (at < 0) return 0.0f;
    const int from = Clamp(pos, line);
    const std::string_view between =
        line.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(at - from));
    if (between.find(',') != std::string_view::npos) return 0.0f;
    pos = at;
    return ToFloat(ConvertNumberText(line.substr(static_cast<std::size_t>(at))));
}

// On success pos rests on the closing quote, so a caller must step past it or the next call takes
// it as an opening one. Empty quotes give an empty string, not nullopt.
std::optional<std::string> ReadQuotedText(int& pos, std::string_view line) {
    const int open = FindChar(line, pos, '"');
    int from = Clamp(pos, line);
    if (open >= 0) {
        const int close = FindChar(line, open + 1, '"');
        if (close >= 0) {
            pos = close;
            return std::string(
                line.substr(static_cast<std::size_t>(open + 1), static_cast<std::size_t>(close - open - 1)));
        }
        from = open + 1;
    }
    // Without a complete pair of quotes, pos moves to the next blank, or to the line's end, so
    // that the caller can go on behind the word.
    const int blank = FindFrom(line, from, " \t");
    pos = blank >= 0 ? blank : LineSize(line);
    return std::nullopt;
}

}  // namespace kx
