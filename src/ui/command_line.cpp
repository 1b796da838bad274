/*
 * Turns the text of a command line into a CommandLineRequest and then into the program's global
 * settings. ScanCommandLine runs a Scanner with one cursor over the text, fills the request, and
 * lets ReconcileCommandLine settle which of the requested runs, jobs and reports remain.
 * ParseCommandLine does this with plug-in tables held in globals and passes the result to
 * ApplyCommandLine, so those tables have to be filled before it is called. Arguments that are
 * refused go to a list and the scan carries on after them. The argc/argv form first joins the
 * words into one text, putting back quotes the shell removed.
 */
#include "ui/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <system_error>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/nc_selection.h"
#include "app/startup.h"
#include "definitions/def_syntax.h"
#include "model/command_line_request.h"
#include "model/nc_services.h"
#include "model/settings_values.h"
#include "model/text_helpers.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "run/run_state.h"
#include "ui/file_dialogs.h"
#include "ui/number_entry.h"

namespace kx {

namespace {

// Limits of the values that size the window and its font.
constexpr int kMaxFontHeight = 200;
// Bounds x, y, width and height alike in WindowOption, and keeps the later conversion from double
// to int within range.
constexpr double kMaxWindowCoordinate = 32767.0;

// Only space and tab separate words here; a line break counts as part of a word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}


// A leading "+" is not accepted, in line with std::from_chars, which does not take one either. A
// "-" or "." alone passes this test but then fails in the parse itself.
bool IsNumberStart(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A decimal number at the start of text; the number of characters it took in *used.
std::optional<double> ParseDouble(std::string_view text, std::size_t* used) {
    // The first-character test turns away words such as "inf" and "nan", which from_chars would
    // otherwise read as floating-point values.
    if (text.empty() || !IsNumberStart(text[0])) return std::nullopt;
    double value = 0.0;
    // from_chars takes "." as the decimal point whatever the locale, and stops at the first
    // character that does not belong to the number, so "12abc" gives 12 with three characters left
    // over.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "-inf" starts with "-" and so gets past the first test; the finite check is what stops it.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    if (used != nullptr) *used = static_cast<std::size_t>(end - text.data());
    return value;
}

// An integer at the start of text (a decimal part is left unread).
std::optional<int> ParseInt(std::string_view text, std::size_t* used) {
    if (text.empty() || !IsNumberStart(text[0])) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value too large for an int is reported as an error by from_chars and comes out as no
    // value, not as a clipped one. For "2.5" the result is 2, with one character used.
    if (ec != std::errc()) return std::nullopt;
    if (used != nullptr) *used = static_cast<std::size_t>(end - text.data());
    return value;
}

// Takes the option letter in upper case. The colour file has no letter of its own here, because
// "C" already means the controller file; SettingsOption passes '\0' and so lands in the default
// case.
std::string_view DefaultExtensionFor(char option) {
    switch (option) {
        case 'C':
            return ".CTL";
        case 'I':
            return ".INI";
        case 'M':
            return ".MTL";
        case 'T':
            return ".TTL";
        default:
            return ".CTC";
    }
}

// True as soon as one of the three loader slots accepts the name. FileArgument uses this to tell a
// workpiece from an NC program, and NextFileArgument uses it to decide whether ".DMF" has to be
// added.
bool MatchesLoader(std::string_view name, const CommandLinePlugins& plugins) {
    for (int i = 0; i < 3; ++i)
        if (MatchExtensionList(plugins.loaders.loaded[i] ? 1 : 0, name, plugins.loaders.suffixes[i]))
            return true;
    return false;
}

// The scan over one command-line text.
class Scanner {
  public:
    // Keeps a view of the text and references to the other two, so the three must outlive the
    // scanner. ScanCommandLine meets this by using it within one expression.
    Scanner(std::string_view text, const CommandLineEnvironment& env, CommandLineRequest& out)
        : t_(text), env_(env), r_(out) {}

    // Dispatches on the first character of what is left: "-" starts an option, anything else a
    // bare file. Termination rests on the handlers: the "-" is consumed before Option is called,
    // and FileArgument takes at least one character.
    void Run() {
        while (p_ < t_.size()) {
            if (IsBlank(t_[p_])) {
                ++p_;
                continue;
            }
            if (t_[p_] == '-') {
                ++p_;
                Option();
            } else {
                FileArgument();
            }
        }
    }

  private:
    // The end test and Peek do the bounds checks for the option handlers. Peek gives '\0' past the
    // end, so a handler can look at the next characters without testing the length first, and
    // compares with '\0' where the end of the text counts as the end of a word.
    bool AtEnd() const { return p_ >= t_.size(); }
    char Peek(std::size_t ahead = 0) const { return p_ + ahead < t_.size() ? t_[p_ + ahead] : '\0'; }

    void SkipBlanks() {
        while (p_ < t_.size() && IsBlank(t_[p_])) ++p_;
    }
    void SkipToWordEnd() {
        while (p_ < t_.size() && !IsBlank(t_[p_])) ++p_;
    }
    // Resumes the scan after the next blank.
    void SkipPastNextBlank() {
        SkipToWordEnd();
        if (p_ < t_.size()) ++p_;
    }

    // Entries keep the order in which they were met. Returning void lets the void handlers write
    // "return Refuse(...)" to record and leave in one step.
    void Refuse(std::string text, RefusedReason reason) {
        r_.refused.push_back(RefusedArgument{std::move(text), reason});
    }
    // True when the name fits a buffer of max characters; else it is refused.
    bool Fits(const std::string& name, std::size_t max) {
        // The limit itself is still allowed. Callers store nothing when this returns false, so a
        // name is never cut short to make it fit.
        if (name.size() <= max) return true;
        Refuse(name, RefusedReason::tooLong);
        return false;
    }

    // A name after an option: quoted, or up to the next blank (for -T also up to a comma).
    std::string ReadName(bool stopAtComma) {
        if (Peek() == '"') {
            // Inside quotes blanks and commas belong to the name. A missing closing quote takes
            // the rest of the text as the name and leaves the cursor at the end.
            const std::size_t close = t_.find('"', p_ + 1);
            const std::size_t end = close == std::string_view::npos ? t_.size() : close;
            std::string name(t_.substr(p_ + 1, end - p_ - 1));
            p_ = close == std::string_view::npos ? t_.size() : close + 1;
            return name;
        }
        // May come back empty, for example at the end of the text or when a comma follows at once
        // for -T; the callers treat that as no name.
        const std::size_t start = p_;
        while (p_ < t_.size() && !IsBlank(t_[p_]) && !(stopAtComma && t_[p_] == ',')) ++p_;
        return std::string(t_.substr(start, p_ - start));
    }

    // A number at the start of the next word: "-F 12", "-F12". Nothing (and the scan stays at the
    // word) when the word does not begin with one.
    template <typename Parse>
    auto NumberInWord(Parse parse) -> decltype(parse(std::string_view{}, nullptr)) {
        SkipBlanks();
        // The parser is given only the characters up to the next blank, so it cannot run on into
        // the following word.
        std::size_t wordEnd = p_;
        while (wordEnd < t_.size() && !IsBlank(t_[wordEnd])) ++wordEnd;
        std::size_t used = 0;
        auto value = parse(t_.substr(p_, wordEnd - p_), &used);
        // The cursor moves past the number alone, not the whole word: after "12abc" it stands on
        // "abc", and the caller decides what happens to that rest.
        if (value) p_ += used;
        return value;
    }
    std::optional<double> DoubleInWord() { return NumberInWord(ParseDouble); }
    std::optional<int> IntInWord() { return NumberInWord(ParseInt); }

    // The next word, wholly one number (as a dialog field takes it): "1,5" or "2x" is no value.
    // The scan moves past the word either way.
    std::optional<double> WholeWordNumber() {
        SkipBlanks();
        const std::size_t start = p_;
        SkipToWordEnd();
        double value = 0.0;
        if (!ParseOneNumber(t_.substr(start, p_ - start), value)) return std::nullopt;
        return value;
    }

    // An edit job was asked for: the request is an unattended one, whether the job's text was
    // understood or not.
    void JobAsked() {
        // Sets jobAsked even when the job is refused later, because ReconcileCommandLine counts it
        // as an unattended request; that is how the refusal gets reported.
        r_.jobAsked = 1;
        r_.jobs.noDisplay = 1;
    }
    // A job option that is not understood (a letter no job has, a value that is not one): the
    // word it stands in is refused as a whole and the scan goes on after it.
    void RefuseJob(std::size_t start) {
        // Expects start on the "-" of the option, so the recorded text holds the option as typed.
        // The cursor may already be some way into the word; only the part still unread is skipped.
        r_.jobAsked = 1;
        SkipToWordEnd();
        Refuse(std::string(t_.substr(start, p_ - start)), RefusedReason::malformed);
    }

    // A parenthesised list of exactly `count` numbers at p_ (which is on "("). The scan resumes
    // after the ")"; without one it resumes after the list's word. A list without its ")", with
    // another count of values, or with a value that is not wholly a number, gives nothing (and
    // is listed as refused).
    std::optional<std::vector<double>> List(std::size_t count) {
        const std::size_t open = p_;
        // The ")" is looked for in the whole remaining text, not just in this word, so a list with
        // blanks such as "(1, 2, 3)" is read as one.
        const std::size_t close = t_.find(')', open);
        std::size_t wordEnd = open;
        while (wordEnd < t_.size() && !IsBlank(t_[wordEnd])) ++wordEnd;
        // A "(" before the ")" opens the next option's list: this one was never closed.
        const std::size_t nextOpen = t_.find('(', open + 1);
        // npos is the largest value, so with no further "(" the second test is false. With "-P(1,2
        // -S(0,0,0)" the only ")" belongs to -S: nextOpen comes before it, "(1,2" is refused, and
        // -S is still read.
        if (close == std::string_view::npos || nextOpen < close) {
            // Without its ")" the list is not understood; what follows its word is still read,
            // so that the run or job it belongs to is seen and can say so.
            Refuse(std::string(t_.substr(open, wordEnd - open)), RefusedReason::malformed);
            p_ = wordEnd;
            return std::nullopt;
        }
        // Moved before the values are checked, so a list with a bad value is passed over as a
        // whole and its pieces are not read as files.
        p_ = close + 1;
        const std::string_view inside = t_.substr(open + 1, close - open - 1);
        std::vector<double> values;
        bool ok = true;
        // Cuts at each comma and stops at the first bad piece. A trailing comma makes start equal
        // to the length of the text inside, which substr still accepts and answers with an empty
        // piece.
        for (std::size_t start = 0; ok;) {
            const std::size_t comma = inside.find(',', start);
            const std::string_view piece = inside.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
            // Each value is one number, blanks around it allowed: "1x" is no value.
            double value = 0.0;
            ok = ParseOneNumber(piece, value) && std::isfinite(value);
            if (ok) values.push_back(value);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        // The exact count is part of the contract: callers index the result up to count - 1
        // without checking its size again.
        if (!ok || values.size() != count) {
            Refuse(std::string(t_.substr(open, close - open + 1)), RefusedReason::malformed);
            return std::nullopt;
        }
        return values;
    }

    // Called with the cursor just after "-". The letter is compared in upper case, so "-x5" and
    // "-X5" are the same. Each lettered case steps over its letter before it reads on, while "("
    // is left in place because List expects to stand on it.
    void Option() {
        if (AtEnd()) return;
        const char name = AsciiUpper(Peek());
        switch (name) {
            case '(':
                WindowOption();
                return;
            case 'C':
            case 'M':
            case 'T':
                ++p_;
                DefinitionFileOption(name);
                return;
            case 'D':
                ++p_;
                WorkOption();
                return;
            case 'F': {
                ++p_;
                // The panel is laid out in this font: a height no screen shows is not taken.
                if (const auto n = IntInWord()) {
                    // fontHeight is left alone on a refusal, and ApplyCommandLine takes 0 as no
                    // height given.
                    if (*n >= 1 && *n <= kMaxFontHeight)
                        r_.fontHeight = *n;
                    else
                        Refuse("-F " + std::to_string(*n), RefusedReason::malformed);
                }
                // Drops the rest of the word, so neither "12pt" nor a word that is not a number at
                // all leaves something behind to be read as a file name.
                SkipPastNextBlank();
                return;
            }
            case 'G': {
                ++p_;
                if (const auto n = IntInWord()) r_.idealProcessor = *n;
                return;
            }
            case 'I':
                ++p_;
                SettingsOption();
                return;
            case 'K': {
                ++p_;
                SkipBlanks();
                // The name gets ".DMF" when it has no workpiece ending. It is stored apart from
                // the -D file, so giving a reference does not count as giving a workpiece.
                std::string file = NextFileArgument(t_, p_, env_.plugins);
                if (!file.empty() && Fits(file, kCommandLinePathMax)) r_.basicModelPath = std::move(file);
                return;
            }
            case 'O':
                ++p_;
                OutputOption();
                return;
            case 'P': {
                ++p_;
                if (Peek() != '(') return;
                if (const auto v = List(2)) {
                    // A pitch must be a positive length; anything else leaves the settings' value.
                    if ((*v)[0] > 0.0) r_.pitch = (*v)[0];
                    if ((*v)[1] > 0.0) r_.movePitch = (*v)[1];
                }
                return;
            }
            case 'S': {
                ++p_;
                if (Peek() != '(') return;
                if (const auto v = List(3)) {
                    // Set only once the list was accepted whole, so that (0,0,0) can be told apart
                    // from no start position.
                    r_.startPosGiven = 1;
                    for (int i = 0; i < 3; ++i) r_.startPos[i] = (*v)[i];
                }
                return;
            }
            case 'V': {
                ++p_;
                // Plain -V means 1, and "-VA" keeps that 1 and adds verifyAfterRun. The values 5
                // and 6 make the request unattended in ReconcileCommandLine when no run was asked
                // for, and fall back to 1 there when a run remains.
                r_.jobs.verifyRequest = 1;
                if (AtEnd()) return;
                const char c = AsciiUpper(Peek());
                if (c == '5') r_.jobs.verifyRequest = 5;
                if (c == '6') r_.jobs.verifyRequest = 6;
                if (c == 'A') r_.jobs.verifyAfterRun = 1;
                ++p_;
                return;
            }
            case 'X':
                ++p_;
                RunOrJobOption();
                return;
            default:
                ++p_;
                return;
        }
    }

    // Order in the text is x, y, width, height, but the stored rectangle has height before width.
    // "-(10,20,800,600)" is stored as 10, 20, 600, 800.
    void WindowOption() {
        if (const auto v = List(4)) {
            int rect[4];
            for (int i = 0; i < 4; ++i) {
                // Has to come before the cast: converting a double that does not fit an int is
                // undefined behaviour. The cast drops decimals, so a width of 0.9 becomes 0 and is
                // refused by the size test below.
                if (std::fabs((*v)[i]) > kMaxWindowCoordinate)
                    return Refuse("-(...)", RefusedReason::malformed);
                rect[i] = static_cast<int>((*v)[i]);
            }
            // The window's back buffer is as large as the window: no empty or absurd sizes.
            if (rect[2] < 1 || rect[3] < 1) return Refuse("-(...)", RefusedReason::malformed);
            r_.cmdWindowGiven = 1;
            r_.cmdWindowRect[0] = rect[0];
            r_.cmdWindowRect[1] = rect[1];
            r_.cmdWindowRect[2] = rect[3];  // height
            r_.cmdWindowRect[3] = rect[2];  // width
        }
    }

    // A name with its default extension; empty when there is none or it does not fit.
    std::string NamedFile(char option, bool stopAtComma) {
        SkipBlanks();
        std::string file = ReadName(stopAtComma);
        if (file.empty()) return file;
        const std::string_view ext = DefaultExtensionFor(option);
        // "-C lathe" gives "lathe.CTL", while "lathe.ctl" stays as it is. The length is checked
        // after the ending is added, so the stored path is the one that was measured.
        if (!EndsWithNoCase(file, ext)) file += ext;
        if (!Fits(file, kCommandLinePathMax)) return std::string();
        return file;
    }

    // Assigns even if the same kind was given before, so a later option replaces an earlier one
    // and also a bare file of that kind. FileArgument, in contrast, fills only what is still open.
    void DefinitionFileOption(char option) {
        std::string file = NamedFile(option, option == 'T');
        if (option == 'T' && Peek() == ',') {
            ++p_;
            // The number is read even if the file name was empty or refused, so that it is not
            // left behind as a word of its own; it is kept only together with a usable file.
            const auto n = IntInWord();
            if (!file.empty() && n) r_.initialTool = *n;
        }
        if (file.empty()) return;
        if (option == 'C') {
            r_.ctlGiven = 1;
            r_.ctlPath = std::move(file);
        } else if (option == 'M') {
            r_.mtlGiven = 1;
            r_.mtlPath = std::move(file);
        } else {
            r_.ttlGiven = 1;
            r_.ttlPath = std::move(file);
        }
    }

    void SettingsOption() {
        // The blank after "C" is what tells "-IC colours" from a settings file whose name starts
        // with c: "-Icell.ini" has "e" there and is read as the file "cell.ini".
        if (AsciiUpper(Peek()) == 'C' && IsBlank(Peek(1))) {
            ++p_;
            std::string file = NamedFile('\0', false);
            if (file.empty()) return;
            r_.ctcGiven = 1;
            r_.ctcFile = std::move(file);
            return;
        }
        std::string file = NamedFile('I', false);
        if (file.empty()) return;
        r_.iniGiven = 1;
        r_.iniFile = std::move(file);
    }

    // The work file of a -D form; empty when none follows or it does not fit.
    std::string WorkFile() {
        SkipBlanks();
        std::string file = NextFileArgument(t_, p_, env_.plugins);
        // Workpiece paths have a limit of their own, kCommandLineWorkPathMax, instead of the one
        // used for the other files.
        if (file.empty() || !Fits(file, kCommandLineWorkPathMax)) return std::string();
        return file;
    }

    // The form letter counts only directly after "-D". In "-D part" the next character is a blank,
    // so none of the special forms match and the plain load at the end is used.
    void WorkOption() {
        const char form = AsciiUpper(Peek());
        if (form == '(') {
            // Remembered so that a box whose numbers parse but whose corners are in the wrong
            // order can be refused with the full list in the message.
            const std::size_t open = p_;
            const auto v = List(6);
            if (!v) return;
            // The maximum corner comes first; a box that is empty or turned inside out, or not
            // made of numbers, would silently become another stock.
            for (int i = 0; i < 3; ++i) {
                // Strictly greater is required on each axis. "-D(10,10,5,0,0,0)" passes, with
                // sizes 10, 10 and 5; "-D(10,10,0,0,0,0)" fails on the third axis.
                if (!std::isfinite((*v)[i]) || !std::isfinite((*v)[i + 3]) || !((*v)[i] > (*v)[i + 3])) {
                    Refuse("-D" + std::string(t_.substr(open, p_ - open)), RefusedReason::invalidBox);
                    return;
                }
            }
            // A box counts as a given workpiece, which is what ReconcileCommandLine asks for
            // before it keeps a job. It also stops a bare workpiece file later in the text from
            // being taken, while a later -D file still replaces the box.
            r_.workFileGiven = 1;
            r_.workBoxGiven = 1;
            r_.workFilePath.clear();
            for (int i = 0; i < 3; ++i) {
                r_.workBoxMax[i] = (*v)[i];
                r_.workBoxMin[i] = (*v)[i + 3];
            }
            return;
        }
        if (form == 'X' || form == 'Y' || form == 'Z') {
            ++p_;
            // Gives 0, 1 or 2, which relies on X, Y and Z following each other in the character
            // set.
            const int axis = form - 'X';
            std::optional<std::vector<double>> list;
            bool listOk = true;
            if (Peek() == '(') {
                list = List(3);
                listOk = list.has_value();
            }
            // The file is read before listOk is looked at. Otherwise the file after a refused list
            // would stay in the text and be taken as a bare workpiece, loaded without the turn.
            std::string file = WorkFile();
            if (file.empty() || !listOk) return;
            r_.rotaryLoad = 1;
            r_.rotaryAxis = axis;
            if (list) {
                // The centre on the two other axes, in axis order.
                static constexpr int other[3][2] = {{1, 2}, {0, 2}, {0, 1}};
                // "-DY(10,20,90) part" has axis 1, so 10 goes to centre 0, 20 to centre 2, and the
                // angle is 90. The entry for the turning axis itself is not written.
                r_.rotaryListGiven = 1;
                r_.rotaryCentre[other[axis][0]] = (*list)[0];
                r_.rotaryCentre[other[axis][1]] = (*list)[1];
                r_.rotaryAngle = (*list)[2];
            }
            TakeWorkFile(std::move(file));
            return;
        }
        if (form == 'P') {
            ++p_;
            const char direction = AsciiUpper(Peek());
            if (direction != 'X' && direction != 'Y') {
                // Without its direction the reverse load is not understood: its file is not taken.
                const std::size_t start = p_ - 3;
                SkipToWordEnd();
                std::string file = WorkFile();
                Refuse(std::string(t_.substr(start, p_ - start)), RefusedReason::malformed);
                return;
            }
            ++p_;
            int keep[3] = {0, 0, 0};
            // Up to three flag characters directly after the direction: "1" switches on, anything
            // else off. A blank or the end of the text stops early and leaves the rest off, so
            // "-DPX101 part" gives 1, 0, 1 and "-DPY part" gives 0, 0, 0.
            for (int i = 0; i < 3 && !AtEnd() && !IsBlank(Peek()); ++i, ++p_) keep[i] = Peek() == '1';
            std::string file = WorkFile();
            if (file.empty()) return;
            r_.reverseLoad = 1;
            r_.reverseDirection = direction == 'X' ? 1 : 2;
            r_.keepPenki = keep[0];
            r_.keepPenColour = keep[1];
            r_.keepCutDirection = keep[2];
            TakeWorkFile(std::move(file));
            return;
        }
        std::string file = WorkFile();
        if (!file.empty()) TakeWorkFile(std::move(file));
    }

    // The one place where a file becomes the workpiece. Clearing workBoxGiven keeps file and box
    // exclusive, so ApplyCommandLine does not copy corners of a box that was replaced.
    void TakeWorkFile(std::string file) {
        r_.workFileGiven = 1;
        r_.workBoxGiven = 0;
        r_.workFilePath = std::move(file);
    }

    void OutputOption() {
        SkipBlanks();
        std::string name = ReadName(false);
        if (name.empty()) return Refuse("-O", RefusedReason::noName);
        // Kind and path are stored together, after the length test. A name that is too long
        // therefore leaves the kind as it was, and if that is 0, ReconcileCommandLine cancels the
        // jobs for want of an output.
        const int kind = OutputWorkKindByName(name, env_.plugins.savers);
        if (!Fits(name, kCommandLinePathMax)) return;
        r_.outputWorkKind = kind;
        r_.outputWorkPath = std::move(name);
    }

    // -X: a run request -X1..-X7 with its suffixes, or a job.
    void RunOrJobOption() {
        // Blanks are looked past for the run digit alone, so "-X 5" equals "-X5". A job letter
        // must follow the X directly, because the switch below reads at the cursor itself.
        std::size_t q = p_;
        while (q < t_.size() && IsBlank(t_[q])) ++q;
        if (q < t_.size() && t_[q] >= '1' && t_[q] <= '7') {
            p_ = q + 1;
            RunRequest(t_[q] - '0');
            return;
        }
        const std::size_t start = p_ - 2;  // on the "-" of "-X"
        switch (AsciiUpper(Peek())) {
            case 'O':
                ++p_;
                OffsetJob(start);
                return;
            case 'A':
                ++p_;
                MergeJob(start);
                return;
            case 'M':
                ++p_;
                MoveJob(start);
                return;
            case 'R': {
                ++p_;
                const char d = Peek();
                const char after = Peek(1);
                // The digit must end the word: "-XR3" rotates with 3, while "-XR35" and "-XR6" are
                // refused.
                if (d >= '1' && d <= '5' && (after == '\0' || IsBlank(after))) {
                    ++p_;
                    JobAsked();
                    r_.jobs.jobRotate = d - '0';
                } else {
                    RefuseJob(start);
                }
                return;
            }
            case 'P':
                ++p_;
                PaintJob(start);
                return;
            case 'D':
                ++p_;
                DifferenceJob(start);
                return;
            case 'K':
                // The K is not stepped over, since it is the first letter of the library name that
                // ModifierJob compares. If that fails after moving the cursor, start still lets
                // the refusal show the word from its "-".
                if (ModifierJob()) return;
                RefuseJob(start);
                return;
            default:
                // A run digit beyond the seven requests asks for nothing and is passed over; a
                // letter no job has is a job nobody can carry out.
                if (Peek() >= '0' && Peek() <= '9') {
                    SkipToWordEnd();
                    return;
                }
                RefuseJob(start);
                return;
        }
    }

    // One accepted spelling after the run digit and what it switches on. sim is the number stored
    // as batchSimPlugin, with 0 for none; a bare "s" stands for 1.
    struct RunSuffix {
        std::string_view text;
        int fast = 0;
        int sim = 0;
        int noOpen = 0;  // -X3, -X4: the report and lists; -X5, -X6: the logs
    };

    void RunRequest(int run) {
        // The first row that matches wins, so a longer spelling must stand before any shorter one
        // it begins with: with "n" ahead of "nf", the f would be left unread. Keep this order when
        // adding rows to any of the four tables.
        static constexpr RunSuffix x3[] = {{"fn", 1, 0, 1}, {"nf", 1, 0, 1}, {"f", 1, 0, 0}, {"n", 0, 0, 1}};
        static constexpr RunSuffix x4[] = {
            {"fn", 1, 0, 1},  {"nf", 1, 0, 1},  {"ns1", 0, 1, 1}, {"s1n", 0, 1, 1},
            {"ns2", 0, 2, 1}, {"s2n", 0, 2, 1}, {"ns3", 0, 3, 1}, {"s3n", 0, 3, 1},
            {"ns", 0, 1, 1},  {"sn", 0, 1, 1},  {"s1", 0, 1, 0},  {"s2", 0, 2, 0},
            {"s3", 0, 3, 0},  {"s ", 0, 1, 0},  {"f", 1, 0, 0},   {"n", 0, 0, 1}};
        static constexpr RunSuffix x5[] = {{"fn", 1, 0, 1}, {"nf", 1, 0, 1}, {"f", 1, 0, 0},  {"s1", 0, 1, 0},
                                           {"s2", 0, 2, 0}, {"s3", 0, 3, 0}, {"s ", 0, 1, 0}, {"n", 0, 0, 1}};
        static constexpr RunSuffix x6[] = {{"f", 1, 0, 0},  {"s1", 0, 1, 0}, {"s2", 0, 2, 0},
                                           {"s3", 0, 3, 0}, {"s ", 0, 1, 0}, {"n", 0, 0, 1}};
        CommandLineJobs& j = r_.jobs;
        // A later -X run replaces the number of an earlier one. ReconcileCommandLine may set the
        // number back to 0, but the two flags set from it below stay.
        j.commandLineRun = run;
        if (run >= 5) j.exitFailureOnAbort = 1;
        if (run >= 6) j.noDisplay = 1;
        // Runs 1, 2 and 7 have no table, so the span stays empty and the loop reads no suffix.
        std::span<const RunSuffix> suffixes;
        if (run == 3) suffixes = x3;
        if (run == 4) suffixes = x4;
        if (run == 5) suffixes = x5;
        if (run == 6) suffixes = x6;
        for (const RunSuffix& s : suffixes) {
            // "-X4ns2" matches "ns2" and gives batchNoOpen 1 and plug-in 2. In run 5 "fn" gives
            // batchFast and batchNoOpenLogs instead, because the same column means the logs from
            // run 5 on. The row "s " also consumes the blank it matches.
            if (!StartsWithNoCase(t_, p_, s.text)) continue;
            p_ += s.text.size();
            if (s.fast) j.batchFast = 1;
            if (s.sim) j.batchSimPlugin = s.sim;
            if (s.noOpen && run <= 4) j.batchNoOpen = 1;
            if (s.noOpen && run >= 5) j.batchNoOpenLogs = 1;
            return;
        }
    }

    void OffsetJob(std::size_t start) {
        const char direction = AsciiUpper(Peek());
        // The code is a base for the direction plus 0, 1 or 2 for the part: N, N2, N3 are 1, 2, 3;
        // Z and Z2 are 11 and 12; H, H2, H3 are 21, 22, 23. There is no 13, which is why "3" is
        // not taken as a part after Z.
        int code = 0;
        if (direction == 'N') code = 1;
        if (direction == 'Z') code = 11;
        if (direction == 'H') code = 21;
        if (code == 0) return RefuseJob(start);
        ++p_;
        const char part = Peek();
        if (part == '2' || (part == '3' && direction != 'Z')) {
            code += part - '1';
            ++p_;
        }
        JobAsked();
        // The amount is the next word, wholly a number that fits the offset's float: an offset
        // is never carried out with some other amount than the one typed.
        const char next = Peek();
        // The amount may follow directly or after blanks, so "-XON0.5" and "-XON 0.5" are the
        // same; any other character here makes the whole word unknown.
        if (next != '\0' && !IsBlank(next) && !IsNumberStart(next)) return RefuseJob(start);
        SkipBlanks();
        // Start of the amount's word, kept so that the scan can step back to it when the word
        // turns out to be an option.
        const std::size_t word = p_;
        const auto value = WholeWordNumber();
        if (!value || std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max())) {
            // A next option is not the amount: it is read as what it is.
            const bool option = word + 1 < t_.size() && t_[word] == '-' && !IsNumberStart(t_[word + 1]);
            // The only place where the cursor goes backwards. In "-XON -O out.stl" the word "-O"
            // is no amount, so the offset is refused and -O is still carried out. A negative
            // amount such as "-0.5" does not come here, as a digit follows its sign.
            if (option) p_ = word;
            std::string_view text = t_.substr(start, p_ - start);
            while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
            Refuse(std::string(text), RefusedReason::malformed);
            return;
        }
        // Code and amount are written together and last, so a refused offset leaves no half-filled
        // job behind.
        r_.jobs.jobOffset = code;
        r_.offsetValue = static_cast<float>(*value);
    }

    void MergeJob(std::size_t start) {
        const char which = AsciiUpper(Peek());
        int merge = 0;
        if (which == 'H') merge = 1;
        if (which == 'L') merge = -1;
        if (merge == 0) {
            // Without H or L the merge has no side to keep: not a job that can be carried out.
            // Its file is read with it, so that it is not taken for the work file.
            r_.jobAsked = 1;
            SkipToWordEnd();
            SkipBlanks();
            // A word that starts with "-" is the next option and is left for the main loop;
            // anything else is taken as the merge file and ends up in the refused text.
            if (Peek() != '-') (void)NextFileArgument(t_, p_, env_.plugins);
            Refuse(std::string(t_.substr(start, p_ - start)), RefusedReason::malformed);
            return;
        }
        ++p_;
        JobAsked();
        if (Peek() != '\0' && !IsBlank(Peek())) return RefuseJob(start);
        SkipBlanks();
        std::string file = NextFileArgument(t_, p_, env_.plugins);
        if (file.empty()) {
            Refuse(std::string(t_.substr(start, p_ - start)), RefusedReason::noName);
            return;
        }
        if (!Fits(file, kCommandLinePathMax)) return;
        r_.mergeModelPath = std::move(file);
        // Set after the file was accepted. 1 stands for H and -1 for L, so a non-zero value also
        // means that mergeModelPath is filled.
        r_.jobs.jobMerge = merge;
    }

    void MoveJob(std::size_t start) {
        const char how = AsciiUpper(Peek());
        if (how != 'S' && how != 'O') return RefuseJob(start);
        ++p_;
        JobAsked();
        if (Peek() != '(') return RefuseJob(start);
        const auto v = List(3);
        if (!v) return;
        // Nothing may stick to the list's ")": "-XMS(1,2,3)x" is not understood either.
        if (Peek() != '\0' && !IsBlank(Peek())) return RefuseJob(start);
        // S stores 1 and fills moveShift, O stores 2 and fills movePosition. ApplyCommandLine
        // copies just the array that belongs to the number, so both have to change together.
        r_.jobs.jobMove = how == 'S' ? 1 : 2;
        double* target = how == 'S' ? r_.moveShift : r_.movePosition;
        for (int i = 0; i < 3; ++i) target[i] = (*v)[i];
    }

    void PaintJob(std::size_t start) {
        const char a = AsciiUpper(Peek());
        const char b = AsciiUpper(Peek(1));
        // Number of characters the job's own letters take; 0 means that no form matched. It is
        // used to check that the word ends right after them.
        std::size_t length = 0;
        if (a == 'P') {
            r_.jobs.jobPaint = 1;
            length = 1;
        } else if (a == 'C') {
            r_.jobs.jobPaint = 2;
            length = 1;
        } else if (a >= '1' && a <= '7' && b == 'C') {
            // "-XP3C" stores 3, and "-XPAC" stores 8, one above the last single pen.
            r_.jobs.jobRemovePen = a - '0';
            length = 2;
        } else if (a == 'A' && b == 'C') {
            r_.jobs.jobRemovePen = 8;
            length = 2;
        }
        const char after = Peek(length);
        if (length == 0 || (after != '\0' && !IsBlank(after))) {
            // The fields were written before the end of the word was checked, so they have to be
            // cleared again: "-XPCx" would otherwise be refused and carried out too.
            r_.jobs.jobPaint = 0;
            r_.jobs.jobRemovePen = 0;
            return RefuseJob(start);
        }
        JobAsked();
        SkipPastNextBlank();
    }

    // -XD[+|-]m(h|n)(p|P|pen)[K][,w]: every piece as the grammar has it, the margin and the width
    // wholly numbers; anything else in the word is not understood.
    void DifferenceJob(std::size_t start) {
        JobAsked();
        DifferencePaintRequest d;
        std::size_t wordEnd = p_;
        while (wordEnd < t_.size() && !IsBlank(t_[wordEnd])) ++wordEnd;
        const std::string_view word = t_.substr(p_, wordEnd - p_);
        std::size_t q = 0;
        // Reads within the word alone and gives '\0' past its end, so the single-character tests
        // below need no length check.
        auto at = [&](std::size_t k) { return k < word.size() ? word[k] : '\0'; };
        if (at(q) == '+' || at(q) == '-') {
            d.area = at(q) == '+' ? 1 : -1;
            ++q;
        }
        // The margin has no end mark of its own; it is whatever stands between the sign and the
        // first h or n. A missing letter or an empty or unreadable margin refuses the job.
        const std::size_t direction = word.find_first_of("hHnN", q);
        double margin = 0.0;
        if (direction == std::string_view::npos || !ParseOneNumber(word.substr(q, direction - q), margin) ||
            word.substr(q, direction - q).find_first_of(" \t") != std::string_view::npos)
            return RefuseJob(start);
        d.margin = margin;
        d.direction = AsciiUpper(word[direction]) == 'N' ? 1 : 0;
        q = direction + 1;
        d.width = 0.0;
        const char mark = at(q);
        if (mark == '\0') {
            d.usePen = 0;
        } else if (mark == 'p' || mark == 'P') {
            d.usePen = 0;
            ++q;
        } else if (mark >= '0' && mark <= '9') {
            // One or two digits are read, so "12" is seen as 12 and refused, not as pen 1 followed
            // by a stray 2.
            int pen = mark - '0';
            ++q;
            if (at(q) >= '0' && at(q) <= '9') {
                pen = pen * 10 + (at(q) - '0');
                ++q;
            }
            // There are seven pens; another number would paint with no pen at all.
            if (pen < 1 || pen > 7) return RefuseJob(start);
            d.usePen = 1;
            d.pen = pen;
        } else {
            return RefuseJob(start);
        }
        if (AsciiUpper(at(q)) == 'K') {
            // Written only when K is present. Without it keepColour keeps the initial state of the
            // request, and ApplyCommandLine then leaves the global value alone if none is set.
            d.keepColour = 0;
            ++q;
        }
        if (at(q) == ',') {
            double width = 0.0;
            if (!ParseOneNumber(word.substr(q + 1), width) || width < 0.0) return RefuseJob(start);
            d.width = width;
            // The width takes the rest of the word, so the cursor goes to its end; the test below
            // then refuses anything left over in the forms without a width.
            q = word.size();
        }
        if (q != word.size()) return RefuseJob(start);
        p_ = wordEnd;
        r_.jobs.jobDiffPaint = 1;
        r_.diff = d;
    }

    // -X followed by a modifier library's file name; false when it names none (or none is loaded).
    bool ModifierJob() {
        if (!env_.plugins.anyModifierLoaded) return false;
        static constexpr std::string_view names[4] = {"kxmod", "kxmod1", "kxmod2", "kxmod3"};
        // Goes from the last name to the first because "kxmod" is the beginning of the other three
        // and would match them as well.
        for (int i = 3; i >= 0; --i) {
            if (!StartsWithNoCase(t_, p_, names[i])) continue;
            p_ += names[i].size();
            const int slot = env_.plugins.modifierSlotOfName[i];
            // The job stores the slot plus one, so that 0 can mean no job: if "kxmod2" sits in
            // slot 0, jobModPlugin becomes 1.
            r_.jobs.jobModPlugin = slot >= 0 && slot < 3 ? slot + 1 : 0;
            // A library of that name that was not loaded carries out nothing.
            if (r_.jobs.jobModPlugin == 0) return false;
            JobAsked();
            return true;
        }
        return false;
    }

    // Sorts a word by its ending, in this order: settings, colours, definition files, workpiece,
    // shortcut, and otherwise an NC program. For all but the NC program the first one given stays
    // and later ones are passed over.
    void FileArgument() {
        const std::size_t start = p_;
        // Only an unquoted word may be joined with the words after it; quotes already say where
        // the name ends.
        bool extendable = t_[p_] != '"';
        std::string arg;
        if (!extendable) {
            const std::size_t close = t_.find('"', p_ + 1);
            const std::size_t end = close == std::string_view::npos ? t_.size() : close;
            arg = std::string(t_.substr(p_ + 1, end - p_ - 1));
            p_ = close == std::string_view::npos ? t_.size() : close + 1;
        } else {
            SkipToWordEnd();
            arg = std::string(t_.substr(start, p_ - start));
        }
        // A chain of shortcuts ends after a few hops, so that two shortcuts naming each other
        // cannot hold the start-up.
        int shortcutHops = 0;
        while (true) {
            if (EndsWithNoCase(arg, ".INI")) {
                if (!r_.iniGiven && Fits(arg, kCommandLinePathMax)) {
                    r_.iniGiven = 1;
                    r_.iniFile = arg;
                }
                return;
            }
            if (EndsWithNoCase(arg, ".CTC")) {
                if (!r_.ctcGiven && Fits(arg, kCommandLinePathMax)) {
                    r_.ctcGiven = 1;
                    r_.ctcFile = arg;
                }
                return;
            }
            if (EndsWithNoCase(arg, ".TTL") || EndsWithNoCase(arg, ".CTL") || EndsWithNoCase(arg, ".MTL")) {
                // The third character from the end is the first letter of the ending, T, C or M,
                // and it picks the flag and the path that the code below shares.
                const char kind = AsciiUpper(arg[arg.size() - 3]);
                int& given = kind == 'T' ? r_.ttlGiven : kind == 'C' ? r_.ctlGiven : r_.mtlGiven;
                std::string& path = kind == 'T' ? r_.ttlPath : kind == 'C' ? r_.ctlPath : r_.mtlPath;
                if (!given && Fits(arg, kCommandLinePathMax)) {
                    given = 1;
                    path = arg;
                }
                return;
            }
            if (EndsWithNoCase(arg, ".DMF") || EndsWithNoCase(arg, ".STL") ||
                MatchesLoader(arg, env_.plugins)) {
                if (!r_.workFileGiven && Fits(arg, kCommandLineWorkPathMax)) TakeWorkFile(arg);
                return;
            }
            if (EndsWithNoCase(arg, ".lnk")) {
                std::optional<std::string> target;
                // At most eight shortcuts are followed; a ninth is dropped without a target. An
                // environment without a resolver drops shortcuts at once.
                if (env_.resolveShortcut && shortcutHops < 8) target = env_.resolveShortcut(arg);
                if (!target) return;
                arg = std::move(*target);
                // arg no longer mirrors the text between start and the cursor, so joining it with
                // the next word would throw the target away and bring the shortcut's name back.
                extendable = false;
                ++shortcutHops;
                continue;
            }
            // An NC program. A later one replaces an earlier one, and one that does not open
            // leaves none.
            r_.ncPath.clear();
            r_.ncFileGiven = 0;
            r_.missingNcPath.clear();
            if (!Fits(arg, kCommandLinePathMax)) return;
            // Opening is tested at once, as it decides whether the path is complete. For the
            // unquoted text "my parts/a.nc", "my" does not open, so the loop runs again with "my
            // parts/a.nc".
            if (env_.canOpenForReading && env_.canOpenForReading(arg)) {
                r_.ncPath = arg;
                r_.ncFileGiven = 1;
                return;
            }
            // An unquoted path with blanks arrives in words: try it with the next word. A word
            // that starts with "-" is the next option, not part of the path.
            r_.missingNcPath = arg;
            if (!extendable) return;
            std::size_t q = p_;
            while (q < t_.size() && IsBlank(t_[q])) ++q;
            if (q >= t_.size() || t_[q] == '-') return;
            p_ = q;
            SkipToWordEnd();
            // Taken from the text again and not glued together, so that several blanks between the
            // words stay as typed. The longer name goes through all the ending tests once more.
            arg = std::string(t_.substr(start, p_ - start));
        }
    }

    std::string_view t_;
    // The single read position that the handlers share. It stands on the first unread character,
    // which is where the next handler continues.
    std::size_t p_ = 0;
    const CommandLineEnvironment& env_;
    CommandLineRequest& r_;
};

}  // namespace

// Reads a quoted or plain name at pos and moves pos behind it. Blanks before the name are not
// skipped, so callers do that first; on a blank or at the end the result is empty and gets no
// ending. "part" becomes "part.DMF", while "part.stl" and names that a loader accepts stay
// unchanged.
std::string NextFileArgument(std::string_view text, std::size_t& pos, const CommandLinePlugins& plugins) {
    std::string name;
    if (pos < text.size() && text[pos] == '"') {
        const std::size_t close = text.find('"', pos + 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close;
        name = std::string(text.substr(pos + 1, end - pos - 1));
        pos = close == std::string_view::npos ? text.size() : close + 1;
    } else {
        const std::size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos])) ++pos;
        name = std::string(text.substr(start, pos - start));
    }
    if (name.empty()) return name;
    if (!EndsWithNoCase(name, ".DMF") && !EndsWithNoCase(name, ".STL") && !MatchesLoader(name, plugins))
        name += ".DMF";
    return name;
}

// Settles conflicts after the whole text was read, so the order of options does not matter. The
// steps depend on each other: what was asked for is noted first, then runs and jobs that cannot go
// ahead are cleared, and the flags at the end are worked out from what is left.
void ReconcileCommandLine(CommandLineRequest& r) {
    CommandLineJobs& j = r.jobs;
    // Taken before the run number can be cleared below. A -X5 whose program does not open
    // therefore still counts as unattended and has its missing file reported, not shown.
    const bool unattended = j.commandLineRun >= 5 || (j.commandLineRun == 0 && j.verifyRequest >= 5);
    const bool anyJob = j.jobOffset || j.jobMerge || j.jobMove || j.jobRotate || j.jobPaint ||
                        j.jobRemovePen || j.jobModPlugin || j.jobDiffPaint || r.jobAsked;
    r.unattendedRequest = unattended || anyJob ? 1 : 0;
    // A run needs an NC program, so without one the request falls back to what else was given,
    // such as a report or a workpiece to load.
    if (r.ncFileGiven == 0) j.commandLineRun = 0;
    // Pointers let the loop clear the fields themselves. A new job has to be added here as well as
    // to anyJob above.
    int* jobs[] = {&j.jobOffset, &j.jobMerge,     &j.jobMove,      &j.jobRotate,
                   &j.jobPaint,  &j.jobRemovePen, &j.jobModPlugin, &j.jobDiffPaint};
    bool jobLeft = false;
    bool jobGiven = false;
    for (int* job : jobs) {
        if (*job == 0) continue;
        jobGiven = true;
        // A job needs a workpiece and an output to save to. Even if it is cancelled it still
        // removes the run and the program: "-XPP part.dmf -X5 a.nc" without -O ends with neither
        // the paint job nor the run.
        if (r.workFileGiven == 0 || r.outputWorkKind == 0) *job = 0;
        j.commandLineRun = 0;
        r.ncFileGiven = 0;
        jobLeft = jobLeft || *job != 0;
    }
    // Run 1 and no run at all leave nothing to save, so the output is dropped unless a job is
    // left.
    if (j.commandLineRun < 2 && !jobLeft) r.outputWorkKind = 0;
    // Must stand before the test for 6: a report that accompanies a run becomes a plain 1 and so
    // does not switch the display off by itself.
    if (j.commandLineRun > 0 && j.verifyRequest > 1) j.verifyRequest = 1;
    if (j.verifyRequest == 6) j.noDisplay = 1;
    if (r.workFileGiven || r.ncFileGiven || jobLeft) j.batchRequested = 1;
    // This and the next flag exclude each other through unattended. Both leave jobs out, since a
    // job has already cleared ncFileGiven and the missing program would not have been used.
    r.reportMissingNc = unattended && !jobGiven && r.ncFileGiven == 0 && !r.missingNcPath.empty() ? 1 : 0;
    r.showMissingNc = !unattended && !jobGiven && r.ncFileGiven == 0 && !r.missingNcPath.empty() ? 1 : 0;
    if (r.reportMissingNc) j.batchRequested = 1;
    // Uses the wider unattendedRequest, which includes jobs and refused jobs. Setting
    // batchRequested gives the report a reason to run even when nothing else is left.
    r.reportRefused = r.unattendedRequest && !r.refused.empty() ? 1 : 0;
    if (r.reportRefused) j.batchRequested = 1;
}

// Writes no globals itself and reaches the file system through the two callbacks in env, so it can
// be run with a made-up environment.
CommandLineRequest ScanCommandLine(std::string_view text, const CommandLineEnvironment& env) {
    CommandLineRequest request;
    Scanner(text, env, request).Run();
    ReconcileCommandLine(request);
    return request;
}

// Starts at 1, as argv[0] is the program. The shell has already removed quotes, so the word "my
// part.stl" would fall into two in the scanner; it is quoted again here.
std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string text;
    std::string_view previous;
    for (int i = 1; i < argc; ++i) {
        // Empty words are skipped without becoming previous. It also makes sure that arg[0] below
        // exists.
        if (argv[i] == nullptr || argv[i][0] == '\0') continue;
        const std::string_view arg = argv[i];
        if (!text.empty()) text += ' ';
        const bool blank = arg.find_first_of(" \t") != std::string_view::npos;
        // A word starting with "-" goes through unchanged even with blanks, because a leading
        // quote would hide the option from the scanner. A word that already contains a quote is
        // not wrapped a second time.
        if (!blank || arg[0] == '-' || arg.find('"') != std::string_view::npos) {
            text += arg;
        } else {
            // A tool file with its initial tool: the shell joined `"a b.ttl",12` into one word.
            std::size_t comma = arg.rfind(',');
            const bool toolOption = previous.size() == 2 && previous[0] == '-' && AsciiUpper(previous[1]) == 'T';
            // After "-T" the word "a b.ttl,12" becomes "a b.ttl" in quotes followed by ,12, so
            // that ReadName stops at the quote and finds the comma. With "a,b c.ttl" the part
            // after the comma is not a number and the whole word is quoted.
            bool digits = toolOption && comma != std::string_view::npos && comma + 1 < arg.size();
            for (std::size_t k = comma + 1; digits && k < arg.size(); ++k)
                digits = arg[k] >= '0' && arg[k] <= '9';
            if (digits) {
                text += '"';
                text += arg.substr(0, comma);
                text += '"';
                text += arg.substr(comma);
            } else {
                text += '"';
                text += arg;
                text += '"';
            }
        }
        previous = arg;
    }
    return text;
}

CommandLineEnvironment SystemCommandLineEnvironment(const CommandLinePlugins& plugins) {
    CommandLineEnvironment env;
    env.plugins = plugins;
    env.canOpenForReading = [](const std::string& path) {
        // A pipe or a device would block the open, or never end: only regular files are programs.
        return platform::ProbeRegularFile(path) == platform::ReadRefusal::none;
    };
    // ResolveShortcut changes the string in place and gives 1 on success, so it works on a copy;
    // anything else becomes no value, and FileArgument then drops the shortcut.
    env.resolveShortcut = [](const std::string& path) -> std::optional<std::string> {
        std::string target = path;
        if (ResolveShortcut(target) != 1) return std::nullopt;
        return target;
    };
    return env;
}

// Indexed in the same order as the names in ModifierJob. An entry holds the library's slot, 0 to
// 2, or -1 when that name is not loaded; it has to be set before ParseCommandLine reads it.
std::array<int, 4> g_modifierFileSlots{-1, -1, -1, -1};
// This and the next three values hold the outcome of the latest ParseCommandLine call, for code
// that needs it after the request itself is gone; ResetCommandLine returns them to empty.
std::vector<RefusedArgument> g_commandLineRefused;
std::string g_commandLineBasicModel;
int g_unattendedRequest = 0;
int g_reportRefused = 0;
// The definition files named on this command line, with an empty path for a kind that was not
// given. Unlike g_defFiles, it is rewritten as a whole on each apply.
NamedDefinitionFiles g_commandLineDefinitionFiles;

// The malformed case leaves the switch for the general text, so any value outside the named ones
// also gets a message.
std::string RefusedReasonText(RefusedReason reason) {
    switch (reason) {
        case RefusedReason::tooLong:
            return Tr("The name is too long.", "名前が長すぎます");
        case RefusedReason::invalidBox:
            return Tr("The work box is not valid: the maximum corner comes first, and every size must be above 0.",
                      "被切削材の範囲が正しくありません（最大点、最小点の順で、大きさは0より大きいこと）");
        case RefusedReason::noName:
            return Tr("No file name follows the option.", "ファイル名がありません");
        case RefusedReason::malformed:
            break;
    }
    return Tr("The option is not understood.", "オプションを解釈できません");
}
std::string g_missingNcArgument;

// Writes in two ways. Fields that describe this request, such as the NC path, the output and the
// job numbers, are overwritten even when empty. Settings that may already have a value, such as
// the definition files, pitch and font height, change only when they were given. A new field needs
// a choice between the two.
void ApplyCommandLine(const CommandLineRequest& r) {
    WorkGrid& grid = g_workGrid;
    g_iniFileArg = r.iniFile;
    g_iniGiven = r.iniGiven;
    if (r.ctcGiven) {
        g_ctcGiven = 1;
        g_ctcFileArg = r.ctcFile;
    }
    if (r.ttlGiven) {
        g_ttlGiven = 1;
        g_defFiles.ttlPath = r.ttlPath;
    }
    if (r.ctlGiven) {
        g_ctlGiven = 1;
        g_defFiles.ctlPath = r.ctlPath;
    }
    if (r.mtlGiven) {
        g_mtlGiven = 1;
        g_defFiles.mtlPath = r.mtlPath;
    }
    // 0 stands for no tool given, so "-T file,0" leaves the present value.
    if (r.initialTool != 0) g_initialToolArg = r.initialTool;
    g_commandLineDefinitionFiles = NamedDefinitionFiles{r.ttlGiven ? r.ttlPath : std::string(),
                                                        r.ctlGiven ? r.ctlPath : std::string(),
                                                        r.mtlGiven ? r.mtlPath : std::string()};

    g_workFileGiven = r.workFileGiven;
    g_workBoxGiven = r.workBoxGiven;
    if (r.workFileGiven) g_workFilePath = r.workFilePath;
    if (r.workBoxGiven) {
        for (int i = 0; i < 3; ++i) {
            grid.workBoxMax[i] = r.workBoxMax[i];
            grid.workBoxMin[i] = r.workBoxMin[i];
        }
    }
    if (!r.basicModelPath.empty()) g_basicModelPath = r.basicModelPath;
    if (!r.mergeModelPath.empty()) g_mergeModelPath = r.mergeModelPath;
    g_ncPath = r.ncPath;
    g_ncFileGiven = r.ncFileGiven;
    // At most one of these two is filled: the first for an unattended request, the second for one
    // with a user present.
    g_missingNcArgument = r.reportMissingNc ? r.missingNcPath : std::string();
    g_missingNcProgram = r.showMissingNc ? r.missingNcPath : std::string();
    g_outputWorkPath = r.outputWorkPath;
    g_outputWorkKind = r.outputWorkKind;

    if (r.reverseLoad) {
        g_reverseLoad = 1;
        g_reverseDirection = r.reverseDirection;
        g_keepPenki = r.keepPenki;
        g_keepPenColour = r.keepPenColour;
        g_keepCutDirection = r.keepCutDirection;
    }
    if (r.rotaryLoad) {
        g_rotaryLoad = 1;
        g_rotaryAxis = r.rotaryAxis;
        // Without a list only the axis is set, and centre and angle keep the values they already
        // have.
        if (r.rotaryListGiven) {
            for (int i = 0; i < 3; ++i) g_rotaryCentre[i] = r.rotaryCentre[i];
            SetRotaryAngle(r.rotaryAngle);
        }
    }

    if (r.cmdWindowGiven) {
        g_cmdWindowGiven = 1;
        for (int i = 0; i < 4; ++i) g_cmdWindowRect[i] = r.cmdWindowRect[i];
    }
    if (r.fontHeight != 0) g_fontHeightArg = r.fontHeight;
    g_idealProcessor = r.idealProcessor;
    // Both are set together, so the pitch in use and the requested one start out equal.
    if (r.pitch > 0.0) grid.pitch = grid.requestedPitch = r.pitch;
    if (r.movePitch > 0.0) g_movePitch = r.movePitch;
    if (r.startPosGiven) {
        g_startPosGiven = 1;
        for (int i = 0; i < 3; ++i) g_runSession.core.controlPoint[i] = r.startPos[i];
    }

    const CommandLineJobs& j = r.jobs;
    g_commandLineRun = j.commandLineRun;
    g_batchFast = j.batchFast;
    g_batchSimPlugin = j.batchSimPlugin;
    g_batchNoOpen = j.batchNoOpen;
    g_batchNoOpenLogs = j.batchNoOpenLogs;
    // Like noDisplay below, this is only ever raised here; a request without it does not switch it
    // off.
    if (j.exitFailureOnAbort) g_exitFailureOnAbort = 1;
    g_verifyRequest = j.verifyRequest;
    g_verifyAfterRun = j.verifyAfterRun;
    g_jobOffset = j.jobOffset;
    g_jobMerge = j.jobMerge;
    g_jobMove = j.jobMove;
    g_jobRotate = j.jobRotate;
    g_jobPaint = j.jobPaint;
    g_jobRemovePen = j.jobRemovePen;
    g_jobModPlugin = j.jobModPlugin;
    g_jobDiffPaint = j.jobDiffPaint;
    if (j.noDisplay) g_noDisplay = 1;
    g_batchRequested = j.batchRequested;

    // An optional, so an amount of 0 that was really typed is still copied.
    if (r.offsetValue) g_offsetValue = *r.offsetValue;
    if (j.jobMove == 1)
        for (int i = 0; i < 3; ++i) g_moveShift[i] = r.moveShift[i];
    if (j.jobMove == 2)
        for (int i = 0; i < 3; ++i) g_movePosition[i] = r.movePosition[i];
    if (j.jobDiffPaint) {
        const DifferencePaintRequest& d = r.diff;
        if (d.area) g_diffArea = *d.area;
        g_diffMargin = d.margin;
        g_diffDirection = d.direction;
        g_diffUsePen = d.usePen;
        // The pen number is copied only if one is used, as the request holds no chosen pen
        // otherwise.
        if (d.usePen) g_diffPen = d.pen;
        if (d.keepColour) g_diffKeepColour = *d.keepColour;
        g_diffWidth = d.width;
    }
}

// Takes the loader, saver and modifier tables from globals at the time of the call. Names are
// sorted by these tables, so plug-ins must be registered before this runs: a file with a loader's
// ending would otherwise be taken for an NC program.
void ParseCommandLine(const std::string& text) {
    CommandLinePlugins plugins;
    plugins.loaders = g_loaderFileTypes;
    plugins.savers = g_saverFileTypes;
    plugins.modifierSlotOfName = g_modifierFileSlots;
    for (int slot : g_modifierFileSlots) plugins.anyModifierLoaded = plugins.anyModifierLoaded || slot >= 0;
    const CommandLineRequest request = ScanCommandLine(text, SystemCommandLineEnvironment(plugins));
    ApplyCommandLine(request);
    g_commandLineRefused = request.refused;
    g_commandLineBasicModel = request.basicModelPath;
    g_unattendedRequest = request.unattendedRequest;
    g_reportRefused = request.reportRefused;
}

// Gives 1 when nothing was refused and 0 otherwise. Even with 0, whatever was understood has
// already been applied.
int ParseCommandLine(int argc, char** argv) {
    ParseCommandLine(JoinCommandLine(argc, argv));
    return g_commandLineRefused.empty() ? 1 : 0;
}

// The raw string is printed as it stands, line breaks and spacing included, and the pointer stays
// valid for the whole run. It is written by hand, so a change to the options in Scanner has to be
// repeated here.
const char* CommandLineUsage() {
    return R"(usage: kirvex [options] [files]
Files are classified by their ending: .ini settings, .ctc colours, .ttl tools, .ctl controller,
.mtl machine, .dmf or .stl the workpiece; any other name is the NC program.
  -I file            settings file (".ini" appended when missing; default kirvex.ini)
  -IC file           colour file
  -T file[,n]        tool file, and the tool n to start with
  -C file            controller definition file
  -M file            machine definition file
  -D file            workpiece file (.dmf, or .stl)
  -D(x1,y1,z1,x0,y0,z0)  workpiece box: the maximum corner first, then the minimum
  -DX[(c1,c2,a)] file, -DY..., -DZ...  load the workpiece turned about an axis
  -DPX[kkk] file, -DPY[kkk] file       load the workpiece turned over
  -K file            reference (Basic Model) file
  -P(work,move)      work pitch and move pitch
  -S(x,y,z)          start position of the tool
  -O file[,b|,b2|,z] save the workpiece after the run or job: .dmf, .stl (text), .stl,b (binary),
                     .stl,b2 (big-endian binary), .wrl, .wrl,z
  -X1                load only            -X2  real machining      -X3[f][n]  skip machining
  -X4[f][n][s1-3]    machine and show the result (stays open)
  -X5, -X6           the same unattended, then exit (-X6 without a display)
  -X7                machine with optimised NC output, unattended, then exit
  -V, -V5, -V6, -VA  cutting-information report (5, 6: then exit; A: after the run)
  -XON|XOZ|XOH[2|3] v, -XAH|XAL file, -XMS(x,y,z), -XMO(x,y,z), -XR1..5, -XPP, -XPC,
  -XP1C..XP7C, -XPAC, -XD...   edit jobs on the workpiece file, saved with -O, then exit
  -(x,y,w,h)         window placement    -F n  panel font height    -G n  processor of the window
  --help             this text           --version  the version
Unattended jobs (-X5, -X6, -X7, -V5, -V6 and the edit jobs) write what goes wrong to kirvex.log
and exit with status 255 (-1) when they could not do what was asked; otherwise 0.
Standard input is read as a script of window events when it is a pipe or a file; a start with
neither a script nor anything to do ends at once.
)";
}

void InstallCommandLineService() {
    // The typed pointer picks the overload that takes one text; the bare name alone would be
    // ambiguous between the two functions.
    void (*parse)(const std::string&) = ParseCommandLine;
    g_appServices.parseCommandLine = parse;
}

// Clears what this code keeps from a parse, not the settings that ApplyCommandLine spread over
// other globals. The modifier slots go back to -1 too, so modifier jobs are refused until the
// slots are filled again.
void ResetCommandLine() {
    g_modifierFileSlots = {-1, -1, -1, -1};
    g_commandLineRefused.clear();
    g_commandLineBasicModel.clear();
    g_missingNcArgument.clear();
    g_missingNcProgram.clear();
    g_unattendedRequest = 0;
    g_reportRefused = 0;
    g_commandLineDefinitionFiles = NamedDefinitionFiles{};
}

}  // namespace kx
