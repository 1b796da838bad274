// The bundled example in examples/ must read cleanly with the program's own readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/controller_file.h"
#include "definitions/current_tool.h"
#include "definitions/def_syntax.h"
#include "definitions/define_settings.h"
#include "definitions/machine_file.h"
#include "definitions/settings.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "definitions/work_settings.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

// The pitches are zeroed by hand because the settings reader keeps a pitch that is already set, as
// a command line would leave it. One left over from an earlier test would win over the PITCH(WORK)
// of the example.
void ResetAll() {
    ResetServices();
    ResetSettings();
    ResetDefineSettings();
    ResetWorkSettings();
    ResetDefinitionFiles();
    ResetToolSettings();
    ResetToolTables();
    ResetCurrentTool();
    ResetMachineDef();
    ResetControllerDef();
    ResetWorkGridSettings();
    g_pitch = g_requestedPitch = 0.0;
}

// At namespace scope so that the hook lambdas, which capture nothing, can reach it.
std::vector<std::string> g_complaints;

class ExampleFiles : public ::testing::Test {
  protected:
    // The hooks go in after ResetAll and before the first reader, so that a message raised while
    // any of the four files is read lands in g_complaints. A failed ASSERT here keeps the test
    // body from running.
    void SetUp() override {
        ResetAll();
        g_complaints.clear();
        g_serviceHooks.messageBox = [](const char* text, const char* caption, int) {
            g_complaints.push_back(std::string(caption) + ": " + text);
            return 1;
        };
        g_serviceHooks.logLine = [](const char* text) { g_complaints.push_back(text); };
        g_serviceHooks.showAlarm = [](int code) { g_complaints.push_back("alarm " + std::to_string(code)); };
        const std::string examples = test::FixturePath("../../examples/");
        ASSERT_TRUE(platform::FileExists(examples + "kirvex.ini"));
        // The settings are looked up in the current folder. The guard lives until the end of
        // SetUp, so the three definition readers run in the examples folder as well.
        test::ScopedCurrentDir here(examples);
        // Has to come first: it fills the paths in g_defFiles that the next three readers open,
        // and MAX MAGAZINE sizes the tool tables that ReadToolFile fills.
        g_runSettings = ReadSettings();
        ReadToolFile();
        ReadControllerFile();
        ReadMachineFile();
    }
    void TearDown() override { ResetAll(); }
};

TEST_F(ExampleFiles, SettingsNameTheExampleFilesAndTheBlock) {
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_complaints.empty()) << g_complaints.front();
    EXPECT_EQ(platform::FileNamePart(g_defFiles.ttlPath), "example.ttl");
    EXPECT_EQ(platform::FileNamePart(g_defFiles.ctlPath), "fanuc.ctl");
    EXPECT_EQ(platform::FileNamePart(g_defFiles.mtlPath), "vmc.mtl");
    EXPECT_DOUBLE_EQ(g_pitch, 0.25);
    EXPECT_DOUBLE_EQ(g_movePitch, 0.5);
    EXPECT_EQ(g_maxMagazine, 20);
    EXPECT_EQ(g_soundsOn, 0);
    EXPECT_DOUBLE_EQ(g_workBoxMin[2], -30.0);
    EXPECT_DOUBLE_EQ(g_workBoxMax[0], 120.0);
    EXPECT_DOUBLE_EQ(g_workBoxMax[1], 80.0);
    EXPECT_DOUBLE_EQ(g_workBoxMax[2], 0.0);
}

TEST_F(ExampleFiles, ToolFileHoldsTheFourTools) {
    EXPECT_EQ(g_defFiles.ttlLoaded, 1);
    EXPECT_EQ(g_currentToolNo, 1);
    const ToolRecord& face = g_toolRecords[1];
    EXPECT_EQ(face.kind, TOOL_BULL);
    EXPECT_FLOAT_EQ(face.diameter, 50.0f);
    EXPECT_FLOAT_EQ(face.radius, 0.8f);
    // The name is optional; value_or turns a missing one into an ordinary mismatch.
    EXPECT_EQ(face.name.value_or(""), "FACE MILL D50 R0.8");
    EXPECT_FLOAT_EQ(g_toolArbors[1].diameters[0], 50.0f);
    EXPECT_EQ(g_toolRecords[2].kind, TOOL_FLAT);
    EXPECT_EQ(g_toolLengths[2].form, LENGTH_TWO);
    EXPECT_FLOAT_EQ(g_toolLengths[2].shankDiameter, 10.0f);
    // The default holder goes to every tool without its own.
    EXPECT_EQ(g_toolArbors[2].present, 1);
    EXPECT_EQ(g_toolArbors[2].count, 2);
    EXPECT_FLOAT_EQ(g_toolArbors[2].diameters[1], 63.0f);
    EXPECT_EQ(g_toolRecords[3].kind, TOOL_BALL);
    EXPECT_FLOAT_EQ(g_toolRecords[3].radius, 3.0f);
    EXPECT_EQ(g_toolRecords[4].kind, TOOL_GENERAL);  // the drill's cone point
    EXPECT_FLOAT_EQ(g_toolRecords[4].baseAngle, 31.0f);
    EXPECT_FLOAT_EQ(g_toolLengths[4].length, 60.0f);
    // With MAX MAGAZINE at 20 slot 5 exists, but the file stops at tool 4, so the slot must stay
    // unused.
    EXPECT_EQ(g_toolRecords[5].used, 0);
}

TEST_F(ExampleFiles, ControllerAndMachine) {
    EXPECT_EQ(g_defFiles.ctlLoaded, 1);
    EXPECT_EQ(g_ctlName, "FANUC 0i-MF");
    EXPECT_EQ(g_dialectCode, DIALECT_FANUC);
    EXPECT_EQ(g_unitDivisor, 1000);
    EXPECT_EQ(g_decimalPointMode, DECIMAL_POINT_NORMAL);
    EXPECT_EQ(g_eorChar, '%');
    EXPECT_EQ(g_returnLevelMode, 1);
    EXPECT_FLOAT_EQ(g_dRadius[2], 5.0f);
    EXPECT_FLOAT_EQ(g_rTolerance, 0.01f);
    EXPECT_EQ(g_radiusCheckList, 1);

    EXPECT_EQ(g_defFiles.mtlLoaded, 1);
    EXPECT_EQ(g_machine.machineName, "KIRVEX VMC-500");
    // A reading starts from ATC_DIRECT, so WAIT can only come from the file; likewise the 4.0
    // below differs from the start value 1.0.
    EXPECT_EQ(g_machine.atcType, ATC_WAIT);
    EXPECT_FLOAT_EQ(g_machine.toolChangeTime, 4.0f);
    EXPECT_FLOAT_EQ(g_machine.rapidRate[2], 18000.0f);
    EXPECT_FLOAT_EQ(g_machine.maxFeedrate[1], 10000.0f);
}

}  // namespace
}  // namespace kx
