#pragma once
// The plain cut of a run of cells: no checks, no load, no holder, nothing re-projected. Every
// cell of the run whose height stands above the underside is lowered to it, with its attribute
// byte (direction and pen) and line word. Cells are independent of each other here, so the run
// is cut several cells at a time where the processor allows.

#include <cstdint>

#include "cutting/tool_profile.h"

namespace kx {

// Distance rules of a half-row.
enum DistanceRule : int {
    DIST_FULL = 0,      // r^2 = dx^2 + dy^2
    DIST_TRAILING = 1,  // the band back to the previous axis position of an X step: r^2 = dy^2
    DIST_BEHIND = 2,    // a row behind a Y step: r^2 = dx^2
    // Both half-rows of an X step in one run of at least eight cells: the trailing band's rule
    // on one side of split, the full distance on the other (trailingLeft tells which side).
    DIST_TRAILING_FULL = 3,
};

struct PlainRow {
    int rowCells = 0;              // cells in the row (the grid's nx)
    int wide = 0;                  // cut several cells at a time (the processor has AVX2)
    float* z = nullptr;            // the row's heights
    std::uint8_t* attr = nullptr;  // its attribute bytes
    std::int32_t* line = nullptr;  // its line words (written when keepLines)
    CutterZones zones;
    double tx = 0.0;    // tip X
    double tz = 0.0;    // tip Z
    double ccz = 0.0;   // corner centre Z
    double pitch = 1.0;
    double dy2 = 0.0;   // (tip Y - row Y)^2
    double qRow = 0.0;  // moveX * (tip Y - row Y)
    double moveY = 0.0;
    double breakSq = 0.0;  // cells farther out are not cut (the cutter zone ends there)
    int plunge = 0;
    std::uint8_t pen = 0;
    int keepLines = 0;
    std::int32_t lineValue = 0;
    std::int64_t watchedCol = -1;  // column of the watched cell in this row, -1 when none
    int firstOnly = 0;
    float watchedHeight = 0.0f;
};

struct PlainOut {
    int cut = 0;
    unsigned seen = 0;  // bit c for every direction code c given to a cell
    int watched = 0;
};

// Squared distance of column c by the rule.
template <int Rule>
inline double PlainDistanceSq(const PlainRow& r, int c) {
    const double dx = r.tx - c * r.pitch;
    if constexpr (Rule == DIST_TRAILING) return r.dy2;
    if constexpr (Rule == DIST_BEHIND) return dx * dx;
    return dx * dx + r.dy2;
}

// One run of cells of a row: columns lo .. hi, their distance by one rule.
struct PlainSpanJob {
    float* z = nullptr;
    std::uint8_t* attr = nullptr;
    std::int32_t* line = nullptr;
    double dy2 = 0.0;
    double qRow = 0.0;
    std::int64_t watchedCol = -1;
    int rule = DIST_FULL;
    int lo = 0;
    int hi = -1;
    int split = 0;         // DIST_TRAILING_FULL: last column of the left half-row
    int trailingLeft = 0;  // DIST_TRAILING_FULL: the left half-row is the trailing band
};

// Cuts the cells of every run that lie within breakSq; row holds the values the runs share (its
// row fields are not used).
void CutPlainSpans(const PlainRow& row, const PlainSpanJob* jobs, int count, PlainOut& out);

// The rows of a position that all take one run lo .. hi by the full distance (a footprint cut
// whole, no half code) or, for an X step, by the trailing band and the full distance: row r's
// cells at z, attr and line + r * row.rowCells, its dy = tipY - r * rowPitch and qRow = moveX * dy,
// the watched cell given by its index. Cut as CutPlainSpans cuts the same runs, without a list
// of them. False, with nothing cut, where that cut is not the wide one of runs of eight cells or
// more: the caller then makes the runs.
struct PlainRows {
    float* z = nullptr;
    std::uint8_t* attr = nullptr;
    std::int32_t* line = nullptr;
    int firstRow = 0;
    int lastRow = -1;
    double tipY = 0.0;
    double rowPitch = 1.0;
    double moveX = 0.0;
    int lo = 0;
    int hi = -1;
    std::int64_t watchedCell = -1;
    // An X step: the run is the trailing band and the leading half-row in one (DIST_TRAILING_FULL,
    // split and trailingLeft as in its runs); with trailingCut, a row the break radius does not
    // reach keeps only the leading half-row, axisColRight .. hi by the full distance.
    bool xStep = false;
    int split = 0;
    int trailingLeft = 0;
    bool trailingCut = false;
    int axisColRight = 0;
};
// examined gets the cells of the runs.
bool CutPlainRows(const PlainRow& row, const PlainRows& rows, PlainOut& out, std::int64_t& examined);

// The processor has AVX2 (asked once).
bool ProcessorHasAvx2();

// 1: the several-cells-at-a-time form runs where the processor has it; 0: one cell at a time
// (tests compare both forms). The position cut reads it into the position's context.
extern int g_plainSpanWide;

}  // namespace kx
