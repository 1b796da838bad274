#pragma once
// The current tool: one tool's records copied into one block (CurrentTool) and the zoned profile
// derived from them (ToolEnvelope), which the cutting engine evaluates at every cell and the
// display draws.
//
// ToolEnvelope is the record the cutting kernels read in their per-cell loops. Every zone boundary
// is held as a radius and as its square, and the straight parts as a slope and an offset, so that
// a zone test needs no square root and no trigonometry. Heights are measured upwards from the tool
// tip along the tool axis, radii from the axis, lengths in mm. The underside profile over these
// fields, zone by zone, is in cutting/tool_profile.h.
//
// Zones from the axis outwards (each bound inclusive, tested by the square of the radius):
//   bottom  r <= bottomRadius       flat, cone (bottomSlope, from coneStartRadius) or oval
//   corner  r <= cornerOuterRadius  arc of cornerRadius around (cornerCentreRadius, cornerCentreHeight)
//   flank   r <= cuttingRadius      height = flankOffset + flankSlope * r
//   neck    r <= neckRadius         LENGTH2/LENGTH3 only (taper up to taperRadius for LENGTH3)
//   holder  r <= holderRadius       stages holderStageRadius/holderStageHeight
//   attachment stages above the holder: attachStageHalfWidth/attachStageHeight (square bodies)

#include <array>
#include <cstdint>

#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"

namespace kx {

constexpr int kHolderStageSlots = 12;
constexpr int kAttachStageSlots = 6;

struct CurrentTool {
    ToolRecord record;  // used 0: no tool current
    ToolLengthRecord lengthRecord;
    ArborRecord arborRecord;  // diameters enlarged by ARBOR CLEARANCE
    FeedOptTable feedTable;
    float shift = 0.0f;  // SHIFT (raised by TOOL BASE POINT)
    int pen = 0;
    AttachmentRecord attachment;  // current attachment of the machine, widths enlarged by the clearance
};

struct ToolEnvelope {
    double cornerRadius = 0.0;  // rc = |r|; oval: r as written, 0 when the oval's half-width is D/2
    double cornerCentreRadius = 0.0;
    double cornerCentreHeight = 0.0;
    double ovalB = 0.0;  // oval: semi-axis along the tool axis (f)
    double ovalA = 0.0;  // oval: semi-axis across the axis (e)
    double ovalASq = 0.0;
    double coneStartRadius = 0.0;  // flat tip of a cone-bottomed general cutter
    double coneStartRadiusSq = 0.0;
    double bottomRadius = 0.0;
    double ovalJoinHeight = 0.0;  // oval: height of the oval bottom at bottomRadius
    double cornerOuterRadius = 0.0;
    double cuttingRadius = 0.0;
    double footprintRadius = 0.0;  // cuttingRadius + g_toolClearance
    double taperRadius = 0.0;      // LENGTH3: outer radius of the first neck taper
    double neckRadius = 0.0;       // the shank's radius; cuttingRadius without a neck
    double neckTopHeight = 0.0;    // LENGTH3: height of the shank above the neck start
    double bottomRadiusSq = 0.0;
    double cornerOuterRadiusSq = 0.0;
    double cuttingRadiusSq = 0.0;
    double taperRadiusSq = 0.0;
    double neckRadiusSq = 0.0;
    double holderRadius = 0.0;
    double holderRadiusSq = 0.0;
    double chipRadiusSq = 0.0;        // vertical mill: (D/2 - tip width)²
    double radiusMillESq = 0.0;       // radius mill: e²
    double grownCuttingRadius = 0.0;  // the radii grown by one cell (UpdateToolFootprint)
    double grownTaperRadius = 0.0;
    double grownNeckRadius = 0.0;
    double grownCuttingRadiusSq = 0.0;
    double grownTaperRadiusSq = 0.0;
    double grownNeckRadiusSq = 0.0;
    std::array<double, kHolderStageSlots> holderStageRadius{};  // k = 0: the neck's top
    std::array<double, kHolderStageSlots> holderStageRadiusSq{};
    std::array<double, kAttachStageSlots> attachStageHalfWidth{};  // k = 0: holderRadius
    double attachOuterHalfWidth = 0.0;
    std::array<double, kAttachStageSlots> attachStageHeight{};    // k = 0: holderTopHeight
    std::array<double, kAttachmentStages> attachDrawHalfWidth{};  // before the clearance (tool picture)
    double cornerRadiusSq = 0.0;
    double taperSlope = 0.0;  // LENGTH3: rise per radius of the first taper (largest double at 0°)
    double neckSlope = 0.0;   // rise per radius of the neck, 0 without one
    std::array<double, kHolderStageSlots> holderStageHeight{};  // k = 0: the holder face (length L)
    double bottomSlope = 0.0;                                   // tan alpha; -1 marks an oval
    double flankSlope = 0.0;                                    // cot beta; 0 for a vertical flank
    double flankOffset = 0.0;                                   // flank height at the axis
    double holderTopHeight = 0.0;                               // the tool's length L without a holder

    // Copied from the current tool's records so that the profile functions need nothing else.
    int kind = TOOL_GENERAL;
    int concaveCorner = 0;  // the record's corner radius is 0 or negative
    int lengthForm = LENGTH_NONE;
    double neckStart = 0.0;  // L1: height of the neck's start above the tip
    double neckRise = 0.0;   // L2: LENGTH3's first taper height
    int holderPresent = 0;
    int holderForm = ARBOR_FORM_ARBOR;
    int holderCount = 0;
    std::array<int, kArborStages> holderStageFlags{};  // ARBOR3: stage j widens as a cone to stage j + 1
};

extern CurrentTool g_currentTool;
extern ToolEnvelope g_toolEnvelope;

extern float g_feedMin;  // feed range of the current tool
extern float g_feedMax;
extern int g_arborCheckAttachment;  // 1 when the holder check also covers the attachment
extern double g_toolClearance;
extern double g_growthCutting;  // grown radius minus its plain radius
extern double g_growthTaper;
extern double g_growthNeck;

// Plug-in tool state of the NC interpreter that the selection and the tool file reader clear:
// g_pluginToolActive is 1 while the plug-in tool (entry 0) is current; g_pluginToolFromFile is the
// interpreter's flag that its tool data came from a file.
extern int g_pluginToolActive;
extern int g_pluginToolFromFile;

// Makes tool n (0 to MAX MAGAZINE; 0 is the plug-in tool) current. draw 1 also refreshes the
// tool-top pen and rebuilds the tool picture; clearanceBase > 0 applies ARBOR CLEARANCE (callers
// pass 0.0 or the work pitch). A number outside the tables changes nothing; a number whose record
// is not used replaces only g_currentTool.record (with used 0).
void SelectCurrentTool(int n, int draw, double clearanceBase);
// Recomputes g_toolClearance, footprintRadius, the grown radii and the growths from the current
// envelope and the work pitch.
void UpdateToolFootprint();
// The radius at which the corner arc of an oval cutter meets the oval; 0 when no root fits.
double OvalProfileRoot(double ovalA, double ovalB, double r, double D);
// A holder or shank diameter enlarged by ARBOR CLEARANCE.
float EnlargeProfileDiameter(float d);

// Hooks of the display: the tool picture is rebuilt from the holder as stored in the tables.
struct CurrentToolHooks {
    void (*buildToolOutline)(ArborRecord holder) = nullptr;
};
extern CurrentToolHooks g_currentToolHooks;
// Rebuilds the tool picture for the holder; nothing while the display has not installed it.
inline void BuildToolOutline(ArborRecord holder) {
    if (g_currentToolHooks.buildToolOutline != nullptr) g_currentToolHooks.buildToolOutline(holder);
}

// Puts the current-tool block, the envelope and the globals above back to their start-up state.
void ResetCurrentTool();

}  // namespace kx
