/*
 * Turns lines of text into window messages, key changes and queued dialog answers. Text enters
 * through Add, directly or by way of ReadDescriptor, and waits in lines_ already trimmed. Run
 * takes lines from the front, RunLine finds the reader for the first word in kLineKinds, and the
 * reader's LineResult tells Run whether to stop. Readers get a ScriptLine, whose references let a
 * mouse or wait line change state that later lines depend on. A line that cannot be read goes to
 * the error list and the script carries on.
 */
#include "platform/headless/script_input.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_file_dialog.h"
#include "platform/print.h"

namespace kx::platform {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Dropping a carriage return as well lets scripts with CRLF line ends read the same as those
    // with plain line feeds.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool ParseLong(std::string_view s, long long& out) {
    s = Trim(s);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the whole text, so "12x" is refused, as is a value too large for long
    // long. A leading plus sign is refused too, since from_chars does not take one.
    return ec == std::errc() && end == s.data() + s.size();
}

// Turns a button word or a number from 0 to 100 into a message box result. The words are matched
// in lower case only, and -1 means unreadable, which cannot clash with a real answer because
// negative numbers are refused.
int ParseAnswer(std::string_view word) {
    static constexpr std::pair<std::string_view, int> kNames[] = {
        {"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
        {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO},
    };
    for (const auto& [name, value] : kNames)
        if (word == name) return value;
    long long n = 0;
    if (ParseLong(word, n) && n >= 0 && n <= 100) return static_cast<int>(n);
    return -1;
}

// LINE_EVENT makes Run return to its caller; after the other results it goes on to the next line.
// RunLine turns LINE_ERROR into an entry in the error list, so Run does not see it.
enum LineResult { LINE_NOTHING, LINE_EVENT, LINE_WAIT, LINE_ERROR };

// The shown modeless dialog of a template number; NO_WINDOW when none is on screen.
WindowId ShownModelessDialog(long long templateId) {
    for (WindowId w : AllWindows()) {
        const DialogTemplate* t = GetDialogTemplate(w);
        // Windows without a template are not dialogs. One that has ended may still be listed, so
        // it is passed over as well.
        if (t != nullptr && t->id == templateId && IsWindowVisible(w) && !DialogEnded(w)) return w;
    }
    return NO_WINDOW;
}

// ---- the lines ------------------------------------------------------------------------------
// Each kind of line is read by one function; LINE_ERROR marks a line that could not be understood.

// A script line as its reader sees it: the first word, the rest trimmed, the window the script
// talks to, and the state of the script that lines change.
struct ScriptLine {
    ScriptHost& host;
    WindowId target;
    // Both views point into the string RunLine was given, so a reader must copy what it wants to
    // keep after it returns.
    std::string_view word;
    std::string_view rest;
    // This and resumeAt refer to members of ScriptInput, so a change made by one line is still
    // there for the next.
    unsigned& mouseButtons;
    std::int64_t& resumeAt;
};

// The words of a text separated by blanks and tabs.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::string_view r = Trim(text); !r.empty();) {
        const std::size_t end = r.find_first_of(" \t");
        words.push_back(r.substr(0, end));
        // Trimming the remainder swallows a whole run of blanks, so "a   b" gives two words and no
        // empty one between them.
        r = end == std::string_view::npos ? std::string_view() : Trim(r.substr(end));
    }
    return words;
}

// The text after the first word of a text, trimmed; empty when there is none.
std::string_view AfterFirstWord(std::string_view text) {
    const std::size_t gap = text.find_first_of(" \t");
    return gap == std::string_view::npos ? std::string_view() : Trim(text.substr(gap));
}

// "command ID [LPARAM]"
LineResult CommandLine(const ScriptLine& l) {
    const std::size_t gap = l.rest.find_first_of(" \t");
    long long id = 0, lParam = 0;
    // The upper limit keeps the id within the low word of wParam, leaving the high word, which
    // carries the notification code in WM_COMMAND, at zero.
    if (!ParseLong(l.rest.substr(0, gap), id) || id <= 0 || id > 0xFFFF) return LINE_ERROR;
    if (gap != std::string_view::npos && !ParseLong(l.rest.substr(gap), lParam)) return LINE_ERROR;
    PostMessage(l.target, WM_COMMAND, static_cast<WParam>(id), static_cast<LParam>(lParam));
    return LINE_EVENT;
}

LineResult CloseLine(const ScriptLine& l) {
    PostMessage(l.target, WM_CLOSE, 0, 0);
    return LINE_EVENT;
}

// "key K": a letter, a digit or a virtual-key number, pressed and released.
LineResult KeyLine(const ScriptLine& l) {
    const std::string_view rest = l.rest;
    long long vk = 0;
    // A single character is taken as the key itself before numbers are tried: "key 5" presses the
    // digit key, code 53, while "key 13" presses virtual key 13. Lower case letters become upper
    // case because virtual-key codes of letters are the capitals, so "key a" sends 65.
    if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9')))
        vk = rest[0];
    else if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z')
        vk = rest[0] - 'a' + 'A';
    else if (!ParseLong(rest, vk) || vk <= 0 || vk >= KEY_COUNT)
        return LINE_ERROR;
    l.host.ScriptKey(l.target, static_cast<int>(vk), true);
    l.host.ScriptKey(l.target, static_cast<int>(vk), false);
    return LINE_EVENT;
}

// "keydown VK", "keyup VK"
LineResult KeyStateLine(const ScriptLine& l) {
    long long vk = 0;
    // Here the text is always a number, unlike in KeyLine: "keydown 5" means virtual key 5, not
    // the digit. A key put down this way stays down until a matching keyup, and MouseLine asks the
    // host about held Ctrl and Shift.
    if (!ParseLong(l.rest, vk) || vk <= 0 || vk >= KEY_COUNT) return LINE_ERROR;
    l.host.ScriptKey(l.target, static_cast<int>(vk), l.word == "keydown");
    return LINE_EVENT;
}

// The button word of a mouse line; 0 when it is none.
unsigned MouseMessageOf(std::string_view what) {
    static constexpr std::pair<std::string_view, unsigned> kButtons[] = {
        {"ldown", WM_LBUTTONDOWN}, {"lup", WM_LBUTTONUP},    {"rdown", WM_RBUTTONDOWN},
        {"rup", WM_RBUTTONUP},     {"move", WM_MOUSEMOVE},
    };
    for (const auto& [name, message] : kButtons)
        if (what == name) return message;
    return 0;
}

// The buttons held after a press or a release.
unsigned ButtonsAfter(unsigned message, unsigned buttons) {
    // Moves and wheel turns match none of these and leave the mask as it was.
    if (message == WM_LBUTTONDOWN) buttons |= MK_LBUTTON;
    if (message == WM_LBUTTONUP) buttons &= ~MK_LBUTTON;
    if (message == WM_RBUTTONDOWN) buttons |= MK_RBUTTON;
    if (message == WM_RBUTTONUP) buttons &= ~MK_RBUTTON;
    return buttons;
}

// "mouse ldown|lup|rdown|rup|move X Y [ctrl] [shift]", "wheel DELTA [X Y] [ctrl] [shift]".
LineResult MouseLine(const ScriptLine& l) {
    const bool mouse = l.word == "mouse";
    const std::vector<std::string_view> parts = SplitWords(l.rest);
    unsigned message = WM_MOUSEWHEEL;
    std::size_t at = 0;
    long long delta = 0;
    if (mouse) {
        if (parts.empty()) return LINE_ERROR;
        message = MouseMessageOf(parts[at++]);
        if (message == 0) return LINE_ERROR;
    } else if (parts.empty() || !ParseLong(parts[at++], delta) || delta < -32768 || delta > 32767) {
        return LINE_ERROR;
    }
    long long x = 0, y = 0;
    // A wheel line may leave out the point, so a modifier word in this place means none was given
    // and the point stays 0,0. A mouse line without a point is an error.
    const bool pointGiven = at < parts.size() && parts[at] != "ctrl" && parts[at] != "shift";
    if (pointGiven) {
        if (at + 1 >= parts.size() || !ParseLong(parts[at], x) || !ParseLong(parts[at + 1], y)) return LINE_ERROR;
        at += 2;
    } else if (mouse) {
        return LINE_ERROR;
    }
    unsigned flags = 0;
    for (; at < parts.size(); ++at) {
        if (parts[at] == "ctrl")
            flags |= MK_CONTROL;
        else if (parts[at] == "shift")
            flags |= MK_SHIFT;
        else
            return LINE_ERROR;
    }
    // Changed only once the whole line has been accepted, so a bad line cannot leave a button
    // held. After "mouse ldown 10 20", a later "mouse move 30 40" carries MK_LBUTTON until "mouse
    // lup" clears it.
    l.mouseButtons = ButtonsAfter(message, l.mouseButtons);
    flags |= l.mouseButtons;
    if (l.host.ScriptKeyHeld(VK_CONTROL)) flags |= MK_CONTROL;
    if (l.host.ScriptKeyHeld(VK_SHIFT)) flags |= MK_SHIFT;
    const LParam point = MakeLParam(static_cast<int>(x), static_cast<int>(y));
    if (message == WM_MOUSEWHEEL)
        PostInput(l.target, message, (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | flags, point);
    else
        PostInput(l.target, message, flags, point);
    return LINE_EVENT;
}

// "click DIALOG ID": the user clicks control ID of the shown modeless dialog made from template
// DIALOG (a palette beside the main window); the click activates the dialog first.
LineResult ClickLine(const ScriptLine& l) {
    const std::size_t gap = l.rest.find_first_of(" \t");
    long long dialogId = 0, controlId = 0;
    if (gap == std::string_view::npos || !ParseLong(l.rest.substr(0, gap), dialogId) ||
        !ParseLong(Trim(l.rest.substr(gap)), controlId))
        return LINE_ERROR;
    const WindowId dialog = ShownModelessDialog(dialogId);
    // A click on a dialog that is not shown, or on a disabled control, counts as an error, so the
    // script's error list tells that it had no effect.
    if (dialog == NO_WINDOW || controlId < 0 || controlId > 0xFFFF ||
        !IsDlgItemEnabled(dialog, static_cast<int>(controlId)))
        return LINE_ERROR;
    if (GetForegroundWindow() != dialog) SetForegroundWindow(dialog);
    DialogUserClick(dialog, static_cast<int>(controlId));
    return LINE_EVENT;
}

// The next popup menu: "popup ID" chooses the command, "popup cancel" dismisses it.
LineResult PopupLine(const ScriptLine& l) {
    long long id = 0;
    // Zero stands for a dismissed menu, which is why a numeric id of 0 is refused below.
    if (l.rest == "cancel")
        id = 0;
    else if (!ParseLong(l.rest, id) || id <= 0 || id > 0xFFFF)
        return LINE_ERROR;
    l.host.ScriptPopupAnswer(static_cast<unsigned>(id));
    return LINE_NOTHING;
}

LineResult CharLine(const ScriptLine& l) {
    if (l.rest.empty()) return LINE_ERROR;
    // Only the first byte is sent. The cast to unsigned char keeps bytes above 127 from turning
    // negative, and the last argument is the repeat count.
    PostInput(l.target, WM_CHAR, static_cast<unsigned char>(l.rest[0]), 1);
    return LINE_EVENT;
}

// The next colour chooser: "colour RRGGBB" (hexadecimal red, green, blue) or "colour cancel".
LineResult ColourLine(const ScriptLine& l) {
    const std::string_view rest = l.rest;
    if (rest == "cancel") {
        l.host.ScriptColourAnswer(std::nullopt);
        return LINE_NOTHING;
    }
    unsigned rgb = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), rgb, 16);
    // Exactly six digits are required, so "FFF" is refused and the value cannot exceed 0xFFFFFF;
    // that is why red needs no mask after the shift. "FF8000" gives 255, 128, 0.
    if (rest.size() != 6 || ec != std::errc() || end != rest.data() + rest.size()) return LINE_ERROR;
    l.host.ScriptColourAnswer(MakeColour(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                         static_cast<int>(rgb & 0xFF)));
    return LINE_NOTHING;
}

LineResult BoxLine(const ScriptLine& l) {
    const int answer = ParseAnswer(l.rest);
    if (answer < 0) return LINE_ERROR;
    l.host.ScriptBoxAnswer(answer);
    return LINE_NOTHING;
}

// The next file dialog: "file cancel", or "file PATH [TYPE]" with the 1-based file type.
LineResult FileLine(const ScriptLine& l) {
    const std::string_view rest = l.rest;
    if (rest.empty()) return LINE_ERROR;
    if (rest == "cancel") {
        ScriptFileDialogCancel();
        return LINE_NOTHING;
    }
    std::string_view path = rest;
    long long type = 1;
    const std::size_t gap = rest.find_last_of(" \t");
    // Only the last word can be the type, so paths may contain blanks: "file my notes.txt 2"
    // chooses "my notes.txt" with type 2. A path that itself ends in a separate number loses that
    // number to the type.
    if (gap != std::string_view::npos && ParseLong(rest.substr(gap + 1), type)) path = Trim(rest.substr(0, gap));
    if (path.empty() || type < 1 || type > 99) return LINE_ERROR;
    ScriptFileDialogChoice(std::string(path), static_cast<int>(type));
    return LINE_NOTHING;
}

// The next dialog: "dialog ok|cancel|N [name=value ...]".
LineResult DialogLine(const ScriptLine& l) {
    const std::string_view verdict = l.rest.substr(0, l.rest.find_first_of(" \t"));
    ScriptedDialogAnswer answer;
    long long number = 0;
    if (verdict == "ok")
        answer.result = 1;
    else if (verdict == "cancel")
        answer.result = 0;
    else if (ParseLong(verdict, number) && number >= 0 && number <= 0xFFFF)
        answer.result = static_cast<int>(number);
    else
        return LINE_ERROR;
    for (const std::string_view field : SplitWords(AfterFirstWord(l.rest))) {
        const std::size_t eq = field.find('=');
        // The split is at the first equals sign, so "expr=a=b" sets expr to "a=b" and "name="
        // gives an empty value. A field without a name spoils the whole line, and since the answer
        // is queued last, nothing of it is kept. Values cannot hold blanks, because the fields
        // were split there.
        if (eq == std::string_view::npos || eq == 0) return LINE_ERROR;
        answer.fields.emplace_back(std::string(field.substr(0, eq)), std::string(field.substr(eq + 1)));
    }
    ScriptDialogAnswer(std::move(answer));
    return LINE_NOTHING;
}

// "drop NAME ...": names split at blanks; a name in double quotes keeps its blanks.
LineResult DropLine(const ScriptLine& l) {
    std::vector<std::string> files;
    std::string_view names = l.rest;
    while (!names.empty()) {
        std::size_t end = 0;
        // A quote matters only at the start of a name; an unclosed one makes the line an error and
        // posts no files. The line drop "a b.txt" c.txt gives two names, "a b.txt" and "c.txt".
        if (names.front() == '"') {
            end = names.find('"', 1);
            if (end == std::string_view::npos) return LINE_ERROR;
            files.emplace_back(names.substr(1, end - 1));
            ++end;
        } else {
            end = names.find_first_of(" \t");
            files.emplace_back(names.substr(0, end));
        }
        // The last unquoted name leaves end at npos, which is also past the size and so ends the
        // loop.
        names = end >= names.size() ? std::string_view() : Trim(names.substr(end));
    }
    if (files.empty()) return LINE_ERROR;
    PostDroppedFiles(l.target, std::move(files));
    return LINE_EVENT;
}

// The next print dialog: "print ok|cancel [copies=N] [file=PATH]".
LineResult PrintLine(const ScriptLine& l) {
    const std::string_view verdict = l.rest.substr(0, l.rest.find_first_of(" \t"));
    ScriptedPrintAnswer answer;
    if (verdict == "cancel")
        answer.ok = false;
    else if (verdict != "ok")
        return LINE_ERROR;
    for (const std::string_view field : SplitWords(AfterFirstWord(l.rest))) {
        long long copies = 0;
        // A count outside 1 to 999 falls through to the error branch, as an unknown field does,
        // and no print answer is queued.
        if (field.starts_with("copies=") && ParseLong(field.substr(7), copies) && copies >= 1 && copies <= 999)
            answer.copies = static_cast<int>(copies);
        else if (field.starts_with("file=") && field.size() > 5)
            answer.outputFile = std::string(field.substr(5));
        else
            return LINE_ERROR;
    }
    ScriptPrintAnswer(std::move(answer));
    return LINE_NOTHING;
}

// "wait MS": the next line waits that long.
LineResult WaitLine(const ScriptLine& l) {
    long long ms = 0;
    if (!ParseLong(l.rest, ms) || ms < 0) return LINE_ERROR;
    // Kept as a point in time rather than a length, so Run can compare it with the clock however
    // often it is called.
    l.resumeAt = NowMs() + ms;
    return LINE_WAIT;
}

struct LineKind {
    std::string_view word;
    LineResult (*reader)(const ScriptLine&);
};

// Words must match exactly, case included. Where two words share a reader, it tells them apart by
// l.word. A new word that only queues an answer must also go into kAnswers in Run, or it will be
// held back during start-up.
constexpr LineKind kLineKinds[] = {
    {"command", CommandLine}, {"close", CloseLine},   {"key", KeyLine},       {"keydown", KeyStateLine},
    {"keyup", KeyStateLine},  {"mouse", MouseLine},   {"wheel", MouseLine},   {"click", ClickLine},
    {"popup", PopupLine},     {"char", CharLine},     {"colour", ColourLine}, {"box", BoxLine},
    {"file", FileLine},       {"dialog", DialogLine}, {"drop", DropLine},     {"print", PrintLine},
    {"wait", WaitLine},
};

}  // namespace

bool IsScriptDescriptor(int fd) {
    struct stat st {};
    // A descriptor that is closed or invalid fails here and is not taken for a script.
    if (fstat(fd, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode);
}

void ScriptInput::Add(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        const std::string_view trimmed = Trim(line);
        // Run and RunLine take everything up to the first blank as the line's word, so lines must
        // be stored without leading blanks and never empty.
        if (!trimmed.empty() && trimmed.front() != '#') lines_.emplace_back(trimmed);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

void ScriptInput::SetDescriptor(int fd) {
    fd_ = fd;
    // Drops an unfinished line of the former descriptor, so it is not joined to the first text of
    // the new one. Whole lines already queued stay.
    partialLine_.clear();
}

void ScriptInput::ReadDescriptor() {
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    // The zero timeout makes this a mere check, so the read below does not hold up the caller when
    // nothing has arrived.
    if (poll(&p, 1, 0) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    // These two errors are temporary, so the descriptor is kept for the next call; other errors
    // are handled like the end of the input.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        // The last line may lack a line break, and no more text will come to complete it, so it is
        // queued as it stands.
        if (!partialLine_.empty()) Add(partialLine_);
        partialLine_.clear();
        fd_ = -1;
        return;
    }
    partialLine_.append(buffer, static_cast<std::size_t>(n));
    // Only whole lines are passed on, as one read may stop in the middle of a line. From "key a"
    // and "ke" on the next line, the first is queued and "ke" waits until the rest arrives.
    const std::size_t lastBreak = partialLine_.rfind('\n');
    if (lastBreak != std::string::npos) {
        Add(std::string_view(partialLine_).substr(0, lastBreak + 1));
        partialLine_.erase(0, lastBreak + 1);
    }
}

// Returns true right after a line that produced an event, which lets the caller handle it before
// the next line is read. False means the queue is empty, a wait is still running, or start-up
// holds the front line.
bool ScriptInput::Run(ScriptHost& host) {
    while (!lines_.empty()) {
        if (!started_) {
            // Only answers run during the start-up.
            const std::string_view first =
                std::string_view(lines_.front()).substr(0, lines_.front().find_first_of(" \t"));
            static constexpr std::string_view kAnswers[] = {"box",   "file",  "dialog",
                                                            "print", "popup", "colour"};
            // The line stays at the front, so the order is kept and answers behind it wait too. A
            // wait line is not an answer and is held as well.
            if (std::find(std::begin(kAnswers), std::end(kAnswers), first) == std::end(kAnswers))
                return false;
        }
        // A wait line does not end the loop; its deadline is met here by the line after it.
        // Without a following line the deadline stays set and applies to whatever is added later.
        if (resumeAt_ >= 0) {
            if (NowMs() < resumeAt_) return false;
            resumeAt_ = -1;
        }
        // Copied before the pop, because the views in ScriptLine need text that lasts while the
        // line runs.
        const std::string line = lines_.front();
        lines_.pop_front();
        if (RunLine(host, line) == LINE_EVENT) return true;
    }
    return false;
}

int ScriptInput::RunLine(ScriptHost& host, const std::string& line) {
    const std::string_view text = line;
    const std::size_t space = text.find_first_of(" \t");
    const ScriptLine l{host,
                       host.ScriptTarget(),
                       text.substr(0, space),
                       space == std::string_view::npos ? std::string_view() : Trim(text.substr(space)),
                       mouseButtons_,
                       resumeAt_};
    for (const LineKind& kind : kLineKinds) {
        if (kind.word != l.word) continue;
        const LineResult result = kind.reader(l);
        if (result != LINE_ERROR) return result;
        break;
    }
    // Reached by an unknown word and by a reader's error alike. The whole line is noted, and
    // LINE_NOTHING lets Run continue with the next one.
    errors_.push_back(line);
    return LINE_NOTHING;
}

}  // namespace kx::platform
