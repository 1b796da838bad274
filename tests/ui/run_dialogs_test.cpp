// The run and NC dialogs: the optimisation choices, the block skip switches, the offset tables and
// the work coordinate systems with their write-back into the controller file.

#include <string>

#include "app/commands.h"
#include "definitions/def_syntax.h"
#include "definitions/settings.h"
#include "model/settings_values.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "dialog_fixture.h"

namespace kx {
namespace {

using namespace platform;
using test::DialogTest;
using test::Ok;
using test::Type;

// Walks the four on/off combinations of the two outputs, then clicks through one dialog and checks
// what OK stores. The lambda runs while the dialog is open, so the globals must be set before Open
// and the stored results read after it.
TEST_F(DialogTest, EachOutputsNoCanBeChosenOnlyWhileTheOtherOutputIsOn) {
    const struct {
        int cutData, optNc;
        // The flags cross over: cutDataNo follows optNc and optNcNo follows cutData. In {0, 1},
        // cut data is already off, so the NC output's No is locked while the cut data's No stays
        // free.
        bool cutDataNo, optNcNo;  // enabled at opening
    } cases[] = {{1, 1, true, true}, {0, 1, true, false}, {1, 0, false, true}, {0, 0, false, false}};
    for (const auto& c : cases) {
        g_cutDataMode = c.cutData;
        g_optNcMode = c.optNc;
        Open(227, [&](WindowId d) {
            EXPECT_EQ(IsDlgItemEnabled(d, 1067), c.cutDataNo) << c.cutData << c.optNc;
            EXPECT_EQ(IsDlgItemEnabled(d, 1070), c.optNcNo) << c.cutData << c.optNc;
            EXPECT_EQ(IsDlgItemEnabled(d, 1261), c.optNc != 0);
        });
    }
    g_cutDataMode = 1;
    g_optNcMode = 1;
    EXPECT_EQ(Open(227, [](WindowId d) {
                  // Choosing No for the NC output locks the cut data's No at once, without
                  // reopening the dialog. A later click turns the NC output on again, as its final
                  // mode is 2.
                  DialogUserClick(d, 1070);
                  EXPECT_FALSE(IsDlgItemEnabled(d, 1067));
                  EXPECT_FALSE(IsDlgItemEnabled(d, 1061));
                  DialogUserClick(d, 1072);
                  DialogUserClick(d, 1074);
                  DialogUserClick(d, 1062);
                  DialogUserClick(d, 1056);
                  DialogUserClick(d, 1260);
                  Type(d, 1261, "4.5");
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_optNcMode, 2);
    EXPECT_EQ(g_cutDataMode, 4);
    EXPECT_EQ(g_optCutMode, 2);
    EXPECT_EQ(g_optAirCutMode, 3);
    EXPECT_EQ(g_optNcAutoName, 1);
    EXPECT_EQ(g_escapeHeight, 4.5f);
}

TEST_F(DialogTest, BlockSkipSwitchesAndWhetherAnyIsOn) {
    // Control ids run with the switch index from 1168, so switch 3 is 1171. The any flag is set by
    // hand to match; finding it 0 afterwards shows that OK works it out anew from the switches.
    g_blockSkipSwitches[3] = 1;
    g_blockSkipAny = 1;
    EXPECT_EQ(Open(236, [](WindowId d) {
                  EXPECT_TRUE(IsDlgButtonChecked(d, 1171));
                  DialogUserClick(d, 1171);
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_blockSkipSwitches[3], 0);
    EXPECT_EQ(g_blockSkipAny, 0);
    EXPECT_EQ(Open(236, [](WindowId d) {
                  DialogUserClick(d, 1168);
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_blockSkipSwitches[0], 1);
    EXPECT_EQ(g_blockSkipAny, 1);
}

// A page holds 20 offsets and row n starts at 20n + 1, so row 4 is "81" and row 49 "981". That
// last page would run to D1000; its twentieth row has no offset, so its label (1071 + 19) is blank
// and its two fields (1091 + 19 and 1111 + 19) are disabled.
TEST_F(DialogTest, TheLastOffsetPageEndsAtD999WithAnEmptyRow) {
    for (const int type : {1, 3}) {
        g_offsetMemoryType = type;
        g_dRadius[999] = 1.5f;
        Open(234, [&](WindowId d) {
            EXPECT_EQ(GetDlgItemCount(d, 1070), 50);
            EXPECT_EQ(GetDlgItemString(d, 1070, 4), "81");
            EXPECT_EQ(GetDlgItemString(d, 1070, 49), "981");
            EXPECT_EQ(GetDlgItemText(d, 1071), "D01");
            // The second value column is open for type 3 but not for type 1.
            EXPECT_EQ(IsDlgItemEnabled(d, 1111), type > 1);
            DialogUserSelect(d, 1070, 49);
            EXPECT_EQ(GetDlgItemText(d, 1071), "D981");
            EXPECT_EQ(GetDlgItemText(d, 1089), "D999");
            EXPECT_EQ(GetDlgItemText(d, 1109), "    1.500");
            EXPECT_EQ(GetDlgItemText(d, 1090), "");
            EXPECT_FALSE(IsDlgItemEnabled(d, 1110));
            EXPECT_FALSE(IsDlgItemEnabled(d, 1130));
        });
    }
}

TEST_F(DialogTest, OffsetPagesKeepWhatIsTypedAndTheCtlIsRewrittenOnlyForAChange) {
    const std::string ctl = dir_.write("m.ctl", "DIALECT FANUC\nD1=2.0\n");
    g_defFiles.ctlPath = ctl;
    const struct {
        int modify;
        // The middle row types the value already held, so even with modify on the file must keep
        // its bytes. The rewriting row comes last because the file is written only once, before
        // the loop.
        const char* typed;
        bool rewritten;
    } cases[] = {{0, "7.25", false}, {1, "    0.000", false}, {1, "7.25", true}};
    for (const auto& c : cases) {
        // Each OK stores D21, so without this reset the 7.25 of the first pass would make the
        // 0.000 of the second a real change.
        g_dRadius[21] = 0.0f;
        g_modifyCtlFile = c.modify;
        EXPECT_EQ(Open(234, [&](WindowId d) {
                      DialogUserSelect(d, 1070, 1);
                      Type(d, 1091, c.typed);  // D21
                      // A repaint must not refill the field from the table and lose the typed
                      // text.
                      SendMessage(d, WM_PAINT, 0, 0);
                      EXPECT_EQ(GetDlgItemText(d, 1091), c.typed);
                      // Turning the page away and back checks that the typed value outlives the
                      // page before OK.
                      DialogUserSelect(d, 1070, 0);
                      DialogUserSelect(d, 1070, 1);
                      Ok(d);
                  }),
                  1);
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(ctl, bytes));
        EXPECT_EQ(bytes != "DIALECT FANUC\nD1=2.0\n", c.rewritten) << c.modify << c.typed;
        // The offset in memory takes the typed value in all three cases, even when the file is
        // left alone.
        EXPECT_EQ(g_dRadius[21], static_cast<float>(std::stod(c.typed)));
        if (c.rewritten) {
            EXPECT_NE(bytes.find("7.25"), std::string::npos) << bytes;
        }
    }
    // A page with a field that is no number is not left.
    Open(234, [this](WindowId d) {
        Type(d, 1092, "x");
        DialogUserSelect(d, 1070, 3);
        EXPECT_EQ(GetDlgItemSelection(d, 1070), 0);
        EXPECT_EQ(LastBoxText(), "「D02 補正値」には数値を入力して下さい。");
    });
}

// Ten systems fill a page: the first six are labelled G54 to G59, and P numbers follow from 7, so
// system 11 is P5. Under dialect 1 the label is the bare number.
TEST_F(DialogTest, WorkCoordinatesTakeExpressionsAndLabelTheG54AndPSystems) {
    g_dialectCode = 0;
    EXPECT_EQ(Open(263, [](WindowId d) {
                  EXPECT_EQ(GetDlgItemText(d, 1280), "1(G54)");
                  EXPECT_EQ(GetDlgItemText(d, 1285), "6(G59)");
                  EXPECT_EQ(GetDlgItemText(d, 1286), "7(P1)");
                  EXPECT_EQ(GetDlgItemText(d, 1289), "10(P4)");
                  EXPECT_EQ(GetDlgItemText(d, 1189), "X ");
                  Type(d, 1290, "10+2.5");
                  DialogUserLeaveField(d, 1290);
                  EXPECT_EQ(GetDlgItemText(d, 1290), "    12.500");
                  // System 1 is edited on the first page and system 11 on the second; one OK must
                  // store both.
                  DialogUserSelect(d, 1070, 1);
                  EXPECT_EQ(GetDlgItemText(d, 1280), "11(P5)");
                  // Confirmed with Enter while still in the field: the expression counts.
                  Type(d, 1292, "1e-3*2");
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_workOffsets[1][0], 12.5);
    // The first index is the system number itself, not counted from 0, and the second is the axis:
    // field 1292 is 1290 + 2 on the page starting at 11, hence [11][2].
    EXPECT_DOUBLE_EQ(g_workOffsets[11][2], 0.002);
    g_dialectCode = 1;
    Open(263, [](WindowId d) { EXPECT_EQ(GetDlgItemText(d, 1280), "1"); });
}

}  // namespace
}  // namespace kx
