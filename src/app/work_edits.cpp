/*
 * Changes, marks and measures the height grid on menu commands, applies the repair tools under the
 * pointer and draws the differences from a Basic Model. Two dispatchers pass a command id and a
 * parameter on to one routine per command; where the parameter is used it stands for the choice a
 * dialog would otherwise give. Edits of the heights take their undo copy before the cells change,
 * and then redraw and sound when there is a display. Choices travel through global settings that
 * the dialogs write and the model routines read. Heights and attributes are parallel arrays under
 * one cell number, so an edit that resizes the grid must bring the derived counts, tool and view
 * up to date before the next redraw.
 */
#include "app/work_edits.h"

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/app_services.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/model_state.h"
#include "app/output_files.h"
#include "run/run_observer.h"
#include "app/sounds.h"
#include "app/status_panel.h"
#include "app/view_overlays.h"
#include "app/work_load.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/colours.h"
#include "display/lattice.h"
#include "display/shaded_render.h"
#include "display/view_png.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/command_line_request.h"
#include "model/common.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "model/undo.h"
#include "model/view_values.h"
#include "model/work_edits.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"

namespace kx {

using namespace platform;

namespace {

constexpr unsigned IDM_DIFFERENCE_PAINT_ID = IDM_DIFFERENCE_PAINT;

void Sound(const char* name) {
    if (g_soundsOn) PlaySoundFromMemory(name);
}

// The closing sound of an edit: the loop stops, then the ending plays.
void EndSound(const char* name) {
    if (!g_soundsOn) return;
    StopSound();
    // Gives the stopped loop a moment before the ending starts. The wait holds the calling thread,
    // which is why commands call this after the redraw.
    platform::SleepMs(200);
    PlaySoundFromMemory(name);
    std::this_thread::yield();
}

// Client area into the view's clip, the lattice projected again, the whole window repainted.
void FullRedraw(WindowId window) {
    if (g_noDisplay) return;
    // The lattice is projected from the edited cells before the window is painted, or the old
    // surface would be shown. UpdateWindow then paints at once, so the picture is there before a
    // closing sound starts.
    display::ProjectLattice();
    display::g_viewChanged = 1;
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
}

void Refuse(WindowId window, const char* text, const char* caption) {
    ShowBox(window, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void DropBasicModel(bool greyMenu) {
    // Path and grid go together: with the path left behind, the difference painting would load the
    // dropped model again by itself. The menu entry is greyed for the interactive commands.
    g_basicModelPath.clear();
    FreeBasicModelGrid();
    if (greyMenu) EnableMenuItem(g_mainMenu, IDM_DIFFERENCE_PAINT_ID, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
}

// A model file the loader could not read says nothing itself; an unattended job must leave a line.
int LoadModelOrSay(WindowId window, const std::string& path, const char* caption) {
    const int result = LoadModelFile(path);
    // Other results pass through without a message here; the caller compares the returned value
    // with MODEL_LOAD_OK.
    if (result == MODEL_LOAD_FAILED && g_unattendedJob) {
        // A pipe or a device is named for what it is.
        const ReadRefusal why = ProbeRegularFile(path);
        const std::string reason =
            IsNotAFileOfItsKind(why)
                ? ReadRefusalText(why)
                : std::string(Tr("The model file cannot be read.", "モデルファイルを読めません"));
        ShowBox(window, path + " - " + reason, caption, MB_OK | MB_ICONEXCLAMATION);
    }
    return result;
}

// ---- offset ---------------------------------------------------------------------------------

// The unattended variant codes: direction, paint only, beyond the boundary (-1 unchanged).
bool ApplyOffsetCode(int code) {
    struct Variant {
        int code, direction, paintOnly, beyond;
    };
    // Code 12 means along Z, painted cells, boundary setting left as it is; code 23 means
    // horizontal, painted cells, beyond the boundary.
    static constexpr Variant kVariants[] = {
        {1, OFFSET_NORMAL, 0, 0},   {2, OFFSET_NORMAL, 1, 0},   {3, OFFSET_NORMAL, 1, 1},
        {11, OFFSET_Z_AXIS, 0, -1}, {12, OFFSET_Z_AXIS, 1, -1}, {21, OFFSET_HORIZON, 0, 0},
        {22, OFFSET_HORIZON, 1, 0}, {23, OFFSET_HORIZON, 1, 1},
    };
    for (const Variant& v : kVariants) {
        if (v.code != code) continue;
        g_offsetDirection = v.direction;
        g_offsetPaintOnly = v.paintOnly;
        if (v.beyond >= 0) g_offsetObscureBoundary = v.beyond;
        return true;
    }
    // Code 5, for example, is in no row and runs with the settings as they stand, while a negative
    // code stops the command. Code 0 does not arrive here, because it opens the dialog.
    return code > 0;  // any other positive code keeps the settings
}

void OffsetCommand(WindowId window, LParam lParam) {
    if (lParam == 0) {
        if (services::RunDialog(IDD_WORK_OFFSET, window) != 1) return;
    } else if (!ApplyOffsetCode(static_cast<int>(lParam))) {
        return;
    }
    const float value = g_offsetValue;
    // An offset of 0 changes nothing, so it ends before an undo copy replaces the present one.
    if (value == 0.0f || !ModelExists()) return;
    const int kind = g_workGrid.modelKind;
    // A horizontal offset needs a model with cells of its own heights; any other kind ends here
    // untouched.
    if (kind != MODEL_GRID && g_offsetDirection == OFFSET_HORIZON) return;
    // Chooses between two methods. A grid model offset along the normal or horizontally goes
    // through the surface routines; everything else is a plain shift of the heights in Z.
    const bool gridOffset = kind == MODEL_GRID && g_offsetDirection != OFFSET_Z_AXIS;
    if (gridOffset) {
        // Refused before the undo copy is taken: the workpiece stays exactly as it was.
        const int check = CheckGridOffset(value);
        if (check != OFFSET_OK) {
            Refuse(window, OffsetRefusalText(check), Tr("Offset", "オフセット"));
            return;
        }
    }
    SetCursor(IDC_WAIT);
    SaveWorkUndo();
    if (gridOffset) {
        if (g_progressBarOn) StartProgress(1, g_workGrid.cells, "", "オフセット中", "Offset");
        int result = OFFSET_OK;
        // The boundary setting counts only together with paint-only; the whole-model offset
        // ignores it.
        if (g_offsetPaintOnly && g_offsetObscureBoundary)
            result = OffsetPaintedCellsOutside();
        else if (g_offsetPaintOnly)
            result = OffsetPaintedCells();
        else
            result = OffsetWholeModel(value);
        EndProgress();
        if (result != OFFSET_OK) Refuse(window, OffsetRefusalText(result), Tr("Offset", "オフセット"));
    } else if (g_offsetPaintOnly) {
        ShiftPaintedCellsZ();
    } else {
        ShiftAllCellsZ();
    }
    SetDragCursor();
    // An unattended job ends here: the cells are done, and what follows is view and sound.
    if (g_noDisplay) return;
    CentreViewOnModel();
    // A positive offset adds material and sounds like welding, a negative one removes it and
    // sounds like grinding.
    Sound(value > 0.0f ? "welding.wav" : "grinder2.wav");
    FullRedraw(window);
    EndSound(value > 0.0f ? "weldoku.wav" : "grindoff.wav");
}

// ---- XYZ cut --------------------------------------------------------------------------------

void XyzCutCommand(WindowId window) {
    const WorkGrid& grid = g_workGrid;
    if (services::RunDialog(IDD_XYZ_CUT, window) != 1 || !ModelExists()) return;
    const double* box = g_cutLimits;
    // The limits are low X, low Y, high X, high Y. One side inside the work is enough for a crop:
    // with a work from 0 to 100 on both axes, limits 10, 0, 100, 100 crop because 10 > 0. The Z
    // levels are then left alone; they are used when the box takes nothing off in X and Y.
    if (box[0] > grid.origin[0] || box[1] > grid.origin[1] || box[2] < grid.modelMax[0] ||
        box[3] < grid.modelMax[1]) {
        // Checked before the undo copy, so a refused box leaves both the workpiece and the earlier
        // copy as they were.
        if (!CropBoxInsideWork(box[0], box[1], box[2], box[3])) {
            Refuse(window, Tr("The cut box lies outside the work.", "カット範囲がワークの外にあります"),
                   Tr("XYZ Cut", "XYZ値カット"));
            return;
        }
        SetCursor(IDC_WAIT);
        SaveWorkUndo();
        CropWorkToBox(box[0], box[1], box[2], box[3]);
        SetLatticeStep(1);
    } else {
        const double U = g_cutLevels[0], top = grid.modelMax[2];
        // Ends without an undo copy when the levels would cut nothing. With a top of 50, an upper
        // level of 50, cutting to the bottom off and the lower level equal to the bottom, all
        // three tests fail and the command returns.
        if (!(U < top || (g_xyzCutToBottom && U == top) || static_cast<double>(g_cutLevels[1]) != grid.bottomZ))
            return;
        SetCursor(IDC_WAIT);
        SaveWorkUndo();
        CutZLevels();
    }
    SetDragCursor();
    if (g_noDisplay) return;
    Sound("grinder2.wav");
    FullRedraw(window);
    EndSound("grindoff.wav");
}

// ---- move, rotate/mirror ----------------------------------------------------------------------

void MoveCommand(WindowId window, LParam lParam) {
    // The dialog route drops the Basic Model, moves and redraws. The unattended route takes its
    // move mode from the parameter, does not redraw, and leaves the undo copy holding the model as
    // it was before the move.
    if (!ModelExists()) return;
    if (lParam == 0) {
        if (services::RunDialog(IDD_WORK_MOVE, window) != 1) return;
        SetCursor(IDC_WAIT);
        // A Basic Model is compared cell by cell with the work, so it no longer fits once the work
        // has moved.
        DropBasicModel(true);
        SaveWorkUndo();
        MoveWork();
        // After an interactive move the undo copy holds the moved model.
        SaveWorkUndo();
        SetDragCursor();
        FullRedraw(window);
        return;
    }
    g_moveMode = static_cast<int>(lParam);
    DropBasicModel(false);
    SaveWorkUndo();
    MoveWork();
}

void RotateCommand(WindowId window, LParam lParam) {
    if (!ModelExists()) return;
    const bool interactive = lParam == 0;
    if (interactive) {
        if (services::RunDialog(IDD_WORK_ROTATE, window) != 1) return;
        SetCursor(IDC_WAIT);
        DropBasicModel(true);
    } else {
        g_rotateMirrorMode = static_cast<int>(lParam);
        DropBasicModel(false);
    }
    const int mode = g_rotateMirrorMode;
    // The modes form one unbroken range, so two comparisons refuse every unknown number before the
    // undo copy is taken.
    if (mode < ROTATE_90 || mode > MIRROR_Y) return;
    SaveWorkUndo();
    if (!RotateMirrorWork()) {
        Refuse(window, "Memory over! Try again!", "Work Size");
        return;
    }
    // A quarter turn exchanges columns and rows, so 200 by 100 cells become 100 by 200 and the
    // grid needs the finishing step below. The other modes keep the grid's shape.
    const bool quarter = mode == ROTATE_90 || mode == ROTATE_MINUS_90;
    if (quarter) {
        g_basicDiffMode = 0;
        if (!FinishQuarterTurn()) {
            Refuse(window, "Memory over! Try again!", "Work Size");
            if (!g_noDisplay) {
                // The clip is lifted and the view filled with the background, so that the picture
                // from before the turn does not stay on the screen.
                display::g_windowDc.ClearClip();
                display::g_windowDc.FillRect(display::g_viewRect, display::g_backgroundBrush);
            }
            return;
        }
    }
    if (!interactive) return;
    // The view rotation has to be current before the model is fitted to the view, and centring
    // comes last for every interactive mode.
    if (quarter) {
        display::UpdateViewRotation();
        display::FitViewToModel();
    }
    display::CentreViewOnModel();
    SetDragCursor();
    FullRedraw(window);
}

// ---- thinning, merge --------------------------------------------------------------------------

void ThinCommand(WindowId window) {
    if (services::RunDialog(IDD_WORK_THIN, window) != 1 || !ModelExists()) return;
    // Below 2 there is nothing to thin out. The refusal comes before the undo copy.
    if (g_thinCount < 2) {
        Refuse(window, Tr("The thin count must be 2 or more.", "間引き数は2以上にしてください"),
               Tr("Thinning", "間引き"));
        return;
    }
    SaveWorkUndo();
    // Must be followed by RefreshGridAfterResize, which works out the cell count and the last
    // column and row from the new nx and ny.
    ThinWorkGrid();
    RefreshGridAfterResize(window);
}

void MergeCommand(WindowId window, LParam lParam) {
    if (!ModelExists()) return;
    g_mergeLoading = 1;
    // The destructor runs on every way out, including a cancelled dialog and a failed load, so
    // neither the merge grid nor the loading flag outlives the command.
    struct EndMerge {
        ~EndMerge() {
            FreeMergeModelGrid();
            g_mergeLoading = 0;
        }
    } endMerge;
    // An unattended merge takes the choice from its parameter; the interactive one replaces the 0
    // with the merge dialog's answer.
    int higher = static_cast<int>(lParam);
    if (lParam == 0) {
        std::string folder = g_settings.workFolder;
        std::string path = g_mergeModelPath;
        if (services::ShowOpenDialog(window, 2, folder, path) != 1) return;
        g_mergeModelPath = path;
        g_settings.workFolder = folder;
        if (services::RunDialog(IDD_WORK_MERGE, window) != 1) return;
        higher = g_mergeHigher;
    }
    // The file is loaded before the undo copy is taken, so an unreadable one costs neither the
    // work nor the earlier copy.
    if (LoadModelOrSay(window, g_mergeModelPath, "Merge Model") != MODEL_LOAD_OK) return;
    SaveWorkUndo();
    CombineMergeModel(higher);
    // Frees the second grid before the repaint rather than after it. The destructor calls this
    // again on return, so the function has to bear a second call with nothing left to free.
    FreeMergeModelGrid();
    if (lParam != 0 || g_noDisplay) return;
    display::g_viewChanged = 1;
    display::ProjectLattice();
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
}

// ---- marking ----------------------------------------------------------------------------------

void RepaintMarks(WindowId window) {
    // Repeats the projection because the marks are read from the cell attributes, which the caller
    // has just changed; call it after the cell loop, not before.
    if (g_noDisplay) return;
    display::g_viewChanged = 1;
    display::ProjectLattice();
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
}

void PaintAll(WindowId window, bool paint) {
    WorkGrid& grid = g_workGrid;
    if (!ModelExists()) return;
    // Records for the grid as a whole what the loop below does to each cell, so the two must
    // change together.
    grid.paintState = paint ? PAINT_ALL : PAINT_NONE;
    if (!g_noDisplay) SetCursor(IDC_WAIT);
    // Sets or clears one attribute flag and keeps the other bits, so pen numbers outlast both
    // painting and peeling.
    for (std::int32_t c = 0; c < grid.cells; ++c) {
        if (paint)
            grid.attr[c] |= CELL_MARK;
        else
            grid.attr[c] = static_cast<CellAttribute>(grid.attr[c] & ~CELL_MARK);
    }
    if (g_noDisplay) return;
    if (paint) {
        Sound("hake.wav");
    } else {
        Sound("hera1.wav");
        Sound("hera2.wav");
    }
    RepaintMarks(window);
    SetDragCursor();
    EndSound(paint ? "kanoku.wav" : "heraoku.wav");
}

void PeelPen(WindowId window, LParam lParam) {
    const WorkGrid& grid = g_workGrid;
    // Here the display setting, not the value of the parameter, decides whether the pen comes from
    // the caller or from the dialog.
    if (g_noDisplay) {
        g_clearPenChoice = static_cast<int>(lParam);
    } else if (services::RunDialog(IDD_PEEL_PEN, window) != 1) {
        return;
    }
    if (!ModelExists()) return;
    const int choice = g_clearPenChoice;
    // Choices 1 to 7 name one pen and 8 stands for all of them; anything else ends with no cell
    // changed.
    if (choice < 1 || choice > 8) return;
    if (!g_noDisplay) SetCursor(IDC_WAIT);
    for (std::int32_t c = 0; c < grid.cells; ++c) {
        const CellAttribute a = grid.attr[c];
        // The pen number sits in bits 1 to 3. An attribute of 0x27 has the low half 7, shifted to
        // pen 3; masking with 0xF1 leaves 0x21, so the pen is gone while bit 0 and the upper half
        // stay.
        if (choice == 8 || ((a & 0x0F) >> 1) == choice) grid.attr[c] = static_cast<CellAttribute>(a & 0xF1);
    }
    if (g_noDisplay) return;
    SetDragCursor();
    RepaintMarks(window);
}

void Emphasise(WindowId window, LParam lParam) {
    if (g_noDisplay) {
        // The parameter replaces the pen alone; the growing width is taken from the settings in
        // both cases.
        g_emphasisPen = static_cast<int>(lParam);
    } else if (services::RunDialog(IDD_HIGHLIGHT_PEN, window) != 1) {
        return;
    }
    if (!ModelExists()) return;
    if (!g_noDisplay) SetCursor(IDC_WAIT);
    SaveWorkUndo();
    GrowMarksByRadius(g_emphasisPen, g_emphasisWidth);
    if (g_noDisplay) return;
    SetDragCursor();
    RepaintMarks(window);
}

void RemovedVolume(WindowId window) {
    if (!ModelExists()) return;
    // The figures have to be worked out before the dialog opens, since the dialog is given nothing
    // but its id and the window.
    ComputeRemovedVolume();
    services::RunDialog(IDD_REMOVED_VOLUME, window);
}

void ChooseBasicModel(WindowId window) {
    // The flag is up just while the open dialog runs and is lowered before any return, cancel
    // included.
    g_choosingBasicModel = 1;
    std::string folder = g_settings.workFolder;
    std::string path = g_basicModelPath;
    const int chosen = services::ShowOpenDialog(window, 5, folder, path);
    g_choosingBasicModel = 0;
    if (chosen != 1 || path.empty()) return;
    g_basicModelGiven = 0;  // the next plain load names the Basic Model again
    SetCursor(IDC_WAIT);
    // The Basic Model and its path change only when the new one loads.
    const int loaded = LoadModelOrSay(window, path, "Basic Model");
    SetDragCursor();
    if (loaded != MODEL_LOAD_OK) return;
    g_basicModelPath = path;
    EnableMenuItem(g_mainMenu, IDM_DIFFERENCE_PAINT_ID, MF_BYCOMMAND | MF_ENABLED);
    // A repaint is needed only when the permanent difference display is on with a mode chosen;
    // otherwise the picture does not depend on the Basic Model.
    if (g_differenceMode == 1 && g_basicDiffMode > 0 && !g_noDisplay) RedrawView(window);
}

void DifferencePaint(WindowId window) {
    const WorkGrid& grid = g_workGrid;
    if (g_jobDiffPaint == 0 && services::RunDialog(IDD_DIFFERENCE_PAINT, window) != 1) return;
    // The job flag skips the dialog once. Clearing it at once lets the next call from the menu ask
    // again, even if this one ends early.
    g_jobDiffPaint = 0;
    if (!ModelExists()) return;
    // The comparison pairs cells by number, so a Basic Model with another cell count is of no use:
    // after thinning takes the work from 40000 to 10000 cells, the model is loaded again from its
    // path.
    if (grid.basicModelZ == nullptr || grid.basicModelCells != grid.cells) {
        if (g_basicModelPath.empty()) return;
        if (LoadModelOrSay(window, g_basicModelPath, "Basic Model") != MODEL_LOAD_OK) return;
    }
    SetCursor(IDC_WAIT);
    SaveWorkUndo();
    const bool progress = g_progressBarOn && g_diffDirection == 1;
    if (progress) StartProgress(1, grid.cells, "", "差分計算中", "Checking of Difference");
    // One zeroed entry per cell. The marking step gets this list first and the growing step the
    // same list after it, so the order of the two calls matters.
    std::vector<std::int32_t> seeds(static_cast<std::size_t>(grid.cells), 0);
    MarkByBasicModel(seeds.data());
    if (progress) EndProgress();
    // A width of 0 leaves the marks as the comparison set them.
    if (g_diffWidth > 0.0) GrowMarksFromList(g_diffUsePen ? g_diffPen : 99, g_diffWidth, seeds.data());
    SetCursor(IDC_ARROW);
    if (g_noDisplay) return;
    RedrawView(window);
}

void SaveImage(WindowId window) {
    display::g_viewChanged = 0;
    // The question comes up when the view was painted with a coarse lattice and without a mesh, so
    // that a finer picture can be had for the file.
    if (display::g_latticeStepPainted > 1 && display::g_meshModePainted == 0 && !g_noDisplay) {
        if (AskDetailDisplay(window)) {
            SetCursor(IDC_WAIT);
            // Mesh mode and visible cells are set aside, the view is drawn once in full detail,
            // and then both are put back. The restored settings are not drawn, so the back buffer
            // keeps the detailed picture for the file written below.
            const int mesh = g_meshMode;
            g_meshMode = 0;
            SetLatticeStep(0);
            int visible[4];
            for (int i = 0; i < 4; ++i) visible[i] = g_visibleCells[i];
            display::ProjectLattice();
            RedrawView(window);
            g_meshMode = mesh;
            SetLatticeStep(1);
            for (int i = 0; i < 4; ++i) g_visibleCells[i] = visible[i];
            display::UpdateDrawWindow();
        } else {
            SetCursor(IDC_WAIT);
        }
    }
    if (g_toolDisplayOn && ModelExists()) DrawToolOutlineAtControlPoint(window);
    DrawAxisTriad(window);
    // Working copies, so a cancelled dialog leaves the remembered title unchanged.
    std::string folder = g_settings.workFolder;
    std::string path = g_workFileTitle;
    if (services::ShowSaveDialog(window, 3, folder, path) != 1) return;
    g_workFileTitle = path;
    SetCursor(IDC_WAIT);
    // Just the view's rectangle of the back buffer is written: with left 200 and right 1000 the
    // image is 800 pixels wide.
    const PixelRect& v = display::g_viewRect;
    SaveViewAsPng(path, display::g_backBuffer, v.left, v.top, v.right - v.left, v.bottom - v.top);
    SetDragCursor();
}

}  // namespace

// Offset, move, rotate and merge receive the parameter; the cut and the thinning take none and ask
// with their dialogs each time. Unknown ids are ignored.
void WorkEditCommand(WindowId window, unsigned id, LParam lParam) {
    switch (id) {
        case IDM_WORK_OFFSET:
            OffsetCommand(window, lParam);
            return;
        case IDM_WORK_CUT:
            XyzCutCommand(window);
            return;
        case IDM_WORK_MOVE:
            MoveCommand(window, lParam);
            return;
        case IDM_WORK_ROTATE:
            RotateCommand(window, lParam);
            return;
        case IDM_WORK_THIN:
            ThinCommand(window);
            return;
        case IDM_WORK_MERGE:
            MergeCommand(window, lParam);
            return;
        default:
            return;
    }
}

// The parameter matters for the two pen commands alone, and there only without a display.
void MarkingCommand(WindowId window, unsigned id, LParam lParam) {
    switch (id) {
        case IDM_PAINT_ALL:
            PaintAll(window, true);
            return;
        case IDM_PEEL_PAINT:
            PaintAll(window, false);
            return;
        case IDM_PEEL_PEN:
            PeelPen(window, lParam);
            return;
        case IDM_HIGHLIGHT_PEN:
            Emphasise(window, lParam);
            return;
        case IDM_REMOVED_VOLUME:
            RemovedVolume(window);
            return;
        case IDM_BASIC_MODEL:
            ChooseBasicModel(window);
            return;
        case IDM_DIFFERENCE_PAINT:
            DifferencePaint(window);
            return;
        case IDM_SAVE_IMAGE:
            SaveImage(window);
            return;
        default:
            return;
    }
}

// The caller must already have set nx, ny, the pitch, the heights and the attributes; everything
// derived from them is rebuilt here. The counts come first because the coordinates and both loops
// below rely on them.
void RefreshGridAfterResize(WindowId window) {
    WorkGrid& grid = g_workGrid;
    grid.lastCol = grid.nx - 1;
    grid.lastRow = grid.ny - 1;
    grid.cells = grid.nx * grid.ny;
    RefillCellCoordinates();
    // The request follows the real pitch, so a later definition starts from the pitch now in use.
    grid.requestedPitch = grid.pitch;
    SetWorkPitch(grid.pitch);
    if (IsToolNumber(g_currentToolNo)) SelectCurrentTool(g_currentToolNo, 0, grid.pitch);
    SetLatticeStep(1);
    display::UpdateDrawWindow();
    // Provisional: a model that is not shared counts as uniform until the second loop finds a cell
    // that says otherwise.
    grid.modelKind = g_shareMode ? MODEL_GRID : MODEL_UNIFORM;
    // A start value far below the heights, so that the first cell replaces it.
    float top = -999999.9f;
    for (std::int32_t c = 0; c < grid.cells; ++c) top = std::max(top, grid.z[c]);
    grid.modelMax[2] = top;
    for (std::int32_t c = 0; c < grid.cells; ++c) {
        // One cell with another height or with any attribute bit makes the model a grid. With all
        // cells at 50 and one of them marked, the kind becomes MODEL_GRID and the search stops.
        if (grid.z[c] != top || grid.attr[c] != 0) {
            grid.modelKind = MODEL_GRID;
            break;
        }
    }
    FullRedraw(window);
}

void ApplyRepairTool(WindowId window, int kind, float amount, float width, int x, int y) {
    int col = -1, row = -1;
    display::PickCellUnderCursor(x, y, col, row);
    // The range check must come before the pen lookup, because kind - 1 is used as an index there.
    if (kind < REPAIR_WELDING || kind > REPAIR_PAPER) return;
    const int pen = g_repairToolPens[kind - 1];
    const RepairResult result = ApplyRepairToolAtCell(kind, amount, width, pen, col, row);
    // With no step applied no cell has changed, so redraw, sound and menu are left alone.
    if (result.stepsApplied == 0) return;
    // The user sees the spot change under the pointer at once, and the tool image the redraw
    // painted over comes back whole.
    RedrawDirtyRegion(0);
    RefreshToolImage(window);
    if (kind == REPAIR_GRINDER) {
        // The grinder is heard only when it really took material off; the other two tools sound
        // whenever a step was applied.
        if (result.grinderWorked) Sound("grinder2.wav");
    } else {
        Sound(kind == REPAIR_WELDING ? "welding.wav" : "paper.wav");
    }
    EnableMenuItem(g_mainMenu, IDM_PAINT_ALL, MF_BYCOMMAND | MF_ENABLED);
    DrawEditPointCells(window);
    // A weld may have raised the top: the panel's MAX-Z follows at once, not at the next full
    // repaint.
    DrawWorkExtentCells(window);
}

namespace {

// Mode 1 all differences, 2 the plus side, 3 the minus side.
void DrawBasicDifferenceInto(platform::Canvas& dc, int mode) {
    // Turns the mode into the side to draw: 1 gives 0 for both, 2 gives 1 for plus and 3 gives -1
    // for minus. Entry 0 just fills the place, since mode 0 has returned before the lookup.
    static constexpr int kSides[4] = {0, 0, 1, -1};
    if (mode < 1 || mode > 3 || g_workGrid.basicModelZ == nullptr) return;
    // The clip keeps the lines within the view, and it is lifted afterwards so that later drawing
    // on the same canvas is not cut off.
    dc.SetClip(display::g_viewRect);
    DrawBasicModelDifference(dc, display::g_extraPens[1], display::g_extraPens[2], kSides[mode]);
    dc.ClearClip();
}

}  // namespace

void DrawBasicDifferenceOnPaint() {
    // Only the permanent display puts the lines into the picture itself.
    if (g_differenceMode != 1) return;
    DrawBasicDifferenceInto(display::g_backDc, g_basicDiffMode);
}

void DrawBasicDifferenceOnWindow(int mode) {
    // Draws on the window and not into the back buffer, so these lines last until the next repaint
    // and do not get into a saved image.
    DrawBasicDifferenceInto(display::g_windowDc, mode);
}

}  // namespace kx
