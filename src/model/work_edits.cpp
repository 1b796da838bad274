/*
 * Puts the five groups of workpiece edits back to their defaults.
 */
#include "model/work_edits.h"

namespace kx {

void ResetWorkEdits() {
    ResetOffset();
    ResetGridEdits();
    ResetBasicModel();
    ResetBasicCompare();
    ResetRepairTools();
}

}  // namespace kx
