#include "definitions/work_settings.h"

namespace kx {

double g_pitch = 0.0;
double g_requestedPitch = 0.0;
int g_autoWorkPitch = 0;
int g_autoPitchCellLimit = 20000;
double g_minWorkPitch = 0.001;
int g_autoMovePitch = 0;
double g_movePitchRate = 1.0;
int g_keepUndo = 1;
int g_keepCellLines = 1;
int g_bottomFilter = 0;
int g_shareMode = 0;
std::string g_shareName = "KIRVEXDMF";
double g_workBoxMin[3] = {0.0, 0.0, 0.0};
double g_workBoxMax[3] = {100.0, 100.0, 30.0};
int g_discolorationMode = 0;
int g_offsetThreadCount = 0;
int g_offsetWorkerCount = 0;
int g_imeVersionNew = 1;

void ResetWorkSettings() {
    g_pitch = g_requestedPitch = 0.0;
    g_autoWorkPitch = 0;
    g_autoPitchCellLimit = 20000;
    g_minWorkPitch = 0.001;
    g_autoMovePitch = 0;
    g_movePitchRate = 1.0;
    g_keepUndo = g_keepCellLines = 1;
    g_bottomFilter = 0;
    g_shareMode = 0;
    g_shareName = "KIRVEXDMF";
    for (int i = 0; i < 3; ++i) g_workBoxMin[i] = 0.0;
    g_workBoxMax[0] = g_workBoxMax[1] = 100.0;
    g_workBoxMax[2] = 30.0;
    g_discolorationMode = 0;
    g_offsetThreadCount = g_offsetWorkerCount = 0;
    g_imeVersionNew = 1;
}

}  // namespace kx
