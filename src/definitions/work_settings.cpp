#include "definitions/work_settings.h"

namespace kx {

// The two thread counts are the workpiece model's (model/offset.cpp); the settings reader fills them.
void ResetWorkSettings() {
    g_offsetThreadCount = g_offsetWorkerCount = 0;
}

}  // namespace kx
