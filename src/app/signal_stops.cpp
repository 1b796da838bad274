#include "app/signal_stops.h"

#include <csignal>

#include "app/output_files.h"
#include "app/startup.h"
#include "model/service_hooks.h"
#include "platform/stop_request.h"

namespace kx {

std::string SignalStopNote() {
    const int signal = platform::StopSignal();
    const char* name = signal == SIGINT    ? "SIGINT"
                       : signal == SIGTERM ? "SIGTERM"
                       : signal == SIGHUP  ? "SIGHUP"
                                           : "a signal";
    return std::string(" - ") + Tr("Stopped by ", "停止しました: ") + name + ".";
}

void LogSignalStop(const std::string& subject) {
    // Through a stream of its own: a run's line that is still open stays whole.
    WriteLogEvent(subject + SignalStopNote());
    if (g_unattendedJob) g_exitStatus = -1;
}

}  // namespace kx
