#pragma once
// Calls of the next-move generator and the pre-scan into the parts that are still to come:
// cutter radius compensation and its look-ahead, canned cycles, the rapid-traverse models, NURBS
// moves. Until they exist each passes the move through unchanged, as described per call.

#include <string_view>

namespace kx {

// Compensation look-ahead (PRE READ): for now the plain generator.
void NextMoveLookAhead();
// Cutter radius compensation start-up on the block that switched it on: returns 1 when it has
// handed out a move itself. For now 0: the block's own move is handed out uncompensated.
int StartCutterCompensation();
// Whether the compensation generator exists to run states 1 and 2 (for now no: the state is
// kept for the modal record, the moves pass through).
bool CutterCompensationAvailable();
// Rapid path model: splits a rapid move into g_rapidPieces; returns the count. For now 0 (the
// rapid move is one straight move).
int PlanRapidPath();
void NextAsyncRapidPiece(int count, int index, double target[3]);
// Canned cycle expansion into g_cycleSeq. For now one entry: the block's own move.
void ExpandCannedCycle();
// NURBS reader (G6.2, G132): reads the curve blocks. For now nothing is read; the move has no
// extent.
void ReadNurbsBlocks(int* column, std::string_view line, char knotLetter);
double NurbsTotalLength();
void AddNurbsMoveToScan();
void FreeNurbsBuffers();

}  // namespace kx
