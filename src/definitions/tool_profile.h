#pragma once
// The underside of the current tool as pure functions of the radial distance r from the tool axis
// over one ToolEnvelope: one function per zone and the whole profile. They read nothing but the
// envelope (no globals, no allocation, no branches on anything but the envelope), so the cutting
// kernels can call or inline them per cell and tests can check them as tables.
//
// Heights are absolute: tipZ is the tool tip's height, cornerCentreZ = tipZ + cornerCentreHeight.
// Each zone takes r and r² (callers usually have the square already; the zone tests use it).

#include <cmath>

#include "definitions/current_tool.h"

namespace kx {

// Bottom zone (r² <= bottomRadiusSq): flat, oval section, or cone (from the axis or from the tip
// diameter of a cone-bottomed cutter).
inline double BottomZoneHeight(const ToolEnvelope& env, double tipZ, double r, double rSq) {
    if (env.bottomSlope == 0.0) return tipZ;
    if (env.kind == TOOL_OVAL) {
        if (rSq >= env.ovalASq) return tipZ + env.ovalB;
        return tipZ + env.ovalB * (1.0 - std::sqrt(1.0 - rSq / env.ovalASq));
    }
    if (env.coneStartRadius == 0.0) return tipZ + env.bottomSlope * r;
    if (rSq > env.coneStartRadiusSq) return tipZ + env.bottomSlope * (r - env.coneStartRadius);
    return tipZ;
}

// Corner zone (r² <= cornerOuterRadiusSq): ball end, concave corner, or convex torus.
inline double CornerZoneHeight(const ToolEnvelope& env, double cornerCentreZ, double r, double rSq) {
    if (env.cornerCentreRadius == 0.0) {
        if (rSq >= env.cornerRadiusSq) return cornerCentreZ;
        return cornerCentreZ - std::sqrt(env.cornerRadiusSq - rSq);
    }
    if (env.concaveCorner) {
        const double t = env.cornerCentreRadius + env.cornerRadius - r;
        if (t >= env.cornerRadius) return cornerCentreZ - env.cornerRadius;
        return cornerCentreZ - env.cornerRadius + std::sqrt(env.cornerRadiusSq - t * t);
    }
    const double t = r - env.cornerCentreRadius;
    if (t >= env.cornerRadius) return cornerCentreZ;
    return cornerCentreZ - std::sqrt(env.cornerRadiusSq - t * t);
}

// The flank line (r² <= cuttingRadiusSq), also continued outside the holder.
inline double FlankHeight(const ToolEnvelope& env, double tipZ, double r) {
    return tipZ + env.flankOffset + env.flankSlope * r;
}

// Neck zone (r² <= neckRadiusSq; only LENGTH2 and LENGTH3 tools have one).
inline double NeckZoneHeight(const ToolEnvelope& env, double tipZ, double r, double rSq) {
    if (env.lengthForm == LENGTH_THREE) {
        if (rSq <= env.taperRadiusSq) return tipZ + env.neckStart + (r - env.cuttingRadius) * env.taperSlope;
        return tipZ + env.neckStart + env.neckRise + (r - env.taperRadius) * env.neckSlope;
    }
    return tipZ + env.neckStart + (r - env.cuttingRadius) * env.neckSlope;
}

// Holder zone (beyond the neck). Without a holder, or outside it, the flank line continues.
inline double HolderZoneHeight(const ToolEnvelope& env, double tipZ, double r, double rSq) {
    if (!env.holderPresent || rSq > env.holderRadiusSq) return FlankHeight(env, tipZ, r);
    const auto& R = env.holderStageRadius;
    const auto& S = env.holderStageRadiusSq;
    const auto& H = env.holderStageHeight;
    if (env.holderForm == ARBOR_FORM_ARBOR3) {
        for (int i = 1; i <= env.holderCount + 1; ++i) {
            if (rSq > S[i]) continue;
            if (i == 1) return tipZ + H[0];
            if (env.holderStageFlags[i - 1] == 0) return tipZ + H[i - 1];
            // A cone from (R[i-1], H[i-2]) to (R[i], H[i-1]); both terms in single precision.
            const float base = static_cast<float>(tipZ + H[i - 2]);
            const float rise = static_cast<float>((H[i - 1] - H[i - 2]) * (r - R[i - 1]) / (R[i] - R[i - 1]));
            return static_cast<double>(base + rise);
        }
        return FlankHeight(env, tipZ, r);
    }
    if (env.holderForm == ARBOR_FORM_ARBOR2 && rSq <= S[0]) return tipZ + H[0];
    for (int i = 1; i <= env.holderCount; ++i) {
        if (rSq > S[i]) continue;
        double z = tipZ + H[i - 1];
        if (env.holderForm == ARBOR_FORM_ARBOR2) z += (H[i] - H[i - 1]) * (r - R[i - 1]) / (R[i] - R[i - 1]);
        return z;
    }
    return FlankHeight(env, tipZ, r);
}

// The whole underside at radius r, zone by zone (every bound inclusive), in the grid's precision.
inline float UndersideHeightAt(const ToolEnvelope& env, double tipZ, double cornerCentreZ, double r,
                               double rSq) {
    double z;
    if (rSq <= env.bottomRadiusSq) {
        z = BottomZoneHeight(env, tipZ, r, rSq);
    } else if (rSq <= env.cornerOuterRadiusSq) {
        z = CornerZoneHeight(env, cornerCentreZ, r, rSq);
    } else if (rSq <= env.cuttingRadiusSq) {
        z = FlankHeight(env, tipZ, r);
    } else if (rSq <= env.neckRadiusSq) {
        z = NeckZoneHeight(env, tipZ, r, rSq);
    } else {
        z = HolderZoneHeight(env, tipZ, r, rSq);
    }
    return static_cast<float>(z);
}

}  // namespace kx
