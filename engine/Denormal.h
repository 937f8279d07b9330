#pragma once

namespace corvane {

// Adding and removing 1e-18 in single precision turns magnitudes far below it
// into exactly 0 and leaves ordinary values alone: states stored through this
// never decay into denormals. A float, or each lane of a vector.
template <typename T>
inline T flushTiny(T x) {
    return (x + 1e-18f) - 1e-18f;
}

}  // namespace corvane
