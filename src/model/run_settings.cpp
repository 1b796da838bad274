#include "model/run_settings.h"

namespace kx {

RunSettings g_runSettings;

}  // namespace kx
