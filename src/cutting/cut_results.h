#pragma once
// The results of the last tool position (read by the run loop after every CutAtToolPosition),
// and the per-band partial results from which they are merged after the bands have finished.
//
// Bands of one position run at the same time; none of them writes a shared result. Each band
// fills its own BandResults, and MergeBandResults combines them in band order after the join, so
// a position gives the same flags, extremes, direction summary and needs whatever the band count.

#include <cstdint>
#include <vector>

#include "model/run_values.h"
#include "model/view_values.h"

namespace kx {

struct BandGrid;

// Cutting direction codes, stored in attribute bits 4-5 of every cut cell.
enum CutDirection : int {
    CUT_DIR_NONE = -1,  // no cell cut yet
    CUT_DIR_ON_LINE = 0,
    CUT_DIR_PLUNGE = 1,
    CUT_DIR_UP = 2,
    CUT_DIR_DOWN = 3,
};
constexpr std::uint8_t kDirBitsUp = 0x10;
constexpr std::uint8_t kDirBitsDown = 0x20;
constexpr std::uint8_t kDirBitsPlunge = 0x30;

// The direction bits of a cut cell and its code in the direction summary, from the side of the
// move's XY line the cell lies on (q < 0 left, q > 0 right, 0 on the line) or a plunge.
struct CutDirectionOfCell {
    std::uint8_t bits;
    int code;
};
inline CutDirectionOfCell CutDirectionOf(bool plunge, double q) {
    if (plunge) return {kDirBitsPlunge, CUT_DIR_PLUNGE};
    if (q < 0.0) return {kDirBitsUp, CUT_DIR_UP};
    if (q > 0.0) return {kDirBitsDown, CUT_DIR_DOWN};
    return {0x00, CUT_DIR_ON_LINE};
}

enum ContactState : int {
    CONTACT_NONE = 0,
    CONTACT_CUT = 1,    // a cell stood above the clearance-grown tool
    CONTACT_TOUCH = 2,  // a cell lay within 0.1 below it (optimise runs)
};

// Where the tool touched material at the last position.
struct ContactExtent {
    int toolNo = -1;
    int direction = 0;  // written by the run loop, not by the engine
    double minDistance = 100000.0;
    double minHeight = 0.0;
    double maxDistance = 0.0;
    double maxHeight = 0.0;
    double controlPoint[3] = {0, 0, 0};
};

// Tool requirements measured in the OUTPUT check modes; accumulate over positions until the
// requirement-line writer prints and zeroes them.
struct MeasuredNeeds {
    double stickOut = 0.0;
    double fluteLength = 0.0;
    double tipWidth = 0.0;
    double centreHeight = 0.0;
    double underNeckLength = 0.0;
    double taperLength = 0.0;  // -1: no taper can clear the material ("NG")
    double requiredSlope = 0.0;
};

extern int g_cutHappened;
extern int g_contactState;
// The hits are the run's (RunCore::hits); the engine's names for them.
inline int& g_hitArbor = g_runCore.hits.arbor;
inline int& g_hitTaper = g_runCore.hits.taper;
inline int& g_hitLength = g_runCore.hits.length;
inline int& g_hitChip = g_runCore.hits.chip;
inline int& g_hitBeyondHolder = g_runCore.hits.beyondHolder;
extern double g_cutVolume;
extern double g_cutMoment;
extern int g_positionDirection;
extern ContactExtent g_contact;
extern MeasuredNeeds g_needs;
// 1 when the position could not be cut whole because memory ran out (a band, or the room the
// position needed); the run then ends with "Memory over! Try again!".
extern int g_cutMemoryOver;
// Number of cells the kernel examined since the last reset of the counter (benchmarks read it).
extern std::int64_t g_cellsExamined;

// The reset at the start of every position: every per-position result back to "nothing happened".
void ResetPositionResults();

// What one band found. Contact extent and needs start from the position's values; the direction
// summary is kept as the set of codes seen (the summary depends only on that set).
struct alignas(64) BandResults {
    int cutHappened = 0;
    int contactCut = 0;
    int contactTouch = 0;
    int hitArbor = 0;
    int hitTaper = 0;
    int hitLength = 0;
    int hitChip = 0;
    int hitBeyondHolder = 0;
    int paintSome = 0;
    int watchedCellCut = 0;
    int memoryOver = 0;           // the band stopped: memory ran out
    unsigned directionsSeen = 0;  // bit c for direction code c
    int contactRecorded = 0;
    double minDistance = 100000.0;
    double minHeight = 0.0;
    double maxDistance = 0.0;
    double maxHeight = 0.0;
    // Needs: maxima of the candidates of this band's cells.
    double stickOut = 0.0;
    double fluteLength = 0.0;
    double tipWidth = 0.0;
    double underNeckLength = 0.0;
    double requiredSlope = 0.0;
    double taperLength = 0.0;
    double centreHeight = 0.0;
    int slopeRaised = 0;
    int taperNg = 0;
    DirtyRect dirty;
    std::int64_t cellsExamined = 0;
    // Cells whose 3 x 3 neighbourhood gets the mark bit once every band is done (a neighbour may
    // belong to another band, which rewrites its own attribute bytes meanwhile).
    std::vector<std::int32_t> marks;
};

// Starts a band's results from the current position's state (contact extent reset, needs as
// they stand before the position).
void BeginBandResults(BandResults& b);

// Combines the bands' results in band order into the position results and applies the deferred
// interference marks. lengthForm and neckSpan (neck radius - cutting radius) decide how a
// raised neck slope becomes the taper length.
void MergeBandResults(const BandGrid& grid, BandResults* const* bands, int count, int lengthForm, double neckSpan);

// Sets the mark bit of a cell and of each of its eight neighbours that exists.
void MarkInterferenceCells(std::uint8_t* attr, int nx, int lastCol, int lastRow, std::int64_t cellIndex, int col,
                           int row);

void ResetCutResults();

}  // namespace kx
