// The main window's keys as a user presses them: each case sets the state (Ctrl, the window in
// front, a model, a paused run) and checks what the key did.

#include "app/keyboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/menus.h"
#include "app_test_support.h"
#include "definitions/define_settings.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/surface.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "support/test_support.h"

namespace kx {
namespace {

using namespace platform;

// Shared record of the outside actions the hooks in SetUp catch: editors started, files opened and
// message boxes shown. One list for all three kinds lets a case check their order as well.
std::vector<std::string> g_calls;
// Counts WM_PAINT in CountingProc. SetUp does not clear it and itself causes painting, so a case
// that counts paints sets it to 0 first.
int g_paints = 0;

// Counts the paint and still passes the message on, so the window behaves as with the default
// handling.
LResult CountingProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    if (message == WM_PAINT) ++g_paints;
    return DefWindowProc(window, message, wParam, lParam);
}

class KeyboardTest : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ResetKeyboard();
        g_calls.clear();
        // The class must exist before CreateWindow names it; one case also creates a second window
        // of this class.
        ASSERT_TRUE(RegisterWindowClass({"KEYS", CountingProc}));
        CreateParams p;
        p.className = "KEYS";
        p.x = 0;
        p.y = 0;
        p.width = 640;
        p.height = 480;
        window = CreateWindow(p);
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
        g_mainWindow = window;
        // The view leaves out 140 columns at the left and 15 rows at the top: 640 - 140 = 500 wide
        // and 480 - 15 = 465 high. The clipboard case expects exactly that size.
        g_viewRect = {140, 15, 640, 480};
        g_viewWidth = g_viewRect.width();
        g_viewHeight = g_viewRect.height();
        // Replaces the start of an editor by a line in g_calls, so F1 and F2 can be checked
        // without running a program.
        g_runObserver.openWithProgram = [](const char* program, const char* path) {
            g_calls.push_back(std::string("edit ") + program + " " + path);
        };
        // Returning true reports the target as opened; the caller gets no failure to handle.
        g_appServices.shellOpen = [](const std::string& target) {
            g_calls.push_back("open " + target);
            return true;
        };
        backend.SetBoxObserver([](const HeadlessBox& box) { g_calls.push_back("box " + box.caption); });
    }
    // These globals outlive the fixture, so the pause, the run mode and the plug-in count go back
    // to 0 before the next case.
    void TearDown() override {
        ResetKeyboard();
        ResetRunObserver();
        SetSpawnObserver(nullptr);
        g_runPaused = 0;
        g_runMode = 0;
        g_insertedSimulatorItems = 0;
        AppFixture::TearDown();
    }
    // Calls the handler directly and leaves the backend's key state alone. A case that needs Ctrl
    // held must also call backend.SetKeyDown.
    void Press(int vk) { HandleKeyDown(window, static_cast<WParam>(vk), 1); }
    // The commands the key posted, in order.
    std::vector<unsigned> Posted() {
        std::vector<unsigned> out;
        Message m;
        // Removes each message it looks at, so a second call sees just what was posted since the
        // first. Messages other than commands are dropped.
        while (PeekMessage(m, PM_REMOVE))
            if (m.message == WM_COMMAND) out.push_back(static_cast<unsigned>(m.wParam));
        return out;
    }
    WindowId window = NO_WINDOW;
};

TEST_F(KeyboardTest, KeysThatPostCommands) {
    struct Case {
        int vk;
        int ncSelected;
        int simulators;  // simulator plug-ins loaded
        int colourMode;
        int mesh;
        double optimizeDots;
        std::vector<unsigned> posted;
    };
    // F5 to F7 need a selected NC file. F8 needs at least one simulator plug-in as well and F9
    // two. Y posts the command for the other colour mode, 32844 from 0 and 32843 from 1, unless
    // the mesh is on. N posts nothing at a factor of 1.0 but does at 2.5.
    const Case cases[] = {
        {VK_F5, 1, 0, 0, 0, 1.0, {32776}},
        {VK_F5, 0, 0, 0, 0, 1.0, {}},
        {VK_F6, 2, 0, 0, 0, 1.0, {32777}},
        {VK_F7, 1, 0, 0, 0, 1.0, {32882}},
        {VK_F8, 1, 0, 0, 0, 1.0, {}},
        {VK_F8, 1, 1, 0, 0, 1.0, {32941}},
        {VK_F9, 1, 1, 0, 0, 1.0, {}},
        {VK_F9, 1, 2, 0, 0, 1.0, {32942}},
        {VK_F9, 0, 2, 0, 0, 1.0, {}},
        {'E', 0, 0, 0, 0, 1.0, {32813}},
        {'H', 0, 0, 0, 0, 1.0, {32872}},
        {'Y', 0, 0, 0, 0, 1.0, {32844}},
        {'Y', 0, 0, 1, 0, 1.0, {32843}},
        {'Y', 0, 0, 0, 1, 1.0, {}},
        {'N', 0, 0, 0, 0, 1.0, {}},
        {'N', 0, 0, 0, 0, 2.5, {32879}},
        {'Q', 1, 0, 0, 0, 1.0, {}},
    };
    for (const Case& c : cases) {
        g_ncSelected = c.ncSelected;
        g_insertedSimulatorItems = c.simulators;
        g_colourMode = c.colourMode;
        g_meshMode = c.mesh;
        g_optimizeDots = c.optimizeDots;
        Press(c.vk);
        // Comparing the whole list also fails when a key posts a second command.
        EXPECT_EQ(Posted(), c.posted) << "key " << c.vk;
    }
}

TEST_F(KeyboardTest, GoAndTheAbortKeyActOnlyOnAPausedRunWithNobodyAwaited) {
    // The abort key is a setting, so the case fixes it before pressing it.
    g_escapeKey = VK_ESCAPE;
    Press('G');
    Press(VK_ESCAPE);
    EXPECT_TRUE(Posted().empty());

    g_runPaused = 1;
    g_runMode = 1;
    // A paused run alone is not enough: while the handshake waits, both keys must leave the run
    // mode at 1.
    g_handshakeWaiting = 1;
    Press('G');
    Press(VK_ESCAPE);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(g_runMode, 1);

    g_handshakeWaiting = 0;
    Press('G');
    EXPECT_EQ(Posted(), (std::vector<unsigned>{32774}));  // the resume of mode 1
    // The pause is set anew, so the abort step does not depend on what G left in the flag.
    g_runPaused = 1;
    Press(VK_ESCAPE);
    EXPECT_EQ(g_runMode, 0);
    EXPECT_EQ(g_runPaused, 0);
}

TEST_F(KeyboardTest, ViewPresetsAndSteps) {
    struct Case {
        int vk;
        float azimuth, elevation;
        float wantAzimuth, wantElevation;
    };
    // Keys 5 and 6 turn by 15 degrees and wrap at 360: 10 - 15 gives 355, and 350 + 15 gives 5.
    // Key 7 turns by 180: 270 becomes 90. U and D move 5 degrees next to the end stops and 10
    // further in, as in 90, 85, 75, and they stop at 0 and 90.
    const Case cases[] = {
        {'5', 10, 30, 355, 30},  {'6', 350, 30, 5, 30},   {'7', 270, 30, 90, 30},  {'1', 0, 30, 225, 30},
        {'2', 0, 30, 135, 30},   {'3', 0, 30, 45, 30},    {'4', 0, 30, 315, 30},   {VK_NUMPAD0 + 4, 0, 30, 315, 30},
        {'8', 45, 30, 0, 90},    {'9', 45, 30, 270, 90},  {'0', 45, 30, 0, 0},     {'U', 0, 90, 0, 85},
        {'U', 0, 85, 0, 75},     {'U', 0, 5, 0, 0},       {'U', 0, 0, 0, 0},       {'D', 0, 0, 0, 5},
        {'D', 0, 5, 0, 15},      {'D', 0, 85, 0, 90},     {'D', 0, 90, 0, 90},     {'R', 10, 10, 225, 30},
    };
    // R goes to these home angles, which is why its row expects 225 and 30.
    g_homeAngles[0] = 225;
    g_homeAngles[1] = 30;
    for (const Case& c : cases) {
        g_viewAzimuth = c.azimuth;
        g_viewElevation = c.elevation;
        Press(c.vk);
        EXPECT_EQ(g_viewAzimuth, c.wantAzimuth) << "key " << c.vk << " from " << c.azimuth;
        EXPECT_EQ(g_viewElevation, c.wantElevation) << "key " << c.vk << " from " << c.elevation;
        // The display keeps its own copy of the angles as doubles, which must follow the key too.
        // Whole degrees convert exactly, so EXPECT_EQ is enough.
        EXPECT_EQ(display::g_viewAngles[0], static_cast<double>(c.wantAzimuth));
    }
}

TEST_F(KeyboardTest, APresetAlreadyShownDoesNothingUnlessCtrlIsHeld) {
    g_viewAzimuth = 225;
    g_viewElevation = 30;
    // Drops the paints counted while SetUp showed the window.
    g_paints = 0;
    Press('1');
    EXPECT_EQ(g_paints, 0);
    backend.SetKeyDown(VK_CONTROL, true);
    Press('1');
    EXPECT_EQ(g_paints, 1);  // re-applied and redrawn at once
    backend.SetKeyDown(VK_CONTROL, false);
    // U at the bottom and D at the top likewise; a step that changes the view redraws it.
    g_viewElevation = 0;
    // U at 0 and D at 90 have nowhere to go, so the count stays at 1. The U after them goes from
    // 90 to 85 and brings it to 2.
    Press('U');
    g_viewElevation = 90;
    Press('D');
    EXPECT_EQ(g_paints, 1);
    Press('U');
    EXPECT_EQ(g_paints, 2);
}

TEST_F(KeyboardTest, CtrlSwitchesTheDragModeAndTheBandTakesNoKeys) {
    struct Case {
        int mode;
        int drag;
        int whileHeld;
        int afterRelease;
    };
    // Only mode 11 with a drag in progress becomes 12 and returns to 11 on release. Mode 13 keeps
    // its value while Ctrl is down but falls back to 11 afterwards. Modes 14 and 5 come through
    // unchanged.
    const Case cases[] = {
        {11, 1, 12, 11}, {11, 0, 11, 11}, {13, 0, 13, 11}, {14, 0, 14, 14}, {5, 0, 5, 5},
    };
    for (const Case& c : cases) {
        g_mouseMode = c.mode;
        g_dragActive = c.drag;
        Press(VK_CONTROL);
        EXPECT_EQ(g_mouseMode, c.whileHeld) << c.mode;
        // Mode 14 does not even record that Ctrl went down.
        EXPECT_EQ(g_ctrlDown, c.mode == 14 ? 0 : 1);
        HandleKeyUp(window, VK_CONTROL, 0);
        EXPECT_EQ(g_mouseMode, c.afterRelease) << c.mode;
        EXPECT_EQ(g_ctrlDown, 0);
    }
    // The loop ends in mode 5; the band part starts from mode 11 without a drag.
    g_dragActive = 0;
    g_mouseMode = 11;

    // Z arms the band only with a model; then every key is ignored.
    Press('Z');
    EXPECT_EQ(g_bandMode, 0);
    SetModelKindForTest(1);
    Press('Z');
    EXPECT_EQ(g_bandMode, 1);
    EXPECT_EQ(g_bandRectScreen, (Rect{140, 15, 640, 480}));
    // With a file selected F5 would post 32776, so an empty queue shows that the band swallowed
    // the key.
    g_ncSelected = 1;
    Press(VK_F5);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(KeyboardTest, XStartsThisExecutableAgainWithTheOptionsAsAnArgumentVector) {
    struct Spawned {
        std::string program;
        std::vector<std::string> arguments;
        std::string folder;
    };
    std::vector<Spawned> spawned;
    // The observer writes to a local vector by reference, so nothing may start a program once this
    // body has ended. TearDown removes it.
    SetSpawnObserver([&](const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder) {
        spawned.push_back({program, arguments, folder});
        return true;
    });
    // X builds its arguments from the options, so they are read first; the defaults give -X2 and
    // VERDO!.NC.
    g_runSettings = ReadSettings();  // no settings file here: the default options
    Press('X');
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].program, OwnExecutablePath());
    EXPECT_EQ(spawned[0].arguments, (std::vector<std::string>{"-X2", "VERDO!.NC"}));
    EXPECT_EQ(spawned[0].folder, g_startDir);

    // Quotes keep blanks; nothing is given to a shell.
    g_settings.selfExecOption = "-X5 \"my part.nc\" ;rm";
    Press('X');
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[1].arguments, (std::vector<std::string>{"-X5", "my part.nc", ";rm"}));
}

TEST_F(KeyboardTest, F1AndF2OpenFilesByWhereTheKeyCameFrom) {
    g_settingsPath = "/s/kirvex.ini";
    test::TempDir help;
    g_helpPath = help.write("index.htm", "<html></html>");
    g_iniEditorProgram = "inied";
    g_englishUi = 1;
    backend.SetKeyDown(VK_CONTROL, true);
    Press(VK_F1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"box Editing INI-FILE", "edit inied /s/kirvex.ini"}));
    // From the command palette (another window in front) F1 opens the help even with Ctrl held.
    g_calls.clear();
    // Press still passes the main window, so what differs from the first part is which window is
    // in front.
    SetForegroundWindow(NO_WINDOW);
    CreateParams p;
    p.className = "KEYS";
    const WindowId palette = CreateWindow(p);
    SetForegroundWindow(palette);
    Press(VK_F1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"open " + g_helpPath}));

    g_calls.clear();
    backend.SetKeyDown(VK_CONTROL, false);
    g_ttlEditorProgram = "ed";
    g_defFiles.ttlPath = "/d/a.ttl";
    g_defFiles.atlPath = "/d/a.atl";
    // With an ATL file loaded F2 opens two files, the ATL before the TTL; the expected list fixes
    // that order.
    g_defFiles.atlLoaded = 1;
    Press(VK_F2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"edit ed /d/a.atl", "edit ed /d/a.ttl"}));
}

TEST_F(KeyboardTest, CtrlCCopiesTheViewAndCtrlPOpensAPrivatePictureInsteadOfTmpPng) {
    SetModelKindForTest(1);
    ASSERT_TRUE(display::CreateBackBuffer(640, 480));
    // Marks the two opposite corners of the view. Minus the view's origin, (140, 15) becomes (0,
    // 0) and (639, 479) becomes (499, 464), the last pixel of a 500 by 465 image.
    display::g_backBuffer.SetPixel(140, 15, platform::MakeColour(10, 20, 30));
    display::g_backBuffer.SetPixel(639, 479, platform::MakeColour(200, 100, 50));
    backend.SetKeyDown(VK_CONTROL, true);
    Press('C');
    ASSERT_EQ(backend.ClipboardChanges(), 1);
    const Surface& clip = backend.ClipboardImage();
    ASSERT_EQ(clip.width(), 500);
    ASSERT_EQ(clip.height(), 465);
    EXPECT_EQ(clip.GetPixel(0, 0), platform::MakeColour(10, 20, 30));
    EXPECT_EQ(clip.GetPixel(499, 464), platform::MakeColour(200, 100, 50));

    test::TempDir dir;
    const std::string tmpPng = dir.write("tmp.png", "the user's own picture");
    const std::string before = CurrentFolder();
    // Runs the key inside the folder that holds tmp.png, where a picture written under that name
    // would overwrite it. The old folder is restored straight after the key, before the checks
    // that could end the case.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    Press('P');
    ASSERT_EQ(chdir(before.c_str()), 0);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(tmpPng, kept));
    EXPECT_EQ(kept, "the user's own picture");
    ASSERT_EQ(g_calls.size(), 1u);
    ASSERT_TRUE(g_calls[0].starts_with("open /tmp/kirvex-view-"));
    // Skips the five characters of "open " to get the path.
    const std::string picture = g_calls[0].substr(5);
    struct stat st {};
    ASSERT_EQ(stat(FolderPart(picture).c_str(), &st), 0);
    // The folder must be open to its owner alone; the mask leaves just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(picture, bytes));
    // A PNG file begins with one non-text byte, followed by these three letters.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // The file goes first, because rmdir removes only an empty folder.
    RemoveFile(picture);
    rmdir(FolderPart(picture).c_str());
}

TEST_F(KeyboardTest, BAndCKeepAndSwapTheUndoCopyOnlyWhenItIsKept) {
    // Without a kept undo copy C is neither a copy (no Ctrl) nor an undo.
    SetModelKindForTest(1);
    // A model exists, so it is the missing undo copy, and not a missing model, that must keep both
    // keys from painting or touching the clipboard.
    g_keepUndo = 0;
    g_paints = 0;
    Press('C');
    Press('B');
    EXPECT_EQ(backend.ClipboardChanges(), 0);
    EXPECT_EQ(g_paints, 0);
}

}  // namespace
}  // namespace kx
