/*
 * Supplies the numbers that the window host, its menus and its back ends exchange, and the helpers
 * that pack two 16-bit values into one message parameter. Some groups are plain codes to compare
 * for equality, such as messages, show commands and button answers. Others are bits to combine and
 * test with a mask, such as the mouse key and menu flags. Message box flags mix both: a word holds
 * several small fields, each to be masked out before it is compared.
 */
#pragma once
// Message, key, show, menu and box numbers of the window host. They keep the values the program's
// window procedures have always used, so handlers read as they always have.

#include <cstdint>

namespace kx::platform {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// ---- window messages -----------------------------------------------------------------------
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_MOVE = 0x0003;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_SETTEXT = 0x000C;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_ERASEBKGND = 0x0014;
constexpr unsigned WM_SHOWWINDOW = 0x0018;
constexpr unsigned WM_WINDOWPOSCHANGED = 0x0047;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_INITDIALOG = 0x0110;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_MENUSELECT = 0x011F;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr unsigned WM_DROPFILES = 0x0233;
// Private message numbers start here and run up to WM_APP; those from WM_APP end below
// WM_REGISTERED_FIRST, so the three ranges do not overlap.
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_APP = 0x8000;
// Messages from RegisterWindowMessage take numbers from here up.
constexpr unsigned WM_REGISTERED_FIRST = 0xC000;

// WM_SIZE kinds.
constexpr unsigned SIZE_RESTORED = 0;
constexpr unsigned SIZE_MINIMIZED = 1;
constexpr unsigned SIZE_MAXIMIZED = 2;

// WM_ACTIVATE states.
constexpr unsigned WA_INACTIVE = 0;
constexpr unsigned WA_ACTIVE = 1;
// Both active states are nonzero, so a handler that only needs active or inactive can test against
// WA_INACTIVE.
constexpr unsigned WA_CLICKACTIVE = 2;

// Mouse and wheel key flags.
constexpr unsigned MK_LBUTTON = 0x0001;
// Each flag has a bit of its own, so held keys and buttons add up: left button with Ctrl is
// 0x0009.
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr int WHEEL_DELTA = 120;

// ---- show commands ---------------------------------------------------------------------------
constexpr int SW_HIDE = 0;
// These are codes, not bits: combining 1 and 2 would give 3, which is SW_MAXIMIZE.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Placement value meaning "let the system choose".
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ---- virtual keys ------------------------------------------------------------------------------
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int VK_NUMPAD0 = 0x60;
// The keypad digits fill 0x60 to 0x69, just below this key, so digit n is VK_NUMPAD0 + n. They
// overlap the ASCII lower-case letters ('a' is 0x61, keypad 1), so a letter must be in capitals
// before it is used as a key code.
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F12 = 0x7B;
constexpr int VK_CANCEL = 0x03;  // Ctrl+Break
// The punctuation keys have codes unrelated to ASCII: the "/" key is 0xBF while the character is
// 0x2F. Turning a key into a character therefore needs a layout lookup.
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;  // "/" and "?"
constexpr int VK_OEM_3 = 0xC0;  // "`" on a US keyboard, "@" on a Japanese one
// Size for a table indexed by key code; valid indexes are 0 to 255.
constexpr int KEY_COUNT = 256;

// ---- menus -----------------------------------------------------------------------------------
constexpr unsigned MF_BYCOMMAND = 0x0000;
// The zero-valued flags cannot be tested with &. An item is enabled when MF_GRAYED and MF_DISABLED
// are both absent, and a lookup is by command when MF_BYPOSITION is absent.
constexpr unsigned MF_ENABLED = 0x0000;
constexpr unsigned MF_UNCHECKED = 0x0000;
constexpr unsigned MF_STRING = 0x0000;
constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_DISABLED = 0x0002;
constexpr unsigned MF_BITMAP = 0x0004;
constexpr unsigned MF_CHECKED = 0x0008;
constexpr unsigned MF_POPUP = 0x0010;
constexpr unsigned MF_MENUBARBREAK = 0x0020;
constexpr unsigned MF_MENUBREAK = 0x0040;
// Says how to find an item and is not part of its state, yet it travels in the same word; its bit
// must stay distinct from the item flags.
constexpr unsigned MF_BYPOSITION = 0x0400;
constexpr unsigned MF_SEPARATOR = 0x0800;
// Answer of the menu queries for an item that is not there.
constexpr unsigned MENU_NOT_FOUND = 0xFFFFFFFFu;

// ---- message boxes ---------------------------------------------------------------------------
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x0002;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_RETRYCANCEL = 0x0005;
// The button sets are numbered 0 to 5 in the low four bits, so mask first and then compare.
// MB_YESNO | MB_DEFBUTTON2 is 0x0104: this mask gives 4, and MB_DEFMASK gives 0x0100.
constexpr unsigned MB_TYPEMASK = 0x000F;
constexpr unsigned MB_ICONHAND = 0x0010;
constexpr unsigned MB_ICONQUESTION = 0x0020;
// The icon values are also codes within their field: 0x0030 contains the bits of both MB_ICONHAND
// and MB_ICONQUESTION, so a single-bit test would confuse them.
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONASTERISK = 0x0040;
constexpr unsigned MB_DEFBUTTON2 = 0x0100;
constexpr unsigned MB_DEFBUTTON3 = 0x0200;
constexpr unsigned MB_DEFMASK = 0x0F00;
constexpr unsigned MB_TOPMOST = 0x00040000;

// Button answers start at 1, so 0 matches none of them.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// ---- cursors (standard slots; the program's own cursors use their resource numbers) ----------
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;

// ---- timers ------------------------------------------------------------------------------------
// Shorter timer intervals are raised to this floor, as the program has always been given.
constexpr unsigned USER_TIMER_MINIMUM = 10;

// ---- packing helpers ---------------------------------------------------------------------------
constexpr unsigned LoWord(std::uintptr_t v) {
    return static_cast<unsigned>(v & 0xFFFF);
}
constexpr unsigned HiWord(std::uintptr_t v) {
    return static_cast<unsigned>((v >> 16) & 0xFFFF);
}
// Signed halves, for coordinates.
constexpr int LoSigned(std::intptr_t v) {
    // The cast to 16 bits restores the sign that LoWord drops: 0xFFF6 gives -10 here but 65526
    // there. Coordinates left of or above the origin need this form.
    return static_cast<std::int16_t>(v & 0xFFFF);
}
constexpr int HiSigned(std::intptr_t v) {
    return static_cast<std::int16_t>((v >> 16) & 0xFFFF);
}
// Each half is masked first, so a negative low value cannot spill into the high half.
// MakeLParam(-10, 20) is 0x0014FFF6, from which LoSigned and HiSigned give back -10 and 20.
// Passing through int32_t makes the result negative when the high half is, also where LParam has
// 64 bits. Values outside 16 bits lose their upper bits.
constexpr LParam MakeLParam(int lo, int hi) {
    return static_cast<LParam>(static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) & 0xFFFF) |
                                                         ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16)));
}
// Unsigned throughout, so a wide WParam keeps zeros above bit 31. A wheel turn of -120 in the high
// half with MK_CONTROL in the low half packs to 0xFF880008; HiWord reads 0xFF88, and HiSigned is
// needed to get -120.
constexpr WParam MakeWParam(unsigned lo, unsigned hi) {
    return (lo & 0xFFFF) | ((hi & 0xFFFFu) << 16);
}

}  // namespace kx::platform
