#include "vst/MidiControl.h"

#include <algorithm>

#include "params/Parameters.h"

namespace corvane {

namespace {

constexpr float kControllerScale = 1.0f / 127.0f;

}  // namespace

int32_t parameterOfController(int32_t controller) {
    for (int32_t i = 0; i < kNumParams; ++i)
        if (kParameters[i].controller == controller) return i;
    return -1;
}

float controllerValue(int32_t index, int32_t n) {
    const ParameterInfo& p = kParameters[index];
    switch (p.kind) {
        case ParamKind::Trigger: return 1.0f;
        case ParamKind::Switch: return n == 0 ? 0.0f : 1.0f;
        case ParamKind::Stepped:
            if (isStepList(p))
                return static_cast<float>(std::min(n, p.steps - 1)) / static_cast<float>(p.divisor);
            break;
        case ParamKind::Continuous: break;
    }
    return static_cast<float>(n) * kControllerScale;
}

}  // namespace corvane
