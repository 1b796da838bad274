/*
 * Checks at which program lines a run halts under each stop mode. A line reaches the check as an
 * argument or through g_ncLine, and 1 means stop. The mode, the one-shot request and the reader
 * plug-in are globals, so each test sets the ones it relies on before it calls.
 */
#include "nc/stop_conditions.h"

#include <string>
#include <vector>

#include "nc/line_source.h"
#include "nc_fixture.h"

namespace kx {
namespace {

using StopConditions = test::NcTest;

TEST_F(StopConditions, StopTable) {
    struct Case {
        int mode;
        std::string line;
        int stops;
    };
    // With two M codes on a line the last one decides: M03 M00 stops, M00 M03 does not. Codes
    // inside a comment do not count, and STOP_M01 stops at M00 too.
    const std::vector<Case> cases = {
        {STOP_M00, "M00\n", 1},        {STOP_M00, "M01\n", 0},         {STOP_M00, "M03 M00\n", 1},
        {STOP_M00, "M00 M03\n", 0},    {STOP_M00, "(M00)\n", 0},       {STOP_M00, "M30\n", 0},
        {STOP_M00, "M0\n", 1},         {STOP_M00, "G01 X1\n", 0},      {STOP_M00, "M00(note\n", 1},
        {STOP_M01, "M01\n", 1},        {STOP_M01, "M1\n", 1},          {STOP_M01, "M00\n", 1},
        {STOP_M01, "M02\n", 0},        {STOP_M01, "(M1) M3\n", 0},     {STOP_SINGLE, "G01 X1\n", 1},
        {STOP_NONE, "M00\n", 0},       {STOP_DEFINED, "T01 M06\n", 1}, {STOP_DEFINED, "t01 m06\n", 0},
        {STOP_DEFINED, "G01 X1\n", 0},
    };
    // One match is enough: T01 M06 contains M06 though not T99. Case counts, so t01 m06 runs on.
    const std::vector<std::string> strings = {"M06", "T99"};
    for (const auto& c : cases) {
        g_stopMode = c.mode;
        EXPECT_EQ(CheckLineStopWith(c.line, strings), c.stops) << c.mode << " " << c.line;
    }
}

TEST_F(StopConditions, OneShotRequestStopsOnce) {
    g_stopMode = STOP_NONE;
    g_runCore.stopRequest = 1;
    EXPECT_EQ(CheckLineStop("G01 X1\n"), 1);
    // The check itself uses up the request, so the same line passes the second time.
    EXPECT_EQ(g_runCore.stopRequest, 0);
    EXPECT_EQ(CheckLineStop("G01 X1\n"), 0);
}

void NoRecord(int*, int*, double*, double*, double*, int*, double*, unsigned char*, int*, int* more) {
    *more = 0;
}

TEST_F(StopConditions, ReaderPluginStopsOnlyInSingleBlock) {
    g_readerPluginSet[0].path = NoRecord;
    g_readerPlugin = 0;
    g_stopMode = STOP_M00;
    EXPECT_EQ(CheckLineStop("M00\n"), 0);
    g_stopMode = STOP_SINGLE;
    EXPECT_EQ(CheckLineStop("M00\n"), 1);
}

TEST_F(StopConditions, BlockStopTestsTheLineBuffer) {
    g_stopMode = STOP_M00;
    g_ncLine = "M00\n";
    g_lookAheadLines.count = 1;
    // G01 would not stop in this mode, so a result of 1 can only come from g_ncLine.
    g_lookAheadLines.lines[0] = "G01\n";  // without PRE READ the queue is not looked at
    EXPECT_EQ(CheckBlockStop(), 1);
}

}  // namespace
}  // namespace kx
