#pragma once
// The picked points: used by the repair tools (model), the mouse picking and the point path; the
// main window's start-up allocates the two buffers (10,000 points) and frees them at shutdown.

#include <cstdint>

namespace kx {

constexpr int kPathPointCapacity = 10000;
extern float* g_pathPoints;           // x, y, z of each point (program coordinates)
extern std::uint8_t* g_pathPenFlags;  // pen flag byte of each point
extern int g_pathPointCount;

// Empties the list and leaves the buffers alone (called by ResetServices).
void ResetPickedPoints();

}  // namespace kx
