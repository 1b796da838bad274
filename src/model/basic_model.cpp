/*
 * Reads a second height grid from a DMF, STL or loader plug-in file and lays it on the work grid
 * cell for cell, as the Basic Model or as the Merge Model. LoadModelFile has one reader per file
 * kind fill a local grid and publishes that grid only when it reaches at least one work cell.
 * g_mergeLoading, read when a load starts, picks the destination. A merge runs LoadModelFile,
 * CombineMergeModel and FreeMergeModelGrid in that order, since g_mergeModelZ points into storage
 * kept here between those calls.
 */
#include "model/basic_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "model/command_line_request.h"
#include "model/dmf_file.h"
#include "model/loader_plugins.h"
#include "model/service_hooks.h"
#include "model/stl_import.h"
#include "model/stl_reader.h"
#include "model/text_helpers.h"
#include "model/work_grid.h"

namespace kx {

float* g_mergeModelZ = nullptr;
int g_mergeHigher = 1;

namespace {

// Owns the heights g_mergeModelZ points at, so code that resizes or replaces this vector must also
// set the pointer. Its size bounds the merge loop.
std::vector<float> s_mergeModel;

void MemoryOver(const char* caption) {
    ShowMessageBox("Memory over!", caption, MB_OK_ONLY | MB_ERROR);
}

// The DMF file on any grid into grid (the work's cells). The transform block of the work's own
// file is kept: only the work's load may change it.
int LoadDmfModel(const std::string& path, std::vector<float>& grid) {
    double savedTransform[12];
    std::memcpy(savedTransform, g_dmfTransform, sizeof savedTransform);
    // The destructor runs on every return below, including those before the file is open, so no
    // exit needs its own close or copy back of the transform.
    struct Restore {
        double* saved;
        ~Restore() {
            CloseDmfFile();
            std::memcpy(g_dmfTransform, saved, sizeof g_dmfTransform);
        }
    } restore{savedTransform};

    const int compatible = CheckDmfCompatible(path);
    if (compatible == 1) return MODEL_LOAD_FAILED;
    if (OpenDmfFile(path) == nullptr) return MODEL_LOAD_FAILED;
    double origin[3] = {0.0, 0.0, 0.0};
    int nx = 0, ny = 0;
    if (!ReadDmfHeader(origin, nx, ny)) return MODEL_LOAD_FAILED;
    double pitch = 0.0;
    // Code 0 reads the file straight into grid without a source buffer. Code 1 was refused above,
    // and other values go on to the resampling.
    if (compatible == 0)
        return ReadDmfGridInto(nx, ny, pitch, grid.data()) ? MODEL_LOAD_OK : MODEL_LOAD_FAILED;

    // Another grid: its own size first, then resampled onto the work.
    if (nx < 2 || ny < 2) return MODEL_LOAD_NOT_ON_WORK;
    std::vector<float> source;
    try {
        // Both factors are widened before the multiplication: 50000 x 50000 is 2500000000 cells,
        // which would overflow a 32-bit int.
        source.resize(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    } catch (const std::bad_alloc&) {
        MemoryOver("Calculation for Basic Model");
        return MODEL_LOAD_NO_MEMORY;
    }
    if (!ReadDmfGridInto(nx, ny, pitch, source.data())) return MODEL_LOAD_FAILED;
    // The pitch is known only after the grid has been read. The negated comparison also catches
    // NaN, which fails every ordering test, and isfinite catches infinity.
    if (!(pitch > 0.0) || !std::isfinite(pitch)) return MODEL_LOAD_NOT_ON_WORK;
    if (g_progressBarOn) StartProgress(0, g_gridCells, path.c_str(), "Z値設定", "Set Z-Value");
    const double workOrigin[2] = {g_gridOrigin[0], g_gridOrigin[1]};
    const int done = ResampleGrid(nx, ny, origin, pitch, source.data(), g_gridNx, g_gridNy, workOrigin,
                                  g_pitch, grid.data());
    if (g_progressBarOn) EndProgress();
    return done ? MODEL_LOAD_OK : MODEL_LOAD_NOT_ON_WORK;
}

// Filler of the guard cells behind a loader's buffers: a library that writes past nx x ny cells
// is caught before anything it wrote is used.
constexpr std::size_t kGuardCells = 64;
constexpr unsigned char kGuardByte = 0xA5;

// The grid size of a loader's box at its pitch, as the work load sizes a box; false when the box
// holds more cells than a grid can.
bool LoaderGridSize(const double maximum[3], const double minimum[3], double pitch, int& nx, int& ny) {
    // Nodes along an axis are the extent over the pitch, rounded, plus one for the closing node:
    // 10.0 at pitch 0.5 gives trunc(20 + 1.5) = 21. A flat box gives trunc(1.5) = 1 and is raised
    // to 2, the fewest nodes ResampleGrid accepts.
    const double cx = std::max(2.0, std::trunc((maximum[0] - minimum[0]) * (1.0 / pitch) + 1.5));
    const double cy = std::max(2.0, std::trunc((maximum[1] - minimum[1]) * (1.0 / pitch) + 1.5));
    constexpr double kMostCells = 2147483647.0;
    // The counts stay doubles until they pass this test, because casting a double beyond the int
    // range is undefined. The product is tested too: 50000 x 50000 is refused although each side
    // fits.
    if (!(cx <= kMostCells) || !(cy <= kMostCells) || cx * cy > kMostCells) return false;
    nx = static_cast<int>(cx);
    ny = static_cast<int>(cy);
    return true;
}

// The model of a loader plug-in's file onto the work geometry. The library fills buffers of our
// own with guard cells behind them; its answers are checked before the grid is used.
int LoadPluginModel(int slot, const std::string& path, std::vector<float>& grid, const char* caption) {
    const LoaderPluginEntries& p = g_loadPluginSet[static_cast<std::size_t>(slot)];
    if (p.getWorkSize == nullptr || p.loadWork == nullptr) return MODEL_LOAD_FAILED;
    const bool merge = g_mergeLoading != 0;
    const char* notLoaded = merge ? "the Merge Model is not loaded." : "the Basic Model is not loaded.";
    double maximum[3] = {0, 0, 0}, minimum[3] = {0, 0, 0}, pitch = 0.0;
    p.getWorkSize(path.c_str(), maximum, minimum, &pitch);
    // A negative pitch ends the load without a message from here, while the faults found below are
    // reported under the library's name.
    if (pitch < 0.0) return MODEL_LOAD_FAILED;
    std::string fault = LoaderWorkSizeFault(maximum, minimum, pitch);
    // Zero gives way to the work's pitch only after LoaderWorkSizeFault has seen the library's own
    // answer, and before LoaderGridSize divides by it.
    if (pitch == 0.0) pitch = g_pitch;
    int nx = 0, ny = 0;
    if (fault.empty() && !LoaderGridSize(maximum, minimum, pitch, nx, ny))
        fault = "KXLOADGETWORKSIZE gave a box of more cells than a grid can hold";
    if (!fault.empty()) {
        RefuseLoaderAnswer(p.library, fault, notLoaded, caption);
        return MODEL_LOAD_REFUSED;
    }
    // On the work's own grid the file is read as it is; anything else is resampled.
    const bool onWork = pitch == g_pitch && minimum[0] == g_gridOrigin[0] && minimum[1] == g_gridOrigin[1] &&
                        maximum[0] == g_modelMax[0] && maximum[1] == g_modelMax[1] && nx == g_gridNx &&
                        ny == g_gridNy;
    const auto cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    std::vector<float> heights;
    std::vector<unsigned char> attributes;
    try {
        heights.assign(cells + kGuardCells, 0.0f);
        attributes.assign(cells + kGuardCells, 0);
    } catch (const std::bad_alloc&) {
        MemoryOver(onWork ? caption : "Calculation for Basic Model");
        return MODEL_LOAD_NO_MEMORY;
    }
    std::memset(heights.data() + cells, kGuardByte, kGuardCells * sizeof(float));
    std::memset(attributes.data() + cells, kGuardByte, kGuardCells);
    // The library may overwrite these copies, while nx, ny and pitch keep the values that sized
    // the buffers, so LoadedGridFault receives both sets.
    int answerNx = nx, answerNy = ny;
    double answerPitch = pitch;
    p.loadWork(path.c_str(), &answerPitch, &answerNx, &answerNy, heights.data(), attributes.data(), nullptr);
    const auto guardWhole = [&] {
        // The guard floats are looked at as bytes, because memset laid down a byte pattern and not
        // a float value.
        const auto* h = reinterpret_cast<const unsigned char*>(heights.data() + cells);
        for (std::size_t i = 0; i < kGuardCells * sizeof(float); ++i)
            if (h[i] != kGuardByte) return false;
        for (std::size_t i = 0; i < kGuardCells; ++i)
            if (attributes[cells + i] != kGuardByte) return false;
        return true;
    };
    if (!guardWhole()) {
        fault = "KXLOADLOADWORK wrote past the " + std::to_string(nx) + " x " + std::to_string(ny) + " cells of its buffers";
    } else {
        fault = LoadedGridFault(pitch, nx, ny, answerPitch, answerNx, answerNy, heights.data());
    }
    if (!fault.empty()) {
        RefuseLoaderAnswer(p.library, fault, notLoaded, caption);
        return MODEL_LOAD_REFUSED;
    }
    if (onWork) {
        std::memcpy(grid.data(), heights.data(), cells * sizeof(float));
        return MODEL_LOAD_OK;
    }
    if (g_progressBarOn) StartProgress(0, g_gridCells, path.c_str(), "Z値設定", "Set Z-Value");
    const double workOrigin[2] = {g_gridOrigin[0], g_gridOrigin[1]};
    const int done = ResampleGrid(nx, ny, minimum, pitch, heights.data(), g_gridNx, g_gridNy, workOrigin, g_pitch,
                                  grid.data());
    if (g_progressBarOn) EndProgress();
    return done ? MODEL_LOAD_OK : MODEL_LOAD_NOT_ON_WORK;
}

// One cell above the no-data height is enough, so a model that covers only part of the work is
// accepted.
bool CoversTheWork(const std::vector<float>& grid) {
    return std::any_of(grid.begin(), grid.end(), [](float z) { return z > kNoDataHeight; });
}

}  // namespace

int LoadModelFile(const std::string& path) {
    const bool merge = g_mergeLoading != 0;
    const char* caption = merge ? "Merge Model" : "Basic Model";
    // The cell count sizes the local grid and the pitch places its cells, so without a valid work
    // grid the load ends here, with no message.
    if (g_gridCells < 1 || g_gridNx < 1 || g_gridNy < 1 || !(g_pitch > 0.0)) return MODEL_LOAD_FAILED;
    std::vector<float> grid;
    try {
        // Every cell starts at the no-data height, so cells that no reader fills do not count in
        // CoversTheWork and are passed over by CombineMergeModel.
        grid.assign(static_cast<std::size_t>(g_gridCells), kNoDataHeight);
    } catch (const std::bad_alloc&) {
        MemoryOver(caption);
        return MODEL_LOAD_NO_MEMORY;
    }

    // Stays at failed when no branch below claims the ending of the name.
    int result = MODEL_LOAD_FAILED;
    if (EndsWithNoCase(path, "DMF")) {
        g_modelFileKind = 1;
        result = LoadDmfModel(path, grid);
    } else if (EndsWithNoCase(path, "STL")) {
        const int kind = DetectStlKind(path);
        if (kind == 0) return MODEL_LOAD_FAILED;
        g_modelFileKind = kind;
        result = LoadStlIntoModelGrid(grid.data(), kind, path, merge) ? MODEL_LOAD_OK : MODEL_LOAD_FAILED;
    } else if (const int slot = LoaderSlotOfName(path); slot >= 0) {
        // Kinds from 6 up stand for loader slots, so slot 2 is stored as 8. The value is set
        // before the read and remains when the read fails.
        g_modelFileKind = 6 + slot;
        result = LoadPluginModel(slot, path, grid, caption);
    }
    if (result != MODEL_LOAD_OK) {
        // Refused answers and lack of memory were reported where they arose, so this is the only
        // result that still needs its message here.
        if (result == MODEL_LOAD_NOT_ON_WORK)
            ShowMessageBox(Tr("The model cannot be laid on the work.", "モデルをワークに重ねられません"),
                           caption, MB_OK_ONLY | MB_ERROR);
        return result;
    }
    if (!CoversTheWork(grid)) {
        ShowMessageBox(Tr("The model cannot be laid on the work.", "モデルをワークに重ねられません"), caption,
                       MB_OK_ONLY | MB_ERROR);
        return MODEL_LOAD_NOT_ON_WORK;
    }

    if (merge) {
        // The pointer is taken after the move, because the assignment gives up the storage of an
        // earlier merge grid and its old address must not be kept.
        s_mergeModel = std::move(grid);
        g_mergeModelZ = s_mergeModel.data();
        return MODEL_LOAD_OK;
    }
    if (!AllocBasicModelGrid()) {
        MemoryOver(caption);
        return MODEL_LOAD_NO_MEMORY;
    }
    // This writes one float for each work cell, so the buffer from AllocBasicModelGrid must hold
    // at least g_gridCells floats.
    std::memcpy(g_basicModelZ, grid.data(), grid.size() * sizeof(float));
    return MODEL_LOAD_OK;
}

// Works from the destination side: each destination cell is turned into a position, the source
// square around it is found, and one of that square's two triangles gives the height. The two
// grids must not share memory, since destZ is filled before sourceZ is read.
int ResampleGrid(int sourceNx, int sourceNy, const double sourceOrigin[2], double sourcePitch,
                 const float* sourceZ, int destNx, int destNy, const double destOrigin[2], double destPitch,
                 float* destZ) {
    if (sourceNx < 2 || sourceNy < 2 || !(sourcePitch > 0.0) || sourceZ == nullptr || destZ == nullptr ||
        destNx < 1 || destNy < 1)
        return 0;
    const std::size_t dnx = static_cast<std::size_t>(destNx);
    std::fill(destZ, destZ + dnx * static_cast<std::size_t>(destNy), kNoDataHeight);
    const double p = sourcePitch;
    const double x0 = sourceOrigin[0], y0 = sourceOrigin[1];
    const double x1 = x0 + (sourceNx - 1) * p, y1 = y0 + (sourceNy - 1) * p;
    const auto snx = static_cast<std::size_t>(sourceNx);
    auto z = [&](int k, int t) {
        return sourceZ[static_cast<std::size_t>(t) * snx + static_cast<std::size_t>(k)];
    };
    for (int row = 0; row < destNy; ++row) {
        const double y = destOrigin[1] + row * destPitch;
        if (!(y >= y0 && y <= y1)) continue;
        int t = static_cast<int>(std::trunc((y - y0) / p));
        // A position on the far edge truncates to the last node, which has no square beyond it.
        // With 4 source rows, y == y1 gives t = 3, pulled back to 2 so that t + 1 stays inside the
        // source; dy is then a full pitch.
        if (t >= sourceNy - 1) t = sourceNy - 2;
        const double dy = y - (y0 + t * p);
        for (int col = 0; col < destNx; ++col) {
            StepProgress();
            const double x = destOrigin[0] + col * destPitch;
            if (!(x >= x0 && x <= x1)) continue;
            int k = static_cast<int>(std::trunc((x - x0) * (1.0 / p)));
            if (k >= sourceNx - 1) k = sourceNx - 2;
            const double dx = x - (x0 + k * p);
            float v = 0.0f;
            // The diagonal belongs to this triangle, whose base corner is (k, t). With p = 2, dx =
            // 0.5, dy = 1 and heights 10 at the base, 14 at k + 1 and 12 at t + 1, the result is
            // 10 + (4 * 0.5 + 2 * 1) / 2 = 12.
            if (dx + dy <= p) {
                const float base = z(k, t);
                const double dzx = static_cast<double>(z(k + 1, t)) - base;
                const double dzy = static_cast<double>(z(k, t + 1)) - base;
                v = base + static_cast<float>((dzx * dx + dzy * dy) / p);
            } else {
                // Offsets are taken from the opposite corner, so inside the square they are not
                // positive. With p = 2, dx = 1.5 and dy = 1 they are -0.5 and -1; heights 16 at
                // that corner, 12 at (k, t + 1) and 14 at (k + 1, t) give 16 + (4 * -0.5 + 2 * -1)
                // / 2 = 14.
                const double dxu = x - (x0 + (k + 1) * p), dyu = y - (y0 + (t + 1) * p);
                const float base = z(k + 1, t + 1);
                const double dzx = static_cast<double>(base) - z(k, t + 1);
                const double dzy = static_cast<double>(base) - z(k + 1, t);
                v = base + static_cast<float>((dzx * dxu + dzy * dyu) / p);
            }
            destZ[static_cast<std::size_t>(row) * dnx + static_cast<std::size_t>(col)] = v;
        }
        if (g_progressBarOn) UpdateProgress(0);
    }
    return 1;
}

void CombineMergeModel(int higher) {
    if (g_mergeModelZ == nullptr || g_workZ == nullptr || g_cellAttr == nullptr) return;
    // The smaller count keeps the loop inside the merge grid when the work has changed size since
    // the merge load.
    const std::int32_t n =
        std::min<std::int32_t>(g_gridCells, static_cast<std::int32_t>(s_mergeModel.size()));
    const bool lines = g_keepCellLines && g_cellLine != nullptr;
    const auto floor = static_cast<float>(g_floorZ);
    for (std::int32_t c = 0; c < n; ++c) {
        const float m = g_mergeModelZ[c];
        if (m <= kNoDataHeight) continue;
        const float w = g_workZ[c];
        // Equal heights are not taken, so such a cell keeps its attribute and line word. With the
        // floor at 0 and the work at 5, a merge height of 3 wins in lower mode but -1 does not.
        const bool take = higher > 0 ? w < m : (w > m && m >= floor);
        if (!take) continue;
        g_workZ[c] = m;
        g_cellAttr[c] = 0;
        if (lines) g_cellLine[c] = 0;
        g_modelKind = MODEL_GRID;
        if (higher > 0 && g_modelMax[2] < m) g_modelMax[2] = m;
    }
    // Lowering cells can remove the old highest point, so the top is searched again over the whole
    // work. In higher mode the top can only rise, and the loop has already followed it.
    if (higher <= 0) {
        float top = -999999.0f;
        for (std::int32_t c = 0; c < g_gridCells; ++c) top = std::max(top, g_workZ[c]);
        g_modelMax[2] = top;
    }
    g_workBoxMax[2] = g_modelMax[2];
}

void FreeMergeModelGrid() {
    s_mergeModel = {};
    // Cleared together with the grid, so CombineMergeModel does nothing until the next merge load.
    g_mergeModelZ = nullptr;
}

// Drops the merge grid and the loader plug-ins' state; the heights behind g_basicModelZ are not
// touched here.
void ResetBasicModel() {
    FreeMergeModelGrid();
    ResetLoaderPlugins();
    g_mergeHigher = 1;
}

}  // namespace kx
