#include "core/MidiControl.h"

#include <algorithm>

#include "core/LinkedPairs.h"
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

ControllerWrites controllerWrites(int32_t controller, int32_t n, bool linked) {
    ControllerWrites writes;
    const int32_t index = parameterOfController(controller);
    if (index < 0) return writes;
    const float value = controllerValue(index, n);
    writes.index[0] = index;
    writes.value[0] = value;
    writes.count = 1;
    const int32_t partner = linkPartner(index);
    if (partner >= 0 && linked) {
        writes.index[1] = partner;
        writes.value[1] = partnerValue(index, value);
        writes.count = 2;
    }
    return writes;
}

}  // namespace corvane
