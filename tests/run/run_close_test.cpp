// Closing the window while a run goes on: the close waits in the queue behind the run, which ends
// as the abort key would end it, and the close follows; a paused run is ended the same way before
// the window goes.
#include <gtest/gtest.h>

#include "app/run_fixture.h"

namespace kx {
namespace {

using namespace platform;
using test::RunTest;
using test::kSlot;

TEST_F(RunTest, AClosedWindowEndsTheRunAsTheAbortKeyDoesAndTheCloseStaysQueued) {
    struct Case {
        const char* mode;
        unsigned command;
    };
    const Case cases[] = {{"machining", IDM_RUN_REAL}, {"result", IDM_RUN_RESULT}};
    for (const Case& c : cases) {
        DefineBlock(20.0, 10.0, 0.5);
        MakeFlatTool(1, 4.0f);
        WriteProgram(kSlot);
        g_exitStatus = 0;
        // The user clicked the window's close button while the run held the GUI thread.
        ASSERT_TRUE(PostMessage(window_, WM_CLOSE, 0, 0));
        Run(c.command);
        EXPECT_EQ(g_runMode, RUN_IDLE) << c.mode;
        EXPECT_EQ(g_exitStatus, 0) << c.mode;             // as the abort key: no failure of its own
        EXPECT_TRUE(backend_.Boxes().empty()) << c.mode;  // an abort shows no alarm
        for (int a = 0; a < 3; ++a) EXPECT_EQ(g_controlPoint[a], g_startPoint[a]) << c.mode;
        EXPECT_FLOAT_EQ(Z(10, 5), 0.0f) << c.mode;  // broken off before the slot was cut
        // The close is still there for the program's loop, which ends the program with it.
        Message msg;
        ASSERT_TRUE(PeekMessage(msg, PM_REMOVE)) << c.mode;
        EXPECT_EQ(msg.message, WM_CLOSE) << c.mode;
        EXPECT_EQ(msg.window, window_) << c.mode;
    }
    // Without a close the same run cuts the slot.
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    Run(IDM_RUN_RESULT);
    EXPECT_FLOAT_EQ(Z(10, 5), -2.0f);
}

TEST_F(RunTest, ClosingTheWindowOfAPausedRunEndsTheRunFirst) {
    DefineBlock(20.0, 10.0, 0.5);
    MakeFlatTool(1, 4.0f);
    WriteProgram(kSlot);
    g_stopMode = STOP_SINGLE;
    Run(IDM_RUN_RESULT);
    ASSERT_EQ(g_runPaused, 1);
    ASSERT_NE(g_ncFile, nullptr);
    MainWndProc(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_runPaused, 0);
    EXPECT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(g_runTimer, 0u);
    EXPECT_EQ(g_ncFile, nullptr);  // the program's file is closed
    EXPECT_FALSE(IsWindow(window_));
    window_ = NO_WINDOW;
}

}  // namespace
}  // namespace kx
