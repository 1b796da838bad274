#include "cutting/tool_profile.h"

namespace kx {

ToolProfile g_toolProfile;

namespace {

// Rise of a conical stage from radius r0 at height h0 to r1 at h1, at radius r.
inline double ConeRise(double h0, double h1, double r0, double r1, double r) {
    if (!(r1 > r0)) return 0.0;  // a stage that does not widen has a flat face
    return (h1 - h0) * (r - r0) / (r1 - r0);
}

}  // namespace

float HolderUnderside(const ToolProfile& p, double tipZ, double r2) {
    if (!p.holderPresent || r2 > p.holderRadiusSq) {
        return static_cast<float>(tipZ + p.flankOffset + p.flankSlope * std::sqrt(r2));
    }
    const double* R = p.stageRadius;
    const double* S = p.stageRadiusSq;
    const double* H = p.stageHeight;
    if (p.arborKind == PROFILE_ARBOR3) {
        const int last = (p.stageCount + 1 < kHolderStages) ? p.stageCount + 1 : kHolderStages - 1;
        for (int i = 1; i <= last; ++i) {
            if (r2 > S[i]) continue;
            if (i == 1) return static_cast<float>(tipZ + H[0]);
            if ((p.taperFlags & (1u << (i - 1))) == 0) return static_cast<float>(tipZ + H[i - 1]);
            // Both terms in single precision before they are added, as the grid stores heights.
            const float base = static_cast<float>(tipZ + H[i - 2]);
            const float rise = static_cast<float>(ConeRise(H[i - 2], H[i - 1], R[i - 1], R[i], std::sqrt(r2)));
            return base + rise;
        }
    } else {
        if (p.arborKind == PROFILE_ARBOR2 && r2 <= S[0]) return static_cast<float>(tipZ + H[0]);
        const int last = (p.stageCount < kHolderStages) ? p.stageCount : kHolderStages - 1;
        for (int i = 1; i <= last; ++i) {
            if (r2 > S[i]) continue;
            double u = tipZ + H[i - 1];
            if (p.arborKind == PROFILE_ARBOR2) u += ConeRise(H[i - 1], H[i], R[i - 1], R[i], std::sqrt(r2));
            return static_cast<float>(u);
        }
    }
    // The outermost stage radius equals the holder radius, so this is only reached by values
    // that round past it: the holder top.
    return static_cast<float>(tipZ + H[(p.stageCount < kHolderStages) ? p.stageCount : kHolderStages - 1]);
}

float ToolUndersideAtRadiusSq(const ToolProfile& p, double tipZ, double cornerCentreZ, double r2) {
    // Bottom, corner and flank come first, whichever of their bounds holds.
    if (r2 <= p.bottomRadiusSq || r2 <= p.cornerOuterRadiusSq || r2 <= p.cuttingRadiusSq) {
        return static_cast<float>(CutterUndersideSq(p, tipZ, cornerCentreZ, r2));
    }
    if (r2 <= p.neckRadiusSq) return static_cast<float>(NeckUnderside(p, tipZ, r2));
    return HolderUnderside(p, tipZ, r2);
}

float ToolUndersideAtRadius(const ToolProfile& p, double tipZ, double cornerCentreZ, double /*r*/, double r2) {
    return ToolUndersideAtRadiusSq(p, tipZ, cornerCentreZ, r2);
}

float ToolUndersideAtRadiusSq(double tipZ, double cornerCentreZ, double r2) {
    return ToolUndersideAtRadiusSq(g_toolProfile, tipZ, cornerCentreZ, r2);
}

float ToolUndersideAtRadius(double tipZ, double cornerCentreZ, double r, double r2) {
    return ToolUndersideAtRadius(g_toolProfile, tipZ, cornerCentreZ, r, r2);
}

}  // namespace kx
