#pragma once
// The checks between the program and a plug-in library: text buffers with a guard after their
// end (a library that writes past a buffer is caught, not trusted), and checked forms of the
// entries whose answers the rest of the program reads.

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "model/nc_services.h"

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
