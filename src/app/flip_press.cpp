#include "app/flip_press.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "model/command_line_request.h"
#include "model/work_grid.h"

namespace kx {

unsigned char FlipPressAttributeMask(int keepPenki, int keepPenColour, int keepCutDirection) {
    return static_cast<unsigned char>((keepPenki ? 0x01 : 0) | (keepPenColour ? 0x0E : 0) |
                                      (keepCutDirection ? 0xF0 : 0));
}

int FlipPressWork(int direction) {
    if (direction != 1 && direction != 2) return 0;
    if (!g_storageReady || g_workZ == nullptr || g_cellAttr == nullptr || g_gridNx < 1 || g_gridNy < 1)
        return 0;
    const std::int64_t cells = static_cast<std::int64_t>(g_gridNx) * g_gridNy;
    if (cells != g_gridCells || WorkBufferCells() < cells) return 0;
    const std::size_t n = static_cast<std::size_t>(cells);

    // The spare buffers of the undo pair when they exist (the caller snapshots afterwards),
    // else a grid of our own: no source cell is overwritten before it is read.
    float* zOut = g_workZ == g_workZBuffer ? g_workZUndo : g_workZBuffer;
    CellAttribute* aOut = g_cellAttr == g_cellAttrBuffer ? g_cellAttrUndo : g_cellAttrBuffer;
    std::vector<float> zScratch;
    std::vector<CellAttribute> aScratch;
    if (zOut == nullptr || zOut == g_workZ || aOut == nullptr || aOut == g_cellAttr) {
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
    for (std::size_t s = 0; s < n; ++s) highest = std::max(highest, g_workZ[s]);
    const float base = static_cast<float>(10.0 + g_floorZ + static_cast<double>(highest));
    const CellAttribute mask = FlipPressAttributeMask(g_keepPenki, g_keepPenColour, g_keepCutDirection);

    const std::int32_t nx = g_gridNx, ny = g_gridNy;
    float newTop = -999999.0f;
    for (std::int32_t j = 0; j < ny; ++j) {
        for (std::int32_t i = 0; i < nx; ++i) {
            const std::size_t s = static_cast<std::size_t>(j) * nx + i;
            const std::size_t t = direction == 1 ? static_cast<std::size_t>(j) * nx + (nx - 1 - i)
                                                 : static_cast<std::size_t>(ny - 1 - j) * nx + i;
            const float z = base - g_workZ[s];
            zOut[t] = z;
            aOut[t] = static_cast<CellAttribute>(g_cellAttr[s] & mask);
            newTop = std::max(newTop, z);
        }
    }
    std::memcpy(g_workZ, zOut, n * sizeof(float));
    std::memcpy(g_cellAttr, aOut, n);
    if (g_cellLine != nullptr) std::fill(g_cellLine, g_cellLine + n, 0);
    g_modelMax[2] = std::max(g_modelMax[2], static_cast<double>(newTop));
    return 1;
}

}  // namespace kx
