#pragma once
// The cursors of the view: 24 slots, each a system cursor or a cursor resource of the program.
// The window back end loads the shapes and shows the one set here.

#include <array>

namespace kx::display {

constexpr int kCursorSlots = 24;
constexpr int kSystemArrow = -1;
constexpr int kSystemHourglass = -2;

// The resource id of each slot (negative: a system cursor).
constexpr std::array<int, kCursorSlots> kCursorResources = {
    kSystemArrow, 238, 258, kSystemHourglass,
    240,          239, 249, 248,
    241,          242, 246, 265,
    266,          255, 244, 247,
    257,          243, 245, 250,
    251,          252, 253, 254,
};

// The slot shown now, and the back end's call that shows a resource (null headless).
extern int g_cursorSlot;
extern void (*g_showCursorHook)(int resource);

// Shows the cursor of a slot; a slot outside the table shows the arrow.
void SetCursorHandle(int slot);
// The slot for the drag state: the arrow without a drag, slot 1 dragging in mouse mode 11, else 2.
int DragCursorSlot(int dragActive, int mouseMode);

void ResetCursors();

}  // namespace kx::display
