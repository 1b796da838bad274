/*
 * Finds the settings file, reads its sections in a fixed order and spreads the values over the
 * program's globals. ReadSettings works out the start-up and program folders and loads the file;
 * ReadSettingsFrom then runs the section readers, whose order matters because folders read early
 * are used to locate files later. Values marked as given beforehand win over the file. Run values
 * are gathered in a RunSettings copy and returned to the caller. ResetSettings brings back the
 * start-up state.
 */
#include "definitions/settings.h"

#include <algorithm>
#include <cctype>

#include "definitions/colour_file.h"
#include "definitions/settings_reading.h"
#include "definitions/def_syntax.h"
#include "definitions/tool_settings.h"
#include "definitions/work_settings.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace kx {

// After ReadSettings this names the file in the start-up folder or, when that could not be loaded,
// the one in the program folder, whether or not it exists.
std::string g_settingsPath;
std::string g_programPath;
// Stays relative when the help is found in the start-up folder, otherwise it starts with the
// program folder.
std::string g_helpPath;

Settings g_settings;
OriginBlock g_originBlock;
std::string g_ncFolderSetting;
std::string g_lengthFolder;
int g_lengthAppend = 0;
// 0 for NO or an unknown word, 1 for FIXED, 2 for AUTO.
int g_lengthNaming = 0;
int g_xOutputFactor = 1;

int g_torqueMode = 0;
// 0 for NO, 2 for ESCAPE, 1 for other text, including the default OPTIMIZE.
int g_optCutMode = 1;
// 0 NO, 1 ESCAPE, 2 MAXOPTF, 3 for other text.
int g_optAirCutMode = 1;
// 0 NO, 1 YES, 3 BINARY, 4 BINARY-OPEN, 2 for other text.
int g_cutDataMode = 0;
int g_cutDataAutoName = 0;
std::string g_cutDataSuffixTxt = "TXT";
std::string g_cutDataSuffixBin = "BIN";
// 0 NO, 1 YES, 2 for other text, including the default OPEN.
int g_optNcMode = 2;
int g_optNcAutoName = 0;
std::string g_optNcSuffix = "ONC";
double g_approachFeed = 0.0;
float g_escapeWidth = 0.0f;
float g_escapeHeight = 3.0f;
std::string g_optNcFolder;
std::string g_cutDataFolder;
int g_peakFilter = 1;

int g_rightDragSwitch = 0;
int g_wheelReverse = 0;
int g_savePlacement = 0;
int g_saveWorkColours = 0;
int g_saveToolColours = 0;
int g_saveLineColours = 0;
int g_saveBackground = 0;
int g_commandMenuShown = 0;
int g_syncMode = 0;
int g_syncTotal = 0;
// Counted from 0, while SYNC NO in the file counts from 1.
int g_syncNo = 0;

// Compares only the length of word and ignores case, so "append" matches APPEN and "None" matches
// NO. Where one keyword begins another, callers have to test the longer one first.
bool ValueStartsWith(std::string_view value, std::string_view word) {
    if (value.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // std::toupper is defined only for unsigned char values and EOF, so a byte above 127 must
        // not reach it as a negative char.
        const auto a = static_cast<unsigned char>(value[i]);
        const auto b = static_cast<unsigned char>(word[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

namespace settings_reading {

using platform::ProfileFile;

std::string Text(const ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def,
                 std::size_t size) {
    return ini.GetString(section, key, def, size);
}

int Integer(const ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def) {
    // The default is text and goes through the same conversion as a value from the file.
    return ConvertIntegerText(Text(ini, section, key, def));
}

double Number(const ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def) {
    return ConvertNumberText(Text(ini, section, key, def));
}

float Float(const ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def) {
    return static_cast<float>(Number(ini, section, key, def));
}

int Flag(const ProfileFile& ini, std::string_view section, std::string_view key, std::string_view def,
         std::string_view word) {
    // Text that does not begin with word counts as 0, misspellings included: with YES as the word,
    // "yes" gives 1 and "ON" gives 0.
    return ValueStartsWith(Text(ini, section, key, def), word) ? 1 : 0;
}

}  // namespace settings_reading

namespace {

using platform::ProfileFile;
using namespace settings_reading;

// File names are appended to the result directly, so it must end in a separator. A backslash
// counts as one, and an empty string becomes "/".
std::string WithTrailingSlash(std::string s) {
    if (s.empty() || (s.back() != '/' && s.back() != '\\')) s += '/';
    return s;
}

// All three folders fall back to g_startDir, which has to be set before. ReadTableFiles searches
// them later.
void ReadTableFolders(const ProfileFile& ini) {
    g_settings.ttlFolder = Text(ini, "Table", "Target_TTLdir", g_startDir);
    g_settings.ctlFolder = Text(ini, "Table", "Target_CTLdir", g_startDir);
    g_settings.mtlFolder = Text(ini, "Table", "Target_MTLdir", g_startDir);
}

void ReadDmfData(const ProfileFile& ini, RunSettings& run) {
    constexpr std::string_view s = "DMFdata";
    g_settings.dmfFolder = Text(ini, s, "Target_DMFdir", g_startDir);
    g_settings.workFolder = g_settings.dmfFolder;
    const std::string save = Text(ini, s, "SAVE_LEVEL", "1");
    // Only 2 and 3 are acted on, by the first character; other text leaves the level as it was.
    if (!save.empty() && save[0] == '2') g_dmfSaveLevel = 2;
    else if (!save.empty() && save[0] == '3') g_dmfSaveLevel = 3;
    const std::string data = Text(ini, s, "DATA_LEVEL", "1");
    // Only the first character counts, so "25" gives level 2. An empty value is taken as 1.
    SetDataLevel(data.empty() ? 1 : data[0] - '0');
    g_stlFilter = Flag(ini, s, "STL FILTER", "OFF", "ON");
    g_bottomFilter = Flag(ini, s, "BOTTOM FILTER", "OFF", "ON");
    g_stlCheck = Flag(ini, s, "STL CHECK", "OFF", "ON");
    g_dmfIntValues = Flag(ini, s, "VALUE TYPE", "REAL", "INT");
    // The box from the file is skipped only when both a work file and a work box were given;
    // otherwise it would overwrite the given box.
    if (!(g_workFileGiven && g_workBoxGiven)) {
        ParseInitialSize(Text(ini, s, "INITIAL SIZE", "(0,0,0,100,100,30)"));
        ParseInitialSize2(Text(ini, s, "INITIAL SIZE2", "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)"));
    }
    // A path already set has priority, then BASIC MODEL, then BASIC DMF. Only a file that is
    // actually located replaces the path and sets the given flag.
    std::string basic = g_basicModelPath;
    if (basic.empty()) {
        basic = Text(ini, s, "BASIC MODEL", "");
        if (basic.empty()) basic = Text(ini, s, "BASIC DMF", "");
    }
    if (!basic.empty()) {
        std::string located;
        if (LocateDefinitionFile(g_settings.dmfFolder, basic, located) != 0) {
            g_basicModelPath = located;
            g_basicModelGiven = 1;
        }
    }
    g_shareMode = Flag(ini, s, "SHARE MODE", "NO", "YES");
    SetShareName(Text(ini, s, "SHARE NAME", "KIRVEXDMF", kShareNameSize));
    // A negative redraw count would never come round; it means "not at all", as 0 does.
    const int every = Integer(ini, s, "SYNC DISPLAY", "0");
    // The redraw count applies in share mode alone; without it the run gets 0 whatever SYNC
    // DISPLAY says.
    run.redrawEvery = g_shareMode == 1 ? std::max(0, every) : 0;
}

void ReadOutputData(const ProfileFile& ini) {
    g_ncFolderSetting = Text(ini, "NCdata", "Target_NCdir", g_startDir);
    g_settings.ncFile = Text(ini, "NCdata", "Target_NCfile", "");

    constexpr std::string_view s = "OUTPUTdata";
    g_settings.logFolder = Text(ini, s, "Target_LOGdir", "");
    g_lengthFolder = Text(ini, s, "Target_LENGTHdir", "");
    g_settings.verifyFolder = Text(ini, s, "Target_VERIFYdir", "");
    g_settings.verifySuffix = Text(ini, s, "VERIFY SUFFIX", "txt", kVerifySuffixSize);
    // Matched on APPEN, so APPEND passes as well as the short form.
    g_lengthAppend = Flag(ini, s, "CREATE MODE(LENGTH)", "NEW", "APPEN");
    g_settings.verifyAppend = Flag(ini, s, "CREATE MODE(VERIFY)", "NEW", "APPEN");
    const std::string lengthNaming = Text(ini, s, "NAMING MODE(LENGTH)", "NO");
    if (ValueStartsWith(lengthNaming, "FIXED")) g_lengthNaming = 1;
    else if (ValueStartsWith(lengthNaming, "AUTO")) g_lengthNaming = 2;
    else g_lengthNaming = 0;
    // Only AUTO is stored; another word leaves verifyNaming unchanged.
    if (ValueStartsWith(Text(ini, s, "NAMING MODE(VERIFY)", "FIXED"), "AUTO")) g_settings.verifyNaming = 2;
    if (ValueStartsWith(Text(ini, s, "MACHINE TYPE", "MC"), "LATHE")) g_xOutputFactor = 2;
}

void ReadOptimize(const ProfileFile& ini) {
    constexpr std::string_view s = "Optimize";
    g_torqueMode = Flag(ini, s, "V-VALUE", "VOLUME", "TORQUE");
    const std::string cut = Text(ini, s, "OPT-CUT", "OPTIMIZE");
    g_optCutMode = ValueStartsWith(cut, "NO") ? 0 : ValueStartsWith(cut, "ESCAPE") ? 2 : 1;
    const std::string air = Text(ini, s, "OPT-AIRCUT", "ESCAPE");
    if (ValueStartsWith(air, "NO")) g_optAirCutMode = 0;
    else if (ValueStartsWith(air, "ESCAPE")) g_optAirCutMode = 1;
    else if (ValueStartsWith(air, "MAXOPTF")) g_optAirCutMode = 2;
    else g_optAirCutMode = 3;
    const std::string data = Text(ini, s, "CUT-DATA", "NO");
    // BINARY-OPEN is tested before BINARY, because the shorter word is its beginning and would
    // otherwise take mode 4 as mode 3.
    if (ValueStartsWith(data, "NO")) g_cutDataMode = 0;
    else if (ValueStartsWith(data, "YES")) g_cutDataMode = 1;
    else if (ValueStartsWith(data, "BINARY-OPEN")) g_cutDataMode = 4;
    else if (ValueStartsWith(data, "BINARY")) g_cutDataMode = 3;
    else g_cutDataMode = 2;
    g_cutDataAutoName = Flag(ini, s, "CUT-DATA NAME MODE", "FIXED", "AUTO");
    // Suffixes longer than 15 characters are cut to 15.
    g_cutDataSuffixTxt = Text(ini, s, "CUT-DATA SUFFIX(TXT)", "TXT", kOutputSuffixSize);
    g_cutDataSuffixBin = Text(ini, s, "CUT-DATA SUFFIX(BIN)", "BIN", kOutputSuffixSize);
    const std::string nc = Text(ini, s, "OPT-NC", "OPEN");
    g_optNcMode = ValueStartsWith(nc, "NO") ? 0 : ValueStartsWith(nc, "YES") ? 1 : 2;
    g_optNcAutoName = Flag(ini, s, "OPT-NC NAME MODE", "FIXED", "AUTO");
    g_optNcSuffix = Text(ini, s, "OPT-NC SUFFIX", "ONC", kOutputSuffixSize);
    // The approach value is read for compatibility; the optimised output always approaches at 0.
    g_approachFeed = ConvertNumberText(Text(ini, s, "V-APPROACH", "0.1"));
    g_approachFeed = 0.0;
    g_escapeWidth = Float(ini, s, "ESCAPE-WIDTH", "0.0");
    g_escapeHeight = Float(ini, s, "ESCAPE-HEIGHT", "3.0");
    g_optNcFolder = Text(ini, s, "Target_OPT-NCdir", "");
    g_cutDataFolder = Text(ini, s, "Target_CUT-DATAdir", "");
    // Tested against OFF rather than ON, so an unknown word leaves the filter on.
    g_peakFilter = ValueStartsWith(Text(ini, s, "PEAK FILTER", "ON"), "OFF") ? 0 : 1;
}

// path is input and output: when given is set it holds the name to look up, otherwise the name
// comes from the [Table] section. Afterwards it holds what the lookup delivered.
void LocateTableFile(const ProfileFile& ini, std::string_view key, std::string_view def, int given,
                     const std::string& folder, std::string& path) {
    const std::string name = given ? path : Text(ini, "Table", key, def);
    std::string located;
    LocateDefinitionFile(folder, name, located);
    path = located;
}

// Needs the folders from ReadTableFolders. The paths stored here are the ones the definition
// readers open, such as mtlPath for ReadMachineFile.
void ReadTableFiles(const ProfileFile& ini) {
    LocateTableFile(ini, "TOOL_TABLE", "atc.ttl", g_ttlGiven, g_settings.ttlFolder, g_defFiles.ttlPath);
    LocateTableFile(ini, "CONTROLLER_TABLE", "hanuc.ctl", g_ctlGiven, g_settings.ctlFolder, g_defFiles.ctlPath);
    LocateTableFile(ini, "MACHINE_TABLE", "oguma.mtl", g_mtlGiven, g_settings.mtlFolder, g_defFiles.mtlPath);
}

// A text the editor-link plug-in may rewrite in place: it gets a 256-byte buffer.
void OfferToEditorPlugin(void (*entry)(char*), std::string& text) {
    // A plug-in without this entry leaves the text as it is.
    if (entry == nullptr) return;
    char buffer[kEditorTextSize] = {};
    text.copy(buffer, std::min(text.size(), kEditorTextSize - 1));
    entry(buffer);
    // The plug-in may have filled the buffer to its last byte; the assignment below needs a
    // terminator.
    buffer[kEditorTextSize - 1] = '\0';
    text = buffer;
}

// The main editor is settled first, including any rewrite by the plug-in, because the result is
// the default for the table, settings and viewer programs below.
void ReadExecEditor(const ProfileFile& ini) {
    constexpr std::string_view s = "ExecEditor";
    g_editorProgram = Text(ini, s, "EXEC_PROGRAM", "notepad", kEditorTextSize);
    if (g_editorPlugin.execProgram != nullptr) {
        OfferToEditorPlugin(g_editorPlugin.execProgram, g_editorProgram);
        g_editorKind = 99;
    }
    g_editorOption = Text(ini, s, "EXEC_OPTION", "%1", kEditorTextSize);
    OfferToEditorPlugin(g_editorPlugin.execOption, g_editorOption);
    g_editorMacroNo = Integer(ini, s, "EXEC_MACRO_NO", "-1");
    g_editorMacroName = Text(ini, s, "EXEC_MACRO_NAME", "KIRVEXJUMP.MAC");
    g_editorSelectOpen = Flag(ini, s, "SELECT OPEN", "NO", "YES");
    g_editorCloseEnd = Flag(ini, s, "CLOSE END", "NO", "YES");
    // From here on a key left out means the same program as EXEC_PROGRAM.
    g_ttlEditorProgram = Text(ini, s, "EXEC_TTL_EDITOR", g_editorProgram, kEditorTextSize);
    g_ctlEditorProgram = Text(ini, s, "EXEC_CTL_EDITOR", g_editorProgram, kEditorTextSize);
    g_mtlEditorProgram = Text(ini, s, "EXEC_MTL_EDITOR", g_editorProgram, kEditorTextSize);
    g_iniEditorProgram = Text(ini, s, "EXEC_INI_EDITOR", g_editorProgram, kEditorTextSize);
    g_defEditorProgram = Text(ini, s, "EXEC_DEF_EDITOR", g_editorProgram, kEditorTextSize);
    g_cutDataViewer = Text(ini, s, "EXEC_MON_EDITOR", g_editorProgram, kEditorTextSize);

    g_settings.selfExecOption = Text(ini, "ExecSelf", "EXEC_OPTION", "-X2 VERDO!.NC");
}

void ReadMouseSaveSync(const ProfileFile& ini) {
    const bool downByDefault = g_osVersionCode == 1;
    const std::string move = Text(ini, "Mouse", "MOVE SWITCH", downByDefault ? "RBUTTONDOWN" : "RBUTTONCLICK");
    // An unknown word falls back to the same choice as a missing key, which depends on the system
    // version code.
    if (ValueStartsWith(move, "RBUTTONDOWN")) g_rightDragSwitch = 1;
    else if (ValueStartsWith(move, "RBUTTONCLICK")) g_rightDragSwitch = 0;
    else g_rightDragSwitch = downByDefault ? 1 : 0;
    g_wheelReverse = Flag(ini, "Mouse", "WHEEL ZOOM", "NO", "REVERSE");

    constexpr std::string_view s = "Save";
    g_savePlacement = ini.GetInt(s, "DISPLAY", 0);
    g_saveWorkColours = ini.GetInt(s, "WORK COLOR", 0);
    g_saveToolColours = ini.GetInt(s, "TOOL COLOR", 0);
    g_saveLineColours = ini.GetInt(s, "LINE COLOR", 0);
    g_saveBackground = ini.GetInt(s, "BACKGROUND", 0);
    if (!g_cmdWindowGiven) {
        // Held to screen coordinates, as on the command line: the window's edges are position plus
        // size, which must not overflow.
        constexpr int kLimit = 32767;
        auto placement = [&](std::string_view key) {
            return std::clamp(ini.GetInt(s, key, -1), -kLimit, kLimit);
        };
        // The height comes before the width in this array. An edge without a key gets -1.
        g_cmdWindowRect[0] = placement("X");
        g_cmdWindowRect[1] = placement("Y");
        g_cmdWindowRect[2] = placement("HEIGHT");
        g_cmdWindowRect[3] = placement("WIDE");
    }
    g_settings.showState = ini.GetInt(s, "SHOW", 1);
    g_commandMenuShown = ini.GetInt(s, "VIEW_P", 0);
    g_toolDialogVisible = ini.GetInt(s, "VIEW_T", 0);

    const std::string mode = Text(ini, "Sync", "SYNC MODE", "NO");
    g_syncMode = ValueStartsWith(mode, "SYNC")      ? SYNC_MODE_SYNC
                 : ValueStartsWith(mode, "MAPFILE") ? SYNC_MODE_MAPFILE
                                                    : SYNC_MODE_NO;
    g_settings.syncShareName = Text(ini, "Sync", "SHARE NAME", "KIRVEXSYNC", kShareNameSize);
    // The synchronisation area has a state byte for each of eight instances: a count or an index
    // beyond them would address bytes outside it.
    g_syncTotal = std::clamp(Integer(ini, "Sync", "SYNC TOTAL", "0"), 0, kMaxSyncInstances);
    // SYNC NO 3 becomes index 2; a missing key or 0 would give -1 and is raised to 0, and with
    // eight instances a 12 ends at 7.
    g_syncNo = std::clamp(Integer(ini, "Sync", "SYNC NO", "0") - 1, 0, kMaxSyncInstances - 1);
}

// Called after both [Define] blocks, so colours from the given file replace the ones read there.
void ReadCommandLineColourFile() {
    if (!g_ctcGiven) return;
    // A bare name is looked for in the start-up folder; one with a separator is used as it stands.
    const std::string path = HasPathSeparator(g_ctcFileArg) ? g_ctcFileArg : g_startDir + g_ctcFileArg;
    if (ReadColourFile(path) != 0) CopyColoursFromEdit();
    // Cleared even when the file could not be read, so a later reading of the settings does not
    // try it again.
    g_ctcGiven = 0;
}

}  // namespace

// Fills the panel's rectangles as left, top, right, bottom. The table is cleared first, so slots
// that are not set here, such as 19, 23 and 63, are all zero.
void LayOutPanel() {
    g_panelRects = {};
    auto set = [](int slot, int l, int t, int r, int b) { g_panelRects[slot] = PanelRect{l, t, r, b}; };
    set(0, 140, 0, 220, 15);
    set(1, 220, 0, 0, 15);
    set(2, 0, 0, 140, 0);
    set(3, 5, 5, 135, 20);
    set(4, 5, 22, 135, 37);
    set(5, 5, 117, 48, 132);
    set(6, 48, 117, 91, 132);
    set(7, 91, 117, 135, 132);
    set(8, 5, 132, 55, 147);
    set(9, 55, 132, 95, 147);
    set(10, 95, 132, 135, 147);
    set(11, 5, 82, 70, 97);
    set(12, 70, 82, 135, 97);
    set(13, 5, 97, 70, 112);
    set(14, 71, 97, 103, 112);
    set(15, 103, 97, 135, 112);
    // Three rows of four columns, 15 units apart with tops at 37, 52 and 67. Each column has its
    // own run of slots starting at 16, 20, 24 and 28.
    for (int i = 0; i < 3; ++i) {
        const int top = 37 + 15 * i;
        const int bottom = 52 + 15 * i;
        set(16 + i, 5, top, 20, bottom);
        set(20 + i, 20, top, 35, bottom);
        set(24 + i, 35, top, 65, bottom);
        set(28 + i, 65, top, 135, bottom);
    }
    // Twelve rows of two columns: row 2 runs from 180 to 195 in slots 34 and 46. Slots 32 and 44
    // are set again after the loop to span the whole row, so those two calls must stay behind it.
    for (int j = 0; j < 12; ++j) {
        const int top = 150 + 15 * j;
        const int bottom = 165 + 15 * j;
        set(32 + j, 5, top, 65, bottom);
        set(44 + j, 65, top, 135, bottom);
    }
    set(32, 5, 150, 135, 165);
    set(44, 0, 150, 135, 165);
    // Seven rows starting at 333, in slots 56 to 62 and 64 to 70; the last runs from 423 to 438.
    for (int k = 0; k < 7; ++k) {
        const int top = 333 + 15 * k;
        const int bottom = 348 + 15 * k;
        set(56 + k, 5, top, 65, bottom);
        set(64 + k, 65, top, 135, bottom);
    }
}

// Reads six numbers, the lower corner first, and stores them as written: (0,0,0,100,100,30) gives
// a maximum of 100, 100, 30. Text without a bracket is read from its start. pos is carried from
// call to call, so the order of the reads is the order in the text.
void ParseInitialSize(std::string_view text) {
    WorkGrid& grid = g_workGrid;
    const std::size_t open = text.find('(');
    int pos = open == std::string_view::npos ? 0 : static_cast<int>(open);
    grid.workBoxMin[0] = ReadDoubleField(pos, text);
    grid.workBoxMin[1] = ReadDoubleAfterComma(pos, text);
    grid.workBoxMin[2] = ReadDoubleAfterComma(pos, text);
    grid.workBoxMax[0] = ReadDoubleAfterComma(pos, text);
    grid.workBoxMax[1] = ReadDoubleAfterComma(pos, text);
    grid.workBoxMax[2] = ReadDoubleAfterComma(pos, text);
}

// Reads an alignment word and three numbers for each axis. The text
// (LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0) gives align -1 on all axes and sizes 100, 200 and 50.
void ParseInitialSize2(std::string_view text) {
    struct AxisWords {
        std::string_view letters;
        std::string_view minus;
        std::string_view plus;
    };
    constexpr AxisWords kAxes[3] = {{"LRC", "LEFT", "RIGHT"}, {"FBC", "FRONT", "BACK"}, {"BTC", "BOTTOM", "TOP"}};
    // Built apart from g_originBlock and assigned at the end, so nothing of an earlier text
    // survives in it.
    OriginBlock block;
    std::size_t pos = 0;
    for (int axis = 0; axis < 3; ++axis) {
        std::size_t at = std::string_view::npos;
        // Looks for the first letter that can start a word of this axis; brackets, blanks and
        // digits are passed over.
        for (std::size_t i = pos; i < text.size() && at == std::string_view::npos; ++i) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
            if (kAxes[axis].letters.find(c) != std::string_view::npos) at = i;
        }
        // With no word left, this axis and the ones after it keep the defaults of OriginBlock.
        if (at == std::string_view::npos) break;
        const std::string_view word = text.substr(at);
        // A word that is neither the minus nor the plus side, such as one starting with C, gives
        // 0.
        block.align[axis] = ValueStartsWith(word, kAxes[axis].minus)  ? -1
                            : ValueStartsWith(word, kAxes[axis].plus) ? 1
                                                                      : 0;
        int column = static_cast<int>(at);
        block.size[axis] = ReadDoubleAfterComma(column, text);
        block.minus[axis] = ReadDoubleAfterComma(column, text);
        block.plus[axis] = ReadDoubleAfterComma(column, text);
        // The next search starts behind the numbers just read, since the F in LEFT would otherwise
        // be taken for the start of the Y word. Going at least one character on keeps the search
        // moving when no number was read.
        pos = static_cast<std::size_t>(std::max(column, static_cast<int>(at) + 1));
    }
    g_originBlock = block;
}

// Expects g_startDir to be set, as several folder defaults come from it. Table folders have to be
// read before table files, and the colour file comes after the [Define] blocks.
RunSettings ReadSettingsFrom(const ProfileFile& ini) {
    // A value whose key the file leaves out keeps what it has: its default, or what the command
    // line gave (the move pitch of -P).
    RunSettings run = g_runSettings;
    g_perspective = 1;
    LayOutPanel();
    g_ncCellState = 0;
    ReadTableFolders(ini);
    ReadDmfData(ini, run);
    ReadOutputData(ini);
    ReadOptimize(ini);
    ReadDefineFirstBlock(ini, run);
    ReadTableFiles(ini);
    ReadExecEditor(ini);
    ReadDefineSecondBlock(ini);
    ReadMouseSaveSync(ini);
    ReadCommandLineColourFile();
    // Comes after all section readers, so an unattended run overrides what the file says about
    // displays and dialogs.
    if (g_noDisplay) {
        g_progressBarOn = 1;
        g_toolDisplayOn = 0;
        g_pathAtResult = 0;
        g_toolDialogVisible = 0;
    }
    return run;
}

RunSettings ReadSettings() {
    // Set first, because the settings path, the folder defaults and the help lookup below are
    // built from it.
    g_startDir = WithTrailingSlash(platform::CurrentFolder());
    g_settingsPath = HasPathSeparator(g_iniFileArg) ? g_iniFileArg : g_startDir + g_iniFileArg;

    // The program's own path: the host may have set it from the command line; else the running
    // executable. A folder of two characters or fewer (the root) means the start-up folder.
    if (g_programPath.empty()) g_programPath = platform::ProgramFolder() + "kirvex";
    const std::string folder = platform::FolderPart(g_programPath);
    g_programDir = folder.size() <= 2 ? g_startDir : folder;

    // Regular files only: a pipe would block the start-up, a device never ends.
    platform::ProfileFile ini;
    if (!platform::FileExists(g_settingsPath) || !ini.Load(g_settingsPath)) {
        // An absolute name stays as it is; others are looked for in the program folder.
        g_settingsPath = platform::JoinPaths(g_programDir, g_iniFileArg);
        // When this file is missing too, ini stays empty and the readers work with their default
        // texts.
        if (platform::FileExists(g_settingsPath)) ini.Load(g_settingsPath);
    }

    const std::string help = "HELP/index.htm";
    g_helpPath = platform::FileExists(g_startDir + help) ? help : g_programDir + help;

    return ReadSettingsFrom(ini);
}

// Repeats the initial values of the globals defined above, so a changed default has to be changed
// in both places. The tool, work and [Define] values are reset by their own functions at the end.
void ResetSettings() {
    g_settingsPath.clear();
    g_programPath.clear();
    g_helpPath.clear();
    g_settings = Settings{};
    g_dmfSaveLevel = 1;
    g_dmfIntValues = 0;
    g_stlFilter = g_stlCheck = 0;
    g_progressBarOn = 1;
    g_originBlock = OriginBlock{};
    // ReadSettingsFrom starts from this value, so without the reset old run values would carry
    // over wherever the file leaves out a key.
    g_runSettings = RunSettings{};
    g_ncFolderSetting.clear();
    g_lengthFolder.clear();
    g_lengthAppend = 0;
    g_lengthNaming = 0;
    g_xOutputFactor = 1;
    g_torqueMode = 0;
    g_optCutMode = 1;
    g_optAirCutMode = 1;
    g_cutDataMode = 0;
    g_cutDataAutoName = 0;
    g_cutDataSuffixTxt = "TXT";
    g_cutDataSuffixBin = "BIN";
    g_optNcMode = 2;
    g_optNcAutoName = 0;
    g_optNcSuffix = "ONC";
    g_approachFeed = 0.0;
    g_escapeWidth = 0.0f;
    g_escapeHeight = 3.0f;
    g_optNcFolder.clear();
    g_cutDataFolder.clear();
    g_peakFilter = 1;
    g_rightDragSwitch = g_wheelReverse = 0;
    g_savePlacement = g_saveWorkColours = g_saveToolColours = g_saveLineColours = g_saveBackground = 0;
    g_commandMenuShown = 0;
    g_syncMode = SYNC_MODE_NO;
    g_syncTotal = g_syncNo = 0;
    ResetDefineSettings();
    ResetWorkSettings();
    ResetWorkGridSettings();
    ResetToolSettings();
}

}  // namespace kx
