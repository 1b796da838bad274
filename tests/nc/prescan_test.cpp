#include "nc/prescan.h"

#include <cmath>

#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "interp_fixture.h"
#include "nc/modal_state.h"
#include "nc/motion_units.h"
#include "nc/nc_errors.h"
#include "platform/stop_request.h"

namespace kx {
namespace {

class PreScan : public test::InterpTest {
  protected:
    void SetUp() override {
        test::InterpTest::SetUp();
        ResetMachineDef();
        ASSERT_EQ(AllocToolTables(), 1);
    }
    void TearDown() override {
        ResetMachineDef();
        test::InterpTest::TearDown();
    }
    void Scan(const std::string& program, int kind = PRESCAN_DATA) {
        g_ncPath = dir.write("scan.nc", program);
        g_reportPrescan = kind;
        g_controlPoint[0] = g_controlPoint[1] = g_controlPoint[2] = 0.0;  // every scan from the origin
        PreScanProgram();
    }
};

TEST_F(PreScan, AccelerationIsTakenInG) {
    EXPECT_EQ(MtlAccelerationToMmPerS2(0.3), 2940.0);
}

TEST_F(PreScan, TrapezoidWithAndWithoutCruise) {
    // 100 mm at 100 mm/s from and to a stop (counted as 10 mm/s) at 0.3 G.
    EXPECT_NEAR(TrapezoidMoveTime(100, 0, 100, 0, 0.3), 1.027551, 1e-5);
    // 10 mm cannot reach 166.7 mm/s at 0.1 G: peak sqrt(50 + 50 + 9800) = 99.4987.
    EXPECT_NEAR(TrapezoidMoveTime(10, 0, 10000.0 / 60, 0, 0.1), 2 * (std::sqrt(9900.0) - 10) / 980, 1e-9);
    // No usable acceleration: the cruise time alone.
    EXPECT_EQ(TrapezoidMoveTime(10, 0, 5, 0, 0.0), 2.0);
}

TEST_F(PreScan, SingleFeedMoveBetweenCorners) {
    Scan("G01 X100. F6000.\n");
    EXPECT_EQ(g_ncError, 0);
    EXPECT_NEAR(g_preScan.cutTime, 1.027551, 1e-4);
    EXPECT_NEAR(g_preScan.feedTime, 1.027551, 1e-4);
    EXPECT_EQ(g_preScan.cutLength, 100.0);
    EXPECT_EQ(g_preScan.feedLength, 100.0);
    EXPECT_EQ(g_preScan.rapidTime, 0.0);
    EXPECT_NEAR(g_preScan.slotTime[1], 1.027551, 1e-4);
    EXPECT_EQ(g_preScan.maxFeed, 6000.0);
    EXPECT_EQ(g_preScan.minFeed, 6000.0);
    EXPECT_TRUE(g_preScan.gUsed[1]);
    EXPECT_EQ(g_preScan.lineCount, 1);
}

TEST_F(PreScan, CollinearMovesJoinAndATurnSplits) {
    Scan("G01 X50. F6000.\nX100.\n");
    EXPECT_NEAR(g_preScan.cutTime, 1.027551, 1e-4);  // one acceleration, one deceleration
    Scan("G01 X50. F6000.\nX100. Y2.6204\n");
    EXPECT_NEAR(g_preScan.cutTime, 0.527551 + 0.528191, 1e-4);  // 3 degrees: two full stops
    g_smoothAngle = 5.0f;
    Scan("G01 X50. F6000.\nX100. Y2.6204\n");
    EXPECT_NEAR(g_preScan.cutTime, 1.028237, 1e-4);
}

TEST_F(PreScan, FeedChangeCarriesTheLowerSpeed) {
    Scan("G01 X50. F1000.\nX100. F2000.\n");
    EXPECT_NEAR(g_preScan.cutTime, 3.000454 + 1.504195, 1e-4);
    EXPECT_EQ(g_preScan.maxFeed, 2000.0);
    EXPECT_EQ(g_preScan.minFeed, 1000.0);
}

TEST_F(PreScan, RapidIsTimedOnItsDominantAxis) {
    Scan("G00 X100. Y10.\n");
    const double v = 10000.0 / 60, a = 0.1f * 9800.0;
    const double ta = (v - 10) / a, da = ta * (v + 10) / 2;
    EXPECT_NEAR(g_preScan.g00Time, (100 - 2 * da) / v + 2 * ta, 1e-6);
    EXPECT_NEAR(g_preScan.g00Time, 0.750272, 1e-5);
    EXPECT_NEAR(g_preScan.g00Length, std::sqrt(10100.0), 1e-9);
    EXPECT_EQ(g_preScan.rapidLength, g_preScan.g00Length);
    EXPECT_EQ(g_preScan.cutTime, 0.0);
}

TEST_F(PreScan, AStopFromOutsideEndsTheScanBeforeItsNextMoveAndIsNoted) {
    // Asked before the scan: no move is measured, and no start code is missed for it.
    platform::RequestStop(15);
    Scan("%\nG00 X10.\nG01 X20. F100.\n%\n");
    platform::ClearStopRequest();
    EXPECT_EQ(g_preScanStopped, 1);
    EXPECT_LE(g_ncError, 0);
    EXPECT_EQ(g_preScan.g00Length, 0.0);
    EXPECT_EQ(g_preScan.feedLength, 0.0);
    // The next scan without a request runs whole and clears the note.
    Scan("%\nG00 X10.\nG01 X20. F100.\n%\n");
    EXPECT_EQ(g_preScanStopped, 0);
    EXPECT_EQ(g_preScan.g00Length, 10.0);
    EXPECT_EQ(g_preScan.feedLength, 10.0);
}

TEST_F(PreScan, DwellTimeByMotionMode) {
    Scan("G01 F100.\nG04 P2000\n");
    EXPECT_EQ(g_preScan.cutTime, 2.0);
    EXPECT_EQ(g_preScan.feedTime, 2.0);
    Scan("G00\nG04 X1.5\n");
    EXPECT_EQ(g_preScan.g00Time, 1.5);
    EXPECT_EQ(g_preScan.rapidTime, 1.5);
    EXPECT_EQ(g_preScan.cutTime, 0.0);
}

TEST_F(PreScan, ToolChangeOpensASlot) {
    g_toolRecords[2].used = 1;
    g_machine.toolChangeTime = 4.0f;
    const int before = g_currentToolNo;
    Scan("G00 X10.\nT2 M06\nG00 X20.\n");
    const double rapid10 = 2 * (std::sqrt(9900.0) - 10) / 980;
    EXPECT_NEAR(g_preScan.g00Time, 2 * rapid10 + 4.0, 1e-7);  // the MTL values are floats
    EXPECT_EQ(g_preScan.toolSlot, 2);
    EXPECT_EQ(g_preScan.slotTool[1], before);
    EXPECT_EQ(g_preScan.slotTool[2], 2);
    EXPECT_NEAR(g_preScan.slotTime[1], rapid10, 1e-7);
    EXPECT_NEAR(g_preScan.slotTime[2], rapid10, 1e-7);
    EXPECT_EQ(g_preScan.slotLength[2], 10.0);
    EXPECT_TRUE(g_preScan.mUsed[6]);
    EXPECT_EQ(g_toolUsed[2], 1);
    EXPECT_EQ(g_currentToolNo, before);  // the tool in use before the scan comes back
}

TEST_F(PreScan, RangesInMachineCoordinates) {
    g_workOffsets[1][0] = 100.0;
    Scan("G00 X10. Y5. Z20.\nG01 Z-2. F500.\nG02 X30. Y5. R10.\n");
    const PreScanResult& r = g_preScan;
    EXPECT_EQ(r.rangeMax[0], 130.0);
    EXPECT_NEAR(r.rangeMax[1], 15.0, 1e-9);
    EXPECT_EQ(r.rangeMax[2], 20.0);
    EXPECT_EQ(r.rangeMin[0], 110.0);
    EXPECT_EQ(r.rangeMin[1], 5.0);
    EXPECT_EQ(r.rangeMin[2], -2.0);
    EXPECT_EQ(r.cutRangeMax[2], -2.0);
    EXPECT_EQ(r.cutRangeMin[0], 110.0);
    EXPECT_NEAR(r.cutRangeMax[1], 15.0, 1e-9);
    // Check Min-Max: the ranges again, the times left as they were.
    g_preScan.cutTime = 7.0;
    Scan("G00 X1. Y1. Z1.\n", PRESCAN_MINMAX);
    EXPECT_EQ(g_preScan.cutTime, 7.0);
    EXPECT_EQ(g_preScan.rangeMax[0], 101.0);
    EXPECT_EQ(g_preScan.rangeMin[0], 101.0);
}

TEST_F(PreScan, MissingStartCode) {
    g_eorChar = '%';
    Scan("G00 X1.\nG00 X2.\n");
    EXPECT_EQ(g_ncError, NC_ERR_NO_START_CODE);
    EXPECT_EQ(g_preScan.g00Length, 0.0);
    Scan("%\nG00 X1.\n%\n");
    EXPECT_EQ(g_ncError, 0);
    EXPECT_EQ(g_preScan.g00Length, 1.0);
    EXPECT_EQ(g_inPreScan, 0);
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// The scan measures the path the compensation makes (the outside of a 40 x 20 rectangle one
// radius 5 out, corners extended) with and without the look-ahead, and writes no alarm file.
TEST_F(PreScan, MeasuresTheCompensatedPathAndWritesNothing) {
    test::ScopedCurrentDir here(dir.path());
    g_dRadius[1] = 5.0f;
    g_radiusCheckOn = 1;
    g_radiusCheckList = 1;
    for (const int preRead : {0, 1}) {
        g_preReadLines = preRead;
        Scan("G00 X-10. Y0.\nG01 G41 D1 X0. F100.\nY20.\nX40.\nY0.\nX0.\nG40 X-10.\nX-11. Y2.\nX-10. Y0.\n");
        EXPECT_EQ(g_ncError, 0);
        // 5 + 20 + 5 + 5 + 40 + 5 + 5 + 20 + 5 + 5 + 40, the cancel sqrt(125) and a step of
        // sqrt(5) out and back (an inside corner for a path that is not compensated).
        EXPECT_NEAR(g_preScan.feedLength, 155.0 + std::sqrt(125.0) + 2.0 * std::sqrt(5.0), 1e-6) << preRead;
        EXPECT_NEAR(g_preScan.rangeMin[0], -11.0, 1e-9);
        EXPECT_NEAR(g_preScan.rangeMax[0], 45.0, 1e-9);
        EXPECT_NEAR(g_preScan.rangeMin[1], -5.0, 1e-9);
        EXPECT_NEAR(g_preScan.rangeMax[1], 25.0, 1e-9);
    }
    // An interference in the scan is not reported.
    Scan("G41 D1 G01 X10. F100.\nY10.\nX12.\nY20.\nG40 X0.\n");
    EXPECT_EQ(test::ReadFileBytes(dir.file("alarm.txt")), "");
    EXPECT_EQ(g_offsetAlarmPending, 0);
}

}  // namespace
}  // namespace kx
