// A port that keeps the parameters as plain values and writes down what
// the model asks of it; a view that holds the controls' values by tag.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "panel/PanelModel.h"

namespace corvane::test {

class RecordingPort : public PanelPort {
public:
    RecordingPort() {
        for (int32_t i = 0; i < kNumParams; ++i) values[i] = kParameters[i].defaultValue;
    }

    // The host or the engine changes a parameter: it is flagged.
    void hostSets(int32_t index, float value) {
        values[index] = value;
        changed |= uint64_t{1} << index;
    }
    // What the model set since the last call: "i=v" for an automated set,
    // "quiet i=v" for one the host is not told of.
    std::string take() {
        std::string out = log.str();
        log.str("");
        return out.empty() ? out : out.substr(0, out.size() - 1);
    }

    float getParameter(int32_t index) const override { return values[index]; }
    void setParameterAutomated(int32_t index, float value) override {
        log << index << '=' << value << ' ';
        hostSets(index, value);
    }
    void setParameterQuietly(int32_t index, float value) override {
        log << "quiet " << index << '=' << value << ' ';
        hostSets(index, value);
    }
    void beginEdit(int32_t index) override { log << 'b' << index << ' '; }
    void endEdit(int32_t index) override { log << 'e' << index << ' '; }
    float sampleRate() const override { return 44100.0f; }
    float delayTimeMs(int32_t line) const override {
        const int32_t range = line == 0 ? kDlyLRange : kDlyRRange;
        const int32_t time = line == 0 ? kDlyLTime : kDlyRTime;
        return kDelayRangesMs[static_cast<size_t>(clampedStep(range, values[range]))] * values[time];
    }
    uint64_t takeChangedParameters() override {
        const uint64_t bits = changed;
        changed = 0;
        return bits;
    }
    bool takeOutOfRange(TempoTarget target, bool& on) override {
        const auto i = static_cast<size_t>(target);
        on = outOfRange[i];
        const bool news = outOfRangeNews[i];
        outOfRangeNews[i] = false;
        return news;
    }
    void takeInputPeaks(float& left, float& right) override {
        left = peaks[0];
        right = peaks[1];
        peaks = {0.0f, 0.0f};
    }

    void flagOutOfRange(TempoTarget target, bool on) {
        outOfRange[static_cast<size_t>(target)] = on;
        outOfRangeNews[static_cast<size_t>(target)] = true;
    }

    std::array<float, kNumParams> values{};
    uint64_t changed = 0;
    std::array<bool, 3> outOfRange{};
    std::array<bool, 3> outOfRangeNews{};
    std::array<float, 2> peaks{};
    std::ostringstream log;
};

class RecordingView : public PanelView {
public:
    float controlValue(int32_t tag) const override {
        const auto found = values.find(tag);
        return found == values.end() ? 0.0f : found->second;
    }
    void setControlValue(int32_t tag, float value) override { values[tag] = value; }

    // The readout as text: digits, blanks as spaces, lit points and colons.
    std::string readout() const {
        auto shown = [](float v, float scale) {
            const auto f = static_cast<int32_t>(std::lround(v * scale));
            return f == 0 ? ' ' : f == 11 && scale == 12.0f ? '-' : f == 12 ? '+' : static_cast<char>('0' + f - 1);
        };
        std::string text(1, shown(controlValue(kTagDigit1), 12.0f));
        for (int32_t i = 0; i < 3; ++i) {
            if (controlValue(kTagPoint1 + i) != 0.0f) text += '.';
            if (controlValue(kTagColon1 + i) != 0.0f) text += ':';
            text += shown(controlValue(kTagDigit2 + i), 10.0f);
        }
        return text;
    }

    std::map<int32_t, float> values;
};

}  // namespace corvane::test
