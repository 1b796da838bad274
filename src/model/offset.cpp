/*
 * Offsets a height grid by a signed distance: a cell takes the highest height (lowest for a
 * negative distance) in a disc around it, with a ball's height added in the ball form.
 * OffsetGridForm fills the shared s_job, builds its tables and cuts the rows into slices, which
 * OffsetSliceWorker runs on the calling thread or on pool workers. Input and output are separate
 * buffers, so rows do not depend on each other. The painted offsets instead spread each marked
 * cell over its neighbours on the calling thread, and the Z shifts just add the offset value.
 */
#include "model/offset.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "model/common.h"
#include "model/edit_buffers.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/stl_import.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/messages.h"
#include "platform/stop_request.h"
#include "platform/worker_pool.h"

namespace kx {

int g_offsetDirection = OFFSET_NORMAL;
int g_offsetPaintOnly = 0;
int g_offsetObscureBoundary = 0;
// 0 or less runs the whole grid on the calling thread; a larger count asks for that many workers.
int g_offsetThreadCount = 0;
int g_offsetWorkerCount = 0;

namespace {

// The job of one OffsetGrid call. Its tables are made when the job starts and freed at its end.
struct OffsetJob {
    // Signed: above 0 the surface grows, below 0 it shrinks. R is its size in whole cells, without
    // the sign.
    float r = 0.0f;
    int R = 0;
    bool ball = true;
    std::vector<int> halfWidth;  // t = 0..R: the disc's half width in row distance t
    std::vector<float> cap;      // (R + 1) x (R + 1): the ball's height above its rim
    // Holds R + 1 rows of 2R + 1 values, so RowBest can read heights and ball values side by side
    // with rising indices.
    std::vector<float> capLine;  // the same per row distance t over u = -R..R (0 for the flat disc)
    float* output = nullptr;
    const float* input = nullptr;
    int nx = 0;
    int ny = 0;
    std::atomic<bool> stop{false};   // ESC: the workers end after their current row
    std::atomic<int> slicesDone{0};  // workers that finished their slice
    std::vector<OffsetSlice> slices;
};
// The workers read this one job without a lock, so only one offset may run at a time and nothing
// but stop and slicesDone may change while they run.
OffsetJob s_job;

bool EscapeRequested() {
    return !g_noDisplay && platform::IsKeyDown(platform::VK_ESCAPE);
}

// A signal asking the program to stop ends the offset as ESC does, and also in no-display mode,
// where an offset job on a large grid would otherwise hold the program for minutes.
bool StopAsked() {
    return platform::StopRequested() || EscapeRequested();
}

// The ball height table of radius r for an R x R quarter: r * sqrt(1 - d2 / r^2), 0 beyond r.
void FillCapTable(std::vector<float>& cap, int R, float r) {
    const double rr = static_cast<double>(r * r);
    const auto stride = static_cast<std::size_t>(R + 1);
    for (int t = 0; t <= R; ++t) {
        for (int u = 0; u <= R; ++u) {
            // d2 is the squared distance in model units. With r = -5 and a cell area of 1, t = 3
            // and u = 0 give d2 = 9, rr = 25 and -5 * sqrt(0.64) = -4: the sign of r carries into
            // the table.
            const double d2 = static_cast<double>(t * t + u * u) * g_cellArea;
            float v = 0.0f;
            if (d2 <= rr) v = static_cast<float>(static_cast<double>(r) * std::sqrt(1.0 - d2 / rr));
            cap[static_cast<std::size_t>(t) * stride + static_cast<std::size_t>(u)] = v;
        }
    }
    // For r = 0 the loop divides 0 by 0 and leaves NaN here; the centre is r by definition, so it
    // is set directly.
    cap[0] = r;
}

// Rounds down: r = 2.9 at pitch 0.5 gives 5 cells. Call CheckGridOffset first, as it ensures a
// positive pitch and a quotient small enough for an int.
int DiscRadius(float r) {
    return static_cast<int>(std::trunc(std::fabs(static_cast<double>(r)) / g_pitch));
}

// The highest (Outwards) or lowest row[l] + cap[l] over n columns of one disc row, starting from
// best. Eight running lanes let the compiler use vector max/min; the order of a max does not
// change its value, so the answer is the plain one.
template <bool Outwards>
float RowBest(const float* row, const float* cap, int n, float best, float never) {
    constexpr int kLanes = 8;
    float lane[kLanes];
    // Each lane starts from best, so a row shorter than eight cells still folds back to the right
    // answer.
    for (float& v : lane) v = best;
    int l = 0;
    for (; l + kLanes <= n; l += kLanes) {
        for (int q = 0; q < kLanes; ++q) {
            const float z = row[l + q];
            const float v = z > kNoDataHeight ? z + cap[l + q] : never;
            lane[q] = Outwards ? (v > lane[q] ? v : lane[q]) : (v < lane[q] ? v : lane[q]);
        }
    }
    // The cells left over after the blocks of eight: for n = 19 the lanes take 16 and this loop
    // takes 3.
    for (; l < n; ++l) {
        const float z = row[l];
        const float v = z > kNoDataHeight ? z + cap[l] : never;
        best = Outwards ? (v > best ? v : best) : (v < best ? v : best);
    }
    for (float v : lane) best = Outwards ? (v > best ? v : best) : (v < best ? v : best);
    return best;
}

// One row of output: every cell the highest (inwards the lowest) input + ball height over its
// disc. The disc is visited in full, row by row, without a data-dependent branch, so the inner
// loop vectorises; a no-data neighbour is turned into a value that never wins.
void OffsetRow(int i) {
    const OffsetJob& job = s_job;
    const int nx = job.nx, ny = job.ny, R = job.R;
    const std::size_t width = static_cast<std::size_t>(2 * R + 1);
    const float* in = job.input;
    // A row writes only its own cells and reads only the input, which lets slices run at the same
    // time without locks.
    float* out = job.output + static_cast<std::size_t>(i) * static_cast<std::size_t>(nx);
    const int k0 = std::max(0, i - R), k1 = std::min(ny - 1, i + R);
    const bool outwards = job.r > 0.0f;
    const float never =
        outwards ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    for (int j = 0; j < nx; ++j) {
        const float f =
            in[static_cast<std::size_t>(i) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(j)];
        // A no-data cell is not written, so the output keeps whatever the caller had there.
        if (f <= kNoDataHeight) continue;
        // Entry R of the first table row is t = 0, u = 0: r for the ball, 0 for the flat disc.
        float best = f + job.capLine[static_cast<std::size_t>(R)];
        for (int k = k0; k <= k1; ++k) {
            const int t = k < i ? i - k : k - i;
            const int hw = job.halfWidth[static_cast<std::size_t>(t)];
            // The disc is clipped at the grid edge and the table start moves with it. With R = 5,
            // j = 2 and hw = 4, l0 is 0 and the table starts at index 5 + 0 - 2 = 3, which is u =
            // -2.
            const int l0 = std::max(0, j - hw), l1 = std::min(nx - 1, j + hw);
            const float* row = in + static_cast<std::size_t>(k) * static_cast<std::size_t>(nx);
            // The ball heights from column l0 on: u = l0 - j .. l1 - j, stored from u = -R.
            const float* cap = job.capLine.data() + static_cast<std::size_t>(t) * width +
                               static_cast<std::size_t>(R + l0 - j);
            best = outwards ? RowBest<true>(row + l0, cap, l1 - l0 + 1, best, never)
                            : RowBest<false>(row + l0, cap, l1 - l0 + 1, best, never);
        }
        out[j] = best;
    }
}

void WorkerTask(void*, int worker) {
    OffsetSliceWorker(s_job.slices[static_cast<std::size_t>(worker)]);
    // Counted after a stop as well, since the slice then just returns early. The release pairs
    // with the acquire in OffsetGridForm's wait loop.
    s_job.slicesDone.fetch_add(1, std::memory_order_release);
}

// Zeroing the attributes also removes the paint marks, so the painted selection is gone
// afterwards.
void ClearAllAttributesAndLines() {
    const auto n = static_cast<std::size_t>(g_gridCells);
    std::memset(g_cellAttr, 0, n);
    if (g_keepCellLines && g_cellLine != nullptr) std::memset(g_cellLine, 0, n * sizeof(std::int32_t));
}

float HighestCell() {
    float top = -99999999.9f;
    for (std::int32_t c = 0; c < g_gridCells; ++c) top = std::max(top, g_workZ[c]);
    return top;
}

// The floor only moves down, and g_bottomZ and g_floorZ are set together; a surface that stays
// above the floor leaves both alone.
void LowerFloorToLowestCell() {
    for (std::int32_t c = 0; c < g_gridCells; ++c) {
        const double z = g_workZ[c];
        if (z < g_bottomZ) {
            g_bottomZ = z;
            g_floorZ = z;
        }
    }
}

}  // namespace

std::vector<OffsetSlice> MakeOffsetSlices(int ny, int n) {
    std::vector<OffsetSlice> slices;
    if (n <= 0) {
        slices.push_back({0, ny, 0});
        return slices;
    }
    for (int i = 0; i < n; ++i) {
        // A slice ends where the next begins, so no row is missed or done twice: 10 rows in 4
        // slices give 0-2, 2-5, 5-7 and 7-10, ends excluded. The 64-bit product cannot overflow,
        // and more slices than rows merely makes some empty.
        const auto first = static_cast<std::int32_t>(static_cast<std::int64_t>(ny) * i / n);
        const auto end = static_cast<std::int32_t>(
            (static_cast<std::int64_t>(ny) + static_cast<std::int64_t>(ny) * i) / n);
        slices.push_back({first, end, 1});
    }
    return slices;
}

const char* OffsetRefusalText(int refusal) {
    switch (refusal) {
        case OFFSET_OK:
            return "";
        case OFFSET_TOO_LARGE:
            return Tr("The offset value is larger than the workpiece.",
                      "オフセット量がワークより大きすぎます");
        case OFFSET_NO_MEMORY:
            return Tr("Memory over!", "メモリ不足です");
        case OFFSET_NEEDS_UNDO_COPY:
            return Tr("Normal and horizontal offsets need DATA LEVEL 1 or 2.",
                      "法線・水平オフセットにはデータレベル1または2が必要です");
        default:
            return Tr("There is no workpiece to offset.", "オフセットするワークがありません");
    }
}

int CheckGridOffset(float r) {
    // Tested first because the division below needs a positive pitch.
    if (!(EditableGrid() && g_pitch > 0.0)) return OFFSET_NO_GRID;
    if (!UndoPairKept()) return OFFSET_NEEDS_UNDO_COPY;
    const double R = std::trunc(std::fabs(static_cast<double>(r)) / g_pitch);
    // Written as a negated test so that a NaN offset is refused too. At pitch 0.5 on a 200 x 100
    // grid, r = 100 gives 200 cells and passes, while r = 120 gives 240 and does not.
    if (!(R <= static_cast<double>(std::max(g_gridNx, g_gridNy)))) return OFFSET_TOO_LARGE;
    return OFFSET_OK;
}

int OffsetGrid(float* output, const float* input, float r) {
    // Any direction other than OFFSET_NORMAL uses the flat disc, which spreads heights sideways
    // without adding to them.
    return OffsetGridForm(output, input, r, g_offsetDirection == OFFSET_NORMAL);
}

int OffsetGridForm(float* output, const float* input, float r, bool ball) {
    // Output and input must differ: offsetting in place would let a row read neighbours that have
    // already been offset.
    if (output == nullptr || input == nullptr || output == input || g_gridNx < 1 || g_gridNy < 1 ||
        !(g_pitch > 0.0))
        return OFFSET_NO_GRID;
    // Checked again here because OffsetGridInPlace arrives without CheckGridOffset. The comparison
    // is made in double, before the value is narrowed to int.
    const double Rd = std::trunc(std::fabs(static_cast<double>(r)) / g_pitch);
    if (!(Rd <= static_cast<double>(std::max(g_gridNx, g_gridNy)))) return OFFSET_TOO_LARGE;

    OffsetJob& job = s_job;
    job.r = r;
    job.R = static_cast<int>(Rd);
    job.ball = ball;
    job.output = output;
    job.input = input;
    job.nx = g_gridNx;
    job.ny = g_gridNy;
    job.stop.store(false);
    job.slicesDone.store(0);
    const auto side = static_cast<std::size_t>(job.R + 1);
    try {
        job.halfWidth.assign(side, 0);
        job.cap.assign(side * side, 0.0f);
        // The zeros stay in place for the flat disc; only the ball form overwrites them.
        job.capLine.assign(side * (2 * side - 1), 0.0f);
    } catch (const std::bad_alloc&) {
        job.halfWidth = {};
        job.cap = {};
        job.capLine = {};
        return OFFSET_NO_MEMORY;
    }
    // Squared radius in cells. Squared cell distances are whole numbers, so truncating loses no
    // cell: r = 2.5 with cell area 1 gives 6, and half widths 2, 2 and 1 for t = 0, 1 and 2.
    const double discCells = std::trunc(static_cast<double>(r) * static_cast<double>(r) / g_cellArea);
    for (int t = 0; t <= job.R; ++t) {
        const double w = std::sqrt(std::max(0.0, discCells - static_cast<double>(t) * t));
        // The cap at R keeps the column index inside the 2R + 1 wide table rows even if rounding
        // makes the root too large.
        job.halfWidth[static_cast<std::size_t>(t)] = std::min(job.R, static_cast<int>(std::trunc(w)));
    }
    FillCapTable(job.cap, job.R, r);
    // Mirrors the quarter table to negative u. For R = 2, t = 1, u = -1, entry 1 * 5 - 1 + 2 = 6
    // comes from cap entry 1 * 3 + 1 = 4.
    if (ball) {
        const int R = job.R;
        for (int t = 0; t <= R; ++t)
            for (int u = -R; u <= R; ++u)
                job.capLine[static_cast<std::size_t>(t * (2 * R + 1) + u + R)] =
                    job.cap[static_cast<std::size_t>(t * (R + 1) + (u < 0 ? -u : u))];
    }

    const int n = std::max(0, g_offsetThreadCount);
    job.slices = MakeOffsetSlices(job.ny, n);
    if (n == 0) {
        OffsetSliceWorker(job.slices[0]);
    } else {
        platform::WorkerPool pool;
        const int created = pool.Start(n, WorkerTask, nullptr);
        for (int i = 0; i < created; ++i) pool.Release(i);
        // Slices without a thread of their own (the system refused one) run here.
        for (int i = created; i < n; ++i) {
            // The copy is marked as not threaded, so this thread updates the progress, pumps
            // messages and checks for a stop itself. These slices are not added to slicesDone,
            // which is why the loop below waits for created and not for n.
            OffsetSlice s = job.slices[static_cast<std::size_t>(i)];
            s.threaded = 0;
            OffsetSliceWorker(s);
        }
        std::int64_t lastPoll = platform::NowMs();
        while (job.slicesDone.load(std::memory_order_acquire) < created) {
            platform::SleepMs(1);
            const std::int64_t now = platform::NowMs();
            // Display and stop checks run at most about every 100 ms, while the 1 ms sleep notices
            // the end quickly. A clock that steps back fails the second test and polls at once
            // instead of stalling.
            if (now - lastPoll < 100 && now >= lastPoll) continue;
            lastPoll = now;
            if (g_progressBarOn) UpdateProgress(0);
            if (g_pumpDuringRun) PumpMessagesThrottled();
            if (StopAsked()) {
                // The workers end after the row they are on; the rows done keep their values.
                job.stop.store(true);
                break;
            }
        }
        // Needed after a stop as well: workers may still be inside a row and reading the tables
        // that are cleared below.
        pool.WaitAll(created);
        pool.Stop();
    }
    job.halfWidth = {};
    job.cap = {};
    job.capLine = {};
    job.slices = {};
    // A stopped run also answers OFFSET_OK, so the caller goes on to update its values from a grid
    // that may be only partly offset.
    return OFFSET_OK;
}

void OffsetSliceWorker(const OffsetSlice& slice) {
    OffsetJob& job = s_job;
    const int first = std::max(0, slice.firstRow), end = std::min(job.ny, slice.endRow);
    for (int i = first; i < end; ++i) {
        // Tested between rows, so a row is either finished or not begun. Relaxed order is enough
        // because the flag hands over no data.
        if (job.stop.load(std::memory_order_relaxed)) return;
        // A pool worker only adds to the progress count; drawing it, pumping messages and watching
        // for a stop are left to the waiting thread.
        if (slice.threaded) {
            OffsetRow(i);
            if (g_progressBarOn) AddProgress(job.nx);
            continue;
        }
        OffsetRow(i);
        if (g_progressBarOn) {
            AddProgress(job.nx);
            UpdateProgress(0);
        }
        if (g_pumpDuringRun) PumpMessagesThrottled();
        if (StopAsked()) job.stop.store(true);
    }
}

int OffsetWholeModel(float r) {
    const int check = CheckGridOffset(r);
    if (check != OFFSET_OK) return check;
    // Heights are read from the undo pair's other buffer and written to g_workZ, which is why
    // CheckGridOffset demands that the pair is kept.
    const int done = OffsetGrid(g_workZ, OtherZBuffer(), r);
    if (done != OFFSET_OK) return done;
    g_paintState = PAINT_NONE;
    g_modelMax[2] = HighestCell();
    // Only an inward offset can take a cell below the floor; an outward one leaves it at or above
    // its input height.
    if (r < 0.0f) LowerFloorToLowestCell();
    ClearAllAttributesAndLines();
    return OFFSET_OK;
}

// Changes heights only: marks, the model maximum and the floor are left to the caller. The grid
// must hold g_gridCells values, and the copy serves as the separate input.
int OffsetGridInPlace(float* grid, float r) {
    if (grid == nullptr || g_gridCells < 1) return OFFSET_NO_GRID;
    std::vector<float> copy;
    try {
        copy.assign(grid, grid + g_gridCells);
    } catch (const std::bad_alloc&) {
        return OFFSET_NO_MEMORY;
    }
    return OffsetGrid(grid, copy.data(), r);
}

namespace {

int OffsetPainted(bool outside) {
    const float r = g_offsetValue;
    const int check = CheckGridOffset(r);
    if (check != OFFSET_OK) return check;
    // Source heights and marks come from the other buffers, so a cell written for one source does
    // not spread further as a source itself.
    const float* inZ = OtherZBuffer();
    const CellAttribute* inA = OtherAttrBuffer();
    const int R = DiscRadius(r);
    const auto side = static_cast<std::size_t>(R + 1);
    std::vector<float> cap;
    try {
        cap.assign(side * side, 0.0f);
    } catch (const std::bad_alloc&) {
        return OFFSET_NO_MEMORY;
    }
    const double rr = static_cast<double>(r * r);
    // For a horizontal offset the table stays zero, and a marked cell passes on its own height
    // unchanged.
    if (g_offsetDirection == OFFSET_NORMAL) FillCapTable(cap, R, r);
    g_paintState = PAINT_NONE;

    const int nx = g_gridNx, ny = g_gridNy;
    const bool outwards = r > 0.0f;
    for (int i = 0; i < ny; ++i) {
        bool skipRow = false;
        for (int j = 0; j < nx && !skipRow; ++j) {
            const std::size_t src = static_cast<std::size_t>(i) * nx + j;
            if (inA[src] & CELL_MARK) {
                const float base = inZ[src] + r;
                for (int k = std::max(0, i - R); k <= std::min(ny - 1, i + R); ++k) {
                    const int t = k < i ? i - k : k - i;
                    for (int l = std::max(0, j - R); l <= std::min(nx - 1, j + R); ++l) {
                        const int u = l < j ? j - l : l - j;
                        // The loops cover a square; this leaves the disc, by the same squared
                        // distance that FillCapTable uses.
                        if (static_cast<double>(u * u + t * t) * g_cellArea > rr) continue;
                        const std::size_t dst = static_cast<std::size_t>(k) * nx + l;
                        // The inside form changes marked cells only, the outside form also the
                        // unmarked ones around them.
                        if (!outside && !(inA[dst] & CELL_MARK)) continue;
                        const float cur = g_workZ[dst];
                        const float cand = inZ[src] + cap[static_cast<std::size_t>(t) * side + u];
                        // g_workZ keeps the best candidate so far, so the order of sources does
                        // not matter. With a source at 10, r = 5 and a ball height of 4, cand is
                        // 14: a cell at 12 rises to 14, one at 14.5 stays.
                        if (outwards ? (cur <= base && cand > cur) : (cur >= base && cand < cur)) {
                            g_workZ[dst] = cand;
                            g_cellAttr[dst] = 0;
                            if (g_keepCellLines && g_cellLine != nullptr) g_cellLine[dst] = 0;
                            if (outwards && g_modelMax[2] < cand) g_modelMax[2] = cand;
                        }
                    }
                }
            }
            if (g_progressBarOn) {
                StepProgress();
                UpdateProgress(0);
            }
            if (g_pumpDuringRun) PumpMessagesThrottled();
            if (EscapeRequested()) skipRow = true;
        }
        // A stop signal is tested once per row; heights already written stay.
        if (platform::StopRequested()) break;
    }
    return OFFSET_OK;
}

void ShiftCellsZ(bool paintedOnly) {
    if (!(EditableGrid() && g_pitch > 0.0)) return;
    g_paintState = PAINT_NONE;
    const float* source = g_workZ;
    // With an undo pair the shift starts from the other buffer's heights; without one it works in
    // place, which is possible because a cell depends on no neighbour.
    if (UndoPairKept()) source = OtherZBuffer();
    const float v = g_offsetValue;
    for (std::int32_t c = 0; c < g_gridCells; ++c) {
        // The mark must be read before the attribute is zeroed below.
        if (paintedOnly && !(g_cellAttr[c] & CELL_MARK)) continue;
        const float z = source[c] + v;
        g_workZ[c] = z;
        g_cellAttr[c] = 0;
        if (g_keepCellLines && g_cellLine != nullptr) g_cellLine[c] = 0;
        g_modelMax[2] = std::max(g_modelMax[2], static_cast<double>(z));
    }
    // The running maximum above can only rise. After shifting everything by -3 from a top of 20 it
    // would still say 20, so the cells are scanned again to get 17, and the floor follows the
    // lowest cell.
    if (v < 0.0f) {
        g_modelMax[2] = HighestCell();
        LowerFloorToLowestCell();
    }
}

}  // namespace

int OffsetPaintedCells() {
    return OffsetPainted(false);
}

int OffsetPaintedCellsOutside() {
    return OffsetPainted(true);
}

void ShiftAllCellsZ() {
    ShiftCellsZ(false);
}

void ShiftPaintedCellsZ() {
    ShiftCellsZ(true);
}

void ResetOffset() {
    g_offsetDirection = OFFSET_NORMAL;
    g_offsetPaintOnly = 0;
    g_offsetObscureBoundary = 0;
    g_offsetThreadCount = 0;
    g_offsetWorkerCount = 0;
}

}  // namespace kx
