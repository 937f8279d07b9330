// A media-parameter object standing alone, as the tests drive it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "dx/MediaParams.h"

namespace corvane::dx::test {

constexpr REFERENCE_TIME kSecond = 10000000;

inline MP_ENVELOPE_SEGMENT segment(double startSeconds, double endSeconds, float from, float to,
                                   MP_CURVE_TYPE curve = MP_CURVE_LINEAR) {
    return {static_cast<REFERENCE_TIME>(startSeconds * kSecond), static_cast<REFERENCE_TIME>(endSeconds * kSecond),
            from, to, curve, 0};
}

// A new object and the calls the tests make on it.
class Params {
public:
    Params() : params(new MediaParams(nullptr)) { params->NonDelegatingAddRef(); }
    ~Params() { params->NonDelegatingRelease(); }
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;

    float get(DWORD index) {
        MP_DATA value = -1.0f;
        EXPECT_EQ(params->GetParam(index, &value), S_OK) << index;
        return value;
    }
    void add(DWORD index, std::vector<MP_ENVELOPE_SEGMENT> segments) {
        ASSERT_EQ(params->AddEnvelope(index, static_cast<DWORD>(segments.size()), segments.data()), S_OK);
    }
    void at(double seconds) { params->updateValuesForSample(static_cast<int64_t>(seconds * 44100.0 + 0.5)); }

    MediaParams* params;
};

class MediaParamsTest : public ::testing::Test, public Params {};

}  // namespace corvane::dx::test
