#pragma once
// Sound from memory: one background player thread plays a clip that lives in the caller's
// memory. A new clip pre-empts the one that is playing; "to its end" returns when the clip has
// been heard; a loop plays until something else is played or it is stopped. The thread writes
// to a sink: the sound device (ALSA), or a null sink that only notes what it was given.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/wave_file.h"

namespace kx::platform {

enum class PlayMode { once, toEnd, loop };

// Where the player's frames go. Every call comes from the player thread.
class SoundSink {
  public:
    virtual ~SoundSink() = default;
    // Makes the device ready for the format; false when there is no device or it refuses it.
    virtual bool Open(const PcmFormat& format) = 0;
    // Hands frames to the device, waiting while it is full; false when the device failed.
    virtual bool Write(const std::uint8_t* frames, std::size_t frameCount) = 0;
    // Frames written but not heard yet.
    virtual std::size_t Pending() = 0;
    // Forgets what was written and not heard yet.
    virtual void Drop() = 0;
    virtual void Close() = 0;
};

// The sound device of the desktop (ALSA "default").
std::unique_ptr<SoundSink> MakeAlsaSink();

// What a null sink was given, for the tests.
struct NullSinkRecord {
    std::vector<PcmFormat> opens;
    std::size_t framesWritten = 0;
    std::uint64_t byteSum = 0;  // the sum of every byte given: the sink reads what it is handed
    int drops = 0;
    int closes = 0;
};

// A sink without a device: it takes frames at the pace a device would (the clip's rate), so a
// loop does not spin, and notes everything in a record the tests read.
class NullSoundSink : public SoundSink {
  public:
    bool Open(const PcmFormat& format) override;
    bool Write(const std::uint8_t* frames, std::size_t frameCount) override;
    std::size_t Pending() override { return 0; }
    void Drop() override;
    void Close() override;
    NullSinkRecord Record() const;

  private:
    mutable std::mutex mutex_;
    NullSinkRecord record_;
    int rate_ = 0;
    std::size_t frameBytes_ = 1;
};

// The sink of the player; the sound device when none was set. Setting one stops what plays.
void SetSoundSink(std::unique_ptr<SoundSink> sink);

// Plays the clip; an empty clip (no frames) only ends what was playing. With PlayMode::toEnd the
// call returns when the clip has been played (at once without a device).
void PlayClip(const WaveClip& clip, PlayMode mode);
// Ends what is playing and returns only when the player no longer reads any clip's memory.
void StopClip();

// What the player is doing now: the clip's data (nullptr when silent) and its mode.
struct PlayerState {
    const std::uint8_t* data = nullptr;
    PlayMode mode = PlayMode::once;
    int clipsStarted = 0;  // clips the thread began to play since the sink was set
};
PlayerState CurrentPlayerState();

// The short built-in tone of the system alarm.
const WaveClip& SystemAlarmClip();

}  // namespace kx::platform
