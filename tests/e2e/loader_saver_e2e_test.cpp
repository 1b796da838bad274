// The sample loader and saver of height-grid files (".kxh") in the built program: a cut work saved
// through the saver and loaded through the loader keeps every height; a loader file as the Merge
// Model and as the Basic Model; and a loader whose answers lie is refused with a line naming it,
// the work left as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "model/dmf_file.h"
#include "model/work_grid.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

std::string BuildDir() { return test::BuildFolder(); }

// A job folder whose settings name one plug-in folder of the build.
struct PluginJobFolder : JobFolder {
    explicit PluginJobFolder(const std::string& plugins) {
        dir.write("kirvex.ini", std::string(kSettings) + "[Plugin]\nFOLDER=" + BuildDir() + plugins + "\n");
    }
};

// A height-grid file as the format of the samples describes it, written here by hand.
std::string HeightGrid(int nx, int ny, double pitch, double top, const std::vector<float>& z) {
    std::ostringstream s;
    s << "KXH 1\n" << nx << ' ' << ny << '\n' << pitch << "\n0 0 0\n" << top << '\n';
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) s << (i ? " " : "") << z[static_cast<std::size_t>(j * nx + i)];
        s << '\n';
    }
    return s.str();
}

std::vector<float> Uniform(int nx, int ny, float z) {
    return std::vector<float>(static_cast<std::size_t>(nx) * ny, z);
}

// The heights a height-grid file holds, read here without the samples.
bool ReadHeightGrid(const std::string& text, int& nx, int& ny, double& pitch, std::vector<float>& z) {
    std::istringstream s(text);
    std::string magic;
    int version = 0;
    double x0 = 0, y0 = 0, floor = 0, top = 0;
    if (!(s >> magic >> version >> nx >> ny >> pitch >> x0 >> y0 >> floor >> top) || magic != "KXH") return false;
    z.assign(static_cast<std::size_t>(nx) * ny, 0.0f);
    for (float& v : z)
        if (!(s >> v)) return false;
    return true;
}

const std::vector<std::string> kDefinitions = {"-T", "tools.ttl", "-C", "vmc.ctl"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LoaderSaverE2eTest, ACutWorkSavedByTheSaverAndLoadedByTheLoaderKeepsEveryHeight) {
    PluginJobFolder f("/plugins");
    // The slot cut once into a DMF and once through the saver.
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "slotted.dmf")), 0) << f.out() << f.log();
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "slotted.kxh")), 0) << f.out() << f.log();
    test::DmfHeights cut;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("slotted.dmf"), cut));
    ASSERT_FLOAT_EQ(cut.at(20, 15), 15.0f);
    ASSERT_FLOAT_EQ(cut.at(5, 5), 20.0f);
    int nx = 0, ny = 0;
    double pitch = 0.0;
    std::vector<float> saved;
    ASSERT_TRUE(ReadHeightGrid(test::ReadFileBytes(f.dir.file("slotted.kxh")), nx, ny, pitch, saved));
    EXPECT_EQ(nx, 41);
    EXPECT_EQ(ny, 31);
    EXPECT_EQ(pitch, 1.0);
    EXPECT_EQ(saved, cut.z);

    // Loaded through the loader (a move by nothing is the job), written back as DMF and again
    // through the saver: the same heights, the same file.
    ASSERT_EQ(test::RunKirvex(f.dir, With(kDefinitions, {"-XMS(0,0,0)", "-D", "slotted.kxh", "-O", "back.dmf"})), 0)
        << f.out() << f.log();
    test::DmfHeights back;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("back.dmf"), back));
    EXPECT_EQ(back.nx, cut.nx);
    EXPECT_EQ(back.ny, cut.ny);
    EXPECT_EQ(back.pitch, 1.0);
    EXPECT_EQ(back.z, cut.z);
    ASSERT_EQ(test::RunKirvex(f.dir, With(kDefinitions, {"-XMS(0,0,0)", "-D", "slotted.kxh", "-O", "again.kxh"})), 0)
        << f.out() << f.log();
    EXPECT_EQ(test::ReadFileBytes(f.dir.file("again.kxh")), test::ReadFileBytes(f.dir.file("slotted.kxh")));
}

TEST(LoaderSaverE2eTest, LoaderFilesServeAsTheMergeModelAndTheBasicModel) {
    PluginJobFolder f("/plugins");
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "slotted.dmf")), 0) << f.out() << f.log();
    // On the work's own grid: a block 17 high raises the slot's floor to 17 and leaves the top.
    f.dir.write("merge.kxh", HeightGrid(41, 31, 1.0, 17.0, Uniform(41, 31, 17.0f)));
    // At pitch 2 (resampled onto the work): the uncut block 20 high.
    f.dir.write("basic.kxh", HeightGrid(21, 16, 2.0, 20.0, Uniform(21, 16, 20.0f)));

    ASSERT_EQ(test::RunKirvex(f.dir, With(kDefinitions, {"-XAH", "merge.kxh", "-D", "slotted.dmf", "-O", "merged.dmf"})),
              0)
        << f.out() << f.log();
    test::DmfHeights merged;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("merged.dmf"), merged));
    EXPECT_FLOAT_EQ(merged.at(20, 15), 17.0f);
    EXPECT_FLOAT_EQ(merged.at(5, 5), 20.0f);

    // Difference painting against the Basic Model marks exactly the cells that lie more than
    // 0.01 below it: the slot.
    f.dir.write("kirvex.ini", test::ReadFileBytes(f.dir.file("kirvex.ini")) + "[DMFdata]\nSAVE_LEVEL=2\n");
    ASSERT_EQ(test::RunKirvex(f.dir, With(kDefinitions, {"-K", "basic.kxh", "-XD-0.01hp", "-D", "slotted.dmf", "-O",
                                                         "painted.dmf"})),
              0)
        << f.out() << f.log();
    ResetWorkGrid();
    ASSERT_EQ(LoadDmfWork(f.dir.file("painted.dmf")), LOAD_OK);
    int marked = 0;
    for (int c = 0; c < g_gridCells; ++c) {
        const bool low = g_workZ[c] < 19.99f;
        EXPECT_EQ((g_cellAttr[c] & CELL_MARK) != 0, low) << c;
        marked += low ? 1 : 0;
    }
    EXPECT_GT(marked, 41 * 5);
    ResetWorkGrid();
}

TEST(LoaderSaverE2eTest, ALyingLoaderIsRefusedNamingItsLibraryAndTheWorkIsLeftAsItWas) {
    const std::string library = BuildDir() + "/plugin_cases/load_liar/kxload.so";
    struct Case {
        const char* lie;
        const char* use;  // "-D" the work itself, "-XAH" the Merge Model, "-K" the Basic Model
        const char* fault;
    };
    const Case cases[] = {
        {"size", "-D", "KXLOADLOADWORK gave a grid of 42 x 31 cells for buffers of 41 x 31; the work is left as it was."},
        {"pitch", "-D", "KXLOADLOADWORK gave a pitch that is not above 0; the work is left as it was."},
        {"nan", "-D", "KXLOADLOADWORK gave a height that is not a number; the work is left as it was."},
        {"box", "-D", "KXLOADGETWORKSIZE gave a box corner that is not a number; the work is left as it was."},
        {"size", "-XAH", "KXLOADLOADWORK gave a grid of 42 x 31 cells for buffers of 41 x 31; the Merge Model is not loaded."},
        {"pitch", "-XAH", "KXLOADLOADWORK gave a pitch that is not above 0; the Merge Model is not loaded."},
        {"nan", "-XAH", "KXLOADLOADWORK gave a height that is not a number; the Merge Model is not loaded."},
        {"overrun", "-XAH", "KXLOADLOADWORK wrote past the 41 x 31 cells of its buffers; the Merge Model is not loaded."},
        {"box", "-XAH", "KXLOADGETWORKSIZE gave a box corner that is not a number; the Merge Model is not loaded."},
        {"huge", "-XAH", "KXLOADGETWORKSIZE gave a box of more cells than a grid can hold; the Merge Model is not loaded."},
        {"nan", "-K", "KXLOADLOADWORK gave a height that is not a number; the Basic Model is not loaded."},
    };
    PluginJobFolder f("/plugin_cases/load_liar");
    ASSERT_EQ(test::RunKirvex(f.dir, BoxJob("slot.nc", "slotted.dmf")), 0) << f.out() << f.log();
    const std::string before = test::ReadFileBytes(f.dir.file("slotted.dmf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lie) + " " + c.use);
        f.dir.write("model.lie", std::string(c.lie) + "\n");
        std::remove(f.dir.file("kirvex.log").c_str());
        std::remove(f.dir.file("out.dmf").c_str());
        std::vector<std::string> job;
        if (std::string(c.use) == "-D") job = {"-XMS(0,0,0)", "-D", "model.lie"};
        if (std::string(c.use) == "-XAH") job = {"-XAH", "model.lie", "-D", "slotted.dmf"};
        if (std::string(c.use) == "-K") job = {"-K", "model.lie", "-XD-0.01hp", "-D", "slotted.dmf"};
        EXPECT_EQ(test::RunKirvex(f.dir, With(With(kDefinitions, job), {"-O", "out.dmf"})), 255) << f.out();
        EXPECT_NE(f.log().find("Plug-in " + library + ": " + c.fault), std::string::npos) << f.log();
        EXPECT_FALSE(platform::FileExists(f.dir.file("out.dmf")));
        EXPECT_EQ(test::ReadFileBytes(f.dir.file("slotted.dmf")), before);
    }
    // The same library answering honestly is merged: its block is 17 high.
    f.dir.write("model.lie", "honest\n");
    ASSERT_EQ(test::RunKirvex(f.dir, With(kDefinitions, {"-XAH", "model.lie", "-D", "slotted.dmf", "-O", "out.dmf"})), 0)
        << f.log();
    test::DmfHeights merged;
    ASSERT_TRUE(test::ReadDmfHeights(f.dir.file("out.dmf"), merged));
    EXPECT_FLOAT_EQ(merged.at(20, 15), 17.0f);
}

}  // namespace
}  // namespace kx
