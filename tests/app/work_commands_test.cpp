// The workpiece load, definition and save commands, flip and press, and the NC selection with the
// optimal work, on the headless back end in a fresh folder.

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>

#include "app/commands.h"
#include "app/flip_press.h"
#include "app/nc_selection.h"
#include "run/run_state.h"
#include "app/work_backup.h"
#include "app/work_define_save.h"
#include "app/work_load.h"
#include "app_test_support.h"
#include "definitions/controller_file.h"
#include "definitions/define_settings.h"
#include "definitions/tool_tables.h"
#include "model/dmf_file.h"
#include "model/model_export.h"
#include "model/stl_import.h"
#include "model/undo.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "nc/nc_errors.h"
#include "nc/nc_reset.h"
#include "support/test_support.h"

namespace kx {
namespace {

using platform::NO_WINDOW;

// Gives each test a temporary folder that serves as current, work and DMF folder, and modules
// reset to their start state. The commands take their input from globals and leave their results
// there, so a test sets globals, runs a command and looks at the grid, the log or the recorded
// boxes.
class WorkCommands : public test::AppFixture {
  protected:
    void SetUp() override {
        // The base fixture is set up before the modules are reset, and the settings are changed
        // last, so that no reset can undo them.
        test::AppFixture::SetUp();
        ResetControllerDef();
        ResetDefineSettings();
        ResetToolTables();
        ResetNcSubsystem();
        ResetWorkGrid();
        ResetUndo();
        ResetDmfFile();
        ResetStlImport();
        ResetRunState();
        ResetWorkLoad();
        ResetWorkDefineSave();
        ResetNcSelection();
        g_englishUi = 1;
        g_requestedPitch = 1.0;
        g_settings.workFolder = dir.path();
        g_settings.dmfFolder = dir.path();
        // Nothing creates this folder, so a work file cannot turn up there by accident; the test
        // of the program folder points it elsewhere.
        g_programDir = dir.path() + "prog/";
        cwd = std::make_unique<test::ScopedCurrentDir>(dir.path());
    }
    void TearDown() override {
        // The previous current directory comes back while dir still exists. The member order would
        // ensure the same, as cwd is declared after dir and so destroyed before it.
        cwd.reset();
        ResetWorkGrid();
        ResetUndo();
        ResetNcSubsystem();
        test::AppFixture::TearDown();
    }
    // A block of 11 x 21 cells at pitch 1 with its top at 5.
    void DefineBlock(double topZ = 5.0) {
        // Cells lie on both edges, so a side has length / pitch + 1 of them: 10 / 1 + 1 = 11 and
        // 20 / 1 + 1 = 21. A failed ASSERT here ends only this helper, and the calling test goes
        // on.
        const double lo[3] = {0, 0, 0}, hi[3] = {10, 20, topZ};
        ASSERT_EQ(DefineWorkFromBox(lo, hi, 1.0), 1);
    }
    // No model, as at start-up (the settings' pitch stays).
    void FreshGrid() {
        ResetWorkGrid();
        // Set again as in SetUp, so that the next load works at pitch 1 whatever the reset left.
        g_requestedPitch = 1.0;
    }
    // Reads the whole log each time, so a search also meets lines written by earlier steps of the
    // same test.
    std::string Log() { return test::ReadFileBytes(dir.file("kirvex.log")); }
    // Plays the command line's part: with g_workFileGiven set, the command takes g_workFilePath
    // instead of opening a dialog. The result alone does not prove a load: a missing file gives 1,
    // but a damaged one gives 0 like a good one, so callers check the grid as well.
    int LoadGiven(const std::string& path, unsigned id = IDM_WORK_LOAD) {
        g_workFilePath = path;
        g_workFileGiven = 1;
        return WorkLoadCommand(NO_WINDOW, id, 0);
    }
    // Compares exactly, which suits flat blocks whose height a float holds exactly. It is also
    // true for a grid without cells, so the tests check the size too.
    bool AllCells(float z) {
        for (int i = 0; i < g_gridCells; ++i)
            if (g_workZ[i] != z) return false;
        return true;
    }
    test::TempDir dir;
    std::unique_ptr<test::ScopedCurrentDir> cwd;
};

// ---- flip and press ------------------------------------------------------------------------

TEST_F(WorkCommands, FlipPressInvertsMirrorsAndKeepsTheChosenAttributes) {
    // A 3 x 2 block, floor 0, top 30, with a 5 deep pocket in cell (0, 0).
    const double lo[3] = {0, 0, 0}, hi[3] = {2, 1, 30};
    ASSERT_EQ(DefineWorkFromBox(lo, hi, 1.0), 1);
    ASSERT_EQ(g_gridNx, 3);
    ASSERT_EQ(g_gridNy, 2);
    struct Case {
        int direction;
        int target;  // where cell (0, 0) lands
    };
    // Cells are numbered row by row, three to a row. Direction 1 mirrors X and moves column 0 to
    // column 2, cell 2; direction 2 mirrors Y and moves row 0 to row 1, cell 3.
    for (const Case c : {Case{1, 2}, Case{2, 3}}) {
        // Rebuilt for each direction, since the flip before it has rewritten heights, attributes
        // and top.
        for (int i = 0; i < 6; ++i) {
            g_workZ[i] = 30.0f;
            g_cellAttr[i] = 0;
        }
        g_workZ[0] = 25.0f;
        g_cellAttr[0] = 0xFF;
        g_modelMax[2] = 30.0;
        g_keepPenki = 0;
        g_keepPenColour = 1;
        g_keepCutDirection = 0;
        // Each new height is the base of 40 less the old one: 40 - 30 = 10 for the flat cells and
        // 40 - 25 = 15 for the pocket.
        ASSERT_EQ(FlipPressWork(c.direction), 1);
        // base = 10 + 0 + 30: the flat block becomes 10 high, the pocket a boss 5 above it.
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(g_workZ[i], i == c.target ? 15.0f : 10.0f) << c.direction;
        // With the flags 0, 1, 0 the mask is 0x0E, so of the 0xFF in the pocket just those bits
        // travel with the cell.
        EXPECT_EQ(g_cellAttr[c.target], 0x0E);
        // The top never falls below the old top.
        EXPECT_DOUBLE_EQ(g_modelMax[2], 30.0);
    }
    EXPECT_EQ(FlipPressWork(3), 0);
}

TEST_F(WorkCommands, FlipPressMaskTable) {
    // Each flag contributes its own bits: the first 0x01, the second 0x0E, the third 0xF0. The
    // mask is their union, so 1, 0, 1 gives 0x01 + 0xF0 = 0xF1.
    EXPECT_EQ(FlipPressAttributeMask(1, 1, 1), 0xFF);
    EXPECT_EQ(FlipPressAttributeMask(1, 1, 0), 0x0F);
    EXPECT_EQ(FlipPressAttributeMask(1, 0, 1), 0xF1);
    EXPECT_EQ(FlipPressAttributeMask(1, 0, 0), 0x01);
    EXPECT_EQ(FlipPressAttributeMask(0, 1, 1), 0xFE);
    EXPECT_EQ(FlipPressAttributeMask(0, 1, 0), 0x0E);
    EXPECT_EQ(FlipPressAttributeMask(0, 0, 1), 0xF0);
    EXPECT_EQ(FlipPressAttributeMask(0, 0, 0), 0x00);
}

// ---- loads ---------------------------------------------------------------------------------

TEST_F(WorkCommands, LoadsDmfPlainReversedAndRotated) {
    DefineBlock();
    const std::string path = dir.file("block.dmf");
    ASSERT_EQ(WriteDmfFile(path), 1);
    // Without this the sizes checked below would match even if nothing had been loaded.
    FreshGrid();
    g_noDisplay = 1;

    EXPECT_EQ(LoadGiven("block.dmf"), 0);
    EXPECT_EQ(g_workFileFound, 1);
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_EQ(g_gridNy, 21);
    EXPECT_TRUE(AllCells(5.0f));
    EXPECT_GT(g_modelKind, 0);
    EXPECT_EQ(g_workFileTitle, "block");
    // BOX-TOP: the control point on the block's top at the origin.
    EXPECT_DOUBLE_EQ(g_controlPoint[2], 5.0);

    // The command line's reverse request: base 10 + 0 + 5, so every cell is 10 high.
    g_reverseLoad = 1;
    g_reverseDirection = 1;
    EXPECT_EQ(LoadGiven("block.dmf"), 0);
    // The base of 15 less the old height of 5 gives 10.
    EXPECT_TRUE(AllCells(10.0f));
    // The request holds for one load. Left set, it would reverse the next one as well.
    EXPECT_EQ(g_reverseLoad, 0);

    // A quarter turn about Z makes the 11 x 21 grid wider than deep.
    g_rotaryLoad = 1;
    g_rotaryAxis = 2;
    SetRotaryAngle(90.0);
    EXPECT_EQ(LoadGiven("block.dmf", IDM_WORK_LOAD), 0);
    // Just the order of the two sizes is checked, not an exact 21 x 11.
    EXPECT_GT(g_gridNx, g_gridNy);
    EXPECT_EQ(g_rotaryLoad, 0);
}

TEST_F(WorkCommands, LoadsAsciiAndBinaryStl) {
    DefineBlock();
    // Both files are written before the grid is dropped, because the export reads the current
    // model. The second name has its ending in capitals, so the load must recognise it in either
    // case.
    for (int kind : {STL_ASCII, STL_BINARY}) {
        g_outputWorkPath = dir.file(kind == STL_ASCII ? "a.stl" : "b.STL");
        ASSERT_EQ(ExportWorkModel(kind), 1);
    }
    FreshGrid();
    g_noDisplay = 1;
    for (const char* name : {"a.stl", "b.STL"}) {
        EXPECT_EQ(LoadGiven(name), 0);
        EXPECT_GT(g_modelKind, 0) << name;
        EXPECT_NEAR(g_modelMax[2], 5.0, 1e-6) << name;
        // In a grid of 11 x 21 this is cell 115, column 5 of row 10: the middle, well away from
        // the edges.
        EXPECT_NEAR(g_workZ[g_gridCells / 2], 5.0f, 1e-4) << name;
    }
}

TEST_F(WorkCommands, DamagedFileKeepsTheModelAndItsUndo) {
    DefineBlock();
    g_workZ[3] = 2.0f;
    // The undo copy keeps 2.0 while the model goes on to 1.0. The two values tell a model that was
    // left alone from one that was replaced by its undo state.
    SaveWorkUndo();
    g_workZ[3] = 1.0f;
    test::TempDir other;
    const std::string bad = dir.write("bad.dmf", std::string(300, '\x07'));
    const std::string notStl = dir.write("junk.stl", "hello");
    g_noDisplay = 1;
    for (const std::string& path : {bad, notStl}) {
        // A damaged file still returns 0, so the refusal shows in the unchanged grid and in the
        // log.
        EXPECT_EQ(LoadGiven(path), 0);
        EXPECT_EQ(g_gridNx, 11);
        EXPECT_EQ(g_gridNy, 21);
        EXPECT_FLOAT_EQ(g_workZ[3], 1.0f);
        EXPECT_FLOAT_EQ(g_workZ[4], 5.0f);
        EXPECT_GT(g_modelKind, 0);
    }
    // Key C still brings the state before the edit.
    SwapWorkUndo();
    EXPECT_FLOAT_EQ(g_workZ[3], 2.0f);
    EXPECT_NE(Log().find("Data Destroyed!"), std::string::npos);
}

TEST_F(WorkCommands, BackupGivesTheOldGridBackAfterAnotherSize) {
    DefineBlock();
    g_workZ[7] = 3.5f;
    ASSERT_EQ(TakeWorkBackup(), 1);
    const double lo[3] = {0, 0, 0}, hi[3] = {50, 50, 9};
    // Another size and another pitch: 50 / 0.5 + 1 = 101 cells a side instead of 11 x 21. Copying
    // heights back is not enough then; sizes, pitch and top have to return with them.
    ASSERT_EQ(DefineWorkFromBox(lo, hi, 0.5), 1);
    ASSERT_EQ(RestoreWorkBackup(), 1);
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_EQ(g_gridNy, 21);
    EXPECT_DOUBLE_EQ(g_pitch, 1.0);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 5.0);
    EXPECT_FLOAT_EQ(g_workZ[7], 3.5f);
    EXPECT_FLOAT_EQ(g_workZ[8], 5.0f);
}

TEST_F(WorkCommands, MissingWorkFileUnattendedWritesTheLogLine) {
    DefineBlock();
    g_noDisplay = 1;
    g_commandLineRun = 5;
    EXPECT_EQ(LoadGiven("missing.dmf"), 1);
    EXPECT_EQ(g_workFileFound, 0);
    EXPECT_EQ(g_gridNx, 11);
    // In a raw string the \x sequences reach the regex engine, which matches the three UTF-8 bytes
    // of a full-width colon. regex_match spans the whole text, so the log may hold this one line
    // and nothing else.
    const std::regex line(
        R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\xEF\xBC\x9Amissing\.dmf - The Work data does not exist\.\n)");
    EXPECT_TRUE(std::regex_match(Log(), line)) << Log();
    EXPECT_EQ(ProcessExitCode(), -1);
    // With the display off the message goes to the log alone; a box would have nobody to answer
    // it.
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(WorkCommands, MissingWorkFileInteractiveShowsTheBox) {
    EXPECT_EQ(LoadGiven("missing.dmf"), 1);
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, "missing.dmf");
    EXPECT_EQ(backend.Boxes()[0].caption, "The Work data does not exist.");
    EXPECT_EQ(g_modelKind, 0);
}

TEST_F(WorkCommands, ProgramFolderCopyIsFound) {
    test::TempDir prog;
    g_programDir = prog.path();
    DefineBlock();
    // The file is written to the program folder only, so the bare name cannot be found in the
    // current or the work folder.
    ASSERT_EQ(WriteDmfFile(prog.file("far.dmf")), 1);
    FreshGrid();
    g_noDisplay = 1;
    EXPECT_EQ(LoadGiven("far.dmf"), 0);
    EXPECT_EQ(g_workFileFound, 1);
    // The path is rewritten to the place where the file was found, so later steps no longer depend
    // on the search.
    EXPECT_EQ(g_workFilePath, prog.file("far.dmf"));
    EXPECT_GT(g_modelKind, 0);
}

TEST_F(WorkCommands, DialogLoadsSetTheBasicModelOrRunTheReverseDialog) {
    DefineBlock();
    ASSERT_EQ(WriteDmfFile(dir.file("d.dmf")), 1);
    FreshGrid();
    g_appServices.showOpenDialog = [](platform::WindowId, int type, std::string&, std::string& path) {
        // Returning 0 counts as a cancelled dialog. If the command asked for another type, nothing
        // would load and the checks below would fail.
        if (type != 2) return 0;
        path = "d.dmf";
        return 1;
    };
    g_appServices.runDialog = [](int id, platform::WindowId) {
        // Answers the direction dialog alone, and passes the choice on through the global as the
        // command expects.
        if (id != 159) return 0;
        g_reverseDirection = 2;
        return 1;
    };
    // A plain load makes the file the Basic Model.
    EXPECT_EQ(WorkLoadCommand(NO_WINDOW, IDM_WORK_LOAD, 0), 0);
    EXPECT_EQ(g_basicModelPath, "d.dmf");
    EXPECT_TRUE(AllCells(5.0f));
    // The reverse command asks for the direction and forgets the Basic Model.
    EXPECT_EQ(WorkLoadCommand(NO_WINDOW, IDM_WORK_LOAD_REVERSE, 0), 0);
    // A reversed model no longer matches the file on disk, and the path stored by the plain load
    // is cleared.
    EXPECT_TRUE(g_basicModelPath.empty());
    EXPECT_TRUE(AllCells(10.0f));
    EXPECT_EQ(g_reverseLoad, 0);
    // A cancelled open dialog changes nothing.
    g_appServices.showOpenDialog = nullptr;
    // A mark that a reload would overwrite with 5. A dialog service that is not set acts like a
    // cancelled dialog.
    g_workZ[0] = 1.0f;
    EXPECT_EQ(WorkLoadCommand(NO_WINDOW, IDM_WORK_LOAD, 0), 0);
    EXPECT_FLOAT_EQ(g_workZ[0], 1.0f);
}

TEST_F(WorkCommands, LoaderPluginFillsTheGridAndMayNotResizeIt) {
    DefineBlock();
    g_noDisplay = 1;
    dir.write("part.xyz", "anything");
    // Static because the lambdas capture nothing. It also lets later steps change how the plug-in
    // behaves without installing it again.
    static int s_growNx = 0;
    LoaderPluginEntries& p = g_loadPluginSet[0];
    p.loaded = true;
    p.library = "lying.so";
    p.suffixes = ".xyz";
    static double s_startX = 1.0;
    p.startPoint = [](int* mode, double point[3]) {
        *mode = 2;
        point[0] = s_startX;
        point[1] = 2.0;
        point[2] = 3.0;
    };
    // 4 / 0.5 + 1 = 9 and 2 / 0.5 + 1 = 5, so the buffers handed to loadWork below hold 9 x 5
    // cells.
    p.getWorkSize = [](const char*, double maximum[3], double minimum[3], double* pitch) {
        maximum[0] = 4.0;
        maximum[1] = 2.0;
        maximum[2] = 8.0;
        minimum[0] = minimum[1] = minimum[2] = 0.0;
        *pitch = 0.5;
    };
    static float s_badHeight = 6.0f;
    p.loadWork = [](const char*, double*, int* nx, int* ny, float* z, unsigned char*, int*) {
        // Cell 0 is made the highest, which shows where the model's top comes from; cell 3 is
        // written last so that a bad height can be placed there.
        for (int i = 0; i < *nx * *ny; ++i) z[i] = i == 0 ? 7.0f : 6.0f;
        z[3] = s_badHeight;
        *nx += s_growNx;
    };
    EXPECT_EQ(LoadGiven("part.xyz"), 0);
    EXPECT_EQ(g_gridNx, 9);
    EXPECT_EQ(g_gridNy, 5);
    // The top is that of the highest cell loaded, 7, and not the maximum of 8 that getWorkSize
    // announced.
    EXPECT_DOUBLE_EQ(g_modelMax[2], 7.0);
    EXPECT_EQ(g_modelKind, MODEL_GRID);
    EXPECT_DOUBLE_EQ(g_controlPoint[2], 3.0);
    // A plug-in that changes the size it was given is refused; the model stays.
    s_growNx = 1;
    EXPECT_EQ(LoadGiven("part.xyz"), 0);
    // The refused load had already filled its buffers, so the old size and heights show that they
    // are taken over only after the check.
    EXPECT_EQ(g_gridNx, 9);
    EXPECT_FLOAT_EQ(g_workZ[0], 7.0f);
    EXPECT_NE(Log().find("Plug-in lying.so: KXLOADLOADWORK gave a grid of 10 x 5 cells for buffers of 9 x 5; "
                         "the work is left as it was."),
              std::string::npos)
        << Log();
    // Heights that are not numbers are refused the same way.
    s_growNx = 0;
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        s_badHeight = bad;
        EXPECT_EQ(LoadGiven("part.xyz"), 0);
        // A single bad cell is enough to refuse the load, and cell 3 keeps its height from the
        // last good one.
        EXPECT_FLOAT_EQ(g_workZ[3], 6.0f);
        EXPECT_DOUBLE_EQ(g_modelMax[2], 7.0);
    }
    // Made valid again, so that the next load can fail on nothing but its start point.
    s_badHeight = 6.0f;
    // A start point that is not a number places the tool as without one: over the origin corner
    // at the top of the model.
    s_startX = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(LoadGiven("part.xyz"), 0);
    EXPECT_DOUBLE_EQ(g_controlPoint[0], 0.0);
    EXPECT_DOUBLE_EQ(g_controlPoint[1], 0.0);
    EXPECT_DOUBLE_EQ(g_controlPoint[2], 7.0);
    // Statics outlive the test, so the value is put back for a repeated run in the same process.
    s_startX = 1.0;
}

TEST_F(WorkCommands, EmptyWorkPathDefinesTheCommandLineBox) {
    g_noDisplay = 1;
    g_workBoxMin[0] = g_workBoxMin[1] = g_workBoxMin[2] = 0.0;
    g_workBoxMax[0] = 100.0;
    g_workBoxMax[1] = 80.0;
    g_workBoxMax[2] = 30.0;
    // An empty path with the given flag set means that the box in g_workBoxMin and g_workBoxMax is
    // the work: 100 / 1 + 1 = 101 cells by 80 / 1 + 1 = 81.
    EXPECT_EQ(LoadGiven(""), 0);
    EXPECT_EQ(g_gridNx, 101);
    EXPECT_EQ(g_gridNy, 81);
    EXPECT_TRUE(AllCells(30.0f));
    EXPECT_DOUBLE_EQ(g_floorZ, 0.0);
}

TEST_F(WorkCommands, KindByEnding) {
    g_loadPluginSet[1].loaded = true;
    // The suffix list is split at the semicolons and compared without regard to case. ".dme" is
    // put in to clash with a built-in ending.
    g_loadPluginSet[1].suffixes = ".xyz;.dme";
    EXPECT_EQ(WorkFileKindOfName("a.dmf"), WORK_FILE_DMF);
    EXPECT_EQ(WorkFileKindOfName("a.Dme"), 7);  // a loader's suffix before ".DME"
    EXPECT_EQ(WorkFileKindOfName("a.XYZ"), 7);
    // A set that is not loaded is skipped even though its suffixes are still there. ".Dme" falls
    // back to the built-in kind, and an unknown ending counts as STL.
    g_loadPluginSet[1].loaded = false;
    EXPECT_EQ(WorkFileKindOfName("a.Dme"), WORK_FILE_DME);
    EXPECT_EQ(WorkFileKindOfName("a.xyz"), WORK_FILE_STL);
}

// ---- definitions ---------------------------------------------------------------------------

TEST_F(WorkCommands, TwoPointDefinitionSnapsXYAndKeepsTheModeInTheSettings) {
    // The file starts with the other mode, so finding CURRENT in it at the end proves that the
    // command wrote it.
    g_settingsPath = dir.write("kirvex.ini", "[Define]\nNEW CONTROL POINT=BOX-TOP\n");
    static double s_max[3];
    g_appServices.runDialog = [](int id, platform::WindowId) {
        if (id != 148) return 0;
        g_workBoxMin[0] = g_workBoxMin[1] = g_workBoxMin[2] = 0.0;
        for (int i = 0; i < 3; ++i) g_workBoxMax[i] = s_max[i];
        g_newControlPointMode = 1;
        return 1;
    };
    s_max[0] = 10.3;
    s_max[1] = 10.5;
    s_max[2] = 5.0;
    g_controlPoint[0] = 3.0;
    g_controlPoint[1] = 4.0;
    g_controlPoint[2] = 1.0;
    WorkDefineOrSaveCommand(NO_WINDOW, IDM_WORK_DEFINE_TWO_POINT, 0);
    // At pitch 1, 10.3 goes down to 10 and 10.5 up to 11, which gives 11 and 12 cells.
    EXPECT_DOUBLE_EQ(g_workBoxMax[0], 10.0);
    EXPECT_DOUBLE_EQ(g_workBoxMax[1], 11.0);
    EXPECT_DOUBLE_EQ(g_workBoxMax[2], 5.0);
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_EQ(g_gridNy, 12);
    // CURRENT: only Z rises to the top.
    EXPECT_DOUBLE_EQ(g_controlPoint[0], 3.0);
    EXPECT_DOUBLE_EQ(g_controlPoint[1], 4.0);
    EXPECT_DOUBLE_EQ(g_controlPoint[2], 5.0);
    EXPECT_NE(test::ReadFileBytes(g_settingsPath).find("NEW CONTROL POINT=CURRENT"), std::string::npos);

    // A box of zero height is refused with the Z message; the model stays.
    s_max[2] = 0.0;
    WorkDefineOrSaveCommand(NO_WINDOW, IDM_WORK_DEFINE_TWO_POINT, 0);
    ASSERT_FALSE(backend.Boxes().empty());
    EXPECT_EQ(backend.Boxes().back().text, "The maximum and the minimum of Z value are reversed.");
    EXPECT_EQ(backend.Boxes().back().caption, "KIRVEX2000");
    EXPECT_EQ(g_gridNy, 12);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 5.0);
}

TEST_F(WorkCommands, OriginDefinitionPlacesThePartOnTheWorkOffset) {
    g_appServices.runDialog = [](int id, platform::WindowId) {
        if (id != 275) return 0;
        g_originBlock.align[0] = 0;   // CENTER
        g_originBlock.align[1] = -1;  // FRONT
        g_originBlock.align[2] = 1;   // TOP
        g_originBlock.size[0] = 100.0;
        g_originBlock.size[1] = 40.0;
        g_originBlock.size[2] = 20.0;
        g_originBlock.minus[0] = 2.0;
        g_originBlock.plus[0] = 3.0;
        g_originBlock.minus[2] = 1.0;
        g_originBlock.plus[2] = 0.5;
        return 1;
    };
    // Both the common offset in row 0 and that of the chosen work, row 1, shift the part: 10 + 5
    // in X.
    g_workOffsets[0][0] = 10.0;
    g_workOffsets[1][0] = 5.0;
    g_workIndex = 1;
    WorkDefineOrSaveCommand(NO_WINDOW, IDM_WORK_DEFINE_ORIGIN, 0);
    // X: -50 + 10 + 5 - 2; 105 mm of stock give 106 cells.
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], -37.0);
    EXPECT_EQ(g_gridNx, 106);
    // FRONT puts the near edge on the origin and no stock is added in Y, so the grid starts at 0
    // and has 40 + 1 cells.
    EXPECT_DOUBLE_EQ(g_gridOrigin[1], 0.0);
    EXPECT_EQ(g_gridNy, 41);
    // Z: the part lies below its top origin; 1 mm of stock below it, 0.5 above.
    EXPECT_DOUBLE_EQ(g_floorZ, -21.0);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 0.5);
    // A defined block has no file behind it, so the path is empty.
    EXPECT_TRUE(g_workFilePath.empty());
}

// ---- save ----------------------------------------------------------------------------------

TEST_F(WorkCommands, UnattendedSaveByEnding) {
    DefineBlock();
    g_noDisplay = 1;
    struct Case {
        const char* name;  // as the -O option leaves it
        int kind;
    };
    // The kind decides the format, not the ending: three names end in .STL and two in .WRL, yet
    // each kind is written differently.
    const Case cases[] = {{"w.dmf", 1}, {"t.STL", 2}, {"b.STL", 3}, {"m.STL", 4}, {"f.WRL", 5}, {"g.WRL", 6}};
    for (const Case& c : cases) {
        g_outputWorkPath = dir.file(c.name);
        EXPECT_EQ(SaveWorkCommand(NO_WINDOW, c.kind), 1) << c.name;
        const std::string bytes = test::ReadFileBytes(dir.file(c.name));
        ASSERT_FALSE(bytes.empty()) << c.name;
        // A binary STL has an 80-byte header, then a 32-bit facet count. The bytes are put
        // together by hand, so the reading does not depend on the machine: kind 4 stores the high
        // byte first, kind 3 the low byte.
        const auto word = [&](bool big) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 80);
            return big ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 |
                          b[3])
                       : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 |
                          b[0]);
        };
        switch (c.kind) {
            case 2:
                EXPECT_EQ(bytes.rfind("solid", 0), 0u);
                break;
            case 3:
            case 4:
                // Must come before word() is called, as that reads bytes 80 to 83.
                ASSERT_GE(bytes.size(), 84u);
                EXPECT_GT(word(c.kind == 4), 0u);
                // 84 bytes of header and count, then 50 for each facet. Read in the wrong byte
                // order, the count would not fit the file size.
                EXPECT_EQ(bytes.size(), 84u + 50u * word(c.kind == 4)) << c.name;
                break;
            case 5:
                EXPECT_EQ(bytes.rfind("#VRML V2.0", 0), 0u);
                EXPECT_EQ(bytes.find("ElevationGrid"), std::string::npos);
                break;
            case 6:
                EXPECT_NE(bytes.find("ElevationGrid"), std::string::npos);
                break;
            default:
                break;
        }
    }
    // The DMF reads back as the same block.
    FreshGrid();
    EXPECT_EQ(LoadGiven("w.dmf"), 0);
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_TRUE(AllCells(5.0f));
}

TEST_F(WorkCommands, UnattendedSaveOfABareNameGoesToTheDmfFolder) {
    DefineBlock();
    test::TempDir out;
    // Differs from the current folder, so the file can be found there only if the DMF folder was
    // put in front of the bare name.
    g_settings.dmfFolder = out.path();
    g_outputWorkPath = "bare.stl";
    EXPECT_EQ(SaveWorkCommand(NO_WINDOW, 3), 1);
    EXPECT_EQ(g_saveWorkKind, 3);
    // Longer than header and count together, so at least some facet data follows.
    EXPECT_GT(test::ReadFileBytes(out.file("bare.stl")).size(), 84u);
}

TEST_F(WorkCommands, InteractiveSaveProposesTheLoadedName) {
    DefineBlock();
    g_workFilePath = dir.file("part.dmf");
    g_appServices.showSaveDialog = [](platform::WindowId, int type, std::string&, std::string& path) {
        // The proposed name arrives in path with folder and ending removed. Any other proposal is
        // answered like a cancel, which makes the save return something other than 1.
        if (type != 1 || path != "part") return 0;
        path += ".wrl";
        // The dialog passes the chosen format back through this global; the caller's kind of 0
        // leaves the choice open.
        g_saveWorkKind = 6;
        return 1;
    };
    EXPECT_EQ(SaveWorkCommand(NO_WINDOW, 0), 1);
    EXPECT_NE(test::ReadFileBytes(dir.file("part.wrl")).find("ElevationGrid"), std::string::npos);
}

TEST_F(WorkCommands, BatchCommandsThroughTheDispatch) {
    // The batch's sequence for "-D(40,30,10,0,0,0) -O out.stl,b": load (a box), then save kind 3.
    g_noDisplay = 1;
    g_workFileGiven = 1;
    g_workFilePath.clear();
    g_workBoxMin[0] = g_workBoxMin[1] = g_workBoxMin[2] = 0.0;
    g_workBoxMax[0] = 40.0;
    g_workBoxMax[1] = 30.0;
    g_workBoxMax[2] = 10.0;
    EXPECT_EQ(HandleCommand(NO_WINDOW, IDM_WORK_LOAD, 0), 0);
    // Cleared once the box is defined, so that the request for a given work does not outlast its
    // load.
    g_workFileGiven = 0;
    g_outputWorkPath = "out.stl";
    // The last argument carries the save kind, which replaces the question a dialog would ask.
    EXPECT_EQ(HandleCommand(NO_WINDOW, IDM_WORK_SAVE, SAVE_STL_BINARY), 0);
    const std::string bytes = test::ReadFileBytes(dir.file("out.stl"));
    ASSERT_GE(bytes.size(), 84u);
    std::uint32_t count = 0;
    // memcpy takes the count in the machine's own byte order, so this check relies on a
    // little-endian host.
    std::memcpy(&count, bytes.data() + 80, 4);
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
    // Read back: a 40 x 30 x 10 block again.
    FreshGrid();
    EXPECT_EQ(LoadGiven("out.stl"), 0);
    EXPECT_NEAR(g_modelMax[2], 10.0, 1e-6);
    EXPECT_NEAR(g_modelMax[0] - g_gridOrigin[0], 40.0, 1e-6);
    EXPECT_NEAR(g_workZ[g_gridCells / 2], 10.0f, 1e-4);
}

// ---- NC selection --------------------------------------------------------------------------

TEST_F(WorkCommands, CommandLineRunDefinesTheOptimalWorkFromTheFeedMoves) {
    g_noDisplay = 1;
    g_ncPath = dir.write("part.nc",
                         "G90 G00 X0. Y0. Z50.\n"
                         "G01 Z-2. F100.\n"
                         "X40. Y30.\n"
                         "G00 Z50.\n");
    g_ncFileGiven = 1;
    g_commandLineRun = 4;
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 0);
    EXPECT_EQ(g_ncError, 0);
    EXPECT_EQ(g_ncSelected, 1);
    // The feed moves reach X40 and Y30 from 0, giving 41 x 31 cells. The rapids at Z50 do not
    // raise the top, which lies at the feed depth of -2 with 10 of material below it.
    EXPECT_EQ(g_gridNx, 41);
    EXPECT_EQ(g_gridNy, 31);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], 0.0);
    EXPECT_DOUBLE_EQ(g_modelMax[2], -2.0);
    EXPECT_DOUBLE_EQ(g_floorZ, -12.0);
    EXPECT_TRUE(AllCells(-2.0f));
    // Unlike request 1 in the next test, this one stays set after the work is defined.
    EXPECT_EQ(g_commandLineRun, 4);
}

TEST_F(WorkCommands, RapidOnlyProgramGetsAPlateBelowItsLowestPoint) {
    g_noDisplay = 1;
    // X and Z alone get a margin, so Y shows the size without one.
    g_workMargin[0] = 1.0f;
    g_workMargin[2] = 2.0f;
    g_ncPath = dir.write("air.nc", "G90 G00 X0. Y0. Z50.\nX20. Y10. Z20.\n");
    g_ncFileGiven = 1;
    g_commandLineRun = 1;
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 0);
    // Top 20 - 5 (+2 margin), bottom 15 - 10 - 10; X widened by 1 on both sides.
    EXPECT_DOUBLE_EQ(g_modelMax[2], 17.0);
    EXPECT_DOUBLE_EQ(g_floorZ, -5.0);
    EXPECT_DOUBLE_EQ(g_gridOrigin[0], -1.0);
    // 20 + 1 + 1 = 22 wide gives 23 cells; Y stays at 10 and gives 11.
    EXPECT_EQ(g_gridNx, 23);
    EXPECT_EQ(g_gridNy, 11);
    // Request 1 is fulfilled by the definition.
    EXPECT_EQ(g_commandLineRun, 0);
}

TEST_F(WorkCommands, TinyProgramGivesAtLeastTwoByTwoCells) {
    g_noDisplay = 1;
    // The single point lies less than one pitch from zero on both axes, which would leave no width
    // at all. The grid still gets two cells each way.
    g_ncPath = dir.write("dot.nc", "G90 G01 X0.3 Y0.2 Z0. F100.\n");
    g_ncFileGiven = 1;
    g_commandLineRun = 4;
    SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT);
    EXPECT_EQ(g_gridNx, 2);
    EXPECT_EQ(g_gridNy, 2);
}

TEST_F(WorkCommands, ProgramWithoutMovesDefinesNothing) {
    DefineBlock();
    g_noDisplay = 1;
    g_ncPath = dir.write("empty.nc", "G90\n");
    g_ncFileGiven = 1;
    g_commandLineRun = 4;
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 0);
    // No moves means no extent to build a work from, so the old block stays although one was asked
    // for. The program itself still counts as selected.
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_DOUBLE_EQ(g_modelMax[2], 5.0);
    EXPECT_EQ(g_ncSelected, 1);
}

TEST_F(WorkCommands, MissingProgramUnattendedIsLogged) {
    DefineBlock();
    g_noDisplay = 1;
    g_ncPath = "nothere.nc";
    g_ncFileGiven = 1;
    g_commandLineRun = 5;
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 1);
    EXPECT_EQ(g_ncError, NC_ERR_PROGRAM_MISSING);
    // The pending request is dropped, so nothing later in the run acts on a program that was not
    // found.
    EXPECT_EQ(g_commandLineRun, 0);
    EXPECT_NE(Log().find("nothere.nc - The NC data does not exist.\n"), std::string::npos) << Log();
    EXPECT_EQ(g_ncSelected, 0);
}

TEST_F(WorkCommands, ProgramFoundWithItsNcEnding) {
    g_noDisplay = 1;
    dir.write("cut.NC", "G90 G01 X1. Y1. Z0. F100.\n");
    g_ncPath = dir.file("cut");
    g_ncFileGiven = 1;
    g_verifyRequest = 1;
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 0);
    // The name is tried as given, then with the ending added, and the path that worked is kept for
    // later readers.
    EXPECT_EQ(g_ncPath, dir.file("cut.NC"));
    // A report request alone defines no work.
    EXPECT_EQ(g_modelKind, 0);
}

TEST_F(WorkCommands, ChooseAndDefineAnsweredNoKeepsTheModelAndForgetsItsFile) {
    DefineBlock();
    g_workFilePath = dir.file("old.dmf");
    g_ncPath = dir.write("p.nc", "G90 G01 X5. Y5. Z0. F100.\n");
    g_ncFileGiven = 1;
    // Queued before the command runs, because the box is answered while the call is still in
    // progress.
    backend.QueueBoxAnswer(platform::IDNO);
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT_DEFINE), 0);
    EXPECT_EQ(g_gridNx, 11);
    // The path is forgotten even though the answer was No and the model itself stayed.
    EXPECT_TRUE(g_workFilePath.empty());
    ASSERT_FALSE(backend.Boxes().empty());
    EXPECT_EQ(backend.Boxes().back().text, "Do you update the work?");
}

TEST_F(WorkCommands, ChoosingWithoutAModelAsksForTheOptimalWork) {
    g_ncPath = dir.write("p.nc", "G90 G00 X0. Y0. Z5.\nG01 Z-1. F100.\nX10. Y6.\n");
    g_ncFileGiven = 1;
    backend.QueueBoxAnswer(platform::IDNO);
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 0);
    EXPECT_EQ(g_modelKind, 0);
    // Two boxes for one No: the question, then the reminder that there is still no work to cut.
    ASSERT_EQ(backend.Boxes().size(), 2u);
    EXPECT_EQ(backend.Boxes()[0].text, "Is the most suitable work set?");
    EXPECT_EQ(backend.Boxes()[1].text, "Please Load Work.");
    backend.QueueBoxAnswer(platform::IDYES);
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 0);
    // After Yes the feed moves up to X10 and Y6 give 11 x 7 cells, with the top at the feed depth
    // of -1.
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_EQ(g_gridNy, 7);
    EXPECT_DOUBLE_EQ(g_modelMax[2], -1.0);
    // Counts both selections, including the one whose offer of a work was declined.
    EXPECT_EQ(g_ncSelected, 2);
}

TEST_F(WorkCommands, ChoosingAgainClearsTheCellLineNumbers) {
    DefineBlock();
    ASSERT_NE(g_cellLine, nullptr);
    // A mark that must be gone after the selection. g_ncSelected is set to 1 by hand, so that the
    // command takes this for a repeated choice.
    g_cellLine[5] = 42;
    g_ncSelected = 1;
    g_ncPath = dir.write("p.nc", "G90 G01 X5. Y5. Z0. F100.\n");
    g_ncFileGiven = 1;
    EXPECT_EQ(SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT), 0);
    EXPECT_EQ(g_ncSelected, 2);
    EXPECT_EQ(g_cellLine[5], 0);
    EXPECT_EQ(g_gridNx, 11);
}

TEST_F(WorkCommands, NcErrorInThePreScanKeepsTheModel) {
    DefineBlock();
    g_noDisplay = 1;
    // An arc whose end radius differs from its start radius.
    g_rTolerance = 0.1f;
    // From X0 Y0 the centre lies at X4: the start radius is 4 and the end radius 10 - 4 = 6. The
    // difference of 2 is far above the tolerance of 0.1.
    g_ncPath = dir.write("nofeed.nc", "G02 X10. Y0. I4. J0. F100.\nG01 X20.\n");
    g_ncFileGiven = 1;
    g_commandLineRun = 5;
    SelectNcProgramCommand(NO_WINDOW, IDM_NC_SELECT);
    EXPECT_GT(g_ncError, 0);
    // The error comes up before a new work is defined, so the grid still has the size and pitch of
    // the old block.
    EXPECT_EQ(g_gridNx, 11);
    EXPECT_EQ(g_gridNy, 21);
    EXPECT_DOUBLE_EQ(g_pitch, 1.0);
    EXPECT_NE(Log().find("nofeed.nc"), std::string::npos);
}

}  // namespace
}  // namespace kx
