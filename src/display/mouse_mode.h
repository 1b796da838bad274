#pragma once

namespace kx::display {

// The mouse modes (g_mouseMode): what a left drag or click on the view does. 1 to 9 are the
// tools of the mode popup, 11 to 14 the view drags; 12 and 13 are entered from 11 with Ctrl or the
// right button only. The values are those the mode popup and the cursors are numbered by.
enum MouseMode : int {
    MOUSE_MEASURE = 1,
    MOUSE_WELDING = 2,
    MOUSE_GRINDER = 3,
    MOUSE_PAPER = 4,
    MOUSE_INSPECT = 5,
    MOUSE_BRUSH = 6,
    MOUSE_HERA = 7,  // the spatula
    MOUSE_WATCH_FIRST = 8,
    MOUSE_WATCH_EVERY = 9,
    MOUSE_ROTATE = 11,
    MOUSE_ZOOM = 12,
    MOUSE_PAN = 13,
    MOUSE_LIGHT = 14,
};

}  // namespace kx::display
