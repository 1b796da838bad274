#pragma once
// The block interpreter: one NC block (a text line or a reader plug-in record) becomes the
// programmed target of the current move (g_move) and changes of the modal state. It does not cut,
// draw or wait; the next-move generator calls it. Errors go to g_ncError.

#include <string_view>

#include "model/nc_services.h"

namespace kx {

// The signed length offset of the last G43/G44/H word that switched one on; 0 after the pre-scan
// has measured the cancelling block of G49MODE KEEP.
extern double g_lastLengthOffset;
// Set by the next-move generator: this call produced nothing to execute.
extern int g_skipMove;

// Interprets one text block (ending in a line feed).
void InterpretBlock(std::string_view line);
// Takes one reader plug-in record as the block.
void InterpretReaderRecord(const PluginPathRecord& record);
// Reads and interprets lines until one moves (its target differs from the previous point in any
// axis, or its motion mode is above 1). Returns 1 on such a block, 0 when no line is left.
int ReadNextMovingBlock();
// The coordinate scaled about the scaling centre, when scaling takes effect on the axis.
void ScaleCoordinate(int axis, double* value);

// Resets what this file keeps.
void ResetBlockInterpreter();

}  // namespace kx
