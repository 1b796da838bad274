#pragma once
// The rapid-traverse path models of the machine (G00MODE, G00PATH): how a G00 move is split into
// the pieces the axes really travel. Not built yet: every rapid is one straight move from its
// start to its end, whatever the machine file says.

namespace kx {

// Splits the rapid move in g_move into g_rapidPieces and answers their count. Answers 0: the
// rapid stays one straight move.
int PlanRapidPath();
// The target of piece `index` of `count` under G00MODE ASYNC2. Leaves the target as it is (no
// pieces are made, so it is not called).
void NextAsyncRapidPiece(int count, int index, double target[3]);

}  // namespace kx
