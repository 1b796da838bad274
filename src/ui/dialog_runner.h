#pragma once
// Runs the program's modal dialogs by their template number: the template of resources/, the
// dialog procedure of its family, the common life every dialog shares (English texts when the
// translation file was found, topmost unless the template says otherwise, OK ends with 1 and
// everything else with 0). The main window's commands call it through g_appServices.runDialog.

#include <span>

#include "platform/dialog.h"
#include "platform/messages.h"

namespace kx {

struct DialogEntry {
    int id = 0;
    platform::DialogProc proc = nullptr;
};

// 1 when the dialog's OK committed its values, 0 otherwise. A dialog whose template does not exist
// yet answers what the headless script says for it (0 without a script).
int RunDialog(int dialogId, platform::WindowId owner);

// The NC optimisation dialog 227, asked before a run with optimised output starts.
int RunOptimiseDialog(platform::WindowId owner);

// Sets the caption and every labelled control to its English text when g_englishUi is set; the
// procedures call it first thing at WM_INITDIALOG.
void RelabelDialog(platform::WindowId dialog);

// A warning owned by the dialog: caption "Warning" / "警告" unless one is given.
void ShowDialogWarning(platform::WindowId dialog, const char* english, const char* japanese,
                       const char* caption = nullptr);

// The control of a WM_COMMAND, and whether it was a click.
inline unsigned CommandId(platform::WParam wParam) {
    return platform::LoWord(wParam);
}
inline bool Clicked(platform::WParam wParam) {
    return platform::HiWord(wParam) == platform::BN_CLICKED;
}

// Into g_appServices.runDialog and g_runObserver.optimiseDialog.
void InstallDialogs();

// The families.
std::span<const DialogEntry> DefinitionDialogs();
std::span<const DialogEntry> LoadAndEditDialogs();
std::span<const DialogEntry> MarkingDialogs();
std::span<const DialogEntry> RunDialogs();
std::span<const DialogEntry> TableDialogs();
std::span<const DialogEntry> DisplayDialogs();
std::span<const DialogEntry> InfoDialogs();

}  // namespace kx
