#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cut_test_support.h"
#include "definitions/define_settings.h"
#include "model/services.h"
#include "platform/worker_pool.h"

namespace kx {
namespace {

using test::AddHolder;
using test::BallProfile;
using test::TestGrid;

// What a position leaves for the run loop, compared bit for bit.
struct PositionRecord {
    int cut, contact, hitArbor, hitLength, direction, paint, watched;
    double volume, moment, minD, minH, maxD, maxH;
    double stickOut, flute, lu, lt, slope;
    int dirtyMaxX, dirtyMaxY, dirtyMinX, dirtyMinY;
    bool operator==(const PositionRecord& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

struct RunResult {
    std::vector<float> z;
    std::vector<std::uint8_t> attr;
    std::vector<std::int32_t> line;
    std::vector<std::int16_t> screen;
    std::vector<PositionRecord> positions;
};

// A pocket: a zig-zag of +X and -X rows (half footprints), diagonal links, and a ramp down in
// Z, with a ball that has a holder reaching into the material, checks on, load summed and the
// display re-projecting cells.
RunResult RunPocket(int bandCount) {
    ResetServices();
    ResetCuttingEngine();
    g_paintState = PAINT_NONE;
    g_cutBandCount = bandCount;
    g_cutMinCellsPerBand = 1;  // split every position, however small
    StartCutWorkers();

    const int n = 80;
    const double pitch = 0.25;
    TestGrid g(n, n, pitch, 0.0f);
    std::vector<std::int16_t> screen(static_cast<std::size_t>(2 * n * n), 0);
    g.grid.latticePoints = screen.data();

    ToolProfile p = BallProfile(3);
    AddHolder(p, 2.0, 3.0, 10.0);
    CutBandContext base;
    base.profile = p;
    base.arborCheck = ARBOR_CHECK_YES;
    base.heightCheck = TOOL_CHECK_ALARM;
    base.loadOn = 1;
    base.torque = 1;
    base.keepLines = 1;
    base.penCode = 0x06;
    base.latticeStep = 4;
    base.screenPlane = n * n;
    base.projection.mode = 3;
    base.projection.ca = std::cos(0.6);
    base.projection.sa = std::sin(0.6);
    base.projection.ce = std::cos(0.8);
    base.projection.se = std::sin(0.8);
    base.projection.scale = 12.0;
    base.projection.ox = 300.5;
    base.projection.oy = 200.5;
    base.projection.eye = 300.0;
    base.watchedCell = 40 + 40 * n;

    RunResult out;
    double prev[3] = {2.0, 2.0, 0.5};
    int line = 1;
    auto cutTo = [&](double x, double y, double z, int half) {
        CutBandContext ctx = base;
        ctx.moveX = x - prev[0];
        ctx.moveY = y - prev[1];
        ctx.plunge = (x == prev[0] && y == prev[1]) ? 1 : 0;
        ctx.lineValue = line;
        ctx.taperOpen = 1;
        ctx.stickOut0 = g_needs.stickOut;
        FinishBandContext(ctx);
        ResetPositionResults();
        g_dirtyRect = DirtyRect{};
        g_watchedCellCut = 0;
        const double tip[3] = {x, y, z};
        CutFootprint(g.grid, ctx, tip, 3.0, half, x - prev[0], y - prev[1], pitch, RUN_REAL, 0,
                     static_cast<float>(z + 1.0), bandCount);
        PositionRecord r;
        std::memset(&r, 0, sizeof(r));
        r.cut = g_cutHappened;
        r.contact = g_contactState;
        r.hitArbor = g_hitArbor;
        r.hitLength = g_hitLength;
        r.direction = g_positionDirection;
        r.paint = g_paintState;
        r.watched = g_watchedCellCut;
        r.volume = g_cutVolume;
        r.moment = g_cutMoment;
        r.minD = g_contact.minDistance;
        r.minH = g_contact.minHeight;
        r.maxD = g_contact.maxDistance;
        r.maxH = g_contact.maxHeight;
        r.stickOut = g_needs.stickOut;
        r.flute = g_needs.fluteLength;
        r.lu = g_needs.underNeckLength;
        r.lt = g_needs.taperLength;
        r.slope = g_needs.requiredSlope;
        r.dirtyMaxX = g_dirtyRect.maxX;
        r.dirtyMaxY = g_dirtyRect.maxY;
        r.dirtyMinX = g_dirtyRect.minX;
        r.dirtyMinY = g_dirtyRect.minY;
        out.positions.push_back(r);
        prev[0] = x;
        prev[1] = y;
        prev[2] = z;
    };
    for (int level = 0; level < 3; ++level) {
        const double z = -0.8 - 0.9 * level;
        // Ramp in diagonally.
        for (int k = 0; k < 20; ++k) cutTo(2.0 + 0.1 * k, 2.0 + 0.1 * k, -0.1 - (z + 0.1) * -k / 20.0, HALF_NONE);
        for (int row = 0; row < 12; ++row) {
            const double y = 4.0 + 1.1 * row;
            const bool forward = (row % 2) == 0;
            for (int k = 0; k <= 60; ++k) {
                const double x = forward ? 4.0 + 0.25 * k : 19.0 - 0.25 * k;
                cutTo(x, y, z, forward ? HALF_PLUS_X : HALF_MINUS_X);
            }
            ++line;
            // Step over along +Y.
            for (int k = 1; k <= 4; ++k) cutTo(prev[0], y + 0.275 * k, z, HALF_PLUS_Y);
        }
        // A plunge.
        cutTo(10.0, 10.0, z - 0.5, HALF_NONE);
    }
    StopCutWorkers();
    out.z = g.z;
    out.attr = g.attr;
    out.line = g.line;
    out.screen = screen;
    return out;
}

TEST(CutBandsThreaded, ResultsDoNotDependOnTheBandCount) {
    const RunResult ref = RunPocket(0);
    ASSERT_GT(ref.positions.size(), 2000u);
    int cutPositions = 0;
    int arborHits = 0;
    for (const PositionRecord& r : ref.positions) {
        cutPositions += r.cut;
        arborHits += r.hitArbor;
    }
    EXPECT_GT(cutPositions, 2000);
    EXPECT_GT(arborHits, 0);  // the holder took part
    for (int bands : {1, 2, 3, 4, 8, 15}) {
        SCOPED_TRACE(bands);
        const RunResult r = RunPocket(bands);
        EXPECT_TRUE(r.z == ref.z);
        EXPECT_TRUE(r.attr == ref.attr);
        EXPECT_TRUE(r.line == ref.line);
        EXPECT_TRUE(r.screen == ref.screen);
        ASSERT_EQ(r.positions.size(), ref.positions.size());
        for (std::size_t i = 0; i < r.positions.size(); ++i) {
            ASSERT_TRUE(r.positions[i] == ref.positions[i]) << "position " << i;
        }
    }
}

TEST(CutBandsThreaded, MissingThreadsLeaveTheirBandsToTheCaller) {
    platform::WorkerPool::SetCreateLimitForTest(1);
    const RunResult few = RunPocket(4);
    platform::WorkerPool::SetCreateLimitForTest(-1);
    const RunResult ref = RunPocket(0);
    EXPECT_TRUE(few.z == ref.z);
    EXPECT_TRUE(few.attr == ref.attr);
    ASSERT_EQ(few.positions.size(), ref.positions.size());
    for (std::size_t i = 0; i < few.positions.size(); ++i) ASSERT_TRUE(few.positions[i] == ref.positions[i]);
}

// A position whose band runs out of memory, on a worker or on the calling thread, or that finds
// no room for its buffers, says so instead of ending the process; the other bands' rows are cut,
// and the next position cuts on the same workers as before.
TEST(CutBandsThreaded, MemoryOverIsReportedByThePosition) {
    struct Case {
        int band;
        int positionBuffers;
        int keptFirst, keptLast;  // rows left at the top (the failing band's)
    };
    // The footprint rows 16..24 in four bands: 16..18, 19..20, 21..22 and 23..24.
    const Case cases[] = {
        {1, 0, 19, 20},  // a worker's band
        {3, 0, 23, 24},  // the band of the calling thread
        {-1, 1, 16, 24}, // no room for the position: nothing is cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        ResetServices();
        ResetCuttingEngine();
        g_cutBandCount = 4;
        ASSERT_EQ(StartCutWorkers(), 3);
        g_cutMinCellsPerBand = 1;
        TestGrid g(41, 41, 0.5, 0.0f);
        CutBandContext ctx = test::PlainSetup(test::FlatProfile(4));
        ctx.loadOn = 1;  // the rows' volumes are among the buffers of the position
        FinishBandContext(ctx);
        g_cutAllocFailureForTest.band = c.band;
        g_cutAllocFailureForTest.positionBuffers = c.positionBuffers;
        test::CutOnce(ctx, 10.0, 10.0, -1.0, 2.0, 4);
        EXPECT_EQ(g_cutMemoryOver, 1);
        EXPECT_EQ(g_cutVolume, 0.0);  // a position not cut whole has no load
        // The disc of radius 2 (4 cells): cut 1 deep, but for the rows of the failing band.
        double depths = 0.0;  // cells times depth of the next, deeper position
        for (int row = 16; row <= 24; ++row) {
            const bool kept = row >= c.keptFirst && row <= c.keptLast;
            for (int col = 16; col <= 24; ++col) {
                const int i = col - 20, j = row - 20;
                const bool disc = i * i + j * j <= 16;
                ASSERT_EQ(g.Z(col, row), (disc && !kept) ? -1.0f : 0.0f) << col << "," << row;
                if (disc) depths += kept ? 2.0 : 1.0;
            }
        }
        g_cutAllocFailureForTest = CutAllocFailureForTest{};
        test::CutOnce(ctx, 10.0, 10.0, -2.0, 2.0, 4);
        EXPECT_EQ(g_cutMemoryOver, 0);
        EXPECT_EQ(CutWorkerThreads(), 3);
        EXPECT_EQ(g.Z(20, c.keptFirst), -2.0f);
        EXPECT_EQ(g.Z(20, c.keptLast), -2.0f);
        EXPECT_DOUBLE_EQ(g_cutVolume, depths * 0.25);
        StopCutWorkers();
    }
    // Without room for the jobs no worker starts, and the bands are cut on the calling thread.
    ResetCuttingEngine();
    g_cutBandCount = 4;
    g_cutAllocFailureForTest.workerJobs = 1;
    EXPECT_EQ(StartCutWorkers(), 0);
    EXPECT_EQ(CutWorkerThreads(), 0);
    g_cutAllocFailureForTest.workerJobs = 0;
    g_cutMinCellsPerBand = 1;
    TestGrid g(41, 41, 0.5, 0.0f);
    CutBandContext ctx = test::PlainSetup(test::FlatProfile(4));
    test::CutOnce(ctx, 10.0, 10.0, -1.0, 2.0, 4);
    EXPECT_EQ(g_cutMemoryOver, 0);
    EXPECT_EQ(g.Z(20, 16), -1.0f);
    EXPECT_EQ(g.Z(20, 24), -1.0f);
    ResetCuttingEngine();
    g_cutBandCount = 0;
}

TEST(CutBandsThreaded, WorkersStartedAndStoppedWithoutCutting) {
    ResetCuttingEngine();
    g_cutBandCount = 5;
    EXPECT_EQ(StartCutWorkers(), 4);
    EXPECT_EQ(CutWorkerThreads(), 4);
    StopCutWorkers();
    EXPECT_EQ(CutWorkerThreads(), 0);
    g_cutBandCount = -3;  // a negative band count: no workers, one band on the caller
    EXPECT_EQ(StartCutWorkers(), 0);
    ResetCuttingEngine();
    g_cutBandCount = 0;
}

}  // namespace
}  // namespace kx
