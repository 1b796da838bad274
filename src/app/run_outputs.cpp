/*
 * Passes one install or reset call on to each run output; the point path takes part only in the
 * reset.
 */
#include "app/run_outputs.h"

#include "app/interference_log.h"
#include "app/optimised_nc.h"
#include "app/point_path.h"
#include "app/requirement_lists.h"

namespace kx {

void InstallRunOutputServices() {
    InstallInterferenceLog();
    InstallRunOutputs();
    InstallRequirementLists();
}

void ResetRunOutputs() {
    ResetInterferenceLog();
    ResetOptimisedNc();
    ResetRequirementLists();
    ResetPointPath();
}

}  // namespace kx
