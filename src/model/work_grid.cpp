/*
 * Sizes the work model's grid and owns its buffers. File-local owners hold the heap blocks or
 * shared regions and keep the pointers in g_workGrid in step, while the record itself frees
 * nothing. A new block needs ChooseWorkPitch, SizeGridFromBox, AllocWorkStorage and ResetWorkModel
 * in that order, because each reads what the one before left in the record. g_storageReady and the
 * previous sizes decide what a later allocation may reuse. The data level and share settings are
 * only read when buffers are made, so changing them does not touch existing storage.
 */
#include "model/work_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "model/cut_services.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/view_values.h"

namespace kx {

// ---- settings ------------------------------------------------------------------------------

int g_keepUndo = 1;
int g_keepCellLines = 1;
int g_shareMode = 0;
std::string g_shareName = "KIRVEXDMF";
int g_bottomFilter = 0;
int g_autoWorkPitch = 0;
std::uint32_t g_autoPitchCellLimit = kDefaultAutoPitchCellLimit;
double g_minWorkPitch = 0.001;
int g_discolorationMode = 0;
int g_undoCopyRead = 1;
int g_cellLinesRead = 1;

// Sets the two flags only; the undo and line buffers follow at the next AllocWorkStorage. An
// unlisted level such as 7 sets both flags, so DataLevel reads it back as 1.
void SetDataLevel(int level) {
    g_keepUndo = (level == 3 || level == 4) ? 0 : 1;
    g_keepCellLines = (level == 2 || level == 4) ? 0 : 1;
}

int DataLevel() {
    if (g_keepUndo && g_keepCellLines) return 1;
    if (g_keepUndo) return 2;
    if (g_keepCellLines) return 3;
    return 4;
}

// The suffix is appended after the cut, so a region name can be longer than 35 bytes. Regions
// already open keep their old name.
void SetShareName(std::string_view name) {
    g_shareName.assign(name.substr(0, kShareNameSize - 1));
}

// These values repeat the initialisers above; a default has to be changed in both places.
void ResetWorkGridSettings() {
    g_keepUndo = 1;
    g_keepCellLines = 1;
    g_shareMode = 0;
    g_shareName = "KIRVEXDMF";
    g_bottomFilter = 0;
    g_autoWorkPitch = 0;
    g_autoPitchCellLimit = kDefaultAutoPitchCellLimit;
    g_minWorkPitch = 0.001;
    g_discolorationMode = 0;
    g_undoCopyRead = 1;
    g_cellLinesRead = 1;
}

// ---- grid state ----------------------------------------------------------------------------

CellAttribute g_cutPenCode = 0;

// Must stay at this address: the owners below and the references in the header are bound to its
// fields.
WorkGrid g_workGrid;

// Each region belongs to one FirstBuffer below, which opens it in share mode and closes it on
// release.
platform::SharedMemoryRegion g_workZMapping;
platform::SharedMemoryRegion g_cellAttrMapping;
platform::SharedMemoryRegion g_cellLineMapping;

namespace {

// The blocks left to the process end, still pointed at from here.
std::array<void*, 8> s_leftToProcessEnd{};
std::size_t s_leftCount = 0;

// The blocks come from calloc, so they have to go back through free and not delete.
struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

// A heap block behind one of the public buffer pointers. It keeps its element count, so that
// nothing has to trust nx and ny to know how big a buffer is. The elements are plain values that
// start as zero bytes: a large block comes zeroed from the system, page by page as it is first
// touched, so a buffer the program fills at once is written once and not twice.
template <class T>
struct HeapBuffer {
    explicit constexpr HeapBuffer(T** publicPointer) : target(publicPointer) {}

    T** target;
    std::unique_ptr<T, FreeBlock> block;
    std::int64_t count = 0;

    // Clears the public pointer together with the block, so a null field in g_workGrid means that
    // the buffer does not exist.
    void Release() {
        block.reset();
        count = 0;
        *target = nullptr;
    }

    // Lets go of the block without giving it back: the process end takes it.
    void Abandon() {
        // Taking the block out of the unique_ptr keeps its destructor from freeing it at exit. The
        // count and the public pointer stay as they were. With the table full the block simply
        // stays owned and is freed as usual.
        if (block == nullptr || s_leftCount == s_leftToProcessEnd.size()) return;
        s_leftToProcessEnd[s_leftCount++] = block.release();
    }

    // The old block goes first, so old and new never take memory together, but the old contents
    // are lost. On failure the buffer is left empty, with a null pointer and a count of 0.
    bool Allocate(std::int64_t n) {
        Release();
        // The bound keeps n * sizeof(T) within half the range of size_t, so the byte count cannot
        // wrap.
        if (n <= 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<std::size_t>::max() / sizeof(T) / 2)
            return false;
        static_assert(std::is_trivially_copyable_v<T>, "a grid buffer holds plain values");
        block.reset(static_cast<T*>(std::calloc(static_cast<std::size_t>(n), sizeof(T))));
        if (!block) return false;
        count = n;
        *target = block.get();
        return true;
    }
};

// A first buffer: on the heap, or in share mode a named region other processes can open.
template <class T>
struct FirstBuffer {
    constexpr FirstBuffer(T** publicPointer, platform::SharedMemoryRegion* shared, const char* nameSuffix)
        : heap(publicPointer), region(shared), suffix(nameSuffix) {}

    HeapBuffer<T> heap;
    platform::SharedMemoryRegion* region;
    const char* suffix;

    // In share mode the heap count stays 0 and the size comes from the open region, rounded down
    // to whole elements.
    std::int64_t Count() const {
        if (region->isOpen()) return static_cast<std::int64_t>(region->size() / sizeof(T));
        return heap.count;
    }

    // Clears both kinds of storage, because g_shareMode may have changed since the buffer was
    // made.
    void Release() {
        heap.Release();
        region->Close();
        *heap.target = nullptr;
    }

    bool Allocate(std::int64_t n) {
        Release();
        if (!g_shareMode) return heap.Allocate(n);
        if (n <= 0) return false;
        const std::string name = g_shareName + suffix;
        if (region->CreateOrOpen(name, static_cast<std::size_t>(n) * sizeof(T)) !=
            platform::SharedMemoryStatus::ok)
            return false;
        *heap.target = static_cast<T*>(region->data());
        return true;
    }
};

// Each owner writes its own field of g_workGrid. The fields z and attr have no owner: they borrow
// a first or an undo buffer and must be set again whenever those are released or replaced.
FirstBuffer<float> s_workZ{&g_workGrid.zBuffer, &g_workZMapping, kShareSuffixZ};
FirstBuffer<CellAttribute> s_cellAttr{&g_workGrid.attrBuffer, &g_cellAttrMapping, kShareSuffixAttr};
FirstBuffer<std::int32_t> s_cellLine{&g_workGrid.line, &g_cellLineMapping, kShareSuffixLine};
HeapBuffer<float> s_workZUndo{&g_workGrid.zUndo};
HeapBuffer<CellAttribute> s_cellAttrUndo{&g_workGrid.attrUndo};
HeapBuffer<std::int32_t> s_dmfRow{&g_workGrid.dmfRow};
HeapBuffer<std::int16_t> s_lattice{&g_workGrid.latticePoints};
HeapBuffer<ScreenPoint> s_polyPoints{&g_workGrid.polyPoints};
HeapBuffer<ScreenPoint> s_wallX{&g_workGrid.wallPointsX};
HeapBuffer<ScreenPoint> s_wallY{&g_workGrid.wallPointsY};
HeapBuffer<double> s_cellCoord{&g_workGrid.cellCoord};
HeapBuffer<float> s_basicModel{&g_workGrid.basicModelZ};

constexpr std::int64_t kPolyMinimum = 300;

// Widens before multiplying: 50000 x 50000 nodes are 2.5e9, more than an int32 holds.
std::int64_t CellCount(std::int32_t nx, std::int32_t ny) {
    return static_cast<std::int64_t>(nx) * static_cast<std::int64_t>(ny);
}

// Cells along one axis for an extent at a pitch: n - 1 is the whole number nearest to
// extent / pitch (halves up), at least 2 cells. NaN when the extent is not finite.
double CellsAlong(double extent, double inversePitch) {
    return std::max(2.0, std::trunc(extent * inversePitch + 1.5));
}

// Keeps g_workZ and g_cellAttr on the same existing pair.
void RepairBufferPair() {
    if (g_workZ != nullptr && g_workZ == g_workZUndo && g_cellAttrUndo != nullptr) {
        g_cellAttr = g_cellAttrUndo;
        return;
    }
    g_workZ = g_workZBuffer;
    g_cellAttr = g_cellAttrBuffer;
}

}  // namespace

std::int64_t WorkBufferCells() {
    // A missing first buffer makes the result 0, while a missing undo buffer is left out of the
    // minimum.
    std::int64_t n = std::min(s_workZ.Count(), s_cellAttr.Count());
    if (g_workZUndo != nullptr) n = std::min(n, s_workZUndo.count);
    if (g_cellAttrUndo != nullptr) n = std::min(n, s_cellAttrUndo.count);
    return n;
}

namespace {

// PITCH(MOVE) AUTO: the move pitch follows the work pitch.
void MovePitchFollows(double workPitch) {
    RunSettings& run = g_runSettings;
    if (run.autoMovePitch == 1) run.movePitch = workPitch * run.movePitchRate;
}

}  // namespace

int ChooseWorkPitch() {
    double requested = g_requestedPitch;
    if (g_autoWorkPitch) {
        const double ex = g_workBoxMax[0] - g_workBoxMin[0];
        const double ey = g_workBoxMax[1] - g_workBoxMin[1];
        // Takes the finest candidate that fits. With a 100 x 100 box and a limit of 20000, a pitch
        // of 0.5 needs 201 * 201 = 40401 nodes and 1.0 needs 101 * 101 = 10201, so 1.0 is chosen.
        // If none fits, the requested pitch stands.
        for (double p : AutoPitchCandidates) {
            const double inv = 1.0 / p;
            if (CellsAlong(ex, inv) * CellsAlong(ey, inv) <= static_cast<double>(g_autoPitchCellLimit)) {
                requested = p;
                break;
            }
        }
        // Applied after the search, so the bound can only make the pitch coarser and the node
        // count smaller.
        if (g_minWorkPitch > 0.0) requested = std::max(requested, g_minWorkPitch);
    }
    // A pitch of 0 or below (or not a number) would be divided by while sizing: refuse it.
    if (!(requested > 0.0) || !std::isfinite(requested)) return 0;
    if (g_autoWorkPitch) g_requestedPitch = requested;
    // The cell area is not updated here; SizeGridFromBox does that through SetWorkPitch.
    g_pitch = requested;
    MovePitchFollows(g_pitch);
    return 1;
}

void SetWorkPitch(double pitch, MovePitchRule movePitch) {
    g_pitch = pitch;
    g_cellArea = pitch * pitch;
    if (movePitch == MovePitchRule::follow) MovePitchFollows(pitch);
}

// With a work pitch of 0.5 the finest step is 0.005, so a move pitch of 0.001 is raised to 0.005.
// A move pitch of 0 or below is returned unchanged for the caller to deal with.
double CutStepPitch() {
    const double finest = g_pitch * kFinestCutStepPerPitch;
    const double movePitch = g_runSettings.movePitch;
    if (movePitch > 0.0 && std::isfinite(g_pitch) && movePitch < finest) return finest;
    return movePitch;
}

int SizeGridFromBox() {
    const double p = g_pitch;
    if (!(p > 0.0) || !std::isfinite(p)) return 0;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(g_workBoxMin[i]) || !std::isfinite(g_workBoxMax[i])) return 0;
    // The division rounds to the nearest whole step, so the grid may end short of or beyond the
    // box. An extent of 100 at 0.3 gives trunc(333.33 + 1.5) = 334 nodes, and the maximum becomes
    // 333 * 0.3 = 99.9.
    const double nxD = std::max(2.0, std::trunc((g_workBoxMax[0] - g_workBoxMin[0]) / p + 1.5));
    const double nyD = std::max(2.0, std::trunc((g_workBoxMax[1] - g_workBoxMin[1]) / p + 1.5));
    const double limit = static_cast<double>(kMaxGridCells);
    // Tested as doubles before the casts, so an oversized value never reaches int32. All checks
    // come before the first write, which leaves the old grid intact on failure.
    if (!(nxD <= limit) || !(nyD <= limit) || nxD * nyD > limit) return 0;
    const auto nx = static_cast<std::int32_t>(nxD);
    const auto ny = static_cast<std::int32_t>(nyD);

    // Keeps the move pitch, since sizing does not choose a new work pitch; this call brings the
    // cell area in line with it.
    SetWorkPitch(p, MovePitchRule::keep);
    g_gridOrigin[0] = g_workBoxMin[0];
    g_gridOrigin[1] = g_workBoxMin[1];
    g_floorZ = g_workBoxMin[2];
    g_modelMax[2] = g_workBoxMax[2];
    g_gridNx = nx;
    g_gridNy = ny;
    g_workBoxMax[0] = g_modelMax[0] = g_gridOrigin[0] + (nx - 1) * p;
    g_workBoxMax[1] = g_modelMax[1] = g_gridOrigin[1] + (ny - 1) * p;
    g_gridCells = nx * ny;
    g_gridLastCol = nx - 1;
    g_gridLastRow = ny - 1;
    return 1;
}

// Compares each buffer's own dimension with the previous size. Going from 100 x 50 to 50 x 80
// drops only the Y wall points: rows grew, but the cell count fell from 5000 to 4000 and the
// longer side from 100 to 80.
void ReleaseGrowingBuffers() {
    const std::int32_t nx = g_gridNx, ny = g_gridNy;
    if (ny > g_prevNy) s_wallY.Release();
    if (nx > g_prevNx) {
        s_wallX.Release();
        s_dmfRow.Release();
    }
    if (CellCount(nx, ny) > CellCount(g_prevNx, g_prevNy)) {
        s_cellLine.Release();
        s_cellAttrUndo.Release();
        s_workZUndo.Release();
        s_cellAttr.Release();
        s_workZ.Release();
        s_lattice.Release();
        // These borrowed pointers would otherwise still point into the buffers just released.
        g_workZ = nullptr;
        g_cellAttr = nullptr;
    }
    const std::int32_t m = std::max(nx, ny);
    if (m > std::max(g_prevNx, g_prevNy)) {
        s_cellCoord.Release();
        // Up to 300 the fixed minimum already covers the longer side, so the block can stay.
        if (m > kPolyMinimum) s_polyPoints.Release();
    }
}

void FreeWorkStorage() {
    s_cellLine.Release();
    s_cellAttrUndo.Release();
    s_workZUndo.Release();
    s_cellAttr.Release();
    s_workZ.Release();
    s_lattice.Release();
    s_dmfRow.Release();
    s_wallX.Release();
    s_wallY.Release();
    s_polyPoints.Release();
    s_cellCoord.Release();
    g_workZ = nullptr;
    g_cellAttr = nullptr;
    // Clearing the ready flag makes the next AllocWorkStorage treat every size as grown. The
    // previous sizes may therefore stay as they are.
    g_modelKind = MODEL_NONE;
    g_storageReady = 0;
}

void LeaveWorkStorageToProcessEnd() {
    // The shared regions are closed as usual: their names must go. Everything on the heap stays
    // pointed at by the grid record until the process ends.
    if (g_shareMode) return;
    // Only the buffers that scale with the cell count are left behind: seven blocks, which fit the
    // eight slots.
    s_workZ.heap.Abandon();
    s_cellAttr.heap.Abandon();
    s_cellLine.heap.Abandon();
    s_workZUndo.Abandon();
    s_cellAttrUndo.Abandon();
    s_lattice.Abandon();
    s_basicModel.Abandon();
}

int AllocWorkStorage(int fillCoordinates) {
    const std::int32_t nx = g_gridNx, ny = g_gridNy;
    const std::int64_t cells = CellCount(nx, ny);
    if (nx < 1 || ny < 1 || cells > kMaxGridCells) {
        FreeWorkStorage();
        return 0;
    }
    const std::int64_t m = std::max(nx, ny);
    const bool ready = g_storageReady != 0;
    const std::int64_t prevM = std::max(g_prevNx, g_prevNy);
    const std::int64_t prevCells = CellCount(g_prevNx, g_prevNy);

    // Releases everything that has to grow before the first new block is made, which keeps the
    // peak memory down.
    if (ready) ReleaseGrowingBuffers();

    // Each buffer is made when its size has grown, and also whenever it is missing or smaller
    // than the new size, whatever the history of the sizes was.
    auto fail = [] {
        FreeWorkStorage();
        return 0;
    };
    const bool mGrew = !ready || m > prevM;
    // For example, a longer side of 120 gives 303 points and one of 500 gives 503.
    const std::int64_t polyCount = std::max(kPolyMinimum, m) + 3;
    if ((!ready || (m > prevM && m > kPolyMinimum)) || s_polyPoints.count < polyCount)
        if (!s_polyPoints.Allocate(polyCount)) return fail();
    if (mGrew || s_cellCoord.count < m)
        if (!s_cellCoord.Allocate(m)) return fail();

    // Growth is measured against the last size, not the capacity: 100 x 100, then 50 x 50, then 80
    // x 80 makes new cell buffers in the last step.
    const bool cellsGrew = !ready || cells > prevCells;
    // Without a display nothing projects the lattice: it is made when something first asks for
    // it (EnsureLatticePoints), zeroed as a new one would be here.
    if (!g_noDisplay) {
        if (cellsGrew || s_lattice.count < 2 * cells)
            if (!s_lattice.Allocate(2 * cells)) return fail();
    } else if (cellsGrew || s_lattice.count < 2 * cells) {
        s_lattice.Release();
    }
    bool firstNew = false;
    if (cellsGrew || s_workZ.Count() < cells) {
        if (!s_workZ.Allocate(cells)) return fail();
        firstNew = true;
    }
    if (cellsGrew || s_cellAttr.Count() < cells) {
        if (!s_cellAttr.Allocate(cells)) return fail();
        firstNew = true;
    }
    // When either first buffer is new, both working pointers move to the first pair, so that Z and
    // attributes never come from different pairs.
    if (firstNew) {
        g_workZ = g_workZBuffer;
        g_cellAttr = g_cellAttrBuffer;
    }
    if (g_keepUndo && g_undoCopyRead) {
        if (cellsGrew || s_workZUndo.count < cells)
            if (!s_workZUndo.Allocate(cells)) return fail();
        if (cellsGrew || s_cellAttrUndo.count < cells)
            if (!s_cellAttrUndo.Allocate(cells)) return fail();
    } else {
        s_workZUndo.Release();
        s_cellAttrUndo.Release();
    }
    if (g_keepCellLines && g_cellLinesRead) {
        if (cellsGrew || s_cellLine.Count() < cells)
            if (!s_cellLine.Allocate(cells)) return fail();
    } else {
        s_cellLine.Release();
    }
    // Has to follow the undo handling above, which may have released the pair that g_workZ and
    // g_cellAttr were using.
    RepairBufferPair();

    const bool nxGrew = !ready || nx > g_prevNx;
    if (nxGrew || s_dmfRow.count < nx)
        if (!s_dmfRow.Allocate(nx)) return fail();
    if (nxGrew || s_wallX.count < nx + 2)
        if (!s_wallX.Allocate(nx + 2)) return fail();
    if (!ready || ny > g_prevNy || s_wallY.count < ny + 2)
        if (!s_wallY.Allocate(ny + 2)) return fail();

    // Recorded only after every allocation has succeeded, as the base for the next growth test.
    g_prevNx = nx;
    g_prevNy = ny;
    if (fillCoordinates) RefillCellCoordinates();
    return 1;
}

std::int16_t* EnsureLatticePoints() {
    const std::int64_t cells = CellCount(g_gridNx, g_gridNy);
    if (!g_storageReady || cells < 1 || cells > kMaxGridCells) return g_latticePoints;
    // A block that is large enough keeps its contents; a new one replaces the old address, so
    // pointers taken earlier must be fetched again.
    if (s_lattice.count < 2 * cells) s_lattice.Allocate(2 * cells);
    return g_latticePoints;
}

int RefillCellCoordinates() {
    const std::int64_t m = std::max(g_gridNx, g_gridNy);
    if (g_cellCoord == nullptr || m > s_cellCoord.count) return 0;
    // Multiplies for each entry instead of adding the pitch repeatedly, so rounding errors do not
    // build up along the axis.
    for (std::int64_t i = 0; i < m; ++i) g_cellCoord[i] = static_cast<double>(i) * g_pitch;
    return 1;
}

// Reuse goes by cell count alone: a 100 x 50 grid is kept, with its old heights, for a 50 x 100
// one. New cells start at 0 and not at kNoDataHeight, so the caller has to fill them.
int AllocBasicModelGrid() {
    if (g_basicModelZ != nullptr && g_basicModelCells == g_gridCells) return 1;
    s_basicModel.Release();
    g_basicModelCells = 0;
    if (!s_basicModel.Allocate(g_gridCells)) return 0;
    g_basicModelCells = g_gridCells;
    return 1;
}

void FreeBasicModelGrid() {
    s_basicModel.Release();
    g_basicModelCells = 0;
}

std::uint64_t EstimateWorkMemory() {
    if (g_modelKind == MODEL_NONE) return 0;
    const auto nx = static_cast<std::uint64_t>(std::max(g_gridNx, 0));
    const auto ny = static_cast<std::uint64_t>(std::max(g_gridNy, 0));
    const std::uint64_t cells = nx * ny;
    const std::uint64_t m = std::max(nx, ny);
    // Nine bytes per cell are 4 for Z, 1 for the attribute and 4 for the two lattice values. A 100
    // x 100 grid comes to 95256 bytes here, and to 185256 with the undo pair and line words.
    std::uint64_t bytes = 9 * cells + 8 * m + 4 * nx + (8 * nx + 16) + (8 * ny + 16) +
                          8 * std::max<std::uint64_t>(kPolyMinimum, m) + 24;
    if (g_keepUndo) bytes += 5 * cells;
    if (g_keepCellLines) bytes += 4 * cells;
    if (g_basicModelZ != nullptr) bytes += 4 * cells;
    return bytes;
}

void ResetWorkModel() {
    const std::int64_t cells = std::min<std::int64_t>(g_gridCells, WorkBufferCells());
    // Only a new block is filled; a loaded model keeps its heights, bottom Z and kind.
    if (g_modelKind == MODEL_NONE) {
        const auto top = static_cast<float>(g_modelMax[2]);
        if (g_workZ != nullptr) std::fill(g_workZ, g_workZ + std::max<std::int64_t>(cells, 0), top);
        g_bottomZ = g_floorZ;
        // In share mode even a fresh block counts as a general grid, as other processes can open
        // its cells.
        g_modelKind = g_shareMode ? MODEL_GRID : MODEL_UNIFORM;
    }
    // One past the cell count matches no cell index, so no cell is watched.
    g_watchedCell = g_gridCells + 1;
    CentreViewOnModel();
    const double top = g_modelMax[2];
    // Uses the view centre, so the centring has to come first. With a top of 50, a bottom of 0 and
    // a centre at (100, 80) the candidates are 500, 300, 2000 and 1600, giving 2000.
    g_eyeDistance =
        std::max({10.0 * (top - g_bottomZ), 300.0, 20.0 * g_viewCentre[0], 20.0 * g_viewCentre[1]});
    if (!g_discolorationMode) {
        g_shadeBandBottom = static_cast<float>(g_floorZ);
        // The band covers the lower two thirds of the height: a floor of 0 and a top of 30 give 0
        // to 20.
        g_shadeBandTop = static_cast<float>(g_floorZ + (top - g_floorZ) * 2.0 / 3.0);
    }
}

void ClearCellLineNumbers() {
    if (!g_keepCellLines || g_cellLine == nullptr) return;
    // Bounded by the buffer as well as the grid, in case the recorded size is larger than what is
    // allocated.
    const std::int64_t n = std::min<std::int64_t>(g_gridCells, s_cellLine.Count());
    if (n > 0) std::memset(g_cellLine, 0, static_cast<std::size_t>(n) * sizeof(std::int32_t));
}

// Clears the first and the undo buffer alike, whichever is in use. An attribute is one byte, so
// the cell count is also the byte count.
void ClearCellAttributes() {
    if (g_cellAttrBuffer != nullptr) {
        const std::int64_t n = std::min<std::int64_t>(g_gridCells, s_cellAttr.Count());
        if (n > 0) std::memset(g_cellAttrBuffer, 0, static_cast<std::size_t>(n));
    }
    if (g_keepUndo && g_cellAttrUndo != nullptr) {
        const std::int64_t n = std::min<std::int64_t>(g_gridCells, s_cellAttrUndo.count);
        if (n > 0) std::memset(g_cellAttrUndo, 0, static_cast<std::size_t>(n));
    }
}

void ClampGridToFloor() {
    if (g_workZ == nullptr) return;
    const std::int64_t n = std::min<std::int64_t>(g_gridCells, WorkBufferCells());
    // Converted once to float, so the test runs in the precision the cells are stored in.
    const auto floor = static_cast<float>(g_floorZ);
    for (std::int64_t i = 0; i < n; ++i) {
        // Written so that a NaN, which compares false, also becomes the floor.
        if (!(g_workZ[i] >= floor)) g_workZ[i] = floor;
    }
}

void ResetWorkGrid() {
    FreeWorkStorage();
    FreeBasicModelGrid();
    g_cutPenCode = 0;
    g_undoCopyRead = 1;
    g_cellLinesRead = 1;
    // Assigned in place, so the owners' targets and the header's references stay valid. It comes
    // after the releases, which still write to the old record, and also sets the previous sizes to
    // 0.
    g_workGrid = WorkGrid{};
}

}  // namespace kx
