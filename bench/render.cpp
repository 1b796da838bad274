// Full renders of a 2001 x 2001 grid with a cut pattern into a 1600 x 1000 view, on one thread,
// against a plain fill of every view pixel in the same run. Each rate is printed with a hash of
// the picture, so that faster never means different.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "display/display_services.h"
#include "display/lattice.h"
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

void BM_FullResolutionRender(benchmark::State& state) {
    if (!SetUpScene()) return state.SkipWithError("no grid");
    display::SetLatticeStep(0);
    for (auto _ : state) {
        RenderFullPicture();
        benchmark::ClobberMemory();
    }
    Report(state);
    display::SetLatticeStep(1);
}

BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullResolutionRender)->Unit(benchmark::kMillisecond);

// Prints the time of each render as a multiple of the plain fill measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Single runs, or the median of repetitions.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.iterations > 0) perFrame_[r.run_name.function_name] = r.GetAdjustedRealTime();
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
