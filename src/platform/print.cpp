/*
 * Holds a first-in, first-out queue of prepared dialog answers and passes the printer calls on to
 * the installed back end. The queue is not consulted in the forwarding functions themselves.
 */
#include "platform/print.h"

#include <deque>

#include "platform/host_backend.h"

namespace kx::platform {

namespace {
std::deque<ScriptedPrintAnswer> g_printAnswers;
}

void ScriptPrintAnswer(ScriptedPrintAnswer answer) {
    g_printAnswers.push_back(std::move(answer));
}

bool TakeScriptedPrintAnswer(ScriptedPrintAnswer& answer) {
    if (g_printAnswers.empty()) return false;
    answer = std::move(g_printAnswers.front());
    g_printAnswers.pop_front();
    return true;
}

bool ScriptedPrintAnswerPending() {
    return !g_printAnswers.empty();
}

void ResetScriptedPrintAnswers() {
    g_printAnswers.clear();
}

bool PrintDefaults(PrintSetup& setup) {
    return Backend().PrintDefaults(setup);
}

bool PrintDialog(WindowId owner, PrintSetup& setup) {
    return Backend().PrintDialog(owner, setup);
}

int PrintPicture(const PrintSetup& setup, const PrintJob& job) {
    // Refused before the back end is reached, so it gets neither a null picture nor a copy count
    // below one.
    if (job.picture == nullptr || setup.copies <= 0) return 0;
    return Backend().PrintPicture(setup, job);
}

}  // namespace kx::platform
