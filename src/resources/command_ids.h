#pragma once
// Every command id of the main window: the menu items, the mouse-mode popup, the items plug-ins
// add and the commands the program sends to its own window. The menu tables, the dispatch, the
// keyboard and the batch all name them from here.

namespace kx {

// ---- NC program ----
constexpr unsigned IDM_NC_SELECT = 32771;
constexpr unsigned IDM_NC_SELECT_DEFINE = 32772;
constexpr unsigned IDM_VERIFY_REPORT = 32773;
constexpr unsigned IDM_NC_EDIT = 32813;
constexpr unsigned IDM_EXIT = 105;

// ---- workpiece load, definition and save ----
constexpr unsigned IDM_WORK_LOAD = 32784;
constexpr unsigned IDM_WORK_LOAD_ROTARY = 32850;
constexpr unsigned IDM_WORK_LOAD_REVERSE = 32785;
constexpr unsigned IDM_WORK_DEFINE_TWO_POINT = 32787;
constexpr unsigned IDM_WORK_DEFINE_ORIGIN = 32901;
constexpr unsigned IDM_WORK_SAVE = 32786;

// ---- workpiece edits ----
constexpr unsigned IDM_WORK_MERGE = 32895;
constexpr unsigned IDM_WORK_ROTATE = 32826;
constexpr unsigned IDM_WORK_MOVE = 32827;
constexpr unsigned IDM_WORK_OFFSET = 32788;
constexpr unsigned IDM_WORK_CUT = 32817;
constexpr unsigned IDM_WORK_THIN = 32896;

// ---- marking, reference model and picture ----
constexpr unsigned IDM_PAINT_ALL = 32789;
constexpr unsigned IDM_PEEL_PAINT = 32790;
constexpr unsigned IDM_PEEL_PEN = 32820;
constexpr unsigned IDM_HIGHLIGHT_PEN = 32894;
constexpr unsigned IDM_REMOVED_VOLUME = 32822;
constexpr unsigned IDM_BASIC_MODEL = 32851;
constexpr unsigned IDM_DIFFERENCE_PAINT = 32893;
constexpr unsigned IDM_SAVE_IMAGE = 32889;
constexpr unsigned IDM_PRINT = 32815;

// ---- runs ----
constexpr unsigned IDM_RUN_BASE = 32773;  // the resume command is IDM_RUN_BASE + run mode
constexpr unsigned IDM_RUN_REAL = 32774;
constexpr unsigned IDM_RUN_SKIP = 32775;
constexpr unsigned IDM_RUN_RESULT = 32776;
constexpr unsigned IDM_RUN_TIP_PATH = 32777;
constexpr unsigned IDM_RUN_COMMAND_PATH = 32778;
constexpr unsigned IDM_RUN_OPTIMISE = 32831;
constexpr unsigned IDM_FAST_RUN_BASE = 32879;  // the fast resume command is IDM_FAST_RUN_BASE + run mode
constexpr unsigned IDM_FAST_SKIP = 32881;
constexpr unsigned IDM_FAST_RESULT = 32882;
constexpr unsigned IDM_BLOCK_SKIP = 32852;

// ---- stop mode: IDM_STOP_NONE + g_stopMode ----
constexpr unsigned IDM_STOP_NONE = 32853;
constexpr unsigned IDM_STOP_M00 = 32854;
constexpr unsigned IDM_STOP_M01 = 32855;
constexpr unsigned IDM_STOP_SINGLE = 32856;
constexpr unsigned IDM_STOP_DEFINED = 32857;

// ---- interference and the holder, height and chip-width checks, in the order of their values ----
constexpr unsigned IDM_INTERFERENCE_NO = 32837;
constexpr unsigned IDM_INTERFERENCE_ABORT = 32833;
constexpr unsigned IDM_INTERFERENCE_PAUSE = 32897;
constexpr unsigned IDM_ARBOR_CHECK_NO = 32838;
constexpr unsigned IDM_ARBOR_CHECK_OUTPUT = 32874;
constexpr unsigned IDM_ARBOR_CHECK_CUT = 32880;
constexpr unsigned IDM_ARBOR_CHECK_ABORT = 32839;
constexpr unsigned IDM_ARBOR_CHECK_PAUSE = 32898;
constexpr unsigned IDM_HEIGHT_CHECK_NO = 32845;
constexpr unsigned IDM_HEIGHT_CHECK_OUTPUT = 32847;
constexpr unsigned IDM_HEIGHT_CHECK_ABORT = 32846;
constexpr unsigned IDM_HEIGHT_CHECK_PAUSE = 32899;
constexpr unsigned IDM_CHIP_CHECK_NO = 32875;
constexpr unsigned IDM_CHIP_CHECK_OUTPUT = 32876;
constexpr unsigned IDM_CHIP_CHECK_ABORT = 32877;
constexpr unsigned IDM_CHIP_CHECK_PAUSE = 32900;

// ---- run values ----
constexpr unsigned IDM_CONTROL_POINT = 154;
constexpr unsigned IDM_D_OFFSETS = 32841;
constexpr unsigned IDM_H_OFFSETS = 32842;
constexpr unsigned IDM_WORK_COORDINATES = 32884;

// ---- definition files ----
constexpr unsigned IDM_TOOL_FILE = 32781;
constexpr unsigned IDM_CONTROLLER_FILE = 32782;
constexpr unsigned IDM_MACHINE_FILE = 32783;

// ---- display ----
constexpr unsigned IDM_COMMAND_MENU = 213;
constexpr unsigned IDM_TOOL_IMAGE = 32883;
constexpr unsigned IDM_TOOL_DISPLAY = 32816;
constexpr unsigned IDM_BASIC_AXIS = 32828;
constexpr unsigned IDM_PROGRESS_BAR = 32829;
constexpr unsigned IDM_BOUNDARY_BOX = 32840;
constexpr unsigned IDM_PATH_AT_START = 32796;
constexpr unsigned IDM_PATH_AT_RESULT = 32798;
constexpr unsigned IDM_CONSTRUCTION_POINTS = 32800;
constexpr unsigned IDM_DISCOLORATION = 32819;
constexpr unsigned IDM_COLOURS = 32779;
constexpr unsigned IDM_COLOUR_BY_PEN = 32843;
constexpr unsigned IDM_COLOUR_BY_DIRECTION = 32844;
constexpr unsigned IDM_MESH_MODE = 32872;
constexpr unsigned IDM_OPTIMIZE_DRAWING = 32879;
constexpr unsigned IDM_DIFFERENCE_TEMPORARY = 32891;
constexpr unsigned IDM_DIFFERENCE_ALWAYS = 32892;
constexpr unsigned IDM_RESIZE_WORK = 122;
constexpr unsigned IDM_EXPAND_RATE = 32812;

// ---- environment ----
constexpr unsigned IDM_SOUND = 32794;
constexpr unsigned IDM_PITCH = 138;
constexpr unsigned IDM_REPAIR_TOOLS = 128;
constexpr unsigned IDM_DMF_LEVEL_1 = 32864;  // IDM_DMF_LEVEL_1 - 1 + g_dmfSaveLevel
constexpr unsigned IDM_DMF_LEVEL_2 = 32865;
constexpr unsigned IDM_DMF_LEVEL_3 = 32866;
constexpr unsigned IDM_RETENTION_1 = 32867;  // undo and line numbers kept
constexpr unsigned IDM_RETENTION_2 = 32868;  // undo only
constexpr unsigned IDM_RETENTION_3 = 32869;  // line numbers only
constexpr unsigned IDM_RETENTION_4 = 32870;  // neither
constexpr unsigned IDM_INITIAL_CONDITION = 208;
constexpr unsigned IDM_POINT_PATH_OUTPUT = 32793;
constexpr unsigned IDM_HELP = 801;
constexpr unsigned IDM_HOME_PAGE = 32821;
constexpr unsigned IDM_VERSION = 104;

// ---- items the plug-ins add: slots 0-2 ----
constexpr unsigned IDM_MODIFIER_FIRST = 32911;
constexpr unsigned IDM_NCCOM_SWITCH = 32931;
constexpr unsigned IDM_SIMULATOR_FIRST = 32941;
constexpr int kPluginSlots = 3;

// ---- the mouse-mode popup ----
constexpr unsigned IDM_MODE_WATCH_FIRST = 248;  // watch a cell, its first cut only
constexpr unsigned IDM_MODE_WATCH_EVERY = 249;  // watch a cell, every cut
constexpr unsigned IDM_MODE_MEASURE = 250;
constexpr unsigned IDM_MODE_WELDING = 251;
constexpr unsigned IDM_MODE_GRINDER = 252;
constexpr unsigned IDM_MODE_PAPER = 253;
constexpr unsigned IDM_MODE_INSPECT = 254;
constexpr unsigned IDM_MODE_BRUSH = 255;
constexpr unsigned IDM_MODE_SPATULA = 256;
constexpr unsigned IDM_MODE_TURN = 257;
constexpr unsigned IDM_MODE_LIGHT = 261;

}  // namespace kx
