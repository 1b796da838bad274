/*
 * Paints the tool dialog: a large picture of the current tool with its list of values, and eleven
 * cells showing the stretch of the magazine around the shown tool. PaintToolMagazine drives it,
 * taking rectangles from the shared layout, a tool number for each cell from MagazineCellTool and
 * a record bundle from ToolInput. The drawing routines also read shared state of the selected
 * tool, such as its envelope, so a tool must be selected before its input is gathered and its
 * shape drawn. Since painting the cells changes that selection, the current tool is selected again
 * at the end. The text for the title is returned to the caller, not drawn.
 */
#include "display/tool_magazine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cutting/cut_results.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/tool_settings.h"
#include "display/tool_outline.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"

namespace kx::display {

// Read by every paint of the magazine and put back to its default by ResetToolMagazine; a result
// of ComputeToolDisplayLayout has to be stored here before a paint can place anything.
ToolDisplayLayout g_toolDialogLayout;

namespace {

using platform::Colour;
using platform::MakeColour;
using platform::PixelRect;
using platform::Point;

const Colour kBlack = MakeColour(0, 0, 0);
const Colour kWhite = MakeColour(255, 255, 255);
const Colour kGrey = MakeColour(191, 191, 191);
const Colour kCyan = MakeColour(0, 255, 255);
const Colour kYellow = MakeColour(255, 255, 0);
const Colour kMagenta = MakeColour(255, 0, 255);
const Colour kRed = MakeColour(255, 0, 0);

// The Japanese text comes first here while Tr takes the English one first, so ToolParamCaption
// swaps the two.
struct Caption {
    const char* japanese;
    const char* english;
};
// The list's captions; the last four name the T-throw kind's further values.
constexpr Caption kCaptions[kToolParamCaptions] = {
    {"直径", "Dia "}, {"角Ｒ", "C-r "}, {"Ｅ幅", "E-w "}, {"Ｆ高", "F-h "}, {"底角", "BotA"}, {"側角", "SidA"},
    {"有効", " H  "}, {"突出", "Len "}, {"TopR", "TopR"}, {"Cp-w", "Cp-w"}, {"首下", " Lu "}, {"Tp-L", " Lt "},
    {"Ｓ径", " Ds "}, {"ARad", "ARad"}, {"BRad", "BRad"}, {"Aang", "Aang"}, {"Bang", "Bang"}, {"内高", "内高"},
    {"上径", " Du "}, {"首径", " Dn "}, {"角Ｒ", "C-r "}, {"角Ｒ2", "C-r2"}, {"刃幅", " Wt "},
};
// Positions in kCaptions, as are the bare numbers passed to box() in DrawToolParams (6 is the " H
// " entry, 7 the "Len " one). Inserting an entry in the middle of the table would shift them all.
constexpr int kCaptionNeck = 19, kCaptionCorner = 20, kCaptionCorner2 = 21, kCaptionWidth = 22;

// The format must hold exactly one conversion for a double. A result longer than 63 characters is
// cut, not overrun.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

int TextWidth(platform::Canvas& dc, const std::string& text) {
    int w = 0, h = 0;
    dc.MeasureText(text, &w, &h);
    return w;
}
int TextHeight(platform::Canvas& dc) {
    int w = 0, h = 0;
    dc.MeasureText("0", &w, &h);
    return h;
}

// Text centred horizontally in [left, right) with its top at y.
void CentredText(platform::Canvas& dc, int left, int right, int y, const std::string& text, Colour c) {
    dc.DrawText((left + right - TextWidth(dc, text)) / 2, y, text, c);
}

// Text centred in a rectangle from 15 pixels below its top to 15 above its bottom.
void CellLabel(platform::Canvas& dc, const PixelRect& r, const std::string& text, Colour c, int lower = 0) {
    // For a cell from 5 to 100 and a text 13 pixels high, the band is 20 to 85 and the text starts
    // at 46; lower then moves it down.
    const int top = r.top + 15, bottom = r.bottom - 15;
    CentredText(dc, r.left, r.right, (top + bottom - TextHeight(dc)) / 2 + lower, text, c);
}

void NumberInCorner(platform::Canvas& dc, const PixelRect& r, int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    const std::string text = buffer;
    // Right-aligned in the bottom-right 21 x 11 pixels.
    dc.DrawText(r.right - 1 - TextWidth(dc, text), r.bottom - 11, text, kCyan);
}

void Line(platform::Canvas& dc, Point a, Point b) {
    const Point pts[2] = {a, b};
    dc.Polyline(pts);
}

// Two diagonal strokes through c. With half = 4 each runs from 4 pixels before the centre to 5
// pixels past it.
void Cross(platform::Canvas& dc, Point c, int half) {
    Line(dc, {c.x - half, c.y - half}, {c.x + half + 1, c.y + half + 1});
    Line(dc, {c.x + half, c.y - half}, {c.x - half - 1, c.y + half + 1});
}

// Height of the top of the holder above the tool tip: the tool length plus its stage lengths, so a
// length of 80 with stages of 20 and 30 gives 130. The count is clamped so that a bad record
// cannot index past the stage array.
double HolderTopHeight(const ToolLengthRecord& len, const ArborRecord& holder) {
    double h = len.length;
    const int m = std::clamp(holder.count, 0, kArborStages);
    for (int k = 0; k < m; ++k) h += holder.lengths[static_cast<std::size_t>(k)];
    return h;
}

// While a plugin tool is active the pictures carry no magazine number, the title names no tool
// file and the cells show only "TMP".
bool TemporaryTool() {
    return g_pluginToolActive != 0;
}

}  // namespace

// Lays out the dialog for a client area R wide and B high. With R = 660 and B = 240, w is 60, d is
// 100 and u is 140: the panel spans x 5 to 155, cell 0 is (596, 5, 655, 100) and cell 10 lies
// below it from 140 to 235. Columns step left by w + 1, which leaves 2 pixels between neighbours.
ToolDisplayLayout ComputeToolDisplayLayout(int R, int B) {
    ToolDisplayLayout l;
    const int w = R / 11, d = B / 2 - B / 12, u = B / 2 + B / 12;
    l.panel = PixelRect{5, 5, 2 * B / 3 - 5, B - 5};
    for (int k = 0; k < 5; ++k) {
        const int right = R - 5 - k * (w + 1);
        l.cells[static_cast<std::size_t>(k)] = PixelRect{right - (w - 1), 5, right, d};
        // The bottom row runs the other way: cell 6 under cell 4, cell 10 under cell 0.
        l.cells[static_cast<std::size_t>(10 - k)] = PixelRect{right - (w - 1), u, right, B - 5};
    }
    // Cell 5 stands alone one column left of cells 4 and 6, centred on the height, and so closes
    // the chain between the two rows. In the example above it is (291, 73, 350, 168).
    const PixelRect& c4 = l.cells[4];
    const int top = B / 2 - (d - 5) / 2;
    l.cells[5] = PixelRect{c4.left - (w + 1), top, c4.right - (w + 1), top + (d - 5)};
    const PixelRect& c3 = l.cells[3];
    // The two buttons fit in the gap between the rows, under cells 3 and 4, each 4 pixels narrower
    // than its cell on both sides.
    l.forward = PixelRect{c3.left + 4, d + 3, c3.right - 4, u - 2};
    l.back = PixelRect{c4.left + 4, d + 3, c4.right - 4, u - 2};
    return l;
}

// An index outside the table gives an empty caption, so the row then shows only "=" and the value.
const char* ToolParamCaption(int index) {
    if (index < 0 || index >= kToolParamCaptions) return "";
    return Tr(kCaptions[index].english, kCaptions[index].japanese);
}

// Follows the same rules as the function of this name in namespace kx; a new kind or a changed
// text has to go into both for them to agree.
std::string ToolKindName(const ToolRecord& t) {
    if (!t.used) return Tr("No Tool", "工具無し");
    if (t.name && !t.name->empty()) return *t.name;
    switch (t.kind) {
        case TOOL_BALL: return Tr("Ball End mill", "ボールエンドミル");
        case TOOL_FLAT: return Tr("Flat End mill", "フラットエンドミル");
        case TOOL_BULL: return Tr("Bull End mill", "ブルエンドミル");
        case TOOL_TAPERBALL: return Tr("Taper Ball End mill", "テーパーボールエンドミル");
        case TOOL_VERTICAL: return Tr("Vertical Mill", "バーティカルミル");
        case TOOL_OVAL:
            return t.valueE > t.diameter / 2 ? Tr("Oval-R Mill", "複合楕円ミル") : Tr("Oval Mill", "オーバルミル");
        case TOOL_PLUGIN_SEVEN: return Tr("T-Throw", "Tスロー");
        case TOOL_RADIUS: return Tr("Radius Mill", "ラジアスミル");
        case TOOL_KEGAKI: return Tr("Kegaki Tool", "ケガキ工具");
        default: return Tr("Other Tool", "その他の工具");
    }
}

// Cell 5 shows the shown tool itself, lower cells the tools before it and higher cells those
// after, wrapped into 1..last. With shownTool 2 and last 10, cell 0 starts at -3 and becomes 7.
// With fewer than 11 tools the same number appears in more than one cell.
int MagazineCellTool(int shownTool, int cell, int last) {
    // An empty magazine gives 0, which the painter treats as no tool; without this test the
    // wrapping loops could not end.
    if (last <= 0) return 0;
    int n = shownTool + cell - 5;
    while (n < 1) n += last;
    while (n > last) n -= last;
    return n;
}

// Fits the selected tool into rect and draws holder, outline, marks and texts in that order, so
// that later parts lie on top. The envelope comes from shared state and not from in, so in must
// describe the tool selected last. An unused tool gets nothing at all, not even its number.
void DrawToolShape(platform::Canvas& dc, const PixelRect& rect, const ToolPictureInput& in) {
    if (g_noDisplay || !in.tool.used) return;
    const ToolEnvelope& env = g_toolEnvelope;
    // W and H are the width and height, in the tool's own units, that the picture must hold. Where
    // no length is defined, views 0 and 1 take three times the width as the height; any other view
    // keeps H equal to W and so shows a square around the tip.
    double W = 2.0 * std::max(env.cuttingRadius, env.neckRadius);
    const bool hasLength = in.length.form > LENGTH_NONE;
    const double L = in.length.length;
    double H = W;
    if (g_toolView == 0) {
        if (!hasLength) {
            H = 3.0 * W;
        } else if (!in.holder.present) {
            H = std::max(L, W);
        } else {
            H = HolderTopHeight(in.length, in.holder);
            const int m = std::clamp(in.holder.count, 0, kArborStages);
            // The widest extent is taken from one holder diameter: with a count of 3 that is entry
            // 3 for ARBOR_FORM_ARBOR3 and entry 2 for other forms. max keeps the index at 0 for an
            // empty holder.
            const int lastSlot = in.holder.form == ARBOR_FORM_ARBOR3 ? m : std::max(0, m - 1);
            W = std::max(W, static_cast<double>(in.holder.diameters[static_cast<std::size_t>(lastSlot)]));
        }
    } else if (g_toolView == 1) {
        H = hasLength ? std::max(L, W) : 3.0 * W;
    }
    const int cx = (rect.left + rect.right) / 2, tipY = rect.bottom - 5;
    // The clip is needed because the scale does not cover everything drawn: in view 1 the holder
    // is painted but does not count in H.
    dc.SetClip(rect);
    // A record of no size has no picture to fit: only its texts are drawn.
    if (W > 0.0 && H > 0.0) {
        // One scale for both directions keeps the proportions, with 5 pixels free on each side.
        // For a rectangle 60 by 110 with W = 10 and H = 50 the candidates are 2 and 5, and 2 is
        // used.
        const double s = std::min((rect.height() - 10) / H, (rect.width() - 10) / W);
        auto at = [&](double radius, double height) {
            // Heights are measured up from the tip while screen y grows downwards, hence the
            // subtraction.
            return Point{cx + static_cast<int>(std::lround(radius * s)), tipY - static_cast<int>(std::lround(height * s))};
        };
        ToolProfile p;
        BuildToolProfile(in.holder, p);
        // Profile points before toolEnd belong to the tool, the rest to the holder. The clamp
        // keeps both loops below within the filled part of the profile.
        const int toolEnd = std::clamp(p.toolPartEnd, 0, p.count);
        // The holder stages: grey quadrilaterals between consecutive holder points.
        if (in.holder.present && g_toolView != 2) {
            dc.SelectPen(platform::Pen{platform::PenStyle::solid, 1, kGrey});
            dc.SelectBrush(kGrey);
            // Starts at the last tool point, so that the first holder piece joins the tool without
            // a gap.
            for (int k = std::max(0, toolEnd - 1); k + 1 < p.count; ++k) {
                const double ra = p.radius[static_cast<std::size_t>(k)], za = p.height[static_cast<std::size_t>(k)];
                const double rb = p.radius[static_cast<std::size_t>(k + 1)], zb = p.height[static_cast<std::size_t>(k + 1)];
                // Two points at the same height form a flat step, which has no area to fill.
                if (za == zb) continue;
                const Point quad[4] = {at(-ra, za), at(ra, za), at(rb, zb), at(-rb, zb)};
                dc.Polygon(quad);
            }
        }
        // The tool's outline, right half then the mirrored left half.
        std::array<Point, 2 * kOutlineProfileMax> outline{};
        int n = 0;
        for (int k = 0; k < toolEnd; ++k)
            outline[static_cast<std::size_t>(n++)] = at(p.radius[static_cast<std::size_t>(k)], p.height[static_cast<std::size_t>(k)]);
        // Walking back down makes one continuous line that ends on the left of the tip. It adds as
        // many points as the first half, hence the array of twice the profile size.
        for (int k = toolEnd - 1; k >= 0; --k)
            outline[static_cast<std::size_t>(n++)] = at(-p.radius[static_cast<std::size_t>(k)], p.height[static_cast<std::size_t>(k)]);
        dc.SelectPen(platform::Pen{platform::PenStyle::solid, 1, kWhite});
        if (n >= 2) dc.Polyline(std::span<const Point>(outline.data(), static_cast<std::size_t>(n)));
        // The reference mark at the shift above the tip, in the colour of the tool's pen.
        dc.SelectPen(platform::Pen{platform::PenStyle::solid, 1, g_colours[static_cast<std::size_t>(std::clamp(in.pen, 0, 7))]});
        Cross(dc, {cx, tipY - static_cast<int>(std::lround(in.shift * s))}, 4);
        // Where the tool last touched the work, nearest and farthest.
        if (in.number == g_contact.toolNo) {
            dc.SelectPen(platform::Pen{platform::PenStyle::solid, 1, kRed});
            Cross(dc, at(g_contact.minDistance, g_contact.minHeight), 2);
            Cross(dc, at(g_contact.maxDistance, g_contact.maxHeight), 2);
        }
    }
    // The clip must go before the texts, because the height label is centred over a range 10
    // pixels wider than rect on both sides.
    dc.ClearClip();
    const int line = TextHeight(dc);
    // A taper ball is labelled with its radius; its value list likewise has no diameter row.
    const double top = in.tool.kind == TOOL_TAPERBALL ? in.tool.radius : in.tool.diameter;
    CentredText(dc, rect.left, rect.right, rect.top, Format("%5.2f", top), kYellow);
    CentredText(dc, rect.left - 10, rect.right + 10, rect.top + line, Format("%5.2f", HolderTopHeight(in.length, in.holder)),
                kMagenta);
    if (!TemporaryTool()) NumberInCorner(dc, rect, in.number);
}

// Advances the caller's row by 15 before drawing, so a caller starts it one row above the first
// wanted position and can call repeatedly.
void DrawParamBox(platform::Canvas& dc, int caption, PixelRect& row, double value) {
    row.top += 15;
    row.bottom += 15;
    dc.StatusPane(row, std::string(ToolParamCaption(caption)) + Format("=%6.2f", value), platform::PaneLook::sunken);
}

// Draws the value list to the right of the panel and returns the title text. It works in three
// steps: gather the rows, measure them, then draw the background before the panes.
std::string DrawToolParams(platform::Canvas& dc, const PixelRect& panel, const ToolPictureInput& in) {
    if (g_noDisplay) return {};
    const int left = panel.right + 5;
    // The rows are gathered first: the columns are as wide as the font needs for their texts (at
    // least the list's own 70 + 10 and 80 pixels), so that no digit is cut at a column's edge.
    struct Row {
        int top;
        std::string text;
    };
    std::vector<Row> firstColumn, secondColumn;
    // One step above the first row, since box() advances before it stores: the first row lands at
    // 5, the next at 20.
    PixelRect row{left, -10, left + 80, 5};
    const ToolRecord& t = in.tool;
    auto box = [&](int caption, double v) {
        row.top += 15;
        row.bottom += 15;
        firstColumn.push_back({row.top, std::string(ToolParamCaption(caption)) + Format("=%6.2f", v)});
    };
    if (t.used) {
        if (t.kind != TOOL_TAPERBALL) box(0, t.diameter);
        switch (t.kind) {
            case TOOL_BALL:
            case TOOL_FLAT:
            case TOOL_KEGAKI: box(6, t.cuttingLength); break;
            case TOOL_BULL:
                box(1, t.radius);
                box(6, t.cuttingLength);
                break;
            case TOOL_TAPERBALL:
                box(8, t.radius);
                box(5, t.sideAngle);
                if (t.topDiameter != 0.0f) box(18, t.topDiameter);
                box(6, t.cuttingLength);
                break;
            case TOOL_VERTICAL:
                box(9, t.tipWidth);
                box(6, t.cuttingLength);
                break;
            case TOOL_OVAL:
                box(13, t.valueF);
                box(14, t.valueE);
                // The corner radius is listed only for the compound oval, by the same test that
                // ToolKindName uses: with a diameter of 10, valueE must exceed 5.
                if (t.valueE > t.diameter / 2) box(1, t.radius);
                box(6, t.cuttingLength);
                break;
            case TOOL_PLUGIN_SEVEN:
                // The upper diameter is left out when it is zero or would only repeat the diameter
                // row.
                if (t.topDiameter != 0.0f && t.topDiameter != t.diameter) box(18, t.topDiameter);
                box(kCaptionNeck, t.extra);
                box(kCaptionCorner, t.radius);
                box(kCaptionCorner2, t.radius2);
                box(kCaptionWidth, t.extra2);
                break;
            case TOOL_RADIUS:
                box(1, t.radius);
                box(17, t.valueF);
                break;
            default:
                if (t.radius != 0.0f) box(1, t.radius);
                if (t.radius < 0.0f && t.valueF > 0.0f) box(3, t.valueF);
                if (t.baseAngle > 0.0f) box(4, t.baseAngle);
                if (t.sideAngle > 0.0f) {
                    box(5, t.sideAngle);
                    if (t.topDiameter != 0.0f) box(18, t.topDiameter);
                }
                box(6, t.cuttingLength);
                break;
        }
        // The length rows, while they fit in the first column.
        const ToolLengthRecord& len = in.length;
        // row.top is the last row already placed, so a limit of 95 lets one more row start at 110
        // at the latest.
        if (len.form == LENGTH_ONE) {
            if (row.top <= 95) box(7, len.length);
        } else if (len.form == LENGTH_TWO || len.form == LENGTH_THREE) {
            if (row.top <= 80) box(10, len.neckStart);
            if (row.top <= 65) box(11, len.neckRise);
            bool third = false;
            if (len.form == LENGTH_THREE) {
                if (row.top <= 35) {
                    box(15, len.taperAngle);
                    third = true;
                }
                if (row.top <= 20) {
                    box(16, len.neckAngle);
                    third = true;
                }
            }
            // The shank diameter is given up first when space runs short. A ball mill of form
            // LENGTH_TWO has its last row at 50 here and gets both the shank and the length. A
            // bull mill has one row more, stands at 65, and gets the length alone.
            if (row.top <= 50 || third) {
                box(12, len.shankDiameter);
                box(7, len.length);
            } else if (row.top <= 95) {
                box(7, len.length);
            }
        }
        // The holder's first four stages in a second column.
        if (in.holder.present) {
            int top = -10;
            const int m = std::clamp(in.holder.count, 0, 4);
            for (int k = 0; k < m; ++k) {
                const float d = in.holder.diameters[static_cast<std::size_t>(k)];
                // A stage without a positive diameter takes no rows, but the labels keep the stage
                // number, so D1 may be followed directly by D3. Four full stages reach down to the
                // row at 110.
                if (!(d > 0.0f)) continue;
                char text[32];
                top += 15;
                std::snprintf(text, sizeof text, "D%d=%6.2f", k + 1, static_cast<double>(d));
                secondColumn.push_back({top, text});
                top += 15;
                std::snprintf(text, sizeof text, "H%d=%6.2f", k + 1, static_cast<double>(in.holder.lengths[static_cast<std::size_t>(k)]));
                secondColumn.push_back({top, text});
            }
        }
    }
    // A pane's text starts 3 pixels in and keeps clear of the next pane's border.
    auto needed = [&](const std::vector<Row>& rows) {
        int widest = 0;
        for (const Row& r : rows) widest = std::max(widest, TextWidth(dc, r.text) + 4);
        return widest;
    };
    // The second column covers the first one's last 10 pixels, as the list always had it.
    const int firstShown = std::max(70, needed(firstColumn));
    const int secondWidth = std::max(80, needed(secondColumn));
    // Wipes the area behind both columns. At the least widths this is 70 + 80 + 2 = 152; wider
    // texts make it grow along with the columns.
    dc.StatusPane(PixelRect{left, 5, left + std::max(152, firstShown + secondWidth + 2), panel.bottom}, "",
                  platform::PaneLook::borderless);
    for (const Row& r : firstColumn)
        dc.StatusPane(PixelRect{left, r.top, left + firstShown + 10, r.top + 15}, r.text,
                      platform::PaneLook::sunken);
    // Must come after the first column, whose panes extend 10 pixels under these.
    for (const Row& r : secondColumn)
        dc.StatusPane(PixelRect{left + firstShown, r.top, left + firstShown + secondWidth, r.top + 15},
                      r.text, platform::PaneLook::sunken);
    std::string title = ToolKindName(t);
    title += in.holder.present ? Tr("(Arbor Exists)", "(保持具定義有り)") : Tr("(None Arbor)", "(保持具定義無し)");
    if (!TemporaryTool()) title += " in " + g_defFiles.ttlPath;
    title += Format(Tr(" Move Pitch=%2.2f", " 移動ピッチ=%2.2f"), g_movePitch);
    if (g_ncComEnabled) title += " *";
    return title;
}

namespace {

// Gathers the records of tool n; a number outside the table gives a default input with only the
// number set. Shift and pen come from the selected tool, not from n, so SelectCurrentTool(n, ...)
// has to run first. The length and arbor tables are indexed on the strength of the record table's
// size.
ToolPictureInput ToolInput(int n) {
    ToolPictureInput in;
    in.number = n;
    if (n < 0 || n >= static_cast<int>(g_toolRecords.size())) return in;
    in.tool = g_toolRecords[static_cast<std::size_t>(n)];
    in.length = g_toolLengths[static_cast<std::size_t>(n)];
    in.holder = g_toolArbors[static_cast<std::size_t>(n)];
    in.shift = g_currentTool.shift;
    in.pen = g_currentTool.pen;
    return in;
}

}  // namespace

// Modes 1 and 3 paint the large panel and the value list as well as the cells; other modes paint
// only the cells and return an empty title.
std::string PaintToolMagazine(platform::Canvas& dc, int mode) {
    if (g_noDisplay) return {};
    const ToolDisplayLayout& l = g_toolDialogLayout;
    // Kept in a local because the cells below select other tools, and the number is needed for the
    // "Used" test and for the final selection.
    const int current = g_currentToolNo;
    std::string title;
    if (mode == 1 || mode == 3) {
        dc.FillRect(l.panel, kBlack);
        SelectCurrentTool(current, 0, g_pitch);
        const ToolPictureInput in = ToolInput(current);
        DrawToolShape(dc, l.panel, in);
        title = DrawToolParams(dc, l.panel, in);
    }
    if (TemporaryTool()) {
        for (const PixelRect& c : l.cells) dc.FillRect(c, kGrey);
        SelectCurrentTool(0, 0, g_pitch);
        CellLabel(dc, l.cells[5], "TMP", kRed);
    } else {
        for (int i = 0; i < 11; ++i) {
            const PixelRect& cell = l.cells[static_cast<std::size_t>(i)];
            dc.FillRect(cell, kBlack);
            const int n = MagazineCellTool(g_shownTool, i, g_lastMagazine);
            if (n <= 0 || n >= static_cast<int>(g_toolRecords.size()) || !g_toolRecords[static_cast<std::size_t>(n)].used) {
                // An empty place stays black but still shows its number, which is 00 when the
                // magazine has no tools.
                NumberInCorner(dc, cell, n);
                continue;
            }
            SelectCurrentTool(n, 0, g_pitch);
            // The tool in use is not pictured in its place, and this test comes before the one for
            // cell 5, so that cell reads "Used" and not "Ready" when both apply.
            if (n == current) {
                dc.FillRect(cell, kGrey);
                NumberInCorner(dc, cell, n);
                CellLabel(dc, cell, Tr("Used", "使用中"), kRed);
            } else {
                DrawToolShape(dc, cell, ToolInput(n));
                if (i == 5) CellLabel(dc, cell, Tr("Ready", "待機中"), kRed, 10);
            }
        }
    }
    // Everything derived from the current tool comes back as it was.
    SelectCurrentTool(current, 1, 0.0);
    SelectCurrentTool(current, 0, g_pitch);
    // The turn of the chain past the ready cell: two pairs of black arcs 4 pixels apart.
    dc.SelectPen(platform::Pen{platform::PenStyle::solid, 1, kBlack});
    const PixelRect& ready = l.cells[5];
    const int cy = (l.cells[4].top + l.cells[6].bottom) / 2;
    for (int arcIndex = 0; arcIndex < 4; ++arcIndex) {
        // The radii are the full one, then 1, 4 and 5 pixels less, giving two lines of double
        // thickness. The full radius is half the height of the chain less 2.
        const int r = (l.cells[6].bottom - l.cells[4].top) / 2 - 2 - 4 * (arcIndex / 2) - arcIndex % 2;
        std::array<Point, 10> arc{};
        for (int k = 0; k < 10; ++k) {
            // Ten points in steps of 20 degrees, from the top round the left to the bottom.
            // Dividing the cosine part by 4 flattens the half circle into a narrow bulge beside
            // cell 5.
            const double a = M_PI / 2 + M_PI * k / 9.0;
            arc[static_cast<std::size_t>(k)] = {ready.left - 2 + static_cast<int>(std::lround(std::cos(a) * r / 4.0)),
                                                cy - static_cast<int>(std::lround(std::sin(a) * r))};
        }
        dc.Polyline(arc);
    }
    return title;
}

// Leaves default rectangles behind, so the layout has to be computed and stored again before the
// next paint.
void ResetToolMagazine() {
    g_toolDialogLayout = ToolDisplayLayout{};
}

}  // namespace kx::display
