#pragma once
// The main window's menu: the translation file "kirvex.mes" that switches the interface to
// English, the check marks that mirror the settings, and the greying by program state.
//
// The translation file lists the menu texts strictly in menu order: for each popup of the bar its
// title ("[Title]"), then one line per command item (" Text"), a nested popup's title and its
// items (" Title", "  Item"); separators take no line. Lines that begin with anything else are
// skipped. After the menu come 21 lines for the command menu palette: its caption and the first
// four characters of each of its twenty buttons. A file that is present switches the interface to
// English even when it is empty; texts it does not reach stay Japanese.

#include <array>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "resources/main_menu.h"

namespace kx {

constexpr const char* kMessageFileName = "kirvex.mes";
// A line of the file is read into an 80-byte buffer: at most 79 bytes (counted as the Japanese
// code page counts them) including the line end; a longer line is read in pieces.
constexpr int kMessageLineLimit = 79;

// Caption (slot 0) and the twenty button labels (slots 1-20) of the command menu palette.
extern std::array<std::string, 21> g_commandMenuLabels;
// Captions of the tool parameters of the tool display window.
extern std::array<std::string, resources::kToolParamCaptionCount> g_toolParamCaptions;
// Items that plug-ins inserted into the menu: modifier items (32911 + slot) in the work popup and
// simulator items (32941 + slot) in the run popup. Set by the plug-in initialisation.
extern int g_insertedModifierItems;
extern int g_insertedSimulatorItems;

// A translation file being read: its text (UTF-8, line ends "\n") and the reading position.
struct MessageFileReader {
    std::string text;
    std::size_t pos = 0;
    bool atEnd() const { return pos >= text.size(); }
};

// Turns raw file bytes into the reader's text: CP932 becomes UTF-8, CRLF becomes LF.
MessageFileReader MakeMessageFileReader(std::string_view bytes);
// The next piece of at most kMessageLineLimit bytes up to and including its line end; false at
// the end of the file.
bool ReadRawMessageLine(MessageFileReader& reader, std::string& line);
// The next line that does not begin with "#", a line end or a carriage return.
bool ReadMessageFileLine(MessageFileReader& reader, std::string& line);
// Kinds of ClassifyMessageLine.
enum MessageLineKind : int { MESSAGE_END = 0, MESSAGE_POPUP = 1, MESSAGE_ITEM = 2, MESSAGE_SUBITEM = 3 };
// The next menu text (lines not beginning with "[" or a blank are skipped) and its kind.
int ClassifyMessageLine(MessageFileReader& reader, std::string& text);

// Replace a popup title (by position, keeping the popup) or a command item's text (by id; greyed
// items stay greyed and disabled, the others become enabled, check marks are dropped).
void TranslateMenuPopup(platform::MenuId menu, int position, const std::string& text);
void TranslateMenuItem(platform::MenuId menu, unsigned id, const std::string& text);

// Translates the menu from a reader: the menu texts, the palette and the tool captions.
void TranslateFromMessageFile(platform::MenuId menu, MessageFileReader& reader);
// Opens "kirvex.mes" in the current folder, else in the program folder; when one is found sets
// g_englishUi and translates the menu; otherwise nothing changes.
void LoadMessageFile(platform::MenuId menu);

// Sets every check mark and check-dependent state from the settings, and g_checkPauses.
void UpdateMenuChecks(platform::MenuId menu);
// Grey and enable again the entries a paused run must not reach; the menu bar is redrawn.
void GreyMenusWhilePaused(platform::WindowId window, platform::MenuId menu);
void EnableMenusOnResume(platform::WindowId window, platform::MenuId menu);
// Enables the commands that need a model, once a model exists.
void EnableModelMenus(platform::MenuId menu);

// Width of a UTF-8 text as the Japanese code page counts bytes (ASCII and half-width katakana 1,
// everything else 2).
int Cp932Width(std::string_view text);
// The longest leading part of text whose width is at most width, never splitting a character.
std::string Cp932Prefix(std::string_view text, int width);

// Puts the palette labels, the tool captions and the plug-in item counts back to their start.
void ResetMenuTexts();

}  // namespace kx
