#pragma once
// The pictures of the tool display window: the tool magazine as a chain of eleven cells around
// the ready position, a large picture of the current tool with its dimensions and holder, and
// the parameter list. Everything is drawn into a canvas (the window's image); nothing is drawn in
// no-display mode.

#include <array>
#include <string>

#include "definitions/tool_tables.h"
#include "platform/canvas.h"
#include "platform/surface.h"

namespace kx::display {

// Where things are in the window, from its client size (computed once at creation).
struct ToolDisplayLayout {
    platform::PixelRect panel;
    std::array<platform::PixelRect, 11> cells{};  // 5 the ready position
    platform::PixelRect forward;                  // ">>"
    platform::PixelRect back;                     // "<<"
};
extern ToolDisplayLayout g_toolDialogLayout;
ToolDisplayLayout ComputeToolDisplayLayout(int width, int height);

// The parameter captions; the English set replaces twelve of the Japanese ones.
constexpr int kToolParamCaptions = 23;  // 19 of the list, then the four of the T-throw kind
const char* ToolParamCaption(int index);

// The tool's display name ("No Tool" for a record not in use).
std::string ToolKindName(const ToolRecord& tool);

// The tool at the ready position and the window's title parts the parameter list sets.
struct ToolPictureInput {
    int number = 0;
    ToolRecord tool;
    ToolLengthRecord length;
    ArborRecord holder;
    float shift = 0.0f;
    int pen = 0;
};

// Draws one tool fitted into rect (records by value); nothing for a record not in use. A record
// of no width or no height gets its texts only.
void DrawToolShape(platform::Canvas& dc, const platform::PixelRect& rect, const ToolPictureInput& in);
// Moves the row down 15 pixels and draws the caption and "=%6.2f" of the value there.
void DrawParamBox(platform::Canvas& dc, int caption, platform::PixelRect& row, double value);
// The parameter list right of the panel; answers the window title it sets.
std::string DrawToolParams(platform::Canvas& dc, const platform::PixelRect& panel, const ToolPictureInput& in);

// Mode 1 or 3: the picture panel and the cells; 2: the cells only. The current tool is selected
// in turn for every cell and restored at the end. Answers the window title (empty for mode 2).
std::string PaintToolMagazine(platform::Canvas& dc, int mode);

// The tool number of a cell, brought into 1..last.
int MagazineCellTool(int shownTool, int cell, int lastMagazine);

void ResetToolMagazine();

}  // namespace kx::display
