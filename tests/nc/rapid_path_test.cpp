// Rapid-traverse path models: the pieces of a rapid for a few start and end points, worked out
// by hand from each model's rule, and the cases that leave a rapid straight.
#include <cmath>
#include <string>

#include "definitions/controller_file.h"
#include "definitions/machine_file.h"
#include "interp_fixture.h"
#include "model/run_values.h"
#include "nc/modal_state.h"
#include "nc/motion_units.h"
#include "nc/nc_move.h"
#include "nc/nc_warnings.h"
#include "nc/next_move.h"
#include "nc/rapid_path.h"
#include "rapid_pieces.h"

namespace kx {
namespace {

class RapidPath : public test::InterpTest {
  protected:
    void TearDown() override {
        ResetMachineDef();
        test::InterpTest::TearDown();
    }
    static std::string Pieces(int model, const double s[3], const double t[3]) {
        g_g00Mode = model;
        return test::RapidPieces(s, t);
    }
};

TEST_F(RapidPath, EqualAxisSpeedPieces) {
    struct Case {
        double s[3], t[3];
        const char* pieces;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 10, 0}, ""},  // already a diagonal
        {{0, 0, 0}, {0, 5, 5}, ""},
        {{0, 0, 0}, {7, 7, 7}, ""},
        {{0, 0, 0}, {0, 0, 5}, ""},  // one axis
        {{0, 0, 0}, {10, 10, 4}, "4,4,4 10,10,4 "},
        {{0, 0, 0}, {10, 5, 2}, "2,2,2 5,5,2 10,5,2 "},
        {{10, 5, 2}, {0, 0, 0}, "8,3,0 5,0,0 0,0,0 "},
        // Two equal longest distances: the shortest first, then both together.
        {{0, 0, 0}, {2, 10, 10}, "2,2,2 2,10,10 "},
        {{0, 0, 0}, {2, 2, 10}, "2,2,2 2,2,10 "},
    };
    for (const Case& c : cases) EXPECT_EQ(Pieces(1, c.s, c.t), c.pieces) << c.t[0] << "," << c.t[1] << "," << c.t[2];
}

TEST_F(RapidPath, WorstOrdersOverEmptyWork) {
    const double high[3] = {0, 0, 50}, low[3] = {100, 50, 5};
    // Down: Z first, then both axis orders at the target height, then the target.
    EXPECT_EQ(Pieces(9, high, low), "0,0,5 0,50,5 100,50,5 0,0,5 100,0,5 100,50,5 ");
    // Up: both orders at the start height first, then the rise.
    EXPECT_EQ(Pieces(9, low, high), "100,0,5 0,0,5 100,50,5 0,50,5 0,0,5 0,0,50 ");
    // One plane axis: no orders to try.
    const double a[3] = {0, 0, 50}, b[3] = {100, 0, 5};
    EXPECT_EQ(Pieces(9, a, b), "0,0,5 100,0,5 ");
    const double c[3] = {0, 0, 5};
    EXPECT_EQ(Pieces(9, c, b), "");
}

TEST_F(RapidPath, NoPiecesForLineModelPathRunsAndRotation) {
    const double s[3] = {0, 0, 0}, t[3] = {10, 5, 2};
    EXPECT_EQ(Pieces(0, s, t), "");
    g_g00PathLine = 1;
    for (const int mode : {RUN_TIP_PATH, RUN_COMMAND_PATH}) {
        g_runMode = mode;
        EXPECT_EQ(Pieces(1, s, t), "") << mode;
    }
    g_runMode = RUN_REAL;
    EXPECT_EQ(Pieces(1, s, t), "2,2,2 5,5,2 10,5,2 ");
    g_runMode = RUN_IDLE;
    g_rotation.state = ROTATION_ON;
    EXPECT_EQ(Pieces(1, s, t), "");
    EXPECT_EQ(Pieces(9, s, t), "");
}

TEST_F(RapidPath, RunHandsOutEachPieceOnTheBlocksLine) {
    g_g00Mode = 1;
    EXPECT_EQ(Run("G00 X10. Y5. Z2.\nG01 X0. F100.\n"),
              test::Expand("1 G0 P17 S=0,0,0 T=2,2,2 F=0 M=0,0,0>2,2,2\n"
                           "1 G0 P17 S=2,2,2 T=5,5,2 F=0 M=2,2,2>5,5,2\n"
                           "1 G0 P17 S=5,5,2 T=10,5,2 F=0 M=5,5,2>10,5,2\n"
                           "2 G1 P17 S=10,5,2 T=0,5,2 F=100 M=10,5,2>0,5,2\n"
                           "end\n"));
}

// Closed forms of the distance covered: accelerating A t²/2; cruising V t - V²/(2A); braking
// D - A (T - t)²/2.
TEST_F(RapidPath, AxisProfilesAgainstTheirClosedForms) {
    const double V = 100.0, A = 980.0;  // 6000 mm/min, 0.1 G
    // D 100: V²/A = 10.2 mm < D, a trapezoid of T = 2 V/A + (D - V²/A)/V.
    const AxisProfile trap = MakeAxisProfile(100.0, V, A);
    const double T = 2 * V / A + (100.0 - V * V / A) / V;
    EXPECT_TRUE(trap.trapezoid);
    EXPECT_NEAR(trap.totalTime, T, 1e-12);
    for (const double t : {0.01, 0.05, 0.1}) EXPECT_NEAR(AxisDistanceAt(trap, t), A * t * t / 2, 1e-9) << t;
    for (const double t : {0.2, 0.5, 0.9}) EXPECT_NEAR(AxisDistanceAt(trap, t), V * t - V * V / (2 * A), 1e-9) << t;
    for (const double t : {T - 0.09, T - 0.01}) EXPECT_NEAR(AxisDistanceAt(trap, t), 100.0 - A * (T - t) * (T - t) / 2, 1e-9);
    EXPECT_EQ(AxisDistanceAt(trap, T + 1), 100.0);
    // D 5 < V²/A: a triangle; a quarter of the time covers an eighth, half the time half.
    const AxisProfile tri = MakeAxisProfile(5.0, V, A);
    EXPECT_FALSE(tri.trapezoid);
    EXPECT_NEAR(tri.totalTime, 2 * std::sqrt(5.0 / A), 1e-12);
    EXPECT_NEAR(AxisDistanceAt(tri, tri.totalTime / 4), 5.0 / 8, 1e-12);
    EXPECT_NEAR(AxisDistanceAt(tri, tri.totalTime / 2), 2.5, 1e-12);
    EXPECT_NEAR(AxisDistanceAt(tri, tri.totalTime * 3 / 4), 5.0 * 7 / 8, 1e-12);
}

TEST_F(RapidPath, IndependentAxisProfilesStepInTime) {
    g_machine.rapidRate = {6000.0f, 3000.0f, 6000.0f};
    g_machine.rapidAcceleration = {0.1f, 0.1f, 0.1f};
    g_movePitch = 1.0;
    // Shorter than one pitch on the slowest axis: straight.
    const double s[3] = {0, 0, 0}, near[3] = {0.5, 0.3, 0};
    EXPECT_EQ(Pieces(2, s, near), "");
    // Equal distances with equal profiles move together: straight.
    const double diag[3] = {20, 0, 20};
    EXPECT_EQ(Pieces(2, s, diag), "");
    // X 100 (T 1.102 s) is slower than Y 30: 100 steps of T/100.
    const double t[3] = {100, 30, 0};
    g_g00Mode = 2;
    for (int a = 0; a < 3; ++a) {
        g_move.prev[a] = s[a];
        g_move.target[a] = t[a];
    }
    ASSERT_EQ(PlanRapidPath(), 100);
    const double A = MtlAccelerationToMmPerS2(static_cast<double>(0.1f)), Vx = 100.0, Vy = 50.0;
    const double T = 2 * Vx / A + (100.0 - Vx * Vx / A) / Vx;
    double p[3];
    NextAsyncRapidPiece(100, 50, p);
    // Half the time of a symmetric profile: half of X; Y cruises (its cruise ends at 0.6 s).
    EXPECT_NEAR(p[0], 50.0, 1e-9);
    EXPECT_NEAR(p[1], Vy * (T / 2) - Vy * Vy / (2 * A), 1e-9);
    EXPECT_EQ(p[2], 0.0);
    NextAsyncRapidPiece(100, 99, p);
    EXPECT_EQ(p[1], 30.0);  // Y has long arrived
    EXPECT_LT(p[0], 100.0);
    NextAsyncRapidPiece(100, 100, p);
    EXPECT_EQ(p[0], 100.0);
    EXPECT_EQ(p[1], 30.0);
    // Downwards the coordinates fall from the start.
    const double back[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) {
        g_move.prev[a] = t[a];
        g_move.target[a] = back[a];
    }
    ASSERT_EQ(PlanRapidPath(), 100);
    NextAsyncRapidPiece(100, 50, p);
    EXPECT_NEAR(p[0], 50.0, 1e-9);
    EXPECT_NEAR(p[1], 30.0 - (Vy * (T / 2) - Vy * Vy / (2 * A)), 1e-9);
}

TEST_F(RapidPath, AsyncRunEndsEachRapidExactlyAtItsTarget) {
    g_g00Mode = 2;
    g_movePitch = 1.0;
    g_machine.rapidRate = {6000.0f, 3000.0f, 6000.0f};
    const std::string list = Run("G00 X10.3 Y-3.7 Z1.1\n");
    int pieces = 0;
    for (std::size_t at = 0; (at = list.find("\n1 G0 ", at)) != std::string::npos; ++at) ++pieces;
    EXPECT_EQ(pieces + 1, 11);  // ceil(10.3 / 1) time steps; the first line has no "\n" before it
    EXPECT_NE(list.find("T=10.3000,-3.7000,1.1000 F=0.0000 M=") , std::string::npos) << list;
    EXPECT_EQ(list.substr(list.size() - 4), "end\n");
}

TEST_F(RapidPath, MachineWithoutRapidRateOrAccelerationKeepsTheRapidStraightAndSaysSo) {
    g_g00Mode = 2;
    g_movePitch = 1.0;
    for (const bool rate : {true, false}) {
        ResetMachineDef();
        (rate ? g_machine.rapidRate : g_machine.rapidAcceleration)[1] = 0.0f;
        for (double& v : g_controlPoint) v = 0.0;
        const std::string list = Run("G00 X10. Y4.\n");
        EXPECT_EQ(list, test::Expand("1 G0 P17 S=0,0,0 T=10,4,0 F=0 M=0,0,0>10,4,0\nend\n") +
                            "warning Not Simulated: ASYNC2 rapid path (rapid rate or acceleration 0) (1Line)\n")
            << rate;
        EXPECT_EQ(g_ncWarning, NC_WARN_RAPID_PROFILE);
    }
}

}  // namespace
}  // namespace kx
