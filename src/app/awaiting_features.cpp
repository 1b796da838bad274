#include "app/awaiting_features.h"

namespace kx {

void OpenNcInEditor(WindowId) {}

void RunModifierPlugin(WindowId, int, LParam) {}

void RunSimPluginCommand(WindowId, int, LParam) {}


void QueryNcComToolsForFile() {}

}  // namespace kx
