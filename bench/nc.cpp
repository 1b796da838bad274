// The NC interpreter over a generated program of one million blocks: the move stream
// (NextMove + FinaliseMove, as the run loop asks for it) and the pre-scan with its time estimate.
// Each rate is printed with a hash of the moves, so that faster never means different.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "model/services.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_reset.h"
#include "nc/next_move.h"
#include "nc/prescan.h"

namespace {

// Both benchmarks read a program of this many lines, so changing it changes their hashes as well
// as their run time.
constexpr int kBlocks = 1000000;

// A milling-like program: rapids between pockets, feed moves in X and Y, arcs by R and by
// centre words, a few Z steps and feed changes.
std::string MakeProgram() {
    std::string text;
    // The longest line made below is the G03 one, 28 bytes with its newline (X54.400 is as wide as
    // a coordinate gets), so the appends never reallocate.
    text.reserve(static_cast<std::size_t>(kBlocks) * 28);
    char line[96];
    double x = 0, y = 0;
    for (int i = 0; i < kBlocks; ++i) {
        // The pattern repeats every 20 blocks: a rapid, a Z plunge, then feeds with an arc at 7
        // and at 13.
        const int k = i % 20;
        int n = 0;
        if (k == 0) {
            // x and y are left alone here because the feed at k = 2 sets both again before any arc
            // uses them.
            n = std::snprintf(line, sizeof line, "G00 X%.3f Y%.3f Z5.\n", (i % 997) * 0.1, (i % 613) * 0.1);
        } else if (k == 1) {
            n = std::snprintf(line, sizeof line, "G01 Z-1.5 F300.\n");
        } else if (k == 7) {
            // Arcs start where the feed before them ended: block 7 runs from X0.300 Y0.420 to
            // X4.300. The chord of 4 must stay within twice the radius of 5.
            n = std::snprintf(line, sizeof line, "G02 X%.3f Y%.3f R5.\n", x + 4.0, y);
            x += 4.0;
        } else if (k == 13) {
            // The centre lies 2 ahead of the start and the end 4 ahead, so this is a half circle
            // of radius 2; the 4.0 and I2. must change together.
            n = std::snprintf(line, sizeof line, "G03 X%.3f Y%.3f I2. J0.\n", x + 4.0, y);
            x += 4.0;
        } else {
            x = (i % 1009) * 0.05;
            y = (i % 503) * 0.07;
            n = std::snprintf(line, sizeof line, "G01 X%.3f Y%.3f F%d.\n", x, y, 800 + (k % 3) * 200);
        }
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

const std::string& ProgramPath() {
    // The static initialiser writes the file once per process, on the first Setup and so outside
    // the timed loops.
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "kx_bench_nc_1m.nc").string();
        const std::string text = MakeProgram();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

void Setup() {
    kx::ResetServices();
    kx::ResetControllerDef();
    kx::ResetDefineSettings();
    kx::ResetToolTables();
    kx::ResetMachineDef();
    kx::ResetNcSubsystem();
    kx::AllocToolTables();
    kx::g_ncPath = ProgramPath();
}

// Takes the bit pattern, so even a last-bit difference or a -0.0 changes the hash, and so does the
// order of the values.
std::uint64_t Mix(std::uint64_t h, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 0x100000001b3ULL;
}

void BM_NextMoveFinalise(benchmark::State& state) {
    Setup();
    std::uint64_t hash = 0;
    std::int64_t blocks = 0;
    for (auto _ : state) {
        kx::ResetInterpreter();
        kx::OpenNcProgram();
        // Reseeded on each pass, so the label does not depend on how many iterations ran.
        hash = 0xcbf29ce484222325ULL;
        while (kx::g_ncEndState != kx::NC_END && kx::g_ncError <= 0) {
            kx::NextMove();
            // NextMove can itself reach the end or raise an error, so both are tested again before
            // a move is finalised and hashed.
            if (kx::g_ncError > 0 || kx::g_ncEndState == kx::NC_END) break;
            if (kx::g_skipMove != 0 || kx::g_blockG == 92 || kx::g_blockG == 68) continue;
            kx::FinaliseMove();
            // The end of this move is handed on as the control point before the next block is
            // read.
            for (int a = 0; a < 3; ++a) kx::g_controlPoint[a] = kx::g_move.endM[a];
            hash = Mix(Mix(Mix(hash, kx::g_move.endM[0]), kx::g_move.endM[1]), kx::g_move.arcAngle);
        }
        kx::CloseNcProgram();
        blocks += kx::g_lineNo;
        benchmark::DoNotOptimize(hash);
    }
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
    state.counters["error"] = kx::g_ncError;
    state.SetLabel("hash " + std::to_string(hash));
}
BENCHMARK(BM_NextMoveFinalise)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PreScanCheckData(benchmark::State& state) {
    Setup();
    std::int64_t blocks = 0;
    for (auto _ : state) {
        // Each pass starts from the same point, whatever the one before left behind.
        for (int a = 0; a < 3; ++a) kx::g_controlPoint[a] = 0.0;
        kx::g_reportPrescan = kx::PRESCAN_DATA;
        kx::PreScanProgram();
        blocks += kx::g_preScan.lineCount;
    }
    // Holds the last pass's result, while blocks sums over all passes for the rate.
    const kx::PreScanResult& r = kx::g_preScan;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (double v : {r.cutTime, r.cutLength, r.g00Time, r.g00Length, r.rangeMax[0], r.rangeMin[1]})
        hash = Mix(hash, v);
    state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsRate);
    state.counters["cut_s"] = r.cutTime;
    state.counters["error"] = kx::g_ncError;
    state.SetLabel("hash " + std::to_string(hash));
}
BENCHMARK(BM_PreScanCheckData)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
