/*
 * Answers a dialog from a script instead of showing it. RunScriptedDialog takes the answer for the
 * dialog id, looks up each named field in the table kFields, parses its text and checks it against
 * the limits stored there. Accepted values wait in a list and reach the edited globals only after
 * the last field has passed, so one bad field leaves them unchanged. A refusal is logged and
 * returns 0, the same result as when no answer is scripted.
 */
#include "ui/scripted_dialogs.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "app/commands.h"
#include "model/services.h"
#include "model/work_edits.h"
#include "model/work_grid.h"
#include "platform/headless/headless_dialogs.h"

namespace kx {

namespace {

// One edit value of a dialog: where it goes and what the dialog would accept.
struct DialogField {
    // Id and name together are the key of the lookup: "pen" occurs for 219, 271 and 272, each with
    // its own range and target.
    int dialogId;
    const char* name;
    double* d = nullptr;  // exactly one of the three targets
    float* f = nullptr;
    int* i = nullptr;
    // Both ends are accepted. The pitch field has 1e-300 as its minimum, which refuses 0 and
    // negative values but lets ordinary positive ones through.
    double min = -1e300;  // the accepted range
    double max = 1e300;
    bool integral = false;
    // Lets a range have a gap: "higher" of 273 has the range -1 to -1 plus 1, so -1 and 1 pass and
    // 0 does not; the pen of 272 takes 1 to 7 or 99.
    double alsoAllowed = 0.0;  // one value outside the range that is accepted too (0: none)
};

constexpr double kAny = 1e300;

DialogField D(int dialog, const char* name, double* target, double min = -kAny, double max = kAny) {
    return DialogField{dialog, name, target, nullptr, nullptr, min, max, false, 0.0};
}
DialogField F(int dialog, const char* name, float* target, double min = -kAny, double max = kAny) {
    return DialogField{dialog, name, nullptr, target, nullptr, min, max, false, 0.0};
}
DialogField I(int dialog, const char* name, int* target, int min, int max, double also = 0.0) {
    return DialogField{
        dialog, name, nullptr, nullptr, target, static_cast<double>(min), static_cast<double>(max),
        true,   also};
}

// The edit values of the dialogs the script may fill.
const DialogField kFields[] = {
    D(139, "pitch", &g_requestedPitch, 1e-300),
    D(155, "x", &g_controlPointEdit[0]),
    D(155, "y", &g_controlPointEdit[1]),
    D(155, "z", &g_controlPointEdit[2]),
    // offset
    F(201, "value", &g_offsetValue),
    I(201, "direction", &g_offsetDirection, 1, 3),
    I(201, "paint", &g_offsetPaintOnly, 0, 1),
    I(201, "obscure", &g_offsetObscureBoundary, 0, 1),
    // XYZ cut
    D(216, "minx", &g_cutLimits[0]),
    D(216, "miny", &g_cutLimits[1]),
    D(216, "maxx", &g_cutLimits[2]),
    D(216, "maxy", &g_cutLimits[3]),
    F(216, "zcut", &g_cutLevels[0]),
    F(216, "zmin", &g_cutLevels[1]),
    I(216, "tobottom", &g_xyzCutToBottom, 0, 1),
    I(216, "bottomtomin", &g_xyzCutBottomToMin, 0, 1),
    // rotate/mirror, move
    I(223, "mode", &g_rotateMirrorMode, 1, 5),
    I(224, "mode", &g_moveMode, 1, 2),
    D(224, "dx", &g_moveShift[0]),
    D(224, "dy", &g_moveShift[1]),
    D(224, "dz", &g_moveShift[2]),
    D(224, "x", &g_movePosition[0]),
    D(224, "y", &g_movePosition[1]),
    D(224, "z", &g_movePosition[2]),
    // merge, thinning (a thin count below 2 is refused by the dialog)
    I(273, "higher", &g_mergeHigher, -1, -1, 1),
    I(274, "count", &g_thinCount, 2, 1000000),
    I(274, "xedge", &g_thinXEdge, 0, 1),
    I(274, "yedge", &g_thinYEdge, 0, 1),
    // peel a pen, emphasis, difference painting
    I(219, "pen", &g_clearPenChoice, 1, 8),
    I(272, "pen", &g_emphasisPen, 1, 7, 99),
    D(272, "width", &g_emphasisWidth, 0.0),
    I(271, "area", &g_diffArea, -1, -1, 1),
    D(271, "margin", &g_diffMargin, 0.0),
    I(271, "direction", &g_diffDirection, 0, 1),
    I(271, "usepen", &g_diffUsePen, 0, 1),
    I(271, "pen", &g_diffPen, 1, 7),
    I(271, "keep", &g_diffKeepColour, 0, 1),
    D(271, "width", &g_diffWidth, 0.0),
};

// The whole text has to be a number: from_chars skips no leading space, takes no plus sign, and
// "12mm" stops before the end. It does accept "inf" and "nan", which the isfinite test turns away.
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
    // A result other than 1 goes back as it is, and the script's fields are not looked at.
    if (answer.result != 1) return answer.result;
    // Every field is checked before any is taken: a dialog commits all of its values or none.
    struct Pending {
        const DialogField* field;
        double value;
    };
    std::vector<Pending> pending;
    for (const auto& [name, text] : answer.fields) {
        const DialogField* field = nullptr;
        for (const DialogField& f : kFields)
            if (f.dialogId == dialogId && name == f.name) field = &f;
        double value = 0.0;
        if (field == nullptr || !ParseNumber(text, value)) return Refuse(dialogId, name);
        const bool special = field->alsoAllowed != 0.0 && value == field->alsoAllowed;
        if (!special && (value < field->min || value > field->max)) return Refuse(dialogId, name);
        // 2.5 lies within 1 to 3 but is refused for an integral field, so the cast to int below
        // loses nothing.
        if (field->integral && value != std::trunc(value)) return Refuse(dialogId, name);
        // The largest float is about 3.4e38; this bound keeps the later cast in range.
        if (field->f != nullptr && !(std::fabs(value) <= 3.0e38)) return Refuse(dialogId, name);
        pending.push_back({field, value});
    }
    for (const Pending& p : pending) {
        if (p.field->d != nullptr) *p.field->d = p.value;
        if (p.field->f != nullptr) *p.field->f = static_cast<float>(p.value);
        if (p.field->i != nullptr) *p.field->i = static_cast<int>(p.value);
    }
    return 1;
}

}  // namespace kx
