#include "app/commands.h"

#include <thread>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/model_state.h"
#include "app/nc_selection.h"
#include "app/pending_handlers.h"
#include "app/run_setup.h"
#include "app/progress.h"
#include "app/title.h"
#include "app/work_define_save.h"
#include "app/work_load.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "model/services.h"

namespace kx {

using namespace platform;

int g_offsetTableIsH = 0;

namespace {

int RunDialog(int dialogId, WindowId owner) {
    return g_appServices.runDialog != nullptr ? g_appServices.runDialog(dialogId, owner) : 0;
}

void Toggle(int& flag) {
    flag = flag ? 0 : 1;
}

void WithWaitCursor(WindowId window, void (*work)(WindowId)) {
    const int previous = SetCursor(IDC_WAIT);
    work(window);
    if (g_appServices.setDragCursor != nullptr)
        g_appServices.setDragCursor();
    else
        SetCursor(previous);
}

// The mouse-mode popup: the mode each command sets.
struct ModeCommand {
    unsigned command;
    int mode;
};
constexpr ModeCommand kModeCommands[] = {{250, 1}, {251, 2}, {252, 3}, {253, 4},  {254, 5}, {255, 6},
                                         {256, 7}, {248, 8}, {249, 9}, {257, 11}, {261, 14}};

bool MouseModeCommand(WindowId window, unsigned id) {
    for (const ModeCommand& m : kModeCommands) {
        if (m.command != id) continue;
        g_mouseMode = m.mode;
        if (id == 248) g_cutPointFirstOnly = 1;
        if (id == 249) g_cutPointFirstOnly = 0;
        SetModeCursor(window);
        g_popupClickPending = 0;
        if (id >= 248 && id <= 256) {
            // Ctrl keeps the points picked so far.
            if (!IsKeyDown(VK_CONTROL)) g_pathPointCount = 0;
            DrawEditPointCells(window);
        }
        return true;
    }
    return false;
}

void ColourModeCommand(WindowId window, int byDirection) {
    if (g_colourMode == byDirection) return;  // the active mode: nothing to rebuild
    const int previous = SetCursor(IDC_WAIT);
    g_colourMode = byDirection;
    RebuildShadeRamps();
    if (ModelExists()) {
        RedrawView(window);
        PlayConfirmationSound();
    }
    if (g_appServices.setDragCursor != nullptr)
        g_appServices.setDragCursor();
    else
        SetCursor(previous);
    UpdateMenuChecks(g_mainMenu);
    // Model commands are enabled only when there is a model to work on.
    if (ModelExists()) EnableModelMenus(g_mainMenu);
    UpdateMainTitle(window);
}

void RetentionCommand(unsigned id) {
    // The storage of a model was made for the level in force; a command that reaches the window
    // while a model exists (the batch, a posted command) must not change it under the model.
    if (ModelExists()) return;
    static constexpr int kLevels[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    const int k = static_cast<int>(id - 32867);
    g_keepUndo = kLevels[k][0];
    g_keepCellLines = kLevels[k][1];
    EnableMenuItem(g_mainMenu, 32822, MF_BYCOMMAND | (g_keepUndo ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
    if (id == 32868 || id == 32870) g_mouseMode = 11;
    UpdateMenuChecks(g_mainMenu);
}

void CommandMenuToggle(WindowId window) {
    if (GetMenuState(g_mainMenu, 213, MF_BYCOMMAND) & MF_CHECKED) {
        g_commandMenuShown = 0;
        if (g_commandMenuDialog != NO_WINDOW) ShowWindow(g_commandMenuDialog, SW_HIDE);
    } else {
        g_commandMenuShown = 1;
        if (g_commandMenuDialog != NO_WINDOW) PlaceCompanionWindows(window);
    }
    UpdateMenuChecks(g_mainMenu);
    SetFocus(window);
}

void ToolDialogToggle(WindowId window) {
    if (GetMenuState(g_mainMenu, 32816, MF_BYCOMMAND) & MF_CHECKED) {
        if (g_toolDialog != NO_WINDOW) DestroyWindow(g_toolDialog);
        g_toolDialog = NO_WINDOW;
        g_toolDialogVisible = 0;
    } else {
        if (g_toolDialog == NO_WINDOW && g_appServices.createToolDisplay != nullptr) {
            g_appServices.createToolDisplay(window);
            if (g_toolDialog != NO_WINDOW && g_toolDialogSize[0] == 0) {
                const Rect r = GetWindowRect(g_toolDialog);
                g_toolDialogSize[0] = r.width();
                g_toolDialogSize[1] = r.height();
            }
        }
        g_toolDialogVisible = 1;
        PlaceCompanionWindows(window);
    }
    UpdateMenuChecks(g_mainMenu);
}

}  // namespace

void RedrawView(WindowId window) {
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
    const unsigned id = LoWord(wParam);
    switch (id) {
        case 32771:
            ChooseNcProgram(window, lParam);
            return 0;
        case 32772:
            ChooseNcAndDefineOptimalWork(window, lParam);
            return 0;
        case 32773:
            WriteVerifyReportCommand(window, lParam);
            return 0;
        case 32813:
            if (g_ncSelected > 0 && g_readerPlugin == -1) OpenNcInEditor(window);
            return 0;
        case IDM_EXIT:
            DestroyWindow(window);
            return 0;
        case 32784:
        case 32850:
        case 32785:
            WorkLoadCommand(window, id, lParam);
            return 0;
        case 32787:
        case 32901:
        case 32786:
            WorkDefineOrSaveCommand(window, id, lParam);
            return 0;
        case 32895:
        case 32826:
        case 32827:
        case 32788:
        case 32817:
        case 32896:
            WorkEditCommand(window, id, lParam);
            return 0;
        case 32789:
        case 32790:
        case 32820:
        case 32894:
        case 32822:
        case 32851:
        case 32893:
        case 32889:
            MarkingCommand(window, id, lParam);
            return 0;
        case 32815:
            PrintViewCommand(window);
            return 0;
        case 32774:
        case 32775:
        case 32776:
        case 32777:
        case 32778:
        case 32831:
            HandleRunCommand(window, id, lParam);
            return 0;
        case 32881:
        case 32882:
            if (ModelExists()) StartFastRun(window, id, lParam);
            return 0;
        case 32852:
            RunDialog(236, window);
            return 0;
        case 32853:
        case 32854:
        case 32855:
        case 32856:
        case 32857:
            g_stopMode = static_cast<int>(id - 32853);
            DrawStopModeButtons(window);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32837:
            g_interferenceMode = 0;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32833:
            g_interferenceMode = 1;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32897:
            g_interferenceMode = 2;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32838:
            g_arborCheckMode = 0;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32874:
            g_arborCheckMode = 1;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32880:
            g_arborCheckMode = 2;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32839:
            g_arborCheckMode = 3;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32898:
            g_arborCheckMode = 4;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32845:
            g_heightCheckMode = 0;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32847:
            g_heightCheckMode = 1;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32846:
            g_heightCheckMode = 2;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32899:
            g_heightCheckMode = 3;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32875:
            g_chipCheckMode = 0;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32876:
            g_chipCheckMode = 1;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32877:
            g_chipCheckMode = 2;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32900:
            g_chipCheckMode = 3;
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 154:
            if (RunDialog(155, window) == 1) ControlPointCommand(window);
            RedrawButtonCell(window, 4);
            return 0;
        case 32841:
        case 32842:
            g_offsetTableIsH = id == 32842 ? 1 : 0;
            RunDialog(234, window);
            RedrawButtonCell(window, id == 32842 ? 12 : 11);
            return 0;
        case 32884:
            RunDialog(263, window);
            RedrawButtonCell(window, 13);
            return 0;
        case 32781:
        case 32782:
        case 32783:
            ChooseDefinitionFile(window, id);
            return 0;
        case 213:
            CommandMenuToggle(window);
            return 0;
        case 32883:
            PostMessage(window, WM_KEYDOWN, 'T', 0);
            return 0;
        case 32816:
            ToolDialogToggle(window);
            return 0;
        case 32828:
            Toggle(g_basicAxisOn);
            DrawMarkerLinesCommand(window, g_basicAxisOn != 0);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32829:
            Toggle(g_progressBarOn);
            if (!g_progressBarOn) EndProgress();
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32840:
            Toggle(g_boundaryBoxOn);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32796:
            Toggle(g_pathAtStart);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32798:
            Toggle(g_pathAtResult);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32800:
            Toggle(g_constructionPointsOn);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32819:
            if (RunDialog(217, window) == 1 && g_shadeBandTop >= g_shadeBandBottom) {
                RedrawView(window);
                PlayConfirmationSound();
            }
            return 0;
        case 32779:
            if (RunDialog(218, window) == 1) {
                RedrawView(window);
                if (g_appServices.setDragCursor != nullptr) g_appServices.setDragCursor();
                PlayConfirmationSound();
            }
            return 0;
        case 32843:
            ColourModeCommand(window, 0);
            return 0;
        case 32844:
            ColourModeCommand(window, 1);
            return 0;
        case 32872:
            Toggle(g_meshMode);
            if (ModelExists()) WithWaitCursor(window, RedrawView);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32879:
            Toggle(g_optimizeDrawing);
            if (ModelExists()) {
                WithWaitCursor(window, [](WindowId w) {
                    SetLatticeStep(1);
                    if (g_appServices.projectLattice != nullptr) g_appServices.projectLattice();
                    RedrawView(w);
                });
            }
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32891:
            if (g_differenceMode == 1) {
                g_differenceMode = 0;
                UpdateMenuChecks(g_mainMenu);
            }
            return 0;
        case 32892:
            if (g_differenceMode == 0) {
                g_differenceMode = 1;
                UpdateMenuChecks(g_mainMenu);
                if (ModelExists()) RedrawView(window);
            }
            return 0;
        case 122:
            RunDialog(127, window);
            return 0;
        case 32812:
            RunDialog(162, window);
            return 0;
        case 32794:
            Toggle(g_soundsOn);
            if (g_soundsOn) {
                if (g_appServices.loadSounds != nullptr) g_appServices.loadSounds();
            } else {
                StopSound();
            }
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 138:
            PitchCommand(window);
            return 0;
        case 128:
            RunDialog(137, window);
            return 0;
        case 32864:
        case 32865:
        case 32866:
            g_dmfSaveLevel = static_cast<int>(id - 32863);
            UpdateMenuChecks(g_mainMenu);
            return 0;
        case 32867:
        case 32868:
        case 32869:
        case 32870:
            RetentionCommand(id);
            return 0;
        case 208:
            RunDialog(207, window);
            return 0;
        case 32793:
            PointPathOutput(window);
            return 0;
        case 801:
            if (g_appServices.shellOpen != nullptr && !g_helpPath.empty())
                g_appServices.shellOpen(g_helpPath);
            return 0;
        case 32821:
            if (g_appServices.shellOpen != nullptr) g_appServices.shellOpen(kHomePageAddress);
            return 0;
        case IDM_VERSION:
            RunDialog(103, window);
            return 0;
        case IDM_NCCOM_SWITCH:
            ToggleNcComPlugin(window);
            return 0;
        default:
            break;
    }
    if (id >= IDM_MODIFIER_FIRST && id < IDM_MODIFIER_FIRST + kPluginSlots) {
        RunModifierPlugin(window, static_cast<int>(id - IDM_MODIFIER_FIRST), lParam);
        return 0;
    }
    if (id >= IDM_SIMULATOR_FIRST && id < IDM_SIMULATOR_FIRST + kPluginSlots) {
        RunSimPluginCommand(window, static_cast<int>(id - IDM_SIMULATOR_FIRST), lParam);
        return 0;
    }
    if (MouseModeCommand(window, id)) return 0;
    return DefWindowProc(window, WM_COMMAND, wParam, lParam);
}

}  // namespace kx
