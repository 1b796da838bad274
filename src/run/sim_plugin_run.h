#pragma once
// Runs through a simulator plug-in (32941 + slot, F8/F9, -X6s1..s3): the program is interpreted
// as usual and every move is handed to the library, whole or in straight pieces, which cuts the
// program's own grid in place and answers per move whether the run goes on.

#include <array>
#include <string>

#include "platform/host.h"

namespace kx {

using SimGridEntry = void (*)(double maximum[3], double minimum[3], double* pitch, int* nx, int* ny,
                              float* heights, unsigned char* attributes, int* lines, int* ok);
using SimCutEntry = void (*)(int* line, int* motion, double start[3], double end[3], double centre[3], int* plane,
                             double* feed, unsigned char* moveData, int* ok);
// The current tool as a simulator receives it: the tool list without the name (kind, diameter,
// A, e, f, base angle, B, C, cutting length, shift, pen), its length and its holder.
using SimToolEntry = void (*)(int* kind, float* diameter, float pairA[2], float* e, float* f, float* baseAngle,
                              float pairB[2], float pairC[2], float* cuttingLength, float* shift, int* pen);
using SimToolLengthEntry = void (*)(int* form, float* length, float* neckStart, float* neckRise, float extra[3]);
using SimArborEntry = void (*)(int* present, int* form, int* count, float diameters[11], float lengths[10],
                               int stageFlags[10]);

// A simulator slot as the plug-in loader fills it; a slot without a library has loaded false.
struct SimPluginEntries {
    bool loaded = false;
    void (*parameter)(int* ok) = nullptr;                            // KXSIMPARAMETER
    void (*pathType)(int* arcs, int* offPlane, int* helix) = nullptr;  // KXSIMPATHTYPE
    SimGridEntry getWork = nullptr;                                  // KXSIMGETWORK
    void (*start)(int* ok) = nullptr;                                // KXSIMSTART
    SimCutEntry cutWork = nullptr;                                   // KXSIMCUTWORK
    void (*end)() = nullptr;                                         // KXSIMEND
    SimToolEntry getTool = nullptr;                                  // KXSIMGETTOOL
    SimToolLengthEntry getToolLength = nullptr;                      // KXSIMGETTOOLLEN
    SimArborEntry getArbor = nullptr;                                // KXSIMGETARBOR
};
constexpr int kSimPluginSlots = 3;
extern std::array<SimPluginEntries, kSimPluginSlots> g_simPluginSet;
extern int g_simPlugin;          // the slot of the current run
extern int g_simPathTypes[3];    // arcs whole, off-plane arcs whole, helices whole
// The status a library has not written: no library answers it, so an unwritten status is a fault.
constexpr int kSimStatusUnwritten = -0x7fffffff;

// Whether a move goes to the library whole. motion 0-3; delta = machine-side end - start;
// normal = the plane's normal axis (0-2); offPlane: the plane is not XY.
bool SimMoveGoesWhole(int motion, const double delta[3], int normal, bool offPlane, const int pathTypes[3]);
// Hands the current tool to the library (its tool list, length and holder, each when exported).
// What the library writes into the record's own values (diameter, e, f, base angle, cutting
// length, shift, pen) stays with the current tool; complete derives the dependent dimensions
// after it, as at the start of a run.
void HandSimPluginTool(const SimPluginEntries& entries, bool complete);
// The number of pieces of a split move: length / move pitch + 0.99, at least 1; 1 for a plunge.
int SimPieceCount(double length, double movePitch, bool axial);

void RunSimPluginCommand(platform::WindowId window, int slot, platform::LParam lParam);

void ResetSimPluginRun();

}  // namespace kx
