// The inputs programs are measured on, generated so that no audio file is
// needed: a drum loop, noise bursts, clicks and a sine, all at 44100 Hz.
#pragma once

#include <cstdint>

#include "tools/Wav.h"

namespace corvane::measure {

using render::StereoAudio;

constexpr uint32_t kRate = 44100;

uint64_t framesOf(double seconds);

// Kick, snare and eighth-note hats at 120 BPM, the same on both sides,
// peaking at peakDb dBFS, followed by silenceSeconds of silence.
StereoAudio drumLoop(double loopSeconds, double silenceSeconds, double peakDb);

// White noise of rmsDb dBFS RMS on both sides, then silence.
StereoAudio noiseBurst(double rmsDb, double burstSeconds, double silenceSeconds);

// One sample of the given height on each side at frame 0, then silence.
StereoAudio click(float left, float right, double seconds);

// A sine on both sides, then silence.
StereoAudio sine(double hz, double rmsDb, double toneSeconds, double silenceSeconds);

}  // namespace corvane::measure
