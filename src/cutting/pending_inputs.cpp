#include "cutting/pending_inputs.h"

namespace kx {
int g_cutBandCount = 0;
int g_cutWorkerCount = 0;
int g_interferenceMode = 1;
int g_heightCheckMode = 0;
int g_chipCheckMode = 0;
double g_rapidFeedrate = 999999999.0;
int g_torqueMode = 0;
int g_radiusCheckMark = 0;
int g_currentToolNo = 1;
}  // namespace kx
