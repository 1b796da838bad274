#pragma once
// Every whole-workpiece edit, the reference model and the repair tools, by topic.

#include "model/basic_compare.h"
#include "model/basic_model.h"
#include "model/grid_edits.h"
#include "model/offset.h"
#include "model/repair_tools.h"

namespace kx {

// Puts the values of the edits back to their start-up defaults.
void ResetWorkEdits();

}  // namespace kx
