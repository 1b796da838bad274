#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/raster.h"
#include "platform/surface.h"

namespace kx::platform {
namespace {

constexpr Colour kBlack = MakeColour(0, 0, 0);
constexpr Colour kRed = MakeColour(255, 0, 0);

// The set pixels of a surface as a picture, row by row, '#' for anything not black.
std::vector<std::string> Picture(const Surface& s) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.height(); ++y) {
        std::string r;
        for (int x = 0; x < s.width(); ++x) r += s.GetPixel(x, y) == kBlack ? '.' : '#';
        rows.push_back(r);
    }
    return rows;
}

int CountSet(const Surface& s) {
    int n = 0;
    for (auto p : s.pixels()) n += p != PixelOf(kBlack);
    return n;
}

TEST(SurfaceTest, PixelWordsAreRgb32) {
    EXPECT_EQ(PixelOf(MakeColour(255, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(MakeColour(1, 2, 3)), 0xFF010203u);
    EXPECT_EQ(MakeColour(1, 2, 3), 0x030201u);
    EXPECT_EQ(ColourOf(0xFF010203u), MakeColour(1, 2, 3));
    Surface s(3, 2, MakeColour(9, 8, 7));
    EXPECT_EQ(s.GetPixel(2, 1), MakeColour(9, 8, 7));
    s.SetPixel(1, 1, kRed);
    s.SetPixel(5, 5, kRed);  // outside: ignored
    EXPECT_EQ(s.GetPixel(1, 1), kRed);
    EXPECT_EQ(s.GetPixel(-1, 0), kBlack);
}

TEST(RasterTest, RectanglePolygonCoversHalfOpenBox) {
    Surface s(8, 6, kBlack);
    Canvas c(&s);
    const Point quad[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
    c.FillPolygon(quad, kRed);
    const std::vector<std::string> want = {
        "........", ".####...", ".####...", ".####...", "........", "........",
    };
    EXPECT_EQ(Picture(s), want);
}

TEST(RasterTest, TriangleUsesPixelCentresAndTopLeftRule) {
    // Right triangle (0,0) (4,0) (0,4): the hypotenuse x + y = 4; a centre (x+.5, y+.5) is inside
    // when x + y + 1 < 4, and a centre exactly on it (x + y + 1 = 4) lies on a right edge: out.
    Surface s(5, 5, kBlack);
    Canvas c(&s);
    const Point tri[] = {{0, 0}, {4, 0}, {0, 4}};
    c.FillPolygon(tri, kRed);
    const std::vector<std::string> want = {"###..", "##...", "#....", ".....", "....."};
    EXPECT_EQ(Picture(s), want);
    // The mirrored triangle: the slanted edge is now a left edge, so the centres on it are in.
    Surface t(5, 5, kBlack);
    Canvas ct(&t);
    const Point tri2[] = {{4, 0}, {4, 4}, {0, 4}};
    ct.FillPolygon(tri2, kRed);
    // Centres with x + y + 1 >= 4 and x, y < 4: (3,0) has x + y + 1 = 4, on the edge, so in.
    const std::vector<std::string> want2 = {"...#.", "..##.", ".###.", "####.", "....."};
    EXPECT_EQ(Picture(t), want2);
}

// A mesh of quads and triangles with jittered inner vertices covers every pixel of its frame
// exactly once: shared edges give the same crossings from both sides.
TEST(RasterTest, MeshOfQuadsTilesEveryPixelOnce) {
    constexpr int kCells = 9, kSize = 10, kW = kCells * kSize;
    Point v[kCells + 1][kCells + 1];
    std::uint32_t seed = 12345;
    auto rnd = [&]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % 7) - 3;  // -3..3
    };
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            const bool inner = i > 0 && j > 0 && i < kCells && j < kCells;
            v[j][i] = Point{i * kSize + (inner ? rnd() : 0), j * kSize + (inner ? rnd() : 0)};
        }
    }
    std::vector<int> count(kW * kW, 0);
    Surface s(kW, kW, kBlack);
    Canvas c(&s);
    auto add = [&](std::initializer_list<Point> poly) {
        s.Fill(kBlack);
        c.FillPolygon(std::span<const Point>(poly.begin(), poly.size()), kRed);
        for (int y = 0; y < kW; ++y)
            for (int x = 0; x < kW; ++x) count[y * kW + x] += s.GetPixel(x, y) == kRed;
    };
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const Point a = v[j][i], b = v[j][i + 1], d = v[j + 1][i], e = v[j + 1][i + 1];
            if ((i + j) % 3 == 0) {  // some quads as two triangles, in both winding orders
                add({a, b, d});
                add({e, d, b});
            } else if ((i + j) % 3 == 1) {
                add({a, b, e, d});
            } else {
                add({d, e, b, a});
            }
        }
    }
    int wrong = 0;
    for (int k = 0; k < kW * kW; ++k) wrong += count[k] != 1;
    EXPECT_EQ(wrong, 0);
}

// Triangles and quads take a fast path; a repeated vertex sends the same shape through the
// general filler, which must give the same pixels (twisted quads included).
TEST(RasterTest, SmallAndGeneralFillersAgree) {
    std::uint32_t seed = 777;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n)) - 5;
    };
    Surface a(40, 40, kBlack), b(40, 40, kBlack);
    Canvas ca(&a), cb(&b);
    for (int round = 0; round < 300; ++round) {
        const int n = 3 + round % 2;
        Point p[4], q[5];
        for (int i = 0; i < n; ++i) p[i] = Point{rnd(50), rnd(50)};
        q[0] = p[0];
        for (int i = 0; i < n; ++i) q[i + 1] = p[i];
        a.Fill(kBlack);
        b.Fill(kBlack);
        ca.FillPolygon(std::span<const Point>(p, static_cast<std::size_t>(n)), kRed);
        cb.FillPolygon(std::span<const Point>(q, static_cast<std::size_t>(n + 1)), kRed);
        ASSERT_TRUE(std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin())) << round;
    }
}

// Every triangle and quadrilateral whose corners lie within two pixels each way (the cells of a
// picture finer than the screen), filled on its own, equals the same polygon taken by the general
// edge walk (one corner given twice makes it a polygon of more corners): at every place in a 3 x 3
// box, partly off the surface, and cut by clips through the box.
TEST(RasterTest, TinyPolygonsFillAsTheEdgeWalkDoes) {
    Surface a(8, 8, kBlack), b(8, 8, kBlack);
    Canvas ca(&a), cb(&b);
    const Rect clips[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 8, 8}, {0, 0, 4, 5}, {4, 4, 5, 5}};
    const Point origins[] = {{3, 3}, {-1, 2}, {6, 6}, {2, -1}};
    int filled = 0;
    for (const Rect& clip : clips) {
        ca.SetClip(clip);
        cb.SetClip(clip);
        for (const Point& o : origins) {
            for (int n = 3; n <= 4; ++n) {
                int corners[4] = {0, 0, 0, 0};
                const int count = n == 3 ? 9 * 9 * 9 : 9 * 9 * 9 * 9;
                for (int code = 0; code < count; ++code) {
                    Point p[4], q[5];
                    for (int i = 0, c = code; i < n; ++i, c /= 9) corners[i] = c % 9;
                    for (int i = 0; i < n; ++i) p[i] = Point{o.x + corners[i] % 3, o.y + corners[i] / 3};
                    q[0] = p[0];
                    for (int i = 0; i < n; ++i) q[i + 1] = p[i];
                    a.Fill(kBlack);
                    b.Fill(kBlack);
                    ca.FillPolygon(std::span<const Point>(p, static_cast<std::size_t>(n)), kRed);
                    cb.FillPolygon(std::span<const Point>(q, static_cast<std::size_t>(n + 1)), kRed);
                    ASSERT_TRUE(std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin()))
                        << n << " corners, code " << code << " at " << o.x << "," << o.y;
                    filled += CountSet(a) > 0;
                }
            }
        }
    }
    EXPECT_GT(filled, 10000);  // most of them fill something
}

TEST(RasterTest, EvenOddLeavesTheStarCentreOpen) {
    Surface s(100, 100, kBlack);
    Canvas c(&s);
    const Point star[] = {{50, 0}, {79, 90}, {2, 34}, {98, 34}, {21, 90}};
    c.FillPolygon(star, kRed);
    EXPECT_EQ(s.GetPixel(50, 50), kBlack);  // inside twice
    EXPECT_EQ(s.GetPixel(50, 10), kRed);    // inside once
    EXPECT_EQ(s.GetPixel(10, 36), kRed);
}

TEST(RasterTest, ClipRectangleAndHugeCoordinates) {
    Surface s(10, 10, kBlack);
    Canvas c(&s);
    c.SetClip(PixelRect{2, 2, 5, 5});
    const Point big[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    c.FillPolygon(big, kRed);
    EXPECT_EQ(CountSet(s), 9);
    EXPECT_EQ(s.GetPixel(2, 2), kRed);
    EXPECT_EQ(s.GetPixel(5, 5), kBlack);
    c.ClearClip();
    s.Fill(kBlack);
    // Points far outside int16 and beyond the rasteriser's range are clamped, not wrapped.
    const Point far[] = {{0, 0}, {2000000000, 0}, {0, 10}};
    c.FillPolygon(far, kRed);
    EXPECT_EQ(s.GetPixel(0, 0), kRed);
    EXPECT_EQ(s.GetPixel(9, 8), kRed);
    c.FillRect(PixelRect{-5, -5, 3, 1}, MakeColour(0, 255, 0));
    EXPECT_EQ(s.GetPixel(2, 0), MakeColour(0, 255, 0));
    EXPECT_EQ(s.GetPixel(3, 0), kRed);
}

TEST(RasterTest, LinesLeaveTheLastPixelOut) {
    Surface s(8, 5, kBlack);
    Canvas c(&s);
    c.SelectPen(Pen{PenStyle::solid, 1, kRed});
    const Point h[] = {{0, 0}, {5, 0}};
    c.Polyline(h);
    const Point d[] = {{0, 1}, {3, 4}};
    c.Polyline(d);
    const Point corner[] = {{7, 0}, {7, 3}, {4, 3}};  // joint (7,3) drawn once, (4,3) left out
    c.Polyline(corner);
    const std::vector<std::string> want = {"#####..#", "#......#", ".#.....#", "..#..###", "........"};
    EXPECT_EQ(Picture(s), want);
}

TEST(RasterTest, PenStylesAndWidths) {
    struct Case {
        PenStyle style;
        int width;
        std::string row;  // the line's row; for width 2 also the row above
    };
    const Case cases[] = {
        {PenStyle::solid, 1, "########################...."},
        {PenStyle::dot, 1, "###...###...###...###......"},
        {PenStyle::dashDot, 1, "#########......###........."},
        {PenStyle::dot, 2, "##..##..##..##..##..##......"},
        {PenStyle::dashDot, 2, "######..##..######..##..."},
        {PenStyle::null, 1, "........................"},
    };
    for (const Case& k : cases) {
        Surface s(28, 4, kBlack);
        Canvas c(&s);
        c.SelectPen(Pen{k.style, k.width, kRed});
        // Two segments: the pattern runs on across the joint.
        const Point pts[] = {{0, 2}, {5, 2}, {24, 2}};
        c.Polyline(pts);
        const auto pic = Picture(s);
        EXPECT_EQ(pic[2].substr(0, k.row.size()), k.row) << static_cast<int>(k.style) << " w" << k.width;
        EXPECT_EQ(pic[1] == pic[2], k.width == 2 || k.style == PenStyle::null);
        EXPECT_EQ(pic[3], std::string(28, '.'));
    }
}

TEST(RasterTest, PolygonOutlineWithPen) {
    Surface s(6, 6, kBlack);
    Canvas c(&s);
    c.SelectBrush(MakeColour(0, 0, 255));
    c.SelectPen(Pen{PenStyle::solid, 1, kRed});
    const Point sq[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    c.Polygon(sq);
    EXPECT_EQ(s.GetPixel(1, 1), kRed);
    EXPECT_EQ(s.GetPixel(4, 4), kRed);
    EXPECT_EQ(s.GetPixel(2, 2), MakeColour(0, 0, 255));
    EXPECT_EQ(s.GetPixel(5, 5), kBlack);
}

TEST(RasterTest, BlitClipsToBothSurfacesAndTheClip) {
    Surface src(4, 4, kBlack);
    src.SetPixel(0, 0, kRed);
    src.SetPixel(3, 3, MakeColour(0, 255, 0));
    Surface dst(5, 5, MakeColour(1, 1, 1));
    Blit(dst, -1, -1, src, 0, 0, 4, 4);  // the red pixel falls off the top-left
    EXPECT_EQ(dst.GetPixel(2, 2), MakeColour(0, 255, 0));
    EXPECT_EQ(dst.GetPixel(0, 0), kBlack);
    EXPECT_EQ(dst.GetPixel(3, 3), MakeColour(1, 1, 1));
    Canvas c(&dst);
    c.SetClip(PixelRect{4, 4, 5, 5});
    c.BlitFrom(src, 2, 2, 0, 0, 4, 4);  // only (4,4) may change: src (2,2) is black
    EXPECT_EQ(dst.GetPixel(4, 4), kBlack);
    EXPECT_EQ(dst.GetPixel(3, 3), MakeColour(1, 1, 1));
    Blit(dst, 0, 0, src, 3, 3, 10, 10);  // source block clipped to the source surface
    EXPECT_EQ(dst.GetPixel(0, 0), MakeColour(0, 255, 0));
    EXPECT_EQ(dst.GetPixel(1, 1), kBlack);
}

TEST(RasterTest, BitmapFontText) {
    Surface s(20, 10, kBlack);
    Canvas c(&s);
    int w = 0, h = 0;
    c.MeasureText("AB", &w, &h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 9);
    c.MeasureText("\xC3\xA9x", &w, &h);  // one two-byte character and one ASCII
    EXPECT_EQ(w, 12);
    c.DrawText(0, 0, "I", kRed);
    // The I: a bar in the middle column with serifs, inside its 6 x 9 cell.
    EXPECT_EQ(s.GetPixel(2, 1), kRed);
    EXPECT_EQ(s.GetPixel(2, 4), kRed);
    EXPECT_EQ(s.GetPixel(0, 4), kBlack);
    EXPECT_EQ(s.GetPixel(2, 0), kBlack);
    int inCell = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 6; ++x) inCell += s.GetPixel(x, y) == kRed;
    EXPECT_EQ(inCell, CountSet(s));
}

}  // namespace
}  // namespace kx::platform
