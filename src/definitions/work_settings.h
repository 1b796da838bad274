#pragma once
// Settings of the workpiece offset and of message pumping during long jobs that the settings
// reader fills and the workpiece model reads (the work-grid settings are in model/work_grid.h).

namespace kx {

extern int g_offsetThreadCount;  // threads of the workpiece offset (threadno / MULTI THREAD)
extern int g_offsetWorkerCount;  // and that number minus 1
extern int g_imeVersionNew;      // IME VERSION: long jobs also dispatch the pumped message

void ResetWorkSettings();

}  // namespace kx
