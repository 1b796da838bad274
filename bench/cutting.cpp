// The cutting kernel on a 200 x 200 mm block: tool positions per second, cells examined per
// second and a hash of the resulting grid, beside a plain reference stamp over the same
// positions (z = min(z, tip + precomputed profile) over the footprint square), so that the
// kernel is judged as a ratio to the simplest thing that could be done.
//
// Every run is RUN_RESULT without checks; paths are stepped at move pitch = pitch.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "cutting/cut_grid.h"
#include "cutting/cut_position.h"
#include "cutting/cut_results.h"
#include "cutting/cut_workers.h"
#include "cutting/segment_sweep.h"
#include "cutting/tool_profile.h"
#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "model/run_values.h"
#include "model/work_grid.h"

namespace {

using namespace kx;

enum PathKind { PATH_RASTER = 0, PATH_DIAGONAL = 1, PATH_RAMP = 2 };
enum ToolKindArg { T_FLAT10 = 0, T_BALL10 = 1, T_BULL10 = 2, T_BALL2 = 3 };
const char* kPathNames[] = {"raster", "diagonal", "ramp"};
const char* kToolNames[] = {"flatD10", "ballD10", "bullD10R1", "ballD2"};

struct Step {
    double x, y, z;
};

double g_definedPitch = -1.0;
double g_definedSize = -1.0;

void DefineBlock(double size, double pitch) {
    if (g_definedPitch == pitch && g_definedSize == size) {
        std::fill(g_workZ, g_workZ + g_gridCells, 0.0f);
        std::fill(g_cellAttr, g_cellAttr + g_gridCells, CellAttribute{0});
        return;
    }
    ResetWorkGrid();
    g_keepUndo = 0;
    g_workBoxMin[0] = g_workBoxMin[1] = 0.0;
    g_workBoxMin[2] = -50.0;
    g_workBoxMax[0] = g_workBoxMax[1] = size;
    g_workBoxMax[2] = 0.0;
    g_pitch = pitch;
    if (SizeGridFromBox() != 1 || AllocWorkStorage(1) != 1) {
        std::fprintf(stderr, "cannot allocate the block\n");
        std::abort();
    }
    g_storageReady = 1;
    g_modelKind = MODEL_NONE;
    ResetWorkModel();
    ClearCellAttributes();
    ClearCellLineNumbers();
    g_definedPitch = pitch;
    g_definedSize = size;
}

void SelectTool(int which) {
    static bool tables = false;
    if (!tables) {
        AllocToolTables();
        tables = true;
    }
    const float D[] = {10.0f, 10.0f, 10.0f, 2.0f};
    const float r[] = {0.0f, 5.0f, 1.0f, 1.0f};
    const int kind[] = {TOOL_FLAT, TOOL_BALL, TOOL_BULL, TOOL_BALL};
    ToolRecord& t = g_toolRecords[1];
    t = ToolRecord{};
    t.used = 1;
    t.kind = kind[which];
    t.diameter = D[which];
    t.radius = r[which];
    t.cuttingLength = 30.0f;
    g_toolLengths[1].form = LENGTH_ONE;
    g_toolLengths[1].length = 60.0f;
    g_toolPenNumbers[1] = 1;
    g_currentToolNo = 1;
    SelectCurrentTool(1, 0, g_pitch);
}

// Control points of a path across the middle of the block, one per move pitch.
std::vector<Step> MakePath(int kind, double size, double pitch, int rows) {
    std::vector<Step> path;
    const double lo = size * 0.05;
    const double hi = size * 0.95;
    const long n = std::lround((hi - lo) / pitch);
    for (int row = 0; row < rows; ++row) {
        const bool forward = (row % 2) == 0;
        if (kind == PATH_DIAGONAL) {
            const double y0 = lo + row * 2.0;
            const double d = pitch * std::sqrt(0.5);
            const long m = std::lround((hi - y0) / d);
            for (long k = 0; k <= m; ++k) path.push_back({lo + k * d, y0 + k * d, -2.0});
            continue;
        }
        const double y = size * 0.5 + row * 3.0;
        for (long k = 0; k <= n; ++k) {
            const double x = forward ? lo + k * pitch : hi - k * pitch;
            const double z = (kind == PATH_RAMP) ? -0.5 - 3.5 * static_cast<double>(k) / n : -2.0;
            path.push_back({x, y, z});
        }
        if (row + 1 < rows) {
            // Step over along +Y at the move pitch.
            const long s = std::lround(3.0 / pitch);
            const double x = path.back().x;
            const double z = path.back().z;
            for (long k = 1; k < s; ++k) path.push_back({x, y + k * pitch, z});
        }
    }
    return path;
}

std::uint64_t GridHash() {
    std::uint64_t h = 1469598103934665603ull;
    const auto* z = reinterpret_cast<const unsigned char*>(g_workZ);
    const std::size_t zBytes = static_cast<std::size_t>(g_gridCells) * sizeof(float);
    for (std::size_t i = 0; i < zBytes; ++i) h = (h ^ z[i]) * 1099511628211ull;
    for (std::int32_t i = 0; i < g_gridCells; ++i) h = (h ^ g_cellAttr[i]) * 1099511628211ull;
    return h;
}

void RunPath(const std::vector<Step>& path) {
    g_cutMoveInputs.motionMode = 1;
    g_cutMoveInputs.plane = 17;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Step& a = path[i - 1];
        const Step& b = path[i];
        g_prevControlPoint[0] = a.x;
        g_prevControlPoint[1] = a.y;
        g_prevControlPoint[2] = a.z;
        g_controlPoint[0] = g_stepPoint[0] = b.x;
        g_controlPoint[1] = g_stepPoint[1] = b.y;
        g_controlPoint[2] = g_stepPoint[2] = b.z;
        CutAtToolPosition(g_workGrid, CutStep{RUN_RESULT, 0, b.x - a.x, b.y - a.y, b.z - a.z});
    }
}

// Half side, in cells, of the square that the reference stamps around a position.
int StampHalfSide() {
    return static_cast<int>(std::ceil(g_toolEnvelope.cuttingRadius / g_pitch));
}

// Cells of the squares of every position of the path, clipped to the grid: both sides count
// these, so that their cells per second compare the same footprints.
long FootprintCells(const std::vector<Step>& path) {
    const int k = StampHalfSide();
    long cells = 0;
    for (std::size_t p = 1; p < path.size(); ++p) {
        const int ci = static_cast<int>(std::lround(path[p].x / g_pitch));
        const int cj = static_cast<int>(std::lround(path[p].y / g_pitch));
        const int i0 = std::max(ci - k, 0), i1 = std::min(ci + k, g_gridLastCol);
        const int j0 = std::max(cj - k, 0), j1 = std::min(cj + k, g_gridLastRow);
        cells += static_cast<long>(std::max(0, i1 - i0 + 1)) * std::max(0, j1 - j0 + 1);
    }
    return cells;
}

// The reference: the same positions stamped with a precomputed table of the underside over the
// footprint square (relative to the tip, +inf outside the cutting radius), at the nearest cell.
void StampPath(const std::vector<Step>& path, const std::vector<float>& table) {
    const int k = StampHalfSide();
    const int side = 2 * k + 1;
    const int nx = g_gridNx;
    for (std::size_t p = 1; p < path.size(); ++p) {
        const int ci = static_cast<int>(std::lround(path[p].x / g_pitch));
        const int cj = static_cast<int>(std::lround(path[p].y / g_pitch));
        const float tz = static_cast<float>(path[p].z);
        const int i0 = std::max(ci - k, 0), i1 = std::min(ci + k, g_gridLastCol);
        const int j0 = std::max(cj - k, 0), j1 = std::min(cj + k, g_gridLastRow);
        for (int j = j0; j <= j1; ++j) {
            float* row = g_workZ + static_cast<std::ptrdiff_t>(j) * nx;
            const float* t = table.data() + static_cast<std::ptrdiff_t>(j - cj + k) * side + (k - ci);
            for (int i = i0; i <= i1; ++i) row[i] = std::min(row[i], tz + t[i]);
        }
    }
}

// A second reference, the work an exact kernel cannot leave out where every examined cell needs its
// underside: at every cell within the cutting radius (for a step along X at constant Z only the
// front half and the swept band, as the kernel examines), the squared distance from the true tip
// and the underside in double precision by the profile's formulas, converted once and kept where
// it lies below the cell; no attribute byte, line word, direction or result. Four cells at a time
// with AVX2, the kernel's own means. Where nearly every cell is cut (ramps, the ball's front half)
// its ratio to the stamp bounds what an exact kernel reaches on this machine; where many cells
// certainly stay, a kernel that passes over them (as ours does for the flat end and the torus)
// can be faster than this loop.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void ExactRow(float* zr, int lo, int hi, double tx, double pitch, double dy2,
                                      double tz, double ccz, const ToolProfile& p, double breakSq) {
    const __m256d vtx = _mm256_set1_pd(tx);
    const __m256d vp = _mm256_set1_pd(pitch);
    const __m256d vdy2 = _mm256_set1_pd(dy2);
    const __m256d vtz = _mm256_set1_pd(tz);
    const __m256d vccz = _mm256_set1_pd(ccz);
    const __m256d bottomSq = _mm256_set1_pd(p.bottomRadiusSq);
    const __m256d rcSq = _mm256_set1_pd(p.cornerRadiusSq);
    const __m256d ccr = _mm256_set1_pd(p.cornerCentreRadius);
    const __m256d vbreak = _mm256_set1_pd(breakSq);
    const __m256d zero = _mm256_setzero_pd();
    const bool flat = p.bottomRadiusSq >= breakSq;
    const bool torus = p.cornerCentreRadius > 0.0;
    __m256d col = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(lo)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    const __m256d four = _mm256_set1_pd(4.0);
    for (int c = lo; c <= hi; c += 4) {
        const __m256d dx = _mm256_sub_pd(vtx, _mm256_mul_pd(col, vp));
        col = _mm256_add_pd(col, four);
        const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), vdy2);
        const __m256d inside = _mm256_cmp_pd(r2, vbreak, _CMP_LE_OQ);
        __m256d U = vtz;
        // The roots only where a lane lies beyond the flat bottom.
        if (!flat && _mm256_movemask_pd(_mm256_cmp_pd(r2, bottomSq, _CMP_LE_OQ)) != 0xF) {
            __m256d t2 = r2;
            if (torus) {
                const __m256d t = _mm256_sub_pd(_mm256_sqrt_pd(r2), ccr);
                t2 = _mm256_mul_pd(t, t);
            }
            const __m256d corner =
                _mm256_sub_pd(vccz, _mm256_sqrt_pd(_mm256_max_pd(zero, _mm256_sub_pd(rcSq, t2))));
            U = _mm256_blendv_pd(corner, vtz, _mm256_cmp_pd(r2, bottomSq, _CMP_LE_OQ));
        }
        const __m128 z = _mm_loadu_ps(zr + c);
        const __m128 u = _mm256_cvtpd_ps(U);
        const __m128 cut = _mm_and_ps(_mm_cmplt_ps(u, z), _mm256_cvtpd_ps(inside));
        _mm_storeu_ps(zr + c, _mm_blendv_ps(z, u, cut));
    }
}

void ExactPath(const std::vector<Step>& path) {
    const ToolProfile& p = g_toolProfile;
    const double breakSq = std::max({p.bottomRadiusSq, p.cornerOuterRadiusSq, p.cuttingRadiusSq});
    const double reachAll = std::sqrt(breakSq);
    const double pitch = g_pitch;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Step& a = path[i - 1];
        const Step& b = path[i];
        const bool alongX = a.y == b.y && a.z == b.z && a.x != b.x;
        const int r0 = std::max(0, static_cast<int>(std::ceil((b.y - reachAll) / pitch)));
        const int r1 = std::min(g_gridLastRow, static_cast<int>(std::floor((b.y + reachAll) / pitch)));
        const double ccz = b.z + p.cornerCentreHeight;
        for (int j = r0; j <= r1; ++j) {
            const double dy = b.y - j * pitch;
            const double dy2 = dy * dy;
            if (dy2 > breakSq) continue;
            const double reach = std::sqrt(breakSq - dy2);
            int lo = std::max(0, static_cast<int>(std::ceil((b.x - reach) / pitch)) - 1);
            int hi = std::min(g_gridLastCol, static_cast<int>(std::floor((b.x + reach) / pitch)) + 1);
            if (alongX && b.x > a.x) lo = std::max(lo, static_cast<int>(std::floor(a.x / pitch)));
            if (alongX && b.x < a.x) hi = std::min(hi, static_cast<int>(std::ceil(a.x / pitch)));
            if (hi < lo) continue;
            // Whole groups of four within the row.
            hi = std::min(g_gridLastCol, lo + ((hi - lo) / 4) * 4 + 3);
            lo = std::min(lo, hi - 3);
            ExactRow(g_workZ + static_cast<std::ptrdiff_t>(j) * g_gridNx, lo, hi, b.x, pitch, dy2, b.z, ccz,
                     p, breakSq);
        }
    }
}
bool ExactSupported() {
    return __builtin_cpu_supports("avx2");
}
#else
void ExactPath(const std::vector<Step>&) {}
bool ExactSupported() {
    return false;
}
#endif

// The stamp's table of the underside over its square, made once per benchmark, outside the
// timed loop.
std::vector<float> StampTable() {
    // The profile of the tool just selected (the engine rebuilds it only when it cuts, so it may
    // still be the one of a tool measured before).
    BuildCurrentToolProfile();
    const int k = StampHalfSide();
    const int side = 2 * k + 1;
    std::vector<float> table(static_cast<std::size_t>(side * side));
    const double cc = g_toolEnvelope.cornerCentreHeight;
    for (int j = -k; j <= k; ++j) {
        for (int i = -k; i <= k; ++i) {
            const double r2 = (i * g_pitch) * (i * g_pitch) + (j * g_pitch) * (j * g_pitch);
            table[static_cast<std::size_t>((j + k) * side + i + k)] =
                (r2 <= g_toolEnvelope.cuttingRadiusSq) ? ToolUndersideAtRadiusSq(0.0, cc, r2)
                                                       : std::numeric_limits<float>::infinity();
        }
    }
    return table;
}

struct Rates {
    int tool = 0;
    int path = 0;
    double pitch = 0.0;
    double kernel = 0.0;  // best cells per second
    double stamp = 0.0;
    double kernelPositions = 0.0;  // best positions per second
    double stampPositions = 0.0;
};

void SetUpEngine(int bands) {
    g_arborCheckMode = 0;
    g_interferenceMode = 0;
    g_heightCheckMode = 0;
    g_chipCheckMode = 0;
    g_toolClearanceMode = 0;
    g_noDisplay = 0;
    g_cutBandCount = bands;
    StopCutWorkers();
    StartCutWorkers();
}

std::string Key(int tool, int path, double pitch, int bands) {
    char b[96];
    std::snprintf(b, sizeof b, "%s/%s/p%.2f/threadnc%d", kToolNames[tool], kPathNames[path], pitch, bands);
    return b;
}

// Arguments: tool, path, pitch in 1/100 mm, threadnc, block size in mm, reference (0 kernel, 1 stamp).
void BM_Cut(benchmark::State& state) {
    const int tool = static_cast<int>(state.range(0));
    const int pathKind = static_cast<int>(state.range(1));
    const double pitch = static_cast<double>(state.range(2)) / 100.0;
    const int bands = static_cast<int>(state.range(3));
    const double size = static_cast<double>(state.range(4));
    const bool stamp = state.range(5) != 0;
    DefineBlock(size, pitch);
    SelectTool(tool);
    SetUpEngine(bands);
    const int rows = (pitch < 0.04) ? 1 : 2;
    const std::vector<Step> path = MakePath(pathKind, size, pitch, rows);
    const std::vector<float> table = stamp ? StampTable() : std::vector<float>{};
    const long pathCells = FootprintCells(path);
    long positions = 0;
    long cells = 0;
    std::int64_t examined = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DefineBlock(size, pitch);
        ResetCutResults();
        state.ResumeTiming();
        if (stamp) {
            StampPath(path, table);
            examined += pathCells;
        } else {
            RunPath(path);
            examined += g_cellsExamined;
        }
        positions += static_cast<long>(path.size()) - 1;
        cells += pathCells;
    }
    StopCutWorkers();
    state.counters["positions/s"] =
        benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
    // The same footprint squares on both sides; the kernel examines fewer of their cells (a disc,
    // a half disc for axis-parallel steps), which its own count shows.
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.counters["examined/s"] =
        benchmark::Counter(static_cast<double>(examined), benchmark::Counter::kIsRate);
    char label[64];
    std::snprintf(label, sizeof label, "%s hash %016llx", stamp ? "stamp" : "kernel",
                  static_cast<unsigned long long>(GridHash()));
    state.SetLabel(label);
}

// The machine is shared: every benchmark runs several times, the console shows the median and
// the ratios take each side's best run (the one least disturbed by other work).
constexpr int kRepetitions = 5;

// Cells per second of each run (the same footprint cells on both sides), the best of the
// repetitions kept for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration && r.aggregate_name == "median") shown.push_back(r);
        }
        ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const auto it = r.counters.find("cells/s");
            if (it == r.counters.end()) continue;
            const std::string name = r.benchmark_name();
            const bool stamp = r.report_label.rfind("stamp", 0) == 0;
            // Name: BM_Cut/tool/path/pitch/bands/size/stamp...
            std::vector<long> a;
            std::size_t pos = name.find('/');
            while (pos != std::string::npos) {
                a.push_back(std::strtol(name.c_str() + pos + 1, nullptr, 10));
                pos = name.find('/', pos + 1);
            }
            if (a.size() < 6) continue;
            const std::string key =
                Key(static_cast<int>(a[0]), static_cast<int>(a[1]), a[2] / 100.0, static_cast<int>(a[3]));
            Rates& k = rates[key];
            k.tool = static_cast<int>(a[0]);
            k.path = static_cast<int>(a[1]);
            k.pitch = a[2] / 100.0;
            double& best = stamp ? k.stamp : k.kernel;
            best = std::max(best, static_cast<double>(it->second.value));
            const auto rate = r.counters.find("positions/s");
            if (rate != r.counters.end()) {
                double& bestPos = stamp ? k.stampPositions : k.kernelPositions;
                bestPos = std::max(bestPos, static_cast<double>(rate->second.value));
            }
        }
    }
    std::map<std::string, Rates> rates;
};

// Kernel, stamp and the exact loop timed in turns, each side's best of the rounds: the machine is
// shared and its load drifts from one benchmark to the next, so only runs taken side by side make
// a fair ratio.
struct Interleaved {
    double kernelSeconds = 0.0;
    double stampSeconds = 0.0;
    double exactSeconds = 0.0;  // 0 where the processor lacks AVX2
};

Interleaved InterleavedRatio(int tool, int pathKind, double pitch, double size, int rounds) {
    DefineBlock(size, pitch);
    SelectTool(tool);
    SetUpEngine(0);
    const std::vector<Step> path = MakePath(pathKind, size, pitch, (pitch < 0.04) ? 1 : 2);
    const std::vector<float> table = StampTable();
    const int sides = ExactSupported() ? 3 : 2;
    double best[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity()};
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < sides; ++side) {
            DefineBlock(size, pitch);
            ResetCutResults();
            const auto t0 = std::chrono::steady_clock::now();
            if (side == 0) {
                RunPath(path);
            } else if (side == 1) {
                StampPath(path, table);
            } else {
                ExactPath(path);
            }
            best[side] = std::min(
                best[side], std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    StopCutWorkers();
    Interleaved r;
    r.kernelSeconds = best[0];
    r.stampSeconds = best[1];
    r.exactSeconds = (sides == 3) ? best[2] : 0.0;
    return r;
}

// ---- whole-move sweeps against the stepped exact loop --------------------------------------------

// The sweeps' own cases: a move (or a few) swept in one call each, beside the exact loop over
// the positions that stepping the same moves at the pitch gives. The sweep is exact where the
// steps leave their scallop, so the hashes differ; the ratio says what the one call costs
// against the cheapest exact work per position.
enum SweepCaseKind { SWEEP_RAMP_X = 0, SWEEP_RAMP_DIAGONAL = 1, SWEEP_HELIX = 2 };
const char* kSweepCaseNames[] = {"ramp", "diagonal ramp", "helix"};
enum SweepToolArg { ST_FLAT10 = 0, ST_BULL10 = 1, ST_TAPER10 = 2, ST_BALL10 = 3, ST_FLAT2_5 = 4 };
const char* kSweepToolNames[] = {"flatD10", "bullD10R1", "coneD10", "ballD10", "flatD2.5"};

void SelectSweepTool(int which) {
    static bool tables = false;
    if (!tables) {
        AllocToolTables();
        tables = true;
    }
    ToolRecord& t = g_toolRecords[1];
    t = ToolRecord{};
    t.used = 1;
    t.cuttingLength = 30.0f;
    t.diameter = (which == ST_FLAT2_5) ? 2.5f : 10.0f;
    switch (which) {
        case ST_BULL10:
            t.kind = TOOL_BULL;
            t.radius = 1.0f;
            break;
        case ST_TAPER10:
            // A cone of 30 degrees off the flat from a flat tip of D2.
            t.kind = TOOL_GENERAL;
            t.baseAngle = 30.0f;
            t.tipDiameter = 2.0f;
            break;
        case ST_BALL10:
            t.kind = TOOL_BALL;
            t.radius = 5.0f;
            break;
        default:
            t.kind = TOOL_FLAT;
            break;
    }
    g_toolLengths[1].form = LENGTH_ONE;
    g_toolLengths[1].length = 60.0f;
    g_toolPenNumbers[1] = 1;
    g_currentToolNo = 1;
    SelectCurrentTool(1, 0, g_pitch);
    BuildCurrentToolProfile();
}

// The moves of a case: straight moves (or one helix) across the middle of the block.
std::vector<SweepMove> SweepCaseMoves(int kind, double size) {
    std::vector<SweepMove> moves;
    const double lo = size * 0.05, hi = size * 0.95;
    if (kind == SWEEP_HELIX) {
        SweepMove m;
        m.mode = 3;
        const double c[3] = {size * 0.5, size * 0.5, 0.0};
        const double r = size * 0.3;
        const double a0 = 0.3;
        for (int a = 0; a < 3; ++a) m.centreM[a] = c[a];
        m.startM[0] = c[0] + r * std::cos(a0);
        m.startM[1] = c[1] + r * std::sin(a0);
        m.startM[2] = -0.5;
        m.endM[0] = m.startM[0];
        m.endM[1] = m.startM[1];
        m.endM[2] = -4.0;
        m.u0[0] = m.u1[0] = std::cos(a0);
        m.u0[1] = m.u1[1] = std::sin(a0);
        m.r0 = m.r1 = r;
        m.angle = 2.0 * std::acos(-1.0);
        m.feed = 1000.0;
        moves.push_back(m);
        return moves;
    }
    for (int row = 0; row < 2; ++row) {
        SweepMove m;
        m.mode = 1;
        m.feed = 1000.0;
        if (kind == SWEEP_RAMP_X) {
            const double y = size * 0.5 + row * 3.0;
            const bool forward = row == 0;
            m.startM[0] = forward ? lo : hi;
            m.endM[0] = forward ? hi : lo;
            m.startM[1] = m.endM[1] = y;
        } else {
            m.startM[0] = lo;
            m.startM[1] = lo + row * 2.0;
            m.endM[0] = hi - row * 2.0;
            m.endM[1] = hi;
        }
        m.startM[2] = -0.5;
        m.endM[2] = -4.0;
        moves.push_back(m);
    }
    return moves;
}

// The positions of stepping the moves at the pitch (the first of each move included).
std::vector<Step> SteppedPositions(const std::vector<SweepMove>& moves, double pitch) {
    std::vector<Step> path;
    for (const SweepMove& m : moves) {
        if (m.mode == 3) {
            const double L = m.angle * m.r0;
            const long n = std::max(1L, std::lround(std::ceil(L / pitch)));
            const double a0 = std::atan2(m.u0[1], m.u0[0]);
            for (long k = 0; k <= n; ++k) {
                const double t = static_cast<double>(k) / n;
                path.push_back({m.centreM[0] + m.r0 * std::cos(a0 + t * m.angle),
                                m.centreM[1] + m.r0 * std::sin(a0 + t * m.angle),
                                m.startM[2] + t * (m.endM[2] - m.startM[2])});
            }
            continue;
        }
        const double L = std::hypot(m.endM[0] - m.startM[0], m.endM[1] - m.startM[1]);
        const long n = std::max(1L, std::lround(std::ceil(L / pitch)));
        for (long k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            path.push_back({m.startM[0] + t * (m.endM[0] - m.startM[0]), m.startM[1] + t * (m.endM[1] - m.startM[1]),
                            m.startM[2] + t * (m.endM[2] - m.startM[2])});
        }
    }
    return path;
}

void SweepMoves(const std::vector<SweepMove>& moves) {
    for (const SweepMove& m : moves) {
        g_sweepMove = m;
        SweepSegment(g_workGrid, RUN_RESULT);
    }
}

struct SweepCase {
    int tool, kind;
};
const SweepCase kSweepCases[] = {
    {ST_FLAT10, SWEEP_RAMP_X},   {ST_FLAT10, SWEEP_RAMP_DIAGONAL}, {ST_BULL10, SWEEP_RAMP_X},
    {ST_BULL10, SWEEP_RAMP_DIAGONAL}, {ST_TAPER10, SWEEP_RAMP_X},  {ST_TAPER10, SWEEP_RAMP_DIAGONAL},
    {ST_FLAT2_5, SWEEP_RAMP_DIAGONAL}, {ST_FLAT10, SWEEP_HELIX},   {ST_BALL10, SWEEP_HELIX},
    {ST_TAPER10, SWEEP_HELIX},       {ST_BULL10, SWEEP_HELIX},
};

// Arguments: sweep case index, pitch in 1/100 mm, exact (0 the sweep, 1 the exact loop over the
// stepped positions).
void BM_Sweep(benchmark::State& state) {
    const SweepCase& c = kSweepCases[state.range(0)];
    const double pitch = static_cast<double>(state.range(1)) / 100.0;
    const bool exact = state.range(2) != 0;
    const double size = 200.0;
    DefineBlock(size, pitch);
    SelectSweepTool(c.tool);
    SetUpEngine(0);
    g_noDisplay = 1;
    for (int a = 0; a < 3; ++a) g_planeAxes[a] = a;
    const std::vector<SweepMove> moves = SweepCaseMoves(c.kind, size);
    const std::vector<Step> path = SteppedPositions(moves, pitch);
    for (auto _ : state) {
        state.PauseTiming();
        DefineBlock(size, pitch);
        state.ResumeTiming();
        if (exact)
            ExactPath(path);
        else
            SweepMoves(moves);
    }
    char label[96];
    std::snprintf(label, sizeof label, "%s %s %s hash %016llx", kSweepToolNames[c.tool], kSweepCaseNames[c.kind],
                  exact ? "exact" : "sweep", static_cast<unsigned long long>(GridHash()));
    state.SetLabel(label);
}

// The sweep and the exact loop of one case timed in turns, each side's best of the rounds.
void SweepRatios(int rounds) {
    std::printf("\nsweep / exact loop over the stepped positions (best of %d rounds in turns, one thread):\n",
                rounds);
    std::printf("  %-32s %6s %6s %10s %10s\n", "case", "pitch", "ex/sw", "sweep ms", "exact ms");
    for (std::size_t i = 0; i < std::size(kSweepCases); ++i) {
        const SweepCase& c = kSweepCases[i];
        for (double pitch : {0.1, 0.05}) {
            const double size = 200.0;
            DefineBlock(size, pitch);
            SelectSweepTool(c.tool);
            SetUpEngine(0);
            g_noDisplay = 1;
            const std::vector<SweepMove> moves = SweepCaseMoves(c.kind, size);
            const std::vector<Step> path = SteppedPositions(moves, pitch);
            double best[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
            const int sides = ExactSupported() ? 2 : 1;
            for (int round = 0; round < rounds; ++round) {
                for (int side = 0; side < sides; ++side) {
                    DefineBlock(size, pitch);
                    const auto t0 = std::chrono::steady_clock::now();
                    if (side == 0)
                        SweepMoves(moves);
                    else
                        ExactPath(path);
                    best[side] = std::min(
                        best[side], std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
                }
            }
            char name[64];
            std::snprintf(name, sizeof name, "%s/%s", kSweepToolNames[c.tool], kSweepCaseNames[c.kind]);
            std::printf("  %-32s %6.2f %6.2f %10.2f %10.2f\n", name, pitch, sides == 2 ? best[1] / best[0] : 0.0,
                        best[0] * 1e3, sides == 2 ? best[1] * 1e3 : 0.0);
        }
    }
}

void Register() {
    // The whole set at pitch 0.1 and 0.05, kernel and stamp, one thread.
    for (int pitch : {10, 5}) {
        for (int tool : {T_FLAT10, T_BALL10, T_BULL10, T_BALL2}) {
            for (int path : {PATH_RASTER, PATH_DIAGONAL, PATH_RAMP}) {
                for (int stamp : {0, 1}) {
                    benchmark::RegisterBenchmark("BM_Cut", BM_Cut)
                        ->Args({tool, path, pitch, 0, 200, stamp})
                        ->Unit(benchmark::kMillisecond)
                        ->MinTime(0.1)
                        ->Repetitions(kRepetitions);
                }
            }
        }
    }
    // The sweeps, each beside the exact loop over its stepped positions.
    for (long i = 0; i < static_cast<long>(std::size(kSweepCases)); ++i) {
        for (int exact : {0, 1}) {
            benchmark::RegisterBenchmark("BM_Sweep", BM_Sweep)
                ->Args({i, 10, exact})
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.1)
                ->Repetitions(kRepetitions);
        }
    }
    // Threads: the big footprint (ball D10 at pitch 0.02: 501 x 501 cells) and the small ones.
    for (int bands : {0, 8}) {
        benchmark::RegisterBenchmark("BM_Cut", BM_Cut)
            ->Args({T_BALL10, PATH_RASTER, 2, bands, 40, 0})
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.1)
            ->Repetitions(kRepetitions);
        for (int tool : {T_BALL2, T_FLAT10}) {
            benchmark::RegisterBenchmark("BM_Cut", BM_Cut)
                ->Args({tool, PATH_RASTER, 10, bands, 200, 0})
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.1)
                ->Repetitions(kRepetitions);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nkernel / reference stamp (cells per second over the same footprints and positions, best of %d, "
        "one "
        "thread):\n",
        kRepetitions);
    for (const auto& [key, r] : reporter.rates) {
        if (r.kernel > 0 && r.stamp > 0) {
            std::printf(
                "  %-40s %6.3f   kernel %8.1f Mcells/s %9.1f kpos/s   stamp %8.1f Mcells/s %9.1f kpos/s\n",
                key.c_str(), r.kernel / r.stamp, r.kernel * 1e-6, r.kernelPositions * 1e-3, r.stamp * 1e-6,
                r.stampPositions * 1e-3);
        }
    }
    // The same ratios from runs taken in turns (the figures to judge the kernel by), with the
    // exact loop's own ratio to the stamp, which bounds an exact kernel where nearly every
    // examined cell is cut.
    const int rounds = 15;
    std::printf(
        "\nkernel / reference stamp, timed in turns with the exact loop (best of %d rounds, one thread):\n",
        rounds);
    std::printf("  %-40s %6s %6s %6s %10s %10s %10s\n", "case", "kernel", "exact", "k/ex", "kernel ms",
                "stamp ms", "exact ms");
    for (const auto& [key, r] : reporter.rates) {
        if (!(r.kernel > 0 && r.stamp > 0)) continue;
        const Interleaved v = InterleavedRatio(r.tool, r.path, r.pitch, 200.0, rounds);
        const double exact = (v.exactSeconds > 0.0) ? v.stampSeconds / v.exactSeconds : 0.0;
        const double kernelToExact = (v.exactSeconds > 0.0) ? v.exactSeconds / v.kernelSeconds : 0.0;
        std::printf("  %-40s %6.3f %6.3f %6.3f %10.2f %10.2f %10.2f\n", key.c_str(),
                    v.stampSeconds / v.kernelSeconds, exact, kernelToExact, v.kernelSeconds * 1e3,
                    v.stampSeconds * 1e3, v.exactSeconds * 1e3);
    }
    SweepRatios(rounds);
    std::printf("\nthreadnc 8 / threadnc 0 (best of %d):\n", kRepetitions);
    for (const auto& [key, r] : reporter.rates) {
        const std::size_t at = key.find("threadnc8");
        if (at == std::string::npos) continue;
        const std::string base = key.substr(0, at) + "threadnc0";
        const auto it = reporter.rates.find(base);
        if (it != reporter.rates.end() && it->second.kernel > 0) {
            std::printf("  %-40s %6.3f\n", key.substr(0, at).c_str(), r.kernel / it->second.kernel);
        }
    }
    benchmark::Shutdown();
    return 0;
}
