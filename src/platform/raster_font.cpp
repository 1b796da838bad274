// The headless text back end: a small fixed 5 x 7 bitmap font of our own. Letters are drawn in
// capitals; characters without a glyph (and every non-ASCII character) draw as an open box, one
// cell per code point, so layouts keep their width.

#include <string_view>

#include "platform/canvas.h"

namespace kx::platform {
namespace {

// A cell is one blank column wider and two rows taller than its glyph: the column falls to the
// right, and the rows fall one above and one below. Neighbouring letters therefore never touch.
constexpr int kGlyphW = 5;
constexpr int kGlyphH = 7;
constexpr int kCellW = 6;
constexpr int kCellH = 9;

// The rows are joined into one string without separators, so pixel (gx, gy) is rows[gy * 5 + gx].
// In 'A', indices 15 to 19 are the crossbar, row 3. The drawing loop reads all 35 characters
// without checking the length, so a new glyph must have exactly that many.
struct Glyph {
    char ch;
    const char* rows;  // 7 rows of 5 cells, '#' set
};

constexpr Glyph kGlyphs[] = {
    {'0', ".###.#...##..###.#.###..##...#.###."},  {'1', "..#...##....#....#....#....#...###."},
    {'2', ".###.#...#....#...#...#...#...#####"},  {'3', "#####...#...#.....#.....##...#.###."},
    {'4', "...#...##..#.#.#..#.#####...#....#."},  {'5', "######....####.....#....##...#.###."},
    {'6', "..##..#...#....####.#...##...#.###."},  {'7', "#####....#...#...#...#....#....#..."},
    {'8', ".###.#...##...#.###.#...##...#.###."},  {'9', ".###.#...##...#.####....#...#..##.."},
    {'A', ".###.#...##...#######...##...##...#"},  {'B', "####.#...##...#####.#...##...#####."},
    {'C', ".###.#...##....#....#....#...#.###."},  {'D', "###..#..#.#...##...##...##..#.###.."},
    {'E', "######....#....####.#....#....#####"},  {'F', "######....#....####.#....#....#...."},
    {'G', ".###.#...##....#.####...##...#.####"},  {'H', "#...##...##...#######...##...##...#"},
    {'I', ".###...#....#....#....#....#...###."},  {'J', "..###...#....#....#....##..#..##..."},
    {'K', "#...##..#.#.#..##...#.#..#..#.#...#"},  {'L', "#....#....#....#....#....#....#####"},
    {'M', "#...###.###.#.##.#.##...##...##...#"},  {'N', "#...##...###..##.#.##..###...##...#"},
    {'O', ".###.#...##...##...##...##...#.###."},  {'P', "####.#...##...#####.#....#....#...."},
    {'Q', ".###.#...##...##...##.#.##..#..##.#"},  {'R', "####.#...##...#####.#.#..#..#.#...#"},
    {'S', ".#####....#.....###.....#....#####."},  {'T', "#####..#....#....#....#....#....#.."},
    {'U', "#...##...##...##...##...##...#.###."},  {'V', "#...##...##...##...##...#.#.#...#.."},
    {'W', "#...##...##...##.#.##.#.###.###...#"},  {'X', "#...##...#.#.#...#...#.#.#...##...#"},
    {'Y', "#...##...##...#.#.#...#....#....#.."},  {'Z', "#####....#...#...#...#...#....#####"},
    {' ', "..................................."},  {'.', "..........................##...##.."},
    {',', ".....................##....#...#..."},  {':', "......##...##........##...##......."},
    {';', "......##...##........##....#...#..."},  {'-', "...............#####..............."},
    {'+', ".......#....#..#####..#....#......."},  {'=', "..........#####.....#####.........."},
    {'/', "....#....#...#...#...#...#....#...."},  {'(', "...#...#...#....#....#.....#.....#."},
    {')', ".#.....#.....#....#....#...#...#..."},  {'[', ".###..#....#....#....#....#....###."},
    {']', ".###....#....#....#....#....#..###."},  {'%', "##...##..#...#...#...#...#..##...##"},
    {'#', ".#.#..#.#.#####.#.#.#####.#.#..#.#."},  {'!', "..#....#....#....#....#.........#.."},
    {'?', ".###.#...#....#...#...#.........#.."},  {'\'', "..#....#...#......................."},
    {'"', ".#.#..#.#..#.#....................."},  {'_', "..............................#####"},
    {'<', "...#...#...#...#.....#.....#.....#."},  {'>', ".#.....#.....#.....#...#...#...#..."},
    {'*', ".......#..#.#.#.###.#.#.#..#......."},  {'@', ".###.#...##.####.#.##.####.....###."},
    {'&', ".##..#..#.#.#...#...#.#.##..#..##.#"},  {'$', "..#...#####.#...###...#.#####...#.."},
    {'\\', "#....#.....#.....#.....#.....#....#"}, {'|', "..#....#....#....#....#....#....#.."},
};
constexpr const char* kBox = "######...##...##...##...##...######";

// Folds a to z to capitals first, since the table has no small letters, then searches it from the
// front. The result is never null: whatever is not found gets the box.
const char* RowsFor(char32_t cp) {
    if (cp >= 'a' && cp <= 'z') cp = cp - 'a' + 'A';
    for (const Glyph& g : kGlyphs) {
        if (static_cast<char32_t>(static_cast<unsigned char>(g.ch)) == cp) return g.rows;
    }
    return kBox;
}

// Calls f for every code point of UTF-8 text; broken bytes count as one character each.
template <typename F>
void ForEachCodePoint(std::string_view text, F f) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110
        // four. A stray continuation byte (0x80 to 0xBF) matches none of these and is taken alone.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text is taken one byte at a time, which also keeps
        // the loop below from reading past the end.
        if (i + static_cast<std::size_t>(len) > text.size()) len = 1;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or
        // four bytes. For C3 A9 that leaves 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? b : static_cast<char32_t>(b & (0x7F >> len));
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        f(len == 1 && b >= 0x80 ? char32_t{0xFFFD} : cp);
        i += static_cast<std::size_t>(len);
    }
}

// Sets only the '#' pixels, so the background shows through the rest of the cell. Clipping to the
// surface bounds as well keeps every row and column written inside the surface, even when x or y
// is negative.
void DrawBitmapText(Surface& s, const PixelRect& clipIn, int x, int y, std::string_view text, Colour c) {
    const PixelRect clip = Intersect(clipIn, s.bounds());
    const std::uint32_t pixel = PixelOf(c);
    int cx = x;
    ForEachCodePoint(text, [&](char32_t cp) {
        // These take no cell and start no new line. MeasureBitmapText skips the same three, and
        // the two lists must stay alike or the measured width will differ from the drawn one.
        if (cp == '\t' || cp == '\n' || cp == '\r') return;
        const char* rows = RowsFor(cp);
        for (int gy = 0; gy < kGlyphH; ++gy) {
            const int py = y + 1 + gy;
            if (py < clip.top || py >= clip.bottom) continue;
            for (int gx = 0; gx < kGlyphW; ++gx) {
                const int px = cx + gx;
                if (rows[gy * kGlyphW + gx] == '#' && px >= clip.left && px < clip.right)
                    s.row(py)[px] = pixel;
            }
        }
        // The pen moves on even when the glyph was clipped away or blank, so later letters keep
        // their places.
        cx += kCellW;
    });
}

// The width includes the blank column after the last letter: "AB" measures 12, not 11. The height
// is one cell whatever the text, so empty text gives 0 by 9.
void MeasureBitmapText(std::string_view text, int* width, int* height) {
    int n = 0;
    ForEachCodePoint(text, [&](char32_t cp) {
        if (cp != '\t' && cp != '\n' && cp != '\r') ++n;
    });
    *width = n * kCellW;
    *height = kCellH;
}

constexpr TextBackend kBitmapFont{&DrawBitmapText, &MeasureBitmapText};

}  // namespace

const TextBackend& BitmapFontText() {
    return kBitmapFont;
}

}  // namespace kx::platform
