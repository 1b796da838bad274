#pragma once
// The headless back end: every window lives in memory only. Message boxes are answered at once by
// a script of answers or by a policy (the box's default button unless told otherwise) and recorded;
// nothing ever blocks. Outside events come from a script (text lines, given as a string or read
// from a file descriptor such as stdin) and, when enabled, from SIGINT and SIGTERM, which close the
// target window the way a user closing it would.
//
// Script lines (blank lines and lines starting with "#" are skipped):
//   command ID [LPARAM]   post WM_COMMAND with the command id to the target window
//   close                 post WM_CLOSE to the target window
//   key VK                press and release a key (a number, or one letter or digit)
//   char C                type one character (WM_CHAR)
//   box ANSWER            answer the next message box: ok, cancel, yes, no, abort, retry, ignore or a number
//   file PATH [TYPE]      answer the next file dialog with PATH (TYPE: the 1-based file type)
//   file cancel           cancel the next file dialog
//   dialog RESULT [N=V]   answer the next dialog: ok, cancel or a number, with field values
//   drop PATH [PATH ...]  drop files on the target window (a path in double quotes may hold blanks)
//   print ok|cancel [copies=N] [file=PATH]   answer the next print dialog
//   keydown VK / keyup VK press or release a key alone (held keys set the mouse's key flags)
//   mouse ldown|lup|rdown|rup|move X Y [ctrl] [shift]   a mouse event at a client point; the
//                         buttons pressed and not yet released are in its key flags
//   wheel DELTA [X Y] [ctrl] [shift]   turn the wheel (120 a notch; X Y the screen point)
//   popup ID|cancel       answer the next popup menu: choose the command, or dismiss it
//   click DIALOG ID       click control ID of the shown modeless dialog of template DIALOG (such
//                         as a button of the command menu 226)
//   wait MS               let MS milliseconds pass before the next line
// Every event line waits until the queue has run dry, so a script reads like a user's actions.
//
// With the virtual clock (platform/clock.h) waiting for a timer advances the clock instead of
// sleeping, so timed behaviour is tested without waiting.

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/script_input.h"
#include "platform/host_backend.h"

namespace kx::platform {

// A document the headless printer was given.
struct HeadlessPrint {
    PrintSetup setup;
    std::string documentName;
    int pages = 0;
    int width = 0, height = 0;  // printer pixels of the picture on each page
    Surface picture;            // the picture as handed over
};

struct HeadlessPopup {
    MenuId menu = NO_MENU;
    WindowId owner = NO_WINDOW;
    Point screen;
};

struct HeadlessBox {
    WindowId owner = NO_WINDOW;
    std::string text;
    std::string caption;
    unsigned flags = 0;
    int answer = 0;
};

class HeadlessBackend : public HostBackend, private ScriptHost {
  public:
    HeadlessBackend();
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // ---- HostBackend ----
    bool WaitForEvents(std::int64_t deadlineMs) override;
    void WakeUp() override;
    Rect DefaultWindowRect() override { return defaultRect_; }
    Rect Desktop() override { return desktop_; }
    Rect FrameInsets(unsigned style, bool hasMenu) override;
    void WindowCreated(WindowId window) override;
    void WindowClosing(WindowId window) override {
        if (closingObserver_) closingObserver_(window);
    }
    void WindowDestroyed(WindowId window) override;
    void CursorChanged(int slot) override { cursorChanges_.push_back(slot); }
    int MessageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned flags) override;
    unsigned TrackPopupMenu(MenuId menu, WindowId owner, Point screen) override;
    bool KeyDown(int virtualKey) override;
    bool SetClipboardImage(const Surface& picture) override;
    void RunModalDialog(WindowId dialog) override;
    bool ChooseColour(WindowId owner, Colour& colour, std::array<std::uint32_t, 16>& custom) override;
    bool PrintDefaults(PrintSetup& setup) override;
    bool PrintDialog(WindowId owner, PrintSetup& setup) override;
    int PrintPicture(const PrintSetup& setup, const PrintJob& job) override;

    // ---- dialogs ----
    // The dialogs (template numbers) that found no answer, or an answer that did not fit, and were
    // cancelled.
    const std::vector<int>& CancelledDialogs() const { return cancelledDialogs_; }

    // ---- clipboard and printer ----
    const Surface& ClipboardImage() const { return clipboard_; }
    int ClipboardChanges() const { return clipboardChanges_; }
    // The headless printer is there when a test says so, or while a scripted print answer waits.
    void SetPrinterAvailable(bool available, int dpi = 300, bool raster = true) {
        printerAvailable_ = available;
        printerDpi_ = dpi;
        printerRaster_ = raster;
    }
    const std::vector<HeadlessPrint>& Prints() const { return prints_; }
    int PrintDialogsAsked() const { return printDialogs_; }

    // ---- placement ----
    void SetDesktop(const Rect& desktop) { desktop_ = desktop; }
    void SetDefaultWindowRect(const Rect& rect) { defaultRect_ = rect; }
    // Frame thickness of framed windows (default: none, so window and client sizes agree).
    void SetFrameInsets(const Rect& insets) { frame_ = insets; }

    // ---- message boxes ----
    // Answers used first, in order; an answer that is not one of the box's buttons is replaced by the
    // default button.
    void QueueBoxAnswer(int answer) { boxAnswers_.push_back(answer); }
    // Decides the boxes no queued answer covers; empty = the default button.
    void SetBoxPolicy(std::function<int(const HeadlessBox&)> policy) { boxPolicy_ = std::move(policy); }
    // Told about every box after it was answered (an unattended run writes them to its log).
    void SetBoxObserver(std::function<void(const HeadlessBox&)> observer) {
        boxObserver_ = std::move(observer);
    }
    const std::vector<HeadlessBox>& Boxes() const { return boxes_; }
    // Told about every window just before it is destroyed, while its image still shows its last
    // picture.
    void SetWindowClosingObserver(std::function<void(WindowId)> observer) {
        closingObserver_ = std::move(observer);
    }
    void ClearBoxes() { boxes_.clear(); }
    // The default button of a box of these flags.
    static int DefaultAnswer(unsigned flags);
    static bool IsButtonOf(unsigned flags, int answer);

    // ---- keys and input ----
    void SetKeyDown(int virtualKey, bool down);
    // Presses (down) or releases a key: sets its state and queues WM_KEYDOWN or WM_KEYUP.
    void InjectKey(WindowId window, int virtualKey, bool down);
    void InjectChar(WindowId window, unsigned character);
    void InjectMouse(WindowId window, unsigned message, int x, int y, unsigned keyFlags);
    const std::vector<int>& CursorChanges() const { return cursorChanges_; }
    // Popup menus: answers used in order (0 dismisses); every popup shown is recorded.
    void QueuePopupAnswer(unsigned command) { popupAnswers_.push_back(command); }
    // The colour chooser's next answer: a colour, or nullopt to close it without a choice (also
    // what it does when nothing is queued). Every opening records the colour it opened with.
    void QueueColourAnswer(std::optional<Colour> colour) { colourAnswers_.push_back(colour); }
    const std::vector<Colour>& ColourChoosersOpened() const { return coloursOpened_; }
    const std::vector<HeadlessPopup>& Popups() const { return popups_; }

    // ---- script ----
    // Appends script lines (see the top of this file).
    void AddScript(std::string_view text);
    // Reads more script lines from a descriptor (not owned) until its end.
    void SetScriptDescriptor(int fd);
    // True when the descriptor is something a caller hands over as a script: a pipe, a socket or
    // a regular file. A terminal or a device such as /dev/null is not a script.
    static bool IsScriptSource(int fd);
    // The window the script and the signals talk to; by default the first top-level window made.
    void SetTarget(WindowId window) { target_ = window; }
    WindowId Target() const { return target_; }
    // SIGINT and SIGTERM request a stop (platform/stop_request.h) and post WM_CLOSE to the target
    // window.
    void EnableCloseOnSignals();
    bool ScriptPending() const { return script_.Pending(); }
    // Script lines that could not be understood.
    const std::vector<std::string>& ScriptErrors() const { return script_.Errors(); }
    // While the program starts, the script's events wait; its answers (box, file, dialog ...)
    // are taken at once, for the boxes and dialogs of the start-up.
    void ProgramStarting() override { script_.Hold(); }
    void ProgramReady() override { script_.Start(); }

  private:
    // ---- ScriptHost ----
    WindowId ScriptTarget() override { return target_; }
    void ScriptKey(WindowId window, int virtualKey, bool down) override;
    bool ScriptKeyHeld(int virtualKey) override;
    void ScriptBoxAnswer(int answer) override { QueueBoxAnswer(answer); }
    void ScriptPopupAnswer(unsigned command) override { QueuePopupAnswer(command); }
    void ScriptColourAnswer(std::optional<Colour> colour) override { QueueColourAnswer(colour); }

    std::vector<int> cancelledDialogs_;
    Surface clipboard_;
    int clipboardChanges_ = 0;
    bool printerAvailable_ = false;
    int printerDpi_ = 300;
    bool printerRaster_ = true;
    int printDialogs_ = 0;
    std::vector<HeadlessPrint> prints_;
    Rect desktop_{0, 0, 1920, 1080};
    Rect defaultRect_{64, 64, 64 + 1024, 64 + 768};
    Rect frame_{};
    std::deque<int> boxAnswers_;
    std::function<int(const HeadlessBox&)> boxPolicy_;
    std::function<void(const HeadlessBox&)> boxObserver_;
    std::function<void(WindowId)> closingObserver_;
    std::vector<HeadlessBox> boxes_;
    std::array<bool, KEY_COUNT> keys_{};
    std::vector<int> cursorChanges_;
    std::deque<unsigned> popupAnswers_;
    std::deque<std::optional<Colour>> colourAnswers_;
    std::vector<Colour> coloursOpened_;
    std::vector<HeadlessPopup> popups_;
    ScriptInput script_;
    int signalFd_ = -1;
    int wakeFd_ = -1;
    bool signalsEnabled_ = false;
    WindowId target_ = NO_WINDOW;
};

}  // namespace kx::platform
