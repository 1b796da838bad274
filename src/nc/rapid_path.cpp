#include "nc/rapid_path.h"

namespace kx {

int PlanRapidPath() {
    return 0;
}

void NextAsyncRapidPiece(int /*count*/, int /*index*/, double /*target*/[3]) {}

}  // namespace kx
