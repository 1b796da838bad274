// NC error cases: each program ends the list with its error and the exact message.

#include "definitions/controller_file.h"
#include "definitions/machine_file.h"
#include "interp_fixture.h"
#include "nc/modal_state.h"
#include "nc/nc_errors.h"
#include "nc/nc_warnings.h"

namespace kx {
namespace {

using NcErrorCases = test::InterpTest;
using test::Expand;

// The last line of a move list.
std::string LastLine(const std::string& list) {
    std::string s = list;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    const std::size_t nl = s.rfind('\n');
    return nl == std::string::npos ? s : s.substr(nl + 1);
}

TEST_F(NcErrorCases, ArcRadiusToleranceEndsTheRunAfterTheBlock) {
    g_rTolerance = 0.1f;
    // Start radius 4, end radius 6: the block is completed, then the run ends.
    EXPECT_EQ(Run("G02 X10. Y0. I4. J0. F100.\nG01 X20.\n"),
              "error 1 G02/G03 IJK Error - Invalid IJK Value.\n");
    EXPECT_EQ(g_move.r0, 4.0);
    EXPECT_EQ(g_move.r1, 6.0);
    EXPECT_EQ(FormatNcErrorMessage(NC_ERR_ARC_RADIUS, false, 0, ' '),
              "G02/G03 IJK Error - 始点の半径と終点の半径が大きく異なる");
}

TEST_F(NcErrorCases, RadiusJustInsideToleranceAndShortRadius) {
    g_rTolerance = 0.1f;
    // 5 and 5.05 differ by less than the tolerance.
    EXPECT_EQ(LastLine(Run("G02 X10.05 Y0. I5. J0. F100.\n")), "end");
    g_controlPoint[0] = 0.0;
    // An R below half the chord puts the centre on the chord's middle: equal radii, no error.
    EXPECT_EQ(
        Run("G02 X10. Y0. R2. F100.\n"),
        Expand("1 G2 P17 S=0,0,0 T=10,0,0 C=5,0,0 R=5/5 A=3.1416 MC=5,0,0 F=100 M=0,0,0>10,0,0\nend\n"));
}

TEST_F(NcErrorCases, ZeroFeedUnderCheckF0) {
    g_checkF0 = 1;
    EXPECT_EQ(Run("G00 X5.\nG01 X10.\n"),
              Expand("1 G0 P17 S=0,0,0 T=5,0,0 F=0 M=0,0,0>5,0,0\n") + "error 2 Zero Feedrate!\n");
    EXPECT_EQ(FormatNcErrorMessage(NC_ERR_ZERO_FEED, false, 0, ' '), "送り速度が0です!");
    // A feed move that does not move is no error.
    g_controlPoint[0] = 0.0;
    EXPECT_EQ(LastLine(Run("G01 X0.\n")), "end");
}

TEST_F(NcErrorCases, NumbersOutOfTheirTables) {
    struct Case {
        const char* program;
        const char* message;
    };
    const Case cases[] = {
        {"G54.1 P195\n", "error 20 Number Out of Range! (G54.1 P195)(1Line)"},
        {"G54.1 P0\n", "error 20 Number Out of Range! (G54.1 P0)(1Line)"},
        {"D-1\n", "error 20 Number Out of Range! (D-1)(1Line)"},
        {"D1000\n", "error 20 Number Out of Range! (D1000)(1Line)"},
        {"G43 H-2 Z0.\n", "error 20 Number Out of Range! (H-2)(1Line)"},
        {"G10 L2 P201 X1.\n", "error 20 Number Out of Range! (G10 L2 P201)(1Line)"},
        {"G10 L20 P195 X1.\n", "error 20 Number Out of Range! (G10 L20 P195)(1Line)"},
        {"G10 L10 P1000 R1.\n", "error 20 Number Out of Range! (G10 P1000)(1Line)"},
        {"G30 P5 Z0.\n", "error 20 Number Out of Range! (G30 P5)(1Line)"},
        {"M198 P-3\n", "error 20 Number Out of Range! (M198 P-3)(1Line)"},
    };
    for (const Case& c : cases) {
        ResetNcSubsystem();
        EXPECT_EQ(LastLine(Run(c.program)), c.message) << c.program;
    }
    // F codes: the table holds 0..999; a number beyond any integer is refused without being
    // converted, the shown number held at 1e15.
    struct FeedCodeCase {
        const char* name;
        std::string program;
        void (*settings)();
        const char* message;
    };
    const auto indirect = [] { g_feedrateMode = 1; };
    const std::string crashInput = test::ReadFileBytes(test::FixturePath("nc/f_code_beyond_integer.nc"));
    ASSERT_FALSE(crashInput.empty());
    const FeedCodeCase feedCodeCases[] = {
        {"F1000", "G01 X1. F1000\n", indirect, "error 20 Number Out of Range! (F1000)(1Line)"},
        {"F of twenty digits", "G01 X1. F12222222222222222222\n", indirect,
         "error 20 Number Out of Range! (F1000000000000000)(1Line)"},
        // A former fuzzer crash input. Its first byte set the fuzzer's options (0x4F: SIEMENS,
        // MEMORY run type, FEEDRATE INDIRECT, ATC DIRECT with two H digits); the program follows.
        {"f_code_beyond_integer.nc", crashInput.substr(1),
         [] {
             g_productSiemens = 1;
             g_inFileSubMode = 1;
             g_feedrateMode = 1;
             g_machine.tWordSplit = 4;
             g_machine.hDigits = 2;
         },
         "error 20 Number Out of Range! (F1000000000000000)(3Line)"},
    };
    for (const FeedCodeCase& c : feedCodeCases) {
        ResetNcSubsystem();
        ResetMachineDef();
        c.settings();
        EXPECT_EQ(LastLine(Run(c.program)), c.message) << c.name;
    }
    ResetMachineDef();
    g_productSiemens = 0;
    g_inFileSubMode = 0;
    // The last entries are usable.
    ResetNcSubsystem();
    g_feedrateMode = 0;
    g_dRadius[999] = 3.0f;
    EXPECT_EQ(LastLine(Run("G54.1 P194\nD999\nG10 L20 P194 X1.\n")), "end");
    EXPECT_EQ(g_workOffsets[200][0], 1.0);
}

TEST_F(NcErrorCases, InchInputIsAnError) {
    EXPECT_EQ(Run("G20 G01 X1. F100.\n"), "error 21 Unsupported Code! (G20)(1Line)\n");
    EXPECT_EQ(FormatNcErrorMessage(NC_ERR_UNSUPPORTED_CODE, false, 2, ' '),
              "対応していないコードです!(G20)(2行目)");
}

// Inverse-time and per-revolution feeds change only feeds and times: the path is run as written.
TEST_F(NcErrorCases, FeedModesRunWithAWarning) {
    EXPECT_EQ(Run("G01 X1. F100.\nG95 X2. F0.1\nG94 X3. F200.\n"),
              Expand("1 G1 P17 S=0,0,0 T=1,0,0 F=100 M=0,0,0>1,0,0\n"
                     "2 G1 P17 S=1,0,0 T=2,0,0 F=0.1 M=1,0,0>2,0,0\n"
                     "3 G1 P17 S=2,0,0 T=3,0,0 F=200 M=2,0,0>3,0,0\n") +
                  "end\nwarning Not Simulated: feed per revolution G95 (2Line)\n");
    ResetNcSubsystem();
    for (double& v : g_controlPoint) v = 0.0;
    EXPECT_EQ(Run("G93 G01 X1. F2.\n"), Expand("1 G1 P17 S=0,0,0 T=1,0,0 F=2 M=0,0,0>1,0,0\n") +
                                            "end\nwarning Not Simulated: inverse-time feed G93 (1Line)\n");
    EXPECT_EQ(FormatNcWarningMessage(false), "シミュレートされません: 逆時間送り G93(1行目)");
}

TEST_F(NcErrorCases, MacroWordsRunWithAWarning) {
    // G65 ends its block: X1 is not read.
    EXPECT_EQ(Run("G00 X2.\nG65 P9010 X1.\nX#1\n"),
              Expand("1 G0 P17 S=0,0,0 T=2,0,0 F=0 M=0,0,0>2,0,0\n"
                     "3 G0 P17 S=2,0,0 T=0,0,0 F=0 M=2,0,0>0,0,0\n") +
                  "end\nwarning Not Simulated: macro call G65-G67 (2Line)\n");
    EXPECT_EQ(g_ncWarningCount, 2);
    ResetNcSubsystem();
    Run("G01 X[1+2] F100.\n");
    EXPECT_EQ(g_ncWarning, NC_WARN_EXPRESSION);
    EXPECT_EQ(FormatNcWarningMessage(false), "シミュレートされません: 演算式 [ ](1行目)");
    // Inside a comment nothing is noted.
    ResetNcSubsystem();
    Run("G01 X1. F100. (#1 [A])\n");
    EXPECT_EQ(g_ncWarning, NC_WARN_NONE);
}

TEST_F(NcErrorCases, MissingSubprograms) {
    EXPECT_EQ(LastLine(Run("M98 <NOFILE>\n")), "error 8 Subprogram Not Found! (NOFILE)");
    ResetNcSubsystem();
    EXPECT_EQ(LastLine(Run("M198 P12\n")), "error 8 Subprogram Not Found! (O0012)");
    ResetNcSubsystem();
    g_inFileSubMode = 1;
    EXPECT_EQ(LastLine(Run("M98 P77\nM30\n")), "error 8 Subprogram Not Found! (O0077)");
    // Outside MEMORY mode M98 P does nothing.
    ResetNcSubsystem();
    g_inFileSubMode = 0;
    EXPECT_EQ(LastLine(Run("M98 P77\n")), "end");
}

TEST_F(NcErrorCases, FifthNestedCallIsIgnored) {
    dir.write("S1", "M98 <S2>\nM99\n");
    dir.write("S2", "M98 <S3>\nM99\n");
    dir.write("S3", "M98 <S4>\nM99\n");
    dir.write("S4", "M98 <S5>\nG00 X4.\nM99\n");
    dir.write("S5", "G00 X5.\nM99\n");
    EXPECT_EQ(Run("M98 <S1>\nG00 X1.\n"), Expand("2 G0 P17 S=0,0,0 T=4,0,0 F=0 M=0,0,0>4,0,0\n"
                                                 "2 G0 P17 S=4,0,0 T=1,0,0 F=0 M=4,0,0>1,0,0\n"
                                                 "end\n"));
}

TEST_F(NcErrorCases, NoStartCodeMessage) {
    EXPECT_EQ(FormatNcErrorMessage(NC_ERR_NO_START_CODE, true, 0, '%'), "Start Code(%) is Not Found !");
    EXPECT_EQ(FormatNcErrorMessage(NC_ERR_NO_START_CODE, false, 0, '%'), "開始コード(%)が見つかりません!");
}

}  // namespace
}  // namespace kx
