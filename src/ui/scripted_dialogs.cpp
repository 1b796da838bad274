#include "ui/scripted_dialogs.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "app/commands.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/headless/headless_dialogs.h"

namespace kx {

namespace {

struct DialogField {
    int dialogId;
    const char* name;
    double* value;
};

// The edit values of the dialogs the script may fill.
const DialogField kFields[] = {
    {139, "pitch", &g_requestedPitch},
    {155, "x", &g_controlPointEdit[0]},
    {155, "y", &g_controlPointEdit[1]},
    {155, "z", &g_controlPointEdit[2]},
};

bool ParseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

int Refuse(int dialogId, const std::string& field) {
    const std::string line = "dialog " + std::to_string(dialogId) + ": field \"" + field + "\" refused";
    WriteLogLine(line.c_str());
    return 0;
}

}  // namespace

int RunScriptedDialog(int dialogId, platform::WindowId) {
    platform::ScriptedDialogAnswer answer;
    if (!platform::TakeScriptedDialogAnswer(dialogId, answer)) return 0;
    if (answer.result != 1) return answer.result;
    // Every field is checked before any is taken: a dialog commits all of its values or none.
    struct Pending {
        double* target;
        double value;
    };
    std::vector<Pending> pending;
    for (const auto& [name, text] : answer.fields) {
        const DialogField* field = nullptr;
        for (const DialogField& f : kFields)
            if (f.dialogId == dialogId && name == f.name) field = &f;
        double value = 0.0;
        if (field == nullptr || !ParseNumber(text, value)) return Refuse(dialogId, name);
        // A pitch must be a usable cell size.
        if (field->value == &g_requestedPitch && !(value > 0.0)) return Refuse(dialogId, name);
        pending.push_back({field->value, value});
    }
    for (const Pending& p : pending) *p.target = p.value;
    return 1;
}

}  // namespace kx
