/*
 * Turns the current tool, its holder and the machine's attachment into screen lines in stages: a
 * profile is built and revolved, the points are projected for one position, and the projected
 * points are drawn. The stages pass data on through g_toolOutline and g_attachmentImage, so the
 * buffers must be allocated before building, and a new outline must be projected before it is
 * drawn. Drawing ends by storing the picture's box in g_blitRect, which the next move reads to
 * restore the background.
 */
#include "display/tool_outline.h"

#include <algorithm>
#include <cmath>

#include "definitions/current_tool.h"
#include "definitions/machine_file.h"
#include "display/colours.h"
#include "display/redraw.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_values.h"
#include "model/work_grid.h"

namespace kx::display {

ToolOutline g_toolOutline;
AttachmentImage g_attachmentImage;

namespace {

constexpr double kDegToRad = 0.0174532925199433;

// The profile under construction: points beyond the buffers are dropped, so a tool whose file
// values would need more points than any real tool still draws what fits.
struct ProfileBuilder {
    ToolProfile& o;
    int& n = o.count;
    void Add(double radius, double height) {
        if (n >= kOutlineProfileMax) return;
        o.radius[static_cast<std::size_t>(n)] = radius;
        o.height[static_cast<std::size_t>(n)] = height;
        ++n;
    }
    double LastRadius() const { return o.radius[static_cast<std::size_t>(n - 1)]; }
    double LastHeight() const { return o.height[static_cast<std::size_t>(n - 1)]; }
};

// trunc(span / pitch) held between lo and hi; a pitch of 0 takes the upper count.
int SampleCount(double span, double pitch, int lo, int hi) {
    // With bounds 4 and 6, a span of 10 at pitch 2 gives 5, and a span of 3 at pitch 1 is raised
    // to 4. Clamping before the cast keeps a huge quotient from overflowing int.
    const double q = pitch > 0.0 ? span / pitch : static_cast<double>(hi);
    const double t = std::clamp(q, static_cast<double>(lo), static_cast<double>(hi));
    return static_cast<int>(t);
}

bool AttachmentInUse() {
    return g_machine.attachmentCount > 0 && g_currentTool.attachment.used != 0;
}

int AttachmentStages() {
    return std::clamp(g_currentTool.attachment.stageCount, 0, kAttachmentStages);
}

bool PlanView() {
    return g_viewAngles[1] == 0.0;
}

platform::Point ScreenPoint(int index) {
    // The Y plane starts at pointCount, not at the middle of the buffer, so the count must still
    // be the one the projection used.
    const ToolOutline& o = g_toolOutline;
    return {o.screenPoints[static_cast<std::size_t>(index)],
            o.screenPoints[static_cast<std::size_t>(o.pointCount + index)]};
}

void Line(platform::Canvas& dc, platform::Point a, platform::Point b) {
    const platform::Point pts[2] = {a, b};
    dc.Polyline(pts);
}

// A full circle of the pen's colour, one pixel wide (the plan view's rings).
void Circle(platform::Canvas& dc, platform::Point c, int radius) {
    if (radius <= 0) {
        Line(dc, c, {c.x + 1, c.y});
        return;
    }
    // Midpoint circle: one octant is stepped and mirrored eight ways, with err deciding when x
    // moves inwards. Radius 3 visits (3,0), (3,1) and (2,2), then stops because y has passed x.
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        const platform::Point octants[8] = {{c.x + x, c.y + y}, {c.x + y, c.y + x}, {c.x - y, c.y + x},
                                            {c.x - x, c.y + y}, {c.x - x, c.y - y}, {c.x - y, c.y - x},
                                            {c.x + y, c.y - x}, {c.x + x, c.y - y}};
        for (const platform::Point& p : octants) Line(dc, p, {p.x + 1, p.y});
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void Ring(platform::Canvas& dc, int k) {
    const ToolOutline& o = g_toolOutline;
    if (PlanView()) {
        // Profile point 0 has radius 0, so screen point 0 lies on the axis and serves as the
        // centre of every ring.
        Circle(dc, ScreenPoint(0), ScreenInt(o.profileRadius[static_cast<std::size_t>(k)] * g_viewScale));
        return;
    }
    std::array<platform::Point, kOutlineSteps + 1> pts{};
    for (int j = 0; j < kOutlineSteps; ++j) pts[static_cast<std::size_t>(j)] = ScreenPoint(k * kOutlineSteps + j);
    pts[kOutlineSteps] = pts[0];
    dc.Polyline(pts);
}

}  // namespace

void AllocToolOutline() {
    ToolOutline& o = g_toolOutline;
    if (!o.profileRadius.empty()) return;
    o.profileRadius.assign(kOutlineProfileMax, 0.0);
    o.profileHeight.assign(kOutlineProfileMax, 0.0);
    o.ringX.assign(kOutlineProfileMax * kOutlineSteps, 0.0);
    o.ringY.assign(kOutlineProfileMax * kOutlineSteps, 0.0);
    o.screenPoints.assign(2 * kOutlineProfileMax * kOutlineSteps, 0);
}

void FreeToolOutline() {
    g_toolOutline = ToolOutline{};
}

// Works from the tip upwards and notes the point count as each section ends, which gives
// cuttingPartEnd and toolPartEnd. It reads g_currentTool and g_toolEnvelope, so both must already
// belong to the tool being drawn.
void BuildToolProfile(const ArborRecord& holder, ToolProfile& o) {
    o = ToolProfile{};
    const ToolRecord& t = g_currentTool.record;
    const ToolLengthRecord& len = g_currentTool.lengthRecord;
    const ToolEnvelope& env = g_toolEnvelope;
    const int kind = t.kind;
    const double R = t.diameter / 2.0, r = t.radius, e = t.valueE, f = t.valueF;
    const double rc = env.cornerRadius, xc = env.cornerCentreRadius, zc = env.cornerCentreHeight;
    const double a1 = env.bottomRadius, a2 = env.cornerOuterRadius, a3 = env.cuttingRadius;
    const double L = len.length;
    const int form = len.form;

    ProfileBuilder p{o};
    p.Add(0.0, 0.0);
    if (kind == TOOL_RADIUS) {
        // A radius mill: a flat face at f, then the quarter of its rounded edge.
        o.height[0] = f;
        p.Add(e, f);
        if (f > r) p.Add(e, r);
        // x runs from R - 2r to R while q falls from 1 to -1, so the arc dips to height 0 at i =
        // 5. With R 10 and r 2 that is x = 8, and i = 10 reaches x = 10 at zc.
        const double step = static_cast<double>(0.2f);
        for (int i = 0; i <= 10; ++i) {
            const double x = R - 2.0 * r + step * r * i;
            // Points not beyond the edge of the flat face are skipped so that the profile does not
            // turn back inwards.
            if (x <= e) continue;
            if (i == 0 || i == 10) {
                p.Add(x, zc);
            } else {
                const double q = r != 0.0 ? (r - step * r * i) / r : 0.0;
                p.Add(x, zc * (1.0 - std::sqrt(std::max(0.0, 1.0 - q * q))));
            }
        }
        o.cuttingPartEnd = p.n;
    } else {
        // Makes ring 1 the inner edge of the tip; DrawToolOutline starts its generators at ring 1
        // for this kind.
        if (kind == TOOL_VERTICAL) p.Add(a1 - t.tipWidth, 0.0);
        if (kind != TOOL_OVAL && a1 > 0.0) {
            const double r0 = env.coneStartRadius, s1 = env.bottomSlope;
            // With a1 5 and slope 0.5, a flat centre of r0 = 2 puts the cone's edge at height 1.5;
            // without one it lies at 2.5.
            if (r0 > 0.0) {
                p.Add(r0, 0.0);
                p.Add(a1, (a1 - r0) * s1);
            } else {
                p.Add(a1, a1 * s1);
            }
        }
        if (kind == TOOL_OVAL) {
            const double ea = env.ovalA, fa = env.ovalB;
            const int m = SampleCount(a1, g_pitch, 4, 6);
            for (int k = 1; k <= m; ++k) {
                const double x = k == m ? a1 : k * a1 / m;
                // A quarter ellipse rising from the axis: with ea 10 and fa 4, x = 6 gives 4 * (1
                // - 0.8) = 0.8. From x = ea on, or with ea not above 0, the height is fa, which
                // also avoids dividing by zero.
                const double z = (x >= ea || ea <= 0.0) ? fa : fa * (1.0 - std::sqrt(std::max(0.0, 1.0 - x * x / (ea * ea))));
                p.Add(x, z);
            }
            if (e > R) {
                const int m2 = SampleCount(R - a1, g_pitch, 2, 4);
                for (int k = 1; k <= m2; ++k) {
                    if (k == m2) {
                        p.Add(a2, zc);
                    } else {
                        const double x = a1 + k * (R - a1) / m2;
                        p.Add(x, zc - std::sqrt(std::max(0.0, r * r - (x - xc) * (x - xc))));
                    }
                }
            }
        } else if (a2 > a1) {
            const int m = SampleCount(a2 - a1, g_pitch, 5, 10);
            // For r of 0 or more the point at a1 is already in the profile, so sampling starts at
            // k = 1.
            for (int k = r >= 0.0 ? 1 : 0; k <= m; ++k) {
                const double x = k == m ? a2 : a1 + k * (a2 - a1) / m;
                double z;
                if (xc == 0.0) {
                    z = x >= rc ? zc : zc - std::sqrt(rc * rc - x * x);
                } else if (r > 0.0) {
                    // The arc is centred at (xc, zc): rc 5, xc 10 and zc 5 give height 1 at x =
                    // 13.
                    const double d = x - xc;
                    z = d >= rc ? zc : zc - std::sqrt(std::max(0.0, rc * rc - d * d));
                } else {
                    // Here the centre is (xc + rc, zc - rc), so the curve bends the other way: the
                    // same numbers give height 4 at x = 12.
                    const double d = xc + rc - x;
                    z = d >= rc ? zc - rc : zc - rc + std::sqrt(std::max(0.0, rc * rc - d * d));
                }
                p.Add(x, z);
            }
        }
        if (a3 > a2) p.Add(a3, env.flankSlope * a3 + env.flankOffset);
        // The straight part is added only if it leads upwards; a flank that already reaches the
        // cutting length ends the cutting part itself.
        if (p.LastHeight() < t.cuttingLength) p.Add(a3, t.cuttingLength);
        o.cuttingPartEnd = p.n;
    }

    // Neck and shank.
    if (env.neckRadius > a3 || form >= LENGTH_TWO) {
        const double l2 = len.neckStart, l3 = len.neckRise, half6 = len.shankDiameter / 2.0;
        p.Add(a3, l2);
        if (form == LENGTH_THREE) {
            // The shank's height follows from the slope: l2 30, l3 5, taper radius 6, half6 10 and
            // slope 0.5 give the points (6, 35) and (10, 37).
            p.Add(env.taperRadius, l2 + l3);
            p.Add(half6, (half6 - env.taperRadius) * env.neckSlope + l2 + l3);
        } else if (form == LENGTH_TWO) {
            p.Add(half6, l2 + l3);
        }
    }

    // The top of the tool; a tool without a length is drawn three diameters high.
    const double top = p.LastRadius();
    if (holder.present) {
        p.Add(top, L);
    } else if (form > LENGTH_NONE) {
        if (p.LastHeight() < L) p.Add(top, L);
    } else {
        p.Add(top, 6.0 * top);
    }
    o.toolPartEnd = p.n;

    // Holder stages, stacked from the holder face.
    if (holder.present) {
        const int m = std::clamp(holder.count, 0, kArborStages);
        std::array<double, kArborStages + 1> H{};
        H[0] = L;
        // H holds the stage boundaries: a tool length of 80 with stages of 20 and 30 gives 80, 100
        // and 130.
        for (int k = 0; k < m; ++k) H[static_cast<std::size_t>(k + 1)] = H[static_cast<std::size_t>(k)] + holder.lengths[static_cast<std::size_t>(k)];
        auto radius = [&](int k) { return holder.diameters[static_cast<std::size_t>(k)] / 2.0; };
        if (holder.form == ARBOR_FORM_ARBOR3) {
            p.Add(radius(0), L);
            for (int k = 0; k < m; ++k) {
                const double top = H[static_cast<std::size_t>(k + 1)];
                const bool last = k == m - 1;
                // Flag 0 keeps the radius up to the stage top before stepping to the next one,
                // which draws a cylinder. Any other flag omits that point, so the line slants to
                // the next radius as a cone. The last stage has no next radius and always gets its
                // top.
                if (holder.stageFlags[static_cast<std::size_t>(k)] == 0 || last) p.Add(radius(k), top);
                if (!last) p.Add(radius(k + 1), top);
            }
        } else {
            for (int k = 0; k < m; ++k) {
                // A stage without a diameter adds no points, but its length is already in H and
                // still lifts the stages above it.
                if (holder.diameters[static_cast<std::size_t>(k)] <= 0.0f) continue;
                // With both ends added a stage is a cylinder; with the top alone, it is joined to
                // the point before by a slanted line.
                if (holder.form == ARBOR_FORM_ARBOR) p.Add(radius(k), H[static_cast<std::size_t>(k)]);
                p.Add(radius(k), H[static_cast<std::size_t>(k + 1)]);
            }
        }
    }

}

// Sets a new pointCount, which places the Y plane of the screen points, but leaves those points as
// they were; ProjectToolOutline has to run before the next drawing.
void BuildToolOutline(ArborRecord holder) {
    if (g_noDisplay) return;
    ToolOutline& o = g_toolOutline;
    if (o.profileRadius.empty()) return;
    ToolProfile profile;
    BuildToolProfile(holder, profile);
    std::copy(profile.radius.begin(), profile.radius.end(), o.profileRadius.begin());
    std::copy(profile.height.begin(), profile.height.end(), o.profileHeight.begin());
    o.cuttingPartEnd = profile.cuttingPartEnd;
    o.toolPartEnd = profile.toolPartEnd;
    o.profileCount = profile.count;
    o.angularSteps = kOutlineSteps;
    o.pointCount = kOutlineSteps * profile.count;
    for (int k = 0; k < profile.count; ++k) {
        for (int j = 0; j < kOutlineSteps; ++j) {
            // The 10.0 and kOutlineSteps must together make a full circle. Point k = 2, j = 9 has
            // index 81 and angle 90 degrees, so ringX is near 0 and ringY is the full radius.
            const double a = j * 10.0 * kDegToRad;
            const std::size_t i = static_cast<std::size_t>(k * kOutlineSteps + j);
            o.ringX[i] = std::cos(a) * o.profileRadius[static_cast<std::size_t>(k)];
            o.ringY[i] = std::sin(a) * o.profileRadius[static_cast<std::size_t>(k)];
        }
    }
}

void ProjectToolOutline(const double position[3]) {
    if (g_noDisplay) return;
    ToolOutline& o = g_toolOutline;
    if (o.screenPoints.empty()) return;
    // X and Y are taken relative to the grid origin, while Z is lowered by the tool's shift
    // instead.
    const double bx = g_workOffset[0] - g_gridOrigin[0] + position[0];
    const double by = g_workOffset[1] - g_gridOrigin[1] + position[1];
    const double bz = g_workOffset[2] - g_currentTool.shift + position[2];
    const ViewProjection view = CurrentProjection();
    for (int k = 0; k < o.profileCount; ++k) {
        const double z = bz + o.profileHeight[static_cast<std::size_t>(k)];
        for (int j = 0; j < kOutlineSteps; ++j) {
            const int i = k * kOutlineSteps + j;
            ProjectWithView(view, bx + o.ringX[static_cast<std::size_t>(i)], by + o.ringY[static_cast<std::size_t>(i)], z,
                            o.screenPoints[static_cast<std::size_t>(i)],
                            o.screenPoints[static_cast<std::size_t>(o.pointCount + i)]);
        }
    }
    // Cleared first so that the return below leaves no stages of an earlier projection to be
    // drawn.
    g_attachmentImage.stages = 0;
    if (!AttachmentInUse() || o.profileCount == 0) return;
    const AttachmentRecord& att = g_currentTool.attachment;
    double zb = bz + o.profileHeight[static_cast<std::size_t>(o.profileCount - 1)];
    const int stages = AttachmentStages();
    for (int s = 0; s < stages; ++s) {
        const double w = g_toolEnvelope.attachDrawHalfWidth[static_cast<std::size_t>(s)];
        const double zt = zb + att.heights[static_cast<std::size_t>(s)];
        static constexpr int kSx[4] = {-1, 1, 1, -1}, kSy[4] = {-1, -1, 1, 1};
        // The top corners follow the same order as the bottom ones, so c + 4 lies above c, which
        // the drawing of the upright edges relies on. Corner 6 is (+w, +w) at zt.
        for (int c = 0; c < 8; ++c) {
            platform::Point& pt = g_attachmentImage.corners[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)];
            ProjectPointInt(bx + kSx[c % 4] * w, by + kSy[c % 4] * w, c < 4 ? zb : zt, pt.x, pt.y);
        }
        zb = zt;
    }
    g_attachmentImage.stages = stages;
}

void ToolImageBounds() {
    const ToolOutline& o = g_toolOutline;
    // The reversed start values let the first point set all four limits. With no points the box
    // stays reversed, and MoveToolImage then copies nothing.
    int minX = 9999, minY = 9999, maxX = -9999, maxY = -9999;
    auto grow = [&](int x, int y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    const bool attachment = AttachmentInUse();
    if (o.pointCount > 0 && PlanView()) {
        const platform::Point t = ScreenPoint(0);
        int d = ScreenInt(o.profileRadius[static_cast<std::size_t>(o.profileCount - 1)] * g_viewScale);
        if (attachment) d = std::max(d, ScreenInt(g_toolEnvelope.attachOuterHalfWidth * g_viewScale + 1.0));
        grow(t.x - d, t.y - d);
        grow(t.x + d, t.y + d);
    } else if (o.pointCount > 0) {
        for (int i = 0; i < o.pointCount; ++i) {
            const platform::Point p = ScreenPoint(i);
            grow(p.x, p.y);
        }
        if (attachment)
            for (int s = 0; s < g_attachmentImage.stages; ++s)
                for (const platform::Point& c : g_attachmentImage.corners[static_cast<std::size_t>(s)]) grow(c.x, c.y);
    }
    g_blitRect = BlitRect{maxX, maxY, minX, minY};
}

void DrawToolOutline(platform::Canvas& dc) {
    if (g_noDisplay) return;
    const ToolOutline& o = g_toolOutline;
    if (g_currentTool.record.used == 0 || o.pointCount == 0) return;
    const int n = o.profileCount;
    const int kind = g_currentTool.record.kind;
    dc.SetClip(g_viewRect);
    // Generators: the lines of equal angle from ring to ring.
    const int first = kind == TOOL_VERTICAL ? 1 : 0;
    const int radiusSideRings =
        kind == TOOL_RADIUS ? (g_currentTool.record.valueF > g_currentTool.record.radius ? 2 : 1) : 0;
    // Segment k joins rings k and k + 1, so a section's lines start at the last ring of the one
    // before. For a tool other than a radius mill, cuttingPartEnd 4, toolPartEnd 6 and 9 rings
    // make segments up to 2 cutting part, 3 and 4 shank, and 5 to 7 holder.
    for (int k = first; k <= n - 2; ++k) {
        if (k >= o.toolPartEnd - 1)
            dc.SelectPen(g_toolPens[1]);
        else if (k >= o.cuttingPartEnd - 1)
            dc.SelectPen(g_toolPens[0]);
        else if (k < radiusSideRings)
            dc.SelectPen(g_toolPens[0]);
        else
            dc.SelectPen(g_toolTopPen);
        for (int j = 0; j < kOutlineSteps; ++j)
            Line(dc, ScreenPoint(k * kOutlineSteps + j), ScreenPoint((k + 1) * kOutlineSteps + j));
    }
    // Rings: the top of the cutting part, and every ring of the holder.
    dc.SelectPen(g_toolPens[0]);
    if (o.cuttingPartEnd >= 1) Ring(dc, o.cuttingPartEnd - 1);
    if (g_currentTool.arborRecord.present) {
        dc.SelectPen(g_toolPens[1]);
        for (int k = std::max(0, o.toolPartEnd - 1); k <= n - 1; ++k) Ring(dc, k);
    }
    // The attachment's square stages.
    if (g_currentTool.lengthRecord.form > LENGTH_NONE && AttachmentInUse()) {
        dc.SelectPen(g_toolPens[2]);
        for (int s = 0; s < g_attachmentImage.stages; ++s) {
            const auto& c = g_attachmentImage.corners[static_cast<std::size_t>(s)];
            const platform::Point bottom[5] = {c[0], c[1], c[2], c[3], c[0]};
            const platform::Point top[5] = {c[4], c[5], c[6], c[7], c[4]};
            dc.Polyline(bottom);
            for (int j = 0; j < 4; ++j) Line(dc, c[static_cast<std::size_t>(j)], c[static_cast<std::size_t>(j + 4)]);
            dc.Polyline(top);
        }
    }
    dc.ClearClip();
    dc.SelectPen(g_nullPen);
    // The box must describe the picture just drawn, because MoveToolImage erases by it next time.
    ToolImageBounds();
}

void MoveToolImage(platform::Canvas& window, const platform::Surface& backBuffer, const double position[3]) {
    if (g_noDisplay || g_currentTool.record.used == 0) return;
    const BlitRect old = g_blitRect;
    ProjectToolOutline(position);
    const int left = std::max(old.minX, g_viewRect.left);
    const int top = std::max(old.minY, g_viewRect.top);
    const int right = std::min(old.maxX, g_viewRect.right);
    const int bottom = std::min(old.maxY + 2, g_viewRect.bottom);
    if (left < right && top < bottom) {
        window.ClearClip();
        // The background is restored before the new drawing, since the old and new pictures may
        // overlap. The limits are inclusive: columns 100 to 120 are 21 pixels.
        window.BlitFrom(backBuffer, left, top, left, top, right - left + 1, bottom - top + 1);
    }
    DrawToolOutline(window);
}

void DrawToolImageAtControlPoint() {
    DrawToolOutlineAt(g_controlPoint);
}

// Leaves an earlier tool picture on the window as it is; MoveToolImageOnWindow is the call that
// erases one.
void DrawToolOutlineAt(const double position[3]) {
    if (g_noDisplay) return;
    ProjectToolOutline(position);
    DrawToolOutline(g_windowDc);
}

void MoveToolImageOnWindow(const double position[3]) {
    MoveToolImage(g_windowDc, g_backBuffer, position);
}

// Drops the buffers as well, so AllocToolOutline must run again before BuildToolOutline does
// anything.
void ResetToolOutline() {
    g_toolOutline = ToolOutline{};
    g_attachmentImage = AttachmentImage{};
}

}  // namespace kx::display
