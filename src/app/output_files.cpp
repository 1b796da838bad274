#include "app/output_files.h"

#include <cerrno>
#include <cstring>

#include "app/main_window.h"
#include "app/run_outputs.h"
#include "run/run_state.h"
#include "app/startup.h"
#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "model/dmf_file.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace kx {

using namespace platform;

std::string g_logPath;
std::FILE* g_logFile = nullptr;
int g_unattendedJob = 0;
int g_loggedBoxCount = 0;
std::string g_logBoxSubject;

namespace {

// The log line being written since OpenLog, kept whole so that it can still be told when the log
// itself cannot take it (a read-only folder, a full disk, a file-size limit).
bool s_logOpen = false;
std::string s_logLine;
int s_logError = 0;

std::string StampText(const std::string& text) {
    const LocalTime t = NowLocal();
    char head[64];
    std::snprintf(head, sizeof head, "%04d/%02d/%02d %02d:%02d:%02d\xEF\xBC\x9A", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return head + text;
}

// A line the log could not take goes to standard error with the reason, so that a job whose log
// is lost does not end in silence.
void TellLostLogLine(const std::string& path, int error, std::string line) {
    if (line.empty()) return;
    if (line.back() != '\n') line += '\n';
    std::fprintf(stderr, "kirvex: %s cannot be written (%s): %s", path.c_str(), std::strerror(error),
                 line.c_str());
    std::fflush(stderr);
}

// Closes a log stream; 0, or the error that kept what was written from reaching the file.
int CloseLogStream(std::FILE* f) {
    errno = 0;
    int error = 0;
    if (std::fflush(f) != 0 || std::ferror(f) != 0) error = errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(f) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

// The log opened for appending; nullptr with the reason in error.
std::FILE* OpenLogStream(int& error) {
    g_logPath = JoinPath(g_settings.logFolder, kLogFileName);
    errno = 0;
    std::FILE* f = OpenOutputFile(true, g_logPath, g_settings.logFolder, false);
    error = f != nullptr ? 0 : (errno != 0 ? errno : EIO);
    return f;
}

// One whole stamped line. A run's line that is still open (the batch ends it after the run) is
// left open and whole: reopening the log would cut it off before its alarm, so the line goes
// through a stream of its own and lands before the run's.
void AppendLogLine(const std::string& text) {
    if (!s_logOpen) {
        OpenLog();
        WriteLog(text);
        WriteLogText("\n");
        CloseLog();
        return;
    }
    const std::string line = StampText(text) + "\n";
    int error = 0;
    std::FILE* f = OpenLogStream(error);
    if (f != nullptr) {
        std::fputs(line.c_str(), f);
        error = CloseLogStream(f);
    }
    if (error != 0) TellLostLogLine(g_logPath, error, line);
}

void AddToLogLine(const std::string& text) {
    if (!s_logOpen) return;
    s_logLine += text;
    if (g_logFile != nullptr && std::fputs(text.c_str(), g_logFile) < 0 && s_logError == 0)
        s_logError = errno != 0 ? errno : EIO;
}

}  // namespace

std::FILE* OpenOutputFile(bool append, const std::string& path, const std::string& folder, bool message) {
    const std::string target = NormalizeSeparators(path);
    const char* mode = append ? "ab" : "wb";
    std::FILE* f = std::fopen(target.c_str(), mode);
    if (f == nullptr && errno == ENOENT && !folder.empty()) {
        if (MakeDirectory(NormalizeSeparators(folder))) f = std::fopen(target.c_str(), mode);
    }
    if (f == nullptr && message)
        ShowBox(g_mainWindow, Tr("Write protect", "書き込み保護されています"), path, MB_OK | MB_TOPMOST);
    return f;
}

void ReportOutputFailure(WindowId owner, const std::string& path, bool created) {
    const std::string text = created ? std::string(kTextWriteError) : Tr("Write protect", "書き込み保護されています");
    ShowBox(owner, text, path, MB_OK | MB_TOPMOST);
    if (g_unattendedJob || g_runSession.automaticRun) g_exitStatus = -1;
}

void OpenLog() {
    CloseLog();
    g_logFile = OpenLogStream(s_logError);
    s_logOpen = true;
    s_logLine.clear();
}

bool LogLineOpen() {
    return s_logOpen;
}

void WriteLog(const std::string& text) {
    AddToLogLine(StampText(text));
}

void WriteLogText(const std::string& text) {
    AddToLogLine(text);
}

void CloseLog() {
    if (g_logFile != nullptr) {
        const int error = CloseLogStream(g_logFile);
        if (s_logError == 0) s_logError = error;
    }
    g_logFile = nullptr;
    if (s_logOpen && s_logError != 0) TellLostLogLine(g_logPath, s_logError, s_logLine);
    s_logOpen = false;
    s_logLine.clear();
    s_logError = 0;
}

void WriteLogEvent(const std::string& text) {
    AppendLogLine(text);
}

int AskDetailDisplay(WindowId owner) {
    if (g_displayGuidance == 0) return 0;
    if (g_displayGuidance != 1) return 1;
    const int answer =
        g_englishUi
            ? ShowBox(owner, "Detail Display?", "Skip Displaying", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST)
            : ShowBox(owner, "精度を上げても良いですか？", "現在表示が間引かれています",
                      MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
    return answer == IDYES ? 1 : 0;
}

int ShowBox(WindowId owner, const std::string& text, const std::string& caption, unsigned flags) {
    if (g_noDisplay || g_unattendedJob) {
        // An unattended run never waits for a user. The line names its file once: a box whose
        // caption or text already names it needs no subject in front.
        const bool named = g_logBoxSubject.empty() || caption.find(g_logBoxSubject) != std::string::npos ||
                           text.find(g_logBoxSubject) != std::string::npos;
        AppendLogLine((named ? std::string() : g_logBoxSubject + " - ") + caption + " - " + text);
        ++g_loggedBoxCount;
        return DefaultBoxAnswer(flags);
    }
    return MessageBox(owner, text, caption, flags);
}

namespace {

int BoxHook(const char* text, const char* caption, int flags) {
    const int answer =
        ShowBox(g_mainWindow, text ? text : "", caption ? caption : "", static_cast<unsigned>(flags));
    return (answer == IDOK || answer == IDYES) ? 1 : 0;
}

void LogHook(const char* text) {
    WriteLogEvent(text ? text : "");
}

void AddJobFiles(std::vector<std::string>& paths) {
    paths.push_back(g_workFilePath);
    paths.push_back(JoinPath(g_settings.logFolder, kLogFileName));
}

}  // namespace

void InstallOutputServices() {
    g_serviceHooks.messageBox = BoxHook;
    g_serviceHooks.logLine = LogHook;
    // The controller file's signal names must not name the work or the log file.
    g_controllerFileHooks.addJobFiles = AddJobFiles;
}

void ResetOutputFiles() {
    ResetRunOutputs();
    CloseLog();
    g_logPath.clear();
    g_unattendedJob = 0;
    g_loggedBoxCount = 0;
    g_logBoxSubject.clear();
}

}  // namespace kx
