#pragma once
// Resets of the block interpreter, the next-move generator and the pre-scan.

namespace kx {

// What a run or pre-scan starts without: the warnings and the last length offset.
void ResetInterpreterRun();
// Everything these parts keep (part of ResetNcSubsystem).
void ResetInterpreterParts();

}  // namespace kx
