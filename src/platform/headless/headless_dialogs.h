#pragma once
// Answers for the program's own dialogs while they run without a screen: a script queues, in
// order, the result of each dialog (1 OK, 0 cancel, or another button's number) and the values of
// its named fields. The dialog runner takes the next answer when a dialog opens; a dialog with no
// answer left is cancelled, so nothing ever waits. Every dialog asked is recorded.

#include <string>
#include <utility>
#include <vector>

namespace kx::platform {

struct ScriptedDialogAnswer {
    int result = 0;
    std::vector<std::pair<std::string, std::string>> fields;  // name, value as typed
};

void ScriptDialogAnswer(ScriptedDialogAnswer answer);
// The next answer for the dialog of a template number; false (and a cancel) when none is queued.
bool TakeScriptedDialogAnswer(int dialogId, ScriptedDialogAnswer& answer);
// An answer is queued (a window that shows its dialogs to a user takes it instead).
bool ScriptedDialogAnswerWaiting();
// The template numbers of the dialogs asked since the last reset, oldest first.
const std::vector<int>& AskedDialogs();
void ResetScriptedDialogs();

}  // namespace kx::platform
