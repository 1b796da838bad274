#pragma once
// The numbers of the dialogs the commands run: the templates in resources/ are found by them and
// the dialog procedures are chosen by them. The palette (resources::IDD_COMMAND_MENU) and the tool
// window (resources::IDD_TOOL_DISPLAY) keep theirs beside their own templates.

namespace kx {

// ---- information ----
constexpr int IDD_VERSION = 103;
constexpr int IDD_ORIGIN_POPUP = 225;

// ---- definitions ----
constexpr int IDD_PITCH = 139;
constexpr int IDD_CONTROL_POINT = 155;
constexpr int IDD_WORK_TWO_POINT = 148;
constexpr int IDD_WORK_ORIGIN = 275;

// ---- display ----
constexpr int IDD_RESIZE_WORK = 127;
constexpr int IDD_EXPAND_RATE = 162;
constexpr int IDD_INITIAL_CONDITION = 207;
constexpr int IDD_DISCOLORATION = 217;
constexpr int IDD_COLOURS = 218;

// ---- workpiece load and edits ----
constexpr int IDD_TOOL_PARAMETERS = 137;
constexpr int IDD_REVERSE = 159;
constexpr int IDD_WORK_OFFSET = 201;
constexpr int IDD_XYZ_CUT = 216;
constexpr int IDD_PEEL_PEN = 219;
constexpr int IDD_REMOVED_VOLUME = 220;
constexpr int IDD_WORK_ROTATE = 223;
constexpr int IDD_WORK_MOVE = 224;
constexpr int IDD_ROTARY = 235;
constexpr int IDD_DIFFERENCE_PAINT = 271;
constexpr int IDD_HIGHLIGHT_PEN = 272;
constexpr int IDD_WORK_MERGE = 273;
constexpr int IDD_WORK_THIN = 274;

// ---- runs ----
constexpr int IDD_OPTIMISE = 227;
constexpr int IDD_OFFSET_TABLE = 234;  // the D or the H offsets, by g_offsetTableIsH
constexpr int IDD_BLOCK_SKIP = 236;
constexpr int IDD_WORK_COORDINATES = 263;

}  // namespace kx
