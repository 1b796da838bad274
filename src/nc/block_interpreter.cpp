#include "nc/block_interpreter.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "definitions/controller_file.h"
#include "definitions/tool_tables.h"
#include "model/run_values.h"
#include "nc/arc_geometry.h"
#include "nc/block_scan.h"
#include "nc/controller_view.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_warnings.h"
#include "nc/nurbs_moves.h"
#include "nc/plugin_tools.h"
#include "nc/prescan.h"
#include "nc/word_readers.h"

namespace kx {

double g_lastLengthOffset = 0.0;
int g_skipMove = 0;

namespace detail {

void RaiseNumberRange(const char* what, long long number) {
    if (g_ncError > 0) return;
    g_ncError = NC_ERR_NUMBER_RANGE;
    g_ncErrorName = std::string(what) + std::to_string(number);
}

int CheckedOffsetIndex(const char* letter, long long number) {
    if (number < 0 || number >= kOffsetMemorySize) {
        RaiseNumberRange(letter, number);
        return -1;
    }
    return static_cast<int>(number);
}

void SwitchWorkSystem(int index, bool withShifts) {
    if (index < 0 || index >= kWorkOffsetCount) return;
    double next[3];
    for (int a = 0; a < 3; ++a) {
        next[a] = withShifts ? g_externalShift[a] + g_workOffsets[0][a] + g_workOffsets[index][a] +
                                   g_localShifts[index][a]
                             : g_workOffsets[index][a];
    }
    for (int a = 0; a < 3; ++a) {
        // The block's own start goes with the position, so that a move or an arc of this block
        // starts where the tool stands.
        g_move.prev[a] += g_workOffset[a] - next[a];
        g_move.target[a] += g_workOffset[a] - next[a];
        g_move.endM[a] += g_workOffset[a] - next[a];
        g_workOffset[a] = next[a];
        g_runCore.controlPoint[a] = g_move.target[a];
    }
    g_workIndex = index;
}

}  // namespace detail

namespace {

using detail::BlockScan;

void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

bool Fanuc() {
    return g_dialectCode == DIALECT_FANUC;
}
bool Osp() {
    return g_dialectCode == DIALECT_OSP;
}
bool Heidenhain() {
    return g_dialectCode == DIALECT_HEIDENHAIN;
}

int AxisOfLetter(char c, const char letters[3]) {
    for (int a = 0; a < 3; ++a)
        if (c == letters[a]) return a;
    return -1;
}

// The digits behind the point of a G number ("54.1" gives 1, "6.2" gives 2); -1 without a point
// or with anything else behind it. Trailing blanks are ignored.
int FractionOf(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return -1;
    std::size_t end = text.size();
    while (end > dot + 1 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    if (end == dot + 1) return -1;
    int value = 0;
    for (std::size_t i = dot + 1; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        if (value < 100000) value = value * 10 + (text[i] - '0');
    }
    return value;
}

double LengthOffsetOf(int h) {
    if (h < 0 || h >= kOffsetMemorySize) return 0.0;
    return static_cast<double>(g_hLength[static_cast<std::size_t>(h)]) +
           static_cast<double>(g_hLengthWear[static_cast<std::size_t>(h)]);
}

void LengthOffsetOn(int sign) {
    g_move.lengthOffset = sign * LengthOffsetOf(g_hNumber);
    g_lengthCompSign = sign;
    g_lastLengthOffset = g_move.lengthOffset;
}

void LengthOffsetOff() {
    g_move.lengthOffset = 0.0;
    g_lengthCompSign = 0;
}

void CancelCycle() {
    g_cycle.r = 0.0;
    g_cycle.code = CYCLE_NONE;
}

// ---- axis words -----------------------------------------------------------------------------

void HandleAxisWord(BlockScan& s, int axis) {
    if (g_g49Pending == 1 && g_blockG != 49) g_g49Pending = 2;
    g_cycle.blockHasAxisWord = 1;
    double value = 0.0;
    ReadCoordinateWord(&s.col, s.line, &value);
    const int g = g_blockG;
    if (g_cycle.code != CYCLE_NONE && axis == g_planeAxes[2]) {
        g_cycle.depth = value;
        return;
    }
    if (g == 52 && Fanuc()) {
        const int w = (g_workIndex >= 0 && g_workIndex < kWorkOffsetCount) ? g_workIndex : 0;
        g_localShifts[w][axis] = g_distanceMode == 1 ? g_localShifts[w][axis] + value : value;
        return;
    }
    if (g == 53) {
        // The machine position is taken in the work system in force: the next incremental word
        // goes on from where the tool then stands.
        g_move.target[axis] = value - g_workOffset[axis];
        g_programmedPoint[axis] = g_move.target[axis];
        return;
    }
    if (g == 51) {
        g_scaleCentre[axis] = value;
        return;
    }
    if (g < 501) {
        if (g_rotation.state == ROTATION_DEFINING) {
            if (RotationLevel* lv = RotationLevelBeingDefined()) {
                lv->centre[axis] = value;
                s.rotationCentreGiven[axis] = true;
            }
            return;
        }
        if (g_refReturn.kind == REF_RETURN_G28_G30) {
            g_refReturn.intermediate[axis] = g_distanceMode == 1 ? value + g_move.endM[axis] : value;
            g_refReturn.intermediateGiven[axis] = 1;
            return;
        }
        if (g_refReturn.kind == REF_RETURN_G29) {
            g_refReturn.g29Point[axis] = g_distanceMode == 1 ? value + g_refReturn.intermediate[axis] : value;
            g_refReturn.g29PointGiven[axis] = 1;
            return;
        }
        if (g_g10L == 2) {
            if (!s.g10NumberGiven) return;
            const int p = s.g10Number;
            if (p < 0 || p >= kWorkOffsetCount) return;  // refused at the P word
            const double stored = g_distanceMode == 1 ? value + g_workOffsets[p][axis] : value;
            g_workOffsets[p][axis] = stored;
            // The active frame follows an edit of its own entry or of the common one.
            if (p == 0 || p == g_workIndex) {
                const int w = g_workIndex;
                if (w > 0 && w < kWorkOffsetCount && Fanuc())
                    g_workOffset[axis] = g_externalShift[axis] + g_workOffsets[0][axis] +
                                         g_workOffsets[w][axis] + g_localShifts[w][axis];
                else if (w >= 0 && w < kWorkOffsetCount)
                    g_workOffset[axis] = g_workOffsets[w][axis];
            }
            return;
        }
        // Standard target.
        if (g_axisNegative[axis] != 0) value = -value;
        const bool g92 = g == 92;
        if (g_distanceMode == 1 && !g92) value += g_programmedPoint[axis];
        g_programmedPoint[axis] = value;
        if (g_scaleMirror.scaleOn != 0 && !g92) ScaleCoordinate(axis, &value);
        g_move.target[axis] = value;
        if (Osp() && g_cycle.ospG71Pending != 0 && axis == 2) {
            g_cycle.ospG71Level = value;
            g_cycle.ospG71Pending = 0;
        }
        return;
    }
    if (g == 501) {
        g_scaleMirror.mirrorCentre[axis] = value;
        g_scaleMirror.mirrorAxes[axis] = 0;
        if (g_scaleMirror.mirrorAxes[0] == 0 && g_scaleMirror.mirrorAxes[1] == 0 &&
            g_scaleMirror.mirrorAxes[2] == 0)
            g_scaleMirror.mirrorOn = 0;
        return;
    }
    if (g == 511) {
        g_scaleMirror.mirrorCentre[axis] = value;
        g_scaleMirror.mirrorAxes[axis] = 1;
        g_scaleMirror.mirrorOn = 1;
    }
}

// ---- G words --------------------------------------------------------------------------------

void HandleWorkSystemWord(BlockScan& s, int g, int fraction) {
    int index = 1;
    if (g >= 55) {
        index = g - 53;
    } else if (s.col < s.last && s.line[static_cast<std::size_t>(s.col)] == 'P') {
        ++s.col;
        int p = 0;
        ReadIntWord(&s.col, s.line, &p);
        if (p < 1 || static_cast<long long>(p) + 6 >= kWorkOffsetCount) {
            detail::RaiseNumberRange("G54.1 P", p);
            s.ended = true;
            return;
        }
        index = p + 6;
    } else if (fraction == 1) {
        index = 7;
    }
    detail::SwitchWorkSystem(index, true);
}

void HandleDwell(BlockScan& s) {
    g_cycle.dwellInBlock = 1;
    if (Heidenhain()) return;
    const char second = Osp() ? 'F' : g_axisLetters[0];
    for (int c = s.col; c < s.last; ++c) {
        const char ch = s.line[static_cast<std::size_t>(c)];
        if (ch == '(') {
            SkipComment(&c, s.line);
            --c;
            continue;
        }
        if (ch == 'P' || ch == second) {
            int col = c + 1;
            ReadUnitWord(&col, s.line, &g_cycle.p);
            s.col = c + 1;
            return;
        }
    }
    s.ended = true;
}

void CompensationOn(int g) {
    int side = g == 41 ? 1 : -1;
    if (g_planeCode < 0) side = -side;
    g_compSide = side;
    if (Heidenhain()) {
        const int t = g_currentToolNo;
        double radius = 0.0;
        if (t >= 0 && t < kOffsetMemorySize)
            radius = static_cast<double>(g_dRadius[static_cast<std::size_t>(t)]) +
                     static_cast<double>(g_dRadiusWear[static_cast<std::size_t>(t)]);
        if (radius == 0.0 && IsToolNumber(t))
            radius = static_cast<double>(g_toolRecords[static_cast<std::size_t>(t)].diameter) * 0.5;
        g_move.cutterRadius = static_cast<double>(static_cast<float>(side * radius));
    } else {
        const int d = g_dNumber;
        const float value = (d >= 0 && d < kOffsetMemorySize) ? g_dRadius[static_cast<std::size_t>(d)] +
                                                                    g_dRadiusWear[static_cast<std::size_t>(d)]
                                                              : 0.0f;
        g_move.cutterRadius = static_cast<double>(static_cast<float>(side) * value);
    }
    if (g_compState == COMP_OFF) {
        g_compState = COMP_ON;
    } else if (g_compState == (ncfg::PreReadOn() ? COMP_LOOKAHEAD_CANCEL_PENDING : COMP_CANCEL_PENDING)) {
        // Left as it is, the pending cancel would take the next contour element and the contour
        // after it would be cut without the offset: the compensation carries out the cancel here
        // and starts again from this block.
        g_compRestartInBlock = 1;
    }
}

void HandleCycleG(int g) {
    const double toolAxisPrev = g_move.prev[g_planeAxes[2]];
    if (Heidenhain()) {
        g_cycle.blockCode = g;
        return;
    }
    g_cycle.distanceMode = g_distanceMode;
    if (g == 73 || g == 74 || g == 76 || (g >= 81 && g <= 89)) {
        g_cycle.code = g;
        g_cycle.initialLevel = toolAxisPrev;
        g_cycle.repeat = 1;
    } else if (g == 80) {
        CancelCycle();
        if (g_cycle.returnMode == 0) g_programmedPoint[g_planeAxes[2]] = toolAxisPrev;
    } else {
        CancelCycle();
    }
}

void RaiseUnsupported(const char* code) {
    if (g_ncError > 0) return;
    g_ncError = NC_ERR_UNSUPPORTED_CODE;
    g_ncErrorName = code;
}

// ---- the G codes ----------------------------------------------------------------------------
// One handler per G code (or run of codes that act alike), found through kGWords.

// The G number as the block gives it: its digits behind the point and the code it counts as.
struct GWord {
    int g = 0;
    int fraction = -1;
};

// G0 to G3: the motion mode (an arc turns the other way in a mirrored plane).
void MotionG(BlockScan&, GWord w) {
    int mode = w.g;
    if (g_planeCode < 0 && (w.g == 2 || w.g == 3)) mode = 5 - w.g;
    g_move.motion = mode;
    g_arcDirection = mode;
    if (mode == 2 || mode == 3) g_arcFlipPending = 1;
    CancelCycle();
}

void DwellG(BlockScan& s, GWord) {
    HandleDwell(s);
}

// G6.2: the NURBS blocks that follow.
void NurbsG(BlockScan& s, GWord w) {
    if (w.fraction != 2) return;
    ReadNurbsBlocks(&s.col, s.line, 'K');
    g_move.motion = MOVE_NURBS;
    s.ended = true;
}

void DataSettingG(BlockScan&, GWord) {
    if (Fanuc() && g_offsetMemoryType != 0) g_g10InBlock = 1;
}

void OspWorkSelectG(BlockScan&, GWord w) {
    if (Osp()) g_ospWorkSelect = w.g == 15 ? 2 : 1;
}

void PlaneG(BlockScan&, GWord w) {
    g_planeCode = w.g;
    SelectPlaneAxes();
}

// G20: inch input is not taken.
void InchG(BlockScan& s, GWord) {
    RaiseUnsupported("G20");
    s.ended = true;
}

void ReferenceCheckG(BlockScan&, GWord) {
    g_refReturn.kind = REF_RETURN_G27;
}

// G28 and G30: the return to the first or the second reference point.
void ReferenceReturnG(BlockScan&, GWord w) {
    g_refReturn.kind = REF_RETURN_G28_G30;
    g_refReturn.pointIndex = w.g == 28 ? 0 : 1;
}

void ReturnFromReferenceG(BlockScan&, GWord) {
    g_refReturn.kind = REF_RETURN_G29;
}

void CornerArcG(BlockScan&, GWord) {
    g_rotation.cornerArcRequest = 1;
}

void CompensationOffG(BlockScan&, GWord) {
    g_compSide = 0;
    g_compRestartInBlock = 0;
    if (!ncfg::PreReadOn()) {
        if (g_compState == COMP_ON) g_compState = COMP_CANCEL_PENDING;
    } else if (g_compState == COMP_LOOKAHEAD_ON) {
        g_compState = COMP_LOOKAHEAD_CANCEL_PENDING;
    } else if (g_compState <= COMP_LOOKAHEAD_STARTUP) {
        g_compState = COMP_OFF;
    }
}

void CompensationOnG(BlockScan&, GWord w) {
    CompensationOn(w.g);
}

void LengthOffsetG(BlockScan&, GWord w) {
    if (Fanuc()) LengthOffsetOn(w.g == 43 ? 1 : -1);
}

void LengthOffsetCancelG(BlockScan&, GWord) {
    if (Fanuc()) {
        if (g_lengthCompSign != 0 && g_g49Mode == 1) g_g49Pending = 1;
        LengthOffsetOff();
    }
}

// G50 ends the scaling; G50.1 (Fanuc) counts as code 501, the mirror's cancel.
void ScalingOffG(BlockScan&, GWord w) {
    if (Fanuc() && w.fraction == 1)
        g_blockG = 501;
    else
        g_scaleMirror.scaleOn = 0;
}

// G51 starts the scaling about the position; G51.1 (Fanuc) counts as code 511, the mirror.
void ScalingOnG(BlockScan&, GWord w) {
    if (Fanuc() && w.fraction == 1) {
        g_blockG = 511;
        return;
    }
    g_scaleMirror.scaleOn = 1;
    if (Fanuc()) {
        g_scaleMirror.scaleCommon = 0;
    } else {
        g_scaleMirror.scaleCommon = 1;
        g_scaleMirror.scaleFactor = 1.0;
    }
    Copy3(g_scaleCentre, g_move.target);
}

void LocalShiftG(BlockScan&, GWord) {
    if (Fanuc()) g_localShiftChanged = 1;
}

void MachinePositionG(BlockScan&, GWord) {
    if (Fanuc())
        g_g53InBlock = 1;
    else
        LengthOffsetOff();
}

// G54 to G59: the work systems (Fanuc); elsewhere G56 is the length offset.
void WorkSystemG(BlockScan& s, GWord w) {
    if (Fanuc())
        HandleWorkSystemWord(s, w.g, w.fraction);
    else if (w.g == 56)
        LengthOffsetOn(1);
}

// G65 to G67: macro calls are not run; the rest of the block is left.
void MacroCallG(BlockScan& s, GWord) {
    NoteNcWarning(NC_WARN_MACRO_CALL);
    s.ended = true;
}

// G68: a rotation level is defined by the words of this block (Fanuc).
void RotationOnG(BlockScan&, GWord) {
    if (!Fanuc()) return;
    g_rotation.state = ROTATION_DEFINING;
    if (g_rotation.levels > 0 && g_rotation.level[0].axisKind == 0) g_rotation.levels = 0;
    if (RotationLevel* lv = RotationLevelBeingDefined()) {
        *lv = RotationLevel{};
        Copy3(lv->centre, g_move.target);
    }
}

void RotationOffG(BlockScan&, GWord) {
    if (Fanuc()) g_rotation.state = ROTATION_CANCELLING;
}

// G70 to G89: the canned cycles (OSP's G71 marks the level its next Z word sets).
void CycleG(BlockScan&, GWord w) {
    if (w.g == 71 && Osp()) {
        g_cycle.ospG71Pending = 1;
        return;
    }
    HandleCycleG(w.g);
}

void AbsoluteG(BlockScan&, GWord) {
    g_distanceMode = 0;
}

void IncrementalG(BlockScan&, GWord) {
    g_distanceMode = 1;
}

void InverseTimeFeedG(BlockScan&, GWord) {
    NoteNcWarning(NC_WARN_INVERSE_TIME_FEED);
}

void FeedPerRevolutionG(BlockScan&, GWord) {
    NoteNcWarning(NC_WARN_FEED_PER_REVOLUTION);
}

void InitialLevelReturnG(BlockScan&, GWord) {
    g_cycle.returnMode = 1;
}

void RLevelReturnG(BlockScan&, GWord) {
    g_cycle.returnMode = 0;
}

// G132: the spline blocks that follow.
void SplineG(BlockScan& s, GWord) {
    ReadNurbsBlocks(&s.col, s.line, 'Q');
    g_move.motion = MOVE_NURBS;
    s.ended = true;
}

struct GCodes {
    int first;  // the codes first to last take this handler
    int last;
    void (*handler)(BlockScan&, GWord);
};

// A code not listed here is passed over.
constexpr GCodes kGWords[] = {
    {0, 3, MotionG},
    {4, 4, DwellG},
    {6, 6, NurbsG},
    {10, 10, DataSettingG},
    {15, 16, OspWorkSelectG},
    {17, 19, PlaneG},
    {20, 20, InchG},
    {27, 27, ReferenceCheckG},
    {28, 28, ReferenceReturnG},
    {29, 29, ReturnFromReferenceG},
    {30, 30, ReferenceReturnG},
    {39, 39, CornerArcG},
    {40, 40, CompensationOffG},
    {41, 42, CompensationOnG},
    {43, 44, LengthOffsetG},
    {49, 49, LengthOffsetCancelG},
    {50, 50, ScalingOffG},
    {51, 51, ScalingOnG},
    {52, 52, LocalShiftG},
    {53, 53, MachinePositionG},
    {54, 59, WorkSystemG},
    {65, 67, MacroCallG},
    {68, 68, RotationOnG},
    {69, 69, RotationOffG},
    {70, 89, CycleG},
    {90, 90, AbsoluteG},
    {91, 91, IncrementalG},
    {93, 93, InverseTimeFeedG},
    {95, 95, FeedPerRevolutionG},
    {98, 98, InitialLevelReturnG},
    {99, 99, RLevelReturnG},
    {132, 132, SplineG},
};

// Reads the G number at the scan position; notes it as the block's code and, in a data prescan,
// as used. OSP's G274, G283 and G284 are its G74, G83 and G84.
GWord ReadGWord(BlockScan& s) {
    const int start = s.col;
    GWord w;
    ReadIntWord(&s.col, s.line, &w.g);
    w.fraction =
        FractionOf(s.line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(s.col - start)));
    if (Osp() && (w.g == 274 || w.g == 283 || w.g == 284)) w.g -= 200;
    g_blockG = w.g;
    if (g_reportPrescan == PRESCAN_DATA && g_inPreScan != 0 && w.g >= 0 && w.g < 200)
        g_preScan.gUsed[static_cast<std::size_t>(w.g)] = true;
    return w;
}

void HandleGWord(BlockScan& s) {
    const GWord w = ReadGWord(s);
    for (const GCodes& codes : kGWords) {
        if (w.g >= codes.first && w.g <= codes.last) {
            codes.handler(s, w);
            return;
        }
    }
}

// ---- block end ------------------------------------------------------------------------------

void CompleteRotationLevel(BlockScan& s) {
    RotationState& r = g_rotation;
    if (r.levels >= ROTATION_LEVEL_MAX) {
        // A third level is not taken; the levels in force stay on.
        r.state = ROTATION_ON;
        return;
    }
    RotationLevel& lv = r.level[static_cast<std::size_t>(r.levels)];
    if (s.g68Ijk) {
        for (int a = 0; a < 3; ++a)
            if (!s.rotationCentreGiven[a]) lv.centre[a] = 0.0;
    }
    if (lv.angle == 0.0 && lv.axisKind == 0) lv.angle = g_rotationDefaultAngle;
    int* axes = lv.axes;
    switch (lv.axisKind) {
        case 1:
            axes[0] = 1, axes[1] = 2, axes[2] = 0;
            break;
        case 2:
            axes[0] = 2, axes[1] = 0, axes[2] = 1;
            break;
        case 3:
            axes[0] = 0, axes[1] = 1, axes[2] = 2;
            break;
        default:
            axes[0] = g_planeAxes[0], axes[1] = g_planeAxes[1], axes[2] = g_planeAxes[2];
            break;
    }
    const double rad = lv.angle * 0.0174532925199433;
    lv.sin = std::sin(rad);
    lv.cos = std::cos(rad);
    r.levels += 1;
    // A plane rotation on top of one about an axis replaces it.
    if (r.levels == 2 && r.level[0].axisKind != 0 && r.level[1].axisKind == 0) {
        r.level[0] = r.level[1];
        r.level[1] = RotationLevel{};
        r.levels = 1;
    }
    if (r.levels == 1 && r.level[0].axisKind == 0 && r.level[0].angle == 0.0) {
        r.levels = 0;
        r.state = ROTATION_OFF;
    } else {
        r.state = ROTATION_ON;
    }
}

void ApplyG92() {
    const bool shifts = g_g92Mode == 0 || g_firstG92Done != 0;
    if (shifts) {
        for (int a = 0; a < 3; ++a) {
            const double d = g_runCore.controlPoint[a] - g_move.target[a];
            if (Fanuc()) g_externalShift[a] += d;
            g_workOffset[a] += d;
        }
    }
    if (g_firstG92Done == 0) {
        for (int a = 0; a < 3; ++a) g_startPoint[a] = g_move.target[a] + g_workOffset[a];
        g_firstG92Done = 1;
    }
    Copy3(g_programmedPoint, g_move.target);
    Copy3(g_runCore.controlPoint, g_move.target);
    Copy3(g_move.startM, g_move.target);
    Copy3(g_move.endM, g_move.target);
    Copy3(g_move.prev, g_move.target);
}

void ApplyLocalShift() {
    Copy3(g_workOffsetBefore, g_workOffset);
    const int w = (g_workIndex >= 0 && g_workIndex < kWorkOffsetCount) ? g_workIndex : 0;
    for (int a = 0; a < 3; ++a)
        g_workOffset[a] =
            g_externalShift[a] + g_workOffsets[0][a] + g_workOffsets[w][a] + g_localShifts[w][a];
    Copy3(g_workOffsetAfter, g_workOffset);
    // Without compensation nothing else carries the change: the position is re-expressed in the
    // shifted frame as a work system switch does, so the next move starts where the tool stands.
    if (g_compState == COMP_OFF) {
        for (int a = 0; a < 3; ++a) {
            const double d = g_workOffsetBefore[a] - g_workOffsetAfter[a];
            g_move.prev[a] += d;
            g_move.target[a] += d;
            g_move.endM[a] += d;
            g_runCore.controlPoint[a] = g_move.target[a];
        }
    }
}

// A subprogram called in this block runs as often as its L word says in the FANUC family (L0:
// not at all, with a cycle active and CYCLE(L0) IGNORE once); without L, and in the other
// dialects, once. In a call block the L is the call's, also in an arc motion mode.
void RepeatCalledSubprogram(const BlockScan& s) {
    if (g_subStack.level <= s.levelAtStart) return;
    int count = 1;
    if (Fanuc() && s.lWordGiven) {
        count = s.lWord;
        if (count == 0 && g_cycle.code != CYCLE_NONE && g_cycleL0Ignore != 0) count = 1;
        if (count < 0 || count > SUB_REPEAT_MAX) {
            detail::RaiseNumberRange("L", count);
            return;
        }
    }
    SetSubprogramRepeatCount(count);
}

void FinishBlock(BlockScan& s) {
    RepeatCalledSubprogram(s);
    if (g_blockG == 68 && g_rotation.state == ROTATION_DEFINING) CompleteRotationLevel(s);
    if (Heidenhain() && g_ijkGiven != 0) {
        const int a0 = g_planeAxes[0], a1 = g_planeAxes[1];
        const double i = g_blockCentreOffset[a0], j = g_blockCentreOffset[a1];
        g_move.centre[a0] = g_distanceMode == 1 ? g_move.prev[a0] + i : i;
        g_move.centre[a1] = g_distanceMode == 1 ? g_move.prev[a1] + j : j;
        g_ijkGiven = 2;
    }
    if (g_move.motion == MOVE_ARC_CW || g_move.motion == MOVE_ARC_CCW) ComputeBlockArc();
    if (Heidenhain() && g_ijkGiven != 0 && g_move.motion != MOVE_ARC_CW && g_move.motion != MOVE_ARC_CCW)
        g_move.arcLength = 0.0;
    g_g10L = 0;
    g_g10InBlock = 0;
    if (Osp() && g_ospWorkSelect == 1 && s.osp15Or16H) {
        detail::SwitchWorkSystem(s.ospWorkH, false);
        g_ospWorkSelect = 0;
    }
    if (g_blockG == 92) ApplyG92();
    if (g_localShiftChanged != 0 && Fanuc()) ApplyLocalShift();
    if (g_checkF0 != 0 && g_move.motion > 0 && g_move.feed == 0.0 && g_ncError == 0) {
        for (int a = 0; a < 3; ++a) {
            if (g_move.target[a] != g_move.prev[a]) {
                g_ncError = NC_ERR_ZERO_FEED;
                break;
            }
        }
    }
    for (int a = 0; a < 3; ++a) g_move.delta[a] = g_move.target[a] - g_move.prev[a];
}

// What one block says only for itself: its reference return, dwell, axis words, G53 and G52.
void ClearBlockFlags() {
    g_refReturn.kind = REF_RETURN_NONE;
    g_cycle.dwellInBlock = 0;
    g_cycle.blockHasAxisWord = 0;
    g_g53InBlock = 0;
    g_localShiftChanged = 0;
    g_compRestartInBlock = 0;
}

bool MatchesCall(std::string_view line, int c) {
    if (static_cast<std::size_t>(c) + 4 > line.size()) return false;
    static constexpr char kCall[] = "CALL";
    for (int i = 0; i < 4; ++i) {
        char ch = line[static_cast<std::size_t>(c + i)];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != kCall[i]) return false;
    }
    return true;
}

// "#" variables and "[" expressions are read past as 0 by the word readers: the block's words may
// then differ from the machine's, which the run reports.
void NoteMacroText(std::string_view line) {
    bool inComment = false;
    for (const char c : line) {
        if (inComment) {
            inComment = c != ')';
        } else if (c == '(') {
            inComment = true;
        } else if (c == '#') {
            NoteNcWarning(NC_WARN_VARIABLE);
            return;
        } else if (c == '[') {
            NoteNcWarning(NC_WARN_EXPRESSION);
            return;
        }
    }
}

}  // namespace

void ScaleCoordinate(int axis, double* value) {
    if (axis < 0 || axis > 2 || g_scaleAxisOn[axis] == 0) return;
    const double factor =
        g_scaleMirror.scaleCommon != 0 ? g_scaleMirror.scaleFactor : g_scaleAxisFactors[axis];
    *value = g_scaleCentre[axis] + (*value - g_scaleCentre[axis]) * factor;
}

void InterpretBlock(std::string_view line) {
    NoteMacroText(line);
    BlockScan s;
    s.line = line;
    s.levelAtStart = g_subStack.level;
    s.last = line.empty() ? 0 : static_cast<int>(line.size()) - 1;
    if (Heidenhain()) {
        // ";" ends the block, also where a word's number text would run over it.
        bool inComment = false;
        for (int c = 0; c < s.last; ++c) {
            const char ch = line[static_cast<std::size_t>(c)];
            if (inComment) {
                inComment = ch != ')';
            } else if (ch == '(') {
                inComment = true;
            } else if (ch == ';') {
                s.last = c;
                break;
            }
        }
    }
    Copy3(g_move.prev, g_move.target);
    if (!Heidenhain()) {
        g_blockCentreOffset[0] = g_blockCentreOffset[1] = g_blockCentreOffset[2] = 0.0;
        g_ijkGiven = 0;
    }
    g_move.feed = g_modalFeed;
    g_interferenceState = 0;
    g_offsetAlarmPending = 0;
    ClearBlockFlags();

    while (!s.ended && s.col < s.last && g_ncError <= 0) {
        const int c = s.col;
        const char ch = line[static_cast<std::size_t>(c)];
        s.col = c + 1;
        int axis = -1;
        if (ch == 'G') {
            HandleGWord(s);
        } else if (ch == 'T') {
            detail::HandleToolWord(s, c);
        } else if (ch == 'M') {
            detail::HandleMWord(s);
        } else if ((axis = AxisOfLetter(ch, g_axisLetters)) >= 0) {
            HandleAxisWord(s, axis);
        } else if (ch == 'K' && g_cycle.code != CYCLE_NONE) {
            detail::HandleCycleKWord(s);
        } else if ((axis = AxisOfLetter(ch, g_centreLetters)) >= 0) {
            detail::HandleCentreWord(s, axis);
        } else if (Osp() && MatchesCall(line, c)) {
            detail::HandleOspCall(s, c);
        } else if (ch == 'R') {
            detail::HandleRWord(s, c);
        } else if (ch == 'P') {
            detail::HandlePWord(s);
        } else if (ch == 'Q') {
            detail::HandleQWord(s);
        } else if (ch == 'L') {
            detail::HandleLWord(s);
        } else if (ch == 'D') {
            detail::HandleDWord(s);
        } else if (ch == 'H') {
            detail::HandleHWord(s);
        } else if (ch == 'F') {
            detail::HandleFeedWord(s);
        } else if (ch == 'O') {
            ReadIntWord(&s.col, line, &g_programNo);
        } else if (ch == 'S') {
            ReadIntWord(&s.col, line, &g_spindleSpeed);
        } else if (ch == 'N') {
            detail::HandleNWord(s);
        } else if (ch == '(') {
            if (ActiveReaderPlugin() == nullptr) QueryNcComToolsForLine();
            s.col = c;
            SkipComment(&s.col, line);
        }
        if (s.col <= c) s.col = c + 1;
    }
    FinishBlock(s);
}

namespace {

// The word of the first value of a motion record that is not a finite number, or null. The
// plug-in's values go into the move as they are; a NaN would pass every later test unseen.
const char* NonNumberOfRecord(const PluginPathRecord& r) {
    static constexpr const char* kWords[6] = {"X", "Y", "Z", "I", "J", "K"};
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(r.target[a])) return kWords[a];
        if (!std::isfinite(r.centre[a])) return kWords[3 + a];
    }
    return std::isfinite(r.feed) ? nullptr : "F";
}

}  // namespace

void InterpretReaderRecord(const PluginPathRecord& r) {
    Copy3(g_move.prev, g_move.target);
    if (r.code < 1000) {
        if (const char* word = NonNumberOfRecord(r)) {
            if (g_ncError <= 0) {
                g_ncError = NC_ERR_NUMBER_RANGE;
                g_ncErrorName = word;
            }
            for (int a = 0; a < 3; ++a) g_move.delta[a] = 0.0;
            return;
        }
    }
    // A record is one whole block: nothing of the text blocks' per-block state carries over.
    ClearBlockFlags();
    g_cycle.blockHasAxisWord = r.code < 1000 ? 1 : 0;
    if (r.code < 1000) {
        Copy3(g_move.target, r.target);
        Copy3(g_move.centre, r.centre);
        g_move.feed = r.feed;
        g_move.motion = r.code;
        g_planeCode = r.plane;
        if (r.code == MOVE_ARC_CW || r.code == MOVE_ARC_CCW) {
            SelectPlaneAxes();
            ComputeRecordArc(r.code);
        }
    } else {
        g_pluginToolActive = 0;
        g_toolWord = r.code - 1000;
        if (g_toolWord > 0) g_nextTool = g_toolWord;
    }
    for (int a = 0; a < 3; ++a) g_move.delta[a] = g_move.target[a] - g_move.prev[a];
}

int ReadNextMovingBlock() {
    for (;;) {
        if (ReadNextNcLine() == 0) return 0;
        if (ActiveReaderPlugin() != nullptr)
            InterpretReaderRecord(g_readerRecord);
        else
            InterpretBlock(g_ncLine);
        if (g_ncError > 0) return 1;
        if (g_move.motion > 1) return 1;
        for (int a = 0; a < 3; ++a)
            if (g_move.target[a] != g_move.prev[a]) return 1;
    }
}

void ResetBlockInterpreter() {
    g_lastLengthOffset = 0.0;
    g_skipMove = 0;
}

}  // namespace kx
