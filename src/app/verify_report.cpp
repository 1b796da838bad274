/*
 * Writes a text report from the results of the pre-scan. WriteVerifyReportCommand runs the
 * pre-scan and goes on to WriteVerifyReport only when it was neither stopped nor ended with an NC
 * error. WriteVerifyReport opens the output, then passes the template line by line through
 * ExpandTemplateLine, which leaves the "$" words to AppendKeyword; without a template it writes
 * FixedReportText. The values come from g_preScan and other globals, so these must be filled
 * first. One copy of the G flags serves all lines of a report, and ReportOutput's Close decides
 * whether the report counts as written.
 */
#include "app/verify_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/alarms.h"
#include "app/app_services.h"
#include "app/main_window.h"
#include "app/output_files.h"
#include "run/run_state.h"
#include "app/signal_stops.h"
#include "app/startup.h"
#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/command_line_request.h"
#include "model/common.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/text_helpers.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/prescan.h"
#include "platform/cp932.h"
#include "platform/files.h"

namespace kx {

using namespace platform;

namespace {

// A template line is read with at most this many characters, its line end included.
constexpr std::size_t kTemplateLineMax = 1023;

// 12.4 gives 12 and 12.5 gives 13. Values beyond two thousand million are held at that limit,
// which fits a 32-bit long, because converting a double that is out of range is undefined. The
// negated comparison also catches NaN, which ends at the lower limit.
long Rounded(double v) {
    // Lengths and times print as the integer part of the value + 0.5.
    const double r = v + 0.5;
    if (!(r > -2.0e9)) return -2000000000L;
    if (!(r < 2.0e9)) return 2000000000L;
    return static_cast<long>(r);
}

// The same limits as in Rounded, but the fraction is dropped: 1200.9 gives 1200. Feeds and speeds
// use this one.
long Truncated(double v) {
    if (!(v > -2.0e9)) return -2000000000L;
    if (!(v < 2.0e9)) return 2000000000L;
    return static_cast<long>(v);
}

// The format must hold exactly one conversion, and it must be for a long. Output beyond 63
// characters would be cut off.
void Append(std::string& out, const char* format, long value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

void AppendPoint(std::string& out, const double p[3]) {
    char buffer[128];
    // Fixed widths keep points aligned from line to line: 1.5, -20 and 0 print as "(    1.500,
    // -20.000,    0.000)".
    std::snprintf(buffer, sizeof buffer, "(%9.3f,%9.3f,%9.3f)", p[0], p[1], p[2]);
    out += buffer;
}

void AppendFixed(std::string& out, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%9.3f", v);
    out += buffer;
}

void AppendNcSize(std::string& out) {
    const std::optional<std::uint64_t> size = FileSize(NormalizeSeparators(g_ncPath));
    char buffer[64];
    if (!size) {
        // A file that cannot be examined has no size to show: a dash keeps the column.
        std::snprintf(buffer, sizeof buffer, "%9s", "-");
    } else if (*size >= (std::uint64_t{1} << 32)) {
        // From 4 GiB on the size no longer fits a 32-bit unsigned. It has at least ten digits by
        // then, so it needs no padding to nine.
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(*size));
    } else {
        std::snprintf(buffer, sizeof buffer, "%9u", static_cast<unsigned>(*size));
    }
    out += buffer;
}

// The tool rows of $EP_INFO (without lengths) and $EP_SUMMERY (with them).
void AppendToolRows(std::string& out, bool lengths) {
    const PreScanResult& r = g_preScan;
    // Slots count from 1, and toolSlot is the last one in use. The clamp keeps the loop within
    // PRESCAN_SLOTS whatever the pre-scan left there.
    int count = std::clamp(r.toolSlot, 0, PRESCAN_SLOTS);
    // A single slot without a positive tool number means that no tool was recorded, so the table
    // stays empty.
    if (count == 1 && r.slotTool[1] <= 0) count = 0;
    for (int i = 1; i <= count; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const int tool = r.slotTool[s];
        char head[64];
        // Both forms are equally wide, so the bars line up: "  1 | T05  |" above "  2 | T120 |".
        if (tool < 100) {
            std::snprintf(head, sizeof head, "%3d | T%02d  |", i, tool);
        } else {
            std::snprintf(head, sizeof head, "%3d | T%3d |", i, tool);
        }
        out += head;
        if (lengths) {
            char l[64];
            std::snprintf(l, sizeof l, " %8ld | %8ld |", Rounded(r.slotCutLength[s]), Rounded(r.slotLength[s]));
            out += l;
        }
        WriteHms(out, Rounded(r.slotTime[s]));
        out += "\n";
    }
}

// The end of the text counts as a line end. A "\r" does so only in front of "\n"; alone it is an
// ordinary character.
bool IsLineEnd(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == '\n' || (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n');
}

// The per-axis range keywords: 2E, 2, E and plain for the maxima, then for the minima.
bool AppendRangeKeyword(std::string& out, std::string_view text, std::size_t pos, std::size_t& used) {
    const PreScanResult& r = g_preScan;
    static constexpr const char* kAxes = "XYZ";
    for (int minimum = 0; minimum < 2; ++minimum) {
        const double* all = minimum ? r.rangeMin : r.rangeMax;
        const double* cut = minimum ? r.cutRangeMin : r.cutRangeMax;
        // The match is on the start of the text, so the longer forms must be tried first: were
        // "$MAXX" tested before "$MAXX2E", it would match there and leave "2E" behind as text.
        for (int form = 0; form < 4; ++form) {
            for (int a = 0; a < 3; ++a) {
                std::string word = std::string(minimum ? "$MIN" : "$MAX") + kAxes[a];
                if (form == 0) word += "2E";
                if (form == 1) word += "2";
                if (form == 2) word += "E";
                if (!StartsWithNoCase(text, pos, word)) continue;
                const bool feedMoves = form <= 1;
                const bool external = form == 0 || form == 2;
                // A "2" takes the range of the cutting moves, and an "E" subtracts the offset in
                // g_workOffsets[0]. For "$MAXZ2E" with a cut maximum of 50 and an offset of 10,
                // the result is "   40.000".
                double v = feedMoves ? cut[a] : all[a];
                if (external) v -= g_workOffsets[0][a];
                AppendFixed(out, v);
                used = word.size();
                return true;
            }
        }
        if (!minimum && StartsWithNoCase(text, pos, "$MAXS")) {
            Append(out, "%8ld", Truncated(r.maxSpindleSpeed));
            used = 5;
            return true;
        }
    }
    return false;
}

// The keyword at pos (text[pos] is "$"): appends its value and answers the characters it takes,
// or 0 when no keyword matches.
std::size_t AppendKeyword(std::string& out, std::string_view text, std::size_t pos, std::span<bool> gCodes) {
    const PreScanResult& r = g_preScan;
    // Only the start of the text is compared, so where one keyword begins another the longer has
    // to come first: "$LENR" before "$LEN", "$TIMER" before "$TIME" before "$TIM", "$MAXF2" before
    // "$MAXF". Keep to this when adding a keyword.
    auto is = [&](std::string_view word) { return StartsWithNoCase(text, pos, word); };
    auto number = [&](std::string_view word, long value) {
        Append(out, "%7ld", value);
        return word.size();
    };
    auto hms = [&](std::string_view word, long seconds) {
        WriteHms(out, seconds);
        return word.size();
    };
    if (is("$DCODE")) {
        WriteUsedCodes(out, 1, 999, r.dUsed);
        return 6;
    }
    if (is("$HCODE")) {
        WriteUsedCodes(out, 1, 999, r.hUsed);
        return 6;
    }
    if (is("$TCODE")) {
        const int last = static_cast<int>(g_toolUsed.size()) - 1;
        // WriteUsedCodes needs contiguous bools, which std::vector<bool> does not offer, so the
        // flags are copied into a plain array. The extra element keeps it from having length zero;
        // with no tools, last is -1 and "None" is written.
        std::unique_ptr<bool[]> used(new bool[g_toolUsed.size() + 1]());
        for (std::size_t i = 0; i < g_toolUsed.size(); ++i) used[i] = g_toolUsed[i] != 0;
        WriteUsedCodes(out, 1, last, std::span<const bool>(used.get(), g_toolUsed.size()));
        return 6;
    }
    // Taking G54 to G59 out of the flags keeps a later "$GCODE" of the same report from listing
    // them again, so the order of the two in the template matters. In other dialects "$GCODE"
    // matches instead and the "W" stays as text. gCodes must reach at least index 59.
    if (g_dialectCode == DIALECT_FANUC && is("$GCODEW")) {
        WriteUsedCodes(out, 54, 59, gCodes);
        for (int g = 54; g <= 59; ++g) gCodes[static_cast<std::size_t>(g)] = false;
        return 7;
    }
    if (is("$GCODE")) {
        WriteUsedCodes(out, 0, 199, gCodes);
        return 6;
    }
    if (is("$MCODE")) {
        WriteUsedCodes(out, 0, 199, r.mUsed);
        return 6;
    }
    const std::pair<const char*, const std::string*> paths[] = {
        {"$NC", &g_ncPath}, {"$TTL", &g_defFiles.ttlPath}, {"$CTL", &g_defFiles.ctlPath}, {"$MTL", &g_defFiles.mtlPath}};
    for (const auto& [word, path] : paths) {
        if (!is(word)) continue;
        out += *path;
        return std::string_view(word).size();
    }
    if (is("$LENR")) return number("$LENR", Rounded(r.rapidLength));
    if (is("$LENF")) return number("$LENF", Rounded(r.cutLength));
    if (is("$LEN1")) return number("$LEN1", Rounded(r.g00Length));
    if (is("$LEN2")) return number("$LEN2", Rounded(r.feedLength));
    // The rounded parts are added, not the raw values, so the total agrees with "$LEN1" and
    // "$LEN2" as printed: 10.4 and 20.4 give 10 + 20 = 30, although 30.8 would round to 31.
    // "$TIME" and "$TIM" do likewise.
    if (is("$LEN")) return number("$LEN", Rounded(r.g00Length) + Rounded(r.feedLength));
    if (is("$EP_INFO")) {
        AppendToolRows(out, false);
        return 8;
    }
    if (is("$EP_SUMMERY")) {
        AppendToolRows(out, true);
        return 11;
    }
    if (is("$TIMER")) return number("$TIMER", Rounded(r.rapidTime));
    if (is("$TIMEF")) return number("$TIMEF", Rounded(r.cutTime));
    if (is("$TIME1")) return number("$TIME1", Rounded(r.g00Time));
    if (is("$TIME2")) return number("$TIME2", Rounded(r.feedTime));
    if (is("$TIME")) return number("$TIME", Rounded(r.g00Time) + Rounded(r.feedTime));
    if (is("$TIMR")) return hms("$TIMR", Rounded(r.rapidTime));
    if (is("$TIMF")) return hms("$TIMF", Rounded(r.cutTime));
    if (is("$TIM1")) return hms("$TIM1", Rounded(r.g00Time));
    if (is("$TIM2")) return hms("$TIM2", Rounded(r.feedTime));
    if (is("$TIM")) return hms("$TIM", Rounded(r.g00Time) + Rounded(r.feedTime));
    std::size_t used = 0;
    if (AppendRangeKeyword(out, text, pos, used)) return used;
    if (is("$MAXF2")) return number("$MAXF2", Truncated(r.maxCutFeed));
    if (is("$MAXF")) return number("$MAXF", Truncated(r.maxFeed));
    if (is("$MINF")) return number("$MINF", Truncated(r.minFeed));
    if (is("$RAPIDFEEDRATE")) {
        // This one value prints as "NO" in place of a number. The comparison is exact, so
        // g_rapidFeedrate must hold precisely this constant.
        if (g_rapidFeedrate == 999999999.0) {
            out += "NO";
        } else {
            Append(out, "%7ld", Truncated(g_rapidFeedrate));
        }
        return 14;
    }
    for (int a = 0; a < 3; ++a) {
        const std::string word = std::string("$RAPIDF") + "XYZ"[a];
        if (is(word)) return number(word, Truncated(g_machine.rapidRate[static_cast<std::size_t>(a)]));
    }
    if (is("$SIZE")) {
        AppendNcSize(out);
        return 5;
    }
    if (is("$LINES")) {
        Append(out, "%8ld", r.lineCount);
        return 6;
    }
    if (is("$EXOFS")) {
        AppendPoint(out, g_workOffsets[0]);
        return 6;
    }
    if (is("$G5")) {
        // "$G5", the digit and the character after it; nothing when the digit is not 4 to 9.
        const char d = pos + 3 < text.size() ? text[pos + 3] : '\0';
        // G54 to G59 use entries 1 to 6: for "$G54" the digit 4 gives 4 - 3 = 1. Entry 0 is the
        // one "$EXOFS" prints.
        if (d >= '4' && d <= '9') AppendPoint(out, g_workOffsets[d - '0' - 3]);
        // The count includes the character after the digit and may reach past the end of the line;
        // ExpandTemplateLine allows for that.
        return 5;
    }
    if (is("$WK")) {
        const char d1 = pos + 3 < text.size() ? text[pos + 3] : '\0';
        const char d2 = pos + 4 < text.size() ? text[pos + 4] : '\0';
        // Two digits form the index, so "$WK07" prints entry 7 and the table must hold entries 0
        // to 99. Without two digits nothing is written, yet five characters are still taken.
        if (std::isdigit(static_cast<unsigned char>(d1)) && std::isdigit(static_cast<unsigned char>(d2)))
            AppendPoint(out, g_workOffsets[(d1 - '0') * 10 + (d2 - '0')]);
        return 5;
    }
    if (is("$VOLUME")) {
        // g_removedVolume is computed only when a template asks for it, and must be brought up to
        // date before it is printed.
        ComputeRemovedVolume();
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.3f", g_removedVolume);
        out += buffer;
        return 7;
    }
    return 0;
}

// One template line of at most kTemplateLineMax characters (the rest of a longer line is the
// next read); false at the end of the file.
bool ReadTemplateLine(std::FILE* f, std::string& line) {
    line.clear();
    int c = 0;
    // c is an int so that EOF stays distinct from every byte value.
    while (line.size() < kTemplateLineMax && (c = std::fgetc(f)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    // Only a read that got nothing is the end of the file; a last line without a line end still
    // counts as a line.
    if (line.empty()) return false;
    // The test is made for each line, so a template in CP932 is converted while one in UTF-8
    // passes unchanged.
    if (!IsValidUtf8(line)) line = Cp932ToUtf8Lossy(line);
    return true;
}

std::FILE* OpenTemplate() {
    // The bare name, relative to the current folder, comes before the program's folder.
    // g_programDir is joined without a separator, so it has to end in one. The caller closes the
    // stream it gets; null means that neither place had a usable template.
    for (const std::string& path : {std::string(kVerifyTemplateName), g_programDir + kVerifyTemplateName}) {
        const std::optional<std::string> found = ResolveCaseInsensitive(NormalizeSeparators(path));
        if (!found) continue;
        // A template that is there but cannot be one (a pipe, a device, a huge file) is named and
        // passed over like a missing one.
        ReadRefusal why = ReadRefusal::none;
        if (std::FILE* f = OpenRegularFile(*found, &why, kMaxTemplateFileBytes); f != nullptr) return f;
        if (IsNotAFileOfItsKind(why)) ReportRefusedFile(*found, why);
    }
    return nullptr;
}

// The report's stream: a NEW report goes through a temporary file that replaces the old report
// only when it was written whole; APPEND adds to the file in place.
class ReportOutput {
public:
    // The append setting is looked at here only; afterwards a non-null append_ tells Write and
    // Close which of the two ways is in use.
    bool Open(const std::string& path) {
        const std::string folder = NormalizeSeparators(g_settings.verifyFolder);
        if (g_settings.verifyAppend) {
            append_ = OpenOutputFile(true, path, g_settings.verifyFolder, false);
            return append_ != nullptr;
        }
        if (safe_.Open(path)) return true;
        // After a failed first attempt the report folder is created, if one is set and it does not
        // exist yet, and the file is tried once more.
        return !folder.empty() && !IsDirectory(folder) && MakeDirectory(folder) && safe_.Open(path);
    }
    void Write(const std::string& text) {
        if (append_ != nullptr) {
            if (std::fwrite(text.data(), 1, text.size(), append_) != text.size()) failed_ = true;
        } else {
            safe_.Write(text);
        }
    }
    bool Close() {
        if (append_ != nullptr) {
            // The stream's error state must be read before fclose, after which the stream may no
            // longer be touched. fclose stands first in the return so that it runs even after a
            // failed write; it can also fail itself when it flushes the last data.
            const bool ok = !failed_ && std::ferror(append_) == 0;
            return std::fclose(append_) == 0 && ok;
        }
        return safe_.Commit() == WriteStatus::ok;
    }

private:
    SafeFileWriter safe_;
    std::FILE* append_ = nullptr;
    // Remembers a short write in append mode until Close, since Write returns nothing.
    bool failed_ = false;
};

}  // namespace

// The flag's index is the code itself: flags 1, 5 and 120 give "01,05,120". The range is also cut
// to the size of flags, so last may lie beyond it, and a negative first starts at 0.
void WriteUsedCodes(std::string& out, int first, int last, std::span<const bool> flags) {
    bool any = false;
    for (int n = std::max(first, 0); n <= last && static_cast<std::size_t>(n) < flags.size(); ++n) {
        if (!flags[static_cast<std::size_t>(n)]) continue;
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, any ? ",%02d" : "%02d", n);
        out += buffer;
        any = true;
    }
    if (!any) out += "None";
}

// 3725 seconds give " 01:02:05" and 360000 give " 100:00:00". The leading space is part of the
// result.
void WriteHms(std::string& out, long seconds) {
    const long h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, h > 99 ? " %ld:%02ld:%02ld" : " %02ld:%02ld:%02ld", h, m, s);
    out += buffer;
}

// Text between keywords is copied unchanged. Flags cleared in gCodes stay cleared for the caller,
// who passes the same span for the next line.
std::string ExpandTemplateLine(std::string_view line, std::span<bool> gCodes) {
    std::string out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t dollar = line.find('$', pos);
        if (dollar == std::string_view::npos) {
            out.append(line.substr(pos));
            return out;
        }
        out.append(line.substr(pos, dollar - pos));
        // A result of 0 means that nothing was appended. The "$" and the character after it are
        // then dropped, so "$QX" leaves "X" and "$$NC" leaves "NC" as plain text.
        const std::size_t used = AppendKeyword(out, line, dollar, gCodes);
        if (used == 0) {
            // An unknown "$" goes with the character after it, but never with the line end.
            pos = IsLineEnd(line, dollar + 1) ? dollar + 1 : dollar + 2;
            continue;
        }
        pos = dollar + used;
        if (pos >= line.size()) {
            // The keyword took the rest of the line (its line end too, or there was none).
            out += "\n";
            return out;
        }
    }
    return out;
}

std::string FixedReportText() {
    const PreScanResult& r = g_preScan;
    std::string out;
    char buffer[256];
    out += "<<< \"" + g_ncPath + "\"" + Tr(" Cutting Information >>>", " の加工情報出力 >>>") + "\n";
    out += std::string("※:\"") + kVerifyTemplateName + "\"" +
           Tr(" is not found.", "が見つかりません。一部適当に出力しておきます。") + "\n";
    // Tr picks the format string by language, so both versions must take the same arguments in the
    // same order.
    std::snprintf(buffer, sizeof buffer, Tr("Length of Rapid Path:%7ld\n", "早送り長さ:%7ld\n"), Rounded(r.g00Length));
    out += buffer;
    std::snprintf(buffer, sizeof buffer, Tr("Length of Feed Path:%7ld\n", "切削送り長さ:%7ld\n"), Rounded(r.feedLength));
    out += buffer;
    std::snprintf(buffer, sizeof buffer, Tr("Time:%7ld\n", "全加工時間:%7ld\n"), Rounded(r.g00Time) + Rounded(r.feedTime));
    out += buffer;
    const int* axes = g_axisOrientation.axes;
    // Each printed axis may take its range from another one: with axes 0, 2, 1 the Y column shows
    // index 2. An entry outside 0 to 2 falls back to the axis itself, which keeps the array access
    // in bounds.
    auto axis = [axes](int i) { return (axes[i] >= 0 && axes[i] < 3) ? axes[i] : i; };
    std::snprintf(buffer, sizeof buffer, Tr("Maximum X:%9.3f ,Y:%9.3f ,Z:%9.3f\n", "最大 X:%9.3f ,Y:%9.3f ,Z:%9.3f\n"),
                  r.rangeMax[axis(0)], r.rangeMax[axis(1)], r.rangeMax[axis(2)]);
    out += buffer;
    std::snprintf(buffer, sizeof buffer, Tr("Minimum X:%9.3f ,Y:%9.3f ,Z:%9.3f\n", "最小 X:%9.3f ,Y:%9.3f ,Z:%9.3f\n"),
                  r.rangeMin[axis(0)], r.rangeMin[axis(1)], r.rangeMin[axis(2)]);
    out += buffer;
    return out;
}

// The suffix is stored without its dot. In naming mode 2 the report lies beside the NC file and
// verifyFolder is not used.
std::string MakeVerifyReportPath() {
    const std::string suffix = g_settings.verifySuffix;
    if (g_settings.verifyNaming != 2) return JoinPath(g_settings.verifyFolder, "verify.") + suffix;
    const std::string& nc = g_ncPath;
    // Searching for the dot and the separators together tells an extension from a dot in a folder
    // name. With the suffix "txt", "C:\nc\part.nc" becomes "C:\nc\part_verify.txt", while in
    // "C:\nc.d\part" the last hit is the backslash and "_verify.txt" is simply added.
    const auto cut = nc.find_last_of("./\\");
    if (cut != std::string::npos && nc[cut] == '.') return nc.substr(0, cut) + "_verify." + suffix;
    return nc + "_verify." + suffix;
}

// The output is opened before the template is looked for, so a report that cannot be written ends
// here with 0. The pre-scan must have run already.
int WriteVerifyReport(WindowId window, int noOpen) {
    const std::string path = MakeVerifyReportPath();
    ReportOutput report;
    if (!report.Open(path)) {
        ReportOutputFailure(window, path, false);
        return 0;
    }
    if (std::FILE* tpl = OpenTemplate(); tpl != nullptr) {
        // A copy, because "$GCODEW" clears flags and g_preScan must keep its own. It lives across
        // all lines so that the clearing reaches later ones.
        std::array<bool, 200> gCodes = g_preScan.gUsed;
        std::string line;
        while (ReadTemplateLine(tpl, line)) report.Write(ExpandTemplateLine(line, gCodes));
        std::fclose(tpl);
    } else {
        report.Write(FixedReportText());
    }
    // In the mode that replaces the old report, the new one takes its place only here, so this
    // result has to be checked before the file is opened for the user.
    if (!report.Close()) {
        ReportOutputFailure(window, path, true);
        return 0;
    }
    if (!noOpen) services::ShellOpen(path);
    return 1;
}

void WriteVerifyReportCommand(WindowId window, LParam lParam) {
    SetCursor(IDC_WAIT);
    // Has to be set before PreScanProgram runs, and goes back to 0 on each way out of this
    // function.
    g_reportPrescan = PRESCAN_DATA;
    PreScanProgram();
    if (g_preScanStopped) {
        // A signal ended the pre-scan: its values cover part of the program, so no report is
        // written and an earlier one stays as it was.
        g_reportPrescan = 0;
        if (g_commandLineRun >= 4 || (g_commandLineRun == 0 && g_verifyRequest >= 5)) LogSignalStop(g_ncPath);
        SetCursor(IDC_ARROW);
        return;
    }
    if (g_ncError > 0) {
        g_reportPrescan = 0;
        // NC errors use alarm codes from 101 up: g_ncError 7 becomes 107. Under the command line
        // or request values tested below, the alarm is written between OpenLog and CloseLog, and
        // an unattended job also ends with exit status -1.
        const int code = 100 + g_ncError;
        if (g_commandLineRun >= 4 || (g_commandLineRun == 0 && g_verifyRequest >= 5)) {
            OpenLog();
            WriteLog(g_ncPath);
            ShowAlarm(window, 1, g_ncPath, code);
            WriteLogText("\n");
            CloseLog();
            if (g_unattendedJob) g_exitStatus = -1;
        } else {
            ShowAlarm(window, 0, g_ncPath, code);
        }
        SetCursor(IDC_ARROW);
        return;
    }
    // The control point and the work offset go back to their start values before the report is
    // written, and they stay there afterwards.
    for (int a = 0; a < 3; ++a) {
        g_runSession.core.controlPoint[a] = g_startPoint[a];
        g_workOffset[a] = g_workOffsetAtStart[a];
    }
    // A nonzero lParam means that the finished report is not opened.
    WriteVerifyReport(window, lParam != 0 ? 1 : 0);
    g_reportPrescan = 0;
    SetCursor(IDC_ARROW);
}

}  // namespace kx
