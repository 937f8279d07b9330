// The panel's port on the property page: the filter reached through its
// media parameters, read with GetParam and written through the capture
// callback, so that the host can record every change as automation. The
// filter publishes choices as whole step numbers; the port hands the panel
// the core's normalised values and converts at its edge.
//
// Runs on the host's interface thread only.
#pragma once

#include <array>
#include <cstdint>

#include "dx/kit/ComTypes.h"
#include "panel/PanelPort.h"

namespace corvane::dx {

// The published value of a normalised one: the exact inverse of
// normalisedValue, so that a step the filter publishes past the parameter's
// table (a denominator's step 13) comes back as it went.
float publishedOf(int32_t index, float normalised);

class PagePort : public PanelPort {
public:
    // The filter's interfaces, or null: the caller keeps them referenced.
    // Without the media parameters nothing is written either.
    void setObjects(IMediaParams* params, IParamCaptureCallback* capture);
    bool readsFilter() const { return params_ != nullptr; }
    bool writesFilter() const { return capture_ != nullptr; }

    // 0 while the page has no media parameters.
    float getParameter(int32_t index) const override;
    // The value alone: a control's drag brackets it with beginEdit and endEdit.
    void setParameterAutomated(int32_t index, float value) override;
    // Straight to the filter, past the host's capture.
    void setParameterQuietly(int32_t index, float value) override;
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    // The page reads no engine: the filter's default rate, and the delay
    // each line's range and time give.
    float sampleRate() const override;
    float delayTimeMs(int32_t line) const override;

    // The page keeps no copy of the values: every parameter reads as changed.
    uint64_t takeChangedParameters() override;
    // The filter reports no clamping: the port judges the note values it
    // reads, a delay's past the longest delay and the LFO's past its rates.
    bool takeOutOfRange(TempoTarget target, bool& on) override;
    // The meter slots, each read and then reset so that the filter starts a
    // new peak.
    void takeInputPeaks(float& left, float& right) override;

private:
    float published(int32_t index) const;
    float takePeak(int32_t slot);

    IMediaParams* params_ = nullptr;
    IParamCaptureCallback* capture_ = nullptr;
    std::array<bool, 3> outOfRange_{};  // by TempoTarget, as last reported
};

}  // namespace corvane::dx
