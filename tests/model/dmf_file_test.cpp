/*
 * Checks that a workpiece survives being saved to a DMF file and loaded again, and that a bad file
 * or a failed save changes nothing. A typical test defines a block, cuts cells in the global grid,
 * writes a file, clears the grid and loads the file back, either straight or turned about an axis.
 * Clearing in between matters, since leftovers in the globals could pass for loaded data. Refusals
 * are proved by a snapshot of the work taken beforehand, and file layouts by exact sizes and byte
 * offsets. The fixture resets the globals on both sides of a test, because modes such as the
 * rotary load or the data level would otherwise carry over.
 */
#include "model/dmf_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "model/dmf_format.h"
#include "model/services.h"
#include "model/stl_import.h"
#include "model/work_grid.h"
#include "support/test_support.h"

namespace kx {
namespace {

std::vector<std::string> g_boxes;
int RecordBox(const char* text, const char* caption, int) {
    // Text and caption are joined by a bar, so one string comparison covers both.
    g_boxes.push_back(std::string(text) + "|" + caption);
    return 1;
}

class DmfFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetServices();
        ResetWorkGridSettings();
        ResetWorkGrid();
        ResetDmfFile();
        ResetStlImport();
        g_boxes.clear();
    }

    // A new block as the work commands define it.
    static void Define(double x0, double y0, double z0, double x1, double y1, double z1, double pitch) {
        g_workBoxMin[0] = x0;
        g_workBoxMin[1] = y0;
        g_workBoxMin[2] = z0;
        g_workBoxMax[0] = x1;
        g_workBoxMax[1] = y1;
        g_workBoxMax[2] = z1;
        g_requestedPitch = pitch;
        // The order matters: the pitch chosen from the request sizes the grid, and the size
        // decides the allocation. A side from 0 to 100 at pitch 1.0 gives 101 nodes.
        ASSERT_EQ(ChooseWorkPitch(), 1);
        ASSERT_EQ(SizeGridFromBox(), 1);
        ASSERT_EQ(AllocWorkStorage(1), 1);
        g_storageReady = 1;
        g_paintState = PAINT_NONE;
        // A fresh block is no grid yet, which lets the writer store a single height for it until
        // Cut or Pattern changes the kind.
        g_modelKind = MODEL_NONE;
        ResetWorkModel();
        ClearCellLineNumbers();
        ClearCellAttributes();
    }

    // Lowers one cell as a cut would.
    static void Cut(int i, int j, float z) {
        // Cells run along X first: in a grid 7 wide, cell (2, 1) is at 2 + 1 * 7 = 9.
        g_workZ[i + j * g_gridNx] = z;
        g_modelKind = MODEL_GRID;
    }

    // Fills every cell with a distinct pattern of heights, attributes and line words.
    static void Pattern() {
        for (int c = 0; c < g_gridCells; ++c) {
            // The heights cycle from -1.0 to 3.5 in steps of 0.125, and the small term per cell
            // tells equal steps of different cycles apart, so a shifted row would show.
            g_workZ[c] = 0.125f * static_cast<float>(c % 37) - 1.0f + 1e-5f * static_cast<float>(c);
            // The product wraps at 256, which exercises the full byte range on a large grid.
            g_cellAttr[c] = static_cast<std::uint8_t>(c * 7);
            // Line words exist only at some data levels, hence the null test.
            if (g_cellLine != nullptr) g_cellLine[c] = c * 3 + 1;
        }
        g_modelKind = MODEL_GRID;
    }

    // Everything a load must leave alone when it refuses a file.
    struct Snapshot {
        int nx, ny, kind;
        double origin[2], pitch, floorZ;
        // The address is kept besides the copied heights, so a load that swaps the buffer for one
        // with equal contents is noticed too.
        const float* zBuffer;
        std::vector<float> z;
        static Snapshot Take() {
            Snapshot s{g_gridNx, g_gridNy, g_modelKind, {g_gridOrigin[0], g_gridOrigin[1]}, g_pitch, g_floorZ,
                       g_workZ, std::vector<float>(g_workZ, g_workZ + g_gridCells)};
            return s;
        }
        void ExpectUnchanged() const {
            EXPECT_EQ(g_gridNx, nx);
            EXPECT_EQ(g_gridNy, ny);
            EXPECT_EQ(g_modelKind, kind);
            EXPECT_EQ(g_gridOrigin[0], origin[0]);
            EXPECT_EQ(g_gridOrigin[1], origin[1]);
            EXPECT_EQ(g_pitch, pitch);
            EXPECT_EQ(g_floorZ, floorZ);
            // An assertion that returns, because comparing memory makes no sense once the buffer
            // is another one.
            ASSERT_EQ(g_workZ, zBuffer);
            EXPECT_EQ(std::memcmp(g_workZ, z.data(), z.size() * sizeof(float)), 0);
        }
    };

    // Loads a file turned about the axis by the angle, as the turned load of the work command does.
    static int LoadTurned(const std::string& path, int axis, double angle) {
        // LoadDmfWork takes no turn as an argument but reads it from these globals. The rotary
        // centre is not set here, so a caller that needs one sets it first.
        g_rotaryLoad = 1;
        g_rotaryAxis = axis;
        SetRotaryAngle(angle);
        const int result = LoadDmfWork(path);
        // Switched off again so that the next load in the same test is a plain one.
        g_rotaryLoad = 0;
        return result;
    }

    // The Z values of a file read into a grid of the file's own size, filled with -1 beforehand;
    // the reader's result.
    static int ReadIntoOwnGrid(const std::string& path, std::vector<float>& grid) {
        if (OpenDmfFile(path) == nullptr) return -1;
        double origin[3];
        int nx = 0, ny = 0;
        // The header has to be read first: it gives the size, and ReadDmfGridInto refuses a grid
        // of any other size.
        int result = ReadDmfHeader(origin, nx, ny);
        if (result == 1) {
            // Widened before the multiplication, so the product is not formed in int.
            grid.assign(static_cast<std::size_t>(nx) * ny, -1.0f);
            double pitch = 0;
            result = ReadDmfGridInto(nx, ny, pitch, grid.data());
        }
        CloseDmfFile();
        return result;
    }

    test::TempDir dir_;
};

std::uint64_t SizeOf(const std::string& path) { return std::filesystem::file_size(path); }

TEST_F(DmfFileTest, NewBlockIsOneValue) {
    Define(0, 0, 0, 100, 100, 30, 1.0);
    // One height stands for the 10201 cells: 156 bytes before it, 4 for the height and 12 after it
    // make 172. Level 2 adds one attribute byte and level 3 a line word of 4 bytes more.
    const struct {
        int level;
        std::uint64_t size;
    } cases[] = {{1, 172}, {2, 173}, {3, 177}};
    for (const auto& c : cases) {
        g_dmfSaveLevel = c.level;
        const std::string path = dir_.file("new.dmf");
        ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
        EXPECT_EQ(SizeOf(path), c.size) << "level " << c.level;
    }
    g_dmfSaveLevel = 1;
    ASSERT_EQ(WriteDmfFile(dir_.file("new.dmf")), DMF_WRITE_OK);
    const std::string b = test::ReadFileBytes(dir_.file("new.dmf"));
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
    EXPECT_EQ(b.substr(0, 16), "KIRVEX          ");
    // A side of 100 at pitch 1.0 has 101 nodes, as the count includes both ends.
    EXPECT_EQ(LoadLeInt32(p + 112), 101);
    EXPECT_EQ(LoadLeInt32(p + 120), 2);
    EXPECT_EQ(LoadLeDouble(p + 132), 1.0);
    EXPECT_EQ(LoadLeDouble(p + 140), 0.0);
    EXPECT_EQ(LoadLeInt32(p + 148), 0);
    EXPECT_EQ(LoadLeInt32(p + 152), 1);
    // The single height of the block sits right after the 156-byte header; the last four bytes of
    // the file, at 168, hold the bottom.
    EXPECT_EQ(LoadLeFloat(p + 156), 30.0f);
    EXPECT_EQ(LoadLeInt32(p + 160), 0);
    EXPECT_EQ(LoadLeInt32(p + 164), 1);
    EXPECT_EQ(LoadLeFloat(p + 168), 0.0f);
}

TEST_F(DmfFileTest, CutBlockSizesBySaveLevel) {
    Define(0, 0, 0, 100, 100, 30, 1.0);
    Cut(50, 50, 12.0f);
    // Once a cell is cut, each cell is stored: 40804 bytes of heights and 10201 of attributes.
    // Level 1 comes to 156 + 40804 + 12 = 40972.
    const std::uint64_t z = 4 * 101 * 101, a = 101 * 101;
    const struct {
        int dataLevel, saveLevel;
        std::uint64_t size;
    } cases[] = {{1, 1, 156 + z + 12}, {1, 2, 156 + z + a + 12}, {1, 3, 156 + z + a + z + 12},
                 {2, 3, 156 + z + a + 12}};  // no line words kept: level 3 saves attributes only
    for (const auto& c : cases) {
        // The data level decides which arrays are allocated, so the grid is dropped and built anew
        // for each case.
        ResetWorkGrid();
        SetDataLevel(c.dataLevel);
        Define(0, 0, 0, 100, 100, 30, 1.0);
        Cut(50, 50, 12.0f);
        g_dmfSaveLevel = c.saveLevel;
        ASSERT_EQ(WriteDmfFile(dir_.file("cut.dmf")), DMF_WRITE_OK);
        EXPECT_EQ(SizeOf(dir_.file("cut.dmf")), c.size) << c.dataLevel << "/" << c.saveLevel;
    }
}

TEST_F(DmfFileTest, WriteReadIdentityToTheBit) {
    Define(-12.5, 3.25, -7, 20, 30, 15, 0.5);
    Pattern();
    g_bottomZ = -7.0;
    g_dmfSaveLevel = 3;
    const std::string path = dir_.file("pattern.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    // The Y side of 26.75 is 53.5 pitches long, so the counts are taken from the grid instead of
    // being worked out here.
    const int nx = g_gridNx, ny = g_gridNy;
    const std::vector<float> z(g_workZ, g_workZ + g_gridCells);
    const std::vector<std::uint8_t> attr(g_cellAttr, g_cellAttr + g_gridCells);
    const std::vector<std::int32_t> lines(g_cellLine, g_cellLine + g_gridCells);

    // Without this the comparisons below could succeed on the old arrays.
    ResetWorkGrid();
    ASSERT_EQ(LoadDmfWork(path), LOAD_OK);
    EXPECT_EQ(g_gridNx, nx);
    EXPECT_EQ(g_gridNy, ny);
    EXPECT_EQ(g_gridOrigin[0], -12.5);
    EXPECT_EQ(g_gridOrigin[1], 3.25);
    EXPECT_EQ(g_pitch, 0.5);
    EXPECT_EQ(g_floorZ, -7.0);
    EXPECT_EQ(g_bottomZ, -7.0);
    EXPECT_EQ(g_modelKind, MODEL_GRID);
    EXPECT_EQ(g_modelMax[0], -12.5 + (nx - 1) * 0.5);
    // Memory is compared, not values, so even a change in the last bit of a height fails.
    EXPECT_EQ(std::memcmp(g_workZ, z.data(), z.size() * 4), 0);
    EXPECT_EQ(std::memcmp(g_cellAttr, attr.data(), attr.size()), 0);
    EXPECT_EQ(std::memcmp(g_cellLine, lines.data(), lines.size() * 4), 0);
    // Saved again, the file is the same byte for byte.
    ASSERT_EQ(WriteDmfFile(dir_.file("again.dmf")), DMF_WRITE_OK);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("again.dmf")), test::ReadFileBytes(path));
}

TEST_F(DmfFileTest, IntValuesAreRoundedInTheUnit) {
    Define(0, 0, -3, 4, 3, 20, 1.0);
    Cut(0, 0, 12.3456f);
    Cut(1, 0, -2.5006f);
    g_bottomZ = -3.0;
    g_dmfIntValues = 1;
    const std::string path = dir_.file("int.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    const std::string b = test::ReadFileBytes(path);
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
    // The unit is a float widened to double in the file, so the expected value has to take the
    // same way; the double 0.001 would differ.
    EXPECT_EQ(LoadLeDouble(p + 140), static_cast<double>(0.001f));
    // In units of 0.001 the height 12.3456 is 12345.6 and rounds to 12346, while -2.5006 gives
    // -2501. The third cell is uncut and holds the top of 20.
    EXPECT_EQ(LoadLeInt32(p + 156), 12346);
    EXPECT_EQ(LoadLeInt32(p + 160), -2501);
    EXPECT_EQ(LoadLeInt32(p + 164), 20000);
    // The bottom is written as an integer in the same unit, in the last four bytes.
    EXPECT_EQ(LoadLeInt32(p + b.size() - 4), -3000);

    ResetWorkGrid();
    // A wrong unit is planted to show that the load takes it from the file: 12346 times 0.5 would
    // give 6173.
    g_dmfUnit = 0.5f;
    ASSERT_EQ(LoadDmfWork(path), LOAD_OK);
    EXPECT_EQ(g_dmfReadInt, 1);
    EXPECT_EQ(g_dmfUnit, 0.001f);
    EXPECT_FLOAT_EQ(g_workZ[0], 12.346f);
    EXPECT_FLOAT_EQ(g_workZ[1], -2.501f);
    EXPECT_FLOAT_EQ(static_cast<float>(g_bottomZ), -3.0f);
}

TEST_F(DmfFileTest, IntValueBeyond32BitsIsRefusedAndTheOldFileKept) {
    Define(0, 0, 0, 4, 3, 20, 1.0);
    const std::string path = dir_.write("keep.dmf", "previous file");
    // 3.0e6 divided by 0.001 is 3.0e9, above the int32 limit of 2147483647.
    Cut(2, 2, 3.0e6f);  // 3 km in micrometres does not fit an int32
    g_dmfIntValues = 1;
    EXPECT_EQ(WriteDmfFile(path), DMF_WRITE_FAILED);
    EXPECT_EQ(test::ReadFileBytes(path), "previous file");
    g_dmfIntValues = 0;
    // The same heights can be written as floats, so the refusal came from the conversion alone.
    EXPECT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
}

// Makes writes fail past a given file size, as on a full disk, for as long as the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process; once it is ignored, the write returns an error
        // that the code under test can handle. It stays ignored after the object is gone.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        // Lowering just the soft limit lets the destructor raise it again without special rights.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

TEST_F(DmfFileTest, FailedSaveLeavesTheOldFile) {
    Define(0, 0, 0, 100, 100, 30, 1.0);
    Pattern();
    const std::string path = dir_.write("keep.dmf", "previous file");
    {
        // The heights alone take 40804 bytes, so the write breaks off midway. The inner block
        // lifts the limit before the rest of the test.
        FileSizeLimit limit(10000);
        EXPECT_EQ(WriteDmfFile(path), DMF_WRITE_FAILED);
    }
    EXPECT_EQ(test::ReadFileBytes(path), "previous file");
    EXPECT_EQ(WriteDmfFile(dir_.file("missing/x.dmf")), DMF_WRITE_FAILED);
    g_serviceHooks.messageBox = RecordBox;
    ShowWriteResult(DMF_WRITE_FAILED);
    ShowWriteResult(DMF_WRITE_NO_RESOURCES);
    ShowWriteResult(DMF_WRITE_OK);
    // Three calls give two boxes, since a successful write is not reported.
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Write Error|Disk Over?",
                                                 "Please close some applications and try again!|Resource Over!"}));
}

TEST_F(DmfFileTest, FixturesLoadWithTheirOriginAndExtras) {
    ASSERT_EQ(LoadDmfWork(test::FixturePath("dmf/grid3x2.dmf")), LOAD_OK);
    EXPECT_EQ(g_gridNx, 3);
    EXPECT_EQ(g_gridNy, 2);
    EXPECT_EQ(g_gridOrigin[0], 10.0);
    EXPECT_EQ(g_gridOrigin[1], 20.0);
    EXPECT_EQ(g_pitch, 0.5);
    // Index 5 is the last of the 3 x 2 cells, so a row or column read out of place shows here.
    EXPECT_EQ(g_workZ[5], 6.0f);
    EXPECT_EQ(g_cellAttr[5], 0x11);
    EXPECT_EQ(g_cellLine[5], 6);
    EXPECT_EQ(g_bottomZ, -1.0);
    EXPECT_EQ(g_modelMax[2], 6.0);
    // The far side is the origin plus two pitches: 10.0 + 2 * 0.5 = 11.0.
    EXPECT_EQ(g_workBoxMax[0], 11.0);

    // A transform that is not the identity: the origin is T3, T7.
    ResetWorkGrid();
    ASSERT_EQ(LoadDmfWork(test::FixturePath("dmf/uniform_rows.dmf")), LOAD_OK);
    EXPECT_EQ(g_gridOrigin[0], 5.0);
    EXPECT_EQ(g_gridOrigin[1], 7.0);
    EXPECT_EQ(g_modelKind, MODEL_UNIFORM);
    // The last cell must hold the single stored height too, which shows that the load spreads it
    // over the whole grid.
    EXPECT_EQ(g_workZ[11 * 6 - 1], 4.0f);
    EXPECT_EQ(g_floorZ, -3.0);
}

TEST_F(DmfFileTest, LineWordsInTheFileAreSkippedWhenNotKept) {
    // Set before the load, because the level decides whether there is an array to take the line
    // words.
    SetDataLevel(4);
    ASSERT_EQ(LoadDmfWork(test::FixturePath("dmf/grid3x2.dmf")), LOAD_OK);
    EXPECT_EQ(g_cellLine, nullptr);
    EXPECT_EQ(g_cellAttr[4], 8);
    EXPECT_EQ(g_bottomZ, -1.0);  // the trailer is found past the line words
}

TEST_F(DmfFileTest, HostileFilesAreRefusedWithTheWorkIntact) {
    Define(0, 0, 0, 20, 10, 5, 1.0);
    Cut(3, 4, 1.25f);
    const Snapshot before = Snapshot::Take();
    g_serviceHooks.messageBox = RecordBox;
    for (const char* name : {"negative_nx.dmf", "huge_cells.dmf", "truncated.dmf", "bad_extra.dmf",
                             "bad_layout.dmf", "zero_pitch.dmf", "header_only.dmf"}) {
        SCOPED_TRACE(name);
        const int result = LoadDmfWork(test::FixturePath(std::string("dmf/") + name));
        EXPECT_EQ(result, LOAD_DAMAGED);
        ShowLoadResult(result);
        before.ExpectUnchanged();
        // The same file goes through the turned load too, which must refuse it and spare the work
        // just as the plain load does.
        g_rotaryLoad = 1;
        g_rotaryAxis = 1;
        EXPECT_EQ(LoadDmfWork(test::FixturePath(std::string("dmf/") + name)), LOAD_DAMAGED);
        g_rotaryLoad = 0;
        before.ExpectUnchanged();
    }
    // One box per file, as only the plain result is shown.
    EXPECT_EQ(g_boxes.size(), 7u);
    EXPECT_EQ(g_boxes[0], "Data Destroyed!|Data error");
    EXPECT_EQ(LoadDmfWork(dir_.file("missing.dmf")), LOAD_NOT_OPENED);
    before.ExpectUnchanged();
}

// A NaN height loses every comparison: it never becomes the top of the work, and BOTTOM FILTER
// (ClampGridToFloor after the load) turns it into the floor.
TEST_F(DmfFileTest, NaNHeightsAreReadAndTheBottomFilterMakesThemTheFloor) {
    Define(0, 0, -2, 6, 4, 5, 1.0);
    Cut(2, 1, std::numeric_limits<float>::quiet_NaN());
    Cut(4, 3, 1.5f);
    const std::string path = dir_.file("nan.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    ResetWorkGrid();
    ASSERT_EQ(LoadDmfWork(path), LOAD_OK);
    // Cell (2, 1) of a grid 7 wide, index 9.
    const int nan = 2 + 1 * 7;
    EXPECT_TRUE(std::isnan(g_workZ[nan]));
    EXPECT_EQ(g_workZ[4 + 3 * 7], 1.5f);
    EXPECT_EQ(g_modelMax[2], 5.0);
    EXPECT_EQ(g_workBoxMax[2], 5.0);
    EXPECT_EQ(g_floorZ, -2.0);
    ClampGridToFloor();
    // The clamp has to treat a failed comparison as below the floor; a test for less than the
    // floor alone would let NaN through.
    EXPECT_EQ(g_workZ[nan], -2.0f);
    EXPECT_EQ(g_workZ[nan + 1], 5.0f);
    EXPECT_EQ(g_workZ[4 + 3 * 7], 1.5f);

    // Into another grid as it stands.
    std::vector<float> grid;
    ASSERT_EQ(ReadIntoOwnGrid(path, grid), 1);
    EXPECT_TRUE(std::isnan(grid[nan]));
    EXPECT_EQ(grid[nan - 1], 5.0f);
}

// In the turned load a NaN height is taken at the file's bottom, as the bottom filter would take
// it: its cell lies at the bottom and its neighbours keep their heights.
TEST_F(DmfFileTest, RotatedLoadLeavesNaNCellsAtTheBottom) {
    Define(0, 0, -2, 6, 4, 5, 1.0);
    Cut(2, 1, std::numeric_limits<float>::quiet_NaN());
    const std::string path = dir_.file("nan.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    // With an angle of 0 the geometry stays as it is, so a difference can come only from how the
    // turned load treats NaN.
    for (int axis : {0, 1, 2}) {
        SCOPED_TRACE(axis);
        ResetWorkGrid();
        ASSERT_EQ(LoadTurned(path, axis, 0.0), LOAD_OK);
        ASSERT_EQ(g_gridCells, 7 * 5);
        EXPECT_EQ(g_modelMax[2], 5.0);
        EXPECT_EQ(g_floorZ, -2.0);
        for (int c = 0; c < g_gridCells; ++c) EXPECT_FLOAT_EQ(g_workZ[c], c == 2 + 1 * 7 ? -2.0f : 5.0f) << c;
    }
}

// Refused, with the work left as it was, are only the values that no later step could mend: an
// infinite height (the top of the work, or a flip away from it), the one value of a uniform block
// when it is NaN (the top of the work), and a bottom that is not finite (the floor of the work).
TEST_F(DmfFileTest, HeightsThatNoLaterStepCanMendAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The NaN top of a uniform block fails the plain load but not the turned one, which takes NaN
    // at the bottom. Reading into another grid does not use the bottom, so a bad one does no harm
    // there.
    const struct {
        const char* what;
        float height, uniformValue, bottom;
        bool plain, rotated, into;  // read by the plain load, the turned load, into another grid
    } cases[] = {
        {"infinite height", inf, 5, -2, false, false, false},
        {"minus infinite height", -inf, 5, -2, false, false, false},
        {"uniform NaN", 0, nan, -2, false, true, true},
        {"NaN bottom", 1, 5, nan, false, false, true},
        {"infinite bottom", 1, 5, -inf, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorkGrid();
        Define(0, 0, -2, 6, 4, 5, 1.0);
        // Filling directly leaves the kind that Define set, so the file gets one value for the
        // block; Cut would mark the work as a grid and store every cell.
        if (std::isnan(c.uniformValue))
            std::fill(g_workZ, g_workZ + g_gridCells, c.uniformValue);
        else
            Cut(2, 1, c.height);
        g_bottomZ = c.bottom;
        const std::string path = dir_.file("bad.dmf");
        // The writer accepts these values, so the refusals below are the loader's doing.
        ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
        // The work a refused load must leave as it was.
        auto loadedWork = [] {
            ResetWorkGrid();
            Define(0, 0, 0, 20, 10, 5, 1.0);
            Cut(3, 4, 1.25f);
            return Snapshot::Take();
        };
        Snapshot before = loadedWork();
        EXPECT_EQ(LoadDmfWork(path), c.plain ? LOAD_OK : LOAD_DAMAGED);
        if (!c.plain) before.ExpectUnchanged();
        for (int axis : {0, 1, 2}) {
            SCOPED_TRACE(axis);
            // Built again for each axis, because a load that succeeds replaces the work.
            before = loadedWork();
            EXPECT_EQ(LoadTurned(path, axis, 30.0), c.rotated ? LOAD_OK : LOAD_DAMAGED);
            if (c.rotated) {
                EXPECT_TRUE(std::isfinite(g_modelMax[2]) && std::isfinite(g_floorZ));
            } else {
                before.ExpectUnchanged();
            }
        }
        std::vector<float> grid;
        EXPECT_EQ(ReadIntoOwnGrid(path, grid), c.into ? 1 : 0);
        if (!c.into) {
            // No cell may be written before the values are checked: the infinite height is at
            // index 9, yet cells 0 to 8 must still hold -1.
            EXPECT_EQ(grid, std::vector<float>(grid.size(), -1.0f));
        }
    }
}

// A grid one cell wide or deep is a workpiece like any other: it loads, saves to the same bytes
// and turns.
TEST_F(DmfFileTest, GridOneCellWideIsRead) {
    DmfHeader h;
    // Elements 9 and 10 of the transform hold the X and Y origin.
    h.transform[9] = 10.0;
    h.transform[10] = 20.0;
    h.nx = 1;
    h.ny = 4;
    h.pitch = h.pitch2 = 1.0;
    // One attribute byte and one line word of 4 bytes per cell, matching the data appended below.
    h.extraSize = 5;
    std::string bytes(DMF_HEADER_SIZE, '\0');
    EncodeDmfHeader(h, std::span<std::uint8_t, DMF_HEADER_SIZE>(reinterpret_cast<std::uint8_t*>(bytes.data()),
                                                                DMF_HEADER_SIZE));
    // Values are appended in the host's byte order, which must be little-endian to agree with the
    // file.
    auto append = [&](auto v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
    // The order of the file is heights, then attributes, then line words, each as a complete
    // block, and the 12 trailing bytes with the bottom last.
    for (float z : {1.0f, 2.0f, 3.0f, 4.0f}) append(z);
    for (std::uint8_t a : {1, 2, 3, 4}) append(a);
    for (std::int32_t line : {11, 12, 13, 14}) append(line);
    append(std::int32_t{0});
    append(std::int32_t{1});
    append(-1.0f);
    const std::string path = dir_.write("column.dmf", bytes);
    // Level 3 is needed for the copy saved below to contain attributes and line words as well.
    g_dmfSaveLevel = 3;

    ASSERT_EQ(LoadDmfWork(path), LOAD_OK);
    EXPECT_EQ(g_gridNx, 1);
    EXPECT_EQ(g_gridNy, 4);
    EXPECT_EQ(g_gridLastCol, 0);
    EXPECT_EQ(g_gridCells, 4);
    EXPECT_EQ(g_modelMax[0], 10.0);
    EXPECT_EQ(g_modelMax[1], 23.0);
    EXPECT_EQ(g_modelMax[2], 4.0);
    EXPECT_EQ(g_workZ[3], 4.0f);
    EXPECT_EQ(g_cellAttr[2], 3);
    EXPECT_EQ(g_cellLine[1], 12);
    ASSERT_EQ(WriteDmfFile(dir_.file("again.dmf")), DMF_WRITE_OK);
    EXPECT_EQ(test::ReadFileBytes(dir_.file("again.dmf")), bytes);

    // A quarter turn about Z lays the column along X: file cell j lands at X = 10 - j.
    ResetWorkGrid();
    g_rotaryCentre[0] = 10.0;
    g_rotaryCentre[1] = 20.0;
    ASSERT_EQ(LoadTurned(path, 2, 90.0), LOAD_OK);
    ASSERT_EQ(g_gridNx, 4);
    ASSERT_EQ(g_gridNy, 2);
    EXPECT_EQ(g_gridOrigin[0], 7.0);
    // The file's four rows land at X 10, 9, 8 and 7, so column 0 at X 7 holds the last height, 4,
    // and column 3 the first, 1.
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(g_workZ[k], 4.0f - k) << k;
    // The turned grid has a second row although the column is one cell wide; no file cell reaches
    // it, so it holds the bottom.
    for (int k = 4; k < 8; ++k) EXPECT_FLOAT_EQ(g_workZ[k], -1.0f) << k;
}

TEST_F(DmfFileTest, CompatibilityWithTheWorkGrid) {
    Define(0, 0, 0, 10, 10, 5, 1.0);
    const std::string path = dir_.file("w.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    const std::string good = test::ReadFileBytes(path);
    // Overwrites one field at a byte offset. The same file name is used again, so each variant has
    // to be checked before the next one is made.
    auto variant = [&](std::size_t offset, auto value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, sizeof value);
        return dir_.write("v.dmf", b);
    };
    EXPECT_EQ(CheckDmfCompatible(path), 0);
    // The origin may differ slightly: 0.0005 passes and 0.002 does not. The result tells the
    // cause: 1 unreadable, 2 origin, 3 cell counts, 4 pitch.
    EXPECT_EQ(CheckDmfCompatible(variant(16 + 9 * 8, 0.0005)), 0);
    EXPECT_EQ(CheckDmfCompatible(variant(16 + 10 * 8, -0.0005)), 0);
    EXPECT_EQ(CheckDmfCompatible(variant(16 + 9 * 8, 0.002)), 2);
    EXPECT_EQ(CheckDmfCompatible(variant(16 + 10 * 8, 0.002)), 2);
    EXPECT_EQ(CheckDmfCompatible(variant(112, std::int32_t{12})), 3);
    EXPECT_EQ(CheckDmfCompatible(variant(116, std::int32_t{10})), 3);
    // Unlike the origin, the pitch is held to a far tighter match: a difference of 1e-7 is
    // refused.
    EXPECT_EQ(CheckDmfCompatible(variant(132, 1.0000001)), 4);
    EXPECT_EQ(CheckDmfCompatible(variant(124, 2.0)), 0);  // only the second pitch counts
    EXPECT_EQ(CheckDmfCompatible(dir_.file("missing.dmf")), 1);
    EXPECT_EQ(CheckDmfCompatible(dir_.write("short.dmf", good.substr(0, 60))), 1);
}

TEST_F(DmfFileTest, GridIntoAnotherBuffer) {
    ASSERT_NE(OpenDmfFile(test::FixturePath("dmf/int3x2.dmf")), nullptr);
    double origin[3];
    int nx = 0, ny = 0;
    ASSERT_EQ(ReadDmfHeader(origin, nx, ny), 1);
    std::vector<float> grid(6, -1.0f);
    double pitch = 0;
    // A refused call must leave the open file usable, since the next line reads the grid from it.
    EXPECT_EQ(ReadDmfGridInto(4, 2, pitch, grid.data()), 0);  // not the file's size
    ASSERT_EQ(ReadDmfGridInto(nx, ny, pitch, grid.data()), 1);
    CloseDmfFile();
    EXPECT_EQ(pitch, 1.0);
    EXPECT_FLOAT_EQ(grid[0], 12.346f);
    EXPECT_FLOAT_EQ(grid[1], -2.501f);
    EXPECT_FLOAT_EQ(grid[5], 3.0f);
    EXPECT_EQ(g_modelKind, MODEL_NONE);  // the work is not touched
}

TEST_F(DmfFileTest, RotatedLoadWithoutTurnKeepsTheHeights) {
    Define(0, 0, 0, 6, 4, 10, 1.0);
    for (int j = 0; j < g_gridNy; ++j)
        for (int i = 0; i < g_gridNx; ++i) Cut(i, j, static_cast<float>(2 + i + (j % 2)));
    const std::vector<float> z(g_workZ, g_workZ + g_gridCells);
    const std::string path = dir_.file("r.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    for (int axis : {0, 1}) {
        SCOPED_TRACE(axis);
        ResetWorkGrid();
        g_rotaryLoad = 1;
        g_rotaryAxis = axis;
        SetRotaryAngle(0.0);
        ASSERT_EQ(LoadDmfWork(path), LOAD_OK);
        ASSERT_EQ(g_gridNx, 7);
        ASSERT_EQ(g_gridNy, 5);
        EXPECT_EQ(g_gridOrigin[0], 0.0);
        EXPECT_EQ(g_floorZ, 0.0);
        EXPECT_EQ(g_modelMax[2], 9.0);
        for (int c = 0; c < g_gridCells; ++c) EXPECT_FLOAT_EQ(g_workZ[c], z[c]) << c;
    }
}

TEST_F(DmfFileTest, RotatedLoadHalfTurnAboutXFlipsTheBlock) {
    // A block 0..4 x 0..2 with its top at 3 over a floor at 0, turned about X through (0, 1, 0):
    // the top goes to -3, the floor stays at 0 and Y maps onto itself mirrored.
    Define(0, 0, 0, 4, 2, 3, 1.0);
    // Cutting to the top's own height changes no height; it just marks the work as a grid.
    Cut(0, 0, 3.0f);
    const std::string path = dir_.file("r.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    ResetWorkGrid();
    g_rotaryLoad = 1;
    g_rotaryAxis = 0;
    // With the axis at Y 1, a point at Y goes to 2 - Y, so the range 0 to 2 is kept, and Z changes
    // its sign.
    g_rotaryCentre[1] = 1.0;
    SetRotaryAngle(180.0);
    ASSERT_EQ(LoadDmfWork(path), LOAD_OK);
    EXPECT_EQ(g_gridNx, 5);
    EXPECT_EQ(g_gridNy, 3);
    EXPECT_EQ(g_workBoxMin[2], -3.0);
    EXPECT_EQ(g_modelMax[2], 0.0);
    EXPECT_EQ(g_floorZ, -3.0);
    // The old floor at 0 now faces up, so it gives the heights, while the old top at -3 has become
    // the floor.
    for (int c = 0; c < g_gridCells; ++c) EXPECT_FLOAT_EQ(g_workZ[c], 0.0f) << c;
}

TEST_F(DmfFileTest, RotatedLoadQuarterTurnAboutZSwapsTheExtents) {
    Define(0, 0, 0, 6, 2, 5, 1.0);
    for (int i = 0; i < 7; ++i) Cut(i, 0, 1.0f + i);
    const std::string path = dir_.file("r.dmf");
    ASSERT_EQ(WriteDmfFile(path), DMF_WRITE_OK);
    ResetWorkGrid();
    g_rotaryLoad = 1;
    g_rotaryAxis = 2;
    SetRotaryAngle(90.0);
    ASSERT_EQ(LoadDmfWork(path), LOAD_OK);
    EXPECT_EQ(g_gridNx, 3);
    EXPECT_EQ(g_gridNy, 7);
    // A quarter turn takes (x, y) to (-y, x), so Y from 0 to 2 becomes X from -2 to 0 and X from 0
    // to 6 becomes Y.
    EXPECT_EQ(g_gridOrigin[0], -2.0);
    EXPECT_EQ(g_gridOrigin[1], 0.0);
    // File point (i, 0) turns to (0, i): column 2 of the new grid, row i.
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(g_workZ[2 + i * 3], 1.0f + i) << i;
    // Column 0 of row 3 is file point (3, 2), which was not cut and keeps the top of 5.
    EXPECT_FLOAT_EQ(g_workZ[0 + 3 * 3], 5.0f);
}

TEST_F(DmfFileTest, PluginRotationUsesAPrivateTemporaryFile) {
    test::TempDir cwd;
    // An empty current directory makes a temporary file left behind there easy to spot.
    test::ScopedCurrentDir inside(cwd.path());
    Define(0, 0, 0, 6, 2, 5, 1.0);
    Cut(0, 0, 2.0f);
    g_cellAttr[3] = 9;
    g_dmfIntValues = 1;  // the turn does not go through the unit
    // In whole units of 0.001 this height would come back as 1.000, so the exact comparison below
    // shows that floats were used.
    Cut(1, 0, 1.0001f);
    g_rotaryLoad = 1;
    g_rotaryAxis = 2;
    SetRotaryAngle(90.0);
    EXPECT_EQ(RotateWorkThroughDmf(), DMF_WRITE_OK);
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
    EXPECT_EQ(g_gridNx, 3);
    EXPECT_EQ(g_gridNy, 7);
    // File point (1, 0) turns to (0, 1), which is column 2 of row 1.
    EXPECT_EQ(g_workZ[2 + 1 * 3], 1.0001f);
    EXPECT_EQ(g_cellAttr[3], 0);
    // The turn writes floats but must hand the user's setting back unchanged.
    EXPECT_EQ(g_dmfIntValues, 1);
}

TEST_F(DmfFileTest, PluginRotationThatCannotWriteLeavesTheWorkUnturned) {
    Define(0, 0, 0, 6, 2, 5, 1.0);
    Cut(0, 0, 2.0f);
    g_cellAttr[3] = 9;
    g_rotaryLoad = 1;
    g_rotaryAxis = 2;
    SetRotaryAngle(90.0);
    const char* old = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the text that getenv points to; afterwards the pointer
    // serves just to tell set from unset.
    const std::string saved = old != nullptr ? old : "";
    // A folder that does not exist makes creating the temporary file fail.
    setenv("TMPDIR", dir_.file("no/such/folder").c_str(), 1);
    // The result is kept until the environment is restored, so the variable is back in place
    // before anything is checked.
    const int result = RotateWorkThroughDmf();
    if (old != nullptr)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(result, DMF_WRITE_FAILED);
    EXPECT_EQ(g_gridNx, 7);
    EXPECT_EQ(g_gridNy, 3);
    EXPECT_EQ(g_workZ[0], 2.0f);
    // The attributes are cleared even if the turn fails, while size and heights stay.
    EXPECT_EQ(g_cellAttr[3], 0);
}

}  // namespace
}  // namespace kx
