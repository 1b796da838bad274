// The command menu palette as a user drives it: the real start-up on the headless back end with the
// palette shown at start, its buttons clicked by script lines, and what the main window did with
// the keys they sent.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/main_window.h"
#include "block_startup.h"
#include "definitions/settings.h"
#include "display/lattice.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "resources/main_menu.h"
#include "ui/command_menu.h"
#include "ui/wiring.h"

namespace kx {
namespace {

using namespace platform;

constexpr int kF10 = 0x79, kF11 = 0x7A;
constexpr int kPalette = 226;

// What the user saw at one moment of the script ("key 122", F11, takes a look).
struct Look {
    WindowId palette = NO_WINDOW;
    int palettes = 0;  // windows made from the palette's template
    bool visible = false;
    std::string caption;
    std::map<int, std::string> labels;
    int shown = -1;
    bool checked = false;
    WindowId main = NO_WINDOW, foreground = NO_WINDOW, focus = NO_WINDOW;
    int picked[2] = {0, 0};
    int skip = -1;
    float azimuth = 0, elevation = 0;
    std::uint64_t viewHash = 0;
};

std::vector<Look> g_looks;
void (*g_realHandleKey)(WindowId, unsigned, WParam, LParam) = nullptr;

std::vector<WindowId> Palettes() {
    std::vector<WindowId> found;
    for (WindowId w : AllWindows()) {
        const DialogTemplate* t = GetDialogTemplate(w);
        if (t != nullptr && t->id == kPalette) found.push_back(w);
    }
    return found;
}

std::uint64_t ViewHash() {
    const Surface* image = GetWindowImage(g_mainWindow);
    std::uint64_t h = 1469598103934665603ull;
    for (int y = g_viewRect.top; y < g_viewRect.bottom; ++y)
        for (int x = g_viewRect.left; x < g_viewRect.right; ++x) {
            h ^= image->GetPixel(x, y);
            h *= 1099511628211ull;
        }
    return h;
}

void TakeLook() {
    Look look;
    const std::vector<WindowId> palettes = Palettes();
    look.palettes = static_cast<int>(palettes.size());
    look.palette = g_commandMenuDialog;
    if (IsWindow(g_commandMenuDialog)) {
        look.visible = IsWindowVisible(g_commandMenuDialog);
        look.caption = GetWindowText(g_commandMenuDialog);
        for (const resources::PaletteButton& b : resources::PaletteButtons())
            look.labels[static_cast<int>(b.button)] =
                GetDlgItemText(g_commandMenuDialog, static_cast<int>(b.button));
    }
    look.shown = g_commandMenuShown;
    look.checked = (GetMenuState(g_mainMenu, 213, MF_BYCOMMAND) & MF_CHECKED) != 0;
    look.main = g_mainWindow;
    look.foreground = GetForegroundWindow();
    look.focus = GetFocus();
    look.picked[0] = g_pickedCell[0];
    look.picked[1] = g_pickedCell[1];
    look.skip = display::g_skipNextPick;
    look.azimuth = g_viewAzimuth;
    look.elevation = g_viewElevation;
    look.viewHash = ViewHash();
    g_looks.push_back(std::move(look));
}

// F11 takes a look, F12 closes the palette as its close box does, F10 asks for the palette once
// more; every other key is the main window's.
void HandleKeyWithLooks(WindowId window, unsigned message, WParam key, LParam l) {
    if (message == WM_KEYDOWN && key == static_cast<WParam>(kF11)) return TakeLook();
    if (message == WM_KEYDOWN && key == static_cast<WParam>(VK_F12))
        return DialogUserEscape(g_commandMenuDialog);
    if (message == WM_KEYDOWN && key == static_cast<WParam>(kF10)) return CreateCommandMenu(window);
    g_realHandleKey(window, message, key, l);
}

class CommandMenuTest : public test::BlockStartupTest {
  protected:
    void SetUp() override {
        BlockStartupTest::SetUp();
        g_looks.clear();
    }
    // Starts the program on the block with the palette shown, runs the script and closes the
    // window; the translation file makes it English.
    void Run(const std::string& script, bool english = false, bool everyLineRuns = true) {
        if (english) dir_.write("kirvex.mes", resources::EnglishMessageFile());
        backend_->AddScript("wait 200\n" + script + "\nclose\n");
        InstallServices();
        g_realHandleKey = g_appServices.handleKey;
        g_appServices.handleKey = HandleKeyWithLooks;
        ASSERT_EQ(StartOnBlock("[Save]\nVIEW_P=1\n"
                               "[DMFdata]\nINITIAL SIZE=(0,0,-30,120,80,0)\nDATA_LEVEL=1\n"
                               "[Define]\nPITCH(WORK)=0.25\nPITCH(MOVE)=0.5\nMAX MAGAZINE=20\nSOUND=OFF\n"),
                  0);
        if (everyLineRuns) {
            EXPECT_TRUE(backend_->ScriptErrors().empty()) << backend_->ScriptErrors().front();
        }
    }
};

TEST_F(CommandMenuTest, ThePaletteShowsTheLabelsOfTheLanguageWithTheirAccessKeys) {
    struct Case {
        bool english;
        const char* caption;
        std::map<int, std::string> some;
    };
    const Case cases[] = {
        {false, "メニュー", {{165, "初期(&R)"}, {218, "拡大(&W)"}, {216, " XZ (&8)"}, {220, "保存(&B)"}}},
        {true,
         "Menu",
         {{165, "Init(&R)"},
          {218, "Wide(&W)"},
          {216, " XZ (&8)"},
          {182, "Up  (&U)"},
          {217, "-15 (&5)"},
          {220, "Save(&B)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        g_looks.clear();
        Run("key 122", c.english);
        ASSERT_EQ(g_looks.size(), 1u);
        const Look& look = g_looks[0];
        EXPECT_EQ(look.palettes, 1);
        EXPECT_TRUE(look.visible);
        EXPECT_EQ(look.caption, c.caption);
        for (const auto& [id, text] : c.some) EXPECT_EQ(look.labels.at(id), text) << id;
        // Every button keeps the access-key part of the key it sends.
        for (const resources::PaletteButton& b : resources::PaletteButtons()) {
            const std::string& label = look.labels.at(static_cast<int>(b.button));
            ASSERT_GE(label.size(), 4u);
            EXPECT_EQ(label.substr(label.size() - 4), std::string("(&") + static_cast<char>(b.key) + ")")
                << b.button;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(CommandMenuTest, WideFromThePaletteThenAClickOnTheViewPicksNoCell) {
    struct Case {
        const char* action;
        bool picks;
    };
    const Case cases[] = {
        {"click 226 218", false},  // "Wide" on the palette
        {"key W", true},           // the same key on the keyboard
        {"click 226 220", true},   // "Save" (the snapshot) leaves the next pick alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        g_looks.clear();
        // Inspection mode: a click on the view picks the cell under it. The pointer rests on the
        // work first, where the keyboard's W zooms in.
        Run(std::string("command 254\nmouse move 640 400\n") + c.action +
            "\nmouse ldown 640 400\nmouse lup 640 400\nkey 122");
        ASSERT_EQ(g_looks.size(), 1u);
        const Look& look = g_looks[0];
        if (c.picks) {
            EXPECT_GE(look.picked[0], 0);
        } else {
            EXPECT_EQ(look.picked[0], -1);
            EXPECT_EQ(look.picked[1], 0);
        }
        EXPECT_EQ(look.skip, 0);  // the click used the skip up
        TearDown();
        SetUp();
    }
}

TEST_F(CommandMenuTest, PaletteButtonsTurnTheViewAsTheirKeysDoAndHandTheKeyboardBack) {
    // " XZ " looks along Y from above (0, 90); "Up" lowers by ten, and 80 becomes 85.
    Run("key 122\nclick 226 216\nclick 226 182\nkey 122");
    ASSERT_EQ(g_looks.size(), 2u);
    const Look before = g_looks[0];
    const Look fromPalette = g_looks[1];
    EXPECT_EQ(fromPalette.azimuth, 0.0f);
    EXPECT_EQ(fromPalette.elevation, 85.0f);
    EXPECT_NE(fromPalette.viewHash, before.viewHash);
    EXPECT_NE(fromPalette.main, NO_WINDOW);
    EXPECT_EQ(fromPalette.foreground, fromPalette.main);
    EXPECT_EQ(fromPalette.focus, fromPalette.main);

    TearDown();
    SetUp();
    g_looks.clear();
    Run("key 8\nkey U\nkey 122");
    ASSERT_EQ(g_looks.size(), 1u);
    EXPECT_EQ(g_looks[0].azimuth, 0.0f);
    EXPECT_EQ(g_looks[0].elevation, 85.0f);
    EXPECT_EQ(g_looks[0].viewHash, fromPalette.viewHash);
}

TEST_F(CommandMenuTest, WithCtrlHeldThePaletteUndoesWhereTheKeyboardCopiesTheView) {
    // The palette's keys do not come from the front window: Ctrl+C copies only from the keyboard.
    Run("keydown 17\nclick 226 221\nkeyup 17");
    EXPECT_EQ(backend_->ClipboardChanges(), 0);
    TearDown();
    SetUp();
    Run("keydown 17\nkey C\nkeyup 17");
    EXPECT_EQ(backend_->ClipboardChanges(), 1);
}

TEST_F(CommandMenuTest, AClosedPaletteIsMadeAgainByTheMenuCommandAndThereIsNeverASecond) {
    Run("key 122\nkey 121\nkey 122\nkey 123\nkey 122\ncommand 213\nkey 122\ncommand 213\nkey 122\ncommand "
        "213\nkey 122");
    ASSERT_EQ(g_looks.size(), 6u);
    const Look& start = g_looks[0];
    EXPECT_TRUE(start.visible && start.checked && start.shown == 1 && start.palettes == 1);
    // Asked for once more: the same one, still shown.
    EXPECT_EQ(g_looks[1].palette, start.palette);
    EXPECT_EQ(g_looks[1].palettes, 1);
    EXPECT_TRUE(g_looks[1].visible);
    // Closed by the user: gone, and the menu's check and the saved flag follow.
    const Look& closed = g_looks[2];
    EXPECT_EQ(closed.palette, NO_WINDOW);
    EXPECT_EQ(closed.palettes, 0);
    EXPECT_EQ(closed.shown, 0);
    EXPECT_FALSE(closed.checked);
    // The menu command makes it again, hides it and shows the same one.
    const Look& again = g_looks[3];
    EXPECT_NE(again.palette, NO_WINDOW);
    EXPECT_EQ(again.palettes, 1);
    EXPECT_TRUE(again.visible && again.checked && again.shown == 1);
    EXPECT_EQ(again.caption, "メニュー");
    EXPECT_EQ(again.foreground, again.main);
    EXPECT_EQ(g_looks[4].palette, again.palette);
    EXPECT_FALSE(g_looks[4].visible);
    EXPECT_EQ(g_looks[4].shown, 0);
    EXPECT_EQ(g_looks[5].palette, again.palette);
    EXPECT_EQ(g_looks[5].palettes, 1);
    EXPECT_TRUE(g_looks[5].visible);
    // At the end the palette went with the main window, and the settings kept it shown.
    EXPECT_EQ(g_commandMenuDialog, NO_WINDOW);
    EXPECT_NE(test::ReadFileBytes(dir_.file("kirvex.ini")).find("VIEW_P=1"), std::string::npos);
}

TEST_F(CommandMenuTest, AHiddenPaletteCannotBeClicked) {
    Run("command 213\nclick 226 218\ncommand 213\nclick 226 9999\nclick 226 218", false, false);
    // Hidden, then shown again: only the click on the hidden palette and the one on a button it
    // does not have fail.
    ASSERT_EQ(backend_->ScriptErrors().size(), 2u);
    EXPECT_EQ(backend_->ScriptErrors()[0], "click 226 218");
    EXPECT_EQ(backend_->ScriptErrors()[1], "click 226 9999");
}

}  // namespace
}  // namespace kx
