#pragma once
// The interpreter's modal state: everything it remembers between blocks, as a group of fields
// with static lifetime. The block interpreter and the next-move generators write it; the run
// loop, the drawing and the pre-scan read it. The work offsets, the scaling defaults of the
// controller, the active work system and the plane code are filled by the controller definition
// and live with it.

#include <string>

#include "definitions/controller_file.h"
#include "nc/nc_move.h"

namespace kx {

// ---- block words (cleared before each block) ---------------------------------------------
extern int g_blockG;  // last G code of the block (501 G50.1, 511 G51.1)
extern int g_blockM;  // last M code of the block, -1 none
extern int g_seqNo;
extern int g_programNo;
extern int g_spindleSpeed;
extern int g_toolWord;              // T word as read
inline int& g_blockT = g_toolWord;  // the name the run uses for it

// ---- tool and offsets --------------------------------------------------------------------
extern int g_nextTool;
extern int g_dNumber;  // 0-999
extern int g_hNumber;  // 0-999
extern int g_feedCodeNo;
extern int g_compState;       // cutter compensation state (see the compensation)
extern int g_compSide;        // +1 left, -1 right, 0 none
extern int g_lengthCompSign;  // +1 G43, -1 G44, 0 off
extern int g_g49Pending;

// ---- coordinates -------------------------------------------------------------------------
extern int g_distanceMode;  // 0 absolute, 1 incremental
extern double g_programmedPoint[3];
extern double g_startPoint[3];  // program start in machine coordinates
extern int g_firstG92Done;
extern int g_localShiftChanged;
extern double g_workOffsetBefore[3];
extern double g_workOffsetAfter[3];
extern int g_g53InBlock;
extern int g_g10InBlock;
extern int g_g10L;
extern int g_ospWorkSelect;
// The work offset in effect when the interpreter was reset (the run's copy).
extern double g_workOffsetAtStart[3];

// The external shift of G92 in the FANUC family.
extern double g_externalShift[3];

// ---- feed and arc ------------------------------------------------------------------------
extern double g_modalFeed;  // mm/min
extern int g_arcSpec;       // 1 centre words, 2 radius
extern double g_blockCentreOffset[3];
extern int g_ijkGiven;
extern int g_arcDirection;  // 2 or 3
extern int g_arcFlipPending;

// ---- canned cycle (CycleState) -----------------------------------------------------------
constexpr int CYCLE_NONE = 80;
extern int g_cycleCode;
extern int g_blockCycleCode;
extern int g_cycleDistanceMode;
extern double g_cycleR;
extern double g_cycleDepth;
extern double g_cycleQ;
extern double g_cycleP;
extern double g_cycleInitialLevel;
extern int g_cycleRepeat;
extern int g_cycleReturnMode;  // 0 R level, 1 initial level, 2 OSP M53
extern int g_dwellInBlock;
extern int g_blockHasAxisWord;
extern int g_cylWordBlock;
extern int g_ospG71Pending;
extern double g_ospG71Level;
extern double g_heidenhainParams[5];

// ---- reference return --------------------------------------------------------------------
extern int g_refReturnKind;  // 0 none, 1 G28/G30, 2 G29, 3 G27
extern int g_refPointIndex;
extern double g_refIntermediate[3];
extern int g_refIntermediateGiven[3];
extern double g_g29Point[3];
extern int g_g29PointGiven[3];
extern int g_refReturnPhase;

// ---- coordinate rotation (RotationState), two levels -------------------------------------
extern int g_rotationState;  // 0 off, 1 defined in this block, 2 on, 3 cancel in this block
extern int g_rotationLevels;
extern double g_rotationCentres[2][3];
extern double g_rotationAngles[2];  // degrees
extern int g_rotationAxisKind[2];   // 0 plane, 1 about X, 2 about Y, 3 about Z
extern int g_rotationAxes[2][3];
extern double g_rotationSin[2];
extern double g_rotationCos[2];
extern int g_cornerArcRequest;  // G39

// ---- scaling and mirror (ScalingMirrorState) ---------------------------------------------
extern int g_scaleOn;
extern int g_scaleCommon;
extern double g_scaleFactor;
extern int g_mirrorOn;
extern int g_mirrorAxes[3];
extern double g_mirrorCentre[3];

// ---- program state -----------------------------------------------------------------------
constexpr int NC_END_PENDING = 1;
constexpr int NC_END = 2;
extern int g_ncEndState;      // 0 running, NC_END_PENDING, NC_END
extern int g_startCodeState;  // 0 waiting for the start code, 1 running
extern int g_decimalMode;     // DECIMAL POINT of the controller, changed by the coordinate words

// The NC line shown in the main window's NC-data cell.
extern int g_shownLineNo;

// Puts the modal state back to its start-up values (part of ResetNcSubsystem).
void ResetModalState();

// The start state of every run and pre-scan.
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
