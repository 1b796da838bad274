/*
 * Checks how the settings file is found, parsed and turned into the program's global values. Most
 * tests write kirvex.ini into a temporary folder through ReadText and compare the globals
 * afterwards; the table of single keys parses its text in memory instead. Values already set
 * before a reading stand for the command line and must survive it, so a test that reads twice may
 * need ResetAll in between. Defaults, limits and fallbacks are covered along with keys that
 * influence each other, such as pitches, thread counts and collision checks.
 */
#include "definitions/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "definitions/def_syntax.h"
#include "definitions/tool_settings.h"
#include "definitions/tool_tables.h"
#include "definitions/work_settings.h"
#include "model/common.h"
#include "model/services.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/test_support.h"

namespace kx {
namespace {

// A pitch other than 0 counts as given by the command line and is kept by the reader, so both
// pitches must be back at 0 before a test reads its own.
void ResetAll() {
    ResetServices();
    ResetSettings();
    ResetDefinitionFiles();
    ResetToolTables();
    g_pitch = g_requestedPitch = 0.0;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // A fixed count keeps the expected thread numbers independent of the computer that runs
        // the tests. It is set after ResetAll, as is the program path.
        g_processorCount = 6;
        // Makes bin/ inside the temporary folder the program folder, the second place where
        // settings are looked for.
        g_programPath = dir_.file("bin/kirvex");
    }
    void TearDown() override { ResetAll(); }
    // Reads settings given as text, in the temporary folder.
    void ReadText(const std::string& text) {
        // The current folder is searched before the program folder, so this file is the one that
        // gets read. A second call overwrites it but does not reset the globals.
        dir_.write("kirvex.ini", text);
        test::ScopedCurrentDir here(dir_.path());
        g_runSettings = ReadSettings();
    }
    test::TempDir dir_;
};

TEST_F(SettingsTest, WithoutAFileEveryValueHasItsDefault) {
    {
        test::ScopedCurrentDir here(dir_.path());
        // Neither the current folder nor bin/ holds a kirvex.ini, so the reader works with no keys
        // at all.
        g_runSettings = ReadSettings();
    }
    const std::string cwd = dir_.path();
    EXPECT_EQ(g_startDir, cwd);
    // The settings path falls back to the program folder, where the writer will create it.
    EXPECT_EQ(g_settingsPath, dir_.file("bin/kirvex.ini"));
    EXPECT_EQ(g_programDir, dir_.file("bin/"));
    // The definition files fall back to default names in the program folder, while the working
    // folders below fall back to the current folder.
    EXPECT_EQ(g_defFiles.ttlPath, dir_.file("bin/atc.ttl"));
    EXPECT_EQ(g_defFiles.ctlPath, dir_.file("bin/hanuc.ctl"));
    EXPECT_EQ(g_defFiles.mtlPath, dir_.file("bin/oguma.mtl"));
    EXPECT_EQ(g_settings.ttlFolder, cwd);
    EXPECT_EQ(g_settings.dmfFolder, cwd);
    EXPECT_EQ(g_ncFolderSetting, cwd);

    struct IntCase {
        const char* name;
        int value;
        int expected;
    };
    // The values are copied when the table is built, so it has to stand after the reading. Without
    // a threadnc key there are no bands and no workers, whereas the offset threads default to the
    // 6 processors set in SetUp, with one worker fewer.
    const IntCase ints[] = {
        {"SAVE_LEVEL", g_dmfSaveLevel, 1},
        {"keep undo", g_keepUndo, 1},
        {"keep cell lines", g_keepCellLines, 1},
        {"STL FILTER", g_stlFilter, 0},
        {"BOTTOM FILTER", g_bottomFilter, 0},
        {"VALUE TYPE", g_dmfIntValues, 0},
        {"SHARE MODE", g_shareMode, 0},
        {"SYNC DISPLAY", g_redrawEvery, 0},
        {"NAMING MODE(LENGTH)", g_lengthNaming, 0},
        {"NAMING MODE(VERIFY)", g_settings.verifyNaming, 1},
        {"MACHINE TYPE", g_xOutputFactor, 1},
        {"V-VALUE", g_torqueMode, 0},
        {"OPT-CUT", g_optCutMode, 1},
        {"OPT-AIRCUT", g_optAirCutMode, 1},
        {"CUT-DATA", g_cutDataMode, 0},
        {"OPT-NC", g_optNcMode, 2},
        {"PEAK FILTER", g_peakFilter, 1},
        {"OPTIMIZE DRAWING", g_optimizeDrawing, 1},
        {"DISPLAY GUIDANCE", g_displayGuidance, 2},
        {"TARGET AREA", g_targetAreaOn, 0},
        {"COLOR MODE", g_colourMode, 0},
        {"TOOL-TOP COLOR MODE", g_toolTopColourMode, 1},
        {"NEW CONTROL POINT", g_newControlPointMode, 0},
        {"TOOL BASE POINT", g_toolBasePoint, 0},
        {"PITCH(WORK) AUTO", g_autoWorkPitch, 0},
        {"PITCH(MOVE) AUTO", g_autoMovePitch, 0},
        {"INTERFERENCE", g_interferenceMode, 1},
        {"ARBOR CHECK", g_arborCheckMode, 3},
        {"LENGTH TYPE", g_lengthType, 1},
        {"HEIGHT CHECK", g_heightCheckMode, 0},
        {"CHIP-W CHECK", g_chipCheckMode, 0},
        {"SPINDLE CHECK", g_spindleCheckMode, 0},
        {"check pauses", g_checkPauses, 0},
        {"TOOL CLEARANCE", g_toolClearanceMode, 0},
        {"PATH(START)", g_pathAtStart, 0},
        {"PATH(RESULT)", g_pathAtResult, 1},
        {"TOOL DISPLAY", g_toolDisplayOn, 1},
        {"BOUNDARY BOX", g_boundaryBoxOn, 1},
        {"BASIC AXIS", g_basicAxisOn, 1},
        {"PROGRESS BAR", g_progressBarOn, 1},
        {"SOUND", g_soundsOn, 0},
        {"threadnc bands", g_cutBandCount, 0},
        {"threadnc workers", g_cutWorkerCount, 0},
        {"offset threads (YES: processors)", g_offsetThreadCount, 6},
        {"offset workers", g_offsetWorkerCount, 5},
        {"STOP KEY", g_stopKey, 17},
        {"ESCAPE KEY", g_escapeKey, 27},
        {"PERSPECTIVE", g_perspective, 1},
        {"DIFFERENCE AREA", g_diffArea, 1},
        {"DIFFERENCE KEEP", g_diffKeepColour, 1},
        {"DIFFERENCE use pen", g_diffUsePen, 0},
        {"IME VERSION", g_imeVersionNew, 1},
        {"MAX MAGAZINE", g_maxMagazine, 200},
        {"THIN COUNT", g_thinCount, 5},
        {"THIN X-EDGE", g_thinXEdge, 1},
        {"EXEC_MACRO_NO", g_editorMacroNo, -1},
        {"MOVE SWITCH", g_rightDragSwitch, 0},
        {"SHOW", g_settings.showState, 1},
        {"VIEW_T", g_toolDialogVisible, 0},
        {"SYNC MODE", g_syncMode, 0},
        {"SYNC NO", g_syncNo, 0},
        {"X", g_cmdWindowRect[0], -1},
        {"Y", g_cmdWindowRect[1], -1},
        {"HEIGHT", g_cmdWindowRect[2], -1},
        {"WIDE", g_cmdWindowRect[3], -1},
    };
    // All rows share this one line, so the name is what tells which setting failed.
    for (const IntCase& c : ints) EXPECT_EQ(c.value, c.expected) << c.name;

    EXPECT_EQ(g_shareName, "KIRVEXDMF");
    EXPECT_EQ(g_settings.syncShareName, "KIRVEXSYNC");
    EXPECT_EQ(g_settings.verifySuffix, "txt");
    EXPECT_EQ(g_cutDataSuffixTxt, "TXT");
    EXPECT_EQ(g_optNcSuffix, "ONC");
    EXPECT_EQ(g_editorProgram, "notepad");
    EXPECT_EQ(g_editorOption, "%1");
    EXPECT_EQ(g_ctlEditorProgram, "notepad");
    EXPECT_EQ(g_editorMacroName, "KIRVEXJUMP.MAC");
    EXPECT_EQ(g_settings.selfExecOption, "-X2 VERDO!.NC");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_workBoxMin[i], 0.0);
    EXPECT_EQ(g_workBoxMax[0], 100.0);
    EXPECT_EQ(g_workBoxMax[1], 100.0);
    EXPECT_EQ(g_workBoxMax[2], 30.0);
    EXPECT_EQ(g_originBlock.align[0], -1);
    EXPECT_EQ(g_originBlock.size[1], 200.0);
    EXPECT_EQ(g_originBlock.size[2], 50.0);
    // ResetAll left this at 0, so the 1.0 is the reader's default and not a leftover.
    EXPECT_EQ(g_pitch, 1.0);
    EXPECT_EQ(g_movePitch, 1.0);
    EXPECT_EQ(g_minWorkPitch, 0.001);
    EXPECT_FLOAT_EQ(g_escapeHeight, 3.0f);
    EXPECT_EQ(g_rapidFeedrate, 999999999.0);
    EXPECT_EQ(g_optimizeDots, 3.0);
    EXPECT_FLOAT_EQ(g_offsetValue, 5.0f);
    EXPECT_EQ(g_diffMargin, 0.01);
    EXPECT_EQ(g_specifiedPoint[2], 100.0);
    EXPECT_FLOAT_EQ(g_viewAzimuth, 315.0f);
    EXPECT_FLOAT_EQ(g_homeAngles[1], 45.0f);
    EXPECT_EQ(g_expandRate, 5.0);
    // The default light is a unit vector along +Z, for which both light angles are 0.
    EXPECT_EQ(g_lightVector[2], 1.0);
    EXPECT_EQ(g_lightAngles[0], 0.0);
    EXPECT_FLOAT_EQ(g_repairToolSizes[REPAIR_WELDING_WIDTH], 5.0f);
    // Compares the whole table, so a single changed colour fails here.
    EXPECT_EQ(g_colours, kDefaultColours);
    EXPECT_EQ(g_helpPath, dir_.file("bin/HELP/index.htm"));
}

TEST_F(SettingsTest, PanelCellsAreLaidOut) {
    ReadText("");
    // Packs the four edges into one array, so that one comparison covers a whole cell.
    auto rect = [](int slot) {
        const PanelRect& r = g_panelRects[slot];
        return std::array<int, 4>{r.left, r.top, r.right, r.bottom};
    };
    EXPECT_EQ(rect(0), (std::array<int, 4>{140, 0, 220, 15}));
    EXPECT_EQ(rect(1), (std::array<int, 4>{220, 0, 0, 15}));
    EXPECT_EQ(rect(14), (std::array<int, 4>{71, 97, 103, 112}));
    EXPECT_EQ(rect(18), (std::array<int, 4>{5, 67, 20, 82}));
    EXPECT_EQ(rect(30), (std::array<int, 4>{65, 67, 135, 82}));
    // A slot without a cell keeps an empty rectangle; slot 63 is another.
    EXPECT_EQ(rect(19), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(rect(32), (std::array<int, 4>{5, 150, 135, 165}));
    EXPECT_EQ(rect(44), (std::array<int, 4>{0, 150, 135, 165}));
    // Rows are 15 high: slot 43 lies 11 rows below slot 32, so its top is 150 + 11 x 15 = 315.
    // Slots 44 and 55 are the same distance apart, and 55 continues to the right of 43 from 65 on.
    EXPECT_EQ(rect(43), (std::array<int, 4>{5, 315, 65, 330}));
    EXPECT_EQ(rect(55), (std::array<int, 4>{65, 315, 135, 330}));
    EXPECT_EQ(rect(63), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(rect(70), (std::array<int, 4>{65, 423, 135, 438}));
}

TEST_F(SettingsTest, EdgeValuesOfTheFixture) {
    // Has to exist before the reading for its name to resolve to the current folder; the default
    // test shows a missing table resolving to the program folder.
    dir_.write("my.ttl", "");
    const std::string ini = test::ReadFileBytes(test::FixturePath("settings/edge.ini"));
    // With an empty fixture every key would take its default, and the checks below would fail
    // without showing why.
    ASSERT_FALSE(ini.empty());
    ReadText(ini);

    EXPECT_EQ(g_settingsPath, dir_.file("kirvex.ini"));
    EXPECT_EQ(g_dmfSaveLevel, 3);
    EXPECT_EQ(g_keepUndo, 0);
    EXPECT_EQ(g_keepCellLines, 0);
    EXPECT_EQ(g_redrawEvery, 0);  // SYNC DISPLAY counts only in share mode
    EXPECT_EQ(g_shareName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678");
    EXPECT_EQ(g_workBoxMin[2], -10.5);
    EXPECT_EQ(g_workBoxMax[1], 50.0);
    EXPECT_EQ(g_originBlock.align[0], 0);
    EXPECT_EQ(g_originBlock.size[0], 120.25);
    EXPECT_EQ(g_originBlock.minus[0], 5.0);
    EXPECT_EQ(g_originBlock.align[1], 1);
    EXPECT_EQ(g_originBlock.plus[1], 2.0);
    EXPECT_EQ(g_originBlock.align[2], 1);
    EXPECT_EQ(g_originBlock.size[2], 30.0);
    EXPECT_EQ(g_originBlock.plus[2], 0.5);

    EXPECT_EQ(g_cutDataMode, 4);
    EXPECT_EQ(g_approachFeed, 0.0);
    EXPECT_EQ(g_cutDataSuffixTxt, "abcdefghijklmno");

    EXPECT_NEAR(g_lightVector[0], 0.0, 1e-12);
    EXPECT_NEAR(g_lightVector[1], -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(g_lightVector[2], std::sqrt(0.5), 1e-12);
    // The first angle is the direction in the XY plane, kept positive: x = 0 with negative y gives
    // 270, not -90. The second is the tilt away from +Z, 45 here because y and z have the same
    // size.
    EXPECT_NEAR(g_lightAngles[0], 270.0, 1e-9);
    EXPECT_NEAR(g_lightAngles[1], 45.0, 1e-9);
    EXPECT_EQ(g_colours[COLOUR_WORK], MakeColour(255, 0, 128));
    EXPECT_EQ(g_colours[1], 0u);
    EXPECT_EQ(g_colours[2], MakeColour(255, 255, 255));
    EXPECT_EQ(g_colours[3], MakeColour(192, 192, 192));

    EXPECT_EQ(g_pitch, 0.2);
    EXPECT_EQ(g_autoMovePitch, 1);
    EXPECT_EQ(g_movePitchRate, 0.5);
    // With an automatic move pitch the rate is multiplied by the work pitch: 0.5 x 0.2 = 0.1. The
    // work pitch must therefore be settled first. The product is rounded, hence the tolerance.
    EXPECT_NEAR(g_movePitch, 0.1, 1e-15);

    EXPECT_EQ(g_interferenceMode, 2);
    EXPECT_EQ(g_arborCheckMode, 3);
    EXPECT_EQ(g_checkPauses, 1);
    EXPECT_EQ(g_cutBandCount, 4);
    // One worker fewer than bands.
    EXPECT_EQ(g_cutWorkerCount, 3);
    EXPECT_EQ(g_offsetThreadCount, 6);  // threadno ON: the processor count
    EXPECT_EQ(g_offsetWorkerCount, 5);
    EXPECT_EQ(g_diffUsePen, 1);
    EXPECT_EQ(g_diffPen, 1);
    EXPECT_EQ(g_stopKey, 19);
    EXPECT_EQ(g_escapeKey, 27);
    EXPECT_EQ(g_toolDisplayOn, 0);
    // Held to the upper limit, which also bounds the size of the tool tables.
    EXPECT_EQ(g_maxMagazine, kMaxMagazineLimit);
    EXPECT_EQ(g_thinCount, 2);
    EXPECT_FLOAT_EQ(g_viewAzimuth, 300.5f);
    // The azimuth of the view is taken over as the home angle too.
    EXPECT_FLOAT_EQ(g_homeAngles[0], 300.5f);

    EXPECT_EQ(g_defFiles.ttlPath, dir_.file("my.ttl"));
    EXPECT_EQ(g_syncMode, 2);
    EXPECT_EQ(g_syncNo, 2);
    EXPECT_EQ(g_syncTotal, kMaxSyncInstances);
    EXPECT_EQ(g_cmdWindowRect[0], 12);
    EXPECT_EQ(g_cmdWindowRect[1], -1);
    EXPECT_EQ(g_cmdWindowRect[3], 640);
}

// One key at a time, read from memory: value -> what it sets.
struct KeyCase {
    const char* section;
    const char* key;
    const char* value;
    // A pointer, unlike the copied value in IntCase: the table is built before the readings, and
    // the result is fetched after each one.
    int* target;
    int expected;
};

// Some keys reach beyond their own global: INTERFERENCE=NO lowers the arbor check to 1, and STOP
// on the arbor or spindle check turns on the pauses. An unknown word may leave the default (BASIC
// AXIS=maybe gives 1) or have a result of its own (OPT-AIRCUT=other gives 3). PEN needs a number
// behind it, so PENKI selects no pen, and MAP is too short for the mapfile mode.
TEST_F(SettingsTest, WordFormsOfSingleKeys) {
    // Numbers out of range are treated key by key. SAVE_LEVEL 5 and MAX MAGAZINE 0 go back to the
    // defaults 1 and 200, while THIN COUNT 999999 and threadnc 5000 stop at their limits and
    // threadnc -3 becomes 0. SYNC NO counts from 1 in the file and from 0 in memory: 3 gives 2, 99
    // gives the last instance, and 0 and 1 both give 0. TARGET AREA needs all six numbers; with
    // five it stays off.
    const KeyCase cases[] = {
        {"DMFdata", "SAVE_LEVEL", "5", &g_dmfSaveLevel, 1},
        {"DMFdata", "SAVE_LEVEL", "2", &g_dmfSaveLevel, 2},
        {"DMFdata", "DATA_LEVEL", "2", &g_keepCellLines, 0},
        {"DMFdata", "DATA_LEVEL", "3", &g_keepUndo, 0},
        {"Optimize", "CUT-DATA", "BINARYX", &g_cutDataMode, 3},
        {"Optimize", "CUT-DATA", "yes", &g_cutDataMode, 1},
        {"Optimize", "CUT-DATA", "TEXT", &g_cutDataMode, 2},
        {"Optimize", "OPT-AIRCUT", "MAXOPTF", &g_optAirCutMode, 2},
        {"Optimize", "OPT-AIRCUT", "other", &g_optAirCutMode, 3},
        {"Optimize", "PEAK FILTER", "OFF", &g_peakFilter, 0},
        {"OUTPUTdata", "CREATE MODE(LENGTH)", "APPENDIX", &g_lengthAppend, 1},
        {"OUTPUTdata", "NAMING MODE(LENGTH)", "AUTO", &g_lengthNaming, 2},
        {"Sync", "SYNC NO", "0", &g_syncNo, 0},
        {"Sync", "SYNC NO", "1", &g_syncNo, 0},
        {"Sync", "SYNC NO", "3", &g_syncNo, 2},
        {"Sync", "SYNC NO", "99", &g_syncNo, kMaxSyncInstances - 1},
        {"Sync", "SYNC MODE", "SYNC", &g_syncMode, 1},
        {"Sync", "SYNC MODE", "mapfile", &g_syncMode, SYNC_MODE_MAPFILE},
        {"Sync", "SYNC MODE", "MAP", &g_syncMode, SYNC_MODE_NO},
        {"Define", "threadnc", "YES", &g_cutBandCount, 6},
        {"Define", "threadnc", "OFF", &g_cutBandCount, 0},
        {"Define", "threadnc", "0", &g_cutWorkerCount, 0},
        {"Define", "threadnc", "-3", &g_cutBandCount, 0},
        {"Define", "threadnc", "5000", &g_cutBandCount, kMaxThreadBands},
        {"Define", "MULTI THREAD", "NO", &g_offsetThreadCount, 0},
        {"Define", "threadno", "3", &g_offsetThreadCount, 3},
        {"Define", "INTERFERENCE", "NO", &g_arborCheckMode, 1},
        {"Define", "INTERFERENCE", "ARBOR", &g_interferenceMode, 0},
        {"Define", "ARBOR CHECK", "STOP", &g_checkPauses, 1},
        {"Define", "HEIGHT CHECK", "STOP", &g_heightCheckMode, 3},
        {"Define", "HEIGHT CHECK", "YES", &g_heightCheckMode, 2},
        {"Define", "SPINDLE CHECK", "STOP", &g_checkPauses, 1},
        {"Define", "DIFFERENCE COLOR", "PEN3", &g_diffPen, 3},
        {"Define", "DIFFERENCE COLOR", "PENKI", &g_diffUsePen, 0},
        {"Define", "DIFFERENCE AREA", "MINUS", &g_diffArea, -1},
        {"Define", "STOP KEY", "SPACE", &g_stopKey, 32},
        {"Define", "ESCAPE KEY", "break", &g_escapeKey, 3},
        {"Define", "BASIC AXIS", "OFF", &g_basicAxisOn, 0},
        {"Define", "BASIC AXIS", "maybe", &g_basicAxisOn, 1},
        {"Define", "TOOL-TOP COLOR MODE", "PEN COLOR", &g_toolTopColourMode, 0},
        {"Define", "DISPLAY GUIDANCE", "NO", &g_displayGuidance, 0},
        {"Define", "TOOL BASE POINT", "ARBOR-TOP", &g_toolBasePoint, 4},
        {"Define", "SOUND", "ON", &g_soundsOn, 1},
        {"Define", "PERSPECTIVE", "OFF", &g_perspective, 0},
        {"Define", "MAX MAGAZINE", "0", &g_maxMagazine, 200},
        {"Define", "MAX MAGAZINE", "20", &g_maxMagazine, 20},
        {"Define", "THIN COUNT", "999999", &g_thinCount, kMaxThinCount},
        {"Define", "THIN Y-EDGE", "CUT", &g_thinYEdge, 0},
        {"Define", "TARGET AREA", "(1,2,3,4,5)", &g_targetAreaOn, 0},
        {"Define", "TARGET AREA", "(1,2,3,4,5,6)", &g_targetAreaOn, 1},
        {"Mouse", "MOVE SWITCH", "RBUTTONDOWN", &g_rightDragSwitch, 1},
        {"Mouse", "WHEEL ZOOM", "REVERSE", &g_wheelReverse, 1},
    };
    for (const KeyCase& c : cases) {
        // Several rows share a target, so a value left by the previous row could hide a key that
        // is not read.
        ResetAll();
        // Set again after the reset, because threadnc=YES expects 6 bands.
        g_processorCount = 6;
        platform::ProfileFile ini;
        // Builds a one-key file in memory. ReadSettingsFrom takes the parsed profile directly, so
        // this test needs no folder and no file.
        ini.Parse(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
        g_runSettings = ReadSettingsFrom(ini);
        EXPECT_EQ(*c.target, c.expected) << c.section << " " << c.key << "=" << c.value;
    }
}

TEST_F(SettingsTest, PitchForms) {
    ReadText("[Define]\nPITCH(WORK)=AUTO\n");
    EXPECT_EQ(g_autoWorkPitch, 1);
    // Plain AUTO uses a limit of 20000 cells; digits directly behind the word replace it, as
    // AUTO5000 does below. The pitch itself stays at the default 1.0 after the reading.
    EXPECT_EQ(g_autoPitchCellLimit, 20000u);
    EXPECT_EQ(g_pitch, 1.0);

    // Needed between readings: the first one left the pitch at 1.0, which the next would take for
    // a command line value.
    ResetAll();
    ReadText("[Define]\nPITCH(WORK)=AUTO5000\nPITCH(MOVE)=AUTO\n");
    EXPECT_EQ(g_autoPitchCellLimit, 5000u);
    // AUTO without a number means rate 1.0, so the move pitch equals the work pitch.
    EXPECT_EQ(g_movePitchRate, 1.0);
    EXPECT_EQ(g_movePitch, 1.0);

    // Pitches that would give no cells or endless steps fall back to the default.
    ResetAll();
    ReadText("[Define]\nPITCH(WORK)=-2\nPITCH(MOVE)=0\nMINIMUM PITCH(WORK)=0\n");
    EXPECT_EQ(g_pitch, 1.0);
    // The requested pitch takes the corrected value as well, not the -2 from the file.
    EXPECT_EQ(g_requestedPitch, 1.0);
    EXPECT_EQ(g_movePitch, 1.0);
    EXPECT_EQ(g_minWorkPitch, 0.0);  // no lower bound

    // A pitch the command line gave is kept.
    ResetAll();
    // Being other than 0 is what marks a pitch as given; there is no separate flag to set here.
    g_pitch = 0.5;
    g_movePitch = 0.25;
    ReadText("[Define]\nPITCH(WORK)=2\nPITCH(MOVE)=3\n");
    EXPECT_EQ(g_pitch, 0.5);
    EXPECT_EQ(g_movePitch, 0.25);
}

TEST_F(SettingsTest, LightVectorForms) {
    ReadText("[Define]\nLIGHT VECTOR=(0,0,5)\n");
    // The vector is divided by its length: (0,0,5) becomes (0,0,1).
    EXPECT_EQ(g_lightVector[2], 1.0);
    EXPECT_EQ(g_lightAngles[0], 0.0);
    EXPECT_EQ(g_lightAngles[1], 0.0);
    // A vector of length 0 cannot be made unit: the light from above is kept.
    ReadText("[Define]\nLIGHT VECTOR=(0,0,0)\n");
    EXPECT_EQ(g_lightVector[0], 0.0);
    EXPECT_EQ(g_lightVector[2], 1.0);
    // Dividing by the length 0 would give NaN, which would then spread into the angles.
    EXPECT_FALSE(std::isnan(g_lightAngles[0]));
    ReadText("[Define]\nLIGHT VECTOR=(1,1,0)\n");
    // x and y are equal, so the direction is 45 degrees; z is 0, so the light lies flat, 90
    // degrees from +Z.
    EXPECT_NEAR(g_lightAngles[0], 45.0, 1e-9);
    EXPECT_NEAR(g_lightAngles[1], 90.0, 1e-6);
}

TEST_F(SettingsTest, WindowPlacementIsHeldToScreenCoordinates) {
    // The window's right and bottom edges are its position plus its size: values near the int
    // range would overflow there.
    ReadText("[Save]\nDISPLAY=1\nX=2147483647\nY=-2147483648\nHEIGHT=99999999999\nWIDE=40000\n");
    // Positions are held to -32767 to 32767. The height 99999999999 does not even fit an int and
    // must still arrive as 32767, and 40000 is cut although it would fit.
    EXPECT_EQ(g_cmdWindowRect[0], 32767);
    EXPECT_EQ(g_cmdWindowRect[1], -32767);
    EXPECT_EQ(g_cmdWindowRect[2], 32767);
    EXPECT_EQ(g_cmdWindowRect[3], 32767);
    ReadText("[Save]\nX=-5\nY=20\nHEIGHT=480\nWIDE=640\n");
    // Ordinary values pass unchanged, a negative position included.
    EXPECT_EQ(g_cmdWindowRect[0], -5);
    EXPECT_EQ(g_cmdWindowRect[1], 20);
    EXPECT_EQ(g_cmdWindowRect[2], 480);
    EXPECT_EQ(g_cmdWindowRect[3], 640);
}

TEST_F(SettingsTest, MaxMagazineSizesTheToolTables) {
    ReadText("[Define]\nMAX MAGAZINE=20\n");
    // Tool numbers index the table directly, so numbers up to 20 need 21 entries, counting slot 0.
    EXPECT_EQ(g_toolRecords.size(), 21u);
    EXPECT_TRUE(IsToolNumber(20));
    EXPECT_FALSE(IsToolNumber(21));
}

TEST_F(SettingsTest, ThreadCountsOnOneProcessor) {
    // Replaces the 6 from SetUp. YES and ON then mean one band and one offset thread, and one
    // fewer leaves no workers.
    g_processorCount = 1;
    ReadText("[Define]\nthreadnc=YES\nMULTI THREAD=ON\n");
    EXPECT_EQ(g_cutBandCount, 1);
    EXPECT_EQ(g_cutWorkerCount, 0);
    EXPECT_EQ(g_offsetThreadCount, 1);
    EXPECT_EQ(g_offsetWorkerCount, 0);
}

TEST_F(SettingsTest, ChecksCombineInterferenceAndArborCheck) {
    // An explicit ARBOR CHECK=NO switches that check off entirely (0), while INTERFERENCE=NO alone
    // leaves it at 1. The pause comes from the STOP of the other key and stays on although the
    // arbor check is off.
    ReadText("[Define]\nINTERFERENCE=STOP\nARBOR CHECK=NO\n");
    EXPECT_EQ(g_interferenceMode, 2);
    EXPECT_EQ(g_arborCheckMode, 0);
    EXPECT_EQ(g_checkPauses, 1);
}

TEST_F(SettingsTest, CommandLineValuesAreKept) {
    // Both files must exist so that their bare names can be expanded to full paths in the current
    // folder.
    dir_.write("cmd.ttl", "");
    dir_.write("ref.dmf", "");
    // From here to the basic model path the globals are set as a parsed command line would leave
    // them. The flags tell the reader which values to keep: g_jobDiffPaint covers the pen,
    // g_jobOffset the offset value, g_startPosGiven the control point. Every one of these values
    // has a competing key in the text below.
    g_ttlGiven = 1;
    g_defFiles.ttlPath = "cmd.ttl";
    g_cmdWindowGiven = 1;
    g_cmdWindowRect[0] = 7;
    // X and WIDE in the file are 1 and 2; the window flag must protect the whole rectangle.
    g_cmdWindowRect[3] = 99;
    g_jobDiffPaint = 1;
    g_diffPen = 4;
    g_workFileGiven = g_workBoxGiven = 1;
    g_workBoxMax[0] = 55.0;
    g_startPosGiven = 1;
    g_controlPoint[2] = 8.0;
    g_jobOffset = 1;
    g_offsetValue = 0.25f;
    g_basicModelPath = "ref.dmf";
    ReadText(
        "[Table]\nTOOL_TABLE=other.ttl\n[Save]\nX=1\nWIDE=2\n[Define]\nDIFFERENCE COLOR=PEN6\n"
        "CONTROL POINT=(1,2,3)\nOFFSET VALUE=9\n[DMFdata]\nINITIAL SIZE=(0,0,0,1,1,1)\nBASIC MODEL=other.dmf\n");
    EXPECT_EQ(g_defFiles.ttlPath, dir_.file("cmd.ttl"));
    EXPECT_EQ(g_cmdWindowRect[0], 7);
    EXPECT_EQ(g_cmdWindowRect[3], 99);
    EXPECT_EQ(g_diffPen, 4);
    EXPECT_EQ(g_workBoxMax[0], 55.0);
    EXPECT_EQ(g_controlPoint[2], 8.0);
    EXPECT_FLOAT_EQ(g_offsetValue, 0.25f);
    EXPECT_EQ(g_basicModelPath, dir_.file("ref.dmf"));
    // The test set just the path; the reader raises this flag itself.
    EXPECT_EQ(g_basicModelGiven, 1);
}

TEST_F(SettingsTest, NoDisplayForcesTheBatchValues) {
    // Without a display the mode outranks the file: every key in the text asks for the opposite of
    // what is expected.
    g_noDisplay = 1;
    ReadText("[Define]\nPROGRESS BAR=NO\nTOOL DISPLAY=ON\nPATH(RESULT)=YES\n[Save]\nVIEW_T=1\n");
    EXPECT_EQ(g_progressBarOn, 1);
    EXPECT_EQ(g_toolDisplayOn, 0);
    EXPECT_EQ(g_pathAtResult, 0);
    EXPECT_EQ(g_toolDialogVisible, 0);
}

TEST_F(SettingsTest, EditorPluginMayRewriteTheEditor) {
    // The plugin edits the text in place in a buffer of kEditorTextSize characters. The count
    // passed to strncat is the room left after the present text, less one for the closing zero.
    g_editorPlugin.execProgram = [](char* text) { std::strncat(text, " --link", kEditorTextSize - 1 - std::strlen(text)); };
    ReadText("[ExecEditor]\nEXEC_PROGRAM=vim\n");
    EXPECT_EQ(g_editorProgram, "vim --link");
    EXPECT_EQ(g_editorKind, 99);
    // The tool table editor has no key of its own here and takes over the main editor, so the
    // plugin has to run before that copy is made.
    EXPECT_EQ(g_ttlEditorProgram, "vim --link");
}

TEST_F(SettingsTest, ColourFileOfTheCommandLine) {
    // Lower-case keys are accepted, and the 2 behind "color" picks a separate entry: COLOUR_WORK2
    // changes while COLOUR_WORK keeps its default.
    dir_.write("user.ctc", "CUT-PATH COLOR (0,0,255)\nwork color2 (1,2,3)\nBACKGROUND WHITE\n");
    g_ctcGiven = 1;
    g_ctcFileArg = "user.ctc";
    ReadText("[Define]\nBACKGROUND=(9,9,9)\n");
    EXPECT_EQ(g_colours[COLOUR_CUT_PATH], MakeColour(0, 0, 255));
    EXPECT_EQ(g_colours[COLOUR_WORK2], MakeColour(1, 2, 3));
    EXPECT_EQ(g_colours[COLOUR_WORK], kDefaultColours[COLOUR_WORK]);
    EXPECT_EQ(g_colours[COLOUR_CONTROL_PATH], kDefaultColours[COLOUR_CONTROL_PATH]);
    EXPECT_EQ(g_colours[COLOUR_BACKGROUND], MakeColour(9, 9, 9));  // settings key, not a colour-file key
    // The flag is used up by the reading, so the second half of the test has to raise it again.
    EXPECT_EQ(g_ctcGiven, 0);

    // A colour file that cannot be read leaves the colours of the settings.
    g_ctcGiven = 1;
    g_ctcFileArg = "missing.ctc";
    ReadText("[Define]\nPEN3 COLOR=(1,1,1)\n");
    EXPECT_EQ(g_colours[3], MakeColour(1, 1, 1));
}

TEST_F(SettingsTest, SettingsNameInTheProgramFolder) {
    // The folder has to be there before the settings file can be written into it.
    platform::MakeDirectory(dir_.file("bin"));
    platform::WriteProfileString("Define", "SOUND", "ON", dir_.file("bin/kirvex.ini"));
    // ReadText is not used here because it would put a kirvex.ini into the current folder, which
    // would be found first and hide the one in bin/.
    test::ScopedCurrentDir here(dir_.path());
    g_runSettings = ReadSettings();
    EXPECT_EQ(g_settingsPath, dir_.file("bin/kirvex.ini"));
    EXPECT_EQ(g_soundsOn, 1);
}

}  // namespace
}  // namespace kx
