#pragma once
// How the program around a run watches it and takes part: the interference evaluation and its
// logs, the optimised NC and the cutting data, the tool requirement lists, the partner instances
// and the map-file handshake, the status panel cells, the tool image and the paths on the view,
// sounds and the external editor; and the window's own: the menus, the title and the progress bar
// it keeps, the log and the boxes it writes and shows, its drawing context and mouse drag, the
// definition files it re-reads and the process outcome it keeps. The run calls each entry through the functions of
// namespace run below; while an entry is not installed the run goes on as if that part were not
// there (nothing shown, nothing logged, no output file, no sound, a box answered OK, an
// interference never ends the run, the partner barrier always lets the run go on).

#include <cstdint>
#include <string>

#include "display/shaded_render.h"
#include "model/nc_services.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "platform/host.h"

namespace kx {

// Verdicts of the interference evaluation.
constexpr int INTERFERENCE_GO_ON = 0;
constexpr int INTERFERENCE_END_RUN = 1;
// Results of the partner barrier.
constexpr int SYNC_GO_ON = 0;
constexpr int SYNC_PAUSE = 3;
constexpr int SYNC_END = 4;

struct RunObserver {
    // ---- interference evaluation and logs ----
    int (*evaluateInterference)() = nullptr;  // INTERFERENCE_GO_ON when absent
    void (*writeInterferenceEntry)() = nullptr;
    int (*openInterference2Log)() = nullptr;  // 1 when the second-form log is active and open
    void (*writeInterference2Entry)(int step, int count, const double point[3]) = nullptr;
    // ---- optimised NC and cutting data ----
    void (*openRunOutputs)() = nullptr;
    void (*closeRunOutputs)(platform::WindowId window) = nullptr;
    void (*recordOptimisedStep)(int cutFlag, int step) = nullptr;
    void (*writeG92Block)() = nullptr;
    void (*writeOptimisedWords)() = nullptr;  // a block's T, M and S words on a line of their own
    void (*writeCutDataTool)(int tool) = nullptr;
    int (*optimiseDialog)(platform::WindowId window) = nullptr;  // 1 OK; absent: OK
    // ---- tool requirement lists ----
    void (*openNeededLengthFile)() = nullptr;
    void (*writeToolRequirementLine)(int aborted, int alarm) = nullptr;
    void (*closeNeededLengthFile)(int open) = nullptr;
    // ---- partner instances and the map-file handshake ----
    int (*waitAtSyncPoint)() = nullptr;  // SYNC_GO_ON when absent
    void (*clearSyncBlock)() = nullptr;
    void (*publishMapFileBlock)() = nullptr;
    void (*endSync)() = nullptr;         // own state byte and control byte to 2
    void (*endMapFile)() = nullptr;      // map-file flag 2
    int (*mapFileCleared)() = nullptr;   // 1 when the outside program cleared the flag; absent: 1
    int (*syncControlByte)() = nullptr;  // the control byte; 0 when absent
    // ---- status panel ----
    void (*drawNcDataCell)(platform::WindowId window) = nullptr;
    void (*drawControlPointCells)(platform::WindowId window, int step) = nullptr;
    void (*drawStopModeButtons)(platform::WindowId window) = nullptr;
    void (*drawGoEscCells)(platform::WindowId window) = nullptr;
    // ---- tool image and paths on the view ----
    void (*moveToolImage)(const double point[3]) = nullptr;
    void (*drawToolOutlineAt)(const double point[3]) = nullptr;
    void (*drawMovePath)(int penKind) = nullptr;  // 0 cut path, 1 tool-tip path, 2 command-point path
    // ---- sounds ----
    void (*playLoop)(int sound) = nullptr;  // 0 air cut, 1 cutting; looped, asynchronous
    void (*stopSounds)() = nullptr;
    void (*playToEnd)(const char* name) = nullptr;  // "toolchg.wav", "SystemHand"
    void (*playOnce)(const char* name) = nullptr;   // "pokin.wav", asynchronous
    // ---- viewers (the external editor jumps and follows through the NC services' seams) ----
    void (*openWithProgram)(const char* program, const char* path) = nullptr;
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
inline int EvaluateInterference() {
    return g_runObserver.evaluateInterference != nullptr ? g_runObserver.evaluateInterference()
                                                      : INTERFERENCE_GO_ON;
}
inline void WriteInterferenceEntry() {
    if (g_runObserver.writeInterferenceEntry != nullptr) g_runObserver.writeInterferenceEntry();
}
inline int OpenInterference2Log() {
    return g_runObserver.openInterference2Log != nullptr ? g_runObserver.openInterference2Log() : 0;
}
inline void WriteInterference2Entry(int step, int count, const double point[3]) {
    if (g_runObserver.writeInterference2Entry != nullptr) g_runObserver.writeInterference2Entry(step, count, point);
}
inline void OpenRunOutputs() {
    if (g_runObserver.openRunOutputs != nullptr) g_runObserver.openRunOutputs();
}
inline void CloseRunOutputs(platform::WindowId window) {
    if (g_runObserver.closeRunOutputs != nullptr) g_runObserver.closeRunOutputs(window);
}
inline void RecordOptimisedStep(int cutFlag, int step) {
    if (g_runObserver.recordOptimisedStep != nullptr) g_runObserver.recordOptimisedStep(cutFlag, step);
}
inline void WriteG92Block() {
    if (g_runObserver.writeG92Block != nullptr) g_runObserver.writeG92Block();
}
inline void WriteOptimisedWords() {
    if (g_runObserver.writeOptimisedWords != nullptr) g_runObserver.writeOptimisedWords();
}
inline void WriteCutDataTool(int tool) {
    if (g_runObserver.writeCutDataTool != nullptr) g_runObserver.writeCutDataTool(tool);
}
inline int OptimiseDialog(platform::WindowId window) {
    return g_runObserver.optimiseDialog != nullptr ? g_runObserver.optimiseDialog(window) : 1;
}
inline void OpenNeededLengthFile() {
    if (g_runObserver.openNeededLengthFile != nullptr) g_runObserver.openNeededLengthFile();
}
inline void WriteToolRequirementLine(int aborted, int alarm) {
    if (g_runObserver.writeToolRequirementLine != nullptr) g_runObserver.writeToolRequirementLine(aborted, alarm);
}
inline void CloseNeededLengthFile(int open) {
    if (g_runObserver.closeNeededLengthFile != nullptr) g_runObserver.closeNeededLengthFile(open);
}
inline int WaitAtSyncPoint() {
    return g_runObserver.waitAtSyncPoint != nullptr ? g_runObserver.waitAtSyncPoint() : SYNC_GO_ON;
}
inline void ClearSyncBlock() {
    if (g_runObserver.clearSyncBlock != nullptr) g_runObserver.clearSyncBlock();
}
inline void PublishMapFileBlock() {
    if (g_runObserver.publishMapFileBlock != nullptr) g_runObserver.publishMapFileBlock();
}
inline void EndSync() {
    if (g_runObserver.endSync != nullptr) g_runObserver.endSync();
}
inline void EndMapFile() {
    if (g_runObserver.endMapFile != nullptr) g_runObserver.endMapFile();
}
inline int MapFileCleared() {
    return g_runObserver.mapFileCleared != nullptr ? g_runObserver.mapFileCleared() : 1;
}
inline int SyncControlByte() {
    return g_runObserver.syncControlByte != nullptr ? g_runObserver.syncControlByte() : 0;
}
inline void DrawNcDataCell(platform::WindowId window) {
    if (g_runObserver.drawNcDataCell != nullptr) g_runObserver.drawNcDataCell(window);
}
inline void DrawControlPointCells(platform::WindowId window, int step) {
    if (g_runObserver.drawControlPointCells != nullptr) g_runObserver.drawControlPointCells(window, step);
}
inline void DrawStopModeButtons(platform::WindowId window) {
    if (g_runObserver.drawStopModeButtons != nullptr) g_runObserver.drawStopModeButtons(window);
}
inline void DrawGoEscCells(platform::WindowId window) {
    if (g_runObserver.drawGoEscCells != nullptr) g_runObserver.drawGoEscCells(window);
}
inline void MoveToolImage(const double point[3]) {
    if (g_runObserver.moveToolImage != nullptr) g_runObserver.moveToolImage(point);
}
inline void DrawToolOutlineAt(const double point[3]) {
    if (g_runObserver.drawToolOutlineAt != nullptr) g_runObserver.drawToolOutlineAt(point);
}
inline void DrawMovePath(int penKind) {
    if (g_runObserver.drawMovePath != nullptr) g_runObserver.drawMovePath(penKind);
}
inline void PlayLoop(int sound) {
    if (g_runObserver.playLoop != nullptr) g_runObserver.playLoop(sound);
}
inline void StopSounds() {
    if (g_runObserver.stopSounds != nullptr) g_runObserver.stopSounds();
}
inline void PlayToEnd(const char* name) {
    if (g_runObserver.playToEnd != nullptr) g_runObserver.playToEnd(name);
}
inline void PlayOnce(const char* name) {
    if (g_runObserver.playOnce != nullptr) g_runObserver.playOnce(name);
}
inline void OpenWithProgram(const char* program, const char* path) {
    if (g_runObserver.openWithProgram != nullptr) g_runObserver.openWithProgram(program, path);
}
// The status panel and the axis icon are drawn as a paint draws them; the editor follows the line
// as the NC line source makes it follow.
inline void DrawInfoPanel(platform::WindowId) {
    display::paint::DrawInfoPanel();
}
inline void DrawAxisTriad() {
    display::paint::DrawAxisTriad();
}
inline void EditorFollowLine(int line) {
    kx::EditorFollowLine(g_editorKind, line);
}
// A resumed run shows its line in the editor at the position the progress has counted to.
inline void EditorJumpToLine(int line) {
    kx::EditorJumpToLine(g_editorKind, line, ProgressCount());
}
}  // namespace run

}  // namespace kx
