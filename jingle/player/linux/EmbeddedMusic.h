#pragma once

#include "jingle/player/WaveImage.h"

namespace corvane::jingle {

// The music built into the program: a Layer III stream or a RIFF/WAVE file.
Bytes embeddedMusic();

}  // namespace corvane::jingle
