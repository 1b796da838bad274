/*
 * Collects picked points while a brush or spatula edits the grid model, and writes them out as an
 * NC program. AddPickedPathPoint finds the cell under the cursor, stores its position at index
 * g_pathPointCount, then walks from g_lastPickCell to the new cell, painting and redrawing on the
 * way. A pen flag of 0 at a point means that the next point starts a new stroke; picking and
 * WritePointPathNc both read it so. PointPathOutput asks for the file, writes the list and reports
 * a failure.
 */
#include "app/point_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/mouse.h"
#include "app/output_files.h"
#include "app/sounds.h"
#include "app/status_panel.h"
#include "definitions/controller_file.h"
#include "definitions/settings.h"
#include "display/lattice.h"
#include "display/mouse_mode.h"
#include "display/redraw.h"
#include "model/picked_points.h"
#include "model/repair_tools.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "run/run_state.h"

namespace kx {

using namespace platform;

int g_lastPickCell[2] = {-1, -1};

namespace {

using enum display::MouseMode;

bool CellOnGrid(int col, int row) {
    return col >= 0 && row >= 0 && col < g_workGrid.nx && row < g_workGrid.ny;
}

// Paints (brush) or clears (spatula) the square of half-size r around a cell, clipped to the grid.
void PaintSquare(int col, int row, int r, bool brush) {
    WorkGrid& grid = g_workGrid;
    // A square of half-size r is 2r + 1 cells wide; r = 1 at column 0 is clipped to columns 0 and
    // 1.
    const int c0 = std::max(0, col - r), c1 = std::min(grid.nx - 1, col + r);
    const int r0 = std::max(0, row - r), r1 = std::min(grid.ny - 1, row + r);
    for (int j = r0; j <= r1; ++j) {
        for (int i = c0; i <= c1; ++i) {
            const std::size_t cell = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * grid.nx;
            if (brush) {
                grid.attr[cell] = static_cast<std::uint8_t>(grid.attr[cell] | 0x01);
            } else {
                grid.attr[cell] = static_cast<std::uint8_t>(grid.attr[cell] & ~0x01);
            }
            if (EnsureLatticePoints() != nullptr)
                display::GrowDirtyRect(grid.latticePoints[cell], grid.latticePoints[cell + grid.cells]);
        }
    }
    // One brushed cell is enough to make the model partly painted. Clearing only turns a fully
    // painted model into a partly painted one; the cells still painted are not counted.
    if (brush) {
        grid.paintState = PAINT_SOME;
        grid.modelKind = MODEL_GRID;
    } else if (grid.paintState == PAINT_ALL) {
        grid.paintState = PAINT_SOME;
    }
}

// Converts a coordinate to whole program units and cuts the fraction: 12.3456 with a divisor of
// 1000 gives 12345. The negated comparisons also catch NaN, which ends at the lower limit; casting
// it to long would be undefined.
long Scaled(float coordinate) {
    const float v = coordinate * static_cast<float>(g_unitDivisor);
    if (!(v > -2.0e9f)) return -2000000000L;
    if (!(v < 2.0e9f)) return 2000000000L;
    return static_cast<long>(v);
}

}  // namespace

void AddPickedPathPoint(WindowId window, float width, int x, int y) {
    const WorkGrid& grid = g_workGrid;
    if (grid.modelKind == MODEL_NONE || grid.z == nullptr || grid.attr == nullptr || width == 0.0f) return;
    if (g_pathPoints == nullptr || g_pathPenFlags == nullptr) return;
    int col = -1, row = -1;
    display::PickCellUnderCursor(x, y, col, row);
    if (!CellOnGrid(col, row)) {
        // Off the model the stroke ends at its last point; an empty list has nothing to lift.
        if (g_pathPointCount > 0) g_pathPenFlags[g_pathPointCount - 1] = 0;
        return;
    }
    const double pitch = grid.pitch > 0.0 ? grid.pitch : 1.0;
    // Half the tool width in cells, cut to a whole number: 5 mm at a pitch of 1 mm gives 2, a
    // square 5 cells wide. A tool narrower than two cells gives 0 and touches one cell.
    const int r = static_cast<int>(width * 0.5 / pitch);
    if (g_mouseMode == MOUSE_HERA && !g_heraActive) {
        // The press that starts a spatula drag only takes its place.
        if (g_soundsOn) PlaySoundFromMemory("hera1.wav");
        g_lastPickCell[0] = col;
        g_lastPickCell[1] = row;
        return;
    }
    // The step joins the previous one only when the last stored point has its pen down and the
    // remembered cell is on the grid, which (-1, -1) is not. Otherwise start and end are the same
    // cell and the loop below runs once.
    const bool continues = g_pathPointCount > 0 && g_pathPenFlags[g_pathPointCount - 1] == 1 &&
                           CellOnGrid(g_lastPickCell[0], g_lastPickCell[1]);
    const int startCol = continues ? g_lastPickCell[0] : col;
    const int startRow = continues ? g_lastPickCell[1] : row;

    const std::size_t cell = static_cast<std::size_t>(col) + static_cast<std::size_t>(row) * grid.nx;
    g_lastEditPoint[0] = col * pitch + grid.origin[0] - g_workOffset[0];
    g_lastEditPoint[1] = row * pitch + grid.origin[1] - g_workOffset[1];
    g_lastEditPoint[2] = grid.z[cell] - g_workOffset[2];
    // A full list restarts empty before this point would be stored: the point is dropped.
    const bool stored = g_pathPointCount < kPathPointCapacity;
    if (stored) {
        float* p = g_pathPoints + 3 * static_cast<std::size_t>(g_pathPointCount);
        for (int a = 0; a < 3; ++a) p[a] = static_cast<float>(g_lastEditPoint[a]);
        g_pathPenFlags[g_pathPointCount] = 1;
    } else {
        // The start cell was taken before this reset, so the step is still painted although its
        // point is not stored.
        g_pathPointCount = 0;
        g_lastPickCell[0] = g_lastPickCell[1] = -1;
    }

    BeginWindowDraw(window);
    const double distance = std::hypot(col - startCol, row - startRow);
    // One step per cell of straight distance, rounded: 3 columns and 4 rows give a distance of 5
    // and so 5 steps. The 0.1 added below keeps a value that should be whole from being cut down
    // by rounding error, and the last step takes the target cell itself.
    const int n = std::max(1, static_cast<int>(distance + 0.5));
    const bool brush = g_brushActive != 0 || g_mouseMode == MOUSE_BRUSH;
    bool drawn = false;
    int stepCol = col, stepRow = row;
    for (int k = 1; k <= n; ++k) {
        stepCol =
            k == n ? col : static_cast<int>(startCol + (col - startCol) * static_cast<double>(k) / n + 0.1);
        stepRow =
            k == n ? row : static_cast<int>(startRow + (row - startRow) * static_cast<double>(k) / n + 0.1);
        // The spatula works on strokes up the screen or sideways.
        if (!brush && display::g_lastMouse[1] > display::g_prevMouse[1]) continue;
        if (!drawn && g_soundsOn) PlaySoundFromMemory(brush ? "hake.wav" : "hera2.wav");
        drawn = true;
        // Starting from an empty rectangle limits each redraw to the square painted in this step.
        g_dirtyRect = DirtyRect{};
        PaintSquare(stepCol, stepRow, r, brush);
        RedrawDirtyRegion(0);
    }
    // Reached also when a downward spatula stroke skipped its steps: the point still counts and
    // its end cell is remembered.
    if (stored) {
        g_lastPickCell[0] = stepCol;
        g_lastPickCell[1] = stepRow;
        ++g_pathPointCount;
    }
    DrawEditPointCells(window);
    EndWindowDraw(window);
}

int WritePointPathNc(const std::string& path) {
    const int count = std::clamp(g_pathPointCount, 0, kPathPointCapacity);
    if (count == 0 || g_pathPoints == nullptr || g_pathPenFlags == nullptr) return 1;
    SafeFileWriter out;
    if (!out.Open(path)) return 0;  // not created
    if (g_eorChar != ' ') out.Printf("%c\n", g_eorChar);
    const double z0d = g_unitDivisor * g_runSession.core.controlPoint[2];
    const long z0 = (z0d > -2.0e9 && z0d < 2.0e9) ? static_cast<long>(z0d) : 0L;
    out.Printf("G92X0Y0Z%ld\n", z0);
    // G01 is printed without a line end so that the coordinates follow it. With a divisor of 1000,
    // a first point at (1, 2, 3) gives G00X1000Y2000, Z8000 and G01X1000Y2000Z3000. A new stroke
    // first goes to z0, so the sideways rapid runs at that height.
    for (int i = 0; i < count; ++i) {
        const float* p = g_pathPoints + 3 * static_cast<std::size_t>(i);
        const long x = Scaled(p[0]), y = Scaled(p[1]), z = Scaled(p[2]);
        const long approach = z + 5L * g_unitDivisor;
        if (i == 0) {
            out.Printf("G00X%ldY%ld\nZ%ld\nG01", x, y, approach);
        } else if (g_pathPenFlags[i - 1] == 0) {
            out.Printf("G00Z%ld\nX%ldY%ld\nZ%ld\nG01", z0, x, y, approach);
        }
        out.Printf("X%ldY%ldZ%ld\n", x, y, z);
    }
    out.Printf("G00Z%ld\nX%ldY%ld\n", z0, 0L, 0L);
    if (g_eorChar != ' ') out.Printf("%c\n", g_eorChar);
    return out.Commit() == WriteStatus::ok ? 1 : -1;
}

void PointPathOutput(WindowId window) {
    std::string folder = g_ncFolderSetting;
    std::string path = g_defaultOutputName.empty() ? std::string("kirvex") : g_defaultOutputName;
    if (services::ShowSaveDialog(window, 2, folder, path) != 1) return;
    SetCursor(IDC_WAIT);
    // No half-written program: the old file stays as it was and the user learns of it.
    const int written = WritePointPathNc(path);
    if (written != 1) ReportOutputFailure(window, path, written == -1);
    SetCursor(IDC_ARROW);
}

// Forgets only the remembered cell; the point list and its count stay.
void ResetPointPath() {
    g_lastPickCell[0] = g_lastPickCell[1] = -1;
}

}  // namespace kx
