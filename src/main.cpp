// kirvex: NC milling program simulator and verifier.
//
// The entry picks the window back end, installs the program's services and hands the command line
// to the program's start-up. Only the headless back end exists so far: windows live in memory, and
// outside events come from standard input as script lines (see platform/headless/headless_backend.h)
// when standard input is a pipe or a file that the caller gave for it. With no script attached
// nobody can drive the window, so the program ends once the command line's work is done, and at
// once when there is none. SIGINT and SIGTERM abort a run as the abort key does, and close the
// idle main window as a user closing it would.
//
// KIRVEX_WINDOW_IMAGE=FILE.png writes the main window's picture, as the window shows it when it
// closes, to FILE.png: what a user would have seen, for tests and for looking at a headless run.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main_window.h"
#include "app/startup.h"
#include "display/view_png.h"
#include "platform/surface.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "ui/batch.h"
#include "ui/command_line.h"
#include "ui/wiring.h"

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
    std::setlocale(LC_NUMERIC, "C");
    kx::platform::HeadlessBackend backend;
    if (kx::platform::HeadlessBackend::IsScriptSource(0))
        backend.SetScriptDescriptor(0);
    else
        kx::g_inputAttached = 0;
    backend.EnableCloseOnSignals();
    kx::platform::SetHostBackend(&backend);
    if (const char* image = std::getenv("KIRVEX_WINDOW_IMAGE"); image != nullptr && *image != '\0') {
        const std::string path = image;
        backend.SetWindowClosingObserver([path](kx::platform::WindowId window) {
            if (window != kx::g_mainWindow) return;
            const kx::platform::Surface* picture = kx::platform::GetWindowImage(window);
            if (picture == nullptr) return;
            if (kx::SaveViewAsPng(path, *picture, 0, 0, picture->width(), picture->height()) != 1)
                std::fprintf(stderr, "kirvex: the window image could not be written to %s\n", path.c_str());
        });
    }
    kx::InstallServices();
    const int code = kx::WinMain(kx::JoinCommandLine(argc, argv), kx::platform::SW_SHOWDEFAULT);
    kx::platform::SetHostBackend(nullptr);
    return code;
}
