/*
 * Flattens the data of the current tool into g_toolProfile: bottom and corner shapes become form
 * codes, and radii, slopes and heights are copied beside them. Cutting length, diameter and taper
 * angle come from the records in g_currentTool, the growth values from two globals, and the rest
 * from g_toolEnvelope. These sources have to be up to date before the call, since the envelope is
 * not recomputed here.
 */
#include <algorithm>

#include "cutting/tool_profile.h"
#include "definitions/current_tool.h"

namespace kx {

void BuildCurrentToolProfile() {
    const ToolEnvelope& e = g_toolEnvelope;
    const CurrentTool& t = g_currentTool;
    ToolProfile& p = g_toolProfile;
    p.kind = e.kind;
    // The slope is tested before the kind, so an oval tool with slope 0.0 gets BOTTOM_FLAT.
    if (e.bottomSlope == 0.0) {
        p.bottomForm = BOTTOM_FLAT;
    } else if (e.kind == TOOL_OVAL) {
        p.bottomForm = BOTTOM_OVAL;
    } else if (e.coneStartRadius == 0.0) {
        p.bottomForm = BOTTOM_CONE;
    } else {
        p.bottomForm = BOTTOM_CONE_FLAT_CENTRE;
    }
    // A centre radius of 0.0 wins over concaveCorner, so the flag matters just for corners with
    // another centre radius.
    if (e.cornerCentreRadius == 0.0) {
        p.cornerForm = CORNER_BALL;
    } else if (e.concaveCorner) {
        p.cornerForm = CORNER_CONCAVE;
    } else {
        p.cornerForm = CORNER_TORUS;
    }
    p.bottomRadiusSq = e.bottomRadiusSq;
    p.bottomSlope = e.bottomSlope;
    p.coneStartRadius = e.coneStartRadius;
    p.coneStartRadiusSq = e.coneStartRadiusSq;
    p.ovalASq = e.ovalASq;
    p.ovalB = e.ovalB;
    p.cornerRadius = e.cornerRadius;
    p.cornerRadiusSq = e.cornerRadiusSq;
    p.cornerCentreRadius = e.cornerCentreRadius;
    p.cornerCentreHeight = e.cornerCentreHeight;
    p.cornerOuterRadiusSq = e.cornerOuterRadiusSq;
    p.flankSlope = e.flankSlope;
    p.flankOffset = e.flankOffset;
    p.cuttingRadius = e.cuttingRadius;
    p.cuttingRadiusSq = e.cuttingRadiusSq;
    p.cuttingLength = t.record.cuttingLength;
    p.halfDiameter = t.record.diameter * 0.5;
    p.chipRadiusSq = e.chipRadiusSq;
    p.lengthForm = e.lengthForm;
    p.underNeck = e.neckStart;
    p.taperLength = e.neckRise;
    p.taperAngle = t.lengthRecord.taperAngle;
    p.stickOut = e.holderStageHeight[0];
    p.taperRadius = e.taperRadius;
    p.taperRadiusSq = e.taperRadiusSq;
    p.taperSlope = e.taperSlope;
    p.neckRadius = e.neckRadius;
    p.neckRadiusSq = e.neckRadiusSq;
    p.neckSlope = e.neckSlope;
    p.grownCuttingRadiusSq = e.grownCuttingRadiusSq;
    p.grownTaperRadiusSq = e.grownTaperRadiusSq;
    p.growthCutting = g_growthCutting;
    p.growthTaper = g_growthTaper;
    p.holderPresent = e.holderPresent;
    p.arborKind = e.holderForm;
    // The clamp bounds the flag loop below, which indexes holderStageFlags up to stageCount - 1.
    p.stageCount = std::clamp(e.holderCount, 0, kArborStages);
    // Bits are ORed in, so the word has to start empty. Flags on record stages 0 and 2 give bits 1
    // and 3, the value 10.
    p.taperFlags = 0;
    for (int j = 0; j < p.stageCount; ++j) {
        // Flag of the record's stage j belongs to holder stage j + 1 (stage 0 is the neck).
        if (e.holderStageFlags[static_cast<std::size_t>(j)] != 0) p.taperFlags |= 1u << (j + 1);
    }
    p.holderRadius = e.holderRadius;
    p.holderRadiusSq = e.holderRadiusSq;
    // Copies the full stage arrays and not just stageCount entries, so the unused ones follow the
    // envelope too.
    for (int k = 0; k < kHolderStages; ++k) {
        p.stageRadius[k] = e.holderStageRadius[static_cast<std::size_t>(k)];
        p.stageRadiusSq[k] = e.holderStageRadiusSq[static_cast<std::size_t>(k)];
        p.stageHeight[k] = e.holderStageHeight[static_cast<std::size_t>(k)];
    }
}

}  // namespace kx
