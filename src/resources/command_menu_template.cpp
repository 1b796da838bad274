/*
 * Lays the palette's buttons out in a grid and wraps them in a dialog template. The constants turn
 * the button count into rows and a window size, and MakeControls places the buttons by the same
 * constants, so both follow the count together. CommandMenuTemplate builds the result on its first
 * call and returns that same object afterwards.
 */
#include "resources/command_menu_template.h"

#include <array>

#include "resources/main_menu.h"

namespace kx::resources {

namespace {

constexpr int kColumns = 2;
constexpr int kButtonWidth = 74;
constexpr int kButtonHeight = 26;
constexpr int kGap = 4;
// Rounds up so that an odd last button still gets a row: 20 buttons give 10 rows, 21 would give
// 11.
constexpr int kRows = (kPaletteButtonCount + kColumns - 1) / kColumns;
constexpr int kWidth = kGap + kColumns * (kButtonWidth + kGap);
constexpr int kHeight = kGap + kRows * (kButtonHeight + kGap);

using Controls = std::array<platform::ControlTemplate, kPaletteButtonCount>;

// The buttons from the palette's own table, row by row.
Controls MakeControls() {
    Controls controls{};
    const auto buttons = PaletteButtons();
    for (std::size_t i = 0; i < buttons.size() && i < controls.size(); ++i) {
        // Index 5 gives column 1 and row 2, so its corner lies at x 4 + 78 = 82 and y 4 + 2 * 30 =
        // 64.
        const int column = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        controls[i] = {platform::ControlKind::button,
                       static_cast<int>(buttons[i].button),
                       "",
                       buttons[i].japanese,
                       kGap + column * (kButtonWidth + kGap),
                       kGap + row * (kButtonHeight + kGap),
                       kButtonWidth,
                       kButtonHeight};
    }
    return controls;
}

}  // namespace

const platform::DialogTemplate& CommandMenuTemplate() {
    // Has to come before dialog, which is built from it.
    static const Controls controls = MakeControls();
    static const platform::DialogTemplate dialog{
        IDD_COMMAND_MENU, kPaletteCaptionJapanese, kWidth, kHeight, controls, true, false};
    return dialog;
}

}  // namespace kx::resources
