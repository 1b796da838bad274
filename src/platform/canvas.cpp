#include "platform/canvas.h"

namespace kx::platform {

PixelRect Canvas::clip() const {
    if (surface_ == nullptr) return PixelRect{};
    return hasClip_ ? Intersect(clip_, surface_->bounds()) : surface_->bounds();
}

void Canvas::FillRect(const PixelRect& r, Colour c) {
    if (surface_ == nullptr) return;
    platform::FillRect(*surface_, clip(), r, PixelOf(c));
}

void Canvas::FillPolygon(std::span<const Point> pts, Colour c) {
    if (surface_ == nullptr) return;
    platform::FillPolygon(*surface_, clip(), pts, PixelOf(c), scratch_);
}

void Canvas::Polygon(std::span<const Point> pts) {
    if (surface_ == nullptr || pts.size() < 2) return;
    platform::FillPolygon(*surface_, clip(), pts, PixelOf(brush_), scratch_);
    if (pen_.style == PenStyle::null) return;
    LinePattern pattern{pen_.style, pen_.width, 0};
    const std::uint32_t pixel = PixelOf(pen_.colour);
    const PixelRect c = clip();
    for (std::size_t i = 0; i < pts.size(); ++i) {
        DrawLine(*surface_, c, pts[i], pts[(i + 1) % pts.size()], pixel, pattern);
    }
}

void Canvas::Polyline(std::span<const Point> pts) {
    if (surface_ == nullptr || pts.size() < 2 || pen_.style == PenStyle::null) return;
    LinePattern pattern{pen_.style, pen_.width, 0};
    const std::uint32_t pixel = PixelOf(pen_.colour);
    const PixelRect c = clip();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        DrawLine(*surface_, c, pts[i], pts[i + 1], pixel, pattern);
}

void Canvas::DrawText(int x, int y, std::string_view t, Colour c) {
    if (surface_ == nullptr || text().draw == nullptr) return;
    text().draw(*surface_, clip(), x, y, t, c);
}

void Canvas::MeasureText(std::string_view t, int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (text().measure != nullptr) text().measure(t, width, height);
}

void Canvas::BlitFrom(const Surface& src, int dx, int dy, int sx, int sy, int w, int h) {
    if (surface_ == nullptr) return;
    Blit(*surface_, dx, dy, src, sx, sy, w, h, clip());
}

}  // namespace kx::platform
