/*
 * Runs one plug-in slot on the work grid: the library edits the height, attribute and line buffers
 * in place, while pitch and size pass through local variables. RunModifierPlugin settles
 * parameters and basic model first, saves the undo state, copies the grid, calls the library and
 * has ModifiedGridFault judge the answer. The new pitch and size reach g_workGrid only after the
 * checks; a fault puts the copy back and is logged.
 */
#include "app/modifier_command.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "app/output_files.h"
#include "model/run_values.h"
#include "app/work_edits.h"
#include "model/basic_model.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/undo.h"
#include "model/work_grid.h"
#include "platform/menu.h"
#include "resources/command_ids.h"
#include "app/menus.h"

namespace kx {

std::array<ModifierPluginEntries, kModifierPluginSlots> g_modPluginSet;

namespace {

// The grid as it was before the library's call, so a refused answer loses nothing.
struct GridCopy {
    double pitch = 0.0;
    int nx = 0, ny = 0;
    std::vector<float> heights;
    std::vector<CellAttribute> attributes;
    std::vector<std::int32_t> lines;

    void Take() {
        const WorkGrid& grid = g_workGrid;
        pitch = grid.pitch;
        nx = grid.nx;
        ny = grid.ny;
        const auto cells = static_cast<std::size_t>(grid.cells);
        heights.assign(grid.z, grid.z + cells);
        attributes.assign(grid.attr, grid.attr + cells);
        // Without a line buffer lines stays empty, and Restore takes that as the sign to leave
        // line numbers alone.
        if (grid.line != nullptr) lines.assign(grid.line, grid.line + cells);
    }
    void Restore() const {
        WorkGrid& grid = g_workGrid;
        grid.pitch = pitch;
        grid.nx = nx;
        grid.ny = ny;
        std::memcpy(grid.z, heights.data(), heights.size() * sizeof(float));
        std::memcpy(grid.attr, attributes.data(), attributes.size());
        if (grid.line != nullptr && !lines.empty())
            std::memcpy(grid.line, lines.data(), lines.size() * sizeof(std::int32_t));
    }
};

void RefuseModifier(platform::WindowId window, const std::string& library, const std::string& fault) {
    const std::string text = "Plug-in " + library + ": " + fault + "; the work is left as it was.";
    WriteLogLine(text.c_str());
    if (!g_noDisplay) ShowBox(window, text, "KIRVEX2000", platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace

std::string ModifiedGridFault(double pitch, int nx, int ny, long long capacity) {
    if (!std::isfinite(pitch) || pitch <= 0.0) return "KXMODMODWORK gave a pitch that is not above 0";
    if (nx < 1 || ny < 1) return "KXMODMODWORK gave a grid of " + std::to_string(nx) + " x " + std::to_string(ny);
    // The product is formed in 64 bits: 50000 x 50000 is 2500000000, which would overflow an int
    // before the comparison.
    if (static_cast<long long>(nx) * ny > capacity)
        return "KXMODMODWORK gave a grid of " + std::to_string(nx) + " x " + std::to_string(ny) +
               " cells, more than its buffers hold";
    return {};
}

void RunModifierPlugin(platform::WindowId window, int slot, platform::LParam) {
    WorkGrid& grid = g_workGrid;
    if (slot < 0 || slot >= kModifierPluginSlots) return;
    const ModifierPluginEntries& p = g_modPluginSet[static_cast<std::size_t>(slot)];
    if (grid.modelKind <= 0 || !p.loaded || p.modWork == nullptr) return;
    // A library that leaves g_pluginOk at 0 here ends the command before the undo state is saved
    // or the grid touched.
    if (p.parameter != nullptr) {
        p.parameter(&g_pluginOk);
        if (g_pluginOk == 0) return;
    }
    if (p.getBasicModel != nullptr) {
        if (!g_basicModelPath.empty() && LoadModelFile(g_basicModelPath) == 1)
            platform::EnableMenuItem(g_mainMenu, IDM_DIFFERENCE_PAINT, platform::MF_BYCOMMAND | platform::MF_ENABLED);
        // Tested again because the load just above may have failed.
        if (grid.basicModelZ != nullptr) p.getBasicModel(grid.basicModelZ);
    }
    platform::SetCursor(platform::IDC_WAIT);
    SaveWorkUndo();
    // A library that asks for the basic model is not run without one; the box tells the user to
    // choose it.
    if (p.getBasicModel != nullptr && grid.basicModelZ == nullptr) {
        if (!g_noDisplay) ShowBox(window, "Please select!", "Basic Model", platform::MB_OK);
    } else {
        // The copy must be taken before modWork, which writes straight into the grid's own
        // buffers.
        GridCopy before;
        before.Take();
        double maximum[3] = {grid.modelMax[0], grid.modelMax[1], grid.modelMax[2]};
        double minimum[3] = {grid.origin[0], grid.origin[1], grid.floorZ};
        double pitch = grid.pitch;
        int nx = grid.nx, ny = grid.ny;
        p.modWork(maximum, minimum, &pitch, &nx, &ny, grid.z, grid.attr, grid.line, &g_pluginOk);
        std::string fault = ModifiedGridFault(pitch, nx, ny, WorkBufferCells());
        // Heights are scanned only once the size has passed, since nx * ny bounds the reads; the
        // first bad height ends the loop.
        for (long long c = 0; fault.empty() && c < static_cast<long long>(nx) * ny; ++c)
            if (!std::isfinite(grid.z[c])) fault = "KXMODMODWORK left a height that is not a number";
        if (!fault.empty()) {
            before.Restore();
            RefuseModifier(window, p.library, fault);
        } else {
            grid.pitch = pitch;
            grid.nx = nx;
            grid.ny = ny;
        }
    }
    // Reached after an accepted answer, a refused one and a missing basic model alike.
    RefreshGridAfterResize(window);
}

void ResetModifierCommand() {
    g_modPluginSet = {};
    g_pluginOk = 0;
}

}  // namespace kx
