#include "definitions/current_tool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "definitions/tool_settings.h"
#include "model/geometry.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_settings.h"
#include "model/work_grid.h"

namespace kx {

CurrentTool g_currentTool;
ToolEnvelope g_toolEnvelope;
float g_feedMin = 50.0f;
float g_feedMax = 10000.0f;
int g_arborCheckAttachment = 0;
double g_toolClearance = 0.0;
double g_growthCutting = 0.0;
double g_growthTaper = 0.0;
double g_growthNeck = 0.0;
int g_pluginToolActive = 0;
int g_pluginToolFromFile = 0;
CurrentToolHooks g_currentToolHooks;

namespace {

constexpr double kDegree = 0.0174532925199433;
constexpr double kQuarterPi = 0.78539816339744830962;

// 1 / tan of an angle in degrees; exactly 1 at 45 degrees, the largest double at 0.
double CotDegrees(double degrees) {
    if (degrees == 45.0) return 1.0;
    const double t = std::tan(degrees * kDegree);
    if (t == 0.0) return DBL_MAX;
    return 1.0 / t;
}

double Sq(double v) {
    return v * v;
}

}  // namespace

void ResetCurrentTool() {
    g_currentTool = CurrentTool{};
    g_toolEnvelope = ToolEnvelope{};
    g_feedMin = 50.0f;
    g_feedMax = 10000.0f;
    g_arborCheckAttachment = 0;
    g_toolClearance = 0.0;
    g_growthCutting = g_growthTaper = g_growthNeck = 0.0;
    g_pluginToolActive = 0;
    g_pluginToolFromFile = 0;
    g_currentToolHooks = CurrentToolHooks{};
}

float EnlargeProfileDiameter(float d) {
    if (g_arborClearanceMode == CLEARANCE_VALUE) return static_cast<float>(d + 2.0 * g_arborClearanceValue);
    if (g_arborClearanceMode == CLEARANCE_YES) {
        const double p = g_workGrid.pitch;
        return static_cast<float>(2.0 * std::sqrt(Sq(d / 2.0 + p) + Sq(p / 2.0)));
    }
    return d;
}

double OvalProfileRoot(double A, double B, double r, double D) {
    const double half = D / 2.0;
    const double m = half - r;
    Complex roots[4] = {};
    int n = 0;
    if (A == B) {
        SolveQuadratic(Sq(B / A) * Sq(r / A) - 1.0, 2.0 * m, -m * m, roots);
        n = 2;
    } else {
        const double k = 1.0 / (A * A - B * B);
        const double a4k = A * A * A * A * k;
        SolveQuartic(1.0, -2.0 * m, m * m + B * B * r * r * k - a4k, 2.0 * a4k * m, -a4k * m * m, roots);
        n = 4;
    }
    for (int i = 0; i < n; ++i) {
        if (roots[i].re > m && roots[i].re < half) return roots[i].re;
    }
    return 0.0;
}

void UpdateToolFootprint() {
    ToolEnvelope& env = g_toolEnvelope;
    const double p = g_workGrid.pitch;
    const double cr = env.cuttingRadius;
    if (g_fastRun) {
        g_toolClearance = 0.0;
    } else if (g_optimiseRun || g_toolClearanceMode == CLEARANCE_YES) {
        g_toolClearance = std::sqrt(Sq(cr + p) + p * p / 4.0) - cr;
    } else if (g_toolClearanceMode == CLEARANCE_VALUE) {
        g_toolClearance = g_toolClearanceValue;
    } else {
        g_toolClearance = 0.0;
    }
    env.footprintRadius = cr + g_toolClearance;

    const int form = g_currentTool.lengthRecord.form;
    if (form == LENGTH_NONE) {
        // No neck to check: the grown radii are the plain ones, never another tool's.
        env.grownCuttingRadius = cr;
        env.grownTaperRadius = env.taperRadius;
        env.grownNeckRadius = env.neckRadius;
        g_growthCutting = g_growthTaper = g_growthNeck = 0.0;
    } else {
        const bool plain = g_lengthType == 3 || g_lengthType == 4;
        auto grow = [&](double x) { return plain ? x : std::sqrt(Sq(x + p) + g_workGrid.cellArea / 4.0); };
        env.grownCuttingRadius = grow(cr);
        g_growthCutting = env.grownCuttingRadius - cr;
        if (form == LENGTH_ONE) {
            env.grownTaperRadius = env.grownNeckRadius = env.grownCuttingRadius;
            g_growthTaper = g_growthNeck = g_growthCutting;
        } else if (form == LENGTH_TWO) {
            env.grownTaperRadius = env.grownCuttingRadius;
            g_growthTaper = g_growthCutting;
            env.grownNeckRadius = grow(env.neckRadius);
            g_growthNeck = env.grownNeckRadius - env.neckRadius;
        } else {
            env.grownTaperRadius = grow(env.taperRadius);
            g_growthTaper = env.grownTaperRadius - env.taperRadius;
            env.grownNeckRadius = grow(env.neckRadius);
            g_growthNeck = env.grownNeckRadius - env.neckRadius;
        }
        if (g_currentTool.arborRecord.present) {
            env.holderStageRadius[0] = env.grownNeckRadius;
            env.holderStageRadiusSq[0] = Sq(env.grownNeckRadius);
        }
    }
    env.grownCuttingRadiusSq = Sq(env.grownCuttingRadius);
    env.grownTaperRadiusSq = Sq(env.grownTaperRadius);
    env.grownNeckRadiusSq = Sq(env.grownNeckRadius);
}

namespace {

// The tool's length, holder, feed and shift records become the current tool's. Counts come from
// files and plug-ins: they are kept inside the arrays they count.
void TakeToolRecords(CurrentTool& ct, int n) {
    ct.lengthRecord = g_toolLengths[n];
    ct.arborRecord = g_toolArbors[n];
    ct.feedTable = g_toolFeedTables[n];
    ct.shift = g_toolShifts[n];
    ct.arborRecord.count = std::clamp(ct.arborRecord.count, 0, kArborStages);
    for (int k = 0; k < kFeedCutKinds; ++k)
        ct.feedTable.count[k] = std::clamp(ct.feedTable.count[k], 0, kFeedPairs);
}

// The pen that colours what the tool cuts (a plug-in tool without a pen keeps the previous one).
void TakeToolPen(CurrentTool& ct, int n) {
    if (n > 0 || g_toolPenNumbers[0] >= 0) {
        ct.pen = std::clamp(g_toolPenNumbers[n], 0, static_cast<int>(PenCodeTable.size()) - 1);
        g_cutPenCode = PenCodeTable[static_cast<std::size_t>(ct.pen)];
    }
}

// The machine's current attachment, taken only by a tool with a length form. Answers whether the
// tool carries one.
bool TakeAttachment(CurrentTool& ct, ToolEnvelope& env) {
    const bool attachments = g_machine.attachmentCount > 0;
    env.attachDrawHalfWidth.fill(0.0);
    if (attachments) {
        const AttachmentRecord* rec = CurrentAttachmentRecord();
        ct.attachment = rec != nullptr ? *rec : AttachmentRecord{};
    } else {
        ct.attachment = AttachmentRecord{};
    }
    ct.attachment.stageCount = std::clamp(ct.attachment.stageCount, 0, kAttachmentStages);
    if (ct.lengthRecord.form == LENGTH_NONE) ct.attachment.used = 0;
    const bool attachmentUsed = attachments && ct.attachment.used != 0;
    if (attachmentUsed) {
        for (int i = 0; i < ct.attachment.stageCount; ++i)
            env.attachDrawHalfWidth[i] = ct.attachment.widths[i] / 2.0;
    }
    g_arborCheckAttachment = (g_arborCheckMode != ARBOR_CHECK_NO && attachmentUsed) ? 1 : 0;
    return attachmentUsed;
}

// ARBOR CLEARANCE enlarges the shank, the holder and the attachment for cutting. Answers the shank
// diameter the neck is made from.
double EnlargeForArborClearance(CurrentTool& ct, double clearanceBase, bool attachmentUsed) {
    double shank = ct.lengthRecord.shankDiameter;
    if (clearanceBase > 0.0 && g_arborClearanceMode != CLEARANCE_NO) {
        if (ct.lengthRecord.form == LENGTH_TWO || ct.lengthRecord.form == LENGTH_THREE)
            shank = EnlargeProfileDiameter(static_cast<float>(shank));
        if (ct.arborRecord.present) {
            const int last =
                ct.arborRecord.form == ARBOR_FORM_ARBOR3 ? ct.arborRecord.count : ct.arborRecord.count - 1;
            for (int i = 0; i <= last; ++i)
                ct.arborRecord.diameters[i] = EnlargeProfileDiameter(ct.arborRecord.diameters[i]);
        }
        if (attachmentUsed) {
            const double grow =
                g_arborClearanceMode == CLEARANCE_VALUE ? 2.0 * g_arborClearanceValue : 2.0 * clearanceBase;
            for (int i = 0; i < ct.attachment.stageCount; ++i)
                ct.attachment.widths[i] = static_cast<float>(ct.attachment.widths[i] + grow);
        }
    }
    return shank;
}

// The values of the cutter's record that its profile is worked out from, and those one step of
// the working out hands to the next.
struct CutterShape {
    bool oval = false;
    double D = 0.0;  // diameter
    double R = 0.0;  // radius
    double r = 0.0;  // corner radius as given
    double e = 0.0;
    double f = 0.0;
    double alpha = 0.0;  // bottom angle (degrees)
    double beta = 0.0;   // side angle (degrees)
    double a = 0.0;      // the two in radians
    double b = 0.0;
    double tt = 0.0;       // the direction of the corner's bisector
    double rc = 0.0;       // corner radius of the profile
    double m1 = 0.0;       // slope of the bottom line
    double rho1 = 0.0;     // where the bottom ends and the corner begins
    bool fullBall = false;  // the corner takes the whole radius
};

CutterShape ShapeOfCutter(const ToolRecord& t) {
    CutterShape s;
    s.oval = t.kind == TOOL_OVAL;
    s.D = t.diameter;
    s.R = s.D / 2.0;
    s.r = t.radius;
    s.e = t.valueE;
    s.f = t.valueF;
    // A negative side angle has no flank of its own: it is taken as a vertical flank.
    s.alpha = s.oval ? 0.0 : t.baseAngle;
    s.beta = s.oval ? 0.0 : std::max(0.0, static_cast<double>(t.sideAngle));
    s.a = s.alpha * kDegree;
    s.b = s.beta * kDegree;
    s.tt = s.oval ? 0.0 : (s.a + s.b) / 2.0 + kQuarterPi;
    return s;
}

// The cone start, the oval's semi-axes, the corner radius, and the slopes of the bottom and flank
// lines.
void DeriveCornerAndSlopes(const ToolRecord& t, CutterShape& s, ToolEnvelope& env) {
    // A cone-bottomed cutter starts its bottom line at the edge of its flat tip.
    env.coneStartRadius =
        (t.kind == TOOL_GENERAL && s.alpha > 0.0 && t.tipDiameter > 0.0f) ? t.tipDiameter / 2.0 : 0.0;

    // The oval's semi-axes and the corner radius of the profile.
    if (s.oval) {
        env.ovalB = s.f;
        env.ovalA = s.e;
        env.ovalASq = s.e * s.e;
        s.rc = (s.e == s.R) ? 0.0 : s.r;
    } else {
        env.ovalB = env.ovalA = env.ovalASq = 0.0;
        s.rc = std::fabs(s.r);
    }
    env.cornerRadius = s.rc;

    // A tool whose corner takes the whole radius is a full ball.
    s.fullBall = s.alpha == 0.0 && s.beta == 0.0 && std::fabs(s.R - s.rc) < 0.001;

    // The slope of the bottom line.
    s.m1 = s.alpha == 45.0 ? 1.0 : s.alpha == 0.0 ? 0.0 : std::tan(s.a);
    env.bottomSlope = s.oval ? -1.0 : s.m1;
    env.cornerRadiusSq = s.rc * s.rc;

    // The flank line of a tapered cutter.
    if (s.beta > 0.0) {
        const double m2 = s.beta == 45.0 ? 1.0 : 1.0 / std::tan(s.b);
        env.flankSlope = m2;
        env.flankOffset = (s.m1 - m2) * s.R - env.coneStartRadius * s.m1;
    }
}

// Where the bottom ends, and the centre of the corner arc.
void DeriveCornerCentre(const ToolRecord& t, CutterShape& s, ToolEnvelope& env) {
    const double R = s.R, rc = s.rc, e = s.e, f = s.f;
    if (t.kind == TOOL_BALL || t.kind == TOOL_TAPERBALL) {
        s.rho1 = 0.0;
    } else if (s.oval) {
        s.rho1 = rc == 0.0 ? R : OvalProfileRoot(e, f, rc, s.D);
    } else if (s.alpha == 0.0 && s.beta == 0.0) {
        s.rho1 = R - rc;
    } else {
        s.rho1 = R - rc * std::cos(s.a) / std::tan(s.tt);
    }

    if (s.oval) {
        env.bottomRadius = s.rho1;
        if (e > R) {
            env.cornerCentreRadius = R - rc;
            const double q = f * std::sqrt(std::max(0.0, 1.0 - s.rho1 * s.rho1 / (e * e)));
            const double w = std::sqrt(std::max(0.0, rc * rc - Sq(s.rho1 - (R - rc))));
            env.ovalJoinHeight = f - q;
            env.cornerCentreHeight = f - q + w;
        } else {
            env.cornerCentreRadius = R;
            env.cornerCentreHeight = env.ovalJoinHeight = f;
        }
    } else {
        env.ovalJoinHeight = 0.0;
        env.cornerCentreRadius = s.rho1 - rc * std::sin(s.a);
        if (s.fullBall) {
            env.cornerCentreRadius = 0.0;
            s.rho1 = 0.0;
        }
        env.bottomRadius = s.rho1;
        env.cornerCentreHeight = s.r >= 0.0 ? (s.rho1 - env.coneStartRadius) * s.m1 + rc * std::cos(s.a) : f;
    }
}

// Where the corner meets the flank, and the radius at the top of the flutes.
void DeriveFluteTop(const ToolRecord& t, const CutterShape& s, ToolEnvelope& env) {
    const double R = s.R;
    const double h = t.cuttingLength;
    if (s.beta > 0.0 && !s.oval) {
        env.cornerOuterRadius = R + s.rc * std::sin(s.b) / std::tan(s.tt);
        if (t.topDiameter > 0.0f) {
            env.cuttingRadius = t.topDiameter / 2.0;
        } else if (s.alpha == 45.0 && s.beta == 45.0) {
            env.cuttingRadius = h;
        } else if (s.alpha == 45.0) {
            env.cuttingRadius = R + (h - R) * std::tan(s.b);
        } else if (s.beta == 45.0) {
            env.cuttingRadius = R + h - R * std::tan(s.a);
        } else {
            env.cuttingRadius = R + (h - R * std::tan(s.a)) * std::tan(s.b);
        }
    } else {
        env.flankSlope = 0.0;
        env.flankOffset = env.cornerCentreHeight;
        env.cornerOuterRadius = env.cuttingRadius = R;
    }
}

// The cutting part of the profile: bottom, corner and flank, with the squared radii the kernels
// compare with squared cell distances.
void DeriveCutterProfile(const ToolRecord& t, ToolEnvelope& env) {
    CutterShape s = ShapeOfCutter(t);
    DeriveCornerAndSlopes(t, s, env);
    DeriveCornerCentre(t, s, env);
    DeriveFluteTop(t, s, env);
    env.coneStartRadiusSq = Sq(env.coneStartRadius);
    env.bottomRadiusSq = Sq(env.bottomRadius);
    env.cornerOuterRadiusSq = Sq(env.cornerOuterRadius);
    env.cuttingRadiusSq = Sq(env.cuttingRadius);
    env.radiusMillESq = t.kind == TOOL_RADIUS ? s.e * s.e : 0.0;
    env.chipRadiusSq = t.kind == TOOL_VERTICAL ? Sq(s.R - t.tipWidth) : 0.0;
}

// The neck above the flutes, derived before the footprint so that the grown neck radii belong to
// this tool.
void DeriveNeck(const ToolLengthRecord& len, double shank, ToolEnvelope& env) {
    const double s = shank / 2.0;
    const double cr = env.cuttingRadius;
    env.taperRadius = cr;
    env.taperSlope = 0.0;
    env.neckSlope = 0.0;
    env.neckTopHeight = 0.0;
    env.neckRadius = cr;
    if (len.form == LENGTH_TWO) {
        if (s > cr) {
            env.neckRadius = s;
            env.neckSlope = len.neckRise / (s - cr);
        }
    } else if (len.form == LENGTH_THREE) {
        if (s > cr) {
            env.neckRadius = s;
            env.neckSlope = CotDegrees(len.neckAngle);
            if (len.taperAngle == 0.0f) {
                env.taperSlope = DBL_MAX;
                env.taperRadius = cr;
            } else {
                env.taperSlope = CotDegrees(len.taperAngle);
                env.taperRadius = cr + len.neckRise / env.taperSlope;
            }
        }
        env.neckTopHeight = len.neckRise + (env.neckRadius - env.taperRadius) * env.neckSlope;
    }
    env.taperRadiusSq = Sq(env.taperRadius);
    env.neckRadiusSq = Sq(env.neckRadius);
}

// The parts of the current tool that the profile reads.
void CopyProfileFields(const CurrentTool& ct, ToolEnvelope& env) {
    env.kind = ct.record.kind;
    env.concaveCorner = ct.record.radius <= 0.0f ? 1 : 0;
    env.lengthForm = ct.lengthRecord.form;
    env.neckStart = ct.lengthRecord.neckStart;
    env.neckRise = ct.lengthRecord.neckRise;
    env.holderPresent = ct.arborRecord.present;
    env.holderForm = ct.arborRecord.form;
    env.holderCount = ct.arborRecord.count;
    env.holderStageFlags = ct.arborRecord.stageFlags;
}

// The holder stages, stacked from the holder face (the tool's length) upwards.
void StackHolderStages(double length, const ArborRecord& arbor, ToolEnvelope& env) {
    const double stage0 = env.holderStageRadius[0];
    const double stage0Sq = env.holderStageRadiusSq[0];
    env.holderStageRadius.fill(0.0);
    env.holderStageRadiusSq.fill(0.0);
    env.holderStageHeight.fill(0.0);
    env.holderStageRadius[0] = stage0;
    env.holderStageRadiusSq[0] = stage0Sq;
    env.holderStageHeight[0] = length;
    if (arbor.present) {
        env.holderStageRadius[0] = env.neckRadius;
        env.holderStageRadiusSq[0] = env.neckRadiusSq;
        for (int k = 1; k <= arbor.count; ++k) {
            env.holderStageHeight[k] = env.holderStageHeight[k - 1] + arbor.lengths[k - 1];
            env.holderStageRadius[k] = std::max(arbor.diameters[k - 1] / 2.0, env.holderStageRadius[k - 1]);
            env.holderStageRadiusSq[k] = Sq(env.holderStageRadius[k]);
        }
        env.holderTopHeight = env.holderStageHeight[arbor.count];
        if (arbor.form == ARBOR_FORM_ARBOR3) {
            env.holderRadius =
                std::max(arbor.diameters[arbor.count] / 2.0, env.holderStageRadius[arbor.count]);
            env.holderStageRadius[arbor.count + 1] = env.holderRadius;
            env.holderStageRadiusSq[arbor.count + 1] = Sq(env.holderRadius);
        } else {
            env.holderRadius = env.holderStageRadius[arbor.count];
        }
        env.holderRadiusSq = Sq(env.holderRadius);
    } else {
        env.holderRadius = env.neckRadius;
        env.holderRadiusSq = env.neckRadiusSq;
        env.holderTopHeight = length;
    }
}

// The attachment stages, stacked on the holder top.
void StackAttachmentStages(const AttachmentRecord& attachment, bool attachmentUsed, ToolEnvelope& env) {
    env.attachStageHalfWidth.fill(0.0);
    env.attachStageHeight.fill(0.0);
    env.attachOuterHalfWidth = 0.0;
    if (attachmentUsed) {
        env.attachStageHalfWidth[0] = env.holderRadius;
        env.attachStageHeight[0] = env.holderTopHeight;
        const int stages = attachment.stageCount;
        for (int k = 1; k <= stages; ++k) {
            env.attachStageHalfWidth[k] = attachment.widths[k - 1] / 2.0;
            env.attachStageHeight[k] = env.attachStageHeight[k - 1] + attachment.heights[k - 1];
        }
        env.attachOuterHalfWidth = env.attachStageHalfWidth[stages];
    }
}

// The feed range: the general feed table's first and last feed, else the machine's limits.
void TakeFeedRange(const FeedOptTable& feedTable) {
    if (feedTable.present[0]) {
        g_feedMin = feedTable.feeds[0][0];
        g_feedMax = feedTable.feeds[0][feedTable.count[0]];
    } else {
        g_feedMax = std::max({g_machine.maxFeedrate[0], g_machine.maxFeedrate[1], g_machine.maxFeedrate[2]});
        g_feedMin = 50.0f;
    }
}

// The tool picture in the colour of its pen, or in the one tool-top colour.
void DrawToolPicture(int pen, int n) {
    const int slot = g_toolTopColourMode == 0 ? std::clamp(pen, 0, 7) : COLOUR_TOOL_TOP;
    SetToolTopColour(g_colours[slot]);
    BuildToolOutline(g_toolArbors[n]);
}

}  // namespace

void SelectCurrentTool(int n, int draw, double clearanceBase) {
    if (!IsToolNumber(n)) return;
    CurrentTool& ct = g_currentTool;
    ToolEnvelope& env = g_toolEnvelope;

    // The tool's records become the current tool; a number without a tool changes nothing more.
    ct.record = g_toolRecords[n];
    if (ct.record.used == 0) return;
    TakeToolRecords(ct, n);
    TakeToolPen(ct, n);
    const bool attachmentUsed = TakeAttachment(ct, env);
    const double shank = EnlargeForArborClearance(ct, clearanceBase, attachmentUsed);

    DeriveCutterProfile(ct.record, env);
    DeriveNeck(ct.lengthRecord, shank, env);
    CopyProfileFields(ct, env);
    // The footprint and the radii grown for it.
    UpdateToolFootprint();
    StackHolderStages(ct.lengthRecord.length, ct.arborRecord, env);
    StackAttachmentStages(ct.attachment, attachmentUsed, env);
    TakeFeedRange(ct.feedTable);

    if (g_toolDisplayOn && draw != 0) DrawToolPicture(ct.pen, n);

    // A tool of the file replaces the plug-in's tool.
    if (n > 0) g_pluginToolActive = 0;

    // An ARBOR2 holder starts from the grown neck.
    if (ct.arborRecord.present && ct.arborRecord.form == ARBOR_FORM_ARBOR2) {
        env.holderStageRadius[0] = env.grownNeckRadius;
        env.holderStageRadiusSq[0] = env.grownNeckRadiusSq;
    }
}

}  // namespace kx
