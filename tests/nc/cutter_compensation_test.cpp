// Cutter radius compensation: golden move lists worked out by hand from the offset, corner and
// intersection rules (cutter radius 5 in D1 unless said otherwise), each run without and with
// the look-ahead (PRE READ), which must give the same path.

#include <regex>
#include <sstream>

#include "definitions/controller_file.h"
#include "interp_fixture.h"
#include "nc/compensation_lookahead.h"
#include "nc/cutter_compensation.h"
#include "nc/modal_state.h"
#include "nc/nc_warnings.h"
#include "nc/offset_geometry.h"

namespace kx {
namespace {

using test::Expand;

// The move list without the plane and the machine side (no length offset, rotation or mirror
// here, so the machine side repeats the programmed one).
std::string Short(const std::string& list) {
    static const std::regex plane(" P17");
    static const std::regex machine(" MC=[^ \n]*| M=[^ \n]*");
    return std::regex_replace(std::regex_replace(list, plane, ""), machine, "");
}

// The path alone: start, target and feed of every move that goes somewhere.
std::string Geometry(const std::string& list) {
    static const std::regex move("^\\d+ (G\\d+ S=[^ ]* T=[^ ]*.*)$");
    std::istringstream in(list);
    std::string line, out;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, move)) {
            out += line + "\n";
            continue;
        }
        out += m[1].str() + "\n";
    }
    return out;
}

class Compensation : public test::InterpTest {
  protected:
    void SetUp() override {
        InterpTest::SetUp();
        g_dRadius[1] = 5.0f;
    }
    // The list of the plain variant; the look-ahead must make the same path.
    std::string RunBoth(const std::string& program) {
        g_preReadLines = 0;
        const std::string plain = Short(Run(program));
        for (double& v : g_controlPoint) v = 0.0;
        g_preReadLines = 1;
        const std::string ahead = Short(Run(program));
        for (double& v : g_controlPoint) v = 0.0;
        g_preReadLines = 0;
        EXPECT_EQ(Geometry(ahead), Geometry(plain)) << "with PRE READ";
        return plain;
    }
};

// A program and its hand-worked list.
struct Golden {
    const char* name;
    const char* program;
    const char* expected;
};

// The outside of the 40 x 20 rectangle with G41, clockwise: every corner turns 90 degrees away
// from the tool, so the offset lines are extended to meet one radius out.
const char* const kOutsideRectangle =
    "G00 X-10. Y0.\n"
    "G01 G41 D1 X0. F100.\n"
    "Y20.\n"
    "X40.\n"
    "Y0.\n"
    "X0.\n"
    "G40 X-10.\n";
const char* const kOutsideRectangleMoves =
    "1 G0 S=0,0,0 T=-10,0,0 F=0\n"
    "2 G1 S=-10,0,0 T=-5,0,0 F=100\n"
    "3 G1 S=-5,0,0 T=-5,20,0 F=100\n"
    "4 G1 S=-5,20,0 T=-5,25,0 F=100\n"
    "4 G1 S=-5,25,0 T=0,25,0 F=100\n"
    "4 G1 S=0,25,0 T=40,25,0 F=100\n"
    "5 G1 S=40,25,0 T=45,25,0 F=100\n"
    "5 G1 S=45,25,0 T=45,20,0 F=100\n"
    "5 G1 S=45,20,0 T=45,0,0 F=100\n"
    "6 G1 S=45,0,0 T=45,-5,0 F=100\n"
    "6 G1 S=45,-5,0 T=40,-5,0 F=100\n"
    "6 G1 S=40,-5,0 T=0,-5,0 F=100\n"
    "7 G1 S=0,-5,0 T=-10,0,0 F=100\n"
    "end\n";

// The inside of the same rectangle with G42, clockwise: each corner trims both offset lines at
// their meeting point.
const char* const kInsideRectangle =
    "G00 X10. Y10.\n"
    "G01 G42 D1 X0. F100.\n"
    "Y20.\n"
    "X40.\n"
    "Y0.\n"
    "X0.\n"
    "Y10.\n"
    "G40 X10.\n";
const char* const kInsideRectangleMoves =
    "1 G0 S=0,0,0 T=10,10,0 F=0\n"
    "2 G1 S=10,10,0 T=5,10,0 F=100\n"
    "3 G1 S=5,10,0 T=5,15,0 F=100\n"
    "4 G1 S=5,15,0 T=35,15,0 F=100\n"
    "5 G1 S=35,15,0 T=35,5,0 F=100\n"
    "6 G1 S=35,5,0 T=5,5,0 F=100\n"
    "7 G1 S=5,5,0 T=5,10,0 F=100\n"
    "8 G1 S=5,10,0 T=10,10,0 F=100\n"
    "end\n";

// The same text mirrored in Y: G41 and G42 change places and every Y changes sign (and G02 and
// G03 with their J words), so the mirrored list is the mirror of the hand-worked one.
std::string MirrorY(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (text.compare(i, 3, "G41") == 0 || text.compare(i, 3, "G42") == 0) {
            out += text[i + 2] == '1' ? "G42" : "G41";
            i += 2;
            continue;
        }
        out += c;
        const bool programY = c == 'Y';
        // In a list, the second number of every point is a Y.
        if (programY && i + 1 < text.size() && text[i + 1] != '-' && text[i + 1] != '0') out += '-';
        if (programY && i + 1 < text.size() && text[i + 1] == '-') ++i;
    }
    return out;
}
std::string MirrorListY(const std::string& list) {
    static const std::regex point("([=>])(-?[0-9.]+),(-?)([0-9.]+),");
    std::string out;
    std::string rest = list;
    std::smatch m;
    while (std::regex_search(rest, m, point)) {
        out += m.prefix().str() + m[1].str() + m[2].str() + ",";
        const bool zero = std::stod(m[4].str()) == 0.0;
        out += (m[3].str().empty() && !zero ? "-" : "") + m[4].str() + ",";
        rest = m.suffix().str();
    }
    return out + rest;
}

TEST_F(Compensation, RectanglesInsideAndOutsideOnBothSides) {
    const Golden cases[] = {
        {"outside G41", kOutsideRectangle, kOutsideRectangleMoves},
        {"inside G42", kInsideRectangle, kInsideRectangleMoves},
    };
    for (const Golden& c : cases) {
        EXPECT_EQ(RunBoth(c.program), Expand(c.expected)) << c.name;
        EXPECT_EQ(RunBoth(MirrorY(c.program)), MirrorListY(Expand(c.expected))) << c.name << " mirrored";
    }
}

TEST_F(Compensation, CornersOfEveryKind) {
    // A common start: a start-up up to y = 0 and one element along +X, offset to y = 5.
    const std::string head = "G00 X-10. Y-10.\nG01 G41 D1 Y0. F100.\nX10.\n";
    const std::string headMoves =
        "1 G0 S=0,0,0 T=-10,-10,0 F=0\n"
        "2 G1 S=-10,-10,0 T=-10,5,0 F=100\n";
    const Golden cases[] = {
        // 120-degree right turn: P1 (10,5), P2 (14.3301,-2.5); one radius out along each tangent.
        {"120 degrees", "X5. Y-8.660254\nG40 X5. Y-20.\n",
         "3 G1 S=-10,5,0 T=10,5,0 F=100\n"
         "4 G1 S=10,5,0 T=15,5,0 F=100\n"
         "4 G1 S=15,5,0 T=16.8301,1.8301,0 F=100\n"
         "4 G1 S=16.8301,1.8301,0 T=14.3301,-2.5,0 F=100\n"
         "4 G1 S=14.3301,-2.5,0 T=9.3301,-11.1603,0 F=100\n"
         "5 G1 S=9.3301,-11.1603,0 T=5,-20,0 F=100\n"},
        // G39: the outside corner becomes an arc about the programmed corner.
        {"G39", "G39\nY-10.\nG40 X20.\n",
         "3 G1 S=-10,5,0 T=10,5,0 F=100\n"
         "5 G2 S=10,5,0 T=15,0,0 C=10,0,0 R=5/5 A=1.5708 F=100\n"
         "5 G1 S=15,0,0 T=15,-10,0 F=100\n"
         "6 G1 S=15,-10,0 T=20,-10,0 F=100\n"},
        // A turn so small that the offset ends lie within 0.001: no extra point.
        {"ends within 0.001", "X20. Y-0.0002\nG40 X30.\n",
         "3 G1 S=-10,5,0 T=10,5,0 F=100\n"
         "4 G1 S=10,5,0 T=10.0001,5,0 F=100\n"
         "4 G1 S=10.0001,5,0 T=20.0001,4.9998,0 F=100\n"
         "5 G1 S=20.0001,4.9998,0 T=30,-0.0002,0 F=100\n"},
        // G42 from here on: the corner turns to the other side, so the right-hand rules of an
        // outside corner take the tool round from (10,5) to (15,0).
        {"G41 to G42", "G42 Y20.\nG40 X20.\n",
         "3 G1 S=-10,5,0 T=10,5,0 F=100\n"
         "4 G1 S=10,5,0 T=5,5,0 F=100\n"
         "4 G1 S=5,5,0 T=15,-5,0 F=100\n"
         "4 G1 S=15,-5,0 T=15,0,0 F=100\n"
         "4 G1 S=15,0,0 T=15,20,0 F=100\n"
         "5 G1 S=15,20,0 T=20,20,0 F=100\n"},
    };
    for (const Golden& c : cases)
        EXPECT_EQ(RunBoth(head + c.program), Expand(headMoves + c.expected + "end\n")) << c.name;
}

// A pocket side of a line, a counter-clockwise arc about (10,10) and a second one about (10,5),
// with G41 inside it: the line meets the first offset arc (radius 14.1421 - 5) at y = 5,
// x = 10 + sqrt(9.1421^2 - 25) = 17.6537; the two offset arcs (9.1421 about (10,10), 13.0278
// about (10,5)) meet at (16.7965, 16.1144).
TEST_F(Compensation, PocketWithLineArcAndArcArcInsideCorners) {
    EXPECT_EQ(
        RunBoth("G00 Y-10.\n"
                "G41 D1 G01 Y0. F100.\n"
                "X20.\n"
                "G03 X20. Y20. I-10. J10.\n"
                "G03 X0. Y20. I-10. J-15.\n"
                "G40 G01 X0. Y10.\n"),
        Expand("1 G0 S=0,0,0 T=0,-10,0 F=0\n"
               "2 G1 S=0,-10,0 T=0,5,0 F=100\n"
               "3 G1 S=0,5,0 T=17.6537,5,0 F=100\n"
               "4 G3 S=17.6537,5,0 T=16.7965,16.1144,0 C=10,10,0 R=9.1421/9.1421 A=1.3113 F=64.6447\n"
               "5 G3 S=16.7965,16.1144,0 T=2.7735,15.8397,0 C=10,5,0 R=13.0278/13.0278 A=1.1368 F=72.2650\n"
               "6 G1 S=2.7735,15.8397,0 T=0,10,0 F=100\n"
               "end\n"));
}

// G52 ends the element: the one before it ends at its offset end and the G52 block keeps the tool
// there; the next element is reached by a straight move (nothing to check at a corner without a
// direction). The words after G52 are taken in the interpreter's frame as without compensation.
TEST_F(Compensation, LocalShiftEndsTheElement) {
    EXPECT_EQ(RunBoth("G00 X-10. Y0.\n"
                      "G01 G41 D1 X0. F100.\n"
                      "Y20.\n"
                      "G52 X10.\n"
                      "X30.\n"
                      "G40 Y30.\n"),
              Expand("1 G0 S=0,0,0 T=-10,0,0 F=0\n"
                     "2 G1 S=-10,0,0 T=-5,0,0 F=100\n"
                     "3 G1 S=-5,0,0 T=-5,20,0 F=100\n"
                     "5 G1 S=-5,20,0 T=0,25,0 F=100\n"
                     "5 G1 S=0,25,0 T=30,25,0 F=100\n"
                     "6 G1 S=30,25,0 T=30,30,0 F=100\n"
                     "end\n"));
}

TEST_F(Compensation, StartUpOnAnArcEndsWhereTheNextElementStarts) {
    // The clockwise half circle about (5,0) starts where it is programmed and ends at the offset
    // start of the line down (15,0): radius 5 at the start, 10 at the end.
    EXPECT_EQ(RunBoth("G41 D1 G02 X10. Y0. I5. J0. F100.\n"
                      "G01 Y-10.\n"
                      "G40 X20.\n"),
              Expand("1 G2 S=0,0,0 T=15,0,0 C=5,0,0 R=5/10 A=3.1416 F=100\n"
                     "2 G1 S=15,0,0 T=15,-10,0 F=100\n"
                     "3 G1 S=15,-10,0 T=20,-10,0 F=100\n"
                     "end\n"));
}

TEST_F(Compensation, CancelsByTheControllerOption) {
    const std::string head = "G41 D1 G01 X10. F100.\nY10.\n";
    const std::string headMoves = "1 G1 S=0,0,0 T=5,0,0 F=100\n2 G1 S=5,0,0 T=5,10,0 F=100\n";
    struct Case {
        const char* name;
        int onlyG40;
        const char* tail;
        const char* expected;
    };
    const Case cases[] = {
        // G40 alone waits for the next move, which leaves the offset.
        {"G40 then a move", 0, "G40\nX20.\n", "4 G1 S=5,10,0 T=20,10,0 F=100\n"},
        {"G40 then a move, OFFSET", 1, "G40\nX20.\n", "4 G1 S=5,10,0 T=20,10,0 F=100\n"},
        // RESET: G40 alone takes the tool back to the programmed point at once.
        {"RESET", 2, "G40\nX20.\n", "3 G1 S=5,10,0 T=10,10,0 F=100\n4 G1 S=10,10,0 T=20,10,0 F=100\n"},
        // OFFSET: the end completes a pending cancel.
        {"OFFSET at the end", 1, "G40\n", "3 G1 S=5,10,0 T=10,10,0 F=100\n"},
        // Without it the last element is still cut, then the program ends where it stands.
        {"pending at the end", 0, "G40\n", ""},
        {"on at the end", 1, "", ""},
        {"on at the end code", 1, "%\nX50.\n", ""},
    };
    for (const Case& c : cases) {
        g_onlyG40Mode = c.onlyG40;
        g_eorChar = std::string(c.tail).find('%') != std::string::npos ? '%' : ' ';
        const std::string program = g_eorChar == '%' ? "%\n" + head + c.tail : head + c.tail;
        const std::string list = RunBoth(program);
        std::string expected = Expand(headMoves + c.expected + "end\n");
        if (g_eorChar == '%') {
            // The start code is line 1: every line number is one more.
            expected = Expand("2 G1 S=0,0,0 T=5,0,0 F=100\n3 G1 S=5,0,0 T=5,10,0 F=100\nend\n");
        }
        EXPECT_EQ(list, expected) << c.name;
        EXPECT_EQ(g_compState, COMP_OFF) << c.name;
    }
}

// G41 or G42 read while a G40 cancel is pending: the cancel is carried out at that block (the
// element before it to its offset end, then back to the programmed point) and compensation
// starts again from it, so the contour after it is cut one radius off as programmed. Under
// ONLY G40 RESET the G40 alone has completed the cancel already: the same path, the cancel on
// the G40 line. D1 is 5; the lists are worked out by the start-up and offset rules.
TEST_F(Compensation, CompensationReadDuringAPendingCancelStartsAgain) {
    const std::string head = "G00 X-10. Y0.\nG01 G41 D1 X0. F100.\nY20.\nG40\n";
    // The first contour: start-up to the offset start of x = 0 going up (-5,0), up to (-5,20).
    const std::string headMoves =
        "1 G0 S=0,0,0 T=-10,0,0 F=0\n2 G1 S=-10,0,0 T=-5,0,0 F=100\n"
        "3 G1 S=-5,0,0 T=-5,20,0 F=100\n";
    struct Case {
        const char* name;
        int onlyG40;
        std::string program;
        std::string expected;
    };
    const Case cases[] = {
        // Back to (0,20); the new start-up on X40. runs to the offset start of Y0. going down
        // (left of it is +x: x = 45), down x = 45, and the cancel to (50,0).
        {"G41 alone", 0, head + "G41 D1\nX40.\nY0.\nG40 X50.\n",
         headMoves + "5 G1 S=-5,20,0 T=0,20,0 F=100\n6 G1 S=0,20,0 T=45,20,0 F=100\n"
                     "7 G1 S=45,20,0 T=45,0,0 F=100\n8 G1 S=45,0,0 T=50,0,0 F=100\n"},
        {"G41 alone, RESET", 2, head + "G41 D1\nX40.\nY0.\nG40 X50.\n",
         headMoves + "4 G1 S=-5,20,0 T=0,20,0 F=100\n6 G1 S=0,20,0 T=45,20,0 F=100\n"
                     "7 G1 S=45,20,0 T=45,0,0 F=100\n8 G1 S=45,0,0 T=50,0,0 F=100\n"},
        // The G41 block moves: it is the start-up element itself.
        {"G41 with a move", 0, head + "G41 D1 X40.\nY0.\nG40 X50.\n",
         headMoves + "5 G1 S=-5,20,0 T=0,20,0 F=100\n5 G1 S=0,20,0 T=45,20,0 F=100\n"
                     "6 G1 S=45,20,0 T=45,0,0 F=100\n7 G1 S=45,0,0 T=50,0,0 F=100\n"},
        // A tool-axis block between runs at the joint; G42 puts the new contour on the other
        // side: X40. going +x, then Y30. going +y with its right side at x = 45.
        {"Z between, G42", 0, head + "Z-2.\nG42 D1\nX40.\nY30.\nG40 X50.\n",
         headMoves + "3 G1 S=-5,20,0 T=-5,20,-2 F=100\n6 G1 S=-5,20,-2 T=0,20,-2 F=100\n"
                     "7 G1 S=0,20,-2 T=45,20,-2 F=100\n8 G1 S=45,20,-2 T=45,30,-2 F=100\n"
                     "9 G1 S=45,30,-2 T=50,30,-2 F=100\n"},
    };
    for (const Case& c : cases) {
        g_onlyG40Mode = c.onlyG40;
        EXPECT_EQ(RunBoth(c.program), Expand(c.expected + "end\n")) << c.name;
        EXPECT_EQ(g_compState, COMP_OFF) << c.name;
    }
    g_onlyG40Mode = 0;
}

// The same before the second element: the start-up element of X0. (left of +x is +y) runs to
// its own offset end (0,5), the cancel back to (0,0), and Y20. starts again: to the offset start
// (0,25) of X40., along y = 25 and out to (40,30).
TEST_F(Compensation, CompensationReadDuringACancelOfTheStartUpStartsAgain) {
    EXPECT_EQ(Geometry(RunBoth("G00 X-10. Y0.\nG01 G41 D1 X0. F100.\nG40\nG41 D1\nY20.\nX40.\nG40 Y30.\n")),
              Geometry(Expand("1 G0 S=0,0,0 T=-10,0,0 F=0\n2 G1 S=-10,0,0 T=0,5,0 F=100\n"
                              "4 G1 S=0,5,0 T=0,0,0 F=100\n5 G1 S=0,0,0 T=0,25,0 F=100\n"
                              "6 G1 S=0,25,0 T=40,25,0 F=100\n7 G1 S=40,25,0 T=40,30,0 F=100\nend\n")));
}

// A G41 read during a cancel in a block that also shifts the frame (G52) has no place for either
// the cancel or the new start: an NC error naming the line, in both variants.
TEST_F(Compensation, CompensationWithALocalShiftDuringACancelIsAnErrorNamingTheLine) {
    for (const int preRead : {0, 1}) {
        g_preReadLines = preRead;
        const std::string list =
            Run("G00 X-10. Y0.\nG01 G41 D1 X0. F100.\nY20.\nG40\nG52 X5. G41 D1\nX40.\n");
        EXPECT_NE(list.find("Unsupported Code! (G41/G42+G52)(5Line)"), std::string::npos) << preRead << list;
    }
    g_preReadLines = 0;
}

// Blocks that only move the tool axis are made at the joint after the previous element; the
// corner points then take the last tool-axis value.
TEST_F(Compensation, ToolAxisBlocksRunAtTheJoint) {
    EXPECT_EQ(RunBoth("G00 X-10. Y0.\n"
                      "G01 G41 D1 X0. F100.\n"
                      "Y20.\n"
                      "Z-2.\n"
                      "Z-3.\n"
                      "X40.\n"
                      "G40 Y30.\n"),
              Expand("1 G0 S=0,0,0 T=-10,0,0 F=0\n"
                     "2 G1 S=-10,0,0 T=-5,0,0 F=100\n"
                     "3 G1 S=-5,0,0 T=-5,20,0 F=100\n"
                     "3 G1 S=-5,20,0 T=-5,20,-2 F=100\n"
                     "3 G1 S=-5,20,-2 T=-5,20,-3 F=100\n"
                     "6 G1 S=-5,20,-3 T=-5,25,-3 F=100\n"
                     "6 G1 S=-5,25,-3 T=0,25,-3 F=100\n"
                     "6 G1 S=0,25,-3 T=40,25,-3 F=100\n"
                     "7 G1 S=40,25,-3 T=40,30,-3 F=100\n"
                     "end\n"));
}

// A tool of radius 5 inside an arc of radius 20 runs on radius 15: the feed at the cutting edge
// stays 1000 when the centre runs at 1000 x 15 / 20.
TEST_F(Compensation, ConcaveArcFeedScalesUnlessKept) {
    const std::string program =
        "G01 G41 D1 X20. F1000.\n"
        "G03 X0. Y20. I-20. J0.\n"
        "G40 G01 X-10.\n";
    for (const int adjust : {1, 0}) {
        g_concaveArcFeedAdjust = adjust;
        const std::string feed = adjust != 0 ? "750" : "1000";
        EXPECT_EQ(RunBoth(program), Expand("1 G1 S=0,0,0 T=15,0,0 F=1000\n"
                                           "2 G3 S=15,0,0 T=0,15,0 C=0,0,0 R=15/15 A=1.5708 F=" +
                                           feed +
                                           "\n"
                                           "3 G1 S=0,15,0 T=-10,20,0 F=1000\n"
                                           "end\n"));
    }
}

// A concave arc of radius 3 with a cutter of radius 4: the offset radius is -1.
TEST_F(Compensation, ReversedOffsetArcIsErrorSixOrAWarning) {
    g_dRadius[2] = 4.0f;
    const std::string program =
        "G01 G41 D2 X10. F100.\n"
        "G03 X10. Y6. I0. J3.\n"
        "G40 G01 X0.\n";
    g_checkReverseArc = 1;
    EXPECT_EQ(RunBoth(program), "error 6 Over Offset - Reverse Arc!(2Line)\n");
    // Without the check the arc is cut reversed, and the run says so at its end.
    g_checkReverseArc = 0;
    EXPECT_EQ(RunBoth(program), Expand("1 G1 S=0,0,0 T=10,4,0 F=100\n"
                                       "2 G3 S=10,4,0 T=10,2,0 C=10,3,0 R=-1/-1 A=3.1416 F=33.3333\n"
                                       "3 G1 S=10,2,0 T=0,6,0 F=100\n"
                                       "end\n") +
                                    "warning Not Checked: reversed offset arc (2Line)\n");
}

// An inside step of 2 under a cutter of radius 5: the offset lines y = 5 and x = 5 meet outside
// the step, so the tool takes the straight move from (10,5) to (5,0) and the event is reported.
const char* const kInsideStep =
    "G00 X-10. Y-10.\n"
    "G41 D1 G01 Y0. F100.\n"
    "X10.\n"
    "Y2.\n"
    "X20.\n"
    "G40 X30.\n";

TEST_F(Compensation, InsideStepSmallerThanTheRadiusIsReported) {
    test::ScopedCurrentDir here(dir.path());
    g_radiusCheckOn = 1;
    g_radiusCheckList = 1;
    EXPECT_EQ(RunBoth(kInsideStep), Expand("1 G0 S=0,0,0 T=-10,-10,0 F=0\n"
                                           "2 G1 S=-10,-10,0 T=-10,5,0 F=100\n"
                                           "3 G1 S=-10,5,0 T=10,5,0 F=100\n"
                                           "4 G1 S=10,5,0 T=5,0,0 F=100\n"
                                           "4 G1 S=5,0,0 T=5,2,0 F=100\n"
                                           "5 G1 S=5,2,0 T=5,7,0 F=100\n"
                                           "5 G1 S=5,7,0 T=10,7,0 F=100\n"
                                           "5 G1 S=10,7,0 T=20,7,0 F=100\n"
                                           "6 G1 S=20,7,0 T=30,2,0 F=100\n"
                                           "end\n"));
    ResetCutterCompensation();  // closes alarm.txt as the run's end does
    // The header once per run, two lines per event (the second run wrote it afresh).
    EXPECT_EQ(test::ReadFileBytes(dir.file("alarm.txt")),
              "<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(5.000) OFFSET\n4:Y2.\n");
}

TEST_F(Compensation, InterferenceWithoutListWritesNoFileAndWithoutCheckWarns) {
    test::ScopedCurrentDir here(dir.path());
    g_radiusCheckOn = 1;
    g_radiusCheckStop = 1;
    const std::string stopped = RunBoth(kInsideStep);
    EXPECT_EQ(stopped.find("warning"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(dir.file("alarm.txt")), "");
    g_radiusCheckOn = g_radiusCheckStop = 0;
    const std::string unchecked = RunBoth(kInsideStep);
    EXPECT_NE(unchecked.find("warning Not Checked: interference in radius offset (4Line)"), std::string::npos)
        << unchecked;
    EXPECT_EQ(test::ReadFileBytes(dir.file("alarm.txt")), "");
}

TEST_F(Compensation, ToolAxisQueueOverflowIsAnErrorNamingTheLine) {
    std::string program = "G41 D1 G01 X10. F100.\nY10.\n";
    for (int i = 1; i <= 11; ++i) program += "Z-" + std::to_string(i) + ".\n";
    program += "X20.\n";
    const std::string list = Run(program);
    EXPECT_NE(list.find("error 23 Too Many Blocks Held by Radius Compensation!(13Line)"), std::string::npos)
        << list;
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

// Intersections of offset elements, each case worked out on paper.
TEST(OffsetIntersections, Table) {
    const double o[3] = {0, 0, 0};
    const double a0[3] = {0, 0, 0}, a1[3] = {10, 0, 10};
    const double up0[3] = {5, -5, 0}, up1[3] = {5, 5, 0};
    const double far0[3] = {15, -5, 0}, far1[3] = {15, 5, 0};
    const double par0[3] = {0, 3, 0}, par1[3] = {10, 3, 0};
    const double c5[3] = {5, 20, 0};
    struct Row {
        const char* name;
        OffsetPath a, b;
        int found, error;
        double paramA, paramB, x, y, z;
    };
    const Row rows[] = {
        // The z of the point on A is interpolated along A: half way from 0 to 10.
        {"lines crossing", {1, a0, a1, o, 0}, {1, up0, up1, o, 0}, 1, 0, 0.5, 0.5, 5, 0, 5},
        {"lines meeting beyond A", {1, a0, a1, o, 0}, {1, far0, far1, o, 0}, 1, -1, 1.5, 0.5, 15, 0, 15},
        {"parallel lines", {1, a0, a1, o, 0}, {1, par0, par1, o, 0}, 0, -2, 0, 0, 0, 0, 0},
        {"circle out of reach", {1, a0, a1, o, 0}, {2, up0, up1, c5, 5}, 0, 0, 0, 0, 0, 0, 0},
        {"circle of radius 0", {1, a0, a1, o, 0}, {2, up0, up1, c5, 0}, 0, 0, 0, 0, 0, 0, 0},
        {"concentric arcs", {2, up0, up1, c5, 5}, {3, up0, up1, c5, 3}, 0, -2, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        OffsetIntersection out;
        IntersectOffsetElements(r.a, r.b, 0, 1, out);
        EXPECT_EQ(out.found, r.found) << r.name;
        EXPECT_EQ(out.error, r.error) << r.name;
        if (r.found == 0) continue;
        const OffsetMeeting& m = out.meeting[0];
        EXPECT_NEAR(m.paramA, r.paramA, 1e-12) << r.name;
        EXPECT_NEAR(m.paramB, r.paramB, 1e-12) << r.name;
        EXPECT_NEAR(m.pointA[0], r.x, 1e-12) << r.name;
        EXPECT_NEAR(m.pointA[1], r.y, 1e-12) << r.name;
        EXPECT_NEAR(m.pointA[2], r.z, 1e-12) << r.name;
    }
}

// A clockwise arc about the origin of radius 5 from (-4,-3) over the top to (4,-3) crosses the
// line y = 0 from x = -10 to 10 twice, both within both elements: (-5,0) at 36.87 degrees of its
// 253.74 and (5,0) at 216.87. The meeting used is the one nearer the programmed corner.
TEST(OffsetIntersections, TwoMeetingsTakeTheOneNearerTheCorner) {
    const double l0[3] = {-10, 0, 0}, l1[3] = {10, 0, 0};
    const double s[3] = {-4, -3, 0}, e[3] = {4, -3, 0}, c[3] = {0, 0, 0};
    OffsetIntersection out;
    IntersectOffsetElements({1, l0, l1, c, 0}, {2, s, e, c, 5}, 0, 1, out);
    ASSERT_EQ(out.found, 2);
    EXPECT_EQ(out.error, 0);
    EXPECT_NEAR(out.meeting[0].paramA, 0.25, 1e-12);
    EXPECT_NEAR(out.meeting[0].paramB, 36.8699 / 253.7398, 1e-5);
    EXPECT_NEAR(out.meeting[1].paramA, 0.75, 1e-12);
    EXPECT_NEAR(out.meeting[1].paramB, 216.8699 / 253.7398, 1e-5);
    const double right[3] = {6, 0, 0}, left[3] = {-6, 0, 0};
    EXPECT_NEAR(NearestMeeting(out, right, 0, 1)->pointA[0], 5.0, 1e-12);
    EXPECT_NEAR(NearestMeeting(out, left, 0, 1)->pointA[0], -5.0, 1e-12);
    // Two circles of radius 5 about (0,0) and (6,0) as arcs over the whole of both meetings
    // (3,4) and (3,-4): the first is the one on the right of the line between the centres.
    const double b0[3] = {11, 0, 0}, bc[3] = {6, 0, 0}, a0[3] = {-5, 0, 0};
    IntersectOffsetElements({2, a0, a0, c, 5}, {2, b0, b0, bc, 5}, 0, 1, out);
    ASSERT_EQ(out.found, 2);
    EXPECT_NEAR(out.meeting[0].pointA[1], -4.0, 1e-12);
    EXPECT_NEAR(out.meeting[1].pointA[1], 4.0, 1e-12);
}

class LookAhead : public Compensation {
  protected:
    // Each call of the generator: the stop deferral, the move deferral and the move executed
    // ("-" none).
    std::string Calls(const std::string& program) {
        g_preReadLines = 1;
        g_ncPath = dir.write("calls.nc", program);
        ResetInterpreter();
        std::string out;
        if (OpenNcProgram() == 0) return "cannot open\n";
        for (int guard = 0; guard < 100; ++guard) {
            NextMove();
            if (g_ncError > 0) break;
            out += std::to_string(IsStopDeferred()) + std::to_string(IsMoveDeferred()) + " ";
            out += test::FinaliseExecutedMove() ? Short(test::MoveLine(g_move)) : "-";
            out += "\n";
            if (g_ncEndState == NC_END) break;
        }
        CloseNcProgram();
        return out;
    }
};

// More than 90 degrees: the previous element, the corner entry move, then (after the next block
// has been read) the other corner points, then the element the list was held for.
TEST_F(LookAhead, OutsideCornerCallsAndTheirDeferrals) {
    EXPECT_EQ(Calls("G00 X-10. Y-10.\n"
                    "G01 G41 D1 Y0. F100.\n"
                    "X10.\n"
                    "X5. Y-8.660254\n"
                    "G40 X5. Y-20.\n"),
              Expand("00 1 G0 S=0,0,0 T=-10,-10,0 F=0\n"
                     "11 -\n"
                     "00 2 G1 S=-10,-10,0 T=-10,5,0 F=100\n"
                     "10 3 G1 S=-10,5,0 T=10,5,0 F=100\n"
                     "00 3 G1 S=10,5,0 T=15,5,0 F=100\n"
                     "10 4 G1 S=15,5,0 T=16.8301,1.8301,0 F=100\n"
                     "10 4 G1 S=16.8301,1.8301,0 T=14.3301,-2.5,0 F=100\n"
                     "10 4 G1 S=14.3301,-2.5,0 T=9.3301,-11.1603,0 F=100\n"
                     "00 5 G1 S=9.3301,-11.1603,0 T=5,-20,0 F=100\n"
                     "00 -\n"));
}

// Tool-axis blocks between two elements are held (the call executes nothing), then handed out
// one per call with their own lines once the line queue has reached them; the corner points
// follow with the line of the element before the corner.
TEST_F(LookAhead, ToolAxisBlocksKeepTheirLines) {
    g_preReadLines = 1;
    EXPECT_EQ(Short(Run("G00 X-10. Y0.\n"
                        "G01 G41 D1 X0. F100.\n"
                        "Y20.\n"
                        "Z-2.\n"
                        "Z-3.\n"
                        "X40.\n"
                        "G40 Y30.\n")),
              Expand("1 G0 S=0,0,0 T=-10,0,0 F=0\n"
                     "2 G1 S=-10,0,0 T=-5,0,0 F=100\n"
                     "3 G1 S=-5,0,0 T=-5,20,0 F=100\n"
                     "4 G1 S=-5,20,0 T=-5,20,-2 F=100\n"
                     "5 G1 S=-5,20,-2 T=-5,20,-3 F=100\n"
                     "3 G1 S=-5,20,-3 T=-5,25,-3 F=100\n"
                     "6 G1 S=-5,25,-3 T=0,25,-3 F=100\n"
                     "6 G1 S=0,25,-3 T=40,25,-3 F=100\n"
                     "7 G1 S=40,25,-3 T=40,30,-3 F=100\n"
                     "end\n"));
}

// G40 right after the start-up block: the start-up element still runs, to its offset end, and
// the cancel takes the tool to the programmed point (both variants).
TEST_F(Compensation, CancelBeforeTheSecondElement) {
    EXPECT_EQ(RunBoth("G41 D1 G01 X10. F100.\nG40 X20. Y10.\n"),
              Expand("1 G1 S=0,0,0 T=10,5,0 F=100\n2 G1 S=10,5,0 T=20,10,0 F=100\nend\n"));
}

// With compensation off a reference return makes its moves under PRE READ too: to the
// intermediate point, then (no reference point defined) back to the program start.
TEST_F(Compensation, ReferenceReturnMovesWithThePreRead) {
    EXPECT_EQ(RunBoth("G01 X10. Y10. F100.\nG28 X5. Y5.\n"), Expand("1 G1 S=0,0,0 T=10,10,0 F=100\n"
                                                                    "2 G0 S=10,10,0 T=5,5,0 F=100\n"
                                                                    "2 G0 S=5,5,0 T=0,0,0 F=100\n"
                                                                    "end\n"));
}

// A G41 read during a pending cancel under PRE READ: the element before the G40 and the cancel
// go out with the stop held (the block after them has been read already), one call takes up the
// held block as a new start-up (nothing executed, no stop), and the look-ahead runs on from it.
TEST_F(LookAhead, RestartAfterACancelHoldsStopsUntilTheNewStartUp) {
    EXPECT_EQ(Calls("G00 X-10. Y0.\nG01 G41 D1 X0. F100.\nY20.\nG40\nG41 D1\nX40.\nY0.\nG40 X50.\n"),
              Expand("00 1 G0 S=0,0,0 T=-10,0,0 F=0\n"
                     "11 -\n"
                     "00 2 G1 S=-10,0,0 T=-5,0,0 F=100\n"
                     "01 -\n"
                     "10 3 G1 S=-5,0,0 T=-5,20,0 F=100\n"
                     "10 5 G1 S=-5,20,0 T=0,20,0 F=100\n"
                     "11 -\n"
                     "11 -\n"
                     "10 6 G1 S=0,20,0 T=45,20,0 F=100\n"
                     "01 -\n"
                     "10 7 G1 S=45,20,0 T=45,0,0 F=100\n"
                     "00 8 G1 S=45,0,0 T=50,0,0 F=100\n"
                     "00 -\n"));
}

TEST_F(LookAhead, LineQueueOverflowIsAnErrorNamingTheLine) {
    g_preReadLines = 1;
    std::string program = "G41 D1 G01 X10. F100.\nY10.\n";
    for (int i = 1; i <= 10; ++i) program += "Z-" + std::to_string(i) + ".\n";
    program += "X20.\n";
    // The element's line and nine held blocks fill the queue; the tenth (line 12) does not fit.
    EXPECT_NE(Run(program).find("error 23 Too Many Blocks Held by Radius Compensation!(12Line)"),
              std::string::npos);
}

}  // namespace
}  // namespace kx
