#pragma once
// NURBS moves (G6.2 with knot letter K, G132 with Q): the curve blocks, their length and the
// curve's part in the pre-scan. Not built yet: a NURBS move is taken as a move of motion mode
// MOVE_NURBS without a curve, which the run executes without moving the tool.

#include <string_view>

namespace kx {

// Reads the curve from the block at *column and the blocks after it. Reads nothing: the rest of
// the block is passed over, and the blocks after it are interpreted as ordinary blocks.
void ReadNurbsBlocks(int* column, std::string_view line, char knotLetter);
// The length of the current curve. 0: the pre-scan gives a NURBS move no length or time.
double NurbsTotalLength();
// Rotates and mirrors the current curve's control points for the pre-scan's ranges. Nothing to
// do without a curve.
void AddNurbsMoveToScan();
// Frees the curve buffers at the end of a run or pre-scan. Nothing is held.
void FreeNurbsBuffers();

}  // namespace kx
