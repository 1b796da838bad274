#pragma once
// Cutter radius compensation with the controller's look-ahead (PRE READ): the same compensated
// path as the plain variant, but the lines read ahead are kept in a queue so that the line shown
// in the editor and the line the run's stop tests look at follow the move being executed, not the
// line being read. Corner moves go through two small lists (staged, then active), and each held
// tool-axis move keeps its own line number.

#include <array>

#include "nc/move_queues.h"

namespace kx {

constexpr int COMP_MOVE_LIST_MAX = 3;

// The entries of g_stagedMoves and g_activeMoves (counts and read indexes live in move_queues.h;
// an active read index of -1 means the list has just run out and the element stored before it
// is handed out next).
struct CompMoveEntry {
    int mode = 1;
    double point[3] = {0, 0, 0};
    double feed = 0.0;  // the modal feed when the corner was settled
};
extern std::array<CompMoveEntry, COMP_MOVE_LIST_MAX> g_stagedMoveEntries;
extern std::array<CompMoveEntry, COMP_MOVE_LIST_MAX> g_activeMoveEntries;
extern double g_compListCentre[3];  // the centre of a G39 corner arc in the lists

// The first point of a multi-point outside corner, handed out on its own before the active list.
struct CornerEntryMove {
    int pending = 0;
    int mode = 1;
    double point[3] = {0, 0, 0};
    double feed = 0.0;
};
extern CornerEntryMove g_cornerEntry;

extern int g_axisQueueReady;      // held tool-axis moves may be handed out
extern int g_restoreBeforeBlock;  // the programmed element is restored before the next block

// The next move under PRE READ (the whole call of NextMove).
void NextMoveLookAhead();
// Appends the line just read and the main program's line number to the look-ahead line queue.
// False with an NC error when the queue is full.
bool PushLookAheadLine();
// The staged corner moves become the active ones.
void PromoteStagedMoves();
// Hands out the next active corner move.
void PopActiveMove();

// With PRE READ: whether the run makes no stop test at this block (the look-ahead still holds
// the line), and whether the move just produced is held back (the block's motion is still held
// by the look-ahead). Both 0 with compensation off. The pre-scan skips a deferred move.
int IsStopDeferred();
int IsMoveDeferred();

void ResetCompensationLookAhead();

}  // namespace kx
