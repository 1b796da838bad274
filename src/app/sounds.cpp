/*
 * Loads the wave files into a table of slots and plays them by name. LoadSounds fills g_sounds
 * once; the play functions look the name up with SoundSlotOf and hand the slot's clip to the
 * platform player, which reads the slot's memory while it plays. For that reason the player is
 * stopped before slots are released. InstallSoundServices connects all this to the application,
 * the run and the first paint.
 */
#include "app/sounds.h"

#include <cstring>
#include <new>
#include <thread>

#include "app/app_services.h"
#include "run/run_observer.h"
#include "definitions/def_syntax.h"
#include "display/shaded_render.h"
#include "model/common.h"
#include "model/service_hooks.h"
#include "model/settings_values.h"
#include "platform/files.h"
#include "platform/sound_player.h"

namespace kx {

// Stays 1 after FreeSounds; only ResetSounds lets LoadSounds fill the table again.
int g_soundsLoaded = 0;
std::array<SoundSlot, kSoundSlots> g_sounds;

namespace {

std::vector<std::string> s_openAttempts;

// The position here is the slot number in g_sounds. RunLoop picks entries 0 and 1 by position, so
// a reordering changes which loop is heard.
const std::array<const char*, kSoundSlots> kNames = {
    "aircut1.wav", "cutting1.wav", "grinder1.wav", "grinder2.wav", "grindoff.wav", "hake.wav",   "hera1.wav",
    "hera2.wav",   "heraoku.wav",  "kanoku.wav",   "paper.wav",    "paperoku.wav", "pi.wav",     "pokin.wav",
    "toolchg.wav", "press.wav",    "touch.wav",    "welding.wav",  "weldoku.wav",  "workset.wav"};

// Reads the file at path into the block; false when it cannot be opened or read. A file that is
// there but is no wave file to hold in memory (a pipe, a device, gigabytes) is named in the log,
// as a damaged one is, and its sound stays silent.
bool ReadSoundFile(const std::string& path, std::vector<std::uint8_t>& block) {
    // Noted before the file is opened, so failed attempts are listed too.
    s_openAttempts.push_back(path);
    // Without a match on disk the path is tried as it was given.
    const std::string onDisk = platform::ResolveCaseInsensitive(path).value_or(path);
    std::string bytes;
    try {
        const platform::ReadRefusal why = platform::ReadRegularFile(onDisk, bytes, kMaxWaveFileBytes);
        if (why != platform::ReadRefusal::none) {
            if (IsNotAFileOfItsKind(why)) {
                const std::string line = "sound " + onDisk + " is not played: " + ReadRefusalText(why);
                WriteLogLine(line.c_str());
            }
            return false;
        }
        block.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        // Too little memory counts as an unreadable file: the block is left empty and start-up
        // goes on.
        block.clear();
        return false;
    }
    return true;
}

void LoadSlot(SoundSlot& slot, const char* name) {
    slot = SoundSlot{};
    // The program folder is tried only after the current folder has failed, also when a file there
    // was refused. If both fail the slot stays empty.
    if (!ReadSoundFile(name, slot.block) && !ReadSoundFile(g_programDir + name, slot.block)) return;
    std::string error;
    if (!platform::ReadWave(slot.block, slot.clip, error)) {
        const std::string line = std::string("sound ") + name + " is not played: " + error;
        WriteLogLine(line.c_str());
    }
}

const platform::WaveClip& ClipOf(const char* name) {
    // Static, because a reference to it is returned for names without a slot.
    static const platform::WaveClip none;
    const int slot = SoundSlotOf(name);
    return slot < 0 ? none : g_sounds[static_cast<std::size_t>(slot)].clip;
}

// The asynchronous forms give the player a moment to start before the caller goes on.
void Yield() {
    std::this_thread::yield();
}

void RunLoop(int sound) {
    // Sound 1 loops cutting1.wav; every other number loops aircut1.wav.
    PlaySoundLoop(sound == 1 ? kNames[1] : kNames[0]);
}
void FirstPaint() {
    PlaySoundToEnd("toolchg.wav");
}

}  // namespace

const std::array<const char*, kSoundSlots>& SoundFileNames() {
    return kNames;
}

int SoundSlotOf(const char* name) {
    // A null name ends as -1 here, so ClipOf answers the empty clip for it.
    if (name == nullptr) return -1;
    for (int i = 0; i < kSoundSlots; ++i)
        if (std::strcmp(kNames[static_cast<std::size_t>(i)], name) == 0) return i;
    return -1;
}

void LoadSounds() {
    if (g_soundsOn == 0 || g_soundsLoaded == 1) return;
    // Set before the files are read, so missing ones are not searched for again by a later call.
    g_soundsLoaded = 1;
    for (int i = 0; i < kSoundSlots; ++i)
        LoadSlot(g_sounds[static_cast<std::size_t>(i)], kNames[static_cast<std::size_t>(i)]);
}

void FreeSounds() {
    if (!g_soundsLoaded) return;
    // A background sound reads its slot until the player lets go of it.
    platform::StopClip();
    for (SoundSlot& s : g_sounds) s = SoundSlot{};
}

void PlaySoundFromMemory(const char* name) {
    platform::PlayClip(ClipOf(name), platform::PlayMode::once);
    Yield();
}

void PlaySoundToEnd(const char* name) {
    // Tested before the table is searched, since this name has no slot there.
    if (name != nullptr && std::strcmp(name, "SystemHand") == 0) {
        platform::PlayClip(platform::SystemAlarmClip(), platform::PlayMode::toEnd);
        return;
    }
    platform::PlayClip(ClipOf(name), platform::PlayMode::toEnd);
}

void PlaySoundLoop(const char* name) {
    platform::PlayClip(ClipOf(name), platform::PlayMode::loop);
    Yield();
}

void StopSound() {
    platform::StopClip();
}

const std::vector<std::string>& SoundFileOpenAttempts() {
    return s_openAttempts;
}

void InstallSoundServices() {
    g_appServices.loadSounds = LoadSounds;
    g_appServices.freeSounds = FreeSounds;
    g_runObserver.playLoop = RunLoop;
    g_runObserver.stopSounds = StopSound;
    g_runObserver.playToEnd = PlaySoundToEnd;
    g_runObserver.playOnce = PlaySoundFromMemory;
    display::g_paintHooks.firstPaintSound = FirstPaint;
}

void ResetSounds() {
    // The player must let go of the clips before the slots below are emptied.
    platform::StopClip();
    for (SoundSlot& s : g_sounds) s = SoundSlot{};
    g_soundsLoaded = 0;
    s_openAttempts.clear();
}

}  // namespace kx
