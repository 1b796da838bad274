#pragma once
// Values other subsystems own that are not in the tree yet; replaced by their headers at merge.

#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"

namespace kx {
extern int g_radiusCheckMark;  // CTL CHECK RADIUS OFFSET PENKI
}  // namespace kx
