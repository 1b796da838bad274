#pragma once
// The interpreter's modal state (`ModalState`, g_modal): everything it remembers between blocks,
// in one record whose defaults are those of the declarations below. The block interpreter and
// the next-move generators write it; the run loop, the drawing and the pre-scan read it.
//
// The canned cycle, the reference return, the coordinate rotation and the scaling and mirror
// are records of their own and are reached through them (g_cycle.code, g_rotation.level[0]);
// the block words, tool and offset numbers, coordinates, feed and arc values and the program
// state, which the whole program reads, keep their global names as references into g_modal.
// The work offsets, the scaling defaults of the controller, the active work system and the plane
// code are filled by the controller definition and live with it.

#include <array>
#include <string>

#include "definitions/controller_file.h"
#include "nc/nc_move.h"

namespace kx {

// ---- coded values ------------------------------------------------------------------------

// Cutter radius compensation. The plain generator uses off, on and cancel pending; the
// look-ahead generator (PRE READ) has its own sequence over the same numbers.
enum CompState : int {
    COMP_OFF = 0,
    COMP_ON = 1,
    COMP_CANCEL_PENDING = 2,
    COMP_LOOKAHEAD_STARTING = 1,  // G41/G42 read, no element yet
    COMP_LOOKAHEAD_STARTUP = 2,   // the start-up element is offset
    COMP_LOOKAHEAD_ON = 3,
    COMP_LOOKAHEAD_CANCEL_PENDING = 4,
    COMP_LOOKAHEAD_CANCEL_NEXT = 5,  // the cancel element is handed out next
};

enum RefReturnKind : int {
    REF_RETURN_NONE = 0,
    REF_RETURN_G28_G30 = 1,
    REF_RETURN_G29 = 2,
    REF_RETURN_G27 = 3,
};

// Where a reference return stands between two calls of the next-move generator.
enum RefReturnPhase : int {
    REF_PHASE_NONE = 0,
    REF_PHASE_INTERMEDIATE = 1,  // the rapid to the intermediate point has been handed out
    REF_PHASE_REFERENCE = 2,     // the rapid to the reference point has been handed out
};

enum RotationPhase : int {
    ROTATION_OFF = 0,
    ROTATION_DEFINING = 1,  // a G68 block is being read
    ROTATION_ON = 2,
    ROTATION_CANCELLING = 3,  // G69: the next finalised move ends the rotation
};

constexpr int CYCLE_NONE = 80;
constexpr int NC_END_PENDING = 1;
constexpr int NC_END = 2;
constexpr int ROTATION_LEVEL_MAX = 2;

// ---- the groups of the modal state -------------------------------------------------------

// The words of the block just read; cleared before each block.
struct BlockWords {
    int blockG = 0;   // last G code of the block (501 G50.1, 511 G51.1)
    int blockM = -1;  // last M code of the block, -1 none
    int seqNo = 0;
    int programNo = 0;
    int spindleSpeed = 0;
    int toolWord = 0;  // T word as read
};

struct ToolOffsetState {
    int nextTool = 0;  // the tool the program asks for; the run loop changes the tool
    int dNumber = 0;   // 0-999
    int hNumber = 0;   // 0-999
    int feedCodeNo = 0;
    CompState compState = COMP_OFF;
    int compSide = 0;        // +1 left, -1 right, 0 none
    int lengthCompSign = 0;  // +1 G43, -1 G44, 0 off
    int g49Pending = 0;      // 1 a length offset was cancelled under G49MODE KEEP, 2 an axis followed
    // G41 or G42 read in this block while a cancel was pending (and no G40 after it): the cancel
    // is carried out and compensation starts again from this block.
    int compRestartInBlock = 0;
};

struct CoordinateState {
    int distanceMode = 0;                   // 0 absolute, 1 incremental
    double programmedPoint[3] = {0, 0, 0};  // last programmed position before scaling
    double startPoint[3] = {0, 0, 0};       // program start in machine coordinates
    int firstG92Done = 0;
    int localShiftChanged = 0;               // G52 in the block
    double workOffsetBefore[3] = {0, 0, 0};  // the work offset before and after it
    double workOffsetAfter[3] = {0, 0, 0};
    int g53InBlock = 0;
    int g10InBlock = 0;
    int g10L = 0;
    int ospWorkSelect = 0;                    // OSP G15 (2) or G16 (1): H selects the work system
    double workOffsetAtStart[3] = {0, 0, 0};  // the work offset in effect at the reset
    double externalShift[3] = {0, 0, 0};      // G92 in the FANUC family
};

struct FeedArcState {
    double modalFeed = 0.0;                   // mm/min
    int arcSpec = 1;                          // 1 centre words, 2 radius
    double blockCentreOffset[3] = {0, 0, 0};  // I, J, K of the block
    int ijkGiven = 0;
    int arcDirection = 2;  // 2 or 3
    int arcFlipPending = 0;
};

struct CycleState {
    int code = CYCLE_NONE;
    int blockCode = CYCLE_NONE;  // HEIDENHAIN: the cycle that M99 starts
    int distanceMode = 0;
    double r = 0.0;
    double depth = 0.0;
    double q = 0.0;
    double p = 0.0;  // also the dwell of G04, seconds
    double initialLevel = 0.0;
    int repeat = 1;
    int returnMode = 1;  // 0 R level, 1 initial level, 2 OSP M53
    int dwellInBlock = 0;
    int blockHasAxisWord = 0;
    int cylWordBlock = 0;
    int ospG71Pending = 0;
    double ospG71Level = 0.0;
    double heidenhainParams[5] = {0, 0, 0, 0, 0};
};

struct ReferenceReturn {
    RefReturnKind kind = REF_RETURN_NONE;
    int pointIndex = 0;  // REF-PT entry of G28 (0) and G30 P
    double intermediate[3] = {0, 0, 0};
    int intermediateGiven[3] = {0, 0, 0};
    double g29Point[3] = {0, 0, 0};
    int g29PointGiven[3] = {0, 0, 0};
    RefReturnPhase phase = REF_PHASE_NONE;
};

struct RotationLevel {
    double centre[3] = {0, 0, 0};
    double angle = 0.0;  // degrees
    int axisKind = 0;    // 0 plane, 1 about X, 2 about Y, 3 about Z
    int axes[3] = {0, 1, 2};
    double sin = 0.0;
    double cos = 1.0;
};

struct RotationState {
    RotationPhase state = ROTATION_OFF;
    int levels = 0;  // levels in use, 0 .. ROTATION_LEVEL_MAX
    std::array<RotationLevel, ROTATION_LEVEL_MAX> level{};
    int cornerArcRequest = 0;  // G39
};

// The programmable scaling (G51) and mirror (G51.1); the per-axis factors, the centre and the
// axes that take part are the controller's.
struct ScalingMirrorState {
    int scaleOn = 0;
    int scaleCommon = 0;  // the common factor applies, not the per-axis ones
    double scaleFactor = 1.0;
    int mirrorOn = 0;
    int mirrorAxes[3] = {0, 0, 0};
    double mirrorCentre[3] = {0, 0, 0};
};

struct ProgramState {
    int ncEndState = 0;      // 0 running, NC_END_PENDING, NC_END
    int startCodeState = 1;  // 0 waiting for the start code, 1 running
    int decimalMode = 0;     // DECIMAL POINT of the controller, changed by the coordinate words
    int shownLineNo = 0;     // the NC line shown in the main window's NC-data cell
};

struct ModalState {
    BlockWords block;
    ToolOffsetState tool;
    CoordinateState coords;
    FeedArcState feedArc;
    CycleState cycle;
    ReferenceReturn refReturn;
    RotationState rotation;
    ScalingMirrorState scaleMirror;
    ProgramState program;
};
extern ModalState g_modal;

inline CycleState& g_cycle = g_modal.cycle;
inline ReferenceReturn& g_refReturn = g_modal.refReturn;
inline RotationState& g_rotation = g_modal.rotation;
inline ScalingMirrorState& g_scaleMirror = g_modal.scaleMirror;

inline int& g_blockG = g_modal.block.blockG;
inline int& g_blockM = g_modal.block.blockM;
inline int& g_seqNo = g_modal.block.seqNo;
inline int& g_programNo = g_modal.block.programNo;
inline int& g_spindleSpeed = g_modal.block.spindleSpeed;
inline int& g_toolWord = g_modal.block.toolWord;
inline int& g_blockT = g_modal.block.toolWord;  // the name the run uses for it

inline int& g_nextTool = g_modal.tool.nextTool;
inline int& g_dNumber = g_modal.tool.dNumber;
inline int& g_hNumber = g_modal.tool.hNumber;
inline int& g_feedCodeNo = g_modal.tool.feedCodeNo;
inline CompState& g_compState = g_modal.tool.compState;
inline int& g_compSide = g_modal.tool.compSide;
inline int& g_lengthCompSign = g_modal.tool.lengthCompSign;
inline int& g_g49Pending = g_modal.tool.g49Pending;
inline int& g_compRestartInBlock = g_modal.tool.compRestartInBlock;

inline int& g_distanceMode = g_modal.coords.distanceMode;
inline double (&g_programmedPoint)[3] = g_modal.coords.programmedPoint;
inline double (&g_startPoint)[3] = g_modal.coords.startPoint;
inline int& g_firstG92Done = g_modal.coords.firstG92Done;
inline int& g_localShiftChanged = g_modal.coords.localShiftChanged;
inline double (&g_workOffsetBefore)[3] = g_modal.coords.workOffsetBefore;
inline double (&g_workOffsetAfter)[3] = g_modal.coords.workOffsetAfter;
inline int& g_g53InBlock = g_modal.coords.g53InBlock;
inline int& g_g10InBlock = g_modal.coords.g10InBlock;
inline int& g_g10L = g_modal.coords.g10L;
inline int& g_ospWorkSelect = g_modal.coords.ospWorkSelect;
inline double (&g_workOffsetAtStart)[3] = g_modal.coords.workOffsetAtStart;
inline double (&g_externalShift)[3] = g_modal.coords.externalShift;

inline double& g_modalFeed = g_modal.feedArc.modalFeed;
inline int& g_arcSpec = g_modal.feedArc.arcSpec;
inline double (&g_blockCentreOffset)[3] = g_modal.feedArc.blockCentreOffset;
inline int& g_ijkGiven = g_modal.feedArc.ijkGiven;
inline int& g_arcDirection = g_modal.feedArc.arcDirection;
inline int& g_arcFlipPending = g_modal.feedArc.arcFlipPending;

inline int& g_ncEndState = g_modal.program.ncEndState;
inline int& g_startCodeState = g_modal.program.startCodeState;
inline int& g_decimalMode = g_modal.program.decimalMode;
inline int& g_shownLineNo = g_modal.program.shownLineNo;

// ---- functions ---------------------------------------------------------------------------

// The level a G68 block defines, or null when both levels are in use.
inline RotationLevel* RotationLevelBeingDefined() {
    if (g_rotation.levels < 0 || g_rotation.levels >= ROTATION_LEVEL_MAX) return nullptr;
    return &g_rotation.level[static_cast<std::size_t>(g_rotation.levels)];
}

// Puts the modal state and the pending move lists back to their start-up values (part of
// ResetNcSubsystem, and where every run starts from).
void ResetModalState();

// The start state of every run and pre-scan: nothing of an earlier program carries over.
void ResetInterpreter();
// The work offset of the dialect's initial work system: FANUC family common + G54 (index 1),
// other dialects the common entry alone (index 0).
void SetInitialWorkOffset();
// out[i] := point[axes[i]]; the first two scaled about the scaling centre when scaling is on,
// the block is not G92 and the axis takes part in scaling.
void PointToPlaneOrder(const int axes[3], const double point[3], double out[3]);
// 1 when exactly one of the two plane axes is mirrored (an arc then reverses its direction).
int IsMirrorOddInPlane();

}  // namespace kx
