#pragma once
// The checks between the program and a plug-in library: text buffers with a guard after their
// end (a library that writes past a buffer is caught, not trusted), and checked forms of the
// entries whose answers the rest of the program reads.

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "model/nc_services.h"
#include "nc/plugin_tools.h"

namespace kx {

// Records the refusal of a library (or of one of its answers): a log line and standard error,
// both naming the library's file; g_pluginRefusals keeps them for the status of the run.
void NotePluginRefused(const std::string& library, const std::string& what);
extern std::vector<std::string> g_pluginRefusals;

// Bytes after a buffer that a library must leave alone.
constexpr std::size_t kPluginGuardBytes = 64;
constexpr unsigned char kPluginGuardByte = 0xA5;

// A text buffer of N bytes (terminator included) as a library fills it, with a guard behind it.
template <std::size_t N>
class GuardedText {
public:
    GuardedText() {
        bytes_.fill(0);
        std::memset(bytes_.data() + N, kPluginGuardByte, kPluginGuardBytes);
    }
    char* data() { return reinterpret_cast<char*>(bytes_.data()); }
    // The text when it ends within N bytes and the guard is whole; otherwise the refusal is
    // noted, naming the library and the entry, and the answer is false.
    bool Check(const std::string& library, const char* entry, std::string& text) const {
        for (std::size_t i = N; i < N + kPluginGuardBytes; ++i)
            if (bytes_[i] != kPluginGuardByte) {
                NotePluginRefused(library, std::string(entry) + " wrote past its " + std::to_string(N) +
                                               "-byte buffer");
                return false;
            }
        const void* end = std::memchr(bytes_.data(), 0, N);
        if (end == nullptr) {
            NotePluginRefused(library, std::string(entry) + " gave a text that does not end within " +
                                           std::to_string(N) + " bytes");
            return false;
        }
        text.assign(reinterpret_cast<const char*>(bytes_.data()),
                    static_cast<std::size_t>(static_cast<const unsigned char*>(end) - bytes_.data()));
        return true;
    }

private:
    std::array<unsigned char, N + kPluginGuardBytes> bytes_{};
};

// Numbers of N values as a library fills them, with a guard behind them.
template <typename T, std::size_t N>
class GuardedArray {
public:
    explicit GuardedArray(const T* from) {
        std::memset(bytes_, kPluginGuardByte, sizeof bytes_);
        std::memcpy(bytes_, from, N * sizeof(T));
    }
    T* data() { return reinterpret_cast<T*>(bytes_); }
    const T* data() const { return reinterpret_cast<const T*>(bytes_); }
    bool Whole() const {
        for (std::size_t i = N * sizeof(T); i < sizeof bytes_; ++i)
            if (bytes_[i] != kPluginGuardByte) return false;
        return true;
    }
    void CopyTo(T* to) const { std::memcpy(to, bytes_, N * sizeof(T)); }

private:
    alignas(T) unsigned char bytes_[N * sizeof(T) + kPluginGuardBytes];
};

// What a tool list, a tool length or a holder from a library must hold; each answers the fault,
// or "" for sound values. A tool list: a known kind code (below 0 "no tool" only where
// noToolAllowed; kindRead false for the simulator's list, whose kind is not read back), finite
// numbers, a pen of -1 (none) to 8. A length: form 0-3 and finite numbers. A holder: form 0-2,
// at most 10 stages and finite numbers.
std::string ToolValuesFault(const PluginToolValues& values, bool noToolAllowed, bool kindRead = true);
std::string LengthValuesFault(const PluginLengthValues& values);
std::string ArborValuesFault(const ArborRecord& holder);

// The NC-comment library's entries with the checks between the interpreter and the library. An
// answer out of bounds is refused (answer 0, nothing taken) and the library is not asked again.
void InstallCheckedNcComEntries();

// The tool entries of a simulator slot, checked: what the library hands back is taken only when
// sound; a refusal leaves the caller's values as they were.
struct CheckedSimToolEntries {
    // kind, diameter, A, e, f, base angle, B, C, cutting length, shift, pen (no name).
    void (*tool)(int* kind, float* diameter, float pairA[2], float* e, float* f, float* baseAngle, float pairB[2],
                 float pairC[2], float* cuttingLength, float* shift, int* pen) = nullptr;
    PluginToolLengthEntry toolLength = nullptr;
    PluginArborEntry arbor = nullptr;
};
CheckedSimToolEntries InstallCheckedSimToolEntries(int slot);

// The path colours of reader slots (KXREADPATHCOLOR): the count 0-10 and RGB values.
extern std::array<std::array<unsigned, 10>, 3> g_readerPathColours;
extern std::array<int, 3> g_readerPathColourCounts;
// Asks slot's KXREADPATHCOLOR when exported; false (refused) for a count or colour out of range.
bool ReadPathColours(int slot);

// What a reader's path record must hold: a motion 0-3 or a tool change from 1000, a plane 17-19,
// a colour 0-9 and a line number not below 0. Answers the fault, or "" for a sound record.
std::string PathRecordFault(int lineNo, int code, int plane, int colour);

// The reader entries of slot with the record checks between the interpreter and the library.
ReaderPluginEntries InstallCheckedReaderEntries(int slot);
// The editor link's text rewrites and the controller link's machine query, checked.
void InstallCheckedEditorEntries();
void InstallCheckedSyncEntries();

void ResetPluginChecks();

}  // namespace kx
