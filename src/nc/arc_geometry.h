#pragma once
// The arc of the current move: centre, start and end unit vectors, radii, swept angle, length,
// plane normal and helical rise, from R or from the centre words, in the active plane.

namespace kx {

// At the end of a block whose motion mode is 2 or 3. Raises NC error 1 when the start and end
// radius differ by R-TOLERANCE or more (the arc is still completed).
void ComputeBlockArc();
// For a reader record: the centre is the record's; direction is the record's code.
void ComputeRecordArc(int direction);
// For an arc entry of a move sequence: vectors, radii, angle and length from start, target and
// centre on the plane's first two axes (no radius check).
void ComputeSequenceArc(int direction);

}  // namespace kx
