// Speed of the workpiece offset along the normal on a 2001 x 2001 grid: the engine on one thread
// and on the worker pool against a brute-force maximum over the same disc cells, in the same run.
// Each rate is printed with a hash of the grid it produced; the three hashes must be equal.

#include <benchmark/benchmark.h>

#include "grid_hash.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/offset.h"
#include "model/services.h"
#include "model/undo.h"
#include "model/work_define.h"
#include "model/work_grid.h"

namespace {

using namespace kx;

constexpr int kCells = 2001;
constexpr double kPitch = 0.5;
constexpr float kRadius = 4.0f;

using bench::Hash;

// A wavy part of 1000 x 1000 mm with a pocket, saved as the undo copy the offset reads.
void DefineWavyPart() {
    static bool defined = false;
    if (defined) return;
    defined = true;
    ResetServices();
    g_noDisplay = 1;
    const double mn[3] = {0.0, 0.0, 0.0};
    const double mx[3] = {(kCells - 1) * kPitch, (kCells - 1) * kPitch, 40.0};
    if (DefineWorkFromBox(mn, mx, kPitch) != 1) std::abort();
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            float z = static_cast<float>(30.0 + 4.0 * std::sin(i * 0.013) * std::cos(j * 0.021));
            if (i > 600 && i < 1400 && j > 700 && j < 1300) z = 12.0f;
            g_workZ[i + j * kCells] = z;
        }
    }
    g_modelKind = MODEL_GRID;
    SaveWorkUndo();
}

const float* Input() {
    return g_workZ == g_workZBuffer ? g_workZUndo : g_workZBuffer;
}

void OffsetEngine(benchmark::State& state) {
    DefineWavyPart();
    g_offsetThreadCount = static_cast<int>(state.range(0));
    g_offsetDirection = OFFSET_NORMAL;
    for (auto _ : state) {
        if (OffsetGrid(g_workZ, Input(), kRadius) != OFFSET_OK) state.SkipWithError("refused");
    }
    state.SetLabel(Hash(g_workZ, static_cast<std::size_t>(g_gridCells)) + " threads " +
                   std::to_string(g_offsetThreadCount));
    state.SetItemsProcessed(state.iterations() * g_gridCells);
}

// Every cell the highest input + ball height over the whole disc, nothing skipped.
void BruteForceDisc(benchmark::State& state) {
    DefineWavyPart();
    const int R = static_cast<int>(std::trunc(kRadius / kPitch));
    const double rr = static_cast<double>(kRadius * kRadius);
    const double disc = std::trunc(rr / g_cellArea);
    std::vector<float> cap(static_cast<std::size_t>((R + 1) * (R + 1)));
    std::vector<int> half(static_cast<std::size_t>(R + 1));
    for (int t = 0; t <= R; ++t) {
        half[static_cast<std::size_t>(t)] = static_cast<int>(std::trunc(std::sqrt(disc - t * t)));
        for (int u = 0; u <= R; ++u) {
            const double d2 = static_cast<double>(t * t + u * u) * g_cellArea;
            cap[static_cast<std::size_t>(t * (R + 1) + u)] =
                d2 <= rr ? static_cast<float>(kRadius * std::sqrt(1.0 - d2 / rr)) : 0.0f;
        }
    }
    cap[0] = kRadius;
    const float* in = Input();
    std::vector<float> out(static_cast<std::size_t>(g_gridCells));
    for (auto _ : state) {
        for (int i = 0; i < kCells; ++i) {
            for (int j = 0; j < kCells; ++j) {
                float best = in[i * kCells + j] + kRadius;
                for (int k = std::max(0, i - R); k <= std::min(kCells - 1, i + R); ++k) {
                    const int t = std::abs(k - i);
                    const int hw = half[static_cast<std::size_t>(t)];
                    for (int l = std::max(0, j - hw); l <= std::min(kCells - 1, j + hw); ++l) {
                        const float v =
                            in[k * kCells + l] + cap[static_cast<std::size_t>(t * (R + 1) + std::abs(l - j))];
                        if (v > best) best = v;
                    }
                }
                out[static_cast<std::size_t>(i * kCells + j)] = best;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(Hash(out.data(), out.size()));
    state.SetItemsProcessed(state.iterations() * g_gridCells);
}

BENCHMARK(OffsetEngine)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BruteForceDisc)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
