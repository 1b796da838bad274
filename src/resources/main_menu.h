#pragma once
// Menu resource 109, the main window's menu bar, with its Japanese texts and their English twins,
// and the other small resources of the main window: the class name (string 109), the accelerator
// table 109, the labels of the command menu palette and the tool parameter captions.

#include <span>
#include <string>

#include "platform/host.h"
#include "platform/menu.h"
#include "resources/command_ids.h"

namespace kx::resources {

constexpr int IDR_MAIN_MENU = 109;
constexpr int IDS_CLASS_NAME = 109;
constexpr int IDI_MAIN_ICON = 107;
// String resource 109.
constexpr const char* kClassName = "KIRVEX";

// One entry of a menu template, in order: a popup's entries follow it up to its MENU_END.
enum MenuEntryKind : int { MENU_ITEM, MENU_SEPARATOR, MENU_POPUP, MENU_END };
struct MenuEntry {
    MenuEntryKind kind = MENU_ITEM;
    unsigned id = 0;
    const char* japanese = nullptr;
    const char* english = nullptr;
    bool grey = false;  // greyed at start
};

std::span<const MenuEntry> MainMenuEntries();
// Builds the menu bar with the Japanese texts and the greying of the start.
platform::MenuId BuildMainMenu();
// Number of text lines the translation file gives for the menu (popup titles and items).
int MainMenuTextCount();

// Accelerator table 109: "?" and "/" open the version dialog.
std::span<const platform::Accelerator> MainAccelerators();

// The command menu palette: its caption and twenty buttons with the key each sends.
struct PaletteButton {
    unsigned button = 0;
    const char* japanese = nullptr;  // initial label, eight bytes in the Japanese code page
    const char* english = nullptr;   // the four-character word the translation file gives
    int key = 0;                     // virtual key sent to the main window
};
constexpr const char* kPaletteCaptionJapanese = "メニュー";
constexpr const char* kPaletteCaptionEnglish = "Menu";
constexpr int kPaletteButtonCount = 20;
std::span<const PaletteButton> PaletteButtons();

// Tool parameter captions of the tool display window: Japanese at start, English after the
// translation file was read.
constexpr int kToolParamCaptionCount = 19;
struct ToolParamCaption {
    const char* japanese = nullptr;
    const char* english = nullptr;
};
std::span<const ToolParamCaption> ToolParamCaptions();

// Captions of the items plug-ins insert. The switch names the library file it turns off, which
// is dedizor.so here.
constexpr const char* kNcComSwitchEnglish = "Disable dedizor.so(&N)";
constexpr const char* kNcComSwitchJapanese = "dedizor.soの無効化(&N)";

// The whole English translation file: the menu texts in menu order, then the palette caption and
// its twenty words. This is what examples/kirvex.mes holds.
std::string EnglishMessageFile();

}  // namespace kx::resources
