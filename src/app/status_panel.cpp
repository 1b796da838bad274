/*
 * Draws the main window's information panel and answers clicks on it. The panel is a set of
 * numbered cells whose rectangles are in g_panelRects; a public draw function first calls Ready,
 * which attaches the shared canvas to the window's image, then writes its cells, mostly through
 * Pane, which also records them in g_shown. PanelCellAt turns a point into a cell number and
 * HandlePanelClick acts on that number, by posting a menu command, flipping a display flag or
 * resuming or ending a paused run. InstallStatusPanel connects the drawing to the paint hooks and
 * the run.
 */
#include "app/status_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/controller_link.h"
#include "app/main_window.h"
#include "run/run_observer.h"
#include "run/run_state.h"
#include "run/run_stops.h"
#include "app/title.h"
#include "definitions/controller_file.h"
#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "display/mouse_mode.h"
#include "display/shaded_render.h"
#include "model/nc_services.h"
#include "model/picked_points.h"
#include "model/run_values.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_move.h"
#include "resources/command_ids.h"

namespace kx {

using platform::PaneLook;
using platform::WindowId;

// The sign is a mark of its own: a positive number is drawn red, others yellow, and the digits
// shown are the absolute value.
int g_pickedLineNo = 0;
// 1 shows the control point as the run holds it; 0 adds g_workOffset and puts an m after the axis
// letters. A click on cells 24 to 26 or 28 to 30 flips it.
int g_controlPointInProgram = 1;
// 1 shows the last edit point as stored; 0 adds g_workOffset. A click on cells 34 to 36 or 46 to
// 48 flips it.
int g_measuredPointInWork = 1;
platform::Rect g_clientRect;
MeasureResult g_measure;

namespace {

// The last text and look of each cell, read back through PanelCellShown. Code that draws without
// Pane must update its entry itself.
std::array<PaneShown, kPanelRectCount> g_shown;
// Shared by the whole panel. It draws into the image that Ready attached last, so the helpers
// below count on a Ready call before them.
platform::Canvas g_panelDc;

// Cells 19, 23, 27, 31, 44 and 63 are never drawn.
bool IsDrawnCell(int cell) {
    // The range test lets Pane index g_shown and g_panelRects without a check of its own.
    return cell >= 0 && cell < kPanelRectCount && cell != 19 && cell != 23 && cell != 27 && cell != 31 &&
           cell != 44 && cell != 63;
}

platform::Rect CellRect(int cell) {
    const PanelRect& r = g_panelRects[static_cast<std::size_t>(cell)];
    return {r.left, r.top, r.right, r.bottom};
}

// The window's image for panel drawing; false when nothing is to be drawn.
bool Ready(WindowId window) {
    if (g_noDisplay || !platform::IsWindow(window)) return false;
    platform::Surface* image = platform::GetWindowImage(window);
    if (image == nullptr) return false;
    g_panelDc.Attach(image);
    // Each draw starts without a clip left over from an earlier one.
    g_panelDc.ClearClip();
    return true;
}

void Pane(int cell, std::string_view text, PaneLook look) {
    // Cells that are not drawn are dropped before anything is recorded, so their entry in g_shown
    // stays as it was.
    if (!IsDrawnCell(cell)) return;
    PaneShown& shown = g_shown[static_cast<std::size_t>(cell)];
    shown.text = std::string(text);
    shown.look = look;
    shown.drawn = true;
    g_panelDc.StatusPane(CellRect(cell), text, look);
}

std::string Format(const char* format, double value) {
    // The format must hold a single conversion for a double. A text of more than 63 characters is
    // cut, not written past the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string FormatLong(const char* format, long value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string AxisLabel(int axis, char suffix) {
    std::string text = "\t";
    text += g_axisLetters[axis];
    // Suffix 0 means none: the letter X gives "X" with 0 and "Xm" with 'm', each after the leading
    // tab.
    if (suffix != 0) text += suffix;
    return text;
}

std::string PitchText() {
    return Format(Tr("\tPitch:%5.3f\t", "\t精度:%5.3f\t"), g_pitch);
}

// The label of a button cell, as drawn raised.
std::string ButtonLabel(int cell) {
    switch (cell) {
        case 4:
            return Tr("\tControl Point", "\t制御点座標値");
        case 11:
            return Tr("\tD-Code", "\t径補正値");
        case 12:
            return Tr("\tH-Code", "\t長補正値");
        case 13:
            return Tr("\tWorkpiece", "\tﾜｰｸ座標");
        case 14:
            return "\tGET";
        case 15:
            return "\tPUT";
        case 56:
            return Tr("\tWork\t", "\t被切削材\t");
        case 64:
            return PitchText();
        default:
            // The empty text also marks a cell as no button: RedrawButtonCell draws nothing for
            // it.
            return {};
    }
}

void DrawButton(int cell, PaneLook look) {
    Pane(cell, ButtonLabel(cell), look);
}

// Cell 3: the controller's name, centred, in its own colours.
void DrawControllerName() {
    const platform::Rect r = CellRect(3);
    const platform::Colour text = platform::MakeColour(g_ctlNameColours[0], g_ctlNameColours[1], g_ctlNameColours[2]);
    const platform::Colour back = platform::MakeColour(g_ctlNameColours[3], g_ctlNameColours[4], g_ctlNameColours[5]);
    g_panelDc.FillRect(r, back);
    int w = 0, h = 0;
    g_panelDc.MeasureText(g_ctlName, &w, &h);
    // A name wider than the cell starts left of it: with a cell of 100 and a text of 140 the
    // offset is -20, and the clip cuts 20 off at each end. The earlier clip is put back
    // afterwards.
    const platform::Rect saved = g_panelDc.clip();
    g_panelDc.SetClip(r);
    g_panelDc.DrawText(r.left + (r.width() - w) / 2, r.top + (r.height() - h) / 2, g_ctlName, text);
    g_panelDc.SetClip(saved);
    // This cell is drawn without Pane, so its record is written by hand.
    PaneShown& shown = g_shown[3];
    shown.text = g_ctlName;
    shown.look = PaneLook::borderless;
    shown.drawn = true;
}

// Moves the shared edge of cells 0 and 1 in one step, so that no gap or overlap arises between
// them.
void SetSplit(int x) {
    g_panelRects[0].right = x;
    g_panelRects[1].left = x;
}

int TextWidth(std::string_view text) {
    int w = 0, h = 0;
    g_panelDc.MeasureText(text, &w, &h);
    return w;
}

const char* const kMotionNames[] = {"RAPID", "LINE", "ARC(CW)", "ARC(CCW)", "OTHER"};

int MotionIndex(int motion) {
    // Motions outside 0 to 3 become 4, the "OTHER" entry, which keeps the index inside the
    // five-entry format tables.
    return motion >= 0 && motion <= 3 ? motion : 4;
}

bool LookAheadHoldsLines() {
    // True only when readIndex names a line that was read ahead and lies inside the arrays;
    // DrawNcDataCell uses it as an index right after this test.
    return g_lookAheadServing && g_lookAheadLines.readIndex < g_lookAheadLines.count &&
           g_lookAheadLines.readIndex >= 0 && g_lookAheadLines.readIndex < LOOK_AHEAD_MAX;
}

void DrawPickedLine() {
    // Both cells blank; the line number right-aligned in red (a line that cut) or yellow.
    Pane(0, "", PaneLook::sunken);
    // Pane is used here for the empty background only. The texts are drawn over it directly,
    // because the number needs a colour of its own.
    Pane(1, "", PaneLook::sunken);
    const platform::Rect r0 = CellRect(0);
    // Both 120 and -120 show as "120: "; only the colour tells them apart.
    const std::string number = FormatLong("%ld: ", std::labs(static_cast<long>(g_pickedLineNo)));
    int w = 0, h = 0;
    g_panelDc.MeasureText(number, &w, &h);
    const platform::Colour colour =
        g_pickedLineNo > 0 ? platform::MakeColour(255, 0, 0) : platform::MakeColour(255, 255, 0);
    // The text ends 2 pixels before the cell's right edge: with the edge at 220 and a width of 40
    // it starts at 178.
    g_panelDc.DrawText(r0.right - 2 - w, r0.top + (r0.height() - h) / 2, number, colour);
    // Replaces the empty text that Pane recorded above.
    g_shown[0].text = number;
    std::string text;
    if (g_readerPlugin >= 0) {
        static const char* const kFormats[] = {"RAPID    %9.3f,%9.3f,%9.3f", "LINE     %9.3f,%9.3f,%9.3f",
                                               "ARC(CW)  %9.3f,%9.3f,%9.3f", "ARC(CCW) %9.3f,%9.3f,%9.3f",
                                               "OTHER    %9.3f,%9.3f,%9.3f"};
        // With a reader plug-in the motion and target of its record are shown in place of the NC
        // text.
        const PluginPathRecord& rec = g_runReaderRecord;
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, kFormats[MotionIndex(rec.code)], rec.target[0], rec.target[1],
                      rec.target[2]);
        text = buffer;
    } else {
        text = g_runSession.ncCellText;
    }
    const platform::Rect r1 = CellRect(1);
    g_panelDc.MeasureText(text, &w, &h);
    const platform::Rect saved = g_panelDc.clip();
    // A line longer than the cell is cut at the cell's edge.
    g_panelDc.SetClip(r1);
    g_panelDc.DrawText(r1.left + 3, r1.top + (r1.height() - h) / 2, text, platform::kPaneText);
    g_panelDc.SetClip(saved);
    g_shown[1].text = text;
}

}  // namespace

std::string FormatPanelLength(double value) {
    // The unit divisor decides the decimals: 12.5 shows as 12.500 with 1000, as 12.50 with 100 and
    // as 12.5000 with any other value.
    if (g_unitDivisor == 1000) return Format("\t\t%9.3f", value);
    if (g_unitDivisor == 100) return Format("\t\t%8.2f", value);
    return Format("\t\t%10.4f", value);
}

const PaneShown& PanelCellShown(int cell) {
    // Static, so the reference stays valid for a cell number out of range.
    static const PaneShown none;
    if (cell < 0 || cell >= kPanelRectCount) return none;
    return g_shown[static_cast<std::size_t>(cell)];
}

void DrawInfoPanel(WindowId window) {
    if (!Ready(window)) return;
    g_clientRect = platform::GetClientRect(window);
    // The strip's right end and the column's lower end follow the window's size, so they are set
    // before anything is drawn.
    g_panelRects[1].right = g_clientRect.right;
    g_panelRects[2].bottom = g_clientRect.bottom;
    // The background comes first; drawn later it would cover the other cells of the column.
    Pane(2, "", PaneLook::raised);
    DrawControllerName();
    DrawButton(4, PaneLook::raised);
    for (int cell : {16, 17, 18}) Pane(cell, "\t+", PaneLook::raised);
    for (int cell : {20, 21, 22}) Pane(cell, "\t-", PaneLook::raised);
    DrawControlPointLabels(window);
    // The 1 asks for all three axes, since a full repaint cannot leave out those that did not
    // move.
    DrawControlPointCells(window, 1);
    for (int cell : {11, 12, 13}) DrawButton(cell, PaneLook::raised);
    // The controller link's GET and PUT buttons (the link plug-in that sets the flag offers both).
    if (g_controllerLinkSupported) {
        DrawButton(14, PaneLook::raised);
        DrawButton(15, PaneLook::raised);
    }
    DrawStopModeButtons(window);
    DrawMeasuredPointLabels(window);
    Pane(32, Tr("\tMeasured Data", "\t計測位置のデータ"), PaneLook::borderless);
    Pane(33, Tr("\tCount", "\t点数"), PaneLook::sunken);
    static const char* const kMeasureLabels[7][2] = {
        {"\tDelta-X", "\tX増分"}, {"\tDelta-Y", "\tY増分"}, {"\tDelta-Z", "\tZ増分"}, {"\tDis", "\t距離"},
        {"\tR(X)", "\tR値(X)"},   {"\tR(Y)", "\tR値(Y)"},   {"\tR(3PT)", "\tR値(3PT)"},
    };
    // Labels 37 to 43 belong to the values in cells 49 to 55, twelve further on: "Dis" in cell 40
    // names the distance in cell 52.
    for (int i = 0; i < 7; ++i) Pane(37 + i, Tr(kMeasureLabels[i][0], kMeasureLabels[i][1]), PaneLook::sunken);
    DrawMeasuredPointLabels(window);
    DrawEditPointCells(window);
    DrawMeasuredDataCells(window);
    DrawButton(56, PaneLook::raised);
    static const char* const kExtentLabels[6][2] = {
        {"\tMax-X", "\t最大Ｘ値"}, {"\tMax-Y", "\t最大Ｙ値"}, {"\tMax-Z", "\t最大Ｚ値"},
        {"\tMin-X", "\t最小Ｘ値"}, {"\tMin-Y", "\t最小Ｙ値"}, {"\tMin-Z", "\t最小Ｚ値"},
    };
    // Labels 57 to 62 belong to the values that DrawWorkExtentCells puts in cells 65 to 70, eight
    // further on.
    for (int i = 0; i < 6; ++i) Pane(57 + i, Tr(kExtentLabels[i][0], kExtentLabels[i][1]), PaneLook::sunken);
    DrawButton(64, PaneLook::raised);
    DrawWorkExtentCells(window);
    DrawNcDataCell(window);
}

void DrawStopModeButtons(WindowId window) {
    if (!Ready(window)) return;
    static const char* const kLabels[4][2] = {
        {"\tM01", "\tM01"}, {"\tSingle", "\tｼﾝｸﾞﾙ"}, {"\tDefine", "\t指定"}, {"\tNone", "\tﾉﾝｽﾄｯﾌﾟ"}};
    // Mode 1 has no cell here, so with it all four buttons are raised.
    static const int kModeOfCell[4] = {2, 3, 4, 0};  // cells 5, 6, 7, 8
    for (int i = 0; i < 4; ++i)
        Pane(5 + i, Tr(kLabels[i][0], kLabels[i][1]),
             g_runSession.core.stopMode == kModeOfCell[i] ? PaneLook::sunken : PaneLook::raised);
    DrawGoEscCells(window);
}

void DrawGoEscCells(WindowId window) {
    if (!Ready(window)) return;
    if (g_runSession.core.runPaused) {
        if (g_handshakeWaiting) return;  // left as they are while an outside party is awaited
        // While g_pauseBlink is 0 the texts are left out but the cells stay raised, which makes
        // the words blink as the flag changes.
        Pane(9, g_pauseBlink ? "\tGO" : "\t", PaneLook::raised);
        Pane(10, g_pauseBlink ? "\tESC" : "\t", PaneLook::raised);
        return;
    }
    // No paused run: two empty sunken cells.
    Pane(9, "\t ", PaneLook::sunken);
    Pane(10, "\t ", PaneLook::sunken);
}

void DrawControlPointLabels(WindowId window) {
    if (!Ready(window)) return;
    for (int axis = 0; axis < 3; ++axis)
        Pane(24 + axis, AxisLabel(axis, g_controlPointInProgram ? 0 : 'm'), PaneLook::sunken);
}

void DrawControlPointCells(WindowId window, int all) {
    if (!Ready(window)) return;
    for (int axis = 0; axis < 3; ++axis) {
        // With all at 0 only the axes that the current move changes are redrawn: a move in Z alone
        // touches just cell 30.
        if (!all && g_move.prev[axis] == g_move.target[axis]) continue;
        double value = g_runSession.core.controlPoint[axis];
        // A control point of 10 with a work offset of 100 shows as 110 here.
        if (!g_controlPointInProgram) value += g_workOffset[axis];
        Pane(28 + axis, FormatPanelLength(value), PaneLook::sunken);
    }
}

void DrawMeasuredPointLabels(WindowId window) {
    if (!Ready(window)) return;
    // The w needs both the flag and a work index other than 0; otherwise the label ends in m.
    const char suffix = g_measuredPointInWork && g_workIndex != 0 ? 'w' : 'm';
    for (int axis = 0; axis < 3; ++axis) Pane(34 + axis, AxisLabel(axis, suffix), PaneLook::sunken);
}

void DrawEditPointCells(WindowId window) {
    if (!Ready(window)) return;
    Pane(45, FormatLong("\t\t%5ld", g_pathPointCount), PaneLook::sunken);
    // In inspect mode the point is shown even while no path point has been picked.
    const bool show = g_pathPointCount > 0 || g_mouseMode == display::MOUSE_INSPECT;
    for (int axis = 0; axis < 3; ++axis) {
        if (!show) {
            Pane(46 + axis, "\t-", PaneLook::sunken);
            continue;
        }
        double value = g_lastEditPoint[axis];
        if (!g_measuredPointInWork) value += g_workOffset[axis];
        Pane(46 + axis, FormatPanelLength(value), PaneLook::sunken);
    }
}

// Borrows cells 51 and 52, which otherwise hold Delta-Z and the distance; the next
// DrawMeasuredDataCells overwrites them. Kind 0 shows the two numbers, 1 dashes, 2 "none", and
// another kind changes nothing.
void DrawMeasurePairCells(WindowId window, int kind, float a, float b) {
    if (!Ready(window)) return;
    // Values that would round to zero are set to 0 first, since -0.000003 would otherwise print as
    // -0.00000.
    auto pair = [](float v) { return Format("\t\t%10.5f", std::fabs(v) < 5e-06f ? 0.0 : static_cast<double>(v)); };
    if (kind == 0) {
        Pane(51, pair(a), PaneLook::sunken);
        Pane(52, pair(b), PaneLook::sunken);
    } else if (kind == 1) {
        Pane(51, "\t-", PaneLook::sunken);
        Pane(52, "\t-", PaneLook::sunken);
    } else if (kind == 2) {
        Pane(51, "\tnone", PaneLook::sunken);
        Pane(52, "\tnone", PaneLook::sunken);
    }
}

void DrawMeasuredDataCells(WindowId window) {
    if (!Ready(window)) return;
    // Without picked points g_measure is not read, and all seven values show a dash.
    if (g_pathPointCount <= 0) {
        for (int cell = 49; cell <= 55; ++cell) Pane(cell, "\t-", PaneLook::sunken);
        return;
    }
    for (int axis = 0; axis < 3; ++axis) Pane(49 + axis, FormatPanelLength(g_measure.delta[axis]), PaneLook::sunken);
    Pane(52, FormatPanelLength(g_measure.distance), PaneLook::sunken);
    // From 10000 upwards, in either sign, the surface counts as flat: 9999 shows as a number,
    // -10000 as *PLANE*.
    auto radius = [](double r) { return std::fabs(r) >= 10000.0 ? std::string("\t*PLANE*") : FormatPanelLength(r); };
    Pane(53, radius(g_measure.radiusX), PaneLook::sunken);
    Pane(54, radius(g_measure.radiusY), PaneLook::sunken);
    const double r3 = g_measure.radius3;
    // The radius through three points has one more case: exactly 0 shows a dash instead of a
    // number.
    Pane(55, std::fabs(r3) >= 10000.0 ? std::string("\t*LINE*") : r3 == 0.0 ? std::string("\t-") : FormatPanelLength(r3),
         PaneLook::sunken);
}

void DrawWorkExtentCells(WindowId window) {
    if (!Ready(window)) return;
    if (g_modelKind == MODEL_NONE) {
        for (int cell = 65; cell <= 70; ++cell) Pane(cell, "\tundefined", PaneLook::sunken);
        return;
    }
    // The order must match cells 65 to 70: three maxima, then the minima, of which X and Y come
    // from the grid's origin and Z from the floor.
    const double values[6] = {g_modelMax[0], g_modelMax[1], g_modelMax[2], g_gridOrigin[0], g_gridOrigin[1], g_floorZ};
    for (int i = 0; i < 6; ++i) Pane(65 + i, FormatPanelLength(values[i]), PaneLook::sunken);
}

void DrawNcDataCell(WindowId window) {
    if (!Ready(window)) return;
    // The width is read afresh because the run calls this through the observer, without a
    // DrawInfoPanel before it.
    g_clientRect = platform::GetClientRect(window);
    g_panelRects[1].right = g_clientRect.right;
    const char* label = Tr("\tNcdata\t", "\tNCﾃﾞｰﾀ\t");
    switch (g_ncCellState) {
        case NC_CELL_NONE:
            Pane(0, label, PaneLook::sunken);
            Pane(1, Tr("- Not Selected -", "- 未選択 -"), PaneLook::sunken);
            break;
        case NC_CELL_FILE:
            // Takes back a wider split that a long subprogram name may have left.
            SetSplit(220);
            Pane(0, label, PaneLook::sunken);
            Pane(1, g_ncPath, PaneLook::sunken);
            g_shownLineNo = 1;
            g_pickedLineNo = 0;
            break;
        case NC_CELL_BLOCK: {
            const int level = g_subStack.level;
            const bool inSub = level > 0 && level <= SUB_LEVEL_MAX;
            std::string cell0, cell1;
            if (inSub) {
                const std::string& name = g_subStack.levels[static_cast<std::size_t>(level)].name;
                // Cell 0 grows with the name but never below 220: a text 100 wide gives 250, one
                // 60 wide gives 210 and so stays at 220.
                SetSplit(std::max(220, TextWidth(name) + 150));
                cell0 = "\t\t" + name;
            } else {
                SetSplit(220);
                // While lines are read ahead, the number comes from the line at readIndex;
                // g_shownLineNo is used only without one.
                const long line = LookAheadHoldsLines()
                                      ? g_lookAheadLines.lineNos[static_cast<std::size_t>(g_lookAheadLines.readIndex)]
                                      : g_shownLineNo;
                cell0 = FormatLong("\t\t%ld:", line);
            }
            if (g_readerPlugin >= 0) {
                static const char* const kFormats[] = {"RAPID:%9.3f,%9.3f,%9.3f",
                                                       "LINE:%9.3f,%9.3f,%9.3f , FEED=%9.3f",
                                                       "ARC(CW):%9.3f,%9.3f,%9.3f , FEED=%9.3f",
                                                       "ARC(CCW):%9.3f,%9.3f,%9.3f , FEED=%9.3f",
                                                       "OTHER:%9.3f,%9.3f,%9.3f , FEED=%9.3f"};
                char buffer[160];
                // The RAPID format has no place for the feed; printf ignores the argument left
                // over.
                std::snprintf(buffer, sizeof buffer, kFormats[MotionIndex(g_move.motion)], g_move.target[0],
                              g_move.target[1], g_move.target[2], g_move.feed);
                cell1 = buffer;
            } else if (inSub) {
                // Cell 0 holds the subprogram's name here, so the line number moves in front of
                // the text.
                cell1 = FormatLong("%8ld:", g_shownLineNo) + g_runSession.ncCellText;
            } else if (LookAheadHoldsLines()) {
                cell1 = g_lookAheadLines.lines[static_cast<std::size_t>(g_lookAheadLines.readIndex)];
            } else {
                cell1 = g_runSession.ncCellText;
            }
            Pane(0, cell0, PaneLook::sunken);
            Pane(1, cell1, PaneLook::sunken);
            g_pickedLineNo = 0;
            break;
        }
        case NC_CELL_NOT_CUT:
            Pane(0, "", PaneLook::sunken);
            Pane(1, Tr("Not Cut", "そこは選択中のNCデータで切削されていません"), PaneLook::sunken);
            break;
        case NC_CELL_UNCUT:
            Pane(0, "", PaneLook::sunken);
            Pane(1, "-", PaneLook::sunken);
            g_pickedLineNo = 0;
            break;
        case NC_CELL_BLANK:
            Pane(0, "", PaneLook::sunken);
            Pane(1, "", PaneLook::sunken);
            break;
        case NC_CELL_PICKED_LINE:
            DrawPickedLine();
            break;
        default:
            break;
    }
}

void RedrawButtonCell(WindowId window, int cell) {
    if (!Ready(window) || ButtonLabel(cell).empty()) return;
    DrawButton(cell, PaneLook::raised);
}

void DrawJogButtons(WindowId window, int pressedCell) {
    if (!Ready(window)) return;
    // A pressedCell that is none of the six jog cells raises them all.
    for (int cell : {16, 17, 18})
        Pane(cell, "\t+", cell == pressedCell ? PaneLook::sunken : PaneLook::raised);
    for (int cell : {20, 21, 22})
        Pane(cell, "\t-", cell == pressedCell ? PaneLook::sunken : PaneLook::raised);
}

void RedrawPitchCell(WindowId window) {
    RedrawButtonCell(window, 64);
}

int PanelCellAt(int x, int y) {
    // Cells 0 and 1 (the strip) and the column's cells; cell 2 is the background.
    for (int cell = 0; cell < kPanelRectCount; ++cell) {
        // The lowest matching cell is the answer, so the background, if it were tested, would hide
        // the cells that lie on it.
        if (cell == 2 || !IsDrawnCell(cell)) continue;
        const PanelRect& r = g_panelRects[static_cast<std::size_t>(cell)];
        // Right and bottom edges do not belong to a cell: with the split at 220, x = 219 is cell 0
        // and x = 220 is cell 1.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return cell;
    }
    return -1;
}

namespace {

void PostCommand(WindowId window, unsigned command) {
    platform::PostMessage(window, platform::WM_COMMAND, command, 0);
}

// A button shows pressed while its command is posted; the command raises it again.
void PressAndPost(WindowId window, int cell, unsigned command) {
    if (Ready(window)) DrawButton(cell, PaneLook::sunken);
    // Posted even when nothing can be drawn, so the command does not depend on a visible panel.
    PostCommand(window, command);
}

void StopModeClick(WindowId window, int mode) {
    // A click on the mode already set goes back to 1: cell 6 sets mode 3, and a second click there
    // sets 1.
    g_runSession.core.stopMode = g_runSession.core.stopMode == mode ? 1 : mode;
    // The command number is built from the mode, so the stop commands must follow IDM_STOP_NONE in
    // the order of the modes.
    PostCommand(window, IDM_STOP_NONE + static_cast<unsigned>(g_runSession.core.stopMode));
}

}  // namespace

bool HandlePanelClick(WindowId window, int cell) {
    // Cells that open the editor or post one of the panel's button commands end a mouse drag
    // first, so it is not still going on when they act.
    switch (cell) {
        case 3:
        case 4:
        case 11:
        case 12:
        case 13:
        case 56:
        case 64:
            EndMouseDrag(window, g_animationTimer);
            break;
        default:
            break;
    }
    switch (cell) {
        case 3:
            run::OpenWithProgram(g_ttlEditorProgram.c_str(), g_defFiles.ctlPath.c_str());
            return true;
        case 4:
            PressAndPost(window, 4, IDM_CONTROL_POINT);
            return true;
        case 11:
            PressAndPost(window, 11, IDM_D_OFFSETS);
            return true;
        case 12:
            PressAndPost(window, 12, IDM_H_OFFSETS);
            return true;
        case 13:
            PressAndPost(window, 13, IDM_WORK_COORDINATES);
            return true;
        case 24:
        case 25:
        case 26:
        case 28:
        case 29:
        case 30:
            // The flag changes the value on all axes, so the labels and all three cells are drawn
            // again.
            g_controlPointInProgram ^= 1;
            DrawControlPointLabels(window);
            DrawControlPointCells(window, 1);
            return true;
        case 34:
        case 35:
        case 36:
        case 46:
        case 47:
        case 48:
            g_measuredPointInWork ^= 1;
            DrawMeasuredPointLabels(window);
            DrawEditPointCells(window);
            return true;
        case 14:
        case 15:
            // Without the link these buttons are not drawn either, and the click counts as not
            // handled.
            if (!g_controllerLinkSupported) return false;
            // The whole panel is drawn again only when the transfer answers with success.
            if (cell == 14 ? ControllerLinkGet(window) : ControllerLinkPut(window)) DrawInfoPanel(window);
            return true;
        case 8:
            // This button switches between 0 and 1; from modes 2 to 4 it goes to 0.
            g_runSession.core.stopMode = g_runSession.core.stopMode == 0 ? 1 : 0;
            PostCommand(window, IDM_STOP_NONE + static_cast<unsigned>(g_runSession.core.stopMode));
            return true;
        case 5:
        case 6:
        case 7:
            // Cells 5, 6 and 7 give modes 2, 3 and 4, the same pairs as kModeOfCell in
            // DrawStopModeButtons.
            StopModeClick(window, cell - 3);
            return true;
        case 9:
            // The click is used up but does nothing while no run is paused or an outside party is
            // awaited.
            if (!g_runSession.core.runPaused || g_handshakeWaiting) return true;
            if (Ready(window)) Pane(9, "\tGO", PaneLook::sunken);
            ResumeFromGo(window);
            return true;
        case 10:
            // Unlike GO, this does not look at g_handshakeWaiting, so a run that waits for an
            // outside party can still be ended.
            if (!g_runSession.core.runPaused) return true;
            if (Ready(window)) Pane(10, "\tESC", PaneLook::sunken);
            AbortPausedRun(window, true);
            return true;
        case 0:
        case 1:
            PostCommand(window, IDM_NC_EDIT);
            return true;
        case 56:
            PressAndPost(window, 56, IDM_WORK_DEFINE_TWO_POINT);
            return true;
        case 64:
            PressAndPost(window, 64, IDM_PITCH);
            return true;
        default:
            return false;  // the jog buttons and the labels without an action
    }
}

namespace {
void PaintPanel() {
    // The paint hook passes no window, so the main window is filled in here.
    DrawInfoPanel(g_mainWindow);
}
}  // namespace

void InstallStatusPanel() {
    display::g_paintHooks.drawInfoPanel = PaintPanel;
    g_runObserver.drawNcDataCell = DrawNcDataCell;
    g_runObserver.drawControlPointCells = DrawControlPointCells;
    g_runObserver.drawStopModeButtons = DrawStopModeButtons;
    g_runObserver.drawGoEscCells = DrawGoEscCells;
}

void ResetStatusPanel() {
    g_pickedLineNo = 0;
    g_controlPointInProgram = 1;
    g_measuredPointInWork = 1;
    g_clientRect = {};
    g_measure = MeasureResult{};
    g_shown.fill(PaneShown{});
    // The new canvas has no image attached; the next Ready call gives it one. The rectangles in
    // g_panelRects keep their last edges.
    g_panelDc = platform::Canvas{};
}

}  // namespace kx
