#include "tests/tools/WavCases.h"

namespace corvane::render::test {

std::vector<MalformedWav> malformedWavCases() {
    const Bytes fmt16 = fmtBody(1, 2, 44100, 16);
    const Bytes frames = pcmSamples({1, 2, 3, 4}, 16);
    const auto withFmt = [&](const Bytes& fmt) { return riffWave({{"fmt ", fmt}, {"data", frames}}); };
    Bytes rf64 = withFmt(fmt16);
    rf64[0] = 'R', rf64[1] = 'F', rf64[2] = '6', rf64[3] = '4';
    Bytes fmtCut = riffWave({{"fmt ", fmt16}});
    fmtCut.resize(fmtCut.size() - 6);
    Bytes foreignGuid = extensibleFmtBody(1, 2, 44100, 16, 16);
    foreignGuid.back() ^= 0xFF;
    return {
        {"Missing", std::nullopt, "cannot read: No such file"},
        {"Empty", Bytes{}, "too short"},
        {"NotRiff", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a RIFF WAVE file"},
        {"Rf64", rf64, "RF64"},
        {"NoFmt", riffWave({{"data", frames}}), "no fmt chunk"},
        {"NoData", riffWave({{"fmt ", fmt16}}), "no data chunk"},
        {"FmtTooShort", withFmt(Bytes(fmt16.begin(), fmt16.begin() + 14)), "fmt chunk is too short"},
        {"FmtTruncated", fmtCut, "truncated: fmt chunk"},
        {"DataTruncated", riffWave({{"fmt ", fmt16}, {"data", frames, 400}}),
         "truncated: data chunk declares 400 bytes, 8 present"},
        {"PartialFrame", riffWave({{"fmt ", fmt16}, {"data", Bytes(6, 0)}}), "not a whole number of 4-byte frames"},
        {"EightBit", withFmt(fmtBody(1, 2, 44100, 8)), "8-bit PCM is not supported"},
        {"TwentyBit", withFmt(fmtBody(1, 1, 44100, 20, 4)), "20-bit PCM is not supported"},
        {"Float16", withFmt(fmtBody(3, 2, 44100, 16)), "16-bit float is not supported"},
        {"ThreeChannels", withFmt(fmtBody(1, 3, 44100, 16)), "3 channels; only mono and stereo"},
        {"NoChannels", withFmt(fmtBody(1, 0, 44100, 16)), "0 channels"},
        {"Adpcm", withFmt(fmtBody(2, 2, 44100, 4, 2048)), "format tag 0x0002"},
        {"Mpeg", withFmt(fmtBody(0x55, 2, 44100, 0, 1)), "format tag 0x0055"},
        {"ExtensibleTooShort", withFmt(fmtBody(0xFFFE, 2, 44100, 16)), "EXTENSIBLE fmt chunk is too short"},
        {"ExtensibleForeignGuid", withFmt(foreignGuid), "sub-format is neither PCM nor IEEE float"},
        {"ExtensibleAdpcm", withFmt(extensibleFmtBody(2, 2, 44100, 16, 16)), "format tag 0x0002"},
        {"ValidBitsAboveContainer", withFmt(extensibleFmtBody(1, 2, 44100, 16, 24)), "24 valid bits"},
        {"BlockAlignMismatch", withFmt(fmtBody(1, 2, 44100, 16, 2)), "block align 2"},
        {"NoSampleRate", withFmt(fmtBody(1, 2, 0, 16)), "sample rate is 0"},
        // Its own byte rate fits; a stereo float render's would not.
        {"RateAboveAStereoFloatByteRate", withFmt(fmtBody(1, 1, 536870912, 16)),
         "sample rate 536870912 Hz is above 536870911 Hz"},
    };
}

}  // namespace corvane::render::test
