#include "platform/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/stop_request.h"

namespace kx::platform {

namespace {

int g_signalPipe[2] = {-1, -1};

void OnCloseSignal(int signal) {
    // A run polls the stop request where it polls the abort key; the idle loop reads the pipe and
    // closes the window.
    RequestStop(signal);
    const char byte = 1;
    if (g_signalPipe[1] >= 0) {
        const ssize_t ignored = write(g_signalPipe[1], &byte, 1);
        (void)ignored;
    }
}

}  // namespace

int CloseSignalDescriptor() {
    if (g_signalPipe[0] >= 0) return g_signalPipe[0];
    if (pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or session: the job cannot be watched any more, and it ends as one that
    // was told to stop, with its line, instead of being killed without a word. Started under
    // nohup, or in the background by a shell (which ignores SIGINT for it), the program keeps the
    // signal ignored as it was asked to.
    for (const int signal : {SIGINT, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    return g_signalPipe[0];
}

void DrainCloseSignals() {
    char buffer[64];
    if (g_signalPipe[0] >= 0)
        while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
}

}  // namespace kx::platform
