#pragma once
// Menus as a model that back ends render: a menu is a list of items (commands, separators,
// popups); items are found by command id (searched through the popups, depth first) or by
// position. The flag values are the usual MF_ ones (messages.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

namespace kx::platform {

// A menu; 0 is "no menu". Numbers are never reused.
using MenuId = std::uint32_t;
constexpr MenuId NO_MENU = 0;

struct MenuItem {
    unsigned id = 0;     // command id; 0 for separators and popups
    std::string text;    // UTF-8 caption, "&" marks the access key
    unsigned flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MF_BITMAP, breaks
    MenuId submenu = NO_MENU;
    int bitmap = 0;  // bitmap resource of an MF_BITMAP item
};

MenuId CreateMenu();       // a menu bar
MenuId CreatePopupMenu();  // a drop-down or context menu
// Destroys the menu and its popups.
bool DestroyMenu(MenuId menu);
bool IsMenu(MenuId menu);

// Appends an item: with MF_POPUP, idOrPopup is the popup's MenuId; with MF_BITMAP, bitmap names it.
bool AppendMenu(MenuId menu, unsigned flags, std::uintptr_t idOrPopup, std::string_view text, int bitmap = 0);
// Inserts before the item at `position` (MF_BYPOSITION; a position past the end appends) or before
// the item with command `position` (MF_BYCOMMAND, searched through the popups).
bool InsertMenu(MenuId menu, unsigned position, unsigned flags, std::uintptr_t idOrPopup,
                std::string_view text, int bitmap = 0);
// Replaces an item's flags, id and text; a popup keeps its submenu when MF_POPUP is given with it.
bool ModifyMenu(MenuId menu, unsigned position, unsigned flags, std::uintptr_t idOrPopup,
                std::string_view text);
bool RemoveMenu(MenuId menu, unsigned position, unsigned flags);
// Replaces only the text.
bool SetMenuItemText(MenuId menu, unsigned position, unsigned byFlags, std::string_view text);

// Answer the previous state (MF_CHECKED, or MF_GRAYED|MF_DISABLED bits), MENU_NOT_FOUND when missing.
unsigned CheckMenuItem(MenuId menu, unsigned position, unsigned flags);
unsigned EnableMenuItem(MenuId menu, unsigned position, unsigned flags);
// The item's flags, MENU_NOT_FOUND when missing.
unsigned GetMenuState(MenuId menu, unsigned position, unsigned flags);
int GetMenuItemCount(MenuId menu);
// Command id at a position; MENU_NOT_FOUND for a popup, 0 for a separator.
unsigned GetMenuItemID(MenuId menu, int position);
MenuId GetSubMenu(MenuId menu, int position);
std::string GetMenuString(MenuId menu, unsigned position, unsigned flags);
// A copy of the item, or nullptr when missing (valid until the menu changes).
const MenuItem* FindMenuItem(MenuId menu, unsigned position, unsigned flags);

// Drops every menu (part of ResetHost).
void ResetMenus();

}  // namespace kx::platform
