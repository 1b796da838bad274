/*
 * Keeps every window, queue and timer of the program in global state and carries messages from
 * their source to the window procedures. PostMessage and PostInput fill two queues, PeekMessage
 * picks the next message or makes up a paint, timer or quit, and DispatchMessage hands it through
 * SendMessage to the procedure; DefWindowProc turns unhandled ones into follow-up messages. State
 * changes are passed on to the back end, which shows them and does the waiting. A class must be
 * registered before CreateWindow can use it. Procedures run inside these calls and may destroy
 * windows, so a window has to be looked up again after a send.
 */
#include "platform/host.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/host_backend.h"
#include "platform/surface.h"

namespace kx::platform {
namespace {

struct WindowData {
    std::string className;
    WindowProc proc = nullptr;
    // Held without WS_VISIBLE; the visible flag below is the one record of that, and
    // GetWindowStyle adds the bit back.
    unsigned style = 0;
    unsigned exStyle = 0;
    // Screen coordinates, frame and menu bar included. Minimising leaves it unchanged, so the
    // minimised flag has to be checked before a client size is taken from it.
    Rect outer;
    Rect restore;  // placement to go back to after minimise or maximise
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    // Set once by DestroyWindow, so a second call from inside the WM_DESTROY handler is refused
    // instead of recursing.
    bool destroying = false;
    Rect invalid;  // bounding rectangle of the invalid area; empty when valid
    // Stays set once any invalidation asked for it, until the area is validated or taken by
    // BeginPaint.
    bool erase = false;
    std::string title;
    WindowId parent = NO_WINDOW;
    MenuId menu = NO_MENU;
    // Shared so that the copy CreateWindow stores in the map keeps the same surface, and with it
    // the address GetWindowImage gives out.
    std::shared_ptr<Surface> image = std::make_shared<Surface>();
    std::intptr_t user = 0;
};

struct TimerData {
    WindowId window = NO_WINDOW;
    std::uintptr_t id = 0;
    unsigned interval = 0;
    // On the NowMs clock, like the answer of NextTimerDue.
    std::int64_t due = 0;
    // Order of creation; decides between two timers due at the same moment.
    std::uint64_t seq = 0;
};

// State of the GUI thread, touched without a lock. ResetHost replaces it as a whole, so a new
// field needs a default value that is right for a fresh host.
struct HostState {
    std::map<std::string, WindowClass> classes;
    // Name to message number. The size of the map gives the next number, so removing a single
    // entry would hand out a number twice.
    std::map<std::string, unsigned> registered;
    std::map<WindowId, WindowData> windows;
    std::deque<Message> input;
    std::vector<TimerData> timers;
    std::uint64_t timerSeq = 0;
    bool quitPending = false;
    int quitCode = 0;
    // Set when GetMessage gives up waiting; it stays set until ResetHost.
    bool idleForever = false;
    WindowId focus = NO_WINDOW;
    WindowId foreground = NO_WINDOW;
    WindowId active = NO_WINDOW;
    int cursor = IDC_ARROW;
    std::uint64_t dispatched = 0;
    // File lists of drops not yet released by DragFinish.
    std::map<WParam, std::vector<std::string>> drops;
    WParam nextDrop = 1;
};

HostState g_host;
// Kept outside HostState so that ResetHost does not restart the numbering and an id from before
// the reset cannot hit a new window.
WindowId g_nextWindow = 1;
HostBackend* g_backend = nullptr;

// The posted queue and the set of live windows are shared with other threads' PostMessage.
std::mutex g_postMutex;
std::deque<Message> g_posted;
// Mirrors the keys of g_host.windows, so PostMessage can check a window from another thread
// without reading g_host. Creating and destroying a window must update both.
std::set<WindowId> g_live;

// The pointer leads into a map, so it survives the creation or removal of other windows but not of
// this one. Fetch it again after anything that may run a window procedure.
WindowData* Find(WindowId window) {
    auto it = g_host.windows.find(window);
    return it == g_host.windows.end() ? nullptr : &it->second;
}

// The four fields are thicknesses of the frame sides, not a rectangle. A child has no frame, so
// its client area is its whole outer rectangle.
Rect Insets(const WindowData& w) {
    if (w.style & WS_CHILD) return {};
    return Backend().FrameInsets(w.style, w.menu != NO_MENU);
}

Rect ClientOf(const WindowData& w);

// The image follows the client area; a minimised window (no client area) keeps its picture for
// the restore. Pixels a resize adds are black until the window paints them.
void FitImageToClient(const WindowData& w) {
    const Rect client = ClientOf(w);
    // A resize here would throw away the picture that a restored window shows first.
    if (client.width() <= 0 || client.height() <= 0) return;
    if (w.image->width() == client.width() && w.image->height() == client.height()) return;
    w.image->Resize(client.width(), client.height());
}

Rect ClientOf(const WindowData& w) {
    // The outer rectangle still has its old size at this point, so the empty client area must come
    // from the flag.
    if (w.minimized) return {};
    const Rect in = Insets(w);
    // Clamped because the frame can be larger than the window: an outer width of 5 with 4 on each
    // side gives 0, not -3.
    const int width = std::max(0, w.outer.width() - in.left - in.right);
    const int height = std::max(0, w.outer.height() - in.top - in.bottom);
    return {0, 0, width, height};
}

// Works from the outer rectangle even while the window is minimised. No parent position is added
// for a child.
Point ClientOrigin(const WindowData& w) {
    const Rect in = Insets(w);
    return {w.outer.left + in.left, w.outer.top + in.top};
}

// Bounding box of both. An empty rectangle must be left out, or its zeros would count as a corner:
// (10,10,20,20) joined with (0,0,0,0) would grow to (0,0,20,20).
Rect Union(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

void SendPlacementChanged(WindowId window, WParam what) {
    // A call that changed nothing sends nothing, so procedures see no empty placement messages.
    if (what != 0) SendMessage(window, WM_WINDOWPOSCHANGED, what, 0);
}

void Activate(WindowId window) {
    const WindowId previous = g_host.active;
    // A window that is already active gets no second WM_ACTIVATE, and the focus stays where it was
    // put.
    if (previous == window) return;
    if (previous != NO_WINDOW && Find(previous) != nullptr)
        SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, static_cast<LParam>(window));
    // The old window was told while it was still the active one. The new state is stored before
    // the next send, so a handler of WM_ACTIVATE can call SetFocus and its choice stays.
    g_host.active = window;
    g_host.foreground = window;
    g_host.focus = window;
    SendMessage(window, WM_ACTIVATE, WA_ACTIVE, static_cast<LParam>(previous));
}

void DropQueued(WindowId window) {
    {
        std::lock_guard<std::mutex> lock(g_postMutex);
        // Leaving g_live and clearing the queue happen under one lock; otherwise another thread
        // could post to the window between the two steps and leave a message for a dead id.
        g_live.erase(window);
        std::erase_if(g_posted, [window](const Message& m) { return m.window == window; });
    }
    std::erase_if(g_host.input, [window](const Message& m) { return m.window == window; });
    std::erase_if(g_host.timers, [window](const TimerData& t) { return t.window == window; });
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------------

void SetHostBackend(HostBackend* backend) {
    g_backend = backend;
}

HostBackend& Backend() {
    if (g_backend != nullptr) return *g_backend;
    // Built on the first call that finds no back end installed, then kept for later calls.
    static HeadlessBackend fallback;
    return fallback;
}

void ResetHost() {
    // The menu ids are held by the windows, so the menus have to go before the state is wiped. No
    // WM_DESTROY is sent and the back end is not told of each window.
    for (auto& [id, w] : g_host.windows) {
        (void)id;
        if (w.menu != NO_MENU) DestroyMenu(w.menu);
    }
    g_host = HostState{};
    {
        std::lock_guard<std::mutex> lock(g_postMutex);
        g_posted.clear();
        g_live.clear();
    }
    ResetMenus();
}

bool RegisterWindowClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || windowClass.proc == nullptr) return false;
    // A second registration of a name is refused and the first stays in force.
    if (g_host.classes.count(windowClass.name) != 0) return false;
    g_host.classes[windowClass.name] = windowClass;
    return true;
}

unsigned RegisterWindowMessage(std::string_view name) {
    if (name.empty()) return 0;
    auto it = g_host.registered.find(std::string(name));
    if (it != g_host.registered.end()) return it->second;
    // Numbers follow the order of registration: the first name gets WM_REGISTERED_FIRST, the
    // second one more. They start over after ResetHost, so a number must not be kept across it.
    const unsigned id = WM_REGISTERED_FIRST + static_cast<unsigned>(g_host.registered.size());
    g_host.registered[std::string(name)] = id;
    return id;
}

// ---- windows -----------------------------------------------------------------------------------

WindowId CreateWindow(const CreateParams& params) {
    auto cls = g_host.classes.find(params.className);
    if (cls == g_host.classes.end()) return NO_WINDOW;
    if (params.parent != NO_WINDOW && Find(params.parent) == nullptr) return NO_WINDOW;
    // The number is used up even when WM_CREATE refuses the window.
    const WindowId id = g_nextWindow++;
    WindowData w;
    w.className = params.className;
    w.proc = cls->second.proc;
    // The window is not visible while it is being set up; ShowWindow at the end does the showing,
    // with its activation and first paint.
    w.style = params.style & ~WS_VISIBLE;
    w.exStyle = params.exStyle;
    w.title = params.title;
    w.parent = params.parent;
    w.menu = params.menu;
    const Rect def = Backend().DefaultWindowRect();
    // The horizontal value decides for both: with x at CW_USEDEFAULT and y at 50 the top is
    // def.top, not 50. Width decides for height in the same way.
    const int x = params.x == CW_USEDEFAULT ? def.left : params.x;
    const int y = params.x == CW_USEDEFAULT ? def.top : params.y;
    const int width = params.width == CW_USEDEFAULT ? def.width() : std::max(0, params.width);
    const int height = params.width == CW_USEDEFAULT ? def.height() : std::max(0, params.height);
    w.outer = {x, y, x + width, y + height};
    w.restore = w.outer;
    // The window must be in the map and in g_live before WM_CREATE, because its procedure may
    // already call the host with this id or post to itself.
    g_host.windows[id] = w;
    {
        std::lock_guard<std::mutex> lock(g_postMutex);
        g_live.insert(id);
    }
    Backend().WindowCreated(id);

    if (SendMessage(id, WM_CREATE, 0, params.createParam) == -1) {
        DestroyWindow(id);
        return NO_WINDOW;
    }
    // The procedure may have destroyed the window without answering -1. The same check follows
    // each later send.
    if (!IsWindow(id)) return NO_WINDOW;
    const WindowData& made = *Find(id);
    const Rect client = ClientOf(made);
    // Measured before WM_SIZE goes out; the WM_MOVE below reports this origin.
    const Point origin = ClientOrigin(made);
    // Done before WM_SIZE, so a handler that draws at once finds an image of the new size.
    FitImageToClient(made);
    SendMessage(id, WM_SIZE, SIZE_RESTORED, MakeLParam(client.width(), client.height()));
    if (!IsWindow(id)) return NO_WINDOW;
    SendMessage(id, WM_MOVE, 0, MakeLParam(origin.x, origin.y));
    if (!IsWindow(id)) return NO_WINDOW;
    if (params.style & WS_VISIBLE) ShowWindow(id, SW_SHOW);
    return IsWindow(id) ? id : NO_WINDOW;
}

bool DestroyWindow(WindowId window) {
    WindowData* w = Find(window);
    if (w == nullptr || w->destroying) return false;
    w->destroying = true;
    // The ids are collected first because each nested DestroyWindow erases from the map this loop
    // walks.
    std::vector<WindowId> owned;
    for (const auto& [id, other] : g_host.windows)
        if (other.parent == window) owned.push_back(id);
    for (WindowId id : owned) DestroyWindow(id);
    // Cleared before WM_DESTROY, so a handler asking for the focus or the active window no longer
    // gets the dying one.
    if (g_host.focus == window) g_host.focus = NO_WINDOW;
    if (g_host.active == window) g_host.active = NO_WINDOW;
    if (g_host.foreground == window) g_host.foreground = NO_WINDOW;
    Backend().WindowClosing(window);
    SendMessage(window, WM_DESTROY, 0, 0);
    // Comes after WM_DESTROY, so whatever that handler posted to itself or started as a timer is
    // removed too.
    DropQueued(window);
    w = Find(window);
    // The menu is read only now: a handler that detached it with SetMenu and NO_MENU keeps it
    // alive.
    if (w != nullptr && w->menu != NO_MENU) DestroyMenu(w->menu);
    g_host.windows.erase(window);
    Backend().WindowDestroyed(window);
    return true;
}

bool IsWindow(WindowId window) {
    return Find(window) != nullptr;
}

bool ShowWindow(WindowId window, int showCommand) {
    WindowData* w = Find(window);
    if (w == nullptr) return false;
    const bool wasVisible = w->visible;
    const bool wasMin = w->minimized;
    const bool wasMax = w->maximized;
    // The state from before the switch is what the WPC_ bits and the return value are worked out
    // from.
    const Rect before = w->outer;
    bool activate = false;
    switch (showCommand) {
        case SW_HIDE:
            w->visible = false;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            // Saved only from the normal state. A window at 400 by 300 that is maximised and then
            // minimised still restores to 400 by 300, not to the desktop size.
            if (!w->minimized && !w->maximized) w->restore = w->outer;
            w->visible = true;
            w->minimized = true;
            w->maximized = false;
            // The other two minimise commands leave the active window alone.
            activate = showCommand == SW_SHOWMINIMIZED;
            break;
        case SW_MAXIMIZE:
            if (!w->minimized && !w->maximized) w->restore = w->outer;
            w->visible = true;
            w->minimized = false;
            w->maximized = true;
            w->outer = Backend().Desktop();
            activate = true;
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // A window in its normal state keeps its rectangle; restore may be older than the last
            // move.
            if (w->minimized || w->maximized) w->outer = w->restore;
            w->visible = true;
            w->minimized = false;
            w->maximized = false;
            activate = true;
            break;
        // Leaves the minimised and maximised flags alone, so a hidden maximised window comes back
        // maximised.
        case SW_SHOW:
            w->visible = true;
            activate = true;
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
        // An unknown command shows the window without activating it.
        default:
            w->visible = true;
            break;
    }
    const bool stateChanged = wasMin != w->minimized || wasMax != w->maximized;
    WParam what = 0;
    // A state change counts as a resize even when the outer rectangle is equal: minimising leaves
    // it alone but empties the client area.
    if (stateChanged || !(before == w->outer)) what |= WPC_SIZED;
    if (!(before.left == w->outer.left && before.top == w->outer.top) || stateChanged) what |= WPC_MOVED;
    // True when a hidden window appears or a window enters or leaves the minimised state; those
    // need a full repaint, while showing a window that is already visible does not.
    const bool nowShown = w->visible && (!wasVisible || wasMin != w->minimized);
    Backend().WindowChanged(window);
    SendPlacementChanged(window, what);
    // The placement message may have destroyed the window; w may be used below only because this
    // check passed.
    if (!IsWindow(window)) return wasVisible;
    if (nowShown) InvalidateRect(window, nullptr, true);
    if (activate && !(w->style & WS_CHILD)) Activate(window);
    return wasVisible;
}

bool IsWindowVisible(WindowId window) {
    const WindowData* w = Find(window);
    return w != nullptr && w->visible;
}

bool IsIconic(WindowId window) {
    const WindowData* w = Find(window);
    return w != nullptr && w->minimized;
}

bool IsZoomed(WindowId window) {
    const WindowData* w = Find(window);
    return w != nullptr && w->maximized;
}

WindowPlacement GetWindowPlacement(WindowId window) {
    WindowPlacement p;
    const WindowData* w = Find(window);
    if (w == nullptr) return p;
    p.minimized = w->minimized;
    // Outer is the desktop rectangle while maximised, so the normal placement has to come from
    // restore then.
    p.normal = (w->minimized || w->maximized) ? w->restore : w->outer;
    p.showCommand = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_MAXIMIZE : SW_SHOWNORMAL;
    return p;
}

bool MoveWindow(WindowId window, int x, int y, int width, int height, bool repaint) {
    WindowData* w = Find(window);
    if (w == nullptr) return false;
    // A negative size counts as 0, so the rectangle never has its right edge left of its left
    // edge.
    const Rect next{x, y, x + std::max(0, width), y + std::max(0, height)};
    WParam what = 0;
    if (next.width() != w->outer.width() || next.height() != w->outer.height()) what |= WPC_SIZED;
    if (next.left != w->outer.left || next.top != w->outer.top) what |= WPC_MOVED;
    if (w->minimized || w->maximized)
        w->restore = next;  // takes effect when the window is restored
    else
        w->outer = next;
    // Only the stored rectangle changed, not what is on screen, so no WM_SIZE, WM_MOVE or repaint
    // follows.
    if (w->minimized || w->maximized) what = 0;
    Backend().WindowChanged(window);
    SendPlacementChanged(window, what);
    if (repaint && (what & WPC_SIZED)) InvalidateRect(window, nullptr, true);
    return true;
}

Rect GetWindowRect(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? Rect{} : w->outer;
}

Rect GetClientRect(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? Rect{} : ClientOf(*w);
}

Point ClientToScreen(WindowId window, Point p) {
    const WindowData* w = Find(window);
    // An unknown window gives the point back unchanged, as if its client area began at the
    // screen's origin.
    if (w == nullptr) return p;
    const Point origin = ClientOrigin(*w);
    return {p.x + origin.x, p.y + origin.y};
}

Rect DesktopRect() {
    return Backend().Desktop();
}

int CountOtherTopLevelWindows(WindowId own) {
    // A negative count means the back end has no list to offer; 0 is a real answer and must not
    // lead to the fallback.
    if (const int listed = Backend().DesktopWindowCount(own); listed >= 0) return listed;
    int n = 0;
    for (WindowId w : AllWindows())
        if (w != own && (GetWindowStyle(w) & WS_CHILD) == 0) ++n;
    return n;
}

bool SetWindowText(WindowId window, std::string_view text) {
    WindowData* w = Find(window);
    if (w == nullptr) return false;
    w->title = std::string(text);
    Backend().WindowChanged(window);
    return true;
}

std::string GetWindowText(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? std::string() : w->title;
}

WindowId GetParent(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? NO_WINDOW : w->parent;
}

MenuId GetMenu(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? NO_MENU : w->menu;
}

bool SetMenu(WindowId window, MenuId menu) {
    WindowData* w = Find(window);
    // NO_MENU is allowed and takes the bar away. The menu replaced is not destroyed here, while
    // the one still attached at the end goes with the window.
    if (w == nullptr || (menu != NO_MENU && !IsMenu(menu))) return false;
    w->menu = menu;
    Backend().MenuBarChanged(window);
    return true;
}

void NoteProgramStarting() {
    Backend().ProgramStarting();
}

void NoteProgramReady() {
    Backend().ProgramReady();
}

void DrawMenuBar(WindowId window) {
    if (IsWindow(window)) Backend().MenuBarChanged(window);
}

unsigned GetWindowStyle(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? 0u : w->style | (w->visible ? WS_VISIBLE : 0u);
}

unsigned GetWindowExStyle(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? 0u : w->exStyle;
}

// A copy in ascending id order, so a caller may create or destroy windows while walking it.
std::vector<WindowId> AllWindows() {
    std::vector<WindowId> out;
    for (const auto& [id, w] : g_host.windows) {
        (void)w;
        out.push_back(id);
    }
    return out;
}

// Classes are not removed one by one, so the pointer holds until ResetHost.
const WindowClass* GetWindowClass(WindowId window) {
    const WindowData* w = Find(window);
    if (w == nullptr) return nullptr;
    auto it = g_host.classes.find(w->className);
    return it == g_host.classes.end() ? nullptr : &it->second;
}

Surface* GetWindowImage(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? nullptr : w->image.get();
}

void SetWindowUserData(WindowId window, std::intptr_t value) {
    if (WindowData* w = Find(window)) w->user = value;
}

std::intptr_t GetWindowUserData(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? 0 : w->user;
}

// ---- focus and activation ----------------------------------------------------------------------

WindowId SetFocus(WindowId window) {
    const WindowId previous = g_host.focus;
    // NO_WINDOW clears the focus; an id that finds no window leaves it as it was. No message is
    // sent either way.
    if (window == NO_WINDOW || IsWindow(window)) g_host.focus = window;
    return previous;
}

WindowId GetFocus() {
    return g_host.focus;
}

bool SetForegroundWindow(WindowId window) {
    if (!IsWindow(window)) return false;
    Activate(window);
    return true;
}

WindowId GetForegroundWindow() {
    return g_host.foreground;
}
WindowId GetActiveWindow() {
    return g_host.active;
}

// ---- messages ------------------------------------------------------------------------------------

LResult SendMessage(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    const WindowData* w = Find(window);
    if (w == nullptr) return 0;
    // Counts only messages to a window that exists, including those DefWindowProc takes for want
    // of a procedure.
    ++g_host.dispatched;
    // Copied out first, because the call may destroy the window and w with it.
    WindowProc proc = w->proc;
    if (proc == nullptr) return DefWindowProc(window, message, wParam, lParam);
    return proc(window, message, wParam, lParam);
}

bool PostMessage(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    {
        std::lock_guard<std::mutex> lock(g_postMutex);
        // NO_WINDOW is accepted: such a message belongs to no window, comes out of PeekMessage and
        // is ignored by DispatchMessage.
        if (window != NO_WINDOW && g_live.count(window) == 0) return false;
        g_posted.push_back({window, message, wParam, lParam, NowMs()});
    }
    // Ends a wait in GetMessage or RunModalLoop. The lock is released first, so the woken thread
    // does not run straight into it.
    Backend().WakeUp();
    return true;
}

void PostInput(WindowId window, unsigned message, WParam wParam, LParam lParam) {
    if (!IsWindow(window)) return;
    // A mouse move that finds the last queued input to be a move of the same window takes its
    // place, so a slow handler sees the latest position instead of a backlog.
    if (message == WM_MOUSEMOVE && !g_host.input.empty()) {
        // Just the last entry is looked at. Move, click, move stays three entries, so the click
        // keeps its place between the positions.
        Message& last = g_host.input.back();
        if (last.message == WM_MOUSEMOVE && last.window == window) {
            last.wParam = wParam;
            last.lParam = lParam;
            last.time = NowMs();
            return;
        }
    }
    g_host.input.push_back({window, message, wParam, lParam, NowMs()});
}

void PostQuitMessage(int exitCode) {
    // A flag rather than a queued message, which is how quit comes after everything else. A second
    // call before it is taken replaces the code.
    g_host.quitPending = true;
    g_host.quitCode = exitCode;
}

bool PeekMessage(Message& msg, unsigned removeFlag) {
    const bool remove = (removeFlag & PM_REMOVE) != 0;
    {
        std::lock_guard<std::mutex> lock(g_postMutex);
        if (!g_posted.empty()) {
            msg = g_posted.front();
            if (remove) g_posted.pop_front();
            return true;
        }
    }
    if (!g_host.input.empty()) {
        msg = g_host.input.front();
        if (remove) g_host.input.pop_front();
        return true;
    }
    // The lowest id with a pending paint goes first. A hidden window keeps its invalid area but
    // gets no paint until it is shown.
    for (const auto& [id, w] : g_host.windows) {
        if (w.visible && !w.invalid.empty()) {
            // The paint stays until the window validates itself (BeginPaint or the default handling).
            msg = {id, WM_PAINT, 0, 0, NowMs()};
            return true;
        }
    }
    const std::int64_t now = NowMs();
    TimerData* best = nullptr;
    for (TimerData& t : g_host.timers) {
        if (t.due > now) continue;
        // The longest overdue timer wins, so a short interval cannot starve a long one: at 105, a
        // timer due at 90 goes before one due at 100.
        if (best == nullptr || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    }
    if (best != nullptr) {
        msg = {best->window, WM_TIMER, best->id, 0, now};
        // Counted from now, not from the missed time. With an interval of 50, a timer due at 100
        // but taken at 230 is next due at 280, and the ticks of 150 and 200 are dropped. Without
        // removal it stays due.
        if (remove) best->due = now + best->interval;
        return true;
    }
    if (g_host.quitPending) {
        // Widened through a signed type, so a negative exit code keeps its value when it is cast
        // back.
        msg = {NO_WINDOW, WM_QUIT, static_cast<WParam>(static_cast<std::intptr_t>(g_host.quitCode)), 0, now};
        // The code itself stays stored for QuitCode.
        if (remove) g_host.quitPending = false;
        return true;
    }
    return false;
}

bool MessagePosted(WindowId window, unsigned message) {
    // Reads just the shared posted queue; waiting input, paints and timers are not seen.
    std::lock_guard<std::mutex> lock(g_postMutex);
    for (const Message& m : g_posted)
        if (m.window == window && m.message == message) return true;
    return false;
}

bool GetMessage(Message& msg) {
    for (;;) {
        if (PeekMessage(msg, PM_REMOVE)) return msg.message != WM_QUIT;
        // The wait may end without a message for this queue, so the loop peeks again instead of
        // trusting it.
        if (!Backend().WaitForEvents(NextTimerDue())) {
            g_host.idleForever = true;
            msg = {NO_WINDOW, WM_QUIT, 0, 0, NowMs()};
            return false;
        }
    }
}

bool QueueIdleForever() {
    return g_host.idleForever;
}

int QuitCode() {
    return g_host.quitCode;
}

bool TranslateMessage(const Message& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    const int vk = static_cast<int>(msg.wParam);
    // The shift state is read now, not when the key was queued.
    const bool shift = IsKeyDown(VK_SHIFT);
    unsigned ch = 0;
    // Letter and digit keys have their ASCII codes, so 'A' (65) becomes 'a' (97) without shift. A
    // shifted digit matches no branch, ends in the default of the switch and gives no character.
    if (vk >= 'A' && vk <= 'Z')
        ch = shift ? static_cast<unsigned>(vk) : static_cast<unsigned>(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !shift)
        ch = static_cast<unsigned>(vk);
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        ch = static_cast<unsigned>('0' + vk - VK_NUMPAD0);
    else {
        switch (vk) {
            case VK_SPACE:
                ch = ' ';
                break;
            case VK_RETURN:
                ch = '\r';
                break;
            case VK_ESCAPE:
                ch = 0x1B;
                break;
            case VK_BACK:
                ch = 0x08;
                break;
            case VK_TAB:
                ch = '\t';
                break;
            case VK_OEM_2:
                ch = shift ? '?' : '/';
                break;
            case VK_DIVIDE:
                ch = '/';
                break;
            case VK_MULTIPLY:
                ch = '*';
                break;
            case VK_ADD:
                ch = '+';
                break;
            case VK_SUBTRACT:
                ch = '-';
                break;
            case VK_DECIMAL:
                ch = '.';
                break;
            case VK_OEM_MINUS:
                ch = shift ? '_' : '-';
                break;
            case VK_OEM_PLUS:
                ch = shift ? '+' : '=';
                break;
            case VK_OEM_PERIOD:
                ch = shift ? '>' : '.';
                break;
            case VK_OEM_COMMA:
                ch = shift ? '<' : ',';
                break;
            default:
                break;
        }
    }
    if (ch == 0) return false;
    // Posted messages come before input, so the character arrives ahead of the next queued key.
    return PostMessage(msg.window, WM_CHAR, ch, msg.lParam);
}

LResult DispatchMessage(const Message& msg) {
    // A quit or windowless message is for the loop itself and has no procedure to go to.
    if (msg.window == NO_WINDOW || msg.message == WM_QUIT) return 0;
    return SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

LResult DefWindowProc(WindowId window, unsigned message, WParam wParam, LParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT: {
            // Taking the invalid area is what ends the paint; otherwise PeekMessage would offer
            // the same WM_PAINT again and again and hold back timers and quit.
            const PaintInfo info = BeginPaint(window);
            EndPaint(window, info);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        // A procedure that handles this message itself and does not pass it on gets no WM_SIZE or
        // WM_MOVE from it, and its image is not refitted here.
        case WM_WINDOWPOSCHANGED: {
            const WindowData* w = Find(window);
            if (w == nullptr) return 0;
            if (wParam & WPC_SIZED) {
                const Rect client = ClientOf(*w);
                FitImageToClient(*w);
                const unsigned kind = w->minimized   ? SIZE_MINIMIZED
                                      : w->maximized ? SIZE_MAXIMIZED
                                                     : SIZE_RESTORED;
                SendMessage(window, WM_SIZE, kind, MakeLParam(client.width(), client.height()));
            }
            // The WM_SIZE handler may have destroyed the window, so it is looked up again.
            w = Find(window);
            if (w != nullptr && (wParam & WPC_MOVED)) {
                const Point origin = ClientOrigin(*w);
                SendMessage(window, WM_MOVE, 0, MakeLParam(origin.x, origin.y));
            }
            return 0;
        }
        default:
            return 0;
    }
}

bool TranslateAccelerator(WindowId window, const Accelerator* table, int count, const Message& msg) {
    // Matches characters, not keys, so the WM_KEYDOWN must have gone through TranslateMessage
    // first.
    if (table == nullptr || msg.message != WM_CHAR || !IsWindow(window)) return false;
    // Accepts a message for the window itself or for a direct child, so a focused child does not
    // block the commands.
    if (msg.window != window && GetParent(msg.window) != window) return false;
    for (int i = 0; i < count; ++i) {
        // An exact match: 'a' and 'A' need an entry each.
        if (table[i].character == msg.wParam) {
            SendMessage(window, WM_COMMAND, MakeWParam(table[i].command, 1), 0);
            return true;
        }
    }
    return false;
}

int PumpReadyMessages() {
    int count = 0;
    Message msg;
    // A window that never validates itself would be painted without end; the cap keeps a test
    // from hanging on such a fault.
    while (count < 100000 && PeekMessage(msg, PM_NOREMOVE)) {
        // Checked before removal, which is why the loop peeks first and takes the message with a
        // second call.
        if (msg.message == WM_QUIT) break;
        // Fills msg anew. If another thread posted in between, that message is the one handled now
        // and the first one waits its turn.
        PeekMessage(msg, PM_REMOVE);
        TranslateMessage(msg);
        DispatchMessage(msg);
        ++count;
    }
    return count;
}

void RunModalLoop(const std::function<bool()>& done) {
    Message msg;
    while (!done()) {
        if (PeekMessage(msg, PM_NOREMOVE)) {
            if (msg.message == WM_QUIT) return;
            PeekMessage(msg, PM_REMOVE);
            TranslateMessage(msg);
            DispatchMessage(msg);
            continue;
        }
        // A failed wait ends the loop although done has not answered true, so the caller cannot
        // take its return as a finished dialog.
        if (!Backend().WaitForEvents(NextTimerDue())) return;
    }
}

std::int64_t NextTimerDue() {
    // Negative stands for no timer found yet, and is also the answer when there is none.
    std::int64_t deadline = -1;
    for (const TimerData& t : g_host.timers)
        if (deadline < 0 || t.due < deadline) deadline = t.due;
    return deadline;
}

std::uint64_t DispatchCount() {
    return g_host.dispatched;
}

// ---- painting --------------------------------------------------------------------------------

bool InvalidateRect(WindowId window, const Rect* rect, bool erase) {
    WindowData* w = Find(window);
    if (w == nullptr) return false;
    Rect client = ClientOf(*w);
    if (client.empty()) client = {0, 0, 1, 1};  // a minimised window still owes a paint
    // Clipped to the client area: in a client of 200 by 100, (150,50,300,300) becomes
    // (150,50,200,100).
    const Rect area = rect == nullptr ? client : Intersect(*rect, client);
    // An area wholly outside is no failure; there is just nothing to paint.
    if (area.empty()) return true;
    // One bounding box is kept, so two small far corners make everything between them invalid.
    w->invalid = Union(w->invalid, area);
    w->erase = w->erase || erase;
    Backend().WindowInvalidated(window);
    return true;
}

bool ValidateRect(WindowId window, const Rect* rect) {
    WindowData* w = Find(window);
    if (w == nullptr) return false;
    // Only a rectangle covering the whole invalid area has an effect, since one box cannot
    // describe a remainder. With (0,0,100,100) invalid, validating its left half changes nothing.
    if (rect == nullptr || (rect->left <= w->invalid.left && rect->top <= w->invalid.top &&
                            rect->right >= w->invalid.right && rect->bottom >= w->invalid.bottom)) {
        w->invalid = {};
        w->erase = false;
    }
    return true;
}

Rect GetUpdateRect(WindowId window) {
    const WindowData* w = Find(window);
    return w == nullptr ? Rect{} : w->invalid;
}

bool UpdateWindow(WindowId window) {
    const WindowData* w = Find(window);
    if (w == nullptr) return false;
    // Goes straight to the procedure, past whatever is queued. A hidden window keeps its invalid
    // area for later.
    if (w->visible && !w->invalid.empty()) SendMessage(window, WM_PAINT, 0, 0);
    return true;
}

PaintInfo BeginPaint(WindowId window) {
    PaintInfo info;
    WindowData* w = Find(window);
    if (w == nullptr) return info;
    info.paint = w->invalid;
    info.erase = w->erase;
    // Cleared at the start of painting, so anything invalidated while the handler draws is kept
    // and brings another paint.
    w->invalid = {};
    w->erase = false;
    return info;
}

void EndPaint(WindowId, const PaintInfo&) {}

// ---- timers --------------------------------------------------------------------------------------

std::uintptr_t SetTimer(WindowId window, std::uintptr_t id, unsigned intervalMs) {
    // An id of 0 is refused because 0 is the answer for failure.
    if (id == 0 || !IsWindow(window)) return 0;
    // TimerInterval uses 0 for a missing timer and HasTimer relies on that, so a stored interval
    // must not be 0.
    const unsigned interval = std::max(intervalMs, USER_TIMER_MINIMUM);
    const std::int64_t now = NowMs();
    for (TimerData& t : g_host.timers) {
        if (t.window == window && t.id == id) {
            // A restart changes the existing entry, so a window has one timer per id; the new
            // interval counts from now and seq is kept.
            t.interval = interval;
            t.due = now + interval;
            return id;
        }
    }
    g_host.timers.push_back({window, id, interval, now + interval, g_host.timerSeq++});
    return id;
}

bool KillTimer(WindowId window, std::uintptr_t id) {
    const auto before = g_host.timers.size();
    // WM_TIMER is made when a message is fetched and not queued here, so removing the entry is
    // enough to stop it.
    std::erase_if(g_host.timers, [&](const TimerData& t) { return t.window == window && t.id == id; });
    return g_host.timers.size() != before;
}

bool HasTimer(WindowId window, std::uintptr_t id) {
    return TimerInterval(window, id) != 0;
}

unsigned TimerInterval(WindowId window, std::uintptr_t id) {
    for (const TimerData& t : g_host.timers)
        if (t.window == window && t.id == id) return t.interval;
    return 0;
}

// ---- keys and cursors ------------------------------------------------------------------------

short GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= KEY_COUNT) return 0;
    // The set high bit makes the short negative, so callers should test for non-zero or below
    // zero, not above zero.
    return Backend().KeyDown(virtualKey) ? static_cast<short>(0x8000) : 0;
}

bool IsKeyDown(int virtualKey) {
    return GetAsyncKeyState(virtualKey) != 0;
}

unsigned MapVirtualKeyToChar(int virtualKey) {
    return Backend().KeyCharacter(virtualKey);
}

unsigned UsKeyCharacter(int vk) {
    // Shift plays no part here, unlike in TranslateMessage. Keys such as return, tab and escape
    // fall to the default and give 0.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<unsigned>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<unsigned>('0' + vk - VK_NUMPAD0);
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
        case VK_OEM_2:
            return '/';
        case VK_OEM_PLUS:
            return '=';
        case VK_OEM_MINUS:
            return '-';
        case VK_OEM_COMMA:
            return ',';
        case VK_OEM_PERIOD:
            return '.';
        case VK_OEM_3:
            return '`';
        default:
            return 0;
    }
}

int SetCursor(int slot) {
    const int previous = g_host.cursor;
    g_host.cursor = slot;
    // Setting the same slot again does not reach the back end.
    if (previous != slot) Backend().CursorChanged(slot);
    return previous;
}

int GetCursor() {
    return g_host.cursor;
}

void SetClassCursor(WindowId window, int slot) {
    const WindowData* w = Find(window);
    if (w == nullptr) return;
    auto it = g_host.classes.find(w->className);
    // Changes the registered class, so every window of that class is affected.
    if (it != g_host.classes.end()) it->second.cursor = slot;
}

// ---- clipboard and dropped files -------------------------------------------------------------

bool SetClipboardImage(const Surface& picture) {
    return Backend().SetClipboardImage(picture);
}

unsigned TrackPopupMenu(MenuId menu, WindowId owner, Point screen) {
    if (!IsMenu(menu) || !IsWindow(owner)) return 0;
    const unsigned command = Backend().TrackPopupMenu(menu, owner, screen);
    // Posted, so the command runs after the caller is back in its message loop. If the owner was
    // destroyed while the menu was up, the post is refused but the command is still returned.
    if (command != 0) PostMessage(owner, WM_COMMAND, command, 0);
    return command;
}

WParam CreateDrop(std::vector<std::string> files) {
    // Counting starts at 1, so 0 is not handed out as a drop. The list stays stored until
    // DragFinish or ResetHost.
    const WParam drop = g_host.nextDrop++;
    g_host.drops[drop] = std::move(files);
    return drop;
}

int DragQueryFileCount(WParam drop) {
    auto it = g_host.drops.find(drop);
    return it == g_host.drops.end() ? 0 : static_cast<int>(it->second.size());
}

std::string DragQueryFile(WParam drop, int index) {
    auto it = g_host.drops.find(drop);
    if (it == g_host.drops.end() || index < 0 || index >= static_cast<int>(it->second.size())) return {};
    return it->second[static_cast<std::size_t>(index)];
}

void DragFinish(WParam drop) {
    g_host.drops.erase(drop);
}

bool PostDroppedFiles(WindowId window, std::vector<std::string> files) {
    // The style of an unknown window reads as 0, so this test refuses it as well.
    if (files.empty() || (GetWindowExStyle(window) & WS_EX_ACCEPTFILES) == 0) return false;
    const WParam drop = CreateDrop(std::move(files));
    if (!PostMessage(window, WM_DROPFILES, drop, 0)) {
        // No window will get the drop and release it, so it is released here.
        DragFinish(drop);
        return false;
    }
    return true;
}

// ---- message boxes ---------------------------------------------------------------------------

int MessageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned flags) {
    return Backend().MessageBox(owner, text, caption, flags);
}

int DefaultBoxAnswer(unsigned flags) {
    // One row per box type from 0 to 5, holding its first, second and third button. A box with
    // fewer buttons repeats its last one, so asking for the third button of an OK and Cancel box
    // gives IDCANCEL.
    static constexpr int kButtons[6][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    const unsigned type = flags & MB_TYPEMASK;
    if (type > 5) return IDOK;
    // The shift turns the default-button bits into a column: type 4 with a masked value of 0x100
    // gives row 4, column 1, which is IDNO.
    const unsigned def = (flags & MB_DEFMASK) >> 8;
    // A column past the third falls back to the first button.
    return kButtons[type][def > 2 ? 0 : def];
}

}  // namespace kx::platform
