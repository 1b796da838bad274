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
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool ParseLong(std::string_view s, long long& out) {
    s = Trim(s);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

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

enum LineResult { LINE_NOTHING, LINE_EVENT, LINE_WAIT };

// The shown modeless dialog of a template number; NO_WINDOW when none is on screen.
WindowId ShownModelessDialog(long long templateId) {
    for (WindowId w : AllWindows()) {
        const DialogTemplate* t = GetDialogTemplate(w);
        if (t != nullptr && t->id == templateId && IsWindowVisible(w) && !DialogEnded(w)) return w;
    }
    return NO_WINDOW;
}

}  // namespace

bool IsScriptDescriptor(int fd) {
    struct stat st {};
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
        if (!trimmed.empty() && trimmed.front() != '#') lines_.emplace_back(trimmed);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

void ScriptInput::SetDescriptor(int fd) {
    fd_ = fd;
    partialLine_.clear();
}

void ScriptInput::ReadDescriptor() {
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        if (!partialLine_.empty()) Add(partialLine_);
        partialLine_.clear();
        fd_ = -1;
        return;
    }
    partialLine_.append(buffer, static_cast<std::size_t>(n));
    const std::size_t lastBreak = partialLine_.rfind('\n');
    if (lastBreak != std::string::npos) {
        Add(std::string_view(partialLine_).substr(0, lastBreak + 1));
        partialLine_.erase(0, lastBreak + 1);
    }
}

bool ScriptInput::Run(ScriptHost& host) {
    while (!lines_.empty()) {
        if (!started_) {
            // Only answers run during the start-up.
            const std::string_view first =
                std::string_view(lines_.front()).substr(0, lines_.front().find_first_of(" \t"));
            static constexpr std::string_view kAnswers[] = {"box",   "file",  "dialog",
                                                            "print", "popup", "colour"};
            if (std::find(std::begin(kAnswers), std::end(kAnswers), first) == std::end(kAnswers))
                return false;
        }
        if (resumeAt_ >= 0) {
            if (NowMs() < resumeAt_) return false;
            resumeAt_ = -1;
        }
        const std::string line = lines_.front();
        lines_.pop_front();
        if (RunLine(host, line) == LINE_EVENT) return true;
    }
    return false;
}

int ScriptInput::RunLine(ScriptHost& host, const std::string& line) {
    const std::string_view text = line;
    const std::size_t space = text.find_first_of(" \t");
    const std::string_view word = text.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : Trim(text.substr(space));
    const WindowId target = host.ScriptTarget();
    auto fail = [&]() {
        errors_.push_back(line);
        return LINE_NOTHING;
    };
    if (word == "command") {
        const std::size_t gap = rest.find_first_of(" \t");
        long long id = 0, lParam = 0;
        if (!ParseLong(rest.substr(0, gap), id) || id <= 0 || id > 0xFFFF) return fail();
        if (gap != std::string_view::npos && !ParseLong(rest.substr(gap), lParam)) return fail();
        PostMessage(target, WM_COMMAND, static_cast<WParam>(id), static_cast<LParam>(lParam));
        return LINE_EVENT;
    }
    if (word == "close") {
        PostMessage(target, WM_CLOSE, 0, 0);
        return LINE_EVENT;
    }
    if (word == "key") {
        long long vk = 0;
        if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9')))
            vk = rest[0];
        else if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z')
            vk = rest[0] - 'a' + 'A';
        else if (!ParseLong(rest, vk) || vk <= 0 || vk >= KEY_COUNT)
            return fail();
        host.ScriptKey(target, static_cast<int>(vk), true);
        host.ScriptKey(target, static_cast<int>(vk), false);
        return LINE_EVENT;
    }
    if (word == "keydown" || word == "keyup") {
        long long vk = 0;
        if (!ParseLong(rest, vk) || vk <= 0 || vk >= KEY_COUNT) return fail();
        host.ScriptKey(target, static_cast<int>(vk), word == "keydown");
        return LINE_EVENT;
    }
    if (word == "mouse" || word == "wheel") {
        // "mouse ldown|lup|rdown|rup|move X Y [ctrl] [shift]", "wheel DELTA [X Y] [ctrl] [shift]".
        std::vector<std::string_view> parts;
        for (std::string_view r = rest; !r.empty();) {
            const std::size_t end = r.find_first_of(" \t");
            parts.push_back(r.substr(0, end));
            r = end == std::string_view::npos ? std::string_view() : Trim(r.substr(end));
        }
        unsigned message = WM_MOUSEWHEEL;
        std::size_t at = 0;
        long long delta = 0;
        if (word == "mouse") {
            if (parts.empty()) return fail();
            const std::string_view what = parts[at++];
            if (what == "ldown")
                message = WM_LBUTTONDOWN;
            else if (what == "lup")
                message = WM_LBUTTONUP;
            else if (what == "rdown")
                message = WM_RBUTTONDOWN;
            else if (what == "rup")
                message = WM_RBUTTONUP;
            else if (what == "move")
                message = WM_MOUSEMOVE;
            else
                return fail();
        } else if (parts.empty() || !ParseLong(parts[at++], delta) || delta < -32768 || delta > 32767) {
            return fail();
        }
        long long x = 0, y = 0;
        const bool pointGiven = at < parts.size() && parts[at] != "ctrl" && parts[at] != "shift";
        if (pointGiven) {
            if (at + 1 >= parts.size() || !ParseLong(parts[at], x) || !ParseLong(parts[at + 1], y))
                return fail();
            at += 2;
        } else if (word == "mouse") {
            return fail();
        }
        unsigned flags = 0;
        for (; at < parts.size(); ++at) {
            if (parts[at] == "ctrl")
                flags |= MK_CONTROL;
            else if (parts[at] == "shift")
                flags |= MK_SHIFT;
            else
                return fail();
        }
        if (message == WM_LBUTTONDOWN) mouseButtons_ |= MK_LBUTTON;
        if (message == WM_LBUTTONUP) mouseButtons_ &= ~MK_LBUTTON;
        if (message == WM_RBUTTONDOWN) mouseButtons_ |= MK_RBUTTON;
        if (message == WM_RBUTTONUP) mouseButtons_ &= ~MK_RBUTTON;
        flags |= mouseButtons_;
        if (host.ScriptKeyHeld(VK_CONTROL)) flags |= MK_CONTROL;
        if (host.ScriptKeyHeld(VK_SHIFT)) flags |= MK_SHIFT;
        if (message == WM_MOUSEWHEEL)
            PostInput(target, message, (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | flags,
                      MakeLParam(static_cast<int>(x), static_cast<int>(y)));
        else
            PostInput(target, message, flags, MakeLParam(static_cast<int>(x), static_cast<int>(y)));
        return LINE_EVENT;
    }
    if (word == "click") {
        // "click DIALOG ID": the user clicks control ID of the shown modeless dialog made from
        // template DIALOG (a palette beside the main window); the click activates the dialog first.
        const std::size_t gap = rest.find_first_of(" \t");
        long long dialogId = 0, controlId = 0;
        if (gap == std::string_view::npos || !ParseLong(rest.substr(0, gap), dialogId) ||
            !ParseLong(Trim(rest.substr(gap)), controlId))
            return fail();
        const WindowId dialog = ShownModelessDialog(dialogId);
        if (dialog == NO_WINDOW || controlId < 0 || controlId > 0xFFFF ||
            !IsDlgItemEnabled(dialog, static_cast<int>(controlId)))
            return fail();
        if (GetForegroundWindow() != dialog) SetForegroundWindow(dialog);
        DialogUserClick(dialog, static_cast<int>(controlId));
        return LINE_EVENT;
    }
    if (word == "popup") {
        // The next popup menu: "popup ID" chooses the command, "popup cancel" dismisses it.
        long long id = 0;
        if (rest == "cancel")
            id = 0;
        else if (!ParseLong(rest, id) || id <= 0 || id > 0xFFFF)
            return fail();
        host.ScriptPopupAnswer(static_cast<unsigned>(id));
        return LINE_NOTHING;
    }
    if (word == "char") {
        if (rest.empty()) return fail();
        PostInput(target, WM_CHAR, static_cast<unsigned char>(rest[0]), 1);
        return LINE_EVENT;
    }
    if (word == "colour") {
        // The next colour chooser: "colour RRGGBB" (hexadecimal red, green, blue) or "colour cancel".
        if (rest == "cancel") {
            host.ScriptColourAnswer(std::nullopt);
            return LINE_NOTHING;
        }
        unsigned rgb = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), rgb, 16);
        if (rest.size() != 6 || ec != std::errc() || end != rest.data() + rest.size()) return fail();
        host.ScriptColourAnswer(MakeColour(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                           static_cast<int>(rgb & 0xFF)));
        return LINE_NOTHING;
    }
    if (word == "box") {
        const int answer = ParseAnswer(rest);
        if (answer < 0) return fail();
        host.ScriptBoxAnswer(answer);
        return LINE_NOTHING;
    }
    if (word == "file") {
        // The next file dialog: "file cancel", or "file PATH [TYPE]" with the 1-based file type.
        if (rest.empty()) return fail();
        if (rest == "cancel") {
            ScriptFileDialogCancel();
            return LINE_NOTHING;
        }
        std::string_view path = rest;
        long long type = 1;
        const std::size_t gap = rest.find_last_of(" \t");
        if (gap != std::string_view::npos && ParseLong(rest.substr(gap + 1), type))
            path = Trim(rest.substr(0, gap));
        if (path.empty() || type < 1 || type > 99) return fail();
        ScriptFileDialogChoice(std::string(path), static_cast<int>(type));
        return LINE_NOTHING;
    }
    if (word == "dialog") {
        // The next dialog: "dialog ok|cancel|N [name=value ...]".
        const std::size_t gap = rest.find_first_of(" \t");
        const std::string_view verdict = rest.substr(0, gap);
        ScriptedDialogAnswer answer;
        long long number = 0;
        if (verdict == "ok")
            answer.result = 1;
        else if (verdict == "cancel")
            answer.result = 0;
        else if (ParseLong(verdict, number) && number >= 0 && number <= 0xFFFF)
            answer.result = static_cast<int>(number);
        else
            return fail();
        std::string_view fields = gap == std::string_view::npos ? std::string_view() : Trim(rest.substr(gap));
        while (!fields.empty()) {
            const std::size_t end = fields.find_first_of(" \t");
            const std::string_view field = fields.substr(0, end);
            const std::size_t eq = field.find('=');
            if (eq == std::string_view::npos || eq == 0) return fail();
            answer.fields.emplace_back(std::string(field.substr(0, eq)), std::string(field.substr(eq + 1)));
            fields = end == std::string_view::npos ? std::string_view() : Trim(fields.substr(end));
        }
        ScriptDialogAnswer(std::move(answer));
        return LINE_NOTHING;
    }
    if (word == "drop") {
        // Names split at blanks; a name in double quotes keeps its blanks.
        std::vector<std::string> files;
        std::string_view names = rest;
        while (!names.empty()) {
            std::size_t end = 0;
            if (names.front() == '"') {
                end = names.find('"', 1);
                if (end == std::string_view::npos) return fail();
                files.emplace_back(names.substr(1, end - 1));
                ++end;
            } else {
                end = names.find_first_of(" \t");
                files.emplace_back(names.substr(0, end));
            }
            names = end >= names.size() ? std::string_view() : Trim(names.substr(end));
        }
        if (files.empty()) return fail();
        PostDroppedFiles(target, std::move(files));
        return LINE_EVENT;
    }
    if (word == "print") {
        const std::size_t gap = rest.find_first_of(" \t");
        const std::string_view verdict = rest.substr(0, gap);
        ScriptedPrintAnswer answer;
        if (verdict == "cancel")
            answer.ok = false;
        else if (verdict != "ok")
            return fail();
        std::string_view fields = gap == std::string_view::npos ? std::string_view() : Trim(rest.substr(gap));
        while (!fields.empty()) {
            const std::size_t end = fields.find_first_of(" \t");
            const std::string_view field = fields.substr(0, end);
            long long copies = 0;
            if (field.starts_with("copies=") && ParseLong(field.substr(7), copies) && copies >= 1 &&
                copies <= 999)
                answer.copies = static_cast<int>(copies);
            else if (field.starts_with("file=") && field.size() > 5)
                answer.outputFile = std::string(field.substr(5));
            else
                return fail();
            fields = end == std::string_view::npos ? std::string_view() : Trim(fields.substr(end));
        }
        ScriptPrintAnswer(std::move(answer));
        return LINE_NOTHING;
    }
    if (word == "wait") {
        long long ms = 0;
        if (!ParseLong(rest, ms) || ms < 0) return fail();
        resumeAt_ = NowMs() + ms;
        return LINE_WAIT;
    }
    return fail();
}

}  // namespace kx::platform
