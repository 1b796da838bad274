#include "app/awaiting_features.h"

namespace kx {

void HandleJogTimer(WindowId) {}
void HandleTurnTimer(WindowId, bool) {}
void HandleWheelSettleTimer(WindowId) {}
void SetModeCursor(WindowId) {}

void RefreshToolImage(WindowId) {}
void DrawMarkerLinesCommand(WindowId, bool) {}
void DrawToolOutlineAtControlPoint(WindowId) {}
void DrawAxisTriad(WindowId) {}


void PlaySoundFromMemory(const char*) {}
void StopSound() {}

void QueryNcComToolsForFile() {}

}  // namespace kx
