#include "model/run_values.h"

namespace kx {

int g_runMode = RUN_IDLE;
int g_fastRun = 0;
int g_optimiseRun = 0;
double g_controlPoint[3] = {0, 0, 0};
double g_prevControlPoint[3] = {0, 0, 0};
double g_stepPoint[3] = {0, 0, 0};
int g_stepState = 0;
int g_workFileKind = 0;
int g_stopMode = STOP_NONE;
int g_stopRequest = 0;
int g_runPaused = 0;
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
    g_runMode = RUN_IDLE;
    g_fastRun = 0;
    g_optimiseRun = 0;
    for (int i = 0; i < 3; ++i) g_controlPoint[i] = g_prevControlPoint[i] = g_stepPoint[i] = 0.0;
    g_runSettings = RunSettings{};
    g_stepState = 0;
    g_workFileKind = 0;
    g_stopMode = STOP_NONE;
    g_stopRequest = 0;
    g_runPaused = 0;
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
    g_limitFile = nullptr;
    g_limitFileMode = 0;
    g_limitFileLines = 0;
}

}  // namespace kx
