/*
 * Turns the kind of a re-read definition file into the repaints and the sound that go with it, and
 * starts a definition check that was put off during a run. File kinds outside the switch refresh
 * nothing.
 */
#include "app/definition_refresh.h"

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/model_state.h"
#include "app/title.h"
#include "definitions/definition_reload.h"
#include "definitions/tool_settings.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "run/run_observer.h"
#include "run/run_state.h"

namespace kx {

using namespace platform;

namespace {

void PlayOnce(const char* name) {
    if (g_soundsOn) run::PlayOnce(name);
}

void RepaintToolDisplay() {
    if (g_toolDialog != NO_WINDOW && IsWindowVisible(g_toolDialog)) InvalidateRect(g_toolDialog, nullptr, false);
}

// Needs both a model and the tool display switched on; the drawing calls must stay between
// BeginWindowDraw and EndWindowDraw.
void RedrawToolImage(WindowId window) {
    if (!ModelExists() || !g_toolDisplayOn) return;
    BeginWindowDraw(window);
    run::MoveToolImage(g_runSession.core.controlPoint);
    run::DrawAxisTriad();
    EndWindowDraw(window);
}

}  // namespace

void RefreshAfterDefinitionReload(WindowId window, int file) {
    switch (file) {
        case DEF_FILE_TTL:
        case DEF_FILE_ATL:
            UpdateMainTitle(window);
            PlayOnce("toolchg.wav");
            RepaintToolDisplay();
            // The two tool files share the steps above, but only DEF_FILE_TTL also redraws the
            // tool image.
            if (file == DEF_FILE_TTL) RedrawToolImage(window);
            break;
        case DEF_FILE_CTL:
            PlayOnce("workset.wav");
            // The whole window is marked for repainting, so no separate tool image step is needed
            // here.
            InvalidateRect(window, nullptr, true);
            UpdateWindow(window);
            break;
        case DEF_FILE_MTL:
            // The controller link shows the machine on the status panel.
            if (g_serviceHooks.syncGetName != nullptr) run::DrawInfoPanel(window);
            UpdateMainTitle(window);
            PlayOnce("workset.wav");
            RepaintToolDisplay();
            RedrawToolImage(window);
            break;
        default:
            break;
    }
}

// Both conditions must hold, and neither variable is changed here.
void RunDeferredDefinitionCheck(WindowId window) {
    if (g_reloadDeferred && g_reloadCheckState == 1) services::ReloadChangedDefinitions(window);
}

}  // namespace kx
