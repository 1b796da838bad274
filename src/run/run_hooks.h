#pragma once
// What a normal run hands to the parts of the program around it: the interference evaluation and
// its logs, the optimised NC and the cutting data, the tool requirement lists, the partner
// instances and the map-file handshake, the status panel cells, the tool image and the paths on
// the view, sounds and the external editor. Each is a replaceable entry; while one is not
// installed the run behaves as if that part had nothing to do (no log, no output file, no sound,
// an interference never ends the run, the partner barrier always lets the run go on).

#include "platform/host.h"

namespace kx {

// Verdicts of the interference evaluation.
constexpr int INTERFERENCE_GO_ON = 0;
constexpr int INTERFERENCE_END_RUN = 1;
// Results of the partner barrier.
constexpr int SYNC_GO_ON = 0;
constexpr int SYNC_PAUSE = 3;
constexpr int SYNC_END = 4;

struct RunHooks {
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
    void (*drawInfoPanel)(platform::WindowId window) = nullptr;
    void (*drawNcDataCell)(platform::WindowId window) = nullptr;
    void (*drawControlPointCells)(platform::WindowId window, int step) = nullptr;
    void (*drawStopModeButtons)(platform::WindowId window) = nullptr;
    void (*drawGoEscCells)(platform::WindowId window) = nullptr;
    // ---- tool image and paths on the view ----
    void (*moveToolImage)(const double point[3]) = nullptr;
    void (*drawToolOutlineAt)(const double point[3]) = nullptr;
    void (*drawAxisTriad)() = nullptr;
    void (*drawMovePath)(int penKind) = nullptr;  // 0 cut path, 1 tool-tip path, 2 command-point path
    // ---- sounds ----
    void (*playLoop)(int sound) = nullptr;  // 0 air cut, 1 cutting; looped, asynchronous
    void (*stopSounds)() = nullptr;
    void (*playToEnd)(const char* name) = nullptr;  // "toolchg.wav", "SystemHand"
    void (*playOnce)(const char* name) = nullptr;   // "pokin.wav", asynchronous
    // ---- external editor and viewers ----
    void (*editorJumpToLine)(int line) = nullptr;
    void (*editorFollowLine)(int line) = nullptr;
    void (*openWithProgram)(const char* program, const char* path) = nullptr;
};
extern RunHooks g_runHooks;

void ResetRunHooks();

// The run calls every entry through these: each answers the entry's neutral value while it is
// not installed.
namespace run {
inline int EvaluateInterference() {
    return g_runHooks.evaluateInterference != nullptr ? g_runHooks.evaluateInterference()
                                                      : INTERFERENCE_GO_ON;
}
inline void WriteInterferenceEntry() {
    if (g_runHooks.writeInterferenceEntry != nullptr) g_runHooks.writeInterferenceEntry();
}
inline int OpenInterference2Log() {
    return g_runHooks.openInterference2Log != nullptr ? g_runHooks.openInterference2Log() : 0;
}
inline void WriteInterference2Entry(int step, int count, const double point[3]) {
    if (g_runHooks.writeInterference2Entry != nullptr) g_runHooks.writeInterference2Entry(step, count, point);
}
inline void OpenRunOutputs() {
    if (g_runHooks.openRunOutputs != nullptr) g_runHooks.openRunOutputs();
}
inline void CloseRunOutputs(platform::WindowId window) {
    if (g_runHooks.closeRunOutputs != nullptr) g_runHooks.closeRunOutputs(window);
}
inline void RecordOptimisedStep(int cutFlag, int step) {
    if (g_runHooks.recordOptimisedStep != nullptr) g_runHooks.recordOptimisedStep(cutFlag, step);
}
inline void WriteG92Block() {
    if (g_runHooks.writeG92Block != nullptr) g_runHooks.writeG92Block();
}
inline void WriteOptimisedWords() {
    if (g_runHooks.writeOptimisedWords != nullptr) g_runHooks.writeOptimisedWords();
}
inline void WriteCutDataTool(int tool) {
    if (g_runHooks.writeCutDataTool != nullptr) g_runHooks.writeCutDataTool(tool);
}
inline int OptimiseDialog(platform::WindowId window) {
    return g_runHooks.optimiseDialog != nullptr ? g_runHooks.optimiseDialog(window) : 1;
}
inline void OpenNeededLengthFile() {
    if (g_runHooks.openNeededLengthFile != nullptr) g_runHooks.openNeededLengthFile();
}
inline void WriteToolRequirementLine(int aborted, int alarm) {
    if (g_runHooks.writeToolRequirementLine != nullptr) g_runHooks.writeToolRequirementLine(aborted, alarm);
}
inline void CloseNeededLengthFile(int open) {
    if (g_runHooks.closeNeededLengthFile != nullptr) g_runHooks.closeNeededLengthFile(open);
}
inline int WaitAtSyncPoint() {
    return g_runHooks.waitAtSyncPoint != nullptr ? g_runHooks.waitAtSyncPoint() : SYNC_GO_ON;
}
inline void ClearSyncBlock() {
    if (g_runHooks.clearSyncBlock != nullptr) g_runHooks.clearSyncBlock();
}
inline void PublishMapFileBlock() {
    if (g_runHooks.publishMapFileBlock != nullptr) g_runHooks.publishMapFileBlock();
}
inline void EndSync() {
    if (g_runHooks.endSync != nullptr) g_runHooks.endSync();
}
inline void EndMapFile() {
    if (g_runHooks.endMapFile != nullptr) g_runHooks.endMapFile();
}
inline int MapFileCleared() {
    return g_runHooks.mapFileCleared != nullptr ? g_runHooks.mapFileCleared() : 1;
}
inline int SyncControlByte() {
    return g_runHooks.syncControlByte != nullptr ? g_runHooks.syncControlByte() : 0;
}
inline void DrawInfoPanel(platform::WindowId window) {
    if (g_runHooks.drawInfoPanel != nullptr) g_runHooks.drawInfoPanel(window);
}
inline void DrawNcDataCell(platform::WindowId window) {
    if (g_runHooks.drawNcDataCell != nullptr) g_runHooks.drawNcDataCell(window);
}
inline void DrawControlPointCells(platform::WindowId window, int step) {
    if (g_runHooks.drawControlPointCells != nullptr) g_runHooks.drawControlPointCells(window, step);
}
inline void DrawStopModeButtons(platform::WindowId window) {
    if (g_runHooks.drawStopModeButtons != nullptr) g_runHooks.drawStopModeButtons(window);
}
inline void DrawGoEscCells(platform::WindowId window) {
    if (g_runHooks.drawGoEscCells != nullptr) g_runHooks.drawGoEscCells(window);
}
inline void MoveToolImage(const double point[3]) {
    if (g_runHooks.moveToolImage != nullptr) g_runHooks.moveToolImage(point);
}
inline void DrawToolOutlineAt(const double point[3]) {
    if (g_runHooks.drawToolOutlineAt != nullptr) g_runHooks.drawToolOutlineAt(point);
}
inline void DrawAxisTriad() {
    if (g_runHooks.drawAxisTriad != nullptr) g_runHooks.drawAxisTriad();
}
inline void DrawMovePath(int penKind) {
    if (g_runHooks.drawMovePath != nullptr) g_runHooks.drawMovePath(penKind);
}
inline void PlayLoop(int sound) {
    if (g_runHooks.playLoop != nullptr) g_runHooks.playLoop(sound);
}
inline void StopSounds() {
    if (g_runHooks.stopSounds != nullptr) g_runHooks.stopSounds();
}
inline void PlayToEnd(const char* name) {
    if (g_runHooks.playToEnd != nullptr) g_runHooks.playToEnd(name);
}
inline void PlayOnce(const char* name) {
    if (g_runHooks.playOnce != nullptr) g_runHooks.playOnce(name);
}
inline void EditorJumpToLine(int line) {
    if (g_runHooks.editorJumpToLine != nullptr) g_runHooks.editorJumpToLine(line);
}
inline void EditorFollowLine(int line) {
    if (g_runHooks.editorFollowLine != nullptr) g_runHooks.editorFollowLine(line);
}
inline void OpenWithProgram(const char* program, const char* path) {
    if (g_runHooks.openWithProgram != nullptr) g_runHooks.openWithProgram(program, path);
}
}  // namespace run

}  // namespace kx
