#pragma once
// Everything the core shares with the display, the main window and the dialogs, by topic, and the
// reset of the whole set. Each topic's values are defined and reset beside its own header: include
// the topic's header for its values; include this one only to reset them all (test fixtures).

#include "model/command_line_request.h"
#include "model/cut_services.h"
#include "model/nc_services.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/view_values.h"

namespace kx {

// Puts every value of these headers back to its start-up default (tests call it in their fixtures).
void ResetServices();

}  // namespace kx
