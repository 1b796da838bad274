#pragma once
// Services and values the NC interpreter uses, filled by the main window, the editor link and the
// plug-in loader: the program's path, the external editor's line, the interference state of the
// block, the NC-comment and reader plug-ins' entries and what the reader plug-in last answered.

#include <array>
#include <cstddef>
#include <string>

namespace kx {

// The full path of the NC program (at most 255 characters); the line source opens it.
constexpr std::size_t kNcPathMax = 255;
extern std::string g_ncPath;
// The drive and folder part of a path with its trailing separator ("" when it has none).
void GetFolderPart(const std::string& path, std::string& folder);

// Keeps the external editor on the NC line being run, and makes it show a given line (position:
// what an editor link that jumps by position is handed).
void EditorFollowLine(int editorKind, int line);
void EditorJumpToLine(int editorKind, int line, int position);
// Asks the controller-link plug-in whether it supports the machine; leaves *supported alone while
// no plug-in answers.
void SyncGetName(char* machineName, int* supported);

// The interference state of the current block; the interpreter clears it at every block and at
// reset. ResetInterferenceLogState clears the state fields of the interference log.
extern int g_interferenceState;
void ResetInterferenceLogState();

// The tool lists the plug-ins exchange, pointer by pointer: kind code, diameter, pair A (corner
// radius, second radius), e, f, base angle, pair B (side angle, top diameter), pair C (tip width,
// extra value), cutting length, name (256 bytes), shift, pen. The simulator's list has no name.
using PluginToolEntry = void (*)(int* kind, float* diameter, float pairA[2], float* e, float* f, float* baseAngle,
                                 float pairB[2], float pairC[2], float* cuttingLength, char name[256], float* shift,
                                 int* pen);
// A tool length: form, length, neck start, neck rise, and shank diameter, taper and neck angle.
using PluginToolLengthEntry = void (*)(int* form, float* length, float* neckStart, float* neckRise, float extra[3]);
// A holder: present, form, count, diameters, lengths, stage flags.
using PluginArborEntry = void (*)(int* present, int* form, int* count, float diameters[11], float lengths[10],
                                  int stageFlags[10]);

// NC-comment plug-in: queries on (menu switch) and its entries (null when absent). Each takes the
// NC line (or, for the file entries, the program's path) first and its answer last.
extern int g_ncComEnabled;
using NcComToolEntry = void (*)(const char* lineOrPath, int* kind, float* diameter, float pairA[2], float* e,
                                float* f, float* baseAngle, float pairB[2], float pairC[2], float* cuttingLength,
                                char name[256], float* shift, int* pen, int* answer);
using NcComToolLengthEntry = void (*)(const char* lineOrPath, int* form, float* length, float* neckStart,
                                      float* neckRise, float extra[3], int* answer);
using NcComArborEntry = void (*)(const char* lineOrPath, int* present, int* form, int* count,
                                 float diameters[11], float lengths[10], int stageFlags[10], int* answer);
struct NcComPluginEntries {
    NcComToolEntry tool = nullptr;              // DEDIZORTOOL
    NcComToolLengthEntry toolLength = nullptr;  // DEDIZORTOOLLEN
    NcComArborEntry arbor = nullptr;            // DEDIZORARBOR
    NcComToolEntry toolFile = nullptr;          // DEDIZORTOOLF
    NcComToolLengthEntry toolLengthFile = nullptr;
    NcComArborEntry arborFile = nullptr;
};
extern NcComPluginEntries g_ncComPlugin;

// Reader plug-ins: the slot that owns the current program (-1: the built-in text reader) and the
// entries of each slot (null when absent).
constexpr int kReaderPluginSlots = 3;
constexpr std::size_t kPluginMoveDataSize = 800;
using ReadPathEntry = void (*)(int* lineNo, int* code, double point[3], double target[3], double centre[3],
                               int* plane, double* feed, unsigned char* moveData, int* colour, int* more);
struct ReaderPluginEntries {
    void (*open)(const char* ncPath) = nullptr;                    // KXREADOPEN
    void (*startPoint)(double start[3]) = nullptr;                 // KXREADSTARTPOINT
    ReadPathEntry path = nullptr;                                  // KXREADPATH
    void (*close)() = nullptr;                                     // KXREADCLOSE
    void (*totalBlock)(const char* ncPath, int* total) = nullptr;  // KXREADTOTALBLOCK
    PluginToolEntry tool = nullptr;                                // KXREADTOOL
    PluginToolLengthEntry toolLength = nullptr;                    // KXREADTOOLLEN
    PluginArborEntry arbor = nullptr;                              // KXREADARBOR
};
extern int g_readerPlugin;
extern std::array<ReaderPluginEntries, kReaderPluginSlots> g_readerPluginSet;
// The entries of the active reader, or null with the built-in reader.
const ReaderPluginEntries* ActiveReaderPlugin();

// One record of KXREADPATH as the interpreter keeps it; the line number, the path colour and the
// opaque move data are beside it.
struct PluginPathRecord {
    int code = 0;  // below 1000 a motion mode, from 1000 a tool change to code - 1000
    double point[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    double centre[3] = {0, 0, 0};
    int plane = 17;
    double feed = 0.0;
};
extern PluginPathRecord g_readerRecord;
extern int g_readerLineNo;
extern int g_pluginPathColour;
extern std::array<unsigned char, kPluginMoveDataSize> g_pluginMoveData;

// Resets the values of this section (called by ResetServices).
void ResetNcServices();

}  // namespace kx
