/*
 * Drives the main window by messages, commands and a virtual clock, and checks the message order,
 * timers, settings and menu states that follow. RecordingMain is registered as the window
 * procedure, logs what arrives with its time and passes it on to MainWndProc, so the real handling
 * runs. Hooks in g_appServices write batch starts, dialogs and saves into logs instead of doing
 * the work. These logs are globals that SetUp empties before it registers the class, and that must
 * happen before a case calls CreateMainWindow. Timers take effect once a case advances the clock
 * or pumps messages.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/commands.h"
#include "app_test_support.h"
#include "definitions/define_settings.h"

namespace kx {
namespace {

using namespace platform;

// One message as it reached the window, stamped in milliseconds of the virtual clock.
struct Event {
    unsigned message;
    WParam wParam;
    std::int64_t time;
};
std::vector<Event> g_events;
std::vector<std::int64_t> g_batchTimes;
// Times at which a pending resize ended; a burst of size changes must leave exactly one entry.
std::vector<std::int64_t> g_settles;
std::vector<int> g_dialogs;
int g_saves = 0;

LResult RecordingMain(WindowId w, unsigned m, WParam wp, LParam lp) {
    // Logged before the handling, so messages sent from inside the handler come after the one that
    // caused them.
    g_events.push_back({m, wp, NowMs()});
    // A settled resize is the timer tick that ends the pending resize (and projects the lattice).
    const bool pending = g_resizePending != 0;
    const LResult r = MainWndProc(w, m, wp, lp);
    // Needs the flag from before and after the call: a tick that finds the resize still pending
    // afterwards is not counted as settled.
    if (m == WM_TIMER && wp == TIMER_RESIZE && pending && g_resizePending == 0) g_settles.push_back(NowMs());
    return r;
}

class MainWindowTest : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        g_events.clear();
        g_batchTimes.clear();
        g_settles.clear();
        g_dialogs.clear();
        g_saves = 0;
        // The window made by CreateMainWindow is of this class, which is how its messages get into
        // g_events.
        ASSERT_TRUE(RegisterWindowClass({"KIRVEX", RecordingMain}));
        g_appServices.runBatch = [](WindowId) { g_batchTimes.push_back(NowMs()); };
        // Records the dialog's id and returns 0 at once, so no case waits for a user.
        g_appServices.runDialog = [](int id, WindowId) {
            g_dialogs.push_back(id);
            return 0;
        };
        g_appServices.saveSettings = [](WindowId) { ++g_saves; };
    }
    std::vector<unsigned> Messages() const {
        std::vector<unsigned> out;
        for (const Event& e : g_events) out.push_back(e.message);
        return out;
    }
    // Gives the first position of the message, or -1 when it never came; callers check for that
    // before using it as an index.
    int IndexOf(unsigned message) const {
        for (std::size_t i = 0; i < g_events.size(); ++i)
            if (g_events[i].message == message) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(MainWindowTest, CreationSequenceThenTheFirstPaintStartsTheBatchTenMillisecondsLater) {
    // Must be set before the window is created, because the first paint already happens during
    // creation.
    g_batchRequested = 1;
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    // The WM_PAINT is the last message logged by creation, so this is also the time the batch
    // timer started.
    const std::int64_t painted = NowMs();
    const auto m = Messages();
    // Guards the fixed positions read below; without it a short log would be read past its end.
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(m[0], WM_CREATE);
    EXPECT_EQ(m[1], WM_SIZE);
    EXPECT_EQ(m[2], WM_MOVE);
    EXPECT_EQ(m.back(), WM_PAINT);
    EXPECT_EQ(std::count(m.begin(), m.end(), WM_PAINT), 1);
    EXPECT_EQ(g_reloadCheckState, 1);
    EXPECT_EQ(g_mainMenu, GetMenu(g_mainWindow));
    EXPECT_EQ(g_batchRequested, 0);
    EXPECT_EQ(TimerInterval(g_mainWindow, TIMER_BATCH), 10u);
    // A second paint while the timer runs does not start it again.
    AdvanceVirtualClock(5);
    // The second paint comes 5 ms into the 10 ms wait. Had it started the timer anew, the batch
    // would run at 15 and not at 10.
    InvalidateRect(g_mainWindow, nullptr, false);
    UpdateWindow(g_mainWindow);
    Message msg;
    while (g_batchTimes.empty() && GetMessage(msg)) DispatchMessage(msg);
    ASSERT_EQ(g_batchTimes.size(), 1u);
    EXPECT_EQ(g_batchTimes[0] - painted, 10);
    EXPECT_FALSE(HasTimer(g_mainWindow, TIMER_BATCH));
    // Pumps once more to show that the timer was a single shot and no second batch follows.
    PumpReadyMessages();
    EXPECT_EQ(g_batchTimes.size(), 1u);
}

TEST_F(MainWindowTest, NoDisplayCreatesMinimisedAndStartsTheBatchAHundredMillisecondsAfterTheFirstSize) {
    // Without a display the window is created minimised, so the first WM_SIZE and not a paint has
    // to start the batch.
    g_noDisplay = 1;
    g_batchRequested = 1;
    const std::int64_t start = NowMs();
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    EXPECT_TRUE(IsIconic(g_mainWindow));
    EXPECT_EQ(IndexOf(WM_SIZE), 1);
    EXPECT_EQ(TimerInterval(g_mainWindow, TIMER_BATCH), 100u);
    Message msg;
    while (g_batchTimes.empty() && GetMessage(msg)) DispatchMessage(msg);
    ASSERT_EQ(g_batchTimes.size(), 1u);
    // Measured from before the creation: the virtual clock stands still meanwhile, so the whole
    // 100 ms are the timer's.
    EXPECT_EQ(g_batchTimes[0] - start, 100);
    EXPECT_EQ(g_modePopup, NO_MENU);  // creation stops before the display's parts
}

TEST_F(MainWindowTest, CloseSavesTheSettingsOnlyWithADisplay) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    SendMessage(g_mainWindow, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(IsWindow(g_mainWindow));
    EXPECT_EQ(g_saves, 1);
    Message msg;
    // GetMessage returns false for WM_QUIT, yet still fills in the message, which the next check
    // reads.
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_FALSE(QueueIdleForever());

    // Starts the second half on a fresh host, hence the new registration. g_saves is not cleared,
    // so a count still at 1 shows that closing without a display saved nothing.
    ResetHost();
    ASSERT_TRUE(RegisterWindowClass({"KIRVEX", RecordingMain}));
    g_noDisplay = 1;
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    PostMessage(g_mainWindow, WM_CLOSE, 0, 0);
    RunLoop();
    EXPECT_EQ(g_saves, 1);
    EXPECT_EQ(QuitCode(), 0);
}

TEST_F(MainWindowTest, ABurstOfSizeChangesGivesOneSettledRedraw) {
    SetModelKindForTest(1);
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    PumpReadyMessages();
    const Rect r = GetWindowRect(g_mainWindow);
    std::int64_t last = 0;
    for (int i = 1; i <= 4; ++i) {
        // Widens the window by 10, 20, 30 and 40 pixels, 100 ms apart. Each change comes before
        // the quiet time of more than 350 ms is over, so it puts the redraw off again.
        MoveWindow(g_mainWindow, r.left, r.top, r.width() + 10 * i, r.height(), true);
        last = NowMs();
        AdvanceVirtualClock(100);
        PumpReadyMessages();
    }
    Message msg;
    while (g_settles.empty() && GetMessage(msg)) DispatchMessage(msg);
    ASSERT_EQ(g_settles.size(), 1u);
    // The wait counts from the last change and not from the first: more than 350 and at most 400
    // ms.
    EXPECT_GT(g_settles[0] - last, 350);
    EXPECT_LE(g_settles[0] - last, 400);
    EXPECT_EQ(g_resizePending, 0);
    EXPECT_FALSE(HasTimer(g_mainWindow, TIMER_RESIZE));
}

TEST_F(MainWindowTest, RestoringToTheFormerSizeOnlyRepaintsThePanel) {
    SetModelKindForTest(1);
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    // The first size with a model settles too; let it.
    for (int i = 0; i < 10; ++i) {
        // Ten steps of 50 ms make 500, beyond the 400 ms within which the burst case sees a resize
        // settle.
        AdvanceVirtualClock(50);
        PumpReadyMessages();
    }
    ASSERT_FALSE(HasTimer(g_mainWindow, TIMER_RESIZE));
    ShowWindow(g_mainWindow, SW_MINIMIZE);
    // Minimising stores the view size to compare with on restoring; 0 means that nothing is
    // stored.
    EXPECT_GT(g_minimisedViewSize[0], 0);
    g_forcePanelPaint = 0;
    ShowWindow(g_mainWindow, SW_RESTORE);
    EXPECT_EQ(g_forcePanelPaint, 1);
    EXPECT_FALSE(HasTimer(g_mainWindow, TIMER_RESIZE));
    EXPECT_EQ(g_minimisedViewSize[0], 0);
    const Rect r = GetWindowRect(g_mainWindow);
    // The counterpart: a width that really differs by 50 must start the resize timer, so its
    // absence above means something.
    MoveWindow(g_mainWindow, r.left, r.top, r.width() + 50, r.height(), true);
    EXPECT_TRUE(HasTimer(g_mainWindow, TIMER_RESIZE));
}

TEST_F(MainWindowTest, WithoutAutoResizeTheViewCentreFollowsTheNewSize) {
    SetModelKindForTest(1);
    g_autoResizeWork = 0;
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    const Rect r = GetWindowRect(g_mainWindow);
    // A fit changes the scale; without UPDATE the scale stays and only the origin follows.
    display::g_viewScale = 3.25;
    MoveWindow(g_mainWindow, r.left, r.top, 400, 300, true);
    EXPECT_EQ(display::g_viewScale, 3.25);
    EXPECT_EQ(g_viewMidX, (g_viewRect.left + g_viewRect.right) / 2);
    EXPECT_EQ(g_viewMidY, (g_viewRect.top + g_viewRect.bottom) / 2);
    // The origin lies half a pixel beyond the whole-number centre.
    EXPECT_EQ(display::g_screenOrigin[0], g_viewMidX + 0.5);
    EXPECT_EQ(display::g_screenOrigin[1], g_viewMidY + 0.5);
    // With the setting on, the same kind of move fits the model again, which must replace the 3.25
    // set by hand.
    g_autoResizeWork = 1;
    MoveWindow(g_mainWindow, r.left, r.top, 500, 300, true);
    EXPECT_NE(display::g_viewScale, 3.25);
}

TEST_F(MainWindowTest, TheOldWheelDriversRollArrivesAsAWheelMessageWithTheKeyFlags) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    PumpReadyMessages();
    g_wheelSupport = 1;
    g_wheelMessage = RegisterWindowMessage("MSWHEEL_ROLLMSG");
    backend.SetKeyDown(VK_CONTROL, true);
    // Forgets the messages of creation, so IndexOf finds just what the roll caused.
    g_events.clear();
    // The old driver sends the bare distance as its wParam. As 16 bits, -120 is 65536 - 120 =
    // 65416, or 0xFF88.
    SendMessage(g_mainWindow, g_wheelMessage, static_cast<WParam>(static_cast<std::uint16_t>(-120)), 77);
    PumpReadyMessages();
    const int at = IndexOf(WM_MOUSEWHEEL);
    ASSERT_GE(at, 0);
    // The distance has moved to the high word, and the low word carries the key flags, here Ctrl
    // from the backend's key state.
    EXPECT_EQ(g_events[static_cast<std::size_t>(at)].wParam,
              (static_cast<WParam>(0xFF88) << 16) | MK_CONTROL);
    EXPECT_EQ(GetFocus(), g_mainWindow);
}

TEST_F(MainWindowTest, QuestionMarkAndSlashOpenTheVersionDialog) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    backend.InjectChar(g_mainWindow, '?');
    // The question mark arrives as a character, the slash as a key without Shift. Both must end in
    // dialog 103, hence two equal entries.
    backend.SetKeyDown(VK_SHIFT, false);
    backend.InjectKey(g_mainWindow, VK_OEM_2, true);
    RunLoop();
    EXPECT_EQ(g_dialogs, (std::vector<int>{103, 103}));
}

TEST_F(MainWindowTest, CommandsChangeTheSettingsAndTheirChecks) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    // Sends instead of posting, so the command is finished when the next line checks its effect.
    auto command = [](unsigned id) { SendMessage(g_mainWindow, WM_COMMAND, id, 0); };
    auto checked = [](unsigned id) { return (GetMenuState(g_mainMenu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    command(32856);
    EXPECT_EQ(g_stopMode, STOP_SINGLE);
    EXPECT_TRUE(checked(32856));
    // The highest arbor check mode pauses the run, so g_checkPauses must follow in the same
    // command.
    command(32898);
    EXPECT_EQ(g_arborCheckMode, 4);
    EXPECT_EQ(g_checkPauses, 1);
    command(32846);
    EXPECT_EQ(g_heightCheckMode, 2);
    command(32866);
    EXPECT_EQ(g_dmfSaveLevel, 3);
    EXPECT_TRUE(checked(32866));
    command(32868);
    EXPECT_EQ(g_keepUndo, 1);
    EXPECT_EQ(g_keepCellLines, 0);
    EXPECT_EQ(g_mouseMode, 11);
    command(32870);
    EXPECT_EQ(GetMenuState(g_mainMenu, 32822, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The starting value is not fixed here, so it is read first; 1 - sound is then the opposite of
    // 0 or 1.
    const int sound = g_soundsOn;
    command(32794);
    EXPECT_EQ(g_soundsOn, 1 - sound);
    EXPECT_EQ(checked(32794), g_soundsOn != 0);
    const int progress = g_progressBarOn;
    command(32829);
    EXPECT_EQ(g_progressBarOn, 1 - progress);
    // The D and H offsets open the same dialog.
    command(32841);
    EXPECT_EQ(g_offsetTableIsH, 0);
    command(32842);
    EXPECT_EQ(g_offsetTableIsH, 1);
    // Both commands open dialog 234; only g_offsetTableIsH tells it which table to show.
    EXPECT_EQ(g_dialogs, (std::vector<int>{234, 234}));
    // Unknown ids go to the default handling.
    EXPECT_EQ(SendMessage(g_mainWindow, WM_COMMAND, 4242, 0), 0);
}

TEST_F(MainWindowTest, TheRetentionLevelStaysWhileAModelExists) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    SetModelKindForTest(1);
    // Records both values beforehand, as the command has to leave them as they were, whatever they
    // are.
    const int undo = g_keepUndo, lines = g_keepCellLines;
    SendMessage(g_mainWindow, WM_COMMAND, 32870, 0);
    EXPECT_EQ(g_keepUndo, undo);
    EXPECT_EQ(g_keepCellLines, lines);
}

TEST_F(MainWindowTest, AColourModeChangeWithoutAModelEnablesNoModelCommand) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    g_colourMode = 0;
    SendMessage(g_mainWindow, WM_COMMAND, 32844, 0);
    EXPECT_EQ(g_colourMode, 1);
    EXPECT_TRUE(GetMenuState(g_mainMenu, 32844, MF_BYCOMMAND) & MF_CHECKED);
    // The colour command updates menus too, but without a model these four commands must stay
    // greyed.
    for (unsigned id : {32786u, 32895u, 32789u, 32815u})
        EXPECT_EQ(GetMenuState(g_mainMenu, id, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << id;
}

TEST_F(MainWindowTest, UnchangedModesDoNothing) {
    SetModelKindForTest(1);
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    g_colourMode = 1;
    // The title serves as a probe: a command that really changes the mode rewrites it, an ignored
    // one leaves this text.
    SetWindowText(g_mainWindow, "untouched");
    SendMessage(g_mainWindow, WM_COMMAND, 32844, 0);
    EXPECT_EQ(GetWindowText(g_mainWindow), "untouched");
    SendMessage(g_mainWindow, WM_COMMAND, 32843, 0);
    EXPECT_EQ(g_colourMode, 0);
    EXPECT_NE(GetWindowText(g_mainWindow), "untouched");

    g_differenceMode = 0;
    // Clears the check by hand. If choosing the current mode did any work, it would set the check
    // again.
    CheckMenuItem(g_mainMenu, 32891, MF_BYCOMMAND | MF_UNCHECKED);
    SendMessage(g_mainWindow, WM_COMMAND, 32891, 0);
    EXPECT_EQ(GetMenuState(g_mainMenu, 32891, MF_BYCOMMAND) & MF_CHECKED, 0u);
    SendMessage(g_mainWindow, WM_COMMAND, 32892, 0);
    EXPECT_EQ(g_differenceMode, 1);
}

TEST_F(MainWindowTest, ChoosingAMouseModeWithCtrlKeepsThePickedPoints) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    // Invented values, enough to see whether a mode change clears the picked points.
    g_pathPointCount = 5;
    g_popupClickPending = 1;
    backend.SetKeyDown(VK_CONTROL, true);
    SendMessage(g_mainWindow, WM_COMMAND, 250, 0);
    EXPECT_EQ(g_mouseMode, 1);
    EXPECT_EQ(g_pathPointCount, 5);
    EXPECT_EQ(g_popupClickPending, 0);
    backend.SetKeyDown(VK_CONTROL, false);
    // Without Ctrl a new mode starts from no points, so the 5 kept above drop to 0.
    SendMessage(g_mainWindow, WM_COMMAND, 248, 0);
    EXPECT_EQ(g_mouseMode, 8);
    EXPECT_EQ(g_cutPointFirstOnly, 1);
    EXPECT_EQ(g_pathPointCount, 0);
    g_pathPointCount = 3;
    SendMessage(g_mainWindow, WM_COMMAND, 261, 0);  // the light mode keeps the points
    EXPECT_EQ(g_mouseMode, 14);
    EXPECT_EQ(g_pathPointCount, 3);
}

TEST_F(MainWindowTest, TheModePopupHasElevenBitmapItemsWithSeparators) {
    ASSERT_EQ(CreateMainWindow(SW_SHOWDEFAULT), 1);
    ASSERT_NE(g_modePopup, NO_MENU);
    // Eleven items with ten separators between them make 21, so the items sit at the even
    // positions 0 to 20.
    EXPECT_EQ(GetMenuItemCount(g_modePopup), 21);
    EXPECT_EQ(GetMenuItemID(g_modePopup, 0), 257u);
    EXPECT_EQ(GetMenuItemID(g_modePopup, 10), 261u);
    // The sixth item, at position 10, begins the second column of the popup.
    EXPECT_EQ(GetMenuState(g_modePopup, 10, MF_BYPOSITION) & MF_MENUBARBREAK, MF_MENUBARBREAK);
    EXPECT_EQ(FindMenuItem(g_modePopup, 20, MF_BYPOSITION)->bitmap, 153);
}

}  // namespace
}  // namespace kx
