#include "MidiControl.h"

#include <algorithm>
#include <array>

#include "Parameters.h"

namespace corvane {

namespace {

// Controller number of each parameter, in parameter order.
constexpr std::array<int8_t, kNumParams> kControllerOfParam{
    20, 22, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 35, 41, 44, 45, 46,  47,  48,  49,  50,  51,  52,  53,  54,
    55, 56, 57, 58, 59, 60, 61, 62, 63, 75, 76, 77, 78, 79, 85, 86, 87, 88, 89, 90, 102, 103, 104, 105, 106};

constexpr std::array<int8_t, 128> kParamOfController = [] {
    std::array<int8_t, 128> table{};
    for (int8_t& entry : table) entry = -1;
    for (int32_t i = 0; i < kNumParams; ++i) table[kControllerOfParam[i]] = static_cast<int8_t>(i);
    return table;
}();

// Parameters with more steps than this take the controller as a fraction.
constexpr int32_t kMostControllerSteps = 13;
constexpr float kControllerScale = 1.0f / 127.0f;

}  // namespace

int32_t parameterOfController(int32_t controller) {
    return controller >= 0 && controller < 128 ? kParamOfController[controller] : -1;
}

float controllerValue(int32_t index, int32_t n) {
    const ParameterInfo& p = kParameters[index];
    switch (p.kind) {
        case ParamKind::Trigger: return 1.0f;
        case ParamKind::Switch: return n == 0 ? 0.0f : 1.0f;
        case ParamKind::Stepped:
            if (p.steps <= kMostControllerSteps)
                return static_cast<float>(std::min(n, p.steps - 1)) / static_cast<float>(p.divisor);
            break;
        case ParamKind::Continuous: break;
    }
    return static_cast<float>(n) * kControllerScale;
}

int32_t linkPartner(int32_t index) {
    constexpr int32_t kPairs[][2] = {{kDlyLFb, kDlyRFb},         {kDlyLFbPan, kDlyRFbPan}, {kDlyLFbInv, kDlyRFbInv},
                                     {kDlyLDlyInv, kDlyRDlyInv}, {kDlyLMode, kDlyRMode},   {kDlyLNum, kDlyRNum},
                                     {kDlyLDen, kDlyRDen},       {kDlyLRange, kDlyRRange}, {kDlyLTime, kDlyRTime}};
    for (const auto& pair : kPairs) {
        if (pair[0] == index) return pair[1];
        if (pair[1] == index) return pair[0];
    }
    return -1;
}

float partnerValue(int32_t index, float value) {
    return index == kDlyLFbPan || index == kDlyRFbPan ? 1.0f - value : value;
}

}  // namespace corvane
