#pragma once
// Services of the display, the main window and the dialogs that the workpiece model, the
// definitions, the cutting engine and the NC interpreter use. The core only sees these
// declarations: the data is defined here with its start-up value, and every call goes through a
// replaceable hook whose default does nothing (or answers "none"). The display, the main window
// and the dialogs install the real services at start-up; tests install recording fakes.
//
// Keep per-cell work out of these hooks: a cutting kernel that re-projects cells reads the view
// values it needs instead of calling ProjectPoint per cell.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kx {

// ---- run state that the main window sets and the core reads --------------------------------

enum RunMode : int {
    RUN_IDLE = 0,
    RUN_REAL = 1,
    RUN_SKIP = 2,
    RUN_RESULT = 3,
    RUN_TIP_PATH = 4,
    RUN_COMMAND_PATH = 5,
};

enum StopMode : int {
    STOP_NONE = 0,
    STOP_M00 = 1,
    STOP_M01 = 2,
    STOP_SINGLE = 3,
    STOP_DEFINED = 4,
};

extern int g_runMode;
extern int g_fastRun;
extern int g_optimiseRun;
extern double g_controlPoint[3];
extern double g_prevControlPoint[3];
extern double g_stepPoint[3];
extern double g_movePitch;
extern int g_stepState;
extern int g_workFileKind;
extern int g_stopMode;
extern int g_stopRequest;
extern int g_runPaused;
extern int g_pumpDuringRun;
extern int g_englishUi;
extern int g_reloadCheckState;

// ---- operating-system values and the no-display flag ---------------------------------------

extern int g_noDisplay;
extern int g_osBuild;
extern int g_osVersionCode;
extern int g_processorCount;

// ---- display state that the core grows or reads ----------------------------------------------

// The screen area changed since the last redraw; empty while min > max.
struct DirtyRect {
    int maxX = -999999;
    int maxY = -999999;
    int minX = 999999;
    int minY = 999999;
};
extern DirtyRect g_dirtyRect;

extern int g_latticeStep;
extern double g_viewCentre[3];
extern double g_eyeDistance;
extern float g_shadeBandBottom;
extern float g_shadeBandTop;

// ---- the watched cell: used by the work grid (ResetWorkModel) and the cutting kernels ---------

// The cell picked by the user whose cut stops the run; g_gridCells + 1 means none.
extern int g_watchedCell;
// The cell's height when it was picked.
extern float g_watchedCellHeight;
// 1: only a cut of the cell at its picked height counts.
extern int g_cutPointFirstOnly;
// One-shot: a kernel lowered the watched cell; the run loop reads and clears it.
extern int g_watchedCellCut;

// ---- the work offset in effect: set by the NC interpreter and the controller file reader, read
// by the undo snapshot (model), the cutting engine and the display -------------------------------

extern double g_workOffset[3];

// ---- the load-limit point file of a run: opened by OpenLimitPointFileForKind (model/common),
// written and closed by the run ---------------------------------------------------------------

extern std::FILE* g_limitFile;
extern int g_limitFileMode;  // 1 "limitp.txt", 2 "limitsp.txt"
extern int g_limitFileLines;

// ---- hooks ---------------------------------------------------------------------------------

struct ServiceHooks {
    // Display.
    void (*projectPoint)(double x, double y, double z, std::int16_t* sx, std::int16_t* sy) = nullptr;
    void (*setLatticeStep)(int flag) = nullptr;
    void (*redrawDirtyRegion)(int flag) = nullptr;
    void (*centreViewOnModel)() = nullptr;
    // Main window and run control.
    void (*startProgress)(int mode, int total, const char* path, const char* japanese,
                          const char* english) = nullptr;
    void (*updateProgress)(int ignored) = nullptr;
    void (*endProgress)() = nullptr;
    void (*updateMainTitle)() = nullptr;
    void (*showAlarm)(int code) = nullptr;
    // A message box: returns the button pressed (1 OK/Yes, 0 No/Cancel). Default: answers 1.
    int (*messageBox)(const char* text, const char* caption, int flags) = nullptr;
    // Writes one line to kirvex.log.
    void (*logLine)(const char* text) = nullptr;

    // used by the tool file reader and the current-tool selection:
    // Allocates the tool picture buffers (the reader calls it only outside no-display mode).
    void (*allocToolOutline)() = nullptr;
    // The effective tool-top colour of the newly selected tool: when the tool-top pen exists and the
    // colour differs from colour slot 14, the display recreates the pen in it and stores it in slot 14.
    void (*setToolTopColour)(std::uint32_t colour) = nullptr;

    // used by the machine file reader:
    // The controller-link plug-in's KXSYNCGETNAME (machine name, out supported flag); null when absent.
    void (*syncGetName)(char* machineName, int* supported) = nullptr;

    // used by the DMF reader and the STL import, which change the pitch:
    // Selects the current tool again so that its footprint follows the new pitch (the tool
    // selection installs SelectCurrentTool with the current tool here).
    void (*reselectCurrentTool)() = nullptr;

    // used by the STL outline drawing:
    // Draws a polyline of count points (x0, y0, x1, y1, ...) with the first mark pen into the main
    // window's drawing context, taken by the caller with BeginWindowDraw.
    void (*drawMarkPolyline)(const std::int16_t* points, int count) = nullptr;

    // used by the NC line source (external editor) and the reset of the NC interpreter
    // (interference log):
    void (*editorFollowLine)(int editorKind, int line) = nullptr;
    void (*editorJumpToLine)(int editorKind, int line, int flag) = nullptr;
    void (*resetInterferenceLogState)() = nullptr;
};
extern ServiceHooks g_serviceHooks;

// The calls themselves; each forwards to its hook or does the neutral thing.
void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy);
void SetLatticeStep(int flag);
void RedrawDirtyRegion(int flag);
void CentreViewOnModel();
void StartProgress(int mode, int total, const char* path, const char* japanese, const char* english);
// Adds one to the progress counter; safe to call from several threads at once.
void StepProgress();
void AddProgress(int n);
void UpdateProgress(int ignored);
void EndProgress();
int ProgressCount();
void UpdateMainTitle();
void ShowAlarm(int code);
int ShowMessageBox(const char* text, const char* caption, int flags);
void WriteLogLine(const char* text);
// Selects the current tool again after the pitch changed (a DMF or STL load).
void ReselectCurrentTool();
// Draws a polyline of count points with the first mark pen on the main window (the STL outline).
void DrawMarkPolyline(const std::int16_t* points, int count);
void AllocToolOutline();
void SetToolTopColour(std::uint32_t colour);

// Message box flags the core passes (the main window maps them to its own boxes).
constexpr int MB_OK_ONLY = 0;
constexpr int MB_YES_NO = 4;
constexpr int MB_WARNING = 0x30;
constexpr int MB_ERROR = 0x10;

// Picks the English or the Japanese twin of a text by g_englishUi.
inline const char* Tr(const char* english, const char* japanese) {
    return g_englishUi ? english : japanese;
}

// ---- dialogs and integration values (used by the tool and machine file readers) ---------------

extern int g_shownTool;                // the tool shown by the tool display dialog
extern int g_toolView;                 // the picture state of that dialog (0, 1, 2)
extern int g_initialToolArg;           // the tool number given on the command line, 0 when none
extern int g_controllerLinkSupported;  // set by the controller-link plug-in after the machine NAME

// ---- view values, colours and the status panel that the settings reader fills -------------
// used by the settings reader (definitions), the colour file reader, the tool selection and the
// display, which draws with them.

// Light direction (unit length) and its azimuth and elevation in degrees.
extern double g_lightVector[3];
extern double g_lightAngles[2];
// View angles in degrees and the home angles a "home" view returns to.
extern float g_viewAzimuth;
extern float g_viewElevation;
extern float g_homeAngles[2];
extern int g_perspective;  // 1 on

// Colour values: red in the low byte, then green, then blue.
inline constexpr std::uint32_t MakeColour(int r, int g, int b) {
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}
inline constexpr int ColourRed(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
inline constexpr int ColourGreen(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int ColourBlue(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }

// Slots of the live colour table g_colours.
enum LiveColourSlot : int {
    COLOUR_WORK = 0,  // 1-7: PEN1 COLOR to PEN7 COLOR
    COLOUR_VERTICAL_CUT = 8,
    COLOUR_UP_CUT = 9,
    COLOUR_DOWN_CUT = 10,
    COLOUR_PENKI = 11,
    COLOUR_WORK2 = 12,
    COLOUR_TOOL_TOP = 13,
    COLOUR_TOOL_TOP_EFFECTIVE = 14,  // the colour g_toolTopPen was made in; not a setting
    COLOUR_TOOL_SIDE = 15,
    COLOUR_ARBOR = 16,
    COLOUR_ATTACHMENT = 17,
    COLOUR_TOP_PATH = 18,
    COLOUR_CONTROL_PATH = 19,
    COLOUR_CUT_PATH = 20,
    COLOUR_CONSTRUCTION = 21,
    COLOUR_PLUS = 22,
    COLOUR_MINUS = 23,
    COLOUR_BACKGROUND = 24,
};
constexpr int kLiveColourCount = 25;
constexpr int kEditColourCount = 24;
// The live table and the edit copy the colour file and the colour dialog fill (edit slots: 0-7 as
// live 0-7, 8 WORK COLOR2, 9 PENKI, 10 VERTICAL-CUT, 11 UP-CUT, 12 DOWN-CUT, 13 TOOL-TOP, 14-23
// live 15-24).
extern std::array<std::uint32_t, kLiveColourCount> g_colours;
extern std::array<std::uint32_t, kEditColourCount> g_editColours;
// The live slot each edit slot belongs to.
constexpr std::array<int, kEditColourCount> kEditToLiveColour = {0,  1,  2,  3,  4,  5,  6,  7,
                                                                 12, 11, 8,  9,  10, 13, 15, 16,
                                                                 17, 18, 19, 20, 21, 22, 23, 24};
// The start-up colours (the settings' defaults).
extern const std::array<std::uint32_t, kLiveColourCount> kDefaultColours;
void CopyColoursToEdit();
void CopyColoursFromEdit();

// Fixed rectangles of the status panel, laid out by the settings reader.
struct PanelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
constexpr int kPanelRectCount = 71;
extern std::array<PanelRect, kPanelRectCount> g_panelRects;
// State of the status panel's NC cell; the settings reader clears it.
extern int g_ncCellState;

// ---- command-line results the settings reader keeps -----------------------------------------
// set by the command line (dialogs and integration), read by the settings reader.

extern std::string g_iniFileArg;     // settings file name, "kirvex.ini"
extern std::string g_ctcFileArg;     // colour file name
extern int g_ctcGiven;
extern int g_ttlGiven;               // the given paths are already in g_defFiles
extern int g_ctlGiven;
extern int g_mtlGiven;
extern int g_workFileGiven;
extern int g_workBoxGiven;
extern std::string g_basicModelPath; // also the Basic Model the settings name
extern int g_basicModelGiven;        // a Basic Model file is fixed
extern int g_cmdWindowGiven;
extern int g_cmdWindowRect[4];       // x, y, height, width; also [Save] X, Y, HEIGHT, WIDE
extern int g_jobDiffPaint;           // difference painting asked: the DIFFERENCE keys are not read
extern int g_startPosGiven;          // CONTROL POINT is not read
extern int g_jobOffset;              // OFFSET VALUE is not read

// ---- values of the dialogs that the settings fill -------------------------------------------
// used by the workpiece edits (offset, thinning, difference painting), the NC line source (block
// skip, editor), the tool display and the settings reader.

extern float g_offsetValue;
extern int g_thinCount;   // at least 2
extern int g_thinXEdge;   // 1 = keep the last column
extern int g_thinYEdge;   // 1 = keep the last row

// DifferencePaintSettings.
extern int g_diffArea;        // 1 plus, -1 minus
extern double g_diffMargin;
extern int g_diffDirection;   // 0 height, 1 normal
extern int g_diffUsePen;
extern int g_diffPen;         // 1 to 7
extern int g_diffKeepColour;  // 0 keeps the cells' colour
extern double g_diffWidth;

extern int g_soundsOn;
extern int g_toolDialogVisible;

// Block skip: switch 0 for a plain "/", 1-9 for "/1".."/9"; the CTL file sets them too.
extern int g_blockSkipSwitches[10];
extern int g_blockSkipAny;  // any switch on (g_blockSkipOn to the block-skip dialog)

// EditorSettings.
constexpr std::size_t kEditorTextSize = 256;
extern std::string g_editorProgram;
extern std::string g_editorOption;
extern int g_editorMacroNo;
extern std::string g_editorMacroName;
extern int g_editorSelectOpen;  // choose the file before opening it in the editor
extern int g_editorCloseEnd;    // close the editor at the end
extern std::string g_ttlEditorProgram;
extern std::string g_ctlEditorProgram;
extern std::string g_mtlEditorProgram;
extern std::string g_iniEditorProgram;
extern std::string g_defEditorProgram;
extern std::string g_cutDataViewer;  // the message-file editor (EXEC_MON_EDITOR)
extern int g_editorKind;             // 99 when the editor-link plug-in took the editor
extern int g_editorWindowOpen;
extern int g_editorCanJump;

// Editor-link plug-in entries (null when absent): each may rewrite the 256-byte text in place.
struct EditorPluginEntries {
    void (*execProgram)(char* text) = nullptr;  // KXEDITOREXECPROGRAM
    void (*execOption)(char* text) = nullptr;   // KXEDITOREXECOPTION
};
extern EditorPluginEntries g_editorPlugin;

// ---- load rotation and output work file -----------------------------------------------------
// used by the DMF reader (rotated load), the STL import and the STL/VRML export; set by the rotary
// dialog, the save dialog and the command line.

extern int g_rotaryLoad;          // 1: rotate the next load
extern int g_rotaryAxis;          // 0 X, 1 Y, 2 (or any other value) Z
extern double g_rotaryAngle;      // degrees; set it with SetRotaryAngle
extern double g_rotarySin;        // sine and cosine of g_rotaryAngle
extern double g_rotaryCos;
extern double g_rotaryCentre[3];
extern int g_reverseLoad;         // 1: the next load is reversed (no STL outline then)
extern std::string g_outputWorkPath;  // the output work file of the exports and the save command

// Stores the angle with its sine and cosine.
void SetRotaryAngle(double degrees);

// Resets the values of the sections above (called by ResetServices).
void ResetSettingsServices();

// ---- the command-line request --------------------------------------------------------------
// set once by the command line (dialogs and integration); read by the main window's load, edit,
// save and run commands, the run set-up and the batch, which clears each job as it sends it.

extern int g_iniGiven;            // a settings file was named
extern int g_ncFileGiven;         // an NC program was named and opens (path in g_ncPath)
extern std::string g_mergeModelPath;  // the model the merge job merges
extern int g_outputWorkKind;      // -O: 0 none, 1 DMF, 2-4 STL, 5-6 VRML, 7-9 saver slot 1-3
extern int g_idealProcessor;      // -G: processor of the GUI thread, -1 none
// Load modifiers of the next load.
extern int g_reverseDirection;    // 1 X, 2 Y
extern int g_keepPenki;           // the reverse keeps the paint,
extern int g_keepPenColour;       // the pen colours,
extern int g_keepCutDirection;    // the cutting-direction colours
// CommandLineJobs (g_jobOffset, g_jobDiffPaint and g_noDisplay are above).
extern int g_commandLineRun;      // 0 none, 1-7 the run request of -X1..-X7
extern int g_batchFast;
extern int g_batchSimPlugin;      // 0, or simulator plug-in slot 1-3
extern int g_batchNoOpen;         // the report and the lists a run writes are not opened
extern int g_batchNoOpenLogs;     // the interference and limit logs are not opened
extern int g_verifyRequest;       // 0 none, 1 report, 5 report and exit, 6 the same without display
extern int g_verifyAfterRun;
extern int g_jobMerge;            // 1 keep the higher Z, -1 the lower
extern int g_jobMove;             // 1 shift by g_moveShift, 2 minimum corner to g_movePosition
extern int g_jobRotate;           // 1 90 degrees, 2 180, 3 -90, 4 mirror X, 5 mirror Y
extern int g_jobPaint;            // 1 paint all, 2 peel the paint
extern int g_jobRemovePen;        // pen 1-7, 8 every pen
extern int g_jobModPlugin;        // 0, or modifier slot + 1
// used by the load, definition and NC selection commands, which clear it, and by the view's
// Basic Model difference lines: which difference lines are drawn (0 none).
extern int g_basicDiffMode;
// The move edit's values (move dialog and -XMS, -XMO).
extern double g_moveShift[3];
extern double g_movePosition[3];
// Resets the values of this section (called by ResetServices).
void ResetCommandLineServices();

// ---- file dialog results and special loads ----------------------------------------------------
// set by the file dialogs (dialogs and integration) and read by the load, save and Basic Model
// commands of the main window; the load and merge commands set the two load flags, which choose
// the label of the open dialog's OK button.

extern int g_modelFileKind;       // the type chosen in the last Basic Model open dialog
extern int g_saveWorkKind;        // 1 DMF, 2-4 the STL forms, 5-6 the VRML forms, 7-9 saver slot 1-3
extern int g_choosingBasicModel;  // the Basic Model is being chosen
extern int g_mergeLoading;        // the merge load is under way

// ---- file-name suffix lists ---------------------------------------------------------------------
// used by the command line, the file dialogs and the work-file loaders (model files of the loader
// plug-ins): the test of a file name against a plug-in's suffix list.

// 0 when enabled is 0 (a slot without a library). Otherwise 1 when one of the ";"-separated
// entries of the list equals, ignoring ASCII case, as many characters at the end of the name;
// else 0. An empty entry matches nothing: a stray ";" in a plug-in's list must not make that
// plug-in claim every file.
int MatchExtensionList(int enabled, std::string_view name, std::string_view list);

// ---- display values the model reads: used by the difference lines and the picked-cell
// measurements of the workpiece model; the display keeps them ----------------------------------

// The lattice range on screen: largest visible column, largest visible row, smallest visible
// column, smallest visible row.
extern int g_visibleCells[4];
enum VisibleIndex : int { VIS_MAX_COL = 0, VIS_MAX_ROW = 1, VIS_MIN_COL = 2, VIS_MIN_ROW = 3 };
// The cell picked with the mouse: column (-1 none) and row.
extern int g_pickedCell[2];

// ---- the view projection: used by the cutting kernels and the display --------------------------
// The terms of one projection of the view. The display fills g_viewProjection whenever it
// projects the lattice; a kernel that re-projects the cells it changes projects with it inline
// (ProjectWithView), so its points equal those of a full repaint to the pixel.
struct ViewProjection {
    double ca = 1.0, sa = 0.0;  // cos a, sin a
    double ce = 1.0, se = 0.0;  // cos e, sin e (e the elevation)
    double scale = 1.0;
    double ox = 0.0, oy = 0.0;
    double cx = 0.0, cy = 0.0, cz = 0.0;
    double eye = 0.0;  // eye distance D
    int mode = 0;      // 0 plan, 1 side, 2 orthographic, 3 perspective
};

// Screen coordinates in doubles before truncation.
inline void ProjectViewRaw(const ViewProjection& p, double x, double y, double z, double& fx, double& fy) {
    const double dx = x - p.cx, dy = y - p.cy, dz = z - p.cz;
    const double u = dx * p.ca - dy * p.sa;
    const double v = dx * p.sa + dy * p.ca;
    switch (p.mode) {
        case 0:
            fx = u * p.scale + p.ox;
            fy = -v * p.scale + p.oy;
            return;
        case 1:
            fx = u * p.scale + p.ox;
            fy = -dz * p.scale + p.oy;
            return;
        default: {
            const double w = v * p.ce + dz * p.se;
            double f = p.scale;
            if (p.mode == 3) f = p.scale * p.eye / (p.eye - (dz * p.ce - v * p.se));
            fx = u * f + p.ox;
            fy = -w * f + p.oy;
            return;
        }
    }
}

// Truncation toward zero into int16, clamped: a point far off screen lands on the edge of the
// int16 range instead of wrapping around onto the screen.
inline std::int16_t ScreenInt16(double v) {
    if (!(v > -32768.0)) return -32768;  // also NaN
    if (v >= 32767.0) return 32767;
    return static_cast<std::int16_t>(static_cast<int>(v));
}
// The same into int, clamped well inside the int range.
inline int ScreenInt(double v) {
    constexpr double kLimit = 1073741823.0;
    if (!(v > -kLimit)) return -1073741823;
    if (v >= kLimit) return 1073741823;
    return static_cast<int>(v);
}

inline void ProjectWithView(const ViewProjection& p, double x, double y, double z, std::int16_t& sx, std::int16_t& sy) {
    double fx, fy;
    ProjectViewRaw(p, x, y, z, fx, fy);
    sx = ScreenInt16(fx);
    sy = ScreenInt16(fy);
}
extern ViewProjection g_viewProjection;

// ---- services the NC interpreter uses ---------------------------------------------------------
// used by the NC line source, the stop test, the reset of the interpreter and the plug-in
// queries (nc); the main window, the editor link and the plug-in loader fill them.

// The full path of the NC program (at most 255 characters); the line source opens it.
constexpr std::size_t kNcPathMax = 255;
extern std::string g_ncPath;
// The drive and folder part of a path with its trailing separator ("" when it has none).
void GetFolderPart(const std::string& path, std::string& folder);

// Keeps the external editor on the NC line being run, and makes it show a given line.
void EditorFollowLine(int editorKind, int line);
void EditorJumpToLine(int editorKind, int line, int flag);
// Asks the controller-link plug-in whether it supports the machine; leaves *supported alone while
// no plug-in answers.
void SyncGetName(char* machineName, int* supported);

// The interference state of the current block; the interpreter clears it at every block and at
// reset. ResetInterferenceLogState clears the state fields of the interference log.
extern int g_interferenceState;
void ResetInterferenceLogState();

// NC-comment plug-in: queries on (menu switch) and its entries (null when absent).
extern int g_ncComEnabled;
using NcComToolEntry = void (*)(const char* lineOrPath, int* kind, float* diameter, float radius[2], float* e,
                                float* f, float baseAngle[2], float sideAngle[2], float tipWidth[2],
                                float* cuttingLength, char name[256], float* shift, int* pen, int* answer);
using NcComToolLengthEntry = void (*)(const char* lineOrPath, int* form, float* length, float* neckStart,
                                      float* neckRise, float extra[3], int* answer);
using NcComArborEntry = void (*)(const char* lineOrPath, int* present, int* form, int* count, float diameters[11],
                                 float lengths[10], int stageFlags[10], int* answer);
struct NcComPluginEntries {
    NcComToolEntry tool = nullptr;              // DEDIZORTOOL
    NcComToolLengthEntry toolLength = nullptr;  // DEDIZORTOOLLEN
    NcComArborEntry arbor = nullptr;            // DEDIZORARBOR
    NcComToolEntry toolFile = nullptr;          // DEDIZORTOOLF
    NcComToolLengthEntry toolLengthFile = nullptr;
    NcComArborEntry arborFile = nullptr;
};
extern NcComPluginEntries g_ncComPlugin;

// Reader plug-ins: the slot that owns the current program (-1: the built-in text reader) and the
// entries of each slot (null when absent).
constexpr int kReaderPluginSlots = 3;
constexpr std::size_t kPluginMoveDataSize = 800;
using ReadPathEntry = void (*)(int* lineNo, int* code, double point[3], double target[3], double centre[3],
                               int* plane, double* feed, unsigned char* moveData, int* colour, int* more);
struct ReaderPluginEntries {
    void (*open)(const char* ncPath) = nullptr;                 // KXREADOPEN
    void (*startPoint)(double start[3]) = nullptr;              // KXREADSTARTPOINT
    ReadPathEntry path = nullptr;                               // KXREADPATH
    void (*close)() = nullptr;                                  // KXREADCLOSE
    void (*totalBlock)(const char* ncPath, int* total) = nullptr;  // KXREADTOTALBLOCK
};
extern int g_readerPlugin;
extern std::array<ReaderPluginEntries, kReaderPluginSlots> g_readerPluginSet;
// The entries of the active reader, or null with the built-in reader.
const ReaderPluginEntries* ActiveReaderPlugin();

// One record of KXREADPATH as the interpreter keeps it; the line number, the path colour and the
// opaque move data are beside it.
struct PluginPathRecord {
    int code = 0;  // below 1000 a motion mode, from 1000 a tool change to code - 1000
    double point[3] = {0, 0, 0};
    double target[3] = {0, 0, 0};
    double centre[3] = {0, 0, 0};
    int plane = 17;
    double feed = 0.0;
};
extern PluginPathRecord g_readerRecord;
extern int g_readerLineNo;
extern int g_pluginPathColour;
extern std::array<unsigned char, kPluginMoveDataSize> g_pluginMoveData;

// Resets the values of this section (called by ResetServices).
void ResetNcServices();

// ---- picked points ----------------------------------------------------------------------------
// used by the repair tools (model), the mouse picking and the point path; the main window's
// start-up allocates the two buffers (10,000 points) and frees them at shutdown.

constexpr int kPathPointCapacity = 10000;
extern float* g_pathPoints;            // x, y, z of each point (program coordinates)
extern std::uint8_t* g_pathPenFlags;   // pen flag byte of each point
extern int g_pathPointCount;

// ---- used by the cutting kernels -----------------------------------------------------------

// The load correction for very short moves (PEAK FILTER ON): the run loop arms it for a move of
// one short sub-step and disarms it at the start of every other move.
struct ShortStepLoad {
    int armed = 0;
    double bandWidth = 0.0;       // the XY length of the move
    double depthThreshold = 0.0;  // 5 x the sub-step length
    double factor = 1.0;          // (XY length)^2 / cell area
};
extern ShortStepLoad g_shortStepLoad;

// Puts every value of this file back to its start-up default (tests call it in their fixtures).
void ResetServices();

}  // namespace kx
