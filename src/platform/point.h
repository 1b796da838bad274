#pragma once

namespace kx::platform {

// A point in pixels (window, screen or surface coordinates).
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

}  // namespace kx::platform
