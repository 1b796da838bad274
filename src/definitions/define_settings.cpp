/*
 * Turns the [Define] section of a settings profile into the program's run-time values. Text is
 * fetched by key with a default, matched against leading words or parsed as numbers, then stored
 * in globals or in the caller's RunSettings. The first block handles display, colours, pitches,
 * checks, threads and stop keys; the second handles the view angles, the magazine size that the
 * tool tables are allocated from, and thinning. Some keys only move a value away from its start-up
 * state, so what was there before the read matters. ResetDefineSettings restores the globals
 * defined here, but not those of other modules or RunSettings.
 */
#include "definitions/define_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/settings_reading.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "definitions/work_settings.h"
#include "model/common.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "platform/profile.h"

namespace kx {

// ReadChecks raises this to 1 when at least one check is in its stopping mode. It does not lower
// it again; within this code only ResetDefineSettings does.
int g_checkPauses = 0;
// This large number is also what RAPID FEEDRATE = NO gives, so "no rate set" and "NO" cannot be
// told apart afterwards.
double g_rapidFeedrate = 999999999.0;

int g_optimizeDrawing = 1;
double g_optimizeDots = 3.0;
int g_meshMode = 0;
// 0 for NO and 1 for YES. Other texts, the default DETAIL among them, leave the value as it is,
// which is 2 at start-up.
int g_displayGuidance = 2;
int g_targetAreaOn = 0;
// Meaningful only while g_targetAreaOn is 1: switching the area off leaves the last six numbers in
// place.
double g_targetArea[6] = {};
int g_colourMode = 0;
float g_workMargin[3] = {};
int g_pathAtStart = 0;
int g_pathAtResult = 1;
int g_constructionPointsOn = 0;
int g_boundaryBoxOn = 1;
int g_basicAxisOn = 1;
std::string g_progressName;
int g_autoResizeWork = 0;
int g_ignoreG00 = 0;
int g_differenceMode = 0;
int g_volumeUnitM3 = 0;
double g_expandRate = 5.0;

// The codes of ControlPointMode: 0 BOX-TOP, 1 CURRENT, 2 SPECIFY. g_loadStartMode uses the same
// codes.
int g_newControlPointMode = 0;
double g_specifiedPoint[3] = {0.0, 0.0, 100.0};
int g_loadStartMode = 0;
double g_loadSpecifiedPoint[3] = {0.0, 0.0, 100.0};

// Indexed by the REPAIR_ constants. The eight start-up values are repeated in ResetDefineSettings,
// so change both places together.
float g_repairToolSizes[8] = {0.5f, 5.0f, 1.0f, 3.0f, 0.1f, 1.0f, 1.0f, 1.0f};
// Pens for welding, grinder and paper, in that order. The brush and hera sizes have no pen key.
int g_repairToolPens[3] = {0, 0, 0};

// Bands come from the threadnc key, and the worker count is one less but never negative: 4 bands
// give 3 workers, while 1 or 0 bands give 0.
int g_cutBandCount = 0;
int g_cutWorkerCount = 0;

int g_escapeKey = VK_KEY_ESCAPE;

namespace {

constexpr std::string_view kDefine = "Define";

// The keys of [Define], read as every key of the file is (settings_reading.h).
std::string Text(const platform::ProfileFile& ini, std::string_view key, std::string_view def,
                 std::size_t size = kSettingsPathSize) {
    return settings_reading::Text(ini, kDefine, key, def, size);
}

double Number(const platform::ProfileFile& ini, std::string_view key, std::string_view def) {
    return settings_reading::Number(ini, kDefine, key, def);
}

int Integer(const platform::ProfileFile& ini, std::string_view key, std::string_view def) {
    return settings_reading::Integer(ini, kDefine, key, def);
}

// YES-style switches: 1 when the value begins with the word, else 0.
int Flag(const platform::ProfileFile& ini, std::string_view key, std::string_view def, std::string_view word) {
    return settings_reading::Flag(ini, kDefine, key, def, word);
}

// Three numbers: the first of the text and the numbers after the next two commas.
void ReadTriple(std::string_view text, double out[3]) {
    // ReadDoubleField looks for the first digit, sign or point, so the opening bracket of
    // "(127,127,255)" is passed over. A missing number becomes 0: "5" gives 5, 0, 0. An empty
    // place is not kept, because the search behind a comma runs on to the next number: "(1,,3)"
    // gives 1, 3, 0.
    int pos = 0;
    out[0] = ReadDoubleField(pos, text);
    out[1] = ReadDoubleAfterComma(pos, text);
    out[2] = ReadDoubleAfterComma(pos, text);
}

// BOX-TOP 0, CURRENT 1, SPECIFY 2, other 0.
int ControlPointMode(std::string_view v) {
    if (ValueStartsWith(v, "BOX-TOP")) return 0;
    if (ValueStartsWith(v, "CURRENT")) return 1;
    if (ValueStartsWith(v, "SPECIFY")) return 2;
    return 0;
}

// Stores the light direction as a unit vector in g_lightVector and the same direction as two
// angles in degrees in g_lightAngles: the azimuth in the XY plane, then the tilt away from the Z
// axis.
void ReadLightVector(const platform::ProfileFile& ini) {
    double v[3];
    ReadTriple(Text(ini, "LIGHT VECTOR", "(0.0,0.0,1.0)"), v);
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated comparison so that a NaN length also lands here. An infinite length
    // arises when squaring a very large component overflows; dividing by it would not give a unit
    // vector.
    if (!(length > 0.0) || !std::isfinite(length)) {
        // A light of no direction cannot shade anything: keep the default light from above.
        v[0] = 0.0;
        v[1] = 0.0;
        v[2] = 1.0;
    } else {
        for (double& c : v) c /= length;
    }
    for (int i = 0; i < 3; ++i) g_lightVector[i] = v[i];
    // Length of the vector's shadow on the XY plane. For a vertical light it is 0, the azimuth is
    // undefined and the division below would fail, so both angles are set to 0.
    const double h = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (h == 0.0) {
        g_lightAngles[0] = 0.0;
        g_lightAngles[1] = 0.0;
        return;
    }
    constexpr double toDegrees = 180.0 / std::numbers::pi;
    // Rounding can push the quotient slightly past 1, where acos would return NaN, hence the
    // clamp. acos covers only 0 to 180 degrees, so a negative Y is mirrored into the other half:
    // (0,-1,0) gives 90, then 360 - 90 = 270.
    double azimuth = std::acos(std::clamp(v[0] / h, -1.0, 1.0)) * toDegrees;
    if (v[1] < 0.0) azimuth = 360.0 - azimuth;
    g_lightAngles[0] = azimuth;
    // h is the sine of the tilt because the vector has length 1. For (1,0,1) h is about 0.707 and
    // the tilt 45 degrees. The limit of 1 again keeps rounding from producing NaN.
    g_lightAngles[1] = std::asin(std::min(h, 1.0)) * toDegrees;
}

// Fills g_targetArea and switches it on only when the value holds at least five commas, the
// separators of six numbers. The flag is set last, after the numbers are in place.
void ReadTargetArea(const platform::ProfileFile& ini) {
    const std::string v = Text(ini, "TARGET AREA", "NO");
    if (ValueStartsWith(v, "NO")) {
        g_targetAreaOn = 0;
        return;
    }
    // A box needs all six numbers; a shorter value gives no target area rather than a box with
    // made-up zero corners.
    if (std::count(v.begin(), v.end(), ',') < 5) {
        g_targetAreaOn = 0;
        return;
    }
    int pos = 0;
    g_targetArea[0] = ReadDoubleField(pos, v);
    for (int i = 1; i < 6; ++i) g_targetArea[i] = ReadDoubleAfterComma(pos, v);
    g_targetAreaOn = 1;
}

// Ties a colour key and its default text to the slot of g_colours that receives it.
struct ColourKey {
    std::string_view key;
    std::string_view def;
    int slot;
};
// ReadDefineFirstBlock walks this table, so a new colour setting needs only a row here with a
// valid slot. The pens use their own numbers 1 to 7 as slots.
constexpr ColourKey kColourKeys[] = {
    {"WORK COLOR", "(127,127,255)", COLOUR_WORK},
    {"PEN1 COLOR", "(0,255,0)", 1},
    {"PEN2 COLOR", "(255,255,0)", 2},
    {"PEN3 COLOR", "(192,192,192)", 3},
    {"PEN4 COLOR", "(191,191,0)", 4},
    {"PEN5 COLOR", "(191,0,191)", 5},
    {"PEN6 COLOR", "(0,191,191)", 6},
    {"PEN7 COLOR", "(255,0,127)", 7},
    {"UP-CUT COLOR", "(106,181,181)", COLOUR_UP_CUT},
    {"DOWN-CUT COLOR", "(0,127,255)", COLOUR_DOWN_CUT},
    {"VERTICAL-CUT COLOR", "(127,0,255)", COLOUR_VERTICAL_CUT},
    {"PENKI COLOR", "(255,127,0)", COLOUR_PENKI},
    {"WORK COLOR2", "(255,128,255)", COLOUR_WORK2},
    {"TOOL-TOP COLOR", "(255,0,128)", COLOUR_TOOL_TOP},
    {"TOOL-SIDE COLOR", "(128,128,192)", COLOUR_TOOL_SIDE},
    {"ARBOR COLOR", "(0,128,0)", COLOUR_ARBOR},
    {"ATTACHMENT COLOR", "(0,128,128)", COLOUR_ATTACHMENT},
    {"TOP-PATH COLOR", "(255,0,0)", COLOUR_TOP_PATH},
    {"CONTROL-PATH COLOR", "(255,128,0)", COLOUR_CONTROL_PATH},
    {"CUT-PATH COLOR", "(255,0,255)", COLOUR_CUT_PATH},
    {"CONSTRUCTION COLOR", "(255,255,0)", COLOUR_CONSTRUCTION},
    {"PLUS COLOR", "(255,255,0)", COLOUR_PLUS},
    {"MINUS COLOR", "(255,0,0)", COLOUR_MINUS},
    {"BACKGROUND", "(255,255,255)", COLOUR_BACKGROUND},
};

// A pitch must be a positive finite length: anything else would give no cells or endless steps.
bool UsablePitch(double p) { return p > 0.0 && std::isfinite(p); }

// Sets the work pitch and then the move pitch. A pitch that is already non-zero on entry is kept
// and its key is not read, so a caller that wants the file's value must pass 0.
void ReadPitches(const platform::ProfileFile& ini, RunSettings& run) {
    WorkGrid& grid = g_workGrid;
    // 0 or less means no lower bound for the automatic pitch.
    const double minPitch = Number(ini, "MINIMUM PITCH(WORK)", "0.001");
    g_minWorkPitch = std::isfinite(minPitch) ? minPitch : 0.001;

    if (grid.pitch == 0.0) {
        const std::string v = Text(ini, "PITCH(WORK)", "1.0");
        if (ValueStartsWith(v, "AUTO")) {
            grid.pitch = grid.requestedPitch = 1.0;
            g_autoWorkPitch = 1;
            // The text behind AUTO is an optional cell limit: "AUTO 500000" gives 500000, while
            // plain "AUTO" converts to 0 and takes the default limit.
            const int limit = ConvertIntegerText(std::string_view(v).substr(4));
            g_autoPitchCellLimit = limit > 0 ? static_cast<std::uint32_t>(limit) : kDefaultAutoPitchCellLimit;
        } else {
            // Text that is no number converts to 0, which UsablePitch rejects, so it ends as a
            // pitch of 1.0 just as a negative value does.
            const double p = ConvertNumberText(v);
            grid.pitch = grid.requestedPitch = UsablePitch(p) ? p : 1.0;
            g_autoWorkPitch = 0;
        }
    }
    if (run.movePitch == 0.0) {
        const std::string v = Text(ini, "PITCH(MOVE)", "1.0");
        if (ValueStartsWith(v, "AUTO")) {
            run.autoMovePitch = 1;
            const double rate = ConvertNumberText(std::string_view(v).substr(4));
            run.movePitchRate = UsablePitch(rate) ? rate : 1.0;
            // An automatic move pitch is a multiple of the work pitch, which is why the work pitch
            // must be settled first. "AUTO0.5" with a work pitch of 2.0 gives 1.0.
            run.movePitch = run.movePitchRate * grid.pitch;
        } else {
            const double p = ConvertNumberText(v);
            run.movePitch = UsablePitch(p) ? p : 1.0;
            run.autoMovePitch = 0;
        }
    }
}

// Reads the check modes, the rapid feedrate and the clearances. INTERFERENCE sets both the tool
// and the arbor mode, and ARBOR CHECK may then replace the arbor part, so the two must stay in
// this order.
void ReadChecks(const platform::ProfileFile& ini, RunSettings& run) {
    const std::string interference = Text(ini, "INTERFERENCE", "YES");
    if (ValueStartsWith(interference, "NO")) {
        run.interferenceMode = 0;
        run.arborCheckMode = 1;
    } else if (ValueStartsWith(interference, "TOOL")) {
        run.interferenceMode = 1;
        run.arborCheckMode = 1;
    } else if (ValueStartsWith(interference, "ARBOR")) {
        run.interferenceMode = 0;
        run.arborCheckMode = 3;
    } else if (ValueStartsWith(interference, "STOP")) {
        run.interferenceMode = 2;
        run.arborCheckMode = 3;
    } else {
        run.interferenceMode = 1;
        run.arborCheckMode = 3;
    }

    const std::string length = Text(ini, "LENGTH TYPE", "TYPE1");
    if (ValueStartsWith(length, "TYPE2")) g_lengthType = 2;
    else if (ValueStartsWith(length, "TYPE3")) g_lengthType = 3;
    else if (ValueStartsWith(length, "TYPE4")) g_lengthType = 4;
    else g_lengthType = 1;

    // The default "NG" matches none of the words below, so without this key the arbor mode chosen
    // by INTERFERENCE stands. With INTERFERENCE = TOOL the mode is 1, and ARBOR CHECK = STOP then
    // makes it 4.
    const std::string arbor = Text(ini, "ARBOR CHECK", "NG");
    if (ValueStartsWith(arbor, "NO")) run.arborCheckMode = 0;
    else if (ValueStartsWith(arbor, "OUTPUT")) run.arborCheckMode = 1;
    else if (ValueStartsWith(arbor, "CUT")) run.arborCheckMode = 2;
    else if (ValueStartsWith(arbor, "YES")) run.arborCheckMode = 3;
    else if (ValueStartsWith(arbor, "STOP")) run.arborCheckMode = 4;

    // Shared by the height and chip checks: 0 off, 1 for OUTPUT, 3 for STOP, and 2 for other texts
    // such as YES.
    auto outputCheck = [&](std::string_view key) {
        const std::string v = Text(ini, key, "NO");
        if (ValueStartsWith(v, "NO")) return 0;
        if (ValueStartsWith(v, "OUTPUT")) return 1;
        if (ValueStartsWith(v, "STOP")) return 3;
        return 2;
    };
    run.heightCheckMode = outputCheck("HEIGHT CHECK");
    run.chipCheckMode = outputCheck("CHIP-W CHECK");

    const std::string spindle = Text(ini, "SPINDLE CHECK", "NO");
    if (ValueStartsWith(spindle, "NO")) run.spindleCheckMode = 0;
    else if (ValueStartsWith(spindle, "STOP")) run.spindleCheckMode = 2;
    else run.spindleCheckMode = 1;
    // The stopping mode has a different number in each check: 2 for interference and spindle, 4
    // for arbor, 3 for height and chip. If one of those codes changes, this test must follow.
    if (run.interferenceMode == 2 || run.arborCheckMode == 4 || run.heightCheckMode == 3 || run.chipCheckMode == 3 ||
        run.spindleCheckMode == 2)
        g_checkPauses = 1;

    const std::string rapid = Text(ini, "RAPID FEEDRATE", "999999999.0");
    g_rapidFeedrate = ValueStartsWith(rapid, "NO") ? 999999999.0 : ConvertNumberText(rapid);

    // A text that is neither NO nor YES is taken as the clearance itself: "0.5" selects
    // CLEARANCE_VALUE and stores 0.5. For NO and YES the stored value is left untouched, so it has
    // to be read together with the mode.
    auto clearance = [&](std::string_view key, int& mode, double& value) {
        const std::string v = Text(ini, key, "NO");
        if (ValueStartsWith(v, "NO")) {
            mode = CLEARANCE_NO;
        } else if (ValueStartsWith(v, "YES")) {
            mode = CLEARANCE_YES;
        } else {
            mode = CLEARANCE_VALUE;
            value = ConvertNumberText(v);
        }
    };
    clearance("TOOL CLEARANCE", g_toolClearanceMode, g_toolClearanceValue);
    clearance("ARBOR CLEARANCE", g_arborClearanceMode, g_arborClearanceValue);
}

// NO 0, ON 1, OFF 0, other 1.
int OnOffSwitch(const std::string& v) {
    if (ValueStartsWith(v, "NO")) return 0;
    if (ValueStartsWith(v, "ON")) return 1;
    if (ValueStartsWith(v, "OFF")) return 0;
    return 1;
}

// Reads how the difference is painted. The caller skips it when g_jobDiffPaint is set, so that the
// file does not overwrite those values.
void ReadDifferenceKeys(const platform::ProfileFile& ini) {
    g_diffArea = ValueStartsWith(Text(ini, "DIFFERENCE AREA", "PLUS"), "MINUS") ? -1 : 1;
    g_diffMargin = Number(ini, "DIFFERENCE MARGIN", "0.01");
    g_diffDirection = ValueStartsWith(Text(ini, "DIFFERENCE DIRECTION", "HEIGHT"), "NORMAL") ? 1 : 0;
    const std::string colour = Text(ini, "DIFFERENCE COLOR", "PENKI");
    // "PENKI" also begins with "PEN", so it has to be excluded before the pen number is read.
    // "PEN3" selects pen 3, and a number outside 1 to 7, as in "PEN9", falls back to pen 1. For
    // PENKI and unknown words g_diffUsePen and g_diffPen keep their earlier values.
    if (!ValueStartsWith(colour, "PENKI") && ValueStartsWith(colour, "PEN")) {
        const int pen = ConvertIntegerText(std::string_view(colour).substr(3));
        g_diffUsePen = 1;
        g_diffPen = (pen >= 1 && pen <= 7) ? pen : 1;
    }
    g_diffKeepColour = ValueStartsWith(Text(ini, "DIFFERENCE KEEP SAME COLOR", "NO"), "YES") ? 0 : 1;
    g_diffWidth = Number(ini, "DIFFERENCE OFFSET", "0.0");
}

}  // namespace

std::uint32_t ParseSettingColour(std::string_view value) {
    // The sizes must agree as well, so only the whole word counts and a longer text that merely
    // begins with BLACK or WHITE goes on to the number reader.
    auto equalsNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && ValueStartsWith(a, b);
    };
    if (equalsNoCase(value, "BLACK")) return 0;
    if (equalsNoCase(value, "WHITE")) return MakeColour(255, 255, 255);
    double rgb[3];
    ReadTriple(value, rgb);
    int c[3];
    // Fractions are cut off and each channel is kept within a byte: "(300,-5,12.9)" gives 255, 0,
    // 12. Text without numbers gives three zeros, which is black.
    for (int i = 0; i < 3; ++i) c[i] = std::clamp(TruncateToInt(rgb[i]), 0, 255);
    return MakeColour(c[0], c[1], c[2]);
}

void ReadColourSetting(const platform::ProfileFile& ini, std::string_view key, std::string_view defaultText,
                       std::uint32_t& colour) {
    colour = ParseSettingColour(Text(ini, key, defaultText));
}

// Returns 0 for NO or OFF, the processor count for ON or YES, otherwise the number in the text. ON
// gives at least 1 even if the processor count is 0. A number is held between 0 and
// kMaxThreadBands, so negative values and unknown words give 0.
int ParseThreadCount(std::string_view value, int processorCount) {
    if (ValueStartsWith(value, "NO") || ValueStartsWith(value, "OFF")) return 0;
    if (ValueStartsWith(value, "ON") || ValueStartsWith(value, "YES"))
        return std::clamp(processorCount, 1, kMaxThreadBands);
    return std::clamp(ConvertIntegerText(value), 0, kMaxThreadBands);
}

// Reads the larger part of [Define]. The control point, the offset value and the difference keys
// are left alone when g_startPosGiven, g_jobOffset or g_jobDiffPaint says they are already given,
// so those flags must be set before this call, as must g_processorCount.
void ReadDefineFirstBlock(const platform::ProfileFile& ini, RunSettings& run) {
    ReadLightVector(ini);
    g_optimizeDrawing = Flag(ini, "OPTIMIZE DRAWING", "YES", "YES");
    // At least 1, whatever the file says, so zero and negative counts do not get through.
    g_optimizeDots = std::max(1.0, Number(ini, "OPTIMIZE DOTS", "3"));
    g_meshMode = Flag(ini, "MESH MODE", "NO", "YES");
    const std::string guidance = Text(ini, "DISPLAY GUIDANCE", "DETAIL");
    if (ValueStartsWith(guidance, "NO")) g_displayGuidance = 0;
    else if (ValueStartsWith(guidance, "YES")) g_displayGuidance = 1;
    ReadTargetArea(ini);
    g_colourMode = ValueStartsWith(Text(ini, "COLOR MODE", "TOOL-PEN"), "TOOL-PEN") ? 0 : 1;
    // Only PEN is acted on here. SPECIFIED and other texts leave g_toolTopColourMode at the value
    // it had before the read.
    if (ValueStartsWith(Text(ini, "TOOL-TOP COLOR MODE", "SPECIFIED"), "PEN")) g_toolTopColourMode = 0;
    for (const ColourKey& k : kColourKeys) ReadColourSetting(ini, k.key, k.def, g_colours[k.slot]);

    g_workMargin[0] = static_cast<float>(Number(ini, "WORK MARGIN(X)", "0.0"));
    g_workMargin[1] = static_cast<float>(Number(ini, "WORK MARGIN(Y)", "0.0"));
    g_workMargin[2] = static_cast<float>(Number(ini, "WORK MARGIN(Z)", "0.0"));
    if (!g_startPosGiven) ReadTriple(Text(ini, "CONTROL POINT", "(0.0,0.0,0.0)"), g_controlPoint);
    // Two pairs of keys differ only by a trailing D: the ones with it fill the g_load values, the
    // ones without it fill the new control point mode and g_specifiedPoint.
    g_loadStartMode = ControlPointMode(Text(ini, "NEW CONTROL POINTD", "BOX-TOP"));
    g_newControlPointMode = ControlPointMode(Text(ini, "NEW CONTROL POINT", "BOX-TOP"));
    ReadTriple(Text(ini, "SPECIFIED POINTD", "(0.0,0.0,100.0)"), g_loadSpecifiedPoint);
    ReadTriple(Text(ini, "SPECIFIED POINT", "(0.0,0.0,100.0)"), g_specifiedPoint);

    const std::string base = Text(ini, "TOOL BASE POINT", "BOTTOM");
    if (ValueStartsWith(base, "BALL-CENTER")) g_toolBasePoint = TOOL_BASE_BALL_CENTER;
    else if (ValueStartsWith(base, "F-CENTER")) g_toolBasePoint = TOOL_BASE_F_CENTER;
    else if (ValueStartsWith(base, "LENGTH-TOP")) g_toolBasePoint = TOOL_BASE_LENGTH_TOP;
    else if (ValueStartsWith(base, "ARBOR-TOP")) g_toolBasePoint = TOOL_BASE_ARBOR_TOP;
    else g_toolBasePoint = TOOL_BASE_BOTTOM;

    ReadPitches(ini, run);

    g_repairToolSizes[REPAIR_WELDING_HEIGHT] = static_cast<float>(Number(ini, "WELDING(HEIGHT)", "0.5"));
    g_repairToolSizes[REPAIR_WELDING_WIDTH] = static_cast<float>(Number(ini, "WELDING(WIDTH)", "5.0"));
    g_repairToolPens[0] = Integer(ini, "WELDING(PEN)", "0");
    g_repairToolSizes[REPAIR_GRINDER_DEPTH] = static_cast<float>(Number(ini, "GRINDER(DEPTH)", "1.0"));
    g_repairToolSizes[REPAIR_GRINDER_WIDTH] = static_cast<float>(Number(ini, "GRINDER(WIDTH)", "3.0"));
    g_repairToolPens[1] = Integer(ini, "GRINDER(PEN)", "0");
    g_repairToolSizes[REPAIR_PAPER_DEPTH] = static_cast<float>(Number(ini, "PAPER(DEPTH)", "0.1"));
    g_repairToolSizes[REPAIR_PAPER_WIDTH] = static_cast<float>(Number(ini, "PAPER(WIDTH)", "1.0"));
    g_repairToolPens[2] = Integer(ini, "PAPER(PEN)", "0");
    g_repairToolSizes[REPAIR_BRUSH_WIDTH] = static_cast<float>(Number(ini, "BRUSH(WIDTH)", "1.0"));
    g_repairToolSizes[REPAIR_HERA_WIDTH] = static_cast<float>(Number(ini, "HERA(WIDTH)", "1.0"));

    ReadChecks(ini, run);

    g_pathAtStart = Flag(ini, "PATH(START)", "NO", "YES");
    g_pathAtResult = Flag(ini, "PATH(RESULT)", "YES", "YES");
    // This switch, BOUNDARY BOX and PERSPECTIVE can only be turned off here. Reading a file that
    // says ON does not bring back a 0 left by an earlier read.
    if (ValueStartsWith(Text(ini, "TOOL DISPLAY", "ON"), "OFF")) g_toolDisplayOn = 0;
    g_constructionPointsOn = Flag(ini, "CONSTRUCTION POINT", "OFF", "ON");
    if (ValueStartsWith(Text(ini, "BOUNDARY BOX", "ON"), "OFF")) g_boundaryBoxOn = 0;
    g_basicAxisOn = OnOffSwitch(Text(ini, "BASIC AXIS", "YES"));
    g_progressBarOn = OnOffSwitch(Text(ini, "PROGRESS BAR", "YES"));
    g_progressName = Text(ini, "PROGRESS NAME", "", kProgressNameSize);
    {
        // YES and FULL have the same effect; other texts switch the automatic resizing off.
        const std::string v = Text(ini, "UPDATE", "NO");
        g_autoResizeWork = (ValueStartsWith(v, "YES") || ValueStartsWith(v, "FULL")) ? 1 : 0;
    }
    run.soundsOn = ValueStartsWith(Text(ini, "SOUND", "OFF"), "OFF") ? 0 : 1;
    g_ignoreG00 = Flag(ini, "IGNORE G00", "NO", "YES");
    if (ValueStartsWith(Text(ini, "DIFFERENCE MODE", "TMP"), "ALWAYS")) g_differenceMode = 1;
    else g_differenceMode = 0;

    g_cutBandCount = ParseThreadCount(Text(ini, "threadnc", "NO"), g_processorCount);
    g_cutWorkerCount = std::max(0, g_cutBandCount - 1);
    // A 64-bit build names the offset threads MULTI THREAD; a file written for the 32-bit build
    // still says threadno, which is honoured when MULTI THREAD is absent.
    std::string offsetThreads;
    // Find is used directly because a default text would hide whether the key is absent.
    // CutToField then applies the kSettingsPathSize limit. With neither key present "YES" is
    // assumed, so offset threads follow the processor count, whereas threadnc defaults to none.
    if (auto v = ini.Find(kDefine, "MULTI THREAD")) offsetThreads = platform::CutToField(*v, kSettingsPathSize);
    else if (auto t = ini.Find(kDefine, "threadno")) offsetThreads = platform::CutToField(*t, kSettingsPathSize);
    else offsetThreads = "YES";
    g_offsetThreadCount = ParseThreadCount(offsetThreads, g_processorCount);
    g_offsetWorkerCount = std::max(0, g_offsetThreadCount - 1);

    // The word is compared from the start of the value, so the default "mm3" does not match "m3"
    // and gives 0.
    g_volumeUnitM3 = Flag(ini, "VOLUME UNIT", "mm3", "m3");
    if (!g_jobOffset) g_offsetValue = static_cast<float>(Number(ini, "OFFSET VALUE", "5.0"));

    // Unknown texts fall back to the control key here, and to the escape key for ESCAPE KEY below.
    const std::string stop = Text(ini, "STOP KEY", "CTRL");
    if (ValueStartsWith(stop, "SPACE")) run.stopKey = VK_KEY_SPACE;
    else if (ValueStartsWith(stop, "PAUSE")) run.stopKey = VK_KEY_PAUSE;
    else run.stopKey = VK_KEY_CONTROL;
    const std::string escape = Text(ini, "ESCAPE KEY", "ESC");
    if (ValueStartsWith(escape, "BREAK")) g_escapeKey = VK_KEY_BREAK;
    else if (ValueStartsWith(escape, "PAUSE")) g_escapeKey = VK_KEY_PAUSE;
    else g_escapeKey = VK_KEY_ESCAPE;

    if (ValueStartsWith(Text(ini, "PERSPECTIVE", "ON"), "OFF")) g_perspective = 0;
    g_discolorationMode = Flag(ini, "DISCOLORATION MODE", "OFF", "ON");
    g_shadeBandTop = static_cast<float>(Number(ini, "DISCOLORATION UPPER LEVEL", "0.0"));
    g_shadeBandBottom = static_cast<float>(Number(ini, "DISCOLORATION LOWER LEVEL", "0.0"));
    if (!g_jobDiffPaint) ReadDifferenceKeys(ini);
    g_imeVersionNew = ValueStartsWith(Text(ini, "IME VERSION", "NEW"), "OLD") ? 0 : 1;
}

// Reads the view angles, expand rate, magazine size and thinning. It allocates the tool tables on
// the way, so code that fills them has to run after this call.
void ReadDefineSecondBlock(const platform::ProfileFile& ini) {
    // The file's angles become both the current view and the home view.
    g_viewAzimuth = g_homeAngles[0] = static_cast<float>(Number(ini, "ANGLE-A", "315.0"));
    g_viewElevation = g_homeAngles[1] = static_cast<float>(Number(ini, "ANGLE-B", "45.0"));
    g_expandRate = Number(ini, "EXPAND RATE", "5.0");

    // The magazine size sizes every tool table: a missing or non-positive size takes the default,
    // a huge one is kept within kMaxMagazineLimit.
    const int magazine = Integer(ini, "MAX MAGAZINE", "200");
    // The limit must be final before AllocToolTables runs, since the tables are sized from it. A
    // magazine size of 0 gives kDefaultMaxMagazine, and one above kMaxMagazineLimit gives that
    // limit.
    g_maxMagazine = magazine < 1 ? kDefaultMaxMagazine : std::min(magazine, kMaxMagazineLimit);
    AllocToolTables();

    // Thinning divides the grid by the count: fewer than 2 would do nothing or divide by zero.
    g_thinCount = std::clamp(Integer(ini, "THIN COUNT", "5"), kMinThinCount, kMaxThinCount);
    // Any value that does not begin with ADD gives 0, for this edge and for the Y edge.
    g_thinXEdge = ValueStartsWith(Text(ini, "THIN X-EDGE", "ADD"), "ADD") ? 1 : 0;
    g_thinYEdge = ValueStartsWith(Text(ini, "THIN Y-EDGE", "ADD"), "ADD") ? 1 : 0;
}

// Puts each global defined at the top back to its initial value. The numbers are written out a
// second time, so a changed initialiser or a new global needs the same change here. Call it before
// reading another profile, otherwise one-way settings such as g_checkPauses and g_boundaryBoxOn
// carry over.
void ResetDefineSettings() {
    g_checkPauses = 0;
    g_rapidFeedrate = 999999999.0;
    g_optimizeDrawing = 1;
    g_optimizeDots = 3.0;
    g_meshMode = 0;
    g_displayGuidance = 2;
    g_targetAreaOn = 0;
    for (double& v : g_targetArea) v = 0.0;
    g_colourMode = 0;
    for (float& v : g_workMargin) v = 0.0f;
    g_pathAtStart = 0;
    g_pathAtResult = 1;
    g_constructionPointsOn = 0;
    g_boundaryBoxOn = 1;
    g_basicAxisOn = 1;
    g_progressName.clear();
    g_autoResizeWork = 0;
    g_ignoreG00 = 0;
    g_differenceMode = 0;
    g_volumeUnitM3 = 0;
    g_expandRate = 5.0;
    g_newControlPointMode = g_loadStartMode = 0;
    // Both points return to (0, 0, 100), matching their initialisers.
    for (int i = 0; i < 3; ++i) g_specifiedPoint[i] = g_loadSpecifiedPoint[i] = (i == 2 ? 100.0 : 0.0);
    const float sizes[8] = {0.5f, 5.0f, 1.0f, 3.0f, 0.1f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 8; ++i) g_repairToolSizes[i] = sizes[i];
    for (int& p : g_repairToolPens) p = 0;
    g_cutBandCount = g_cutWorkerCount = 0;
    g_escapeKey = VK_KEY_ESCAPE;
}

}  // namespace kx
