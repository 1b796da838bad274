#include "nc/ctl_pending.h"
namespace kx {
int g_workIndex = 1;
// g_workOffset is defined with the core services (model/services.cpp).
int g_planeCode = 17;
double g_workOffsets[201][3] = {};
double g_localShifts[201][3] = {};
double g_externalShift[3] = {0, 0, 0};
int g_scaleAxisOn[3] = {1, 1, 1};
double g_scaleAxisFactors[3] = {1, 1, 1};
double g_scaleCentre[3] = {0, 0, 0};
int g_offsetAlarmPending = 0;
int g_planeMap[3] = {17, 18, 19};
}  // namespace kx
