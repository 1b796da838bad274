/*
 * Holds the run state shared between the main window and the core, and puts it back to its
 * defaults in one call, including the run settings kept elsewhere.
 */
#include "model/run_values.h"

namespace kx {

RunCore g_runCore;

int g_workFileKind = 0;
int g_pumpDuringRun = 0;
int g_englishUi = 0;
int g_reloadCheckState = 0;

int g_noDisplay = 0;
int g_osBuild = 0;
int g_osVersionCode = 0;
int g_processorCount = 1;

double g_workOffset[3] = {0, 0, 0};

std::FILE* g_limitFile = nullptr;
int g_limitFileMode = 0;
int g_limitFileLines = 0;

void ResetRunValues() {
    const InterferenceHits hits = g_runCore.hits;
    // Assigning into the existing record keeps the reference names such as g_runMode bound to live
    // fields. The hits are carried across because this reset does not own them.
    g_runCore = RunCore{};
    g_runCore.hits = hits;
    g_runSettings = RunSettings{};
    g_workFileKind = 0;
    g_pumpDuringRun = 0;
    g_englishUi = 0;
    g_reloadCheckState = 0;
    g_noDisplay = 0;
    g_osBuild = 0;
    g_osVersionCode = 0;
    g_processorCount = 1;
    g_workOffset[0] = g_workOffset[1] = g_workOffset[2] = 0.0;
    // A run that ended without closing its load-limit file leaves it to the reset.
    if (g_limitFile != nullptr) std::fclose(g_limitFile);
    // Cleared after the close, so a second reset cannot close the same file twice.
    g_limitFile = nullptr;
    g_limitFileMode = 0;
    g_limitFileLines = 0;
}

}  // namespace kx
