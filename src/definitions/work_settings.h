#pragma once
// Settings of the work grid, the workpiece files and the workpiece edits: the settings reader
// fills them, the workpiece model reads them.

#include <string>

namespace kx {

extern double g_pitch;             // work pitch (PITCH(WORK)); 0 until set
extern double g_requestedPitch;    // the pitch asked for
extern int g_autoWorkPitch;        // PITCH(WORK) AUTO
extern int g_autoPitchCellLimit;   // the largest cell count of an automatic pitch (20000)
extern double g_minWorkPitch;      // MINIMUM PITCH(WORK)
extern int g_autoMovePitch;        // PITCH(MOVE) AUTO
extern double g_movePitchRate;     // move pitch = rate x work pitch when automatic
extern int g_keepUndo;             // DATA_LEVEL: keep the undo copy
extern int g_keepCellLines;        // DATA_LEVEL: keep the per-cell NC line numbers
extern int g_bottomFilter;         // BOTTOM FILTER
extern int g_shareMode;            // SHARE MODE: grid buffers in named shared memory
extern std::string g_shareName;    // SHARE NAME, up to 35 characters
extern double g_workBoxMin[3];     // INITIAL SIZE
extern double g_workBoxMax[3];
extern int g_discolorationMode;    // DISCOLORATION MODE
extern int g_offsetThreadCount;    // threads of the workpiece offset (threadno)
extern int g_offsetWorkerCount;    // and that number minus 1
extern int g_imeVersionNew;        // IME VERSION: long jobs also dispatch the pumped message

void ResetWorkSettings();

}  // namespace kx
