/*
 * Holds the interpreter's modal record and move lists and returns them to a known state.
 * ResetInterpreter prepares a run: it clears the record, refills what the controller definition
 * decides, then seeds the position fields from the current control point. ResetNcSubsystem also
 * installs the controller-file hook and resets the line source. The two geometry helpers read the
 * scaling and mirror state that these resets clear.
 */
#include "nc/modal_state.h"

#include <cstdlib>

#include "definitions/tool_tables.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "nc/controller_view.h"
#include "nc/interpreter_reset.h"
#include "nc/line_source.h"
#include "nc/move_queues.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/plugin_tools.h"

namespace kx {

ModalState g_modal;

MoveListState g_rapidPieces;
MoveListState g_axisMoveQueue;
MoveListState g_cycleSeq;
MoveListState g_stagedMoves;
MoveListState g_activeMoves;

namespace {

void Zero3(double v[3]) {
    v[0] = v[1] = v[2] = 0.0;
}
void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

}  // namespace

void SetInitialWorkOffset() {
    if (ncfg::FanucFamily()) {
        for (int i = 0; i < 3; ++i) g_workOffset[i] = g_workOffsets[0][i] + g_workOffsets[1][i];
        g_workIndex = 1;
    } else {
        for (int i = 0; i < 3; ++i) g_workOffset[i] = g_workOffsets[0][i];
        g_workIndex = 0;
    }
}

void PointToPlaneOrder(const int axes[3], const double point[3], double out[3]) {
    const ScalingMirrorState& sm = g_scaleMirror;
    for (int i = 0; i < 3; ++i) {
        // An axis index outside 0 to 2 falls back to the output position, which keeps the read
        // inside point.
        const int a = (axes[i] >= 0 && axes[i] < 3) ? axes[i] : i;
        double v = point[a];
        // The third output is never scaled, whatever its axis.
        if (i < 2 && sm.scaleOn != 0 && g_blockG != 92 && g_scaleAxisOn[a] != 0) {
            const double factor = sm.scaleCommon != 0 ? sm.scaleFactor : g_scaleAxisFactors[a];
            // With centre 10 and factor 2, a coordinate of 15 becomes 10 + 5 * 2 = 20.
            v = g_scaleCentre[a] + (v - g_scaleCentre[a]) * factor;
        }
        out[i] = v;
    }
}

int IsMirrorOddInPlane() {
    int a = 0, b = 1;
    // The sign of the plane code is ignored, and codes other than 18 and 19 use axes 0 and 1.
    switch (std::abs(g_planeCode)) {
        case 18:
            a = 2, b = 0;
            break;
        case 19:
            a = 1, b = 2;
            break;
        default:
            break;
    }
    const int* mirrored = g_scaleMirror.mirrorAxes;
    // Two mirrored axes cancel out: under 18, flags {1, 0, 0} give 1 but {1, 0, 1} give 0.
    return ((mirrored[a] != 0) != (mirrored[b] != 0)) ? 1 : 0;
}

void ResetModalState() {
    // Assigned in place, so references such as g_cycle and g_blockG stay bound and show the
    // defaults at once.
    g_modal = ModalState{};
    g_rapidPieces = g_axisMoveQueue = g_cycleSeq = g_stagedMoves = g_activeMoves = MoveListState{};
}

void ResetInterpreter() {
    // Nothing of the last program carries over: its modal words, cycle and offset numbers, the
    // move it ended on and the lists it left are all back to their defaults.
    ResetModalState();
    ResetMoveState();
    g_planeCode = ncfg::InitialPlane();
    g_ncComResults[0] = g_ncComResults[1] = g_ncComResults[2] = 0;
    SelectPlaneAxes();
    // Has to follow ResetModalState, which would put the declared default back; the same holds for
    // g_decimalMode and g_startCodeState below.
    g_cycle.returnMode = ncfg::ReturnLevelMode();
    g_interferenceState = 0;
    g_offsetAlarmPending = 0;
    g_ncError = 0;
    g_lineNo = 0;
    g_editorLineNo = 0;
    // Restarts only the line counters; this loop leaves the stack level and its files alone.
    for (int l = 1; l <= SUB_LEVEL_MAX; ++l) g_subStack.levels[static_cast<std::size_t>(l)].lineCounter = 0;
    g_lookAheadLines.count = g_lookAheadLines.readIndex = 0;
    g_lookAheadServing = 0;
    for (auto& shift : g_localShifts) Zero3(shift);
    // Needed before g_workOffset is copied into g_workOffsetAtStart below.
    SetInitialWorkOffset();
    // Tool 0 becomes "no tool" unless the per-file plug-in query put the program's tool there.
    if (g_keepPluginTool0 == 0 && IsToolNumber(0)) {
        g_toolRecords[0].kind = -1;
        g_toolPenNumbers[0] = -1;
        g_toolShifts[0] = -1.0f;
        g_toolArbors[0].present = 0;
        g_toolLengths[0].form = LENGTH_NONE;
    }
    if (g_pluginToolFromFile == 0) g_pluginToolActive = 0;
    g_decimalMode = ncfg::DecimalPointMode();
    // A blank EOR character or an active reader plug-in means there is no start code to wait for.
    g_startCodeState = (ncfg::EorChar() == ' ' || ActiveReaderPlugin() != nullptr) ? 1 : 0;
    // The program starts where the tool stands: start point, the cutting engine's previous
    // position, the move's ends and the base of incremental words, with the work offset of now.
    Copy3(g_startPoint, g_runCore.controlPoint);
    Copy3(g_runCore.prevControlPoint, g_runCore.controlPoint);
    Copy3(g_move.target, g_runCore.controlPoint);
    Copy3(g_move.endM, g_runCore.controlPoint);
    Copy3(g_programmedPoint, g_runCore.controlPoint);
    Copy3(g_workOffsetAtStart, g_workOffset);
    ResetInterferenceLogState();
    ResetInterpreterRun();
}

void InstallNcHooks() {
    g_controllerFileHooks.resetSubprogramState = FreeSubprogramState;
}

void ResetNcSubsystem() {
    InstallNcHooks();
    ResetLineSource();
    ResetModalState();
    ResetMoveState();
    ResetInterpreterParts();
    g_ncError = 0;
    g_badCharPos = 0;
    g_badChar = 0;
    g_ncErrorName.clear();
    // With the flag cleared, the next ResetInterpreter can turn tool 0 into "no tool" again.
    g_keepPluginTool0 = 0;
    g_ncComResults[0] = g_ncComResults[1] = g_ncComResults[2] = 0;
}

}  // namespace kx
