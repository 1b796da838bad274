/*
 * Keeps the main menu's texts, check marks and grey states in step with the program. An optional
 * message file is turned into UTF-8 and its lines are handed to the menu's entries strictly in
 * menu order, then to the command menu's labels, so the order of lines is what ties text to entry.
 * Lengths are counted as bytes of the Japanese code page, although the strings are UTF-8. Check
 * marks are derived afresh from the settings at each update, together with the flag that tells
 * whether a check can pause a run. Greying for a pause and for a new model goes partly by fixed
 * positions, which have to match the menu resource.
 */
#include "app/menus.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/model_state.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/work_settings.h"
#include "model/common.h"
#include "model/nc_services.h"
#include "model/run_values.h"
#include "model/settings_values.h"
#include "platform/files.h"
#include "resources/command_ids.h"
#include "run/run_state.h"

namespace kx {

using namespace platform;

// Slot 0 is the command menu's caption; the buttons start at slot 1, so button i is found at i +
// 1.
std::array<std::string, 21> g_commandMenuLabels;
std::array<std::string, resources::kToolParamCaptionCount> g_toolParamCaptions;
// How many plug-in items stand in the work popup from position 13 on. The greying loops run over
// this count, so it must agree with what was really inserted.
int g_insertedModifierItems = 0;
int g_insertedSimulatorItems = 0;

namespace {

// Byte length of the UTF-8 character that starts with lead (1 for a stray byte).
std::size_t CharLength(unsigned char lead) {
    // The answer is at least 1 for every byte, so the loops that step by it always advance.
    // Callers cut it to the bytes left, for a character broken off at the end of the text.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Width in code page bytes, not on the screen: a kanji of three UTF-8 bytes counts 2, the
// half-width katakana EF BD B1 counts 1. The length must not reach past the text, since the bytes
// are read without another check.
int CharWidth(std::string_view text, std::size_t at, std::size_t length) {
    const auto b = reinterpret_cast<const unsigned char*>(text.data()) + at;
    if (length == 1) return 1;
    // U+FF61..U+FF9F, the half-width katakana, are single bytes in the Japanese code page.
    if (length == 3 && b[0] == 0xEF && ((b[1] == 0xBD && b[2] >= 0xA1) || (b[1] == 0xBE && b[2] <= 0x9F)))
        return 1;
    return 2;
}

std::string StripLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // Takes off every trailing CR and LF, not just one pair.
    return s;
}

// The text of a translated command menu label: the first four bytes of the line's text (padded
// with blanks when the line is shorter, never a line end) before the label's own access-key part.
std::string RelabelPalette(const std::string& label, const std::string& line) {
    // For a label of two kanji followed by (&R), the line "Turn" gives "Turn(&R)" and "Go" gives
    // "Go  (&R)". The prefix is at most 4 wide, so the number of blanks cannot be negative.
    const std::string word = Cp932Prefix(StripLineEnd(line), 4);
    std::string head = word + std::string(static_cast<std::size_t>(4 - Cp932Width(word)), ' ');
    const std::string oldHead = Cp932Prefix(label, 4);
    // The cut is made at the old head's UTF-8 size, 6 bytes for two kanji, not at its width of 4,
    // which would split a character.
    return head + label.substr(oldHead.size());
}

// Hands out the menu texts one after another. Only the end of the file counts here; the kind of
// line is not compared with the kind of entry, so the order alone decides.
struct Translator {
    MessageFileReader& reader;
    bool ended = false;
    // The next text, or false once the file has ended (the rest stays untranslated).
    bool Next(std::string& text) {
        if (ended) return false;
        if (ClassifyMessageLine(reader, text) == MESSAGE_END) {
            ended = true;
            return false;
        }
        return true;
    }
};

}  // namespace

int Cp932Width(std::string_view text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
        width += CharWidth(text, i, n);
        i += n;
    }
    return width;
}

std::string Cp932Prefix(std::string_view text, int width) {
    int used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const int w = CharWidth(text, i, n);
        // A character that does not fit whole ends the prefix, so the result can be narrower than
        // asked: at width 4, one letter and two kanji give the letter and one kanji, width 3.
        if (used + w > width) break;
        used += w;
        i += n;
    }
    return std::string(text.substr(0, i));
}

MessageFileReader MakeMessageFileReader(std::string_view bytes) {
    MessageFileReader reader;
    const std::string text = DefinitionTextToUtf8(bytes);
    reader.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF becomes LF, so that both kinds of file give the same lines; a CR standing alone is
        // kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        reader.text += text[i];
    }
    return reader;
}

// Works like fgets: the line keeps its LF, and a line over the limit is handed out in pieces, the
// rest coming with the next call. False means only that nothing was left to read. The limit must
// be at least 2, or a double-width character would stop the reader from advancing.
bool ReadRawMessageLine(MessageFileReader& reader, std::string& line) {
    line.clear();
    if (reader.atEnd()) return false;
    int used = 0;
    const std::string_view text = reader.text;
    while (reader.pos < text.size()) {
        const std::size_t n =
            std::min(CharLength(static_cast<unsigned char>(text[reader.pos])), text.size() - reader.pos);
        const int w = CharWidth(text, reader.pos, n);
        if (used + w > kMessageLineLimit) break;
        line.append(text.substr(reader.pos, n));
        used += w;
        reader.pos += n;
        if (line.back() == '\n') break;
    }
    return true;
}

bool ReadMessageFileLine(MessageFileReader& reader, std::string& line) {
    while (ReadRawMessageLine(reader, line)) {
        // An empty line arrives as a bare LF and is passed over like a comment. A line that starts
        // with a blank is kept, unlike in a menu's own reading, where the blank is a marker.
        if (line.empty() || line[0] == '#' || line[0] == '\n' || line[0] == '\r') continue;
        return true;
    }
    return false;
}

// The first characters give the kind: "[File]" is a popup named File, " Open" an item, "  Left" an
// entry of a nested popup. Other lines are skipped, comments among them. At the end of the file
// the text is left as it was.
int ClassifyMessageLine(MessageFileReader& reader, std::string& text) {
    std::string line;
    while (ReadRawMessageLine(reader, line)) {
        if (line.empty() || (line[0] != '[' && line[0] != ' ')) continue;
        std::string body = StripLineEnd(line);
        if (body[0] == '[') {
            body.erase(0, 1);
            // The closing bracket may be missing, as when the line was cut at the limit; the text
            // is then taken to its end.
            if (!body.empty() && body.back() == ']') body.pop_back();
            text = body;
            return MESSAGE_POPUP;
        }
        // The size is tested first because a line may hold a single blank, which gives an item
        // with an empty text.
        if (body.size() >= 2 && body[1] == ' ') {
            text = body.substr(2);
            return MESSAGE_SUBITEM;
        }
        text = body.substr(1);
        return MESSAGE_ITEM;
    }
    return MESSAGE_END;
}

void TranslateMenuPopup(MenuId menu, int position, const std::string& text) {
    const MenuItem* item = FindMenuItem(menu, static_cast<unsigned>(position), MF_BYPOSITION);
    if (item == nullptr) return;
    if (item->flags & MF_POPUP) {
        // ModifyMenu replaces the entry's flags as a whole, so the grey state and the submenu have
        // to be handed over again or they would be lost.
        const unsigned keep = item->flags & (MF_GRAYED | MF_DISABLED);
        ModifyMenu(menu, static_cast<unsigned>(position), MF_BYPOSITION | MF_POPUP | keep, item->submenu,
                   text);
    } else if (!(item->flags & MF_SEPARATOR)) {
        SetMenuItemText(menu, static_cast<unsigned>(position), MF_BYPOSITION, text);
    }
}

void TranslateMenuItem(MenuId menu, unsigned id, const std::string& text) {
    if (id == 0) return;
    const unsigned state = GetMenuState(menu, id, MF_BYCOMMAND);
    if (state == MENU_NOT_FOUND) return;
    // Either of the two flags counts as grey and both are set again. The check mark is not carried
    // over; UpdateMenuChecks, which runs later during creation, sets it.
    const unsigned grey = (state & (MF_GRAYED | MF_DISABLED)) ? (MF_GRAYED | MF_DISABLED) : MF_ENABLED;
    ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING | grey, id, text);
}

// Walks each bar entry, then its items, then the entries of a nested popup, before the next bar
// entry. The file needs a line for each of these: asking for one too many makes the search run
// past the command menu's lines to the end of the file. Deeper levels are not visited.
void TranslateFromMessageFile(MenuId menu, MessageFileReader& reader) {
    Translator t{reader};
    std::string text;
    const int bar = GetMenuItemCount(menu);
    for (int p = 0; p < bar; ++p) {
        if (t.Next(text)) TranslateMenuPopup(menu, p, text);
        const MenuId popup = GetSubMenu(menu, p);
        const int count = GetMenuItemCount(popup);
        for (int i = 0; i < count; ++i) {
            const MenuItem* item = FindMenuItem(popup, static_cast<unsigned>(i), MF_BYPOSITION);
            // A separator uses up no line of the file, so separators can be added to the menu
            // without a change to the file.
            if (item == nullptr || (item->flags & MF_SEPARATOR)) continue;
            if (item->flags & MF_POPUP) {
                // The submenu is noted before the translation, because that rewrites the entry the
                // pointer refers to.
                const MenuId nested = item->submenu;
                if (t.Next(text)) TranslateMenuPopup(popup, i, text);
                const int inner = GetMenuItemCount(nested);
                for (int k = 0; k < inner; ++k) {
                    const unsigned id = GetMenuItemID(nested, k);
                    // Separators and popups without an id take no line here.
                    if (id == 0 || id == MENU_NOT_FOUND) continue;
                    if (t.Next(text)) TranslateMenuItem(nested, id, text);
                }
                continue;
            }
            const unsigned id = item->id;
            if (t.Next(text)) TranslateMenuItem(popup, id, text);
        }
    }

    std::string line;
    // Reading goes on where the menu texts stopped: first the caption, cut to 8 code page bytes,
    // then one line for each button in slot order. When the lines run out, the remaining labels
    // stay as they were.
    if (ReadMessageFileLine(reader, line)) g_commandMenuLabels[0] = Cp932Prefix(StripLineEnd(line), 8);
    for (int slot = 1; slot <= resources::kPaletteButtonCount; ++slot) {
        if (!ReadMessageFileLine(reader, line)) break;
        g_commandMenuLabels[static_cast<std::size_t>(slot)] =
            RelabelPalette(g_commandMenuLabels[static_cast<std::size_t>(slot)], line);
    }

    // These captions are built in and not read from the file, so they turn English even when the
    // file ends early.
    const auto captions = resources::ToolParamCaptions();
    for (std::size_t i = 0; i < captions.size(); ++i) g_toolParamCaptions[i] = captions[i].english;
}

// Looks in the current folder first and then in the program's own; the first file that can be read
// is used and the other is not opened. With none, the menu keeps its texts and g_englishUi is not
// touched.
void LoadMessageFile(MenuId menu) {
    // The file is optional: one that is missing is passed over in silence, one that is there but
    // cannot serve (a pipe, a device, gigabytes) is named, and the next place is tried.
    auto read = [](const std::string& path, std::string& bytes) {
        const ReadRefusal why = ReadRegularFile(path, bytes, kMaxMessageFileBytes);
        if (IsNotAFileOfItsKind(why)) ReportRefusedFile(path, why);
        return why == ReadRefusal::none;
    };
    std::string bytes;
    if (!read(kMessageFileName, bytes)) {
        const std::string folder = g_programDir.empty() ? ProgramFolder() : g_programDir;
        if (!read(JoinPaths(folder, kMessageFileName), bytes)) return;
    }
    // Being able to read the file is what switches the language; its content is not examined
    // first, so texts it lacks stay Japanese beside English ones.
    g_englishUi = 1;
    MessageFileReader reader = MakeMessageFileReader(bytes);
    TranslateFromMessageFile(menu, reader);
}

namespace {

void Check(MenuId menu, unsigned id, bool on) {
    CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Checks the item of `ids` chosen by value; the last one takes every value beyond the list.
template <std::size_t N>
void CheckOneOf(MenuId menu, const unsigned (&ids)[N], int value, bool lastTakesRest) {
    // N stands for no choice, and the loop then clears every mark. In a list of four, the value 6
    // marks the last item when it takes the rest and none otherwise; a negative value is treated
    // the same way.
    std::size_t chosen = N;  // none
    if (value >= 0 && static_cast<std::size_t>(value) < N)
        chosen = static_cast<std::size_t>(value);
    else if (lastTakesRest)
        chosen = N - 1;
    for (std::size_t i = 0; i < N; ++i) Check(menu, ids[i], i == chosen);
}

void Grey(MenuId menu, unsigned position, unsigned by, bool grey) {
    // Greyed and disabled are set together, so the entry both looks closed and cannot be chosen.
    // The argument by tells whether the number is a position or a command id.
    EnableMenuItem(menu, position, by | (grey ? (MF_GRAYED | MF_DISABLED) : MF_ENABLED));
}

// The entries a paused run greys: by position in the NC and work popups, the D offset item by its
// id (simulator items inserted before it would shift its position), the definition-file popup as a
// whole.
void SetPausedEntries(WindowId window, MenuId menu, bool grey) {
    // The positions count separators too. Items 4 to 6 of the work popup are left alone, and
    // plug-in items follow from 13. An entry added to or moved in these popups needs the numbers
    // changed here.
    const MenuId nc = GetSubMenu(menu, 0);
    for (unsigned p = 0; p <= 2; ++p) Grey(nc, p, MF_BYPOSITION, grey);
    const MenuId work = GetSubMenu(menu, 1);
    for (unsigned p = 0; p <= 3; ++p) Grey(work, p, MF_BYPOSITION, grey);
    for (unsigned p = 7; p <= 12; ++p) Grey(work, p, MF_BYPOSITION, grey);
    for (int k = 0; k < g_insertedModifierItems; ++k)
        Grey(work, 13u + static_cast<unsigned>(k), MF_BYPOSITION, grey);
    Grey(menu, IDM_D_OFFSETS, MF_BYCOMMAND, grey);
    Grey(menu, 3, MF_BYPOSITION, grey);
    // The definition popup stands in the bar itself, and the bar shows its new state only once it
    // is drawn again.
    DrawMenuBar(window);
}

}  // namespace

// Can be called as often as wanted, since each mark is set or cleared from the present settings.
// It has to follow a change of a check mode, because g_checkPauses is worked out here as well.
void UpdateMenuChecks(MenuId menu) {
    Check(menu, IDM_SOUND, g_soundsOn != 0);
    Check(menu, IDM_PATH_AT_START, g_pathAtStart != 0);
    Check(menu, IDM_PATH_AT_RESULT, g_pathAtResult != 0);
    Check(menu, IDM_CONSTRUCTION_POINTS, g_constructionPointsOn != 0);
    Check(menu, IDM_BOUNDARY_BOX, g_boundaryBoxOn != 0);
    static constexpr unsigned kStop[] = {IDM_STOP_NONE, IDM_STOP_M00, IDM_STOP_M01, IDM_STOP_SINGLE, IDM_STOP_DEFINED};
    CheckOneOf(menu, kStop, g_runSession.core.stopMode, false);
    static constexpr unsigned kInterference[] = {IDM_INTERFERENCE_NO, IDM_INTERFERENCE_ABORT, IDM_INTERFERENCE_PAUSE};
    CheckOneOf(menu, kInterference, g_interferenceMode, false);
    static constexpr unsigned kArbor[] = {IDM_ARBOR_CHECK_NO, IDM_ARBOR_CHECK_OUTPUT, IDM_ARBOR_CHECK_CUT, IDM_ARBOR_CHECK_ABORT, IDM_ARBOR_CHECK_PAUSE};
    CheckOneOf(menu, kArbor, g_arborCheckMode, true);
    static constexpr unsigned kHeight[] = {IDM_HEIGHT_CHECK_NO, IDM_HEIGHT_CHECK_OUTPUT, IDM_HEIGHT_CHECK_ABORT, IDM_HEIGHT_CHECK_PAUSE};
    CheckOneOf(menu, kHeight, g_heightCheckMode, true);
    static constexpr unsigned kChip[] = {IDM_CHIP_CHECK_NO, IDM_CHIP_CHECK_OUTPUT, IDM_CHIP_CHECK_ABORT, IDM_CHIP_CHECK_PAUSE};
    CheckOneOf(menu, kChip, g_chipCheckMode, true);
    Check(menu, IDM_OPTIMIZE_DRAWING, g_optimizeDrawing != 0);
    Check(menu, IDM_MESH_MODE, g_meshMode != 0);
    Check(menu, IDM_COLOUR_BY_DIRECTION, g_colourMode != 0);
    Check(menu, IDM_COLOUR_BY_PEN, g_colourMode == 0);
    // In mesh mode neither colouring can be chosen, but the mark still shows which one applies
    // after it.
    Grey(menu, IDM_COLOUR_BY_PEN, MF_BYCOMMAND, g_meshMode != 0);
    Grey(menu, IDM_COLOUR_BY_DIRECTION, MF_BYCOMMAND, g_meshMode != 0);
    // The NC-comment switch exists only when its plug-in is loaded.
    if (GetMenuState(menu, IDM_NCCOM_SWITCH, MF_BYCOMMAND) != MENU_NOT_FOUND)
        Check(menu, IDM_NCCOM_SWITCH, g_ncComEnabled == 0);
    Check(menu, IDM_BASIC_AXIS, g_basicAxisOn != 0);
    Check(menu, IDM_COMMAND_MENU, g_commandMenuShown != 0);
    Check(menu, IDM_TOOL_IMAGE, g_toolDisplayOn != 0);
    Check(menu, IDM_TOOL_DISPLAY, g_toolDialogVisible != 0);
    Check(menu, IDM_PROGRESS_BAR, g_progressBarOn != 0);
    static constexpr unsigned kSaveLevel[] = {IDM_DMF_LEVEL_1, IDM_DMF_LEVEL_2, IDM_DMF_LEVEL_3};
    // Levels count from 1 and the list from 0, so level 1 marks the first item; a level outside 1
    // to 3 marks none.
    CheckOneOf(menu, kSaveLevel, g_dmfSaveLevel - 1, false);
    // Two switches make four levels: undo with cell lines is the first, undo alone the second,
    // cell lines alone the third, neither the fourth.
    const int retention = g_keepUndo ? (g_keepCellLines ? 0 : 1) : (g_keepCellLines ? 2 : 3);
    static constexpr unsigned kRetention[] = {IDM_RETENTION_1, IDM_RETENTION_2, IDM_RETENTION_3, IDM_RETENTION_4};
    CheckOneOf(menu, kRetention, retention, false);
    // Once a model exists the retention level is fixed: the popup is greyed and stays so.
    if (ModelExists()) Grey(GetSubMenu(menu, 5), 5, MF_BYPOSITION, true);
    Check(menu, IDM_DIFFERENCE_ALWAYS, g_differenceMode == 1);
    Check(menu, IDM_DIFFERENCE_TEMPORARY, g_differenceMode != 1);

    // Set when at least one of the five checks is in its pausing mode. The spindle check counts
    // too, though it has no marks in this menu.
    g_checkPauses = (g_interferenceMode == 2 || g_arborCheckMode == ARBOR_CHECK_STOP ||
                     g_heightCheckMode == TOOL_CHECK_STOP || g_chipCheckMode == TOOL_CHECK_STOP ||
                     g_spindleCheckMode == 2)
                        ? 1
                        : 0;
}

void GreyMenusWhilePaused(WindowId window, MenuId menu) {
    SetPausedEntries(window, menu, true);
}

// Enables the same entries outright, with no memory of how they stood before the pause.
void EnableMenusOnResume(WindowId window, MenuId menu) {
    SetPausedEntries(window, menu, false);
}

// Called once there is a model to work on. Most entries are simply enabled; a few also depend on a
// setting and are greyed again when it does not allow them.
void EnableModelMenus(MenuId menu) {
    for (unsigned id : {IDM_WORK_SAVE, IDM_WORK_MERGE, IDM_WORK_ROTATE, IDM_WORK_MOVE, IDM_WORK_OFFSET, IDM_WORK_CUT, IDM_WORK_THIN})
        Grey(menu, id, MF_BYCOMMAND, false);
    for (int k = 0; k < g_insertedModifierItems; ++k)
        Grey(menu, IDM_MODIFIER_FIRST + static_cast<unsigned>(k), MF_BYCOMMAND, false);
    for (unsigned id : {IDM_PAINT_ALL, IDM_PEEL_PAINT, IDM_HIGHLIGHT_PEN}) Grey(menu, id, MF_BYCOMMAND, false);
    // Peeling by pen needs the colouring by pen, and the removed volume needs the undo data, so
    // each follows its setting.
    Grey(menu, IDM_PEEL_PEN, MF_BYCOMMAND, g_colourMode != 0);
    Grey(menu, IDM_REMOVED_VOLUME, MF_BYCOMMAND, g_keepUndo == 0);
    Grey(menu, IDM_BASIC_MODEL, MF_BYCOMMAND, false);
    // Without a Basic Model there is nothing to compare with, and the entry is left in the state
    // it had.
    if (!g_basicModelPath.empty()) Grey(menu, IDM_DIFFERENCE_PAINT, MF_BYCOMMAND, false);
    Grey(menu, IDM_PRINT, MF_BYCOMMAND, false);
    Grey(menu, IDM_SAVE_IMAGE, MF_BYCOMMAND, false);
}

// Must run before LoadMessageFile, because the translated button labels keep the access-key part
// of the texts set here.
void ResetMenuTexts() {
    g_commandMenuLabels[0] = resources::kPaletteCaptionJapanese;
    const auto buttons = resources::PaletteButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) g_commandMenuLabels[i + 1] = buttons[i].japanese;
    const auto captions = resources::ToolParamCaptions();
    for (std::size_t i = 0; i < captions.size(); ++i) g_toolParamCaptions[i] = captions[i].japanese;
    g_insertedModifierItems = 0;
    g_insertedSimulatorItems = 0;
}

}  // namespace kx
