#pragma once
// The work-modifier plug-ins (32911 + slot and the -Xkxmod job): the library edits the work
// grid in place and may change its pitch and size; the answer is checked before the program
// takes it, and a grid that would not fit the buffers or holds no numbers is refused with the
// work left as it was.

#include <array>
#include <string>

#include "platform/host.h"
#include "run/run_context.h"

namespace kx {

// A modifier slot as the plug-in loader fills it; a slot without a library has loaded false.
struct ModifierPluginEntries {
    bool loaded = false;
    std::string library;                                 // the file, for the messages
    void (*parameter)(int* ok) = nullptr;                // KXMODPARAMETER
    void (*getBasicModel)(float* basicModel) = nullptr;  // KXMODGETBASICMODEL
    void (*modWork)(double maximum[3], double minimum[3], double* pitch, int* nx, int* ny, float* heights,
                    unsigned char* attributes, int* lines, int* ok) = nullptr;  // KXMODMODWORK
};
constexpr int kModifierPluginSlots = 3;
extern std::array<ModifierPluginEntries, kModifierPluginSlots> g_modPluginSet;
// The status word the modifier and simulator entries are handed by address.

// What a modifier answered about the grid: "" when it fits buffers of capacity cells and pitch,
// nx and ny are usable, else the fault.
std::string ModifiedGridFault(double pitch, int nx, int ny, long long capacity);

void RunModifierPlugin(platform::WindowId window, int slot, platform::LParam lParam);

void ResetModifierCommand();

}  // namespace kx
