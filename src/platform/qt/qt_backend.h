#pragma once
// The back end on Qt 6 Widgets: every top-level window of the host is a widget that shows the
// window's image unscaled below its menu bar. Qt's events become queued host messages (input
// through PostInput, a close as WM_CLOSE, drops as WM_DROPFILES); a placement the user changes
// is handed to the host the next time it waits, never inside a long job. Whatever the program
// drew is shown before the GUI thread sleeps and, during a long job, from the key-state queries
// it makes, at most once a frame. Message boxes and the print dialog run in a host modal loop so
// the other windows keep painting and their timers keep running.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/cursor_picture.h"
#include "platform/headless/script_input.h"
#include "platform/host_backend.h"

class QApplication;
class QWidget;
class QAbstractEventDispatcher;
class QSocketNotifier;

namespace kx::platform {

class QtHostWidget;
class QtDialogWidget;

class QtBackend : public HostBackend, private ScriptHost {
  public:
    // Starts Qt with the program's arguments (argc stays referenced while Qt runs). Puts the
    // numeric locale back to "C", which Qt changes.
    QtBackend(int& argc, char** argv);
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    // Told about every window just before it is destroyed, while its image still shows its last
    // picture.
    void SetWindowClosingObserver(std::function<void(WindowId)> observer) { closingObserver_ = std::move(observer); }
    void WindowClosing(WindowId window) override {
        if (closingObserver_) closingObserver_(window);
    }

    // The characters of a text that the program's font cannot draw (blanks and controls aside).
    std::u32string MissingCharacters(std::string_view text) const;
    // The family of the program's font as Qt resolved it.
    std::string FontFamily() const;

    // SIGINT and SIGTERM close the first top-level window as a user closing it would.
    void EnableCloseOnSignals();
    // Every file the program asks for is chosen in Qt's file dialog (a scripted answer, when one
    // waits, is taken instead, as headless).
    void EnableFileDialogs();

    // Script lines from a descriptor (not owned; standard input), read as the headless back end
    // reads them: their events reach the windows as a user's would, and their answers (box,
    // popup, colour, dialog, file, print) take the place of the next such window a user would
    // have answered.
    void SetScriptDescriptor(int fd);
    void AddScript(std::string_view text) { script_.Add(text); }
    const std::vector<std::string>& ScriptErrors() const { return script_.Errors(); }
    void ProgramStarting() override { script_.Hold(); }
    void ProgramReady() override {
        script_.Start();
        WakeUp();
    }

    // The program's own cursor pictures, by cursor number.
    void SetCursorPictures(std::span<const CursorPicture> pictures);
    // Draws the picture of a bitmap menu item (false: none); popup menus show them.
    void SetMenuPictures(bool (*draw)(int bitmap, Surface& picture)) { menuPictures_ = draw; }

    // ---- HostBackend ----
    bool WaitForEvents(std::int64_t deadlineMs) override;
    void WakeUp() override;
    Rect DefaultWindowRect() override;
    Rect Desktop() override;
    Rect FrameInsets(unsigned style, bool hasMenu) override;
    int DesktopWindowCount(WindowId own) override;
    void WindowCreated(WindowId window) override;
    void WindowDestroyed(WindowId window) override;
    void WindowChanged(WindowId window) override;
    void WindowInvalidated(WindowId window) override;
    void MenuBarChanged(WindowId window) override;
    void CursorChanged(int slot) override;
    int MessageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned flags) override;
    unsigned TrackPopupMenu(MenuId menu, WindowId owner, Point screen) override;
    bool KeyDown(int virtualKey) override;
    unsigned KeyCharacter(int virtualKey) override;
    const TextBackend& Text() override;
    bool SetClipboardImage(const Surface& picture) override;
    bool PrintDefaults(PrintSetup& setup) override;
    bool PrintDialog(WindowId owner, PrintSetup& setup) override;
    bool ChooseColour(WindowId owner, Colour& colour, std::array<std::uint32_t, 16>& custom) override;
    int PrintPicture(const PrintSetup& setup, const PrintJob& job) override;
    void DialogCreated(WindowId dialog) override;
    void DialogControlChanged(WindowId dialog, int id) override;
    void RunModalDialog(WindowId dialog) override;

    // What a dialog's widgets report is done the next time the host waits, outside Qt's events.
    void Defer(std::function<void()> action) { deferred_.push_back(std::move(action)); }

    // ---- what the widgets tell the back end ----
    void NoteKey(int virtualKey, bool down, unsigned character);
    void NotePlacement(WindowId window);
    void NoteActivation(WindowId window);
    // The widget of a host window (null when it has none).
    QWidget* WidgetOf(WindowId window) const;
    // Shows everything drawn so far: every widget repaints from its window's image.
    void ShowDrawing();
    // Lets Qt handle what is waiting (painting and input) when a frame has passed since the last
    // time; input only enters the host's queue.
    void PollToolkit();
    // The program runs on after a loop of its own (a dialog, a box, a poll inside a long job) and
    // may draw before any message is dispatched: the host's next wait shows whatever it drew.
    void ProgramResumes() { shownDispatchCount_ = ~std::uint64_t{0}; }

  private:
    // ---- ScriptHost ----
    WindowId ScriptTarget() override { return firstTopLevel_; }
    void ScriptKey(WindowId window, int virtualKey, bool down) override;
    bool ScriptKeyHeld(int virtualKey) override { return KeyDown(virtualKey); }
    void ScriptBoxAnswer(int answer) override { boxAnswers_.push_back(answer); }
    void ScriptPopupAnswer(unsigned command) override { popupAnswers_.push_back(command); }
    void ScriptColourAnswer(std::optional<Colour> colour) override { colourAnswers_.push_back(colour); }

    void ApplyPlacements();
    void ApplyActivation();
    void Sync(WindowId window);
    void ApplyCursor(QWidget* widget) const;

    std::unique_ptr<QApplication> app_;
    QAbstractEventDispatcher* dispatcher_ = nullptr;
    std::map<WindowId, QtHostWidget*> widgets_;
    std::map<WindowId, QtDialogWidget*> dialogs_;
    std::deque<std::function<void()>> deferred_;
    std::map<WindowId, bool> placementPending_;
    WindowId activationPending_ = NO_WINDOW;
    std::array<bool, KEY_COUNT> keys_{};
    // Keys pressed while a long job polled the toolkit: a tap that went down and up within one
    // poll still counts once for the job's next look at that key, as the job reads the keyboard
    // only between its steps. Forgotten when the program waits for events again.
    std::array<bool, KEY_COUNT> pressedDuringPoll_{};
    bool polling_ = false;
    std::array<unsigned, KEY_COUNT> layoutChars_{};
    std::map<int, CursorPicture> cursorPictures_;
    bool (*menuPictures_)(int bitmap, Surface& picture) = nullptr;
    int cursor_ = IDC_ARROW;
    int menuHeight_ = 0;
    std::uint64_t shownDispatchCount_ = ~std::uint64_t{0};
    std::int64_t lastPollUs_ = 0;
    bool syncing_ = false;
    std::function<void(WindowId)> closingObserver_;
    WindowId firstTopLevel_ = NO_WINDOW;
    std::unique_ptr<QSocketNotifier> signalNotifier_;
    ScriptInput script_;
    std::unique_ptr<QSocketNotifier> scriptNotifier_;
    std::array<bool, KEY_COUNT> scriptKeys_{};
    std::deque<int> boxAnswers_;
    std::deque<unsigned> popupAnswers_;
    std::deque<std::optional<Colour>> colourAnswers_;
};

}  // namespace kx::platform
