#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cut_test_support.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/services.h"

namespace kx {
namespace {

// The engine on the real work grid and the real current tool.
class CutPosition : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetWorkGrid();
        ResetToolSettings();
        ResetToolTables();
        ResetCurrentTool();
        ResetMachineDef();
        ResetCuttingEngine();
        ASSERT_EQ(AllocToolTables(), 1);
        g_arborCheckMode = 0;
        g_heightCheckMode = 0;
        g_interferenceMode = 0;
        g_cutBandCount = 0;
    }
    void TearDown() override {
        ResetCuttingEngine();
        ResetWorkGrid();
        ResetToolTables();
        ResetCurrentTool();
        g_arborCheckMode = 3;
        g_interferenceMode = 1;
    }

    // A block of 10 x 10 mm, top at 0, bottom at -20, at the pitch.
    static void DefineBlock(double pitch) { test::DefineWorkBlock(10.0, 10.0, -20.0, pitch); }

    // Tool n of a kind with diameter D, corner radius r, flute length h.
    void MakeTool(int n, int kind, float D, float r, float h) {
        ToolRecord& t = g_toolRecords[static_cast<std::size_t>(n)];
        t.used = 1;
        t.kind = kind;
        t.diameter = D;
        t.radius = r;
        t.cuttingLength = h;
        g_toolLengths[static_cast<std::size_t>(n)].form = LENGTH_ONE;
        g_toolLengths[static_cast<std::size_t>(n)].length = 40.0f;
        g_toolPenNumbers[static_cast<std::size_t>(n)] = 2;
        g_currentToolNo = n;
        SelectCurrentTool(n, 0, g_pitch);
    }

    void Cut(double x, double y, double z, double px, double py, double pz, int runMode = RUN_RESULT,
             int step = 0) {
        g_prevControlPoint[0] = px;
        g_prevControlPoint[1] = py;
        g_prevControlPoint[2] = pz;
        g_controlPoint[0] = g_stepPoint[0] = x;
        g_controlPoint[1] = g_stepPoint[1] = y;
        g_controlPoint[2] = g_stepPoint[2] = z;
        CutAtToolPosition(g_workGrid, CutStep{runMode, step, x - px, y - py, z - pz});
    }
    float Z(int col, int row) const { return g_workZ[col + row * g_gridNx]; }
};

TEST_F(CutPosition, BallPlungeOnTheWorkGrid) {
    DefineBlock(0.5);
    MakeTool(1, TOOL_BALL, 4.0f, 2.0f, 20.0f);
    g_cutMoveInputs.moveLineNo = 42;
    Cut(5.0, 5.0, -1.0, 5.0, 5.0, 3.0);
    EXPECT_EQ(g_cutHappened, 1);
    EXPECT_EQ(g_modelKind, MODEL_GRID);
    EXPECT_EQ(g_positionDirection, CUT_DIR_PLUNGE);
    EXPECT_EQ(Z(10, 10), -1.0f);
    EXPECT_FLOAT_EQ(Z(12, 10), static_cast<float>(1.0 - std::sqrt(3.0)));
    EXPECT_EQ(Z(13, 12), 0.0f);  // r^2 = 3.25: the underside is above the top
    EXPECT_EQ(g_cellAttr[10 + 10 * g_gridNx], 0x30 | PenCodeTable[2]);
    EXPECT_EQ(g_cellLine[10 + 10 * g_gridNx], 42);
}

TEST_F(CutPosition, TheGridGivenIsCutNotTheLiveOne) {
    DefineBlock(0.5);
    const int kinds[] = {TOOL_FLAT, TOOL_BALL};
    for (int kind : kinds) {
        MakeTool(1, kind, 4.0f, (kind == TOOL_BALL) ? 2.0f : 0.0f, 20.0f);
        // The same 10 x 10 mm at 0.5 as cells of the test's own, top at 0.
        test::TestGrid own(21, 21, 0.5, 0.0f);
        g_prevControlPoint[0] = g_prevControlPoint[1] = 5.0;
        g_prevControlPoint[2] = 3.0;
        g_controlPoint[0] = g_stepPoint[0] = 5.0;
        g_controlPoint[1] = g_stepPoint[1] = 5.0;
        g_controlPoint[2] = g_stepPoint[2] = -1.0;
        CutAtToolPosition(own.grid, CutStep{RUN_RESULT, 0, 0.0, 0.0, -4.0});
        EXPECT_EQ(g_cutHappened, 1) << kind;
        EXPECT_EQ(own.Z(10, 10), -1.0f) << kind;  // the tip's cell
        EXPECT_EQ(own.Z(0, 0), 0.0f) << kind;     // 7 mm away
        EXPECT_EQ(own.A(10, 10), 0x30 | PenCodeTable[2]) << kind;
        // The program's grid is left as it was.
        EXPECT_TRUE(std::all_of(g_workZ, g_workZ + g_gridCells, [](float z) { return z == 0.0f; })) << kind;
    }
}

TEST_F(CutPosition, WorkOffsetAndShiftPlaceTheTip) {
    DefineBlock(0.5);
    g_toolShifts[1] = 0.5f;
    MakeTool(1, TOOL_FLAT, 2.0f, 0.0f, 20.0f);
    g_workOffset[0] = 1.0;
    // Control point (4, 5, -0.5): the tip stands at (5, 5, -1).
    Cut(4.0, 5.0, -0.5, 4.0, 5.0, 3.0);
    EXPECT_EQ(Z(10, 10), -1.0f);
    EXPECT_EQ(Z(7, 10), 0.0f);  // 1.5 from the tip; it would be cut without the offset
    EXPECT_EQ(Z(12, 10), -1.0f);
    g_workOffset[0] = 0.0;
}

TEST_F(CutPosition, TipAboveTheTopCutsNothingAndResetsResults) {
    DefineBlock(0.5);
    MakeTool(1, TOOL_FLAT, 4.0f, 0.0f, 20.0f);
    Cut(5.0, 5.0, -1.0, 5.0, 5.0, 3.0);
    ASSERT_EQ(g_cutHappened, 1);
    const std::vector<float> before(g_workZ, g_workZ + g_gridCells);
    Cut(5.0, 5.0, 0.5, 5.0, 5.0, -1.0);
    EXPECT_EQ(g_cutHappened, 0);
    EXPECT_EQ(g_positionDirection, CUT_DIR_NONE);
    EXPECT_EQ(g_contact.minDistance, 100000.0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_workZ));
}

TEST_F(CutPosition, FeedStepAlongXScansOnlyTheLeadingHalf) {
    DefineBlock(0.5);
    MakeTool(1, TOOL_FLAT, 4.0f, 0.0f, 20.0f);
    g_cutMoveInputs.motionMode = 1;
    g_cutMoveInputs.plane = 17;
    // A cell behind the previous axis that the full footprint would cut stays as it is.
    Cut(5.0, 5.0, -1.0, 4.5, 5.0, -1.0);
    EXPECT_EQ(Z(8, 10), 0.0f);
    EXPECT_EQ(Z(9, 10), -1.0f);
    EXPECT_EQ(Z(14, 10), -1.0f);
    // The same step with a Z component scans the whole square.
    Cut(5.0, 5.0, -1.0, 4.5, 5.0, -0.9);
    EXPECT_EQ(Z(8, 10), -1.0f);
    EXPECT_EQ(Z(6, 10), -1.0f);
}

TEST_F(CutPosition, ArborCheckNoNeverWidensTheFootprint) {
    DefineBlock(0.5);
    ArborRecord& a = g_toolArbors[1];
    a.present = 1;
    a.form = ARBOR_FORM_ARBOR;
    a.count = 1;
    a.diameters[0] = 8.0f;
    a.lengths[0] = 20.0f;
    g_toolLengths[1].form = LENGTH_ONE;
    MakeTool(1, TOOL_FLAT, 4.0f, 0.0f, 20.0f);
    g_toolLengths[1].length = 5.0f;
    SelectCurrentTool(1, 0, g_pitch);
    ASSERT_EQ(g_toolEnvelope.holderPresent, 1);
    // Plunged 8 deep: the holder face (5 above the tip) is 3 below the top.
    g_arborCheckMode = 0;
    Cut(5.0, 5.0, -8.0, 5.0, 5.0, 3.0);
    EXPECT_EQ(Z(10, 10), -8.0f);
    EXPECT_EQ(Z(16, 10), 0.0f);  // r = 3, inside the holder
    EXPECT_EQ(g_hitArbor, 0);
    // With YES the holder cuts and is reported.
    g_arborCheckMode = 3;
    SelectCurrentTool(1, 0, g_pitch);
    Cut(5.0, 5.0, -8.0, 5.0, 5.0, 3.0);
    EXPECT_EQ(Z(16, 10), -3.0f);
    EXPECT_EQ(Z(18, 10), -3.0f);  // r = 4: the footprint grew to the holder radius
    EXPECT_EQ(g_hitArbor, 1);
    EXPECT_EQ(g_paintState, PAINT_SOME);
}

TEST_F(CutPosition, Arbor3ConeBelongsToItsOwnStage) {
    // ARBOR3 25, 10, 1, 30, 15, 0, 30: a cone from 25 to 30 over the first 10 mm, then a
    // cylinder of 30 over 15 mm, above the holder face 40 above the tip.
    ArborRecord& a = g_toolArbors[1];
    a.present = 1;
    a.form = ARBOR_FORM_ARBOR3;
    a.count = 2;
    a.diameters[0] = 25.0f;
    a.diameters[1] = 30.0f;
    a.diameters[2] = 30.0f;
    a.lengths[0] = 10.0f;
    a.lengths[1] = 15.0f;
    a.stageFlags[0] = 1;
    a.stageFlags[1] = 0;
    g_pitch = 0.5;
    MakeTool(1, TOOL_FLAT, 10.0f, 0.0f, 20.0f);
    ASSERT_EQ(g_toolEnvelope.holderForm, ARBOR_FORM_ARBOR3);
    BuildCurrentToolProfile();
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(0.0, 0.0, 12.0 * 12.0), 40.0f);           // the face
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(0.0, 0.0, 13.75 * 13.75), 40.0f + 5.0f);  // half way up the cone
    EXPECT_FLOAT_EQ(ToolUndersideAtRadiusSq(0.0, 0.0, 15.0 * 15.0), 50.0f);           // its top
}

TEST_F(CutPosition, RapidsOfTheScribingToolLeaveThePreviousResults) {
    DefineBlock(0.5);
    MakeTool(1, TOOL_FLAT, 4.0f, 0.0f, 20.0f);
    Cut(5.0, 5.0, -1.0, 5.0, 5.0, 3.0);
    ASSERT_EQ(g_cutHappened, 1);
    MakeTool(2, TOOL_KEGAKI, 1.0f, 0.0f, 5.0f);
    g_cutMoveInputs.motionMode = 0;
    Cut(3.0, 3.0, -2.0, 5.0, 5.0, -1.0);
    EXPECT_EQ(g_cutHappened, 1);  // not reset
    EXPECT_EQ(Z(6, 6), 0.0f);
}

TEST_F(CutPosition, DirtyRectangleByRunMode) {
    DefineBlock(0.5);
    MakeTool(1, TOOL_FLAT, 4.0f, 0.0f, 20.0f);
    g_viewProjection.mode = 0;  // plan view, 10 pixels per mm
    g_viewProjection.scale = 10.0;
    g_viewProjection.ox = 100.0;
    g_viewProjection.oy = 200.0;
    g_latticeStep = 1;
    std::fill(g_latticePoints, g_latticePoints + 2 * g_gridCells, std::int16_t{0});
    Cut(5.0, 5.0, -1.0, 5.0, 5.0, 3.0, RUN_REAL, 1);
    // The disc of radius 2 around (5, 5): x from 3 to 7, y from 3 to 7 (screen y downwards);
    // the lattice nodes also bring their old points (0 after allocation).
    EXPECT_EQ(g_dirtyRect.maxX, 170);
    EXPECT_EQ(g_dirtyRect.minX, 0);
    EXPECT_EQ(g_latticePoints[14 + 10 * g_gridNx], 170);
    EXPECT_EQ(g_latticePoints[g_gridCells + 10 + 14 * g_gridNx], 200 - 70);
    // RUN_SKIP keeps growing it after the first sub-step, RUN_RESULT never empties it.
    g_dirtyRect = DirtyRect{};
    g_dirtyRect.maxX = 5000;
    Cut(5.0, 5.0, -2.0, 5.0, 5.0, -1.0, RUN_SKIP, 2);
    EXPECT_EQ(g_dirtyRect.maxX, 5000);
    Cut(5.0, 5.0, -3.0, 5.0, 5.0, -2.0, RUN_SKIP, 1);
    EXPECT_EQ(g_dirtyRect.maxX, 170);
    g_dirtyRect.maxX = 6000;
    Cut(5.0, 5.0, -4.0, 5.0, 5.0, -3.0, RUN_RESULT, 0);
    EXPECT_EQ(g_dirtyRect.maxX, 6000);
    // No-display mode cuts but projects nothing.
    g_noDisplay = 1;
    g_latticePoints[10 + 10 * g_gridNx] = 1234;
    Cut(5.0, 5.0, -5.0, 5.0, 5.0, -4.0, RUN_REAL, 1);
    EXPECT_EQ(Z(10, 10), -5.0f);
    EXPECT_EQ(g_latticePoints[10 + 10 * g_gridNx], 1234);
}

}  // namespace
}  // namespace kx
