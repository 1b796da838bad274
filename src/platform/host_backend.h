#pragma once
// What a back end supplies to the window host. The host keeps the windows, the queue, the timers
// and the menus itself; a back end only waits for outside events (turning them into PostInput and
// PostMessage calls), answers the few questions that need a screen or a user, and is told about
// changes it may want to show. The headless back end does all of it in memory; an interactive
// back end maps it onto its toolkit. Nothing above platform/ sees a back end but main.cpp.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/canvas.h"
#include "platform/host.h"
#include "platform/print.h"

namespace kx::platform {

class HostBackend {
  public:
    virtual ~HostBackend() = default;

    // Waits until an outside event may have been queued or until deadlineMs on the NowMs clock
    // (-1: no deadline). Answers false when nothing can ever arrive (no deadline and no source of
    // events left); the host then ends its loop.
    virtual bool WaitForEvents(std::int64_t deadlineMs) = 0;
    // Called by PostMessage from any thread so that a waiting WaitForEvents returns.
    virtual void WakeUp() {}

    // Placement the back end gives a window created with CW_USEDEFAULT, and the desktop.
    virtual Rect DefaultWindowRect() { return {64, 64, 64 + 1024, 64 + 768}; }
    virtual Rect Desktop() { return {0, 0, 1920, 1080}; }
    // Frame thickness around the client area of a framed window: left, top (with the caption and
    // the menu bar), right, bottom.
    virtual Rect FrameInsets(unsigned style, bool hasMenu) {
        (void)style;
        (void)hasMenu;
        return {0, 0, 0, 0};
    }

    // The top-level windows the desktop's window manager lists, other than own; -1 when the back
    // end has no such list (the host then counts the program's own windows).
    virtual int DesktopWindowCount(WindowId own) {
        (void)own;
        return -1;
    }

    // Notices about state the back end may show.
    virtual void WindowCreated(WindowId) {}
    virtual void WindowClosing(WindowId) {}  // about to be destroyed; its image is still there
    virtual void WindowDestroyed(WindowId) {}
    virtual void WindowChanged(WindowId) {}  // placement, visibility, title
    virtual void WindowInvalidated(WindowId) {}
    virtual void MenuBarChanged(WindowId) {}
    // The program is starting (its windows are being made, its command line's work is pending)
    // and, later, ready for the user: outside input that would reach a window waits till then.
    virtual void ProgramStarting() {}
    virtual void ProgramReady() {}
    virtual void CursorChanged(int) {}

    // Answers a message box with the button pressed.
    virtual int MessageBox(WindowId owner, std::string_view text, std::string_view caption,
                           unsigned flags) = 0;
    // The key's state at this moment. An interactive back end may use the question, which a
    // long job asks often, to let its toolkit redraw the windows now and then.
    virtual bool KeyDown(int virtualKey) = 0;
    // The character the keyboard layout gives for a key without shift (letters in capitals);
    // 0 for a key without one.
    virtual unsigned KeyCharacter(int virtualKey) { return UsKeyCharacter(virtualKey); }

    // Runs a popup menu at a screen point; answers the command chosen, 0 when dismissed.
    virtual unsigned TrackPopupMenu(MenuId menu, WindowId owner, Point screen) {
        (void)menu;
        (void)owner;
        (void)screen;
        return 0;
    }
    // How text is drawn into surfaces (the headless one: a fixed bitmap font).
    virtual const TextBackend& Text() { return BitmapFontText(); }
    // Places a picture on the clipboard (the clipboard keeps its own copy).
    virtual bool SetClipboardImage(const Surface& picture) = 0;

    // Dialogs (dialog.h): a dialog was made (its template and values are in the host), a value
    // changed by the program, and a modal dialog to run until it ends (or to end it, headless).
    virtual void DialogCreated(WindowId) {}
    virtual void DialogControlChanged(WindowId, int) {}
    virtual void RunModalDialog(WindowId dialog) = 0;
    // The system colour chooser opened on colour with the user's 16 custom colours (which the user
    // may change); true with the chosen colour, false when closed without a choice.
    virtual bool ChooseColour(WindowId, Colour&, std::array<std::uint32_t, 16>&) { return false; }

    // Printing: the default printer's set-up (false: there is none), the print dialog (false:
    // cancelled) and the pages of one document.
    virtual bool PrintDefaults(PrintSetup& setup) = 0;
    virtual bool PrintDialog(WindowId owner, PrintSetup& setup) = 0;
    virtual int PrintPicture(const PrintSetup& setup, const PrintJob& job) = 0;
};

}  // namespace kx::platform
