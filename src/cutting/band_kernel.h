#pragma once
// The band cutting kernel for tool kinds 0 to 6: cuts the rows of one band of the position that
// CutAtToolPosition has prepared, with the bookkeeping of every cut cell (attribute byte, line
// word, interference marks, checks, needs, load, screen point).
//
// The position cut gathers everything a band reads into one CutBandContext before the bands are
// dispatched: the grid, the position, the tool's profile, the check modes and the run's values.
// A band reads nothing else (no global), writes the cells of its own rows only, and puts
// everything else it finds into its own BandResults; the dispatcher merges those after every
// band is done.

#include <cstdint>
#include <vector>

#include "cutting/cut_grid.h"
#include "cutting/cut_results.h"
#include "cutting/tool_profile.h"
#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "model/cut_services.h"
#include "model/view_values.h"

namespace kx {

// What the bands of one tool position read, built once per position so that the per-cell loops
// read one compact record, shared read-only by every band of the position.
struct CutBandContext {
    BandGrid grid;           // the cells of the grid the position cuts
    CutPositionParams pos;   // the position being cut
    ToolProfile profile;
    // The half-row ends once r squared passes this (nothing beyond it can be cut or measured).
    double breakRadiusSq = 0.0;
    // r squared up to which the bottom, corner and flank formulas apply.
    double cutterZoneSq = 0.0;
    int arborCheck = ARBOR_CHECK_NO;  // ARBOR CHECK
    int heightCheck = TOOL_CHECK_NO;  // HEIGHT CHECK
    int chipCheck = TOOL_CHECK_NO;    // CHIP-W CHECK
    int rapidHit = 0;      // INTERFERENCE on and the move is a rapid or too fast
    int attachCovered = 0; // the holder check covers the attachment
    int attachCount = 0;
    double attachHalfWidth[6] = {};
    double attachHeight[6] = {};
    double attachOuterHalfWidth = 0.0;
    int fastRun = 0;
    int optimiseRun = 0;
    int loadOn = 0;        // optimise run, or the tool has a load limit
    int torque = 0;        // V-VALUE TORQUE
    int noDisplay = 0;
    int keepLines = 0;
    int radiusMark = 0;    // CHECK RADIUS OFFSET PENKI with a compensation alarm pending
    int needChecks = 0;    // any check of a cut cell inside the cutting radius is on
    int plain = 0;         // none of the bookkeeping beyond attribute, line word and height
    int avx2 = 0;          // the processor has AVX2: the plain rows run in the form built for it
    int plainWide = 0;     // the plain runs are cut several cells at a time (AVX2, not switched off)
    std::uint8_t penCode = 0;
    std::int32_t lineValue = 0;  // the line word every cut cell gets
    int plunge = 0;              // no XY motion since the previous sub-step
    double moveX = 0.0;          // XY motion since the previous sub-step
    double moveY = 0.0;
    ShortStepLoad shortStep;
    std::int64_t watchedCell = -1;
    float watchedHeight = 0.0f;
    int cutPointFirstOnly = 0;
    double clearance = 0.0;      // g_toolClearance, for the exhaustive scan
    // OUTPUT measurements read the needs as they stood before the position, so that the result
    // does not depend on how the rows were split.
    int neckException = 0;       // OUTPUT with a LENGTH2/3 tool while the taper length is not NG
    double stickOut0 = 0.0;
    double underNeck0 = 0.0;
    double slope0 = 0.0;
    int taperOpen = 0;           // taper length not NG before the position
    // Screen.
    ViewProjection projection;
    int latticeStep = 1;
    std::int32_t screenPlane = 0;  // offset of the Y plane in the screen points
    // Per-row removed volume and moment, each row written by the band that owns it and summed in
    // row order after the join (the sum is then the same for every band count).
    double* rowVolume = nullptr;
    double* rowMoment = nullptr;
    // The radius mill (tool kind 9): its ring profile replaces the cutter zones, cut on the
    // calling thread by its own half-rows.
    int radiusMill = 0;
    double recessRadiusSq = 0.0;  // E squared: inside it the recessed flat
    double recessHeight = 0.0;    // F: height of the flat above the tip
    double stepX = 0.0;           // |dx|, |dy| of the sub-step (the distance rules of its half footprints)
    double stepY = 0.0;
    // Tests only (g_cutAllocFailureForTest.band, read by the position cut): the band of this index
    // fails at its start as a failed allocation inside it would; -1 none.
    int failBandForTest = -1;
};

// Prepares the derived values of a context whose fields are filled (break radius, zone bound,
// check flags). CutAtToolPosition calls it; tests that fill a context by hand call it too.
void FinishBandContext(CutBandContext& k);

// One band of a position, as the dispatcher hands it out.
struct CutBandJob {
    int firstRow = 0;
    int lastRow = -1;  // empty when lastRow < firstRow
    int hasThread = 0; // a worker thread cuts this job
    int index = 0;     // band index within the position
    const CutBandContext* context = nullptr;  // the position's context, set before the band runs
    BandResults results;
};

// Cuts rows firstRow .. lastRow of the job with its context into job.results (which the
// dispatcher has begun). No exception leaves it (it is the body of the worker threads): a band
// that runs out of memory stops there and sets memoryOver in its results. Answers 0.
int CutBandRows(CutBandJob& job) noexcept;

// The line word a cut cell gets for the current move: the move's own line outside subprograms,
// the main program's line inside them, negated for a move that the interpreter generated.
std::int32_t CellLineNumber(int moveLineNo, int mainLineNo, int inSubprogram, int generated);
// Writes CellLineNumber of the current move into a line word.
void StoreCellLineNumber(std::int32_t* lineWord);

// Records a contact at r squared with underside height U into a band's extent (the nearest and
// the farthest contact, first kept on ties).
inline void RecordContactExtent(BandResults& b, double r2, double U, double tipZ) {
    const double d = std::sqrt(r2);
    b.contactRecorded = 1;
    if (d < b.minDistance) {
        b.minDistance = d;
        b.minHeight = U - tipZ;
    }
    if (d > b.maxDistance) {
        b.maxDistance = d;
        b.maxHeight = U - tipZ;
    }
}

}  // namespace kx
