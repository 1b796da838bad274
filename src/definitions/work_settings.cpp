#include "definitions/work_settings.h"

namespace kx {

int g_offsetThreadCount = 0;
int g_offsetWorkerCount = 0;

void ResetWorkSettings() {
    g_offsetThreadCount = g_offsetWorkerCount = 0;
}

}  // namespace kx
