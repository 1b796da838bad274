#pragma once
// Settings of the workpiece offset that the settings reader fills and the workpiece model reads
// (the work-grid settings are in model/work_grid.h, IME VERSION in model/common.h).

#include "model/offset.h"  // g_offsetThreadCount, g_offsetWorkerCount: the offset's threads

namespace kx {

void ResetWorkSettings();

}  // namespace kx
