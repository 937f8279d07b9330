#include "dx/DxRunner.h"

#include <algorithm>
#include <cmath>

namespace corvane::dx {

namespace {

// The filter's engine holds every value for a whole run, from the media
// parameters; its sine has the other polarity, its signs switch at the start
// of a run, and its delay times are those of the values as they stand.
EngineOptions filterEngine() {
    EngineOptions options;
    options.sineInverted = true;
    options.signsSwitchAtOnce = true;
    options.timesFollowValues = true;
    return options;
}

// A meter slot that holds no number starts from nothing.
float startingPeak(float x) { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

DxRunner::DxRunner(MediaParams& params) : params_(params), core_(filterEngine()) { core_.start(); }

void DxRunner::allocate(int32_t sampleRate) {
    core_.resume(static_cast<float>(sampleRate), CorvaneCore::kUnknownLatency);
}

void DxRunner::release() { core_.suspend(); }

void DxRunner::renderStereo(float* frames, int32_t count, bool inputSilent) {
    float peaks[2];
    params_.runValues(values_.data(), peaks);
    peaks[0] = startingPeak(peaks[0]);
    peaks[1] = startingPeak(peaks[1]);
    core_.processRun(values_.data(), frames, count, inputSilent, peaks);
    params_.SetParam(kMeterLeft, peaks[0]);
    params_.SetParam(kMeterRight, peaks[1]);
}

void DxRunner::render(float* frames, int32_t count, int32_t channels, bool inputSilent) {
    if (channels == 2) {
        renderStereo(frames, count, inputSilent);
        return;
    }
    for (int32_t done = 0; done < count;) {
        const int32_t piece = std::min(kMonoPieceFrames, count - done);
        for (int32_t i = 0; i < piece; ++i) stereo_[2 * i] = stereo_[2 * i + 1] = inputSilent ? 0.0f : frames[done + i];
        renderStereo(stereo_.data(), piece, inputSilent);
        for (int32_t i = 0; i < piece; ++i) frames[done + i] = 0.5f * (stereo_[2 * i] + stereo_[2 * i + 1]);
        done += piece;
    }
}

}  // namespace corvane::dx
