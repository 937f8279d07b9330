// The factory programs, each written as the values that differ from Init.
// A line in note mode takes its range and time from the tempo, so those
// programs leave that line's Range and Time at Init.
#include <cstddef>
#include <iterator>

#include "params/Programs.h"

namespace corvane {

namespace {

struct Setting {
    int32_t index = -1;  // -1 ends the list
    float value = 0.0f;
};

struct FactoryEntry {
    const char* name;
    Setting settings[40];
};

// The quantised value of the table step holding value; -1 (outside every
// range, caught by the tests) when the table has no such entry.
template <std::size_t N>
constexpr float stepValue(const std::array<int32_t, N>& table, int32_t value, int32_t divisor) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value) return static_cast<float>(i) / static_cast<float>(divisor);
    return -1.0f;
}
constexpr float den(int32_t d) { return stepValue(kNoteDenominators, d, 13); }
constexpr float num(int32_t n) { return stepValue(kDelayNumerators, n, 4); }
constexpr float lfoNum(int32_t n) { return stepValue(kLfoNumerators, n, 4); }

// A delay time in a range, as the Time value rounded to its 1/1000 steps.
constexpr float timeIn(float ms, float rangeMs) {
    return static_cast<float>(static_cast<int32_t>(ms / rangeMs * 1000.0f + 0.5f)) / 1000.0f;
}

constexpr float kOn = 1.0f, kOff = 0.0f;
constexpr float kNote = 1.0f;
constexpr float kRange100 = 0.0f, kRange1000 = 0.5f, kRange5000 = 1.0f;
constexpr float kSine = 0.0f, kSquare = 0.25f, kTriangle = 0.5f, kSaw = 0.75f, kSampleHold = 1.0f;
constexpr float kLowPass = 0.0f, kBandPass = 0.5f, kHighPass = 1.0f;
constexpr float kAtInput = 0.0f, kInFeedback = 0.5f, kAtOutput = 1.0f;
constexpr float kPlate = 1.0f;
constexpr float kReverbAtOutput = 1.0f;
constexpr float kLfoOnly = 0.0f;  // Mod Source: 0 LFO, 1 envelope follower

// Programs 1..60.
constexpr FactoryEntry kFactory[] = {
    {"1 4 Feedback",
     {{kMainIn, 0.50625f}, {kMainMix, 0.31625f}, {kDlyLFb, 0.24f}, {kDlyRFb, 0.24f}, {kDrvGain, 0.5f},
      {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(4)}, {kDlyRDen, den(4)}, {kDlyLRange, kRange1000},
      {kDlyRRange, kRange1000}, {kDlyLTime, 0.5f}, {kDlyRTime, 0.5f}, {kRvbDamp, 0.1f}, {kVcoOn, kOff}}},
    {"1 4 Feedback LP",
     {{kMainMix, 0.33f}, {kDlyLFb, 0.34f}, {kDlyRFb, 0.34f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(4)}, {kDlyRDen, den(4)}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.55f}, {kFltRes, 0.2f}, {kVcoOn, kOff}}},
    {"1 4 Feedback->C",
     {{kMainMix, 0.33f}, {kDlyLFb, 0.36f}, {kDlyRFb, 0.36f}, {kDlyLFbPan, 0.5f}, {kDlyRFbPan, 0.5f},
      {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(4)}, {kDlyRDen, den(4)}, {kVcoOn, kOff},
      {kDlyLink, kOff}}},
    {"1 4 Single",
     {{kMainMix, 0.35f}, {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(4)}, {kDlyRDen, den(4)},
      {kVcoOn, kOff}}},
    {"1 4 Single LP",
     {{kMainMix, 0.38f}, {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(4)}, {kDlyRDen, den(4)},
      {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kAtOutput}, {kFltCutoff, 0.45f}, {kFltRes, 0.15f},
      {kVcoOn, kOff}}},
    {"1 4-1 8 Feedback->R",
     {{kMainMix, 0.33f}, {kDlyLFb, 0.36f}, {kDlyRFb, 0.36f}, {kDlyLFbPan, 1.0f}, {kDlyRFbPan, 1.0f},
      {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(4)}, {kDlyRDen, den(8)}, {kVcoOn, kOff},
      {kDlyLink, kOff}}},
    {"1 6-1 12 Feedback",
     {{kMainMix, 0.33f}, {kDlyLFb, 0.35f}, {kDlyRFb, 0.35f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(6)}, {kDlyRDen, den(12)}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"1 4-1 8 X-talk",
     {{kMainMix, 0.33f}, {kDlyLFb, 0.4f}, {kDlyRFb, 0.4f}, {kDlyLFbPan, 0.35f}, {kDlyRFbPan, 0.65f},
      {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(4)}, {kDlyRDen, den(8)}, {kVcoOn, kOff},
      {kDlyLink, kOff}}},
    {"1 8 Feedback",
     {{kMainMix, 0.32f}, {kDlyLFb, 0.35f}, {kDlyRFb, 0.35f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(8)}, {kDlyRDen, den(8)}, {kVcoOn, kOff}}},
    {"1 8 Feedback BP",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.42f}, {kDlyRFb, 0.42f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(8)}, {kDlyRDen, den(8)}, {kFltOn, kOn}, {kFltType, kBandPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.62f}, {kFltRes, 0.35f}, {kVcoOn, kOff}}},
    {"1 8 Single",
     {{kMainMix, 0.33f}, {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(8)}, {kDlyRDen, den(8)},
      {kVcoOn, kOff}}},
    {"3 16 Feedback ",
     {{kMainMix, 0.32f}, {kDlyLFb, 0.35f}, {kDlyRFb, 0.35f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLNum, num(3)}, {kDlyRNum, num(3)}, {kDlyLDen, den(16)}, {kDlyRDen, den(16)}, {kVcoOn, kOff}}},
    {"3 16 Feedback HP",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.42f}, {kDlyRFb, 0.42f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLNum, num(3)}, {kDlyRNum, num(3)}, {kDlyLDen, den(16)}, {kDlyRDen, den(16)}, {kFltOn, kOn},
      {kFltType, kHighPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.55f}, {kFltRes, 0.2f}, {kVcoOn, kOff}}},
    {"3 16 Single",
     {{kMainMix, 0.34f}, {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLNum, num(3)}, {kDlyRNum, num(3)},
      {kDlyLDen, den(16)}, {kDlyRDen, den(16)}, {kVcoOn, kOff}}},
    {"3 16-1 8 X-talk",
     {{kMainMix, 0.33f}, {kDlyLFb, 0.4f}, {kDlyRFb, 0.4f}, {kDlyLFbPan, 0.35f}, {kDlyRFbPan, 0.65f},
      {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLNum, num(3)}, {kDlyLDen, den(16)}, {kDlyRDen, den(8)},
      {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"1 8-1 12 Feedback",
     {{kMainMix, 0.32f}, {kDlyLFb, 0.35f}, {kDlyRFb, 0.35f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(8)}, {kDlyRDen, den(12)}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"1 12 Feedback",
     {{kMainMix, 0.32f}, {kDlyLFb, 0.35f}, {kDlyRFb, 0.35f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(12)}, {kDlyRDen, den(12)}, {kVcoOn, kOff}}},
    {"1 4 Bounce",
     {{kMainMix, 0.3f}, {kDlyLFb, 0.0f}, {kDlyRFb, 1.0f}, {kDlyRFbPan, 0.5f}, {kDlyLMode, kNote},
      {kDlyRMode, kNote}, {kDlyLDen, den(4)}, {kDlyRDen, den(2)}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"1 8 Bounce",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.0f}, {kDlyRFb, 1.0f}, {kDlyRFbPan, 0.5f}, {kDlyLMode, kNote},
      {kDlyRMode, kNote}, {kDlyLDen, den(8)}, {kDlyRDen, den(4)}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Synesthesia",
     {{kMainIn, 0.51125f},      {kMainMix, 0.665f},      {kDlyLFb, 0.347917f},    {kDlyRFb, 0.347917f},
      {kDlyLFbPan, 0.50875f},   {kDlyRFbPan, 0.49125f},  {kModLfoRate, 0.188722f}, {kModLfoOffset, 0.125417f},
      {kModSource, 0.197083f},  {kFltMod, 0.525833f},    {kFltCutoff, 0.5575f},   {kFltRes, 0.167917f},
      {kVcoMod, 0.782917f},     {kDrvGain, 0.42625f},    {kFltMode, kInFeedback}, {kTempo, 0.575f},
      {kDlyLNum, num(3)},       {kDlyRNum, num(3)},      {kDlyLDen, den(16)},     {kDlyRDen, den(16)},
      {kDlyLRange, kRange100},  {kDlyRRange, kRange100}, {kModLfoMode, kNote},    {kDlyLTime, 0.046f},
      {kDlyRTime, 0.046f},      {kRvbType, kPlate},      {kRvbDamp, 0.41875f},    {kRvbAmt, 0.530833f},
      {kFltOn, kOn},            {kModOn, kOn},           {kRvbOn, kOn}}},
    {"Doubler Rough",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.2f}, {kDlyRFb, 0.2f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(23, 100)}, {kDlyRTime, timeIn(31, 100)}, {kModOn, kOn}, {kModSource, kLfoOnly},
      {kModLfoWave, kSampleHold}, {kModLfoRate, 0.3f}, {kVcoMod, 0.53f}, {kDrvOn, kOn}, {kDrvGain, 0.6f},
      {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kAtOutput}, {kFltCutoff, 0.75f}, {kDlyLink, kOff}}},
    {"Doubler Stereo",
     {{kMainMix, 0.5f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100}, {kDlyLTime, timeIn(12, 100)},
      {kDlyRTime, timeIn(28, 100)}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoWave, kTriangle},
      {kModLfoRate, 0.12f}, {kModLfoOffset, 0.0f}, {kVcoMod, 0.53f}, {kDlyLink, kOff}}},
    {"Doubler Verb",
     {{kMainMix, 0.45f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100}, {kDlyLTime, timeIn(19, 100)},
      {kDlyRTime, timeIn(27, 100)}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoRate, 0.12f},
      {kModLfoOffset, 0.25f}, {kVcoMod, 0.54f}, {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.35f},
      {kRvbDamp, 0.3f}, {kDlyLink, kOff}}},
    {"Mental Illness",
     {{kMainMix, 0.5f}, {kDlyLFb, 0.6f}, {kDlyRFb, 0.6f}, {kDlyLFbPan, 0.3f}, {kDlyRFbPan, 0.7f},
      {kDlyLRange, kRange1000}, {kDlyRRange, kRange1000}, {kDlyLTime, 0.33f}, {kDlyRTime, 0.41f},
      {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoWave, kSampleHold}, {kModLfoRate, 0.55f},
      {kModLfoOffset, 0.2f}, {kVcoMod, 0.9f}, {kFltOn, kOn}, {kFltType, kBandPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.6f}, {kFltRes, 0.5f}, {kFltMod, 0.8f}, {kDlyLink, kOff}}},
    {"Flanger Light",
     {{kMainMix, 0.5f}, {kDlyLFb, 0.45f}, {kDlyRFb, 0.45f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(3, 100)}, {kDlyRTime, timeIn(3, 100)}, {kModOn, kOn}, {kModSource, kLfoOnly},
      {kModLfoRate, 0.1f}, {kVcoMod, 0.7f}}},
    {"Spitsbergen",
     {{kMainMix, 0.4f}, {kDlyLFb, 0.5f}, {kDlyRFb, 0.5f}, {kDlyLTime, timeIn(640, 5000)},
      {kDlyRTime, timeIn(820, 5000)}, {kFltOn, kOn}, {kFltType, kHighPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.5f}, {kFltRes, 0.15f}, {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.5f}, {kVcoOn, kOff},
      {kDlyLink, kOff}}},
    {"Splasher",
     {{kMainOut, 0.62f}, {kMainMix, 0.45f}, {kDlyLFb, 0.6f}, {kDlyRFb, 0.6f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(35, 100)}, {kDlyRTime, timeIn(47, 100)}, {kRvbOn, kOn}, {kRvbAmt, 0.75f},
      {kRvbMode, kReverbAtOutput}, {kDrvOn, kOn}, {kDrvGain, 0.2f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Takeawalk",
     {{kMainMix, 0.32f}, {kDlyLFb, 0.3f}, {kDlyRFb, 0.3f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLNum, num(3)}, {kDlyLDen, den(8)}, {kDlyRDen, den(4)}, {kFltOn, kOn}, {kFltType, kLowPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.7f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Satori",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.65f}, {kDlyRFb, 0.65f}, {kDlyLTime, timeIn(1200, 5000)},
      {kDlyRTime, timeIn(1600, 5000)}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoRate, 0.08f},
      {kVcoMod, 0.53f}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kAtOutput}, {kFltCutoff, 0.8f},
      {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.6f}, {kRvbDamp, 0.2f}, {kDlyLink, kOff}}},
    {"Gasherbrum Four",
     {{kMainMix, 0.4f}, {kDlyLFb, 0.65f}, {kDlyRFb, 0.65f}, {kDlyLTime, timeIn(2400, 5000)},
      {kDlyRTime, timeIn(3000, 5000)}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.65f}, {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.55f}, {kRvbDamp, 0.4f},
      {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Seti",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.55f}, {kDlyRFb, 0.55f}, {kDlyLRange, kRange1000},
      {kDlyRRange, kRange1000}, {kDlyLTime, 0.25f}, {kDlyRTime, 0.375f}, {kModOn, kOn},
      {kModSource, kLfoOnly}, {kModLfoWave, kSampleHold}, {kModLfoRate, 0.35f}, {kFltOn, kOn},
      {kFltType, kBandPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.55f}, {kFltRes, 0.7f}, {kFltMod, 0.9f},
      {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Hollow",
     {{kMainOut, 0.6f}, {kMainMix, 0.5f}, {kDlyLFb, 0.6f}, {kDlyRFb, 0.6f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(8, 100)}, {kDlyRTime, timeIn(11, 100)}, {kFltOn, kOn}, {kFltType, kBandPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.55f}, {kFltRes, 0.2f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Sarawak",
     {{kMainMix, 0.4f}, {kDlyLFb, 0.45f}, {kDlyRFb, 0.45f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLNum, num(3)}, {kDlyLDen, den(32)}, {kDlyRDen, den(4)}, {kModOn, kOn}, {kModSource, kLfoOnly},
      {kModLfoWave, kTriangle}, {kModLfoRate, 0.22f}, {kFltOn, kOn}, {kFltType, kLowPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.62f}, {kFltRes, 0.4f}, {kFltMod, 0.75f}, {kRvbOn, kOn},
      {kRvbAmt, 0.35f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"South Pole",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.55f}, {kDlyRFb, 0.55f}, {kDlyLTime, timeIn(1500, 5000)},
      {kDlyRTime, timeIn(2250, 5000)}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.4f}, {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.45f}, {kRvbDamp, 0.8f},
      {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Deja Vu",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.65f}, {kDlyRFb, 0.65f}, {kDlyLTime, timeIn(3500, 5000)},
      {kDlyRTime, timeIn(3500, 5000)}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.75f}, {kVcoOn, kOff}}},
    {"Panner",
     {{kMainMix, 0.508f},       {kModLfoWave, kSaw},     {kModLfoRate, 0.26f},    {kModLfoOffset, 0.1385f},
      {kModSource, 0.14f},      {kFltMod, 0.521f},       {kFltCutoff, 0.6385f},   {kFltRes, 0.634429f},
      {kVcoMod, 0.8505f},       {kDrvGain, 0.801f},      {kModEnvSpeed, 0.324444f}, {kFltMode, kAtOutput},
      {kDlyLRange, kRange100},  {kDlyRRange, kRange100}, {kDlyLTime, 0.053f},     {kDlyRTime, 0.053f},
      {kRvbDamp, 0.189f},       {kRvbAmt, 0.536f},       {kModOn, kOn}}},
    {"Shimoni Caves",
     {{kMainOut, 0.7f}, {kMainMix, 0.45f}, {kDlyLFb, 0.55f}, {kDlyRFb, 0.55f}, {kDlyLRange, kRange1000},
      {kDlyRRange, kRange1000}, {kDlyLTime, 0.12f}, {kDlyRTime, 0.17f}, {kFltOn, kOn}, {kFltType, kLowPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.7f}, {kRvbOn, kOn}, {kRvbAmt, 0.7f}, {kRvbDamp, 0.4f},
      {kRvbMode, kReverbAtOutput}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Hissteria",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.45f}, {kDlyRFb, 0.45f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(16)}, {kDlyRNum, num(3)}, {kDlyRDen, den(16)}, {kDrvOn, kOn}, {kDrvGain, 0.8f},
      {kMainOut, 0.6f}, {kFltOn, kOn}, {kFltType, kHighPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.75f},
      {kFltRes, 0.2f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Nanobot",
     {{kMainMix, 0.5f}, {kDlyLFb, 0.85f}, {kDlyRFb, 0.85f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(1.3f, 100)}, {kDlyRTime, timeIn(1.7f, 100)}, {kModOn, kOn}, {kModSource, kLfoOnly},
      {kModLfoWave, kSquare}, {kModLfoRate, 0.45f}, {kVcoMod, 0.75f}, {kDlyLink, kOff}}},
    {"Dub Hit",
     {{kMainOut, 0.55f}, {kMainMix, 0.45f}, {kDlyLFb, 0.5f}, {kDlyRFb, 0.5f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLNum, num(3)}, {kDlyRNum, num(3)}, {kDlyLDen, den(8)}, {kDlyRDen, den(8)}, {kFltOn, kOn},
      {kFltType, kBandPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.55f}, {kFltRes, 0.25f}, {kDrvOn, kOn},
      {kDrvGain, 0.4f}, {kRvbOn, kOn}, {kRvbAmt, 0.4f}, {kVcoOn, kOff}}},
    {"Claustrophoby",
     {{kMainOut, 0.6f}, {kMainMix, 0.5f}, {kDlyLFb, 0.45f}, {kDlyRFb, 0.45f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(4, 100)}, {kDlyRTime, timeIn(6, 100)}, {kFltOn, kOn}, {kFltType, kBandPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.45f}, {kFltRes, 0.25f}, {kRvbOn, kOn}, {kRvbAmt, 0.5f},
      {kRvbDamp, 0.8f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Warm Slapback",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.1f}, {kDlyRFb, 0.1f}, {kDlyLRange, kRange1000}, {kDlyRRange, kRange1000},
      {kDlyLTime, 0.11f}, {kDlyRTime, 0.125f}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kAtOutput},
      {kFltCutoff, 0.6f}, {kDrvOn, kOn}, {kDrvGain, 0.25f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Wow Tape",
     {{kMainMix, 0.4f}, {kDlyLFb, 0.5f}, {kDlyRFb, 0.5f}, {kDlyLRange, kRange1000}, {kDlyRRange, kRange1000},
      {kDlyLTime, 0.33f}, {kDlyRTime, 0.33f}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoRate, 0.146f},
      {kVcoMod, 0.507f}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.6f},
      {kDrvOn, kOn}, {kDrvGain, 0.3f}}},
    {"Loose And Lazy",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.35f}, {kDlyRFb, 0.35f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(4)}, {kDlyRDen, den(4)}, {kVcoManual, 0.47f}, {kModOn, kOn}, {kModSource, kLfoOnly},
      {kModLfoWave, kTriangle}, {kModLfoRate, 0.1f}, {kVcoMod, 0.53f}, {kFltOn, kOn}, {kFltType, kLowPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.7f}}},
    {"Dropper",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.5f}, {kDlyRFb, 0.5f}, {kDlyLRange, kRange1000}, {kDlyRRange, kRange1000},
      {kDlyLTime, 0.2f}, {kDlyRTime, 0.2f}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoWave, kSaw},
      {kModLfoRate, 0.2f}, {kVcoMod, 0.7f}}},
    {"Transmitter",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.45f}, {kDlyRFb, 0.45f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(8)}, {kDlyRDen, den(8)}, {kFltOn, kOn}, {kFltType, kBandPass}, {kFltMode, kAtOutput},
      {kFltCutoff, 0.6f}, {kFltRes, 0.6f}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoWave, kSampleHold},
      {kModLfoRate, 0.4f}, {kFltMod, 0.58f}, {kDrvOn, kOn}, {kDrvGain, 0.6f}, {kMainOut, 0.6f},
      {kVcoOn, kOff}}},
    {"Inertia",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.55f}, {kDlyRFb, 0.55f}, {kDlyLRange, kRange1000},
      {kDlyRRange, kRange1000}, {kDlyLTime, 0.5f}, {kDlyRTime, 0.5f}, {kModOn, kOn}, {kModEnvSpeed, 1.0f},
      {kDrvGain, 0.75f}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.3f},
      {kFltMod, 0.85f}, {kVcoOn, kOff}}},
    {"Dylatation",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.55f}, {kDlyRFb, 0.55f}, {kDlyLRange, kRange1000},
      {kDlyRRange, kRange1000}, {kDlyLTime, 0.4f}, {kDlyRTime, 0.4f}, {kModOn, kOn},
      {kModEnvSpeed, 0.5f}, {kDrvGain, 1.0f}, {kVcoMod, 0.0f}}},
    {"Rain Forest",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.6f}, {kDlyRFb, 0.6f}, {kDlyLFbPan, 0.3f}, {kDlyRFbPan, 0.7f},
      {kDlyLRange, kRange1000}, {kDlyRRange, kRange1000}, {kDlyLTime, 0.09f}, {kDlyRTime, 0.14f},
      {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoWave, kSampleHold}, {kModLfoRate, 0.5f}, {kFltOn, kOn},
      {kFltType, kBandPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.7f}, {kFltRes, 0.5f}, {kFltMod, 0.8f},
      {kRvbOn, kOn}, {kRvbAmt, 0.5f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Helium",
     {{kMainMix, 0.6f}, {kDlyLFb, 0.3f}, {kDlyRFb, 0.3f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(60, 100)}, {kDlyRTime, timeIn(60, 100)}, {kModOn, kOn}, {kModSource, kLfoOnly},
      {kModLfoWave, kSaw}, {kModLfoRate, 0.35f}, {kVcoMod, 0.85f}}},
    {"Angry Birds",
     {{kMainOut, 0.6f}, {kMainMix, 0.5f}, {kDlyLFb, 0.35f}, {kDlyRFb, 0.35f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(40, 100)}, {kDlyRTime, timeIn(55, 100)}, {kModOn, kOn}, {kModSource, kLfoOnly},
      {kModLfoWave, kSquare}, {kModLfoRate, 0.65f}, {kVcoMod, 0.8f}, {kFltOn, kOn}, {kFltType, kBandPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.75f}, {kFltRes, 0.35f}, {kDrvOn, kOn}, {kDrvGain, 0.5f},
      {kDlyLink, kOff}}},
    {"Drum Filter",
     {{kMainMix, 0.5f}, {kDlyLFb, 0.3f}, {kDlyRFb, 0.3f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(16)}, {kDlyRDen, den(16)}, {kModOn, kOn}, {kDrvGain, 0.8f}, {kFltOn, kOn},
      {kFltType, kLowPass}, {kFltMode, kAtInput}, {kFltCutoff, 0.5f}, {kFltRes, 0.6f}, {kFltMod, 0.85f},
      {kVcoOn, kOff}}},
    {"Drunken Tape",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.55f}, {kDlyRFb, 0.55f}, {kDlyLRange, kRange1000},
      {kDlyRRange, kRange1000}, {kDlyLTime, 0.45f}, {kDlyRTime, 0.45f}, {kModOn, kOn},
      {kModSource, kLfoOnly}, {kModLfoWave, kTriangle}, {kModLfoRate, 0.08f}, {kModLfoOffset, 0.25f},
      {kVcoMod, 0.7f}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.55f},
      {kDrvOn, kOn}, {kDrvGain, 0.35f}}},
    {"Haunted Playground",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.6f}, {kDlyRFb, 0.6f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLDen, den(6)}, {kDlyRDen, den(12)}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoRate, 0.15f},
      {kModLfoOffset, 0.0f}, {kVcoMod, 0.58f}, {kFltOn, kOn}, {kFltType, kHighPass}, {kFltMode, kInFeedback},
      {kFltCutoff, 0.45f}, {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.6f}, {kDlyLink, kOff}}},
    {"Overload",
     {{kMainIn, 0.7f}, {kMainOut, 0.39f}, {kMainMix, 0.55f}, {kDlyLFb, 0.85f}, {kDlyRFb, 0.85f},
      {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLDen, den(8)}, {kDlyRDen, den(8)}, {kDrvOn, kOn},
      {kDrvGain, 0.5f}, {kVcoOn, kOff}}},
    {"Psyched",
     {{kMainOut, 0.6f}, {kMainMix, 0.5f}, {kDlyLFb, 0.0f}, {kDlyRFb, 0.6f}, {kDlyRFbPan, 0.5f},
      {kDlyLMode, kNote}, {kDlyRMode, kNote}, {kDlyLNum, num(3)}, {kDlyRNum, num(3)}, {kDlyLDen, den(16)},
      {kDlyRDen, den(8)}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoWave, kTriangle},
      {kModLfoMode, kNote}, {kModLfoNum, lfoNum(2)}, {kModLfoDen, den(1)}, {kVcoMod, 0.6f}, {kFltOn, kOn},
      {kFltType, kBandPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.6f}, {kFltRes, 0.45f}, {kFltMod, 0.85f},
      {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.4f}, {kDlyLink, kOff}}},
    {"Pink Is Dotty",
     {{kMainMix, 0.35f}, {kDlyLFb, 0.4f}, {kDlyRFb, 0.4f}, {kDlyLMode, kNote}, {kDlyRMode, kNote},
      {kDlyLNum, num(3)}, {kDlyRNum, num(3)}, {kDlyLDen, den(8)}, {kDlyRDen, den(16)}, {kFltOn, kOn},
      {kFltType, kLowPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.72f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Zephyralodeon",
     {{kMainMix, 0.45f}, {kDlyLFb, 0.55f}, {kDlyRFb, 0.55f}, {kDlyLTime, timeIn(700, 5000)},
      {kDlyRTime, timeIn(950, 5000)}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoMode, kNote},
      {kModLfoNum, lfoNum(8)}, {kModLfoDen, den(1)}, {kModLfoOffset, 0.0f}, {kFltOn, kOn},
      {kFltType, kBandPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.65f}, {kFltRes, 0.3f}, {kFltMod, 0.8f},
      {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.45f}, {kRvbDamp, 0.3f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
    {"Into The Sunset",
     {{kMainMix, 0.4f}, {kDlyLFb, 0.6f}, {kDlyRFb, 0.6f}, {kDlyLTime, timeIn(1800, 5000)},
      {kDlyRTime, timeIn(2200, 5000)}, {kModOn, kOn}, {kModSource, kLfoOnly}, {kModLfoRate, 0.05f},
      {kVcoMod, 0.505f}, {kFltOn, kOn}, {kFltType, kLowPass}, {kFltMode, kInFeedback}, {kFltCutoff, 0.62f},
      {kDrvOn, kOn}, {kDrvGain, 0.35f}, {kRvbOn, kOn}, {kRvbType, kPlate}, {kRvbAmt, 0.3f}, {kRvbDamp, 0.5f},
      {kDlyLink, kOff}}},
    {"Piano Case",
     {{kMainOut, 0.6f}, {kMainMix, 0.45f}, {kDlyLFb, 0.45f}, {kDlyRFb, 0.45f}, {kDlyLRange, kRange100}, {kDlyRRange, kRange100},
      {kDlyLTime, timeIn(7, 100)}, {kDlyRTime, timeIn(11, 100)}, {kFltOn, kOn}, {kFltType, kLowPass},
      {kFltMode, kInFeedback}, {kFltCutoff, 0.65f}, {kFltRes, 0.3f}, {kRvbOn, kOn}, {kRvbAmt, 0.4f},
      {kRvbDamp, 0.3f}, {kVcoOn, kOff}, {kDlyLink, kOff}}},
};

static_assert(std::size(kFactory) == kNumFactoryPrograms - 1, "programs 1..60");

}  // namespace

OrvoProgram factoryProgram(int32_t number) {
    OrvoProgram program;
    if (number == 0) {
        program.setName("Default");
    } else if (number > 0 && number < kNumFactoryPrograms) {
        const FactoryEntry& entry = kFactory[number - 1];
        program.setName(entry.name);
        for (const Setting& setting : entry.settings) {
            if (setting.index < 0) break;
            program.values[setting.index] = setting.value;
        }
    }
    return program;
}

}  // namespace corvane
