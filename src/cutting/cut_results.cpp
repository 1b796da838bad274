/*
 * Holds the results of a tool position and builds them from what the bands found separately.
 * ResetPositionResults clears the shared values, BeginBandResults gives a band its starting
 * record, and MergeBandResults folds the records together once the bands are done. Measured needs
 * differ from the other results: they survive the position reset and keep growing, so bands start
 * from them and the merge takes maxima. ResetCutResults clears those too.
 */
#include "cutting/cut_results.h"

#include <algorithm>

#include "cutting/cut_grid.h"
#include "cutting/tool_profile.h"
#include "definitions/tool_tables.h"
#include "model/cut_services.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace kx {

int g_cutHappened = 0;
int g_contactState = CONTACT_NONE;
// Zeroed for each position but not part of BandResults, so the merge leaves the volume and moment
// untouched.
double g_cutVolume = 0.0;
double g_cutMoment = 0.0;
int g_positionDirection = CUT_DIR_NONE;
ContactExtent g_contact;
MeasuredNeeds g_needs;
int g_cutMemoryOver = 0;
std::int64_t g_cellsExamined = 0;

// Leaves g_needs, g_cellsExamined, the dirty rectangle and the watched-cell flag alone, since they
// gather over more than one position. In g_contact only the distances are reset; heights, tool
// number and control point keep old values until a contact is recorded.
void ResetPositionResults() {
    g_cutMoment = 0.0;
    g_cutVolume = 0.0;
    // The start values lie at the wrong ends on purpose, so that the first recorded distance below
    // 100000 becomes the minimum and the first above 0 the maximum.
    g_contact.minDistance = 100000.0;
    g_contact.maxDistance = 0.0;
    g_positionDirection = CUT_DIR_NONE;
    g_hitArbor = g_hitTaper = g_hitLength = g_hitChip = g_hitBeyondHolder = 0;
    g_contactState = CONTACT_NONE;
    g_cutHappened = 0;
    g_cutMemoryOver = 0;
}

void BeginBandResults(BandResults& b) {
    b.cutHappened = b.contactCut = b.contactTouch = 0;
    b.hitArbor = b.hitTaper = b.hitLength = b.hitChip = b.hitBeyondHolder = 0;
    b.paintSome = b.watchedCellCut = b.memoryOver = 0;
    b.directionsSeen = 0;
    b.contactRecorded = 0;
    b.minDistance = 100000.0;
    b.minHeight = 0.0;
    b.maxDistance = 0.0;
    b.maxHeight = 0.0;
    // Starting from the shared needs makes the merge a plain maximum. If stick-out stands at 40
    // and two bands end with 42 and 40, the result is 42, and a band that finds nothing changes
    // nothing.
    b.stickOut = g_needs.stickOut;
    b.fluteLength = g_needs.fluteLength;
    b.tipWidth = g_needs.tipWidth;
    b.underNeckLength = g_needs.underNeckLength;
    b.requiredSlope = g_needs.requiredSlope;
    b.taperLength = g_needs.taperLength;
    b.centreHeight = g_needs.centreHeight;
    b.slopeRaised = 0;
    b.taperNg = 0;
    b.dirty = DirtyRect{};
    b.cellsExamined = 0;
    // Clearing keeps the vector's capacity, so a reused record need not allocate again for a
    // similar number of marks.
    b.marks.clear();
}

namespace {

// The summary of a position from the set of direction codes its cells got: the code itself
// when all cells share it; ON_LINE (0) when up and down are mixed or any cell lay on the line.
int DirectionSummary(unsigned seen) {
    if (seen == 0) return CUT_DIR_NONE;
    if (seen == (1u << CUT_DIR_PLUNGE)) return CUT_DIR_PLUNGE;
    if (seen == (1u << CUT_DIR_UP)) return CUT_DIR_UP;
    if (seen == (1u << CUT_DIR_DOWN)) return CUT_DIR_DOWN;
    return CUT_DIR_ON_LINE;
}

}  // namespace

// Must run after the bands have finished, with the records in row order. Flags are combined by OR
// and needs by maximum, so for those the order does not matter; it does for contact extremes of
// equal distance.
void MergeBandResults(const BandGrid& g, BandResults* const* bands, int count, int lengthForm, double neckSpan) {
    unsigned seen = 0;
    int contactCut = 0;
    int contactTouch = 0;
    int paintSome = 0;
    int slopeRaised = 0;
    int taperNg = 0;
    // Read before the loop so that the decision below rests on the state the bands started from.
    const double taperBefore = g_needs.taperLength;
    double taperMax = taperBefore;
    for (int i = 0; i < count; ++i) {
        const BandResults& b = *bands[i];
        g_cutHappened |= b.cutHappened;
        contactCut |= b.contactCut;
        contactTouch |= b.contactTouch;
        g_hitArbor |= b.hitArbor;
        g_hitTaper |= b.hitTaper;
        g_hitLength |= b.hitLength;
        g_hitChip |= b.hitChip;
        g_hitBeyondHolder |= b.hitBeyondHolder;
        paintSome |= b.paintSome;
        g_watchedCellCut |= b.watchedCellCut;
        g_cutMemoryOver |= b.memoryOver;
        seen |= b.directionsSeen;
        // Bands come in row order and each kept its first extreme, so strict comparisons keep
        // the cell a single band would have kept.
        if (b.contactRecorded) {
            g_contact.toolNo = g_currentToolNo;
            for (int k = 0; k < 3; ++k) g_contact.controlPoint[k] = g_controlPoint[k];
            if (b.minDistance < g_contact.minDistance) {
                g_contact.minDistance = b.minDistance;
                g_contact.minHeight = b.minHeight;
            }
            if (b.maxDistance > g_contact.maxDistance) {
                g_contact.maxDistance = b.maxDistance;
                g_contact.maxHeight = b.maxHeight;
            }
        }
        g_needs.stickOut = std::max(g_needs.stickOut, b.stickOut);
        g_needs.fluteLength = std::max(g_needs.fluteLength, b.fluteLength);
        g_needs.tipWidth = std::max(g_needs.tipWidth, b.tipWidth);
        g_needs.underNeckLength = std::max(g_needs.underNeckLength, b.underNeckLength);
        g_needs.requiredSlope = std::max(g_needs.requiredSlope, b.requiredSlope);
        g_needs.centreHeight = std::max(g_needs.centreHeight, b.centreHeight);
        slopeRaised |= b.slopeRaised;
        taperNg |= b.taperNg;
        taperMax = std::max(taperMax, b.taperLength);
        g_dirtyRect.maxX = std::max(g_dirtyRect.maxX, b.dirty.maxX);
        g_dirtyRect.maxY = std::max(g_dirtyRect.maxY, b.dirty.maxY);
        g_dirtyRect.minX = std::min(g_dirtyRect.minX, b.dirty.minX);
        g_dirtyRect.minY = std::min(g_dirtyRect.minY, b.dirty.minY);
        g_cellsExamined += b.cellsExamined;
    }
    // The taper requirement only moves while it is not "NG"; once NG it stays until zeroed.
    if (taperBefore >= 0.0) {
        if (taperNg) {
            g_needs.taperLength = -1.0;
        } else if (lengthForm == PROFILE_LENGTH2) {
            // In this form the length follows from the slope, and taperMax is ignored. A slope
            // raised to 2.5 with a neck span of 4 gives a taper length of 10; without a raised
            // slope the earlier length stays.
            if (slopeRaised) g_needs.taperLength = g_needs.requiredSlope * neckSpan;
        } else {
            g_needs.taperLength = taperMax;
        }
    }
    // A cut beats a touch, whichever band or cell came last.
    if (contactCut) {
        g_contactState = CONTACT_CUT;
    } else if (contactTouch && g_contactState == CONTACT_NONE) {
        // The test for CONTACT_NONE keeps a touch from replacing a state that is already set.
        g_contactState = CONTACT_TOUCH;
    }
    // With no direction seen, the CUT_DIR_NONE from the position reset stands.
    if (seen != 0) g_positionDirection = DirectionSummary(seen);
    if (paintSome) g_paintState = PAINT_SOME;
    // The marks go on after every band's attribute rewrite, so none is lost to a neighbour's.
    for (int i = 0; i < count; ++i) {
        for (std::int32_t idx : bands[i]->marks) {
            // Column and row are recovered from the index: with nx = 100, cell 305 is column 5 of
            // row 3.
            MarkInterferenceCells(g.attrArray, g.nx, g.lastCol, g.lastRow, idx, idx % g.nx, idx / g.nx);
        }
    }
}

void MarkInterferenceCells(std::uint8_t* attr, int nx, int lastCol, int lastRow, std::int64_t cellIndex, int col,
                           int row) {
    // Columns are limited to the grid because cells lie row after row: one step left of column 0
    // would mark the last cell of the row before.
    const int c0 = (col > 0) ? col - 1 : col;
    const int c1 = (col < lastCol) ? col + 1 : col;
    // Index of column 0 in the cell's row. For cell 305 at column 5 with nx = 100 it is 300, so
    // row 2 starts at 200 and its marked cells are 204 to 206.
    const std::int64_t rowBase = cellIndex - col;
    for (int r = row - 1; r <= row + 1; ++r) {
        if (r < 0 || r > lastRow) continue;
        std::uint8_t* line = attr + rowBase + static_cast<std::int64_t>(r - row) * nx;
        // OR sets the mark bit and keeps the other attribute bits, among them the direction in
        // bits 4-5. Marking a cell twice does no more than once.
        for (int c = c0; c <= c1; ++c) line[c] |= 0x01;
    }
}

// Goes further than the position reset: the whole contact record, the accumulated needs and the
// cell counter return to their start values.
void ResetCutResults() {
    ResetPositionResults();
    g_contact = ContactExtent{};
    g_needs = MeasuredNeeds{};
    g_cellsExamined = 0;
}

}  // namespace kx
