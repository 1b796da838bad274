// The optimise run on a generated pocketing program: a 60 x 40 pocket 3 deep in a 70 x 50 x 20
// block, cleared by a first full-width slot and then zig-zag passes at half the cutter's width,
// with a 10 mm flat end mill programmed at F600 (settings: OPT-CUT OPTIMIZE, OPT-AIRCUT NO, the
// tool's OPT-F 300, 25.0, 1200: above 25 mm3 of material per mm the feed drops to 300, below it
// rises to 1200; work pitch 0.5, move pitch 0.5, no worker bands, the tool starting at Z30).
//
// Figures: BM_OptimisedMachiningTime reports the pre-scan's machining time of the optimised
// program over the original's (time_ratio); BM_OptimiseRun and BM_ResultRun time the optimise run
// against a plain result run of the same program, each with a hash of the resulting grid (they
// cut alike, so the hashes agree).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/output_files.h"
#include "app/run_outputs.h"
#include "app/run_window.h"
#include "app/startup.h"
#include "cutting/cut_position.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "display/display_services.h"
#include "model/services.h"
#include "model/stl_import.h"
#include "model/work_grid.h"
#include "nc/nc_reset.h"
#include "nc/prescan.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "run/run_observer.h"
#include "run/run_program.h"
#include "run/run_state.h"

#include "bench_host.h"

namespace kx {
namespace {

std::string Folder() {
    static const std::string folder = [] {
        const auto p = std::filesystem::temp_directory_path() / "kx_bench_run_outputs";
        std::filesystem::create_directories(p);
        return p.string() + "/";
    }();
    return folder;
}

std::string MakePocket() {
    std::string t = "%\nT1 M06\nS8000 M03\nG00 X5. Y5. Z25.\nG01 Z17. F600\n";
    char line[96];
    // The first pass cuts the full width, every later one half of it.
    for (int pass = 0; pass <= 8; ++pass) {
        const double y = 5.0 + pass * 5.0;
        const double x = (pass % 2 == 0) ? 65.0 : 5.0;
        std::snprintf(line, sizeof line, "G01 Y%.1f\nX%.1f\n", y, x);
        t += line;
    }
    t += "G00 Z25.\nM30\n%\n";
    return t;
}

struct Bench {
    platform::HeadlessBackend backend;
    platform::WindowId window = platform::NO_WINDOW;

    Bench() {
        ResetServices();
        platform::ResetHost();
        ResetRunState();
        ResetRunObserver();
        ResetMainWindow();
        ResetOutputFiles();
        ResetControllerDef();
        ResetDefineSettings();
        ResetToolSettings();
        ResetToolTables();
        ResetCurrentTool();
        ResetMachineDef();
        ResetNcSubsystem();
        ResetCuttingEngine();
        ResetWorkGridSettings();
        ResetWorkGrid();
        display::ResetDisplay();
        window = bench::CreateMainWindow(backend, "KXBENCHOUT");
        InstallRunOutputServices();
        InstallRunObserver();
        bench::QuietRunSettings();
        g_cutBandCount = 0;
        g_englishUi = 1;
        g_decimalPointMode = DECIMAL_POINT_YES;
        g_eorChar = '%';
        g_optCutMode = 1;
        g_optAirCutMode = 0;
        g_optNcMode = 1;
        g_cutDataMode = 0;
        g_optNcAutoName = 0;
        g_ncFolderSetting = Folder();
        ToolRecord& t = g_toolRecords[1];
        t.used = 1;
        t.kind = TOOL_FLAT;
        t.diameter = 10.0f;
        t.cuttingLength = 20.0f;
        g_toolLengths[1].form = LENGTH_ONE;
        g_toolLengths[1].length = 50.0f;
        FeedOptTable& f = g_toolFeedTables[1];
        f.present[0] = 1;
        f.count[0] = 1;
        f.feeds[0][0] = 300.0f;
        f.feeds[0][1] = 1200.0f;
        f.loads[0][0] = 25.0f;
        g_ncPath = Folder() + "pocket.nc";
        std::FILE* out = std::fopen(g_ncPath.c_str(), "wb");
        const std::string text = MakePocket();
        if (out != nullptr) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
    }
    ~Bench() {
        platform::DestroyWindow(window);
        ResetOutputFiles();
        platform::SetHostBackend(nullptr);
    }
    static void DefineBlock() {
        g_workBoxMin[0] = g_workBoxMin[1] = g_workBoxMin[2] = 0.0;
        g_workBoxMax[0] = 70.0;
        g_workBoxMax[1] = 50.0;
        g_workBoxMax[2] = 20.0;
        g_pitch = 0.5;
        SizeGridFromBox();
        AllocWorkStorage(1);
        g_storageReady = 1;
        g_modelKind = MODEL_NONE;
        ResetWorkModel();
        ClearCellAttributes();
        ClearCellLineNumbers();
        g_movePitch = 0.5;
        g_currentToolNo = 1;
        SelectCurrentTool(1, 0, g_pitch);
        // The tool starts above the block, as a new workpiece places it.
        g_controlPoint[0] = g_controlPoint[1] = 0.0;
        g_controlPoint[2] = 30.0;
    }
    // The run starts as the window's run command starts it, under the observer the window installs.
    void Run(unsigned command) const { RunProgram(g_runSession, g_workGrid, g_runSettings, g_runObserver, window, command); }
};

std::uint64_t GridHash() {
    std::uint64_t h = 1469598103934665603ull;
    const auto* z = reinterpret_cast<const unsigned char*>(g_workZ);
    const std::size_t bytes = static_cast<std::size_t>(g_gridCells) * sizeof(float);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ z[i]) * 1099511628211ull;
    return h;
}

double MachiningTime(const std::string& path) {
    g_ncPath = path;
    g_controlPoint[0] = g_controlPoint[1] = 0.0;
    g_controlPoint[2] = 30.0;
    g_reportPrescan = PRESCAN_DATA;
    PreScanProgram();
    g_reportPrescan = 0;
    return g_preScan.g00Time + g_preScan.feedTime;
}

void RunBench(benchmark::State& state, unsigned command) {
    Bench b;
    for (auto _ : state) {
        state.PauseTiming();
        Bench::DefineBlock();
        state.ResumeTiming();
        b.Run(command);
    }
    state.SetLabel("grid hash " + std::to_string(GridHash()));
}

void BM_OptimiseRun(benchmark::State& state) {
    RunBench(state, IDM_RUN_OPTIMISE);
}
BENCHMARK(BM_OptimiseRun)->Unit(benchmark::kMillisecond);

void BM_ResultRun(benchmark::State& state) {
    RunBench(state, IDM_RUN_RESULT);
}
BENCHMARK(BM_ResultRun)->Unit(benchmark::kMillisecond);

void BM_OptimisedMachiningTime(benchmark::State& state) {
    Bench b;
    Bench::DefineBlock();
    const std::string original = g_ncPath;
    b.Run(IDM_RUN_OPTIMISE);
    const std::string optimised = Folder() + "OPTNC.NC";
    double before = 0.0, after = 0.0;
    for (auto _ : state) {
        before = MachiningTime(original);
        after = MachiningTime(optimised);
    }
    state.counters["original_s"] = before;
    state.counters["optimised_s"] = after;
    state.counters["time_ratio"] = before > 0.0 ? after / before : 0.0;
    state.SetLabel("grid hash " + std::to_string(GridHash()));
}
BENCHMARK(BM_OptimisedMachiningTime)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kx

BENCHMARK_MAIN();
