#include "definitions/work_settings.h"

namespace kx {

int g_offsetThreadCount = 0;
int g_offsetWorkerCount = 0;
int g_imeVersionNew = 1;

void ResetWorkSettings() {
    g_offsetThreadCount = g_offsetWorkerCount = 0;
    g_imeVersionNew = 1;
}

}  // namespace kx
