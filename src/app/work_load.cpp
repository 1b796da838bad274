/*
 * Runs a work load from picking the file to showing the new model. WorkLoadCommand settles the
 * path, classifies it by its name, takes a backup of the present model and hands over to the DMF,
 * STL or plug-in loader, or builds a block from the work box when the path is empty. The loaders
 * write straight into g_workGrid, so a failure after the backup has to restore it; success drops
 * it and goes on to imprint, control point, undo copy, filters and view. The rotary and reverse
 * flags are shared globals that EndLoad clears on the way out.
 */
#include "app/work_load.h"
#include "display/lattice.h"
#include "display/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_services.h"
#include "app/commands.h"
#include "app/flip_press.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/output_files.h"
#include "run/run_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/title.h"
#include "app/work_backup.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/command_line_request.h"
#include "model/common.h"
#include "model/dmf_file.h"
#include "model/nc_services.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "model/text_helpers.h"
#include "model/undo.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "nc/modal_state.h"
#include "resources/dialog_ids.h"

namespace kx {

using namespace platform;

// Changed only for a path from the command line: cleared before the search, set once a file there
// could be opened. Dialog and dropped files leave it as it was.
int g_workFileFound = 0;
std::string g_workFileTitle;
int g_pluginStartMode = 0;
double g_pluginStartPoint[3] = {0, 0, 0};

namespace {

// Tests by opening and closing again, so it speaks only for that moment; the loaders receive the
// path, not this handle.
bool CanOpen(const std::string& path) {
    std::FILE* f = OpenStream(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

void SetDragCursorNow() {
    SetDragCursor();
}

// Decides between log and message box: one of these conditions is enough to send a missing file to
// the log.
bool UnattendedLoad() {
    return g_commandLineRun >= 5 || g_jobOffset != 0 || g_jobPaint != 0 || g_jobRemovePen != 0 ||
           g_noDisplay != 0;
}

void GreyDifferencePaint() {
    EnableMenuItem(g_mainMenu, 32893, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
}

// The missing file: a log line in unattended jobs, a box otherwise. A file that is there but is
// no work file to read (a pipe, a device, a folder) is named for what it is.
void ReportMissing(WindowId window, const std::string& path) {
    const ReadRefusal why = ProbeRegularFile(path);
    const bool refused = IsNotAFileOfItsKind(why);
    const std::string reason =
        refused ? ReadRefusalText(why) : std::string(Tr(kWorkMissingEn, kWorkMissingJa));
    if (UnattendedLoad()) {
        // The reason is already in the user's language, so the same text fills both the English
        // and the Japanese place.
        LogMissingInput(path, reason.c_str(), reason.c_str());
    } else {
        ShowBox(window, path, reason, MB_OK | MB_TOPMOST);
    }
}

// The end of every load (also a cancelled one).
int EndLoad(int answer) {
    // The load command only sets these flags; left standing, they would turn or press the next
    // plain load as well.
    g_rotaryLoad = 0;
    g_reverseLoad = 0;
    if (!g_workFilePath.empty()) g_workFileTitle = GetFileNamePart(g_workFilePath, false);
    SetDragCursorNow();
    return answer;
}

// A failed load: the old model comes back; the view shows it again. A result of 0 was reported
// already.
void RefuseLoad(WindowId window, int result) {
    // The restore comes first, so the old model is back in place before the result is shown. The
    // lattice is projected again only if a model really returned; otherwise the window is just
    // repainted.
    const bool restored = RestoreWorkBackup() != 0;
    if (result != 0) ShowLoadResult(result);
    if (!g_noDisplay) {
        if (restored && g_workGrid.modelKind > 0) {
            display::ProjectLattice();
            g_viewChanged = 1;
        }
        InvalidateRect(window, nullptr, true);
        UpdateWindow(window);
    }
}

// A DME file skips format detection: the scan of its extents comes first, then the storage, then
// the heights. For other names LoadStlWork detects the format, and g_workFileKind takes it only on
// success.
int StlOfKind(int kind, const std::string& path) {
    if (kind == WORK_FILE_DME) {
        const int sized = ScanStlExtents(STL_BINARY, path);
        if (sized != LOAD_OK) return sized;
        if (AllocWorkStorage(1) == 0) return LOAD_NO_MEMORY;
        g_workGrid.storageReady = 1;
        if (LoadStlIntoWork(STL_BINARY, path) == 0) return LOAD_DAMAGED;
        ResetWorkModel();
        ClearCellLineNumbers();
        ClearCellAttributes();
        return LOAD_OK;
    }
    int found = STL_NONE;
    const int result = LoadStlWork(path, found);
    if (result == LOAD_OK) g_workFileKind = found;
    return result;
}

bool Finite3(const double v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A loader answer that cannot be used; the caller puts the previous model back.
constexpr int kLoaderRefused = 2;

// The answer 2 stays apart from 1 (loaded), 0 (ended silently) and the negative load results, so
// the caller knows that the fault has been reported already.
int RefuseLoaderLoad(const LoaderPluginEntries& p, const std::string& fault) {
    RefuseLoaderAnswer(p.library, fault, "the work is left as it was.", "KIRVEX2000");
    return kLoaderRefused;
}

// Loader plug-in of slot: 1 loaded, 0 ended silently, kLoaderRefused (reported), or a
// WorkLoadResult below 0.
int LoadThroughPlugin(int slot, const std::string& path) {
    WorkGrid& grid = g_workGrid;
    const LoaderPluginEntries& p = g_loadPluginSet[static_cast<std::size_t>(slot)];
    // Starts at 1 so that a plug-in without a parameter entry passes; an answer other than 1 ends
    // the load without a message.
    int ok = 1;
    if (p.parameter != nullptr) p.parameter(&ok);
    if (ok != 1) return 0;
    SetCursor(IDC_WAIT);
    g_pluginStartMode = 0;
    if (p.startPoint != nullptr) p.startPoint(&g_pluginStartMode, g_pluginStartPoint);
    // A given start point that is not a number would put the tool nowhere: it is placed as
    // without one.
    if (g_pluginStartMode == 2 && !Finite3(g_pluginStartPoint)) g_pluginStartMode = 0;
    if (p.getWorkSize == nullptr || p.loadWork == nullptr) return 0;
    double maximum[3] = {0, 0, 0}, minimum[3] = {0, 0, 0}, pitch = 0.0;
    p.getWorkSize(path.c_str(), maximum, minimum, &pitch);
    // A negative pitch ends the load silently, while 0 leaves the choice to ChooseWorkPitch below.
    // A plug-in answering 0.2 gets 0.2; one answering 0 gets what is then in grid.pitch.
    if (pitch < 0.0) return 0;
    const std::string sizeFault = LoaderWorkSizeFault(maximum, minimum, pitch);
    if (!sizeFault.empty()) return RefuseLoaderLoad(p, sizeFault);
    // The box enters the live grid only after the size check; refusals from here on depend on the
    // caller's backup.
    for (int i = 0; i < 3; ++i) {
        grid.workBoxMax[i] = maximum[i];
        grid.workBoxMin[i] = minimum[i];
    }
    if (pitch == 0.0 && ChooseWorkPitch() == 0) return LOAD_DAMAGED;
    SetWorkPitch((pitch == 0.0) ? grid.pitch : pitch);
    // The current tool is selected again because it is set up for a grid pitch, which has just
    // changed.
    if (IsToolNumber(g_currentToolNo)) SelectCurrentTool(g_currentToolNo, 0, grid.pitch);
    if (SizeGridFromBox() == 0) return LOAD_NO_MEMORY;
    grid.bottomZ = grid.floorZ;
    g_basicDiffMode = 0;
    if (AllocWorkStorage(1) == 0) return LOAD_NO_MEMORY;
    grid.storageReady = 1;
    const auto cells = static_cast<std::size_t>(grid.cells);
    // Cells whose attribute the plug-in leaves alone must read as 0, or the uniform test below
    // would take old marks for a shaped model.
    std::fill(grid.attr, grid.attr + cells, CellAttribute{0});
    // The plug-in gets pointers to copies, so whatever it writes there cannot alter the grid's own
    // size and can be compared with it afterwards.
    int nx = grid.nx, ny = grid.ny;
    double loadPitch = grid.pitch;
    p.loadWork(path.c_str(), &loadPitch, &nx, &ny, grid.z, grid.attr, grid.line);
    // The buffers were made for our size and pitch; a plug-in that answers another size filled a
    // grid of another shape. A height that is not a number would pass every later comparison unseen.
    const std::string gridFault = LoadedGridFault(grid.pitch, grid.nx, grid.ny, loadPitch, nx, ny, grid.z);
    if (!gridFault.empty()) return RefuseLoaderLoad(p, gridFault);
    float top = -999999.0f;
    for (std::size_t i = 0; i < cells; ++i) top = std::max(top, grid.z[i]);
    grid.modelMax[2] = top;
    // Uniform means that each cell has the top height and attribute 0: heights 10, 10, 10 stay
    // uniform, while 10, 10, 9.5 make a grid. Share mode starts as a grid, which also ends the
    // scan at once.
    grid.modelKind = g_shareMode ? MODEL_GRID : MODEL_UNIFORM;
    for (std::size_t i = 0; i < cells && grid.modelKind != MODEL_GRID; ++i)
        if (grid.z[i] != top || grid.attr[i] != 0) grid.modelKind = MODEL_GRID;
    // The highest loaded cell replaces the top the plug-in declared: declared 50 with a highest
    // cell of 48 gives 48.
    grid.workBoxMax[2] = top;
    ResetWorkModel();
    if (g_rotaryLoad) {
        // Damage and lack of memory fail the whole load; other answers go to ShowWriteResult and
        // the load carries on.
        const int turned = RotateWorkThroughDmf();
        if (turned == LOAD_DAMAGED || turned == LOAD_NO_MEMORY) return turned;
        ShowWriteResult(turned);
    }
    // Placed here because the load command skips this step for plug-ins. It must follow the height
    // scan, since modes 0 and 1 read the model's top.
    PlaceControlPoint(g_pluginStartMode, g_pluginStartPoint);
    for (int i = 0; i < 3; ++i) g_runSession.runStartPoint[i] = g_controlPoint[i];
    SetInitialWorkOffset();
    return 1;
}

}  // namespace

// The order decides who wins: a plug-in cannot claim .DMF but can take .DME or .STL before the
// built-in readers. Slot index 1 gives 6 + 1 = 7.
int WorkFileKindOfName(const std::string& path) {
    if (EndsWithNoCase(path, ".DMF")) return WORK_FILE_DMF;
    const int slot = LoaderSlotOfName(path);
    if (slot >= 0) return WORK_FILE_LOADER_FIRST + slot;
    if (EndsWithNoCase(path, ".DME")) return WORK_FILE_DME;
    return WORK_FILE_STL;
}

// Needs modelMax[2] of the new model. In mode 1 with a top of 50, a Z of 30 rises to 50 and a Z of
// 80 stays; a mode other than 1 or 2 acts as 0.
void PlaceControlPoint(int mode, const double specified[3]) {
    const WorkGrid& grid = g_workGrid;
    if (mode == 2) {
        for (int i = 0; i < 3; ++i) g_controlPoint[i] = specified[i];
    } else if (mode == 1) {
        if (g_controlPoint[2] < grid.modelMax[2]) g_controlPoint[2] = grid.modelMax[2];
    } else {
        g_controlPoint[0] = grid.origin[0];
        g_controlPoint[1] = grid.origin[1];
        g_controlPoint[2] = grid.modelMax[2];
    }
}

void ShowNewModel(WindowId window, bool playSound) {
    if (g_noDisplay) return;
    display::UpdateViewRotation();
    display::FitViewToModel();
    display::ProjectLattice();
    // Set before UpdateWindow, which paints at once instead of waiting for the message loop.
    g_viewChanged = 1;
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
    if (playSound) PlayConfirmationSound();
    UpdateMenuChecks(g_mainMenu);
}

void LogMissingInput(const std::string& path, const char* english, const char* japanese) {
    OpenLog();
    WriteLog(path);
    WriteLogText(std::string(" - ") + Tr(english, japanese) + "\n");
    CloseLog();
    g_exitStatus = -1;
}

// Exits before TakeWorkBackup have not touched the model and need no restore; failures between it
// and DropWorkBackup must restore; after that there is no failing exit.
int WorkLoadCommand(WindowId window, unsigned id, LParam) {
    WorkGrid& grid = g_workGrid;
    // The mode of the command.
    if (id == IDM_WORK_LOAD_ROTARY) g_rotaryLoad = 1;
    if (id == IDM_WORK_LOAD_REVERSE) g_reverseLoad = 1;

    // 2-6. Where the file comes from.
    if (!g_fileDropped && !g_workFileGiven) {
        // The dialog works on copies, so cancelling it leaves the current path and work folder as
        // they were.
        std::string folder = g_settings.workFolder;
        std::string chosen = g_workFilePath;
        const int ok = services::ShowOpenDialog(window, 2, folder, chosen);
        if (ok != 1) {
            SendMessage(window, WM_PAINT, 0, 0);
            UpdateMenuChecks(g_mainMenu);
            return EndLoad(0);
        }
        g_workFilePath = chosen;
        g_settings.workFolder = folder;
        if (g_rotaryLoad) {
            if (services::RunDialog(IDD_ROTARY, window) != 1) return EndLoad(0);
            SetRotaryAngle(g_rotaryAngle);
            // The turned model no longer matches its file, so the file is not kept as the
            // reference and difference painting is greyed.
            g_basicModelPath.clear();
            FreeBasicModelGrid();
            GreyDifferencePaint();
        } else if (g_reverseLoad) {
            if (services::RunDialog(IDD_REVERSE, window) != 1) return EndLoad(0);
            g_basicModelPath.clear();
            FreeBasicModelGrid();
            GreyDifferencePaint();
        } else if (!g_basicModelGiven) {
            // The file just loaded becomes the reference of difference painting.
            g_basicModelPath = g_workFilePath;
            FreeBasicModelGrid();
        }
        SendMessage(window, WM_PAINT, 0, 0);
        UpdateMenuChecks(g_mainMenu);
    } else if (g_fileDropped && !g_workFilePath.empty()) {
        SetForegroundWindow(window);
    } else if (!g_workFilePath.empty()) {
        // A path from the command line: the work folder first, then the program's own folder.
        g_workFileFound = 0;
        std::string located;
        // When the lookup finds nothing, the path is tried exactly as given.
        if (LocateDefinitionFile(g_settings.workFolder, g_workFilePath, located) == 0)
            located = g_workFilePath;
        if (CanOpen(located)) {
            g_workFilePath = located;
            g_workFileFound = 1;
        } else {
            // Joined without a separator, so g_programDir has to end with one.
            const std::string programSide = g_programDir + g_workFilePath;
            if (!CanOpen(programSide)) {
                g_fileDropped = 0;
                ReportMissing(window, g_workFilePath);
                return EndLoad(1);
            }
            // A file of that name beside the program may be a different one, so it is used only
            // after a Yes; a refusal answers 1, like a missing file.
            const int answer = ShowBox(window, programSide, Tr(kProgramSideEn, kProgramSideJa),
                                       MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
            if (answer != IDYES) {
                g_fileDropped = 0;
                return EndLoad(1);
            }
            g_workFilePath = programSide;
            g_workFileFound = 1;
        }
    }

    // 7-10. Classification and dispatch.
    g_workFileKind = g_workFilePath.empty() ? 0 : WorkFileKindOfName(g_workFilePath);
    GetFolderPart(g_workFilePath, g_settings.workFolder);
    g_fileDropped = 0;
    SetCursor(IDC_WAIT);
    EnableModelMenus(g_mainMenu);
    // Must stand before the first loader call, as the loaders overwrite the grid in place.
    TakeWorkBackup();
    g_basicDiffMode = 0;
    // Kept apart because STL detection may rewrite g_workFileKind: a binary STL has kind 2 here
    // but 3 there afterwards. The filter tests below use this copy.
    const int kind = g_workFileKind;
    bool pluginKind = false;

    if (g_workFilePath.empty()) {
        // 26-27. No file: a fresh block from the work box.
        if (DefineWorkFromBox(grid.workBoxMin, grid.workBoxMax, grid.requestedPitch) == 0) {
            // DefineWorkFromBox has shown its message; put back what it may have freed.
            RestoreWorkBackup();
            if (!g_noDisplay) InvalidateRect(window, nullptr, true);
            return EndLoad(0);
        }
        SetWorkPitch(grid.pitch);
        if (IsToolNumber(g_currentToolNo)) SelectCurrentTool(g_currentToolNo, 0, grid.pitch);
    } else if (kind == WORK_FILE_DMF) {
        const int result = LoadDmfWork(g_workFilePath);
        if (result == LOAD_NOT_OPENED) {
            RestoreWorkBackup();
            ReportMissing(window, g_workFilePath);
            return EndLoad(1);
        }
        if (result != LOAD_OK) {
            RefuseLoad(window, result);
            return EndLoad(0);
        }
        // A later block made from the work box takes requestedPitch, so it follows the pitch of
        // this file.
        grid.requestedPitch = grid.pitch;
        SetWorkPitch(grid.pitch);
    } else if (kind >= WORK_FILE_LOADER_FIRST && kind < WORK_FILE_LOADER_FIRST + kLoaderPluginSlots) {
        const int result = LoadThroughPlugin(kind - WORK_FILE_LOADER_FIRST, g_workFilePath);
        if (result == 0) {
            RestoreWorkBackup();
            return EndLoad(0);
        }
        if (result < 0 || result == kLoaderRefused) {
            // Passing 0 for a refused plug-in answer keeps its fault from being reported a second
            // time.
            RefuseLoad(window, result < 0 ? result : 0);
            return EndLoad(0);
        }
        pluginKind = true;
    } else {
        // Tested ahead of the reader so that an absent file is reported as missing and answers 1,
        // not as a failed load with 0.
        if (!CanOpen(g_workFilePath)) {
            RestoreWorkBackup();
            ReportMissing(window, g_workFilePath);
            return EndLoad(1);
        }
        const int result = StlOfKind(kind, g_workFilePath);
        if (result != LOAD_OK) {
            RefuseLoad(window, result);
            return EndLoad(0);
        }
    }
    DropWorkBackup();

    // The press imprint.
    if (g_reverseLoad && !g_workFilePath.empty()) {
        // Pressed before the control point is placed and the undo copy saved, so both follow the
        // pressed model.
        FlipPressWork(g_reverseDirection);
        if (g_soundsOn) PlaySoundFromMemory("press.wav");
    }
    // The control point.
    if (!g_startPosGiven && !pluginKind) PlaceControlPoint(g_loadStartMode, g_loadSpecifiedPoint);
    // The new model is complete.
    grid.storageReady = 1;
    g_startPosGiven = 0;
    grid.paintState = PAINT_NONE;
    SaveWorkUndo();
    // Covers STL, DME and plug-in files, whose kinds are above 1; a fresh block has kind 0 and
    // stays unfiltered.
    if (kind > WORK_FILE_DMF && g_stlFilter) FilterGridDropouts();
    if (kind == WORK_FILE_DMF && g_bottomFilter) ClampGridToFloor();
    g_pathPointCount = 0;
    SetInitialWorkOffset();
    // 31-32. The view.
    if (!g_noDisplay) {
        display::UpdateViewRotation();
        display::FitViewToModel();
        // The outline is drawn from the file itself, in the detected format, so it is left out
        // when the model was turned or pressed and no longer has the file's shape.
        if (g_stlCheck && !g_rotaryLoad && !g_reverseLoad && EndsWithNoCase(g_workFilePath, ".STL")) {
            BeginWindowDraw(window);
            DrawStlOutline(g_workFileKind, g_workFilePath);
            EndWindowDraw(window);
        }
        display::ProjectLattice();
        g_viewChanged = 1;
        InvalidateRect(window, nullptr, true);
        UpdateWindow(window);
        // A reverse load has its press sound instead.
        if (id != IDM_WORK_LOAD_REVERSE) PlayConfirmationSound();
        UpdateMenuChecks(g_mainMenu);
    }
    if (!g_noDisplay) UpdateMainTitle(window);
    return EndLoad(0);
}

// Besides clearing the values, this releases the loader plug-ins and a backup still held.
void ResetWorkLoad() {
    g_workFileFound = 0;
    g_workFileTitle.clear();
    g_pluginStartMode = 0;
    for (double& v : g_pluginStartPoint) v = 0.0;
    ResetLoaderPlugins();
    DropWorkBackup();
}

}  // namespace kx
