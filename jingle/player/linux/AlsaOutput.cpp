#include "jingle/player/linux/AlsaOutput.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <vector>

namespace corvane::jingle {

namespace {

// How often a write waiting for room looks whether the loop was stopped.
constexpr int kStopCheckMilliseconds = 50;
constexpr unsigned kLatencyMicroseconds = 200000;

bool sampleFormat(const WaveData& wave, snd_pcm_format_t& format) {
    if (wave.formatTag != 1) return false;
    if (wave.bitsPerSample == 16) format = SND_PCM_FORMAT_S16_LE;
    else if (wave.bitsPerSample == 8) format = SND_PCM_FORMAT_U8;
    else return false;
    return wave.channels > 0 && wave.blockAlign == wave.channels * wave.bitsPerSample / 8;
}

class Device {
public:
    ~Device() {
        if (pcm_) {
            snd_pcm_drop(pcm_);
            snd_pcm_close(pcm_);
        }
    }

    bool open(const WaveData& wave) {
        snd_pcm_format_t format;
        if (!sampleFormat(wave, format)) return false;
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            pcm_ = nullptr;
            return false;
        }
        frameBytes_ = wave.blockAlign;
        return snd_pcm_set_params(pcm_, format, SND_PCM_ACCESS_RW_INTERLEAVED, wave.channels, wave.sampleRate, 1,
                                  kLatencyMicroseconds) == 0;
    }

    // Returns once all of `samples` is in the device's buffer; false when the
    // device failed or the loop was stopped.
    bool write(Bytes samples, const LoopQueue& loop) {
        const uint8_t* data = samples.data;
        snd_pcm_uframes_t frames = samples.size / frameBytes_;
        while (frames > 0) {
            if (loop.stopped()) return false;
            snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, frames);
            if (written == -EAGAIN) {
                snd_pcm_wait(pcm_, kStopCheckMilliseconds);
                continue;
            }
            if (written < 0 && snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) return false;
            if (written < 0) continue;
            data += written * frameBytes_;
            frames -= written;
        }
        return true;
    }

private:
    snd_pcm_t* pcm_ = nullptr;
    size_t frameBytes_ = 0;
};

}  // namespace

void playOnAlsa(const WaveData& wave, LoopQueue& loop) {
    // Empty buffers would come back at once, over and over.
    if (wave.samples.size == 0) return;
    const std::vector<uint8_t> bufferA(wave.samples.data, wave.samples.data + wave.samples.size);
    const std::vector<uint8_t> bufferB(bufferA);
    Device device;
    if (!device.open(wave)) return;
    // A write returns as soon as its buffer is all queued in the device, that
    // is once the buffer before it has drained far enough.
    playLoop(
        loop,
        [&](Buffer buffer) {
            const std::vector<uint8_t>& samples = buffer == Buffer::a ? bufferA : bufferB;
            return device.write({samples.data(), samples.size()}, loop);
        },
        [] {});
}

}  // namespace corvane::jingle
