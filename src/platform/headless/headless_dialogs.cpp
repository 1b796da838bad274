/*
 * Keeps a first-in, first-out queue of scripted dialog answers beside a record of the dialog
 * numbers asked; taking an answer consumes it.
 */
#include "platform/headless/headless_dialogs.h"

#include <deque>

namespace kx::platform {

namespace {
std::deque<ScriptedDialogAnswer> g_answers;
std::vector<int> g_asked;
}  // namespace

void ScriptDialogAnswer(ScriptedDialogAnswer answer) {
    g_answers.push_back(std::move(answer));
}

bool TakeScriptedDialogAnswer(int dialogId, ScriptedDialogAnswer& answer) {
    // Recorded before the queue is checked, so a dialog that finds no answer is listed too.
    g_asked.push_back(dialogId);
    if (g_answers.empty()) {
        answer = ScriptedDialogAnswer{};
        return false;
    }
    answer = std::move(g_answers.front());
    g_answers.pop_front();
    return true;
}

bool ScriptedDialogAnswerWaiting() {
    return !g_answers.empty();
}

const std::vector<int>& AskedDialogs() {
    return g_asked;
}

void ResetScriptedDialogs() {
    g_answers.clear();
    g_asked.clear();
}

}  // namespace kx::platform
