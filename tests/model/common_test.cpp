/*
 * Checks the shared text, file, path, message-pump and volume helpers against exact results. The
 * helpers under test keep their state in globals, so the fixtures reset these before a test and
 * again after it. The pump tests run on a virtual clock and a fake dispatcher, which makes the
 * time of a dispatch exact. The volume tests need a grid that has been sized, allocated and
 * filled, in that order, plus a second copy of the heights to compare with.
 */
#include "model/common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>

#include "model/services.h"
#include "model/work_grid.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_pump.h"
#include "support/test_support.h"

namespace kx {
namespace {

TEST(FormatDoubleTest, FormatsCutsAndRefusesBadFormats) {
    char buf[16];
    EXPECT_EQ(FormatDouble(buf, sizeof buf, "%.3f", 1.23456), 5);
    EXPECT_STREQ(buf, "1.235");
    EXPECT_EQ(FormatDouble(buf, 4, "%.3f", 1.23456), 3);  // cut to size - 1
    EXPECT_STREQ(buf, "1.2");
    EXPECT_EQ(FormatDouble(buf, 1, "%.3f", 1.0), 0);
    EXPECT_STREQ(buf, "");
    // The doubled percent signs are literal text: one sign, six columns for "   5.0" and one sign
    // make the 8 characters.
    EXPECT_EQ(FormatDouble(buf, sizeof buf, "%%%6.1lf%%", 5.0), 8);
    EXPECT_STREQ(buf, "%   5.0%");
    EXPECT_EQ(FormatDouble(buf, sizeof buf, "X=%-8.3f|", -2.5), 11);
    EXPECT_STREQ(buf, "X=-2.500  |");
    EXPECT_EQ(FormatDouble(buf, sizeof buf, "%e", 1500.0), 12);
    EXPECT_STREQ(buf, "1.500000e+03");
    // Refused are other types, a second conversion, a width taken from an argument, a long double,
    // a format without any conversion and a huge width.
    for (const char* bad : {"%s", "%d", "%f %f", "%*f", "%Lf", "%.f%n", "none", "%", "%99999f"}) {
        // The old text shows that a refusal empties the buffer instead of leaving it as it was.
        std::strcpy(buf, "old");
        EXPECT_EQ(FormatDouble(buf, sizeof buf, bad, 1.0), 0) << bad;
        EXPECT_STREQ(buf, "") << bad;
    }
    EXPECT_EQ(FormatDouble("%.1f (Cubic mm)", -4.0), "-4.0 (Cubic mm)");
}

TEST(OpenStreamTest, ModesSeparatorsAndCase) {
    test::TempDir dir;
    std::string winPath = dir.path() + "Sub";
    ASSERT_TRUE(platform::MakeDirectory(winPath));
    // The whole path is turned to backslashes, the temporary folder's part included, so the open
    // works only if separators are converted throughout.
    for (char& c : winPath) c = c == '/' ? '\\' : c;
    std::FILE* f = OpenStream((winPath + "\\Out.TXT").c_str(), "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::fclose(f);
    EXPECT_EQ(test::ReadFileBytes(dir.file("Sub/Out.TXT")), "hello");

    f = OpenStream(dir.file("Sub/out.txt").c_str(), "rb");  // another case finds it for reading
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(OpenStream(dir.file("Sub/missing.txt").c_str(), "r"), nullptr);
    // The file exists, so a null result here comes from the mode string alone.
    EXPECT_EQ(OpenStream(dir.file("Sub/Out.TXT").c_str(), "q"), nullptr);
    EXPECT_EQ(OpenStream(dir.file("Sub/Out.TXT").c_str(), "r;"), nullptr);
    EXPECT_EQ(OpenStream("", "r"), nullptr);
}

TEST(FindLastCharDbcsTest, SkipsTrailBytesOfDoubleByteCharacters) {
    const char plain[] = {1, 2, '\\', 3, 0};
    EXPECT_EQ(FindLastCharDbcs(plain, '\\'), plain + 2);
    // 表 in code page 932 is 0x95 0x5C: its trail byte is no backslash.
    EXPECT_EQ(FindLastCharDbcs("\x95\x5C", '\\'), nullptr);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    const char mixed[] =
        "a\\\x95\x5C"
        "b";
    EXPECT_EQ(FindLastCharDbcs(mixed, '\\'), mixed + 1);
    // A lead byte with no trail byte after it must not carry the scan past the terminator or hide
    // the earlier backslash.
    const char leadAtEnd[] = "\\\x81";
    EXPECT_EQ(FindLastCharDbcs(leadAtEnd, '\\'), leadAtEnd);
    // UTF-8 あ\ (E3 81 82 5C): read as code page 932 the backslash would be swallowed.
    const char utf8[] = "\xE3\x81\x82\\";
    EXPECT_EQ(FindLastCharDbcs(utf8, '\\'), utf8 + 3);
    EXPECT_EQ(FindLastCharDbcs("abc", '\\'), nullptr);
}

TEST(ExpandLongPathNameTest, SpellsComponentsAsOnDisk) {
    test::TempDir dir;
    ASSERT_TRUE(platform::MakeDirectory(dir.file("Parts")));
    dir.write("Parts/Gear.NC", "G0");
    char out[512];
    std::string query = dir.path() + "parts\\gear.nc";
    ASSERT_EQ(ExpandLongPathName(query.c_str(), out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir.file("Parts/Gear.NC"));

    // Marks the buffer, to show that a call that fails for lack of room writes nothing to it.
    std::strcpy(out, "keep");
    const unsigned exact = static_cast<unsigned>(dir.file("Parts/Gear.NC").size());
    EXPECT_EQ(ExpandLongPathName(query.c_str(), out, exact), 0);  // needs size - 1 >= length
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(ExpandLongPathName(query.c_str(), out, exact + 1), 1);
    EXPECT_EQ(ExpandLongPathName(dir.file("Parts/none.nc").c_str(), out, sizeof out), 0);
}

// ---- the throttled pump --------------------------------------------------------------------

std::deque<int> g_queue;
// Pairs of message number and the virtual time in milliseconds at which it was dispatched.
std::vector<std::pair<int, std::int64_t>> g_dispatched;

// Takes one message per call and returns false on an empty queue, which is how the pump learns
// that nothing was pending.
bool FakeDispatch() {
    if (g_queue.empty()) return false;
    g_dispatched.emplace_back(g_queue.front(), platform::NowMs());
    g_queue.pop_front();
    return true;
}

class PumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetCommon();
        platform::UseVirtualClock(0);
        platform::SetPendingMessageDispatcher(FakeDispatch);
        // Eight messages are more than any of these tests takes, so a low count comes from the
        // throttle and not from an empty queue.
        g_queue.assign({1, 2, 3, 4, 5, 6, 7, 8});
        g_dispatched.clear();
    }
    void TearDown() override {
        // Dispatcher and clock are process-wide, so they go back to normal before another test
        // runs.
        platform::SetPendingMessageDispatcher(nullptr);
        platform::UseRealClock();
        ResetCommon();
        ResetServices();
    }
    // Pumps once per millisecond and moves the clock after the call, so RunFor(10001) from 0 makes
    // its last call at 10000.
    static void RunFor(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; ++t) {
            PumpMessagesThrottled();
            platform::AdvanceVirtualClock(1);
        }
    }
};

TEST_F(PumpTest, AtMostOneMessageEveryThreeSeconds) {
    g_osBuild = 19041;
    RunFor(10001);
    // First after 3 s of process time, then each time more than 3000 ms have passed.
    ASSERT_EQ(g_dispatched.size(), 3u);
    // The wait must exceed 3000 ms: from 0 that is first true at 3001, then 3001 ms later at 6002
    // and 9003. The next would be 12004, after the run ends.
    EXPECT_EQ(g_dispatched[0], std::make_pair(1, std::int64_t{3001}));
    EXPECT_EQ(g_dispatched[1], std::make_pair(2, std::int64_t{6002}));
    EXPECT_EQ(g_dispatched[2], std::make_pair(3, std::int64_t{9003}));
}

TEST_F(PumpTest, WithoutDispatchingNothingIsTakenFromTheQueue) {
    // One build below the one that dispatches, then a newer build with g_imeVersionNew at 0:
    // neither may touch the queue.
    g_osBuild = 19040;
    RunFor(10000);
    g_osBuild = 22000;
    g_imeVersionNew = 0;
    RunFor(10000);
    EXPECT_TRUE(g_dispatched.empty());
    EXPECT_EQ(g_queue.size(), 8u);  // every message is still there for the window
}

TEST_F(PumpTest, ClockGoingBackLetsOneThrough) {
    g_osBuild = 19041;
    platform::UseVirtualClock(1000);
    // The last time lies ahead of the clock. Waiting for 5000 to be exceeded by 3000 ms would
    // block messages until 8001, so the first call passes at once and stores 1000; the second,
    // with no time elapsed, is held back.
    g_lastPumpTime = 5000;
    PumpMessagesThrottled();
    PumpMessagesThrottled();
    EXPECT_EQ(g_dispatched.size(), 1u);
    EXPECT_EQ(g_lastPumpTime, 1000);
}

TEST_F(PumpTest, NothingPendingWithoutADispatcher) {
    g_osBuild = 19041;
    // The throttle stores its time even if no dispatcher is there to take a message.
    platform::SetPendingMessageDispatcher(nullptr);
    platform::UseVirtualClock(5000);
    PumpMessagesThrottled();
    EXPECT_FALSE(platform::DispatchOnePendingMessage());
    EXPECT_EQ(g_lastPumpTime, 5000);
}

// ---- removed volume and the limit file ------------------------------------------------------

class VolumeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetWorkGridSettings();
        ResetWorkGrid();
        ResetCommon();
    }
    void TearDown() override {
        ResetWorkGrid();
        ResetWorkGridSettings();
        ResetServices();
    }
    static void MakeGrid(int n, double pitch) {
        // A square of n nodes per side spans n - 1 pitches: 3 nodes at pitch 1.0 reach from 0 to
        // 2.
        g_workBoxMax[0] = g_workBoxMax[1] = (n - 1) * pitch;
        g_workBoxMax[2] = 10.0;
        g_pitch = pitch;
        ASSERT_EQ(SizeGridFromBox(), 1);
        ASSERT_EQ(AllocWorkStorage(1), 1);
        g_storageReady = 1;
        ResetWorkModel();
        // The copy is the surface the volume is measured against, so it has to follow
        // ResetWorkModel, which fills in the heights.
        std::memcpy(g_workZUndo, g_workZ, sizeof(float) * g_gridCells);
    }
};

TEST_F(VolumeTest, TrapezoidalRuleOverTheNodes) {
    MakeGrid(3, 1.0);
    ASSERT_EQ(ComputeRemovedVolume(), 1);
    EXPECT_DOUBLE_EQ(g_removedVolume, 0.0);
    // The four corners weigh a quarter cell, the four edge nodes a half and the centre a whole
    // one: 1 + 2 + 1 = 4, negative because the surface went down.
    for (int i = 0; i < 9; ++i) g_workZ[i] -= 1.0f;
    ASSERT_EQ(ComputeRemovedVolume(), 1);
    EXPECT_DOUBLE_EQ(g_removedVolume, -4.0);  // four unit squares

    // Only the centre raised by 2: an inner cell weighs a whole cell of 1 mm^2.
    for (int i = 0; i < 9; ++i) g_workZ[i] += 1.0f;
    g_workZ[4] += 2.0f;
    ASSERT_EQ(ComputeRemovedVolume(), 1);
    EXPECT_DOUBLE_EQ(g_removedVolume, 2.0);
}

TEST_F(VolumeTest, NoUndoPairGivesZero) {
    // The level has to be set before the allocation, which then makes no undo heights.
    SetDataLevel(4);
    g_workBoxMax[0] = g_workBoxMax[1] = 2.0;
    g_pitch = 1.0;
    ASSERT_EQ(SizeGridFromBox(), 1);
    ASSERT_EQ(AllocWorkStorage(1), 1);
    // A stale value, to show that the failing call also clears the result.
    g_removedVolume = 5.0;
    EXPECT_EQ(ComputeRemovedVolume(), 0);
    EXPECT_DOUBLE_EQ(g_removedVolume, 0.0);
}

TEST(LimitPointFileTest, KindsElevenAndTwelveOpenTheirFiles) {
    ResetServices();
    test::TempDir dir;
    // The limit files have relative names and so land in the current directory.
    test::ScopedCurrentDir cd(dir.path());
    g_limitFileLines = 9;
    OpenLimitPointFileForKind(11);
    ASSERT_NE(g_limitFile, nullptr);
    EXPECT_EQ(g_limitFileMode, 1);
    EXPECT_EQ(g_limitFileLines, 0);
    EXPECT_TRUE(platform::FileExists(dir.file("limitp.txt")));
    OpenLimitPointFileForKind(12);
    ASSERT_NE(g_limitFile, nullptr);
    EXPECT_EQ(g_limitFileMode, 2);
    EXPECT_TRUE(platform::FileExists(dir.file("limitsp.txt")));
    std::fclose(g_limitFile);
    // Cleared after the close, so the next check sees whether kind 1 opened anything and no
    // dangling pointer remains.
    g_limitFile = nullptr;
    OpenLimitPointFileForKind(1);
    EXPECT_EQ(g_limitFile, nullptr);
    EXPECT_FALSE(platform::FileExists(dir.file("limit.txt")));
    ResetServices();
}

}  // namespace
}  // namespace kx
