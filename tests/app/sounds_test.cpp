// The sound table and the play forms, through the null sink: which files are opened and from
// where, what a slot plays, and that freeing the table waits for the player.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/main_window.h"
#include "app/sounds.h"
#include "app_test_support.h"
#include "definitions/def_syntax.h"
#include "model/service_hooks.h"
#include "model/services.h"
#include "model/settings_values.h"
#include "platform/sound_player.h"
#include "support/small_wave.h"
#include "support/test_support.h"

namespace kx {
namespace {

using test::SmallWave;

std::vector<std::string> s_log;
void RecordLog(const char* text) {
    s_log.emplace_back(text);
}

class SoundsThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetServices();
        ResetSounds();
        s_log.clear();
        g_serviceHooks.logLine = RecordLog;
        auto sink = std::make_unique<platform::NullSoundSink>();
        sink_ = sink.get();
        platform::SetSoundSink(std::move(sink));
        cwd_ = std::make_unique<test::ScopedCurrentDir>(here_.path());
        g_programDir = program_.path();
        g_soundsOn = 1;
    }
    void TearDown() override {
        ResetSounds();
        platform::SetSoundSink(std::make_unique<platform::NullSoundSink>());
        cwd_.reset();
        ResetServices();
        ResetDefinitionFiles();
    }
    const std::uint8_t* SlotData(int slot) { return g_sounds[static_cast<std::size_t>(slot)].clip.data; }

    test::TempDir here_;
    test::TempDir program_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
    platform::NullSoundSink* sink_ = nullptr;
};

TEST_F(SoundsThreaded, LoadingOpensEachFileOnceFromTheCurrentFolderBeforeTheProgramFolder) {
    here_.write("aircut1.wav", SmallWave(100, 1));
    program_.write("aircut1.wav", SmallWave(200, 2));
    program_.write("cutting1.wav", SmallWave(300, 3));
    here_.write("WORKSET.WAV", SmallWave(40, 4));  // names are matched without regard to case

    g_soundsOn = 0;
    LoadSounds();
    EXPECT_TRUE(SoundFileOpenAttempts().empty());
    EXPECT_EQ(g_soundsLoaded, 0);

    g_soundsOn = 1;
    LoadSounds();
    EXPECT_EQ(g_soundsLoaded, 1);
    EXPECT_EQ(g_sounds[0].clip.frames, 100u);  // both folders: the current one wins
    EXPECT_EQ(g_sounds[1].clip.frames, 300u);  // only in the program folder
    EXPECT_EQ(g_sounds[19].clip.frames, 40u);
    EXPECT_TRUE(g_sounds[2].block.empty());
    // A file found in the current folder is not looked for again; one missing there is tried in
    // the program folder: 20 bare names and 18 program-folder paths.
    const std::vector<std::string>& tried = SoundFileOpenAttempts();
    ASSERT_EQ(tried.size(), 38u);
    EXPECT_EQ(tried[0], "aircut1.wav");
    EXPECT_EQ(tried[1], "cutting1.wav");
    EXPECT_EQ(tried[2], program_.file("cutting1.wav"));

    LoadSounds();
    EXPECT_EQ(SoundFileOpenAttempts().size(), 38u);
    EXPECT_TRUE(s_log.empty());
}

TEST_F(SoundsThreaded, ADamagedFileIsLoggedOnceAndPlaysNothing) {
    std::string lying = SmallWave(50, 7);
    lying[lying.size() - 54] = '\x7F';  // the data size now claims far more than the file holds
    here_.write("pokin.wav", lying);
    here_.write("workset.wav", "RIFF");
    LoadSounds();
    ASSERT_EQ(s_log.size(), 2u);
    EXPECT_NE(s_log[0].find("pokin.wav"), std::string::npos);
    EXPECT_NE(s_log[1].find("workset.wav"), std::string::npos);
    EXPECT_EQ(g_sounds[13].block.size(), lying.size());  // kept as stored
    PlaySoundToEnd("pokin.wav");
    EXPECT_EQ(sink_->Record().framesWritten, 0u);
}

TEST_F(SoundsThreaded, ToItsEndReturnsWhenEveryFrameWasPlayedAndTheAlarmIsABuiltInTone) {
    here_.write("toolchg.wav", SmallWave(300, 2));
    LoadSounds();
    PlaySoundToEnd("toolchg.wav");
    platform::NullSinkRecord r = sink_->Record();
    EXPECT_EQ(r.framesWritten, 300u);
    EXPECT_EQ(r.byteSum, 600u);
    ASSERT_EQ(r.opens.size(), 1u);
    EXPECT_EQ(r.opens[0], (platform::PcmFormat{1, 8000, 8}));
    // The alarm plays without any file: 0.15 s at 22050 Hz.
    PlaySoundToEnd("SystemHand");
    r = sink_->Record();
    EXPECT_EQ(r.framesWritten, 300u + 3307u);
    EXPECT_EQ(r.opens.back(), (platform::PcmFormat{1, 22050, 16}));
    EXPECT_EQ(platform::CurrentPlayerState().data, nullptr);
}

TEST_F(SoundsThreaded, ANewSoundReplacesTheLoopAndAnEmptySlotOnlyEndsIt) {
    here_.write("aircut1.wav", SmallWave(400, 1));
    here_.write("hake.wav", SmallWave(400, 5));
    LoadSounds();  // no cutting1.wav
    PlaySoundLoop("aircut1.wav");
    platform::PlayerState s = platform::CurrentPlayerState();
    EXPECT_EQ(s.data, SlotData(0));
    EXPECT_EQ(s.mode, platform::PlayMode::loop);
    PlaySoundLoop("hake.wav");
    EXPECT_EQ(platform::CurrentPlayerState().data, SlotData(5));
    PlaySoundLoop("aircut1.wav");
    // Cutting without its file: silent, and the air-cut loop has ended.
    PlaySoundLoop("cutting1.wav");
    EXPECT_EQ(platform::CurrentPlayerState().data, nullptr);
    StopSound();
    EXPECT_EQ(platform::CurrentPlayerState().data, nullptr);
}

TEST_F(SoundsThreaded, FreeingDuringALoopStopsThePlayerBeforeTheBlocksGo) {
    here_.write("grinder1.wav", SmallWave(4000, 9));
    LoadSounds();
    PlaySoundLoop("grinder1.wav");
    ASSERT_EQ(platform::CurrentPlayerState().data, SlotData(2));
    // The sink reads every byte it is given: a block freed under it is a sanitizer error.
    FreeSounds();
    EXPECT_EQ(platform::CurrentPlayerState().data, nullptr);
    EXPECT_TRUE(g_sounds[2].block.empty());
    EXPECT_EQ(g_soundsLoaded, 1);  // the flag stays: a later LoadSounds reads nothing
    const std::uint64_t sum = sink_->Record().byteSum;
    EXPECT_EQ(sum % 9, 0u);
    PlaySoundFromMemory("grinder1.wav");
    EXPECT_EQ(sink_->Record().byteSum, sum);
}

// The menu switch: on loads the table once (sounds were off at start), off ends a loop at once.
class SoundCommandThreaded : public test::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ResetSounds();
        platform::SetSoundSink(std::make_unique<platform::NullSoundSink>());
        cwd_ = std::make_unique<test::ScopedCurrentDir>(here_.path());
        g_appServices.loadSounds = LoadSounds;
        g_appServices.freeSounds = FreeSounds;
    }
    void TearDown() override {
        ResetSounds();
        cwd_.reset();
        AppFixture::TearDown();
    }
    test::TempDir here_;
    std::unique_ptr<test::ScopedCurrentDir> cwd_;
};

TEST_F(SoundCommandThreaded, SwitchingOnLoadsTheTableOnceAndSwitchingOffEndsALoop) {
    here_.write("grinder1.wav", SmallWave(8000, 3));
    g_soundsOn = 0;
    ASSERT_TRUE(platform::RegisterWindowClass({"KIRVEX", MainWndProc}));
    ASSERT_EQ(CreateMainWindow(platform::SW_SHOWDEFAULT), 1);
    EXPECT_TRUE(SoundFileOpenAttempts().empty());
    platform::SendMessage(g_mainWindow, platform::WM_COMMAND, 32794, 0);
    EXPECT_EQ(g_soundsOn, 1);
    EXPECT_EQ(g_soundsLoaded, 1);
    const std::size_t opened = SoundFileOpenAttempts().size();
    EXPECT_EQ(opened, 39u);  // one found in the current folder, 19 tried in both
    PlaySoundLoop("grinder1.wav");
    EXPECT_EQ(platform::CurrentPlayerState().data, g_sounds[2].clip.data);
    platform::SendMessage(g_mainWindow, platform::WM_COMMAND, 32794, 0);
    EXPECT_EQ(g_soundsOn, 0);
    EXPECT_EQ(platform::CurrentPlayerState().data, nullptr);
    // On again: the table stays as it was read; no file is opened.
    platform::SendMessage(g_mainWindow, platform::WM_COMMAND, 32794, 0);
    EXPECT_EQ(SoundFileOpenAttempts().size(), opened);
}

}  // namespace
}  // namespace kx
