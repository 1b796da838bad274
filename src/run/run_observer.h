#pragma once
// How the window watches a run: the menus, the title and the progress bar it keeps, the log and
// the boxes it writes and shows, its drawing context and mouse drag, the definition files it
// re-reads and the process outcome it keeps. The run calls each entry through the functions of
// namespace run below; while an entry is not installed the run goes on as if no window were there
// (nothing shown, nothing logged, a box answered OK).

#include <cstdint>
#include <string>

#include "platform/host.h"

namespace kx {

struct RunObserver {
    // ---- menus and title ----
    void (*enableMenusOnResume)(platform::WindowId window, platform::MenuId menu) = nullptr;
    void (*greyMenusWhilePaused)(platform::WindowId window, platform::MenuId menu) = nullptr;
    void (*updateMainTitle)(platform::WindowId window) = nullptr;
    // ---- the run's progress bar ----
    void (*startRunProgress)(platform::WindowId owner, const char* ncPath, const char* japanese,
                             const char* english) = nullptr;
    void (*updateRunProgress)(int ignored) = nullptr;
    void (*endRunProgress)() = nullptr;
    // ---- the unattended run's log ----
    void (*openLog)() = nullptr;
    bool (*logLineOpen)() = nullptr;  // false when absent
    void (*writeLog)(const std::string& text) = nullptr;
    void (*writeLogText)(const std::string& text) = nullptr;
    void (*writeLogEvent)(const std::string& text) = nullptr;
    // ---- alarms and message boxes ----
    void (*showAlarm)(platform::WindowId window, int logFlag, const std::string& ncPath, int code) = nullptr;
    void (*showAlarmText)(platform::WindowId window, int logFlag, const std::string& ncPath,
                          const std::string& english, const std::string& japanese) = nullptr;
    void (*showNcMissing)(platform::WindowId window, int logFlag, const std::string& ncPath) = nullptr;
    int (*showBox)(platform::WindowId owner, const std::string& text, const std::string& caption,
                   unsigned flags) = nullptr;  // IDOK when absent
    // ---- the window's drawing context and mouse drag ----
    void (*beginWindowDraw)(platform::WindowId window) = nullptr;
    void (*endWindowDraw)(platform::WindowId window) = nullptr;
    void (*setDragCursor)() = nullptr;
    void (*endMouseDrag)(platform::WindowId window, std::uintptr_t timerId) = nullptr;
    // ---- definition files changed while the run went on ----
    void (*runDeferredDefinitionCheck)(platform::WindowId window) = nullptr;
    // ---- the process around the run ----
    void (*noteRunEnd)(int runAborted) = nullptr;
    void (*shellOpen)(const std::string& target) = nullptr;  // a list file in its viewer
};
extern RunObserver g_runObserver;

void ResetRunObserver();

namespace run {
inline void EnableMenusOnResume(platform::WindowId window, platform::MenuId menu) {
    if (g_runObserver.enableMenusOnResume != nullptr) g_runObserver.enableMenusOnResume(window, menu);
}
inline void GreyMenusWhilePaused(platform::WindowId window, platform::MenuId menu) {
    if (g_runObserver.greyMenusWhilePaused != nullptr) g_runObserver.greyMenusWhilePaused(window, menu);
}
inline void UpdateMainTitle(platform::WindowId window) {
    if (g_runObserver.updateMainTitle != nullptr) g_runObserver.updateMainTitle(window);
}
inline void StartRunProgress(platform::WindowId owner, const char* ncPath, const char* japanese,
                             const char* english) {
    if (g_runObserver.startRunProgress != nullptr) g_runObserver.startRunProgress(owner, ncPath, japanese, english);
}
inline void UpdateRunProgress(int ignored) {
    if (g_runObserver.updateRunProgress != nullptr) g_runObserver.updateRunProgress(ignored);
}
inline void EndRunProgress() {
    if (g_runObserver.endRunProgress != nullptr) g_runObserver.endRunProgress();
}
inline void OpenLog() {
    if (g_runObserver.openLog != nullptr) g_runObserver.openLog();
}
inline bool LogLineOpen() {
    return g_runObserver.logLineOpen != nullptr ? g_runObserver.logLineOpen() : false;
}
inline void WriteLog(const std::string& text) {
    if (g_runObserver.writeLog != nullptr) g_runObserver.writeLog(text);
}
inline void WriteLogText(const std::string& text) {
    if (g_runObserver.writeLogText != nullptr) g_runObserver.writeLogText(text);
}
inline void WriteLogEvent(const std::string& text) {
    if (g_runObserver.writeLogEvent != nullptr) g_runObserver.writeLogEvent(text);
}
inline void ShowAlarm(platform::WindowId window, int logFlag, const std::string& ncPath, int code) {
    if (g_runObserver.showAlarm != nullptr) g_runObserver.showAlarm(window, logFlag, ncPath, code);
}
inline void ShowAlarmText(platform::WindowId window, int logFlag, const std::string& ncPath,
                          const std::string& english, const std::string& japanese) {
    if (g_runObserver.showAlarmText != nullptr) g_runObserver.showAlarmText(window, logFlag, ncPath, english, japanese);
}
inline void ShowNcMissing(platform::WindowId window, int logFlag, const std::string& ncPath) {
    if (g_runObserver.showNcMissing != nullptr) g_runObserver.showNcMissing(window, logFlag, ncPath);
}
inline int ShowBox(platform::WindowId owner, const std::string& text, const std::string& caption, unsigned flags) {
    return g_runObserver.showBox != nullptr ? g_runObserver.showBox(owner, text, caption, flags) : 1 /* IDOK */;
}
inline void BeginWindowDraw(platform::WindowId window) {
    if (g_runObserver.beginWindowDraw != nullptr) g_runObserver.beginWindowDraw(window);
}
inline void EndWindowDraw(platform::WindowId window) {
    if (g_runObserver.endWindowDraw != nullptr) g_runObserver.endWindowDraw(window);
}
inline void SetDragCursor() {
    if (g_runObserver.setDragCursor != nullptr) g_runObserver.setDragCursor();
}
inline void EndMouseDrag(platform::WindowId window, std::uintptr_t timerId) {
    if (g_runObserver.endMouseDrag != nullptr) g_runObserver.endMouseDrag(window, timerId);
}
inline void RunDeferredDefinitionCheck(platform::WindowId window) {
    if (g_runObserver.runDeferredDefinitionCheck != nullptr) g_runObserver.runDeferredDefinitionCheck(window);
}
inline void NoteRunEnd(int runAborted) {
    if (g_runObserver.noteRunEnd != nullptr) g_runObserver.noteRunEnd(runAborted);
}
inline void ShellOpen(const std::string& target) {
    if (g_runObserver.shellOpen != nullptr) g_runObserver.shellOpen(target);
}
}  // namespace run

}  // namespace kx
