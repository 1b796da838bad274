/*
 * Compares the work heights with a reference height grid of the same cells, and marks, draws or
 * measures the difference. MarkByBasicModel sets marks in the cell attributes and fills a seed
 * list; GrowMarksFromList can spread marks from such a list, while GrowMarksByRadius starts from
 * the attributes themselves. A mark is either the CELL_MARK bit or a pen code, as g_diffUsePen
 * says, and the current pen is shared through g_diffPenCode and g_diffPenNumber. The measuring
 * functions work at the picked cell, with the reference in memory or read from its file. Reference
 * cells at or below kNoDataHeight are passed over.
 */
#include "model/basic_compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "model/dmf_file.h"
#include "model/offset.h"
#include "model/settings_values.h"
#include "model/view_values.h"

namespace kx {

CellAttribute g_diffPenCode = 0;
int g_diffPenNumber = 0;
int g_emphasisPen = 99;
double g_emphasisWidth = 3.0;
int g_clearPenChoice = 0;

namespace {

constexpr CellAttribute kKeepOutsidePen = 0xB1;  // everything but the pen bits and bit 6
constexpr int kPaintPen = 99;

CellAttribute PenCode(int pen) {
    // A pen outside 0 to 8 gets code 0 instead of a read past the table.
    return pen >= 0 && pen <= 8 ? PenCodeTable[static_cast<std::size_t>(pen)] : 0;
}

// An unmarked cell leaves its seed alone, so the caller has to clear the list first. Old marks are
// taken away only when g_diffKeepColour is 1.
void MarkOrUnmark(bool mark, CellAttribute* cell, std::int32_t* seed) {
    if (mark) {
        MarkCell(cell);
        *seed = 1;
    } else if (g_diffKeepColour == 1) {
        UnmarkCell(cell);
    }
}

// The seeds of a growth: the marked cells of a copy of the attributes, or the listed cells.
void Grow(int pen, double radius, const std::int32_t* seeds) {
    if (g_cellAttr == nullptr || g_workZ == nullptr || g_gridCells < 1 || !(g_pitch > 0.0)) return;
    if (pen != kPaintPen && (pen < 1 || pen > 7)) return;
    // Written as a negation so that NaN is refused along with negative radii.
    if (!(radius >= 0.0) || !std::isfinite(radius)) return;
    std::vector<CellAttribute> before;
    try {
        // Seeds are looked up in this copy because the loops below write to g_cellAttr. Read from
        // there, freshly marked cells would become seeds in turn and the marks would run on past
        // the radius.
        before.assign(g_cellAttr, g_cellAttr + g_gridCells);
    } catch (const std::bad_alloc&) {
        return;
    }
    const double r2 = radius * radius;
    // The search window reaches as many cells as fit whole into the radius, at least one and at
    // most the longer grid side, which also keeps the conversion to int in range.
    const double nD = std::max(1.0, std::trunc(radius / g_pitch));
    const int n = static_cast<int>(std::min<double>(nD, std::max(g_gridNx, g_gridNy)));
    if (pen != kPaintPen) {
        // The pen stays set after the growth, so later calls of MarkCell and UnmarkCell use it
        // until it is set again.
        g_diffPenCode = PenCode(pen);
        g_diffPenNumber = pen;
    }
    const int nx = g_gridNx, ny = g_gridNy;
    const double a = g_cellArea;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const std::size_t s = static_cast<std::size_t>(j) * nx + i;
            // A given list decides alone. Otherwise the seeds are the cells with the mark bit, or
            // for pens 1 to 7 the cells that already have that pen.
            const bool seed = seeds != nullptr
                                  ? seeds[s] != 0
                                  : (pen == kPaintPen ? (before[s] & CELL_MARK) != 0
                                                      : ((before[s] & CELL_PEN_MASK) >> 1) == pen);
            if (!seed) continue;
            const double zs = g_workZ[s];
            for (int l = std::max(0, j - n); l <= std::min(ny - 1, j + n); ++l) {
                for (int k = std::max(0, i - n); k <= std::min(nx - 1, i + n); ++k) {
                    // The distance is taken in space, heights included. With radius 2.5 and cell
                    // area 1, a cell two columns and one row away has h2 = 5 of the 6.25 allowed:
                    // a height step of 1 gives 6 and passes, a step of 1.2 gives 6.44 and does
                    // not.
                    const double h2 = static_cast<double>((k - i) * (k - i) + (l - j) * (l - j)) * a;
                    if (h2 > r2) continue;
                    const std::size_t t = static_cast<std::size_t>(l) * nx + k;
                    const double dz = g_workZ[t] - zs;
                    if (h2 + dz * dz > r2) continue;
                    // The mask 0xF1 clears only bits 1 to 3, whereas kKeepOutsidePen clears bit 6
                    // as well.
                    if (pen == kPaintPen)
                        g_cellAttr[t] |= CELL_MARK;
                    else
                        g_cellAttr[t] = static_cast<CellAttribute>((g_cellAttr[t] & 0xF1) | g_diffPenCode);
                }
            }
        }
    }
}

// The measurement on a reference grid of the work's geometry.
int MeasureOn(const float* reference, float& difference, float& distance, double pointA[3],
              double pointB[3]) {
    // The result is 0 when measured, 1 when there is no usable cell and 2 when the reference has
    // no data there. After 1 or 2 the distance is not set.
    difference = 0.0f;
    const int c = g_pickedCell[0], r = g_pickedCell[1];
    if (c < 0 || r < 0 || c >= g_gridNx || r >= g_gridNy || g_workZ == nullptr) return 1;
    const int nx = g_gridNx;
    const float b = reference[static_cast<std::size_t>(r) * nx + c];
    if (b <= kNoDataHeight) return 2;
    // Both points start on the reference at the picked cell; the search below moves only pointB.
    pointA[0] = pointB[0] = c * g_pitch;
    pointA[1] = pointB[1] = r * g_pitch;
    pointA[2] = pointB[2] = b;
    const float w = g_workZ[static_cast<std::size_t>(r) * nx + c];
    difference = w - b;
    if (g_modelKind == MODEL_UNIFORM) {
        distance = difference;
        return 0;
    }
    const double ad = std::fabs(static_cast<double>(difference));
    // A neighbour is at least one pitch away, so none can be nearer than a vertical difference
    // this small.
    if (ad <= g_pitch) {
        distance = difference;
        if (ad < 1e-06) difference = distance = 0.0f;
        return 0;
    }
    // The vertical difference is the value to beat, and it also limits the window, since cells
    // farther away than that cannot be nearer.
    double best = ad;
    const int n = static_cast<int>(std::min<double>(std::ceil(ad / g_pitch), std::max(g_gridNx, g_gridNy)));
    for (int j = std::max(0, r - n); j <= std::min(g_gridNy - 1, r + n); ++j) {
        for (int i = std::max(0, c - n); i <= std::min(g_gridNx - 1, c + n); ++i) {
            const float bz = reference[static_cast<std::size_t>(j) * nx + i];
            if (bz <= kNoDataHeight) continue;
            const double h2 = static_cast<double>((i - c) * (i - c) + (j - r) * (j - r)) * g_cellArea;
            // While the reference stays on the same side of the work height, the distance goes to
            // its point in that cell. Where it crosses to the other side, its flank passes through
            // the work height, and the horizontal distance counts. With work 5, reference 0 and
            // pitch 1, a neighbour of height 8 gives distance 1 with pointB at height 5; a cell
            // two columns away with height 3 gives about 2.83.
            const bool sameSide = difference > 0.0f ? bz <= w : bz > w;
            double cand = 0.0;
            double z = w;
            if (sameSide) {
                const double dz = static_cast<double>(w) - bz;
                cand = std::sqrt(dz * dz + h2);
                z = bz;
            } else {
                cand = std::sqrt(h2);
            }
            if (cand < best) {
                best = cand;
                pointB[0] = i * g_pitch;
                pointB[1] = j * g_pitch;
                pointB[2] = z;
            }
        }
    }
    distance = static_cast<float>(difference < 0.0f ? -best : best);
    return 0;
}

}  // namespace

void MarkCell(CellAttribute* cell) {
    if (g_diffUsePen)
        *cell = static_cast<CellAttribute>((*cell & kKeepOutsidePen) | g_diffPenCode);
    else
        *cell |= CELL_MARK;
    // A mark makes cells differ from one another, so the model counts as a grid from here on, and
    // MeasureOn no longer takes its shortcut for a uniform one.
    g_paintState = PAINT_SOME;
    g_modelKind = MODEL_GRID;
}

void UnmarkCell(CellAttribute* cell) {
    if (!g_diffUsePen) {
        *cell = static_cast<CellAttribute>(*cell & ~CELL_MARK);
        return;
    }
    // 0x4E covers the bits that kKeepOutsidePen clears, so a cell is cleared only if it has the
    // current pen and bit 6 is not set: for pen 3, 0x06 matches, while 0x46 gives 35 and stays.
    if (((*cell & 0x4E) >> 1) == g_diffPenNumber) *cell = static_cast<CellAttribute>(*cell & kKeepOutsidePen);
}

// The result is 0 on every path, so the seeds tell what was found. They need room for g_gridCells
// entries, and stay untouched when there is no matching reference.
int MarkByBasicModel(std::int32_t* seeds) {
    if (g_basicModelZ == nullptr || g_basicModelCells != g_gridCells || g_workZ == nullptr ||
        seeds == nullptr)
        return 0;
    const auto n = static_cast<std::size_t>(g_gridCells);
    std::fill(seeds, seeds + n, 0);
    g_diffPenCode = PenCode(g_diffPen);
    g_diffPenNumber = g_diffPen;
    const bool plus = g_diffArea >= 0;
    if (g_diffDirection == 0) {
        const auto margin = static_cast<float>(g_diffMargin);
        for (std::size_t c = 0; c < n; ++c) {
            const float b = g_basicModelZ[c];
            if (b <= kNoDataHeight) continue;
            const float w = g_workZ[c];
            // With margin 0.1 and work height 10, PLUS marks a reference of 9.8, which is below
            // 9.9, and MINUS marks one of 10.2.
            MarkOrUnmark(plus ? b < w - margin : b > w + margin, &g_cellAttr[c], &seeds[c]);
        }
        return 0;
    }
    // Along the normal: the reference offset by the margin (outwards for PLUS, inwards for MINUS).
    std::vector<float> offset;
    try {
        offset.assign(g_basicModelZ, g_basicModelZ + n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const auto margin = static_cast<float>(plus ? g_diffMargin : -g_diffMargin);
    // The margin is already in the offset heights, so the comparison below adds none. If the
    // offset fails, the seeds stay zero and the cells keep their marks.
    if (OffsetGridForm(offset.data(), g_basicModelZ, margin, true) != OFFSET_OK) return 0;
    for (std::size_t c = 0; c < n; ++c) {
        const float b = offset[c];
        if (b <= kNoDataHeight) continue;
        const float w = g_workZ[c];
        MarkOrUnmark(plus ? b < w : b > w, &g_cellAttr[c], &seeds[c]);
    }
    return 0;
}

void GrowMarksByRadius(int pen, double radius) {
    Grow(pen, radius, nullptr);
}

void GrowMarksFromList(int pen, double radius, const std::int32_t* seeds) {
    // Grow takes a null list as the order to read its seeds from the attributes, so a missing list
    // must stop here.
    if (seeds == nullptr) return;
    Grow(pen, radius, seeds);
}

int DrawBasicModelDifference(platform::Canvas& dc, const platform::Pen& plusPen,
                             const platform::Pen& minusPen, int side) {
    if (g_basicModelZ == nullptr || g_basicModelCells != g_gridCells || g_workZ == nullptr) return 0;
    const int step = std::max(1, g_latticeStep);
    const int c0 = std::max(0, g_visibleCells[VIS_MIN_COL]),
              c1 = std::min(g_gridLastCol, g_visibleCells[VIS_MAX_COL]);
    const int r0 = std::max(0, g_visibleCells[VIS_MIN_ROW]),
              r1 = std::min(g_gridLastRow, g_visibleCells[VIS_MAX_ROW]);
    int selected = 0;  // 1 plus, -1 minus
    // The last row and column are drawn even when the step misses them: step 4 with last column 10
    // gives 0, 4, 8 and 10.
    auto onLattice = [step](int v, int last) { return v % step == 0 || v == last; };
    for (int j = r0; j <= r1; ++j) {
        if (!onLattice(j, g_gridLastRow)) continue;
        for (int i = c0; i <= c1; ++i) {
            if (!onLattice(i, g_gridLastCol)) continue;
            const std::size_t c = static_cast<std::size_t>(j) * g_gridNx + i;
            const float b = g_basicModelZ[c];
            const float w = g_workZ[c];
            if (b <= kNoDataHeight || b == w) continue;
            int want = 0;
            // A side of 0 shows both directions, a positive one only work above the reference, a
            // negative one only work below it.
            if (w > b && side >= 0) want = 1;
            if (w < b && side <= 0) want = -1;
            if (want == 0) continue;
            // The pen is selected only when the direction changes; the starting value 0 makes the
            // first line select one.
            if (want != selected) {
                dc.SelectPen(want > 0 ? plusPen : minusPen);
                selected = want;
            }
            std::int16_t x0, y0, x1, y1;
            ProjectWithView(g_viewProjection, i * g_pitch, j * g_pitch, b, x0, y0);
            ProjectWithView(g_viewProjection, i * g_pitch, j * g_pitch, w, x1, y1);
            const platform::Point line[2] = {{x0, y0}, {x1, y1}};
            dc.Polyline(line);
        }
    }
    return 0;
}

int MeasureBasicModelAtCell(float& difference, float& distance, double pointA[3], double pointB[3]) {
    if (g_basicModelZ == nullptr || g_basicModelCells != g_gridCells) {
        difference = 0.0f;
        return 2;
    }
    return MeasureOn(g_basicModelZ, difference, distance, pointA, pointB);
}

int MeasureBasicModelFileAtCell(float& difference, float& distance, double pointA[3], double pointB[3]) {
    if (g_basicModelZ != nullptr && g_basicModelCells == g_gridCells)
        return MeasureBasicModelAtCell(difference, distance, pointA, pointB);
    difference = 0.0f;
    const int c = g_pickedCell[0], r = g_pickedCell[1];
    if (c < 0 || r < 0 || c >= g_gridNx || r >= g_gridNy || g_basicModelPath.empty()) return 1;
    const int compatible = CheckDmfCompatible(g_basicModelPath);
    // The code of the check is handed on unchanged, so callers can see values other than those of
    // MeasureOn.
    if (compatible != 0) return compatible;
    double savedTransform[12];
    // The transform is put back after the reading, whether or not it succeeded, so that a
    // measurement does not disturb g_dmfTransform.
    std::memcpy(savedTransform, g_dmfTransform, sizeof savedTransform);
    std::vector<float> reference;
    int read = 0;
    try {
        reference.resize(static_cast<std::size_t>(g_gridCells));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (OpenDmfFile(g_basicModelPath) != nullptr) {
        double origin[3];
        int nx = 0, ny = 0;
        double pitch = 0.0;
        // The header must be read first because it supplies nx and ny for the grid.
        read = ReadDmfHeader(origin, nx, ny) && ReadDmfGridInto(nx, ny, pitch, reference.data());
    }
    CloseDmfFile();
    std::memcpy(g_dmfTransform, savedTransform, sizeof g_dmfTransform);
    if (!read) return 1;
    return MeasureOn(reference.data(), difference, distance, pointA, pointB);
}

// Restores the initial values at the top of the file; marks already set in the cells remain.
void ResetBasicCompare() {
    g_diffPenCode = 0;
    g_diffPenNumber = 0;
    g_emphasisPen = 99;
    g_emphasisWidth = 3.0;
    g_clearPenChoice = 0;
}

}  // namespace kx
