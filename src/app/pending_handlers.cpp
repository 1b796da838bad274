/*
 * Empty bodies behind the entries that the dispatch and the timers call: a call returns at once
 * and leaves all state as it was. The parameters have no names because nothing reads them, and the
 * entries return no value, so a caller cannot tell from the call whether anything was done.
 */
#include "app/pending_handlers.h"

namespace kx {

void HandleJogTimer(WindowId) {}
void HandleTurnTimer(WindowId, bool) {}
void HandleWheelSettleTimer(WindowId) {}

void WriteVerifyReportCommand(WindowId, LParam) {}
void OpenNcInEditor(WindowId) {}

void WorkEditCommand(WindowId, unsigned, LParam) {}
void MarkingCommand(WindowId, unsigned, LParam) {}
void PrintViewCommand(WindowId) {}
void RunModifierPlugin(WindowId, int, LParam) {}

void StartFastRun(WindowId, unsigned, LParam) {}
void RunSimPluginCommand(WindowId, int, LParam) {}

void RefreshToolImage(WindowId) {}
void RebuildShadeRamps() {}
void DrawMarkerLinesCommand(WindowId, bool) {}
void DrawStopModeButtons(WindowId) {}
void RedrawButtonCell(WindowId, int) {}
void ControlPointCommand(WindowId) {}
void PointPathOutput(WindowId) {}
void ToggleNcComPlugin(WindowId) {}
void ChooseDefinitionFile(WindowId, unsigned) {}
void PitchCommand(WindowId) {}
void DrawEditPointCells(WindowId) {}
void SetModeCursor(WindowId) {}
void PlaySoundFromMemory(const char*) {}
void StopSound() {}

}  // namespace kx
