// Tool data from plug-ins: the conversions between the plug-ins' tool lists and the tool records,
// the dimensions derived by kind, and what the NC-comment and reader plug-ins' answers do to tool 0
// and the current tool (entries of the test's own standing in for a library).

#include "nc/plugin_tools.h"

#include <cmath>
#include <cstring>
#include <string>

#include "definitions/current_tool.h"
#include "definitions/tool_tables.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc_fixture.h"

namespace kx {
namespace {

// Fills just the slots the kind codes differ in: the corner radius travels in pairA[0] and the top
// diameter in pairB[1]. The rest keeps the defaults of PluginToolValues.
PluginToolValues Code(int kind, float diameter, float radius, float top = 0.0f) {
    PluginToolValues v;
    v.kind = kind;
    v.diameter = diameter;
    v.pairA[0] = radius;
    v.pairB[1] = top;
    v.cuttingLength = 20.0f;
    return v;
}

// Code 7 covers three kinds, told apart by the corner radius against half the diameter: with D 10,
// r 5 is a ball, r 0 is flat, and r 2 lies between and is a bull nose. Codes 105 and 1100 take
// over the top diameter, while 1000 and the plain 2 drop it although the values hold 12. A flat
// tool from code 7 gets e = 5, one from the plain 2 keeps e = 0.
TEST(PluginToolValues, KindCodesDecodeIntoRecords) {
    struct Case {
        const char* what;
        PluginToolValues values;
        int kind;
        float radius, e, f, top, tipDiameter, cuttingLength;
    };
    // The record holds a tip diameter of 3 before each conversion: only 1000 and 1100 keep it.
    const Case cases[] = {
        {"105: a vertical mill with its top diameter", Code(105, 10, 0, 12), TOOL_VERTICAL, 0, 0, 0, 12, 0, 20},
        {"7 with r = D/2 is a ball", Code(7, 10, 5), TOOL_BALL, 5, 0, 5, 0, 0, 20},
        {"7 without a radius is flat", Code(7, 10, 0), TOOL_FLAT, 0, 5, 0, 0, 0, 20},
        {"7 with r 2 is a bull nose, e = 5 - 2", Code(7, 10, 2), TOOL_BULL, 2, 3, 2, 0, 0, 20},
        {"1000: general, no top diameter, tip kept", Code(1000, 10, 1, 12), TOOL_GENERAL, 1, 0, 0, 0, 3, 20},
        {"1100: general with top diameter, tip kept", Code(1100, 10, 1, 12), TOOL_GENERAL, 1, 0, 0, 12, 3, 20},
        {"a plain kind has neither", Code(2, 10, 0, 12), TOOL_FLAT, 0, 0, 0, 0, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolRecord r;
        r.tipDiameter = 3.0f;
        PluginValuesToToolRecord(r, c.values);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_FLOAT_EQ(r.radius, c.radius);
        EXPECT_FLOAT_EQ(r.valueE, c.e);
        EXPECT_FLOAT_EQ(r.valueF, c.f);
        EXPECT_FLOAT_EQ(r.topDiameter, c.top);
        EXPECT_FLOAT_EQ(r.tipDiameter, c.tipDiameter);
        EXPECT_FLOAT_EQ(r.cuttingLength, c.cuttingLength);
    }
}

TEST(PluginToolValues, KindSevenKeepsItsExtraValuesAndAtLeastItsRadiusAsFlute) {
    PluginToolValues v = Code(7, 10, 4);
    v.pairA[1] = 1.5f;
    // With code 7 this slot lands in extra; for a vertical mill the same slot carries the tip
    // width, which is why tipWidth is expected to be 0 below.
    v.pairC[0] = 0.25f;
    v.pairC[1] = 0.75f;
    // Shorter than the corner radius of 4, so the record gets 4 instead.
    v.cuttingLength = 1.0f;
    // This angle and the side angle in pairB[0] do not apply to code 7 and must come out as 0.
    v.baseAngle = 30.0f;
    v.pairB[0] = 10.0f;
    ToolRecord r;
    PluginValuesToToolRecord(r, v);
    EXPECT_EQ(r.kind, TOOL_BULL);
    EXPECT_FLOAT_EQ(r.radius2, 1.5f);
    EXPECT_FLOAT_EQ(r.extra, 0.25f);
    EXPECT_FLOAT_EQ(r.extra2, 0.75f);
    EXPECT_FLOAT_EQ(r.cuttingLength, 4.0f);
    EXPECT_FLOAT_EQ(r.baseAngle, 0.0f);
    EXPECT_FLOAT_EQ(r.sideAngle, 0.0f);
    EXPECT_FLOAT_EQ(r.tipWidth, 0.0f);
    // Another kind clears them.
    PluginValuesToToolRecord(r, Code(2, 10, 0));
    // The record is reused, so values left over from code 7 would show as 1.5 + 0.25 + 0.75 = 2.5.
    EXPECT_FLOAT_EQ(r.radius2 + r.extra + r.extra2, 0.0f);
}

TEST(PluginToolValues, RecordsEncodeForASimulator) {
    ToolRecord r;
    r.kind = TOOL_VERTICAL;
    r.diameter = 10.0f;
    r.radius = 1.0f;
    r.sideAngle = 5.0f;
    r.tipWidth = 2.0f;
    r.topDiameter = 12.0f;
    PluginToolValues v;
    // The opposite direction to the cases above. A vertical mill whose top diameter is over 2 goes
    // out as 105, the code that tells the receiver to read pairB[1].
    ToolRecordToPluginValues(r, v);
    EXPECT_EQ(v.kind, 105);
    EXPECT_FLOAT_EQ(v.pairA[0], 1.0f);
    EXPECT_FLOAT_EQ(v.pairB[0], 5.0f);
    EXPECT_FLOAT_EQ(v.pairB[1], 12.0f);
    EXPECT_FLOAT_EQ(v.pairC[0], 2.0f);
    // A top diameter of 2 or less goes out as the plain kind.
    r.topDiameter = 2.0f;
    ToolRecordToPluginValues(r, v);
    EXPECT_EQ(v.kind, TOOL_VERTICAL);
    // The decoding gives the record back.
    r.topDiameter = 12.0f;
    // Encoded again because v still holds the plain kind from the previous step, which would lose
    // the top diameter on the way back.
    ToolRecordToPluginValues(r, v);
    ToolRecord back;
    PluginValuesToToolRecord(back, v);
    EXPECT_EQ(back.kind, TOOL_VERTICAL);
    EXPECT_FLOAT_EQ(back.topDiameter, 12.0f);
}

TEST(PluginToolValues, DependentDimensionsByKind) {
    ToolRecord ball;
    ball.kind = TOOL_BALL;
    ball.diameter = 8.0f;
    // Diameter alone is enough for a ball: radius and f both become 8 / 2.
    CompleteToolGeometry(ball);
    EXPECT_FLOAT_EQ(ball.radius, 4.0f);
    EXPECT_FLOAT_EQ(ball.valueF, 4.0f);

    ToolRecord bull;
    bull.kind = TOOL_BULL;
    bull.diameter = 12.0f;
    bull.radius = 2.0f;
    // The flat part is what the corner leaves of the half diameter, e = 12 / 2 - 2, and f equals
    // the corner radius.
    CompleteToolGeometry(bull);
    EXPECT_FLOAT_EQ(bull.valueE, 4.0f);
    EXPECT_FLOAT_EQ(bull.valueF, 2.0f);

    // A radius cutter r 3 whose arc ends at f 1: w = sqrt(9 - 4), e = 5 - w - 3.
    ToolRecord radius;
    radius.kind = TOOL_RADIUS;
    radius.diameter = 10.0f;
    radius.radius = 3.0f;
    radius.valueF = 1.0f;
    CompleteToolGeometry(radius);
    // About -0.236: e may be negative for this kind and must not be clamped to 0.
    EXPECT_NEAR(radius.valueE, 2.0 - std::sqrt(5.0), 1e-6);

    // A taper ball with a 10° flank: D = 2r (cos b + sin b tan b - tan b).
    ToolRecord taper;
    taper.kind = TOOL_TAPERBALL;
    taper.radius = 2.0f;
    taper.sideAngle = 10.0f;
    taper.baseAngle = 7.0f;
    // For this kind the diameter is a result, not an input: r 2 and 10° give about 3.356, less
    // than 2r = 4. The base angle given as 7 is cleared.
    CompleteToolGeometry(taper);
    const double b = 10.0 * M_PI / 180.0;
    EXPECT_NEAR(taper.diameter, 4.0 * (std::cos(b) + std::sin(b) * std::tan(b) - std::tan(b)), 1e-5);
    EXPECT_FLOAT_EQ(taper.baseAngle, 0.0f);
}

// ---- the answers of an NC-comment plug-in -----------------------------------------------------

struct Library {
    // The counters show whether a question was asked at all, which an unchanged tool record could
    // not tell.
    int toolCalls = 0;
    int lengthCalls = 0;
    // What Tool reports back: 0 offers no tool, 1 gives one and is asked again at the next
    // comment, 2 gives one and is not asked again until a reset.
    int answer = 1;
    int kind = 7;
    // With kind 7 and the diameter of 10 set in Tool, 5 decodes to a ball and 0 to a flat tool, so
    // the kind in the record reveals which call filled it.
    float radius = 5.0f;
    std::string lastText;
} g_library;

// The entry has no context argument, so it takes its settings from g_library and leaves its traces
// there. The unnamed parameters are not written and keep whatever the caller put in them.
void Tool(const char* text, int* kind, float* diameter, float pairA[2], float*, float*, float*, float*, float*,
          float* cuttingLength, char name[256], float* shift, int* pen, int* answer) {
    ++g_library.toolCalls;
    g_library.lastText = text;
    *kind = g_library.kind;
    *diameter = 10.0f;
    pairA[0] = g_library.radius;
    *cuttingLength = 25.0f;
    std::strcpy(name, "FROM COMMENT");
    *shift = 0.0f;
    *pen = 3;
    *answer = g_library.answer;
}

// Answers 1 at each call whatever Tool answers, so the two questions can be seen to stop
// independently. The 8 in extra[0] arrives as the shank diameter.
void Length(const char*, int* form, float* length, float*, float*, float extra[3], int* answer) {
    ++g_library.lengthCalls;
    *form = LENGTH_ONE;
    *length = 45.0f;
    extra[0] = 8.0f;
    *answer = 1;
}

class NcComQueries : public test::NcTest {
  protected:
    void SetUp() override {
        test::NcTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no case touches tables
        // that were not allocated.
        ASSERT_EQ(AllocToolTables(), 1);
        g_library = Library{};
        g_ncComPlugin.tool = g_ncComPlugin.toolFile = Tool;
        g_ncComPlugin.toolLength = g_ncComPlugin.toolLengthFile = Length;
        ResetInterpreter();
    }
    void TearDown() override {
        // The entries are global and outlive the fixture; left in place, they would be called by
        // later tests that interpret a comment.
        g_ncComPlugin = NcComPluginEntries{};
        test::NcTest::TearDown();
    }
    // Sets g_ncLine as well as passing the line on, with the line end that a block read from a
    // file has.
    static void Comment(const char* text) {
        g_ncLine = std::string(text) + "\n";
        InterpretBlock(g_ncLine);
    }
};

TEST_F(NcComQueries, AToolFromAComment_BecomesToolZeroAndCurrent) {
    Comment("G00 X0 (TOOL)");
    // The plug-in is given the whole line with its line end, not just the text in the parentheses.
    EXPECT_EQ(g_library.lastText, "G00 X0 (TOOL)\n");
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_BALL);
    EXPECT_EQ(g_toolRecords[0].name, "FROM COMMENT");
    EXPECT_EQ(g_toolPenNumbers[0], 3);
    EXPECT_EQ(g_toolLengths[0].form, LENGTH_ONE);
    EXPECT_FLOAT_EQ(g_toolLengths[0].shankDiameter, 8.0f);
    EXPECT_EQ(g_pluginToolActive, 1);
    // Filling table entry 0 is not enough: the tool must also be selected and copied into
    // g_currentTool, which the next checks compare field by field.
    EXPECT_EQ(g_currentToolNo, 0);
    EXPECT_EQ(g_currentTool.record.kind, TOOL_BALL);
    EXPECT_FLOAT_EQ(g_currentTool.record.radius, 5.0f);
    EXPECT_FLOAT_EQ(g_currentTool.lengthRecord.length, 45.0f);
    EXPECT_EQ(g_ncComResults[0], 1);
}

TEST_F(NcComQueries, AnAnswerOfTwoStopsThatQuestionUntilTheNextReset) {
    g_library.answer = 2;
    Comment("(FIRST)");
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_BALL);
    // From here a call to Tool would give a flat tool, so the ball still found after two more
    // comments proves that the record was left alone.
    g_library.radius = 0.0f;
    Comment("(SECOND)");
    Comment("(THIRD)");
    EXPECT_EQ(g_library.toolCalls, 1);
    EXPECT_EQ(g_library.lengthCalls, 3);  // the length answered 1: it is asked on
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_BALL);
    ResetInterpreter();
    Comment("(AGAIN)");
    EXPECT_EQ(g_library.toolCalls, 2);
    // The reset allowed the question again, and the tool is taken although the answer is still 2:
    // that answer stops later questions, not the current one.
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_FLAT);
}

TEST_F(NcComQueries, NoAnswerOrNoQueriesTakeNothing) {
    g_library.answer = 0;
    Comment("(NOTHING)");
    // Tool was called and filled in its values, but the answer 0 makes the caller discard them,
    // and entry 0 keeps the empty kind -1.
    EXPECT_EQ(g_library.toolCalls, 1);
    EXPECT_EQ(g_pluginToolActive, 0);
    EXPECT_EQ(g_toolRecords[0].kind, -1);
    g_library.answer = 1;
    // Switched off, the plug-in is not called at all, so the count stays at 1 even though it would
    // now answer 1.
    g_ncComEnabled = 0;
    Comment("(OFF)");
    EXPECT_EQ(g_library.toolCalls, 1);
    EXPECT_EQ(g_pluginToolActive, 0);
    g_ncComEnabled = 1;
    Comment("G01 X5 F100");  // no comment, no question
    EXPECT_EQ(g_library.toolCalls, 1);
}

TEST_F(NcComQueries, TheFilesToolOutlivesTheResets) {
    g_ncPath = "/programs/part.nc";
    // Asks about the program as a whole, so the text passed is the path and no block needs to be
    // interpreted.
    QueryNcComToolsForFile();
    EXPECT_EQ(g_library.lastText, "/programs/part.nc");
    EXPECT_EQ(g_keepPluginTool0, 1);
    EXPECT_EQ(g_pluginToolFromFile, 1);
    // Both flags set by the file question are in force here, and the reset must leave tool 0 and
    // its active mark standing.
    ResetInterpreter();
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_BALL);
    EXPECT_EQ(g_pluginToolActive, 1);
    // A line's tool alone is forgotten at the reset.
    g_keepPluginTool0 = g_pluginToolFromFile = 0;
    ResetInterpreter();
    EXPECT_EQ(g_toolRecords[0].kind, -1);
    EXPECT_EQ(g_pluginToolActive, 0);
}

// ---- a reader plug-in's tool ------------------------------------------------------------------

class ReaderTool : public test::NcTest {
  protected:
    // Reader set 0 is selected last, after the reset, and each case fills in just the entries it
    // needs before opening the program.
    void SetUp() override {
        test::NcTest::SetUp();
        ASSERT_EQ(AllocToolTables(), 1);
        ResetInterpreter();
        g_readerPlugin = 0;
    }
    void TearDown() override {
        // Deselected before its entries are cleared, so the index does not point at an empty set;
        // -1 selects no reader.
        g_readerPlugin = -1;
        g_readerPluginSet[0] = ReaderPluginEntries{};
        test::NcTest::TearDown();
    }
};

TEST_F(ReaderTool, ItsToolLengthAndHolderBecomeToolZero) {
    ReaderPluginEntries& r = g_readerPluginSet[0];
    // Reports no further records, since only the tool data taken at opening matters here.
    r.path = [](int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) { *more = 0; };
    r.tool = [](int* kind, float* diameter, float pairA[2], float*, float*, float*, float pairB[2], float*,
                float* cuttingLength, char name[256], float* shift, int* pen) {
        *kind = 105;
        *diameter = 8.0f;
        pairA[0] = 0.0f;
        pairB[1] = 11.0f;
        *cuttingLength = 16.0f;
        // An empty name counts as none: the record's optional name is expected to be unset, not an
        // empty string.
        name[0] = '\0';
        *shift = -1.0f;
        *pen = -1;
    };
    r.toolLength = [](int* form, float* length, float*, float*, float extra[3]) {
        *form = LENGTH_ONE;
        *length = 30.0f;
        extra[0] = 6.0f;
    };
    r.arbor = [](int* present, int*, int* count, float diameters[11], float lengths[10], int*) {
        *present = 1;
        *count = 1;
        diameters[0] = 25.0f;
        lengths[0] = 15.0f;
    };
    // Must be set before opening, because it is the value used in place of the plug-in's shift of
    // -1.
    g_currentTool.shift = 2.5f;
    OpenReadPluginProgram();
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_VERTICAL);
    EXPECT_FLOAT_EQ(g_toolRecords[0].topDiameter, 11.0f);
    EXPECT_FALSE(g_toolRecords[0].name.has_value());
    EXPECT_FLOAT_EQ(g_toolShifts[0], 2.5f);  // a shift below 0 keeps the current one
    EXPECT_EQ(g_toolLengths[0].form, LENGTH_ONE);
    EXPECT_FLOAT_EQ(g_toolArbors[0].diameters[0], 25.0f);
    EXPECT_EQ(g_currentToolNo, 0);
    EXPECT_EQ(g_pluginToolActive, 1);
    // Record, length and holder are each checked in the current tool too, since filling table
    // entry 0 alone would leave the tool in use unchanged.
    EXPECT_FLOAT_EQ(g_currentTool.record.diameter, 8.0f);
    EXPECT_FLOAT_EQ(g_currentTool.lengthRecord.length, 30.0f);
    EXPECT_EQ(g_currentTool.arborRecord.present, 1);
}

TEST_F(ReaderTool, WithoutAToolEntryOnlyTheStartPointIsTaken) {
    ReaderPluginEntries& r = g_readerPluginSet[0];
    // Three different values, so that mixed-up axes would show. The point must reach the start
    // point, the control point and the programmed point alike, or the first move would begin from
    // a different place than the program assumes.
    r.startPoint = [](double start[3]) {
        start[0] = 1.0;
        start[1] = 2.0;
        start[2] = 30.0;
    };
    const ToolRecord before = g_toolRecords[0];
    OpenReadPluginProgram();
    EXPECT_EQ(g_toolRecords[0].kind, before.kind);
    EXPECT_EQ(g_pluginToolActive, 0);
    const double expected[3] = {1.0, 2.0, 30.0};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(g_startPoint[a], expected[a]);
        EXPECT_EQ(g_controlPoint[a], expected[a]);
        EXPECT_EQ(g_programmedPoint[a], expected[a]);
    }
}

TEST_F(ReaderTool, AKindBelowZeroNamesNoTool) {
    ReaderPluginEntries& r = g_readerPluginSet[0];
    // Static, so that the lambda below can count without a capture. It is cleared on the next line
    // because a static keeps its value when the test is repeated in one process.
    static int lengthCalls = 0;
    lengthCalls = 0;
    r.tool = [](int* kind, float*, float*, float*, float*, float*, float*, float*, float*, char*, float*, int*) {
        *kind = -1;
    };
    r.toolLength = [](int*, float*, float*, float*, float*) { ++lengthCalls; };
    OpenReadPluginProgram();
    EXPECT_EQ(g_pluginToolActive, 0);
    // The negative kind ends the exchange: the length entry is present but must not be asked.
    EXPECT_EQ(lengthCalls, 0);
}

}  // namespace
}  // namespace kx
