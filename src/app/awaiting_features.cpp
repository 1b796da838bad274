#include "app/awaiting_features.h"

namespace kx {}  // namespace kx
