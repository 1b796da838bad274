#pragma once
// What a run reads of the settings: the move pitch and how it follows the work pitch, the
// shortest move that is cut, the checks and what they do, the keys and the redraw count, the
// sounds. The settings reader returns it (ReadSettings), the controller file reader fills the
// minimum move length and the radius-offset checks, the menus and dialogs change it, and the
// run reads it. It sits at the bottom so that the work grid (the automatic move pitch), the
// cutting engine and the interpreter (the checks) reach it as well as the run.
//
// One record per process, g_runSettings; a run of RunProgram may work on another one, taken in
// for the run. Each value starts as the settings' default: `g_runSettings = RunSettings{}` is
// the reset.

namespace kx {

// Keys of runs (virtual-key codes).
constexpr int VK_KEY_BREAK = 3;
constexpr int VK_KEY_CONTROL = 17;
constexpr int VK_KEY_PAUSE = 19;
constexpr int VK_KEY_ESCAPE = 27;
constexpr int VK_KEY_SPACE = 32;

struct RunSettings {
    // PITCH(MOVE) (or -P): the length of one sub-step of a run. 0 until the command line or the
    // settings give it; the settings reader reads the key only while it is still 0.
    double movePitch = 0.0;
    int autoMovePitch = 0;       // PITCH(MOVE) AUTO...: the move pitch is work pitch times the rate
    double movePitchRate = 1.0;  // the number after AUTO

    // From the controller file.
    double minMoveLength = 0.0005;  // half the least increment: a shorter move is not cut
    int radiusCheckOn = 0;          // CHECK RADIUS OFFSET: the interference check is on
    int radiusCheckStop = 0;        //   STOP (g_radiusOffsetStop to the run control)
    int radiusCheckList = 0;        //   1 LIST, 2 OPEN (g_alarmListMode to the run control)
    int radiusCheckMark = 0;        //   PENKI

    // [Define] checks.
    int interferenceMode = 1;  // INTERFERENCE: 0 off, 1 alarm, 2 pause and log
    int arborCheckMode = 3;    // ARBOR CHECK after INTERFERENCE: an ArborCheckMode (ARBOR_CHECK_YES)
    int heightCheckMode = 0;   // HEIGHT CHECK: a ToolCheckMode (g_heightCheck)
    int chipCheckMode = 0;     // CHIP-W CHECK: a ToolCheckMode (g_chipWidthCheck)
    int spindleCheckMode = 0;  // SPINDLE CHECK: 0 NO, 1 alarm, 2 STOP (g_spindleCheck)

    int stopKey = VK_KEY_CONTROL;  // STOP KEY: 17 CTRL, 32 SPACE, 19 PAUSE
    int redrawEvery = 0;           // [DMFdata] SYNC DISPLAY: full redraw every n blocks (share mode only)
    int soundsOn = 0;              // SOUND
};

// The settings the program's runs read.
extern RunSettings g_runSettings;

// The names the rest of the program reads the run settings by.
inline double& g_movePitch = g_runSettings.movePitch;
inline int& g_autoMovePitch = g_runSettings.autoMovePitch;
inline double& g_movePitchRate = g_runSettings.movePitchRate;
inline double& g_minMoveLength = g_runSettings.minMoveLength;
inline int& g_radiusCheckOn = g_runSettings.radiusCheckOn;
inline int& g_radiusCheckStop = g_runSettings.radiusCheckStop;
inline int& g_radiusCheckList = g_runSettings.radiusCheckList;
inline int& g_radiusCheckMark = g_runSettings.radiusCheckMark;
inline int& g_interferenceMode = g_runSettings.interferenceMode;
inline int& g_arborCheckMode = g_runSettings.arborCheckMode;
inline int& g_heightCheckMode = g_runSettings.heightCheckMode;
inline int& g_chipCheckMode = g_runSettings.chipCheckMode;
inline int& g_spindleCheckMode = g_runSettings.spindleCheckMode;
inline int& g_stopKey = g_runSettings.stopKey;
inline int& g_redrawEvery = g_runSettings.redrawEvery;
inline int& g_soundsOn = g_runSettings.soundsOn;

}  // namespace kx
