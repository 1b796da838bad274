// Every Japanese character the status panel and the menus show can be drawn by the font the
// program uses on screen.

#include <gtest/gtest.h>

#include <string>

#include "../platform/qt_shared.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "run/run_state.h"
#include "app/status_panel.h"
#include "definitions/settings.h"
#include "model/run_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "resources/main_menu.h"

namespace kx {
namespace {

using namespace platform;

// Walks the menu depth first, adding each item's text before those of its submenu. Going by
// position reaches entries without relying on their command ids. Texts are joined with no
// separator, since only the characters in them matter later.
void CollectMenu(MenuId menu, std::string& out) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const MenuItem* item = FindMenuItem(menu, static_cast<unsigned>(i), MF_BYPOSITION);
        if (item == nullptr) continue;
        out += item->text;
        if (item->submenu != NO_MENU) CollectMenu(item->submenu, out);
    }
}

TEST(JapaneseFont, ThePanelAndTheMenusHaveEveryCharacterInTheScreenFont) {
    const QtBackend& qt = SharedQt();
    // Windows and drawing run on this headless back end; the Qt one is asked only about its font.
    HeadlessBackend headless;
    ResetHost();
    SetHostBackend(&headless);
    ResetStatusPanel();
    LayOutPanel();
    g_englishUi = 0;
    ASSERT_TRUE(RegisterWindowClass({"FONT", DefWindowProc}));
    CreateParams p;
    p.className = "FONT";
    p.menu = resources::BuildMainMenu();
    const WindowId window = CreateWindow(p);
    g_mainWindow = window;

    std::string texts;
    CollectMenu(GetMenu(window), texts);
    // The panel in each of its states.
    for (int state = NC_CELL_NONE; state <= NC_CELL_PICKED_LINE; ++state) {
        // The state must be set before the draw, because the cell texts read afterwards are those
        // the draw left behind.
        g_ncCellState = state;
        DrawInfoPanel(window);
        for (int cell = 0; cell < kPanelRectCount; ++cell) texts += PanelCellShown(cell).text;
    }
    // These three guard the result: had the menus or a panel state given no Japanese text, nothing
    // would be missing and the check below would pass emptily.
    ASSERT_NE(texts.find("ﾉﾝｽﾄｯﾌﾟ"), std::string::npos);
    ASSERT_NE(texts.find("そこは選択中のNCデータで切削されていません"), std::string::npos);
    ASSERT_NE(texts.find("被切削材"), std::string::npos);

    const std::u32string missing = qt.MissingCharacters(texts);
    EXPECT_TRUE(missing.empty()) << missing.size() << " characters missing from " << qt.FontFamily();
    EXPECT_NE(qt.FontFamily().find("IPA"), std::string::npos) << qt.FontFamily();

    g_ncCellState = 0;
    g_englishUi = 0;
    ResetStatusPanel();
    // The headless back end is a local, so the host must let go of it before the test returns.
    ResetHost();
    SetHostBackend(nullptr);
}

}  // namespace
}  // namespace kx
