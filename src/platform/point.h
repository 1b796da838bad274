#pragma once

namespace kx::platform {

// A point in pixels (window, screen or surface coordinates).
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// A rectangle in pixels, right and bottom exclusive. Windows, surfaces and canvases share it, so
// the view rectangle of the window is the one the display draws into.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

}  // namespace kx::platform
