#pragma once
// A small work grid and hand-made tool profiles for the cutting tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "cutting/band_kernel.h"
#include "cutting/cut_grid.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "cutting/cut_workers.h"
#include "cutting/tool_profile.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace kx::test {

// The grid the helpers below cut: the program's own work grid after DefineWorkBlock, a TestGrid's
// while it is attached.
inline const WorkGrid*& TestCutGrid() {
    static const WorkGrid* grid = &g_workGrid;
    return grid;
}

// A block workpiece from (0, 0, bottom) to (sizeX, sizeY, 0) on the program's own work grid at the
// pitch, heights at the top, attributes and line words cleared, for the cutting engine.
inline void DefineWorkBlock(double sizeX, double sizeY, double bottom, double pitch) {
    g_workBoxMin[0] = g_workBoxMin[1] = 0.0;
    g_workBoxMin[2] = bottom;
    g_workBoxMax[0] = sizeX;
    g_workBoxMax[1] = sizeY;
    g_workBoxMax[2] = 0.0;
    g_pitch = pitch;
    ASSERT_EQ(SizeGridFromBox(), 1);
    ASSERT_EQ(AllocWorkStorage(1), 1);
    g_storageReady = 1;
    g_modelKind = MODEL_NONE;
    ResetWorkModel();
    ClearCellAttributes();
    ClearCellLineNumbers();
    TestCutGrid() = &g_workGrid;
}

// nx x ny cells at one height, owned by the test, as a work grid of its own.
struct TestGrid {
    int nx = 0;
    int ny = 0;
    double pitch = 1.0;
    std::vector<float> z;
    std::vector<std::uint8_t> attr;
    std::vector<std::int32_t> line;
    WorkGrid grid;  // borrows the cells above

    TestGrid(int nx_, int ny_, double pitch_, float top) : nx(nx_), ny(ny_), pitch(pitch_) {
        const std::size_t cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
        z.assign(cells, top);
        attr.assign(cells, 0);
        line.assign(cells, 0);
        Attach();
    }
    TestGrid(const TestGrid&) = delete;
    TestGrid& operator=(const TestGrid&) = delete;
    ~TestGrid() {
        if (TestCutGrid() == &grid) TestCutGrid() = &g_workGrid;
    }
    // Makes this grid the one the helpers cut.
    void Attach() {
        grid = WorkGrid{};
        grid.nx = nx;
        grid.ny = ny;
        grid.lastCol = nx - 1;
        grid.lastRow = ny - 1;
        grid.cells = nx * ny;
        grid.pitch = pitch;
        grid.cellArea = pitch * pitch;
        grid.z = z.data();
        grid.attr = attr.data();
        grid.line = line.data();
        TestCutGrid() = &grid;
    }
    float Z(int col, int row) const { return z[static_cast<std::size_t>(col + row * nx)]; }
    std::uint8_t A(int col, int row) const { return attr[static_cast<std::size_t>(col + row * nx)]; }
};

// Flat end mill of diameter d.
inline ToolProfile FlatProfile(double d) {
    ToolProfile p;
    const double R = d / 2;
    p.kind = 2;
    p.bottomForm = BOTTOM_FLAT;
    p.bottomRadiusSq = R * R;
    p.cornerForm = CORNER_TORUS;
    p.cornerCentreRadius = R;
    p.cornerOuterRadiusSq = R * R;
    p.flankOffset = 0.0;
    p.cuttingRadius = R;
    p.cuttingRadiusSq = R * R;
    p.neckRadius = R;
    p.neckRadiusSq = R * R;
    p.holderRadius = R;
    p.holderRadiusSq = R * R;
    p.halfDiameter = R;
    p.cuttingLength = 20.0;
    return p;
}

// Ball end mill of diameter d.
inline ToolProfile BallProfile(double d) {
    ToolProfile p;
    const double R = d / 2;
    p.kind = 1;
    p.bottomForm = BOTTOM_CONE;  // slope 0 but radius 0: never used
    p.bottomRadiusSq = 0.0;
    p.cornerForm = CORNER_BALL;
    p.cornerRadius = R;
    p.cornerRadiusSq = R * R;
    p.cornerCentreRadius = 0.0;
    p.cornerCentreHeight = R;
    p.cornerOuterRadiusSq = R * R;
    p.flankOffset = R;
    p.cuttingRadius = R;
    p.cuttingRadiusSq = R * R;
    p.neckRadius = R;
    p.neckRadiusSq = R * R;
    p.holderRadius = R;
    p.holderRadiusSq = R * R;
    p.halfDiameter = R;
    p.cuttingLength = 20.0;
    return p;
}

// Bull nose of diameter d and corner radius rc.
inline ToolProfile BullProfile(double d, double rc) {
    ToolProfile p;
    const double R = d / 2;
    p.kind = 3;
    p.bottomForm = BOTTOM_FLAT;
    p.bottomRadiusSq = (R - rc) * (R - rc);
    p.cornerForm = CORNER_TORUS;
    p.cornerRadius = rc;
    p.cornerRadiusSq = rc * rc;
    p.cornerCentreRadius = R - rc;
    p.cornerCentreHeight = rc;
    p.cornerOuterRadiusSq = R * R;
    p.flankOffset = rc;
    p.cuttingRadius = R;
    p.cuttingRadiusSq = R * R;
    p.neckRadius = R;
    p.neckRadiusSq = R * R;
    p.holderRadius = R;
    p.holderRadiusSq = R * R;
    p.halfDiameter = R;
    p.cuttingLength = 20.0;
    return p;
}

// Adds a plain holder (ARBOR) of one stage: face at stickOut above the tip, radius holderR.
inline void AddHolder(ToolProfile& p, double stickOut, double holderR, double length) {
    p.holderPresent = 1;
    p.arborKind = PROFILE_ARBOR;
    p.stageCount = 1;
    p.stickOut = stickOut;
    p.stageRadius[0] = p.neckRadius;
    p.stageRadiusSq[0] = p.neckRadiusSq;
    p.stageHeight[0] = stickOut;
    p.stageRadius[1] = holderR;
    p.stageRadiusSq[1] = holderR * holderR;
    p.stageHeight[1] = stickOut + length;
    p.holderRadius = holderR;
    p.holderRadiusSq = holderR * holderR;
}

// A context for a plain cut with the profile (no checks, no load, no display); the tests change
// its fields and call FinishBandContext again where a derived value depends on them.
inline CutBandContext PlainSetup(const ToolProfile& p) {
    CutBandContext k;
    k.profile = p;
    k.noDisplay = 1;
    k.penCode = 0x04;
    k.plunge = 1;
    k.taperOpen = (g_needs.taperLength >= 0.0) ? 1 : 0;
    k.stickOut0 = g_needs.stickOut;
    k.underNeck0 = g_needs.underNeckLength;
    k.slope0 = g_needs.requiredSlope;
    FinishBandContext(k);
    return k;
}

// One position through the footprint, results reset first as CutAtToolPosition does.
inline int CutOnce(CutBandContext& k, double x, double y, double z, double J, int bands = 0,
                   int halfCode = HALF_NONE, double dx = 0, double dy = 0, double pitch = -1,
                   int exhaustive = 0) {
    ResetPositionResults();
    const double tip[3] = {x, y, z};
    const WorkGrid& grid = *TestCutGrid();
    const double p = (pitch > 0) ? pitch : std::sqrt(grid.cellArea);
    return CutFootprint(grid, k, tip, J, halfCode, dx, dy, p, RUN_RESULT, exhaustive, g_cutPos.heightLimit, bands);
}

}  // namespace kx::test
