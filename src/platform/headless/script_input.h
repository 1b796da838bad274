#pragma once
// The script of window events that drives the program from outside (standard input or text a test
// gives), shared by both back ends: the headless one and the window on Qt read the same lines the
// same way (the list of lines is at the top of headless_backend.h). What a line does to the host
// that differs between the back ends (pressing a key, answering the next message box, popup menu
// or colour chooser) is asked of the back end through ScriptHost; everything else (commands,
// mouse, drops, file, dialog and print answers, clicks on palettes) is the host's own.
//
// While the program is starting (Hold ... Start), event lines wait instead of reaching a window
// that is not there yet or a command that is not enabled yet; answers are taken at once.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/surface.h"

namespace kx::platform {

class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    // The window the script talks to (NO_WINDOW while there is none).
    virtual WindowId ScriptTarget() = 0;
    // Sets a key's state and queues its WM_KEYDOWN or WM_KEYUP to the window.
    virtual void ScriptKey(WindowId window, int virtualKey, bool down) = 0;
    virtual bool ScriptKeyHeld(int virtualKey) = 0;
    virtual void ScriptBoxAnswer(int answer) = 0;
    virtual void ScriptPopupAnswer(unsigned command) = 0;
    virtual void ScriptColourAnswer(std::optional<Colour> colour) = 0;
};

class ScriptInput {
  public:
    // Appends script lines (blank lines and "#" lines are skipped).
    void Add(std::string_view text);
    // Reads more lines from a descriptor (not owned) until its end.
    void SetDescriptor(int fd);
    int Descriptor() const { return fd_; }
    // Reads what the descriptor has (without waiting); at its end the descriptor is let go.
    void ReadDescriptor();
    // The program is starting: from now on only answer lines run (box, file, dialog, print,
    // popup, colour), up to the first other line, until Start.
    void Hold() { started_ = false; }
    // The program is ready: every line runs from now on (the default).
    void Start() { started_ = true; }
    bool Started() const { return started_; }
    // Runs lines up to and including the next event; answers whether an event was posted.
    bool Run(ScriptHost& host);
    // Lines are waiting (read, not yet run).
    bool Pending() const { return !lines_.empty(); }
    // A "wait" holds the next line until this time (NowMs), -1 none.
    std::int64_t ResumeAt() const { return resumeAt_; }
    // Lines that could not be understood.
    const std::vector<std::string>& Errors() const { return errors_; }
    void NoteError(std::string line) { errors_.push_back(std::move(line)); }

  private:
    int RunLine(ScriptHost& host, const std::string& line);

    std::deque<std::string> lines_;
    std::string partialLine_;
    std::vector<std::string> errors_;
    std::int64_t resumeAt_ = -1;
    int fd_ = -1;
    bool started_ = true;
    unsigned mouseButtons_ = 0;
};

// True when the descriptor is something a caller hands over as a script: a pipe, a socket or a
// regular file. A terminal or a device such as /dev/null is not a script.
bool IsScriptDescriptor(int fd);

}  // namespace kx::platform
