// The line source, the stop test and the reset as the controller definition configures them.

#include <string>
#include <vector>

#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/tool_tables.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/stop_conditions.h"
#include "nc/word_readers.h"
#include "nc_fixture.h"
#include "support/test_support.h"

namespace kx {
namespace {

// Checks that the interpreter's global settings, whether loaded from a controller definition or
// set by hand, steer line reading, stop tests, reset and coordinate words. The line tests load the
// definition first, then write a small program into the temporary directory, open it and pull
// lines one at a time, comparing the shared globals after each call. The other tests fill the
// globals directly and call a single function. Because that state is global, the fixture clears
// the definition data after each test before the base fixture tears down.
class ControllerWiring : public test::NcTest {
  protected:
    // The ASSERT returns from this helper only, so after a failed load the calling test still runs
    // on.
    void ReadCtl(const std::string& path) {
        g_defFiles.ctlPath = path;
        ReadControllerFile();
        ASSERT_EQ(g_defFiles.ctlLoaded, 1);
    }
    void TearDown() override {
        ResetDefinitionFiles();
        NcTest::TearDown();
    }
    test::TempDir dir;
};

TEST_F(ControllerWiring, ReplacementCheckAndSkipOnEveryLine) {
    ReadCtl(test::FixturePath("nc_front.ctl"));
    ASSERT_EQ(g_replaceCount, 2);
    // Each line exercises one rule: replacement with a CR LF ending, a skipped block, a plain
    // replacement, a doubled decimal point, and a bad character inside a skipped block.
    g_ncPath = dir.write("p.nc", "G0 XA\r\n/2 G0 XA\nG0 Y1.\nX1.2.3\n/2 X$\nM30\n");
    ASSERT_EQ(OpenNcProgram(), 1);
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "G00 XB\n");
    // The length counts the newline but not the CR: six characters of "G00 XB" plus one.
    EXPECT_EQ(g_lineLen, 7);
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "G00 Y1.\n");
    // The skipped "/2" line is never returned but still counts, so the second line delivered is
    // number 3.
    EXPECT_EQ(g_lineNo, 3);
    EXPECT_EQ(ReadNextNcLine(), 0);
    EXPECT_EQ(g_ncError, NC_ERR_DOUBLE_POINT);
    // Positions count from 1: in "X1.2.3" the second point is the fifth character.
    EXPECT_EQ(g_badCharPos, 5);
    EXPECT_EQ(g_ncEndState, 0);
    EXPECT_EQ(g_ncLine, "X1.2.3\n");
    // A line is checked before the block skip looks at it.
    g_ncError = 0;
    EXPECT_EQ(ReadNextNcLine(), 0);
    EXPECT_EQ(g_ncError, NC_ERR_BAD_CHAR);
    EXPECT_EQ(g_badCharPos, 5);
}

TEST_F(ControllerWiring, InvalidCharacterStopsTheLine) {
    ReadCtl(test::FixturePath("nc_front.ctl"));
    g_ncPath = dir.write("p.nc", "G01 X1 F100\n");
    ASSERT_EQ(OpenNcProgram(), 1);
    EXPECT_EQ(ReadNextNcLine(), 0);
    EXPECT_EQ(g_ncError, NC_ERR_BAD_CHAR);
    EXPECT_EQ(g_badCharPos, 8);
    EXPECT_EQ(g_badChar, 'F');
    g_englishUi = 1;
    // The text combines the position and character left in the globals by the failed read with the
    // message for the code.
    EXPECT_EQ(FormatNcErrorMessage(g_ncError, true, g_lineNo, g_eorChar), "8\"F\" - Invalid Character!");
}

TEST_F(ControllerWiring, ReadingTheControllerFreesTheSubprogramState) {
    // O1 stands behind M30, so loading the program stores it as an in-file subprogram and the
    // count becomes 1.
    g_ncPath = dir.write("m.nc", "M30\nO1\nM99\n");
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    ASSERT_EQ(g_inFileSubs.count, 1);
    ReadCtl(test::FixturePath("nc_front.ctl"));
    EXPECT_EQ(g_inFileSubMode, 1);
    EXPECT_EQ(g_inFileSubs.count, 0);
    EXPECT_EQ(g_inFileSubs.loaded, 0);
    // Stored lines were replaced once at load; serving them does not replace again.
    g_ncPath = dir.write("r.nc", "M98\nM30\nO7\nG0 XA\nM99\n");
    ASSERT_EQ(LoadProgramIntoMemory(), 1);
    ASSERT_EQ(OpenNcProgram(), 1);
    ASSERT_EQ(ReadNextNcLine(), 1);
    // The test pushes the subprogram itself; reading the M98 line does not enter it. The following
    // reads then come from the stored lines, beginning with the O line.
    ASSERT_EQ(PushInFileSubprogram(FindInFileSubprogram(7), "O0007"), SUB_PUSHED);
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "O7\n");
    ASSERT_EQ(ReadNextNcLine(), 1);
    EXPECT_EQ(g_ncLine, "G00 XB\n");
}

TEST_F(ControllerWiring, StopOptionOfTheControllerDecides) {
    ReadCtl(test::FixturePath("nc_front.ctl"));
    EXPECT_EQ(g_stopMode, STOP_M00);
    // M00 is the second word here, so the stop code must be found anywhere in the block, not just
    // at its start.
    g_ncLine = "M03 M00\n";
    EXPECT_EQ(CheckBlockStop(), 1);
    g_stopMode = STOP_DEFINED;
    g_stopStrings[0] = "T01";
    g_stopStringCount = 1;
    EXPECT_EQ(CheckLineStop("T01 M06\n"), 1);
    // With PRE READ the queued line at the read index is tested, not the line buffer.
    g_preReadLines = 10;
    g_lookAheadLines.count = 2;
    g_lookAheadLines.lines[0] = "G01\n";
    g_lookAheadLines.lines[1] = "T01\n";
    g_lookAheadLines.readIndex = 1;
    g_ncLine = "G02\n";
    EXPECT_EQ(CheckBlockStop(), 1);
    // The queued line is now "G01" while the buffer holds the stop string, so a result of 0 shows
    // the buffer is ignored.
    g_lookAheadLines.readIndex = 0;
    g_ncLine = "T01\n";
    EXPECT_EQ(CheckBlockStop(), 0);
}

TEST_F(ControllerWiring, ResetForFanucAndOspWorkOffsets) {
    for (const bool osp : {false, true}) {
        g_dialectCode = osp ? DIALECT_OSP : DIALECT_FANUC;
        g_workOffsets[0][0] = 10;
        g_workOffsets[1][0] = 100;
        g_localShifts[3][1] = 2;
        g_externalShift[0] = 5;
        ResetInterpreter();
        // FANUC adds row 0 and row 1, 10 + 100 = 110, and selects index 1; OSP takes row 0 alone,
        // 10, with index 0.
        EXPECT_EQ(g_workOffset[0], osp ? 10.0 : 110.0);
        EXPECT_EQ(g_workIndex, osp ? 0 : 1);
        EXPECT_EQ(g_workOffsetAtStart[0], g_workOffset[0]);
        EXPECT_EQ(g_localShifts[3][1], 0.0);
        EXPECT_EQ(g_externalShift[0], 0.0);
    }
}

TEST_F(ControllerWiring, ResetStartState) {
    ASSERT_EQ(AllocToolTables(), 1);
    g_toolRecords[0].kind = TOOL_BALL;
    g_initialPlane = 17;
    // The table entry overrides the sign of the initial plane, so 17 comes out of the reset as
    // -17.
    g_axisOrientation.planeTable[0] = -17;  // reversed XY
    g_decimalPointMode = DECIMAL_POINT_NORMAL;
    g_returnLevelMode = 0;
    g_eorChar = '%';
    // The control point is the one input here that must survive: the reset copies it to the start
    // point, the programmed point and the move target.
    g_controlPoint[0] = 1, g_controlPoint[1] = 2, g_controlPoint[2] = 3;
    g_lineNo = 9, g_move.lineNo = 9, g_editorLineNo = 9;
    g_ncError = 5, g_ncEndState = NC_END, g_compState = COMP_LOOKAHEAD_ON, g_distanceMode = 1,
    g_cycle.code = 81;
    g_modalFeed = 500, g_move.cutterRadius = 4, g_interferenceState = 1;
    g_lookAheadLines.count = 4;
    ResetInterpreter();
    EXPECT_EQ(g_planeCode, -17);
    EXPECT_EQ(g_decimalMode, DECIMAL_NORMAL);
    EXPECT_EQ(g_cycle.returnMode, 0);
    EXPECT_EQ(g_startCodeState, 0);  // waits for "%"
    EXPECT_EQ(g_cycle.code, CYCLE_NONE);
    EXPECT_EQ(g_lineNo + g_move.lineNo + g_editorLineNo, 0);
    EXPECT_EQ(g_ncError + g_ncEndState + g_compState + g_distanceMode + g_interferenceState, 0);
    EXPECT_EQ(g_modalFeed + g_move.cutterRadius, 0.0);
    EXPECT_EQ(g_lookAheadLines.count, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_startPoint[i], i + 1.0);
        EXPECT_EQ(g_programmedPoint[i], i + 1.0);
        EXPECT_EQ(g_move.target[i], i + 1.0);
    }
    EXPECT_EQ(g_toolRecords[0].kind, -1);
    EXPECT_EQ(g_toolPenNumbers[0], -1);
    EXPECT_EQ(g_toolShifts[0], -1.0f);
    // With a blank as the code character there is no start code to wait for, so the state is 1
    // straight after the reset.
    g_eorChar = ' ';
    ResetInterpreter();
    EXPECT_EQ(g_startCodeState, 1);
}

TEST_F(ControllerWiring, CoordinateWordsFollowUnitAndDecimalPoint) {
    g_unitDivisor = 10000;
    g_decimalMode = DECIMAL_NO;
    // The column is a zero-based index just past the axis letter, and is set back to 1 before the
    // second read.
    int column = 1;
    double v = 0;
    ReadCoordinateWord(&column, "X25\n", &v);
    // Without decimal point handling the digits count in smallest units: 25 / 10000 = 0.0025.
    EXPECT_DOUBLE_EQ(v, 0.0025);
    // Results are whole units with halves rounded up: 0.00004 x 10000 = 0.4 gives 0, and 0.5 gives
    // 1.
    EXPECT_EQ(RoundToResolution(0.00004), 0);
    EXPECT_EQ(RoundToResolution(0.00005), 1);
    g_decimalMode = DECIMAL_NORMAL;
    column = 1;
    ReadCoordinateWord(&column, "X25\n", &v);
    EXPECT_DOUBLE_EQ(v, 25.0);
}

}  // namespace
}  // namespace kx
