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
    return g_modelKind > 0;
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
    if (g_basicModelZ == nullptr) LoadBasicModelForPick(window);
    if (g_basicModelZ == nullptr) return;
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
    g_requestedPitch = g_pitch;
    SetWorkPitch(g_pitch);
    SelectCurrentTool(g_currentToolNo, 1, g_pitch);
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

LResult HandleKeyDown(WindowId window, WParam key, LParam) {
    const int vk = static_cast<int>(key);
    // Gate: the armed band takes no keys; Ctrl only switches the drag; a drag takes no other key.
    if (g_bandMode) return 0;
    if (vk == VK_CONTROL && g_mouseMode != MOUSE_LIGHT) {
        g_ctrlDown = 1;
        if (g_dragActive && g_mouseMode == MOUSE_ROTATE) {
            g_mouseMode = MOUSE_ZOOM;
            SetDragCursor();
        }
        return 0;
    }
    if (g_dragActive) return 0;
    g_skipPanelPaint = 0;
    SetFocus(window);
    const unsigned ch = MapVirtualKeyToChar(vk);
    const bool front = GetForegroundWindow() == g_mainWindow;
    const bool ctrl = IsKeyDown(VK_CONTROL);
    const bool display = !g_noDisplay;
    const bool model = HasModel();

    // ---- keys that act without the redraw of the view ----
    if (ch == 'Z' && model) {
        g_bandMode = 1;
        const Point tl = ClientToScreen(window, {g_viewRect.left, g_viewRect.top});
        g_bandRectScreen = {tl.x, tl.y, tl.x + g_viewWidth, tl.y + g_viewHeight};
        if (g_commandMenuShown && g_commandMenuDialog != NO_WINDOW) ShowWindow(g_commandMenuDialog, SW_HIDE);
        if (g_toolDialogVisible && g_toolDialog != NO_WINDOW) ShowWindow(g_toolDialog, SW_HIDE);
        // The cursor cannot be held inside the view on every desktop; the band cursor shows it.
        SetCursor(IDC_CROSS);
        return 0;
    }
    switch (vk) {
        case VK_F1:
            if (front && ctrl && display) {
                ShowBox(window,
                        Tr("Please reboot KIRVEX for reflection of setting after edit",
                           "編集後、設定を反映するにはKIRVEXを再起動して下さい。"),
                        Tr("Editing INI-FILE", "初期設定ファイルの編集"), MB_OK | MB_ICONASTERISK);
                OpenWith(g_iniEditorProgram, g_settingsPath);
            } else {
                OpenHelpFile(window);
            }
            return 0;
        case VK_F2:
            if (front && ctrl && display) {
                OpenWith(g_defEditorProgram, ReportTemplatePath());
            } else {
                if (g_defFiles.atlLoaded == 1) OpenWith(g_ttlEditorProgram, g_defFiles.atlPath);
                OpenWith(g_ttlEditorProgram, g_defFiles.ttlPath);
            }
            return 0;
        case VK_F3:
            OpenWith(g_ctlEditorProgram, g_defFiles.ctlPath);
            return 0;
        case VK_F4:
            OpenWith(g_mtlEditorProgram, g_defFiles.mtlPath);
            return 0;
        case VK_F5:
        case VK_F6:
        case VK_F7:
            if (g_ncSelected > 0)
                Post(window, vk == VK_F5 ? IDM_RUN_RESULT : vk == VK_F6 ? IDM_RUN_TIP_PATH : IDM_FAST_RESULT);
            return 0;
        case VK_F8:
        case VK_F9: {
            const int slot = vk == VK_F8 ? 1 : 2;
            if (g_insertedSimulatorItems >= slot) {
                if (g_ncSelected > 0) Post(window, 32940u + static_cast<unsigned>(slot));
                return 0;
            }
            break;  // without the plug-in the key goes on down the table (and finds nothing)
        }
        default:
            break;
    }
    if (ch == 'G' && g_runPaused && !g_handshakeWaiting) {
        ResumeFromGo(window);
        return 0;
    }
    if (vk == g_escapeKey) {
        if (g_runPaused && !g_handshakeWaiting) AbortPausedRun(window, false);
        return 0;
    }
    const bool plus = ch == '+' || vk == VK_ADD || vk == VK_OEM_PLUS;
    const bool minus = ch == '-' || vk == VK_SUBTRACT || vk == VK_OEM_MINUS;
    if (ch == 'L' || plus || minus) {
        BasicDifferenceKey(window, ch == 'L' ? 1 : plus ? 2 : 3);
        return 0;
    }
    switch (ch) {
        case 'E':
            Post(window, IDM_NC_EDIT);
            return 0;
        case 'Y':
            if (!g_meshMode) Post(window, g_colourMode == 0 ? IDM_COLOUR_BY_DIRECTION : IDM_COLOUR_BY_PEN);
            return 0;
        case 'N':
            if (g_optimizeDots > 1.0) Post(window, IDM_OPTIMIZE_DRAWING);
            return 0;
        case 'H':
            Post(window, IDM_MESH_MODE);
            return 0;
        case 'X':
            // Another instance of this very executable with the options of [ExecSelf], as an
            // argument vector in the start-up folder. It reads nothing of our standard input: the
            // script of this session is ours alone.
            if (const std::string self = OwnExecutablePath();
                !SpawnProgram(self, SplitArguments(g_settings.selfExecOption), g_startDir, SpawnInput::none))
                ShowBox(window, Tr(kSelfNotStartedEn, kSelfNotStartedJa), self.empty() ? "kirvex" : self,
                        MB_OK | MB_ICONEXCLAMATION);
            return 0;
        default:
            break;
    }

    // ---- keys that may change the picture: the wait cursor, and a redraw when they did ----
    SetCursor(IDC_WAIT);
    g_viewChanged = 1;
    bool finer = false;
    const float az = g_viewAzimuth;
    const float el = g_viewElevation;
    bool acted = true;
    switch (ch) {
        case 'B':
            if (g_keepUndo && model)
                SaveWorkUndo();
            else
                acted = false;
            g_viewChanged = 0;  // the picture stays as it is
            break;
        case 'C':
            if (front && ctrl && display && model) {
                PrepareViewPicture(window);
                CopyViewToClipboard();
                g_viewChanged = 0;
            } else if (g_keepUndo && model) {
                SwapWorkUndo();
                RefreshAfterUndoSwap(window);
                g_viewChanged = 0;
            } else {
                acted = false;
            }
            break;
        case 'F':
            if (model) {
                display::CentreViewOnModel();
                display::FitViewToModel();
            } else {
                acted = false;
            }
            break;
        case 'R':
            g_viewAzimuth = g_homeAngles[0];
            g_viewElevation = g_homeAngles[1];
            display::UpdateViewRotation();
            if (model) {
                display::CentreViewOnModel();
                display::FitViewToModel();
            }
            break;
        case '1':
        case '2':
        case '3':
        case '4': {
            static const float kPreset[4] = {225.0f, 135.0f, 45.0f, 315.0f};
            acted = SetAngles(kPreset[ch - '1'], el, ctrl);
            break;
        }
        case '5':
            acted = SetAngles(WrapAzimuth(az - 15.0f), el, true);
            break;
        case '6':
            acted = SetAngles(WrapAzimuth(az + 15.0f), el, true);
            break;
        case '7':
            acted = SetAngles(WrapAzimuth(az + 180.0f), el, true);
            break;
        case '8':
            acted = SetAngles(0.0f, 90.0f, ctrl);
            break;
        case '9':
            acted = SetAngles(270.0f, 90.0f, ctrl);
            break;
        case '0':
            acted = SetAngles(0.0f, 0.0f, ctrl);
            break;
        case 'U': {
            if (el <= 0.0f && !ctrl) {
                acted = false;
                break;
            }
            float e = std::max(el - 10.0f, 0.0f);
            if (e == 80.0f) e = 85.0f;
            g_viewElevation = e;
            display::ApplyViewAndRecentre(g_lastMouse.x, g_lastMouse.y, ctrl);
            break;
        }
        case 'D': {
            if (el >= 90.0f && !ctrl) {
                acted = false;
                break;
            }
            float e = std::min(el + 10.0f, 90.0f);
            if (e == 10.0f) e = 5.0f;
            g_viewElevation = e;
            display::ApplyViewAndRecentre(g_lastMouse.x, g_lastMouse.y, ctrl);
            break;
        }
        case 'W': {
            if (!model) {
                acted = false;
                break;
            }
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
            break;
        }
        case 'S': {
            if (!model) {
                acted = false;
                break;
            }
            const CursorCell cell;
            display::g_viewScale /= g_expandRate;
            display::SetLatticeStep(1);
            cell.Centre(false);
            break;
        }
        case 'M': {
            if (!model) {
                acted = false;
                break;
            }
            CursorCell().Centre(true);
            break;
        }
        case '@':
            if (model)
                g_perspective = g_perspective ? 0 : 1;
            else
                acted = false;
            break;
        case 'I':
            if (g_toolDisplayOn && model) {
                SwapPoints(g_controlPoint, g_runStartPoint);
                ShowJump(window);
            } else {
                acted = false;
            }
            g_viewChanged = 0;
            break;
        case 'J':
            if (g_toolDisplayOn && g_contact.toolNo >= 0) {
                SwapPoints(g_controlPoint, g_contact.controlPoint);
                ShowJump(window);
            } else {
                acted = false;
            }
            g_viewChanged = 0;
            break;
        case 'T':
            g_toolDisplayOn = g_toolDisplayOn ? 0 : 1;
            if (g_toolDisplayOn) {
                SelectCurrentTool(g_currentToolNo, 1, 0.0);
                SelectCurrentTool(g_currentToolNo, 0, g_pitch);
            }
            UpdateMenuChecks(g_mainMenu);
            break;
        case 'P':
            if (front && ctrl && display && model) {
                PrepareViewPicture(window);
                const std::string path = SaveViewToTemporaryPng();
                if (path.empty())
                    ShowBox(window, Tr(kPictureNotWrittenEn, kPictureNotWrittenJa), "tmp.png",
                            MB_OK | MB_ICONEXCLAMATION);
                else if (!services::ShellOpen(path))
                    ShowBox(window, Tr(kNothingOpensEn, kNothingOpensJa), path, MB_OK | MB_ICONEXCLAMATION);
                g_viewChanged = 0;
            } else if (model) {
                FinerPicture(window, IsKeyDown(VK_SHIFT));
                finer = true;
                g_viewChanged = 0;
            } else {
                acted = false;
            }
            break;
        default:
            acted = false;
            break;
    }
    if (!acted) g_viewChanged = 0;
    if (g_viewChanged && !finer) {
        if (model) display::ProjectLattice();
        InvalidateRect(window, &g_viewRect, true);
        UpdateWindow(window);
    }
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
