// The controls of a front panel as its behaviour sees them, by tag: their
// values 0..1; a switch's, a lamp's or a film strip's value is its position
// or frame / (frames - 1). A tag without a control reads 0 and ignores what
// is set.
#pragma once

#include <cstdint>

namespace corvane {

class PanelView {
public:
    virtual float controlValue(int32_t tag) const = 0;
    virtual void setControlValue(int32_t tag, float value) = 0;

protected:
    ~PanelView() = default;
};

}  // namespace corvane
