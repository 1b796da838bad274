#pragma once
// The controller definition (CTL file): the NC controller whose programs are simulated. Its
// dialect, units and number forms, checks, text replacements, stop rules, look-ahead and
// compensation options, canned-cycle, scaling and rotation defaults, the mapping of NC address
// letters to the model's axes, and the controller's memories (tool offsets, F codes, work offsets,
// reference points).
//
// ReadControllerFile fills everything below from g_defFiles.ctlPath. Every read starts from the
// defaults, except the values marked "kept": those keep the last value any file gave.
//
// The offset memories, the work-offset table and the few interpreter values the file sets are
// declared here so that the NC interpreter, which sits above the definitions, uses these very
// records.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/run_settings.h"

namespace kx {

// ---- limits of the tables -----------------------------------------------------------------------

constexpr std::size_t kCtlNameSize = 256;      // NAME(MAX20) text, bytes
constexpr int kMaxStopStrings = 22;            // STOP CHARACTER pieces
constexpr std::size_t kStopStringSize = 10;    // bytes of one stop string
constexpr int kMaxStopSignals = 10;            // WAIT M-CODE entries
constexpr std::size_t kSignalFileNameSize = 14;  // bytes of a signal file name
constexpr int kMaxReplacePairs = 30;           // REPLACE pairs
constexpr int kOffsetMemorySize = 1000;        // D, H and F memories 0..999
constexpr int kWorkOffsetCount = 201;          // EXOFS (0), G54..G59 (1..6), WK7..WK200
constexpr int kFirstCycleG = 70;               // G CLEARANCE lines: G70..G89
constexpr int kLastCycleG = 89;
constexpr int kReferencePointCount = 4;        // REF-PT1..REF-PT4
constexpr int kMaxPreReadLines = 10;           // the look-ahead queue holds ten lines

// Dialect codes.
constexpr int DIALECT_FANUC = 0;  // also MAZAK and SIEMENS
constexpr int DIALECT_OSP = 1;
constexpr int DIALECT_HEIDENHAIN = 11;

// DECIMAL POINT modes.
constexpr int DECIMAL_POINT_NO = 0;
constexpr int DECIMAL_POINT_YES = 1;
constexpr int DECIMAL_POINT_OTHER = 2;
constexpr int DECIMAL_POINT_NORMAL = 3;

// ---- ControllerDef ------------------------------------------------------------------------------

extern std::string g_ctlName;  // NAME(MAX20); kept when a file has none
extern int g_ctlNameLength;    // its length in bytes
extern int g_ctlNameColours[6];  // text r, g, b, background r, g, b (0..255)

extern int g_unitDivisor;        // least input increments per millimetre: 100, 1000, 10000
// The minimum move length (half the least increment) and CHECK RADIUS OFFSET are read into the
// run settings (model/run_settings.h).
extern int g_angleUnitDivisor;   // 1000 or 100000
extern int g_scaleUnitDivisor;   // 1000 or 100000
extern int g_decimalPointMode;   // DECIMAL_POINT_*
extern int g_dialectCode;        // DIALECT_*
extern int g_productFanuc;
extern int g_productOsp;
extern int g_productMazak;
extern int g_productSiemens;
extern int g_productHeidenhain;
extern char g_eorChar;           // start code of a program; ' ' means none

extern int g_preReadLines;       // PRE READ: look-ahead lines of the compensation, 0..10 (g_preRead)
extern int g_onlyG40Mode;        // ONLY G40: 1 OFFSET, 2 RESET
extern int g_concaveArcFeedAdjust;
extern int g_checkReverseArc;
extern int g_initialPlane;       // 17, 18 or 19
extern int g_returnLevelMode;    // 0 R point, 1 initial level
extern int g_checkF0;
extern float g_rTolerance;       // kept; 1000000 at program start
extern int g_codeCheck;
extern std::string g_checkChars;  // CHECK CHAR: characters allowed besides digits
extern int g_checkCharsLength;
extern float g_smoothAngle;       // kept; 2 at program start
extern int g_feedrateMode;        // 0 DIRECT, 1 INDIRECT, 2 AUTO1, 3 AUTO2
extern int g_offsetMemoryType;    // 1 type A, 2 type B, 3 type C
extern int g_g92Mode;             // 0 NORMAL, 1 MOVE
extern int g_g49Mode;             // 0 NORMAL, 1 KEEP
extern int g_g00Mode;             // 0 LINE, 1 ASYNC1, 2 ASYNC2, 9 UNKNOWN
extern int g_g00PathLine;

// STOP CHARACTER strings (each at most 10 bytes).
extern std::array<std::string, kMaxStopStrings> g_stopStrings;
extern int g_stopStringLengths[kMaxStopStrings];
extern int g_stopStringCount;

// WAIT M-CODE: M codes that wait until an outside program deletes their signal file. Names are
// plain file names in the run folder.
struct StopSignalEntry {
    int mCode = 0;
    std::string fileName = "waitfile";
};
// (The run control's g_stopSignalMCodes and g_stopSignalFiles are the fields of these entries.)
extern std::array<StopSignalEntry, kMaxStopSignals> g_stopSignals;
extern int g_stopSignalCount;

extern double g_cycleClearance[kLastCycleG + 1];  // indexed by the G number 70..89
extern int g_cycleK0Ignore;
extern int g_cycleL0Ignore;
extern float g_g73Return;     // kept; 1.0 at program start
extern float g_g83Clearance;  // kept; 1.0 at program start

// Axes: the NC letter that drives the model's X, Y and Z, the arc-centre letters, the names shown.
extern char g_axisLetters[3];
extern char g_centreLetters[3];
extern char g_axisNames[3];
extern int g_axisNegative[3];
extern char g_axisLabels[3][3];  // status-panel labels: tab, name, terminator

// The plane table (signed plane code for programmed G17, G18, G19; negative = reversed) and the
// axis triple (first and second plane axis, tool axis).
struct AxisOrientation {
    int planeTable[3] = {17, 18, 19};
    int axes[3] = {0, 1, 2};
};
extern AxisOrientation g_axisOrientation;

extern float g_referencePoints[kReferencePointCount][3];  // REF-PT1..4 at [0..3]; kept
extern int g_referencePointSet[kReferencePointCount];

// REPLACE pairs applied to every NC line; a replacement may be empty.
extern std::array<std::string, kMaxReplacePairs> g_replaceFrom;
extern std::array<std::string, kMaxReplacePairs> g_replaceTo;
extern int g_replaceCount;

// ---- records of the NC interpreter that the file fills --------------------------------------------

// OffsetMemory: D radius and H length offsets with their wear (cleared at each read), F codes
// (kept: a file without F lines leaves them).
extern std::array<float, kOffsetMemorySize> g_dRadius;
extern std::array<float, kOffsetMemorySize> g_dRadiusWear;
extern std::array<float, kOffsetMemorySize> g_hLength;
extern std::array<float, kOffsetMemorySize> g_hLengthWear;
extern std::array<float, kOffsetMemorySize> g_feedCodes;

// WorkOffsetTable: entry 0 the external offset (EXOFS), 1..6 G54..G59, 7..200 the further work
// systems; cleared at each read.
// Each entry is X, Y, Z.
extern double g_workOffsets[kWorkOffsetCount][3];
extern double g_localShifts[kWorkOffsetCount][3];

extern int g_workIndex;  // active work system: 1 (G54), 0 with OSP
// The work offset in effect, g_workOffset, is declared in model/services.h (the undo snapshot
// keeps it); the read sets it from the active entry.

// The active plane (±17, ±18, ±19) and its axes (first, second plane axis, tool axis).
extern int g_planeCode;
extern int g_planeAxes[3];

// Scaling and rotation defaults of the interpreter.
extern int g_scaleAxisOn[3];
extern double g_scaleAxisFactors[3];
extern double g_scaleCentre[3];
extern double g_rotationDefaultAngle;

extern int g_inFileSubMode;        // RUN TYPE MEMORY: subprograms stored in the program's own file
extern int g_offsetAlarmPending;   // the compensation's pending alarm, cleared at each read

// Calls into the NC interpreter's records that the read makes (the interpreter installs them).
struct ControllerFileHooks {
    // Frees the in-file subprogram index and the program text and empties the call stack.
    void (*resetSubprogramState)() = nullptr;
    // Adds the paths of the job's files that the window knows (the work file, the log file).
    void (*addJobFiles)(std::vector<std::string>& paths) = nullptr;
};
extern ControllerFileHooks g_controllerFileHooks;

// ---- operations ---------------------------------------------------------------------------------

// Reads the CTL file at g_defFiles.ctlPath. A file that cannot be opened leaves the defaults,
// sets ctlLoaded to -1 and keeps the axis labels, the plane table and the work offset in effect.
// A line whose index or name does not fit its table is skipped whole.
void ReadControllerFile();

// Empties the REPLACE pairs.
void FreeReplaceStrings();

// True when path names a file the job itself uses: the NC program, the settings, definition and
// colour files, the work, Basic Model and merge models and the output work file, and those the
// window adds (addJobFiles). A file counts by what it is, whatever name leads to it; a file not
// made yet by where it would be. A WAIT M-CODE signal file must never be one of them.
bool IsFileOfTheJob(const std::string& path);
// The WAIT M-CODE names of the last read that are files of the job, kept instead of deleted. Each
// is a log line, written at once or, while the start-up holds its lines (g_holdToolRefusals), by
// LogKeptSignalFiles.
extern std::vector<std::string> g_keptSignalFiles;
void LogKeptSignalFiles();
// Calls the interpreter's reset of the subprogram state when installed.
void ResetSubprogramState();
// The plane table and the axis triple from the axis letters, names and negative flags.
void DeriveAxisOrientation();
// Maps the programmed plane code g_planeCode (17, 18, 19; other counts as 19) through the plane
// table into the signed plane code and g_planeAxes.
void SelectPlaneAxes();

// True for a signal-file name the reader may create and delete: a plain name in the run folder
// (no folder separator, no drive, not "." or "..", no more than 14 bytes).
bool IsUsableSignalFileName(std::string_view name);

// Puts every value of this file back to its program-start value (the kept values included).
void ResetControllerDef();

}  // namespace kx
