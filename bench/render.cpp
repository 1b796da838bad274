// Full renders of a 2001 x 2001 grid with a cut pattern into a 1600 x 1000 view against a plain
// fill of every view pixel in the same run; the full-resolution picture on 1, 2, 4 and 8 threads.
// Each rate is printed with a hash of the picture, so that faster never means different, and
// before any rate is taken the pictures of several threads are checked against the one-thread
// picture byte for byte.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/display_services.h"
#include "display/lattice.h"
#include "display/render_workers.h"
#include "display/shaded_render.h"
#include "display/view_surfaces.h"
#include "display/view_transform.h"
#include "model/service_hooks.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "render_scene.h"

namespace {

using namespace kx;
using namespace kx::display;
using kx::bench::PictureHash;
using kx::bench::SetUpScene;

void Report(benchmark::State& state) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hash"] = static_cast<double>(PictureHash() & 0xFFFFFFFFu);
    state.counters["step"] = g_latticeStep;
}

void BM_PlainFill(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("no grid");
    std::uint32_t c = 0;
    for (auto _ : state) {
        g_backDc.FillRect(g_viewRect, platform::MakeColour(c & 255, 0, 0));
        ++c;
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_FullRender(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("no grid");
    display::SetLatticeStep(1);
    for (auto _ : state) {
        RenderFullPicture();
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_DrawOnly(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("no grid");
    display::SetLatticeStep(1);
    ProjectLattice();
    for (auto _ : state) {
        DrawShadedModel();
        benchmark::ClobberMemory();
    }
    Report(state);
}

// The picture at full resolution (one lattice node per cell) drawn with the threads of the
// argument (the "threadnc" band count).
void BM_FullResolutionRender(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("no grid");
    g_cutBandCount = static_cast<int>(state.range(0));
    display::SetLatticeStep(0);
    for (auto _ : state) {
        RenderFullPicture();
        benchmark::ClobberMemory();
    }
    Report(state);
    state.counters["threads"] = static_cast<double>(RenderThreadCount());
    display::SetLatticeStep(1);
    g_cutBandCount = 0;
}

BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond);
// Wall-clock time: the workers' time is not the calling thread's.
BENCHMARK(BM_FullResolutionRender)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the time of each render as a multiple of the plain fill measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Single runs, or the median of repetitions.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.iterations > 0) perFrame_[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto fill = perFrame_.find("BM_PlainFill");
        if (fill == perFrame_.end() || fill->second <= 0) return;
        for (const auto& [name, t] : perFrame_) {
            if (name == "BM_PlainFill") continue;
            std::printf("%-26s %8.2f ms/frame  %7.1f fps  %6.1f x plain fill\n", name.c_str(), t, 1000.0 / t,
                        t / fill->second);
        }
    }

  private:
    std::map<std::string, double> perFrame_;
};

// The pictures drawn with 2, 3, 4 and 8 threads must be the one-thread picture, byte for byte:
// at full resolution and at the default lattice step, in the fitted view, turned and zoomed in
// (so that quads cross the strips' borders).
bool PicturesIdentical() {
    if (!SetUpScene()) return false;
    struct View {
        float azimuth, elevation;
        double zoom;
        int optimise;
    };
    const View views[] = {{315.0f, 45.0f, 1.0, 0}, {315.0f, 45.0f, 1.0, 1}, {200.0f, 30.0f, 1.0, 0},
                          {120.0f, 60.0f, 6.0, 0}, {0.0f, 90.0f, 1.0, 0},   {30.0f, 20.0f, 3.0, 1}};
    const float azimuth = g_viewAzimuth, elevation = g_viewElevation;
    const double scale = g_viewScale;
    bool same = true;
    for (const View& v : views) {
        g_viewAzimuth = v.azimuth;
        g_viewElevation = v.elevation;
        UpdateViewRotation();
        g_viewScale = scale * v.zoom;
        display::SetLatticeStep(v.optimise);
        g_cutBandCount = 0;
        RenderFullPicture();
        const std::vector<std::uint32_t> one(g_backBuffer.pixels().begin(), g_backBuffer.pixels().end());
        for (const int threads : {2, 3, 4, 8}) {
            g_cutBandCount = threads;
            RenderFullPicture();
            if (!std::equal(one.begin(), one.end(), g_backBuffer.pixels().begin(), g_backBuffer.pixels().end())) {
                std::printf("view %.0f/%.0f zoom %.0f step %d: %d threads draw another picture\n", v.azimuth,
                            v.elevation, v.zoom, g_latticeStep, threads);
                same = false;
            }
        }
    }
    g_cutBandCount = 0;
    g_viewAzimuth = azimuth;
    g_viewElevation = elevation;
    UpdateViewRotation();
    g_viewScale = scale;
    display::SetLatticeStep(1);
    std::printf("pictures of 2, 3, 4 and 8 threads %s the one-thread pictures\n", same ? "equal" : "DIFFER FROM");
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!PicturesIdentical()) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
