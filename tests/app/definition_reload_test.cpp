// The reload of changed definition files as the main window runs it: on activation, on a change
// of its position and after a repaint, with what depends on the files refreshed, and not before a
// paused run has ended.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/definition_refresh.h"
#include "run/run_stops.h"
#include "app_test_support.h"
#include "definitions/controller_file.h"
#include "definitions/definition_reload.h"
#include "run_fixture.h"
#include "support/test_support.h"

namespace kx {
namespace {

using namespace platform;

// Base file time for these tests. Later versions of a file are stamped one or more units above it,
// so they differ from the time at which the file was first read.
constexpr std::int64_t kReadTime = 1600000000LL * 1000000000LL;
const char* const kCtlChanged = "Because the CTL-file has been update, it reads.";
const char* const kTtlChanged = "Because the TTL-file has been update, it reads.";

// Sounds in the order played, filled by the playOnce hook that InstallReload sets.
std::vector<std::string> g_sounds;

// Wires the reload service and its refresh hook by hand. It has to run after the fixture's SetUp,
// which resets the services, and it also empties the list of sounds so that a test sees only its
// own.
void InstallReload() {
    g_appServices.reloadChangedDefinitions = ReloadChangedDefinitions;
    g_definitionReloadHooks.refreshDependants = RefreshAfterDefinitionReload;
    g_sounds.clear();
    g_runObserver.playOnce = [](const char* name) { g_sounds.emplace_back(name); };
}

// A controller file read at a known time in the start-up folder.
void ReadCtlAt(const test::TempDir& dir, const std::string& bytes) {
    g_defFiles.ctlPath = dir.write("m.ctl", bytes);
    // The time is set before the read, so the read meets kReadTime and a later stamp counts as a
    // change.
    test::SetFileTime(g_defFiles.ctlPath, kReadTime);
    ReadControllerFile();
    g_startDir = CurrentFolder();
}

class MainWindowReloadTest : public test::AppFixture {
protected:
    // The order matters: the current folder moves to dir_ before ReadCtlAt takes it as the start
    // folder, and the window class is registered before the window is created. Messages and boxes
    // left from the creation are cleared last, so the tests count only their own.
    void SetUp() override {
        AppFixture::SetUp();
        ResetControllerDef();
        ASSERT_TRUE(RegisterWindowClass({"KIRVEX", MainWndProc}));
        here_ = std::make_unique<test::ScopedCurrentDir>(dir_.path());
        InstallReload();
        g_englishUi = 1;
        g_soundsOn = 1;
        ReadCtlAt(dir_, "UNIT = 1/10000\n");
        ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
        PumpReadyMessages();
        backend.ClearBoxes();
    }
    void TearDown() override {
        // The current folder is released while dir_ still exists. The base TearDown does not reset
        // the controller data, the definition files or the sound hook, so that is done here.
        here_.reset();
        ResetControllerDef();
        ResetDefinitionFiles();
        g_runObserver.playOnce = nullptr;
        AppFixture::TearDown();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const HeadlessBox& b : backend.Boxes()) texts.push_back(b.text);
        return texts;
    }
    test::TempDir dir_;
    // Declared after dir_ so that it is destroyed before the folder it refers to.
    std::unique_ptr<test::ScopedCurrentDir> here_;
};

TEST_F(MainWindowReloadTest, ActivationMoveAndRepaintEachLookAtTheFiles) {
    const Rect r = GetWindowRect(g_mainWindow);
    const struct {
        const char* what;
        void (*act)(const Rect&);
    } cases[] = {
        {"activation", [](const Rect&) { SendMessage(g_mainWindow, WM_ACTIVATE, WA_ACTIVE, 0); }},
        {"move", [](const Rect& at) { MoveWindow(g_mainWindow, at.left + 7, at.top, at.width(), at.height(), false); }},
        {"repaint",
         [](const Rect&) {
             // The window is marked as needing paint first, because UpdateWindow paints only when
             // there is something to update.
             InvalidateRect(g_mainWindow, nullptr, false);
             UpdateWindow(g_mainWindow);
         }},
    };
    std::int64_t time = kReadTime;
    int divisor = 10000;
    for (const auto& c : cases) {
        backend.ClearBoxes();
        g_sounds.clear();
        // The divisor alternates, giving 100, 10000 and 100 for the three cases, with times
        // kReadTime + 1, + 2 and + 3. Each case therefore expects a value that the one before did
        // not leave behind.
        divisor = divisor == 100 ? 10000 : 100;
        test::SetFileTime(dir_.write("m.ctl", divisor == 100 ? "UNIT = 1/100\n" : "UNIT = 1/10000\n"), ++time);
        c.act(r);
        PumpReadyMessages();
        // Told once: the repaint the re-read asks for finds the new time recorded.
        EXPECT_EQ(Boxes(), std::vector<std::string>{kCtlChanged}) << c.what;
        EXPECT_EQ(backend.Boxes().front().caption, "KIRVEX2000");
        EXPECT_EQ(g_unitDivisor, divisor) << c.what;
        EXPECT_EQ(g_sounds, std::vector<std::string>{"workset.wav"}) << c.what;
        EXPECT_EQ(g_reloadCheckState, 1);
    }
}

TEST_F(MainWindowReloadTest, AChangedToolFileRetitlesTheWindowWithTheToolChangeSound) {
    ASSERT_EQ(AllocToolTables(), 1);
    g_defFiles.ttlPath = dir_.write("t.ttl", "MAGAZINE 1 FLAT 10, 22 \"A\"\n");
    test::SetFileTime(g_defFiles.ttlPath, kReadTime);
    ReadToolFile();
    // A title that the refresh would not produce, so that any retitling shows.
    SetWindowText(g_mainWindow, "stale");
    // Only the time changes and the text stays as it was, so it is the file time that triggers the
    // re-read.
    test::SetFileTime(g_defFiles.ttlPath, kReadTime + 1);
    SendMessage(g_mainWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kTtlChanged});
    EXPECT_EQ(g_sounds, std::vector<std::string>{"toolchg.wav"});
    EXPECT_NE(GetWindowText(g_mainWindow), "stale");
}

class PausedRunReloadTest : public test::RunTest {};

// Uses the run fixture and calls the reload service directly in place of a repaint. Both ways of
// ending the pause must lead to the check that was put off.
TEST_F(PausedRunReloadTest, TheCheckWaitsForTheEndOfAPausedRun) {
    const struct {
        const char* how;
        void (*end)(WindowId);
    } cases[] = {
        {"resumed", [](WindowId w) {
             ResumeFromGo(w);
             PumpReadyMessages();
         }},
        {"aborted", [](WindowId w) { AbortPausedRun(w, false); }},
    };
    InstallOutputServices();  // the boxes of the core
    for (const auto& c : cases) {
        InstallReload();
        g_reloadCheckState = 1;
        // Each pass starts again from 1/10000 at kReadTime, since the pass before it ends with a
        // divisor of 100.
        ReadCtlAt(dir_, "UNIT = 1/10000\n");
        DefineBlock(20.0, 10.0, 0.5);
        MakeFlatTool(1, 4.0f);
        // M01 stops the run because g_stopMode is STOP_M01, and the move after it leaves the
        // resumed run something to do before M30.
        WriteProgram("T1 M06\nG00 Z5.\nM01\nX5. Y5.\nM30\n");
        g_stopMode = STOP_M01;
        Run(IDM_RUN_REAL);
        ASSERT_EQ(g_runPaused, 1) << c.how;
        test::SetFileTime(dir_.write("m.ctl", "UNIT = 1/100\n"), kReadTime + 1);
        // What a repaint of the paused window asks.
        services::ReloadChangedDefinitions(window_);
        // While paused, nothing is told and the old divisor stays in force; the request is only
        // noted in g_reloadDeferred.
        EXPECT_TRUE(backend_.Boxes().empty()) << c.how;
        EXPECT_EQ(g_unitDivisor, 10000) << c.how;
        EXPECT_EQ(g_reloadDeferred, 1) << c.how;
        c.end(window_);
        EXPECT_EQ(g_runMode, RUN_IDLE);
        // Exactly one box appears once the run is idle, without a second call to the service from
        // the test.
        ASSERT_EQ(backend_.Boxes().size(), 1u) << c.how;
        EXPECT_EQ(backend_.Boxes()[0].text, kCtlChanged);
        EXPECT_EQ(g_unitDivisor, 100) << c.how;
        backend_.ClearBoxes();
    }
}

}  // namespace
}  // namespace kx
