#pragma once
// Move stepping: one real move of a normal run (real machining, skip machining, result) is cut
// as sub-steps of at most the move pitch. Each sub-step places the tool, cuts the workpiece there,
// checks the tool's load limits, records the step for the optimised NC, keeps the step state that
// drives sounds and drawing, draws as the run mode asks and hands interference to its evaluation.

#include "platform/host.h"

namespace kx {

// Results of the steppers.
constexpr int MOVE_DONE = 0;     // the block ends normally
constexpr int MOVE_END_RUN = 1;  // the run ends (abort key, or an interference verdict to end)

// moveLength of the current move: the straight distance of a line, sqrt(arc length^2 + rise^2)
// of an arc, the rise being the travel along the plane normal (the helical rise while a
// coordinate rotation is active).
double MoveLengthOfCurrentMove(bool rotationActive);

// Steps the current G00-G03 move. controlPoint holds the move's machine-side end on entry.
int RunMoveSteps(platform::WindowId window);
// Steps the current NURBS move (the interpreter's curve) span by span.
int RunNurbsSteps(platform::WindowId window);

// The abort key or another run key, counted only while the main window is in front.
bool RunKeyDown(platform::WindowId window, int virtualKey);
// The abort key of a running move or block: the loop sound stops, runAborted is set and an
// aborted command-line run fails the process when asked. Answers whether the run was aborted.
bool CheckAbortKey(platform::WindowId window);
// A close of the main window waits in the queue: the run ends as the abort key ends it.
bool CloseRequested();

// Opens the load-limit point log for a tool whose limit kind logs (11 "limitp.txt", 12
// "limitsp.txt"); nothing for other tools or a tool number outside the tables.
void OpenLimitPointFile(int toolNo);
// The load-limit check of one cutting sub-step (not in optimise runs): overloads of kinds 1 and 2
// set overloadFlag and record the contact; kinds 11 and 12 write a limit-point line.
void CheckLoadLimits(double feed, int motion, int lineNo);

// Copies the current move into the values the cutting engine reads of it.
void PrepareCutMoveInputs();

// The step state after a cut (STEP_INTERFERENCE, STEP_CUTTING, or air), with the loop sounds of
// its changes.
void ClassifyStep(bool rapid, double feed, int spindle);
// Grows the changed screen area over everything the tool can reach at stepPoint.
void GrowDirtyRectAroundTool();
// The interference evaluation of a step: INTERFERENCE_END_RUN when the run must end.
int Evaluate();
// The end of a move: the abort, a last evaluation, the pending interference entry.
int EndOfMove();

}  // namespace kx
