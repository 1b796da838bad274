#pragma once
// Cutter radius compensation (G41, G42, G40) and its look-ahead form (controller option PRE
// READ). The block interpreter keeps the compensation state, side and radius of every block, but
// the path is not offset yet: a run cuts along the programmed path, as if the radius were 0.

namespace kx {

// Whether the compensation generator runs the on and cancel states. It does not yet: G41 and G42
// only set the modal state, and no move or stop is held back for the look-ahead.
bool CutterCompensationAvailable();
// The start-up on the block that switched compensation on: 1 when it has handed out a move of
// its own. Answers 0: the block's move is handed out as programmed.
int StartCutterCompensation();
// The next move under PRE READ. Runs the plain generator: block by block, nothing read ahead.
void NextMoveLookAhead();

}  // namespace kx
