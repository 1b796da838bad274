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
    int (*mapFileCleared)() = nullptr;   // 1 when the outside program cleared the flag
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

}  // namespace kx
