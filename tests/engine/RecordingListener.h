#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "engine/EngineListener.h"

namespace corvane::test {

// Records every notification the engine sends, in order.
class RecordingListener : public EngineListener {
public:
    void parameterApplied(int32_t index, float value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        applied.emplace_back(index, value);
    }
    void flagOutOfRange(TempoTarget target, bool on) override {
        std::lock_guard<std::mutex> lock(mutex_);
        flags.emplace_back(target, on);
    }
    std::vector<int32_t> indices() const {
        std::vector<int32_t> out;
        for (auto [i, v] : applied) out.push_back(i);
        return out;
    }
    void clear() {
        applied.clear();
        flags.clear();
    }

    std::vector<std::pair<int32_t, float>> applied;
    std::vector<std::pair<TempoTarget, bool>> flags;

private:
    std::mutex mutex_;
};

}  // namespace corvane::test
