// The fast run on a 3D finishing program: a raster of short feed moves over a dome (rows along X
// and at 45 degrees, the tool following the dome's varying Z), run through the interpreter and
// the fast block loop (mode 3, no display), beside the stepped result run of the same program at
// move pitch = pitch, and beside a plain exact reference: per move, every cell of its bounding
// box lowered to the exact lowest point of the ball swept along it. Each prints the hash of its
// grid; the counters give max and p99 of (result - exact) over the cut cells.
//
// The three run in turns (random interleaving of the repetitions), so that the load of the
// shared machine weighs on all of them alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/alarms.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/run_window.h"
#include "run/run_program.h"
#include "run/run_state.h"
#include "cutting/cut_position.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"

#include "bench_host.h"

namespace {

using namespace kx;

struct Point {
    double x, y, z;
};
// One move of the program: rapid or feed, from a to b (tool tip).
struct Move {
    Point a, b;
};

struct Case {
    const char* name;
    double sizeX, sizeY, pitch;
    float diameter;
    double stepover, moveLength;  // raster
};
// The D2 program: 1673 x 2080 cells at 0.1, about 35,000 feed moves. The large footprint: D10 at
// 0.02 on a smaller block.
const Case kCases[] = {
    {"ballD2/p0.10", 167.2, 207.9, 0.1, 2.0f, 1.0, 1.6},
    {"ballD10/p0.02", 40.0, 40.0, 0.02, 10.0f, 2.5, 2.0},
};

double Dome(const Case& c, double x, double y) {
    const double cx = c.sizeX * 0.5, cy = c.sizeY * 0.5;
    const double s = 0.35 * std::min(c.sizeX, c.sizeY);
    const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (s * s);
    return -0.3 * std::min(c.sizeX, c.sizeY) * 0.1 * (1.5 - std::exp(-d2)) -
           0.5 * std::sin(0.2 * x) * std::cos(0.15 * y);
}

// The program's moves and its text.
struct Program {
    std::vector<Move> moves;
    std::string text;
    int feedMoves = 0;
};

Program MakeProgram(const Case& c) {
    Program p;
    char line[160];
    Point at{0.0, 0.0, 10.0};
    auto emit = [&](bool rapid, Point to) {
        // The move list holds the coordinates as the text gives them.
        to = {std::round(to.x * 1e4) / 1e4, std::round(to.y * 1e4) / 1e4, std::round(to.z * 1e4) / 1e4};
        std::snprintf(line, sizeof line, "%s X%.4f Y%.4f Z%.4f\n", rapid ? "G00" : "G01", to.x, to.y, to.z);
        p.text += line;
        p.moves.push_back({at, to});
        if (!rapid) ++p.feedMoves;
        at = to;
    };
    p.text = "T1 M06\nG90 G17\nG00 X0. Y0. Z10.\nG01 F1000.\n";
    const double m = 2.0;
    auto row = [&](Point from, double dx, double dy, double length) {
        const int n = std::max(1, static_cast<int>(length / c.moveLength));
        emit(true, {at.x, at.y, 5.0});
        emit(true, {from.x, from.y, 5.0});
        emit(false, {from.x, from.y, Dome(c, from.x, from.y)});
        for (int k = 1; k <= n; ++k) {
            const double x = from.x + dx * length * k / n, y = from.y + dy * length * k / n;
            emit(false, {x, y, Dome(c, x, y)});
        }
    };
    // Rows along X, back and forth.
    int r = 0;
    for (double y = m; y <= c.sizeY - m; y += c.stepover, ++r) {
        if (r % 2 == 0) {
            row({m, y, 0}, 1.0, 0.0, c.sizeX - 2 * m);
        } else {
            row({c.sizeX - m, y, 0}, -1.0, 0.0, c.sizeX - 2 * m);
        }
    }
    // Rows at 45 degrees: x - y = k, clipped to the block less the margin.
    const double s = std::sqrt(0.5);
    const double kStep = c.stepover * 1.5 / s;
    for (double k = -(c.sizeY - 2 * m); k <= c.sizeX - 2 * m; k += kStep) {
        const double x0 = std::max(m, m + k), y0 = x0 - k;
        const double x1 = std::min(c.sizeX - m, c.sizeY - m + k);
        if (x1 - x0 < c.moveLength) continue;
        row({x0, y0, 0}, s, s, (x1 - x0) / s);
    }
    emit(true, {at.x, at.y, 10.0});
    p.text += "M30\n";
    return p;
}

// ---- the program's set-up -------------------------------------------------------------------

platform::HeadlessBackend g_backend;
platform::WindowId g_window = platform::NO_WINDOW;
std::string g_folder;

void SetUpHost() {
    if (g_window != platform::NO_WINDOW) return;
    g_window = bench::CreateMainWindow(g_backend, "KXBENCH");
    InstallAlarmService();
    InstallRunObserver();
    bench::QuietRunSettings();
    g_toolClearanceMode = 0;
    g_decimalPointMode = DECIMAL_POINT_YES;
    g_keepUndo = 0;
    char tmp[] = "/tmp/kxbenchXXXXXX";
    if (mkdtemp(tmp) == nullptr) std::abort();
    g_folder = tmp;
}

void DefineBlock(const Case& c) {
    ResetWorkGrid();
    g_keepUndo = 0;
    g_workBoxMin[0] = g_workBoxMin[1] = 0.0;
    g_workBoxMin[2] = -30.0;
    g_workBoxMax[0] = c.sizeX;
    g_workBoxMax[1] = c.sizeY;
    g_workBoxMax[2] = 0.0;
    g_pitch = c.pitch;
    if (SizeGridFromBox() != 1 || AllocWorkStorage(1) != 1) std::abort();
    g_storageReady = 1;
    g_modelKind = MODEL_NONE;
    ResetWorkModel();
    ClearCellAttributes();
    ClearCellLineNumbers();
    g_modelKind = MODEL_UNIFORM;
}

void SelectBall(float D) {
    ToolRecord& t = g_toolRecords[1];
    t = ToolRecord{};
    t.used = 1;
    t.kind = TOOL_BALL;
    t.diameter = D;
    t.radius = D / 2;
    t.cuttingLength = 30.0f;
    g_toolLengths[1].form = LENGTH_ONE;
    g_toolLengths[1].length = 60.0f;
    g_toolPenNumbers[1] = 1;
    g_currentToolNo = 1;
    SelectCurrentTool(1, 0, g_pitch);
}

// ---- the plain exact reference --------------------------------------------------------------

// The lowest point over (x, y) of the ball of radius R whose centre runs from c0 to c1: the
// lowest point of the infinite cylinder when the point of the path it belongs to lies on the
// segment, else the lower of the two end balls.
inline double CapsuleBottom(double x, double y, const Point& c0, const Point& c1, double R) {
    const double R2 = R * R;
    double best = 1e300;
    const double s2 = (x - c0.x) * (x - c0.x) + (y - c0.y) * (y - c0.y);
    if (s2 <= R2) best = c0.z - std::sqrt(R2 - s2);
    const double e2 = (x - c1.x) * (x - c1.x) + (y - c1.y) * (y - c1.y);
    if (e2 <= R2) best = std::min(best, c1.z - std::sqrt(R2 - e2));
    const double dx = c1.x - c0.x, dy = c1.y - c0.y, dz = c1.z - c0.z;
    const double Lh2 = dx * dx + dy * dy;
    if (Lh2 > 1e-18) {
        const double Lh = std::sqrt(Lh2), L3 = std::sqrt(Lh2 + dz * dz);
        const double t = ((x - c0.x) * dx + (y - c0.y) * dy) / Lh2;
        const double q = std::fabs((x - c0.x) * dy - (y - c0.y) * dx) / Lh;
        if (q <= R) {
            const double root = std::sqrt(1.0 - q * q / R2);
            const double tStar = t - (R * dz / (L3 * Lh)) * root;
            if (tStar >= 0.0 && tStar <= 1.0) best = std::min(best, c0.z + t * dz - R * L3 / Lh * root);
        }
    }
    return best;
}

void ExactRun(const Program& p, double R) {
    const double pitch = g_pitch;
    for (const Move& m : p.moves) {
        const Point c0{m.a.x, m.a.y, m.a.z + R}, c1{m.b.x, m.b.y, m.b.z + R};
        const int i0 = std::max(0, static_cast<int>(std::ceil((std::min(c0.x, c1.x) - R) / pitch)));
        const int i1 =
            std::min(g_gridLastCol, static_cast<int>(std::floor((std::max(c0.x, c1.x) + R) / pitch)));
        const int j0 = std::max(0, static_cast<int>(std::ceil((std::min(c0.y, c1.y) - R) / pitch)));
        const int j1 =
            std::min(g_gridLastRow, static_cast<int>(std::floor((std::max(c0.y, c1.y) + R) / pitch)));
        for (int j = j0; j <= j1; ++j) {
            float* row = g_workZ + static_cast<std::ptrdiff_t>(j) * g_gridNx;
            for (int i = i0; i <= i1; ++i) {
                const float h = static_cast<float>(CapsuleBottom(i * pitch, j * pitch, c0, c1, R));
                if (h < row[i]) row[i] = h;
            }
        }
    }
}

std::uint64_t HeightHash() {
    std::uint64_t h = 1469598103934665603ull;
    const auto* z = reinterpret_cast<const unsigned char*>(g_workZ);
    const std::size_t bytes = static_cast<std::size_t>(g_gridCells) * sizeof(float);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ z[i]) * 1099511628211ull;
    return h;
}

// The exact result of each case, made once, and the cells the deviations are taken over: those
// whose horizontal distance from some move's path is below R by more than 1e-6 (1), and among
// them those within R / 2 of a path (2). A cell on the ball's equator is cut to the centre's
// height or not at all, by rounding; those are left out. Near the equator the steps of the
// stepped run can miss a cell by far more than the scallop, which the cells within R / 2 (where
// the scallop is at most s^2 / (8 R sqrt(3) / 2)) do not show.
std::vector<float> g_exact[2];
std::vector<unsigned char> g_inside[2];

void MakeExact(int which, const Program& p) {
    if (!g_exact[which].empty()) return;
    DefineBlock(kCases[which]);
    const double R = kCases[which].diameter * 0.5;
    ExactRun(p, R);
    g_exact[which].assign(g_workZ, g_workZ + g_gridCells);
    std::vector<unsigned char>& inside = g_inside[which];
    inside.assign(static_cast<std::size_t>(g_gridCells), 0);
    const double pitch = g_pitch;
    for (const Move& m : p.moves) {
        if (m.a.z > 0.0 && m.b.z > 0.0) continue;
        const double dx = m.b.x - m.a.x, dy = m.b.y - m.a.y, L2 = dx * dx + dy * dy;
        const int i0 = std::max(0, static_cast<int>(std::ceil((std::min(m.a.x, m.b.x) - R) / pitch)));
        const int i1 =
            std::min(g_gridLastCol, static_cast<int>(std::floor((std::max(m.a.x, m.b.x) + R) / pitch)));
        const int j0 = std::max(0, static_cast<int>(std::ceil((std::min(m.a.y, m.b.y) - R) / pitch)));
        const int j1 =
            std::min(g_gridLastRow, static_cast<int>(std::floor((std::max(m.a.y, m.b.y) + R) / pitch)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double x = i * pitch, y = j * pitch;
                const double t =
                    L2 > 0 ? std::clamp(((x - m.a.x) * dx + (y - m.a.y) * dy) / L2, 0.0, 1.0) : 0.0;
                const double d = std::hypot(x - m.a.x - t * dx, y - m.a.y - t * dy);
                unsigned char& in = inside[static_cast<std::size_t>(j) * g_gridNx + i];
                if (d < 0.5 * R) {
                    in = 2;
                } else if (d < R - 1e-6 && in == 0) {
                    in = 1;
                }
            }
    }
}

enum Method { FAST = 0, STEPPED = 1, EXACT = 2 };
const char* kMethodNames[] = {"fast", "stepped", "exact"};

// Arguments: case, method, threadnc.
void BM_FinishingProgram(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const int method = static_cast<int>(state.range(1));
    const Case& c = kCases[which];
    SetUpHost();
    static Program programs[2];
    Program& p = programs[which];
    if (p.moves.empty()) p = MakeProgram(c);
    const std::string path = g_folder + "/" + std::to_string(which) + ".nc";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(p.text.data(), 1, p.text.size(), f);
        std::fclose(f);
    } else {
        std::abort();
    }
    g_ncPath = path;
    DefineBlock(c);
    SelectBall(c.diameter);
    MakeExact(which, p);
    g_cutBandCount = static_cast<int>(state.range(2));
    for (auto _ : state) {
        state.PauseTiming();
        DefineBlock(c);
        SelectBall(c.diameter);
        g_movePitch = c.pitch;
        state.ResumeTiming();
        if (method == EXACT) {
            ExactRun(p, c.diameter * 0.5);
        } else {
            RunProgram(g_runSession, g_runObserver, g_window, method == FAST ? IDM_FAST_RESULT : IDM_RUN_RESULT);
        }
    }
    // Deviations from the exact result over the cells it cut.
    std::vector<double> dev;
    const std::vector<float>& exact = g_exact[which];
    const std::vector<unsigned char>& inside = g_inside[which];
    double maxCore = 0.0;
    for (std::int32_t i = 0; i < g_gridCells; ++i) {
        if (inside[static_cast<std::size_t>(i)] == 2)
            maxCore = std::max(maxCore, static_cast<double>(g_workZ[i]) - exact[static_cast<std::size_t>(i)]);
        if (inside[static_cast<std::size_t>(i)])
            dev.push_back(static_cast<double>(g_workZ[i]) - exact[static_cast<std::size_t>(i)]);
    }
    double maxDev = 0.0, minDev = 0.0, p99 = 0.0;
    if (!dev.empty()) {
        maxDev = *std::max_element(dev.begin(), dev.end());
        minDev = *std::min_element(dev.begin(), dev.end());
        auto at = dev.begin() + static_cast<std::ptrdiff_t>(0.99 * static_cast<double>(dev.size() - 1));
        std::nth_element(dev.begin(), at, dev.end());
        p99 = *at;
    }
    state.counters["moves"] = static_cast<double>(p.moves.size());
    state.counters["feedMoves"] = static_cast<double>(p.feedMoves);
    state.counters["max-exact"] = maxDev;
    state.counters["min-exact"] = minDev;
    state.counters["p99-exact"] = p99;
    state.counters["cells"] = static_cast<double>(dev.size());
    state.counters["max-exact-core"] = maxCore;
    char label[96];
    std::snprintf(label, sizeof label, "%s threadnc %d %dx%d hash %016llx alarm %d", kMethodNames[method],
                  static_cast<int>(state.range(2)), g_gridNx, g_gridNy,
                  static_cast<unsigned long long>(HeightHash()), g_runSession.alarmCode);
    state.SetLabel(label);
}

void Arguments(benchmark::internal::Benchmark* b) {
    // The D2 program: all three; the large footprint: the fast run and the reference (its
    // stepped run at pitch 0.02 takes minutes).
    // The fast run also with threadnc 8: the sweep's lines on bands (a D2 move is too small for
    // them and stays on one thread).
    for (int m : {FAST, STEPPED, EXACT}) b->Args({0, m, 0});
    b->Args({0, FAST, 8});
    for (int m : {FAST, EXACT}) b->Args({1, m, 0});
    b->Args({1, FAST, 8});
}
BENCHMARK(BM_FinishingProgram)
    ->Apply(Arguments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
