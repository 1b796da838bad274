// kirvex: NC milling program simulator and verifier.
//
// The entry picks the window back end, installs the program's services and hands the command line
// to the program's start-up. With a display (DISPLAY or WAYLAND_DISPLAY set) the window is shown
// through Qt, unless the command line asks for an unattended job or KIRVEX_BACKEND=headless says
// otherwise. On both, outside events come from standard input as script lines (see
// platform/headless/headless_backend.h) when standard input is a pipe or a file that the caller gave
// for it; they wait until the start-up and the command line's work are done. Headless, windows live
// in memory; with no script attached nobody can drive them, so the program ends once the command
// line's work is done, and at once when there is none. On both, SIGINT and SIGTERM abort
// a run as the abort key does, and close the idle main window as a user closing it would. SIGXFSZ
// is ignored: a write beyond the file-size limit fails like a write to a full disk.
//
// KIRVEX_WINDOW_IMAGE=FILE.png writes the main window's picture, as the window shows it when it
// closes, to FILE.png: what a user would have seen, for tests and for looking at a headless run.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "display/view_png.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "platform/qt/qt_backend.h"
#include "platform/surface.h"
#include "resources/cursors.h"
#include "resources/menu_pictures.h"
#include "ui/batch.h"
#include "ui/command_line.h"
#include "ui/wiring.h"

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A job that runs without anybody at the screen: it must never wait for a window or a user.
bool AsksUnattendedJob(const std::string& commandLine) {
    const kx::CommandLineRequest request = kx::ScanCommandLine(commandLine, kx::SystemCommandLineEnvironment());
    const kx::CommandLineJobs& j = request.jobs;
    const bool editJob = j.jobOffset != 0 || j.jobMerge != 0 || j.jobMove != 0 || j.jobRotate != 0 ||
                         j.jobPaint != 0 || j.jobRemovePen != 0 || j.jobModPlugin != 0 || j.jobDiffPaint != 0;
    return j.noDisplay != 0 || j.commandLineRun > 4 || j.verifyRequest > 4 || editJob;
}

bool UseQt(const std::string& commandLine) {
    if (const char* chosen = std::getenv("KIRVEX_BACKEND"); chosen != nullptr && *chosen != '\0')
        return std::strcmp(chosen, "qt") == 0;
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
    return !AsksUnattendedJob(commandLine);
}

void WriteWindowImage(const std::string& path, kx::platform::WindowId window) {
    if (window != kx::g_mainWindow) return;
    const kx::platform::Surface* picture = kx::platform::GetWindowImage(window);
    if (picture == nullptr) return;
    if (kx::SaveViewAsPng(path, *picture, 0, 0, picture->width(), picture->height()) != 1)
        std::fprintf(stderr, "kirvex: the window image could not be written to %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-version") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("kirvex 0.1\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-help") == 0 ||
            std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kx::CommandLineUsage(), stdout);
            return 0;
        }
    }
    // A shell's file-size limit (ulimit -f) must make a write fail, as a full disk does, and not
    // end the program: the write reports EFBIG, the writer keeps the old file and says so.
    std::signal(SIGXFSZ, SIG_IGN);
    std::setlocale(LC_NUMERIC, "C");
    const std::string commandLine = kx::JoinCommandLine(argc, argv);
    const char* image = std::getenv("KIRVEX_WINDOW_IMAGE");
    const std::string imagePath = image != nullptr ? image : "";

    std::unique_ptr<kx::platform::HostBackend> backend;
    if (UseQt(commandLine)) {
        auto qt = std::make_unique<kx::platform::QtBackend>(argc, argv);
        qt->SetCursorPictures(kx::resources::CursorPictures());
        qt->SetMenuPictures(kx::resources::DrawMenuPicture);
        qt->EnableCloseOnSignals();
        qt->EnableFileDialogs();
        // A script on standard input drives the window as it drives the headless one.
        if (kx::platform::HeadlessBackend::IsScriptSource(0)) qt->SetScriptDescriptor(0);
        if (!imagePath.empty())
            qt->SetWindowClosingObserver([imagePath](kx::platform::WindowId w) { WriteWindowImage(imagePath, w); });
        backend = std::move(qt);
    } else {
        auto headless = std::make_unique<kx::platform::HeadlessBackend>();
        if (kx::platform::HeadlessBackend::IsScriptSource(0))
            headless->SetScriptDescriptor(0);
        else
            kx::g_inputAttached = 0;
        headless->EnableCloseOnSignals();
        if (!imagePath.empty())
            headless->SetWindowClosingObserver(
                [imagePath](kx::platform::WindowId w) { WriteWindowImage(imagePath, w); });
        backend = std::move(headless);
    }
    kx::platform::SetHostBackend(backend.get());
    kx::InstallServices();
    kx::g_processEndsWithWinMain = 1;
    const int code = kx::WinMain(commandLine, kx::platform::SW_SHOWDEFAULT);
    kx::platform::SetHostBackend(nullptr);
    return code;
}
