// kirvex: NC milling program simulator and verifier.
//
// The entry picks the window back end and hands the command line to the program's start-up. Only
// the headless back end exists so far: windows live in memory, outside events come from standard
// input as script lines (see platform/headless/headless_backend.h) and SIGINT or SIGTERM close the
// main window as a user closing it would.
#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/startup.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "ui/batch.h"
#include "ui/command_line.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-version") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("kirvex 0.1\n");
            return 0;
        }
    }
    std::setlocale(LC_NUMERIC, "C");
    kx::platform::HeadlessBackend backend;
    backend.SetScriptDescriptor(0);
    backend.EnableCloseOnSignals();
    kx::platform::SetHostBackend(&backend);
    kx::InstallCommandLineService();
    kx::InstallBatchService();
    const int code = kx::WinMain(kx::JoinCommandLine(argc, argv), kx::platform::SW_SHOWDEFAULT);
    kx::platform::SetHostBackend(nullptr);
    return code;
}
