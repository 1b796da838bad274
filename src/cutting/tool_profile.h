#pragma once
// The underside of the current tool as a function of the radial distance from its axis: the
// height of the lowest surface of cutter, neck and holder above which material is removed.
//
// The profile is evaluated for every examined cell of every tool position, so it works from one
// compact record (ToolProfile) that holds the current tool's envelope values with the choice of
// each zone's formula already made; BuildToolProfile derives it from the current tool and its
// envelope whenever a position is cut. The functions are pure: easy to test as tables.

#include <cmath>
#include <cstdint>

namespace kx {

constexpr int kHolderStages = 12;

// How the bottom zone is shaped (chosen in this order: flat, oval, cone from the axis, cone
// that starts at the tip diameter).
enum BottomForm : int { BOTTOM_FLAT = 0, BOTTOM_OVAL = 1, BOTTOM_CONE = 2, BOTTOM_CONE_FLAT_CENTRE = 3 };
// How the corner zone is shaped.
enum CornerForm : int { CORNER_BALL = 0, CORNER_CONCAVE = 1, CORNER_TORUS = 2 };
// Length forms of the tool (none, LENGTH, LENGTH2, LENGTH3) and arbor kinds.
enum ProfileLengthForm : int { PROFILE_NO_LENGTH = 0, PROFILE_LENGTH = 1, PROFILE_LENGTH2 = 2, PROFILE_LENGTH3 = 3 };
enum ProfileArborKind : int { PROFILE_ARBOR = 0, PROFILE_ARBOR2 = 1, PROFILE_ARBOR3 = 2 };

// The values of the bottom, corner and flank zones alone: the part of ToolProfile the per-cell loops
// keep a local copy of, which the compiler can hold in registers while the loop writes the grid.
// A base of ToolProfile, so that taking the copy is one assignment and the profile's fields keep
// their names.
struct CutterZones {
    int bottomForm = BOTTOM_FLAT;
    int cornerForm = CORNER_BALL;
    double bottomRadiusSq = 0.0;
    double bottomSlope = 0.0;
    double coneStartRadius = 0.0;
    double coneStartRadiusSq = 0.0;
    double ovalASq = 0.0;
    double ovalB = 0.0;
    double cornerRadius = 0.0;
    double cornerRadiusSq = 0.0;
    double cornerCentreRadius = 0.0;
    double cornerOuterRadiusSq = 0.0;
    double flankSlope = 0.0;
    double flankOffset = 0.0;
};

struct ToolProfile : CutterZones {
    int kind = 0;
    double cornerCentreHeight = 0.0;
    double cuttingRadius = 0.0;
    double cuttingRadiusSq = 0.0;
    double cuttingLength = 0.0;  // h of the tool record
    double halfDiameter = 0.0;   // D / 2
    double chipRadiusSq = 0.0;   // vertical cutter: (D/2 - tip width)^2, else 0
    // Neck (LENGTH2 and LENGTH3; otherwise neckRadiusSq equals cuttingRadiusSq).
    int lengthForm = PROFILE_NO_LENGTH;
    double underNeck = 0.0;   // L1
    double taperLength = 0.0; // L2
    double taperAngle = 0.0;  // L3
    double stickOut = 0.0;    // the length record's value 0
    double taperRadius = 0.0;
    double taperRadiusSq = 0.0;
    double taperSlope = 0.0;
    double neckRadius = 0.0;
    double neckRadiusSq = 0.0;
    double neckSlope = 0.0;
    double grownCuttingRadiusSq = 0.0;
    double grownTaperRadiusSq = 0.0;
    double growthCutting = 0.0;
    double growthTaper = 0.0;
    // Holder.
    int holderPresent = 0;
    int arborKind = PROFILE_ARBOR;
    int stageCount = 0;
    std::uint32_t taperFlags = 0;  // ARBOR3: bit k set when holder stage k (1-based) widens as a cone
    double holderRadius = 0.0;
    double holderRadiusSq = 0.0;
    double stageRadius[kHolderStages] = {};
    double stageRadiusSq[kHolderStages] = {};
    double stageHeight[kHolderStages] = {};
};

// The zones of a profile: the copy a per-cell loop keeps.
inline CutterZones CutterZonesOf(const ToolProfile& p) {
    return p;
}

// Bottom, corner and flank (r squared within the cutting radius, and beyond it the flank line
// continued), in double precision; r is computed from r2 only where a zone needs it. P is a
// ToolProfile or its CutterZones.
template <class P>
inline double CutterUndersideSq(const P& p, double tipZ, double cornerCentreZ, double r2) {
    if (r2 <= p.bottomRadiusSq) {
        switch (p.bottomForm) {
            case BOTTOM_FLAT:
                return tipZ;
            case BOTTOM_OVAL:
                if (r2 >= p.ovalASq) return tipZ + p.ovalB;
                return tipZ + p.ovalB * (1.0 - std::sqrt(1.0 - r2 / p.ovalASq));
            case BOTTOM_CONE:
                return tipZ + p.bottomSlope * std::sqrt(r2);
            default:
                if (r2 > p.coneStartRadiusSq) return tipZ + p.bottomSlope * (std::sqrt(r2) - p.coneStartRadius);
                return tipZ;
        }
    }
    if (r2 <= p.cornerOuterRadiusSq) {
        switch (p.cornerForm) {
            case CORNER_BALL:
                if (r2 >= p.cornerRadiusSq) return cornerCentreZ;
                return cornerCentreZ - std::sqrt(p.cornerRadiusSq - r2);
            case CORNER_CONCAVE: {
                const double t = p.cornerCentreRadius + p.cornerRadius - std::sqrt(r2);
                if (t >= p.cornerRadius) return cornerCentreZ - p.cornerRadius;
                return cornerCentreZ - p.cornerRadius + std::sqrt(p.cornerRadiusSq - t * t);
            }
            default: {
                const double t = std::sqrt(r2) - p.cornerCentreRadius;
                if (t >= p.cornerRadius) return cornerCentreZ;
                return cornerCentreZ - std::sqrt(p.cornerRadiusSq - t * t);
            }
        }
    }
    return tipZ + p.flankOffset + p.flankSlope * std::sqrt(r2);
}

// The neck annulus (cuttingRadiusSq < r2 <= neckRadiusSq).
inline double NeckUnderside(const ToolProfile& p, double tipZ, double r2) {
    const double r = std::sqrt(r2);
    if (p.lengthForm == PROFILE_LENGTH3) {
        if (r2 <= p.taperRadiusSq) return tipZ + p.underNeck + (r - p.cuttingRadius) * p.taperSlope;
        return tipZ + p.underNeck + p.taperLength + (r - p.taperRadius) * p.neckSlope;
    }
    return tipZ + p.underNeck + (r - p.cuttingRadius) * p.neckSlope;
}

// The holder beyond the neck (r2 > neckRadiusSq), single precision as the grid.
float HolderUnderside(const ToolProfile& p, double tipZ, double r2);

// The whole underside at r2 (all zones), converted to single precision.
float ToolUndersideAtRadiusSq(const ToolProfile& p, double tipZ, double cornerCentreZ, double r2);
// The same with r given as well (the zones take it instead of computing it).
float ToolUndersideAtRadius(const ToolProfile& p, double tipZ, double cornerCentreZ, double r, double r2);

// The profile of the current tool, rebuilt by BuildCurrentToolProfile whenever a position is cut.
extern ToolProfile g_toolProfile;
// Derives g_toolProfile from the current tool and its envelope.
void BuildCurrentToolProfile();
// The same two functions on the current tool's profile, as the sweeps and probes call them.
float ToolUndersideAtRadiusSq(double tipZ, double cornerCentreZ, double r2);
float ToolUndersideAtRadius(double tipZ, double cornerCentreZ, double r, double r2);

}  // namespace kx
