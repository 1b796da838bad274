#include "model/picked_points.h"

namespace kx {

float* g_pathPoints = nullptr;
std::uint8_t* g_pathPenFlags = nullptr;
int g_pathPointCount = 0;

// The buffers belong to the main window's start-up and shutdown; a reset only empties the list.
void ResetPickedPoints() {
    g_pathPointCount = 0;
}

}  // namespace kx
