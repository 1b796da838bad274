#include "ui/batch.h"

#include <cstdio>
#include <string>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/model_state.h"
#include "app/nc_selection.h"
#include "app/output_files.h"
#include "run/run_end.h"
#include "app/signal_stops.h"
#include "app/startup.h"
#include "run/sync_run.h"
#include "app/work_load.h"
#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/command_line_request.h"
#include "model/common.h"
#include "model/dmf_file.h"
#include "model/nc_services.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/work_grid.h"
#include "nc/nc_errors.h"
#include "platform/files.h"
#include "platform/stop_request.h"
#include "ui/command_line.h"

namespace kx {

using namespace platform;

namespace {

void Send(WindowId window, unsigned id, LParam lParam = 0) {
    SendMessage(window, WM_COMMAND, id, lParam);
}

// The end of an unattended job: the window's destruction handling ends the message loop.
void EndProgram(WindowId window) {
    g_unattendedJob = 0;
    DestroyWindow(window);
}

// The command line's work is done and the program would wait for its user. Without a script or a
// screen nobody can come, so it closes the window as a user would.
void StayOpen(WindowId window) {
    g_batchNoOpen = 0;
    g_unattendedJob = 0;
    if (g_inputAttached) return;
    std::fprintf(stderr, "kirvex: no script is attached: the program ends after the command line's work\n");
    PostMessage(window, WM_CLOSE, 0, 0);
}

// An unattended job that cannot do its work: a script must be able to tell.
void FailUnattended() {
    g_exitStatus = -1;
}

constexpr const char* kRunNotStartedEn = "The run did not start.";
constexpr const char* kRunNotStartedJa = "加工を開始できませんでした";

// "<stamp>：<path> - <text>" as its own line of kirvex.log.
void LogInputProblem(const std::string& path, const std::string& reason) {
    OpenLog();
    WriteLog(path);
    WriteLogText(" - " + reason + "\n");
    CloseLog();
}

void LogInputProblem(const std::string& path, const char* english, const char* japanese) {
    LogInputProblem(path, std::string(Tr(english, japanese)));
}

// The job to carry out: the first set one in the order offset, merge, move, rotate, paint, pen
// removal, modifier, difference; its command and parameter. Answers false when no job is set.
bool FirstJob(unsigned& command, LParam& parameter, int*& job) {
    struct Job {
        int* value;
        unsigned command;
        bool passValue;
    };
    const Job jobs[] = {
        {&g_jobOffset, IDM_WORK_OFFSET, true},
        {&g_jobMerge, IDM_WORK_MERGE, true},
        {&g_jobMove, IDM_WORK_MOVE, true},
        {&g_jobRotate, IDM_WORK_ROTATE, true},
        {&g_jobPaint, 0, false},
        {&g_jobRemovePen, IDM_PEEL_PEN, true},
        {&g_jobModPlugin, 0, false},
        {&g_jobDiffPaint, IDM_DIFFERENCE_PAINT, false},
    };
    for (const Job& j : jobs) {
        if (*j.value == 0) continue;
        job = j.value;
        parameter = j.passValue ? static_cast<LParam>(*j.value) : 0;
        if (j.value == &g_jobPaint) {
            command = *j.value == 2 ? IDM_PEEL_PAINT : IDM_PAINT_ALL;
        } else if (j.value == &g_jobModPlugin) {
            command = IDM_BATCH_MODIFIER_BASE + static_cast<unsigned>(*j.value);
        } else {
            command = j.command;
        }
        return true;
    }
    return false;
}

// The save shows nothing when it succeeds; in an unattended job each of its failure boxes
// ("Write Error", "Resource Over!", ...) becomes a log line, and the job fails with it.
void SaveRequestedWork(WindowId window) {
    if (g_outputWorkKind <= 0) return;
    const int kind = g_outputWorkKind;
    g_outputWorkKind = 0;
    const int boxes = g_loggedBoxCount;
    const int stops = StopRequestCount();
    g_logBoxSubject = g_outputWorkPath;
    Send(window, IDM_WORK_SAVE, kind);
    g_logBoxSubject.clear();
    if (g_unattendedJob && g_loggedBoxCount != boxes) FailUnattended();
    // A signal that came while the file was written has stopped the save: the old file stays.
    if (StopRequestCount() != stops) {
        const std::string path = g_outputWorkPath;
        LogSignalStop(path);
        FailUnattended();
    }
}

// What the work load works on, for its log lines: the work file, or the box of -D(...).
std::string WorkSubject() {
    const WorkGrid& grid = g_workGrid;
    if (!g_workFilePath.empty() || !g_workBoxGiven) return g_workFilePath;
    char box[256];
    std::snprintf(box, sizeof box, "-D(%g,%g,%g,%g,%g,%g)", grid.workBoxMax[0], grid.workBoxMax[1], grid.workBoxMax[2],
                  grid.workBoxMin[0], grid.workBoxMin[1], grid.workBoxMin[2]);
    return box;
}

// Loads the work file or defines the box; answers how many boxes the load logged.
int LoadWork(WindowId window) {
    const int boxes = g_loggedBoxCount;
    g_logBoxSubject = WorkSubject();
    Send(window, IDM_WORK_LOAD);
    g_logBoxSubject.clear();
    return g_loggedBoxCount - boxes;
}

// Why a file named for the job could not be read: empty when it is a readable regular file.
std::string FileProblem(const std::string& path) {
    return ReadRefusalText(platform::ProbeRegularFile(path));
}

// An unattended job does not run on something other than what it was given: every piece of the
// command line that was not taken, and every definition file named there that could not be read,
// is one log line with the name and the reason. Answers true when there was any.
bool ReportUnusableInputs() {
    bool any = false;
    if (g_reportRefused) {
        for (const RefusedArgument& refused : g_commandLineRefused)
            LogInputProblem(refused.text, RefusedReasonText(refused.reason));
        any = !g_commandLineRefused.empty();
        g_reportRefused = 0;
    }
    if (!g_unattendedRequest) return any;
    struct Named {
        int given;
        int loaded;  // -1: the reader could not read it
        std::string path;
    };
    const std::string settings = g_settingsPath.empty() ? g_iniFileArg : g_settingsPath;
    // The definition files by the names the command line gave: where the readers looked last
    // (the program's folder) is not where the user put the file.
    const NamedDefinitionFiles& given = g_commandLineDefinitionFiles;
    const Named named[] = {
        // Judged where the reader looked last, named as the user gave it.
        {g_iniGiven, FileProblem(settings).empty() ? 1 : -1, g_iniFileArg},
        {!given.ttl.empty(), g_defFiles.ttlLoaded, given.ttl},
        {!given.ctl.empty(), g_defFiles.ctlLoaded, given.ctl},
        {!given.mtl.empty(), g_defFiles.mtlLoaded, given.mtl},
    };
    for (const Named& n : named) {
        if (!n.given || n.loaded != -1) continue;
        std::string reason = FileProblem(&n == &named[0] ? settings : n.path);
        if (reason.empty()) reason = Tr("The file cannot be read.", "ファイルを読み込めません");
        LogInputProblem(n.path, reason);
        any = true;
    }
    return any;
}

// The file an edit job's boxes are about: the model it lays on the work, else the work file.
std::string JobSubject(const int& job) {
    if (&job == &g_jobMerge) return g_mergeModelPath;
    if (&job == &g_jobDiffPaint)
        return g_commandLineBasicModel.empty() ? g_basicModelPath : g_commandLineBasicModel;
    return WorkSubject();
}

void RunJob(WindowId window, unsigned command, LParam parameter, int& job) {
    g_unattendedJob = 1;
    // Named as the command line gave them: the load may make the names absolute.
    const std::string subject = JobSubject(job);
    if (&job == &g_jobDiffPaint && g_basicModelPath.empty()) {
        // Nothing to compare with: the work would be saved unchanged as if it had been painted.
        LogInputProblem(WorkSubject(), "The difference painting needs a Basic Model (-K).",
                        "差分の色塗りには基本モデル（-K）が必要です");
        FailUnattended();
        EndProgram(window);
        return;
    }
    const int loadBoxes = LoadWork(window);
    if ((!g_workFilePath.empty() && g_workFileFound == 0) || (loadBoxes > 0 && !ModelExists())) {
        // The load has written the missing or refused file to the log.
        FailUnattended();
        EndProgram(window);
        return;
    }
    SendMessage(window, WM_PAINT, 0, 0);
    g_workFileGiven = 0;
    // The difference painting tells a batch job from the menu command by its job flag, which it
    // clears itself.
    if (&job != &g_jobDiffPaint) job = 0;
    const int boxes = g_loggedBoxCount;
    g_logBoxSubject = subject;
    Send(window, command, parameter);
    g_logBoxSubject.clear();
    job = 0;
    if (StopRequested()) {
        // A signal stopped the edit part way: what it left is not the edit asked for, and the
        // output file keeps what it held.
        LogSignalStop(WorkSubject());
        FailUnattended();
        EndProgram(window);
        return;
    }
    if (g_loggedBoxCount != boxes) {
        // The edit refused its input (its box is the log line): the workpiece is not saved as if
        // it had been edited.
        g_outputWorkKind = 0;
        FailUnattended();
    }
    SaveRequestedWork(window);
    EndProgram(window);
}

}  // namespace

void SendReportCommand(WindowId window, int runRequest) {
    // A run that a signal stopped is not reported: its line says why.
    if (g_ncError == 0 && !StopRequested())
        Send(window, IDM_VERIFY_REPORT, runRequest >= 5 || g_batchNoOpen ? 1 : 0);
    g_verifyAfterRun = 0;
    g_verifyRequest = 0;
}

namespace {

// A tool whose cut measures against the undo copy (a scribing tool) may come from the tool file
// or, while the program runs, from a plug-in that hands out tools.
bool ToolMayReadUndoCopy() {
    for (const ToolRecord& t : g_toolRecords)
        if (t.used && t.kind == TOOL_KEGAKI) return true;
    if (g_ncComEnabled && (g_ncComPlugin.tool != nullptr || g_ncComPlugin.toolFile != nullptr)) return true;
    for (const ReaderPluginEntries& r : g_readerPluginSet)
        if (r.tool != nullptr) return true;
    return false;
}

// An unattended run that nobody can see or drive ends the program when it has written its
// outputs: the undo copy and the line words are made only when the run or those outputs read
// them. Anything else (a display, a script, a report, a simulator plug-in, share mode) keeps them.
void ChooseUnattendedStorage(int runRequest, int reportRequest) {
    const bool alone = g_noDisplay && !g_inputAttached && runRequest > 4 && reportRequest == 0 &&
                       g_verifyRequest == 0 && g_batchSimPlugin == 0 && !g_shareMode;
    if (!alone) return;
    if (!ToolMayReadUndoCopy()) g_undoCopyRead = 0;
    const int kind = g_outputWorkKind;
    const bool dmfWithLines = kind == 1 && g_dmfSaveLevel == 3;
    const bool pluginSaver = kind >= 7;
    if (!dmfWithLines && !pluginSaver) g_cellLinesRead = 0;
}

}  // namespace

void RunBatch(WindowId window) {
    if (ReportUnusableInputs()) {
        FailUnattended();
        EndProgram(window);
        return;
    }
    // Jobs: at most one, on a loaded work file, saved, then the program ends.
    unsigned jobCommand = 0;
    LParam jobParameter = 0;
    int* job = nullptr;
    if (FirstJob(jobCommand, jobParameter, job)) {
        RunJob(window, jobCommand, jobParameter, *job);
        return;
    }

    // The requests as the command line made them: the selection and the run clear
    // g_commandLineRun on their way.
    const int runRequest = g_commandLineRun;
    const int reportRequest = g_verifyRequest;
    // A missing program of an unattended request has already dropped its run request.
    const bool unattended =
        runRequest > 4 || (runRequest == 0 && reportRequest > 4) || !g_missingNcArgument.empty();
    if (unattended) g_unattendedJob = 1;
    ChooseUnattendedStorage(runRequest, reportRequest);

    // The work file (an empty path with the flag set is the command line's work box).
    int loadBoxes = 0;
    if (g_workFileGiven == 1) {
        loadBoxes = LoadWork(window);
        if (runRequest > 4 && !g_workFilePath.empty() && g_workFileFound == 0) {
            FailUnattended();
            EndProgram(window);
            return;
        }
    }

    // The NC program.
    if (g_ncFileGiven) {
        Send(window, IDM_NC_SELECT);
        if ((runRequest > 4 || reportRequest > 4) && g_ncError > 0) {
            // The selection has written the alarm or the missing program to the log.
            FailUnattended();
            EndProgram(window);
            return;
        }
    } else if (!g_missingNcArgument.empty()) {
        // The command line named a program that does not open; an unattended job must say so.
        // "does not exist" only when it does not: a pipe, a device or an unreadable file is
        // named for what it is.
        const platform::ReadRefusal why = platform::ProbeRegularFile(g_missingNcArgument);
        if (why == platform::ReadRefusal::none || why == platform::ReadRefusal::missing)
            LogInputProblem(g_missingNcArgument, kNcMissingEn, kNcMissingJa);
        else
            LogInputProblem(g_missingNcArgument, ReadRefusalText(why));
        g_missingNcArgument.clear();
        FailUnattended();
        EndProgram(window);
        return;
    }

    // 4.
    g_workFileGiven = 0;
    g_ncFileGiven = 0;

    // The report before the run.
    if (g_verifyRequest > 0 && g_verifyAfterRun == 0) {
        if (g_ncError == 0) {
            Send(window, IDM_VERIFY_REPORT, runRequest >= 5 || g_verifyRequest >= 5 || g_batchNoOpen ? 1 : 0);
        }
        if (runRequest == 0 && (g_verifyRequest == 5 || g_verifyRequest == 6)) {
            g_verifyRequest = 0;
            EndProgram(window);
            return;
        }
        if (StopRequested()) {
            // The report's pre-scan was stopped (its line says so): no run follows.
            g_verifyRequest = 0;
            FailUnattended();
            EndProgram(window);
            return;
        }
        if (runRequest > 4 && g_ncError != 0) {
            FailUnattended();
            EndProgram(window);
            return;
        }
        g_verifyRequest = 0;
    }

    // The run.
    const int run = g_commandLineRun;
    if (run >= 5 && !ModelExists()) {
        // Neither the work file nor the program gave a workpiece: nothing can be machined and
        // nothing saved. A file or box the load refused has its line naming it and the reason.
        if (loadBoxes > 0) {
            // The load's own line says it.
        } else if (!g_workFilePath.empty() && g_workFileFound) {
            LogInputProblem(g_workFilePath, "The Work data could not be read.", "被切削材データを読み込めません");
        } else {
            LogInputProblem(g_workFilePath.empty() ? g_ncPath : g_workFilePath, kWorkMissingEn, kWorkMissingJa);
        }
        FailUnattended();
        EndProgram(window);
        return;
    }
    g_runFailedUnmachined = 0;
    g_automaticRunFailed = 0;
    g_runEndedByPartner = 0;
    switch (run) {
        case 0:
        case 1:
            StayOpen(window);
            return;
        case 2:
            Send(window, IDM_RUN_REAL);
            break;
        case 3:
            if (g_batchFast) {
                g_batchFast = 0;
                Send(window, IDM_FAST_SKIP);
            } else {
                Send(window, IDM_RUN_SKIP);
            }
            break;
        case 4:
        case 5:
        case 6:
            if (g_batchFast) {
                g_batchFast = 0;
                Send(window, IDM_FAST_RESULT);
            } else if (g_batchSimPlugin > 0) {
                const int slot = g_batchSimPlugin;
                g_batchSimPlugin = 0;
                Send(window, IDM_BATCH_SIMULATOR_BASE + static_cast<unsigned>(slot));
            } else {
                Send(window, IDM_RUN_RESULT);
            }
            break;
        default:
            Send(window, IDM_RUN_OPTIMISE);
            break;
    }

    // Every unattended run opens its log line when it starts; without one no run took place (a
    // run that refused to start, or a run kind this program cannot carry out).
    if (run >= 5 && !LogLineOpen()) {
        LogInputProblem(g_ncPath, kRunNotStartedEn, kRunNotStartedJa);
        FailUnattended();
        EndProgram(window);
        return;
    }

    // A run that a signal stopped says so on its line.
    if (run >= 5 && StopRequested()) WriteLogText(SignalStopNote());

    // The report after the run.
    if (g_verifyRequest > 0 && g_verifyAfterRun) SendReportCommand(window, run >= 5 ? 5 : run);

    // The workpiece file; an unattended run that was stopped or failed (an NC error, the abort,
    // a signal) leaves the output file alone: a partial workpiece must not stand there as the
    // result. The run's line says why, and that nothing was saved.
    const bool partial = g_automaticRunFailed && !g_runEndedByPartner;
    if (run >= 5 && (g_runFailedUnmachined || partial || StopRequested())) {
        // A run that failed before it machined anything has its reason on the line already.
        if (g_outputWorkKind > 0 && !g_runFailedUnmachined)
            WriteLogText(std::string(" - ") + Tr("The workpiece is not saved: ", "被切削材を保存しません: ") +
                         g_outputWorkPath);
        g_outputWorkKind = 0;
    } else {
        SaveRequestedWork(window);
    }

    // 9.-10.
    if (run <= 4) {
        StayOpen(window);
        return;
    }
    // The run left its line open for the alarm; the line ends here.
    WriteLogText("\n");
    CloseLog();
    EndProgram(window);
}

void InstallBatchService() {
    g_appServices.runBatch = RunBatch;
}

void ResetBatch() {
    g_unattendedJob = 0;
}

}  // namespace kx
