#pragma once
// Dialog 214: the tool display window. The magazine cells, the picture panel, the parameter list
// and the two arrow buttons are drawn by the window itself; the template holds its three buttons.

#include <array>

#include "platform/dialog.h"

namespace kx::resources {

constexpr int IDD_TOOL_DISPLAY = 214;
constexpr int IDC_TOOL_EDITOR = 1015;
constexpr int IDC_TOOL_FIRST = 1016;
constexpr int IDC_TOOL_CHANGE = 1017;
constexpr int kToolDisplayWidth = 660;
constexpr int kToolDisplayHeight = 180;

inline constexpr std::array<platform::ControlTemplate, 3> kToolDisplayControls = {{
    {platform::ControlKind::button, IDC_TOOL_FIRST, "first", "先頭", 125, 152, 45, 22},
    {platform::ControlKind::button, IDC_TOOL_EDITOR, "editor", "編集", 175, 152, 45, 22},
    {platform::ControlKind::button, IDC_TOOL_CHANGE, "change", "変更", 225, 152, 45, 22},
}};

inline constexpr platform::DialogTemplate kToolDisplayTemplate{
    IDD_TOOL_DISPLAY, "工具表示", kToolDisplayWidth, kToolDisplayHeight, kToolDisplayControls, true, true};

}  // namespace kx::resources
