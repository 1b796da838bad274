/*
 * Produces the next move of the program, at most one per call. NextMoveDirect first drains the
 * lists left by earlier blocks, then serves a reference return or pending compensation, and only
 * then reads and interprets a new line. One block can thus expand into many moves: its first move
 * is handed out at once, and the rest wait in the lists for later calls. The generators work on
 * g_move, whose old target is the start of the next list entry. FinaliseMove then derives the
 * machine-side points from the programmed ones by length offset, rotation and mirror, in that
 * order.
 */
#include "nc/next_move.h"

#include <cmath>
#include <cstdlib>

#include "definitions/controller_file.h"
#include "model/run_values.h"
#include "nc/arc_geometry.h"
#include "nc/block_interpreter.h"
#include "nc/canned_cycles.h"
#include "nc/compensation_lookahead.h"
#include "nc/controller_view.h"
#include "nc/cutter_compensation.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/prescan.h"
#include "nc/rapid_path.h"

namespace kx {

std::array<std::array<double, 3>, RAPID_PIECES_MAX> g_rapidPiecePoints{};
std::array<AxisQueueEntry, AXIS_QUEUE_MAX> g_axisMoveEntries{};
std::array<SequenceEntry, CYCLE_SEQ_MAX> g_cycleSeqEntries{};
// One centre serves every arc of a sequence; the entries themselves carry only mode and end point.
double g_cycleSeqCentre[3] = {0, 0, 0};

namespace {

void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

}  // namespace

int CurrentLineCounter() {
    const int level = g_subStack.level;
    if (level > 0 && level <= SUB_LEVEL_MAX)
        return g_subStack.levels[static_cast<std::size_t>(level)].lineCounter;
    return g_lineNo;
}

namespace {

// The work offset after the last entry of a list drained under a G52 change.
void FollowLocalShift(bool exhausted) {
    // Until the last entry is out, the offset from before the change stays in force; with no
    // change pending g_workOffset is not touched.
    if (g_localShiftChanged == 0) return;
    Copy3(g_workOffset, exhausted ? g_workOffsetAfter : g_workOffsetBefore);
}

}  // namespace

void HandOutRapidPiece() {
    MoveListState& q = g_rapidPieces;
    g_move.axisGiven = 1;
    g_move.fromSequence = 0;
    g_move.motion = MOVE_RAPID;
    // The first piece starts where the block starts; each later one where the piece before ended.
    if (q.readIndex > 0) Copy3(g_move.prev, g_move.target);
    q.readIndex += 1;
    // In this mode the target of the piece is computed on demand and the point table is not read.
    // The index passed is already advanced, so the first piece has number 1.
    if (g_g00Mode == 2) {
        NextAsyncRapidPiece(q.count, q.readIndex, g_move.target);
    } else {
        const int i = q.readIndex - 1;
        if (i >= 0 && i < RAPID_PIECES_MAX)
            Copy3(g_move.target, g_rapidPiecePoints[static_cast<std::size_t>(i)].data());
    }
    // Clearing the count with the last piece lets the next call go on to the other lists.
    if (q.readIndex >= q.count) q = MoveListState{};
}

void HandOutAxisQueueEntry() {
    MoveListState& q = g_axisMoveQueue;
    const int i = q.readIndex;
    // An index outside the list drops the whole list and hands out no move.
    if (i < 0 || i >= AXIS_QUEUE_MAX || i >= q.count) {
        q = MoveListState{};
        return;
    }
    const AxisQueueEntry& e = g_axisMoveEntries[static_cast<std::size_t>(i)];
    g_move.motion = e.mode;
    g_move.fromSequence = 0;
    g_move.axisGiven = 1;
    q.readIndex += 1;
    const bool last = q.readIndex >= q.count;
    // Before the last entry the position reached is re-expressed by old offset minus new: with 5
    // before and 20 after, a target of 40 becomes 25. This must come before target is copied to
    // prev, so that start and end both carry the shift.
    if (g_localShiftChanged != 0 && last) {
        for (int a = 0; a < 3; ++a) {
            const double d = g_workOffsetBefore[a] - g_workOffsetAfter[a];
            g_move.target[a] += d;
            g_move.endM[a] += d;
        }
    }
    // The start is the full old target and only the tool axis gets a new value, so the other two
    // axes stand still.
    Copy3(g_move.prev, g_move.target);
    g_move.target[g_planeAxes[2]] = e.value;
    if (last) q = MoveListState{};
    FollowLocalShift(last);
}

void HandOutSequenceEntry() {
    MoveListState& q = g_cycleSeq;
    const int i = q.readIndex;
    if (i < 0 || i >= CYCLE_SEQ_MAX || i >= q.count) {
        q = MoveListState{};
        return;
    }
    const SequenceEntry& e = g_cycleSeqEntries[static_cast<std::size_t>(i)];
    const bool comp = g_compState != COMP_OFF;
    if (comp) g_move.feed = g_modalFeed;
    // Marks the move as coming from the compensation's lists only while compensation is on;
    // entries of a plain canned cycle carry 0.
    g_move.fromSequence = comp ? 1 : 0;
    g_move.lineNo = CurrentLineCounter();
    g_move.motion = e.mode;
    g_move.axisGiven = 1;
    Copy3(g_move.prev, g_move.target);
    q.readIndex += 1;
    const bool last = q.readIndex >= q.count;
    // Here prev is shifted and not target, because target is overwritten by the entry's own point
    // just below.
    if (g_localShiftChanged != 0 && last) {
        for (int a = 0; a < 3; ++a) {
            const double d = g_workOffsetBefore[a] - g_workOffsetAfter[a];
            g_move.prev[a] += d;
            g_move.endM[a] += d;
        }
    }
    Copy3(g_move.target, e.point);
    if (e.mode == MOVE_ARC_CW || e.mode == MOVE_ARC_CCW) {
        Copy3(g_move.centre, g_cycleSeqCentre);
        ComputeSequenceArc(e.mode);
        // Raised for each new arc so that FinaliseMove can reverse its direction once under a
        // mirror.
        g_arcFlipPending = 1;
    }
    for (int a = 0; a < 3; ++a) g_move.delta[a] = g_move.target[a] - g_move.prev[a];
    // The list is emptied before the next hole is expanded, since AppendCycleSequence writes at
    // the current count and would otherwise add behind the used entries.
    if (last) {
        q = MoveListState{};
        ExpandNextCycleHole();
    }
    FollowLocalShift(last);
}

// Phase 1 of a reference return: the intermediate point has been reached.
void ContinueReferenceReturn() {
    g_move.motion = MOVE_RAPID;
    Copy3(g_move.prev, g_move.target);
    if (g_refReturn.kind == REF_RETURN_G28_G30) {
        const int p = g_refReturn.pointIndex;
        const bool defined = p >= 0 && p < kReferencePointCount && g_referencePointSet[p] != 0;
        // Without a defined reference point the return ends here. The axes that were given go back
        // to g_startPoint, and the length offset is taken off Z because FinaliseMove adds it
        // again: a start Z of 100 with an offset of 30 gives a target of 70.
        if (!defined) {
            g_refReturn.kind = REF_RETURN_NONE;
            g_refReturn.phase = REF_PHASE_NONE;
            for (int a = 0; a < 3; ++a) {
                if (g_refReturn.intermediateGiven[a] == 0) continue;
                double v = g_startPoint[a];
                if (a == 2 && g_lengthCompSign != 0) v -= g_move.lengthOffset;
                g_move.target[a] = v;
                g_programmedPoint[a] = v;
            }
        } else {
            // This phase marks the move to the reference point itself and lasts until
            // BeginNextMoveCall clears it. Axes without an intermediate value stay where they are.
            g_refReturn.phase = REF_PHASE_REFERENCE;
            for (int a = 0; a < 3; ++a)
                if (g_refReturn.intermediateGiven[a] != 0)
                    g_move.target[a] = static_cast<double>(g_referencePoints[p][a]);
        }
    } else {
        // G29 is finished with this move, so kind and phase are cleared together; only axes with a
        // G29 value move.
        g_refReturn.kind = REF_RETURN_NONE;
        g_refReturn.phase = REF_PHASE_NONE;
        for (int a = 0; a < 3; ++a)
            if (g_refReturn.g29PointGiven[a] != 0) g_move.target[a] = g_refReturn.g29Point[a];
    }
    g_move.axisGiven = 1;
    for (int a = 0; a < 3; ++a) g_move.delta[a] = g_move.target[a] - g_move.prev[a];
}

namespace {

// The code counts in the first column or behind one single space: with % as the code, "%" and " %"
// match, but two leading spaces do not. A blank as the code means there is none; otherwise every
// line that begins with a space would match.
bool IsCodeLine(std::string_view line, char eor) {
    if (eor == ' ') return false;
    if (!line.empty() && line[0] == eor) return true;
    return line.size() > 1 && line[0] == ' ' && line[1] == eor;
}

// The first entry of a freshly built sequence: the block's own start stays the move's start.
void HandOutFirstSequenceEntry() {
    MoveListState& q = g_cycleSeq;
    const SequenceEntry& e = g_cycleSeqEntries[0];
    g_move.motion = e.mode;
    Copy3(g_move.target, e.point);
    g_move.axisGiven = 1;
    // Entry 0 is used up here, so HandOutSequenceEntry goes on with entry 1 in the next call.
    q.readIndex = 1;
    if (q.count <= 1) {
        q = MoveListState{};
        ExpandNextCycleHole();
    }
    if (e.mode == MOVE_ARC_CW || e.mode == MOVE_ARC_CCW) {
        Copy3(g_move.centre, g_cycleSeqCentre);
        ComputeSequenceArc(e.mode);
        g_arcFlipPending = 1;
    }
    for (int a = 0; a < 3; ++a) g_move.delta[a] = g_move.target[a] - g_move.prev[a];
    // A rapid entry can itself be split into pieces. The first piece then replaces the target set
    // above, and the remaining ones are drained before the sequence goes on.
    if (e.mode == MOVE_RAPID && g_inPreScan == 0 && PlanRapidPath() > 0) HandOutRapidPiece();
}

}  // namespace

void InterpretCurrentLine() {
    if (ActiveReaderPlugin() != nullptr)
        InterpretReaderRecord(g_readerRecord);
    else
        InterpretBlock(g_ncLine);
    // The line is read after the block has been interpreted, from the program level in force by
    // then.
    g_move.lineNo = CurrentLineCounter();
}

bool AtEndCode() {
    return ActiveReaderPlugin() == nullptr && IsCodeLine(g_ncLine, g_eorChar);
}

void EndProgramAtEndCode() {
    g_distanceMode = 0;
    // With moves still waiting the end is only noted; NextMoveDirect turns it into NC_END once the
    // lists are empty.
    g_ncEndState = MoveListsPending() ? NC_END_PENDING : NC_END;
}

bool MoveListsPending() {
    return g_rapidPieces.count > 0 || g_axisMoveQueue.count > 0 || g_cycleSeq.count > 0;
}

bool AppendCycleSequence(int mode, const double point[3]) {
    MoveListState& q = g_cycleSeq;
    // A full list refuses the entry and stays as it is, so the caller has to look at the result.
    if (q.count < 0 || q.count >= CYCLE_SEQ_MAX) return false;
    SequenceEntry& e = g_cycleSeqEntries[static_cast<std::size_t>(q.count)];
    e.mode = mode;
    Copy3(e.point, point);
    ++q.count;
    return true;
}

// True means this call already has its move. False means the sequence is empty and no return is
// under way; fromSequence and axisGiven are then cleared for the block to come.
bool HandOutSequenceOrReferenceReturn() {
    if (g_cycleSeq.count > 0) {
        HandOutSequenceEntry();
        return true;
    }
    g_move.fromSequence = 0;
    g_move.axisGiven = 0;
    if (g_refReturn.phase == REF_PHASE_INTERMEDIATE) {
        ContinueReferenceReturn();
        return true;
    }
    return false;
}

void NextMove() {
    if (ncfg::PreReadOn()) {
        NextMoveLookAhead();
        return;
    }
    NextMoveDirect();
}

void BeginNextMoveCall() {
    g_cycle.repeat = 1;
    // The move to the reference point was handed out by the call before, so its phase ends now.
    if (g_refReturn.phase == REF_PHASE_REFERENCE) g_refReturn.phase = REF_PHASE_NONE;
    g_move.arcAngle = 0.0;
    g_move.arcLength = 0.0;
    // Words of the last block must not be seen as given in the next one.
    g_modal.block = BlockWords{};
    g_skipMove = 0;
}

// The order of the checks is the order of the motion: rapid pieces are parts of one move and come
// first, then held tool-axis moves, then sequence entries. A new line is read only when none of
// the earlier steps has used up the call.
void NextMoveDirect() {
    BeginNextMoveCall();
    if (g_rapidPieces.count > 0) {
        HandOutRapidPiece();
        return;
    }
    if (g_axisMoveQueue.count > 0) {
        HandOutAxisQueueEntry();
        return;
    }
    if (HandOutSequenceOrReferenceReturn()) return;
    // A cancel pending needs no new line: the cancel element is handed out first, also when the
    // program has already ended behind it.
    if (g_compState == COMP_CANCEL_PENDING) {
        HandOutCancelElement();
        return;
    }
    if (RestartCompensationAfterCancel()) return;
    // The lists are empty at this point, so an end noted earlier can now take effect.
    if (g_ncEndState == NC_END_PENDING) {
        g_ncEndState = NC_END;
        return;
    }
    // Cleared only before a new line is read, because ContinueReferenceReturn still needs the
    // flags in a call after the one that read the block.
    for (int a = 0; a < 3; ++a) g_refReturn.intermediateGiven[a] = g_refReturn.g29PointGiven[a] = 0;

    if (ReadNextNcLine() == 0) {
        // The end of the program while compensation still holds an element: it is cut first.
        if (g_compState == COMP_ON && g_ncEndState != 0 && g_ncError <= 0) {
            HandOutHeldElementAtEnd();
            return;
        }
        // The end of a subprogram file or an error: nothing to execute in this call.
        g_skipMove = 1;
        return;
    }
    const bool builtIn = ActiveReaderPlugin() == nullptr;
    // Lines before the start code are read but not interpreted. Start and end use the same
    // character: its first appearance sets the state to 1, a later one is taken as the end code
    // below.
    if (g_startCodeState == 0) {
        if (builtIn && IsCodeLine(g_ncLine, g_eorChar)) {
            g_startCodeState = 1;
            g_skipMove = 1;
        }
        return;
    }
    if (g_startCodeState != 1) return;
    // Compensation on: the compensation reads up to the next element and hands out the last one.
    if (g_compState == COMP_ON) {
        ContinueCutterCompensation();
        return;
    }
    if (AtEndCode()) {
        // An end code inside a subprogram does not end the run; the line is only skipped.
        if (g_subStack.level > 0)
            g_skipMove = 1;
        else
            EndProgramAtEndCode();
        return;
    }

    InterpretCurrentLine();
    // The block that switches compensation on starts it: its move is the start-up element.
    if (g_compState == COMP_ON) {
        StartCutterCompensation();
        return;
    }
    HandOutPlainBlock();
}

void HandOutPlainBlock() {
    // Only a rapid outside a canned cycle and outside the pre-scan is split into pieces. If
    // PlanRapidPath yields none, the block goes on below as a single move.
    if (g_move.motion == MOVE_RAPID && g_cycle.code == CYCLE_NONE && g_inPreScan == 0) {
        if (PlanRapidPath() > 0) {
            HandOutRapidPiece();
            return;
        }
    }
    // An active cycle drills only in blocks with an axis word; other blocks are treated as if no
    // cycle were on.
    if (g_cycle.code == CYCLE_NONE || g_cycle.blockHasAxisWord == 0) {
        if (g_refReturn.kind == REF_RETURN_G28_G30 || g_refReturn.kind == REF_RETURN_G29) {
            // The block's own move is the first leg, to the intermediate point. The phase set here
            // makes the next call enter ContinueReferenceReturn for the second leg.
            g_refReturn.phase = REF_PHASE_INTERMEDIATE;
            g_move.motion = MOVE_RAPID;
            for (int a = 0; a < 3; ++a)
                if (g_refReturn.intermediateGiven[a] != 0) g_move.target[a] = g_refReturn.intermediate[a];
            for (int a = 0; a < 3; ++a) g_move.delta[a] = g_move.target[a] - g_move.prev[a];
        }
        // Codes 501 and 511 stand for the mirror blocks G50.1 and G51.1, whose axis words are
        // mirror centres and not motion.
        if ((g_cycle.blockHasAxisWord != 0 && g_blockG != 501 && g_blockG != 511) ||
            g_refReturn.phase == REF_PHASE_INTERMEDIATE)
            g_move.axisGiven = 1;
        return;
    }
    // The flag counts for one block: it is cleared here and the block yields no holes.
    if (g_dialectCode == DIALECT_OSP && g_cycle.cylWordBlock != 0) {
        g_cycle.cylWordBlock = 0;
        g_cycleSeq = MoveListState{};
        return;
    }
    ExpandCannedCycle();
    // Saved before the first entry overwrites motion and target, so the snapshot holds the block's
    // own move.
    SaveMoveState();
    if (g_cycleSeq.count == 0) return;
    HandOutFirstSequenceEntry();
}

// The point is indexed by axis number, the centre by its place in the plane order. A plane
// rotation turns about the centre; otherwise the point turns about the origin and is then shifted
// by the centre on all three axes. For a quarter turn (c 0, s 1) with centre (10, 0), the point
// (15, 0) goes to (10, 5) in the first case and to (10, 15) in the second.
void RotatePoint(double p[3], const int axes[3], double c, double s, const double centre[3],
                 bool planeRotation) {
    const int i = axes[0], j = axes[1], k = axes[2];
    // Both values are read first, because the second result still needs the old first coordinate.
    const double a = p[i], b = p[j];
    if (planeRotation) {
        p[i] = (a - centre[0]) * c - (b - centre[1]) * s + centre[0];
        p[j] = (a - centre[0]) * s + (b - centre[1]) * c + centre[1];
    } else {
        p[i] = a * c - b * s + centre[0];
        p[j] = a * s + b * c + centre[1];
        p[k] += centre[2];
    }
}

// Directions have no position, so they are turned without any centre.
void RotateVector(double v[3], const int axes[3], double c, double s) {
    const int i = axes[0], j = axes[1];
    const double a = v[i], b = v[j];
    v[i] = a * c - b * s;
    v[j] = a * s + b * c;
}

void FinaliseMove() {
    NcMove& m = g_move;
    // The old machine end becomes the new start, so a second call for the same move would lose its
    // real start point.
    Copy3(m.startM, m.endM);
    const int toolAxis =
        (g_axisOrientation.axes[2] >= 0 && g_axisOrientation.axes[2] < 3) ? g_axisOrientation.axes[2] : 2;
    const bool arc = m.motion == MOVE_ARC_CW || m.motion == MOVE_ARC_CCW;
    if (g_rotation.state == ROTATION_CANCELLING) {
        // After G69 the program goes on from where the rotated tool stands.
        bool copied[3] = {true, true, true};
        // A plane rotation changed only its two plane axes, so only those are taken over; other
        // rotations can have moved all three.
        if (g_rotation.levels > 0 && g_rotation.level[0].axisKind == 0) {
            copied[0] = copied[1] = copied[2] = false;
            copied[g_rotation.level[0].axes[0]] = copied[g_rotation.level[0].axes[1]] = true;
        }
        for (int a = 0; a < 3; ++a)
            if (copied[a]) m.target[a] = m.endM[a];
        // The machine end includes the length offset and target does not: an end of 150 with an
        // offset of 50 gives a target of 100. The machine end itself stays, so this call makes no
        // machine motion.
        if (g_lengthCompSign != 0 && copied[toolAxis]) m.target[toolAxis] -= m.lengthOffset;
        g_rotation.state = ROTATION_OFF;
        g_rotation.levels = 0;
        g_rotation.level[0].axisKind = g_rotation.level[1].axisKind = 0;
        return;
    }
    // The axis words of a G50.1 or G51.1 block are mirror centres: the tool stays where it stands
    // (the next move starts there, in the new mirror state).
    if (g_blockG == 501 || g_blockG == 511) return;
    // Rounding residue is removed before the copy to endM, so the programmed and the machine side
    // start from the same value.
    for (double& v : m.target)
        if (std::fabs(v) < 1e-6) v = 0.0;
    Copy3(m.endM, m.target);
    if (g_lengthCompSign != 0) m.endM[toolAxis] += m.lengthOffset;
    if (arc) {
        Copy3(m.centreM, m.centre);
        if (g_lengthCompSign != 0) m.centreM[toolAxis] += m.lengthOffset;
    }
    // The G68 block that defines the rotation is not turned itself.
    if (g_rotation.state == ROTATION_ON && g_blockG != 68) {
        const bool planeRotation = g_rotation.level[0].axisKind == 0;
        // The last level is applied first, so with two levels the point passes through level 1 and
        // the result through level 0. Swapping them would give another position, as rotations
        // about different axes do not commute.
        for (int l = g_rotation.levels - 1; l >= 0; --l) {
            const RotationLevel& lv = g_rotation.level[static_cast<std::size_t>(l)];
            double centre[3];
            // RotatePoint reads the centre by plane position, so it is reordered for each level.
            PointToPlaneOrder(lv.axes, lv.centre, centre);
            const double c = lv.cos, s = lv.sin;
            RotatePoint(m.endM, lv.axes, c, s, centre, planeRotation);
            if (arc) {
                RotatePoint(m.centre, lv.axes, c, s, centre, planeRotation);
                RotatePoint(m.centreM, lv.axes, c, s, centre, planeRotation);
                RotateVector(m.u0, lv.axes, c, s);
                RotateVector(m.normal, lv.axes, c, s);
                // Recomputed as normal x u0 after both have been turned, which keeps it
                // perpendicular to them.
                m.t0[0] = m.normal[1] * m.u0[2] - m.normal[2] * m.u0[1];
                m.t0[1] = m.normal[2] * m.u0[0] - m.normal[0] * m.u0[2];
                m.t0[2] = m.normal[0] * m.u0[1] - m.normal[1] * m.u0[0];
            }
        }
    }
    if (g_scaleMirror.mirrorOn != 0) {
        // Mirroring comes after the rotation, so it acts on the turned point: with a mirror centre
        // of 10, an end at 25 goes to -5.
        for (int a = 0; a < 3; ++a)
            if (g_scaleMirror.mirrorAxes[a] != 0) m.endM[a] = 2.0 * g_scaleMirror.mirrorCentre[a] - m.endM[a];
        if (arc) {
            for (int a = 0; a < 3; ++a) {
                if (g_scaleMirror.mirrorAxes[a] == 0) continue;
                m.centre[a] = 2.0 * g_scaleMirror.mirrorCentre[a] - m.centre[a];
                m.centreM[a] = 2.0 * g_scaleMirror.mirrorCentre[a] - m.centreM[a];
                // Vectors only change sign, since the mirror centre cancels out in a difference of
                // two points.
                m.u0[a] = -m.u0[a];
                g_blockCentreOffset[a] = -g_blockCentreOffset[a];
            }
            // An odd number of mirrored plane axes reverses the sense of turning: 5 - motion swaps
            // 2 and 3. The compensation side and the angle of a rotation still being defined turn
            // with it. Clearing the flag keeps a second pass from swapping them back.
            if (IsMirrorOddInPlane() != 0 && g_arcFlipPending != 0) {
                m.motion = 5 - m.motion;
                g_arcFlipPending = 0;
                g_compSide = -g_compSide;
                if (RotationLevel* next = RotationLevelBeingDefined()) next->angle = -next->angle;
            }
        }
    }
}

// Clears the entries only; the counts and read indexes of the lists are not touched here.
void ResetNextMove() {
    g_rapidPiecePoints = {};
    g_axisMoveEntries = {};
    g_cycleSeqEntries = {};
    g_cycleSeqCentre[0] = g_cycleSeqCentre[1] = g_cycleSeqCentre[2] = 0.0;
}

}  // namespace kx
