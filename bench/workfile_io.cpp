// Speed of the workpiece files: STL rasterising, DMF save and load, STL export. Each rate is
// printed with a hash of the grid it produced, so that faster never means different.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/dmf_file.h"
#include "model/model_export.h"
#include "model/services.h"
#include "model/stl_import.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "grid_hash.h"

namespace {

using namespace kx;

// An unset or an empty TMPDIR both fall back to /tmp. The names are fixed, so two runs sharing a
// folder would use the same files.
std::string TempPath(const char* name) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kirvex-bench-" + name;
}

using bench::Hash;

// A wavy surface of 2 x 150 x 150 facets over 60 x 60 mm as a binary STL.
std::string WriteWavySurface() {
    const std::string path = TempPath("wavy.stl");
    const int n = 150;
    // Corners, not cells: 150 cells a side need 151 x 151 = 22801 heights, stored row by row, so
    // corner (i, j) is at j * 151 + i.
    std::vector<float> heights((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            heights[j * (n + 1) + i] = static_cast<float>(5 + 2 * std::sin(i * 0.1) * std::cos(j * 0.07));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    char header[80] = {};
    std::fwrite(header, 1, 80, f);
    const std::uint32_t count = 2 * n * n;
    std::fwrite(&count, 4, 1, f);
    auto vertex = [&](int i, int j, float* out) {
        out[0] = static_cast<float>(i * 60.0 / n);
        out[1] = static_cast<float>(j * 60.0 / n);
        out[2] = heights[j * (n + 1) + i];
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // One facet record: the normal in r[0..2] stays zero and the corners start at 3, 6 and
            // 9. These 48 bytes and the two attribute bytes make the 50 that binary STL requires,
            // so the file is 84 + 45000 * 50 = 2250084 bytes long.
            float r[12] = {};
            vertex(i, j, r + 3);
            vertex(i + 1, j, r + 6);
            vertex(i, j + 1, r + 9);
            std::fwrite(r, 4, 12, f);
            // The literal holds two zero bytes, the written one and its terminator, so reading two
            // stays in bounds.
            std::fwrite("\0", 1, 2, f);
            // The other half of the cell shares the diagonal from (i + 1, j) to (i, j + 1) and
            // keeps the same counter-clockwise order seen from above.
            vertex(i + 1, j + 1, r + 3);
            vertex(i, j + 1, r + 6);
            vertex(i + 1, j, r + 9);
            std::fwrite(r, 4, 12, f);
            std::fwrite("\0", 1, 2, f);
        }
    std::fclose(f);
    return path;
}

void BM_RasteriseStl(benchmark::State& state) {
    ResetServices();
    ResetWorkGrid();
    g_progressBarOn = 0;
    const std::string path = WriteWavySurface();
    g_requestedPitch = 0.1;
    int kind = 0;
    for (auto _ : state) {
        if (LoadStlWork(path, kind) != LOAD_OK) state.SkipWithError("load failed");
    }
    state.counters["cells"] = g_gridCells;
    // Hashing comes after the loop, so it adds nothing to the measured time.
    state.SetLabel(Hash(g_workZ, g_gridCells));
    std::remove(path.c_str());
    ResetWorkGrid();
}
BENCHMARK(BM_RasteriseStl)->Unit(benchmark::kMillisecond);

void DefineCutBlock() {
    ResetServices();
    ResetWorkGrid();
    const double lo[3] = {0, 0, 0}, hi[3] = {100, 100, 30};
    DefineWorkFromBox(lo, hi, 0.1);
    // Heights climb from 20 to 25 in steps of 0.005 and start again every 1001 cells: cell 1000
    // gets 25, cell 1001 gets 20.
    for (int c = 0; c < g_gridCells; ++c) g_workZ[c] = static_cast<float>(20 + (c % 1001) * 0.005);
    g_modelKind = MODEL_GRID;
}

void BM_DmfSaveAndLoad(benchmark::State& state) {
    DefineCutBlock();
    g_dmfSaveLevel = static_cast<int>(state.range(0));
    g_dmfIntValues = static_cast<int>(state.range(1));
    const std::string path = TempPath("work.dmf");
    for (auto _ : state) {
        // A failed save skips the load; a good pass times both together.
        if (WriteDmfFile(path) != DMF_WRITE_OK || LoadDmfWork(path) != LOAD_OK) state.SkipWithError("io failed");
    }
    state.counters["cells"] = g_gridCells;
    state.SetLabel(Hash(g_workZ, g_gridCells));
    std::remove(path.c_str());
    ResetDmfFile();
    ResetWorkGrid();
}
// Each pair is the save level, then the integer-values setting.
BENCHMARK(BM_DmfSaveAndLoad)->Args({1, 0})->Args({3, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

void BM_ExportBinaryStl(benchmark::State& state) {
    DefineCutBlock();
    // The export call takes only the format, so the path must be set here first.
    g_outputWorkPath = TempPath("work.stl");
    for (auto _ : state) {
        if (ExportWorkModel(STL_BINARY) != EXPORT_OK) state.SkipWithError("export failed");
    }
    state.SetLabel(Hash(g_workZ, g_gridCells));
    std::remove(g_outputWorkPath.c_str());
    ResetWorkGrid();
}
BENCHMARK(BM_ExportBinaryStl)->Unit(benchmark::kMillisecond);

}  // namespace

// This macro defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
