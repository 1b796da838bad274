/*
 * Picks the loader plug-in for a path and checks what that loader answers. LoaderSlotOfName gives
 * the slot, and the two fault functions test the box and then the filled grid, returning an empty
 * string when there is nothing to report. A caller passes any other text to RefuseLoaderAnswer.
 */
#include "model/loader_plugins.h"

#include <cmath>

#include "model/command_line_request.h"
#include "model/service_hooks.h"

namespace kx {

std::array<LoaderPluginEntries, kLoaderPluginSlots> g_loadPluginSet{};

// Slots are tried in index order, so the lowest one wins when two loaders claim the same ending.
int LoaderSlotOfName(const std::string& path) {
    for (int s = 0; s < kLoaderPluginSlots; ++s) {
        const LoaderPluginEntries& p = g_loadPluginSet[static_cast<std::size_t>(s)];
        if (MatchExtensionList(p.loaded ? 1 : 0, path, p.suffixes)) return s;
    }
    return -1;
}

std::string LoaderWorkSizeFault(const double maximum[3], const double minimum[3], double pitch) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(maximum[i]) || !std::isfinite(minimum[i]))
            return "KXLOADGETWORKSIZE gave a box corner that is not a number";
    if (!std::isfinite(pitch)) return "KXLOADGETWORKSIZE gave a pitch that is not a number";
    // Equal corners pass, and Z is not compared.
    if (maximum[0] < minimum[0] || maximum[1] < minimum[1])
        return "KXLOADGETWORKSIZE gave a box whose maximum lies below its minimum";
    return {};
}

std::string LoadedGridFault(double pitchGiven, int nxGiven, int nyGiven, double pitch, int nx, int ny,
                            const float* heights) {
    if (!std::isfinite(pitch) || !(pitch > 0.0)) return "KXLOADLOADWORK gave a pitch that is not above 0";
    // Must come before the height loop, which uses the returned counts to index a buffer made for
    // the given ones.
    if (nx != nxGiven || ny != nyGiven)
        return "KXLOADLOADWORK gave a grid of " + std::to_string(nx) + " x " + std::to_string(ny) +
               " cells for buffers of " + std::to_string(nxGiven) + " x " + std::to_string(nyGiven);
    if (pitch != pitchGiven) return "KXLOADLOADWORK changed the pitch of the grid it was given";
    // Widened before multiplying, since the product of two ints could overflow.
    const long long cells = static_cast<long long>(nx) * ny;
    for (long long c = 0; c < cells; ++c)
        if (!std::isfinite(heights[c])) return "KXLOADLOADWORK gave a height that is not a number";
    return {};
}

void RefuseLoaderAnswer(const std::string& library, const std::string& fault, const char* consequence,
                        const char* caption) {
    const std::string text = "Plug-in " + library + ": " + fault + "; " + consequence;
    ShowMessageBox(text.c_str(), caption, MB_OK_ONLY | MB_ERROR);
}

void ResetLoaderPlugins() {
    g_loadPluginSet = {};
}

}  // namespace kx
