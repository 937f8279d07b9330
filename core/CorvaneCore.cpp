#include "core/CorvaneCore.h"

#include "params/ParameterText.h"

namespace corvane {

namespace {

ParameterProperties floatSteps(float step, float smallStep, float largeStep) {
    ParameterProperties p;
    p.kind = ParameterProperties::Kind::FloatSteps;
    p.step = step;
    p.smallStep = smallStep;
    p.largeStep = largeStep;
    return p;
}

// The larger of the value held and x, whichever thread got there first.
void raiseTo(std::atomic<float>& held, float x) {
    float seen = held.load(std::memory_order_relaxed);
    while (x > seen && !held.compare_exchange_weak(seen, x, std::memory_order_relaxed)) {
    }
}

}  // namespace

ParameterProperties parameterProperties(int32_t index) {
    if (!isParam(index)) return {};
    switch (index) {
        case kDlyLTime:
        case kDlyRTime: return floatSteps(0.0001f, 0.0001f, 0.1f);
        case kTempo: return floatSteps(0.005f, 0.001f, 0.005f);
        case kModEnvSpeed: return floatSteps(1.0f / 900.0f, 1.0f / 900.0f, 1.0f / 90.0f);
        default: break;
    }
    const ParameterInfo& info = kParameters[index];
    ParameterProperties p;
    switch (info.kind) {
        case ParamKind::Switch:
        case ParamKind::Trigger:
            p.kind = ParameterProperties::Kind::Switch;
            p.maxInteger = 1;
            p.stepInteger = 1;
            p.largeStepInteger = 1;
            break;
        case ParamKind::Stepped:
            p.kind = ParameterProperties::Kind::Integer;
            p.minInteger = 1;
            p.maxInteger = info.steps;
            p.stepInteger = 1;
            break;
        case ParamKind::Continuous: break;
    }
    return p;
}

CorvaneCore::CorvaneCore(const EngineOptions& options) : engine_(options) {
    engine_.setListener(this);
    bank_.applyAll(*this);
}

void CorvaneCore::start() {
    setProgram(0);
    engine_.suspend();
}

void CorvaneCore::getParameterDisplay(int32_t index, char* text) const {
    DisplayContext context;
    context.sampleRate = engine_.sampleRate();
    context.delayTimeMs[0] = engine_.delayTimeMs(0);
    context.delayTimeMs[1] = engine_.delayTimeMs(1);
    parameterDisplay(index, getParameter(index), context, text);
}

void CorvaneCore::parameterApplied(int32_t index, float) {
    if (!isParam(index)) return;
    for (auto& reader : changed_) reader[index / 32].fetch_or(uint32_t{1} << (index % 32), std::memory_order_release);
}

uint64_t CorvaneCore::takeChangedParameters(ChangeReader reader) {
    auto& own = changed_[static_cast<int32_t>(reader)];
    const uint64_t low = own[0].exchange(0, std::memory_order_acquire);
    const uint64_t high = own[1].exchange(0, std::memory_order_acquire);
    return low | high << 32;
}

void CorvaneCore::flagOutOfRange(TempoTarget target, bool on) {
    const auto t = static_cast<int32_t>(target);
    // A clamp that finds the state already on counts too: an editor forgets
    // the state while the line is out of note mode.
    if (outOfRange_[t].exchange(on, std::memory_order_relaxed) != on || on)
        outOfRangeChanged_[t].store(true, std::memory_order_release);
}

bool CorvaneCore::takeOutOfRange(TempoTarget target, bool& on) {
    const auto t = static_cast<int32_t>(target);
    const bool changed = outOfRangeChanged_[t].exchange(false, std::memory_order_acquire);
    on = outOfRange_[t].load(std::memory_order_relaxed);
    return changed;
}

// The engine keeps one set of peaks and clears it when read; what it gives
// is handed to every reader, and each reader clears only its own.
void CorvaneCore::takeInputPeaks(PeakReader reader, float& left, float& right) {
    float peaks[2];
    engine_.getInputPeaks(peaks[0], peaks[1]);
    for (auto& pending : pendingPeaks_)
        for (int32_t c = 0; c < 2; ++c) raiseTo(pending[c], peaks[c]);
    auto& own = pendingPeaks_[static_cast<int32_t>(reader)];
    left = own[0].exchange(0.0f, std::memory_order_relaxed);
    right = own[1].exchange(0.0f, std::memory_order_relaxed);
}

}  // namespace corvane
