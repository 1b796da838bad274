#pragma once
// A canvas: the drawing state bound to one surface (clip rectangle, pen, brush, text back end)
// and the drawing calls the program makes. Fills and lines go through our own rasteriser
// (raster.h), so the pixels are the same on every back end; text is the one primitive that a
// back end supplies (a fixed bitmap font unless one is installed).

#include <span>
#include <string_view>

#include "platform/raster.h"
#include "platform/surface.h"

namespace kx::platform {

struct Pen {
    PenStyle style = PenStyle::solid;
    int width = 1;  // 1 or 2
    Colour colour = MakeColour(0, 0, 0);
};
constexpr Pen kNullPen{PenStyle::null, 1, MakeColour(0, 0, 0)};

struct TextBackend {
    // Draws UTF-8 text with its top-left corner at (x, y), clipped.
    void (*draw)(Surface& s, const PixelRect& clip, int x, int y, std::string_view text, Colour c) = nullptr;
    // Width and height in pixels that draw would cover.
    void (*measure)(std::string_view text, int* width, int* height) = nullptr;
};
// The headless text: a fixed 5 x 7 bitmap font in 6 x 9 cells.
const TextBackend& BitmapFontText();

// Looks of a status pane: raised (a button or a label), sunken (a value, or a pressed button) or
// without a border.
enum class PaneLook { raised, sunken, borderless };
// The colours of status panes.
constexpr Colour kPaneFace = MakeColour(240, 240, 240);
constexpr Colour kPaneLight = MakeColour(255, 255, 255);
constexpr Colour kPaneShadow = MakeColour(160, 160, 160);
constexpr Colour kPaneText = MakeColour(0, 0, 0);

class Canvas {
  public:
    Canvas() = default;
    explicit Canvas(Surface* surface) : surface_(surface) {}

    void Attach(Surface* surface) { surface_ = surface; }
    Surface* surface() const { return surface_; }

    // The clip rectangle; without one the whole surface.
    void SetClip(const PixelRect& r) {
        clip_ = r;
        hasClip_ = true;
    }
    void ClearClip() { hasClip_ = false; }
    bool hasClip() const { return hasClip_; }
    PixelRect clip() const;

    void SelectPen(const Pen& pen) { pen_ = pen; }
    const Pen& pen() const { return pen_; }
    void SelectBrush(Colour c) { brush_ = c; }
    Colour brush() const { return brush_; }

    void FillRect(const PixelRect& r, Colour c);
    // Fills with the brush (even-odd) and, unless the pen is null, outlines with the pen.
    void Polygon(std::span<const Point> pts);
    // Fills only, in the given colour.
    void FillPolygon(std::span<const Point> pts, Colour c);
    // Lines through the points with the pen; the last point is left out.
    void Polyline(std::span<const Point> pts);

    // A status pane: the face filled, the border of its look, and the text in up to three parts
    // split at tabs: left-aligned, centred after one tab, right-aligned after a second one, each
    // vertically centred.
    void StatusPane(const PixelRect& r, std::string_view text, PaneLook look, Colour textColour = kPaneText);

    // Without a text back end of its own the canvas uses the window host's.
    void SetTextBackend(const TextBackend* text) { text_ = text; }
    void DrawText(int x, int y, std::string_view text, Colour c);
    void MeasureText(std::string_view text, int* width, int* height) const;

    // Copies a block of another surface (or of this one, not overlapping) to (dx, dy), clipped.
    void BlitFrom(const Surface& src, int dx, int dy, int sx, int sy, int w, int h);

  private:
    const TextBackend& text() const;

    Surface* surface_ = nullptr;
    PixelRect clip_;
    bool hasClip_ = false;
    Pen pen_;
    Colour brush_ = MakeColour(255, 255, 255);
    const TextBackend* text_ = nullptr;
    RasterScratch scratch_;
};

}  // namespace kx::platform
