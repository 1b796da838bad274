// NURBS moves: the blocks of a curve as the interpreter reads them, the curve's points against
// an independent evaluation, its length, and the curves a program may not give.
#include <cmath>
#include <string>
#include <vector>

#include "definitions/controller_file.h"
#include "interp_fixture.h"
#include "model/run_values.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_move.h"
#include "nc/nurbs_moves.h"
#include "nc/prescan.h"

namespace kx {
namespace {

// Order 4 over six points: four clamped knots at 0, inner knots 1 and 2, four at 3. The second
// block leaves out Z (repeats 0), the fourth Y (repeats 10); only the third has a weight.
constexpr const char* kSixPoints =
    "G90 G01 X0. Y0. Z5. F300.\n"
    "G6.2 P4 K0. X0. Y0. Z0. F500.\n"
    "K0. X10. Y5.\n"
    "K0. X20. Y10. R2.\n"
    "K0. X30.\n"
    "K1. X40. Y0.\n"
    "K2. X50. Y0. Z-1.\n"
    "K3.\n"
    "K3.\n"
    "K3.\n"
    "K3.\n"
    "G01 X60.\n";

class Nurbs : public test::InterpTest {
  protected:
    void TearDown() override {
        FreeNurbsBuffers();
        test::InterpTest::TearDown();
    }
    // Interprets the program's blocks up to and including the NURBS move.
    void ReadCurve(const std::string& program) {
        g_ncPath = dir.write("curve.nc", program);
        ResetInterpreter();
        ASSERT_EQ(OpenNcProgram(), 1);
        while (g_move.motion != MOVE_NURBS && g_ncError <= 0 && ReadNextNcLine() != 0) InterpretBlock(g_ncLine);
        CloseNcProgram();
    }
    void SetCurve(int order, const std::vector<double>& knots, const std::vector<std::array<double, 3>>& points,
                  const std::vector<double>& weights) {
        AllocNurbsBuffers();
        g_nurbs.order = order;
        g_nurbs.pointCount = static_cast<int>(points.size());
        g_nurbs.knotCount = static_cast<int>(knots.size());
        for (std::size_t i = 0; i < knots.size(); ++i) g_nurbs.knots[i] = knots[i];
        for (std::size_t i = 0; i < points.size(); ++i) {
            g_nurbs.x[i] = points[i][0];
            g_nurbs.y[i] = points[i][1];
            g_nurbs.z[i] = points[i][2];
            g_nurbs.weights[i] = weights[i];
        }
    }
};

TEST_F(Nurbs, ReadsPointsWeightsAndKnotsOverTheBlocks) {
    ReadCurve(kSixPoints);
    ASSERT_EQ(g_ncError, 0);
    const NurbsCurve& c = g_nurbs;
    EXPECT_EQ(c.order, 4);
    EXPECT_EQ(c.pointCount, 6);
    EXPECT_EQ(c.knotCount, 10);
    const double knots[10] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c.knots[static_cast<std::size_t>(i)], knots[i]) << i;
    const double x[6] = {0, 10, 20, 30, 40, 50}, y[6] = {0, 5, 10, 10, 0, 0}, z[6] = {0, 0, 0, 0, 0, -1};
    const double w[6] = {1, 1, 2, 1, 1, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(c.x[i], x[i]) << i;
        EXPECT_EQ(c.y[i], y[i]) << i;
        EXPECT_EQ(c.z[i], z[i]) << i;
        EXPECT_EQ(c.weights[i], w[i]) << i;
    }
    EXPECT_EQ(g_move.motion, MOVE_NURBS);
    EXPECT_EQ(g_move.feed, 500.0);
    EXPECT_EQ(g_move.axisGiven, 1);
    EXPECT_EQ(g_move.target[0], 50.0);
    EXPECT_EQ(g_move.target[2], -1.0);
    EXPECT_EQ(g_lineNo, 11);  // the last knot's block
}

TEST_F(Nurbs, TheRunGoesOnAfterTheCurveAndTheKnotLetterFollowsTheCode) {
    const std::string list = Run(kSixPoints);
    EXPECT_NE(list.find("11 G132 "), std::string::npos) << list;
    EXPECT_NE(list.find("12 G1 P17 S=50.0000,0.0000,-1.0000 T=60.0000,0.0000,-1.0000"), std::string::npos) << list;
    // G132 takes Q for the knots; a P in a later block is not the order.
    ReadCurve("G132 Q0. X0. Y0.\nQ0. X1. P3\nQ0. X2.\nQ0. X3.\nQ1.\nQ1.\nQ1.\nQ1.\n");
    ASSERT_EQ(g_ncError, 0);
    EXPECT_EQ(g_nurbs.order, 4);
    EXPECT_EQ(g_nurbs.pointCount, 4);
    EXPECT_EQ(g_nurbs.knots[7], 1.0);
}

TEST_F(Nurbs, KnotsWithoutAPointFollowTheDecimalMode) {
    ReadCurve("G6.2 P2 K0 X0 Y0\nK0 X1.\nK3000\nK3000\n");
    ASSERT_EQ(g_ncError, 0);
    EXPECT_EQ(g_nurbs.knots[2], 3.0);  // divided by the unit 1000
    g_decimalPointMode = DECIMAL_POINT_NORMAL;
    ReadCurve("G6.2 P2 K0 X0 Y0\nK0 X1.\nK3\nK3\n");
    ASSERT_EQ(g_ncError, 0);
    EXPECT_EQ(g_nurbs.knots[2], 3.0);  // as written
}

// De Boor's algorithm on the homogeneous control points (w x, w y, w z, w), written apart from
// the interpreter's basis-function triangle.
std::array<double, 3> DeBoor(int order, const std::vector<double>& t, const std::vector<std::array<double, 3>>& P,
                             const std::vector<double>& w, int span, double u) {
    const int p = order - 1;
    std::vector<std::array<double, 4>> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j) {
        const auto& q = P[static_cast<std::size_t>(j + span - p)];
        const double wj = w[static_cast<std::size_t>(j + span - p)];
        d[static_cast<std::size_t>(j)] = {q[0] * wj, q[1] * wj, q[2] * wj, wj};
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double a = (u - t[static_cast<std::size_t>(j + span - p)]) /
                             (t[static_cast<std::size_t>(j + 1 + span - r)] - t[static_cast<std::size_t>(j + span - p)]);
            for (int c = 0; c < 4; ++c)
                d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
                    (1 - a) * d[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)] +
                    a * d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
        }
    const auto& h = d[static_cast<std::size_t>(p)];
    return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
}

TEST_F(Nurbs, RationalCurveWithARepeatedInnerKnotMatchesDeBoor) {
    const std::vector<double> t = {0, 0, 0, 0, 1, 1, 2.5, 4, 4, 4, 4};
    const std::vector<std::array<double, 3>> P = {{0, 0, 0},  {5, 12, 1}, {11, -3, 4}, {17, 8, -2},
                                                  {24, 20, 0}, {30, 2, 3}, {36, 9, -5}};
    const std::vector<double> w = {1.0, 0.5, 3.0, 1.0, 2.0, 0.25, 1.0};
    SetCurve(4, t, P, w);
    EXPECT_EQ(NurbsFirstSpan(), 3);
    EXPECT_EQ(NurbsLastSpan(), 6);
    for (int span = 3; span <= 6; ++span) {
        const double t0 = t[static_cast<std::size_t>(span)], t1 = t[static_cast<std::size_t>(span) + 1];
        if (t0 == t1) continue;  // the doubled knot 1: an empty span
        for (const double f : {0.0, 0.13, 0.5, 0.77, 0.999}) {
            const double u = t0 + f * (t1 - t0);
            double p[3];
            ASSERT_TRUE(NurbsCurvePoint(span, u, p));
            const auto q = DeBoor(4, t, P, w, span, u);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(p[a], q[static_cast<std::size_t>(a)], 1e-6) << span << " " << u;
        }
    }
    // The ends are the end points of the clamped curve.
    double p[3];
    ASSERT_TRUE(NurbsCurvePoint(6, 4.0, p));
    EXPECT_NEAR(p[0], 36.0, 1e-12);
    EXPECT_NEAR(p[2], -5.0, 1e-12);
    // The empty span gives no length.
    EXPECT_EQ(NurbsSpanLength(4), 0.0);
    double total = 0.0;
    for (const int span : {3, 5, 6}) total += NurbsSpanLength(span);
    EXPECT_DOUBLE_EQ(NurbsTotalLength(), total);
}

TEST_F(Nurbs, AStraightPolygonIsAsLongAsItsChord) {
    SetCurve(3, {0, 0, 0, 1, 2, 3, 3, 3}, {{0, 0, 0}, {1, 2, 2}, {2, 4, 4}, {4, 8, 8}, {6, 12, 12}}, {1, 1, 1, 1, 1});
    EXPECT_NEAR(NurbsTotalLength(), 18.0, 1e-9);
    SetCurve(2, {0, 0, 1, 1, 2, 2}, {{0, 0, 0}, {3, 4, 0}, {3, 4, 0}, {6, 8, 0}}, {1, 1, 1, 1});
    EXPECT_NEAR(NurbsTotalLength(), 10.0, 1e-9);
}

TEST_F(Nurbs, SpansAreSteppedByTheMovePitch) {
    struct Case {
        double pitch, length;
        int steps;
    };
    const Case cases[] = {{0.5, 3.2, 7}, {0.5, 3.0, 7}, {0.5, 0.2, 1}, {0.0, 3.2, 1},
                          {0.5, std::nan(""), 1}, {1e-9, 1e6, 1000000}};
    for (const Case& c : cases) {
        g_movePitch = c.pitch;
        EXPECT_EQ(NurbsSpanSteps(c.length), c.steps) << c.pitch << " " << c.length;
    }
}

TEST_F(Nurbs, TheDrawnPointIsMirroredAndLiftedByTheLengthOffset) {
    // A straight order-2 curve from (0, 0, 0) to (4, 2, 0): at u 0.25 the point (1, 0.5, 0),
    // mirrored on X about 10 to 19, and with length compensation 2.5 up on Z.
    SetCurve(2, {0, 0, 1, 1}, {{0, 0, 0}, {4, 2, 0}}, {1, 1});
    g_scaleMirror.mirrorOn = 1;
    g_scaleMirror.mirrorAxes[0] = 1;
    g_scaleMirror.mirrorCentre[0] = 10.0;
    g_lengthCompSign = 1;
    g_move.lengthOffset = 2.5;
    double p[3] = {0, 0, 0};
    ASSERT_TRUE(NurbsDisplayPoint(1, 0.25, p));
    EXPECT_DOUBLE_EQ(p[0], 19.0);
    EXPECT_DOUBLE_EQ(p[1], 0.5);
    EXPECT_DOUBLE_EQ(p[2], 2.5);
    g_lengthCompSign = 0;
    ASSERT_TRUE(NurbsDisplayPoint(1, 0.25, p));
    EXPECT_DOUBLE_EQ(p[2], 0.0);
    // Outside the curve's spans there is no point.
    EXPECT_FALSE(NurbsDisplayPoint(2, 0.25, p));
}

TEST_F(Nurbs, PreScanMeasuresTheCurveAndItsControlPoints) {
    g_ncPath = dir.write("scan.nc", kSixPoints);
    g_reportPrescan = PRESCAN_DATA;
    for (double& v : g_controlPoint) v = 0.0;
    PreScanProgram();
    ASSERT_EQ(g_ncError, 0);
    // Ranges over the control points: Y up to the polygon's 10, not only the curve's end.
    EXPECT_EQ(g_preScan.rangeMax[1], 10.0);
    EXPECT_EQ(g_preScan.cutRangeMax[1], 10.0);
    EXPECT_EQ(g_preScan.rangeMin[2], -1.0);
    // The curve's length is in the feed length: the 5 down, the curve, then the 10 to X60.
    EXPECT_GT(g_preScan.feedLength, 5.0 + 50.0 + 10.0);
    EXPECT_EQ(g_nurbs.allocated, 0);  // freed at the end of the scan
}

TEST_F(Nurbs, MalformedCurvesAreNcErrorsInTheRunAndThePreScan) {
    std::string thousandAndOne = "G6.2 P4 K0. X0.\n";
    for (int i = 1; i <= 1000; ++i) thousandAndOne += "K" + std::to_string(i) + ". X" + std::to_string(i) + ".\n";
    std::string sixteenOrder = "G6.2 P16 K0. X0.\n";
    for (int i = 1; i < 1000; ++i) sixteenOrder += "K" + std::to_string(i) + ". X" + std::to_string(i) + ".\n";
    sixteenOrder += "K1000.\n";
    struct Case {
        std::string program;
        const char* message;
        char eor = ' ';
    };
    const Case cases[] = {
        {"G6.2 P1 K0. X0.\nK0. X1.\nK1.\nK1.\n", "(P1)(1Line)"},
        {"G6.2 P17 K0. X0.\nK0. X1.\n", "(P17)(1Line)"},
        {"G6.2 P4 K0. X0.\nK0. X1.\nK0. X2.\nK1.\n", "(3 points < P4)(4Line)"},
        {thousandAndOne, "(> 1000 points)(1001Line)"},
        {sixteenOrder, "(1016 knots > 1010)(1001Line)"},
        {"G6.2 P2 K0. X0.\nK1. X1.\nK0.5\nK2.\n", "(K0.5 < 1)(3Line)"},
        {"G6.2 P2 K0. X0.\nK0. X1. R0\nK1.\nK1.\n", "(R0)(2Line)"},
        {"G6.2 P2 K0. X0. R-1.\nK0. X1.\nK1.\nK1.\n", "(R-1)(1Line)"},
        {"G6.2 P2 K0. X0.\nK0. X1.\nK1.\n", "(K3 missing)(3Line)"},
        // The end code stops the curve where it stands.
        {"%\nG6.2 P2 K0. X0.\nK0. X1.\nK1.\n%\n", "(K3 missing)(5Line)", '%'},
    };
    for (const Case& c : cases) {
        g_eorChar = c.eor;
        const std::string expected = std::string("Invalid NURBS Data! ") + c.message;
        const std::string list = Run(c.program);
        EXPECT_NE(list.find("error 22 " + expected), std::string::npos) << c.message << "\n" << list.substr(0, 300);
        FreeNurbsBuffers();
        g_ncPath = dir.write("scan.nc", c.program);
        g_reportPrescan = PRESCAN_DATA;
        PreScanProgram();
        EXPECT_EQ(g_ncError, NC_ERR_NURBS_DATA) << c.message;
        EXPECT_EQ(FormatNcErrorMessage(g_ncError, true, g_lineNo, '%'), expected) << c.message;
    }
}

}  // namespace
}  // namespace kx
