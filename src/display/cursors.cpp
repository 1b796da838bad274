/*
 * Keeps the number of the cursor slot in use and hands its resource id to the window back end
 * through a hook; without a hook only the number changes.
 */
#include "display/cursors.h"

#include "display/mouse_mode.h"

namespace kx::display {

int g_cursorSlot = 0;
void (*g_showCursorHook)(int resource) = nullptr;

void SetCursorHandle(int slot) {
    if (slot < 0 || slot >= kCursorSlots) slot = 0;
    g_cursorSlot = slot;
    if (g_showCursorHook != nullptr) g_showCursorHook(kCursorResources[static_cast<std::size_t>(slot)]);
}

int DragCursorSlot(int dragActive, int mouseMode) {
    if (!dragActive) return 0;
    return mouseMode == MOUSE_ROTATE ? 1 : 2;
}

void ResetCursors() {
    g_cursorSlot = 0;
    g_showCursorHook = nullptr;
}

}  // namespace kx::display
