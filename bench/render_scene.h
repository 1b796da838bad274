#pragma once
// The render benchmarks' scene: a 2001 x 2001 grid with a cut pattern (ball-end grooves with a
// wavy floor, a sloped pocket, pen colours by region) fitted into a 1600 x 1000 view, and a hash
// of the back buffer so that faster never means different.

#include <cmath>
#include <cstdint>

#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/display_services.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/services.h"
#include "model/work_grid.h"

namespace kx::bench {

using namespace kx::display;

constexpr int kViewW = 1600;
constexpr int kViewH = 1000;

inline bool SetUpScene() {
    static bool done = false;
    if (done) return true;
    ResetServices();
    ResetWorkGrid();
    ResetDisplay();
    InstallDisplayServices();
    g_workBoxMin[0] = g_workBoxMin[1] = g_workBoxMin[2] = 0.0;
    g_workBoxMax[0] = g_workBoxMax[1] = 200.0;
    g_workBoxMax[2] = 40.0;
    g_pitch = 0.1;
    if (SizeGridFromBox() != 1 || AllocWorkStorage(1) != 1) return false;
    g_storageReady = 1;
    g_modelKind = MODEL_NONE;
    ResetWorkModel();
    // The cut pattern: a field of ball-end grooves along X with a wavy floor, a deep pocket and
    // pen colours by region, like a roughed and half-finished part.
    for (int r = 0; r < g_gridNy; ++r) {
        for (int c = 0; c < g_gridNx; ++c) {
            const double x = c * g_pitch, y = r * g_pitch;
            double z = 40.0;
            int attr = 0;
            if (x > 10 && x < 190 && y > 10 && y < 90) {
                const double t = std::fmod(y - 10.0, 6.0) - 3.0;  // grooves 6 mm apart, radius 3
                z = 30.0 + 2.0 * std::sin(x * 0.15) - std::sqrt(std::max(0.0, 9.0 - t * t));
                attr = (1 << 1) | 0x10;
            } else if (x > 40 && x < 160 && y > 110 && y < 180) {
                z = 12.0 + 0.05 * (x - 40.0);
                attr = 3 << 1;
            }
            g_workZ[c + r * g_gridNx] = static_cast<float>(z);
            g_cellAttr[c + r * g_gridNx] = static_cast<CellAttribute>(attr);
        }
    }
    g_modelKind = MODEL_GRID;
    g_viewRect = platform::PixelRect{0, 0, kViewW, kViewH};
    g_viewWidth = kViewW;
    g_viewHeight = kViewH;
    g_screenOrigin[0] = kViewW / 2 + 0.5;
    g_screenOrigin[1] = kViewH / 2 + 0.5;
    CreateCursorsAndPens();
    if (!CreateBackBuffer(kViewW, kViewH)) return false;
    UpdateViewRotation();
    display::CentreViewOnModel();
    FitViewToModel();
    done = true;
    return true;
}

inline std::uint64_t PictureHash() {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t p : g_backBuffer.pixels()) {
        h ^= p;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace kx::bench
