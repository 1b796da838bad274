#include "app/awaiting_features.h"

namespace kx {


void QueryNcComToolsForFile() {}

}  // namespace kx
