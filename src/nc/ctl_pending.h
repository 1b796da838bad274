#pragma once
// Temporary until the controller definition lands.
namespace kx {
extern int g_workIndex;
extern double g_workOffset[3];
extern int g_planeCode;
extern double g_workOffsets[201][3];
extern double g_localShifts[201][3];
extern double g_externalShift[3];
extern int g_scaleAxisOn[3];
extern double g_scaleAxisFactors[3];
extern double g_scaleCentre[3];
extern int g_offsetAlarmPending;
extern int g_planeMap[3];
}  // namespace kx
