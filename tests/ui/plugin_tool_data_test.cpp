// Tool data from plug-ins through the real loader: the sample NC-comment library reading tools
// out of comments, the sample reader's tool, and NC-comment libraries whose answers break a rule,
// each refused with a line naming it while the program runs on with its own tools.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run/sim_plugin_run.h"
#include "definitions/current_tool.h"
#include "definitions/tool_tables.h"
#include "model/nc_services.h"
#include "nc/block_interpreter.h"
#include "nc/line_source.h"
#include "nc/modal_state.h"
#include "nc/nc_reset.h"
#include "nc/plugin_tools.h"
#include "platform/headless/headless_backend.h"
#include "platform/host.h"
#include "platform/menu.h"
#include "resources/command_ids.h"
#include "support/test_support.h"
#include "ui/plugin_checks.h"
#include "ui/plugin_loader.h"

namespace kx {
namespace {

std::string BuildDir() { return test::BuildFolder() + "/"; }

class PluginToolData : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ResetHost();
        platform::SetHostBackend(&backend_);
        platform::ResetMenus();
        ResetPlugins();
        ResetToolTables();
        ResetCurrentTool();
        ResetNcSubsystem();
        ASSERT_EQ(AllocToolTables(), 1);
        for (auto& r : g_readerPluginSet) r = ReaderPluginEntries{};
    }
    void TearDown() override {
        g_readerPlugin = -1;
        ResetPlugins();
        ResetNcSubsystem();
        ResetCurrentTool();
        ResetToolTables();
        ResetCurrentTool();
    }

    // Loads the libraries of a folder and starts them with a main menu of four popups.
    platform::MenuId Load(const std::string& folder) {
        const platform::MenuId bar = platform::CreateMenu();
        for (int i = 0; i < 4; ++i)
            platform::AppendMenu(bar, platform::MF_POPUP, platform::CreatePopupMenu(), "popup");
        LoadPluginsFrom({folder});
        InitPlugins(platform::NO_WINDOW, bar, 1);
        ResetInterpreter();
        return bar;
    }
    // One block as the line source hands it to the interpreter.
    static void Block(const std::string& text) {
        g_ncLine = text + "\n";
        InterpretBlock(g_ncLine);
    }

    platform::HeadlessBackend backend_;
};

TEST_F(PluginToolData, TheSampleTakesToolZeroFromComments) {
    const platform::MenuId bar = Load(BuildDir() + "plugins/");
    ASSERT_NE(g_ncComPlugin.tool, nullptr);
    EXPECT_NE(platform::GetMenuState(bar, IDM_NCCOM_SWITCH, platform::MF_BYCOMMAND), platform::MENU_NOT_FOUND);

    // Kind 105: a vertical mill with its top diameter; ONCE answers 2.
    Block("G00 X0 (DZTOOL KIND=105 D=10 TOP=12 H=20 NAME=VMILL ONCE)");
    EXPECT_EQ(g_ncComResults[0], 2);
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_VERTICAL);
    EXPECT_FLOAT_EQ(g_toolRecords[0].topDiameter, 12.0f);
    EXPECT_EQ(g_toolRecords[0].name, "VMILL");
    EXPECT_EQ(g_currentToolNo, 0);
    EXPECT_EQ(g_currentTool.record.kind, TOOL_VERTICAL);
    // After an answer of 2 the tool is not asked again in this program.
    Block("(DZTOOL KIND=7 D=10 R=2 H=20)");
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_VERTICAL);

    // The next program: kind 7 with r 2 of a 10 mm cutter is a bull nose with e = 3.
    ResetInterpreter();
    Block("(DZTOOL KIND=7 D=10 R=2 H=20)");
    EXPECT_EQ(g_ncComResults[0], 1);
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_BULL);
    EXPECT_FLOAT_EQ(g_toolRecords[0].valueE, 3.0f);
    EXPECT_FLOAT_EQ(g_currentTool.record.radius, 2.0f);
    Block("(DZTOOL KIND=7 D=10 R=5 H=20)");
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_BALL);
    Block("(DZLEN FORM=1 L=50 SHANK=10)");
    EXPECT_EQ(g_currentTool.lengthRecord.form, LENGTH_ONE);
    EXPECT_FLOAT_EQ(g_currentTool.lengthRecord.length, 50.0f);
    Block("(DZARBOR FORM=0 D=40/63 L=30/40)");
    EXPECT_EQ(g_toolArbors[0].present, 1);
    EXPECT_EQ(g_toolArbors[0].count, 2);
    EXPECT_FLOAT_EQ(g_toolArbors[0].lengths[1], 40.0f);
    EXPECT_TRUE(g_pluginRefusals.empty());
}

TEST_F(PluginToolData, TheSampleAnswersForAWholeFile) {
    Load(BuildDir() + "plugins/");
    test::TempDir dir;
    g_ncPath = dir.write("part.nc", "%\nG90\n(DZTOOL KIND=7 D=8 R=0 H=15)\nG01 X5\n%\n");
    QueryNcComToolsForFile();
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_FLAT);
    EXPECT_EQ(g_keepPluginTool0, 1);
    ResetInterpreter();
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_FLAT);  // kept across the program's reset
    EXPECT_EQ(g_currentToolNo, 0);
}

TEST_F(PluginToolData, TheSampleReadersProgramBringsItsTool) {
    Load(BuildDir() + "plugins/");
    test::TempDir dir;
    g_ncPath = dir.write("part.kxp",
                         "TOOL 7 10 5 0 20 BALL10\n"
                         "LENGTH 60 10\n"
                         "ARBOR 40 30\n"
                         "0 0 0 5 0 0 0 17 0\n");
    g_readerPlugin = 0;
    ResetInterpreter();
    OpenReadPluginProgram();
    EXPECT_EQ(g_toolRecords[0].kind, TOOL_BALL);
    EXPECT_EQ(g_toolRecords[0].name, "BALL10");
    EXPECT_EQ(g_currentToolNo, 0);
    EXPECT_FLOAT_EQ(g_currentTool.record.radius, 5.0f);
    EXPECT_FLOAT_EQ(g_currentTool.lengthRecord.length, 60.0f);
    EXPECT_FLOAT_EQ(g_currentTool.lengthRecord.shankDiameter, 10.0f);
    EXPECT_EQ(g_currentTool.arborRecord.present, 1);
    g_readerPluginSet[0].close();
    // A program without a TOOL line names none: the tables' tools stay.
    ResetInterpreter();
    g_ncPath = dir.write("plain.kxp", "0 0 0 5 0 0 0 17 0\n");
    OpenReadPluginProgram();
    EXPECT_EQ(g_pluginToolActive, 0);
    EXPECT_EQ(g_toolRecords[0].kind, -1);
    g_readerPluginSet[0].close();
    EXPECT_TRUE(g_pluginRefusals.empty());
}

TEST_F(PluginToolData, ABadAnswerIsRefusedNamingTheLibraryAndItIsNotAskedAgain) {
    enum Part { TOOL, LENGTH, HOLDER };
    struct Case {
        const char* folder;
        Part part;
        const char* refusal;
    };
    const Case cases[] = {
        {"nccom_name_unended", TOOL, "DEDIZORTOOL gave a text that does not end within 256 bytes"},
        {"nccom_pair_overrun", TOOL, "DEDIZORTOOL wrote past one of its value pairs"},
        {"nccom_kind_code", TOOL, "DEDIZORTOOL gave the kind code 8"},
        {"nccom_not_a_number", TOOL, "DEDIZORTOOL gave a tool value that is not a number"},
        {"nccom_pen", TOOL, "DEDIZORTOOL gave the pen 9"},
        {"nccom_length_form", LENGTH, "DEDIZORTOOLLEN gave the length form 4"},
        {"nccom_extra_overrun", LENGTH, "DEDIZORTOOLLEN wrote past its three extra values"},
        {"nccom_arbor_count", HOLDER, "DEDIZORARBOR gave the stage count 11"},
        {"nccom_arbor_overrun", HOLDER, "DEDIZORARBOR wrote past one of its stage lists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ResetPlugins();
        ResetToolTables();
        ASSERT_EQ(AllocToolTables(), 1);
        const std::string folder = BuildDir() + "plugin_cases/" + c.folder + "/";
        Load(folder);
        ASSERT_NE(g_ncComPlugin.tool, nullptr);
        Block("G01 X1 F100 (ANY)");
        ASSERT_EQ(g_pluginRefusals.size(), 1u);
        EXPECT_EQ(g_pluginRefusals[0], "Plug-in " + folder + "dedizor.so: " + c.refusal);
        // What came before the broken answer was taken; the broken one and what follows were not.
        EXPECT_EQ(g_toolRecords[0].kind, c.part == TOOL ? -1 : TOOL_FLAT);
        EXPECT_EQ(g_toolLengths[0].form, c.part == HOLDER ? LENGTH_ONE : LENGTH_NONE);
        EXPECT_EQ(g_toolArbors[0].present, 0);
        // The program runs on without the library.
        EXPECT_EQ(g_ncComPlugin.tool, nullptr);
        Block("G01 X2. (AGAIN)");
        EXPECT_EQ(g_pluginRefusals.size(), 1u);
        EXPECT_EQ(g_move.target[0], 2.0);
    }
}

TEST_F(PluginToolData, AReadersOrASimulatorsBadToolAnswerIsRefusedAndTheToolStays) {
    const std::string folder = BuildDir() + "plugin_cases/tool_answers/";
    Load(folder);
    // The reader's tool of kind code 8: refused, the program names no tool.
    test::TempDir dir;
    g_ncPath = dir.write("part.bad", "");
    g_readerPlugin = 0;
    ResetInterpreter();
    OpenReadPluginProgram();
    EXPECT_EQ(g_pluginToolActive, 0);
    EXPECT_EQ(g_toolRecords[0].kind, -1);
    // The simulator's diameter that is not a number: refused, the current tool keeps its own.
    g_currentTool.record.kind = TOOL_FLAT;
    g_currentTool.record.diameter = 10.0f;
    HandSimPluginTool(g_simPluginSet[0], true);
    EXPECT_FLOAT_EQ(g_currentTool.record.diameter, 10.0f);
    ASSERT_EQ(g_pluginRefusals.size(), 2u);
    EXPECT_EQ(g_pluginRefusals[0], "Plug-in " + folder + "kxread.so: KXREADTOOL gave the kind code 8");
    EXPECT_EQ(g_pluginRefusals[1],
              "Plug-in " + folder + "kxsim.so: KXSIMGETTOOL gave a tool value that is not a number");
}

TEST_F(PluginToolData, ASimulatorKeepsWhatItWritesIntoTheToolsOwnValuesOnly) {
    CurrentTool& ct = g_currentTool;
    ct.record.kind = TOOL_BULL;
    ct.record.diameter = 10.0f;
    ct.record.radius = 2.0f;
    ct.record.topDiameter = 12.0f;
    ct.pen = 2;
    static int seenKind = 0;
    static float seenTop = 0.0f;
    SimPluginEntries p;
    p.getTool = [](int* kind, float* diameter, float pairA[2], float*, float*, float*, float pairB[2], float*,
                   float*, float*, int* pen) {
        seenKind = *kind;
        seenTop = pairB[1];
        *diameter = 16.0f;  // the record's own value: kept
        pairA[0] = 99.0f;   // a converted copy: not read back
        *pen = -1;          // names no pen: the tool's stays
    };
    HandSimPluginTool(p, true);
    EXPECT_EQ(seenKind, 103);
    EXPECT_FLOAT_EQ(seenTop, 12.0f);
    EXPECT_FLOAT_EQ(ct.record.diameter, 16.0f);
    EXPECT_FLOAT_EQ(ct.record.radius, 2.0f);
    EXPECT_EQ(ct.pen, 2);
    // The dimensions that follow are derived again: e = 16 / 2 - 2.
    EXPECT_FLOAT_EQ(ct.record.valueE, 6.0f);
}

}  // namespace
}  // namespace kx
