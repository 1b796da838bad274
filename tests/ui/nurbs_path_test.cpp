// A NURBS move in the path display runs, as a user starts them: the real start-up on the headless
// back end, the program chosen in the open dialog, the tool-tip and command-point path commands,
// and the window as it was left. The curve is a quarter circle of radius 20 around (40, 40) at
// Z 5, given as a quadratic NURBS with the corner weight sqrt(2) / 2; where its points lie on the
// screen is worked out from the circle's own rational Bernstein form with the view the window
// was closed with.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "definitions/current_tool.h"
#include "display/colours.h"
#include "display/view_transform.h"
#include "model/run_values.h"
#include "model/view_values.h"
#include "resources/command_ids.h"
#include "scripted_window.h"

namespace kx {
namespace {

using namespace platform;

constexpr const char* kQuarterCircle =
    "%\n"
    "G90 G00 X60. Y40. Z10.\n"
    "G01 Z5. F500.\n"
    "G6.2 P3 K0. X60. Y40. Z5. R1. F500.\n"
    "K0. X60. Y60. R0.70710678118654752\n"
    "K0. X40. Y60. R1.\n"
    "K1.\n"
    "K1.\n"
    "K1.\n"
    "M30\n"
    "%\n";

// The quarter circle at parameter u, from its Bernstein form.
void CircleAt(double u, double p[3]) {
    const double w = std::sqrt(0.5);
    const double b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u) * w, b2 = u * u;
    const double sum = b0 + b1 + b2;
    p[0] = (60.0 * (b0 + b1) + 40.0 * b2) / sum;
    p[1] = (40.0 * b0 + 60.0 * (b1 + b2)) / sum;
    p[2] = 5.0;
}

// What the window showed and what its points are projected with.
struct Shown {
    Surface picture;
    ViewProjection projection{};
    double origin[2] = {0, 0};
    double workOffset[3] = {0, 0, 0};
    double toolShift = 0.0;
    double movePitch = 0.0;
    Colour tipPen = 0, commandPen = 0, mark = 0;
};

class NurbsPathRun : public test::ScriptedWindowTest {
  protected:
    void WindowClosing(WindowId w) override {
        shown_.picture = *GetWindowImage(w);
        shown_.projection = display::CurrentProjection();
        for (int a = 0; a < 2; ++a) shown_.origin[a] = g_gridOrigin[a];
        for (int a = 0; a < 3; ++a) shown_.workOffset[a] = g_workOffset[a];
        shown_.toolShift = g_currentTool.shift;
        shown_.movePitch = g_movePitch;
        shown_.tipPen = display::g_pathPens[0][0].colour;      // TOP-PATH
        shown_.commandPen = display::g_pathPens[1][0].colour;  // CONTROL-PATH
        shown_.mark = display::g_extraPens[0].colour;
    }
    // Chooses the program and runs the path command, with the tool image and the axes off (they
    // stand over the path's end) and the construction points on.
    void RunPath(unsigned command) {
        const std::string nc = dir_.write("circle.nc", kQuarterCircle);
        Run("file " + nc + "\ncommand " + std::to_string(IDM_NC_SELECT) + "\ncommand " + std::to_string(command) +
                "\nwait 200",
            "TOOL DISPLAY=OFF\nBASIC AXIS=OFF\nCONSTRUCTION POINT=ON\n");
    }
    // The screen point of a program point as the path shows it: moved by the work offset, from
    // the grid origin, and for the tool tip lowered by the tool's shift.
    Point Screen(const double p[3], bool tip) const {
        std::int16_t sx = 0, sy = 0;
        ProjectWithView(shown_.projection, p[0] + shown_.workOffset[0] - shown_.origin[0],
                        p[1] + shown_.workOffset[1] - shown_.origin[1],
                        p[2] + shown_.workOffset[2] - (tip ? shown_.toolShift : 0.0), sx, sy);
        return {sx, sy};
    }

    Shown shown_;
};

TEST_F(NurbsPathRun, ThePathRunsDrawTheCurveThroughItsPoints) {
    struct Case {
        unsigned command;
        bool tip;
    };
    for (const Case c : {Case{IDM_RUN_TIP_PATH, true}, Case{IDM_RUN_COMMAND_PATH, false}}) {
        SetUp();
        RunPath(c.command);
        const Colour pen = c.tip ? shown_.tipPen : shown_.commandPen;
        ASSERT_NE(pen, shown_.mark);
        // The span's length from ten chords of the circle (10 pi = 31.416 for the exact quarter),
        // and the equal parameter steps of the move pitch.
        double length = 0.0, prev[3], p[3];
        CircleAt(0.0, prev);
        for (int m = 1; m <= 10; ++m) {
            CircleAt(m / 10.0, p);
            length += std::hypot(p[0] - prev[0], p[1] - prev[1]);
            for (int a = 0; a < 3; ++a) prev[a] = p[a];
        }
        ASSERT_GT(shown_.movePitch, 0.0);
        const int n = static_cast<int>(std::floor(length / shown_.movePitch)) + 1;
        // Every step's point starts a line in the path's pen (the end is a left-out last pixel).
        int wrong = 0;
        for (int i = 0; i < n; ++i) {
            CircleAt(static_cast<double>(i) / n, p);
            const Point s = Screen(p, c.tip);
            wrong += shown_.picture.GetPixel(s.x, s.y) != pen;
        }
        EXPECT_EQ(wrong, 0) << c.command << ": " << n << " points";
        // The construction mark around the curve's start: most of its square survives the lines
        // that leave the start.
        CircleAt(0.0, p);
        const Point s = Screen(p, c.tip);
        int marked = 0;
        for (int y = s.y - 1; y <= s.y + 1; ++y)
            for (int x = s.x - 1; x <= s.x + 1; ++x) marked += shown_.picture.GetPixel(x, y) == shown_.mark;
        EXPECT_GE(marked, 4) << c.command;
        TearDown();
    }
}

}  // namespace
}  // namespace kx
