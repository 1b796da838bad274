// The workpiece definition, load and edit dialogs: the cases their rules single out.

#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "definitions/define_settings.h"
#include "model/basic_compare.h"
#include "model/common.h"
#include "model/dmf_file.h"
#include "model/edit_buffers.h"
#include "model/grid_edits.h"
#include "model/offset.h"
#include "platform/profile.h"
#include "model/settings_values.h"
#include "model/work_define.h"
#include "platform/messages.h"
#include "dialog_fixture.h"
#include "ui/marking_dialogs.h"

namespace kx {
namespace {

using namespace platform;
using test::DialogTest;
using test::Ok;
using test::Type;

// A zero in either pitch field must leave the dialog open after OK, show the warning box and keep
// g_requestedPitch as it was, so Open is expected to return 0. The loop zeroes one field per pass,
// so each field's own check is exercised.
TEST_F(DialogTest, PitchDialogRefusesAPitchOfZeroAndFollowsTheAutomaticMovePitch) {
    for (const int field : {140, 141}) {
        // The automatic move pitch is off here, so 141 holds what is typed. When it is on, 141
        // follows from 140 and the rate in 1174.
        g_autoMovePitch = 0;
        const double before = g_requestedPitch;
        EXPECT_EQ(Open(139, [&](WindowId d) {
                      Type(d, field, "0");
                      Ok(d);
                      EXPECT_FALSE(DialogEnded(d));
                  }),
                  0);
        EXPECT_EQ(LastBoxText(), "ピッチが0.0以下になっています。");
        EXPECT_EQ(LastBoxCaption(), "警告");
        EXPECT_EQ(g_requestedPitch, before);
    }
    g_autoMovePitch = 1;
    EXPECT_EQ(Open(139, [](WindowId d) {
                  Type(d, 140, "0.5");
                  Type(d, 1174, "2");
                  // Checked before OK, because the product has to appear while the fields are
                  // being typed: 0.5 x 2 gives 1.000. OK then commits all three values.
                  EXPECT_EQ(GetDlgItemText(d, 141), "1.000");
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_requestedPitch, 0.5);
    EXPECT_EQ(g_movePitch, 1.0);
    EXPECT_EQ(g_movePitchRate, 2.0);
}

TEST_F(DialogTest, DetailChangesThePitchAtOnceOnlyWithoutAWorkpiece) {
    // The pitch dialog refuses a move pitch of 0, the start-up value before the settings are read.
    g_movePitch = 1.0;
    // Both passes confirm the same 0.25 and expect it in g_requestedPitch. Only g_pitch differs:
    // it follows at once on an empty grid, but a defined workpiece keeps the pitch its grid was
    // built with.
    for (const bool model : {false, true}) {
        ResetWorkGrid();
        if (model) {
            const double mn[3] = {0, 0, 0}, mx[3] = {10, 10, 5};
            ASSERT_EQ(DefineWorkFromBox(mn, mx, 1.0), 1);
        }
        // Read after the reset and the definition, so that it holds the pitch this pass starts
        // from and not the 0.25 left by the previous one.
        const double pitchBefore = g_pitch;
        // The first callback drives dialog 148. Its click on 1350 opens the pitch dialog, which
        // the second callback fills in and confirms before the click returns. Dialog 148 is then
        // escaped, so the new pitch has to survive the cancelling of the dialog it was opened
        // from.
        Open(
            148,
            [](WindowId d) {
                DialogUserClick(d, 1350);
                EXPECT_EQ(GetDlgItemText(d, 140), "0.250");
                DialogUserEscape(d);
            },
            [](WindowId d) {
                Type(d, 140, "0.25");
                Ok(d);
            });
        EXPECT_EQ(g_requestedPitch, 0.25) << model;
        EXPECT_EQ(g_pitch, model ? pitchBefore : 0.25) << model;
    }
}

TEST_F(DialogTest, DetailWithAnAutomaticMovePitchTakesTheMovePitchTheDialogShowed) {
    // No workpiece: the new work pitch takes effect at once. The move pitch is the dialog's field,
    // 0.3 x 0.333 shown as "0.100", not the product 0.0999 worked out again from the rate.
    g_autoMovePitch = 1;
    g_movePitch = 1.0;
    ResetWorkGrid();
    Open(
        148,
        [](WindowId d) {
            DialogUserClick(d, 1350);
            DialogUserEscape(d);
        },
        [](WindowId d) {
            // Both factors are typed before 141 is read, because the shown product depends on the
            // two of them: 0.3 x 0.333 = 0.0999, which three decimals show as 0.100.
            Type(d, 140, "0.3");
            Type(d, 1174, "0.333");
            EXPECT_EQ(GetDlgItemText(d, 141), "0.100");
            Ok(d);
        });
    EXPECT_EQ(g_pitch, 0.3);
    // The cell area has to be worked out again with the new pitch, 0.3 x 0.3. That product is
    // rounded in binary, hence the comparison with a tolerance of a few units in the last place.
    EXPECT_DOUBLE_EQ(g_cellArea, 0.09);
    EXPECT_EQ(g_movePitch, 0.1);
    // The rate passes through a float on its way to the double global, so an exact comparison with
    // the double 0.333 would fail.
    EXPECT_EQ(g_movePitchRate, static_cast<double>(0.333f));
}

TEST_F(DialogTest, TheSpecifiedPointIsSavedWhenConfirmedEvenIfTheDefinitionIsCancelled) {
    // The inner dialog's OK writes the point to the settings file and to g_specifiedPoint, and the
    // outer field shows it in the same text form. The outer Escape then makes Open return 0
    // without undoing either.
    EXPECT_EQ(Open(
                  275,
                  [](WindowId d) {
                      DialogUserClick(d, 1245);
                      EXPECT_EQ(GetDlgItemText(d, 1246), "(1.000,2.000,3.000)");
                      DialogUserEscape(d);
                  },
                  [](WindowId d) {
                      Type(d, 156, "1");
                      Type(d, 157, "2");
                      Type(d, 158, "3");
                      Ok(d);
                  }),
              0);
    EXPECT_EQ(ReadProfileString("Define", "SPECIFIED POINT", "", 256, g_settingsPath), "(1.000,2.000,3.000)");
    EXPECT_EQ(g_specifiedPoint[2], 3.0);
}

TEST_F(DialogTest, ControlPointLabelsAreTheControllersAxisLettersInBothLanguages) {
    g_axisLetters[0] = 'U';
    g_axisLetters[1] = 'V';
    g_axisLetters[2] = 'W';
    // The same letters are expected with g_englishUi at 0 and at 1, so the labels must come from
    // g_axisLetters and not from either language's text.
    for (const int english : {0, 1}) {
        g_englishUi = english;
        Open(155, [](WindowId d) {
            EXPECT_EQ(GetDlgItemText(d, 1189), "U :");
            EXPECT_EQ(GetDlgItemText(d, 1191), "W :");
        });
    }
}

TEST_F(DialogTest, TwoPointAndOriginDialogsCommitTheirFieldsAndSides) {
    EXPECT_EQ(Open(148, [](WindowId d) {
                  Type(d, 142, "-5");
                  Type(d, 145, "30");
                  Type(d, 147, "12.5");
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_workBoxMin[0], -5.0);
    EXPECT_EQ(g_workBoxMax[0], 30.0);
    EXPECT_EQ(g_workBoxMax[2], 12.5);
    EXPECT_EQ(Open(275, [](WindowId d) {
                  DialogUserClick(d, 1365);  // Y centred
                  DialogUserClick(d, 1376);  // Z from the top
                  Type(d, 1358, "80");
                  Type(d, 1382, "2");
                  Ok(d);
              }),
              1);
    // X was not clicked, so -1 is the side the dialog opened with. The clicks on 1365 and 1376
    // give 0 for Y and 1 for Z.
    EXPECT_EQ(g_originBlock.align[0], -1);
    EXPECT_EQ(g_originBlock.align[1], 0);
    EXPECT_EQ(g_originBlock.align[2], 1);
    EXPECT_EQ(g_originBlock.size[0], 80.0);
    EXPECT_EQ(g_originBlock.plus[2], 2.0);
}

// The file name's extension decides what the dialog offers. With a .dmf the Z choice is disabled
// and a previous Z axis falls back to X (0), so the disabled centre field is 1146. With an .stl Z
// stays chosen (2) and the disabled field is 1149.
TEST_F(DialogTest, RotaryLoadOfADmfOffersOnlyXAndY) {
    const struct {
        const char* file;
        bool zOffered;
        int committedAxis;
    } cases[] = {{"part.dmf", false, 0}, {"part.stl", true, 2}};
    for (const auto& c : cases) {
        g_workFilePath = dir_.file(c.file);
        // Set again in each pass, since confirming the .dmf case commits axis 0 and the .stl case
        // has to start from Z.
        g_rotaryAxis = 2;
        EXPECT_EQ(Open(235, [&](WindowId d) {
                      EXPECT_EQ(IsDlgItemEnabled(d, 1143), c.zOffered) << c.file;
                      // The centre along the axis of rotation is not asked for.
                      EXPECT_EQ(IsDlgItemEnabled(d, c.zOffered ? 1149 : 1146), false) << c.file;
                      Type(d, 1148, "45.1");
                      Ok(d);
                  }),
                  1);
        EXPECT_EQ(g_rotaryAxis, c.committedAxis) << c.file;
        // The angle is held as a float before it is widened, so the expected value is the widened
        // 45.1f and not the double 45.1.
        EXPECT_EQ(g_rotaryAngle, static_cast<double>(45.1f)) << c.file;
    }
}

TEST_F(DialogTest, ReverseLoadOfAnStlHasNoColoursToKeep) {
    g_workFilePath = dir_.file("part.stl");
    EXPECT_EQ(Open(159, [](WindowId d) {
                  EXPECT_FALSE(IsDlgItemEnabled(d, 1330));
                  DialogUserClick(d, 162);
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_reverseDirection, 2);
    g_workFilePath = dir_.file("part.dmf");
    EXPECT_EQ(Open(159, [](WindowId d) {
                  DialogUserClick(d, 1331);
                  Ok(d);
              }),
              1);
    EXPECT_EQ(g_keepPenColour, 1);
}

TEST_F(DialogTest, OffsetWithoutUndoBuffersOpensOnZAxisWithNormalDisabled) {
    // Direction 1 is button 204, which needs the undo copy. With undo kept the dialog opens on it;
    // without undo it opens on 205 instead, though g_offsetDirection still says 1. No callback
    // confirms, so that fallback must not reach the global.
    for (const int undo : {1, 0}) {
        g_keepUndo = undo;
        g_offsetDirection = 1;
        Open(201, [&](WindowId d) {
            EXPECT_EQ(IsDlgButtonChecked(d, 205), undo == 0);
            EXPECT_EQ(IsDlgButtonChecked(d, 204), undo == 1);
            EXPECT_EQ(IsDlgItemEnabled(d, 204), undo == 1);
            // The horizontal offset needs the undo copy as the normal one does.
            EXPECT_EQ(IsDlgItemEnabled(d, 207), undo == 1);
            // "Obscure on Boundary" waits for "Only Paint Part" and a direction other than Z.
            EXPECT_FALSE(IsDlgItemEnabled(d, 1265));
            DialogUserClick(d, 1264);
            EXPECT_EQ(IsDlgItemEnabled(d, 1265), undo == 1);
            // Without the undo copy "Horizon" cannot be chosen: the direction stays Z.
            DialogUserClick(d, 207);
            EXPECT_EQ(IsDlgItemEnabled(d, 1265), undo == 1);
        });
        EXPECT_EQ(g_offsetDirection, 1) << "cancelled";
        // Clears the paint-only switch so that the next pass again starts with 1265 waiting for
        // the click on 1264.
        g_offsetPaintOnly = 0;
    }
}

// A block of 20 x 10 x 5 on a 0.5 grid. The expected values in the tests below follow from it: X
// limits lie between 0 and 20 and move in steps of 0.5. GoogleTest calls only the most derived
// SetUp, so the base one has to be called explicitly.
class XyzCut : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        const double mn[3] = {0, 0, 0}, mx[3] = {20, 10, 5};
        ASSERT_EQ(DefineWorkFromBox(mn, mx, 0.5), 1);
    }
};

TEST_F(XyzCut, ALimitSnapsToThePitchWhenTheFieldIsLeftNotWhileItIsTyped) {
    // 12.34 is 24.68 steps of 0.5 and rounds to 25 steps, 12.500. 25 is cut back to the model's
    // edge at 20. -3 stops one step above the lower limit of 0, so the range cannot become empty.
    // 12.5 already lies on a step, and its text is left as typed instead of being formatted again.
    const std::pair<const char*, const char*> cases[] = {
        {"12.34", "   12.500"}, {"25", "   20.000"}, {"-3", "    0.500"}, {"12.5", "12.5"}};
    for (const auto& [typed, shown] : cases) {
        Open(216, [&](WindowId d) {
            DialogUserClick(d, 1255);
            Type(d, 1016, typed);
            // A repaint in the middle of typing must not snap or rewrite the field; only leaving
            // it does.
            SendMessage(d, WM_PAINT, 0, 0);
            EXPECT_EQ(GetDlgItemText(d, 1016), typed);
            DialogUserLeaveField(d, 1016);
            EXPECT_EQ(GetDlgItemText(d, 1016), shown) << typed;
        });
    }
    // OK snaps what was typed without leaving the field.
    EXPECT_EQ(Open(216, [](WindowId d) {
                  DialogUserClick(d, 1257);
                  Type(d, 1015, "3.3");
                  Ok(d);
              }),
              1);
    // 3.3 is 6.6 steps and rounds to 7, giving 3.5. The upper X limit was not turned on, so it is
    // committed as the model's edge, 20.
    EXPECT_EQ(g_cutLimits[0], 3.5);
    EXPECT_EQ(g_cutLimits[2], 20.0);
}

TEST_F(XyzCut, ScrollingAtTheModelsEdgeCannotEnlarge) {
    Open(216, [&](WindowId d) {
        DialogUserClick(d, 1255);
        DialogUserSpin(d, 1016, 1);
        EXPECT_EQ(LastBoxText(), "大きくすることは出来ません");
        EXPECT_EQ(LastBoxCaption(), "KIRVEX2000");
        DialogUserSpin(d, 1016, -1);
        EXPECT_EQ(GetDlgItemText(d, 1016), "   19.500");
        DialogUserClick(d, 1257);
        // The lower limit's refusal is recognised by the box count, because the text of the last
        // box could still be the one from the upper limit.
        const int boxes = BoxCount();
        DialogUserSpin(d, 1015, -1);
        EXPECT_EQ(BoxCount(), boxes + 1);
        DialogUserSpin(d, 1015, 1);
        EXPECT_EQ(GetDlgItemText(d, 1015), "    0.500");
        // Turning a limit off puts it back on the model's edge.
        DialogUserClick(d, 1257);
        EXPECT_EQ(GetDlgItemText(d, 1015), "    0.000");
        EXPECT_FALSE(IsDlgItemEnabled(d, 1015));
    });
}

TEST_F(DialogTest, RemovedVolumeShowsItsUnit) {
    // Unit and language vary independently. 1234567 cubic mm divided by 1e9 is 0.001234567 cubic
    // m, shown with six decimals as 0.001235, while mm values get three decimals.
    const struct {
        int m3, english;
        const char* text;
    } cases[] = {{1, 1, "0.001235 (Cubic m)"}, {0, 1, "1234567.000 (Cubic mm)"}, {0, 0, "1234567.000 (立法mm)"},
                 {1, 0, "0.001235 (立方m)"}};
    g_removedVolume = 1234567.0;
    for (const auto& c : cases) {
        g_volumeUnitM3 = c.m3;
        g_englishUi = c.english;
        Open(220, [&](WindowId d) {
            EXPECT_EQ(GetDlgItemText(d, 1036), c.text);
            Ok(d);
        });
    }
}

TEST_F(DialogTest, ThinningEstimatesTheThinnedFilesWithSeparators) {
    const double mn[3] = {0, 0, 0}, mx[3] = {100, 50, 10};
    ASSERT_EQ(DefineWorkFromBox(mn, mx, 1.0), 1);
    ASSERT_EQ(g_gridLastCol, 100);
    ASSERT_EQ(g_gridLastRow, 50);
    g_dmfSaveLevel = 1;
    // 100 / 3 keeps 34 columns and the added edge makes 35; 50 / 3 keeps 17 rows and 18.
    const struct {
        int xEdge, yEdge;
        std::int64_t nx, ny, dmf;
    } cases[] = {{1, 1, 35, 18, 2688}, {0, 0, 34, 17, 2480}};
    // The expected sizes at this save level are 4 bytes per kept point plus 168: 35 x 18 x 4 + 168
    // = 2688 with both edges, and 34 x 17 x 4 + 168 = 2480 without them.
    for (const auto& c : cases) {
        const ThinEstimate e = EstimateThinnedSizes(3, c.xEdge, c.yEdge);
        EXPECT_EQ(e.nx, c.nx);
        EXPECT_EQ(e.ny, c.ny);
        EXPECT_EQ(e.dmfBytes, c.dmf);
    }
    g_thinCount = 3;
    g_thinXEdge = g_thinYEdge = 1;
    Open(274, [this](WindowId d) {
        EXPECT_EQ(GetDlgItemText(d, 1008), "2,688");
        // 30 * (35 * 18 + (35 + 18) * (ceil(10 / 3) + 1)) + 152
        EXPECT_EQ(GetDlgItemText(d, 1009), "27,002");
        // A count of 1 is refused on OK and the field is put back to 2, the smallest allowed. A
        // step down from there has no effect; a step up gives 3, which the second OK commits.
        Type(d, 1000, "1");
        Ok(d);
        EXPECT_EQ(LastBoxText(), "2以上の値を設定して下さい。");
        EXPECT_EQ(LastBoxCaption(), "間引き数エラー");
        EXPECT_EQ(GetDlgItemText(d, 1000), "2");
        DialogUserSpin(d, 1000, -1);
        EXPECT_EQ(GetDlgItemText(d, 1000), "2");
        DialogUserSpin(d, 1000, 1);
        Ok(d);
    });
    EXPECT_EQ(g_thinCount, 3);
}

TEST_F(DialogTest, DifferencePaintRefusesPens0And8OnlyForThePen) {
    const struct {
        int usePen;
        const char* pen;
        bool accepted;
    } cases[] = {{1, "0", false}, {1, "8", false}, {1, "7", true}, {0, "0", true}, {0, "8", true}};
    for (const auto& c : cases) {
        g_diffUsePen = c.usePen;
        // Reset in each pass, so that a refused entry can be seen to leave the 1 in place and an
        // accepted one to replace it.
        g_diffPen = 1;
        const int boxes = BoxCount();
        const int result = Open(271, [&](WindowId d) {
            EnableDlgItem(d, 1338, true);  // the penki's pen number comes from before
            Type(d, 1338, c.pen);
            Ok(d);
        });
        // A refused OK leaves the dialog open and adds one box, and Open then gives 0. The same 0
        // and 8 go through without a box when g_diffUsePen is 0.
        EXPECT_EQ(result, c.accepted ? 1 : 0) << c.usePen << c.pen;
        EXPECT_EQ(BoxCount(), boxes + (c.accepted ? 0 : 1));
        if (!c.accepted) {
            EXPECT_EQ(LastBoxText(), "Pen No = 1-7");
        }
        EXPECT_EQ(g_diffPen, c.accepted ? std::stoi(c.pen) : 1);
    }
}

// One click on any of these controls is enough to make Open return 1; no OK follows.
TEST_F(DialogTest, APensButtonOrSwatchEndsTheClearPenDialogWithThatPen) {
    const std::pair<int, int> cases[] = {{1022, 3}, {1040, 4}, {1046, 7}, {1024, 8}};
    for (const auto& [control, pen] : cases) {
        EXPECT_EQ(Open(219, [&](WindowId d) { DialogUserClick(d, control); }), 1);
        EXPECT_EQ(g_clearPenChoice, pen);
    }
    EXPECT_EQ(Open(219, [](WindowId d) { DialogUserEscape(d); }), 0);
    // Escape has to set the choice to 0, since the last pass of the loop left 8 in it.
    EXPECT_EQ(g_clearPenChoice, 0);
}

}  // namespace
}  // namespace kx
