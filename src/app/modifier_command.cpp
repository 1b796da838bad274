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
        pitch = g_pitch;
        nx = g_gridNx;
        ny = g_gridNy;
        const auto cells = static_cast<std::size_t>(g_gridCells);
        heights.assign(g_workZ, g_workZ + cells);
        attributes.assign(g_cellAttr, g_cellAttr + cells);
        if (g_cellLine != nullptr) lines.assign(g_cellLine, g_cellLine + cells);
    }
    void Restore() const {
        g_pitch = pitch;
        g_gridNx = nx;
        g_gridNy = ny;
        std::memcpy(g_workZ, heights.data(), heights.size() * sizeof(float));
        std::memcpy(g_cellAttr, attributes.data(), attributes.size());
        if (g_cellLine != nullptr && !lines.empty())
            std::memcpy(g_cellLine, lines.data(), lines.size() * sizeof(std::int32_t));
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
    if (static_cast<long long>(nx) * ny > capacity)
        return "KXMODMODWORK gave a grid of " + std::to_string(nx) + " x " + std::to_string(ny) +
               " cells, more than its buffers hold";
    return {};
}

void RunModifierPlugin(platform::WindowId window, int slot, platform::LParam) {
    if (slot < 0 || slot >= kModifierPluginSlots) return;
    const ModifierPluginEntries& p = g_modPluginSet[static_cast<std::size_t>(slot)];
    if (g_modelKind <= 0 || !p.loaded || p.modWork == nullptr) return;
    if (p.parameter != nullptr) {
        p.parameter(&g_pluginOk);
        if (g_pluginOk == 0) return;
    }
    if (p.getBasicModel != nullptr) {
        if (!g_basicModelPath.empty() && LoadModelFile(g_basicModelPath) == 1)
            platform::EnableMenuItem(g_mainMenu, IDM_DIFFERENCE_PAINT, platform::MF_BYCOMMAND | platform::MF_ENABLED);
        if (g_basicModelZ != nullptr) p.getBasicModel(g_basicModelZ);
    }
    platform::SetCursor(platform::IDC_WAIT);
    SaveWorkUndo();
    if (p.getBasicModel != nullptr && g_basicModelZ == nullptr) {
        if (!g_noDisplay) ShowBox(window, "Please select!", "Basic Model", platform::MB_OK);
    } else {
        GridCopy before;
        before.Take();
        double maximum[3] = {g_modelMax[0], g_modelMax[1], g_modelMax[2]};
        double minimum[3] = {g_gridOrigin[0], g_gridOrigin[1], g_floorZ};
        double pitch = g_pitch;
        int nx = g_gridNx, ny = g_gridNy;
        p.modWork(maximum, minimum, &pitch, &nx, &ny, g_workZ, g_cellAttr, g_cellLine, &g_pluginOk);
        std::string fault = ModifiedGridFault(pitch, nx, ny, WorkBufferCells());
        for (long long c = 0; fault.empty() && c < static_cast<long long>(nx) * ny; ++c)
            if (!std::isfinite(g_workZ[c])) fault = "KXMODMODWORK left a height that is not a number";
        if (!fault.empty()) {
            before.Restore();
            RefuseModifier(window, p.library, fault);
        } else {
            g_pitch = pitch;
            g_gridNx = nx;
            g_gridNy = ny;
        }
    }
    RefreshGridAfterResize(window);
}

void ResetModifierCommand() {
    g_modPluginSet = {};
    g_pluginOk = 0;
}

}  // namespace kx
