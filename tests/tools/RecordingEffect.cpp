#include "tests/tools/RecordingEffect.h"

#include <cstdio>

namespace corvane::render::test {

namespace {

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

}  // namespace

void RecordingEffect::setProgram(int32_t program) {
    calls.push_back("program " + std::to_string(program));
    for (int32_t i = 0; i < kNumParams; ++i) values_[i] = kParameters[i].defaultValue;
}

void RecordingEffect::setParameter(int32_t index, float value) {
    calls.push_back("set " + std::to_string(index) + " " + number(value));
    values_[index] = value;
}

void RecordingEffect::log(std::string call, const BlockTime& time) {
    if (time.hasTempo) call += " tempo " + number(time.tempoBpm);
    if (time.hasPosition) call += " ppq " + number(time.positionQuarters);
    calls.push_back(call);
}

void RecordingEffect::setProcessing(float sampleRate, int32_t largestBlock) {
    calls.push_back("processing " + number(sampleRate) + " " + std::to_string(largestBlock));
}

void RecordingEffect::resume(int32_t outputLatency, const BlockTime& time) {
    log("resume " + std::to_string(outputLatency), time);
}

void RecordingEffect::sendControlChanges(const std::vector<ControlChange>& changes) {
    std::string call = "cc";
    for (const ControlChange& change : changes) {
        call += " " + std::to_string(change.controller) + "=" + std::to_string(change.value);
        if (change.controller < kNumParams) values_[change.controller] = static_cast<float>(change.value) / 127.0f;
    }
    calls.push_back(call);
}

void RecordingEffect::processReplacing(float* const* inputs, float* const* outputs, int32_t frames,
                                       const BlockTime& time) {
    log("block " + std::to_string(frames), time);
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] * values_[kMainMix];
}

void RecordingEffect::processAdding(float* const* inputs, float* const* outputs, int32_t frames,
                                    const BlockTime& time) {
    log("add " + std::to_string(frames), time);
    for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < frames; ++i) outputs[c][i] += inputs[c][i] * values_[kMainMix];
}

}  // namespace corvane::render::test
