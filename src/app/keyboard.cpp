#include "app/keyboard.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/mouse_reference.h"
#include "app/output_files.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "run/run_stops.h"
#include "app/status_panel.h"
#include "app/view_overlays.h"
#include "app/work_edits.h"
#include "cutting/cut_results.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/cursors.h"
#include "display/lattice.h"
#include "display/mouse_mode.h"
#include "display/shaded_render.h"
#include "display/view_png.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/command_line_request.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/undo.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/surface.h"
#include "resources/command_ids.h"

namespace kx {

using namespace platform;

int g_ctrlDown = 0;
int g_bandMode = 0;
Rect g_bandRectScreen;
int g_basicDiffResult = 0;

namespace {

using enum display::MouseMode;

bool HasModel() {
    return g_workGrid.modelKind > 0;
}

void Post(WindowId window, unsigned command) {
    PostMessage(window, WM_COMMAND, command, 0);
}

void OpenWith(const std::string& program, const std::string& path) {
    run::OpenWithProgram(program.c_str(), path.c_str());
}

// "verify_form.def" from the current folder when it opens there, else from the program folder.
std::string ReportTemplatePath() {
    const std::string here = JoinPaths(CurrentFolder(), "verify_form.def");
    if (std::FILE* f = OpenForRead(here)) {
        std::fclose(f);
        return here;
    }
    return JoinPaths(ProgramFolder(), "verify_form.def");
}

// Azimuths are kept in [0, 360).
float WrapAzimuth(float a) {
    while (a < 0.0f) a += 360.0f;
    while (a >= 360.0f) a -= 360.0f;
    return a;
}

// An angle change of a key: applied unless it changes nothing and Ctrl is not held.
bool SetAngles(float azimuth, float elevation, bool ctrl) {
    if (!ctrl && azimuth == g_viewAzimuth && elevation == g_viewElevation) return false;
    g_viewAzimuth = azimuth;
    g_viewElevation = elevation;
    display::ApplyViewAndRecentre(g_lastMouse.x, g_lastMouse.y, ctrl);
    return true;
}

// The view centred on the cell under the mouse; without one on the last picked point when asked.
// Answers whether a cell was under the mouse. The cell is found before the view changes.
struct CursorCell {
    int col = -1, row = 0;
    CursorCell() { display::PickCellUnderCursor(g_lastMouse.x, g_lastMouse.y, col, row); }
    void Centre(bool orPicked) const {
        if (col != -1)
            display::CentreViewOnCell(col, row);
        else if (orPicked)
            display::CentreViewOnPickedPoint();
    }
};

void ShowDifferenceResultBox(WindowId window) {
    static const char* const kTexts[4][2] = {
        {"File is not found.", "ファイルが存在しません"},
        {"Positions differ.", "位置が異なります"},
        {"Sizes differ.", "サイズが異なります"},
        {"Work Pitches differ.", "精度が異なります"},
    };
    if (g_basicDiffResult < 1 || g_basicDiffResult > 4) return;
    const auto& t = kTexts[g_basicDiffResult - 1];
    ShowBox(window, Tr(t[0], t[1]), g_basicModelPath, MB_OK | MB_ICONEXCLAMATION);
}

// L (all differences), + (plus side), - (minus side).
void BasicDifferenceKey(WindowId window, int keyMode) {
    g_basicDiffResult = 0;
    if (g_basicModelPath.empty()) return;
    // The reference grid is read on the first use; one that cannot be read shows nothing.
    if (g_workGrid.basicModelZ == nullptr) LoadBasicModelForPick(window);
    if (g_workGrid.basicModelZ == nullptr) return;
    if (g_differenceMode == 1) {
        g_basicDiffMode = g_basicDiffMode == keyMode ? 0 : keyMode;
        g_skipPanelPaint = 1;
        g_viewChanged = 1;
        display::ProjectLattice();
        SetCursor(IDC_WAIT);
        InvalidateRect(window, &g_viewRect, true);
        UpdateWindow(window);
        if (g_basicDiffResult > 0) g_basicDiffMode = 0;
    } else {
        // Drawn once where the user looks, over the window; the next full redraw takes them
        // away again.
        g_basicDiffMode = keyMode;
        DrawBasicDifferenceOnWindow(keyMode);
    }
    ShowDifferenceResultBox(window);
}

// The swapped undo grid takes over: pitches, the tool's footprint, the lattice and the picture.
void RefreshAfterUndoSwap(WindowId window) {
    WorkGrid& grid = g_workGrid;
    grid.requestedPitch = grid.pitch;
    SetWorkPitch(grid.pitch);
    SelectCurrentTool(g_currentToolNo, 1, grid.pitch);
    display::SetLatticeStep(1);
    display::UpdateDrawWindow();
    display::ProjectLattice();
    InvalidateRect(window, nullptr, true);
    UpdateWindow(window);
    DrawWorkExtentCells(window);
}

}  // namespace

void OfferDetailRedraw(WindowId window) {
    if (display::g_latticeStepPainted > 1 && display::g_meshModePainted == 0 && AskDetailDisplay(window) == 1) {
        SetCursor(IDC_WAIT);
        const int mesh = g_meshMode;
        g_meshMode = 0;
        display::SetLatticeStep(0);
        int visible[4];
        std::copy(std::begin(g_visibleCells), std::end(g_visibleCells), visible);
        display::ProjectLattice();
        g_skipPanelPaint = 1;
        g_viewChanged = 1;
        InvalidateRect(window, &g_viewRect, true);
        UpdateWindow(window);
        g_meshMode = mesh;
        display::SetLatticeStep(1);
        std::copy(std::begin(visible), std::end(visible), g_visibleCells);
        display::UpdateDrawWindow();
    }
}

namespace {

// The view with what is drawn on the window only, in the back buffer, ready to be copied.
void PrepareViewPicture(WindowId window) {
    g_viewChanged = 0;
    OfferDetailRedraw(window);
    SetCursor(IDC_WAIT);
    DrawOverlaysIntoBackBuffer(window);
}

void CopyViewToClipboard() {
    Surface picture;
    if (!picture.Resize(g_viewWidth, g_viewHeight)) return;  // no bitmap: nothing is copied
    Blit(picture, 0, 0, display::g_backBuffer, g_viewRect.left, g_viewRect.top, g_viewWidth, g_viewHeight);
    SetClipboardImage(picture);
}

// The finer picture of P: every cell with Shift, else the thinning without the display
// optimisation; mesh mode off for this one picture.
void FinerPicture(WindowId window, bool shift) {
    const int mesh = g_meshMode;
    const double dots = g_optimizeDots;
    g_meshMode = 0;
    if (shift) {
        display::SetLatticeStep(0);
    } else {
        g_optimizeDots = 1.0;
        display::SetLatticeStep(1);
    }
    int visible[4];
    std::copy(std::begin(g_visibleCells), std::end(g_visibleCells), visible);
    g_viewChanged = 1;
    InvalidateRect(window, &g_viewRect, true);
    UpdateWindow(window);
    g_meshMode = mesh;
    g_optimizeDots = dots;
    display::SetLatticeStep(1);
    std::copy(std::begin(visible), std::end(visible), g_visibleCells);
    display::UpdateDrawWindow();
}

void SwapPoints(double a[3], double b[3]) {
    for (int i = 0; i < 3; ++i) std::swap(a[i], b[i]);
}

// The tool image and the panel follow a jump of the control point; the picture stays.
void ShowJump(WindowId window) {
    DrawControlPointCells(window, 1);
    RefreshToolImage(window);
    DrawAxisTriad(window);
}

}  // namespace

namespace {
// The private folder of the pictures Ctrl+P hands to the desktop; made at the first one, removed
// with its picture when the program ends.
std::string g_pictureFolder;
}  // namespace

std::string SaveViewToTemporaryPng() {
    // A folder of our own (0700): nothing of the user's is overwritten and nobody else reads it.
    if (g_pictureFolder.empty() || !platform::IsDirectory(g_pictureFolder)) {
        char folder[] = "/tmp/kirvex-view-XXXXXX";
        if (mkdtemp(folder) == nullptr) return {};
        g_pictureFolder = folder;
    }
    const std::string path = g_pictureFolder + "/view.png";
    if (SaveViewAsPng(path, display::g_backBuffer, g_viewRect.left, g_viewRect.top, g_viewWidth, g_viewHeight) != 1)
        return {};
    return path;
}

void RemoveTemporaryPictures() {
    if (g_pictureFolder.empty()) return;
    platform::RemoveFile(g_pictureFolder + "/view.png");
    rmdir(g_pictureFolder.c_str());
    g_pictureFolder.clear();
}

void OpenHelpFile(WindowId window) {
    if (g_helpPath.empty()) return;
    if (!platform::FileExists(g_helpPath)) {
        ShowBox(window, Tr(kHelpMissingEn, kHelpMissingJa), g_helpPath, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!services::ShellOpen(g_helpPath))
        ShowBox(window, Tr(kNothingOpensEn, kNothingOpensJa), g_helpPath, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// One key press as the handlers see it: the key, the character the layout gives for it, and the
// state that decides what it does.
struct KeyPress {
    WindowId window = NO_WINDOW;
    int vk = 0;
    unsigned ch = 0;
    bool front = false;    // the main window is the foreground window
    bool ctrl = false;     // Ctrl is held
    bool display = false;  // the program shows a window (not a run without display)
    bool model = false;    // a work model is loaded
    float azimuth = 0.0f;  // the view angles before the key
    float elevation = 0.0f;
};

// The armed rubber band, the Ctrl switch of a drag and a drag in progress take the key first.
// Answers whether the key ends there.
bool KeyTakenByBandOrDrag(int vk) {
    if (g_bandMode) return true;
    if (vk == VK_CONTROL && g_mouseMode != MOUSE_LIGHT) {
        g_ctrlDown = 1;
        if (g_dragActive && g_mouseMode == MOUSE_ROTATE) {
            g_mouseMode = MOUSE_ZOOM;
            SetDragCursor();
        }
        return true;
    }
    return g_dragActive != 0;
}

KeyPress ReadKeyPress(WindowId window, int vk) {
    KeyPress k;
    k.window = window;
    k.vk = vk;
    k.ch = MapVirtualKeyToChar(vk);
    k.front = GetForegroundWindow() == g_mainWindow;
    k.ctrl = IsKeyDown(VK_CONTROL);
    k.display = !g_noDisplay;
    k.model = HasModel();
    return k;
}

// ---- keys that act without the redraw of the view ----

// Z arms the rubber-band zoom over the view; the palettes step aside for it.
void ArmZoomBand(WindowId window) {
    g_bandMode = 1;
    const Point tl = ClientToScreen(window, {g_viewRect.left, g_viewRect.top});
    g_bandRectScreen = {tl.x, tl.y, tl.x + g_viewWidth, tl.y + g_viewHeight};
    if (g_commandMenuShown && g_commandMenuDialog != NO_WINDOW) ShowWindow(g_commandMenuDialog, SW_HIDE);
    if (g_toolDialogVisible && g_toolDialog != NO_WINDOW) ShowWindow(g_toolDialog, SW_HIDE);
    // The cursor cannot be held inside the view on every desktop; the band cursor shows it.
    SetCursor(IDC_CROSS);
}

// F1: the settings file in its editor with Ctrl, else the help file.
bool HelpOrSettingsKey(const KeyPress& k) {
    if (k.front && k.ctrl && k.display) {
        ShowBox(k.window,
                Tr("Please reboot KIRVEX for reflection of setting after edit",
                   "編集後、設定を反映するにはKIRVEXを再起動して下さい。"),
                Tr("Editing INI-FILE", "初期設定ファイルの編集"), MB_OK | MB_ICONASTERISK);
        OpenWith(g_iniEditorProgram, g_settingsPath);
    } else {
        OpenHelpFile(k.window);
    }
    return true;
}

// F2: the report template in its editor with Ctrl, else the tool files.
bool ToolFilesOrTemplateKey(const KeyPress& k) {
    if (k.front && k.ctrl && k.display) {
        OpenWith(g_defEditorProgram, ReportTemplatePath());
    } else {
        if (g_defFiles.atlLoaded == 1) OpenWith(g_ttlEditorProgram, g_defFiles.atlPath);
        OpenWith(g_ttlEditorProgram, g_defFiles.ttlPath);
    }
    return true;
}

bool ControllerFileKey(const KeyPress&) {
    OpenWith(g_ctlEditorProgram, g_defFiles.ctlPath);
    return true;
}

bool MachineFileKey(const KeyPress&) {
    OpenWith(g_mtlEditorProgram, g_defFiles.mtlPath);
    return true;
}

// F5, F6, F7: the run with the result, with the tool tip path, the fast run.
bool RunKey(const KeyPress& k) {
    if (g_ncSelected > 0)
        Post(k.window, k.vk == VK_F5 ? IDM_RUN_RESULT : k.vk == VK_F6 ? IDM_RUN_TIP_PATH : IDM_FAST_RESULT);
    return true;
}

// F8, F9: the first and second simulator plug-in's run. Without that plug-in the key goes on
// down the keys (and finds nothing).
bool SimulatorRunKey(const KeyPress& k) {
    const int slot = k.vk == VK_F8 ? 1 : 2;
    if (g_insertedSimulatorItems < slot) return false;
    if (g_ncSelected > 0) Post(k.window, 32940u + static_cast<unsigned>(slot));
    return true;
}

struct FunctionKey {
    int vk;
    bool (*handler)(const KeyPress&);  // answers whether the key ends there
};

constexpr FunctionKey kFunctionKeys[] = {
    {VK_F1, HelpOrSettingsKey}, {VK_F2, ToolFilesOrTemplateKey}, {VK_F3, ControllerFileKey},
    {VK_F4, MachineFileKey},    {VK_F5, RunKey},                 {VK_F6, RunKey},
    {VK_F7, RunKey},            {VK_F8, SimulatorRunKey},        {VK_F9, SimulatorRunKey},
};

bool FunctionKeyCommand(const KeyPress& k) {
    for (const FunctionKey& f : kFunctionKeys)
        if (f.vk == k.vk) return f.handler(k);
    return false;
}

// G resumes a paused run; the stop key aborts one. The stop key ends there even without a run.
bool PausedRunKey(const KeyPress& k) {
    if (k.ch == 'G' && g_runPaused && !g_handshakeWaiting) {
        ResumeFromGo(k.window);
        return true;
    }
    if (k.vk == g_escapeKey) {
        if (g_runPaused && !g_handshakeWaiting) AbortPausedRun(k.window, false);
        return true;
    }
    return false;
}

// L, + and -: the Basic Model differences, all of them, the plus side, the minus side.
bool DifferenceKey(const KeyPress& k) {
    const bool plus = k.ch == '+' || k.vk == VK_ADD || k.vk == VK_OEM_PLUS;
    const bool minus = k.ch == '-' || k.vk == VK_SUBTRACT || k.vk == VK_OEM_MINUS;
    if (k.ch != 'L' && !plus && !minus) return false;
    BasicDifferenceKey(k.window, k.ch == 'L' ? 1 : plus ? 2 : 3);
    return true;
}

void EditNcKey(const KeyPress& k) {
    Post(k.window, IDM_NC_EDIT);
}

void ColourModeKey(const KeyPress& k) {
    if (!g_meshMode) Post(k.window, g_colourMode == 0 ? IDM_COLOUR_BY_DIRECTION : IDM_COLOUR_BY_PEN);
}

void OptimizeDrawingKey(const KeyPress& k) {
    if (g_optimizeDots > 1.0) Post(k.window, IDM_OPTIMIZE_DRAWING);
}

void MeshModeKey(const KeyPress& k) {
    Post(k.window, IDM_MESH_MODE);
}

// Another instance of this very executable with the options of [ExecSelf], as an argument vector
// in the start-up folder. It reads nothing of our standard input: the script of this session is
// ours alone.
void StartSelfKey(const KeyPress& k) {
    if (const std::string self = OwnExecutablePath();
        !SpawnProgram(self, SplitArguments(g_settings.selfExecOption), g_startDir, SpawnInput::none))
        ShowBox(k.window, Tr(kSelfNotStartedEn, kSelfNotStartedJa), self.empty() ? "kirvex" : self,
                MB_OK | MB_ICONEXCLAMATION);
}

struct CommandKey {
    unsigned ch;
    void (*handler)(const KeyPress&);
};

constexpr CommandKey kCommandKeys[] = {
    {'E', EditNcKey}, {'Y', ColourModeKey}, {'N', OptimizeDrawingKey}, {'H', MeshModeKey}, {'X', StartSelfKey},
};

bool CommandLetterKey(const KeyPress& k) {
    for (const CommandKey& c : kCommandKeys) {
        if (c.ch == k.ch) {
            c.handler(k);
            return true;
        }
    }
    return false;
}

// The keys that never touch the picture, in the order they are tried. Answers whether one took
// the key.
bool KeyWithoutRedraw(const KeyPress& k) {
    if (k.ch == 'Z' && k.model) {
        ArmZoomBand(k.window);
        return true;
    }
    return FunctionKeyCommand(k) || PausedRunKey(k) || DifferenceKey(k) || CommandLetterKey(k);
}

// ---- keys that may change the picture ----
// Each answers whether it acted; one that drew what it changed itself clears g_viewChanged.

bool SaveUndoKey(const KeyPress& k) {
    const bool acted = g_keepUndo && k.model;
    if (acted) SaveWorkUndo();
    g_viewChanged = 0;  // the picture stays as it is
    return acted;
}

// C: the view to the clipboard with Ctrl, else the undo swap.
bool CopyOrUndoKey(const KeyPress& k) {
    if (k.front && k.ctrl && k.display && k.model) {
        PrepareViewPicture(k.window);
        CopyViewToClipboard();
    } else if (g_keepUndo && k.model) {
        SwapWorkUndo();
        RefreshAfterUndoSwap(k.window);
    } else {
        return false;
    }
    g_viewChanged = 0;
    return true;
}

bool FitModelKey(const KeyPress& k) {
    if (!k.model) return false;
    display::CentreViewOnModel();
    display::FitViewToModel();
    return true;
}

// R: the home angles, and the model fitted into the view.
bool HomeViewKey(const KeyPress& k) {
    g_viewAzimuth = g_homeAngles[0];
    g_viewElevation = g_homeAngles[1];
    display::UpdateViewRotation();
    if (k.model) {
        display::CentreViewOnModel();
        display::FitViewToModel();
    }
    return true;
}

// 1 to 4: the four oblique views at the elevation in force.
bool PresetAzimuthKey(const KeyPress& k) {
    static const float kPreset[4] = {225.0f, 135.0f, 45.0f, 315.0f};
    return SetAngles(kPreset[k.ch - '1'], k.elevation, k.ctrl);
}

bool TurnLeftKey(const KeyPress& k) {
    return SetAngles(WrapAzimuth(k.azimuth - 15.0f), k.elevation, true);
}

bool TurnRightKey(const KeyPress& k) {
    return SetAngles(WrapAzimuth(k.azimuth + 15.0f), k.elevation, true);
}

bool TurnAroundKey(const KeyPress& k) {
    return SetAngles(WrapAzimuth(k.azimuth + 180.0f), k.elevation, true);
}

bool TopViewKey(const KeyPress& k) {
    return SetAngles(0.0f, 90.0f, k.ctrl);
}

bool TopViewTurnedKey(const KeyPress& k) {
    return SetAngles(270.0f, 90.0f, k.ctrl);
}

bool FrontViewKey(const KeyPress& k) {
    return SetAngles(0.0f, 0.0f, k.ctrl);
}

// U: ten degrees lower (80 becomes 85), not below the horizon.
bool LowerViewKey(const KeyPress& k) {
    if (k.elevation <= 0.0f && !k.ctrl) return false;
    float e = std::max(k.elevation - 10.0f, 0.0f);
    if (e == 80.0f) e = 85.0f;
    g_viewElevation = e;
    display::ApplyViewAndRecentre(g_lastMouse.x, g_lastMouse.y, k.ctrl);
    return true;
}

// D: ten degrees higher (10 becomes 5), not beyond the top view.
bool RaiseViewKey(const KeyPress& k) {
    if (k.elevation >= 90.0f && !k.ctrl) return false;
    float e = std::min(k.elevation + 10.0f, 90.0f);
    if (e == 10.0f) e = 5.0f;
    g_viewElevation = e;
    display::ApplyViewAndRecentre(g_lastMouse.x, g_lastMouse.y, k.ctrl);
    return true;
}

// W: zoom in about the cell under the mouse; zoomed in is noted when the mouse is well inside.
bool ZoomInKey(const KeyPress& k) {
    if (!k.model) return false;
    const CursorCell cell;
    display::g_viewScale *= g_expandRate;
    display::SetLatticeStep(1);
    cell.Centre(true);
    const double marginX = g_viewWidth / 2.0 / g_expandRate;
    const double marginY = g_viewHeight / 2.0 / g_expandRate;
    const int x = g_lastMouse.x, y = g_lastMouse.y;
    if (x - g_viewRect.left > marginX && g_viewRect.right - x > marginX && y - g_viewRect.top > marginY &&
        g_viewRect.bottom - y > marginY)
        display::g_zoomedIn = 1;
    return true;
}

bool ZoomOutKey(const KeyPress& k) {
    if (!k.model) return false;
    const CursorCell cell;
    display::g_viewScale /= g_expandRate;
    display::SetLatticeStep(1);
    cell.Centre(false);
    return true;
}

bool CentreOnCursorKey(const KeyPress& k) {
    if (!k.model) return false;
    CursorCell().Centre(true);
    return true;
}

bool PerspectiveKey(const KeyPress& k) {
    if (!k.model) return false;
    g_perspective = g_perspective ? 0 : 1;
    return true;
}

// I: the control point and the run's start point change places.
bool JumpToStartKey(const KeyPress& k) {
    const bool acted = g_toolDisplayOn && k.model;
    if (acted) {
        SwapPoints(g_controlPoint, g_runStartPoint);
        ShowJump(k.window);
    }
    g_viewChanged = 0;
    return acted;
}

// J: the control point and the last contact point change places.
bool JumpToContactKey(const KeyPress& k) {
    const bool acted = g_toolDisplayOn && g_contact.toolNo >= 0;
    if (acted) {
        SwapPoints(g_controlPoint, g_contact.controlPoint);
        ShowJump(k.window);
    }
    g_viewChanged = 0;
    return acted;
}

bool ToolDisplayKey(const KeyPress&) {
    g_toolDisplayOn = g_toolDisplayOn ? 0 : 1;
    if (g_toolDisplayOn) {
        SelectCurrentTool(g_currentToolNo, 1, 0.0);
        SelectCurrentTool(g_currentToolNo, 0, g_workGrid.pitch);
    }
    UpdateMenuChecks(g_mainMenu);
    return true;
}

// P: the view handed to the desktop as a picture with Ctrl, else the finer picture (drawn here).
bool PictureKey(const KeyPress& k) {
    if (k.front && k.ctrl && k.display && k.model) {
        PrepareViewPicture(k.window);
        const std::string path = SaveViewToTemporaryPng();
        if (path.empty())
            ShowBox(k.window, Tr(kPictureNotWrittenEn, kPictureNotWrittenJa), "tmp.png",
                    MB_OK | MB_ICONEXCLAMATION);
        else if (!services::ShellOpen(path))
            ShowBox(k.window, Tr(kNothingOpensEn, kNothingOpensJa), path, MB_OK | MB_ICONEXCLAMATION);
    } else if (k.model) {
        FinerPicture(k.window, IsKeyDown(VK_SHIFT));
    } else {
        return false;
    }
    g_viewChanged = 0;
    return true;
}

struct ViewKey {
    unsigned ch;
    bool (*handler)(const KeyPress&);
};

constexpr ViewKey kViewKeys[] = {
    {'B', SaveUndoKey},       {'C', CopyOrUndoKey},     {'F', FitModelKey},       {'R', HomeViewKey},
    {'1', PresetAzimuthKey},  {'2', PresetAzimuthKey},  {'3', PresetAzimuthKey},  {'4', PresetAzimuthKey},
    {'5', TurnLeftKey},       {'6', TurnRightKey},      {'7', TurnAroundKey},     {'8', TopViewKey},
    {'9', TopViewTurnedKey},  {'0', FrontViewKey},      {'U', LowerViewKey},      {'D', RaiseViewKey},
    {'W', ZoomInKey},         {'S', ZoomOutKey},        {'M', CentreOnCursorKey}, {'@', PerspectiveKey},
    {'I', JumpToStartKey},    {'J', JumpToContactKey},  {'T', ToolDisplayKey},    {'P', PictureKey},
};

// The wait cursor while the key acts, and the view redrawn when the key changed it.
void ViewKeyWithRedraw(KeyPress& k) {
    SetCursor(IDC_WAIT);
    g_viewChanged = 1;
    k.azimuth = g_viewAzimuth;
    k.elevation = g_viewElevation;
    bool acted = false;
    for (const ViewKey& v : kViewKeys) {
        if (v.ch == k.ch) {
            acted = v.handler(k);
            break;
        }
    }
    if (!acted) g_viewChanged = 0;
    if (g_viewChanged) {
        if (k.model) display::ProjectLattice();
        InvalidateRect(k.window, &g_viewRect, true);
        UpdateWindow(k.window);
    }
}

}  // namespace

LResult HandleKeyDown(WindowId window, WParam key, LParam) {
    const int vk = static_cast<int>(key);
    if (KeyTakenByBandOrDrag(vk)) return 0;
    g_skipPanelPaint = 0;
    SetFocus(window);
    KeyPress k = ReadKeyPress(window, vk);
    if (KeyWithoutRedraw(k)) return 0;
    ViewKeyWithRedraw(k);
    SetDragCursor();
    return 0;
}

LResult HandleKeyUp(WindowId, WParam key, LParam) {
    if (static_cast<int>(key) != VK_CONTROL) return 0;
    g_ctrlDown = 0;
    if (g_dragActive) {
        if (g_mouseMode == MOUSE_ZOOM) {
            g_mouseMode = MOUSE_ROTATE;
            SetDragCursor();
        }
    } else if (g_mouseMode == MOUSE_ZOOM || g_mouseMode == MOUSE_PAN) {
        g_mouseMode = MOUSE_ROTATE;
    }
    return 0;
}

namespace {
void KeyService(WindowId window, unsigned message, WParam key, LParam lParam) {
    if (message == WM_KEYDOWN)
        HandleKeyDown(window, key, lParam);
    else if (message == WM_KEYUP)
        HandleKeyUp(window, key, lParam);
}
}  // namespace

void InstallKeyboard() {
    g_appServices.handleKey = KeyService;
}

void ResetKeyboard() {
    RemoveTemporaryPictures();
    g_ctrlDown = 0;
    g_bandMode = 0;
    g_bandRectScreen = {};
    g_basicDiffResult = 0;
}

}  // namespace kx
