#include "platform/host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless_backend.h"

namespace kx::platform {
namespace {

struct Seen {
    unsigned message;
    WParam wParam;
    LParam lParam;
    std::int64_t time;
};
std::vector<Seen> g_seen;
// What the recording procedure does besides recording.
bool g_validateOnPaint = true;
unsigned g_postOnMessage = 0;  // posts WM_USER + 1 while handling this message

LResult RecordingProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    g_seen.push_back({message, wParam, lParam, NowMs()});
    if (message == g_postOnMessage) PostMessage(window, WM_USER + 1, 0, 0);
    if (message == WM_PAINT && !g_validateOnPaint) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}

std::vector<unsigned> Messages() {
    std::vector<unsigned> out;
    for (const Seen& s : g_seen) out.push_back(s.message);
    return out;
}

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        UseVirtualClock(1000);
        SetHostBackend(&backend);
        g_seen.clear();
        g_validateOnPaint = true;
        g_postOnMessage = 0;
        ASSERT_TRUE(RegisterWindowClass({"TEST", RecordingProc}));
    }
    void TearDown() override {
        ResetHost();
        SetHostBackend(nullptr);
        UseRealClock();
    }
    WindowId MakeShown() {
        CreateParams p;
        p.className = "TEST";
        p.x = 10;
        p.y = 20;
        p.width = 300;
        p.height = 200;
        const WindowId w = CreateWindow(p);
        ShowWindow(w, SW_SHOW);
        UpdateWindow(w);
        g_seen.clear();
        return w;
    }
    HeadlessBackend backend;
};

TEST_F(HostTest, CreationSendsCreateSizeMoveThenShowAndFirstPaint) {
    backend.SetFrameInsets({4, 30, 4, 4});
    CreateParams p;
    p.className = "TEST";
    p.x = 100;
    p.y = 50;
    p.width = 408;
    p.height = 334;
    const WindowId w = CreateWindow(p);
    ASSERT_NE(w, NO_WINDOW);
    ASSERT_EQ(Messages(), (std::vector<unsigned>{WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(g_seen[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(LoWord(static_cast<WParam>(g_seen[1].lParam)), 400u);  // 408 - 4 - 4
    EXPECT_EQ(HiWord(static_cast<WParam>(g_seen[1].lParam)), 300u);  // 334 - 30 - 4
    EXPECT_EQ(LoSigned(g_seen[2].lParam), 104);
    EXPECT_EQ(HiSigned(g_seen[2].lParam), 80);
    EXPECT_FALSE(IsWindowVisible(w));

    g_seen.clear();
    ShowWindow(w, SW_SHOW);
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_ACTIVATE}));
    EXPECT_EQ(GetForegroundWindow(), w);
    UpdateWindow(w);
    EXPECT_EQ(Messages().back(), WM_PAINT);
    EXPECT_TRUE(GetUpdateRect(w).empty());
    EXPECT_EQ(PumpReadyMessages(), 0);
}

TEST_F(HostTest, MinimisedShowSendsMinimisedSize) {
    CreateParams p;
    p.className = "TEST";
    const WindowId w = CreateWindow(p);
    g_seen.clear();
    ShowWindow(w, SW_MINIMIZE);
    ASSERT_GE(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, WM_WINDOWPOSCHANGED);
    EXPECT_EQ(g_seen[1].message, WM_SIZE);
    EXPECT_EQ(g_seen[1].wParam, SIZE_MINIMIZED);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_TRUE(GetClientRect(w).empty());
    g_seen.clear();
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(g_seen[1].message, WM_SIZE);
    EXPECT_EQ(g_seen[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(GetClientRect(w).width(), 1024);
}

TEST_F(HostTest, QueueOrderIsPostedInputPaintTimerQuit) {
    const WindowId w = MakeShown();
    SetTimer(w, 7, 10);
    AdvanceVirtualClock(10);
    PostQuitMessage(3);
    InvalidateRect(w, nullptr, false);
    backend.InjectKey(w, 'A', true);
    PostMessage(w, WM_USER, 0, 0);
    g_postOnMessage = WM_KEYDOWN;  // a message posted by the input handler still comes before the paint

    std::vector<unsigned> order;
    Message msg;
    while (GetMessage(msg)) {
        order.push_back(msg.message);
        DispatchMessage(msg);
        if (msg.message == WM_TIMER) KillTimer(w, 7);
    }
    EXPECT_EQ(order, (std::vector<unsigned>{WM_USER, WM_KEYDOWN, WM_USER + 1, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(QuitCode(), 3);
    EXPECT_FALSE(QueueIdleForever());
}

TEST_F(HostTest, TimersAndPaintsWaitWhileInputIsPending) {
    const WindowId w = MakeShown();
    SetTimer(w, 5, 100);
    AdvanceVirtualClock(500);
    for (int i = 0; i < 3; ++i) backend.InjectKey(w, VK_TAB, i % 2 == 0);
    Message msg;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessage(msg));
        EXPECT_NE(msg.message, WM_TIMER);
    }
    ASSERT_TRUE(PeekMessage(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 5u);
    // Five intervals passed, but a late timer comes once.
    EXPECT_FALSE(PeekMessage(msg));
}

TEST_F(HostTest, MouseMovesMergeIntoTheLastQueuedMove) {
    const WindowId w = MakeShown();
    backend.InjectMouse(w, WM_MOUSEMOVE, 1, 1, 0);
    backend.InjectMouse(w, WM_MOUSEMOVE, 2, 2, 0);
    backend.InjectMouse(w, WM_MOUSEMOVE, 3, 4, MK_LBUTTON);
    backend.InjectMouse(w, WM_LBUTTONUP, 3, 4, 0);
    backend.InjectMouse(w, WM_MOUSEMOVE, 5, 5, 0);
    backend.InjectMouse(w, WM_MOUSEMOVE, 6, 7, 0);
    PumpReadyMessages();
    ASSERT_EQ(Messages(), (std::vector<unsigned>{WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEMOVE}));
    EXPECT_EQ(g_seen[0].wParam, MK_LBUTTON);
    EXPECT_EQ(LoSigned(g_seen[0].lParam), 3);
    EXPECT_EQ(HiSigned(g_seen[0].lParam), 4);
    EXPECT_EQ(LoSigned(g_seen[2].lParam), 6);
    EXPECT_EQ(HiSigned(g_seen[2].lParam), 7);
}

TEST_F(HostTest, TimerIntervalsHaveATenMillisecondFloor) {
    const WindowId w = MakeShown();
    struct Case {
        unsigned asked, used;
    };
    for (const Case c : {Case{0, 10}, Case{1, 10}, Case{9, 10}, Case{10, 10}, Case{50, 50}}) {
        SetTimer(w, 1, c.asked);
        EXPECT_EQ(TimerInterval(w, 1), c.used) << c.asked;
    }
    SetTimer(w, 1, 0);
    const std::int64_t start = NowMs();
    Message msg;
    AdvanceVirtualClock(9);
    EXPECT_FALSE(PeekMessage(msg));
    // Waiting for it moves the virtual clock to the moment it is due.
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(NowMs() - start, 10);
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(NowMs() - start, 20);
    EXPECT_TRUE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_EQ(SetTimer(w, 0, 10), 0u);
}

TEST_F(HostTest, RestartingATimerMovesItsDueTime) {
    const WindowId w = MakeShown();
    SetTimer(w, 6, 50);
    AdvanceVirtualClock(40);
    SetTimer(w, 6, 50);
    Message msg;
    AdvanceVirtualClock(40);
    EXPECT_FALSE(PeekMessage(msg));
    AdvanceVirtualClock(10);
    EXPECT_TRUE(PeekMessage(msg));
}

TEST_F(HostTest, ALoopWithNothingLeftToWaitForEnds) {
    MakeShown();
    Message msg;
    EXPECT_FALSE(GetMessage(msg));
    EXPECT_TRUE(QueueIdleForever());
}

TEST_F(HostTest, DestroyTakesOwnedWindowsFirstAndDropsTheirMessages) {
    const WindowId owner = MakeShown();
    CreateParams p;
    p.className = "TEST";
    p.parent = owner;
    const WindowId owned = CreateWindow(p);
    ASSERT_NE(owned, NO_WINDOW);
    PostMessage(owned, WM_USER, 0, 0);
    SetTimer(owned, 1, 10);
    g_seen.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_DESTROY, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(PostMessage(owned, WM_USER, 0, 0));
    AdvanceVirtualClock(100);
    Message msg;
    EXPECT_FALSE(PeekMessage(msg));
    EXPECT_EQ(SendMessage(owner, WM_USER, 0, 0), 0);
}

TEST_F(HostTest, CloseDestroysByDefault) {
    const WindowId w = MakeShown();
    PostMessage(w, WM_CLOSE, 0, 0);
    PumpReadyMessages();
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(HostTest, UnvalidatedPaintRepeatsAndValidatedOneDoesNot) {
    const WindowId w = MakeShown();
    Rect part{10, 10, 20, 20};
    InvalidateRect(w, &part, false);
    InvalidateRect(w, nullptr, false);
    EXPECT_EQ(GetUpdateRect(w), (Rect{0, 0, 300, 200}));
    PumpReadyMessages();
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_PAINT}));
    Message msg;
    EXPECT_FALSE(PeekMessage(msg));
    g_validateOnPaint = false;
    InvalidateRect(w, nullptr, false);
    ASSERT_TRUE(PeekMessage(msg));
    DispatchMessage(msg);
    EXPECT_TRUE(PeekMessage(msg, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(PeekMessage(msg));  // hidden windows are not painted
}

TEST_F(HostTest, CharacterAcceleratorsSendTheirCommand) {
    const WindowId w = MakeShown();
    const Accelerator table[] = {{'?', 104}, {'/', 104}};
    backend.SetKeyDown(VK_SHIFT, true);
    backend.InjectKey(w, VK_OEM_2, true);
    backend.InjectChar(w, 'x');
    Message msg;
    while (PeekMessage(msg)) {
        if (TranslateAccelerator(w, table, 2, msg)) continue;
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    std::vector<unsigned> commands;
    for (const Seen& s : g_seen)
        if (s.message == WM_COMMAND) commands.push_back(LoWord(s.wParam));
    EXPECT_EQ(commands, (std::vector<unsigned>{104}));
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_KEYDOWN, WM_COMMAND, WM_CHAR}));
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    EXPECT_FALSE(IsKeyDown(VK_CONTROL));
    EXPECT_EQ(GetAsyncKeyState(VK_OEM_2), static_cast<short>(0x8000));
}

TEST_F(HostTest, MessageBoxesAreAnsweredByScriptThenPolicyThenDefaultAndRecorded) {
    backend.QueueBoxAnswer(IDNO);
    backend.QueueBoxAnswer(IDYES);  // not a button of an OK box: the default is used
    EXPECT_EQ(MessageBox(NO_WINDOW, "Detail Display?", "Skip Displaying", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(NO_WINDOW, "t", "c", MB_OK), IDOK);
    EXPECT_EQ(MessageBox(NO_WINDOW, "t", "c", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    backend.SetBoxPolicy([](const HeadlessBox& b) { return b.caption == "ask" ? IDNO : IDYES; });
    EXPECT_EQ(MessageBox(NO_WINDOW, "t", "ask", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(NO_WINDOW, "t", "other", MB_YESNO), IDYES);
    ASSERT_EQ(backend.Boxes().size(), 5u);
    EXPECT_EQ(backend.Boxes()[0].text, "Detail Display?");
    EXPECT_EQ(backend.Boxes()[0].caption, "Skip Displaying");
    EXPECT_EQ(backend.Boxes()[0].answer, IDNO);
    EXPECT_EQ(backend.Boxes()[1].answer, IDOK);
}

TEST_F(HostTest, ScriptDrivesTheTargetWindowInOrder) {
    const WindowId w = MakeShown();
    EXPECT_EQ(backend.Target(), w);
    backend.AddScript("# a comment\ncommand 32774 5\n\nbox no\nwait 50\nkey g\nclose\nbogus line\n");
    const std::int64_t start = NowMs();
    Message msg;
    std::vector<unsigned> order;
    std::int64_t keyTime = 0;
    while (GetMessage(msg)) {
        order.push_back(msg.message);
        if (msg.message == WM_KEYDOWN) keyTime = NowMs();
        DispatchMessage(msg);
    }
    EXPECT_EQ(order, (std::vector<unsigned>{WM_COMMAND, WM_KEYDOWN, WM_KEYUP, WM_CLOSE}));
    EXPECT_EQ(keyTime - start, 50);
    EXPECT_EQ(g_seen[0].wParam, 32774u);
    EXPECT_EQ(g_seen[0].lParam, 5);
    EXPECT_EQ(g_seen[1].wParam, static_cast<WParam>('G'));
    EXPECT_EQ(MessageBox(w, "x", "y", MB_YESNO), IDNO);
    ASSERT_EQ(backend.ScriptErrors().size(), 1u);
    EXPECT_EQ(backend.ScriptErrors()[0], "bogus line");
    EXPECT_TRUE(QueueIdleForever());  // the window closed, nothing was left to wait for
}

TEST_F(HostTest, CursorsBySlot) {
    EXPECT_EQ(GetCursor(), IDC_ARROW);
    EXPECT_EQ(SetCursor(IDC_WAIT), IDC_ARROW);
    EXPECT_EQ(SetCursor(140), IDC_WAIT);
    EXPECT_EQ(backend.CursorChanges(), (std::vector<int>{IDC_WAIT, 140}));
    const WindowId w = MakeShown();
    SetClassCursor(w, 141);
    EXPECT_EQ(GetWindowClass(w)->cursor, 141);
}

TEST_F(HostTest, RegisteredMessagesShareNumbersByName) {
    const unsigned a = RegisterWindowMessage("MSWHEEL_ROLLMSG");
    EXPECT_GE(a, WM_REGISTERED_FIRST);
    EXPECT_EQ(RegisterWindowMessage("MSWHEEL_ROLLMSG"), a);
    EXPECT_NE(RegisterWindowMessage("MSH_WHEELSUPPORT_MSG"), a);
}

TEST_F(HostTest, CreateAnsweringMinusOneFails) {
    ASSERT_TRUE(RegisterWindowClass({"REFUSE", [](WindowId w, unsigned m, WParam wp, LParam lp) -> LResult {
                                         if (m == WM_CREATE) return -1;
                                         return DefWindowProc(w, m, wp, lp);
                                     }}));
    CreateParams p;
    p.className = "REFUSE";
    EXPECT_EQ(CreateWindow(p), NO_WINDOW);
    p.className = "MISSING";
    EXPECT_EQ(CreateWindow(p), NO_WINDOW);
}

// ---- menus -------------------------------------------------------------------------------------

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetHost();
        bar = CreateMenu();
        file = CreatePopupMenu();
        run = CreatePopupMenu();
        sub = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 32771, "選択（&S）");
        AppendMenu(file, MF_STRING | MF_GRAYED, 32773, "帳票出力（&V）");
        AppendMenu(file, MF_SEPARATOR, 0, "");
        AppendMenu(file, MF_STRING, 105, "終了（&X）");
        AppendMenu(sub, MF_STRING, 32853, "ノンストップ(&N)");
        AppendMenu(sub, MF_STRING, 32854, "M00停止(&M)");
        AppendMenu(run, MF_STRING | MF_GRAYED, 32774, "実加工(&R)");
        AppendMenu(run, MF_POPUP, sub, "停止位置の指定(&N)");
        AppendMenu(run, MF_STRING, 32841, "工具径補正値設定(&K)");
        AppendMenu(bar, MF_POPUP, file, "NCデータ(&N)");
        AppendMenu(bar, MF_POPUP, run, "加工(&R)");
    }
    void TearDown() override { ResetHost(); }
    MenuId bar = 0, file = 0, run = 0, sub = 0;
};

TEST_F(MenuTest, ItemsByIdSearchThePopupsAndByPositionStayInTheirMenu) {
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 1), run);
    EXPECT_EQ(GetMenuItemID(run, 1), MENU_NOT_FOUND);  // a popup
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);             // a separator
    EXPECT_EQ(GetMenuString(bar, 32854, MF_BYCOMMAND), "M00停止(&M)");
    EXPECT_EQ(GetMenuString(run, 1, MF_BYPOSITION), "停止位置の指定(&N)");
    EXPECT_EQ(GetMenuState(bar, 99999, MF_BYCOMMAND), MENU_NOT_FOUND);
    EXPECT_EQ(GetMenuState(file, 9, MF_BYPOSITION), MENU_NOT_FOUND);
}

TEST_F(MenuTest, ChecksAndGreyingAnswerThePreviousState) {
    EXPECT_EQ(CheckMenuItem(bar, 32853, MF_BYCOMMAND | MF_CHECKED), 0u);
    EXPECT_EQ(CheckMenuItem(bar, 32853, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 32853, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar, 32853, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(EnableMenuItem(bar, 32773, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(file, 0, MF_BYPOSITION | MF_GRAYED | MF_DISABLED), 0u);
    EXPECT_EQ(GetMenuState(bar, 32771, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
    // A popup entry can be greyed by position as a whole.
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), 0u);
    EXPECT_EQ(GetMenuState(bar, 1, MF_BYPOSITION) & MF_POPUP, MF_POPUP);
    EXPECT_EQ(CheckMenuItem(bar, 4242, MF_BYCOMMAND | MF_CHECKED), MENU_NOT_FOUND);
}

TEST_F(MenuTest, InsertionShiftsPositionsButNotIds) {
    ASSERT_TRUE(InsertMenu(run, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 32941, "sim"));
    EXPECT_EQ(GetMenuItemID(run, 0), 32941u);
    EXPECT_EQ(GetMenuItemID(run, 3), 32841u);
    ASSERT_TRUE(InsertMenu(bar, 32841, MF_BYCOMMAND | MF_STRING, 32931, "before D"));
    EXPECT_EQ(GetMenuItemID(run, 3), 32931u);
    EXPECT_EQ(GetMenuItemID(run, 4), 32841u);
    ASSERT_TRUE(InsertMenu(run, 99, MF_BYPOSITION | MF_STRING, 1, "end"));
    EXPECT_EQ(GetMenuItemID(run, 5), 1u);
    EXPECT_FALSE(InsertMenu(bar, 4242, MF_BYCOMMAND, 2, "nowhere"));
}

TEST_F(MenuTest, ModifyKeepsThePopupAndTextChangesKeepTheState) {
    ASSERT_TRUE(ModifyMenu(bar, 1, MF_BYPOSITION | MF_POPUP, run, "Run(&R)"));
    EXPECT_EQ(GetSubMenu(bar, 1), run);
    EXPECT_EQ(GetMenuString(bar, 1, MF_BYPOSITION), "Run(&R)");
    ASSERT_TRUE(SetMenuItemText(bar, 32773, MF_BYCOMMAND, "Verify Report(&V)"));
    EXPECT_EQ(GetMenuState(bar, 32773, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_FALSE(SetMenuItemText(file, 2, MF_BYPOSITION, "separator"));
    EXPECT_TRUE(RemoveMenu(bar, 32773, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(run));
    EXPECT_FALSE(IsMenu(sub));
}

// ---- threads -----------------------------------------------------------------------------------

TEST(HostThreadedTest, PostFromAnotherThreadWakesTheLoop) {
    ResetHost();
    UseRealClock();
    HeadlessBackend backend;
    backend.EnableCloseOnSignals();  // a source of events, so the loop waits instead of ending
    SetHostBackend(&backend);
    ASSERT_TRUE(RegisterWindowClass({"T", DefWindowProc}));
    CreateParams p;
    p.className = "T";
    const WindowId w = CreateWindow(p);
    std::thread poster([w] {
        for (int i = 0; i < 50; ++i) PostMessage(w, WM_USER, static_cast<WParam>(i), 0);
        PostMessage(w, WM_USER + 1, 0, 0);
    });
    Message msg;
    int count = 0;
    while (GetMessage(msg)) {
        if (msg.message == WM_USER) {
            EXPECT_EQ(msg.wParam, static_cast<WParam>(count));
            ++count;
        }
        if (msg.message == WM_USER + 1) break;
    }
    poster.join();
    EXPECT_EQ(count, 50);
    ResetHost();
    SetHostBackend(nullptr);
}

}  // namespace
}  // namespace kx::platform
