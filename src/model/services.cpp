#include "model/services.h"
#include "model/work_edits.h"

namespace kx {

// Each topic's values are defined and reset beside its header; this puts them all back at once.
void ResetServices() {
    ResetWorkEdits();
    ResetRunValues();
    ResetViewValues();
    ResetCutServices();
    ResetServiceHooks();
    ResetViewSettings();
    ResetSettingsServices();
    ResetNcServices();
    ResetPickedPoints();
    ResetCommandLineServices();
}

}  // namespace kx
