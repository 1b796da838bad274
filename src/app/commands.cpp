/*
 * Carries out the menu commands of the main window. HandleCommand looks an id up in a fixed order:
 * the routes with handlers of their own, then the settings with one value per command, the on/off
 * switches, the plain dialogs and the mouse modes; what none of them knows goes to the default
 * window procedure. The handlers work on shared globals, so most follow the same pattern: change
 * the setting, refresh the menu checks, then repaint what depends on it. Many also ask ModelExists
 * first, because a redraw or a change of storage depends on whether there is a model. A new
 * command needs an entry in just one table, as the first match ends the search.
 */
#include "app/commands.h"

#include <thread>

#include "app/app_services.h"
#include "nc/plugin_tools.h"
#include "run/fast_run.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/modifier_command.h"
#include "run/sim_plugin_run.h"
#include "app/model_state.h"
#include "app/mouse.h"
#include "app/nc_selection.h"
#include "app/output_files.h"
#include "app/point_path.h"
#include "app/print_drop.h"
#include "app/progress.h"
#include "run/run_setup.h"
#include "run/run_program.h"
#include "app/sounds.h"
#include "app/status_panel.h"
#include "app/title.h"
#include "app/verify_report.h"
#include "app/view_overlays.h"
#include "app/work_define_save.h"
#include "app/work_edits.h"
#include "app/work_load.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/colours.h"
#include "display/lattice.h"
#include "display/mouse_mode.h"
#include "display/view_surfaces.h"
#include "model/command_line_request.h"
#include "model/cut_services.h"
#include "model/nc_services.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"

namespace kx {

using namespace platform;

// Tells the offset table dialog which table to show: 1 for H, 0 for D. OffsetTableCommand sets it
// before each opening.
int g_offsetTableIsH = 0;
// The working copy for the control point dialog. It reaches g_controlPoint only when the dialog
// answers 1, so a cancelled edit leaves the real point alone.
double g_controlPointEdit[3] = {0.0, 0.0, 0.0};

namespace {

// Any nonzero value counts as on and becomes 0, so the flag holds exactly 0 or 1 afterwards.
void Toggle(int& flag) {
    flag = flag ? 0 : 1;
}

void UpdateChecks() {
    UpdateMenuChecks(g_mainMenu);
}

// The wait cursor around a piece of work, then the cursor of the drag state again.
template <typename Work>
void WithWaitCursor(Work&& work) {
    SetCursor(IDC_WAIT);
    work();
    SetDragCursor();
}

// ---- commands that choose one value of a setting -------------------------------------------

struct ChoiceCommand {
    unsigned id;
    int* setting;
    int value;
};
// Rows that share a setting form one group of alternatives. HandleCommand stores the value and
// refreshes the checks and does nothing else, so a setting that also needs a redraw does not fit
// in this table.
const ChoiceCommand kChoiceCommands[] = {
    {IDM_INTERFERENCE_NO, &g_interferenceMode, 0},
    {IDM_INTERFERENCE_ABORT, &g_interferenceMode, 1},
    {IDM_INTERFERENCE_PAUSE, &g_interferenceMode, 2},
    {IDM_ARBOR_CHECK_NO, &g_arborCheckMode, ARBOR_CHECK_NO},
    {IDM_ARBOR_CHECK_OUTPUT, &g_arborCheckMode, ARBOR_CHECK_OUTPUT},
    {IDM_ARBOR_CHECK_CUT, &g_arborCheckMode, ARBOR_CHECK_CUT},
    {IDM_ARBOR_CHECK_ABORT, &g_arborCheckMode, ARBOR_CHECK_YES},
    {IDM_ARBOR_CHECK_PAUSE, &g_arborCheckMode, ARBOR_CHECK_STOP},
    {IDM_HEIGHT_CHECK_NO, &g_heightCheckMode, TOOL_CHECK_NO},
    {IDM_HEIGHT_CHECK_OUTPUT, &g_heightCheckMode, TOOL_CHECK_OUTPUT},
    {IDM_HEIGHT_CHECK_ABORT, &g_heightCheckMode, TOOL_CHECK_ALARM},
    {IDM_HEIGHT_CHECK_PAUSE, &g_heightCheckMode, TOOL_CHECK_STOP},
    {IDM_CHIP_CHECK_NO, &g_chipCheckMode, TOOL_CHECK_NO},
    {IDM_CHIP_CHECK_OUTPUT, &g_chipCheckMode, TOOL_CHECK_OUTPUT},
    {IDM_CHIP_CHECK_ABORT, &g_chipCheckMode, TOOL_CHECK_ALARM},
    {IDM_CHIP_CHECK_PAUSE, &g_chipCheckMode, TOOL_CHECK_STOP},
    {IDM_DMF_LEVEL_1, &g_dmfSaveLevel, 1},
    {IDM_DMF_LEVEL_2, &g_dmfSaveLevel, 2},
    {IDM_DMF_LEVEL_3, &g_dmfSaveLevel, 3},
};

// ---- switches mirrored by a check mark; some do a little more when they change -------------

struct ToggleCommand {
    unsigned id;
    int* flag;
    void (*after)(WindowId window);  // null: nothing beyond the check mark
};

// Like the other After functions, this runs when the flag has already been flipped, so it reads
// the new state: off means a bar still on show has to be ended.
void AfterProgressBar(WindowId) {
    if (!g_progressBarOn) EndProgress();
}
void AfterMeshMode(WindowId window) {
    if (ModelExists()) WithWaitCursor([&] { RedrawView(window); });
}
void AfterOptimizeDrawing(WindowId window) {
    if (!ModelExists()) return;
    // The lattice step goes back to 1 and the lattice is projected again before the repaint, so
    // that the picture is drawn from the new projection. This happens both when the switch goes on
    // and when it goes off.
    WithWaitCursor([&] {
        SetLatticeStep(1);
        display::ProjectLattice();
        RedrawView(window);
    });
}
// The sounds are loaded when the switch goes on. Switching off only stops the playing sound;
// nothing is freed here.
void AfterSound(WindowId) {
    if (g_soundsOn)
        services::LoadSounds();
    else
        StopSound();
}
void AfterBasicAxis(WindowId window) {
    DrawMarkerLinesCommand(window, g_basicAxisOn != 0);
}

const ToggleCommand kToggleCommands[] = {
    {IDM_BASIC_AXIS, &g_basicAxisOn, AfterBasicAxis},
    {IDM_PROGRESS_BAR, &g_progressBarOn, AfterProgressBar},
    {IDM_BOUNDARY_BOX, &g_boundaryBoxOn, nullptr},
    {IDM_PATH_AT_START, &g_pathAtStart, nullptr},
    {IDM_PATH_AT_RESULT, &g_pathAtResult, nullptr},
    {IDM_CONSTRUCTION_POINTS, &g_constructionPointsOn, nullptr},
    {IDM_MESH_MODE, &g_meshMode, AfterMeshMode},
    {IDM_OPTIMIZE_DRAWING, &g_optimizeDrawing, AfterOptimizeDrawing},
    {IDM_SOUND, &g_soundsOn, AfterSound},
};

// ---- commands that only run a dialog --------------------------------------------------------

struct DialogCommand {
    unsigned id;
    int dialog;
};
// The result of these dialogs is ignored by HandleCommand. A command that must act on the OK
// answer needs a handler in the route table instead.
const DialogCommand kDialogCommands[] = {
    {IDM_BLOCK_SKIP, IDD_BLOCK_SKIP},
    {IDM_RESIZE_WORK, IDD_RESIZE_WORK},
    {IDM_EXPAND_RATE, IDD_EXPAND_RATE},
    {IDM_REPAIR_TOOLS, IDD_TOOL_PARAMETERS},
    {IDM_INITIAL_CONDITION, IDD_INITIAL_CONDITION},
    {IDM_VERSION, IDD_VERSION},
};

// ---- the mouse-mode popup: the mode each command sets ---------------------------------------

struct ModeCommand {
    unsigned command;
    int mode;
};
constexpr ModeCommand kModeCommands[] = {
    {IDM_MODE_MEASURE, display::MOUSE_MEASURE},
    {IDM_MODE_WELDING, display::MOUSE_WELDING},
    {IDM_MODE_GRINDER, display::MOUSE_GRINDER},
    {IDM_MODE_PAPER, display::MOUSE_PAPER},
    {IDM_MODE_INSPECT, display::MOUSE_INSPECT},
    {IDM_MODE_BRUSH, display::MOUSE_BRUSH},
    {IDM_MODE_SPATULA, display::MOUSE_HERA},
    {IDM_MODE_WATCH_FIRST, display::MOUSE_WATCH_FIRST},
    {IDM_MODE_WATCH_EVERY, display::MOUSE_WATCH_EVERY},
    {IDM_MODE_TURN, display::MOUSE_ROTATE},
    {IDM_MODE_LIGHT, display::MOUSE_LIGHT}};

// Answers false for an id that is not a mouse mode, which lets HandleCommand pass the message on
// to the default procedure.
bool MouseModeCommand(WindowId window, unsigned id) {
    for (const ModeCommand& m : kModeCommands) {
        if (m.command != id) continue;
        g_mouseMode = m.mode;
        // Only the two watch commands touch this flag; the other modes leave the last choice in
        // force.
        if (id == IDM_MODE_WATCH_FIRST) g_cutPointFirstOnly = 1;
        if (id == IDM_MODE_WATCH_EVERY) g_cutPointFirstOnly = 0;
        SetModeCursor(window);
        g_popupClickPending = 0;
        // This test relies on the numeric order of the ids: every command from
        // IDM_MODE_WATCH_FIRST to IDM_MODE_SPATULA starts with an empty list of points.
        // Renumbering the ids would change which modes do so.
        if (id >= IDM_MODE_WATCH_FIRST && id <= IDM_MODE_SPATULA) {
            // Ctrl keeps the points picked so far.
            if (!IsKeyDown(VK_CONTROL)) g_pathPointCount = 0;
            DrawEditPointCells(window);
        }
        return true;
    }
    return false;
}

// ---- commands with work of their own --------------------------------------------------------

void ColourModeCommand(WindowId window, int byDirection) {
    if (g_colourMode == byDirection) return;  // the active mode: nothing to rebuild
    // The ramps are rebuilt even without a model, so that a model made later finds the colours of
    // the chosen mode. Only the redraw, the sound and the model menus depend on a model.
    WithWaitCursor([&] {
        g_colourMode = byDirection;
        display::RebuildColourModeRamps();
        if (ModelExists()) RedrawView(window);
    });
    if (ModelExists()) PlayConfirmationSound();
    UpdateChecks();
    // Model commands are enabled only when there is a model to work on.
    if (ModelExists()) EnableModelMenus(g_mainMenu);
    UpdateMainTitle(window);
}

void RetentionCommand(unsigned id) {
    // The storage of a model was made for the level in force; a command that reaches the window
    // while a model exists (the batch, a posted command) must not change it under the model.
    if (ModelExists()) return;
    // Each pair is {keep undo, keep cell lines}. IDM_RETENTION_3 gives index 2 and the pair {0,
    // 1}: no undo, but cell lines are kept. The four ids must be consecutive for the index to stay
    // within the table.
    static constexpr int kLevels[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    const int k = static_cast<int>(id - IDM_RETENTION_1);
    g_keepUndo = kLevels[k][0];
    g_keepCellLines = kLevels[k][1];
    // The removed volume command is available only at the levels that keep the undo data, so its
    // menu item follows the flag just set.
    EnableMenuItem(g_mainMenu, IDM_REMOVED_VOLUME,
                   MF_BYCOMMAND | (g_keepUndo ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
    // Levels 2 and 4 are the two without cell lines. The mouse goes back to turning the view,
    // whatever mode was active before.
    if (id == IDM_RETENTION_2 || id == IDM_RETENTION_4) g_mouseMode = display::MOUSE_ROTATE;
    UpdateChecks();
}

void CommandMenuToggle(WindowId window) {
    // The check mark in the menu is the state that decides the direction, so UpdateChecks has to
    // run at the end or the next command would repeat the same step.
    if (GetMenuState(g_mainMenu, IDM_COMMAND_MENU, MF_BYCOMMAND) & MF_CHECKED) {
        g_commandMenuShown = 0;
        if (g_commandMenuDialog != NO_WINDOW) ShowWindow(g_commandMenuDialog, SW_HIDE);
    } else {
        g_commandMenuShown = 1;
        // The user may have closed the palette; it is made again.
        if (g_commandMenuDialog == NO_WINDOW && !g_noDisplay) services::CreateCommandMenu(window);
        // The handle is tested again because the service answers through this global and may have
        // made no window.
        if (g_commandMenuDialog != NO_WINDOW) PlaceCompanionWindows(window);
    }
    UpdateChecks();
    // The keyboard goes back to the main window, whether the palette was shown or hidden.
    SetFocus(window);
}

void ToolDialogToggle(WindowId window) {
    if (GetMenuState(g_mainMenu, IDM_TOOL_DISPLAY, MF_BYCOMMAND) & MF_CHECKED) {
        // This window is destroyed, while the command palette is only hidden. The handle must be
        // cleared with it, or the next command would take the dead window for a live one and not
        // create a new one.
        if (g_toolDialog != NO_WINDOW) DestroyWindow(g_toolDialog);
        g_toolDialog = NO_WINDOW;
        g_toolDialogVisible = 0;
    } else {
        if (g_toolDialog == NO_WINDOW) {
            services::CreateToolDisplay(window);
            // A stored width of 0 means not measured yet. The size is taken once, from the first
            // window made, and later windows leave it as it is.
            if (g_toolDialog != NO_WINDOW && g_toolDialogSize[0] == 0) {
                const Rect r = GetWindowRect(g_toolDialog);
                g_toolDialogSize[0] = r.width();
                g_toolDialogSize[1] = r.height();
            }
        }
        g_toolDialogVisible = 1;
        PlaceCompanionWindows(window);
    }
    UpdateChecks();
}

// The tool, controller and machine files: the path comes from the open dialog, or from a drop
// (the drop handling has put it in place and brought the window to the front).
void ChooseDefinitionFile(WindowId window, unsigned id) {
    struct Kind {
        int dialogType;
        std::string* folder;
        std::string* path;
    };
    // The number is the file type the open dialog expects: 0 for tool, 1 for controller and 4 for
    // machine files. The two pointers say which folder and path the choice is written to.
    const Kind kind = id == IDM_TOOL_FILE         ? Kind{0, &g_settings.ttlFolder, &g_defFiles.ttlPath}
                      : id == IDM_CONTROLLER_FILE ? Kind{1, &g_settings.ctlFolder, &g_defFiles.ctlPath}
                                                  : Kind{4, &g_settings.mtlFolder, &g_defFiles.mtlPath};
    if (g_fileDropped) {
        SetForegroundWindow(window);
    } else {
        // The dialog works on local copies, so the stored folder and path change only after the
        // answer 1.
        std::string folder = *kind.folder;
        std::string chosen;
        if (services::ShowOpenDialog(window, kind.dialogType, folder, chosen) != 1) return;
        *kind.folder = folder;
        *kind.path = chosen;
    }
    switch (id) {
        case IDM_TOOL_FILE:
            ReadToolFile();
            // Cleared once the dropped file has been read. Left set, the flag would make the next
            // menu command skip the open dialog and read the old path again.
            g_fileDropped = 0;
            UpdateMainTitle(window);
            if (g_soundsOn) PlaySoundFromMemory("toolchg.wav");
            RefreshToolImage(window);
            break;
        case IDM_CONTROLLER_FILE:
            ReadControllerFile();
            g_fileDropped = 0;
            PlayConfirmationSound();
            InvalidateRect(window, nullptr, true);
            UpdateWindow(window);
            break;
        // Any id in the route's range that is neither the tool nor the controller file is handled
        // as the machine file.
        default:
            ReadMachineFile();
            // Twice, as the selection does after a change of the machine: the holder's picture
            // first, then the footprint for the work pitch.
            SelectCurrentTool(g_currentToolNo, 1, 0.0);
            SelectCurrentTool(g_currentToolNo, 0, g_pitch);
            if (g_controllerLinkSupported) DrawInfoPanel(window);
            g_fileDropped = 0;
            UpdateMainTitle(window);
            PlayConfirmationSound();
            RefreshToolImage(window);
            break;
    }
}

void PitchCommand(WindowId window) {
    if (services::RunDialog(IDD_PITCH, window) == 1) {
        // A model keeps the pitch it was built with, so the new value waits for the next
        // definition of the work and the user is told only if it differs. Without a model it takes
        // effect at once.
        if (ModelExists()) {
            if (g_requestedPitch != g_pitch)
                ShowBox(window,
                        Tr("Work pitch is reflected, When redefining work.",
                           "被切削材の精度は、再定義時に反映されます。"),
                        "KIRVEX2000", MB_OK);
        } else {
            // The move pitch is the one the pitch dialog just took.
            SetWorkPitch(g_requestedPitch, MovePitchRule::keep);
            // The tool is selected again because its footprint depends on the pitch that has just
            // changed.
            SelectCurrentTool(g_currentToolNo, 0, g_pitch);
        }
    }
    // Redrawn after a cancel as well, since this line stands outside the test of the dialog's
    // answer.
    RedrawPitchCell(window);
}

void ControlPointCommand(WindowId window) {
    // The dialog must start from the point in force, not from what an earlier, cancelled edit left
    // in the copy.
    for (int a = 0; a < 3; ++a) g_controlPointEdit[a] = g_controlPoint[a];
    if (services::RunDialog(IDD_CONTROL_POINT, window) == 1) {
        SetCursor(IDC_WAIT);
        for (int a = 0; a < 3; ++a) g_controlPoint[a] = g_controlPointEdit[a];
        DrawControlPointCells(window, 1);
        // The back buffer holds the picture without the tool: copying it removes the old image.
        display::CopyBackBufferToWindow(g_viewRect);
        // The order matters: the outline and then the axes are drawn over the restored picture.
        // Copying the back buffer after them would wipe them out again.
        if (g_toolDisplayOn && ModelExists()) DrawToolOutlineAtControlPoint(window);
        DrawAxisTriad(window);
        SetDragCursor();
    }
    RedrawButtonCell(window, 4);
}

void OffsetTableCommand(WindowId window, unsigned id) {
    g_offsetTableIsH = id == IDM_H_OFFSETS ? 1 : 0;
    services::RunDialog(IDD_OFFSET_TABLE, window);
    // Cell 12 is the button of the H table and cell 11 that of the D table. The dialog's result
    // does not matter here.
    RedrawButtonCell(window, id == IDM_H_OFFSETS ? 12 : 11);
}

void ToggleNcComPlugin(WindowId window) {
    Toggle(g_ncComEnabled);
    UpdateChecks();
    // The flag has already been flipped, so this branch means the plug-in has just been switched
    // on and its tools are asked for at once, without waiting for another NC file to be chosen.
    if (g_ncComEnabled) {
        QueryNcComToolsForFile();
    } else {
        // The tool file holds again: no tool of the comments is kept across the next resets.
        g_keepPluginTool0 = 0;
        ReadToolFile();
        g_fileDropped = 0;
        UpdateMainTitle(window);
    }
    RefreshToolImage(window);
}

void DiscolorationCommand(WindowId window) {
    // The view is repainted only if the band's top is not below its bottom. With 5 and 8 nothing
    // is redrawn, even though the dialog was confirmed.
    if (services::RunDialog(IDD_DISCOLORATION, window) == 1 && g_shadeBandTop >= g_shadeBandBottom) {
        RedrawView(window);
        PlayConfirmationSound();
    }
}

void ColourDialogCommand(WindowId window) {
    if (services::RunDialog(IDD_COLOURS, window) != 1) return;
    RedrawView(window);
    SetDragCursor();
    PlayConfirmationSound();
}

void DifferenceTemporary(WindowId) {
    // Choosing the active mode again does nothing. Leaving the permanent mode only changes the
    // setting and the check mark; the picture stays until something else redraws it.
    if (g_differenceMode != 1) return;
    g_differenceMode = 0;
    UpdateChecks();
}

void DifferenceAlways(WindowId window) {
    if (g_differenceMode != 0) return;
    g_differenceMode = 1;
    UpdateChecks();
    // Going to the permanent mode changes the picture at once, but only while a difference mode
    // above 0 is active.
    if (g_basicDiffMode > 0) RedrawView(window);
}

void HelpCommand(WindowId window) {
    OpenHelpFile(window);
}

// ---- the dispatch table ---------------------------------------------------------------------

using Handler = void (*)(WindowId window, unsigned id, LParam lParam);

// One entry of the dispatch table. Both ends of the range belong to it, and the handler receives
// the id itself, so it can tell the commands of a range apart.
struct CommandRoute {
    unsigned first;
    unsigned last;  // the range first..last shares the handler
    Handler handler;
};

template <void (*F)(WindowId)>
void Plain(WindowId window, unsigned, LParam) {
    // The wrapped function is a template argument, so each use becomes an ordinary function that
    // fits the Handler pointer and needs no stored state.
    F(window);
}
template <void (*F)(WindowId, LParam)>
void WithArgument(WindowId window, unsigned, LParam lParam) {
    F(window, lParam);
}

void ExitCommand(WindowId window) {
    DestroyWindow(window);
}
void EditNc(WindowId window) {
    // The editor is opened only if an NC program is selected and g_readerPlugin is -1; otherwise
    // the command does nothing.
    if (g_ncSelected > 0 && g_readerPlugin == -1) services::OpenInEditor(window);
}
// Every run command starts the run as a benchmark or a test does, with the window watching.
void RunCommand(WindowId window, unsigned id, LParam lParam) {
    RunProgram(g_runSession, g_workGrid, g_runSettings, g_runObserver, window, id, lParam);
}
void StopModeCommand(WindowId window, unsigned id, LParam) {
    // The mode is the distance from the first id: IDM_STOP_NONE gives 0, the next id gives 1. The
    // ids must keep the order of the modes.
    g_stopMode = static_cast<int>(id - IDM_STOP_NONE);
    DrawStopModeButtons(window);
    UpdateChecks();
}
void WorkCoordinates(WindowId window) {
    services::RunDialog(IDD_WORK_COORDINATES, window);
    RedrawButtonCell(window, 13);
}
void ToolImageKey(WindowId window) {
    // The menu command is turned into the T key, so that menu and keyboard share one path. The
    // message is posted, so the work is done after this command has returned.
    PostMessage(window, WM_KEYDOWN, 'T', 0);
}
void HomePage(WindowId) {
    services::ShellOpen(kHomePageAddress);
}
void Modifier(WindowId window, unsigned id, LParam lParam) {
    // The plug-in slot is the distance from the first id, so IDM_MODIFIER_FIRST + 2 runs slot 2.
    // The route ends at kPluginSlots - 1, which keeps the slot within range.
    RunModifierPlugin(window, static_cast<int>(id - IDM_MODIFIER_FIRST), lParam);
}
void Simulator(WindowId window, unsigned id, LParam lParam) {
    RunSimPluginCommand(window, static_cast<int>(id - IDM_SIMULATOR_FIRST), lParam);
}

// Searched from the top before all other tables, and the first range that holds the id wins. A
// range therefore must not cover an id meant for a later row or another table, as that command
// would never be reached. When ids are renumbered, check each row that spans more than one id.
const CommandRoute kRoutes[] = {
    {IDM_NC_SELECT, IDM_NC_SELECT, WithArgument<ChooseNcProgram>},
    {IDM_NC_SELECT_DEFINE, IDM_NC_SELECT_DEFINE, WithArgument<ChooseNcAndDefineOptimalWork>},
    {IDM_VERIFY_REPORT, IDM_VERIFY_REPORT, WithArgument<WriteVerifyReportCommand>},
    {IDM_NC_EDIT, IDM_NC_EDIT, Plain<EditNc>},
    {IDM_EXIT, IDM_EXIT, Plain<ExitCommand>},
    {IDM_WORK_LOAD, IDM_WORK_LOAD, [](WindowId w, unsigned id, LParam l) { WorkLoadCommand(w, id, l); }},
    {IDM_WORK_LOAD_ROTARY, IDM_WORK_LOAD_ROTARY,
     [](WindowId w, unsigned id, LParam l) { WorkLoadCommand(w, id, l); }},
    {IDM_WORK_LOAD_REVERSE, IDM_WORK_LOAD_REVERSE,
     [](WindowId w, unsigned id, LParam l) { WorkLoadCommand(w, id, l); }},
    {IDM_WORK_DEFINE_TWO_POINT, IDM_WORK_DEFINE_TWO_POINT, WorkDefineOrSaveCommand},
    {IDM_WORK_DEFINE_ORIGIN, IDM_WORK_DEFINE_ORIGIN, WorkDefineOrSaveCommand},
    {IDM_WORK_SAVE, IDM_WORK_SAVE, WorkDefineOrSaveCommand},
    {IDM_WORK_MERGE, IDM_WORK_MERGE, WorkEditCommand},
    {IDM_WORK_ROTATE, IDM_WORK_MOVE, WorkEditCommand},
    {IDM_WORK_OFFSET, IDM_WORK_OFFSET, WorkEditCommand},
    {IDM_WORK_CUT, IDM_WORK_CUT, WorkEditCommand},
    {IDM_WORK_THIN, IDM_WORK_THIN, WorkEditCommand},
    {IDM_PAINT_ALL, IDM_PEEL_PAINT, MarkingCommand},
    {IDM_PEEL_PEN, IDM_PEEL_PEN, MarkingCommand},
    {IDM_HIGHLIGHT_PEN, IDM_HIGHLIGHT_PEN, MarkingCommand},
    {IDM_REMOVED_VOLUME, IDM_REMOVED_VOLUME, MarkingCommand},
    {IDM_BASIC_MODEL, IDM_BASIC_MODEL, MarkingCommand},
    {IDM_DIFFERENCE_PAINT, IDM_DIFFERENCE_PAINT, MarkingCommand},
    {IDM_SAVE_IMAGE, IDM_SAVE_IMAGE, MarkingCommand},
    {IDM_PRINT, IDM_PRINT, Plain<PrintView>},
    {IDM_RUN_REAL, IDM_RUN_COMMAND_PATH, RunCommand},
    {IDM_RUN_OPTIMISE, IDM_RUN_OPTIMISE, RunCommand},
    {IDM_FAST_SKIP, IDM_FAST_RESULT, RunCommand},
    {IDM_STOP_NONE, IDM_STOP_DEFINED, StopModeCommand},
    {IDM_CONTROL_POINT, IDM_CONTROL_POINT, Plain<ControlPointCommand>},
    {IDM_D_OFFSETS, IDM_H_OFFSETS, [](WindowId w, unsigned id, LParam) { OffsetTableCommand(w, id); }},
    {IDM_WORK_COORDINATES, IDM_WORK_COORDINATES, Plain<WorkCoordinates>},
    {IDM_TOOL_FILE, IDM_MACHINE_FILE, [](WindowId w, unsigned id, LParam) { ChooseDefinitionFile(w, id); }},
    {IDM_COMMAND_MENU, IDM_COMMAND_MENU, Plain<CommandMenuToggle>},
    {IDM_TOOL_IMAGE, IDM_TOOL_IMAGE, Plain<ToolImageKey>},
    {IDM_TOOL_DISPLAY, IDM_TOOL_DISPLAY, Plain<ToolDialogToggle>},
    {IDM_DISCOLORATION, IDM_DISCOLORATION, Plain<DiscolorationCommand>},
    {IDM_COLOURS, IDM_COLOURS, Plain<ColourDialogCommand>},
    {IDM_COLOUR_BY_PEN, IDM_COLOUR_BY_PEN, [](WindowId w, unsigned, LParam) { ColourModeCommand(w, 0); }},
    {IDM_COLOUR_BY_DIRECTION, IDM_COLOUR_BY_DIRECTION,
     [](WindowId w, unsigned, LParam) { ColourModeCommand(w, 1); }},
    {IDM_DIFFERENCE_TEMPORARY, IDM_DIFFERENCE_TEMPORARY, Plain<DifferenceTemporary>},
    {IDM_DIFFERENCE_ALWAYS, IDM_DIFFERENCE_ALWAYS, Plain<DifferenceAlways>},
    {IDM_PITCH, IDM_PITCH, Plain<PitchCommand>},
    {IDM_RETENTION_1, IDM_RETENTION_4, [](WindowId, unsigned id, LParam) { RetentionCommand(id); }},
    {IDM_POINT_PATH_OUTPUT, IDM_POINT_PATH_OUTPUT, Plain<PointPathOutput>},
    {IDM_HELP, IDM_HELP, Plain<HelpCommand>},
    {IDM_HOME_PAGE, IDM_HOME_PAGE, Plain<HomePage>},
    {IDM_NCCOM_SWITCH, IDM_NCCOM_SWITCH, Plain<ToggleNcComPlugin>},
    {IDM_MODIFIER_FIRST, IDM_MODIFIER_FIRST + kPluginSlots - 1, Modifier},
    {IDM_SIMULATOR_FIRST, IDM_SIMULATOR_FIRST + kPluginSlots - 1, Simulator},
};

}  // namespace

void RedrawView(WindowId window) {
    // Both flags must be set before the window is invalidated, because UpdateWindow has the view
    // painted before it returns. That is also why a caller can put a wait cursor around this call
    // and have it last for the whole repaint.
    g_skipPanelPaint = 1;
    g_viewChanged = 1;
    InvalidateRect(window, &g_viewRect, true);
    UpdateWindow(window);
}

void PlayConfirmationSound() {
    if (!g_soundsOn) return;
    PlaySoundFromMemory("workset.wav");
    std::this_thread::yield();
}

LResult HandleCommand(WindowId window, WParam wParam, LParam lParam) {
    // The command id is in the low word; the high word is not looked at, so a command is treated
    // alike whether it came from a menu or elsewhere.
    const unsigned id = LoWord(wParam);
    for (const CommandRoute& route : kRoutes) {
        if (id < route.first || id > route.last) continue;
        route.handler(window, id, lParam);
        return 0;
    }
    for (const ChoiceCommand& c : kChoiceCommands) {
        if (c.id != id) continue;
        *c.setting = c.value;
        UpdateChecks();
        return 0;
    }
    for (const ToggleCommand& t : kToggleCommands) {
        if (t.id != id) continue;
        // The flag is flipped first, since the After functions read its new value, and the check
        // marks are refreshed last, so they also show what those functions changed.
        Toggle(*t.flag);
        if (t.after != nullptr) t.after(window);
        UpdateChecks();
        return 0;
    }
    for (const DialogCommand& d : kDialogCommands) {
        if (d.id != id) continue;
        services::RunDialog(d.dialog, window);
        return 0;
    }
    if (MouseModeCommand(window, id)) return 0;
    return DefWindowProc(window, WM_COMMAND, wParam, lParam);
}

}  // namespace kx
