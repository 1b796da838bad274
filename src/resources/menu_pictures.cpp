/*
 * Turns a bitmap number into a finished picture by way of a constant table that pairs the number
 * with a label and a sign number. DrawMenuPicture finds the row, makes the surface white, then
 * draws the frame, the sign and the label in that order. Sign selects its own blue pen and leaves
 * it selected, so the grey frame has to be drawn before it.
 */
#include "resources/menu_pictures.h"

#include <string>

#include "platform/canvas.h"

namespace kx::resources {

namespace {

using platform::MakeColour;
using platform::Point;

struct Picture {
    int bitmap;
    const char* label;
    int sign;  // 0 turn, 1 ruler, 2 cell, 3 flame, 4 wheel, 5 sun, 6 eye, 7 cells, 8 brush, 9 spatula, 10 sheet
};
constexpr Picture kPictures[] = {{228, "TURN", 0}, {154, "MEAS", 1}, {264, "1ST", 2},  {155, "WELD", 3},
                                 {150, "GRIND", 4}, {260, "LIGHT", 5}, {149, "LOOK", 6}, {270, "EVERY", 7},
                                 {151, "BRUSH", 8}, {152, "HERA", 9},  {153, "PAPER", 10}};

void Line(platform::Canvas& dc, Point a, Point b) {
    const Point pts[2] = {a, b};
    dc.Polyline(pts);
}

// A sign of the mode in the 20 x 20 square at the left.
void Sign(platform::Canvas& dc, int sign) {
    dc.SelectPen(platform::Pen{platform::PenStyle::solid, 1, MakeColour(0, 0, 160)});
    switch (sign) {
        case 0: {  // a turning arrow
            const Point arc[] = {{4, 14}, {4, 8}, {8, 4}, {14, 4}, {18, 8}, {18, 14}};
            dc.Polyline(arc);
            const Point head[] = {{15, 11}, {18, 15}, {21, 11}};
            dc.Polyline(head);
            break;
        }
        case 1:  // a ruler
            Line(dc, {2, 16}, {20, 6});
            // Four ticks, each 4 to the right and 2 higher than the last, which keeps them close
            // to the ruler's slope of 10 up in 18 across.
            for (int i = 0; i < 4; ++i) Line(dc, {5 + 4 * i, 14 - 2 * i}, {4 + 4 * i, 12 - 2 * i});
            break;
        case 5:  // a sun
            for (int i = 0; i < 4; ++i) Line(dc, {11 - 8 + 4 * i, 3}, {11, 11});
            // Filled after the rays so that the square covers the point (11, 11) where they meet.
            dc.FillRect(platform::PixelRect{8, 8, 14, 14}, MakeColour(255, 200, 0));
            break;
        case 6:  // an eye
            Line(dc, {2, 11}, {11, 5});
            Line(dc, {11, 5}, {20, 11});
            Line(dc, {2, 11}, {11, 17});
            Line(dc, {11, 17}, {20, 11});
            dc.FillRect(platform::PixelRect{9, 9, 13, 13}, MakeColour(0, 0, 160));
            break;
        default: {  // a tool over the surface
            dc.FillRect(platform::PixelRect{2, 16, 20, 20}, MakeColour(128, 128, 255));
            // The sign number shifts the top of the upright bar: sign 9 gives 3 + 9 % 4 = 4, sign
            // 4 gives 3. Signs 4 and 8 come out alike, and the label tells them apart.
            dc.FillRect(platform::PixelRect{9, 3 + sign % 4, 13, 15}, MakeColour(0, 0, 160));
            break;
        }
    }
}

}  // namespace

bool DrawMenuPicture(int bitmap, platform::Surface& picture) {
    for (const Picture& p : kPictures) {
        if (p.bitmap != bitmap) continue;
        // Resized only after the number was found, so an unknown number leaves the caller's
        // surface as it was. A false result can also mean that this resize failed.
        if (!picture.Resize(kMenuPictureWidth, kMenuPictureHeight, MakeColour(255, 255, 255))) return false;
        platform::Canvas dc(&picture);
        dc.SetTextBackend(&platform::BitmapFontText());
        dc.SelectPen(platform::Pen{platform::PenStyle::solid, 1, MakeColour(96, 96, 96)});
        const Point frame[] = {{0, 0}, {kMenuPictureWidth - 1, 0}, {kMenuPictureWidth - 1, kMenuPictureHeight - 1},
                               {0, kMenuPictureHeight - 1}, {0, 0}};
        dc.Polyline(frame);
        Sign(dc, p.sign);
        dc.DrawText(24, 8, p.label, MakeColour(0, 0, 0));
        return true;
    }
    return false;
}

}  // namespace kx::resources
