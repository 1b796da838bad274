// What a run keeps for later, through the real start-up on the headless back end: with a script
// at the window the undo copy is taken before the run cuts (undo shows the block again) and the
// line words say which NC line cut a cell (what a pick of the cell reads); an unattended run that
// nobody can see or drive makes neither, nor the display lattice or the back buffer, and cuts the
// same.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "block_startup.h"
#include "display/view_surfaces.h"
#include "model/work_grid.h"
#include "resources/command_ids.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using platform::WindowId;

// Tool 1 of the example (a D50 face mill) plunges 1 mm at X 56, Y 40 and feeds to X 60: the cell
// at X 84 is reached only by the feed (the plunge reaches X 81), at the tool's flat bottom.
constexpr const char* kFacing =
    "%\n"
    "G90 G00 X56. Y40. Z1.\n"
    "G01 Z-1. F1000\n"
    "X60.\n"
    "%\n";
constexpr int kFeedLine = 4;

class LeanSession : public test::BlockStartupTest {
  protected:
    struct Seen {
        bool closed = false;
        float plungeZ = 99.0f, feedZ = 99.0f;
        int feedLine = -1;
        bool undoCopy = false, lineWords = false, lattice = false, backBuffer = false;
    };

    void SetUp() override {
        BlockStartupTest::SetUp();
        backend_->SetWindowClosingObserver([this](WindowId w) {
            if (w != g_mainWindow) return;
            seen_.closed = true;
            const int row = static_cast<int>(std::lround(40.0 / g_pitch));
            const auto cell = [row](double x) { return static_cast<int>(std::lround(x / g_pitch)) + row * g_gridNx; };
            if (g_workZ != nullptr) {
                seen_.plungeZ = g_workZ[cell(60.0)];
                seen_.feedZ = g_workZ[cell(84.0)];
            }
            if (g_cellLine != nullptr) seen_.feedLine = g_cellLine[cell(84.0)];
            seen_.undoCopy = g_workZUndo != nullptr;
            seen_.lineWords = g_cellLine != nullptr;
            seen_.lattice = g_latticePoints != nullptr;
            seen_.backBuffer = display::g_backBuffer.width() > 0;
        });
    }
    // The block with the facing program on the command line; script lines when given (then the
    // window stays for them and is closed at their end).
    int Start(const std::string& script, const std::string& extraArgs) {
        if (!script.empty()) backend_->AddScript(script + "\nclose\n");
        InstallServices();
        const std::string nc = dir_.write("facing.nc", kFacing);
        return StartOnBlock("[Define]\nPITCH(WORK)=0.25\nPITCH(MOVE)=0.5\nSOUND=OFF\n", extraArgs + " " + nc);
    }

    Seen seen_;
};

TEST_F(LeanSession, WithTheWindowAnUndoAfterTheRunShowsTheBlockAsItWasBeforeIt) {
    ASSERT_EQ(Start("command " + std::to_string(IDM_RUN_RESULT), ""), 0);
    ASSERT_TRUE(seen_.closed);
    EXPECT_FLOAT_EQ(seen_.plungeZ, -1.0f);
    EXPECT_FLOAT_EQ(seen_.feedZ, -1.0f);
    // The line words exist and name the feed, as a pick of that cell shows it.
    EXPECT_EQ(seen_.feedLine, kFeedLine);
    EXPECT_TRUE(seen_.undoCopy);
    EXPECT_TRUE(seen_.lattice);
    EXPECT_TRUE(seen_.backBuffer);

    TearDown();
    SetUp();
    ASSERT_EQ(Start("command " + std::to_string(IDM_RUN_RESULT) + "\nkey C", ""), 0);
    ASSERT_TRUE(seen_.closed);
    EXPECT_FLOAT_EQ(seen_.plungeZ, 0.0f);
    EXPECT_FLOAT_EQ(seen_.feedZ, 0.0f);
    // Undo again: the run's cut is back.
    TearDown();
    SetUp();
    ASSERT_EQ(Start("command " + std::to_string(IDM_RUN_RESULT) + "\nkey C\nkey C", ""), 0);
    EXPECT_FLOAT_EQ(seen_.feedZ, -1.0f);
}

// The unattended run of the same program (-X6) with nothing at the window, as the program finds
// it started from a shell with no script: the same cut, none of the buffers only others read. A
// script attached keeps them all.
TEST_F(LeanSession, AnUnattendedRunNobodyWatchesMakesNoBufferOnlyAWindowOrACommandReads) {
    struct Case {
        bool script;
        bool kept;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.script ? "with a script" : "alone");
        TearDown();
        SetUp();
        if (!c.script) g_inputAttached = 0;  // what the entry sets when no script is on standard input
        ASSERT_EQ(Start(c.script ? "wait 1" : "", " -X6"), 0);
        ASSERT_TRUE(seen_.closed);
        EXPECT_FLOAT_EQ(seen_.plungeZ, -1.0f);
        EXPECT_FLOAT_EQ(seen_.feedZ, -1.0f);
        EXPECT_EQ(seen_.undoCopy, c.kept);
        EXPECT_EQ(seen_.lineWords, c.kept);
        EXPECT_EQ(seen_.backBuffer, c.kept);
        EXPECT_FALSE(seen_.lattice);  // without a display nothing has asked for it
        if (c.kept) {
            EXPECT_EQ(seen_.feedLine, kFeedLine);
        }
    }
}

}  // namespace
}  // namespace kx
