#include "model/services.h"

namespace kx {

int g_runMode = RUN_IDLE;
int g_fastRun = 0;
int g_optimiseRun = 0;
double g_controlPoint[3] = {0, 0, 0};
double g_prevControlPoint[3] = {0, 0, 0};
double g_stepPoint[3] = {0, 0, 0};
double g_movePitch = 0.0;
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

DirtyRect g_dirtyRect;
int g_latticeStep = 1;
double g_viewCentre[3] = {0, 0, 0};
double g_eyeDistance = 0.0;
float g_shadeBandBottom = 0.0f;
float g_shadeBandTop = 0.0f;

int g_watchedCell = 1;
float g_watchedCellHeight = 0.0f;
int g_cutPointFirstOnly = 0;
int g_watchedCellCut = 0;

ShortStepLoad g_shortStepLoad;
CellProjection g_cellProjection;

ServiceHooks g_serviceHooks;

namespace {
std::atomic<int> g_progressCount{0};
}

void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy) {
    if (g_serviceHooks.projectPoint != nullptr) {
        g_serviceHooks.projectPoint(x, y, z, &sx, &sy);
    } else {
        sx = 0;
        sy = 0;
    }
}

void SetLatticeStep(int flag) {
    if (g_serviceHooks.setLatticeStep != nullptr) g_serviceHooks.setLatticeStep(flag);
}

void RedrawDirtyRegion(int flag) {
    if (g_serviceHooks.redrawDirtyRegion != nullptr) g_serviceHooks.redrawDirtyRegion(flag);
}

void CentreViewOnModel() {
    if (g_serviceHooks.centreViewOnModel != nullptr) g_serviceHooks.centreViewOnModel();
}

void StartProgress(int mode, int total, const char* path, const char* japanese, const char* english) {
    g_progressCount.store(0);
    if (g_serviceHooks.startProgress != nullptr) g_serviceHooks.startProgress(mode, total, path, japanese, english);
}

void StepProgress() { g_progressCount.fetch_add(1, std::memory_order_relaxed); }

void AddProgress(int n) { g_progressCount.fetch_add(n, std::memory_order_relaxed); }

int ProgressCount() { return g_progressCount.load(std::memory_order_relaxed); }

void UpdateProgress(int ignored) {
    if (g_serviceHooks.updateProgress != nullptr) g_serviceHooks.updateProgress(ignored);
}

void EndProgress() {
    if (g_serviceHooks.endProgress != nullptr) g_serviceHooks.endProgress();
}

void UpdateMainTitle() {
    if (g_serviceHooks.updateMainTitle != nullptr) g_serviceHooks.updateMainTitle();
}

void ShowAlarm(int code) {
    if (g_serviceHooks.showAlarm != nullptr) g_serviceHooks.showAlarm(code);
}

int ShowMessageBox(const char* text, const char* caption, int flags) {
    if (g_serviceHooks.messageBox != nullptr) return g_serviceHooks.messageBox(text, caption, flags);
    return 1;
}

void WriteLogLine(const char* text) {
    if (g_serviceHooks.logLine != nullptr) g_serviceHooks.logLine(text);
}

void ResetServices() {
    g_runMode = RUN_IDLE;
    g_fastRun = 0;
    g_optimiseRun = 0;
    for (int i = 0; i < 3; ++i) g_controlPoint[i] = g_prevControlPoint[i] = g_stepPoint[i] = g_viewCentre[i] = 0.0;
    g_movePitch = 0.0;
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
    g_dirtyRect = DirtyRect{};
    g_latticeStep = 1;
    g_eyeDistance = 0.0;
    g_shadeBandBottom = g_shadeBandTop = 0.0f;
    g_watchedCell = 1;
    g_watchedCellHeight = 0.0f;
    g_cutPointFirstOnly = 0;
    g_watchedCellCut = 0;
    g_shortStepLoad = ShortStepLoad{};
    g_cellProjection = CellProjection{};
    g_serviceHooks = ServiceHooks{};
    g_progressCount.store(0);
}

}  // namespace kx
