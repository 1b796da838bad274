// The command-line edit jobs run by the built program: each edits the work file it loads and
// writes the result to the -O file, which is read back here.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "model/dmf_file.h"
#include "model/services.h"
#include "model/undo.h"
#include "model/work_define.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

// SAVE_LEVEL=2 matches the g_dmfSaveLevel that EditFolder sets before it writes its own files.
constexpr const char* kSettings = "[Define]\nSOUND=OFF\nPROGRESS BAR=OFF\n[DMFdata]\nSAVE_LEVEL=2\n";

// A read-back work: what the program wrote, loaded as the program loads a work file.
struct Work {
    // Grid points, not spacings: a 40 x 30 block at pitch 1 gives 41 x 31, as both edges carry a
    // point.
    int nx = 0, ny = 0;
    double origin[2] = {0, 0};
    double pitch = 0.0, top = 0.0;
    std::vector<float> z;
    std::vector<CellAttribute> a;
    // Rows lie one after another, so j steps by nx: at(20, 15) on a 41-wide grid is element 15 *
    // 41 + 20 = 635. Indices are not checked.
    float at(int i, int j) const { return z[static_cast<std::size_t>(j) * nx + i]; }
    CellAttribute attr(int i, int j) const { return a[static_cast<std::size_t>(j) * nx + i]; }
};

// Loads through the global work grid and copies it into w, so a Work stays valid while later loads
// reuse the globals. When the load fails, w is left as it was.
bool Read(const std::string& path, Work& w) {
    ResetWorkGrid();
    ResetUndo();
    if (LoadDmfWork(path) != LOAD_OK) return false;
    w.nx = g_gridNx;
    w.ny = g_gridNy;
    w.origin[0] = g_gridOrigin[0];
    w.origin[1] = g_gridOrigin[1];
    w.pitch = g_pitch;
    w.top = g_modelMax[2];
    // The copies must be taken before the ResetWorkGrid below; g_gridCells is the element count of
    // both arrays.
    w.z.assign(g_workZ, g_workZ + g_gridCells);
    w.a.assign(g_cellAttr, g_cellAttr + g_gridCells);
    ResetWorkGrid();
    return true;
}

// The part: a 40 x 30 block 20 high at pitch 1 with a slot 5 deep over rows 12..18 (pen 3, the
// slot's middle row also painted), written as work.dmf; the uncut block as basic.dmf; a block 17
// high as merge.dmf; the same block far away as far.dmf.
struct EditFolder {
    test::TempDir dir;
    EditFolder() {
        dir.write("kirvex.ini", kSettings);
        dir.write("kirvex.mes", test::ReadFileBytes(test::FixturePath("../../examples/kirvex.mes")));
        // The resets come first, so that they cannot undo the language and save level set after
        // them.
        ResetServices();
        ResetWorkGridSettings();
        g_englishUi = 1;
        g_dmfSaveLevel = 2;
        Block(0.0, 20.0, "basic.dmf");
        Block(0.0, 17.0, "merge.dmf");
        Block(900.0, 20.0, "far.dmf");
        // Without a name the block is not written but stays in the global grid, where the loop
        // below cuts the slot into it.
        Block(0.0, 20.0, nullptr);
        for (int j = 12; j <= 18; ++j) {
            for (int i = 0; i < g_gridNx; ++i) {
                g_workZ[i + j * g_gridNx] = 15.0f;
                // Row 15 carries pen 3 and the mark, the other slot rows pen 3 alone, so the tests
                // can tell a lost pen from a lost mark.
                g_cellAttr[i + j * g_gridNx] =
                    static_cast<CellAttribute>(PenCodeTable[3] | (j == 15 ? CELL_MARK : 0));
            }
        }
        // One corner cell with another pen: PaintAndPenJobs uses it to show that peeling pen 3
        // leaves pen 2 alone.
        g_cellAttr[0] = PenCodeTable[2];
        g_modelKind = MODEL_GRID;
        EXPECT_EQ(WriteDmfFile(dir.file("work.dmf")), DMF_WRITE_OK);
        ResetWorkGrid();
        ResetServices();
    }
    // Kept apart from the constructor because ASSERT_EQ returns from its function, which must be
    // void. A failed ASSERT_EQ leaves only Block; the constructor carries on.
    void Block(double x0, double top, const char* name) {
        const double mn[3] = {x0, 0.0, 0.0};
        const double mx[3] = {x0 + 40.0, 30.0, top};
        ASSERT_EQ(DefineWorkFromBox(mn, mx, 1.0), 1);
        if (name != nullptr) {
            EXPECT_EQ(WriteDmfFile(dir.file(name)), DMF_WRITE_OK);
        }
    }
    // Answers the exit status. Each job loads work.dmf afresh and writes elsewhere, so several
    // runs in one folder do not build on each other. job is taken by value because the common
    // options are appended to it.
    int Run(std::vector<std::string> job) {
        job.insert(job.end(), {"-D", "work.dmf", "-O", "out.dmf"});
        return test::RunKirvex(dir, job);
    }
    Work Out() {
        Work w;
        EXPECT_TRUE(Read(dir.file("out.dmf"), w));
        return w;
    }
    std::string log() const { return test::ReadFileBytes(dir.file("kirvex.log")); }
    std::string out() const { return test::ReadFileBytes(dir.file("out.txt")); }
};

TEST(EditJobsE2eTest, OffsetJobs) {
    EditFolder f;
    ASSERT_EQ(f.Run({"-XON", "2"}), 0) << f.out() << f.log();
    Work w = f.Out();
    EXPECT_FLOAT_EQ(w.at(20, 5), 22.0f);                     // the top
    EXPECT_FLOAT_EQ(w.at(20, 15), 17.0f);                    // mid-slot
    // Row 12 is one cell from the wall top at row 11. A ball of radius 2 centred there reaches
    // sqrt(4 - 1) = 1.732 above 20, more than the 17 the slot floor gives.
    EXPECT_NEAR(w.at(20, 12), 20.0 + std::sqrt(3.0), 1e-5);  // beside the wall
    // Row 15 went in with pen 3 and the mark; the offset clears both.
    EXPECT_EQ(w.attr(20, 15), 0);

    ASSERT_EQ(f.Run({"-XOZ", "-1.5"}), 0) << f.log();
    w = f.Out();
    EXPECT_FLOAT_EQ(w.at(20, 5), 18.5f);
    EXPECT_FLOAT_EQ(w.at(20, 15), 13.5f);

    ASSERT_EQ(f.Run({"-XOH", "2"}), 0) << f.log();
    w = f.Out();
    // Rows 12 and 13 are 1 and 2 away from row 11 and rise to 20; row 14 is 3 away and keeps the
    // floor at 15.
    EXPECT_FLOAT_EQ(w.at(20, 12), 20.0f);  // the wall top reaches two cells into the slot
    EXPECT_FLOAT_EQ(w.at(20, 13), 20.0f);
    EXPECT_FLOAT_EQ(w.at(20, 14), 15.0f);
}

TEST(EditJobsE2eTest, MergeAndMoveJobs) {
    EditFolder f;
    ASSERT_EQ(f.Run({"-XAH", "merge.dmf"}), 0) << f.log();
    Work w = f.Out();
    // The higher surface wins: 17 replaces the slot floor at 15, while the top at 20 stays. The
    // raised cell loses its pen and mark.
    EXPECT_FLOAT_EQ(w.at(20, 15), 17.0f);
    EXPECT_FLOAT_EQ(w.at(20, 5), 20.0f);
    EXPECT_EQ(w.attr(20, 15), 0);

    ASSERT_EQ(f.Run({"-XMS(10,20,0)"}), 0) << f.log();
    w = f.Out();
    // The work starts at origin (0, 0), so the new origin equals the values given. The cell
    // indices do not change, only where the grid lies.
    EXPECT_DOUBLE_EQ(w.origin[0], 10.0);
    EXPECT_DOUBLE_EQ(w.origin[1], 20.0);
    EXPECT_FLOAT_EQ(w.at(20, 15), 15.0f);

    ASSERT_EQ(f.Run({"-XMO(5,5,10)"}), 0) << f.log();
    w = f.Out();
    EXPECT_DOUBLE_EQ(w.origin[0], 5.0);
    EXPECT_DOUBLE_EQ(w.origin[1], 5.0);
    // The third value lifts the heights too: 15 + 10 = 25 in the slot and 20 + 10 = 30 for the
    // top.
    EXPECT_FLOAT_EQ(w.at(20, 15), 25.0f);
    EXPECT_DOUBLE_EQ(w.top, 30.0);
}

TEST(EditJobsE2eTest, RotateAndMirrorJobs) {
    struct Case {
        const char* option;
        int nx, ny;
        double ox, oy;
        int col, row;  // where the cell at (x, y) = (3, 13) lands
    };
    // Worked for -XR1, a quarter turn: (x, y) goes to (-y, x), so (3, 13) lands at (-13, 3), and
    // from origin (-30, 0) that is column 17, row 3. The off-centre point lands on a different
    // cell in each of the five cases.
    const Case cases[] = {
        {"-XR1", 31, 41, -30.0, 0.0, 17, 3},  {"-XR2", 41, 31, -40.0, -30.0, 37, 17},
        {"-XR3", 31, 41, 0.0, -40.0, 13, 37}, {"-XR4", 41, 31, -40.0, 0.0, 37, 13},
        {"-XR5", 41, 31, 0.0, -30.0, 3, 17},
    };
    EditFolder f;
    for (const Case& c : cases) {
        ASSERT_EQ(f.Run({c.option}), 0) << c.option << f.log();
        const Work w = f.Out();
        EXPECT_EQ(w.nx, c.nx) << c.option;
        EXPECT_EQ(w.ny, c.ny) << c.option;
        EXPECT_DOUBLE_EQ(w.origin[0], c.ox) << c.option;
        EXPECT_DOUBLE_EQ(w.origin[1], c.oy) << c.option;
        EXPECT_FLOAT_EQ(w.at(c.col, c.row), 15.0f) << c.option;
        EXPECT_EQ(w.attr(c.col, c.row), PenCodeTable[3]) << c.option;
    }
}

TEST(EditJobsE2eTest, PaintAndPenJobs) {
    EditFolder f;
    ASSERT_EQ(f.Run({"-XPP"}), 0) << f.log();
    Work w = f.Out();
    for (CellAttribute a : w.a) EXPECT_EQ(a & CELL_MARK, CELL_MARK);
    EXPECT_EQ(w.attr(0, 0), PenCodeTable[2] | CELL_MARK);

    ASSERT_EQ(f.Run({"-XP3C"}), 0) << f.log();
    w = f.Out();
    // This run starts from work.dmf again, so the marks -XPP set everywhere are not in it.
    EXPECT_EQ(w.attr(5, 13), 0);          // pen 3 peeled
    EXPECT_EQ(w.attr(5, 15), CELL_MARK);  // the paint mark stays
    EXPECT_EQ(w.attr(0, 0), PenCodeTable[2]);
}

TEST(EditJobsE2eTest, DifferencePaintingAgainstTheBasicModel) {
    EditFolder f;
    ASSERT_EQ(f.Run({"-K", "basic.dmf", "-XD-0.01hp"}), 0) << f.log();
    const Work w = f.Out();
    // Rows 12 to 18 lie 5 below the basic block and the others match it. Row 15 was marked
    // beforehand, so the other six slot rows are what show the painting.
    for (int j = 0; j < w.ny; ++j) {
        const bool inSlot = j >= 12 && j <= 18;
        EXPECT_EQ(w.attr(20, j) & CELL_MARK, inSlot ? CELL_MARK : 0) << j;
    }
}

TEST(EditJobsE2eTest, RefusedInputLeavesALogLineNoOutputAndStatus255) {
    struct Case {
        std::vector<std::string> job;
        const char* logText;
    };
    // An offset of 50 exceeds every side of the block, far.dmf starts at x = 900 while the work
    // ends at 40, and nothing.dmf is never written.
    const Case cases[] = {
        {{"-XON", "50"}, "The offset value is larger than the workpiece."},
        {{"-XAH", "far.dmf"}, "The model cannot be laid on the work."},
        {{"-K", "far.dmf", "-XD-0.01hp"}, "The model cannot be laid on the work."},
        {{"-XAH", "nothing.dmf"}, "The model file cannot be read."},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the log and a missing out.dmf can only come from this
        // run.
        EditFolder f;
        const std::string before = test::ReadFileBytes(f.dir.file("work.dmf"));
        // WaitKirvex answers -1000 for a program ended by a signal, so 255 also shows that it
        // exited by itself.
        EXPECT_EQ(f.Run(c.job), 255) << c.job[0] << f.out();
        EXPECT_NE(f.log().find(c.logText), std::string::npos) << c.job[0] << f.log();
        EXPECT_FALSE(platform::FileExists(f.dir.file("out.dmf"))) << c.job[0];
        EXPECT_EQ(test::ReadFileBytes(f.dir.file("work.dmf")), before);
    }
}

// "<stamp>：" at the start of a log line.
const std::string kLogStamp = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\xEF\xBC\x9A)";

// A value the job cannot take as typed, or a letter no job has: one line naming the piece, status
// 255, no output; the work file is untouched.
TEST(EditJobsE2eTest, ValuesThatAreNotNumbersFailTheJobWithTheirLine) {
    struct Case {
        std::vector<std::string> job;
        // Dots and brackets are escaped to be matched literally. For -XMS the log names only the
        // bracketed part.
        const char* piece;  // as a pattern
    };
    const Case cases[] = {
        {{"-XON", "abc"}, "-XON abc"},
        {{"-XOZ", "1,5"}, "-XOZ 1,5"},
        {{"-XOZ", "2x"}, "-XOZ 2x"},
        {{"-XD-0.01h9"}, "-XD-0\\.01h9"},
        {{"-XR9"}, "-XR9"},
        {{"-XMS(1,2)"}, "\\(1,2\\)"},
        {{"-XQ"}, "-XQ"},
    };
    for (const Case& c : cases) {
        EditFolder f;
        const std::string before = test::ReadFileBytes(f.dir.file("work.dmf"));
        EXPECT_EQ(f.Run(c.job), 255) << c.piece << f.out();
        // regex_match must cover the whole log, so a second line would fail the test as well.
        EXPECT_TRUE(std::regex_match(
            f.log(), std::regex(kLogStamp + c.piece + " - The option is not understood\\.\n")))
            << c.piece << "\n"
            << f.log();
        EXPECT_FALSE(platform::FileExists(f.dir.file("out.dmf"))) << c.piece;
        EXPECT_EQ(test::ReadFileBytes(f.dir.file("work.dmf")), before);
    }
}

TEST(EditJobsE2eTest, DifferencePaintingWithoutABasicModelFails) {
    // Nothing to compare with: the unchanged work is not written as if it had been painted.
    EditFolder f;
    EXPECT_EQ(f.Run({"-XD-0.01hp"}), 255) << f.out();
    // The line names the loaded work file, not the option that asked for the painting.
    EXPECT_TRUE(std::regex_match(
        f.log(),
        std::regex(kLogStamp + "work\\.dmf - The difference painting needs a Basic Model \\(-K\\)\\.\n")))
        << f.log();
    EXPECT_FALSE(platform::FileExists(f.dir.file("out.dmf")));
}

TEST(EditJobsE2eTest, ALineAboutAModelNamesItsFile) {
    struct Case {
        std::vector<std::string> job;
        std::string line;
    };
    // The first two share one message, so the file name and the role, Merge Model or Basic Model,
    // tell them apart. A failed offset concerns the work itself and names work.dmf.
    const Case cases[] = {
        {{"-XAH", "far.dmf"}, "far\\.dmf - Merge Model - The model cannot be laid on the work\\.\n"},
        {{"-K", "far.dmf", "-XD-0.01hp"},
         "far\\.dmf - Basic Model - The model cannot be laid on the work\\.\n"},
        {{"-XON", "50"}, "work\\.dmf - .*The offset value is larger than the workpiece\\.\n"},
    };
    for (const Case& c : cases) {
        EditFolder f;
        EXPECT_EQ(f.Run(c.job), 255) << f.out();
        EXPECT_TRUE(std::regex_match(f.log(), std::regex(kLogStamp + c.line))) << f.log();
    }
}

}  // namespace
}  // namespace kx
