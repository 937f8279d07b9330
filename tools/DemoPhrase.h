// A short stereo phrase synthesised in code, so that a render needs no file.
#pragma once

#include "tools/Wav.h"

namespace corvane::render {

constexpr uint32_t kDemoSampleRate = 44100;

// Three seconds at 44100 Hz: plucked notes panned across the stereo field
// and two clicks, whose echoes are easy to hear. The same samples on every call.
StereoAudio demoPhrase();

}  // namespace corvane::render
