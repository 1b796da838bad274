/*
 * Reads and edits ini-style settings files. Both directions share one line classifier: the reader
 * turns key lines into a flat list of entries and searches it, while the writer keeps the raw
 * lines, uses the classifier only to find the right place, and puts the lines back together.
 * Decoded text therefore never reaches the file. Names are trimmed and lower-cased before they are
 * compared, so lookups must go through the same two steps as parsing.
 */
#include "platform/profile.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <climits>

#include "platform/files.h"

namespace kx::platform {
namespace {

// Only A to Z change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through intact.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Decides by the lead byte how many continuation bytes must follow. Leads 0xC0, 0xC1 and those
// above 0xF4 are refused, as UTF-8 has no use for them.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
        } else {
            return false;
        }
        // i + n is the index of the character's last byte, so a character cut off by the end of
        // the text counts as invalid.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// A line of the file as text: UTF-8 as it is, anything else converted from CP932 (bytes that
// do not convert become "?").
std::string DecodeLine(std::string_view raw) {
    if (IsValidUtf8(raw)) return std::string(raw);
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    // Without a converter the raw bytes are used; ASCII names and the "=" can still be recognised.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(raw);
    std::string out;
    out.reserve(raw.size() * 3 / 2 + 4);
    std::string in(raw);
    char* src = in.data();
    std::size_t left = in.size();
    char buf[256];
    while (left > 0) {
        char* dst = buf;
        std::size_t room = sizeof buf;
        // iconv advances src and left itself. E2BIG only means that buf is full, so the next round
        // carries on from there; after other errors one byte is skipped by hand, which guarantees
        // that the loop ends.
        const std::size_t r = ::iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++src;
            --left;
        }
    }
    ::iconv_close(cd);
    return out;
}

// What a decoded line is: a section header, a key line or neither.
struct LineInfo {
    enum Kind { other, section, key } kind = other;
    std::string name;  // lower-case section or key name
    std::string value;
};

// Used by Parse and SetKey alike, so a line the reader takes as a key is also the one the writer
// replaces.
LineInfo Classify(std::string_view raw) {
    LineInfo info;
    const std::string decoded = DecodeLine(raw);
    std::string_view s = Trim(decoded);
    if (s.empty() || s.front() == ';') return info;
    if (s.front() == '[') {
        s.remove_prefix(1);
        const std::size_t close = s.find(']');
        info.kind = LineInfo::section;
        // With no closing bracket, close is npos and substr takes the rest: "[Main" still opens
        // section "main".
        info.name = Lower(Trim(s.substr(0, close)));
        return info;
    }
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c".
    const std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) return info;
    const std::string_view key = Trim(s.substr(0, eq));
    if (key.empty()) return info;
    std::string_view value = Trim(s.substr(eq + 1));
    // The size test keeps a lone quote from matching itself. One pair is removed after trimming,
    // so blanks inside the quotes survive.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    info.kind = LineInfo::key;
    info.name = Lower(key);
    info.value = std::string(value);
    return info;
}

// Left in place, the mark would stand before the "[" of a header on the first line, and that
// section would be missed.
std::string_view SkipBom(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
}

}  // namespace

std::string CutToField(std::string_view text, std::size_t fieldSize) {
    std::size_t limit = kProfileMaxValue - 1;
    // Zero is tested first because fieldSize - 1 would wrap around. A field of 10 leaves 9 bytes
    // for text.
    if (fieldSize > 0 && fieldSize - 1 < limit) limit = fieldSize - 1;
    if (text.size() <= limit) return std::string(text);
    // text[n] is the first byte dropped, and it exists because the text is longer than limit. For
    // bytes 61 C3 A9 and a limit of 2, text[2] is a continuation byte, so n falls to 1 and only 61
    // is kept.
    std::size_t n = limit;
    // Step back over continuation bytes so that no character is cut in half.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return std::string(text.substr(0, n));
}

bool ProfileFile::Load(const std::string& path) {
    std::string bytes;
    // Cleared before reading, so a failed reload does not leave the previous file's entries
    // behind.
    entries_.clear();
    loaded_ = false;
    if (!ReadWholeFile(path, bytes)) return false;
    Parse(bytes);
    return true;
}

void ProfileFile::Parse(std::string_view text) {
    entries_.clear();
    loaded_ = true;
    std::string section;
    // Keys before the first header are dropped. A flag is needed because "[]" is a section too,
    // with an empty name.
    bool inSection = false;
    for (const TextLine& line : SplitLinesKeepingEndings(SkipBom(text))) {
        LineInfo info = Classify(line.text);
        if (info.kind == LineInfo::section) {
            section = std::move(info.name);
            inSection = true;
        } else if (info.kind == LineInfo::key && inSection) {
            entries_.push_back({section, std::move(info.name), std::move(info.value)});
        }
    }
}

std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    const std::string s = Lower(Trim(section));
    const std::string k = Lower(Trim(key));
    // Entries stand in file order, so the first of several equal keys is returned.
    for (const Entry& e : entries_)
        if (e.section == s && e.key == k) return e.value;
    return std::nullopt;
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue, std::size_t fieldSize) const {
    // A key that is present with an empty value gives the empty text, not the default.
    if (auto v = Find(section, key)) return CutToField(*v, fieldSize);
    // A default keeps its leading blanks but loses trailing ones, as a stored value would.
    while (!defaultValue.empty() && IsBlank(defaultValue.back())) defaultValue.remove_suffix(1);
    return CutToField(defaultValue, fieldSize);
}

// Reads digits up to the first other character: "12abc" gives 12 and "abc" gives 0, not the
// default. Values out of range are clamped to the int limits.
int ProfileFile::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
    const auto v = Find(section, key);
    if (!v) return defaultValue;
    std::string_view s = Trim(*v);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // Stopping here keeps n far from overflowing. The extra one lets "-2147483648" through
        // exactly, while "2147483648" is clamped to 2147483647 below.
        if (n > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    return static_cast<int>(n);
}

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t fieldSize, const std::string& path) {
    ProfileFile p;
    // The result can be ignored: after a failed load there are no entries, so the default is
    // returned.
    p.Load(path);
    return p.GetString(section, key, defaultValue, fieldSize);
}

int ReadProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path) {
    ProfileFile p;
    p.Load(path);
    return p.GetInt(section, key, defaultValue);
}

namespace {

// A line of a file being edited, with its ending kept.
struct EditLine {
    std::string text;
    std::string ending;
};

// Expects trimmed names. What it refuses would read back as something else: "]" ends a header
// early, "=" ends a key early, a leading "[" or ";" makes a header or a comment, and a line break
// splits the line.
bool UsableNames(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || key.empty()) return false;
    if (section.find_first_of("]\r\n") != std::string_view::npos) return false;
    if (key.find_first_of("=\r\n") != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;
    return value.find_first_of("\r\n") == std::string_view::npos;
}

// Sets one key in the lines: its line replaced when the key exists in the first section of that
// name, else a line added after the section's last non-blank line, else the section and the key
// appended at the end.
void SetKey(std::vector<EditLine>& lines, std::string_view section, std::string_view key, std::string_view value,
            const std::string& eol) {
    // The names are only lower-cased here, so the caller must have trimmed them, or they would not
    // match what Classify returns.
    const std::string wantSection = Lower(section);
    const std::string wantKey = Lower(key);
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t sectionLine = none;  // header of the first matching section
    std::size_t lastContent = none;  // last non-blank line of that section
    std::size_t keyLine = none;      // the key's line in it
    bool inTarget = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineInfo info = Classify(lines[i].text);
        if (info.kind == LineInfo::section) {
            if (inTarget) break;  // only the first matching section counts
            if (info.name == wantSection) {
                sectionLine = i;
                // The header itself counts as content, so a key for an empty section lands
                // directly below it.
                lastContent = i;
                inTarget = true;
            }
            continue;
        }
        if (!inTarget) continue;
        // Comments count as content, blank lines do not. With "[a]", "x=1", a blank line and
        // "[b]", a new key in "a" goes after "x=1" and the blank line still separates the
        // sections.
        if (!Trim(lines[i].text).empty()) lastContent = i;
        if (info.kind == LineInfo::key && info.name == wantKey) {
            keyLine = i;
            break;
        }
    }

    std::string newLine = std::string(key) + "=" + std::string(value);
    if (keyLine != none) {
        // Only the text changes; the line keeps its own ending, and the key takes the caller's
        // spelling.
        lines[keyLine].text = std::move(newLine);
        return;
    }
    if (sectionLine != none) {
        EditLine& before = lines[lastContent];
        // The line the key follows may be the file's last one, without a line end of its own.
        if (before.ending.empty()) before.ending = eol;
        // The insertion may move the lines in memory, so "before" must not be used after this.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent) + 1, EditLine{std::move(newLine), eol});
        return;
    }
    // Without this the new header would be glued to the end of an unfinished last line.
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
    lines.push_back(EditLine{std::string("[").append(section).append("]"), eol});
    lines.push_back(EditLine{std::move(newLine), eol});
}

}  // namespace

WriteStatus WriteProfileStrings(std::span<const ProfileSetting> settings, const std::string& path) {
    // All entries are checked before the file is touched, so one bad entry means none is written.
    for (const ProfileSetting& s : settings)
        if (!UsableNames(Trim(s.section), Trim(s.key), s.value)) return WriteStatus::failed;

    std::string bytes;
    if (FileExists(path)) {
        // An existing file that cannot be read must stop the write; going on with empty bytes
        // would replace its contents with just the new keys.
        if (!ReadWholeFile(path, bytes)) return WriteStatus::failed;
    } else if (IsDirectory(path)) {
        return WriteStatus::failed;
    }
    const std::string_view body = SkipBom(bytes);
    // Either 0 or 3; the mark is put back in front when the file is put together again.
    const std::size_t bomSize = bytes.size() - body.size();
    std::vector<EditLine> lines;
    for (const TextLine& l : SplitLinesKeepingEndings(body)) lines.push_back(EditLine{std::string(l.text), std::string(l.ending)});

    // New lines follow the file's own line endings.
    std::string eol = "\n";
    // The first line that has an ending decides; an empty or new file gets "\n".
    for (const EditLine& l : lines)
        if (!l.ending.empty()) {
            eol = l.ending;
            break;
        }
    // Each call sees the lines left by the one before, so two keys for a new section share one
    // header, and a repeated key ends with its last value.
    for (const ProfileSetting& s : settings) SetKey(lines, Trim(s.section), Trim(s.key), s.value, eol);

    std::string out(bytes, 0, bomSize);
    // Untouched lines go out as the bytes that were read, so CP932 lines stay CP932.
    for (const EditLine& l : lines) {
        out += l.text;
        out += l.ending;
    }
    return WriteWholeFile(path, out);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    const ProfileSetting one{std::string(section), std::string(key), std::string(value)};
    return WriteProfileStrings(std::span<const ProfileSetting>(&one, 1), path) == WriteStatus::ok;
}

}  // namespace kx::platform
