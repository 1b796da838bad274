#include "cutting/pending_inputs.h"

namespace kx {
int g_radiusCheckMark = 0;
int g_currentToolNo = 1;
}  // namespace kx
