#pragma once
// Values other subsystems own that are not in the tree yet; replaced by their headers at merge.

#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"

