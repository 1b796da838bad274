/*
 * Checks how machine definition text ends up in g_machine and g_attachments, and how a selected
 * tool combines an attachment with its holder. The fixture writes the text to a temporary folder,
 * points g_defFiles at it and calls the reader, after which the tests compare the globals. Those
 * globals carry over from one reading to the next within a test, so the order of the readings
 * matters. In the envelope test SelectCurrentTool copies the current attachment into g_currentTool
 * and stacks its stages on the holder in g_toolEnvelope; later changes to the machine data show
 * there after another selection.
 */
#include <string>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace kx {
namespace {

class MachineFileTest : public test::ToolStateTest {
  protected:
    // The reader takes no path argument, so the path must be in g_defFiles before the call.
    void ReadMtl(const std::string& text) {
        g_defFiles.mtlPath = dir_.write("m.mtl", text);
        ReadMachineFile();
    }
    void ReadTtl(const std::string& text) {
        g_defFiles.ttlPath = dir_.write("t.ttl", text);
        ReadToolFile();
    }
    test::TempDir dir_;
};

TEST_F(MachineFileTest, AtcTypeForms) {
    struct Case {
        const char* line;
        // A T word after DIRECT gives split 4 whatever its number (T1 and t5 alike), and no T word
        // gives 0. The digits come from the number behind the comma, 0 when there is none; 99
        // comes out as 9.
        int type, split, digits;
    } cases[] = {
        {"ATC TYPE DIRECT T1,2\n", ATC_DIRECT, 4, 2},  {"ATC TYPE = DIRECT t5, 3\n", ATC_DIRECT, 4, 3},
        {"ATC TYPE DIRECT T1\n", ATC_DIRECT, 4, 0},    {"ATC TYPE DIRECT\n", ATC_DIRECT, 0, 0},
        {"ATC TYPE WAIT2\n", ATC_WAIT2, 0, 0},         {"atc type wait\n", ATC_WAIT, 0, 0},
        {"ATC TYPE DIRECT T1,99\n", ATC_DIRECT, 4, 9},
    };
    for (const Case& c : cases) {
        // Cleared so that digits of the previous case cannot pass for a result: "DIRECT T1" runs
        // right after "DIRECT t5, 3" and expects 0.
        g_machine.hDigits = 0;
        ReadMtl(c.line);
        EXPECT_EQ(g_machine.atcType, c.type) << c.line;
        EXPECT_EQ(g_machine.tWordSplit, c.split) << c.line;
        EXPECT_EQ(g_machine.hDigits, c.digits) << c.line;
    }
    // Another word keeps the type; each reading starts again from DIRECT without a split.
    ReadMtl("ATC TYPE WAIT\n");
    ReadMtl("ATC TYPE SOMETHING\n");
    // Without the restart this would still be WAIT from the reading before.
    EXPECT_EQ(g_machine.atcType, ATC_DIRECT);
}

TEST_F(MachineFileTest, RatesAndFeeds) {
    // Keywords count only at the start of a line: the indented RAPID(X) 1 must not replace 20000,
    // and the line behind # must not set the tool change time. MAXIMUM FEEDRATE without an axis
    // sets X, Y and Z, so the Z line has to follow it to win.
    ReadMtl(
        "NAMEPLATE-7 MILL\n"
        "RAPID(X) 20000\n"
        "RAPID(Y) 21000\n"
        "RAPID(Z) 15000\n"
        "RAPID ACCELERATION(Z) 0.2\n"
        "MAXIMUM FEEDRATE 8000\n"
        "MAXIMUM FEEDRATE(Z) 4000\n"
        "ACCELERATION(X) 0.5\n"
        "MAXIMUM ACCELERATION(Y) 0.6\n"
        "# TOOL CHANGE TIME 9\n"
        "  RAPID(X) 1\n");
    EXPECT_EQ(g_defFiles.mtlLoaded, 1);
    EXPECT_NE(g_defFiles.mtlTime, 0);
    // Counted from 0: NAME fills columns 0 to 3 and column 4 is passed over as the separator,
    // which here swallows the P.
    EXPECT_EQ(g_machine.machineName, "LATE-7 MILL");  // the text from column 5
    EXPECT_FLOAT_EQ(g_machine.rapidRate[0], 20000);
    EXPECT_FLOAT_EQ(g_machine.rapidRate[1], 21000);
    EXPECT_FLOAT_EQ(g_machine.rapidRate[2], 15000);
    // RAPID ACCELERATION named Z alone, so X keeps its start value 0.1; acceleration[2] keeps 0.3
    // in the same way.
    EXPECT_FLOAT_EQ(g_machine.rapidAcceleration[0], 0.1f);
    EXPECT_FLOAT_EQ(g_machine.rapidAcceleration[2], 0.2f);
    EXPECT_FLOAT_EQ(g_machine.maxFeedrate[0], 8000);
    EXPECT_FLOAT_EQ(g_machine.maxFeedrate[1], 8000);
    EXPECT_FLOAT_EQ(g_machine.maxFeedrate[2], 4000);
    // ACCELERATION and MAXIMUM ACCELERATION write to the same array.
    EXPECT_FLOAT_EQ(g_machine.acceleration[0], 0.5f);
    EXPECT_FLOAT_EQ(g_machine.acceleration[1], 0.6f);
    EXPECT_FLOAT_EQ(g_machine.acceleration[2], 0.3f);
    EXPECT_FLOAT_EQ(g_machine.toolChangeTime, 1.0f);  // not given: the start value

    // A later reading changes only what it names.
    ReadMtl("TOOL CHANGE TIME 2.5\nMAXIMUM FEEDRATE\n");
    EXPECT_FLOAT_EQ(g_machine.toolChangeTime, 2.5f);
    EXPECT_FLOAT_EQ(g_machine.rapidRate[1], 21000);
    // The bare keyword names no axis, so its 0 also replaces the 4000 that Z had.
    EXPECT_FLOAT_EQ(g_machine.maxFeedrate[2], 0);  // a missing value reads 0
    EXPECT_EQ(g_machine.machineName, "LATE-7 MILL");
}

TEST_F(MachineFileTest, MissingFile) {
    g_machine.atcType = ATC_WAIT;
    g_machine.tWordSplit = 4;
    g_machine.attachmentCount = 2;
    g_defFiles.mtlPath = dir_.file("none.mtl");
    ReadMachineFile();
    EXPECT_EQ(g_defFiles.mtlLoaded, -1);
    EXPECT_EQ(g_machine.atcType, ATC_DIRECT);
    EXPECT_EQ(g_machine.tWordSplit, 0);
    // The ATC fields go back to their start values even though no file was opened, but the
    // attachment count is left as it was.
    EXPECT_EQ(g_machine.attachmentCount, 2);
}

TEST_F(MachineFileTest, NameAndControllerLink) {
    // Static, so that the hook lambda can use it without a capture. The hook receives the name and
    // answers through the pointer; the answer arrives in g_controllerLinkSupported.
    static std::string seen;
    g_serviceHooks.syncGetName = [](char* name, int* supported) {
        seen = name;
        *supported = 1;
    };
    ReadMtl("NAME = VX-500\n");
    EXPECT_EQ(g_machine.machineName, "VX-500");
    EXPECT_EQ(seen, "VX-500");
    EXPECT_EQ(g_controllerLinkSupported, 1);
    // An over-long name is refused whole, not cut into some other name.
    seen.clear();
    ReadMtl("NAME " + std::string(600, 'M') + "\n");
    EXPECT_EQ(g_machine.machineName, "VX-500");
    // A refused name does not reach the hook either.
    EXPECT_TRUE(seen.empty());
    // 255 characters are still accepted, and the last line of a file needs no line break.
    ReadMtl("NAME " + std::string(255, 'M'));
    EXPECT_EQ(g_machine.machineName.size(), 255u);
}

TEST_F(MachineFileTest, Attachments) {
    ReadMtl(
        "ATTACHMENT 3 SQUARE 40, 30, 60, 20\n"
        "ATTACHMENT 2 SQUARE 0\n"
        "ATTACHMENT 5 ROUND 10, 10\n"
        "ATTACHMENT 4 SQUARE 1,1, 2,2, 3,3, 4,4, 5,5, 6,6\n"
        "INI ATTACHMENT 1\n");
    // Each ATTACHMENT line adds its id to the list in file order, giving 3, 2, 5, 4, even when no
    // record is filled.
    EXPECT_EQ(g_machine.attachmentCount, 4);
    EXPECT_EQ(g_machine.attachmentIds[0], 3);
    EXPECT_EQ(g_machine.attachmentIds[2], 5);
    // This is a position in that list counted from 1, not an id: position 1 holds id 3, hence
    // record 3 at the end of the test.
    EXPECT_EQ(g_machine.currentAttachment, 1);
    const AttachmentRecord& a3 = g_attachments[3];
    EXPECT_EQ(a3.used, 1);
    // The numbers after SQUARE are pairs of width and height: 40 x 30, then 60 x 20.
    EXPECT_EQ(a3.stageCount, 2);
    EXPECT_FLOAT_EQ(a3.widths[1], 60);
    EXPECT_FLOAT_EQ(a3.heights[1], 20);
    EXPECT_EQ(g_attachments[2].used, 1);
    EXPECT_EQ(g_attachments[2].stageCount, 0);
    EXPECT_EQ(g_attachments[5].used, 0);  // no SQUARE: the id is listed, its record untouched
    // Six pairs are given and five are kept.
    EXPECT_EQ(g_attachments[4].stageCount, 5);
    EXPECT_EQ(CurrentAttachmentRecord(), &g_attachments[3]);
}

TEST_F(MachineFileTest, HostileAttachmentLines) {
    std::string text;
    text += "INI ATTACHMENT 1\n";
    text += "ATTACHMENT 12 SQUARE 40, 30\n";  // no record for id 12
    text += "ATTACHMENT -1 SQUARE 40, 30\n";
    text += "TOOL CHANGE TIME 3\n";
    // Ids 12 and -1 already take two places in the list, so ids 0 to 7 fill it to ten and id 8 is
    // the eleventh.
    for (int i = 0; i < 9; ++i) text += "ATTACHMENT " + std::to_string(i) + " SQUARE 10, 10\n";
    text += "MAXIMUM FEEDRATE 5000\n";
    ReadMtl(text);
    EXPECT_EQ(g_machine.attachmentCount, 10);  // the eleventh line ends the reading
    EXPECT_EQ(g_attachments[8].used, 0);
    EXPECT_FLOAT_EQ(g_machine.toolChangeTime, 3);      // the lines before it are read
    EXPECT_FLOAT_EQ(g_machine.maxFeedrate[0], 10000);  // the lines after it are not
    EXPECT_EQ(CurrentAttachmentRecord(), nullptr);     // the first line's id has no record
    // One past the ten listed entries; this and the negative position below must not index the
    // list.
    g_machine.currentAttachment = 11;
    EXPECT_EQ(CurrentAttachmentRecord(), nullptr);
    g_machine.currentAttachment = -4;
    EXPECT_EQ(CurrentAttachmentRecord(), nullptr);
    // Position 3 holds id 0, after 12 and -1.
    g_machine.currentAttachment = 3;
    EXPECT_EQ(CurrentAttachmentRecord(), &g_attachments[0]);
    // Position 0 does not go through the list, whose first id 12 would give nullptr; it yields
    // record 0.
    g_machine.currentAttachment = 0;
    EXPECT_EQ(CurrentAttachmentRecord(), &g_attachments[0]);
}

TEST_F(MachineFileTest, AttachmentStagesInTheEnvelope) {
    ReadMtl("ATTACHMENT 3 SQUARE 40, 30, 60, 20\nINI ATTACHMENT 1\n");
    // Reading the tool file already selects tool 1, so the machine file has to be read before it
    // for the attachment to be picked up.
    ReadTtl(
        "MAGAZINE 1 FLAT 10, 20 LENGTH 50 ARBOR 30, 15\n"
        "MAGAZINE 2 FLAT 10, 20\n");
    // A reference to the global, so the later checks see the result of each new selection.
    const ToolEnvelope& e = g_toolEnvelope;
    EXPECT_EQ(g_currentTool.attachment.used, 1);
    EXPECT_EQ(g_arborCheckAttachment, 1);
    EXPECT_DOUBLE_EQ(e.attachStageHalfWidth[0], 15);  // the holder radius
    // Tool length 50 plus holder height 15. The stages stack from here: 65 + 30 = 95, then 95 + 20
    // = 115, with half widths 40 / 2 and 60 / 2.
    EXPECT_DOUBLE_EQ(e.attachStageHeight[0], 65);     // the holder top
    EXPECT_DOUBLE_EQ(e.attachStageHalfWidth[1], 20);
    EXPECT_DOUBLE_EQ(e.attachStageHeight[1], 95);
    EXPECT_DOUBLE_EQ(e.attachStageHalfWidth[2], 30);
    EXPECT_DOUBLE_EQ(e.attachStageHeight[2], 115);
    EXPECT_DOUBLE_EQ(e.attachOuterHalfWidth, 30);
    // The drawing array has no holder entry, so index 1 is the second attachment stage, which is
    // index 2 above.
    EXPECT_DOUBLE_EQ(e.attachDrawHalfWidth[1], 30);

    // ARBOR CLEARANCE: a value adds twice itself to each width; YES twice the clearance base.
    g_pitch = 0.1;
    g_arborClearanceMode = CLEARANCE_VALUE;
    g_arborClearanceValue = 0.5;
    SelectCurrentTool(1, 0, 0.1);
    // 40 + 2 x 0.5 = 41, so the half width is 20.5. The widening is made in the tool's copy; the
    // record in g_attachments must stay at 40, or repeated selections would add up.
    EXPECT_FLOAT_EQ(g_currentTool.attachment.widths[0], 41);
    EXPECT_DOUBLE_EQ(e.attachStageHalfWidth[1], 20.5);
    EXPECT_DOUBLE_EQ(e.attachDrawHalfWidth[0], 20);  // the picture keeps the plain width
    EXPECT_FLOAT_EQ(g_attachments[3].widths[0], 40);
    g_arborClearanceMode = CLEARANCE_YES;
    SelectCurrentTool(1, 0, 0.1);
    // The clearance base is 0.1 here: 60 + 2 x 0.1. The width is a float, hence the tolerance.
    EXPECT_NEAR(g_currentTool.attachment.widths[1], 60.2, 1e-5);

    // ARBOR CHECK NO: the holder check leaves the attachment out.
    g_arborCheckMode = 0;
    SelectCurrentTool(1, 0, 0.0);
    EXPECT_EQ(g_arborCheckAttachment, 0);
    // Put back so that the 0 expected for tool 2 comes from its missing length and not from this
    // mode.
    g_arborCheckMode = 3;

    // No length form: no attachment.
    SelectCurrentTool(2, 0, 0.0);
    EXPECT_EQ(g_currentTool.attachment.used, 0);
    EXPECT_EQ(g_arborCheckAttachment, 0);
    EXPECT_DOUBLE_EQ(e.attachOuterHalfWidth, 0);

    // An index past the list is none, not the previous tool's attachment.
    SelectCurrentTool(1, 0, 0.0);
    // Makes sure there is an attachment to lose before the bad index is tried.
    ASSERT_EQ(g_currentTool.attachment.used, 1);
    g_machine.currentAttachment = 7;
    SelectCurrentTool(1, 0, 0.0);
    EXPECT_EQ(g_currentTool.attachment.used, 0);
    EXPECT_EQ(g_arborCheckAttachment, 0);
    EXPECT_DOUBLE_EQ(e.attachStageHalfWidth[1], 0);

    // A new machine file drops the copy until the next selection.
    g_machine.currentAttachment = 1;
    SelectCurrentTool(1, 0, 0.0);
    ReadMtl("ATTACHMENT 3 SQUARE 40, 30\nINI ATTACHMENT 1\n");
    // The old copy had two stages; the next selection takes the new record with its single stage.
    EXPECT_EQ(g_currentTool.attachment.used, 0);
    SelectCurrentTool(1, 0, 0.0);
    EXPECT_EQ(g_currentTool.attachment.stageCount, 1);
}

}  // namespace
}  // namespace kx
