// What the host says of its time with a block.
#pragma once

namespace corvane {

// Host time supplied with a block; either part may be missing.
struct HostTime {
    bool hasTempo = false;
    float tempoBpm = 0.0f;
    bool hasPosition = false;
    double positionQuarters = 0.0;
};

}  // namespace corvane
