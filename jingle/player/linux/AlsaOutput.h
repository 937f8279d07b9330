// Plays the wave data in an endless loop on ALSA's default device.
#pragma once

#include "jingle/player/LoopQueue.h"
#include "jingle/player/WaveImage.h"

namespace corvane::jingle {

// Returns when `loop` is stopped, or at once when the device cannot be
// opened for the format or fails.
void playOnAlsa(const WaveData& wave, LoopQueue& loop);

}  // namespace corvane::jingle
