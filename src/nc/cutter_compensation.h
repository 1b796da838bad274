#pragma once
// Cutter radius compensation (G41, G42, G40). The generator works one programmed element behind
// the program: it reads ahead to the next element that moves in the plane, offsets both by the
// signed cutter radius, settles the corner between them and hands out the previous element in its
// offset form. Inside corners are trimmed where the offset elements meet; where they do not meet
// the tool takes a straight connecting move and the interference is reported (alarm.txt, the
// pending alarm that pauses the run or marks the cells cut). Outside corners are extended or, after
// G39, rounded. This file has the offsetting, the corner settlement and the plain variant; the
// look-ahead variant (PRE READ) is in compensation_lookahead.h.

#include <cstdio>

namespace kx {

enum CompensationKind : int {
    COMP_KIND_STARTUP = 0,
    COMP_KIND_NORMAL = 1,
    COMP_KIND_CANCEL = 2,
};

extern int g_outsideCorner;  // the last corner classified is an outside corner
// alarm.txt of the run, open from the first interference reported with CHECK RADIUS OFFSET LIST
// or OPEN until the run's end closes it.
extern std::FILE* g_alarmFile;
// An interference was reported since the run last looked: the run raises its radius-offset alarm
// once per event (the pending flag itself lasts for the moves of the block).
extern int g_offsetAlarmNew;

// Offsets the current move (g_move) into g_offsetNew, from the previous offset element
// (g_offsetCur) for a cancel. Sets g_ncError to NC_ERR_REVERSE_ARC when an offset arc radius
// turns negative and CHECK REVERSE ARC is on.
void CompensateSegment(int kind);
// g_outsideCorner from the previous and current snapshots and the signed radius.
void ClassifyOffsetCorner();

// A block moves in the plane: a straight move whose start and target differ on a plane axis, or
// an arc with length.
bool MovesInPlane();

// The moves that carry the tool over the corner between the previous and the current element,
// after the previous element: straight points (mode 1) or one G39 arc about the corner.
struct CornerMoves {
    int count = 0;
    int mode[3] = {1, 1, 1};
    double point[3][3] = {};
    double centre[3] = {0, 0, 0};
};
// The corner between g_prevSnapshot/g_offsetPrev and g_curSnapshot/g_offsetCur: classifies it,
// leaves the previous element (trimmed at an inside corner) in g_move, moves the current element's
// offset start to the meeting point, and fills the corner moves. Reports an interference.
void SettleOffsetCorner(CornerMoves& corner);

// The plain variant, called by the next-move generator. The start-up on the block that switched
// compensation on; always hands out a move or ends (1).
int StartCutterCompensation();
// Compensation on: reads and interprets blocks from the line just read until the next element,
// then hands out the previous one.
void ContinueCutterCompensation();
// Cancel pending: hands out the cancel element.
void HandOutCancelElement();
// The program has ended (end code or the end of the file) while an element is still held: it is
// handed out first, so that it is cut and checked.
void HandOutHeldElementAtEnd();

// The start-up element (g_prevSnapshot/g_offsetPrev) ends where the second element's offset
// starts, and is handed out.
void HandOutStartUpElement();
// Hands out the element now in g_move: it carries motion, and an arc is flipped once by a mirror.
void MarkElementHandedOut();
// Queues the tool-axis motion of the block just interpreted (nothing when its tool-axis
// coordinate stays). False with an NC error when the queue is full.
bool QueueToolAxisMotion();

// G41 or G42 read while a cancel is pending (both variants; g_compRestartInBlock). The cancel is
// carried out at that block, as a cancel completed at a block without plane motion is: the
// element before it ends at its offset end and the cancel element takes the tool to the
// programmed point where the block starts. Then compensation starts again from the block itself,
// with its own side and radius, as from any G41/G42 block.
// Keeps the block and leaves in g_move the cancel's end (a straight move without travel to the
// block's start); false with an NC error when the block also shifts the frame (G52), where
// neither the cancel nor the start-up has a place to go.
bool HoldRestartBlock();
// A block is held for a new start-up.
bool RestartBlockHeld();
// g_move := the held block (the machine side of the last move handed out stays), and forgets it.
void TakeRestartBlock();
// The plain variant, once the cancel element is out: the held block starts compensation again
// (true; a move is handed out), or false when none is held.
bool RestartCompensationAfterCancel();

// Closes alarm.txt and forgets the corner state (program start).
void ResetCutterCompensation();

}  // namespace kx
