#pragma once
// The window host: windows with a window procedure, the message queue, send and post, timers,
// painting, focus, key state, cursors and message boxes. Everything the toolkit does is behind a
// back end (host_backend.h): the headless one keeps it all in memory, an interactive one shows it.
//
// The queue hands out messages in the order the program's procedures were written for: posted
// messages first, then input (keys and mouse, consecutive mouse moves merged into the last one),
// then a paint for a window with an invalid area, then a due timer, and the quit message last.
// Paints and timers are made only when nothing else is waiting, so they never pile up.
//
// All calls belong to the GUI thread, except PostMessage, which any thread may use.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/point.h"

namespace kx::platform {

class Surface;

class HostBackend;

// A window; 0 is "no window". Numbers are never reused, so a stale one simply finds nothing.
using WindowId = std::uint32_t;
constexpr WindowId NO_WINDOW = 0;

struct Message {
    WindowId window = NO_WINDOW;
    unsigned message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
    std::int64_t time = 0;  // NowMs when it was queued
};

using WindowProc = LResult (*)(WindowId window, unsigned message, WParam wParam, LParam lParam);

// Window styles: only what changes the host's behaviour.
constexpr unsigned WS_OVERLAPPEDWINDOW = 0x00CF0000;  // caption, frame, system menu, boxes
constexpr unsigned WS_POPUP = 0x80000000;
constexpr unsigned WS_CHILD = 0x40000000;
constexpr unsigned WS_VISIBLE = 0x10000000;
constexpr unsigned WS_EX_ACCEPTFILES = 0x00000010;
constexpr unsigned WS_EX_TOPMOST = 0x00000008;

struct WindowClass {
    std::string name;
    WindowProc proc = nullptr;
    int cursor = IDC_ARROW;  // cursor slot shown over the window
    int icon = 0;            // icon resource number (shown by interactive back ends)
};

struct CreateParams {
    std::string className;
    std::string title;
    unsigned style = WS_OVERLAPPEDWINDOW;
    unsigned exStyle = 0;
    // Outer placement; CW_USEDEFAULT in x or width lets the back end choose.
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    WindowId parent = NO_WINDOW;  // owner of a top-level window, or parent of a child
    MenuId menu = NO_MENU;        // menu bar of a top-level window
    LParam createParam = 0;       // lParam of WM_CREATE
};

// ---- set-up ------------------------------------------------------------------------------------

// Installs the back end the host works through (the host does not own it). Until one is installed
// the headless back end's defaults apply.
void SetHostBackend(HostBackend* backend);
HostBackend& Backend();
// Destroys every window and menu, drops queued messages, timers and the quit flag, and clears the
// registered classes and messages (tests call it in their fixtures).
void ResetHost();

bool RegisterWindowClass(const WindowClass& windowClass);
// A message number shared by every caller that registers the same name.
unsigned RegisterWindowMessage(std::string_view name);

// ---- windows -----------------------------------------------------------------------------------

// Creates the window and sends WM_CREATE, then WM_SIZE and WM_MOVE; a WM_CREATE answer of -1
// destroys it again and gives NO_WINDOW. The window starts hidden unless the style says visible.
WindowId CreateWindow(const CreateParams& params);
// Destroys owned windows first, then sends WM_DESTROY; timers and the menu bar go with it.
bool DestroyWindow(WindowId window);
bool IsWindow(WindowId window);
// Shows, hides, minimises, maximises or restores; sends WM_WINDOWPOSCHANGED (whose default
// handling sends WM_SIZE and WM_MOVE) when the placement changes and WM_ACTIVATE when it activates.
// Answers whether the window was visible before.
bool ShowWindow(WindowId window, int showCommand);
bool IsWindowVisible(WindowId window);
bool IsIconic(WindowId window);
bool IsZoomed(WindowId window);
// Moves and sizes the outer rectangle (screen coordinates); repaints the client when asked.
bool MoveWindow(WindowId window, int x, int y, int width, int height, bool repaint);
Rect GetWindowRect(WindowId window);
// Where a window sits when it is neither minimised nor maximised, and how it is shown.
struct WindowPlacement {
    Rect normal;                     // the outer rectangle it has, or gets back when restored
    int showCommand = SW_SHOWNORMAL;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_MAXIMIZE
    bool minimized = false;
};
// The placement of a window; a window that does not exist gives an empty normal rectangle.
WindowPlacement GetWindowPlacement(WindowId window);
// Client rectangle in client coordinates (left and top are 0).
Rect GetClientRect(WindowId window);
Point ClientToScreen(WindowId window, Point p);
Rect DesktopRect();

bool SetWindowText(WindowId window, std::string_view text);
std::string GetWindowText(WindowId window);
WindowId GetParent(WindowId window);
MenuId GetMenu(WindowId window);
bool SetMenu(WindowId window, MenuId menu);
// Tells the back end that the menu bar changed.
void DrawMenuBar(WindowId window);
// The program's start-up begins and, later, is done (its windows are made and its command line's
// work has run): input from outside that would reach a window waits for the end of start-up.
void NoteProgramStarting();
void NoteProgramReady();
const WindowClass* GetWindowClass(WindowId window);
unsigned GetWindowStyle(WindowId window);
unsigned GetWindowExStyle(WindowId window);
// Every window that exists, in the order they were made.
std::vector<WindowId> AllWindows();
// The top-level windows on the desktop other than own, shown or not: those the window manager
// lists where the back end can read its list, else the program's own top-level windows.
int CountOtherTopLevelWindows(WindowId own);
// The window's image: the picture of its client area that a back end shows. The host keeps it the
// size of the client area (a minimised window keeps the picture it had) and it lives, at the same
// address, as long as the window. Null for a window that does not exist.
Surface* GetWindowImage(WindowId window);
// A word the window's owner may keep with it.
void SetWindowUserData(WindowId window, std::intptr_t value);
std::intptr_t GetWindowUserData(WindowId window);

// ---- focus and activation ----------------------------------------------------------------------

WindowId SetFocus(WindowId window);  // answers the window that had it
WindowId GetFocus();
bool SetForegroundWindow(WindowId window);
WindowId GetForegroundWindow();
WindowId GetActiveWindow();

// ---- messages ------------------------------------------------------------------------------------

// Calls the window procedure at once and answers its result; 0 for a window that is gone.
LResult SendMessage(WindowId window, unsigned message, WParam wParam, LParam lParam);
// Queues a message behind the others posted; false for a window that is gone. Any thread.
bool PostMessage(WindowId window, unsigned message, WParam wParam, LParam lParam);
// Queues input (keys, mouse) as the user's devices would; mouse moves merge into a queued one.
void PostInput(WindowId window, unsigned message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);

constexpr unsigned PM_NOREMOVE = 0;
constexpr unsigned PM_REMOVE = 1;
// Takes the next message by the queue's order without waiting; false when none is ready.
bool PeekMessage(Message& msg, unsigned removeFlag = PM_REMOVE);
// Whether a message of that kind for the window was posted and waits in the queue (a long job
// asks it to learn of a close the user asked for behind the messages it lets wait).
bool MessagePosted(WindowId window, unsigned message);
// Waits for the next message (the back end waits for input and for the next timer). Answers
// false for WM_QUIT, and also when the back end reports that nothing can ever arrive again
// (then msg is WM_QUIT with the code 0 and QueueIdleForever answers true).
bool GetMessage(Message& msg);
bool QueueIdleForever();
// The exit code of the quit message once it was taken.
int QuitCode();
// Makes WM_CHAR from a WM_KEYDOWN of a character key, as keyboards do.
bool TranslateMessage(const Message& msg);
LResult DispatchMessage(const Message& msg);
// The default handling of a message (close destroys, paint validates, position changes become
// WM_SIZE and WM_MOVE); window procedures pass on what they do not handle.
LResult DefWindowProc(WindowId window, unsigned message, WParam wParam, LParam lParam);
// wParam bits of WM_WINDOWPOSCHANGED: what changed (its default handling sends WM_SIZE for the
// first and WM_MOVE for the second).
constexpr WParam WPC_SIZED = 1;
constexpr WParam WPC_MOVED = 2;

// Character accelerators of a table: a WM_CHAR of the key sends WM_COMMAND with the command.
struct Accelerator {
    unsigned character = 0;
    unsigned command = 0;
};
bool TranslateAccelerator(WindowId window, const Accelerator* table, int count, const Message& msg);

// Dispatches every message that is ready now, without waiting (timers only when due); answers the
// number dispatched. Stops at a quit message, which stays to be taken by GetMessage.
int PumpReadyMessages();
// A modal loop inside the host loop (a message box or dialog on screen): dispatches messages,
// paints and timers of every window until done answers true; a quit message ends it early and
// stays queued for the outer loop.
void RunModalLoop(const std::function<bool()>& done);
// When the next timer is due on the NowMs clock; -1 when no timer runs.
std::int64_t NextTimerDue();
// How many messages were handed to window procedures so far: a back end compares it to know
// whether a window may have drawn since it last showed them.
std::uint64_t DispatchCount();

// ---- painting --------------------------------------------------------------------------------

// nullptr invalidates the whole client area.
bool InvalidateRect(WindowId window, const Rect* rect, bool erase);
bool ValidateRect(WindowId window, const Rect* rect);
// The invalid area (the bounding rectangle of what was invalidated); empty when none.
Rect GetUpdateRect(WindowId window);
// Sends WM_PAINT at once when the window has an invalid area.
bool UpdateWindow(WindowId window);
struct PaintInfo {
    Rect paint;
    bool erase = false;
};
// Take and validate the invalid area inside WM_PAINT.
PaintInfo BeginPaint(WindowId window);
void EndPaint(WindowId window, const PaintInfo& info);

// ---- timers --------------------------------------------------------------------------------------

// Starts or restarts a timer of the window; intervals below USER_TIMER_MINIMUM are raised to it.
// WM_TIMER comes with the id in wParam once the interval has passed and the queue is otherwise
// empty; a late timer is not made up for. Answers the id, 0 for a window that is gone or id 0.
std::uintptr_t SetTimer(WindowId window, std::uintptr_t id, unsigned intervalMs);
bool KillTimer(WindowId window, std::uintptr_t id);
bool HasTimer(WindowId window, std::uintptr_t id);
// The interval actually used (after the floor), 0 when there is no such timer.
unsigned TimerInterval(WindowId window, std::uintptr_t id);

// ---- keys and cursors ------------------------------------------------------------------------

// The key's state at this moment (as the keyboard reports it), high bit set while it is down.
short GetAsyncKeyState(int virtualKey);
bool IsKeyDown(int virtualKey);
// The character the keyboard layout gives for a key without shift (letters in capitals), 0 for
// none: the program's key commands match letters, digits and signs by it.
unsigned MapVirtualKeyToChar(int virtualKey);
// The same for a US layout (the headless keyboard).
unsigned UsKeyCharacter(int virtualKey);
// Shows a cursor by slot (standard IDC_ slots or the program's cursor numbers); answers the
// previous one.
int SetCursor(int slot);
int GetCursor();
// The cursor a window shows while the mouse is over it.
void SetClassCursor(WindowId window, int slot);

// ---- context menus -----------------------------------------------------------------------------

// Shows a popup menu at a screen point until the user chooses an item or dismisses it; a chosen
// item is posted to the owner as WM_COMMAND. Answers the command chosen, 0 when dismissed.
unsigned TrackPopupMenu(MenuId menu, WindowId owner, Point screen);

// ---- clipboard and dropped files -------------------------------------------------------------

// Places a copy of the picture on the clipboard.
bool SetClipboardImage(const Surface& picture);
// A drop: the files a user let fall on a window, handed to it as WM_DROPFILES with the drop in
// wParam. The window reads the names and releases the drop.
WParam CreateDrop(std::vector<std::string> files);
int DragQueryFileCount(WParam drop);
// The name of a dropped file; empty past the last one.
std::string DragQueryFile(WParam drop, int index);
void DragFinish(WParam drop);
// Drops files on a window as a user would: a queued WM_DROPFILES, only to a window that accepts
// files (WS_EX_ACCEPTFILES). Answers whether it was queued.
bool PostDroppedFiles(WindowId window, std::vector<std::string> files);

// ---- message boxes ---------------------------------------------------------------------------

// Shows a box and answers the button (IDOK, IDYES, ...). The headless back end answers by script or
// policy at once and records the box.
int MessageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned flags);
// The default button of a box of these flags (MB_DEFBUTTON2/3 pick the second or third button).
int DefaultBoxAnswer(unsigned flags);

}  // namespace kx::platform
