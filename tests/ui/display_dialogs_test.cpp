// The display and environment dialogs: the colours with the colour chooser and the tool-top mode,
// the discoloration band, resizing, the expand rate and what is restored at start.

#include <optional>
#include <string>

#include "definitions/current_tool.h"
#include "definitions/define_settings.h"
#include "definitions/tool_settings.h"
#include "display/colours.h"
#include "model/repair_tools.h"
#include "model/settings_values.h"
#include "model/view_settings.h"
#include "model/view_values.h"
#include "model/work_grid.h"
#include "platform/messages.h"
#include "dialog_fixture.h"

namespace kx {
namespace {

using namespace platform;
using test::DialogTest;
using test::Ok;
using test::Type;

// Three colours that differ from each other, so a pen's colour alone shows whether it came from
// the tool-top entry, from pen 3's entry or from the chooser.
constexpr Colour kToolTop = platform::MakeColour(10, 20, 30);
constexpr Colour kPen3 = platform::MakeColour(200, 0, 0);
constexpr Colour kChosen = platform::MakeColour(1, 2, 3);

// Gives the colour dialog a known start: tool pen 3, the tool-top mode 1 and pens already built
// from these colours.
class ColourDialogTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_colours[COLOUR_TOOL_TOP] = kToolTop;
        g_colours[3] = kPen3;
        g_currentTool.pen = 3;
        g_toolTopColourMode = 1;
        // Must come after the assignments above: the pens are built from the colours, the pen
        // number and the mode as they stand at this call.
        display::CreateCursorsAndPens();
    }
    // The colour table is global and outlives the fixture, so it is reset here, before the base
    // class drops the back end.
    void TearDown() override {
        display::ResetColours();
        DialogTest::TearDown();
    }
};

// Compares by value, so a pen that was recreated with the same style, width and colour still
// counts as unchanged.
bool SamePen(const Pen& a, const Pen& b) {
    return a.style == b.style && a.width == b.width && a.colour == b.colour;
}

// Checks the mode in both directions. The pens and brushes are copied before the dialog opens,
// because afterwards the globals may already hold new ones.
TEST_F(ColourDialogTest, OnlyTheToolTopModeChangedRecreatesOnlyTheToolTopPenInThePenColour) {
    const Pen work = display::g_workPen;
    const auto tools = display::g_toolPens;
    const auto extra = display::g_extraPens;
    const auto ramps = display::g_shadeBrushes;
    EXPECT_EQ(display::g_toolTopPen.colour, kToolTop);
    // Mode 1 shows 1351 unchecked and leaves 1049 enabled. Checking 1351 disables 1049 at once,
    // but the global mode and the pens are compared only after OK has returned 1.
    EXPECT_EQ(Open(218, [](WindowId d) {
                  EXPECT_TRUE(IsDlgItemEnabled(d, 1049));
                  EXPECT_FALSE(IsDlgButtonChecked(d, 1351));
                  DialogUserClick(d, 1351);
                  EXPECT_TRUE(IsDlgButtonChecked(d, 1351));
                  EXPECT_FALSE(IsDlgItemEnabled(d, 1049));
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_toolTopColourMode, 0);
    EXPECT_EQ(display::g_toolTopPen.colour, kPen3);
    // Two entries are kept apart: the effective one follows the mode and now holds pen 3's colour,
    // while the specified one stays as it was. That is why switching back below needs no new
    // choice of colour.
    EXPECT_EQ(g_colours[COLOUR_TOOL_TOP_EFFECTIVE], kPen3);
    EXPECT_EQ(g_colours[COLOUR_TOOL_TOP], kToolTop);
    EXPECT_TRUE(SamePen(display::g_workPen, work));
    for (std::size_t k = 0; k < tools.size(); ++k) EXPECT_TRUE(SamePen(display::g_toolPens[k], tools[k]));
    for (std::size_t k = 0; k < extra.size(); ++k) EXPECT_TRUE(SamePen(display::g_extraPens[k], extra[k]));
    EXPECT_EQ(display::g_shadeBrushes, ramps);
    // Back to the specified colour.
    Open(218, [](WindowId d) {
        EXPECT_FALSE(IsDlgItemEnabled(d, 1049));
        DialogUserClick(d, 1351);
        Ok(d);
    });
    EXPECT_EQ(g_toolTopColourMode, 1);
    EXPECT_EQ(display::g_toolTopPen.colour, kToolTop);
}

// The three cases are a colour chosen and confirmed, a colour chosen but the dialog cancelled, and
// the chooser itself cancelled (nullopt) with the dialog confirmed. Only the first may change the
// work colour and its pen.
TEST_F(ColourDialogTest, AChosenColourIsLiveOnlyAfterOk) {
    const Colour work = g_colours[COLOUR_WORK];
    const struct {
        std::optional<Colour> chosen;
        bool ok;
        Colour expected;
    } cases[] = {{kChosen, true, kChosen}, {kChosen, false, work}, {std::nullopt, true, work}};
    for (const auto& c : cases) {
        // The first case commits kChosen, so each case puts the old colour back and rebuilds the
        // pens before it starts.
        g_colours[COLOUR_WORK] = work;
        display::CreateCursorsAndPens();
        // Queued before the dialog opens, because the click on 1023 runs the chooser while the
        // action is still under way.
        backend_.QueueColourAnswer(c.chosen);
        const int result = Open(218, [&](WindowId d) {
            EXPECT_EQ(GetDlgItemColour(d, 1027), work);
            DialogUserClick(d, 1023);
            // The dialog shows the chosen colour straight away, before OK; a cancelled chooser
            // leaves the old one showing.
            EXPECT_EQ(GetDlgItemColour(d, 1027), c.chosen.value_or(work));
            // Without this the dialog is still open when the action returns, so the back end
            // cancels it and the result is 0.
            if (c.ok) Ok(d);
        });
        EXPECT_EQ(result, c.ok ? 1 : 0);
        EXPECT_EQ(g_colours[COLOUR_WORK], c.expected);
        EXPECT_EQ(display::g_workPen.colour, c.expected);
        ASSERT_FALSE(backend_.ColourChoosersOpened().empty());
        // The chooser must open on the colour in use. The newest entry is the one of this case, as
        // the list grows from case to case.
        EXPECT_EQ(backend_.ColourChoosersOpened().back(), work);
    }
}

// In mode 0 the new colour is stored as the specified one, but the tool-top pen keeps kPen3; the
// chosen colour would show only after a switch to mode 1.
TEST_F(ColourDialogTest, InPenColourModeANewToolTopColourLeavesThePenColourOnTheToolTop) {
    g_toolTopColourMode = 0;
    display::CreateCursorsAndPens();
    backend_.QueueColourAnswer(kChosen);
    EXPECT_EQ(Open(218, [](WindowId d) {
                  DialogUserClick(d, 1048);
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_colours[COLOUR_TOOL_TOP], kChosen);
    EXPECT_EQ(display::g_toolTopPen.colour, kPen3);
}

// The language is set before each opening, and the action never presses OK, so the dialogs are
// cancelled and only the labels matter.
TEST_F(ColourDialogTest, BothLanguagesLabelTheRows) {
    for (const bool english : {false, true}) {
        g_englishUi = english ? 1 : 0;
        Open(218, [&](WindowId d) {
            EXPECT_EQ(GetDlgItemText(d, 1049), english ? "<- Tool-Top(&T)" : "← 工具有効刃(&T)");
            EXPECT_EQ(GetDlgItemText(d, 1037), english ? "<- Vertical-Cut(&V)" : "← 垂直加工部(&V)　");
            EXPECT_EQ(GetDlgItemText(d, 1351),
                      english ? "Tool-Top is painted in Pen-color" : "工具有効刃をペン番号色で表示");
        });
    }
    // The loop ends with English on, so the language is put back to 0.
    g_englishUi = 0;
}

// Three openings in a row on the same globals: each one starts from what the one before it
// committed.
TEST_F(DialogTest, DiscolorationFieldsFollowTheModeAndTakeTheMeasuredZ) {
    g_discolorationMode = 0;
    g_shadeBandTop = 10.0f;
    g_shadeBandBottom = 2.5f;
    EXPECT_EQ(Open(217, [](WindowId d) {
                  // The fields show three decimals, padded on the left to nine characters, so the
                  // spaces are part of the expected text.
                  EXPECT_EQ(GetDlgItemText(d, 1019), "   10.000");
                  EXPECT_EQ(GetDlgItemText(d, 1018), "    2.500");
                  for (int id : {1019, 1018, 1169, 1170}) EXPECT_FALSE(IsDlgItemEnabled(d, id)) << id;
                  DialogUserClick(d, 1017);
                  for (int id : {1019, 1018, 1169, 1170}) EXPECT_TRUE(IsDlgItemEnabled(d, id)) << id;
                  // Nothing measured since start: the measured point's first Z.
                  DialogUserClick(d, 1170);
                  EXPECT_EQ(GetDlgItemText(d, 1018), "    0.000");
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_discolorationMode, 1);
    EXPECT_EQ(g_shadeBandTop, 10.0f);
    EXPECT_EQ(g_shadeBandBottom, 0.0f);
    // The upper button fills the upper field as it shows numbers; the order is not checked.
    g_lastEditPoint[2] = -4.0004;
    Open(217, [](WindowId d) {
        DialogUserClick(d, 1169);
        EXPECT_EQ(GetDlgItemText(d, 1019), "   -4.000");
        Ok(d);
    });
    // The field shows -4.0004 as "-4.000", and OK stores the number shown, so the band top is
    // exactly -4. It now lies below the bottom of 0, which is accepted.
    EXPECT_EQ(g_shadeBandTop, -4.0f);
    EXPECT_EQ(g_shadeBandBottom, 0.0f);
    // Cancel keeps everything.
    Open(217, [](WindowId d) {
        // The click would turn the mode off and the text would set the top to 99; as OK is not
        // pressed, neither reaches the globals.
        DialogUserClick(d, 1017);
        Type(d, 1019, "99");
    });
    EXPECT_EQ(g_discolorationMode, 1);
    EXPECT_EQ(g_shadeBandTop, -4.0f);
}

// A usable rate is stored and gives 1. Zero, a negative number and text without a number each show
// one message box, give 0 and leave the old rate.
TEST_F(DialogTest, ExpandRateRefusesWhatTheZoomKeysCannotUse) {
    const struct {
        const char* typed;
        int result;
        double rate;
        int boxes;
    } cases[] = {{"2.5", 1, 2.5, 0}, {"0", 0, 5.0, 1}, {"-1", 0, 5.0, 1}, {"abc", 0, 5.0, 1}};
    for (const auto& c : cases) {
        // The accepted "2.5" would otherwise remain as the starting rate of the next case, which
        // expects to see "5.00".
        g_expandRate = 5.0;
        // Boxes pile up over the whole test, so each case counts only those added since this
        // point.
        const int before = BoxCount();
        EXPECT_EQ(Open(162, [&](WindowId d) {
                      EXPECT_EQ(GetDlgItemText(d, 164), "5.00");
                      Type(d, 164, c.typed);
                      Ok(d);
                  }),
                  c.result)
            << c.typed;
        EXPECT_EQ(g_expandRate, c.rate) << c.typed;
        EXPECT_EQ(BoxCount() - before, c.boxes) << c.typed;
    }
}

// Both dialogs are changed twice, first left without OK and then confirmed, to show that clicks
// alone change no setting.
TEST_F(DialogTest, ResizeAndInitialConditionCommitOnlyOnOk) {
    g_autoResizeWork = 0;
    Open(127, [](WindowId d) {
        EXPECT_TRUE(IsDlgButtonChecked(d, 124));
        DialogUserClick(d, 126);
    });
    EXPECT_EQ(g_autoResizeWork, 0);
    Open(127, [](WindowId d) {
        DialogUserClick(d, 126);
        Ok(d);
    });
    EXPECT_EQ(g_autoResizeWork, 1);

    // Paired by position with the check box ids in the next array, so both must keep the same
    // order; the background flag and its box 212 come last.
    int* const flags[] = {&g_savePlacement,   &g_commandMenuShown, &g_toolDialogVisible, &g_saveWorkColours,
                          &g_saveToolColours, &g_saveLineColours,  &g_saveBackground};
    const int checks[] = {209, 210, 213, 211, 214, 215, 212};
    for (int* f : flags) *f = 0;
    // One flag starts on while the rest start off, so the same round of clicks tests switching in
    // both directions.
    g_saveBackground = 1;
    Open(207, [&](WindowId d) {
        EXPECT_TRUE(IsDlgButtonChecked(d, 212));
        for (int id : checks) DialogUserClick(d, id);
    });
    EXPECT_EQ(g_savePlacement, 0);
    Open(207, [&](WindowId d) {
        for (int id : checks) DialogUserClick(d, id);
        Ok(d);
    });
    // Covers the six flags that started at 0. The seventh started at 1, so its click turns it off
    // and it is checked by itself.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(*flags[k], 1) << checks[k];
    EXPECT_EQ(g_saveBackground, 0);
}

}  // namespace
}  // namespace kx
