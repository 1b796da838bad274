// The sounds of a run: the loops change only when the step state changes, and the run plays them
// through the real sound services (the null sink stands for the device).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/sounds.h"
#include "platform/sound_player.h"
#include "run_fixture.h"
#include "support/small_wave.h"

namespace kx {
namespace {

using test::RunTest;

std::vector<int> s_loops;
void (*s_realLoop)(int) = nullptr;
void RecordLoop(int sound) {
    s_loops.push_back(sound);
    s_realLoop(sound);
}

TEST_F(RunTest, ARunStartsItsLoopsOnlyWhenTheStepStateChangesThreaded) {
    ResetSounds();
    platform::SetSoundSink(std::make_unique<platform::NullSoundSink>());
    dir_.write("aircut1.wav", test::SmallWave(8000));
    dir_.write("cutting1.wav", test::SmallWave(8000));
    g_soundsOn = 1;
    LoadSounds();
    InstallSoundServices();
    s_realLoop = g_runObserver.playLoop;
    g_runObserver.playLoop = RecordLoop;
    s_loops.clear();

    DefineBlock(20.0, 10.0, 0.5);
    g_movePitch = 1.0;
    MakeFlatTool(1, 2.0f);
    WriteProgram(
        "T1 M06\n"          // the tool change starts the air-cut loop
        "G00 Z5.\n"         // rapid: no change
        "X2. Y5.\n"         // rapid: no change
        "G01 Z-1. F100.\n"  // feed in air down to the top (air-cut loop), then into the block (cutting)
        "X5.\n"             // 3 steps of cutting: no change
        "X8.001\n"          // 4 steps of cutting: no change
        "M30\n");
    Run(IDM_RUN_SKIP);
    ASSERT_EQ(g_runMode, RUN_IDLE);
    EXPECT_EQ(s_loops, (std::vector<int>{0, 0, 1}));
    // The end of the run stopped the loop: nothing reads the table any more.
    EXPECT_EQ(platform::CurrentPlayerState().data, nullptr);
    ResetSounds();
}

}  // namespace
}  // namespace kx
