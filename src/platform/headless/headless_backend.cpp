/*
 * Answers message boxes, popup menus, dialogs, colour choosers and print requests from queued or
 * scripted answers, with a fixed fallback when none is left, and records what was asked. Script
 * lines act through the ScriptHost callbacks, which end in the same queues and injectors that
 * direct callers use. WaitForEvents joins the outside sources: it runs the script, then either
 * advances the virtual clock or sleeps in one poll on the script descriptor, the close signals and
 * a wake-up descriptor. The script and the signals share target_, which follows window creation
 * and destruction.
 */
#include "platform/headless/headless_backend.h"

#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "platform/headless/script_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/clock.h"
#include "platform/close_signals.h"
#include "platform/dialog.h"
#include "platform/pdf_file.h"

namespace kx::platform {
namespace {

// Needs a non-blocking descriptor: the loop ends only when read returns 0 or fails, so a blocking
// one would hang here once empty.
void Drain(int fd) {
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

HeadlessBackend::HeadlessBackend() {
    // The counter starts at 0, so the descriptor is not readable until WakeUp adds to it. If
    // creation fails, the negative value makes WakeUp and WaitForEvents leave it out.
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HeadlessBackend::~HeadlessBackend() {
    if (wakeFd_ >= 0) close(wakeFd_);
}

Rect HeadlessBackend::FrameInsets(unsigned style, bool) {
    if (style & WS_CHILD) return {};
    return frame_;
}

void HeadlessBackend::WindowCreated(WindowId window) {
    // Once the target is destroyed, the next top-level window created takes its place; windows
    // that already exist are not reconsidered.
    if (target_ == NO_WINDOW && GetParent(window) == NO_WINDOW) target_ = window;
}

void HeadlessBackend::WindowDestroyed(WindowId window) {
    if (target_ == window) target_ = NO_WINDOW;
}

int HeadlessBackend::DefaultAnswer(unsigned flags) {
    return DefaultBoxAnswer(flags);
}

bool HeadlessBackend::IsButtonOf(unsigned flags, int answer) {
    switch (flags & MB_TYPEMASK) {
        case MB_OK:
            return answer == IDOK;
        case MB_OKCANCEL:
            return answer == IDOK || answer == IDCANCEL;
        case MB_ABORTRETRYIGNORE:
            return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
        case MB_YESNOCANCEL:
            return answer == IDYES || answer == IDNO || answer == IDCANCEL;
        case MB_YESNO:
            return answer == IDYES || answer == IDNO;
        case MB_RETRYCANCEL:
            return answer == IDRETRY || answer == IDCANCEL;
        default:
            return answer == IDOK;
    }
}

int HeadlessBackend::MessageBox(WindowId owner, std::string_view text, std::string_view caption,
                                unsigned flags) {
    HeadlessBox box{owner, std::string(text), std::string(caption), flags, 0};
    // -1 is no button of any box, so with neither a queued answer nor a policy the check below
    // falls through to the default button. A queued answer is used up even when it does not fit:
    // IDOK queued for an MB_YESNO box is removed and the default returned.
    int answer = -1;
    if (!boxAnswers_.empty()) {
        answer = boxAnswers_.front();
        boxAnswers_.pop_front();
    } else if (boxPolicy_) {
        answer = boxPolicy_(box);
    }
    if (!IsButtonOf(flags, answer)) answer = DefaultAnswer(flags);
    box.answer = answer;
    boxes_.push_back(box);
    // The observer gets a reference into boxes_, valid only while that vector is not changed.
    if (boxObserver_) boxObserver_(boxes_.back());
    return answer;
}

bool HeadlessBackend::KeyDown(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= KEY_COUNT) return false;
    return keys_[static_cast<std::size_t>(virtualKey)];
}

bool HeadlessBackend::SetClipboardImage(const Surface& picture) {
    clipboard_ = picture;
    ++clipboardChanges_;
    return true;
}

void HeadlessBackend::RunModalDialog(WindowId dialog) {
    const DialogTemplate* t = GetDialogTemplate(dialog);
    ScriptedDialogAnswer answer;
    bool answered = t != nullptr && TakeScriptedDialogAnswer(t->id, answer);
    // Every field is filled as a user would fill it, then the answer's button is pressed; a field
    // the dialog does not have, or a value that does not fit it, cancels the dialog instead.
    for (std::size_t i = 0; answered && i < answer.fields.size(); ++i) {
        if (!DialogFillByName(dialog, answer.fields[i].first, answer.fields[i].second)) {
            script_.NoteError("dialog " + std::to_string(t->id) + ": " + answer.fields[i].first + "=" +
                              answer.fields[i].second);
            answered = false;
        }
    }
    if (answered) {
        // Result 1 acts as Enter and 0 as Escape; any other number is the id of the control to
        // click. The messages this leaves ready are run before DialogEnded is asked.
        if (answer.result == 1)
            DialogUserEnter(dialog);
        else if (answer.result == 0)
            DialogUserEscape(dialog);
        else
            DialogUserClick(dialog, answer.result);
        PumpReadyMessages();
    }
    // A dialog whose scripted answer was applied but did not end it is cancelled below without
    // being listed here.
    if (!answered && t != nullptr) cancelledDialogs_.push_back(t->id);
    // Nothing waits for a user: a dialog that is still open is cancelled.
    if (!DialogEnded(dialog)) {
        DialogUserEscape(dialog);
        PumpReadyMessages();
    }
    // Last resort for a dialog that stays open after Escape: it is ended directly with result 0.
    if (!DialogEnded(dialog)) EndDialog(dialog, 0);
}

bool HeadlessBackend::PrintDefaults(PrintSetup& setup) {
    // Only looks whether a print answer is waiting; PrintDialog is what takes it.
    if (!printerAvailable_ && !ScriptedPrintAnswerPending()) return false;
    setup = PrintSetup{};
    setup.printer = "headless";
    setup.dpiX = setup.dpiY = printerDpi_;
    setup.raster = printerRaster_;
    return true;
}

bool HeadlessBackend::ChooseColour(WindowId, Colour& colour, std::array<std::uint32_t, 16>&) {
    coloursOpened_.push_back(colour);
    if (colourAnswers_.empty()) return false;
    const std::optional<Colour> answer = colourAnswers_.front();
    colourAnswers_.pop_front();
    // A queued nullopt is used up like a colour, and the caller's colour stays unchanged.
    if (!answer) return false;
    colour = *answer;
    return true;
}

bool HeadlessBackend::PrintDialog(WindowId, PrintSetup& setup) {
    ++printDialogs_;
    ScriptedPrintAnswer answer;
    if (!TakeScriptedPrintAnswer(answer) || !answer.ok) return false;
    setup.copies = answer.copies;
    setup.outputFile = answer.outputFile;
    return true;
}

// Returns the number of copies, or 0 when the PDF cannot be written. The print is recorded first,
// so a failed write still appears in prints_. job.picture must not be null.
int HeadlessBackend::PrintPicture(const PrintSetup& setup, const PrintJob& job) {
    HeadlessPrint print;
    print.setup = setup;
    print.documentName = job.documentName;
    print.pages = setup.copies;
    print.width = job.width;
    print.height = job.height;
    print.picture = *job.picture;
    prints_.push_back(std::move(print));
    // A print to a file (the scripted "print ok file=PATH") writes it, one page per copy.
    if (!setup.outputFile.empty()) {
        PdfPages pages;
        pages.title = job.documentName;
        pages.pages = setup.copies;
        pages.landscape = setup.landscape;
        pages.width = job.width;
        pages.height = job.height;
        pages.dpiX = setup.dpiX;
        pages.dpiY = setup.dpiY;
        if (!WritePicturePdf(setup.outputFile, *job.picture, pages)) return 0;
    }
    return setup.copies;
}

void HeadlessBackend::SetKeyDown(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey >= KEY_COUNT) return;
    keys_[static_cast<std::size_t>(virtualKey)] = down;
}

void HeadlessBackend::InjectKey(WindowId window, int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey >= KEY_COUNT) return;
    SetKeyDown(virtualKey, down);
    // Win32 key layout: the low word is a repeat count of 1; on release, bits 30 and 31 mark the
    // key as previously down and now going up.
    const LParam lParam = down ? 1 : static_cast<LParam>(0xC0000001u);
    PostInput(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WParam>(virtualKey), lParam);
}

void HeadlessBackend::InjectChar(WindowId window, unsigned character) {
    PostInput(window, WM_CHAR, character, 1);
}

unsigned HeadlessBackend::TrackPopupMenu(MenuId menu, WindowId owner, Point screen) {
    popups_.push_back(HeadlessPopup{menu, owner, screen});
    if (popupAnswers_.empty()) return 0;
    const unsigned answer = popupAnswers_.front();
    popupAnswers_.pop_front();
    return answer;
}

void HeadlessBackend::InjectMouse(WindowId window, unsigned message, int x, int y, unsigned keyFlags) {
    PostInput(window, message, keyFlags, MakeLParam(x, y));
}

void HeadlessBackend::AddScript(std::string_view text) {
    script_.Add(text);
}

bool HeadlessBackend::IsScriptSource(int fd) {
    return IsScriptDescriptor(fd);
}

void HeadlessBackend::SetScriptDescriptor(int fd) {
    script_.SetDescriptor(fd);
}

void HeadlessBackend::EnableCloseOnSignals() {
    if (signalsEnabled_) return;
    signalFd_ = CloseSignalDescriptor();
    signalsEnabled_ = signalFd_ >= 0;
}

void HeadlessBackend::WakeUp() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // An eventfd takes exactly eight bytes. The result can be ignored: a write refused because
        // the counter is full means the descriptor is already readable.
        const ssize_t ignored = write(wakeFd_, &one, sizeof one);
        (void)ignored;
    }
}

void HeadlessBackend::ScriptKey(WindowId window, int virtualKey, bool down) {
    InjectKey(window, virtualKey, down);
}

bool HeadlessBackend::ScriptKeyHeld(int virtualKey) {
    return KeyDown(virtualKey);
}

// Returns true when the caller should look at its queue and timers again, false when nothing can
// arrive any more. A negative deadline means none.
bool HeadlessBackend::WaitForEvents(std::int64_t deadlineMs) {
    for (;;) {
        if (script_.Run(*this)) return true;
        script_.ReadDescriptor();
        // Lines already read would not make poll return, so they are run at once unless a script
        // wait is in progress.
        if (script_.Started() && script_.Pending() && script_.ResumeAt() < 0) continue;  // lines just read

        std::int64_t deadline = deadlineMs;
        const std::int64_t resumeAt = script_.ResumeAt();
        // The earlier time wins: with a deadline of 5000 and a script wait until 3000, the sleep
        // ends at 3000.
        if (script_.Started() && script_.Pending() && resumeAt >= 0 && (deadline < 0 || resumeAt < deadline))
            deadline = resumeAt;
        const int scriptFd = script_.Descriptor();
        const bool sources = scriptFd >= 0 || signalsEnabled_;
        // The wake-up descriptor does not count as a source; without this return, poll could sleep
        // for ever.
        if (deadline < 0 && !sources) return false;

        const std::int64_t now = NowMs();
        if (IsVirtualClock()) {
            if (deadline >= 0) {
                // At 1000 with a deadline of 1250 the clock moves on by 250 and nothing sleeps; a
                // deadline already past leaves it alone.
                if (deadline > now) AdvanceVirtualClock(deadline - now);
                return true;
            }
            // Nothing timed: wait for the outside world on the real clock.
        }
        pollfd fds[3];
        int count = 0;
        int scriptSlot = -1, signalSlot = -1, wakeSlot = -1;
        if (scriptFd >= 0) {
            scriptSlot = count;
            fds[count++] = {scriptFd, POLLIN, 0};
        }
        if (signalsEnabled_) {
            signalSlot = count;
            fds[count++] = {signalFd_, POLLIN, 0};
        }
        if (wakeFd_ >= 0) {
            wakeSlot = count;
            fds[count++] = {wakeFd_, POLLIN, 0};
        }
        int timeout = -1;
        if (deadline >= 0 && !IsVirtualClock()) {
            const std::int64_t left = deadline - now;
            // The cap keeps the value within int. With 3000000 ms left, poll gives up after
            // 1000000 and true is returned early, so callers must check their timers themselves.
            timeout = left <= 0 ? 0 : static_cast<int>(left > 1000000 ? 1000000 : left);
        }
        const int ready = poll(fds, static_cast<nfds_t>(count), timeout);
        if (ready < 0) {
            // The deadline is absolute, so going round again after an interruption does not
            // lengthen the wait.
            if (errno == EINTR) continue;
            return deadline >= 0;
        }
        if (ready == 0) return true;  // the deadline came
        if (signalSlot >= 0 && (fds[signalSlot].revents & POLLIN)) {
            // Emptied before returning, since poll would otherwise report the same signal again.
            // Other descriptors that are ready stay so for the next call.
            DrainCloseSignals();
            if (target_ != NO_WINDOW) PostMessage(target_, WM_CLOSE, 0, 0);
            return true;
        }
        if (wakeSlot >= 0 && (fds[wakeSlot].revents & POLLIN)) {
            Drain(wakeFd_);
            return true;
        }
        // Tests for any event, not just POLLIN: a closed pipe may report only a hang-up, and it
        // must still be read for the script's end to be noticed.
        if (scriptSlot >= 0 && fds[scriptSlot].revents != 0) {
            script_.ReadDescriptor();
            // Lines that must wait for the program's start-up to end are kept; the host goes on.
            if (!script_.Started()) return true;
        }
    }
}

}  // namespace kx::platform
