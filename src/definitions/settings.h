#pragma once
// The settings file (kirvex.ini unless the command line names another): the values of every
// section, and ReadSettings, which fills them once at start-up. A key the file does not hold
// leaves its value at the start value given here (the same as the key's default), and values the
// command line supplied are kept.
//
// The [Define] section's values are declared in define_settings.h; values that other parts read
// are declared where those parts live (tool settings in tool_settings.h, view values, colours,
// panel rectangles, command-line results and dialog values in model/services.h, work-grid values
// in the model: work_grid.h, dmf_file.h, stl_import.h, common.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "definitions/define_settings.h"
#include "model/dmf_file.h"
#include "model/run_settings.h"
#include "model/stl_import.h"
#include "model/work_grid.h"

namespace kx {

namespace platform {
class ProfileFile;
}

// Field sizes of the text values, terminator included: longer values are cut to them.
constexpr std::size_t kSettingsPathSize = 256;
constexpr std::size_t kVerifySuffixSize = 10;
constexpr std::size_t kOutputSuffixSize = 16;
constexpr std::size_t kProgressNameSize = 24;

// The settings file, the program's own path and the help page, fixed by ReadSettings.
extern std::string g_settingsPath;
extern std::string g_programPath;
extern std::string g_helpPath;

// ---- [Table] folders, [DMFdata], [NCdata], [OUTPUTdata] -----------------------------------------

// The work box of INITIAL SIZE2: per axis the alignment (-1 LEFT/FRONT/BOTTOM, +1 RIGHT/BACK/TOP,
// 0 CENTER), the size along the axis and the two further lengths (minus and plus allowance).
struct OriginBlock {
    int align[3] = {-1, -1, -1};
    double size[3] = {100.0, 200.0, 50.0};
    double minus[3] = {0.0, 0.0, 0.0};
    double plus[3] = {0.0, 0.0, 0.0};
};

// The values of the settings file that no other part names; each field is named after its key.
struct Settings {
    // [Table]
    std::string ttlFolder;  // Target_TTLdir
    std::string ctlFolder;  // Target_CTLdir
    std::string mtlFolder;  // Target_MTLdir
    // [DMFdata]
    std::string dmfFolder;   // Target_DMFdir
    std::string workFolder;  // the copy the main window's workpiece commands start in
    // [NCdata]
    std::string ncFile;  // Target_NCfile
    // [OUTPUTdata]
    std::string logFolder;          // Target_LOGdir
    std::string verifyFolder;       // Target_VERIFYdir
    std::string verifySuffix = "txt";
    int verifyAppend = 0;           // CREATE MODE(VERIFY)
    int verifyNaming = 1;           // NAMING MODE(VERIFY): 1 FIXED, 2 AUTO
    // [ExecSelf]
    std::string selfExecOption = "-X2 VERDO!.NC";
    // [Save]
    int showState = 1;  // SHOW
    // [Sync]
    std::string syncShareName = "KIRVEXSYNC";
};
extern Settings g_settings;

extern OriginBlock g_originBlock;  // INITIAL SIZE2
extern std::string g_ncFolderSetting;  // Target_NCdir
extern std::string g_lengthFolder;     // Target_LENGTHdir
extern int g_lengthAppend;             // CREATE MODE(LENGTH) APPEND
extern int g_lengthNaming;             // NAMING MODE(LENGTH): 0 NO, 1 FIXED, 2 AUTO
extern int g_xOutputFactor;            // MACHINE TYPE: 1 MC, 2 LATHE

// ---- [Optimize] -------------------------------------------------------------------------------

extern int g_torqueMode;      // V-VALUE TORQUE
extern int g_optCutMode;      // OPT-CUT: 0 NO, 1 OPTIMIZE, 2 ESCAPE
extern int g_optAirCutMode;   // OPT-AIRCUT: 0 NO, 1 ESCAPE, 2 MAXOPTF, 3 other
extern int g_cutDataMode;     // CUT-DATA: 0 NO, 1 YES, 2 other, 3 BINARY, 4 BINARY-OPEN
extern int g_cutDataAutoName; // CUT-DATA NAME MODE AUTO
extern std::string g_cutDataSuffixTxt;
extern std::string g_cutDataSuffixBin;
extern int g_optNcMode;       // OPT-NC: 0 NO, 1 YES, 2 other (OPEN)
extern int g_optNcAutoName;   // OPT-NC NAME MODE AUTO
extern std::string g_optNcSuffix;
extern double g_approachFeed;  // V-APPROACH: read, then always 0
extern float g_escapeWidth;
extern float g_escapeHeight;
extern std::string g_optNcFolder;
extern std::string g_cutDataFolder;
extern int g_peakFilter;

// ---- [Mouse], [Save], [Sync] ------------------------------------------------------------------

extern int g_rightDragSwitch;  // MOVE SWITCH: 1 RBUTTONDOWN, 0 RBUTTONCLICK
extern int g_wheelReverse;     // WHEEL ZOOM REVERSE

extern int g_savePlacement;     // [Save] DISPLAY
extern int g_saveWorkColours;   // [Save] WORK COLOR
extern int g_saveToolColours;   // [Save] TOOL COLOR
extern int g_saveLineColours;   // [Save] LINE COLOR
extern int g_saveBackground;    // [Save] BACKGROUND
extern int g_commandMenuShown;  // [Save] VIEW_P

// The synchronisation area holds one state byte for each of at most eight instances.
constexpr int kMaxSyncInstances = 8;
// SYNC MODE codes as g_syncMode holds them.
enum SyncMode : int {
    SYNC_MODE_NO = 0,       // no synchronisation
    SYNC_MODE_SYNC = 1,     // instances run in step through the 9-byte area
    SYNC_MODE_MAPFILE = 2,  // each block is handed to an outside program through the map-file record
};
extern int g_syncMode;   // a SyncMode code
extern int g_syncTotal;  // SYNC TOTAL, 0..8
extern int g_syncNo;     // SYNC NO - 1, 0..7

// ---- reading ----------------------------------------------------------------------------------

// Reads the settings file into every value above, the [Define] values, the tool settings, the
// view values, the colours and the panel rectangles, and returns what the runs read of it: the
// run settings as they stand (the command line's move pitch, the defaults) with the file's keys
// read over them. Called once at start-up after the command line was parsed and before the
// definition files are read; the start-up stores the result in g_runSettings.
[[nodiscard]] RunSettings ReadSettings();
// The same from a profile already in memory (the settings path is set by the caller).
[[nodiscard]] RunSettings ReadSettingsFrom(const platform::ProfileFile& ini);

// INITIAL SIZE "(minX,minY,minZ,maxX,maxY,maxZ)" into g_workGrid.workBoxMin and g_workGrid.workBoxMax.
void ParseInitialSize(std::string_view text);
// INITIAL SIZE2 "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)" into g_originBlock.
void ParseInitialSize2(std::string_view text);

// Fills g_panelRects with the status panel's fixed cells.
void LayOutPanel();

// True when value begins, without regard to case, with word.
bool ValueStartsWith(std::string_view value, std::string_view word);

// Puts every value of this file and of define_settings.h back to its start value, and the run
// settings (g_runSettings = RunSettings{}).
void ResetSettings();

}  // namespace kx
