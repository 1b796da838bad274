#include "app/awaiting_features.h"

namespace kx {

void HandleJogTimer(WindowId) {}
void HandleTurnTimer(WindowId, bool) {}
void HandleWheelSettleTimer(WindowId) {}
void SetModeCursor(WindowId) {}

void WriteVerifyReportCommand(WindowId, LParam) {}
void OpenNcInEditor(WindowId) {}

void WorkEditCommand(WindowId, unsigned, LParam) {}
void MarkingCommand(WindowId, unsigned, LParam) {}
void PrintViewCommand(WindowId) {}
void RunModifierPlugin(WindowId, int, LParam) {}

void RunSimPluginCommand(WindowId, int, LParam) {}

void RefreshToolImage(WindowId) {}
void DrawMarkerLinesCommand(WindowId, bool) {}
void DrawToolOutlineAtControlPoint(WindowId) {}
void DrawAxisTriad(WindowId) {}

void DrawInfoPanel(WindowId) {}
void DrawStopModeButtons(WindowId) {}
void RedrawButtonCell(WindowId, int) {}
void RedrawPitchCell(WindowId) {}
void DrawControlPointCells(WindowId, int) {}
void DrawEditPointCells(WindowId) {}

void PointPathOutput(WindowId) {}

void PlaySoundFromMemory(const char*) {}
void StopSound() {}

void QueryNcComToolsForFile() {}

}  // namespace kx
