/*
 * Mirrors the height grid along one axis and turns each height z into base - z. The result is
 * built in a second pair of buffers and then copied over the live arrays, since mirroring in place
 * would overwrite cells not yet read. All checks and allocations come before the first write, so
 * an answer of 0 leaves the grid as it was.
 */
#include "app/flip_press.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "model/command_line_request.h"
#include "model/work_grid.h"

namespace kx {

// Keeping the first and third group but not the pen colour gives 0x01 | 0xF0 = 0xF1.
unsigned char FlipPressAttributeMask(int keepPenki, int keepPenColour, int keepCutDirection) {
    return static_cast<unsigned char>((keepPenki ? 0x01 : 0) | (keepPenColour ? 0x0E : 0) |
                                      (keepCutDirection ? 0xF0 : 0));
}

int FlipPressWork(int direction) {
    WorkGrid& grid = g_workGrid;
    if (direction != 1 && direction != 2) return 0;
    if (!grid.storageReady || grid.z == nullptr || grid.attr == nullptr || grid.nx < 1 || grid.ny < 1)
        return 0;
    // Multiplied in 64 bits so that two large 32-bit dimensions cannot overflow before the
    // comparison.
    const std::int64_t cells = static_cast<std::int64_t>(grid.nx) * grid.ny;
    if (cells != grid.cells || WorkBufferCells() < cells) return 0;
    const std::size_t n = static_cast<std::size_t>(cells);

    // The spare buffers of the undo pair when they exist (the caller snapshots afterwards),
    // else a grid of our own: no source cell is overwritten before it is read.
    float* zOut = grid.z == grid.zBuffer ? grid.zUndo : grid.zBuffer;
    CellAttribute* aOut = grid.attr == grid.attrBuffer ? grid.attrUndo : grid.attrBuffer;
    std::vector<float> zScratch;
    std::vector<CellAttribute> aScratch;
    // If either spare buffer is missing, both outputs go to scratch vectors.
    if (zOut == nullptr || zOut == grid.z || aOut == nullptr || aOut == grid.attr) {
        try {
            zScratch.resize(n);
            aScratch.resize(n);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        zOut = zScratch.data();
        aOut = aScratch.data();
    }

    float highest = -999999.0f;
    for (std::size_t s = 0; s < n; ++s) highest = std::max(highest, grid.z[s]);
    // With a floor of 5 and a highest cell of 50 the base is 65: the cell at 50 becomes 15 and one
    // at 20 becomes 45.
    const float base = static_cast<float>(10.0 + grid.floorZ + static_cast<double>(highest));
    const CellAttribute mask = FlipPressAttributeMask(g_keepPenki, g_keepPenColour, g_keepCutDirection);

    const std::int32_t nx = grid.nx, ny = grid.ny;
    float newTop = -999999.0f;
    for (std::int32_t j = 0; j < ny; ++j) {
        for (std::int32_t i = 0; i < nx; ++i) {
            const std::size_t s = static_cast<std::size_t>(j) * nx + i;
            // Direction 1 with nx = 4 sends column 0 to column 3 of the same row; direction 2 with
            // ny = 3 sends row 0 to row 2.
            const std::size_t t = direction == 1 ? static_cast<std::size_t>(j) * nx + (nx - 1 - i)
                                                 : static_cast<std::size_t>(ny - 1 - j) * nx + i;
            const float z = base - grid.z[s];
            zOut[t] = z;
            aOut[t] = static_cast<CellAttribute>(grid.attr[s] & mask);
            newTop = std::max(newTop, z);
        }
    }
    std::memcpy(grid.z, zOut, n * sizeof(float));
    // The count is in bytes, so this relies on CellAttribute being one byte wide.
    std::memcpy(grid.attr, aOut, n);
    if (grid.line != nullptr) std::fill(grid.line, grid.line + n, 0);
    grid.modelMax[2] = std::max(grid.modelMax[2], static_cast<double>(newTop));
    return 1;
}

}  // namespace kx
