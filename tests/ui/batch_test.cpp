// The batch's order of commands against a window that records what it is sent and plays the part
// of the commands (a load that finds its file or not, a selection that leaves an NC error).
#include "ui/batch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/model_state.h"
#include "app/output_files.h"
#include "run/run_end.h"
#include "app/startup.h"
#include "app/work_load.h"
#include "definitions/settings.h"
#include "model/services.h"
#include "nc/nc_errors.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "support/test_support.h"
#include "ui/command_line.h"

namespace kx {
namespace {

using namespace platform;

struct Sent {
    unsigned id;  // command id, or 0 for WM_DESTROY
    LParam lParam;
    bool operator==(const Sent& o) const { return id == o.id && lParam == o.lParam; }
};
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << (s.id == 0 ? std::string("DESTROY") : std::to_string(s.id) + "/" + std::to_string(s.lParam));
}
constexpr Sent kDestroy{0, 0};

std::vector<Sent> g_sent;
std::map<unsigned, std::function<void()>> g_effects;

LResult RecordingProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    if (message == WM_COMMAND) {
        const unsigned id = LoWord(wParam);
        g_sent.push_back({id, lParam});
        const auto effect = g_effects.find(id);
        if (effect != g_effects.end()) effect->second();
        return 0;
    }
    if (message == WM_DESTROY) {
        g_sent.push_back(kDestroy);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void ResetAll() {
    ResetServices();
    ResetOutputFiles();
    ResetStartup();
    ResetWorkLoad();
    ResetCommandLine();
    ResetBatch();
    ResetSettings();
    SetModelKindForTest(0);
    g_ncError = 0;
    g_englishUi = 1;
    g_sent.clear();
    g_effects.clear();
}

// What every run command does first when the command line asked for it unattended: the run's
// log line is opened with the program's path.
void FakeRunStart() {
    if (g_commandLineRun > 4) {
        OpenLog();
        WriteLog(g_ncPath);
    }
    g_commandLineRun = 0;
}
constexpr unsigned kRunCommands[] = {32774, 32775, 32776, 32831, 32881, 32882, 32941, 32942, 32943};

WindowId MakeWindow() {
    CreateParams p;
    p.className = "KXBATCHTEST";
    return CreateWindow(p);
}

class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        UseVirtualClock(10000);
        SetHostBackend(&backend_);
        ResetAll();
        g_settings.logFolder = dir_.path();
        SetLocalTimeSource([] { return LocalTime{2026, 12, 18, 23, 45, 0}; });
        WindowClass cls;
        cls.name = "KXBATCHTEST";
        cls.proc = RecordingProc;
        RegisterWindowClass(cls);
        window_ = MakeWindow();
        // A load makes a model and finds the named file; a run leaves its line open.
        g_effects[IDM_WORK_LOAD] = [] {
            g_workFileFound = 1;
            SetModelKindForTest(1);
        };
    }
    void TearDown() override {
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
        SetLocalTimeSource(nullptr);
        ResetAll();
        ResetServices();
    }
    // Parses the command line as the start-up does (files in the test's folder) and runs the batch.
    void Batch(const std::string& commandLine) {
        {
            test::ScopedCurrentDir here(dir_.path());
            ParseCommandLine(commandLine);
        }
        RunBatch(window_);
    }
    std::string Log() const { return test::ReadFileBytes(dir_.file("kirvex.log")); }

    HeadlessBackend backend_;
    test::TempDir dir_;
    WindowId window_ = NO_WINDOW;
};

using Sequence = std::vector<Sent>;

TEST_F(BatchTest, RunRequestsSendTheirRunCommandsInOrder) {
    dir_.write("a.nc", "G0X0\n");
    struct Case {
        const char* commandLine;
        Sequence sent;
        bool ends;
    };
    const Case cases[] = {
        // Run request 1: load and choose, nothing runs; the program stays.
        {"-X1 a.nc work.dmf", {{32784, 0}, {32771, 0}}, false},
        {"-X2 a.nc work.dmf", {{32784, 0}, {32771, 0}, {32774, 0}}, false},
        {"-X3 a.nc work.dmf", {{32784, 0}, {32771, 0}, {32775, 0}}, false},
        {"-X3f a.nc work.dmf", {{32784, 0}, {32771, 0}, {32881, 0}}, false},
        {"-X4 a.nc work.dmf", {{32784, 0}, {32771, 0}, {32776, 0}}, false},
        // Simulator slot 2 of the suffix is command 32942.
        {"-X4s2 a.nc work.dmf", {{32784, 0}, {32771, 0}, {32942, 0}}, false},
        // Fast, then the save with its kind, then the end.
        {"-X5f a.nc work.dmf -O out.stl", {{32784, 0}, {32771, 0}, {32882, 0}, {32786, 2}, kDestroy}, true},
        {"-X6 a.nc work.dmf -O out.stl,b", {{32784, 0}, {32771, 0}, {32776, 0}, {32786, 3}, kDestroy}, true},
        {"-X7 a.nc work.dmf", {{32784, 0}, {32771, 0}, {32831, 0}, kDestroy}, true},
        // No work file: the selection defines the work from the program.
        {"-X6 a.nc", {{32771, 0}, {32776, 0}, kDestroy}, true},
        // -VA: the report follows the run; opened only without "n".
        {"-VA -X2 a.nc work.dmf", {{32784, 0}, {32771, 0}, {32774, 0}, {32773, 0}}, false},
        {"-VA -X3n a.nc work.dmf", {{32784, 0}, {32771, 0}, {32775, 0}, {32773, 1}}, false},
        // -V with a run: the report comes first (the run limits it to 1), left unopened for -X5.
        {"-V -X5 a.nc work.dmf", {{32784, 0}, {32771, 0}, {32773, 1}, {32776, 0}, kDestroy}, true},
        // -V5 without a run: report and exit.
        {"-V5 a.nc", {{32771, 0}, {32773, 1}, kDestroy}, true},
        {"-V a.nc", {{32771, 0}, {32773, 0}}, false},
    };
    for (const Case& c : cases) {
        ResetAll();
        g_settings.logFolder = dir_.path();
        g_effects[IDM_WORK_LOAD] = [] {
            g_workFileFound = 1;
            SetModelKindForTest(1);
        };
        g_effects[IDM_NC_SELECT] = [] { SetModelKindForTest(1); };
        for (unsigned id : kRunCommands) g_effects[id] = FakeRunStart;
        window_ = IsWindow(window_) ? window_ : MakeWindow();
        Batch(c.commandLine);
        EXPECT_EQ(g_sent, c.sent) << c.commandLine;
        EXPECT_EQ(IsWindow(window_), !c.ends) << c.commandLine;
        EXPECT_EQ(g_exitStatus, 0) << c.commandLine;
        // Every request the batch acted on is spent: later commands are the user's.
        EXPECT_EQ(g_workFileGiven, 0) << c.commandLine;
        EXPECT_EQ(g_ncFileGiven, 0) << c.commandLine;
        EXPECT_EQ(g_verifyRequest, 0) << c.commandLine;
        EXPECT_EQ(g_outputWorkKind, 0) << c.commandLine;
        EXPECT_EQ(g_batchFast, 0) << c.commandLine;
        EXPECT_EQ(g_batchSimPlugin, 0) << c.commandLine;
        EXPECT_EQ(g_unattendedJob, 0) << c.commandLine;
    }
}

TEST_F(BatchTest, JobsCarryOutTheFirstJobOnlyThenSaveAndEnd) {
    dir_.write("work.dmf", "x");
    struct Case {
        const char* commandLine;
        Sequence sent;
    };
    const Case cases[] = {
        // Offset before rotation whatever their order; the paint after the model is drawn.
        {"-XR1 -XON 2.5 work.dmf -O out.dmf", {{32784, 0}, {32788, 1}, {32786, 1}, kDestroy}},
        {"-XR3 work.dmf -O out.stl", {{32784, 0}, {32826, 3}, {32786, 2}, kDestroy}},
        {"-XMO(10,20,0) work.dmf -O out.dmf", {{32784, 0}, {32827, 2}, {32786, 1}, kDestroy}},
        {"-XAL other.dmf work.dmf -O out.dmf", {{32784, 0}, {32895, -1}, {32786, 1}, kDestroy}},
        {"-XPP work.dmf -O out.dmf", {{32784, 0}, {32789, 0}, {32786, 1}, kDestroy}},
        {"-XPC work.dmf -O out.dmf", {{32784, 0}, {32790, 0}, {32786, 1}, kDestroy}},
        {"-XPAC work.dmf -O out.dmf", {{32784, 0}, {32820, 8}, {32786, 1}, kDestroy}},
        // The difference painting compares with the Basic Model that -K names.
        {"-K basic.dmf -XD5hp work.dmf -O out.dmf", {{32784, 0}, {32893, 0}, {32786, 1}, kDestroy}},
    };
    for (const Case& c : cases) {
        ResetAll();
        g_effects[IDM_WORK_LOAD] = [] { g_workFileFound = 1; };
        if (!IsWindow(window_)) window_ = MakeWindow();
        Batch(c.commandLine);
        EXPECT_EQ(g_sent, c.sent) << c.commandLine;
        EXPECT_FALSE(IsWindow(window_)) << c.commandLine;
        EXPECT_EQ(g_exitStatus, 0) << c.commandLine;
    }
}

TEST_F(BatchTest, JobOnAMissingWorkFileSendsNoEditAndNoSaveAndFails) {
    g_effects[IDM_WORK_LOAD] = [] { g_workFileFound = 0; };
    Batch("-XON 1 missing.dmf -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);
}

TEST_F(BatchTest, UnattendedRunWithAMissingWorkFileEndsAfterTheLoad) {
    dir_.write("a.nc", "G0X0\n");
    g_effects[IDM_WORK_LOAD] = [] { g_workFileFound = 0; };
    Batch("-X6 a.nc missing.dmf -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_FALSE(IsWindow(window_));
}

TEST_F(BatchTest, InteractiveRunWithAMissingWorkFileGoesOnWithTheProgram) {
    dir_.write("a.nc", "G0X0\n");
    g_effects[IDM_WORK_LOAD] = [] { g_workFileFound = 0; };
    Batch("-X4 a.nc missing.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, {32771, 0}, {32776, 0}}));
    EXPECT_EQ(g_exitStatus, 0);
    EXPECT_TRUE(IsWindow(window_));
}

TEST_F(BatchTest, NcErrorOfTheSelectionEndsAnUnattendedJob) {
    dir_.write("a.nc", "G0X0\n");
    g_effects[IDM_NC_SELECT] = [] { g_ncError = 21; };
    Batch("-X6 a.nc -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32771, 0}, kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);

    // A report-and-exit request on a program with an error: no report.
    ResetAll();
    window_ = MakeWindow();
    g_effects[IDM_NC_SELECT] = [] { g_ncError = 21; };
    Batch("-V6 a.nc");
    EXPECT_EQ(g_sent, (Sequence{{32771, 0}, kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);
}

TEST_F(BatchTest, MissingProgramOfAnUnattendedRunIsLoggedAndFails) {
    Batch("-D(40,30,20,0,0,0) gone.nc -X6 -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(Log(), "2026/12/18 23:45:00：gone.nc - The NC data does not exist.\n");

    // Without the work box there is nothing else to do before saying so.
    ResetAll();
    g_settings.logFolder = dir_.path();
    window_ = MakeWindow();
    Batch("-X7 gone.nc");
    EXPECT_EQ(g_sent, (Sequence{kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);
}

TEST_F(BatchTest, MissingProgramOfAnInteractiveRunIsNoError) {
    // -X4 with a program that does not open: the request is dropped, the work still loads.
    Batch("-X4 work.dmf gone.nc");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}}));
    EXPECT_EQ(g_exitStatus, 0);
    EXPECT_EQ(Log(), "");
}

TEST_F(BatchTest, UnattendedRunWithoutAWorkpieceIsLoggedAndFails) {
    // A load that ends without a model (a damaged file) and a program that defines none.
    dir_.write("a.nc", "G0X0\n");
    g_effects[IDM_WORK_LOAD] = [] { g_workFileFound = 1; };
    Batch("-X6 a.nc bad.dmf -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, {32771, 0}, kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);
    // The file is there: it is named, and not as missing.
    EXPECT_EQ(Log(), "2026/12/18 23:45:00：bad.dmf - The Work data could not be read.\n");
}

TEST_F(BatchTest, UnattendedRunThatDoesNotStartIsLoggedAndFails) {
    // The fast run's command takes no action here: no run line, so no save and a failure.
    dir_.write("a.nc", "G0X0\n");
    Batch("-X5f a.nc work.dmf -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, {32771, 0}, {32882, 0}, kDestroy}));
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(Log(), "2026/12/18 23:45:00：a.nc - The run did not start.\n");
}

TEST_F(BatchTest, UnattendedRunEndsItsLogLineAfterTheSave) {
    dir_.write("a.nc", "G0X0\n");
    // The run opens the log and writes its head; the batch writes the line end after the save.
    g_effects[IDM_RUN_RESULT] = [] {
        OpenLog();
        WriteLog("a.nc");
    };
    g_effects[IDM_WORK_SAVE] = [] { WriteLogText("(saved)"); };
    Batch("-X6 a.nc work.dmf -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, {32771, 0}, {32776, 0}, {32786, 1}, kDestroy}));
    EXPECT_EQ(Log(), "2026/12/18 23:45:00：a.nc(saved)\n");
    EXPECT_EQ(g_logFile, nullptr);
}

TEST_F(BatchTest, RunThatFailedUnmachinedIsNotSavedWhenUnattended) {
    dir_.write("a.nc", "G0X0\n");
    // The run ends on its start code, nothing machined: its line carries the alarm.
    g_effects[IDM_RUN_RESULT] = [] {
        FakeRunStart();
        WriteLogText("(1) - Start Code(%) is Not Found !");
        g_exitStatus = -1;
        g_runFailedUnmachined = 1;
    };
    Batch("-X6 a.nc work.dmf -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, {32771, 0}, {32776, 0}, kDestroy}));
    EXPECT_EQ(g_outputWorkKind, 0);
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(Log(), "2026/12/18 23:45:00：a.nc(1) - Start Code(%) is Not Found !\n");
    EXPECT_EQ(g_logFile, nullptr);

    // A run with the user there saves what the command line asked for.
    ResetAll();
    window_ = MakeWindow();
    g_effects[IDM_WORK_LOAD] = [] {
        g_workFileFound = 1;
        SetModelKindForTest(1);
    };
    g_effects[IDM_RUN_RESULT] = [] { g_runFailedUnmachined = 1; };
    Batch("-X4 a.nc work.dmf -O out.dmf");
    EXPECT_EQ(g_sent, (Sequence{{32784, 0}, {32771, 0}, {32776, 0}, {32786, 1}}));
}

TEST_F(BatchTest, BoxesOfAnUnattendedJobBecomeLogLinesAndKeepTheRunLineWhole) {
    dir_.write("a.nc", "G0X0\n");
    // -X5 keeps the display, but nobody answers: the save's box goes to the log while the run's
    // line is still open, and that line stays whole.
    g_effects[IDM_RUN_RESULT] = [] {
        OpenLog();
        WriteLog("a.nc");
    };
    g_effects[IDM_WORK_SAVE] = [] {
        EXPECT_EQ(ShowBox(g_mainWindow, "Write Error", "Disk Over?", MB_OK | MB_TOPMOST), IDOK);
    };
    Batch("-X5 a.nc work.dmf -O out.dmf");
    EXPECT_TRUE(backend_.Boxes().empty());
    // The save's box is its failure: the job fails with it.
    EXPECT_EQ(g_exitStatus, -1);
    EXPECT_EQ(Log(),
              "2026/12/18 23:45:00：out.dmf - Disk Over? - Write Error\n"
              "2026/12/18 23:45:00：a.nc\n");
}

}  // namespace
}  // namespace kx
