// Writes MPEG-2 Layer III streams with intensity stereo, which no encoder
// at hand produces: random spectra, the right channel silent above a
// random band, and intensity positions in its scale factors there.
#pragma once

#include <cstdint>
#include <vector>

namespace corvane::jingle::test {

std::vector<uint8_t> writeIntensityStream(int frames, bool midSide, uint32_t seed);

}  // namespace corvane::jingle::test
