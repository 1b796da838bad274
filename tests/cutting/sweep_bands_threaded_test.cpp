// The sweep's lines on worker bands: every result is the same for every band count (heights,
// attribute bytes with their marks, line words, hit flags, contact extent), large sweeps of each
// branch included.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "cutting/cut_workers.h"
#include "sweep_test_support.h"

namespace kx {
namespace {

class SweepBandsThreaded : public test::SweepGridTest {
  protected:
    void TearDown() override {
        StopSweepWorkers();
        g_cutMinCellsPerBand = kMinCellsPerBand;
        SweepGridTest::TearDown();
    }
};

struct Outcome {
    std::vector<float> z;
    std::vector<std::uint8_t> attr;
    std::vector<std::int32_t> lines;
    int cut = 0, hitArbor = 0, hitTaper = 0;
    double minDistance = 0, maxDistance = 0, minHeight = 0, maxHeight = 0;
    bool operator==(const Outcome&) const = default;
};

TEST_F(SweepBandsThreaded, EveryBandCountGivesTheSameResult) {
    // Every kind of line loop: level lines along X, along Y and diagonal (tool 5 with its holder,
    // ARBOR CHECK YES: marks and contact), ball ramps in a row, a column and tilted (tool 9), an
    // XY arc and a ZX ball arc; a rapid with INTERFERENCE (marks of every cut cell).
    auto runAll = [&](int bands) {
        Block(30.0, 0.1);
        g_cutBandCount = bands;
        g_cutMinCellsPerBand = 1;
        StartSweepWorkers();
        g_interferenceMode = 1;
        g_arborCheckMode = ARBOR_CHECK_YES;
        g_cutMoveInputs.moveLineNo = 5;
        Tool(5);
        const double l1[2][3] = {{2.0, 4.0, -7.0}, {27.0, 4.0, -7.0}};
        const double l2[2][3] = {{25.0, 2.0, -7.0}, {25.0, 27.0, -7.0}};
        const double l3[2][3] = {{3.0, 26.0, -7.5}, {20.0, 9.0, -7.5}};
        Line(l1[0], l1[1]);
        Line(l2[0], l2[1]);
        Outcome o;
        o.hitArbor = g_hitArbor;
        Line(l3[0], l3[1], 0);
        o.minDistance = g_contact.minDistance;
        o.maxDistance = g_contact.maxDistance;
        o.minHeight = g_contact.minHeight;
        o.maxHeight = g_contact.maxHeight;
        g_arborCheckMode = ARBOR_CHECK_NO;
        Tool(9);
        g_cutMoveInputs.moveLineNo = 6;
        const double r1[2][3] = {{5.0, 15.0, -0.5}, {25.0, 15.0, -4.0}};
        const double r2[2][3] = {{15.0, 25.0, -0.5}, {15.0, 5.0, -3.0}};
        const double r3[2][3] = {{4.0, 5.0, -1.0}, {26.0, 23.0, -5.0}};
        Line(r1[0], r1[1]);
        Line(r2[0], r2[1]);
        Line(r3[0], r3[1]);
        const double c[3] = {15.0, 15.0, -2.0};
        Arc(c, 8.0, 0.2, 1.7 * std::numbers::pi, 0, 1, 2);
        Sweep();
        const double cz[3] = {15.0, 15.0, -9.0};
        Arc(cz, 6.0, 0.5 * std::numbers::pi, -0.4 * std::numbers::pi, 2, 0, 1);
        EXPECT_EQ(Sweep(), 0);
        o.cut = g_cutHappened;
        o.hitTaper = g_hitTaper;
        o.z.assign(g_workZ, g_workZ + g_gridCells);
        o.attr.assign(g_cellAttr, g_cellAttr + g_gridCells);
        o.lines.assign(g_cellLine, g_cellLine + g_gridCells);
        StopSweepWorkers();
        return o;
    };
    const Outcome one = runAll(1);
    EXPECT_EQ(one.hitArbor, 1);
    for (int bands : {2, 3, 5}) EXPECT_TRUE(runAll(bands) == one) << bands << " bands";
}

// The ramps and helices of the other tools: flat, bull nose and the oval along tilted lines, a
// plunge, and helices of the flat and the ball; the same bytes for threadnc 0, 1, 2, 4 and 8.
TEST_F(SweepBandsThreaded, RampsAndHelicesGiveTheSameBytesForEveryThreadCount) {
    auto runAll = [&](int bands) {
        Block(30.0, 0.1);
        g_cutBandCount = bands;
        g_cutMinCellsPerBand = 1;
        StartSweepWorkers();
        g_cutMoveInputs.moveLineNo = 7;
        const double r1[2][3] = {{4.0, 5.0, -0.5}, {26.0, 23.0, -3.0}};
        const double r2[2][3] = {{25.0, 4.0, -3.0}, {6.0, 20.0, -0.2}};
        const double r3[2][3] = {{5.0, 12.0, -0.1}, {25.0, 12.0, -2.5}};
        const double r4[2][3] = {{15.0, 15.0, 0.5}, {15.0, 15.0, -4.0}};
        Tool(2);
        Line(r1[0], r1[1]);
        Tool(3);
        Line(r2[0], r2[1]);
        Tool(4);
        Line(r3[0], r3[1]);
        Tool(2);
        Line(r4[0], r4[1]);
        const double c[3] = {15.0, 15.0, 0.0};
        Arc(c, 8.0, 0.2, 1.7 * std::numbers::pi, 0, 1, 2);
        g_sweepMove.startM[2] = -0.5;
        g_sweepMove.endM[2] = -3.5;
        EXPECT_EQ(Sweep(), 0);
        Tool(9);
        Arc(c, 5.0, 1.0, -1.2 * std::numbers::pi, 0, 1, 2);
        g_sweepMove.startM[2] = -4.5;
        g_sweepMove.endM[2] = -1.0;
        EXPECT_EQ(Sweep(), 0);
        // The bull nose's helix, whose torus takes the roots of its own polynomial per cell.
        Tool(3);
        Arc(c, 11.0, 2.5, 1.3 * std::numbers::pi, 0, 1, 2);
        g_sweepMove.startM[2] = -0.8;
        g_sweepMove.endM[2] = -2.6;
        EXPECT_EQ(Sweep(), 0);
        Outcome o;
        o.cut = g_cutHappened;
        o.z.assign(g_workZ, g_workZ + g_gridCells);
        o.attr.assign(g_cellAttr, g_cellAttr + g_gridCells);
        o.lines.assign(g_cellLine, g_cellLine + g_gridCells);
        StopSweepWorkers();
        return o;
    };
    const Outcome none = runAll(0);
    EXPECT_EQ(none.cut, 1);
    for (int bands : {1, 2, 4, 8}) EXPECT_TRUE(runAll(bands) == none) << "threadnc " << bands;
}

}  // namespace
}  // namespace kx
