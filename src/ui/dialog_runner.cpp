/*
 * Joins two lookups by dialog number, the template from the resources and the procedure from the
 * family tables, and opens a modal box only when both are found. InstallDialogs puts the entry
 * points into the service hooks, so it has to run before anything calls through them. While a box
 * is open, its procedure calls back into RelabelDialog and ShowDialogWarning.
 */
#include "ui/dialog_runner.h"

#include "app/app_services.h"
#include "app/output_files.h"
#include "run/run_observer.h"
#include "model/service_hooks.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/messages.h"
#include "resources/dialog_resources.h"
#include "resources/dialog_ids.h"

namespace kx {

namespace {

// The search follows the order of the families, so if two tables held the same number the earlier
// one would win.
platform::DialogProc FindProc(int id) {
    for (const auto family : {DefinitionDialogs(), LoadAndEditDialogs(), MarkingDialogs(), RunDialogs(), TableDialogs(), DisplayDialogs(),
                              InfoDialogs()})
        for (const DialogEntry& e : family)
            if (e.id == id) return e.proc;
    return nullptr;
}

}  // namespace

int RunDialog(int dialogId, platform::WindowId owner) {
    const resources::DialogResource* resource = resources::FindDialogResource(dialogId);
    const platform::DialogProc proc = FindProc(dialogId);
    if (resource == nullptr || proc == nullptr) {
        // The settings dialogs still to come: only the script's verdict.
        platform::ScriptedDialogAnswer answer;
        // The scripted result is passed on as it is, while a real box is reduced to 0 or 1 below.
        return platform::TakeScriptedDialogAnswer(dialogId, answer) ? answer.result : 0;
    }
    const int result = platform::DialogBox(resource->dialog, owner, proc);
    return result == 1 ? 1 : 0;
}

int RunOptimiseDialog(platform::WindowId owner) {
    return RunDialog(IDD_OPTIMISE, owner);
}

void RelabelDialog(platform::WindowId dialog) {
    if (!g_englishUi) return;
    const platform::DialogTemplate* t = platform::GetDialogTemplate(dialog);
    const resources::DialogResource* resource = t == nullptr ? nullptr : resources::FindDialogResource(t->id);
    // Without a template there are no English texts, and the dialog keeps those it has.
    if (resource == nullptr) return;
    platform::SetWindowText(dialog, resource->englishCaption);
    for (const resources::EnglishText& e : resource->english) platform::SetDlgItemText(dialog, e.id, e.text);
}

void ShowDialogWarning(platform::WindowId dialog, const char* english, const char* japanese, const char* caption) {
    ShowBox(dialog, Tr(english, japanese), caption != nullptr ? caption : Tr("Warning", "警告"),
            platform::MB_OK | platform::MB_ICONEXCLAMATION | platform::MB_TOPMOST);
}

void InstallDialogs() {
    g_appServices.runDialog = RunDialog;
    g_runObserver.optimiseDialog = RunOptimiseDialog;
}

}  // namespace kx
