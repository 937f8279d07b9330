// Figures of a stereo signal: levels, integrated loudness, spectrum
// centroid, the lag of an echo and the pitch of a tone.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/Wav.h"

namespace corvane::measure {

using render::StereoAudio;

constexpr double kSilentDb = -200.0;  // the level of digital silence

double toDb(double amplitude);

// RMS over both sides of frames [from, to), in dBFS.
double rmsDb(const StereoAudio& audio, uint64_t from, uint64_t to);
// Largest magnitude on either side, in dBFS.
double peakDb(const StereoAudio& audio);
// Samples of either side whose magnitude exceeds 1.
uint64_t samplesBeyondFullScale(const StereoAudio& audio);

// Integrated loudness of frames [from, to) in LUFS: K-weighting, 400 ms
// blocks at 100 ms steps, the absolute gate at -70 and the relative gate 10
// below. kSilentDb when no block passes the gates.
double integratedLoudness(const StereoAudio& audio, uint64_t from, uint64_t to);

// Correlation of left and right over frames [from, to): 1 the same, 0
// unrelated, -1 opposite; 1 for silence.
double sideCorrelation(const StereoAudio& audio, uint64_t from, uint64_t to);

// Power-weighted mean frequency of the sum of both sides over [from, to).
double centroidHz(const StereoAudio& audio, uint64_t from, uint64_t to);

// The lag, at least minLag frames, at which the sum of both sides of output
// best matches source in phase (a filtered echo counts
// as much as a clean one); 0 when the output is silent.
uint64_t strongestLag(const std::vector<float>& source, const StereoAudio& output, uint64_t minLag);

// The frame of the first sample of a side, at or after from, reaching half
// the largest magnitude that side has from there on; -1 when that side is
// below floorDb all along.
int64_t firstStrongSample(const std::vector<float>& side, uint64_t from, double floorDb);

// The frequency of the sum of both sides in windows of windowFrames over
// [from, to), from its zero crossings; windows more than belowLoudestDb
// under the loudest are left out.
std::vector<double> windowFrequencies(const StereoAudio& audio, uint64_t from, uint64_t to, uint64_t windowFrames,
                                      double belowLoudestDb);

}  // namespace corvane::measure
