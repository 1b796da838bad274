#include "nc/compensation_lookahead.h"

#include <algorithm>
#include <cmath>

#include "definitions/controller_file.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "nc/arc_geometry.h"
#include "nc/block_interpreter.h"
#include "nc/cutter_compensation.h"
#include "nc/line_filters.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/next_move.h"

namespace kx {

std::array<CompMoveEntry, COMP_MOVE_LIST_MAX> g_stagedMoveEntries{};
std::array<CompMoveEntry, COMP_MOVE_LIST_MAX> g_activeMoveEntries{};
double g_compListCentre[3] = {0, 0, 0};
CornerEntryMove g_cornerEntry;
int g_axisQueueReady = 0;
int g_restoreBeforeBlock = 0;

namespace {

// This call produced nothing the run may execute: the block's motion is held by the look-ahead.
int s_moveHeld = 0;
// The program ended while an element was still held: the end of the active list hands out the
// current element (not the one before it), and the program ends after it.
bool s_endWithCurrent = false;
// The end code met while a cancel was pending under ONLY G40 OFFSET.
bool s_endAfterCancel = false;
// Where the last move handed out ends: the corner moves start there (the current move may
// already hold the next programmed block).
double s_handedEnd[3] = {0, 0, 0};
// The centre of the G39 arc staged for the next corner (the active list's is g_compListCentre).
double s_stagedCentre[3] = {0, 0, 0};

void Copy3(double dst[3], const double src[3]) {
    for (int i = 0; i < 3; ++i) dst[i] = src[i];
}

bool IsArc(int mode) {
    return mode == MOVE_ARC_CW || mode == MOVE_ARC_CCW;
}

void Held() {
    s_moveHeld = 1;
}

// A list entry (corner move, held tool-axis move) has been handed out: a line kept for a stop
// test is not served again.
void ServedFromList() {
    g_runCore.runPaused = 0;
}

// The work offset after the last entry of a list drained under a G52 change.
void ShiftAtLastEntry(bool last) {
    if (g_localShiftChanged == 0 || !last) return;
    for (int a = 0; a < 3; ++a) {
        const double d = g_workOffsetBefore[a] - g_workOffsetAfter[a];
        g_move.prev[a] += d;
        g_move.endM[a] += d;
    }
}

void FollowLocalShift(bool exhausted) {
    if (g_localShiftChanged == 0) return;
    Copy3(g_workOffset, exhausted ? g_workOffsetAfter : g_workOffsetBefore);
}

void StageCorner(const CornerMoves& corner) {
    g_stagedMoves = MoveListState{};
    g_cornerEntry.pending = 0;
    int first = 0;
    // The first point of a corner of more than one point goes out on its own, before the next
    // block is read; the rest follow once it has been.
    if (corner.count > 1) {
        g_cornerEntry.pending = 1;
        g_cornerEntry.mode = corner.mode[0];
        Copy3(g_cornerEntry.point, corner.point[0]);
        g_cornerEntry.feed = g_modalFeed;
        first = 1;
    }
    for (int i = first; i < corner.count && g_stagedMoves.count < COMP_MOVE_LIST_MAX; ++i) {
        CompMoveEntry& e = g_stagedMoveEntries[static_cast<std::size_t>(g_stagedMoves.count++)];
        e.mode = corner.mode[i];
        Copy3(e.point, corner.point[i]);
        e.feed = g_modalFeed;
    }
    Copy3(s_stagedCentre, corner.centre);
}

// The next active corner move, or else the element `previous` names.
void HandOutActiveOr(bool previous) {
    if (g_activeMoves.count > 0) {
        PopActiveMove();
        return;
    }
    if (previous)
        EmitPreviousOffsetMove();
    else
        EmitCurrentOffsetMove();
    MarkElementHandedOut();
}

// The cancel is completed at this block: the element before it (or the corner moves still
// active) goes out now, the cancel element with the next call.
bool CancelAtThisBlock() {
    CompensateSegment(COMP_KIND_CANCEL);
    if (g_ncError > 0) return false;
    SaveMoveState();
    PromoteStagedMoves();
    HandOutActiveOr(true);
    g_compState = COMP_LOOKAHEAD_CANCEL_NEXT;
    return true;
}

// The line queue is being served from its second line on.
void ServeQueue() {
    g_lookAheadLines.readIndex = 1;
    g_lookAheadServing = 1;
}

void EndLookAheadCancel() {
    g_lookAheadLines.count = g_lookAheadLines.readIndex = 0;
    g_lookAheadServing = 0;
    g_compState = COMP_OFF;
}

// The program ends (end code or the end of the file) while compensation holds moves: they are
// handed out first, so that they are cut and checked, and the program ends after them.
void EndWhileLookingAhead() {
    g_distanceMode = 0;
    if (g_compState == COMP_LOOKAHEAD_CANCEL_PENDING && g_onlyG40Mode == 1) {
        if (!CancelAtThisBlock()) return;
        s_endAfterCancel = true;
        g_ncEndState = NC_END_PENDING;
        return;
    }
    if (g_compState == COMP_LOOKAHEAD_STARTUP) {
        EmitCurrentOffsetMove();
        MarkElementHandedOut();
    } else {
        PromoteStagedMoves();
        if (g_activeMoves.count > 0) {
            s_endWithCurrent = true;
            PopActiveMove();
        } else {
            EmitCurrentOffsetMove();
            MarkElementHandedOut();
        }
    }
    g_axisQueueReady = 1;
    if (!s_endWithCurrent) EndLookAheadCancel();
    g_ncEndState = NC_END_PENDING;
}

// A block moves and compensation takes it as the next element (states 3 and 4).
void TakeNextElement() {
    g_restoreBeforeBlock = 1;
    const int kind = g_compState == COMP_LOOKAHEAD_CANCEL_PENDING ? COMP_KIND_CANCEL : COMP_KIND_NORMAL;
    if (g_localShiftChanged != 0) {
        // A local shift ends the element here: the previous one goes out as it is.
        CompensateSegment(kind);
        if (g_ncError > 0) return;
        SaveMoveState();
        HandOutActiveOr(true);
        if (MoveListsPending() || g_activeMoves.count > 0) Copy3(g_workOffset, g_workOffsetBefore);
        return;
    }
    g_axisQueueReady = 1;
    CompensateSegment(kind);
    if (g_ncError > 0) return;
    SaveMoveState();
    if (kind == COMP_KIND_CANCEL) {
        PromoteStagedMoves();
        HandOutActiveOr(true);
        g_compState = COMP_LOOKAHEAD_CANCEL_NEXT;
    } else {
        PromoteStagedMoves();
        CornerMoves corner;
        SettleOffsetCorner(corner);
        StageCorner(corner);
        if (g_activeMoves.count > 0) {
            // The (trimmed) previous element waits for the end of the active list.
            StoreMoveAsPrevious();
            PopActiveMove();
        } else {
            MarkElementHandedOut();
        }
    }
    ServeQueue();
}

// States 3 and 4: the block after the current element.
void ContinueLookAhead() {
    if (g_restoreBeforeBlock != 0) RestoreCurrentMove();
    const CompState before = g_compState;
    InterpretCurrentLine();
    g_move.lineNo = g_lineNo;
    if (g_ncError > 0) return;
    if (!PushLookAheadLine()) return;
    if (g_compRestartInBlock != 0 && g_compState == COMP_LOOKAHEAD_CANCEL_PENDING) {
        // G41/G42 while a cancel is pending: the cancel is carried out at this block and the
        // block starts compensation again once the cancel element is out.
        if (!HoldRestartBlock()) return;
        g_axisQueueReady = 1;
        if (CancelAtThisBlock()) ServeQueue();
        return;
    }
    if (!MovesInPlane() && g_localShiftChanged == 0) {
        if (before == COMP_LOOKAHEAD_ON && g_compState == COMP_LOOKAHEAD_CANCEL_PENDING &&
            g_onlyG40Mode == 2) {
            // ONLY G40 RESET: G40 alone takes the tool back to the programmed point at once.
            g_axisQueueReady = 1;
            if (CancelAtThisBlock()) ServeQueue();
            return;
        }
        // Held at the joint until the next element has been read.
        g_axisQueueReady = 0;
        g_restoreBeforeBlock = 0;
        QueueToolAxisMotion();
        Held();
        return;
    }
    TakeNextElement();
}

// States 0 to 2: the blocks up to the second element.
void StartLookAhead() {
    const CompState before = g_compState;
    InterpretCurrentLine();
    g_move.lineNo = g_lineNo;
    if (g_ncError > 0) return;
    if (before == COMP_OFF && g_compState == COMP_OFF) {
        HandOutPlainBlock();
        return;
    }
    if (!PushLookAheadLine()) return;
    if (before == COMP_LOOKAHEAD_STARTUP && g_compState == COMP_OFF) {
        // G40 before the second element: the start-up element still goes out, to its offset
        // end, and the cancel takes the tool back to this block's point.
        CompensateSegment(COMP_KIND_CANCEL);
        if (g_ncError > 0) return;
        SaveMoveState();
        EmitPreviousOffsetMove();
        MarkElementHandedOut();
        g_axisQueueReady = 1;
        g_compState = COMP_LOOKAHEAD_CANCEL_NEXT;
        ServeQueue();
        return;
    }
    if (g_compState == COMP_OFF) {
        // G40 before any element: what was held goes out, nothing was offset.
        g_axisQueueReady = 1;
        EndLookAheadCancel();
        HandOutPlainBlock();
        return;
    }
    if (!MovesInPlane()) {
        g_axisQueueReady = 0;
        QueueToolAxisMotion();
        Held();
        return;
    }
    g_axisQueueReady = 1;
    if (g_compState == COMP_LOOKAHEAD_STARTING) {
        CompensateSegment(COMP_KIND_STARTUP);
        if (g_ncError > 0) return;
        SaveMoveState();
        g_compState = COMP_LOOKAHEAD_STARTUP;
        Held();
        return;
    }
    // The second element: the start-up element runs to where it starts.
    CompensateSegment(COMP_KIND_NORMAL);
    if (g_ncError > 0) return;
    SaveMoveState();
    HandOutStartUpElement();
    g_compState = COMP_LOOKAHEAD_ON;
    g_restoreBeforeBlock = 1;
    ServeQueue();
    if (g_runCore.runMode > 0 && g_editorWindowOpen != 0 && g_lookAheadLines.count > 0)
        EditorFollowLine(g_editorKind, g_lookAheadLines.lineNos[0]);
}

// The block held by a G41/G42 read during a cancel, once the cancel element is out: it is taken
// as a block that switches compensation on (state 1), its line the first of a new line queue.
void RestartLookAhead() {
    TakeRestartBlock();
    g_compState = COMP_LOOKAHEAD_STARTING;
    if (!PushLookAheadLine()) return;
    if (!MovesInPlane()) {
        g_axisQueueReady = 0;
        QueueToolAxisMotion();
        Held();
        return;
    }
    g_axisQueueReady = 1;
    CompensateSegment(COMP_KIND_STARTUP);
    if (g_ncError > 0) return;
    SaveMoveState();
    g_compState = COMP_LOOKAHEAD_STARTUP;
    Held();
}

// A held tool-axis move goes out when the line queue has reached its block.
void HandOutHeldToolAxisMove() {
    NcMove& m = g_move;
    MoveListState& q = g_axisMoveQueue;
    m.axisGiven = 1;
    const LookAheadLineQueue& lines = g_lookAheadLines;
    const int i = q.readIndex;
    const bool due = lines.count <= 0 || lines.readIndex < 0 || lines.readIndex >= LOOK_AHEAD_MAX ||
                     (i >= 0 && i < AXIS_QUEUE_MAX &&
                      g_axisMoveEntries[static_cast<std::size_t>(i)].lineNo ==
                          lines.lineNos[static_cast<std::size_t>(lines.readIndex)]);
    if (due) {
        const int line =
            (i >= 0 && i < AXIS_QUEUE_MAX) ? g_axisMoveEntries[static_cast<std::size_t>(i)].lineNo : 0;
        HandOutAxisQueueEntry();
        m.lineNo = line;
        m.fromSequence = 1;
    } else {
        m.fromSequence = 0;
        Held();
    }
    AdvanceLookAheadLine();
    ServedFromList();
}

}  // namespace

namespace {
void LookAheadStep();
}  // namespace

bool PushLookAheadLine() {
    LookAheadLineQueue& q = g_lookAheadLines;
    if (q.count < 0 || q.count >= LOOK_AHEAD_MAX) {
        g_ncError = NC_ERR_COMP_QUEUE_FULL;
        return false;
    }
    const std::size_t i = static_cast<std::size_t>(q.count++);
    q.lines[i] = g_ncLine.substr(0, NC_LINE_TEXT_MAX + 1);
    q.lineNos[i] = g_lineNo;
    return true;
}

void PromoteStagedMoves() {
    const int n = std::clamp(g_stagedMoves.count, 0, COMP_MOVE_LIST_MAX);
    for (int i = 0; i < n; ++i)
        g_activeMoveEntries[static_cast<std::size_t>(i)] = g_stagedMoveEntries[static_cast<std::size_t>(i)];
    Copy3(g_compListCentre, s_stagedCentre);
    g_activeMoves.count = n;
    g_activeMoves.readIndex = 0;
    g_stagedMoves = MoveListState{};
}

void PopActiveMove() {
    MoveListState& q = g_activeMoves;
    NcMove& m = g_move;
    const int i = q.readIndex;
    if (i < 0 || i >= COMP_MOVE_LIST_MAX || i >= q.count) {
        q = MoveListState{};
        return;
    }
    const CompMoveEntry& e = g_activeMoveEntries[static_cast<std::size_t>(i)];
    m.fromSequence = 1;
    m.axisGiven = 1;
    m.motion = e.mode;
    m.lineNo = g_prevSnapshot.lineNo;
    m.feed = e.feed;
    Copy3(m.prev, s_handedEnd);
    const bool last = i + 1 >= q.count;
    ShiftAtLastEntry(last);
    Copy3(m.target, e.point);
    if (IsArc(e.mode)) {
        Copy3(m.centre, g_compListCentre);
        ComputeSequenceArc(e.mode);
        g_arcFlipPending = 1;
    }
    for (int a = 0; a < 3; ++a) m.delta[a] = m.target[a] - m.prev[a];
    if (last) {
        q.count = 0;
        q.readIndex = -1;
    } else {
        q.readIndex = i + 1;
    }
    FollowLocalShift(last);
    ServedFromList();
}

void NextMoveLookAhead() {
    s_moveHeld = 0;
    LookAheadStep();
    if (s_moveHeld == 0 && g_skipMove == 0) Copy3(s_handedEnd, g_move.target);
}

namespace {

void LookAheadStep() {
    BeginNextMoveCall();
    if (g_rapidPieces.count > 0) {
        HandOutRapidPiece();
        return;
    }
    if (g_activeMoves.count > 0) {
        PopActiveMove();
        return;
    }
    if (g_activeMoves.readIndex == -1) {
        // The active list has run out: the element it was held for goes out now.
        if (s_endWithCurrent) {
            EmitCurrentOffsetMove();
            s_endWithCurrent = false;
            EndLookAheadCancel();
        } else {
            EmitPreviousOffsetMove();
        }
        MarkElementHandedOut();
        g_activeMoves.readIndex = 0;
        ServedFromList();
        return;
    }
    // Held tool-axis moves run at the joint, before the points of the corner.
    if (g_axisMoveQueue.count > 0 && g_axisQueueReady != 0) {
        HandOutHeldToolAxisMove();
        return;
    }
    if (g_cornerEntry.pending != 0) {
        NcMove& m = g_move;
        Copy3(m.prev, s_handedEnd);
        Copy3(m.target, g_cornerEntry.point);
        m.motion = g_cornerEntry.mode;
        m.feed = g_cornerEntry.feed;
        m.lineNo = g_prevSnapshot.lineNo;
        m.fromSequence = 1;
        m.axisGiven = 1;
        for (int a = 0; a < 3; ++a) m.delta[a] = m.target[a] - m.prev[a];
        g_cornerEntry.pending = 0;
        ServedFromList();
        return;
    }
    if (HandOutSequenceOrReferenceReturn()) return;
    if (g_compState == COMP_LOOKAHEAD_CANCEL_NEXT) {
        // The cancel element: from the last offset end to the programmed point.
        EmitCurrentOffsetMove();
        MarkElementHandedOut();
        EndLookAheadCancel();
        ServedFromList();
        if (s_endAfterCancel) {
            s_endAfterCancel = false;
            g_ncEndState = NC_END;
        }
        return;
    }
    if (RestartBlockHeld()) {
        RestartLookAhead();
        return;
    }
    if (g_ncEndState == NC_END_PENDING) {
        g_ncEndState = NC_END;
        return;
    }
    for (int a = 0; a < 3; ++a) g_refReturn.intermediateGiven[a] = g_refReturn.g29PointGiven[a] = 0;
    const bool holding = g_compState != COMP_OFF;
    if (ReadNextNcLine() == 0) {
        if (holding && g_ncEndState != 0 && g_ncError <= 0) {
            EndWhileLookingAhead();
            return;
        }
        g_skipMove = 1;
        return;
    }
    LookAheadLineQueue& q = g_lookAheadLines;
    if (g_lookAheadServing != 0 && q.readIndex <= q.count - 1) AdvanceLookAheadLine();
    if (g_lookAheadServing != 0) {
        // The queued lines' moves come first; this call only moves the queue on.
        Held();
        return;
    }
    if (g_startCodeState == 0) {
        if (ActiveReaderPlugin() == nullptr && AtEndCode()) {
            g_startCodeState = 1;
            g_skipMove = 1;
        }
        return;
    }
    if (g_startCodeState != 1) return;
    if (AtEndCode()) {
        if (g_subStack.level > 0) {
            g_skipMove = 1;
        } else if (holding) {
            EndWhileLookingAhead();
        } else {
            EndProgramAtEndCode();
            if (q.count > 0) g_ncEndState = NC_END_PENDING;
        }
        return;
    }
    if (g_compState >= COMP_LOOKAHEAD_ON)
        ContinueLookAhead();
    else
        StartLookAhead();
}

}  // namespace

int IsStopDeferred() {
    switch (g_compState) {
        case COMP_OFF:
            // Between a cancel and the new start-up of a block already read.
            return RestartBlockHeld() ? 1 : 0;
        case COMP_LOOKAHEAD_STARTING:
        case COMP_LOOKAHEAD_STARTUP:
            return 1;  // compensation is being switched on: the lines are held
        default:
            break;
    }
    // A stop reads the line the next call would take; while the look-ahead still hands out moves
    // of lines already read, or serves queued lines without reading, there is no such line yet.
    return (g_compState == COMP_LOOKAHEAD_CANCEL_NEXT || g_activeMoves.count > 0 ||
            g_activeMoves.readIndex < 0 || g_cornerEntry.pending != 0 ||
            (g_axisMoveQueue.count > 0 && g_axisQueueReady != 0) ||
            (g_lookAheadServing != 0 && g_lookAheadLines.readIndex < g_lookAheadLines.count - 1))
               ? 1
               : 0;
}

int IsMoveDeferred() {
    return s_moveHeld;
}

void ResetCompensationLookAhead() {
    g_stagedMoveEntries = {};
    g_activeMoveEntries = {};
    g_compListCentre[0] = g_compListCentre[1] = g_compListCentre[2] = 0.0;
    s_stagedCentre[0] = s_stagedCentre[1] = s_stagedCentre[2] = 0.0;
    g_cornerEntry = CornerEntryMove{};
    g_axisQueueReady = 0;
    g_restoreBeforeBlock = 0;
    s_moveHeld = 0;
    Copy3(s_handedEnd, g_move.target);
    s_endWithCurrent = false;
    s_endAfterCancel = false;
}

}  // namespace kx
