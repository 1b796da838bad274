// A reader plug-in through the plug-in loader and its record checks, against the same program's
// G-code twin read by the interpreter: records per second of each, and of the library called
// directly (what the checks cost). Each rate is printed with a hash of the targets read, and the
// two twins' hashes must agree.
//
// The sample reader (examples/plugins/kxread.cpp) is looked for in plugins/ beside the bench
// folder of the build (build/.../plugins/kxread.so); KX_PLUGIN_DIR names another folder.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/tool_tables.h"
#include "model/nc_services.h"
#include "model/services.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nc_reset.h"
#include "nc/next_move.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"
#include "ui/plugin_entries.h"
#include "ui/plugin_loader.h"

namespace {

// Moves in each twin, so one full pass of any loop below should count this many records.
constexpr int kMoves = 200000;

// The same moves as reader lines and as G-code blocks (linear feed moves only, in absolute
// coordinates, so both give the same targets).
void WriteTwins(const std::string& readerPath, const std::string& gcodePath) {
    // Both files are rewritten from scratch. A file that can't be created aborts the program,
    // since no rate or hash would mean anything without both twins.
    std::FILE* r = std::fopen(readerPath.c_str(), "wb");
    std::FILE* g = std::fopen(gcodePath.c_str(), "wb");
    if (r == nullptr || g == nullptr) std::abort();
    // Motion, plane and feed are modal in G-code, so one block sets them and the later blocks
    // carry coordinates only. The reader lines repeat their constants in every record.
    std::fputs("%\nG90 G17 G01 F800.\n", g);
    for (int i = 0; i < kMoves; ++i) {
        // For i = 1010 this gives x 0.05, y 0.28, z -0.5. The x and y cycles together repeat only
        // after 1009 * 503 = 507527 moves, so no target occurs twice. The minus acts on the
        // integer remainder, so z is 0.0 and never -0.0, which has other bits and would hash
        // differently. Three decimals print each value in full.
        const double x = (i % 1009) * 0.05, y = (i % 503) * 0.07, z = -(i % 7) * 0.25;
        std::fprintf(r, "1 %.3f %.3f %.3f 0 0 0 17 800\n", x, y, z);
        std::fprintf(g, "X%.3f Y%.3f Z%.3f\n", x, y, z);
    }
    std::fputs("M30\n%\n", g);
    std::fclose(r);
    std::fclose(g);
}

struct Twins {
    std::string reader, gcode;
};
// The static is initialised on the first call, which writes both files; later calls return the
// same paths without writing again.
const Twins& TwinFiles() {
    static const Twins twins = [] {
        const auto dir = std::filesystem::temp_directory_path();
        Twins t{(dir / "kx_bench_reader.kxp").string(), (dir / "kx_bench_reader.nc").string()};
        WriteTwins(t.reader, t.gcode);
        return t;
    }();
    return twins;
}

// KX_PLUGIN_DIR is used as given. Otherwise the program's own name is cut off its path, so
// /b/bench/prog gives /b/bench/../plugins/.
std::string PluginFolder() {
    if (const char* d = std::getenv("KX_PLUGIN_DIR")) return d;
    const std::string own = kx::platform::OwnExecutablePath();
    return own.substr(0, own.find_last_of('/')) + "/../plugins/";
}

// Works on the bits of the double, not its value, so targets that differ only in the last bit give
// different hashes.
std::uint64_t Mix(std::uint64_t h, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 0x100000001b3ULL;
}

// The running hash passes through x, y and z in turn, so swapped axes or reordered moves change
// the result.
std::uint64_t HashTarget(std::uint64_t h, const double t[3]) {
    return Mix(Mix(Mix(h, t[0]), t[1]), t[2]);
}

void BM_ReaderThroughLoaderChecks(benchmark::State& state) {
    kx::ResetPlugins();
    kx::LoadPluginsFrom({PluginFolder()});
    const kx::ReaderPluginEntries& r = kx::g_readerPluginSet[0];
    if (r.path == nullptr || r.open == nullptr) {
        state.SkipWithError("kxread.so not found: build examples/plugins or set KX_PLUGIN_DIR");
        return;
    }
    std::uint64_t hash = 0;
    std::int64_t records = 0;
    for (auto _ : state) {
        r.open(TwinFiles().reader.c_str());
        // The hash restarts with each pass and so doesn't depend on the iteration count, while
        // records keeps adding up over all passes for the rate.
        hash = 0xcbf29ce484222325ULL;
        for (;;) {
            int line = 0, code = 0, plane = 0, colour = 0, more = 0;
            double point[3], target[3], centre[3], feed = 0;
            r.path(&line, &code, point, target, centre, &plane, &feed, kx::g_pluginMoveData.data(), &colour, &more);
            // Tested before hashing: target starts uninitialised, and the call that reports the
            // end delivers no record to count.
            if (more == 0) break;
            hash = HashTarget(hash, target);
            ++records;
        }
        r.close();
    }
    // kIsRate divides the total by the run's measured time.
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.SetLabel("hash " + std::to_string(hash));
}
BENCHMARK(BM_ReaderThroughLoaderChecks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReaderCalledDirectly(benchmark::State& state) {
    std::string refusal;
    std::string error;
    void* library = kx::platform::OpenTrustedLibrary(PluginFolder() + "/kxread.so", refusal, error);
    // Keeps the reason for the skip message, whichever of the two strings received it.
    if (error.empty()) error = refusal;
    auto* open = reinterpret_cast<KxReadOpenFn*>(kx::platform::FindLibrarySymbol(library, "KXREADOPEN"));
    auto* path = reinterpret_cast<KxReadPathFn*>(kx::platform::FindLibrarySymbol(library, "KXREADPATH"));
    auto* close = reinterpret_cast<KxVoidFn*>(kx::platform::FindLibrarySymbol(library, "KXREADCLOSE"));
    if (open == nullptr || path == nullptr || close == nullptr) {
        state.SkipWithError(("kxread.so not found: " + error).c_str());
        return;
    }
    std::uint64_t hash = 0;
    std::int64_t records = 0;
    for (auto _ : state) {
        open(TwinFiles().reader.c_str());
        hash = 0xcbf29ce484222325ULL;
        // Same loop and arguments as in the loader benchmark. Change both together, or the gap
        // between the two rates no longer shows the checks alone.
        for (;;) {
            int line = 0, code = 0, plane = 0, colour = 0, more = 0;
            double point[3], target[3], centre[3], feed = 0;
            path(&line, &code, point, target, centre, &plane, &feed, kx::g_pluginMoveData.data(), &colour, &more);
            if (more == 0) break;
            hash = HashTarget(hash, target);
            ++records;
        }
        close();
    }
    // Only after the last pass, because open, path and close point into the library.
    kx::platform::CloseLibrary(library);
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.SetLabel("hash " + std::to_string(hash));
}
BENCHMARK(BM_ReaderCalledDirectly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GCodeTwinByTheInterpreter(benchmark::State& state) {
    kx::ResetServices();
    kx::ResetControllerDef();
    kx::ResetDefineSettings();
    kx::ResetToolTables();
    kx::ResetMachineDef();
    kx::ResetNcSubsystem();
    kx::AllocToolTables();
    // Set after the resets, so none of them can clear it.
    kx::g_ncPath = TwinFiles().gcode;
    std::uint64_t hash = 0;
    std::int64_t records = 0;
    for (auto _ : state) {
        // A finished pass leaves g_ncEndState at NC_END or g_ncError above zero, and either would
        // end the next pass before its first move.
        kx::ResetInterpreter();
        kx::OpenNcProgram();
        hash = 0xcbf29ce484222325ULL;
        while (kx::g_ncEndState != kx::NC_END && kx::g_ncError <= 0) {
            kx::NextMove();
            // NextMove itself may reach the end or fail, so the state is tested again before
            // g_move is used.
            if (kx::g_ncError > 0 || kx::g_ncEndState == kx::NC_END) break;
            // Only linear moves with an axis count, which leaves out blocks such as the G90 line
            // and M30 that have no reader record.
            if (kx::g_skipMove != 0 || kx::g_startCodeState == 0 || kx::g_move.motion != kx::MOVE_LINE ||
                !kx::g_move.axisGiven)
                continue;
            hash = HashTarget(hash, kx::g_move.target);
            ++records;
        }
        kx::CloseNcProgram();
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    // An error ends the pass quietly, so a value above zero here means the hash covers only the
    // moves before it.
    state.counters["error"] = kx::g_ncError;
    state.SetLabel("hash " + std::to_string(hash));
}
BENCHMARK(BM_GCodeTwinByTheInterpreter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
