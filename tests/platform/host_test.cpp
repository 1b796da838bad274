/*
 * Checks the message host: window life, the order of the queue, timers, paints, menus, message
 * boxes and input. Window procedures append what they receive to global lists, and the tests
 * compare those lists with the messages expected. Most tests run on the headless back end with a
 * virtual clock, so time moves by exact amounts. A second group repeats the same user actions on
 * the headless and the Qt back end through one driver interface and expects the same messages from
 * both. Set-up resets the host before a back end is given, and tear-down resets it before that
 * back end is taken away.
 */
#include "platform/host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/qt/qt_backend.h"
#include "qt_shared.h"
#include "platform/surface.h"

namespace kx::platform {
namespace {

struct Seen {
    unsigned message;
    WParam wParam;
    LParam lParam;
    // The platform clock when the message reached the procedure, virtual or real as the test
    // chose.
    std::int64_t time;
};
// Global because window procedures are plain functions. Tests clear it after set-up steps whose
// messages they do not want to compare.
std::vector<Seen> g_seen;
// What the recording procedure does besides recording.
bool g_validateOnPaint = true;
unsigned g_postOnMessage = 0;  // posts WM_USER + 1 while handling this message

// Records first and acts afterwards, so a message that the handling sends in turn stands later in
// the list.
LResult RecordingProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    g_seen.push_back({message, wParam, lParam, NowMs()});
    if (message == g_postOnMessage) PostMessage(window, WM_USER + 1, 0, 0);
    // Returns without the default handling, which would validate the window, so the area stays
    // marked and the paint is due again.
    if (message == WM_PAINT && !g_validateOnPaint) return 0;
    return DefWindowProc(window, message, wParam, lParam);
}

std::vector<unsigned> Messages() {
    std::vector<unsigned> out;
    for (const Seen& s : g_seen) out.push_back(s.message);
    return out;
}

// Gives each test an empty host, a headless back end and a virtual clock starting at 1000 ms, with
// RecordingProc behind the class "TEST".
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
    // Makes a window that has already been shown and painted, then clears the record, so a test
    // sees just the messages it causes itself. With no frame insets set, the client area is the
    // full 300 by 200.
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
    // Left 4, top 30, right 4 and bottom 4. The client area of a 408 by 334 window is then 400 by
    // 300, and its corner lies at 100 + 4 and 50 + 30.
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
    // Creation alone does not show the window, though its size and position have been announced.
    EXPECT_FALSE(IsWindowVisible(w));

    g_seen.clear();
    ShowWindow(w, SW_SHOW);
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_ACTIVATE}));
    EXPECT_EQ(GetForegroundWindow(), w);
    // Showing does not paint by itself; UpdateWindow brings the paint at once, after which neither
    // an update area nor a queued message remains.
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
    // The position change comes before the size, and the next checks rely on that order by index.
    EXPECT_EQ(g_seen[0].message, WM_WINDOWPOSCHANGED);
    EXPECT_EQ(g_seen[1].message, WM_SIZE);
    EXPECT_EQ(g_seen[1].wParam, SIZE_MINIMIZED);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_TRUE(GetClientRect(w).empty());
    g_seen.clear();
    ShowWindow(w, SW_RESTORE);
    EXPECT_EQ(g_seen[1].message, WM_SIZE);
    EXPECT_EQ(g_seen[1].wParam, SIZE_RESTORED);
    // No size was given at creation, so restoring brings back the default width of 1024.
    EXPECT_EQ(GetClientRect(w).width(), 1024);
}

// The events are raised in almost the reverse of the order in which they must come out: timer,
// quit, paint, key, then a posted message. The loop must hand them out by kind: posted, input,
// paint, timer and last the quit.
TEST_F(HostTest, QueueOrderIsPostedInputPaintTimerQuit) {
    const WindowId w = MakeShown();
    SetTimer(w, 7, 10);
    // Moves the clock by exactly the interval, so the timer is already due when the loop starts.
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
        // The timer repeats, so it is stopped after its first message to appear once in the order.
        if (msg.message == WM_TIMER) KillTimer(w, 7);
    }
    EXPECT_EQ(order, (std::vector<unsigned>{WM_USER, WM_KEYDOWN, WM_USER + 1, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(QuitCode(), 3);
    // Tells the two ways for GetMessage to answer false apart: here it was the quit message and
    // not a lack of things to wait for.
    EXPECT_FALSE(QueueIdleForever());
}

TEST_F(HostTest, TimersAndPaintsWaitWhileInputIsPending) {
    const WindowId w = MakeShown();
    SetTimer(w, 5, 100);
    AdvanceVirtualClock(500);
    // Down, up, down: three input messages stand before the timer, which has been overdue for 400
    // ms.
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

// Six injected events come out as three messages. A move replaces the one queued before it and
// brings its own position and buttons, here (3, 4) with the left button. The button release in
// between stops the merging, so the later moves form a message of their own.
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
    // Asked intervals below 10 are raised to 10; 10 and 50 stay as they are.
    for (const Case c : {Case{0, 10}, Case{1, 10}, Case{9, 10}, Case{10, 10}, Case{50, 50}}) {
        SetTimer(w, 1, c.asked);
        EXPECT_EQ(TimerInterval(w, 1), c.used) << c.asked;
    }
    SetTimer(w, 1, 0);
    const std::int64_t start = NowMs();
    Message msg;
    // One millisecond short of the floor that the interval of 0 was raised to.
    AdvanceVirtualClock(9);
    EXPECT_FALSE(PeekMessage(msg));
    // Waiting for it moves the virtual clock to the moment it is due.
    ASSERT_TRUE(GetMessage(msg));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(NowMs() - start, 10);
    ASSERT_TRUE(GetMessage(msg));
    // The timer repeats without being set again: the second message comes 10 ms after the first.
    EXPECT_EQ(NowMs() - start, 20);
    EXPECT_TRUE(KillTimer(w, 1));
    // A second kill finds nothing and says so. Timer number 0 is refused as well, which SetTimer
    // reports by answering 0.
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_EQ(SetTimer(w, 0, 10), 0u);
}

// Setting the same timer again at 40 ms counts its 50 ms anew, so it is due at 90 and not at 50.
// The look at 80 finds nothing and the one at 90 finds it.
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

// With no timer, no queued message and no source of events, waiting could never end. GetMessage
// answers false instead, and QueueIdleForever tells this from a quit.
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
    // Both a message and a timer are left waiting for the owned window, to show further down that
    // they vanish with it.
    PostMessage(owned, WM_USER, 0, 0);
    SetTimer(owned, 1, 10);
    g_seen.clear();
    EXPECT_TRUE(DestroyWindow(owner));
    EXPECT_EQ(Messages(), (std::vector<unsigned>{WM_DESTROY, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(IsWindow(owner));
    // A post to a destroyed window is refused and not queued, and a send to one answers 0 without
    // reaching a procedure.
    EXPECT_FALSE(PostMessage(owned, WM_USER, 0, 0));
    AdvanceVirtualClock(100);
    Message msg;
    EXPECT_FALSE(PeekMessage(msg));
    EXPECT_EQ(SendMessage(owner, WM_USER, 0, 0), 0);
}

// RecordingProc passes WM_CLOSE on, so the destruction comes from DefWindowProc.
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
    // Two marked areas become one that covers both, and both are painted with a single WM_PAINT.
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
    // Looking without removing is enough: the procedure did not validate the window, so the paint
    // is offered again.
    EXPECT_TRUE(PeekMessage(msg, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(PeekMessage(msg));  // hidden windows are not painted
}

// The table matches characters, not keys. The slash key goes through as WM_KEYDOWN,
// TranslateMessage makes the character, with Shift a question mark, and that character becomes
// command 104 in place of WM_CHAR. The 'x' is in no entry and reaches the window as it is.
TEST_F(HostTest, CharacterAcceleratorsSendTheirCommand) {
    const WindowId w = MakeShown();
    const Accelerator table[] = {{'?', 104}, {'/', 104}};
    backend.SetKeyDown(VK_SHIFT, true);
    backend.InjectKey(w, VK_OEM_2, true);
    backend.InjectChar(w, 'x');
    Message msg;
    while (PeekMessage(msg)) {
        // A message turned into a command is used up, so it must be neither translated nor
        // dispatched.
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
    // The key was never released, so the top bit, which means pressed, is still set.
    EXPECT_EQ(GetAsyncKeyState(VK_OEM_2), static_cast<short>(0x8000));
}

TEST_F(HostTest, MessageBoxesAreAnsweredByScriptThenPolicyThenDefaultAndRecorded) {
    // Queued answers are used in order, one for each box, ahead of the policy and the default
    // button.
    backend.QueueBoxAnswer(IDNO);
    backend.QueueBoxAnswer(IDYES);  // not a button of an OK box: the default is used
    EXPECT_EQ(MessageBox(NO_WINDOW, "Detail Display?", "Skip Displaying", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(NO_WINDOW, "t", "c", MB_OK), IDOK);
    // The queue is empty and no policy is set yet, so the box's default button answers: the third
    // of Yes, No and Cancel.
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

// The script's lines are carried out as the message loop runs. The comment and the blank line do
// nothing, "key g" gives a down and an up of 'G', and a line that is not understood is kept as an
// error without stopping the rest.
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
    // The wait moves the virtual clock, so the key comes exactly 50 ms after the start.
    EXPECT_EQ(keyTime - start, 50);
    EXPECT_EQ(g_seen[0].wParam, 32774u);
    EXPECT_EQ(g_seen[0].lParam, 5);
    EXPECT_EQ(g_seen[1].wParam, static_cast<WParam>('G'));
    // The answer from "box no" was kept through the whole loop until a box asked for it.
    EXPECT_EQ(MessageBox(w, "x", "y", MB_YESNO), IDNO);
    ASSERT_EQ(backend.ScriptErrors().size(), 1u);
    EXPECT_EQ(backend.ScriptErrors()[0], "bogus line");
    EXPECT_TRUE(QueueIdleForever());  // the window closed, nothing was left to wait for
}

// SetCursor answers the cursor before it, so the calls can be checked as a chain. The back end is
// told of the two changes but not of the arrow in use at the start.
TEST_F(HostTest, CursorsBySlot) {
    EXPECT_EQ(GetCursor(), IDC_ARROW);
    EXPECT_EQ(SetCursor(IDC_WAIT), IDC_ARROW);
    EXPECT_EQ(SetCursor(140), IDC_WAIT);
    EXPECT_EQ(backend.CursorChanges(), (std::vector<int>{IDC_WAIT, 140}));
    const WindowId w = MakeShown();
    SetClassCursor(w, 141);
    EXPECT_EQ(GetWindowClass(w)->cursor, 141);
}

// Two parts of a program that register the same name get the same number, and another name gets
// another one, at or above WM_REGISTERED_FIRST.
TEST_F(HostTest, RegisteredMessagesShareNumbersByName) {
    const unsigned a = RegisterWindowMessage("MSWHEEL_ROLLMSG");
    EXPECT_GE(a, WM_REGISTERED_FIRST);
    EXPECT_EQ(RegisterWindowMessage("MSWHEEL_ROLLMSG"), a);
    EXPECT_NE(RegisterWindowMessage("MSH_WHEELSUPPORT_MSG"), a);
}

// An answer of -1 to WM_CREATE undoes the creation. The caller gets NO_WINDOW, just as for a class
// that was never registered.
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
    // Builds a bar with two popups, file and run, and hangs sub at position 1 of run, two levels
    // below the bar. The positions in the tests count from 0 and include the separator at 2 of
    // file.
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
    // A popup entry has no command of its own, so it answers the same value as a missing item,
    // while a separator answers 0.
    EXPECT_EQ(GetMenuItemID(run, 1), MENU_NOT_FOUND);  // a popup
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);             // a separator
    // Item 32854 lies in sub, so a search by command that starts at the bar has to go down two
    // levels.
    EXPECT_EQ(GetMenuString(bar, 32854, MF_BYCOMMAND), "M00停止(&M)");
    EXPECT_EQ(GetMenuString(run, 1, MF_BYPOSITION), "停止位置の指定(&N)");
    EXPECT_EQ(GetMenuState(bar, 99999, MF_BYCOMMAND), MENU_NOT_FOUND);
    EXPECT_EQ(GetMenuState(file, 9, MF_BYPOSITION), MENU_NOT_FOUND);
}

TEST_F(MenuTest, ChecksAndGreyingAnswerThePreviousState) {
    // The answer is the state before the call: unchecked first, then checked twice, as the third
    // call clears the mark but still reports it.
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

// Traces item 32841 as others go in ahead of it: position 2 becomes 3 after the insertion at 0,
// and 4 after the one placed before the item itself.
TEST_F(MenuTest, InsertionShiftsPositionsButNotIds) {
    ASSERT_TRUE(InsertMenu(run, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 32941, "sim"));
    EXPECT_EQ(GetMenuItemID(run, 0), 32941u);
    EXPECT_EQ(GetMenuItemID(run, 3), 32841u);
    // The call names the bar, but the new item goes into run, the menu that holds command 32841.
    ASSERT_TRUE(InsertMenu(bar, 32841, MF_BYCOMMAND | MF_STRING, 32931, "before D"));
    EXPECT_EQ(GetMenuItemID(run, 3), 32931u);
    EXPECT_EQ(GetMenuItemID(run, 4), 32841u);
    // A position past the end appends: run has five items by now, so this one lands at 5.
    ASSERT_TRUE(InsertMenu(run, 99, MF_BYPOSITION | MF_STRING, 1, "end"));
    EXPECT_EQ(GetMenuItemID(run, 5), 1u);
    EXPECT_FALSE(InsertMenu(bar, 4242, MF_BYCOMMAND, 2, "nowhere"));
}

TEST_F(MenuTest, ModifyKeepsThePopupAndTextChangesKeepTheState) {
    ASSERT_TRUE(ModifyMenu(bar, 1, MF_BYPOSITION | MF_POPUP, run, "Run(&R)"));
    EXPECT_EQ(GetSubMenu(bar, 1), run);
    EXPECT_EQ(GetMenuString(bar, 1, MF_BYPOSITION), "Run(&R)");
    // Only the text changes; the item was greyed at set-up and has to stay so.
    ASSERT_TRUE(SetMenuItemText(bar, 32773, MF_BYCOMMAND, "Verify Report(&V)"));
    EXPECT_EQ(GetMenuState(bar, 32773, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // A separator has no text to change, so the call is refused.
    EXPECT_FALSE(SetMenuItemText(file, 2, MF_BYPOSITION, "separator"));
    EXPECT_TRUE(RemoveMenu(bar, 32773, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 3);
    // Destroying the bar takes the menus below it along, sub included, which hangs two levels
    // down.
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(run));
    EXPECT_FALSE(IsMenu(sub));
}

// ---- threads -----------------------------------------------------------------------------------

TEST(HostThreadedTest, PostFromAnotherThreadWakesTheLoop) {
    ResetHost();
    // A real thread posts here, so the loop has to wait in real time and not move a virtual clock
    // on.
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
        // Marks the end of the run; without it the loop would wait for more after the fiftieth
        // message.
        PostMessage(w, WM_USER + 1, 0, 0);
    });
    Message msg;
    int count = 0;
    while (GetMessage(msg)) {
        if (msg.message == WM_USER) {
            // The numbers have to come in the order posted, so this fails on a lost, doubled or
            // swapped message.
            EXPECT_EQ(msg.wParam, static_cast<WParam>(count));
            ++count;
        }
        if (msg.message == WM_USER + 1) break;
    }
    // The poster has finished before the host is reset, so no post can meet a host that is being
    // cleared.
    poster.join();
    EXPECT_EQ(count, 50);
    ResetHost();
    SetHostBackend(nullptr);
}


// ---- the same behaviour on both back ends ----------------------------------------------------
// What a user's devices do is made the way each back end gets it: injected into the headless one,
// synthesised as Qt events (on Qt's offscreen platform) for the other. The host must see the same
// messages either way.

class InputDriver {
  public:
    virtual ~InputDriver() = default;
    virtual HostBackend& backend() = 0;
    virtual void Key(WindowId w, int vk, bool down) = 0;
    virtual void Click(WindowId w, int x, int y) = 0;  // client coordinates, left button down and up
    virtual void UserCloses(WindowId w) = 0;
    virtual void Drop(WindowId w, const std::vector<std::string>& files) = 0;
    // Answers the next message box with the button of this id (as a user would click it).
    virtual void AnswerNextBox(int id) = 0;
    // Picks a menu item of the window's menu bar by its command.
    virtual void PickMenu(WindowId w, unsigned command) = 0;
    // The pixels a user sees of the window's client area.
    virtual Surface Shown(WindowId w) = 0;
    // Lets the back end take what is waiting.
    virtual void Settle() {}
};

// Puts the user's actions straight into the host's queue, in the form that the Qt back end has to
// arrive at from its events.
class HeadlessDriver : public InputDriver {
  public:
    HostBackend& backend() override { return backend_; }
    void Key(WindowId w, int vk, bool down) override { backend_.InjectKey(w, vk, down); }
    void Click(WindowId w, int x, int y) override {
        // The last argument holds the buttons down after the event: the left one for the press,
        // none for the release.
        backend_.InjectMouse(w, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        backend_.InjectMouse(w, WM_LBUTTONUP, x, y, 0);
    }
    void UserCloses(WindowId w) override { PostMessage(w, WM_CLOSE, 0, 0); }
    void Drop(WindowId w, const std::vector<std::string>& files) override { PostDroppedFiles(w, files); }
    void AnswerNextBox(int id) override { backend_.QueueBoxAnswer(id); }
    void PickMenu(WindowId w, unsigned command) override { PostMessage(w, WM_COMMAND, command, 0); }
    // Without a screen, the window's own image stands for what the user sees.
    Surface Shown(WindowId w) override { return *GetWindowImage(w); }

  private:
    HeadlessBackend backend_;
};

class QtDriver : public InputDriver {
  public:
    HostBackend& backend() override { return SharedQt(); }
    QWidget* Widget(WindowId w) { return SharedQt().WidgetOf(w); }
    // The height by which the client area lies below the widget's top edge, since the menu bar is
    // part of the widget. It is added to y for clicks and when reading back pixels.
    int Top(WindowId w) { return SharedQt().FrameInsets(0, GetMenu(w) != NO_MENU).top; }
    void Key(WindowId w, int vk, bool down) override {
        // Knows the letters and F5; each other key code is sent as Escape, so a test with a
        // further key has to add it here.
        const int key = vk >= 'A' && vk <= 'Z' ? Qt::Key_A + (vk - 'A') : vk == VK_F5 ? Qt::Key_F5 : Qt::Key_Escape;
        // The text is the lower-case letter, as typed without Shift. The host's WM_CHAR is
        // expected to carry this 'g', while WM_KEYDOWN carries 'G'.
        const QString text = vk >= 'A' && vk <= 'Z' ? QString(QChar(vk - 'A' + 'a')) : QString();
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, text);
        // sendEvent returns after the widget has handled the event, so a test may look at the key
        // state straight afterwards.
        QCoreApplication::sendEvent(Widget(w), &e);
    }
    void Click(WindowId w, int x, int y) override {
        QWidget* widget = Widget(w);
        const QPointF local(x, y + Top(w));
        QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
    void UserCloses(WindowId w) override { Widget(w)->close(); }
    void Drop(WindowId w, const std::vector<std::string>& files) override {
        QMimeData mime;
        QList<QUrl> urls;
        for (const std::string& f : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
        mime.setUrls(urls);
        // A drop follows the drag that entered the window.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(w), &enter);
        QDropEvent e(QPointF(10, 10), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(w), &e);
    }
    void AnswerNextBox(int id) override {
        // Has to be called before MessageBox, which blocks: the timer fires inside the box's own
        // event loop, when the box is the active modal widget. If there is no box, nothing is
        // pressed.
        QTimer::singleShot(0, [id] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            const QMessageBox::StandardButton b = id == IDYES ? QMessageBox::Yes
                                                  : id == IDNO ? QMessageBox::No
                                                  : id == IDCANCEL ? QMessageBox::Cancel
                                                                   : QMessageBox::Ok;
            if (QAbstractButton* button = box->button(b)) button->click();
        });
    }
    void PickMenu(WindowId w, unsigned command) override {
        // The menu bar's popups hold the items; an item is found by its text.
        const MenuItem* item = FindMenuItem(GetMenu(w), command, MF_BYCOMMAND);
        ASSERT_NE(item, nullptr);
        auto* bar = Widget(w)->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        for (QAction* top : bar->actions()) {
            if (top->menu() == nullptr) continue;
            // The search covers the direct items of each popup on the bar and takes the first with
            // the same text, so test menus need different texts and no deeper levels.
            for (QAction* a : top->menu()->actions())
                if (a->text() == QString::fromUtf8(item->text.c_str())) {
                    a->trigger();
                    return;
                }
        }
        ADD_FAILURE() << "no menu item " << command;
    }
    Surface Shown(WindowId w) override {
        // The drawing has to reach the widget first, or an older picture would be grabbed.
        Settle();
        // One known pixel format, so the colours can be copied as numbers. The loops below stay
        // within both the client area and the grabbed picture, in case the two differ in size.
        const QImage grabbed = Widget(w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const Rect client = GetClientRect(w);
        Surface out(client.width(), client.height());
        const int top = Top(w);
        for (int y = 0; y < client.height() && y + top < grabbed.height(); ++y)
            for (int x = 0; x < client.width() && x < grabbed.width(); ++x)
                out.row(y)[x] = 0xFF000000u | grabbed.pixel(x, y + top);
        return out;
    }
    void Settle() override {
        // Hands the window images to the widgets first, then lets Qt deliver the repaints and
        // other events that follow from it.
        SharedQt().ShowDrawing();
        QCoreApplication::processEvents();
    }
};

std::vector<Seen> g_both;
// Records each message and paints a picture with two halves, so a shifted or scaled copy on the
// screen shows up as differing pixels.
LResult BothProc(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    g_both.push_back({message, wParam, lParam, NowMs()});
    if (message == WM_PAINT) {
        const PaintInfo info = BeginPaint(window);
        // The picture: a red left half and a blue right half.
        Surface& image = *GetWindowImage(window);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.SetPixel(x, y, x < image.width() / 2 ? MakeColour(200, 0, 0) : MakeColour(0, 0, 200));
        EndPaint(window, info);
        return 0;
    }
    if (message == WM_CLOSE) return 0;  // the program decides; here it stays
    return DefWindowProc(window, message, wParam, lParam);
}

// Runs each test with the driver named by the parameter, on the virtual clock. The headless driver
// owns its back end, so the host gives it up in TearDown, before the driver is destroyed.
class HostBackEnds : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (std::string(GetParam()) == "qt")
            driver = std::make_unique<QtDriver>();
        else
            driver = std::make_unique<HeadlessDriver>();
        ResetHost();
        UseVirtualClock(1000);
        SetHostBackend(&driver->backend());
        g_both.clear();
        ASSERT_TRUE(RegisterWindowClass({"BOTH", BothProc}));
    }
    void TearDown() override {
        ResetHost();
        // Lets Qt finish the events of the closed windows while its back end is still set.
        driver->Settle();
        SetHostBackend(nullptr);
        UseRealClock();
    }
    // Shows and paints the window and settles it, so the tests start from a finished picture. The
    // optional menu has one popup with the command 4711.
    WindowId Make(unsigned exStyle = WS_EX_ACCEPTFILES, bool withMenu = false) {
        CreateParams p;
        p.className = "BOTH";
        p.exStyle = exStyle;
        p.x = 40;
        p.y = 30;
        p.width = 320;
        p.height = 240;
        if (withMenu) {
            p.menu = CreateMenu();
            const MenuId popup = CreatePopupMenu();
            AppendMenu(popup, MF_STRING, 4711, "開く(&O)");
            AppendMenu(p.menu, MF_POPUP, popup, "ファイル(&F)");
        }
        const WindowId w = CreateWindow(p);
        ShowWindow(w, SW_SHOW);
        UpdateWindow(w);
        driver->Settle();
        return w;
    }
    // Settling turns waiting toolkit events into host messages. The record is cleared after that,
    // so the result holds just what PumpReadyMessages then delivers.
    std::vector<Seen> Pump() {
        driver->Settle();
        g_both.clear();
        PumpReadyMessages();
        return g_both;
    }
    // With input set, moves, paints, activation and size or position messages are left out,
    // because their number may differ between the back ends. What remains must be equal.
    static std::vector<unsigned> Kinds(const std::vector<Seen>& seen, bool input = true) {
        std::vector<unsigned> out;
        for (const Seen& s : seen)
            if (!input || (s.message != WM_MOUSEMOVE && s.message != WM_PAINT && s.message != WM_ACTIVATE &&
                           s.message != WM_WINDOWPOSCHANGED && s.message != WM_SIZE && s.message != WM_MOVE))
                out.push_back(s.message);
        return out;
    }
    std::unique_ptr<InputDriver> driver;
};

TEST_P(HostBackEnds, TheWindowShowsItsImageUnscaledWithTheClientBelowTheMenuBar) {
    const WindowId w = Make(WS_EX_ACCEPTFILES, true);
    const Rect client = GetClientRect(w);
    const Rect outer = GetWindowRect(w);
    // The insets come from the back end itself, so the test holds whatever the height of its menu
    // bar.
    const Rect insets = driver->backend().FrameInsets(WS_OVERLAPPEDWINDOW, true);
    EXPECT_EQ(client.width(), outer.width() - insets.left - insets.right);
    EXPECT_EQ(client.height(), outer.height() - insets.top - insets.bottom);
    ASSERT_EQ(GetWindowImage(w)->width(), client.width());
    const Surface shown = driver->Shown(w);
    ASSERT_EQ(shown.width(), client.width());
    int differing = 0;
    for (int y = 0; y < client.height(); ++y)
        for (int x = 0; x < client.width(); ++x) differing += shown.GetPixel(x, y) != GetWindowImage(w)->GetPixel(x, y);
    EXPECT_EQ(differing, 0);
    // Two opposite corners show that neither a row nor a column of the picture was cut off or
    // moved.
    EXPECT_EQ(shown.GetPixel(0, 0), MakeColour(200, 0, 0));
    EXPECT_EQ(shown.GetPixel(client.width() - 1, client.height() - 1), MakeColour(0, 0, 200));
}

TEST_P(HostBackEnds, KeysAndClicksArriveAsQueuedInputWithTheKeyStateAndTheLayoutsCharacter) {
    const WindowId w = Make(WS_EX_ACCEPTFILES, true);
    driver->Key(w, 'G', true);
    // The state changes when the key is pressed, before its message has been taken from the queue.
    EXPECT_TRUE(IsKeyDown('G'));
    EXPECT_EQ(MapVirtualKeyToChar('G'), static_cast<unsigned>('G'));
    driver->Key(w, 'G', false);
    EXPECT_FALSE(IsKeyDown('G'));
    driver->Click(w, 25, 17);
    const std::vector<Seen> seen = Pump();
    const std::vector<unsigned> kinds = Kinds(seen);
    // The character stands between the down and the up, although the up was already queued when
    // pumping began.
    ASSERT_EQ(kinds, (std::vector<unsigned>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    std::vector<Seen> input;
    for (const Seen& s : seen)
        if (s.message == WM_KEYDOWN || s.message == WM_LBUTTONDOWN || s.message == WM_CHAR) input.push_back(s);
    EXPECT_EQ(input[0].wParam, static_cast<WParam>('G'));
    EXPECT_EQ(input[1].wParam, static_cast<WParam>('g'));
    EXPECT_EQ(LoSigned(input[2].lParam), 25);  // client coordinates: below the menu bar
    EXPECT_EQ(HiSigned(input[2].lParam), 17);
    EXPECT_EQ(input[2].wParam & MK_LBUTTON, MK_LBUTTON);
}

TEST_P(HostBackEnds, AUserCloseMenuPickAndDropBecomeQueuedMessages) {
    const WindowId accepting = Make(WS_EX_ACCEPTFILES, true);
    // BothProc answers WM_CLOSE without destroying the window, so the menu pick and the drop that
    // follow still have a window to go to.
    driver->UserCloses(accepting);
    driver->PickMenu(accepting, 4711);
    driver->Drop(accepting, {"/d/a.nc", "/d/b.ttl"});
    const std::vector<Seen> seen = Pump();
    std::vector<Seen> wanted;
    for (const Seen& s : seen)
        if (s.message == WM_CLOSE || s.message == WM_COMMAND || s.message == WM_DROPFILES) wanted.push_back(s);
    std::vector<unsigned> got;
    for (const Seen& s : wanted) got.push_back(s.message);
    ASSERT_EQ(got, (std::vector<unsigned>{WM_CLOSE, WM_COMMAND, WM_DROPFILES}));
    EXPECT_EQ(wanted[0].message, WM_CLOSE);
    EXPECT_TRUE(IsWindow(accepting));  // the window's procedure decides
    EXPECT_EQ(wanted[1].message, WM_COMMAND);
    EXPECT_EQ(LoWord(wanted[1].wParam), 4711u);
    EXPECT_EQ(wanted[2].message, WM_DROPFILES);
    // The message's wParam is the handle of the dropped list. It is read first and given back with
    // DragFinish afterwards.
    ASSERT_EQ(DragQueryFileCount(wanted[2].wParam), 2);
    EXPECT_EQ(DragQueryFile(wanted[2].wParam, 0), "/d/a.nc");
    EXPECT_EQ(DragQueryFile(wanted[2].wParam, 1), "/d/b.ttl");
    DragFinish(wanted[2].wParam);

    // A window that does not accept files gets no drop.
    const WindowId refusing = Make(0);
    driver->Drop(refusing, {"/d/a.nc"});
    for (const Seen& s : Pump()) EXPECT_NE(s.message, WM_DROPFILES);
}

TEST_P(HostBackEnds, AMessageBoxAnswersTheButtonPressedWhileTimersGoOn) {
    const WindowId w = Make();
    // Keeps a 20 ms timer running while both boxes are open, so the boxes are answered with timer
    // messages falling due.
    SetTimer(w, 9, 20);
    driver->AnswerNextBox(IDNO);
    const int answer = MessageBox(w, "保存しますか?", "kirvex", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(answer, IDNO);
    driver->AnswerNextBox(IDCANCEL);
    EXPECT_EQ(MessageBox(w, "text", "caption", MB_OKCANCEL), IDCANCEL);
    KillTimer(w, 9);
}

TEST_P(HostBackEnds, TimersComeOnThePlatformClock) {
    const WindowId w = Make();
    Pump();
    SetTimer(w, 3, 50);
    const std::int64_t start = NowMs();
    Message msg;
    // Other messages, such as paints, may come before the timer and are simply passed on.
    do {
        ASSERT_TRUE(GetMessage(msg));
        DispatchMessage(msg);
    } while (msg.message != WM_TIMER);
    EXPECT_EQ(msg.wParam, 3u);
    // Exactly 50 on both back ends: waiting moves the virtual clock to the time the timer is due,
    // however long the real wait takes.
    EXPECT_EQ(NowMs() - start, 50);
}

TEST_P(HostBackEnds, TheClipboardTakesACopyOfAPicture) {
    Surface picture(3, 2, MakeColour(1, 2, 3));
    picture.SetPixel(2, 1, MakeColour(250, 128, 7));
    ASSERT_TRUE(SetClipboardImage(picture));
    picture.Fill(MakeColour(0, 0, 0));  // the clipboard's copy is its own
    if (std::string(GetParam()) == "qt") {
        const QImage image = QGuiApplication::clipboard()->image();
        ASSERT_EQ(image.width(), 3);
        // The mask drops the alpha byte. The rest is red, green and blue in hexadecimal: 250, 128
        // and 7 are FA, 80 and 07.
        EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFFu, 0xFA8007u);
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, 0x010203u);
    } else {
        // The cast holds because the parameter is not "qt", so the driver's back end is the
        // headless one.
        const Surface& kept = static_cast<HeadlessBackend&>(driver->backend()).ClipboardImage();
        EXPECT_EQ(kept.GetPixel(2, 1), MakeColour(250, 128, 7));
    }
}

TEST(QtCursors, TheProgramsCursorsAreItsOwnPicturesAndTheSystemOnesQtShapes) {
    QtBackend& qt = SharedQt();
    // In the rows '#' gives black, '+' white and a space a transparent pixel, as the checks of the
    // first row's three pixels show. The picture belongs to cursor 238 and has its hot spot at (1,
    // 1).
    static const char* const kRows[] = {"#+ ", "+#+", " +#"};
    const CursorPicture pictures[] = {{238, 1, 1, kRows, 3}};
    qt.SetCursorPictures(pictures);
    ResetHost();
    SetHostBackend(&qt);
    ASSERT_TRUE(RegisterWindowClass({"CURSOR", DefWindowProc}));
    CreateParams p;
    p.className = "CURSOR";
    const WindowId w = CreateWindow(p);
    QWidget* widget = qt.WidgetOf(w);
    ASSERT_NE(widget, nullptr);
    SetCursor(238);
    EXPECT_EQ(widget->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(widget->cursor().hotSpot(), QPoint(1, 1));
    const QImage image = widget->cursor().pixmap().toImage();
    ASSERT_EQ(image.width(), 3);
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0);
    SetCursor(IDC_WAIT);
    EXPECT_EQ(widget->cursor().shape(), Qt::WaitCursor);
    SetCursor(IDC_ARROW);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
    ResetHost();
    SetHostBackend(nullptr);
}

// A run reads the keyboard only between its steps, polling the toolkit as it goes: a key that
// went down and up within one poll must still reach the run's next look, once, and a tap that
// the idle program handled, or that no job looked at before the program waited again, is no key
// for a later run.
TEST(QtKeyTaps, ATapWithinOnePollIsSeenOnceByTheNextLookOfTheJob) {
    QtDriver driver;
    ResetHost();
    SetHostBackend(&driver.backend());
    ASSERT_TRUE(RegisterWindowClass({"TAPS", BothProc}));
    CreateParams p;
    p.className = "TAPS";
    p.width = 200;
    p.height = 100;
    const WindowId w = CreateWindow(p);
    ShowWindow(w, SW_SHOW);
    driver.Settle();
    QWidget* widget = driver.Widget(w);
    ASSERT_NE(widget, nullptr);
    const auto tap = [&] {
        // Posted, not sent: both events wait in Qt's queue until the next poll, which then takes
        // the press and the release together. Qt owns the posted events and deletes them.
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    };
    // Past the poll's frame limit, so that the next look polls.
    const auto nextFrame = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };

    nextFrame();
    tap();
    nextFrame();
    // By now the key is up again, so a plain look at its present state would miss the tap. The
    // first look answers the kept tap and uses it up, so the second finds nothing.
    EXPECT_TRUE(IsKeyDown(VK_ESCAPE)) << "the tap the poll took";
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE)) << "seen once";

    // Handled by the idle program's own event handling: nothing is kept.
    tap();
    // Here the events go through ordinary event handling and not through a key look, so the tap
    // must not be kept for later.
    driver.Settle();
    nextFrame();
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));

    // Taken by a poll that looked at another key, then the program waits for events again.
    nextFrame();
    tap();
    nextFrame();
    // This look takes the waiting tap in but asks for another key, so the tap of Escape is still
    // kept until the program waits again.
    EXPECT_FALSE(IsKeyDown('G'));
    driver.backend().WaitForEvents(NowMs());
    nextFrame();
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));

    DestroyWindow(w);
    ResetHost();
    driver.Settle();
    SetHostBackend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, HostBackEnds, ::testing::Values("headless", "qt"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace kx::platform
