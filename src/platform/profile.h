#pragma once
// Profile files ("kirvex.ini"): "[section]" headers and "key=value" lines, read and written the
// way the program's settings have always been kept.
//
// Reading: section and key names compare without regard to case, blanks around names and values
// are dropped, a value wholly inside matching quotes loses them, the first of duplicate sections
// or keys wins, lines starting with ";" are comments. A missing file or key gives the default.
// Values are cut to a field size (counted in bytes including the terminator, as the fixed
// fields of the settings are), never in the middle of a UTF-8 character. Lines that are not
// valid UTF-8 are taken as CP932.
//
// Writing rewrites the file through a temporary file that replaces it only when every byte was
// written; all lines but the ones written (or inserted) keep their bytes.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kx::platform {

// The largest value any caller reads; longer values are cut to it.
constexpr std::size_t kProfileMaxValue = 4096;

class ProfileFile {
public:
    // Reads a file; false (and an empty profile) when it cannot be opened.
    bool Load(const std::string& path);
    // Parses text as the content of a file.
    void Parse(std::string_view text);
    bool loaded() const { return loaded_; }

    // The value of a key, or nothing when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value of a key, or the default; cut to fieldSize - 1 bytes (fieldSize 0 means no cut
    // beyond kProfileMaxValue).
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::size_t fieldSize = 0) const;
    // The leading integer of the value (blanks and a sign allowed, 0 without digits), or the
    // default when the key is missing.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

private:
    struct Entry {
        std::string section;  // lower case
        std::string key;      // lower case
        std::string value;
    };
    std::vector<Entry> entries_;
    bool loaded_ = false;
};

// Cuts a UTF-8 text to fieldSize - 1 bytes at a character boundary.
std::string CutToField(std::string_view text, std::size_t fieldSize);

// One-shot helpers that read the file anew each time.
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::size_t fieldSize, const std::string& path);
int ReadProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path);

// Sets one key: replaces its line when the key exists, else adds it at the end of its section,
// else appends the section and the key. Creates the file when it does not exist. False when the
// value holds a line break, the names are empty or unusable, or the file cannot be written (the
// old file is then left as it was).
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);

// One key to set.
struct ProfileSetting {
    std::string section;
    std::string key;
    std::string value;
};
// Sets several keys, in order, each as WriteProfileString would, and writes the file once: one
// temporary file and one rename, so a reader sees all of them or none. When any entry is unusable
// or the write fails the file is left as it was; the status says which failure it was.
WriteStatus WriteProfileStrings(std::span<const ProfileSetting> settings, const std::string& path);

}  // namespace kx::platform
