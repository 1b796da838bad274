#include "ui/command_menu.h"

#include <cstddef>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "definitions/settings.h"
#include "display/lattice.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "resources/command_menu_template.h"
#include "resources/main_menu.h"

namespace kx {

namespace {

using namespace platform;

// The buttons before these two set the one-shot pick skip: the pointer is on the palette, not on
// the view, so the key's own look at "the cell under the cursor" finds none, and the click that
// brings the user back to the view does not pick either. Undo and the snapshot leave picks be.
constexpr std::size_t kButtonsSkippingPick = 18;

// The palette's labels carry the language: the translation file put the English words in front of
// the access-key parts.
void ShowLabels(WindowId dialog) {
    SetWindowText(dialog, g_commandMenuLabels[0]);
    const auto buttons = resources::PaletteButtons();
    for (std::size_t i = 0; i < buttons.size() && i + 1 < g_commandMenuLabels.size(); ++i)
        SetDlgItemText(dialog, static_cast<int>(buttons[i].button), g_commandMenuLabels[i + 1]);
}

// The keyboard goes back to the main window, so that its keys work at once after a click here.
void GiveFocusBack(WindowId dialog) {
    const WindowId main = GetParent(dialog);
    if (!IsWindow(main) || !IsWindowVisible(main)) return;
    SetFocus(main);
    if (GetForegroundWindow() != main) SetForegroundWindow(main);
}

void PressButton(WindowId dialog, std::size_t index) {
    const resources::PaletteButton& b = resources::PaletteButtons()[index];
    const bool skip = index < kButtonsSkippingPick;
    if (skip) display::g_skipNextPick = 1;
    SendMessage(GetParent(dialog), WM_KEYDOWN, static_cast<WParam>(b.key), 0);
    // A key that looked for the cell under the cursor used the skip up; the next click keeps it.
    if (skip) display::g_skipNextPick = 1;
    // The key may have hidden the palette (the band zoom) or ended the program; it is asked again.
    if (IsWindow(dialog)) GiveFocusBack(dialog);
}

}  // namespace

LResult CommandMenuDlgProc(WindowId dialog, unsigned message, WParam wParam, LParam) {
    switch (message) {
        case WM_INITDIALOG:
            ShowLabels(dialog);
            return 1;
        case WM_COMMAND: {
            // Only a plain click counts: the whole word is the button's id.
            if (wParam == static_cast<WParam>(IDOK)) {
                GiveFocusBack(dialog);
                return 1;
            }
            if (wParam == static_cast<WParam>(IDCANCEL)) {
                // Closed by the user: as if the menu command had hidden it.
                g_commandMenuShown = 0;
                UpdateMenuChecks(g_mainMenu);
                GiveFocusBack(dialog);
                DestroyWindow(dialog);
                return 1;
            }
            const auto buttons = resources::PaletteButtons();
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (wParam == static_cast<WParam>(buttons[i].button)) {
                    PressButton(dialog, i);
                    return 1;
                }
            return 0;
        }
        case WM_MOVE:
            GiveFocusBack(dialog);
            return 0;
        case WM_DESTROY:
            if (g_commandMenuDialog == dialog) g_commandMenuDialog = NO_WINDOW;
            return 0;
        default:
            return 0;
    }
}

void CreateCommandMenu(WindowId owner) {
    if (IsWindow(g_commandMenuDialog)) {
        // One palette only: a second request shows the one there is in front of the others.
        if (IsWindowVisible(g_commandMenuDialog)) {
            ShowWindow(g_commandMenuDialog, SW_HIDE);
            ShowWindow(g_commandMenuDialog, SW_SHOWNA);
        }
        return;
    }
    g_commandMenuDialog = CreateDialog(resources::CommandMenuTemplate(), owner, CommandMenuDlgProc);
    if (g_commandMenuDialog != NO_WINDOW) GiveFocusBack(g_commandMenuDialog);
}

void InstallCommandMenu() {
    g_appServices.createCommandMenu = CreateCommandMenu;
}

}  // namespace kx
