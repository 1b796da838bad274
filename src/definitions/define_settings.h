#pragma once
// The [Define] section of the settings file: display, check, pitch, thread, key and repair-tool
// options and the user colours. ReadDefineFirstBlock and ReadDefineSecondBlock are called by
// ReadSettings at their places in the reading order. Values used by the tool readers live in
// tool_settings.h, the work-grid values in work_settings.h, view values, colours and dialog
// values in model/services.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/run_settings.h"

namespace kx {

namespace platform {
class ProfileFile;
}

// HEIGHT CHECK and CHIP-W CHECK: what a cut cell above the flute length, or inside the tip width
// of a vertical cutter, does.
enum ToolCheckMode : int {
    TOOL_CHECK_NO = 0,      // nothing
    TOOL_CHECK_OUTPUT = 1,  // the flute length or tip width the tool would need is measured
    TOOL_CHECK_ALARM = 2,   // the cells are marked and the alarm raised
    TOOL_CHECK_STOP = 3,    // as ALARM, and the run pauses
};

// Check modes (INTERFERENCE and the CHECK keys) and their pause values. The modes themselves are
// run settings (model/run_settings.h).
extern int g_checkPauses;        // 1 when any check is set to pause
extern double g_rapidFeedrate;   // a feed at or above it counts as rapid

// Display options.
extern int g_optimizeDrawing;    // OPTIMIZE DRAWING
extern double g_optimizeDots;    // OPTIMIZE DOTS, at least 1
extern int g_meshMode;           // MESH MODE
extern int g_displayGuidance;    // DISPLAY GUIDANCE: 0 NO, 1 YES, 2 DETAIL
extern int g_targetAreaOn;       // TARGET AREA given
extern double g_targetArea[6];   // its box: min X, Y, Z, max X, Y, Z as written
extern int g_colourMode;         // COLOR MODE: 0 by tool pen, 1 by cutting direction
extern float g_workMargin[3];    // WORK MARGIN(X), (Y), (Z)
extern int g_pathAtStart;        // PATH(START)
extern int g_pathAtResult;       // PATH(RESULT)
extern int g_constructionPointsOn;
extern int g_boundaryBoxOn;
extern int g_basicAxisOn;
// PROGRESS BAR is g_progressBarOn of model/stl_import.h.
extern std::string g_progressName;  // PROGRESS NAME, up to 23 characters
extern int g_autoResizeWork;        // UPDATE YES or FULL
extern int g_ignoreG00;
extern int g_differenceMode;        // DIFFERENCE MODE: 0 TMP, 1 ALWAYS
extern int g_volumeUnitM3;          // VOLUME UNIT m3
extern double g_expandRate;         // EXPAND RATE

// Where a new workpiece puts the control point: 0 BOX-TOP, 1 CURRENT, 2 SPECIFY.
extern int g_newControlPointMode;   // NEW CONTROL POINT
extern double g_specifiedPoint[3];  // SPECIFIED POINT
extern int g_loadStartMode;         // NEW CONTROL POINTD (loads)
extern double g_loadSpecifiedPoint[3];  // SPECIFIED POINTD

// Repair tools: welding height and width, grinder depth and width, paper depth and width, brush
// width, spatula width; and the pens of welding, grinder and paper.
enum RepairToolSize : int {
    REPAIR_WELDING_HEIGHT = 0,
    REPAIR_WELDING_WIDTH,
    REPAIR_GRINDER_DEPTH,
    REPAIR_GRINDER_WIDTH,
    REPAIR_PAPER_DEPTH,
    REPAIR_PAPER_WIDTH,
    REPAIR_BRUSH_WIDTH,
    REPAIR_HERA_WIDTH,
};
extern float g_repairToolSizes[8];
extern int g_repairToolPens[3];

// Threads: cutting bands and workers (threadnc). A request is kept within kMaxThreadBands.
constexpr int kMaxThreadBands = 64;
extern int g_cutBandCount;
extern int g_cutWorkerCount;

// The keys of runs (VK_KEY_*) and the stop key are in model/run_settings.h.
extern int g_escapeKey;  // ESCAPE KEY: 27 ESC, 3 BREAK, 19 PAUSE

// Limits kept on values that size work: MAX MAGAZINE and THIN COUNT.
constexpr int kMaxMagazineLimit = 9999;
constexpr int kMinThinCount = 2;
constexpr int kMaxThinCount = 1000;

// ReadColourSetting: "BLACK", "WHITE" (whole value, any case) or three numbers each truncated and
// kept within 0..255.
std::uint32_t ParseSettingColour(std::string_view value);
void ReadColourSetting(const platform::ProfileFile& ini, std::string_view key, std::string_view defaultText,
                       std::uint32_t& colour);

// The thread-count forms of threadnc and threadno: NO/OFF 0, ON/YES the processor count (at least
// 1), else the integer (kept within 0..kMaxThreadBands).
int ParseThreadCount(std::string_view value, int processorCount);

// The run's values of the first block (PITCH(MOVE), the checks, SOUND, STOP KEY) go into run.
void ReadDefineFirstBlock(const platform::ProfileFile& ini, RunSettings& run);
void ReadDefineSecondBlock(const platform::ProfileFile& ini);

void ResetDefineSettings();

}  // namespace kx
