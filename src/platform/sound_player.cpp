/*
 * Plays one clip at a time on a background thread. Callers leave a request under mutex_, raise
 * serial_ and signal changed_; Run copies the request, lets go of the lock and has PlayOne feed
 * the sink in chunks until the clip ends or serial_ has moved on. busy_ and finished_ carry the
 * answer back to callers that wait for silence or for a clip's end. The free functions for playing
 * share one static Player, while the null sink and the alarm tone need nothing from it.
 */
#include "platform/sound_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <thread>

#include "platform/system_facts.h"

namespace kx::platform {

namespace {

// Frames handed to the sink at a time: small enough that a new sound pre-empts quickly.
constexpr std::size_t kChunkFrames = 512;

class Player {
  public:
    // quit_ wakes an idle Run and makes Superseded true, so even a looping clip ends. The join
    // comes before the sink is closed because the thread may still be writing to it.
    ~Player() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
            ++serial_;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (sink_) sink_->Close();
    }

    void SetSink(std::unique_ptr<SoundSink> sink) {
        Stop();
        std::unique_lock<std::mutex> lock(mutex_);
        // The thread touches the sink only while busy; Stop waited for that to end.
        if (sink_) sink_->Close();
        sink_ = std::move(sink);
        // The new sink has not been opened, so the format noted for the old one must not let
        // PlayOne skip Open.
        openFormat_ = PcmFormat{};
        clipsStarted_ = 0;
    }

    void Play(const WaveClip& clip, PlayMode mode) {
        std::unique_lock<std::mutex> lock(mutex_);
        EnsureThread();
        // This copies the pointer, not the samples: the caller's bytes must stay valid while the
        // clip plays.
        request_ = clip;
        requestMode_ = mode;
        requestActive_ = clip.frames > 0;
        // The number identifies this request. If it is 5 and another Play makes serial_ 6, PlayOne
        // drops clip 5 and a toEnd caller waiting on 5 returns early.
        const std::uint64_t mine = ++serial_;
        changed_.notify_all();
        if (!requestActive_) {
            changed_.wait(lock, [&] { return !busy_; });
            return;
        }
        if (mode == PlayMode::toEnd)
            changed_.wait(lock, [&] { return finished_ >= mine || serial_ != mine; });
    }

    void Stop() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Clearing the request keeps Run from starting it, and the new serial interrupts a clip
        // already under way. If the thread was never started, busy_ is false and the wait ends at
        // once.
        requestActive_ = false;
        ++serial_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !busy_; });
    }

    PlayerState State() {
        std::lock_guard<std::mutex> lock(mutex_);
        PlayerState s;
        s.clipsStarted = clipsStarted_;
        if (requestActive_) {
            s.data = request_.data;
            s.mode = requestMode_;
        }
        return s;
    }

  private:
    void EnsureThread() {
        if (!thread_.joinable())
            thread_ = std::thread([this] {
                // Only the window's thread is bound by -G.
                UseProcessProcessors();
                Run();
            });
    }

    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        std::uint64_t done = 0;
        for (;;) {
            // A request made during playback is not lost: serial_ then differs from done and the
            // wait passes at once. Only the newest is taken; earlier ones are skipped.
            changed_.wait(lock, [&] { return quit_ || (requestActive_ && serial_ != done); });
            if (quit_) return;
            const WaveClip clip = request_;
            const PlayMode mode = requestMode_;
            const std::uint64_t mine = serial_;
            busy_ = true;
            ++clipsStarted_;
            if (!sink_) sink_ = MakeAlsaSink();
            // Superseded takes this same mutex, so holding it here would deadlock, and Play and
            // Stop could not interrupt.
            lock.unlock();
            PlayOne(clip, mode, mine);
            lock.lock();
            busy_ = false;
            done = mine;
            finished_ = mine;
            // A newer request must stay active for the next round.
            if (serial_ == mine) requestActive_ = false;
            changed_.notify_all();
        }
    }

    void PlayOne(const WaveClip& clip, PlayMode mode, std::uint64_t mine) {
        // Clips of the same format in a row reuse the open device.
        if (!(clip.format == openFormat_)) {
            if (!sink_->Open(clip.format)) {
                openFormat_ = PcmFormat{};
                return;
            }
            openFormat_ = clip.format;
        }
        const std::size_t frameBytes =
            static_cast<std::size_t>(clip.format.channels) * (clip.format.bitsPerSample / 8);
        do {
            // A clip of 3307 frames goes out as six chunks of 512 and a last one of 235, with a
            // check for a newer request before each.
            for (std::size_t at = 0; at < clip.frames; at += kChunkFrames) {
                if (Superseded(mine)) {
                    sink_->Drop();
                    return;
                }
                const std::size_t n = std::min(kChunkFrames, clip.frames - at);
                if (!sink_->Write(clip.data + at * frameBytes, n)) {
                    // A device that failed is opened afresh for the next sound.
                    sink_->Close();
                    openFormat_ = PcmFormat{};
                    return;
                }
            }
        } while (mode == PlayMode::loop);
        // Written frames may still be unheard. Waiting here makes finished_ mean heard, and lets a
        // new request cut the tail short.
        while (sink_->Pending() > 0) {
            if (Superseded(mine)) {
                sink_->Drop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool Superseded(std::uint64_t mine) {
        std::lock_guard<std::mutex> lock(mutex_);
        return quit_ || serial_ != mine;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::unique_ptr<SoundSink> sink_;
    PcmFormat openFormat_;  // player thread only, or under Stop
    WaveClip request_;
    PlayMode requestMode_ = PlayMode::once;
    bool requestActive_ = false;
    bool busy_ = false;
    bool quit_ = false;
    std::uint64_t serial_ = 0;
    std::uint64_t finished_ = 0;
    int clipsStarted_ = 0;
};

Player& ThePlayer() {
    static Player player;
    return player;
}

}  // namespace

bool NullSoundSink::Open(const PcmFormat& format) {
    std::lock_guard<std::mutex> lock(mutex_);
    record_.opens.push_back(format);
    rate_ = format.rate;
    frameBytes_ = static_cast<std::size_t>(format.channels) * (format.bitsPerSample / 8);
    return true;
}

bool NullSoundSink::Write(const std::uint8_t* frames, std::size_t frameCount) {
    int rate = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < frameCount * frameBytes_; ++i) record_.byteSum += frames[i];
        record_.framesWritten += frameCount;
        rate = rate_;
    }
    // 512 frames at 22050 Hz sleep 23219 microseconds. The lock is released first, so Record can
    // be read meanwhile.
    if (rate > 0)
        std::this_thread::sleep_for(
            std::chrono::microseconds(static_cast<long long>(frameCount) * 1000000 / rate));
    return true;
}

void NullSoundSink::Drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++record_.drops;
}

void NullSoundSink::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++record_.closes;
}

NullSinkRecord NullSoundSink::Record() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record_;
}

void SetSoundSink(std::unique_ptr<SoundSink> sink) {
    ThePlayer().SetSink(std::move(sink));
}
void PlayClip(const WaveClip& clip, PlayMode mode) {
    ThePlayer().Play(clip, mode);
}
void StopClip() {
    ThePlayer().Stop();
}
PlayerState CurrentPlayerState() {
    return ThePlayer().State();
}

const WaveClip& SystemAlarmClip() {
    // 0.15 s of a 880 Hz tone, 16-bit mono at 22050 Hz, fading out so it does not click.
    static const std::vector<std::uint8_t> samples = [] {
        constexpr int rate = 22050;
        constexpr int frames = rate * 15 / 100;
        std::vector<std::uint8_t> s(static_cast<std::size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            const double fade = 1.0 - static_cast<double>(i) / frames;
            const double v = std::sin(2.0 * 3.14159265358979 * 880.0 * i / rate) * 9000.0 * fade;
            const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
            // Low byte first, as 16-bit PCM is stored here: a sample of -2 is 0xFFFE and becomes
            // FE, FF.
            s[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(w & 0xFF);
            s[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(w >> 8);
        }
        return s;
    }();
    // The clip points into samples, which is static too and so outlives the call: 6614 bytes, 3307
    // frames.
    static const WaveClip clip{PcmFormat{1, 22050, 16}, samples.data(), samples.size(), samples.size() / 2};
    return clip;
}

}  // namespace kx::platform
