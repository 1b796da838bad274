#pragma once
// The press imprint of a freshly loaded workpiece: the model turned over about X or Y and its
// heights inverted, so that pressing the loaded part into a block leaves this shape. The reverse
// load runs it once, right after the file was read and before its undo snapshot.

namespace kx {

// The direction (g_reverseDirection: 1 turn about Y, columns mirrored; 2 about X, rows mirrored)
// and the three keep options (g_keepPenki bit 0, g_keepPenColour bits 1-3, g_keepCutDirection
// bits 4-7) are set by the reverse dialog or the command line (model/services.h).

// The attribute bits kept by the three options.
unsigned char FlipPressAttributeMask(int keepPenki, int keepPenColour, int keepCutDirection);

// Turns the current grid over in place by direction (1 or 2) and inverts its heights about
// 10.0 + floor + the highest cell: the highest cell lands 10.0 above the floor. Attributes keep
// only the groups the options ask for, line words become 0, and the model's top Z rises to the
// highest new height when that is above it (it never falls). The other buffer of the undo pair
// serves as scratch when it exists. Returns 1; 0 without any change for another direction, no
// grid, or no memory for the scratch grid.
int FlipPressWork(int direction);

}  // namespace kx
