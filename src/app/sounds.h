#pragma once
// The program's sounds: twenty wave files read once into memory and played from there in the
// background, so that a run never touches the disk for a sound. Every caller plays only while
// g_soundsOn is set; these functions do not look at it (except LoadSounds).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave_file.h"

namespace kx {

constexpr int kSoundSlots = 20;

// One slot: the whole wave file as stored on disk (empty when it was not found), and its sound
// when the file could be read as one.
struct SoundSlot {
    std::vector<std::uint8_t> block;
    platform::WaveClip clip;  // no frames: plays nothing
};

extern int g_soundsLoaded;
extern std::array<SoundSlot, kSoundSlots> g_sounds;

// The file names of the slots, in slot order.
const std::array<const char*, kSoundSlots>& SoundFileNames();
// The slot of a file name, or -1.
int SoundSlotOf(const char* name);

// Fills the table once: each file from the current folder, else from the program folder.
void LoadSounds();
// Stops the player, waits until it no longer reads a slot, then releases the blocks.
void FreeSounds();

// The play forms. A name that has no sound (an empty slot, a file that was not a wave file)
// starts nothing and ends what was playing.
void PlaySoundFromMemory(const char* name);  // once, in the background
void PlaySoundToEnd(const char* name);       // returns when heard; "SystemHand" is the alarm tone
void PlaySoundLoop(const char* name);        // until stopped or replaced
void StopSound();                            // ends whatever is playing

// Every path a LoadSounds tried to open, in order, for the tests.
const std::vector<std::string>& SoundFileOpenAttempts();

// Installs the sounds into the seams of the main window, the run and the first paint.
void InstallSoundServices();

// Back to the start: the table freed, the flag and the attempts cleared.
void ResetSounds();

}  // namespace kx
