/*
 * Lets the model code ask for display, progress and message services without depending on the code
 * that provides them. Each call goes through a function pointer in g_serviceHooks and does
 * nothing, or gives a fixed result, while that pointer is null. The progress count is the
 * exception: it is kept here and works with no hook installed.
 */
#include "model/service_hooks.h"

#include <atomic>

namespace kx {

ServiceHooks g_serviceHooks;

namespace {
// Atomic because worker threads may add steps while the GUI thread reads the count. Relaxed order
// is enough for the steps, as the number guards no other data.
std::atomic<int> g_progressCount{0};
}

void ProjectPoint(double x, double y, double z, std::int16_t& sx, std::int16_t& sy) {
    // Both outputs are set on either path, so a caller without a display reads 0, 0 and not
    // uninitialised values.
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
    // Zeroed before the hook runs, so a new job does not begin with the steps of the previous one.
    g_progressCount.store(0);
    if (g_serviceHooks.startProgress != nullptr)
        g_serviceHooks.startProgress(mode, total, path, japanese, english);
}

void StepProgress() {
    g_progressCount.fetch_add(1, std::memory_order_relaxed);
}

void AddProgress(int n) {
    g_progressCount.fetch_add(n, std::memory_order_relaxed);
}

int ProgressCount() {
    return g_progressCount.load(std::memory_order_relaxed);
}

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
    // With no hook nobody is asked, and the caller goes on with the answer 1.
    return 1;
}

void ReselectCurrentTool() {
    if (g_serviceHooks.reselectCurrentTool) g_serviceHooks.reselectCurrentTool();
}

void RepaintToolDisplayWindow() {
    if (g_serviceHooks.repaintToolDisplay) g_serviceHooks.repaintToolDisplay();
}

void DrawMarkPolyline(const std::int16_t* points, int count) {
    if (g_serviceHooks.drawMarkPolyline) g_serviceHooks.drawMarkPolyline(points, count);
}

void AllocToolOutline() {
    if (g_serviceHooks.allocToolOutline) g_serviceHooks.allocToolOutline();
}

void SetToolTopColour(std::uint32_t colour) {
    if (g_serviceHooks.setToolTopColour) g_serviceHooks.setToolTopColour(colour);
}

void WriteLogLine(const char* text) {
    if (g_serviceHooks.logLine != nullptr) g_serviceHooks.logLine(text);
}

void ResetServiceHooks() {
    // Every service falls back to its null behaviour until the hooks are installed again.
    g_serviceHooks = ServiceHooks{};
    g_progressCount.store(0);
}

}  // namespace kx
