// The sound device: ALSA's "default" PCM, opened by the player thread for the format of the
// clip it plays. Without a device the program stays silent and says so once.

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdio>

#include "platform/sound_player.h"

namespace kx::platform {

namespace {

// ALSA's own messages would go to the terminal on every failed open; the one line below says it.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

std::atomic<bool> s_reported{false};

void ReportNoDevice(const char* what, int err) {
    if (s_reported.exchange(true)) return;
    std::fprintf(stderr, "kirvex: no sound device (ALSA %s: %s); sounds stay silent\n", what,
                 snd_strerror(err));
}

snd_pcm_format_t AlsaFormat(int bits) {
    switch (bits) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;
        default:
            return SND_PCM_FORMAT_S32_LE;
    }
}

class AlsaSink : public SoundSink {
  public:
    ~AlsaSink() override { Close(); }

    bool Open(const PcmFormat& format) override {
        Close();
        snd_lib_error_set_handler(QuietAlsa);
        int err = snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0);
        if (err < 0) {
            pcm_ = nullptr;
            ReportNoDevice("open", err);
            return false;
        }
        // Latency of a tenth of a second: a new sound pre-empts without an audible gap.
        err = snd_pcm_set_params(pcm_, AlsaFormat(format.bitsPerSample), SND_PCM_ACCESS_RW_INTERLEAVED,
                                 static_cast<unsigned>(format.channels), static_cast<unsigned>(format.rate),
                                 1, 100000);
        if (err < 0) {
            ReportNoDevice("format", err);
            Close();
            return false;
        }
        frameBytes_ = static_cast<std::size_t>(format.channels) * (format.bitsPerSample / 8);
        return true;
    }

    bool Write(const std::uint8_t* frames, std::size_t frameCount) override {
        if (pcm_ == nullptr) return false;
        while (frameCount > 0) {
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, frames, frameCount);
            if (n < 0) n = snd_pcm_recover(pcm_, static_cast<int>(n), 1);
            if (n < 0) return false;
            frames += static_cast<std::size_t>(n) * frameBytes_;
            frameCount -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::size_t Pending() override {
        if (pcm_ == nullptr) return 0;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) return 0;
        return static_cast<std::size_t>(delay);
    }

    void Drop() override {
        if (pcm_ == nullptr) return;
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
    }

    void Close() override {
        if (pcm_ == nullptr) return;
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
        // ALSA keeps its parsed configuration; a closed device needs none of it.
        snd_config_update_free_global();
    }

  private:
    snd_pcm_t* pcm_ = nullptr;
    std::size_t frameBytes_ = 1;
};

}  // namespace

std::unique_ptr<SoundSink> MakeAlsaSink() {
    return std::make_unique<AlsaSink>();
}

}  // namespace kx::platform
