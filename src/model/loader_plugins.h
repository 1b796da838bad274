#pragma once
// The loader plug-in slots: libraries that read work models of foreign formats. The plug-in loader
// fills them; the work load and the Basic and Merge Model loads call them. What a loader answers is
// outside input: its box, its pitch and the grid it fills are checked here before the program uses
// them, and a refused answer is reported naming the library.

#include <array>
#include <string>

namespace kx {

// A loader plug-in slot; a slot without a usable library has loaded false.
struct LoaderPluginEntries {
    bool loaded = false;
    std::string library;                                       // the library's file, for the messages
    std::string suffixes;                                      // ";"-separated endings, e.g. ".xyz;.xz"
    void (*parameter)(int* ok) = nullptr;                      // KXLOADPARAMETER
    void (*startPoint)(int* mode, double point[3]) = nullptr;  // KXLOADSTARTPOINT
    // KXLOADGETWORKSIZE: path, maximum X, Y, Z, minimum (origin X, origin Y, floor Z), pitch.
    void (*getWorkSize)(const char* path, double maximum[3], double minimum[3], double* pitch) = nullptr;
    // KXLOADLOADWORK: path, pitch, nx and ny by address, heights, attributes, line words.
    void (*loadWork)(const char* path, double* pitch, int* nx, int* ny, float* heights,
                     unsigned char* attributes, int* lines) = nullptr;
};
constexpr int kLoaderPluginSlots = 3;
extern std::array<LoaderPluginEntries, kLoaderPluginSlots> g_loadPluginSet;

// The first loaded slot whose suffix list matches the end of the path (case-insensitive); -1 none.
int LoaderSlotOfName(const std::string& path);

// The fault of a KXLOADGETWORKSIZE answer, or "" when it can be used: every corner coordinate and
// the pitch finite, the maximum not below the minimum in X and Y. A pitch below 0 is the library's
// way to cancel and is no fault.
std::string LoaderWorkSizeFault(const double maximum[3], const double minimum[3], double pitch);

// The fault of a KXLOADLOADWORK answer, or "": the grid was made for nx x ny cells at the pitch
// given, so an answer of another size or pitch (the library filled a grid of another shape, or
// wrote beyond ours) is refused, and so is a pitch not above 0 or a height that is not a number.
std::string LoadedGridFault(double pitchGiven, int nxGiven, int nyGiven, double pitch, int nx, int ny,
                            const float* heights);

// Reports a refused loader answer: "Plug-in <library>: <fault>; <consequence>" in a box with the
// caption (a log line in unattended runs).
void RefuseLoaderAnswer(const std::string& library, const std::string& fault, const char* consequence,
                        const char* caption);

void ResetLoaderPlugins();

}  // namespace kx
