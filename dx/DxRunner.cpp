#include "DxRunner.h"

#include <algorithm>

namespace corvane::dx {

namespace {
constexpr DWORD kLeftMeter = kNumParams;
constexpr DWORD kRightMeter = kNumParams + 1;
}  // namespace

DxRunner::DxRunner(MediaParams& params) : params_(params), engine_(EngineForm::DirectX) {}

void DxRunner::allocate(int32_t sampleRate) {
    engine_.resume(static_cast<float>(sampleRate), DelayEngine::kDefaultLatency);
}

void DxRunner::release() { engine_.suspend(); }

void DxRunner::renderStereo(float* frames, int32_t count, bool inputSilent) {
    params_.currentValues(values_.data());
    engine_.runDirectX(frames, count, values_.data(), inputSilent);
    params_.SetParam(kLeftMeter, values_[kLeftMeter]);
    params_.SetParam(kRightMeter, values_[kRightMeter]);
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
