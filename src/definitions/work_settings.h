#pragma once
// Settings of the workpiece offset that the settings reader fills and the workpiece model reads
// (the work-grid settings are in model/work_grid.h, IME VERSION in model/common.h).

namespace kx {

extern int g_offsetThreadCount;  // threads of the workpiece offset (threadno / MULTI THREAD)
extern int g_offsetWorkerCount;  // and that number minus 1

void ResetWorkSettings();

}  // namespace kx
