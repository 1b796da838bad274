#pragma once
// The one conversion of the machine file's accelerations, which are written in G. The time
// estimate and the rapid path models both take accelerations through it.

namespace kx {

constexpr double kMmPerSecondSquaredPerG = 9800.0;

// An MTL acceleration (G) in mm/s².
constexpr double MtlAccelerationToMmPerS2(double g) { return g * kMmPerSecondSquaredPerG; }

}  // namespace kx
