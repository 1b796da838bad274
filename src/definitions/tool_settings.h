#pragma once
// Settings-file values that the tool, arbor and machine readers and the current-tool selection
// read. The settings reader fills them from kirvex.ini ([Define] section); ResetToolSettings puts
// back the defaults given here, which are what the settings reader yields when a key is absent.

#include "model/run_settings.h"

namespace kx {

// TOOL BASE POINT: which point of the tool the SHIFT is raised to.
enum ToolBasePoint : int {
    TOOL_BASE_BOTTOM = 0,
    TOOL_BASE_BALL_CENTER = 1,
    TOOL_BASE_F_CENTER = 2,
    TOOL_BASE_LENGTH_TOP = 3,
    TOOL_BASE_ARBOR_TOP = 4,
};

// TOOL CLEARANCE and ARBOR CLEARANCE forms.
enum ClearanceMode : int {
    CLEARANCE_NO = 0,
    CLEARANCE_YES = 1,
    CLEARANCE_VALUE = 2,
};

// ARBOR CHECK: what the neck, the holder and the attachment do where they meet material.
enum ArborCheckMode : int {
    ARBOR_CHECK_NO = 0,      // they never cut and are not checked
    ARBOR_CHECK_OUTPUT = 1,  // they never cut; the stick-out and neck the tool would need are measured
    ARBOR_CHECK_CUT = 2,     // they cut and mark the cells they cut
    ARBOR_CHECK_YES = 3,     // they cut, mark the cells around and raise the interference alarm
    ARBOR_CHECK_STOP = 4,    // as YES, and the run pauses
};

constexpr int kDefaultMaxMagazine = 200;
// The tool tables hold MAX MAGAZINE + 1 entries; a larger request is refused by AllocToolTables.
constexpr int kLargestMaxMagazine = 100000;

extern int g_maxMagazine;        // MAX MAGAZINE ("200")
extern int g_toolBasePoint;      // TOOL BASE POINT ("BOTTOM" = 0)
// ARBOR CHECK is a run setting (model/run_settings.h).
extern int g_toolClearanceMode;  // TOOL CLEARANCE ("NO" = 0; 1 YES; 2 a value)
extern double g_toolClearanceValue;   // its value when the mode is 2
extern int g_arborClearanceMode;      // ARBOR CLEARANCE ("NO" = 0; 1 YES; 2 a value)
extern double g_arborClearanceValue;  // its value when the mode is 2
extern int g_lengthType;              // LENGTH TYPE ("TYPE1" = 1; 2..4)
extern int g_toolDisplayOn;           // TOOL DISPLAY ("ON" = 1)
extern int g_toolTopColourMode;       // TOOL-TOP COLOR MODE: 1 SPECIFIED ("SPECIFIED"), 0 PEN

void ResetToolSettings();

}  // namespace kx
