#include "nc/modal_state.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "definitions/tool_tables.h"
#include "model/services.h"
#include "nc/controller_view.h"
#include "nc/line_source.h"
#include "nc/move_queues.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "nc/plugin_tools.h"
#include "nc/interpreter_reset.h"

namespace kx {

int g_blockG = 0;
int g_blockM = -1;
int g_seqNo = 0;
int g_programNo = 0;
int g_spindleSpeed = 0;
int g_toolWord = 0;

int g_nextTool = 0;
int g_dNumber = 0;
int g_hNumber = 0;
int g_feedCodeNo = 0;
int g_compState = 0;
int g_compSide = 0;
int g_lengthCompSign = 0;
int g_g49Pending = 0;

int g_distanceMode = 0;
double g_programmedPoint[3] = {0, 0, 0};
double g_startPoint[3] = {0, 0, 0};
int g_firstG92Done = 0;
int g_localShiftChanged = 0;
double g_workOffsetBefore[3] = {0, 0, 0};
double g_workOffsetAfter[3] = {0, 0, 0};
int g_g53InBlock = 0;
int g_g10InBlock = 0;
int g_g10L = 0;
int g_ospWorkSelect = 0;
double g_workOffsetAtStart[3] = {0, 0, 0};
double g_externalShift[3] = {0, 0, 0};

double g_modalFeed = 0.0;
int g_arcSpec = 1;
double g_blockCentreOffset[3] = {0, 0, 0};
int g_ijkGiven = 0;
int g_arcDirection = 2;
int g_arcFlipPending = 0;

int g_cycleCode = CYCLE_NONE;
int g_blockCycleCode = CYCLE_NONE;
int g_cycleDistanceMode = 0;
double g_cycleR = 0.0;
double g_cycleDepth = 0.0;
double g_cycleQ = 0.0;
double g_cycleP = 0.0;
double g_cycleInitialLevel = 0.0;
int g_cycleRepeat = 1;
int g_cycleReturnMode = 1;
int g_dwellInBlock = 0;
int g_blockHasAxisWord = 0;
int g_cylWordBlock = 0;
int g_ospG71Pending = 0;
double g_ospG71Level = 0.0;
double g_heidenhainParams[5] = {0, 0, 0, 0, 0};

int g_refReturnKind = 0;
int g_refPointIndex = 0;
double g_refIntermediate[3] = {0, 0, 0};
int g_refIntermediateGiven[3] = {0, 0, 0};
double g_g29Point[3] = {0, 0, 0};
int g_g29PointGiven[3] = {0, 0, 0};
int g_refReturnPhase = 0;

int g_rotationState = 0;
int g_rotationLevels = 0;
double g_rotationCentres[2][3] = {};
double g_rotationAngles[2] = {0, 0};
int g_rotationAxisKind[2] = {0, 0};
int g_rotationAxes[2][3] = {{0, 1, 2}, {0, 1, 2}};
double g_rotationSin[2] = {0, 0};
double g_rotationCos[2] = {1, 1};
int g_cornerArcRequest = 0;

int g_scaleOn = 0;
int g_scaleCommon = 0;
double g_scaleFactor = 1.0;
int g_mirrorOn = 0;
int g_mirrorAxes[3] = {0, 0, 0};
double g_mirrorCentre[3] = {0, 0, 0};

MoveListState g_rapidPieces;
MoveListState g_axisMoveQueue;
MoveListState g_cycleSeq;
MoveListState g_stagedMoves;
MoveListState g_activeMoves;

int g_ncEndState = 0;
int g_startCodeState = 1;
int g_decimalMode = 0;
int g_shownLineNo = 0;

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
    for (int i = 0; i < 3; ++i) {
        const int a = (axes[i] >= 0 && axes[i] < 3) ? axes[i] : i;
        double v = point[a];
        if (i < 2 && g_scaleOn != 0 && g_blockG != 92 && g_scaleAxisOn[a] != 0) {
            const double factor = g_scaleCommon != 0 ? g_scaleFactor : g_scaleAxisFactors[a];
            v = g_scaleCentre[a] + (v - g_scaleCentre[a]) * factor;
        }
        out[i] = v;
    }
}

int IsMirrorOddInPlane() {
    int a = 0, b = 1;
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
    return ((g_mirrorAxes[a] != 0) != (g_mirrorAxes[b] != 0)) ? 1 : 0;
}

void ResetInterpreter() {
    // 1. Plane and the NC-comment answers.
    g_planeCode = ncfg::InitialPlane();
    g_ncComResults[0] = g_ncComResults[1] = g_ncComResults[2] = 0;
    SelectPlaneAxes();
    // 2. Rotation and mirror centres, the G28/G30 point, feeds, offsets of the move.
    for (int l = 0; l < 2; ++l) {
        Zero3(g_rotationCentres[l]);
        g_rotationAngles[l] = 0.0;
    }
    Zero3(g_mirrorCentre);
    Zero3(g_refIntermediate);
    g_modalFeed = 0.0;
    g_curSnapshot.feed = g_prevSnapshot.feed = 0.0;
    g_move.feed = 0.0;
    g_move.lengthOffset = 0.0;
    g_move.cutterRadius = 0.0;
    // 3. Canned-cycle return level.
    g_cycleReturnMode = ncfg::ReturnLevelMode();
    // 4. Switches, counters, queues and per-block flags.
    g_mirrorOn = g_scaleOn = g_scaleCommon = g_rotationState = g_rotationLevels = 0;
    g_mirrorAxes[0] = g_mirrorAxes[1] = g_mirrorAxes[2] = 0;
    g_rotationAxisKind[0] = g_rotationAxisKind[1] = 0;
    g_move.spindle = 0;
    g_refReturnKind = g_refPointIndex = g_refReturnPhase = 0;
    for (int i = 0; i < 3; ++i) g_refIntermediateGiven[i] = g_g29PointGiven[i] = 0;
    Zero3(g_g29Point);
    g_move.axisGiven = 0;
    g_move.motion = MOVE_RAPID;
    g_interferenceState = 0;
    g_offsetAlarmPending = 0;
    g_dwellInBlock = g_blockHasAxisWord = g_g53InBlock = g_localShiftChanged = 0;
    g_compState = g_compSide = g_lengthCompSign = g_g49Pending = 0;
    g_firstG92Done = g_cornerArcRequest = g_nextTool = 0;
    g_ncError = 0;
    g_distanceMode = 0;
    g_ncEndState = 0;
    g_lineNo = 0;
    g_move.lineNo = 0;
    g_editorLineNo = 0;
    for (int l = 1; l <= SUB_LEVEL_MAX; ++l) g_subStack.levels[static_cast<std::size_t>(l)].lineCounter = 0;
    g_lookAheadLines.count = g_lookAheadLines.readIndex = 0;
    g_lookAheadServing = 0;
    g_stagedMoves = g_activeMoves = g_axisMoveQueue = g_rapidPieces = g_cycleSeq = MoveListState{};
    g_shownLineNo = 0;
    // 5. Local shifts of every work system and the external shift.
    for (auto& shift : g_localShifts) Zero3(shift);
    Zero3(g_externalShift);
    // 6.
    SetInitialWorkOffset();
    // 7-8. Tool 0 becomes "no tool" unless the per-file plug-in query put the program's tool there.
    if (g_keepPluginTool0 == 0 && IsToolNumber(0)) {
        g_toolRecords[0].kind = -1;
        g_toolPenNumbers[0] = -1;
        g_toolShifts[0] = -1.0f;
        g_toolArbors[0].present = 0;
        g_toolLengths[0].form = LENGTH_NONE;
    }
    if (g_pluginToolFromFile == 0) g_pluginToolActive = 0;
    // 9-11.
    g_decimalMode = ncfg::DecimalPointMode();
    g_cycleCode = g_blockCycleCode = CYCLE_NONE;
    g_startCodeState = (ncfg::EorChar() == ' ' || ActiveReaderPlugin() != nullptr) ? 1 : 0;
    // 12-13. Start point and the copies of the control point and the work offset.
    Copy3(g_startPoint, g_controlPoint);
    Copy3(g_prevControlPoint, g_controlPoint);
    Copy3(g_move.target, g_controlPoint);
    Copy3(g_move.endM, g_controlPoint);
    Copy3(g_programmedPoint, g_controlPoint);
    Copy3(g_workOffsetAtStart, g_workOffset);
    // 14. Interference log.
    ResetInterferenceLogState();
    ResetInterpreterRun();
}

void ResetModalState() {
    g_blockG = 0;
    g_blockM = -1;
    g_seqNo = 0;
    g_programNo = 0;
    g_spindleSpeed = 0;
    g_toolWord = 0;
    g_nextTool = 0;
    g_dNumber = 0;
    g_hNumber = 0;
    g_feedCodeNo = 0;
    g_compState = 0;
    g_compSide = 0;
    g_lengthCompSign = 0;
    g_g49Pending = 0;
    g_distanceMode = 0;
    std::fill(std::begin(g_programmedPoint), std::end(g_programmedPoint), 0.0);
    std::fill(std::begin(g_startPoint), std::end(g_startPoint), 0.0);
    g_firstG92Done = 0;
    g_localShiftChanged = 0;
    std::fill(std::begin(g_workOffsetBefore), std::end(g_workOffsetBefore), 0.0);
    std::fill(std::begin(g_workOffsetAfter), std::end(g_workOffsetAfter), 0.0);
    g_g53InBlock = 0;
    g_g10InBlock = 0;
    g_g10L = 0;
    g_ospWorkSelect = 0;
    std::fill(std::begin(g_workOffsetAtStart), std::end(g_workOffsetAtStart), 0.0);
    Zero3(g_externalShift);
    g_modalFeed = 0.0;
    g_arcSpec = 1;
    std::fill(std::begin(g_blockCentreOffset), std::end(g_blockCentreOffset), 0.0);
    g_ijkGiven = 0;
    g_arcDirection = 2;
    g_arcFlipPending = 0;
    g_cycleCode = CYCLE_NONE;
    g_blockCycleCode = CYCLE_NONE;
    g_cycleDistanceMode = 0;
    g_cycleR = 0.0;
    g_cycleDepth = 0.0;
    g_cycleQ = 0.0;
    g_cycleP = 0.0;
    g_cycleInitialLevel = 0.0;
    g_cycleRepeat = 1;
    g_cycleReturnMode = 1;
    g_dwellInBlock = 0;
    g_blockHasAxisWord = 0;
    g_cylWordBlock = 0;
    g_ospG71Pending = 0;
    g_ospG71Level = 0.0;
    std::fill(std::begin(g_heidenhainParams), std::end(g_heidenhainParams), 0.0);
    g_refReturnKind = 0;
    g_refPointIndex = 0;
    std::fill(std::begin(g_refIntermediate), std::end(g_refIntermediate), 0.0);
    std::fill(std::begin(g_refIntermediateGiven), std::end(g_refIntermediateGiven), 0);
    std::fill(std::begin(g_g29Point), std::end(g_g29Point), 0.0);
    std::fill(std::begin(g_g29PointGiven), std::end(g_g29PointGiven), 0);
    g_refReturnPhase = 0;
    g_rotationState = 0;
    g_rotationLevels = 0;
    for (auto& c : g_rotationCentres) Zero3(c);
    std::fill(std::begin(g_rotationAngles), std::end(g_rotationAngles), 0.0);
    std::fill(std::begin(g_rotationAxisKind), std::end(g_rotationAxisKind), 0);
    for (auto& axes : g_rotationAxes) axes[0] = 0, axes[1] = 1, axes[2] = 2;
    std::fill(std::begin(g_rotationSin), std::end(g_rotationSin), 0.0);
    std::fill(std::begin(g_rotationCos), std::end(g_rotationCos), 1.0);
    g_cornerArcRequest = 0;
    g_scaleOn = 0;
    g_scaleCommon = 0;
    g_scaleFactor = 1.0;
    g_mirrorOn = 0;
    std::fill(std::begin(g_mirrorAxes), std::end(g_mirrorAxes), 0);
    std::fill(std::begin(g_mirrorCentre), std::end(g_mirrorCentre), 0.0);
    g_ncEndState = 0;
    g_startCodeState = 1;
    g_decimalMode = 0;
    g_shownLineNo = 0;
    g_rapidPieces = g_axisMoveQueue = g_cycleSeq = g_stagedMoves = g_activeMoves = MoveListState{};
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
    g_keepPluginTool0 = 0;
    g_ncComResults[0] = g_ncComResults[1] = g_ncComResults[2] = 0;
}

}  // namespace kx
