#include "app/output_files.h"

#include <cerrno>

#include "app/main_window.h"
#include "app/run_outputs.h"
#include "app/run_state.h"
#include "app/startup.h"
#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "model/dmf_file.h"
#include "model/services.h"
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

void WriteStamp(std::FILE* f, const std::string& text) {
    const LocalTime t = NowLocal();
    std::fprintf(f, "%04d/%02d/%02d %02d:%02d:%02d\xEF\xBC\x9A%s", t.year, t.month, t.day, t.hour, t.minute,
                 t.second, text.c_str());
}

// One whole stamped line. A run's line that is still open (the batch ends it after the run) is
// left open and whole: reopening the log would cut it off before its alarm, so the line goes
// through a stream of its own and lands before the run's.
void AppendLogLine(const std::string& text) {
    if (g_logFile == nullptr) {
        OpenLog();
        WriteLog(text);
        WriteLogText("\n");
        CloseLog();
        return;
    }
    g_logPath = JoinPath(g_settings.logFolder, kLogFileName);
    std::FILE* f = OpenOutputFile(true, g_logPath, g_settings.logFolder, false);
    if (f == nullptr) return;
    WriteStamp(f, text);
    std::fputs("\n", f);
    std::fclose(f);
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
    if (g_unattendedJob || g_automaticRun) g_exitStatus = -1;
}

void OpenLog() {
    CloseLog();
    g_logPath = JoinPath(g_settings.logFolder, kLogFileName);
    g_logFile = OpenOutputFile(true, g_logPath, g_settings.logFolder, false);
}

void WriteLog(const std::string& text) {
    if (g_logFile == nullptr) return;
    WriteStamp(g_logFile, text);
}

void WriteLogText(const std::string& text) {
    if (g_logFile != nullptr) std::fputs(text.c_str(), g_logFile);
}

void CloseLog() {
    if (g_logFile != nullptr) std::fclose(g_logFile);
    g_logFile = nullptr;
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
        // An unattended run never waits for a user.
        AppendLogLine((g_logBoxSubject.empty() ? std::string() : g_logBoxSubject + " - ") + caption + " - " + text);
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
