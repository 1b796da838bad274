#pragma once
// What the thinning dialog shows before the grid is thinned.

#include <cstdint>

namespace kx {

struct ThinEstimate {
    std::int64_t nx = 0;        // grid points left along X
    std::int64_t ny = 0;        // and along Y
    std::int64_t dmfBytes = 0;  // "DMF Size =" at the DMF save level
    std::int64_t dmeBytes = 0;  // "DME Size >"
};

// Keeping every count-th point of the current grid (a count below 2 keeps every one); an edge of
// 1 adds the last column or row when the count does not reach it.
ThinEstimate EstimateThinnedSizes(int count, int xEdge, int yEdge);

}  // namespace kx
