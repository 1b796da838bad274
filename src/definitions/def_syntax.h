#pragma once
// What the four hand-written definition files (tool TTL, arbor ATL, controller CTL, machine MTL)
// share: where each file is, when it was last read, how it is read line by line, and the small
// field readers that pick numbers and names out of a line.
//
// Column rules matter: the tool-file reader continues from where the last value left the column,
// so each reader below documents exactly where it leaves `pos`. A column is an index into the
// line; every reader accepts any column (negative or past the end) and never reads past the line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Paths in the definition records are limited as the files' own path buffers are: 255 bytes.
constexpr std::size_t kMaxDefinitionPath = 255;
// A definition line is what a 1024-byte line buffer holds: at most 1023 bytes, the line feed
// included when it fits. Longer lines are handed out in pieces of that size.
constexpr std::size_t kDefinitionLineBuffer = 1024;

// Paths, last-write times and load states of the definition files.
// Loaded flags: 1 after a successful open, -1 after a failed open, 0 before any attempt.
// Times are nanoseconds since the epoch as the file system reports them; 0 = never taken.
struct DefinitionFiles {
    std::string ttlPath;
    std::string atlPath;
    std::string ctlPath;
    std::string mtlPath;
    std::int64_t ttlTime = 0;
    std::int64_t atlTime = 0;
    std::int64_t ctlTime = 0;
    std::int64_t mtlTime = 0;
    int ttlLoaded = 0;
    int atlLoaded = 0;
    int ctlLoaded = 0;
    int mtlLoaded = 0;
};
extern DefinitionFiles g_defFiles;

// The program's folder and the start-up folder, each with a trailing "/"; set once by the settings
// reader and used when a definition file is located.
extern std::string g_programDir;
extern std::string g_startDir;

// Puts g_defFiles, g_programDir and g_startDir back to their start-up state.
void ResetDefinitionFiles();

// ---- path functions --------------------------------------------------------------------------

// dir + name with one "/" between them (none added when dir already ends with "/" or "\");
// the name alone when dir is empty.
std::string JoinPath(std::string_view dir, std::string_view name);

// True when the name holds a folder separator ("\" or "/").
bool HasPathSeparator(std::string_view name);

// Resolves a definition file name to the path the readers open:
//  1. a name with a folder separator becomes a full path (relative to the current folder), untested;
//  2. else dir + name when that file can be opened;
//  3. else the name in the current folder when it can be opened;
//  4. else g_programDir + name, untested.
// Returns 1 with the path in out; 0 with out empty when the resulting path would not fit the
// 255-byte path limit (the file is then reported missing instead of a cut name being opened).
int LocateDefinitionFile(std::string_view dir, std::string_view name, std::string& out);

// The path as it exists on disk: exact, or with its last component matched case-insensitively
// (the files are written by hand on systems whose names ignore case). The path itself when
// neither exists.
std::string ResolveDefinitionPath(const std::string& path);

// The last-write time of a definition file; nothing when it cannot be examined.
std::optional<std::int64_t> DefinitionFileTime(const std::string& path);

// Takes the last-write time of path into *timeField; leaves the field as it was when the file
// cannot be examined (so a reload compares against the time the file had when it was read).
void TakeDefinitionFileTime(const std::string& path, std::int64_t& timeField);

// ---- reading a file ---------------------------------------------------------------------------

// Turns the bytes of a definition file into its lines: the text is taken as UTF-8, or converted
// from CP932 when it is not valid UTF-8 (a byte of neither becomes U+FFFD); every carriage return is dropped;
// each line keeps its line feed; a line longer than 1023 bytes is split into pieces of at most 1023 bytes
// (never inside a UTF-8 character), each piece a line of its own.
std::vector<std::string> SplitDefinitionLines(std::string_view bytes);

// A definition file's text as UTF-8: taken as it is when valid UTF-8, else converted from CP932
// (a byte of neither becomes U+FFFD).
std::string DefinitionTextToUtf8(std::string_view bytes);

// Reads a definition file into lines as above; false when it cannot be opened or read.
bool ReadDefinitionLines(const std::string& path, std::vector<std::string>& lines);

// ---- keywords and field readers ---------------------------------------------------------------

// True when the text at pos begins with keyword, compared case-insensitively over the keyword's
// length (a prefix rule: "ARBOR3 ..." also matches "ARBOR", so longer keywords are tested first).
bool MatchKeyword(std::string_view line, int pos, std::string_view keyword);

// Moves pos over every " " and "=".
void SkipBlanksAndEquals(int& pos, std::string_view line);
// Moves pos over " ", "=", tab and the full-width blank U+3000.
void SkipFieldSeparators(int& pos, std::string_view line);

// Finds, from pos on, the first of "1234567890-.\n"; when found, pos moves there and the result is
// the decimal conversion of the text from there (0 when no digits follow). When none is found the
// result is 0 and pos stays.
float ReadFloatField(int& pos, std::string_view line);
double ReadDoubleField(int& pos, std::string_view line);
// Finds the next "," from pos on: none gives 0 with pos unchanged; otherwise pos moves to the comma
// and the value is read as ReadFloatField from there.
float ReadFloatAfterComma(int& pos, std::string_view line);
double ReadDoubleAfterComma(int& pos, std::string_view line);
// The value behind the next ";" when no "," stands between pos and that value (pos moves to the
// value); otherwise 0 with pos unchanged.
float ReadFloatAfterSemicolon(int& pos, std::string_view line);
// The text between the next two double quotes from pos on; pos moves to the closing quote.
// Without a closing quote (or any quote): nothing, and pos moves to the next blank or tab behind
// the opening quote (or behind pos when there was none), or to the end of the line.
std::optional<std::string> ReadQuotedText(int& pos, std::string_view line);

// The decimal conversion of the leading number of text (sign, digits, point, exponent), 0 when it
// starts with no number. Leading blanks are skipped. Out-of-range values saturate to the largest
// finite double; values too small to represent become 0.
double ConvertNumberText(std::string_view text);
// A double as an int, truncated toward zero; NaN gives 0 and values beyond the int range saturate.
int TruncateToInt(double value);
// The integer conversion of text: leading white space, an optional sign and digits; 0 when no
// digits follow. Saturates at the int range.
int ConvertIntegerText(std::string_view text);
// ConvertIntegerText of the text from column pos (0 when pos is past the end).
int ReadIntegerAt(std::string_view line, int pos);

}  // namespace kx
