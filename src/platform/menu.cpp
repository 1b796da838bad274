/*
 * Keeps menus as plain data in one map keyed by menu id, and edits and queries them there without
 * drawing anything. Popups are not nested inside their parents: a parent item stores only the
 * popup's id, which leads back into the same map. Changes to an existing item go through one
 * lookup, which yields the stored item and, for removals and inserts by command, the menu that
 * really holds it. New items are built by one helper, so their fields stay consistent with their
 * flags.
 */
#include "platform/menu.h"

#include <map>

namespace kx::platform {
namespace {

struct MenuData {
    bool bar = false;
    std::vector<MenuItem> items;
};

std::map<MenuId, MenuData> g_menus;
MenuId g_nextMenu = 1;

// The pointer survives the creation of other menus, because std::map does not move its nodes; it
// ends when this menu is erased.
MenuData* Find(MenuId menu) {
    auto it = g_menus.find(menu);
    return it == g_menus.end() ? nullptr : &it->second;
}

// Locates an item by position or by command id (depth first through the popups).
MenuItem* Locate(MenuId menu, unsigned position, unsigned flags, MenuData** owner = nullptr,
                 std::size_t* index = nullptr, int depth = 0) {
    MenuData* data = Find(menu);
    // The depth limit ends the search when popups refer back to each other in a loop. Depths 0 to
    // 16 are searched, so 17 levels at most.
    if (data == nullptr || depth > 16) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (position >= data->items.size()) return nullptr;
        if (owner) *owner = data;
        if (index) *index = position;
        return &data->items[position];
    }
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        MenuItem& item = data->items[i];
        // Popups and separators carry no command, so their id of 0 must not match a search for
        // command 0.
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == position) {
            if (owner) *owner = data;
            if (index) *index = i;
            return &item;
        }
        if (item.flags & MF_POPUP) {
            if (MenuItem* found = Locate(item.submenu, position, flags, owner, index, depth + 1))
                return found;
        }
    }
    return nullptr;
}

// Callers pass lookup bits and item bits in one word; this mask keeps the lookup bit out of the
// stored item. MF_BYPOSITION | MF_CHECKED (0x0408) is stored as 0x0008.
constexpr unsigned kKeptFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_BITMAP |
                                MF_MENUBARBREAK | MF_MENUBREAK;

MenuItem MakeItem(unsigned flags, std::uintptr_t idOrPopup, std::string_view text, int bitmap) {
    MenuItem item;
    item.flags = flags & kKeptFlags;
    // The flags decide which field receives idOrPopup; a separator without MF_POPUP gets neither
    // and keeps id 0 and NO_MENU.
    if (flags & MF_POPUP)
        item.submenu = static_cast<MenuId>(idOrPopup);
    else if (!(flags & MF_SEPARATOR))
        item.id = static_cast<unsigned>(idOrPopup);
    if (!(flags & MF_SEPARATOR)) item.text = std::string(text);
    item.bitmap = bitmap;
    return item;
}

MenuId NewMenu(bool bar) {
    // Counting starts at 1, which leaves 0 free for NO_MENU.
    const MenuId id = g_nextMenu++;
    g_menus[id].bar = bar;
    return id;
}

}  // namespace

MenuId CreateMenu() {
    return NewMenu(true);
}
MenuId CreatePopupMenu() {
    return NewMenu(false);
}

bool DestroyMenu(MenuId menu) {
    MenuData* data = Find(menu);
    if (data == nullptr) return false;
    // The popup ids are copied out first, because erasing the menu destroys the items that hold
    // them.
    std::vector<MenuId> subs;
    for (const MenuItem& item : data->items)
        if (item.flags & MF_POPUP) subs.push_back(item.submenu);
    // Erasing before descending also ends a loop of popups: a second visit finds no entry and
    // returns false.
    g_menus.erase(menu);
    for (MenuId sub : subs) DestroyMenu(sub);
    return true;
}

bool IsMenu(MenuId menu) {
    return Find(menu) != nullptr;
}

bool AppendMenu(MenuId menu, unsigned flags, std::uintptr_t idOrPopup, std::string_view text, int bitmap) {
    MenuData* data = Find(menu);
    if (data == nullptr) return false;
    if ((flags & MF_POPUP) && !IsMenu(static_cast<MenuId>(idOrPopup))) return false;
    data->items.push_back(MakeItem(flags, idOrPopup, text, bitmap));
    return true;
}

bool InsertMenu(MenuId menu, unsigned position, unsigned flags, std::uintptr_t idOrPopup,
                std::string_view text, int bitmap) {
    if ((flags & MF_POPUP) && !IsMenu(static_cast<MenuId>(idOrPopup))) return false;
    if (flags & MF_BYPOSITION) {
        MenuData* data = Find(menu);
        if (data == nullptr) return false;
        // A position past the end is clamped: with 3 items, position 10 inserts at 3.
        const std::size_t at = position > data->items.size() ? data->items.size() : position;
        data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at),
                           MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text, bitmap));
        return true;
    }
    // The command may sit in a nested popup, so the new item goes into the owner that the lookup
    // reports, which need not be the menu passed in.
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (Locate(menu, position, MF_BYCOMMAND, &owner, &index) == nullptr) return false;
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index),
                        MakeItem(flags, idOrPopup, text, bitmap));
    return true;
}

bool ModifyMenu(MenuId menu, unsigned position, unsigned flags, std::uintptr_t idOrPopup,
                std::string_view text) {
    MenuItem* item = Locate(menu, position, flags);
    if (item == nullptr) return false;
    // Tested before the item is overwritten, so a refused change leaves it as it was. The
    // replacement is built with the old bitmap number, since this call takes none.
    if ((flags & MF_POPUP) && !IsMenu(static_cast<MenuId>(idOrPopup))) return false;
    *item = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text, item->bitmap);
    return true;
}

bool RemoveMenu(MenuId menu, unsigned position, unsigned flags) {
    MenuData* owner = nullptr;
    std::size_t index = 0;
    if (Locate(menu, position, flags, &owner, &index) == nullptr) return false;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool SetMenuItemText(MenuId menu, unsigned position, unsigned byFlags, std::string_view text) {
    MenuItem* item = Locate(menu, position, byFlags);
    if (item == nullptr || (item->flags & MF_SEPARATOR)) return false;
    item->text = std::string(text);
    return true;
}

unsigned CheckMenuItem(MenuId menu, unsigned position, unsigned flags) {
    MenuItem* item = Locate(menu, position, flags);
    if (item == nullptr) return MENU_NOT_FOUND;
    const unsigned previous = item->flags & MF_CHECKED;
    if (flags & MF_CHECKED)
        item->flags |= MF_CHECKED;
    else
        item->flags &= ~MF_CHECKED;
    return previous;
}

unsigned EnableMenuItem(MenuId menu, unsigned position, unsigned flags) {
    MenuItem* item = Locate(menu, position, flags);
    if (item == nullptr) return MENU_NOT_FOUND;
    const unsigned previous = item->flags & (MF_GRAYED | MF_DISABLED);
    // Both state bits are replaced together and the others stay. An item with MF_CHECKED |
    // MF_GRAYED (0x0009) given MF_ENABLED becomes 0x0008, and the call returns 0x0001.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

// Compare the answer with MENU_NOT_FOUND before testing single bits: that value has every bit set,
// so a missing item would look checked and grayed.
unsigned GetMenuState(MenuId menu, unsigned position, unsigned flags) {
    const MenuItem* item = Locate(menu, position, flags);
    return item == nullptr ? MENU_NOT_FOUND : item->flags;
}

int GetMenuItemCount(MenuId menu) {
    const MenuData* data = Find(menu);
    // -1 tells a missing menu from an empty one, which gives 0.
    return data == nullptr ? -1 : static_cast<int>(data->items.size());
}

unsigned GetMenuItemID(MenuId menu, int position) {
    const MenuData* data = Find(menu);
    if (data == nullptr || position < 0 || static_cast<std::size_t>(position) >= data->items.size())
        return MENU_NOT_FOUND;
    const MenuItem& item = data->items[static_cast<std::size_t>(position)];
    if (item.flags & MF_POPUP) return MENU_NOT_FOUND;
    return item.id;
}

MenuId GetSubMenu(MenuId menu, int position) {
    const MenuData* data = Find(menu);
    if (data == nullptr || position < 0 || static_cast<std::size_t>(position) >= data->items.size())
        return NO_MENU;
    const MenuItem& item = data->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? item.submenu : NO_MENU;
}

std::string GetMenuString(MenuId menu, unsigned position, unsigned flags) {
    const MenuItem* item = Locate(menu, position, flags);
    return item == nullptr ? std::string() : item->text;
}

// The pointer refers to the stored item itself, so later changes to its text or flags show through
// it.
const MenuItem* FindMenuItem(MenuId menu, unsigned position, unsigned flags) {
    return Locate(menu, position, flags);
}

// The id counter is left alone, so an id kept from before the reset finds nothing instead of a
// newer menu.
void ResetMenus() {
    g_menus.clear();
}

}  // namespace kx::platform
