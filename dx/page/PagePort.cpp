#include "dx/page/PagePort.h"

#include <cmath>

#include "dx/MediaParams.h"
#include "panel/PageNotes.h"
#include "dx/ParamInfo.h"
#include "params/Quantities.h"

namespace corvane::dx {

float publishedOf(int32_t index, float normalised) {
    if (!isParam(index)) return normalised;
    const ParameterInfo& p = kParameters[index];
    if (isStepList(p)) return std::floor(normalised * static_cast<float>(p.divisor) + 0.5f);
    return publishedValue(index, normalised);
}

void PagePort::setObjects(IMediaParams* params, IParamCaptureCallback* capture) {
    params_ = params;
    capture_ = params ? capture : nullptr;
}

float PagePort::published(int32_t index) const {
    MP_DATA value = 0.0f;
    if (params_) params_->GetParam(static_cast<DWORD>(index), &value);
    return value;
}

float PagePort::getParameter(int32_t index) const {
    return isParam(index) ? normalisedValue(index, published(index)) : published(index);
}

void PagePort::setParameterAutomated(int32_t index, float value) {
    if (!capture_) return;
    DWORD i = static_cast<DWORD>(index);
    MP_DATA v = publishedOf(index, value);
    capture_->ValuesChanged(1, &i, &v);
}

void PagePort::setParameterQuietly(int32_t index, float value) {
    if (params_) params_->SetParam(static_cast<DWORD>(index), publishedOf(index, value));
}

void PagePort::beginEdit(int32_t index) {
    DWORD i = static_cast<DWORD>(index);
    if (capture_) capture_->BeginCapture(1, &i);
}

void PagePort::endEdit(int32_t index) {
    DWORD i = static_cast<DWORD>(index);
    if (capture_) capture_->EndCapture(1, &i);
}

float PagePort::sampleRate() const { return static_cast<float>(MediaParams::kDefaultSampleRate); }

float PagePort::delayTimeMs(int32_t line) const {
    const int32_t range = line == 0 ? kDlyLRange : kDlyRRange;
    const int32_t time = line == 0 ? kDlyLTime : kDlyRTime;
    return delayRangeMs(static_cast<int32_t>(published(range))) * published(time);
}

uint64_t PagePort::takeChangedParameters() { return params_ ? (uint64_t{1} << kNumParams) - 1 : 0; }

bool PagePort::takeOutOfRange(TempoTarget target, bool& on) {
    on = false;
    if (params_) {
        switch (target) {
            case TempoTarget::Lfo: on = noteLfoOverRange(*this); break;
            case TempoTarget::LeftLine: on = noteDelayOverRange(*this, 0); break;
            case TempoTarget::RightLine: on = noteDelayOverRange(*this, 1); break;
        }
    }
    bool& last = outOfRange_[static_cast<size_t>(target)];
    const bool news = on != last;
    last = on;
    return news;
}

float PagePort::takePeak(int32_t slot) {
    const float peak = published(slot);
    if (params_) params_->SetParam(static_cast<DWORD>(slot), 0.0f);
    return peak;
}

void PagePort::takeInputPeaks(float& left, float& right) {
    left = takePeak(kMeterLeft);
    right = takePeak(kMeterRight);
}

}  // namespace corvane::dx
