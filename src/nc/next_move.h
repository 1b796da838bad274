#pragma once
// The next-move generator and the move finalisation. NextMove leaves exactly one move in g_move
// (or a state that says there is nothing to execute); FinaliseMove turns its programmed end into
// the machine-side move: length offset, G68 rotation (two levels) and the G51.1 mirror.

#include <array>

#include "nc/move_queues.h"

namespace kx {

constexpr int RAPID_PIECES_MAX = 10;
constexpr int AXIS_QUEUE_MAX = 10;
constexpr int CYCLE_SEQ_MAX = 1000;

struct SequenceEntry {
    int mode = 0;
    double point[3] = {0, 0, 0};
};
struct AxisQueueEntry {
    int mode = 0;
    double value = 0.0;  // coordinate on the plane's normal axis
    int lineNo = 0;      // main program line of its block (the look-ahead hands it out by it)
};

// The entries of the lists of move_queues.h (counts and read indexes live there).
extern std::array<std::array<double, 3>, RAPID_PIECES_MAX> g_rapidPiecePoints;
extern std::array<AxisQueueEntry, AXIS_QUEUE_MAX> g_axisMoveEntries;
extern std::array<SequenceEntry, CYCLE_SEQ_MAX> g_cycleSeqEntries;
extern double g_cycleSeqCentre[3];

// Appends one entry to the cycle sequence; false when it is full.
bool AppendCycleSequence(int mode, const double point[3]);

// Leaves the next move in g_move. The caller reads g_ncError, g_startCodeState, g_skipMove and
// g_ncEndState after it (see the run loop).
void NextMove();
// The generator without the look-ahead variant (the look-ahead runs it for its own reads).
void NextMoveDirect();
// Pieces of the generator that the look-ahead variant shares. The per-call clearing of the
// block words and arc values; the list hand-outs; the second phase of a reference return; the
// move of a block read with compensation off (rapid pieces, reference return, canned cycle).
void BeginNextMoveCall();
void HandOutRapidPiece();
void HandOutAxisQueueEntry();
void HandOutSequenceEntry();
void ContinueReferenceReturn();
void HandOutPlainBlock();
// The next entry of a pending sequence, or the second phase of a reference return (true); false
// when neither is due (the move then carries no motion yet).
bool HandOutSequenceOrReferenceReturn();
// The line of the block: the main program's, or the running subprogram level's counter.
int CurrentLineCounter();

// Interprets the line just read (or the reader record); the move takes the current line counter.
void InterpretCurrentLine();
// The line just read is the end code of the built-in reader.
bool AtEndCode();
// The end code in the main program: absolute mode, and the end (pending while a list drains).
void EndProgramAtEndCode();
// A rapid piece, a tool-axis move or a sequence entry is still to be handed out.
bool MoveListsPending();

// Machine start, end and centre of the move that is executed.
void FinaliseMove();

// One rotation level applied to a point (in place). planeRotation: the first level rotates in
// the active plane, so the rotation is about the centre; otherwise about the origin, then shifted
// by the centre (the third axis too).
void RotatePoint(double point[3], const int axes[3], double cosA, double sinA, const double centre[3],
                 bool planeRotation);
void RotateVector(double vector[3], const int axes[3], double cosA, double sinA);

// Empties the entries of the lists.
void ResetNextMove();

}  // namespace kx
