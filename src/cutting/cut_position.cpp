/*
 * Takes one sub-step of a move from the globals the run loop has filled to a cut on the grid.
 * CutAtToolPosition picks the path by tool kind: scribing goes its own way, while the radius mill
 * and the remaining kinds share CutPreparedPosition. That function works out the tip and footprint
 * radius, fills one reused band context and hands it to CutFootprint, which turns the radius into
 * rows and columns and starts the bands. The context must be complete before CutFootprint, since
 * the profile and check flags in it decide the corner centre height and the plain path.
 */
#include "cutting/cut_position.h"

#include <algorithm>
#include <cmath>

#include "cutting/band_kernel.h"
#include "cutting/cut_grid.h"
#include "cutting/cut_results.h"
#include "cutting/cut_workers.h"
#include "cutting/plain_span.h"
#include "cutting/segment_sweep.h"
#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/current_tool.h"
#include "definitions/tool_tables.h"
#include "model/cut_services.h"
#include "model/run_values.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx {

CutMoveInputs g_cutMoveInputs;

namespace {

// The context of the position being cut. It is rebuilt for every position; it is kept here
// between positions only so that building it costs no more than filling its fields.
CutBandContext s_positionContext;

// The half footprint of a feed step along one axis at constant Z in the XY plane.
int HalfCodeOfStep(double dx, double dy, double dz) {
    const CutMoveInputs& m = g_cutMoveInputs;
    if (!(m.motionMode == 0 || m.motionMode == 1) || dz != 0.0 || (m.plane != 17 && m.plane != -17)) {
        return HALF_NONE;
    }
    if (dx == 0.0) {
        if (dy > 0.0) return HALF_PLUS_Y;
        if (dy < 0.0) return HALF_MINUS_Y;
        return HALF_NONE;
    }
    if (dy == 0.0) return (dx > 0.0) ? HALF_PLUS_X : HALF_MINUS_X;
    return HALF_NONE;
}

// The footprint radius: the cutting part, or as far out as a holder or attachment stage
// that reaches below the model top.
double FootprintRadius(double tipZ, int exhaustive) {
    const ToolEnvelope& e = g_toolEnvelope;
    const CurrentTool& t = g_currentTool;
    const double top = g_modelMax[2];
    const int mode = g_arborCheckMode;
    // With OUTPUT the holder is assumed at the stick-out measured so far.
    const double outputShift = tipZ + g_needs.stickOut - e.holderStageHeight[0];
    if (g_arborCheckAttachment && mode >= ARBOR_CHECK_OUTPUT) {
        // The count stops one short of the slot count because the loop reads the half width at i +
        // 1.
        const int count = std::clamp(t.attachment.stageCount, 0, kAttachStageSlots - 1);
        for (int i = count - 1; i >= 0; --i) {
            const double h = e.attachStageHeight[static_cast<std::size_t>(i)];
            const bool below = (mode >= ARBOR_CHECK_CUT) ? (tipZ + h < top) : (h + outputShift < top);
            if (below) return e.attachStageHalfWidth[static_cast<std::size_t>(i + 1)];
        }
    }
    if (e.holderPresent && mode >= ARBOR_CHECK_OUTPUT) {
        const int count = std::clamp(e.holderCount, 0, kArborStages);
        for (int i = count; i >= 1; --i) {
            const double h = e.holderStageHeight[static_cast<std::size_t>(i - 1)];
            const bool below = (mode >= ARBOR_CHECK_CUT) ? (tipZ + h < top) : (h + outputShift < top);
            if (!below) continue;
            // The cone of a tapered ARBOR3 stage reaches out to the next radius.
            const bool cone = e.holderForm == ARBOR_FORM_ARBOR3 && i - 1 < kArborStages &&
                              e.holderStageFlags[static_cast<std::size_t>(i - 1)] != 0;
            return e.holderStageRadius[static_cast<std::size_t>(cone ? i + 1 : i)];
        }
    }
    if (mode == ARBOR_CHECK_NO) return exhaustive ? e.footprintRadius : e.cuttingRadius;
    // With an arbor check on, the neck radius already covers the cutting part; the footprint
    // radius is taken only for an exhaustive scan of a tool whose neck is as wide as its cutting
    // part.
    if (exhaustive && e.cuttingRadius == e.neckRadius) return e.footprintRadius;
    return e.neckRadius;
}

// The bands' context of a position from the current tool, the settings and the run.
void PrepareBandContext(const WorkGrid& grid, CutBandContext& s, int lineWordsKept) {
    const CutMoveInputs& m = g_cutMoveInputs;
    const ToolEnvelope& e = g_toolEnvelope;
    BuildCurrentToolProfile();
    s.profile = g_toolProfile;
    s.arborCheck = g_arborCheckMode;
    s.heightCheck = g_heightCheckMode;
    s.chipCheck = g_chipCheckMode;
    // A feed at or above the rapid feedrate counts as a rapid here, so a fast G1 is treated like
    // motion mode 0.
    s.rapidHit = (g_interferenceMode > 0 && (m.motionMode == 0 || m.feed >= g_rapidFeedrate)) ? 1 : 0;
    s.attachCovered = g_arborCheckAttachment;
    s.attachCount = std::clamp(g_currentTool.attachment.stageCount, 0, kAttachStageSlots - 1);
    for (int k = 0; k < kAttachStageSlots && k < 6; ++k) {
        s.attachHalfWidth[k] = e.attachStageHalfWidth[static_cast<std::size_t>(k)];
        s.attachHeight[k] = e.attachStageHeight[static_cast<std::size_t>(k)];
    }
    s.attachOuterHalfWidth = e.attachOuterHalfWidth;
    s.fastRun = g_fastRun;
    s.optimiseRun = g_optimiseRun;
    // The tool number is range-checked before it indexes the limits; a negative or too large
    // number simply means no limit.
    const bool limited = g_currentToolNo >= 0 && static_cast<std::size_t>(g_currentToolNo) < g_toolLimits.size() &&
                         g_toolLimits[static_cast<std::size_t>(g_currentToolNo)].kind != LIMIT_NONE;
    s.loadOn = (g_optimiseRun || limited) ? 1 : 0;
    s.torque = (g_torqueMode == 1) ? 1 : 0;
    s.noDisplay = g_noDisplay;
    s.keepLines = lineWordsKept;
    s.radiusMark = (g_radiusCheckMark && m.offsetAlarmPending) ? 1 : 0;
    s.penCode = g_cutPenCode;
    s.lineValue = CellLineNumber(m.moveLineNo, m.mainLineNo, m.inSubprogram, m.generated);
    s.moveX = g_controlPoint[0] - g_prevControlPoint[0];
    s.moveY = g_controlPoint[1] - g_prevControlPoint[1];
    // Compares control points, not the sub-step's dx and dy, so a move without any XY displacement
    // counts as a plunge whatever its Z does.
    s.plunge = (g_controlPoint[0] == g_prevControlPoint[0] && g_controlPoint[1] == g_prevControlPoint[1]) ? 1 : 0;
    s.shortStep = g_shortStepLoad;
    s.watchedCell = g_watchedCell;
    s.watchedHeight = g_watchedCellHeight;
    s.cutPointFirstOnly = g_cutPointFirstOnly;
    s.clearance = g_toolClearance;
    // The needs as they stand before this position. ResetPositionResults leaves g_needs alone, so
    // these carry what earlier positions measured.
    s.stickOut0 = g_needs.stickOut;
    s.underNeck0 = g_needs.underNeckLength;
    s.slope0 = g_needs.requiredSlope;
    // A taper length of -1 means no taper can clear the material, so the requirement is closed
    // until it is zeroed.
    s.taperOpen = (g_needs.taperLength != -1.0) ? 1 : 0;
    s.projection = g_viewProjection;
    s.latticeStep = std::max(1, g_latticeStep);
    // Cells in one screen plane, which is the distance from a cell's x entry to its y entry.
    s.screenPlane = static_cast<std::int32_t>(static_cast<std::int64_t>(grid.nx) * static_cast<std::int64_t>(grid.ny));
    // Comes last because it works on the values filled above.
    FinishBandContext(s);
}

// Everything of a position after the kernel's choice: the reset of the results, the tip, the
// early out above the model, the footprint and the rows (on the bands, or on the calling thread
// for the radius mill).
void CutPreparedPosition(const WorkGrid& grid, const CutStep& st, int halfCode, int radiusMill) {
    const int runMode = st.runMode;
    const double pitch = grid.pitch;
    const double dx = st.dx;
    const double dy = st.dy;
    // Runs before the early returns below, so a position that cuts nothing does not leave the
    // previous position's flags behind.
    ResetPositionResults();
    // In RUN_REAL the rectangle covers a single position. In RUN_SKIP it is emptied at sub-step 1
    // only and grows over the later sub-steps, because the merge widens it and does not replace
    // it.
    if (runMode == RUN_REAL || (runMode == RUN_SKIP && st.step == 1)) g_dirtyRect = DirtyRect{};
    // Written as a negated comparison so that a NaN pitch is refused along with zero and negative
    // ones; FindFootprintCells divides by it.
    if (grid.z == nullptr || !(pitch > 0.0)) return;

    double tip[3];
    for (int i = 0; i < 3; ++i) tip[i] = g_stepPoint[i] + g_workOffset[i];
    // The SHIFT lies along the component the controller maps to the tool axis.
    const int axis = std::clamp(g_axisOrientation.axes[2], 0, 2);
    tip[axis] -= g_currentTool.shift;
    const float heightLimit =
        (g_heightCheckMode > TOOL_CHECK_NO) ? static_cast<float>(tip[2] + g_currentTool.record.cuttingLength) : 0.0f;
    // A tip exactly level with the model top is not skipped.
    if (tip[2] > g_modelMax[2]) return;

    const int exhaustive = (g_optimiseRun || (g_cutMoveInputs.motionMode == 0 && !g_fastRun &&
                                              g_toolClearanceMode != 0))
                               ? 1
                               : 0;
    const double J = FootprintRadius(tip[2], exhaustive);
    CutBandContext& k = s_positionContext;
    PrepareBandContext(grid, k, (g_keepCellLines && grid.line != nullptr) ? 1 : 0);
    // Set for every tool since the context is reused. The recess and step fields below are written
    // only for the radius mill, so they have meaning only while this flag is 1.
    k.radiusMill = radiusMill;
    if (radiusMill) {
        k.recessRadiusSq = g_toolEnvelope.radiusMillESq;
        k.recessHeight = g_currentTool.record.valueF;
        k.stepX = std::fabs(dx);
        k.stepY = std::fabs(dy);
    }
    CutFootprint(grid, k, tip, J, halfCode, dx, dy, pitch, runMode, exhaustive, heightLimit,
                 radiusMill ? 0 : g_cutBandCount);
    // Relies on the flag the reset cleared, not on CutFootprint's answer, which is 1 even when the
    // footprint meets the grid without removing anything.
    if (g_cutHappened) g_modelKind = MODEL_GRID;
}

}  // namespace

void CutAtToolPosition(const WorkGrid& grid, const CutStep& step) {
    // Cleared for every kind of tool: the scribing kernel resets only its own results.
    g_cutMemoryOver = 0;
    const int halfCode = HalfCodeOfStep(step.dx, step.dy, step.dz);
    const int kind = g_currentTool.record.kind;
    if (kind == TOOL_KEGAKI) {
        if (g_cutMoveInputs.motionMode != 0) CutScribingPosition(grid, step.runMode, step.step);
        return;
    }
    if (kind == TOOL_RADIUS) {
        CutRadiusMillPosition(grid, step, halfCode);
        return;
    }
    CutPreparedPosition(grid, step, halfCode, 0);
}

void CutRadiusMillPosition(const WorkGrid& grid, const CutStep& step, int halfCode) {
    CutPreparedPosition(grid, step, halfCode, 1);
}

int CutFootprint(const WorkGrid& grid, CutBandContext& k, const double tip[3], double J, int halfCode, double dx,
                 double dy, double pitch, int runMode, int exhaustive, float heightLimit, int bandCount) {
    const BandGrid g = BandGridOf(grid);
    int firstCol = 0;
    int lastCol = 0;
    int firstRow = 0;
    int lastRow = 0;
    if (!FindFootprintCells(tip, J, pitch, g.nx, g.ny, halfCode, dx, dy, firstCol, lastCol, firstRow, lastRow)) {
        return 0;
    }
    // The range found may hang over the edges, for example columns -2 to 4, and is trimmed to 0 to
    // 4 here. At least part of it lies within the grid's limits on each side, or the function
    // would have returned above.
    firstCol = std::max(firstCol, 0);
    if (lastCol >= g.nx) lastCol = g.lastCol;
    firstRow = std::max(firstRow, 0);
    if (lastRow >= g.ny) lastRow = g.lastRow;
    // Splits the rows at the tool axis. With tip X = 10.5 and pitch 1 the left half runs from
    // column 10 down and the right half from 11 up. A tip left of the grid, say a = -3, has no
    // left half and starts the right one at column 0; a tip at or beyond lastCol has no right
    // half.
    const int a = AxisColumn(tip[0], pitch);
    const int scanLeft = (a >= 0) ? 1 : 0;
    const int axisCol = scanLeft ? std::min(a, lastCol) : 0;
    const int scanRight = (a < lastCol) ? 1 : 0;
    const int axisColRight = std::max(a + 1, 0);
    SetCutPositionParams(runMode, scanLeft, scanRight, firstCol, lastCol, axisCol, axisColRight, exhaustive, tip,
                         tip[2] + k.profile.cornerCentreHeight, halfCode, heightLimit);
    // SetCutPositionParams does not take the pitch, so it must be stored before the parameters are
    // copied into the context on the next line.
    g_cutPos.pitch = pitch;
    k.pos = g_cutPos;
    k.grid = g;
    const bool projects = runMode != RUN_RESULT && !k.noDisplay && g.screenPoints != nullptr;
    // The plain path is chosen only when no arbor check, other check, load calculation, fast run
    // or screen projection is wanted; a single one of them rules it out.
    k.plain = (k.arborCheck == ARBOR_CHECK_NO && !k.needChecks && !k.loadOn && !k.fastRun && !projects) ? 1 : 0;
    k.avx2 = ProcessorHasAvx2() ? 1 : 0;
    k.plainWide = (k.avx2 && g_plainSpanWide) ? 1 : 0;
    k.failBandForTest = g_cutAllocFailureForTest.band;
    CutPositionRows(k, firstRow, lastRow, bandCount);
    return 1;
}

// Workers are stopped first, because the position parameters and context cleared afterwards are
// what running bands read.
void ResetCuttingEngine() {
    ResetCutWorkers();
    StopSweepWorkers();
    DropQueuedSweeps();
    g_queuedSweepsCut = 0;
    ResetCutGrid();
    ResetCutResults();
    s_positionContext = CutBandContext{};
    g_cutMoveInputs = CutMoveInputs{};
    ResetScribingKernel();
    g_toolProfile = ToolProfile{};
}

}  // namespace kx
