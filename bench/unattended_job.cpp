// The whole unattended job as a user starts it: the built kirvex in a folder of its own, a
// 170 x 210 mm block at a work pitch of 0.02 mm (8501 x 10501 cells, about 89 million), a relief
// program of the kind a CAM system writes for a cameo (raster passes of a ball end mill with Z
// following the relief), the fast run (-X6f) and the work saved as a DMF file. Reported: the wall
// time from the start to the end of the process, its peak resident memory and that memory per
// cell of the grid, at the default DATA LEVEL (undo copy and line words kept) and at DATA LEVEL 4.
//
// The job takes about 1.5 GB in a program that keeps every grid buffer: run it alone and once
// (--benchmark_filter to pick one level). KIRVEX_BIN names another kirvex to measure (the build's
// own, next to the bench folder, by default).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kSizeX = 170.0, kSizeY = 210.0, kPitch = 0.02;

std::string KirvexBinary() {
    if (const char* chosen = std::getenv("KIRVEX_BIN"); chosen != nullptr && *chosen != '\0') return chosen;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "kirvex").string();
}

// The relief: a face in low relief on a plate 2 mm deep, rings and a ripple, never above 0.
double Relief(double x, double y) {
    const double cx = x - kSizeX / 2, cy = y - kSizeY / 2;
    const double r = std::sqrt(cx * cx / 0.7 + cy * cy);
    const double face = r < 80.0 ? 1.6 * std::cos(r / 80.0 * 1.5707963) : 0.0;
    return -2.0 + face + 0.25 * std::sin(x / 4.0) * std::cos(y / 5.0) + 0.1 * std::sin(r / 2.5);
}

// Rows along X every 0.8 mm, 1 mm feed moves with Z on the relief, a rapid between rows.
void WriteJob(const fs::path& dir, int dataLevel) {
    std::ofstream(dir / "kirvex.ini") << "[DMFdata]\nDATA_LEVEL=" << dataLevel
                                      << "\n[Define]\nPITCH(WORK)=0.02\nPITCH(MOVE)=0.02\nSOUND=OFF\n";
    std::ofstream(dir / "cameo.ttl") << "ARBOR 40, 30, 63, 40\nMAGAZINE 1 BALL 1, 12 \"BALL R0.5\"\nLENGTH 30\n";
    std::ofstream(dir / "fanuc.ctl") << "NAME(MAX20) = FANUC 0i-MF\nPRODUCT = FANUC\nUNIT = 1/1000\n"
                                        "DECIMAL POINT = NORMAL\nEOR = %\nINITIAL PLANE = XY\n"
                                        "RETURN LEVEL = INITIAL\nG00MODE = LINE\nMEMORY H01= 0.0\n";
    std::ofstream(dir / "vmc.mtl") << "NAME = KIRVEX VMC-500\nATC TYPE = WAIT\nMAXIMUM FEEDRATE = 10000\n";
    std::ofstream nc(dir / "cameo.nc");
    nc << "%\nO0100\nG90G54G00X0Y0T1M06\nG43H01Z10.\nS12000M03\n";
    char line[96];
    int row = 0;
    for (double y = 0.0; y <= kSizeY + 1e-9; y += 0.8, ++row) {
        std::vector<double> xs;
        for (double x = 0.0; x <= kSizeX + 1e-9; x += 1.0) xs.push_back(x);
        if (row % 2) std::reverse(xs.begin(), xs.end());
        std::snprintf(line, sizeof line, "G00X%.3fY%.3f\nG01Z%.4fF3000\n", xs[0], y, Relief(xs[0], y));
        nc << line;
        for (std::size_t i = 1; i < xs.size(); ++i) {
            std::snprintf(line, sizeof line, "X%.3fZ%.4f\n", xs[i], Relief(xs[i], y));
            nc << line;
        }
        nc << "G00Z5.\n";
    }
    nc << "G00Z50.\nM30\n%\n";
}

void BM_CameoJob(benchmark::State& state) {
    const int dataLevel = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("kirvex-bench-cameo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteJob(dir, dataLevel);
    const std::string binary = KirvexBinary();
    const long long cells = (std::llround(kSizeX / kPitch) + 1) * (std::llround(kSizeY / kPitch) + 1);
    double seconds = 0.0;
    long peakKb = 0;
    int status = -1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::freopen("/dev/null", "r", stdin);
            std::freopen("/dev/null", "w", stderr);
            ::execl(binary.c_str(), binary.c_str(), "-I", "kirvex.ini", "-T", "cameo.ttl", "-C", "fanuc.ctl", "-M",
                    "vmc.mtl", "-D(170,210,0,0,0,-5)", "cameo.nc", "-X6f", "-O", "cameo.dmf", nullptr);
            ::_exit(127);
        }
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peakKb = usage.ru_maxrss;
        state.SetIterationTime(seconds);
    }
    std::error_code ignored;
    const auto dmfBytes = fs::file_size(dir / "cameo.dmf", ignored);
    fs::remove_all(dir, ignored);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError(("the job did not end well: " + binary).c_str());
        return;
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["bytes_per_cell"] = static_cast<double>(peakKb) * 1024.0 / static_cast<double>(cells);
    state.counters["job_s"] = seconds;
    state.counters["dmf_MB"] = static_cast<double>(dmfBytes) / 1048576.0;
}

BENCHMARK(BM_CameoJob)->Arg(1)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
