#include "core/LinkedPairs.h"

#include "params/Parameters.h"

namespace corvane {

int32_t linkPartner(int32_t index) { return isParam(index) ? kParameters[index].partner : -1; }

float partnerValue(int32_t index, float value) {
    return index == kDlyLFbPan || index == kDlyRFbPan ? 1.0f - value : value;
}

}  // namespace corvane
