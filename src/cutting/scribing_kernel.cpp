// The scribing tool (kind 99) does not cut with a profile: at each position it lowers every cell
// of its disc to a fixed depth below the undo copy of the surface, so the scribed line follows
// the surface as it was when that copy was taken and a second pass does not deepen it.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cutting/band_kernel.h"
#include "cutting/cell_reprojection.h"
#include "cutting/cut_grid.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "model/cut_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx {

namespace {

int s_missingReferenceReported = 0;

// The reference surface: the other Z buffer of the grid's pair; null without the pair.
const float* ReferenceOf(const WorkGrid& grid) {
    if (!g_keepUndo || grid.zBuffer == nullptr || grid.zUndo == nullptr) return nullptr;
    if (grid.z == grid.zBuffer) return grid.zUndo;
    if (grid.z == grid.zUndo) return grid.zBuffer;
    return nullptr;
}

void ReportMissingReference() {
    if (s_missingReferenceReported) return;
    s_missingReferenceReported = 1;
    const char* text =
        Tr("The scribing tool needs the undo copy of the work (DATA LEVEL 1 or 2): nothing is scribed.",
           "ケガキ工具には元に戻すデータが必要です(DATA LEVEL 1 または 2)。ケガキしません。");
    if (g_noDisplay) {
        WriteLogLine(text);
    } else {
        ShowMessageBox(text, "kirvex", MB_OK_ONLY | MB_WARNING);
    }
}

// First cell index of the closed interval [lo, hi] of grid coordinates and the last one, each
// clamped to the grid; false when the interval misses the grid or is not a number.
bool CellRange(double lo, double hi, double pitch, int n, int& first, int& last) {
    const double f = std::ceil(lo / pitch);
    const double l = std::trunc(hi / pitch);
    if (!(f < n) || !(l >= 0.0)) return false;
    first = static_cast<int>(std::max(f, 0.0));
    last = static_cast<int>(std::min(l, static_cast<double>(n - 1)));
    return true;
}

}  // namespace

void ResetScribingKernel() {
    s_missingReferenceReported = 0;
}

void CutScribingPosition(const WorkGrid& grid, int runMode, int step) {
    const CutMoveInputs& m = g_cutMoveInputs;
    if (m.motionMode == 0 || m.feed >= g_rapidFeedrate) return;
    g_cutMoment = 0.0;
    g_cutVolume = 0.0;
    float* const z = grid.z;
    std::uint8_t* const attr = grid.attr;
    std::int32_t* const lines = grid.line;
    const double pitch = grid.pitch;
    const double cellArea = grid.cellArea;
    const int lastColumn = grid.lastCol;
    const int lastRowIndex = grid.lastRow;
    if (z == nullptr || attr == nullptr || !(pitch > 0.0) || grid.nx < 1 || grid.ny < 1) return;
    const float* reference = ReferenceOf(grid);
    if (reference == nullptr) {
        ReportMissingReference();
        return;
    }
    if (runMode == RUN_REAL || (runMode == RUN_SKIP && step == 1)) g_dirtyRect = DirtyRect{};

    double tip[3];
    for (int i = 0; i < 3; ++i) tip[i] = g_stepPoint[i] + g_workOffset[i];
    tip[std::clamp(g_axisOrientation.axes[2], 0, 2)] -= g_currentTool.shift;
    const ToolEnvelope& e = g_toolEnvelope;
    const double reach = e.cuttingRadius;
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    if (!CellRange(tip[0] - reach, tip[0] + reach, pitch, grid.nx, firstCol, lastCol)) return;
    if (!CellRange(tip[1] - reach, tip[1] + reach, pitch, grid.ny, firstRow, lastRow)) return;

    const float depth = g_currentTool.record.cuttingLength;
    const bool markOnly = g_currentTool.pen == 0 && depth == 0.0f;
    const std::int32_t lineValue = CellLineNumber(m.moveLineNo, m.mainLineNo, m.inSubprogram, m.generated);
    const bool keepLines = g_keepCellLines && lines != nullptr;
    const int nx = grid.nx;
    double volume = 0.0;
    bool cut = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        const double fRow = (row == 0 || row == lastRowIndex) ? cellArea * 0.5 : cellArea;
        const double dy = tip[1] - row * pitch;
        bool inside = false;
        for (int col = firstCol; col <= lastCol; ++col) {
            const double dx = tip[0] - col * pitch;
            if (dx * dx + dy * dy > e.holderRadiusSq) {
                if (inside) break;
                continue;
            }
            inside = true;
            const std::int64_t idx = static_cast<std::int64_t>(row) * nx + col;
            const float lowered = reference[idx] - depth;
            if (lowered > z[idx]) continue;
            if (markOnly) {
                attr[idx] |= CELL_MARK;
            } else if (g_fastRun) {
                attr[idx] = g_cutPenCode;
            } else {
                attr[idx] = static_cast<std::uint8_t>((attr[idx] & 0xB0) | g_cutPenCode);
            }
            if (keepLines) lines[idx] = lineValue;
            cut = true;
            double v = (static_cast<double>(z[idx]) - static_cast<double>(lowered)) * fRow;
            if (col == 0 || col == lastColumn) v *= 0.5;
            volume += v;
            if (g_noDisplay) {
                z[idx] = lowered;
                continue;
            }
            if (idx == g_watchedCell && (g_cutPointFirstOnly == 0 || g_watchedCellHeight == z[idx]))
                g_watchedCellCut = 1;
            z[idx] = lowered;
            if (runMode != RUN_RESULT) ReprojectCell(grid, col, row, idx, lowered);
        }
    }
    g_cutVolume = volume;
    if (cut) g_modelKind = MODEL_GRID;
}

}  // namespace kx
