#pragma once
// A copy of the whole workpiece taken before a load replaces it, so that a load that fails after
// it began to fill the grid (a damaged file, a file that changed under the reader, no memory for
// the new size) gives the old model back instead of leaving none.

namespace kx {

// Copies the current grid, its spare undo set and the values that describe them. Returns 1, or 0
// when there is no memory for the copy (the load then goes on without a way back).
int TakeWorkBackup();
// Puts the copied model back (storage, cells, undo set, pitch, extents, kind, tool footprint).
// Returns 1, or 0 when its storage cannot be allocated again (no model is left then). With no
// model at the time of the copy it frees the storage and leaves no model.
int RestoreWorkBackup();
// Forgets the copy.
void DropWorkBackup();
bool HasWorkBackup();

}  // namespace kx
