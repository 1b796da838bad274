/*
 * Turns the current window state, colours and work box into a list of section, key and text
 * entries and hands the list to the profile writer in a single call. SaveSettings drives this:
 * CollectSettingsToSave reads the globals and builds the batch through the small Put helpers and
 * the formatters, and nothing reaches the file until the batch is complete. The [Save] flags are
 * both written themselves and used to decide which placement and colour keys join the batch. A
 * write that does not return ok ends in ReportWriteFailure.
 */
#include "definitions/settings_writer.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"

namespace kx {

namespace {

// Pairs a [Define] key with the index of its colour in g_colours, so a slot must be a valid index
// there.
struct ColourKey {
    std::string_view key;
    int slot;
};

// The colour groups of the [Save] flags, in the order they are written.
constexpr ColourKey kWorkColours[] = {
    {"WORK COLOR", COLOUR_WORK},       {"PEN1 COLOR", 1},
    {"PEN2 COLOR", 2},                 {"PEN3 COLOR", 3},
    {"PEN4 COLOR", 4},                 {"PEN5 COLOR", 5},
    {"PEN6 COLOR", 6},                 {"PEN7 COLOR", 7},
    {"UP-CUT COLOR", COLOUR_UP_CUT},   {"DOWN-CUT COLOR", COLOUR_DOWN_CUT},
    {"VERTICAL-CUT COLOR", COLOUR_VERTICAL_CUT}, {"PENKI COLOR", COLOUR_PENKI},
    {"WORK COLOR2", COLOUR_WORK2},
};
constexpr ColourKey kToolColours[] = {
    {"TOOL-TOP COLOR", COLOUR_TOOL_TOP},
    {"TOOL-SIDE COLOR", COLOUR_TOOL_SIDE},
    {"ARBOR COLOR", COLOUR_ARBOR},
    {"ATTACHMENT COLOR", COLOUR_ATTACHMENT},
};
constexpr ColourKey kLineColours[] = {
    {"TOP-PATH COLOR", COLOUR_TOP_PATH},   {"CONTROL-PATH COLOR", COLOUR_CONTROL_PATH},
    {"CUT-PATH COLOR", COLOUR_CUT_PATH},   {"CONSTRUCTION COLOR", COLOUR_CONSTRUCTION},
    {"PLUS COLOR", COLOUR_PLUS},           {"MINUS COLOR", COLOUR_MINUS},
};

// The work-box numbers are formatted for a 20-byte field.
constexpr std::size_t kBoxNumberSize = 20;

// Section and key are copied into strings, so the views need to live only for the call.
void Put(SettingsBatch& batch, std::string_view section, std::string_view key, std::string value) {
    batch.push_back(platform::ProfileSetting{std::string(section), std::string(key), std::move(value)});
}

// The section is fixed to [Save]; keys for other sections go through Put directly.
void PutInt(SettingsBatch& batch, std::string_view key, int value) {
    Put(batch, "Save", key, std::to_string(value));
}

template <std::size_t N>
void PutColours(SettingsBatch& batch, const ColourKey (&keys)[N]) {
    for (const ColourKey& k : keys) WriteColourSetting(batch, k.key, g_colours[static_cast<std::size_t>(k.slot)]);
}

}  // namespace

// The channels are written in decimal without spaces, so pure red becomes "(255,0,0)".
void WriteColourSetting(SettingsBatch& batch, std::string_view key, std::uint32_t colour) {
    // Appended piece by piece: g++ 12 misreads "literal" + std::string&& as an overlapping copy.
    std::string value = "(";
    value += std::to_string(ColourRed(colour));
    value += ",";
    value += std::to_string(ColourGreen(colour));
    value += ",";
    value += std::to_string(ColourBlue(colour));
    value += ")";
    Put(batch, "Define", key, value);
}

std::string FormatSettingNumber(std::size_t size, double value) {
    // Infinity equals its own truncation, so the finite test is what keeps it out of the
    // whole-number branch; NaN fails the comparison.
    if (value == std::trunc(value) && std::isfinite(value)) {
        // A whole value keeps every digit, also one no int holds; -0 is plain 0.
        if (value == 0.0) return "0";
        // The largest double has 309 digits before the point, so sign and terminator fit as well.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", value);
        return whole;
    }
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    std::string out(text);
    // With size 20 at most 19 characters stay: 1234567890123.25 prints as 20 characters, loses its
    // last zero here and the remaining zeros below. A size of 0 means no cut.
    if (size > 0 && out.size() > size - 1) out.resize(size - 1);
    // Zeros are stripped only while a point is present, because without one they would be digits
    // of the integer part. 12.500000 becomes "12.5", and 0.0000001 prints as 0.000000 and becomes
    // "0.".
    if (out.find('.') != std::string::npos)
        while (!out.empty() && out.back() == '0') out.pop_back();
    return out;
}

std::string FormatInitialSize() {
    std::string out = "(";
    for (int i = 0; i < 6; ++i) {
        if (i > 0) out += ",";
        // Indexes 0 to 2 take the minimum corner and 3 to 5 the maximum, so a box from 0,0,0 to
        // 100,200,50 gives "(0,0,0,100,200,50)".
        out += FormatSettingNumber(kBoxNumberSize, i < 3 ? g_workGrid.workBoxMin[i] : g_workGrid.workBoxMax[i - 3]);
    }
    return out + ")";
}

std::string FormatInitialSize2() {
    struct AxisWords {
        const char* minus;
        const char* plus;
    };
    constexpr AxisWords kWords[3] = {{"LEFT", "RIGHT"}, {"FRONT", "BACK"}, {"BOTTOM", "TOP"}};
    std::string out = "(";
    for (int axis = 0; axis < 3; ++axis) {
        const int align = g_originBlock.align[axis];
        // Any alignment other than -1 and 1 is written as CENTER.
        out += align == -1 ? kWords[axis].minus : align == 1 ? kWords[axis].plus : "CENTER";
        // The order is size, minus, plus: an X axis with alignment 1, size 100, minus 0 and plus
        // 2.5 yields "RIGHT,100,0,2.5".
        for (double v : {g_originBlock.size[axis], g_originBlock.minus[axis], g_originBlock.plus[axis]}) {
            out += ",";
            out += FormatSettingNumber(kBoxNumberSize, v);
        }
        out += axis < 2 ? "," : ")";
    }
    return out;
}

SettingsBatch CollectSettingsToSave(platform::WindowId window) {
    SettingsBatch batch;
    PutInt(batch, "DISPLAY", g_savePlacement);
    const platform::WindowPlacement placement = platform::GetWindowPlacement(window);
    // A minimised window has no placement worth keeping: the one in the file stays.
    if (g_savePlacement == 1 && !placement.minimized) {
        const platform::Rect& r = placement.normal;
        g_cmdWindowRect[0] = r.left;
        g_cmdWindowRect[1] = r.top;
        // Height comes before width in this array: left 100, top 50, right 900, bottom 650 are
        // stored as 100, 50, 600, 800.
        g_cmdWindowRect[2] = r.bottom - r.top;
        g_cmdWindowRect[3] = r.right - r.left;
        PutInt(batch, "SHOW", placement.showCommand);
        PutInt(batch, "X", g_cmdWindowRect[0]);
        PutInt(batch, "Y", g_cmdWindowRect[1]);
        PutInt(batch, "HEIGHT", g_cmdWindowRect[2]);
        PutInt(batch, "WIDE", g_cmdWindowRect[3]);
    }
    PutInt(batch, "VIEW_P", g_commandMenuShown);
    PutInt(batch, "VIEW_T", g_toolDialogVisible);

    // The same key name is used in two sections: under [Save] it holds the flag, under [Define]
    // the colour itself.
    PutInt(batch, "WORK COLOR", g_saveWorkColours);
    if (g_saveWorkColours == 1) PutColours(batch, kWorkColours);
    PutInt(batch, "TOOL COLOR", g_saveToolColours);
    if (g_saveToolColours == 1) {
        Put(batch, "Define", "TOOL-TOP COLOR MODE", g_toolTopColourMode != 0 ? "SPECIFIED" : "PEN COLOR");
        PutColours(batch, kToolColours);
    }
    // Any non-zero value keeps the path colours; the other groups need exactly 1.
    PutInt(batch, "LINE COLOR", g_saveLineColours);
    if (g_saveLineColours != 0) PutColours(batch, kLineColours);
    PutInt(batch, "BACKGROUND", g_saveBackground);
    if (g_saveBackground == 1) WriteColourSetting(batch, "BACKGROUND", g_colours[COLOUR_BACKGROUND]);

    // Both work-box forms are written on every save, whatever the flags above say.
    Put(batch, "DMFdata", "INITIAL SIZE", FormatInitialSize());
    Put(batch, "DMFdata", "INITIAL SIZE2", FormatInitialSize2());
    return batch;
}

void SaveSettings(platform::WindowId window) {
    const SettingsBatch batch = CollectSettingsToSave(window);
    const platform::WriteStatus status = platform::WriteProfileStrings(batch, g_settingsPath);
    if (status != platform::WriteStatus::ok) ReportWriteFailure(g_settingsPath, status);
}

void ReportWriteFailure(const std::string& path, platform::WriteStatus status) {
    // The write-protected case returns below with its own caption and never uses this one.
    const char* caption = status == platform::WriteStatus::diskFull ? "Disk Over?" : "Write Error";
    if (status == platform::WriteStatus::writeProtected) {
        // The user protected the file on purpose: say so, so that nobody looks for a disk fault.
        const std::string text = path + Tr(" is write-protected; it was left as it is.",
                                           " は書き込み保護されているため、変更していません。");
        ShowMessageBox(text.c_str(), Tr("Write protect", "書き込み保護されています"), MB_OK_ONLY | MB_ERROR);
        return;
    }
    ShowMessageBox(path.c_str(), caption, MB_OK_ONLY | MB_ERROR);
}

}  // namespace kx
