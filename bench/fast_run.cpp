// The fast run on 3D finishing programs, run through the interpreter and the fast block loop
// (mode 3, no display), beside the stepped result run of the same program at move pitch =
// pitch and beside an exact reference. Each prints the hash of its grid.
//
// The dome programs: a raster of short feed moves over a dome (rows along X and at 45 degrees,
// the tool following the dome's varying Z); their reference lowers every cell of a move's box
// to the exact lowest point of the ball swept along it, and the counters give max and p99 of
// (result - exact) over the cut cells.
//
// The CAM-style programs, made here from a formula surface as CAM output looks: a finishing
// raster of a D2 ball at 0.1 (the ball touching the surface, about 31,000 moves, with retracts
// and plunges between the passes) and a relief of a flat D2.5 at 0.1 whose tip follows a
// surface (about 59,000 moves, nearly all ramps). Their reference is written here on its own,
// one thread, per cell in closed form per move: for the ball the lowest point of the capsule of
// its centre's segment over the cell's centre line, for the flat tool the lowest tip height at
// which the disc covers the cell (a quadratic in the move's parameter). The counters give p99
// and max of (result - exact) over the cut cells whose height does not hang on the tool's rim,
// and the cells below the exact surface by more than 1e-4 (a gouge; must be 0). At the end the
// bench prints, per program, the median times of the fast run on one thread and on 8 and of the
// stepped run over the reference's, all of one run of the bench.
//
// The runs go in turns (random interleaving of the repetitions), so that the load of the
// shared machine weighs on all of them alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <tuple>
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
#include "cutting/segment_sweep.h"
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

// How a case's program is made: the dome raster of the first cases, a CAM-style finishing
// raster of a ball over a formula surface (the ball touching the surface), a relief cut with a
// flat end mill whose tip follows a surface (every move ramps).
enum Style { DOME = 0, CAM_BALL = 1, FLAT_RELIEF = 2 };

struct Case {
    const char* name;
    double sizeX, sizeY, pitch;
    float diameter;
    double stepover, moveLength;  // raster
    Style style;
};
// The D2 program: 1673 x 2080 cells at 0.1, about 35,000 feed moves. The large footprint: D10 at
// 0.02 on a smaller block. The CAM finishing program: D2 ball at 0.1, about 31,000 moves. The
// relief: flat D2.5 at 0.1, about 55,000 moves, nearly all of them ramps.
const Case kCases[] = {
    {"ballD2/p0.10", 167.2, 207.9, 0.1, 2.0f, 1.0, 1.6, DOME},
    {"ballD10/p0.02", 40.0, 40.0, 0.02, 10.0f, 2.5, 2.0, DOME},
    {"camBallD2/p0.10", 60.0, 56.0, 0.1, 2.0f, 0.25, 0.4, CAM_BALL},
    {"reliefFlatD2.5/p0.10", 90.0, 70.0, 0.1, 2.5f, 0.5, 0.2, FLAT_RELIEF},
};
constexpr int kCaseCount = static_cast<int>(sizeof kCases / sizeof kCases[0]);

// The finishing program's surface: waves over a saddle, 0 to about -6 mm.
double CamSurface(double x, double y) {
    return -3.0 - 1.2 * std::sin(0.21 * x + 0.4) * std::cos(0.17 * y) - 0.0008 * (x - 30.0) * (y - 25.0) -
           0.6 * std::sin(0.05 * x * y / 10.0);
}
// Its gradient, for the ball's contact normal.
void CamGradient(double x, double y, double& gx, double& gy) {
    const double h = 1e-5;
    gx = (CamSurface(x + h, y) - CamSurface(x - h, y)) / (2 * h);
    gy = (CamSurface(x, y + h) - CamSurface(x, y - h)) / (2 * h);
}
// The relief: rings and a ridge over a slope, 0 to about -5 mm.
double Relief(double x, double y) {
    const double cx = x - 45.0, cy = y - 35.0;
    const double r = std::sqrt(cx * cx + cy * cy);
    return -2.5 - 1.2 * std::cos(0.45 * r) * std::exp(-r / 40.0) - 0.8 * std::sin(0.12 * x) * std::sin(0.1 * y) -
           0.01 * y;
}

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

Program MakeRaster(const Case& c);

Program MakeProgram(const Case& c) {
    if (c.style != DOME) return MakeRaster(c);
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

// Raster passes along X, back and forth, one feed move per moveLength, with a retract, a rapid
// above the work and a plunge between passes, as CAM output has them. The ball is placed as a
// finishing program places it: its centre on the surface's normal at R from the surface point
// (x, y), the tip R below the centre; the flat end mill's tip follows the relief.
Program MakeRaster(const Case& c) {
    Program p;
    char line[160];
    Point at{0.0, 0.0, 10.0};
    const double R = c.diameter * 0.5;
    auto emit = [&](bool rapid, Point to) {
        to = {std::round(to.x * 1e4) / 1e4, std::round(to.y * 1e4) / 1e4, std::round(to.z * 1e4) / 1e4};
        std::snprintf(line, sizeof line, "%s X%.4f Y%.4f Z%.4f\n", rapid ? "G00" : "G01", to.x, to.y, to.z);
        p.text += line;
        p.moves.push_back({at, to});
        if (!rapid) ++p.feedMoves;
        at = to;
    };
    auto tool = [&](double x, double y) {
        if (c.style == FLAT_RELIEF) return Point{x, y, Relief(x, y)};
        double gx = 0.0, gy = 0.0;
        CamGradient(x, y, gx, gy);
        const double n = std::sqrt(gx * gx + gy * gy + 1.0);
        // Centre = surface point + R * unit normal (-gx, -gy, 1) / n; tip = centre - R in Z.
        return Point{x - R * gx / n, y - R * gy / n, CamSurface(x, y) + R / n - R};
    };
    p.text = "T1 M06\nG90 G17\nG00 X0. Y0. Z10.\nG01 F1500.\n";
    const double m = 1.5;
    const int n = static_cast<int>((c.sizeX - 2 * m) / c.moveLength);
    int r = 0;
    for (double y = m; y <= c.sizeY - m; y += c.stepover, ++r) {
        const bool forward = r % 2 == 0;
        auto xAt = [&](int k) { return forward ? m + k * c.moveLength : m + (n - k) * c.moveLength; };
        const Point first = tool(xAt(0), y);
        emit(true, {at.x, at.y, 3.0});
        emit(true, {first.x, first.y, 3.0});
        emit(false, first);
        for (int k = 1; k <= n; ++k) emit(false, tool(xAt(k), y));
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

void SelectTool(float D, bool flat) {
    ToolRecord& t = g_toolRecords[1];
    t = ToolRecord{};
    t.used = 1;
    t.kind = flat ? TOOL_FLAT : TOOL_BALL;
    t.diameter = D;
    t.radius = flat ? 0.0f : D / 2;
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

// The lowest height of a flat end mill of radius R over (x, y) while its tip runs from a to b in
// a straight line: the disc at parameter t covers the point while |p - c(t)|^2 <= R^2, a
// quadratic in t, and the lowest height is the tip's at the end of that interval that lies
// toward the lower end of the move. Infinite where the disc never covers the point.
inline double DiscBottom(double x, double y, const Point& a, const Point& b, double R) {
    constexpr double kNone = 1e300;
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double px = x - a.x, py = y - a.y;
    const double A = dx * dx + dy * dy;
    const double B = -2.0 * (px * dx + py * dy);
    const double C = px * px + py * py - R * R;
    double t0 = 0.0, t1 = 1.0;
    if (A < 1e-18) {
        if (C > 0.0) return kNone;
    } else {
        const double disc = B * B - 4.0 * A * C;
        if (disc < 0.0) return kNone;
        const double root = std::sqrt(disc);
        t0 = std::max(0.0, (-B - root) / (2.0 * A));
        t1 = std::min(1.0, (-B + root) / (2.0 * A));
        if (t0 > t1) return kNone;
    }
    return dz < 0.0 ? a.z + t1 * dz : a.z + t0 * dz;
}

// The exact result of a program, one thread, cell by cell and move by move: the ball's capsule
// or the flat disc, each cell of a move's box lowered to the lowest point over it. Moves whose
// lowest tip stands above the block's top (0) reach nothing.
void ReferenceRun(const Program& p, double R, bool flat) {
    const double pitch = g_pitch;
    for (const Move& m : p.moves) {
        if (std::min(m.a.z, m.b.z) >= 0.0) continue;
        const int i0 = std::max(0, static_cast<int>(std::ceil((std::min(m.a.x, m.b.x) - R) / pitch)));
        const int i1 = std::min(g_gridLastCol, static_cast<int>(std::floor((std::max(m.a.x, m.b.x) + R) / pitch)));
        const int j0 = std::max(0, static_cast<int>(std::ceil((std::min(m.a.y, m.b.y) - R) / pitch)));
        const int j1 = std::min(g_gridLastRow, static_cast<int>(std::floor((std::max(m.a.y, m.b.y) + R) / pitch)));
        const Point c0{m.a.x, m.a.y, m.a.z + R}, c1{m.b.x, m.b.y, m.b.z + R};
        for (int j = j0; j <= j1; ++j) {
            float* row = g_workZ + static_cast<std::ptrdiff_t>(j) * g_gridNx;
            for (int i = i0; i <= i1; ++i) {
                const double x = i * pitch, y = j * pitch;
                const double h = flat ? DiscBottom(x, y, m.a, m.b, R) : CapsuleBottom(x, y, c0, c1, R);
                if (h < row[i]) row[i] = static_cast<float>(h);
            }
        }
    }
}

// The largest, smallest and 99th-percentile deviation of the cells from the exact surface;
// reorders dev.
struct Deviations {
    double max = 0.0;
    double min = 0.0;
    double p99 = 0.0;
};
Deviations DeviationsOf(std::vector<double>& dev) {
    Deviations d;
    if (dev.empty()) return d;
    d.max = *std::max_element(dev.begin(), dev.end());
    d.min = *std::min_element(dev.begin(), dev.end());
    auto at = dev.begin() + static_cast<std::ptrdiff_t>(0.99 * static_cast<double>(dev.size() - 1));
    std::nth_element(dev.begin(), at, dev.end());
    d.p99 = *at;
    return d;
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
std::vector<float> g_exact[kCaseCount];
std::vector<unsigned char> g_inside[kCaseCount];
// The new programs: the lowest exact height a cell may have when the radius is taken 1e-6 larger
// (a cell on the tool's rim is cut or not by rounding), below which a result gouges.
std::vector<float> g_exactFloor[kCaseCount];

// The reference of the CAM-style programs at R, at R - 1e-6 and at R + 1e-6: the deviations are
// taken over the cells the reference cut whose height does not hang on the rim (the three agree
// within 1e-5); a cell below the floor by more than 1e-4 is a gouge wherever it lies.
void MakeReference(int which, const Program& p) {
    const Case& c = kCases[which];
    const bool flat = c.style == FLAT_RELIEF;
    const double R = c.diameter * 0.5;
    std::vector<float> at[3];
    const double radii[3] = {R, R - 1e-6, R + 1e-6};
    for (int k = 0; k < 3; ++k) {
        DefineBlock(c);
        ReferenceRun(p, radii[k], flat);
        at[k].assign(g_workZ, g_workZ + g_gridCells);
    }
    g_exact[which] = at[0];
    std::vector<unsigned char>& inside = g_inside[which];
    std::vector<float>& floor = g_exactFloor[which];
    inside.assign(at[0].size(), 0);
    floor.assign(at[0].size(), 0.0f);
    for (std::size_t i = 0; i < at[0].size(); ++i) {
        floor[i] = std::min(at[0][i], at[2][i]);
        const bool clear = std::fabs(at[1][i] - at[0][i]) < 1e-5f && std::fabs(at[2][i] - at[0][i]) < 1e-5f;
        inside[i] = (clear && at[0][i] < 0.0f) ? 1 : 0;
    }
}

void MakeExact(int which, const Program& p) {
    if (!g_exact[which].empty()) return;
    if (kCases[which].style != DOME) {
        MakeReference(which, p);
        return;
    }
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

// Wall time of every repetition by case, method and threadnc, for the ratios printed at the end.
std::map<std::tuple<int, int, int>, std::vector<double>> g_times;
// What each new program's runs found against the reference, printed again beside the ratios.
std::map<std::tuple<int, int, int>, std::string> g_findings;

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The heights of a CAM-style program's run against its reference: p99 and max of (result -
// exact) over the clear cut cells, and the cells below the exact surface by more than 1e-4.
void ReportAgainstReference(benchmark::State& state, int which, const Program& p, int method) {
    const std::vector<float>& exact = g_exact[which];
    const std::vector<unsigned char>& inside = g_inside[which];
    const std::vector<float>& floor = g_exactFloor[which];
    std::vector<double> dev;
    long below = 0;
    double lowest = 0.0;
    for (std::int32_t i = 0; i < g_gridCells; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double d = static_cast<double>(g_workZ[i]) - floor[k];
        if (d < -1e-4) ++below;
        lowest = std::min(lowest, d);
        if (inside[k]) dev.push_back(static_cast<double>(g_workZ[i]) - exact[k]);
    }
    const Deviations d = DeviationsOf(dev);
    const double maxDev = d.max, p99 = d.p99;
    state.counters["moves"] = static_cast<double>(p.moves.size());
    state.counters["feedMoves"] = static_cast<double>(p.feedMoves);
    state.counters["max-exact"] = maxDev;
    state.counters["p99-exact"] = p99;
    state.counters["below-1e-4"] = static_cast<double>(below);
    state.counters["lowest"] = lowest;
    state.counters["cells"] = static_cast<double>(dev.size());
    state.counters["queued"] = static_cast<double>(g_queuedSweepsCut);
    char label[128];
    std::snprintf(label, sizeof label, "%s %s threadnc %d %dx%d hash %016llx alarm %d", kCases[which].name,
                  kMethodNames[method], static_cast<int>(state.range(2)), g_gridNx, g_gridNy,
                  static_cast<unsigned long long>(HeightHash()), g_runSession.alarmCode);
    state.SetLabel(label);
    char found[200];
    std::snprintf(found, sizeof found, "p99 %.6f max %.6f below-1e-4 %ld lowest %.6f hash %016llx", p99, maxDev, below,
                  lowest, static_cast<unsigned long long>(HeightHash()));
    g_findings[{which, method, static_cast<int>(state.range(2))}] = found;
}

// The ratios of one run of the bench: median wall times of the fast run on one thread and on 8,
// and of the stepped result run, each over the reference's.
void PrintRatios() {
    for (int which = 0; which < kCaseCount; ++which) {
        const double ref = Median(g_times[{which, EXACT, 0}]);
        if (!(ref > 0.0)) continue;
        std::printf("%-22s reference %8.1f ms", kCases[which].name, ref * 1e3);
        const std::tuple<int, int, int> rows[] = {{which, FAST, 0}, {which, FAST, 8}, {which, STEPPED, 0}};
        const char* names[] = {"fast 1 thread", "fast 8 threads", "stepped"};
        for (int r = 0; r < 3; ++r) {
            const auto found = g_times.find(rows[r]);
            if (found == g_times.end() || found->second.empty()) continue;
            std::printf("  %s %.1f ms = %.2fx", names[r], Median(found->second) * 1e3, Median(found->second) / ref);
        }
        std::printf("\n");
        for (int r = 0; r < 3; ++r) {
            const auto found = g_findings.find(rows[r]);
            if (found != g_findings.end()) std::printf("    %-15s %s\n", names[r], found->second.c_str());
        }
    }
}

// Arguments: case, method, threadnc.
void BM_FinishingProgram(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const int method = static_cast<int>(state.range(1));
    const Case& c = kCases[which];
    SetUpHost();
    static Program programs[kCaseCount];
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
    SelectTool(c.diameter, c.style == FLAT_RELIEF);
    MakeExact(which, p);
    g_cutBandCount = static_cast<int>(state.range(2));
    for (auto _ : state) {
        state.PauseTiming();
        DefineBlock(c);
        SelectTool(c.diameter, c.style == FLAT_RELIEF);
        g_movePitch = c.pitch;
        g_queuedSweepsCut = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (method == EXACT) {
            if (c.style == DOME) {
                ExactRun(p, c.diameter * 0.5);
            } else {
                ReferenceRun(p, c.diameter * 0.5, c.style == FLAT_RELIEF);
            }
        } else {
            RunProgram(g_runSession, g_workGrid, g_runSettings, g_runObserver, g_window,
                       method == FAST ? IDM_FAST_RESULT : IDM_RUN_RESULT);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        g_times[{which, method, static_cast<int>(state.range(2))}].push_back(took.count());
    }
    if (c.style != DOME) {
        ReportAgainstReference(state, which, p, method);
        return;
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
    const Deviations d = DeviationsOf(dev);
    const double maxDev = d.max, minDev = d.min, p99 = d.p99;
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
    // The CAM-style programs: the fast run on one thread and on 8, the stepped run, the
    // reference.
    for (int which : {2, 3}) {
        for (int m : {FAST, STEPPED, EXACT}) b->Args({which, m, 0});
        b->Args({which, FAST, 8});
    }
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
    PrintRatios();
    benchmark::Shutdown();
    return 0;
}
