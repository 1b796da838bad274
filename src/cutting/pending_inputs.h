#pragma once
// Values other subsystems own that are not in the tree yet; replaced by their headers at merge.

namespace kx {
extern int g_cutBandCount;
extern int g_cutWorkerCount;
extern int g_interferenceMode;
extern int g_heightCheckMode;
extern int g_chipCheckMode;
extern double g_rapidFeedrate;
extern int g_torqueMode;
extern int g_radiusCheckMark;
extern int g_currentToolNo;
}  // namespace kx
