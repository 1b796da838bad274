#pragma once
// Small routines every part of the program calls: number formatting, opening files, the last
// occurrence of a character in text that may be double-byte, the on-disk spelling of a path,
// letting the window handle a message during long jobs, the removed volume of the workpiece and
// the load-limit point file of a run.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"

namespace kx {

// ---- settings the settings reader fills ------------------------------------------------------

// [Define] IME VERSION: 0 for "OLD", 1 otherwise (start value 1, "NEW"). With 0 the throttled
// pump leaves messages queued instead of dispatching them.
extern int g_imeVersionNew;

// ---- state ---------------------------------------------------------------------------------

// Process time in ms of the last throttled pump.
extern std::int64_t g_lastPumpTime;
// Change of material volume (mm^3) between the grid in use and the undo copy: negative when
// material was removed.
extern double g_removedVolume;

constexpr std::int64_t kPumpIntervalMs = 3000;
// The pump dispatches only on builds from this one on (older systems mishandled the IME).
constexpr int kPumpMinOsBuild = 19041;

// Limit kinds of a tool's load-limit record that log points instead of stopping the run.
constexpr int LIMIT_KIND_LOG_VOLUME = 11;  // "limitp.txt"
constexpr int LIMIT_KIND_LOG_RATE = 12;    // "limitsp.txt"

// ---- helpers -------------------------------------------------------------------------------

// Formats one double with a printf-style format into the buffer; returns the characters
// written, never more than size - 1 (a longer result is cut), and always terminates when size
// is at least 1. The format must hold exactly one floating-point conversion (f, F, e, E, g, G,
// a, A with flags, width and precision) besides any "%%"; any other format writes "" and
// returns 0, so that a bad format can never read a missing argument.
int FormatDouble(char* buffer, int size, const char* format, double value);
// The same into a std::string.
std::string FormatDouble(const char* format, double value);

// Opens a file as a buffered stream with a C mode ("r", "w", "rb", "wb+", ...; a Windows "t"
// is ignored). Paths may use "\" or "/"; for reading, a missing file is looked up
// case-insensitively in its folder and only a regular file opens (platform::OpenRegularFile).
// nullptr when it cannot be opened. The stream is not inherited by programs the program starts.
std::FILE* OpenStream(const char* path, const char* mode);

// The largest file of each kind that is read whole into memory: far above any real one, so
// that only a file that is no such file (gigabytes named like it) is refused.
inline constexpr std::uint64_t kMaxMessageFileBytes = 1u << 20;    // the translation file
inline constexpr std::uint64_t kMaxColourFileBytes = 1u << 20;     // a colour file
inline constexpr std::uint64_t kMaxTemplateFileBytes = 16u << 20;  // the report template
inline constexpr std::uint64_t kMaxWaveFileBytes = 64u << 20;      // one wave file of the sounds

// A file that is there but is no file of its kind (a pipe, a device, a folder, gigabytes): an
// optional file that is refused for this is named; one that is missing or unreadable is passed
// over as its reader always did.
bool IsNotAFileOfItsKind(platform::ReadRefusal why);
// Why a file named for reading was refused, in the user's language ("" for none).
std::string ReadRefusalText(platform::ReadRefusal why);
// Tells the user that the file at path was refused for that reason: a box with the path as its
// caption, which an unattended job writes to kirvex.log as "path - reason".
void ReportRefusedFile(const std::string& path, platform::ReadRefusal why);

// The last position in the text that holds the single-byte character ch, or nullptr. Text that
// is valid UTF-8 (everything inside the program) is searched as UTF-8, where no multibyte
// character contains an ASCII byte; other text is taken as code page 932 and the trail byte of
// every double-byte character is skipped (a lead byte right before the end ends the scan).
const char* FindLastCharDbcs(const char* text, char ch);

// Rebuilds the path with every component as the file system spells it (a component given in
// another case is matched case-insensitively), separators written "/". 1 ok, 0 when the path
// does not exist or the result would not fit into size - 1 characters; out is untouched then.
int ExpandLongPathName(const char* path, char* out, unsigned size);

// Lets the main window handle at most one pending message every 3000 ms during long work on
// the GUI thread. The message taken is always dispatched; when dispatching is not allowed (an
// old system build or IME VERSION OLD) nothing is taken and the messages wait in the queue.
void PumpMessagesThrottled();

// Sets g_removedVolume by the trapezoidal rule over the grid nodes (corner cells a quarter,
// edge cells half a cell). Returns 1, or 0 with g_removedVolume 0 when there is no undo pair
// or no grid.
int ComputeRemovedVolume();

// Opens the load-limit point file of a run for a tool whose load-limit kind is limitKind: kind
// 11 "limitp.txt", kind 12 "limitsp.txt", in the current folder, for writing; sets
// g_limitFileMode (1 or 2), g_limitFileLines = 0 and g_limitFile (nullptr when it cannot be
// created). Any other kind opens nothing. The owner of the tool tables wraps this as
// OpenLimitPointFile(tool number).
void OpenLimitPointFileForKind(int limitKind);

// Does nothing: a fixed call point of the interpreter, start-up and run loops.
void EmptyHook();

// Start values of this file's state and settings.
void ResetCommon();

}  // namespace kx
