// The status panel as the cells a user reads: text and look of each pane per state, and the
// actions of the clicks.

#include "app/status_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../display/png_read.h"
#include "run/run_state.h"
#include "display/view_png.h"
#include "support/test_support.h"
#include "app_test_support.h"
#include "definitions/controller_file.h"
#include "model/work_grid.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"

namespace kx {
namespace {

using platform::PaneLook;

// Each test sets the program's global state, calls one draw or click function and reads the result
// back cell by cell through PanelCellShown, so cells are addressed by number and nothing but the
// golden test looks at pixels. Text carries its leading tabs and padding, and the expected strings
// include them. Because the state is global, many tests put back what they changed in their last
// lines. Clicks are checked by the messages left in the queue, which no test dispatches.
class StatusPanelTest : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ResetStatusPanel();
        LayOutPanel();
        // The expected texts are English; the Japanese test switches this off itself.
        g_englishUi = 1;
        // 1000 gives three decimals, which the expected lengths such as "12.500" rely on.
        g_unitDivisor = 1000;
        // The default procedure handles this window, so the application's own message handling
        // takes no part in these tests.
        ASSERT_TRUE(platform::RegisterWindowClass({"PANEL", platform::DefWindowProc}));
        platform::CreateParams p;
        p.className = "PANEL";
        p.x = 0;
        p.y = 0;
        // The layout test expects the panel to end at this width and height, 800 and 600.
        p.width = 800;
        p.height = 600;
        window = platform::CreateWindow(p);
        g_mainWindow = window;
    }
    void TearDown() override {
        ResetStatusPanel();
        // A level above 0 makes pane 0 show a subprogram name instead of a line number, so it must
        // not leak into the next test.
        g_subStack.level = 0;
        AppFixture::TearDown();
    }
    static std::string Text(int cell) { return PanelCellShown(cell).text; }
    static PaneLook Look(int cell) { return PanelCellShown(cell).look; }
    // Empties the queue and returns what was in it. Messages are removed, so a second call sees
    // only what was posted since the first; the click tests depend on this to expect exactly one
    // message per click.
    std::vector<platform::Message> Posted() {
        std::vector<platform::Message> out;
        platform::Message m;
        while (platform::PeekMessage(m, platform::PM_REMOVE)) out.push_back(m);
        return out;
    }
    platform::WindowId window = platform::NO_WINDOW;
};

TEST_F(StatusPanelTest, LengthsFollowTheControllersLeastIncrement) {
    struct Case {
        int divisor;
        double value;
        const char* text;
    };
    // The divisor's power of ten sets the decimals: 100 gives two, 1000 three, 10000 four. The
    // part before the point stays five characters wide, so the text grows with the decimals. A
    // value that rounds to zero keeps its sign: -0.0004 reads -0.000.
    const Case cases[] = {
        {1000, 12.5, "\t\t   12.500"},
        {100, 12.5, "\t\t   12.50"},
        {10000, 12.5, "\t\t   12.5000"},
        {1000, -0.0004, "\t\t   -0.000"},
    };
    for (const Case& c : cases) {
        g_unitDivisor = c.divisor;
        EXPECT_EQ(FormatPanelLength(c.value), c.text) << c.divisor;
    }
}

TEST_F(StatusPanelTest, WithoutAWorkpieceTheExtentsReadUndefinedAndThePitchIsShownAllTheSame) {
    g_pitch = 0.25;
    DrawInfoPanel(window);
    // These six cells hold the workpiece extents, which have no meaning until a model exists.
    for (int cell = 65; cell <= 70; ++cell) {
        EXPECT_EQ(Text(cell), "\tundefined") << cell;
        EXPECT_EQ(Look(cell), PaneLook::sunken) << cell;
    }
    EXPECT_EQ(Text(64), "\tPitch:0.250\t");
    EXPECT_EQ(Look(64), PaneLook::raised);
    EXPECT_EQ(Text(56), "\tWork\t");
    EXPECT_EQ(Text(32), "\tMeasured Data");
    EXPECT_EQ(Look(32), PaneLook::borderless);
    // Cells that are never drawn stay so.
    for (int cell : {19, 23, 27, 31, 44, 63}) EXPECT_FALSE(PanelCellShown(cell).drawn) << cell;
    // The panel's column reaches the client bottom; the strip the client's right edge.
    EXPECT_EQ(g_panelRects[2].bottom, 600);
    EXPECT_EQ(g_panelRects[1].right, 800);

    // Any extents drawn from here on come from the values below; only the six extent cells are
    // redrawn.
    g_modelKind = MODEL_UNIFORM;
    g_modelMax[0] = 120;
    g_modelMax[1] = 80;
    g_modelMax[2] = 0;
    g_gridOrigin[0] = -5;
    g_gridOrigin[1] = 2.5;
    g_floorZ = -30;
    DrawWorkExtentCells(window);
    // Cells 65 to 67 show the model's maxima in X, Y, Z. Cells 68 to 70 show its minima, taken
    // from the grid origin for X and Y and from the floor for Z.
    const char* expected[] = {"\t\t  120.000", "\t\t   80.000", "\t\t    0.000",
                              "\t\t   -5.000", "\t\t    2.500", "\t\t  -30.000"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(65 + i), expected[i]) << 65 + i;
    g_modelKind = MODEL_NONE;
}

TEST_F(StatusPanelTest, PickedPointCellsShowDashesUntilAPointIsPickedExceptInInspection) {
    g_lastEditPoint[0] = 1.5;
    g_lastEditPoint[1] = -2;
    g_lastEditPoint[2] = 3;
    // The point above is set on purpose: with an empty list and a mode other than 5 its values
    // must still not appear.
    g_pathPointCount = 0;
    g_mouseMode = 11;
    DrawEditPointCells(window);
    DrawMeasuredDataCells(window);
    EXPECT_EQ(Text(45), "\t\t    0");
    for (int cell = 46; cell <= 55; ++cell) EXPECT_EQ(Text(cell), "\t-") << cell;

    // Mode 5 shows the point even with an empty list; machine coordinates add the work offset.
    g_mouseMode = 5;
    g_workOffset[0] = 100;
    // 0 selects machine coordinates: X reads 1.5 + 100 = 101.5, while Y has no offset and stays at
    // -2.
    g_measuredPointInWork = 0;
    DrawEditPointCells(window);
    EXPECT_EQ(Text(46), "\t\t  101.500");
    EXPECT_EQ(Text(47), "\t\t   -2.000");
    g_workOffset[0] = 0;
    g_mouseMode = 11;
}

TEST_F(StatusPanelTest, MeasuredRadiiBeyondTenThousandReadPlaneOrLine) {
    g_pathPointCount = 3;
    struct Case {
        double rx, ry, r3;
        const char *x, *y, *three;
    };
    // The limit works on the magnitude and includes 10000 itself: -10000 reads as a plane,
    // 9999.999 is still a number. The third radius uses the word LINE instead, and 0 there reads
    // as a dash.
    const Case cases[] = {
        {25, -40, 12.5, "\t\t   25.000", "\t\t  -40.000", "\t\t   12.500"},
        {10000, -10000, 0, "\t*PLANE*", "\t*PLANE*", "\t-"},
        {9999.999, 20000, -10000, "\t\t 9999.999", "\t*PLANE*", "\t*LINE*"},
    };
    for (const Case& c : cases) {
        g_measure.radiusX = c.rx;
        g_measure.radiusY = c.ry;
        g_measure.radius3 = c.r3;
        g_measure.distance = 5;
        DrawMeasuredDataCells(window);
        EXPECT_EQ(Text(53), c.x);
        EXPECT_EQ(Text(54), c.y);
        EXPECT_EQ(Text(55), c.three);
        EXPECT_EQ(Text(52), "\t\t    5.000");
    }
    // The Basic Model pair: tiny values are shown as 0.
    DrawMeasurePairCells(window, 0, 4e-06f, -1.25f);
    EXPECT_EQ(Text(51), "\t\t   0.00000");
    EXPECT_EQ(Text(52), "\t\t  -1.25000");
    // The second argument selects the form: 0 shows both values, 2 writes "none" in cell 51, and 1
    // puts a dash in cell 52.
    DrawMeasurePairCells(window, 2, 0, 0);
    EXPECT_EQ(Text(51), "\tnone");
    DrawMeasurePairCells(window, 1, 0, 0);
    EXPECT_EQ(Text(52), "\t-");
    g_pathPointCount = 0;
}

TEST_F(StatusPanelTest, StopModeButtonsPressTheActiveModeAndGoEscBlinkWhilePaused) {
    // Stop mode -> the pressed one of cells 5 (M01), 6 (Single), 7 (Define), 8 (None).
    const int pressed[5] = {8, -1, 5, 6, 7};
    for (int mode = 0; mode <= 4; ++mode) {
        g_stopMode = mode;
        DrawStopModeButtons(window);
        for (int cell = 5; cell <= 8; ++cell)
            EXPECT_EQ(Look(cell), cell == pressed[mode] ? PaneLook::sunken : PaneLook::raised)
                << "mode " << mode << " cell " << cell;
    }
    EXPECT_EQ(Text(6), "\tSingle");
    // Drawing the stop mode buttons also draws cells 9 and 10, which are blank and sunken while no
    // run is paused.
    EXPECT_EQ(Text(9), "\t ");
    EXPECT_EQ(Look(9), PaneLook::sunken);
    EXPECT_EQ(Look(10), PaneLook::sunken);

    g_runPaused = 1;
    g_pauseBlink = 1;
    DrawGoEscCells(window);
    EXPECT_EQ(Text(9), "\tGO");
    EXPECT_EQ(Text(10), "\tESC");
    EXPECT_EQ(Look(9), PaneLook::raised);
    // The off phase of the blink removes the words but the run is still paused.
    g_pauseBlink = 0;
    DrawGoEscCells(window);
    EXPECT_EQ(Text(9), "\t");
    EXPECT_EQ(Text(10), "\t");
    // While an outside party is awaited the cells stay as they are.
    g_handshakeWaiting = 1;
    // The on phase would bring "GO" back if the cell were redrawn, so the empty text below proves
    // that the draw was skipped.
    g_pauseBlink = 1;
    DrawGoEscCells(window);
    EXPECT_EQ(Text(9), "\t");
    g_handshakeWaiting = 0;
    g_runPaused = 0;
}

TEST_F(StatusPanelTest, NcCellsByStateAndTheSplitThatAWideSubprogramNameMoves) {
    g_ncPath = "/work/part.nc";
    g_ncCellState = NC_CELL_NONE;
    DrawNcDataCell(window);
    EXPECT_EQ(Text(0), "\tNcdata\t");
    EXPECT_EQ(Text(1), "- Not Selected -");

    g_ncCellState = NC_CELL_FILE;
    g_pickedLineNo = 7;
    DrawNcDataCell(window);
    EXPECT_EQ(Text(1), "/work/part.nc");
    // Drawing the file state also changes the line state: the shown line goes back to 1 and the
    // picked line to 0.
    EXPECT_EQ(g_shownLineNo, 1);
    EXPECT_EQ(g_pickedLineNo, 0);

    g_ncCellState = NC_CELL_BLOCK;
    g_shownLineNo = 42;
    g_runSession.ncCellText = "G01 X10. F200";
    DrawNcDataCell(window);
    EXPECT_EQ(Text(0), "\t\t42:");
    EXPECT_EQ(Text(1), "G01 X10. F200");
    EXPECT_EQ(g_panelRects[0].right, 220);

    // The headless font is 6 pixels a character: 13 characters are 78 pixels, wider than 70.
    g_subStack.level = 1;
    g_subStack.levels[1].name = "O9001SUBPROGR";
    g_shownLineNo = 3;
    DrawNcDataCell(window);
    EXPECT_EQ(Text(0), "\t\tO9001SUBPROGR");
    EXPECT_EQ(Text(1), "       3:G01 X10. F200");
    // The split is the name's width plus 150. A name of 70 pixels gives 70 + 150 = 220, the normal
    // split, so only wider names move it.
    EXPECT_EQ(g_panelRects[0].right, 78 + 150);
    EXPECT_EQ(g_panelRects[1].left, 78 + 150);
    // A narrow name keeps the split at 220.
    g_subStack.levels[1].name = "O100";
    DrawNcDataCell(window);
    EXPECT_EQ(g_panelRects[0].right, 220);
    // Widens the split again, so that the file display below has something to reset.
    g_subStack.levels[1].name = "O9001SUBPROGR";
    DrawNcDataCell(window);
    // The next file display resets the split.
    g_subStack.level = 0;
    g_ncCellState = NC_CELL_FILE;
    DrawNcDataCell(window);
    EXPECT_EQ(g_panelRects[0].right, 220);
    EXPECT_EQ(g_panelRects[1].left, 220);

    struct Case {
        int state;
        const char* cell0;
        const char* cell1;
    };
    const Case cases[] = {
        {NC_CELL_NOT_CUT, "", "Not Cut"},
        {NC_CELL_UNCUT, "", "-"},
        {NC_CELL_BLANK, "", ""},
    };
    for (const Case& c : cases) {
        g_ncCellState = c.state;
        DrawNcDataCell(window);
        EXPECT_EQ(Text(0), c.cell0) << c.state;
        EXPECT_EQ(Text(1), c.cell1) << c.state;
    }
    g_ncCellState = NC_CELL_PICKED_LINE;
    // A negative picked line is shown by its magnitude, -12 as "12: "; the block text is still the
    // one set above.
    g_pickedLineNo = -12;
    DrawNcDataCell(window);
    EXPECT_EQ(Text(0), "12: ");
    EXPECT_EQ(Text(1), "G01 X10. F200");
}

TEST_F(StatusPanelTest, JapaneseTextsOfTheCells) {
    g_englishUi = 0;
    DrawInfoPanel(window);
    EXPECT_EQ(Text(4), "\t制御点座標値");
    EXPECT_EQ(Text(13), "\tﾜｰｸ座標");
    EXPECT_EQ(Text(6), "\tｼﾝｸﾞﾙ");
    EXPECT_EQ(Text(8), "\tﾉﾝｽﾄｯﾌﾟ");
    EXPECT_EQ(Text(0), "\tNCﾃﾞｰﾀ\t");
    EXPECT_EQ(Text(1), "- 未選択 -");
    EXPECT_EQ(Text(62), "\t最小Ｚ値");
}

TEST_F(StatusPanelTest, ControlPointLabelsAndValuesInProgramOrMachineCoordinates) {
    g_axisLetters[0] = 'X';
    g_axisLetters[1] = 'Y';
    g_axisLetters[2] = 'Z';
    g_controlPoint[0] = 10;
    g_controlPoint[2] = -1;
    // Program coordinates ignore this offset; machine coordinates add it, so X reads 10 at first
    // and 10 - 200 = -190 after the click.
    g_workOffset[0] = -200;
    DrawInfoPanel(window);
    EXPECT_EQ(Text(24), "\tX");
    EXPECT_EQ(Text(28), "\t\t   10.000");
    // A click on a label or a value toggles machine coordinates.
    EXPECT_TRUE(HandlePanelClick(window, 25));
    EXPECT_EQ(Text(24), "\tXm");
    EXPECT_EQ(Text(28), "\t\t -190.000");
    EXPECT_EQ(Text(30), "\t\t   -1.000");
    // Only the axes that the move changes are redrawn during a run.
    g_controlPoint[0] = 11;
    g_controlPoint[2] = 5;
    // Only Z is given a start and target that differ. X keeps its old text although its control
    // point moved to 11; redrawn it would read -189.000.
    g_move.prev[2] = 0;
    g_move.target[2] = 1;
    DrawControlPointCells(window, 0);
    EXPECT_EQ(Text(28), "\t\t -190.000");
    EXPECT_EQ(Text(30), "\t\t    5.000");
    g_workOffset[0] = 0;
}

TEST_F(StatusPanelTest, ClicksSetStopModesAndPostTheirCommands) {
    struct Case {
        int cell;
        int modeBefore;
        int modeAfter;
    };
    // Clicking a button selects its mode, and clicking the active one falls back to mode 1. Cell 8
    // works the same way with mode 0.
    const Case cases[] = {
        {5, 0, 2}, {5, 2, 1}, {6, 2, 3}, {6, 3, 1}, {7, 1, 4}, {7, 4, 1}, {8, 0, 1}, {8, 1, 0}, {8, 3, 0},
    };
    for (const Case& c : cases) {
        g_stopMode = c.modeBefore;
        ASSERT_TRUE(HandlePanelClick(window, c.cell));
        EXPECT_EQ(g_stopMode, c.modeAfter) << c.cell << " from " << c.modeBefore;
        const auto posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        // The command number is 32853 plus the new mode, so mode 3 posts 32856.
        EXPECT_EQ(posted[0].wParam, 32853u + static_cast<unsigned>(c.modeAfter));
    }
    struct Button {
        int cell;
        unsigned command;
    };
    // Cells 0 and 1 post the same command, so both halves of the NC strip act as one button.
    const Button buttons[] = {{4, 154}, {11, 32841}, {12, 32842}, {13, 32884}, {0, 32813}, {1, 32813}, {56, 32787}, {64, 138}};
    for (const Button& b : buttons) {
        ASSERT_TRUE(HandlePanelClick(window, b.cell));
        const auto posted = Posted();
        ASSERT_EQ(posted.size(), 1u) << b.cell;
        EXPECT_EQ(posted[0].message, platform::WM_COMMAND);
        EXPECT_EQ(posted[0].wParam, b.command) << b.cell;
    }
    // The pressed button shows sunken until its command raises it again.
    EXPECT_EQ(Look(64), PaneLook::sunken);
    RedrawPitchCell(window);
    EXPECT_EQ(Look(64), PaneLook::raised);
    // GO without a paused run does nothing; the jog buttons belong to the mouse handling.
    EXPECT_TRUE(HandlePanelClick(window, 9));
    EXPECT_TRUE(Posted().empty());
    EXPECT_FALSE(HandlePanelClick(window, 16));
    // The cells a point falls in, by the layout; the gaps and the view answer none.
    DrawInfoPanel(window);
    EXPECT_EQ(PanelCellAt(10, 120), 5);
    EXPECT_EQ(PanelCellAt(300, 5), 1);
    EXPECT_EQ(PanelCellAt(2, 2), -1);
    EXPECT_EQ(PanelCellAt(400, 300), -1);
}

// The panel's column as a user sees it headless, compared pixel for pixel with the PNG in
// tests/fixtures (KX_UPDATE_GOLDEN=1 rewrites it): a paused run in the blink's on phase, stop mode
// Single, no workpiece, two picked points.
TEST_F(StatusPanelTest, ThePanelColumnMatchesItsGoldenPicture) {
    g_pitch = 0.25;
    g_stopMode = 3;
    g_runPaused = 1;
    g_pauseBlink = 1;
    g_pathPointCount = 2;
    g_lastEditPoint[0] = 12.5;
    g_measure.delta[0] = 3;
    g_measure.distance = 5;
    // Above the 10000 limit, so the picture contains the word form of this cell.
    g_measure.radius3 = 20000;
    g_axisLetters[0] = 'X';
    g_axisLetters[1] = 'Y';
    g_axisLetters[2] = 'Z';
    g_ctlName = "FANUC";
    DrawInfoPanel(window);
    // Reset before the comparisons, because a failing ASSERT leaves the test at once. The picture
    // is already drawn and does not change.
    g_runPaused = 0;
    g_pathPointCount = 0;
    const platform::Surface& image = *platform::GetWindowImage(window);
    test::TempDir dir;
    const std::string name = "panel_paused.png";
    const std::string golden = test::FixturePath(name);
    // When rewriting, the golden file comes from this same image, so the comparison below then
    // only checks that the file was written and reads back.
    if (std::getenv("KX_UPDATE_GOLDEN") != nullptr) {
        ASSERT_EQ(SaveViewAsPng(golden, image, 0, 0, 140, 440), 1);
    }
    ASSERT_EQ(SaveViewAsPng(dir.file(name), image, 0, 0, 140, 440), 1);
    const test::PngPixels want = test::ReadPngPixels(golden);
    const test::PngPixels got = test::ReadPngPixels(dir.file(name));
    ASSERT_TRUE(want.ok) << golden;
    ASSERT_TRUE(got.ok);
    // The sizes are compared first, since pixel data of equal length could still belong to
    // pictures of different shape.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_TRUE(got.rgb == want.rgb);
}

TEST_F(StatusPanelTest, NothingIsDrawnWithoutADisplay) {
    g_noDisplay = 1;
    DrawInfoPanel(window);
    // Cell 4 is one that DrawInfoPanel normally draws, so its undrawn state shows that the flag
    // suppressed the drawing.
    EXPECT_FALSE(PanelCellShown(4).drawn);
    g_noDisplay = 0;
}

}  // namespace
}  // namespace kx
