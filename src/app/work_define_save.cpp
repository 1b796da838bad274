/*
 * Builds a fresh block from either of two definition dialogs and writes the current model out in a
 * chosen format. Both definitions work out a low and a high corner and hand them to one shared
 * routine, which replaces the grid under a work backup. If that routine refuses, it brings the old
 * model back, and the calling command restores the dialog values it had copied before the dialog
 * opened. An interactive save picks its writer by the stored save kind, an unattended one by the
 * file name's ending first and the format number second. Data passes through globals: the grid,
 * the origin block, the output path, the save kind and the plug-in slots.
 */
#include "app/work_define_save.h"

#include <cmath>

#include "app/app_services.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/output_files.h"
#include "run/run_state.h"
#include "app/title.h"
#include "app/work_backup.h"
#include "app/work_load.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_tables.h"
#include "model/command_line_request.h"
#include "model/dmf_file.h"
#include "model/model_export.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/text_helpers.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "nc/modal_state.h"
#include "platform/profile.h"
#include "resources/dialog_ids.h"

namespace kx {

using namespace platform;

// Slots count from 0 while the format numbers start at SAVE_PLUGIN_FIRST, so format 7 is slot 0
// and format 9 is slot 2.
std::array<SaverPluginEntries, kSaverPluginSlots> g_savePluginSet{};

namespace {

// Indexed by axis, 0 to 2, in step with the Japanese table below.
constexpr const char* kReversedEn[3] = {"The maximum and the minimum of X value are reversed.",
                                        "The maximum and the minimum of Y value are reversed.",
                                        "The maximum and the minimum of Z value are reversed."};
constexpr const char* kReversedJa[3] = {"X値の最大最小が逆転しています", "Y値の最大最小が逆転しています",
                                        "Z値の最大最小が逆転しています"};

int RunDialog(int id, WindowId owner) {
    return services::RunDialog(id, owner);
}

// Counterpart of SetCursor(IDC_WAIT). DefineBlock calls it itself on refusal, but after success it
// leaves the wait cursor on, so its callers must end it once the new model is shown.
void EndWaitCursor() {
    SetDragCursor();
}

// The control-point mode chosen in a definition dialog is kept in the settings file at once;
// an unattended run leaves the user's settings file alone.
void PersistControlPointMode() {
    if (g_noDisplay || g_settingsPath.empty()) return;
    WriteProfileString("Define", "NEW CONTROL POINT", ControlPointModeWord(g_newControlPointMode),
                       g_settingsPath);
}

// Defines the block of the box and finishes the new model; false when refused (the previous
// model is then back).
bool DefineBlock(WindowId window, const double boxMin[3], const double boxMax[3]) {
    // A reference to the live grid, not a copy: after the definition grid.pitch reads as the new
    // model's pitch.
    const WorkGrid& grid = g_workGrid;
    SetCursor(IDC_WAIT);
    EnableModelMenus(g_mainMenu);
    TakeWorkBackup();
    // The difference drawing accepts modes 1 to 3, so 0 turns its lines off before the cells they
    // compare are replaced.
    g_basicDiffMode = 0;
    if (DefineWorkFromBox(boxMin, boxMax, grid.requestedPitch) == 0) {
        // The old model must be back before the repaint is asked for, or the window would be drawn
        // from the refused grid.
        RestoreWorkBackup();
        if (!g_noDisplay) InvalidateRect(window, nullptr, true);
        EndWaitCursor();
        return false;
    }
    // The new block stands from here on, so the copy of the old model can give up its memory.
    DropWorkBackup();
    SetWorkPitch(grid.pitch);
    // A tool is selected for a given pitch, so the current one is selected again to suit the new
    // grid.
    if (IsToolNumber(g_currentToolNo)) SelectCurrentTool(g_currentToolNo, 0, grid.pitch);
    g_pathPointCount = 0;
    // Must come before the loop below, which takes the placed point as the start point of the next
    // run.
    PlaceControlPoint(g_newControlPointMode, g_specifiedPoint);
    PersistControlPointMode();
    // A fresh block comes from no file. With the path empty, the next interactive save does not
    // propose the replaced model's name.
    g_workFilePath.clear();
    for (int i = 0; i < 3; ++i) g_runSession.runStartPoint[i] = g_runSession.core.controlPoint[i];
    return true;
}

void ShowResult(int result) {
    ShowWriteResult(result);
}

// Calls the library's entries in a fixed order: parameters, Basic Model, save level, then the save
// itself. The first three are optional. The save reports nothing back, so 1 means that it was
// called, and 0 that the slot was unusable, the parameters were declined or the Basic Model was
// absent.
int SaveThroughPlugin(WindowId window, int slot, bool interactive) {
    const WorkGrid& grid = g_workGrid;
    if (slot < 0 || slot >= kSaverPluginSlots) return 0;
    const SaverPluginEntries& p = g_savePluginSet[static_cast<std::size_t>(slot)];
    if (!p.loaded || p.saveWork == nullptr) return 0;
    // Starts at 1, so a library that has no parameter entry, or leaves the value alone, goes on;
    // setting it to 0 calls the save off.
    int ok = 1;
    if (p.parameter != nullptr) p.parameter(&ok);
    if (ok == 0) return 0;
    if (p.getBasicModel != nullptr) {
        // A library that asks for the Basic Model cannot go on without one. The box appears in an
        // interactive save, while an unattended one just gets 0.
        if (grid.basicModelZ == nullptr) {
            if (interactive) ShowBox(window, "Please select!", "Basic Model", MB_OK);
            return 0;
        }
        p.getBasicModel(grid.basicModelZ);
    }
    if (p.getSaveLevel != nullptr) {
        int level = g_dmfSaveLevel;
        p.getSaveLevel(&level);
    }
    // The library gets copies of the sizes: whatever it writes there changes nothing of ours.
    double maximum[3] = {grid.modelMax[0], grid.modelMax[1], grid.modelMax[2]};
    double minimum[3] = {grid.origin[0], grid.origin[1], grid.floorZ};
    double pitch = grid.pitch;
    int nx = grid.nx, ny = grid.ny;
    // The sizes go by the address of the local copies, whereas heights, attributes and line words
    // are the grid's own arrays, nx * ny cells each.
    p.saveWork(g_outputWorkPath.c_str(), maximum, minimum, &pitch, &nx, &ny, grid.z, grid.attr, grid.line);
    return 1;
}

}  // namespace

namespace {

// What a definition dialog commits and the settings keep (INITIAL SIZE, INITIAL SIZE2), with the
// pitch it asked for: a definition that is refused puts them back, so that nothing of it is saved
// at exit or offered as the next definition.
struct DefinitionInputs {
    double boxMin[3], boxMax[3];
    OriginBlock origin;
    double requestedPitch;
    // The globals are copied at the moment of construction, so the object has to be declared
    // before the dialog that overwrites them is run.
    DefinitionInputs()
        : boxMin{g_workGrid.workBoxMin[0], g_workGrid.workBoxMin[1], g_workGrid.workBoxMin[2]},
          boxMax{g_workGrid.workBoxMax[0], g_workGrid.workBoxMax[1], g_workGrid.workBoxMax[2]},
          origin(g_originBlock),
          requestedPitch(g_workGrid.requestedPitch) {}
    void Restore() const {
        WorkGrid& grid = g_workGrid;
        for (int i = 0; i < 3; ++i) {
            grid.workBoxMin[i] = boxMin[i];
            grid.workBoxMax[i] = boxMax[i];
        }
        g_originBlock = origin;
        grid.requestedPitch = requestedPitch;
    }
};

// The block of the origin dialog is a real one: its width or height above 0 and no margin below 0,
// as the two-point dialog's corners must span every axis. Shows why and answers false otherwise.
bool OriginBlockIsValid(WindowId window, const OriginBlock& b) {
    static constexpr const char* kSizeEn[3] = {"The width along X must be greater than 0.",
                                               "The width along Y must be greater than 0.",
                                               "The height along Z must be greater than 0."};
    static constexpr const char* kSizeJa[3] = {"X軸方向の幅は0より大きくしてください",
                                               "Y軸方向の幅は0より大きくしてください",
                                               "Z軸方向の高さは0より大きくしてください"};
    static constexpr const char* kMarginEn[3] = {"The margins along X must not be negative.",
                                                 "The margins along Y must not be negative.",
                                                 "The margins along Z must not be negative."};
    static constexpr const char* kMarginJa[3] = {"X軸方向のマージンは負にできません",
                                                 "Y軸方向のマージンは負にできません",
                                                 "Z軸方向のマージンは負にできません"};
    for (int axis = 0; axis < 3; ++axis) {
        const char* text = nullptr;
        // Written as a negated comparison so that a value that is not a number is refused too. A
        // size of 0 is refused, while a margin of 0 passes.
        if (!(b.size[axis] > 0.0))
            text = Tr(kSizeEn[axis], kSizeJa[axis]);
        else if (!(b.minus[axis] >= 0.0) || !(b.plus[axis] >= 0.0))
            text = Tr(kMarginEn[axis], kMarginJa[axis]);
        // Stops at the first bad axis, so the user gets one message even when several axes are
        // wrong.
        if (text != nullptr) {
            ShowBox(window, text, "KIRVEX2000", MB_OK | MB_TOPMOST);
            return false;
        }
    }
    return true;
}

}  // namespace

// Mode 0 and any unknown mode give BOX-TOP, so a valid word is written whatever the mode holds.
const char* ControlPointModeWord(int mode) {
    if (mode == 1) return "CURRENT";
    if (mode == 2) return "SPECIFY";
    return "BOX-TOP";
}

void DefineWorkTwoPointCommand(WindowId window) {
    const WorkGrid& grid = g_workGrid;
    // Taken before the dialog, which writes straight into the grid's box and requested pitch.
    const DefinitionInputs before;
    if (RunDialog(IDD_WORK_TWO_POINT, window) == 1) {
        bool good = true;
        for (int axis = 0; axis < 3 && good; ++axis) {
            // Equal corners count as reversed: a maximum of 10 with a minimum of 10 would give a
            // block without thickness. The loop ends at the first such axis.
            if (!(grid.workBoxMax[axis] > grid.workBoxMin[axis])) {
                ShowBox(window, Tr(kReversedEn[axis], kReversedJa[axis]), "KIRVEX2000", MB_OK | MB_TOPMOST);
                good = false;
            }
        }
        if (good) {
            // The corners are copied out of the grid, so they stay fixed whatever DefineBlock
            // changes there.
            const double boxMin[3] = {grid.workBoxMin[0], grid.workBoxMin[1], grid.workBoxMin[2]};
            const double boxMax[3] = {grid.workBoxMax[0], grid.workBoxMax[1], grid.workBoxMax[2]};
            if (DefineBlock(window, boxMin, boxMax)) {
                SetInitialWorkOffset();
                ShowNewModel(window, true);
                EndWaitCursor();
            } else {
                good = false;
            }
        }
        // Reached by a reversed box and by a refused block alike; after a cancel nothing is put
        // back here.
        if (!good) before.Restore();
    }
    if (!g_noDisplay) UpdateMainTitle(window);
}

void DefineWorkByOriginCommand(WindowId window) {
    const DefinitionInputs before;
    if (RunDialog(IDD_WORK_ORIGIN, window) != 1) return;
    const OriginBlock& b = g_originBlock;
    if (!OriginBlockIsValid(window, b)) {
        before.Restore();
        return;
    }
    double low[3];
    double extent[3];
    // A negative align puts the part's low face on the origin, 0 its middle and a positive one its
    // high face. With size 100, align 0, offset 20, minus 5 and plus 3, partOrigin is -50, low is
    // -50 + 20 - 5 = -35 and extent is 108, so the block ends at 73.
    for (int axis = 0; axis < 3; ++axis) {
        // Where the work-coordinate origin lies on the finished part.
        const double partOrigin =
            b.align[axis] < 0 ? 0.0 : (b.align[axis] == 0 ? -b.size[axis] / 2.0 : -b.size[axis]);
        // Row 0 is a shift common to all work coordinates, and the selected row is added to it.
        // Index 0 or one out of range leaves row 0 alone, so it is not counted twice.
        double offset = g_workOffsets[0][axis];
        if (g_workIndex > 0 && g_workIndex < kWorkOffsetCount) offset += g_workOffsets[g_workIndex][axis];
        low[axis] = partOrigin + offset - b.minus[axis];
        // The stock on both sides belongs to the block along every axis, Z included: the top is
        // the part's top plus its plus allowance.
        extent[axis] = b.size[axis] + b.minus[axis] + b.plus[axis];
    }
    const double boxMin[3] = {low[0], low[1], low[2]};
    const double boxMax[3] = {low[0] + extent[0], low[1] + extent[1], low[2] + extent[2]};
    if (!DefineBlock(window, boxMin, boxMax)) {
        before.Restore();
        return;
    }
    ShowNewModel(window, true);
    EndWaitCursor();
}

int SaveWorkCommand(WindowId window, int format) {
    const WorkGrid& grid = g_workGrid;
    // Without a finished model and its storage the command ends before any dialog opens.
    if (grid.modelKind <= 0 || !grid.storageReady || grid.z == nullptr) return 0;
    int result = 0;
    if (format == 0) {
        // Proposes the name of the file the model came from; for a fresh block that path is empty
        // and the last output name stays.
        if (!g_workFilePath.empty()) g_outputWorkPath = GetFileNamePart(g_workFilePath, false);
        // Folder and path are edited as copies, so a cancelled dialog leaves the work folder of
        // the settings as it was.
        std::string folder = g_settings.workFolder;
        std::string path = g_outputWorkPath;
        const int ok = services::ShowSaveDialog(window, 1, folder, path);
        if (ok != 1) return 0;
        g_outputWorkPath = path;
        g_settings.workFolder = folder;
        SetCursor(IDC_WAIT);
        // Read after the dialog has closed, so that a kind changed while it was open counts.
        const int kind = g_saveWorkKind;
        if (kind == SAVE_DMF) {
            result = WriteDmfFile(g_outputWorkPath);
        } else if (kind == SAVE_VRML_GRID) {
            result = WriteVrmlElevationGrid();
        } else if (kind >= SAVE_STL_TEXT && kind <= SAVE_VRML_FACES) {
            result = ExportWorkModel(kind);
        } else if (kind >= SAVE_PLUGIN_FIRST && kind < SAVE_PLUGIN_FIRST + kSaverPluginSlots) {
            // The plug-in route can show its own message box, so the wait cursor ends first. It
            // also returns without the usual result message.
            EndWaitCursor();
            return SaveThroughPlugin(window, kind - SAVE_PLUGIN_FIRST, true);
        }
        ShowResult(result);
        EndWaitCursor();
        return result;
    }

    SetCursor(IDC_WAIT);
    // A name with a separator is used as given; a bare one is placed in the DMF folder.
    if (!HasPathSeparator(g_outputWorkPath))
        g_outputWorkPath = JoinPath(g_settings.dmfFolder, g_outputWorkPath);
    if (EndsWithNoCase(g_outputWorkPath, ".STL")) {
        // An STL name is written in one of the STL forms whatever number came with it.
        const int kind = (format >= SAVE_STL_TEXT && format <= SAVE_STL_BINARY_BE) ? format : SAVE_STL_TEXT;
        g_saveWorkKind = kind;
        result = ExportWorkModel(kind);
    } else if (EndsWithNoCase(g_outputWorkPath, ".WRL")) {
        // The ending decides that VRML is written, and format 6 alone selects the elevation grid;
        // any other number gives faces.
        g_saveWorkKind = format == SAVE_VRML_GRID ? SAVE_VRML_GRID : SAVE_VRML_FACES;
        result =
            g_saveWorkKind == SAVE_VRML_GRID ? WriteVrmlElevationGrid() : ExportWorkModel(SAVE_VRML_FACES);
    } else if (format > SAVE_VRML_GRID) {
        // Names ending in .STL or .WRL were taken above even with a plug-in number. Format 8 with
        // another ending goes to slot 1.
        result = SaveThroughPlugin(window, format - SAVE_PLUGIN_FIRST, false);
        EndWaitCursor();
        return result;
    } else {
        // What remains is written as DMF: any other ending with a format up to 6.
        result = WriteDmfFile(g_outputWorkPath);
    }
    ShowResult(result);
    EndWaitCursor();
    return result;
}

void WorkDefineOrSaveCommand(WindowId window, unsigned id, LParam lParam) {
    if (id == IDM_WORK_DEFINE_TWO_POINT) {
        DefineWorkTwoPointCommand(window);
    } else if (id == IDM_WORK_DEFINE_ORIGIN) {
        DefineWorkByOriginCommand(window);
    } else if (id == IDM_WORK_SAVE) {
        // A parameter outside 0 to 9 becomes 0, which asks with the save dialog.
        const int format = (lParam >= 0 && lParam <= 9) ? static_cast<int>(lParam) : 0;
        SaveWorkCommand(window, format);
    }
}

// Empty slots have loaded false and null entries, so a plug-in save answers 0 until they are
// filled again.
void ResetWorkDefineSave() {
    g_savePluginSet = {};
}

}  // namespace kx
