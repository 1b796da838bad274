/*
 * Judges the interferences of the current sub-step, decides whether the run goes on, and logs them
 * in one of two forms. EvaluateInterference gathers kinds in g_interferenceKinds, and
 * WriteInterferenceEntry prints and clears them. The second form, chosen by OpenInterference2Log,
 * writes a line per call directly from the current state. Both forms share g_interferenceLog, with
 * g_interference2Active telling which one is in use, and CloseInterferenceLogFile returns this
 * state to its start values. The run reaches these functions through the hooks set by
 * InstallInterferenceLog.
 */
#include "app/interference_log.h"

#include <string>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/output_files.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "cutting/cut_results.h"
#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "model/command_line_request.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "nc/line_source.h"
#include "nc/nc_move.h"
#include "platform/files.h"

namespace kx {

using namespace platform;

// Flags add up over sub-steps until an entry is written or the log is closed.
InterferenceKinds g_interferenceKinds;
std::FILE* g_interferenceLog = nullptr;
int g_interference2Active = 0;
// Line number of the block last printed in the second log, kept so that sub-steps of one block
// share a heading.
int g_lastInterference2Line = 0;

namespace {

// The log of this run could not be created or written: said once, at the first failure.
bool g_logFailureShown = false;

// The conditions of the current sub-step.
struct StepKinds {
    bool rapid, tooFast, taper, attachment, arbor, overLength, overChip, spindleStop;
};

// Reads the live move and hit data, so it must be called while these still describe the sub-step
// in question. A rapid move is never also too fast, and a feed equal to g_rapidFeedrate already
// counts as too fast. A stopped spindle counts only if something was cut.
StepKinds KindsNow() {
    const bool rapid = g_move.motion == MOVE_RAPID;
    return StepKinds{rapid,
                     !rapid && g_move.feed >= g_rapidFeedrate,
                     g_runSession.core.hits.taper != 0,
                     g_runSession.core.hits.beyondHolder != 0,
                     g_runSession.core.hits.arbor != 0,
                     g_runSession.core.hits.length != 0,
                     g_runSession.core.hits.chip != 0,
                     g_move.spindle == 0 && g_cutHappened != 0};
}

// Tests the same settings as EvaluateInterference but sets no flag, so it can be asked without
// affecting the next entry.
bool PauseFormKindMet(const StepKinds& k) {
    return (g_interferenceMode == 2 && (k.rapid || k.tooFast)) ||
           (g_arborCheckMode == ARBOR_CHECK_STOP && (k.arbor || k.taper || k.attachment)) ||
           (g_heightCheckMode == TOOL_CHECK_STOP && k.overLength) ||
           (g_chipCheckMode == TOOL_CHECK_STOP && k.overChip) || (g_spindleCheckMode == 2 && k.spindleStop);
}

void ReportLogFailure(const char* name, bool created) {
    if (g_logFailureShown) return;
    // Set before reporting, so later failures stay silent until the log is closed or reset.
    g_logFailureShown = true;
    ReportOutputFailure(g_mainWindow, JoinPaths(CurrentFolder(), name), created);
}

// The block as the entry shows it: "line:text" in the main program, "name:line:text" inside a
// subprogram. The text keeps its own line end.
void WriteBlock(std::FILE* f) {
    const int level = g_subStack.level;
    if (level > 0 && level <= SUB_LEVEL_MAX) {
        const SubprogramLevel& sub = g_subStack.levels[static_cast<std::size_t>(level)];
        std::fprintf(f, "%s:%d:%s", sub.name.c_str(), sub.lineCounter, g_ncLine.c_str());
    } else {
        std::fprintf(f, "%d:%s", g_lineNo, g_ncLine.c_str());
    }
}

}  // namespace

// Covers the alarm values of the settings, whereas PauseFormKindMet covers their pause values.
// Each kind is judged by its own setting, so one sub-step can meet both forms through different
// kinds.
int IsInterferenceAlarm() {
    const StepKinds k = KindsNow();
    if (g_interferenceMode == 1 && (k.rapid || k.tooFast)) return 1;
    if (g_arborCheckMode == ARBOR_CHECK_YES && (k.taper || k.attachment || k.arbor)) return 1;
    if (g_heightCheckMode == TOOL_CHECK_ALARM && k.overLength) return 1;
    if (g_chipCheckMode == TOOL_CHECK_ALARM && k.overChip) return 1;
    if (g_spindleCheckMode == 1 && k.spindleStop) return 1;
    return 0;
}

// Goes on only if at least one pause-form kind was met and no alarm-form kind was. With the arbor
// check on stop and the chip check on alarm, a sub-step that hits both notes the arbor but still
// ends the run.
int EvaluateInterference() {
    if (g_checkPauses == 0) return INTERFERENCE_END_RUN;
    const StepKinds k = KindsNow();
    InterferenceKinds& f = g_interferenceKinds;
    // Kept apart from the flags, because those may still be set from an earlier sub-step and would
    // not tell whether this one met a kind.
    bool noted = false;
    auto note = [&noted](std::uint8_t& flag) {
        flag = 1;
        noted = true;
    };
    if (g_arborCheckMode == ARBOR_CHECK_STOP) {
        // One holder kind per sub-step: the taper before the attachment before the arbor.
        if (k.taper) {
            note(f.taper);
        } else if (k.attachment) {
            note(f.attachment);
        } else if (k.arbor) {
            note(f.arbor);
        }
    }
    if (g_heightCheckMode == TOOL_CHECK_STOP && k.overLength) note(f.overLength);
    if (g_chipCheckMode == TOOL_CHECK_STOP && k.overChip) note(f.overChip);
    if (g_spindleCheckMode == 2 && k.spindleStop) note(f.spindleStop);
    if (g_interferenceMode == 2) {
        if (k.rapid) {
            note(f.rapid);
        } else if (k.tooFast) {
            note(f.tooFast);
        }
    }
    // Only 0 is raised to 1 here; the state 2 that WriteInterferenceEntry leaves is not lowered.
    if (noted && g_interferenceState == 0) g_interferenceState = 1;
    // An alarm-form kind ends the run even beside a pause-form one; an interference that no pause
    // setting covers (an overload) ends it too.
    return noted && IsInterferenceAlarm() == 0 ? INTERFERENCE_GO_ON : INTERFERENCE_END_RUN;
}

// While the second log is in use only the file output is skipped; the step state, the flags, the
// tool window and the sound are handled either way.
void WriteInterferenceEntry() {
    if (g_interference2Active != 1) {
        // The file is created at the first entry, so a run without one leaves no new log. After a
        // reported failure the open is not tried again.
        if (g_interferenceLog == nullptr && !g_logFailureShown) {
            g_interferenceLog = std::fopen(kInterferenceLogName, "wb");
            if (g_interferenceLog == nullptr) {
                ReportLogFailure(kInterferenceLogName, false);
            } else {
                std::fputs("<<< INTERFERENCE INFORMATION >>>\n--------------", g_interferenceLog);
            }
        }
        if (std::FILE* log = g_interferenceLog; log != nullptr) {
            const InterferenceKinds& f = g_interferenceKinds;
            // The order of this table is the order in the log: arbor and chip flags together print
            // "ARBOR + OVER CHIP", whichever came first.
            const std::pair<std::uint8_t, const char*> names[] = {
                {f.rapid, "RAPID(G00)"}, {f.arbor, "ARBOR"},         {f.overLength, "OVER LENGTH"},
                {f.overChip, "OVER CHIP"}, {f.taper, "TAPER"},       {f.tooFast, "TOO FAST"},
                {f.spindleStop, "SPINDLE STOP"}, {f.attachment, "ATTATCHMENT"}};
            // The heading ends without a line break, so each entry begins with its own.
            std::fputs("\n", log);
            bool first = true;
            for (const auto& [set, name] : names) {
                if (!set) continue;
                if (!first) std::fputs(" + ", log);
                std::fputs(name, log);
                first = false;
            }
            std::fputs("\n", log);
            WriteBlock(log);
        }
    }
    g_runSession.core.stepState = STEP_RAPID;
    // Cleared even if nothing could be logged, so the next entry lists only kinds met after this
    // one.
    g_interferenceKinds = InterferenceKinds{};
    if (g_toolDialog != NO_WINDOW && IsWindowVisible(g_toolDialog)) {
        if (!g_noDisplay) InvalidateRect(g_toolDialog, nullptr, false);
        g_runSession.toolDialogPaint = 1;
    }
    if (g_soundsOn) run::PlayToEnd("SystemHand");
    g_interferenceState = 2;
}

int OpenInterference2Log() {
    // A log that is already open settles the form; 1 is answered only if it is the second one.
    if (g_interferenceLog != nullptr) return g_interference2Active == 1 ? 1 : 0;
    if (!PauseFormKindMet(KindsNow())) return 0;
    // An existing file of this name in the current folder is the switch for the second form;
    // opening it with "wb" then discards its old content.
    if (!FileExists(kInterference2LogName)) {
        g_interference2Active = 0;
        return 0;
    }
    // Set before the open, so if that fails WriteInterferenceEntry does not fall back to the first
    // log.
    g_interference2Active = 1;
    if (g_logFailureShown) return 0;
    g_interferenceLog = std::fopen(kInterference2LogName, "wb");
    if (g_interferenceLog == nullptr) {
        ReportLogFailure(kInterference2LogName, false);
        return 0;
    }
    std::fputs("<<< INTERFERENCE2 INFORMATION >>>\n--------------", g_interferenceLog);
    g_lastInterference2Line = 0;
    return 1;
}

// Prints the block when its line number differs from the last one, then one line for the sub-step.
// Chip and arbor at step 3 of 10 give a line starting "CHIP+ARBOR:3/10:X".
void WriteInterference2Entry(int step, int count, const double point[3]) {
    std::FILE* log = g_interferenceLog;
    if (g_interference2Active != 1 || log == nullptr) return;
    const int level = g_subStack.level;
    if (level > 0 && level <= SUB_LEVEL_MAX) {
        const SubprogramLevel& sub = g_subStack.levels[static_cast<std::size_t>(level)];
        if (sub.lineCounter != g_lastInterference2Line) {
            std::fprintf(log, "\n%s:%d:%s", sub.name.c_str(), sub.lineCounter, g_ncLine.c_str());
            g_lastInterference2Line = sub.lineCounter;
        }
    } else if (g_lineNo != g_lastInterference2Line) {
        std::fprintf(log, "\n%d:%s", g_lineNo, g_ncLine.c_str());
        g_lastInterference2Line = g_lineNo;
    }
    const StepKinds k = KindsNow();
    // Five slots are enough: one for the motion, one each for length, chip and spindle, and one
    // for the holder, where the taper goes before the arbor.
    const char* words[5] = {};
    int n = 0;
    if (g_interferenceMode == 2 && k.rapid) {
        words[n++] = "RAPID(G00)";
    } else if (g_interferenceMode == 2 && k.tooFast) {
        words[n++] = "TOO FAST";
    }
    if (g_heightCheckMode == TOOL_CHECK_STOP && k.overLength) words[n++] = "LENGTH";
    if (g_chipCheckMode == TOOL_CHECK_STOP && k.overChip) words[n++] = "CHIP";
    if (g_arborCheckMode == ARBOR_CHECK_STOP && k.taper) {
        words[n++] = "TAPER";
    } else if (g_arborCheckMode == ARBOR_CHECK_STOP && k.arbor) {
        words[n++] = "ARBOR";
    }
    if (g_spindleCheckMode == 2 && k.spindleStop) words[n++] = "SPINDLE";
    for (int i = 0; i < n; ++i) {
        if (i > 0) std::fputs("+", log);
        std::fputs(words[i], log);
    }
    std::fputs(":", log);
    std::fprintf(log, "%d/%d:X%fY%fZ%f\n", step, count, point[0], point[1], point[2]);
}

// Also clears the flags when no log is open, so the next run starts afresh.
void CloseInterferenceLogFile() {
    g_interferenceKinds = InterferenceKinds{};
    if (g_interferenceLog != nullptr) {
        // The name must be picked before g_interference2Active is cleared below.
        const char* name = g_interference2Active == 1 ? kInterference2LogName : kInterferenceLogName;
        // The error state has to be read before fclose, after which the stream may no longer be
        // used. fclose is checked too, because it writes out the remaining buffer and can fail in
        // doing so.
        const bool written = std::ferror(g_interferenceLog) == 0;
        const bool closed = std::fclose(g_interferenceLog) == 0;
        g_interferenceLog = nullptr;
        if (!written || !closed) {
            ReportLogFailure(name, true);
        } else if (!g_noDisplay && !g_batchNoOpenLogs) {
            // The log is shown only if it was written whole and neither g_noDisplay nor
            // g_batchNoOpenLogs is set.
            services::ShellOpen(name);
        }
    }
    g_interference2Active = 0;
    g_lastInterference2Line = 0;
    g_logFailureShown = false;
}

void InstallInterferenceLog() {
    g_serviceHooks.resetInterferenceLogState = CloseInterferenceLogFile;
    g_runObserver.evaluateInterference = EvaluateInterference;
    g_runObserver.writeInterferenceEntry = WriteInterferenceEntry;
    g_runObserver.openInterference2Log = OpenInterference2Log;
    g_runObserver.writeInterference2Entry = WriteInterference2Entry;
}

// Closes the file without reporting a failure or showing the log, unlike CloseInterferenceLogFile.
void ResetInterferenceLog() {
    if (g_interferenceLog != nullptr) std::fclose(g_interferenceLog);
    g_interferenceLog = nullptr;
    g_interferenceKinds = InterferenceKinds{};
    g_interference2Active = 0;
    g_lastInterference2Line = 0;
    g_logFailureShown = false;
}

}  // namespace kx
