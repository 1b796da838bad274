/*
 * Draws on the attached surface through the raster functions of the same namespace. The drawing
 * calls do nothing while no surface is attached; otherwise they take the effective clip from
 * clip(), turn the colour into a pixel value where one is needed and pass both on. StatusPane is
 * built from the other calls and narrows the clip for its text, restoring it before it returns.
 * Pen, brush and clip stay set between calls, so a caller selects them before drawing.
 */
#include "platform/canvas.h"

#include "platform/host_backend.h"

namespace kx::platform {

// The host's back end is looked up on every call and not stored, so a change of host back end
// takes effect at the next text call.
const TextBackend& Canvas::text() const {
    return text_ != nullptr ? *text_ : Backend().Text();
}

void Canvas::StatusPane(const PixelRect& r, std::string_view t, PaneLook look, Colour textColour) {
    if (surface_ == nullptr || r.empty()) return;
    FillRect(r, kPaneFace);
    if (look != PaneLook::borderless) {
        const Colour topLeft = look == PaneLook::raised ? kPaneLight : kPaneShadow;
        const Colour bottomRight = look == PaneLook::raised ? kPaneShadow : kPaneLight;
        FillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
        FillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
        FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        // The bottom and right strips are drawn last, so the top right and bottom left corner
        // pixels take their colour.
        FillRect({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
    // The text keeps inside the border; what does not fit is cut at the pane.
    const PixelRect saved = clip_;
    // Saves the raw clip state, not clip(), so that a canvas without a clip returns to having
    // none.
    const bool hadClip = hasClip_;
    const PixelRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    SetClip(hadClip ? Intersect(saved, inner) : inner);
    std::string_view parts[3];
    std::size_t part = 0, start = 0;
    // The loop runs one step past the last character to close the last part. Tabs after the second
    // stay in the third part: "A\tB\tC\tD" gives "A", "B" and "C\tD".
    for (std::size_t i = 0; i <= t.size() && part < 3; ++i) {
        if (i == t.size() || (t[i] == '\t' && part < 2)) {
            parts[part++] = t.substr(start, i - start);
            start = i + 1;
        }
    }
    constexpr int kPad = 3;
    for (std::size_t p = 0; p < 3; ++p) {
        if (parts[p].empty()) continue;
        int w = 0, h = 0;
        MeasureText(parts[p], &w, &h);
        const int y = r.top + (r.height() - h) / 2;
        // With a pane from 10 to 110 and a text 20 wide, the three parts start at 13, 50 and 87.
        const int x = p == 0 ? r.left + kPad : p == 1 ? r.left + (r.width() - w) / 2 : r.right - kPad - w;
        DrawText(x, y, parts[p], textColour);
    }
    if (hadClip)
        SetClip(saved);
    else
        ClearClip();
}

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
        // The modulo joins the last point back to the first, so the caller need not repeat it.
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
