/*
 * Holds the watched-cell state; the reset repeats the initialisers below.
 */
#include "model/cut_services.h"

namespace kx {

// 1 means none only while g_gridCells is 0.
int g_watchedCell = 1;
float g_watchedCellHeight = 0.0f;
int g_cutPointFirstOnly = 0;
int g_watchedCellCut = 0;

void ResetCutServices() {
    g_watchedCell = 1;
    g_watchedCellHeight = 0.0f;
    g_cutPointFirstOnly = 0;
    g_watchedCellCut = 0;
}

}  // namespace kx
