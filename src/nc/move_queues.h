#pragma once
// The lists the next-move generator drains before it reads the next block: the pieces of a rapid
// move, the tool-axis moves held back by compensation, the move sequence of a canned cycle or a
// compensation corner, and the two corner lists of the look-ahead variant. Each is a fixed array
// with a count and a read index; an empty list has both at 0, and a read index above 0 means the
// list is being handed out. The line source and the reset look only at the counts; the entries
// belong to the generators that fill them.

namespace kx {

struct MoveListState {
    int count = 0;
    int readIndex = 0;
};

extern MoveListState g_rapidPieces;
extern MoveListState g_axisMoveQueue;
extern MoveListState g_cycleSeq;
extern MoveListState g_stagedMoves;
extern MoveListState g_activeMoves;

}  // namespace kx
