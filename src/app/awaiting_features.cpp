#include "app/awaiting_features.h"

namespace kx {

void WriteVerifyReportCommand(WindowId, LParam) {}
void OpenNcInEditor(WindowId) {}

void WorkEditCommand(WindowId, unsigned, LParam) {}
void MarkingCommand(WindowId, unsigned, LParam) {}
void RunModifierPlugin(WindowId, int, LParam) {}

void StartFastRun(WindowId, unsigned, LParam) {}
void RunSimPluginCommand(WindowId, int, LParam) {}

void PointPathOutput(WindowId) {}

void PlaySoundFromMemory(const char*) {}
void StopSound() {}

void QueryNcComToolsForFile() {}

}  // namespace kx
