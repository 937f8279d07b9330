// One media sample cut into runs at the automation change points. At each
// change point the envelopes are evaluated first and the run that ends
// there is rendered after, so every run takes the values of the point that
// ends it, and the frames after the last point those of that point: a
// segment is heard from the run before its start through the run that ends
// at its (inclusive) end.
#pragma once

#include <cstdint>
#include <vector>

#include "dx/kit/ComTypes.h"
#include "dx/MediaParams.h"

namespace corvane::dx {

class SampleRuns {
public:
    explicit SampleRuns(MediaParams& params) : params_(params) { points_.reserve(kReservedPoints); }

    // Calls render(offset, frames) for the non-empty runs of the sample whose
    // first frame is stream position `position`, offset counted from that
    // frame, in order. A failure of the change points or of an evaluation is
    // returned at once; a failure of render ends the cutting and is returned.
    template <class Render>
    HRESULT cut(int64_t position, int32_t frames, Render&& render) {
        HRESULT hr = params_.getChangePoints(position, position + frames, points_);
        if (FAILED(hr)) return hr;
        int64_t runStart = position;
        for (const int64_t point : points_) {
            hr = params_.updateValuesForSample(point);
            if (FAILED(hr)) return hr;
            if (point != runStart) {
                hr = render(static_cast<int32_t>(runStart - position), static_cast<int32_t>(point - runStart));
                if (FAILED(hr)) return hr;
                runStart = point;
            }
        }
        const int64_t end = position + frames;
        return runStart < end ? render(static_cast<int32_t>(runStart - position), static_cast<int32_t>(end - runStart))
                              : S_OK;
    }

private:
    // Room for the change points of a long sample without growing while streaming.
    static constexpr size_t kReservedPoints = 1024;

    MediaParams& params_;
    std::vector<int64_t> points_;
};

}  // namespace corvane::dx
