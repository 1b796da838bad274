// The bench/render scene rendered into the back buffer (R) and presented in a Qt window (P): the
// view copied into the window's image and repainted on an X screen. With no DISPLAY the program
// starts an Xvfb of its own. Both times come from one run with the picture's hash; the closing
// line gives P/R.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/qt/qt_backend.h"
#include "render_scene.h"

namespace {

using namespace kx;
using namespace kx::display;
using namespace kx::platform;

pid_t g_xvfb = -1;
QtBackend* g_qt = nullptr;
WindowId g_window = NO_WINDOW;

// An X server for the run when there is no screen.
void EnsureScreen() {
    if (const char* d = std::getenv("DISPLAY"); d != nullptr && *d != '\0') return;
    int fds[2];
    if (pipe(fds) != 0) return;
    g_xvfb = fork();
    if (g_xvfb == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
}

LResult PlainProc(WindowId w, unsigned message, WParam wParam, LParam lParam) {
    return DefWindowProc(w, message, wParam, lParam);
}

bool SetUpWindow() {
    if (g_window != NO_WINDOW) return true;
    if (!bench::SetUpScene()) return false;
    RegisterWindowClass({"PRESENT", PlainProc});
    CreateParams p;
    p.className = "PRESENT";
    p.style = WS_OVERLAPPEDWINDOW;
    p.x = 0;
    p.y = 0;
    p.width = bench::kViewW;
    p.height = bench::kViewH;
    g_window = CreateWindow(p);
    ShowWindow(g_window, SW_SHOW);
    AttachWindowImage(GetWindowImage(g_window));
    QCoreApplication::processEvents();
    return g_window != NO_WINDOW;
}

void Report(benchmark::State& state) {
    state.counters["hash"] = static_cast<double>(bench::PictureHash() & 0xFFFFFFFFu);
}

void BM_Render(benchmark::State& state) {
    if (!SetUpWindow()) return state.SkipWithError("no window");
    display::SetLatticeStep(1);
    for (auto _ : state) {
        RenderFullPicture();
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BM_Present(benchmark::State& state) {
    if (!SetUpWindow()) return state.SkipWithError("no window");
    display::SetLatticeStep(1);
    RenderFullPicture();
    QWidget* widget = g_qt->WidgetOf(g_window);
    for (auto _ : state) {
        // What a paint of an unchanged picture does, then the toolkit's repaint to the screen.
        CopyBackBufferToWindow(g_viewRect);
        widget->repaint();
        QCoreApplication::processEvents();
    }
    Report(state);
}

BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Present)->Unit(benchmark::kMillisecond);

class PresentReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0 && (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median"))
                perFrame_[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double r = perFrame_["BM_Render"], p = perFrame_["BM_Present"];
        if (r > 0 && p > 0)
            std::printf("render R %.2f ms, present P %.2f ms, P/R %.3f, picture hash %08llx\n", r, p, p / r,
                        static_cast<unsigned long long>(bench::PictureHash() & 0xFFFFFFFFu));
    }

  private:
    std::map<std::string, double> perFrame_;
};

}  // namespace

int main(int argc, char** argv) {
    EnsureScreen();
    static int qtArgc = 1;
    static char name[] = "bench_present";
    static char* qtArgv[] = {name, nullptr};
    g_qt = new QtBackend(qtArgc, qtArgv);  // lives to the process's end
    SetHostBackend(g_qt);
    benchmark::Initialize(&argc, argv);
    PresentReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
    std::fflush(stdout);
    _exit(0);  // Qt is not torn down by the exit handlers
}
