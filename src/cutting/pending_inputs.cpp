#include "cutting/pending_inputs.h"

namespace kx {
int g_radiusCheckMark = 0;
}  // namespace kx
